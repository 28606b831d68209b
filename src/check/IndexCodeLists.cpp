/*
 * Checks index values against public code lists stored as text files, one entry per line with
 * fields separated by ";". Each Find* lookup builds a test for one line and passes it to
 * searchFiles, which reads the named lists through CheckFiles in order and returns Found, NotFound
 * or Error (99) when a list cannot be read. CheckTecris, CheckCorins and CheckAgris pick the
 * lookup and its list files from the item's name. The files come from the rule's ini1/ini2, from
 * the works definition's ListSetting through getIniFileNames, or from fixed names. notInList then
 * turns the result into a finding or a not-run entry.
 */
#include "check/IndexCodeLists.h"

#include "check/CheckFiles.h"
#include "check/CheckRuleSupport.h"
#include "check/CheckState.h"
#include "check/DataCheck.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <functional>

namespace {

const QString kSemicolon = QStringLiteral(";");

// Fields are counted from 1 here, the same way joined walks them.
QString field(const QString& line, int n)
{
    return GetField(line, kSemicolon, n);
}

// Fields 1 to n written one after the other.
QString joined(const QString& line, int n)
{
    // For example, the line "13;101;Name" gives "13101" for n = 2 and "13101Name" for n = 3.
    QString out;
    for (int i = 1; i <= n; ++i)
        out += field(line, i);
    return out;
}

// Searches the files in order; the first line `matches` accepts ends the search. A file that is not there makes
// the search fail (99) at that point.
qint16 searchFiles(CheckFiles& files, const QStringList& names, const QString& title,
                   const std::function<bool(int fileIndex, const QString& line)>& matches)
{
    // The file index passed to `matches` lets a test treat the first file differently from later
    // ones. FindRouteCode, FindBunyaCode and FindOrdererCode rely on this. An empty name list
    // returns NotFound.
    for (int i = 0; i < names.size(); ++i) {
        const QStringList* lines = files.lines(CheckFiles::kIniFiles, names[i], title);
        // A match in an earlier file returns before later files are opened. A later file that
        // cannot be read returns Error even after earlier files were searched without a match.
        if (!lines)
            return CodeLookup::Error;
        for (const QString& line : *lines)
            if (matches(i, line))
                return CodeLookup::Found;
    }
    return CodeLookup::NotFound;
}

const QString kLookupTitle = QStringLiteral("コードチェック");

// The name at `index` of a list of code-list names; an error of the rule when the list is shorter.
QString nameAt(const QStringList& names, int index)
{
    // getIniFileNames returns an empty list after its message when the setting is missing. The
    // first nameAt on that list then throws, and the exception leaves the rule function.
    if (index >= names.size())
        throw checkrules::MissingItem(QStringLiteral("IniFile"));
    return names[index];
}

// Both river and road item names use the same pair of lists and the same lookup in the TECRIS and
// AGRIS rules.
bool isRiverItem(const QString& name)
{
    return name == u"業務対象水系路線コード" || name == u"対象水系路線コード";
}

// The finding of a value that is not in its list; a list that is not installed is named as a check not run.
void notInList(IndexCheckRun& run, const IndexItem& item, const QString& prefix, qint16 result)
{
    // Found produces nothing. NotFound gives a finding that names the prefixed item. Error names
    // the rule as a check not run.
    if (result == CodeLookup::NotFound)
        run.finding(item, prefix + item.name + QStringLiteral("にないデータが入力されています"));
    else if (result == CodeLookup::Error)
        run.notRun(item, prefix + item.name);
}

} // namespace

// ---- Lookups -----------------------------------------------------------------------------------------------------

qint16 FindCodeJoined2(CheckFiles& files, const QString& value, const QString& file)
{
    // A line matches when its fields 1 and 2 together equal the value. For example, "13;101;..."
    // matches the value "13101".
    return searchFiles(files, {file}, kLookupTitle, [&](int, const QString& line) { return joined(line, 2) == value; });
}

qint16 FindCodeJoinedN(CheckFiles& files, const QString& value, const QString& file, int n)
{
    return searchFiles(files, {file}, kLookupTitle, [&](int, const QString& line) {
        // A line with no ";" is compared whole, so a list may mix plain code lines with field
        // lines.
        if (!line.contains(QLatin1Char(';')))
            return line == value;
        return joined(line, n) == value;
    });
}

qint16 FindCodeField(CheckFiles& files, const QString& value, const QString& file, int n)
{
    // The value and each field are both widened with ConvZenHan, so half-width and full-width
    // forms of the same text match.
    const QString wide = ConvZenHan(value, QStringLiteral("Zen"));
    return searchFiles(files, {file}, kLookupTitle, [&](int, const QString& line) {
        return ConvZenHan(field(line, n), QStringLiteral("Zen")) == wide;
    });
}

qint16 FindRouteCode(CheckFiles& files, const QString& value, const QString& first, const QString& second)
{
    // "99999" is accepted before any list is read, so it passes even when the lists are not
    // installed.
    if (value == u"99999")
        return CodeLookup::Found;
    // The first file matches on fields 1 and 2 joined against the whole value. The second file
    // matches when field 2 equals the value's first two characters. For example, "81234" matches
    // "81;234" in the first file or any line with field 2 "81" in the second. The second file is
    // read only when the first has no match.
    const QString head = value.left(2);
    return searchFiles(files, {first, second}, kLookupTitle, [&](int fileIndex, const QString& line) {
        return fileIndex == 0 ? joined(line, 2) == value : field(line, 2) == head;
    });
}

qint16 FindBunyaCode(CheckFiles& files, const QString& value, const QStringList& fourFiles)
{
    // The tails pad each list's shorter code to the full code. Field 1 of the first file gets
    // "00000", fields 1 and 2 of the second get "0000", the third gets "0", and the fourth is used
    // as is. For example, field 1 "2" matches the value "200000". mid(0, 4) keeps fileIndex below
    // 4, so the tails index stays in range.
    static const QString tails[] = {QStringLiteral("00000"), QStringLiteral("0000"), QStringLiteral("0"), QString()};
    return searchFiles(files, fourFiles.mid(0, 4), kLookupTitle, [&](int fileIndex, const QString& line) {
        const QString code = fileIndex == 0 ? field(line, 1) : joined(line, 2);
        return code + tails[fileIndex] == value;
    });
}

qint16 FindOrdererCode(CheckFiles& files, const QString& value, const QString& first, const QString& second)
{
    // The second file accepts fields 1 and 2 joined only on lines whose field 3 is not empty.
    return searchFiles(files, {first, second}, kLookupTitle, [&](int fileIndex, const QString& line) {
        if (fileIndex == 0)
            return joined(line, 3) == value;
        return !field(line, 3).isEmpty() && joined(line, 2) == value;
    });
}

qint16 FindKeyword(CheckFiles& files, const QString& value)
{
    const QString wide = ConvZenHan(value, QStringLiteral("Zen"));
    bool anyList = false;
    // The lists Key_01.ini to Key_37.ini in the keyword folder are scanned. A list that cannot be
    // read is skipped rather than ending the search.
    for (int n = 1; n <= 37; ++n) {
        const QString name =
            QStringLiteral("Key_") + QString::number(n).rightJustified(2, QLatin1Char('0')) + QStringLiteral(".ini");
        const QStringList* lines = files.lines(CheckFiles::kKeyWord, name, kLookupTitle);
        if (!lines)
            continue;
        anyList = true;
        for (const QString& line : *lines)
            if (ConvZenHan(MidAnsi(line, 18).trimmed(), QStringLiteral("Zen")) == wide)
                return CodeLookup::Found;
    }
    // Without any keyword list the rule passes, as for every other list that is not installed.
    return anyList ? CodeLookup::NotFound : CodeLookup::Error;
}

QStringList getIniFileNames(const XmlNode& listSetting, const QString& itemName, const QString& kind)
{
    // `position` picks the child element of ListSetting for the item: 0 for addresses, 1 for
    // rivers and roads, 2 for orderers and 3 for fields. The order of `attributes` becomes the
    // order of the returned names. For river items, IniFile3 therefore becomes the first name.
    int position = -1;
    QStringList attributes;
    if (itemName == u"住所コード" && (kind == u"Tecris" || kind == u"Agris")) {
        position = 0;
        attributes = {QStringLiteral("IniFile2")};
    } else if (isRiverItem(itemName) && (kind == u"Tecris" || kind == u"Agris")) {
        position = 1;
        attributes = {QStringLiteral("IniFile3"), QStringLiteral("IniFile2")};
    } else if (itemName == u"発注者機関コード" && kind == u"Tecris") {
        position = 2;
        attributes = {QStringLiteral("IniFile4")};
    } else if (itemName == u"業務分野コード" && kind == u"Tecris") {
        position = 3;
        attributes = {QStringLiteral("IniFile1"), QStringLiteral("IniFile2"), QStringLiteral("IniFile3"),
                      QStringLiteral("IniFile4")};
    } else {
        return {};
    }
    // A null ListSetting has no children and takes the same message path as one with too few
    // children.
    const QList<XmlNode> children = listSetting ? listSetting.childElements() : QList<XmlNode>();
    if (position >= children.size()) {
        checkrules::ShowErrorMessage(checkrules::MissingItem(QStringLiteral("ListSetting")),
                                     QStringLiteral("getIniFileNames"));
        return {};
    }
    QStringList names;
    for (const QString& a : attributes)
        names << GetNodeAttribute(children[position], a);
    return names;
}

// ---- Rules -------------------------------------------------------------------------------------------------------

void CheckTecris(IndexCheckRun& run, const IndexItem& item, const QString& ini1, const QString& ini2)
{
    CheckFiles& files = run.files();
    const QString& name = item.name;
    QStringList names;
    QStringList four;
    // Without ini1, the names come from ListSetting, and `four` reuses them so FindBunyaCode gets
    // IniFile1 to IniFile4. With ini1, only two names exist and the third and fourth entries of
    // `four` are empty names.
    if (ini1.isEmpty()) {
        names = getIniFileNames(run.state().CheckListSetting, name, QStringLiteral("Tecris"));
        four = names;
    } else {
        names = {ini1, ini2};
        four = {ini1, ini2, QString(), QString()};
    }
    // The result starts as Found, so item names that no branch handles never produce a finding.
    qint16 result = CodeLookup::Found;
    if (name == u"住所コード")
        result = FindCodeJoined2(files, item.value, nameAt(names, 0));
    else if (isRiverItem(name))
        result = FindRouteCode(files, item.value, nameAt(names, 0), nameAt(names, 1));
    else if (name == u"発注者機関コード")
        result = FindCodeJoinedN(files, item.value, nameAt(names, 0), 4);
    else if (name == u"業務分野コード")
        result = FindBunyaCode(files, item.value, {nameAt(four, 0), nameAt(four, 1), nameAt(four, 2), nameAt(four, 3)});
    else if (name == u"業務キーワード")
        result = FindKeyword(files, item.value);
    notInList(run, item, QStringLiteral("TECRIS・"), result);
}

void CheckCorins(IndexCheckRun& run, const IndexItem& item, const QString& ini1, const QString& ini2)
{
    CheckFiles& files = run.files();
    const QString& name = item.name;
    const QString& value = item.value;
    // Any CORINS version other than "5" appends "6" to the base name. For example, list("bunya")
    // gives "bunya6.ini" but "bunya.ini" for version 5.
    const bool v5 = run.corinsVersion == u"5";
    const auto list = [v5](const char* base) {
        return QString::fromLatin1(base) + (v5 ? QString() : QStringLiteral("6")) + QStringLiteral(".ini");
    };
    qint16 result = CodeLookup::Found;
    // Without ini1, the file names are fixed. The road and river lists stay the same for both
    // versions.
    if (ini1.isEmpty()) {
        if (name == u"住所コード")
            result = FindCodeJoined2(files, value, list("shityoson"));
        else if (name == u"路線水系名等")
            result = FindRouteCode(files, value, QStringLiteral("SuikeiDouro.ini"), QStringLiteral("SuikeiRosen.ini"));
        else if (name == u"発注者コード")
            result = FindCodeJoinedN(files, value, list("csaibun"), 4);
        else if (name == u"工事分野")
            result = FindCodeField(files, value, list("bunya"), 2);
        else if (name == u"工事業種")
            result = FindCodeField(files, value, list("gyosyu"), 2);
        else if (name == u"工種")
            result = FindCodeField(files, value, list("koshu"), 2);
        else if (name == u"工法型式")
            result = FindCodeField(files, value, list("koho"), 4);
    } else {
        if (name == u"住所コード") {
            result = FindCodeJoined2(files, value, ini1);
        } else if (name == u"路線水系名等") {
            result = FindRouteCode(files, value, ini1, ini2);
        } else if (name == u"工事分野" || name == u"工事業種" || name == u"工種") {
            result = FindCodeField(files, value, ini1, 2);
        } else if (name == u"工法型式") {
            result = FindCodeField(files, value, ini1, 4);
        } else if (name == u"発注者コード") {
            const DataCheck& check = run.check();
            QString orderers = ini1;
            // Program 25 always uses Hachuu_3_25.ini. Program 21 with the standard file
            // calsmoded0788.xml, compared case-insensitively, uses chachu_21.ini. Every other case
            // uses ini1.
            if (check.environment().programNo == 25)
                orderers = QStringLiteral("Hachuu_3_25.ini");
            else if (check.environment().programNo == 21
                     && check.environment().standardFile.toLower() == u"calsmoded0788.xml")
                orderers = QStringLiteral("chachu_21.ini");
            result = FindCodeJoinedN(files, value, orderers, 4);
        }
    }
    notInList(run, item, QStringLiteral("CORINS・"), result);
}

void CheckAgris(IndexCheckRun& run, const IndexItem& item, const QString& ini1, const QString& ini2)
{
    CheckFiles& files = run.files();
    const QString& name = item.name;
    const QString& value = item.value;
    // Both orderer item names share the two-list orderer lookup.
    const bool orderer = name == u"発注者機関コード" || name == u"発注者コード";
    qint16 result = CodeLookup::Found;
    QString make;
    // Without ini1, only the address and river lists come from ListSetting. The orderer, field and
    // keyword lists have fixed names.
    if (ini1.isEmpty()) {
        if (name == u"住所コード") {
            const QStringList names = getIniFileNames(run.state().CheckListSetting, name, QStringLiteral("Agris"));
            result = FindCodeJoined2(files, value, nameAt(names, 0));
        } else if (isRiverItem(name)) {
            const QStringList names = getIniFileNames(run.state().CheckListSetting, name, QStringLiteral("Agris"));
            result = FindRouteCode(files, value, nameAt(names, 0), nameAt(names, 1));
        } else if (orderer) {
            result = FindOrdererCode(files, value, QStringLiteral("nhcode3.ini"), QStringLiteral("nhcode2.ini"));
        } else if (name == u"業務分野コード") {
            result = FindCodeJoinedN(files, value, QStringLiteral("nBunyaSyo.ini"), 3);
        } else if (name == u"業務キーワード") {
            result = FindCodeField(files, value, QStringLiteral("nkeyword.ini"), 3);
        }
    } else {
        // `make` is read only when ini1 is given, so the special message below can only follow a
        // lookup on the rule's own files.
        make = GetNodeAttribute(run.state().CheckDefDoc.firstChildElement(QStringLiteral("explanation")),
                                QStringLiteral("Make"));
        if (name == u"住所コード")
            result = FindCodeJoined2(files, value, ini1);
        else if (isRiverItem(name))
            result = FindRouteCode(files, value, ini1, ini2);
        else if (orderer)
            result = FindOrdererCode(files, value, ini1, ini2);
        else if (name == u"業務分野コード")
            result = FindCodeJoinedN(files, value, ini1, 3);
        else if (name == u"業務キーワード")
            result = FindCodeField(files, value, ini1, 3);
    }
    // Found and Error go straight to notInList. Only NotFound can take the alternative message.
    if (result != CodeLookup::NotFound) {
        notInList(run, item, QStringLiteral("AGRIS・"), result);
        return;
    }
    // With Make "2005.4", the finding uses its own fixed text instead of the "AGRIS・" prefix and
    // the item name.
    if (make == u"2005.4")
        run.finding(item, QStringLiteral("事業コードにないデータが入力されています"));
    else
        notInList(run, item, QStringLiteral("AGRIS・"), result);
}

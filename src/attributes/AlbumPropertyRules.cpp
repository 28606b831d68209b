/*
 * Converts construction records and estimation data into attribute values on an edited
 * PropertyList copy, and copies that copy back into the album's list. ImportRecordFile reads the
 * kind's mapping table and picks either the record line or the XML root. For each mapped key the
 * copy has, it sets a text value; CORINS values first pass through CorinsValue, which consults the
 * class-code tables through OrdererClassName. FillFromEstimate also walks a mapping table, but
 * takes its values by name, through GetEQData, from the lines EstimateDataLines flattens out of
 * the estimation answer. WriteBack is the last step and makes the album's list match the copy key
 * for key.
 */
#include "attributes/AlbumPropertyRules.h"

#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QFileInfo>

namespace {

const QString kComma = QStringLiteral(",");

// One orderer class-code table: fields 1 through parts of a line, joined without separators, are
// compared with the code, and field parts+1 is the class name.
struct ClassTable {
    const char16_t* key;
    const char16_t* file;
    int parts;      // fields joined for the code
    int codeLength; // characters of the code compared (0: the whole code)
};

// For "発注者-中分類" a code "1234567" is cut to "12345"; a syobun.ini line "12;3;45;name" joins to
// "12345" and so gives "name".
const ClassTable kClassTables[] = {
    {u"発注者-大分類", u"tyubun.ini", 2, 3},
    {u"発注者-中分類", u"syobun.ini", 3, 5},
    {u"発注者-小分類", u"saibun.ini", 4, 0},
};

// Sets a value only on an attribute the copy already has; an unknown key is passed over, never
// added.
void setText(PropertyList& copy, const QString& key, const QString& value)
{
    if (const PropertyPtr p = copy.Item(key))
        p->setValue(value);
}

// Blank text gives "". Text that ParseDateText cannot read is returned untrimmed, as it came, so
// an unusual date still reaches the attribute.
QString formattedDate(const QString& text, const QString& format)
{
    if (text.trimmed().isEmpty())
        return QString();
    const auto date = ParseDateText(text.trimmed());
    return date ? date->toString(format) : text;
}

} // namespace

namespace AlbumPropertyRules {

QString IniFolder()
{
    return platform::programFolder() + QStringLiteral("/IniFiles/");
}

// Only the first table whose key matches is read. A key outside the three tables returns the code
// unchanged, an unreadable table gives nullopt, and a readable table with no matching line gives
// "".
std::optional<QString> OrdererClassName(const QString& key, const QString& code, const QString& iniFolder)
{
    for (const ClassTable& table : kClassTables) {
        if (key != QString::fromUtf16(table.key))
            continue;
        bool ok = false;
        const QStringList lines = platform::readLinesCp932(iniFolder + QString::fromUtf16(table.file), &ok);
        if (!ok)
            return std::nullopt;
        // A codeLength of 0 compares the whole code, as for "発注者-小分類".
        const QString wanted = table.codeLength > 0 ? LeftCharacters(code, table.codeLength) : code;
        for (const QString& line : lines) {
            QString joined;
            for (int f = 1; f <= table.parts; ++f)
                joined += GetField(line, QStringLiteral(";"), f);
            if (joined == wanted)
                return GetField(line, QStringLiteral(";"), table.parts + 1).trimmed();
        }
        return QString();
    }
    return code;
}

// Any key beginning "発注者-" goes to the class tables, so such a key without a table of its own
// comes back as the text itself.
std::optional<QString> CorinsValue(const QString& key, const QString& text, const QString& iniFolder)
{
    if (key.startsWith(QStringLiteral("発注者-")))
        return OrdererClassName(key, text, iniFolder);
    // Only eight characters that toLongLong reads and that form a valid QDate as year, month, day
    // are hyphenated. "12345678" becomes "1234-56-78", which QDate rejects, so the text is
    // returned as it came.
    if (key == QStringLiteral("工期開始日") || key == QStringLiteral("工期終了日")) {
        bool numeric = false;
        text.toLongLong(&numeric);
        if (text.size() == 8 && numeric) {
            const QString formatted =
                text.left(4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-') + text.mid(6, 2);
            if (QDate::fromString(formatted, QStringLiteral("yyyy-MM-dd")).isValid())
                return formatted;
        }
        return text;
    }
    if (key == QStringLiteral("発注年度"))
        return LeftCharacters(text, 4);
    return text;
}

// The mapping is read first: without it no data file is opened. A ".cfd" takes the line path for
// either kind, ".csv" only for a kind other than "corins", and ".xml" only for "corins". Any other
// extension returns false with the copy untouched.
bool ImportRecordFile(const QString& kind, PropertyList& copy, const QString& filePath, const QString& iniFolder)
{
    const bool corins = kind == QLatin1String("corins");
    bool ok = false;
    const QStringList mapping = platform::readLinesCp932(iniFolder + kind + QStringLiteral(".ini"), &ok);
    if (!ok)
        return false;
    const QString extension = QFileInfo(filePath).suffix().toLower();
    if (extension == QLatin1String("cfd") || (!corins && extension == QLatin1String("csv"))) {
        const QStringList lines = platform::readLinesCp932(filePath, &ok);
        if (!ok)
            return false;
        QStringList record;
        if (corins) {
            // CORINS keeps its record on the third line, so a file of fewer lines gives nothing.
            if (lines.size() < 3)
                return false;
            record = lines.at(2).split(QLatin1Char(','));
        } else {
            // The record is the last non-empty line; trailing blank lines are dropped first.
            QStringList data = lines;
            while (!data.isEmpty() && data.last().isEmpty())
                data.removeLast();
            if (data.isEmpty())
                return false;
            record = data.last().split(QLatin1Char(','));
            // Every field but the last loses its enclosing quotes.
            for (qsizetype i = 0; i + 1 < record.size(); ++i)
                record[i] = record.at(i).mid(1, record.at(i).size() - 2);
        }
        // Chooses which mapping field names the column: field 3 for a non-CORINS record whose
        // third value is "0400", otherwise field 2.
        const int columnField = !corins && record.size() > 2 && record.at(2) == QLatin1String("0400") ? 3 : 2;
        for (const QString& line : mapping) {
            const QString key = GetField(line, kComma, 1);
            const int column = GetField(line, kComma, columnField).trimmed().toInt();
            // Column 0, a non-number, or a key the copy lacks skips the mapping.
            if (column <= 0 || !copy.IsExists(key))
                continue;
            // A column past the record's end empties the attribute: with five values, column 7
            // sets "".
            const QString text = column <= record.size() ? record.at(column - 1) : QString();
            if (!corins) {
                setText(copy, key, text);
                continue;
            }
            const auto value = CorinsValue(key, text, iniFolder);
            // A missing class-code table stops the import at once; attributes set before stay set,
            // and the caller sees false.
            if (!value)
                return false;
            setText(copy, key, *value);
        }
        return true;
    }
    if (corins && extension == QLatin1String("xml")) {
        // A null root returns false without a message.
        const XmlNode root = LoadXML(filePath, XmlDocument::kMaxFileBytes, XmlDocument::kMostKeptNodes);
        if (!root)
            return false;
        if (root.name() != QStringLiteral("コリンズ")) {
            MsgBox(QStringLiteral("選択したXMLファイルはCORINSデータではありません。 "), MB::OKOnly | MB::Critical,
                   QStringLiteral("確認"));
            return false;
        }
        for (const QString& line : mapping) {
            const QString key = GetField(line, kComma, 1);
            const QString element = GetField(line, kComma, 3).trimmed();
            if (element.isEmpty() || !copy.IsExists(key))
                continue;
            QString text;
            FindLeafText(root, element, text);
            // Each element's text goes through the same CorinsValue conversions as the column
            // path.
            const auto value = CorinsValue(key, text, iniFolder);
            if (!value)
                return false;
            setText(copy, key, *value);
        }
        return true;
    }
    return false;
}

// Reads the table itself, so the check can run before any file is asked for; a line with an empty
// key never counts.
bool MappingTakesAnything(const QString& kind, const QString& iniFolder)
{
    bool ok = false;
    const QStringList mapping = platform::readLinesCp932(iniFolder + kind + QStringLiteral(".ini"), &ok);
    if (!ok)
        return false;
    const bool corins = kind == QLatin1String("corins");
    for (const QString& line : mapping) {
        if (GetField(line, kComma, 1).isEmpty())
            continue;
        // The record's column; TECRIS's other column; CORINS's element of its XML form.
        if (GetField(line, kComma, 2).trimmed().toInt() > 0)
            return true;
        const QString third = GetField(line, kComma, 3).trimmed();
        // CORINS accepts any non-empty third field because it names an element; other kinds need a
        // positive column number there.
        if (corins ? !third.isEmpty() : third.toInt() > 0)
            return true;
    }
    return false;
}

QString NothingToTakeText(const QString& kind)
{
    return QStringLiteral("取込み設定「") + kind + QStringLiteral(".ini」に取り込む項目の対応が設定されていないため、")
        + QStringLiteral("ファイルから取り込める項目がありません。");
}

// Each child of the root yields its "工事名称," line first, so a search by name meets the first
// child's values before any later child's.
QStringList EstimateDataLines(const XmlNode& root)
{
    QStringList lines;
    for (const XmlNode& e : root.childElements()) {
        lines << QStringLiteral("工事名称,") + e.attribute(QStringLiteral("Name"));
        for (const XmlNode& c : e.childElements())
            lines << c.name() + kComma + c.text();
    }
    return lines;
}

// Only the first line of a name counts: with several children, the first child's values win.
QString GetEQData(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        if (GetField(line, kComma, 1) == name)
            return GetField(line, kComma, 2);
    }
    return QString();
}

// An edition other than "工事" or "設計" leaves the table empty and skips the read. It then fails
// through the same message as an unreadable table, before the copy is touched.
bool FillFromEstimate(const QString& edition, PropertyList& copy, const QStringList& lines, const QString& iniFolder)
{
    QString table;
    if (edition == QStringLiteral("工事"))
        table = QStringLiteral("corins.ini");
    else if (edition == QStringLiteral("設計"))
        table = QStringLiteral("tecris.ini");
    bool ok = false;
    const QStringList mapping = table.isEmpty() ? QStringList() : platform::readLinesCp932(iniFolder + table, &ok);
    if (!ok) {
        MsgBox(QStringLiteral("ファイルが見つかりません。 (53)"), MB::OKOnly);
        return false;
    }
    // These keys are never overwritten by the estimation, even when the table maps them.
    static const QStringList kept = {QStringLiteral("工事番号"),      QStringLiteral("河川路線名等"),
                                     QStringLiteral("発注者-大分類"), QStringLiteral("発注者-中分類"),
                                     QStringLiteral("発注者-小分類"), QStringLiteral("発注者コード")};
    for (const QString& line : mapping) {
        const QString key = GetField(line, kComma, 1);
        if (!copy.IsExists(key) || kept.contains(key))
            continue;
        QString value;
        if (key == QStringLiteral("発注年度"))
            value = formattedDate(GetEQData(lines, QStringLiteral("事業年度")), QStringLiteral("yyyy"));
        else if (key == QStringLiteral("工事名称") || key == QStringLiteral("業務名称"))
            value = GetEQData(lines, QStringLiteral("工事名称"));
        else if (key == QStringLiteral("工期開始日") || key == QStringLiteral("履行期間-着手"))
            value = formattedDate(GetEQData(lines, QStringLiteral("工事開始年月日")), QStringLiteral("yyyy-MM-dd"));
        else if (key == QStringLiteral("工期終了日") || key == QStringLiteral("履行期間-完了"))
            value = formattedDate(GetEQData(lines, QStringLiteral("工事終了年月日")), QStringLiteral("yyyy-MM-dd"));
        else if (key == QStringLiteral("受注者名") || key == QStringLiteral("請負者名"))
            value = GetEQData(lines, QStringLiteral("社名"));
        // A mapped key with no branch above gets "", so the fill empties every mapped attribute it
        // has no value for.
        setText(copy, key, value);
    }
    return true;
}

// Updates attributes already in the album in place (caption and value only), appends clones of the
// copy's new ones, then removes the album keys the copy lacks.
void WriteBack(PropertyList& albumList, const PropertyList& copy)
{
    for (const PropertyPtr& p : copy) {
        if (const PropertyPtr own = albumList.Item(p->key())) {
            own->setCaption(p->Caption());
            own->setValue(p->value());
        } else {
            albumList.Add(p->Clone());
        }
    }
    // Keys to remove are gathered first and removed afterwards, so the album list is not changed
    // while it is being walked.
    QStringList gone;
    for (const PropertyPtr& own : albumList) {
        if (!copy.IsExists(own->key()))
            gone << own->key();
    }
    for (const QString& key : gone)
        albumList.Remove(key);
}

} // namespace AlbumPropertyRules

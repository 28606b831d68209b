/*
 * Loads the album template's "Check" element into the check state and applies its rule elements to
 * one photo attribute at a time. CheckExtraXML walks the element's children, keeps those whose
 * "head" equals the attribute key and dispatches each by element name. The rule function runs
 * inside runRule, which shows a failing rule's error and lets the walk go on. Rules read the
 * attribute and its sibling items through RuleTarget and report through the check's result list.
 * GetTemplatesCheckNode must run first; until it sets the node, CheckExtraXML applies nothing.
 */
#include "check/TemplateRules.h"

#include "album/Album.h"
#include "album/AlbumTemplate.h"
#include "album/Property.h"
#include "album/PropertyList.h"
#include "check/CheckFiles.h"
#include "check/CheckRuleSupport.h"
#include "check/DataCheck.h"
#include "check/PhotoFileTests.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <QDir>

using checkrules::SplitList;

namespace {

// These are message fragments shared by several rules, which append list values or conditions to
// them.
const QString kTemplateNotPrescribed = QStringLiteral("要領・基準に定められた値が入力されていません。");
const QString kRequiredWhen = QStringLiteral("を設定した場合は必須入力です。");

// The attribute under check and where its findings go.
struct RuleTarget {
    // Every member is a reference, so a target is valid only during the CheckExtraXML call that
    // builds it from that call's own arguments.
    DataCheck& check;
    CheckFiles& files;
    int checkType;
    Property& property;
    const QString& photoFileName;
    const QString& photoTitle;

    // PutError: a row about the attribute.
    void finding(const QString& message) const
    {
        check.results().PutError(checkType, property, photoFileName, photoTitle, message);
    }
    // PutError2: a row about a free item.
    void finding(const QString& item, const QString& message) const
    {
        // The check type goes out as text, and the item names what was checked in place of the
        // attribute.
        check.results().PutError2(QString::number(checkType), photoFileName, photoTitle, item, message);
    }
    // The value of another item of the attribute's list; an error of the rule when the list has none.
    QString other(const QString& key) const
    {
        const PropertyList* list = property.Parent();
        const PropertyPtr item = list ? list->Item(key) : nullptr;
        // This is thrown both when the attribute has no parent list and when the list lacks the
        // key; the throw ends the current rule function.
        if (!item)
            throw checkrules::MissingItem(key);
        return item->text();
    }
    QString photoPath() const { return check.PhotoFilePath(photoFileName); }
};

QString describeFailure(const std::exception& e)
{
    // An AppError carries its own description; any other exception gives its what() text, read as
    // UTF-8.
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return app->description();
    return QString::fromUtf8(e.what());
}

// Runs one rule; its error is shown under the routine's name (with the photo's path for rules that read the
// file) and the check goes on.
template <typename Rule>
void runRule(const RuleTarget& target, const QString& routine, bool readsFile, Rule&& rule)
{
    // A photo whose file the album refuses (named by the test of its file name) is not read by any rule.
    if (readsFile && target.check.PhotoFileRefused(target.photoFileName))
        return;
    try {
        rule();
    } catch (const std::exception& e) {
        // The error goes into a critical box titled with the routine name, with the photo path on
        // a new line for rules that read the file. Catching it here lets the remaining rules of
        // the walk run.
        MsgBox(describeFailure(e) + (readsFile ? QStringLiteral("\r\n") + target.photoPath() : QString()),
               MB::OKOnly | MB::Critical, routine);
    }
}

QString ruleAttr(const XmlNode& rule, const char* name)
{
    return GetNodeAttribute(rule, QString::fromLatin1(name));
}

// ---- The rules ---------------------------------------------------------------------------------------------------

void CheckList(const RuleTarget& t, const XmlNode& rule)
{
    const QString kind = ruleAttr(rule, "Kind");
    const QString value = t.property.text();
    // Kind "2" makes the item optional: an empty value passes, but a non-empty one must still be
    // in the list.
    if (kind == u"2" && value.isEmpty())
        return;
    const QStringList entries = SplitList(ruleAttr(rule, "ListValue"));
    if (entries.contains(value))
        return;
    QString list;
    // Example: entries a and b build "「a」,「b」,", and the chop removes the last comma. With no
    // entries nothing is chopped.
    for (const QString& e : entries)
        list += QStringLiteral("「") + e + QStringLiteral("」,");
    list.chop(list.isEmpty() ? 0 : 1);
    // With kind "1", an empty value is also a finding unless the list holds an empty entry. Kinds
    // other than "1" and "2" report only the list.
    if (kind == u"1")
        t.finding(kTemplateNotPrescribed + list + QStringLiteral("のいづれかを入力してください。"));
    else if (kind == u"2")
        t.finding(kTemplateNotPrescribed + QStringLiteral("値を入力する場合は") + list + QStringLiteral("を入力して下さい"));
    else
        t.finding(list);
}

void CheckInputCombi(const RuleTarget& t, const XmlNode& rule)
{
    const QString head1 = ruleAttr(rule, "head1");
    const QString condition = ruleAttr(rule, "condition");
    const QString other = t.other(head1);
    // The value is required only when the other item is non-empty and is one of the condition
    // entries; every other case passes.
    if (other.isEmpty() || !SplitList(condition).contains(other) || !t.property.text().isEmpty())
        return;
    t.finding(head1 + QStringLiteral("に") + condition + kRequiredWhen);
}

void CheckInputCombiList(const RuleTarget& t, const XmlNode& rule)
{
    const QString head1 = ruleAttr(rule, "head1");
    const QString condition = ruleAttr(rule, "condition");
    // Here the other item must equal the whole condition text, which is not split into entries.
    if (t.other(head1) != condition)
        return;
    const QString value = t.property.text();
    const QString listValue = ruleAttr(rule, "ListValue");
    // An empty value counts as a missing required input. A non-empty value must be a list entry,
    // and the message shows the raw list with each ';' turned into 」「, so "a;b" reads 「a」「b」.
    if (value.isEmpty())
        t.finding(head1 + QStringLiteral("に") + condition + kRequiredWhen);
    else if (!SplitList(listValue).contains(value))
        t.finding(kTemplateNotPrescribed + QStringLiteral("「")
                  + QString(listValue).replace(QLatin1Char(';'), QStringLiteral("」「"))
                  + QStringLiteral("」のいづれかを入力してください。"));
}

void CheckInputCombi2(const RuleTarget& t, const XmlNode& rule)
{
    // Only an empty value can fail, so a filled attribute skips the lookups of the other items.
    if (!t.property.text().isEmpty())
        return;
    const QString head1 = ruleAttr(rule, "head1");
    const QStringList entries = SplitList(ruleAttr(rule, "ListValue"));
    // Both conditions must hold: the head2 item equals the condition text exactly, and the head1
    // item is one of the list entries. The message lists the entries as 「a」「b」.
    if (t.other(ruleAttr(rule, "head2")) != ruleAttr(rule, "condition") || !entries.contains(t.other(head1)))
        return;
    t.finding(head1 + QStringLiteral("に「") + entries.join(QStringLiteral("」「")) + QStringLiteral("」")
              + kRequiredWhen);
}

void CheckPixelEx(const RuleTarget& t, const XmlNode& rule)
{
    const QString bounds = ruleAttr(rule, "Value");
    // The bounds text goes to CheckPixelSize as it stands. The message reads its four ';' fields
    // in order as width from, width to, height from and height to.
    if (CheckPixelSize(t.photoPath(), bounds))
        return;
    const auto f = [&bounds](int n) { return GetField(bounds, QStringLiteral(";"), n); };
    t.finding(QStringLiteral("画素数"),
              QStringLiteral("画素数が、横：") + f(1) + QStringLiteral("～") + f(2) + QStringLiteral("pixel 縦：")
                  + f(3) + QStringLiteral("～") + f(4) + QStringLiteral("pixelの範囲外になっています"));
}

void CheckTemplateFileSizeEx(const RuleTarget& t, const XmlNode& rule)
{
    const QString limit = ruleAttr(rule, "Value");
    // The limit must convert through RequireWholeNumber before CheckFileSize gets it, while the
    // message shows the limit text as written, in KB.
    if (!CheckFileSize(t.photoPath(), checkrules::RequireWholeNumber(limit)))
        t.finding(QStringLiteral("写真サイズ"),
                  QStringLiteral("ファイルの容量が") + limit + QStringLiteral("KBを超えています"));
}

void CheckMasterKoSyuSaiEx(const RuleTarget& t, const XmlNode& rule)
{
    const QString head = ruleAttr(rule, "head");
    const QString head1 = ruleAttr(rule, "head1");
    // Without head, head1 or a parent list the rule is skipped. Dispatch already matched head to
    // the attribute key, so head also picks the level that CheckMasterKoSyuSai checks.
    if (head.isEmpty() || head1.isEmpty() || !t.property.Parent())
        return;
    QString message;
    // A false result leaves the finding text in message. Errors of the lookup are shown inside
    // CheckMasterKoSyuSai and count as a pass.
    if (!CheckMasterKoSyuSai(message, *t.property.Parent(), head, head1, t.files, ruleAttr(rule, "file")))
        t.finding(message);
}

void CheckExifVer(const RuleTarget& t, const XmlNode& rule)
{
    const QString path = t.photoPath();
    const QString none = QStringLiteral("Exifバージョンが存在しない写真ファイルです｡");
    const QString extension = GetLowerExtension(path);
    // The extension is compared in lower case, so .JPG counts. Any other file type is reported as
    // having no Exif version without being read.
    if (extension != u"jpeg" && extension != u"jpg") {
        t.finding(none);
        return;
    }
    const QString version = ReadExifVersion(path, ImageFileOf::Album);
    if (version.isEmpty()) {
        t.finding(none);
        return;
    }
    const QString lowest = ruleAttr(rule, "Value");
    // Both texts are converted by RequireWholeNumber, so the comparison is numeric rather than by
    // characters.
    if (checkrules::RequireWholeNumber(version) < checkrules::RequireWholeNumber(lowest))
        t.finding(QStringLiteral("Exifバージョンが「") + lowest + QStringLiteral("」より低い写真ファイルです。(")
                  + version + QLatin1Char(')'));
}

// The standards whose photos keep the file time they were copied with.
bool exemptFromShotDate(const QString& templateName)
{
    return templateName == u"日本高速道路 工事記録写真等撮影要領 H24年7月版"
        || templateName == u"NEXCO東日本 工事記録写真等撮影要領 H27年10月版"
        || templateName == u"日本高速道路 工事記録写真等撮影要領 H28年7月版";
}

void CheckJHShotDate(const RuleTarget& t)
{
    const QString path = t.photoPath();
    if (!FileExists(path))
        return;
    const QString message = ShotDateFinding(path);
    // Only messages starting with this prefix are dropped, and only for a template that
    // exemptFromShotDate names. With no album or any other template they are reported, as is every
    // other non-empty message.
    const bool differs = message.startsWith(QStringLiteral("[写真の撮影日]と"));
    const Album* album = t.check.album();
    if (differs && album && exemptFromShotDate(album->TemplateName()))
        return;
    if (!message.isEmpty())
        t.finding(message);
}

// One line of the special-photo table.
struct SpecialPhotoLine {
    QString key;
    QString value;
    // Widths and heights are compared with the image's pixel dimensions. A maximum of 9999 still
    // bounds the range test; only the message leaves it out.
    double minWidth = 0;
    double maxWidth = 0;
    double minHeight = 0;
    double maxHeight = 0;
    // A limit of 0 or less turns the file size test off.
    double sizeLimit = 0;
    // This is set only when the record's seventh field reads as 1.
    bool needsGps = false;
};

// The records of the table as delimited input reads them: a comma ends a record, double quotes around it go.
QStringList delimitedRecords(const QStringList& lines)
{
    // Records are fields, not lines: every comma outside quotes ends one, and every line end ends
    // one more, so an empty line gives one empty record. Quote marks are dropped, and a record
    // that had any is left untrimmed. Example: a, "b,c" ,d gives "a", " b,c " and "d".
    QStringList records;
    for (const QString& line : lines) {
        QString current;
        bool quoted = false;
        bool wasQuoted = false;
        for (const QChar c : line) {
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
                wasQuoted = true;
            } else if (c == QLatin1Char(',') && !quoted) {
                records << (wasQuoted ? current : current.trimmed());
                current.clear();
                wasQuoted = false;
            } else {
                current += c;
            }
        }
        records << (wasQuoted ? current : current.trimmed());
    }
    return records;
}

void CheckJHPhotoTokusyu(const RuleTarget& t, const XmlNode& rule)
{
    const QStringList* lines =
        t.files.lines(CheckFiles::kIniFiles, ruleAttr(rule, "ini"), QStringLiteral("CheckJHPhotoTokusyu"));
    if (!lines)
        return;
    std::optional<SpecialPhotoLine> applying;
    for (const QString& record : delimitedRecords(*lines)) {
        if (record.contains(QStringLiteral("***")) || record.trimmed().isEmpty())
            continue;
        const auto f = [&record](int n) { return GetField(record, QStringLiteral(";"), n); };
        const QString condition = f(1);
        SpecialPhotoLine line;
        // Field 1 is key=value split at the first '=', so "A=B=C" gives key A and value B=C. The
        // key names another item of the attribute's list, and a key the list lacks ends the rule.
        line.key = condition.section(QLatin1Char('='), 0, 0);
        line.value = condition.section(QLatin1Char('='), 1);
        // The first record whose condition matches applies and ends the search. Its numbers are
        // read only then, so a bad number in a record that does not match is never converted.
        if (t.other(line.key) != line.value)
            continue;
        line.minWidth = checkrules::RequireNumber(f(2));
        line.maxWidth = checkrules::RequireNumber(f(3));
        line.minHeight = checkrules::RequireNumber(f(4));
        line.maxHeight = checkrules::RequireNumber(f(5));
        line.sizeLimit = checkrules::RequireNumber(f(6));
        line.needsGps = checkrules::RequireNumber(f(7)) == 1;
        applying = line;
        break;
    }
    const QString path = t.photoPath();
    if (!applying || !FileExists(path))
        return;
    const SpecialPhotoLine& l = *applying;
    const ImageFileInfo info = ReadImageFileInfo(path, ImageFileOf::Album);
    // An unreadable image ends the rule with an AppError, which runRule shows with the photo path.
    if (!info.ok)
        throw AppError(53, QStringLiteral("画像ファイルを読み込めません。"));
    const QString condition = l.key + QStringLiteral("が「") + l.value;
    const auto n = [](double v) { return NumberText(v); };

    // The pixel, size and GPS tests are independent, so one photo can get up to three findings
    // from this rule.
    if (info.width < l.minWidth || info.width > l.maxWidth || info.height < l.minHeight || info.height > l.maxHeight) {
        // 9999 as a maximum leaves that maximum out of the message.
        const bool noMaxWidth = l.maxWidth == 9999;
        const bool noMaxHeight = l.maxHeight == 9999;
        QString text = QStringLiteral("[") + l.key + QLatin1Char('=') + l.value + QStringLiteral("]\r");
        if (noMaxWidth && noMaxHeight) {
            text += QStringLiteral("画素数が、横:") + n(l.minWidth) + QStringLiteral("pixel 縦:") + n(l.minHeight)
                + QStringLiteral("pixel以下になっています。");
        } else if (noMaxHeight) {
            text += QStringLiteral(" 画素数が、横:") + n(l.minWidth) + QStringLiteral("～") + n(l.maxWidth)
                + QStringLiteral("pixel 縦:") + n(l.minHeight) + QStringLiteral("pixel以下になっています。");
        } else if (noMaxWidth) {
            text += QStringLiteral(" 画素数が、横:") + n(l.minWidth) + QStringLiteral("pixel 縦:") + n(l.minHeight)
                + QStringLiteral("～") + n(l.maxHeight) + QStringLiteral("pixel以下になっています。");
        } else {
            text += QStringLiteral(" 画素数が、横:") + n(l.minWidth) + QStringLiteral("～") + n(l.maxWidth)
                + QStringLiteral("pixel 縦:") + n(l.minHeight) + QStringLiteral("～") + n(l.maxHeight)
                + QStringLiteral("pixel　の範囲外になっています。");
        }
        text += QStringLiteral("\r【実データ 横:") + QString::number(info.width) + QStringLiteral(" /縦:")
            + QString::number(info.height) + QStringLiteral("】");
        t.finding(text);
    }
    const qint64 sizeKB = GetFileSizeByUnit(path, 2);
    if (l.sizeLimit > 0 && double(sizeKB) > l.sizeLimit)
        t.finding(QStringLiteral("サイズが、") + n(l.sizeLimit) + QStringLiteral("KB以上になっています。") + condition
                  + QStringLiteral("」の場合はファイルサイズ上限:") + n(l.sizeLimit)
                  + QStringLiteral("KBです。\r【実ファイルサイズ:") + QString::number(sizeKB) + QStringLiteral("KB】"));
    if (l.needsGps) {
        const GpsPositionText gps = ReadGpsPosition(path, ImageFileOf::Album);
        // An empty text for either coordinate counts as no position.
        if (gps.latitude.isEmpty() || gps.longitude.isEmpty())
            t.finding(QStringLiteral("位置情報(GPS)情報がない写真ファイルです。") + condition
                      + QStringLiteral("」の場合は、位置情報(GPS)付の写真ファイルにする必要があります。"));
    }
}

} // namespace

bool GetTemplatesCheckNode(DataCheck& check)
{
    CheckState& state = check.state();
    // Both state values are reset first, so a missing album or a failed load leaves no rules and
    // no UTF-8 flag from an earlier call.
    state.TemplateCheckNode = XmlNode();
    state.DeliveryUtf8 = false;
    const Album* album = check.album();
    // With no album there are no rules to load, and this is not an error.
    if (!album)
        return true;
    // The template file is resolved from the album's template folder joined with its name.
    const QString path = NativePath(AlbumTemplate::ResolvePath(album->TemplateFolder() + album->TemplateName()));
    QString message;
    try {
        const XmlNode root =
            XmlDocument::load(path, nullptr, XmlDocument::kMaxFileBytes, XmlDocument::kMostKeptNodes).documentElement();
        if (root)
            state.DeliveryUtf8 = AlbumTemplate::DeliversUtf8(AlbumTemplate::NohinEncodingOf(root).value_or(QString()));
        if (!root)
            message = QDir::toNativeSeparators(path) + QStringLiteral("が開けません");
        else if (const XmlNode node = root.firstChildElement(QStringLiteral("Check")))
            state.TemplateCheckNode = node;
        else
            message = QDir::toNativeSeparators(path) + QStringLiteral("にCheckノードがありません");
    } catch (const std::exception& e) {
        // A load that throws is handled like a missing root: the message is shown, the node stays
        // empty and the result is false.
        message = describeFailure(e);
    }
    if (message.isEmpty())
        return true;
    MsgBox(message, MB::OKOnly | MB::Critical, QStringLiteral("GetTemplatesCheckNode"));
    state.TemplateCheckNode = XmlNode();
    return false;
}

bool CheckExtraXML(DataCheck& check, CheckFiles& files, int checkType, Property& property, const QString& photoFileName,
                   const QString& photoTitle)
{
    const XmlNode& rules = check.state().TemplateCheckNode;
    // Without a loaded Check element, every attribute passes with no rules applied.
    if (!rules)
        return true;
    const RuleTarget target{check, files, checkType, property, photoFileName, photoTitle};
    const QString& key = property.key();
    try {
        for (XmlNode rule = rules.firstChild(); rule; rule = rule.nextSibling()) {
            // A child that is not an element is not skipped. It throws, which ends the whole walk,
            // and the false result ends the photo checks.
            if (!rule.isElement())
                throw AppError(13, QStringLiteral("型が一致しません。 (") + rule.name() + QLatin1Char(')'));
            // Only rules whose head equals the attribute key apply. Element names not listed below
            // are ignored.
            if (rule.attribute(QStringLiteral("head")) != key)
                continue;
            const QString name = rule.name();
            // The string passed to runRule is the title of any error box; InputCombiList reports
            // under CheckInputCombi.
            if (name == u"ListCheck")
                runRule(target, QStringLiteral("CheckList"), false, [&] { CheckList(target, rule); });
            else if (name == u"InputCombi")
                runRule(target, QStringLiteral("CheckInputCombi"), false, [&] { CheckInputCombi(target, rule); });
            else if (name == u"InputCombiList")
                runRule(target, QStringLiteral("CheckInputCombi"), false, [&] { CheckInputCombiList(target, rule); });
            else if (name == u"InputCombiList2")
                runRule(target, QStringLiteral("CheckInputCombi2"), false, [&] { CheckInputCombi2(target, rule); });
            else if (name == u"PixelEx")
                runRule(target, QStringLiteral("CheckPixelEx"), true, [&] { CheckPixelEx(target, rule); });
            else if (name == u"MasterCheck")
                runRule(target, QStringLiteral("CheckMasterKoSyuSaiEx"), false,
                        [&] { CheckMasterKoSyuSaiEx(target, rule); });
            else if (name == u"PixelSize")
                runRule(target, QStringLiteral("CheckTemplateFileSizeEx"), true, [&] { CheckTemplateFileSizeEx(target, rule); });
            else if (name == u"ExifVer")
                runRule(target, QStringLiteral("CheckExifVer"), true, [&] { CheckExifVer(target, rule); });
            else if (name == u"JHPhotoTokusyu") {
                // A JHPhotoTokusyu rule runs two checks, the shot date first, each with its own
                // error handling.
                runRule(target, QStringLiteral("CheckJHShotDate"), true, [&] { CheckJHShotDate(target); });
                runRule(target, QStringLiteral("CheckJHPhotoTokusyu"), true,
                        [&] { CheckJHPhotoTokusyu(target, rule); });
            }
        }
    } catch (const std::exception& e) {
        // Only errors of the walk itself reach here; std::exception errors thrown by a rule were
        // handled inside runRule.
        MsgBox(describeFailure(e), MB::OKOnly | MB::Critical, QStringLiteral("CheckExtraXML"));
        return false;
    }
    return true;
}

namespace {

bool masterLookup(QString& message, const PropertyList& list, const QString& head, const QString& head1,
                  CheckFiles& files, const QString& masterFile)
{
    const QString title = QStringLiteral("CheckMasterKoSyuSai");
    // value(n) reads field n of the ';'-separated head1 as an item key and returns that item's
    // text. A missing item throws, and CheckMasterKoSyuSai catches it.
    const auto value = [&list, &head1](int n) {
        const QString key = GetField(head1, QStringLiteral(";"), n);
        const PropertyPtr item = list.Item(key);
        if (!item)
            throw checkrules::MissingItem(key);
        return item->text();
    };
    const QString work = value(1);
    const QString kind = value(2);
    const QString detail = value(3);

    bool found = false;
    const QString path = files.path(CheckFiles::kIniFiles, masterFile, title);
    const XmlNode master = files.xml(CheckFiles::kIniFiles, masterFile, title, &found);
    // A file that is not found and a file that gives no XML root are each reported in a box and
    // pass as true.
    if (!found) {
        MsgBox(QStringLiteral("工種、種別、細別チェック用ファイル") + QDir::toNativeSeparators(path)
                   + QStringLiteral("がありません"),
               MB::OKOnly | MB::Exclamation, title);
        return true;
    }
    if (!master) {
        MsgBox(QStringLiteral("工種、種別、細別チェック用ファイルを読み込めません。"), MB::OKOnly | MB::Exclamation,
               title);
        return true;
    }

    // Each level is searched only under the matching element of the level above. The flags stick
    // across groups, so a work found in one group stays found while later groups are searched for
    // the kind.
    bool foundWork = false;
    bool foundKind = false;
    bool foundDetail = false;
    const auto named = [](const XmlNode& parent, const QString& name) {
        for (const XmlNode& c : parent.childElements())
            if (c.attribute(QStringLiteral("Name")) == name)
                return c;
        return XmlNode();
    };
    for (const XmlNode& group : master.childElements()) {
        if (const XmlNode w = named(group, work)) {
            foundWork = true;
            if (const XmlNode k = named(w, kind)) {
                foundKind = true;
                if (named(k, detail))
                    foundDetail = true;
            }
        }
        if (foundWork && foundKind && foundDetail)
            break;
    }

    const QString table = QStringLiteral("施工状況写真撮影箇所一覧表");
    // Each named head checks only its own level and passes when its own value is empty. The
    // message says how far along the work, kind and detail path the lookup got.
    if (head == u"工種") {
        if (work.isEmpty() || foundWork)
            return true;
        message = table + QStringLiteral("内に、[工種]=") + work + QStringLiteral("　はありません。");
    } else if (head == u"種別") {
        if (kind.isEmpty() || (foundWork && foundKind))
            return true;
        message = !foundWork ? table + QStringLiteral("内の[工種]") + work + QStringLiteral("－[種別]") + kind
                + QStringLiteral(" はありません。")
                             : table + QStringLiteral("内の[工種]") + work + QStringLiteral(" 内に、[種別]") + kind
                + QStringLiteral(" はありません。");
    } else if (head == u"細別") {
        if (detail.isEmpty() || (foundWork && foundKind && foundDetail))
            return true;
        if (!foundWork || !foundKind)
            message = table + QStringLiteral("内の[工種]") + work
                + (foundWork ? QStringLiteral("内に、[種別]") : QStringLiteral("-[種別]")) + kind
                + QStringLiteral("-[細別]") + detail + QStringLiteral(" はありません。");
        else
            message = table + QStringLiteral("内の[工種]") + work + QStringLiteral("-[種別]") + kind
                + QStringLiteral(" 内に、[細別]") + detail + QStringLiteral(" はありません。");
    } else {
        // For any other head, all three values must be non-empty before anything is checked, and
        // the message names the missing items by their keys. Example: head1 A;B;C with the kind
        // not found gives "B;C…", since the detail cannot be found without its kind.
        if (work.isEmpty() || kind.isEmpty() || detail.isEmpty())
            return true;
        QStringList missing;
        if (!foundWork)
            missing << GetField(head1, QStringLiteral(";"), 1);
        if (!foundKind)
            missing << GetField(head1, QStringLiteral(";"), 2);
        if (!foundDetail)
            missing << GetField(head1, QStringLiteral(";"), 3);
        if (missing.isEmpty())
            return true;
        message = missing.join(QLatin1Char(';')) + QStringLiteral("は施工状況写真撮影箇所一覧表にありません");
    }
    return false;
}

} // namespace

bool CheckMasterKoSyuSai(QString& message, const PropertyList& list, const QString& head, const QString& head1,
                         CheckFiles& files, const QString& masterFile)
{
    // message is cleared so that a passing result never carries old text.
    message.clear();
    try {
        return masterLookup(message, list, head, head1, files, masterFile);
    } catch (const std::exception& e) {
        // Any thrown error, such as a missing item, is shown and counts as a pass with an empty
        // message.
        message.clear();
        MsgBox(describeFailure(e), MB::OKOnly | MB::Exclamation, QStringLiteral("CheckMasterKoSyuSai"));
        return true;
    }
}

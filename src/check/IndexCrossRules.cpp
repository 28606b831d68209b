/*
 * Implements rules that relate one index item to its sibling items, to the index data, or to files
 * on disk. Most rules read their parameters from attributes of the rule element. They look up
 * other items with SiblingValue, which searches the children of the item's parent element by their
 * komoku attribute. Results are reported through IndexCheckRun::finding. CheckCorinsVersion and
 * CheckSearchStr throw on a rule date that will not parse or on a guideline list that cannot be
 * loaded. CheckVerify opens only files that resolve inside the delivery folder, and validates them
 * against a DTD from the installation's DTD set.
 */
#include "check/IndexCrossRules.h"

#include "album/Album.h"
#include "check/CheckFiles.h"
#include "check/CheckRuleSupport.h"
#include "check/DataCheck.h"
#include "check/IndexItemChecks.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using checkrules::RequireNumber;
using checkrules::SplitList;

namespace {

const QString kCrossKomoku = QStringLiteral("komoku");
const QString kValue = QStringLiteral("Value");

// A CCYY-MM-DD date; nothing for any other text.
std::optional<QDate> dashedDate(const QString& text)
{
    // Only text that passes CheckDateText in mode 2 is parsed. For example, "2005-10-01" gives
    // that date, while "2005-13-01" gives nothing.
    if (CheckDateText(text, 2) != 0)
        return std::nullopt;
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// The folder delivery files referred to by the index data must lie in.
QString deliveryFolder(const DataCheck& check)
{
    // The environment's delivery folder takes precedence over the album's folder. With neither,
    // the result is "" and insideFolder rejects every file.
    if (!check.environment().deliveryFolder.isEmpty())
        return check.environment().deliveryFolder;
    return check.album() ? check.album()->AlbumFolder() : QString();
}

// The canonical path of `file` when it lies inside `folder`; "" otherwise.
QString insideFolder(const QString& file, const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    // Both paths are made canonical, so links and ".." are resolved before comparing. A path that
    // does not exist gives "" and is rejected.
    const QString root = QFileInfo(NativePath(folder)).canonicalFilePath();
    const QString path = QFileInfo(file).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty())
        return QString();
    // Appending "/" keeps a neighbouring folder such as "/data/del2" from passing for the root
    // "/data/del". The root folder itself is never accepted.
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

} // namespace

QString SiblingValue(const IndexItem& item, const QString& name)
{
    // The first child of the parent with komoku equal to `name` supplies its Value attribute.
    return GetChildAttribute(item.element.parent(), kCrossKomoku, kValue, name);
}

void CheckCombiInput(IndexCheckRun& run, const IndexItem& item, const QString& head)
{
    // Each name is trimmed before the lookup, and the first non-empty sibling ends the rule. The
    // message joins the untrimmed names with commas.
    const QStringList names = SplitList(head);
    for (const QString& name : names)
        if (!TrimSpaces(SiblingValue(item, TrimSpaces(name))).isEmpty())
            return;
    run.finding(item, names.join(QLatin1Char(',')) + QStringLiteral("のいずれにもデータが入力されていません"));
}

void CheckKoSyuSai1(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    const QString head1 = GetNodeAttribute(rule, QStringLiteral("head1"));
    const QString value = TrimSpaces(SiblingValue(item, head1));
    // The trimmed head1 value must equal one of the conditions exactly. Otherwise the rule does
    // nothing.
    if (!SplitList(GetNodeAttribute(rule, QStringLiteral("condition"))).contains(value))
        return;
    // Each empty head2 item gives its own finding.
    for (const QString& name : SplitList(GetNodeAttribute(rule, QStringLiteral("head2"))))
        if (TrimSpaces(SiblingValue(item, TrimSpaces(name))).isEmpty())
            run.finding(item, name + QStringLiteral("が入力されていません。"));
}

void CheckEizenSeika(IndexCheckRun& run, const IndexItem& item, const XmlNode& taisho, const QString& target)
{
    // An item that holds a value never fails this rule.
    if (!TrimSpaces(item.value).isEmpty())
        return;
    for (const XmlNode& child : taisho.childElements()) {
        // The group's own item of that name, or an item of that name inside one of its entries.
        const bool marked = (child.attribute(kCrossKomoku) == target && child.attribute(kValue) == u"1")
            || GetChildAttribute(child, kCrossKomoku, kValue, target) == u"1";
        if (marked) {
            run.finding(item, QStringLiteral("電子成果物有りの場合、必須項目です"));
            return;
        }
    }
}

void CheckDateOrder(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    // Kinds other than "1" and "2" turn the rule off; the two kinds are checked the same way.
    const QString kind = GetNodeAttribute(rule, QStringLiteral("Kind"));
    if (kind != u"1" && kind != u"2")
        return;
    const QString head2 = GetNodeAttribute(rule, QStringLiteral("head2"));
    const QString first = TrimSpaces(item.value);
    const QString second = TrimSpaces(SiblingValue(item, head2));
    // A missing or unparsable date on either side gives no finding.
    if (first.isEmpty() || second.isEmpty())
        return;
    const std::optional<QDate> a = dashedDate(first);
    const std::optional<QDate> b = dashedDate(second);
    // Equal dates pass. For example, an item date of 2005-04-01 with a head2 date of 2005-03-31 is
    // a finding.
    if (a && b && a->isValid() && b->isValid() && *b < *a)
        run.finding(item, item.name + QLatin1Char(':') + head2 + QStringLiteral("の日付の前後の順番が間違っています"));
}

void CheckCorinsVersion(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    const QString required = GetNodeAttribute(rule, QStringLiteral("Value"));
    if (item.value == required)
        return;
    // The Date attribute must parse whenever the value differs, even when no Key sibling exists.
    // Otherwise TypeMismatch is thrown.
    const std::optional<QDateTime> from = ParseDateText(GetNodeAttribute(rule, QStringLiteral("Date")));
    if (!from)
        throw checkrules::TypeMismatch(GetNodeAttribute(rule, QStringLiteral("Date")));
    const QString key = GetNodeAttribute(rule, QStringLiteral("Key"));
    // Only the first sibling named Key is considered, because the loop returns after it. Dates on
    // or after the date part of the rule's Date require the Value.
    for (const XmlNode& sibling : item.element.parent().childElements()) {
        if (sibling.attribute(kCrossKomoku) != key)
            continue;
        const std::optional<QDate> date = dashedDate(sibling.attribute(kValue));
        if (date && date->isValid() && *date >= from->date())
            run.finding(item,
                        QStringLiteral("要領・基準に定められた入力値が入力されていません。平成17年10月以降は")
                            + required + QStringLiteral("を入力してください。"));
        return;
    }
}

bool GetFolderDataEx(const IndexCheckRun& run, const QString& xpath)
{
    const XmlNode node = run.indexData.selectSingleNode(xpath);
    // A path that selects nothing counts as no ledger data, without a message.
    if (!node)
        return false;
    const XmlNode first = node.firstChild();
    // A selected node with no child at all is reported as a missing item and also counts as no
    // data.
    if (!first) {
        checkrules::ShowErrorMessage(checkrules::MissingItem(xpath), QStringLiteral("GetFolderDataEx"));
        return false;
    }
    return first.hasChildNodes();
}

void CheckLDRExist(IndexCheckRun& run, const IndexItem& item, const QString& key)
{
    // Non-numeric values are skipped. Numeric values other than "0" and "1", such as "2", are
    // never judged.
    if (!NumericValue(item.value).has_value())
        return;
    const bool exists = GetFolderDataEx(run, key);
    if (exists && item.value == u"0")
        run.finding(item, QStringLiteral("台帳データが入力されています。1を記入してください。"));
    else if (!exists && item.value == u"1")
        run.finding(item, QStringLiteral("台帳データが入力されていません。0を記入してください。"));
}

void CheckOrigFileType(IndexCheckRun& run, const IndexItem& item, const QString& key)
{
    // The extension is compared exactly against the entries SplitList gives from `key`.
    if (!SplitList(key).contains(GetLowerExtension(item.value)))
        run.finding(item, QStringLiteral("ファイルフォーマットは") + key + QStringLiteral("のいずれかにして下さい。"));
}

void CheckFileSizeEx(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    const QString kind = GetNodeAttribute(rule, QStringLiteral("Kind"));
    const QString extension = QLatin1Char('.') + kind;
    const double limit = RequireNumber(GetNodeAttribute(rule, QStringLiteral("Value")));
    const QString sizeText = SiblingValue(item, GetNodeAttribute(rule, QStringLiteral("Key")));
    // The size item holds kilobytes.
    const double size = sizeText.isEmpty() ? 0.0 : RequireNumber(TrimSpaces(sizeText)) / 1024.0;
    // The extension is compared case-insensitively against the trimmed value, after the size has
    // already been read.
    if (!TrimSpaces(item.value).toLower().endsWith(extension.toLower()))
        return;
    if (size > 1.25 * limit)
        run.finding(item,
                    kind + QStringLiteral("ファイルの容量は") + NumberText(limit)
                        + QStringLiteral("MB程度を上限としてください"));
}

void CheckVerify(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    const QString folder = SiblingValue(item, GetNodeAttribute(rule, QStringLiteral("path")));
    // The folder comes from the sibling named by the rule's `path`. The folder and file name are
    // joined with a backslash before NativePath. A file that does not exist gives no finding.
    const QString file = NativePath(folder + QLatin1Char('\\') + item.value);
    if (!FileExists(file))
        return;
    const QString expected = GetNodeAttribute(rule, QStringLiteral("File"));
    // A non-empty File attribute limits the rule to that file name, compared case-insensitively.
    if (!expected.isEmpty() && expected.toUpper() != item.value.toUpper())
        return;
    // Only files of the delivery data are read.
    const QString path = insideFolder(file, deliveryFolder(run.check()));
    if (path.isEmpty())
        return;
    const QString invalid = QStringLiteral("XMLの構成が要領・基準に準拠していません。");
    // Read without network, outside entities or entity expansion.
    const XmlDocument document = XmlDocument::load(path);
    if (!document) {
        run.finding(item, invalid);
        return;
    }
    QString dtdName;
    // The file name of the last document type declaration's system identifier chooses the DTD. A
    // document with no declaration is not validated.
    for (const XmlNode& n : document.node().childNodes())
        if (n.kind() == XmlNodeKind::DocumentType)
            dtdName = GetFileName(n.systemId());
    if (dtdName.isEmpty())
        return;
    // The declarations come from the installation's DTD set only.
    const QString dtd = run.files().path(QStringLiteral("DTDFiles"), dtdName, QStringLiteral("CheckVerify"));
    // A DTD missing from the installation's set gives no finding.
    if (dtd.isEmpty() || !FileExists(dtd))
        return;
    if (!document.validateAgainstDtd(dtd))
        run.finding(item, invalid);
}

void CheckSearchStr(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    const QString file = GetNodeAttribute(rule, QStringLiteral("File"));
    bool found = false;
    const XmlNode list = run.files().xml(CheckFiles::kIniFiles, file, QStringLiteral("CheckSearchStr"), &found);
    // The `found` flag set by CheckFiles::xml separates the two errors: 91 for a list that exists
    // but cannot be read, and 53 for a missing file.
    if (!list)
        throw AppError(found ? 91 : 53,
                       found ? QStringLiteral("ガイドラインの一覧を読み込めません。 (") + file + QLatin1Char(')')
                             : QStringLiteral("ファイルが見つかりません。 (") + file + QLatin1Char(')'));
    // Only the first group whose Name list contains the item name decides. An item named in no
    // group passes.
    for (const XmlNode& group : list.childElements()) {
        if (!SplitList(group.attribute(QStringLiteral("Name"))).contains(item.name))
            continue;
        for (const XmlNode& entry : group.childElements())
            if (item.value.contains(entry.attribute(QStringLiteral("Name"))))
                return;
        // The message text is given only for Kind "1". Other kinds still record a finding, with an
        // empty message.
        run.finding(item,
                    GetNodeAttribute(rule, QStringLiteral("Kind")) == u"1"
                        ? QStringLiteral("電子納品運用ガイドライン(案)に記載されていない内容が記述されています")
                        : QString());
        return;
    }
}

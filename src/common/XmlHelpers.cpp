/*
 * Loads XML files, lets callers look up and edit nodes, and writes XML back out as Shift_JIS or
 * UTF-8 with CR LF line ends. Every load goes through ReadXmlBytes, which deciphers master files
 * in memory with MasterFilePassword, and the byte buffer is zero-filled after parsing. Lookup and
 * editing helpers work on XmlNode trees and report failures in message boxes rather than to the
 * caller. SaveXML2, SaveNohinXML and the chunked SaveXML2Stream put a break before each tag that
 * follows a tag and turn every LF into CR LF. Blackboard photo information is read from an image's
 * XMP packet into Glob().BoardPhotoInfo.
 */
#include "common/XmlHelpers.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlStream.h"
#include "platform/FileCipher.h"
#include "platform/OutsideFile.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace {

// Numbers carried by the AppError that copyStyleSheet throws for a missing sheet and that
// writeOrThrow throws for a failed write; errorLine shows them.
constexpr int kErrFileNotFound = 53;
constexpr int kErrPathAccess = 75;



// The setting that holds the master-file password, and its default: the password the installed master files
// are enciphered with. This is the only place the value stands.
const QString kMasterPasswordValueName = QStringLiteral("MasterFilePassword");
const QString kMasterPasswordDefault = QStringLiteral("Qv7rMn2k");

// Builds the tail of an error message as "description number (routine)"; for example, an error
// numbered 75 raised in SaveXML2 ends with "75 (SaveXML2)".
QString errorLine(const AppError& e, const QString& routine)
{
    return e.description() + QLatin1Char(' ') + QString::number(e.number()) + QStringLiteral(" (") + routine
        + QLatin1Char(')');
}

// Only the file name of a name read from a definition file: no folder part may steer where a file goes.
QString plainFileName(const QString& name)
{
    // Backslashes become slashes first so QFileInfo also strips Windows-style folders; for
    // example, "..\\out\\k.xsl" gives "k.xsl". A result of "." or ".." gives an empty name, which
    // callers treat as no file.
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = QFileInfo(n).fileName();
    return (n == QLatin1String(".") || n == QLatin1String("..")) ? QString() : n;
}

// Trailing slashes are dropped, but a lone "/" is kept, so that ConvertMasterFile can append
// "/name"; for example, "C:\\m\\" becomes "C:/m".
QString nativeFolder(const QString& folder)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

// Depth-first leaf search of FindLeafText. Returns true when the enclosing levels must stop (a non-empty text was
// found); `found` tells whether any matching element was met.
bool leafSearch(const XmlNode& node, const QString& name, QString& text, bool& found)
{
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (!c.isElement())
            continue;
        // An element counts as a branch when it has two or more child nodes, or one child that has
        // children of its own. For example, <a>x</a> and <a><b/></a> are both leaves here, so in
        // the second case a is compared by name and b is never visited.
        const int n = c.childNodeCount();
        if (n >= 2 || (n == 1 && c.firstChild().hasChildNodes())) {
            if (leafSearch(c, name, text, found))
                return true;
        } else if (c.name() == name) {
            found = true;
            // The flag is set even for an empty leaf, so FindLeafText then writes an empty string.
            text = n == 0 ? QString() : c.text();
            // The search ends at this level; enclosing levels go on while the text is empty.
            return !text.isEmpty();
        }
    }
    return false;
}

bool hasTextChild(const XmlNode& element, const QString& text)
{
    // Only direct text or CDATA children are compared, and only against the whole text, without
    // trimming.
    for (XmlNode c = element.firstChild(); c; c = c.nextSibling())
        if ((c.kind() == XmlNodeKind::Text || c.kind() == XmlNodeKind::CData) && c.text() == text)
            return true;
    return false;
}

XmlNode firstElementWithText(const XmlNode& node, const QString& text)
{
    // Pre-order search: an element is tested before its descendants, so the first element in
    // document order whose own text matches is returned.
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (!c.isElement())
            continue;
        if (hasTextChild(c, text))
            return c;
        if (XmlNode hit = firstElementWithText(c, text))
            return hit;
    }
    return {};
}

// A null document is taken from the parent. kEmptyElementText marks an element that is left
// without text. On an AppError, a message box shows the name and whatever text the element already
// has, and false is returned; `out` is written only on success.
bool appendElement(XmlDocument document, XmlNode parent, XmlNode* out, const QString& name, const QString& text,
                   const QString& routine)
{
    XmlNode element;
    try {
        if (!parent)
            throw XmlError(QStringLiteral("親ノードがありません。"));
        if (!document)
            document = parent.ownerDocument();
        element = document.createElement(name);
        if (text != kEmptyElementText)
            element.setText(text);
        element = parent.appendChild(element);
        if (out)
            *out = element;
        return true;
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("XMLノード設定エラーです。\r\n    NodeName : ") + name + QStringLiteral("\r\n    NodeText : ")
                   + (element ? element.text() : QString()) + QStringLiteral("\r\n\r\n") + errorLine(e, routine),
               MB::OKOnly);
        return false;
    }
}

// The lines of the software-maker elements.
struct SoftItem {
    QString name;
    QString text;
};

// Stops at the first item that cannot be appended and names the parent in the message; items
// appended before it stay in the tree.
bool appendSoftItems(XmlDocument document, XmlNode parent, const QList<SoftItem>& items, const QString& routine)
{
    for (const SoftItem& item : items) {
        if (!AppendNode(document, parent, item.name, item.text)) {
            const XmlError e(QStringLiteral("ノードを追加できません。"));
            MsgBox(QStringLiteral("XMLノード設定エラーです。\r\n    NodeName : ") + parent.name() + QStringLiteral("\r\n")
                       + errorLine(e, routine),
                   MB::OKOnly);
            return false;
        }
    }
    return true;
}

// Writes `bytes` to `path` whole; an AppError saying why when it cannot.
void writeOrThrow(const QString& path, const QByteArray& bytes)
{
    QString why;
    // When the platform gives no reason for the failure, a generic invalid-path text is used
    // instead.
    if (!platform::writeFileAtomic(path, bytes, &why))
        throw AppError(kErrPathAccess, why.isEmpty() ? QStringLiteral("パス名が無効です。") : why);
}

// Copies the style sheet beside the output file.
void copyStyleSheet(const NohinStyleSheet& sheet, const QString& outputFolder)
{
    QFile in(sheet.source);
    // An empty sheet name, or a source that cannot be opened (including an empty source path), is
    // reported as not found before anything is written.
    if (sheet.name.isEmpty() || !in.open(QIODevice::ReadOnly))
        throw AppError(kErrFileNotFound, QStringLiteral("ファイルが見つかりません。"));
    writeOrThrow(outputFolder + QLatin1Char('/') + sheet.name, in.readAll());
}

QString escapePseudoAttribute(QString value)
{
    // The ampersand must be replaced first; otherwise the "&" of the later &quot; and &lt; would
    // be escaped again.
    value.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    value.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    value.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return value;
}

QByteArray toCrLf(const QByteArray& in)
{
    QByteArray out;
    // Reserves room for about one inserted CR per 16 bytes.
    out.reserve(in.size() + in.size() / 16);
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A CR is added only before an LF that has none; for example, "a\nb\r\nc" becomes
        // "a\r\nb\r\nc", and a lone CR is kept as it is.
        if (in.at(i) == '\n' && (i == 0 || in.at(i - 1) != '\r'))
            out += '\r';
        out += in.at(i);
    }
    return out;
}

QStringList seqTexts(const XmlNode& seq)
{
    QStringList out;
    // The text of every child element is taken in order, whatever its name.
    for (const XmlNode& li : seq.childElements())
        out << li.text();
    return out;
}

// The texts of the rdf:Seq reached from a child element of the root through the names in `path`.
bool readSeq(const XmlNode& root, const QStringList& path, QStringList& target)
{
    bool any = false;
    // The path is tried under each child of the root. A later child that also holds the whole path
    // overwrites the earlier result, and `target` is left unchanged when none holds it.
    for (const XmlNode& child : root.childElements()) {
        XmlNode n = child;
        for (const QString& name : path) {
            // FindElementByName goes down only through elements with two or more child nodes, so
            // the path must lie along such elements.
            n = FindElementByName(n, name);
            if (!n)
                break;
        }
        if (n) {
            target = seqTexts(n);
            any = true;
        }
    }
    return any;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Loading

void ShowParseError(const XmlParseError& error, const QString& path)
{
    MsgBox(VisibleName(path) + QStringLiteral("の読み込みに失敗しました。\r\n正しいXMLファイルかどうか確認してください。\r\n\r\n")
               + QStringLiteral("ソーステキスト：") + error.srcText + QStringLiteral("\r\n\r\n")
               + QStringLiteral("エラー内容：") + error.reason,
           MB::OKOnly | MB::Exclamation);
}

namespace {

// The bytes of a file read as the parser takes them (deciphered when the master-file cipher wrote them).
std::optional<QByteArray> xmlBytesOf(std::optional<QByteArray> bytes, platform::OutsideFileRefusal refusal,
                                     XmlParseError* error)
{
    XmlParseError local;
    // The error is reset first so that a reason from an earlier call does not survive a successful
    // read.
    XmlParseError& e = error ? *error : local;
    e = XmlParseError();
    if (!bytes) {
        // A read that returns no bytes was refused; the refusal text becomes the reason.
        e.reason = platform::outsideFileRefusalText(refusal);
        return std::nullopt;
    }
    // A master file enciphered by the master-file cipher: deciphered in memory only.
    if (!platform::FileCipher::isEnciphered(*bytes))
        return bytes;
    std::optional<QByteArray> plain = platform::FileCipher::decipher(*bytes, MasterFilePassword());
    if (!plain)
        e.reason = QStringLiteral("暗号化されたファイルを復号できません。(パスワードが違うか、ファイルが壊れています)");
    return plain;
}

} // namespace

std::optional<QByteArray> ReadXmlBytes(const QString& path, XmlParseError* error, qint64 maxBytes)
{
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    // Reads a file from outside the user area with a byte limit; `refusal` receives the reason
    // when nothing is returned.
    std::optional<QByteArray> bytes = platform::readOutsideFile(path, &refusal, platform::OutsideFileLimits{maxBytes});
    return xmlBytesOf(std::move(bytes), refusal, error);
}

std::optional<QByteArray> ReadXmlBytes(const QString& path, platform::UserFileSeen& seen, XmlParseError* error,
                                       qint64 maxBytes)
{
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    // Reads a user file and records it in `seen`; the rest matches the overload above.
    std::optional<QByteArray> bytes = platform::readUserFile(path, seen, &refusal, maxBytes);
    return xmlBytesOf(std::move(bytes), refusal, error);
}

XmlDocument ReadXMLDocument(const QString& path, XmlParseError* error, qint64 maxBytes, qint64 mostNodes)
{
    XmlParseError local;
    // A single error object is given to both reading and parsing, so the caller gets the reason
    // from whichever step failed.
    XmlParseError& e = error ? *error : local;
    std::optional<QByteArray> bytes = ReadXmlBytes(path, &e, maxBytes);
    if (!bytes)
        return {};
    XmlDocument doc = XmlDocument::parse(*bytes, &e, path, mostNodes);
    // The buffer is cleared whether or not it was deciphered, once the document no longer needs
    // it.
    bytes->fill('\0'); // a deciphered master leaves no plain copy behind
    return doc;
}

XmlDocument LoadXMLDocument(const QString& path, qint64 maxBytes, qint64 mostNodes)
{
    XmlParseError error;
    // A message box appears only on failure, and in that case a null document is returned.
    if (XmlDocument doc = ReadXMLDocument(path, &error, maxBytes, mostNodes))
        return doc;
    ShowParseError(error, path);
    return {};
}

XmlNode LoadXML(const QString& path, qint64 maxBytes, qint64 mostNodes)
{
    // Returns the root element of LoadXMLDocument; a failed load has already shown its message.
    return LoadXMLDocument(path, maxBytes, mostNodes).documentElement();
}

XmlNode LoadXMLPruned(const QString& path, const std::function<bool(int depth, const QString& name)>& keepChildren,
                      qint64 maxBytes)
{
    XmlParseError error;
    // The bytes are read and deciphered as in ReadXMLDocument, but parsed by ParseXmlPruned, which
    // is given the keepChildren callback.
    std::optional<QByteArray> bytes = ReadXmlBytes(path, &error, maxBytes);
    XmlDocument doc;
    if (bytes) {
        doc = ParseXmlPruned(*bytes, keepChildren, &error, path);
        bytes->fill('\0'); // a deciphered master leaves no plain copy behind
    }
    if (!doc)
        ShowParseError(error, path);
    return doc.documentElement();
}

XmlNode LoadDocType(const QString& path)
{
    XmlParseError error;
    // Loads through XmlDocument::load rather than ReadXmlBytes, then returns the first
    // DocumentType node among the document's top-level children, or null when there is none.
    const XmlDocument doc = XmlDocument::load(NativePath(path), &error);
    if (!doc) {
        ShowParseError(error, path);
        return {};
    }
    for (const XmlNode& n : doc.node().childNodes()) {
        if (n.kind() == XmlNodeKind::DocumentType)
            return n;
    }
    return {};
}

bool IsLoadableXML(const QString& path)
{
    // Shows no message. The path is passed as given, without NativePath.
    return !XmlDocument::load(path).isNull();
}

QString MasterFilePasswordValueName()
{
    return kMasterPasswordValueName;
}

QString MasterFilePasswordDefault()
{
    return kMasterPasswordDefault;
}

QString MasterFilePassword()
{
    // Read from the System section of the application's settings, with the built-in default when
    // the value is absent.
    const QString value =
        platform::SettingsStore(RegistryAppName()).read(kSystemSection, kMasterPasswordValueName, kMasterPasswordDefault);
    // A stored value that is empty also falls back to the default password.
    return value.isEmpty() ? kMasterPasswordDefault : value;
}

QString ConvertMasterFile(const QString& source, const QString& targetFolder, int mode)
{
    try {
        const QString from = NativePath(source);
        // The output keeps the source's file name inside the target folder.
        const QString target = nativeFolder(targetFolder) + QLatin1Char('/') + GetFileName(from);
        bool ok = false;
        // Mode 0 enciphers and mode 1 deciphers; any other mode writes nothing and returns an
        // empty string.
        if (mode == 0)
            ok = platform::FileCipher::encipherFile(from, target, MasterFilePassword());
        else if (mode == 1)
            ok = platform::FileCipher::decipherFile(from, target, MasterFilePassword());
        return ok ? target : QString();
    } catch (...) {
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups

QString GetNodeAttribute(const XmlNode& node, const QString& attributeName)
{
    return node ? node.attribute(attributeName) : QString();
}

QString GetNodeAttributeText(const XmlNode& node, const QString& attributeName)
{
    return GetNodeAttribute(node, attributeName);
}

QString GetNodeText(const XmlNode& node, const QString& selection)
{
    if (!node)
        return {};
    // `selection` is evaluated relative to `node`; only the first hit's text is used.
    const XmlNode hit = node.selectSingleNode(selection);
    return hit ? hit.text() : QString();
}

QString GetChildAttribute(const XmlNode& parent, const QString& keyAttribute, const QString& resultAttribute,
                          const QString& value)
{
    // The first child element whose key attribute equals `value` exactly decides the result.
    for (const XmlNode& c : parent.childElements())
        if (c.attribute(keyAttribute) == value)
            return c.attribute(resultAttribute);
    return {};
}

QString GetChildAttributeJS(const XmlNode& parent, const QString& keyAttribute, const QString& resultAttribute,
                            const QString& value)
{
    // As GetChildAttribute, but a child also needs JS="1" to count.
    for (const XmlNode& c : parent.childElements())
        if (c.attribute(QStringLiteral("JS")) == QLatin1String("1") && c.attribute(keyAttribute) == value)
            return c.attribute(resultAttribute);
    return {};
}

XmlNode FindChildByAttribute(const XmlNode& parent, const QString& attributeName, const QString& value)
{
    // Only the child's attribute is trimmed by TrimSpaces; `value` is compared as given.
    for (const XmlNode& c : parent.childElements())
        if (c.hasAttribute(attributeName) && TrimSpaces(c.attribute(attributeName)) == value)
            return c;
    return {};
}

QString GetKomokuValue(const XmlNode& parent, const QString& itemName)
{
    QString value;
    // Every child is scanned, so the last child with a matching komoku supplies the Value, unlike
    // GetChildAttribute.
    for (const XmlNode& c : parent.childElements())
        if (c.hasAttribute(QStringLiteral("komoku")) && c.attribute(QStringLiteral("komoku")) == itemName)
            value = c.attribute(QStringLiteral("Value"));
    return value;
}

bool IsVisibleNode(const XmlNode& node)
{
    const QString visible = GetNodeAttribute(node, QStringLiteral("visible"));
    if (visible.isEmpty())
        return true;
    // Only the text before the first ";" decides. An integer must equal 1, and a decimal must lie
    // in [0.5, 1.5). For example, "1;0" and "0.6" are visible, "1.5" is not, and "abc" or an empty
    // attribute count as visible.
    const QString first = GetField(visible, QStringLiteral(";"), 1).trimmed();
    bool ok = false;
    const int n = first.toInt(&ok);
    if (ok)
        return n == 1;
    const double d = first.toDouble(&ok);
    if (ok)
        return d >= 0.5 && d < 1.5; // rounds to 1 (compared as it stands: a number may be too large to round)
    return true; // not a number
}

bool HasChildElement(const XmlNode& node)
{
    const int n = node.childNodeCount();
    // Two or more child nodes of any kind count; for example, <a>x<!--c--></a> returns true. A
    // single child counts only when it is an element.
    return n > 1 || (n == 1 && node.firstChild().isElement());
}

XmlNode FindElementByName(const XmlNode& node, const QString& name)
{
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (!c.isElement())
            continue;
        if (c.name() == name)
            return c;
        // An element with fewer than two child nodes is not searched inside; for example, c in
        // <a><b><c/></b></a> is not found from a's parent, because a has only one child.
        if (c.childNodeCount() >= 2)
            if (XmlNode hit = FindElementByName(c, name))
                return hit;
    }
    return {};
}

void FindLeafText(const XmlNode& node, const QString& name, QString& text)
{
    QString found;
    bool any = false;
    // `text` is changed only when an element of that name was met, and it is then set even to an
    // empty string.
    leafSearch(node, name, found, any);
    if (any)
        text = found;
}

QString NodeNameByText(const XmlNode& node, const QString& text)
{
    if (!node)
        return {};
    // The search starts from the document node of `node`'s owner document, not from `node`, so
    // `node` only picks which document is searched.
    const XmlNode top = node.ownerDocument().node();
    const XmlNode hit = firstElementWithText(top, text);
    return hit ? hit.name() : QString();
}

QString GetLocalePath(const XmlNode& node, const QString& stopName)
{
    QStringList names;
    if (node)
        names << node.name();
    // Names are collected upward until an ancestor named stopName, which is left out; for example,
    // c under stop/a/b gives "./a/b/c".
    for (XmlNode a = node.parent(); a && a.isElement(); a = a.parent()) {
        if (a.name() == stopName)
            return QStringLiteral("./") + names.join(QLatin1Char('/'));
        names.prepend(a.name());
    }
    // When no such ancestor exists, the message box is shown and the path up to the top element is
    // returned anyway.
    MsgBox(QStringLiteral("要素「") + stopName + QStringLiteral("」が見つかりません。"), MB::OKOnly | MB::Critical,
           QStringLiteral("GetLocalePath"));
    return QStringLiteral("./") + names.join(QLatin1Char('/'));
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

void RemoveChildNodes(const XmlNode& element)
{
    if (!element)
        return;
    XmlNode e = element;
    // Children are removed from the front one at a time until none remain.
    while (XmlNode c = e.firstChild())
        e.removeChild(c);
}

void RelaceNode(const XmlNode& source, const XmlNode& target)
{
    try {
        XmlNode parent = target.parent();
        if (!source || !parent)
            throw XmlError(QStringLiteral("置き換えるノードがありません。"));
        // The target is replaced with a copy imported into the target's document; the copy is deep
        // only when the source has children.
        XmlNode copy = parent.ownerDocument().importNode(source, source.hasChildNodes());
        parent.replaceChild(copy, target);
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Critical, QStringLiteral("RelaceNode"));
    }
}

XmlNode SetEnvironEx(const QString& path)
{
    // Nothing is changed unless a mode document is loaded and its Combination element holds an
    // element whose text is this file's FName part; that element's name is the component.
    const XmlNode doc = LoadXML(path);
    if (!doc)
        return {};
    try {
        const XmlNode mode = Glob().KensaModeDoc;
        if (!mode)
            return doc;
        const QString component =
            NodeNameByText(mode.firstChildElement(QStringLiteral("Combination")), GetPathPart(path, QStringLiteral("FName")));
        if (component.isEmpty())
            return doc;
        static const QStringList keys = {QStringLiteral("komoku"), QStringLiteral("Name"),   QStringLiteral("name"),
                                         QStringLiteral("number"), QStringLiteral("spread"), QStringLiteral("col")};
        for (const XmlNode& diff : mode.childElements(QStringLiteral("Diff"))) {
            for (const XmlNode& part : diff.childElements(component)) {
                // Every leaf below each Diff/component element is applied: its path relative to
                // the component is looked up from the loaded root.
                for (const XmlNode& e : part.selectNodes(QStringLiteral(".//*"))) {
                    if (HasChildElement(e))
                        continue;
                    const QString p = GetLocalePath(e, component);
                    const QList<XmlNode> matches = doc.selectNodes(p);
                    if (matches.size() == 1) {
                        RelaceNode(e, matches.first());
                    } else if (matches.size() > 1) {
                        for (const QString& key : keys) {
                            const QString v = e.attribute(key);
                            if (v.isEmpty())
                                continue;
                            const QList<XmlNode> keyed =
                                doc.selectNodes(p + QStringLiteral("[@") + key + QStringLiteral("=$v]"), {{QStringLiteral("v"), v}});
                            if (!keyed.isEmpty())
                                RelaceNode(e, keyed.first());
                            break;
                        }
                    }
                }
            }
        }
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Critical, QStringLiteral("SetEnvironEx"));
    }
    return doc;
}

bool AppendNode(XmlDocument document, XmlNode parent, const QString& name, QString& text)
{
    // ClearLF works on `text` in place, so the caller's string is changed as well.
    ClearLF(text);
    return appendElement(document, parent, nullptr, name, text, QStringLiteral("AppendNode"));
}

bool AppendNode(XmlDocument document, XmlNode parent, const QString& name, const QString& text)
{
    // Copies the text so that the caller's const string is left as it is.
    QString copy = text;
    return AppendNode(document, parent, name, copy);
}

bool AppendNode2(XmlDocument document, XmlNode parent, XmlNode& element, const QString& name, const QString& text)
{
    // Skips ClearLF and hands back the new element through `element`.
    return appendElement(document, parent, &element, name, text, QStringLiteral("AppendNode2"));
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

void AppendXmlAttributeValue(QString& out, const QString& value)
{
    // The value is filtered by XmlSafeText first. Newline, CR and tab become character references
    // so that attribute-value normalization on reading keeps them.
    for (const QChar c : XmlSafeText(value)) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        default: out += c;
        }
    }
}

namespace {

// What the stream gathers before it hands it on (to the encoder, to the device).
constexpr qsizetype kStreamChunk = 64 * 1024;

} // namespace

SaveXML2Stream::SaveXML2Stream(QIODevice& out)
    : m_device(out),
      m_encoder(std::make_unique<XmlEncoder>(QStringLiteral("shift_jis"),
                                             [this](QByteArrayView bytes) { return encoded(bytes); }))
{
    // Both buffers get room beyond the threshold for the piece that crosses it.
    m_markup.reserve(kStreamChunk + 4096);
    m_out.reserve(kStreamChunk + 4096);
}

SaveXML2Stream::~SaveXML2Stream() = default;

void SaveXML2Stream::put(QByteArrayView text)
{
    // Pending markup is pushed fully through the encoder first, so that the raw bytes follow it in
    // order. The raw bytes themselves bypass the encoder.
    endStartTag();
    encodeMarkup();
    m_encoder->flush();
    if (text.isEmpty())
        return;
    // The text has its lines already (and its held parts none inside them): a break goes only between it and a tag
    // before it.
    if (text.front() == '<' && m_last == '>')
        m_out += "\r\n";
    m_out += text;
    m_last = text.back();
    if (m_out.size() >= kStreamChunk)
        flushOut();
}

void SaveXML2Stream::startElement(const QString& name)
{
    endStartTag();
    markup(QLatin1String("<"));
    markup(name);
    m_open << name;
    // The start tag is left open so attributes can follow; the name is pushed on m_open for
    // endElement.
    m_startTag = true;
}

// Must follow startElement before any content, since it writes directly into the still-open start
// tag.
void SaveXML2Stream::attribute(const QString& name, const QString& value)
{
    m_markup += QLatin1Char(' ');
    m_markup += name;
    m_markup += QLatin1String("=\"");
    AppendXmlAttributeValue(m_markup, value);
    markup(QLatin1String("\""));
}

void SaveXML2Stream::endElement()
{
    // Each call must match an earlier startElement, because it pops m_open.
    const QString name = m_open.takeLast();
    // An element with nothing written since its start closes itself; for example,
    // startElement("a") followed by endElement() gives <a/>, while any content gives </a>.
    if (m_startTag) {
        markup(QLatin1String("/>"));
        m_startTag = false;
        return;
    }
    markup(QLatin1String("</"));
    markup(name);
    markup(QLatin1String(">"));
}

void SaveXML2Stream::endStartTag()
{
    if (!m_startTag)
        return;
    m_startTag = false;
    markup(QLatin1String(">"));
}

void SaveXML2Stream::markup(QStringView text)
{
    // Markup is gathered as UTF-16 and sent to the encoder only once the threshold is reached.
    m_markup += text;
    if (m_markup.size() >= kStreamChunk)
        encodeMarkup();
}

void SaveXML2Stream::markup(QLatin1StringView text)
{
    m_markup += text;
    if (m_markup.size() >= kStreamChunk)
        encodeMarkup();
}

void SaveXML2Stream::encodeMarkup()
{
    // The encoder is given UTF-8, and its output reaches encoded().
    m_encoder->write(m_markup.toUtf8());
    m_markup.clear();
}

bool SaveXML2Stream::encoded(QByteArrayView bytes)
{
    // Every tag begins a line, and every line ends with CR LF. No byte of a Shift_JIS character of two bytes is a
    // "<", a ">", a CR or a LF, so the bytes are looked at one by one.
    for (const char c : bytes) {
        if (c == '<' && m_last == '>')
            m_out += "\r\n";
        else if (c == '\n' && m_last != '\r')
            m_out += '\r';
        m_out += c;
        m_last = c;
    }
    // Below the threshold, the earlier write state is returned without writing anything.
    return m_out.size() < kStreamChunk ? m_ok : flushOut();
}

qint64 SaveXML2Stream::contentMark()
{
    endStartTag();
    encodeMarkup();
    m_encoder->flush();
    // Everything pending has been pushed out, so the sum is the output offset of the next byte.
    return m_handed + m_out.size();
}

bool SaveXML2Stream::flushOut()
{
    // Bytes are counted even after a failed write, so the offsets from contentMark keep growing in
    // step with the content.
    m_handed += m_out.size();
    if (m_ok && !m_out.isEmpty()) {
        // The watcher sees each chunk just before it is written; once a write has failed, no
        // further chunks are written or watched.
        if (m_watch)
            m_watch(m_out);
        errno = 0;
        if (m_device.write(m_out) != m_out.size()) {
            m_ok = false;
            m_error = errno; // the write's own account
        }
    }
    m_out.clear();
    return m_ok;
}

bool SaveXML2Stream::finish()
{
    // Needed at the end; without it, the tail of the markup and of the encoded bytes is never
    // written. Returns false if any write has failed.
    endStartTag();
    encodeMarkup();
    m_encoder->flush();
    return flushOut();
}

QByteArray SaveXML2Bytes(const XmlNode& node)
{
    // A document node is replaced by its root element; a null result throws.
    XmlNode element = node.kind() == XmlNodeKind::Document ? node.ownerDocument().documentElement() : node;
    if (!element)
        throw XmlError(QStringLiteral("書き出すノードがありません。"));
    XmlDocument doc = XmlDocument::create();
    const XmlNode root = doc.setDocumentElement(element);
    XmlWriteOptions o;
    o.encoding = QStringLiteral("shift_jis");
    // The writer emits LF only; trailing LFs are cut, then the declaration, CR LF, body and CR LF
    // are joined and toCrLf converts the LFs inside. For example, "<a>\n</a>\n\n" ends as
    // "<a>\r\n</a>\r\n".
    o.crlf = false;
    o.tagLines = true; // held parts (index data, labels' data) as they came
    QByteArray body = XmlDocument::nodeToBytes(root, o);
    while (body.endsWith('\n'))
        body.chop(1);
    return toCrLf(kXmlDeclShiftJis.toLatin1() + "\r\n" + body + "\r\n");
}

bool SaveXML2(const QString& path, const XmlNode& node)
{
    try {
        // Any AppError from building or writing is shown with the routine name, and false is
        // returned.
        writeOrThrow(NativePath(path), SaveXML2Bytes(node));
        return true;
    } catch (const AppError& e) {
        MsgBox(errorLine(e, QStringLiteral("SaveXML2")), MB::OKOnly);
        return false;
    }
}

NohinStyleSheet NohinStyleSheetOf(const QString& rootName, const QString& styleSheetFile,
                                  const NohinSaveSettings& settings)
{
    NohinStyleSheet sheet;
    if (!settings.useStyleSheet)
        return sheet;
    QString source = styleSheetFile;
    QString target = styleSheetFile;
    // For a photodata root (any case), styleSheetFile is both the source and the output name. For
    // other roots, XSLName gives the output name, and an empty XSLName means no sheet; XSLBaseName
    // gives the source.
    if (rootName.toLower() != QLatin1String("photodata")) {
        target = GetNodeAttribute(settings.explanation, QStringLiteral("XSLName"));
        if (target.isEmpty())
            return sheet;
        source = GetNodeAttribute(settings.explanation, QStringLiteral("XSLBaseName"));
    }
    // `used` is set even when the names end up empty, and copyStyleSheet then reports the sheet as
    // not found.
    sheet.used = true;
    // The source always comes from the DTDFiles folder of the program, and folder parts in either
    // name are dropped; for example, an XSLName of "..\\x\\k.xsl" is written as "k.xsl".
    if (!plainFileName(source).isEmpty())
        sheet.source = platform::programFolder() + QStringLiteral("/DTDFiles/") + plainFileName(source);
    sheet.name = plainFileName(target);
    return sheet;
}

QByteArray NohinXmlPrologue(const QString& rootName, const QString& dtdFile, const QString& styleSheetFile,
                            const NohinSaveSettings& settings)
{
    const bool utf8 = settings.utf8;
    // The prologue contains the declaration, a DOCTYPE naming dtdFile, and the stylesheet
    // instruction only when a sheet name exists; it is encoded in the same encoding as the body.
    QString prologue = (utf8 ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") : kXmlDeclShiftJis)
        + QStringLiteral("\r\n<!DOCTYPE ") + rootName + QStringLiteral(" SYSTEM \"") + escapePseudoAttribute(dtdFile)
        + QStringLiteral("\">");
    const NohinStyleSheet sheet = NohinStyleSheetOf(rootName, styleSheetFile, settings);
    if (!sheet.name.isEmpty())
        prologue += QStringLiteral("\r\n<?xml-stylesheet type=\"text/xsl\" href=\"") + escapePseudoAttribute(sheet.name)
            + QStringLiteral("\"?>");
    prologue += QStringLiteral("\r\n");
    return utf8 ? prologue.toUtf8() : platform::toShiftJisXml(prologue);
}

XmlWriteOptions NohinWriteOptions(const NohinSaveSettings& settings)
{
    XmlWriteOptions o;
    o.encoding = settings.utf8 ? QStringLiteral("UTF-8") : QStringLiteral("shift_jis");
    o.indent = settings.indent;
    o.crlf = true;
    o.jisX0208 = true;
    return o;
}

QByteArray NohinXmlBytes(const XmlDocument& document, const QString& rootName, const QString& dtdFile,
                         const QString& styleSheetFile, const NohinSaveSettings& settings)
{
    const QByteArray head = NohinXmlPrologue(rootName, dtdFile, styleSheetFile, settings);
    const XmlWriteOptions o = NohinWriteOptions(settings);
    QByteArray body;
    for (XmlNode c = document.node().firstChild(); c; c = c.nextSibling())
        if (c.kind() != XmlNodeKind::DocumentType)
            body += XmlDocument::nodeToBytes(c, o);
    return toCrLf(head + body);
}

bool SaveNohinXML(const QString& path, const XmlDocument& document, const QString& rootName, const QString& dtdFile,
                  const QString& styleSheetFile, const NohinSaveSettings& settings)
{
    try {
        const QString target = NativePath(path);
        const NohinStyleSheet sheet = NohinStyleSheetOf(rootName, styleSheetFile, settings);
        // The sheet is copied beside the output before the XML is written. A failed copy stops the
        // save, so the XML file is not written.
        if (sheet.used)
            copyStyleSheet(sheet, QFileInfo(target).absolutePath());
        writeOrThrow(target, NohinXmlBytes(document, rootName, dtdFile, styleSheetFile, settings));
        return true;
    } catch (const AppError& e) {
        MsgBox(errorLine(e, QStringLiteral("SaveNohinXML")), MB::OKOnly);
        return false;
    }
}

bool AddSoftNode(XmlDocument document, XmlNode parent, bool emptyTags)
{
    const QString tag = QStringLiteral("ソフトメーカ用TAG");
    // With emptyTags, a single tag element is appended with no text; otherwise five tag elements
    // are appended, each holding a labelled line from DefaultOemInfo.
    if (emptyTags)
        return appendSoftItems(document, parent, {{tag, kEmptyElementText}}, QStringLiteral("AddSoftNode"));
    return appendSoftItems(document, parent,
                           {{tag, QStringLiteral("ソフトウェア名: ") + DefaultOemInfo().TITLE},
                            {tag, QStringLiteral("バージョン情報: ") + GetAppVersionText()},
                            {tag, QStringLiteral("メーカ名: ") + DefaultOemInfo().COMPNAME},
                            {tag, QStringLiteral("メーカ連絡先: ") + DefaultOemInfo().ADDRESS},
                            {tag, QStringLiteral("URL: ") + DefaultOemInfo().TAG}},
                           QStringLiteral("AddSoftNode"));
}

bool AddSoftNodeIni(XmlDocument document, XmlNode parent, bool emptyTags)
{
    const QString tag = QStringLiteral("ソフトメーカ用TAG");
    if (emptyTags)
        return appendSoftItems(document, parent, {{tag, kEmptyElementText}}, QStringLiteral("AddSoftNode"));
    // As AddSoftNode, but the lines come from the *_MAKE fields of Glob().OemInfo; errors are
    // still reported under AddSoftNode.
    const OemInfoRecord& o = Glob().OemInfo;
    return appendSoftItems(document, parent,
                           {{tag, QStringLiteral("ソフトウェア名: ") + o.TITLE_MAKE},
                            {tag, QStringLiteral("バージョン情報: ") + GetAppVersionText()},
                            {tag, QStringLiteral("メーカ名: ") + o.COMPNAME_MAKE},
                            {tag, QStringLiteral("メーカ連絡先: ") + o.ADDRESS_MAKE},
                            {tag, QStringLiteral("URL: ") + o.TAG_MAKE}},
                           QStringLiteral("AddSoftNode"));
}

bool AddSoftNode2(XmlDocument document, XmlNode parent, bool emptyTags)
{
    const QString container = QStringLiteral("ソフトウェア情報");
    if (emptyTags)
        return appendSoftItems(document, parent, {{container, kEmptyElementText}}, QStringLiteral("AddSoftNode2"));
    XmlNode info;
    // The five values go into named child elements of a new container element, not into repeated
    // tag elements.
    if (!AppendNode2(document, parent, info, container, kEmptyElementText)) {
        const XmlError e(QStringLiteral("ノードを追加できません。"));
        MsgBox(QStringLiteral("XMLノード設定エラーです。\r\n    NodeName : ") + parent.name() + QStringLiteral("\r\n")
                   + errorLine(e, QStringLiteral("AddSoftNode2")),
               MB::OKOnly);
        return false;
    }
    const OemInfoRecord& o = Glob().OemInfo;
    return appendSoftItems(document, info,
                           {{QStringLiteral("ソフトウェア名"), o.TITLE_MAKE},
                            {QStringLiteral("バージョン情報"), GetAppVersionText()},
                            {QStringLiteral("メーカ名"), o.COMPNAME_MAKE},
                            {QStringLiteral("メーカ連絡先"), o.ADDRESS_MAKE},
                            {QStringLiteral("ソフトメーカ用TAG"), o.TAG_MAKE}},
                           QStringLiteral("AddSoftNode2"));
}

// ---------------------------------------------------------------------------------------------------------------
// Blackboard photo information

namespace {

// The description of photo information of the supported schema version in an XMP document; null when it is none.
XmlNode boardDescription(const XmlNode& root)
{
    if (!root)
        return XmlNode();
    // Only the first rdf:Description found under the root's first child element is checked, and
    // the search follows FindElementByName's rule of descending only into elements with several
    // child nodes.
    const XmlNode description = FindElementByName(root.firstChildElement(), QStringLiteral("rdf:Description"));
    QString ns = description.attribute(QStringLiteral("xmlns:photo"));
    if (ns.endsWith(QLatin1Char('/'))) // the form XMP toolkits give namespace names
        ns.chop(1);
    return description && ns == kPhotoInfoNamespace ? description : XmlNode();
}

} // namespace

QString ReadBoardPhotoInfo(const XmlDocument& document)
{
    const XmlNode root = document.documentElement();
    const XmlNode description = boardDescription(root);
    // Returns "99" when there is no supported description and "1" after reading. Fields go into
    // the shared Glob().BoardPhotoInfo.
    if (!description)
        return QStringLiteral("99");

    BoardPhotoInfoRecord& r = Glob().BoardPhotoInfo;
    const QString p = QStringLiteral("photo:");
    // A field from its leaf element; a writer that puts simple values as attributes of the description (the
    // compact form of the same data) is read as well. Missing fields keep their values.
    const auto field = [&](const QString& name, QString& target) {
        const QString none = QStringLiteral("\x01"); // stands for "not found": XML cannot hold it
        QString value = none;
        // Leaves are searched from the whole root, not only from the description.
        FindLeafText(root, p + name, value);
        if (value == none && description.hasAttribute(p + name))
            value = description.attribute(p + name);
        if (value == none)
            return false;
        target = value;
        return true;
    };
    field(QStringLiteral("ConstructionName"), r.ConstructionName);
    field(QStringLiteral("Contructor"), r.Contructor);
    field(QStringLiteral("LargeClassification"), r.LargeClassification);
    field(QStringLiteral("PhotoClassification"), r.PhotoClassification);
    field(QStringLiteral("ConstructionType"), r.ConstructionType);
    field(QStringLiteral("MiddleClassification"), r.MiddleClassification);
    field(QStringLiteral("SmallClassification"), r.SmallClassification);
    field(QStringLiteral("Title"), r.Title);

    readSeq(root, {p + QStringLiteral("ClassificationRemarks"), QStringLiteral("rdf:Seq")}, r.ClassificationRemarks);

    field(QStringLiteral("ShootingSpot"), r.ShootingSpot);
    for (auto [name, target] : {std::pair{QStringLiteral("IsRepresentative"), &r.IsRepresentative},
                                std::pair{QStringLiteral("IsFrequencyOfSubmission"), &r.IsFrequencyOfSubmission}}) {
        QString value;
        if (field(name, value))
            *target = value == QLatin1String("True") ? QStringLiteral("1") : QStringLiteral("0");
    }
    field(QStringLiteral("ContractorRemarks"), r.ContractorRemarks);

    readSeq(root, {p + QStringLiteral("Measurements"), QStringLiteral("measurement:MeasurementItems"), QStringLiteral("rdf:Seq")},
            r.Measurements);
    return QStringLiteral("1");
}

QString ReadBoardPhotoInfoFromFile(const QString& imagePath, ImageFileOf of)
{
    const QString packet = ReadXmpPacket(imagePath, of);
    // "99" is returned for a missing packet and also for one that does not parse.
    if (packet.isEmpty())
        return QStringLiteral("99");
    const XmlDocument doc = XmlDocument::parseText(packet);
    if (!doc)
        return QStringLiteral("99");
    return ReadBoardPhotoInfo(doc);
}

bool HasBoardPhotoInfo(const QString& imagePath, ImageFileOf of)
{
    const QString packet = ReadXmpPacket(imagePath, of);
    if (packet.isEmpty())
        return false;
    const XmlDocument doc = XmlDocument::parseText(packet);
    // True only when the packet parses and holds a description in the supported namespace.
    return doc && boardDescription(doc.documentElement());
}

// ---- Text of written files ---------------------------------------------------------------------------------

namespace {

// What XML 1.0 can hold, less DEL (as XmlSafeText leaves it out).
bool isXmlChar(char32_t c)
{
    // Excludes surrogates, U+FFFE and U+FFFF, and control characters other than tab, LF and CR.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF && c != 0x7F) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString EscapeXmlTextCp932(const QString& value)
{
    QString out;
    out.reserve(value.size());
    const QList<uint> codePoints = value.toUcs4();
    // Markup characters are escaped, characters XML cannot hold are dropped, and characters CP932
    // cannot encode become decimal references; for example, U+1F600 becomes "&#128512;".
    for (const uint c : codePoints) {
        switch (c) {
        case '&': out += QStringLiteral("&amp;"); continue;
        case '<': out += QStringLiteral("&lt;"); continue;
        case '>': out += QStringLiteral("&gt;"); continue;
        case '"': out += QStringLiteral("&quot;"); continue;
        default: break;
        }
        if (!isXmlChar(char32_t(c)))
            continue;
        // Builds the character as a string (a surrogate pair above U+FFFF) so that its
        // encodability can be tested.
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (c < 0x80 || platform::isCp932Encodable(ch))
            out += ch;
        else
            out += QStringLiteral("&#") + QString::number(c) + QLatin1Char(';');
    }
    return out;
}

#pragma once
// The shared XML routines: loading with the parse-error message and the enciphered master files, lookups,
// editing, the overlay of a standard definition's differences onto export settings, the writers of the program's
// XML files and of delivery files, the software-maker elements, and the reader of the blackboard photo
// information embedded in JPEG files.
//
// Routines that find nothing give "" or a null node. Routines that write show a message and return false on failure.
#include "common/ShownImage.h"
#include "common/XmlDocument.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class UserFileSeen;
}

// The two declarations the program writes.
inline const QString kXmlDeclShiftJis = QStringLiteral("<?xml version=\"1.0\" encoding=\"shift_jis\" ?>");
inline const QString kXmlDeclShiftJisUpper = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
// The empty-element marker of the append routines.
inline const QString kEmptyElementText = QStringLiteral("$$$");
// The namespace of version 3.0 of the published photo-information schema of the digital blackboard standard.
inline const QString kPhotoInfoNamespace = QStringLiteral("http://dcpadv.org/schema/3.0/photoinfo");

// ---- Loading ---------------------------------------------------------------------------------------------------

// The document element of the XML file at `path`, or null after the parse-error message. A file enciphered by the
// master-file cipher is deciphered in memory with the master-file password (nothing is written to disk). A file
// larger than `maxBytes` is refused (a reader of a file from outside passes the limit that fits what it reads), and so
// is one of more than `mostNodes` start tags and attributes (XmlDocument::load; a reader that keeps a tree of a file
// from elsewhere passes XmlDocument::kMostKeptNodes).
XmlNode LoadXML(const QString& path, qint64 maxBytes = XmlDocument::kMaxFileBytes, qint64 mostNodes = -1);
// The same, giving the whole document (null after the message).
XmlDocument LoadXMLDocument(const QString& path, qint64 maxBytes = XmlDocument::kMaxFileBytes, qint64 mostNodes = -1);
// The same read as a stream into a tree without the children of the elements `keepChildren` refuses
// (ParseXmlPruned): for a reader of a few parts of a large file. The same files taken, the same message.
XmlNode LoadXMLPruned(const QString& path, const std::function<bool(int depth, const QString& name)>& keepChildren,
                      qint64 maxBytes = XmlDocument::kMaxFileBytes);
// The same without a message: null with the reason in `error` when the file is not a regular file that loads.
XmlDocument ReadXMLDocument(const QString& path, XmlParseError* error = nullptr,
                            qint64 maxBytes = XmlDocument::kMaxFileBytes, qint64 mostNodes = -1);
// The bytes of that file as the parser takes them, for a streamed read (XmlStream): deciphered in memory when the
// master-file cipher wrote it (the caller fills them with zeros once read). Nothing, with the reason in `error`,
// when the file is refused or cannot be deciphered.
std::optional<QByteArray> ReadXmlBytes(const QString& path, XmlParseError* error = nullptr,
                                       qint64 maxBytes = XmlDocument::kMaxFileBytes);
// The same of a per-user file this program may write over later (a master in its editor): read as
// platform::readUserFile reads it, `seen` recording what stood there.
std::optional<QByteArray> ReadXmlBytes(const QString& path, platform::UserFileSeen& seen, XmlParseError* error,
                                       qint64 maxBytes);
// The document type node of an XML file, loaded without validation and without outside references; null when the
// file has none, and null after the parse-error message when it does not load.
XmlNode LoadDocType(const QString& path);
// True when the file loads as XML as it stands (no message).
bool IsLoadableXML(const QString& path);
// The parse-error message box for `path` (its control characters shown, VisibleName).
void ShowParseError(const XmlParseError& error, const QString& path);

// The master-file password: the setting "MasterFilePassword" of the section "system" of the settings store.
QString MasterFilePassword();
// The setting's value name and its default (the password the installed master files are enciphered with).
QString MasterFilePasswordValueName();
QString MasterFilePasswordDefault();
// Enciphers (mode 0) or deciphers (mode 1) `source` into `targetFolder` under its own file name with the
// master-file password. The target path, or "" on failure.
QString ConvertMasterFile(const QString& source, const QString& targetFolder, int mode);

// ---- Lookups ---------------------------------------------------------------------------------------------------

// The value of an attribute, "" when the node or the attribute is missing.
QString GetNodeAttribute(const XmlNode& node, const QString& attributeName);
QString GetNodeAttributeText(const XmlNode& node, const QString& attributeName);
// The text of the first node the XPath selects from `node`; "" when none. A faulty selection throws XmlError.
QString GetNodeText(const XmlNode& node, const QString& selection);
// The result attribute of the first child element whose key attribute equals `value`; "" when none.
QString GetChildAttribute(const XmlNode& parent, const QString& keyAttribute, const QString& resultAttribute,
                          const QString& value);
// The same, among the children whose attribute "JS" is "1".
QString GetChildAttributeJS(const XmlNode& parent, const QString& keyAttribute, const QString& resultAttribute,
                            const QString& value);
// The first child element whose attribute, trimmed, equals `value`; null when none.
XmlNode FindChildByAttribute(const XmlNode& parent, const QString& attributeName, const QString& value);
// The attribute "Value" of the last child element whose attribute "komoku" equals `itemName`; "" when none.
QString GetKomokuValue(const XmlNode& parent, const QString& itemName);
// False only when the first ";"-field of the attribute "visible" is a number other than 1.
bool IsVisibleNode(const XmlNode& node);
// True when the node has more than one child node, or exactly one child that is an element.
bool HasChildElement(const XmlNode& node);
// An element found depth-first by name below `node`: a child with fewer than two child nodes matches by name and is
// not searched further; a child with two or more matches by name or is searched. Null when not found.
XmlNode FindElementByName(const XmlNode& node, const QString& name);
// Sets `text` to the text of a leaf element found depth-first by name below `node` ("" for a matching empty
// element); leaves it unchanged when nothing is found.
void FindLeafText(const XmlNode& node, const QString& name, QString& text);
// The name of the first element in the document of `node` that has a text child equal to `text`; "" when none.
QString NodeNameByText(const XmlNode& node, const QString& text);
// "./" and the element names from below the nearest ancestor named `stopName` down to `node`, joined by "/".
QString GetLocalePath(const XmlNode& node, const QString& stopName);

// ---- Editing ---------------------------------------------------------------------------------------------------

// Removes every child node of `element`.
void RemoveChildNodes(const XmlNode& element);
// Replaces `target` in its parent by a copy of `source`.
void RelaceNode(const XmlNode& source, const XmlNode& target);
// The document element of the export settings file at `path` with the differences of the chosen standard's
// definition (KensaModeDoc) applied; null when the file does not load.
XmlNode SetEnvironEx(const QString& path);
// Appends an element `name` with `text` to `parent` after removing CR and LF from the text (the caller's text is
// cleaned as well); "$$$" makes an empty element. False after a message.
bool AppendNode(XmlDocument document, XmlNode parent, const QString& name, QString& text);
bool AppendNode(XmlDocument document, XmlNode parent, const QString& name, const QString& text);
// The same without removing line breaks; hands back the new element.
bool AppendNode2(XmlDocument document, XmlNode parent, XmlNode& element, const QString& name, const QString& text);

// ---- Writing ---------------------------------------------------------------------------------------------------

// Writes `node` as an XML file: the declaration '<?xml version="1.0" encoding="shift_jis" ?>', then the node with
// each tag on a line of its own, but held parts (XmlKept::Held) written as they came (XmlWriteOptions::tagLines);
// CP932, CR LF. The file is replaced whole. False after a message.
bool SaveXML2(const QString& path, const XmlNode& node);
// Appends an attribute value as the tree's writer puts it between its quotes: XmlSafeText, then &, <, >, " and TAB,
// LF, CR as references (the line breaks of a value stay in the value when it is read again).
void AppendXmlAttributeValue(QString& out, const QString& value);
// The text SaveXML2 writes, as bytes.
QByteArray SaveXML2Bytes(const XmlNode& node);
// Parts of the text SaveXML2 writes, written to `out` as they are made, for a document too large to be held as a tree
// or as one text: pieces of that text as SaveXML2Bytes gives them, and between them elements of attributes alone,
// opened, given their attributes and closed one at a time. Those elements come out as SaveXML2Bytes writes them in
// a tree (attribute values through XmlSafeText as a tree takes them; every tag on a line of its own; characters
// Shift_JIS lacks as references); names are the caller's own, ASCII XML names.
class SaveXML2Stream {
public:
    explicit SaveXML2Stream(QIODevice& out);
    ~SaveXML2Stream();
    SaveXML2Stream(const SaveXML2Stream&) = delete;
    SaveXML2Stream& operator=(const SaveXML2Stream&) = delete;

    // A piece of text in SaveXML2's form (Shift_JIS bytes, CR LF, each tag on a line of its own but inside held parts),
    // written as it stands.
    void put(QByteArrayView text);
    // An element, the last child of the element open last (or at the stream's place).
    void startElement(const QString& name);
    // An attribute of the element opened last, before anything is put into it.
    void attribute(const QString& name, const QString& value);
    // The element opened last ends ("<name/>" when nothing was put into it).
    void endElement();
    // Hands everything to the device; false when a write to it failed (`writeError` then holds the error number the
    // failed write left).
    bool finish();
    int writeError() const { return m_error; }
    // Where the next byte goes: the number of bytes made so far (the start tag opened last is closed first). Only
    // where no character can be cut, between two elements or inside an element's content.
    qint64 contentMark();
    // Every byte handed to the device is handed to `watch` too, in the order written (a digest of the file as made).
    void watch(std::function<void(QByteArrayView)> watch) { m_watch = std::move(watch); }

private:
    void endStartTag();
    void markup(QStringView text);
    void markup(QLatin1StringView text);
    void encodeMarkup();
    bool encoded(QByteArrayView bytes);
    bool flushOut();

    QIODevice& m_device;
    std::unique_ptr<XmlEncoder> m_encoder;
    QString m_markup;        // made and not yet encoded
    QByteArray m_out;        // encoded and not yet written
    QStringList m_open;      // the elements open
    bool m_startTag = false; // the start tag of the element opened last is not yet closed
    char m_last = 0;         // the last byte placed
    bool m_ok = true;
    int m_error = 0;
    qint64 m_handed = 0; // bytes handed to the device
    std::function<void(QByteArrayView)> m_watch;
};
// What SaveNohinXML takes from the export under way.
struct NohinSaveSettings {
    bool useStyleSheet = false; // UseStyleSheet is 1
    XmlNode explanation;        // "explanation" of the settings file read last (style sheet of other roots)
    bool utf8 = false;          // NohinEncoding is "utf-8"
    bool indent = false;        // "管理ファイルを改行で整形"
};
// Writes a delivery XML file: declaration, document type (root name, DTD file), the style-sheet instruction when
// the style sheet is used (copying it beside the file: `styleSheetFile` for the root "photodata", the explanation's
// XSLBaseName as its XSLName for other roots), then the document; indented when asked (the export option
// "管理ファイルを改行で整形"); UTF-8 when the album's template asks for it. False after a message.
// Delivery files are read by offices whose readers know Shift_JIS as JIS X 0208 alone: what code page 932 adds is
// written as character references.
bool SaveNohinXML(const QString& path, const XmlDocument& document, const QString& rootName, const QString& dtdFile,
                  const QString& styleSheetFile, const NohinSaveSettings& settings);
// The bytes SaveNohinXML writes, without copying the style sheet.
QByteArray NohinXmlBytes(const XmlDocument& document, const QString& rootName, const QString& dtdFile,
                         const QString& styleSheetFile, const NohinSaveSettings& settings);
// The style sheet SaveNohinXML copies beside the file when the style sheet is used: `styleSheetFile` for the root
// "photodata", the explanation's XSLBaseName under its XSLName for other roots (none when XSLName is empty).
struct NohinStyleSheet {
    bool used = false; // a style sheet is to be copied
    QString source;    // its file in the folder "DTDFiles" ("" when no file is named)
    QString name;      // the copy's plain file name, which the style-sheet instruction names
};
NohinStyleSheet NohinStyleSheetOf(const QString& rootName, const QString& styleSheetFile,
                                  const NohinSaveSettings& settings);
// The lines SaveNohinXML writes before the document (declaration, document type, style-sheet instruction), each
// ended by CR LF (the style sheet is not copied), and the options it writes the document with. For writers that
// stream a delivery file rather than build it whole.
QByteArray NohinXmlPrologue(const QString& rootName, const QString& dtdFile, const QString& styleSheetFile,
                            const NohinSaveSettings& settings);
XmlWriteOptions NohinWriteOptions(const NohinSaveSettings& settings);
// The software-maker elements of delivery files. `emptyTags` is the export option "ｿﾌﾄﾒｰｶTAG 空欄にする".
bool AddSoftNode(XmlDocument document, XmlNode parent, bool emptyTags = false);
bool AddSoftNodeIni(XmlDocument document, XmlNode parent, bool emptyTags = false);
bool AddSoftNode2(XmlDocument document, XmlNode parent, bool emptyTags = false);

// A value as the program's hand-written Shift_JIS XML files hold it (between tags or in an attribute): &, <, > and "
// as entity references, characters code page 932 cannot hold as numeric character references, characters XML
// cannot hold (and DEL) left out.
QString EscapeXmlTextCp932(const QString& value);

// ---- Blackboard photo information -------------------------------------------------------------------------------

// Fills BoardPhotoInfo from the photo-information XMP document and gives "1"; "99" when the document is not
// photo information of the supported schema version.
QString ReadBoardPhotoInfo(const XmlDocument& document);
// ReadXmpPacket (common/ImageMetadata.h) then ReadBoardPhotoInfo; "99" when the file carries no XMP.
QString ReadBoardPhotoInfoFromFile(const QString& imagePath, ImageFileOf of = ImageFileOf::Anywhere);
// Whether an image file carries blackboard photo information of the supported schema version (its XMP record);
// nothing else is read or changed.
bool HasBoardPhotoInfo(const QString& imagePath, ImageFileOf of = ImageFileOf::Anywhere);

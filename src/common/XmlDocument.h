#pragma once
// A small DOM over libxml2: XmlDocument owns a document, XmlNode is a handle to one of its nodes (elements, texts,
// attributes, ...). Handles keep their document alive, so an element taken from a document may be kept on its own
// (as the process-wide definition elements are). Nodes removed from a tree stay valid until their document goes.
// A tree takes many times its file's size in memory: a reader of a large file from outside reads it as a stream
// (XmlStream, common/XmlStream.h) and keeps only what it takes.
//
// Parsing never reaches the network, resolves no external entity, loads no DTD and expands no entity: a document
// whose DOCTYPE declares an entity, or that refers to one it does not declare, is refused as not readable (the
// program's own files carry none; DTD validation of the program's output is not affected). Whitespace-only text
// between elements is dropped at load (as the program's XML files are indented and their readers count child nodes).
// Shift_JIS is read and written as code page 932 ("shift_jis", "Shift_JIS", "windows-31j", "sjis"); characters
// an output encoding cannot hold are written as numeric character references.
#include "common/Errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

struct _xmlNode;
struct _xmlDoc;
class XmlStreamHandler;

namespace xmlimpl {
struct DocHolder;
}

class XmlDocument;

// An error of the XML layer (a faulty XPath selection, an element name that is not a name, an output that cannot
// be encoded).
class XmlError : public AppError {
public:
    explicit XmlError(const QString& description, int number = kNumber) : AppError(number, description) {}
    static constexpr int kNumber = -2147467259; // the generic failure code XML errors carry
};

// Where and why a parse failed.
struct XmlParseError {
    QString reason;   // the parser's reason
    QString srcText;  // the source line the error lies in
    int line = 0;     // 1-based; 0 when unknown
    int column = 0;   // 1-based; 0 when unknown
    int code = 0;     // the parser's error code
};

// String values bound to XPath variables ($name) of a selection.
using XPathVariables = QList<QPair<QString, QString>>;

enum class XmlNodeKind { None, Element, Attribute, Text, CData, Comment, ProcessingInstruction, Document, DocumentType, Other };

class XmlNode {
public:
    XmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    XmlNodeKind kind() const;
    bool isElement() const { return kind() == XmlNodeKind::Element; }

    // The node's name as the DOM gives it: the qualified name ("rdf:Seq") of an element or attribute, "#text",
    // "#cdata-section", "#comment", the target of a processing instruction, "#document".
    QString name() const;
    // The text of the node and everything below it; the value of an attribute.
    QString text() const;
    // Replaces the content by one text (an element loses its children). Characters XML cannot hold are dropped.
    void setText(const QString& text);

    // The system and public identifiers of a document type ("" for any other node).
    QString systemId() const;
    QString publicId() const;

    // Attributes of an element. "xmlns" and "xmlns:prefix" read the namespace declarations of the element.
    QString attribute(const QString& name) const; // "" when missing
    bool hasAttribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    // The same under a name the XML parser has taken, as it stands (createParsedElement): the names of the current
    // edition of XML ("ｶ") and those that break only the rules of namespaces, which setAttribute refuses.
    void setParsedAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);
    // Every attribute in document order (namespace declarations not included).
    QList<QPair<QString, QString>> attributes() const;

    // Navigation.
    XmlNode parent() const;
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode nextSibling() const;
    XmlNode previousSibling() const;
    QList<XmlNode> childNodes() const;
    int childNodeCount() const;
    bool hasChildNodes() const { return !firstChild().isNull(); }
    // Child elements, all or those of one (qualified) name.
    QList<XmlNode> childElements(const QString& name = QString()) const;
    XmlNode firstChildElement(const QString& name = QString()) const;

    // Editing. A node of another document is copied (deeply) into this one; a node of this document is moved.
    // Each returns the node as it now stands in the tree (null when the operation is not possible).
    XmlNode appendChild(const XmlNode& child);
    XmlNode insertBefore(const XmlNode& child, const XmlNode& before);
    XmlNode replaceChild(const XmlNode& newChild, const XmlNode& oldChild);
    XmlNode removeChild(const XmlNode& child);
    // A new element (with an optional text) appended to this one; throws XmlError when `name` is not an XML name.
    XmlNode appendElement(const QString& name, const QString& text = QString());
    // A copy of the node in the same document, not yet in the tree.
    XmlNode cloneNode(bool deep) const;

    XmlDocument ownerDocument() const;

    // XPath 1.0 selections relative to this node. The namespace prefixes declared in the document can be used.
    // A faulty expression throws XmlError. Texts from outside go in as variables, never into the expression.
    QList<XmlNode> selectNodes(const QString& xpath, const XPathVariables& variables = {}) const;
    XmlNode selectSingleNode(const QString& xpath, const XPathVariables& variables = {}) const;

    // The node as XML text (no declaration, no added line breaks).
    QString xml() const;

    // Hands the node and everything below it to `handler` as a streamed read of the same XML would (XmlStream):
    // one piece of code may then read a tree and a stream alike. False when the handler stopped.
    bool stream(XmlStreamHandler& handler) const;

    bool operator==(const XmlNode& other) const { return m_node == other.m_node; }
    bool operator!=(const XmlNode& other) const { return m_node != other.m_node; }

    _xmlNode* raw() const { return m_node; }

private:
    friend class XmlDocument;
    friend struct xmlimpl::DocHolder;
    XmlNode(std::shared_ptr<xmlimpl::DocHolder> doc, _xmlNode* node);
    XmlNode wrap(_xmlNode* node) const;
    static bool streamTree(_xmlNode* node, XmlStreamHandler& handler);

    std::shared_ptr<xmlimpl::DocHolder> m_doc;
    _xmlNode* m_node = nullptr;
};

// How a tree is written out.
struct XmlWriteOptions {
    QString encoding = QStringLiteral("shift_jis"); // output encoding; "UTF-8" for UTF-8
    QString declaration;                            // written first, followed by CR LF; empty: none
    bool indent = false;                            // one element per line, indented
    bool crlf = true;                               // line ends CR LF
    // Shift_JIS as JIS X 0208 alone, for files read elsewhere: the characters code page 932 adds (①, ㈱, 髙 ...)
    // written as character references too, so that a reader without code page 932 takes the file.
    bool jisX0208 = false;
    // Every tag on a line of its own ("\n" between a ">" and the "<" after it), but where a line break would be read
    // as a text of its own or would change one: inside held text (XmlKept::Held, written as it stands, so that a part
    // handed on whole comes out as it came), comments, CDATA sections and processing instructions, and elements under
    // xml:space="preserve" or holding a text beside their elements.
    bool tagLines = false;
};

class XmlDocument {
public:
    XmlDocument() = default;

    // A new empty document.
    static XmlDocument create();
    // Parses bytes; the encoding comes from the declaration (UTF-8 without one). `baseName` names the source in
    // messages. A null document and `error` on failure, also for a document that declares or refers to entities.
    // `mostNodes` as load() takes it.
    static XmlDocument parse(const QByteArray& bytes, XmlParseError* error = nullptr,
                             const QString& baseName = QString(), qint64 mostNodes = -1);
    // Parses a text already decoded (the declared encoding is ignored).
    static XmlDocument parseText(const QString& text, XmlParseError* error = nullptr);
    // Reads and parses a file. A file that cannot be read, that is no regular file (a device, a pipe) or that is
    // larger than `maxBytes` gives a null document with the reason in `error`; so does one of more than `mostNodes`
    // start tags and attributes (-1: no bound), before a node of it is made (XmlTooManyNodesText).
    static XmlDocument load(const QString& path, XmlParseError* error = nullptr, qint64 maxBytes = kMaxFileBytes,
                            qint64 mostNodes = -1);
    // The largest file load() reads: far above the largest album file (a full save of tens of thousands of photos
    // with their attributes), far below what would exhaust the memory.
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
    // The most start tags and attributes of a file from elsewhere that a reader keeps whole as a tree (a template, a
    // general album's own too; the index data the grid editor hands back, which the album keeps; a CORINS file): a
    // tree costs some hundreds of bytes a node however small the node is in its file, so that a file of many small
    // elements would cost a hundred times its size. Some twenty times what such a file holds (a template some two
    // thousand), a few megabytes of tree at the most.
    static constexpr qint64 kMostKeptNodes = 50'000;

    bool isNull() const { return m_doc == nullptr; }
    explicit operator bool() const { return m_doc != nullptr; }

    // The document node itself (for selections from the top and for writing the whole document).
    XmlNode node() const;
    XmlNode documentElement() const;
    // Makes `element` the document element (copied when it belongs to another document).
    XmlNode setDocumentElement(const XmlNode& element);
    // New nodes of this document, not yet in the tree. createElement throws XmlError for a name that is no name.
    XmlNode createElement(const QString& name);
    // An element under a name the XML parser has taken, as it stands: the parser's rules for names (those of the
    // current edition of XML, and names such as "a:b:c" that break only the rules of namespaces) take more than
    // createElement does.
    XmlNode createParsedElement(const QString& name);
    XmlNode createTextNode(const QString& text);
    // A copy of a node of any document, owned by this one and not yet in the tree.
    XmlNode importNode(const XmlNode& node, bool deep = true);

    // Writes the document (its doctype and processing instructions included) or one node.
    QByteArray toBytes(const XmlWriteOptions& options) const;
    static QByteArray nodeToBytes(const XmlNode& node, const XmlWriteOptions& options);
    // Writes `toBytes(options)` to `path`, replacing the file whole; false when it cannot be written, with
    // `errorText` (when given) saying why (platform::writeFileAtomic).
    bool save(const QString& path, const XmlWriteOptions& options, QString* errorText = nullptr) const;

    // The document's XML text (no declaration).
    QString xml() const;

    QList<XmlNode> selectNodes(const QString& xpath, const XPathVariables& variables = {}) const;
    XmlNode selectSingleNode(const QString& xpath, const XPathVariables& variables = {}) const;

    // Validates the document against the DTD in the local file `dtdPath` (only that file and what it includes
    // from local files are read). False with the first reason in `error` when the document is not valid.
    bool validateAgainstDtd(const QString& dtdPath, QString* error = nullptr) const;

    _xmlDoc* raw() const;

private:
    friend class XmlNode;
    explicit XmlDocument(std::shared_ptr<xmlimpl::DocHolder> doc) : m_doc(std::move(doc)) {}
    std::shared_ptr<xmlimpl::DocHolder> m_doc;
};

// XML markup already escaped (UTF-8) turned into the bytes of an output encoding as the tree's writer turns it
// (XmlDocument::nodeToBytes: the same converter, a character the encoding lacks as a numeric character reference),
// handed to `sink` a piece at a time, for a writer that makes a document as a stream. Names are not checked: a
// writer passes only names the encoding holds.
class XmlEncoder {
public:
    // Takes the encoded bytes; false when they could not be placed (the encoder then stops).
    using Sink = std::function<bool(QByteArrayView bytes)>;
    // Throws XmlError when the encoding is not known.
    XmlEncoder(const QString& encoding, Sink sink);
    ~XmlEncoder();
    XmlEncoder(const XmlEncoder&) = delete;
    XmlEncoder& operator=(const XmlEncoder&) = delete;

    // Encodes `utf8` (held back in part until flush); false once the sink has refused bytes.
    bool write(QByteArrayView utf8);
    // Hands on everything written so far; false once the sink has refused bytes.
    bool flush();

private:
    struct Output;
    std::unique_ptr<Output> d;
};

// Why a document of more nodes than a reader keeps (`mostNodes`) is refused.
QString XmlTooManyNodesText(qint64 mostNodes);
// Why a document nesting its elements deeper than a reader keeps them (`mostLevels` levels, the document element the
// first) is refused.
QString XmlTooDeepText(int mostLevels);
// Why a document is refused that holds a name longer than the parser reads (50,000 characters), or a value, comment,
// CDATA section or tag longer than it reads (10,000,000 bytes as UTF-8): the parser's own limits.
QString XmlNameTooLongText();
QString XmlValueTooLongText();
// The most elements a document may nest for any reader here, a tree or a stream (one more nested is refused): what a
// writer of a file this program reads again keeps its nesting within.
int XmlDeepestElements();

// The text without what XML 1.0 cannot hold at all (control characters other than TAB, LF and CR; U+FFFE, U+FFFF;
// lone surrogates) and without DEL (U+007F), which XML allows but code page 932 readers take for another control
// character, so that every text written can be read again.
QString XmlSafeText(const QString& text);

// The first name of `node` or of anything inside it (elements' and attributes' names, those of held text too, its own
// when `ownName`), or the first CDATA section, comment or processing instruction inside it, that the Shift_JIS writer
// does not write as itself: it asks the writer's own converter, which writes a character the code page lacks, or one
// whose bytes read back as another character ("〜" as "～", "¥" as "\\"), as a character reference. Names, CDATA
// sections, comments and instructions take no character references, so that a file in Shift_JIS cannot hold them as
// they are and its writers refuse them. "" when there is none.
QString XmlShiftJisUnwritable(const XmlNode& node, bool ownName = true);

// Sets up libxml2 once for the process (code page 932 for Shift_JIS, no network, no outside entities). Every entry
// point calls it; calling it again does nothing.
void InitXml();

// Allows the one caller that validates against a DTD of its own to let the parser read local files while it runs.
class XmlLocalDtdScope {
public:
    XmlLocalDtdScope();
    ~XmlLocalDtdScope();
    XmlLocalDtdScope(const XmlLocalDtdScope&) = delete;
    XmlLocalDtdScope& operator=(const XmlLocalDtdScope&) = delete;

private:
    bool m_previous;
};

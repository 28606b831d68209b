#pragma once
// Streamed reads of XML: the bytes parsed a piece at a time by the rules of a tree (XmlDocument) and handed to a
// handler in document order, so that a reader of a large file from outside keeps only what it takes. A tree can be
// handed to the same handler (XmlNode::stream): one piece of code reads a tree and a stream alike.
#include "common/XmlDocument.h"

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

struct _xmlNode;

// The attributes of an element that a streamed read has met, valid for the time of the handler's call.
class XmlStreamAttributes {
public:
    // The value of the attribute of that qualified name; "" when the element has none.
    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    // Every attribute in document order, as XmlNode::attributes gives them (namespace declarations not included).
    QList<QPair<QString, QString>> all() const;
    // How many attributes the element has (namespace declarations not included).
    int count() const;

private:
    friend class XmlNode;
    friend struct XmlStreamParse;
    QString valueAt(int i) const;          // of the parser's list
    const unsigned char** m_sax = nullptr; // the parser's: local name, prefix, URI, value, value end per attribute
    int m_count = 0;
    _xmlNode* m_node = nullptr; // or the element of a tree
};

// What a streamed read hands its reader, in document order, without building a tree. Each returns false to stop
// the read.
class XmlStreamHandler {
public:
    virtual ~XmlStreamHandler() = default;
    // The document type, before the document element: its name and its system identifier.
    virtual bool documentType(const QString& name, const QString& systemId)
    {
        Q_UNUSED(name);
        Q_UNUSED(systemId);
        return true;
    }
    // An element opens; `name` is its qualified name, as XmlNode::name gives it.
    virtual bool startElement(const QString& name, const XmlStreamAttributes& attributes) = 0;
    // The element opened last closes.
    virtual bool endElement() = 0;
    // Text of the element open last, in one part or several: the texts of a tree, where a text between two tags
    // that is nothing but blanks is left out (unless xml:space="preserve" holds) and a CDATA section is text.
    virtual bool text(QStringView part) = 0;
    // A comment inside the document element, its text without "<!--" and "-->". Most readers take none.
    virtual bool comment(QStringView text)
    {
        Q_UNUSED(text);
        return true;
    }
};

// A streamed read of XML bytes: parsed a piece at a time by the rules of XmlDocument::parse (no network, no outside
// DTD, no entity: a document that declares or refers to one is refused) and handed to a handler as it goes, so
// that a reader keeps only what it takes of the file. The reader may read it all at once or a piece at a time.
class XmlStream {
public:
    // `bytes` must stay while the stream lives; `baseName` names the source in messages.
    XmlStream(QByteArrayView bytes, XmlStreamHandler& handler, const QString& baseName = QString());
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Parses the next piece of the bytes; false once the document has been read to its end, the handler has stopped
    // the read or the bytes turned out not to be readable XML (failed(), with error()).
    bool readMore();
    // Reads to the end; true when the whole document was read.
    bool readAll();
    // For bytes that come a piece at a time (a large file read into one buffer used over and over; the stream made
    // with no bytes): the next piece, `last` with the final one (which may be empty); false as readMore() is. Each
    // piece is looked at for a tag of too many attributes before it is parsed, so that the document is refused or read
    // as a whole one is, however the pieces are cut (but for the parser's own push mode, which reads a quote inside a
    // comment of the document type's subset by where the pieces are cut, as it does the pieces readMore() cuts); a
    // refusal names the parser's reason and line, without the source line (and the parser's words name a document
    // without an element).
    bool readPiece(QByteArrayView piece, bool last);
    bool finished() const; // read to its end, well-formed
    bool stopped() const;  // the handler stopped the read
    bool failed() const;   // not well-formed, or refused
    const XmlParseError& error() const;
    // Why the document was refused at a bound of what every reader here takes (a tag of more than 256 attributes,
    // elements nested deeper than XmlDeepestElements), in words that name the bound; empty when it was not.
    QString boundRefusal() const;

private:
    static constexpr qsizetype kParsePieceBytes = 256 * 1024; // what the parser is given at a time
    bool parsePiece(const char* data, qsizetype n, bool last);
    std::unique_ptr<struct XmlStreamParse> d;
};

// What a pruned read keeps of an element.
enum class XmlKept {
    Whole,   // the element with its attributes and texts, and each element inside it as the pruning says for it
    Bare,    // the element and its attributes, nothing inside it
    Nothing, // nothing of it, nor of what is inside it
    // The element and its attributes, and what is inside it held as its XML text (UTF-8, the element's own tag
    // included; its comments too, each counted as a node, so that it is handed on whole) in one text node, made a
    // tree only when a reader asks for it (XmlHeldElement): a part that a reader keeps to hand on whole costs about
    // its bytes, not some hundreds of bytes a node.
    Held,
    // Held as Held is (its comments left out), but what is inside it kept as the pruning says (`keep` asked for each element inside it as for
    // one of a Whole element, Bare and Nothing taken; Held inside it taken as Whole) and counted against `mostNodes` as
    // the tree of it would be: a part of many small elements that its reader reads once, as a stream (XmlStreamElement),
    // costs about its bytes and is bounded as before.
    HeldPruned,
    // Held as HeldPruned is, what is inside it pruned alike, but not counted node by node (the element and its text
    // count as two nodes): a part whose reader reads it once, as a stream (XmlStreamElement), and bounds what it takes
    // of it itself costs about its bytes however many small elements it holds.
    HeldStreamed,
};

// How a pruned read chooses what it keeps, so that a reader of a few parts of a file from outside holds those parts
// and not a tree of all of it. `keep` is asked for each element whose parent is kept whole (the document element
// always kept), with the names of the elements open around it and its own (the document element's first; qualified
// names) and its attributes. Past `mostNodes` nodes kept (elements, attributes and texts; -1: no bound) the document is
// refused as too large (XmlTooManyNodesText): a tree costs some hundreds of bytes a node, whatever the bytes of its
// file, so that a reader of a file from elsewhere bounds what it keeps.
// A held element counts as one node and its text as another; what is inside it is counted apart, against
// `mostHeldNodes` (-1: no bound), element by element, so that the tree a reader later makes of it is bounded as a tree
// read from elsewhere is (XmlDocument::kMostKeptNodes). What is inside the elements held pruned (HeldPruned) is counted
// as their trees would be, all of them together, against `mostHeldPrunedNodes`; -1: against `mostNodes`, with the rest.
// Past `mostDepth` (the depth of an element, 0 for the document element; -1: as deep as the parser takes) the document
// is refused (XmlTooDeepText): a reader of a part that is written back one level deeper than it came bounds it so.
struct XmlPruning {
    std::function<XmlKept(const QStringList& path, const XmlStreamAttributes& attributes)> keep;
    qint64 mostNodes = -1;
    qint64 mostHeldNodes = -1;
    qint64 mostHeldPrunedNodes = -1;
    int mostDepth = -1;
};

// The tree of an element a pruned read held (XmlKept::Held), in a document of its own: the element as a read kept
// whole would have kept it. `element` itself when it holds no held text (an element of any other tree).
XmlNode XmlHeldElement(const XmlNode& element);
// Whether `element` holds its contents as held text, not yet made a tree.
bool XmlIsHeld(const XmlNode& element);
// Whether `element` has child elements, held or not.
bool XmlHasChildElements(const XmlNode& element);
// Hands `element` and everything inside it to `handler` as XmlNode::stream does, its held text (when it holds one)
// read as the elements it stands for: one reader takes a held element and a tree alike, without making a tree of the
// held text. False when the handler stopped.
bool XmlStreamElement(const XmlNode& element, XmlStreamHandler& handler);

// A tree of XML bytes read as a stream, kept as `pruning` says. The same refusals as XmlDocument::parse (a null
// document and `error`). Elements, their attributes and their texts are kept (a CDATA section as text, blanks between
// elements left out as a tree leaves them); comments, processing instructions, the document type and namespace
// declarations are not.
XmlDocument ParseXmlPruned(QByteArrayView bytes, const XmlPruning& pruning, XmlParseError* error = nullptr,
                           const QString& baseName = QString());
// A tree of XML bytes read as a stream, without the children of the elements `keepChildren` refuses: a reader that
// needs a few parts of a large file holds the file and those parts, not a tree of all of it. `keepChildren` is asked
// for every element built, with its depth (0 for the document element) and qualified name. The same refusals as
// XmlDocument::parse (a null document and `error`). Elements, their attributes and their texts are kept (a CDATA
// section as text, blanks between elements left out as a tree leaves them); comments, processing instructions, the
// document type and namespace declarations are not.
XmlDocument ParseXmlPruned(QByteArrayView bytes,
                           const std::function<bool(int depth, const QString& name)>& keepChildren,
                           XmlParseError* error = nullptr, const QString& baseName = QString());
// The same for bytes that come a piece at a time: each piece handed to read() in turn, `last` with the final one, then
// document(). The same tree, and a null document for the same bytes, however the pieces are cut.
class XmlPrunedReader {
public:
    explicit XmlPrunedReader(const std::function<bool(int depth, const QString& name)>& keepChildren,
                             const QString& baseName = QString());
    explicit XmlPrunedReader(const XmlPruning& pruning, const QString& baseName = QString());
    ~XmlPrunedReader();
    XmlPrunedReader(const XmlPrunedReader&) = delete;
    XmlPrunedReader& operator=(const XmlPrunedReader&) = delete;
    // False once the read has ended: the document refused, or read to its end with the last piece.
    bool read(QByteArrayView piece, bool last);
    // The tree once the last piece has been read and the document taken whole; null otherwise.
    XmlDocument document() const;
    // Why the document was refused (the parser's reason, or the pruning's bound); empty while it was not.
    XmlParseError error() const;
    // Whether it was refused for holding more nodes than the pruning's bound.
    bool tooManyNodes() const;
    // Why it was refused at a bound - the pruning's (nodes, depth) or the stream's (XmlStream::boundRefusal) - in
    // words that name the bound; empty when it was refused for anything else, or not at all.
    QString boundRefusal() const;

private:
    std::unique_ptr<struct XmlPrunedRead> d;
};

// The same for the file at `path`, taken through the gate XmlDocument::load takes it through (a regular file of at most
// `maxBytes`): a null document with the reason in `error` when it is refused or does not read.
XmlDocument LoadXmlPruned(const QString& path, const std::function<bool(int depth, const QString& name)>& keepChildren,
                          XmlParseError* error = nullptr, qint64 maxBytes = XmlDocument::kMaxFileBytes);
XmlDocument LoadXmlPruned(const QString& path, const XmlPruning& pruning, XmlParseError* error = nullptr,
                          qint64 maxBytes = XmlDocument::kMaxFileBytes);

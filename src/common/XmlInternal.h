#pragma once
// What the tree (XmlDocument.cpp) and the streamed read (XmlStream.cpp) share of libxml2: the parse options, the
// refusal of entities, the capture of the parser's first error and the conversions of its texts. Only those two
// files include it.
#include "common/XmlDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

struct XmlStreamParse;

namespace xmlimpl {

// How every document is parsed: no XML_PARSE_NOENT (entities are not substituted) and no XML_PARSE_DTDLOAD (no
// outside DTD is read).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

// What a parse met of entities: the first refusal, and the streamed read the parse is (none for a tree). The
// parser's context carries it in `_private`.
struct EntityRefusal {
    bool refused = false;
    QString reason;
    int line = 0;
    int code = XML_ERR_USER_STOP;
    XmlStreamParse* stream = nullptr;
};

// The most elements a document may nest: as many as the parser takes into a tree (without XML_PARSE_HUGE, which is
// never given), one more than its depth limit. The program's files nest a few levels; a streamed read refuses a
// deeper document as the tree does, with the tree's reason, so that neither spends more per element the deeper it
// is.
int DeepestElements();
// Why a document nested deeper than that is refused: the parser's own words for a tree.
QString TooDeepText();

// The most attributes one element may carry. The program's files give an element a few (at most 15); the parser
// checks each attribute of an element against every one before it, so that a tag of many thousands takes minutes.
constexpr int kMostAttributes = 256;

// The parser's handlers that refuse a document declaring or referring to an entity.
void onEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*);
void onUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*);
void onReference(void* ctx, const xmlChar* name);

// The first error of a parse: its reason, where it lies and the parser's code.
struct CapturedError {
    bool has = false;
    QString message;
    int line = 0;
    int column = 0;
    int code = 0;
};

// The first start tag of `bytes` with more than kMostAttributes attributes: why the document is refused, the line
// the tag begins on and a code. Nothing when there is none. One pass over the bytes, before the parser sees them.
// With `mostNodes` (not -1), also a document of more start tags and attributes than that, refused as too large
// (XmlTooManyNodesText) where the first one past them begins.
std::optional<CapturedError> CrowdedTag(QByteArrayView bytes, qint64 mostNodes = -1);

// The same look for bytes that come a piece at a time (a file read into one buffer used over and over): each piece in
// turn, `last` with the final one; the refusal once the first crowded tag has been met, wherever the pieces are cut.
// Only where the markup stands matters: the text between tags is passed over to the next '<', and quoted values,
// comments, CDATA sections, processing instructions and the document type are read to their ends, so that an equals
// sign is counted only between the attributes of a start tag.
class CrowdedTagScan {
public:
    // `mostNodes`: the most start tags and attributes the document may hold, as CrowdedTag says; -1 none.
    explicit CrowdedTagScan(qint64 mostNodes = -1) : m_mostNodes(mostNodes) {}
    std::optional<CapturedError> feed(QByteArrayView piece, bool last);

private:
    enum class State {
        Text,
        Markup,
        StartTag,
        EndTag,
        Comment,
        CData,
        Instruction,
        DocumentType,
        TypeMarkup,
        TypeComment
    };
    // One byte of the document type (its markup: "<" begins what the next bytes tell).
    void typeByte(char c);
    // Whether the '>' at `i` of `piece` ends `end` ("-->", "]]>", "?>"), the bytes before the piece included.
    bool closes(QByteArrayView piece, qsizetype i, QByteArrayView end) const;

    State m_state = State::Text;
    QByteArray m_markup; // "<" and what followed it while the kind of markup is not yet told (at most "<![CDATA")
    char m_quote = 0;
    int m_brackets = 0;
    int m_attributes = 0;
    char m_before[2] = {0, 0}; // the last two bytes before the piece
    qint64 m_lines = 0;        // the line breaks before the piece
    qsizetype m_tagStart = 0;  // where in the piece the start tag being read begins
    qint64 m_tagLine = 0;      // the line it begins on, once it began in a piece before; 0 otherwise
    qint64 m_mostNodes = -1;
    qint64 m_nodes = 0; // the start tags and attributes met
};

// The parser's first error as the bound it names in our words, when the parser stopped at one of its own limits
// (XmlNameTooLongText, XmlValueTooLongText); "" for any other error.
QString ParserLimitText(const CapturedError& error);

// Why a document whose bytes are no characters of its encoding is refused, by the tree and the stream alike: the
// parser names that in different words depending on where the bytes stand in its input.
QString UnreadableBytesText();
// Whether bytes the converter of the declared encoding could not turn into characters are left in the raw buffer of
// `input`: after the document element the parser takes the end of what was converted for the end of the document.
bool BytesLeftUnconverted(xmlParserInputPtr input);

// Collects the first error libxml2 reports while it is alive (and keeps libxml2 from printing it).
class ErrorCapture : public CapturedError {
public:
    ErrorCapture() : m_prevFunc(xmlStructuredError), m_prevCtx(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(this, &ErrorCapture::handler);
    }
    ~ErrorCapture() { xmlSetStructuredErrorFunc(m_prevCtx, m_prevFunc); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

private:
    static void handler(void* ctx, xmlErrorPtr error)
    {
        auto* self = static_cast<ErrorCapture*>(ctx);
        if (self->has || !error || error->level < XML_ERR_ERROR)
            return;
        self->has = true;
        if ((error->code == XML_I18N_CONV_FAILED || error->code == XML_IO_ENCODER)
            && error->domain != XML_FROM_OUTPUT) {
            self->message = UnreadableBytesText();
            self->code = XML_I18N_CONV_FAILED;
            return;
        }
        self->message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        self->line = error->line;
        self->column = error->int2;
        self->code = error->code;
    }
    xmlStructuredErrorFunc m_prevFunc;
    void* m_prevCtx;
};

// A text of the tree as it stands: a leading U+FEFF is part of the value, not a byte-order mark.
QString fromXml(const xmlChar* s);
// The same for `length` bytes that end no string.
QString fromXml(const char* text, qsizetype length);
// Takes a string libxml2 allocated and frees it.
QString takeXml(xmlChar* s);
// "prefix:local" of an element or attribute.
QString qualifiedName(const xmlChar* name, xmlNsPtr ns);
// The attribute of that qualified name of an element; null when it has none.
xmlAttrPtr findAttribute(xmlNodePtr node, const QString& name);
// Whether a text is nothing but the blanks a tree leaves out between elements.
bool isBlank(const xmlChar* p, qsizetype length);
// The source line `line` (1-based) of the input, decoded as UTF-8 when it is valid UTF-8, otherwise as CP932.
QString sourceLine(QByteArrayView bytes, int line, bool utf8Forced);
// The bytes of the file at `path` when the gate for files from outside takes it (a regular file of at most
// `maxBytes`); nothing, with the refusal's reason in `error` (when given), otherwise.
std::optional<QByteArray> readFileBytes(const QString& path, XmlParseError* error, qint64 maxBytes);
// Parses bytes into a tree (null with `error` on failure); `encoding` overrides the declared one.
// `mostNodes`: the most start tags and attributes the document may hold (CrowdedTag); -1 none.
xmlDocPtr parseBytes(const QByteArray& bytes, XmlParseError* error, const QString& baseName, const char* encoding,
                     qint64 mostNodes = -1);

} // namespace xmlimpl

#include "common/XmlDocument.h"

#include "common/XmlInternal.h"

#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <libxml/encoding.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>
#include <unordered_set>

namespace xmlimpl {

// Owns one libxml2 document and every node of it that is not (or no longer) in its tree.
struct DocHolder {
    explicit DocHolder(xmlDocPtr d) : doc(d) {}
    ~DocHolder()
    {
        // Detached nodes first: their names may live in the document's dictionary.
        for (xmlNodePtr n : detached)
            if (n->parent == nullptr)
                xmlFreeNode(n);
        xmlFreeDoc(doc);
    }
    DocHolder(const DocHolder&) = delete;
    DocHolder& operator=(const DocHolder&) = delete;

    void adopt(xmlNodePtr n) { detached.insert(n); }
    void attach(xmlNodePtr n) { detached.erase(n); }

    xmlDocPtr doc;
    std::unordered_set<xmlNodePtr> detached;
};

// A text of the tree as it stands: a leading U+FEFF is part of the value, not a byte-order mark (which the plain
// conversion would drop).
QString fromXml(const xmlChar* s)
{
    if (!s)
        return QString();
    const char* text = reinterpret_cast<const char*>(s);
    if (s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8(text);
    }
    return QString::fromUtf8(text);
}

// The same for `length` bytes that end no string.
QString fromXml(const char* text, qsizetype length)
{
    if (length >= 3 && uchar(text[0]) == 0xEF && uchar(text[1]) == 0xBB && uchar(text[2]) == 0xBF) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8(QByteArrayView(text, length));
    }
    return QString::fromUtf8(text, length);
}

// Takes a string libxml2 allocated and frees it.
QString takeXml(xmlChar* s)
{
    const QString out = fromXml(s);
    if (s)
        xmlFree(s);
    return out;
}

QString qualifiedName(const xmlChar* name, xmlNsPtr ns)
{
    if (ns && ns->prefix)
        return fromXml(ns->prefix) + QLatin1Char(':') + fromXml(name);
    return fromXml(name);
}

xmlAttrPtr findAttribute(xmlNodePtr node, const QString& name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (qualifiedName(a->name, a->ns) == name)
            return a;
    return nullptr;
}

// Entities are never expanded: a document whose DOCTYPE declares one (general or parameter, parsed or not) is
// refused as soon as the declaration is read, and so is a document that refers to an entity it does not declare
// (one of an outside DTD, which is never read). Expanded on every read, a few nested entities make a small file
// take minutes and gigabytes to read; kept unexpanded, a reference would be written back without its declaration
// and the file would no longer parse. The program's own files carry no entities.
static void refuseEntity(void* ctx, const QString& reason)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (auto* refusal = static_cast<EntityRefusal*>(ctxt->_private); refusal && !refusal->refused) {
        refusal->refused = true;
        refusal->reason = reason;
        refusal->line = xmlSAX2GetLineNumber(ctx);
    }
    xmlStopParser(ctxt);
}

static void refuseEntityDeclaration(void* ctx, const xmlChar* name)
{
    refuseEntity(ctx, QStringLiteral("文書型宣言で実体 (") + fromXml(name)
                          + QStringLiteral(") が宣言されています。実体を宣言した XML ファイルは読み込めません。"));
}

void onEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuseEntityDeclaration(ctx, name);
}

void onUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*)
{
    refuseEntityDeclaration(ctx, name);
}

void onReference(void* ctx, const xmlChar* name)
{
    refuseEntity(ctx, QStringLiteral("宣言されていない実体 (&") + fromXml(name) + QStringLiteral(";) が参照されています。"));
}

// Whether a text is nothing but the blanks a tree leaves out between elements.
bool isBlank(const xmlChar* p, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i)
        if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n')
            return false;
    return true;
}

// The source line `line` (1-based) of the input, decoded as UTF-8 when it is valid UTF-8, otherwise as CP932.
QString sourceLine(QByteArrayView bytes, int line, bool utf8Forced)
{
    if (line <= 0)
        return {};
    qsizetype start = 0;
    for (int l = 1; l < line; ++l) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0)
            return {};
        start = nl + 1;
    }
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0)
        end = bytes.size();
    QByteArrayView raw = bytes.sliced(start, end - start);
    if (raw.endsWith('\r'))
        raw.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(raw);
    if (!utf8Forced && utf8.hasError())
        text = platform::fromCp932(raw);
    // A message shows the line: a long one (a file of one line of megabytes) is cut, so that the box stays readable
    // and is laid out at once.
    constexpr qsizetype kShownChars = 200;
    if (text.size() > kShownChars) {
        qsizetype cut = kShownChars;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
        text += QChar(0x2026);
    }
    return text;
}

} // namespace xmlimpl

using namespace xmlimpl;

namespace {

const xmlChar* X(const QByteArray& b)
{
    return reinterpret_cast<const xmlChar*>(b.constData());
}

QByteArray xmlSafeUtf8(const QString& text)
{
    return XmlSafeText(text).toUtf8();
}

// Splits "prefix:local"; prefix empty when there is none.
void splitQName(const QString& name, QString& prefix, QString& local)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        prefix = name.left(colon);
        local = name.mid(colon + 1);
    } else {
        prefix.clear();
        local = name;
    }
}

// The namespace declaration "xmlns" (prefix empty) or "xmlns:prefix" of an element.
xmlNsPtr findNamespaceDeclaration(xmlNodePtr node, const QString& name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return nullptr;
    QString prefix;
    if (name == QLatin1String("xmlns"))
        prefix.clear();
    else if (name.startsWith(QLatin1String("xmlns:")))
        prefix = name.mid(6);
    else
        return nullptr;
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        if (fromXml(ns->prefix) == prefix)
            return ns;
    return nullptr;
}

bool isAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node)
{
    for (xmlNodePtr n = node; n; n = n->parent)
        if (n == candidate)
            return true;
    return false;
}

// Links `child` (unlinked, same document) under `parent`, before `before` or at the end. Unlike xmlAddChild this
// never merges adjacent texts, so every handle stays valid.
void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    child->parent = parent;
    if (!before) {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    } else {
        child->next = before;
        child->prev = before->prev;
        if (before->prev)
            before->prev->next = child;
        else
            parent->children = child;
        before->prev = child;
    }
    if (child->type == XML_ELEMENT_NODE && parent->doc)
        xmlReconciliateNs(parent->doc, child);
}

thread_local bool t_allowLocalDtd = false;
xmlExternalEntityLoader g_defaultLoader = nullptr;

// Outside entities and DTDs are read only while a caller validates against a local DTD of its own.
xmlParserInputPtr guardedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (t_allowLocalDtd && url && g_defaultLoader) {
        const QString u = QString::fromUtf8(url);
        const bool remote = u.contains(QLatin1String("://")) && !u.startsWith(QLatin1String("file://"));
        if (!remote)
            return g_defaultLoader(url, id, ctxt);
    }
    return nullptr;
}

// Removes whitespace-only texts between elements, as the program's readers expect (they count child nodes).
void stripBlankTexts(xmlNodePtr parent)
{
    xmlNodePtr n = parent->children;
    while (n) {
        xmlNodePtr next = n->next;
        if (n->type == XML_TEXT_NODE) {
            const bool blank = !n->content || isBlank(n->content, xmlStrlen(n->content));
            if (blank && xmlNodeGetSpacePreserve(parent) != 1) {
                xmlUnlinkNode(n);
                xmlFreeNode(n);
            }
        } else if (n->type == XML_ELEMENT_NODE) {
            stripBlankTexts(n);
        }
        n = next;
    }
}

QList<XmlNode> runSelection(const std::shared_ptr<DocHolder>& holder, xmlNodePtr context, const QString& xpath,
                            const XPathVariables& variables, const std::function<XmlNode(xmlNodePtr)>& wrap)
{
    InitXml();
    QList<XmlNode> out;
    if (!holder || !context)
        return out;
    xmlXPathContextPtr xp = xmlXPathNewContext(holder->doc);
    if (!xp)
        throw XmlError(QStringLiteral("XPath を準備できません。"));
    xp->node = context;
    xmlNodePtr scope = context->type == XML_ELEMENT_NODE ? context : xmlDocGetRootElement(holder->doc);
    if (scope) {
        if (xmlNsPtr* list = xmlGetNsList(holder->doc, scope)) {
            for (xmlNsPtr* p = list; *p; ++p)
                if ((*p)->prefix)
                    xmlXPathRegisterNs(xp, (*p)->prefix, (*p)->href);
            xmlFree(list);
        }
    }
    for (const auto& v : variables)
        xmlXPathRegisterVariable(xp, X(v.first.toUtf8()), xmlXPathNewString(X(v.second.toUtf8())));

    ErrorCapture capture;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath.toUtf8()), xp);
    if (!result) {
        xmlXPathFreeContext(xp);
        throw XmlError(QStringLiteral("選択式が正しくありません。(") + xpath + QStringLiteral(") ") + capture.message);
    }
    if (result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(xp);
        throw XmlError(QStringLiteral("選択式がノードを返しません。(") + xpath + QLatin1Char(')'));
    }
    if (result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr n = result->nodesetval->nodeTab[i];
            if (n && n->type != XML_NAMESPACE_DECL)
                out << wrap(n);
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(xp);
    return out;
}

bool isShiftJisName(const QString& encoding)
{
    static const QStringList names = {QStringLiteral("shift_jis"), QStringLiteral("shift-jis"), QStringLiteral("sjis"),
                                      QStringLiteral("x-sjis"),    QStringLiteral("ms_kanji"),  QStringLiteral("csshiftjis"),
                                      QStringLiteral("windows-31j"), QStringLiteral("cp932")};
    return names.contains(encoding.toLower());
}

// Code page 932 as the writers write it: the converter's bytes, but for a character whose bytes the converter reads
// back as another character ("¥" as 0x5C, the backslash; "‾" as the tilde; "—" as "―"; "〜" as "～" ...). Such a
// character is said not to be in the code page, so that the writer writes it as a character reference, which reads
// back as it was typed. The readers take "Shift_JIS" as code page 932 (InitXml); this name is the writers' only.
constexpr const char* kCp932AsTyped = "PICTORUM-CP932-AS-TYPED";

// The converters of one thread, and what is known of each character of the basic plane: how the writer writes it.
class Cp932Writer {
public:
    Cp932Writer() : m_out(iconv_open("CP932", "UTF-8")), m_back(iconv_open("UTF-8", "CP932")) {}
    ~Cp932Writer()
    {
        if (m_out != iconv_t(-1))
            iconv_close(m_out);
        if (m_back != iconv_t(-1))
            iconv_close(m_back);
    }
    Cp932Writer(const Cp932Writer&) = delete;
    Cp932Writer& operator=(const Cp932Writer&) = delete;

    // How the writer writes a character (`utf8`, `n` bytes long; not ASCII).
    enum class Form : uint8_t {
        Unknown,
        AsItself,       // as bytes of the code page that read back as the character
        ReadsAsAnother, // the converter's bytes read back as another character: written as a reference
        Lacking,        // the converter has no bytes for it: written as a reference
    };
    Form form(char32_t c, const char* utf8, size_t n)
    {
        if (c >= 0x10000 || m_out == iconv_t(-1))
            return Form::Lacking; // the code page holds nothing beyond the basic plane
        Form& known = m_known[c];
        if (known == Form::Unknown) {
            char bytes[8];
            char back[8];
            char* in = const_cast<char*>(utf8);
            size_t inLeft = n;
            char* out = bytes;
            size_t outLeft = sizeof bytes;
            iconv(m_out, nullptr, nullptr, nullptr, nullptr);
            if (iconv(m_out, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
                known = Form::Lacking;
            } else {
                char* from = bytes;
                size_t fromLeft = size_t(out - bytes);
                char* to = back;
                size_t toLeft = sizeof back;
                iconv(m_back, nullptr, nullptr, nullptr, nullptr);
                const bool other = iconv(m_back, &from, &fromLeft, &to, &toLeft) == size_t(-1)
                    || QByteArrayView(back, to - back) != QByteArrayView(utf8, qsizetype(n));
                known = other ? Form::ReadsAsAnother : Form::AsItself;
            }
        }
        return known;
    }

    // Whether the writer writes every character of `utf8` as itself (no reference).
    bool writesAsItself(QByteArrayView utf8)
    {
        const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
        const qsizetype total = utf8.size();
        for (qsizetype at = 0; at < total;) {
            const unsigned char b = in[at];
            const qsizetype n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (n > 1 && (at + n > total || form(codeAt(in + at, n), utf8.data() + at, size_t(n)) != Form::AsItself))
                return false;
            at += n;
        }
        return true;
    }

    // libxml2's output function: as its converter's, stopping before a character that reads back as another with
    // -2 (the writer writes that one as a reference and goes on).
    int convert(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
    {
        if (!in || *inlen == 0) {
            *inlen = 0;
            *outlen = 0;
            return 0;
        }
        if (m_out == iconv_t(-1)) {
            *inlen = 0;
            *outlen = 0;
            return -2;
        }
        const int total = *inlen;
        int end = 0;
        bool other = false;
        while (end < total && !other) {
            const unsigned char b = in[end];
            const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (end + n > total)
                break; // the rest of the character comes with the next call
            if (n == 2 || n == 3) {
                other = form(codeAt(in + end, n), reinterpret_cast<const char*>(in + end), size_t(n))
                    == Form::ReadsAsAnother;
                if (other)
                    break;
            }
            end += n;
        }
        char* from = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
        size_t fromLeft = size_t(end);
        char* to = reinterpret_cast<char*>(out);
        size_t toLeft = size_t(*outlen);
        iconv(m_out, nullptr, nullptr, nullptr, nullptr);
        const size_t converted = iconv(m_out, &from, &fromLeft, &to, &toLeft);
        const int error = errno;
        *inlen = int(from - reinterpret_cast<const char*>(in));
        *outlen = int(to - reinterpret_cast<char*>(out));
        if (converted == size_t(-1))
            return error == E2BIG ? -1 : -2;
        return other ? -2 : *outlen;
    }

private:
    // The code point of the UTF-8 character of `n` bytes at `in`.
    static char32_t codeAt(const unsigned char* in, qsizetype n)
    {
        if (n == 2)
            return char32_t(((in[0] & 0x1F) << 6) | (in[1] & 0x3F));
        if (n == 3)
            return char32_t(((in[0] & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
        return char32_t(((in[0] & 0x07) << 18) | ((in[1] & 0x3F) << 12) | ((in[2] & 0x3F) << 6) | (in[3] & 0x3F));
    }

    iconv_t m_out;
    iconv_t m_back;
    std::array<Form, 0x10000> m_known{};
};

Cp932Writer& cp932Writer()
{
    thread_local Cp932Writer writer;
    return writer;
}

int cp932AsTyped(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    return cp932Writer().convert(out, outlen, in, inlen);
}

// Whether the Shift_JIS writer writes `text` as itself, without a reference: the one rule of the names and comments it
// can write, which the open of a settings file asks too (XmlShiftJisUnwritable).
bool writtenAsTyped(const QString& text)
{
    return cp932Writer().writesAsItself(text.toUtf8());
}

// The name of the converter a writer of `encoding` writes with: kCp932AsTyped for Shift_JIS, or the name itself.
QByteArray outputEncodingName(const QString& encoding)
{
    return isShiftJisName(encoding) ? QByteArray(kCp932AsTyped) : encoding.toUtf8();
}

// The names of the start tags and their attributes in the held text of an element (XmlKept::Held, the one text
// written as it stands), and its comments: as a pruned read writes it, every "<" begins a tag or a comment (a text's is
// a reference), a start tag's name ends at a blank, "/" or ">", each attribute follows one blank and its name ends at
// its "=", its value quoted with '"' (one inside written as a reference). An end tag repeats the name of its start tag.
struct HeldMarkup {
    QStringList names;
    QStringList comments; // their texts, without "<!--" and "-->"
};
HeldMarkup heldMarkup(const xmlChar* held)
{
    HeldMarkup markup;
    const char* p = reinterpret_cast<const char*>(held);
    const auto nameUpTo = [&p](const char* ends) {
        const char* from = p;
        p += std::strcspn(p, ends);
        return QString::fromUtf8(from, p - from);
    };
    while ((p = std::strchr(p, '<'))) {
        ++p;
        if (*p == '/')
            continue;
        if (std::strncmp(p, "!--", 3) == 0) {
            // A comment held with the element ("<!--" to "-->"): a "<" inside it is its text.
            const char* from = p + 3;
            p = std::strstr(from, "-->");
            if (!p)
                return markup;
            markup.comments << QString::fromUtf8(from, p - from);
            continue;
        }
        markup.names << nameUpTo(" />");
        while (*p == ' ') {
            ++p;
            markup.names << nameUpTo("=");
            if (*p == '=')
                ++p;
            if (*p == '"')
                p = std::strchr(p + 1, '"');
            if (!p)
                return markup;
            ++p;
        }
    }
    return markup;
}

// The first name (of an element or an attribute, those of held text too), CDATA section, comment or processing
// instruction below `n` (`n`'s own name when `ownName`) that the output cannot hold as it is: names, CDATA sections,
// comments and instructions cannot fall back to character references, and a text the output encoding cannot hold there
// would make the output unreadable or other than it was. "" when there is none. `encodable` tells whether a text can
// be held.
QString firstUnencodable(xmlNodePtr n, const std::function<bool(const QString&)>& encodable, bool ownName = true)
{
    if (n->type == XML_ELEMENT_NODE) {
        const QString name = qualifiedName(n->name, n->ns);
        if (ownName && !encodable(name))
            return name;
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            const QString an = qualifiedName(a->name, a->ns);
            if (!encodable(an))
                return an;
        }
    } else if (n->type == XML_CDATA_SECTION_NODE) {
        if (!encodable(fromXml(n->content)))
            return QStringLiteral("CDATA");
    } else if (n->type == XML_COMMENT_NODE) {
        if (const QString comment = fromXml(n->content); !encodable(comment))
            return QStringLiteral("<!--") + comment + QStringLiteral("-->");
    } else if (n->type == XML_PI_NODE) {
        if (const QString target = fromXml(n->name), content = fromXml(n->content);
            !encodable(target) || !encodable(content))
            return QStringLiteral("<?") + target + QLatin1Char(' ') + content + QStringLiteral("?>");
    } else if (n->type == XML_TEXT_NODE && n->name == xmlStringTextNoenc && n->content) {
        // Held text holds the tags of the elements inside its element, written as they stand: their names as an
        // element's are (its texts and values take references as any other), and its comments as they came.
        const HeldMarkup markup = heldMarkup(n->content);
        for (const QString& name : markup.names) {
            if (!encodable(name))
                return name;
        }
        for (const QString& comment : markup.comments) {
            if (!encodable(comment))
                return QStringLiteral("<!--") + comment + QStringLiteral("-->");
        }
    }
    if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr c = n->children; c; c = c->next) {
            const QString found = firstUnencodable(c, encodable);
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

// What the output cannot hold is refused before anything is written (firstUnencodable).
void checkEncodable(xmlNodePtr n, bool jisX0208)
{
    const QString found = firstUnencodable(n, [jisX0208](const QString& text) {
        return jisX0208 ? platform::isShiftJisEncodable(text) : writtenAsTyped(text);
    });
    if (!found.isEmpty())
        throw XmlError(QStringLiteral("出力の文字コードで表せない文字があります。(") + found + QLatin1Char(')'));
}

// While a tree is written with its tags on lines of their own (XmlWriteOptions::tagLines), what no line break may go
// into stands between the marks kHeldBegins and kHeldEnds (bytes no character of the output encodings holds and XML
// does not allow), so that the lines are broken outside it only: each held text (written as it stands), the text of
// each comment, CDATA section and processing instruction (which may hold "><" as their own text), and the contents
// of each element under xml:space="preserve" or holding a text beside its elements (where a line break is a text of
// its own). Everything is put back as it was when the writing ends.
constexpr char kHeldBegins = '\x01';
constexpr char kHeldEnds = '\x02';
class HeldMarks {
public:
    explicit HeldMarks(xmlNodePtr top) { mark(top); }
    ~HeldMarks()
    {
        for (const auto& [node, content] : m_marked) {
            xmlFree(node->content);
            node->content = content;
        }
        for (xmlNodePtr added : m_added) {
            xmlUnlinkNode(added);
            xmlFreeNode(added);
        }
    }
    HeldMarks(const HeldMarks&) = delete;
    HeldMarks& operator=(const HeldMarks&) = delete;

private:
    void mark(xmlNodePtr n)
    {
        switch (n->type) {
        case XML_TEXT_NODE:
            if (n->name == xmlStringTextNoenc)
                markContent(n);
            return;
        case XML_COMMENT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_PI_NODE:
            markContent(n);
            return;
        case XML_ELEMENT_NODE: {
            xmlChar* space = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("space"), XML_XML_NAMESPACE);
            const bool preserve = space && xmlStrEqual(space, reinterpret_cast<const xmlChar*>("preserve"));
            xmlFree(space);
            // Text beside elements (mixed content) keeps the blanks next to it too, as the reader takes them.
            bool mixed = false;
            for (xmlNodePtr c = n->children; c && !mixed; c = c->next)
                mixed = (c->type == XML_TEXT_NODE && c->name != xmlStringTextNoenc) || c->type == XML_CDATA_SECTION_NODE;
            if (preserve || mixed) {
                if (n->children) {
                    link(n, markText(kHeldBegins), true);
                    link(n, markText(kHeldEnds), false);
                }
                return; // nothing inside it is broken
            }
            break;
        }
        case XML_DOCUMENT_NODE:
            break;
        default:
            return;
        }
        for (xmlNodePtr c = n->children; c; c = c->next)
            mark(c);
    }
    void markContent(xmlNodePtr n)
    {
        if (!n->content)
            return;
        const int length = xmlStrlen(n->content);
        auto* marked = static_cast<xmlChar*>(xmlMalloc(size_t(length) + 3));
        if (!marked)
            throw XmlError(QStringLiteral("メモリが不足しています。"));
        marked[0] = xmlChar(kHeldBegins);
        std::memcpy(marked + 1, n->content, size_t(length));
        marked[length + 1] = xmlChar(kHeldEnds);
        marked[length + 2] = 0;
        m_marked.push_back({n, n->content});
        n->content = marked;
    }
    // A text written as it stands holding one mark.
    static xmlNodePtr markText(char mark)
    {
        const char text[2] = {mark, 0};
        xmlNodePtr t = xmlNewTextLen(reinterpret_cast<const xmlChar*>(text), 1);
        if (!t)
            throw XmlError(QStringLiteral("メモリが不足しています。"));
        t->name = xmlStringTextNoenc;
        return t;
    }
    // `t` made the first (or last) child of `parent` by hand: libxml2's own insertions merge a text with a text next to
    // it, and the mark must stay a node of its own, to be taken out again.
    void link(xmlNodePtr parent, xmlNodePtr t, bool first)
    {
        t->parent = parent;
        t->doc = parent->doc;
        if (first) {
            t->next = parent->children;
            parent->children->prev = t;
            parent->children = t;
        } else {
            t->prev = parent->last;
            parent->last->next = t;
            parent->last = t;
        }
        m_added.push_back(t);
    }
    std::vector<std::pair<xmlNodePtr, xmlChar*>> m_marked;
    std::vector<xmlNodePtr> m_added;
};

// `body` as written with marks, each tag on a line of its own outside what is marked, the marks left out.
QByteArray tagLinesOf(const QByteArray& body)
{
    QByteArray out;
    out.reserve(body.size() + body.size() / 8);
    int marked = 0;
    char last = 0;
    for (const char c : body) {
        if (c == kHeldBegins || c == kHeldEnds) {
            marked += c == kHeldBegins ? 1 : -1;
            last = 0; // no break before what is marked, nor between it and what follows at once
            continue;
        }
        if (marked == 0 && c == '<' && last == '>')
            out += '\n';
        out += c;
        last = marked == 0 ? c : 0;
    }
    return out;
}

// Serialises a document (node == nullptr) or one node.
QByteArray serialize(const std::shared_ptr<DocHolder>& holder, xmlNodePtr node, const XmlWriteOptions& options)
{
    InitXml();
    if (!holder)
        return {};
    const bool shiftJis = isShiftJisName(options.encoding);
    // JIS X 0208 alone: written as UTF-8, then every character that form lacks as a reference.
    const bool jisX0208 = shiftJis && options.jisX0208;
    const QByteArray encoding = jisX0208 ? QByteArray("UTF-8") : outputEncodingName(options.encoding);
    if (shiftJis) // UTF-8 holds every character
        checkEncodable(node ? node : reinterpret_cast<xmlNodePtr>(holder->doc), jisX0208);
    std::optional<HeldMarks> marks;
    if (options.tagLines)
        marks.emplace(node ? node : reinterpret_cast<xmlNodePtr>(holder->doc));
    xmlBufferPtr buffer = xmlBufferCreate();
    int saveOptions = XML_SAVE_NO_DECL | XML_SAVE_AS_XML;
    if (options.indent)
        saveOptions |= XML_SAVE_FORMAT;
    ErrorCapture capture;
    xmlTreeIndentString = "\t"; // indented output uses tabs, as the installation's files do
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buffer, encoding.constData(), saveOptions);
    if (!ctxt) {
        xmlBufferFree(buffer);
        throw XmlError(QStringLiteral("出力の文字コードを扱えません。(") + options.encoding + QLatin1Char(')'));
    }
    // With the document's own encoding unset, libxml2 writes every non-ASCII character of attribute values as a
    // character reference; give it the output encoding while writing.
    xmlDocPtr doc = holder->doc;
    const xmlChar* savedEncoding = doc->encoding;
    doc->encoding = xmlStrdup(X(encoding));
    long rc = 0;
    if (node)
        rc = xmlSaveTree(ctxt, node);
    else
        rc = xmlSaveDoc(ctxt, doc);
    xmlSaveClose(ctxt);
    xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = savedEncoding;
    QByteArray body(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    if (rc < 0)
        throw XmlError(QStringLiteral("XML を書き出せません。") + capture.message);
    marks.reset();
    if (jisX0208)
        body = platform::toShiftJisXml(QString::fromUtf8(body));
    if (options.tagLines)
        body = tagLinesOf(body);

    QByteArray out;
    if (!options.declaration.isEmpty())
        out = options.declaration.toUtf8() + "\n"; // the declaration is ASCII
    out += body;
    if (!out.endsWith('\n'))
        out += '\n';
    if (options.crlf) {
        QByteArray crlf;
        crlf.reserve(out.size() + out.size() / 16);
        for (qsizetype i = 0; i < out.size(); ++i) {
            const char c = out.at(i);
            if (c == '\n' && (i == 0 || out.at(i - 1) != '\r'))
                crlf += '\r';
            crlf += c;
        }
        out = crlf;
    }
    return out;
}

std::shared_ptr<DocHolder> holderOf(xmlDocPtr doc)
{
    return doc ? std::make_shared<DocHolder>(doc) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Initialisation

void InitXml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Windows writes "Shift_JIS" as code page 932 (NEC and IBM extensions, U+FF5E for the wave dash).
        for (const char* alias : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "X-SJIS", "MS_KANJI", "CSSHIFTJIS", "WINDOWS-31J"})
            xmlAddEncodingAlias("CP932", alias);
        xmlNewCharEncodingHandler(kCp932AsTyped, nullptr, cp932AsTyped);
        g_defaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(guardedEntityLoader);
    });
}

XmlLocalDtdScope::XmlLocalDtdScope()
    : m_previous(t_allowLocalDtd)
{
    InitXml();
    t_allowLocalDtd = true;
}

XmlLocalDtdScope::~XmlLocalDtdScope()
{
    t_allowLocalDtd = m_previous;
}

// ---------------------------------------------------------------------------------------------------------------
// XmlNode

XmlNode::XmlNode(std::shared_ptr<DocHolder> doc, xmlNodePtr node)
    : m_doc(std::move(doc))
    , m_node(node)
{
}

XmlNode XmlNode::wrap(xmlNodePtr node) const
{
    return node ? XmlNode(m_doc, node) : XmlNode();
}

XmlNodeKind XmlNode::kind() const
{
    if (!m_node)
        return XmlNodeKind::None;
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
        return XmlNodeKind::Element;
    case XML_ATTRIBUTE_NODE:
        return XmlNodeKind::Attribute;
    case XML_TEXT_NODE:
        return XmlNodeKind::Text;
    case XML_CDATA_SECTION_NODE:
        return XmlNodeKind::CData;
    case XML_COMMENT_NODE:
        return XmlNodeKind::Comment;
    case XML_PI_NODE:
        return XmlNodeKind::ProcessingInstruction;
    case XML_DOCUMENT_NODE:
        return XmlNodeKind::Document;
    case XML_DTD_NODE:
    case XML_DOCUMENT_TYPE_NODE:
        return XmlNodeKind::DocumentType;
    default:
        return XmlNodeKind::Other;
    }
}

QString XmlNode::name() const
{
    if (!m_node)
        return {};
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
        return qualifiedName(m_node->name, m_node->ns);
    case XML_ATTRIBUTE_NODE:
        return qualifiedName(m_node->name, reinterpret_cast<xmlAttrPtr>(m_node)->ns);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    default:
        return fromXml(m_node->name);
    }
}

QString XmlNode::text() const
{
    if (!m_node)
        return {};
    return takeXml(xmlNodeGetContent(m_node));
}

void XmlNode::setText(const QString& text)
{
    if (!m_node)
        return;
    const QByteArray utf8 = xmlSafeUtf8(text);
    switch (m_node->type) {
    case XML_ELEMENT_NODE: {
        // Keep the old children as detached nodes: handles to them stay valid.
        while (xmlNodePtr c = m_node->children) {
            xmlUnlinkNode(c);
            m_doc->adopt(c);
        }
        if (!utf8.isEmpty()) {
            xmlNodePtr t = xmlNewDocTextLen(m_doc->doc, X(utf8), utf8.size());
            linkChild(m_node, t, nullptr);
        }
        break;
    }
    case XML_ATTRIBUTE_NODE: {
        auto* a = reinterpret_cast<xmlAttrPtr>(m_node);
        if (a->parent)
            xmlSetNsProp(a->parent, a->ns, a->name, X(utf8));
        break;
    }
    default:
        xmlNodeSetContent(m_node, nullptr);
        xmlNodeAddContentLen(m_node, X(utf8), utf8.size());
        break;
    }
}

QString XmlNode::systemId() const
{
    if (!m_node || m_node->type != XML_DTD_NODE)
        return {};
    return fromXml(reinterpret_cast<xmlDtdPtr>(m_node)->SystemID);
}

QString XmlNode::publicId() const
{
    if (!m_node || m_node->type != XML_DTD_NODE)
        return {};
    return fromXml(reinterpret_cast<xmlDtdPtr>(m_node)->ExternalID);
}

QString XmlNode::attribute(const QString& name) const
{
    if (xmlAttrPtr a = findAttribute(m_node, name))
        return takeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
    if (xmlNsPtr ns = findNamespaceDeclaration(m_node, name))
        return fromXml(ns->href);
    return {};
}

bool XmlNode::hasAttribute(const QString& name) const
{
    return findAttribute(m_node, name) || findNamespaceDeclaration(m_node, name);
}

void XmlNode::setAttribute(const QString& name, const QString& value)
{
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return;
    const QByteArray v = xmlSafeUtf8(value);
    if (name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"))) {
        if (xmlNsPtr ns = findNamespaceDeclaration(m_node, name)) {
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = xmlStrdup(X(v));
        } else {
            const QByteArray prefix = name == QLatin1String("xmlns") ? QByteArray() : name.mid(6).toUtf8();
            xmlNewNs(m_node, X(v), prefix.isEmpty() ? nullptr : X(prefix));
        }
        return;
    }
    if (xmlValidateQName(X(name.toUtf8()), 0) != 0)
        throw XmlError(QStringLiteral("属性名が正しくありません。(") + name + QLatin1Char(')'));
    if (xmlAttrPtr a = findAttribute(m_node, name)) {
        xmlSetNsProp(m_node, a->ns, a->name, X(v));
        return;
    }
    QString prefix, local;
    splitQName(name, prefix, local);
    if (!prefix.isEmpty()) {
        if (xmlNsPtr ns = xmlSearchNs(m_node->doc, m_node, X(prefix.toUtf8()))) {
            xmlSetNsProp(m_node, ns, X(local.toUtf8()), X(v));
            return;
        }
    }
    xmlSetProp(m_node, X(name.toUtf8()), X(v));
}

void XmlNode::setParsedAttribute(const QString& name, const QString& value)
{
    if (!m_node || m_node->type != XML_ELEMENT_NODE || name.isEmpty())
        return;
    // A namespace declaration, or a prefixed name a namespace takes, as setAttribute sets it; any other name the
    // parser took as it stands.
    const QByteArray n = name.toUtf8();
    if (name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"))
        || (name.contains(QLatin1Char(':')) && xmlValidateQName(X(n), 0) == 0)) {
        setAttribute(name, value);
        return;
    }
    xmlSetProp(m_node, X(n), X(xmlSafeUtf8(value)));
}

void XmlNode::removeAttribute(const QString& name)
{
    if (xmlAttrPtr a = findAttribute(m_node, name)) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(a));
        m_doc->adopt(reinterpret_cast<xmlNodePtr>(a));
    }
}

QList<QPair<QString, QString>> XmlNode::attributes() const
{
    QList<QPair<QString, QString>> out;
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return out;
    for (xmlAttrPtr a = m_node->properties; a; a = a->next)
        out << qMakePair(qualifiedName(a->name, a->ns), takeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a))));
    return out;
}

XmlNode XmlNode::parent() const
{
    return m_node ? wrap(m_node->parent) : XmlNode();
}

XmlNode XmlNode::firstChild() const
{
    return m_node && m_node->type != XML_ATTRIBUTE_NODE ? wrap(m_node->children) : XmlNode();
}

XmlNode XmlNode::lastChild() const
{
    return m_node && m_node->type != XML_ATTRIBUTE_NODE ? wrap(m_node->last) : XmlNode();
}

XmlNode XmlNode::nextSibling() const
{
    return m_node ? wrap(m_node->next) : XmlNode();
}

XmlNode XmlNode::previousSibling() const
{
    return m_node ? wrap(m_node->prev) : XmlNode();
}

QList<XmlNode> XmlNode::childNodes() const
{
    QList<XmlNode> out;
    for (XmlNode c = firstChild(); c; c = c.nextSibling())
        out << c;
    return out;
}

int XmlNode::childNodeCount() const
{
    int n = 0;
    for (XmlNode c = firstChild(); c; c = c.nextSibling())
        ++n;
    return n;
}

QList<XmlNode> XmlNode::childElements(const QString& name) const
{
    QList<XmlNode> out;
    for (XmlNode c = firstChild(); c; c = c.nextSibling())
        if (c.isElement() && (name.isEmpty() || c.name() == name))
            out << c;
    return out;
}

XmlNode XmlNode::firstChildElement(const QString& name) const
{
    for (XmlNode c = firstChild(); c; c = c.nextSibling())
        if (c.isElement() && (name.isEmpty() || c.name() == name))
            return c;
    return {};
}

XmlNode XmlNode::insertBefore(const XmlNode& child, const XmlNode& before)
{
    if (!m_node || !child.m_node)
        return {};
    if (m_node->type != XML_ELEMENT_NODE && m_node->type != XML_DOCUMENT_NODE)
        throw XmlError(QStringLiteral("このノードには子ノードを追加できません。"));
    if (before.m_node && before.m_node->parent != m_node)
        throw XmlError(QStringLiteral("挿入位置のノードが子ノードではありません。"));
    xmlNodePtr c = child.m_node;
    if (c->type == XML_ATTRIBUTE_NODE || c->type == XML_DOCUMENT_NODE)
        throw XmlError(QStringLiteral("このノードは子ノードにできません。"));
    if (child.m_doc != m_doc) {
        c = xmlDocCopyNode(c, m_doc->doc, 1);
        if (!c)
            throw XmlError(QStringLiteral("ノードを複写できません。"));
    } else {
        // A node without children is above no other: the walk up from here (as long as the tree is deep) is
        // spared for the nodes a reader builds one at a time.
        if (c->children ? isAncestorOrSelf(c, m_node) : c == m_node)
            throw XmlError(QStringLiteral("ノードを自分の下には移せません。"));
        if (c == before.m_node)
            return child;
        xmlUnlinkNode(c);
    }
    if (m_node->type == XML_DOCUMENT_NODE && c->type == XML_ELEMENT_NODE
        && xmlDocGetRootElement(m_doc->doc) != nullptr) {
        m_doc->adopt(c);
        throw XmlError(QStringLiteral("文書要素は一つしか置けません。"));
    }
    linkChild(m_node, c, before.m_node);
    m_doc->attach(c);
    return wrap(c);
}

XmlNode XmlNode::appendChild(const XmlNode& child)
{
    return insertBefore(child, XmlNode());
}

XmlNode XmlNode::replaceChild(const XmlNode& newChild, const XmlNode& oldChild)
{
    if (!m_node || !oldChild.m_node || oldChild.m_node->parent != m_node)
        return {};
    if (newChild.m_node == oldChild.m_node)
        return oldChild;
    if (m_node->type == XML_DOCUMENT_NODE && oldChild.isElement()) {
        XmlDocument d(m_doc);
        d.setDocumentElement(newChild);
        return oldChild;
    }
    insertBefore(newChild, oldChild);
    return removeChild(oldChild);
}

XmlNode XmlNode::removeChild(const XmlNode& child)
{
    if (!m_node || !child.m_node || child.m_node->parent != m_node || child.m_node->type == XML_ATTRIBUTE_NODE)
        return {};
    xmlUnlinkNode(child.m_node);
    m_doc->adopt(child.m_node);
    return child;
}

XmlNode XmlNode::appendElement(const QString& name, const QString& text)
{
    if (!m_node)
        return {};
    XmlNode e = XmlDocument(m_doc).createElement(name);
    if (!text.isEmpty())
        e.setText(text);
    return appendChild(e);
}

XmlNode XmlNode::cloneNode(bool deep) const
{
    if (!m_node)
        return {};
    xmlNodePtr c = xmlDocCopyNode(m_node, m_doc->doc, deep ? 1 : 2);
    if (!c)
        return {};
    m_doc->adopt(c);
    return wrap(c);
}

XmlDocument XmlNode::ownerDocument() const
{
    return XmlDocument(m_doc);
}

QList<XmlNode> XmlNode::selectNodes(const QString& xpath, const XPathVariables& variables) const
{
    return runSelection(m_doc, m_node, xpath, variables, [this](xmlNodePtr n) { return wrap(n); });
}

XmlNode XmlNode::selectSingleNode(const QString& xpath, const XPathVariables& variables) const
{
    const QList<XmlNode> nodes = selectNodes(xpath, variables);
    return nodes.isEmpty() ? XmlNode() : nodes.first();
}

QString XmlNode::xml() const
{
    if (!m_node)
        return {};
    XmlWriteOptions o;
    o.encoding = QStringLiteral("UTF-8");
    o.crlf = false;
    QByteArray b = m_node->type == XML_DOCUMENT_NODE ? serialize(m_doc, nullptr, o) : serialize(m_doc, m_node, o);
    if (b.endsWith('\n'))
        b.chop(1);
    return QString::fromUtf8(b);
}

// ---------------------------------------------------------------------------------------------------------------
// XmlDocument

XmlDocument XmlDocument::create()
{
    InitXml();
    return XmlDocument(holderOf(xmlNewDoc(BAD_CAST "1.0")));
}

namespace xmlimpl {

std::optional<QByteArray> readFileBytes(const QString& path, XmlParseError* error, qint64 maxBytes)
{
    // Only a regular file of a sane size is read: a device or a pipe would never end (or never begin).
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    std::optional<QByteArray> bytes = platform::readOutsideFile(path, &refusal, platform::OutsideFileLimits{maxBytes});
    if (!bytes && error) {
        *error = XmlParseError();
        error->reason = platform::outsideFileRefusalText(refusal);
    }
    return bytes;
}

xmlDocPtr parseBytes(const QByteArray& bytes, XmlParseError* error, const QString& baseName, const char* encoding,
                     qint64 mostNodes)
{
    InitXml();
    if (error)
        *error = XmlParseError();
    ErrorCapture capture;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (error)
            error->reason = QStringLiteral("XML パーサを準備できません。");
        return {};
    }
    if (const std::optional<CapturedError> crowded = CrowdedTag(bytes, mostNodes)) {
        xmlFreeParserCtxt(ctxt);
        if (error) {
            error->reason = crowded->message;
            error->line = crowded->line;
            error->code = crowded->code;
            error->srcText = sourceLine(bytes, crowded->line, encoding != nullptr);
        }
        return {};
    }
    EntityRefusal refusal;
    ctxt->_private = &refusal;
    ctxt->sax->entityDecl = onEntityDecl;
    ctxt->sax->unparsedEntityDecl = onUnparsedEntityDecl;
    ctxt->sax->reference = onReference;
    const QByteArray url = baseName.toUtf8();
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()),
                                      url.isEmpty() ? nullptr : url.constData(), encoding, kParseOptions);
    if (refusal.refused) {
        capture.has = true;
        capture.message = refusal.reason;
        capture.line = refusal.line;
        capture.column = 0;
        capture.code = XML_ERR_USER_STOP;
    }
    bool wellFormed = ctxt->wellFormed != 0 && !refusal.refused;
    // The parser takes a NUL for the end of its input: bytes after the document element that begin with one would
    // be left unread and the rest of a damaged file taken for a whole one. They refuse the document as any other
    // bytes there do, with the words and the place the streamed read gives them.
    if (doc && wellFormed && ctxt->input && ctxt->input->cur < ctxt->input->end) {
        wellFormed = false;
        capture.has = true;
        capture.message = QStringLiteral("Extra content at the end of the document");
        capture.line = ctxt->input->line;
        capture.column = ctxt->input->col;
        capture.code = XML_ERR_DOCUMENT_END;
    }
    // Bytes the converter of the declared encoding could not turn into characters are left in the input's raw buffer:
    // after the document element the parser takes the end of what was converted for the end of the file.
    if (doc && wellFormed && BytesLeftUnconverted(ctxt->input)) {
        wellFormed = false;
        capture.has = true;
        capture.message = UnreadableBytesText();
        capture.line = 0;
        capture.column = 0;
        capture.code = XML_I18N_CONV_FAILED;
    }
    if (!capture.has) {
        if (xmlErrorPtr last = xmlCtxtGetLastError(ctxt); last && last->code != XML_ERR_OK) {
            capture.has = true;
            capture.message = QString::fromUtf8(last->message ? last->message : "").trimmed();
            capture.line = last->line;
            capture.column = last->int2;
            capture.code = last->code;
        }
    }
    xmlFreeParserCtxt(ctxt);
    if (!doc || !wellFormed || !xmlDocGetRootElement(doc)) {
        if (doc)
            xmlFreeDoc(doc);
        if (error) {
            const QString limit = capture.has ? ParserLimitText(capture) : QString();
            error->reason = !limit.isEmpty() ? limit : capture.has ? capture.message : QStringLiteral("文書要素がありません。");
            error->line = capture.line;
            error->column = capture.column;
            error->code = capture.code;
            error->srcText = sourceLine(bytes, capture.line, encoding != nullptr);
        }
        return {};
    }
    stripBlankTexts(reinterpret_cast<xmlNodePtr>(doc));
    return doc;
}
int DeepestElements()
{
    return int(xmlParserMaxDepth) + 1;
}

QString TooDeepText()
{
    return QStringLiteral("Excessive depth in document: %1 use XML_PARSE_HUGE option").arg(xmlParserMaxDepth);
}

std::optional<CapturedError> CrowdedTag(QByteArrayView bytes, qint64 mostNodes)
{
    return CrowdedTagScan(mostNodes).feed(bytes, true);
}

bool CrowdedTagScan::closes(QByteArrayView piece, qsizetype i, QByteArrayView end) const
{
    for (qsizetype k = 1; k < end.size(); ++k) {
        const qsizetype at = i - k;
        const char c = at >= 0 ? piece[at] : at >= -2 ? m_before[2 + at] : 0;
        if (c != end[end.size() - 1 - k])
            return false;
    }
    return true;
}

void CrowdedTagScan::typeByte(char c)
{
    if (m_quote) {
        if (c == m_quote)
            m_quote = 0;
    } else if (c == '"' || c == '\'') {
        m_quote = c;
    } else if (c == '<') {
        m_state = State::TypeMarkup; // a comment inside the document type when "!--" follows
        m_markup.truncate(0);
        m_markup += '<';
    } else if (c == '[') {
        ++m_brackets;
    } else if (c == ']') {
        --m_brackets;
    } else if (c == '>' && m_brackets <= 0) {
        m_state = State::Text;
    }
}

std::optional<CapturedError> CrowdedTagScan::feed(QByteArrayView piece, bool last)
{
    const char* const data = piece.data();
    const qsizetype size = piece.size();
    // The next `c` from i on (size when there is none): the long runs of a file (quoted values, end tags, comments)
    // are passed over at memchr's speed, not a byte at a time.
    const auto next = [&](qsizetype i, char c) {
        const void* found = std::memchr(data + i, c, size_t(size - i));
        return found ? static_cast<const char*>(found) - data : size;
    };
    const auto linesBefore = [&](qsizetype end) { // line breaks of the piece before `end`
        qint64 n = 0;
        for (qsizetype i = next(0, '\n'); i < end; i = next(i + 1, '\n'))
            ++n;
        return n;
    };
    // One start tag or attribute more: the refusal once there are more than the document may hold.
    const auto countNode = [&](QByteArrayView, const auto& lines) -> std::optional<CapturedError> {
        if (m_mostNodes < 0 || ++m_nodes <= m_mostNodes)
            return std::nullopt;
        CapturedError refusal;
        refusal.has = true;
        refusal.message = XmlTooManyNodesText(m_mostNodes);
        refusal.line = int(m_tagLine ? m_tagLine : 1 + m_lines + lines(m_tagStart));
        refusal.code = XML_ERR_INTERNAL_ERROR;
        return refusal;
    };
    const QByteArrayView comment("<!--");
    const QByteArrayView cdata("<![CDATA[");
    for (qsizetype i = 0; i < size; ++i) {
        switch (m_state) {
        case State::Text:
            i = next(i, '<');
            if (i == size)
                break;
            m_tagStart = i;
            m_tagLine = 0;
            // Most of a file's tags start or end an element: the other kinds are looked for only after "<!" or "<?".
            if (i + 1 < size && data[i + 1] == '/') {
                m_state = State::EndTag;
                ++i;
            } else if (i + 1 < size && data[i + 1] != '!' && data[i + 1] != '?') {
                m_state = State::StartTag;
                m_quote = 0;
                m_attributes = 0;
                if (const std::optional<CapturedError> large = countNode(piece, linesBefore))
                    return large;
            } else {
                m_state = State::Markup;
                m_markup.truncate(0);
                m_markup += '<';
            }
            break;
        case State::Markup: {
            // "<!--", "<![CDATA[", "<?", "<!" (the document type), "</", or else a start tag.
            const char c = data[i];
            m_markup += c;
            if (m_markup.size() == 2 && c != '!') {
                if (c == '?') {
                    m_state = State::Instruction;
                } else if (c == '/') {
                    m_state = State::EndTag;
                } else {
                    m_state = State::StartTag;
                    m_quote = 0;
                    m_attributes = 0;
                    --i; // the byte after '<' is the tag's
                    if (const std::optional<CapturedError> large = countNode(piece, linesBefore))
                        return large;
                }
            } else if (m_markup == comment) {
                m_state = State::Comment;
            } else if (m_markup == cdata) {
                m_state = State::CData;
            } else if (!comment.startsWith(m_markup) && !cdata.startsWith(m_markup)) {
                // The document type: what followed "<!" is its first bytes.
                m_state = State::DocumentType;
                m_quote = 0;
                m_brackets = 0;
                const QByteArray after = m_markup.mid(2);
                for (const char b : after)
                    typeByte(b);
            }
            break;
        }
        case State::TypeMarkup: {
            const char c = data[i];
            m_markup += c;
            if (m_markup == comment) {
                m_state = State::TypeComment;
            } else if (!comment.startsWith(m_markup)) {
                m_state = State::DocumentType;
                const QByteArray after = m_markup.mid(1);
                for (const char b : after)
                    typeByte(b);
            }
            break;
        }
        case State::StartTag: {
            // The tag to its end (or the piece's), its counts held in locals while its bytes are read.
            char quote = m_quote;
            int attributes = m_attributes;
            for (; i < size; ++i) {
                if (quote) {
                    i = next(i, quote);
                    if (i == size)
                        break;
                    quote = 0;
                    continue;
                }
                const char c = data[i];
                if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (const std::optional<CapturedError> large = countNode(piece, linesBefore))
                        return large;
                    if (++attributes > kMostAttributes) {
                        CapturedError refusal;
                        refusal.has = true;
                        refusal.message =
                            QStringLiteral("一つの要素に属性が %1 を超えてあります。").arg(kMostAttributes);
                        refusal.line = int(m_tagLine ? m_tagLine : 1 + m_lines + linesBefore(m_tagStart));
                        refusal.code = XML_ERR_INTERNAL_ERROR;
                        return refusal;
                    }
                } else if (c == '>') {
                    m_state = State::Text;
                    break;
                }
            }
            m_quote = quote;
            m_attributes = attributes;
            break;
        }
        case State::EndTag:
            i = next(i, '>');
            if (i < size)
                m_state = State::Text;
            break;
        case State::Comment:
        case State::CData:
        case State::Instruction:
        case State::TypeComment: {
            i = next(i, '>');
            if (i == size)
                break;
            const QByteArrayView end = m_state == State::CData ? "]]>" : m_state == State::Instruction ? "?>" : "-->";
            if (closes(piece, i, end))
                m_state = m_state == State::TypeComment ? State::DocumentType : State::Text;
            break;
        }
        case State::DocumentType: typeByte(data[i]); break;
        }
    }
    if (!last) {
        // What the next piece needs of this one: the line a start tag begun here begins on, the line breaks, the last
        // two bytes.
        if ((m_state == State::Markup || m_state == State::StartTag) && !m_tagLine)
            m_tagLine = 1 + m_lines + linesBefore(m_tagStart);
        m_lines += linesBefore(size);
        if (size >= 2) {
            m_before[0] = data[size - 2];
            m_before[1] = data[size - 1];
        } else if (size == 1) {
            m_before[0] = m_before[1];
            m_before[1] = data[0];
        }
    }
    return std::nullopt;
}

} // namespace xmlimpl

int XmlDeepestElements()
{
    return xmlimpl::DeepestElements();
}

QString XmlTooManyNodesText(qint64 mostNodes)
{
    return QStringLiteral("要素と属性が多すぎます。(読み込めるのは %1 個までです)").arg(mostNodes);
}

QString XmlTooDeepText(int mostLevels)
{
    return QStringLiteral("要素の入れ子が深すぎます。(読み込めるのは %1 段までです)").arg(mostLevels);
}

QString XmlNameTooLongText()
{
    return QStringLiteral("名前が長すぎます。(読み込めるのは %1 文字までです)").arg(XML_MAX_NAME_LENGTH);
}

QString XmlValueTooLongText()
{
    static_assert(XML_MAX_TEXT_LENGTH == XML_MAX_LOOKUP_LIMIT, "one bound for a value and for a tag");
    return QStringLiteral("値、コメント、CDATA セクションまたはタグが長すぎます。(読み込めるのは一つ %1 バイトまでです)")
        .arg(XML_MAX_TEXT_LENGTH);
}

QString xmlimpl::ParserLimitText(const CapturedError& error)
{
    if (error.code == XML_ERR_NAME_TOO_LONG)
        return XmlNameTooLongText();
    // The parser's own words where it stops at XML_MAX_TEXT_LENGTH or XML_MAX_LOOKUP_LIMIT.
    for (const char* words : {"AttValue length too long", "too big found", "Huge input lookup", "huge text node"}) {
        if (error.message.contains(QLatin1String(words)))
            return XmlValueTooLongText();
    }
    return QString();
}

QString xmlimpl::UnreadableBytesText()
{
    return QStringLiteral("宣言された文字コードの文字ではないバイトがあります。");
}

bool xmlimpl::BytesLeftUnconverted(xmlParserInputPtr input)
{
    return input && input->buf && input->buf->raw && xmlBufUse(input->buf->raw) > 0;
}

XmlDocument XmlDocument::parse(const QByteArray& bytes, XmlParseError* error, const QString& baseName,
                               qint64 mostNodes)
{
    return XmlDocument(holderOf(parseBytes(bytes, error, baseName, nullptr, mostNodes)));
}

XmlDocument XmlDocument::parseText(const QString& text, XmlParseError* error)
{
    return XmlDocument(holderOf(parseBytes(text.toUtf8(), error, QString(), "UTF-8")));
}

static_assert(XmlDocument::kMaxFileBytes == platform::kMaxOutsideFileBytes, "the XML files' limit is the gate's");

XmlDocument XmlDocument::load(const QString& path, XmlParseError* error, qint64 maxBytes, qint64 mostNodes)
{
    const std::optional<QByteArray> bytes = readFileBytes(path, error, maxBytes);
    return bytes ? parse(*bytes, error, path, mostNodes) : XmlDocument();
}

XmlNode XmlDocument::node() const
{
    return m_doc ? XmlNode(m_doc, reinterpret_cast<xmlNodePtr>(m_doc->doc)) : XmlNode();
}

XmlNode XmlDocument::documentElement() const
{
    if (!m_doc)
        return {};
    xmlNodePtr root = xmlDocGetRootElement(m_doc->doc);
    return root ? XmlNode(m_doc, root) : XmlNode();
}

XmlNode XmlDocument::setDocumentElement(const XmlNode& element)
{
    if (!m_doc || !element.m_node || element.m_node->type != XML_ELEMENT_NODE)
        return {};
    xmlNodePtr c = element.m_node;
    if (element.m_doc != m_doc) {
        c = xmlDocCopyNode(c, m_doc->doc, 1);
        if (!c)
            throw XmlError(QStringLiteral("ノードを複写できません。"));
    } else if (c == xmlDocGetRootElement(m_doc->doc)) {
        return element;
    } else {
        xmlUnlinkNode(c);
    }
    if (xmlNodePtr old = xmlDocSetRootElement(m_doc->doc, c))
        m_doc->adopt(old);
    m_doc->attach(c);
    xmlReconciliateNs(m_doc->doc, c);
    return XmlNode(m_doc, c);
}

XmlNode XmlDocument::createElement(const QString& name)
{
    if (!m_doc)
        return {};
    const QByteArray n = name.toUtf8();
    if (name.isEmpty() || xmlValidateQName(X(n), 0) != 0)
        throw XmlError(QStringLiteral("要素名が正しくありません。(") + name + QLatin1Char(')'));
    xmlNodePtr e = xmlNewDocNode(m_doc->doc, nullptr, X(n), nullptr);
    if (!e)
        throw XmlError(QStringLiteral("要素を作成できません。(") + name + QLatin1Char(')'));
    m_doc->adopt(e);
    return XmlNode(m_doc, e);
}

XmlNode XmlDocument::createParsedElement(const QString& name)
{
    if (!m_doc)
        return {};
    if (name.isEmpty())
        throw XmlError(QStringLiteral("要素名が正しくありません。(") + name + QLatin1Char(')'));
    const QByteArray n = name.toUtf8();
    xmlNodePtr e = xmlNewDocNode(m_doc->doc, nullptr, X(n), nullptr);
    if (!e)
        throw XmlError(QStringLiteral("要素を作成できません。(") + name + QLatin1Char(')'));
    m_doc->adopt(e);
    return XmlNode(m_doc, e);
}

XmlNode XmlDocument::createTextNode(const QString& text)
{
    if (!m_doc)
        return {};
    const QByteArray t = xmlSafeUtf8(text);
    xmlNodePtr n = xmlNewDocTextLen(m_doc->doc, X(t), t.size());
    m_doc->adopt(n);
    return XmlNode(m_doc, n);
}

XmlNode XmlDocument::importNode(const XmlNode& node, bool deep)
{
    if (!m_doc || !node.m_node)
        return {};
    xmlNodePtr c = xmlDocCopyNode(node.m_node, m_doc->doc, deep ? 1 : 2);
    if (!c)
        return {};
    m_doc->adopt(c);
    return XmlNode(m_doc, c);
}

QByteArray XmlDocument::toBytes(const XmlWriteOptions& options) const
{
    return serialize(m_doc, nullptr, options);
}

QByteArray XmlDocument::nodeToBytes(const XmlNode& node, const XmlWriteOptions& options)
{
    if (!node.m_node)
        return {};
    if (node.m_node->type == XML_DOCUMENT_NODE)
        return serialize(node.m_doc, nullptr, options);
    return serialize(node.m_doc, node.m_node, options);
}

bool XmlDocument::save(const QString& path, const XmlWriteOptions& options, QString* errorText) const
{
    if (!m_doc)
        return false;
    return platform::writeFileAtomic(path, toBytes(options), errorText);
}

QString XmlDocument::xml() const
{
    return node().xml();
}

QList<XmlNode> XmlDocument::selectNodes(const QString& xpath, const XPathVariables& variables) const
{
    return node().selectNodes(xpath, variables);
}

XmlNode XmlDocument::selectSingleNode(const QString& xpath, const XPathVariables& variables) const
{
    return node().selectSingleNode(xpath, variables);
}

bool XmlDocument::validateAgainstDtd(const QString& dtdPath, QString* error) const
{
    InitXml();
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_doc)
        return fail(QStringLiteral("文書がありません。"));
    XmlLocalDtdScope local;
    ErrorCapture capture;
    xmlDtdPtr dtd = xmlParseDTD(nullptr, X(QFile::encodeName(dtdPath)));
    if (!dtd)
        return fail(capture.has ? capture.message : QStringLiteral("DTD を読み込めません。(") + dtdPath + QLatin1Char(')'));
    xmlValidCtxtPtr ctxt = xmlNewValidCtxt();
    ctxt->error = nullptr;
    ctxt->warning = nullptr;
    const int valid = xmlValidateDtd(ctxt, m_doc->doc, dtd);
    xmlFreeValidCtxt(ctxt);
    xmlFreeDtd(dtd);
    if (valid == 1)
        return true;
    return fail(capture.has ? capture.message : QStringLiteral("DTD に合っていません。"));
}

_xmlDoc* XmlDocument::raw() const
{
    return m_doc ? m_doc->doc : nullptr;
}

// The output buffer of libxml2 that a tree's writer encodes through, with the sink behind it.
struct XmlEncoder::Output {
    Sink sink;
    xmlOutputBufferPtr buffer = nullptr;
    bool failed = false;
    bool closing = false; // what was not flushed goes nowhere

    static int onWrite(void* context, const char* bytes, int length)
    {
        auto* self = static_cast<Output*>(context);
        if (self->closing)
            return length;
        if (self->failed || !self->sink(QByteArrayView(bytes, length))) {
            self->failed = true;
            return -1;
        }
        return length;
    }
};

XmlEncoder::XmlEncoder(const QString& encoding, Sink sink) : d(std::make_unique<Output>())
{
    InitXml();
    d->sink = std::move(sink);
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(outputEncodingName(encoding).constData());
    if (!handler)
        throw XmlError(QStringLiteral("出力の文字コードを扱えません。(") + encoding + QLatin1Char(')'));
    d->buffer = xmlOutputBufferCreateIO(&Output::onWrite, nullptr, d.get(), handler);
    if (!d->buffer) {
        xmlCharEncCloseFunc(handler);
        throw XmlError(QStringLiteral("出力の文字コードを扱えません。(") + encoding + QLatin1Char(')'));
    }
}

XmlEncoder::~XmlEncoder()
{
    d->closing = true;
    ErrorCapture quiet;
    xmlOutputBufferClose(d->buffer);
}

bool XmlEncoder::write(QByteArrayView utf8)
{
    if (d->failed)
        return false;
    ErrorCapture quiet; // a sink that refuses is the writer's to tell
    if (!utf8.isEmpty() && xmlOutputBufferWrite(d->buffer, int(utf8.size()), utf8.data()) < 0)
        d->failed = true;
    return !d->failed;
}

bool XmlEncoder::flush()
{
    ErrorCapture quiet;
    if (!d->failed && xmlOutputBufferFlush(d->buffer) < 0)
        d->failed = true;
    return !d->failed;
}

QString XmlShiftJisUnwritable(const XmlNode& node, bool ownName)
{
    if (!node)
        return QString();
    return firstUnencodable(node.raw(), writtenAsTyped, ownName);
}

QString XmlSafeText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                clean += c;
                clean += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0x7F || u == 0xFFFE || u == 0xFFFF)
            continue;
        clean += c;
    }
    return clean;
}

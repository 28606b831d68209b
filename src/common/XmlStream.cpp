#include "common/XmlStream.h"

#include "common/XmlInternal.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <cstring>

using namespace xmlimpl;

namespace {

// The qualified name of attribute `i` of the parser's list (local name, prefix, URI, value, value end each).
QString saxAttributeName(const xmlChar* const* attributes, int i)
{
    const xmlChar* const* a = attributes + 5 * i;
    return a[1] ? fromXml(a[1]) + QLatin1Char(':') + fromXml(a[0]) : fromXml(a[0]);
}

} // namespace

QString XmlStreamAttributes::value(const QString& name) const
{
    if (m_node) {
        const xmlAttrPtr a = findAttribute(m_node, name);
        return a ? takeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a))) : QString();
    }
    for (int i = 0; i < m_count; ++i) {
        const xmlChar* const* a = m_sax + 5 * i;
        if (saxAttributeName(m_sax, i) != name)
            continue;
        // Left unsubstituted, the parser hands an ampersand of a value on as "&#38;" (every other reference it
        // has replaced, and entities are refused).
        QString v = fromXml(reinterpret_cast<const char*>(a[3]), a[4] - a[3]);
        v.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
        return v;
    }
    return QString();
}

bool XmlStreamAttributes::contains(const QString& name) const
{
    if (m_node)
        return findAttribute(m_node, name) != nullptr;
    for (int i = 0; i < m_count; ++i) {
        if (saxAttributeName(m_sax, i) == name)
            return true;
    }
    return false;
}

bool XmlNode::streamTree(xmlNodePtr n, XmlStreamHandler& handler)
{
    switch (n->type) {
    case XML_ELEMENT_NODE: {
        XmlStreamAttributes attributes;
        attributes.m_node = n;
        if (!handler.startElement(qualifiedName(n->name, n->ns), attributes))
            return false;
        for (xmlNodePtr c = n->children; c; c = c->next)
            if (!streamTree(c, handler))
                return false;
        return handler.endElement();
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE: return handler.text(fromXml(n->content));
    case XML_DTD_NODE: {
        const auto* dtd = reinterpret_cast<xmlDtdPtr>(n);
        return handler.documentType(fromXml(dtd->name), fromXml(dtd->SystemID));
    }
    case XML_DOCUMENT_NODE:
        for (xmlNodePtr c = n->children; c; c = c->next)
            if (!streamTree(c, handler))
                return false;
        return true;
    default: return true;
    }
}

bool XmlNode::stream(XmlStreamHandler& handler) const
{
    return !m_node || streamTree(m_node, handler);
}

// The state of a streamed read: the parser, the text held while it may yet turn out to be blanks only, and how the
// read ended.
struct XmlStreamParse {
    XmlStreamHandler& handler;
    QByteArrayView bytes;
    qsizetype at = 0;
    xmlParserCtxtPtr ctxt = nullptr;
    EntityRefusal refusal;
    QByteArray url;
    // The text after the last tag: held while it is all blanks; handed on from its first other character.
    QByteArray blanks;
    bool textGoing = false;
    // xml:space of the open elements: 1 preserve, 0 default, -1 not set.
    QList<qint8> spaces;
    bool rootSeen = false;
    bool stopped = false;
    bool failed = false;
    bool finished = false;
    XmlParseError error;

    explicit XmlStreamParse(XmlStreamHandler& h) : handler(h) {}

    static XmlStreamParse& of(void* ctx)
    {
        return *static_cast<EntityRefusal*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->stream;
    }

    bool preserving() const
    {
        for (qsizetype i = spaces.size() - 1; i >= 0; --i)
            if (spaces.at(i) >= 0)
                return spaces.at(i) == 1;
        return false;
    }

    // Hands a handler's answer on: false stops the parser.
    void answer(bool goOn)
    {
        if (!goOn && !stopped) {
            stopped = true;
            xmlStopParser(ctxt);
        }
    }

    void deliver(const char* text, qsizetype length)
    {
        if (!stopped && length > 0)
            answer(handler.text(fromXml(text, length)));
    }

    // The text before another node ends: held blanks are left out, as a tree leaves them out.
    void endText()
    {
        blanks.clear();
        textGoing = false;
    }

    static void onCharacters(void* ctx, const xmlChar* ch, int length)
    {
        XmlStreamParse& s = of(ctx);
        if (s.stopped)
            return;
        if (!s.textGoing) {
            if (isBlank(ch, length) && !s.preserving()) {
                s.blanks.append(reinterpret_cast<const char*>(ch), length);
                return;
            }
            s.textGoing = true;
            s.deliver(s.blanks.constData(), s.blanks.size());
            s.blanks.clear();
        }
        s.deliver(reinterpret_cast<const char*>(ch), length);
    }

    static void onCData(void* ctx, const xmlChar* value, int length)
    {
        XmlStreamParse& s = of(ctx);
        s.endText();
        s.deliver(reinterpret_cast<const char*>(value), length);
    }

    static void onOtherNode(void* ctx, const xmlChar*, const xmlChar*) { of(ctx).endText(); }
    static void onComment(void* ctx, const xmlChar*) { of(ctx).endText(); }

    static void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int,
                               const xmlChar**, int count, int, const xmlChar** attributes)
    {
        XmlStreamParse& s = of(ctx);
        s.endText();
        s.rootSeen = true;
        XmlStreamAttributes a;
        a.m_sax = attributes;
        a.m_count = count;
        qint8 space = -1;
        for (int i = 0; i < count; ++i) {
            const xmlChar* const* at = attributes + 5 * i;
            if (xmlStrEqual(at[0], BAD_CAST "space") && at[1] && xmlStrEqual(at[1], BAD_CAST "xml")) {
                const QByteArrayView v(reinterpret_cast<const char*>(at[3]), at[4] - at[3]);
                space = v == "preserve" ? 1 : v == "default" ? 0 : -1;
            }
        }
        s.spaces.append(space);
        if (!s.stopped) {
            const QString name = prefix ? fromXml(prefix) + QLatin1Char(':') + fromXml(localname) : fromXml(localname);
            s.answer(s.handler.startElement(name, a));
        }
    }

    static void onEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        XmlStreamParse& s = of(ctx);
        s.endText();
        if (!s.spaces.isEmpty())
            s.spaces.removeLast();
        if (!s.stopped)
            s.answer(s.handler.endElement());
    }

    static void onInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId)
    {
        xmlSAX2InternalSubset(ctx, name, externalId, systemId);
        XmlStreamParse& s = of(ctx);
        if (!s.stopped)
            s.answer(s.handler.documentType(fromXml(name), fromXml(systemId)));
    }

    void fail(const ErrorCapture& capture)
    {
        failed = true;
        error = XmlParseError();
        if (!rootSeen && !refusal.refused) {
            // Without a document element the stream and the tree name what is missing differently: the bytes are
            // parsed again as a tree for the tree's reason.
            if (xmlDocPtr doc = parseBytes(bytes.toByteArray(), &error, QString::fromUtf8(url), nullptr))
                xmlFreeDoc(doc);
            return;
        }
        if (refusal.refused) {
            error.reason = refusal.reason;
            error.line = refusal.line;
            error.code = XML_ERR_USER_STOP;
        } else if (capture.has) {
            error.reason = capture.message;
            error.line = capture.line;
            error.column = capture.column;
            error.code = capture.code;
        } else if (xmlErrorPtr last = ctxt ? xmlCtxtGetLastError(ctxt) : nullptr; last && last->code != XML_ERR_OK) {
            error.reason = QString::fromUtf8(last->message ? last->message : "").trimmed();
            error.line = last->line;
            error.column = last->int2;
            error.code = last->code;
        } else {
            error.reason = QStringLiteral("文書要素がありません。");
        }
        error.srcText = sourceLine(bytes, error.line, false);
    }
};

XmlStream::XmlStream(QByteArrayView bytes, XmlStreamHandler& handler, const QString& baseName)
    : d(std::make_unique<XmlStreamParse>(handler))
{
    InitXml();
    d->bytes = bytes;
    d->url = baseName.toUtf8();
    d->refusal.stream = d.get();
    xmlSAXHandler sax;
    memset(&sax, 0, sizeof sax);
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = &XmlStreamParse::onStartElement;
    sax.endElementNs = &XmlStreamParse::onEndElement;
    sax.characters = &XmlStreamParse::onCharacters;
    sax.ignorableWhitespace = &XmlStreamParse::onCharacters;
    sax.cdataBlock = &XmlStreamParse::onCData;
    sax.comment = &XmlStreamParse::onComment;
    sax.processingInstruction = &XmlStreamParse::onOtherNode;
    sax.internalSubset = &XmlStreamParse::onInternalSubset;
    sax.entityDecl = onEntityDecl;
    sax.unparsedEntityDecl = onUnparsedEntityDecl;
    sax.reference = onReference;
    d->ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, d->url.isEmpty() ? nullptr : d->url.constData());
    if (!d->ctxt) {
        d->failed = true;
        d->error.reason = QStringLiteral("XML パーサを準備できません。");
        return;
    }
    d->ctxt->_private = &d->refusal;
    xmlCtxtUseOptions(d->ctxt, kParseOptions);
}

XmlStream::~XmlStream()
{
    if (d->ctxt) {
        if (d->ctxt->myDoc)
            xmlFreeDoc(d->ctxt->myDoc);
        xmlFreeParserCtxt(d->ctxt);
    }
}

bool XmlStream::readMore()
{
    if (d->finished || d->failed || d->stopped)
        return false;
    constexpr qsizetype kPieceBytes = 256 * 1024;
    const qsizetype n = qMin(kPieceBytes, d->bytes.size() - d->at);
    const bool last = d->at + n >= d->bytes.size();
    ErrorCapture capture;
    // As for a tree, only what makes the document not well-formed fails it (a namespace error does not).
    xmlParseChunk(d->ctxt, d->bytes.data() + d->at, int(n), last ? 1 : 0);
    d->at += n;
    if (d->stopped)
        return false;
    if (d->refusal.refused || !d->ctxt->wellFormed || (last && !d->rootSeen)) {
        d->fail(capture);
        return false;
    }
    if (last) {
        d->finished = true;
        return false;
    }
    return true;
}

bool XmlStream::readAll()
{
    while (readMore()) {
    }
    return d->finished;
}

bool XmlStream::finished() const
{
    return d->finished;
}

bool XmlStream::stopped() const
{
    return d->stopped;
}

bool XmlStream::failed() const
{
    return d->failed;
}

const XmlParseError& XmlStream::error() const
{
    return d->error;
}

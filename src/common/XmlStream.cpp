#include "common/XmlStream.h"

#include "common/XmlInternal.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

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
        if (saxAttributeName(m_sax, i) == name)
            return valueAt(i);
    }
    return QString();
}

QString XmlStreamAttributes::valueAt(int i) const
{
    const unsigned char* const* a = m_sax + 5 * i;
    // Left unsubstituted, the parser hands an ampersand of a value on as "&#38;" (every other reference it has
    // replaced, and entities are refused).
    QString v = fromXml(reinterpret_cast<const char*>(a[3]), a[4] - a[3]);
    v.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
    return v;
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

int XmlStreamAttributes::count() const
{
    if (!m_node)
        return m_count;
    int n = 0;
    for (xmlAttrPtr a = m_node->properties; a; a = a->next)
        ++n;
    return n;
}

QList<QPair<QString, QString>> XmlStreamAttributes::all() const
{
    QList<QPair<QString, QString>> out;
    if (m_node) {
        for (xmlAttrPtr a = m_node->properties; a; a = a->next)
            out.append({qualifiedName(a->name, a->ns), takeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)))});
        return out;
    }
    out.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        out.append({saxAttributeName(m_sax, i), valueAt(i)});
    return out;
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
    case XML_COMMENT_NODE: return !n->parent || n->parent->type != XML_ELEMENT_NODE || handler.comment(fromXml(n->content));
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
    // Whether blanks are kept in each open element, as xml:space of it or of the nearest element around it says.
    QList<bool> preserves;
    bool crowdChecked = false;
    CrowdedTagScan crowd; // for bytes that come in pieces
    bool inPieces = false;
    bool rootSeen = false;
    bool stopped = false;
    bool failed = false;
    bool finished = false;
    CapturedError first; // the first error the parser reported, in whichever piece
    XmlParseError error;
    QString bound; // the bound the document was refused at, named (XmlStream::boundRefusal)

    explicit XmlStreamParse(XmlStreamHandler& h) : handler(h) {}

    static XmlStreamParse& of(void* ctx)
    {
        return *static_cast<EntityRefusal*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->stream;
    }

    bool preserving() const { return !preserves.isEmpty() && preserves.last(); }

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

    // The text before another node ends: held blanks are left out, as a tree leaves them out. (Emptied, not freed: the
    // blanks between two tags are held again at the next one.)
    void endText()
    {
        blanks.truncate(0);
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
            s.blanks.truncate(0);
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
    static void onComment(void* ctx, const xmlChar* value)
    {
        XmlStreamParse& s = of(ctx);
        s.endText();
        if (!s.stopped && !s.preserves.isEmpty())
            s.answer(s.handler.comment(fromXml(value)));
    }

    static void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int,
                               const xmlChar**, int count, int, const xmlChar** attributes)
    {
        XmlStreamParse& s = of(ctx);
        s.endText();
        s.rootSeen = true;
        if (s.preserves.size() >= DeepestElements()) {
            // Refused where the tree refuses it, in the tree's words.
            if (!s.refusal.refused) {
                s.refusal.refused = true;
                s.refusal.reason = TooDeepText();
                s.bound = XmlTooDeepText(DeepestElements());
                s.refusal.line = xmlSAX2GetLineNumber(ctx);
                s.refusal.code = XML_ERR_INTERNAL_ERROR;
            }
            xmlStopParser(s.ctxt);
            return;
        }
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
        s.preserves.append(space == 1 || (space < 0 && s.preserving()));
        if (!s.stopped) {
            const QString name = prefix ? fromXml(prefix) + QLatin1Char(':') + fromXml(localname) : fromXml(localname);
            s.answer(s.handler.startElement(name, a));
        }
    }

    static void onEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        XmlStreamParse& s = of(ctx);
        s.endText();
        if (!s.preserves.isEmpty())
            s.preserves.removeLast();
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

    void fail()
    {
        failed = true;
        error = XmlParseError();
        // Stopped at one of the parser's own limits: named as the bound it is.
        const QString limit = first.has ? ParserLimitText(first) : QString();
        if (!limit.isEmpty())
            bound = limit;
        if (!rootSeen && !refusal.refused) {
            // Without a document element the stream and the tree name what is missing differently: the bytes are
            // parsed again as a tree for the tree's reason (bytes read in pieces are gone: the parser's words).
            if (!inPieces) {
                if (xmlDocPtr doc = parseBytes(bytes.toByteArray(), &error, QString::fromUtf8(url), nullptr))
                    xmlFreeDoc(doc);
            }
            if (error.reason.isEmpty())
                error.reason = !limit.isEmpty() ? limit : first.has ? first.message : QStringLiteral("文書要素がありません。");
            return;
        }
        if (refusal.refused) {
            error.reason = refusal.reason;
            error.line = refusal.line;
            error.code = refusal.code;
        } else if (first.has) {
            error.reason = limit.isEmpty() ? first.message : limit;
            error.line = first.line;
            error.column = first.column;
            error.code = first.code;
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
    if (!d->crowdChecked) {
        // A tag of too many attributes refuses the document before anything of it is handed on, as the tree does.
        d->crowdChecked = true;
        if (const std::optional<CapturedError> crowded = CrowdedTag(d->bytes)) {
            d->failed = true;
            d->error = XmlParseError();
            d->error.reason = crowded->message;
            d->error.line = crowded->line;
            d->error.code = crowded->code;
            d->error.srcText = sourceLine(d->bytes, crowded->line, false);
            d->bound = crowded->message;
            return false;
        }
    }
    const qsizetype n = qMin(kParsePieceBytes, d->bytes.size() - d->at);
    const bool last = d->at + n >= d->bytes.size();
    const bool more = parsePiece(d->bytes.data() + d->at, n, last);
    d->at += n;
    return more;
}

bool XmlStream::readPiece(QByteArrayView piece, bool last)
{
    if (d->finished || d->failed || d->stopped)
        return false;
    d->inPieces = true;
    if (const std::optional<CapturedError> crowded = d->crowd.feed(piece, last)) {
        d->failed = true;
        d->error = XmlParseError();
        d->error.reason = crowded->message;
        d->error.line = crowded->line;
        d->error.code = crowded->code;
        d->bound = crowded->message;
        return false;
    }
    for (qsizetype at = 0;;) {
        const qsizetype n = qMin(kParsePieceBytes, piece.size() - at);
        const bool end = last && at + n >= piece.size();
        if (!parsePiece(piece.data() + at, n, end))
            return false;
        at += n;
        if (at >= piece.size())
            return true;
    }
}

bool XmlStream::parsePiece(const char* data, qsizetype n, bool last)
{
    int code = XML_ERR_OK;
    {
        ErrorCapture capture;
        code = xmlParseChunk(d->ctxt, data, int(n), last ? 1 : 0);
        if (capture.has && !d->first.has)
            d->first = capture;
    }
    if (d->stopped)
        return false;
    // As for a tree, only what makes the document not well-formed fails it (a namespace error does not). Bytes that
    // are no character of the document's encoding halt the parser without that: it ends the piece early (or refuses
    // the next one) while the document still counts as well-formed, and what was read before them would pass for
    // the whole file.
    // So do bytes the converter could not turn into characters at the end of the last piece: they stay in the input's
    // raw buffer, and the parser takes the end of what was converted for the end of the document.
    const bool unconverted = last && BytesLeftUnconverted(d->ctxt->input);
    const bool halted = code < 0 || (!last && d->ctxt->instate == XML_PARSER_EOF) || unconverted;
    if (d->refusal.refused || halted || !d->ctxt->wellFormed || (last && !d->rootSeen)) {
        if (halted && !d->first.has) {
            d->first.has = true;
            d->first.message = UnreadableBytesText();
            d->first.code = XML_I18N_CONV_FAILED;
        }
        d->fail();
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

QString XmlStream::boundRefusal() const
{
    return d->failed || d->stopped ? d->bound : QString();
}

namespace xmlimpl {

// Builds the tree of a stream, keeping what its caller's pruning says.
class PrunedTree : public XmlStreamHandler {
public:
    explicit PrunedTree(const XmlPruning& pruning) : m_pruning(pruning) {}

    XmlDocument document = XmlDocument::create();
    QString refusal; // why the tree could not be built
    bool tooManyNodes = false; // past the pruning's bound
    bool atBound = false;      // past one of the pruning's bounds (nodes, depth)

    bool startElement(const QString& name, const XmlStreamAttributes& attributes) override
    {
        const int depth = m_depth++;
        if (m_pruning.mostDepth >= 0 && depth > m_pruning.mostDepth) {
            refusal = XmlTooDeepText(m_pruning.mostDepth + 1);
            atBound = true;
            return false;
        }
        if (m_skipFrom >= 0)
            return true;
        if (m_heldFrom >= 0)
            return holdStart(name, attributes);
        flushText();
        m_path.append(name);
        XmlKept kept = m_pruning.keep ? m_pruning.keep(m_path, attributes) : XmlKept::Whole;
        if (kept == XmlKept::Nothing && depth == 0)
            kept = XmlKept::Bare; // the document element is kept, at the least bare
        if (kept == XmlKept::Nothing) {
            m_path.removeLast();
            m_skipFrom = depth;
            m_omitted = true;
            return true;
        }
        if (!count(1 + attributes.count()))
            return false;
        // The names are those the parser took, kept as they stand, as the tree reader keeps them (also a name that
        // breaks only the rules of namespaces, such as "a:b:c"). A tree that cannot be built stops the read: no
        // exception may pass through the parser.
        try {
            XmlNode element = document.createParsedElement(name);
            for (const auto& [attribute, value] : attributes.all()) {
                // The parser has refused a repeated name: an attribute without a prefix, or with a name a namespace
                // cannot take, is added as it is, without looking for one of its name first (which costs as many
                // steps as the element has attributes).
                if (attribute == QLatin1String("xmlns") || attribute.startsWith(QLatin1String("xmlns:"))
                    || (attribute.contains(QLatin1Char(':'))
                        && xmlValidateQName(reinterpret_cast<const xmlChar*>(attribute.toUtf8().constData()), 0) == 0))
                    element.setAttribute(attribute, value);
                else
                    xmlNewProp(element.raw(), reinterpret_cast<const xmlChar*>(attribute.toUtf8().constData()),
                               reinterpret_cast<const xmlChar*>(value.toUtf8().constData()));
            }
            element = m_open.isEmpty() ? document.setDocumentElement(element) : m_open.last().appendChild(element);
            m_open.append(element);
        } catch (const XmlError& e) {
            refusal = e.description();
            return false;
        }
        if (kept == XmlKept::Bare)
            m_skipFrom = depth + 1;
        if (kept == XmlKept::Held || kept == XmlKept::HeldPruned || kept == XmlKept::HeldStreamed) {
            m_heldFrom = depth;
            m_heldNodes = 0;
            m_heldPruned = kept != XmlKept::Held;
            m_heldCounted = kept != XmlKept::HeldStreamed;
        }
        return true;
    }
    bool endElement() override
    {
        const int depth = --m_depth;
        if (m_skipFrom >= 0 && depth >= m_skipFrom) {
            if (depth == m_skipFrom && m_omitted) {
                m_skipFrom = -1; // the element left out ends
                m_omitted = false;
            }
            return true;
        }
        if (m_heldFrom >= 0 && depth > m_heldFrom) {
            holdEnd();
            if (m_heldPruned) {
                m_skipFrom = -1; // a bare element inside ends
                m_path.removeLast();
            }
            return true;
        }
        if (m_heldFrom >= 0) {
            m_heldFrom = -1;
            if (!endHeld())
                return false;
            m_open.removeLast();
            m_path.removeLast();
            return true;
        }
        m_skipFrom = -1;
        if (!flushText())
            return false;
        m_open.removeLast();
        m_path.removeLast();
        return true;
    }
    bool text(QStringView part) override
    {
        if (m_skipFrom >= 0 || m_open.isEmpty())
            return true;
        if (m_heldFrom >= 0)
            return holdText(part);
        m_text += part;
        return true;
    }

    // A comment inside an element held whole (XmlKept::Held) is held with it, counted as a node (the element is
    // handed on whole, and read again by the same count); elsewhere none is kept: the parts held pruned or streamed
    // are read as the entries they hold and written anew, so that a comment there would cost its bytes for nothing.
    bool comment(QStringView value) override
    {
        if (m_skipFrom >= 0 || m_heldFrom < 0 || m_heldPruned || m_open.isEmpty())
            return true;
        if (!countHeld(1))
            return false;
        closeHeldTag();
        m_heldInText = false;
        m_held += "<!--";
        m_held += value.toUtf8();
        m_held += "-->";
        return true;
    }

private:
    // ---- What is inside a held element, written as XML text as it comes (UTF-8) ----
    // The start tag of the last element held is left open until what follows it is known: "/>" when nothing does.
    void closeHeldTag()
    {
        if (m_heldTagOpen) {
            m_held += '>';
            m_heldTagOpen = false;
        }
    }
    // `text` escaped for an attribute value (`attribute`) or a text: what the parser turns back into the same text.
    // The characters between two that need a reference are added at once.
    void holdEscaped(QStringView text, bool attribute)
    {
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            const char* reference = nullptr;
            switch (c) {
            case u'&': reference = "&amp;"; break;
            case u'<': reference = "&lt;"; break;
            case u'>': reference = "&gt;"; break;
            case u'\r': reference = "&#13;"; break;
            case u'"': reference = attribute ? "&quot;" : nullptr; break;
            case u'\n': reference = attribute ? "&#10;" : nullptr; break;
            case u'\t': reference = attribute ? "&#9;" : nullptr; break;
            default: break;
            }
            if (!reference)
                continue;
            m_held += text.sliced(from, i - from).toUtf8();
            m_held += reference;
            from = i + 1;
        }
        m_held += text.sliced(from).toUtf8();
    }
    bool countHeld(qint64 n)
    {
        if (!m_heldCounted) // its reader bounds what it takes
            return true;
        if (m_heldPruned) // as the tree of it would count
            return heldPrunedApart() ? countWithin(m_heldPrunedNodes, m_pruning.mostHeldPrunedNodes, n) : count(n);
        return countWithin(m_heldNodes, m_pruning.mostHeldNodes, n);
    }
    bool heldPrunedApart() const { return m_pruning.mostHeldPrunedNodes >= 0; }
    bool holdStart(const QString& name, const XmlStreamAttributes& attributes)
    {
        // Inside a held element whose contents are pruned, the pruning chooses as for a tree: what it leaves out is
        // not written, a bare element is written without what is inside it.
        XmlKept kept = XmlKept::Whole;
        if (m_heldPruned) {
            m_heldInText = false; // a text after an element left out is a text node of its own, as in a tree
            m_path.append(name);
            kept = m_pruning.keep ? m_pruning.keep(m_path, attributes) : XmlKept::Whole;
            if (kept == XmlKept::Nothing) {
                m_path.removeLast();
                m_skipFrom = m_depth - 1;
                m_omitted = true;
                return true;
            }
        }
        const QList<QPair<QString, QString>> all = attributes.all();
        if (!countHeld(1 + all.size()))
            return false;
        closeHeldTag();
        m_heldInText = false;
        const QByteArray utf8 = name.toUtf8();
        m_held += '<';
        m_held += utf8;
        for (const auto& [attribute, value] : all) {
            m_held += ' ';
            m_held += attribute.toUtf8();
            m_held += "=\"";
            holdEscaped(value, true);
            m_held += '"';
        }
        m_heldTagOpen = true;
        m_heldNames.append(utf8);
        if (kept == XmlKept::Bare)
            m_skipFrom = m_depth; // what is inside it
        return true;
    }
    void holdEnd()
    {
        m_heldInText = false;
        const QByteArray name = m_heldNames.takeLast();
        if (m_heldTagOpen) {
            m_held += "/>";
            m_heldTagOpen = false;
            return;
        }
        m_held += "</";
        m_held += name;
        m_held += '>';
    }
    bool holdText(QStringView part)
    {
        if (part.isEmpty())
            return true;
        if (!m_heldInText && !countHeld(1))
            return false;
        m_heldInText = true;
        closeHeldTag();
        holdEscaped(part, false);
        return true;
    }
    // The held element ends: what was inside it becomes its one text node, marked as held (written out as it stands,
    // so that the element is written as it came).
    bool endHeld()
    {
        m_heldTagOpen = false;
        m_heldInText = false;
        m_heldNames.clear();
        const bool pruned = m_heldPruned && m_heldCounted;
        m_heldPruned = false;
        m_heldCounted = true;
        if (m_held.isEmpty())
            return true;
        // The text of a pruned one stands for the nodes counted already with the rest.
        if ((!pruned || heldPrunedApart()) && !count(1))
            return false;
        xmlNodePtr text = xmlNewDocTextLen(document.raw(), reinterpret_cast<const xmlChar*>(m_held.constData()),
                                           int(m_held.size()));
        m_held = QByteArray();
        if (!text) {
            refusal = QStringLiteral("メモリが不足しています。");
            return false;
        }
        text->name = xmlStringTextNoenc;
        xmlAddChild(m_open.last().raw(), text);
        return true;
    }

    // Counts `n` nodes more; false, with the refusal, past the pruning's bound.
    bool count(qint64 n) { return countWithin(m_nodes, m_pruning.mostNodes, n); }
    // Adds `n` to `counted`; false, with the refusal, once it is past `most` (below 0: no bound).
    bool countWithin(qint64& counted, qint64 most, qint64 n)
    {
        counted += n;
        if (most < 0 || counted <= most)
            return true;
        refusal = XmlTooManyNodesText(most);
        tooManyNodes = true;
        atBound = true;
        return false;
    }
    // A text handed on in parts is one text node, as in a tree.
    bool flushText()
    {
        if (m_text.isEmpty() || m_open.isEmpty())
            return true;
        if (!count(1))
            return false;
        m_open.last().appendChild(document.createTextNode(m_text));
        m_text.clear();
        return true;
    }

    const XmlPruning& m_pruning;
    QList<XmlNode> m_open;
    QStringList m_path; // the names of the open elements kept
    QString m_text;
    qint64 m_nodes = 0;
    int m_depth = 0;
    int m_skipFrom = -1; // the depth from which elements are left out; -1 none
    bool m_omitted = false; // the element at m_skipFrom is left out itself (not only what is inside it)
    int m_heldFrom = -1; // the depth of the element being held; -1 none
    QByteArray m_held; // what is inside it so far
    QList<QByteArray> m_heldNames; // of the elements open inside it
    qint64 m_heldNodes = 0;
    qint64 m_heldPrunedNodes = 0; // inside every element held pruned, when counted apart
    bool m_heldPruned = false; // what is inside the held element is pruned and counted as a tree
    bool m_heldCounted = true; // ... or not counted (XmlKept::HeldStreamed)
    bool m_heldTagOpen = false;
    bool m_heldInText = false;
};

// The pruning of a reader that keeps every element, and the children of those `keepChildren` takes.
XmlPruning pruningOf(const std::function<bool(int depth, const QString& name)>& keepChildren)
{
    return {[keepChildren](const QStringList& path, const XmlStreamAttributes&) {
                return keepChildren(int(path.size()) - 1, path.last()) ? XmlKept::Whole : XmlKept::Bare;
            },
            -1};
}

} // namespace xmlimpl

XmlDocument ParseXmlPruned(QByteArrayView bytes, const XmlPruning& pruning, XmlParseError* error,
                           const QString& baseName)
{
    PrunedTree tree(pruning);
    XmlStream stream(bytes, tree, baseName);
    if (!stream.readAll()) {
        if (error) {
            *error = stream.error();
            if (stream.stopped())
                error->reason = tree.refusal;
        }
        return XmlDocument();
    }
    if (error)
        *error = XmlParseError();
    return tree.document;
}

XmlDocument ParseXmlPruned(QByteArrayView bytes,
                           const std::function<bool(int depth, const QString& name)>& keepChildren,
                           XmlParseError* error, const QString& baseName)
{
    return ParseXmlPruned(bytes, pruningOf(keepChildren), error, baseName);
}

XmlDocument LoadXmlPruned(const QString& path, const XmlPruning& pruning, XmlParseError* error, qint64 maxBytes)
{
    const std::optional<QByteArray> bytes = readFileBytes(path, error, maxBytes);
    return bytes ? ParseXmlPruned(*bytes, pruning, error, path) : XmlDocument();
}

XmlDocument LoadXmlPruned(const QString& path, const std::function<bool(int depth, const QString& name)>& keepChildren,
                          XmlParseError* error, qint64 maxBytes)
{
    return LoadXmlPruned(path, pruningOf(keepChildren), error, maxBytes);
}

struct XmlPrunedRead {
    XmlPruning pruning;
    PrunedTree tree;
    XmlStream stream;

    XmlPrunedRead(const XmlPruning& p, const QString& baseName)
        : pruning(p), tree(pruning), stream(QByteArrayView(), tree, baseName)
    {
    }
};

XmlPrunedReader::XmlPrunedReader(const XmlPruning& pruning, const QString& baseName)
    : d(std::make_unique<XmlPrunedRead>(pruning, baseName))
{
}

XmlPrunedReader::XmlPrunedReader(const std::function<bool(int depth, const QString& name)>& keepChildren,
                                 const QString& baseName)
    : XmlPrunedReader(pruningOf(keepChildren), baseName)
{
}

XmlPrunedReader::~XmlPrunedReader() = default;

bool XmlPrunedReader::read(QByteArrayView piece, bool last)
{
    return d->stream.readPiece(piece, last);
}

XmlDocument XmlPrunedReader::document() const
{
    return d->stream.finished() ? d->tree.document : XmlDocument();
}

XmlParseError XmlPrunedReader::error() const
{
    if (!d->stream.failed() && !d->stream.stopped())
        return {};
    XmlParseError e = d->stream.error();
    if (d->stream.stopped())
        e.reason = d->tree.refusal;
    return e;
}

bool XmlPrunedReader::tooManyNodes() const
{
    return d->tree.tooManyNodes;
}

QString XmlPrunedReader::boundRefusal() const
{
    if (d->stream.stopped())
        return d->tree.atBound ? d->tree.refusal : QString();
    return d->stream.boundRefusal();
}

bool XmlIsHeld(const XmlNode& element)
{
    const xmlNode* node = element.raw();
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    const xmlNode* text = node->children;
    return text && !text->next && text->type == XML_TEXT_NODE && text->name == xmlStringTextNoenc;
}

bool XmlHasChildElements(const XmlNode& element)
{
    if (!XmlIsHeld(element))
        return !element.firstChildElement().isNull();
    // A "<" of held text begins a tag or a comment ("<!--", passed over to its end: a "<" inside it is its text);
    // one of a text is written as a reference.
    for (const char* at = reinterpret_cast<const char*>(element.raw()->children->content);
         (at = std::strchr(at, '<')) != nullptr; ++at) {
        if (at[1] != '!')
            return true;
        at = std::strstr(at + 4, "-->");
        if (!at)
            return false;
    }
    return false;
}

bool XmlStreamElement(const XmlNode& element, XmlStreamHandler& handler)
{
    if (!XmlIsHeld(element))
        return element.stream(handler);
    // The element as it came, read again as a stream: what it holds is handed on as the tree of it would hand it on.
    XmlWriteOptions options;
    options.encoding = QStringLiteral("UTF-8");
    options.crlf = false;
    const QByteArray bytes = XmlDocument::nodeToBytes(element, options);
    XmlStream stream(bytes, handler);
    return stream.readAll();
}

XmlNode XmlHeldElement(const XmlNode& element)
{
    if (!XmlIsHeld(element))
        return element;
    // The element written out is the element as it came (its held text written as it stands), read again as a read
    // that keeps everything reads it.
    XmlWriteOptions options;
    options.encoding = QStringLiteral("UTF-8");
    options.crlf = false;
    const QByteArray bytes = XmlDocument::nodeToBytes(element, options);
    // A tree of it as a tree of the file would be, its comments included (a pruned read keeps none).
    const XmlDocument whole = XmlDocument::parse(bytes);
    return whole.documentElement();
}

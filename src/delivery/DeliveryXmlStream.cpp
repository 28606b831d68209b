/*
 * Writes an XML document to a QIODevice a piece at a time. Callers open and close container
 * elements, write text elements or whole XmlNode subtrees, and then call finish() once. Output
 * gathers in m_text and is encoded and written whenever a line end leaves it at kChunk characters
 * or more, so memory stays near one chunk plus one line. m_open is the stack of open element
 * names: its depth sets the tab indent, and each open() needs a matching close() before finish().
 * A failed device write only clears m_ok, which finish() returns.
 */
#include "delivery/DeliveryXmlStream.h"

#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

namespace {

// 65,536 characters; the buffer is flushed once a line end finds it at this size or larger.
constexpr qsizetype kChunk = 1 << 16;

// Only &, < and > are escaped, and CR becomes a character reference so that a parser keeps it.
// Quotes stay as they are because this is used only for element content. The text is passed
// through XmlSafeText first.
void appendText(QString& out, const QString& text)
{
    for (const QChar c : XmlSafeText(text)) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default: out += c;
        }
    }
}

} // namespace

DeliveryXmlStream::DeliveryXmlStream(QIODevice& out, bool indent, bool utf8)
    : m_out(out), m_indent(indent), m_utf8(utf8)
{
    // The 4 KiB headroom lets the last line before a flush push past kChunk, usually without
    // reallocating.
    m_text.reserve(kChunk + 4096);
}

void DeliveryXmlStream::lineStart()
{
    // The indent is one tab per element still open, so a child of two open elements gets two tabs.
    if (m_indent)
        m_text += QString(m_open.size(), QLatin1Char('\t'));
}

void DeliveryXmlStream::lineEnd()
{
    if (m_indent)
        m_text += QLatin1String("\r\n");
    // Flushing only at line ends means every write to the device ends on a line boundary.
    flushIfFull();
}

void DeliveryXmlStream::startTag(const QString& name, const QList<QPair<QString, QString>>& attributes)
{
    m_text += QLatin1Char('<');
    m_text += name;
    for (const auto& [attribute, value] : attributes) {
        m_text += QLatin1Char(' ');
        m_text += attribute;
        m_text += QLatin1String("=\"");
        AppendXmlAttributeValue(m_text, value);
        m_text += QLatin1Char('"');
    }
}

void DeliveryXmlStream::open(const QString& name, const QList<QPair<QString, QString>>& attributes)
{
    lineStart();
    startTag(name, attributes);
    m_text += QLatin1Char('>');
    m_open << name;
    lineEnd();
}

void DeliveryXmlStream::close()
{
    // Needs an open() that has not been closed yet; takeLast on an empty list is undefined.
    const QString name = m_open.takeLast();
    lineStart();
    m_text += QLatin1String("</");
    m_text += name;
    m_text += QLatin1Char('>');
    if (m_open.isEmpty()) // the document's last line end is written by finish()
        return;
    lineEnd();
}

void DeliveryXmlStream::element(const QString& name, const QString& text)
{
    lineStart();
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    // Line breaks are dropped before the emptiness tests. For example, "a\r\nb" is written as
    // <x>ab</x>, and "\r\n" alone gives <x/>.
    if (clean.isEmpty() || text == kEmptyElementText || XmlSafeText(clean).isEmpty()) {
        startTag(name, {});
        m_text += QLatin1String("/>");
    } else {
        m_text += QLatin1Char('<');
        m_text += name;
        m_text += QLatin1Char('>');
        appendText(m_text, clean);
        m_text += QLatin1String("</");
        m_text += name;
        m_text += QLatin1Char('>');
    }
    lineEnd();
}

void DeliveryXmlStream::inlineNode(const XmlNode& n)
{
    if (n.kind() == XmlNodeKind::Text || n.kind() == XmlNodeKind::CData) {
        appendText(m_text, n.text());
        return;
    }
    if (!n.isElement())
        return;
    startTag(n.name(), n.attributes());
    if (!n.hasChildNodes()) {
        m_text += QLatin1String("/>");
        return;
    }
    m_text += QLatin1Char('>');
    for (XmlNode c = n.firstChild(); c; c = c.nextSibling())
        inlineNode(c);
    m_text += QLatin1String("</") + n.name() + QLatin1Char('>');
}

void DeliveryXmlStream::node(const XmlNode& element)
{
    if (!element.isElement())
        return;
    // A childless element counts as mixed, so it is written as one self-closing line through
    // inlineNode.
    bool mixed = !element.hasChildNodes();
    for (XmlNode c = element.firstChild(); c && !mixed; c = c.nextSibling())
        mixed = !c.isElement();
    lineStart();
    if (mixed) { // no element children only: on one line, as written
        inlineNode(element);
        lineEnd();
        return;
    }
    startTag(element.name(), element.attributes());
    m_text += QLatin1Char('>');
    m_open << element.name();
    lineEnd();
    for (XmlNode c = element.firstChild(); c; c = c.nextSibling())
        node(c);
    close();
}

void DeliveryXmlStream::flushIfFull()
{
    if (m_text.size() < kChunk)
        return;
    // Each chunk is encoded on its own, in UTF-8 or through the Shift_JIS routine.
    const QByteArray bytes = m_utf8 ? m_text.toUtf8() : platform::toShiftJisXml(m_text);
    if (m_out.write(bytes) != bytes.size())
        m_ok = false;
    m_text.clear();
}

bool DeliveryXmlStream::finish()
{
    // The closing CR LF is added even when indenting is off.
    m_text += QLatin1String("\r\n");
    const QByteArray bytes = m_utf8 ? m_text.toUtf8() : platform::toShiftJisXml(m_text);
    if (m_out.write(bytes) != bytes.size())
        m_ok = false;
    m_text.clear();
    return m_ok;
}

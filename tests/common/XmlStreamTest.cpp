// Streamed reads of XML: the events a stream hands its reader are those of a walk over the tree the same bytes parse
// into (blank texts left out as the tree leaves them out, xml:space kept, CDATA as text, attribute values with
// their references replaced), a piece of the input at a time; its refusals are the tree's.
#include "common/XmlStream.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace {

// Logs what it is handed: a text in as many parts as it came is one entry.
class Recorder : public XmlStreamHandler {
public:
    QStringList events;
    int stopAtElement = -1; // stops the read as the element of that number (from 0) opens

    bool documentType(const QString& name, const QString& systemId) override
    {
        endText();
        events << QStringLiteral("doctype ") + name + QLatin1Char(' ') + systemId;
        return true;
    }
    bool startElement(const QString& name, const XmlStreamAttributes& attributes) override
    {
        endText();
        QString e = QLatin1Char('<') + name;
        for (const QString& a : {QStringLiteral("Name"), QStringLiteral("a:b"), QStringLiteral("xml:space")}) {
            if (attributes.contains(a))
                e += QLatin1Char(' ') + a + QLatin1Char('=') + attributes.value(a);
        }
        events << e + QLatin1Char('>');
        return m_elements++ != stopAtElement;
    }
    bool endElement() override
    {
        endText();
        events << QStringLiteral("</>");
        return true;
    }
    bool text(QStringView part) override
    {
        m_text += part;
        return true;
    }
    void endText()
    {
        if (!m_text.isEmpty())
            events << QStringLiteral("text ") + m_text;
        m_text.clear();
    }

private:
    QString m_text;
    int m_elements = 0;
};

QStringList streamed(const QByteArray& bytes)
{
    Recorder recorder;
    XmlStream stream(bytes, recorder);
    EXPECT_TRUE(stream.readAll()) << stream.error().reason.toStdString();
    EXPECT_TRUE(stream.finished());
    recorder.endText();
    return recorder.events;
}

QStringList walked(const QByteArray& bytes)
{
    Recorder recorder;
    const XmlDocument document = XmlDocument::parse(bytes);
    EXPECT_TRUE(document);
    EXPECT_TRUE(document.node().stream(recorder));
    recorder.endText();
    return recorder.events;
}

TEST(XmlStream, HandsOnWhatTheTreeHolds)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList events;
    } cases[] = {
        {"texts, CDATA, references, a comment",
         platform::toCp932(QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r Name=\"髙&amp;b&#38;c&lt;&#x41;\">\r\n  <f "
             "Name=\"x&amp;#38;y\"/>\r\n"
             "  値 &amp; more <![CDATA[ <raw> ]]>\r\n  <!-- note -->  <p a:b=\"v\" xmlns:a=\"urn:a\"/>\r\n</r>\r\n")),
         {"<r Name=髙&b&c<A>", "<f Name=x&#38;y>", "</>", "text \n  値 & more  <raw> ", "<p a:b=v>", "</>", "</>"}},
        {"blanks kept where xml:space says",
         "<r>  <g xml:space=\"preserve\">  <h>   </h> <i xml:space=\"default\"> </i></g>\t</r>",
         {"<r>", "<g xml:space=preserve>", "text   ", "<h>", "text    ", "</>", "text  ", "<i xml:space=default>",
          "</>", "</>", "</>"}},
        {"a document type",
         "<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">\n<photodata/>",
         {"doctype photodata PHOTO05.DTD", "<photodata>", "</>"}},
        {"prefixes no namespace declares",
         "<r><a:b a:b=\"1\">t</a:b></r>",
         {"<r>", "<a:b a:b=1>", "text t", "</>", "</>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(streamed(c.bytes), c.events);
        EXPECT_EQ(walked(c.bytes), c.events);
    }
}

// A document of many pieces is read a piece at a time: the reader has the first elements long before the last
// piece is parsed, and all of them, texts across the cuts included, as the tree has them.
TEST(XmlStream, ReadsAPieceAtATime)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>");
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("<e Name=\"名前%1\">値%1 と少し長めの文章</e>").arg(i);
    text += QStringLiteral("</r>");
    const QByteArray bytes = platform::toCp932(text);
    ASSERT_GT(bytes.size(), 1024 * 1024);
    Recorder recorder;
    XmlStream stream(bytes, recorder);
    ASSERT_TRUE(stream.readMore());
    EXPECT_GT(recorder.events.size(), 3);
    EXPECT_LT(recorder.events.size(), 3 * 40000 / 2);
    while (stream.readMore()) {
    }
    EXPECT_TRUE(stream.finished());
    recorder.endText();
    EXPECT_EQ(recorder.events, walked(bytes));
}

// What the tree refuses the stream refuses, with the same reason and line; a reader may stop it.
TEST(XmlStream, RefusesWhatTheTreeRefuses)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"a declared entity", "<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>&e;</r>"},
        {"an undeclared entity", "<r>\n&e;</r>"},
        {"not well-formed", "<r>\n<a></r>"},
        {"empty", ""},
        {"no document element", "<?xml version=\"1.0\"?>\n<!-- nothing -->"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        XmlStream stream(c.bytes, recorder);
        EXPECT_FALSE(stream.readAll());
        EXPECT_TRUE(stream.failed());
        EXPECT_FALSE(stream.stopped());
        XmlParseError treeError;
        EXPECT_FALSE(XmlDocument::parse(c.bytes, &treeError));
        EXPECT_FALSE(stream.error().reason.isEmpty());
        EXPECT_EQ(stream.error().reason, treeError.reason);
        EXPECT_EQ(stream.error().line, treeError.line);
        EXPECT_EQ(stream.error().srcText, treeError.srcText);
    }

    Recorder stopping;
    stopping.stopAtElement = 1;
    XmlStream stream("<r><a/><b/><c/></r>", stopping);
    EXPECT_FALSE(stream.readAll());
    EXPECT_TRUE(stream.stopped());
    EXPECT_FALSE(stream.failed());
    EXPECT_FALSE(stream.finished());
    EXPECT_EQ(stopping.events, (QStringList{"<r>", "<a>"}));
}

} // namespace

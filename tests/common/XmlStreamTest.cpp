// Streamed reads of XML: the events a stream hands its reader are those of a walk over the tree the same bytes parse
// into (blank texts left out as the tree leaves them out, xml:space kept, CDATA as text, attribute values with
// their references replaced), a piece of the input at a time; its refusals are the tree's.
#include "common/XmlStream.h"

#include "TestSupport.h"
#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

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

// A document of many pieces (the stream reads 256 KiB at a time) in Shift_JIS or UTF-8, with `damage` put over the
// first byte of a value near `at` (a fraction of the document).
QByteArray manyPieces(bool shiftJis, double at = -1, QByteArrayView damage = {})
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<photodata>\r\n")
                       .arg(shiftJis ? QStringLiteral("Shift_JIS") : QStringLiteral("UTF-8"));
    for (int i = 0; i < 9000; ++i)
        text += QStringLiteral("<写真情報><写真ファイル名>P%1.JPG</写真ファイル名><工種>道路土工 掘削工</工種></写真情報>\r\n")
                    .arg(i, 7, 10, QLatin1Char('0'));
    text += QStringLiteral("</photodata>\r\n");
    QByteArray bytes = shiftJis ? platform::toCp932(text) : text.toUtf8();
    if (at >= 0) {
        const QByteArray value = shiftJis ? platform::toCp932(QStringLiteral("道路")) : QByteArray("道路");
        const qsizetype place = bytes.indexOf(value, qsizetype(bytes.size() * at));
        bytes.replace(place, damage.size(), damage.toByteArray());
    }
    return bytes;
}

// What the tree refuses the stream refuses, with the same reason and line, wherever in the file the fault lies (a
// fault in an early piece refuses the whole document, not the part before it); a reader may stop it.
TEST(XmlStream, RefusesWhatTheTreeRefuses)
{
    ASSERT_GT(manyPieces(true).size(), 3 * 256 * 1024);
    ASSERT_GT(manyPieces(false).size(), 3 * 256 * 1024);
    // 0xA0 is no character of code page 932; 0xFF none of UTF-8.
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"a declared entity", "<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>&e;</r>"},
        {"an undeclared entity", "<r>\n&e;</r>"},
        {"not well-formed", "<r>\n<a></r>"},
        {"empty", ""},
        {"no document element", "<?xml version=\"1.0\"?>\n<!-- nothing -->"},
        {"Shift_JIS, a byte of no character in the first piece", manyPieces(true, 0.05, "\xA0")},
        {"Shift_JIS, a byte of no character in the last piece", manyPieces(true, 0.95, "\xA0")},
        {"Shift_JIS, a byte of no character in a piece between", manyPieces(true, 0.5, "\xA0")},
        {"UTF-8, a byte of no character in the first piece", manyPieces(false, 0.05, "\xFF")},
        {"UTF-8, a byte of no character in the last piece", manyPieces(false, 0.95, "\xFF")},
        {"Shift_JIS, a byte of no character after the document element",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<r/>\n\xFF"},
        {"Shift_JIS, bytes of no character after the document element of many pieces",
         manyPieces(true) + "\r\n\xFF\xFF"},
        {"a NUL after the document element",
         QByteArray("<?xml version=\"1.0\"?>\n<r><a/></r>\n") + QByteArray(1, '\0') + QByteArray("\n")},
        {"a NUL and more after the document element of many pieces", manyPieces(true) + QByteArray("\0<r/>", 5)},
        {"text after the document element", "<r><a/></r>\ntext"},
        {"a second element after the document element", "<r/>\n<r/>"},
        {"a NUL inside the document element", QByteArray("<r><a>x\0y</a></r>", 18)},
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

// After the document element XML allows blanks, comments and processing instructions: both take them, with the same
// events.
TEST(XmlStream, TakesWhatTheTreeTakesAfterTheDocumentElement)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } taken[] = {
        {"blank lines", "<r><a/></r>\r\n\r\n \t\r\n"},
        {"a comment and a processing instruction", "<r><a/></r>\n<!-- written 2019 --><?mark x?>\n"},
        {"many pieces, then blanks", manyPieces(true) + QByteArray(300 * 1024, ' ')},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(streamed(c.bytes), walked(c.bytes));
    }
}

// A tree read as a stream without the children of the elements its reader passes over: the rest as the tree has
// it (attributes, texts in one piece across the stream's pieces), the refusals of the tree.
TEST(XmlStream, BuildsATreeWithoutWhatItsReaderPassesOver)
{
    QByteArray skipped;
    for (int i = 0; i < 30000; ++i)
        skipped += "<Photo Key=\"P" + QByteArray::number(i) + "\"><PropertyList><Property Key=\"k\" Value=\"v\"/></PropertyList></Photo>";
    const QByteArray longText = QByteArray(400 * 1024, 'x');
    const QByteArray kept = "<FolderList><Folder Key=\"未整理箱\" a:b=\"1\">値 &amp; 値</Folder></FolderList><Index>" + longText
        + "</Index>";
    const QByteArray bytes = "<?xml version=\"1.0\"?>\n<OrvaneAlbum Key=\"x\">" + kept + "<PhotoList>" + skipped
        + "</PhotoList></OrvaneAlbum>";
    const auto keepChildren = [](int depth, const QString& name) { return depth != 1 || name != "PhotoList"; };
    XmlParseError error;
    const XmlDocument pruned = ParseXmlPruned(bytes, keepChildren, &error);
    ASSERT_TRUE(pruned) << error.reason.toStdString();
    const XmlDocument expected =
        XmlDocument::parse("<OrvaneAlbum Key=\"x\">" + kept + "<PhotoList/></OrvaneAlbum>");
    EXPECT_EQ(pruned.documentElement().xml(), expected.documentElement().xml());
    EXPECT_EQ(pruned.documentElement().childElements().at(1).childNodeCount(), 1);

    for (const QByteArray& refused : {QByteArray("<r><PhotoList><a></PhotoList></r>"), manyPieces(true, 0.05, "\xA0")}) {
        XmlParseError treeError;
        EXPECT_FALSE(XmlDocument::parse(refused, &treeError));
        EXPECT_FALSE(ParseXmlPruned(refused, keepChildren, &error));
        EXPECT_EQ(error.reason, treeError.reason);
    }
}

// A pruning that keeps some elements whole, some bare and leaves others out with all inside them, by their path and
// their attributes: the tree is the whole tree without what is left out, however the pieces are cut; past its bound
// of nodes the read is refused, and the bound counts only what is kept.
TEST(XmlStream, KeepsWhatItsPruningSaysAndRefusesMoreNodesThanItsBound)
{
    const QByteArray bytes = "<r a=\"1\">head<keep k=\"v\">x<in>y</in><drop/>z</keep>"
                             "<bare b=\"2\">text<in/></bare><drop><in>w</in></drop>"
                             "<keep skip=\"yes\"><in/></keep>tail</r>";
    const XmlPruning pruning{[](const QStringList& path, const XmlStreamAttributes& attributes) {
                                 const QString& name = path.last();
                                 if (name == QLatin1String("drop") || attributes.value(QStringLiteral("skip")) == "yes")
                                     return XmlKept::Nothing;
                                 return name == QLatin1String("bare") ? XmlKept::Bare : XmlKept::Whole;
                             },
                             -1};
    const QString expected = QStringLiteral(
        "<r a=\"1\">head<keep k=\"v\">x<in>y</in>z</keep><bare b=\"2\"/>tail</r>");
    // Nodes kept: r, a, "head", keep, k, "x", in, "y", "z", bare, b, "tail".
    constexpr qint64 kept = 12;
    for (const qsizetype cut : {qsizetype(0), qsizetype(7), qsizetype(40), qsizetype(70), bytes.size()}) {
        SCOPED_TRACE(cut);
        XmlPrunedReader reader(pruning);
        if (reader.read(QByteArrayView(bytes).first(cut), false))
            reader.read(QByteArrayView(bytes).sliced(cut), true);
        ASSERT_TRUE(reader.document()) << reader.error().reason.toStdString();
        EXPECT_EQ(reader.document().documentElement().xml(), expected);
    }
    for (const qint64 most : {kept, kept - 1}) {
        SCOPED_TRACE(most);
        XmlParseError error;
        const XmlDocument tree = ParseXmlPruned(bytes, XmlPruning{pruning.keep, most}, &error);
        EXPECT_EQ(bool(tree), most == kept);
        EXPECT_EQ(error.reason, most == kept ? QString() : XmlTooManyNodesText(most));
    }
}

// The elements, attributes and texts inside `element`.
qint64 nodesInside(const XmlNode& element)
{
    qint64 n = 0;
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling())
        n += 1 + (child.kind() == XmlNodeKind::Element ? child.attributes().size() + nodesInside(child) : 0);
    return n;
}

// An element held as its text (XmlKept::Held) is one text node in the tree, however much is inside it; made a tree,
// it is the element a read that keeps it whole gives, and written out, the same bytes; however the pieces are cut.
// What is inside it is bounded apart (mostHeldNodes, each held element on its own): one past is refused.
TEST(XmlStream, HeldElementIsItsTextUntilMadeATree)
{
    const struct {
        const char* what;
        QByteArray inside;
        qint64 nodes; // inside the held element
    } cases[] = {
        {"empty elements", "<a/><b></b><c/>", 3},
        {"nested, with attributes", "<p k=\"1\" v=\"\"><q><r s=\"t\"/></q></p>", 6},
        {"references in values and texts",
         "<p v=\"&amp;&lt;&gt;&quot;'&#13;&#10;&#9;x\">&amp; &lt;c&gt; \"q\" &#13;\n\t</p>", 3},
        {"mixed text and elements", "head<p>x</p>mid<q/>tail", 6},
        {"Japanese", "<s-category name=\"\xe5\xa0\xb4\xe6\x89\x80\">\xe9\xab\x99\xe2\x91\xa0 \xf0\x9f\x98\x80</s-category>",
         3},
        {"CDATA and blanks between tags", "<p> <![CDATA[<raw> & ]]> </p>\n  <q> </q>", 3},
        {"a text alone", "only &lt;text&gt;", 1},
        {"namespaces", "<x:a xmlns:x=\"urn:x\" x:b=\"1\"><x:c/></x:a><y:d/>", 4},
    };
    const auto pruning = [](qint64 mostHeld) {
        return XmlPruning{[](const QStringList& path, const XmlStreamAttributes&) {
                              return path.last() == QLatin1String("held") ? XmlKept::Held : XmlKept::Whole;
                          },
                          -1, mostHeld};
    };
    XmlWriteOptions utf8;
    utf8.encoding = QStringLiteral("UTF-8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = "<r><held x=\"1\" xmlns:y=\"urn:y\">" + c.inside + "</held><after/></r>";
        const XmlDocument whole = ParseXmlPruned(bytes, XmlPruning{});
        ASSERT_TRUE(whole);
        const XmlNode wholeHeld = whole.documentElement().firstChildElement();
        EXPECT_EQ(nodesInside(wholeHeld), c.nodes);
        for (const qsizetype cut : {qsizetype(0), qsizetype(12), qsizetype(20), bytes.size() - 9, bytes.size()}) {
            SCOPED_TRACE(cut);
            XmlPrunedReader reader(pruning(c.nodes));
            if (reader.read(QByteArrayView(bytes).first(cut), false))
                reader.read(QByteArrayView(bytes).sliced(cut), true);
            const XmlDocument tree = reader.document();
            ASSERT_TRUE(tree) << reader.error().reason.toStdString();
            const XmlNode held = tree.documentElement().firstChildElement();
            EXPECT_TRUE(XmlIsHeld(held));
            EXPECT_EQ(XmlHasChildElements(held), !wholeHeld.firstChildElement().isNull());
            EXPECT_EQ(held.attribute(QStringLiteral("x")), QStringLiteral("1"));
            EXPECT_EQ(held.nextSibling().name(), QStringLiteral("after"));
            // One text node in place of what is inside it.
            EXPECT_TRUE(held.firstChild() && !held.firstChild().nextSibling());
            const XmlNode made = XmlHeldElement(held);
            ASSERT_TRUE(made);
            EXPECT_FALSE(XmlIsHeld(made));
            EXPECT_EQ(XmlDocument::nodeToBytes(made, utf8), XmlDocument::nodeToBytes(wholeHeld, utf8));
            EXPECT_EQ(XmlDocument::nodeToBytes(tree.documentElement(), utf8),
                      XmlDocument::nodeToBytes(whole.documentElement(), utf8));
            // A copy (as a reader of a kept tree takes) holds it as well.
            XmlDocument copy = XmlDocument::create();
            const XmlNode copied = copy.setDocumentElement(tree.documentElement()).firstChildElement();
            EXPECT_TRUE(XmlIsHeld(copied));
            EXPECT_EQ(XmlDocument::nodeToBytes(XmlHeldElement(copied), utf8), XmlDocument::nodeToBytes(wholeHeld, utf8));
        }
        XmlParseError error;
        EXPECT_FALSE(ParseXmlPruned(bytes, pruning(c.nodes - 1), &error));
        EXPECT_EQ(error.reason, XmlTooManyNodesText(c.nodes - 1));
    }
    // Each held element is bounded on its own; an element of any other tree is its own tree.
    const QByteArray two = "<r><held><a/><b/></held><held><c/><d/></held></r>";
    const XmlDocument tree = ParseXmlPruned(two, pruning(2));
    ASSERT_TRUE(tree);
    EXPECT_EQ(XmlHeldElement(tree.documentElement().firstChildElement()).childElements().size(), 2);
    const XmlDocument plain = ParseXmlPruned(two, XmlPruning{});
    EXPECT_FALSE(XmlIsHeld(plain.documentElement().firstChildElement()));
    EXPECT_EQ(XmlHeldElement(plain.documentElement().firstChildElement()), plain.documentElement().firstChildElement());
}

// The comments inside an element held whole are held with it, each counted as a node (one past the bound is refused),
// and are in the tree made of it; a "<" inside a comment is no child element. Inside a part held pruned or streamed,
// whose reader takes only the entries, none is kept.
TEST(XmlStream, HeldCommentsAreKeptAndCountedWherePartsAreHeldWhole)
{
    const struct {
        const char* inside;
        qint64 nodes;
        bool childElements;
    } cases[] = {
        {"<!--c-->", 1, false},
        {"<!--a<b-->", 1, false},
        {"<!-->x<y-->", 1, false},
        {"t<!--<q/>-->u", 3, false},
        {"<p>t</p><!--c--><p>t</p>", 5, true},
        {"<!----><p k=\"1\"><!--in--></p>", 4, true},
    };
    XmlWriteOptions utf8;
    utf8.encoding = QStringLiteral("UTF-8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inside);
        const QByteArray bytes = QByteArray("<r><held>") + c.inside + "</held></r>";
        for (const XmlKept kept : {XmlKept::Held, XmlKept::HeldPruned, XmlKept::HeldStreamed}) {
            const auto keep = [kept](const QStringList& path, const XmlStreamAttributes&) {
                return path.last() == QLatin1String("held") ? kept : XmlKept::Whole;
            };
            XmlParseError error;
            const XmlDocument tree = ParseXmlPruned(bytes, XmlPruning{keep, -1, c.nodes}, &error);
            ASSERT_TRUE(tree) << error.reason.toStdString();
            const XmlNode held = tree.documentElement().firstChildElement();
            const QByteArray text = XmlDocument::nodeToBytes(held, utf8).trimmed();
            if (kept != XmlKept::Held) {
                EXPECT_FALSE(text.contains("<!--")) << text.toStdString();
                continue;
            }
            EXPECT_EQ(XmlHasChildElements(held), c.childElements);
            EXPECT_EQ(text, QByteArray("<held>") + c.inside + "</held>");
            const XmlNode made = XmlHeldElement(held);
            ASSERT_TRUE(made);
            EXPECT_EQ(XmlDocument::nodeToBytes(made, utf8).trimmed(), text);
            const XmlDocument over = ParseXmlPruned(bytes, XmlPruning{keep, -1, c.nodes - 1}, &error);
            EXPECT_FALSE(over);
            EXPECT_EQ(error.reason, XmlTooManyNodesText(c.nodes - 1));
        }
    }
}

// An element held as the text of what its pruning keeps (XmlKept::HeldPruned) is one text node in the tree; made a tree
// it is the element a read that keeps it whole under the same pruning gives (left-out and bare elements inside it
// taken as there, a text after a left-out element a text of its own), streamed it hands its reader what that element
// hands it; and it is refused past the same bound of nodes as that tree, however the pieces are cut.
TEST(XmlStream, HeldPrunedElementIsTheTextOfWhatItsPruningKeeps)
{
    const struct {
        const char* what;
        QByteArray inside;
    } cases[] = {
        {"kept, bare and left out", "<keep k=\"v\">x<in>y</in><drop/>z</keep><bare b=\"2\">text<in/></bare>"
                                    "<drop><in>w</in></drop><keep skip=\"yes\"><in/></keep>tail"},
        {"a text on both sides of a left-out element", "a<drop/>b<keep>c<drop>d</drop>e</keep>"},
        {"nested, with references and Japanese",
         "<keep n=\"&amp;&lt;&quot;\xe5\x9f\xba\"><keep><bare q=\"1\"><keep/></bare><keep/></keep></keep>"},
        {"all left out", "<drop/><drop><keep/></drop>"},
    };
    const auto keep = [](const QStringList& path, const XmlStreamAttributes& attributes) {
        const QString& name = path.last();
        if (name == QLatin1String("drop") || attributes.value(QStringLiteral("skip")) == "yes")
            return XmlKept::Nothing;
        return name == QLatin1String("bare") ? XmlKept::Bare : XmlKept::Whole;
    };
    const auto pruning = [&keep](XmlKept section, qint64 most) {
        return XmlPruning{[keep, section](const QStringList& path, const XmlStreamAttributes& attributes) {
                              return path.size() == 2 ? section : keep(path, attributes);
                          },
                          most};
    };
    XmlWriteOptions utf8;
    utf8.encoding = QStringLiteral("UTF-8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = "<r><sec x=\"1\">" + c.inside + "</sec><after/></r>";
        const XmlDocument whole = ParseXmlPruned(bytes, pruning(XmlKept::Whole, -1));
        ASSERT_TRUE(whole);
        const XmlNode wholeSection = whole.documentElement().firstChildElement();
        // r, sec and its x, what the section keeps, after.
        const qint64 nodes = 3 + nodesInside(wholeSection) + 1;
        for (const qsizetype cut : {qsizetype(0), qsizetype(9), qsizetype(30), bytes.size() - 9, bytes.size()}) {
            SCOPED_TRACE(cut);
            XmlPrunedReader reader(pruning(XmlKept::HeldPruned, nodes));
            if (reader.read(QByteArrayView(bytes).first(cut), false))
                reader.read(QByteArrayView(bytes).sliced(cut), true);
            const XmlDocument tree = reader.document();
            ASSERT_TRUE(tree) << reader.error().reason.toStdString();
            const XmlNode held = tree.documentElement().firstChildElement();
            EXPECT_EQ(held.attribute(QStringLiteral("x")), QStringLiteral("1"));
            EXPECT_EQ(held.nextSibling().name(), QStringLiteral("after"));
            EXPECT_LE(nodesInside(held), 1);
            EXPECT_EQ(XmlIsHeld(held), wholeSection.hasChildNodes());
            EXPECT_EQ(XmlDocument::nodeToBytes(XmlHeldElement(held), utf8), XmlDocument::nodeToBytes(wholeSection, utf8));
            Recorder fromHeld;
            Recorder fromTree;
            EXPECT_TRUE(XmlStreamElement(held, fromHeld));
            EXPECT_TRUE(XmlStreamElement(wholeSection, fromTree));
            fromHeld.endText();
            fromTree.endText();
            EXPECT_EQ(fromHeld.events, fromTree.events);
        }
        XmlParseError error;
        EXPECT_FALSE(ParseXmlPruned(bytes, pruning(XmlKept::HeldPruned, nodes - 1), &error));
        EXPECT_EQ(error.reason, XmlTooManyNodesText(nodes - 1));
        EXPECT_FALSE(ParseXmlPruned(bytes, pruning(XmlKept::Whole, nodes - 1)));
    }
}

// Written in Shift_JIS (as the album settings file is), a held element is what the tree of it is but for the line
// breaks the tree's tags are given, which the held element, written as it came, goes without: a name inside it
// that Shift_JIS lacks (of an element or an attribute, wherever it stands among the others) is refused before
// anything is written, as the tree's is, and values and texts that Shift_JIS lacks are written as references. A held
// element written out of reach of that refusal would make a file no reader takes again.
TEST(XmlStream, HeldElementIsWrittenInShiftJisAsItsTreeIs)
{
    const struct {
        const char* what;
        QByteArray inside;
        bool refused;
    } cases[] = {
        {"an element's name", "<\xc4\x80 v=\"1\"/>", true},
        {"an attribute's name", "<a \xc4\x80=\"1\"/>", true},
        {"a name after values that look like tags", "<a v=\"x /> &lt;b c=\" w=\"=\"><b/><c d=\"1\" \xc4\x80=\"2\"/></a>",
         true},
        {"a name deep inside", "<a><b><c><\xc4\x80/></c></b></a>", true},
        {"values and texts alone", "<a v=\"\xc4\x80\">\xf0\x9f\x98\x80 &lt;\xc4\x80 x=&quot;</a>", false},
        {"Japanese names", "<\xe5\xa0\xb4\xe6\x89\x80 \xe5\x90\x8d=\"\xe9\xab\x99\"/>", false},
    };
    const XmlPruning held{[](const QStringList& path, const XmlStreamAttributes&) {
                              return path.last() == QLatin1String("Index") ? XmlKept::Held : XmlKept::Whole;
                          },
                          -1, -1};
    const auto written = [](const XmlDocument& tree) -> std::optional<QByteArray> {
        try {
            return SaveXML2Bytes(tree.documentElement());
        } catch (const XmlError&) {
            return std::nullopt;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><Index k=\"1\">" + c.inside + "</Index></r>";
        const XmlDocument heldTree = ParseXmlPruned(bytes, held);
        const XmlDocument whole = ParseXmlPruned(bytes, XmlPruning{});
        ASSERT_TRUE(heldTree && whole);
        ASSERT_TRUE(XmlIsHeld(heldTree.documentElement().firstChildElement()));
        const std::optional<QByteArray> fromHeld = written(heldTree);
        const std::optional<QByteArray> fromWhole = written(whole);
        EXPECT_EQ(!fromWhole, c.refused);
        EXPECT_EQ(!fromHeld, c.refused);
        if (!fromHeld || !fromWhole)
            continue;
        // The same bytes but for the line breaks the tree's tags are given: the held element is written as it came.
        const auto unbroken = [](QByteArray text) { return text.replace("\r\n", ""); };
        EXPECT_EQ(unbroken(*fromHeld), unbroken(*fromWhole));
        const qsizetype index = fromHeld->indexOf("<Index");
        EXPECT_FALSE(fromHeld->mid(index, fromHeld->indexOf("</Index>") - index).contains("\r\n"));
        EXPECT_TRUE(XmlDocument::parse(*fromHeld));
    }
}

// A tree loaded with a bound of start tags and attributes: one of as many loads, one of more is refused before it is
// built, naming the line of the first past the bound; what is no start tag nor attribute (an end tag, a comment, a
// CDATA section, a processing instruction, the document type, an equals sign in a value or a text) does not count.
TEST(XmlStream, TreeOfMoreStartTagsAndAttributesThanItsBoundIsRefused)
{
    const QByteArray head = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r ANY>]>\n<!-- <a b=\"c\"> -->\n";
    const QByteArray body = "<r x=\"a=b\"><?pi <a=1>?>\n<![CDATA[<a b=1>]]>=\n<e/><e y='1' z=\"2\"></e></r>";
    // r, x, e, e, y, z.
    constexpr qint64 nodes = 6;
    for (const qint64 most : {qint64(-1), nodes, nodes - 1}) {
        SCOPED_TRACE(most);
        XmlParseError error;
        const XmlDocument tree = XmlDocument::parse(head + body, &error, QString(), most);
        EXPECT_EQ(bool(tree), most != nodes - 1);
        if (!tree) {
            EXPECT_EQ(error.reason, XmlTooManyNodesText(most));
            EXPECT_EQ(error.line, 6);
        }
    }
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/many.xml");
    testsupport::writeFile(file, "<r>" + QByteArray("<a/>").repeated(XmlDocument::kMostKeptNodes) + "</r>");
    EXPECT_FALSE(XmlDocument::load(file, nullptr, XmlDocument::kMaxFileBytes, XmlDocument::kMostKeptNodes));
    EXPECT_TRUE(XmlDocument::load(file, nullptr, XmlDocument::kMaxFileBytes, XmlDocument::kMostKeptNodes + 1));
}

} // namespace

namespace {

// `levels` elements each inside the one before, a text in the innermost.
QByteArray nested(int levels)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<r>";
    for (int i = 1; i < levels; ++i)
        out += "<e>";
    out += "x";
    for (int i = 1; i < levels; ++i)
        out += "</e>";
    return out + "</r>\n";
}

// One element of `count` attributes; `quoted` puts an equals sign of no attribute in each value.
QByteArray crowded(int count, bool quoted = false)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<!-- a=1 b=2 -->\n<r>\n<e";
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + (quoted ? "=\"x=y\"" : "=''");
    return out + "/>\n</r>\n";
}

} // namespace

// A document nested deeper than a tree takes, or with a tag of more attributes than an element may carry, is refused
// by the stream as the tree refuses it, with the same reason and line, and at once however large it is (read element
// by element it cost more the deeper it was; the parser checks each attribute against every one before it); one
// within those bounds reads as the tree has it. A pruned tree answers the same.
TEST(XmlStream, RefusesDepthAndCrowdedTagsAsTheTreeDoes)
{
    const int deepest = 257; // the parser's depth limit without XML_PARSE_HUGE, and the element at it
    // Equals signs outside tags, each piece as many as would refuse a tag: a tag at the bound beside them reads.
    QByteArray manyEquals;
    for (int i = 0; i < 300; ++i)
        manyEquals += " a" + QByteArray::number(i) + "=1";
    QByteArray outsideTags = crowded(256);
    outsideTags.replace("<r>",
                        "<r>" + manyEquals + "<!--" + manyEquals + " -->" + "<![CDATA[<x" + manyEquals + "]]>" + "<?p"
                            + manyEquals + "?>" + "<s a='>" + manyEquals + "'/>");
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"nested at the bound", nested(deepest), true},
        {"nested one beyond the bound", nested(deepest + 1), false},
        {"nested 200,000 deep", nested(200000), false},
        {"attributes at the bound", crowded(256), true},
        {"attributes at the bound, each value with an equals sign", crowded(256, true), true},
        {"one attribute beyond the bound", crowded(257), false},
        {"100,000 attributes", crowded(100000), false},
        {"equals signs in text, a comment, CDATA, an instruction and a value", outsideTags, true},
    };
    const auto keepAll = [](int, const QString&) { return true; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlParseError treeError;
        const XmlDocument tree = XmlDocument::parse(c.bytes, &treeError);
        EXPECT_EQ(bool(tree), c.read) << treeError.reason.toStdString();
        Recorder recorder;
        XmlStream stream(c.bytes, recorder);
        EXPECT_EQ(stream.readAll(), c.read) << stream.error().reason.toStdString();
        XmlParseError prunedError;
        const XmlDocument pruned = ParseXmlPruned(c.bytes, keepAll, &prunedError);
        EXPECT_EQ(bool(pruned), c.read);
        if (c.read) {
            recorder.endText();
            EXPECT_EQ(recorder.events, walked(c.bytes));
            Recorder prunedWalk;
            EXPECT_TRUE(pruned.node().stream(prunedWalk));
            prunedWalk.endText();
            EXPECT_EQ(prunedWalk.events, recorder.events);
        } else {
            EXPECT_TRUE(stream.failed());
            EXPECT_FALSE(stream.stopped());
            EXPECT_FALSE(treeError.reason.isEmpty());
            for (const XmlParseError& error : {stream.error(), prunedError}) {
                EXPECT_EQ(error.reason, treeError.reason);
                EXPECT_EQ(error.line, treeError.line);
            }
        }
    }
    XmlParseError error;
    EXPECT_FALSE(XmlDocument::parse(nested(deepest + 1), &error));
    EXPECT_EQ(error.reason, QStringLiteral("Excessive depth in document: 256 use XML_PARSE_HUGE option"));
    EXPECT_FALSE(XmlDocument::parse(crowded(257), &error));
    EXPECT_EQ(error.line, 4);
    EXPECT_EQ(error.reason, QStringLiteral("一つの要素に属性が 256 を超えてあります。"));
}

namespace {

// The bytes handed to a stream in pieces cut at `cuts` (offsets, ascending); the recorder's events, and whether the
// document was read whole.
bool readInPieces(const QByteArray& bytes, const QList<qsizetype>& cuts, Recorder& recorder, XmlParseError* error)
{
    XmlStream stream(QByteArrayView(), recorder);
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        if (!stream.readPiece(QByteArrayView(bytes).sliced(from, cut - from), false))
            break;
        from = cut;
    }
    stream.readPiece(QByteArrayView(bytes).sliced(from), true);
    *error = stream.error();
    recorder.endText();
    return stream.finished();
}

} // namespace

// Bytes that come in pieces are read, or refused, as the whole bytes are, wherever the pieces are cut: inside a
// quoted value, a comment or its end, "<!--" or "<![CDATA[" or a document type, a crowded tag (refused on its line).
TEST(XmlStream, ReadsPiecesAsTheWholeBytesWhereverTheyAreCut)
{
    QByteArray equals;
    for (int i = 0; i < 300; ++i)
        equals += " a" + QByteArray::number(i) + "=1";
    QByteArray attributes;
    for (int i = 0; i < 257; ++i)
        attributes += " a" + QByteArray::number(i) + "=''";
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
        int crowdedLine; // the line of the crowded tag that refuses the bytes; 0 none
    } cases[] = {
        {"values holding markup", "<r a='x>y=z' b=\"--> ]]> ?>\"><s c='&amp;\"'/>text<![CDATA[a]b]]>c</r>", true, 0},
        {"comments and instructions holding '>'",
         "<?xml version='1.0'?>\n<r><!-- a=1 > b=2 -->x<!---->y<?p a=1 > b=2 ?><?q?></r>", true, 0},
        {"a document type with a subset",
         "<!DOCTYPE r [<!ELEMENT r ANY><!-- c > d --><!ATTLIST r a CDATA '>'>]>\n<r a='1'>t</r>", true, 0},
        {"equals signs in a comment, a value and CDATA",
         "<r>\n<!--" + equals + "-->\n<t x='" + equals + "'/><![CDATA[<u" + equals + "/>]]></r>", true, 0},
        {"a crowded tag on the third line", "<r>\n<s/>\n<t" + attributes + "/></r>", false, 3},
        {"a crowded tag after a comment", "<r><!-- <t" + attributes + "/> -->\n<t" + attributes + "/></r>", false, 2},
        {"no element", "text", false, 0},
        {"cut short", "<r><s a='1'>t</s", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder wholeWalk;
        XmlStream wholeStream(c.bytes, wholeWalk);
        const bool whole = wholeStream.readAll();
        const XmlParseError wholeError = wholeStream.error();
        wholeWalk.endText();
        EXPECT_EQ(whole, c.read);
        if (c.crowdedLine)
            EXPECT_EQ(wholeError.line, c.crowdedLine);
        QList<QList<qsizetype>> cuttings;
        for (qsizetype k = 0; k <= c.bytes.size(); ++k)
            cuttings << QList<qsizetype>{k};
        QList<qsizetype> everyByte;
        for (qsizetype k = 1; k < c.bytes.size(); ++k)
            everyByte << k;
        cuttings << everyByte;
        for (const QList<qsizetype>& cuts : cuttings) {
            Recorder recorder;
            XmlParseError error;
            const bool read = readInPieces(c.bytes, cuts, recorder, &error);
            ASSERT_EQ(read, whole) << "cut at " << cuts.value(0) << " of " << cuts.size() << ": "
                                   << error.reason.toStdString();
            if (read) {
                ASSERT_EQ(recorder.events, wholeWalk.events) << "cut at " << cuts.value(0);
            } else if (wholeError.reason.startsWith(QStringLiteral("一つの要素に属性が"))) {
                ASSERT_EQ(error.reason, wholeError.reason) << "cut at " << cuts.value(0);
                ASSERT_EQ(error.line, wholeError.line) << "cut at " << cuts.value(0);
            }
        }
    }
}

#include "../photolist/ImageFixtures.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/FileCipher.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace common_XmlHelpersTest {

class XmlTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString dir() const { return state.dir(); }
    XmlDocument parse(const QString& text)
    {
        XmlParseError e;
        XmlDocument d = XmlDocument::parseText(text, &e);
        EXPECT_FALSE(d.isNull()) << e.reason.toStdString();
        return d;
    }
};

// ---- Writing --------------------------------------------------------------------------------------------------

TEST_F(XmlTest, SaveXML2PutsEveryTagOnItsOwnLine)
{
    XmlDocument d = parse("<root><a/><b/></root>");
    const QString path = dir() + "/out.xml";
    ASSERT_TRUE(SaveXML2(path, d.documentElement()));
    EXPECT_EQ(testsupport::readFile(path),
              QByteArray("<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n<root>\r\n<a/>\r\n<b/>\r\n</root>\r\n"));
    EXPECT_TRUE(seam.texts().isEmpty());
}

// The tags go on lines of their own only where a line break is no text a reader takes: never into a part held as its
// text (written as it came), a comment, a CDATA section or a processing instruction holding "><", an element under
// xml:space="preserve", or an element holding a text beside its elements. Each reads back as it was written from,
// held or a tree, and the held part is in the file byte for byte.
TEST_F(XmlTest, SaveXML2BreaksLinesOnlyWhereNoReaderSeesThem)
{
    const struct {
        const char* name;
        QString xml;   // the document element's contents
        bool held;     // read with the part "p" held as its text, as the settings file's reader holds its parts
        QByteArray body; // what is written between the document element's tags
    } rows[] = {
        {"elements", "<p><a/><b/></p>", false, "\r\n<p>\r\n<a/>\r\n<b/>\r\n</p>\r\n"},
        {"a held part", "<p x=\"1\"><a/><b/><!--c--></p>", true, "\r\n<p x=\"1\"><a/><b/><!--c--></p>\r\n"},
        {"a comment holding ><", "<p><!--a><b--><a/></p>", false, "\r\n<p>\r\n<!--a><b-->\r\n<a/>\r\n</p>\r\n"},
        {"a CDATA section holding ><", "<p><![CDATA[a><b]]></p>", false, "\r\n<p><![CDATA[a><b]]></p>\r\n"},
        {"a processing instruction holding ><", "<p><?t a><b?><a/></p>", false, "\r\n<p>\r\n<?t a><b?>\r\n<a/>\r\n</p>\r\n"},
        {"an element under xml:space=\"preserve\"", "<p xml:space=\"preserve\"><a/><b><c/></b></p><q/>", false,
         "\r\n<p xml:space=\"preserve\"><a/><b><c/></b></p>\r\n<q/>\r\n"},
        {"a held part under xml:space=\"preserve\"", "<p xml:space=\"preserve\"><a/><b/></p>", true,
         "\r\n<p xml:space=\"preserve\"><a/><b/></p>\r\n"},
        {"a text beside elements", "<p>t<a/><b/>u</p><q/>", false, "\r\n<p>t<a/><b/>u</p>\r\n<q/>\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray source = "<r>" + row.xml.toUtf8() + "</r>";
        const XmlPruning held{[](const QStringList& path, const XmlStreamAttributes&) {
            return path.size() == 2 && path.last() == QLatin1String("p") ? XmlKept::Held : XmlKept::Whole;
        }};
        const XmlDocument tree = row.held ? ParseXmlPruned(source, held) : XmlDocument::parse(source);
        ASSERT_TRUE(tree);
        const QByteArray bytes = SaveXML2Bytes(tree.documentElement());
        EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n<r>" + row.body + "</r>\r\n");
        // Read again as it was read: the same tree.
        const XmlDocument again = row.held ? ParseXmlPruned(bytes, held) : XmlDocument::parse(bytes);
        ASSERT_TRUE(again);
        EXPECT_EQ(XmlHeldElement(again.documentElement()).xml(), XmlHeldElement(tree.documentElement()).xml());
        if (row.held) {
            const XmlNode p = again.documentElement().firstChildElement();
            EXPECT_TRUE(XmlIsHeld(p));
            EXPECT_EQ(XmlHeldElement(p).xml(), XmlHeldElement(tree.documentElement().firstChildElement()).xml());
        }
    }
}

TEST_F(XmlTest, SaveXML2OfANestedElementKeepsTextsAndAttributes)
{
    XmlDocument d = parse("<album><info Name=\"x &amp; y\"><t>one\ntwo</t></info></album>");
    const QString path = dir() + "/nested.xml";
    ASSERT_TRUE(SaveXML2(path, d.documentElement().firstChildElement()));
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n<info Name=\"x &amp; y\">\r\n"
                                "<t>one\r\ntwo</t>\r\n</info>\r\n"));
    // Every line ends with CR LF, and the file reads back to the same content.
    EXPECT_FALSE(bytes.contains("\n\n"));
    const XmlNode back = LoadXML(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.attribute("Name"), "x & y");
    EXPECT_EQ(back.firstChildElement("t").text(), "one\ntwo");
}

// Characters of CP932's extensions survive; a character CP932 lacks is written as a character reference.
// A value that begins with U+FEFF keeps it, in texts and attributes, from a file as from a text (the file's own
// byte-order mark before the declaration is no value and goes).
TEST_F(XmlTest, ALeadingZeroWidthNoBreakSpaceIsPartOfTheValue)
{
    const QString mark(QChar(0xFEFF));
    const QByteArray xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a n=\"\xEF\xBB\xBFx\">"
                           "<t>\xEF\xBB\xBF\xEF\xBB\xBF\xE9\xA1\x8C</t><u>\xE9\xA1\x8C\xEF\xBB\xBF</u></a>\n";
    testsupport::writeFile(dir() + "/mark.xml", xml);
    for (const XmlNode& root : {LoadXML(dir() + "/mark.xml"), parse(QString::fromUtf8(xml.mid(3))).documentElement()}) {
        ASSERT_TRUE(root);
        EXPECT_EQ(root.attribute(QStringLiteral("n")), mark + "x");
        EXPECT_EQ(root.firstChildElement(QStringLiteral("t")).text(), mark + mark + QStringLiteral("題"));
        EXPECT_EQ(root.firstChildElement(QStringLiteral("u")).text(), QStringLiteral("題") + mark);
    }
}

TEST_F(XmlTest, Cp932RoundTripLosesNothing)
{
    const QString text = QStringLiteral("①～髙") + QString::fromUcs4(U"\U00020BB7") + QStringLiteral("邊");
    XmlDocument d = XmlDocument::create();
    XmlNode root = d.setDocumentElement(d.createElement(QStringLiteral("写真")));
    root.setAttribute(QStringLiteral("名前"), text);
    root.appendElement(QStringLiteral("題"), text);
    const QString path = dir() + "/cp932.xml";
    ASSERT_TRUE(SaveXML2(path, root));

    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_TRUE(bytes.contains(platform::toCp932(QStringLiteral("①～髙"))));
    EXPECT_TRUE(bytes.contains("&#134071;") || bytes.contains("&#x20BB7;"));
    EXPECT_EQ(bytes.count('?'), 2); // only the declaration's "<?" and "?>"

    const XmlNode back = LoadXML(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.name(), QStringLiteral("写真"));
    EXPECT_EQ(back.attribute(QStringLiteral("名前")), text);
    EXPECT_EQ(back.firstChildElement(QStringLiteral("題")).text(), text);

    // Both spellings of the declared encoding read as CP932.
    testsupport::writeFile(dir() + "/upper.xml",
                           "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<a>" + platform::toCp932("①～髙") + "</a>\r\n");
    EXPECT_EQ(LoadXML(dir() + "/upper.xml").text(), QStringLiteral("①～髙"));
}

// The characters whose code page 932 bytes read back as another character ("¥" as 0x5C, the backslash; "‾" as the
// tilde; "—" as "―" ...) are written as references, in the tree's writer and the stream's, in values and texts: each
// reads back as it was typed, and the characters whose bytes they would have taken stay as they are.
TEST_F(XmlTest, CharactersCp932ReadsAsOthersAreWrittenAsTyped)
{
    const struct {
        char16_t typed;
        const char* reference;
    } cases[] = {{u'\u00A5', "&#165;"},   {u'\u203E', "&#8254;"}, {u'\u2014', "&#8212;"},
                 {u'\u2016', "&#8214;"},  {u'\u2212', "&#8722;"}, {u'\u301C', "&#12316;"},
                 {u'\u00A2', "&#162;"},   {u'\u00A3', "&#163;"},  {u'\u00AC', "&#172;"}};
    for (const auto& c : cases) {
        const QString text = QStringLiteral("C:") + QChar(c.typed) + QStringLiteral("\\~―∥－～￠￡￢写真");
        SCOPED_TRACE(text.toStdString());
        XmlDocument d = XmlDocument::create();
        XmlNode root = d.setDocumentElement(d.createElement(QStringLiteral("a")));
        root.setAttribute(QStringLiteral("v"), text);
        root.appendElement(QStringLiteral("t"), text);
        const QByteArray tree = SaveXML2Bytes(root);
        EXPECT_EQ(tree.count(c.reference), 2) << tree.toStdString();

        QByteArray streamed;
        QBuffer buffer(&streamed);
        buffer.open(QIODevice::WriteOnly);
        SaveXML2Stream stream(buffer);
        stream.put(QByteArrayView(tree).first(tree.indexOf('\n') + 1)); // the declaration
        stream.startElement(QStringLiteral("a"));
        stream.attribute(QStringLiteral("v"), text);
        stream.endElement();
        ASSERT_TRUE(stream.finish());
        EXPECT_TRUE(streamed.contains(c.reference)) << streamed.toStdString();

        for (const QByteArray& bytes : {tree, streamed}) {
            const QString path = dir() + QStringLiteral("/typed.xml");
            testsupport::writeFile(path, bytes);
            const XmlNode back = LoadXML(path);
            ASSERT_TRUE(back);
            EXPECT_EQ(back.attribute(QStringLiteral("v")), text);
        }
        const XmlDocument reread = XmlDocument::parse(tree);
        EXPECT_EQ(reread.documentElement().firstChildElement(QStringLiteral("t")).text(), text);
    }
}

// The stream gives the bytes SaveXML2Bytes gives for the tree it stands for: a tree written whole around a list whose
// elements are streamed in its place, with every character in their values (those code page 932 lacks as references,
// those XML cannot hold and half of a surrogate pair left out), the escapes of attribute values, empty elements, the
// tree's namespaces, comments, texts, CDATA and instructions, in pieces whose joins fall anywhere.
TEST_F(XmlTest, SaveXML2StreamWritesTheBytesOfTheTree)
{
    QString every;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u < 0xD800 || u >= 0xE000)
            every += QChar(char16_t(u));
    }
    const QStringList values = {QString(),
                                QStringLiteral("a&b<c>d\"e'f"),
                                QStringLiteral("一行目\r\n二行目\n\tタブ\r"),
                                QString::fromUcs4(U"\U00020BB7\U0001F600") + QChar(0xD800) + QStringLiteral("x")
                                    + QChar(0xDC00),
                                QStringLiteral("～〜－−¥\\①髙㈱ 半角ｶﾅ")};
    const QString around = QStringLiteral(
        "<OrvaneAlbum Version=\"16\"><Before Key=\"&lt;FolderList/&gt;\"/><List/><Index width=\"\" xmlns:x=\"urn:x\">"
        "<!-- 注記 ><< --><x:a x:b=\"1\">一行目\n二行目 <br/>&amp; &lt;c&gt;\r</x:a><![CDATA[ <生> ]]><?pi 指示?>"
        "<y:b xmlns:y=\"urn:y\">\t</y:b></Index></OrvaneAlbum>");
    // The whole tree, its list filled.
    const XmlDocument whole = parse(around);
    XmlNode list = whole.documentElement().firstChildElement(QStringLiteral("List"));
    QStringList keys;
    QStringList texts;
    for (int i = 0; i < 500; ++i) {
        keys << QString::number(i);
        texts << (i == 250 ? every : values.at(i % values.size()));
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        XmlNode e = list.appendElement(QStringLiteral("Property"));
        e.setAttribute(QStringLiteral("Key"), keys.at(i));
        e.setAttribute(QStringLiteral("Value"), texts.at(i));
    }
    // The stream: the tree without the list's elements, and those elements streamed in their place.
    const QByteArray text = SaveXML2Bytes(parse(around).documentElement());
    const qsizetype at = text.indexOf("<List/>");
    QByteArray streamed;
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::WriteOnly);
    SaveXML2Stream stream(buffer);
    stream.put(QByteArrayView(text).first(at));
    stream.startElement(QStringLiteral("List"));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        stream.startElement(QStringLiteral("Property"));
        stream.attribute(QStringLiteral("Key"), keys.at(i));
        stream.attribute(QStringLiteral("Value"), texts.at(i));
        stream.endElement();
    }
    stream.endElement();
    stream.put(QByteArrayView(text).sliced(at + 7));
    ASSERT_TRUE(stream.finish());

    const QByteArray expected = SaveXML2Bytes(whole.documentElement());
    ASSERT_GT(expected.size(), 256 * 1024);
    const qsizetype differs =
        std::mismatch(streamed.begin(), streamed.end(), expected.begin(), expected.end()).first - streamed.begin();
    EXPECT_TRUE(streamed == expected) << "first difference at " << differs << ": "
                                      << streamed.mid(differs - 20, 60).toStdString() << " | "
                                      << expected.mid(differs - 20, 60).toStdString();
}

// A write to the device that fails ends the stream's writes: finish() says so, with the write's error number.
TEST_F(XmlTest, SaveXML2StreamTellsAFailedWrite)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full";
    SaveXML2Stream stream(full);
    stream.startElement(QStringLiteral("a"));
    for (int i = 0; i < 20000; ++i) {
        stream.startElement(QStringLiteral("b"));
        stream.attribute(QStringLiteral("v"), QStringLiteral("値%1").arg(i));
        stream.endElement();
    }
    stream.endElement();
    EXPECT_FALSE(stream.finish());
    EXPECT_EQ(stream.writeError(), ENOSPC);
}

// A save that cannot be completed leaves the old file as it was.
TEST_F(XmlTest, FailedSaveLeavesTheOldFile)
{
    const QString path = dir() + "/keep.xml";
    testsupport::writeFile(path, "<old/>");
    XmlDocument d = XmlDocument::create();
    // An element name CP932 cannot hold cannot be written at all.
    d.setDocumentElement(d.createElement(QStringLiteral("café")));
    EXPECT_FALSE(SaveXML2(path, d.documentElement()));
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().endsWith(" (SaveXML2)"));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("<old/>"));

    // A target that cannot be replaced (a folder stands there).
    QDir().mkpath(dir() + "/taken.xml");
    EXPECT_FALSE(SaveXML2(dir() + "/taken.xml", parse("<a/>").documentElement()));
    EXPECT_TRUE(QFileInfo(dir() + "/taken.xml").isDir());
}

TEST_F(XmlTest, AppendNodeMarkerAndLineBreaks)
{
    XmlDocument d = parse("<root/>");
    XmlNode root = d.documentElement();
    EXPECT_TRUE(AppendNode(d, root, "empty", kEmptyElementText));
    QString text = "line1\r\nline2\rline3\n";
    EXPECT_TRUE(AppendNode(d, root, "note", text));
    EXPECT_EQ(text, "line1line2line3"); // the caller's text is cleaned too
    XmlNode added;
    EXPECT_TRUE(AppendNode2(d, root, added, "raw", "a\r\nb"));
    EXPECT_EQ(added.name(), "raw");

    EXPECT_EQ(root.firstChildElement("empty").childNodeCount(), 0);
    const QByteArray bytes = SaveXML2Bytes(root);
    EXPECT_TRUE(bytes.contains("\r\n<empty/>\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n<note>line1line2line3</note>\r\n"));
    EXPECT_EQ(root.firstChildElement("raw").text(), "a\r\nb");
    EXPECT_TRUE(seam.texts().isEmpty());

    // A name that is no XML name: the message, false, nothing appended.
    EXPECT_FALSE(AppendNode(d, root, "1 bad", "x"));
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("XMLノード設定エラーです。\r\n    NodeName : 1 bad\r\n")));
    EXPECT_TRUE(seam.texts().first().endsWith(" (AppendNode)"));
    EXPECT_EQ(root.childElements().size(), 3);
}

TEST_F(XmlTest, SoftwareMakerElements)
{
    Glob().OemInfo.TITLE_MAKE = "T";
    Glob().OemInfo.COMPNAME_MAKE = "C";
    Glob().OemInfo.ADDRESS_MAKE = "A";
    Glob().OemInfo.TAG_MAKE = "G";
    XmlDocument d = parse("<r/>");
    XmlNode r = d.documentElement();
    ASSERT_TRUE(AddSoftNode2(d, r));
    const XmlNode info = r.firstChildElement(QStringLiteral("ソフトウェア情報"));
    QStringList texts;
    for (const XmlNode& c : info.childElements())
        texts << c.name() + "=" + c.text();
    EXPECT_EQ(texts, QStringList({QStringLiteral("ソフトウェア名=T"), QStringLiteral("バージョン情報=") + GetAppVersionText(),
                                  QStringLiteral("メーカ名=C"), QStringLiteral("メーカ連絡先=A"),
                                  QStringLiteral("ソフトメーカ用TAG=G")}));

    XmlDocument e = parse("<r/>");
    ASSERT_TRUE(AddSoftNodeIni(e, e.documentElement(), true));
    EXPECT_EQ(e.documentElement().xml(), QStringLiteral("<r><ソフトメーカ用TAG/></r>"));
}

struct NohinCase {
    const char* name;
    const char* rootName;
    int useStyleSheet;
    const char* encoding;
    QByteArray expectedHead;
    const char* copiedStyleSheet; // "" when none
};

void PrintTo(const NohinCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveNohinXMLTest : public XmlTest, public ::testing::WithParamInterface<NohinCase> {};

TEST_P(SaveNohinXMLTest, PrologueAndStyleSheet)
{
    const NohinCase& c = GetParam();
    platform::setProgramFolder(dir() + "/prog");
    testsupport::writeFile(dir() + "/prog/DTDFiles/base.xsl", "<xsl/>");
    testsupport::writeFile(dir() + "/prog/DTDFiles/P.XSL", "<p/>");
    NohinSaveSettings settings;
    settings.useStyleSheet = c.useStyleSheet == 1;
    settings.utf8 = QByteArray(c.encoding).toLower() == "utf-8";
    settings.explanation = parse("<explanation XSLName=\"IND.XSL\" XSLBaseName=\"base.xsl\"/>").documentElement();

    XmlDocument d = parse(QStringLiteral("<%1><名>①</名></%1>").arg(c.rootName));
    const QString out = dir() + "/out/" + c.rootName + ".XML";
    ASSERT_TRUE(SaveNohinXML(out, d, c.rootName, "X.DTD", "P.XSL", settings));
    const QByteArray bytes = testsupport::readFile(out);
    EXPECT_TRUE(bytes.startsWith(c.expectedHead)) << bytes.toStdString();
    // Shift_JIS as readers without code page 932 take it: "①" (an NEC special character) as a reference.
    const QByteArray name = QByteArray(c.encoding).toLower() == "utf-8" ? QStringLiteral("①").toUtf8() : "&#x2460;";
    EXPECT_TRUE(bytes.contains(name));
    if (*c.copiedStyleSheet)
        EXPECT_TRUE(QFileInfo::exists(dir() + "/out/" + c.copiedStyleSheet));
    else
        EXPECT_FALSE(QDir(dir() + "/out").entryList({"*.XSL", "*.xsl"}).size());
    EXPECT_TRUE(seam.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveNohinXMLTest,
    ::testing::Values(
        NohinCase{"Plain", "INDEX", 0, "",
                  "<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n<!DOCTYPE INDEX SYSTEM \"X.DTD\">\r\n<INDEX>", ""},
        NohinCase{"StyleSheetOfTheStandard", "INDEX", 1, "",
                  "<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n<!DOCTYPE INDEX SYSTEM \"X.DTD\">\r\n"
                  "<?xml-stylesheet type=\"text/xsl\" href=\"IND.XSL\"?>\r\n<INDEX>",
                  "IND.XSL"},
        NohinCase{"PhotoDataStyleSheet", "photodata", 1, "utf-8",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE photodata SYSTEM \"X.DTD\">\r\n"
                  "<?xml-stylesheet type=\"text/xsl\" href=\"P.XSL\"?>\r\n<photodata>",
                  "P.XSL"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Lookups ---------------------------------------------------------------------------------------------------

TEST_F(XmlTest, IsVisibleNode)
{
    struct Case {
        const char* element;
        bool visible;
    };
    const Case cases[] = {
        {"<i/>", true},
        {"<i visible=\"\"/>", true},
        {"<i visible=\"1\"/>", true},
        {"<i visible=\"1;0\"/>", true},
        {"<i visible=\"0\"/>", false},
        {"<i visible=\"0;1\"/>", false},
        {"<i visible=\"2\"/>", false},
        {"<i visible=\"abc;0\"/>", true},
        {"<i visible=\" 1 ;x\"/>", true},
        {"<i visible=\"1.4\"/>", true},
        {"<i visible=\"1.5\"/>", false},
        {"<i visible=\"0.5;0\"/>", true},
        {"<i visible=\"1e10\"/>", false}, // too large to round into an integer
        {"<i visible=\"-1e300\"/>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVisibleNode(parse(c.element).documentElement()), c.visible) << c.element;
    EXPECT_TRUE(IsVisibleNode(XmlNode()));
}

TEST_F(XmlTest, AttributeLookups)
{
    const XmlNode r = parse("<r>"
                            "<i komoku=\"工種\" Value=\"first\" Name=\" A \" JS=\"0\" R=\"a0\"/>"
                            "<i komoku=\"種別\" Value=\"other\" Name=\"B\" JS=\"1\" R=\"b\"/>"
                            "<i komoku=\"工種\" Value=\"later\" Name=\"A\" JS=\"1\" R=\"a1\"/>"
                            "</r>")
                          .documentElement();
    EXPECT_EQ(GetKomokuValue(r, QStringLiteral("工種")), "later");
    EXPECT_EQ(GetKomokuValue(r, QStringLiteral("無い")), "");
    EXPECT_EQ(GetChildAttribute(r, "Name", "R", "A"), "a1"); // " A " is not "A"
    EXPECT_EQ(GetChildAttributeJS(r, "komoku", "R", QStringLiteral("工種")), "a1");
    EXPECT_EQ(FindChildByAttribute(r, "Name", "A").attribute("R"), "a0"); // trimmed
    EXPECT_TRUE(FindChildByAttribute(r, "Name", "Z").isNull());
    EXPECT_EQ(GetNodeAttribute(XmlNode(), "x"), "");
    EXPECT_EQ(GetNodeText(r, "i[2]/@Value"), "other");
    EXPECT_EQ(GetNodeText(r, "nothing"), "");
    EXPECT_THROW(GetNodeText(r, "i[@"), XmlError);
    EXPECT_TRUE(HasChildElement(r));
    EXPECT_FALSE(HasChildElement(r.firstChildElement()));
}

// The text goes into no XPath expression: quotes and brackets are ordinary characters.
TEST_F(XmlTest, NodeNameByTextTakesAnyText)
{
    const XmlDocument d = parse("<m><Kind>koji</Kind><Combination><photo>a'b\"c].xml</photo>"
                                "<koji>K.xml</koji></Combination></m>");
    const XmlNode combination = d.documentElement().firstChildElement("Combination");
    EXPECT_EQ(NodeNameByText(combination, "a'b\"c].xml"), "photo");
    EXPECT_EQ(NodeNameByText(combination, "K.xml"), "koji");
    EXPECT_EQ(NodeNameByText(combination, "koji"), "Kind"); // the whole document is searched
    EXPECT_EQ(NodeNameByText(combination, "' or '1'='1"), "");
}

TEST_F(XmlTest, FindLeafTextAndFindElementByName)
{
    const XmlNode r = parse("<r><g><x/><y>1</y></g><h><x>later</x><z>2</z></h></r>").documentElement();
    QString text = "unchanged";
    FindLeafText(r, "none", text);
    EXPECT_EQ(text, "unchanged");
    // An empty match ends only its own level; the search goes on and finds the later text.
    FindLeafText(r, "x", text);
    EXPECT_EQ(text, "later");
    EXPECT_EQ(FindElementByName(r, "h").name(), "h");
    EXPECT_EQ(FindElementByName(r, "z").text(), "2");
    EXPECT_TRUE(FindElementByName(r, "q").isNull());
    EXPECT_EQ(GetLocalePath(FindElementByName(r, "z"), "r"), "./h/z");
}

// ---- Overlay of a standard's differences ----------------------------------------------------------------------

TEST_F(XmlTest, SetEnvironExAppliesTheDifferences)
{
    Glob().KensaModeDoc = parse("<OrvaneMode><Kind>koji</Kind><Combination><photo>EXP.xml</photo>"
                                "<koji>K.xml</koji></Combination>"
                                "<Diff><photo>"
                                "<explanation XSLName=\"NEW.XSL\"/>"
                                "<items><item Name=\"B\" Value=\"2\"/></items>"
                                "<items><item komoku=\"k2\" Name=\"A\" Value=\"3\"/></items>"
                                "</photo><koji><explanation XSLName=\"KOJI.XSL\"/></koji></Diff>"
                                "</OrvaneMode>")
                              .documentElement();
    testsupport::writeCp932(dir() + "/EXP.xml",
                            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                            "<Export>\r\n\t<explanation XSLName=\"OLD.XSL\" genre=\"g\"/>\r\n"
                            "\t<items>\r\n\t\t<item komoku=\"k1\" Name=\"A\" Value=\"0\"/>\r\n"
                            "\t\t<item komoku=\"k2\" Name=\"B\" Value=\"1\"/>\r\n\t</items>\r\n</Export>\r\n");
    const XmlNode doc = SetEnvironEx(dir() + "/EXP.xml");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc.firstChildElement("explanation").attribute("XSLName"), "NEW.XSL");
    EXPECT_FALSE(doc.firstChildElement("explanation").hasAttribute("genre")); // replaced whole
    const QList<XmlNode> items = doc.firstChildElement("items").childElements();
    ASSERT_EQ(items.size(), 2);
    // Two targets: "Name" picks the one of name B.
    EXPECT_EQ(items[1].attribute("Value"), "2");
    // "komoku" is tried first and decides alone.
    EXPECT_EQ(items[0].attribute("Value"), "0");
    EXPECT_EQ(items[1].attribute("komoku"), "");
    EXPECT_TRUE(seam.texts().isEmpty());

    // A file the definition does not combine is returned as it is.
    testsupport::writeCp932(dir() + "/OTHER.xml", "<Export><explanation XSLName=\"O.XSL\"/></Export>");
    EXPECT_EQ(SetEnvironEx(dir() + "/OTHER.xml").firstChildElement("explanation").attribute("XSLName"), "O.XSL");
}

// ---- Loading ---------------------------------------------------------------------------------------------------

TEST_F(XmlTest, ParseErrorMessage)
{
    const QString path = dir() + "/broken.xml";
    testsupport::writeCp932(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<a>\r\n<b>写真</c>\r\n</a>\r\n");
    EXPECT_TRUE(LoadXML(path).isNull());
    EXPECT_FALSE(IsLoadableXML(path));
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.texts().first();
    EXPECT_TRUE(text.startsWith(path + QStringLiteral("の読み込みに失敗しました。\r\n正しいXMLファイルかどうか確認してください。\r\n\r\nソーステキスト：<b>写真</c>\r\n\r\nエラー内容：")))
        << text.toStdString();
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Exclamation);

    // A file of one long line (a received file of one tag of many attributes, damaged at its end) shows the start of
    // the line, cut, not megabytes of it; a character of two code units is never cut in half.
    for (const QByteArray& lead : {QByteArray("a"), QByteArray(159, 'x') + "\xf0\x9f\x98\x80"}) {
        seam.clear();
        QByteArray line = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r" + lead;
        for (int i = 0; line.size() < 3 * 1024 * 1024; ++i)
            line += " a" + QByteArray::number(i) + "=\"\"";
        line += " <";
        const QString longPath = dir() + "/long.xml";
        testsupport::writeFile(longPath, line);
        EXPECT_TRUE(LoadXML(longPath).isNull());
        ASSERT_EQ(seam.messages().size(), 1);
        const QString shown = seam.texts().first();
        const qsizetype at = shown.indexOf(QStringLiteral("ソーステキスト："));
        ASSERT_GE(at, 0);
        const QString source = shown.mid(at + 8, shown.indexOf(QStringLiteral("\r\n"), at) - at - 8);
        EXPECT_LE(source.size(), 201) << source.left(300).toStdString();
        EXPECT_TRUE(source.startsWith(QStringLiteral("<?xml")) && source.endsWith(QChar(0x2026)));
        EXPECT_FALSE(source.chopped(1).back().isHighSurrogate());
    }
}

// Outside DTDs are never read and the network is never asked; a document type naming one still loads.
TEST_F(XmlTest, NoOutsideDtd)
{
    const QString path = dir() + "/remote.xml";
    testsupport::writeFile(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"http://192.0.2.1/a.dtd\">\n<a/>\n");
    const XmlNode root = LoadXML(path);
    ASSERT_TRUE(root);
    const XmlNode doctype = root.ownerDocument().node().firstChild();
    EXPECT_EQ(doctype.kind(), XmlNodeKind::DocumentType);
    EXPECT_EQ(doctype.name(), "a");
    EXPECT_EQ(doctype.systemId(), "http://192.0.2.1/a.dtd");
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Entities are never expanded: a document that declares one, or refers to one it does not declare, is not read and
// gets the parse-error message naming the file. Nothing of an outside file ever comes in.
struct EntityCase {
    const char* name;
    QByteArray body; // after the XML declaration; "@DIR@" stands for the test folder
};

void PrintTo(const EntityCase& c, std::ostream* os)
{
    *os << c.name;
}

class EntityRefusal : public XmlTest, public ::testing::WithParamInterface<EntityCase> {};

TEST_P(EntityRefusal, IsRefusedAsUnreadable)
{
    testsupport::writeFile(dir() + "/secret.txt", "SECRET");
    const QString path = dir() + "/ent.xml";
    QByteArray body = GetParam().body;
    body.replace("@DIR@", dir().toUtf8());
    testsupport::writeFile(path, "<?xml version=\"1.0\"?>\n" + body);
    EXPECT_TRUE(LoadXML(path).isNull());
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.texts().first();
    EXPECT_TRUE(text.startsWith(path + QStringLiteral("の読み込みに失敗しました。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("実体"))) << text.toStdString();
    EXPECT_FALSE(text.contains("SECRET"));
    EXPECT_FALSE(IsLoadableXML(path));
    XmlParseError error;
    EXPECT_TRUE(XmlDocument::parse(testsupport::readFile(path), &error).isNull());
    EXPECT_GT(error.line, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Xml, EntityRefusal,
    ::testing::Values(
        EntityCase{"InternalEntity", "<!DOCTYPE a [<!ENTITY e \"xyz\">]>\n<a k=\"&e;\">&e;</a>\n"},
        EntityCase{"DeclaredButUnused", "<!DOCTYPE a [\n<!ELEMENT a ANY>\n<!ENTITY e \"xyz\">\n]>\n<a/>\n"},
        EntityCase{"OutsideFile", "<!DOCTYPE a [<!ENTITY ext SYSTEM \"file://@DIR@/secret.txt\">]>\n<a>&ext;<b/></a>\n"},
        EntityCase{"ParameterEntity", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]>\n<a>&e;</a>\n"},
        EntityCase{"UnparsedEntity", "<!DOCTYPE a [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n>]>\n<a/>\n"},
        EntityCase{"ReferenceToAnOutsideDtd", "<!DOCTYPE a SYSTEM \"a.dtd\">\n<a><b>&e;</b></a>\n"},
        EntityCase{"NestedEntities",
                   "<!DOCTYPE a [<!ENTITY e \"xxxxxxxxxx\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                   "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>\n<a k=\"&g;&g;&g;&g;\">&g;</a>\n"}),
    [](const ::testing::TestParamInfo<EntityCase>& info) { return std::string(info.param.name); });

// A document type whose internal subset declares elements only is read as before.
// Only a regular file of a sane size is read: a device or a pipe would be read without end (or never begin).
TEST_F(XmlTest, OnlyRegularFilesOfASaneSizeAreRead)
{
    const QString pipe = dir() + QStringLiteral("/pipe.xml");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = dir() + QStringLiteral("/huge.xml");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(XmlDocument::kMaxFileBytes + 1)); // sparse: nothing of it is written
    }
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "通常のファイルではありません。"},
        {pipe, "通常のファイルではありません。"},
        {dir(), "通常のファイルではありません。"},
        {huge, "ファイルが大きすぎます。"},
        {dir() + QStringLiteral("/absent.xml"), "指定されたファイルが見つかりません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        XmlParseError error;
        EXPECT_FALSE(XmlDocument::load(c.path, &error));
        EXPECT_EQ(error.reason, QString::fromUtf8(c.reason));
    }
}

TEST_F(XmlTest, InternalSubsetWithoutEntitiesLoads)
{
    const QString path = dir() + "/subset.xml";
    testsupport::writeFile(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b (#PCDATA)>]>\n"
                                 "<a><b>x &amp; &#x5199;</b></a>\n");
    const XmlNode a = LoadXML(path);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.text(), QStringLiteral("x & 写"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(XmlTest, ValidatesAgainstALocalDtd)
{
    testsupport::writeFile(dir() + "/p.dtd", "<!ELEMENT p (t+)>\n<!ELEMENT t (#PCDATA)>\n");
    QString reason;
    EXPECT_TRUE(parse("<p><t>x</t></p>").validateAgainstDtd(dir() + "/p.dtd", &reason)) << reason.toStdString();
    EXPECT_FALSE(parse("<p><u/></p>").validateAgainstDtd(dir() + "/p.dtd", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(parse("<p/>").validateAgainstDtd(dir() + "/missing.dtd", &reason));
    // The program's own DTDs may use parameter entities: validation against them still reads them.
    testsupport::writeFile(dir() + "/q.dtd", "<!ENTITY % text \"(#PCDATA)\">\n<!ELEMENT p (t+)>\n<!ELEMENT t %text;>\n");
    EXPECT_TRUE(parse("<p><t>x</t></p>").validateAgainstDtd(dir() + "/q.dtd", &reason)) << reason.toStdString();
    EXPECT_FALSE(parse("<p><p/></p>").validateAgainstDtd(dir() + "/q.dtd", &reason));
}

// ---- The master-file cipher ------------------------------------------------------------------------------------

TEST_F(XmlTest, MasterFileCipherRoundTrip)
{
    const QByteArray plain =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Master Name=\"" + platform::toCp932("写真区分") + "\"/>\r\n";
    testsupport::writeFile(dir() + "/src/M.xml", plain);
    const QString enciphered = ConvertMasterFile(dir() + "/src/M.xml", dir() + "/enc", 0);
    ASSERT_EQ(enciphered, dir() + "/enc/M.xml");
    const QByteArray stored = testsupport::readFile(enciphered);
    EXPECT_TRUE(stored.startsWith(platform::FileCipher::magic()));
    EXPECT_FALSE(stored.contains("Master"));

    // LoadXML deciphers in memory: the root comes back and no plain copy appears anywhere.
    Glob().DataFolder = dir() + "/data";
    const XmlNode root = LoadXML(enciphered);
    ASSERT_TRUE(root);
    EXPECT_EQ(root.attribute("Name"), QStringLiteral("写真区分"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "/data"));
    EXPECT_TRUE(seam.texts().isEmpty());

    // The component's decipher operation gives the original bytes back.
    EXPECT_EQ(ConvertMasterFile(enciphered, dir() + "/dec\\", 1), dir() + "/dec/M.xml");
    EXPECT_EQ(testsupport::readFile(dir() + "/dec/M.xml"), plain);
}

TEST_F(XmlTest, MasterFileWithAnotherPasswordIsRefused)
{
    testsupport::writeFile(dir() + "/M.xml", "<Master/>");
    const QString enciphered = ConvertMasterFile(dir() + "/M.xml", dir() + "/enc", 0);
    ASSERT_FALSE(enciphered.isEmpty());

    platform::SettingsStore(RegistryAppName()).write(kSystemSection, MasterFilePasswordValueName(), "Other123");
    EXPECT_EQ(MasterFilePassword(), "Other123");
    EXPECT_EQ(ConvertMasterFile(enciphered, dir() + "/dec", 1), "");
    EXPECT_FALSE(QFileInfo::exists(dir() + "/dec/M.xml"));
    EXPECT_TRUE(LoadXML(enciphered).isNull());
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(enciphered + QStringLiteral("の読み込みに失敗しました。")));

    // A changed byte or a cut-off file is refused even with the right password.
    const QByteArray good = testsupport::readFile(enciphered);
    QByteArray changed = good;
    changed[changed.size() - 5] = char(changed.at(changed.size() - 5) ^ 1);
    EXPECT_FALSE(platform::FileCipher::decipher(changed, MasterFilePasswordDefault()).has_value());
    EXPECT_FALSE(platform::FileCipher::decipher(good.left(good.size() - 1), MasterFilePasswordDefault()).has_value());
    EXPECT_EQ(platform::FileCipher::decipher(good, MasterFilePasswordDefault()).value(), QByteArray("<Master/>"));
    EXPECT_FALSE(platform::FileCipher::decipher("<Master/>", MasterFilePasswordDefault()).has_value());
}

// ---- Blackboard photo information ------------------------------------------------------------------------------

QString photoInfoPacket(const QString& ns)
{
    return QStringLiteral(
               "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
               " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "  <rdf:Description rdf:about=\"\" xmlns:photo=\"%1\"\n"
               "    xmlns:measurement=\"http://dcpadv.org/schema/3.0/measurement\">\n"
               "   <photo:ConstructionName>道路改良工事</photo:ConstructionName>\n"
               "   <photo:Contructor>髙橋建設</photo:Contructor>\n"
               "   <photo:LargeClassification>工事</photo:LargeClassification>\n"
               "   <photo:PhotoClassification>施工状況写真</photo:PhotoClassification>\n"
               "   <photo:ConstructionType>舗装工</photo:ConstructionType>\n"
               "   <photo:MiddleClassification>舗装準備工</photo:MiddleClassification>\n"
               "   <photo:SmallClassification/>\n"
               "   <photo:Title>①路盤工～施工状況</photo:Title>\n"
               "   <photo:ClassificationRemarks><rdf:Seq><rdf:li>備考1</rdf:li><rdf:li>備考2</rdf:li></rdf:Seq>"
               "</photo:ClassificationRemarks>\n"
               "   <photo:ShootingSpot>No.12+5</photo:ShootingSpot>\n"
               "   <photo:IsRepresentative>True</photo:IsRepresentative>\n"
               "   <photo:IsFrequencyOfSubmission>False</photo:IsFrequencyOfSubmission>\n"
               "   <photo:ContractorRemarks>説明</photo:ContractorRemarks>\n"
               "   <photo:Measurements rdf:parseType=\"Resource\"><measurement:MeasurementItems><rdf:Seq>"
               "<rdf:li>幅 3.5</rdf:li><rdf:li>厚 0.15</rdf:li></rdf:Seq></measurement:MeasurementItems>"
               "</photo:Measurements>\n"
               "  </rdf:Description>\n"
               " </rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end=\"w\"?>")
        .arg(ns);
}

// A JPEG made here, with the XMP packet written by Exiv2 as given.
void writeJpeg(const QString& path, const QString& xmpPacket)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(path, "JPG"));
    if (!xmpPacket.isEmpty())
        fixtures::setXmpPacket(path, xmpPacket);
}

TEST_F(XmlTest, ReadBoardPhotoInfoFromAJpeg)
{
    const QString jpeg = dir() + "/board.jpg";
    writeJpeg(jpeg, photoInfoPacket(kPhotoInfoNamespace));
    EXPECT_TRUE(ReadXmpPacket(jpeg).contains("photo:Title")) << ReadXmpPacket(jpeg).toStdString();

    Glob().BoardPhotoInfo.SmallClassification = "previous";
    ASSERT_EQ(ReadBoardPhotoInfoFromFile(jpeg), "1");
    const BoardPhotoInfoRecord& r = Glob().BoardPhotoInfo;
    EXPECT_EQ(r.ConstructionName, QStringLiteral("道路改良工事"));
    EXPECT_EQ(r.Contructor, QStringLiteral("髙橋建設"));
    EXPECT_EQ(r.LargeClassification, QStringLiteral("工事"));
    EXPECT_EQ(r.PhotoClassification, QStringLiteral("施工状況写真"));
    EXPECT_EQ(r.ConstructionType, QStringLiteral("舗装工"));
    EXPECT_EQ(r.MiddleClassification, QStringLiteral("舗装準備工"));
    EXPECT_EQ(r.SmallClassification, ""); // present and empty
    EXPECT_EQ(r.Title, QStringLiteral("①路盤工～施工状況"));
    EXPECT_EQ(r.ClassificationRemarks, QStringList({QStringLiteral("備考1"), QStringLiteral("備考2")}));
    EXPECT_EQ(r.ShootingSpot, "No.12+5");
    EXPECT_EQ(r.IsRepresentative, "1");
    EXPECT_EQ(r.IsFrequencyOfSubmission, "0");
    EXPECT_EQ(r.ContractorRemarks, QStringLiteral("説明"));
    EXPECT_EQ(r.Measurements, QStringList({QStringLiteral("幅 3.5"), QStringLiteral("厚 0.15")}));
}

// The same data as attributes of the description (the compact form XMP toolkits write), namespace with "/".
TEST_F(XmlTest, ReadBoardPhotoInfoCompactForm)
{
    const XmlDocument d = parse(QStringLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:photo=\"%1/\" photo:Title=\"題\" photo:IsRepresentative=\"True\">"
        "<photo:ClassificationRemarks><rdf:Seq><rdf:li>a</rdf:li></rdf:Seq></photo:ClassificationRemarks>"
        "<photo:Measurements rdf:parseType=\"Resource\"><measurement:MeasurementItems "
        "xmlns:measurement=\"http://dcpadv.org/schema/3.0/measurement/\"><rdf:Seq><rdf:li>m</rdf:li></rdf:Seq>"
        "</measurement:MeasurementItems></photo:Measurements>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>").arg(kPhotoInfoNamespace));
    ASSERT_EQ(ReadBoardPhotoInfo(d), "1");
    EXPECT_EQ(Glob().BoardPhotoInfo.Title, QStringLiteral("題"));
    EXPECT_EQ(Glob().BoardPhotoInfo.IsRepresentative, "1");
    EXPECT_EQ(Glob().BoardPhotoInfo.IsFrequencyOfSubmission, ""); // missing: unchanged
    EXPECT_EQ(Glob().BoardPhotoInfo.ClassificationRemarks, QStringList({"a"}));
    EXPECT_EQ(Glob().BoardPhotoInfo.Measurements, QStringList({"m"}));
}

TEST_F(XmlTest, ReadBoardPhotoInfoRefusesOtherData)
{
    const QString older = dir() + "/older.jpg";
    writeJpeg(older, photoInfoPacket("http://dcpadv.org/schema/2.0/photoinfo"));
    const QString none = dir() + "/none.jpg";
    writeJpeg(none, QString());

    Glob().BoardPhotoInfo.Title = "kept";
    EXPECT_EQ(ReadBoardPhotoInfoFromFile(older), "99");
    EXPECT_EQ(ReadBoardPhotoInfoFromFile(none), "99");
    EXPECT_EQ(ReadBoardPhotoInfoFromFile(dir() + "/missing.jpg"), "99");
    EXPECT_EQ(ReadBoardPhotoInfo(parse("<a><b/></a>")), "99");
    EXPECT_EQ(Glob().BoardPhotoInfo.Title, "kept");
}

// ---- The DOM wrapper -------------------------------------------------------------------------------------------

// Handles stay valid after their nodes leave the tree and after the document handle is gone.
TEST_F(XmlTest, HandlesOutliveTreeChanges)
{
    XmlNode kept;
    XmlNode removed;
    {
        XmlDocument d = parse("<r><a>1</a><b>2</b></r>");
        XmlNode r = d.documentElement();
        removed = r.removeChild(r.firstChildElement("a"));
        kept = r.firstChildElement("b");
        r.appendChild(r.ownerDocument().createTextNode("x"));
        r.appendChild(r.ownerDocument().createTextNode("y")); // two texts side by side stay two nodes
        EXPECT_EQ(r.childNodeCount(), 3);
        RemoveChildNodes(r);
        EXPECT_EQ(r.childNodeCount(), 0);
    }
    EXPECT_EQ(kept.text(), "2");
    EXPECT_EQ(removed.text(), "1");
    EXPECT_TRUE(removed.parent().isNull());

    // A node of another document is copied, the original stays where it is.
    XmlDocument other = parse("<o/>");
    other.documentElement().appendChild(kept);
    EXPECT_EQ(other.documentElement().xml(), "<o><b>2</b></o>");
    EXPECT_THROW(kept.appendChild(kept), XmlError);
}

TEST_F(XmlTest, LoadDocTypeGivesTheDocumentType)
{
    const QString path = dir() + "/d.xml";
    testsupport::writeFile(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">\n<photodata/>");
    const XmlNode type = LoadDocType(path); // the DTD file is not looked for
    ASSERT_FALSE(type.isNull());
    EXPECT_EQ(type.name(), "photodata");
    testsupport::writeFile(path, "<photodata>");
    EXPECT_TRUE(LoadDocType(path).isNull());
    EXPECT_EQ(seam.messages().size(), 1);
}

} // namespace common_XmlHelpersTest
using namespace common_XmlHelpersTest;

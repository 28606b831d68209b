#include "common/StandardDefinition.h"

#include "StartMenuFixture.h"

#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

namespace {

using startmenu_test::StartMenuFixture;

class ProbeTest : public StartMenuFixture {};

TEST_F(ProbeTest, CheckAlbumTemplateResults)
{
    struct Case {
        QString file;
        int format;
        bool hasKensaMode;
        QString kensaModeFile;
        bool definition;
        int messages;
    };
    const Case cases[] = {
        {currentAlbum("current.qma"), 42, true, "MLIT_A.xml", true, 0},
        // The definition is found whatever the letter case of its name in the album.
        {currentAlbum("lower.qma", "mlit_a.xml"), 42, true, "mlit_a.xml", true, 0},
        {album("old.qma", "TemplateName=\"国交 H22\" KENSAMODE=\"MLIT_A.xml\""), 41, true, "MLIT_A.xml", true, 0},
        {album("nomode.qma", "Version=\"16.0.1\""), 42, false, "", false, 0},
        // A definition that is not installed: only the file name is taken, and the album still opens.
        {currentAlbum("missing.qma", "NOT_HERE.xml"), 42, true, "NOT_HERE.xml", false, 0},
        {currentAlbum("empty.qma", ""), 42, true, "", false, 0},
        // Names that reach out of their folder are refused with a message.
        {currentAlbum("escape.qma", "../../etc/x.xml"), -1, false, "", false, 1},
        {currentAlbum("backslash.qma", "Def\\MLIT_A.xml"), -1, false, "", false, 1},
        {album("tmpl.qma", "Version=\"1\" TemplateName=\"..\\..\\x\""), -1, false, "", false, 1},
    };
    for (const Case& c : cases) {
        seam.clear();
        const AlbumProbe p = CheckAlbumTemplate(c.file);
        EXPECT_EQ(p.format, c.format) << c.file.toStdString();
        EXPECT_EQ(p.hasKensaMode, c.hasKensaMode) << c.file.toStdString();
        EXPECT_EQ(p.kensaModeFile, c.kensaModeFile) << c.file.toStdString();
        EXPECT_EQ(p.definition.has_value(), c.definition) << c.file.toStdString();
        EXPECT_EQ(seam.texts().size(), c.messages) << c.file.toStdString();
    }

    // Files that are there but cannot be read as an album: -1 and one message naming the file. A missing file is the
    // caller's to report.
    const QString template_ = albums + "/template.qma";
    testsupport::writeCp932(template_, startmenu_test::xml("<OrvaneTemplate Version=\"16.0.1\" TemplateName=\"国交 H22\"/>"));
    const QString entity = albums + "/entity.qma";
    testsupport::writeCp932(entity, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE OrvaneAlbum "
                                    "[<!ENTITY e \"x\">]>\r\n<OrvaneAlbum Version=\"16.0.1\" TemplateName=\"&e;\"/>\r\n");
    testsupport::writeFile(albums + "/broken.qma", "<OrvaneAlbum Version=");
    const QString folder = albums + "/folder.qma";
    QDir().mkpath(folder);
    for (const QString& unreadable : {albums + "/broken.qma", template_, entity, folder}) {
        seam.clear();
        EXPECT_EQ(CheckAlbumTemplate(unreadable).format, -1) << unreadable.toStdString();
        EXPECT_EQ(seam.texts(), QStringList{UnreadableAlbumText(unreadable)}) << unreadable.toStdString();
    }
    seam.clear();
    EXPECT_EQ(CheckAlbumTemplate(albums + "/absent.qma").format, -1);
    EXPECT_EQ(CheckAlbumTemplate("").format, -1);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The probe fills its record only; the values change when the record is applied.
TEST_F(ProbeTest, DefinitionIsAppliedOnlyWhenAsked)
{
    Glob().KensaName = "open album";
    Glob().EnvFileName = "OrvaneA.env";
    const AlbumProbe p = CheckAlbumTemplate(currentAlbum("a.qma"));
    ASSERT_TRUE(p.definition);
    EXPECT_EQ(p.definition->kind, "koji");
    EXPECT_EQ(p.definition->name, QStringLiteral("国交 工事 H22"));
    EXPECT_EQ(p.definition->photoStandard, "YORYO_PHOTO_A.xml"); // tag "PHOTO" in any case
    EXPECT_EQ(p.definition->workStandard, "D_A.xml");            // the last of koji and doboku
    EXPECT_EQ(Glob().KensaName, "open album");
    EXPECT_TRUE(Glob().KensaModeDoc.isNull());

    EXPECT_TRUE(ApplyAlbumProbe(p));
    EXPECT_EQ(Glob().KensaModeFile, "MLIT_A.xml");
    EXPECT_EQ(Glob().KensaName, QStringLiteral("国交 工事 H22"));
    EXPECT_EQ(Glob().KensaKind, "koji");
    EXPECT_EQ(Glob().KensaModeDoc.name(), "OrvaneMode");
    EXPECT_EQ(Glob().KensaCombination.name(), "Combination");
    EXPECT_EQ(Glob().EnvFileName, "");

    // Every probe applied starts from the program's defaults, never from the album before: a definition that is not
    // installed leaves the album's own name of it and its own AlbumMode and nothing of the standard before; an album
    // without one has no standard; what the template before handed on is gone too.
    struct Case {
        QString rootAttributes;
        QString kensaModeFile;
        QString kind;
    };
    const Case cases[] = {
        {"KENSAMODE=\"NOT_HERE.xml\" AlbumMode=\"sekkei\"", "NOT_HERE.xml", "sekkei"},
        {"KENSAMODE=\"NOT_HERE.xml\"", "NOT_HERE.xml", ""},
        // An empty name is an album of no standard whatever AlbumMode it was given.
        {"KENSAMODE=\"\" AlbumMode=\"koji\"", "", ""},
        {"", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(ApplyAlbumProbe(p));
        AppState& g = Glob();
        g.MasterListFile = "前のマスタ";
        g.TreeMasterFile = "前のツリー";
        g.NohinEncoding = "utf-8";
        g.StartFolderNames = QStringList{"前のフォルダ"};
        g.HasDraftColumns = true;
        const QString file = album(QStringLiteral("m%1.qma").arg(++n),
                                   "Version=\"16.0.1\" TemplateName=\"国交 H22\" " + c.rootAttributes);
        EXPECT_FALSE(ApplyAlbumProbe(CheckAlbumTemplate(file))) << c.rootAttributes.toStdString();
        EXPECT_EQ(g.KensaModeFile, c.kensaModeFile) << c.rootAttributes.toStdString();
        EXPECT_EQ(g.KensaKind, c.kind) << c.rootAttributes.toStdString();
        EXPECT_EQ(g.KensaName, "");
        EXPECT_EQ(g.KensaWorkStandard, "");
        EXPECT_EQ(g.KensaPhotoStandard, "");
        EXPECT_TRUE(g.KensaModeDoc.isNull());
        EXPECT_TRUE(g.KensaCombination.isNull());
        EXPECT_EQ(g.MasterListFile, "");
        EXPECT_EQ(g.TreeMasterFile, "");
        EXPECT_EQ(g.NohinEncoding, "");
        EXPECT_TRUE(g.StartFolderNames.isEmpty());
        EXPECT_FALSE(g.HasDraftColumns);
    }

    ClearStandardDefinition();
    EXPECT_EQ(Glob().KensaModeFile, "");
    EXPECT_TRUE(Glob().KensaModeDoc.isNull());
    EXPECT_TRUE(Glob().KensaCombination.isNull());
}

TEST_F(ProbeTest, CheckOpenAlbumFileCases)
{
    const QString current = currentAlbum("site.qma");
    const QString general = album("general.qmb", "Version=\"16.0.1\" TemplateName=\"一般写真アルバム\"");
    const QString upper = album("upper.QMB", "Version=\"16.0.1\"");
    const QString templ = album("user.qmt", "Version=\"16.0.1\" TemplateName=\"国交 H22\"");
    const QString old = album("old.qma", "TemplateName=\"国交 H22\"");
    const QString other = album("notes.txt", "Version=\"16.0.1\"");
    testsupport::writeFile(albums + "/broken.qma", "not xml");
    const QString unusable = QStringLiteral("指定したファイルは使用できません。");
    struct Case {
        QString path;
        bool ok;
        QString message;
        bool general;
    };
    const Case cases[] = {
        {"   ", false, QStringLiteral("ファイル名を指定してください。"), false},
        {albums + "/absent.qma", false, QStringLiteral("該当ファイルが存在しません。"), false},
        {current, true, "", false},
        {general, true, "", true},
        {templ, true, "", false},
        // Upper-case "QMB" is no general album, and then no usable extension either.
        {upper, false, unusable, false},
        // Trailing blanks: found and taken as the trimmed file, refused by the extension of the text as typed.
        {current + "  ", false, unusable, false},
        {other, false, unusable, false},
        {old, false, kOldFormatText, false},
        // A file that is there but is no album file: one message naming it.
        {albums + "/broken.qma", false, UnreadableAlbumText(albums + "/broken.qma"), false},
    };
    for (const Case& c : cases) {
        seam.clear();
        AlbumProbe probe;
        EXPECT_EQ(CheckOpenAlbumFile(c.path, &probe), c.ok) << c.path.toStdString();
        EXPECT_EQ(seam.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.path.toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Exclamation);
        if (c.ok) {
            EXPECT_EQ(probe.envFileName.value_or(""), "Orvane2.env");
            EXPECT_EQ(probe.isGeneralAlbum.value_or(!c.general), c.general) << c.path.toStdString();
        }
    }
    // Nothing was applied by any of the checks.
    EXPECT_EQ(Glob().EnvFileName, "");

    AlbumProbe probe;
    ASSERT_TRUE(CheckOpenAlbumFile(general, &probe));
    ApplyAlbumProbe(probe);
    EXPECT_EQ(Glob().EnvFileName, "Orvane2.env");
    // The album's kind is the caller's session's to take.
    EXPECT_TRUE(probe.isGeneralAlbum.value_or(false));
}

TEST_F(ProbeTest, CustomerAlbumHeaderAndEnvironmentDefaults)
{
    const QString customer =
        album("c.qma", QStringLiteral("Version=\"1\" TemplateName=\"Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版\""),
              QStringLiteral("<AlbumPropertyList><Property Key=\"工事名\" Value=\"x\"/>"
                             "<Property Key=\"アルバム名\" Value=\"鉄塔A\"/></AlbumPropertyList>"));
    EXPECT_TRUE(IsCustomerTemplateAlbum(customer));
    EXPECT_FALSE(IsCustomerTemplateAlbum(currentAlbum("n.qma")));
    EXPECT_FALSE(IsCustomerTemplateAlbum(albums + "/absent.qma"));

    const AlbumHeader h = ReadAlbumHeader(customer);
    EXPECT_EQ(h.version, "1");
    EXPECT_EQ(h.albumName, QStringLiteral("鉄塔A"));
    EXPECT_EQ(h.templateName, kCustomerTemplateName);
    const AlbumHeader none = ReadAlbumHeader(albums + "/absent.qma");
    EXPECT_TRUE(none.version.isEmpty() && none.albumName.isEmpty() && none.templateName.isEmpty());

    QString templ = "keep";
    QString edition = "keep";
    EXPECT_TRUE(ReadEnvDefaults(prog + "/Env/OrvaneA.env", "OrvaneA.env", templ, edition));
    EXPECT_EQ(templ, QStringLiteral("国交 H22"));
    EXPECT_EQ(edition, "keep"); // the edition is read for "Orvane1.env" only
    EXPECT_TRUE(ReadEnvDefaults(prog + "/Env/Orvane1.env", "Orvane1.env", templ, edition));
    EXPECT_EQ(edition, QStringLiteral("工事"));

    testsupport::writeCp932(prog + "/Env/bare.env", startmenu_test::xml("<E><OrvaneEnv Name=\"X\" Value=\"1\"/></E>"));
    templ = "keep";
    EXPECT_TRUE(ReadEnvDefaults(prog + "/Env/bare.env", "bare.env", templ, edition));
    EXPECT_EQ(templ, "keep");
    EXPECT_FALSE(ReadEnvDefaults(prog + "/Env/none.env", "none.env", templ, edition));
}

// The probes read a settings file as a stream to its end, never as a tree: whatever the file, they answer as its
// whole tree answers (a file that does not load as a whole is no album, wherever its fault lies; one past a bound of
// the nesting or of the attributes of a tag is named with that bound), and a full save's photo list is passed over.
TEST_F(ProbeTest, StreamedProbesAnswerAsTheWholeTree)
{
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
    const QByteArray root = platform::toCp932(QStringLiteral("<OrvaneAlbum Version=\"16.0.1\" TemplateName=\"")
                                              + kCustomerTemplateName + QStringLiteral("\" KENSAMODE=\"MLIT_A.xml\">"));
    const QByteArray properties = platform::toCp932(QStringLiteral(
        "<AlbumPropertyList><Property Key=\"工事名\" Value=\"x\"/><Property Key=\"アルバム名\" Value=\"鉄塔&amp;A\"/>"
        "</AlbumPropertyList>"));
    QByteArray photos = "<PhotoList>";
    for (int i = 0; i < 1000; ++i)
        photos += platform::toCp932(QStringLiteral("<Photo Key=\"P%1\"><PropertyList><Property Key=\"アルバム名\" "
                                                   "Value=\"写真%1\"/></PropertyList></Photo>\r\n")
                                        .arg(i));
    photos += "</PhotoList>";
    const QByteArray whole = declaration + root + properties + photos + "</OrvaneAlbum>\r\n";
    QByteArray badByteDeep = whole;
    badByteDeep[badByteDeep.indexOf("P999")] = char(0xA0); // no character of code page 932
    // `levels` elements each inside the one before, in the photo list; a photo of `count` attributes.
    const auto nested = [&whole](int levels) {
        return QByteArray(whole).replace(
            "<PhotoList>", "<PhotoList>" + QByteArray("<n>").repeated(levels) + QByteArray("</n>").repeated(levels));
    };
    const auto crowded = [&whole](int count) {
        QByteArray attributes;
        for (int i = 0; i < count; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        return QByteArray(whole).replace("<Photo Key=\"P7\"", "<Photo Key=\"P7\"" + attributes);
    };
    const QString utf16Text = platform::fromCp932(root + properties + "</OrvaneAlbum>");
    const QByteArray utf16 = QByteArray("\xFF\xFE")
        + QByteArray(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    const QString tooDeep = XmlTooDeepText(XmlDeepestElements());
    const QString crowdedTag = QStringLiteral("一つの要素に属性が 256 を超えてあります。");
    const struct {
        const char* name;
        QByteArray bytes;
        QString bound = QString(); // the bound a file refused past one is named with
    } cases[] = {
        {"a full save", whole},
        {"no version", QByteArray(whole).replace("Version=", "Versio=")},
        {"another root", QByteArray(whole).replace("OrvaneAlbum", "OrvaneTemplate")},
        {"cut in the photo list", whole.left(whole.size() / 2)},
        {"cut before the root ends", whole.left(whole.size() - 8)},
        {"a byte of no character deep in the file", badByteDeep},
        {"a NUL after the root", whole + QByteArray(1, '\0')},
        {"text after the root", whole + "x"},
        {"a comment and an instruction after the root", whole + "<!-- c --><?p x?>\r\n"},
        {"an entity declared", declaration + "<!DOCTYPE OrvaneAlbum [<!ENTITY e \"x\">]>" + root + "</OrvaneAlbum>"},
        {"an element name of two colons in the photo list",
         QByteArray(whole).replace("<Photo Key=\"P5\">", "<a:b:c/><Photo Key=\"P5\">")},
        {"an element name of two colons beside the lists",
         QByteArray(whole).replace("<PhotoList>", "<a:b:c/><PhotoList>")},
        {"the album name in a second list",
         QByteArray(whole).replace("<PhotoList>", properties + "<PhotoList>").replace(
             platform::toCp932(QStringLiteral("アルバム名\" Value=\"鉄塔")), platform::toCp932(QStringLiteral("別名\" Value=\"鉄塔")))},
        {"UTF-8", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")
                      + platform::fromCp932(root + properties + "</OrvaneAlbum>").toUtf8()},
        {"UTF-16", utf16},
        {"a byte-order mark before Shift_JIS", "\xEF\xBB\xBF" + whole},
        {"empty", QByteArray()},
        {"nested as deep as a tree takes", nested(255)},
        {"nested one level deeper than a tree takes", nested(256), tooDeep},
        {"nested 200,000 deep", nested(200000), tooDeep},
        {"a photo of as many attributes as an element may carry", crowded(255)},
        {"a photo of 100,000 attributes", crowded(100000), crowdedTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = albums + "/probe.qma";
        testsupport::writeFile(file, c.bytes);
        const XmlDocument tree = XmlDocument::load(file);
        const XmlNode treeRoot = tree ? tree.documentElement() : XmlNode();

        EXPECT_EQ(IsCustomerTemplateAlbum(file),
                  treeRoot && treeRoot.attribute(QStringLiteral("TemplateName")) == kCustomerTemplateName);
        const AlbumHeader h = ReadAlbumHeader(file);
        EXPECT_EQ(h.version, treeRoot.attribute(QStringLiteral("Version")));
        EXPECT_EQ(h.templateName, treeRoot.attribute(QStringLiteral("TemplateName")));
        EXPECT_EQ(h.albumName, GetChildAttribute(treeRoot.firstChildElement(QStringLiteral("AlbumPropertyList")),
                                                 QStringLiteral("Key"), QStringLiteral("Value"), QStringLiteral("アルバム名")));
        seam.clear();
        const int format = !treeRoot || treeRoot.name() != kAlbumRootName ? -1
            : treeRoot.hasAttribute(QStringLiteral("Version"))            ? 42
                                                                          : 41;
        EXPECT_EQ(CheckAlbumTemplate(file).format, format);
        EXPECT_EQ(seam.texts(), format != -1    ? QStringList()
                                : c.bound.isEmpty() ? QStringList{UnreadableAlbumText(file)}
                                                    : QStringList{AlbumBeyondBoundText(file, c.bound)});
    }
}

TEST_F(ProbeTest, TemplateMessages)
{
    const QString folder = prog + "/Template";
    testsupport::writeCp932(folder + QStringLiteral("/国交 H22"),
                            startmenu_test::xml(QStringLiteral("<T><Message><Open Flag=\"True\" Data=\"開く注意\"/>"
                                                               "<New Flag=\"False\" Data=\"新規注意\"/>"
                                                               "<Check Flag=\"True\" Data=\"\"/></Message></T>")));
    ShowTemplateMessage(folder, QStringLiteral("国交 H22"), "Open");
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("開く注意")}));
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Exclamation);
    for (const char* event : {"New", "Check", "Make", "Open']|//*[@Data"}) {
        seam.clear();
        ShowTemplateMessage(folder, QStringLiteral("国交 H22"), event);
        EXPECT_TRUE(seam.texts().isEmpty()) << event;
    }
    ShowTemplateMessage(folder, QStringLiteral("absent"), "Open");
    ShowTemplateMessage(folder + "/sub", QStringLiteral("../国交 H22"), "Open");
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST(BareFileName, Cases)
{
    for (const char* ok : {"MLIT_A.xml", "", "a.b.xml", "国交 H22"})
        EXPECT_TRUE(IsBareFileName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"../x.xml", "..", "a/b.xml", "a\\b.xml", "C:x.xml", "x/..", "x.xml\n", "x.xml\r", "x\t.xml",
                            "\x01x.xml", "x\x1f.xml", "x.xml\x7f"})
        EXPECT_FALSE(IsBareFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(IsBareFileName(QStringLiteral("x.xml") + QChar(0)));
}

} // namespace

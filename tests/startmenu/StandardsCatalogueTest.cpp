/*
 * Checks how the standards catalogue and the environment order file are read. The fixture writes a
 * catalogue that mixes offered and not-offered items, a missing definition, a path outside the
 * definition folder, an empty section, a section with sub-sections, and an "その他" category whose
 * items are plain text, then loads it once as root. The tests check which categories, sections and
 * items are listed. They also check how ChooseStandard maps a definition file to an environment,
 * album kind, edition and request, and how LoadModeOrder and GetEnvFileNoYStatus read the status
 * file.
 */
#include "common/XmlHelpers.h"
#include "startmenu/StandardsCatalogue.h"

#include "StartMenuFixture.h"

namespace startmenu_StandardsCatalogueTest {

using startmenu_test::StartMenuFixture;

class CatalogueTest : public StartMenuFixture {
protected:
    XmlNode root;
    void SetUp() override
    {
        // The base SetUp runs first so the data folder exists before modeList writes the catalogue
        // into it.
        StartMenuFixture::SetUp();
        modeList(QStringLiteral(
            "<ModeList>"
            "<Category Name=\"国土交通省\">"
            "<Section Name=\"土木工事\"><Item Offered=\"1\" EnvFile=\"MLIT_A.xml\"/><Item Offered=\"0\" EnvFile=\"MAFF_B.xml\"/>"
            "<Item Offered=\"1\" EnvFile=\"NOT_HERE.xml\"/><Item Offered=\"1\" EnvFile=\"../Def/MAFF_B.xml\"/></Section>"
            "<Section Name=\"空\"/>"
            "<Section Name=\"他社向け\"><Item Offered=\"0\" EnvFile=\"MLIT_A.xml\"/></Section>"
            "<Section Name=\"細分\"><SSection Name=\"S1\"><Item Offered=\"1\" EnvFile=\"MLIT_A.xml\"/></SSection>"
            "<Item Offered=\"1\" EnvFile=\"MAFF_B.xml\"/></Section>"
            "</Category>"
            "<Category Name=\"対象外\"><Section Name=\"X\"><Item Offered=\"0\" EnvFile=\"MLIT_A.xml\"/></Section></Category>"
            "<Category Name=\"その他\"><Item Visible=\"1\">MAFF_B.xml</Item><Item Visible=\"0\">MLIT_A.xml</Item>"
            "<Item Visible=\"1\"></Item></Category>"
            "</ModeList>"));
        root = LoadXML(data + "/Def/ModeList.xml");
        // A failed assertion in SetUp stops the test before any of its checks run.
        ASSERT_TRUE(root);
    }
};

TEST_F(CatalogueTest, CategoriesSectionsAndItems)
{
    // A category whose items are all for other programs is not offered.
    EXPECT_EQ(CatalogueCategories(root), QStringList({QStringLiteral("国土交通省"), QStringLiteral("その他")}));

    const CategoryContent mlit = ListCatalogueCategory(root, QStringLiteral("国土交通省"));
    EXPECT_EQ(mlit.sections, QStringList({QStringLiteral("土木工事"), QStringLiteral("細分")}));
    // A category that has sections lists no items at its own level.
    EXPECT_TRUE(mlit.items.isEmpty());

    // Items without a readable definition (missing, or named outside the folder) are not listed.
    const SectionContent works = ListCatalogueSection(root, QStringLiteral("国土交通省"), QStringLiteral("土木工事"));
    // Of the four items only MLIT_A.xml remains. MAFF_B.xml is Offered="0", NOT_HERE.xml has no
    // definition, and "../Def/MAFF_B.xml" points outside the folder.
    ASSERT_EQ(works.items.size(), 1);
    EXPECT_EQ(works.items[0].name, QStringLiteral("国交 工事 H22"));
    EXPECT_EQ(works.items[0].file, "MLIT_A.xml");

    // A section holding sub-sections lists none of its items.
    const SectionContent split = ListCatalogueSection(root, QStringLiteral("国土交通省"), QStringLiteral("細分"));
    EXPECT_TRUE(split.items.isEmpty());
    EXPECT_FALSE(split.subSections.isEmpty());
    EXPECT_TRUE(ListCatalogueSection(root, QStringLiteral("国土交通省"), QStringLiteral("空")).items.isEmpty());

    const CategoryContent other = ListCatalogueCategory(root, QStringLiteral("その他"));
    EXPECT_TRUE(other.sections.isEmpty());
    // "その他" uses the Visible attribute and the element text, so the Visible="0" item and the empty
    // item are both dropped.
    ASSERT_EQ(other.items.size(), 1);
    EXPECT_EQ(other.items[0].name, QStringLiteral("農水 業務 H31"));
    EXPECT_EQ(other.items[0].file, "MAFF_B.xml");
}

TEST_F(CatalogueTest, ChooseStandardFindsTemplateAndEnvironment)
{
    // Each entry has the form "display name;environment file", as BuildStandardLists produces it.
    const QStringList standards = {QStringLiteral("国交 H28;Orvane2.env"), QStringLiteral("国交 H22;OrvaneA.env"),
                                   QStringLiteral("一般写真アルバム;OrvaneI.env"),
                                   QStringLiteral("Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版;OrvaneC.env")};
    struct Case {
        const char* file;
        const char* commandLine;
        const char* env;
        bool general;
        const char* edition;
        QString request;
    };
    // The edition comes from the command line, not from the edition argument: ",ZOZUDAZ," gives
    // "12", "ZEDEDUZ" gives "11", and anything else gives "0". The customer definition carries
    // kCustomerNewAlbumRequest in every case.
    const Case cases[] = {
        // The template table names the photo standard in another letter case.
        {"MLIT_A.xml", "", "OrvaneA.env", false, "0", ""},
        // A template no offered environment carries: no environment file, the path is still asked.
        {"MAFF_B.xml", "", "", false, "0", ""},
        {"NONE_E.xml", "", "", false, "0", ""},
        {"GEN_C.xml", "", "OrvaneI.env", true, "0", ""},
        {"CUS_D.xml", ",ZOZUDAZ,", "OrvaneC.env", true, "12", kCustomerNewAlbumRequest},
        {"CUS_D.xml", "ZEDEDUZ", "OrvaneC.env", true, "11", kCustomerNewAlbumRequest},
        {"CUS_D.xml", "", "OrvaneC.env", true, "0", kCustomerNewAlbumRequest},
    };
    for (const Case& c : cases) {
        // Every call passes edition "0", so any other edition in the result comes from the command
        // line.
        const auto choice = ChooseStandard(c.file, standards, c.commandLine, false, "0");
        ASSERT_TRUE(choice) << c.file;
        EXPECT_EQ(choice->definition.file, c.file);
        EXPECT_EQ(choice->envFileName, c.env) << c.file;
        EXPECT_EQ(choice->isGeneralAlbum, c.general) << c.file;
        EXPECT_EQ(choice->editionCode, c.edition) << c.file;
        EXPECT_EQ(choice->request, c.request) << c.file;
    }
    EXPECT_FALSE(ChooseStandard("NOT_HERE.xml", standards, "", false, "0"));
    // ChooseStandard only describes a choice; the global mode file stays empty until a result is
    // applied.
    EXPECT_EQ(Glob().KensaModeFile, ""); // nothing applied
}

TEST_F(CatalogueTest, ModeOrderAndUnlistedEnvironmentFiles)
{
    ASSERT_TRUE(LoadModeOrder(data + "/Env/Ystatus.ini"));
    // The loaded list has seven lines and begins with an empty one.
    EXPECT_EQ(Glob().YStatusLines.size(), 7);
    EXPECT_EQ(Glob().YStatusLines[0], "");
    EXPECT_EQ(Glob().YStatusLines[1], "Orvane2.env,1,0");
    EXPECT_FALSE(LoadModeOrder(data + "/Env/absent.ini"));
    // A failed load also empties the lines a previous load left behind.
    EXPECT_TRUE(Glob().YStatusLines.isEmpty());

    const QString folder = state.dir() + "/envs";
    for (const char* f : {"OrvaneA.env", "Ystatus.ini", "new.env", "z.env"})
        testsupport::writeFile(folder + "/" + f, "x");
    // OrvaneA.env is named twice and z.env once. Only new.env is neither named nor the status
    // file, and the list always begins with an empty entry.
    status("OrvaneA.env,1,0\r\nz.env,0,4\r\nOrvaneA.env,1,1\r\n");
    ASSERT_TRUE(LoadModeOrder(data + "/Env/Ystatus.ini"));
    EXPECT_EQ(GetEnvFileNoYStatus(folder), QStringList({"", "new.env"}));
    // Without the data folder's own status file every file but the status file is listed.
    QFile::remove(data + "/Env/Ystatus.ini");
    // Without the status file, every file of the folder except Ystatus.ini is listed.
    EXPECT_EQ(GetEnvFileNoYStatus(folder), QStringList({"", "OrvaneA.env", "new.env", "z.env"}));
    EXPECT_TRUE(seam.texts().isEmpty());
}

} // namespace startmenu_StandardsCatalogueTest
using namespace startmenu_StandardsCatalogueTest;

#include "startmenu/StartMenu.h"

#include "common/StandardDefinition.h"

#include "StartMenuFixture.h"

#include <sys/stat.h>

namespace {

using startmenu_test::StartMenuFixture;
using namespace startmenu_test::names;


// ---- the rules ----------------------------------------------------------------------------------------------

class StartMenuRules : public StartMenuFixture {};

TEST_F(StartMenuRules, OfferedStandardsPerTabAndEdition)
{
    EXPECT_EQ(SetYoryo(), QStringList({"Orvane2.env,0", "OrvaneA.env,0", "OrvaneB.env,2", "OrvaneI.env,4",
                                       "OrvaneC.env,4"}));
    const StandardLists normal = BuildStandardLists(SetYoryo(), "0");
    EXPECT_EQ(normal.standardList, QStringList({kH28 + ";Orvane2.env", kH22 + ";OrvaneA.env", kMaff + ";OrvaneB.env",
                                                kGeneral + ";OrvaneI.env", kCustomer + ";OrvaneC.env"}));
    EXPECT_EQ(normal.tabs[0], QStringList({kH28, kH22}));
    EXPECT_TRUE(normal.tabs[1].isEmpty());
    EXPECT_EQ(normal.tabs[2], QStringList({kMaff}));
    // The customer environment is listed in the customer edition only.
    EXPECT_EQ(normal.tabs[4], QStringList({kGeneral}));
    EXPECT_EQ(BuildStandardLists(SetYoryo(), "11").tabs[4], QStringList({kGeneral, kCustomer}));
    EXPECT_EQ(FirstFilledTab(normal), 0);

    // A tab number out of range counts as the last tab; a file that does not load is not listed.
    const StandardLists odd = BuildStandardLists({"OrvaneB.env,7", "absent.env,1", "OrvaneA.env,x"}, "0");
    EXPECT_EQ(odd.tabs[4], QStringList({kMaff, kH22}));
    EXPECT_TRUE(odd.tabs[1].isEmpty());
    EXPECT_EQ(odd.standardList[1], ";absent.env");

    // No status file in the data folder: every file of the program's "Env" folder.
    QFile::remove(data + "/Env/Ystatus.ini");
    EXPECT_EQ(SetYoryo().size(), 6);
    EXPECT_EQ(FirstFilledTab(BuildStandardLists({}, "0")), -1);
}

TEST_F(StartMenuRules, OptionRuleAndRecentTitle)
{
    struct Row {
        int k;
        bool lists, mode, recent, file;
    };
    const Row rows[] = {{0, true, true, false, false}, {1, false, false, true, false}, {2, false, false, false, true},
                        {3, false, true, false, false}, {4, false, false, false, true}};
    for (const Row& r : rows) {
        const OptionState s = OptionRule(r.k);
        EXPECT_EQ(s.standardLists, r.lists) << r.k;
        EXPECT_EQ(s.modeList, r.mode) << r.k;
        EXPECT_EQ(s.recentList, r.recent) << r.k;
        EXPECT_EQ(s.fileBox, r.file) << r.k;
    }
    EXPECT_EQ(RecentAlbumTitle("/a/b.c/site.qma"), "site");
    EXPECT_EQ(RecentAlbumTitle("/a/gen.qmb"), "gen");
    EXPECT_EQ(RecentAlbumTitle("/a/x.qma.bak.qma"), "x");
}

TEST_F(StartMenuRules, NoStandardSelectedIsRefused)
{
    StartMenuContext context;
    context.standardList = BuildStandardLists(SetYoryo(), "0").standardList;
    StartMenuInput input;
    input.choice = StartChoice::NewAlbum;
    EXPECT_FALSE(AcceptMenuChoice(input, context));
    EXPECT_EQ(seam.texts(), QStringList({kNoStandardText}));
    EXPECT_TRUE(seam.fileDialogs().isEmpty());
}

// A file that is there but cannot be read as an album is refused with one message naming it, whichever way it is
// chosen (the command line goes through the same check as "その他のファイルを開く").
TEST_F(StartMenuRules, AnUnreadableAlbumIsNamedWhicheverWayItIsChosen)
{
    const QString broken = albums + "/broken.qma";
    testsupport::writeFile(broken, "<OrvaneAlbum Version=");
    const QString otherRoot = albums + "/other.qma";
    testsupport::writeCp932(otherRoot, startmenu_test::xml("<Something Version=\"16.0.1\"/>"));
    const QString brokenTemplate = albums + "/broken.qmt";
    testsupport::writeFile(brokenTemplate, "not xml");
    // A named pipe would be waited on for ever if it were read.
    const QString pipe = albums + "/pipe.qma";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        int choice;
        QString file;
    };
    const Case cases[] = {
        {StartChoice::RecentAlbum, broken},
        {StartChoice::OtherFile, broken},
        {StartChoice::OtherFile, otherRoot},
        {StartChoice::Template, brokenTemplate},
        {StartChoice::OtherFile, pipe},
        {StartChoice::RecentAlbum, pipe},
    };
    StartMenuContext context;
    context.standardList = BuildStandardLists(SetYoryo(), "0").standardList;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        seam.clear();
        StartMenuInput input;
        input.choice = c.choice;
        (c.choice == StartChoice::RecentAlbum ? input.recentPath : input.fileName) = c.file;
        EXPECT_FALSE(AcceptMenuChoice(input, context));
        EXPECT_EQ(seam.texts(), QStringList{UnreadableAlbumText(c.file)});
    }
}

} // namespace

/*
 * Checks how the path of a new album is chosen and applied. SelectNewAlbumPath shows a save dialog
 * through the scripted message seam, adds the extension for the album's kind, refuses a name that
 * is already taken, and stores the chosen folder both in the global settings and in the persistent
 * settings store. ApplyNewAlbumPath then copies a choice into an AlbumSession, and
 * NewAlbumInitialFolder picks the folder the dialog opens in. Each test runs in a fresh state
 * directory that holds an albums folder, with the system settings reloaded and the seam's record
 * emptied.
 */
#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "startmenu/NewAlbumLocation.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace startmenu_NewAlbumLocationTest {

class NewAlbumLocationTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString folder;
    void SetUp() override
    {
        // The albums folder sits inside the clean state directory, so each test starts with an
        // empty folder.
        folder = state.dir() + "/albums";
        QDir().mkpath(folder);
        LoadSystemSettings();
        // The seam is cleared after the settings load, so later checks see only the messages the
        // test itself causes.
        seam.clear();
    }
};

// One row of the parameterised table. general selects the .qmb kind instead of .qma, and a
// non-empty request switches the dialog to its request title.
struct PathCase {
    bool general;
    const char* request;
    const char* typed;    // relative to the albums folder
    const char* expected; // "" when refused
    const char* existing; // a file made beforehand, "" none
};

class NewAlbumPathCases : public NewAlbumLocationTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NewAlbumPathCases, ExtensionAndExistingFile)
{
    const PathCase& c = GetParam();
    const QString typed = folder + "/" + QString::fromUtf8(c.typed);
    // The existing file is written before the dialog answer is scripted, so the taken-name check
    // finds it.
    if (*c.existing)
        testsupport::writeFile(folder + "/" + QString::fromUtf8(c.existing), "x");
    seam.answerSave(typed);
    const auto choice = SelectNewAlbumPath(c.general, QString::fromUtf8(c.request));
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, *c.request ? kNewAlbumRequestTitle : kNewAlbumTitle);
    EXPECT_TRUE(seam.fileDialogs()[0].filter.contains(c.general ? "*.qmb" : "*.qma"));
    // The folder is remembered whatever follows.
    EXPECT_EQ(Glob().SystemSettings[Setting::SavePath], folder + "/");
    EXPECT_EQ(platform::SettingsStore("orv16").read("system", "savepath"), folder + "/");
    // An empty expected name means a refusal. There is no choice, and exactly one message appears
    // with the album-exists text and the error title.
    if (!*c.expected) {
        EXPECT_FALSE(choice);
        EXPECT_EQ(seam.texts(), QStringList({kAlbumExistsText}));
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("アルバム新規作成エラー"));
        return;
    }
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->albumFilePath, folder + "/" + QString::fromUtf8(c.expected));
    EXPECT_EQ(choice->request, typed);
    EXPECT_TRUE(seam.texts().isEmpty());
}

// Worked cases. "現場A" gains ".qma". "現場A.QMA" keeps its upper-case extension. A general
// "general.qma" becomes "general.qma.qmb", because only the kind's own extension counts. With a
// request, an existing taken.qmb is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewAlbumPathCases,
    ::testing::Values(PathCase{false, "", "現場A", "現場A.qma", ""},
                      PathCase{false, "", "現場A.QMA", "現場A.QMA", ""},
                      PathCase{true, "", "general", "general.qmb", ""},
                      PathCase{true, "", "general.qma", "general.qma.qmb", ""},
                      PathCase{false, "", "taken.qma", "", "taken.qma"},
                      // The name typed without extension is taken once the extension is added.
                      PathCase{false, "", "taken", "", "taken.qma"},
                      // The same name of the other kind is free.
                      PathCase{false, "", "taken", "taken.qma", "taken.qmb"},
                      PathCase{true, "ZudoveZuzevu", "taken.qmb", "taken.qmb", "taken.qmb"}));

TEST_F(NewAlbumLocationTest, TitleNameAndApply)
{
    seam.answerSave(folder + "/site.qma");
    const auto choice = SelectNewAlbumPath(false, QString());
    ASSERT_TRUE(choice);
    // The title name is the file name without its extension.
    EXPECT_EQ(choice->titleName, "site");
    EXPECT_EQ(choice->request, folder + "/site.qma");
    AlbumSession session;
    ApplyNewAlbumPath(*choice, session);
    EXPECT_EQ(session.albumTitleName(), "site");
    EXPECT_EQ(session.albumFilePath(), folder + "/site.qma");
}

TEST_F(NewAlbumLocationTest, CancelledDialogLeavesTheSettingAlone)
{
    Glob().SystemSettings[Setting::SavePath] = folder;
    EXPECT_FALSE(SelectNewAlbumPath(false, QString()));
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].initialFolder, folder);
    EXPECT_EQ(Glob().SystemSettings[Setting::SavePath], folder);
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(NewAlbumLocationTest, MissingAlbumFolderOpensTheDocumentsFolderOrHome)
{
    // No documents folder (a fresh account): the user's home, never the file-system root.
    ASSERT_TRUE(platform::documentsFolder().startsWith(testsupport::userRoot())); // the tests' own home
    QDir(platform::documentsFolder()).removeRecursively();
    // Fallback order: the saved folder if it exists, else the documents folder if it exists, else
    // the home folder.
    Glob().SystemSettings[Setting::SavePath] = folder + "/gone";
    EXPECT_EQ(NewAlbumInitialFolder(), QDir::homePath());
    EXPECT_NE(NewAlbumInitialFolder(), QDir::rootPath());
    QDir().mkpath(platform::documentsFolder());
    EXPECT_EQ(NewAlbumInitialFolder(), platform::documentsFolder());
    Glob().SystemSettings[Setting::SavePath] = folder;
    EXPECT_EQ(NewAlbumInitialFolder(), folder);

    // The dialog is asked to open there.
    seam.answerSave(QString());
    ShowNewAlbumDialog(false, QString());
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs().first().initialFolder, folder);
}

} // namespace startmenu_NewAlbumLocationTest
using namespace startmenu_NewAlbumLocationTest;

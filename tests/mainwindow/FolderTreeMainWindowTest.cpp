// The folder tree in the main window: its clicks reach the status bar, the photo jumps select folders in it, the
// count switch of the settings menu switches its counts, and its command states reach the menus.
#include "FolderTreeFixture.h"

#include "mainwindow/AlbumUI.h"
#include "mainwindow/PaneRelays.h"
#include "platform/Paths.h"

#include <QAction>
#include <QStatusBar>

namespace {

class FolderTreeInMainWindow : public FolderTreeTest {
protected:
    std::unique_ptr<AlbumUI> w;
    SortPhotoFolderCtl* tree = nullptr;

    void SetUp() override
    {
        FolderTreeTest::SetUp();
        platform::setProgramFolder(state.dir() + "/prog");
        w = std::make_unique<AlbumUI>();
        tree = w->ocxSortPhotoFolder();
        tree->setGetFileCount(true);
        tree->setFolderList(&root);
        tree->setPhotoList(&photos);
        tree->setPaneEnabled(true);
    }

    void TearDown() override
    {
        tree->setPhotoList(nullptr);
        tree->setFolderList(nullptr);
        w.reset();
        FolderTreeTest::TearDown();
    }
};

TEST_F(FolderTreeInMainWindow, ClicksAndJumpsGoThroughTheWindow)
{
    photo(1, "A\\B");
    QStringList listFolders;
    w->relays().targets().listSetCurrentNode = [&](const QString& key) { listFolders << key; };
    tree->changeCurrentFolder("A");
    EXPECT_EQ(w->ocxStatusBar()->currentMessage(), QStringLiteral("%1:A").arg(tree->model()->nodeIndex(tree->model()->node("A"))));
    EXPECT_EQ(listFolders, QStringList{"A"});

    // A jump to a photo makes its folder current in the tree, and the list follows.
    w->ActivePhotoProperty("P0000001", "工種");
    EXPECT_EQ(tree->CurrentFolder(), "A\\B");
    EXPECT_EQ(listFolders, (QStringList{"A", "A\\B"}));
    w->ActivePhotoProperty("P0000099", "工種");
    EXPECT_EQ(tree->CurrentFolder(), "A\\B");
    w->SearchActivePhotoProperty(photos.Item("P0000001"), nullptr);
    EXPECT_EQ(listFolders.size(), 2);

    // The tree's command states reach the main menu.
    tree->changeCurrentFolder("未整理箱");
    EXPECT_FALSE(w->menuItem("mnuEditDelete")->isEnabled());
    EXPECT_FALSE(w->menuItem("mnuEditRename")->isEnabled());
}

TEST_F(FolderTreeInMainWindow, TheCountSwitchOfTheSettingsMenu)
{
    photo(1, "A\\B");
    QAction* count = w->menuItem("mnuFileCount");
    ASSERT_TRUE(count->isEnabled());
    EXPECT_EQ(FolderTreeModel::count(tree->model()->node("A")), 1);
    count->trigger();
    EXPECT_FALSE(tree->GetFileCount());
    EXPECT_EQ(FolderTreeModel::count(tree->model()->node("A")), 0);
    count->trigger();
    EXPECT_TRUE(tree->GetFileCount());
    EXPECT_EQ(FolderTreeModel::count(tree->model()->node("A")), 1);
}

} // namespace

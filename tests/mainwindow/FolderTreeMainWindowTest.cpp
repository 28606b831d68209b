// The folder tree in the main window: its clicks reach the status bar, the photo jumps select folders in it, the
// count switch of the settings menu switches its counts, and its command states reach the menus.
#include "FolderTreeFixture.h"

#include "attributes/CellGrid.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/PaneRelays.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "platform/Paths.h"

#include <QAction>
#include <QStatusBar>

namespace mainwindow_FolderTreeMainWindowTest {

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

// The photo list shows the folder the tree makes current, opens a sub-folder through the tree, and takes the
// jumps to a photo.
TEST_F(FolderTreeInMainWindow, ThePhotoListFollowsTheTreeAndOpensSubFoldersThroughIt)
{
    photo(1, "A\\B");
    photo(2, "A");
    ListPhotoFolderCtl* list = w->ocxListPhotoFolder();
    list->setPhotoList(&photos);
    list->setPaneEnabled(true);
    tree->changeCurrentFolder("A");
    ASSERT_TRUE(list->CurrentNode().has_value());
    EXPECT_EQ(list->CurrentNode()->FullPath, "A");
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_TRUE(list->rows().IsFolderRow(1));
    EXPECT_EQ(list->rows().PhotoKey(2), "P0000002");

    // A double click on the sub-folder row: the tree selects it and the list shows it.
    list->gridDoubleClicked(3, 1);
    EXPECT_EQ(tree->CurrentFolder(), "A\\B");
    EXPECT_EQ(list->CurrentNode()->FullPath, "A\\B");
    EXPECT_EQ(list->rows().PhotoKey(2), "P0000001"); // after the sub-folder C

    // A jump to a photo in another folder: the tree changes folder, the list puts the photo's cell active.
    w->ActivePhotoProperty("P0000002", "工種");
    EXPECT_EQ(list->CurrentNode()->FullPath, "A");
    EXPECT_EQ(list->grid()->ActiveRow(), 2);
    EXPECT_EQ(list->grid()->ActiveCol(), list->columns().ColumnOfKey("工種"));

    // The album closes: no folder, no rows.
    w->relays().treeChangeCurrentNode(QString(), nullptr);
    EXPECT_FALSE(list->CurrentNode().has_value());
    EXPECT_EQ(list->RowCount(), 0);
    list->setPhotoList(nullptr);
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

} // namespace mainwindow_FolderTreeMainWindowTest
using namespace mainwindow_FolderTreeMainWindowTest;

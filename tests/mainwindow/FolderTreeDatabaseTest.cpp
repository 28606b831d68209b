// The folder commands on a real album database: new folders get their rows, a rename rewrites the folder's row
// and its photos' rows, a delete moves the photo rows to the unsorted box and removes the folder rows - and a
// stopped delete leaves every row of the folder in place.
#include "../album/AlbumDatabaseFixture.h"

#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabaseStore.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "ui/frm_Progress.h"

#include <QApplication>

namespace mainwindow_FolderTreeDatabaseTest {

class FolderTreeDatabaseTest : public AlbumDatabaseTest {
protected:
    std::unique_ptr<AlbumDatabaseStore> store;
    std::unique_ptr<FolderList> root;
    PhotoList photos;
    std::unique_ptr<SortPhotoFolderCtl> pane;

    void SetUp() override
    {
        AlbumDatabaseTest::SetUp();
        MiseiriFolAddDB(db(), "koji");
        store = std::make_unique<AlbumDatabaseStore>(connection);
        root = std::make_unique<FolderList>(store.get());
        const std::tuple<QString, QString, qint32> boxes[] = {{"工事管理情報", FolderType::IndexC, 0}, {"未整理箱", FolderType::Temp, 1}};
        for (const auto& [name, type, no] : boxes) {
            FolderListPtr n = root->Add();
            n->setKey(name);
            n->setFolderType(type);
            n->setFolNumber(no);
        }
        photos.setPhotoPropertyList(attributeList({"写真ファイル名", "印刷対象", "電子納品対象", "ダイジェスト対象", "写真タイトル"}));
        pane = std::make_unique<SortPhotoFolderCtl>();
        pane->setFolderList(root.get());
        pane->setPhotoList(&photos);
        pane->setPaneEnabled(true);
    }

    void TearDown() override
    {
        pane.reset();
        AlbumDatabaseTest::TearDown();
    }

    // A photo with its row in a folder.
    PhotoPtr photo(int number, const QString& folderKey)
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(number, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        const qint32 folderNo = root->SearchFolder(folderKey)->FolNumber();
        EXPECT_TRUE(AddPhotoDataToFolder(db(), *p, folderNo, number));
        p->setFolderKey(folderKey);
        return p;
    }

    QString folderOfRow(const QString& fileName)
    {
        return column("SELECT FolderNo FROM PHOTOT WHERE PhotoFileName=?", {fileName}).value(0);
    }

    QStringList folderRows() { return column("SELECT FolderNo || ' ' || FolderMei || ' ' || ParentNo || ' ' || POrder FROM FOLDERT ORDER BY FolderNo"); }
};

TEST_F(FolderTreeDatabaseTest, NewRenameAndDeleteWriteTheirRows)
{
    // Nothing selected: a top-level folder.
    pane->doCommand("EditFolderNew");
    ASSERT_TRUE(pane->RenameFolder(pane->model()->node("新しいフォルダ"), "A"));
    pane->changeCurrentFolder("A");
    pane->doCommand("EditFolderNew");
    ASSERT_TRUE(pane->RenameFolder(pane->model()->node("A\\新しいフォルダ"), "B"));
    EXPECT_EQ(folderRows(), (QStringList{"0 工事管理情報 -1 0", "1 未整理箱 -1 1", "2 A -1 2", "3 B 2 1"}));

    photo(1, "A\\B");
    photo(2, "A");
    ASSERT_TRUE(pane->RenameFolder(pane->model()->node("A"), "X"));
    EXPECT_EQ(folderRows().at(2), "2 X -1 2");
    EXPECT_EQ(folderOfRow("P0000001.JPG"), "3");
    EXPECT_EQ(folderOfRow("P0000002.JPG"), "2");
    EXPECT_EQ(photos.Item("P0000001")->FolderKey(), "X\\B");

    pane->changeCurrentFolder("X");
    seam.answer(MsgResult::Yes);
    pane->doCommand("EditDelete");
    EXPECT_EQ(folderOfRow("P0000001.JPG"), "1");
    EXPECT_EQ(folderOfRow("P0000002.JPG"), "1");
    EXPECT_EQ(folderRows(), (QStringList{"0 工事管理情報 -1 0", "1 未整理箱 -1 1"}));
    EXPECT_EQ(FolderTreeModel::count(pane->model()->node("未整理箱")), 2);
}

TEST_F(FolderTreeDatabaseTest, AStoppedDeleteLeavesTheFolderRows)
{
    pane->doCommand("EditFolderNew");
    ASSERT_TRUE(pane->RenameFolder(pane->model()->node("新しいフォルダ"), "A"));
    photo(1, "A");
    photo(2, "A");
    photo(3, "A");
    // Stop is pressed while the first photo is moved.
    QObject::connect(&photos, &PhotoList::AppendPhoto, pane.get(), [](const QString& key, const QString&) {
        if (key != "P0000001")
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<frm_Progress*>(w))
                progress->state().requestStop();
        }
    });
    pane->changeCurrentFolder("A");
    seam.answer(MsgResult::Yes);
    seam.answer(MsgResult::Yes);
    pane->doCommand("EditDelete");
    EXPECT_EQ(folderOfRow("P0000001.JPG"), "1");
    EXPECT_EQ(folderOfRow("P0000002.JPG"), "2");
    EXPECT_EQ(folderOfRow("P0000003.JPG"), "2");
    EXPECT_EQ(photos.Item("P0000002")->FolderKey(), "A");
    EXPECT_EQ(folderRows().size(), 3);
    EXPECT_NE(root->SearchFolder("A"), nullptr);
    EXPECT_NE(pane->model()->node("A"), nullptr);
}

} // namespace mainwindow_FolderTreeDatabaseTest
using namespace mainwindow_FolderTreeDatabaseTest;

// The album database's folder lookup has the tree make a missing path (Import_FolderNew, handed in as a callback)
// and then finds the new folder's row.
TEST_F(FolderTreeDatabaseTest, TheFolderLookupHasTheTreeMakeAMissingPath)
{
    const auto make = [this](const QString& path) { return pane->Import_FolderNew(path); };
    const qint32 number = GetFolderNoFromPath(db(), "工区\\測点\\No.1", make);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(folderRows(), (QStringList{"0 工事管理情報 -1 0", "1 未整理箱 -1 1", "2 工区 -1 2", "3 測点 2 1",
                                         "4 No.1 3 1"}));
    EXPECT_EQ(pane->CurrentFolder(), "工区\\測点\\No.1");
    // A second lookup finds it without making anything.
    EXPECT_EQ(GetFolderNoFromPath(db(), "工区\\測点\\No.1", make), 4);
    EXPECT_EQ(folderRows().size(), 5);
}

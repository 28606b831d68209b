// The folder order window: what it lists, a move written as the siblings' order numbers on a real album database
// and read back in that order, the ends, and a refused write that leaves rows and window as they were.
#include "../album/AlbumDatabaseFixture.h"
#include "../album/FakeAlbumStore.h"

#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabaseStore.h"
#include "album/AlbumLoader.h"
#include "album/FolderList.h"
#include "mainwindow/fFolOrder.h"

#include <QPushButton>
#include <QTreeWidget>

namespace mainwindow_FolderOrderTest {

// The names shown at the top level of the window, or under the node at `path`.
QStringList shown(const fFolOrder& w, const FolderOrder::Path& path = {})
{
    QTreeWidgetItem* parent = nullptr;
    for (int i : path)
        parent = parent ? parent->child(i) : w.tvFolder->topLevelItem(i);
    QStringList names;
    const int n = parent ? parent->childCount() : w.tvFolder->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        names << (parent ? parent->child(i) : w.tvFolder->topLevelItem(i))->text(0);
    return names;
}

class FolderOrderTest : public AlbumDatabaseTest {
protected:
    std::unique_ptr<AlbumDatabaseStore> store;
    std::unique_ptr<FolderList> root;

    void SetUp() override
    {
        AlbumDatabaseTest::SetUp();
        MiseiriFolAddDB(db(), "koji"); // 工事管理情報 0 and 未整理箱 1
        store = std::make_unique<AlbumDatabaseStore>(connection);
        root = std::make_unique<FolderList>(store.get());
        // A, B, C at the top (C with C1, C2 and C1 with C1a), and a folder inside the management box.
        folder(nullptr, "工事管理情報", FolderType::IndexC, 0, 0, false);
        folder(nullptr, "未整理箱", FolderType::Temp, 1, 1, false);
        FolderList* a = folder(nullptr, "A", FolderType::User, 2, 2);
        folder(nullptr, "B", FolderType::User, 3, 3);
        FolderList* c = folder(nullptr, "C", FolderType::User, 4, 4);
        FolderList* c1 = folder(c, "C1", FolderType::User, 5, 1);
        folder(c, "C2", FolderType::User, 6, 2);
        folder(c1, "C1a", FolderType::User, 7, 1);
        folder(root->SearchFolder("工事管理情報").get(), "発注図", FolderType::User, 8, 1);
        Q_UNUSED(a);
    }

    void TearDown() override
    {
        root.reset();
        store.reset();
        AlbumDatabaseTest::TearDown();
    }

    FolderList* folder(FolderList* parent, const QString& name, const QString& type, qint32 no, qint32 order,
                       bool row = true)
    {
        FolderListPtr n = root->Add(parent);
        n->setKey(name);
        n->setFolderType(type);
        n->setFolNumber(no);
        if (row)
            EXPECT_TRUE(store->InsertFolderData({no, name, type, parent ? parent->FolNumber() : -1, order}));
        return n.get();
    }

    QStringList orders() { return column("SELECT FolderMei || '=' || POrder FROM FOLDERT ORDER BY FolderNo"); }

    // The album's tree read again from the database: the top-level names in order, and C's children.
    QStringList reread(QStringList* childrenOfC = nullptr)
    {
        FolderList fresh(store.get());
        AlbumLoader(db(), "koji").loadFolderRows(fresh, nullptr);
        QStringList names;
        for (const FolderListPtr& f : fresh)
            names << f->key();
        if (childrenOfC)
            for (const FolderListPtr& f : *fresh.SearchFolder("C"))
                *childrenOfC << f->key();
        return names;
    }
};

TEST_F(FolderOrderTest, ListsTheUserFoldersOnly)
{
    fFolOrder w(*root, store.get());
    EXPECT_EQ(shown(w), QStringList({"A", "B", "C"}));
    EXPECT_EQ(shown(w, {2}), QStringList({"C1", "C2"}));
    EXPECT_EQ(w.tvFolder->topLevelItem(2)->data(0, Qt::UserRole).toString(), QStringLiteral("k4"));
}

TEST_F(FolderOrderTest, MovingCUpWritesTwoThreeFourAndTheTreeRereadsInThatOrder)
{
    fFolOrder w(*root, store.get());
    w.select({2});
    w.cmdUp->click();
    EXPECT_EQ(shown(w), QStringList({"A", "C", "B"}));
    EXPECT_EQ(shown(w, {1}), QStringList({"C1", "C2"})); // the sub-folders go with it
    EXPECT_EQ(w.tvFolder->currentItem()->text(0), QStringLiteral("C"));
    EXPECT_TRUE(w.moved());
    // The boxes keep their numbers.
    EXPECT_EQ(orders(), QStringList({"工事管理情報=0", "未整理箱=1", "A=2", "B=4", "C=3", "C1=1", "C2=2", "C1a=1",
                                     "発注図=1"}));
    // (The folder inside the management box, which shows no folders, is read at the top.)
    EXPECT_EQ(reread(), QStringList({"工事管理情報", "未整理箱", "A", "C", "B", "発注図"}));
}

TEST_F(FolderOrderTest, AChildMovedDownSwapsWithItsSiblingAndTakesItsSubfolders)
{
    fFolOrder w(*root, store.get());
    w.select({2, 0});
    w.cmdDown->click();
    EXPECT_EQ(shown(w, {2}), QStringList({"C2", "C1"}));
    EXPECT_EQ(shown(w, {2, 1}), QStringList({"C1a"}));
    EXPECT_EQ(orders().mid(5, 2), QStringList({"C1=2", "C2=1"}));
    QStringList children;
    reread(&children);
    EXPECT_EQ(children, QStringList({"C2", "C1"}));
}

TEST_F(FolderOrderTest, TheEndsAndNoSelectionWriteNothing)
{
    const QStringList before = orders();
    fFolOrder w(*root, store.get());
    w.cmdUp->click(); // nothing selected
    w.select({0});
    w.cmdUp->click();
    w.select({2});
    w.cmdDown->click();
    w.select({2, 1});
    w.cmdDown->click();
    EXPECT_FALSE(w.moved());
    EXPECT_EQ(orders(), before);
    EXPECT_EQ(shown(w), QStringList({"A", "B", "C"}));
}

TEST(FolderOrderFailure, ARefusedWriteLeavesTheWindowAsTheRows)
{
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    FolderList root(&store);
    for (const char* name : {"A", "B"}) {
        FolderListPtr n = root.Add();
        n->setKey(QString::fromUtf8(name));
        n->setFolderType(FolderType::User);
    }
    store.failIn = QStringLiteral("SetFolderOrders");
    fFolOrder w(root, &store);
    w.select({1});
    w.cmdUp->click();
    EXPECT_EQ(shown(w), QStringList({"A", "B"}));
    EXPECT_FALSE(w.moved());
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("order failed 3078 (cmdMove_Click)")}));
}

} // namespace mainwindow_FolderOrderTest
using namespace mainwindow_FolderOrderTest;

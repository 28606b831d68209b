// Folder rows: the reserved rows, new top-level folders, moves with renumbering, and the path of a folder number
// and back.
#include "AlbumDatabaseFixture.h"

#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumConnectionStore.h"
#include "album/AlbumDatabaseStore.h"

namespace {

struct SeedCase {
    const char* kind;
    QStringList rows; // "FolderNo FolderMei FolderType ParentNo POrder" in FolderNo order
};

} // namespace

TEST_F(AlbumDatabaseTest, SeedRowsFollowTheStandardsKind)
{
    const QList<SeedCase> cases = {
        {"koji", {"0 工事管理情報 INDEX_C -1 0", "1 未整理箱 Temp -1 1"}},
        {"kojiA", {"0 工事管理情報 INDEX_C -1 0", "1 未整理箱 Temp -1 1"}},
        {"sekkei", {"0 業務管理情報 INDEX_D -1 0", "1 未整理箱 Temp -1 1"}},
        {"other", {"1 未整理箱 Temp -1 1"}},
        {"", {"1 未整理箱 Temp -1 1"}},
    };
    for (const SeedCase& c : cases) {
        db().exec("DELETE FROM FOLDERT");
        MiseiriFolAddDB(db(), QString::fromUtf8(c.kind));
        MiseiriFolAddDB(db(), QString::fromUtf8(c.kind)); // a second run adds nothing
        EXPECT_EQ(column("SELECT FolderNo || ' ' || FolderMei || ' ' || FolderType || ' ' || ParentNo || ' ' || POrder "
                         "FROM FOLDERT ORDER BY FolderNo"),
                  c.rows)
            << c.kind;
    }
    // The album's loader passes the chosen standard's kind.
    db().exec("DELETE FROM FOLDERT");
    Glob().KensaKind = "sekkei";
    MiseiriFolAddDB(db(), Glob().KensaKind);
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT"), 2);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(AlbumDatabaseTest, FirstUserFolderGetsNumberTwoAndPositionThree)
{
    MiseiriFolAddDB(db(), "koji");
    FolderList root;
    FolderListPtr node;
    ASSERT_TRUE(AddRootFolder(root, db(), "A", &node));
    EXPECT_EQ(node->FolNumber(), 2);
    EXPECT_EQ(node->FolderType(), "User");
    EXPECT_EQ(node->FullPath(), "A");
    EXPECT_EQ(column("SELECT FolderNo || ' ' || FolderType || ' ' || ParentNo || ' ' || POrder FROM FOLDERT WHERE FolderMei='A'"),
              QStringList({"2 User -1 3"}));
    ASSERT_TRUE(AddRootFolder(root, db(), "B"));
    EXPECT_EQ(root.ChildsCount(), 2);
    EXPECT_EQ(GetMaxNum(db(), "FOLDERT", "FolderNo"), 3);

    // A row that cannot be written leaves the tree as it was.
    db().exec("CREATE TRIGGER refuse BEFORE INSERT ON FOLDERT BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(AddRootFolder(root, db(), "C"));
    EXPECT_EQ(root.ChildsCount(), 2);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "DBInsertData");
}

TEST_F(AlbumDatabaseTest, MoveRenumbersTheOldSiblings)
{
    MiseiriFolAddDB(db(), "koji");
    folder(2, "A", "User", -1, 2);
    folder(3, "B", "User", -1, 3);
    folder(4, "C", "User", -1, 4);
    MoveFolderData(db(), 3, 2, 1);
    EXPECT_EQ(column("SELECT FolderMei || ' ' || POrder FROM FOLDERT WHERE ParentNo=-1 ORDER BY POrder"),
              QStringList({"工事管理情報 0", "未整理箱 1", "A 2", "C 3"}));
    EXPECT_EQ(column("SELECT ParentNo || ' ' || POrder FROM FOLDERT WHERE FolderNo=3"), QStringList({"2 1"}));

    // Through the model's store: a folder that has no row changes nothing and reaches the caller as an error.
    AlbumDatabaseStore store(connection);
    EXPECT_THROW(store.MoveFolderData(99, 2, 1), AppError);
    EXPECT_EQ(store.GetMaxFolderNo(), 4);
    EXPECT_EQ(store.GetMaxFolderPOrder(-1), 3);
    EXPECT_EQ(store.GetMaxFolderPOrder(2), 1);
}

// A run of new folders under one parent with the orders held: each takes the greatest order the rows hold plus one,
// as without the hold; a move, a reorder or a removal in between is seen; the release asks the rows again.
TEST_F(AlbumDatabaseTest, HeldFolderOrdersFollowTheRows)
{
    const bool generalAlbum = false;
    AlbumDatabaseStore direct(connection);
    AlbumConnectionStore throughAlbum(connection, generalAlbum);
    for (AlbumStore* store : {static_cast<AlbumStore*>(&direct), static_cast<AlbumStore*>(&throughAlbum)}) {
        db().exec("DELETE FROM FOLDERT");
        MiseiriFolAddDB(db(), "koji");
        qint32 number = 1;
        // A new folder below `parentNo`; its order must be the one the rows give at that moment.
        const auto add = [&](qint32 parentNo) {
            const qint32 expected =
                GetMaxValue(db(), "FOLDERT", {DbEq("ParentNo", parentNo)}, "POrder") + 1;
            const FolderRow row{++number, "F" + QString::number(number), "User", parentNo,
                                store->GetMaxFolderPOrder(parentNo) + 1};
            EXPECT_TRUE(store->InsertFolderData(row));
            EXPECT_EQ(row.POrder, expected) << "folder " << number << " below " << parentNo;
        };
        {
            const FolderOrdersHeld held(store);
            add(-1); // 2
            add(-1); // 3
            add(2);  // 4, below the first new folder
            add(-1); // 5
            store->SetFolderOrders({{3, 9}});
            add(-1); // 6
            store->MoveFolderData(4, -1, 40);
            add(-1); // 7
            add(2);  // 8
            EXPECT_TRUE(store->DeleteFolderData(7));
            add(-1); // 9
            store->MoveFolderData(4, 2, 7); // the top level is renumbered: its greatest order falls
            add(-1); // 10
            add(2);  // 11
        }
        db().exec("UPDATE FOLDERT SET POrder=30 WHERE FolderNo=2");
        EXPECT_EQ(store->GetMaxFolderPOrder(-1), 30);
        EXPECT_EQ(column("SELECT COUNT(*) FROM (SELECT ParentNo, POrder FROM FOLDERT GROUP BY ParentNo, POrder "
                         "HAVING COUNT(*) > 1)"),
                  QStringList({"0"}));
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(AlbumDatabaseTest, RenameDeleteAndRepairOfFolderRows)
{
    MiseiriFolAddDB(db(), "koji");
    folder(2, "A", "User", -1, 2);
    folder(3, "X", "User", 2, 1);
    folder(4, "X", "User", -1, 3);
    FolderList root;
    FolderListPtr a = root.Add();
    a->setKey("A");
    a->setFolNumber(2);
    FolderListPtr x = root.Add(a.get());
    x->setKey("X");
    x->setFolNumber(3);
    RenameFolderData(db(), *x, "X", "Y"); // only the X under A
    EXPECT_EQ(column("SELECT FolderMei FROM FOLDERT WHERE FolderNo IN (3, 4) ORDER BY FolderNo"), QStringList({"Y", "X"}));

    FolHenkanDB(db(), 4, "X@");
    EXPECT_EQ(column("SELECT FolderMei FROM FOLDERT WHERE FolderNo=4"), QStringList({"X@"}));

    EXPECT_TRUE(DeleteFolderData(db(), 3));
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT", {DbEq("FolderNo", 3)}), 0);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(AlbumDatabaseTest, FolderNumberOfAPathIsFoundExactly)
{
    MiseiriFolAddDB(db(), "koji");
    folder(2, "B", "User", -1, 2);
    folder(3, "A", "User", -1, 3);
    folder(4, "B", "User", 3, 1);
    folder(5, "C", "User", 4, 1);

    struct Case {
        const char* path;
        qint32 number;
    };
    const Case cases[] = {
        {"A\\B", 4}, {"B", 2}, {"A\\B\\C", 5}, {"A\\B\\", 4}, {"工事管理情報", 1}, {"未整理箱", 1},
        {"X\\B", -1}, // only the trailing name matches a folder: not taken
        {"B\\C", -1}, {"", -1}, {"A\\\\B", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFolderNoFromPath(db(), QString::fromUtf8(c.path)), c.number) << c.path;
    EXPECT_TRUE(FolderPathExists(db(), "A\\B\\"));
    EXPECT_FALSE(FolderPathExists(db(), "X\\B"));
    EXPECT_TRUE(FolderPathExists(db(), "C", 4));

    // A missing path is made by the tree first, then found.
    QStringList asked;
    const CreateFolderPath create = [&](const QString& path) {
        asked << path;
        folder(6, "X", "User", -1, 4);
        folder(7, "B", "User", 6, 1);
        return true;
    };
    EXPECT_EQ(GetFolderNoFromPath(db(), "X\\B", create), 7);
    EXPECT_EQ(asked, QStringList({"X\\B"}));
    EXPECT_EQ(GetFolderNoFromPath(db(), "Y", [](const QString&) { return false; }), -1);
}

TEST_F(AlbumDatabaseTest, PathOfAFolderNumber)
{
    folder(2, "A", "User", -1, 2);
    folder(3, "B", "User", 2, 1);
    folder(4, "C", "User", 3, 1);
    EXPECT_EQ(GetFolPathFromFolNumDB(db(), "FOLDERT", 4), "A\\B\\C");
    EXPECT_EQ(GetFolPathFromFolNumDB(db(), "FOLDERT", 99), "");
    // A damaged table whose parents form a loop still gives an answer.
    folder(8, "L1", "User", 9, 1);
    folder(9, "L2", "User", 8, 1);
    EXPECT_EQ(GetFolPathFromFolNumDB(db(), "FOLDERT", 8), "L2\\L1");
    EXPECT_EQ(GetFolPathFromFolNumDB(db(), "NOSUCHT", 4), "");
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "GetFolPathFromFolNumDB");

    FolderList root;
    FolderListPtr a = root.Add();
    a->setKey("A");
    a->setFolNumber(2);
    FolderListPtr b = root.Add(a.get());
    b->setKey("B");
    b->setFolNumber(3);
    EXPECT_EQ(GetFolPathFromFolNum(3, root), "A\\B");
    EXPECT_EQ(GetFolPathFromFolNum(42, root), "");
}

#include "FakeAlbumStore.h"

#include "album/FolderList.h"
#include "common/AppState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace album_FolderListTest {

QStringList childNames(const FolderList& node)
{
    QStringList names;
    for (const FolderListPtr& c : node)
        names << c->key();
    return names;
}

// An album tree: 工事管理情報 (0), 未整理箱 (1), A (2) with B (3), AB (4) with B (5); rows to match.
class FolderListTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    FakeAlbumStore store;
    FolderListPtr root = std::make_shared<FolderList>(&store);

    FolderListPtr node(FolderList* parent, const QString& name, const QString& type, qint32 no, qint32 order)
    {
        FolderListPtr n = root->Add(parent);
        n->setKey(name);
        n->setFolderType(type);
        n->setFolNumber(no);
        store.addFolder(no, name, type, parent ? parent->FolNumber() : -1, order);
        return n;
    }

    FolderListPtr index, unsorted, a, ab;

    void SetUp() override
    {
        index = node(nullptr, "工事管理情報", FolderType::IndexC, 0, 0);
        unsorted = node(nullptr, "未整理箱", FolderType::Temp, 1, 1);
        a = node(nullptr, "A", FolderType::User, 2, 2);
        node(a.get(), "B", FolderType::User, 3, 1);
        ab = node(nullptr, "AB", FolderType::User, 4, 3);
        node(ab.get(), "B", FolderType::User, 5, 1);
    }
};

TEST_F(FolderListTest, SearchFolderMatchesWholeNamesLevelByLevel)
{
    EXPECT_EQ(root->SearchFolder(""), nullptr);
    EXPECT_EQ(root->SearchFolder("   "), nullptr);
    EXPECT_EQ(root->SearchFolder("未整理箱"), unsorted);
    EXPECT_EQ(root->SearchFolder("A\\B")->FolNumber(), 3);
    EXPECT_EQ(root->SearchFolder("AB\\B")->FolNumber(), 5);
    EXPECT_EQ(root->SearchFolder("B"), nullptr); // B is no top-level folder
    EXPECT_EQ(root->SearchFolder("A\\B\\C"), nullptr);
    EXPECT_EQ(root->SearchFolder("A\\"), nullptr);
    EXPECT_EQ(root->SearchFolder("A\\B")->FullPath(), "A\\B");
    EXPECT_TRUE(root->IsExists("AB"));
    EXPECT_FALSE(root->IsExists("B"));
}

// The look-up by name follows every change of the children: a rename, a move, a removal, a copy, names that several
// siblings share (the first in order is found, the next once it goes) and a drop of all; among a few siblings and
// among so many that their names are kept in a map (the parameter: further siblings of every folder involved).
class FolderLookUpTest : public FolderListTest, public ::testing::WithParamInterface<int> {};

TEST_P(FolderLookUpTest, LookUpsFollowAddRenameMoveAndRemove)
{
    qint32 no = 100;
    for (FolderList* parent : {static_cast<FolderList*>(nullptr), a.get(), ab.get()}) {
        for (int i = 0; i < GetParam(); ++i)
            node(parent, QStringLiteral("F%1").arg(i), FolderType::User, no++, 10 + i);
    }
    const FolderListPtr c = node(a.get(), "C", FolderType::User, 6, 2);
    c->setKey("C2");
    EXPECT_EQ(root->SearchFolder("A\\C"), nullptr);
    EXPECT_EQ(root->SearchFolder("A\\C2"), c);

    // Moved under AB: gone from A, found under AB.
    ASSERT_EQ(ab->MoveTree(c, root.get()), c);
    EXPECT_EQ(root->SearchFolder("A\\C2"), nullptr);
    EXPECT_EQ(root->SearchFolder("AB\\C2"), c);
    EXPECT_FALSE(a->IsExists("C2"));
    EXPECT_TRUE(ab->IsExists("C2"));

    // Two siblings of one name: the first is found; renamed away, the other one is.
    const FolderListPtr twin1 = node(a.get(), "T", FolderType::User, 7, 3);
    const FolderListPtr twin2 = node(a.get(), "T", FolderType::User, 8, 4);
    EXPECT_EQ(root->SearchFolder("A\\T"), twin1);
    twin1->setKey("T1");
    EXPECT_EQ(root->SearchFolder("A\\T"), twin2);
    EXPECT_EQ(root->SearchFolder("A\\T1"), twin1);

    // Removed with its row: no longer found, and its name is free for a new sibling.
    ASSERT_TRUE(root->searchRemove("A\\T"));
    EXPECT_EQ(root->SearchFolder("A\\T"), nullptr);
    EXPECT_FALSE(a->IsExists("T"));
    const FolderListPtr again = node(a.get(), "T", FolderType::User, 9, 5);
    EXPECT_EQ(root->SearchFolder("A\\T"), again);

    // A copy is found under its source's name; a top-level node renamed is found under its new name.
    const FolderListPtr copy = root->Copy(ab.get(), *root->newFolder("M", FolderType::Master), QString());
    ASSERT_TRUE(copy);
    EXPECT_EQ(root->SearchFolder("AB\\M"), copy);
    unsorted->setKey("箱");
    EXPECT_EQ(root->SearchFolder("箱"), unsorted);
    EXPECT_FALSE(root->IsExists("未整理箱"));

    a->RemoveAll();
    EXPECT_EQ(root->SearchFolder("A\\B"), nullptr);
    EXPECT_FALSE(a->IsExists("T1"));
    EXPECT_EQ(root->SearchFolder("AB\\B")->FolNumber(), 5);
    // Children added after the drop are found again.
    const FolderListPtr after = node(a.get(), "T1", FolderType::User, no++, 1);
    EXPECT_EQ(root->SearchFolder("A\\T1"), after);
}

INSTANTIATE_TEST_SUITE_P(Siblings, FolderLookUpTest, ::testing::Values(0, 70));

TEST_F(FolderListTest, FullPathOfTopLevelNodesIsTheirName)
{
    EXPECT_EQ(unsorted->FullPath(), "未整理箱");
    FolderList unnamed;
    FolderListPtr child = unnamed.Add(&unnamed); // parent with an empty name
    child->setKey("X");
    EXPECT_EQ(child->FullPath(), "X");
    EXPECT_EQ(child->Root(), &unnamed);
}

TEST_F(FolderListTest, CopySetsParentNoAndPOrder)
{
    const FolderListPtr master = root->newFolder("M", FolderType::Master);
    FolderListPtr top = root->Copy(root.get(), *master, QString());
    ASSERT_TRUE(top);
    EXPECT_EQ(store.rows.folders.value(6).ParentNo, -1); // under the root
    EXPECT_EQ(store.rows.folders.value(6).POrder, 4);    // after AB (3)
    EXPECT_EQ(store.rows.folders.value(6).FolderType, "Master");
    EXPECT_EQ(top->FolNumber(), 6);

    FolderListPtr inner = root->Copy(a.get(), *master, FolderType::User);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Parent(), a.get());
    EXPECT_EQ(store.rows.folders.value(7).ParentNo, 2);
    EXPECT_EQ(store.rows.folders.value(7).POrder, 2); // one more than B's 1
    EXPECT_EQ(childNames(*a), QStringList({"B", "M"}));
}

TEST_F(FolderListTest, CopyTreeNumbersParentsBeforeChildren)
{
    FolderList masterRoot;
    FolderListPtr m = masterRoot.Add(nullptr, masterRoot.newFolder("M", FolderType::Master));
    masterRoot.Add(m.get(), masterRoot.newFolder("M1", FolderType::Master));
    masterRoot.Add(m.get(), masterRoot.newFolder("M2", FolderType::Master));
    FolderListPtr copy = a->CopyTree(*m);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->FullPath(), "A\\M");
    EXPECT_EQ(childNames(*copy), QStringList({"M1", "M2"}));
    EXPECT_EQ(store.log.filter("InsertFolderData"),
              QStringList({"InsertFolderData 6 M", "InsertFolderData 7 M1", "InsertFolderData 8 M2"}));
    for (qint32 no : {6, 7, 8})
        EXPECT_EQ(store.rows.folders.value(no).FolderType, "User");
    EXPECT_EQ(store.rows.folders.value(7).ParentNo, 6);
}

// A failed insert leaves no node without its row in the tree.
TEST_F(FolderListTest, FailedInsertLeavesTheTreeAlone)
{
    store.failIn = "InsertFolderData";
    FolderList masterRoot;
    FolderListPtr m = masterRoot.Add(nullptr, masterRoot.newFolder("M", FolderType::Master));
    masterRoot.Add(m.get(), masterRoot.newFolder("M1", FolderType::Master));
    EXPECT_EQ(root->CopyTree(*m), nullptr);
    EXPECT_FALSE(root->IsExists("M"));
}

TEST_F(FolderListTest, MoveTreeOntoItsOwnParentMakesItTheLastChild)
{
    FolderListPtr moved = root->MoveTree(a, root.get());
    EXPECT_EQ(moved, a);
    EXPECT_EQ(childNames(*root), QStringList({"工事管理情報", "未整理箱", "AB", "A"}));
    EXPECT_EQ(store.log.filter("MoveFolderData"), QStringList({"MoveFolderData 2 -1 4"}));
    EXPECT_EQ(a->FullPath(), "A");
    EXPECT_EQ(root->SearchFolder("A\\B")->FolNumber(), 3);
}

TEST_F(FolderListTest, MoveTreeOfATopLevelFolderUnderAnother)
{
    ab->MoveTree(a, root.get());
    EXPECT_EQ(childNames(*root), QStringList({"工事管理情報", "未整理箱", "AB"}));
    EXPECT_EQ(childNames(*ab), QStringList({"B", "A"}));
    EXPECT_EQ(root->SearchFolder("AB\\A\\B")->FolNumber(), 3);
    EXPECT_EQ(store.rows.folders.value(2).ParentNo, 4);
    EXPECT_EQ(store.rows.folders.value(2).POrder, 2);
    EXPECT_EQ(store.rows.folders.value(4).POrder, 2); // renumbered without a gap
}

TEST_F(FolderListTest, MoveTreeRefusesCyclesAndKeepsTheTreeWhenTheRowFails)
{
    FolderListPtr b = root->SearchFolder("A\\B");
    EXPECT_EQ(b->MoveTree(a, root.get()), nullptr);
    EXPECT_EQ(a->MoveTree(a, root.get()), nullptr);
    EXPECT_TRUE(store.log.filter("MoveFolderData").isEmpty());

    store.failIn = "MoveFolderData";
    EXPECT_THROW(ab->MoveTree(a, root.get()), AppError);
    EXPECT_EQ(childNames(*root), QStringList({"工事管理情報", "未整理箱", "A", "AB"}));
    EXPECT_EQ(a->Parent(), nullptr);
}

TEST_F(FolderListTest, SearchRemoveDeletesTheSubtreeRowsChildrenFirst)
{
    FolderListPtr c = root->Add(root->SearchFolder("A\\B").get());
    c->setKey("C");
    c->setFolNumber(9);
    root->searchRemove("A");
    EXPECT_EQ(store.log.filter("DeleteFolderData"),
              QStringList({"DeleteFolderData 9", "DeleteFolderData 3", "DeleteFolderData 2"}));
    EXPECT_EQ(childNames(*root), QStringList({"工事管理情報", "未整理箱", "AB"}));
    root->searchRemove("nothing");
    EXPECT_EQ(store.log.filter("DeleteFolderData").size(), 3);
}

// A tree copied into a master editor (no store, row writes suspended during the copy) never deletes album rows,
// not even the unsorted box's row whose number its copies carry.
TEST_F(FolderListTest, MasterEditorTreeNeverDeletesAlbumRows)
{
    FolderList editor; // no store
    editor.setRowWritesSuspended(true);
    FolderListPtr copy = editor.CopyTree(*unsorted);
    FolderListPtr copyA = editor.CopyTree(*a);
    editor.setRowWritesSuspended(false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->FolNumber(), 1);
    editor.searchRemove("未整理箱");
    editor.searchRemove("A");
    EXPECT_TRUE(editor.children().isEmpty());
    EXPECT_TRUE(store.log.filter("DeleteFolderData").isEmpty());
    EXPECT_TRUE(store.log.filter("InsertFolderData").isEmpty());
    EXPECT_EQ(store.rows.folders.size(), 6);
}

// While its row writes are suspended, even the album's tree copies and moves without rows; the nodes it makes
// meanwhile inherit the suspension.
TEST_F(FolderListTest, SuspendedRowWritesCopyAndMoveWithoutRows)
{
    root->setRowWritesSuspended(true);
    FolderListPtr copy = root->Copy(a.get(), *unsorted, QString());
    root->MoveTree(ab, root.get());
    EXPECT_EQ(copy->FolNumber(), 1);
    EXPECT_TRUE(copy->rowWritesSuspended());
    EXPECT_TRUE(store.log.isEmpty());
    root->setRowWritesSuspended(false);
    EXPECT_TRUE(root->Copy(a.get(), *unsorted, QString()));
    EXPECT_EQ(store.log.filter("InsertFolderData").size(), 1);
}

// A row that cannot be deleted keeps its folder and every folder above it, in the tree as in the rows, so that the
// tree does not lose a folder that comes back at the next open.
TEST_F(FolderListTest, SearchRemoveKeepsTheFolderWhoseRowStays)
{
    store.failIn = "DeleteFolderData";
    EXPECT_FALSE(root->searchRemove("A"));
    EXPECT_EQ(childNames(*root), QStringList({"工事管理情報", "未整理箱", "A", "AB"}));
    EXPECT_TRUE(root->SearchFolder("A\\B"));
    EXPECT_TRUE(store.rows.folders.contains(2));
    EXPECT_TRUE(store.rows.folders.contains(3));
    // An unknown key removes nothing and is no failure.
    store.failIn.clear();
    EXPECT_TRUE(root->searchRemove("nothing"));
    EXPECT_TRUE(root->searchRemove("A"));
    EXPECT_FALSE(root->SearchFolder("A"));
}

} // namespace album_FolderListTest
using namespace album_FolderListTest;

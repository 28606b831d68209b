// Drag and drop on the folder tree: when a drag starts from it, what it shows while something is dragged over it,
// and what a drop does with folders, photos and files - the refusals, the moves with their rows, the files the
// album does not take, and that every way out of a drop leaves the tree free for the next one.
#include "TreeDropFixture.h"

#include "common/Errors.h"
#include "mainwindow/FolderCommands.h"
#include "mainwindow/FolderTreeDrag.h"
#include "mainwindow/FolderTreeDrop.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace mainwindow_TreeDragDropTest {

// ---------------------------------------------------------------------------------------------------------------
// Drag start

TEST(TreeDragStart, OnePressStartsAtMostOneDrag)
{
    // Each case is one press followed by `moves` moves, all with the same buttons and to the same
    // point. Going by the cases, a drag starts only on a node other than the unsorted box, with
    // exactly one button held, pressed away from x = 0, while no drop is handled, and moved more
    // than 50 twips on some axis.
    struct Case {
        const char* name;
        bool onNode; // the press was on a node (else on empty space)
        const char* nodeText;
        QPoint down; // twips
        Qt::MouseButtons buttons;
        QPoint to; // twips
        bool dropBusy;
        // The first drag of a press clears this flag instead of offering data.
        bool labelEditing; // a label edit began right before
        int moves;         // how many moves follow the press
        int expectedDrags;
    };
    // Traced by the thresholds: 351 - 300 = 51 twips starts a drag, and so does 300 - 249 = 51
    // upward with the right button, while a move of 50 in both x and y does not.
    const Case cases[] = {
        {"a node, moved far enough", true, "A", {300, 300}, Qt::LeftButton, {351, 300}, false, false, 1, 1},
        {"the right button", true, "A", {300, 300}, Qt::RightButton, {300, 249}, false, false, 1, 1},
        {"the unsorted box", true, "未整理箱", {300, 300}, Qt::LeftButton, {600, 600}, false, false, 1, 0},
        {"a press on empty space", false, "", {300, 300}, Qt::LeftButton, {600, 600}, false, false, 1, 0},
        {"right after a label edit began", true, "A", {300, 300}, Qt::LeftButton, {600, 600}, false, true, 1, 0},
        {"a move of exactly 50 twips", true, "A", {300, 300}, Qt::LeftButton, {350, 250}, false, false, 1, 0},
        {"a second drag from the same press", true, "A", {300, 300}, Qt::LeftButton, {600, 600}, false, false, 2, 1},
        {"both buttons held", true, "A", {300, 300}, Qt::LeftButton | Qt::RightButton, {600, 600}, false, false, 1, 0},
        {"a press at the edge (x = 0)", true, "A", {0, 300}, Qt::LeftButton, {600, 600}, false, false, 1, 0},
        {"while a drop is handled", true, "A", {300, 300}, Qt::LeftButton, {600, 600}, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start per case, so that no press carries over into the next case.
        FolderTreeDragStart start;
        if (c.onNode)
            start.pressOnNode(QString::fromUtf8(c.nodeText), c.down);
        else
            start.clear();
        bool labelEditing = c.labelEditing;
        int drags = 0;
        for (int i = 0; i < c.moves; ++i) {
            // A drag counts only if move agrees to start one and DragOffersData then offers data.
            // DragOffersData takes the flag by reference and, as the check below shows, clears it.
            if (start.move(c.buttons, c.to, c.dropBusy) && DragOffersData(labelEditing))
                ++drags;
        }
        EXPECT_EQ(drags, c.expectedDrags);
        // A drag that offered no data clears the mark: the next press drags again.
        EXPECT_FALSE(labelEditing);
    }
}

TEST_F(TreeDropTest, ThePaneArmsTheDragOnANodeAndNotOnEmptySpace)
{
    // A shown, exposed widget is needed so that visualRect gives real positions to press at.
    pane->resize(300, 400);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    QTreeView* view = pane->treeView();
    const QPoint onA = view->visualRect(pane->model()->indexFromItem(node("A"))).center();
    pane->treeMouseDown(Qt::LeftButton, onA);
    EXPECT_EQ(pane->dragMarker(), "OLEDragGetSet");
    // 3 pixels count as 45 twips here, under the threshold, so no drag starts although the press
    // armed it.
    EXPECT_FALSE(pane->treeMouseMove(Qt::LeftButton, onA + QPoint(3, 0))); // 45 twips
    // A press near the bottom of the viewport, away from any node, clears the mark.
    pane->treeMouseDown(Qt::LeftButton, QPoint(10, view->viewport()->height() - 5));
    EXPECT_EQ(pane->dragMarker(), "");
    EXPECT_FALSE(pane->treeMouseMove(Qt::LeftButton, QPoint(200, 200)));
    // The management box hands the selection to the unsorted box; no drag starts from it.
    pane->treeMouseDown(Qt::LeftButton, view->visualRect(pane->model()->indexFromItem(node("工事管理情報"))).center());
    EXPECT_EQ(pane->dragMarker(), "");
}

// ---------------------------------------------------------------------------------------------------------------
// Drag over

TEST_F(TreeDropTest, EffectsWhileDraggingOverTheTree)
{
    // Photo 1 lives in A, so the photo cases have a source folder to compare against.
    photo(1, "A");
    struct Case {
        QStringList entries;
        const char* over; // "" empty space
        DropEffect expected;
    };
    // Traced by the cases: a photo is refused over empty space, over its own folder and when it is
    // not in the album, and gets Move elsewhere. A lone text file is refused, but a list that also
    // holds an image gets Copy. A file over empty space is refused, while a folder there gets
    // Copy.
    const Case cases[] = {
        {{"@a,A"}, "", DropEffect::Copy},
        {{"@4,事業"}, "A", DropEffect::Copy},
        {{"@@,M"}, "A", DropEffect::Copy},
        {{"@2,M"}, "A", DropEffect::None},
        {{"@,P0000001"}, "", DropEffect::None},
        {{"@,P0000001"}, "A", DropEffect::None}, // its own folder
        {{"@,P0000001"}, "AB", DropEffect::Move},
        {{"@,P0000099"}, "AB", DropEffect::None}, // not in the album
        {{"@3,P0000001"}, "A", DropEffect::Move},
        {{"/camera/notes.txt"}, "A", DropEffect::None},
        {{"/camera/notes.txt", "/camera/b.png"}, "A", DropEffect::Copy},
        {{"/camera/b.jpeg"}, "A", DropEffect::Copy},
        {{"/camera/b.jpg"}, "", DropEffect::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.join(' ').toStdString() + " over " + c.over);
        // The empty text names the empty space below the nodes as the target.
        EXPECT_EQ(pane->DragOverEffect(entries(c.entries), node(QString::fromUtf8(c.over))), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drops of folders, photos and entries that stop

struct DropCase {
    const char* name;
    QStringList entries;
    const char* target; // "" empty space
    QString message;    // the one message expected ("" none)
    DropEffect effect;
    // Runs after the drop, with the fixture the drop ran on.
    std::function<void(TreeDropTest&)> check;
};

// The using-declarations make the fixture's protected members public, so that the free check
// functions can reach them after casting down from TreeDropTest.
class TreeDrops : public TreeDropTest, public ::testing::WithParamInterface<DropCase> {
public:
    using TreeDropTest::keysIn;
    using TreeDropTest::node;
    using TreeDropTest::pane;
    using TreeDropTest::photos;
    using TreeDropTest::root;
    using TreeDropTest::store;
};

// Nothing of the album changed: photos where they were, folders and their rows as they were.
void unchanged(TreeDropTest& t)
{
    // The cast holds because each check is called only from TreeDrops::Case, with that object
    // itself.
    auto& f = static_cast<TreeDrops&>(t);
    EXPECT_EQ(f.keysIn("A"), QStringList{"P0000001"});
    EXPECT_EQ(f.keysIn("A\\B"), QStringList{"P0000002"});
    EXPECT_EQ(f.keysIn("AB"), QStringList{"P0000003"});
    EXPECT_EQ(f.keysIn("未整理箱"), QStringList{"P0000004"});
    EXPECT_FALSE(f.store.log.join(' ').contains("MoveFolderData"));
    EXPECT_TRUE(f.store.rowLog.isEmpty());
    // Folder row 2 is A, as the sibling case shows. A parent of -1 means A is still at the top
    // level.
    EXPECT_EQ(f.store.rows.folders.value(2).ParentNo, -1);
    EXPECT_NE(f.node("A\\B"), nullptr);
}

// Numbering used throughout: A is folder 2, A\B is 3 and AB is 4. The first placement value is a
// folder number, the second a position within it.
const DropCase kDropCases[] = {
    {"AFolderOnItsOwnParent", {"@a,A"}, "", FolderTreeDrop::SameNameText(), DropEffect::None, unchanged},
    {"AFolderOnItself", {"@a,A"}, "A", FolderTreeDrop::SubFolderText(), DropEffect::None, unchanged},
    {"AFolderOnItsSubFolder", {"@a,A"}, "A\\B", FolderTreeDrop::SubFolderText(), DropEffect::None, unchanged},
    {"AFolderOnTheUnsortedBox", {"@a,AB"}, "未整理箱", FolderTreeDrop::UnsortedBoxText(), DropEffect::None, unchanged},
    {"AnythingOnTheManagementBox", {"@a,AB", "@,P0000004"}, "工事管理情報", "", DropEffect::None, unchanged},
    {"AMasterEditorEntryStops", {"@2,M", "@,P0000004"}, "AB", "", DropEffect::None, unchanged},
    {"PhotosAndFilesOnEmptySpace", {"@,P0000004", "/camera/none.jpg"}, "", "", DropEffect::None, unchanged},
    {"AFolderOnASiblingThatBeginsWithItsName",
     {"@a,A"},
     "AB",
     "",
     DropEffect::Copy,
     [](TreeDropTest& t) {
         auto& f = static_cast<TreeDrops&>(t);
         // The photos are re-keyed below the new place; the folders keep their numbers and their rows moved.
         EXPECT_EQ(f.keysIn("AB\\A"), QStringList{"P0000001"});
         EXPECT_EQ(f.keysIn("AB\\A\\B"), QStringList{"P0000002"});
         // The photos are re-keyed below the new place, while the folders keep their numbers 2 and
         // 3.
         EXPECT_EQ(f.root.SearchFolder("AB\\A")->FolNumber(), 2);
         EXPECT_EQ(f.root.SearchFolder("AB\\A\\B")->FolNumber(), 3);
         // Only A's row gets a new parent (AB, number 4), and B still hangs below A.
         EXPECT_EQ(f.store.rows.folders.value(2).ParentNo, 4);
         EXPECT_EQ(f.store.rows.folders.value(3).ParentNo, 2);
         EXPECT_EQ(f.store.rows.placement.value("P0000001.JPG").first, 2);
         EXPECT_EQ(f.store.rows.placement.value("P0000002.JPG").first, 3);
         // One write per re-keyed photo. P0000003 in AB is not written.
         EXPECT_EQ(f.store.rowLog, (QStringList{"values P0000001", "values P0000002"}));
         EXPECT_EQ(f.node("A"), nullptr);
         ASSERT_NE(f.node("AB\\A\\B"), nullptr);
         EXPECT_EQ(f.node("AB\\A\\B")->parent(), f.node("AB\\A"));
         // The count takes in the sub-folders: P0000003 plus the two photos moved below AB.
         EXPECT_EQ(FolderTreeModel::count(f.node("AB")), 3);
         // The moved folder is the current one.
         EXPECT_EQ(f.pane->currentFolderPath(), "AB\\A");
         EXPECT_EQ(f.pane->CurrentTreeNode(), f.node("AB\\A"));
     }},
    {"AFolderOnEmptySpaceBecomesTheFirstRoot",
     {"@a,A\\B"},
     "",
     "",
     DropEffect::Copy,
     [](TreeDropTest& t) {
         auto& f = static_cast<TreeDrops&>(t);
         const FolderListPtr b = f.root.SearchFolder("B");
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->Parent(), nullptr);
         // B keeps its number and gets no parent in its row, and it is shown as the model's first
         // item.
         EXPECT_EQ(b->FolNumber(), 3);
         EXPECT_EQ(f.store.rows.folders.value(3).ParentNo, -1);
         EXPECT_EQ(f.pane->model()->item(0)->text(), "B");
         EXPECT_EQ(f.keysIn("B"), QStringList{"P0000002"});
         EXPECT_EQ(f.node("A\\B"), nullptr);
     }},
    {"PhotosMoveToTheEndOfTheFolder",
     {"@,P0000001", "@,P0000004"},
     "AB",
     "",
     DropEffect::Copy,
     [](TreeDropTest& t) {
         auto& f = static_cast<TreeDrops&>(t);
         EXPECT_EQ(f.keysIn("AB"), (QStringList{"P0000003", "P0000001", "P0000004"}));
         // Both photos are appended after P0000003, at positions 2 and 3 of folder 4, in the order
         // they were dragged.
         EXPECT_EQ(f.store.rows.placement.value("P0000001.JPG"), qMakePair(4, 2));
         EXPECT_EQ(f.store.rows.placement.value("P0000004.JPG"), qMakePair(4, 3));
         // The moved photos also go to the end of the album's photo list.
         EXPECT_EQ(f.photos.items().last()->key(), "P0000004");
         EXPECT_EQ(FolderTreeModel::count(f.node("AB")), 3);
         // Moving P0000004 leaves the unsorted box empty.
         EXPECT_EQ(FolderTreeModel::count(f.node("未整理箱")), 0);
     }},
    {"ACsvFolderIsCopiedWithItsSubtree",
     {"@4,事業"},
     "A",
     "",
     DropEffect::Copy,
     [](TreeDropTest& t) {
         auto& f = static_cast<TreeDrops&>(t);
         const FolderListPtr copy = f.root.SearchFolder("A\\事業\\工事");
         ASSERT_NE(copy, nullptr);
         // The copy becomes an ordinary user folder, with a row of its own below the copied "事業".
         EXPECT_EQ(copy->FolderType(), FolderType::User);
         const FolderRow row = f.store.rows.folders.value(copy->FolNumber());
         EXPECT_EQ(row.FolderMei, "工事");
         EXPECT_EQ(row.ParentNo, f.root.SearchFolder("A\\事業")->FolNumber());
         EXPECT_NE(f.node("A\\事業\\工事"), nullptr);
     }},
};

TEST_P(TreeDrops, Case)
{
    const DropCase& c = GetParam();
    // Each case starts with one photo in each of A, A\B, AB and the unsorted box.
    photo(1, "A");
    photo(2, "A\\B");
    photo(3, "AB");
    photo(4, "未整理箱");
    // Forgets the writes made by the setup, so that only the drop's writes are checked.
    store.rowLog.clear();
    const DropEffect effect = drop(c.entries, QString::fromUtf8(c.target));
    EXPECT_EQ(effect, c.effect);
    // Each case expects at most one message.
    EXPECT_EQ(seam.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    c.check(*this);
    // Whatever the outcome, the busy flags are cleared and the photo list's events are turned back
    // on.
    EXPECT_FALSE(pane->PhotoBusy());
    EXPECT_FALSE(pane->DropBusy());
    EXPECT_TRUE(photos.EnableEvent());
}

// Uses each case's name as the test's name, so those names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(Tree, TreeDrops, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });

TEST_F(TreeDropTest, APhotoOnItsOwnFolderIsRewrittenAtItsEnd)
{
    photo(1, "A");
    photo(5, "A");
    photo(3, "AB");
    // Dragging over its own folder shows no effect, yet the drop itself goes through.
    EXPECT_EQ(pane->DragOverEffect(entries({"@,P0000001"}), node("A")), DropEffect::None);
    QSignalSpy announced(&photos, &PhotoList::FolderKeyChanged);
    EXPECT_EQ(drop({"@,P0000001"}, "A"), DropEffect::Copy);
    EXPECT_EQ(keysIn("A"), (QStringList{"P0000005", "P0000001"}));
    // P0000001 moves from position 1 to position 3 of folder 2, after P0000005.
    EXPECT_EQ(store.rows.placement.value("P0000001.JPG"), qMakePair(2, 3));
    EXPECT_EQ(FolderTreeModel::count(node("A")), 2);
    // Only its own folder is announced, and only once.
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), "A");
}

TEST_F(TreeDropTest, EveryFolderAMovedPhotoLeftIsAnnounced)
{
    photo(1, "A");
    photo(2, "A\\B");
    photo(4, "未整理箱");
    QSignalSpy announced(&photos, &PhotoList::FolderKeyChanged);
    EXPECT_EQ(drop({"@,P0000001", "@,P0000002", "@,P0000004"}, "AB"), DropEffect::Copy);
    QStringList keys;
    for (const QList<QVariant>& call : announced)
        keys << call.at(0).toString();
    keys.sort();
    // Three source folders plus the target folder, each announced.
    EXPECT_EQ(keys, (QStringList{"A", "AB", "A\\B", "未整理箱"}));
}

TEST_F(TreeDropTest, AListWithOnePathOver255BytesAddsNothing)
{
    fixtures::writeImage(outside + "ok.jpg", fixtures::twoColourImage(32, 24), "JPEG");
    // 120 characters of two bytes each in the system's code page: over 255 bytes whatever the folder in front.
    const QString longName = outside + QString(120, QChar(0x5199)) + ".jpg";
    const int before = photos.count();
    // The whole list is refused, so ok.jpg is not taken in either.
    EXPECT_EQ(drop({outside + "ok.jpg", longName}, "A"), DropEffect::None);
    EXPECT_EQ(seam.texts(), QStringList{FolderTreeDrop::TooLongText(longName)});
    EXPECT_EQ(seam.messages().first().title, "確認");
    EXPECT_EQ(photos.count(), before);
    EXPECT_TRUE(filesIn("Photo").isEmpty());
}

TEST_F(TreeDropTest, APngInAPublicWorksAlbumIsRefusedAndTheOtherFilesGoOn)
{
    fixtures::writeImage(outside + "a.png", fixtures::twoColourImage(32, 24), "PNG");
    fixtures::writeImage(outside + "b.jpg", fixtures::twoColourImage(32, 24), "JPEG");
    // The PNG is refused by the album's rule, while the JPEG that follows it is still taken in.
    const DropEffect effect = drop({outside + "a.png", outside + "b.jpg"}, "A");
    // Files are taken in but reported as nothing, so the file manager never deletes them.
    EXPECT_EQ(effect, DropEffect::None);
    ASSERT_EQ(seam.texts().size(), 1);
    // The refused file's name is listed after a blank line, behind a dot mark.
    EXPECT_EQ(seam.texts().first(),
              QStringLiteral("管理基準で定められているファイル形式は「JPEG」形式の為、取り込めませんでした。")
                  + QStringLiteral("\r\n\r\n･a.png"));
    const QStringList taken = keysIn("A");
    ASSERT_EQ(taken.size(), 1);
    const PhotoPtr p = photos.Item(taken.first());
    // A taken-in file is renamed to its new key with ".JPG", and its title comes from the source
    // file's base name.
    EXPECT_EQ(p->PhotoFileName(), taken.first() + ".JPG");
    EXPECT_EQ(value(p, "写真タイトル"), "b");
    EXPECT_EQ(store.rows.placement.value(p->PhotoFileName()).first, 2);
    // The intake remembers the folder the files were read from.
    EXPECT_EQ(intake.ReadPath(), outside);
}

// A received-mail entry while no mail is being dragged (left over from another drag) takes nothing, silently.
TEST_F(TreeDropTest, AReceivedMailPhotoWithoutADraggedMailGivesNoPhoto)
{
    const int before = photos.count();
    // An entry of this kind gets Move in the drag-over cases, but here the drop adds no photo and
    // shows no message.
    EXPECT_EQ(drop({"@3,P0000007"}, "A"), DropEffect::None);
    EXPECT_EQ(photos.count(), before);
    EXPECT_TRUE(seam.texts().isEmpty());
}

// Every way out of a drop gives the flags and the photo list's events back, and the next drop works.
TEST_F(TreeDropTest, EveryWayOutLeavesTheTreeFreeForTheNextDrop)
{
    // Each case fails in a different place: a refusal, a store write that fails, and an exception
    // thrown from inside the photo write.
    struct Case {
        const char* name;
        QStringList entries;
        const char* target;
        std::function<void(FakeAlbumStore&)> arrange;
        QString message;
    };
    const Case cases[] = {
        {"a refusal", {"@a,A"}, "", nullptr, FolderTreeDrop::SameNameText()},
        {"a failed row write",
         {"@,P0000001"},
         "AB",
         [](FakeAlbumStore& s) { s.failIn = "UpdatePhotoFolderData"; },
         PhotoRowFailureText(1)},
        {"an unexpected error",
         {"@,P0000001"},
         "AB",
         [](FakeAlbumStore& s) { s.onPhotoWrite = [](int) { throw AppError(5, QStringLiteral("予期しないエラー")); }; },
         QStringLiteral("予期しないエラー")},
    };
    photo(1, "A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that each case sees only its own message.
        seam.clear();
        if (c.arrange)
            c.arrange(store);
        drop(c.entries, QString::fromUtf8(c.target));
        EXPECT_EQ(seam.texts(), QStringList{c.message});
        EXPECT_FALSE(pane->PhotoBusy());
        EXPECT_FALSE(pane->DropBusy());
        EXPECT_TRUE(photos.EnableEvent());
        // Nothing half done: the photo is where its row is.
        EXPECT_EQ(keysIn("A"), QStringList{"P0000001"});
        // The store is reset so that the next case and the final drop run without the injected
        // failure.
        store.failIn.clear();
        store.onPhotoWrite = nullptr;
    }
    // After all three failures, an ordinary move still works.
    EXPECT_EQ(drop({"@,P0000001"}, "AB"), DropEffect::Copy);
    EXPECT_EQ(keysIn("AB"), QStringList{"P0000001"});
}

// The tree view only converts Qt's events: the program's entries dropped on a node are handled and answered with
// copy; files are taken in and answered with nothing, so their source keeps them.
TEST_F(TreeDropTest, TheViewTurnsQtDropsIntoTheTreesDrop)
{
    photo(1, "A");
    fixtures::writeImage(outside + "c.jpg", fixtures::twoColourImage(32, 24), "JPEG");
    pane->resize(300, 400);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    FolderTreeView* view = pane->treeView();
    const QPointF onAB = view->visualRect(pane->model()->indexFromItem(node("AB"))).center();
    const QPointF onA = view->visualRect(pane->model()->indexFromItem(node("A"))).center();

    struct Step {
        QList<DragEntry> entries;
        QPointF at;
        bool accepted;
        Qt::DropAction action;
    };
    const Step steps[] = {
        {{DragEntry::photo("P0000001")}, onA, false, Qt::IgnoreAction}, // its own folder: no drop there
        {{DragEntry::photo("P0000001")}, onAB, true, Qt::CopyAction},
        {{DragEntry::file(outside + "c.jpg")}, onA, false, Qt::IgnoreAction},
    };
    for (const Step& step : steps) {
        // The mime data is owned here, and each event only points at it.
        std::unique_ptr<QMimeData> data(DragData::Make(step.entries));
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(step.at.toPoint(), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        // Entering is accepted for every step, including the ones rejected later.
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(step.at.toPoint(), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        // A photo over its own folder: the move is rejected, and a leave event ends the drag
        // without a drop.
        if (step.entries.first().kind == DragEntryKind::Photo && !step.accepted) {
            EXPECT_FALSE(move.isAccepted());
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view->viewport(), &leave);
            continue;
        }
        EXPECT_TRUE(move.isAccepted());
        // While dragging, the highlight follows the node under the cursor.
        EXPECT_EQ(view->dropHighlight(), view->indexAt(step.at.toPoint()));
        QDropEvent dropped(step.at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &dropped);
        // The file step is not accepted although the file is taken in, so the source keeps its
        // file.
        EXPECT_EQ(dropped.isAccepted(), step.accepted);
        if (step.accepted)
            EXPECT_EQ(dropped.dropAction(), step.action);
        // The highlight is cleared after every drop.
        EXPECT_FALSE(view->dropHighlight().isValid());
    }
    EXPECT_EQ(keysIn("AB"), QStringList{"P0000001"});
    // A holds only c.jpg, taken in from the third step, because P0000001 moved to AB.
    EXPECT_EQ(keysIn("A").size(), 1); // the file taken in
}

TEST_F(TreeDropTest, ADropWhileBusyIsIgnoredWhole)
{
    photo(1, "A");
    // With the photo list busy, the drop is ignored as a whole: nothing moves and the busy flag is
    // left as it was set.
    pane->setPhotoBusy(true);
    EXPECT_EQ(drop({"@,P0000001"}, "AB"), DropEffect::None);
    EXPECT_EQ(keysIn("A"), QStringList{"P0000001"});
    EXPECT_TRUE(pane->PhotoBusy());
    // Cleared by hand, because the ignored drop did not touch it.
    pane->setPhotoBusy(false);
}

} // namespace mainwindow_TreeDragDropTest
using namespace mainwindow_TreeDragDropTest;

// The photo paste and the folder copy of the folder tree: the question about drawings once per paste, what OK
// and Cancel copy, the inspection value of the customer edition, photos of other types in a general album, the
// names of pasted folders, the refusals, and that a failed copy leaves nothing behind.
#include "TreeDropFixture.h"

#include "mainwindow/TreePaste.h"
#include "photolist/PhotoCopy.h"

#include <QAction>
#include <QFile>

namespace mainwindow_TreePasteTest {

// Drawing attributes of the first drawing slot; the copies of a photo with no drawing, and every
// copy made after Cancel, are expected to hold all of them empty.
const QStringList kDrawingItems = {"記録形式001", "参考図ファイル名001", "参考図ファイル日本語名001",
                                   "参考図タイトル001", "付加情報予備001"};

// Builds on the tree-drop fixture: three photos in "A" and "A\B" carrying zero, one and two
// drawings, so one paste can mix photos with and without drawings.
class TreePasteTest : public TreeDropTest {
protected:
    PhotoPtr p1, p2, p3;

    void SetUp() override
    {
        // The base fixture's SetUp runs first, so its helpers (photo, drawing) have their state
        // before the photos are added.
        TreeDropTest::SetUp();
        // P1 without drawings, P2 with one (a lower-case extension), P3 with two.
        p1 = photo(1, "A");
        p2 = photo(2, "A");
        drawing(p2, 1, "jpg");
        p3 = photo(3, "A\\B");
        drawing(p3, 2, "tif");
        drawing(p3, 3, "JPG");
        // Every source starts with "×" as its inspection value, so a test can tell a copy whose
        // value the customer edition replaced from one that kept the source's.
        for (const PhotoPtr& p : {p1, p2, p3})
            p->propertyList()->Item("検査結果")->setValue("×");
    }

    // Pastes the keys into the folder through the tree's command.
    void pastePhotos(const QStringList& keys, const QString& folderKey)
    {
        // The paste command reads its keys from the process-wide clipboard and pastes into the
        // folder the click made current, so both must be set before the command runs.
        Glob().PhotoClipboard = keys;
        click(folderKey);
        pane->doCommand("EditPhotoPaste");
    }

    // The new photo copied from `source` (the first photo of `folderKey` whose title is the source's).
    PhotoPtr copyOf(const PhotoPtr& source, const QString& folderKey) const
    {
        // Copies get new keys, so a copy is found by its title in the target folder instead; the
        // first match wins and nullptr means no copy, which relies on the sources having distinct
        // titles.
        for (const PhotoPtr& p : photos) {
            if (p != source && p->FolderKey() == folderKey && value(p, "写真タイトル") == value(source, "写真タイトル"))
                return p;
        }
        return nullptr;
    }

    // Copies the selected folder to the folder clipboard, as the tree's command does.
    void copyFolder(const QString& key)
    {
        click(key);
        pane->doCommand("EditFolderCopy");
    }
};

// Three photos, two with drawings, yet the question is asked once for the whole paste, not once
// per photo.
TEST_F(TreePasteTest, TheDrawingQuestionComesOnceAndOkCopiesEveryDrawing)
{
    seam.answer(MsgResult::Ok);
    pastePhotos({"P0000001", "P0000002", "P0000003"}, "AB");
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, PasteDrawingsQuestion());
    EXPECT_EQ(seam.messages().first().style, MB::OKCancel | MB::Exclamation);

    const PhotoPtr c1 = copyOf(p1, "AB"), c2 = copyOf(p2, "AB"), c3 = copyOf(p3, "AB");
    ASSERT_TRUE(c1 && c2 && c3);
    // The copies land in the target in the order the keys were pasted.
    EXPECT_EQ(keysIn("AB"), (QStringList{c1->key(), c2->key(), c3->key()}));
    // New keys, files and rows; the source's values.
    EXPECT_NE(c1->key(), p1->key());
    EXPECT_TRUE(QFile::exists(c1->PhotoFullPath()));
    EXPECT_EQ(value(c1, "工種"), "工種1");
    EXPECT_EQ(store.rows.placement.value(c2->PhotoFileName()).first, 4);
    for (const QString& item : kDrawingItems)
        EXPECT_EQ(value(c1, item), "") << item.toStdString();

    // The copy's drawing has a new key; its row names its file exactly as it lies on disk.
    const QList<DraftRow> rows2 = drawingRows(c2->key().mid(1).toInt());
    // P0000002 holds one drawing, so its copy must own exactly one new drawing row.
    ASSERT_EQ(rows2.size(), 1);
    const QString name2 = rows2.first().DraftFileName;
    EXPECT_TRUE(name2.startsWith('D'));
    EXPECT_NE(name2.left(8), "D0000001");
    // The source drawing was saved with a lower-case "jpg", while the new row and the file on disk
    // use ".JPG", and the two names must match.
    EXPECT_TRUE(name2.endsWith(".JPG"));
    EXPECT_EQ(rows2.first().DCol.at(1), name2);
    EXPECT_EQ(rows2.first().DCol.at(3), "平面図1");
    // The drawing number is the seven digits after the leading 'D': "D0000005.JPG" gives mid(1, 7)
    // = "0000005", which is 5.
    EXPECT_EQ(rows2.first().DraftNo, name2.mid(1, 7).toInt());
    EXPECT_TRUE(filesIn("Draft").contains(name2));
    EXPECT_EQ(value(c2, "参考図ファイル名001"), name2);
    ASSERT_NE(photos.draftList()->Item(name2.left(8)), nullptr);

    // Two drawings: two rows, the second shown as the copies "002".
    const QList<DraftRow> rows3 = drawingRows(c3->key().mid(1).toInt());
    // With two drawings the second row fills the "002" attributes, its MIME item included, which
    // the photo did not have before.
    ASSERT_EQ(rows3.size(), 2);
    EXPECT_TRUE(rows3.at(0).DraftFileName.endsWith(".TIF"));
    EXPECT_EQ(value(c3, "参考図ファイル名001"), rows3.at(0).DraftFileName);
    ASSERT_TRUE(c3->propertyList()->IsExists("参考図ファイル名002"));
    EXPECT_EQ(value(c3, "参考図ファイル名002"), rows3.at(1).DraftFileName);
    EXPECT_TRUE(c3->propertyList()->IsExists("参考図-MIME002"));

    // The sources keep theirs.
    EXPECT_EQ(drawingRows(2).size(), 1);
    EXPECT_EQ(drawingRows(3).size(), 2);
    EXPECT_EQ(keysIn("A"), (QStringList{"P0000001", "P0000002"}));
}

// Cancel must leave the drawing rows and files untouched; the drawing list keeps its 3 entries,
// which are the source drawings of P2 (1) and P3 (2).
TEST_F(TreePasteTest, CancelCopiesNoDrawingAndEmptiesTheDrawingItemsOfEveryLaterPhoto)
{
    const QStringList drawingFiles = filesIn("Draft");
    const int drawingRowsBefore = store.rows.draftRows.size();
    seam.answer(MsgResult::Cancel);
    pastePhotos({"P0000002", "P0000003"}, "AB");
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(store.rows.draftRows.size(), drawingRowsBefore);
    EXPECT_EQ(filesIn("Draft"), drawingFiles);
    EXPECT_EQ(photos.draftList()->count(), 3);
    for (const PhotoPtr& source : {p2, p3}) {
        const PhotoPtr c = copyOf(source, "AB");
        ASSERT_NE(c, nullptr);
        for (const QString& item : kDrawingItems)
            EXPECT_EQ(value(c, item), "") << item.toStdString();
    }
}

// Action mode "11" writes "○：合格" into every copy, even after Cancel, and leaves the source's "×";
// in mode "12" the copy keeps the source's value.
TEST_F(TreePasteTest, TheCustomerEditionElevenPassesEveryCopy)
{
    pane->setActionMode("11");
    seam.answer(MsgResult::Cancel);
    pastePhotos({"P0000001", "P0000002"}, "AB");
    EXPECT_EQ(value(copyOf(p1, "AB"), "検査結果"), "○：合格");
    EXPECT_EQ(value(copyOf(p2, "AB"), "検査結果"), "○：合格");
    EXPECT_EQ(value(p1, "検査結果"), "×");

    pane->setActionMode("12");
    pastePhotos({"P0000001"}, "A\\B");
    EXPECT_EQ(value(copyOf(p1, "A\\B"), "検査結果"), "×");
}

TEST_F(TreePasteTest, APngPhotoOfAGeneralAlbumIsPasted)
{
    // A binding marked as a general album lets a PNG photo through without any message box, and
    // its copy keeps the ".PNG" extension.
    IntakeBinding general;
    general.photos = &photos;
    general.generalAlbum = true;
    intake.setBinding(general);
    const PhotoPtr png = photo(7, "A", "PNG");
    pastePhotos({"P0000007"}, "AB");
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('\n').toStdString();
    const PhotoPtr c = copyOf(png, "AB");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->PhotoFileName().endsWith(".PNG"));
    EXPECT_TRUE(QFile::exists(c->PhotoFullPath()));
}

// Each case makes the store fail in one named call, then checks that photo files, drawing files,
// photo rows, the photo count and the drawing list all equal the snapshot taken before the paste.
TEST_F(TreePasteTest, AFailedCopyLeavesNothingOfItBehind)
{
    struct Case {
        const char* name;
        const char* failIn;
        MsgResult answer;
    };
    const Case cases[] = {
        {"the photo row", "UpdatePhotoFolderData", MsgResult::Ok},
        {"a drawing row", "InsertDraftRow", MsgResult::Ok},
        {"the source's row", "PhotoRowExists", MsgResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        const QStringList photoFiles = filesIn("Photo");
        const QStringList drawingFiles = filesIn("Draft");
        const auto rowsBefore = store.rows.photos;
        const int count = photos.count();
        // failIn is cleared at the end of each round, so the next case and the closing paste run
        // without an injected failure; that closing paste succeeding shows no partial copy was
        // left to block it.
        store.failIn = c.failIn;
        seam.answer(c.answer);
        pastePhotos({"P0000002"}, "AB");
        EXPECT_EQ(seam.texts().last(), PhotoPasteFailedText());
        EXPECT_EQ(photos.count(), count);
        EXPECT_EQ(filesIn("Photo"), photoFiles);
        EXPECT_EQ(filesIn("Draft"), drawingFiles);
        EXPECT_EQ(store.rows.photos, rowsBefore);
        EXPECT_TRUE(keysIn("AB").isEmpty());
        EXPECT_EQ(photos.draftList()->count(), 3);
        store.failIn.clear();
    }
    // The next paste works.
    seam.answer(MsgResult::Ok);
    pastePhotos({"P0000002"}, "AB");
    EXPECT_EQ(keysIn("AB").size(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Folder copy

TEST_F(TreePasteTest, AFolderPastedTwiceIntoOneFolderTakesTheNextFreeName)
{
    // The folder clipboard holds the copied path, and the second paste into the same parent takes
    // the next free name, "A(1)".
    copyFolder("A");
    EXPECT_EQ(Glob().FolderClipboard, QStringList{"A"});
    click("AB");
    seam.answer(MsgResult::Ok);
    pane->doCommand("EditFolderPaste");
    click("AB");
    seam.answer(MsgResult::Ok);
    pane->doCommand("EditFolderPaste");
    for (const QString& copy : {QStringLiteral("AB\\A"), QStringLiteral("AB\\A(1)")}) {
        SCOPED_TRACE(copy.toStdString());
        ASSERT_NE(root.SearchFolder(copy), nullptr);
        ASSERT_NE(root.SearchFolder(copy + "\\B"), nullptr);
        EXPECT_NE(node(copy + "\\B"), nullptr);
        EXPECT_EQ(keysIn(copy).size(), 2);
        EXPECT_EQ(keysIn(copy + "\\B").size(), 1);
        // Every copied folder has its row under its new parent.
        const FolderListPtr f = root.SearchFolder(copy + "\\B");
        // Each copied subfolder's row must point at its own new parent, and its photo's placement
        // must name the subfolder's number, not the source folder's.
        EXPECT_EQ(store.rows.folders.value(f->FolNumber()).ParentNo, root.SearchFolder(copy)->FolNumber());
        EXPECT_EQ(store.rows.placement.value(photos.Item(keysIn(copy + "\\B").first())->PhotoFileName()).first,
                  f->FolNumber());
    }
    // One question per paste; the last pasted folder is current.
    EXPECT_EQ(seam.messages().size(), 2);
    // After two pastes there are two questions, and the folder pasted last becomes current.
    EXPECT_EQ(pane->currentFolderPath(), "AB\\A(1)");
    EXPECT_EQ(FolderTreeModel::count(node("AB")), 6);
}

TEST_F(TreePasteTest, AFolderIsNotPastedIntoItselfOrBelowItButIntoASibling)
{
    copyFolder("A");
    struct Case {
        const char* target;
        bool pasted;
    };
    // Pasting "A" into itself or into its child "A\B" is refused with one message; the sibling
    // "AB" accepts it, and Cancel answers the question that paste asks.
    const Case cases[] = {{"A", false}, {"A\\B", false}, {"AB", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        seam.clear();
        seam.answer(MsgResult::Cancel);
        click(QString::fromUtf8(c.target));
        pane->doCommand("EditFolderPaste");
        const QString copy = QString::fromUtf8(c.target) + "\\A";
        EXPECT_EQ(root.SearchFolder(copy) != nullptr, c.pasted);
        if (!c.pasted)
            EXPECT_EQ(seam.texts(), QStringList{CopyIntoSubFolderText("A")});
    }
}

TEST_F(TreePasteTest, ATopLevelPasteBesideATopLevelFolderOfTheSameNameIsNumbered)
{
    ASSERT_NE(AddFolder(root, "B"), nullptr);
    pane->setFolderList(&root);
    copyFolder("A\\B");
    EXPECT_EQ(Glob().FolderClipboard, QStringList{"A\\B"});
    // With no selection the paste goes to the top level, where "B" already exists, so the copy of
    // "A\B" becomes "B(1)".
    pane->treeView()->selectionModel()->clear();
    seam.answer(MsgResult::Cancel);
    pane->doCommand("EditFolderPaste");
    const FolderListPtr copy = root.SearchFolder("B(1)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), nullptr);
    // A top-level folder has no parent: its row stores -1 as ParentNo, and the new node is the
    // model's last top-level row.
    EXPECT_EQ(store.rows.folders.value(copy->FolNumber()).ParentNo, -1);
    EXPECT_EQ(keysIn("B(1)").size(), 1);
    EXPECT_EQ(pane->model()->item(pane->model()->rowCount() - 1)->text(), "B(1)");
}

TEST_F(TreePasteTest, FolderCopyWithItsItemDisabledLeavesTheClipboardEmpty)
{
    Glob().FolderClipboard = QStringList{"AB"};
    click("A");
    // Running the command with its menu item disabled still clears the previously held "AB" from
    // the clipboard rather than copying "A".
    pane->menuItem("mnuEditFolderCopy")->setEnabled(false);
    pane->ExecuteCommand("EditFolderCopy");
    EXPECT_TRUE(Glob().FolderClipboard.isEmpty());
    // The unsorted box is never copied.
    copyFolder("未整理箱");
    EXPECT_TRUE(Glob().FolderClipboard.isEmpty());
}

TEST_F(TreePasteTest, AFolderGoneSinceItWasCopiedIsReported)
{
    // "Z" no longer exists; it is reported first, and the paste goes on to the next clipboard
    // path.
    Glob().FolderClipboard = QStringList{"Z", "A\\B"};
    click("AB");
    pane->doCommand("EditFolderPaste");
    ASSERT_GE(seam.texts().size(), 1);
    EXPECT_EQ(seam.texts().first(), MissingFolderText("Z"));
    // The next path of the clipboard goes on.
    EXPECT_NE(root.SearchFolder("AB\\B"), nullptr);
}

} // namespace mainwindow_TreePasteTest
using namespace mainwindow_TreePasteTest;

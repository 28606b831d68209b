// The folder copy and the drops of the folder tree on a real album: photos dropped from a camera folder, a
// drawing, a copied subtree - and all of it in place after the album was saved, closed and opened again.
#include "../album/AlbumFileFixture.h"
#include "../photolist/ImageFixtures.h"

#include "album/AlbumSession.h"
#include "album/AlbumStore.h"
#include "common/DragEntries.h"
#include "mainwindow/FolderCommands.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeView.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"

#include <QFile>

namespace mainwindow_TreeCopyAlbumTest {

using albumfile::AlbumFileTest;
using albumfile::kTemplateName;

// Fixture for each test: a new album is made from the template, three JPEGs are written to a
// camera folder beside it, and a folder pane is wired to the album's folder and photo lists.
class TreeCopyAlbumTest : public AlbumFileTest {
protected:
    AlbumSession session;
    // Gets the session's intake binding in attach and is handed to the pane as its photo list
    // manager.
    PhotoListManager intake;
    // Made again by every attach and destroyed by detach, because it holds raw pointers into the
    // album's current lists.
    std::unique_ptr<SortPhotoFolderCtl> pane;
    QString camera;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        // Ends in a slash so that file names can be appended directly.
        camera = state.dir() + QStringLiteral("/camera/");
        // Writes 1.jpg to 3.jpg, each with a different width (41, 42 and 43 by 30). The copy test
        // later expects the title "3" for the photo taken from 3.jpg.
        for (int i = 1; i <= 3; ++i)
            fixtures::writeImage(camera + QString::number(i) + ".jpg", fixtures::twoColourImage(40 + i, 30), "JPEG");
        session.setTemplateFolder(templateFolder);
        session.setAlbumFilePath(albumFile);
        session.setOpenMode(OpenMode::NewAlbum);
        // A fatal failure here makes gtest skip the test body.
        ASSERT_EQ(session.newAlbum(kTemplateName), AlbumSession::Result::Done);
        // Must run after newAlbum, because attach reads the lists of session.album().
        attach();
    }

    void TearDown() override
    {
        // Releases the pane before the album closes, so that it never points at lists that are
        // gone.
        detach();
        session.closeSilently();
        AlbumFileTest::TearDown();
    }

    void attach()
    {
        intake.setBinding(session.intakeBinding());
        pane = std::make_unique<SortPhotoFolderCtl>();
        pane->setActionMode("0");
        pane->setFolderList(session.album()->folderList().get());
        pane->setPhotoList(session.album()->photoList().get());
        pane->setPhotoListManager(&intake);
        pane->setPaneEnabled(true);
    }

    void detach()
    {
        pane.reset();
        // Clears the binding only after the pane that uses the manager is gone.
        intake.setBinding({});
    }

    PhotoList& photos() const { return *session.album()->photoList(); }
    FolderList& root() const { return *session.album()->folderList(); }

    QList<PhotoPtr> photosIn(const QString& folderKey) const
    {
        QList<PhotoPtr> in;
        // Keeps the photo list's own order. A folder key matches only that folder exactly, so
        // photos of its sub-folders are left out.
        for (const PhotoPtr& p : photos()) {
            if (p->FolderKey() == folderKey)
                in << p;
        }
        return in;
    }

    // What a folder's photos are, as far as a copy must keep it: title, drawing file and its title, and whether
    // the photo's and the drawing's files are there.
    QStringList describe(const QString& folderKey) const
    {
        QStringList out;
        for (const PhotoPtr& p : photosIn(folderKey)) {
            const QString drawingName = p->propertyList()->Item("参考図ファイル名001")->text();
            // The drawing's key is the first eight characters of its file name, so "D0000001.jpg"
            // is looked up as "D0000001". With no drawing name, d stays null and the last field is
            // 0.
            const DraftPtr d = drawingName.isEmpty() ? nullptr : photos().draftList()->Item(drawingName.left(8));
            // One entry per photo, with the booleans written as 0 or 1. For example "3|1|1|配筋図|1"
            // means title 3, photo file present, has a drawing, that drawing's title, and a draft
            // entry whose file name matches and whose file is present.
            out << p->propertyList()->Item("写真タイトル")->text() + QStringLiteral("|")
                    + QString::number(QFile::exists(p->PhotoFullPath())) + QStringLiteral("|")
                    + QString::number(!drawingName.isEmpty()) + QStringLiteral("|")
                    + p->propertyList()->Item("参考図タイトル001")->text() + QStringLiteral("|")
                    + QString::number(d && d->DraftFileName() == drawingName && QFile::exists(d->DraftFullPath()));
        }
        // Sorted so that a copy compares equal to its original whatever order its photos were
        // added in.
        out.sort();
        return out;
    }
};

TEST_F(TreeCopyAlbumTest, ACopiedSubtreeWithPhotosAndDrawingsSurvivesSaveCloseAndReopen)
{
    ASSERT_NE(AddFolder(root(), "A"), nullptr);
    ASSERT_NE(AddFolder(root(), "B", QString(), root().SearchFolder("A").get()), nullptr);
    // Given again so that the pane's tree shows the folders just added.
    pane->setFolderList(&root());

    // Photos dropped from the camera folder.
    pane->DropEntries({DragEntry::file(camera + "1.jpg"), DragEntry::file(camera + "2.jpg")}, pane->model()->node("A"));
    // Paths of nested nodes are separated by a backslash.
    pane->DropEntries({DragEntry::file(camera + "3.jpg")}, pane->model()->node("A\\B"));
    ASSERT_EQ(photosIn("A").size(), 2);
    ASSERT_EQ(photosIn("A\\B").size(), 1);

    // A drawing of the photo in B, as the photo information window adds one.
    const PhotoPtr withDrawing = photosIn("A\\B").first();
    // The drawing file is written into the album's draft folder under the same name the draft
    // entry and the photo's properties use.
    testsupport::writeFile(photos().DraftFolder() + "D0000001.jpg", QByteArray("drawing"));
    DraftPtr d = photos().draftList()->Add();
    d->setKey("D0000001");
    d->setDraftFileName("D0000001.jpg");
    withDrawing->propertyList()->Item("記録形式001")->setValue("図面");
    withDrawing->propertyList()->Item("参考図ファイル名001")->setValue("D0000001.jpg");
    withDrawing->propertyList()->Item("参考図タイトル001")->setValue("配筋図");
    // Stores the drawing's row in the album database, so that it is kept by the save below.
    ASSERT_TRUE(AddDraftData(*session.database(), *withDrawing));

    // A copied to the top level beside itself: "A(1)" with its sub-folder, photos and drawing.
    pane->changeCurrentFolder("A");
    pane->doCommand("EditFolderCopy");
    // With nothing selected, the paste goes to the top level. There A already exists, so the copy
    // is named "A(1)".
    pane->treeView()->selectionModel()->clear();
    // Answers in advance the one confirmation the paste asks.
    seam.answer(MsgResult::Ok);
    pane->doCommand("EditFolderPaste");
    ASSERT_NE(root().SearchFolder("A(1)\\B"), nullptr);
    const QStringList original = describe("A");
    const QStringList originalB = describe("A\\B");
    EXPECT_EQ(describe("A(1)"), original);
    EXPECT_EQ(describe("A(1)\\B"), originalB);
    EXPECT_EQ(originalB, QStringList{"3|1|1|配筋図|1"});
    const QString copiedDrawing = photosIn("A(1)\\B").first()->propertyList()->Item("参考図ファイル名001")->text();
    // The copied photo refers to a drawing file of its own, not to the original's.
    EXPECT_NE(copiedDrawing, "D0000001.jpg");

    ASSERT_TRUE(session.saveInPlace());
    // Detaches before the close so that the pane does not outlive the lists of the closing album.
    detach();
    session.closeSilently();
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(albumFile), AlbumSession::Result::Done);

    EXPECT_EQ(describe("A"), original);
    EXPECT_EQ(describe("A\\B"), originalB);
    EXPECT_EQ(describe("A(1)"), original);
    EXPECT_EQ(describe("A(1)\\B"), originalB);
    EXPECT_EQ(photosIn("A(1)\\B").first()->propertyList()->Item("参考図ファイル名001")->text(), copiedDrawing);
    // The three dropped photos plus their three copies.
    EXPECT_EQ(photos().count(), 6);
    // Wires a new pane to the reopened album's lists.
    attach();
}

TEST_F(TreeCopyAlbumTest, AFolderMovedByADropKeepsItsNumbersAfterReopen)
{
    ASSERT_NE(AddFolder(root(), "A"), nullptr);
    ASSERT_NE(AddFolder(root(), "B", QString(), root().SearchFolder("A").get()), nullptr);
    ASSERT_NE(AddFolder(root(), "AB"), nullptr);
    pane->setFolderList(&root());
    pane->DropEntries({DragEntry::file(camera + "1.jpg")}, pane->model()->node("A\\B"));
    // Read before the move, to be compared after the reopen.
    const qint32 numberOfB = root().SearchFolder("A\\B")->FolNumber();

    // The folder drop is answered with Copy even though it moves the folder.
    EXPECT_EQ(pane->DropEntries({DragEntry::albumFolder("A")}, pane->model()->node("AB")), DropEffect::Copy);
    ASSERT_EQ(photosIn("AB\\A\\B").size(), 1);

    ASSERT_TRUE(session.saveInPlace());
    detach();
    session.closeSilently();
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(albumFile), AlbumSession::Result::Done);
    // The folder was moved, not copied, so nothing is left at its old place.
    EXPECT_EQ(root().SearchFolder("A"), nullptr);
    ASSERT_NE(root().SearchFolder("AB\\A\\B"), nullptr);
    EXPECT_EQ(root().SearchFolder("AB\\A\\B")->FolNumber(), numberOfB);
    EXPECT_EQ(photosIn("AB\\A\\B").size(), 1);
    attach();
}

} // namespace mainwindow_TreeCopyAlbumTest
using namespace mainwindow_TreeCopyAlbumTest;

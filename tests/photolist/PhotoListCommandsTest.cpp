// The photo list pane's commands on the offscreen screen over a real album database: the delete with its question,
// stop and refused rows; photos written to the disk; shooting dates from Exif; digest marks; the image editor on a
// photo outside the album; print and export hand-overs; the photo clipboard's paste and cut-insert; attribute values
// copied and pasted as text, and the grid's clipboard keys.
#include "../album/AlbumDatabaseFixture.h"
#include "ImageFixtures.h"
#include "PhotoListFixture.h"

#include "album/AlbumDatabaseStore.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/CopiedCells.h"
#include "common/AlbumFiles.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "ui/frm_Progress.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace photolist_PhotoListCommandsTest {

using fixtures::kFolder;

// PCol1 file name, PCol2 title, PCol3 shooting date, PCol4 the digest flag, PCol5 工種, PCol6 検査結果, PCol7 a
// locked item. Grid columns: 3 title, 4 file name (hidden), 5 date, 6 digest, 7 工種, 8 検査結果, 9 管理番号.
PropertyListPtr commandTemplate(bool withDate = true)
{
    // The order of these items gives the PCol numbers listed above. The trailing true is set only
    // on 管理番号, the locked item.
    QList<fixtures::EditItem> items = {
        {"写真ファイル名", "写真ファイル名", "Text", "1", 0},
        {"写真タイトル", "写真タイトル", "Text", "3", 127},
        {"撮影年月日", "撮影年月日", "Date", "1", 10},
        {"ダイジェスト", "ﾀﾞｲｼﾞｪｽﾄ", "CheckBox", "1", 0},
        {"工種", "工種", "Text", "3", 40},
        {"検査結果", "検査結果", "Text", "3", 40},
        {"管理番号", "管理番号", "Text", "1", 8, true},
    };
    // Without this item the template has no 撮影年月日 at all, so Item("撮影年月日") returns null, as
    // WithoutTheShootingDateColumnNothingChanges checks.
    if (!withDate)
        items.removeAt(2);
    return fixtures::editTemplate(items);
}

// The fixture builds a store over the test connection, a PhotoList and a FolderList over it, and a
// pane driven by the manager. The folder tree mirrors the database folders 工事 (number 2) and its
// child A (number 3). seam queues answers to questions and records every message and file dialog.
class PhotoListCommands : public AlbumDatabaseTest {
protected:
    // The store must outlive photos and folders, which are built with store.get().
    std::unique_ptr<AlbumDatabaseStore> store;
    std::unique_ptr<PhotoList> photos;
    std::unique_ptr<FolderList> folders;
    // Points into the tree owned by folders; it is valid only while folders lives.
    FolderList* folderA = nullptr;
    // A plain member, so it outlives pane, which is given its address.
    PhotoListManager manager;
    std::unique_ptr<ListPhotoFolderCtl> pane;
    CellGrid* grid = nullptr;
    QString photoFolder;
    QString stampFolder;
    QString outside; // a folder outside the album
    // The folder keys passed to the levelFill step, in call order; one entry per photo that step
    // was run on.
    QStringList levelled;

    // The photo clipboard, its mode, the copied cells and PhotoBusy are process-wide, so each test
    // starts them empty or false.
    void SetUp() override
    {
        AlbumDatabaseTest::SetUp();
        Glob().DataFolder = state.dir();
        Glob().PhotoBusy = false;
        Glob().PhotoClipboard.clear();
        Glob().PhotoClipboardMode = ClipboardMode::Empty;
        CopiedCells().clear();
        // The photo and stamp folders lie under files/, which is what AlbumFiles::hold(state.dir()
        // + "/files") covers. outside is a sibling of files/, not inside it.
        photoFolder = state.dir() + "/files/Photo/";
        stampFolder = state.dir() + "/files/Stamp/";
        outside = state.dir() + "/outside";
        for (const QString& f : {photoFolder, stampFolder, outside})
            QDir().mkpath(f);
        store = std::make_unique<AlbumDatabaseStore>(connection, false);
        photos = std::make_unique<PhotoList>(store.get());
        photos->setPhotoFolder(photoFolder);
        photos->setStampFolder(stampFolder);
        // Database rows for folder 2 (top) and folder 3 under it. Photos are later added with
        // FolderNo 3, which folderA stands for.
        folder(2, "工事", "", 0, 1);
        folder(3, "A", "", 2, 1);
        folders = std::make_unique<FolderList>(store.get());
        FolderListPtr top = folders->Add(nullptr);
        top->setKey("工事");
        top->setFolNumber(2);
        FolderListPtr a = folders->Add(top.get());
        a->setKey("A");
        a->setFolNumber(3);
        folderA = a.get();
        manager.setPhotoList(photos.get());
        manager.setAlbumVersionSource([] { return QStringLiteral("16.0.1"); });
        manager.setGetDate(false);
        pane = std::make_unique<ListPhotoFolderCtl>();
        // A fixed size gives the grid real cell rectangles for the clicks made through cellRect.
        pane->resize(1200, 700);
        pane->setPhotoListManager(&manager);
        PhotoArrivalSteps steps;
        // The folder's level values are replaced here: each call records the folder key and writes
        // 階層の工種 into 工種. The paste test expects that value on the copies.
        steps.levelFill = [this](Photo& p, const QString& folderKey) {
            levelled << folderKey;
            p.propertyList()->Item("工種")->setValue("階層の工種");
        };
        pane->setArrivalSteps(steps);
        // No menu is shown and no action is chosen, so a right click only records its row.
        pane->setContextMenuRunner([](QMenu&, const QPoint&) { return nullptr; });
        grid = pane->grid();
    }
    // The pane goes first because it holds the manager's list and the grid. The manager is then
    // detached before photos goes, and photos goes before the store it was built on.
    void TearDown() override
    {
        pane.reset();
        manager.setPhotoList(nullptr);
        photos.reset();
        store.reset();
        Glob().PhotoClipboard.clear();
        Glob().PhotoClipboardMode = ClipboardMode::Empty;
        Glob().PhotoBusy = false;
        CopiedCells().clear();
        AlbumDatabaseTest::TearDown();
    }

    // `count` photos of the folder with their files (titles 写真1 ...), shown in the grid.
    void show(int count, bool withDate = true)
    {
        // With n = 3 the key is "P0000003", the photo "P0000003.JPG" and the stamp "P0000003.BMP".
        // The title is 写真3 and 工種 is 工種3. Real image files are written, so the commands can read,
        // copy and delete them.
        photos->setPhotoPropertyList(commandTemplate(withDate));
        for (int n = 1; n <= count; ++n) {
            PhotoPtr p = photos->Add();
            p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
            p->setPhotoFileName(p->key() + ".JPG");
            p->setStampFileName(p->key() + ".BMP");
            p->propertyList()->Item("写真タイトル")->setValue("写真" + QString::number(n));
            p->propertyList()->Item("工種")->setValue("工種" + QString::number(n));
            p->propertyList()->Item("ダイジェスト")->setValue("しない");
            fixtures::writeImage(p->PhotoFullPath(), fixtures::twoColourImage(40, 30), "JPG");
            fixtures::writeImage(p->StampFullPath(), fixtures::twoColourImage(16, 16), "BMP");
            p->setIsRemake(true);
            p->setFolderKey(kFolder);
            p->setIsRemake(false);
            // The database row goes into folder 3 at list position n, so the PListNo order matches
            // the key order.
            ASSERT_TRUE(AddPhotoDataToFolder(db(), *p, 3, n));
        }
        pane->setPhotoList(photos.get());
        pane->setPaneEnabled(true);
        // The current folder and a node whose key is kFolder make the grid show this folder's
        // photos as rows 1..count.
        pane->setCurrentFolder(folderA);
        PhotoListNode node;
        node.FullPath = kFolder;
        node.Key = kFolder;
        node.Text = "A";
        pane->setCurrentNode(node);
        pane->show();
        // Lets the show and layout settle before any test reads grid geometry or text.
        QApplication::processEvents();
    }
    // Rows count from 1. After a delete or sort, the same row can hold a different photo.
    PhotoPtr photoOfRow(int row) const { return photos->Item(pane->rows().PhotoKey(row)); }
    QString value(const PhotoPtr& p, const char* key) const
    {
        return p->propertyList()->Item(QString::fromUtf8(key))->text();
    }
    QStringList rowKeys() const
    {
        QStringList keys;
        for (int r = 1; r <= pane->RowCount(); ++r)
            keys << pane->rows().PhotoKey(r);
        return keys;
    }
    QStringList rowTitles() const
    {
        QStringList titles;
        // Column 3 is the title column.
        for (int r = 1; r <= pane->RowCount(); ++r)
            titles << grid->text(3, r);
        return titles;
    }
    // Both columns are -1; the tests use this for whole-row selections from first to last.
    void selectRows(int first, int last)
    {
        grid->setActiveCell(3, first);
        grid->setSelBlock({-1, first, -1, last});
    }
    // The pane takes the kind of the selection from a press, as the user's click gives it.
    void settleSelection()
    {
        // The press always lands on row 1's title cell, whatever rows are selected.
        const QPoint at = grid->cellRect(3, 1).center();
        pane->gridButtonPressed(Qt::LeftButton, {}, at.x(), at.y());
        QApplication::processEvents();
    }
    // The active cell is the block's top-left corner.
    void selectCells(int col, int row, int col2, int row2)
    {
        grid->setActiveCell(col, row);
        grid->setSelBlock({col, row, col2, row2});
    }
    // Ordered by PhotoNo, so entry 0 belongs to the first photo added, e.g.
    // dbColumn("PCol3").first() is photo 1's date.
    QStringList dbColumn(const char* column)
    {
        return AlbumDatabaseTest::column(QStringLiteral("SELECT %1 FROM PHOTOT ORDER BY PhotoNo").arg(column));
    }
    // Columns are found by attribute key, so only the title (3) and file name (4) columns are
    // hard-coded.
    int col(const char* key) const { return pane->columns().ColumnOfKey(QString::fromUtf8(key)); }
};

// ---------------------------------------------------------------------------------------------------------------
// Delete

TEST_F(PhotoListCommands, DeleteAsksWithTheTitleOrTheNumberAndNoChangesNothing)
{
    // The first question covers one row and names the title 写真2; the second covers five rows and
    // counts them. Both are answered No.
    show(6);
    selectRows(2, 2);
    seam.answer(MsgResult::No);
    pane->Command_EditDelete(true);
    selectRows(1, 5);
    seam.answer(MsgResult::No);
    pane->Command_EditDelete(true);
    // No adds no further message, and the list, the grid and PHOTOT all keep six photos.
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages()[0].text, "写真2 を削除します、よろしいですか？");
    EXPECT_EQ(seam.messages()[0].title, "削除確認");
    EXPECT_EQ(seam.messages()[1].text, "5 個の写真を削除します、よろしいですか？");
    EXPECT_EQ(photos->count(), 6);
    EXPECT_EQ(pane->RowCount(), 6);
    EXPECT_EQ(dbColumn("PhotoFileName").size(), 6);
}

// In the thumbnail view, model row 1 is the second photo, so the question names 写真2. Yes removes
// the item, the photo and its file.
TEST_F(PhotoListCommands, InTheThumbnailViewTheDeleteNamesTheItemAndDropsIt)
{
    show(2);
    pane->Command_StampView();
    QListView* view = pane->listView();
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    seam.answer(MsgResult::Yes);
    pane->Command_EditDelete(true);
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_EQ(seam.messages()[0].text, "写真2 を削除します、よろしいですか？");
    EXPECT_EQ(photos->count(), 1);
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_FALSE(QFile::exists(photoFolder + "P0000002.JPG"));
}

// Each RemovePhoto signal is counted. At the fourth, the progress dialog that is a child of the
// pane is asked to stop. The stop brings a second question, which takes the second queued Yes.
TEST_F(PhotoListCommands, StoppingAfterTheFourthOfTenLeavesSix)
{
    show(10);
    int removed = 0;
    QObject::connect(photos.get(), &PhotoList::RemovePhoto, [&] {
        if (++removed == 4)
            pane->findChild<frm_Progress*>()->state().requestStop();
    });
    selectRows(1, 10);
    seam.answer(MsgResult::Yes); // the delete
    seam.answer(MsgResult::Yes); // "中止してもよろしいですか？"
    pane->Command_EditDelete(true);
    EXPECT_TRUE(seam.texts().contains("中止してもよろしいですか？"));
    // 10 - 4 = 6 photos remain in the list, the grid, PHOTOT and the photo folder's files.
    // Deletion ran from the top, so P0000005 is now first. Both busy flags are cleared after the
    // stop.
    EXPECT_EQ(photos->count(), 6);
    EXPECT_EQ(pane->RowCount(), 6);
    EXPECT_EQ(dbColumn("PhotoFileName").size(), 6);
    EXPECT_EQ(QDir(photoFolder).entryList(QDir::Files).size(), 6);
    EXPECT_EQ(rowKeys().first(), "P0000005");
    EXPECT_FALSE(Glob().PhotoBusy);
    EXPECT_FALSE(pane->PaneBusy());
}

// The trigger makes the database refuse to delete photo 2's row. That photo keeps its list item,
// row, database row, photo file and stamp file, while photos 1 and 3 go.
TEST_F(PhotoListCommands, APhotoWhoseRowCannotBeDeletedStaysWithItsRowsAndFiles)
{
    show(3);
    db().exec("CREATE TRIGGER refuse BEFORE DELETE ON PHOTOT WHEN OLD.PhotoFileName = 'P0000002.JPG' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    selectRows(1, 3);
    seam.answer(MsgResult::Yes);
    pane->Command_EditDelete(true);
    EXPECT_EQ(photos->count(), 1);
    ASSERT_TRUE(photos->Item("P0000002"));
    EXPECT_EQ(rowKeys(), QStringList({"P0000002"}));
    EXPECT_EQ(dbColumn("PhotoFileName"), QStringList({"P0000002.JPG"}));
    EXPECT_TRUE(QFile::exists(photoFolder + "P0000002.JPG"));
    EXPECT_TRUE(QFile::exists(stampFolder + "P0000002.BMP"));
    EXPECT_FALSE(QFile::exists(photoFolder + "P0000001.JPG"));
}

// ---------------------------------------------------------------------------------------------------------------
// Writing photos to the disk

TEST_F(PhotoListCommands, PhotosIntoAFolderSkipNamesThatAreThereAndTitlesTwice)
{
    // Row 4 repeats the title 写真1 and row 3 has a ".." title. 写真2.jpg already exists in the target
    // folder.
    show(4);
    photoOfRow(4)->propertyList()->Item("写真タイトル")->setValue("写真1");
    photoOfRow(3)->propertyList()->Item("写真タイトル")->setValue("../写真3");
    pane->RefreshView();
    fixtures::write(outside + "/写真2.jpg", "there before");
    selectRows(1, 4);
    seam.answerFolder(outside);
    pane->Command_EditPhotoExportDisk();
    EXPECT_EQ(testsupport::readFile(outside + "/写真2.jpg"), QByteArray("there before"));
    EXPECT_TRUE(QFile::exists(outside + "/写真1.jpg"));
    EXPECT_TRUE(QFile::exists(outside + "/..@写真3.jpg"));
    EXPECT_EQ(QDir(state.dir()).entryList({"*.jpg"}).size(), 0); // nothing beside the folder
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text,
              "2枚の写真を保存しました\r\n2枚の写真は既に同名のファイルが存在するので保存しませんでした");
    EXPECT_EQ(seam.messages()[0].title, "保存終了");
}

// In the thumbnail view, selectAll takes all three items, and each file is named after the item's
// title.
TEST_F(PhotoListCommands, InTheThumbnailViewTheItemTextsAreTheNames)
{
    show(3);
    pane->Command_StampView();
    pane->listView()->selectAll();
    seam.answerFolder(outside);
    pane->Command_EditPhotoExportDisk();
    EXPECT_EQ(QDir(outside).entryList(QDir::Files, QDir::Name), QStringList({"写真1.jpg", "写真2.jpg", "写真3.jpg"}));
}

// A single photo goes through the save dialog instead of the folder dialog. The filter comes from
// the photo's own ".JPG", and the default name is the title plus ".jpg".
TEST_F(PhotoListCommands, OnePhotoGoesThroughTheSaveDialogWithItsOwnType)
{
    show(1);
    selectRows(1, 1);
    const QString target = outside + "/chosen.jpg";
    seam.answerSave(target);
    pane->Command_EditPhotoExportDisk();
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, "名前を付けて写真の保存");
    EXPECT_EQ(seam.fileDialogs()[0].filter, "写真ファイル(*.jpg)");
    EXPECT_EQ(seam.fileDialogs()[0].defaultName, "写真1.jpg");
    // The bytes match the album file, so the photo is copied, not written again from an image.
    EXPECT_EQ(testsupport::readFile(target), testsupport::readFile(photoFolder + "P0000001.JPG"));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, "「写真1」を保存しました");
    // Cancelled: nothing more.
    pane->Command_EditPhotoExportDisk();
    // The second call has no queued save answer, and the message count stays at one.
    EXPECT_EQ(seam.messages().size(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Shooting dates and digest marks

TEST_F(PhotoListCommands, ExifDatesReachAttributeAndRowOnlyWhenValid)
{
    // Photo 1's date "2019:07:04 10:11:12" is written as "2019-07-04" to the attribute, the grid
    // and PCol3. Photo 2's 30 February is not a valid date, so its 2001-01-01 stays and no message
    // is shown.
    show(2);
    fixtures::setExif(photoFolder + "P0000001.JPG", "Exif.Photo.DateTimeOriginal", "2019:07:04 10:11:12");
    fixtures::setExif(photoFolder + "P0000002.JPG", "Exif.Photo.DateTimeOriginal", "2019:02:30 10:11:12");
    photoOfRow(2)->propertyList()->Item("撮影年月日")->setValue("2001-01-01");
    selectRows(1, 2);
    pane->Command_mnuPhotoExifget();
    EXPECT_EQ(value(photoOfRow(1), "撮影年月日"), "2019-07-04");
    EXPECT_EQ(grid->text(col("撮影年月日"), 1), "2019-07-04");
    EXPECT_EQ(dbColumn("PCol3").first(), "2019-07-04");
    EXPECT_EQ(value(photoOfRow(2), "撮影年月日"), "2001-01-01");
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A photo of the album that is a link to the user's own JPEG elsewhere gives that file's shooting date to nobody: the
// command names the photo and ends, no date written to the row, the attribute or the database.
TEST_F(PhotoListCommands, NoShootingDateIsTakenFromAFileOutsideTheAlbum)
{
    // The album's files folder is held for the whole command. Photo 1's file is moved outside and
    // a link to it takes its place, so the name inside files/ leads outside.
    show(1);
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(state.dir() + "/files");
    ASSERT_TRUE(held);
    const QString mine = outside + "/私物.jpg";
    ASSERT_TRUE(QFile::rename(photoFolder + "P0000001.JPG", mine));
    fixtures::setExif(mine, "Exif.Photo.DateTimeOriginal", "1999:09:09 09:09:09");
    ASSERT_TRUE(QFile::link(mine, photoFolder + "P0000001.JPG"));
    photoOfRow(1)->propertyList()->Item("撮影年月日")->setValue("2001-01-01");
    // Taken before the command, to show the command leaves PCol3 as it was.
    const QStringList before = dbColumn("PCol3");
    selectRows(1, 1);
    pane->Command_mnuPhotoExifget();
    EXPECT_EQ(value(photoOfRow(1), "撮影年月日"), "2001-01-01");
    EXPECT_NE(grid->text(col("撮影年月日"), 1), "1999-09-09");
    EXPECT_EQ(dbColumn("PCol3"), before);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.contains("P0000001.JPG")) << seam.messages()[0].text.toStdString();
}

// A photo file that cannot be read ends the command with its error text; the dates written before it stay.
TEST_F(PhotoListCommands, AnUnreadablePhotoFileEndsTheExifCommandInWords)
{
    // Photo 2's file is plain text. The command stops there, so photo 1 keeps its new date and
    // photo 3 is never reached. The message starts with "エラー：", names P0000002.JPG inside "（...）"
    // and ends with the command's name in brackets.
    show(3);
    fixtures::setExif(photoFolder + "P0000001.JPG", "Exif.Photo.DateTimeOriginal", "2019:07:04 10:11:12");
    fixtures::setExif(photoFolder + "P0000003.JPG", "Exif.Photo.DateTimeOriginal", "2019:07:05 10:11:12");
    testsupport::writeFile(photoFolder + "P0000002.JPG", "no picture at all");
    selectRows(1, 3);
    pane->Command_mnuPhotoExifget();
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.messages()[0].text;
    EXPECT_TRUE(text.startsWith("エラー：")) << text.toStdString();
    EXPECT_TRUE(text.contains(" （")) << text.toStdString();
    EXPECT_TRUE(text.contains("P0000002.JPG")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("）[Command_mnuPhotoExifget]")) << text.toStdString();
    EXPECT_EQ(value(photoOfRow(1), "撮影年月日"), "2019-07-04");
    EXPECT_NE(value(photoOfRow(3), "撮影年月日"), "2019-07-05") << "the command ended at the unreadable file";
}

// A photo file that is a link is read for its shooting date only while it stays in the album's files folder: one
// leading to the user's own photo outside is refused, naming it, and its date reaches neither the attribute nor the
// row; a FIFO at a photo's name is named at once. The photos before it keep their dates.
TEST_F(PhotoListCommands, TheExifCommandReadsNothingOutsideTheAlbum)
{
    // insidePhoto is files/kept.JPG, outside the Photo folder but inside the album's files folder.
    const QString outsidePhoto = outside + "/mine.JPG";
    const QString insidePhoto = photoFolder + "../kept.JPG";
    struct Case {
        const char* name;
        std::function<void(const QString& photo)> place;
        const char* date; // "" when the command must refuse the file
    };
    const Case cases[] = {
        {"LinkOut", [&](const QString& p) { ASSERT_TRUE(QFile::link(outsidePhoto, p)); }, ""},
        {"Fifo", [&](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, ""},
        // Last: its date reaches the row and the database.
        {"LinkInside", [&](const QString& p) { ASSERT_TRUE(QFile::link(insidePhoto, p)); }, "1999-09-09"},
    };
    show(2);
    // Both targets are copies of photo 1 stamped with the 1999 date, so that date in any result
    // shows which file was read.
    for (const QString& p : {outsidePhoto, insidePhoto}) {
        testsupport::writeFile(p, testsupport::readFile(photoFolder + "P0000001.JPG"));
        fixtures::setExif(p, "Exif.Photo.DateTimeOriginal", "1999:09:09 09:09:09");
    }
    // Kept to show at the end that no case wrote to the user's file through the link.
    const QByteArray outsideBefore = testsupport::readFile(outsidePhoto);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts the same: photo 1 has a valid date, both attributes are 2001-01-01, and
        // seam is empty, so messages belong to this case.
        fixtures::setExif(photoFolder + "P0000001.JPG", "Exif.Photo.DateTimeOriginal", "2019:07:04 10:11:12");
        const QString second = photoFolder + "P0000002.JPG";
        // The previous case's file or link is removed first, so place can create its own at this
        // name.
        QFile::remove(second);
        // A FIFO with no writer would block a plain open for reading. The 10-second bound checks
        // that the command names it instead of waiting.
        c.place(second);
        photoOfRow(1)->propertyList()->Item("撮影年月日")->setValue("2001-01-01");
        photoOfRow(2)->propertyList()->Item("撮影年月日")->setValue("2001-01-01");
        seam.clear();
        selectRows(1, 2);
        QElapsedTimer timer;
        timer.start();
        pane->Command_mnuPhotoExifget();
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_EQ(value(photoOfRow(1), "撮影年月日"), "2019-07-04");
        if (*c.date) {
            EXPECT_EQ(value(photoOfRow(2), "撮影年月日"), c.date);
            EXPECT_TRUE(seam.messages().isEmpty());
        } else {
            EXPECT_EQ(value(photoOfRow(2), "撮影年月日"), "2001-01-01");
            EXPECT_NE(grid->text(col("撮影年月日"), 2), "1999-09-09");
            EXPECT_FALSE(dbColumn("PCol3").contains("1999-09-09"));
            ASSERT_EQ(seam.messages().size(), 1);
            const QString text = seam.messages()[0].text;
            EXPECT_TRUE(text.contains("P0000002.JPG")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("[Command_mnuPhotoExifget]")) << text.toStdString();
        }
        // Cleared again, so the next case places its own file at the same name.
        QFile::remove(second);
    }
    EXPECT_EQ(testsupport::readFile(outsidePhoto), outsideBefore);
}

TEST_F(PhotoListCommands, WithoutTheShootingDateColumnNothingChanges)
{
    // Without the date item the command changes no database column; PCol3 is compared before and
    // after.
    show(1, false);
    fixtures::setExif(photoFolder + "P0000001.JPG", "Exif.Photo.DateTimeOriginal", "2019:07:04 10:11:12");
    selectRows(1, 1);
    const QStringList before = dbColumn("PCol3");
    pane->Command_mnuPhotoExifget();
    EXPECT_EQ(dbColumn("PCol3"), before);
    EXPECT_FALSE(photoOfRow(1)->propertyList()->Item("撮影年月日"));
}

TEST_F(PhotoListCommands, TheDigestTickReachesAttributeFlagAndDigestRow)
{
    // Checking the cell through CheckStateRole writes する to photo 2 before the command runs.
    show(3);
    // Photo 2 is marked already: it stays as it is, the question still comes.
    grid->cells()->setData(grid->cells()->cellIndex(col("ダイジェスト"), 2), Qt::Checked, Qt::CheckStateRole);
    ASSERT_EQ(value(photoOfRow(2), "ダイジェスト"), "する");
    const QStringList digestsBefore = column("SELECT PhotoNo FROM DIGESTT ORDER BY POrder");
    selectRows(2, 2);
    seam.answer(MsgResult::Yes);
    pane->Command_AddDigest();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, "【写真タイトル】写真2 をダイジェスト版作成に設定します、よろしいですか？");
    // Asking about photo 2 alone leaves DIGESTT as it was, because that photo was already marked.
    EXPECT_EQ(column("SELECT PhotoNo FROM DIGESTT ORDER BY POrder"), digestsBefore);

    selectRows(1, 3);
    seam.answer(MsgResult::Yes);
    pane->Command_AddDigest();
    EXPECT_EQ(seam.messages()[1].text, "3 個の写真をダイジェスト版作成に設定します、よろしいですか？");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(value(photoOfRow(r), "ダイジェスト"), "する") << r;
        EXPECT_EQ(grid->text(col("ダイジェスト"), r), "1") << r;
    }
    // After Yes for all three, each photo has する, the grid shows "1", DigestFlg is -1 in every
    // row, and DIGESTT holds PhotoNo 1 to 3.
    EXPECT_EQ(dbColumn("DigestFlg"), QStringList({"-1", "-1", "-1"}));
    EXPECT_EQ(column("SELECT PhotoNo FROM DIGESTT ORDER BY PhotoNo"), QStringList({"1", "2", "3"}));
    // No leaves the boxes alone.
    seam.answer(MsgResult::No);
    // Row 1's box is unticked first, so the answer No is seen to keep it at しない.
    grid->cells()->setData(grid->cells()->cellIndex(col("ダイジェスト"), 1), Qt::Unchecked, Qt::CheckStateRole);
    pane->Command_AddDigest();
    EXPECT_EQ(value(photoOfRow(1), "ダイジェスト"), "しない");
}

// ---------------------------------------------------------------------------------------------------------------
// Hand-overs

TEST_F(PhotoListCommands, TheImageEditorTakesAnOutsidePhotoIntoTheAlbumFirst)
{
    // Photo 2's files are moved outside and its folders point there, so the editor must work on an
    // album copy.
    show(2);
    // Photo 2's files lie outside the album.
    const PhotoPtr p = photoOfRow(2);
    QFile::rename(p->PhotoFullPath(), outside + "/P0000002.JPG");
    QFile::rename(p->StampFullPath(), outside + "/P0000002.BMP");
    p->setPhotoFolder(outside + "/");
    p->setStampFolder(outside + "/");
    QStringList edited;
    PhotoListServices services;
    // Records the folder and title the editor is given, then writes a 200×100 image at that path
    // as the edit.
    services.editImage = [&](const QString& path, const QString& title) {
        edited << QFileInfo(path).absolutePath() + "|" + title;
        fixtures::writeImage(path, fixtures::twoColourImage(200, 100), "JPG");
        return true;
    };
    pane->setServices(services);
    selectRows(2, 2);
    pane->doCommand("EditPhotoImage");
    // The editor got a path in the album's photo folder and the photo's folders now match the
    // list's. The outside file is still there, so the photo was copied in, not moved.
    EXPECT_EQ(edited, QStringList({QDir(photoFolder).absolutePath() + "|写真2"}));
    EXPECT_TRUE(QFile::exists(photoFolder + "P0000002.JPG"));
    EXPECT_EQ(p->PhotoFolder(), photos->PhotoFolder());
    EXPECT_EQ(p->StampFolder(), photos->StampFolder());
    // The thumbnail was made again from the edited photo.
    EXPECT_EQ(QImage(stampFolder + "P0000002.BMP").width(), 85);
    EXPECT_TRUE(QFile::exists(outside + "/P0000002.JPG"));
}

// P0000001 is flagged IsSelected beforehand while rows 2–3 are selected. The export still sees
// only P0000002 and P0000003, so the flags follow the grid's selection.
TEST_F(PhotoListCommands, PrintAndExportHandOnExactlyTheSelectedPhotos)
{
    show(4);
    QList<QStringList> printed;
    QList<QStringList> exported;
    PhotoListServices services;
    services.printPhotos = [&](const QStringList& keys) { printed << keys; };
    services.exportSelected = [&] {
        QStringList keys;
        for (const PhotoPtr& p : *photos) {
            if (p->IsSelected())
                keys << p->key();
        }
        exported << keys;
    };
    pane->setServices(services);
    photos->Item("P0000001")->setIsSelected(true);
    selectRows(2, 3);
    pane->Command_PopupExportXML();
    pane->Command_PopupPrint();
    EXPECT_EQ(exported, QList<QStringList>({{"P0000002", "P0000003"}}));
    EXPECT_EQ(printed, QList<QStringList>({{"P0000002", "P0000003"}}));

    // Only sub-folders selected: the print does nothing.
    PhotoListNode node = *pane->CurrentNode();
    // With a child node, row 1 becomes a sub-folder row. A print of only such rows calls nothing,
    // and printed keeps its one entry.
    node.Children = {{kFolder + "\\X", "X"}};
    pane->setCurrentNode(node);
    selectRows(1, 1);
    ASSERT_FALSE(pane->rows().IsPhotoRow(1));
    pane->Command_PopupPrint();
    EXPECT_EQ(printed.size(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// The photo clipboard

TEST_F(PhotoListCommands, PastedPhotosAreNewAtTheEndWithTheValuesAndTheFoldersLevelValues)
{
    show(2);
    // Photo 1's 検査結果 is changed so the copy can be seen to take ○：合格 instead of this value.
    photoOfRow(1)->propertyList()->Item("検査結果")->setValue("×：不合格");
    pane->setActionMode("11");
    selectRows(1, 2);
    settleSelection();
    pane->Command_PhotoCopy();
    // The copy stores only keys, in row order.
    EXPECT_EQ(Glob().PhotoClipboard, QStringList({"P0000001", "P0000002"}));
    pane->Command_PhotoPaste();
    EXPECT_EQ(rowKeys(), QStringList({"P0000001", "P0000002", "P0000003", "P0000004"}));
    const PhotoPtr copy = photos->Item("P0000003");
    ASSERT_TRUE(copy);
    // The copy keeps the title, gets the file name of its new key, and takes 工種 from the level
    // step. levelFill ran once per pasted photo, both times with this folder's key.
    EXPECT_EQ(value(copy, "写真タイトル"), "写真1");
    EXPECT_EQ(value(copy, "写真ファイル名"), "P0000003.JPG");
    EXPECT_EQ(value(copy, "工種"), "階層の工種");
    EXPECT_EQ(value(copy, "検査結果"), "○：合格");
    EXPECT_EQ(copy->FolderKey(), kFolder);
    EXPECT_TRUE(QFile::exists(copy->PhotoFullPath()));
    EXPECT_EQ(levelled, QStringList({kFolder, kFolder}));
    // In folder 3's list order the two copies come after the originals.
    EXPECT_EQ(column("SELECT PhotoFileName FROM PHOTOT WHERE FolderNo = 3 ORDER BY PListNo"),
              QStringList({"P0000001.JPG", "P0000002.JPG", "P0000003.JPG", "P0000004.JPG"}));
    // The sources are as they were; the clipboard keeps its keys.
    EXPECT_EQ(value(photos->Item("P0000001"), "工種"), "工種1");
    EXPECT_EQ(Glob().PhotoClipboard.size(), 2);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
}

// Cut rows 3 and 4, insert at row 1: the copies stand in rows 1 and 2 in clipboard order, the cut photos are gone -
// also when the folder was sorted between the cut and the insert.
class CutInsert : public PhotoListCommands, public ::testing::WithParamInterface<bool> {};

TEST_P(CutInsert, PlacesTheCopiesAndDeletesExactlyTheCutPhotos)
{
    // The cut mode is set directly after the copy. The sorting case must answer the sort's own
    // question, which is the one message expected then.
    const bool sortedBetween = GetParam();
    show(5);
    selectRows(3, 4);
    settleSelection();
    pane->Command_PhotoCopy();
    Glob().PhotoClipboardMode = ClipboardMode::Cut;
    ASSERT_EQ(Glob().PhotoClipboard, QStringList({"P0000003", "P0000004"}));
    if (sortedBetween) {
        seam.answer(MsgResult::Yes);
        pane->PhotoSort(3, 0, false); // by title, descending: 写真5 ... 写真1
        ASSERT_EQ(rowKeys().first(), "P0000005");
    }
    // The right click on row 1 records the insert point. The context menu runner returns no
    // action, so only the row is kept.
    const QPoint at = grid->cellRect(3, 1).center();
    pane->gridButtonPressed(Qt::RightButton, {}, at.x(), at.y());
    QApplication::processEvents();
    ASSERT_EQ(pane->LastRightClickRow(), 1);
    // The photos that stay, in their current order, which is descending when sorted.
    QStringList others = rowKeys();
    others.removeAll("P0000003");
    others.removeAll("P0000004");
    pane->Command_PhotoCutIns();
    // The new keys P0000006 and P0000007 come first and hold 写真3 and 写真4 in clipboard order, even
    // after the descending sort. The count is back to 5, the cut files are gone and the mode is
    // Empty.
    EXPECT_EQ(rowKeys(), QStringList({"P0000006", "P0000007"}) + others);
    EXPECT_EQ(rowTitles().mid(0, 2), QStringList({"写真3", "写真4"}));
    EXPECT_FALSE(photos->Item("P0000003"));
    EXPECT_FALSE(photos->Item("P0000004"));
    EXPECT_EQ(photos->count(), 5);
    EXPECT_EQ(dbColumn("PhotoFileName").size(), 5);
    EXPECT_FALSE(QFile::exists(photoFolder + "P0000003.JPG"));
    EXPECT_EQ(Glob().PhotoClipboardMode, ClipboardMode::Empty);
    EXPECT_TRUE(seam.messages().size() == (sortedBetween ? 1 : 0)) << seam.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Order, CutInsert, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "SortedBetween" : "AsCut"); });

// Shift alone keeps the cut mode; an arrow key clears it.
TEST_F(PhotoListCommands, AnArrowKeyAfterTheCutTurnsTheCutInsertOff)
{
    show(3);
    selectRows(2, 2);
    settleSelection();
    pane->Command_PhotoCopy();
    Glob().PhotoClipboardMode = ClipboardMode::Cut;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Shift);
    EXPECT_EQ(Glob().PhotoClipboardMode, ClipboardMode::Cut);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(Glob().PhotoClipboardMode, ClipboardMode::Empty);
}

// ---------------------------------------------------------------------------------------------------------------
// Attribute values as text

TEST_F(PhotoListCommands, ACopyOfTwoRowsByThreeColumnsIsTabsAndOneCarriageReturn)
{
    show(2);
    photoOfRow(2)->propertyList()->Item("工種")->setValue("上\r\n下");
    pane->RefreshView();
    // Date, digest and 工種 make three adjacent columns. The dates are empty and digest shows "0",
    // which gives the leading tab and the "0" in each row.
    ASSERT_EQ(col("工種"), col("撮影年月日") + 2);
    selectCells(col("撮影年月日"), 1, col("工種"), 2);
    pane->Command_EditCopy();
    // Rows are joined by a lone "\r", and the cell with "\r\n" is quoted. CopiedCells keeps the
    // raw text 上\r\n下 with no quotes.
    EXPECT_EQ(QApplication::clipboard()->text(), "\t0\t工種1\r\t0\t\"上\r\n下\"");
    EXPECT_EQ(CopiedCells().rowCount(), 2);
    EXPECT_EQ(CopiedCells().columnCount(), 3);
    EXPECT_EQ(CopiedCells().at(2, 3).Text, "上\r\n下");
}

TEST_F(PhotoListCommands, APasteKeepsTheBlocksSizeInOneCellAndRepeatsItInALargerBlock)
{
    show(4);
    const int kind = col("工種");
    const int check = col("検査結果");
    QApplication::clipboard()->setText("a\tb\r\nc\td\r\n"); // a spreadsheet's lines
    selectCells(kind, 1, kind, 1);
    // One selected cell takes the whole 2×2 block, from 工種 into the next column, 検査結果. "\r\n" ends
    // each row, so row 2 starts with "c" and not a line feed. Row 3 is untouched.
    pane->Command_EditPaste();
    EXPECT_EQ(value(photoOfRow(1), "工種"), "a");
    EXPECT_EQ(value(photoOfRow(2), "工種"), "c"); // no leading line feed
    EXPECT_EQ(value(photoOfRow(2), "検査結果"), "d");
    EXPECT_EQ(value(photoOfRow(3), "工種"), "工種3");
    EXPECT_EQ(dbColumn("PCol5").mid(0, 2), QStringList({"a", "c"}));

    QApplication::clipboard()->setText("x\ny\n"); // LF-only lines
    selectCells(kind, 1, check, 4);
    // A 1×2 block pasted into a 2×4 selection is repeated: odd rows get x and even rows y, in both
    // columns.
    pane->Command_EditPaste();
    for (int r = 1; r <= 4; ++r) {
        const QString expected = r % 2 ? "x" : "y";
        EXPECT_EQ(value(photoOfRow(r), "工種"), expected) << r;
        EXPECT_EQ(value(photoOfRow(r), "検査結果"), expected) << r;
    }

    // One line without a final break pastes nothing.
    QApplication::clipboard()->setText("z\tz");
    selectCells(kind, 1, kind, 1);
    // One line with no break gives no rows, so row 1 keeps its x.
    pane->Command_EditPaste();
    EXPECT_EQ(value(photoOfRow(1), "工種"), "x");
}

// Half of a surrogate pair on the clipboard: the values are named in one box for the whole paste, and the photos and
// their rows take U+FFFD, never a silent "?".
TEST_F(PhotoListCommands, APasteWithHalvesOfPairsNamesThemOnceAndStoresTheReplacementCharacter)
{
    show(2);
    const int kind = col("工種");
    // Row 1 is "a" with a lone high surrogate; row 2 is a lone low surrogate with "b".
    QApplication::clipboard()->setText(QStringLiteral("a") + QChar(0xD842) + QStringLiteral("\r\n") + QChar(0xDFB7)
                                       + QStringLiteral("b\r\n"));
    selectCells(kind, 1, kind, 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.messages()[0].text;
    // One message lists every bad value as file name, attribute name and code point. The
    // attributes, the grid and PCol5 all take U+FFFD in place of each lone surrogate.
    EXPECT_TRUE(text.contains(QStringLiteral("P0000001.JPG 工種：U+D842"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("P0000002.JPG 工種：U+DFB7"))) << text.toStdString();
    EXPECT_EQ(value(photoOfRow(1), "工種"), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(value(photoOfRow(2), "工種"), QStringLiteral("\uFFFDb"));
    EXPECT_EQ(grid->text(kind, 1), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(dbColumn("PCol5").mid(0, 2), QStringList({QStringLiteral("a\uFFFD"), QStringLiteral("\uFFFDb")}));
}

TEST_F(PhotoListCommands, APasteWritesNeitherLockedCellsNorTheFileNameAndTicksBoxes)
{
    show(1);
    const int digest = col("ダイジェスト");
    const int locked = col("管理番号");
    const int file = pane->FileNameCol();
    ASSERT_EQ(file, 4);
    // The block starts at the title column, so its second value falls on the file name column, 4.
    // The title takes 新題 and the file name keeps P0000001.JPG.
    QApplication::clipboard()->setText("新題\tP9.JPG\r");
    selectCells(3, 1, 3, 1);
    pane->Command_EditPaste();
    EXPECT_EQ(value(photoOfRow(1), "写真タイトル"), "新題");
    EXPECT_EQ(value(photoOfRow(1), "写真ファイル名"), "P0000001.JPG");
    EXPECT_EQ(grid->text(file, 1), "P0000001.JPG");

    QApplication::clipboard()->setText("1\r");
    selectCells(digest, 1, digest, 1);
    pane->Command_EditPaste();
    // Pasting "1" on the digest column ticks it: the attribute is する and DigestFlg is -1.
    EXPECT_EQ(value(photoOfRow(1), "ダイジェスト"), "する");
    EXPECT_EQ(dbColumn("DigestFlg"), QStringList({"-1"}));

    // Through Ctrl+V as well, the locked cell keeps its value.
    QApplication::clipboard()->setText("L1\r");
    selectCells(locked, 1, locked, 1);
    grid->setFocus();
    // The Ctrl+V key path leaves the locked 管理番号 cell empty, the same as the command.
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value(photoOfRow(1), "管理番号"), "");
    EXPECT_EQ(grid->text(locked, 1), "");
}

TEST_F(PhotoListCommands, APasteWhoseRowCannotBeWrittenPutsTheOldValueBackAndSaysSo)
{
    show(2);
    // The trigger refuses the 工種 update only for photo 2's row.
    db().exec("CREATE TRIGGER refuse BEFORE UPDATE OF PCol5 ON PHOTOT WHEN NEW.PhotoFileName = 'P0000002.JPG' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QApplication::clipboard()->setText("新\r");
    selectCells(col("工種"), 1, col("工種"), 2);
    pane->Command_EditPaste();
    // The single value 新 fills both selected rows. Row 2's refused write puts 工種2 back in both the
    // attribute and the grid, and one message reports it.
    EXPECT_EQ(value(photoOfRow(1), "工種"), "新");
    EXPECT_EQ(value(photoOfRow(2), "工種"), "工種2");
    EXPECT_EQ(grid->text(col("工種"), 2), "工種2");
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST_F(PhotoListCommands, CopiedCellsServeAgainWhileTheClipboardHoldsTheirBlock)
{
    show(3);
    const int kind = col("工種");
    photoOfRow(1)->propertyList()->Item("工種")->setValue("一行目\r\n二行目");
    pane->RefreshView();
    selectCells(kind, 1, kind, 1);
    // The copy fills CopiedCells with the whole cell text, line break included.
    pane->Command_EditCopy();
    // The text cut at its line break would give one row "\"一行目"; the table gives the cell whole.
    selectCells(kind, 2, kind, 2);
    pane->Command_EditPaste();
    EXPECT_EQ(value(photoOfRow(2), "工種"), "一行目\r\n二行目");
    // Another text on the clipboard replaces the table.
    QApplication::clipboard()->setText("別\r");
    selectCells(kind, 3, kind, 3);
    pane->Command_EditPaste();
    EXPECT_EQ(value(photoOfRow(3), "工種"), "別");
    EXPECT_EQ(CopiedCells().at(1, 1).Text, "別");
}

TEST_F(PhotoListCommands, CtrlXCopiesAndEmptiesNothingAndRefusesALockedCell)
{
    show(2);
    const int kind = col("工種");
    grid->setFocus();
    selectCells(kind, 1, kind, 2);
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    // Ctrl+X copies with "\r\n" between rows and leaves the values and grid texts as they were.
    EXPECT_EQ(QApplication::clipboard()->text(), "工種1\r\n工種2");
    EXPECT_EQ(value(photoOfRow(1), "工種"), "工種1");
    EXPECT_EQ(grid->text(kind, 1), "工種1");
    EXPECT_TRUE(seam.messages().isEmpty());

    selectCells(col("管理番号"), 1, col("管理番号"), 1);
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(seam.messages().size(), 1);
    // On a locked cell Ctrl+X shows one message and leaves the clipboard as it was.
    EXPECT_EQ(seam.messages()[0].text, "切り取りが出来ない項目です。");
    EXPECT_EQ(QApplication::clipboard()->text(), "工種1\r\n工種2");

    // Ctrl+C is the pane's copy (single carriage returns); F2 opens the cell editor.
    selectCells(kind, 1, kind, 2);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C gives the pane's single "\r" form, unlike Ctrl+X's "\r\n".
    EXPECT_EQ(QApplication::clipboard()->text(), "工種1\r工種2");
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(grid->EditMode());
}

} // namespace photolist_PhotoListCommandsTest
using namespace photolist_PhotoListCommandsTest;

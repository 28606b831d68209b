// The photo list pane's imports, drops and context menu on the offscreen screen: the import into the folder shown,
// files and photos dropped on the grid, the order entries are taken in, the folder a drop goes to, the path limit,
// the album's types, the busy mark, and the menu's offers after a press.
#include "ImageFixtures.h"
#include "PhotoListFixture.h"

#include "album/FolderList.h"
#include "attributes/CellGrid.h"
#include "common/Branding.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoListColumns.h"
#include "photolist/PhotoListManager.h"
#include "photolist/PhotoThumbnailModel.h"
#include "photolist/ThumbnailCache.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTest>

namespace photolist_PhotoListArrivalsTest {

using fixtures::kFolder;

class PhotoListArrivals : public fixtures::PhotoListFixture {
protected:
    // Built in SetUp only after the manager has its list and binding, and released first in
    // TearDown, before the manager's photo list is set to null.
    std::unique_ptr<ListPhotoFolderCtl> pane;
    PhotoListManager manager;
    // The folder nodes added in SetUp hang under this list, bound to the fixture's store.
    FolderList folders{&store};
    // Node "A" (number 2), the folder show() makes current; photos landing in it carry kFolder as
    // their folder key.
    FolderList* folderA = nullptr;
    QStringList titled;  // the file names the title defaults were given, in order
    QStringList levelled; // the folders whose level values a new or moved photo got
    // One "fileName|title" entry for each call the pane makes to the photo window.
    QStringList shownInWindow;
    // Directory under the fixture's state directory where jpeg() writes the files that tests drop
    // or import.
    QString source;

    void SetUp() override
    {
        PhotoListFixture::SetUp();
        source = state.dir() + "/source";
        // Tree: 工事 (1) over A (2), which holds X (3) and Y (4); the drop test later finds X's row
        // first in the grid and X's key as kFolder + "\\X".
        FolderList* top = store.addFolderNode(folders, "工事", "", 1, nullptr, 1);
        folderA = store.addFolderNode(folders, "A", "", 2, top, 1);
        store.addFolderNode(folders, "X", "", 3, folderA, 1);
        store.addFolderNode(folders, "Y", "", 4, folderA, 2);
        manager.setPhotoList(&photos);
        // The manager reads the album version from this fixed string.
        manager.setAlbumVersionSource([] { return QStringLiteral("16.0.1"); });
        manager.setGetDate(false);
        // Each test starts in the album that is not general; tests that need the other kind switch
        // with useGeneralAlbum(true).
        useGeneralAlbum(false);

        pane = std::make_unique<ListPhotoFolderCtl>();
        pane->resize(900, 600);
        pane->setPhotoListManager(&manager);
        PhotoArrivalSteps steps;
        // These recorders stand in for the title and level steps: each arrival appends its file
        // name to titled and its target folder key to levelled, so tests read the order and
        // destination of arrivals from the two lists.
        steps.titleDefaults = [this](Photo&, const QString&, const QString& fileName) { titled << fileName; };
        steps.levelFill = [this](Photo&, const QString& folderKey) { levelled << folderKey; };
        pane->setArrivalSteps(steps);
        // The window stub records the file and title it was given and reports success; the second
        // callable does nothing.
        pane->setPhotoWindow({[this](const QString& path, const QString&, const QString& title) {
                                  shownInWindow << QFileInfo(path).fileName() + "|" + title;
                                  return true;
                              },
                              [] {}});
        // Instead of showing the menu, the runner snapshots five named actions into menuStates and
        // returns null, so no action is chosen and nothing runs.
        pane->setContextMenuRunner([this](QMenu&, const QPoint&) {
            menuStates.clear();
            for (const char* name : {"mnuPhotoExifget", "mnuEditPhotoCut", "mnuPopupExportXml", "mnuEditPhotoPaste",
                                     "mnuEditPhotoCutIns"}) {
                const QAction* a = pane->menuItem(QLatin1String(name));
                // Each state joins visibility and enablement, e.g. "shown+off" for an action that
                // is visible but disabled.
                menuStates.insert(name, QString(a->isVisible() ? "shown" : "hidden") + (a->isEnabled() ? "+on" : "+off"));
            }
            return nullptr;
        });
        // PhotoBusy is global state; it is cleared at the start and end of every test so one
        // test's busy mark cannot carry into the next.
        Glob().PhotoBusy = false;
    }
    void TearDown() override
    {
        pane.reset();
        manager.setPhotoList(nullptr);
        Glob().PhotoBusy = false;
        PhotoListFixture::TearDown();
    }
    // Tests clear this before a press, so an empty map afterwards means no menu was opened.
    QHash<QString, QString> menuStates; // name -> "shown+on" ..., as the menu opened

    // Copies the manager's binding, changes only generalAlbum, and sets the copy back.
    void useGeneralAlbum(bool general)
    {
        IntakeBinding binding = manager.binding();
        binding.generalAlbum = general;
        manager.setBinding(binding);
    }
    // Puts the pane on folder A with the fixture's photos; tests call it before using rows, drops
    // or menus.
    void show()
    {
        addFolderPhotos();
        // Gives P0000001, P0000003 and P0000004 placements in folder 2 with numbers 2, 4 and 5;
        // e.g. i = 4 pads to "P0000004.JPG" and maps to {2, 5}, so the folder's largest number is
        // 5.
        for (int i : {1, 3, 4})
            store.rows.placement.insert(QString("P%1.JPG").arg(i, 7, 10, QLatin1Char('0')), {2, i + 1});
        pane->setPhotoList(&photos);
        pane->setPaneEnabled(true);
        pane->setCurrentFolder(folderA);
        pane->setCurrentNode(fixtures::folderNode());
        pane->show();
        // Lets the shown pane lay out, so the grid geometry that emptyArea() and rowPoint() read
        // is valid.
        QApplication::processEvents();
    }
    // Writes a 40x30 two-colour image under source in the given format and returns the full path;
    // any subfolders in relative become part of that path.
    QString jpeg(const QString& relative, const char* format = "JPG")
    {
        const QString path = source + "/" + relative;
        fixtures::writeImage(path, fixtures::twoColourImage(40, 30), format);
        return path;
    }
    // A point of the grid's empty area below the rows, and the centre of a row's title cell.
    QPoint emptyArea() const { return {pane->grid()->width() / 2, pane->grid()->height() - 5}; }
    QPoint rowPoint(int row) const { return pane->grid()->cellRect(3, row).center(); }
    // Wraps each path as a file drag entry, keeping the order given.
    QList<DragEntry> files(const QStringList& paths) const
    {
        QList<DragEntry> entries;
        for (const QString& p : paths)
            entries << DragEntry::file(p);
        return entries;
    }
    // Walks the list by its 1-based index, so the keys come back in album order, restricted to the
    // one folder.
    QStringList keysIn(const QString& folderKey) const
    {
        QStringList keys;
        for (int i = 1; i <= photos.count(); ++i) {
            if (photos.IndexItem(i)->FolderKey() == folderKey)
                keys << photos.IndexItem(i)->key();
        }
        return keys;
    }
};

} // namespace photolist_PhotoListArrivalsTest
using namespace photolist_PhotoListArrivalsTest;

TEST_F(PhotoListArrivals, ImportNeedsAFolderAndACancelChangesNothing)
{
    pane->setPhotoList(&photos);
    pane->setPaneEnabled(true);
    // There is no current folder yet, so the command only shows its message and opens no file
    // dialog.
    pane->Command_EditPhotoInportFile();
    ASSERT_EQ(seam.texts(), QStringList({"仕分け箱を指定してください"}));
    EXPECT_TRUE(seam.fileDialogs().isEmpty());

    seam.clear();
    show();
    const int before = int(photos.count());
    // No open answer is queued, so the dialog returns nothing.
    pane->Command_EditPhotoInportFile(); // the open dialog is cancelled
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs().first().title, "写真の取込み");
    EXPECT_EQ(photos.count(), before);
    // A cancelled import writes no rows to the store.
    EXPECT_TRUE(store.rowLog.isEmpty());

    // A second import while a photo operation runs returns at once.
    Glob().PhotoBusy = true;
    // The answer is queued before the busy call; because that call opens no dialog, the answer is
    // still waiting for the import after the flag is cleared.
    seam.answerOpen({jpeg("a.jpg")});
    pane->Command_EditPhotoInportFile();
    EXPECT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(photos.count(), before);
    Glob().PhotoBusy = false;

    pane->Command_EditPhotoInportFile();
    EXPECT_EQ(photos.count(), before + 1);
    // Folder A starts with three photos from show(), so one imported file makes four.
    EXPECT_EQ(keysIn(kFolder).size(), 4);
    // Both busy marks are down once the import has returned.
    EXPECT_FALSE(pane->PaneBusy());
    EXPECT_FALSE(Glob().PhotoBusy);
}

TEST_F(PhotoListArrivals, DroppedFilesAreTakenInTheOrderOfTheirNames)
{
    show();
    // The files are given out of name order; titled expects a.jpg before b.jpg, and both x.jpg
    // files from different subfolders are taken, so a repeated file name in another directory is
    // not refused.
    const QStringList dropped = {jpeg("b.jpg"), jpeg("a.jpg"), jpeg("one/x.jpg"), jpeg("two/x.jpg")};
    // Files over the grid's empty area are offered as a copy.
    EXPECT_EQ(pane->GridDragOver(files(dropped), emptyArea().x(), emptyArea().y()), PaneDropEffect::Copy);
    pane->GridDrop(files(dropped), emptyArea().x(), emptyArea().y());
    EXPECT_EQ(titled, QStringList({"a.jpg", "b.jpg", "x.jpg", "x.jpg"}));
    // Three photos already in the folder plus the four dropped make seven.
    EXPECT_EQ(keysIn(kFolder).size(), 7);
    EXPECT_EQ(levelled, QStringList(4, kFolder));
    // The new photos are rows of the grid once the drop has ended.
    int photoRows = 0;
    for (int r = 1; r <= pane->RowCount(); ++r)
        photoRows += pane->rows().IsPhotoRow(r);
    EXPECT_EQ(photoRows, 7);
}

TEST_F(PhotoListArrivals, AFileDroppedOnAFolderRowGoesIntoThatFolder)
{
    show();
    ASSERT_TRUE(pane->rows().IsFolderRow(1));
    // Row 1 is X's folder row, so the photo goes into X rather than into the folder shown.
    pane->GridDrop(files({jpeg("a.jpg")}), rowPoint(1).x(), rowPoint(1).y());
    EXPECT_EQ(levelled, QStringList({kFolder + "\\X"}));
    EXPECT_EQ(keysIn(kFolder + "\\X").size(), 1);
    // The expected log line starts with the new photo's key and 3, the number X was added with in
    // SetUp.
    const QString placed = QString("folder %1 3 ").arg(keysIn(kFolder + "\\X").first());
    EXPECT_TRUE(std::any_of(store.rowLog.begin(), store.rowLog.end(), [&](const QString& l) { return l.startsWith(placed); }))
        << store.rowLog.join('\n').toStdString();
}

TEST_F(PhotoListArrivals, APhotoOfTheBoxMovesToTheEndOfTheFolderAndOfTheAlbum)
{
    show();
    const PhotoPtr boxPhoto = addPhoto(5, "未整理箱");
    // The box photo's placement is {1, 1}.
    store.rows.placement.insert("P0000005.JPG", {1, 1});
    // Putting it first in album order lets the test see it moved to the end.
    photos.Move("P0000005", 1); // first in album order
    const QList<DragEntry> drag = {DragEntry::photo("P0000005")};
    // A photo entry over the grid is offered as a move, where files are offered as a copy.
    EXPECT_EQ(pane->GridDragOver(drag, emptyArea().x(), emptyArea().y()), PaneDropEffect::Move);
    pane->GridDrop(drag, emptyArea().x(), emptyArea().y());
    EXPECT_EQ(boxPhoto->FolderKey(), kFolder);
    // The folder's numbers are 2, 4 and 5 from show(), so the moved photo gets 6.
    EXPECT_EQ(store.rows.placement.value("P0000005.JPG"), qMakePair(2, 6)); // after the folder's largest, 5
    EXPECT_EQ(photos.IndexItem(int(photos.count())), boxPhoto);
    EXPECT_EQ(levelled, QStringList({kFolder}));

    // A photo of the folder shown, dragged onto it, is refused.
    EXPECT_EQ(pane->GridDragOver(drag, emptyArea().x(), emptyArea().y()), PaneDropEffect::None);
}

// Photos dropped from the box move with one commit; a batch whose commit fails is rolled back whole: every photo back
// in the box, at its place in the album's order, with its values, and one message naming them.
TEST_F(PhotoListArrivals, PhotosOfTheBoxMoveInOneCommitAndAFailedCommitPutsThemAllBack)
{
    show();
    PhotoArrivalSteps steps;
    // This level step overwrites a property, so the test can check that a rolled-back photo gets
    // its old value back.
    steps.levelFill = [](Photo& photo, const QString&) { photo.propertyList()->Item("工種")->setValue("振分後"); };
    pane->setArrivalSteps(steps);
    // Adds photos numbered from..to to the box, each placed at {1, 1}, and returns their photo
    // entries in that order.
    const auto boxDrag = [&](int from, int to) {
        QList<DragEntry> drag;
        for (int n = from; n <= to; ++n) {
            const PhotoPtr p = addPhoto(n, "未整理箱");
            store.rows.placement.insert(p->PhotoFileName(), {1, 1});
            drag << DragEntry::photo(p->key());
        }
        return drag;
    };
    const QList<DragEntry> moved = boxDrag(5, 7);
    // outermostCommits counts only top-level commits; the difference shows that the whole drop
    // used one.
    int commits = store.outermostCommits;
    pane->GridDrop(moved, emptyArea().x(), emptyArea().y());
    EXPECT_EQ(store.outermostCommits - commits, 1);
    // The three moved keys follow the three photos already in the folder.
    EXPECT_EQ(keysIn(kFolder), QStringList({"P0000001", "P0000003", "P0000004", "P0000005", "P0000006", "P0000007"}));
    // Each after the one before: the batch carries the folder's last number from move to move.
    EXPECT_EQ(store.rows.placement.value("P0000005.JPG"), qMakePair(2, 6));
    EXPECT_EQ(store.rows.placement.value("P0000006.JPG"), qMakePair(2, 7));
    EXPECT_EQ(store.rows.placement.value("P0000007.JPG"), qMakePair(2, 8));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('\n').toStdString();

    const QList<DragEntry> refused = boxDrag(8, 10);
    // P0000009 is moved first, so album order differs from key order; after the rollback the box
    // must show 9, 8, 10, which proves that places are restored and not only folders.
    photos.Move("P0000009", 1);
    QStringList order;
    for (const PhotoPtr& p : photos)
        order << p->key();
    // Makes the next outermost commit fail, so the whole batch has to be rolled back.
    store.failOutermostCommit = true;
    commits = store.outermostCommits;
    pane->GridDrop(refused, emptyArea().x(), emptyArea().y());
    // The failed commit is not counted.
    EXPECT_EQ(store.outermostCommits, commits);
    EXPECT_EQ(keysIn("未整理箱"), QStringList({"P0000009", "P0000008", "P0000010"}));
    QStringList after;
    for (const PhotoPtr& p : photos)
        after << p->key();
    EXPECT_EQ(after, order);
    for (const char* key : {"P0000008", "P0000009", "P0000010"}) {
        // The expected value comes from the key's last two digits, e.g. "P0000010" gives 10 and so
        // "工種10"; the level step's "振分後" must be gone.
        EXPECT_EQ(photos.Item(key)->propertyList()->Item("工種")->text(), QString("工種%1").arg(QString(key).right(2).toInt())) << key;
        // Each refused photo is back at its box placement {1, 1}.
        EXPECT_EQ(store.rows.placement.value(QString(key) + ".JPG"), qMakePair(1, 1)) << key;
    }
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text,
              PhotoMoveBatch::FailureText({"P0000008.JPG", "P0000009.JPG", "P0000010.JPG"}));
    EXPECT_TRUE(seam.messages()[0].text.startsWith("写真データの更新に失敗しました（3件）\r\nP0000008.JPG"));
    EXPECT_FALSE(Glob().PhotoBusy);
}

TEST_F(PhotoListArrivals, APathOver255BytesStopsTheDropAndTheFolderIsStillTold)
{
    show();
    // 255 bytes pass, 256 do not (the characters outside ASCII count two); a folder of 40 of them, then ASCII.
    const auto pathOf = [this](int bytes, const QString& name) {
        // 40 copies of U+5199 take 80 bytes in CP932.
        QString path = source + "/" + QString(40, QChar(0x5199)) + "/";
        // rest is the number of bytes still needed after the source directory, that folder and the
        // name are measured in CP932.
        int rest = bytes - int(platform::toCp932(path + name).size());
        while (rest > 0) {
            // The filler goes in chunks of up to 100 bytes, each made of part-1 'z's and a '/',
            // except that a one-byte chunk is a single 'z'; e.g. rest 150 gives 99 'z' + "/" and
            // then 49 'z' + "/".
            const int part = std::min(rest, 100);
            path += QString(part - 1, 'z') + (part > 1 ? "/" : "z");
            rest -= part;
        }
        return path + name;
    };
    // mid() strips source and its slash, because jpeg() adds them again.
    const QString fits = jpeg(pathOf(255, "a.jpg").mid(source.size() + 1));
    const QString over = jpeg(pathOf(256, "b.jpg").mid(source.size() + 1));
    ASSERT_EQ(platform::toCp932(fits).size(), 255);
    ASSERT_EQ(platform::toCp932(over).size(), 256);
    int told = 0;
    // Counts FolderKeyChanged signals for the folder shown.
    QObject::connect(&photos, &PhotoList::FolderKeyChanged, [&told](const QString& key) { told += key == kFolder; });
    // A drop with an entry too long takes nothing in.
    pane->GridDrop(files({over, fits}), emptyArea().x(), emptyArea().y());
    EXPECT_TRUE(titled.isEmpty());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().text.startsWith(over));
    // The same file alone is taken, so the refusal came only from the long entry.
    pane->GridDrop(files({fits}), emptyArea().x(), emptyArea().y());
    EXPECT_EQ(titled, QStringList({"a.jpg"}));

    // The import stops at it, keeps what came before and tells the folder shown.
    titled.clear();
    seam.clear();
    told = 0;
    // fits is taken, over stops the import, and c.jpg is never reached.
    seam.answerOpen({fits, over, jpeg("c.jpg")});
    pane->Command_EditPhotoInportFile();
    EXPECT_EQ(titled, QStringList({"a.jpg"}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().text.startsWith(over));
    EXPECT_GE(told, 1);
    // Three photos, plus fits from the earlier drop, plus fits from this import, make five.
    EXPECT_EQ(keysIn(kFolder).size(), 5);
}

TEST_F(PhotoListArrivals, APngInAPublicWorksAlbumGetsTheJpegMessage)
{
    show();
    // A real PNG written through jpeg() with the "PNG" format.
    const QString png = jpeg("plan.png", "PNG");
    pane->GridDrop(files({png}), emptyArea().x(), emptyArea().y());
    // The PNG is refused, so the folder still holds its three photos.
    EXPECT_EQ(keysIn(kFolder).size(), 3);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().text.contains("JPEG")) << seam.messages().first().text.toStdString();

    // In a general album it is taken.
    seam.clear();
    // With generalAlbum set, the same file is taken with no message.
    useGeneralAlbum(true);
    pane->GridDrop(files({png}), emptyArea().x(), emptyArea().y());
    EXPECT_EQ(keysIn(kFolder).size(), 4);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(PhotoListArrivals, TheMenuAfterAPressOffersWhatTheColumnAndTheClipboardAllow)
{
    show();
    Glob().PhotoClipboard = QStringList({"P0000001"});
    for (const char* key : {"mnuPhotoExifget", "EditPhotoPaste", "EditPhotoCutIns"})
        pane->setCommandHandler(QLatin1String(key), [] {});
    const int photoRow = 3;
    ASSERT_TRUE(pane->rows().IsPhotoRow(photoRow));
    CellGrid* grid = pane->grid();
    const int dateCol = pane->columns().ColumnOfKey("撮影年月日");
    const int titleCol = pane->columns().ColumnOfKey("写真タイトル");
    ASSERT_GT(dateCol, 0);
    // Right press and release at the cell's centre in viewport coordinates, then pending events,
    // so the menu runner has run before the checks.
    const auto rightPress = [&](int col, int row) {
        const QPoint at = grid->cellRect(col, row).center();
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, grid->viewport()->mapFrom(grid, at));
        QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, grid->viewport()->mapFrom(grid, at));
        QApplication::processEvents();
    };
    // Each case gives the column pressed, the clipboard mode and the expected states of three menu
    // items.
    const struct {
        int col;
        int clipboardMode;
        const char* exif;
        const char* paste;
        const char* cutIns;
    } cases[] = {
        {dateCol, 1, "shown+on", "shown+on", "shown+off"},
        {titleCol, 2, "shown+off", "shown+off", "shown+on"},
        {titleCol, 0, "shown+off", "shown+off", "shown+off"},
    };
    // The date column with mode 1 turns the Exif and paste items on; the title column with mode 2
    // turns only the cut-insert on; mode 0 leaves all three off.
    for (const auto& c : cases) {
        Glob().PhotoClipboardMode = c.clipboardMode;
        menuStates.clear();
        rightPress(c.col, photoRow);
        // An empty map means the press opened no menu.
        ASSERT_FALSE(menuStates.isEmpty()) << c.col;
        EXPECT_EQ(menuStates.value("mnuPhotoExifget"), c.exif) << c.col << " " << c.clipboardMode;
        EXPECT_EQ(menuStates.value("mnuEditPhotoPaste"), c.paste) << c.col << " " << c.clipboardMode;
        EXPECT_EQ(menuStates.value("mnuEditPhotoCutIns"), c.cutIns) << c.col << " " << c.clipboardMode;
        // The cut shows only after a press in the row headers.
        EXPECT_TRUE(menuStates.value("mnuEditPhotoCut").startsWith("hidden"));
    }
    Glob().PhotoClipboard.clear();
}

TEST_F(PhotoListArrivals, TheDeliveryExportIsHiddenInAGeneralAlbumAndShownAgainAfter)
{
    show();
    // Selection commands are set before each popup, and popUpMenu with an empty point drives the
    // runner directly.
    pane->SetSelectionCommands(true);
    pane->popUpMenu({});
    EXPECT_TRUE(menuStates.value("mnuPopupExportXml").startsWith("shown"));
    useGeneralAlbum(true);
    pane->SetSelectionCommands(true);
    pane->popUpMenu({});
    EXPECT_TRUE(menuStates.value("mnuPopupExportXml").startsWith("hidden"));
    useGeneralAlbum(false);
    pane->SetSelectionCommands(true);
    // After switching back, the item shows again, so its visibility is worked out on each opening
    // and does not stay hidden.
    pane->popUpMenu({});
    EXPECT_TRUE(menuStates.value("mnuPopupExportXml").startsWith("shown"));
}

TEST_F(PhotoListArrivals, ThePhotoWindowFollowsTheSettingAndTheView)
{
    show();
    // Writes the photo's file into photoFolder, so the window has a real file to show.
    fixtures::writeImage(photoFolder + "P0000001.JPG", fixtures::twoColourImage(40, 30), "JPG");
    int row = 0;
    // Finds the row holding P0000001; the loop keeps the last match.
    for (int r = 1; r <= pane->RowCount(); ++r) {
        if (pane->rows().IsPhotoRow(r) && pane->rows().PhotoKey(r) == "P0000001")
            row = r;
    }
    ASSERT_GT(row, 0);
    // Makes that row's title cell the active cell the command works on.
    pane->grid()->setActiveCell(3, row);
    const struct {
        const char* setting;
        bool thumbnails;
        int shown;
    } cases[] = {{"0", false, 0}, {"1", true, 0}, {"1", false, 1}};
    for (const auto& c : cases) {
        shownInWindow.clear();
        Glob().SystemSettings[Setting::PhotoZoom] = QLatin1String(c.setting);
        // Each thumbnail case switches views before the command, then returns to the report view
        // and sets the active cell again before the next case.
        if (c.thumbnails)
            pane->Command_StampView();
        pane->doCommand("PhotoWindow");
        EXPECT_EQ(shownInWindow.size(), c.shown) << c.setting << c.thumbnails;
        if (c.thumbnails) {
            pane->Command_ReportView();
            pane->grid()->setActiveCell(3, row);
        }
    }
    // Across all cases, the window was asked once, with the file name and the photo's title.
    EXPECT_EQ(shownInWindow, QStringList({"P0000001.JPG|写真1"}));
}

TEST_F(PhotoListArrivals, AFileWhoseRowCannotBePlacedLeavesNothingAndEndsTheDrop)
{
    show();
    // Makes the store fail inside the named operation.
    store.failIn = "UpdatePhotoFolderData";
    pane->GridDrop(files({jpeg("b.jpg"), jpeg("a.jpg")}), emptyArea().x(), emptyArea().y());
    // a.jpg sorts first; its title step ran, then its row could not be placed and the drop ended,
    // so b.jpg was never taken.
    EXPECT_EQ(titled, QStringList({"a.jpg"}));
    EXPECT_EQ(photos.count(), 4);
    // The failed file leaves no photo file in photoFolder and no thumbnail named P0000005.BMP.
    EXPECT_EQ(QDir(photoFolder).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QDir(stampFolder).entryList(QDir::Files).contains("P0000005.BMP"));
    // The only text shown is the failure text for one row.
    EXPECT_EQ(seam.texts(), QStringList({PhotoRowFailureText(1)}));
    EXPECT_FALSE(Glob().PhotoBusy);
}

TEST_F(PhotoListArrivals, RowsPickedThroughTheirHeadersOfferTheCutAndAMixedSelectionCountsAsPhotos)
{
    show();
    for (const char* key : {"EditDelete", "EditPhotoCopy", "EditPhotoInportFile"})
        pane->setCommandHandler(QLatin1String(key), [] {});
    CellGrid* grid = pane->grid();
    ASSERT_TRUE(pane->rows().IsFolderRow(1) && pane->rows().IsFolderRow(2) && pane->rows().IsPhotoRow(3));
    // Selects whole rows through their column 1 cells, then emits the grid's right-button press at
    // the header cell of the first row, which opens the menu through the runner.
    const auto pressHeader = [&](std::initializer_list<int> rows) {
        grid->selectionModel()->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->cells()->cellIndex(1, r),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QPoint header = grid->cellRect(0, *rows.begin()).center();
        menuStates.clear();
        emit grid->buttonPressed(Qt::RightButton, {}, header.x(), header.y());
        QApplication::processEvents();
    };
    // A folder row and a photo row together: the cut is shown and delete, copy and import stay on,
    // so the selection counts as photos.
    pressHeader({1, 3});
    EXPECT_TRUE(menuStates.value("mnuEditPhotoCut").startsWith("shown"));
    for (const char* key : {"EditDelete", "EditPhotoCopy", "EditPhotoInportFile"})
        EXPECT_TRUE(pane->commandEnabled(QLatin1String(key))) << key;

    // Folder rows only: every photo command off, the delete too; the import stays on.
    pressHeader({1, 2});
    // With only folder rows picked, delete and copy go off, while the import stays on.
    for (const char* key : {"EditDelete", "EditPhotoCopy"})
        EXPECT_FALSE(pane->commandEnabled(QLatin1String(key))) << key;
    EXPECT_TRUE(pane->commandEnabled("EditPhotoInportFile"));
}

TEST_F(PhotoListArrivals, InTheIconViewAPhotoDroppedOnAPhotoGoesBeforeItAndTheFolderIsNumberedAgain)
{
    show();
    // Switches the pane to the thumbnail view, which the next assertion checks is icon mode.
    pane->Command_StampView();
    QApplication::processEvents();
    ASSERT_EQ(pane->listView()->viewMode(), QListView::IconMode);
    // The drop point is the centre of P0000003's thumbnail.
    const QModelIndex target = pane->thumbnails()->index(pane->thumbnails()->rowOf("P0000003"));
    const QPoint on = pane->listView()->visualRect(target).center();
    const QList<DragEntry> drag = {DragEntry::photo("P0000004")};
    // A photo of the same folder over another photo is offered as a move.
    EXPECT_EQ(pane->ListDragOver(drag, on), PaneDropEffect::Move);
    pane->ListDrop(drag, on);
    // P0000004 now comes before P0000003.
    EXPECT_EQ(keysIn(kFolder), QStringList({"P0000001", "P0000004", "P0000003"}));
    // The folder's list numbers are written again 1 to 3 in the new order.
    EXPECT_EQ(store.listNumbers.value("P0000001.JPG"), 1);
    EXPECT_EQ(store.listNumbers.value("P0000004.JPG"), 2);
    EXPECT_EQ(store.listNumbers.value("P0000003.JPG"), 3);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(PhotoListArrivals, APngDroppedOnTheThumbnailsOfAPublicWorksAlbumGetsBothMessages)
{
    show();
    pane->Command_StampView();
    QApplication::processEvents();
    // A point 3 pixels in from the viewport's lower right corner serves as empty space.
    const QPoint empty(pane->listView()->viewport()->width() - 3, pane->listView()->viewport()->height() - 3);
    pane->ListDrop(files({jpeg("plan.png", "PNG")}), empty);
    EXPECT_EQ(keysIn(kFolder).size(), 3);
    // On the thumbnails the drop gives two messages, where the grid drop gave one: the JPEG
    // notice, then the format message naming the file.
    ASSERT_EQ(seam.messages().size(), 2) << seam.texts().join('\n').toStdString();
    EXPECT_TRUE(seam.messages().at(0).text.contains("JPEG"));
    EXPECT_EQ(seam.messages().at(1).text, "plan.png はファイルフォーマットが対応していないため取り込めません");
}

// Photos taken in by a batch of the intake while the pane shows their folder (the folder tree's import): each
// new row comes while the photo's files are still being put in place, and its picture cell holds the photo's own
// thumbnail as soon as the row is there, and after the batch has ended; never the placeholder.
TEST_F(PhotoListArrivals, NewRowsOfABatchShowTheirOwnThumbnails)
{
    show();
    QStringList chosen;
    for (int i = 0; i < 6; ++i)
        chosen << jpeg(QString("n%1.jpg").arg(i));
    const QStringList before = keysIn(kFolder);
    // Returns the picture column's DecorationRole pixmap for the key's row, or a null pixmap when
    // the key has no row.
    auto cell = [&](const QString& key) {
        const int row = pane->rows().FindPhotoRow(key);
        const CellGridModel* cells = pane->grid()->cells();
        return row > 0 ? cells->data(cells->cellIndex(PhotoListColumns::kPictureCol, row), Qt::DecorationRole).value<QPixmap>()
                       : QPixmap();
    };
    auto paintAll = [&] {
        // What the grid does as it paints: it asks for every row's picture; the loads then run.
        for (const QString& key : keysIn(kFolder))
            cell(key);
        // Waits for the picture loads to finish and fails the test if they do not.
        ASSERT_TRUE(pane->pictures()->waitForIdle());
        QApplication::processEvents();
    };
    // Each new photo's picture cell against its thumbnail file (red above, blue below).
    const int side = PhotoImaging::kIntakeStampSide;
    const QPoint upper(side / 2, side / 4);
    const QPoint lower(side / 2, side * 3 / 4);
    // With a null stamp only the colours are checked; with a stamp, the exact pixels must match it
    // after conversion to the shown format.
    auto expectOwnThumbnail = [&](const QString& key, const QImage& stamp) {
        SCOPED_TRACE(key.toStdString());
        const QImage shown = cell(key).toImage();
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(shown.size(), QSize(side, side));
        EXPECT_GT(qRed(shown.pixel(upper)), 150);
        EXPECT_GT(qBlue(shown.pixel(lower)), 150);
        if (stamp.isNull())
            return;
        const QImage same = stamp.convertToFormat(shown.format());
        EXPECT_EQ(shown.pixel(upper), same.pixel(upper));
        EXPECT_EQ(shown.pixel(lower), same.pixel(lower));
    };

    // PrepareFiles opens the batch before any TakeFile; DiscardPrepared later ends it.
    manager.PrepareFiles(chosen);
    PhotoArrivals arrivals(manager, {}, QString());
    QStringList arrived;
    for (const QString& path : chosen) {
        PhotoPtr taken;
        // Each file goes to kFolder with 2, the number folder A was added with in SetUp.
        ASSERT_EQ(arrivals.TakeFile(path, PhotoTarget{kFolder, 2}, &taken), ArrivalOutcome::Taken);
        arrived << taken->key();
        ASSERT_GT(pane->rows().FindPhotoRow(taken->key()), 0); // its row came with its event
        paintAll();
    }
    // The batch has not ended: the files are not in place yet, and the rows show the thumbnails as made.
    EXPECT_FALSE(QFileInfo::exists(photos.Item(arrived.first())->StampFullPath()));
    for (const QString& key : std::as_const(arrived))
        expectOwnThumbnail(key, QImage());
    // After this call the stamp files are read back from StampFullPath.
    ASSERT_TRUE(manager.DiscardPrepared());
    paintAll();
    for (const QString& key : std::as_const(arrived)) {
        const QImage stamp = QImageReader(photos.Item(key)->StampFullPath()).read();
        ASSERT_FALSE(stamp.isNull()) << key.toStdString();
        expectOwnThumbnail(key, stamp);
    }
    // All six chosen files were added to the folder.
    EXPECT_EQ(keysIn(kFolder).size(), before.size() + chosen.size());
    EXPECT_TRUE(seam.messages().isEmpty());
}

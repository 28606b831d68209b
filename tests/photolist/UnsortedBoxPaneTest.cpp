// The unsorted-box pane on the offscreen screen: its items by title, the photos it does not show, the delete's
// question, the joined photo's state, and what drops bring in and in which order.
#include "ImageFixtures.h"
#include "PhotoListFixture.h"

#include "album/Draft.h"
#include "common/Errors.h"
#include "photolist/PhotoListCommandRules.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "platform/FaultPoints.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QSemaphore>
#include <QToolBar>

#include <functional>

namespace photolist_UnsortedBoxPaneTest {

using fixtures::kFolder;
const QString kBox = QStringLiteral("未整理箱");

class UnsortedBoxPane : public fixtures::PhotoListFixture {
protected:
    std::unique_ptr<TempPhotoFolderCtl> box;
    PhotoListManager manager;
    QStringList titled; // the file names given to the title defaults, in order
    QString source;

    void SetUp() override
    {
        PhotoListFixture::SetUp();
        source = state.dir() + "/source";
        manager.setPhotoList(&photos);
        manager.setAlbumVersionSource([] { return QStringLiteral("16.0.1"); });
        manager.setGetDate(false);
        box = std::make_unique<TempPhotoFolderCtl>();
        box->resize(300, 400);
        box->setPhotoListManager(&manager);
        PhotoArrivalSteps steps;
        steps.titleDefaults = [this](Photo&, const QString&, const QString& fileName) { titled << fileName; };
        box->setArrivalSteps(steps);
        Glob().PhotoBusy = false;
    }
    void TearDown() override
    {
        box.reset();
        manager.setPhotoList(nullptr);
        PhotoListFixture::TearDown();
    }
    // A photo of the box with its thumbnail file (none with `withStamp` off).
    PhotoPtr boxPhoto(int number, const QString& title, bool withStamp = true)
    {
        const PhotoPtr p = addPhoto(number, kBox, title);
        if (withStamp)
            fixtures::writeImage(stampFolder + p->StampFileName(), fixtures::twoColourImage(16, 16), "BMP");
        return p;
    }
    void open()
    {
        box->setPhotoList(&photos);
        box->setPaneEnabled(true);
        box->RefreshView();
    }
};

} // namespace photolist_UnsortedBoxPaneTest
using namespace photolist_UnsortedBoxPaneTest;

TEST_F(UnsortedBoxPane, ItemsAreSortedByTitleAndAPhotoWithoutThumbnailIsNotShown)
{
    boxPhoto(1, "c 杭");
    boxPhoto(2, "a 基礎");
    boxPhoto(3, "b 配筋", false);
    boxPhoto(4, "b 型枠");
    addPhoto(5, kFolder);
    open();
    EXPECT_EQ(box->itemKeys(), QStringList({"P0000002", "P0000004", "P0000001"}));
}

// A refresh puts the box's items in the order in which a photo arriving alone is placed among them: their titles
// compared without regard to case (letters of every width and plane, those folded into several), equal titles by key.
TEST_F(UnsortedBoxPane, ARefreshOrdersTheItemsAsAnArrivingPhotoIsPlaced)
{
    const QStringList titles = {QStringLiteral("b 杭"),       QStringLiteral("B 杭"),     QStringLiteral("Ａ 基礎"),
                                QStringLiteral("ａ 基礎"),     QStringLiteral("straße"),   QStringLiteral("STRASSE"),
                                QStringLiteral("\U00010400"), QStringLiteral("\U00010428x"), QStringLiteral("ǅ"),
                                QStringLiteral("ǆ"),          QStringLiteral(""),         QStringLiteral("a")};
    for (int i = 0; i < titles.size(); ++i)
        boxPhoto(i + 1, titles.at(i));
    // The keys of every photo of the album in the order placeItem keeps.
    const auto inOrder = [this] {
        QList<PhotoPtr> expected(photos.begin(), photos.end());
        std::sort(expected.begin(), expected.end(), [](const PhotoPtr& a, const PhotoPtr& b) {
            const int c = a->propertyList()->TextOf("写真タイトル").compare(b->propertyList()->TextOf("写真タイトル"),
                                                                        Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a->key() < b->key();
        });
        QStringList keys;
        for (const PhotoPtr& p : expected)
            keys << p->key();
        return keys;
    };
    open();
    EXPECT_EQ(box->itemKeys(), inOrder());
    // Photos arriving alone find their places among them.
    for (const QString& title : {QStringLiteral("ｂ 杭"), QStringLiteral("Strasse"), QStringLiteral("\U00010400x")}) {
        const PhotoPtr late = boxPhoto(photos.count() + 1, title);
        box->objPhotoList_AppendPhoto(late->key(), kBox);
    }
    EXPECT_EQ(box->itemKeys(), inOrder());
}

// A photo whose thumbnail is empty (a writing that stopped at its start) is shown with its thumbnail made again from
// its photo as its item is drawn; without the photo it is not shown, as a photo without any thumbnail.
TEST_F(UnsortedBoxPane, AnEmptyThumbnailIsMadeAgainFromItsPhotoWhenShown)
{
    const PhotoPtr withPhoto = boxPhoto(1, "a 杭", false);
    fixtures::writeImage(photoFolder + withPhoto->PhotoFileName(), fixtures::twoColourImage(400, 300), "JPEG");
    testsupport::writeFile(stampFolder + withPhoto->StampFileName(), QByteArray());
    const PhotoPtr without = boxPhoto(2, "b 基礎", false);
    testsupport::writeFile(stampFolder + without->StampFileName(), QByteArray());
    open();
    EXPECT_EQ(box->itemKeys(), QStringList({"P0000001"}));
    box->show();
    QImage made;
    QElapsedTimer waited;
    waited.start();
    while (made.isNull() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        made = QImageReader(stampFolder + withPhoto->StampFileName()).read();
    }
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.size(), QSize(85, 85));
    EXPECT_EQ(QFileInfo(stampFolder + without->StampFileName()).size(), 0);
}

// Which photos the box shows is told by their files alone, none of them read: a photo whose thumbnail file is there
// but cannot be read has its item (drawn without a picture), so that it can still be sorted out of the box.
TEST_F(UnsortedBoxPane, APhotoWhoseThumbnailCannotBeReadIsShownWithoutItsPicture)
{
    boxPhoto(1, "a 杭");
    const PhotoPtr damaged = boxPhoto(2, "b 基礎", false);
    testsupport::writeFile(stampFolder + damaged->StampFileName(), "no picture at all");
    open();
    box->show();
    EXPECT_EQ(box->itemKeys(), QStringList({"P0000001", "P0000002"}));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The items do not hold their pictures: the box keeps those drawn lately, and an item whose picture is no longer
// kept reads it from its thumbnail file when it is drawn again (a box of many photos holds no more than a screen of
// pictures).
TEST_F(UnsortedBoxPane, AnItemsPictureNoLongerKeptIsReadFromItsThumbnailWhenDrawn)
{
    const PhotoPtr first = boxPhoto(1, "a");
    boxPhoto(2, "b");
    boxPhoto(3, "c");
    box->setPictureBudgetKb(1); // one 16 x 16 picture
    open();
    box->show();
    ASSERT_EQ(box->itemKeys(), QStringList({"P0000001", "P0000002", "P0000003"}));
    QImage repainted(16, 16, QImage::Format_RGB32);
    repainted.fill(QColor(0, 200, 0));
    fixtures::writeImage(stampFolder + first->StampFileName(), repainted, "BMP");
    box->listView()->clearSelection(); // drawn as it is, not tinted as selected

    // Whether the first item is drawn with the new thumbnail.
    const auto drawnAnew = [&] {
        const QRect place = box->listView()->visualItemRect(box->item("P0000001"));
        const QImage drawn = box->listView()->viewport()->grab(place).toImage();
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.green() > 150 && c.red() < 60 && c.blue() < 60)
                    return true;
            }
        }
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (!drawnAnew() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(drawnAnew());
}

TEST_F(UnsortedBoxPane, DeleteWithNothingSelectedAsksForNoneAndDeletesNothing)
{
    boxPhoto(1, "a");
    boxPhoto(2, "b");
    open();
    box->listView()->clearSelection();
    seam.answer(MsgResult::Yes);
    box->Command_EditDelete();
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_EQ(seam.messages().first().text, "0 個の写真を削除します、よろしいですか？");
    EXPECT_EQ(photos.count(), 2);
    EXPECT_EQ(box->itemKeys().size(), 2);
    EXPECT_FALSE(Glob().PhotoBusy);
}

// The box deletes as the photo list does: its rows committed together, and a photo that cannot be deleted passed
// over with its rows and files, the others deleted.
TEST_F(UnsortedBoxPane, DeleteCommitsTogetherAndGoesOnPastAPhotoThatCannotBeDeleted)
{
    for (int n = 1; n <= 4; ++n) {
        const PhotoPtr p = boxPhoto(n, QString("写真%1").arg(n));
        fixtures::write(photoFolder + p->PhotoFileName(), "photo");
    }
    open();
    box->listView()->selectAll();
    store.refusedPhotoDeletes << "P0000002.JPG";
    const int commitsBefore = store.outermostCommits;
    seam.answer(MsgResult::Yes);
    box->Command_EditDelete();
    EXPECT_EQ(seam.messages().first().text, "4 個の写真を削除します、よろしいですか？");
    EXPECT_EQ(box->itemKeys(), QStringList({"P0000002"}));
    ASSERT_EQ(photos.count(), 1);
    EXPECT_TRUE(photos.Item("P0000002"));
    EXPECT_TRUE(QFile::exists(photoFolder + "P0000002.JPG"));
    EXPECT_TRUE(QFile::exists(stampFolder + "P0000002.BMP"));
    for (const char* gone : {"P0000001", "P0000003", "P0000004"}) {
        EXPECT_FALSE(QFile::exists(photoFolder + gone + ".JPG")) << gone;
        EXPECT_FALSE(QFile::exists(stampFolder + QString(gone) + ".BMP")) << gone;
    }
    EXPECT_EQ(store.outermostCommits - commitsBefore, 1);
    EXPECT_FALSE(Glob().PhotoBusy);
}

// A photo deleted while the thumbnail of its item, drawn, is being made again from it (in the box, or in a folder it
// was moved to meanwhile): the making ends before the photo's files go, so that no thumbnail of a photo that is gone
// is left in the album's files (where a later photo of the same key would show it).
TEST_F(UnsortedBoxPane, APhotoDeletedWhileItsThumbnailIsMadeLeavesNoThumbnailBehind)
{
    const struct {
        const char* name;
        std::function<void(const PhotoPtr&)> remove;
    } ways[] = {
        {"deleted in the box",
         [&](const PhotoPtr&) {
             box->listView()->selectAll();
             seam.answer(MsgResult::Yes);
             box->Command_EditDelete();
         }},
        {"moved to a folder, deleted there",
         [&](const PhotoPtr& photo) {
             photo->setFolderKey(kFolder);
             photos.changeFolderKey(kUnsortedBoxKey);
             DeletePhotos(photos, {photo->key()}, nullptr);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (const QString& left : QDir(stampFolder).entryList(QDir::Files))
            QFile::remove(stampFolder + left);
        box = std::make_unique<TempPhotoFolderCtl>();
        box->resize(300, 400);
        const PhotoPtr photo = boxPhoto(1, "a 杭", false);
        fixtures::writeImage(photoFolder + photo->PhotoFileName(), fixtures::twoColourImage(400, 300), "JPEG");
        // The thumbnail's maker is held once it has read the photo, until the delete has ended (or half a second).
        QSemaphore read;
        QSemaphore go;
        setFaultPointHook([&](const char* point) {
            if (QByteArrayView(point) == "stamp.read") {
                read.release();
                go.tryAcquire(1, 500);
            }
        });
        struct Unhook {
            std::unique_ptr<TempPhotoFolderCtl>& box;
            ~Unhook()
            {
                box.reset(); // every maker ended
                setFaultPointHook({});
            }
        } unhook{box};
        open();
        box->show();
        QElapsedTimer waited;
        waited.start();
        while (!read.tryAcquire() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_LT(waited.elapsed(), 5000) << "the item's thumbnail was not made";
        way.remove(photo);
        go.release();
        ASSERT_EQ(photos.count(), 0);
        box.reset();
        EXPECT_EQ(QDir(stampFolder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        EXPECT_EQ(QDir(photoFolder).entryList(QDir::Files), QStringList());
    }
}

TEST_F(UnsortedBoxPane, TheJoinedPhotoNeedsTwoItemsNotASelection)
{
    box->setJoinPhotoRunner([](PhotoList&) { return PhotoPtr(); });
    boxPhoto(1, "a");
    boxPhoto(2, "b");
    open();
    box->listView()->clearSelection();
    box->setItemEnabled(false);
    EXPECT_TRUE(box->commandEnabled("EditPhotoJoinPhoto"));
    EXPECT_FALSE(box->commandEnabled("EditDelete"));
    photos.Remove(photos.Item("P0000002"));
    box->RefreshView();
    box->setItemEnabled(true);
    EXPECT_FALSE(box->commandEnabled("EditPhotoJoinPhoto"));
}

TEST_F(UnsortedBoxPane, DroppedFilesComeInByNameAndFolderEntriesArePassedOver)
{
    open();
    QList<DragEntry> entries;
    for (const char* name : {"c.jpg", "A.jpg", "b.jpg"}) {
        const QString path = source + "/" + name;
        fixtures::writeImage(path, fixtures::twoColourImage(40, 30), "JPG");
        entries << DragEntry::file(path);
    }
    for (const char* text : {"@a,工事\\A", "@@,1", "@2,3"})
        entries.insert(1, *DragEntry::parse(QString::fromUtf8(text)));
    EXPECT_EQ(box->DragOver(entries), PaneDropEffect::Copy);
    box->Drop(entries);
    EXPECT_EQ(titled, QStringList({"A.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(photos.count(), 3);
    for (const PhotoPtr& p : photos)
        EXPECT_EQ(p->FolderKey(), kBox);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('\n').toStdString();
    EXPECT_FALSE(Glob().PhotoBusy);
}

TEST_F(UnsortedBoxPane, PhotosFromTheListComeInWithFolderNumberOneAndTheirFolderIsTold)
{
    addFolderPhotos();
    store.rows.placement.insert("P0000001.JPG", {2, 1});
    fixtures::writeImage(stampFolder + "P0000001.BMP", fixtures::twoColourImage(16, 16), "BMP");
    open();
    QStringList told;
    QObject::connect(&photos, &PhotoList::FolderKeyChanged, [&told](const QString& key) { told << key; });
    const QList<DragEntry> drag = {DragEntry::photo("P0000001")};
    EXPECT_EQ(box->DragOver(drag), PaneDropEffect::Move);
    box->Drop(drag);
    EXPECT_EQ(photos.Item("P0000001")->FolderKey(), kBox);
    EXPECT_EQ(store.rows.placement.value("P0000001.JPG").first, 1);
    EXPECT_TRUE(store.rowLog.contains("unsorted P0000001"));
    EXPECT_TRUE(told.contains(kFolder));
    EXPECT_TRUE(told.contains(kBox));
    EXPECT_EQ(box->itemKeys(), QStringList({"P0000001"}));
    // A photo of the box dropped on the box changes nothing.
    EXPECT_EQ(box->DragOver(drag), PaneDropEffect::None);
}

TEST_F(UnsortedBoxPane, PasteCopiesThePhotosIntoTheBoxAndCancelLeavesTheDrawingItemsEmpty)
{
    const PhotoPtr source = addPhoto(1, kFolder, "基礎");
    fixtures::writeImage(photoFolder + "P0000001.JPG", fixtures::twoColourImage(40, 30), "JPG");
    source->propertyList()->Item("参考図ファイル名001")->setValue("D0000001.JPG");
    store.rows.photos.insert("P0000001.JPG", 1);
    store.rows.placement.insert("P0000001.JPG", {2, 1});
    open();
    Glob().PhotoClipboard = QStringList({"P0000001"});
    Glob().PhotoClipboardMode = ClipboardMode::Copied;
    box->setItemEnabled(false);
    ASSERT_TRUE(box->commandEnabled("EditPhotoPaste"));
    seam.answer(MsgResult::Cancel);
    box->doCommand("EditPhotoPaste");
    ASSERT_EQ(photos.count(), 2) << seam.texts().join('\n').toStdString();
    const PhotoPtr copy = photos.IndexItem(2);
    EXPECT_NE(copy->key(), source->key());
    EXPECT_EQ(copy->FolderKey(), kBox);
    EXPECT_TRUE(QFile::exists(copy->PhotoFullPath()));
    EXPECT_EQ(copy->propertyList()->Item("写真タイトル")->text(), "基礎");
    EXPECT_EQ(copy->propertyList()->Item("参考図ファイル名001")->text(), "");
    EXPECT_EQ(source->FolderKey(), kFolder);
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_EQ(seam.messages().first().text, "参考図も貼り付けますか？");
    Glob().PhotoClipboard.clear();
    Glob().PhotoClipboardMode = ClipboardMode::Empty;
}

// OK to the drawing question copies the source's drawing: a new drawing key, its file, its row for the new photo,
// and the new photo's drawing items naming it.
TEST_F(UnsortedBoxPane, PasteWithOkCopiesTheDrawingsUnderNewKeys)
{
    const QString draftFolder = state.dir() + "/files/Draft/";
    QDir().mkpath(draftFolder);
    photos.setDraftFolder(draftFolder);
    const PhotoPtr source = addPhoto(1, kFolder, "基礎");
    fixtures::writeImage(photoFolder + "P0000001.JPG", fixtures::twoColourImage(40, 30), "JPG");
    store.rows.photos.insert("P0000001.JPG", 1);
    store.rows.placement.insert("P0000001.JPG", {2, 1});
    testsupport::writeFile(draftFolder + "D0000001.JPG", "drawing");
    DraftPtr drawing = photos.draftList()->Add();
    drawing->setKey("D0000001");
    drawing->setDraftFileName("D0000001.JPG");
    DraftRow row;
    row.DraftNo = 1;
    row.PhotoNo = 1;
    row.DraftFileName = "D0000001.JPG";
    row.DCol = QStringList{"JPG", "D0000001.JPG", "平面図.jpg", "平面図", QString()};
    store.rows.draftRows << row;
    store.rows.drafts << qMakePair(1, QStringLiteral("D0000001.JPG"));
    const QStringList items = {"記録形式001", "参考図ファイル名001", "参考図ファイル日本語名001", "参考図タイトル001",
                               "付加情報予備001"};
    for (int c = 0; c < items.size(); ++c) {
        if (const PropertyPtr item = source->propertyList()->Item(items.at(c))) // the items the template has
            item->setValue(row.DCol.at(c));
    }
    open();
    Glob().PhotoClipboard = QStringList({"P0000001"});
    Glob().PhotoClipboardMode = ClipboardMode::Copied;
    box->setItemEnabled(false);
    ASSERT_TRUE(box->commandEnabled("EditPhotoPaste"));
    seam.answer(MsgResult::Ok);
    box->doCommand("EditPhotoPaste");
    ASSERT_EQ(photos.count(), 2) << seam.texts().join('\n').toStdString();
    ASSERT_EQ(seam.texts(), QStringList({"参考図も貼り付けますか？"}));
    const PhotoPtr copy = photos.IndexItem(2);
    EXPECT_EQ(copy->FolderKey(), kBox);
    const qint32 copyNo = copy->key().mid(1).toInt();
    QList<DraftRow> copied;
    for (const DraftRow& r : std::as_const(store.rows.draftRows))
        if (r.PhotoNo == copyNo)
            copied << r;
    ASSERT_EQ(copied.size(), 1);
    const QString name = copied.first().DraftFileName;
    EXPECT_NE(name, "D0000001.JPG");
    EXPECT_TRUE(name.endsWith(".JPG"));
    EXPECT_EQ(copied.first().DCol.at(1), name);
    EXPECT_EQ(copied.first().DCol.at(3), "平面図");
    EXPECT_EQ(testsupport::readFile(draftFolder + name), QByteArray("drawing"));
    EXPECT_EQ(copy->propertyList()->Item("参考図ファイル名001")->text(), name);
    EXPECT_NE(photos.draftList()->Item(name.left(8)), nullptr);
    // The source keeps its drawing.
    EXPECT_EQ(source->propertyList()->Item("参考図ファイル名001")->text(), "D0000001.JPG");
    EXPECT_TRUE(box->itemKeys().contains(copy->key()));
    Glob().PhotoClipboard.clear();
    Glob().PhotoClipboardMode = ClipboardMode::Empty;
}

// A refresh that fails says so with "RefreshView:" and the reason; the next refresh shows the box again.
TEST_F(UnsortedBoxPane, AFailedRefreshSaysWhy)
{
    boxPhoto(1, "一");
    open();
    ASSERT_EQ(box->itemKeys(), QStringList({"P0000001"}));
    setFaultPointHook([](const char* point) {
        if (QByteArray(point) == "box.refresh")
            throw AppError(7, QStringLiteral("メモリが不足しています。"));
    });
    box->RefreshView();
    setFaultPointHook({});
    EXPECT_EQ(seam.texts(), QStringList({"RefreshView:メモリが不足しています。"}));
    box->RefreshView();
    EXPECT_EQ(box->itemKeys(), QStringList({"P0000001"}));
}

// The import of many files through the box's button, the box shown: every photo gets its item, captioned with its
// title and in the order of the titles (without regard to case; equal titles by key) whenever its item was put into
// the list, each item in a place of its own in reading order (the list laid out after the last); a photo that
// leaves the album while the import runs (the first, shown already, or one that came since) has no item.
TEST_F(UnsortedBoxPane, AnImportShowsEveryPhotoByItsTitleInOrderLaidOut)
{
    constexpr int kFiles = 60;
    QHash<QString, QString> titleOfFile;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        files << source + "/" + name;
        fixtures::writeImage(files.last(), fixtures::twoColourImage(40, 30), "JPG");
        // Titles out of the files' order, some equal but for their case.
        titleOfFile.insert(name,
                           QStringLiteral("%1 杭 %2").arg(i % 2 ? "b" : "B").arg((i * 37) % 20, 2, 10, QChar('0')));
    }
    PhotoArrivalSteps steps;
    steps.titleDefaults = [&](Photo& photo, const QString&, const QString& fileName) {
        photo.propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(titleOfFile.value(fileName));
    };
    box->setArrivalSteps(steps);
    const struct {
        const char* name;
        QList<int> leaving; // at the arrival of photo n (1 first), photo n - 1 leaves the album
    } cases[] = {{"all stay", {}}, {"two leave", {2, 4, 40}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        photos.setStore(nullptr);
        while (photos.count() > 0)
            photos.TakeOut(photos.IndexItem(1));
        photos.setStore(&store);
        open();
        box->show();
        int arrived = 0;
        PhotoPtr previous;
        const QMetaObject::Connection leave =
            QObject::connect(&photos, &PhotoList::AppendPhoto, [&](const QString& key, const QString& folder) {
                if (folder != kBox)
                    return;
                ++arrived;
                if (c.leaving.contains(arrived))
                    photos.TakeOut(previous);
                previous = photos.Item(key);
            });
        seam.answerOpen(files);
        QAction* button = box->toolbar()->findChild<QAction*>("EditPhotoInportFile");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->trigger();
        QObject::disconnect(leave);
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('\n').toStdString();
        seam.clear();
        ASSERT_EQ(photos.count(), kFiles - c.leaving.size());

        QList<std::pair<QString, QString>> expected; // title, key
        for (const PhotoPtr& p : photos) {
            ASSERT_EQ(p->FolderKey(), kBox);
            expected.append({p->propertyList()->Item(QStringLiteral("写真タイトル"))->text(), p->key()});
        }
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            const int order = a.first.compare(b.first, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : a.second < b.second;
        });
        QStringList keys;
        QStringList captions;
        for (const auto& [title, key] : expected) {
            keys << key;
            captions << title;
        }
        ASSERT_EQ(box->itemKeys(), keys);
        QStringList shown;
        QRect last;
        for (int i = 0; i < box->listView()->count(); ++i) {
            const QListWidgetItem* item = box->listView()->item(i);
            EXPECT_EQ(box->item(keys.at(i)), item);
            shown << item->text();
            const QRect place = box->listView()->visualItemRect(item);
            EXPECT_FALSE(place.isEmpty()) << i;
            if (i > 0) {
                EXPECT_TRUE(place.top() > last.top() || (place.top() == last.top() && place.left() >= last.right()))
                    << i;
            }
            last = place;
        }
        EXPECT_EQ(shown, captions);
        box->hide();
    }
}

// The photo list pane on the offscreen screen: columns and rows of a bound list and a folder, the photo list's
// events, the view buttons, the thumbnail view with its pictures, captions, clicks and drags, the navigation other
// windows use, the command states, the move amount box, the splitter and the column widths file.
#include "ImageFixtures.h"
#include "PhotoListFixture.h"

#include "attributes/CellGrid.h"
#include "attributes/Sample.h"
#include "common/Branding.h"
#include "common/PictureFileCheck.h"
#include "common/Twips.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoThumbnailModel.h"
#include "photolist/ThumbnailCache.h"
#include "photolist/clsSprWidth.h"
#include "platform/FaultPoints.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace photolist_PhotoListPaneTest {

using fixtures::kFolder;

class PhotoListPaneTest : public fixtures::PhotoListFixture {
protected:
    std::unique_ptr<ListPhotoFolderCtl> pane;
    CellGrid* grid = nullptr;
    QHash<QString, bool> reported; // the last state reported per key
    int photoWindowClosed = 0;
    QList<QPair<PhotoPtr, QString>> opened; // the photo information window's openings

    void SetUp() override
    {
        PhotoListFixture::SetUp();
        pane = std::make_unique<ListPhotoFolderCtl>();
        pane->resize(900, 600);
        grid = pane->grid();
        QObject::connect(pane.get(), &ListPhotoFolderCtl::changeCommandEnabled,
                         [this](const QString& key, bool on) { reported.insert(key, on); });
        pane->setPhotoWindow({{}, [this] { ++photoWindowClosed; }});
        pane->setPhotoPropertyOpener([this](const PhotoPtr& p, const QString& key) {
            opened.append({p, key});
            return PhotoPropertyOutcome();
        });
    }
    void TearDown() override
    {
        pane.reset();
        PhotoListFixture::TearDown();
    }
    // Binds the list, enables the pane and shows the folder.
    void show(bool withPhotos = true)
    {
        if (withPhotos)
            addFolderPhotos();
        pane->setPhotoList(&photos);
        pane->setPaneEnabled(true);
        pane->setCurrentNode(fixtures::folderNode());
    }
    QStringList gridKeys() const
    {
        QStringList keys;
        for (int r = 1; r <= pane->RowCount(); ++r)
            keys << (pane->rows().IsFolderRow(r) ? "F:" + grid->text(3, r) : pane->rows().PhotoKey(r));
        return keys;
    }
    QStringList itemKeys() const
    {
        QStringList keys;
        for (int i = 0; i < pane->thumbnails()->rowCount(); ++i)
            keys << pane->thumbnails()->key(i);
        return keys;
    }
    QModelIndex item(const QString& key) const { return pane->thumbnails()->index(pane->thumbnails()->rowOf(key)); }
    QPixmap cellPicture(int col, int row) const
    {
        return grid->cells()->data(grid->cells()->cellIndex(col, row), Qt::DecorationRole).value<QPixmap>();
    }
    QPixmap itemPicture(const QString& key) const
    {
        return pane->thumbnails()->data(item(key), Qt::DecorationRole).value<QPixmap>();
    }
    // A thumbnail made from a photo of fixtures::twoColourImage: 85 pixels wide, the photo's red half on top.
    static void expectMadeFromTheTwoColourPhoto(const QString& stamp)
    {
        const QImage made = QImageReader(stamp).read();
        ASSERT_FALSE(made.isNull()) << stamp.toStdString();
        EXPECT_EQ(made.width(), 85);
        EXPECT_GT(qRed(made.pixel(42, 30)), 150);
    }
    // Every column of the map stands over its item's values, in every photo row.
    void expectValuesUnderTheirCaptions()
    {
        for (int r = 1; r <= pane->RowCount(); ++r) {
            if (!pane->rows().IsPhotoRow(r))
                continue;
            const PhotoPtr p = photos.Item(pane->rows().PhotoKey(r));
            ASSERT_NE(p, nullptr);
            for (const PhotoListColumn& c : pane->columns().columns()) {
                EXPECT_EQ(grid->text(c.col, 0), c.caption);
                EXPECT_EQ(grid->text(c.col, r), p->propertyList()->Item(c.key)->text()) << c.key.toStdString();
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Columns and rows

TEST_F(PhotoListPaneTest, ColumnsOfTheTemplateWithTheFileNameHidden)
{
    show();
    QStringList headers;
    for (int c = 1; c <= grid->MaxCols(); ++c)
        headers << grid->text(c, 0);
    EXPECT_EQ(headers, QStringList({"  ", "付", "写真タイトル", "写真ファイル名", "印刷対象", "工種名", "撮影年月日"}));
    EXPECT_EQ(pane->FileNameCol(), 4);
    EXPECT_TRUE(grid->ColHidden(4));
    EXPECT_FALSE(grid->ColHidden(3));
    expectValuesUnderTheirCaptions();
}

TEST_F(PhotoListPaneTest, AfterRefreshHeaderEveryCaptionStillStandsOverItsValues)
{
    show();
    // A new visible item before the file name moves that column one to the right.
    PropertyPtr added = std::make_shared<Property>();
    added->setKey("新項目");
    added->setCaption("新しい項目");
    photos.PhotoPropertyList()->AddAfter(photos.PhotoPropertyList()->Item("印刷対象"), added);
    photos.PhotoPropertyList()->Item("撮影年月日")->setVisible(false);
    photos.RefrectPhotoPropertyList();
    photos.Item("P0000003")->propertyList()->Item("新項目")->setValue("値3");
    // The file name now stands in the first column after the title; the item inserted comes after it.
    photos.PhotoPropertyList()->Remove("写真ファイル名");
    PropertyPtr fileName = std::make_shared<Property>();
    fileName->setKey("写真ファイル名");
    fileName->setCaption("写真ファイル名");
    photos.PhotoPropertyList()->AddAfter(photos.PhotoPropertyList()->Item("工種"), fileName);
    pane->RefreshHeader();
    EXPECT_EQ(grid->MaxCols(), 7);
    EXPECT_EQ(pane->FileNameCol(), 7);
    EXPECT_TRUE(grid->ColHidden(7));
    EXPECT_FALSE(grid->ColHidden(4)); // the file name's old column shows its new item
    EXPECT_EQ(gridKeys(), QStringList({"F:X", "F:Y", "P0000001", "P0000003", "P0000004"}));
    expectValuesUnderTheirCaptions();
    EXPECT_EQ(pane->SortCol, 0);
}

TEST_F(PhotoListPaneTest, RowsFollowTheFolderAndTheListsEvents)
{
    show();
    EXPECT_EQ(gridKeys(), QStringList({"F:X", "F:Y", "P0000001", "P0000003", "P0000004"}));
    for (int c = 1; c <= grid->MaxCols(); ++c)
        EXPECT_FALSE(grid->cells()->isWritable(c, 1)) << c;

    // A photo entering the folder shown is appended; one entering another folder changes nothing.
    photos.Item("P0000002")->setFolderKey(kFolder);
    EXPECT_EQ(gridKeys().last(), "P0000002");
    PhotoPtr elsewhere = addPhoto(5, "工事\\B");
    elsewhere->setFolderKey("工事\\C");
    EXPECT_EQ(pane->RowCount(), 6);

    // A photo leaving loses its row and its thumbnail.
    pane->Command_StampView();
    EXPECT_EQ(itemKeys(),
              QStringList({kFolder + "\\X", kFolder + "\\Y", "P0000001", "P0000002", "P0000003", "P0000004"}));
    photos.Item("P0000003")->setFolderKey("工事\\B");
    EXPECT_EQ(itemKeys(), QStringList({kFolder + "\\X", kFolder + "\\Y", "P0000001", "P0000002", "P0000004"}));
    EXPECT_EQ(gridKeys(), QStringList({"F:X", "F:Y", "P0000001", "P0000004", "P0000002"}));
    // While thumbnails are shown, a photo coming in gets its item too.
    photos.Item("P0000003")->setFolderKey(kFolder);
    EXPECT_EQ(itemKeys().last(), "P0000003");
    // A removed photo goes the same way.
    ASSERT_TRUE(photos.Remove(photos.Item("P0000001")));
    EXPECT_EQ(pane->rows().FindPhotoRow("P0000001"), 0);
    EXPECT_EQ(pane->thumbnails()->rowOf("P0000001"), -1);
}

TEST_F(PhotoListPaneTest, APhotoLackingATemplateItemGetsItWhenItsRowIsFilled)
{
    addPhoto(1, kFolder)->propertyList()->Remove("印刷対象");
    show(false);
    EXPECT_TRUE(photos.Item("P0000001")->propertyList()->IsExists("印刷対象"));
}

TEST_F(PhotoListPaneTest, PictureColumnFollowsTheViewButtons)
{
    show();
    EXPECT_EQ(pane->pictureView(), PictureView::Thumbnail);
    EXPECT_DOUBLE_EQ(grid->ColWidth(1), 20.0);
    EXPECT_NEAR(grid->rowHeightPoints(3), 100.0, 0.5);
    EXPECT_LT(grid->rowHeightPoints(1), 20.0); // a sub-folder row

    pane->toolButton("ViewSmallIcon")->trigger();
    EXPECT_EQ(pane->pictureView(), PictureView::SmallIcon);
    EXPECT_DOUBLE_EQ(grid->ColWidth(1), 2.0);
    EXPECT_LT(grid->rowHeightPoints(3), 20.0);
    EXPECT_FALSE(cellPicture(1, 3).isNull()); // the small photo icon
    EXPECT_FALSE(cellPicture(1, 1).isNull()); // the folder icon

    // Blackboard pictures: none without a bitmap; the bitmap when there is one.
    fixtures::writeImage(photoFolder + "../Board/P0000003.BMP", fixtures::twoColourImage(40, 30), "BMP");
    pane->toolButton("ViewBoard")->trigger();
    EXPECT_EQ(pane->pictureView(), PictureView::Board);
    EXPECT_DOUBLE_EQ(grid->ColWidth(1), 20.0);
    cellPicture(1, 3);
    cellPicture(1, 4);
    ASSERT_TRUE(pane->pictures()->waitForIdle());
    EXPECT_TRUE(cellPicture(1, 3).isNull());
    EXPECT_EQ(cellPicture(1, 4).size(), QSize(40, 30));
}

TEST_F(PhotoListPaneTest, ARememberedRowBeyondTheRowsFallsBackToTheFirst)
{
    show();
    pane->setListCurrentColumn(4);
    pane->RefreshView();
    EXPECT_EQ(grid->ActiveRow(), 4);
    EXPECT_EQ(grid->ActiveCol(), 1);
    pane->setListCurrentColumn(9);
    pane->RefreshView();
    EXPECT_EQ(grid->ActiveRow(), 1);
    EXPECT_EQ(pane->ListCurrentColumn(), 1);
    // The help strip shows the item of the active column.
    grid->setActiveCell(6, 3);
    EXPECT_EQ(pane->sample()->Caption(0), "工種の説明");
    grid->setActiveCell(1, 3);
    EXPECT_EQ(pane->sample()->Caption(0), "");
}

TEST_F(PhotoListPaneTest, NoFolderEmptiesTheGridAndTurnsImportAndPastesOff)
{
    Glob().PhotoClipboard = QStringList({"P0000009"});
    for (const char* key : {"EditPhotoInportFile", "EditPhotoPaste", "EditPhotoCutIns"})
        pane->setCommandHandler(QLatin1String(key), [] {});
    show();
    EXPECT_TRUE(reported.value("EditPhotoInportFile"));
    EXPECT_TRUE(reported.value("EditPhotoPaste"));
    EXPECT_TRUE(reported.value("EditPhotoCutIns"));
    pane->setCurrentNode(std::nullopt);
    EXPECT_EQ(pane->RowCount(), 0);
    EXPECT_EQ(pane->thumbnails()->rowCount(), 0);
    for (const char* key : {"EditPhotoInportFile", "EditPhotoPaste", "EditPhotoCutIns"}) {
        EXPECT_TRUE(reported.contains(key)) << key;
        EXPECT_FALSE(reported.value(key)) << key;
    }
}

TEST_F(PhotoListPaneTest, CommandsWithoutTheirWorkAreReportedOff)
{
    Glob().PhotoClipboard = QStringList({"P0000009"});
    // The rule says on; without its work the photo paste is reported off.
    pane->setCommandHandler("EditPhotoPaste", {});
    show();
    EXPECT_FALSE(reported.value("EditPhotoPaste"));
    EXPECT_FALSE(pane->toolButton("EditPhotoImage")->isEnabled());
    EXPECT_FALSE(pane->toolButton("SelCheck")->isEnabled());
    // The moves are the pane's own; taken away, their buttons go off.
    EXPECT_TRUE(pane->toolButton("MoveUp")->isEnabled());
    pane->setCommandHandler("MoveUp", {});
    EXPECT_FALSE(pane->toolButton("MoveUp")->isEnabled());
    // Giving the key its work reports it again.
    int runs = 0;
    pane->setCommandHandler("EditPhotoPaste", [&runs] { ++runs; });
    EXPECT_TRUE(reported.value("EditPhotoPaste"));
    pane->doCommand("EditPhotoPaste");
    pane->doCommand("EditRename"); // no work: nothing
    EXPECT_EQ(runs, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Double clicks

TEST_F(PhotoListPaneTest, DoubleClicksOpenASubFolderOrThePhotoInformation)
{
    show();
    QSignalSpy node(pane.get(), &ListPhotoFolderCtl::changeCurrentNode);
    pane->gridDoubleClicked(3, 2);
    ASSERT_EQ(node.size(), 1);
    EXPECT_EQ(node[0][0].toString(), kFolder + "\\Y");
    pane->gridDoubleClicked(3, 3); // a photo's title: the grid's own business
    EXPECT_TRUE(opened.isEmpty());
    pane->gridDoubleClicked(1, 3);
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(opened[0].first); // the photo of the row clicked
    EXPECT_EQ(opened[0].first->key(), "P0000001");
    EXPECT_EQ(photoWindowClosed, 1);
    pane->gridDoubleClicked(1, 0);
    EXPECT_EQ(node.size(), 1);
}

// After the photo information window: nothing for a cancelled visit; the rows, and the headers first when the
// template changed, after a committed one.
TEST_F(PhotoListPaneTest, TheListFollowsWhatThePhotoInformationCommitted)
{
    show();
    auto headers = [this] {
        QStringList texts;
        for (int c = 1; c <= grid->MaxCols(); ++c)
            texts << grid->text(c, 0);
        return texts;
    };
    for (const bool canceled : {true, false}) {
        pane->setPhotoPropertyOpener([this, canceled](const PhotoPtr& p, const QString&) {
            photos.PhotoPropertyList()->Item("工種")->setCaption(canceled ? "取り消した名" : "工種区分");
            for (const PhotoPtr& each : photos)
                each->propertyList()->Item("工種")->setCaption(photos.PhotoPropertyList()->Item("工種")->Caption());
            p->propertyList()->Item("工種")->setValue(canceled ? "取り消した値" : "舗装工");
            return PhotoPropertyOutcome{canceled, true};
        });
        pane->Command_EditPhotoProperty(photos.Item("P0000003"), "工種");
        EXPECT_EQ(headers().contains("工種区分"), !canceled);
        EXPECT_FALSE(headers().contains("取り消した名"));
    }
    const int row = pane->rows().FindPhotoRow("P0000003");
    bool found = false;
    for (int c = 1; c <= grid->MaxCols(); ++c)
        found = found || grid->text(c, row) == "舗装工";
    EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------------------------------------------
// Move amount, splitter

TEST_F(PhotoListPaneTest, MoveAmountBoxRestoresWhatItHeldForAnythingButOneTo999)
{
    show();
    // The box takes three characters at most, so "1000" reaches the rule only (PhotoListBox.MoveAmount...).
    const std::pair<const char*, const char*> cases[] = {
        {"0", "5"}, {"1.5", "5"}, {"a", "5"}, {"-1", "5"}, {"1", "1"}, {"999", "999"},
    };
    QLineEdit* box = pane->moveValue();
    EXPECT_EQ(box->text(), "1");
    box->setText("1234");
    EXPECT_EQ(box->text(), "123");
    box->setText("1");
    for (const auto& [typed, kept] : cases) {
        box->setText("5");
        pane->moveValueEntered();
        box->setText(QString::fromUtf8(typed));
        pane->moveValueLeft();
        EXPECT_EQ(box->text(), QString::fromUtf8(kept)) << typed;
    }
}

TEST_F(PhotoListPaneTest, SplitterStopsBelowTheGridsTopAndAboveThePanesBottom)
{
    show();
    const int gridTop = pane->gridTopTwips();
    EXPECT_EQ(pane->moveSplitterTo(0), gridTop + 400);
    EXPECT_EQ(pane->grid()->height(), twips::toPixels(gridTop + 400) - pane->grid()->y());
    const int bottom = twips::fromPixels(pane->height()) - 100;
    EXPECT_EQ(pane->moveSplitterTo(bottom + 5000), bottom);
    EXPECT_EQ(pane->moveSplitterTo(gridTop + 3000), gridTop + 3000);
    EXPECT_EQ(pane->splitterTopTwips(), twips::fromPixels(twips::toPixels(gridTop + 3000)));
    EXPECT_EQ(pane->sample()->geometry().bottom(), pane->listView()->geometry().bottom());
}

// ---------------------------------------------------------------------------------------------------------------
// Thumbnail view

TEST_F(PhotoListPaneTest, SwitchingViewsClosesThePhotoWindowAndSwitchesTheGridsButtons)
{
    show();
    photoWindowClosed = 0;
    EXPECT_TRUE(pane->toolButton("MoveUp")->isEnabled());
    pane->toolButton("StampView")->trigger();
    EXPECT_FALSE(pane->ReportViewActive());
    EXPECT_EQ(photoWindowClosed, 1);
    EXPECT_TRUE(pane->toolButton("StampView")->isChecked());
    EXPECT_FALSE(pane->toolButton("ReportView")->isChecked());
    for (const char* key : {"ViewBoard", "MoveUp", "MoveDown"})
        EXPECT_FALSE(pane->toolButton(QLatin1String(key))->isEnabled()) << key;
    EXPECT_FALSE(pane->moveValue()->isEnabled());
    EXPECT_TRUE(pane->grid()->isHidden());
    EXPECT_FALSE(pane->listView()->isHidden());
    EXPECT_EQ(itemKeys(), QStringList({kFolder + "\\X", kFolder + "\\Y", "P0000001", "P0000003", "P0000004"}));
    EXPECT_EQ(pane->thumbnails()->text(2), "写真1");

    pane->toolButton("ReportView")->trigger();
    EXPECT_TRUE(pane->ReportViewActive());
    for (const char* key : {"ViewBoard", "MoveUp", "MoveDown"})
        EXPECT_TRUE(pane->toolButton(QLatin1String(key))->isEnabled()) << key;
    EXPECT_TRUE(pane->moveValue()->isEnabled());
    // The refresh leaves the sub-folder items only; the photos come with the next switch.
    EXPECT_EQ(itemKeys(), QStringList({kFolder + "\\X", kFolder + "\\Y"}));
}

TEST_F(PhotoListPaneTest, ThumbnailsAreMadeFromThePhotoOrFromThePlaceholder)
{
    show();
    // P0000001 has its photo file, P0000003 nothing, P0000004 its own thumbnail.
    fixtures::writeImage(photoFolder + "P0000001.JPG", fixtures::twoColourImage(400, 300), "JPEG");
    QImage own(128, 128, QImage::Format_RGB888);
    own.fill(Qt::green);
    fixtures::writeImage(stampFolder + "P0000004.BMP", own, "BMP");
    pane->Command_StampView();
    for (const char* key : {"P0000001", "P0000003", "P0000004"})
        EXPECT_EQ(itemPicture(QLatin1String(key)).size(), pane->thumbnailSizes().large); // room kept, not there yet
    ASSERT_TRUE(pane->pictures()->waitForIdle());

    expectMadeFromTheTwoColourPhoto(stampFolder + "P0000001.BMP");
    const QImage placeholder = QImageReader(stampFolder + "P0000003.BMP").read();
    ASSERT_FALSE(placeholder.isNull());
    const QImage fromNoData =
        PhotoImaging::MakeStamp(QImageReader(testsupport::builtProgramFolder() + "/NoData.jpg").read(), 85);
    EXPECT_EQ(placeholder.pixel(42, 42), fromNoData.convertToFormat(placeholder.format()).pixel(42, 42));
    EXPECT_EQ(QImage(itemPicture("P0000004").toImage()).pixel(5, 5), QColor(Qt::green).rgb());
    EXPECT_FALSE(itemPicture("P0000001").isNull());
}

// A photo deleted in the thumbnail view while its thumbnail, drawn, is being made again from it: the making ends before
// the photo's files go, so that no thumbnail of a photo that is gone is left in the album's files.
TEST_F(PhotoListPaneTest, APhotoDeletedWhileItsThumbnailIsMadeLeavesNoThumbnailBehind)
{
    show();
    fixtures::writeImage(photoFolder + "P0000001.JPG", fixtures::twoColourImage(400, 300), "JPEG");
    for (const char* other : {"P0000003.BMP", "P0000004.BMP"})
        fixtures::writeImage(stampFolder + other, fixtures::twoColourImage(16, 16), "BMP");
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
        std::unique_ptr<ListPhotoFolderCtl>& pane;
        ~Unhook()
        {
            pane.reset(); // every maker ended
            setFaultPointHook({});
        }
    } unhook{pane};
    pane->Command_StampView();
    itemPicture("P0000001");
    ASSERT_TRUE(read.tryAcquire(1, 5000)) << "the item's thumbnail was not made";
    QListView* view = pane->listView();
    view->selectionModel()->select(item("P0000001"), QItemSelectionModel::ClearAndSelect);
    seam.answer(MsgResult::Yes);
    pane->Command_EditDelete(true);
    go.release();
    ASSERT_FALSE(photos.Item("P0000001"));
    pane.reset();
    EXPECT_EQ(QDir(stampFolder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"P0000003.BMP", "P0000004.BMP"}));
    EXPECT_FALSE(QFileInfo::exists(photoFolder + "P0000001.JPG"));
}

// A thumbnail file of a received album that is a symbolic link to one of the user's own pictures is not shown: the
// item keeps its blank picture, and its tip names the file and why. Nothing is written through the link.
TEST_F(PhotoListPaneTest, AThumbnailLinkedOutOfTheAlbumIsNamedNotShown)
{
    show();
    const QString own = state.dir() + "/私物/own.bmp";
    QImage green(128, 128, QImage::Format_RGB888);
    green.fill(Qt::green);
    fixtures::writeImage(own, green, "BMP");
    const QByteArray ownBytes = testsupport::readFile(own);
    const QString link = stampFolder + "P0000004.BMP";
    ASSERT_TRUE(QFile::link(own, link));
    pane->Command_StampView();
    itemPicture("P0000004");
    ASSERT_TRUE(pane->pictures()->waitForIdle());

    const QImage shown = itemPicture("P0000004").toImage();
    EXPECT_NE(shown.pixel(shown.width() / 2, shown.height() / 2), QColor(Qt::green).rgb());
    const QString tip = pane->thumbnails()->data(item("P0000004"), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QDir::toNativeSeparators(link) + " : " + kLeadsOutOfAlbumText)) << tip.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readFile(own), ownBytes);
}

// A missing thumbnail whose photo is damaged (cut short, or a tiny file whose frame claims 20000 x 20000) is not made:
// the photo is judged before anything of it is decoded, the item keeps its blank picture and its tip names the photo
// and why.
TEST_F(PhotoListPaneTest, NoThumbnailIsMadeOfADamagedPhoto)
{
    show();
    pane->Command_StampView();
    for (const QByteArray& damaged : {fixtures::cutShortJpeg(), fixtures::jpegClaimingAHugePicture()}) {
        const QString photo = photoFolder + "P0000001.JPG";
        testsupport::writeFile(photo, damaged);
        QFile::remove(stampFolder + "P0000001.BMP");
        pane->pictures()->forget(QStringLiteral("P0000001"));
        itemPicture("P0000001");
        ASSERT_TRUE(pane->pictures()->waitForIdle());
        EXPECT_FALSE(QFileInfo::exists(stampFolder + "P0000001.BMP"));
        const QString tip = pane->thumbnails()->data(item("P0000001"), Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QDir::toNativeSeparators(photo) + " : " + kDamagedPictureText)) << tip.toStdString();
    }
}

// An empty thumbnail (older versions wrote a thumbnail under its own name; a kill at its start left it empty) is
// made again when the list shows it: from the photo, or from the placeholder when the photo is gone too. The open
// does not look at thumbnails for it.
TEST_F(PhotoListPaneTest, AnEmptyThumbnailIsMadeAgainWhenShown)
{
    fixtures::writeImage(photoFolder + "P0000001.JPG", fixtures::twoColourImage(400, 300), "JPEG");
    testsupport::writeFile(stampFolder + "P0000001.BMP", QByteArray());
    testsupport::writeFile(stampFolder + "p0000003.bmp", QByteArray()); // in another case, without its photo
    show();
    pane->Command_StampView();
    for (const char* key : {"P0000001", "P0000003"})
        itemPicture(QLatin1String(key)); // shown: asked for
    ASSERT_TRUE(pane->pictures()->waitForIdle());

    expectMadeFromTheTwoColourPhoto(stampFolder + "P0000001.BMP");
    const QImage placeholder = QImageReader(stampFolder + "p0000003.bmp").read();
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_FALSE(QDir(stampFolder).entryList(QDir::Files).contains("P0000003.BMP")); // made where it was
    for (const char* key : {"P0000001", "P0000003"})
        EXPECT_TRUE(pane->pictures()->contains(ThumbnailCache::Kind::Stamp, QLatin1String(key))) << key;
}

TEST_F(PhotoListPaneTest, CaptionEditsStoreTheTitleInThePhotoAndItsRow)
{
    show();
    pane->Command_StampView();
    // Not on a sub-folder.
    EXPECT_FALSE(pane->thumbnails()->flags(item(kFolder + "\\X")) & Qt::ItemIsEditable);
    pane->listView()->edit(item(kFolder + "\\X"));
    EXPECT_EQ(pane->listView()->viewport()->findChild<QLineEdit*>(), nullptr);

    ASSERT_TRUE(pane->thumbnails()->setData(item("P0000003"), "橋台の配筋"));
    EXPECT_EQ(photos.Item("P0000003")->propertyList()->Item("写真タイトル")->text(), "橋台の配筋");
    EXPECT_EQ(pane->thumbnails()->text(pane->thumbnails()->rowOf("P0000003")), "橋台の配筋");
    EXPECT_TRUE(store.rowLog.contains("values P0000003"));
    EXPECT_EQ(grid->text(3, pane->rows().FindPhotoRow("P0000003")), "橋台の配筋");
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(PhotoListPaneTest, ACancelledCaptionEditKeepsTheTitle)
{
    show();
    pane->Command_StampView();
    pane->listView()->show();
    pane->listView()->setFocus();
    pane->listView()->edit(item("P0000001"));
    auto* editor = pane->listView()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("取り消す題");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(photos.Item("P0000001")->propertyList()->Item("写真タイトル")->text(), "写真1");
    EXPECT_FALSE(store.rowLog.contains("values P0000001"));
}

// Mend: the title in memory and the row stay one; a row that cannot be written keeps the old title and says so.
TEST_F(PhotoListPaneTest, ACaptionWhoseRowCannotBeWrittenKeepsTheOldTitle)
{
    show();
    pane->Command_StampView();
    store.failIn = "UpdatePhotoData";
    pane->thumbnails()->setData(item("P0000003"), "書けない題");
    EXPECT_EQ(photos.Item("P0000003")->propertyList()->Item("写真タイトル")->text(), "写真3");
    EXPECT_EQ(pane->thumbnails()->text(pane->thumbnails()->rowOf("P0000003")), "写真3");
    EXPECT_EQ(grid->text(3, pane->rows().FindPhotoRow("P0000003")), "写真3");
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.contains("写真タイトル"));
}

TEST_F(PhotoListPaneTest, ClicksDoubleClicksAndDragsOfThumbnails)
{
    for (const char* key : {"EditDelete", "EditPhotoCopy"})
        pane->setCommandHandler(QLatin1String(key), [] {});
    show();
    pane->Command_StampView();
    QListView* view = pane->listView();
    view->show();
    QApplication::processEvents();
    QSignalSpy node(pane.get(), &ListPhotoFolderCtl::changeCurrentNode);

    // A photo clicked: photo commands on; a sub-folder clicked: off.
    view->selectionModel()->select(item("P0000003"), QItemSelectionModel::ClearAndSelect);
    pane->listViewItemClick(item("P0000003"));
    EXPECT_EQ(pane->SelectedItemKind(), "Photo");
    EXPECT_TRUE(reported.value("EditDelete"));
    EXPECT_TRUE(reported.value("EditPhotoCopy"));
    // Dragging: not with a modifier key held; the photos selected without one.
    QSignalSpy drag(pane.get(), &ListPhotoFolderCtl::photoDragStarted);
    EXPECT_FALSE(pane->listViewDragStart(true));
    EXPECT_TRUE(pane->listViewDragStart(false));
    ASSERT_EQ(drag.size(), 1);
    EXPECT_EQ(drag[0][0].toStringList(), QStringList({"P0000003"}));

    view->selectionModel()->select(item(kFolder + "\\X"), QItemSelectionModel::ClearAndSelect);
    pane->listViewItemClick(item(kFolder + "\\X"));
    EXPECT_EQ(pane->SelectedItemKind(), "Folder");
    EXPECT_FALSE(reported.value("EditDelete"));
    EXPECT_FALSE(pane->listViewDragStart(false)); // no photo among the selection

    // A double click after a right press does nothing; after a left press it opens the folder or the photo.
    const QPoint onFolder = view->visualRect(item(kFolder + "\\Y")).center();
    pane->listViewMouseDown(Qt::RightButton, onFolder);
    pane->listViewDblClick(item(kFolder + "\\Y"));
    EXPECT_EQ(node.size(), 0);
    pane->listViewMouseDown(Qt::LeftButton, onFolder);
    pane->listViewDblClick(item(kFolder + "\\Y"));
    ASSERT_EQ(node.size(), 1);
    EXPECT_EQ(node[0][0].toString(), kFolder + "\\Y");
    pane->listViewDblClick(item("P0000004"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, photos.Item("P0000004"));

    // A click on empty space leaves nothing selected and the photo commands off.
    view->selectionModel()->select(item("P0000004"), QItemSelectionModel::ClearAndSelect);
    pane->listViewItemClick(item("P0000004"));
    EXPECT_TRUE(reported.value("EditDelete"));
    pane->listViewMouseDown(Qt::LeftButton, QPoint(view->viewport()->width() - 2, view->viewport()->height() - 2));
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(reported.value("EditDelete"));
    EXPECT_FALSE(reported.value("EditPhotoCopy"));
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation

TEST_F(PhotoListPaneTest, NextAndPreviousPhotoInTheOrderShown)
{
    show();
    EXPECT_EQ(pane->GetNextKey("P0000001", "next"), "P0000003");
    EXPECT_EQ(pane->GetNextKey("P0000004", "next"), "");
    EXPECT_EQ(pane->GetNextKey("P0000001", "prev"), ""); // never a sub-folder
    EXPECT_EQ(pane->GetNextKey("P0000003", "NEXT"), "P0000004");
    EXPECT_EQ(pane->GetNextKey("P0000004", "back"), "P0000003");
    EXPECT_EQ(pane->GetNextKey("P0000002", "next"), ""); // not shown
    // Rows appended by the events count in the order they came.
    photos.Item("P0000002")->setFolderKey(kFolder);
    EXPECT_EQ(pane->GetNextKey("P0000004", "next"), "P0000002");
    // The thumbnail view walks its items, made in list order when it was entered.
    pane->Command_StampView();
    EXPECT_EQ(pane->GetNextKey("P0000001", "next"), "P0000002");
    EXPECT_EQ(pane->GetNextKey("P0000004", "next"), "");
    EXPECT_EQ(pane->GetNextKey("P0000001", "prev"), "");
}

TEST_F(PhotoListPaneTest, ActivatingAnAttributeInTheGrid)
{
    show();
    const PhotoPtr p = photos.Item("P0000003");
    pane->changeCurrentPhoto(p);
    EXPECT_EQ(grid->ActiveCol(), 3);
    EXPECT_EQ(grid->ActiveRow(), 4);

    // A hidden item has no column: nothing changes.
    grid->setActiveCell(1, 3);
    pane->ActivePhotoAttr(p, "施工管理値");
    EXPECT_EQ(grid->ActiveCol(), 1);
    EXPECT_EQ(grid->ActiveRow(), 3);
    for (int c = 1; c <= grid->MaxCols(); ++c)
        EXPECT_FALSE(grid->format(c, 4).backColor.isValid());

    pane->ActivePhotoAttr(p, "工種");
    EXPECT_EQ(grid->ActiveCol(), 6);
    EXPECT_EQ(grid->ActiveRow(), 4);
    EXPECT_EQ(grid->format(6, 4).backColor, QColor(255, 172, 184));
    pane->SearchActivePhotoAttr(photos.Item("P0000004"), photos.Item("P0000004")->propertyList()->Item("撮影年月日"));
    EXPECT_EQ(grid->ActiveCol(), 7);
    EXPECT_EQ(grid->ActiveRow(), 5);
    EXPECT_FALSE(grid->format(7, 5).backColor.isValid());
    // The pink stays until the row is filled again.
    EXPECT_EQ(grid->format(6, 4).backColor, QColor(255, 172, 184));
    pane->RefreshView();
    EXPECT_FALSE(grid->format(6, 4).backColor.isValid());
    // A photo not shown changes nothing.
    grid->setActiveCell(1, 3);
    pane->changeCurrentPhoto(photos.Item("P0000002"));
    pane->ActivePhotoAttr(photos.Item("P0000002"), "工種");
    EXPECT_EQ(grid->ActiveCol(), 1);
    EXPECT_EQ(grid->ActiveRow(), 3);
}

TEST_F(PhotoListPaneTest, InTheThumbnailViewOnlyThePhotoIsSelected)
{
    show();
    pane->Command_StampView();
    grid->setActiveCell(1, 3);
    pane->ActivePhotoAttr(photos.Item("P0000003"), "工種");
    pane->SearchActivePhotoAttr(photos.Item("P0000003"), photos.Item("P0000003")->propertyList()->Item("工種"));
    EXPECT_EQ(grid->ActiveCol(), 1);
    EXPECT_FALSE(grid->format(6, 4).backColor.isValid());

    pane->changeCurrentPhoto(photos.Item("P0000003"));
    QModelIndexList selected = pane->listView()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0], item("P0000003"));
    // A photo without an item changes nothing.
    pane->changeCurrentPhoto(photos.Item("P0000002"));
    selected = pane->listView()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0], item("P0000003"));
}

// ---------------------------------------------------------------------------------------------------------------
// Column widths file

TEST_F(PhotoListPaneTest, WidthsAreLoadedAtBindingAndSavedAtTheEnd)
{
    const QString file = state.dir() + "/CSprWth.ini";
    testsupport::writeCp932(file, "工種名\t31.5\r\n");
    show();
    EXPECT_DOUBLE_EQ(grid->ColWidth(6), 31.5);
    grid->setColWidth(7, 12);
    pane->Terminate();
    const QString saved = platform::fromCp932(testsupport::readFile(file));
    EXPECT_TRUE(saved.contains("工種名\t31.5\r\n"));
    EXPECT_TRUE(saved.contains("撮影年月日\t12\r\n"));

    // A file that does not read is reported; the columns keep their computed widths.
    testsupport::writeCp932(file, "工種名\tabc\r\n");
    pane->setPhotoList(&photos);
    ASSERT_EQ(seam.messages().size(), 1);

    // A pane that never showed an album leaves the file alone.
    auto fresh = std::make_unique<ListPhotoFolderCtl>();
    testsupport::writeCp932(file, "工種名\t31.5\r\n");
    fresh->Terminate();
    EXPECT_EQ(platform::fromCp932(testsupport::readFile(file)), "工種名\t31.5\r\n");
}

// Thumbnails asked for together: a missing one is made from its photo, one whose file is there with its name in
// another case is read as it is (the folder is listed once for the loads), and both arrive.
TEST(ThumbnailCacheLoads, AMissingThumbnailIsMadeAndOneInAnotherCaseIsRead)
{
    QTemporaryDir dir;
    const QString stamps = dir.path() + "/Stamp/";
    const QString photoFolder = dir.path() + "/Photo/";
    QDir().mkpath(stamps);
    QDir().mkpath(photoFolder);
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(photoFolder + "P0000001.JPG", "JPEG"));
    QImage blue(128, 96, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(stamps + "p0000002.bmp", "BMP"));

    ThumbnailCache cache;
    const auto source = [&](const QString& key) {
        return ThumbnailCache::Source{stamps + key + ".BMP", photoFolder + key + ".JPG", QString()};
    };
    for (const char* key : {"P0000001", "P0000002"})
        cache.picture(ThumbnailCache::Kind::Stamp, key, source(key));
    ASSERT_TRUE(cache.waitForIdle());
    EXPECT_TRUE(QFile::exists(stamps + "P0000001.BMP"));
    EXPECT_FALSE(QFile::exists(stamps + "P0000002.BMP")); // read where it is, not made again
    const QImage made = cache.picture(ThumbnailCache::Kind::Stamp, "P0000001", source("P0000001")).toImage();
    const QImage read = cache.picture(ThumbnailCache::Kind::Stamp, "P0000002", source("P0000002")).toImage();
    ASSERT_FALSE(made.isNull());
    ASSERT_FALSE(read.isNull());
    EXPECT_GT(qRed(made.pixel(made.width() / 2, made.height() / 2)), 200);
    EXPECT_EQ(read.pixel(read.width() / 2, read.height() / 2), qRgb(0, 0, 255));
}

} // namespace photolist_PhotoListPaneTest
using namespace photolist_PhotoListPaneTest;

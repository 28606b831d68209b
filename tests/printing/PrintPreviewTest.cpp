// The album print dialog's preview side on an album made on disk: the first pass, the refresh with its guards and
// the cancel-and-repeat of the render timer, the toolbar, page choice and zoom, the right-click page breaks, and
// printing with its page range, questions and jobs (each job its own PDF, pages counted with pdfinfo).
#include "PrintDialogFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

using namespace printdialog;

class PrintPreviewTest : public PrintDialogFixture {};

// Opening renders page 1 once, after the first pass, and saves the album once.
TEST_F(PrintPreviewTest, OpeningRendersPageOneOnceAndSavesOnce)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(4);
    AlbumPrintSettingUI& d = open();
    ASSERT_TRUE(previewSettled(d));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(d.CurrentPage(), 1);
    EXPECT_EQ(d.PageTotal(), 2);
    EXPECT_EQ(d.txtPage->text(), QStringLiteral("(1 / 2)"));
    EXPECT_EQ(d.txtPagePhoto->text(), QStringLiteral("3"));
    EXPECT_EQ(d.txtPhotoCnt->text(), QStringLiteral("4"));
    ASSERT_EQ(d.previewDocument().pageCount(), 1);
    EXPECT_EQ(pictures(d.previewDocument().pages[0]).size(), 3u);
    // The margins came from the printer, the format's slot from the printer's settings.
    EXPECT_FLOAT_EQ(album.reportStyle()->MarginTwipsTop, 1418.0f);
    EXPECT_EQ(album.reportStyle().get(), d.reportStyle().get());
    EXPECT_TRUE(seam.messages().isEmpty());
}

// "印刷写真枚数" is the number of photos the pages hold, not the pages times the cells of a page: a last page left
// part empty, a page the user began anew and a drawing in a cell of its own do not count as photos.
TEST_F(PrintPreviewTest, PrintedPhotoCountIsThePhotosOnThePages)
{
    struct Step {
        const char* name;
        QString format;
        qint16 rows;
        qint16 columns;
        int photosAdded; // to the album's photos so far
        QString sql;     // then run on the album's rows
        int pages;
        QString count;
    };
    const Step steps[] = {
        {"three a page, the last page one", LayoutFormat::ThreePhotos, 3, 1, 4, {}, 2, QStringLiteral("4")},
        {"94 photos, four a page", LayoutFormat::Free, 2, 2, 90, {}, 24, QStringLiteral("94")},
        {"a page begun anew", LayoutFormat::Free, 2, 2, 0,
         QStringLiteral("UPDATE PHOTOT SET NewPageFlg=-1 WHERE PhotoFileName='P0000002.JPG'"), 25,
         QStringLiteral("94")},
        {"a drawing in a cell of its own", LayoutFormat::Free, 2, 2, 0,
         QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, 1, 'D0000001.JPG')"), 25,
         QStringLiteral("94")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        dialog.reset();
        layout(step.format, step.rows, step.columns);
        album.reportStyle()->DraftEnabled = true;
        album.reportStyle()->DraftLarge = true;
        addPhotos(step.photosAdded, false);
        if (!step.sql.isEmpty())
            album.database()->execute(step.sql);
        AlbumPrintSettingUI& d = open();
        EXPECT_EQ(d.PageTotal(), step.pages);
        EXPECT_EQ(d.txtPhotoCnt->text(), step.count);
    }
}

// A save that fails says so; the layout keeps the new values and page 1 is shown all the same.
TEST_F(PrintPreviewTest, FailedSaveSaysSo)
{
    class FailingPersister : public AlbumPersister {
    public:
        bool SavePro(Album&, qint16) override { return false; }
    };
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(2);
    failingSave = [] { return std::make_unique<FailingPersister>(); };
    AlbumPrintSettingUI& d = open();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, QStringLiteral("印刷設定を保存できませんでした。"));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Critical);
    EXPECT_EQ(d.previewDocument().pageCount(), 1);
}

// A column count of 0: its message; nothing stored or saved, and the preview keeps its page.
TEST_F(PrintPreviewTest, InvalidColumnsChangeNothing)
{
    layout(LayoutFormat::Free, 1, 2);
    addPhotos(5);
    AlbumPrintSettingUI& d = open();
    d.RunToolbarCommand(QStringLiteral("PreviewNext"));
    ASSERT_EQ(d.CurrentPage(), 2);
    const int savesBefore = saves;
    const int shownBefore = shown;
    d.ocxPhotoCountHorizontal->selectAll();
    QTest::keyClicks(d.ocxPhotoCountHorizontal, QStringLiteral("0"));
    ASSERT_TRUE(previewSettled(d));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("1以上の数値で指定して下さい")});
    EXPECT_EQ(saves, savesBefore);
    EXPECT_EQ(shown, shownBefore);
    EXPECT_EQ(album.reportStyle()->PhotoCountHorizontal, 2);
    EXPECT_EQ(d.CurrentPage(), 2);
    EXPECT_EQ(pages(), QStringLiteral("P0000001.JPG,P0000002.JPG|P0000003.JPG,P0000004.JPG|P0000005.JPG"));
}

// The dialog chosen again for other print data (a folder of two photos in place of the album's five) after the user
// typed into it without a further click: a header (taken into the layout and saved before anything is shown anew),
// a refused number of columns (its box again, the number left in its box for the user to mend, the pages cut by the
// layout as last stored). Either way the pages of the new data are cut and page 1 is shown.
TEST_F(PrintPreviewTest, ChosenAgainTakesWhatWasTypedFirst)
{
    struct Typed {
        const char* name;
        QLineEdit* AlbumPrintSettingUI::*box;
        QString text;
        QStringList says;
        QString pages;
    };
    const Typed rows[] = {
        {"header",
         &AlbumPrintSettingUI::txtheader,
         QStringLiteral("第二工区"),
         {},
         QStringLiteral("P0000001.JPG,P0000002.JPG")},
        {"refused columns",
         &AlbumPrintSettingUI::ocxPhotoCountHorizontal,
         QStringLiteral("0"),
         {QStringLiteral("1以上の数値で指定して下さい"), QStringLiteral("1以上の数値で指定して下さい")},
         QStringLiteral("P0000001.JPG,P0000002.JPG")},
    };
    for (const Typed& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.reset();
        album.reportStyle()->PhotoChkheader = true;
        album.reportStyle()->PhotoTxtHeader = QStringLiteral("第一工区");
        layout(LayoutFormat::Free, 1, 2);
        if (album.photoList()->count() == 0)
            addPhotos(5);
        AlbumPrintSettingUI& d = open();
        seam.clear();
        QLineEdit* box = d.*row.box;
        box->selectAll();
        testsupport::typeText(box, row.text);
        const int savesBefore = saves;

        // Two of the photos, collected as the photo list's print collects them.
        PrintData chosen;
        AlbumPrintDataReader reader(*album.database());
        ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintDataKobetu(
            reader, chosen, {QStringLiteral("P0000001"), QStringLiteral("P0000002")}));
        data = std::move(chosen);
        d.ChosenAgain(QString(), false);
        ASSERT_TRUE(previewSettled(d));

        EXPECT_EQ(seam.texts(), row.says);
        EXPECT_EQ(box->text(), row.text);
        EXPECT_FALSE(d.IsAllAlbum());
        EXPECT_EQ(pages(), row.pages);
        EXPECT_EQ(d.PageTotal(), 1);
        if (row.says.isEmpty()) {
            EXPECT_EQ(album.reportStyle()->PhotoTxtHeader, row.text);
            EXPECT_EQ(saves, savesBefore + 1);
        } else {
            EXPECT_EQ(album.reportStyle()->PhotoCountHorizontal, 2);
            EXPECT_EQ(saves, savesBefore);
        }
    }
}

// A check box changed while a timer render runs (clicked from the render's per-cell yield) cancels the render:
// its remaining cells are skipped, and page 1 is rendered again exactly once, with the change.
TEST_F(PrintPreviewTest, ChangeDuringRenderCancelsAndRendersAgainOnce)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(3);
    AlbumPrintSettingUI& d = open();
    ASSERT_TRUE(previewSettled(d));
    const int savesBefore = saves;
    std::vector<size_t> picturesShown;
    QObject::connect(&d, &AlbumPrintSettingUI::previewShown, [&] {
        picturesShown.push_back(pictures(d.previewDocument().pages.at(0)).size());
    });
    bool armed = true;
    d.renderer().yield = [&] {
        if (armed && d.PreviewInTask()) {
            armed = false;
            d.ChkPriFrame->click();
        }
        QCoreApplication::processEvents();
    };
    d.setAlbum(&album); // schedules a render through the render timer
    ASSERT_TRUE(waitFor([&] { return picturesShown.size() >= 2; }));
    ASSERT_TRUE(previewSettled(d));
    ASSERT_EQ(picturesShown.size(), 2u);
    EXPECT_EQ(picturesShown[0], 1u); // the cancelled render drew its first cell only
    EXPECT_EQ(picturesShown[1], 3u);
    EXPECT_EQ(saves, savesBefore + 1);
    EXPECT_TRUE(album.reportStyle()->PhotoChkPriFrame);
    EXPECT_FALSE(opsOf<RectanglePageOp>(d.previewDocument().pages.at(0)).empty());
    EXPECT_FALSE(d.PreviewInTask());
    EXPECT_FALSE(d.PreviewCancel());
}

// A page asked for during a render (from its yield) follows the render instead of running inside it; so does a
// print.
TEST_F(PrintPreviewTest, CommandsDuringARenderFollowIt)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(7);
    AlbumPrintSettingUI& d = open();
    RecordingSink sink;
    d.setPrintSink(&sink);
    answerPrintDialog();
    bool armed = true;
    d.renderer().yield = [&] {
        if (armed && d.PreviewInTask()) {
            armed = false;
            d.RunToolbarCommand(QStringLiteral("PreviewNext"));
            d.Command_Print();
            EXPECT_TRUE(sink.jobs.isEmpty()); // not yet
        }
        QCoreApplication::processEvents();
    };
    d.setAlbum(&album);
    ASSERT_TRUE(waitFor([&] { return !armed && d.CurrentPage() == 2 && !sink.jobs.isEmpty(); }));
    ASSERT_EQ(d.previewDocument().pageCount(), 1);
    EXPECT_EQ(pictures(d.previewDocument().pages[0]).front().tag, QStringLiteral("P0000004.JPG,1"));
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0], (QList<int>{1, 2, 3}));
    EXPECT_FALSE(d.PreviewCancel());
}

// The toolbar: one page disables all navigation; the last page disables "PreviewNext" and "PreviewLast"; the page
// choice and the zoom.
TEST_F(PrintPreviewTest, ToolbarNavigationAndZoom)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(7);
    AlbumPrintSettingUI& d = open();
    EXPECT_EQ(navigation(), QStringLiteral("00111"));
    action("PreviewLast")->trigger();
    EXPECT_EQ(d.CurrentPage(), 3);
    EXPECT_EQ(navigation(), QStringLiteral("11100"));
    EXPECT_EQ(d.txtPage->text(), QStringLiteral("(3 / 3)"));
    ASSERT_EQ(d.previewDocument().pageCount(), 1);
    EXPECT_EQ(pictures(d.previewDocument().pages[0]).front().tag, QStringLiteral("P0000007.JPG,1"));
    action("PreviewPrevious")->trigger();
    EXPECT_EQ(d.CurrentPage(), 2);
    EXPECT_EQ(navigation(), QStringLiteral("11111"));
    action("PreviewTop")->trigger();
    EXPECT_EQ(d.CurrentPage(), 1);

    QList<QPair<int, int>> asked;
    d.setPageChooser([&](int page, int count) -> std::optional<int> {
        asked.append({page, count});
        return 3;
    });
    action("SelectPage")->trigger();
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{1, 3}}));
    EXPECT_EQ(d.CurrentPage(), 3);
    d.setPageChooser([](int, int) -> std::optional<int> { return std::nullopt; });
    action("SelectPage")->trigger();
    EXPECT_EQ(d.CurrentPage(), 3);

    EXPECT_EQ(d.ZoomMode(), 3);
    action("Zoom")->trigger();
    EXPECT_EQ(d.ZoomMode(), 4);
    EXPECT_EQ(action("Zoom")->text(), QStringLiteral("縮小"));
    EXPECT_EQ(action("Zoom")->property("image").toString(), QStringLiteral("ZoomOut"));
    action("Zoom")->trigger();
    EXPECT_EQ(d.ZoomMode(), 3);
    EXPECT_EQ(action("Zoom")->text(), QStringLiteral("拡大"));
    action("Zoom")->trigger();
    action("cross")->trigger();
    EXPECT_EQ(d.ZoomMode(), 3);
    EXPECT_EQ(action("Zoom")->property("image").toString(), QStringLiteral("ZoomIn"));
}

// Flipping through without a pause: while page 1 is shown the pictures of the next three pages are decoded ahead, so
// that each of them is shown from what was decoded, even with its file changed by then (to all blue); the page after
// them, decoded after the change, shows the blue pictures.
TEST_F(PrintPreviewTest, NextPagesAreDecodedAhead)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(15);
    AlbumPrintSettingUI& d = open();
    ASSERT_TRUE(waitFor([this] { return shown > 0; }));
    QThreadPool::globalInstance()->waitForDone();
    QImage blue(80, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    for (int n = 4; n <= 15; ++n)
        fixtures::writeImage(album.photoList()->PhotoFolder() + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0')),
                             blue, "JPEG");
    for (int page = 2; page <= 5; ++page) {
        QTest::mouseClick(d.ocxToolbar->widgetForAction(action("PreviewNext")), Qt::LeftButton);
        ASSERT_EQ(d.CurrentPage(), page);
        QCoreApplication::processEvents();
        const QImage screen = d.previewView()->viewport()->grab().toImage();
        const std::vector<PicturePageOp> boxes = pictures(d.previewDocument().pages.at(0));
        ASSERT_EQ(boxes.size(), 3u) << page;
        for (const PicturePageOp& box : boxes) {
            // The upper half of the picture is red.
            const QRgb colour =
                screen.pixel(d.PreviewPointAt(QPointF(box.box.center().x(), box.box.top() + box.box.height() / 4)));
            EXPECT_EQ(fixtures::isReddish(colour), page < 5) << page << " " << qPrintable(box.file);
        }
    }
}

TEST_F(PrintPreviewTest, OnePageDisablesAllNavigation)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(2);
    open();
    EXPECT_EQ(navigation(), QStringLiteral("00000"));
}

// "改ページ" on a photo of page 2 writes its flag at once, cuts the pages again and shows page 3.
TEST_F(PrintPreviewTest, PageBreakOnPageTwo)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(7);
    AlbumPrintSettingUI& d = open();
    d.RunToolbarCommand(QStringLiteral("PreviewNext"));
    const std::vector<PicturePageOp> pics = pictures(d.previewDocument().pages.at(0));
    ASSERT_EQ(pics.size(), 3u);
    ASSERT_EQ(pics[1].tag, QStringLiteral("P0000005.JPG,0"));
    rightClick(pics[1].box.center());
    EXPECT_TRUE(d.mnuPopUp->isVisible());
    EXPECT_EQ(d.ClickedPhotoFile(), QStringLiteral("P0000005.JPG"));
    d.mnuPopUp->hide();
    d.mnuNewPage->trigger();
    EXPECT_EQ(column(QStringLiteral("SELECT NewPageFlg FROM PHOTOT WHERE PhotoFileName='P0000005.JPG'")),
              QStringList{QStringLiteral("-1")});
    EXPECT_EQ(pages(), QStringLiteral("P0000001.JPG,P0000002.JPG,P0000003.JPG|P0000004.JPG|P0000005.JPG,P0000006.JPG,P0000007.JPG"));
    EXPECT_EQ(d.CurrentPage(), 3);
    EXPECT_EQ(pictures(d.previewDocument().pages.at(0)).front().tag, QStringLiteral("P0000005.JPG,1"));
    EXPECT_EQ(navigation(), QStringLiteral("11100"));
}

// "改ページ解除" on a photo of page 1 clears its flag and shows page 1.
TEST_F(PrintPreviewTest, PageBreakRemovedOnPageOne)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    addPhotos(4);
    album.database()->execute(QStringLiteral("UPDATE PHOTOT SET NewPageFlg=-1 WHERE PhotoFileName='P0000001.JPG'"));
    AlbumPrintSettingUI& d = open();
    const std::vector<PicturePageOp> pics = pictures(d.previewDocument().pages.at(0));
    ASSERT_FALSE(pics.empty());
    rightClick(pics[0].box.center());
    ASSERT_EQ(d.ClickedPhotoFile(), QStringLiteral("P0000001.JPG"));
    d.mnuPopUp->hide();
    d.mnuDelNewPage->trigger();
    EXPECT_EQ(column(QStringLiteral("SELECT NewPageFlg FROM PHOTOT WHERE PhotoFileName='P0000001.JPG'")),
              QStringList{QStringLiteral("0")});
    EXPECT_FALSE(data.PrintPhotoList.front().NewPageFlg);
    EXPECT_EQ(pages(), QStringLiteral("P0000001.JPG,P0000002.JPG,P0000003.JPG|P0000004.JPG"));
    EXPECT_EQ(d.CurrentPage(), 1);
}

// A drawing's picture (a drawing in a cell of its own) and the page's margin give no menu.
TEST_F(PrintPreviewTest, NoMenuOnDrawingOrMargin)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    album.reportStyle()->DraftEnabled = true;
    album.reportStyle()->DraftLarge = true;
    addPhotos(1);
    fixtures::writeImage(album.photoList()->DraftFolder() + QStringLiteral("D0000001.JPG"),
                         fixtures::twoColourImage(60, 80), "JPEG");
    album.database()->execute(QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, 1, 'D0000001.JPG')"));
    AlbumPrintSettingUI& d = open();
    const std::vector<PicturePageOp> pics = pictures(d.previewDocument().pages.at(0));
    ASSERT_EQ(pics.size(), 2u);
    ASSERT_EQ(pics[1].tag, QStringLiteral("D0000001.JPG,0"));
    rightClick(pics[1].box.center());
    EXPECT_FALSE(d.mnuPopUp->isVisible());
    rightClick(QPointF(300, 300));
    EXPECT_FALSE(d.mnuPopUp->isVisible());
    EXPECT_TRUE(d.ClickedPhotoFile().isEmpty());
    rightClick(pics[0].box.center());
    EXPECT_TRUE(d.mnuPopUp->isVisible());
    d.mnuPopUp->hide();
}

// 99 pages ask nothing, 100 pages ask (No prints nothing), and printing in jobs never asks.
TEST_F(PrintPreviewTest, HundredPagesAsk)
{
    layout(LayoutFormat::Free, 1, 1);
    addPhotos(100, false);
    AlbumPrintSettingUI& d = open(false);
    RecordingSink sink;
    d.setPrintSink(&sink);
    d.SetPreview(0, 1, 1, 1);

    answerPrintDialog(1, 99);
    d.Command_Print();
    EXPECT_TRUE(seam.messages().isEmpty());
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].size(), 99);

    sink.jobs.clear();
    answerPrintDialog();
    seam.answer(MsgResult::No);
    d.Command_Print();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().text.startsWith(QStringLiteral("印刷枚数が100ページを超えています。\r")));
    EXPECT_TRUE(sink.jobs.isEmpty());

    seam.clear();
    album.reportStyle()->PrintOnePageSpool = true;
    album.reportStyle()->PrintJobPage = 50;
    answerPrintDialog();
    d.Command_Print();
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(sink.jobs.size(), 2);
}

// Printing in jobs of three pages: pages 1 to 7 go out as three PDFs of 3, 3 and 1 pages.
TEST_F(PrintPreviewTest, JobsOfThreePages)
{
    layout(LayoutFormat::Free, 1, 1);
    album.reportStyle()->PrintOnePageSpool = true;
    album.reportStyle()->PrintJobPage = 3;
    addPhotos(7);
    AlbumPrintSettingUI& d = open(false);
    PdfPerJobSink sink(state.dir());
    d.setPrintSink(&sink);
    d.SetPreview(0, 1, 1, 1);
    answerPrintDialog();
    d.Command_Print();
    ASSERT_EQ(sink.files.size(), 3);
    EXPECT_EQ(testsupport::pdfPageCount(sink.files[0]), 3);
    EXPECT_EQ(testsupport::pdfPageCount(sink.files[1]), 3);
    EXPECT_EQ(testsupport::pdfPageCount(sink.files[2]), 1);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Pages 4 to 6 print as one three-page document numbered 4 to 6; the preview keeps its page.
TEST_F(PrintPreviewTest, PageRangeKeepsItsNumbers)
{
    layout(LayoutFormat::Free, 1, 1);
    album.reportStyle()->PageNPosition1 = 10; // millimetres from the bottom edge
    addPhotos(7);
    AlbumPrintSettingUI& d = open();
    d.RunToolbarCommand(QStringLiteral("PreviewNext"));
    PdfPerJobSink sink(state.dir());
    d.setPrintSink(&sink);
    answerPrintDialog(4, 6);
    d.Command_Print();
    ASSERT_EQ(sink.files.size(), 1);
    EXPECT_EQ(testsupport::pdfPageCount(sink.files[0]), 3);
    const PageDocument& printed = d.offscreenDocument();
    ASSERT_EQ(printed.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(printed.pages[size_t(i)].footer.centre.trimmed(), QString::number(4 + i));
        EXPECT_NEAR(printed.pages[size_t(i)].footer.distance, 567, 0.01); // the page-number distance prints too
    }
    EXPECT_EQ(pictures(printed.pages[0]).front().tag, QStringLiteral("P0000004.JPG,1"));
    EXPECT_EQ(d.CurrentPage(), 2);
    EXPECT_EQ(pictures(d.previewDocument().pages.at(0)).front().tag, QStringLiteral("P0000002.JPG,1"));
    ASSERT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_EQ(seam.printerDialogs().first().minPage, 1);
    EXPECT_EQ(seam.printerDialogs().first().maxPage, 7);
}

// A cancelled print dialog renders and prints nothing; an empty page list prints nothing after its message; a
// sink that fails says so once.
TEST_F(PrintPreviewTest, CancelledEmptyAndFailedPrints)
{
    layout(LayoutFormat::Free, 1, 1);
    album.reportStyle()->PrintOnePageSpool = true;
    album.reportStyle()->PrintJobPage = 1;
    addPhotos(3);
    AlbumPrintSettingUI& d = open(false);
    RecordingSink sink;
    d.setPrintSink(&sink);
    d.SetPreview(0, 1, 1, 1);

    d.Command_Print(); // no answer: the dialog is cancelled
    EXPECT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_TRUE(sink.jobs.isEmpty());
    EXPECT_EQ(d.offscreenDocument().pageCount(), 0);

    sink.failAtPage = 1;
    answerPrintDialog();
    d.Command_Print();
    EXPECT_EQ(sink.jobs.size(), 2); // the failing job is the last one sent
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().text.startsWith(QStringLiteral("印刷できませんでした。")));
    EXPECT_TRUE(seam.messages().first().text.contains(QStringLiteral("試験プリンタ")));

    seam.clear();
    sink.jobs.clear();
    album.database()->execute(QStringLiteral("UPDATE PHOTOT SET PrintFlg=0"));
    AlbumPrintDataReader reader(*album.database());
    ASSERT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, -999));
    d.Command_Print();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("印刷対象の写真がありません。")});
    EXPECT_TRUE(seam.printerDialogs().isEmpty());
    EXPECT_TRUE(sink.jobs.isEmpty());
}

// The direct print: the window loaded and not shown, page 1 rendered, then printed on its own printer.
TEST_F(PrintPreviewTest, DirectPrintWithoutShowingTheWindow)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    album.reportStyle()->PhotoPropertyListEnabled = true;
    addPhotos(5);
    AlbumPrintSettingUI& d = open(false);
    d.setPreviewCancel(false);
    d.SetPreview(0, 1, 1, 1);
    const QString pdf = state.dir() + QStringLiteral("/direct.pdf");
    answerPrintDialog(0, 0, pdf);
    d.Command_Print();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 2);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A print to the file the print dialog chose, with the style printing in jobs of two pages, holds every page: the
// file takes the print in one job (a job begins its file anew), and an older file of that name is replaced once the
// print is whole.
TEST_F(PrintPreviewTest, APrintToAFileHoldsEveryPageInOneJob)
{
    layout(LayoutFormat::Free, 1, 1);
    album.reportStyle()->PrintOnePageSpool = true;
    album.reportStyle()->PrintJobPage = 2;
    addPhotos(5);
    AlbumPrintSettingUI& d = open();
    const QString pdf = state.dir() + QStringLiteral("/写真帳.pdf");
    testsupport::writeFile(pdf, "old");
    answerPrintDialog(0, 0, pdf);
    d.ocxCommandPrint->click();
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 5);
    EXPECT_EQ(QDir(state.dir()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("写真帳.pdf")});
    EXPECT_EQ(d.printer()->outputFileName(), pdf);
}

} // namespace

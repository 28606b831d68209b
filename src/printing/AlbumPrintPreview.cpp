// The preview side of the album print dialog (AlbumPrintSettingUI): when the settings are stored and the album
// saved, the pagination, the renders into the preview and the off-screen document, the render timer with its
// cancel-and-repeat, the preview's toolbar, zoom and right-click page breaks, and printing.
#include "printing/AlbumPrintSettingUI.h"

#include "album/Album.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumPersisterQma.h"
#include "album/ReportStyle.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PagePainter.h"
#include "common/PictureCache.h"
#include "common/Twips.h"
#include "printing/AlbumPageDataReader.h"
#include "printing/PrintOutputWork.h"
#include "printing/PrinterPrintSink.h"
#include "printing/frm_SelectPage.h"
#include "printing/mdl_PrintSetting.h"
#include "ui/FormHelpers.h"
#include "ui/PdfPrinter.h"
#include "ui/frm_Progress.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

namespace {

const QString kZoomKey = QStringLiteral("Zoom");
const QString kSaveFailedText = QStringLiteral("印刷設定を保存できませんでした。");

// The page settings of a printer a print dialog may change and a print must be rendered again for.
struct PageSettings {
    // The default size id and orientation only stand until pageSettings fills every member from a
    // printer's layout.
    QPageSize::PageSizeId paper = QPageSize::Custom;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QRectF paperRect;
    QMarginsF margins;
    // Defaulted equality compares all four members, so a change of size id, orientation, full
    // rectangle or margins alone is enough for Command_Print to render the chosen range again.
    bool operator==(const PageSettings&) const = default;
};

// Rectangle and margins are both read in points, so the settings noted before the print dialog and
// those read after it are compared in the same unit whatever the printer's resolution.
PageSettings pageSettings(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    return {layout.pageSize().id(), layout.orientation(), layout.fullRect(QPageLayout::Point),
            layout.margins(QPageLayout::Point)};
}

// The pages whose pictures are decoded ahead of the page shown, and the preview's pictures kept: those of this page,
// of the pages ahead and of a few pages before, as many as six to a page.
constexpr int kPagesAhead = 3;
// Six pictures to a page times the page shown, the three ahead and one more page: 6 * (3 + 2) = 30
// pictures held by the preview's cache.
constexpr int kPicturesKept = 6 * (kPagesAhead + 2);

// Whole twips of a length in points.
double wholeTwips(double points)
{
    // Rounded to a whole number so a margin read from the printer in points is stored in the
    // report style without a fractional twip.
    return std::round(points * twips::kPerPoint);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Building

void AlbumPrintSettingUI::buildPreview()
{
    // One page at a time, fitted to the widget; setZoom later switches between fitting and the
    // paper's real size.
    ocxVsPrinter->setViewMode(QPrintPreviewWidget::SinglePageView);
    ocxVsPrinter->fitInView();
    // Every updatePreview of the widget comes back through paintPreview, which paints the
    // renderer's preview document.
    connect(ocxVsPrinter, &QPrintPreviewWidget::paintRequested, this, &AlbumPrintSettingUI::paintPreview);
    // The dialog's own eventFilter receives the viewport's mouse events, which is how a right
    // click on a page can reach previewMousePress.
    if (QGraphicsView* view = previewView())
        view->viewport()->installEventFilter(this);

    struct Button {
        const char* key;
        QString caption;
        QString icon;
    };
    // Each key becomes the action's object name: UpdatePreviewToolbar and setZoom find the actions
    // by it and RunToolbarCommand dispatches on it. The order here is the order on the toolbar.
    const Button buttons[] = {
        {"PreviewTop", QStringLiteral("先頭ページ"), QStringLiteral("go-first")},
        {"PreviewPrevious", QStringLiteral("前ページ"), QStringLiteral("go-previous")},
        {"SelectPage", QStringLiteral("ページ指定"), QStringLiteral("go-jump")},
        {"PreviewNext", QStringLiteral("次ページ"), QStringLiteral("go-next")},
        {"PreviewLast", QStringLiteral("最終ページ"), QStringLiteral("go-last")},
        {"Zoom", QStringLiteral("拡大"), QStringLiteral("zoom-in")},
        {"cross", QStringLiteral("全体表示"), QStringLiteral("zoom-fit-best")},
    };
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* action = ocxToolbar->addAction(QIcon::fromTheme(b.icon), b.caption);
        action->setObjectName(key);
        // The key is captured by value; each click goes through RunToolbarCommand, which defers
        // the command while a render runs.
        connect(action, &QAction::triggered, this, [this, key] { RunToolbarCommand(key); });
    }
    // Mode 3 fits the page in view; any mode other than 4 does.
    setZoom(3);

    // previewMousePress pops this menu up after noting the clicked photo; its two actions set or
    // clear that photo's page break.
    mnuPopUp = new QMenu(this);
    mnuNewPage = mnuPopUp->addAction(QStringLiteral("改ページ"));
    mnuDelNewPage = mnuPopUp->addAction(QStringLiteral("改ページ解除"));
    connect(mnuNewPage, &QAction::triggered, this, [this] { pageBreak(true); });
    connect(mnuDelNewPage, &QAction::triggered, this, [this] { pageBreak(false); });

    // Shared by paintPreview, which takes pictures decoded ahead from it, and prefetchNextPages,
    // which fills it.
    m_pictureCache = std::make_unique<PictureCache>(kPicturesKept);
    // ocxTimer1 fires firstPass once: firstPass stops it first thing, and showEvent restarts it
    // with no delay when the window appears in phase 1.
    ocxTimer1 = new QTimer(this);
    ocxTimer1->setInterval(100);
    connect(ocxTimer1, &QTimer::timeout, this, &AlbumPrintSettingUI::firstPass);
    ocxTimer1->start();
    // The render timer is not started here. ScheduleRender starts it, and QTimer::start restarts a
    // running interval, so settings changed three times within 100 ms lead to a single render at
    // the end.
    ocxTimer = new QTimer(this);
    ocxTimer->setInterval(100);
    connect(ocxTimer, &QTimer::timeout, this, &AlbumPrintSettingUI::renderTimerTick);

    // PreviewRenew asks this factory for a persister each time it saves the album, with the album
    // file path as its connection string.
    m_persisterFactory = [](const QString& albumFilePath) -> std::unique_ptr<AlbumPersister> {
        auto persister = std::make_unique<AlbumPersisterQma>();
        persister->setConnectionString(albumFilePath);
        return persister;
    };
    // ChoosePreviewPage calls this with the current page and the page total; nullopt stands for a
    // cancelled window.
    m_pageChooser = [this](int page, int pageCount) -> std::optional<int> {
        frm_SelectPage window(page, pageCount, this);
        if (window.exec() != QDialog::Accepted)
            return std::nullopt;
        return window.SelectedPageNo();
    };
}

void AlbumPrintSettingUI::showEvent(QShowEvent* event)
{
    // The base class's show handling runs before the timer is rushed.
    QDialog::showEvent(event);
    // The window is up: page 1 need not wait for the rest of the timer's interval.
    if (m_loadPhase == 1 && ocxTimer1->isActive())
        ocxTimer1->start(0);
}

QGraphicsView* AlbumPrintSettingUI::previewView() const
{
    // QPrintPreviewWidget draws its pages in an internal QGraphicsView; null when the widget
    // itself is missing.
    return ocxVsPrinter ? ocxVsPrinter->findChild<QGraphicsView*>() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Refresh

void AlbumPrintSettingUI::firstPass()
{
    // Stopped before anything else so the pass runs only once, even when it returns early.
    ocxTimer1->stop();
    if (m_loadPhase != 1 || m_unloaded)
        return;
    // The first pass renders page 1 itself: a render scheduled before it is taken over.
    ocxTimer->stop();
    // Stores and checks the controls' settings and cuts the pages before page 1 is drawn; phase 2
    // afterwards opens RePreview and ChosenAgain.
    PreviewRenew();
    RenderFirstPage();
    UpdatePreviewToolbar();
    m_loadPhase = 2;
}

void AlbumPrintSettingUI::RePreview()
{
    // RePreview does nothing before the first pass, while a guard is set or after the dialog has
    // been unloaded.
    if (m_loadPhase != 2 || m_refreshGuard || m_unloaded)
        return;
    // PreviewRenew emits a signal and saves the album, either of which may lead back here; the
    // busy flag stops a nested refresh.
    if (m_refreshBusy)
        return;
    m_refreshBusy = true;
    const bool renewed = PreviewRenew();
    // Settings that fail their checks change nothing: the preview keeps its page.
    if (renewed || !m_settingsInvalid) {
        // Read before setReportStyle and setAlbum, which may schedule a render; only a render
        // scheduled by them is stopped below, never one that was already waiting.
        const bool timerWasRunning = ocxTimer->isActive();
        if (m_album) {
            setReportStyle(m_album->reportStyle());
            setAlbum(m_album);
        }
        if (paginate()) {
            const bool rendered = RenderFirstPage();
            UpdatePreviewToolbar();
            // Page 1 has just been rendered: the render the album's setting scheduled would only repeat it.
            if (rendered && !timerWasRunning && !m_previewInTask)
                ocxTimer->stop();
        }
    }
    // Cleared on every path that set it, so the next RePreview is not turned away.
    m_refreshBusy = false;
}

void AlbumPrintSettingUI::ChosenAgain(const QString& targetFolder, bool allAlbum)
{
    setTargetFolder(targetFolder);
    setIsAllAlbum(allAlbum);
    // Before the first pass nothing was taken from the controls yet: the first pass stores them and cuts the pages.
    if (m_loadPhase != 2 || m_unloaded)
        return;
    RePreview();
    // When the settings failed their checks RePreview rendered nothing, yet the new folder or
    // all-album choice changes the pages, so they are cut and page 1 drawn anyway.
    if (m_settingsInvalid && paginate()) {
        RenderFirstPage();
        UpdatePreviewToolbar();
    }
}

bool AlbumPrintSettingUI::PreviewRenew()
{
    // Reset on each call so a failed check does not outlive settings that have since been
    // corrected.
    m_settingsInvalid = false;
    if (!ValidateSettings()) {
        m_settingsInvalid = true;
        return false;
    }
    if (!m_reportStyle)
        return false;
    ReportStyle& r = *m_reportStyle;
    // Margins come only from the printer chosen in the controls; without one the report style
    // keeps its stored margins.
    if (const QPrinter* printer = m_control.printer) {
        const QMarginsF m = printer->pageLayout().margins(QPageLayout::Point);
        r.MarginTwipsTop = float(wholeTwips(m.top()));
        r.MarginTwipsLeft = float(wholeTwips(m.left()));
        r.MarginTwipsBottom = float(wholeTwips(m.bottom()));
        r.MarginTwipsRight = float(wholeTwips(m.right()));
        // The four margins go to the diagnostic log only when a log file is open.
        if (Glob().LogFileNo > 0) {
            const QString tag = QStringLiteral("[PreviewRenew]");
            WriteDiagnosticLog(tag + QStringLiteral("MarginTop") + QString::number(r.MarginTwipsTop));
            WriteDiagnosticLog(tag + QStringLiteral("MarginLeft") + QString::number(r.MarginTwipsLeft));
            WriteDiagnosticLog(tag + QStringLiteral("MarginBottom") + QString::number(r.MarginTwipsBottom));
            WriteDiagnosticLog(tag + QStringLiteral("MarginRight") + QString::number(r.MarginTwipsRight));
        }
    }
    // The style is stored and listeners told before pagination, so the pages are cut from the
    // settings just stored.
    StoreReportStyle();
    emit previewRefreshRequested();
    if (!paginate())
        return false;
    // A negative slot means the format has no print style slot and nothing is captured.
    const int slot = FindPrintStyleSlot(r, r.FormatName);
    if (slot >= 0)
        CapturePrintStyleSlot(r, slot, m_control);
    if (m_album) {
        bool saved = false;
        // Only AppError is caught and treated as a failed save; a missing persister also counts as
        // not saved. Either way the user is told, yet the renew still returns true.
        try {
            const std::unique_ptr<AlbumPersister> persister = m_persisterFactory(m_context.albumFilePath);
            m_album->setReportStyle(m_reportStyle);
            saved = persister && m_album->SavePro(*persister, 0);
        } catch (const AppError&) {
            saved = false;
        }
        if (!saved)
            MsgBox(kSaveFailedText, MB::OKOnly | MB::Critical);
    }
    return true;
}

bool AlbumPrintSettingUI::paginate()
{
    // Without print data or a report style nothing can be paginated and callers skip their render.
    if (!m_printData || !m_reportStyle)
        return false;
    // An empty photo folder is passed when there is no album or it has no photo list.
    const QString photoFolder = m_album && m_album->photoList() ? m_album->photoList()->PhotoFolder() : QString();
    return mdl_PrintSetting::CreatePagePhotoData(*m_printData, *m_reportStyle, photoFolder);
}

// ---------------------------------------------------------------------------------------------------------------
// Rendering

void AlbumPrintSettingUI::ScheduleRender()
{
    // A render already running is cancelled and another requested; renderTimerTick restarts the
    // timer once it returns, so the latest settings are drawn.
    if (m_previewInTask) {
        m_renderer.PreviewCancel = true;
        m_renderAgain = true;
    } else if (ocxTimer) {
        ocxTimer->start();
    }
    // Set on every call, so a scheduled render always goes to the preview rather than off-screen.
    m_renderer.RenderToPreview = true;
}

void AlbumPrintSettingUI::renderTimerTick()
{
    // A tick arriving while a render yields to events is ignored; the render in progress covers
    // it.
    if (m_previewInTask)
        return;
    m_previewInTask = true;
    // Cleared before and after the render, so a cancel meant for this render does not stop the
    // next one.
    m_renderer.PreviewCancel = false;
    ocxTimer->stop();
    setBusy(true);
    RenderFirstPage();
    m_previewInTask = false;
    m_renderer.PreviewCancel = false;
    setBusy(false);
    // ScheduleRender asked for a render while this one ran: the timer runs again and the newer
    // settings are drawn 100 ms later.
    if (m_renderAgain) {
        m_renderAgain = false;
        ocxTimer->start();
    }
}

bool AlbumPrintSettingUI::RenderFirstPage()
{
    // Returning false here tells RePreview nothing was drawn, so it leaves a scheduled render in
    // place.
    if (m_firstPageBusy)
        return false;
    m_firstPageBusy = true;
    updateSources();
    ocxVsPrinter_BeforeHeader();
    ocxVsPrinter_BeforeFooter();
    ocxVSPrintDmy_BeforeHeader();
    ocxVSPrintDmy_BeforeFooter();
    if (m_printData && !m_printData->PrintPageList.empty()) {
        // Mode 0 renders without the progress window: page 1 only, shown as page 1.
        SetPreview(0, 1, 1, 1);
    } else {
        // With nothing to print, the check runs for its own effect; its result is not used.
        if (m_printData && m_reportStyle)
            mdl_PrintSetting::CheckSomethingToPrint(*m_printData);
        m_renderer.preview.document.clear();
        m_renderer.PageTotal = 0;
        m_renderer.CurrentPage = 1;
        ocxVsPrinter->updatePreview();
        // Zero pages shown as "(1 / 0)", matching PageTotal 0 and CurrentPage 1 just set.
        txtPage->setText(QStringLiteral("(1 / 0)"));
    }
    // The photo count is shown as zero whenever no page was rendered.
    setPreviewPhotoCount(m_printData && m_renderer.PageTotal > 0 ? m_printData->PrintedPhotoCount : 0);
    m_firstPageBusy = false;
    return true;
}

void AlbumPrintSettingUI::updateSources()
{
    AlbumPageSources& s = m_renderer.sources;
    s.printData = m_printData;
    // The dialog's report style is preferred; the album's own is the fallback, and null when there
    // is neither.
    s.style = m_reportStyle ? m_reportStyle : (m_album ? m_album->reportStyle() : nullptr);
    // Folder fields are written only when album and photo list exist; otherwise they keep the
    // values from an earlier call.
    if (m_album) {
        if (m_album->photoList()) {
            s.photoFolder = m_album->photoList()->PhotoFolder();
            s.draftFolder = m_album->photoList()->DraftFolder();
        }
        s.templateFolder = m_album->TemplateFolder();
        s.templateName = m_album->TemplateName();
        s.albumFolder = m_album->AlbumFolder();
    }
    s.albumTitleName = QFileInfo(m_context.albumFilePath).completeBaseName();
    s.generalAlbum = m_context.isGeneralAlbum;
    // The page reader is made once, on the first call that finds a database, and reused after.
    if (!m_pageReader && m_context.database)
        m_pageReader = std::make_unique<AlbumPageDataReader>(*m_context.database);
    s.reader = m_pageReader.get();
    s.formatListText = cmbFomat->currentText();
}

void AlbumPrintSettingUI::prepareTarget(PageTarget& target)
{
    // The printer chosen in the controls when there is one, otherwise the dialog's own printer,
    // decides the paper of the page target.
    const QPrinter* printer = m_control.printer ? m_control.printer : m_printer.get();
    SetDocumentPaper(target.document, *printer);
    target.headerDistance = m_control.HeaderDistance;
    target.footerDistance = m_control.FooterDistance;
}

ProgressSink* AlbumPrintSettingUI::progressSink()
{
    // An injected sink takes precedence; otherwise one progress window is made on first need and
    // kept for the dialog's life.
    if (m_progressSink)
        return m_progressSink;
    if (!m_progressWindow)
        m_progressWindow = std::make_unique<frm_Progress>(this);
    return m_progressWindow.get();
}

void AlbumPrintSettingUI::SetPreview(int mode, int from, int to, int display)
{
    // This is the only place where a running render makes SetPreview defer itself instead of
    // nesting.
    if (m_renderDepth > 0) {
        // Asked for from a yield of a running render (a click meanwhile): renders never run inside one another; the
        // running one stops and this one follows it.
        StopPreviewThen([this, mode, from, to, display] { SetPreview(mode, from, to, display); });
        return;
    }
    ++m_renderDepth;
    // Both values are read before the render, which may move CurrentPage; an off-screen render
    // gets the preview's page back afterwards.
    const bool toPreview = m_renderer.RenderToPreview;
    const int previewPage = m_renderer.CurrentPage;
    // Mode 1 (used for whole off-screen outputs) reports to the progress sink; every other mode
    // renders without progress.
    if (mode == 1) {
        m_renderer.progress = progressSink();
    } else {
        m_renderer.progress = nullptr;
    }
    updateSources();
    prepareTarget(m_renderer.target());
    UpdatePreviewToolbar();
    // The Board format gets no page label and no prefetch.
    const bool board = m_renderer.sources.style && m_renderer.sources.style->FormatName == LayoutFormat::Board;
    m_renderer.SetPreview(mode, from, to, display);
    if (toPreview) {
        ocxVsPrinter->updatePreview();
        // The preview widget's page 1 is the first page of the document just rendered.
        ocxVsPrinter->setCurrentPage(1);
        if (!board)
            txtPage->setText(QStringLiteral("(%1 / %2)").arg(m_renderer.CurrentPage).arg(m_renderer.PageTotal));
        emit previewShown();
        // Pictures of the following pages are decoded ahead only when a single page was rendered.
        if (!board && from == to)
            prefetchNextPages();
    } else {
        // An off-screen render leaves the preview as it was: CurrentPage goes on naming the page it shows.
        m_renderer.CurrentPage = previewPage;
    }
    --m_renderDepth;
    // Deferred commands run only when the outermost render has returned.
    if (m_renderDepth == 0)
        runDeferred();
}

void AlbumPrintSettingUI::paintPreview(QPrinter* printer)
{
    // Every page of the preview document is painted, with a new printer page between each two.
    QPainter painter(printer);
    const PageDocument& document = m_renderer.preview.document;
    // Pictures at the screen's resolution: the preview shows the page at most at its real size. Those of a page
    // decoded ahead are taken from the cache.
    PagePaintOptions options;
    options.pictureDpi = previewPictureDpi();
    options.pictures = m_pictureCache.get();
    const PagePainter pagePainter(options);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            printer->newPage();
        pagePainter.paint(painter, document, i);
    }
}

double AlbumPrintSettingUI::previewPictureDpi() const
{
    // Logical dots per inch times the device pixel ratio: 96 × 2 = 192 on a doubled-resolution
    // screen, so pictures stay sharp there.
    return ocxVsPrinter->logicalDpiX() * ocxVsPrinter->devicePixelRatioF();
}

void AlbumPrintSettingUI::prefetchNextPages()
{
    const PageDocument& shown = m_renderer.preview.document;
    const int current = m_renderer.CurrentPage;
    const int pages = m_printData ? int(m_printData->PrintPageList.size()) : 0;
    // Only for a single shown page that is not the last; with 10 pages and page 9 shown the loop
    // below covers page 10 alone, since it stops at min(10, 9 + 3).
    if (shown.pageCount() != 1 || current < 1 || current >= pages)
        return;
    // CurrentPage counts from 1 and the list from 0, so this is the page shown; n below starts at
    // the page after it.
    const PrintPageRecord& page = m_printData->PrintPageList[size_t(current - 1)];
    const AlbumPageSources& sources = m_renderer.sources;
    // A cell's picture on a page ahead takes the box of the same cell on this one (the same layout; a picture of other
    // proportions gets another box and is decoded when its page is painted). The nearest page first.
    std::vector<PicturePageOp> ahead;
    for (int n = current; n < std::min(pages, current + kPagesAhead); ++n) {
        const PrintPageRecord& next = m_printData->PrintPageList[size_t(n)];
        // Cells are matched by position, as far as the shorter of the two file lists reaches.
        for (qsizetype k = 0; k < next.FileNames.size() && k < page.FileNames.size(); ++k) {
            // A picture's tag begins with its cell's file name and a comma, which is how the k-th
            // cell's box is found among the shown page's operations.
            const QString cellTag = page.FileNames[k] + QLatin1Char(',');
            for (const PageOp& op : shown.pages.front().ops) {
                const auto* p = std::get_if<PicturePageOp>(&op);
                if (!p || !p->tag.startsWith(cellTag))
                    continue;
                const QString& name = next.FileNames[k];
                // Names beginning with P are looked up in the photo folder, all others in the
                // draft folder.
                const QString path =
                    FileInFolder(name.startsWith(QLatin1Char('P')) ? sources.photoFolder : sources.draftFolder, name);
                if (path.isEmpty())
                    break;
                PicturePageOp picture = *p;
                picture.file = NativePath(path);
                // The copy keeps the cell's box but takes the next page's file and no tag.
                picture.tag.clear();
                ahead.push_back(std::move(picture));
                break; // the cell's own picture comes first
            }
        }
    }
    m_pictureCache->prefetch(ahead, previewPictureDpi(), previewPictureDpi());
}

bool AlbumPrintSettingUI::WaitForPreview()
{
    // The flag asks a running render to let go; processEvents lets waiting events run meanwhile.
    m_renderer.WaitingForPreview = true;
    QCoreApplication::processEvents();
    if (m_renderDepth > 0)
        return false; // called from a yield of the running render: it cannot end before this returns
    m_renderer.WaitingForPreview = false;
    return true;
}

void AlbumPrintSettingUI::RunAfterPreview(std::function<void()> command)
{
    // With no render running the command runs at once; otherwise it waits for runDeferred.
    if (m_renderDepth == 0) {
        command();
        return;
    }
    m_renderer.WaitingForPreview = true;
    m_afterRender.push_back(std::move(command));
}

void AlbumPrintSettingUI::StopPreviewThen(std::function<void()> command)
{
    // Only a running render is cancelled; otherwise the command simply runs.
    if (m_renderDepth > 0)
        m_renderer.PreviewCancel = true;
    RunAfterPreview(std::move(command));
}

void AlbumPrintSettingUI::runDeferred()
{
    if (m_afterRender.empty())
        return;
    m_renderer.WaitingForPreview = false;
    m_renderer.PreviewCancel = false;
    std::vector<std::function<void()>> commands;
    // Swapped out so commands queued while these run go to a fresh list instead of this one.
    commands.swap(m_afterRender);
    // After the render's callers have finished with it.
    QTimer::singleShot(0, this, [this, commands] {
        // Each goes through RunAfterPreview again, so one that finds a render running by then is
        // queued once more rather than nested.
        for (const auto& command : commands)
            RunAfterPreview(command);
    });
}

void AlbumPrintSettingUI::setBusy(bool busy)
{
    if (busy) {
        // Both the dialog and the preview widget show the busy pointer, since the widget sets its
        // own cursor.
        setCursor(Qt::BusyCursor);
        ocxVsPrinter->setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        ocxVsPrinter->unsetCursor();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Toolbar and navigation

void AlbumPrintSettingUI::UpdatePreviewToolbar()
{
    // The five enable states are derived from the page total and the current page alone.
    const PreviewNavigation n = PreviewToolbarState(m_renderer.PageTotal, m_renderer.CurrentPage);
    auto set = [this](const char* key, bool on) {
        // An action missing from the toolbar is skipped silently.
        if (QAction* a = ocxToolbar->findChild<QAction*>(QString::fromLatin1(key)))
            a->setEnabled(on);
    };
    set("PreviewTop", n.top);
    set("PreviewPrevious", n.previous);
    set("SelectPage", n.select);
    set("PreviewNext", n.next);
    set("PreviewLast", n.last);
}

void AlbumPrintSettingUI::RunToolbarCommand(const QString& key)
{
    if (m_renderDepth > 0) {
        // A click during a render: the render stops and the command follows it.
        StopPreviewThen([this, key] { RunToolbarCommand(key); });
        return;
    }
    if (key == QLatin1String("PreviewTop"))
        ShowFirstPage();
    else if (key == QLatin1String("PreviewPrevious"))
        ShowPreviousPage();
    else if (key == QLatin1String("PreviewNext"))
        ShowNextPage();
    else if (key == QLatin1String("PreviewLast"))
        ShowLastPage();
    else if (key == QLatin1String("SelectPage"))
        ChoosePreviewPage();
    else if (key == kZoomKey)
        ToggleZoom();
    else if (key == QLatin1String("cross"))
        ResetZoom();
    // The toolbar is brought up to date after any command, unknown keys included.
    UpdatePreviewToolbar();
}

void AlbumPrintSettingUI::showPage(int page)
{
    const int pages = m_printData ? int(m_printData->PrintPageList.size()) : 0;
    if (pages < 1)
        return;
    // Out-of-range pages are clamped: 12 of 10 shows page 10, 0 shows page 1; with no pages
    // nothing is shown.
    page = std::clamp(page, 1, pages);
    SetPreview(0, page, page, page);
}

void AlbumPrintSettingUI::ChoosePreviewPage()
{
    const int before = m_renderer.CurrentPage;
    const std::optional<int> chosen = m_pageChooser ? m_pageChooser(before, m_renderer.PageTotal) : std::nullopt;
    // A cancelled choice or the page already shown causes no render.
    if (chosen && *chosen != before)
        showPage(*chosen);
}

void AlbumPrintSettingUI::setZoom(int mode)
{
    m_zoomMode = mode;
    QAction* zoom = ocxToolbar->findChild<QAction*>(kZoomKey);
    // Mode 4 shows the paper at real size and turns the button into zoom-out; every other mode
    // fits the page and turns it back into zoom-in.
    if (mode == 4) {
        ocxVsPrinter->setZoomMode(QPrintPreviewWidget::CustomZoom);
        ocxVsPrinter->setZoomFactor(1.0); // the paper's real size
        if (zoom) {
            zoom->setProperty("image", QStringLiteral("ZoomOut"));
            zoom->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out")));
            zoom->setText(QStringLiteral("縮小"));
        }
    } else {
        ocxVsPrinter->fitInView();
        if (zoom) {
            zoom->setProperty("image", QStringLiteral("ZoomIn"));
            zoom->setIcon(QIcon::fromTheme(QStringLiteral("zoom-in")));
            zoom->setText(QStringLiteral("拡大"));
        }
    }
}

void AlbumPrintSettingUI::ToggleZoom()
{
    // Toggles between real size (4) and fit (3).
    setZoom(m_zoomMode == 4 ? 3 : 4);
}

void AlbumPrintSettingUI::ResetZoom()
{
    setZoom(3);
}

// ---------------------------------------------------------------------------------------------------------------
// Page breaks

std::optional<QPointF> AlbumPrintSettingUI::PreviewTwipsAt(const QPoint& viewportPoint) const
{
    const QGraphicsView* view = previewView();
    const QPrinter* printer = m_printer.get();
    if (!view || !printer)
        return std::nullopt;
    const int resolution = printer->resolution();
    // The paper's size in the printer's pixels, which is the coordinate space of the preview's
    // page items.
    const QSizeF paper = printer->pageLayout().fullRectPixels(resolution).size();
    const QPointF scenePoint = view->mapToScene(viewportPoint);
    // The first visible item under the point whose local coordinates fall on the paper decides;
    // items come in descending stacking order.
    for (const QGraphicsItem* item : view->items(viewportPoint)) {
        if (!item->isVisible())
            continue;
        const QPointF local = item->mapFromScene(scenePoint);
        // Pixels to twips at the printer's resolution: at 600 dpi a local x of 300 is half an
        // inch, so kPerInch / 2 twips.
        if (QRectF(QPointF(0, 0), paper).contains(local))
            return local * double(twips::kPerInch) / resolution;
    }
    return std::nullopt;
}

QPoint AlbumPrintSettingUI::PreviewPointAt(const QPointF& twipsPoint) const
{
    const QGraphicsView* view = previewView();
    if (!view || !view->scene())
        return {};
    const int resolution = m_printer->resolution();
    for (const QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
        if (!item->isVisible())
            continue;
        // The inverse of PreviewTwipsAt: twips back to printer pixels, mapped through the lowest
        // visible item of the scene to viewport coordinates.
        const QPointF local = twipsPoint * resolution / double(twips::kPerInch);
        return view->mapFromScene(item->mapToScene(local));
    }
    return {};
}

bool AlbumPrintSettingUI::previewMousePress(QMouseEvent* event)
{
    // Only a plain right click is handled; returning false lets the event go on as usual.
    if (event->button() != Qt::RightButton
        || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const std::optional<QPointF> at = PreviewTwipsAt(event->position().toPoint());
    if (!at)
        return false;
    // The widget numbers pages from 1, the preview document from 0.
    const QString tag = previewDocument().TagAt(ocxVsPrinter->currentPage() - 1, *at);
    // A drawing's cell or a place without a picture: no menu.
    if (!tag.startsWith(QLatin1Char('P')))
        return false;
    // The tag's text before its first comma is the photo's file name, used later by pageBreak.
    m_clickedPhotoFile = tag.section(QLatin1Char(','), 0, 0);
    mnuPopUp->popup(event->globalPosition().toPoint());
    return true;
}

void AlbumPrintSettingUI::pageBreak(bool set)
{
    // A break changed during a render waits until the render ends.
    if (m_renderDepth > 0) {
        RunAfterPreview([this, set] { pageBreak(set); });
        return;
    }
    if (!m_context.database || m_clickedPhotoFile.isEmpty())
        return;
    // The flag is stored as "-1" when set and "0" when cleared.
    const FieldValuePairs pairs = {{QStringLiteral("NewPageFlg"), set ? QStringLiteral("-1") : QStringLiteral("0")}};
    // The database is changed first; if that fails the in-memory list is left as it was.
    if (!ChangePhotoData(*m_context.database, m_clickedPhotoFile, pairs))
        return;
    if (m_printData) {
        // Only the first entry for the file is updated.
        for (PrintPhotoRecord& entry : m_printData->PrintPhotoList) {
            if (entry.PhotoFileName == m_clickedPhotoFile) {
                entry.NewPageFlg = set;
                break;
            }
        }
    }
    if (!paginate())
        return;
    const int current = m_renderer.CurrentPage;
    // Setting a break moves the view one page on, clearing one moves it back: from page 4, set
    // shows 5 and clear shows 3; on page 1 clearing stays on 1.
    showPage(set ? current + 1 : (current > 1 ? current - 1 : current));
    UpdatePreviewToolbar();
}

// ---------------------------------------------------------------------------------------------------------------
// Printing

void AlbumPrintSettingUI::Command_Print()
{
    if (!WaitForPreview()) {
        RunAfterPreview([this] { Command_Print(); });
        return;
    }
    if (!m_control.printer || !m_printData || !m_reportStyle)
        return;
    if (!paginate() || !mdl_PrintSetting::CheckSomethingToPrint(*m_printData))
        return;
    QPrinter& printer = *m_control.printer;
    ReportStyle& r = *m_reportStyle;
    // Noted before the dialog so a change of paper or margins made in it can be detected
    // afterwards.
    const PageSettings noted = pageSettings(printer);
    const int total = int(m_printData->PrintPageList.size());

    // The print dialog with the page range 1..PageTotal.
    printer.setPrintRange(QPrinter::AllPages);
    // Any earlier range is cleared so the dialog opens on all pages.
    printer.setFromTo(0, 0);
    PrinterDialogRequest request;
    request.kind = PrinterDialogKind::Print;
    request.minPage = 1;
    request.maxPage = total;
    // A cancelled dialog ends the print without touching the preview.
    if (!messageSeam().printerDialog(request, printer))
        return;
    // A file chosen in the dialog is written whole or not at all.
    PdfStandIn pdf(printer);
    if (pdf.cancelled())
        return;
    // A page range with a positive start and end is used; otherwise all pages. With 20 pages, a
    // range 3 to 99 prints 3 to 20, and a start of 25 becomes page 20 alone.
    int first = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0 ? printer.fromPage() : 1;
    int last = printer.printRange() == QPrinter::PageRange && printer.toPage() > 0 ? printer.toPage() : total;
    first = std::clamp(first, 1, total);
    last = std::clamp(last, first, total);
    // The question depends on the range size and the one-page spool setting; any answer but Yes
    // ends the print.
    if (AsksManyPagesQuestion(first, last, r.PrintOnePageSpool)
        && MsgBox(ManyPagesQuestionText(), MB::YesNo | MB::Exclamation) != MsgResult::Yes)
        return;

    PrintOutputWork work(m_renderer, kPrintWorkName);
    setBusy(true);
    // Disabled before any render so no other command starts until the print has gone out.
    setEnabled(false); // nothing else starts while the print is made
    // New paper or margins: the preview shows the range with them.
    if (!(pageSettings(printer) == noted))
        SetPreview(0, first, last, first);
    // The style slot is captured again because the dialog may have changed the printer's settings.
    const int slot = FindPrintStyleSlot(r, r.FormatName);
    if (slot >= 0)
        CapturePrintStyleSlot(r, slot, m_control);
    m_renderer.RenderToPreview = false;
    ocxVSPrintDmy_BeforeHeader();
    ocxVSPrintDmy_BeforeFooter();
    const bool waiting = m_renderer.WaitingForPreview;
    // WaitingForPreview is held true during the off-screen render and restored afterwards, as
    // renderAllOffscreen does.
    m_renderer.WaitingForPreview = true; // the off-screen render does not yield per cell
    SetPreview(0, first, last, first);
    m_renderer.WaitingForPreview = waiting;
    m_renderer.RenderToPreview = true;
    // Stopped for a way out (close, open ...) before the pages went to the printer: nothing is printed.
    if (work.work().stopAgreed()) {
        setEnabled(true);
        setBusy(false);
        work.stoppedForWayOut(kPrintNotMadeText);
        return;
    }
    // Rendered pages are counted from the clamped range, e.g. 3 to 20 gives 18.
    bool printed = sendToPrinter(last - first + 1, pdf);
    setEnabled(true);
    setBusy(false);
    // The file chosen in the dialog is committed only after every job succeeded.
    if (printed && !pdf.commit()) {
        MsgBox(kPdfFileFailedText + QLatin1Char('\r') + pdf.failureText(), MB::OKOnly | MB::Critical);
        printed = false;
    }
    // Empty texts: a message appears only when pictures were left off their pages.
    if (printed)
        showOutputEnd(QString(), QString());
}

bool AlbumPrintSettingUI::sendToPrinter(int pageCount, PdfStandIn& pdf)
{
    const PageDocument& document = m_renderer.offscreen.document;
    std::unique_ptr<PrinterPrintSink> own;
    // An injected sink is used as it stands; otherwise a printer sink is made and freed when this
    // returns.
    PrintSink* sink = m_printSink;
    if (!sink) {
        own = std::make_unique<PrinterPrintSink>(*m_control.printer, m_renderer.sources.albumTitleName);
        sink = own.get();
    }
    const ReportStyle& r = *m_reportStyle;
    // Never more pages than the off-screen document holds.
    const int pages = std::min(pageCount, document.pageCount());
    // A picture that cannot be printed as it is stays off its page and is named at the end with the others.
    sink->unshown = [this](const PicturePageOp& picture, const QString& problem) {
        m_renderer.NoteUnshown(picture.file, problem);
    };
    // Each return clears the hook, so a sink that outlives this call keeps no callback into the
    // dialog.
    const auto done = [sink](bool printed) {
        sink->unshown = {};
        return printed;
    };
    // A file takes the print in one job (each job would begin the file anew).
    const QList<QPair<int, int>> jobs =
        pdf.active() ? QList<QPair<int, int>>{{1, pages}} : PrintJobRanges(pages, r.PrintOnePageSpool, r.PrintJobPage);
    // Jobs go in order; the first failure reports the printer's name and stops, with earlier jobs
    // already sent.
    for (const auto& [first, last] : jobs) {
        bool ok = sink->StartJob(document);
        if (ok) {
            for (int p = first; p <= last && ok; ++p)
                ok = sink->PrintPage(document, p - 1);
            // EndJob runs even after a failed page, so the job is always closed; its result is
            // combined with the pages'.
            ok = sink->EndJob() && ok;
        }
        if (!ok) {
            MsgBox(PrintFailedText(pdf, sink->PrinterName()), MB::OKOnly | MB::Exclamation);
            return done(false);
        }
    }
    return done(true);
}

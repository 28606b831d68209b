#pragma once
// The album print dialog "アルバム印刷設定", its settings side: every layout setting of the album's ReportStyle in
// controls on tabs, the six layout formats with their presets, the control rules, the printer settings of each
// format on the dialog's own QPrinter, the fonts, the print scope, "初期値保存" (the user's default layout) and the
// window size kept in the settings store. There is no OK button: every change is taken into the layout by the
// refresh (RePreview) and "閉じる" only closes.
//
// The preview side (AlbumPrintPreview.cpp) decides when the settings are stored and saved, repaginates, renders
// pages into the preview (a QPrintPreviewWidget painting the page model, one page at a time) and the off-screen
// document, navigates, zooms, sets page breaks by right click and prints with a page range, in one job or in jobs
// of a few pages. A first pass 100 ms after the load stores, saves and renders page 1; from then on (LoadPhase 2)
// every control change refreshes: check, store, save, paginate, render page 1. Renders are also scheduled through
// a 100 ms render timer; a render asked for while one runs cancels it and runs again when it has ended.
//
// Calling order of the print commands: construct; TargetFolder ""; IsAllAlbum true; VsPrinter(printer()); the
// attribute list offered (PhotoPropertyList); ReportStyle; TargetFolder and IsAllAlbum with the command's values;
// setPrintData; Album; Batchlist; show. Handlers take nothing into the layout before LoadPhase is 2. The direct print loads
// the window without showing it, sets its members, renders page 1 (SetPreview 0, 1, 1, 1) and runs Command_Print.
#include "album/PropertyList.h"
#include "album/SqlEngine.h"
#include "printing/AlbumPageRenderer.h"
#include "printing/PrintData.h"
#include "printing/PrinterControl.h"
#include "printing/PrintSettingRules.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Album;
class AlbumPersister;
class Batchlist;
class PageDataReader;
class PdfStandIn;
class PictureCache;
class PrintSink;
class ProgressSink;
class PropertyListBoxCtl;
class QAction;
class QButtonGroup;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QGraphicsView;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class ReportStyle;
class frm_Progress;

// What the album session knows of the open album and the dialog needs: the album settings file ("初期値保存"
// reads its saved layout, the refresh saves the album there), the album's kind and the edition (a general album
// outside the customer edition prints no drawings), and the album's open database (the pages' attributes and
// drawings, the page breaks).
struct AlbumPrintContext {
    QString albumFilePath;
    bool isGeneralAlbum = false;
    QString editionCode;
    DbHandle database;
};

// A font of the layout as the dialog holds it while open.
struct LayoutFont {
    QString name;
    qint16 size = 10;
    bool bold = false;
    bool italic = false;
};

class AlbumPrintSettingUI : public QDialog {
    Q_OBJECT
public:
    // The window as it loads: format entries, size from the settings store (section "AlbumPrintSettingUI"),
    // centred, top-most, LoadPhase 1.
    explicit AlbumPrintSettingUI(const AlbumPrintContext& context, QWidget* parent = nullptr);
    ~AlbumPrintSettingUI() override;

    // ---- Public members -----------------------------------------------------------------------------------
    // The folder path shown as the print target; "" for the whole album or an individual selection.
    void setTargetFolder(const QString& folder) { m_targetFolder = folder; }
    const QString& TargetFolder() const { return m_targetFolder; }
    // The scope: true hides the two target options; false shows them, with the folder in txtFolder or, for an
    // individual selection, the texts "印刷対象分のみ" and "選択した全ての写真". Then a general album outside the
    // customer edition loses "する" and the group "参考図の印刷".
    void setIsAllAlbum(bool all);
    bool IsAllAlbum() const { return m_isAllAlbum; }
    // The printer whose settings the dialog edits (the callers pass printer()); logged when the diagnostic log is on.
    void setVsPrinter(QPrinter* printer);
    // The attribute list offered for printing: handed to the chooser (OfferPropertyList).
    void setPhotoPropertyList(PropertyListPtr list) { OfferPropertyList(std::move(list)); }
    // The layout being edited (the album's own); shown at once.
    void setReportStyle(std::shared_ptr<ReportStyle> style);
    const std::shared_ptr<ReportStyle>& reportStyle() const { return m_reportStyle; }
    // The album (owned by the caller): kept, then RefrectsReportStyle, then a render is scheduled.
    void setAlbum(Album* album);
    Album* album() const { return m_album; }
    // The print data the main window shares with the print windows (not owned).
    void setPrintData(PrintData* data) { m_printData = data; }
    PrintData* printData() const { return m_printData; }
    // The user's print jobs the main window keeps (not owned); the output "一括印刷登録" is offered with a list only.
    void setBatchlist(Batchlist* list);
    Batchlist* batchlist() const { return m_batchlist; }
    // The window chosen again while it is open, its print data collected anew for the target given (the caller
    // collects them only once no render runs, StopPreviewThen): everything the user set in the window stays as it
    // is, and what its controls hold (a header or footer typed without a further click too) is taken into the layout
    // before the layout is shown in them again; then the pages of the new target are cut and page 1 is rendered. A
    // value its check refuses stays in its control (the check's box says why) and the pages are cut by the layout
    // as last stored.
    void ChosenAgain(const QString& targetFolder, bool allAlbum);

    // The dialog's own printer, on which the preview control works.
    QPrinter* printer() const { return m_printer.get(); }
    // The printer control: the printer handed to VsPrinter and the values kept beside it.
    const PrinterControl& printerControl() const { return m_control; }

    // ---- Settings side -----------------------------------------------------------------------------------
    // Shows the layout in the controls (the format first, with its presets and printer slot; then every member).
    void ShowReportStyle();
    // Takes every control into the layout (not the margins: the refresh takes them from the printer).
    void StoreReportStyle();
    // Applies the album's layout to the printer: the first time for a layout, the printer's settings are captured
    // into all six slots; then the slot of the format; then the page-number pattern and distance.
    void RefrectsReportStyle();
    // The checks before every refresh: false after the error box of the first failing one.
    bool ValidateSettings();
    // Fills the chooser with the attributes offered.
    void OfferPropertyList(PropertyListPtr list);
    // The refresh every control handler ends in while LoadPhase is 2 (one at a time): PreviewRenew, the layout and
    // the album set again (a render is scheduled), then the pages cut again and page 1 rendered.
    void RePreview();

    // 1 from the load until the preview side's first timer pass, then 2.
    int LoadPhase() const { return m_loadPhase; }
    void setLoadPhase(int phase) { m_loadPhase = phase; }
    // The photos on the preview's pages, for "印刷写真枚数", whatever cells are left empty (the preview side sets it).
    void setPreviewPhotoCount(int photos);

    int DrawingChoiceMemo() const { return m_formatState.drawingMemo; }
    int AttributeChoiceMemo() const { return m_formatState.attributeMemo; }
    int LastNumberValue() const { return m_lastNumberValue; }
    const LayoutFont& PhotoFont() const { return m_photoFont; }
    const LayoutFont& PageNumberFont() const { return m_pageNumberFont; }

    // Closing (also by "閉じる" and Escape) unloads the window: its size goes to the settings store and the
    // layout, printer, album and the album's database are let go at once (not at the window's deletion). Closed
    // while a render of the preview runs (from one of its yields), the render stops and the window, hidden and let
    // go of the album, is deleted only once the render has returned.
    void done(int result) override;

    // ---- Preview side ----------------------------------------------------------------------------------
    // Checks, stores and saves the settings and cuts the pages again: false when a check or the pagination failed
    // (nothing saved then). The margins and the format's printer slot are taken from the printer; the album is saved
    // silently ("印刷設定を保存できませんでした。" when it cannot be).
    bool PreviewRenew();
    // Prints with the print dialog (pages 1..PageTotal offered): the range rendered off-screen and sent to the print
    // sink in one job, or in jobs of PrintJobPage pages. Asks before 100 pages or more; a failure says
    // "印刷できませんでした。" once.
    void Command_Print();
    // Renders pages `from` to `to` into the preview or the off-screen document (RenderToPreview) and shows the
    // preview's first page; mode 1 is progress mode (the progress window stays open after a normal end).
    void SetPreview(int mode, int from, int to, int display);
    // Waits for the running preview render. True when none runs; false when called from inside a running render
    // (a click during its yields), which cannot be waited for there: the caller goes through RunAfterPreview.
    bool WaitForPreview();
    // A render of the preview runs (the window and the main window work in its yields).
    bool PreviewRendering() const { return m_renderDepth > 0; }
    // ---- Outputs besides printing (AlbumPrintOutputs.cpp) -------------------------------------------------------
    // "PDF出力": asks for the file (the album's name + ".PDF" proposed; ".PDF" appended to a name without
    // extension), renders pages 1..PageTotal off-screen in progress mode and paints them one at a time into the PDF,
    // which replaces the file only once complete; "PDF形式の出力が完了しました". A stop keeps the pages made.
    void ExportPDF();
    // "Word出力": asks for the file (the name it held last; no extension added) and runs MakeWordDocument;
    // "WORD形式の出力が完了しました" only after the document was built and saved, with the pictures it left out named
    // as the PDF names them (showOutputEnd).
    void ExportWord();
    // The Word document of all pages (AlbumWordExport) saved as `fileName`; true when built and saved.
    bool MakeWordDocument(const QString& fileName);
    // "一括印刷登録": asks for a job name (the album's proposed), adds a job to the list, renders pages
    // 1..PageTotal off-screen in progress mode into its job file page by page, saves the list;
    // "一括印刷へ登録しました". A stop registers nothing; a job file or list that cannot be saved is reported and the
    // job taken out again (its file deleted).
    void RegistBatchPrint();

    // Runs `command` now when no render runs, else as soon as the running render has ended (it is hurried:
    // WaitingForPreview). Every print and output starts this way.
    void RunAfterPreview(std::function<void()> command);
    // The same for a command that makes the running render useless (another page, other print data): the render
    // stops at once and the command follows it.
    void StopPreviewThen(std::function<void()> command);
    // The header and footer handlers of the preview and of the off-screen document (page CurrentPage).
    void ocxVsPrinter_BeforeHeader() { m_renderer.BeforeHeader(m_renderer.preview); }
    void ocxVsPrinter_BeforeFooter() { m_renderer.BeforeFooter(m_renderer.preview); }
    void ocxVSPrintDmy_BeforeHeader() { m_renderer.BeforeHeader(m_renderer.offscreen); }
    void ocxVSPrintDmy_BeforeFooter() { m_renderer.BeforeFooter(m_renderer.offscreen); }

    // The renderer with the state the preview side keeps (the two documents, CurrentPage, PageTotal ...).
    AlbumPageRenderer& renderer() { return m_renderer; }
    int CurrentPage() const { return m_renderer.CurrentPage; }
    int PageTotal() const { return m_renderer.PageTotal; }
    // A timer render is running.
    bool PreviewInTask() const { return m_previewInTask; }
    // The running render is to skip its remaining cells.
    void setPreviewCancel(bool cancel) { m_renderer.PreviewCancel = cancel; }
    bool PreviewCancel() const { return m_renderer.PreviewCancel; }
    bool RenderToPreview() const { return m_renderer.RenderToPreview; }
    void setRenderToPreview(bool preview) { m_renderer.RenderToPreview = preview; }
    // The pages of the preview and of the off-screen document.
    const PageDocument& previewDocument() const { return m_renderer.preview.document; }
    const PageDocument& offscreenDocument() const { return m_renderer.offscreen.document; }
    // The toolbar state (UpdatePreviewToolbar) and its commands by key ("PreviewTop", "PreviewPrevious",
    // "SelectPage", "PreviewNext", "PreviewLast", "Zoom", "cross").
    void UpdatePreviewToolbar();
    void RunToolbarCommand(const QString& key);
    // The preview's zoom: 3 fits the page into the window, 4 shows it at its real size.
    int ZoomMode() const { return m_zoomMode; }
    // The photo file under the last right click in the preview.
    const QString& ClickedPhotoFile() const { return m_clickedPhotoFile; }
    // A point of the preview's view (viewport coordinates) in twips of the page shown; nothing off the paper.
    std::optional<QPointF> PreviewTwipsAt(const QPoint& viewportPoint) const;
    // The viewport point that shows `twips` of the page shown (for tests and tool tips).
    QPoint PreviewPointAt(const QPointF& twips) const;
    QGraphicsView* previewView() const;

    // ---- Seams ------------------------------------------------------------------------------------------
    // Where prints go (not owned); nullptr: a printer sink on the dialog's printer.
    void setPrintSink(PrintSink* sink) { m_printSink = sink; }
    // The progress window of progress mode (not owned); nullptr: the dialog's own.
    void setProgressSink(ProgressSink* sink) { m_progressSink = sink; }
    // The settings-file persister the refresh saves the album with, made for the album file; by default the album
    // settings file's (AlbumPersisterQma).
    using PersisterFactory = std::function<std::unique_ptr<AlbumPersister>(const QString& albumFilePath)>;
    void setPersisterFactory(PersisterFactory factory) { m_persisterFactory = std::move(factory); }
    // The page choice of "SelectPage" (page shown, page count → page chosen, nothing when cancelled); by default the
    // window frm_SelectPage, modal.
    using PageChooser = std::function<std::optional<int>(int page, int pageCount)>;
    void setPageChooser(PageChooser chooser) { m_pageChooser = std::move(chooser); }
    // The job name of "一括印刷登録" (proposed name, the list → name, nothing when cancelled); by default the window
    // AlbumPrintBatchRegistUI, modal.
    using BatchNamer = std::function<std::optional<QString>(const QString& proposed, const Batchlist& list)>;
    void setBatchNamer(BatchNamer namer) { m_batchNamer = std::move(namer); }

    // ---- Commands ---------------------------------------------------------------------------------------
    // "フォント設定" of the attribute text (0) or of the page numbers (1).
    void chooseFont(int index);
    // "ﾍﾟｰｼﾞ設定(プリンタ)": the printer's page-setup dialog, then the refresh.
    void pageSetting();
    // "初期値保存": asks, then writes the album's saved layout as the user's default layout.
    void savePageSetting();

    // ---- Controls -----------------------------------------------------------------------------------------
    QComboBox* cmbFomat = nullptr;
    QTabWidget* tabSettings = nullptr;
    QLineEdit* txtPage = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPrintPreviewWidget* ocxVsPrinter = nullptr;

    QGroupBox* fraPhotoCount = nullptr; // "１ページに印刷する写真数"
    QLineEdit* ocxPhotoCountVertical = nullptr;
    QLineEdit* ocxPhotoCountHorizontal = nullptr;
    QLineEdit* txtPagePhoto = nullptr;
    QLineEdit* txtPhotoCnt = nullptr;

    QGroupBox* fraDraft = nullptr; // "参考図の印刷"
    QRadioButton* ChkDraftNo = nullptr;
    QRadioButton* ChkDraft = nullptr;
    QRadioButton* ChkBoard = nullptr;
    QCheckBox* ocxDraftLarge = nullptr;

    QGroupBox* fraTarget = nullptr;     // "印刷対象選択"
    QWidget* ocxSelectFrame = nullptr;  // the two target options
    QButtonGroup* optPrintSelect = nullptr;
    QCheckBox* ChkDaihyo = nullptr;
    QCheckBox* ChkDigest = nullptr;

    QGroupBox* fraNextPage = nullptr; // "改ページ設定"
    QCheckBox* ocxNextPageFolder = nullptr;
    QCheckBox* ocxNextPageNumberFolder = nullptr;

    QGroupBox* fraDetail = nullptr; // "詳細設定"
    QCheckBox* ChkPriFrame = nullptr;

    QGroupBox* fraProperty = nullptr; // "写真属性"
    QCheckBox* ocxPhotoPropertyListEnabled = nullptr;
    QCheckBox* ocxPhotoPropertyNameEnabled = nullptr;
    QCheckBox* ocxPhotoPropertyLine = nullptr;
    QCheckBox* ocxPhotoPropertyFrame = nullptr;
    PropertyListBoxCtl* ocxPhotoPropertyList = nullptr;
    QPushButton* ocxCommandUp = nullptr;
    QPushButton* ocxCommandDown = nullptr;
    std::array<QPushButton*, 2> ocxCommandFont{};

    QGroupBox* fraPageNumber = nullptr; // "ページ番号設定"
    QCheckBox* ocxPageNumberEnabled = nullptr;
    QLineEdit* ocxPageNumberPrefixString = nullptr;
    QLineEdit* ocxPageNumberStart = nullptr;
    QLineEdit* ocxStartPage = nullptr;
    QLineEdit* ocxEndPage = nullptr;

    QGroupBox* fraPageNumberPosition = nullptr; // "ページ番号の位置"
    QComboBox* cmbPageNumberPosition = nullptr;
    QLineEdit* ocxPageNumberPosition1 = nullptr;
    QLabel* lblPageNumberPosition1 = nullptr; // "下端から" / "上端から"

    QGroupBox* fraHeaderFooter = nullptr; // "ヘッダ・フッタ設定"
    QCheckBox* Chkheader = nullptr;
    QLineEdit* txtheader = nullptr;
    QCheckBox* Chkfooter = nullptr;
    QLineEdit* txtfooter = nullptr;

    QGroupBox* fraQuality = nullptr; // "プレビューの画質"
    QSlider* ocxQSlider = nullptr;
    QLabel* ocxQValue = nullptr;
    QCheckBox* ocxPrintQuality = nullptr;

    QGroupBox* fraSpool = nullptr; // "印刷単位設定"
    QCheckBox* ocxPrintOnePageSpool = nullptr;
    QLineEdit* ocxPrintJobPage = nullptr;

    QPushButton* ocxCommandPageSetting = nullptr;
    QPushButton* ocxCmd_savePageSetting = nullptr;
    QButtonGroup* optPrint = nullptr;
    QPushButton* ocxCommandPrint = nullptr;
    QPushButton* ocxCommandCancel = nullptr;

    QToolBar* ocxToolbar = nullptr;   // the preview's toolbar; its actions are keyed by their object names
    QMenu* mnuPopUp = nullptr;        // the preview's right-click menu
    QAction* mnuNewPage = nullptr;    // "改ページ"
    QAction* mnuDelNewPage = nullptr; // "改ページ解除"
    QTimer* ocxTimer1 = nullptr;      // the first pass, 100 ms after the load
    QTimer* ocxTimer = nullptr;       // the render timer, 100 ms

signals:
    // The refresh has taken the controls into the layout (before the album is saved and the preview rendered).
    void previewRefreshRequested();
    // The preview shows a newly rendered document.
    void previewShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first pass runs as soon as the window is shown.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectControls();
    // The layout page; the print target and page-break groups go on `targetPage`.
    QWidget* layoutPage(QWidget* targetPage);
    QWidget* propertyPage();
    QWidget* pageNumberPage();
    QWidget* otherPage();

    // The format choice: presets, printer slot; refresh only when `refresh`.
    void formatChosen(int index, bool refresh);
    FormatControlState readFormatState() const;
    void writeFormatState(const FormatControlState& state);
    int selectedDrawingOption() const;
    void selectDrawingOption(int option);
    void applyPrinterSlot(const QString& formatKey);

    // The control rules.
    void drawingOptionRule();
    void attributeRule();
    void pageNumberRule();
    void nextPageFolderRule();
    void headerFooterRule();
    void positionRule();
    void exclusivePair(QCheckBox* clicked, QCheckBox* other);
    void numberBoxEdited(QLineEdit* box);
    void showPhotoCounts();

    void refreshIfLive() { RePreview(); }
    void storeWindowSize();
    void unload();

    // Preview side.
    void buildPreview();
    void firstPass();
    void ScheduleRender();
    void renderTimerTick();
    bool RenderFirstPage();
    bool paginate();
    void prepareTarget(PageTarget& target);
    void updateSources();
    void paintPreview(QPrinter* printer);
    // The preview's pictures at the screen's resolution (dots per inch).
    double previewPictureDpi() const;
    // Starts decoding the pictures of the next pages after the one shown, with the boxes of the shown page's cells,
    // so that "PreviewNext", however quickly pressed again, finds them ready or on their way.
    void prefetchNextPages();
    void showPage(int page);
    void ShowFirstPage() { showPage(1); }
    void ShowPreviousPage() { showPage(CurrentPage() - 1); }
    void ShowNextPage() { showPage(CurrentPage() + 1); }
    void ShowLastPage() { showPage(PageTotal()); }
    void ChoosePreviewPage();
    void ToggleZoom();
    void ResetZoom();
    void setZoom(int mode);
    bool previewMousePress(QMouseEvent* event);
    void pageBreak(bool set);
    void printCommand();
    // Sends the off-screen pages to the printer in the jobs the style asks for, or to the PDF file `pdf` in one job.
    bool sendToPrinter(int pageCount, PdfStandIn& pdf);
    // Renders pages 1..PageTotal off-screen in progress mode, handing every finished page to `page` (which may let
    // its operations go); false when the run was stopped.
    bool renderAllOffscreen(const std::function<void(PageTarget& target, int index)>& page);
    // Ready for an output: no render running (else the output follows it) and something to print.
    bool outputReady(void (AlbumPrintSettingUI::*output)());
    QString albumName() const;
    // The end message `done` of an output (its title `title`) with the pictures the render left empty added
    // (UnshownPicturesText): information, or a warning when pictures are named. Without `done` only named pictures
    // give a message.
    void showOutputEnd(const QString& done, const QString& title);
    void setBusy(bool busy);
    void runDeferred();
    ProgressSink* progressSink();

    AlbumPrintContext m_context;
    std::unique_ptr<QPrinter> m_printer;
    PrinterControl m_control;
    std::shared_ptr<ReportStyle> m_reportStyle;
    Album* m_album = nullptr;
    PrintData* m_printData = nullptr;
    Batchlist* m_batchlist = nullptr;
    QString m_targetFolder;
    bool m_isAllAlbum = false;

    int m_loadPhase = 1;
    bool m_refreshGuard = false; // set while ShowReportStyle fills the controls
    FormatControlState m_formatState; // the memos (DrawingChoiceMemo, AttributeChoiceMemo)
    bool m_spoolWarningArmed = true;
    qint32 m_lastNumberValue = 0;
    LayoutFont m_photoFont;
    LayoutFont m_pageNumberFont;
    int m_refPixelWidth = 0;
    int m_refPixelHeight = 0;
    int m_previewPhotoCount = 0;
    bool m_unloaded = false;

    // Preview side.
    AlbumPageRenderer m_renderer;
    std::unique_ptr<PictureCache> m_pictureCache; // the preview's pictures decoded ahead
    std::unique_ptr<PageDataReader> m_pageReader;
    bool m_previewInTask = false; // PreviewInTask
    bool m_renderAgain = false;   // RenderAgain
    bool m_refreshBusy = false;   // RefreshBusy
    bool m_settingsInvalid = false; // the last PreviewRenew stopped at a check
    bool m_firstPageBusy = false; // FirstPageBusy
    int m_renderDepth = 0;        // renders running (a render's yields may start another)
    // Closed while a render runs: the deletion on close waits for the render's end (StopPreviewThen).
    void keepUntilRenderEnds();
    std::vector<std::function<void()>> m_afterRender;
    QString m_clickedPhotoFile;
    int m_zoomMode = 3;
    PrintSink* m_printSink = nullptr;
    ProgressSink* m_progressSink = nullptr;
    std::unique_ptr<frm_Progress> m_progressWindow;
    PersisterFactory m_persisterFactory;
    PageChooser m_pageChooser;
    BatchNamer m_batchNamer;
    QString m_lastWordFile; // the name the Word output's save dialog held last
};

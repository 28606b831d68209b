#pragma once
// The album print dialog "アルバム印刷設定", its settings side: every layout setting of the album's ReportStyle in
// controls on tabs, the six layout formats with their presets, the control rules, the printer settings of each
// format on the dialog's own QPrinter, the fonts, the print scope, "初期値保存" (the user's default layout) and the
// window size kept in the settings store. There is no OK button: every change is taken into the layout by the
// refresh (RePreview) and "閉じる" only closes.
//
// The page renderer, the preview refresh, printing and page breaks build on this window: they fill RePreview and
// the preview control ocxVsPrinter, and enable the print command.
//
// Calling order of the print commands: construct; TargetFolder ""; IsAllAlbum true; VsPrinter(printer()); the
// attribute list offered (PhotoPropertyList); ReportStyle; TargetFolder and IsAllAlbum with the command's values;
// Album; show. Handlers take nothing into the layout before LoadPhase is 2.
#include "album/PropertyList.h"
#include "printing/PrintData.h"
#include "printing/PrinterControl.h"
#include "printing/PrintSettingRules.h"

#include <QDialog>

#include <array>
#include <memory>

class Album;
class PropertyListBoxCtl;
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
class QTabWidget;
class ReportStyle;

// What the album session knows of the open album and the dialog needs: the album settings file ("初期値保存"
// reads its saved layout), the album's kind and the edition (a general album outside the customer edition prints
// no drawings).
struct AlbumPrintContext {
    QString albumFilePath;
    bool isGeneralAlbum = false;
    QString editionCode;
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
    // The album (owned by the caller): kept, then RefrectsReportStyle.
    void setAlbum(Album* album);
    Album* album() const { return m_album; }
    // The print data the main window shares with the print windows (not owned).
    void setPrintData(PrintData* data) { m_printData = data; }
    PrintData* printData() const { return m_printData; }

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
    // The refresh every control handler ends in while LoadPhase is 2: checks the settings and takes them into the
    // layout, then asks for the preview (previewRefreshRequested). The preview side adds saving the album and
    // rendering.
    void RePreview();

    // 1 from the load until the preview side's first timer pass, then 2.
    int LoadPhase() const { return m_loadPhase; }
    void setLoadPhase(int phase) { m_loadPhase = phase; }
    // The page count of the preview, for "印刷写真枚数" (the preview side sets it).
    void setPreviewPageCount(int pages);

    int DrawingChoiceMemo() const { return m_formatState.drawingMemo; }
    int AttributeChoiceMemo() const { return m_formatState.attributeMemo; }
    int LastNumberValue() const { return m_lastNumberValue; }
    const LayoutFont& PhotoFont() const { return m_photoFont; }
    const LayoutFont& PageNumberFont() const { return m_pageNumberFont; }

    // Closing (also by "閉じる" and Escape) unloads the window: its size goes to the settings store and the
    // layout, printer and album are let go.
    void done(int result) override;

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

signals:
    // The refresh has taken the controls into the layout; the preview side renders.
    void previewRefreshRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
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

    AlbumPrintContext m_context;
    std::unique_ptr<QPrinter> m_printer;
    PrinterControl m_control;
    std::shared_ptr<ReportStyle> m_reportStyle;
    Album* m_album = nullptr;
    PrintData* m_printData = nullptr;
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
    int m_previewPageCount = 0;
    bool m_unloaded = false;
};

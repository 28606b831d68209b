/*
 * Edits an album's print layout (a ReportStyle) in a non-modal dialog, with a print preview beside
 * the settings tabs. The constructor makes the printer, builds the controls and the preview, wires
 * their signals, and then sizes the window from the settings store. Callers then pass in the
 * target, the printer, the layout and the album through the setters. ShowReportStyle copies the
 * layout into the controls while m_refreshGuard is up, and StoreReportStyle copies the controls
 * back; the *Rule methods keep dependent controls enabled or labelled to match their switches.
 * Most control changes end in RePreview. Closing goes through unload, which stops timers and
 * rendering, saves the window size and lets go of the album's data at once.
 */
#include "printing/AlbumPrintSettingUI.h"

#include "album/Album.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/ReportStyle.h"
#include "album/ValueConversion.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "ui/FormHelpers.h"
#include "ui/PdfPrinter.h"
#include "common/MessageSeam.h"
#include "common/UserTextFile.h"
#include "common/PictureCache.h"
#include "common/Twips.h"
#include "platform/SettingsStore.h"
#include "printing/InitialPageSet.h"
#include "printing/PageDataReader.h"
#include "attributes/PropertyListBoxCtl.h"
#include "ui/frm_Progress.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kFormSection = QStringLiteral("AlbumPrintSettingUI");
const QString kDefaultHeightTwips = QStringLiteral("8700");
const QString kDefaultWidthTwips = QStringLiteral("15270");
// The font that chooseFont offers when the layout's font copy has no name.
const QString kDefaultFontName = QStringLiteral("ＭＳ ゴシック");

// The two print-target options: for a folder, and for photos chosen in the photo list.
struct TargetOption {
    // The radio button text, set on the option by setIsAllAlbum.
    QString text;
    // The tool tip for the option; empty for the folder options, which leaves them without a tip.
    QString toolTip;
};
// Used while a target folder is set, and also by layoutPage for the first labels.
const TargetOption kFolderTargets[2] = {{QStringLiteral("選択したフォルダ以下の印刷対象分"), QString()},
                                        {QStringLiteral("選択したフォルダ以下の全ての写真"), QString()}};
// Used when m_targetFolder is empty, that is when the photos chosen in the list are the target.
const TargetOption kSelectionTargets[2] = {
    {QStringLiteral("印刷対象分のみ"),
     QStringLiteral("選択した写真で印刷対象にチェックがついているもののみを対象とする")},
    {QStringLiteral("選択した全ての写真"), QStringLiteral("選択した全て写真を対象とする")}};

// The store of window sizes: the program's settings application followed by "\Form".
platform::SettingsStore formStore()
{
    // Sizes live under their own "\Form" key, apart from the program's other settings.
    return platform::SettingsStore(RegistryAppName() + QStringLiteral("\\Form"));
}

bool diagnosticLogOn()
{
    // The diagnostic log counts as on only while Glob().LogFileNo is positive; each logging branch
    // in this file checks it first.
    return Glob().LogFileNo > 0;
}

QString numberText(double v)
{
    // Seven significant digits in 'g' form, so 2.5 shows as "2.5" and 12.0 as "12", with no
    // trailing zeros.
    return QString::number(v, 'g', 7);
}

// A whole number from a text the way the layout's 16-bit members take it; `fallback` when it does not convert.
qint16 int16OrKeep(const QString& text, qint16 fallback)
{
    // ToInt16Value reports through ok; any text it refuses (for example "abc") leaves the caller's
    // current value in place, so StoreReportStyle never writes a garbage number.
    bool ok = false;
    const qint16 v = ToInt16Value(text, &ok);
    return ok ? v : fallback;
}

QGroupBox* group(const QString& caption, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    return box;
}

// Unchecks every button of an exclusive group (Qt keeps one checked otherwise).
void clearGroup(const QList<QRadioButton*>& buttons)
{
    // With auto-exclusive on, Qt will not uncheck the checked button of a group, so exclusivity is
    // switched off around setChecked(false). It is turned back on so later clicks still exclude
    // one another.
    for (QRadioButton* b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void setTextBoxActive(QLineEdit* box, bool active)
{
    // A disabled box gets the Button background instead of Base, so it reads as inactive whatever
    // the style.
    box->setEnabled(active);
    QPalette palette = box->palette();
    // The colours come from the application palette, not the box's own, so toggling back and forth
    // never stacks colours.
    palette.setColor(QPalette::Base, QApplication::palette().color(active ? QPalette::Base : QPalette::Button));
    box->setPalette(palette);
}

} // namespace

// The order matters. The printer must exist before buildControls binds the preview widget to it,
// and the controls must exist before connectControls wires them and before the load steps below
// touch ChkBoard.
AlbumPrintSettingUI::AlbumPrintSettingUI(const AlbumPrintContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("AlbumPrintSettingUI"));
    setWindowTitle(QStringLiteral("アルバム印刷設定"));
    // Non-modal, so the main window stays usable while the dialog is open.
    setModal(false);

    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!PrinterInstalled())
        m_printer->setOutputFormat(QPrinter::PdfFormat); // no printer installed: the layout works on a PDF page

    buildControls();
    buildPreview();
    connectControls();
    ApplyScreenFont(this);

    // Form_Load.
    m_refPixelWidth = 0;
    m_refPixelHeight = 0;
    // layoutPage hid this option while building; it is shown again here, so the three drawing
    // options are all visible on first show.
    ChkBoard->setVisible(true);
    // Cleared here and again in unload, so each dialog starts and ends with the flag false.
    PhotoListDBSorted() = false;
    m_loadPhase = 1;
    const platform::SettingsStore store = formStore();
    // A store of the window sizes that cannot be read is named (once a run); the window takes its default size.
    QString unreadable;
    // Only the height read asks for the unreadable text, so a bad store is reported at most once
    // per construction, not once per value.
    double height =
        LeadingNumber(store.read(kFormSection, QStringLiteral("Height"), kDefaultHeightTwips, nullptr, &unreadable));
    if (!unreadable.isEmpty())
        ShowUserFileRefusal(unreadable, MB::OKOnly | MB::Exclamation);
    double width = LeadingNumber(store.read(kFormSection, QStringLiteral("Width"), kDefaultWidthTwips));
    // A stored value that reads as zero or less, for example "0", falls back to the default: a
    // height of 0 becomes 8700 twips.
    if (height <= 0)
        height = LeadingNumber(kDefaultHeightTwips);
    if (width <= 0)
        width = LeadingNumber(kDefaultWidthTwips);
    // The int cast drops any fraction before conversion, so 8700.9 twips is treated as 8700.
    resize(twips::toPixels(int(width)), twips::toPixels(int(height)));
    CenterForm(this);
}

AlbumPrintSettingUI::~AlbumPrintSettingUI() = default;

// ---------------------------------------------------------------------------------------------------------------
// Controls

void AlbumPrintSettingUI::buildControls()
{
    // Each item carries its format key as data. Item order follows LayoutFormatEntries(), and
    // formatChosen and StoreReportStyle rely on that when they index the entries by combo index.
    cmbFomat = new QComboBox(this);
    QFont formatFont(QStringLiteral("ＭＳ Ｐゴシック"));
    formatFont.setPointSizeF(9.75);
    cmbFomat->setFont(formatFont);
    for (const LayoutFormatEntry& e : LayoutFormatEntries())
        cmbFomat->addItem(e.text, e.key);
    txtPage = new QLineEdit(this);
    txtPage->setReadOnly(true);
    txtFolder = new QLineEdit(this);
    txtFolder->setReadOnly(true);
    txtFolder->setFrame(false);
    // The preview draws on m_printer, so page setup changes made on that printer show up in the
    // preview.
    ocxVsPrinter = new QPrintPreviewWidget(m_printer.get(), this);
    ocxVsPrinter->setToolTip(QStringLiteral("改ページする場合は写真を右クリックしメニューを実行してください"));

    tabSettings = new QTabWidget(this);
    tabSettings->setUsesScrollButtons(false);
    // The target tab's widget is made first and passed to layoutPage, which fills it with the
    // target and page-break groups.
    auto* targetPage = new QWidget(this);
    tabSettings->addTab(layoutPage(targetPage), QStringLiteral("レイアウト"));
    tabSettings->addTab(targetPage, QStringLiteral("対象・改ページ"));
    tabSettings->addTab(propertyPage(), QStringLiteral("写真属性"));
    tabSettings->addTab(pageNumberPage(), QStringLiteral("ページ番号"));
    tabSettings->addTab(otherPage(), QStringLiteral("その他"));

    ocxCommandPageSetting = new QPushButton(QStringLiteral("ﾍﾟｰｼﾞ設定(プリンタ)"), this);
    ocxCmd_savePageSetting = new QPushButton(QStringLiteral("初期値保存"), this);
    // The button ids 0 to 3 follow the order of outputs; id 0 (print) is checked by default.
    optPrint = new QButtonGroup(this);
    const QStringList outputs = {QStringLiteral("印刷"), QStringLiteral("PDF出力"), QStringLiteral("Word出力"),
                                 QStringLiteral("一括印刷登録")};
    auto* outputRow = new QHBoxLayout;
    for (int i = 0; i < outputs.size(); ++i) {
        auto* option = new QRadioButton(outputs[i], this);
        optPrint->addButton(option, i);
        outputRow->addWidget(option);
    }
    optPrint->button(0)->setChecked(true);
    // The print-job output needs the user's job list.
    optPrint->button(3)->setEnabled(false);
    ocxCommandPrint = new QPushButton(QStringLiteral("印刷"), this);
    ocxCommandCancel = new QPushButton(QStringLiteral("閉じる"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("印刷スタイル"), this));
    top->addWidget(cmbFomat, 1);
    top->addWidget(txtPage);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(tabSettings, 1);
    left->addWidget(txtFolder);
    ocxToolbar = new QToolBar(this);
    auto* previewSide = new QVBoxLayout;
    previewSide->addWidget(ocxToolbar);
    previewSide->addWidget(ocxVsPrinter, 1);
    auto* body = new QHBoxLayout;
    // The settings column and the preview share the width 2:3.
    body->addLayout(left, 2);
    body->addLayout(previewSide, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ocxCommandPageSetting);
    bottom->addWidget(ocxCmd_savePageSetting);
    bottom->addStretch();
    bottom->addLayout(outputRow);
    bottom->addWidget(ocxCommandPrint);
    bottom->addWidget(ocxCommandCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);
}

QWidget* AlbumPrintSettingUI::layoutPage(QWidget* targetPage)
{
    auto* page = new QWidget(this);

    // The rows and columns boxes are edited; the two read-only boxes below are filled by
    // showPhotoCounts.
    fraPhotoCount = group(QStringLiteral("１ページに印刷する写真数"), page);
    ocxPhotoCountVertical = new QLineEdit(fraPhotoCount);
    ocxPhotoCountHorizontal = new QLineEdit(fraPhotoCount);
    txtPagePhoto = new QLineEdit(fraPhotoCount);
    txtPagePhoto->setReadOnly(true);
    txtPhotoCnt = new QLineEdit(fraPhotoCount);
    txtPhotoCnt->setReadOnly(true);
    auto* count = new QGridLayout(fraPhotoCount);
    count->addWidget(ocxPhotoCountVertical, 0, 0);
    count->addWidget(new QLabel(QStringLiteral("行 ×"), fraPhotoCount), 0, 1);
    count->addWidget(ocxPhotoCountHorizontal, 0, 2);
    count->addWidget(new QLabel(QStringLiteral("列　枚"), fraPhotoCount), 0, 3);
    count->addWidget(new QLabel(QStringLiteral("ページあたり写真枚数："), fraPhotoCount), 1, 0, 1, 2);
    count->addWidget(txtPagePhoto, 1, 2, 1, 2);
    count->addWidget(new QLabel(QStringLiteral("印刷写真枚数："), fraPhotoCount), 2, 0, 1, 2);
    count->addWidget(txtPhotoCnt, 2, 2, 1, 2);

    fraDraft = group(QStringLiteral("参考図の印刷"), page);
    // The three options share fraDraft as parent, so auto-exclusivity makes them one group;
    // clearGroup is the only way to leave none checked.
    ChkDraftNo = new QRadioButton(QStringLiteral("しない"), fraDraft);
    ChkDraft = new QRadioButton(QStringLiteral("する"), fraDraft);
    ChkBoard = new QRadioButton(QStringLiteral("黒板"), fraDraft);
    ChkBoard->setVisible(false);
    ocxDraftLarge = new QCheckBox(QStringLiteral("拡大印刷"), fraDraft);
    auto* draft = new QHBoxLayout(fraDraft);
    draft->addWidget(ChkDraftNo);
    draft->addWidget(ChkDraft);
    draft->addWidget(ChkBoard);
    draft->addWidget(ocxDraftLarge);
    draft->addStretch();

    fraTarget = group(QStringLiteral("印刷対象選択"), targetPage);
    // The two target options sit in their own frame, so setIsAllAlbum can hide or show them
    // together while the filter boxes stay.
    ocxSelectFrame = new QWidget(fraTarget);
    optPrintSelect = new QButtonGroup(this);
    auto* selectLayout = new QVBoxLayout(ocxSelectFrame);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    // Id 0 stands for FilterPrint true, both in ShowReportStyle and in StoreReportStyle.
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(kFolderTargets[i].text, ocxSelectFrame);
        optPrintSelect->addButton(option, i);
        selectLayout->addWidget(option);
    }
    optPrintSelect->button(0)->setChecked(true);
    // ChkDaihyo and ChkDigest are kept from both being ticked by exclusivePair.
    ChkDaihyo = new QCheckBox(QStringLiteral("「代表写真」のみ対象"), fraTarget);
    ChkDigest = new QCheckBox(QStringLiteral("「ダイジェスト」選択したものを対象"), fraTarget);
    auto* target = new QVBoxLayout(fraTarget);
    target->addWidget(ocxSelectFrame);
    target->addWidget(ChkDaihyo);
    target->addWidget(ChkDigest);

    fraNextPage = group(QStringLiteral("改ページ設定"), targetPage);
    ocxNextPageFolder = new QCheckBox(QStringLiteral("フォルダ毎に改ページする"), fraNextPage);
    ocxNextPageNumberFolder = new QCheckBox(QStringLiteral("フォルダ毎にページ番号を振り直す"), fraNextPage);
    auto* next = new QVBoxLayout(fraNextPage);
    next->addWidget(ocxNextPageFolder);
    next->addWidget(ocxNextPageNumberFolder);

    fraDetail = group(QStringLiteral("詳細設定"), page);
    ChkPriFrame = new QCheckBox(QStringLiteral("印刷枠を付ける"), fraDetail);
    auto* detail = new QVBoxLayout(fraDetail);
    detail->addWidget(ChkPriFrame);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraPhotoCount);
    layout->addWidget(fraDraft);
    layout->addWidget(fraDetail);
    layout->addStretch();
    auto* targetLayout = new QVBoxLayout(targetPage);
    targetLayout->addWidget(fraTarget);
    targetLayout->addWidget(fraNextPage);
    targetLayout->addStretch();
    return page;
}

QWidget* AlbumPrintSettingUI::propertyPage()
{
    auto* page = new QWidget(this);
    fraProperty = group(QStringLiteral("写真属性"), page);
    ocxPhotoPropertyListEnabled = new QCheckBox(QStringLiteral("属性を印刷する"), fraProperty);
    ocxPhotoPropertyNameEnabled = new QCheckBox(QStringLiteral("写真属性項目名称を印刷する"), fraProperty);
    ocxPhotoPropertyLine = new QCheckBox(QStringLiteral("下線を引く"), fraProperty);
    ocxPhotoPropertyFrame = new QCheckBox(QStringLiteral("項目枠線を付ける"), fraProperty);
    // The chooser is filled by OfferPropertyList and reordered by the two arrow buttons through
    // SortList.
    ocxPhotoPropertyList = new PropertyListBoxCtl(fraProperty);
    ocxCommandUp = new QPushButton(QStringLiteral("↑"), fraProperty);
    ocxCommandDown = new QPushButton(QStringLiteral("↓"), fraProperty);
    // Index 0 edits m_photoFont through chooseFont(0); index 1, on the page-number tab, edits
    // m_pageNumberFont.
    ocxCommandFont[0] = new QPushButton(QStringLiteral("フォント設定"), fraProperty);
    auto* moves = new QVBoxLayout;
    moves->addWidget(ocxCommandUp);
    moves->addWidget(ocxCommandDown);
    moves->addStretch();
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(ocxPhotoPropertyList, 1);
    chooser->addLayout(moves);
    auto* layout = new QVBoxLayout(fraProperty);
    layout->addWidget(ocxPhotoPropertyListEnabled);
    layout->addWidget(ocxPhotoPropertyNameEnabled);
    layout->addWidget(ocxPhotoPropertyLine);
    layout->addWidget(ocxPhotoPropertyFrame);
    layout->addLayout(chooser, 1);
    layout->addWidget(ocxCommandFont[0], 0, Qt::AlignLeft);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(fraProperty);
    return page;
}

QWidget* AlbumPrintSettingUI::pageNumberPage()
{
    auto* page = new QWidget(this);
    fraPageNumber = group(QStringLiteral("ページ番号設定"), page);
    ocxPageNumberEnabled = new QCheckBox(QStringLiteral("ページ番号を印刷する"), fraPageNumber);
    ocxCommandFont[1] = new QPushButton(QStringLiteral("フォント設定"), fraPageNumber);
    ocxPageNumberPrefixString = new QLineEdit(fraPageNumber);
    ocxPageNumberStart = new QLineEdit(fraPageNumber);
    ocxStartPage = new QLineEdit(fraPageNumber);
    ocxEndPage = new QLineEdit(fraPageNumber);
    auto* numbers = new QGridLayout(fraPageNumber);
    numbers->addWidget(ocxPageNumberEnabled, 0, 0, 1, 2);
    numbers->addWidget(ocxCommandFont[1], 0, 2);
    numbers->addWidget(new QLabel(QStringLiteral("接頭文字列"), fraPageNumber), 1, 0);
    numbers->addWidget(ocxPageNumberPrefixString, 1, 1, 1, 2);
    numbers->addWidget(new QLabel(QStringLiteral("開始番号"), fraPageNumber), 2, 0);
    numbers->addWidget(ocxPageNumberStart, 2, 1);
    numbers->addWidget(new QLabel(QStringLiteral("開始ページ"), fraPageNumber), 3, 0);
    numbers->addWidget(ocxStartPage, 3, 1);
    numbers->addWidget(new QLabel(QStringLiteral("終了ページ"), fraPageNumber), 4, 0);
    numbers->addWidget(ocxEndPage, 4, 1);

    fraPageNumberPosition = group(QStringLiteral("ページ番号の位置"), page);
    // Left empty here; ShowReportStyle fills it from PageNumberPositions() each time it shows a
    // layout.
    cmbPageNumberPosition = new QComboBox(fraPageNumberPosition);
    ocxPageNumberPosition1 = new QLineEdit(fraPageNumberPosition);
    // The caption is replaced by positionRule to fit the chosen position.
    lblPageNumberPosition1 = new QLabel(QStringLiteral("下端から"), fraPageNumberPosition);
    auto* position = new QGridLayout(fraPageNumberPosition);
    position->addWidget(new QLabel(QStringLiteral("位置"), fraPageNumberPosition), 0, 0);
    position->addWidget(cmbPageNumberPosition, 0, 1, 1, 2);
    position->addWidget(lblPageNumberPosition1, 1, 0);
    position->addWidget(ocxPageNumberPosition1, 1, 1);
    position->addWidget(new QLabel(QStringLiteral("mm"), fraPageNumberPosition), 1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraPageNumber);
    layout->addWidget(fraPageNumberPosition);
    layout->addStretch();
    return page;
}

QWidget* AlbumPrintSettingUI::otherPage()
{
    auto* page = new QWidget(this);
    fraHeaderFooter = group(QStringLiteral("ヘッダ・フッタ設定"), page);
    Chkheader = new QCheckBox(QStringLiteral("ヘッダ"), fraHeaderFooter);
    txtheader = new QLineEdit(fraHeaderFooter);
    Chkfooter = new QCheckBox(QStringLiteral("フッタ"), fraHeaderFooter);
    txtfooter = new QLineEdit(fraHeaderFooter);
    auto* headers = new QGridLayout(fraHeaderFooter);
    headers->addWidget(Chkheader, 0, 0);
    headers->addWidget(txtheader, 0, 1);
    headers->addWidget(Chkfooter, 1, 0);
    headers->addWidget(txtfooter, 1, 1);

    fraQuality = group(QStringLiteral("プレビューの画質"), page);
    ocxQSlider = new QSlider(Qt::Horizontal, fraQuality);
    // The slider's 1 to 100 maps to PreviewQuality by dividing by 100 in StoreReportStyle, so 75
    // is stored as 0.75.
    ocxQSlider->setRange(1, 100);
    ocxQValue = new QLabel(fraQuality);
    ocxPrintQuality = new QCheckBox(QStringLiteral("プレビュー画質を印刷イメージにも反映"), fraQuality);
    auto* quality = new QGridLayout(fraQuality);
    quality->addWidget(new QLabel(QStringLiteral("画質の指定 (1-100)"), fraQuality), 0, 0, 1, 3);
    quality->addWidget(ocxQValue, 0, 3);
    quality->addWidget(new QLabel(QStringLiteral("画質 低"), fraQuality), 1, 0);
    quality->addWidget(ocxQSlider, 1, 1, 1, 2);
    quality->addWidget(new QLabel(QStringLiteral("オリジナル"), fraQuality), 1, 3);
    quality->addWidget(ocxPrintQuality, 2, 0, 1, 4);

    fraSpool = group(QStringLiteral("印刷単位設定"), page);
    auto* note = new QLabel(QStringLiteral("印刷した時にプリントされない写真がある場合は以下の設定をして下さい。"), fraSpool);
    note->setWordWrap(true);
    // The box has no text of its own; it reads together with the job-page box and the label placed
    // after it in the same row.
    ocxPrintOnePageSpool = new QCheckBox(fraSpool);
    ocxPrintJobPage = new QLineEdit(fraSpool);
    auto* spool = new QGridLayout(fraSpool);
    spool->addWidget(note, 0, 0, 1, 3);
    spool->addWidget(ocxPrintOnePageSpool, 1, 0);
    spool->addWidget(ocxPrintJobPage, 1, 1);
    spool->addWidget(new QLabel(QStringLiteral("ページを１つの印刷単位とする"), fraSpool), 1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraHeaderFooter);
    layout->addWidget(fraQuality);
    layout->addWidget(fraSpool);
    layout->addStretch();
    return page;
}

void AlbumPrintSettingUI::connectControls()
{
    // activated fires only for a user's pick, not for setCurrentIndex. ShowReportStyle therefore
    // calls formatChosen itself, with refresh off.
    connect(cmbFomat, &QComboBox::activated, this, [this](int index) { formatChosen(index, true); });
    // textEdited comes only from typing, so setText in ShowReportStyle does not trigger a preview
    // or a count update.
    for (QLineEdit* box : {ocxPhotoCountVertical, ocxPhotoCountHorizontal}) {
        connect(box, &QLineEdit::textEdited, this, [this] {
            RePreview();
            showPhotoCounts();
        });
    }
    // clicked, not toggled: programmatic checks from selectDrawingOption do not run the rule or
    // refresh.
    for (QRadioButton* option : {ChkDraftNo, ChkDraft, ChkBoard}) {
        connect(option, &QRadioButton::clicked, this, [this] {
            drawingOptionRule();
            RePreview();
        });
    }
    // Each pair is wired both ways with the clicked box first, so the box just ticked wins and
    // clears the other.
    connect(ChkDaihyo, &QCheckBox::clicked, this, [this] { exclusivePair(ChkDaihyo, ChkDigest); });
    connect(ChkDigest, &QCheckBox::clicked, this, [this] { exclusivePair(ChkDigest, ChkDaihyo); });
    connect(ocxPhotoPropertyLine, &QCheckBox::clicked, this, [this] { exclusivePair(ocxPhotoPropertyLine, ocxPhotoPropertyFrame); });
    connect(ocxPhotoPropertyFrame, &QCheckBox::clicked, this, [this] { exclusivePair(ocxPhotoPropertyFrame, ocxPhotoPropertyLine); });
    connect(ocxNextPageFolder, &QCheckBox::clicked, this, [this] {
        nextPageFolderRule();
        RePreview();
    });
    connect(ocxPhotoPropertyListEnabled, &QCheckBox::clicked, this, [this] {
        attributeRule();
        RePreview();
    });
    connect(ocxPageNumberEnabled, &QCheckBox::clicked, this, [this] {
        pageNumberRule();
        RePreview();
    });
    connect(cmbPageNumberPosition, &QComboBox::activated, this, [this] {
        positionRule();
        RePreview();
    });
    connect(Chkheader, &QCheckBox::clicked, this, [this] {
        headerFooterRule();
        RePreview();
    });
    connect(Chkfooter, &QCheckBox::clicked, this, [this] {
        headerFooterRule();
        RePreview();
    });
    // While the thumb is dragged only the label follows. The single refresh comes from
    // sliderReleased, and keyboard or page steps (slider not down) refresh at once.
    connect(ocxQSlider, &QSlider::valueChanged, this, [this](int value) {
        ocxQValue->setText(QString::number(value));
        if (!ocxQSlider->isSliderDown())
            RePreview();
    });
    connect(ocxQSlider, &QSlider::sliderReleased, this, [this] { RePreview(); });
    connect(ocxCommandUp, &QPushButton::clicked, this, [this] {
        ocxPhotoPropertyList->SortList(0);
        RePreview();
    });
    connect(ocxCommandDown, &QPushButton::clicked, this, [this] {
        ocxPhotoPropertyList->SortList(1);
        RePreview();
    });
    connect(ocxPhotoPropertyList, &PropertyListBoxCtl::Click, this, [this] { RePreview(); });
    // The warning shows only for a user's tick while m_spoolWarningArmed is set; ShowReportStyle
    // disarms it around its own setChecked.
    connect(ocxPrintOnePageSpool, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked && m_spoolWarningArmed)
            MsgBox(SpoolWarningText(), MB::OKOnly | MB::Exclamation, kSpoolWarningTitle);
        RePreview();
    });
    connect(ocxCommandFont[0], &QPushButton::clicked, this, [this] { chooseFont(0); });
    connect(ocxCommandFont[1], &QPushButton::clicked, this, [this] { chooseFont(1); });
    connect(ocxCommandPageSetting, &QPushButton::clicked, this, [this] { pageSetting(); });
    connect(ocxCmd_savePageSetting, &QPushButton::clicked, this, [this] { savePageSetting(); });
    connect(ocxCommandCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(ocxCommandPrint, &QPushButton::clicked, this, [this] { printCommand(); });

    // Refresh only.
    for (QLineEdit* box : {ocxPageNumberPrefixString, ocxPrintJobPage})
        connect(box, &QLineEdit::textEdited, this, [this] { RePreview(); });
    for (QCheckBox* box : {ocxPrintQuality, ChkPriFrame, ocxPhotoPropertyNameEnabled, ocxDraftLarge, ocxNextPageNumberFolder})
        connect(box, &QCheckBox::clicked, this, [this] { RePreview(); });
    // idClicked passes the option's id, which the refresh does not need.
    connect(optPrintSelect, &QButtonGroup::idClicked, this, [this] { RePreview(); });

    // The page-number boxes keep the value they held when clicked, to put it back over a text that is no number.
    for (QLineEdit* box : {ocxPageNumberStart, ocxStartPage, ocxEndPage, ocxPageNumberPosition1}) {
        // The filter in eventFilter records the box's number on each press, for numberBoxEdited to
        // put back.
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this, box] { numberBoxEdited(box); });
    }
    // A click into the header or footer text refreshes; typing alone does not.
    txtheader->installEventFilter(this);
    // No textEdited connection for these two, so only the mouse press handled in eventFilter
    // refreshes the preview.
    txtfooter->installEventFilter(this);
}

bool AlbumPrintSettingUI::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the preview's viewport goes to previewMousePress first; a true result consumes
    // the event so the view does not handle it too.
    if (event->type() == QEvent::MouseButtonPress && previewView() && watched == previewView()->viewport()) {
        if (previewMousePress(static_cast<QMouseEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ocxPageNumberStart || watched == ocxStartPage || watched == ocxEndPage
            || watched == ocxPageNumberPosition1) {
            const auto* box = static_cast<QLineEdit*>(watched);
            // The value is rounded to nearest, so "12.6" is kept as 13; nearbyint in the default
            // mode rounds halves to even, so "2.5" keeps 2.
            m_lastNumberValue = static_cast<qint32>(std::nearbyint(LeadingNumber(box->text())));
        } else if (watched == txtheader || watched == txtfooter) {
            RePreview();
        }
    }
    // Pressed events are passed on after recording, so the box still takes focus and places its
    // cursor.
    return QDialog::eventFilter(watched, event);
}

void AlbumPrintSettingUI::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 shows help and is not passed on; other keys go to QDialog, where Escape ends the
        // dialog through done.
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------
// Public members

void AlbumPrintSettingUI::setIsAllAlbum(bool all)
{
    m_isAllAlbum = all;
    // Cleared first, so the whole-album case shows an empty folder line.
    txtFolder->clear();
    if (all) {
        ocxSelectFrame->hide();
    } else {
        ocxSelectFrame->show();
        txtFolder->setText(m_targetFolder);
        // A dialog chosen again for another target names the options of that target.
        const TargetOption* options = m_targetFolder.isEmpty() ? kSelectionTargets : kFolderTargets;
        for (int i = 0; i < 2; ++i) {
            optPrintSelect->button(i)->setText(options[i].text);
            optPrintSelect->button(i)->setToolTip(options[i].toolTip);
        }
    }
    // For a general album whose edition code does not start with '1', the drawing group is hidden.
    if (m_context.isGeneralAlbum && !m_context.editionCode.startsWith(QLatin1Char('1'))) {
        // A checked Draft is unchecked first, so StoreReportStyle writes DraftEnabled false and
        // drawingOptionRule disables enlarged printing. If Draft was the one checked, none of the
        // three stays checked.
        if (ChkDraft->isChecked())
            clearGroup({ChkDraft});
        drawingOptionRule();
        fraDraft->hide();
    }
}

void AlbumPrintSettingUI::setVsPrinter(QPrinter* printer)
{
    // The printer is stored even when null; RefrectsReportStyle and pageSetting check it before
    // use.
    m_control.printer = printer;
    if (!printer || !diagnosticLogOn())
        return;
    const QPageLayout layout = printer->pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    auto line = [](const QString& name, const QString& value) {
        WriteDiagnosticLog(QStringLiteral("[VsPrinter]; ") + name + QStringLiteral(" = ") + value);
    };
    line(QStringLiteral("Device"), printer->printerName());
    // windowsId gives the platform's numeric paper code for the page size.
    line(QStringLiteral("PaperSize"), QString::number(layout.pageSize().windowsId()));
    line(QStringLiteral("Orientation"), QString::number(layout.orientation() == QPageLayout::Landscape ? 1 : 0));
    // Margins are read in points and logged in twips (20 per point), so a 36 pt margin logs as
    // 720.
    line(QStringLiteral("MarginTop"), numberText(margins.top() * twips::kPerPoint));
    line(QStringLiteral("MarginLeft"), numberText(margins.left() * twips::kPerPoint));
    line(QStringLiteral("MarginBottom"), numberText(margins.bottom() * twips::kPerPoint));
    line(QStringLiteral("MarginRight"), numberText(margins.right() * twips::kPerPoint));
    line(QStringLiteral("Header"), m_control.Header);
    line(QStringLiteral("Footer"), m_control.Footer);
}

void AlbumPrintSettingUI::setReportStyle(std::shared_ptr<ReportStyle> style)
{
    // Ownership is shared with the caller; the layout is shown at once and written back only by
    // StoreReportStyle.
    m_reportStyle = std::move(style);
    ShowReportStyle();
}

void AlbumPrintSettingUI::setAlbum(Album* album)
{
    m_album = album;
    // The layout's print settings reach the printer before the render is scheduled, so the first
    // preview uses them.
    RefrectsReportStyle();
    ScheduleRender();
}

void AlbumPrintSettingUI::setPreviewPhotoCount(int photos)
{
    m_previewPhotoCount = photos;
    // The count shows only once both grid boxes hold numbers; showPhotoCounts leaves the boxes
    // alone otherwise.
    showPhotoCounts();
}

void AlbumPrintSettingUI::OfferPropertyList(PropertyListPtr list)
{
    ocxPhotoPropertyList->setPropertyList(std::move(list));
}

// ---------------------------------------------------------------------------------------------------------------
// Format choice

int AlbumPrintSettingUI::selectedDrawingOption() const
{
    // Draft is tested before Board and Off. None is returned only when clearGroup has left all
    // three unchecked.
    if (ChkDraft->isChecked())
        return DrawingOption::Draft;
    if (ChkBoard->isChecked())
        return DrawingOption::Board;
    if (ChkDraftNo->isChecked())
        return DrawingOption::Off;
    return DrawingOption::None;
}

void AlbumPrintSettingUI::selectDrawingOption(int option)
{
    switch (option) {
    case DrawingOption::Off: ChkDraftNo->setChecked(true); break;
    case DrawingOption::Draft: ChkDraft->setChecked(true); break;
    case DrawingOption::Board: ChkBoard->setChecked(true); break;
    // Any other value, None included, unchecks all three options.
    default: clearGroup({ChkDraftNo, ChkDraft, ChkBoard}); break;
    }
}

FormatControlState AlbumPrintSettingUI::readFormatState() const
{
    // Starts from the last written state, so fields not read from controls carry over unchanged
    // into ApplyFormatPreset.
    FormatControlState s = m_formatState;
    s.drawingOption = selectedDrawingOption();
    s.drawingEnabled = fraDraft->isEnabled();
    s.attributeTicked = ocxPhotoPropertyListEnabled->isChecked();
    s.attributeEnabled = ocxPhotoPropertyListEnabled->isEnabled();
    return s;
}

void AlbumPrintSettingUI::writeFormatState(const FormatControlState& s)
{
    m_formatState = s;
    // Both the frame and each option are switched, so a re-enabled frame does not leave its
    // options greyed.
    fraDraft->setEnabled(s.drawingEnabled);
    for (QRadioButton* option : {ChkDraftNo, ChkDraft, ChkBoard})
        option->setEnabled(s.drawingEnabled);
    selectDrawingOption(s.drawingOption);
    ocxPhotoPropertyListEnabled->setChecked(s.attributeTicked);
    fraProperty->setEnabled(s.attributeEnabled);
    ocxPhotoPropertyListEnabled->setEnabled(s.attributeEnabled);
}

void AlbumPrintSettingUI::formatChosen(int index, bool refresh)
{
    // An index outside the entries, such as -1 for a layout format name not in the list, returns
    // without touching any control.
    if (index < 0 || index >= kLayoutFormatCount)
        return;
    const LayoutFormatEntry& entry = LayoutFormatEntries()[index];
    // Formats with a fixed grid write their rows and columns and lock the boxes; formats with an
    // editable grid keep whatever the user typed.
    if (!entry.gridEnabled()) {
        ocxPhotoCountVertical->setText(QString::number(entry.rows));
        ocxPhotoCountHorizontal->setText(QString::number(entry.columns));
    }
    ocxPhotoCountVertical->setEnabled(entry.gridEnabled());
    ocxPhotoCountHorizontal->setEnabled(entry.gridEnabled());
    // Presets work on the state read back from the controls and are written back in one step; the
    // rules run after that because the write changes the checks they depend on.
    FormatControlState state = readFormatState();
    ApplyFormatPreset(state, index);
    writeFormatState(state);
    drawingOptionRule();
    attributeRule();
    // Runs after the presets, so the printer follows the chosen format even when only the grid
    // changed.
    applyPrinterSlot(entry.key);
    if (refresh)
        RePreview();
}

void AlbumPrintSettingUI::applyPrinterSlot(const QString& formatKey)
{
    if (!m_reportStyle)
        return;
    const int slot = FindPrintStyleSlot(*m_reportStyle, formatKey);
    // No slot for this format key leaves the printer's current page settings as they are.
    if (slot < 0)
        return; // the printer keeps its settings
    ApplyPrintStyleSlot(*m_reportStyle, slot, m_control, true);
    if (!diagnosticLogOn())
        return;
    // The format key is appended straight after the tag, with no separator; each slot value
    // follows the same way.
    WriteDiagnosticLog(QStringLiteral("[cmbFomat_Click]Name") + formatKey);
    for (const auto& [name, value] : PrintStyleSlotValues(*m_reportStyle, slot))
        WriteDiagnosticLog(QStringLiteral("[cmbFomat_Click]") + name + value);
}

// ---------------------------------------------------------------------------------------------------------------
// Control rules

void AlbumPrintSettingUI::drawingOptionRule()
{
    // Enlarged printing is only offered while Draft is the chosen drawing option.
    ocxDraftLarge->setEnabled(ChkDraft->isChecked());
}

void AlbumPrintSettingUI::attributeRule()
{
    const bool on = ocxPhotoPropertyListEnabled->isChecked();
    // Every attribute control but its own switch follows the switch, so an unticked switch greys
    // the list, arrows, font button and line options.
    ocxPhotoPropertyList->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{ocxCommandUp, ocxCommandDown, ocxCommandFont[0],
                                                      ocxPhotoPropertyNameEnabled, ocxPhotoPropertyLine,
                                                      ocxPhotoPropertyFrame})
        w->setEnabled(on);
}

void AlbumPrintSettingUI::pageNumberRule()
{
    const bool on = ocxPageNumberEnabled->isChecked();
    // Every page-number field follows the enable box, including the position combo and the
    // distance box.
    for (QWidget* w : std::initializer_list<QWidget*>{ocxPageNumberStart, ocxCommandFont[1], ocxPageNumberPrefixString,
                                                      ocxStartPage, ocxEndPage, cmbPageNumberPosition,
                                                      ocxPageNumberPosition1})
        w->setEnabled(on);
}

void AlbumPrintSettingUI::nextPageFolderRule()
{
    ocxNextPageNumberFolder->setEnabled(ocxNextPageFolder->isChecked());
}

void AlbumPrintSettingUI::headerFooterRule()
{
    setTextBoxActive(txtheader, Chkheader->isChecked());
    setTextBoxActive(txtfooter, Chkfooter->isChecked());
}

void AlbumPrintSettingUI::positionRule()
{
    lblPageNumberPosition1->setText(PageNumberDistanceLabel(cmbPageNumberPosition->currentText()));
}

// Only a tick clears the other box; unticking leaves the other as it is. Either way the preview
// refreshes.
void AlbumPrintSettingUI::exclusivePair(QCheckBox* clicked, QCheckBox* other)
{
    if (clicked->isChecked())
        other->setChecked(false);
    RePreview();
}

void AlbumPrintSettingUI::numberBoxEdited(QLineEdit* box)
{
    // The distance box takes distance text, which may be decimal; the other three take whole
    // numbers only.
    const bool isNumber = box == ocxPageNumberPosition1 ? IsDistanceText(box->text()) : IsWholeNumberText(box->text());
    if (!isNumber) {
        MsgBox(kNotANumberText, MB::OKOnly | MB::Information, QStringLiteral("確認"));
        // For example "1a" typed into the start page puts back the value recorded at the last
        // press. setText does not emit textEdited, so this does not loop.
        box->setText(QString::number(m_lastNumberValue));
        // Zeroed after use, so a second bad edit without a new press puts back 0.
        m_lastNumberValue = 0;
        return;
    }
    RePreview();
}

void AlbumPrintSettingUI::showPhotoCounts()
{
    bool rowsOk = false;
    bool columnsOk = false;
    const double rows = ToSingleValue(ocxPhotoCountVertical->text(), &rowsOk);
    const double columns = ToSingleValue(ocxPhotoCountHorizontal->text(), &columnsOk);
    // If either box does not convert, both read-only boxes keep their old text.
    if (!rowsOk || !columnsOk)
        return;
    // For example 3 rows and 2 columns show "6" per page.
    const double perPage = rows * columns;
    txtPagePhoto->setText(numberText(perPage));
    // The total is the count handed in through setPreviewPhotoCount, not one worked out from the
    // grid.
    txtPhotoCnt->setText(QString::number(m_previewPhotoCount));
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and storing the layout

void AlbumPrintSettingUI::ShowReportStyle()
{
    if (!m_reportStyle)
        return;
    ReportStyle& r = *m_reportStyle;
    // The earlier guard value is kept and put back at the end, so a call made while already
    // guarded stays guarded after this one returns.
    const bool guard = m_refreshGuard;
    m_refreshGuard = true;

    // 1. The format with its presets and printer slot.
    const int format = LayoutFormatIndex(r.FormatName);
    // setCurrentIndex does not emit activated, so formatChosen is called directly; its presets
    // come first so the stored rows and columns below override them.
    cmbFomat->setCurrentIndex(format);
    formatChosen(format, false);
    // 2. Rows and columns over the presets.
    ocxPhotoCountVertical->setText(QString::number(r.PhotoCountVertical));
    ocxPhotoCountHorizontal->setText(QString::number(r.PhotoCountHorizontal));
    // 3. The attribute print and the chosen attributes.
    ocxPhotoPropertyListEnabled->setChecked(r.PhotoPropertyListEnabled);
    // The rule runs right after the check, so the chooser's enabled state matches before its
    // selection is set.
    attributeRule();
    ocxPhotoPropertyList->setSelectedPropertyList(*r.PhotoPropertyList());
    // 4. Names, frame, underline and item frame.
    ocxPhotoPropertyNameEnabled->setChecked(r.PhotoPropertyNameEnabled);
    ChkPriFrame->setChecked(r.PhotoChkPriFrame);
    ocxPhotoPropertyLine->setChecked(r.PhotoPropertyLine);
    ocxPhotoPropertyFrame->setChecked(r.PhotoPropertyFrame);
    // 5. Header and footer.
    Chkheader->setChecked(r.PhotoChkheader);
    txtheader->setText(r.PhotoTxtHeader);
    Chkfooter->setChecked(r.PhotoChkFooter);
    txtfooter->setText(r.PhotoTxtFooter);
    headerFooterRule();
    // 6. The drawing option.
    selectDrawingOption(r.DraftEnabled ? DrawingOption::Draft : r.BoardEnabled ? DrawingOption::Board : DrawingOption::Off);
    drawingOptionRule();
    // 7. The print target, and the two filters (shown from the layout so that a chosen filter is seen again).
    optPrintSelect->button(r.FilterPrint ? 0 : 1)->setChecked(true);
    ChkDaihyo->setChecked(r.DaihyoEnabled);
    ChkDigest->setChecked(r.DigeastEnabled);
    // 8. Page-number texts.
    ocxPageNumberPrefixString->setText(r.PageNPrefixStr);
    ocxPageNumberStart->setText(QString::number(r.PageNumberStart));
    ocxStartPage->setText(QString::number(r.StartPage));
    ocxEndPage->setText(QString::number(r.EndPage));
    // 9. Position and distance.
    cmbPageNumberPosition->clear();
    cmbPageNumberPosition->addItems(PageNumberPositions());
    cmbPageNumberPosition->setCurrentIndex(int(PageNumberPositions().indexOf(r.PageNPosition)));
    lblPageNumberPosition1->setText(PageNumberDistanceLabel(r.PageNPosition));
    ocxPageNumberPosition1->setText(numberText(r.PageNPosition1));
    // 10. Page numbers on or off.
    ocxPageNumberEnabled->setChecked(r.PageNumberEnabled);
    pageNumberRule();
    // 11. Preview quality.
    ocxQSlider->setValue(int(std::lround(double(r.PreviewQuality) * 100)));
    ocxQValue->setText(numberText(double(r.PreviewQuality) * 100));
    // 12. The font copies.
    m_photoFont = {r.PhotoFontName, r.PhotoFontSize, r.PhotoFontBold, r.PhotoFontItalic};
    m_pageNumberFont = {r.PageNFontName, r.PageNFontSize, r.PageNFontBold, r.PageNFontItalic};
    // 13. Page breaks and print quality.
    ocxNextPageFolder->setChecked(r.NextPageFolder);
    // The rule runs before the dependent box is set, so the box is enabled or disabled before its
    // own check is written.
    nextPageFolderRule();
    ocxNextPageNumberFolder->setChecked(r.NextPageNumberFolder);
    ocxPrintQuality->setChecked(r.PrintQuality);
    // 14. Print unit, without its warning.
    m_spoolWarningArmed = false;
    ocxPrintOnePageSpool->setChecked(r.PrintOnePageSpool);
    m_spoolWarningArmed = true;
    ocxPrintJobPage->setText(QString::number(r.PrintJobPage));
    // 15. Enlarged drawings.
    ocxDraftLarge->setChecked(r.DraftLarge);

    m_refreshGuard = guard;
}

void AlbumPrintSettingUI::StoreReportStyle()
{
    if (!m_reportStyle)
        return;
    ReportStyle& r = *m_reportStyle;
    const int format = cmbFomat->currentIndex();
    // An index outside the entries, such as -1, keeps the layout's FormatName.
    if (format >= 0 && format < kLayoutFormatCount)
        r.FormatName = LayoutFormatEntries()[format].key;
    // Text that does not convert to a 16-bit number keeps the layout's value rather than writing
    // zero.
    r.PhotoCountVertical = int16OrKeep(ocxPhotoCountVertical->text(), r.PhotoCountVertical);
    r.PhotoCountHorizontal = int16OrKeep(ocxPhotoCountHorizontal->text(), r.PhotoCountHorizontal);
    r.DraftEnabled = ChkDraft->isChecked();
    r.BoardEnabled = ChkBoard->isChecked();
    r.DraftLarge = ocxDraftLarge->isChecked();
    // Any checked id other than 0, or none checked (-1), stores FilterPrint false.
    r.FilterPrint = optPrintSelect->checkedId() == 0;
    r.DaihyoEnabled = ChkDaihyo->isChecked();
    r.DigeastEnabled = ChkDigest->isChecked();
    r.NextPageFolder = ocxNextPageFolder->isChecked();
    r.NextPageNumberFolder = ocxNextPageNumberFolder->isChecked();
    r.PhotoChkPriFrame = ChkPriFrame->isChecked();
    r.PhotoPropertyListEnabled = ocxPhotoPropertyListEnabled->isChecked();
    r.PhotoPropertyNameEnabled = ocxPhotoPropertyNameEnabled->isChecked();
    r.PhotoPropertyLine = ocxPhotoPropertyLine->isChecked();
    r.PhotoPropertyFrame = ocxPhotoPropertyFrame->isChecked();
    // A chooser that was offered no attributes (the direct print offers none) leaves the layout's choice alone.
    if (ocxPhotoPropertyList->list()->count() > 0)
        r.setPhotoPropertyList(ocxPhotoPropertyList->SelectedPropertyList());
    r.PhotoFontName = m_photoFont.name;
    r.PhotoFontSize = m_photoFont.size;
    r.PhotoFontBold = m_photoFont.bold;
    r.PhotoFontItalic = m_photoFont.italic;
    r.PageNumberEnabled = ocxPageNumberEnabled->isChecked();
    r.PageNPrefixStr = ocxPageNumberPrefixString->text();
    r.PageNumberStart = int16OrKeep(ocxPageNumberStart->text(), r.PageNumberStart);
    r.StartPage = int16OrKeep(ocxStartPage->text(), r.StartPage);
    r.EndPage = int16OrKeep(ocxEndPage->text(), r.EndPage);
    r.PageNFontName = m_pageNumberFont.name;
    r.PageNFontSize = m_pageNumberFont.size;
    r.PageNFontBold = m_pageNumberFont.bold;
    r.PageNFontItalic = m_pageNumberFont.italic;
    // A position the box does not offer ("中央上") stays as it is.
    if (cmbPageNumberPosition->currentIndex() >= 0)
        r.PageNPosition = cmbPageNumberPosition->currentText();
    // Only the leading number of the distance text is stored, so "12.5mm" would store 12.5 if
    // LeadingNumber reads it that way.
    r.PageNPosition1 = static_cast<float>(LeadingNumber(ocxPageNumberPosition1->text()));
    r.PhotoChkheader = Chkheader->isChecked();
    r.PhotoTxtHeader = txtheader->text();
    r.PhotoChkFooter = Chkfooter->isChecked();
    r.PhotoTxtFooter = txtfooter->text();
    // Slider 75 is stored as 0.75, the fraction ShowReportStyle multiplies back by 100.
    r.PreviewQuality = static_cast<float>(ocxQSlider->value()) / 100.0f;
    r.PrintQuality = ocxPrintQuality->isChecked();
    r.PrintOnePageSpool = ocxPrintOnePageSpool->isChecked();
    r.PrintJobPage = int16OrKeep(ocxPrintJobPage->text(), r.PrintJobPage);
}

void AlbumPrintSettingUI::RefrectsReportStyle()
{
    // The dialog's own layout comes first; without one the album's layout is used, and with
    // neither nothing is applied.
    ReportStyle* r = m_reportStyle ? m_reportStyle.get() : (m_album ? m_album->reportStyle().get() : nullptr);
    if (!r || !m_control.printer)
        return;
    const QString tag = QStringLiteral("[RefrectsReportStyle]");
    const bool log = diagnosticLogOn();
    // Printer defaults are captured into the layout only once per layout. The flag set below makes
    // later calls skip straight to applying the format's slot.
    if (!r->GetDefaultPrintStyle) {
        CapturePrinterDefaults(*r, m_control);
        if (log) {
            WriteDiagnosticLog(tag + QStringLiteral("VsPrinterのデフォルトの値を取得"));
            const NamedValues read = PrinterControlValues(m_control);
            // The same captured values are written once for each of the kSlotCount slots, each set
            // followed by a separator line.
            for (int i = 0; i < ReportStyle::kSlotCount; ++i) {
                for (const auto& [name, value] : read)
                    WriteDiagnosticLog(tag + name + QStringLiteral(" = ") + value);
                WriteDiagnosticLog(tag + QStringLiteral("------------------------------"));
            }
        }
        r->GetDefaultPrintStyle = true;
    }
    // A format without a slot skips the apply, but the page-number pattern below is set either
    // way.
    const int slot = FindPrintStyleSlot(*r, r->FormatName);
    if (slot >= 0) {
        ApplyPrintStyleSlot(*r, slot, m_control, false);
        if (log) {
            WriteDiagnosticLog(tag + QStringLiteral("該当印刷スタイルの印刷情報を設定する"));
            WriteDiagnosticLog(tag + QStringLiteral("PrintStyleName = ") + r->PrintStyleName[slot]);
            for (const auto& [name, value] : PrinterControlValues(m_control))
                WriteDiagnosticLog(tag + name + QStringLiteral(" = ") + value);
        }
    }
    SetPageNumberPattern(m_control, r->PageNPosition, r->PageNPosition1);
}

bool AlbumPrintSettingUI::ValidateSettings()
{
    // The horizontal count is passed before the vertical one, then the job-page text; a returned
    // error carries the title and message shown.
    const auto error = CheckLayoutNumbers(ocxPhotoCountHorizontal->text(), ocxPhotoCountVertical->text(),
                                          ocxPrintJobPage->text());
    if (!error)
        return true;
    MsgBox(error->message, MB::OKOnly | MB::Critical, error->title);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void AlbumPrintSettingUI::chooseFont(int index)
{
    // Only the two font buttons' indexes are handled; any other index does nothing.
    if (index != 0 && index != 1)
        return;
    // Works on the dialog's copy by reference, so the choice reaches the layout only when
    // StoreReportStyle runs.
    LayoutFont& copy = index == 0 ? m_photoFont : m_pageNumberFont;
    FontDialogRequest request;
    request.title = QStringLiteral("写真属性フォント設定");
    // A copy with no name starts the dialog from the default font at 10 pt.
    if (copy.name.isEmpty()) {
        request.initial = QFont(kDefaultFontName);
        request.initial.setPointSizeF(10.0);
    } else {
        request.initial = QFont(copy.name);
        // A size of zero or less leaves QFont's own default size in place.
        if (copy.size > 0)
            request.initial.setPointSizeF(copy.size);
        request.initial.setBold(copy.bold);
        request.initial.setItalic(copy.italic);
    }
    const std::optional<QFont> font = messageSeam().chooseFont(request);
    // A cancelled dialog leaves the copy and the preview unchanged.
    if (!font)
        return;
    copy.name = font->family();
    // The size is rounded to a whole point, so 10.5 pt is stored as 11.
    copy.size = static_cast<qint16>(std::lround(font->pointSizeF()));
    copy.bold = font->bold();
    copy.italic = font->italic();
    RePreview();
}

void AlbumPrintSettingUI::pageSetting()
{
    if (m_control.printer) {
        PrinterDialogRequest request;
        request.kind = PrinterDialogKind::PageSetup;
        messageSeam().printerDialog(request, *m_control.printer);
    }
    // The preview refreshes even when no printer is set, so it is always redrawn after the button.
    RePreview();
}

void AlbumPrintSettingUI::savePageSetting()
{
    const QString question = QStringLiteral("現在の印刷設定を初期値として保存します。\r次回新規アルバム作成時に印刷設定の初期値を適用します。\rよろしいですか？");
    // Any answer other than Yes leaves the saved initial settings as they were.
    if (MsgBox(question, MB::YesNo | MB::Information, QStringLiteral("印刷設定初期値保存")) != MsgResult::Yes)
        return;
    QString why;
    // Saves from the album's file to the initial-settings path; a reason returned in why is shown
    // on its own line after the message.
    if (!SaveInitialPageSet(m_context.albumFilePath, InitialPageSetPath(), &why))
        MsgBox(QStringLiteral("印刷設定の初期値を保存できませんでした。") + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
               MB::OKOnly | MB::Exclamation);
}

// ---------------------------------------------------------------------------------------------------------------
// Unloading

void AlbumPrintSettingUI::storeWindowSize()
{
    platform::SettingsStore store = formStore();
    // A store (or its lock) that cannot be written is named once a run; the window goes all the same.
    QString why;
    // The window is stored in twips, the same unit the constructor reads back, so the size
    // survives screens with different pixel densities.
    if (!store.write({{kFormSection, QStringLiteral("Height"), QString::number(twips::fromPixels(height()))},
                      {kFormSection, QStringLiteral("Width"), QString::number(twips::fromPixels(width()))}},
                     &why))
        ShowUserFileRefusal(why, MB::OKOnly | MB::Exclamation);
}

void AlbumPrintSettingUI::unload()
{
    // done and closeEvent both call this, so the flag makes the teardown run only once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The timers stop first, so no scheduled render starts after the data below has been dropped.
    ocxTimer1->stop();
    ocxTimer->stop();
    m_renderer.PreviewCancel = true; // a render still running ends at once
    storeWindowSize();
    // Releasing the layout, printer and album pointers keeps later calls such as
    // RefrectsReportStyle from reaching them; they return early on null.
    m_reportStyle.reset();
    m_control.printer = nullptr;
    m_album = nullptr;
    // The album's database and files are let go of now, not when the window is deleted: the album may be opened
    // again at once (its lock taken anew) while the deletion still waits for the event loop.
    m_renderer.sources.reader = nullptr;
    m_pageReader.reset();
    m_context.database.reset();
    if (m_pictureCache)
        m_pictureCache->clear();
    // Put back to false, as at construction, for the next dialog.
    PhotoListDBSorted() = false;
}

void AlbumPrintSettingUI::keepUntilRenderEnds()
{
    // The render is on the stack below the yield this close came from: it ends at once, and only then may the
    // window go.
    if (m_renderDepth == 0 || !testAttribute(Qt::WA_DeleteOnClose))
        return;
    // Delete-on-close is switched off, so Qt does not delete the window while the render is still
    // on the stack. The deletion is handed to StopPreviewThen, which runs it after the render
    // stops.
    setAttribute(Qt::WA_DeleteOnClose, false);
    StopPreviewThen([this] { deleteLater(); });
}

void AlbumPrintSettingUI::done(int result)
{
    // Runs before unload and before QDialog::done, so delete-on-close is already off when the
    // dialog ends.
    keepUntilRenderEnds();
    unload();
    QDialog::done(result);
}

void AlbumPrintSettingUI::closeEvent(QCloseEvent* event)
{
    // While an output runs the dialog stays with its data: the output's progress window stops it, and a way out of
    // the main window asks first and closes the dialog after the output's end.
    if (m_renderer.work) {
        // The close is refused while output work is held, so the dialog keeps its data until that
        // work ends.
        event->ignore();
        return;
    }
    // Same order as in done: delay the deletion first, then tear down, then let QDialog finish the
    // close.
    keepUntilRenderEnds();
    unload();
    QDialog::closeEvent(event);
}

/*
 * The photo list pane shows one folder in a grid or in a thumbnail list view, one at a time, with
 * a toolbar, a draggable splitter and a help strip under the grid. setPhotoList binds an album and
 * builds one column per attribute of its photo template, setCurrentNode picks the folder, and
 * RefreshView refills the grid rows (folder rows first, then photo rows) and the thumbnail items.
 * Pictures are drawn lazily from a ThumbnailCache, and picturesArrived redraws them as they come.
 * Grid edits go through CommitCell and storeCells, which write the photo's attributes to the album
 * store and put the old values back if the write fails. Commands are keyed handlers run by
 * ExecuteCommand; their enabled states are reported through SetCommandEnabled, and
 * m_suppressChange keeps the pane's own cell writes from counting as user edits.
 */
#include "photolist/ListPhotoFolderCtl.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFiles.h"
#include "album/AlbumStore.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/GridPictures.h"
#include "attributes/ItemDragStarter.h"
#include "attributes/PhotoSortRules.h"
#include "attributes/Sample.h"
#include "attributes/frm_InputEditor.h"
#include "attributes/mdl_Spread.h"
#include "common/DateRule.h"
#include "common/AppState.h"
#include "common/CommandTrace.h"
#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "common/DragEntries.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/LoneSurrogates.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"
#include "common/StringFunctions.h"
#include "common/Twips.h"
#include "photolist/PhotoThumbnailModel.h"
#include "photolist/ThumbnailCache.h"
#include "photolist/clsSprWidth.h"
#include "platform/Paths.h"
#include "ui/FormHelpers.h"
#include "ui/PanelWidgets.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// The pink of a cell a check result points at.
const QColor kCheckHitColor(255, 172, 184);
// The item whose first drawing marks a photo in column 2.
const QString kFirstDrawingKey = QStringLiteral("参考図ファイル名001");
// Looked up by attribute key through m_columns.ColumnOfKey in qtPopUp, while the title is found by
// its header text; a column that is absent gives 0 and an empty name.
const QString kCtlJapaneseNameKey = QStringLiteral("写真ファイル日本語名");
// The window unloaded by name before any command runs, on a double click on a photo's picture
// cell, and when the thumbnail view is chosen.
const QString kXmpWindow = QStringLiteral("frm_XMP");
// Heights of the splitter bar and of the help strip at the start (twips).
constexpr int kSplitterHeight = 50;
// The help strip's starting height. m_sampleHeightTwips begins at this value and afterwards
// changes only through moveSplitterTo.
constexpr int kSampleHeight = 900;
// The size of the small pictures of column 1 (pixels).
const QSize kSmallPicture(16, 16);

// One toolbar entry. buildToolbar makes a QAction for each entry and files it in m_buttons under
// its key, so later code reaches each button by its command key.
struct ButtonSpec {
    const char* key;
    const char* tooltip;
    // A standard style icon; the value SP_CustomBase makes the entry a separator rather than a
    // button.
    QStyle::StandardPixmap picture;
    // Checkable entries stay pressed. The three picture views among them form an exclusive group,
    // while StampView and ReportView are checked and unchecked by hand in their commands.
    bool checkable;
};

// The entries in toolbar order. The separator entry is still stored in m_buttons under its key, so
// looking up any of these keys finds an action.
const ButtonSpec kButtons[] = {
    {"EditPhotoProperty", "写真情報編集", QStyle::SP_FileDialogInfoView, false},
    {"EditPhotoImage", "イメージ編集", QStyle::SP_DesktopIcon, false},
    {"SelCheck", "電子納品・印刷選択設定", QStyle::SP_DialogApplyButton, false},
    {"StampView", "ｻﾑﾈｲﾙ表示", QStyle::SP_FileDialogContentsView, true},
    {"ReportView", "表形式表示", QStyle::SP_FileDialogDetailedView, true},
    {"ViewSmallIcon", "縮小表示", QStyle::SP_FileDialogListView, true},
    {"ViewThumb", "拡大表示", QStyle::SP_FileIcon, true},
    {"ViewBoard", "黒板表示", QStyle::SP_DirIcon, true},
    {"ViewBoardSeparator", "", QStyle::SP_CustomBase, false},
    {"MoveUp", "写真を上に移動", QStyle::SP_ArrowUp, false},
    {"MoveDown", "写真を下に移動", QStyle::SP_ArrowDown, false},
};

// Where a photo's pictures lie; empty paths for a photo without its file-name attribute. A photo whose files the
// intake is still putting in place is pending.
ThumbnailCache::Source pictureSource(const Photo& photo, const PhotoListManager* intake = nullptr)
{
    // The pending flag is asked of the intake first, so a photo whose files are still being placed
    // is marked as pending even when its paths cannot be built.
    ThumbnailCache::Source source;
    source.pending = intake && intake->filesPending(photo.key());
    // The stamp path is taken outside the try. An AppError from the file-name attribute therefore
    // leaves only the photo path and the board path empty.
    source.stampPath = photo.StampFullPath();
    try {
        const QString fileName = photo.PhotoFileName();
        source.photoPath = photo.PhotoFullPath();
        // The board picture lies beside the photo, in the photo's folder and under the photo's
        // file name.
        source.boardPath = BoardImagePath(photo.PhotoFolder(), fileName);
    } catch (const AppError&) {
    }
    return source;
}

// The template of a photo list that has none.
const PropertyList& noItems()
{
    // A single static empty list. A photo list without a template builds its columns from this
    // list, so no caller has to handle a null template.
    static const PropertyList empty;
    return empty;
}

// The width of a header text in the grid's width unit.
double headerWidth(const CellGrid& grid, const QString& text)
{
    const QFontMetricsF metrics(grid.horizontalHeader()->font());
    // horizontalAdvance gives pixels; dividing by the grid's width unit gives the unit setColWidth
    // takes. For example, a 120 px caption with a unit of 8 px gives 15.
    return metrics.horizontalAdvance(text) / grid.widthUnit();
}

// The width a column needs to show a whole date in its cells, with the cell's margins.
double dateWidth(const CellGrid& grid)
{
    const QFontMetricsF metrics(grid.font());
    // Ten date characters plus two average character widths of margin. For example, 80 px + 2 × 7
    // px = 94 px, which with an 8 px unit gives 11.75.
    return (metrics.horizontalAdvance(QStringLiteral("0000/00/00")) + 2 * metrics.averageCharWidth()) / grid.widthUnit();
}

} // namespace

ListPhotoFolderCtl::ListPhotoFolderCtl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ocxListPhotoFolder"));
    // Set before buildControls so that the first layoutPane, which runs on the first resize,
    // already knows the help strip's height.
    m_sampleHeightTwips = kSampleHeight;
    buildControls();
    // The thumbnail sizes come from the display settings file. The large size is used until
    // RefreshView picks the small one for the small-icon view.
    m_thumbSizes = ReadDispEnv(DispEnvFilePath());
    m_thumbnails->setIconSize(m_thumbSizes.large);
    ocxListView->setIconSize(m_thumbSizes.large);
    // The moves and sorts of the pane's own.
    setCommandHandler(QStringLiteral("MoveUp"), [this] { Command_MoveUp(); });
    setCommandHandler(QStringLiteral("MoveDown"), [this] { Command_MoveDown(); });
    // Row 0 is the header row: PhotoSort reads the header caption of sortColumn() to find the
    // attribute to sort by.
    setCommandHandler(QStringLiteral("mnuSortASC"), [this] { PhotoSort(sortColumn(), 0, true); });
    setCommandHandler(QStringLiteral("mnuSortDESC"), [this] { PhotoSort(sortColumn(), 0, false); });
    // The import is the pane's own.
    setCommandHandler(QStringLiteral("EditPhotoInportFile"), [this] { Command_EditPhotoInportFile(); });
    // The commands on the selected photos and the clipboards.
    registerPhotoCommands();
}

ListPhotoFolderCtl::~ListPhotoFolderCtl()
{
    // The album's signals are cut first, so an AppendPhoto or a RemovePhoto cannot reach a pane
    // whose parts are being destroyed.
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    // Nothing reaches the pane while its parts go.
    ocxSpread->cells()->setPictureSource({});
    m_thumbnails->setPhotoPicture({});
    m_thumbnails->setPhotoProblem({});
    m_pictures->disconnect(this);
    ocxSpread->disconnect(this);
    ocxListView->disconnect(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls

void ListPhotoFolderCtl::buildControls()
{
    // ocxBorder covers the whole pane, and the header and the view frame lie on it. layoutPane
    // places all of these by hand, without a layout manager.
    ocxBorder = new Border(this);
    ocxBorder->setObjectName(QStringLiteral("ocxBorder"));
    ocxPanelHeader = new Border(this);
    ocxPanelHeader->setObjectName(QStringLiteral("ocxPanelHeader"));
    ocxImageLabel = new ImageLabel(ocxPanelHeader);
    ocxImageLabel->setObjectName(QStringLiteral("ocxImageLabel"));
    ocxImageLabel->setCaption(QStringLiteral("写真一覧"));
    // The toolbar must exist before the header layout, because the layout takes ocxToolbar as its
    // right-hand widget.
    buildToolbar();
    auto* header = new QHBoxLayout(ocxPanelHeader);
    header->setContentsMargins(3, 1, 3, 1);
    header->addWidget(ocxImageLabel);
    header->addStretch();
    header->addWidget(ocxToolbar);

    ocxListViewBorder = new Border(this);
    ocxListViewBorder->setObjectName(QStringLiteral("ocxListViewBorder"));

    ocxSpread = new CellGrid(this);
    ocxSpread->setObjectName(QStringLiteral("ocxSpread"));
    ocxSpread->setRowMarkFollows(true);
    // m_rows writes rows into the grid's cells and reads columns from m_columns, so m_columns is
    // always rebuilt before m_rows->ApplyColumns.
    m_rows = std::make_unique<PhotoListRows>(*ocxSpread->cells(), m_columns);
    // The grid asks for its pictures cell by cell. cellPicture answers from the row's kind and the
    // current picture view, so only rows that are drawn load pictures.
    ocxSpread->cells()->setPictureSource([this](int col, int row) { return cellPicture(col, row); });
    connect(ocxSpread, &CellGrid::cellDoubleClicked, this, &ListPhotoFolderCtl::gridDoubleClicked);
    connect(ocxSpread, &CellGrid::activeCellMoved, this, &ListPhotoFolderCtl::activeCellMoved);
    // Editing in place: every change of a cell is stored at once.
    connect(ocxSpread, &CellGrid::cellChanged, this, [this](int col, int row) { CommitCell(col, row); });
    // A click on a check box commits the same way as a typed change, so a tick is stored at once.
    connect(ocxSpread, &CellGrid::checkBoxClicked, this, [this](int col, int row) { CommitCell(col, row); });
    connect(ocxSpread, &CellGrid::editModeChanged, this,
            [this](int col, int row, bool entering, bool) { gridEditModeChanged(col, row, entering); });
    connect(ocxSpread, &CellGrid::keyDown, this, &ListPhotoFolderCtl::gridKeyDown);
    connect(ocxSpread, &CellGrid::pointerMoved, this, &ListPhotoFolderCtl::gridPointerMoved);
    connect(ocxSpread, &CellGrid::buttonPressed, this, &ListPhotoFolderCtl::gridButtonPressed);
    connect(ocxSpread, &CellGrid::buttonReleased, this, &ListPhotoFolderCtl::gridButtonReleased);
    // A drag starts only while the pointer is in drag mode. gridPointerMoved sets that mode from
    // the cell under the pointer while no button is down.
    ocxSpread->setDragStart([this](int, int) { return m_pointerMode == GridPointerMode::Drag; });
    connect(ocxSpread, &CellGrid::dragStarted, this, [this] { gridDragStart(); });

    m_thumbnails = new PhotoThumbnailModel(this);
    // The model asks the pane for each key's picture and problem, so thumbnails load only when an
    // item is painted.
    m_thumbnails->setPhotoPicture([this](const QString& key) { return photoPicture(key); });
    m_thumbnails->setPhotoProblem(
        [this](const QString& key) { return m_pictures->problem(ThumbnailCache::Kind::Stamp, key); });
    connect(m_thumbnails, &PhotoThumbnailModel::captionEdited, this, &ListPhotoFolderCtl::listViewCaptionEdited);
    ocxListView = new QListView(this);
    ocxListView->setObjectName(QStringLiteral("ocxListView"));
    ocxListView->setModel(m_thumbnails);
    ocxListView->setViewMode(QListView::IconMode);
    // With a static movement the user cannot drag items to new positions in the view; the order
    // always follows the album.
    ocxListView->setMovement(QListView::Static);
    ocxListView->setResizeMode(QListView::Adjust);
    ocxListView->setUniformItemSizes(true);
    ocxListView->setWordWrap(true);
    ocxListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A caption can be edited with F2 or a click on an item that is already selected. The model
    // reports the edit as captionEdited, which goes to listViewCaptionEdited.
    ocxListView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The list never starts a drag of its own; the pane starts it from the pointer (listViewDragStart).
    m_dragStarter = new ItemDragStarter(ocxListView, &ItemDragStarter::anyItem);
    connect(m_dragStarter, &ItemDragStarter::dragStarted, this,
            [this] { listViewDragStart(QGuiApplication::keyboardModifiers() != Qt::NoModifier); });
    // The viewport filter catches presses, releases and double clicks; the filter on the view
    // itself catches its focus loss, which clears the customer status bar.
    ocxListView->viewport()->installEventFilter(this);
    ocxListView->installEventFilter(this);
    connect(ocxListView, &QListView::clicked, this, &ListPhotoFolderCtl::listViewItemClick);
    // Hidden at the start, matching the ReportView button that buildToolbar checks: the grid is
    // the first view shown.
    ocxListView->hide();

    m_pictures = new ThumbnailCache(this);
    // The cache's fallback picture is a file in the program folder.
    m_pictures->setNoDataPath(platform::programFolder() + QStringLiteral("/NoData.jpg"));
    // Each loaded picture is announced for its single key; picturesArrived redraws that thumbnail
    // item and the grid's picture column.
    connect(m_pictures, &ThumbnailCache::loaded, this,
            [this](ThumbnailCache::Kind, const QString& key) { picturesArrived({key}); });

    ocxSpliter = new QFrame(this);
    ocxSpliter->setObjectName(QStringLiteral("ocxSpliter"));
    ocxSpliter->setCursor(Qt::SizeVerCursor);
    // The splitter has no drag logic of its own: eventFilter turns its press, move and release
    // into calls to moveSplitterTo.
    ocxSpliter->installEventFilter(this);
    Sample1 = new Sample(this);
    Sample1->setObjectName(QStringLiteral("Sample1"));
    // The help strip starts with no description, no data type and a blank sample.
    clearHelp();

    // Files from the file manager and photos from the panes are dropped on both views; the pane decides.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ocxSpread), static_cast<QAbstractItemView*>(ocxListView)}) {
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        // The drop indicator stays off because viewDragEvent, called from eventFilter, decides
        // where and whether a drop lands.
        view->setDropIndicatorShown(false);
    }
    ocxSpread->viewport()->installEventFilter(this);
    // A font given to the grid later (the screen font) keeps the captions and dates whole.
    ocxSpread->installEventFilter(this);
    buildMenu();
}

void ListPhotoFolderCtl::buildToolbar()
{
    // The toolbar lives on the header frame, to the right of the caption label, with 16×16 icons.
    ocxToolbar = new QToolBar(ocxPanelHeader);
    ocxToolbar->setObjectName(QStringLiteral("ocxToolbar"));
    ocxToolbar->setIconSize(QSize(16, 16));
    // Only the small-icon, thumbnail and board buttons join this group, so exactly one of the
    // three picture views stays checked.
    m_pictureButtons = new QActionGroup(this);
    m_pictureButtons->setExclusive(true);
    for (const ButtonSpec& spec : kButtons) {
        const QString key = QLatin1String(spec.key);
        QAction* button = nullptr;
        // A separator entry gets a separator action and no tooltip or checkable setting.
        if (spec.picture == QStyle::SP_CustomBase) {
            button = ocxToolbar->addSeparator();
        } else {
            button = ocxToolbar->addAction(style()->standardIcon(spec.picture), QString());
            button->setToolTip(QString::fromUtf8(spec.tooltip));
            button->setCheckable(spec.checkable);
        }
        // Separators are stored under their key as well, so m_buttons.value never returns null for
        // a key listed in kButtons.
        button->setObjectName(key);
        m_buttons.insert(key, button);
    }
    for (const char* key : {"ViewSmallIcon", "ViewThumb", "ViewBoard"})
        m_pictureButtons->addAction(m_buttons.value(QLatin1String(key)));
    // The thumbnail picture view and the grid layout are the starting state; pictureView() and
    // applyMoveButtons read these checks.
    m_buttons.value(QStringLiteral("ViewThumb"))->setChecked(true);
    m_buttons.value(QStringLiteral("ReportView"))->setChecked(true);
    // These buttons run through ExecuteCommand, which stores any open edit, checks that the
    // command is available and then calls its handler.
    for (const char* key : {"EditPhotoProperty", "EditPhotoImage", "SelCheck", "MoveUp", "MoveDown"}) {
        const QString k = QLatin1String(key);
        connect(m_buttons.value(k), &QAction::triggered, this, [this, k] { ExecuteCommand(k); });
    }
    // The view buttons are no keyed commands; they too store what is being typed before the view changes.
    const std::pair<const char*, std::function<void()>> views[] = {
        {"StampView", [this] { Command_StampView(); }},
        {"ReportView", [this] { Command_ReportView(); }},
        {"ViewSmallIcon", [this] { setPictureView(PictureView::SmallIcon); }},
        {"ViewThumb", [this] { setPictureView(PictureView::Thumbnail); }},
        {"ViewBoard", [this] { setPictureView(PictureView::Board); }},
    };
    for (const auto& entry : views) {
        // The std::function is captured by copy into the lambda, so it outlives the local array
        // that held it.
        const std::function<void()>& view = entry.second;
        connect(m_buttons.value(QLatin1String(entry.first)), &QAction::triggered, this, [this, view] {
            // Runs before every view switch, so text being typed in the grid or under a thumbnail
            // reaches its photo before the rows are rebuilt.
            DoSpreadChange();
            view();
        });
    }

    ocxImageLabel2 = new QLabel(QStringLiteral("移動量："), ocxToolbar);
    ocxImageLabel2->setObjectName(QStringLiteral("ocxImageLabel2"));
    ocxMoveValue = new QLineEdit(QStringLiteral("1"), ocxToolbar);
    ocxMoveValue->setObjectName(QStringLiteral("ocxMoveValue"));
    ocxMoveValue->setAlignment(Qt::AlignCenter);
    // Three characters allow at most 999, the top of the range that moveCommand's message asks
    // for.
    SetTextLimit(ocxMoveValue, 3);
    ocxMoveValue->setToolTip(QStringLiteral("写真の移動量を指定"));
    // The box is wide enough for four zeros plus 8 px of frame.
    ocxMoveValue->setFixedWidth(ocxMoveValue->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
    // Focus in remembers the current text; focus out puts that text back if MoveAmountAccepted
    // refuses what was typed.
    ocxMoveValue->installEventFilter(this);
    ocxToolbar->addWidget(ocxImageLabel2);
    ocxToolbar->addWidget(ocxMoveValue);
    // Commands without their work are off until they get it.
    for (const char* key : {"EditPhotoProperty", "EditPhotoImage", "SelCheck"})
        m_buttons.value(QLatin1String(key))->setEnabled(false);
    // Sets the board button, the move buttons and the amount box from m_reportView, since they
    // work only in the grid.
    applyMoveButtons();
}

QAction* ListPhotoFolderCtl::toolButton(const QString& key) const
{
    return m_buttons.value(key);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout and splitter

void ListPhotoFolderCtl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pane places its children by hand, so every resize recomputes all their geometries.
    layoutPane();
}

int ListPhotoFolderCtl::viewTop() const
{
    // One pixel below the frame, which starts under the header.
    return 1 + ocxPanelHeader->sizeHint().height() + 1;
}

void ListPhotoFolderCtl::layoutPane()
{
    const int w = width();
    const int h = height();
    // Both one-pixel insets are counted twice below: once for the outer border and once for the
    // view frame inside it.
    constexpr int px = 1;
    constexpr int py = 1;
    ocxBorder->setGeometry(0, 0, w, h);
    const int headerHeight = ocxPanelHeader->sizeHint().height();
    ocxPanelHeader->setGeometry(px, py, std::max(0, w - 2 * px), headerHeight);
    const int frameTop = py + headerHeight;
    // The frame runs from under the header to the pane's bottom minus one pixel; std::max keeps a
    // very small pane from getting a negative size.
    ocxListViewBorder->setGeometry(px, frameTop, std::max(0, w - 2 * px), std::max(0, h - py - frameTop));
    const int top = viewTop();
    const int left = 2 * px;
    const int viewWidth = std::max(0, w - 4 * px);
    // The list view takes the whole area under the header, because it has no splitter or help
    // strip below it.
    ocxListView->setGeometry(left, top, viewWidth, std::max(0, h - 2 * py - top));
    const int splitterHeight = twips::toPixels(kSplitterHeight);
    const int sampleHeight = twips::toPixels(m_sampleHeightTwips);
    // The grid gets what remains after the splitter and the help strip. For example, at 15 twips a
    // pixel, a 600 px pane with a 26 px top gives 600 − 2 − 26 − 3 − 60 = 509 px.
    const int gridHeight = std::max(0, h - 2 * py - top - splitterHeight - sampleHeight);
    ocxSpread->setGeometry(left, top, viewWidth, gridHeight);
    // The splitter bar sits directly under the grid, and the help strip directly under the bar.
    ocxSpliter->setGeometry(left, top + gridHeight, viewWidth, splitterHeight);
    Sample1->setGeometry(left, top + gridHeight + splitterHeight, viewWidth, sampleHeight);
}

int ListPhotoFolderCtl::gridTopTwips() const
{
    return twips::fromPixels(viewTop());
}

int ListPhotoFolderCtl::splitterTopTwips() const
{
    return twips::fromPixels(ocxSpliter->y());
}

int ListPhotoFolderCtl::moveSplitterTo(int wantedTwips)
{
    // SplitterTopTwips derives the bar's top from the wanted top, the grid's top and the pane's
    // height. The value it returns, not the wanted one, is what gets applied.
    const int topTwips = SplitterTopTwips(wantedTwips, gridTopTwips(), twips::fromPixels(height()));
    const int bar = twips::toPixels(topTwips);
    // The grid ends at the bar; the help strip starts under it and reaches the pane's bottom.
    const int sampleTop = bar + twips::toPixels(kSplitterHeight);
    // The strip reaches the pane's bottom minus the two border pixels. For example, with a 600 px
    // pane and a bar at 400 px, 600 − 2 − (400 + 3) = 195 px.
    m_sampleHeightTwips = twips::fromPixels(std::max(0, height() - 2 - sampleTop));
    layoutPane();
    // The caller gets back the top that was applied, which can differ from the top it asked for.
    return topTwips;
}

// ---------------------------------------------------------------------------------------------------------------
// Fonts

QFont ListPhotoFolderCtl::LPFC_SSFont() const
{
    return ocxSpread->font();
}

void ListPhotoFolderCtl::setLPFC_SSFont(const QFont& font)
{
    // A font set on the grid sends a FontChange event, which eventFilter answers by refitting the
    // column widths once the columns exist.
    ocxSpread->setFont(font);
}

QFont ListPhotoFolderCtl::LPFC_LstVFont() const
{
    return ocxListView->font();
}

void ListPhotoFolderCtl::setLPFC_LstVFont(const QFont& font)
{
    ocxListView->setFont(font);
}

QFont ListPhotoFolderCtl::LPFC_PicBFont() const
{
    return ocxSpliter->font();
}

void ListPhotoFolderCtl::setLPFC_PicBFont(const QFont& font)
{
    ocxSpliter->setFont(font);
}

QFont ListPhotoFolderCtl::LPFC_SampFont0() const
{
    return Sample1->Samp_LblFont0();
}

void ListPhotoFolderCtl::setLPFC_SampFont0(const QFont& font)
{
    Sample1->setSamp_LblFont0(font);
}

QFont ListPhotoFolderCtl::LPFC_SampFont1() const
{
    return Sample1->Samp_LblFont1();
}

void ListPhotoFolderCtl::setLPFC_SampFont1(const QFont& font)
{
    Sample1->setSamp_LblFont1(font);
}

QFont ListPhotoFolderCtl::LPFC_SampFont2() const
{
    return Sample1->Samp_LblFont2();
}

void ListPhotoFolderCtl::setLPFC_SampFont2(const QFont& font)
{
    Sample1->setSamp_LblFont2(font);
}

// ---------------------------------------------------------------------------------------------------------------
// Binding

void ListPhotoFolderCtl::setPhotoList(PhotoList* list)
{
    // The columns of the album let go keep their widths for the next one.
    if (!list)
        Terminate();
    // Every connection to the old album is cut, whether or not a new album is given.
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_photoList = list;
    m_columns.Clear();
    m_rows->Clear();
    m_thumbnails->clear();
    // Loads still pending for the old album are stopped, so their results do not arrive in the new
    // one's rows.
    m_pictures->stop();
    if (!list) {
        // Without an album the grid shows no columns either, not the closed album's headers.
        m_rows->ApplyColumns(false);
        m_columnsBuilt = false;
        return;
    }
    // The connections are kept so that the next setPhotoList and the destructor can cut exactly
    // these.
    m_listConnections << connect(list, &PhotoList::AppendPhoto, this, &ListPhotoFolderCtl::objPhotoList_AppendPhoto);
    m_listConnections << connect(list, &PhotoList::RemovePhoto, this, &ListPhotoFolderCtl::objPhotoList_RemovePhoto);
    const PropertyListPtr photoTemplate = list->PhotoPropertyList();
    m_columns.Build(photoTemplate ? *photoTemplate : noItems());
    // The flag is true only when the template has the first-drawing item; PhotoListRows then gives
    // column 2 to the drawing marks that cellPicture draws.
    m_rows->ApplyColumns(photoTemplate && photoTemplate->IsExists(kFirstDrawingKey));
    // A newly bound album takes its column widths from the stored width file; m_columnsBuilt then
    // lets Terminate save them back.
    applyColumnWidths(true);
    m_columnsBuilt = true;
    // A new album shows no sort column as current.
    SortCol = 0;
}

void ListPhotoFolderCtl::RefreshHeader()
{
    if (!m_photoList)
        return;
    // The columns change under the cells: what is being typed is stored under the column it was typed in.
    DoSpreadChange();
    // The same steps as binding a list, except that applyColumnWidths(false) keeps the widths now
    // shown instead of reading the width file.
    const PropertyListPtr photoTemplate = m_photoList->PhotoPropertyList();
    m_columns.Build(photoTemplate ? *photoTemplate : noItems());
    m_rows->ApplyColumns(photoTemplate && photoTemplate->IsExists(kFirstDrawingKey));
    applyColumnWidths(false);
    SortCol = 0;
    // The rows follow the new columns at once, so no value stands under another item's caption.
    RefreshView(false);
}

void ListPhotoFolderCtl::applyColumnWidths(bool fromStore)
{
    CellGrid& grid = *ocxSpread;
    // The last attribute column's number bounds the hide loop below.
    const int last = m_columns.LastCol();
    if (fromStore) {
        // The title keeps its width when only the headers are rebuilt.
        grid.setColWidth(PhotoListColumns::kPictureCol, headerWidth(grid, PhotoListColumns::kPictureHeader));
        grid.setColWidth(PhotoListColumns::kDraftCol, headerWidth(grid, PhotoListColumns::kDraftHeader));
    }
    for (const PhotoListColumn& c : m_columns.columns()) {
        // When only the headers are rebuilt, the title column keeps the width the user gave it.
        if (fromStore || c.col != PhotoListColumns::kTitleCol) {
            // Captions get 10% extra. For example, a 12.5 unit caption gets 13.75 units.
            double width = headerWidth(grid, c.caption) * 1.1;
            if (c.item && c.item->PropertyType() == QLatin1String("Date"))
                width = std::max(width, dateWidth(grid));
            grid.setColWidth(c.col, width);
            // A short caption (印刷, 工種) still shows whole on the header's one line, beside the header's margins.
            grid.fitColToHeader(c.col);
        }
    }
    // Every column from 1 to the last is shown again except the file-name column, which stays in
    // the grid but hidden.
    for (int col = 1; col <= last; ++col)
        grid.setColHidden(col, col == m_columns.FileNameCol());
    if (!fromStore) {
        // The widths of columns new to the grid are the program's own, not the user's.
        const QHash<QString, QString> made = clsSprWidth::Widths(grid);
        for (auto it = made.cbegin(); it != made.cend(); ++it)
            if (!m_shownWidths.contains(it.key()))
                m_shownWidths.insert(it.key(), it.value());
        return;
    }
    clsSprWidth widths;
    // A missing width file is normal for a first album and shows no message; any other nonzero
    // result shows the loader's error text.
    const int result = widths.LoadWidth(grid, SprWidthFilePath());
    if (result != 0 && result != clsSprWidth::kNoFile)
        MsgBox(widths.ErrDesc());
    // A width kept from a narrower font or an older program still shows a whole date.
    fitDateColumns();
    // The widths as loaded become the baseline that Terminate passes to SaveWidth.
    m_shownWidths = clsSprWidth::Widths(grid);
}

void ListPhotoFolderCtl::fitDateColumns()
{
    CellGrid& grid = *ocxSpread;
    for (const PhotoListColumn& c : m_columns.columns()) {
        // Date columns are only widened, never narrowed: a user's wider date column is kept.
        if (c.item && c.item->PropertyType() == QLatin1String("Date") && grid.ColWidth(c.col) < dateWidth(grid))
            grid.setColWidth(c.col, dateWidth(grid));
    }
}

void ListPhotoFolderCtl::fitColumnsToFont()
{
    // The widths count characters of the grid's font; another font's characters are not in the same proportion
    // (a date of the proportional face is wider than ten of its average characters).
    for (const PhotoListColumn& c : m_columns.columns())
        ocxSpread->fitColToHeader(c.col);
    fitDateColumns();
}

void ListPhotoFolderCtl::Terminate()
{
    // Nothing is saved when no album's columns were built or when the grid has fewer columns than
    // the title column's number.
    if (!m_columnsBuilt || ocxSpread->MaxCols() < PhotoListColumns::kTitleCol)
        return;
    clsSprWidth widths;
    // The grid's widths are written to the width file, with m_shownWidths passed along; a nonzero
    // result shows the writer's error text.
    if (widths.SaveWidth(*ocxSpread, SprWidthFilePath(), m_shownWidths) != 0)
        MsgBox(widths.ErrDesc());
}

void ListPhotoFolderCtl::setPaneEnabled(bool enabled)
{
    m_enabled = enabled;
    ocxImageLabel->setEnabled(enabled);
    ocxListView->setEnabled(enabled);
    // The command states are worked out again from the new enabled flag and the pane's current
    // inputs.
    reportStates(PhotoEnabledCommandStates(commandInputs()));
}

void ListPhotoFolderCtl::setCurrentNode(const std::optional<PhotoListNode>& node)
{
    m_node = node;
    // A folder is entered at its first row.
    m_listCurrentColumn = 1;
    // The node-dependent command states follow the new node before the rows are refilled.
    reportStates(PhotoNodeCommandStates(commandInputs()));
    RefreshView(false);
    // A folder change takes away the grid's offer to paste or cut-insert until the next copy or
    // cut.
    Glob().PhotoClipboardMode = ClipboardMode::Empty;
}

// ---------------------------------------------------------------------------------------------------------------
// Rows and items

PictureView ListPhotoFolderCtl::pictureView() const
{
    // The small-icon check wins over the others; the board view counts only while its button is
    // enabled, that is, only in the grid.
    if (m_buttons.value(QStringLiteral("ViewSmallIcon"))->isChecked())
        return PictureView::SmallIcon;
    const QAction* board = m_buttons.value(QStringLiteral("ViewBoard"));
    if (board->isChecked() && board->isEnabled())
        return PictureView::Board;
    return PictureView::Thumbnail;
}

void ListPhotoFolderCtl::RefreshView(bool isResize)
{
    // Whoever asks for the rows again, an open editor's text is stored before its row goes.
    DoSpreadChange();
    const QModelIndexList selected = ocxListView->selectionModel()->selectedIndexes();
    // Only the row of the first selected thumbnail is remembered; after the refill the item at the
    // same position is selected, even if it is now another photo.
    const int rememberedItem = selected.isEmpty() ? 0 : selected.first().row();
    Hourglass hourglass;
    m_thumbnails->clear();
    m_rows->Clear();
    // The picture cache is emptied, so every picture shown after the refresh is loaded again from
    // its source.
    m_pictures->clear();
    CellGrid& grid = *ocxSpread;
    // Without a node, or without any attribute column, the grid and the list stay empty apart from
    // the selection handling below.
    if (m_node && m_columns.LastCol() > 0) {
        const QSize side = pictureView() == PictureView::SmallIcon ? m_thumbSizes.small : m_thumbSizes.large;
        m_thumbnails->setIconSize(side);
        ocxListView->setIconSize(side);
        const int lines = ocxListView->fontMetrics().height() * 2;
        // Each grid cell holds the icon, two text lines and margins. For example, a 96×72 icon
        // with 15 px lines gives 126×114.
        ocxListView->setGridSize(QSize(side.width() + 30, side.height() + lines + 12));
        // Photo rows take their height as they are added.
        grid.setRowHeightPoints(-1, pictureView() == PictureView::SmallIcon ? 0 : kPictureRowHeight);
        m_rows->FillFolderRows(*m_node);
        for (const PhotoListNode::Child& child : m_node->Children)
            m_thumbnails->addFolder(child.Key, child.Text);
        // Folder rows come first, so the row count at this point is also the number of the last
        // folder row.
        const int folderRows = m_rows->RowCount();
        if (m_photoList) {
            const int photoRows = m_rows->FillPhotoRows(*m_photoList, m_node->FullPath);
            // Thumbnail items for photos are made only while the list view is the one shown;
            // Command_StampView adds them on the switch.
            if (!m_reportView && photoRows > 0)
                addPhotoItems();
        }
        // Folder rows get their own height after the photo rows are filled, overriding the default
        // set above.
        for (int r = 1; r <= folderRows; ++r)
            grid.setRowHeightPoints(r, kFolderRowHeight);
        applyRowLayout();
        if (isResize)
            fitColumnsToContents();
    }
    grid.clearSelection();
    const int rows = m_rows->RowCount();
    // A current row outside 1..rows, for example after a folder with fewer rows, goes back to row
    // 1.
    if (m_listCurrentColumn > rows || m_listCurrentColumn < 1)
        m_listCurrentColumn = 1;
    if (rows > 0) {
        // The active cell is moved to the draft column and then to the picture column, and each
        // move's help is cleared; the help for the final cell is set further down.
        grid.setActiveCell(PhotoListColumns::kDraftCol, m_listCurrentColumn);
        clearHelp();
        grid.setActiveCell(PhotoListColumns::kPictureCol, m_listCurrentColumn);
        clearHelp();
    }
    // The remembered item is restored only if that position still exists in the refilled list.
    if (m_thumbnails->rowCount() > 0 && rememberedItem < m_thumbnails->rowCount()) {
        const QModelIndex item = m_thumbnails->index(rememberedItem);
        ocxListView->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect);
        ocxListView->scrollTo(item);
    }
    // The active cell counts as newly entered.
    if (rows > 0) {
        showColumnHelp(grid.ActiveCol());
        // The final active cell is handled as newly entered: its help, its row mark and, if
        // enabled, the zoomed photo are all brought up to date.
        ActiveRowPoint(grid, grid.ActiveCol(), grid.ActiveRow(), true);
        qtPopUp(0, 0, grid.ActiveCol(), grid.ActiveRow());
    }
    ocxListView->viewport()->update();
}

void ListPhotoFolderCtl::applyRowLayout()
{
    CellGrid& grid = *ocxSpread;
    const int rows = m_rows->RowCount();
    if (rows == 0)
        return;
    bool photos = false;
    // The search runs from the bottom because photo rows follow the folder rows, so a photo, if
    // there is one, is found first.
    for (int r = rows; r >= 1 && !photos; --r)
        photos = m_rows->IsPhotoRow(r);
    grid.setColWidth(PhotoListColumns::kPictureCol, PictureColumnWidth(pictureView(), photos));
    grid.setColWidth(PhotoListColumns::kDraftCol, kDraftColumnWidth);
    // The row header fits the digits of the row count plus one. For example, 120 rows need width 4
    // unless kRowHeaderMinWidth is larger.
    grid.setColWidth(0, std::max(kRowHeaderMinWidth, double(QString::number(rows).size() + 1)));
    applyCustomerFormats();
}

void ListPhotoFolderCtl::applyCustomerFormats()
{
    // The customer formats are applied only in the customer edition and only when columns exist.
    if (!customerEdition() || m_columns.isEmpty())
        return;
    m_customer.setMode(m_actionMode);
    m_customer.setWorkList(Glob().CustomerComboList);
    m_customer.locate(m_columns);
    // Folder rows are skipped; only photo rows are formatted.
    for (int row = 1; row <= m_rows->RowCount(); ++row)
        if (m_rows->IsPhotoRow(row))
            m_customer.FormatRow(*ocxSpread->cells(), row);
}

void ListPhotoFolderCtl::followCustomerChange(int col, int row, const QString& before)
{
    // Each change that follows is stored in turn, after the one before it, never inside a grid event.
    struct Pending {
        CustomerColumns::Step step;
        QString before;
    };
    QList<Pending> queue;
    // Asks the customer rules what follows a committed change. A refusal text is shown at once,
    // and the follow-up steps are queued.
    auto ask = [&](int c, const QString& b) {
        const CustomerColumns::Followers f = m_customer.AfterCommit(*ocxSpread->cells(), c, row, b);
        if (!f.refusal.isEmpty())
            MsgBox(f.refusal, MB::OKOnly | MB::Exclamation);
        // Inserting the steps at the front in reverse keeps them in their given order ahead of
        // older steps. For example, queue [X] plus steps [A, B] gives [A, B, X], so a step's
        // followers run first.
        for (qsizetype i = f.steps.size() - 1; i >= 0; --i)
            queue.prepend({f.steps[i], ocxSpread->text(f.steps[i].col, row)});
    };
    ask(col, before);
    // At most 32 steps are stored, so rules that keep feeding each other cannot loop without end.
    for (int guard = 0; !queue.isEmpty() && guard < 32; ++guard) {
        const Pending next = queue.takeFirst();
        m_suppressChange = true;
        ocxSpread->setText(next.step.col, row, next.step.text);
        m_suppressChange = false;
        // m_storeLocked lets storeCells write a locked column that a customer rule fills.
        m_storeLocked = true;
        const bool stored = storeCells(row, {next.step.col});
        m_storeLocked = false;
        // A step's own followers are asked for only when the step was stored and the step asks to
        // cascade.
        if (stored && next.step.cascade)
            ask(next.step.col, next.before);
    }
    // The row is formatted once after all the steps, since the steps can change which cells the
    // rules lock or colour.
    m_customer.FormatRow(*ocxSpread->cells(), row);
}

void ListPhotoFolderCtl::fitColumnsToContents()
{
    const QList<PhotoListColumn>& columns = m_columns.columns();
    // Every column but the last in the list is fitted. The view counts columns from 0, while the
    // grid keeps 0 for the row header, hence col − 1.
    for (qsizetype i = 0; i + 1 < columns.size(); ++i) {
        if (!columns[i].hidden)
            ocxSpread->resizeColumnToContents(columns[i].col - 1);
    }
}

void ListPhotoFolderCtl::addPhotoItems()
{
    if (!m_node || !m_photoList)
        return;
    for (const PhotoPtr& p : *m_photoList) {
        // Only photos of the current folder that do not have an item yet are added, in the album's
        // order, so calling this twice adds no duplicates.
        if (p->FolderKey() == m_node->FullPath && m_thumbnails->rowOf(p->key()) < 0)
            m_thumbnails->addPhoto(p->key(), photoTitle(*p));
    }
}

QString ListPhotoFolderCtl::photoTitle(const Photo& photo) const
{
    // A photo without a property list, or without a title item, gives an empty title.
    const PropertyPtr title = photo.propertyList() ? photo.propertyList()->Item(kPhotoTitleKey) : nullptr;
    return title ? title->text() : QString();
}

void ListPhotoFolderCtl::objPhotoList_AppendPhoto(const QString& photoKey, const QString& folderKey)
{
    // The pane's own imports and drops show their photos with one refresh at the end.
    if (m_paneBusy)
        return;
    // A photo added to another folder, or when no album or no columns are shown, is ignored; the
    // next RefreshView picks it up.
    if (!m_node || m_node->FullPath != folderKey || !m_photoList || m_columns.isEmpty())
        return;
    const PhotoPtr photo = m_photoList->Item(photoKey);
    if (!photo)
        return;
    WriteDiagnosticLog(QStringLiteral(",[Main]AppendPhoto"));
    // A thumbnail item is added only in the list view, and only once per key.
    if (!m_reportView && m_thumbnails->rowOf(photoKey) < 0)
        m_thumbnails->addPhoto(photoKey, photoTitle(*photo));
    // The new row is appended at the end, and applyRowLayout then resizes the picture, draft and
    // header columns for the new count.
    m_rows->AppendPhoto(*photo, m_photoList->PhotoPropertyList().get());
    applyRowLayout();
}

void ListPhotoFolderCtl::objPhotoList_RemovePhoto(const QString& photoKey, const QString& folderKey)
{
    // A photo that leaves the album may have had its thumbnail handed in before it had a folder.
    m_pictures->forget(photoKey);
    if (!m_node || m_node->FullPath != folderKey)
        return;
    // The photo's item and row go, and the grid's selection is cleared so it cannot point at
    // shifted rows.
    m_thumbnails->removeItem(photoKey);
    m_rows->RemovePhotoRow(photoKey);
    ocxSpread->clearSelection();
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

void ListPhotoFolderCtl::setPhotoListManager(PhotoListManager* service)
{
    // A new intake service replaces the old one's connections rather than adding to them.
    for (const auto& c : std::as_const(m_intakeConnections))
        disconnect(c);
    m_intakeConnections.clear();
    m_photoListManager = service;
    if (!service)
        return;
    // A new photo's thumbnail is shown as the intake made it, before its files are in place; once they are, its
    // row is drawn again (a picture not handed in is then loaded from its file).
    m_intakeConnections << connect(service, &PhotoListManager::stampMade, this,
                                   [this](const QString& key, const QImage& stamp) {
                                       // The intake's stamp goes into the cache under the photo's
                                       // key, so it is shown without reading the stamp file.
                                       m_pictures->put(ThumbnailCache::Kind::Stamp, key, stamp);
                                       picturesArrived({key});
                                   });
    m_intakeConnections << connect(service, &PhotoListManager::filesPlaced, this,
                                   [this](const QStringList& keys) { picturesArrived(keys); });
}

void ListPhotoFolderCtl::picturesArrived(const QStringList& photoKeys)
{
    for (const QString& key : photoKeys)
        m_thumbnails->pictureChanged(key);
    // The grid repaints the picture column; only the rows shown are drawn again.
    ocxSpread->cells()->pictureChanged(PhotoListColumns::kPictureCol, -1);
}

QPixmap ListPhotoFolderCtl::photoPicture(const QString& photoKey)
{
    const PhotoPtr photo = m_photoList ? m_photoList->Item(photoKey) : nullptr;
    if (!photo)
        return {};
    // A key not in the album gives an empty picture; otherwise the cache serves the stamp, marked
    // pending while the intake is still placing the files.
    return m_pictures->picture(ThumbnailCache::Kind::Stamp, photoKey, pictureSource(*photo, m_photoListManager));
}

QPixmap ListPhotoFolderCtl::cellPicture(int col, int row)
{
    // The row kind decides the picture: folder rows show the folder icon, and photo rows show a
    // picture that depends on the view.
    const QString kind = m_rows->RowKind(row);
    if (col == PhotoListColumns::kPictureCol) {
        if (kind == kFolderRowKind)
            return LoadGridPicture(GridPicture::Folder, kSmallPicture);
        if (kind != kPhotoRowKind)
            return {};
        const PictureView view = pictureView();
        // The small-icon view shows the same small photo icon for every photo and loads no files.
        if (view == PictureView::SmallIcon)
            return LoadGridPicture(GridPicture::SmallPhoto, kSmallPicture);
        const QString key = m_rows->PhotoKey(row);
        const PhotoPtr photo = m_photoList ? m_photoList->Item(key) : nullptr;
        if (!photo)
            return {};
        // The board view draws from the board picture beside the photo; the thumbnail view draws
        // from the stamp.
        const auto pictureKind = view == PictureView::Board ? ThumbnailCache::Kind::Board : ThumbnailCache::Kind::Stamp;
        return m_pictures->picture(pictureKind, key, pictureSource(*photo, m_photoListManager));
    }
    if (col == PhotoListColumns::kDraftCol && kind == kPhotoRowKind) {
        const PhotoPtr photo = m_photoList ? m_photoList->Item(m_rows->PhotoKey(row)) : nullptr;
        const PropertyPtr drawing =
            photo && photo->propertyList() ? photo->propertyList()->Item(kFirstDrawingKey) : nullptr;
        // The draft column shows a mark only when the photo's first-drawing item has text; an
        // empty or missing item shows the no-draft picture.
        const bool hasDrawing = drawing && !drawing->text().isEmpty();
        return LoadGridPicture(hasDrawing ? GridPicture::DraftMark : GridPicture::NoDraft, kSmallPicture);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// Views

void ListPhotoFolderCtl::setPictureView(PictureView view)
{
    const char* key = view == PictureView::SmallIcon ? "ViewSmallIcon"
        : view == PictureView::Board                 ? "ViewBoard"
                                                     : "ViewThumb";
    // Checking the action by code does not trigger it, so the refresh below is the only one that
    // runs.
    m_buttons.value(QLatin1String(key))->setChecked(true);
    // A refresh as on a resize: the grid's columns are also fitted to their new contents.
    RefreshView(true);
}

void ListPhotoFolderCtl::Command_ReportView()
{
    m_reportView = true;
    // The list view takes list mode while hidden, and Command_StampView sets icon mode back.
    ocxListView->setViewMode(QListView::ListMode);
    m_buttons.value(QStringLiteral("ReportView"))->setChecked(true);
    m_buttons.value(QStringLiteral("StampView"))->setChecked(false);
    // The board button and the move controls are enabled again because the grid is now the view
    // shown.
    applyMoveButtons();
    ocxListView->hide();
    Sample1->show();
    ocxSpread->show();
    ocxSpliter->show();
    // The grid is refilled in full for the view just shown.
    RefreshView(true);
}

void ListPhotoFolderCtl::Command_StampView()
{
    m_reportView = false;
    // The zoomed-photo window follows only the grid's active row, so it is closed when the grid
    // goes away.
    closePhotoWindow();
    UnloadFormByName(kXmpWindow);
    ocxListView->setViewMode(QListView::IconMode);
    ocxListView->setMovement(QListView::Static);
    m_buttons.value(QStringLiteral("StampView"))->setChecked(true);
    m_buttons.value(QStringLiteral("ReportView"))->setChecked(false);
    applyMoveButtons();
    ocxSpread->hide();
    Sample1->hide();
    ocxSpliter->hide();
    {
        // The photo items come now; their pictures as they are drawn.
        Hourglass hourglass;
        // Items are added onto the current model without clearing it; addPhotoItems skips keys
        // that already have an item.
        addPhotoItems();
    }
    ocxListView->show();
}

void ListPhotoFolderCtl::applyMoveButtons()
{
    // The board view, the move buttons and the amount box work only in the grid; the move buttons
    // also need their handlers.
    const bool grid = m_reportView;
    m_buttons.value(QStringLiteral("ViewBoard"))->setEnabled(grid);
    for (const char* key : {"MoveUp", "MoveDown"})
        m_buttons.value(QLatin1String(key))->setEnabled(grid && isCommandAvailable(QLatin1String(key)));
    ocxMoveValue->setEnabled(grid);
}

QList<PhotoListEntry> ListPhotoFolderCtl::shownEntries() const
{
    QList<PhotoListEntry> entries;
    // In the list view the entries follow the item order; in the grid, the row order.
    if (!m_reportView) {
        for (int i = 0; i < m_thumbnails->rowCount(); ++i)
            entries.append({m_thumbnails->isPhoto(i), m_thumbnails->key(i)});
        return entries;
    }
    for (int r = 1; r <= m_rows->RowCount(); ++r) {
        const bool photo = m_rows->IsPhotoRow(r);
        // Folder rows enter the list with an empty key, so NextPhotoKey still sees where they
        // stand.
        entries.append({photo, photo ? m_rows->PhotoKey(r) : QString()});
    }
    return entries;
}

QStringList ListPhotoFolderCtl::selectedPhotoKeys() const
{
    QStringList keys;
    if (!m_reportView) {
        QList<int> rows;
        for (const QModelIndex& i : ocxListView->selectionModel()->selectedIndexes())
            rows << i.row();
        // Selected indexes come in selection order; sorting puts the keys in the list's order.
        std::sort(rows.begin(), rows.end());
        for (int r : std::as_const(rows)) {
            if (m_thumbnails->isPhoto(r))
                keys << m_thumbnails->key(r);
        }
        return keys;
    }
    // With nothing selected, the active row counts as the selection, so a single current photo is
    // still found.
    QList<int> rows = ocxSpread->selectedRowNumbers();
    if (rows.isEmpty() && ocxSpread->ActiveRow() > 0)
        rows << ocxSpread->ActiveRow();
    for (int r : std::as_const(rows)) {
        if (m_rows->IsPhotoRow(r))
            keys << m_rows->PhotoKey(r);
    }
    return keys;
}

QStringList ListPhotoFolderCtl::shownPhotoKeys() const
{
    QStringList keys;
    if (!m_reportView) {
        for (int r = 0; r < m_thumbnails->rowCount(); ++r)
            if (m_thumbnails->isPhoto(r))
                keys << m_thumbnails->key(r);
        return keys;
    }
    for (int r = 1; r <= m_rows->RowCount(); ++r)
        if (m_rows->IsPhotoRow(r))
            keys << m_rows->PhotoKey(r);
    return keys;
}

// ---------------------------------------------------------------------------------------------------------------
// The grid's reactions

void ListPhotoFolderCtl::gridDoubleClicked(int col, int row)
{
    // Clicks on the header row do nothing.
    if (row < 1)
        return;
    if (m_rows->IsFolderRow(row)) {
        // A double click on a folder row asks the owner to enter that folder.
        emit changeCurrentNode(m_rows->FolderRowKey(row));
        return;
    }
    if (m_rows->IsPhotoRow(row) && col == PhotoListColumns::kPictureCol) {
        closePhotoWindow();
        UnloadFormByName(kXmpWindow);
        // The photo double-clicked, which is the one the list keeps current.
        m_listCurrentColumn = row;
        Command_EditPhotoProperty(m_photoList ? m_photoList->Item(m_rows->PhotoKey(row)) : nullptr, QString());
    }
}

void ListPhotoFolderCtl::activeCellMoved(int col, int row, int newCol, int newRow)
{
    // A move off the grid reports negative numbers, which change no help and no zoom.
    if (newCol < 0 || newRow < 0)
        return;
    showColumnHelp(newCol);
    qtPopUp(col, row, newCol, newRow);
}

void ListPhotoFolderCtl::showColumnHelp(int col)
{
    // Columns without attribute info, such as the picture and draft columns, give null and clear
    // the help.
    const PhotoListColumn* c = m_columns.column(col);
    if (!c) {
        clearHelp();
        return;
    }
    Sample1->SetDescription(c->info.Description);
    Sample1->SetDataType(c->info.DataType, c->info.Length);
    Sample1->SetSample(c->info.Sample);
}

void ListPhotoFolderCtl::clearHelp()
{
    Sample1->SetDescription(QString());
    Sample1->SetDataType(QString(), 0);
    // The sample shows a single space rather than nothing.
    Sample1->SetSample(QStringLiteral(" "));
}

// ---------------------------------------------------------------------------------------------------------------
// The thumbnail view's reactions

void ListPhotoFolderCtl::listViewMouseDown(Qt::MouseButton button, const QPoint& pos)
{
    // The button is remembered so a double click with the right button is ignored.
    m_lastListButton = button;
    // A press on empty space clears the selection and the current item, and turns off the commands
    // that need a selected photo.
    if (!ocxListView->indexAt(pos).isValid()) {
        ocxListView->clearSelection();
        ocxListView->selectionModel()->clearCurrentIndex();
        SetSelectionCommands(false);
    }
}

void ListPhotoFolderCtl::listViewItemClick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const bool photo = m_thumbnails->isPhoto(index.row());
    // Remembered for the commands: a folder item makes the property command do nothing in the list
    // view.
    m_selectedItemKind = photo ? kPhotoRowKind : kFolderRowKind;
    SetSelectionCommands(photo);
    if (!customerEdition())
        return;
    QString status;
    if (photo && m_photoList) {
        if (const PhotoPtr p = m_photoList->Item(m_thumbnails->key(index.row())))
            status = m_customerStatusText ? m_customerStatusText(*p) : CustomerColumns::GetCustomerStatusText(*p);
    }
    emit changeStatusBar(status);
}

void ListPhotoFolderCtl::listViewDblClick(const QModelIndex& index)
{
    // A double click with the right button, or on empty space, does nothing.
    if (m_lastListButton == Qt::RightButton || !index.isValid())
        return;
    if (!m_thumbnails->isPhoto(index.row())) {
        emit changeCurrentNode(m_thumbnails->key(index.row()));
        return;
    }
    Command_EditPhotoProperty(m_photoList ? m_photoList->Item(m_thumbnails->key(index.row())) : nullptr, QString());
}

bool ListPhotoFolderCtl::listViewDragStart(bool modifierHeld)
{
    const QStringList keys = selectedPhotoKeys();
    // ThumbnailDragAllowed decides from the held modifier and from whether any photo is selected;
    // when it refuses, the caller's drag is not started.
    if (!ThumbnailDragAllowed(modifierHeld, !keys.isEmpty()))
        return false;
    emit photoDragStarted(keys);
    return true;
}

void ListPhotoFolderCtl::listViewCaptionEdited(const QString& photoKey, const QString& text)
{
    const PhotoPtr photo = m_photoList ? m_photoList->Item(photoKey) : nullptr;
    if (!photo)
        return;
    // Whether or not the title was stored, the item shows the photo's title afterwards, so a
    // refused edit shows the old title again.
    storeTitle(*photo, text);
    m_thumbnails->setText(photoKey, photoTitle(*photo));
}

bool ListPhotoFolderCtl::storeTitle(Photo& photo, const QString& text)
{
    const PropertyPtr title = photo.propertyList() ? photo.propertyList()->Item(kPhotoTitleKey) : nullptr;
    // An unchanged title, or a photo without a title item, stores nothing and returns false.
    if (!title || title->text() == text)
        return false;
    // The old value is kept so that a failed write can put it back in memory.
    const QVariant old = title->value();
    title->setValue(text);
    if (!writePhotoRow(photo)) {
        // What the album will not have after reopening is not shown either.
        title->setValue(old);
        MsgBox(QStringLiteral("写真タイトルをアルバムに保存できませんでした。元の写真タイトルに戻します。"),
               MB::OKOnly | MB::Exclamation);
        return false;
    }
    // The title's grid row is rewritten from the photo, so both views show the same title.
    m_rows->RewritePhotoRow(photo, m_photoList ? m_photoList->PhotoPropertyList().get() : nullptr);
    return true;
}

bool ListPhotoFolderCtl::writePhotoRow(const Photo& photo)
{
    // A list without a store counts as stored.
    AlbumStore* store = m_photoList ? m_photoList->store() : nullptr;
    // A list without a store (no album database) keeps its photos in memory only.
    return !store || store->UpdatePhotoData(photo);
}

// ---------------------------------------------------------------------------------------------------------------
// Events

bool ListPhotoFolderCtl::eventFilter(QObject* watched, QEvent* event)
{
    // The font check runs before the switch, so a grid font change is handled whatever filter
    // result follows.
    if (ocxSpread && watched == ocxSpread && event->type() == QEvent::FontChange && m_columnsBuilt)
        fitColumnsToFont();
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // Drag events on either viewport go to viewDragEvent, told whether they came from the
        // grid; its answer is the filter's answer.
        if ((ocxSpread && watched == ocxSpread->viewport()) || (ocxListView && watched == ocxListView->viewport()))
            return viewDragEvent(ocxSpread && watched == ocxSpread->viewport(), event);
        break;
    default: break;
    }
    // Events come while the controls are being made.
    if (ocxListView && watched == ocxListView->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            listViewMouseDown(e->button(), e->position().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease: listViewMouseUp(static_cast<QMouseEvent*>(event)->button()); break;
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            m_lastListButton = e->button();
            listViewDblClick(ocxListView->indexAt(e->position().toPoint()));
            break;
        }
        default: break;
        }
        // The viewport's events are watched, not taken, so the list view still selects and edits
        // as usual.
        return false;
    }
    // Leaving the list view clears the customer status text that a click on an item set.
    if (ocxListView && watched == ocxListView && event->type() == QEvent::FocusOut && customerEdition()) {
        emit changeStatusBar(QString());
        return false;
    }
    // The amount box's focus events are only watched; the box still gets them.
    if (watched == ocxMoveValue) {
        if (event->type() == QEvent::FocusIn)
            moveValueEntered();
        else if (event->type() == QEvent::FocusOut)
            moveValueLeft();
        return false;
    }
    if (watched == ocxSpliter) {
        auto* e = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (e->button() == Qt::LeftButton) {
                m_splitterDragging = true;
                // The grab point inside the bar is kept so the bar does not jump to the pointer's
                // top edge.
                m_splitterGrab = e->position().toPoint().y();
            }
            // Presses, moves and releases on the bar are consumed, so the frame itself never sees
            // them.
            return true;
        case QEvent::MouseMove:
            if (m_splitterDragging) {
                // The pointer's y in pane coordinates minus the grab offset is the bar's new top.
                // For example, a grab at 1 px with the pointer at 401 px moves the top to 400 px.
                const int y = ocxSpliter->mapToParent(e->position().toPoint()).y() - m_splitterGrab;
                moveSplitterTo(twips::fromPixels(y));
            }
            return true;
        case QEvent::MouseButtonRelease: m_splitterDragging = false; return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListPhotoFolderCtl::moveValueEntered()
{
    // The text on entry is the value to go back to if the text on leaving is refused.
    m_moveValueOnEntry = ocxMoveValue->text();
}

void ListPhotoFolderCtl::moveValueLeft()
{
    // A refused amount is replaced quietly on leaving; moveCommand shows the message only when a
    // move is asked for.
    if (!MoveAmountAccepted(ocxMoveValue->text()))
        ocxMoveValue->setText(m_moveValueOnEntry);
}

// ---------------------------------------------------------------------------------------------------------------
// Commands and their states

PhotoCommandInputs ListPhotoFolderCtl::commandInputs() const
{
    // A snapshot of the pane's state, from which the Photo*CommandStates functions work out which
    // commands are enabled.
    PhotoCommandInputs in;
    in.enabled = m_enabled;
    in.selectionHasPhoto = m_selectionHasPhoto;
    in.photoKind = m_selectedItemKind == kPhotoRowKind;
    in.nodeSet = m_node.has_value();
    in.clipboard = !Glob().PhotoClipboard.isEmpty();
    in.gridShown = m_reportView;
    // True when the current folder's text is the unsorted-box key.
    in.unsortedNode = m_node && m_node->Text == kUnsortedBoxKey;
    return in;
}

bool ListPhotoFolderCtl::isCommandAvailable(const QString& key) const
{
    // The property command has its own opener instead of a keyed handler, so it is available
    // exactly when an opener is set.
    if (key == QLatin1String("EditPhotoProperty"))
        return bool(m_photoPropertyOpener);
    return bool(m_handlers.value(key));
}

void ListPhotoFolderCtl::SetCommandEnabled(const QString& key, bool state)
{
    // A command is reported enabled only when the rules allow it and it has its work.
    const bool enabled = state && isCommandAvailable(key);
    m_reported.insert(key, enabled);
    // The state the rules asked for is kept, so a handler given later can enable its command
    // without the rules being asked again.
    m_requested.insert(key, state);
    SetMenuItemEnabled(key, enabled);
    // The move buttons are left to applyMoveButtons, which also requires the grid to be shown.
    if (QAction* button = m_buttons.value(key);
        button && key != QLatin1String("MoveUp") && key != QLatin1String("MoveDown"))
        button->setEnabled(enabled);
    emit changeCommandEnabled(key, enabled);
}

void ListPhotoFolderCtl::reportStates(const PhotoCommandStates& states)
{
    for (const auto& [key, state] : states)
        SetCommandEnabled(key, state);
}

void ListPhotoFolderCtl::SetSelectionCommands(bool photoSelected)
{
    // The commands that need a selected photo follow the new selection state at once.
    m_selectionHasPhoto = photoSelected;
    reportStates(PhotoSelectionCommandStates(commandInputs()));
}

void ListPhotoFolderCtl::setCommandHandler(const QString& key, std::function<void()> handler)
{
    // An empty handler removes the key, which makes the command unavailable.
    if (handler)
        m_handlers.insert(key, std::move(handler));
    else
        m_handlers.remove(key);
    // The SelCheck button follows whether its handler exists, whatever the rules asked.
    if (key == QLatin1String("SelCheck"))
        m_buttons.value(key)->setEnabled(isCommandAvailable(key));
    applyMoveButtons();
    // A command already reported is reported again, so the gain or loss of its handler shows at
    // once.
    if (m_requested.contains(key))
        SetCommandEnabled(key, m_requested.value(key));
}

void ListPhotoFolderCtl::setPhotoPropertyOpener(PhotoPropertyOpener opener)
{
    m_photoPropertyOpener = std::move(opener);
    const QString key = QStringLiteral("EditPhotoProperty");
    // As for a handler, the property command is reported again under the state last asked for.
    if (m_requested.contains(key))
        SetCommandEnabled(key, m_requested.value(key));
}

void ListPhotoFolderCtl::doCommand(const QString& key)
{
    ExecuteCommand(key);
}

void ListPhotoFolderCtl::ExecuteCommand(const QString& key)
{
    // The metadata window is closed before any command, even one that then turns out not to be
    // available.
    UnloadFormByName(kXmpWindow);
    // The buttons take no focus from an open editor: what was typed reaches the photo before any command reads it.
    DoSpreadChange();
    // PhotoWindow belongs to the pane and needs no handler; every other key must be available.
    const bool own = key == QLatin1String("PhotoWindow");
    // The command also runs only when CommandTrace::reached answers true for this pane and key.
    if ((!own && !isCommandAvailable(key)) || !CommandTrace::reached(QStringLiteral("ListPhotoFolder"), key))
        return;
    if (key == QLatin1String("EditPhotoProperty")) {
        Command_EditPhotoProperty(nullptr, QString());
    } else if (key == QLatin1String("PhotoWindow")) {
        // The zoomed photo is shown for the active cell as if that cell had just been entered.
        qtPopUp(0, 0, ocxSpread->ActiveCol(), ocxSpread->ActiveRow());
    } else if (const auto handler = m_handlers.value(key)) {
        handler();
    }
}

void ListPhotoFolderCtl::Command_EditPhotoProperty(const PhotoPtr& photo, const QString& attributeKey)
{
    if (!m_photoPropertyOpener || !m_photoList)
        return;
    // Also reached without the dispatcher (a double click, the other windows' jumps): the window shows what was typed.
    DoSpreadChange();
    // With no photo given, the target is the first selected photo of the view shown.
    PhotoPtr target = photo;
    if (!target) {
        if (m_reportView) {
            // In the grid, the first selected row becomes the current row, so the refresh after
            // the window returns to it.
            const QList<int> rows = SelectedRowNumbers();
            if (!rows.isEmpty())
                m_listCurrentColumn = rows.first();
        }
        const QStringList keys = selectedPhotoKeys();
        // No selection, or a folder item clicked last in the list view, opens nothing.
        if (keys.isEmpty() || (!m_reportView && m_selectedItemKind != kPhotoRowKind))
            return;
        target = m_photoList->Item(keys.first());
    }
    if (!target)
        return;
    const PhotoPropertyOutcome outcome = m_photoPropertyOpener(target, attributeKey);
    if (outcome.canceled)
        return;
    // A template changed in the window rebuilds the columns before the rows are refilled.
    if (outcome.dirtyTemplate)
        RefreshHeader();
    RefreshView(false);
}

void ListPhotoFolderCtl::closePhotoWindow()
{
    if (m_photoWindow.close)
        m_photoWindow.close();
}

void ListPhotoFolderCtl::qtPopUp(int col, int row, int newCol, int newRow)
{
    Q_UNUSED(col);
    Q_UNUSED(newCol);
    // The zoom window follows the grid only when the PhotoZoom setting is "1" and the grid is
    // shown.
    if (Glob().SystemSettings[Setting::PhotoZoom] != QLatin1String("1") || !m_reportView)
        return;
    // Row 0 is the header row, and entering it closes the zoom window.
    if (newRow == 0) {
        closePhotoWindow();
        return;
    }
    // Staying on the same row, or moving to a folder row, keeps the window as it is.
    if (newRow == row || newRow == -1 || !m_rows->IsPhotoRow(newRow) || !m_photoWindow.show || !m_photoList)
        return;
    const PhotoPtr photo = m_photoList->Item(m_rows->PhotoKey(newRow));
    if (!photo)
        return;
    // The path is built without the intake; a photo whose file is missing or not yet placed is not
    // shown.
    const QString path = pictureSource(*photo).photoPath;
    if (path.isEmpty() || !FileExists(path))
        return;
    const int nameCol = m_columns.ColumnOfKey(kCtlJapaneseNameKey);
    const QString name = nameCol > 0 ? GetCellText(*ocxSpread, nameCol, newRow) : QString();
    const int titleCol = GetColumnByHeader(*ocxSpread, kPhotoTitleKey);
    const QString title = titleCol > 0 ? GetCellText(*ocxSpread, titleCol, newRow) : QString();
    // When the window was shown, the focus goes back to the grid so typing continues there.
    if (m_photoWindow.show(NativePath(path), name, title))
        ocxSpread->setFocus();
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation

QString ListPhotoFolderCtl::GetNextKey(const QString& CurKey, const QString& mode) const
{
    // The order is that of the view shown, so the next and previous photos follow what the user
    // sees.
    return NextPhotoKey(shownEntries(), CurKey, mode);
}

void ListPhotoFolderCtl::changeCurrentPhoto(const PhotoPtr& photo)
{
    if (!photo)
        return;
    // In the list view the photo's item becomes the only selection and the current item, and it is
    // scrolled into sight.
    if (!m_reportView) {
        const int item = m_thumbnails->rowOf(photo->key());
        if (item < 0 || !m_thumbnails->isPhoto(item))
            return;
        ocxListView->clearSelection();
        ocxListView->setFocus();
        const QModelIndex index = m_thumbnails->index(item);
        ocxListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        ocxListView->scrollTo(index);
        ocxListView->viewport()->update();
        return;
    }
    const int row = m_rows->FindPhotoRow(photo->key());
    // In the grid the title cell of the photo's row becomes active; a photo without a row changes
    // nothing.
    if (row > 0)
        ocxSpread->setActiveCell(PhotoListColumns::kTitleCol, row);
}

void ListPhotoFolderCtl::ActivePhotoAttr(const PhotoPtr& photo, const QString& attributeKey)
{
    if (!photo || !m_reportView)
        return;
    const int row = m_rows->FindPhotoRow(photo->key());
    const int col = m_columns.ColumnOfKey(attributeKey);
    // Zero means a photo or attribute not shown; a column beyond the grid's last is not used
    // either.
    if (row == 0 || col == 0 || col > ocxSpread->MaxCols())
        return;
    ocxSpread->setActiveCell(col, row);
    // The cell stays pink until its row is filled again.
    ocxSpread->cells()->setBackColor(col, row, kCheckHitColor);
}

void ListPhotoFolderCtl::SearchActivePhotoAttr(const PhotoPtr& photo, const PropertyPtr& property)
{
    if (!photo || !property || !m_reportView)
        return;
    const int row = m_rows->FindPhotoRow(photo->key());
    const int col = m_columns.ColumnOfKey(property->key());
    if (row == 0 || col == 0 || col > ocxSpread->MaxCols())
        return;
    ocxSpread->setActiveCell(col, row);
}

// ---------------------------------------------------------------------------------------------------------------
// Editing in the grid

bool ListPhotoFolderCtl::CommitCell(int col, int row)
{
    // Programmatic writes, an empty grid and a list without columns commit nothing.
    if (m_suppressChange || m_rows->RowCount() == 0 || m_columns.isEmpty())
        return false;
    const CellFormat& f = ocxSpread->format(col, row);
    const bool customer = customerEdition() && m_customer.active();
    // Locked cells are stored only when the customer rules commit that column; picture cells never
    // are.
    if ((f.locked && !(customer && m_customer.CommitsLocked(col))) || f.type == CellType::Picture)
        return false;
    // An impossible date is shown back as the stored value and stores nothing.
    if (refuseImpossibleDate(col, row))
        return false;
    // Outside the customer rules a change is stored on its own, with no follow-up steps.
    if (!customer)
        return storeCells(row, {col});
    // What the cell held before, for a change the customer rules refuse.
    const PhotoPtr photo = m_photoList ? m_photoList->Item(m_rows->PhotoKey(row)) : nullptr;
    const PhotoListColumn* column = m_columns.column(col);
    const PropertyPtr item = photo && column && photo->propertyList() ? photo->propertyList()->Item(column->key) : nullptr;
    const QString before = item ? item->text() : QString();
    // m_storeLocked is set for the store alone, so a locked column the rules let through is
    // written.
    m_storeLocked = true;
    const bool stored = storeCells(row, {col});
    m_storeLocked = false;
    if (stored)
        followCustomerChange(col, row, before);
    return stored;
}

bool ListPhotoFolderCtl::refuseImpossibleDate(int col, int row)
{
    const PhotoListColumn* column = m_columns.column(col);
    // Only date columns are checked, and only for text that NamesNoDay accepts.
    if (!column || !column->item || column->item->PropertyType() != QLatin1String("Date")
        || !NamesNoDay(ocxSpread->text(col, row)))
        return false;
    // The cell shows the photo's value again: the check and the export never meet a day that does not exist.
    const PhotoPtr photo = m_photoList ? m_photoList->Item(m_rows->PhotoKey(row)) : nullptr;
    const PropertyPtr item = photo && photo->propertyList() ? photo->propertyList()->Item(column->key) : nullptr;
    m_suppressChange = true;
    // The cell gets the photo's current value in the cell's format, or an empty text when the
    // photo has no such item.
    ocxSpread->setText(col, row, item ? CellTextOfValue(ocxSpread->format(col, row), item->value()) : QString());
    m_suppressChange = false;
    MsgBox(kNoSuchDateText, MB::OKOnly | MB::Exclamation);
    return true;
}

bool ListPhotoFolderCtl::storeCells(int row, const QList<int>& cols)
{
    CellGrid& grid = *ocxSpread;
    // One cell's change: its column and item are resolved once the texts are known, and the old
    // value is kept for putting back.
    struct Change {
        int col;
        const PhotoListColumn* column;
        PropertyPtr item;
        QVariant old;
    };
    QList<Change> changes;
    QList<QString> values;
    for (const int col : cols) {
        const CellFormat& f = grid.format(col, row);
        // Locked cells are passed over unless m_storeLocked is set, and picture cells always are.
        if ((f.locked && !m_storeLocked) || f.type == CellType::Picture)
            continue;
        const QString text = grid.text(col, row);
        // A check box's "1" is stored as kYes and anything else as kNo; other cells store their
        // text as it stands.
        const QString value = f.type == CellType::CheckBox ? (text == QLatin1String("1") ? kYes : kNo) : text;
        // Typed texts are offered again later: the newest first.
        const bool oneLine = !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
        // Only non-empty, single-line texts from edit cells enter the input history.
        if (!value.isEmpty() && f.type == CellType::Edit && oneLine && Glob().InputHistory)
            Glob().InputHistory->Record(value);
        changes.append({col, nullptr, nullptr, QVariant()});
        values << value;
    }
    if (changes.isEmpty())
        return false;

    const PhotoPtr photo = m_photoList ? m_photoList->Item(m_rows->PhotoKey(row)) : nullptr;
    QString representative;
    bool hasRepresentative = false;
    LoneSurrogates own;
    // During a paste, m_pastedHalves collects the lone surrogate halves of all the rows; otherwise
    // this call collects its own.
    LoneSurrogates& halves = m_pastedHalves ? *m_pastedHalves : own;
    bool tookHalf = false;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        Change& c = changes[i];
        // The column is found by its header caption, so two columns of one caption both write into
        // the first column's item.
        const QString header = grid.text(c.col, 0);
        c.column = m_columns.columnByHeader(header);
        c.item = c.column && photo && photo->propertyList() ? photo->propertyList()->Item(c.column->key) : nullptr;
        if (!c.item) {
            // Nothing of the row is changed; the row shows its photo again.
            for (qsizetype j = i - 1; j >= 0; --j)
                changes[j].item->setValue(changes[j].old);
            if (photo)
                showPhotoRow(row, *photo);
            MsgBox(QStringLiteral("該当プロパティが存在しません ") + header, MB::OKOnly | MB::Exclamation);
            return false;
        }
        // Half of a surrogate pair alone (typed or pasted) is taken as U+FFFD and named.
        const QString taken = halves.take(photo->PhotoFileName() + QLatin1Char(' ') + header, values[i]);
        tookHalf = tookHalf || taken != values[i];
        values[i] = taken;
        c.old = c.item->value();
        c.item->setValue(values[i]);
        // The representative value is kept for the flag written with the row.
        if (c.column->key == kRepresentativeKey) {
            hasRepresentative = true;
            representative = values[i];
        }
    }

    // The whole row in one go: the attribute columns and, for the representative photo, its flag.
    bool stored = true;
    // With a store, the flag and the photo's data are written in one transaction; without one, the
    // changes stay in memory and count as stored.
    if (AlbumStore* store = m_photoList->store()) {
        stored = store->BeginTrans();
        if (stored) {
            if (hasRepresentative) {
                // The flag is the value's whole number; a value that is no number counts 0.
                const std::optional<double> number = NumericValue(representative);
                stored =
                    store->SetDaihyoFlg(*photo, number ? QString::number(std::llround(*number)) : QStringLiteral("0"));
            }
            // A failed flag write skips the data write and rolls the transaction back.
            stored = stored && store->UpdatePhotoData(*photo);
            if (stored)
                stored = store->CommitTrans();
            else
                store->Rollback();
        }
    }
    if (!stored) {
        // What the album will not have after reopening is not shown either.
        for (qsizetype i = changes.size() - 1; i >= 0; --i)
            changes[i].item->setValue(changes[i].old);
        showPhotoRow(row, *photo);
        MsgBox(grid.text(changes.first().col, 0)
                   + QStringLiteral("の値をアルバムに保存できませんでした。元の値に戻します。"),
               MB::OKOnly | MB::Exclamation);
        return false;
    }
    bool otherColumn = false;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        // A column whose caption resolved to another column marks the row to be shown again from
        // the photo.
        otherColumn = otherColumn || c.column->col != c.col;
        const CellFormat& f = grid.format(c.col, row);
        if (f.type == CellType::Edit) {
            // An edit cell turns multi-line when its column takes line breaks and the stored value
            // has one, and back when it has none.
            const bool lines = TakesLines(*c.column)
                && (values[i].contains(QLatin1Char('\r')) || values[i].contains(QLatin1Char('\n')));
            if (lines != f.multiLine)
                grid.cells()->setMultiLine(c.col, row, lines);
        }
    }
    // A second column of the same caption stored into the first one's item: both show what the photo holds.
    if (otherColumn || tookHalf)
        showPhotoRow(row, *photo);
    // A paste shows the lone halves it collected itself; only a call with its own collection shows
    // them here.
    if (!own.isEmpty())
        MsgBox(own.text(), MB::OKOnly | MB::Exclamation);
    return true;
}

void ListPhotoFolderCtl::showPhotoRow(int row, Photo& photo)
{
    // The row is rewritten from the photo without the writes counting as edits.
    m_suppressChange = true;
    m_rows->PutPhotoRow(row, photo, m_photoList ? m_photoList->PhotoPropertyList().get() : nullptr);
    m_suppressChange = false;
}

void ListPhotoFolderCtl::DoSpreadChange()
{
    // What a commit stores may ask for the rows again: the editors are committed once.
    if (m_committingEdits)
        return;
    // The flag goes back when the function ends, so later calls commit again.
    const QScopedValueRollback committing(m_committingEdits, true);
    // The editor's text reaches the cell, which commits it.
    if (m_rows->RowCount() > 0 && ocxSpread->EditMode())
        ocxSpread->setEditMode(false);
    // A caption being typed under a thumbnail (the list's only widget on an item is its editor) becomes the
    // photo's title, as when the editor loses the focus (the list's delegate tells the list so).
    const QModelIndex item = ocxListView->currentIndex();
    if (QWidget* editor = item.isValid() ? ocxListView->indexWidget(item) : nullptr) {
        QAbstractItemDelegate* delegate = ocxListView->itemDelegateForIndex(item);
        // Text still being composed by an input method is committed first, so the caption gets it.
        if (editor->hasFocus())
            QGuiApplication::inputMethod()->commit();
        emit delegate->commitData(editor);
        // The editor is closed after its data is given, so the same text is not committed twice.
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ListPhotoFolderCtl::gridEditModeChanged(int col, int row, bool entering)
{
    const PhotoListColumn* column = m_columns.column(col);
    // Only edit cells of columns that take line breaks are switched between single and multi-line.
    if (!column || !TakesLines(*column) || ocxSpread->format(col, row).type != CellType::Edit)
        return;
    const bool multiLine = ocxSpread->format(col, row).multiLine;
    if (entering) {
        // Line breaks may be typed (Shift+Enter; Enter ends the edit).
        if (!multiLine)
            ocxSpread->cells()->setMultiLine(col, row, true);
        return;
    }
    const QString text = ocxSpread->text(col, row);
    // On leaving, a cell left without a line break goes back to a single line.
    if (multiLine && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        ocxSpread->cells()->setMultiLine(col, row, false);
}

void ListPhotoFolderCtl::gridKeyDown(QKeyEvent* event)
{
    // Any key but Shift: the grid's menu offers neither paste nor cut-insert until the next copy or cut.
    if (event->key() != Qt::Key_Shift)
        Glob().PhotoClipboardMode = ClipboardMode::Empty;
    // A clipboard key handled by gridClipboardKey is consumed and goes no further.
    if (gridClipboardKey(event)) {
        event->accept();
        return;
    }
    // Delete without modifiers, outside an edit, clears the selected cells or deletes whole
    // selected rows.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && !ocxSpread->EditMode()) {
        event->accept();
        ClearSelectedCells();
    }
}

ListPhotoFolderCtl::AutoFillResult ListPhotoFolderCtl::DoAutoFill(bool countUp)
{
    CellGrid& grid = *ocxSpread;
    // The block's corners may come in either order; min and max give the top and bottom rows.
    const CellBlock b = grid.SelBlock();
    if (b.col < 1 || b.row < 1)
        return AutoFillResult::Refused;
    // Only the block's leftmost column is filled.
    const int col = std::min(b.col, b.col2);
    const int first = std::min(b.row, b.row2);
    const int last = std::max(b.row, b.row2);
    // A block dragged upwards from the active cell fills nothing.
    if (grid.ActiveRow() > first)
        return AutoFillResult::Refused;
    // One text per row under the first. For example, rows 3 to 6 give three texts, for rows 4, 5
    // and 6.
    const QStringList texts = AutoFillTexts(grid.text(col, first), last - first, countUp);
    for (int j = 1; j <= last - first; ++j) {
        const int row = first + j;
        // Cells that cannot be written keep their values and their texts are skipped.
        if (!grid.cells()->isWritable(col, row))
            continue;
        m_suppressChange = true;
        grid.setText(col, row, texts[j - 1]);
        m_suppressChange = false;
        // A refused commit stops the fill; the rows already filled stay stored.
        if (!CommitCell(col, row)) {
            // The rows not filled yet keep what they had.
            return AutoFillResult::Failed;
        }
    }
    return AutoFillResult::Filled;
}

void ListPhotoFolderCtl::ClearSelectedCells()
{
    CellGrid& grid = *ocxSpread;
    if (m_rows->RowCount() == 0 || m_columns.isEmpty())
        return;
    const CellBlock b = grid.SelBlock();
    // A column of −1 means whole rows are selected, and the delete command, if present, handles
    // them.
    if (b.col == -1) {
        // Whole rows: the photos themselves are deleted, after the question.
        if (const auto remove = m_handlers.value(QStringLiteral("EditDelete")))
            remove();
        return;
    }
    // A row of −1 means whole columns, so every row is cleared.
    const int firstRow = b.row == -1 ? 1 : std::min(b.row, b.row2);
    const int lastRow = b.row == -1 ? m_rows->RowCount() : std::max(b.row, b.row2);
    const int firstCol = std::min(b.col, b.col2);
    const int lastCol = std::max(b.col, b.col2);
    for (int row = firstRow; row <= lastRow; ++row) {
        QList<int> cols;
        for (int col = firstCol; col <= lastCol; ++col) {
            // The file name carries the row's photo; locked cells keep their values on screen too.
            if (col != m_columns.FileNameCol() && grid.cells()->isWritable(col, row))
                cols << col;
        }
        if (cols.isEmpty())
            continue;
        // All the row's cells are emptied before one store, so the row is written in a single
        // transaction.
        m_suppressChange = true;
        for (const int col : std::as_const(cols))
            grid.setText(col, row, QString());
        m_suppressChange = false;
        if (!storeCells(row, cols)) {
            // The row was put back; the rows below are left as they were.
            break;
        }
    }
}

void ListPhotoFolderCtl::OpenInputEditor()
{
    CellGrid& grid = *ocxSpread;
    const int col = grid.ActiveCol();
    const int row = grid.ActiveRow();
    if (col < 1 || row < 1)
        return;
    // The active cell is set again so the editor opens on it.
    grid.setActiveCell(col, row);
    const CellType type = grid.format(col, row).type;
    // The editor works only on edit and static-text cells.
    if (type != CellType::Edit && type != CellType::StaticText) {
        MsgBox(QStringLiteral("この項目は入力エディタは利用できません。"), MB::OKOnly | MB::Information,
               QStringLiteral("確認"));
        return;
    }
    frm_InputEditor editor(ocxSpread, this);
    // A runner given from outside shows the editor; otherwise it runs modally here.
    if (m_inputEditorRunner)
        m_inputEditorRunner(editor);
    else
        editor.exec();
}

// ---------------------------------------------------------------------------------------------------------------
// The grid's pointer

void ListPhotoFolderCtl::gridPointerMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y)
{
    if (buttons != Qt::NoButton)
        return; // the mode stays what it was when the button went down
    CellGrid& grid = *ocxSpread;
    int col = -1;
    int row = -1;
    GridPointerMode mode = GridPointerMode::Normal;
    // Only cells with row and column from 1 upward give a mode; headers and empty space give the
    // normal mode.
    if (grid.cellAt(QPoint(x, y), &col, &row) && col >= 1 && row >= 1) {
        PointerCell cell;
        cell.col = col;
        cell.active = col == grid.ActiveCol() && row == grid.ActiveRow();
        const QItemSelection selection = grid.selectionModel()->selection();
        // A block is more than one cell: several ranges, or one range wider or taller than a cell.
        const bool block = selection.size() > 1
            || (selection.size() == 1 && selection.first().width() * selection.first().height() > 1);
        cell.inSelectedBlock = block && grid.inSelection(col, row);
        const QRect r = grid.cellRect(col, row);
        // The distances to the cell's right and bottom edges in twips let PointerModeAt tell the
        // fill corner from the rest of the cell.
        cell.twipsFromRight = twips::fromPixels(r.right() - x);
        cell.twipsFromBottom = twips::fromPixels(r.bottom() - y);
        mode = PointerModeAt(cell);
    }
    // The cursor is touched only when the mode changes.
    if (mode == m_pointerMode)
        return;
    m_pointerMode = mode;
    if (mode == GridPointerMode::Fill)
        grid.viewport()->setCursor(Qt::CrossCursor);
    else
        grid.viewport()->unsetCursor();
}

QStringList ListPhotoFolderCtl::gridDragEntries() const
{
    QStringList entries;
    for (const int row : SelectedRowNumbers()) {
        // One drag entry per selected photo row; folder rows are left out.
        if (m_rows->IsPhotoRow(row))
            entries << DragEntry::photo(m_rows->PhotoKey(row)).text();
    }
    return entries;
}

bool ListPhotoFolderCtl::gridDragStart()
{
    QStringList keys;
    for (const int row : SelectedRowNumbers()) {
        if (m_rows->IsPhotoRow(row))
            keys << m_rows->PhotoKey(row);
    }
    // The mode goes back to normal even when nothing is dragged, so the next move sets it again.
    m_pointerMode = GridPointerMode::Normal;
    ocxSpread->viewport()->unsetCursor();
    if (keys.isEmpty())
        return false;
    emit photoDragStarted(keys);
    // The zoom window is brought up to date for the active cell after the drag starts.
    qtPopUp(0, 0, ocxSpread->ActiveCol(), ocxSpread->ActiveRow());
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Moving and sorting photos

QList<int> ListPhotoFolderCtl::SelectedRowNumbers() const
{
    QList<int> rows = ocxSpread->selectedRowNumbers();
    // With no selection, the active row stands in; rows start from 1.
    if (rows.isEmpty() && ocxSpread->ActiveRow() > 0)
        rows << ocxSpread->ActiveRow();
    return rows;
}

void ListPhotoFolderCtl::Command_MoveUp()
{
    moveCommand(MoveDirection::Up);
}

void ListPhotoFolderCtl::Command_MoveDown()
{
    moveCommand(MoveDirection::Down);
}

void ListPhotoFolderCtl::moveCommand(MoveDirection direction)
{
    const QString text = ocxMoveValue->text();
    // A refused amount shows the message and is replaced by the entry value if that is valid, or
    // by 1.
    if (!MoveAmountAccepted(text)) {
        MsgBox(QStringLiteral("1～999の整数を入力して下さい"), MB::OKOnly | MB::Exclamation,
               QStringLiteral("移動量設定"));
        ocxMoveValue->setText(MoveAmountAccepted(m_moveValueOnEntry) ? m_moveValueOnEntry : QStringLiteral("1"));
        ocxMoveValue->setFocus();
        return;
    }
    // The text is read as a number and cut to an int; MoveAmountAccepted has already checked it.
    SwapSpreadRow(direction, int(text.trimmed().toDouble()));
}

QHash<QString, PhotoPtr> ListPhotoFolderCtl::photosByKey() const
{
    QHash<QString, PhotoPtr> byKey;
    if (!m_photoList)
        return byKey;
    // Reserving the album's count avoids rehashing while the map fills.
    byKey.reserve(m_photoList->count());
    for (const PhotoPtr& p : *m_photoList)
        byKey.insert(p->key(), p);
    return byKey;
}

bool ListPhotoFolderCtl::SwapSpreadRow(MoveDirection direction, int amount)
{
    // A second move while one runs is refused with a message.
    if (m_moveRunning) {
        MsgBox(QStringLiteral("移動実行中です。"));
        return false;
    }
    // The rows are rewritten from the photos: a cell being typed in is stored first, in its own photo.
    DoSpreadChange();
    CellGrid& grid = *ocxSpread;
    // A whole-column selection, or an active row that is not a photo, moves nothing.
    if (!m_photoList || !m_node || !m_rows->IsPhotoRow(grid.ActiveRow()) || grid.SelBlock().row == -1)
        return false;
    m_moveRunning = true;
    const int col = grid.ActiveCol();
    const int rowCount = m_rows->RowCount();
    // photoRows counts from 0; photoOfRow counts from 1, with slot 0 left empty, to match grid
    // rows.
    QList<bool> photoRows(rowCount);
    QList<PhotoPtr> photoOfRow(rowCount + 1);
    const QHash<QString, PhotoPtr> byKey = photosByKey();
    for (int r = 1; r <= rowCount; ++r) {
        photoRows[r - 1] = m_rows->IsPhotoRow(r);
        if (photoRows[r - 1])
            photoOfRow[r] = byKey.value(m_rows->PhotoKey(r));
    }
    // PlanRowMove gives the rows' new order and the rows the selection covers afterwards; a plan
    // that moves nothing returns before any write.
    const RowMovePlan plan = PlanRowMove(photoRows, SelectedRowNumbers(), direction, amount);
    if (!plan.moved()) {
        m_moveRunning = false;
        return false;
    }

    // The folder's new order: its rows as they will stand, then any photo of the folder that has no row.
    QList<PhotoPtr> order;
    QSet<const Photo*> placed;
    for (const int old : plan.order) {
        if (const PhotoPtr& p = photoOfRow.at(old)) {
            order << p;
            placed.insert(p.get());
        }
    }
    // Photos of the folder without a row keep their place after the rows.
    for (const PhotoPtr& p : *m_photoList) {
        if (p->FolderKey() == m_node->FullPath && !placed.contains(p.get()))
            order << p;
    }
    bool stored = false;
    try {
        // An AppError thrown while storing counts as a failed store; the rows are then left as
        // they were.
        stored = m_photoList->ReorderPhotos(order);
    } catch (const AppError&) {
        stored = false;
    }
    if (!stored) {
        m_moveRunning = false;
        MsgBox(QStringLiteral("写真の順序をアルバムに保存できませんでした。写真は移動していません。"),
               MB::OKOnly | MB::Exclamation, QStringLiteral("SwapSpreadRow"));
        return false;
    }

    const PropertyList* photoTemplate = m_photoList->PhotoPropertyList().get();
    // Only rows that received another row's photo are rewritten.
    for (int i = 0; i < rowCount; ++i) {
        const int old = plan.order.at(i);
        if (old != i + 1 && photoOfRow.at(old))
            m_rows->PutPhotoRow(i + 1, *photoOfRow.at(old), photoTemplate);
    }
    applyCustomerFormats();
    // The selection stays on the rows moved, where they stand now.
    grid.setActiveCell(col, plan.lastMovedRow);
    if (!plan.selectedRows.isEmpty())
        grid.setSelBlock({col, plan.selectedRows.first(), col, plan.selectedRows.last()});
    m_moveRunning = false;
    return true;
}

int ListPhotoFolderCtl::sortColumn() const
{
    // A right click on a column sorts that column; otherwise the active column is used.
    return m_lastRightPressCol > 0 ? m_lastRightPressCol : ocxSpread->ActiveCol();
}

void ListPhotoFolderCtl::PhotoSort(int col, int row, bool ascending)
{
    if (m_rows->RowCount() == 0 || !m_photoList || !m_node)
        return;
    const QString question = ascending ? QStringLiteral("並び替え（昇順）を実行しますか？")
                                       : QStringLiteral("並び替え（降順）を実行しますか？");
    if (MsgBox(question, MB::YesNo | MB::Question, QStringLiteral("並び替え実行")) != MsgResult::Yes)
        return;
    Hourglass hourglass;
    // The header's attribute; a column of none sorts by nothing.
    const PhotoListColumn* column = m_columns.columnByHeader(ocxSpread->text(col, row));
    const QString key = column ? column->key : QString();
    // SortCol records only ascending sorts; a descending sort clears it to 0.
    SortCol = ascending ? col : 0;
    // The whole folder, whatever is selected.
    SortPhotos(*m_photoList, {{key, ascending}, {QString(), true}, {QString(), true}}, m_node->FullPath, {});
    RefreshView(true);
}

bool ListPhotoFolderCtl::getSelectedForSort(QStringList& sortSelection)
{
    const int nameCol = m_columns.FileNameCol();
    // Each selected row is named by its file-name cell, or by an empty text when there is no
    // file-name column.
    const std::optional<QStringList> names = SelectedForSort(SelectedRowNumbers(), [this, nameCol](int row) {
        return nameCol > 0 ? ocxSpread->text(nameCol, row) : QString();
    });
    // SelectedForSort gives no names when it refuses the selected rows; the user is then asked to
    // select consecutive rows.
    if (!names) {
        MsgBox(QStringLiteral("連続した行を選択してください。"), MB::OKOnly | MB::Exclamation);
        return false;
    }
    // The names are added to what the caller's list already holds.
    sortSelection += *names;
    return true;
}

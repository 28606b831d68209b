/*
 * Runs the modal photo information window: a zoomable photo view with a magnifier, a grid of
 * reference drawings with a preview, the attribute list panel, and stepping to the previous or
 * next photo. m_visit holds the editable state of one photo's visit: the drawing grid writes its
 * edits into it, the panel shows its clone, SubOK commits it and Cancel discards it. setPhoto
 * loads a photo by decoding the picture on another thread while the grid and panel are filled,
 * then showImage and zoomFit lay it out. The zoom path keeps m_decoded at the fit size and reads
 * m_full only when zoomed past fit or when the magnifier needs it. Outside actions go through the
 * optional callbacks in m_hooks.
 */
#include "attributes/PhotoPropertyUI.h"

#include "attributes/CellGrid.h"
#include "attributes/PropertyListCtl.h"
#include "attributes/PropertyListPanel.h"
#include "attributes/Sample.h"
#include "attributes/mdl_Spread.h"

#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "platform/OutsideFile.h"
#include "platform/Paths.h"
#include "ui/FormHelpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <future>

namespace {

// The lens is a 200-pixel square showing the full image at 300 %, so it covers 200*100/300 = 66
// image pixels per side.
constexpr int kLensSide = 200;
constexpr int kLensZoom = 300;
// The drawing grid has six 1-based columns in the order fillDraftGrid writes them: format, stored
// name, source name, title, info and item key.
constexpr int kDraftCols = 6;

// Whose picture `path` is: the program's own placeholders lie in its folder; every other picture shown here is a
// photo or drawing of the album, opened as the album's files are (a link out of the album shows nothing).
ImageFileOf ownerOf(const QString& path)
{
    // The '/' after the folder keeps a sibling folder, whose name only begins with the program
    // folder's name, from being taken as the program's own.
    return path.startsWith(platform::programFolder() + QLatin1Char('/')) ? ImageFileOf::Anywhere : ImageFileOf::Album;
}

// The picture of `path` upright, decoded at `scaled` (its shown size when none is given).
QImage readImage(const QString& path, const QSize& scaled = QSize())
{
    // The callback ignores the picture's own size and returns scaled for every picture.
    return ReadShownImage(
        path, [&scaled](const QSize&) { return scaled; }, nullptr, ownerOf(path));
}

QStringList localPaths(const QMimeData* data)
{
    // Only local file URLs are kept; a null mime data or any other URL scheme gives no paths.
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

PhotoPropertyUI::PhotoPropertyUI(PhotoPropertyHooks hooks, QWidget* parent)
    : QDialog(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("PhotoInfo"));
    setWindowTitle(QStringLiteral("写真情報"));
    setModal(true);
    buildControls();
    ApplyScreenFont(this);
    resize(900, 680);
    CenterForm(this);
}

PhotoPropertyUI::~PhotoPropertyUI()
{
    // Runs before the QDialog base deletes the child widgets, so the panel is still alive when its
    // list is cleared.
    ocxViewPort->clearList();
}

void PhotoPropertyUI::buildControls()
{
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    root->addLayout(left, 3);
    root->addLayout(right, 2);

    ocxToolbar = new QToolBar(this);
    // Adds a named toolbar action and connects triggered to slot; a slot that takes a bool
    // receives the action's checked state.
    auto tool = [this](const QString& key, const QString& text, auto slot) {
        QAction* a = ocxToolbar->addAction(text);
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tool(QStringLiteral("ZoomIn"), QStringLiteral("拡大"), [this] { zoomIn(); });
    tool(QStringLiteral("ZoomOut"), QStringLiteral("縮小"), [this] { zoomOut(); });
    tool(QStringLiteral("ZoomOff"), QStringLiteral("元に戻す"), [this] { zoomFit(); });
    // The action is checkable, so its state reaches setMagnifier. setMagnifier sets the check
    // itself, which keeps the action in step when the lens is closed some other way.
    mnuMagGlass = tool(QStringLiteral("MagGlass"), QStringLiteral("虫眼鏡"), [this](bool on) { setMagnifier(on); });
    mnuMagGlass->setCheckable(true);
    lblZoom = new QLabel(this);
    ocxToolbar->addWidget(lblZoom);
    left->addWidget(ocxToolbar);

    ocxPhoto = new QGraphicsView(this);
    ocxPhoto->setObjectName(QStringLiteral("ocxPhoto"));
    m_scene = new QGraphicsScene(ocxPhoto);
    ocxPhoto->setScene(m_scene);
    ocxPhoto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_item = m_scene->addPixmap(QPixmap());
    // The viewport filter receives resize, double-click, right-click and mouse-move events; the
    // filter on the view itself watches for its focus loss (see eventFilter).
    ocxPhoto->viewport()->installEventFilter(this);
    // Mouse tracking delivers moves with no button held, and the lens follows them.
    ocxPhoto->viewport()->setMouseTracking(true);
    ocxPhoto->installEventFilter(this);
    // The lens is a child of the viewport, so its position uses the same viewport coordinates that
    // updateLens receives.
    m_lens = new QLabel(ocxPhoto->viewport());
    m_lens->setFixedSize(kLensSide, kLensSide);
    m_lens->setFrameShape(QFrame::Box);
    m_lens->hide();
    left->addWidget(ocxPhoto, 1);

    cmdReRegist = new QPushButton(QStringLiteral("再登録"), this);
    cmdReRegist->setToolTip(QStringLiteral("写真ファイルを再登録します"));
    connect(cmdReRegist, &QPushButton::clicked, this, &PhotoPropertyUI::ReRegisterPhoto);
    left->addWidget(cmdReRegist, 0, Qt::AlignLeft);

    mnuZoom = new QMenu(this);
    mnuZoom->addAction(QStringLiteral("拡大"), this, &PhotoPropertyUI::zoomIn);
    mnuZoom->addAction(QStringLiteral("縮小"), this, &PhotoPropertyUI::zoomOut);
    mnuZoom->addAction(QStringLiteral("元に戻す"), this, &PhotoPropertyUI::zoomFit);
    mnuFullView = mnuZoom->addAction(QStringLiteral("全画面表示"));
    mnuFullView->setCheckable(true);
    connect(mnuFullView, &QAction::toggled, this, &PhotoPropertyUI::setFullView);
    mnuProperty = mnuZoom->addAction(QStringLiteral("プロパティ表示"), this, [this] {
        if (m_hooks.fileProperties)
            m_hooks.fileProperties(strFilePathUI, m_visit.japaneseName(), m_visit.title());
    });
    // Disabled when no fileProperties hook is given; the lambda checks for the hook again before
    // calling it.
    mnuProperty->setEnabled(bool(m_hooks.fileProperties));

    fraDraft = new QWidget(this);
    auto* draftRow = new QHBoxLayout(fraDraft);
    draftRow->setContentsMargins(0, 0, 0, 0);
    sprDraft = new CellGrid(fraDraft);
    sprDraft->setObjectName(QStringLiteral("sprDraft"));
    sprDraft->setMaxCols(kDraftCols);
    sprDraft->setMaxRows(0);
    sprDraft->setCopyKey(true);
    sprDraft->setPasteKey(true);
    // The row of the cell in use carries the active-row mark in its header.
    sprDraft->setRowMarkFollows(true);
    sprDraft->setCellTips(true);
    sprDraft->setToolTip(QStringLiteral("エクスプローラから画像ファイルをドロップできます"));
    sprDraft->setAcceptDrops(true);
    // Drag events arrive at the viewport, so drops are accepted and filtered there; eventFilter
    // decides on each drag.
    sprDraft->viewport()->setAcceptDrops(true);
    sprDraft->viewport()->installEventFilter(this);
    sprDraft->setContextMenuPolicy(Qt::CustomContextMenu);
    draftRow->addWidget(sprDraft, 1);
    picDraft = new QLabel(fraDraft);
    picDraft->setObjectName(QStringLiteral("picDraft"));
    picDraft->setFixedSize(160, 120);
    picDraft->setFrameShape(QFrame::Box);
    picDraft->setAlignment(Qt::AlignCenter);
    picDraft->setAcceptDrops(true);
    picDraft->installEventFilter(this);
    picDraft->setToolTip(sprDraft->toolTip());
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(picDraft);
    auto* draftButtons = new QHBoxLayout;
    cmdAdd = new QPushButton(QStringLiteral("登録"), fraDraft);
    cmdAdd->setToolTip(QStringLiteral("参考図を登録します"));
    cmdDelete = new QPushButton(QStringLiteral("削除"), fraDraft);
    cmdDelete->setToolTip(QStringLiteral("参考図を削除します"));
    cmdEdit = new QPushButton(QStringLiteral("編集"), fraDraft);
    cmdEdit->setToolTip(QStringLiteral("参考図を編集します"));
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdEdit})
        draftButtons->addWidget(b);
    previewColumn->addLayout(draftButtons);
    draftRow->addLayout(previewColumn);
    left->addWidget(fraDraft);
    connect(cmdAdd, &QPushButton::clicked, this, &PhotoPropertyUI::AddDraftFromDialog);
    connect(cmdDelete, &QPushButton::clicked, this, &PhotoPropertyUI::DeleteDraft);
    connect(cmdEdit, &QPushButton::clicked, this, &PhotoPropertyUI::EditDraft);

    mnuDraft = new QMenu(QStringLiteral("参考図"), this);
    mnuDraft->addAction(QStringLiteral("参考図の登録"), this, &PhotoPropertyUI::AddDraftFromDialog);
    mnuDraft->addAction(QStringLiteral("参考図の削除"), this, &PhotoPropertyUI::DeleteDraft);
    mnuDraft->addAction(QStringLiteral("参考図の編集"), this, &PhotoPropertyUI::EditDraft);
    connect(sprDraft, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { mnuDraft->popup(sprDraft->mapToGlobal(pos)); });

    connect(sprDraft, &CellGrid::activeCellMoved, this, [this](int, int row, int newCol, int newRow) {
        if (m_filling)
            return;
        // Moving to another data row previews that row's drawing.
        if (newRow != row && newRow > 0)
            showDraftRow(newRow);
        // Columns 1 and 2 show the description of a fixed item of the visit's clone in Sample1;
        // other columns leave the sample as it is.
        const QString item = newCol == 1 ? QStringLiteral("参考図ファイル名001")
            : newCol == 2                ? QStringLiteral("参考図タイトル001")
                                         : QString();
        // When no item is found, the sample is left unchanged.
        if (const PropertyPtr p = item.isEmpty() ? nullptr : m_visit.clone()->Item(item))
            Sample1->SetSample(p->Description());
    });
    connect(sprDraft, &CellGrid::cellChanged, this, [this](int col, int row) {
        // Grid rows are 1-based and visit rows 0-based, hence row - 1; writes made while m_filling
        // is set are skipped.
        if (!m_filling)
            m_visit.setCell(row - 1, col, sprDraft->text(col, row));
    });
    connect(sprDraft, &CellGrid::pasted, this, [this](int, int row, int, int row2) {
        // A row2 below 1 is taken as reaching the last row. Every column from SourceNameCol to
        // InfoCol of each pasted row is copied into the visit, whatever columns the paste covered.
        const int last = row2 < 1 ? sprDraft->MaxRows() : qMin(row2, sprDraft->MaxRows());
        for (int r = qMax(1, row); r <= last; ++r) {
            for (int c = PhotoPropertyVisit::SourceNameCol; c <= PhotoPropertyVisit::InfoCol; ++c)
                m_visit.setCell(r - 1, c, sprDraft->text(c, r));
        }
    });
    connect(sprDraft, &CellGrid::cellDoubleClicked, this, [this](int col, int row) {
        // Double-clicking column 1 of a data row edits that drawing. cmdReRegist being enabled is
        // the not-locked test from setDraftCommands.
        if (col == 1 && row > 0 && cmdReRegist->isEnabled())
            EditDraft();
    });

    ocxViewPort = new PropertyListPanel(this);
    ocxViewPort->setObjectName(QStringLiteral("ocxViewPort"));
    ocxViewPort->setHistoryOffset(QPoint(2400, 0));
    right->addWidget(ocxViewPort, 1);
    Sample1 = new Sample(this);
    ocxViewPort->setSample(Sample1);
    right->addWidget(Sample1);

    auto* commands = new QHBoxLayout;
    cmdBoard = new QPushButton(QStringLiteral("黒板"), this);
    // Enabled only when a blackboard hook exists; a click also needs a current photo.
    cmdBoard->setEnabled(bool(m_hooks.blackboard));
    connect(cmdBoard, &QPushButton::clicked, this, [this] {
        if (m_hooks.blackboard && Photo())
            m_hooks.blackboard(*Photo());
    });
    cmdPrev = new QPushButton(QStringLiteral("<< 前"), this);
    cmdNext = new QPushButton(QStringLiteral("次 >>"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    connect(cmdPrev, &QPushButton::clicked, this, &PhotoPropertyUI::cmdPrev_Click);
    connect(cmdNext, &QPushButton::clicked, this, &PhotoPropertyUI::cmdNext_Click);
    connect(cmdClose, &QPushButton::clicked, this, &PhotoPropertyUI::cmdClose_Click);
    for (QPushButton* b : {cmdBoard, cmdPrev, cmdNext, cmdClose})
        commands->addWidget(b);
    right->addLayout(commands);
    StatusBar1 = new QStatusBar(this);
    right->addWidget(StatusBar1);
}

void PhotoPropertyUI::setAlbumKind(bool versioned, bool general, const QString& editionCode)
{
    // Read by setPhoto, fillDraftGrid and setDraftCommands, so it takes effect when the next photo
    // is loaded.
    m_versioned = versioned;
    m_general = general;
    m_editionCode = editionCode;
}

QString PhotoPropertyUI::placeholder(const QString& name) const
{
    // Placeholder pictures are looked up in the program folder; ownerOf then opens them as
    // Anywhere files.
    return platform::programFolder() + QLatin1Char('/') + name;
}

// ---------------------------------------------------------------------------------------------------------------
// Loading a photo

void PhotoPropertyUI::setPhoto(const PhotoPtr& photo)
{
    // A null photo leaves the window as it was.
    if (!photo)
        return;
    try {
        m_visit.load(photo, m_versioned);
        strFilePathUI = photo->PhotoFullPath();
        // A photo whose file is missing is shown through the placeholder of the program folder; nothing is placed
        // in the album.
        const QString path = FileExists(strFilePathUI) ? strFilePathUI : placeholder(QStringLiteral("NoData.jpg"));
        // The photo is decoded while the drawings and the attribute editors are built.
        std::future<ViewImage> decoded =
            std::async(std::launch::async, &PhotoPropertyUI::decodeForView, path, photoViewSize());
        fillDraftGrid();
        ocxViewPort->list()->setActionMode(m_editionCode);
        ocxViewPort->showList(m_visit.clone(), activeAttr, m_editionCode);
        // get waits for the decode; an exception thrown during the decode is rethrown here and
        // reported below.
        showImage(decoded.get());
        setStepButtons();
        const QString name = photo->PhotoFileName();
        // Camera information is read only for an existing photo file; for the NoData picture the
        // empty CameraInfo leaves just the file name in the caption.
        setWindowTitle(PhotoProperty::WindowCaption(
            name, FileExists(strFilePathUI) ? ReadCameraInfo(strFilePathUI, ImageFileOf::Album) : CameraInfo()));
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("画像の表示に失敗しました（") + e.description() + QStringLiteral("）"), MB::Exclamation);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("画像の表示に失敗しました（") + QString::fromUtf8(e.what()) + QStringLiteral("）"),
               MB::Exclamation);
    }
}

void PhotoPropertyUI::fillDraftGrid()
{
    // m_filling keeps the grid's change and move handlers from reacting while the rows are
    // rewritten.
    m_filling = true;
    const QList<DrawingRow>& rows = m_visit.rows();
    sprDraft->setMaxRows(rows.size());
    const QStringList headers = {QStringLiteral("記録形式"), QStringLiteral("参考図"), QStringLiteral("ファイル名"),
                                 QStringLiteral("タイトル"), QStringLiteral("付加情報"), QStringLiteral("項目")};
    for (int c = 1; c <= kDraftCols; ++c) {
        sprDraft->setText(c, 0, headers.at(c - 1));
        sprDraft->fitColToHeader(c);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const DrawingRow& d = rows.at(r);
        sprDraft->cells()->setRowTexts(r + 1, 1, {d.format, d.storedName, d.sourceName, d.title, d.info, d.itemKey});
    }
    for (int c = 1; c <= kDraftCols; ++c) {
        const int max = PhotoPropertyVisit::maxLength(c);
        // Columns 1, 2 and 6 are locked. Columns 3 to 5 get the visit's maxLength for that column;
        // the others get 0.
        sprDraft->cells()->changeFormat(CellBlock{c, -1, c, -1}, [&](CellFormat& f) {
            f.locked = c <= 2 || c == 6;
            f.maxLength = (c >= 3 && c <= 5) ? max : 0;
        });
    }
    // Albums with a version show the drawing texts; those without show the stored names in one "参考図" column.
    for (int c = 1; c <= kDraftCols; ++c)
        sprDraft->setColHidden(c, m_versioned ? (c == 2 || c == 6) : c != 2);
    m_filling = false;
    // The frame shows only when the visit has drawings and the full view is off.
    fraDraft->setVisible(m_visit.ExistDraft() && !m_fullView);
    // The current row and the preview are reset before the first row, if any, is shown, so an
    // empty grid leaves no old picture behind.
    m_currentRow = 0;
    picDraft->clear();
    m_draftShownPath.clear();
    if (!rows.isEmpty()) {
        ActiveRowPoint(*sprDraft, 1, 1, true);
        showDraftRow(1);
    }
    setDraftCommands();
}

void PhotoPropertyUI::setDraftCommands()
{
    // An edition code beginning with '1' disables every drawing command and protects the grid.
    // Delete and edit also need a current row.
    const bool lock = m_editionCode.startsWith(QLatin1Char('1'));
    const bool any = m_currentRow > 0 && !m_visit.rows().isEmpty();
    cmdDelete->setEnabled(any && !lock);
    cmdEdit->setEnabled(any && !lock);
    cmdAdd->setEnabled(!lock);
    cmdReRegist->setEnabled(!lock);
    // The menu actions are taken by position (register, delete, edit), the order in which
    // buildControls adds them.
    const QList<QAction*> entries = mnuDraft->actions();
    entries.at(0)->setEnabled(!lock);
    entries.at(1)->setEnabled(cmdDelete->isEnabled());
    entries.at(2)->setEnabled(cmdEdit->isEnabled());
    sprDraft->cells()->setProtect(lock);
}

void PhotoPropertyUI::showDraftRow(int row)
{
    // Row 0 and rows past the visit's last are ignored.
    if (row <= 0 || row > m_visit.rows().size())
        return;
    const QString path = m_visit.drawingPath(row - 1);
    const QString ext = GetFileExtension(m_visit.rows().at(row - 1).storedName);
    // NothingPhoto is shown for a row with no path, for a missing file, or for a stored name whose
    // extension IsDraftExt refuses. Only a missing file gets a message.
    QString shown = placeholder(QStringLiteral("NothingPhoto.jpg"));
    if (!path.isEmpty()) {
        const bool exists = FileExists(path);
        if (!exists)
            MsgBox(QStringLiteral("ファイルが存在しません"), MB::Information, QStringLiteral("確認"));
        else if (IsDraftExt(ext))
            shown = path;
    }
    m_draftShownPath = shown;
    // Decoded at the size it is shown at (a scanned drawing reduced as it is decoded, never whole at 32 bits).
    const QSize box = picDraft->size();
    const QImage image = ReadShownImage(
        shown, [&box](const QSize& own) { return own.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)); },
        nullptr, ownerOf(shown));
    picDraft->setPixmap(QPixmap::fromImage(image));
    // m_currentRow is the row that DeleteDraft and EditDraft act on.
    m_currentRow = row;
    sprDraft->cells()->setRowHeaderMark(row);
}

// ---------------------------------------------------------------------------------------------------------------
// The photo view

// The photo as the view shows it at fit: its size, its fit zoom and the picture decoded at that size (the whole image
// only when the view is larger). Runs on any thread.
PhotoPropertyUI::ViewImage PhotoPropertyUI::decodeForView(const QString& path, const QSize& view)
{
    ViewImage result;
    result.path = path;
    // Fitted on the size the photo shows at, turned upright.
    result.image = ReadShownImage(
        path,
        [&result, &view](const QSize& shown) {
            // The callback records the shown size and fit zoom while it runs. Returning an empty
            // size decodes the full image when fitting would not shrink it. For example, a
            // 4000x3000 photo at fit 16 is decoded at 640x480, while at fit 150 the full image is
            // decoded.
            result.size = shown;
            result.fitZoom = PhotoProperty::FitZoom(shown, view);
            const QSize fitted = shown * (result.fitZoom / 100.0);
            return fitted.width() < shown.width() ? fitted : QSize();
        },
        nullptr, ownerOf(path));
    return result;
}

void PhotoPropertyUI::loadImage(const QString& path)
{
    // Decodes on the calling thread, unlike setPhoto.
    showImage(decodeForView(path, photoViewSize()));
}

void PhotoPropertyUI::showImage(ViewImage image)
{
    m_imagePath = image.path;
    // Dropping m_full makes fullImage read the new file when the view zooms past fit.
    m_full = QImage();
    m_imageSize = image.size;
    m_decoded = std::move(image.image);
    zoomFit();
}

const QImage& PhotoPropertyUI::fullImage()
{
    // Read lazily, at most once per image, and kept until showImage clears it.
    if (m_full.isNull())
        m_full = readImage(m_imagePath);
    return m_full;
}

void PhotoPropertyUI::applyZoom()
{
    // Up to the fit zoom the fit-size decode is drawn; beyond it the full image is read and drawn.
    const bool past = m_zoom.shown() > m_zoom.fitZoom();
    if (!past && m_imageSize.isValid()) {
        // The view grew (the window was shown or enlarged): the picture is decoded again at the new fit size.
        const QSize fitted = m_imageSize * (m_zoom.fitZoom() / 100.0);
        // Decodes again only when the current decode is more than one pixel narrower than both the
        // fitted and the full width. For example, a 640-wide decode of a 4000-wide photo whose fit
        // grew to 800 is read again at 800.
        if (m_decoded.width() + 1 < qMin(fitted.width(), m_imageSize.width()))
            m_decoded = readImage(m_imagePath, fitted.width() < m_imageSize.width() ? fitted : QSize());
    }
    const QImage& source = past ? fullImage() : m_decoded;
    m_item->setPixmap(QPixmap::fromImage(source));
    // The scale draws the source at the shown zoom of the full size. At fit 16, the 640-wide
    // decode of a 4000-wide photo gets 0.16*4000/640 = 1.0; at 50 % the full image gets 0.5.
    const double scale = source.width() > 0 && m_imageSize.width() > 0
        ? m_zoom.shown() / 100.0 * m_imageSize.width() / source.width()
        : 1.0;
    m_item->setScale(scale);
    // The scene rect follows the scaled item, so the scroll range matches the shown size.
    m_scene->setSceneRect(m_item->sceneBoundingRect());
    lblZoom->setText(m_zoom.label());
}

void PhotoPropertyUI::zoomIn()
{
    m_zoom.zoomIn();
    applyZoom();
}

void PhotoPropertyUI::zoomOut()
{
    m_zoom.zoomOut();
    applyZoom();
}

QSize PhotoPropertyUI::photoViewSize() const
{
    // The view's whole inner area, whether or not scroll bars show at the moment.
    return ocxPhoto->maximumViewportSize();
}

void PhotoPropertyUI::zoomFit()
{
    // The view size fitted to is kept, and the Resize filter refits only when that size changes.
    m_fittedView = photoViewSize();
    m_zoom.fit(PhotoProperty::FitZoom(m_imageSize, m_fittedView));
    applyZoom();
}

bool PhotoPropertyUI::magnifierShown() const
{
    // False before the lens exists and while it is hidden.
    return m_lens && !m_lens->isHidden();
}

void PhotoPropertyUI::setMagnifier(bool on)
{
    // Keeps the action's check in step when the lens is switched from a resize, a focus loss or
    // the full view rather than from the action.
    mnuMagGlass->setChecked(on);
    m_lens->setVisible(on);
    if (on)
        updateLens(ocxPhoto->viewport()->mapFromGlobal(QCursor::pos()));
}

void PhotoPropertyUI::updateLens(const QPoint& viewportPos)
{
    // Nothing is drawn while the lens is hidden or when there is no image or pixmap.
    if (!magnifierShown() || m_imageSize.isEmpty() || m_item->pixmap().isNull())
        return;
    // The image pixel under the pointer, and the square of the whole image around it that fills the lens at 300 %.
    const QImage& full = fullImage();
    const QPointF onPixmap = m_item->mapFromScene(ocxPhoto->mapToScene(viewportPos));
    // Converts pixmap pixels to full-image pixels; with a 640-wide pixmap of a 4000-wide photo,
    // each pixmap pixel is 6.25 full pixels.
    const double perPixmapPixel = double(full.width()) / m_item->pixmap().width();
    const QPoint centre = (onPixmap * perPixmapPixel).toPoint();
    const int side = kLensSide * 100 / kLensZoom;
    // Near an edge the square reaches outside the image, and QImage::copy fills that part with
    // zero pixels.
    const QImage part = full.copy(QRect(centre - QPoint(side / 2, side / 2), QSize(side, side)));
    // The 66-pixel square is stretched to 200 pixels, a zoom of about 300 %.
    m_lens->setPixmap(QPixmap::fromImage(part.scaled(kLensSide, kLensSide)));
    // Centres the lens on the pointer.
    m_lens->move(viewportPos - QPoint(kLensSide / 2, kLensSide / 2));
}

void PhotoPropertyUI::setFullView(bool on)
{
    m_fullView = on;
    // The lens is closed first because the layout and zoom change under it.
    setMagnifier(false);
    // When called from the action's toggled signal the check already matches. Otherwise setting it
    // emits toggled once more, which re-enters here with a matching check.
    if (mnuFullView->isChecked() != on)
        mnuFullView->setChecked(on);
    ocxViewPort->setVisible(!on);
    Sample1->setVisible(!on);
    fraDraft->setVisible(!on && m_visit.ExistDraft());
    cmdReRegist->setVisible(!on);
    zoomFit();
}

void PhotoPropertyUI::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_lens)
        setMagnifier(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Drawings

void PhotoPropertyUI::AddDraftFromDialog()
{
    // An album without a version holds at most three drawings, and a fourth is refused before the
    // dialog opens.
    if (!m_versioned && m_visit.rows().size() >= 3) {
        MsgBox(QStringLiteral("旧バージョンのデータのため3件までしか登録できません"), MB::OKOnly,
               QStringLiteral("参考図の取込み"));
        return;
    }
    int filter = 0;
    // The readPath hook gives the starting folder; without the hook the dialog gets an empty
    // string.
    const QString answer = ShowOpenDialog(m_hooks.readPath ? m_hooks.readPath() : QString(),
                                          QStringLiteral("参考図の取込み"),
                                          MakeFilterString(DrawingFilterItems() << QStringLiteral("すべてのファイル(*.*)")
                                                                                << QStringLiteral("*.*")),
                                          0, &filter);
    if (answer.isEmpty())
        return;
    // The answer is the folder and the file name separated by a tab; fewer than two parts is
    // treated as no choice.
    const QStringList parts = answer.split(QLatin1Char('\t'));
    if (parts.size() < 2)
        return;
    // The index of the chosen filter sets the mode that the visit's AddDraft receives: 2 gives
    // kFilterAll, any other index gives kFilterDrawings.
    m_registerMode = filter == 2 ? PhotoProperty::kFilterAll : PhotoProperty::kFilterDrawings;
    AddDraft(parts.at(0) + QLatin1Char('/') + parts.at(1));
}

bool PhotoPropertyUI::AddDraft(const QString& path)
{
    // A refusal by the visit leaves the grid untouched and returns false, which makes dropFiles
    // stop at that file.
    if (!m_visit.AddDraft(path, m_registerMode))
        return false;
    // The whole grid is rebuilt, then the new last row is previewed and made active.
    fillDraftGrid();
    const int row = m_visit.rows().size();
    showDraftRow(row);
    sprDraft->setActiveCell(1, row);
    setDraftCommands();
    return true;
}

void PhotoPropertyUI::DeleteDraft()
{
    if (m_currentRow <= 0 || !m_visit.DeleteDraft(m_currentRow - 1))
        return;
    // The row to show after deleting is the same number, or the new last row when the last one was
    // deleted. Deleting row 3 of 3 shows row 2, and deleting the only row shows none.
    const int keep = qMin(m_currentRow, int(m_visit.rows().size()));
    fillDraftGrid();
    if (keep > 0)
        showDraftRow(keep);
    setDraftCommands();
}

void PhotoPropertyUI::EditDraft()
{
    if (m_currentRow <= 0 || m_currentRow > m_visit.rows().size())
        return;
    const QString path = m_visit.drawingPath(m_currentRow - 1);
    if (path.isEmpty() || !FileExists(path)) {
        MsgBox(QStringLiteral("ファイルが存在しません"), MB::Information, QStringLiteral("確認"));
        return;
    }
    // A non-drawing extension or a missing editImage hook ends here without a message.
    if (!IsDraftExt(GetFileExtension(path)) || !m_hooks.editImage)
        return;
    // The preview is redrawn only when the hook returns true.
    if (m_hooks.editImage(m_visit.rows().at(m_currentRow - 1).title, path))
        showDraftRow(m_currentRow);
}

bool PhotoPropertyUI::dropAcceptable(const QStringList& paths) const
{
    // Drops are refused while the window is locked (setDraftCommands disables cmdReRegist) and
    // when no local file is offered.
    if (!cmdReRegist->isEnabled() || paths.isEmpty())
        return false;
    for (const QString& p : paths) {
        // Paths starting with '@' pass without an extension check and are later skipped by
        // dropFiles. Any other path needs an image or vector extension, or the whole drop is
        // refused.
        if (!p.startsWith(QLatin1Char('@')) && !IsImageOrVectorExt(GetFileExtension(p)))
            return false;
    }
    return true;
}

void PhotoPropertyUI::dropFiles(const QStringList& paths)
{
    for (const QString& p : paths) {
        if (p.startsWith(QLatin1Char('@')))
            continue;
        // Files are added in drop order until the first refusal, and the files after it are not
        // tried.
        if (!AddDraft(p))
            break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The photo file

void PhotoPropertyUI::EditPhotoImage()
{
    const PhotoPtr photo = Photo();
    if (!photo || !m_hooks.editImage || !FileExists(photo->PhotoFullPath()))
        return;
    PhotoList* list = photo->Parent();
    // A photo whose folder differs from the list's folder is first copied into the list's photo
    // and stamp folders and repointed there, so the hook edits the album's copy.
    if (list && photo->PhotoFolder() != list->PhotoFolder()) {
        // (A file of the album's own of that name is kept.)
        for (const auto& [from, to] : {std::pair{photo->PhotoFullPath(), list->PhotoFolder() + photo->PhotoFileName()},
                                       std::pair{photo->StampFullPath(), list->StampFolder() + photo->StampFileName()}})
            if (!FileExists(to))
                CopyFileSilent(this, from, to);
        photo->setPhotoFolder(list->PhotoFolder());
        photo->setStampFolder(list->StampFolder());
    }
    const PropertyPtr title = photo->propertyList()->Item(QStringLiteral("写真タイトル"));
    // Passes the photo's title, or an empty string when it has none. When the hook returns false,
    // nothing is reloaded or remade.
    if (!m_hooks.editImage(title ? title->text() : QString(), photo->PhotoFullPath()))
        return;
    loadImage(photo->PhotoFullPath());
    if (m_hooks.remakeStamp)
        m_hooks.remakeStamp(*photo);
    if (m_hooks.announceFolder && photo->FolderKey() == QLatin1String("未整理箱"))
        m_hooks.announceFolder(*photo);
}

QString ReRegisterRefusedText(const QString& file, const QString& reason)
{
    // The file name is shown with native separators through VisibleName, followed by the reason on
    // its own line.
    return QStringLiteral("写真ファイルを再登録できません。\r\n") + VisibleName(QDir::toNativeSeparators(file))
        + QStringLiteral("\r\n") + reason;
}

void PhotoPropertyUI::ReRegisterPhoto()
{
    const PhotoPtr photo = Photo();
    // A photo without a parent list has no folder to replace into, so nothing happens.
    PhotoList* list = photo ? photo->Parent() : nullptr;
    if (!list)
        return;
    // The types the album takes, whatever the case of their extension.
    QStringList items = PictureFilterItems(m_general);
    if (!m_general)
        items << QStringLiteral("すべてのファイル(*.*)") << QStringLiteral("*.*");
    const QString filter = MakeFilterString(items);
    const QString answer = ShowOpenDialog(m_hooks.readPath ? m_hooks.readPath() : QString(),
                                          QStringLiteral("写真の取込み"), filter, 0);
    const QStringList parts = answer.split(QLatin1Char('\t'));
    if (answer.isEmpty() || parts.size() < 2)
        return;
    const QString source = parts.at(0) + QLatin1Char('/') + parts.at(1);
    // The target is always in the list's photo folder, even for a photo stored elsewhere; the
    // photo is repointed there after the write.
    const QString target = list->PhotoFolder() + photo->PhotoFileName();
    // The photo file is replaced only by a complete copy of a file the gate lets through, of the photo's type and
    // sound as the picture check judges it (what is written is what was judged); a refusal names the file and the
    // reason, and the photo's file stays as it was.
    const auto refuse = [](const QString& file, const QString& reason) {
        MsgBox(ReRegisterRefusedText(file, reason), MB::OKOnly | MB::Exclamation);
    };
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    QFile in;
    // When the source cannot be opened, the refusal reason from openOutsideFile is shown.
    if (!platform::openOutsideFile(NativePath(source), in, &refusal))
        return refuse(source, platform::outsideFileRefusalText(refusal));
    QByteArray bytes;
    if (const QString problem =
            PhotoProperty::ReadReplacementPhoto(in.handle(), NativePath(source), photo->PhotoFileName(), bytes);
        !problem.isEmpty())
        return refuse(source, problem);
    in.close();
    FileWriteFailure failure;
    // The writer reports success only when every byte was written. On failure, the reason from
    // FileWriteFailure, or the default text, is shown against the target.
    if (!ReplaceFileWith(
            NativePath(target), [&bytes](QFile& out) { return out.write(bytes) == bytes.size(); }, &failure))
        return refuse(target, failure.reasonOr(NativePath(target), QStringLiteral("写真ファイルを書き込めません。")));
    // The folders change only after a successful write, so any refusal leaves the photo pointing
    // where it did.
    photo->setPhotoFolder(list->PhotoFolder());
    photo->setStampFolder(list->StampFolder());
    // strFilePathUI follows the new path, so the fileProperties hook receives it.
    strFilePathUI = photo->PhotoFullPath();
    loadImage(strFilePathUI);
    if (m_hooks.remakeStamp)
        m_hooks.remakeStamp(*photo);
}

// ---------------------------------------------------------------------------------------------------------------
// Commit, cancel, stepping

bool PhotoPropertyUI::SubOK()
{
    // "閉じる", "次 >>" and "<< 前" (and a key that presses them) may come while an editor keeps the focus: what is
    // typed there is finished before the visit is committed.
    ocxViewPort->list()->commitEditing();
    // Leaving edit mode ends any open cell edit in the drawing grid before the visit commits.
    sprDraft->setEditMode(false);
    // The result decides whether closing or stepping goes ahead.
    return m_visit.SubOK();
}

void PhotoPropertyUI::cmdClose_Click()
{
    if (!SubOK())
        return; // the failure has been told; the close box still cancels
    hide();
    accept();
}

void PhotoPropertyUI::closeEvent(QCloseEvent* event)
{
    // The close box cancels, also while the window is not shown.
    if (!isVisible())
        m_visit.Cancel();
    QDialog::closeEvent(event);
}

void PhotoPropertyUI::reject()
{
    // Cancel discards the visit's edits before the dialog result is set.
    m_visit.Cancel();
    QDialog::reject();
}

void PhotoPropertyUI::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled first. Esc is dropped so that QDialog's own Esc handling never
    // rejects the dialog.
    if (HandleHelpKey(this, event))
        return;
    if (event->key() == Qt::Key_Escape)
        return; // only the close box cancels
    QDialog::keyPressEvent(event);
}

void PhotoPropertyUI::setStepButtons()
{
    // Each button asks the nextKey hook for a neighbour of the current photo; an empty key or a
    // missing hook disables the button.
    const QString key = Photo() ? Photo()->key() : QString();
    cmdNext->setEnabled(m_hooks.nextKey && !m_hooks.nextKey(key, QStringLiteral("next")).isEmpty());
    cmdPrev->setEnabled(m_hooks.nextKey && !m_hooks.nextKey(key, QStringLiteral("prev")).isEmpty());
}

void PhotoPropertyUI::step(const QString& mode)
{
    const PhotoPtr photo = Photo();
    if (!photo || !m_hooks.nextKey)
        return;
    const QString key = m_hooks.nextKey(photo->key(), mode);
    // The visit is committed only when a neighbour exists, and a failed commit stays on the
    // current photo.
    if (key.isEmpty() || !SubOK())
        return;
    PhotoList* list = photo->Parent();
    // A key the list does not find stops here, after the commit.
    const PhotoPtr next = list ? list->Item(key) : nullptr;
    if (!next)
        return;
    // Cleared so the panel starts the next photo with no active attribute.
    activeAttr.clear();
    // The wait cursor covers the whole load, including the decode.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    setPhoto(next);
    QGuiApplication::restoreOverrideCursor();
}

void PhotoPropertyUI::cmdNext_Click()
{
    step(QStringLiteral("next"));
}

void PhotoPropertyUI::cmdPrev_Click()
{
    step(QStringLiteral("prev"));
}

// ---------------------------------------------------------------------------------------------------------------
// Events of the views

bool PhotoPropertyUI::eventFilter(QObject* watched, QEvent* event)
{
    if (!ocxPhoto || !sprDraft || !picDraft || !mnuDraft)
        return QDialog::eventFilter(watched, event); // still being built
    // One filter serves the photo viewport, the photo view, the grid viewport and the preview
    // label; each branch tests watched.
    const bool photoView = watched == ocxPhoto->viewport();
    const bool dropTarget = watched == sprDraft->viewport() || watched == picDraft;
    if (photoView) {
        switch (event->type()) {
        case QEvent::Resize:
            // The view is laid out only once the window shows, and again on every resize of the window: the photo
            // is fitted to the size it has then (scroll bars coming and going leave the fit alone).
            if (!m_imagePath.isEmpty() && photoViewSize() != m_fittedView)
                zoomFit();
            break;
        case QEvent::MouseButtonDblClick:
            // A double-click on the photo edits its image through the editImage hook and is
            // consumed.
            EditPhotoImage();
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                // A right-button release opens the zoom menu at the pointer and is consumed.
                mnuZoom->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::MouseMove:
            // Moves are not consumed, so the view still receives them.
            updateLens(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        default:
            break;
        }
    }
    // Focus loss is watched on the view itself, not on its viewport.
    if (watched == ocxPhoto && event->type() == QEvent::FocusOut)
        setMagnifier(false);
    if (dropTarget) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            // DragMove is judged like DragEnter; ignoring the event refuses the drop at that spot.
            if (dropAcceptable(localPaths(e->mimeData())))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const QStringList paths = localPaths(e->mimeData());
            // The drop is checked again before any file is added; a refused drop is consumed
            // without action.
            if (!dropAcceptable(paths))
                return true;
            e->acceptProposedAction();
            dropFiles(paths);
            return true;
        }
        default:
            break;
        }
    }
    // A double-click on the preview edits the current drawing, and a right-button release on it
    // opens the drawing menu.
    if (watched == picDraft && event->type() == QEvent::MouseButtonDblClick) {
        EditDraft();
        return true;
    }
    if (watched == picDraft && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        mnuDraft->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Builds the move-and-rotate join window: menus, a toolbar, a scrolled canvas view and an arrow
 * panel. Each command forwards to the MoveRotateJoin held in m_join and then calls
 * refreshCommands, which sets which actions are enabled and repaints the view.
 * setSelectedPhotoList must run first, because most commands stay disabled until m_join has a
 * canvas. storeCanvas stores the canvas through the intake and is reached from Save or from the
 * question mayClose asks. m_leaving and m_join's saved flag keep a close that was already answered
 * or stored from being asked about again.
 */
#include "imaging/PhotoJoinPhotoUI0.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ShownImage.h"
#include "imaging/JoinCanvasView.h"
#include "photolist/PhotoListManager.h"
#include "ui/ProgramIcon.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("ﾒｯｾｰｼﾞ");

} // namespace

PhotoJoinPhotoUI0::PhotoJoinPhotoUI0(QWidget* parent) : QDialog(parent), m_join(15)
{
    setWindowTitle(QStringLiteral("つなぎ写真作成"));
    setWindowIcon(ProgramIcon());
    // This is 1440 over the horizontal dpi, so 96 dpi gives 15, the value m_join was built with.
    // The max keeps a zero dpi from dividing by zero. m_join is rebuilt with the real value before
    // the view is made from it.
    m_screenTpp = 1440.0 / std::max(1, logicalDpiX());
    m_join = MoveRotateJoin(m_screenTpp);

    auto* menus = new QMenuBar(this);
    auto* toolbar = new QToolBar(this);
    // Makes one menu command. A non-empty key registers it in m_actions, where refreshCommands and
    // action() look it up, so every key that refreshCommands enables has to be added here.
    auto add = [&](QMenu* menu, const QString& text, const QString& key, bool onToolbar, auto slot) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        if (!key.isEmpty())
            m_actions.insert(key, a);
        if (onToolbar)
            toolbar->addAction(a);
        return a;
    };
    QMenu* file = menus->addMenu(QStringLiteral("ファイル（&F）"));
    add(file, QStringLiteral("更新して閉じる(&V)"), QStringLiteral("FileSave"), true, [this] { Save(); });
    add(file, QStringLiteral("閉じる"), QStringLiteral("FileClose"), false, [this] { CloseEditor(); });
    QMenu* edit = menus->addMenu(QStringLiteral("編集（&E）"));
    add(edit, QStringLiteral("元に戻す(&U)"), QStringLiteral("EditUndo"), true, [this] {
        m_join.undo();
        refreshCommands();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    add(edit, QStringLiteral("やり直し（&R）"), QStringLiteral("EditRedo"), true, [this] {
        m_join.redo();
        refreshCommands();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QMenu* view = menus->addMenu(QStringLiteral("表示(&V)"));
    // Each zoom step goes through setZoom, so that m_join, the view and the status line all show
    // the same percent.
    add(view, QStringLiteral("拡大"), QStringLiteral("ZoomIn"), true, [this] {
        m_zoom.zoomIn();
        setZoom(m_zoom.zoom());
    });
    add(view, QStringLiteral("縮小"), QStringLiteral("ZoomOut"), true, [this] {
        m_zoom.zoomOut();
        setZoom(m_zoom.zoom());
    });
    add(view, QStringLiteral("元に戻す"), QStringLiteral("ZoomOff"), false, [this] {
        m_zoom.zoomOff();
        setZoom(m_zoom.zoom());
    });
    QMenu* image = menus->addMenu(QStringLiteral("イメージ(&I)"));
    // Rotate and trim only arm a mode. The canvas pointer handlers below act on it.
    add(image, QStringLiteral("回転(&R)"), QStringLiteral("ImageRotate"), true, [this] {
        m_join.armRotate();
        refreshCommands();
    });
    add(image, QStringLiteral("トリミング(&T)"), QStringLiteral("ImageCut"), true, [this] {
        m_join.armTrim();
        refreshCommands();
    });
    add(image, QStringLiteral("上下入替（&L）"), QStringLiteral("ImageLayer"), true, [this] {
        m_join.swapLayers();
        refreshCommands();
    });

    LeadMain = new JoinCanvasView(m_join, m_screenTpp);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(LeadMain);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->installEventFilter(this);
    connect(LeadMain, &JoinCanvasView::leftPressed, this, [this](QPointF p) {
        m_join.leftPressed(p);
        refreshCommands();
    });
    connect(LeadMain, &JoinCanvasView::moved, this, [this](QPointF p, bool leftDown) {
        if (leftDown) {
            // Only the outline (or the rubber band) follows the pointer; the canvas waits for the release.
            m_join.moved(p);
            LeadMain->outlineChanged();
            return;
        }
        // With no button down, the pointer only picks the cursor. An armed trim wins over an armed
        // rotate. Otherwise the join says whether the point is over a sizing spot.
        const MoveRotateJoin::Pointer pointer = m_join.hovered(p);
        if (m_join.trimArmed())
            LeadMain->setCursor(Qt::CrossCursor);
        else if (m_join.rotateArmed())
            LeadMain->setCursor(Qt::OpenHandCursor);
        else
            LeadMain->setCursor(pointer == MoveRotateJoin::Pointer::Sizing ? Qt::SizeAllCursor : Qt::ArrowCursor);
    });
    connect(LeadMain, &JoinCanvasView::leftReleased, this, [this](QPointF p) {
        m_join.leftReleased(p);
        refreshCommands();
    });
    connect(LeadMain, &JoinCanvasView::rightPressed, this, [this] {
        m_join.rightPressed();
        refreshCommands();
    });

    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    const std::array<std::pair<MoveRotateJoin::Arrow, QString>, 4> arrows = {{
        {MoveRotateJoin::Arrow::Up, QStringLiteral("↑")},
        {MoveRotateJoin::Arrow::Down, QStringLiteral("↓")},
        {MoveRotateJoin::Arrow::Left, QStringLiteral("←")},
        {MoveRotateJoin::Arrow::Right, QStringLiteral("→")},
    }};
    // Cells are (column, row), so the arrows form a cross around the empty centre cell (1,1). For
    // example, Up sits at column 1, row 0.
    const std::array<QPoint, 4> cells = {QPoint(1, 0), QPoint(1, 2), QPoint(0, 1), QPoint(2, 1)};
    for (size_t i = 0; i < arrows.size(); ++i) {
        auto* button = new QPushButton(arrows[i].second, panel);
        const MoveRotateJoin::Arrow which = arrows[i].first;
        connect(button, &QPushButton::clicked, this, [this, which] { arrowPressed(which); });
        grid->addWidget(button, cells[i].y(), cells[i].x());
        // Keyed by the arrow's int value, so arrow() can find each button.
        m_arrows.insert(int(which), button);
    }
    grid->addWidget(new QLabel(QStringLiteral("移動量"), panel), 3, 0, 1, 3);
    // The step stays text, and moveBy gets it exactly as typed at each press.
    txt_Idoryou = new QLineEdit(QStringLiteral("100"), panel);
    grid->addWidget(txt_Idoryou, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ピクセル"), panel), 4, 2);
    grid->setRowStretch(5, 1);

    StatusBar1 = new QLabel(this);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_scroll, 1);
    middle->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(toolbar);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar1);
    resize(900, 650);
    refreshCommands();
}

QPushButton* PhotoJoinPhotoUI0::arrow(MoveRotateJoin::Arrow which) const
{
    return m_arrows.value(int(which));
}

QString PhotoJoinPhotoUI0::statusText() const
{
    return StatusBar1->text();
}

void PhotoJoinPhotoUI0::setSelectedPhotoList(const QList<PhotoPtr>& photos)
{
    std::array<QImage, 2> images;
    // Reads at most the first two photos. The first that cannot be read shows its message and
    // returns before m_join is touched.
    for (int i = 0; i < 2 && i < photos.size(); ++i) {
        const QString path = photos.at(i)->PhotoFullPath();
        const QString native = path.isEmpty() ? QString() : NativePath(path);
        // Judged before it is decoded, upright, as the photo is seen everywhere else: a damaged photo is named with
        // why, and nothing is joined of it.
        QString why;
        if (!native.isEmpty() && QFileInfo(native).isFile())
            images[i] = ReadShownImage(native, {}, &why, ImageFileOf::Album);
        // A path that is empty or names no file leaves why empty, so the message says the file is
        // missing. A failed decode gives the reason instead.
        if (images[i].isNull()) {
            MsgBox(why.isEmpty()
                       ? QStringLiteral("イメージファイル ") + path.trimmed() + QStringLiteral(" がありません")
                       : QStringLiteral("イメージファイル ") + path.trimmed() + QStringLiteral(" を読み込めません。")
                           + QStringLiteral("\r\n") + why,
                   MB::OKOnly | MB::Exclamation, kTitle);
            return;
        }
        // The editor holds its photos at 3 bytes a pixel; the decoded 4-byte image goes at once.
        images[i].convertTo(QImage::Format_RGB888);
    }
    // With fewer than two photos nothing is joined and no message is shown, even though a single
    // photo was still read above.
    if (photos.size() < 2)
        return;
    m_join.setPhotos(images[0], images[1]);
    fitView();
    refreshCommands();
}

void PhotoJoinPhotoUI0::setZoom(int percent)
{
    m_join.setZoom(percent);
    LeadMain->refresh();
    StatusBar1->setText(QStringLiteral("表示倍率 = ") + QString::number(percent) + QStringLiteral(" %"));
}

void PhotoJoinPhotoUI0::fitView()
{
    if (!m_join.hasCanvas())
        return;
    // The view's whole inner area, whether or not scroll bars show at the moment.
    m_zoom.fit(m_scroll->maximumViewportSize(), m_join.canvas().size());
    setZoom(m_zoom.zoom());
}

bool PhotoJoinPhotoUI0::eventFilter(QObject* watched, QEvent* event)
{
    // The view is laid out only once the window shows, and again on every resize of the window: the canvas is
    // fitted to the size the view has then.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        fitView();
    return QDialog::eventFilter(watched, event);
}

void PhotoJoinPhotoUI0::refreshCommands()
{
    const bool canvas = m_join.hasCanvas();
    m_actions.value(QStringLiteral("EditUndo"))->setEnabled(m_join.undoEnabled());
    m_actions.value(QStringLiteral("EditRedo"))->setEnabled(m_join.redoEnabled());
    // Rotate and the arrows wait until the join allows photo tools. Save, trim, layer and the zoom
    // commands need only a canvas.
    m_actions.value(QStringLiteral("ImageRotate"))->setEnabled(m_join.photoToolsEnabled());
    for (const QString& key : {QStringLiteral("FileSave"), QStringLiteral("ImageCut"), QStringLiteral("ImageLayer"),
                               QStringLiteral("ZoomIn"), QStringLiteral("ZoomOut"), QStringLiteral("ZoomOff")})
        m_actions.value(key)->setEnabled(canvas);
    for (QPushButton* button : std::as_const(m_arrows))
        button->setEnabled(m_join.photoToolsEnabled());
    LeadMain->refresh();
}

void PhotoJoinPhotoUI0::arrowPressed(MoveRotateJoin::Arrow which)
{
    m_join.moveBy(which, txt_Idoryou->text());
    refreshCommands();
}

bool PhotoJoinPhotoUI0::storeCanvas()
{
    // Without an intake or a canvas nothing is stored, and the callers keep the editor open.
    if (!m_service || !m_join.hasCanvas())
        return false;
    const PhotoPtr photo = m_service->AddPhotoFromLead(m_join.canvas());
    if (!photo)
        return false; // the intake has said why; the editor stays open and nothing counts as stored
    m_joined = photo;
    // Marked saved and not canceled: mayClose then passes without asking, and CloseEditor ends
    // with Accepted.
    m_join.setSaved(true);
    m_canceled = false;
    return true;
}

void PhotoJoinPhotoUI0::Save()
{
    if (!m_join.hasCanvas())
        return;
    if (MsgBox(QStringLiteral("更新して閉じてもよろしいですか？"), MB::YesNo | MB::Question, kTitle) != MsgResult::Yes)
        return;
    if (storeCanvas()) {
        // Set before accept, so that any later close check passes without asking.
        m_leaving = true;
        accept();
    }
}

bool PhotoJoinPhotoUI0::mayClose()
{
    // No question is asked when the editor is already leaving, has nothing made, or has stored the
    // canvas.
    if (m_leaving || !m_join.hasCanvas() || m_join.saved())
        return true;
    const MsgResult answer = MsgBox(QStringLiteral("イメージが編集されています。更新してもよろしいですか？"),
                                    MB::YesNoCancel | MB::Question, kTitle);
    // A failed store returns false, so the window stays open.
    if (answer == MsgResult::Yes)
        return storeCanvas();
    // No discards the canvas. The result counts as canceled, and the canvas is marked saved so
    // another close path does not ask again.
    if (answer == MsgResult::No) {
        m_canceled = true;
        m_join.setSaved(true);
        return true;
    }
    // Cancel keeps the editor open.
    return false;
}

void PhotoJoinPhotoUI0::CloseEditor()
{
    if (!mayClose())
        return;
    m_leaving = true;
    // Example: after No, m_canceled is true and the dialog ends Rejected. After a store through
    // Yes or Save it ends Accepted. With no canvas, m_canceled keeps its initial true.
    done(m_canceled ? Rejected : Accepted);
}

void PhotoJoinPhotoUI0::reject()
{
    // Escape and other rejections go through the same question as the menu's close.
    CloseEditor();
}

void PhotoJoinPhotoUI0::closeEvent(QCloseEvent* event)
{
    if (!mayClose()) {
        // An ignored close event leaves the window open with the canvas unchanged.
        event->ignore();
        return;
    }
    m_leaving = true;
    QDialog::closeEvent(event);
}

/*
 * Runs the small on-top copy window and its animation. FileCopyAnimation advances a frame counter
 * on a 60 ms timer and repaints two folders, plus a sheet flying between them while the timer
 * runs. Each frm_Copy makes itself the current copy window when built and hands that role back to
 * the one before it when destroyed, so the static setCurrentAction reaches the newest live window.
 * begin starts the animation and a RunningWork, shows the window and lets it paint; end stops,
 * closes and drops the work. A close by the user or Escape is ignored.
 */
#include "ui/frm_Copy.h"

#include "common/RunningWork.h"
#include "common/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace {
// A function-local static, made on first use. QPointer turns null by itself once its window is
// destroyed, so current() never hands out a dangling pointer.
QPointer<frm_Copy>& currentCopyWindow()
{
    static QPointer<frm_Copy> w;
    return w;
}

// Frames in one flight: with the 60 ms interval a flight takes 24 × 60 = 1440 ms.
constexpr int kFrames = 24;

void drawFolder(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.5, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}
} // namespace

// ---- the animation ------------------------------------------------------------------------------------------

FileCopyAnimation::FileCopyAnimation(QWidget* parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // After frame 23 it wraps to 0, so the sheet jumps back to the source folder and flies
        // again.
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
}

void FileCopyAnimation::play()
{
    m_timer->start();
}

void FileCopyAnimation::stop()
{
    m_timer->stop();
    // Reset so the next play starts at the source folder, and repainted so the sheet disappears.
    m_frame = 0;
    update();
}

bool FileCopyAnimation::isPlaying() const
{
    return m_timer->isActive();
}

void FileCopyAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    const qreal fw = h * 1.2;
    const QRectF from(4, h * 0.35, fw, h * 0.6);
    const QRectF to(width() - fw - 4, h * 0.35, fw, h * 0.6);
    drawFolder(p, from);
    drawFolder(p, to);
    // Stopped: only the two folders are drawn.
    if (!isPlaying())
        return;
    // The sheet flies on an arc from one folder to the other.
    const qreal t = qreal(m_frame) / (kFrames - 1);
    // t runs from 0 at frame 0 to 1 at frame 23, so the sheet's centre moves linearly from the
    // left folder's centre to the right one's.
    const qreal x0 = from.center().x();
    const qreal x1 = to.center().x();
    const qreal cx = x0 + (x1 - x0) * t;
    // The sine lifts the sheet into an arc: at t = 0 and t = 1 its centre sits at h*0.55, and at t
    // = 0.5 it rises by h*0.4 to h*0.15.
    const qreal cy = h * 0.55 - std::sin(t * std::numbers::pi) * h * 0.4;
    const QRectF sheet(cx - h * 0.18, cy - h * 0.25, h * 0.36, h * 0.5);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.drawLine(QPointF(sheet.left() + 2, sheet.top() + sheet.height() * 0.35),
               QPointF(sheet.right() - 2, sheet.top() + sheet.height() * 0.35));
    p.drawLine(QPointF(sheet.left() + 2, sheet.top() + sheet.height() * 0.6),
               QPointF(sheet.right() - 2, sheet.top() + sheet.height() * 0.6));
}

// ---- the window ---------------------------------------------------------------------------------------------

frm_Copy::frm_Copy(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frm_Copy"));
    setWindowTitle(QStringLiteral("アルバム　バックアップ"));
    setModal(false);
    setFixedSize(twips::toPixels(QSize(4680, 1650)));

    Animation1 = new FileCopyAnimation(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setGeometry(twips::toPixels(QRect(120, 60, 4395, 615)));

    Label1 = new QLabel(QStringLiteral("アルバム　バックアップ中･･･"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips::toPixels(QRect(60, 720, 4575, 255)));
    QFont titleFont(QStringLiteral("ＭＳ Ｐゴシック"));
    titleFont.setPointSizeF(11.25);
    titleFont.setBold(true);
    Label1->setFont(titleFont);

    lbl_Action = new QLabel(this);
    lbl_Action->setObjectName(QStringLiteral("lbl_Action"));
    lbl_Action->setGeometry(twips::toPixels(QRect(180, 1080, 4335, 435)));
    lbl_Action->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_Action->setWordWrap(true);
    QFont actionFont(QStringLiteral("ＭＳ Ｐゴシック"));
    actionFont.setPointSizeF(9.75);
    actionFont.setBold(true);
    lbl_Action->setFont(actionFont);

    for (QLabel* l : {Label1, lbl_Action})
        l->setTextFormat(Qt::PlainText);

    // The window current before this one is remembered so that destroying this one can hand the
    // role back.
    m_previous = currentCopyWindow();
    currentCopyWindow() = this;
}

frm_Copy::~frm_Copy()
{
    // If a newer window took over in the meantime, it stays current; only the window that is
    // current restores its predecessor.
    if (currentCopyWindow() == this)
        currentCopyWindow() = m_previous;
}

void frm_Copy::begin(const QString& caption, const QString& title, const QString& action)
{
    setWindowTitle(caption);
    Label1->setText(title);
    lbl_Action->setText(action);
    Animation1->play();
    // A second begin without an end keeps the first RunningWork instead of starting another.
    if (!m_work)
        m_work = std::make_unique<RunningWork>(caption, WorkSite::here());
    show();
    raise();
    // Lets the window and the first frame paint before the caller's copy keeps the event loop
    // busy.
    QCoreApplication::processEvents();
}

void frm_Copy::setAction(const QString& text)
{
    lbl_Action->setText(text);
    // repaint paints synchronously, unlike update, so the new text shows even while the copy never
    // returns to the event loop. A hidden label is skipped.
    if (lbl_Action->isVisible())
        lbl_Action->repaint();
}

void frm_Copy::end()
{
    Animation1->stop();
    close();
    m_work.reset();
}

frm_Copy* frm_Copy::current()
{
    return currentCopyWindow();
}

void frm_Copy::setCurrentAction(const QString& text)
{
    if (frm_Copy* w = current())
        w->setAction(text);
}

void frm_Copy::closeEvent(QCloseEvent* event)
{
    // Only the program closes this window.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // The base reject is called directly because this class's reject override does nothing.
    QDialog::reject();
    event->accept();
}

void frm_Copy::reject()
{
    // Escape does not close it.
}

/*
 * Draws the joined-photo canvas, scaled by a twips-per-pixel factor, together with the outline and
 * rubber band the join reports. Mouse events become signals that carry display-twip positions.
 * refresh() sizes the widget to the canvas and repaints all of it. outlineChanged() repaints only
 * padded rectangles along both the last-drawn and the current shapes, using the polygons recorded
 * by the previous paint or call, so old lines are wiped as the new ones are drawn.
 */
#include "imaging/JoinCanvasView.h"

#include "imaging/MoveRotateJoin.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The longest piece of an edge one band rectangle covers, in pixels.
constexpr double kBandPiece = 24;

} // namespace

JoinCanvasView::JoinCanvasView(MoveRotateJoin& join, double screenTpp, QWidget* parent)
    : QWidget(parent), m_join(join), m_tpp(screenTpp)
{
    // Moves with no button held are delivered too, so moved() also fires with leftDown false.
    setMouseTracking(true);
    // Every paint fills its whole area first, so Qt is told not to clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void JoinCanvasView::refresh()
{
    if (m_join.hasCanvas())
        setFixedSize(int(std::ceil(m_join.displayedWidth() / m_tpp)), int(std::ceil(m_join.displayedHeight() / m_tpp)));
    update();
}

QPolygonF JoinCanvasView::shownOutline() const
{
    QPolygonF shown;
    for (const QPointF& p : m_join.outline())
        shown << p / m_tpp;
    return shown;
}

QPolygonF JoinCanvasView::shownBand() const
{
    const QRectF band = m_join.rubberBand();
    if (band.isEmpty())
        return {};
    return QPolygonF(QRectF(band.topLeft() / m_tpp, band.size() / m_tpp));
}

QRegion JoinCanvasView::bandsAlong(const QPolygonF& polygon) const
{
    QRegion region;
    if (polygon.isEmpty())
        return region;
    // Room for the pen and the grips, which stand half their size around a corner.
    const int pad = int(std::ceil(50 / m_tpp)) + 2;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        // The index wraps so the last corner joins the first and the polygon is closed.
        const QPointF b = polygon[(i + 1) % polygon.size()];
        // An edge 100 pixels long is cut into ceil(100/24) = 5 pieces, so a slanted edge is
        // covered by small boxes rather than one box spanning it.
        const int pieces = std::max(1, int(std::ceil(QLineF(a, b).length() / kBandPiece)));
        for (int k = 0; k < pieces; ++k) {
            const QPointF from = a + (b - a) * (double(k) / pieces);
            const QPointF to = a + (b - a) * (double(k + 1) / pieces);
            region += QRectF(from, to).normalized().toAlignedRect().adjusted(-pad, -pad, pad, pad);
        }
    }
    return region;
}

void JoinCanvasView::outlineChanged()
{
    const QPolygonF outline = shownOutline();
    const QPolygonF band = shownBand();
    // The old shapes are included to erase them and the new ones to draw them.
    m_lastRegion = bandsAlong(m_drawnOutline) + bandsAlong(outline) + bandsAlong(m_drawnBand) + bandsAlong(band);
    m_drawnOutline = outline;
    m_drawnBand = band;
    if (!m_lastRegion.isEmpty())
        update(m_lastRegion);
}

void JoinCanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_join.hasCanvas())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, m_join.displayedWidth() / m_tpp, m_join.displayedHeight() / m_tpp), m_join.canvas());
    const QPolygonF shown = shownOutline();
    // Recorded here so the next outlineChanged() erases exactly what this paint drew.
    m_drawnOutline = shown;
    m_drawnBand = shownBand();
    if (!shown.isEmpty()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(shown);
        if (m_join.outlineHasGrips()) {
            const double half = 50 / m_tpp;
            for (const QPointF& p : shown)
                painter.fillRect(QRectF(p.x() - half, p.y() - half, 2 * half, 2 * half), QColor(255, 0, 0));
        }
    }
    if (!m_drawnBand.isEmpty()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(m_drawnBand);
    }
}

void JoinCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit leftPressed(toDisplay(event->position()));
    else if (event->button() == Qt::RightButton)
        emit rightPressed();
}

void JoinCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    // leftDown separates a drag from a plain hover.
    emit moved(toDisplay(event->position()), event->buttons() & Qt::LeftButton);
}

void JoinCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit leftReleased(toDisplay(event->position()));
}

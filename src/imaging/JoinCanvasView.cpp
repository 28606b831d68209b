#include "imaging/JoinCanvasView.h"

#include "imaging/MoveRotateJoin.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

JoinCanvasView::JoinCanvasView(MoveRotateJoin& join, double screenTpp, QWidget* parent)
    : QWidget(parent), m_join(join), m_tpp(screenTpp)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void JoinCanvasView::refresh()
{
    if (m_join.hasCanvas())
        setFixedSize(int(std::ceil(m_join.displayedWidth() / m_tpp)), int(std::ceil(m_join.displayedHeight() / m_tpp)));
    update();
}

void JoinCanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_join.hasCanvas())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, m_join.displayedWidth() / m_tpp, m_join.displayedHeight() / m_tpp), m_join.canvas());
    const QPolygonF outline = m_join.outline();
    if (!outline.isEmpty()) {
        QPolygonF shown;
        for (const QPointF& p : outline)
            shown << p / m_tpp;
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(shown);
        if (m_join.outlineHasGrips()) {
            const double half = 50 / m_tpp;
            for (const QPointF& p : shown)
                painter.fillRect(QRectF(p.x() - half, p.y() - half, 2 * half, 2 * half), QColor(255, 0, 0));
        }
    }
    const QRectF band = m_join.rubberBand();
    if (!band.isEmpty()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(band.topLeft() / m_tpp, band.size() / m_tpp));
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
    emit moved(toDisplay(event->position()), event->buttons() & Qt::LeftButton);
}

void JoinCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit leftReleased(toDisplay(event->position()));
}

/*
 * Shows an image on a child surface widget inside a scroll area, taking over the surface's
 * painting and mouse input through an event filter. A ratio of 0 means fitted: the image is scaled
 * to fit the viewport and the scroll bars are off. Any positive ratio sizes the surface to the
 * image times that ratio, with scroll bars as needed. Pointer positions are divided by the same
 * ratio that painting uses, so the signals carry image coordinates. Marks are stored in image
 * coordinates and scaled when drawn.
 */
#include "imaging/JoinImageDisplay.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

JoinImageDisplay::JoinImageDisplay(QWidget* parent) : QScrollArea(parent)
{
    m_surface = new QWidget;
    m_surface->setMouseTracking(true);
    // The surface's paint and mouse events come to eventFilter, which draws and reports them.
    m_surface->installEventFilter(this);
    setWidget(m_surface);
    // The surface keeps the size layoutImage gives it, so scroll bars appear once it outgrows the
    // viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    showFitted();
}

void JoinImageDisplay::setImage(const QImage& image)
{
    m_image = image;
    m_marks.clear();
    layoutImage();
}

void JoinImageDisplay::showFitted()
{
    m_ratio = 0;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layoutImage();
}

void JoinImageDisplay::showAtRatio(double ratio)
{
    m_ratio = ratio;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layoutImage();
}

int JoinImageDisplay::fitZoom() const
{
    if (m_image.isNull())
        return 100;
    const QSize view = maximumViewportSize();
    // The image's longer side decides: 1000x2000 in an 800x600 view gives 600/2000, which is 30 %;
    // 2000x1000 gives 800/2000, which is 40 %.
    if (m_image.width() < m_image.height())
        return int(double(view.height()) / m_image.height() * 100);
    return int(double(view.width()) / m_image.width() * 100);
}

double JoinImageDisplay::shownRatio() const
{
    if (m_image.isNull())
        return 1;
    if (m_ratio > 0)
        return m_ratio;
    const QSize view = maximumViewportSize();
    // Fitted mode uses the smaller of the two side ratios so the whole image shows: 2000x1000 in
    // 800x600 gives min(0.4, 0.6) = 0.4.
    return std::min(double(view.width()) / m_image.width(), double(view.height()) / m_image.height());
}

void JoinImageDisplay::layoutImage()
{
    if (m_image.isNull()) {
        m_surface->resize(maximumViewportSize());
    } else {
        const double r = shownRatio();
        // Rounded up and at least 1 pixel, so even a tiny ratio leaves a surface.
        m_surface->resize(std::max(1, int(std::ceil(m_image.width() * r))), std::max(1, int(std::ceil(m_image.height() * r))));
    }
    m_surface->update();
}

void JoinImageDisplay::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutImage();
    // areaResized fires only when the viewport's room has actually changed; m_area starts empty,
    // so the first real size emits it.
    if (maximumViewportSize() != m_area) {
        m_area = maximumViewportSize();
        emit areaResized();
    }
}

void JoinImageDisplay::clearMarks()
{
    m_marks.clear();
    m_surface->update();
}

void JoinImageDisplay::addMark(QPoint imagePoint)
{
    if (m_image.isNull())
        return;
    m_marks << imagePoint;
    m_surface->update();
}

bool JoinImageDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_surface)
        return QScrollArea::eventFilter(watched, event);
    const double r = shownRatio();
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_surface);
        painter.fillRect(m_surface->rect(), palette().dark());
        if (!m_image.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, 0, m_image.width() * r, m_image.height() * r), m_image);
            painter.setPen(QPen(QColor(255, 0, 0), 2));
            for (const QPoint& m : std::as_const(m_marks)) {
                // Marks are kept in image pixels and drawn as red crosses 8 pixels across at the
                // current scale, so they stay on the same spot of the picture when the ratio
                // changes.
                const QPointF c(m.x() * r, m.y() * r);
                painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
                painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
            }
        }
        // The paint is handled here, so the surface paints nothing of its own.
        return true;
    }
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Surface pixels divided by the ratio give image coordinates: at 0.5, a point at 100,40 is
        // reported as 200,80.
        emit pointerMoved(e->position() / r, e->buttons());
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        emit clicked(e->position() / r, e->button());
        return true;
    }
    // Other events reach the surface as usual.
    default: return false;
    }
}

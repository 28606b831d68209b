/*
 * Drives the magnifier animation with a QTimer that advances a frame counter and asks for a
 * repaint; paintEvent draws the sheet and the magnifier for the current frame, so start() and
 * stop() govern only the timer and the visibility.
 */
#include "check/BusyIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace {
constexpr int kFrames = 24;
constexpr int kFrameMsecs = 60;
} // namespace

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kFrameMsecs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 24 frames of 60 ms give one full sweep every 1.44 s.
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
    setVisible(false);
}

void BusyIndicator::start()
{
    m_frame = 0;
    m_timer->start();
    setVisible(true);
}

void BusyIndicator::stop()
{
    m_timer->stop();
    setVisible(false);
}

bool BusyIndicator::isRunning() const
{
    return m_timer->isActive();
}

QSize BusyIndicator::sizeHint() const
{
    return QSize(48, 32);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(4, 3, width() - 8, height() - 6);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(sheet);
    p.setPen(QPen(palette().color(QPalette::Midlight), 1));
    for (qreal y = sheet.top() + 5; y < sheet.bottom() - 2; y += 4)
        p.drawLine(QPointF(sheet.left() + 4, y), QPointF(sheet.right() - 4, y));

    // The magnifier goes to and fro along the lines.
    const qreal phase = std::sin(2 * M_PI * m_frame / kFrames);
    const qreal radius = qMin(sheet.height() / 3, 8.0);
    // Frame 0 puts the magnifier in the middle, frame 6 at its right extreme and frame 18 at its
    // left; at the default 48×32 size the sheet is 40×26, the radius min(26/3, 8) = 8, and the
    // centre swings 40/2 − 8 − 2 = 10 px either way.
    const QPointF centre(sheet.center().x() + phase * (sheet.width() / 2 - radius - 2),
                         sheet.center().y() - radius / 3);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    const QPointF handle = centre + QPointF(radius * 0.7, radius * 0.7);
    p.drawLine(handle, handle + QPointF(radius * 0.8, radius * 0.8));
}

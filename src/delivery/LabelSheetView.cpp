/*
 * Draws the position editor's sheet and its two label circles, keeping every position in twips and
 * turning them into pixels only when painting or reading the pointer. The setters change one
 * circle's corner or visibility and repaint at once. insideShape tests a point against a circle in
 * the same twips that the pressed and moved signals carry, so the editor can hit-test a press
 * directly.
 */
#include "delivery/LabelSheetView.h"

#include "common/Twips.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QPointF toTwips(const QPointF& pixels)
{
    return pixels * twips::kPerPixel;
}

QRectF toPixels(const QRectF& t)
{
    return {t.x() / twips::kPerPixel, t.y() / twips::kPerPixel, t.width() / twips::kPerPixel,
            t.height() / twips::kPerPixel};
}

} // namespace

LabelSheetView::LabelSheetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Shape3"));
    // The widget is the sheet plus its left and top margins repeated on the far sides, so the
    // white area sits centred; e.g. left 300 and width 9000 twips give 9600 twips, 640 pixels at
    // 15 to the pixel.
    setFixedSize(twips::toPixels(int(m_sheet.left * 2 + m_sheet.width)),
                 twips::toPixels(int(m_sheet.top * 2 + m_sheet.height)));
}

void LabelSheetView::setShapeLeft(int index, double left)
{
    // Only index 0 (label 1) or 1 (label 2) is valid.
    m_shapes[size_t(index)].setX(left);
    update();
}

void LabelSheetView::setShapeTop(int index, double top)
{
    m_shapes[size_t(index)].setY(top);
    update();
}

void LabelSheetView::setShapeVisible(int index, bool visible)
{
    m_visible[size_t(index)] = visible;
    update();
}

bool LabelSheetView::insideShape(int index, const QPointF& point) const
{
    const double radius = kCircleTwips / 2;
    // The stored point is the circle's top left corner, so the centre lies half the diameter (1278
    // twips) right of it and below it.
    const QPointF centre = m_shapes[size_t(index)] + QPointF(radius, radius);
    // The comparison is strict, so a point exactly on the rim counts as outside.
    return std::hypot(point.x() - centre.x(), point.y() - centre.y()) < radius;
}

void LabelSheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // The sheet goes first so that the hatched circles paint over it.
    painter.drawRect(toPixels(QRectF(m_sheet.left, m_sheet.top, m_sheet.width, m_sheet.height)));
    const std::array<QColor, 2> colours = {Qt::red, Qt::darkGreen};
    const std::array<Qt::BrushStyle, 2> hatches = {Qt::BDiagPattern, Qt::FDiagPattern};
    for (size_t i = 0; i < 2; ++i) {
        // A hidden circle is only left out of the picture; its position is kept for when it is
        // shown again.
        if (!m_visible[i])
            continue;
        painter.setPen(QPen(colours[i], 1));
        painter.setBrush(QBrush(colours[i], hatches[i]));
        painter.drawEllipse(toPixels(QRectF(m_shapes[i], QSizeF(kCircleTwips, kCircleTwips))));
    }
}

void LabelSheetView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed(toTwips(event->position()));
}

void LabelSheetView::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(toTwips(event->position()));
}

void LabelSheetView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit released();
}

/*
 * Maps the right photo's start-to-end segment onto the left photo's segment with a similarity
 * transform, then renders both photos into one image. layout works on sizes alone. It builds the
 * transform, takes the bounding box of the mapped right photo together with the left photo, and
 * rejects boxes over kMaxSide or kMaxPixels. It then shifts everything so that the box starts at
 * (0, 0). join calls layout, paints the right photo through the transform, and then paints the
 * left photo untransformed at its offset, so the left photo covers any overlap.
 */
#include "imaging/PointPairJoin.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

std::optional<PointPairJoin::Layout> PointPairJoin::layout(const QSize& left, const QSize& right,
                                                           const Points& points)
{
    const QLineF l(points.leftStart, points.leftEnd);
    const QLineF r(points.rightStart, points.rightEnd);
    // A zero-length segment would divide by zero in the scale and leave the angle undefined, and
    // an empty photo has no box.
    if (l.length() == 0 || r.length() == 0 || left.isEmpty() || right.isEmpty())
        return std::nullopt;
    // Example: a left segment 200 px long and a right one 100 px long give scale 2, so the right
    // photo is doubled.
    const double scale = l.length() / r.length();
    // QLineF::angle runs counter-clockwise with y up; QTransform::rotate clockwise with y down: the same turn.
    const double degrees = r.angle() - l.angle();
    // QTransform applies the last call first to a point: rightStart goes to the origin, is scaled,
    // rotated, then moved to leftStart, so rightStart lands exactly on leftStart and rightEnd on
    // leftEnd.
    QTransform toLeft;
    toLeft.translate(points.leftStart.x(), points.leftStart.y());
    toLeft.rotate(degrees);
    toLeft.scale(scale, scale);
    toLeft.translate(-points.rightStart.x(), -points.rightStart.y());

    const QRectF bounds = toLeft.mapRect(QRectF(QPointF(0, 0), QSizeF(right))).united(QRectF(QPointF(0, 0), QSizeF(left)));
    const double x0 = std::floor(bounds.left()), y0 = std::floor(bounds.top());
    // The 1e-6 stops an edge that is an integer plus rounding noise from adding a column: a right
    // edge of 100.0000000001 gives 100, not 101.
    const double w = std::ceil(bounds.right() - 1e-6) - x0, h = std::ceil(bounds.bottom() - 1e-6) - y0;
    // Written as a negation so that a NaN width or height also fails, because every comparison
    // with NaN is false.
    if (!(w <= kMaxSide && h <= kMaxSide && w * h <= double(kMaxPixels)))
        return std::nullopt;
    Layout out;
    out.size = QSize(int(w), int(h));
    // x0 and y0 are never positive because the box includes the left photo at (0, 0), so this
    // offset is never negative.
    out.leftOffset = QPoint(int(-x0), int(-y0));
    // QTransform products apply left to right: first into left-photo coordinates, then the same
    // shift that moves the box to the origin.
    out.right = toLeft * QTransform::fromTranslate(-x0, -y0);
    return out;
}

QImage PointPairJoin::join(const QImage& left, const QImage& right, const Points& points,
                           const std::function<void(int)>& progress)
{
    const auto place = layout(left.size(), right.size(), points);
    if (!place)
        return {};
    auto report = [&](int value) {
        if (progress)
            progress(value);
    };
    report(0);
    // A null image here means the pixel buffer could not be allocated.
    QImage result(place->size, QImage::Format_RGB888);
    if (result.isNull())
        return {};
    // White remains wherever neither photo reaches inside the bounding box.
    result.fill(Qt::white);
    report(10);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(place->right);
    painter.drawImage(QPointF(0, 0), right);
    report(70);
    // Reset so that the left photo is placed in plain result pixels at its offset.
    painter.resetTransform();
    painter.drawImage(place->leftOffset, left);
    painter.end();
    report(100);
    return result;
}

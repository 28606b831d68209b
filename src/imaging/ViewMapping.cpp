/*
 * Converts points and rectangles between view and image coordinates with the linear map the header
 * writes out, scaling by the ratio of the source and display sizes. Any mapping with a zero or
 * negative width or height passes values through unchanged, and that check is also what keeps the
 * divisions away from zero.
 */
#include "imaging/ViewMapping.h"

#include <QSizeF>

ViewMapping ViewMapping::ForZoom(const QSizeF& imageSize, double zoomPercent, const QPointF& scrollOffset)
{
    // Example: a 200×100 image at 150% is shown 300×150, and a scroll offset of (40, 10) puts the
    // display at (-40, -10), so the view's corner (0, 0) maps to image point (26.67, 6.67).
    const QSizeF shown = imageSize * (zoomPercent / 100.0);
    return ViewMapping(QRectF(-scrollOffset, shown), QRectF(QPointF(0, 0), imageSize));
}

QPointF ViewMapping::toImage(const QPointF& view) const
{
    if (!isValid())
        return view;
    return {(view.x() - m_display.x()) * m_source.width() / m_display.width() + m_source.x(),
            (view.y() - m_display.y()) * m_source.height() / m_display.height() + m_source.y()};
}

QRectF ViewMapping::toImage(const QRectF& view) const
{
    if (!isValid())
        return view;
    // Only the corner needs the offsets; a size is scaled alone because the offsets cancel between
    // its two edges.
    return {toImage(view.topLeft()),
            QSizeF(view.width() * m_source.width() / m_display.width(),
                   view.height() * m_source.height() / m_display.height())};
}

QPointF ViewMapping::toView(const QPointF& image) const
{
    if (!isValid())
        return image;
    return {(image.x() - m_source.x()) * m_display.width() / m_source.width() + m_display.x(),
            (image.y() - m_source.y()) * m_display.height() / m_source.height() + m_display.y()};
}

QRectF ViewMapping::toView(const QRectF& image) const
{
    if (!isValid())
        return image;
    // The inverse of the rectangle mapping above: the corner goes through toView and the size is
    // scaled by DW / SW and DH / SH.
    return {toView(image.topLeft()),
            QSizeF(image.width() * m_display.width() / m_source.width(),
                   image.height() * m_display.height() / m_source.height())};
}

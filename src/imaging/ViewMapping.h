#pragma once
// How the editor's view shows its image: the display rectangle (where the image is drawn in the view, scrolled
// and zoomed) and the source rectangle (the part of the image that is shown). Mouse positions come in view
// coordinates, regions and drawings live in image coordinates; these are the two ways between them.
#include <QPointF>
#include <QRectF>

class ViewMapping {
public:
    ViewMapping() = default;
    ViewMapping(const QRectF& display, const QRectF& source) : m_display(display), m_source(source) {}

    // The image shown whole at `zoomPercent`, from the view's top-left corner moved by the scroll offset.
    static ViewMapping ForZoom(const QSizeF& imageSize, double zoomPercent, const QPointF& scrollOffset);

    const QRectF& display() const { return m_display; }
    const QRectF& source() const { return m_source; }
    bool isValid() const { return m_display.width() > 0 && m_display.height() > 0 && m_source.width() > 0
                                  && m_source.height() > 0; }

    // x' = (x - DX) * SW / DW + SX, y' = (y - DY) * SH / DH + SY.
    QPointF toImage(const QPointF& view) const;
    // A rectangle of the view in image coordinates (corners mapped, sizes scaled by SW / DW and SH / DH).
    QRectF toImage(const QRectF& view) const;
    // x = (x' - SX) * DW / SW + DX, y = (y' - SY) * DH / SH + DY.
    QPointF toView(const QPointF& image) const;
    QRectF toView(const QRectF& image) const;

private:
    QRectF m_display;
    QRectF m_source;
};

#pragma once
// A label canvas over a QPainter: the label window's preview box and the printer pages. Positions in twips of the
// label are mapped onto the painter by a transform; lines are as many device pixels wide as the line width (a
// cosmetic pen), texts are the label's fonts at their size in twips, so that a preview box shows the label as it
// prints, only smaller.
#include "delivery/LabelCanvas.h"

#include <QTransform>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QRectF;

class PainterLabelCanvas : public LabelCanvas {
public:
    // `painter` (not owned) draws onto its device; `toDevice` maps twips of the label onto the painter's
    // coordinates. `fontFactor` as LabelCanvas::fontFactor.
    PainterLabelCanvas(QPainter& painter, const QTransform& toDevice, double fontFactor = 1.0);

    double fontFactor() const override { return m_fontFactor; }
    bool drawCircle(const QPointF& centre, double radius) override;
    bool drawLine(const QPointF& from, const QPointF& to) override;

    // Twips onto a device at its own resolution, from the corner the painter starts at (on a printer the
    // printable area's).
    static QTransform TwipsToDevice(const QPaintDevice& device);
    // `unitsAcross` × `unitsDown` twips onto `box` (the preview box's own scale).
    static QTransform BoxTransform(const QRectF& box, double unitsAcross, double unitsDown);
    // The printable width of a printer page over the paper's width.
    static double PrinterFontFactor(const QPagedPaintDevice& device);

protected:
    bool drawText(const QPointF& at, const QString& text) override;

private:
    bool begin();
    void end();

    QPainter& m_painter;
    QTransform m_toDevice;
    double m_fontFactor;
};

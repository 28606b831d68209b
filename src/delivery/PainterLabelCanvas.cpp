/*
 * Draws label lines, circles and text onto any QPainter, mapping label twips onto the device
 * through the transform given at construction. Each draw call wraps itself in begin and end: begin
 * saves the painter's state and sets the transform, hints and pen, and end restores it, so the
 * caller's painter is left as it was. The static helpers build the transforms and the font factor
 * that callers pass in.
 */
#include "delivery/PainterLabelCanvas.h"

#include "common/Twips.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace {

Qt::PenStyle penStyle(int code)
{
    switch (code) {
    case LabelLineStyle::Dash: return Qt::DashLine;
    case LabelLineStyle::Dot: return Qt::DotLine;
    case LabelLineStyle::DashDot: return Qt::DashDotLine;
    case LabelLineStyle::DashDotDot: return Qt::DashDotDotLine;
    case LabelLineStyle::Invisible: return Qt::NoPen;
    // Any unknown code is drawn as a solid line rather than dropped.
    default: return Qt::SolidLine; // solid, inside solid and any other code
    }
}

} // namespace

PainterLabelCanvas::PainterLabelCanvas(QPainter& painter, const QTransform& toDevice, double fontFactor)
    : m_painter(painter), m_toDevice(toDevice), m_fontFactor(fontFactor)
{
}

QTransform PainterLabelCanvas::TwipsToDevice(const QPaintDevice& device)
{
    // Device dots per inch over twips per inch gives dots per twip on each axis, so an inch of
    // label is an inch on the device.
    return QTransform::fromScale(double(device.logicalDpiX()) / twips::kPerInch,
                                 double(device.logicalDpiY()) / twips::kPerInch);
}

QTransform PainterLabelCanvas::BoxTransform(const QRectF& box, double unitsAcross, double unitsDown)
{
    QTransform t;
    t.translate(box.left(), box.top());
    // After translate then scale, a point is scaled first and then moved into the box; e.g. a box
    // at x 10 and 200 wide over 4000 twips across maps twip 2000 to x 110.
    t.scale(box.width() / unitsAcross, box.height() / unitsDown);
    return t;
}

double PainterLabelCanvas::PrinterFontFactor(const QPagedPaintDevice& device)
{
    const QPageLayout layout = device.pageLayout();
    const double paper = layout.fullRect(QPageLayout::Point).width();
    // A zero paper width would divide by zero, so the factor stays 1; e.g. 595 points of paper
    // with 559 printable gives about 0.94.
    return paper > 0 ? layout.paintRect(QPageLayout::Point).width() / paper : 1.0;
}

bool PainterLabelCanvas::begin()
{
    // On a painter that has not begun on a device every draw call does nothing and reports false.
    if (!m_painter.isActive())
        return false;
    m_painter.save();
    // Combined with the painter's own transform, so a shift it already holds is kept.
    m_painter.setTransform(m_toDevice, true);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(Qt::black, lineWidth(), penStyle(lineStyle()));
    // Cosmetic keeps the width in device pixels instead of scaling it by the twips transform.
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    return true;
}

void PainterLabelCanvas::end()
{
    m_painter.restore();
}

bool PainterLabelCanvas::drawCircle(const QPointF& centre, double radius)
{
    if (!begin())
        return false;
    m_painter.drawEllipse(centre, radius, radius);
    end();
    return true;
}

bool PainterLabelCanvas::drawLine(const QPointF& from, const QPointF& to)
{
    if (!begin())
        return false;
    m_painter.drawLine(from, to);
    end();
    return true;
}

bool PainterLabelCanvas::drawText(const QPointF& at, const QString& text)
{
    if (!begin())
        return false;
    const QFont f = font().font();
    m_painter.setFont(f);
    // Plain black for text, so the label's line style does not reach it.
    m_painter.setPen(Qt::black);
    // Qt places the baseline at the point; adding the ascent makes `at` the top of the text.
    m_painter.drawText(at + QPointF(0, QFontMetricsF(f).ascent()), text);
    end();
    return true;
}

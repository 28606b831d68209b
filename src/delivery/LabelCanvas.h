#pragma once
// What a media label is drawn on: the preview box of the label window, a printer page, or a recording in the tests.
// The label drawing (delivery/mdl_PrintLabel.h) gives positions in twips of the label (567 to the centimetre); a
// canvas maps them onto its device. A canvas keeps a state between calls, so that the label drawing sets a pen or a
// font once for the many strokes and texts that use it: the line width (in the device's pixels) and line style, the font, and the current position
// (where the next text would go). Text is measured here, once for every kind of canvas, in twips of the label.
//
// Drawing calls answer false when the device refuses to draw (a printer whose job could not be started); the
// drawing routines report that as their error.
#include "common/PageFont.h"

#include <QPointF>
#include <QString>

// Line styles of the label definitions (the codes of LineStyleCode).
namespace LabelLineStyle {
constexpr int Solid = 0;
constexpr int Dash = 1;
constexpr int Dot = 2;
constexpr int DashDot = 3;
constexpr int DashDotDot = 4;
constexpr int Invisible = 5;
constexpr int InsideSolid = 6;
} // namespace LabelLineStyle

class LabelCanvas {
public:
    virtual ~LabelCanvas() = default;

    // The factor every text routine applies to a font size before it takes the whole part (the ratio of the
    // drawable width to the width of the target; 1 when the two are the same).
    virtual double fontFactor() const { return 1.0; }

    // Line width in device pixels (at least 1) and line style code, kept until changed.
    int lineWidth() const { return m_lineWidth; }
    void setLineWidth(int width) { m_lineWidth = width < 1 ? 1 : width; }
    int lineStyle() const { return m_lineStyle; }
    void setLineStyle(int code) { m_lineStyle = code; }

    // The font of the next texts and its measures, in twips of the label.
    const PageFont& font() const { return m_font; }
    void setFont(const PageFont& font) { m_font = font; }
    double textWidth(const QString& text) const;
    double textHeight(const QString& text) const;

    // Where the next text goes (its top left corner).
    QPointF currentPosition() const { return m_current; }
    void setCurrentPosition(const QPointF& at) { m_current = at; }

    // A circle with the current line width and style.
    virtual bool drawCircle(const QPointF& centre, double radius) = 0;
    // A line with the current line width and style.
    virtual bool drawLine(const QPointF& from, const QPointF& to) = 0;
    // `text` in the current font with its top left corner at the current position; the current position then
    // moves to the start of the next line (the left edge, one text height lower), so that texts written one after
    // the other stand as lines of one block.
    bool printText(const QString& text);

protected:
    // Draws `text` in the current font with its top left corner at `at`.
    virtual bool drawText(const QPointF& at, const QString& text) = 0;

private:
    int m_lineWidth = 1;
    int m_lineStyle = LabelLineStyle::Solid;
    PageFont m_font;
    QPointF m_current;
};

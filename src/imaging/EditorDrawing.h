#pragma once
// How the editor's tools change the image: figures, text and pasted pieces, all in image pixels and without
// antialiasing. An image of one bit, of a colour table or of grey levels becomes 24-bit when it is first drawn
// on; until then it keeps its depth.
#include "imaging/ShapeSettings.h"
#include "imaging/TextSettings.h"

#include <QImage>
#include <QPoint>
#include <QRect>

namespace EditorDrawing {

// The image in a format that takes colour drawings: itself when it has one (shared, not copied), else its 24-bit
// (or, with transparency, 32-bit) copy.
QImage DrawableImage(const QImage& image);

// The rectangle between two points: its top-left corner the smaller x and y, its width and height the absolute
// differences (a rectangle or ellipse dragged either way is the same figure).
QRect NormalisedRect(const QPoint& a, const QPoint& b);

// Draws a figure from `from` to `to` (a line between the points; a rectangle, rounded rectangle or ellipse in
// NormalisedRect) with the border and fill of `settings`.
void DrawFigure(QImage& image, FigureKind kind, const QPoint& from, const QPoint& to, const ShapeSettings& settings);

// The pixel size of a text of `pointSize` points (96 dpi).
int TextPixelSize(int pointSize);
// The font `settings` describe, at TextPixelSize.
QFont TextFont(const TextSettings& settings);
// Writes the text into `rect`, wrapped at its width, clipped to it, aligned as `settings` say.
void DrawText(QImage& image, const QRect& rect, const TextSettings& settings);

// Puts `piece` into the image with its top-left corner at `at`: its pixels replace the image's (clipped).
void Paste(QImage& image, const QImage& piece, const QPoint& at);

} // namespace EditorDrawing

#pragma once
// What the editor's figures are drawn with: the shape of the settings tool and the border and fill of every
// figure (lines, rectangles, ellipses and the settings shape alike). Kept for as long as the editor is open.
#include <QColor>
#include <QList>
#include <QString>
#include <Qt>

// The shapes of the shape-settings dialog, by their codes.
namespace ShapeCode {
constexpr int Rectangle = 2000;
constexpr int RoundedRectangle = 2001;
constexpr int Ellipse = 3000;
constexpr int Line = 6004;
} // namespace ShapeCode

struct ShapeSettings {
    int shapeCode = ShapeCode::Line;
    // 0 no border line; 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot.
    int borderStyle = 1;
    // In image pixels. A border wider than 1 is drawn solid whatever its style.
    int borderWidth = 5;
    QColor borderColor = QColor(255, 0, 0);
    QColor fillColor = QColor(0, 0, 255);
    // 0 solid, 1 transparent (outline only), 2 to 7 hatches: horizontal, vertical, cross, rising diagonal,
    // falling diagonal, diagonal cross.
    int fillStyle = 1;

    bool operator==(const ShapeSettings&) const = default;
};

// The figure a shape code draws: the two rectangle codes a rectangle (rounded or not), the line code a line and
// any other code an ellipse.
enum class FigureKind { Line, Rectangle, RoundedRectangle, Ellipse };
FigureKind FigureOfShape(int shapeCode);

// The shapes the dialog offers, in its order, with their names.
struct ShapeChoice {
    int code;
    QString name;
};
QList<ShapeChoice> ShapeChoices();
// The names of border styles 0 to 5 and fill styles 0 to 7, in the dialogs' order.
QStringList BorderStyleNames();
QStringList FillStyleNames();

// The pen and brush of a figure's border and fill.
Qt::PenStyle PenStyleOf(const ShapeSettings& settings);
Qt::BrushStyle BrushStyleOf(int fillStyle);

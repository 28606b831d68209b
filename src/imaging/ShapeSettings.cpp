/*
 * Maps shape codes and style indices onto Qt drawing styles and supplies the names the dialogs
 * list. ShapeChoices and the two name lists fill ShapeSettingsDialog. FigureOfShape, PenStyleOf
 * and BrushStyleOf turn a stored ShapeSettings into the figure kind, pen style and brush style
 * used for drawing.
 */
#include "imaging/ShapeSettings.h"

#include <QStringList>

FigureKind FigureOfShape(int shapeCode)
{
    switch (shapeCode) {
    case ShapeCode::Rectangle: return FigureKind::Rectangle;
    case ShapeCode::RoundedRectangle: return FigureKind::RoundedRectangle;
    case ShapeCode::Line: return FigureKind::Line;
    // Ellipse's own code 3000 and every unknown code fall here.
    default: return FigureKind::Ellipse;
    }
}

QList<ShapeChoice> ShapeChoices()
{
    // The list order is the combo order; the codes travel as item data, so the order can change
    // without altering stored codes.
    return {
        {ShapeCode::Line, QStringLiteral("直線")},
        {ShapeCode::Rectangle, QStringLiteral("四角形")},
        {ShapeCode::RoundedRectangle, QStringLiteral("角丸四角形")},
        {ShapeCode::Ellipse, QStringLiteral("楕円")},
    };
}

QStringList BorderStyleNames()
{
    return {QStringLiteral("なし"), QStringLiteral("実線"), QStringLiteral("破線"), QStringLiteral("点線"),
            QStringLiteral("一点鎖線"), QStringLiteral("二点鎖線")};
}

QStringList FillStyleNames()
{
    return {QStringLiteral("塗りつぶし"), QStringLiteral("透明"), QStringLiteral("横線"), QStringLiteral("縦線"),
            QStringLiteral("格子"), QStringLiteral("右上がり斜線"), QStringLiteral("右下がり斜線"),
            QStringLiteral("斜め格子")};
}

Qt::PenStyle PenStyleOf(const ShapeSettings& settings)
{
    // Out-of-range styles are settled first: -1 gives NoPen and 9 gives SolidLine.
    if (settings.borderStyle <= 0 || settings.borderStyle > 5)
        return settings.borderStyle <= 0 ? Qt::NoPen : Qt::SolidLine;
    // Example: style 2 (dash) at width 3 gives SolidLine, and at width 1 gives DashLine.
    if (settings.borderWidth > 1)
        return Qt::SolidLine;
    // Indexed by the style number itself; entry 0 is never reached here because styles of 0 or
    // less returned above.
    static const Qt::PenStyle styles[] = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    return styles[settings.borderStyle];
}

Qt::BrushStyle BrushStyleOf(int fillStyle)
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern,   Qt::NoBrush,       Qt::HorPattern,
                                            Qt::VerPattern,     Qt::CrossPattern,  Qt::BDiagPattern,
                                            Qt::FDiagPattern,   Qt::DiagCrossPattern};
    // Any fill outside 0 to 7 draws no fill, the same as style 1.
    if (fillStyle < 0 || fillStyle > 7)
        return Qt::NoBrush;
    return styles[fillStyle];
}

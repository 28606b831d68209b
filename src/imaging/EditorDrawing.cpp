/*
 * Paints figures, text and pasted pieces onto a QImage with every antialiasing hint off, so edges
 * stay whole pixels. DrawableImage converts formats that cannot take colour painting before
 * drawing. DrawFigure builds a pen and brush from ShapeSettings and draws within NormalisedRect.
 * TextFont sizes fonts in pixels at 96 dpi for DrawText. Paste copies pixels over the image.
 */
#include "imaging/EditorDrawing.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace EditorDrawing {

namespace {

// Roundness of the rounded rectangle, in percent of half its sides.
constexpr qreal kCornerRoundness = 25;

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace

QImage DrawableImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
        return image;
    case QImage::Format_Invalid:
        return image;
    default:
        // Formats not listed, such as one-bit, indexed or grey images, become ARGB32 when they
        // have alpha and RGB32 otherwise.
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

QRect NormalisedRect(const QPoint& a, const QPoint& b)
{
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

void DrawFigure(QImage& image, FigureKind kind, const QPoint& from, const QPoint& to, const ShapeSettings& settings)
{
    QPainter painter(&image);
    prepare(painter);
    const Qt::PenStyle style = PenStyleOf(settings);
    if (style == Qt::NoPen) {
        painter.setPen(Qt::NoPen);
    } else {
        // The pen is at least one pixel wide, even for a border width of 0 or less.
        QPen pen(settings.borderColor, qMax(1, settings.borderWidth), style, Qt::RoundCap, Qt::MiterJoin);
        if (kind == FigureKind::Line)
            pen.setCapStyle(settings.borderWidth > 1 ? Qt::RoundCap : Qt::SquareCap);
        painter.setPen(pen);
    }
    const QRect rect = NormalisedRect(from, to);
    if (kind == FigureKind::Line) {
        // A line has no fill, so with no pen nothing is drawn.
        if (style != Qt::NoPen)
            painter.drawLine(from, to);
        return;
    }
    painter.setBrush(QBrush(settings.fillColor, BrushStyleOf(settings.fillStyle)));
    switch (kind) {
    case FigureKind::Rectangle: painter.drawRect(rect); break;
    // With RelativeSize, 25 makes each corner radius a quarter of half the rectangle's width and
    // height.
    case FigureKind::RoundedRectangle: painter.drawRoundedRect(rect, kCornerRoundness, kCornerRoundness, Qt::RelativeSize); break;
    case FigureKind::Ellipse: painter.drawEllipse(rect); break;
    case FigureKind::Line: break;
    }
}

int TextPixelSize(int pointSize)
{
    // Examples: 12 pt gives 16 px and 9 pt gives 12 px. Any size that rounds to 0 is raised to 1.
    return qMax(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0)));
}

QFont TextFont(const TextSettings& settings)
{
    QFont font(settings.fontFamily);
    font.setPixelSize(TextPixelSize(settings.pointSize));
    font.setBold(settings.bold);
    font.setItalic(settings.italic);
    font.setUnderline(settings.underline);
    font.setStrikeOut(settings.strikeOut);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void DrawText(QImage& image, const QRect& rect, const TextSettings& settings)
{
    QPainter painter(&image);
    prepare(painter);
    painter.setFont(TextFont(settings));
    painter.setPen(settings.color);
    painter.setClipRect(rect);
    const Qt::Alignment horizontal = settings.alignment & Qt::AlignHorizontal_Mask;
    // The text is always placed at the top; with no horizontal flag in the settings it falls back
    // to left alignment.
    painter.drawText(rect, int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap,
                     settings.text);
}

void Paste(QImage& image, const QImage& piece, const QPoint& at)
{
    QPainter painter(&image);
    prepare(painter);
    // Source mode copies the piece's alpha too, so its transparent pixels make the image
    // transparent there instead of letting it show through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, piece);
}

} // namespace EditorDrawing

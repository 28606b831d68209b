/*
 * Rotates and resizes whole QImages and adjusts their brightness and contrast, keeping each
 * image's pixel format. Smoothed work runs in a 32-bit working format, premultiplied when the
 * image has alpha, and colour-table images are first widened to it. backToDepth then converts the
 * result back, thresholding one-bit and table images without dithering. Quarter turns skip the
 * smoothing and only move pixels. Brightness and contrast go through a 256-entry lookup table
 * built from AdjustedLevel and applied to the colour table, to the grey bytes or to each 32-bit
 * channel.
 */
#include "imaging/ImageOperations.h"

#include <QPainter>
#include <QTransform>

#include <array>
#include <cmath>

namespace ImageOperations {

namespace {

// True for the formats whose pixels index a colour table; these are converted to the working
// format before any smoothed drawing or scaling.
bool hasColourTable(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB
        || image.format() == QImage::Format_Indexed8;
}

// The format in which a smoothed result is computed.
QImage::Format workingFormat(const QImage& image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// A result computed in colour brought back to the depth of `original`.
QImage backToDepth(const QImage& result, const QImage& original)
{
    // A null result, where the memory could not be had, passes through so the caller sees the
    // null.
    if (result.isNull())
        return result;
    switch (original.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return result.convertToFormat(original.format(), Qt::ThresholdDither | Qt::AvoidDither);
    case QImage::Format_Indexed8: {
        QList<QRgb> table = original.colorTable();
        // White is added while the table has room, so the white area Rotate fills in can map to an
        // exact entry; a full 256-entry table is kept as it is.
        if (!table.contains(qRgb(255, 255, 255)) && table.size() < 256)
            table << qRgb(255, 255, 255);
        return result.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    }
    default:
        // Formats without a table convert back only when the result's format differs.
        return result.format() == original.format() ? result : result.convertToFormat(original.format());
    }
}

double normalisedAngle(double degrees)
{
    // fmod keeps the sign of its argument, so -90 gives -90, which the next step turns into 270.
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}

bool isQuarterTurn(double degrees)
{
    // Compared exactly, so 450 and -270 count as quarter turns (they normalise to 90 and 90),
    // while 90.0001 takes the smoothed path.
    return std::fmod(normalisedAngle(degrees), 90.0) == 0.0;
}

} // namespace

QSize RotatedSize(const QSize& size, double degrees)
{
    // A turn of 0 or 180 keeps the size and 90 or 270 swaps the sides; for example, 400x300 at -90
    // normalises to 270 and gives 300x400.
    if (isQuarterTurn(degrees))
        return int(normalisedAngle(degrees)) % 180 == 0 ? size : size.transposed();
    QTransform t;
    t.rotate(degrees);
    // Other angles take the bounding box of the turned rectangle: 100x50 at 45 degrees spans about
    // 106.07 each way, so the result is 107x107.
    const QRectF bounds = t.mapRect(QRectF(0, 0, size.width(), size.height()));
    // Corners land on whole pixels up to rounding noise; do not grow the image by a pixel for it.
    return QSize(int(std::ceil(bounds.width() - 1e-6)), int(std::ceil(bounds.height() - 1e-6)));
}

QImage Rotate(const QImage& image, double degrees)
{
    if (image.isNull())
        return {};
    if (isQuarterTurn(degrees)) {
        // int() is exact because the angle is 0, 90, 180 or 270 here; -90 gives quarter 3.
        const int quarter = int(normalisedAngle(degrees)) / 90;
        if (quarter == 0)
            return image;
        // Quarter turns move pixels only; a one-bit image is turned through its 8-bit form, which keeps its two
        // colours exactly.
        const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
        const QImage source = mono ? image.convertToFormat(QImage::Format_Indexed8) : image;
        // Nearest-pixel transform: at a quarter turn, each source pixel lands on exactly one
        // target pixel.
        QImage turned = source.transformed(QTransform().rotate(90.0 * quarter), Qt::FastTransformation);
        if (turned.format() != source.format() && !turned.isNull())
            turned = backToDepth(turned, source);
        // The turned 8-bit copy goes back to the original one-bit format and its colour table.
        return mono ? turned.convertToFormat(image.format(), image.colorTable()) : turned;
    }
    const QSize size = RotatedSize(image.size(), degrees);
    QImage result(size, workingFormat(image));
    if (result.isNull())
        return {};
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    // Whatever the turned picture does not cover stays white.
    result.fill(Qt::white);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The painter's origin is moved to the result's centre and the image is drawn centred on
        // it, so the turned picture sits in the middle of the enlarged box.
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        painter.rotate(degrees);
        painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0),
                          hasColourTable(image) ? image.convertToFormat(workingFormat(image)) : image);
    }
    return backToDepth(result, image);
}

QImage Resize(const QImage& image, const QSize& size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    // The same size returns the image itself, with no conversion.
    if (size == image.size())
        return image;
    const QImage source = hasColourTable(image) ? image.convertToFormat(workingFormat(image)) : image;
    return backToDepth(source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), image);
}

int AdjustedLevel(int value, int brightness, int contrast)
{
    const double c = qBound(-100, contrast, 100);
    // Positive contrast divides by what is left below 100, so 50 doubles the spread and 100 is
    // capped at a gain of 100 by qMax. Negative contrast shrinks the spread, and -100 flattens
    // every level to the middle.
    const double gain = c >= 0 ? 100.0 / qMax(1.0, 100.0 - c) : (100.0 + c) / 100.0;
    // For value 150 with contrast 50 and brightness -20: (22.5 × 2) + 127.5 - 51 = 121.5, which
    // lround makes 122.
    const double level = (value - 127.5) * gain + 127.5 + qBound(-100, brightness, 100) * 255.0 / 100.0;
    return qBound(0, int(std::lround(level)), 255);
}

QImage AdjustBrightnessContrast(const QImage& image, int brightness, int contrast)
{
    // When both are zero, the image itself comes back uncopied.
    if (image.isNull() || (brightness == 0 && contrast == 0))
        return image;
    std::array<uchar, 256> lut{};
    for (int i = 0; i < 256; ++i)
        lut[i] = uchar(AdjustedLevel(i, brightness, contrast));

    // For table images only the table changes, so every pixel keeps its index.
    if (hasColourTable(image)) {
        QImage result = image;
        QList<QRgb> table = result.colorTable();
        for (QRgb& c : table)
            c = qRgba(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)], qAlpha(c));
        result.setColorTable(table);
        return result;
    }
    if (image.format() == QImage::Format_Grayscale8) {
        // A deep copy to write into; a null copy means the memory could not be had.
        QImage result = image.copy();
        if (result.isNull())
            return {};
        for (int y = 0; y < result.height(); ++y) {
            uchar* line = result.scanLine(y);
            for (int x = 0; x < result.width(); ++x)
                line[x] = lut[line[x]];
        }
        return result;
    }
    // Colour (and any other grey depth): adjusted on straight (not premultiplied) 32-bit pixels.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Straight ARGB32 lets the table act on the real channel values rather than on values scaled
    // by alpha.
    QImage result = image.format() == format ? image.copy() : image.convertToFormat(format);
    if (result.isNull())
        return {};
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)], qAlpha(c));
        }
    }
    // Converted back so the caller gets the format it passed in.
    return result.format() == image.format() ? result : result.convertToFormat(image.format());
}

} // namespace ImageOperations

// A picture reduced band by band (PictureChecks.h: reducedInBands): each pixel of the reduced picture the average of
// the pixels of the picture that fall in it, taken a few rows at a time in the calling thread. A one-bit page is
// counted a byte at a time at its own bits, a grey one at its own byte a pixel; any other depth is converted a band
// of a few rows at a time. Nothing of the size of the whole picture is made beside it, and no other thread is asked
// for (Qt's smooth scaling of a large picture converts it whole to 32 bits and hands its rows to threads, which a
// process short of memory may not be able to start).
#include "common/pictures/PictureChecks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace bandreduce {

// The pixels of a band converted at once: small enough that Qt converts it in this thread.
constexpr qint64 kBandPixels = 60000;

enum class Kind { Bits, Grey, Colour };

Kind kindOf(const QImage& image)
{
    if (image.format() == QImage::Format_Mono)
        return Kind::Bits;
    if (image.format() == QImage::Format_Grayscale8)
        return Kind::Grey;
    return Kind::Colour;
}

// The set bits of `row` (most significant first) in [from, to).
quint64 bitsIn(const uchar* row, qint64 from, qint64 to)
{
    quint64 count = 0;
    while (from < to && (from & 7) != 0) {
        count += (row[from >> 3] >> (7 - (from & 7))) & 1;
        ++from;
    }
    while (to - from >= 64) {
        quint64 word;
        std::memcpy(&word, row + (from >> 3), 8);
        count += unsigned(std::popcount(word));
        from += 64;
    }
    while (to - from >= 8) {
        count += unsigned(std::popcount(unsigned(row[from >> 3])));
        from += 8;
    }
    while (from < to) {
        count += (row[from >> 3] >> (7 - (from & 7))) & 1;
        ++from;
    }
    return count;
}

// Whether the first `bits` bits of `row` are all clear (0) or all set (1), or neither (-1): a blank row of a drawing
// is counted without looking at each of its bytes.
int uniformBits(const uchar* row, qint64 bits)
{
    const uchar first = row[0] & 0x80 ? 0xFF : 0x00;
    quint64 pattern;
    std::memset(&pattern, first, 8);
    qint64 bytes = bits >> 3;
    while (bytes >= 8) {
        quint64 word;
        std::memcpy(&word, row, 8);
        if (word != pattern)
            return -1;
        row += 8;
        bytes -= 8;
    }
    for (; bytes > 0; --bytes, ++row)
        if (*row != first)
            return -1;
    const int tail = int(bits & 7);
    if (tail != 0 && (*row >> (8 - tail)) != (first >> (8 - tail)))
        return -1;
    return first ? 1 : 0;
}

bool isGrey(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qAlpha(c) == 255;
}

// The format a band of a picture of another depth is converted to, and the reduced picture's.
QImage::Format colourFormat(const QImage& image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

} // namespace bandreduce

qint64 reductionNeed(const QSize& source, QImage::Format format, const QSize& target)
{
    if (target.isEmpty() || target == source)
        return 0;
    const bool narrow = format == QImage::Format_Mono || format == QImage::Format_Grayscale8;
    const qint64 reduced = qint64(target.width()) * target.height() * (narrow ? 1 : 4);
    // The sums of a row of the reduced picture, its column bounds, and a band converted (its copy and its 32 bits).
    const qint64 sums = qint64(target.width()) * 4 * 8 + qint64(target.width() + 1) * 8;
    const qint64 band = narrow ? 0 : std::max<qint64>(bandreduce::kBandPixels, source.width()) * (4 + 8);
    // Enlarged in a side: the picture reduced in the other, then scaled by Qt at 32 bits, twice.
    const bool enlarged = target.width() > source.width() || target.height() > source.height();
    return reduced + sums + band + (enlarged ? qint64(target.width()) * target.height() * 4 * 2 : 0);
}

QImage reducedInBands(const QImage& source, const QSize& target)
{
    using namespace bandreduce;
    if (source.isNull() || target.isEmpty() || target == source.size())
        return source;
    const int sw = source.width();
    const int sh = source.height();
    if (target.width() > sw || target.height() > sh) {
        // Enlarged in a side (a small picture in a large place): what is reduced first, then the rest by Qt.
        const QSize within(std::min(target.width(), sw), std::min(target.height(), sh));
        QImage reduced = reducedInBands(source, within);
        if (reduced.isNull())
            return reduced;
        if (reduced.depth() < 8)
            reduced = reduced.convertToFormat(colourFormat(reduced));
        return reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int tw = target.width();
    const int th = target.height();
    const Kind kind = kindOf(source);
    // A one-bit picture's two colours: grey ones make a grey picture.
    QRgb zero = qRgb(255, 255, 255);
    QRgb one = qRgb(0, 0, 0);
    if (kind == Kind::Bits) {
        const QList<QRgb> table = source.colorTable();
        zero = table.value(0, qRgb(255, 255, 255));
        one = table.value(1, qRgb(0, 0, 0));
    }
    const bool greyOut = kind == Kind::Grey || (kind == Kind::Bits && isGrey(zero) && isGrey(one));
    const QImage::Format outFormat = greyOut ? QImage::Format_Grayscale8
        : kind == Kind::Bits ? (qAlpha(zero) < 255 || qAlpha(one) < 255 ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32)
                             : colourFormat(source);
    QImage out(tw, th, outFormat);
    if (out.isNull())
        return out;
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());

    std::vector<qint64> columns(size_t(tw) + 1);
    for (int x = 0; x <= tw; ++x)
        columns[size_t(x)] = qint64(x) * sw / tw;
    const int channels = kind == Kind::Colour ? 4 : 1;
    std::vector<quint64> sums(size_t(tw) * channels);
    // A band of another depth converted to 32 bits, a few rows at a time.
    const int bandRows = int(std::clamp<qint64>(kBandPixels / std::max(sw, 1), 1, sh));
    QImage band;
    int bandFrom = -1;
    const auto rowOf = [&](int y) -> const uchar* {
        if (kind != Kind::Colour || source.format() == outFormat)
            return source.constScanLine(y);
        if (bandFrom < 0 || y >= bandFrom + band.height()) {
            bandFrom = y;
            band = source.copy(0, y, sw, std::min(bandRows, sh - y)).convertToFormat(outFormat);
            if (band.isNull())
                return nullptr;
        }
        return band.constScanLine(y - bandFrom);
    };

    for (int ty = 0; ty < th; ++ty) {
        const int from = int(qint64(ty) * sh / th);
        const int to = int(qint64(ty + 1) * sh / th);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = from; y < to; ++y) {
            const uchar* row = rowOf(y);
            if (!row)
                return QImage();
            if (kind == Kind::Bits) {
                if (const int uniform = uniformBits(row, sw); uniform >= 0) {
                    if (uniform == 1)
                        for (int tx = 0; tx < tw; ++tx)
                            sums[size_t(tx)] += quint64(columns[size_t(tx) + 1] - columns[size_t(tx)]);
                    continue;
                }
            }
            for (int tx = 0; tx < tw; ++tx) {
                const qint64 x0 = columns[size_t(tx)];
                const qint64 x1 = columns[size_t(tx) + 1];
                if (kind == Kind::Bits) {
                    sums[size_t(tx)] += bitsIn(row, x0, x1);
                } else if (kind == Kind::Grey) {
                    quint64 s = 0;
                    for (qint64 x = x0; x < x1; ++x)
                        s += row[x];
                    sums[size_t(tx)] += s;
                } else {
                    const auto* pixels = reinterpret_cast<const QRgb*>(row);
                    quint64 a = 0, r = 0, g = 0, b = 0;
                    for (qint64 x = x0; x < x1; ++x) {
                        const QRgb p = pixels[x];
                        a += qAlpha(p);
                        r += qRed(p);
                        g += qGreen(p);
                        b += qBlue(p);
                    }
                    quint64* s = &sums[size_t(tx) * 4];
                    s[0] += a;
                    s[1] += r;
                    s[2] += g;
                    s[3] += b;
                }
            }
        }
        uchar* line = out.scanLine(ty);
        for (int tx = 0; tx < tw; ++tx) {
            const quint64 n = quint64(columns[size_t(tx) + 1] - columns[size_t(tx)]) * quint64(to - from);
            const auto mean = [n](quint64 s) { return int((s + n / 2) / n); };
            if (kind == Kind::Bits) {
                // The share of set bits mixes the two colours.
                const quint64 ones = sums[size_t(tx)];
                const auto mix = [&](int c0, int c1) { return int((c0 * (n - ones) + c1 * ones + n / 2) / n); };
                if (greyOut)
                    line[tx] = uchar(mix(qGray(zero), qGray(one)));
                else
                    reinterpret_cast<QRgb*>(line)[tx] = qPremultiply(qRgba(mix(qRed(zero), qRed(one)),
                                                                           mix(qGreen(zero), qGreen(one)),
                                                                           mix(qBlue(zero), qBlue(one)),
                                                                           mix(qAlpha(zero), qAlpha(one))));
            } else if (kind == Kind::Grey) {
                line[tx] = uchar(mean(sums[size_t(tx)]));
            } else {
                const quint64* s = &sums[size_t(tx) * 4];
                reinterpret_cast<QRgb*>(line)[tx] = qRgba(mean(s[1]), mean(s[2]), mean(s[3]), mean(s[0]));
            }
        }
    }
    return out;
}

} // namespace pictures

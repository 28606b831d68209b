// Pictures decoded from their top a row at a time, for the reader (PictureReader): a scanned drawing of A0 is some
// 250 megapixels, held whole only at the size it is wanted at, never at its own; the rows of the sources of each type
// (TiffRows.cpp, PngRows.cpp, BmpRows.cpp), turned upright, reduced as they come or handed to a sink.
#include "common/pictures/PictureChecks.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace pictures {

QImage RowSource::band(int rows) const
{
    QImage band(size.width(), rows, format);
    if (band.isNull())
        return band;
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
        band.setColorTable(colours);
    band.setDotsPerMeterX(dotsPerMeterX);
    band.setDotsPerMeterY(dotsPerMeterY);
    return band;
}

qint64 RowSource::rowBytes() const
{
    return (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
}

std::unique_ptr<RowSource> rowSourceOf(const PictureData& data, qint64 window)
{
    if (auto tiff = tiffRowsOf(data))
        return tiff;
    if (auto png = pngRowsOf(data, window))
        return png;
    return bmpRowsOf(data);
}

bool WindowRows::makeWindow(qint64 window)
{
    const qint64 row = std::max<qint64>(1, (rowBytes() + 3) / 4 * 4);
    const int rows = int(std::clamp<qint64>(window / row, 1, size.height()));
    m_window = QImage();
    m_filled = 0;
    m_first = 0;
    holds += row * rows;
    m_rows = rows;
    return size.height() > 0;
}

bool WindowRows::nextRow(uchar* line)
{
    if (m_y >= m_first + m_filled) {
        m_first = m_y;
        m_filled = std::min(m_rows, size.height() - m_y);
        if (m_window.height() != m_filled) {
            m_window = band(m_filled);
            if (m_window.isNull())
                throw std::bad_alloc();
        }
        if (!fill(m_window, m_first))
            return false;
    }
    std::memcpy(line, m_window.constScanLine(m_y - m_first), size_t(rowBytes()));
    ++m_y;
    return true;
}

// Named, not anonymous: the sources of this library are compiled in batches.
namespace banddecode {

// The pixel of `bits` bits a pixel at `x` of `from` put at `to` of `into`.
inline void copyPixel(const uchar* from, qint64 x, uchar* into, qint64 to, int bits)
{
    switch (bits) {
    case 1: {
        const bool set = (from[x >> 3] >> (7 - (x & 7))) & 1;
        const uchar bit = uchar(0x80 >> (to & 7));
        into[to >> 3] = set ? uchar(into[to >> 3] | bit) : uchar(into[to >> 3] & ~bit);
        break;
    }
    case 8: into[to] = from[x]; break;
    default: std::memcpy(into + to * 4, from + x * 4, 4); break;
    }
}

// The rows of a picture turned upright by its orientation (2 to 8): a mirrored one row for row; the others a window
// of their upright rows at a time, filled by a pass over the stored rows from their top (upside down, the pass ends
// at the last stored row the window takes).
class TurnedRows : public WindowRows {
public:
    TurnedRows(std::function<std::unique_ptr<RowSource>()> stored, int orientation)
        : m_stored(std::move(stored)), m_orientation(orientation)
    {
    }

    bool open(qint64 window)
    {
        std::unique_ptr<RowSource> first = m_stored();
        if (!first)
            return false;
        m_storedSize = first->size;
        size = turnedByOrientation(m_orientation) ? m_storedSize.transposed() : m_storedSize;
        format = first->format;
        colours = first->colours;
        dotsPerMeterX = turnedByOrientation(m_orientation) ? first->dotsPerMeterY : first->dotsPerMeterX;
        dotsPerMeterY = turnedByOrientation(m_orientation) ? first->dotsPerMeterX : first->dotsPerMeterY;
        holds = first->holds + first->rowBytes();
        if (m_orientation == 2) {
            m_mirrored = std::move(first);
            return true;
        }
        return makeWindow(window);
    }

    bool nextRow(uchar* line) override
    {
        if (!m_mirrored)
            return WindowRows::nextRow(line);
        // A row as stored, mirrored.
        if (m_row.empty())
            m_row.resize(size_t(rowBytes()));
        if (!m_mirrored->nextRow(m_row.data()))
            return false;
        const int bits = QImage::toPixelFormat(format).bitsPerPixel();
        const qint64 w = size.width();
        for (qint64 x = 0; x < w; ++x)
            copyPixel(m_row.data(), x, line, w - 1 - x, bits);
        return true;
    }

protected:
    bool fill(QImage& window, int first) override
    {
        std::unique_ptr<RowSource> stored = m_stored();
        if (!stored || stored->size != m_storedSize || stored->format != format)
            return false;
        if (m_row.empty())
            m_row.resize(size_t(stored->rowBytes()));
        const int bits = QImage::toPixelFormat(format).bitsPerPixel();
        const qint64 sw = m_storedSize.width();
        const qint64 sh = m_storedSize.height();
        const int count = window.height();
        const bool quarter = turnedByOrientation(m_orientation);
        // Upside down (3, 4): the window's rows are the stored rows [sh - first - count, sh - first), reversed.
        const qint64 lastStored = quarter ? sh - 1 : sh - 1 - first;
        for (qint64 sy = 0; sy <= lastStored; ++sy) {
            uchar* row = m_row.data();
            if (!stored->nextRow(row))
                return false;
            switch (m_orientation) {
            case 3:
            case 4: {
                const qint64 uy = sh - 1 - sy;
                if (uy < first || uy >= first + count)
                    break;
                uchar* into = window.scanLine(int(uy - first));
                for (qint64 x = 0; x < sw; ++x)
                    copyPixel(row, x, into, m_orientation == 3 ? sw - 1 - x : x, bits);
                break;
            }
            default: {
                // A stored row is a column of the upright picture: its pixel x the upright row x (or sw - 1 - x).
                const bool fromRight = m_orientation == 7 || m_orientation == 8;
                const qint64 ux = m_orientation == 5 || m_orientation == 8 ? sy : sh - 1 - sy;
                for (int i = 0; i < count; ++i) {
                    const qint64 uy = first + i;
                    copyPixel(row, fromRight ? sw - 1 - uy : uy, window.scanLine(i), ux, bits);
                }
                break;
            }
            }
        }
        return true;
    }

private:
    std::function<std::unique_ptr<RowSource>()> m_stored;
    int m_orientation;
    QSize m_storedSize;
    std::unique_ptr<RowSource> m_mirrored;
    std::vector<uchar> m_row;
};

} // namespace banddecode

std::unique_ptr<RowSource> uprightRowsOf(const std::function<std::unique_ptr<RowSource>()>& stored, int orientation,
                                         qint64 window)
{
    if (orientation <= 1 || orientation > 8)
        return stored();
    auto turned = std::make_unique<banddecode::TurnedRows>(stored, orientation);
    return turned->open(window) ? std::move(turned) : nullptr;
}

namespace banddecode {

// The most rows of the source one row of the reduced picture covers.
int rowsPerTarget(const RowSource& source, const QSize& target)
{
    return int(std::min<qint64>((qint64(source.size.height()) + target.height() - 1) / target.height() + 1,
                                source.size.height()));
}

// Whether `target` enlarges the picture in a side (a small picture in a large place): decoded whole, then reduced.
bool enlarges(const RowSource& source, const QSize& target)
{
    return target.width() > source.size.width() || target.height() > source.size.height();
}

qint64 ownBytes(const RowSource& source, int rows)
{
    return (source.rowBytes() + 3) / 4 * 4 * rows;
}

} // namespace banddecode

qint64 bandDecodeNeed(const RowSource& source, const QSize& target)
{
    using namespace banddecode;
    if (target.isEmpty() || target == source.size)
        return ownBytes(source, source.size.height()) + source.holds;
    if (enlarges(source, target))
        return ownBytes(source, source.size.height()) + source.holds
            + reductionNeed(source.size, source.format, target);
    // The rows of one reduced row, their reduction, and the picture it is reduced into.
    const int rows = rowsPerTarget(source, target);
    return ownBytes(source, rows)
        + reductionNeed(QSize(source.size.width(), rows), source.format, QSize(target.width(), 1))
        + reductionNeed(source.size, source.format, target) + source.holds;
}

QImage decodedInBands(RowSource& source, const QSize& target, bool& damaged)
{
    using namespace banddecode;
    damaged = false;
    const int sh = source.size.height();
    if (target.isEmpty() || target == source.size || enlarges(source, target)) {
        QImage whole = source.band(sh);
        if (whole.isNull())
            return whole;
        for (int y = 0; y < sh; ++y) {
            if (!source.nextRow(whole.scanLine(y))) {
                damaged = true;
                return QImage();
            }
        }
        return target.isEmpty() || target == source.size ? whole : reducedInBands(whole, target);
    }
    const int th = target.height();
    QImage band = source.band(rowsPerTarget(source, target));
    if (band.isNull())
        return band;
    QImage out(target, reducedFormatOf(band));
    if (out.isNull())
        return out;
    out.setDotsPerMeterX(source.dotsPerMeterX);
    out.setDotsPerMeterY(source.dotsPerMeterY);
    // A row of the reduced picture at a time, from the rows of the source it covers (those at its edges in part, as
    // reducedInBands covers them in the whole picture): only those are held at the source's own size, a row at the
    // edge of two kept for the next.
    int top = 0;  // the source row the band's first row holds
    int read = 0; // the source rows read so far
    const qsizetype stride = band.bytesPerLine();
    for (int ty = 0; ty < th; ++ty) {
        const auto [from, to] = reducedRowSources(band, sh, th, ty);
        if (from > top) { // the rows before this row's first are done with
            const int kept = std::max(0, read - from);
            if (kept > 0)
                std::memmove(band.bits(), band.constScanLine(from - top), size_t(stride) * size_t(kept));
            top = from;
        }
        for (; read < to; ++read) {
            if (!source.nextRow(band.scanLine(read - top))) {
                damaged = true;
                return QImage();
            }
        }
        // The rows held, read as a picture of their own (no copy).
        QImage rows(band.constBits(), band.width(), read - top, stride, band.format());
        if (band.format() == QImage::Format_Mono || band.format() == QImage::Format_Indexed8)
            rows.setColorTable(band.colorTable());
        if (!reduceRowInto(rows, top, sh, ty, out))
            return QImage();
    }
    return out;
}

bool imageToSink(const QImage& image, RowSink& sink)
{
    if (!sink.begin(image.size(), image.dotsPerMeterX(), image.dotsPerMeterY()))
        return false;
    const int rows = int(std::clamp<qint64>(kBandBytes / std::max<qsizetype>(1, image.bytesPerLine()), 1, 256));
    for (int y = 0; y < image.height(); y += rows)
        if (!sink.take(image, y, std::min(rows, image.height() - y)))
            return false;
    return sink.end();
}

Decoded decodedToSink(Decoded decoded, RowSink& sink, bool bounded, qint64 fileBytes)
{
    if (decoded.image.isNull())
        return decoded;
    const QImage image = std::move(decoded.image);
    decoded.image = QImage();
    DecodeMemory memory;
    bool handed = false;
    const qint64 held = image.sizeInBytes() + fileBytes + sink.need(image.size());
    bool wanting = bounded ? !memory.claimBounded(held) : !memory.claim(sink.need(image.size()));
    if (bounded)
        sink.allow(pictureMemoryBound() - held);
    if (!wanting) {
        try {
            handed = imageToSink(image, sink);
        } catch (const std::bad_alloc&) {
            wanting = true;
        }
    }
    if (handed)
        return decoded;
    if (wanting || sink.ranOutOfMemory()) {
        decoded.outcome = PictureOutcome::TooLarge;
        decoded.problem = kTooLargePictureText;
    } else {
        decoded.sinkStopped = true;
    }
    return decoded;
}

Decoded jpegPictureToSink(const QByteArray& bytes, RowSink& sink)
{
    // Asked at its own size (not whole): an output's decode, held within the reader's bound with the file's bytes.
    return decodedToSink(decodeJpegPicture(bytes, [](const QSize& shown) { return shown; }), sink, true, bytes.size());
}

} // namespace pictures

// Pictures of one bit or grey decoded from their top a row at a time, for the reader (PictureReader): a scanned
// drawing of A0 is some 250 megapixels, held whole only at the size it is wanted at, never at its own.
#include "common/pictures/PictureChecks.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

#include <tiffio.h>
#include <zlib.h>

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace banddecode {

qint64 rowBytesOf(const RowSource& source)
{
    return source.format == QImage::Format_Mono ? (qint64(source.size.width()) + 7) / 8 : source.size.width();
}

// A TIFF of strips: libtiff decodes a strip's rows as they are asked for, holding its coded bytes.
class TiffRows : public RowSource {
public:
    explicit TiffRows(const QByteArray& bytes) : m_in(bytes) {}

    // Whether its first page is of a kind read so.
    bool open()
    {
        TIFF* t = m_in.get();
        if (!t || TIFFIsTiled(t))
            return false;
        quint16 bits = 1;
        quint16 samples = 1;
        quint16 photometric = 0;
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
        if (samples != 1 || (bits != 1 && bits != 8) || !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)
            || (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
            return false;
        quint32 width = 0;
        quint32 height = 0;
        if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height)
            || width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
            return false;
        size = QSize(int(width), int(height));
        format = bits == 1 ? QImage::Format_Mono : QImage::Format_Grayscale8;
        m_invert = bits == 8 && photometric == PHOTOMETRIC_MINISWHITE;
        if (bits == 1)
            colours = photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                                            : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        float x = 0;
        float y = 0;
        quint16 unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &y)
            && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
            const double perMetre = unit == RESUNIT_INCH ? 100.0 / 2.54 : 100.0;
            dotsPerMeterX = qRound(x * perMetre);
            dotsPerMeterY = qRound(y * perMetre);
        }
        const tmsize_t scanline = TIFFScanlineSize(t);
        if (scanline < rowBytesOf(*this))
            return false;
        // A strip's coded bytes and its decoder's state, held while its rows are read.
        quint64 largest = 0;
        for (quint32 i = 0, n = TIFFNumberOfStrips(t); i < n; ++i)
            largest = std::max<quint64>(largest, TIFFGetStrileByteCount(t, i));
        holds = qint64(std::min<quint64>(largest, quint64(1) << 40)) + 2 * qint64(scanline) + 512 * 1024;
        m_row.resize(size_t(scanline));
        return true;
    }

    bool nextRow(uchar* line) override
    {
        if (TIFFReadScanline(m_in.get(), m_row.data(), m_y++, 0) < 0)
            return false;
        const size_t n = size_t(rowBytesOf(*this));
        if (m_invert)
            for (size_t i = 0; i < n; ++i)
                line[i] = uchar(~m_row[i]);
        else
            std::memcpy(line, m_row.data(), n);
        return true;
    }

private:
    TiffInMemory m_in;
    std::vector<uchar> m_row;
    quint32 m_y = 0;
    bool m_invert = false;
};

// A PNG not interlaced: its data inflated as its rows are asked for, each row unfiltered against the one above.
class PngRows : public RowSource {
public:
    explicit PngRows(const QByteArray& bytes) : m_bytes(bytes) {}
    ~PngRows() override
    {
        if (m_started)
            inflateEnd(&m_z);
    }
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    bool open()
    {
        // Its chunks before its data: the header, transparency (taken whole by Qt's reader), resolution.
        qsizetype at = 8;
        bool header = false;
        int depth = 0;
        int colourType = -1;
        int interlace = -1;
        QList<QRgb> palette;
        for (;;) {
            quint32 length = 0;
            QByteArray type;
            if (!chunkAt(at, length, type))
                return false;
            const char* data = m_bytes.constData() + at + 8;
            if (type == "IHDR") {
                if (length < 13)
                    return false;
                size = QSize(int(qFromBigEndian<quint32>(data)), int(qFromBigEndian<quint32>(data + 4)));
                depth = uchar(data[8]);
                colourType = uchar(data[9]);
                interlace = uchar(data[12]);
                header = true;
            } else if (type == "tRNS") {
                return false;
            } else if (type == "PLTE") {
                palette.clear();
                for (quint32 i = 0; i + 3 <= length && i < 3 * 256; i += 3)
                    palette << qRgb(uchar(data[i]), uchar(data[i + 1]), uchar(data[i + 2]));
            } else if (type == "pHYs" && length >= 9 && data[8] == 1) {
                dotsPerMeterX = int(qFromBigEndian<quint32>(data));
                dotsPerMeterY = int(qFromBigEndian<quint32>(data + 4));
            } else if (type == "IDAT") {
                break;
            } else if (type == "IEND") {
                return false;
            }
            at += 12 + qsizetype(length);
        }
        // Grey of one bit or eight, or one bit of two colours of a palette.
        const bool grey = colourType == 0 && (depth == 1 || depth == 8);
        const bool twoColours = colourType == 3 && depth == 1 && !palette.isEmpty();
        if (!header || !(grey || twoColours) || interlace != 0 || size.width() <= 0 || size.height() <= 0)
            return false;
        format = depth == 1 ? QImage::Format_Mono : QImage::Format_Grayscale8;
        if (twoColours)
            colours = {palette.value(0), palette.value(1, qRgb(0, 0, 0))};
        else if (depth == 1)
            colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        m_next = at;
        m_stride = size_t(rowBytesOf(*this));
        m_row.assign(m_stride + 1, 0);
        m_prior.assign(m_stride, 0);
        if (inflateInit(&m_z) != Z_OK)
            return false;
        m_started = true;
        holds = qint64(m_stride) * 2 + 64 * 1024;
        return true;
    }

    bool nextRow(uchar* line) override
    {
        size_t filled = 0;
        while (filled < m_row.size()) {
            if (m_z.avail_in == 0 && !nextData())
                return false;
            m_z.next_out = m_row.data() + filled;
            m_z.avail_out = uInt(m_row.size() - filled);
            const int status = inflate(&m_z, Z_NO_FLUSH);
            filled = m_row.size() - m_z.avail_out;
            if (status == Z_STREAM_END && filled < m_row.size())
                return false;
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
        }
        if (!unfilter())
            return false;
        std::memcpy(line, m_row.data() + 1, m_stride);
        std::memcpy(m_prior.data(), m_row.data() + 1, m_stride);
        return true;
    }

private:
    // The chunk at `at`: its length and type, false where it does not lie whole in the file.
    bool chunkAt(qsizetype at, quint32& length, QByteArray& type) const
    {
        if (at + 12 > m_bytes.size())
            return false;
        length = qFromBigEndian<quint32>(m_bytes.constData() + at);
        type = m_bytes.mid(at + 4, 4);
        return qint64(length) <= qint64(m_bytes.size()) - at - 12;
    }

    // The next data chunk given to the inflater (the data chunks follow one another).
    bool nextData()
    {
        quint32 length = 0;
        QByteArray type;
        while (chunkAt(m_next, length, type) && type == "IDAT") {
            m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + m_next + 8));
            m_z.avail_in = uInt(length);
            m_next += 12 + qsizetype(length);
            if (length > 0)
                return true;
        }
        return false;
    }

    bool unfilter()
    {
        uchar* row = m_row.data() + 1;
        const uchar* up = m_prior.data();
        const size_t n = m_stride;
        switch (m_row[0]) {
        case 0: break;
        case 1:
            for (size_t i = 1; i < n; ++i)
                row[i] = uchar(row[i] + row[i - 1]);
            break;
        case 2:
            for (size_t i = 0; i < n; ++i)
                row[i] = uchar(row[i] + up[i]);
            break;
        case 3:
            for (size_t i = 0; i < n; ++i)
                row[i] = uchar(row[i] + ((i > 0 ? row[i - 1] : 0) + up[i]) / 2);
            break;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                const int a = i > 0 ? row[i - 1] : 0;
                const int b = up[i];
                const int c = i > 0 ? up[i - 1] : 0;
                const int p = a + b - c;
                const int pa = std::abs(p - a);
                const int pb = std::abs(p - b);
                const int pc = std::abs(p - c);
                row[i] = uchar(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            break;
        default: return false;
        }
        return true;
    }

    QByteArray m_bytes;
    z_stream m_z{};
    bool m_started = false;
    qsizetype m_next = 0;
    size_t m_stride = 0;
    std::vector<uchar> m_row; // its filter byte, then its pixels
    std::vector<uchar> m_prior;
};

} // namespace banddecode

QImage RowSource::band(int rows) const
{
    QImage band(size.width(), rows, format);
    if (band.isNull())
        return band;
    if (format == QImage::Format_Mono)
        band.setColorTable(colours);
    band.setDotsPerMeterX(dotsPerMeterX);
    band.setDotsPerMeterY(dotsPerMeterY);
    return band;
}

std::unique_ptr<RowSource> rowSourceOf(const QByteArray& bytes)
{
    using namespace banddecode;
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4))) {
        auto tiff = std::make_unique<TiffRows>(bytes);
        if (tiff->open())
            return tiff;
    } else if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        auto png = std::make_unique<PngRows>(bytes);
        if (png->open())
            return png;
    }
    return nullptr;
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
    return (rowBytesOf(source) + 3) / 4 * 4 * rows;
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
        if (band.format() == QImage::Format_Mono)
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

Decoded decodedToSink(Decoded decoded, RowSink& sink)
{
    if (decoded.image.isNull())
        return decoded;
    const QImage image = std::move(decoded.image);
    decoded.image = QImage();
    DecodeMemory memory;
    bool handed = false;
    bool wanting = !memory.claim(sink.need(image.size()));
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
    return decodedToSink(decodeJpegPicture(bytes, {}), sink);
}

} // namespace pictures

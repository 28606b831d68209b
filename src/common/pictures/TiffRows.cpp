// TIFF pictures decoded from their top a row at a time, for the reader (PictureReader): a page of one bit or grey
// at its own bits a pixel, every other kind libtiff's colour reader takes (colour, a palette, 16 bits, transparency,
// CMYK, YCbCr, tiles) at 32 bits, a row of strips or a row of tiles at a time, read from the file where it stands (a
// strip's coded bytes at a time, as libtiff asks for them). Its rows come as stored: the reader turns them by the
// picture's orientation.
#include "common/pictures/PictureChecks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <tiffio.h>

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace tiffrows {

// The resolution of the page open in `t` into `source`.
void readResolution(TIFF* t, RowSource& source)
{
    float x = 0;
    float y = 0;
    quint16 unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &y)
        && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
        const double perMetre = unit == RESUNIT_INCH ? 100.0 / 2.54 : 100.0;
        source.dotsPerMeterX = qRound(x * perMetre);
        source.dotsPerMeterY = qRound(y * perMetre);
    }
}

// The page's size, false where it has none a picture can have.
bool readSize(TIFF* t, RowSource& source)
{
    quint32 width = 0;
    quint32 height = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height) || width == 0
        || height == 0 || width > 0x7FFFFFFFu / 4 || height > 0x7FFFFFFFu)
        return false;
    source.size = QSize(int(width), int(height));
    return true;
}

// The coded bytes of its largest strip or tile: what libtiff holds of it while it decodes its rows.
qint64 largestPiece(TIFF* t)
{
    quint64 largest = 0;
    const quint32 pieces = TIFFIsTiled(t) ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    for (quint32 i = 0; i < pieces; ++i)
        largest = std::max<quint64>(largest, TIFFGetStrileByteCount(t, i));
    return qint64(std::min<quint64>(largest, quint64(1) << 40));
}

// A page of strips of one sample a pixel of 1 or 8 bits: libtiff decodes a strip's rows as they are asked for,
// holding its coded bytes; the rows are taken as they are.
class GreyRows : public RowSource {
public:
    explicit GreyRows(const PictureData& data) : m_data(data), m_in(m_data) {}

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
            || (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK) || !readSize(t, *this))
            return false;
        format = bits == 1 ? QImage::Format_Mono : QImage::Format_Grayscale8;
        m_invert = bits == 8 && photometric == PHOTOMETRIC_MINISWHITE;
        if (bits == 1)
            colours = photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                                            : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        readResolution(t, *this);
        const tmsize_t scanline = TIFFScanlineSize(t);
        if (scanline < rowBytes())
            return false;
        // A strip's coded bytes and its decoder's state, held while its rows are read.
        holds = largestPiece(t) + 2 * qint64(scanline) + 512 * 1024;
        m_row.resize(size_t(scanline));
        return true;
    }

    bool nextRow(uchar* line) override
    {
        if (TIFFReadScanline(m_in.get(), m_row.data(), m_y++, 0) < 0)
            return false;
        const size_t n = size_t(rowBytes());
        if (m_invert)
            for (size_t i = 0; i < n; ++i)
                line[i] = uchar(~m_row[i]);
        else
            std::memcpy(line, m_row.data(), n);
        return true;
    }

private:
    PictureData m_data;
    TiffOpened m_in;
    std::vector<uchar> m_row;
    quint32 m_y = 0;
    bool m_invert = false;
};

// Any page libtiff's colour reader takes, through its own conversion of each kind to 32 bits (its "put" routines):
// strips of samples packed together a row at a time, as libtiff decodes them (a strip never decoded whole); tiles,
// planes stored apart and YCbCr subsampled a row of tiles or strips at a time. A grey page without transparency comes
// out at 8 bits.
class ColourRows : public RowSource {
public:
    explicit ColourRows(const PictureData& data) : m_data(data), m_in(m_data) {}
    ~ColourRows() override
    {
        if (m_begun)
            TIFFRGBAImageEnd(&m_image);
    }
    ColourRows(const ColourRows&) = delete;
    ColourRows& operator=(const ColourRows&) = delete;

    bool open()
    {
        TIFF* t = m_in.get();
        char message[1024] = {};
        if (!t || !readSize(t, *this) || !TIFFRGBAImageOK(t, message))
            return false;
        if (!TIFFRGBAImageBegin(&m_image, t, 1, message))
            return false;
        m_begun = true;
        if (!m_image.put.any || m_image.width != quint32(size.width()) || m_image.height != quint32(size.height()))
            return false;
        // Its rows as stored: the reader turns the picture by its orientation.
        m_image.req_orientation = m_image.orientation;
        const bool grey =
            m_image.photometric == PHOTOMETRIC_MINISBLACK || m_image.photometric == PHOTOMETRIC_MINISWHITE;
        m_premultiply = grey && m_image.alpha == EXTRASAMPLE_UNASSALPHA; // the only kind libtiff leaves so
        format = m_image.alpha != 0 ? QImage::Format_ARGB32_Premultiplied
            : grey                  ? QImage::Format_Grayscale8
                                    : QImage::Format_RGB32;
        readResolution(t, *this);
        quint16 subH = 1;
        quint16 subV = 1;
        if (m_image.photometric == PHOTOMETRIC_YCBCR)
            TIFFGetFieldDefaulted(t, TIFFTAG_YCBCRSUBSAMPLING, &subH, &subV);
        const qint64 width = size.width();
        m_byRow = !TIFFIsTiled(t) && m_image.isContig && subH == 1 && subV == 1;
        if (m_byRow) {
            const tmsize_t scanline = TIFFScanlineSize(t);
            if (scanline <= 0)
                return false;
            m_raw.resize(size_t(scanline));
            m_rows = 1;
            holds = largestPiece(t) + 2 * qint64(scanline) + width * 4;
        } else {
            quint32 rows = 0;
            if (TIFFIsTiled(t))
                TIFFGetField(t, TIFFTAG_TILELENGTH, &rows);
            else
                TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rows);
            if (rows == 0)
                return false;
            m_rows = int(std::min<quint64>(rows, quint64(size.height())));
            // The rows of a band at 32 bits, and what libtiff decodes them from: a strip, or a tile of each plane.
            const qint64 piece = TIFFIsTiled(t) ? qint64(TIFFTileSize64(t)) : qint64(TIFFStripSize64(t));
            holds = largestPiece(t) + width * 4 * m_rows + piece * (m_image.isContig ? 1 : 4);
        }
        // The maps of its conversion (a palette's, 16 bits' and transparency's tables).
        holds += 2 * 1024 * 1024;
        return true;
    }

    bool nextRow(uchar* line) override
    {
        if (m_y >= m_first + m_filled && !fillBand())
            return false;
        const quint32* from = m_raster.data() + size_t(m_y - m_first) * size_t(size.width());
        put(from, line);
        ++m_y;
        return true;
    }

private:
    // The rows from m_y on, as many as a band holds, into the raster.
    bool fillBand()
    {
        if (m_raster.empty())
            m_raster.resize(size_t(size.width()) * size_t(m_rows));
        m_first = m_y;
        m_filled = std::min(m_rows, size.height() - m_y);
        if (m_byRow) {
            if (TIFFReadScanline(m_in.get(), m_raw.data(), quint32(m_y), 0) < 0)
                return false;
            m_image.put.contig(&m_image, m_raster.data(), 0, 0, m_image.width, 1, 0, 0, m_raw.data());
            return true;
        }
        m_image.row_offset = m_y;
        m_image.col_offset = 0;
        return TIFFRGBAImageGet(&m_image, m_raster.data(), m_image.width, quint32(m_filled)) != 0;
    }

    // A row of libtiff's packed pixels (red in the lowest byte) in the source's format.
    void put(const quint32* from, uchar* line) const
    {
        const int width = size.width();
        if (format == QImage::Format_Grayscale8) {
            for (int x = 0; x < width; ++x)
                line[x] = uchar(TIFFGetR(from[x]));
            return;
        }
        auto* out = reinterpret_cast<QRgb*>(line);
        if (format == QImage::Format_RGB32) {
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(int(TIFFGetR(from[x])), int(TIFFGetG(from[x])), int(TIFFGetB(from[x])));
            return;
        }
        for (int x = 0; x < width; ++x) {
            const quint32 p = from[x];
            const int a = int(TIFFGetA(p));
            int r = int(TIFFGetR(p));
            int g = int(TIFFGetG(p));
            int b = int(TIFFGetB(p));
            if (m_premultiply) {
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            }
            out[x] = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
        }
    }

    PictureData m_data;
    TiffOpened m_in;
    TIFFRGBAImage m_image{};
    bool m_begun = false;
    bool m_byRow = false;
    bool m_premultiply = false;
    int m_rows = 1; // of a band
    std::vector<uchar> m_raw;
    std::vector<quint32> m_raster;
    int m_first = 0;
    int m_filled = 0;
    int m_y = 0;
};

} // namespace tiffrows

std::unique_ptr<RowSource> tiffRowsOf(const PictureData& data)
{
    using namespace tiffrows;
    const QByteArray head = data.read(0, 4);
    if (head != QByteArray("II*\0", 4) && head != QByteArray("MM\0*", 4))
        return nullptr;
    if (auto grey = std::make_unique<GreyRows>(data); grey->open())
        return grey;
    if (auto colour = std::make_unique<ColourRows>(data); colour->open())
        return colour;
    return nullptr;
}

} // namespace pictures

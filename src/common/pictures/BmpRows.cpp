// BMP pictures decoded from their top a row at a time, for the reader (PictureReader): its rows stand in the file
// as they are (bottom first, or top first where its height is negative), each taken where it stands (read from the
// file where it is not held). One bit of two
// colours at its own bits, a palette at a byte a pixel (of greys as grey), any other at 32 bits. A run-length BMP is none of these (it
// is decoded whole).
#include "common/pictures/PictureChecks.h"

#include <QtEndian>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace bmprows {

constexpr quint32 kRgb = 0;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

// A channel of a pixel of 16 or 32 bits by its mask, put at 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 most = 0; // the largest value of its bits

    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (m != 0) {
            shift = std::countr_zero(m);
            most = m >> shift;
        }
    }
    int of(quint32 pixel) const { return most == 0 ? 0 : int(quint64((pixel & mask) >> shift) * 255 / most); }
};

// Its header and the masks after it: the most of the file's head it reads.
constexpr qint64 kHeadBytes = 14 + 40 + 16;

class Rows : public RowSource {
public:
    explicit Rows(const PictureData& data) : m_data(data) {}

    bool open()
    {
        const qint64 n = m_data.size();
        if (n < 26)
            return false;
        // The head, zeros past the file's end (read where a field is within it).
        QByteArray head = m_data.read(0, kHeadBytes);
        if (head.size() < 26)
            return false;
        head.resize(kHeadBytes, '\0');
        const char* d = head.constData();
        const auto u32 = [d](qint64 at) { return qFromLittleEndian<quint32>(d + at); };
        const auto u16 = [d](qint64 at) { return qFromLittleEndian<quint16>(d + at); };
        const qint64 pixelsAt = u32(10);
        const qint64 infoSize = u32(14);
        qint64 width = 0;
        qint64 height = 0;
        quint32 compression = kRgb;
        qint64 paletteEntries = 0;
        qint64 entryBytes = 4;
        if (infoSize == 12) {
            width = u16(18);
            height = u16(20);
            m_depth = u16(24);
            entryBytes = 3;
        } else {
            if (infoSize < 40 || infoSize > n - 14)
                return false;
            width = qint32(u32(18));
            height = qint32(u32(22));
            m_depth = u16(28);
            compression = u32(30);
            paletteEntries = u32(46);
            const qint64 xDots = qint32(u32(38));
            const qint64 yDots = qint32(u32(42));
            if (xDots > 0 && yDots > 0 && xDots <= 0x7FFFFFFF && yDots <= 0x7FFFFFFF) {
                dotsPerMeterX = int(xDots);
                dotsPerMeterY = int(yDots);
            }
        }
        m_topFirst = height < 0;
        height = std::llabs(height);
        if (width <= 0 || height <= 0 || width > 0x7FFFFFFF / 4 || height > 0x7FFFFFFF)
            return false;
        if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
            return false;
        if (m_depth != 1 && m_depth != 4 && m_depth != 8 && m_depth != 16 && m_depth != 24 && m_depth != 32)
            return false;
        if (compression != kRgb && m_depth != 16 && m_depth != 32)
            return false;
        size = QSize(int(width), int(height));
        m_stride = (width * m_depth + 31) / 32 * 4;
        if (pixelsAt < 14 || pixelsAt > n || !productWithin(m_stride, height, n - pixelsAt))
            return false;
        m_pixels = pixelsAt;
        // The masks of its channels.
        qint64 paletteAt = 14 + infoSize;
        if (m_depth == 16 || m_depth == 32) {
            if (compression == kRgb) {
                m_red = Channel(m_depth == 16 ? 0x7C00 : 0x00FF0000);
                m_green = Channel(m_depth == 16 ? 0x03E0 : 0x0000FF00);
                m_blue = Channel(m_depth == 16 ? 0x001F : 0x000000FF);
            } else {
                const bool alpha = compression == kAlphaBitFields || infoSize >= 56;
                if (54 + (alpha ? 16 : 12) > n)
                    return false;
                m_red = Channel(u32(54));
                m_green = Channel(u32(58));
                m_blue = Channel(u32(62));
                m_alpha = Channel(alpha ? u32(66) : 0);
                if (infoSize == 40)
                    paletteAt += compression == kAlphaBitFields ? 16 : 12;
            }
        }
        // Its palette.
        if (m_depth <= 8) {
            const qint64 most = qint64(1) << m_depth;
            if (paletteEntries <= 0 || paletteEntries > most)
                paletteEntries = most;
            paletteEntries = std::min(paletteEntries, std::max<qint64>(0, (pixelsAt - paletteAt) / entryBytes));
            m_palette.assign(256, qRgb(0, 0, 0));
            const QByteArray palette = m_data.read(paletteAt, paletteEntries * entryBytes);
            if (palette.size() != paletteEntries * entryBytes)
                return false;
            for (qint64 i = 0; i < paletteEntries; ++i) {
                const uchar* e = reinterpret_cast<const uchar*>(palette.constData() + i * entryBytes);
                m_palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
            }
            if (paletteEntries == 0)
                return false;
        }
        bool greys = m_depth == 8;
        for (int i = 0; greys && i < 256; ++i)
            greys = m_palette[size_t(i)] == qRgb(i, i, i);
        format = m_depth == 1      ? QImage::Format_Mono
            : greys                ? QImage::Format_Grayscale8
            : m_depth <= 8         ? QImage::Format_Indexed8
            : m_alpha.mask != 0    ? QImage::Format_ARGB32
                                   : QImage::Format_RGB32;
        if (m_depth == 1)
            colours = {m_palette[0], m_palette[1]};
        else if (format == QImage::Format_Indexed8)
            colours = QList<QRgb>(m_palette.begin(), m_palette.end());
        holds = 4 * rowBytes();
        return true;
    }

    bool nextRow(uchar* line) override
    {
        const qint64 row = m_topFirst ? m_y : size.height() - 1 - m_y;
        ++m_y;
        const auto* in = reinterpret_cast<const uchar*>(m_data.view(m_pixels + row * m_stride, inFile(), m_row));
        if (!in)
            return false;
        const int width = size.width();
        if (format == QImage::Format_Mono || format == QImage::Format_Grayscale8) {
            std::memcpy(line, in, size_t(rowBytes()));
            return true;
        }
        auto* out = reinterpret_cast<QRgb*>(line);
        if (format == QImage::Format_Indexed8) { // its palette's indices a byte each
            if (m_depth == 8)
                std::memcpy(line, in, size_t(width));
            else
                for (int x = 0; x < width; ++x)
                    line[x] = uchar((in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
            return true;
        }
        switch (m_depth) {
        case 24:
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = qRgb(in[2], in[1], in[0]);
            break;
        default: { // 16 or 32 bits by their masks
            const int step = m_depth / 8;
            for (int x = 0; x < width; ++x, in += step) {
                const quint32 p = step == 2 ? qFromLittleEndian<quint16>(in) : qFromLittleEndian<quint32>(in);
                out[x] = qRgba(m_red.of(p), m_green.of(p), m_blue.of(p), m_alpha.mask ? m_alpha.of(p) : 255);
            }
            break;
        }
        }
        return true;
    }

private:
    // The bytes of a row as stored (its padding left).
    qint64 inFile() const { return (qint64(size.width()) * m_depth + 7) / 8; }

    PictureData m_data;
    std::vector<char> m_row; // a row read from the file where it stands
    int m_depth = 0;
    bool m_topFirst = false;
    qint64 m_stride = 0;
    qint64 m_pixels = 0;
    std::vector<QRgb> m_palette;
    Channel m_red;
    Channel m_green;
    Channel m_blue;
    Channel m_alpha;
    int m_y = 0;
};

} // namespace bmprows

std::unique_ptr<RowSource> bmpRowsOf(const PictureData& data)
{
    if (data.read(0, 2) != "BM")
        return nullptr;
    auto rows = std::make_unique<bmprows::Rows>(data);
    return rows->open() ? std::move(rows) : nullptr;
}

} // namespace pictures

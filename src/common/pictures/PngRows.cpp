// PNG pictures decoded from their top a row at a time by libpng, for the reader (PictureReader): one bit of two
// colours or grey at their own bits a pixel, a palette at a byte a pixel, any other kind at 32 bits. An interlaced one stores its rows in seven
// passes over the picture, each of a part of its pixels: its rows are put out a window at a time, each window filled
// by a pass over its whole data (only the window's rows kept), so that it is never held whole beyond the window. Its
// data is read from the file where it stands as libpng asks for it.
#include "common/pictures/PictureChecks.h"

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace pngrows {

// The block a file read where it stands is read ahead in.
constexpr qint64 kAhead = 64 * 1024;

// One read of the picture's data by libpng. libpng leaves an error by a long jump to the function that set it: those
// below hold no object with a destructor across it.
struct PngRead {
    const PictureData* data = nullptr;
    qint64 at = 0;
    // A file read where it stands is read ahead a block at a time (libpng asks for its data in pieces of a few KB).
    std::vector<char> ahead;
    qint64 aheadAt = 0;
    qint64 aheadSize = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int passes = 1;

    ~PngRead()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void readData(png_structp png, png_bytep data, size_t length)
{
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    const qint64 n = qint64(length);
    if (!read->data->isHeld() && n < kAhead) {
        if (read->at < read->aheadAt || read->at + n > read->aheadAt + read->aheadSize) {
            read->ahead.resize(size_t(kAhead));
            read->aheadAt = read->at;
            read->aheadSize = std::max<qint64>(0, read->data->read(read->at, read->ahead.data(), kAhead));
        }
        if (read->at + n > read->aheadAt + read->aheadSize)
            png_error(png, "cut short");
        std::memcpy(data, read->ahead.data() + (read->at - read->aheadAt), length);
    } else if (read->data->read(read->at, reinterpret_cast<char*>(data), n) != n) {
        png_error(png, "cut short");
    }
    read->at += n;
}

[[noreturn]] void stopAtError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void noWarning(png_structp, png_const_charp) {}

// What a picture is and how its rows are put out.
struct Kind {
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    QList<QRgb> colours;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    bool interlaced = false;
};

// Opens `read` over `data` and reads the picture's header, its rows set up to come as `kind` says (and `kind` told
// when it has no format yet). False when libpng refuses it.
bool open(PngRead& read, const PictureData& data, Kind& kind)
{
    read.data = &data;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopAtError, noWarning);
    if (!read.png)
        return false;
    read.info = png_create_info_struct(read.png);
    if (!read.info)
        return false;
    if (setjmp(png_jmpbuf(read.png)) != 0)
        return false;
    png_set_read_fn(read.png, &read, readData);
    png_set_user_limits(read.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(read.png, read.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(read.png, read.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu / 4 || height > 0x7FFFFFFFu)
        return false;
    const bool transparency = png_get_valid(read.png, read.info, PNG_INFO_tRNS) != 0;
    png_colorp palette = nullptr;
    int entries = 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE && !png_get_PLTE(read.png, read.info, &palette, &entries))
        entries = 0;
    if (kind.format == QImage::Format_Invalid) {
        kind.size = QSize(int(width), int(height));
        kind.interlaced = interlace != PNG_INTERLACE_NONE;
        png_uint_32 x = 0;
        png_uint_32 y = 0;
        int unit = 0;
        if (png_get_pHYs(read.png, read.info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x <= 0x7FFFFFFF
            && y <= 0x7FFFFFFF) {
            kind.dotsPerMeterX = int(x);
            kind.dotsPerMeterY = int(y);
        }
        if (depth == 1 && !transparency && (colourType == PNG_COLOR_TYPE_GRAY || entries > 0)) {
            // One bit of two colours, taken as it is stored.
            kind.format = QImage::Format_Mono;
            if (colourType == PNG_COLOR_TYPE_GRAY)
                kind.colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
            else
                kind.colours = {qRgb(palette[0].red, palette[0].green, palette[0].blue),
                                entries > 1 ? qRgb(palette[1].red, palette[1].green, palette[1].blue) : qRgb(0, 0, 0)};
        } else if (colourType == PNG_COLOR_TYPE_GRAY && !transparency) {
            kind.format = QImage::Format_Grayscale8;
        } else if (colourType == PNG_COLOR_TYPE_PALETTE && entries > 0) {
            // Its palette at a byte a pixel (as Qt's reader makes it: the editor saves it so again).
            kind.format = QImage::Format_Indexed8;
            png_bytep alpha = nullptr;
            int alphas = 0;
            if (!transparency || !png_get_tRNS(read.png, read.info, &alpha, &alphas, nullptr))
                alphas = 0;
            for (int i = 0; i < 256; ++i) {
                const png_color c = i < entries ? palette[i] : png_color{0, 0, 0};
                kind.colours << qRgba(c.red, c.green, c.blue, i < alphas ? alpha[i] : 255);
            }
        } else {
            kind.format = (colourType & PNG_COLOR_MASK_ALPHA) || transparency ? QImage::Format_ARGB32
                                                                              : QImage::Format_RGB32;
        }
    }
    // The transformations to that format.
    if (kind.format == QImage::Format_Grayscale8) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(read.png);
    } else if (kind.format == QImage::Format_Indexed8) {
        if (depth < 8)
            png_set_packing(read.png);
    } else if (kind.format != QImage::Format_Mono) {
        png_set_expand(read.png);
        png_set_gray_to_rgb(read.png);
        // As a 32-bit pixel of this machine: blue, green, red, alpha in memory where the lowest byte comes first.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(read.png);
        if (kind.format == QImage::Format_RGB32)
            png_set_filler(read.png, 0xFF, PNG_FILLER_AFTER);
#else
        if (kind.format == QImage::Format_RGB32)
            png_set_filler(read.png, 0xFF, PNG_FILLER_BEFORE);
        else
            png_set_swap_alpha(read.png);
#endif
    }
    if (depth == 16)
        png_set_scale_16(read.png);
    read.passes = png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    return png_get_rowbytes(read.png, read.info) == size_t((qint64(kind.size.width()) * QImage::toPixelFormat(kind.format).bitsPerPixel() + 7) / 8);
}

// The next row of the pass into `row`; false when libpng fails.
bool readRow(PngRead& read, uchar* row)
{
    if (setjmp(png_jmpbuf(read.png)) != 0)
        return false;
    png_read_row(read.png, row, nullptr);
    return true;
}

// The picture's kind, with a read of it open.
bool kindOf(const PictureData& data, PngRead& read, Kind& kind)
{
    return data.read(0, 8) == "\x89PNG\r\n\x1a\n" && open(read, data, kind);
}

// A picture not interlaced: its rows as libpng decodes them.
class Rows : public RowSource {
public:
    Rows(const PictureData& data, const Kind& kind) : m_data(data), m_kind(kind) {}

    bool open()
    {
        if (!pngrows::open(m_read, m_data, m_kind))
            return false;
        holds = 4 * rowBytes() + 256 * 1024; // its rows, libpng's and zlib's state
        return true;
    }

    bool nextRow(uchar* line) override { return readRow(m_read, line); }

private:
    PictureData m_data;
    Kind m_kind;
    PngRead m_read;
};

// An interlaced picture: a window of its rows at a time, each window a pass over its whole data, the rows of the
// passes that fall outside the window put in a row of scratch.
class InterlacedRows : public WindowRows {
public:
    InterlacedRows(const PictureData& data, const Kind& kind) : m_data(data), m_kind(kind) {}

    bool open(qint64 window)
    {
        if (!makeWindow(window))
            return false;
        m_scratch.resize(size_t(rowBytes()));
        holds += 4 * rowBytes() + 256 * 1024;
        return true;
    }

protected:
    bool fill(QImage& window, int first) override
    {
        PngRead read;
        Kind again = m_kind;
        if (!pngrows::open(read, m_data, again))
            return false;
        const int last = first + window.height();
        window.fill(0);
        for (int pass = 0; pass < read.passes; ++pass)
            for (int y = 0; y < size.height(); ++y)
                if (!readRow(read, y >= first && y < last ? window.scanLine(y - first) : m_scratch.data()))
                    return false;
        return true;
    }

private:
    PictureData m_data;
    Kind m_kind;
    std::vector<uchar> m_scratch;
};

template<typename Source>
void describe(Source& source, const Kind& kind)
{
    source.size = kind.size;
    source.format = kind.format;
    source.colours = kind.colours;
    source.dotsPerMeterX = kind.dotsPerMeterX;
    source.dotsPerMeterY = kind.dotsPerMeterY;
}

} // namespace pngrows

std::unique_ptr<RowSource> pngRowsOf(const PictureData& data, qint64 window)
{
    using namespace pngrows;
    Kind kind;
    {
        PngRead read;
        if (!kindOf(data, read, kind))
            return nullptr;
    }
    if (kind.interlaced) {
        auto rows = std::make_unique<InterlacedRows>(data, kind);
        describe(*rows, kind);
        return rows->open(window) ? std::move(rows) : nullptr;
    }
    auto rows = std::make_unique<Rows>(data, kind);
    describe(*rows, kind);
    return rows->open() ? std::move(rows) : nullptr;
}

} // namespace pictures

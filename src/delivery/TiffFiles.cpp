/*
 * Reads the depth and compression of TIFF files and rewrites one-bit TIFFs as CCITT Group 4, all
 * through libtiff. WriteTiffGroup4 first loads the source's first page into a BitPage, closes the
 * source, and then writes the page through ReplaceFileWith. Strip files are copied row by row and
 * inverted when they are min-is-black; tiled files are decoded through RGBA and thresholded. Both
 * entry points open files through openTiff, which silences libtiff's message handlers once per
 * process.
 */
#include "delivery/TiffFiles.h"

#include "common/FileFunctions.h"

#include <QFile>

#include <memory>
#include <mutex>
#include <vector>

#include <tiffio.h>
#include <unistd.h>

namespace {

// libtiff reports to the standard error stream unless told otherwise; the callers give their own messages.
void quietLibtiff()
{
    // call_once resets the handlers a single time, even when several threads open files at once.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
    });
}

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffClose>;

TiffPtr openTiff(const QString& path, const char* mode)
{
    quietLibtiff();
    // QFile::encodeName gives the path in the local 8-bit file-name encoding that TIFFOpen takes.
    // A null TiffPtr means the open failed.
    return TiffPtr(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

// A one-bit page in memory: rows of packed bits, most significant bit first, 1 = black.
struct BitPage {
    quint32 width = 0;
    quint32 height = 0;
    qsizetype rowBytes = 0;
    std::vector<quint8> bits;
    bool hasResolution = false;
    float xResolution = 0;
    float yResolution = 0;
    quint16 resolutionUnit = RESUNIT_INCH;
};

// Copies the first rowBytes bytes of each scanline, dropping any padding beyond them. A scanline
// shorter than rowBytes is refused before anything is read. With blackIsZero each byte is inverted
// so that 1 means black; for example, 0xF0 becomes 0x0F.
bool readStrips(TIFF* in, BitPage& page, bool blackIsZero)
{
    const tmsize_t scanline = TIFFScanlineSize(in);
    if (scanline < page.rowBytes)
        return false;
    std::vector<quint8> row(size_t(scanline), 0);
    for (quint32 y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(in, row.data(), y, 0) < 0)
            return false;
        quint8* out = page.bits.data() + qsizetype(y) * page.rowBytes;
        for (qsizetype i = 0; i < page.rowBytes; ++i)
            out[i] = blackIsZero ? quint8(~row[size_t(i)]) : row[size_t(i)];
    }
    return true;
}

// Tiled files: through libtiff's RGBA reader, dark pixels black.
bool readRgba(TIFF* in, BitPage& page)
{
    // The buffer holds width × height pixels, asked for top-left first, so buffer row y is page
    // row y.
    std::vector<uint32_t> rgba(size_t(page.width) * page.height);
    if (!TIFFReadRGBAImageOriented(in, page.width, page.height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        return false;
    for (quint32 y = 0; y < page.height; ++y) {
        quint8* out = page.bits.data() + qsizetype(y) * page.rowBytes;
        for (quint32 x = 0; x < page.width; ++x) {
            const uint32_t p = rgba[size_t(y) * page.width + x];
            // The weights are 30, 59 and 11 percent. Pure red (255, 0, 0) gives 76, which is below
            // 128, so it becomes black.
            const int grey = (int(TIFFGetR(p)) * 30 + int(TIFFGetG(p)) * 59 + int(TIFFGetB(p)) * 11) / 100;
            if (grey < 128)
                out[x / 8] |= quint8(0x80 >> (x % 8));
        }
    }
    return true;
}

} // namespace

// Only the Group 4 code counts; any other CCITT compression gives false.
bool TiffFileInfo::isGroup4() const
{
    return compression == COMPRESSION_CCITTFAX4;
}

TiffFileInfo ReadTiffInfo(const QString& path)
{
    // When the open fails, the info is returned with ok still false.
    TiffFileInfo info;
    const TiffPtr in = openTiff(path, "r");
    if (!in)
        return info;
    // These starting values are only overwritten by TIFFGetFieldDefaulted's tag or default values.
    quint16 bits = 1;
    quint16 samples = 1;
    quint16 compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_COMPRESSION, &compression);
    info.ok = true;
    // For example, 8-bit RGB gives 24 and a one-bit fax page gives 1.
    info.bitsPerPixel = int(bits) * int(samples);
    info.compression = compression;
    return info;
}

bool WriteTiffGroup4(const QString& source, const QString& target, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    BitPage page;
    {
        const TiffPtr in = openTiff(source, "r");
        if (!in)
            return fail(QStringLiteral("TIFFファイルを読み込めません。"));
        quint16 bits = 1;
        quint16 samples = 1;
        // Starting at min-is-white means a file without the tag is copied unchanged, with 0 read
        // as white.
        quint16 photometric = PHOTOMETRIC_MINISWHITE;
        TIFFGetFieldDefaulted(in.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(in.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(in.get(), TIFFTAG_PHOTOMETRIC, &photometric);
        // One bit with one sample passes. One bit with three samples, or 8 bits with one sample,
        // is refused.
        if (bits * samples != 1)
            return fail(QStringLiteral("1ビットのTIFFファイルではありません。"));
        if (!TIFFGetField(in.get(), TIFFTAG_IMAGEWIDTH, &page.width)
            || !TIFFGetField(in.get(), TIFFTAG_IMAGELENGTH, &page.height) || page.width == 0 || page.height == 0)
            return fail(QStringLiteral("TIFFファイルの大きさを読み取れません。"));
        // Rows are rounded up to whole bytes; for example, a width of 1700 gives 213 bytes.
        page.rowBytes = (qsizetype(page.width) + 7) / 8;
        // The page starts zero-filled (all white), so readRgba only has to set the black bits.
        page.bits.assign(size_t(page.rowBytes) * page.height, 0);
        // The resolution is kept only when both X and Y are present.
        page.hasResolution = TIFFGetField(in.get(), TIFFTAG_XRESOLUTION, &page.xResolution)
            && TIFFGetField(in.get(), TIFFTAG_YRESOLUTION, &page.yResolution);
        TIFFGetFieldDefaulted(in.get(), TIFFTAG_RESOLUTIONUNIT, &page.resolutionUnit);
        // Tiled files go through RGBA decoding, which turns colours into pixels itself, so the
        // photometric tag is not passed to it.
        const bool ok = TIFFIsTiled(in.get()) ? readRgba(in.get(), page)
                                              : readStrips(in.get(), page, photometric == PHOTOMETRIC_MINISBLACK);
        if (!ok)
            return fail(QStringLiteral("TIFFファイルを読み込めません。"));
    }
    const bool written = ReplaceFileWith(target, [&page](QFile& newFile) {
        // libtiff closes the descriptor it is given: it gets a duplicate of the new file's.
        quietLibtiff();
        const int fd = ::dup(newFile.handle());
        if (fd < 0)
            return false;
        const TiffPtr out(TIFFFdOpen(fd, QFile::encodeName(newFile.fileName()).constData(), "w"));
        // When the open fails, the duplicate descriptor is closed here; after a successful open,
        // TiffPtr's TIFFClose closes it.
        if (!out) {
            ::close(fd);
            return false;
        }
        TIFF* t = out.get();
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, quint16(1));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, quint16(1));
        TIFFSetField(t, TIFFTAG_COMPRESSION, quint16(COMPRESSION_CCITTFAX4));
        // Min-is-white matches the page's bits, where 1 is black, so rows are written exactly as
        // held.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, quint16(PHOTOMETRIC_MINISWHITE));
        TIFFSetField(t, TIFFTAG_FILLORDER, quint16(FILLORDER_MSB2LSB));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, quint16(PLANARCONFIG_CONTIG));
        // Rows per strip equal to the height gives one strip.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, page.height);
        if (page.hasResolution) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, page.xResolution);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, page.yResolution);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, page.resolutionUnit);
        }
        // Any scanline that fails stops the write with false.
        for (quint32 y = 0; y < page.height; ++y)
            if (TIFFWriteScanline(t, page.bits.data() + qsizetype(y) * page.rowBytes, y, 0) < 0)
                return false;
        // TIFFWriteDirectory completes the page, and a nonzero result means success.
        return TIFFWriteDirectory(t) != 0;
    });
    return written ? true : fail(QStringLiteral("TIFFファイルを書き込めません。"));
}

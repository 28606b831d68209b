/*
 * Encodes a QImage as a one-page TIFF with CCITT Group 4 compression, and checks whether bytes
 * hold such a file, entirely in memory through libtiff. openMemory hands libtiff a MemoryFile
 * along with read, write, seek and size procedures that work on it, plus silent error and warning
 * handlers. Encode converts the image to 1 bit, writes the tags and every row, and returns the
 * bytes; any failure throws the same AppError. IsG4 opens the bytes for reading and checks
 * compression, bit depth and sample count.
 */
#include "imaging/TiffG4.h"

#include "common/Errors.h"

#include <tiffio.h>

#include <cstring>
#include <vector>

namespace TiffG4 {

namespace {

// libtiff reads and writes through these procedures on a byte array held in memory.
struct MemoryFile {
    // Grows as libtiff writes.
    QByteArray data;
    // The current offset; a seek may leave it past the end of data.
    qint64 position = 0;
};

MemoryFile* memory(thandle_t handle)
{
    return static_cast<MemoryFile*>(handle);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile* m = memory(handle);
    // Reads only what remains: with 100 bytes, position 90 and a request for 32, it copies 10; at
    // or past the end it copies 0.
    const qint64 n = qBound<qint64>(0, qint64(m->data.size()) - m->position, qint64(size));
    if (n > 0)
        std::memcpy(buffer, m->data.constData() + m->position, size_t(n));
    m->position += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile* m = memory(handle);
    // A write beyond the end, even after a seek past it, first enlarges the array to hold the
    // whole write.
    if (m->position + size > m->data.size())
        m->data.resize(m->position + size);
    std::memcpy(m->data.data() + m->position, buffer, size_t(size));
    m->position += size;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile* m = memory(handle);
    qint64 target = qint64(offset);
    // SEEK_SET uses the offset as it is.
    if (whence == SEEK_CUR)
        target += m->position;
    else if (whence == SEEK_END)
        target += m->data.size();
    // A negative target is reported as -1 and the position stays unchanged.
    if (target < 0)
        return toff_t(-1);
    m->position = target;
    return toff_t(target);
}

int closeProc(thandle_t)
{
    // Closing frees nothing: the MemoryFile belongs to the caller, so Encode can still return its
    // data after TIFFClose.
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(memory(handle)->data.size());
}

int mapProc(thandle_t, void**, toff_t*)
{
    // Returning 0 refuses memory mapping, so libtiff reads through readProc.
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages stay with the handle that raised them (no process-wide handler): the caller's AppError says
// what went wrong.
int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    // Returning 1 marks the message as handled, so libtiff calls no global handler.
    return 1;
}

TIFF* openMemory(MemoryFile& file, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TIFF* tiff = TIFFClientOpenExt("memory", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   mapProc, unmapProc, options);
    // The options are needed only by the open call itself.
    TIFFOpenOptionsFree(options);
    return tiff;
}

AppError encodeError()
{
    return AppError(321, QStringLiteral("ファイル形式が無効です。"), QStringLiteral("TIFF G4"));
}

} // namespace

QByteArray Encode(const QImage& image)
{
    if (image.isNull())
        throw encodeError();
    // ThresholdDither | AvoidDither makes each pixel plain black or white by threshold, with no
    // dither pattern.
    const QImage mono = image.format() == QImage::Format_Mono
        ? image
        : image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
    if (mono.isNull())
        throw encodeError();
    // The colour of index 1 decides whether a set bit is black (min-is-white) or must be inverted.
    const QList<QRgb> table = mono.colorTable();
    // Example: a table of {black, white} gives gray 255 for index 1 against 0 for index 0, so
    // setIsBlack is false and every byte is inverted; a table of fewer than two entries is taken
    // as set-is-black.
    const bool setIsBlack = table.size() < 2 || qGray(table.value(1)) < qGray(table.value(0));

    MemoryFile file;
    TIFF* tiff = openMemory(file, "w");
    if (!tiff)
        throw encodeError();
    const int width = mono.width();
    const int height = mono.height();
    // ROWSPERSTRIP equal to the height puts the whole image into one strip.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width))
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height))
        && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(1))
        && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1))
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX4))
        && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE))
        && TIFFSetField(tiff, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB))
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG))
        && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    // Resolution is written only when the image has one; 0.0254 metres per inch turns 3780 dots
    // per metre into about 96 dpi.
    if (ok && mono.dotsPerMeterX() > 0 && mono.dotsPerMeterY() > 0) {
        ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(mono.dotsPerMeterX() * 0.0254))
            && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(mono.dotsPerMeterY() * 0.0254))
            && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
    // Example: width 10 needs 2 bytes; only these are copied from the 32-bit-aligned QImage row.
    const int bytesPerLine = (width + 7) / 8;
    std::vector<uchar> line(static_cast<size_t>(bytesPerLine));
    for (int y = 0; ok && y < height; ++y) {
        const uchar* source = mono.constScanLine(y);
        for (int i = 0; i < bytesPerLine; ++i)
            line[size_t(i)] = setIsBlack ? source[i] : uchar(~source[i]);
        // TIFFWriteScanline returns -1 on error, which ends the loop.
        ok = TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    // The handle is closed on failure too, before the exception is thrown.
    TIFFClose(tiff);
    if (!ok)
        throw encodeError();
    return file.data;
}

bool IsG4(const QByteArray& bytes)
{
    // The file is only read, so nothing is written into this MemoryFile.
    MemoryFile file{bytes, 0};
    TIFF* tiff = openMemory(file, "r");
    if (!tiff)
        return false;
    uint16_t compression = 0;
    uint16_t bits = 0;
    // TIFFGetFieldDefaulted fills in the default sample count when the tag is absent, whereas
    // compression and bits stay 0 if their tags are missing, which fails the check.
    uint16_t samples = 1;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFClose(tiff);
    // Only the first directory is examined.
    return compression == COMPRESSION_CCITTFAX4 && bits == 1 && samples == 1;
}

} // namespace TiffG4

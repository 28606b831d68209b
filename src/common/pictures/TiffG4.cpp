#include "common/TiffG4.h"

#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/pictures/PictureChecks.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>

#include <tiffio.h>

namespace TiffG4 {

namespace {

// The largest strip decoded at once to be judged; a larger one is decoded a row at a time.
constexpr qint64 kWholePiece = 16 * 1024 * 1024;

// libtiff's messages stay with the handle that raised them (no process-wide handler).
int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct OpenOptions {
    OpenOptions() : options(TIFFOpenOptionsAlloc())
    {
        TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    }
    ~OpenOptions() { TIFFOpenOptionsFree(options); }
    OpenOptions(const OpenOptions&) = delete;
    OpenOptions& operator=(const OpenOptions&) = delete;
    TIFFOpenOptions* options;
};

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffClose>;

// libtiff reads and writes through these procedures on a byte array held in memory.
struct MemoryFile {
    QByteArray data;
    qint64 position = 0;
};

MemoryFile* memory(thandle_t handle)
{
    return static_cast<MemoryFile*>(handle);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile* m = memory(handle);
    const qint64 n = qBound<qint64>(0, qint64(m->data.size()) - m->position, qint64(size));
    if (n > 0)
        std::memcpy(buffer, m->data.constData() + m->position, size_t(n));
    m->position += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile* m = memory(handle);
    if (m->position + size > m->data.size())
        m->data.resize(m->position + size);
    std::memcpy(m->data.data() + m->position, buffer, size_t(size));
    m->position += size;
    return size;
}

// The position a seek of libtiff's asks for, from `position` in data of `size` bytes (-1: before its start).
qint64 seekedTo(qint64 position, qint64 size, toff_t offset, int whence)
{
    qint64 target = qint64(offset);
    if (whence == SEEK_CUR)
        target += position;
    else if (whence == SEEK_END)
        target += size;
    return target < 0 ? -1 : target;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile* m = memory(handle);
    const qint64 target = seekedTo(m->position, m->data.size(), offset, whence);
    if (target < 0)
        return toff_t(-1);
    m->position = target;
    return toff_t(target);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(memory(handle)->data.size());
}

int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

TiffPtr openMemory(MemoryFile& file, const char* mode)
{
    const OpenOptions o;
    return TiffPtr(TIFFClientOpenExt("memory", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                     unmapProc, o.options));
}

// A TIFF file opened by name for reading, never mapped ("m"): libtiff maps a file it reads by default, and a read of
// a mapped page that fails (a bad sector, a card pulled out) would end the program instead of failing the read.
TiffPtr openTiff(const QString& path)
{
    const OpenOptions o;
    return TiffPtr(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", o.options));
}

Info infoOf(TIFF* tiff)
{
    Info info;
    if (!tiff)
        return info;
    quint16 bits = 1;
    quint16 samples = 1;
    quint16 compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    info.ok = true;
    info.bitsPerPixel = int(bits) * int(samples);
    info.compression = compression;
    return info;
}

// The most bytes one coded byte of a strip or tile can decode to, by its compression: stored bytes as they are,
// PackBits 128 (a run of 128 in two bytes), deflate 1032 (its longest match in under two bits), LZW 4096 (a code of
// 9 bits or more stands for at most 4096 bytes), JPEG 1024 (a block of 64 samples in no less than two bits, four
// to a sample at the most), the fax codings a bit per row of any width (taken as 65536 bytes, a blank row of half
// a million pixels); other codings the same.
quint64 mostDecodedPerCodedByte(quint16 compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 128;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG: return 1024;
    default: return 65536;
    }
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

    void resize(quint32 w, quint32 h)
    {
        width = w;
        height = h;
        rowBytes = (qsizetype(w) + 7) / 8;
        bits.assign(size_t(rowBytes) * h, 0);
    }
    quint8* row(quint32 y) { return bits.data() + qsizetype(y) * rowBytes; }
    const quint8* row(quint32 y) const { return bits.data() + qsizetype(y) * rowBytes; }
};

bool readStrips(TIFF* in, BitPage& page, bool blackIsZero)
{
    const tmsize_t scanline = TIFFScanlineSize(in);
    if (scanline < page.rowBytes)
        return false;
    std::vector<quint8> row(size_t(scanline), 0);
    for (quint32 y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(in, row.data(), y, 0) < 0)
            return false;
        quint8* out = page.row(y);
        for (qsizetype i = 0; i < page.rowBytes; ++i)
            out[i] = blackIsZero ? quint8(~row[size_t(i)]) : row[size_t(i)];
    }
    return true;
}

// Tiled files: through libtiff's RGBA reader a row of tiles at a time, dark pixels black.
bool readRgba(TIFF* in, BitPage& page, std::vector<uint32_t>& band, quint32 bandRows)
{
    char message[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(in, message) || !TIFFRGBAImageBegin(&image, in, 1, message))
        return false;
    image.req_orientation = ORIENTATION_TOPLEFT;
    bool ok = true;
    for (quint32 top = 0; ok && top < page.height; top += bandRows) {
        const quint32 rows = std::min(bandRows, page.height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        ok = TIFFRGBAImageGet(&image, band.data(), page.width, rows) != 0;
        for (quint32 y = 0; ok && y < rows; ++y) {
            quint8* out = page.row(top + y);
            const uint32_t* from = band.data() + size_t(y) * page.width;
            for (quint32 x = 0; x < page.width; ++x) {
                const uint32_t p = from[x];
                const int grey = (int(TIFFGetR(p)) * 30 + int(TIFFGetG(p)) * 59 + int(TIFFGetB(p)) * 11) / 100;
                if (grey < 128)
                    out[x / 8] |= quint8(0x80 >> (x % 8));
            }
        }
    }
    TIFFRGBAImageEnd(&image);
    return ok;
}

// The first page of a one-bit TIFF file; an empty text, else why it cannot be read (kTooLargePictureText where it
// needs more memory than this machine can give).
QString readPage(const QString& path, BitPage& page)
{
    const TiffPtr in = openTiff(path);
    if (!in)
        return QStringLiteral("TIFFファイルを読み込めません。");
    TIFF* t = in.get();
    if (infoOf(t).bitsPerPixel != 1)
        return QStringLiteral("1ビットのTIFFファイルではありません。");
    quint16 photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    quint32 width = 0;
    quint32 height = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height) || width == 0
        || height == 0)
        return QStringLiteral("TIFFファイルの大きさを読み取れません。");
    // The page, and for tiles a row of them in colour as libtiff reads them (a tile of it besides), within the
    // reader's bound.
    const qint64 pageBytes = (qint64(width) + 7) / 8 * qint64(height);
    quint32 bandRows = 0;
    if (TIFFIsTiled(t) && (!TIFFGetField(t, TIFFTAG_TILELENGTH, &bandRows) || bandRows == 0))
        return QStringLiteral("TIFFファイルを読み込めません。");
    bandRows = std::min(bandRows, height);
    const qint64 bandBytes = qint64(width) * bandRows * 4 + (TIFFIsTiled(t) ? qint64(TIFFTileSize64(t)) : 0);
    pictures::DecodeMemory memory;
    if (!memory.claimBounded(pageBytes + bandBytes))
        return kTooLargePictureText;
    std::vector<uint32_t> band;
    try {
        page.resize(width, height);
        band.resize(size_t(width) * bandRows);
    } catch (const std::bad_alloc&) {
        return kTooLargePictureText;
    }
    page.hasResolution = TIFFGetField(t, TIFFTAG_XRESOLUTION, &page.xResolution)
        && TIFFGetField(t, TIFFTAG_YRESOLUTION, &page.yResolution);
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &page.resolutionUnit);
    bool ok = false;
    try {
        ok = TIFFIsTiled(t) ? readRgba(t, page, band, bandRows) : readStrips(t, page, photometric == PHOTOMETRIC_MINISBLACK);
    } catch (const std::bad_alloc&) {
        return kTooLargePictureText;
    }
    return ok ? QString() : QStringLiteral("TIFFファイルを読み込めません。");
}

// The page as a single-page G4 TIFF; empty when libtiff refuses it.
QByteArray encodePage(const BitPage& page)
{
    MemoryFile file;
    {
        const TiffPtr out = openMemory(file, "w");
        if (!out)
            return {};
        TIFF* t = out.get();
        bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.height)
            && TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, quint16(1))
            && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, quint16(1))
            && TIFFSetField(t, TIFFTAG_COMPRESSION, quint16(COMPRESSION_CCITTFAX4))
            && TIFFSetField(t, TIFFTAG_PHOTOMETRIC, quint16(PHOTOMETRIC_MINISWHITE))
            && TIFFSetField(t, TIFFTAG_FILLORDER, quint16(FILLORDER_MSB2LSB))
            && TIFFSetField(t, TIFFTAG_PLANARCONFIG, quint16(PLANARCONFIG_CONTIG))
            && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, page.height);
        if (ok && page.hasResolution)
            ok = TIFFSetField(t, TIFFTAG_XRESOLUTION, page.xResolution)
                && TIFFSetField(t, TIFFTAG_YRESOLUTION, page.yResolution)
                && TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, page.resolutionUnit);
        // libtiff's scan-line writer takes a non-const buffer.
        std::vector<quint8> line(size_t(page.rowBytes));
        for (quint32 y = 0; ok && y < page.height; ++y) {
            std::memcpy(line.data(), page.row(y), line.size());
            ok = TIFFWriteScanline(t, line.data(), y, 0) >= 0;
        }
        if (!ok || !TIFFWriteDirectory(t))
            return {};
    }
    return file.data;
}

AppError encodeError()
{
    return AppError(321, QStringLiteral("ファイル形式が無効です。"), QStringLiteral("TIFF G4"));
}

} // namespace

bool Info::isGroup4() const
{
    return compression == COMPRESSION_CCITTFAX4;
}

Info ReadInfo(const QString& path)
{
    return infoOf(openTiff(path).get());
}

bool IsG4(const QByteArray& bytes)
{
    MemoryFile file{bytes, 0};
    const Info info = infoOf(openMemory(file, "r").get());
    return info.ok && info.isGroup4() && info.bitsPerPixel == 1;
}

Decoding DecodeWhole(const pictures::PictureData& tiff)
{
    const pictures::TiffOpened in(tiff);
    if (!in.get())
        return Decoding::Damaged;
    TIFF* t = in.get();
    const quint64 fileSize = quint64(tiff.size());
    do {
        const bool tiled = TIFFIsTiled(t);
        const quint32 pieces = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
        if (pieces == 0)
            return Decoding::Damaged;
        quint16 compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
        const quint64 most = mostDecodedPerCodedByte(compression);
        quint32 rowsPerStrip = 0;
        quint32 height = 0;
        TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        // Every piece lies in the file and decodes to no more than its coded bytes can hold: a header claiming a
        // larger picture than its data can make is damage, found before anything is allocated for it.
        quint64 largest = 0;
        for (quint32 i = 0; i < pieces; ++i) {
            const quint64 offset = TIFFGetStrileOffset(t, i);
            const quint64 coded = TIFFGetStrileByteCount(t, i);
            quint64 decoded = tiled ? TIFFTileSize64(t) : TIFFStripSize64(t);
            if (!tiled && rowsPerStrip > 0 && height > 0) {
                const quint32 perPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
                const quint32 strip = perPlane > 0 ? i % perPlane : 0;
                const quint64 first = quint64(strip) * rowsPerStrip;
                if (first < height)
                    decoded = TIFFVStripSize64(t, quint32(std::min<quint64>(rowsPerStrip, height - first)));
            }
            if (coded == 0 || decoded == 0 || offset > fileSize || coded > fileSize - offset || decoded / most > coded)
                return Decoding::Damaged;
            largest = std::max(largest, decoded);
        }
        if (largest > quint64(std::numeric_limits<tmsize_t>::max()))
            return Decoding::Damaged;
        // Strips larger than a piece decoded at once are decoded a row at a time (a page of one strip, a blank fax
        // page of a few kilobytes that stands for gigabytes): a row's buffer. Else the buffer of the largest piece.
        const bool byRows = !tiled && largest > quint64(kWholePiece);
        const qint64 buffered = byRows ? qint64(TIFFScanlineSize64(t)) : qint64(largest);
        pictures::DecodeMemory memory;
        if (buffered <= 0 || !memory.claimBounded(buffered + tiff.heldBytes()))
            return Decoding::TooLarge;
        std::vector<char> buffer;
        try {
            buffer.resize(size_t(buffered));
        } catch (const std::bad_alloc&) {
            return Decoding::TooLarge;
        }
        if (byRows) {
            quint16 planar = PLANARCONFIG_CONTIG;
            quint16 samples = 1;
            TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
            TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
            const quint16 planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
            for (quint16 s = 0; s < planes; ++s)
                for (quint32 y = 0; y < height; ++y)
                    if (TIFFReadScanline(t, buffer.data(), y, s) < 0)
                        return Decoding::Damaged;
        } else {
            for (quint32 i = 0; i < pieces; ++i) {
                const tmsize_t got = tiled ? TIFFReadEncodedTile(t, i, buffer.data(), tmsize_t(largest))
                                           : TIFFReadEncodedStrip(t, i, buffer.data(), tmsize_t(largest));
                if (got < 0)
                    return Decoding::Damaged;
            }
        }
    } while (TIFFReadDirectory(t));
    return Decoding::Whole;
}

namespace {

Dates datesOf(const pictures::PictureData& data)
{
    Dates dates;
    const pictures::TiffOpened in(data);
    TIFF* t = in.get();
    if (!t)
        return dates;
    const auto text = [t](ttag_t tag) {
        const char* value = nullptr;
        return TIFFGetField(t, tag, &value) && value ? QString::fromLatin1(value) : QString();
    };
    dates.image = text(TIFFTAG_DATETIME);
    toff_t exif = 0;
    if (TIFFGetField(t, TIFFTAG_EXIFIFD, &exif) && TIFFReadEXIFDirectory(t, exif))
        dates.original = text(EXIFTAG_DATETIMEORIGINAL);
    dates.ok = data.readError() == 0;
    return dates;
}

} // namespace

Dates ReadDates(int fd, const ReadFaultAt& fault)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return datesOf(pictures::PictureData(fd, qint64(st.st_size), fault));
}

Dates ReadDates(const QByteArray& tiff)
{
    return datesOf(pictures::PictureData(tiff));
}

QByteArray Encode(const QImage& image)
{
    if (image.isNull())
        throw encodeError();
    const QImage mono = image.format() == QImage::Format_Mono
        ? image
        : image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
    if (mono.isNull())
        throw encodeError();
    // The colour of index 1 decides whether a set bit is black (min-is-white) or must be inverted.
    const QList<QRgb> table = mono.colorTable();
    const bool setIsBlack = table.size() < 2 || qGray(table.value(1)) < qGray(table.value(0));

    BitPage page;
    page.resize(quint32(mono.width()), quint32(mono.height()));
    if (mono.dotsPerMeterX() > 0 && mono.dotsPerMeterY() > 0) {
        page.hasResolution = true;
        page.xResolution = float(mono.dotsPerMeterX() * 0.0254);
        page.yResolution = float(mono.dotsPerMeterY() * 0.0254);
        page.resolutionUnit = RESUNIT_INCH;
    }
    for (quint32 y = 0; y < page.height; ++y) {
        const uchar* source = mono.constScanLine(int(y));
        quint8* out = page.row(y);
        for (qsizetype i = 0; i < page.rowBytes; ++i)
            out[i] = setIsBlack ? source[i] : uchar(~source[i]);
    }
    const QByteArray bytes = encodePage(page);
    if (bytes.isEmpty())
        throw encodeError();
    return bytes;
}

QByteArray Rewritten(const QString& source, QString* reason)
{
    BitPage page;
    QString why = readPage(source, page);
    const QByteArray bytes = why.isEmpty() ? encodePage(page) : QByteArray();
    if (bytes.isEmpty() && why.isEmpty())
        why = QStringLiteral("TIFFファイルを書き込めません。");
    if (reason && !why.isEmpty())
        *reason = why;
    return bytes;
}

bool Rewrite(const QString& source, const QString& target, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QString why;
    const QByteArray bytes = Rewritten(source, &why);
    if (bytes.isEmpty())
        return fail(why);
    FileWriteFailure failure;
    if (!bytes.isEmpty()
        && ReplaceFileWith(
            target, [&bytes](QFile& newFile) { return newFile.write(bytes) == bytes.size(); }, &failure))
        return true;
    return fail(failure.reasonOr(target, QStringLiteral("TIFFファイルを書き込めません。")));
}

} // namespace TiffG4

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace tiffdata {

// libtiff reads through these procedures on a picture's data, where it is held or where it stands in its file.
struct DataFile {
    const PictureData* data = nullptr;
    qint64 position = 0;
};

DataFile* dataFile(thandle_t handle)
{
    return static_cast<DataFile*>(handle);
}

tmsize_t readData(thandle_t handle, void* buffer, tmsize_t size)
{
    DataFile* f = dataFile(handle);
    const qint64 n = f->data->read(f->position, static_cast<char*>(buffer), qint64(size));
    if (n < 0)
        return tmsize_t(-1);
    f->position += n;
    return tmsize_t(n);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return tmsize_t(-1);
}

toff_t seekData(thandle_t handle, toff_t offset, int whence)
{
    DataFile* f = dataFile(handle);
    const qint64 target = TiffG4::seekedTo(f->position, f->data->size(), offset, whence);
    if (target < 0)
        return toff_t(-1);
    f->position = target;
    return toff_t(target);
}

toff_t sizeOfData(thandle_t handle)
{
    return toff_t(dataFile(handle)->data->size());
}

} // namespace tiffdata

struct TiffOpened::Open {
    tiffdata::DataFile file;
    TiffG4::TiffPtr tiff;
};

TiffOpened::TiffOpened(const PictureData& data) : m(std::make_unique<Open>())
{
    using namespace TiffG4;
    using namespace tiffdata;
    m->file.data = &data;
    // libtiff's own buffers (the tables of strips, a strip's coded bytes) stay within what a file of this size can
    // need (a table entry per coded byte at most), and within the reader's bound where the file is read where it
    // stands and may be larger.
    const OpenOptions o;
    const tmsize_t most = std::clamp<tmsize_t>(tmsize_t(data.size()) * 16, 16 << 20,
                                               std::max<tmsize_t>(16 << 20, tmsize_t(pictureMemoryBound())));
    TIFFOpenOptionsSetMaxSingleMemAlloc(o.options, most);
    m->tiff = TiffPtr(TIFFClientOpenExt("picture", "rm", &m->file, readData, writeNothing, seekData, closeProc,
                                        sizeOfData, mapProc, unmapProc, o.options));
}

TiffOpened::~TiffOpened() = default;

tiff* TiffOpened::get() const
{
    return m->tiff.get();
}

} // namespace pictures

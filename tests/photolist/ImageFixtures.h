#pragma once
// Small image files made in the tests: JPEGs with a chosen Exif date or orientation (written with Exiv2), PNGs
// with and without alpha or with an eXIf chunk, GIFs, TGAs and a tiled TIFF written by hand, and damaged copies: cut
// short, padded, random bytes; and what else may stand at a picture's name (a FIFO, a device, a folder, a link out
// of the album, a picture of each type cut short, a tiled TIFF Qt's reader refuses).
#include "common/PictureFileCheck.h"

#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include "../support/DrawingFiles.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

namespace fixtures {

// An image whose upper half is red and lower half blue, each with a fine texture of its own hue so that the JPEG
// has real data.
inline QImage twoColourImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int shade = ((x * 7 + y * 13) % 5) * 8;
            image.setPixel(x, y, y < height / 2 ? qRgb(220 - shade, 20, 20) : qRgb(20, 20, 220 - shade));
        }
    }
    return image;
}

inline QByteArray encode(const QImage& image, const char* format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Whether `bytes` are a whole JPEG stream (its walk reaches the end-of-image marker, whatever follows).
inline bool wholeJpeg(const QByteArray& bytes)
{
    JpegStructure jpeg;
    jpeg.feed(bytes.constData(), bytes.size());
    return jpeg.whole();
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline void writeImage(const QString& path, const QImage& image, const char* format)
{
    write(path, encode(image, format));
}

// Writes Exif tags into an existing image file.
inline void setExif(const QString& path, const char* key, const std::string& value)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()[key] = value;
    image->writeMetadata();
}

// Writes an XMP packet into an existing JPEG file as it stands: through Exiv2 when it is a packet Exiv2 takes, as a
// segment of its own right after the start of the file otherwise (a packet that is not well-formed).
inline void setXmpPacket(const QString& path, const QString& packet)
{
    if (packet.startsWith(QLatin1String("<?xpacket"))) {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->setXmpPacket(packet.toStdString());
        image->writeXmpFromPacket(true);
        image->writeMetadata();
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));
    const QByteArray body = QByteArray("http://ns.adobe.com/xap/1.0/") + '\0' + packet.toUtf8();
    QByteArray segment("\xFF\xE1");
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    segment += body;
    bytes.insert(2, segment);
    write(path, bytes);
}

inline void setOrientation(const QString& path, uint16_t orientation)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = orientation;
    image->writeMetadata();
}

// A PNG of `image` whose Exif orientation is held in an eXIf chunk, as a phone writes it (made here by hand: the
// metadata library of this platform reads that chunk but does not write it).
// A PNG chunk of `type` holding `data`: its length, type, data and check sum.
inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray chunk = QByteArray(type) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : chunk) {
        crc ^= uchar(b);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    QByteArray length(4, '\0');
    QByteArray sum(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    qToBigEndian(~crc, sum.data());
    return length + chunk + sum;
}

inline QByteArray pngWithExifChunk(const QImage& image, quint16 orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08\0\x01", 10); // big-endian header, the IFD at 8, one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, one value
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray(2 + 4, '\0'); // padding, no next IFD
    QByteArray png = encode(image, "PNG");
    png.insert(png.indexOf("IDAT") - 4, pngChunk("eXIf", tiff)); // before the picture data, as the format asks
    return png;
}

inline void setModified(const QString& path, const QDateTime& time)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// The colour of a thumbnail pixel, for rough comparisons.
inline bool isReddish(QRgb c)
{
    return qRed(c) > 150 && qBlue(c) < 110;
}
inline bool isBluish(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 110;
}
inline bool isWhite(QRgb c)
{
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

// ---- Photo files as damage after the intake leaves them ----------------------------------------------------------

// Bytes of noise from `seed`.
inline QByteArray randomBytes(qsizetype size, unsigned seed = 7)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

// A JPEG of noise of `size` at `quality`, which hardly compresses, as a camera's does (some 60 KB at the default
// size); progressive (several scans) when asked.
inline QByteArray noisyJpeg(bool progressive = false, QSize size = QSize(200, 150), int quality = 90, unsigned seed = 7)
{
    QImage image(size, QImage::Format_RGB32);
    const QByteArray noise = randomBytes(qsizetype(image.sizeInBytes()), seed);
    std::memcpy(image.bits(), noise.constData(), size_t(noise.size()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A whole JPEG with padding after its end marker, as cameras write.
inline QByteArray paddedJpeg()
{
    return noisyJpeg() + QByteArray(4096, '\0');
}

// A JPEG cut short at 20,000 bytes, as an interrupted copy leaves it.
inline QByteArray cutShortJpeg()
{
    return noisyJpeg().left(20000);
}

// ---- Picture types Qt writes no file of, or only some forms of ------------------------------------------------

// Little-endian bytes of `value`.
inline QByteArray le16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}
inline QByteArray le32(quint32 value)
{
    return le16(int(value & 0xFFFF)) + le16(int(value >> 16));
}

// A GIF of `width` × `height` noise pixels in 128 colours on a screen of its size (or of `screen` when given): its
// code size 7 keeps every code a byte, a clear code before every 126 pixels keeps the table from growing.
inline QByteArray gifPicture(int width, int height, QSize screen = QSize())
{
    if (!screen.isValid())
        screen = QSize(width, height);
    QByteArray gif = QByteArray("GIF89a") + le16(screen.width()) + le16(screen.height()) + char(0xF6) + '\0' + '\0';
    for (int i = 0; i < 128; ++i)
        gif += QByteArray(1, char(i * 2)) + char(255 - i * 2) + char(i);
    gif += QByteArray(1, ',') + le16(0) + le16(0) + le16(width) + le16(height) + '\0' + char(7);
    const QByteArray noise = randomBytes(qsizetype(width) * height, 5);
    QByteArray codes;
    for (qsizetype i = 0; i < noise.size(); ++i) {
        if (i % 126 == 0)
            codes += char(128); // clear
        codes += char(uchar(noise[i]) & 0x7F);
    }
    codes += char(129); // end of information
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size()) + block;
    }
    return gif + '\0' + ';';
}

// A TGA of `width` × `height` noise pixels, 24 bits, stored as they are or in run-length packets (runs and raw
// packets in turn); with an image identifier (so that its first bytes are no icon's) and the footer of its second
// version, which Qt's reader asks for.
inline QByteArray tgaPicture(int width, int height, bool runLength = false)
{
    QByteArray tga = QByteArray(1, char(3)) + '\0' + char(runLength ? 10 : 2) + QByteArray(5, '\0') + le16(0) + le16(0)
        + le16(width) + le16(height) + char(24) + char(0x20) + QByteArray("TGA");
    const QByteArray noise = randomBytes(qsizetype(width) * height * 3, 9);
    const qsizetype pixels = qsizetype(width) * height;
    if (!runLength) {
        tga += noise;
    } else {
        for (qsizetype at = 0; at < pixels;) {
            const qsizetype count = std::min<qsizetype>(100, pixels - at);
            if ((at / 100) % 2 == 0)
                tga += char(0x80 | (count - 1)) + noise.mid(at * 3, 3);
            else
                tga += char(count - 1) + noise.mid(at * 3, count * 3);
            at += count;
        }
    }
    return tga + le32(0) + le32(0) + QByteArray("TRUEVISION-XFILE.\0", 18);
}

// A little-endian TIFF of one page with the tags `entries` (tag, type, count, value or offset; SHORT 3, LONG 4),
// their order sorted by the caller, and `data` after them at `dataAt()`.
struct TiffEntry {
    int tag;
    int type;
    quint32 count;
    quint32 value;
};
inline qsizetype tiffDataAt(qsizetype entries)
{
    return 8 + 2 + entries * 12 + 4;
}
inline QByteArray tiffFile(const QList<TiffEntry>& entries, const QByteArray& data)
{
    QByteArray tiff = QByteArray("II*\0", 4) + le32(8) + le16(int(entries.size()));
    for (const TiffEntry& e : entries)
        tiff +=
            le16(e.tag) + le16(e.type) + le32(e.count) + (e.type == 3 ? le16(int(e.value)) + le16(0) : le32(e.value));
    return tiff + le32(0) + data;
}

// A TIFF of 64 × 64 grey pixels of four bits in tiles of 16 × 16, stored as they are: libtiff reads every tile, Qt's
// reader refuses it ("Invalid tile byte count").
inline QByteArray tiledTiff()
{
    const int tiles = 16;
    const quint32 tileBytes = 16 * 16 / 2;
    const qsizetype at = tiffDataAt(11);
    QByteArray offsets;
    QByteArray counts;
    for (int i = 0; i < tiles; ++i) {
        offsets += le32(quint32(at + 2 * tiles * 4 + i * tileBytes));
        counts += le32(tileBytes);
    }
    return tiffFile({{256, 3, 1, 64},
                     {257, 3, 1, 64},
                     {258, 3, 1, 4},
                     {259, 3, 1, 1},
                     {262, 3, 1, 1},
                     {277, 3, 1, 1},
                     {284, 3, 1, 1},
                     {322, 3, 1, 16},
                     {323, 3, 1, 16},
                     {324, 4, tiles, quint32(at)},
                     {325, 4, tiles, quint32(at + tiles * 4)}},
                    offsets + counts + randomBytes(tiles * tileBytes, 3));
}

// ---- What may stand at a picture's name ----------------------------------------------------------------------

enum class AtName {
    Fifo,      // a FIFO nobody writes into
    Device,    // a character device (the null device)
    Folder,    // a folder
    LinkOut,   // a symbolic link to a whole JPEG outside the album's files folder
    JpegCut,   // a JPEG cut short
    PngCut,    // a PNG cut short
    TiffCut,   // a TIFF cut short
    BmpCut,    // a BMP cut short
    GifCut,    // a GIF cut short (Qt's reader fills what is missing)
    TgaCut,    // a TGA cut short (the same)
    TiledTiff, // a whole tiled TIFF that libtiff reads and Qt's reader refuses
};

// Every one of them, and a name for test names.
inline const AtName kEveryAtName[] = {AtName::Fifo,    AtName::Device, AtName::Folder,   AtName::LinkOut,
                                      AtName::JpegCut, AtName::PngCut, AtName::TiffCut,  AtName::BmpCut,
                                      AtName::GifCut,  AtName::TgaCut, AtName::TiledTiff};
inline const char* nameOf(AtName what)
{
    static const char* const names[] = {"Fifo",    "Device", "Folder", "LinkOut", "JpegCut",  "PngCut",
                                        "TiffCut", "BmpCut", "GifCut", "TgaCut",  "TiledTiff"};
    return names[int(what)];
}

// The extension of a file named for `what` where a test chooses the name (a TGA has no signature: it is known by
// its name).
inline QString extensionFor(AtName what)
{
    return what == AtName::TgaCut ? QStringLiteral("TGA") : QStringLiteral("JPG");
}

// A picture of noise of `format`, cut to half its bytes.
inline QByteArray cutPicture(const char* format)
{
    QImage image(200, 150, QImage::Format_RGB32);
    const QByteArray noise = randomBytes(qsizetype(image.sizeInBytes()), 11);
    std::memcpy(image.bits(), noise.constData(), size_t(noise.size()));
    const QByteArray bytes = encode(image, format);
    return bytes.left(bytes.size() / 2);
}

// What the check names for `what` at a picture's name.
inline QString reasonAtName(AtName what)
{
    switch (what) {
    case AtName::Fifo: return QStringLiteral("通常のファイルではありません。(FIFO)");
    case AtName::Device: return QStringLiteral("通常のファイルではありません。(デバイス)");
    case AtName::Folder: return QStringLiteral("通常のファイルではありません。(フォルダ)");
    case AtName::LinkOut: return QStringLiteral("アルバムの外を指すリンクのため、読み込みません。");
    case AtName::TiledTiff: return QStringLiteral("画像を読み込めません。(Unable to read image data)");
    default: return QStringLiteral("写真ファイルが壊れています。");
    }
}

// Puts `what` at `path` in place of what is there. The link leads to a whole JPEG in "outside" beside the album's
// files folder (the folder above the picture's own). False when the system does not let it be made.
inline bool putAtName(const QString& path, AtName what)
{
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    switch (what) {
    case AtName::Fifo: return ::mkfifo(native.constData(), 0600) == 0;
    case AtName::Device: return ::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    case AtName::Folder: return QDir().mkpath(path);
    case AtName::LinkOut: {
        const QString outside = QFileInfo(path).absolutePath() + QStringLiteral("/../../outside");
        QDir().mkpath(outside);
        const QString target = QDir::cleanPath(outside + QStringLiteral("/") + QFileInfo(path).fileName());
        write(target, noisyJpeg());
        return QFile::link(target, path);
    }
    case AtName::JpegCut: write(path, cutShortJpeg()); return true;
    case AtName::PngCut: write(path, cutPicture("PNG")); return true;
    case AtName::TiffCut: write(path, cutPicture("TIFF")); return true;
    case AtName::BmpCut: write(path, cutPicture("BMP")); return true;
    case AtName::GifCut: write(path, gifPicture(200, 150).left(15000)); return true;
    case AtName::TgaCut: write(path, tgaPicture(200, 150).left(45000)); return true;
    case AtName::TiledTiff: write(path, tiledTiff()); return true;
    }
    return false;
}

// ---- Pictures claiming more than their files hold ----------------------------------------------------------------

// A TIFF of some 200 bytes claiming 20000 × 20000 grey pixels in one strip of 16 bytes, stored (1) or deflated (8).
inline QByteArray tiffClaimingAHugePicture(int compression)
{
    const qsizetype at = tiffDataAt(10);
    return tiffFile({{256, 4, 1, 20000},
                     {257, 4, 1, 20000},
                     {258, 3, 1, 8},
                     {259, 3, 1, quint32(compression)},
                     {262, 3, 1, 1},
                     {273, 4, 1, quint32(at)},
                     {277, 3, 1, 1},
                     {278, 4, 1, 20000},
                     {279, 4, 1, 16},
                     {284, 3, 1, 1}},
                    randomBytes(16, 31));
}

// A blank page of `width` × `height` one-bit pixels in one strip coded for fax (Group 4): a bit a row (each row
// coded as the one above it), so that its file holds what it claims in a few bytes (an eighth of a byte a row).
inline QByteArray blankFaxPage(quint32 width, quint32 height)
{
    const QByteArray rows = QByteArray(qsizetype(height + 7) / 8, char(0xFF)) + QByteArray("\x00\x10\x01", 3);
    return tiffFile({{256, 4, 1, width},
                     {257, 4, 1, height},
                     {258, 3, 1, 1},
                     {259, 3, 1, 4},
                     {262, 3, 1, 0},
                     {273, 4, 1, quint32(tiffDataAt(8))},
                     {278, 4, 1, height},
                     {279, 4, 1, quint32(rows.size())}},
                    rows);
}

// A drawing of A0 (841 × 1189 mm) scanned at 400 dpi: a blank one-bit page coded for fax (Group 4), a few KB.
inline QByteArray a0Drawing()
{
    return blankFaxPage(13244, 18724);
}

// The drawings written as they are made (tests/support/DrawingFiles.h), shared with the benchmarks.
using drawingfiles::blankOneBitPng;
using drawingfiles::kA0Height;
using drawingfiles::kA0Width;
using drawingfiles::writeGreyA0Png;
using drawingfiles::writeGreyA0Tiff;

// A whole JPEG of noise of `coded` pixels whose frame header claims 20000 × 20000: its scan holds the blocks of the
// small picture, far fewer than the claim, and a decoder would make the whole claimed picture, grey where nothing is
// coded (some 1 KB at 16 × 16, 8 KB at 48 × 48).
inline QByteArray jpegClaimingAHugePicture(QSize coded = QSize(16, 16))
{
    QByteArray bytes = noisyJpeg(false, coded);
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame > 0) {
        qToBigEndian(quint16(20000), bytes.data() + frame + 5); // the height
        qToBigEndian(quint16(20000), bytes.data() + frame + 7); // the width
    }
    return bytes;
}

// A figure of this process from /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// What `work` answers in a child process whose address space may grow by no more than `cap` bytes beyond what it
// has: work that allocated more fails there. "<...>" when the child ended otherwise.
inline QString underMemoryCap(qint64 cap, const std::function<QString()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(cap);
        const rlimit capped{limit, limit};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &capped) != 0)
            ::_exit(2);
        const QByteArray answer = work().toUtf8();
        const bool written = ::write(fds[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray answer;
    char piece[256];
    for (ssize_t n; (n = ::read(fds[0], piece, sizeof piece)) > 0;)
        answer.append(piece, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<the child ended with status %1>").arg(status);
    return QString::fromUtf8(answer);
}

} // namespace fixtures

#pragma once
// Drawings as a site scans them, written as they are made: a grey A0 drawing at 400 dpi (some 250 megapixels) as a
// TIFF or a PNG file, never a picture held whole, and a blank one-bit PNG of any size. For the tests and the
// benchmarks.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace drawingfiles {

// Appends a PNG chunk of `type` holding `data` (its length, type, data and CRC) to `png`.
inline void appendPngChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(length, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png += body;
    char crc[4];
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
    png.append(crc, 4);
}

// A blank one-bit PNG (grey, every pixel white) of `width` × `height`, its rows deflated as they are made: some
// 8 KB for 8000 × 8000 pixels, some 110 KB for 30000 × 30000, never held whole.
inline QByteArray blankOneBitPng(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* type, const QByteArray& data) { appendPngChunk(png, type, data); };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 1; // one bit, grey
    chunk("IHDR", header);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    QByteArray row(qsizetype(width + 7) / 8 + 1, char(0xFF));
    row[0] = 0; // no filter
    QByteArray data;
    char out[64 * 1024];
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        int status = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    chunk("IDAT", data);
    chunk("IEND", QByteArray());
    return png;
}

// ---- Drawings of A0 written as they are made (some 250 megapixels: a file, never a picture held whole) ----------

// A0 (841 × 1189 mm) at 400 dpi.
constexpr quint32 kA0Width = 13244;
constexpr quint32 kA0Height = 18724;

// The grey value of a drawing at (x, y): white paper with black lines every 400 pixels, two pixels wide.
inline uchar drawingGrey(quint32 x, quint32 y)
{
    return (x % 400 < 2 || y % 400 < 2) ? 0 : 255;
}

// Writes a grey A0 drawing at 400 dpi as a TIFF of strips of `rowsPerStrip` rows to `path`, stored (compression 1)
// or deflated (8): its strips made and written one at a time (a deflated strip once for each kind of strip). False
// when it cannot be written.
inline bool writeGreyA0Tiff(const QString& path, int compression, quint32 rowsPerStrip)
{
    const quint32 w = kA0Width;
    const quint32 h = kA0Height;
    const quint32 strips = (h + rowsPerStrip - 1) / rowsPerStrip;
    // A strip of rows from y0, as stored.
    QMap<quint64, QByteArray> made;
    const auto stripAt = [&](quint32 y0) -> QByteArray {
        const quint32 rows = std::min(rowsPerStrip, h - y0);
        const quint64 key = (quint64(y0 % 400) << 32) | rows;
        if (made.contains(key))
            return made.value(key);
        QByteArray raw(qsizetype(w) * rows, '\0');
        for (quint32 r = 0; r < rows; ++r)
            for (quint32 x = 0; x < w; ++x)
                raw[qsizetype(r) * w + x] = char(drawingGrey(x, y0 + r));
        QByteArray coded = raw;
        if (compression == 8) {
            uLongf size = compressBound(uLong(raw.size()));
            coded.resize(qsizetype(size));
            compress2(reinterpret_cast<Bytef*>(coded.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
                      uLong(raw.size()), 6);
            coded.resize(qsizetype(size));
        }
        made.insert(key, coded);
        return coded;
    };
    // The header, its directory, the strips' tables and resolution; then the strips.
    const quint32 entries = 12;
    const quint32 tablesAt = 8 + 2 + entries * 12 + 4;
    const quint32 countsAt = tablesAt + strips * 4;
    const quint32 resolutionAt = countsAt + strips * 4;
    const quint32 dataAt = resolutionAt + 16;
    QByteArray head;
    const auto u16 = [&head](quint32 v) {
        char b[2];
        qToLittleEndian(quint16(v), b);
        head.append(b, 2);
    };
    const auto u32 = [&head](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        head.append(b, 4);
    };
    head.append("II*\0", 4);
    u32(8);
    u16(entries);
    const auto entry = [&](quint32 tag, quint32 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, quint32(compression));
    entry(262, 3, 1, 1);
    entry(273, 4, strips, tablesAt);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, rowsPerStrip);
    entry(279, 4, strips, countsAt);
    entry(282, 5, 1, resolutionAt);
    entry(283, 5, 1, resolutionAt + 8);
    entry(296, 3, 1, 2);
    u32(0);
    quint32 at = dataAt;
    QByteArray counts;
    for (quint32 i = 0; i < strips; ++i) {
        const quint32 size = quint32(stripAt(i * rowsPerStrip).size());
        u32(at);
        char b[4];
        qToLittleEndian(size, b);
        counts.append(b, 4);
        at += size;
    }
    head += counts;
    u32(400);
    u32(1);
    u32(400);
    u32(1);
    QFile file(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    for (quint32 i = 0; i < strips; ++i) {
        const QByteArray strip = stripAt(i * rowsPerStrip);
        if (file.write(strip) != strip.size())
            return false;
    }
    return true;
}

// Writes a grey A0 drawing at 400 dpi as a PNG of 8 bits to `path`, its rows deflated as they are made (each row
// filtered against the one above it). False when it cannot be written.
inline bool writeGreyA0Png(const QString& path)
{
    const quint32 w = kA0Width;
    const quint32 h = kA0Height;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* type, const QByteArray& data) { appendPngChunk(png, type, data); };
    QByteArray header(13, '\0');
    qToBigEndian(w, header.data());
    qToBigEndian(h, header.data() + 4);
    header[8] = 8; // eight bits, grey
    chunk("IHDR", header);
    QByteArray phys(9, '\0');
    qToBigEndian(quint32(15748), phys.data()); // 400 dpi
    qToBigEndian(quint32(15748), phys.data() + 4);
    phys[8] = 1;
    chunk("pHYs", phys);
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    // Its two kinds of rows (across a line, between lines), and each filtered: the first as it is, every other
    // against the one above it.
    QByteArray lines[2];
    for (quint32 k = 0; k < 2; ++k) {
        lines[k] = QByteArray(qsizetype(w), '\0');
        for (quint32 x = 0; x < w; ++x)
            lines[k][x] = char(drawingGrey(x, k == 0 ? 0 : 2));
    }
    const auto kindOf = [](quint32 y) { return y % 400 < 2 ? 0 : 1; };
    QByteArray filtered[3][2]; // [the kind above, or 2 for none][its kind]
    for (int above = 0; above < 3; ++above)
        for (int k = 0; k < 2; ++k) {
            QByteArray& row = filtered[above][k];
            row = QByteArray(qsizetype(w) + 1, '\0');
            row[0] = char(above == 2 ? 0 : 2);
            for (quint32 x = 0; x < w; ++x)
                row[x + 1] = above == 2 ? lines[k][x] : char(uchar(lines[k][x]) - uchar(lines[above][x]));
        }
    QByteArray data;
    std::vector<char> out(256 * 1024);
    for (quint32 y = 0; y <= h; ++y) {
        const bool last = y == h;
        QByteArray& row = last ? filtered[2][0] : filtered[y == 0 ? 2 : kindOf(y - 1)][kindOf(y)];
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        int status = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out.data(), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    chunk("IDAT", data);
    chunk("IEND", QByteArray());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size();
}

} // namespace drawingfiles

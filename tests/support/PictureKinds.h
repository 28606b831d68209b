#pragma once
// Pictures of every kind a site may register as a drawing or a photo, written as they are made (a row, or a row of
// tiles, at a time: never a picture held whole), at any size: the program's picture types (TIFF by libtiff, PNG by
// libpng, BMP and GIF as their formats lay them out, JPEG by libjpeg) in each depth and layout their writers
// know - colour, transparency, a palette, 16 bits, tiles, interlacing, an orientation, a noisy scan, a scan stored
// uncoded, progressive coding. For the tests and the benchmarks.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QtEndian>

#include "JpegEncoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <png.h>
#include <tiffio.h>

namespace picturekinds {

// How a picture is laid out in its file.
enum class Layout {
    Colour,     // 24 bits of colour
    Rgba,       // colour with transparency
    Palette,    // 8 bits of a palette of colours
    Deep16,     // 16 bits of grey
    Tiled,      // grey in tiles
    Interlaced, // grey, stored in passes (PNG's Adam7, GIF's four)
    Oriented,   // grey, stored turned a quarter, an orientation turning it upright
    Noisy,      // a grey scan of noise, which no coding makes small
    Grey,       // a grey scan of strips or rows (the kind every earlier table has)
    Stored,     // a grey scan of strips stored as they are, uncoded: its file as large as its pixels
    Progressive, // a colour drawing coded progressive (4:2:0): its decoder holds its coefficients whole
    CameraPhoto, // a camera's photograph coded progressive (4:2:0), of a photograph's smooth content
};

inline const char* layoutName(Layout l)
{
    switch (l) {
    case Layout::Colour: return "Colour";
    case Layout::Rgba: return "Rgba";
    case Layout::Palette: return "Palette";
    case Layout::Deep16: return "Deep16";
    case Layout::Tiled: return "Tiled";
    case Layout::Interlaced: return "Interlaced";
    case Layout::Oriented: return "Oriented";
    case Layout::Noisy: return "Noisy";
    case Layout::Grey: return "Grey";
    case Layout::Stored: return "Stored";
    case Layout::Progressive: return "Progressive";
    case Layout::CameraPhoto: return "CameraPhoto";
    }
    return "";
}

// The layouts the writer of a picture type (as the decoders name it: "tiff", "png", "bmp", "gif", "jpeg") makes.
inline QList<Layout> layoutsOf(const QByteArray& type)
{
    if (type == "tiff")
        return {Layout::Colour, Layout::Rgba,     Layout::Palette, Layout::Deep16,
                Layout::Tiled,  Layout::Oriented, Layout::Noisy,   Layout::Stored};
    if (type == "jpeg")
        return {Layout::Progressive, Layout::CameraPhoto};
    if (type == "png")
        return {Layout::Colour, Layout::Rgba, Layout::Palette, Layout::Deep16, Layout::Interlaced, Layout::Oriented,
                Layout::Noisy};
    if (type == "bmp")
        return {Layout::Colour, Layout::Rgba, Layout::Palette};
    if (type == "gif")
        return {Layout::Palette, Layout::Interlaced};
    return {};
}

// The picture's pixel at (x, y) of `w` × `h`, as red, green, blue, alpha: paper with lines every so many pixels, in
// colour where the layout has colour, noise for a noisy scan.
struct Pixel {
    uchar r, g, b, a;
};

inline Pixel pixelAt(Layout l, quint32 x, quint32 y, quint32 w, quint32 h)
{
    const quint32 step = std::max<quint32>(16, w / 33);
    const bool line = x % step < 2 || y % step < 2;
    switch (l) {
    case Layout::Colour:
    case Layout::Progressive:
    case Layout::Palette: {
        if (line)
            return {0, 0, 0, 255};
        // Paper, and the parts of the drawing coloured cell by cell.
        const quint32 cx = x / step;
        const quint32 cy = y / step;
        if ((cx + cy) % 3 == 0)
            return {255, 255, 255, 255};
        return {uchar(cx * 255 / (w / step + 1)), uchar(cy * 255 / (h / step + 1)), uchar((cx * 7 + cy * 13) % 256),
                255};
    }
    case Layout::Rgba:
        return {uchar(line ? 0 : x * 255 / w), uchar(y * 255 / h), 96, uchar(line ? 255 : 64 + (x * 191 / w))};
    case Layout::CameraPhoto: {
        // A sky over ground, with a camera's noise of a level or two.
        quint32 v = (x * 1103515245u + y * 12345u) >> 16;
        const int noise = int(v % 5) - 2;
        const auto at = [noise](int value) { return uchar(std::clamp(value + noise, 0, 255)); };
        return {at(60 + int(x * 150 / w)), at(90 + int(y * 120 / h)), at(130 + int((x ^ y) & 31)), 255};
    }
    case Layout::Noisy: {
        quint32 v = x * 2654435761u ^ (y + 0x9E3779B9u) * 40503u;
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        const uchar grey = uchar(line ? v % 64 : 160 + v % 96);
        return {grey, grey, grey, 255};
    }
    default: {
        const uchar grey = line ? 0 : uchar(200 + (x / step + y / step) % 56);
        return {grey, grey, grey, 255};
    }
    }
}

// The palette of a Palette layout: 6 × 7 × 6 colours, black first.
inline QList<Pixel> paletteColours()
{
    QList<Pixel> colours;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                colours.append({uchar(r * 51), uchar(g * 42), uchar(b * 51), 255});
    return colours;
}

inline uchar paletteIndex(const Pixel& p)
{
    return uchar(((p.r + 25) / 51) * 42 + ((p.g + 21) / 42) * 6 + (p.b + 25) / 51);
}

// The orientation an Oriented picture is stored with (6: its stored rows are the upright picture's columns from the
// right); its stored size is the upright one transposed.
constexpr quint16 kStoredOrientation = 6;

// The pixel stored at (x, y) of a picture of upright size `w` × `h` under its layout.
inline Pixel storedPixel(Layout l, quint32 x, quint32 y, quint32 w, quint32 h)
{
    if (l != Layout::Oriented)
        return pixelAt(l, x, y, w, h);
    // Orientation 6 turns a stored picture a quarter clockwise: upright (ux, uy) = (sh - 1 - y, x).
    return pixelAt(l, h - 1 - y, x, w, h);
}

// ---- TIFF (libtiff) ----------------------------------------------------------------------------------------------

inline bool writeTiff(const QString& path, Layout l, quint32 w, quint32 h)
{
    const bool turned = l == Layout::Oriented;
    const quint32 sw = turned ? h : w;
    const quint32 sh = turned ? w : h;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    const bool colour = l == Layout::Colour || l == Layout::Rgba;
    const quint16 samples = l == Layout::Rgba ? 4 : colour ? 3 : 1;
    const quint16 bits = l == Layout::Deep16 ? 16 : 8;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, sw);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, sh);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (l == Layout::Stored) {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    } else {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 l == Layout::Palette ? PHOTOMETRIC_PALETTE : colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 400.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 400.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (l == Layout::Rgba) {
        const quint16 extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (turned)
        TIFFSetField(t, TIFFTAG_ORIENTATION, kStoredOrientation);
    std::vector<quint16> maps[3];
    if (l == Layout::Palette) {
        for (auto& m : maps)
            m.assign(256, 0);
        const QList<Pixel> colours = paletteColours();
        for (qsizetype i = 0; i < colours.size(); ++i) {
            maps[0][size_t(i)] = quint16(colours[i].r * 257);
            maps[1][size_t(i)] = quint16(colours[i].g * 257);
            maps[2][size_t(i)] = quint16(colours[i].b * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, maps[0].data(), maps[1].data(), maps[2].data());
    }
    const size_t pixelBytes = size_t(samples) * bits / 8;
    // The stored row y into `row`.
    const auto fillRow = [&](quint32 y, uchar* row) {
        for (quint32 x = 0; x < sw; ++x) {
            const Pixel p = storedPixel(l, x, y, w, h);
            uchar* at = row + x * pixelBytes;
            if (l == Layout::Palette) {
                at[0] = paletteIndex(p);
            } else if (bits == 16) {
                const quint16 v = quint16(p.r * 257 + (x + y) % 200);
                std::memcpy(at, &v, 2);
            } else {
                const uchar v[4] = {p.r, p.g, p.b, p.a};
                std::memcpy(at, v, samples);
            }
        }
    };
    bool ok = true;
    if (l == Layout::Tiled) {
        const quint32 tile = 256;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
        std::vector<uchar> band(size_t(sw) * tile * pixelBytes);
        std::vector<uchar> piece(size_t(tile) * tile * pixelBytes);
        for (quint32 top = 0; ok && top < sh; top += tile) {
            std::fill(band.begin(), band.end(), 0);
            for (quint32 y = top; y < std::min(sh, top + tile); ++y)
                fillRow(y, band.data() + size_t(y - top) * sw * pixelBytes);
            for (quint32 left = 0; ok && left < sw; left += tile) {
                std::fill(piece.begin(), piece.end(), 0);
                for (quint32 r = 0; r < tile && top + r < sh; ++r)
                    std::memcpy(piece.data() + size_t(r) * tile * pixelBytes,
                                band.data() + (size_t(r) * sw + left) * pixelBytes,
                                size_t(std::min(tile, sw - left)) * pixelBytes);
                ok = TIFFWriteTile(t, piece.data(), left, top, 0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::max<quint32>(1, quint32(65536 / (sw * pixelBytes))) * 4);
        std::vector<uchar> row(size_t(sw) * pixelBytes);
        for (quint32 y = 0; ok && y < sh; ++y) {
            fillRow(y, row.data());
            ok = TIFFWriteScanline(t, row.data(), y, 0) >= 0;
        }
    }
    ok = ok && TIFFWriteDirectory(t);
    TIFFClose(t);
    return ok;
}

// ---- PNG (libpng) ------------------------------------------------------------------------------------------------

// An Exif block (big-endian TIFF structure) holding the orientation alone, as a PNG's eXIf chunk carries it.
inline QByteArray exifOrientation(quint16 orientation)
{
    QByteArray exif("MM\0*\0\0\0\x08\0\x01", 10);
    char entry[12] = {0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0};
    qToBigEndian(orientation, entry + 8);
    exif.append(entry, 12);
    exif.append(QByteArray(4, '\0'));
    return exif;
}

struct PngWrite {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWrite()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};

// libpng leaves an error by a long jump here: nothing with a destructor lives in this frame.
inline bool pngRows(PngWrite& out, int passes, quint32 sh, const std::function<void(quint32, uchar*)>& fill,
                    uchar* row)
{
    if (setjmp(png_jmpbuf(out.png)) != 0)
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (quint32 y = 0; y < sh; ++y) {
            fill(y, row);
            png_write_row(out.png, row);
        }
    png_write_end(out.png, out.info);
    return true;
}

inline bool pngHeader(PngWrite& out, Layout l, quint32 sw, quint32 sh, png_colorp palette, int entries,
                      const QByteArray& exif, int& passes)
{
    if (setjmp(png_jmpbuf(out.png)) != 0)
        return false;
    png_init_io(out.png, out.file);
    png_set_compression_level(out.png, 1);
    const int type = l == Layout::Colour ? PNG_COLOR_TYPE_RGB
        : l == Layout::Rgba              ? PNG_COLOR_TYPE_RGB_ALPHA
        : l == Layout::Palette           ? PNG_COLOR_TYPE_PALETTE
                                         : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(out.png, out.info, sw, sh, l == Layout::Deep16 ? 16 : 8, type,
                 l == Layout::Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(out.png, out.info, 15748, 15748, PNG_RESOLUTION_METER);
    if (entries > 0)
        png_set_PLTE(out.png, out.info, palette, entries);
    if (!exif.isEmpty())
        png_set_eXIf_1(out.png, out.info, png_uint_32(exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char*>(exif.constData())));
    png_write_info(out.png, out.info);
    if (l == Layout::Deep16)
        png_set_swap(out.png); // the rows below are in this machine's order
    passes = png_set_interlace_handling(out.png);
    return true;
}

inline bool writePng(const QString& path, Layout l, quint32 w, quint32 h)
{
    const bool turned = l == Layout::Oriented;
    const quint32 sw = turned ? h : w;
    const quint32 sh = turned ? w : h;
    PngWrite out;
    out.file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out.file)
        return false;
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    out.info = out.png ? png_create_info_struct(out.png) : nullptr;
    if (!out.info)
        return false;
    std::vector<png_color> palette;
    for (const Pixel& p : paletteColours())
        palette.push_back({p.r, p.g, p.b});
    const int entries = l == Layout::Palette ? int(palette.size()) : 0;
    int passes = 1;
    if (!pngHeader(out, l, sw, sh, palette.data(), entries, turned ? exifOrientation(kStoredOrientation) : QByteArray(),
                   passes))
        return false;
    const size_t pixelBytes = l == Layout::Colour ? 3 : l == Layout::Rgba ? 4 : l == Layout::Deep16 ? 2 : 1;
    std::vector<uchar> row(size_t(sw) * pixelBytes);
    const auto fill = [&](quint32 y, uchar* at) {
        for (quint32 x = 0; x < sw; ++x, at += pixelBytes) {
            const Pixel p = storedPixel(l, x, y, w, h);
            if (l == Layout::Palette) {
                at[0] = paletteIndex(p);
            } else if (l == Layout::Deep16) {
                const quint16 v = quint16(p.r * 257 + (x + y) % 200);
                std::memcpy(at, &v, 2);
            } else {
                const uchar v[4] = {p.r, p.g, p.b, p.a};
                std::memcpy(at, v, pixelBytes);
            }
        }
    };
    return pngRows(out, passes, sh, fill, row.data());
}

// ---- BMP and GIF, as their layouts are specified --------------------------------------------------------------

inline QByteArray le(quint32 value, int bytes)
{
    char b[4];
    qToLittleEndian(value, b);
    return QByteArray(b, bytes);
}

inline bool writeBmp(const QString& path, Layout l, quint32 w, quint32 h)
{
    const quint32 depth = l == Layout::Palette ? 8 : l == Layout::Rgba ? 32 : 24;
    const quint32 stride = (w * depth + 31) / 32 * 4;
    const quint32 infoSize = l == Layout::Rgba ? 108 : 40; // the fourth version carries the alpha mask
    const QList<Pixel> colours = paletteColours();
    const quint32 paletteBytes = depth == 8 ? 256 * 4 : 0;
    const quint32 pixelsAt = 14 + infoSize + paletteBytes;
    QByteArray head = QByteArray("BM") + le(pixelsAt + stride * h, 4) + le(0, 4) + le(pixelsAt, 4);
    head += le(infoSize, 4) + le(w, 4) + le(h, 4) + le(1, 2) + le(depth, 2) + le(depth == 32 ? 3 : 0, 4)
        + le(stride * h, 4) + le(15748, 4) + le(15748, 4) + le(depth == 8 ? 256 : 0, 4) + le(0, 4);
    if (infoSize == 108) {
        head += le(0x00FF0000, 4) + le(0x0000FF00, 4) + le(0x000000FF, 4) + le(0xFF000000, 4);
        head += QByteArray("BGRs") + QByteArray(36 + 12, '\0');
    }
    for (quint32 i = 0; i < paletteBytes / 4; ++i) {
        const Pixel p = colours.value(i, Pixel{0, 0, 0, 255});
        head += char(p.b) + QByteArray(1, char(p.g)) + char(p.r) + '\0';
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    QByteArray row(qsizetype(stride), '\0');
    for (quint32 k = 0; k < h; ++k) {
        const quint32 y = h - 1 - k; // bottom first
        for (quint32 x = 0; x < w; ++x) {
            const Pixel p = pixelAt(l, x, y, w, h);
            char* at = row.data() + x * depth / 8;
            if (depth == 8) {
                at[0] = char(paletteIndex(p));
            } else {
                at[0] = char(p.b);
                at[1] = char(p.g);
                at[2] = char(p.r);
                if (depth == 32)
                    at[3] = char(p.a);
            }
        }
        if (file.write(row) != row.size())
            return false;
    }
    return true;
}

// A GIF of 128 colours whose every pixel is a code of its own (a clear code every 126 pixels keeps the codes at 8
// bits): as large as its pixels, as a GIF of a scan without repetition is.
inline bool writeGif(const QString& path, Layout l, quint32 w, quint32 h)
{
    QByteArray head = QByteArray("GIF89a") + le(w, 2) + le(h, 2) + char(0xF6) + '\0' + '\0';
    QList<Pixel> colours = paletteColours();
    for (int i = 0; i < 128; ++i) {
        const Pixel p = colours.value(i * 2, Pixel{0, 0, 0, 255});
        head += char(p.r) + QByteArray(1, char(p.g)) + char(p.b);
    }
    const bool interlaced = l == Layout::Interlaced;
    head += QByteArray(1, ',') + le(0, 2) + le(0, 2) + le(w, 2) + le(h, 2) + char(interlaced ? 0x40 : 0) + char(7);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    // The rows in the order stored: interlaced in four passes (every 8th from 0, every 8th from 4, every 4th from 2,
    // every 2nd from 1).
    std::vector<quint32> order;
    if (interlaced) {
        const quint32 starts[] = {0, 4, 2, 1};
        const quint32 steps[] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (quint32 y = starts[p]; y < h; y += steps[p])
                order.push_back(y);
    } else {
        for (quint32 y = 0; y < h; ++y)
            order.push_back(y);
    }
    QByteArray codes;
    QByteArray blocks;
    quint64 written = 0;
    const auto flush = [&](bool all) {
        qsizetype at = 0;
        for (; codes.size() - at >= 255 || (all && at < codes.size()); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            blocks += char(block.size()) + block;
        }
        codes.remove(0, at);
        const bool ok = file.write(blocks) == blocks.size();
        blocks.clear();
        return ok;
    };
    for (const quint32 y : order) {
        for (quint32 x = 0; x < w; ++x, ++written) {
            if (written % 126 == 0)
                codes += char(128); // clear
            codes += char(paletteIndex(pixelAt(Layout::Palette, x, y, w, h)) / 2);
        }
        if (!flush(false))
            return false;
    }
    codes += char(129); // end of information
    return flush(true) && file.write(QByteArray(1, '\0') + ';') == 2;
}

// ---- JPEG (libjpeg) -----------------------------------------------------------------------------------------------

inline bool writeJpeg(const QString& path, Layout l, quint32 w, quint32 h)
{
    testsupport::JpegEncoding how;
    how.quality = 90;
    how.progressive = true;
    const QByteArray bytes = testsupport::encodeJpeg(QSize(int(w), int(h)), [l, w, h](int y, unsigned char* rgb) {
        for (quint32 x = 0; x < w; ++x, rgb += 3) {
            const Pixel p = pixelAt(l, x, quint32(y), w, h);
            rgb[0] = p.r;
            rgb[1] = p.g;
            rgb[2] = p.b;
        }
    }, how);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes a picture of `type` ("tiff", "png", "bmp", "gif", "jpeg") in layout `l` whose upright size is `w` × `h` to
// `path`.
inline bool writePicture(const QString& path, const QByteArray& type, Layout l, quint32 w, quint32 h)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (type == "tiff")
        return writeTiff(path, l, w, h);
    if (type == "png")
        return writePng(path, l, w, h);
    if (type == "bmp")
        return writeBmp(path, l, w, h);
    if (type == "gif")
        return writeGif(path, l, w, h);
    if (type == "jpeg")
        return writeJpeg(path, l, w, h);
    return false;
}

} // namespace picturekinds

// A TGA's pixels against what its header claims.
#include "common/StringFunctions.h"
#include "common/pictures/PictureChecks.h"

namespace pictures {

// Whether a file is a TGA: by its name, as TGA has no signature of its own, or by the footer of its second version.
bool isTga(const QByteArray& bytes, const QString& path)
{
    return GetFileExtension(path).compare(QLatin1String("TGA"), Qt::CaseInsensitive) == 0
        || bytes.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18));
}

// Whether a TGA's pixel data is all there: its header's colour map and picture types, then as many pixels as its
// width and height make, stored, or in run-length packets walked to the last pixel.
bool tgaPixelsThere(const QByteArray& bytes)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 18)
        return false;
    const auto u16 = [&](qint64 at) { return qint64(b[at]) | qint64(b[at + 1]) << 8; };
    const int mapType = b[1];
    const int type = b[2];
    const qint64 mapLength = u16(5);
    const int mapDepth = b[7];
    const qint64 width = u16(12);
    const qint64 height = u16(14);
    const int depth = b[16];
    const bool runLength = type >= 9 && type <= 11;
    if (mapType > 1 || !((type >= 1 && type <= 3) || runLength) || width == 0 || height == 0
        || (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return false;
    const qint64 pixelBytes = (depth + 7) / 8;
    const qint64 at = 18 + b[0] + (mapType == 1 ? mapLength * ((mapDepth + 7) / 8) : 0);
    if (at > size)
        return false;
    const qint64 pixels = width * height;
    if (!runLength)
        return pixels * pixelBytes <= size - at;
    qint64 p = at;
    for (qint64 done = 0; done < pixels;) {
        if (p >= size)
            return false;
        const qint64 count = (b[p] & 0x7F) + 1;
        p += 1 + ((b[p] & 0x80) ? pixelBytes : count * pixelBytes);
        done += count;
    }
    return p <= size;
}

} // namespace pictures

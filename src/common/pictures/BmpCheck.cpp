// A BMP's pixel data against what its header claims.
#include "common/pictures/PictureChecks.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// A run-length BMP gives a row of any width for the two bytes that end it, taken as 65536 pixels a byte.
constexpr qint64 kMostRunLengthPixels = 65536;

} // namespace

namespace pictures {

// Whether a BMP's pixel data is all there: its header's offset of the pixels and their size (stated, or the rows as
// the header's width, height and depth make them) within the file; run-length pixels no more than their bytes can
// stand for. Qt's reader fills what is missing silently.
bool bmpPixelsThere(const PictureData& data)
{
    // Its header (the file's size told by the file, never by the header).
    const QByteArray bytes = data.read(0, 14 + 40);
    const qint64 fileSize = data.size();
    if (bytes.size() < 26)
        return false;
    const auto u32 = [&](qsizetype at) { return qint64(qFromLittleEndian<quint32>(bytes.constData() + at)); };
    const auto s32 = [&](qsizetype at) { return qint64(qFromLittleEndian<qint32>(bytes.constData() + at)); };
    const auto u16 = [&](qsizetype at) { return qint64(qFromLittleEndian<quint16>(bytes.constData() + at)); };
    const qint64 pixelsAt = u32(10);
    const qint64 infoSize = u32(14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 depth = 0;
    qint64 compression = 0;
    qint64 stated = 0;
    if (infoSize == 12) { // the OS/2 header
        width = u16(18);
        height = u16(20);
        depth = u16(24);
    } else {
        if (infoSize < 40 || bytes.size() < 14 + 40)
            return false;
        width = s32(18);
        height = std::abs(s32(22));
        depth = u16(28);
        compression = u32(30);
        stated = u32(34);
    }
    static const qint64 depths[] = {1, 2, 4, 8, 16, 24, 32};
    if (width <= 0 || height <= 0 || std::find(std::begin(depths), std::end(depths), depth) == std::end(depths)
        || pixelsAt > fileSize)
        return false;
    const qint64 available = fileSize - pixelsAt;
    if (compression == 0 || compression == 3 || compression == 6) // the rows as they are
        return productWithin(((width * depth + 31) / 32) * 4, height, available);
    if (stated > available)
        return false;
    return compression != 1 && compression != 2 ? true : productWithin(width, height, kMostRunLengthPixels * available);
}

} // namespace pictures

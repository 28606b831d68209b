// A PNG's chunks through its end chunk, against what its header claims.
#include "common/pictures/PictureChecks.h"

#include <QtEndian>

namespace {

// Deflate gives at most 1032 bytes for one.
constexpr qint64 kMostDeflated = 1032;

} // namespace

namespace pictures {

// Whether a PNG's chunks are all there, each with its length, up to and with its end chunk, its header first; and
// whether the picture its header claims can come out of its data: the rows as its width and depth make them, no
// more than deflate makes of the data chunks.
bool pngThere(const PictureData& data)
{
    const QByteArray head = data.read(0, 8 + 12 + 13);
    if (head.size() < 8 + 12 + 13 || head.mid(12, 4) != "IHDR")
        return false;
    const auto u32 = [](const char* at) { return qint64(qFromBigEndian<quint32>(at)); };
    const qint64 width = u32(head.constData() + 16);
    const qint64 height = u32(head.constData() + 20);
    const int bitDepth = uchar(head[24]);
    static const int channelsOf[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
    const int colourType = uchar(head[25]);
    const int channels = colourType < 7 ? channelsOf[colourType] : 0;
    if (width == 0 || height == 0 || channels == 0 || bitDepth == 0 || bitDepth > 16)
        return false;
    const qint64 size = data.size();
    qint64 coded = 0;
    qint64 at = 8;
    std::vector<char> scratch;
    while (at + 12 <= size) {
        const char* chunk = data.view(at, 8, scratch);
        if (!chunk)
            return false;
        const qint64 length = u32(chunk);
        if (length > size - at - 12)
            return false;
        const QByteArray type(chunk + 4, 4);
        if (type == "IDAT")
            coded += length;
        if (type == "IEND") {
            const qint64 rowBytes = (width * channels * bitDepth + 7) / 8;
            return productWithin(rowBytes, height, kMostDeflated * coded);
        }
        at += 12 + length;
    }
    return false;
}

} // namespace pictures

// A GIF's blocks through its trailer, against what its screen and pictures claim.
#include "common/pictures/PictureChecks.h"

namespace {

// An LZW code of two bits or more stands for at most 4096 pixels.
constexpr qint64 kMostLzwPixels = 16384;

} // namespace

namespace pictures {

// Whether a GIF's blocks are all there up to its trailer: the screen's header and colour table, then extensions and
// pictures, each picture's data in its sub-blocks, the trailer after at least one picture; and whether the screen
// and each picture claim no more pixels than their data can stand for.
bool gifBlocksThere(const QByteArray& bytes)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    const auto u16 = [&](qint64 at) { return qint64(b[at]) | qint64(b[at + 1]) << 8; };
    // Skips the sub-blocks at `at` up to their end block; -1 when they run past the end. `data` adds their bytes.
    const auto subBlocks = [&](qint64 at, qint64& data) -> qint64 {
        while (at < size && b[at] != 0) {
            data += b[at];
            at += 1 + b[at];
        }
        return at < size ? at + 1 : -1;
    };
    if (size < 13)
        return false;
    const qint64 screen = u16(6) * u16(8);
    qint64 at = 13 + ((b[10] & 0x80) ? 3 * (qint64(2) << (b[10] & 7)) : 0);
    qint64 allData = 0;
    bool picture = false;
    while (at >= 0 && at < size) {
        switch (b[at]) {
        case 0x3B: // the trailer
            return picture && screen <= kMostLzwPixels * allData;
        case 0x21: { // an extension: its label, then its sub-blocks
            qint64 ignored = 0;
            at = at + 2 < size ? subBlocks(at + 2, ignored) : -1;
            break;
        }
        case 0x2C: { // a picture: its descriptor, colour table, code size and data
            if (at + 11 > size)
                return false;
            const qint64 pixels = u16(at + 5) * u16(at + 7);
            const unsigned char flags = b[at + 9];
            at += 10 + ((flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0);
            if (at >= size || b[at] == 0 || b[at] > 11)
                return false;
            qint64 data = 0;
            at = subBlocks(at + 1, data);
            if (pixels > kMostLzwPixels * data)
                return false;
            allData += data;
            picture = true;
            break;
        }
        default: return false;
        }
    }
    return false;
}

} // namespace pictures

#pragma once
// Drawings for the benchmarks: a sheet scanned in one bit, as a G4 TIFF.
#include "common/TiffG4.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace bench {

// A sheet of `size` one-bit pixels (A0 at 400 dpi: 13244 × 18724) with a border and a grid of lines every 10 mm, or
// blank, as a G4 TIFF: a few hundred KB, a few KB blank.
inline QByteArray oneBitSheet(QSize size, bool blank)
{
    QImage page(size, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    if (!blank) {
        for (int y = 100; y < size.height() - 100; ++y) {
            uchar* row = page.scanLine(y);
            const bool across = (y - 100) % 157 < 2;
            for (int x = 100; x < size.width() - 100; ++x)
                if (across || (x - 100) % 157 < 2)
                    row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return TiffG4::Encode(page);
}

} // namespace bench

#pragma once
// JPEGs written by libjpeg itself, for what Qt's writer does not make: restart markers in the scan (as most cameras
// write them) and arithmetic coding.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

namespace testsupport {

struct JpegEncoding {
    int quality = 92;
    // A restart marker after every this many rows of blocks (0: none).
    int restartRows = 0;
    bool arithmetic = false;
    bool progressive = false;
    // Every component at full resolution (4:4:4), not the chroma halved both ways.
    bool fullChroma = false;
    // Four components, CMYK stored inverted as Adobe's programs write it (the row's R, G, B taken as the inks' absence,
    // no black ink).
    bool cmyk = false;
};

// `image` as a JPEG in YCbCr with the chroma halved both ways (unless `how` says otherwise), encoded as `how` says.
QByteArray encodeJpeg(const QImage& image, const JpegEncoding& how);
// The same for a picture of `size` made row by row (`row` fills the row `y`, three bytes R, G, B a pixel), so that a
// large one is never held whole.
QByteArray encodeJpeg(QSize size, const std::function<void(int y, unsigned char* rgb)>& row, const JpegEncoding& how);

// Sound arithmetic-coded pictures larger than 4096 × 4096 that hold what they claim in very few bytes: one colour
// (6000 × 4000, some 210 bytes), and a noise-free sky at quality 50 (8000 × 6000, a few tens of KB).
QByteArray flatArithmeticJpeg();
QByteArray skyArithmeticJpeg(QSize size = QSize(8000, 6000));

// `jpeg`'s frame header (its first SOFn) made to claim a picture of `width` × `height`, whatever its scan holds;
// false when it has none.
bool claimFrameSize(QByteArray& jpeg, int width, int height);

} // namespace testsupport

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
};

// `image` as a JPEG in YCbCr with the chroma halved both ways, encoded as `how` says.
QByteArray encodeJpeg(const QImage& image, const JpegEncoding& how);
// The same for a picture of `size` made row by row (`row` fills the row `y`, three bytes R, G, B a pixel), so that a
// large one is never held whole.
QByteArray encodeJpeg(QSize size, const std::function<void(int y, unsigned char* rgb)>& row, const JpegEncoding& how);

} // namespace testsupport

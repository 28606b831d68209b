#pragma once
// JPEGs written by libjpeg itself, for what Qt's writer does not make: restart markers in the scan (as most cameras
// write them), arithmetic coding, progressive scans and full chroma (4:4:4).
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
    // Progressive scans (libjpeg's usual script) in place of one sequential scan.
    bool progressive = false;
    // The chroma at full resolution (4:4:4) in place of halved both ways.
    bool fullChroma = false;
};

// `image` as a JPEG in YCbCr (the chroma halved both ways unless `how` keeps it whole), encoded as `how` says.
QByteArray encodeJpeg(const QImage& image, const JpegEncoding& how);
// The same for a picture of `size` made row by row (`row` fills the row `y`, three bytes R, G, B a pixel), so that a
// large one is never held whole.
QByteArray encodeJpeg(QSize size, const std::function<void(int y, unsigned char* rgb)>& row, const JpegEncoding& how);

} // namespace testsupport

#pragma once
// JPEGs written by libjpeg itself, for what Qt's writer does not make: restart markers in the scan (as most cameras
// write them) and arithmetic coding.
#include <QByteArray>
#include <QImage>

namespace testsupport {

struct JpegEncoding {
    int quality = 92;
    // A restart marker after every this many rows of blocks (0: none).
    int restartRows = 0;
    bool arithmetic = false;
};

// `image` as a JPEG in YCbCr with the chroma halved both ways, encoded as `how` says.
QByteArray encodeJpeg(const QImage& image, const JpegEncoding& how);

} // namespace testsupport

#pragma once
// Photo files damaged where only a reading of the whole file finds it, for the tables of the outputs: a large JPEG
// (larger than a piece the checks read at a time) whose read fails halfway, or whose scan holds a marker that belongs
// nowhere or a second start of image; and those whose damage only their decoder meets: a scan ending early, a page
// of a camera's scan zeroed, a byte of an arithmetic-coded scan changed, 64 KB cut out of a scan, a frame claiming a
// picture far larger than its scan, a scan coded again and again.
#include "ImageFixtures.h"
#include "JpegEncoding.h"

#include "common/PictureFileCheck.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace fixtures {

// A JPEG of noise larger than the 256 KB the checks read at a time (some 360 KB).
inline QByteArray bigNoisyJpeg()
{
    const QByteArray bytes = noisyJpeg(false, QSize(640, 480), 95, 13);
    EXPECT_GT(bytes.size(), 256 * 1024);
    return bytes;
}

// Where the middle of a JPEG's scan lies: halfway between its scan header and its end.
inline qsizetype scanMiddle(const QByteArray& jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return scan + (jpeg.size() - scan) / 2;
}

// A large JPEG whose scan ends halfway, closed by its end marker: whole by its structure (its walk passes
// it), but its decoder meets the end before the picture's last rows ("premature end of data segment") and makes
// them up grey. Only a decode finds it.
inline QByteArray scanEndingEarlyJpeg()
{
    const QByteArray jpeg = bigNoisyJpeg();
    return jpeg.left(scanMiddle(jpeg)) + QByteArray("\xFF\xD9", 2);
}

// A picture like a site photograph of 1024 × 768: gradients and sensor-like noise.
inline QImage sitePicture()
{
    QImage image(1024, 768, QImage::Format_RGB32);
    unsigned state = 12345;
    const auto noise = [&state] {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % 25) - 12;
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(qBound(0, 60 + x * 150 / 1024 + noise(), 255), qBound(0, 90 + y * 120 / 768 + noise(), 255),
                           qBound(0, 130 + ((x ^ y) & 31) + noise(), 255));
    }
    return image;
}

// A camera's JPEG of sitePicture(): a restart marker after every row of blocks, as cameras write; arithmetic-coded
// when asked.
inline QByteArray cameraJpeg(bool arithmetic = false)
{
    // Made once per test program: the tables of every output ask for it many times.
    if (arithmetic) {
        static const QByteArray arithmeticCoded = testsupport::encodeJpeg(sitePicture(), {92, 1, true});
        return arithmeticCoded;
    }
    static const QByteArray huffman = testsupport::encodeJpeg(sitePicture(), {92, 1, false});
    return huffman;
}

// Arithmetic-coded JPEGs as libjpeg writes pictures its coder spends next to nothing on: a flat picture of `size` (a
// few bytes of scan whatever its size), and a grey ramp of a level every 80 pixels at quality 25 (a byte of scan for
// some 75 blocks of eight by eight pixels, 5 KB at 6000 x 4000).
inline QByteArray flatArithmeticJpeg(QSize size)
{
    return testsupport::encodeJpeg(
        size, [w = size.width()](int, unsigned char* rgb) { std::memset(rgb, 200, size_t(w) * 3); }, {50, 0, true});
}

inline QByteArray rampArithmeticJpeg(QSize size)
{
    return testsupport::encodeJpeg(size,
                                   [w = size.width()](int, unsigned char* rgb) {
                                       for (int x = 0; x < w; ++x)
                                           std::memset(rgb + 3 * x, (x / 80) & 0xFF, 3);
                                   },
                                   {25, 0, true});
}

// cameraJpeg() with one page of 4 KB in the middle of its scan zeroed, as a bad sector reads back: whole by its
// structure (zeros are entropy-coded data), its decoder meets extraneous bytes where a restart marker belongs.
inline QByteArray pageZeroedJpeg()
{
    QByteArray jpeg = cameraJpeg();
    const qsizetype page = scanMiddle(jpeg) / 4096 * 4096;
    jpeg.replace(page, 4096, QByteArray(4096, '\0'));
    return jpeg;
}

// An arithmetic-coded cameraJpeg() with one byte in the middle of its scan changed (no 0xFF made or undone): whole by
// its structure, its decoder meets a bad arithmetic code or data it cannot place.
inline QByteArray arithmeticFlippedJpeg()
{
    QByteArray jpeg = cameraJpeg(true);
    qsizetype at = scanMiddle(jpeg);
    while (uchar(jpeg[at]) == 0xFF || uchar(jpeg[at - 1]) == 0xFF || (uchar(jpeg[at]) ^ 0x5A) == 0xFF)
        ++at;
    jpeg[at] = char(uchar(jpeg[at]) ^ 0x5A);
    return jpeg;
}

// cameraJpeg() with 64 KB cut out of the middle of its scan: its end marker and every marker still there.
inline QByteArray scanCutJpeg()
{
    QByteArray jpeg = cameraJpeg();
    EXPECT_GT(jpeg.size() - jpeg.indexOf(QByteArray("\xFF\xDA", 2)), 3 * 65536);
    return jpeg.remove(scanMiddle(jpeg), 65536);
}

// A JPEG of some 8 KB of 100 × 68 whose frame claims 20000 × 20000.
inline QByteArray frameClaimingMoreJpeg()
{
    QByteArray jpeg = noisyJpeg(false, QSize(100, 68), 75, 3);
    EXPECT_LT(jpeg.size(), 12 * 1024);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    jpeg.replace(frame + 5, 4, QByteArray("\x4E\x20\x4E\x20", 4)); // its height and width
    return jpeg;
}

// A progressive JPEG of 256 × 256 grey pixels (some 7 KB for 600 scans) of `scans` scans: one of the first
// coefficient of every block, then one of the other coefficients over and over, each coding again what the one before
// coded (as a file made to hold its decoder does): whole by its structure, and taken without a word by a decoder that takes
// every scan, at the cost of a pass over the picture a scan, so that some hundred kilobytes of such scans over a
// larger picture hold one decode for minutes.
inline QByteArray scansRepeatedJpeg(int scans = 601)
{
    const auto segment = [](char marker, const QByteArray& payload) {
        const qsizetype n = payload.size() + 2;
        return QByteArray("\xFF", 1) + marker + char(n >> 8) + char(n & 0xFF) + payload;
    };
    constexpr int kBlocks = (256 / 8) * (256 / 8);
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += segment('\xDB', QByteArray(1, '\0') + QByteArray(64, '\1'));
    // Eight bits, 256 rows of 256 pixels, one component sampled once.
    jpeg += segment('\xC2', QByteArray("\x08\x01\x00\x01\x00\x01\x01\x11\x00", 9));
    // Each table one code of one bit: a difference of nought for the first coefficient, and for the others a run of
    // 1024 blocks holding none (the symbol 0xA0, its ten bits nought).
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0');
    jpeg += segment('\xC4', QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00'));
    jpeg += segment('\xC4', QByteArray(1, '\x10') + oneCode + QByteArray(1, '\xA0'));
    jpeg += segment('\xDA', QByteArray("\x01\x01\x00\x00\x00\x00", 6)) + QByteArray(kBlocks / 8, '\0');
    const QByteArray others = segment('\xDA', QByteArray("\x01\x01\x00\x01\x3F\x00", 6)) + QByteArray("\x00\x1F", 2);
    for (int i = 1; i < scans; ++i)
        jpeg += others;
    return jpeg + QByteArray("\xFF\xD9", 2);
}

enum class Inside {
    ReadErrorMidway,   // a whole large JPEG whose reads fail (EIO) halfway through: a bad sector, a card pulled out
    DamagedInScan,     // a large JPEG with a marker that belongs nowhere in the middle of its scan
    SecondStartInScan, // a large JPEG with a second start of image in the middle of its scan
    ScanEndsEarly,     // scanEndingEarlyJpeg: found by a decode only
    PageZeroed,        // pageZeroedJpeg: found by a decode only
    ArithmeticFlipped, // arithmeticFlippedJpeg: found by a decode only
    ScanCut,           // scanCutJpeg: found by a decode only
    FrameClaimsMore,   // frameClaimingMoreJpeg: found by a decode only
    ScansRepeated,     // scansRepeatedJpeg: found by a decode that bounds the scans it goes through
};

// Every damage inside a file: found by reading it whole, or only by decoding it (every output decodes what it hands
// out or draws).
inline const Inside kEveryInsideDecoded[] = {Inside::ReadErrorMidway, Inside::DamagedInScan,  Inside::SecondStartInScan,
                                             Inside::ScanEndsEarly,   Inside::PageZeroed,     Inside::ArithmeticFlipped,
                                             Inside::ScanCut,         Inside::FrameClaimsMore, Inside::ScansRepeated};

inline const char* nameOf(Inside what)
{
    static const char* const names[] = {"ReadErrorMidway", "DamagedInScan",     "SecondStartInScan", "ScanEndsEarly",
                                        "PageZeroed",      "ArithmeticFlipped", "ScanCut",           "FrameClaimsMore",
                                        "ScansRepeated"};
    return names[int(what)];
}

// What an output names for `what`.
inline QString reasonOf(Inside what)
{
    return what == Inside::ReadErrorMidway ? ReadFailureReason(EIO) : kDamagedPictureText;
}

// The bytes of `what` (for a read error, the whole JPEG whose reads fail).
inline QByteArray insideDamaged(Inside what)
{
    switch (what) {
    case Inside::ScanEndsEarly: return scanEndingEarlyJpeg();
    case Inside::PageZeroed: return pageZeroedJpeg();
    case Inside::ArithmeticFlipped: return arithmeticFlippedJpeg();
    case Inside::ScanCut: return scanCutJpeg();
    case Inside::FrameClaimsMore: return frameClaimingMoreJpeg();
    case Inside::ScansRepeated: return scansRepeatedJpeg();
    default: break;
    }
    QByteArray bytes = bigNoisyJpeg();
    if (what == Inside::DamagedInScan)
        bytes.replace(scanMiddle(bytes), 4, QByteArray("\xFF\x02\x10\x00", 4));
    if (what == Inside::SecondStartInScan)
        bytes.replace(scanMiddle(bytes), 2, QByteArray("\xFF\xD8", 2));
    return bytes;
}

// Puts `what` at `path` in place of what is there; the read error holds while the object lives.
class InsideDamage {
public:
    InsideDamage(const QString& path, Inside what)
    {
        const QByteArray bytes = insideDamaged(what);
        QFile::remove(path);
        write(path, bytes);
        if (what == Inside::ReadErrorMidway) {
            m_fault = true;
            const qsizetype middle = scanMiddle(bytes);
            setReadFault([path, middle](const QString& file) {
                return file == path ? ReadFaultAt(EIO, middle) : ReadFaultAt();
            });
        }
    }
    ~InsideDamage()
    {
        if (m_fault)
            setReadFault({});
    }
    InsideDamage(const InsideDamage&) = delete;
    InsideDamage& operator=(const InsideDamage&) = delete;

private:
    bool m_fault = false;
};

} // namespace fixtures

// The band reducer (ReducedPicture, the reader's last step after the decoder's own scaling): each pixel the average
// of the source over the area it covers, whatever the picture's depth, the share of rows a pixel takes (many rows
// summed past what 16 bits hold) and the threads that take its parts; as close to Qt's smooth scaling as an area
// average is on a photograph.
#include "common/ShownImage.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <future>

namespace {

// A picture like a site photograph: gradients, a pattern and noise (a hash of the place, so every run is the same).
QImage photoLike(const QSize& size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
            const int noise = int((h >> 7) % 25) - 12;
            line[x] = qRgba(qBound(0, 40 + x * 170 / size.width() + noise, 255),
                            qBound(0, 80 + y * 150 / size.height() - noise, 255),
                            qBound(0, 120 + ((x ^ y) & 63) + noise, 255), qBound(0, 200 + noise * 4, 255));
        }
    }
    if (format == QImage::Format_Mono) {
        QImage bits(size, QImage::Format_Mono);
        bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                bits.setPixel(x, y, ((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) % 3 == 0 ? 1 : 0);
        return bits;
    }
    return image.convertToFormat(format);
}

// The average, channel by channel as the reduced picture stores them, of the source over the area of each reduced
// pixel (x·sw/tw to (x+1)·sw/tw, rows alike), a source pixel at an edge weighed by its share; a one-bit page's pixel
// the average of the whole source pixels whose start falls in it. Worked out plainly, one reduced pixel at a time.
QImage areaAverage(const QImage& source, const QSize& target, QImage::Format out)
{
    const bool whole = source.format() == QImage::Format_Mono;
    const QImage flat = source.convertToFormat(out);
    const int channels = out == QImage::Format_Grayscale8 ? 1 : 4;
    QImage reduced(target, out);
    const double sw = source.width(), sh = source.height(), tw = target.width(), th = target.height();
    // The share of source pixel `at` in [from, to), and the pixels met.
    const auto share = [whole](int at, double from, double to) {
        if (whole)
            return at >= std::floor(from) && at < std::floor(to) ? 1.0 : 0.0;
        return std::max(0.0, std::min(to, at + 1.0) - std::max(from, double(at)));
    };
    for (int ty = 0; ty < target.height(); ++ty)
        for (int tx = 0; tx < target.width(); ++tx) {
            const double x0 = tx * sw / tw, x1 = (tx + 1) * sw / tw, y0 = ty * sh / th, y1 = (ty + 1) * sh / th;
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                double weights = 0;
                for (int y = int(y0); y < y1; ++y)
                    for (int x = int(x0); x < x1; ++x) {
                        const double w = share(y, y0, y1) * share(x, x0, x1);
                        sum += w * flat.constScanLine(y)[x * channels + c];
                        weights += w;
                    }
                reduced.scanLine(ty)[tx * channels + c] = uchar(std::lround(sum / weights));
            }
        }
    return reduced;
}

// The largest difference of a byte of the two pictures' pixels, and the mean of every byte's.
struct Difference {
    int most = 0;
    double mean = 0;
};
Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference d;
    const int bytes = a.width() * a.depth() / 8;
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < bytes; ++i) {
            const int diff = std::abs(int(a.constScanLine(y)[i]) - int(b.constScanLine(y)[i]));
            d.most = std::max(d.most, diff);
            total += diff;
        }
    d.mean = double(total) / (double(bytes) * a.height());
    return d;
}

struct ReductionCase {
    const char* name;
    QImage::Format format;
    QSize source;
    QSize target;
    QImage::Format out; // the reduced picture's format
};

const ReductionCase kCases[] = {
    // The photo window's step after the decoder's quarter, a thumbnail's after its eighth, a printed cell's after
    // its half (parts taken by several threads).
    {"WindowFromQuarter", QImage::Format_RGB32, QSize(1000, 750), QSize(600, 450), QImage::Format_RGB32},
    {"ThumbnailFromEighth", QImage::Format_RGB32, QSize(500, 375), QSize(160, 120), QImage::Format_RGB32},
    {"CellFromHalf", QImage::Format_RGB32, QSize(2000, 1500), QSize(1600, 1200), QImage::Format_RGB32},
    {"OddSizes", QImage::Format_RGB32, QSize(1237, 911), QSize(419, 307), QImage::Format_RGB32},
    {"Grey", QImage::Format_Grayscale8, QSize(2000, 1500), QSize(1200, 900), QImage::Format_Grayscale8},
    {"Translucent", QImage::Format_ARGB32_Premultiplied, QSize(640, 480), QSize(200, 150),
     QImage::Format_ARGB32_Premultiplied},
    // Another depth, converted a band at a time.
    {"ThreeBytes", QImage::Format_RGB888, QSize(900, 700), QSize(123, 77), QImage::Format_RGB32},
    // One reduced row of 70,000 source rows: sums carried past 32 bits.
    {"TallColour", QImage::Format_RGB32, QSize(16, 140000), QSize(4, 2), QImage::Format_RGB32},
    {"TallGrey", QImage::Format_Grayscale8, QSize(16, 140000), QSize(4, 2), QImage::Format_Grayscale8},
    {"OneBit", QImage::Format_Mono, QSize(1500, 1100), QSize(150, 110), QImage::Format_Grayscale8},
};

TEST(BandReduce, EachPixelIsTheAverageOfTheAreaItCovers)
{
    for (const ReductionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QImage source = photoLike(c.source, c.format);
        const QImage reduced = ReducedPicture(source, c.target);
        ASSERT_EQ(reduced.size(), c.target);
        ASSERT_EQ(reduced.format(), c.out);
        const Difference d = differenceOf(reduced, areaAverage(source, c.target, c.out));
        EXPECT_LE(d.most, 1); // rounding, and edges placed at 256ths of a pixel
    }
}

// The parts of a reduction taken by any number of threads, or by one thread of the pool that is already at work
// (where no other is asked for), make the same picture.
TEST(BandReduce, TheSamePictureWhateverTheThreads)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const QImage source = photoLike(QSize(4000, 1500), QImage::Format_RGB32);
    const QSize target(1601, 1199);
    const QImage many = ReducedPicture(source, target);
    pool->setMaxThreadCount(1);
    const QImage one = ReducedPicture(source, target);
    pool->setMaxThreadCount(std::max(threads, 2));
    std::promise<QImage> inPool;
    pool->start([&] { inPool.set_value(ReducedPicture(source, target)); });
    const QImage fromPool = inPool.get_future().get();
    pool->setMaxThreadCount(threads);
    ASSERT_EQ(many.size(), target);
    EXPECT_EQ(many, one);
    EXPECT_EQ(many, fromPool);
}

// On a photograph the area average is Qt's smooth scaling but for its rounding (a level here and there): the reader's
// pictures look as they did when Qt scaled them.
TEST(BandReduce, APhotographLooksAsQtSmoothScalingMakesIt)
{
    for (const ReductionCase& c : kCases) {
        if (c.format != QImage::Format_RGB32 || c.source.height() > 10000)
            continue;
        SCOPED_TRACE(c.name);
        const QImage source = photoLike(c.source, c.format);
        const Difference d = differenceOf(ReducedPicture(source, c.target),
                                          source.scaled(c.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        EXPECT_LE(d.mean, 0.5);
        EXPECT_LE(d.most, 2);
    }
}

} // namespace

#pragma once
// Camera-sized JPEGs for the benchmarks that show or print photos: 4000 × 3000 with gradients and noise, so that a
// file is of camera size and decodes as slowly as a real one.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <random>
#include <stdexcept>

namespace bench {

// A picture of camera size (4000 × 3000) like a site photograph: gradients and sensor-like noise.
inline QImage cameraImage(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] =
                qRgb(qBound(0, 60 + x * 150 / 4000 + noise(rng), 255), qBound(0, 90 + y * 120 / 3000 + noise(rng), 255),
                     qBound(0, 130 + ((x ^ y) & 31) + noise(rng), 255));
    }
    return image;
}

// `count` different camera pictures, each encoded as a JPEG.
inline QList<QByteArray> cameraJpegs(int count)
{
    QList<QByteArray> encoded;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        cameraImage(i).save(&buffer, "JPG", 92);
        encoded << bytes;
    }
    return encoded;
}

inline QString cameraJpeg(const QString& path, int seed)
{
    if (!cameraImage(seed).save(path, "JPEG", 92))
        throw std::runtime_error("fixture");
    return path;
}

} // namespace bench

#pragma once
// Camera JPEGs for the intake benchmarks: 12-megapixel pictures like site photographs, encoded once each, written as
// many files with an Exif shooting date; and the photo attributes of a public-works album the intake fills.
#include "CameraJpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace bench {

// The photo attributes of the album the photos are taken into.
inline const QStringList kIntakeKeys = {"写真ファイル名", "印刷対象",     "電子納品対象", "ダイジェスト対象", "写真-大分類",
                                        "工種",           "写真タイトル", "工種区分予備001", "撮影箇所",        "撮影年月日",
                                        "代表写真",       "提出頻度写真", "施工管理値",   "請負者説明文",     "作業内容"};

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

// Writes `jpeg` at `path` with the Exif shooting date of photo number `n` (a minute of 2019-07-04 10:00).
inline void writeCameraJpeg(const QString& path, const QByteArray& jpeg, int n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(jpeg);
    f.close();
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()["Exif.Photo.DateTimeOriginal"] =
        QStringLiteral("2019:07:04 10:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')).toStdString();
    image->writeMetadata();
}

} // namespace bench

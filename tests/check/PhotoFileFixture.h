#pragma once
// Photo files for the tests of the template rules and the photo-file tests: a JPEG or PNG of a chosen size, with an
// Exif version, GPS position and shooting time written by Exiv2 when asked, padded to a chosen size, its file time
// set to the shooting time (or to another time).
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace photofile {

struct PhotoFile {
    int width = 64;
    int height = 48;
    const char* format = "JPEG";
    QString exifVersion; // four digits ("0230"); "" for none
    bool gps = false;    // a GPS position
    QDateTime shot;      // DateTimeOriginal; invalid for none
    qint64 padTo = 0;    // the file's size in bytes (zeros after the image); 0 to leave it
    QDateTime fileTime;  // the file's modification time; invalid: the shooting time (when given)
};

inline void writePhotoFile(const QString& path, const PhotoFile& f)
{
    QImage image(f.width, f.height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    testsupport::writeFile(path, QByteArray()); // makes the folder
    ASSERT_TRUE(image.save(path, f.format));
    if (!f.exifVersion.isEmpty() || f.gps || f.shot.isValid()) {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData& exif = file->exifData();
        if (!f.exifVersion.isEmpty()) {
            // Four bytes of undefined type, written as their decimal values.
            QStringList bytes;
            for (const QChar c : f.exifVersion)
                bytes << QString::number(c.unicode());
            exif["Exif.Photo.ExifVersion"] = bytes.join(QLatin1Char(' ')).toStdString();
        }
        if (f.gps) {
            exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
            exif["Exif.GPSInfo.GPSLatitude"] = "35/1 40/1 0/1";
            exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
            exif["Exif.GPSInfo.GPSLongitude"] = "139/1 45/1 0/1";
        }
        if (f.shot.isValid())
            exif["Exif.Photo.DateTimeOriginal"] = f.shot.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
        file->writeMetadata();
    }
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    if (f.padTo > 0) {
        ASSERT_LT(out.size(), f.padTo);
        ASSERT_TRUE(out.resize(f.padTo));
    }
    const QDateTime time = f.fileTime.isValid() ? f.fileTime : f.shot;
    if (time.isValid())
        ASSERT_TRUE(out.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace photofile

// The metadata reader: Exif dates from a file or from data in memory, the shooting time, and readers on several
// threads at once.
#include "common/ImageMetadata.h"

#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"

#include "common/PictureFileCheck.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

void writeJpeg(const QString& path)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path, "JPEG"));
}

void setExif(const QString& path, const char* key, const std::string& value)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()[key] = value;
    image->writeMetadata();
}

TEST(ImageMetadata, ExifDateIsTheOriginalElseTheFileDateTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.jpg");
    writeJpeg(path);
    EXPECT_EQ(ReadExifDateText(path), "");
    EXPECT_FALSE(ReadExifShootingTime(path).isValid());
    setExif(path, "Exif.Image.DateTime", "2020:01:02 03:04:05");
    EXPECT_EQ(ReadExifDateText(path), "2020:01:02 03:04:05");
    // The shooting time is the original's only.
    EXPECT_FALSE(ReadExifShootingTime(path).isValid());
    setExif(path, "Exif.Photo.DateTimeOriginal", "2019:07:04 10:11:12");
    EXPECT_EQ(ReadExifDateText(path), "2019:07:04 10:11:12");
    EXPECT_EQ(ReadExifShootingTime(path), QDateTime(QDate(2019, 7, 4), QTime(10, 11, 12)));
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_EQ(ReadExifDateText(bytes.constData(), bytes.size()), "2019:07:04 10:11:12");
    EXPECT_EQ(ReadExifDateText("not an image", 12), "");
    EXPECT_EQ(ReadExifDateText(nullptr, 0), "");
    EXPECT_EQ(ReadExifDateText(dir.filePath("missing.jpg")), "");
    EXPECT_EQ(ReadXmpPacket(dir.filePath("missing.jpg")), "");
}

// The library reads a TIFF's directories whole, from a mapping of the file where it is left to itself: a read that
// fails there would end the program. They are read into memory instead, every read checked: a read that fails
// halfway (a bad sector, a card pulled out) is a failed read of the metadata.
TEST(ImageMetadata, ATiffWhoseReadFailsIsAFailedRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tif");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path, "TIFF"));
    setExif(path, "Exif.Image.DateTime", "2020:01:02 03:04:05");
    MetadataReadFailure failure;
    EXPECT_EQ(ReadExifDateText(path, &failure), "2020:01:02 03:04:05");
    EXPECT_EQ(failure.number, 0);
    const qint64 half = QFileInfo(path).size() / 2;
    setReadFault([&](const QString& file) { return file == path ? ReadFaultAt(EIO, half) : ReadFaultAt(); });
    EXPECT_EQ(ReadExifDateText(path, &failure), "");
    setReadFault({});
    EXPECT_NE(failure.number, 0);
    EXPECT_EQ(failure.description, QStringLiteral("写真ファイルの撮影情報を読み込めません: ") + path);
}

// A shooting date that holds no date (a camera without a clock writes blanks or zeros) gives way to the date and
// time; so does one that names no real day.
TEST(ImageMetadata, AnOriginalThatHoldsNoDateGivesWayToTheDateTime)
{
    QTemporaryDir dir;
    const struct {
        const char* original;
        const char* dateTime;
        const char* read;
    } cases[] = {
        {"    :  :     :  :  ", "2020:01:02 03:04:05", "2020:01:02 03:04:05"},
        {"0000:00:00 00:00:00", "2020:01:02 03:04:05", "2020:01:02 03:04:05"},
        {"2019:02:30 10:00:00", "2020:01:02 03:04:05", "2020:01:02 03:04:05"},
        {"", "2020:01:02 03:04:05", "2020:01:02 03:04:05"},
        {"0000:00:00 00:00:00", "    :  :     :  :  ", ""},
        {"2019/07/04 10:11:12", "2020:01:02 03:04:05", "2019/07/04 10:11:12"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original);
        const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(++n));
        writeJpeg(path);
        setExif(path, "Exif.Photo.DateTimeOriginal", c.original);
        setExif(path, "Exif.Image.DateTime", c.dateTime);
        EXPECT_EQ(ReadExifDateText(path), QString::fromLatin1(c.read));
    }
}

// The Exif version and the GPS position, for the data check's rules.
TEST(ImageMetadata, ExifVersionAndGpsPositionAreReadFromTheHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.jpg");
    writeJpeg(path);
    EXPECT_EQ(ReadExifVersion(path), "");
    EXPECT_EQ(ReadGpsPosition(path).latitude, "");
    setExif(path, "Exif.Photo.ExifVersion", "48 50 51 48");
    setExif(path, "Exif.GPSInfo.GPSLatitude", "35/1 40/1 0/1");
    EXPECT_EQ(ReadExifVersion(path), "0230");
    EXPECT_EQ(ReadGpsPosition(path).latitude, "35/1");
    EXPECT_EQ(ReadGpsPosition(path).longitude, ""); // both are needed for a position
    setExif(path, "Exif.GPSInfo.GPSLongitude", "139/1 45/1 0/1");
    EXPECT_EQ(ReadGpsPosition(path).longitude, "139/1");
    EXPECT_EQ(ReadExifVersion(dir.filePath("missing.jpg")), "");
    EXPECT_EQ(ReadGpsPosition(dir.filePath("missing.jpg")).latitude, "");
}

// The intake reads on a thread pool: readers on many threads at once all get their file's date.
TEST(ImageMetadata, ReadsOnSeveralThreadsAtOnce)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        writeJpeg(path);
        setExif(path, "Exif.Photo.DateTimeOriginal", QStringLiteral("2021:03:%1 08:00:00").arg(i + 10).toStdString());
        files << path;
    }
    PrepareMetadataReading();
    std::vector<std::future<QString>> readers;
    for (int round = 0; round < 4; ++round) {
        for (const QString& f : files)
            readers.push_back(std::async(std::launch::async, [f] { return ReadExifDateText(f); }));
    }
    for (size_t i = 0; i < readers.size(); ++i)
        EXPECT_EQ(readers[i].get(), QStringLiteral("2021:03:%1 08:00:00").arg(int(i % files.size()) + 10));
}

// A photo of an album that is held open is read beneath its files folder: a photo that is a link out of the album
// (to the user's own JPEG elsewhere) gives none of that file's metadata - no shooting date for 撮影日付取得, no camera,
// Exif version or position for the photo information and the template rules - while a link that stays inside the
// album is read as its target.
TEST(ImageMetadata, AnAlbumPhotoLinkedOutOfTheAlbumIsNotRead)
{
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("現場.Files"));
    const QString outside = dir.filePath(QStringLiteral("私物.jpg"));
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/Photo")));
    writeJpeg(outside);
    setExif(outside, "Exif.Photo.DateTimeOriginal", "1999:09:09 09:09:09");
    setExif(outside, "Exif.Photo.ExifVersion", "48 50 51 48");
    setExif(outside, "Exif.GPSInfo.GPSLatitude", "35/1 40/1 0/1");
    setExif(outside, "Exif.GPSInfo.GPSLongitude", "139/1 45/1 0/1");
    setExif(outside, "Exif.Image.Model", "OUTSIDE");
    const QString inside = files + QStringLiteral("/Photo/P0000002.JPG");
    ASSERT_TRUE(QFile::copy(outside, inside));
    const QString linkedOut = files + QStringLiteral("/Photo/P0000001.JPG");
    const QString linkedIn = files + QStringLiteral("/Photo/P0000003.JPG");
    ASSERT_TRUE(QFile::link(outside, linkedOut));
    ASSERT_TRUE(QFile::link(QStringLiteral("P0000002.JPG"), linkedIn));

    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);
    MetadataReadFailure failure;
    EXPECT_EQ(ReadExifDateText(linkedOut, &failure), "");
    EXPECT_FALSE(failure.description.isEmpty());
    EXPECT_FALSE(ReadExifShootingTime(linkedOut).isValid());
    EXPECT_EQ(ReadExifVersion(linkedOut), "");
    EXPECT_EQ(ReadGpsPosition(linkedOut).latitude, "");
    EXPECT_EQ(ReadCameraInfo(linkedOut).model, "");
    EXPECT_EQ(ReadExifOrientation(linkedOut), 1);
    // The data check's 画素数: no size of the file the link leads to.
    EXPECT_FALSE(ReadImageFileInfo(linkedOut).ok);
    EXPECT_TRUE(ReadImageFileInfo(linkedIn).ok);
    for (const QString& path : {inside, linkedIn}) {
        EXPECT_EQ(ReadExifDateText(path), "1999:09:09 09:09:09") << path.toStdString();
        EXPECT_EQ(ReadExifVersion(path), "0230") << path.toStdString();
    }
}

} // namespace

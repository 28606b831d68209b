// The metadata reader: Exif dates from a file or from data in memory, the shooting time, and readers on several
// threads at once.
#include "common/ImageMetadata.h"

#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"

#include "HostileFiles.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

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

// A TIFF's directories are read where they stand in its file, never the file whole (the library would read it whole,
// from a mapping of it where it is left to itself: a read that fails there would end the program), every read
// checked: a read that fails in its pixels after its directories (a bad sector, a card pulled out) leaves its dates
// read; one that fails in its directories is a failed read of the metadata.
TEST(ImageMetadata, ATiffIsReadWhereItsDirectoriesStandAndAFailedReadIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tif");
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path, "TIFF"));
    setExif(path, "Exif.Image.DateTime", "2020:01:02 03:04:05");
    MetadataReadFailure failure;
    EXPECT_EQ(ReadExifDateText(path, &failure), "2020:01:02 03:04:05");
    EXPECT_EQ(failure.number, 0);
    // The directory the metadata writer put before the pixels.
    const QByteArray bytes = testsupport::readFile(path);
    const qint64 directory = bytes.startsWith("II") ? qFromLittleEndian<quint32>(bytes.constData() + 4)
                                                    : qFromBigEndian<quint32>(bytes.constData() + 4);
    const qint64 half = bytes.size() / 2;
    ASSERT_LT(directory, half);
    for (const qint64 from : {half, qint64(0)}) {
        SCOPED_TRACE(from);
        failure = {};
        setReadFault([&](const QString& file) { return file == path ? ReadFaultAt(EIO, from) : ReadFaultAt(); });
        const QString read = ReadExifDateText(path, &failure);
        setReadFault({});
        if (from > 0) {
            EXPECT_EQ(read, "2020:01:02 03:04:05");
            EXPECT_EQ(failure.number, 0);
        } else {
            EXPECT_EQ(read, "");
            EXPECT_NE(failure.number, 0);
            EXPECT_EQ(failure.description, QStringLiteral("写真ファイルの撮影情報を読み込めません: ") + path);
        }
    }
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

// Every reader of a picture of an album (ImageFileOf::Album) reads a link only while it stays in the album's files
// folder: one leading to the user's own photo outside gives nothing of it (no date, version, position, camera, XMP,
// size), one leading to a file of the album reads that file, and a FIFO at the name gives nothing at once. The
// same readers asked for any file read what the link leads to.
TEST(ImageMetadata, AnAlbumsPictureIsReadOnlyInsideTheAlbum)
{
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("現場.Files"));
    const QString photo = files + QStringLiteral("/Photo/P0000001.JPG");
    const QString outside = dir.filePath(QStringLiteral("mine/DSC0001.JPG"));
    const QString inside = files + QStringLiteral("/Draft/kept.JPG");
    for (const QString& p : {outside, inside}) {
        testsupport::writeFile(p, QByteArray());
        writeJpeg(p);
        setExif(p, "Exif.Photo.DateTimeOriginal", "1999:09:09 09:09:09");
        setExif(p, "Exif.Photo.ExifVersion", "48 50 51 48");
        setExif(p, "Exif.GPSInfo.GPSLatitude", "35/1 40/1 0/1");
        setExif(p, "Exif.Image.Make", "Maker");
    }
    QDir().mkpath(files + QStringLiteral("/Photo"));
    // What each reader gives, as one text; "" for nothing.
    const auto readAll = [](const QString& path, ImageFileOf of) {
        MetadataReadFailure failure;
        const ImageFileInfo info = ReadImageFileInfo(path, of);
        return QStringList{ReadExifDateText(path, &failure, of),
                           ReadExifShootingTime(path, of).toString(QStringLiteral("yyyy-MM-dd")),
                           ReadExifVersion(path, of),
                           ReadGpsPosition(path, of).latitude,
                           ReadCameraInfo(path, of).maker,
                           info.ok ? QString::number(info.width) : QString()}
            .join(QLatin1Char('|'));
    };
    const QString nothing = QStringLiteral("|||||");
    const QString all = QStringLiteral("1999:09:09 09:09:09|1999-09-09|0230|35/1|Maker|64");
    struct Case {
        const char* name;
        std::function<void()> make;
        QString album;    // what the readers give as the album's
        QString anywhere; // as any file's
    };
    const Case cases[] = {
        {"LinkOut", [&] { ASSERT_TRUE(QFile::link(outside, photo)); }, nothing, all},
        {"LinkInside", [&] { ASSERT_TRUE(QFile::link(inside, photo)); }, all, all},
        {"RelativeLinkOut", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("../../mine/DSC0001.JPG"), photo)); },
         nothing, all},
        {"Fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(photo).constData(), 0600), 0); }, nothing, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(photo);
        c.make();
        testsupport::expectReturnsPromptly(photo, [&] {
            EXPECT_EQ(readAll(photo, ImageFileOf::Album), c.album);
            EXPECT_EQ(readAll(photo, ImageFileOf::Anywhere), c.anywhere);
        });
    }
    // A refused read says why, naming the file.
    QFile::remove(photo);
    ASSERT_TRUE(QFile::link(outside, photo));
    MetadataReadFailure failure;
    EXPECT_EQ(ReadExifDateText(photo, &failure, ImageFileOf::Album), QString());
    EXPECT_TRUE(failure.description.contains(photo)) << failure.description.toStdString();
    EXPECT_TRUE(failure.description.contains(kLeadsOutOfAlbumText)) << failure.description.toStdString();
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

} // namespace

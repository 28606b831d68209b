// Thumbnails, scaled decoding with orientation, damage and content tests, and the shooting-date rule.
#include "photolist/PhotoImaging.h"

#include "ImageFixtures.h"
#include "TestSupport.h"

#include "common/Errors.h"
#include "common/PictureFileCheck.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace PhotoImaging;

namespace {

struct PlacementCase {
    QSize image;
    int side;
    QSize drawn;
    QPoint offset;
};

QImage readStampOf(const QByteArray& bytes, int side, StampRead* out = nullptr)
{
    PictureReader reader = PictureReader::ofBytes(bytes, QStringLiteral("P0000001.JPG"));
    StampRead r = ReadStamp(reader, side);
    if (out)
        *out = r;
    return r.stamp;
}

} // namespace

// The placement rounds halves to even, both for the drawn side and for the offsets.
TEST(PhotoImagingTest, PlacementFitsTheLongerSideAndCentres)
{
    const PlacementCase cases[] = {
        {{4000, 3000}, 128, {128, 96}, {0, 16}},
        {{3000, 4000}, 85, {64, 85}, {10, 0}},  // 63.75 -> 64; (85-64)/2 = 10.5 -> 10
        {{1000, 333}, 85, {85, 28}, {0, 28}},   // 28.305 -> 28; 28.5 -> 28
        {{500, 500}, 128, {128, 128}, {0, 0}},
        {{300, 100}, 88, {88, 29}, {0, 30}},    // 29.33 -> 29; 29.5 -> 30
        {{5000, 2}, 128, {128, 1}, {0, 64}},    // never thinner than a pixel (63.5 -> 64)
    };
    for (const PlacementCase& c : cases) {
        const StampPlacement p = PlaceInStamp(c.image, c.side);
        EXPECT_EQ(p.drawn, c.drawn) << c.image.width() << "x" << c.image.height();
        EXPECT_EQ(p.offset, c.offset) << c.image.width() << "x" << c.image.height();
    }
    EXPECT_EQ(RoundHalfEven(10.5), 10);
    EXPECT_EQ(RoundHalfEven(11.5), 12);
}

TEST(PhotoImagingTest, StampIsAWhitePadded24BitBitmap)
{
    QTemporaryDir dir;
    const QImage stamp = MakeStamp(fixtures::twoColourImage(400, 300), kIntakeStampSide);
    const QString path = dir.filePath("P0000001.BMP");
    SaveStampFile(stamp, path);
    const QByteArray bmp = testsupport::readFile(path);
    ASSERT_GT(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(quint8(bmp[28]) | (quint8(bmp[29]) << 8), 24); // bits per pixel
    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(128, 128));
    EXPECT_TRUE(fixtures::isWhite(back.pixel(64, 10)));  // above the photo (drawn 128 x 96 from row 16)
    EXPECT_TRUE(fixtures::isWhite(back.pixel(64, 117))); // below it
    EXPECT_TRUE(fixtures::isReddish(back.pixel(5, 30)));
    EXPECT_TRUE(fixtures::isBluish(back.pixel(5, 100)));

    // A thumbnail that cannot be written raises the file error and leaves nothing.
    EXPECT_THROW(SaveStampFile(stamp, dir.filePath("missing/P0000001.BMP")), AppError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing/P0000001.BMP")));
}

TEST(PhotoImagingTest, JpegIsDecodedReducedWithItsOrientationApplied)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rotated.jpg");
    fixtures::writeImage(path, fixtures::twoColourImage(400, 300), "JPG");
    fixtures::setOrientation(path, 6); // shown turned a quarter clockwise: the red top becomes the right side

    StampRead r;
    const QByteArray bytes = testsupport::readFile(path);
    const QImage stamp = readStampOf(bytes, kIntakeStampSide, &r);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(PictureReader::ofBytes(bytes, QStringLiteral("P0000001.JPG")).format(), QByteArray("jpeg"));
    EXPECT_EQ(r.size, QSize(300, 400));
    EXPECT_EQ(r.problem, QString());
    ASSERT_EQ(stamp.size(), QSize(128, 128));
    // Drawn 96 x 128 from column 16.
    EXPECT_TRUE(fixtures::isWhite(stamp.pixel(8, 64)));
    EXPECT_TRUE(fixtures::isWhite(stamp.pixel(120, 64)));
    EXPECT_TRUE(fixtures::isReddish(stamp.pixel(100, 64)));
    EXPECT_TRUE(fixtures::isBluish(stamp.pixel(22, 64)));
}

// A JPEG cut short would decode to an image with a grey part: the structure test sees it, and the reader refuses it
// before anything is decoded. A JPEG whose data ends early inside the file (an end marker in the middle) is refused
// too (its walk, or its decoder's report of the lost data).
TEST(PhotoImagingTest, DamagedJpegIsRecognised)
{
    const QByteArray whole = fixtures::encode(fixtures::twoColourImage(640, 480), "JPG", 95);
    EXPECT_TRUE(fixtures::wholeJpeg(whole));
    const QByteArray withTail = whole + QByteArray(100, '\0');
    EXPECT_TRUE(fixtures::wholeJpeg(withTail));

    const QByteArray cut = whole.left(whole.size() * 2 / 3);
    EXPECT_FALSE(fixtures::wholeJpeg(cut));
    StampRead r;
    readStampOf(cut, kIntakeStampSide, &r);
    EXPECT_FALSE(r.ok); // judged before anything is decoded: no partly grey thumbnail
    EXPECT_EQ(r.problem, kDamagedPictureText);

    QByteArray early = whole;
    const int middle = early.size() / 2;
    early[middle] = char(0xFF);
    early[middle + 1] = char(0xD9);
    readStampOf(early, kIntakeStampSide, &r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.outcome, PictureOutcome::Damaged);

    for (const QByteArray& bad : {QByteArray(), QByteArray("\xFF\xD8"), QByteArray("GIF89a"), whole.left(300)})
        EXPECT_FALSE(fixtures::wholeJpeg(bad));

    readStampOf(whole, kIntakeStampSide, &r);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.problem, QString());
}

TEST(PhotoImagingTest, ContentMustMatchTheExtension)
{
    struct Case {
        const char* format;
        const char* ext;
        bool match;
    } cases[] = {
        {"jpeg", "jpg", true}, {"jpeg", "JPEG", true}, {"jpeg", "png", false}, {"png", "png", true},
        {"png", "jpg", false}, {"tiff", "tif", true},  {"tiff", "TIFF", true}, {"bmp", "bmp", true},
        {"ico", "cur", true},  {"", "jpg", false},     {"png", "", false},     {"jpeg", "jpe", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentMatchesExtension(c.format, QString::fromLatin1(c.ext)), c.match) << c.format << " " << c.ext;
}

TEST(PhotoImagingTest, ShootingDateRule)
{
    struct Case {
        QString exif;
        QString date;
    } cases[] = {
        {"2019:07:04 10:11:12", "2019-07-04"},
        {"2019/07/04", "2019-07-04"},
        {"2019:07:0", ""},                   // fewer than 10 characters
        {"    :  :     :  :  ", ""},         // a camera without a set clock
        {"0000:00:00 00:00:00", ""},
        {"2019:02:30 00:00:00", ""},         // no such day
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShootingDateFromExif(c.exif), c.date) << c.exif.toStdString();
    const QDateTime t(QDate(2019, 7, 4), QTime(23, 59));
    EXPECT_EQ(ShootingDateFromFileTime(t, false), "20190704");
    EXPECT_EQ(ShootingDateFromFileTime(t, true), "2019-07-04");
}


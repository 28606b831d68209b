// The copiers of photos and drawings: JPG files byte for byte, other images as JPEG, one-bit TIFF drawings as
// CCITT Group 4, and the MIME type of a delivery name.
#include "delivery/DeliveryFileCopy.h"
#include "common/TiffG4.h"

#include "DeliveryFixture.h"

#include <QImageReader>

namespace {

using namespace deliverytest;

class FileCopy : public DeliveryTest {};

TEST_F(FileCopy, AGroup4TiffIsCopiedByteForByte)
{
    const QString source = root + QStringLiteral("/src/fax.tif");
    writeBitTiff(source, COMPRESSION_CCITTFAX4);
    ASSERT_EQ(tiffCompression(source), COMPRESSION_CCITTFAX4);
    bool ok = false;
    EXPECT_EQ(CopyXMLDraftFile(source, out + QStringLiteral("/DRA/D0000001.JPG"), &ok), "D0000001.TIF");
    EXPECT_TRUE(ok);
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/DRA/D0000001.TIF")), testsupport::readFile(source));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/DRA/D0000001.JPG")));
}

TEST_F(FileCopy, AnUncompressedOneBitTiffBecomesGroup4WithTheSamePixels)
{
    const QString source = root + QStringLiteral("/src/plain.TIF");
    writeBitTiff(source, COMPRESSION_NONE, 70, 33);
    bool ok = false;
    EXPECT_EQ(CopyXMLDraftFile(source, out + QStringLiteral("/DRA/D0000002.JPG"), &ok), "D0000002.TIF");
    ASSERT_TRUE(ok);
    const QString target = out + QStringLiteral("/DRA/D0000002.TIF");
    EXPECT_EQ(tiffCompression(target), COMPRESSION_CCITTFAX4);
    const TiffG4::Info info = TiffG4::ReadInfo(target);
    EXPECT_TRUE(info.ok && info.isGroup4());
    EXPECT_EQ(info.bitsPerPixel, 1);
    const QImage before = QImage(source).convertToFormat(QImage::Format_Mono);
    const QImage after = QImage(target).convertToFormat(QImage::Format_Mono);
    ASSERT_FALSE(after.isNull());
    ASSERT_EQ(after.size(), before.size());
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            ASSERT_EQ(qGray(after.pixel(x, y)), qGray(before.pixel(x, y))) << x << "," << y;
    // Nothing but the finished file is left in the folder.
    EXPECT_EQ(QDir(out + QStringLiteral("/DRA")).entryList(QDir::Files | QDir::Hidden), QStringList({"D0000002.TIF"}));
}

TEST_F(FileCopy, JpegContentIsCopiedUnchangedAndOtherPicturesBecomeJpeg)
{
    const QByteArray jpg = encodeImage(colourImage(20, 10, qRgb(10, 200, 10)), "JPG");
    testsupport::writeFile(root + QStringLiteral("/src/a.JPG"), jpg);
    testsupport::writeFile(root + QStringLiteral("/src/c.jpeg"), jpg);
    testsupport::writeFile(root + QStringLiteral("/src/d.bmp"), jpg); // a JPEG under another name
    for (const char* name : {"a.JPG", "c.jpeg", "d.bmp"}) {
        SCOPED_TRACE(name);
        const QString target = out + QStringLiteral("/P1.JPG");
        ASSERT_TRUE(CopyXMLPhotoFile(root + QStringLiteral("/src/") + QLatin1String(name), target));
        EXPECT_EQ(testsupport::readFile(target), jpg);
    }
    testsupport::writeFile(root + QStringLiteral("/src/b.bmp"),
                           encodeImage(colourImage(20, 10, qRgb(200, 10, 10)), "BMP"));
    testsupport::writeFile(root + QStringLiteral("/src/e.jpg"),
                           encodeImage(colourImage(20, 10, qRgb(200, 10, 10)), "PNG")); // a PNG under a JPEG name
    for (const char* name : {"b.bmp", "e.jpg"}) {
        SCOPED_TRACE(name);
        const QString target = out + QStringLiteral("/P2.JPG");
        ASSERT_TRUE(CopyXMLPhotoFile(root + QStringLiteral("/src/") + QLatin1String(name), target));
        QImageReader reader(target);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(20, 10));
        EXPECT_FALSE(image.hasAlphaChannel());
    }
    QString reason;
    EXPECT_FALSE(CopyXMLPhotoFile(root + QStringLiteral("/src/missing.JPG"), out + QStringLiteral("/P3.JPG"), &reason));
    EXPECT_FALSE(reason.isEmpty());
    testsupport::writeFile(root + QStringLiteral("/src/broken.png"), "not an image");
    EXPECT_FALSE(CopyXMLPhotoFile(root + QStringLiteral("/src/broken.png"), out + QStringLiteral("/P4.JPG"), &reason));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/P4.JPG")));
}

TEST_F(FileCopy, DrawingsOfOtherKinds)
{
    // A colour TIFF becomes a JPEG under the JPG name; a file of no image type is copied unchanged.
    QImage colour = colourImage(16, 16, qRgb(1, 2, 250));
    QDir().mkpath(root + QStringLiteral("/src"));
    ASSERT_TRUE(colour.save(root + QStringLiteral("/src/colour.tif"), "TIFF"));
    bool ok = false;
    EXPECT_EQ(CopyXMLDraftFile(root + QStringLiteral("/src/colour.tif"), out + QStringLiteral("/D1.JPG"), &ok),
              "D1.JPG");
    EXPECT_TRUE(ok);
    EXPECT_EQ(QImageReader(out + QStringLiteral("/D1.JPG")).format(), "jpeg");
    testsupport::writeFile(root + QStringLiteral("/src/plan.pdf"), "%PDF-1.4");
    EXPECT_EQ(CopyXMLDraftFile(root + QStringLiteral("/src/plan.pdf"), out + QStringLiteral("/D2.JPG"), &ok), "D2.JPG");
    EXPECT_TRUE(ok);
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/D2.JPG")), "%PDF-1.4");
}

TEST(DraftMime, ByExtension)
{
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000001.JPG")), "image/jpeg");
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000002.tif")), "image/tiff");
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000003.png")), "");
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000004")), "");
}

} // namespace

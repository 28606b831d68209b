// The copiers of photos and drawings: JPG files byte for byte, other images as JPEG, one-bit TIFF drawings as
// CCITT Group 4, and the MIME type of a delivery name.
#include "delivery/DeliveryFileCopy.h"
#include "common/PictureReader.h"
#include "common/SoundJpegs.h"
#include "common/TiffG4.h"
#include "common/pictures/PictureChecks.h"
#include "delivery/DeliveryCopyQueue.h"

#include "DeliveryFixture.h"
#include "ImageFixtures.h"
#include "InsideDamage.h"

#include <QImageReader>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

// A one-bit drawing is rewritten from its page held in memory (of tiles, from the colour picture they are read
// into): a page needing more than this machine can give is too large for it, said, nothing written; with the
// memory there, the same drawing is rewritten.
TEST_F(FileCopy, AOneBitDrawingNeedingMoreThanTheMachineGivesIsTooLargeToRewrite)
{
    const QString source = root + QStringLiteral("/src/plan.tif");
    writeBitTiff(source, COMPRESSION_PACKBITS, 2000, 2000); // 500 KB a page, from a few KB
    const QString target = out + QStringLiteral("/DRA/D0000003.JPG");
    {
        pictures::setMemoryWithinReach([] { return qint64(256 * 1024); });
        bool ok = true;
        QString reason;
        CopyXMLDraftFile(source, target, &ok, &reason);
        pictures::setMemoryWithinReach({});
        EXPECT_FALSE(ok);
        EXPECT_EQ(reason, kTooLargePictureText);
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/DRA/D0000003.TIF")));
    }
    bool ok = false;
    EXPECT_EQ(CopyXMLDraftFile(source, target, &ok), "D0000003.TIF");
    EXPECT_TRUE(ok);
    EXPECT_EQ(tiffCompression(out + QStringLiteral("/DRA/D0000003.TIF")), COMPRESSION_CCITTFAX4);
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

// A delivery copy whose source opens and then fails its read with EIO (a disk's checksum error; here the process's
// own memory at address 0) names the source with a read failure, not the delivery medium with a write failure: a
// JPEG walked as it is copied, any other file copied in the kernel, and a drawing of no image type through the
// drawing copier. No target is left, and the medium is not taken for full.
struct ReadFailureCase {
    const char* name;
    enum { Walked, Kernel, DrawingCopier } path;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyReadFailure : public FileCopy, public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(CopyReadFailure, IsToldAsARead)
{
    const ReadFailureCase& c = GetParam();
    const QString source = QStringLiteral("/proc/self/mem");
    const QString target = out + QStringLiteral("/PIC/P0000001.JPG");
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/PIC")));
    QString reason;
    if (c.path == ReadFailureCase::DrawingCopier) {
        bool ok = true;
        CopyXMLDraftFile(source, target, &ok, &reason);
        EXPECT_FALSE(ok);
    } else {
        DeliveryCopyQueue queue(1);
        const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        queue.copy(fd, target, source, c.path == ReadFailureCase::Walked);
        queue.finish();
        EXPECT_FALSE(queue.mediumFull());
        ASSERT_EQ(queue.failures().size(), 1);
        EXPECT_EQ(queue.failures().first().file, source);
        reason = queue.failures().first().reason;
    }
    EXPECT_EQ(reason, ReadFailureReason(EIO));
    EXPECT_TRUE(reason.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyReadFailure,
                         ::testing::Values(ReadFailureCase{"WalkedJpeg", ReadFailureCase::Walked},
                                           ReadFailureCase{"KernelCopy", ReadFailureCase::Kernel},
                                           ReadFailureCase{"DrawingCopier", ReadFailureCase::DrawingCopier}),
                         [](const auto& info) { return std::string(info.param.name); });

// A JPEG walked as it is copied comes out byte for byte, whatever follows its end marker and whatever its size
// against the pieces it is walked in; one cut short or with bytes that are no JPEG leaves no target.
TEST_F(FileCopy, WalkedJpegCopiesAreByteForByteOrNone)
{
    // A JPEG of noise of about a megabyte: its scan runs over several of the pieces a copy walks at a time.
    const auto noiseJpeg = [](int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        const QByteArray noise = fixtures::randomBytes(qsizetype(image.sizeInBytes()));
        std::memcpy(image.bits(), noise.constData(), size_t(noise.size()));
        return fixtures::encode(image, "JPEG");
    };
    const struct {
        const char* name;
        QByteArray bytes;
        bool whole;
    } rows[] = {
        {"padded", fixtures::paddedJpeg(), true},
        {"over many pieces", noiseJpeg(900, 700), true},
        {"cut short", fixtures::cutShortJpeg(), false},
        {"empty", QByteArray(), false},
    };
    DeliveryCopyQueue queue(2);
    QStringList damaged;
    int n = 0;
    for (const auto& row : rows) {
        const QString source = root + QStringLiteral("/src/%1.jpg").arg(++n);
        testsupport::writeFile(source, row.bytes);
        const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        queue.copy(fd, out + QStringLiteral("/%1.JPG").arg(n), source, true);
        if (!row.whole)
            damaged << source;
    }
    queue.finish();
    n = 0;
    for (const auto& row : rows) {
        const QString target = out + QStringLiteral("/%1.JPG").arg(++n);
        EXPECT_EQ(QFileInfo::exists(target), row.whole) << row.name;
        if (row.whole)
            EXPECT_EQ(testsupport::readFile(target), row.bytes) << row.name;
    }
    QStringList failed;
    for (const DeliveryCopyQueue::Failure& f : queue.failures()) {
        failed << f.file;
        EXPECT_EQ(f.reason, kDamagedPictureText);
    }
    failed.sort();
    EXPECT_EQ(failed, damaged);
}

// A JPEG the data check found sound, unchanged since, is copied as it is without a second decode; one written since
// is decoded again as it is copied. Shown by a verdict given for a JPEG whose damage only its decoder meets: taken
// while the file stays as it was judged, refused once it was written again (the same bytes: a new change time).
TEST_F(FileCopy, AVerdictIsTakenForAFileUnchangedSinceOnly)
{
    const QString source = root + QStringLiteral("/src/judged.jpg");
    const QByteArray bytes = fixtures::scanEndingEarlyJpeg();
    testsupport::writeFile(source, bytes);
    const auto open = [&source] { return ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC); };
    auto sound = std::make_shared<SoundJpegs>();
    {
        const int judged = open();
        ASSERT_GE(judged, 0);
        const std::optional<FileStamp> stamp = FileStamp::of(judged);
        ASSERT_TRUE(stamp);
        sound->add(judged, *stamp);
        ::close(judged);
    }
    ASSERT_EQ(sound->count(), 1u);
    for (const bool writtenSince : {false, true}) {
        SCOPED_TRACE(writtenSince ? "written since" : "unchanged");
        if (writtenSince) {
            QThread::msleep(10); // a change time of its own on a file system that counts in coarse steps
            testsupport::writeFile(source, bytes);
        }
        DeliveryCopyQueue queue(1);
        queue.takeVerdicts(sound);
        const QString target = out + (writtenSince ? QStringLiteral("/2.JPG") : QStringLiteral("/1.JPG"));
        queue.copy(open(), target, source, true);
        queue.finish();
        EXPECT_EQ(QFileInfo::exists(target), !writtenSince);
        ASSERT_EQ(queue.failures().size(), writtenSince ? 1 : 0);
        if (writtenSince)
            EXPECT_EQ(queue.failures().first().reason, kDamagedPictureText);
    }
}

TEST(DraftMime, ByExtension)
{
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000001.JPG")), "image/jpeg");
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000002.tif")), "image/tiff");
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000003.png")), "");
    EXPECT_EQ(SetDraftMime(QStringLiteral("D0000004")), "");
}

} // namespace

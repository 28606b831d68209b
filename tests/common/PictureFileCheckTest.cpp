// Whether a picture file can be used as it is: a JPEG walked through its end marker, whole or fed in pieces, with
// what cameras put after it accepted and damage after the intake found; a file that cannot be opened named with
// the reason its error gives.
#include "../photolist/ImageFixtures.h"

#include "common/PictureFileCheck.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <cerrno>

namespace {

// Removes the read seam's fault when a test ends.
struct ReadFaultGuard {
    ~ReadFaultGuard() { setReadFault({}); }
};

// A JPEG whose Exif holds a thumbnail (a JPEG of its own, end marker and all, inside the first segment), cut right
// after that segment: only a walk by the segments' lengths tells it from a whole picture.
QByteArray cutAfterItsThumbnail()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.jpg"));
    fixtures::write(path, fixtures::noisyJpeg());
    {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const QByteArray thumbnail = fixtures::encode(fixtures::twoColourImage(32, 24), "JPEG");
        Exiv2::ExifThumb(image->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), size_t(thumbnail.size()));
        image->writeMetadata();
    }
    const QByteArray bytes = testsupport::readFile(path);
    // The segments after the start of the image, by their lengths, up to the end of the Exif segment (APP1).
    qsizetype at = 2;
    for (bool exif = false; !exif && at + 4 <= bytes.size();) {
        exif = uchar(bytes[at + 1]) == 0xE1;
        at += 2 + ((uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
    }
    EXPECT_TRUE(bytes.left(at).contains(QByteArray("\xFF\xD9", 2)));
    return bytes.left(at + 16);
}

// A stream of the JPEG's structure around a scan of `scan`: start of image, a frame header, a scan header, the
// scan's bytes, end of image.
QByteArray streamAround(const QByteArray& scan)
{
    const auto segment = [](char marker, int length) {
        return QByteArray("\xFF", 1) + marker + char(length >> 8) + char(length & 0xFF) + QByteArray(length - 2, '\x01');
    };
    return QByteArray("\xFF\xD8", 2) + segment('\xC0', 17) + segment('\xDA', 12) + scan + QByteArray("\xFF\xD9", 2);
}

// Inside a scan: stuffed bytes, restart markers, fill bytes before the end marker; each run long enough to be looked
// at sixteen bytes at a time.
QByteArray restartsInItsScan()
{
    return streamAround(QByteArray(40, '\x11') + QByteArray("\xFF\x00", 2) + QByteArray(20, '\x22')
                        + QByteArray("\xFF\xD0", 2) + QByteArray(30, '\x33') + QByteArray("\xFF\xD7", 2)
                        + QByteArray(17, '\x44') + QByteArray("\xFF\xFF", 2));
}

// A second start of image inside a scan, as a file written over another leaves it.
QByteArray startInItsScan()
{
    return streamAround(QByteArray(40, '\x11') + QByteArray("\xFF\xD8", 2) + QByteArray(40, '\x22'));
}

QByteArray zeroedTail()
{
    QByteArray bytes = fixtures::noisyJpeg();
    bytes.replace(bytes.size() - 4096, 4096, QByteArray(4096, '\0'));
    return bytes;
}

enum class Setup { Bytes, Missing, Folder, NoPermission };

struct PictureCase {
    const char* name;
    Setup setup;
    QByteArray (*bytes)();
    const char* fileName;
    const char* reason; // "" when the file can be used; a prefix for the system's own words
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureFileCheckTest : public ::testing::TestWithParam<PictureCase> {};

// PictureFileProblem over the file; and for the bytes of a file named as a JPEG, the same verdict from the walk fed
// byte by byte, in odd pieces and at once.
TEST_P(PictureFileCheckTest, GivesTheReasonOfItsProblem)
{
    const PictureCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.fileName));
    ReadFaultGuard guard;
    QByteArray bytes;
    switch (c.setup) {
    case Setup::Bytes:
        bytes = c.bytes();
        fixtures::write(path, bytes);
        break;
    case Setup::Missing: break;
    case Setup::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
    case Setup::NoPermission:
        fixtures::write(path, fixtures::noisyJpeg());
        // Root reads a file whatever its permissions say: the seam gives the error the system gives others.
        setReadFault([&](const QString& file) { return file == path ? EACCES : 0; });
        break;
    }
    const QString reason = QString::fromUtf8(c.reason);
    const QString problem = PictureFileProblem(path);
    if (reason.isEmpty())
        EXPECT_EQ(problem, QString());
    else
        EXPECT_TRUE(problem.startsWith(reason)) << problem.toStdString();

    if (c.setup != Setup::Bytes || !KeepsContent(bytes.left(12), path))
        return;
    for (const qsizetype piece : {qsizetype(1), qsizetype(4093), bytes.size()}) {
        SCOPED_TRACE(piece);
        JpegStructure jpeg;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            jpeg.feed(bytes.constData() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(jpeg.whole(), reason.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureFileCheckTest,
    ::testing::Values(
        PictureCase{"Whole", Setup::Bytes, [] { return fixtures::noisyJpeg(); }, "P0000001.JPG", ""},
        PictureCase{"Progressive", Setup::Bytes, [] { return fixtures::noisyJpeg(true); }, "P0000001.JPG", ""},
        PictureCase{"PaddedAfterItsEnd", Setup::Bytes, &fixtures::paddedJpeg, "P0000001.JPG", ""},
        PictureCase{"TrailerAfterItsEnd", Setup::Bytes,
                    [] { return fixtures::noisyJpeg() + QByteArray("camera trailer") + fixtures::randomBytes(500); },
                    "P0000001.JPG", ""},
        PictureCase{"RestartsInItsScan", Setup::Bytes, &restartsInItsScan, "P0000001.JPG", ""},
        PictureCase{"StartInItsScan", Setup::Bytes, &startInItsScan, "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"JpegUnderAnotherName", Setup::Bytes, [] { return fixtures::noisyJpeg().chopped(2); }, "a.bin",
                    "写真ファイルが壊れています。"},
        PictureCase{"CutShort", Setup::Bytes, &fixtures::cutShortJpeg, "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"CutBeforeItsEndMarker", Setup::Bytes, [] { return fixtures::noisyJpeg().chopped(2); },
                    "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"CutAfterItsThumbnail", Setup::Bytes, &cutAfterItsThumbnail, "P0000001.JPG",
                    "写真ファイルが壊れています。"},
        PictureCase{"ZeroedTail", Setup::Bytes, &zeroedTail, "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"RandomBytes", Setup::Bytes, [] { return fixtures::randomBytes(30000); }, "P0000001.JPG",
                    "写真ファイルが壊れています。"},
        PictureCase{"Empty", Setup::Bytes, [] { return QByteArray(); }, "P0000001.jpeg",
                    "写真ファイルが壊れています。"},
        PictureCase{"PngUnderAJpegName", Setup::Bytes,
                    [] { return fixtures::encode(fixtures::twoColourImage(20, 10), "PNG"); }, "P0000001.JPG", ""},
        PictureCase{"RandomBytesUnderAnotherName", Setup::Bytes, [] { return fixtures::randomBytes(3000); }, "a.dat",
                    ""},
        PictureCase{"Missing", Setup::Missing, nullptr, "P0000001.JPG", "ファイルが見つかりません。"},
        PictureCase{"AFolder", Setup::Folder, nullptr, "P0000001.JPG", "ファイルを読み込めません。("},
        PictureCase{"NoPermission", Setup::NoPermission, nullptr, "P0000001.JPG",
                    "ファイルを読み込む権限がありません。"}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

} // namespace

// Whether a picture file can be used as it is: a JPEG walked through its end marker, whole or fed in pieces, with
// what cameras put after it accepted and damage after the intake found; a JPEG with its scan decoded (the data
// check's verdict) as the whole walk judges it, and damage inside its scan found too, whatever follows its end
// marker; the other picture types by their own structure and decoded whole by the outputs' reader, a cut one found,
// one the reader refuses named, a file claiming a picture larger than it can hold found without allocating the
// claim; a file that cannot be opened, or read to its end, or what is no regular file at the name, or a link out of
// the album, named with its reason and without waiting. A JPEG's picture decoded as the export and the mail decode
// it, and as the outputs draw it: every report of its decoder is damage, and a sound file gives none.
#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"

#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/ShownImage.h"
#include "common/pictures/JpegSource.h"

#include "TestSupport.h"

#include <QIODevice>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A JPEG of noise larger than a piece the checks read at a time (256 KB), also when cut to three quarters (some
// 550 KB), progressive when asked.
QByteArray largeJpeg(bool progressive = false)
{
    const QByteArray bytes = fixtures::noisyJpeg(progressive, QSize(800, 600), 95, 3);
    EXPECT_GT(bytes.size() * 3 / 4, 256 * 1024);
    return bytes;
}

QByteArray threeQuarters(const QByteArray& bytes)
{
    return bytes.left(bytes.size() * 3 / 4);
}

// A large JPEG with a second start of image written into the middle of its scan: damage its segments and its end
// marker do not show, which a whole read finds.
QByteArray largeWithStartInItsScan()
{
    QByteArray bytes = largeJpeg();
    bytes.replace(bytes.size() / 2, 2, QByteArray("\xFF\xD8", 2));
    return bytes;
}

QByteArray largeZeroedTail()
{
    QByteArray bytes = largeJpeg();
    bytes.replace(bytes.size() - 4096, 4096, QByteArray(4096, '\0'));
    return bytes;
}

// A large JPEG followed by a camera's trailer of `size` bytes (noise after a maker's tag).
QByteArray largeWithATrailer(qsizetype size)
{
    return largeJpeg() + QByteArray("MAKER TRAILER") + fixtures::randomBytes(size, 17);
}

// A large JPEG cut in its scan, followed by bytes that hold an end marker (as a file written over another may
// leave it): the marker behind noise is no end of the scan.
QByteArray largeCutThenAnEndMarker()
{
    return threeQuarters(largeJpeg()) + fixtures::randomBytes(5000, 23) + QByteArray("\xFF\xD9", 2)
        + fixtures::randomBytes(5000, 29);
}

// `bytes` cut to `percent` of their length.
QByteArray cutTo(const QByteArray& bytes, int percent)
{
    return bytes.left(bytes.size() * percent / 100);
}

// A drawing of a vector type (DXF), which no reader here decodes.
QByteArray dxfDrawing()
{
    return QByteArray("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n0\nEOF\n");
}

// A whole picture of `format`, and one whose header is whole and whose data is cut.
QByteArray wholePicture(const char* format)
{
    return fixtures::encode(fixtures::twoColourImage(120, 90), format);
}

QByteArray zeroedTail()
{
    QByteArray bytes = fixtures::noisyJpeg();
    bytes.replace(bytes.size() - 4096, 4096, QByteArray(4096, '\0'));
    return bytes;
}

enum class Setup { Bytes, Missing, NoPermission, Put, ReadErrorMidway };

struct PictureCase {
    const char* name;
    Setup setup;
    QByteArray (*bytes)();
    const char* fileName;
    const char* reason; // "" when the file can be used; a prefix for the system's own words
    fixtures::AtName at = fixtures::AtName::Fifo; // what Setup::Put puts at the name
    bool markersOnly = false; // a stream of markers with no picture in it: whole to the walk, damaged to a decode
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureFileCheckTest : public ::testing::TestWithParam<PictureCase> {};

// PictureFileProblem over the file, with its scan decoded and walked whole, by its path and as opened; the one reader's verdict and
// decode over the bytes it read, which are the file's; and for the bytes of a file named as a JPEG, the same verdict from
// the walk fed byte by byte, in odd pieces and at once.
TEST_P(PictureFileCheckTest, GivesTheReasonOfItsProblem)
{
    const PictureCase& c = GetParam();
    QTemporaryDir dir;
    // As in an album: the picture in a folder of the album's files folder.
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/") + QString::fromUtf8(c.fileName));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ReadFaultGuard guard;
    QByteArray bytes;
    switch (c.setup) {
    case Setup::Bytes:
        bytes = c.bytes();
        fixtures::write(path, bytes);
        break;
    case Setup::Missing: break;
    case Setup::Put: ASSERT_TRUE(fixtures::putAtName(path, c.at)); break;
    case Setup::NoPermission:
        fixtures::write(path, fixtures::noisyJpeg());
        // Root reads a file whatever its permissions say: the seam gives the error the system gives others.
        setReadFault([&](const QString& file) { return file == path ? EACCES : 0; });
        break;
    case Setup::ReadErrorMidway:
        bytes = c.bytes();
        fixtures::write(path, bytes);
        // A bad sector halfway: the reads fail there.
        setReadFault(
            [&](const QString& file) { return file == path ? ReadFaultAt(EIO, bytes.size() / 2) : ReadFaultAt(); });
        break;
    }
    const QString reason = QString::fromUtf8(c.reason);
    const auto expectReason = [&reason](const QString& problem) {
        if (reason.isEmpty())
            EXPECT_EQ(problem, QString());
        else
            EXPECT_TRUE(problem.startsWith(reason)) << problem.toStdString();
    };
    // The data check's way (and the mail's): a JPEG's scan decoded as the file is read.
    if (c.markersOnly)
        EXPECT_EQ(PictureFileProblem(path, JpegWalk::Decoded), kDamagedPictureText);
    else
        expectReason(PictureFileProblem(path, JpegWalk::Decoded));
    // Every output's way: the file read whole.
    expectReason(PictureFileProblem(path));
    {
        PictureFile file(path);
        expectReason(PictureFileProblem(file));
    }
    // The one reader, as every output and window decodes it: the bytes it judges are the file's, and its verdict
    // before the decode says the same (of a JPEG, by its walk; any other type decoded after, as the check decodes it;
    // content no decoder knows is unreadable to it).
    {
        // The reader judges the picture, not its name: a sound picture of another type than its name is the
        // outputs' check's to name.
        const bool otherType = reason.startsWith(QStringLiteral("ファイルの内容"));
        const auto expectReason = [&reason, otherType](const QString& problem) {
            if (reason.isEmpty() || otherType)
                EXPECT_EQ(problem, QString());
            else
                EXPECT_TRUE(problem.startsWith(reason)) << problem.toStdString();
        };
        PictureReader reader = PictureReader::ofAlbum(path);
        const QString verdict = reader.verdict();
        if (reason.isEmpty() && c.setup == Setup::Bytes) {
            // A TIFF, PNG or BMP is judged where its file stands, nothing of it held; any other type read whole.
            EXPECT_EQ(reader.head(), bytes.left(12));
            if (!KeepsContent(bytes.left(12), path) && pictures::readByRows(bytes.left(12)))
                EXPECT_TRUE(reader.content().isEmpty());
            else
                EXPECT_EQ(reader.content(), bytes);
        }
        if (verdict.isEmpty() && !KeepsContent(reader.head(), path))
            reader.read([](const QSize& shown) { return shown / 8; });
        if (reason.isEmpty() && c.setup == Setup::Bytes && PictureReader::ofBytes(bytes, path).format().isEmpty())
            EXPECT_TRUE(reader.problem().startsWith(kUnreadablePictureText)) << reader.problem().toStdString();
        else
            expectReason(reader.problem());
    }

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
        PictureCase{"RestartsInItsScan", Setup::Bytes, &restartsInItsScan, "P0000001.JPG", "",
                    fixtures::AtName::Fifo, true},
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
                    [] { return fixtures::encode(fixtures::twoColourImage(20, 10), "PNG"); }, "P0000001.JPG",
                    "ファイルの内容（PNG）が拡張子の形式（JPG）と異なります。"},
        PictureCase{"RandomBytesUnderAnotherName", Setup::Bytes, [] { return fixtures::randomBytes(3000); }, "a.dat",
                    ""},
        PictureCase{"Missing", Setup::Missing, nullptr, "P0000001.JPG", "ファイルが見つかりません。"},
        PictureCase{"LargeWhole", Setup::Bytes, [] { return largeJpeg(); }, "P0000001.JPG", ""},
        PictureCase{"LargeProgressive", Setup::Bytes, [] { return largeJpeg(true); }, "P0000001.JPG", ""},
        PictureCase{"LargePadded", Setup::Bytes, [] { return largeJpeg() + QByteArray(4096, '\0'); }, "P0000001.JPG",
                    ""},
        PictureCase{"LargeWithATrailer", Setup::Bytes,
                    [] { return largeJpeg() + QByteArray("camera trailer") + fixtures::randomBytes(50000); },
                    "P0000001.JPG", ""},
        PictureCase{"LargeCutShort", Setup::Bytes, [] { return threeQuarters(largeJpeg()); }, "P0000001.JPG",
                    "写真ファイルが壊れています。"},
        PictureCase{"LargeCutBeforeItsEndMarker", Setup::Bytes, [] { return largeJpeg().chopped(2); },
                    "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"LargeProgressiveCut", Setup::Bytes, [] { return threeQuarters(largeJpeg(true)); },
                    "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"LargeZeroedTail", Setup::Bytes, &largeZeroedTail, "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"LargeStartInItsScan", Setup::Bytes, &largeWithStartInItsScan, "P0000001.JPG",
                    "写真ファイルが壊れています。"},
        PictureCase{"PngWhole", Setup::Bytes, [] { return wholePicture("PNG"); }, "P0000001.PNG", ""},
        PictureCase{"TiffWhole", Setup::Bytes, [] { return wholePicture("TIFF"); }, "D0000001.TIF", ""},
        PictureCase{"BmpWhole", Setup::Bytes, [] { return wholePicture("BMP"); }, "P0000001.BMP", ""},
        PictureCase{"WebpWhole", Setup::Bytes, [] { return wholePicture("WEBP"); }, "P0000001.WEBP", ""},
        PictureCase{"WebpCut", Setup::Bytes, [] { return fixtures::cutPicture("WEBP"); }, "P0000001.WEBP",
                    "写真ファイルが壊れています。"},
        PictureCase{"NoPictureType", Setup::Bytes, [] { return QByteArray("ISO-10303-21;\nHEADER;\n"); },
                    "D0000001.P21", ""},
        // A camera's trailer after the end marker, however long, is no damage; damage in the middle is found before
        // it.
        PictureCase{"LargeWithAShortTrailer", Setup::Bytes, [] { return largeWithATrailer(8000); }, "P0000001.JPG", ""},
        PictureCase{"LargeWithALongTrailer", Setup::Bytes, [] { return largeWithATrailer(300000); }, "P0000001.JPG",
                    ""},
        PictureCase{"LargeWithATrailerBeyondTheTail", Setup::Bytes, [] { return largeWithATrailer(1200000); },
                    "P0000001.JPG", ""},
        PictureCase{"LargeStartInItsScanWithATrailer", Setup::Bytes,
                    [] { return largeWithStartInItsScan() + QByteArray("MAKER") + fixtures::randomBytes(8000); },
                    "P0000001.JPG", "写真ファイルが壊れています。"},
        PictureCase{"LargeCutThenAnEndMarker", Setup::Bytes, &largeCutThenAnEndMarker, "P0000001.JPG",
                    "写真ファイルが壊れています。"},
        // Types whose reader fills what is missing, judged by their own structure; a whole picture the outputs'
        // reader refuses is named as the export names it.
        PictureCase{"GifWhole", Setup::Bytes, [] { return fixtures::gifPicture(200, 150); }, "P0000001.GIF", ""},
        PictureCase{"GifCutAtTenPercent", Setup::Bytes, [] { return cutTo(fixtures::gifPicture(200, 150), 10); },
                    "P0000001.GIF", "写真ファイルが壊れています。"},
        PictureCase{"GifCutAtHalf", Setup::Bytes, [] { return cutTo(fixtures::gifPicture(200, 150), 50); },
                    "P0000001.GIF", "写真ファイルが壊れています。"},
        PictureCase{"GifCutAtNinetyPercent", Setup::Bytes, [] { return cutTo(fixtures::gifPicture(200, 150), 90); },
                    "P0000001.GIF", "写真ファイルが壊れています。"},
        PictureCase{"GifWithoutItsTrailer", Setup::Bytes, [] { return fixtures::gifPicture(200, 150).chopped(1); },
                    "P0000001.GIF", "写真ファイルが壊れています。"},
        PictureCase{"TgaWhole", Setup::Bytes, [] { return fixtures::tgaPicture(200, 150); }, "P0000001.TGA", ""},
        PictureCase{"TgaCutAtTenPercent", Setup::Bytes, [] { return cutTo(fixtures::tgaPicture(200, 150), 10); },
                    "P0000001.TGA", "写真ファイルが壊れています。"},
        PictureCase{"TgaCutAtHalf", Setup::Bytes, [] { return cutTo(fixtures::tgaPicture(200, 150), 50); },
                    "P0000001.TGA", "写真ファイルが壊れています。"},
        PictureCase{"TgaCutAtNinetyPercent", Setup::Bytes, [] { return cutTo(fixtures::tgaPicture(200, 150), 90); },
                    "P0000001.tga", "写真ファイルが壊れています。"},
        PictureCase{"TgaRunLengthCut", Setup::Bytes, [] { return cutTo(fixtures::tgaPicture(200, 150, true), 50); },
                    "P0000001.TGA", "写真ファイルが壊れています。"},
        PictureCase{"TgaRunLengthWhole", Setup::Bytes, [] { return fixtures::tgaPicture(200, 150, true); },
                    "P0000001.TGA", "画像を読み込めません。(Unsupported image format)"},
        PictureCase{"TiledTiffTheReaderRefuses", Setup::Bytes, &fixtures::tiledTiff, "D0000001.TIF",
                    "画像を読み込めません。(Unable to read image data)"},
        PictureCase{"TiledTiffCut", Setup::Bytes, [] { return fixtures::tiledTiff().chopped(100); }, "D0000001.TIF",
                    "写真ファイルが壊れています。"},
        // A vector drawing the export would write as JPEG: named as the export names it. Under a name the export
        // copies as it is, left alone.
        PictureCase{"VectorDrawing", Setup::Bytes, &dxfDrawing, "D0000001.DXF",
                    "画像を読み込めません。(Unsupported image format)"},
        PictureCase{"RandomBytesUnderAPictureName", Setup::Bytes, [] { return fixtures::randomBytes(3000); },
                    "P0000001.PNG", "画像を読み込めません。(Unsupported image format)"},
        PictureCase{"AFifo", Setup::Put, nullptr, "P0000001.JPG", "通常のファイルではありません。(FIFO)",
                    fixtures::AtName::Fifo},
        PictureCase{"ADevice", Setup::Put, nullptr, "P0000001.JPG", "通常のファイルではありません。(デバイス)",
                    fixtures::AtName::Device},
        PictureCase{"AFolder", Setup::Put, nullptr, "P0000001.JPG", "通常のファイルではありません。(フォルダ)",
                    fixtures::AtName::Folder},
        PictureCase{"ALinkOutOfTheAlbum", Setup::Put, nullptr, "P0000001.JPG",
                    "アルバムの外を指すリンクのため、読み込みません。", fixtures::AtName::LinkOut},
        PictureCase{"AJpegCut", Setup::Put, nullptr, "P0000001.JPG", "写真ファイルが壊れています。",
                    fixtures::AtName::JpegCut},
        PictureCase{"APngCut", Setup::Put, nullptr, "P0000001.JPG", "写真ファイルが壊れています。",
                    fixtures::AtName::PngCut},
        PictureCase{"ATiffCut", Setup::Put, nullptr, "D0000001.TIF", "写真ファイルが壊れています。",
                    fixtures::AtName::TiffCut},
        PictureCase{"ABmpCut", Setup::Put, nullptr, "P0000001.BMP", "写真ファイルが壊れています。",
                    fixtures::AtName::BmpCut},
        PictureCase{"AGifCut", Setup::Put, nullptr, "P0000001.JPG", "写真ファイルが壊れています。",
                    fixtures::AtName::GifCut},
        PictureCase{"ATgaCut", Setup::Put, nullptr, "P0000001.TGA", "写真ファイルが壊れています。",
                    fixtures::AtName::TgaCut},
        PictureCase{"ATiledTiff", Setup::Put, nullptr, "P0000001.JPG", "画像を読み込めません。(",
                    fixtures::AtName::TiledTiff},
        PictureCase{"NoPermission", Setup::NoPermission, nullptr, "P0000001.JPG",
                    "ファイルを読み込む権限がありません。"},
        PictureCase{"ReadErrorMidway", Setup::ReadErrorMidway, [] { return fixtures::noisyJpeg(); }, "P0000001.JPG",
                    "ファイルを読み込めません。(Input/output error)"},
        // The reads fail from halfway to the end (a card pulled out): the data check's reading of the tail meets it too.
        PictureCase{"LargeReadErrorMidway", Setup::ReadErrorMidway, [] { return largeJpeg(); }, "P0000001.JPG",
                    "ファイルを読み込めません。(Input/output error)"},
        PictureCase{"PngReadErrorMidway", Setup::ReadErrorMidway, [] { return wholePicture("PNG"); }, "P0000001.PNG",
                    "ファイルを読み込めません。(Input/output error)"},
        // Judged and decoded where their files stand: a read that fails in their pixels is a read, not damage.
        PictureCase{"TiffReadErrorMidway", Setup::ReadErrorMidway, [] { return wholePicture("TIFF"); },
                    "D0000001.TIF", "ファイルを読み込めません。(Input/output error)"},
        PictureCase{"BmpReadErrorMidway", Setup::ReadErrorMidway, [] { return wholePicture("BMP"); }, "P0000001.BMP",
                    "ファイルを読み込めません。(Input/output error)"}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// ---- Claims beyond what the file holds -------------------------------------------------------------------------

// A BMP header claiming 20000 × 20000 pixels of eight bits, run-length coded in a few bytes (a row's end, the
// picture's end); or the largest width and height at 32 bits, whose row size times height overflows.
QByteArray bmpClaimingAHugePicture(bool overflowing)
{
    const QByteArray data("\0\0\0\x01", 4);
    const int palette = overflowing ? 0 : 256 * 4;
    const quint32 width = overflowing ? 0x7FFFFFFF : 20000;
    return QByteArray("BM") + fixtures::le32(quint32(14 + 40 + palette + data.size())) + fixtures::le32(0)
        + fixtures::le32(quint32(14 + 40 + palette)) + fixtures::le32(40) + fixtures::le32(width)
        + fixtures::le32(width) + fixtures::le16(1) + fixtures::le16(overflowing ? 32 : 8)
        + fixtures::le32(overflowing ? 0 : 1) + fixtures::le32(quint32(data.size())) + fixtures::le32(2835)
        + fixtures::le32(2835) + fixtures::le32(0) + fixtures::le32(0) + QByteArray(palette, '\0') + data;
}

// A PNG header claiming 20000 × 20000 RGBA pixels over a deflated row of a few bytes.
QByteArray pngClaimingAHugePicture()
{
    QByteArray header = QByteArray(8, '\0') + QByteArray("\x08\x06\0\0\0", 5);
    qToBigEndian(quint32(20000), header.data());
    qToBigEndian(quint32(20000), header.data() + 4);
    const QByteArray deflated = qCompress(QByteArray(80001, '\0')).mid(4); // a zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + fixtures::pngChunk("IHDR", header)
        + fixtures::pngChunk("IDAT", deflated) + fixtures::pngChunk("IEND", QByteArray());
}

// The verdict on `path`, given by a child process whose address space may grow by no more than `cap` bytes beyond
// what it has: a check that allocated what the file claims would fail there.
QString verdictUnderMemoryCap(const QString& path, qint64 cap)
{
    return fixtures::underMemoryCap(cap, [&path] { return PictureFileProblem(path); });
}

struct ClaimCase {
    const char* name;
    QByteArray (*bytes)();
    const char* fileName;
};

void PrintTo(const ClaimCase& c, std::ostream* os)
{
    *os << c.name;
}

class HugeClaim : public ::testing::TestWithParam<ClaimCase> {};

// A file of a few hundred bytes whose header claims a picture of hundreds of megabytes is damage, found without
// allocating what it claims: the check ends with its verdict within 256 MB more than the process has.
TEST_P(HugeClaim, IsDamageFoundWithinWhatTheFileHolds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any cap";
#endif
    const ClaimCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/") + QString::fromUtf8(c.fileName));
    const QByteArray bytes = c.bytes();
    ASSERT_LT(bytes.size(), 2048);
    fixtures::write(path, bytes);
    EXPECT_EQ(verdictUnderMemoryCap(path, 256 << 20), kDamagedPictureText);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HugeClaim,
    ::testing::Values(
        ClaimCase{"TiffStored", [] { return fixtures::tiffClaimingAHugePicture(1); }, "D0000001.TIF"},
        ClaimCase{"TiffDeflated", [] { return fixtures::tiffClaimingAHugePicture(8); }, "D0000001.TIF"},
        ClaimCase{"BmpRunLength", [] { return bmpClaimingAHugePicture(false); }, "P0000001.BMP"},
        ClaimCase{"BmpOverflowingItsRowSize", [] { return bmpClaimingAHugePicture(true); }, "P0000001.BMP"},
        ClaimCase{"Png", &pngClaimingAHugePicture, "P0000001.PNG"},
        // Whole by its segments and markers, its scan holding a small picture's blocks.
        ClaimCase{"JpegFrame", [] { return fixtures::jpegClaimingAHugePicture(); }, "P0000001.JPG"},
        ClaimCase{"GifScreen", [] { return fixtures::gifPicture(2, 2, QSize(20000, 20000)); }, "P0000001.GIF"},
        ClaimCase{"GifPicture",
                  [] {
                      QByteArray gif = fixtures::gifPicture(2, 2, QSize(20000, 20000));
                      // the picture's width and height, after the screen and its colours
                      gif.replace(13 + 3 * 128 + 5, 4, fixtures::le16(20000) + fixtures::le16(20000));
                      return gif;
                  },
                  "P0000001.GIF"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

// The verdict of a decode of the JPEG at `path`: the export's and the mail's (the file's bytes walked and decoded),
// and the outputs' (the one reader: its verdict, then libjpeg's decode, its every report counted).
struct DecodeVerdicts {
    QString handedOut;
    QString drawn;
};

DecodeVerdicts decodeVerdicts(const QString& path)
{
    DecodeVerdicts verdicts;
    verdicts.handedOut = PictureFileProblem(path, JpegWalk::Decoded);
    ReadOutputPicture(
        path, [](const QSize& shown) { return shown / 4; }, &verdicts.drawn);
    return verdicts;
}

// Sound JPEGs as Qt writes them (baseline and progressive, colour and grey, of several qualities), as a camera writes
// them (restart markers, arithmetic coding), as libjpeg codes flat and smooth pictures arithmetic-coded, and as Exiv2
// leaves them (an Exif segment with a thumbnail, tags rewritten): no decode reports anything, so nothing sound is
// refused.
TEST(JpegDecode, SoundFilesReportNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage grey = fixtures::twoColourImage(300, 200).convertToFormat(QImage::Format_Grayscale8);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"QtBaseline", fixtures::noisyJpeg()},
        {"QtProgressive", fixtures::noisyJpeg(true, QSize(640, 480))},
        {"QtLarge", fixtures::noisyJpeg(false, QSize(800, 600), 95, 3)},
        {"QtQuality100", fixtures::encode(fixtures::twoColourImage(400, 300), "JPG", 100)},
        {"QtQuality10", fixtures::encode(fixtures::twoColourImage(400, 300), "JPG", 10)},
        {"QtGrey", fixtures::encode(grey, "JPG")},
        {"QtOddSize", fixtures::encode(fixtures::twoColourImage(37, 23), "JPG")},
        {"CameraRestarts", fixtures::cameraJpeg()},
        {"CameraArithmetic", fixtures::cameraJpeg(true)},
        // Arithmetic-coded pictures its coder spends next to nothing on: within the ceiling, and beyond it in 5 KB.
        {"ArithmeticFlat", fixtures::flatArithmeticJpeg(QSize(4096, 4096))},
        {"ArithmeticRamp", fixtures::rampArithmeticJpeg(QSize(6000, 4000))},
        {"Padded", fixtures::paddedJpeg()},
        {"Trailer", fixtures::noisyJpeg() + QByteArray("camera trailer") + fixtures::randomBytes(500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        fixtures::write(path, c.bytes);
        const DecodeVerdicts verdicts = decodeVerdicts(path);
        EXPECT_EQ(verdicts.handedOut, QString());
        EXPECT_EQ(verdicts.drawn, QString());
    }
    // As Exiv2 leaves them: a thumbnail and tags written into a camera's file and into Qt's.
    for (const QByteArray& bytes : {fixtures::cameraJpeg(), fixtures::noisyJpeg()}) {
        QFile::remove(path);
        fixtures::write(path, bytes);
        fixtures::setExif(path, "Exif.Photo.DateTimeOriginal", "2019:07:04 10:00:00");
        fixtures::setOrientation(path, 6);
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const QByteArray thumbnail = fixtures::encode(fixtures::twoColourImage(160, 120), "JPEG");
        Exiv2::ExifThumb(image->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), size_t(thumbnail.size()));
        image->writeMetadata();
        const DecodeVerdicts verdicts = decodeVerdicts(path);
        EXPECT_EQ(verdicts.handedOut, QString());
        EXPECT_EQ(verdicts.drawn, QString());
    }
}

// Damage inside a scan that its structure does not show (a scan ending early, a page of a camera's scan zeroed, a
// changed byte of an arithmetic-coded scan, 64 KB cut out of a scan, a frame claiming 20000 × 20000 over a scan of
// 100 × 68, a scan coded again past the most scans a decode goes through): the walk passes it, every decode names it. A frame claiming more blocks than its scan could code at a bit
// a block is named by the walk too, before anything is copied.
TEST(JpegDecode, DamageInsideTheScanIsNamedByEveryDecode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    for (const fixtures::Inside what :
         {fixtures::Inside::ScanEndsEarly, fixtures::Inside::PageZeroed, fixtures::Inside::ArithmeticFlipped,
          fixtures::Inside::ScanCut, fixtures::Inside::FrameClaimsMore, fixtures::Inside::ScansRepeated}) {
        SCOPED_TRACE(fixtures::nameOf(what));
        const fixtures::InsideDamage damage(path, what);
        const bool claimsMore = what == fixtures::Inside::FrameClaimsMore;
        EXPECT_EQ(PictureFileProblem(path), claimsMore ? kDamagedPictureText : QString());
        const DecodeVerdicts verdicts = decodeVerdicts(path);
        EXPECT_EQ(verdicts.handedOut, kDamagedPictureText);
        EXPECT_EQ(verdicts.drawn, kDamagedPictureText);
        // The export's decode as it copies: the bytes up to where it stopped, the damage told.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        JpegStructure jpeg;
        ScanVerdict scan = ScanVerdict::Sound;
        qint64 copied = 0;
        EXPECT_EQ(DecodeJpegFile(fd, jpeg, scan,
                                 [&copied](const char*, qsizetype size) {
                                     copied += size;
                                     return 0;
                                 }),
                  0);
        ::close(fd);
        EXPECT_EQ(scan, ScanVerdict::Damaged);
        if (!claimsMore)
            EXPECT_GT(copied, 0);
    }
}

// A JPEG's decode goes through at most kMostJpegScans scans: a picture of as many is decoded (a sound one of the
// scans an encoder writes, scans coded again as well), one of a scan more is damaged to every decode, its structure
// whole.
TEST(JpegDecode, AJpegOfMoreScansThanTheMostIsDamaged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    for (const int scans : {2, pictures::kMostJpegScans, pictures::kMostJpegScans + 1}) {
        SCOPED_TRACE(scans);
        const QString expected = scans > pictures::kMostJpegScans ? kDamagedPictureText : QString();
        QFile::remove(path);
        fixtures::write(path, fixtures::scansRepeatedJpeg(scans));
        EXPECT_EQ(PictureFileProblem(path), QString());
        EXPECT_EQ(PictureFileProblem(path, JpegWalk::Decoded), expected);
        const DecodeVerdicts verdicts = decodeVerdicts(path);
        EXPECT_EQ(verdicts.handedOut, expected);
        EXPECT_EQ(verdicts.drawn, expected);
    }
}

// A link at a picture's name that stays in the album's files folder is followed (the picture is read); one that
// leads out of it is not, wherever it leads. A FIFO is answered at once whether or not anybody writes into it.
TEST(PictureFile, FollowsALinkOnlyInsideTheAlbum)
{
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("a.Files"));
    fixtures::write(files + QStringLiteral("/Draft/D0000001.JPG"), fixtures::noisyJpeg());
    fixtures::write(dir.filePath(QStringLiteral("elsewhere.JPG")), fixtures::noisyJpeg());
    QDir().mkpath(files + QStringLiteral("/Photo"));
    const QString inside = files + QStringLiteral("/Photo/P0000001.JPG");
    const QString outside = files + QStringLiteral("/Photo/P0000002.JPG");
    ASSERT_TRUE(QFile::link(QStringLiteral("../Draft/D0000001.JPG"), inside));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere.JPG")), outside));
    EXPECT_EQ(PictureFileProblem(inside), QString());
    PictureFile in(inside);
    EXPECT_TRUE(in.isOpen());
    EXPECT_EQ(in.size(), fixtures::noisyJpeg().size());
    PictureFile out(outside);
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(out.error(), ELOOP);
    EXPECT_EQ(out.reason(), kLeadsOutOfAlbumText);

    const QString fifo = files + QStringLiteral("/Photo/P0000003.JPG");
    ASSERT_TRUE(fixtures::putAtName(fifo, fixtures::AtName::Fifo));
    EXPECT_EQ(PictureFileProblem(fifo), QStringLiteral("通常のファイルではありません。(FIFO)"));
}

} // namespace

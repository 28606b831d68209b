// The one picture reader: its verdict before any decode on every way a picture comes in, the bound the verdict sets
// (a tiny file claiming a huge picture is refused without anything large allocated), the damage its decoder reports
// counted whatever the logging rules say, and a limit of this machine said as that, never as damage.
#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"
#include "HostileFiles.h"
#include "JpegEncoding.h"

#include "common/AlbumFiles.h"
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/ShownImage.h"
#include "common/pictures/PictureChecks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// `jpeg` with its frame header (the first SOFn) claiming `width` × `height`.
QByteArray claiming(QByteArray jpeg, int width, int height)
{
    if (!testsupport::claimFrameSize(jpeg, width, height))
        ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A BMP of `width` × `height` pixels of one colour coded in runs (eight bits, run-length): a few hundred KB standing
// for a picture Qt's reader decodes whole (no band decoder takes a run-length BMP).
QByteArray runLengthBmp(int width, int height)
{
    const auto le = [](quint32 v, int n) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, n);
    };
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255)
            rows += char(std::min(left, 255)) + QByteArray(1, char(1));
        rows += QByteArray(2, '\0'); // the row's end
    }
    rows += QByteArray("\0\1", 2); // the picture's end
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += QByteArray(1, char(i)) + char(128) + char(255 - i) + '\0';
    const quint32 at = 14 + 40 + 1024;
    return QByteArray("BM") + le(at + quint32(rows.size()), 4) + le(0, 4) + le(at, 4) + le(40, 4) + le(quint32(width), 4)
        + le(quint32(height), 4) + le(1, 2) + le(8, 2) + le(1, 4) + le(quint32(rows.size()), 4) + le(2835, 4)
        + le(2835, 4) + le(256, 4) + le(0, 4) + palette + rows;
}

// A small picture of noise, coded as `how` says.
QByteArray noiseCoded(QSize size, const testsupport::JpegEncoding& how)
{
    const QByteArray noise = fixtures::randomBytes(qsizetype(size.width()) * size.height() * 3, 11);
    return testsupport::encodeJpeg(
        size,
        [&noise, w = size.width()](int y, unsigned char* rgb) {
            std::memcpy(rgb, noise.constData() + qsizetype(y) * w * 3, size_t(w) * 3);
        },
        how);
}

// Tiny files whose frame claims 20000 × 20000 over a small scan: progressive (2 KB), arithmetic-coded baseline
// (a 100 × 68 scan) and arithmetic progressive.
QByteArray progressiveClaim()
{
    return claiming(fixtures::noisyJpeg(true, QSize(32, 32)), 20000, 20000);
}
QByteArray arithmeticClaim()
{
    return claiming(noiseCoded(QSize(100, 68), {50, 0, true}), 20000, 20000);
}
QByteArray arithmeticProgressiveClaim()
{
    return claiming(noiseCoded(QSize(48, 48), {50, 0, true, true}), 20000, 20000);
}

// A whole, undamaged JPEG of 211 bytes as libjpeg writes a flat picture of 20000 x 20000 pixels in three components,
// arithmetic coded: eight bytes of scan, some 9.4 million blocks decoded once they are spent.
QByteArray flatArithmeticOf20000()
{
    return QByteArray::fromHex(
        "ffd8ffe000104a46494600010100000100010000ffdb004300080606070605080707070909080a0c140d0c0b0b0c1912130f"
        "141d1a1f1e1d1a1c1c20242e2720222c231c1c2837292c30313434341f27393d38323c2e333432ffdb0043010909090c0b0c"
        "180d0d1832211c21323232323232323232323232323232323232323232323232323232323232323232323232323232323232"
        "3232323232323232ffc90011084e204e2003011100021101031101ffcc000a0010100501101105ffda000c03010002110311"
        "003f00ff00bf7bc180ffd9");
}

// A smooth picture of `size` as a camera would code it, as `how` says (large, yet a few hundred KB).
QByteArray smoothCoded(QSize size, const testsupport::JpegEncoding& how)
{
    return testsupport::encodeJpeg(
        size,
        [w = size.width()](int y, unsigned char* rgb) {
            for (int x = 0; x < w; ++x) {
                rgb[3 * x] = uchar(x * 7 / 16);
                rgb[3 * x + 1] = uchar(y * 5 / 16);
                rgb[3 * x + 2] = uchar((x + y) / 32);
            }
        },
        how);
}

// The ways a picture comes to the reader.
enum class Way { AlbumPath, AlbumHandle, OutsideFile, Descriptor, Bytes };

const char* nameOf(Way way)
{
    static const char* const names[] = {"AlbumPath", "AlbumHandle", "OutsideFile", "Descriptor", "Bytes"};
    return names[int(way)];
}

// A picture put at "<album>.Files/Photo/P0000001.JPG" in a folder of its own, read each way.
class Picture {
public:
    explicit Picture(const QByteArray& bytes) : m_bytes(bytes)
    {
        m_path = m_dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        fixtures::write(m_path, bytes);
    }
    ~Picture()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    const QString& path() const { return m_path; }

    PictureReader reader(Way way)
    {
        switch (way) {
        case Way::AlbumPath: return PictureReader::ofAlbum(m_path);
        case Way::AlbumHandle:
            return PictureReader::ofAlbum(AlbumFiles::of(m_path), QStringLiteral("Photo/P0000001.JPG"));
        case Way::OutsideFile: return PictureReader::ofOutsideFile(m_path);
        case Way::Descriptor:
            if (m_fd < 0)
                m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
            return PictureReader::ofDescriptor(m_fd, m_path);
        case Way::Bytes: break;
        }
        return PictureReader::ofBytes(m_bytes, QStringLiteral("P0000001.JPG"));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_bytes;
    int m_fd = -1;
};

const Way kEveryWay[] = {Way::AlbumPath, Way::AlbumHandle, Way::OutsideFile, Way::Descriptor, Way::Bytes};

// Keeps the memory a decode may take within `bytes` while it lives.
struct MemoryReach {
    explicit MemoryReach(qint64 bytes)
    {
        pictures::setMemoryWithinReach([bytes] { return bytes; });
    }
    ~MemoryReach() { pictures::setMemoryWithinReach({}); }
};

// Turns every warning of every logging category off while it lives, as QT_LOGGING_RULES="*.warning=false" or a
// user's qtlogging.ini does.
struct WarningsOff {
    WarningsOff() { QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false")); }
    ~WarningsOff() { QLoggingCategory::setFilterRules(QString()); }
};

} // namespace

struct VerdictCase {
    const char* name;
    QByteArray (*bytes)();
    PictureOutcome verdict; // before anything is decoded
    PictureOutcome outcome; // after the read at its own size
    QSize shown;            // decoded at its own size (sound ones)
};

namespace {

QString textOf(PictureOutcome outcome)
{
    switch (outcome) {
    case PictureOutcome::Damaged: return kDamagedPictureText;
    case PictureOutcome::TooLarge: return kTooLargePictureText;
    default: return QString();
    }
}

} // namespace

class PictureReaderVerdict : public ::testing::TestWithParam<VerdictCase> {};

// Every way in gives the same verdict first, then the same picture or the same refusal: sound pictures of every
// coding are decoded at their size; damage a walk finds, and a frame claiming more than its file can code, are
// refused before anything is decoded, with nothing large allocated (the reading runs under a cap of 48 MB of address
// space, where a decode of the claimed picture would need gigabytes). An arithmetic-coded frame, which has no least
// cost, is bounded by the memory its decode needs instead: too large for that cap, never decoded.
TEST_P(PictureReaderVerdict, IsGivenBeforeTheDecodeOnEveryWayIn)
{
    const VerdictCase& c = GetParam();
    Picture picture(c.bytes());
    for (const Way way : kEveryWay) {
        SCOPED_TRACE(nameOf(way));
        const QString answer = fixtures::underMemoryCap(48 * 1024 * 1024, [&] {
            PictureReader reader = picture.reader(way);
            const QString verdict = reader.verdict();
            const PictureOutcome before = reader.outcome();
            const QImage image = reader.read();
            return QStringLiteral("%1|%2|%3|%4x%5|%6")
                .arg(verdict)
                .arg(int(before))
                .arg(int(reader.outcome()))
                .arg(image.width())
                .arg(image.height())
                .arg(reader.problem());
        });
        const QStringList parts = answer.split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 5) << answer.toStdString();
        EXPECT_EQ(parts[0], textOf(c.verdict));
        EXPECT_EQ(parts[1].toInt(), int(c.verdict));
        EXPECT_EQ(parts[2].toInt(), int(c.outcome));
        EXPECT_EQ(parts[3], c.outcome == PictureOutcome::Sound
                                ? QStringLiteral("%1x%2").arg(c.shown.width()).arg(c.shown.height())
                                : QStringLiteral("0x0"));
        EXPECT_EQ(parts[4], textOf(c.outcome));
    }
}

constexpr PictureOutcome kSound = PictureOutcome::Sound;
constexpr PictureOutcome kDamaged = PictureOutcome::Damaged;
constexpr PictureOutcome kTooLarge = PictureOutcome::TooLarge;

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureReaderVerdict,
    ::testing::Values(
        VerdictCase{"Baseline", [] { return fixtures::noisyJpeg(); }, kSound, kSound, QSize(200, 150)},
        VerdictCase{"Progressive", [] { return fixtures::noisyJpeg(true, QSize(640, 480)); }, kSound, kSound,
                    QSize(640, 480)},
        VerdictCase{"CameraArithmetic", [] { return fixtures::cameraJpeg(true); }, kSound, kSound, QSize(1024, 768)},
        VerdictCase{"ArithmeticProgressive444",
                    [] {
                        return noiseCoded(QSize(300, 200), {80, 0, true, true, true});
                    },
                    kSound, kSound, QSize(300, 200)},
        VerdictCase{"Png", [] { return fixtures::encode(fixtures::twoColourImage(120, 90), "PNG"); }, kSound, kSound,
                    QSize(120, 90)},
        VerdictCase{"CutShort", &fixtures::cutShortJpeg, kDamaged, kDamaged, QSize()},
        VerdictCase{"ProgressiveClaiming20000", &progressiveClaim, kDamaged, kDamaged, QSize()},
        VerdictCase{"ArithmeticClaiming20000", &arithmeticClaim, kSound, kTooLarge, QSize()},
        VerdictCase{"ArithmeticProgressiveClaiming20000", &arithmeticProgressiveClaim, kSound, kTooLarge, QSize()},
        VerdictCase{"PngCutShort", [] { return fixtures::cutPicture("PNG"); }, kDamaged, kDamaged, QSize()}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// Sound arithmetic-coded pictures larger than 4096 × 4096 that hold what they claim in a few bytes (one colour,
// a noise-free sky) are taken on every way in, at the size a caller wants: by the reader, by the outputs' check
// with its scan decoded, by the export's decode as the file passes. No count of bytes judges an arithmetic-coded
// file: tiny files claiming 20000 × 20000 pixels are bounded by their decode, within the same small memory on every
// way - the progressive one too large (its scans, held whole, would take 1.2 GB), the sequential one damaged once its
// decoder makes content of nothing past its data, a flat one of 211 bytes too large once its decoder has made
// millions of empty blocks of nothing - every way and the scan check agreeing.
TEST(PictureReader, ArithmeticPicturesAreBoundedByTheMemoryOfTheirDecode)
{
    const auto thumbnail = [](const QSize& shown) { return shown.scaled(QSize(160, 120), Qt::KeepAspectRatio); };
    enum class Expect { Taken, TooLarge, Damaged };
    const struct {
        const char* name;
        QByteArray bytes;
        Expect expect;
        QSize size;
    } cases[] = {
        {"Flat6000x4000", testsupport::flatArithmeticJpeg(), Expect::Taken, QSize(6000, 4000)},
        {"Sky8000x6000", testsupport::skyArithmeticJpeg(), Expect::Taken, QSize(8000, 6000)},
        {"ArithmeticClaiming20000", arithmeticClaim(), Expect::Damaged, QSize(20000, 20000)},
        {"ArithmeticProgressiveClaiming20000", arithmeticProgressiveClaim(), Expect::TooLarge, QSize(20000, 20000)},
        // Whole and flat, yet its decode would make millions of blocks of nothing, seconds of work: too large.
        {"Flat20000x20000In211Bytes", flatArithmeticOf20000(), Expect::TooLarge, QSize(20000, 20000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.bytes);
        const QSize wanted = thumbnail(c.size);
        QStringList answers;
        for (const Way way : kEveryWay) {
            SCOPED_TRACE(nameOf(way));
            const QString answer = fixtures::underMemoryCap(64 * 1024 * 1024, [&] {
                PictureReader reader = picture.reader(way);
                const QString verdict = reader.verdict();
                const QImage image = reader.read(thumbnail);
                return QStringLiteral("%1|%2x%3|%4")
                    .arg(verdict)
                    .arg(image.width())
                    .arg(image.height())
                    .arg(reader.problem());
            });
            const QStringList parts = answer.split(QLatin1Char('|'));
            ASSERT_EQ(parts.size(), 3) << answer.toStdString();
            EXPECT_EQ(parts[0], QString()); // no count of bytes judges it
            const QString taken = QStringLiteral("%1x%2").arg(wanted.width()).arg(wanted.height());
            if (c.expect == Expect::Taken)
                EXPECT_EQ(parts[1] + parts[2], taken);
            else if (c.expect == Expect::TooLarge)
                EXPECT_EQ(parts[1] + parts[2], QStringLiteral("0x0") + kTooLargePictureText);
            else
                EXPECT_EQ(parts[1] + parts[2], QStringLiteral("0x0") + kDamagedPictureText);
            answers << parts[1] + parts[2];
        }
        EXPECT_EQ(answers.count(answers.value(0)), answers.size()) << answers.join(QLatin1Char(',')).toStdString();
        const QString checked = fixtures::underMemoryCap(64 * 1024 * 1024, [&] {
            const int fd = ::open(QFile::encodeName(picture.path()).constData(), O_RDONLY);
            JpegStructure jpeg;
            ScanVerdict scan = ScanVerdict::Sound;
            DecodeJpegFile(fd, jpeg, scan);
            ::close(fd);
            return PictureFileProblem(picture.path()) + QLatin1Char('|')
                + PictureFileProblem(picture.path(), JpegWalk::Decoded) + QLatin1Char('|') + QString::number(int(scan));
        });
        const QStringList parts = checked.split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 3) << checked.toStdString();
        EXPECT_EQ(parts[0], QString());
        // The scan check names what the reader names: taken by one, taken by the other.
        const bool taken = answers.value(0).endsWith(QLatin1Char('x') + QString::number(wanted.height()));
        EXPECT_EQ(parts[1], taken ? QString() : answers.value(0).mid(3));
        EXPECT_EQ(parts[2].toInt(), int(taken                             ? ScanVerdict::Sound
                                        : c.expect == Expect::TooLarge ? ScanVerdict::TooLarge
                                                                       : ScanVerdict::Damaged));
    }
}

// The picture at the size its caller wants, reduced by the decoder and then smoothly, turned upright by its Exif
// orientation; grey stays grey, and CMYK (stored inverted, as Adobe's programs write it) comes out in its colours.
// The header alone gives its size as shown without a decode.
TEST(PictureReader, DecodesAtTheWantedSizeUpright)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    fixtures::writeImage(path, fixtures::twoColourImage(400, 300), "JPG");
    fixtures::setOrientation(path, 6); // the red top becomes the right side
    QSize asked;
    PictureReader reader = PictureReader::ofAlbum(path);
    EXPECT_EQ(reader.shownSize(), QSize(300, 400));
    const QImage image = reader.read([&asked](const QSize& shown) {
        asked = shown;
        return QSize(75, 100);
    });
    EXPECT_EQ(asked, QSize(300, 400));
    ASSERT_EQ(image.size(), QSize(75, 100)) << reader.problem().toStdString();
    EXPECT_TRUE(fixtures::isReddish(image.pixel(70, 50)));
    EXPECT_TRUE(fixtures::isBluish(image.pixel(4, 50)));

    const QImage grey =
        PictureReader::ofBytes(
            fixtures::encode(fixtures::twoColourImage(64, 48).convertToFormat(QImage::Format_Grayscale8), "JPG"),
            QStringLiteral("g.jpg"))
            .read();
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);

    const QByteArray cmyk =
        testsupport::encodeJpeg(fixtures::twoColourImage(64, 48), {95, 0, false, false, false, true});
    PictureReader inks = PictureReader::ofBytes(cmyk, QStringLiteral("c.jpg"));
    EXPECT_EQ(inks.header().pixelFormat, QImage::Format_RGB32);
    const QImage coloured = inks.read();
    ASSERT_FALSE(coloured.isNull()) << inks.problem().toStdString();
    EXPECT_TRUE(fixtures::isReddish(coloured.pixel(32, 4)));
    EXPECT_TRUE(fixtures::isBluish(coloured.pixel(32, 44)));
}

// Damage only a decode meets (a scan ending early, a page zeroed, a changed byte of an arithmetic-coded scan, 64 KB
// cut out of a scan) is counted by the reader's own error manager: with every warning of every logging category
// off, each way an output or a window decodes it names it, and nothing of it is made.
TEST(PictureReader, DamageIsCountedWhateverTheLoggingRules)
{
    const WarningsOff off;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    for (const fixtures::Inside what : {fixtures::Inside::ScanEndsEarly, fixtures::Inside::PageZeroed,
                                        fixtures::Inside::ArithmeticFlipped, fixtures::Inside::ScanCut}) {
        SCOPED_TRACE(fixtures::nameOf(what));
        const fixtures::InsideDamage damage(path, what);
        EXPECT_EQ(PictureFileProblem(path), QString()); // whole by its structure
        PictureReader reader = PictureReader::ofAlbum(path);
        EXPECT_EQ(reader.verdict(), QString());
        EXPECT_TRUE(reader.read([](const QSize& shown) { return shown / 2; }).isNull());
        EXPECT_EQ(reader.outcome(), PictureOutcome::Damaged);
        EXPECT_EQ(reader.problem(), kDamagedPictureText);
        QString problem;
        EXPECT_TRUE(ReadOutputPicture(path, {}, &problem).isNull());
        EXPECT_EQ(problem, kDamagedPictureText);
        QString why;
        EXPECT_TRUE(ReadShownImage(path, {}, &why, ImageFileOf::Album).isNull());
        EXPECT_EQ(why, kDamagedPictureText);
        EXPECT_EQ(PictureFileProblem(path, JpegWalk::Decoded), kDamagedPictureText);
    }
}

// A blank page coded for fax (a bit a row) holds in a few bytes what it claims (35 MB at one bit): the verdict decodes
// its strip a row at a time, so that within 24 MB of address space it is sound on every way in and read reduced a
// band at a time, while asked whole at its own size it is too large for that memory, before anything is allocated
// for it, never damaged nor the end of the program; where nothing is within reach it is too large on every way; with
// the memory there, the same file is decoded.
TEST(PictureReader, AFaxPageNeedingMoreThanTheMachineGivesIsTooLarge)
{
    Picture picture(fixtures::blankFaxPage(16800, 16800)); // 35 MB decoded, from 2 KB
    for (const Way way : kEveryWay) {
        SCOPED_TRACE(nameOf(way));
        const QString capped = fixtures::underMemoryCap(24 * 1024 * 1024, [&] {
            PictureReader reader = picture.reader(way);
            const QString verdict = reader.verdict();
            const QSize reduced = reader.read([](const QSize& shown) { return shown / 8; }).size();
            PictureReader whole = picture.reader(way);
            whole.read();
            return verdict + QLatin1Char('|') + QString::number(reduced.width()) + QLatin1Char('|')
                + QString::number(int(whole.outcome())) + QLatin1Char('|') + whole.problem();
        });
        EXPECT_EQ(capped, QStringLiteral("|2100|%1|").arg(int(PictureOutcome::TooLarge)) + kTooLargePictureText);
    }
    {
        const MemoryReach little(16 * 1024 * 1024);
        EXPECT_EQ(PictureFileProblem(picture.path()), kTooLargePictureText);
        EXPECT_EQ(PictureDataProblem(fixtures::blankFaxPage(16800, 16800), QStringLiteral("D0000001.TIF")),
                  kTooLargePictureText);
    }
    PictureReader reader = picture.reader(Way::Bytes);
    EXPECT_EQ(reader.read([](const QSize& shown) { return shown / 8; }).size(), QSize(2100, 2100))
        << reader.problem().toStdString();
    PictureReader whole = picture.reader(Way::Bytes);
    EXPECT_EQ(whole.read().size(), QSize(16800, 16800)) << whole.problem().toStdString();
}

// A sound progressive picture whose decode needs more memory than this machine can give is too large for it, never
// damaged: on the windows' and outputs' way (the reader), and on the export's and the mail's (the scan decoded as
// the file passes); with the memory there, the same file is decoded.
TEST(PictureReader, ALimitReachedIsNoDamage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // 12 MP, 4:4:4, progressive: its coefficients alone take 72 MB, its file some hundreds of KB.
    fixtures::write(path, smoothCoded(QSize(4000, 3000), {90, 0, false, true, true}));
    const auto verdicts = [&path] {
        PictureReader reader = PictureReader::ofAlbum(path);
        const QImage image = reader.read([](const QSize& shown) { return shown / 8; });
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        JpegStructure jpeg;
        ScanVerdict scan = ScanVerdict::Sound;
        const int error = DecodeJpegFile(fd, jpeg, scan);
        ::close(fd);
        return QStringList{image.isNull() ? reader.problem() : QStringLiteral("decoded"),
                           PictureFileProblem(path, JpegWalk::Decoded),
                           QString::number(error) + QLatin1Char('/') + QString::number(int(scan))};
    };
    {
        const MemoryReach little(16 * 1024 * 1024);
        EXPECT_EQ(verdicts(),
                  (QStringList{kTooLargePictureText, kTooLargePictureText,
                               QStringLiteral("0/%1").arg(int(ScanVerdict::TooLarge))}));
    }
    // The same under the process's own limit of its address space, as the machine gives it.
    const QString capped =
        fixtures::underMemoryCap(40 * 1024 * 1024, [&] { return verdicts().join(QLatin1Char('|')); });
    EXPECT_EQ(capped,
              QStringList(
                  {kTooLargePictureText, kTooLargePictureText, QStringLiteral("0/%1").arg(int(ScanVerdict::TooLarge))})
                  .join(QLatin1Char('|')));
    EXPECT_EQ(verdicts(),
              (QStringList{QStringLiteral("decoded"), QString(), QStringLiteral("0/%1").arg(int(ScanVerdict::Sound))}));
}

// A file far larger than the memory this machine can give the process (a film or a disk image under a photo's name,
// a card that says its file is gigabytes long) is never read into memory whole, and the program goes on: with a
// JPEG's head, which the reader reads whole, too large for it on every way in; with a PNG's, judged where it stands
// (a PNG is read a piece at a time), damaged - its zeros are no PNG's. The file is sparse; the reading runs under a
// cap of 64 MB of address space.
TEST(PictureReader, AFileLargerThanTheMachineCanGiveIsTooLargeOnEveryWayIn)
{
    for (const char* head : {"\xFF\xD8\xFF\xE0", "\x89PNG\r\n\x1a\n"}) {
        SCOPED_TRACE(head[0] == '\xFF' ? "JPEG" : "PNG");
        Picture picture{QByteArray(head)};
        {
            QFile grown(picture.path());
            ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
            ASSERT_TRUE(grown.resize(qint64(256) * 1024 * 1024)); // sparse: nothing is written
        }
        for (const Way way : {Way::AlbumPath, Way::AlbumHandle, Way::OutsideFile, Way::Descriptor}) {
            SCOPED_TRACE(nameOf(way));
            const QString answer = fixtures::underMemoryCap(64 * 1024 * 1024, [&] {
                PictureReader reader = picture.reader(way);
                const QString verdict = reader.verdict();
                const QImage image = reader.read();
                return QStringLiteral("%1|%2|%3")
                    .arg(verdict)
                    .arg(int(reader.outcome()))
                    .arg(image.isNull() ? QStringLiteral("nothing made") : QStringLiteral("made"));
            });
            const bool jpeg = head[0] == '\xFF';
            EXPECT_EQ(answer, QStringLiteral("%1|%2|nothing made")
                                  .arg(jpeg ? kTooLargePictureText : kDamagedPictureText)
                                  .arg(int(jpeg ? PictureOutcome::TooLarge : PictureOutcome::Damaged)));
        }
        // The outputs' check of the album's file: a JPEG is walked as it is read, a PNG judged where it stands (their
        // zeros are neither's).
        EXPECT_EQ(fixtures::underMemoryCap(64 * 1024 * 1024, [&] { return PictureFileProblem(picture.path()); }),
                  kDamagedPictureText);
    }
}

// A file that gives more bytes than it said it held when it was opened (a file of the system whose size reads as
// nothing, one written on while it is read) is read no further than the memory this machine can give: too large for
// it, and the program goes on.
TEST(PictureReader, AFileThatKeepsGrowingIsReadNoFurtherThanTheMachineCanGive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P0000001.JPG"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), path));
    if (!QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this system lets no process read its own page map";
    const QString answer = fixtures::underMemoryCap(64 * 1024 * 1024, [&] {
        PictureReader reader = PictureReader::ofOutsideFile(path);
        const QString verdict = reader.verdict();
        return QStringLiteral("%1|%2").arg(verdict).arg(int(reader.outcome()));
    });
    EXPECT_EQ(answer, QStringLiteral("%1|%2").arg(kTooLargePictureText).arg(int(PictureOutcome::TooLarge)));
}

// A file of another type than JPEG that turns out longer than it said it was when it was opened (written on meanwhile,
// or a file system that tells its size short) is read no further than the reader's bound, as one that said so at
// once: too large, never held past it. A JPEG is read to its end (its decoder weighs it against what the machine
// gives).
TEST(PictureReader, AFileOfAnotherTypeThanJpegThatGrowsPastTheBoundIsReadNoFurther)
{
    constexpr qint64 kBound = qint64(1) << 20;
    const struct {
        const char* name;
        QByteArray head;
        qint64 told; // what its size said when it was opened
        int error;   // of the read
        qint64 held; // what the read keeps
    } cases[] = {
        {"PNG that said nothing", QByteArray("\x89PNG\r\n\x1a\n", 8), 0, ENOMEM, 0},
        {"PNG that said its head", QByteArray("\x89PNG\r\n\x1a\n", 8), 8, ENOMEM, 0},
        {"GIF that said half the bound", QByteArray("GIF89a"), kBound / 2, ENOMEM, 0},
        {"content of no type", QByteArray(16, 'x'), 0, ENOMEM, 0},
        {"JPEG that said nothing", QByteArray("\xFF\xD8\xFF\xE0", 4), 0, 0, 4 * kBound},
    };
    pictures::setPictureMemoryBound(kBound);
    const auto unbound = qScopeGuard([] { pictures::setPictureMemoryBound(0); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("grown")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(c.head), c.head.size());
        ASSERT_TRUE(file.resize(4 * kBound)); // sparse
        file.close();
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        QByteArray bytes;
        EXPECT_EQ(ReadWholeFile(fd, c.told, bytes), c.error);
        ::close(fd);
        EXPECT_EQ(bytes.size(), c.held);
    }
}

// A drawing (SVG) under a picture's name is no picture of this program: it could name any file to draw (a FIFO
// that would hold the reader for ever, a file outside the album), which its renderer would open and decode
// unjudged. Every way in refuses it at once as unreadable, its header tells nothing, and what it names is never
// opened.
TEST(PictureReader, ADrawingThatNamesOtherFilesIsUnreadableAndOpensNothing)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("held"));
    testsupport::makeHostileFile(fifo, testsupport::HostileFile::Fifo, 0);
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.PNG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray svg = QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"120\" height=\"90\">"
                                          "<image x=\"0\" y=\"0\" width=\"120\" height=\"90\" xlink:href=\"%1\"/></svg>\n")
                               .arg(fifo)
                               .toUtf8();
    fixtures::write(path, svg);
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const std::function<PictureReader()> ways[] = {
        [&] { return PictureReader::ofAlbum(path); },
        [&] { return PictureReader::ofAlbum(AlbumFiles::of(path), QStringLiteral("Photo/P0000001.PNG")); },
        [&] { return PictureReader::ofOutsideFile(path); },
        [&] { return PictureReader::ofDescriptor(fd, path); },
        [&] { return PictureReader::ofBytes(svg, QStringLiteral("P0000001.PNG")); },
    };
    for (const auto& way : ways) {
        testsupport::expectReturnsPromptly(fifo, [&] {
            PictureReader reader = way();
            EXPECT_FALSE(reader.header().ok);
            EXPECT_TRUE(reader.verdict().startsWith(kUnreadablePictureText)) << reader.verdict().toStdString();
            EXPECT_EQ(reader.outcome(), PictureOutcome::Unreadable);
            EXPECT_TRUE(reader.read().isNull());
        });
    }
    testsupport::expectReturnsPromptly(fifo, [&] {
        QString why;
        EXPECT_TRUE(ReadShownImage(path, {}, &why, ImageFileOf::Album).isNull());
        EXPECT_TRUE(why.startsWith(kUnreadablePictureText)) << why.toStdString();
        EXPECT_FALSE(PictureFileProblem(path).isEmpty());
    });
    ::close(fd);
}

// Qt's readers hold every picture to one limit of the whole process, and the reader sets it for each picture it
// decodes. A large sound picture decoded while small ones are decoded on other threads (thumbnails, page drawing,
// the export's copies at once) must still be decoded whole, never refused under a limit another decode set.
TEST(PictureReader, APictureDecodedBesideOthersOnThreadsKeepsItsOwnLimit)
{
    // Run-length coded, so its file is small and Qt's reader decodes it; 10000 × 10000 is past, at four bytes a pixel,
    // the least limit any decode sets.
    const QByteArray largeBytes = runLengthBmp(10000, 10000);
    const QByteArray smallBytes = runLengthBmp(64, 48);

    std::atomic<bool> done{false};
    std::vector<std::thread> others;
    for (int t = 0; t < 3; ++t)
        others.emplace_back([&] {
            while (!done.load())
                PictureReader::ofBytes(smallBytes, QStringLiteral("s.bmp")).read();
        });
    QStringList refused;
    for (int round = 0; round < 4; ++round) {
        PictureReader reader = PictureReader::ofBytes(largeBytes, QStringLiteral("l.bmp"));
        if (reader.read().isNull())
            refused << reader.problem();
    }
    done = true;
    for (std::thread& other : others)
        other.join();
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
}

// One-bit and grey drawings that hold what they claim in a few KB (a blank page coded for fax, a deflated one-bit
// PNG): the reader decodes them at their own bits a pixel and reduces them band by band, never through a copy of the
// whole at 32 bits. Asked at the thumbnail's 160 × 120 and at a printed cell's 1600 × 1200, with the memory seam
// giving 1 GB, each is decoded within 300 MB of address space (a 30000 × 30000 page at 32 bits would be 3.6 GB);
// given too little, each is too large, never damaged nor unreadable; nothing waits.
TEST(PictureReader, AOneBitDrawingIsWeighedAsItIsDecoded)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"G4Page30000", fixtures::blankFaxPage(30000, 30000), QSize(30000, 30000)},
        {"A0At400Dpi", fixtures::a0Drawing(), QSize(13244, 18724)},
        {"OneBitPng30000", fixtures::blankOneBitPng(30000, 30000), QSize(30000, 30000)},
        {"OneBitPng8000", fixtures::blankOneBitPng(8000, 8000), QSize(8000, 8000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.bytes);
        for (const QSize box : {QSize(160, 120), QSize(1600, 1200)}) {
            SCOPED_TRACE(box.width());
            const QSize wanted = c.size.scaled(box, Qt::KeepAspectRatio);
            const QString answer = fixtures::underMemoryCap(300 * 1024 * 1024, [&] {
                const MemoryReach gigabyte(qint64(1) << 30);
                PictureReader reader = picture.reader(Way::AlbumPath);
                const QImage image =
                    reader.read([&box](const QSize& shown) { return shown.scaled(box, Qt::KeepAspectRatio); });
                return QStringLiteral("%1x%2|%3|%4")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(image.isNull() ? 0 : qGray(image.pixel(image.width() / 2, image.height() / 2)))
                    .arg(reader.problem());
            });
            EXPECT_EQ(answer, QStringLiteral("%1x%2|255|").arg(wanted.width()).arg(wanted.height()));
        }
        const QString little = fixtures::underMemoryCap(300 * 1024 * 1024, [&] {
            const MemoryReach some(2 * 1024 * 1024);
            PictureReader reader = picture.reader(Way::Bytes);
            const QImage image = reader.read([](const QSize& shown) { return shown / 100; });
            return QStringLiteral("%1|%2").arg(int(reader.outcome())).arg(reader.problem());
        });
        EXPECT_EQ(little, QStringLiteral("%1|%2").arg(int(PictureOutcome::TooLarge)).arg(kTooLargePictureText));
    }
}

// A picture decoded, then reduced in bands and turned upright, claims the memory of each: the least memory within
// reach that lets a TIFF or a JPEG of 2000 × 1500 be read grows, over the same picture read as it stands, by at least
// the turned one when its orientation turns it. Reduced as its rows come (a TIFF, a JPEG asked smaller than its
// decoder's own reduction makes it), it costs less than the picture its decoder makes with the reduced one beside it.
TEST(PictureReader, TheMemoryOfAReductionAndOfATurnIsWeighed)
{
    const QSize stored(2000, 1500);
    const QImage picture = fixtures::twoColourImage(stored.width(), stored.height());
    const auto tiff = [&picture](QImageIOHandler::Transformations turn) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setTransformation(turn);
        EXPECT_TRUE(writer.write(picture));
        return bytes;
    };
    QTemporaryDir dir;
    const auto jpeg = [&dir, &picture](int orientation) {
        const QString path = dir.filePath(QStringLiteral("turned%1.jpg").arg(orientation));
        fixtures::writeImage(path, picture, "JPEG");
        fixtures::setOrientation(path, uint16_t(orientation));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The least memory within reach (to 64 KB) at which the picture in `bytes` is read at `wanted` (its own size when
    // empty).
    const auto leastReach = [](const QByteArray& bytes, const QString& name, QSize wanted) {
        const auto reads = [&](qint64 reach) {
            const MemoryReach given(reach);
            PictureReader reader = PictureReader::ofBytes(bytes, name);
            return !reader.read([wanted](const QSize&) { return wanted; }).isNull();
        };
        qint64 low = 0;
        qint64 high = qint64(1) << 31;
        EXPECT_TRUE(reads(high));
        while (high - low > 64 * 1024) {
            const qint64 middle = (low + high) / 2;
            (reads(middle) ? high : low) = middle;
        }
        return high;
    };
    // Each against the same picture read at the size its decode makes as it stands (a JPEG's decoder reduces by
    // halves while it decodes: only what is left is reduced in bands).
    struct Case {
        const char* name;
        const QByteArray& bytes;
        QSize wanted; // as shown
        qint64 more;  // at least
    };
    const QByteArray tiffUpright = tiff(QImageIOHandler::TransformationNone);
    const QByteArray tiffTurned = tiff(QImageIOHandler::TransformationRotate90);
    const QByteArray jpegUpright = jpeg(1);
    const QByteArray jpegTurned = jpeg(6);
    const struct {
        const char* name;
        QString fileName;
        const QByteArray& asItStands;
        QSize madeAs; // the size its decode makes without a reduction in bands
        std::vector<Case> cases;
    } types[] = {
        // A TIFF is decoded a band at a time: read reduced, it costs less than whole; against it read reduced upright,
        // turned it costs the turned picture more.
        {"Tiff",
         QStringLiteral("d.tif"),
         tiffUpright,
         QSize(1000, 750),
         {{"Turned", tiffTurned, stored.transposed(), 2000 * 1500 * 4},
          {"TurnedAndReduced", tiffTurned, QSize(750, 1000), 750 * 1000 * 4}}},
        // A JPEG is decoded at half its size by its decoder, then reduced a band at a time as its rows come.
        {"Jpeg",
         QStringLiteral("p.jpg"),
         jpegUpright,
         stored / 2,
         {{"Turned", jpegTurned, (stored / 2).transposed(), 1000 * 750 * 4},
          {"TurnedAndReduced", jpegTurned, QSize(675, 900), 675 * 900 * 4}}},
    };
    for (const auto& type : types) {
        SCOPED_TRACE(type.name);
        const qint64 asItStands = leastReach(type.asItStands, type.fileName, type.madeAs);
        for (const Case& c : type.cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(PictureReader::ofBytes(c.bytes, type.fileName).shownSize(),
                      &c.bytes == &type.asItStands ? stored : stored.transposed());
            EXPECT_GE(leastReach(c.bytes, type.fileName, c.wanted) - asItStands, c.more - 64 * 1024);
        }
        const qint64 reduced = leastReach(type.asItStands, type.fileName, QSize(900, 675));
        EXPECT_LT(reduced, asItStands + 900 * 675 * 4 - 64 * 1024) << "the reduced picture held beside the whole";
    }
}

// A drawing reduced band by band keeps what it shows: a one-bit page black on its left half comes out dark there and
// white on the right, grey where the halves meet in a pixel; a PNG of two colours in one bit keeps its colours; a
// picture of any other depth is averaged in its colours as Qt's smooth scaling averages them.
TEST(PictureReader, APictureReducedInBandsKeepsWhatItShows)
{
    QImage page(1000, 600, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < 500; ++x)
            page.setPixel(x, y, 1);
    const QImage grey = PictureReader::ofBytes(fixtures::encode(page, "PNG"), QStringLiteral("d.png"))
                            .read([](const QSize&) { return QSize(100, 60); });
    ASSERT_EQ(grey.size(), QSize(100, 60));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(grey.pixel(10, 30)), 0);
    EXPECT_EQ(qGray(grey.pixel(90, 30)), 255);

    QImage twoColours = page;
    twoColours.setColorTable({qRgb(255, 255, 255), qRgb(200, 0, 0)});
    const QImage red = PictureReader::ofBytes(fixtures::encode(twoColours, "PNG"), QStringLiteral("r.png"))
                           .read([](const QSize&) { return QSize(100, 60); });
    ASSERT_EQ(red.size(), QSize(100, 60));
    EXPECT_TRUE(fixtures::isReddish(red.pixel(10, 30)));
    EXPECT_EQ(red.pixel(90, 30), qRgb(255, 255, 255));

    const QImage site = fixtures::twoColourImage(400, 300);
    const QImage reduced = PictureReader::ofBytes(fixtures::encode(site, "PNG"), QStringLiteral("s.png"))
                               .read([](const QSize&) { return QSize(100, 75); });
    const QImage smooth = site.scaled(100, 75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(reduced.size(), smooth.size());
    for (const QPoint at : {QPoint(50, 10), QPoint(50, 65), QPoint(5, 5)}) {
        const QRgb a = reduced.pixel(at);
        const QRgb b = smooth.pixel(at);
        EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 24)
            << at.x() << "," << at.y();
    }
}

// A grey or one-bit picture decoded a row at a time is the picture its own reader makes: whole, pixel for pixel;
// reduced, as the whole picture reduced band by band; and the export's JPEG of it, coded from those rows, shows it at
// its size. Grey PNGs whose rows are filtered every way the writer chooses, TIFFs stored and compressed, one bit and
// eight.
TEST(PictureReader, APictureDecodedARowAtATimeIsThePictureItsReaderMakes)
{
    QImage grey(523, 311, QImage::Format_Grayscale8);
    const QByteArray noise = fixtures::randomBytes(grey.height() * grey.bytesPerLine(), 7);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar((x * 255 / grey.width() + (y % 50 < 25 ? 0 : 60)
                                         + (x % 7 == 0 ? uchar(noise[y * grey.bytesPerLine() + x]) % 40 : 0)) % 256);
    QImage bits(517, 305, QImage::Format_Mono);
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    bits.fill(0);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if ((x + y) % 9 == 0 || (y > 100 && y < 140))
                bits.setPixel(x, y, 1);
    const auto tiff = [](const QImage& image, int compression) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setCompression(compression);
        writer.write(image);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"GreyPng", fixtures::encode(grey, "PNG")},
        {"GreyTiffStored", tiff(grey, 0)},
        {"GreyTiffLzw", tiff(grey, 1)},
        {"OneBitPng", fixtures::encode(bits, "PNG")},
        {"OneBitTiff", tiff(bits, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        const QImage made = QImageReader(&buffer).read().convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(made.isNull());
        EXPECT_TRUE(pictures::rowSourceOf(pictures::PictureData(c.bytes), pictures::kBandBytes)) << "not decoded a row at a time";
        const QImage whole = PictureReader::ofBytes(c.bytes, QStringLiteral("d.bin")).read();
        EXPECT_EQ(whole.convertToFormat(QImage::Format_Grayscale8), made);
        for (const QSize size : {QSize(100, 60), QSize(37, 300), QSize(523, 17)}) {
            SCOPED_TRACE(size.width());
            const QImage reduced =
                PictureReader::ofBytes(c.bytes, QStringLiteral("d.bin")).read([size](const QSize&) { return size; });
            // A one-bit page is reduced at its own bits (whole pixels), a grey one at its bytes.
            const QImage own = QString::fromLatin1(c.name).startsWith(QLatin1String("OneBit"))
                ? made.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                : made;
            EXPECT_EQ(reduced.convertToFormat(QImage::Format_Grayscale8),
                      pictures::reducedInBands(own, size).convertToFormat(QImage::Format_Grayscale8));
        }
        PictureReader reader = PictureReader::ofBytes(c.bytes, QStringLiteral("d.bin"));
        const QByteArray jpeg = reader.asJpeg(100);
        ASSERT_FALSE(jpeg.isEmpty()) << reader.problem().toStdString();
        QBuffer coded;
        coded.setData(jpeg);
        coded.open(QIODevice::ReadOnly);
        const QImage shown = QImageReader(&coded, "jpeg").read().convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(shown.size(), made.size());
        qint64 off = 0;
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                off += std::abs(int(shown.constScanLine(y)[x]) - int(made.constScanLine(y)[x]));
        EXPECT_LT(double(off) / (qint64(made.width()) * made.height()), 3.0);
    }
}

// Qt's readers hold every picture to one limit of the whole process: a decode that raises it for a large picture
// puts back the limit it found.
TEST(PictureReader, TheAllocationLimitIsPutBackAfterADecode)
{
    QImageReader::setAllocationLimit(123);
    const QByteArray bytes = runLengthBmp(10000, 10000);
    PictureReader reader = PictureReader::ofBytes(bytes, QStringLiteral("l.bmp"));
    EXPECT_EQ(reader.read([](const QSize& shown) { return shown / 100; }).size(), QSize(100, 100))
        << reader.problem().toStdString();
    EXPECT_EQ(QImageReader::allocationLimit(), 123);
    QImageReader::setAllocationLimit(256);
}

// Inside a memory-limited group (cgroup v2), what the group gives is its limit less what it holds, the pages the
// kernel can take back for it (its files' cached pages, its reclaimable kernel objects) counted as given; the
// tightest of the group and the groups above it; nothing limits where no group does.
TEST(PictureReader, AMemoryGroupGivesWhatTheKernelCanTakeBack)
{
    QTemporaryDir root;
    const auto put = [&root](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(root.filePath(name)).absolutePath());
        fixtures::write(root.filePath(name), text);
    };
    constexpr qint64 MB = 1024 * 1024;
    put(QStringLiteral("user/memory.max"), QByteArray::number(4096 * MB));
    put(QStringLiteral("user/memory.current"), QByteArray::number(1024 * MB));
    put(QStringLiteral("user/memory.stat"), "anon 100\n");
    put(QStringLiteral("user/app/memory.max"), QByteArray::number(1024 * MB));
    put(QStringLiteral("user/app/memory.current"), QByteArray::number(1000 * MB));
    put(QStringLiteral("user/app/memory.stat"),
        "anon 314572800\nfile 629145600\nactive_file 104857600\ninactive_file 524288000\nslab_reclaimable 10485760\n");
    put(QStringLiteral("user/app/inner/memory.max"), "max\n");
    const QByteArray at = QFile::encodeName(root.path());
    EXPECT_EQ(pictures::memoryGroupReach(at, "0::/user/app/inner\n"), (1024 - 1000 + 100 + 500 + 10) * MB);
    put(QStringLiteral("user/memory.current"), QByteArray::number(3900 * MB));
    EXPECT_EQ(pictures::memoryGroupReach(at, "0::/user/app/inner\n"), 196 * MB);
    EXPECT_EQ(pictures::memoryGroupReach(at, "0::/\n"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(pictures::memoryGroupReach(at, "12:memory:/user\n"), std::numeric_limits<qint64>::max());
}

// A memory group of the older kind (cgroup v1, its controller mounted at memory/ beneath the groups' root) is counted
// as the unified kind is: its limit less its usage, the cached pages of it and the groups below it taken back; the
// tightest of it and the groups above it; its "no limit" (the largest number it has) limits nothing; both kinds at
// once, the tighter.
TEST(PictureReader, AMemoryGroupOfTheOlderKindIsCountedAsTheUnifiedOne)
{
    QTemporaryDir root;
    const auto put = [&root](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(root.filePath(name)).absolutePath());
        fixtures::write(root.filePath(name), text);
    };
    constexpr qint64 MB = 1024 * 1024;
    const QByteArray none = "9223372036854771712\n";
    put(QStringLiteral("memory/memory.limit_in_bytes"), none);
    put(QStringLiteral("memory/memory.usage_in_bytes"), QByteArray::number(6000 * MB));
    put(QStringLiteral("memory/box/memory.limit_in_bytes"), QByteArray::number(400 * MB));
    put(QStringLiteral("memory/box/memory.usage_in_bytes"), QByteArray::number(380 * MB));
    put(QStringLiteral("memory/box/memory.stat"),
        "cache 104857600\ninactive_file 10485760\nactive_file 10485760\ntotal_inactive_file 52428800\n"
        "total_active_file 20971520\n");
    put(QStringLiteral("memory/box/app/memory.limit_in_bytes"), none);
    put(QStringLiteral("memory/box/app/memory.usage_in_bytes"), QByteArray::number(300 * MB));
    put(QStringLiteral("free/memory.max"), QByteArray::number(8192 * MB));
    put(QStringLiteral("free/memory.current"), QByteArray::number(8142 * MB));
    put(QStringLiteral("roomy/memory.max"), QByteArray::number(8192 * MB));
    put(QStringLiteral("roomy/memory.current"), QByteArray::number(1024 * MB));
    const QByteArray at = QFile::encodeName(root.path());
    const struct {
        const char* groups;
        qint64 reach;
    } cases[] = {
        {"4:memory:/box/app\n", (400 - 380 + 50 + 20) * MB},
        {"4:memory:/box\n", (400 - 380 + 50 + 20) * MB},
        {"7:cpu,cpuacct\n4:cpuset,memory:/box/app\n1:name=systemd:/x\n", (400 - 380 + 50 + 20) * MB},
        {"4:memory:/\n", std::numeric_limits<qint64>::max()},
        {"4:memory:/elsewhere\n", std::numeric_limits<qint64>::max()},
        {"4:memory:/box\n0::/free\n", 50 * MB},
        {"0::/roomy\n4:memory:/box\n", (400 - 380 + 50 + 20) * MB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictures::memoryGroupReach(at, c.groups), c.reach) << c.groups;
}

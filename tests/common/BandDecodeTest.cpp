// Pictures decoded a band of rows at a time by the one reader: every kind the reader takes by its rows (every
// picture type it tells by its content, in every layout its writer makes) comes out as Qt's reader decodes it whole,
// reduced by the same reducer; one stored turned comes out turned upright, a window of rows at a time; and a picture
// decoded so is taken where its whole decode would pass the reader's bound.
#include "JpegEncoding.h"
#include "PictureKinds.h"

#include "../photolist/ImageFixtures.h"

#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/pictures/PictureChecks.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace common_BandDecodeTest {

using picturekinds::Layout;

struct KindCase {
    std::string type;
    Layout layout;
};

std::string caseName(const KindCase& c)
{
    return QByteArray::fromStdString(c.type).toUpper().toStdString() + picturekinds::layoutName(c.layout);
}

// Every picture type the reader tells by its content and Qt's readers decode, but JPEG (its own decoder reduces
// it), in every layout its writer makes.
std::vector<KindCase> everyKind()
{
    std::vector<KindCase> cases;
    const QList<QByteArray> decoders = QImageReader::supportedImageFormats();
    for (const QByteArray& type : PictureTypesOfHead())
        if (type != "jpeg" && decoders.contains(type))
            for (const Layout l : picturekinds::layoutsOf(type))
                cases.push_back({type.toStdString(), l});
    return cases;
}

QByteArray written(const QString& path, const QByteArray& type, Layout l, quint32 w, quint32 h)
{
    if (!picturekinds::writePicture(path, type, l, w, h))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's reader's picture of `bytes`, upright, at 32 bits premultiplied (or grey where it is grey).
QImage wholeByQt(const QByteArray& bytes)
{
    QImageReader reader;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setAutoTransform(true);
    QImageReader::setAllocationLimit(1024);
    QImage image = reader.read();
    if (image.format() == QImage::Format_Grayscale16)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    return image;
}

// The largest difference of a channel of two pictures of the same size (both put at 32 bits premultiplied); -1
// when their sizes differ.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            most = std::max({most, std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                             std::abs(qBlue(p[c]) - qBlue(q[c])), std::abs(qAlpha(p[c]) - qAlpha(q[c]))});
        }
    }
    return most;
}

class BandDecode : public ::testing::TestWithParam<KindCase> {
protected:
    void TearDown() override
    {
        pictures::setPictureMemoryBound(0);
        pictures::setMemoryWithinReach({});
    }
    QTemporaryDir dir;
};

// Each kind at its own size and reduced (a thumbnail's size, a size of a few rows a reduced row), against Qt's whole
// decode reduced by the same reducer: the same picture, to a level of rounding (16 bits put at 8, transparency
// premultiplied in another order); and the export's JPEG of it of its upright size.
TEST_P(BandDecode, EveryKindComesOutAsItsWholeDecode)
{
    const KindCase c = GetParam();
    const QByteArray type = QByteArray::fromStdString(c.type);
    // Sides that are no multiple of a tile, a strip or an interlacing pass.
    const quint32 w = 613;
    const quint32 h = 471;
    const QString name = QStringLiteral("D0000001.") + QString::fromLatin1(type == "tiff" ? "tif" : type);
    const QByteArray bytes = written(dir.filePath(name), type, c.layout, w, h);
    ASSERT_FALSE(bytes.isEmpty());
    QImage whole = wholeByQt(bytes);
    ASSERT_FALSE(whole.isNull());
    // Qt's reader turns no PNG by its eXIf chunk; the program does, as it turns a JPEG.
    if (type == "png" && c.layout == Layout::Oriented)
        whole = pictures::turnedUpright(whole, picturekinds::kStoredOrientation);
    ASSERT_EQ(whole.size(), QSize(int(w), int(h)));
    // Taken by its rows: by a source of its kind (one Qt decodes whole otherwise).
    const bool byRows = pictures::rowSourceOf(pictures::PictureData(bytes), pictures::kBandBytes) != nullptr;
    EXPECT_TRUE(byRows || type == "gif") << "no row source takes it";
    for (const QSize target : {QSize(), QSize(int(w), int(h)), QSize(160, 123), QSize(400, 307), QSize(61, 47)}) {
        SCOPED_TRACE(target.width());
        PictureReader reader = PictureReader::ofBytes(bytes, name);
        const QImage read = reader.read([&target](const QSize&) { return target; });
        ASSERT_FALSE(read.isNull()) << reader.problem().toStdString();
        const QImage expected = target.isEmpty() ? whole : pictures::reducedInBands(whole, target);
        const int difference = largestDifference(read, expected);
        EXPECT_GE(difference, 0);
        // Rounding: a grey picture reduced at one channel or at four, 16 bits put at 8, transparency premultiplied.
        EXPECT_LE(difference, c.layout == Layout::Deep16 || c.layout == Layout::Rgba ? 2 : 1);
    }
    PictureReader reader = PictureReader::ofBytes(bytes, name);
    const QByteArray jpeg = reader.asJpeg(90);
    ASSERT_FALSE(jpeg.isEmpty()) << reader.problem().toStdString();
    EXPECT_EQ(PictureReader::ofBytes(jpeg, QStringLiteral("x.jpg")).shownSize(), QSize(int(w), int(h)));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BandDecode, ::testing::ValuesIn(everyKind()),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return caseName(info.param); });

// The rows a RowSink is handed, kept as a picture.
class KeptRows : public pictures::RowSink {
public:
    QImage picture;
    qint64 need(const QSize&) const override { return 0; }
    bool begin(const QSize& size, int, int) override
    {
        m_size = size;
        return true;
    }
    bool take(const QImage& band, int first, int count) override
    {
        if (picture.isNull())
            picture = QImage(m_size, band.format());
        if (band.format() == QImage::Format_Mono)
            picture.setColorTable(band.colorTable());
        for (int y = first; y < first + count; ++y, ++m_y)
            std::memcpy(picture.scanLine(m_y), band.constScanLine(y), size_t(band.bytesPerLine()));
        return true;
    }
    bool end() override { return m_y == m_size.height(); }
    bool ranOutOfMemory() const override { return false; }
    void allow(qint64) override {}

private:
    QSize m_size;
    int m_y = 0;
};

// A grey TIFF stored as each orientation would store it: handed on at its own size from its top, a window of upright
// rows at a time (several passes over its stored rows, the bound holding the window to a part of the picture), it is
// the picture decoded whole and turned upright.
TEST(BandDecodeTurned, EveryOrientationIsTurnedUprightAWindowAtATime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.tif"));
    // 12 MB at 8 bits: three windows and more.
    ASSERT_FALSE(written(path, "tiff", Layout::Tiled, 3000, 4000).isEmpty());
    for (quint16 orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        {
            TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r+");
            ASSERT_TRUE(t);
            TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
            TIFFRewriteDirectory(t);
            TIFFClose(t);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        pictures::setPictureMemoryBound(0);
        const QImage upright = PictureReader::ofBytes(bytes, QStringLiteral("turned.tif")).read();
        ASSERT_FALSE(upright.isNull());
        ASSERT_EQ(upright.size(), orientation >= 5 ? QSize(4000, 3000) : QSize(3000, 4000));
        pictures::setPictureMemoryBound(qint64(24) << 20);
        KeptRows kept;
        const pictures::Decoded handed = pictures::otherPictureToSink(pictures::PictureData(bytes), true, true, kept);
        pictures::setPictureMemoryBound(0);
        ASSERT_EQ(handed.outcome, PictureOutcome::Sound) << handed.problem.toStdString();
        ASSERT_EQ(kept.picture.size(), upright.size());
        EXPECT_EQ(kept.picture.convertToFormat(upright.format()), upright);
    }
}

// A grey picture reduced as it is decoded a band at a time, never held whole at its own size: taken at a small size
// under a bound its whole decode passes (12 MB under 8 MiB), as its whole decode reduced; and at its own size under
// that bound named too large, never damaged.
TEST(BandDecodeGrey, AGreyPictureIsReducedInBandsWithinABoundItsWholeDecodePasses)
{
    QTemporaryDir dir;
    for (const auto& [type, name] : {std::pair<QByteArray, QString>{"tiff", QStringLiteral("grey.tif")},
                                     std::pair<QByteArray, QString>{"png", QStringLiteral("grey.png")}}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = written(dir.filePath(name), type, Layout::Grey, 3000, 4000);
        ASSERT_FALSE(bytes.isEmpty());
        const QImage expected = pictures::reducedInBands(wholeByQt(bytes), QSize(300, 400));
        pictures::setPictureMemoryBound(qint64(8) << 20);
        PictureReader reader = PictureReader::ofBytes(bytes, name);
        const QImage reduced = reader.read([](const QSize&) { return QSize(300, 400); });
        EXPECT_EQ(reduced.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(largestDifference(reduced, expected), 0) << reader.problem().toStdString();
        PictureReader whole = PictureReader::ofBytes(bytes, name);
        EXPECT_TRUE(whole.read().isNull());
        EXPECT_EQ(whole.outcome(), PictureOutcome::TooLarge);
        pictures::setPictureMemoryBound(0);
    }
}

// What the band decode mends: a grey picture reduced as its rows come, never held whole at its own size, whatever
// bound the reader's claim is asked against. A grey TIFF and a grey PNG of 48 MB at their own size, read from their
// files at a tenth of their sides, each in a process of its own: the memory the read takes (its peak over what the
// process held before) stays under a third of the picture, where a whole decode reduced after would take the picture
// and more.
TEST(BandDecodeGrey, AGreyPictureReducedFromItsFileNeverHoldsItWhole)
{
    QTemporaryDir dir;
    constexpr quint32 w = 6000;
    constexpr quint32 h = 8000;
    for (const auto& [type, name] : {std::pair<QByteArray, QString>{"tiff", QStringLiteral("grey.tif")},
                                     std::pair<QByteArray, QString>{"png", QStringLiteral("grey.png")}}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        ASSERT_TRUE(picturekinds::writePicture(path, type, Layout::Grey, w, h));
        const QString answer = fixtures::underMemoryCap(qint64(1) << 30, [&path] {
            QFile refs(QStringLiteral("/proc/self/clear_refs"));
            if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
                return QStringLiteral("<no peak>");
            refs.close();
            const qint64 before = fixtures::statusKiB("VmRSS");
            PictureReader reader = PictureReader::ofOutsideFile(path);
            const QImage reduced = reader.read([](const QSize& shown) { return shown / 10; });
            const qint64 peak = fixtures::statusKiB("VmHWM") - before;
            return reduced.size() == QSize(w / 10, h / 10) && reduced.format() == QImage::Format_Grayscale8
                ? QString::number(peak)
                : QStringLiteral("<not read: %1>").arg(reader.problem());
        });
        bool measured = false;
        const qint64 peakKiB = answer.toLongLong(&measured);
        ASSERT_TRUE(measured) << answer.toStdString();
        EXPECT_LT(peakKiB * 1024, qint64(w) * h / 3) << "peak " << peakKiB / 1024 << " MiB";
    }
}

// A JPEG asked smaller than its decoder's own reduction makes it (by an eighth, a quarter, a half) is reduced a band at
// a time as its decoder's rows come: the same picture as its decode at that reduction reduced whole, in colour, grey,
// CMYK and progressive, upright and stored turned (to a level of rounding, turned after its reduction).
TEST(BandDecodeJpeg, AJpegReducedAsItsRowsComeIsItsDecodeReducedWhole)
{
    const QSize stored(1204, 906); // its half as its decoder makes it: 602 × 453
    const auto row = [stored](int y, unsigned char* rgb) {
        for (int x = 0; x < stored.width(); ++x, rgb += 3) {
            const picturekinds::Pixel p = picturekinds::pixelAt(Layout::CameraPhoto, quint32(x), quint32(y),
                                                                quint32(stored.width()), quint32(stored.height()));
            rgb[0] = p.r;
            rgb[1] = p.g;
            rgb[2] = p.b;
        }
    };
    testsupport::JpegEncoding cmyk;
    cmyk.cmyk = true;
    testsupport::JpegEncoding progressive;
    progressive.progressive = true;
    const QImage grey = QImage::fromData(testsupport::encodeJpeg(stored, row, {})).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(grey.isNull());
    QByteArray greyJpeg;
    {
        QBuffer buffer(&greyJpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(grey.save(&buffer, "JPEG", 90));
    }
    const std::pair<const char*, QByteArray> kinds[] = {{"colour", testsupport::encodeJpeg(stored, row, {})},
                                                        {"grey", greyJpeg},
                                                        {"cmyk", testsupport::encodeJpeg(stored, row, cmyk)},
                                                        {"progressive", testsupport::encodeJpeg(stored, row, progressive)}};
    QTemporaryDir dir;
    for (const auto& [kind, bytes] : kinds) {
        for (const int orientation : {1, 6}) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(orientation));
            const QString path = dir.filePath(QStringLiteral("%1%2.jpg").arg(QLatin1String(kind)).arg(orientation));
            fixtures::write(path, bytes);
            if (orientation != 1)
                fixtures::setOrientation(path, uint16_t(orientation));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray jpeg = file.readAll();
            const QSize shown = orientation == 1 ? stored : stored.transposed();
            // Half its size, as its decoder makes it; then smaller than that, at sizes that do not divide it.
            const QImage half = PictureReader::ofBytes(jpeg, path).read([](const QSize& s) { return s / 2; });
            ASSERT_EQ(half.size(), shown / 2);
            for (const QSize target : {QSize(500, 377), QSize(377, 500), QSize(331, 97), QSize(602, 452)}) {
                SCOPED_TRACE(target.width());
                const QSize wanted = target.boundedTo(half.size());
                PictureReader reader = PictureReader::ofBytes(jpeg, path);
                const QImage read = reader.read([wanted](const QSize&) { return wanted; });
                ASSERT_FALSE(read.isNull()) << reader.problem().toStdString();
                // Turned, it is reduced before it is turned, the reference after: a level of rounding.
                EXPECT_LE(largestDifference(read, pictures::reducedInBands(half, wanted)), orientation == 1 ? 0 : 1);
            }
        }
    }
}

// An interlaced picture reduced a window of rows at a time, each window a pass over its data: the same picture as
// its whole decode reduced, where the window holds a part of it.
TEST(BandDecodeInterlaced, AnInterlacedPictureIsTakenAWindowAtATime)
{
    QTemporaryDir dir;
    const QByteArray bytes = written(dir.filePath(QStringLiteral("passes.png")), "png", Layout::Interlaced, 4000, 5000);
    ASSERT_FALSE(bytes.isEmpty());
    const QImage expected = pictures::reducedInBands(wholeByQt(bytes), QSize(400, 500));
    // 20 MB at 8 bits, a window of 4 MiB.
    pictures::setPictureMemoryBound(qint64(16) << 20);
    PictureReader reader = PictureReader::ofBytes(bytes, QStringLiteral("passes.png"));
    const QImage reduced = reader.read([](const QSize&) { return QSize(400, 500); });
    pictures::setPictureMemoryBound(0);
    EXPECT_EQ(largestDifference(reduced, expected), 0) << reader.problem().toStdString();
}

} // namespace common_BandDecodeTest
using namespace common_BandDecodeTest;

// What the receiving office gets from an export: the disk of every photo as its メディア番号 in every PHOTO.XML,
// JPEG files as they were, other pictures converted upright with their Exif date and placed by their converted
// size, Shift_JIS that a reader without code page 932 takes, and an export that can be stopped without leaving
// anything that looks like a delivery.
#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/ProgressState.h"
#include "delivery/DeliveryExport.h"
#include "delivery/DeliveryFileCopy.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/ExportRules.h"
#include "delivery/IndexXmlWriters.h"
#include "delivery/TransmittalXml.h"
#include "ui/frm_Progress.h"

#include "DeliveryFixture.h"
#include "ImageFixtures.h"
#include "../photolist/InsideDamage.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace delivery_DeliveryOutputTest {

using namespace deliverytest;

class DeliveryOutput : public DeliveryTest {
protected:
    const QString folder = QStringLiteral("施工状況写真");

    void prepare(const QString& templateName)
    {
        installTemplate(templateName, templateName);
        newAlbum(templateName);
    }

    // A photo whose file is a JPEG of `bytes` bytes (data after the end of the picture fills it up).
    PhotoPtr addJpeg(qint64 bytes, const QString& title)
    {
        QByteArray jpeg = encodeImage(colourImage(16, 16, qRgb(20, 90, 160)), "JPG");
        jpeg += QByteArray(qMax<qint64>(0, bytes - jpeg.size()), '\0');
        return addPhoto(folder, QStringLiteral("JPG"), jpeg, {{QStringLiteral("写真タイトル"), title}});
    }

    // 写真ファイル名 → メディア番号 of every photo in the PHOTO.XML of `disk`.
    QMap<QString, QString> mediaNumbers(int disk) const
    {
        QMap<QString, QString> numbers;
        const XmlDocument doc = XmlDocument::parse(testsupport::readFile(photoXmlPath(disk)));
        for (const XmlNode& info : doc.selectNodes(QStringLiteral("//写真ファイル情報")))
            numbers[info.selectSingleNode(QStringLiteral("写真ファイル名")).text()] =
                info.selectSingleNode(QStringLiteral("メディア番号")).text();
        return numbers;
    }

    // The export dialog's OK on the album: photos to deliver into the new folder 納品 of the output folder, split at
    // 5 MB, without the data check; the works settings file `workStandard` ("" for none).
    DeliveryExport::Outcome exportAsTheDialog(const QString& workStandard = QString(), bool styleSheet = false,
                                              ProgressSink* progress = nullptr)
    {
        AlbumExportContext context;
        context.albumFilePath = root + QStringLiteral("/Album.qma");
        context.workStandard = workStandard;
        context.saveSettings = [](Album&) { return true; };
        context.openFolder = [](const QString&) {};
        context.progress = progress;
        DeliveryExportChoices choices;
        choices.folder = out;
        choices.newFolderName = QStringLiteral("納品");
        choices.split = 1;
        choices.typedCapacity = QStringLiteral("5");
        choices.dataCheck = false;
        choices.styleSheet = styleSheet;
        return DeliveryExport::Run(*album, context.withDefaults(), true, choices);
    }
    QString delivery() const { return out + QStringLiteral("/納品"); }

    // The disk whose PIC folder holds `name`; 0 when none does.
    int diskHolding(const QString& name) const
    {
        for (int d = 1; d <= 9; ++d)
            if (QFileInfo::exists(out + QStringLiteral("/disk%1/PHOTO/PIC/").arg(d) + name))
                return d;
        return 0;
    }
};

// ---- Media numbers ------------------------------------------------------------------------------------------------

class DiskMediaNumbers : public DeliveryOutput, public ::testing::WithParamInterface<const char*> {};

// Five photos of 1.5 MB on media of 5 MB (each disk charged 1.5 MB for its folders): two, two and one per disk.
// Every disk's PHOTO.XML gives each photo the disk that holds its file; the index file of every disk its own number
// and the count; the album keeps its stored value.
TEST_P(DiskMediaNumbers, AreTheDiskOfEachPhotoInEveryPhotoXml)
{
    prepare(QString::fromUtf8(GetParam()));
    for (int n = 1; n <= 5; ++n)
        addJpeg(1500000, QStringLiteral("写真%1").arg(n));
    album->setIndexData(XmlDocument::parseText(QStringLiteral("<Index><Property komoku=\"工事名称\" "
                                                              "Value=\"市道1号線改良工事\"/></Index>"))
                            .documentElement());
    Run run;
    run.capacity = 5000000;
    run.workStandard = QStringLiteral("YORYO_KOJI_MLIT_H2803.xml");
    IndexXmlWriters writers(run.options);
    run.indexWriters = &writers;
    DeliveryExportState s;
    ASSERT_TRUE(exportAlbum(run, &s)) << messages();
    ASSERT_EQ(s.CurrentDiskNo(), 3);

    const QMap<QString, QString> expected = {{"P0000001.JPG", "1"}, {"P0000002.JPG", "1"}, {"P0000003.JPG", "2"},
                                             {"P0000004.JPG", "2"}, {"P0000005.JPG", "3"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(QString::number(diskHolding(it.key())), it.value()) << it.key().toStdString();
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(mediaNumbers(d), expected);
        const XmlDocument index =
            XmlDocument::parse(testsupport::readFile(out + QStringLiteral("/disk%1/INDEX_C.XML").arg(d)));
        ASSERT_FALSE(index.isNull());
        EXPECT_EQ(index.selectSingleNode(QStringLiteral("//基礎情報/メディア番号")).text(), QString::number(d));
        EXPECT_EQ(index.selectSingleNode(QStringLiteral("//基礎情報/メディア総枚数")).text(), QStringLiteral("3"));
    }
    for (const PhotoPtr& p : album->photoList()->items())
        EXPECT_EQ(p->propertyList()->Item(QStringLiteral("メディア番号"))->text(), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Writers, DiskMediaNumbers,
                         ::testing::Values("国土交通省 デジタル写真管理情報基準 H28年3月版",
                                           "国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版"),
                         [](const auto& info) { return info.index == 0 ? "Document05" : "Text02"; });

// ---- JPEG content and conversions ---------------------------------------------------------------------------------

class JpegExtensions : public DeliveryOutput, public ::testing::WithParamInterface<const char*> {};

// A camera JPEG (maker, model, shooting time, turned by its orientation) goes out byte for byte, whatever the
// letters of its extension.
TEST_P(JpegExtensions, GoOutByteForByte)
{
    prepare(kH28);
    const PhotoPtr p = addPhoto(folder, QString::fromUtf8(GetParam()),
                                fixtures::encode(fixtures::twoColourImage(64, 32), "JPG"),
                                {{QStringLiteral("写真タイトル"), QStringLiteral("カメラの写真")}});
    const QString source = p->PhotoFullPath();
    fixtures::setExif(source, "Exif.Image.Make", "MAKER");
    fixtures::setExif(source, "Exif.Image.Model", "MODEL 7");
    fixtures::setExif(source, "Exif.Photo.DateTimeOriginal", "2024:04:30 09:06:16");
    fixtures::setOrientation(source, 6);
    ASSERT_TRUE(exportAlbum()) << messages();
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/PHOTO/PIC/P0000001.JPG")),
              testsupport::readFile(source));
}

INSTANTIATE_TEST_SUITE_P(Extensions, JpegExtensions, ::testing::Values("jpg", "JPG", "jpeg", "JPEG", "jpe"),
                         [](const auto& info) { return std::string(info.param) + std::to_string(info.index); });

// Pictures of other types become upright JPEGs: the orientation applied to the pixels, the Exif date kept where
// the type records one.
TEST_F(DeliveryOutput, OtherPicturesAreConvertedUprightWithTheirDate)
{
    prepare(kH28);
    const PhotoPtr tiff = addPhoto(folder, QStringLiteral("tif"), QByteArray(),
                                   {{QStringLiteral("写真タイトル"), QStringLiteral("TIFF")}});
    fixtures::writeImage(tiff->PhotoFullPath(), fixtures::twoColourImage(64, 32), "TIFF");
    fixtures::setExif(tiff->PhotoFullPath(), "Exif.Photo.DateTimeOriginal", "2023:11:02 14:15:16");
    fixtures::setOrientation(tiff->PhotoFullPath(), 6);
    addPhoto(folder, QStringLiteral("png"), fixtures::encode(fixtures::twoColourImage(40, 20), "PNG"),
             {{QStringLiteral("写真タイトル"), QStringLiteral("PNG")}});
    ASSERT_TRUE(exportAlbum()) << messages();

    const QString converted = out + QStringLiteral("/disk1/PHOTO/PIC/P0000001.JPG");
    QImageReader reader(converted);
    reader.setAutoTransform(false);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(32, 64)); // turned by the orientation, stored upright
    EXPECT_EQ(ReadExifDateText(converted), QStringLiteral("2023:11:02 14:15:16"));
    const QString png = out + QStringLiteral("/disk1/PHOTO/PIC/P0000002.JPG");
    EXPECT_EQ(QImageReader(png).format(), "jpeg");
    EXPECT_EQ(QImageReader(png).size(), QSize(40, 20));
    EXPECT_EQ(ReadExifDateText(png), QString());
}

struct OtherTypeCase {
    const char* name;
    bool drawing;
    const char* extension;
    const char* content; // its type, as the image writer names it
    const char* text;
};

void PrintTo(const OtherTypeCase& c, std::ostream* os)
{
    *os << c.name;
}

class OtherTypeThanItsName : public DeliveryOutput, public ::testing::WithParamInterface<OtherTypeCase> {};

// A photo or drawing whose content is a picture of another type than its name says (a received album's
// P0000001.JPG holding a PNG) is named so, as the intake and 再登録 name it, and neither converted nor copied: the
// export ends and leaves no disk folder.
TEST_P(OtherTypeThanItsName, IsNamedNotConverted)
{
    const OtherTypeCase& c = GetParam();
    prepare(kH28);
    const PhotoPtr sound = addJpeg(1000, QStringLiteral("一枚目"));
    const QByteArray bytes = fixtures::encode(fixtures::twoColourImage(40, 20), c.content);
    QString path;
    if (c.drawing) {
        const QString name = QStringLiteral("D0000001.") + QLatin1String(c.extension);
        path = album->photoList()->DraftFolder() + name;
        testsupport::writeFile(path, bytes);
        addDrawing(sound, 1, name, QStringLiteral("平面図"));
    } else {
        path = addPhoto(folder, QLatin1String(c.extension), bytes,
                        {{QStringLiteral("写真タイトル"), QStringLiteral("二枚目")}})
                   ->PhotoFullPath();
    }
    EXPECT_EQ(PictureFileProblem(path), QString::fromUtf8(c.text));
    DeliveryExportState s;
    EXPECT_FALSE(exportAlbum(Run(), &s));
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    EXPECT_TRUE(seam.texts().first().contains(path + QStringLiteral(" : ") + QString::fromUtf8(c.text))) << messages();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    PhotosAndDrawings, OtherTypeThanItsName,
    ::testing::Values(
        OtherTypeCase{"PngNamedJpg", false, "JPG", "PNG", "ファイルの内容（PNG）が拡張子の形式（JPG）と異なります。"},
        OtherTypeCase{"JpegNamedPng", false, "png", "JPG", "ファイルの内容（JPEG）が拡張子の形式（PNG）と異なります。"},
        OtherTypeCase{"DrawingBmpNamedJpg", true, "JPG", "BMP",
                      "ファイルの内容（BMP）が拡張子の形式（JPG）と異なります。"},
        OtherTypeCase{"DrawingJpegNamedTif", true, "tif", "JPG",
                      "ファイルの内容（JPEG）が拡張子の形式（TIF）と異なります。"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UprightCase {
    const char* name;
    const char* extension;
    bool exifChunk; // the orientation in a PNG's eXIf chunk rather than written by the metadata library
};

void PrintTo(const UprightCase& c, std::ostream* os)
{
    *os << c.name;
}

class UprightConversion : public DeliveryOutput, public ::testing::WithParamInterface<UprightCase> {};

// A picture of another type with orientation 6 (turn a quarter clockwise) is stored upright in its JPEG, turned
// once only, whatever container held the orientation: the red upper half of the stored picture is on the right.
TEST_P(UprightConversion, OrientationSixIsTurnedOnce)
{
    const UprightCase& c = GetParam();
    prepare(kH28);
    const QImage stored = fixtures::twoColourImage(64, 32);
    const PhotoPtr p = addPhoto(folder, QString::fromLatin1(c.extension),
                                c.exifChunk ? fixtures::pngWithExifChunk(stored, 6) : fixtures::encode(stored, c.extension),
                                {{QStringLiteral("写真タイトル"), QString::fromLatin1(c.name)}});
    if (!c.exifChunk)
        fixtures::setOrientation(p->PhotoFullPath(), 6);
    ASSERT_EQ(ReadExifOrientation(p->PhotoFullPath()), 6);
    ASSERT_TRUE(exportAlbum()) << messages();

    QImageReader reader(out + QStringLiteral("/disk1/PHOTO/PIC/P0000001.JPG"));
    reader.setAutoTransform(false);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage jpeg = reader.read();
    ASSERT_EQ(jpeg.size(), QSize(32, 64));
    EXPECT_TRUE(fixtures::isReddish(jpeg.pixel(28, 32)));
    EXPECT_FALSE(fixtures::isReddish(jpeg.pixel(3, 32)));
}

INSTANTIATE_TEST_SUITE_P(Containers, UprightConversion,
                         ::testing::Values(UprightCase{"Tiff", "TIFF", false}, UprightCase{"PngTextChunk", "PNG", false},
                                           UprightCase{"PngExifChunk", "PNG", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A converted picture is placed by the bytes written: a flat PNG of a few hundred bytes that grows to a larger JPEG
// does not fit into the room left on disk 1 and goes to disk 2, so that no disk holds more than the medium.
TEST_F(DeliveryOutput, AConvertedPictureIsChargedByItsConvertedSize)
{
    prepare(kH28);
    addJpeg(100000, QStringLiteral("一枚目"));
    QImage flat(600, 600, QImage::Format_RGB32);
    flat.fill(qRgb(120, 160, 200));
    const QByteArray png = fixtures::encode(flat, "PNG", 0); // compressed to the utmost
    const PhotoPtr grows = addPhoto(folder, QStringLiteral("png"), png, {{QStringLiteral("写真タイトル"), "二枚目"}});
    const qint64 converted = DeliveryJpegOf(grows->PhotoFullPath()).size();
    ASSERT_GT(converted, png.size() + 1000);
    // Disk 1 holds its folders (1.5 MB) and the first photo; the room left lies between the two sizes.
    Run run;
    run.capacity = 1500000 + 100000 + double(png.size() + converted) / 2;
    DeliveryExportState s;
    ASSERT_TRUE(exportAlbum(run, &s)) << messages();
    EXPECT_EQ(diskHolding(QStringLiteral("P0000001.JPG")), 1);
    EXPECT_EQ(diskHolding(QStringLiteral("P0000002.JPG")), 2);
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/disk2/PHOTO/PIC/P0000002.JPG")).size(), converted);
    EXPECT_EQ(s.DiskUsedBytes(2), 1500000 + converted);
    EXPECT_EQ(mediaNumbers(1).value(QStringLiteral("P0000002.JPG")), QStringLiteral("2"));
}

// ---- Readable XML -------------------------------------------------------------------------------------------------

struct ReadableCase {
    const char* name;
    const char* text;
    const char* reference; // how the file holds the character that JIS X 0208 lacks ("" when none)
    const char* readBack = nullptr; // the value read back where it differs from `text` (a control character left out)
};

void PrintTo(const ReadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadableXml : public DeliveryOutput, public ::testing::WithParamInterface<ReadableCase> {
protected:
    // The file reads as Shift_JIS without code page 932, holds the reference, and gives back `value` under `xpath`.
    void expectReadable(const QString& path, const QString& xpath)
    {
        SCOPED_TRACE(path.toStdString());
        const ReadableCase& c = GetParam();
        const QByteArray bytes = testsupport::readFile(path);
        ASSERT_FALSE(bytes.isEmpty());
        // Shift_JIS as xmllint reads a file so declared (JIS X 0208).
        EXPECT_TRUE(testsupport::strictlyDecoded(bytes, "SHIFT_JIS").has_value());
        EXPECT_TRUE(bytes.contains(c.reference));
        XmlParseError error;
        const XmlDocument doc = XmlDocument::parse(bytes, &error);
        ASSERT_FALSE(doc.isNull()) << error.reason.toStdString();
        EXPECT_EQ(doc.selectSingleNode(xpath).text(), QString::fromUtf8(c.readBack ? c.readBack : c.text));
    }
};

// The characters code page 932 adds to JIS X 0208 (NEC special characters, NEC-selected and IBM extensions) as
// character references in PHOTO.XML of both kinds of writer, the index file and the transmittal file; characters
// of JIS X 0208 stay as they are, characters outside code page 932 keep their decimal reference.
TEST_P(ReadableXml, ThroughEveryWriter)
{
    const ReadableCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    for (const QString& standard : {kH28, kH14}) {
        SCOPED_TRACE(standard.toStdString());
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        prepare(standard);
        addJpeg(1000, text);
        album->setIndexData(XmlDocument::parseText(QStringLiteral("<Index><Property komoku=\"工事名称\"/></Index>"))
                                .documentElement());
        album->indexData().firstChildElement().setAttribute(QStringLiteral("Value"), text);
        Run run;
        run.workStandard = QStringLiteral("YORYO_KOJI_MLIT_H2803.xml");
        IndexXmlWriters writers(run.options);
        run.indexWriters = &writers;
        ASSERT_TRUE(exportAlbum(run)) << messages();
        expectReadable(photoXmlPath(), QStringLiteral("//写真タイトル"));
        if (standard == kH28)
            expectReadable(out + QStringLiteral("/disk1/INDEX_C.XML"), QStringLiteral("//工事名称"));
    }

    XmlDocument send = XmlDocument::create();
    XmlNode root = send.setDocumentElement(send.createElement(QStringLiteral("送付管理")));
    root.appendElement(QStringLiteral("工事名称"), text);
    testsupport::writeFile(out + QStringLiteral("/SEND.XML"), JS_NohinXmlBytes(send, QStringLiteral("送付管理"),
                                                                               QStringLiteral("SEND.DTD")));
    expectReadable(out + QStringLiteral("/SEND.XML"), QStringLiteral("//工事名称"));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ReadableXml,
    ::testing::Values(ReadableCase{"NecCircledDigit", "擁壁①の配筋", "&#x2460;"},
                      ReadableCase{"NecParenthesised", "㈱山川建設", "&#x3231;"},
                      ReadableCase{"IbmKanji", "髙橋 部長", "&#x9AD9;"},
                      ReadableCase{"IbmRoman", "ⅰ工区", "&#x2170;"},
                      ReadableCase{"OutsideTheCodePage", "雪☃と𠮷", "&#9731;"},
                      ReadableCase{"JisOnly", "≒ ～ ￢ ∵ 髪", ""},
                      // The forms other systems type for JIS X 0208 cells are written as those cells.
                      ReadableCase{"JisCellsTypedElsewhere", "1\u301C2 \u2212 \u2016", "", "1～2 － ∥"},
                      // DEL is left out like every other control character: the code page 932 converters
                      // exchange it with 0x1C, which no XML holds.
                      ReadableCase{"Delete", "a\x7f", "", "a"},
                      ReadableCase{"VerticalTab", "\x0b", "", ""},
                      ReadableCase{"UserDefinedArea", "\xee\x80\x80", "&#xE000;"}));

// ---- Stopping -----------------------------------------------------------------------------------------------------

// Stopped when the (k+1)-th photo is announced: k photos were handed to the copies, none of them and no PHOTO.XML
// is left, and the message says that the export stopped and names the disk folders it removed.
TEST_F(DeliveryOutput, AStoppedExportLeavesNoDiskFolder)
{
    prepare(kH28);
    for (int n = 1; n <= 6; ++n)
        addJpeg(700000, QStringLiteral("写真%1").arg(n));
    const int k = 3;
    frm_Progress progress;
    QStringList items;
    int shown = 0;
    QObject::connect(&progress.state(), &ProgressState::changed, [&] {
        shown += progress.isVisible() ? 1 : 0;
        const QString item = progress.state().item();
        if (!item.isEmpty() && (items.isEmpty() || items.last() != item))
            items << item;
        if (progress.state().value() == k + 1)
            progress.state().requestStop();
    });

    EXPECT_EQ(exportAsTheDialog(QString(), false, &progress), DeliveryExport::Outcome::Close);

    EXPECT_GT(shown, 0);               // the window was up while the photos went out
    EXPECT_FALSE(progress.isVisible()); // and is closed at the end
    EXPECT_EQ(items.value(0), QStringLiteral("写真 1 / 6 枚　(disk1)"));
    EXPECT_EQ(filesBelow(delivery()), QStringList());
    EXPECT_EQ(QDir(delivery()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    const QString text = seam.texts().first();
    EXPECT_TRUE(text.startsWith(ExportRules::kExportStoppedText)) << text.toStdString();
    EXPECT_TRUE(text.contains(delivery() + QStringLiteral("/disk1"))) << text.toStdString();
}

// ---- A write that fails ---------------------------------------------------------------------------------------

// Removes the delivery seam's fault when a test ends.
struct FaultGuard {
    ~FaultGuard() { delivery::setDeliveryFault({}); }
};

// The error of a row whose write is not answered by the seam but made, into a full device.
constexpr int kFullDevice = -1;

struct WriteFailureCase {
    const char* name;
    const char* standard;
    const char* file; // the first write whose path matches this fails, and the first message names it
    int error;        // the error the seam answers, or kFullDevice
    const char* reason;
    bool styleSheet = false;
    // With kFullDevice: the file the first message names (the album's photo that could not be copied), and the
    // writes still made after the failure (a photo copy's failure is learnt once the copies are waited for).
    const char* named = nullptr;
    const char* after = nullptr;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteFailure : public DeliveryOutput, public ::testing::WithParamInterface<WriteFailureCase> {};

// Why a device file cannot be made here ("" when it can): only a user with the right to (root, CAP_MKNOD) may.
std::string deviceMakingRefused()
{
    QTemporaryDir dir;
    const QByteArray probe = QFile::encodeName(dir.filePath(QStringLiteral("full")));
    if (::mknod(probe.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        ::unlink(probe.constData());
        return std::string();
    }
    return std::string("the full device cannot be made (") + std::strerror(errno)
        + "): making a device file needs a right the user running the tests lacks";
}

// Five photos of 1.5 MB over three disks, with index files. The export is made once to learn the order of its
// writes, then again with the N-th write failing as it would on a full medium: the export ends as one whose photo
// could not be copied. No disk folder and no index file is left, nothing is written after the failure, the first
// message names the file and the reason, and the last says that the export failed and names the folders removed.
// A row of kFullDevice is not answered by the seam: its file is made the full device just before the export writes
// it, so the write itself fails with the system's "no space left".
TEST_P(WriteFailure, LeavesNoDiskFolderAndSaysWhy)
{
    const WriteFailureCase& c = GetParam();
    if (c.error == kFullDevice) {
        if (const std::string refused = deviceMakingRefused(); !refused.empty())
            GTEST_SKIP() << refused;
    }
    prepare(QString::fromUtf8(c.standard));
    for (int n = 1; n <= 5; ++n)
        addJpeg(1500000, QStringLiteral("写真%1").arg(n));
    const bool indexed = QString::fromUtf8(c.standard) == kH28;
    const QString works = indexed ? QStringLiteral("YORYO_KOJI_MLIT_H2803.xml") : QString();
    FaultGuard guard;
    QStringList writes;
    int failAt = 0;
    delivery::setDeliveryFault([&](const QString& path, delivery::DeliveryAccess access) {
        if (access != delivery::DeliveryAccess::Write)
            return 0;
        writes << path;
        if (int(writes.size()) != failAt)
            return 0;
        if (c.error != kFullDevice)
            return c.error;
        // The device that answers every write with "no space left" (the one /dev/full names), made at the file's
        // own name: a copy opened without following links writes into it.
        EXPECT_EQ(::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)), 0)
            << path.toStdString() << ": " << std::strerror(errno);
        return 0;
    });

    ASSERT_EQ(exportAsTheDialog(works, c.styleSheet), DeliveryExport::Outcome::Close);
    ASSERT_EQ(seam.texts(), QStringList({ExportRules::kExportDoneQuestion})) << messages();
    ASSERT_TRUE(QFileInfo::exists(delivery() + QStringLiteral("/disk3")));
    EXPECT_EQ(QFileInfo::exists(delivery() + QStringLiteral("/disk3/INDEX_C.XML")), indexed);
    const QRegularExpression failing(QString::fromUtf8(c.file));
    const auto at = std::find_if(writes.begin(), writes.end(),
                                 [&](const QString& w) { return failing.match(w).hasMatch(); });
    ASSERT_NE(at, writes.end()) << writes.join(QLatin1Char('\n')).toStdString();
    failAt = int(at - writes.begin()) + 1;

    ASSERT_TRUE(QDir(delivery()).removeRecursively());
    seam.clear();
    writes.clear();
    EXPECT_EQ(exportAsTheDialog(works, c.styleSheet), DeliveryExport::Outcome::Close);
    const QRegularExpression after(QString::fromUtf8(c.after ? c.after : "^$"));
    const QStringList later = writes.mid(failAt);
    EXPECT_TRUE(std::all_of(later.begin(), later.end(), [&](const QString& w) { return after.match(w).hasMatch(); }))
        << "written after the failure: " << later.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QDir(delivery()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    ASSERT_EQ(seam.messages().size(), 2) << messages();
    const QString why = seam.texts().first();
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.named ? c.named : c.file)).match(why).hasMatch())
        << why.toStdString();
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
    if (c.error == EIO) // the system's own word for what went wrong
        EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("()"))) << why.toStdString();
    const QStringList disks = {delivery() + QStringLiteral("/disk1"), delivery() + QStringLiteral("/disk2"),
                               delivery() + QStringLiteral("/disk3")};
    EXPECT_EQ(seam.texts().last(), ExportRules::FailedText(disks, {}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailure,
    ::testing::Values(
        // The document written while the photos are copied, told of the PHOTO.XML it becomes.
        WriteFailureCase{"Stream", "国土交通省 デジタル写真管理情報基準 H28年3月版", "/\\.pictorum-PHOTO\\.XML\\.\\w+\\.\\w+",
                         ENOSPC, "出力先の空き容量が足りません。", false, "/納品/disk1/PHOTO/PHOTO\\.XML : "},
        WriteFailureCase{"DtdOnDisk2", "国土交通省 デジタル写真管理情報基準 H28年3月版",
                         "/disk2/PHOTO/PHOTO05\\.DTD", ENOSPC, "出力先の空き容量が足りません。"},
        WriteFailureCase{"StyleSheetOnDisk1", "国土交通省 デジタル写真管理情報基準 H28年3月版",
                         "/disk1/PHOTO/PHOTO05\\.XSL", EDQUOT, "出力先の空き容量が足りません。", true},
        WriteFailureCase{"PhotoXmlOnDisk2", "国土交通省 デジタル写真管理情報基準 H28年3月版",
                         "/disk2/PHOTO/PHOTO\\.XML", ENOSPC, "出力先の空き容量が足りません。"},
        WriteFailureCase{"IndexOnDisk1", "国土交通省 デジタル写真管理情報基準 H28年3月版", "/disk1/INDEX_C\\.XML",
                         ENOSPC, "出力先の空き容量が足りません。"},
        WriteFailureCase{"IndexOnDisk3", "国土交通省 デジタル写真管理情報基準 H28年3月版", "/disk3/INDEX_C\\.XML",
                         ENOSPC, "出力先の空き容量が足りません。"},
        WriteFailureCase{"PhotoOnAFullDevice", "国土交通省 デジタル写真管理情報基準 H28年3月版",
                         "/disk3/PHOTO/PIC/P0000005\\.JPG", kFullDevice, "出力先の空き容量が足りません。", false,
                         "/納品/disk3/PHOTO/PIC/P0000005\\.JPG : ", "/\\.pictorum-PHOTO\\.XML\\.\\w+\\.\\w+$"},
        WriteFailureCase{"IndexDtdOnDisk3", "国土交通省 デジタル写真管理情報基準 H28年3月版",
                         "/disk3/INDE_C05\\.DTD", EIO, "ファイルを保存できません。"},
        WriteFailureCase{"TextPhotoXmlOnDisk2", "国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版",
                         "/disk2/PHOTO/PHOTO\\.XML", ENOSPC, "出力先の空き容量が足りません。"},
        WriteFailureCase{"TextDtdOnDisk3", "国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版",
                         "/disk3/PHOTO/PHOTO02\\.DTD", EIO, "ファイルを保存できません。"}),
    [](const auto& info) { return std::string(info.param.name); });

// The account of a file written whole (the PHOTO.XML, index and DTD files) when its device is full for real: a
// buffered write that the device refuses reads as the full medium.
TEST(FullDevice, AWriteItRefusesReadsAsAFullMedium)
{
    QFile device(QStringLiteral("/dev/full"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    errno = 0;
    const bool written = device.write(QByteArray(1 << 16, 'x')) == (1 << 16) && device.flush();
    const int error = errno;
    EXPECT_FALSE(written);
    const FileWriteFailure failure = FileWriteFailureOf(device, error);
    EXPECT_EQ(failure.reason(device.fileName()), platform::kMediumFullText);
}

// ---- A photo that cannot be read ---------------------------------------------------------------------------

// What became of the second photo's file after the intake.
enum class Damage { Removed, AFolder, NoPermission, CutShort, NotAnImage, Padded, ReadErrorMidway };

struct UnreadableCase {
    const char* name;
    Damage damage;
    const char* reason; // "" when the photo is delivered
    int error = 0;      // the read error the seam gives (NoPermission)
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadablePhoto : public DeliveryOutput, public ::testing::WithParamInterface<UnreadableCase> {};

// An album photo that cannot be read is named with the reason its error gives: a file that is not there, a file
// that may not be read, a folder where the file belongs; so is a JPEG that is not whole (cut short, or random bytes
// under its name). The export fails and leaves no disk folder. A whole JPEG with padding after its end marker, as
// cameras write, goes out byte for byte.
TEST_P(UnreadablePhoto, IsNamedWithTheReasonOfItsError)
{
    const UnreadableCase& c = GetParam();
    prepare(kH28);
    addJpeg(1000, QStringLiteral("一枚目"));
    const QString path = addJpeg(1000, QStringLiteral("二枚目"))->PhotoFullPath();
    FaultGuard guard;
    switch (c.damage) {
    case Damage::Removed: ASSERT_TRUE(QFile::remove(path)); break;
    case Damage::AFolder:
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case Damage::NoPermission:
        if (::geteuid() != 0) {
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        } else {
            // Root reads a file whatever its permissions say: the seam gives the error the system gives others.
            delivery::setDeliveryFault([&](const QString& file, delivery::DeliveryAccess access) {
                return access == delivery::DeliveryAccess::Read && file == path ? c.error : 0;
            });
        }
        break;
    case Damage::CutShort: testsupport::writeFile(path, fixtures::cutShortJpeg()); break;
    case Damage::NotAnImage: testsupport::writeFile(path, fixtures::randomBytes(30000)); break;
    case Damage::Padded: testsupport::writeFile(path, fixtures::paddedJpeg()); break;
    case Damage::ReadErrorMidway: break; // below, while the export runs
    }
    std::optional<fixtures::InsideDamage> midway;
    if (c.damage == Damage::ReadErrorMidway)
        midway.emplace(path, fixtures::Inside::ReadErrorMidway);
    DeliveryExportState s;
    if (QString::fromUtf8(c.reason).isEmpty()) {
        ASSERT_TRUE(exportAlbum(Run(), &s)) << messages();
        EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/PHOTO/PIC/P0000002.JPG")), fixtures::paddedJpeg());
        return;
    }
    EXPECT_FALSE(exportAlbum(Run(), &s));
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    EXPECT_TRUE(seam.texts().first().contains(path + QStringLiteral(" : ") + QString::fromUtf8(c.reason)))
        << messages();
    EXPECT_TRUE(s.Incomplete());
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, UnreadablePhoto,
    ::testing::Values(UnreadableCase{"NotFound", Damage::Removed, "ファイルが見つかりません。"},
                      UnreadableCase{"NoPermission", Damage::NoPermission, "ファイルを読み込む権限がありません。", EACCES},
                      UnreadableCase{"AFolder", Damage::AFolder, "通常のファイルではありません。(フォルダ)"},
                      UnreadableCase{"CutShort", Damage::CutShort, "写真ファイルが壊れています。"},
                      UnreadableCase{"NotAnImage", Damage::NotAnImage, "写真ファイルが壊れています。"},
                      UnreadableCase{"PaddedAfterItsEnd", Damage::Padded, ""},
                      // A large JPEG whose reads fail halfway through its scan, while it is copied.
                      UnreadableCase{"ReadErrorMidway", Damage::ReadErrorMidway,
                                     "ファイルを読み込めません。(Input/output error)"}),
    [](const auto& info) { return std::string(info.param.name); });

class UnusablePicture : public DeliveryOutput,
                        public ::testing::WithParamInterface<std::tuple<bool, fixtures::AtName>> {};

// What stands at a photo's name, or at its drawing's, in place of a whole picture (a FIFO nobody writes into, a
// device, a folder, a link out of the album to one of the user's own JPEGs, a picture of each type cut short): the
// export ends, names the file with its reason (a drawing's damage as a drawing's), and leaves no disk folder;
// nothing is delivered through the link.
TEST_P(UnusablePicture, IsNamedAndNothingIsDelivered)
{
    const auto& [drawing, at] = GetParam();
    prepare(kH28);
    addJpeg(1000, QStringLiteral("一枚目"));
    const PhotoPtr second = addJpeg(1000, QStringLiteral("二枚目"));
    QString path = second->PhotoFullPath();
    if (drawing) {
        // A TGA, which has no signature, is known by its name.
        const QString name = QStringLiteral("D0000001.") + fixtures::extensionFor(at);
        path = album->photoList()->DraftFolder() + name;
        testsupport::writeFile(path, encodeImage(colourImage(30, 20, qRgb(0, 0, 0)), "JPG"));
        addDrawing(second, 1, name, QStringLiteral("平面図"));
    }
    ASSERT_TRUE(fixtures::putAtName(path, at));
    DeliveryExportState s;
    EXPECT_FALSE(exportAlbum(Run(), &s));
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    // A drawing's damage is named as a drawing's.
    const QString reason = drawing ? DrawingReason(fixtures::reasonAtName(at)) : fixtures::reasonAtName(at);
    EXPECT_TRUE(seam.texts().first().contains(path + QStringLiteral(" : ") + reason)) << messages();
    EXPECT_TRUE(s.Incomplete());
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(PhotosAndDrawings, UnusablePicture,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(fixtures::kEveryAtName)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Drawing" : "Photo")
                                 + fixtures::nameOf(std::get<1>(info.param));
                         });

// The album's files folder held as the open album's session holds it; then, before the export, its `Photo` folder
// exchanged for a link to the user's folder holding JPEGs of the same names: the export opens the photos beneath
// the held folder, refuses the first as a link out of the album naming it, and delivers nothing of the user's. A
// photo that is a link to another photo of the album is delivered as that photo.
TEST_F(DeliveryOutput, APhotoFolderExchangedForALinkAfterTheOpenDeliversNothingOfWhatItLeadsTo)
{
    prepare(kH28);
    const QString first = addJpeg(1000, QStringLiteral("一枚目"))->PhotoFullPath();
    const QString second = addJpeg(1000, QStringLiteral("二枚目"))->PhotoFullPath();
    const QString photos = QFileInfo(first).absolutePath();
    const QString files = QFileInfo(photos).absolutePath();
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);

    // A link that stays inside: delivered as the photo it leads to.
    const QByteArray firstBytes = testsupport::readFile(first);
    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(QFile::link(QStringLiteral("P0000001.JPG"), second));
    ASSERT_TRUE(exportAlbum()) << messages();
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/PHOTO/PIC/P0000002.JPG")), firstBytes);
    ASSERT_TRUE(QDir(out + QStringLiteral("/disk1")).removeRecursively());
    seam.clear();

    // `Photo` exchanged for a link out after the hold.
    const QString own = root + QStringLiteral("/私物");
    const QByteArray mine = encodeImage(colourImage(16, 16, qRgb(1, 2, 3)), "JPG") + QByteArray("USER-OWN-FILE-");
    testsupport::writeFile(own + QStringLiteral("/P0000001.JPG"), mine);
    testsupport::writeFile(own + QStringLiteral("/P0000002.JPG"), mine);
    ASSERT_TRUE(QDir().rename(photos, photos + QStringLiteral(".old")));
    ASSERT_TRUE(QFile::link(own, photos));
    DeliveryExportState s;
    EXPECT_FALSE(exportAlbum(Run(), &s));
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    EXPECT_TRUE(seam.texts().first().contains(first + QStringLiteral(" : ") + kLeadsOutOfAlbumText)) << messages();
    QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(testsupport::readFile(it.next()).contains("USER-OWN-FILE-")) << it.filePath().toStdString();
    EXPECT_EQ(testsupport::readFile(own + QStringLiteral("/P0000001.JPG")), mine);
}

class InsideDamagedPicture : public DeliveryOutput,
                             public ::testing::WithParamInterface<std::tuple<bool, fixtures::Inside>> {};

// A photo or drawing JPEG damaged inside, where its markers do not show it (a read that fails halfway, a marker that
// belongs nowhere or a second start of image in its scan) or where only its decoder meets it (a scan ending early, a
// page of a camera's scan zeroed, a changed byte of an arithmetic-coded scan, 64 KB cut out of its scan, a frame
// claiming 20000 × 20000 over a scan of 100 × 68): the export decodes what it copies, ends, names the file with its
// reason (a drawing's damage as a drawing's), and leaves no disk folder.
TEST_P(InsideDamagedPicture, IsNamedAndNothingIsDelivered)
{
    const auto& [drawing, what] = GetParam();
    prepare(kH28);
    addJpeg(1000, QStringLiteral("一枚目"));
    const PhotoPtr second = addJpeg(1000, QStringLiteral("二枚目"));
    QString path = second->PhotoFullPath();
    if (drawing) {
        const QString name = QStringLiteral("D0000001.JPG");
        path = album->photoList()->DraftFolder() + name;
        testsupport::writeFile(path, encodeImage(colourImage(30, 20, qRgb(0, 0, 0)), "JPG"));
        addDrawing(second, 1, name, QStringLiteral("平面図"));
    }
    const fixtures::InsideDamage damage(path, what);
    DeliveryExportState s;
    EXPECT_FALSE(exportAlbum(Run(), &s));
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    const QString reason = drawing ? DrawingReason(fixtures::reasonOf(what)) : fixtures::reasonOf(what);
    EXPECT_TRUE(seam.texts().first().contains(path + QStringLiteral(" : ") + reason)) << messages();
    EXPECT_TRUE(s.Incomplete());
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(PhotosAndDrawings, InsideDamagedPicture,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(fixtures::kEveryInsideDecoded)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Drawing" : "Photo")
                                 + fixtures::nameOf(std::get<1>(info.param));
                         });

} // namespace delivery_DeliveryOutputTest
using namespace delivery_DeliveryOutputTest;

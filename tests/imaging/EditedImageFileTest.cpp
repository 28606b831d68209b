// Reading a picture for the editor and writing it back: each format again, the JPEG's metadata kept, and a file
// replaced only by a complete new one.
#include "common/Errors.h"
#include "common/PictureFileCheck.h"
#include "common/TiffG4.h"
#include "imaging/EditedImageFile.h"
#include "photolist/PhotoImaging.h"

#include "EditorFixtures.h"
#include "FullMedium.h"
#include "LinkedOutput.h"

#include <QImageReader>

#include <sys/stat.h>

namespace imaging_EditedImageFileTest {

using namespace imaging_test;

const char* const kXmpPacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
    "<dc:description>工事名 河川改修 測点 No.12</dc:description>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>"
    "<?xpacket end=\"w\"?>";

std::string xmpPacketOf(const QString& file)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    image->readMetadata();
    return image->xmpPacket();
}

Exiv2::ExifData exifOf(const QString& file)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    image->readMetadata();
    return image->exifData();
}

std::string exifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
}

// A camera JPEG of 64 x 48 stored pixels, shown turned a quarter clockwise (Orientation 6), with a shooting date,
// stale pixel dimensions, an embedded thumbnail and the blackboard XMP packet.
void writeCameraJpeg(const QString& file, QSize stored = QSize(64, 48))
{
    fixtures::writeImage(file, fixtures::twoColourImage(stored.width(), stored.height()), "jpeg");
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2023:05:17 09:41:07");
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
    const QByteArray thumb = fixtures::encode(fixtures::twoColourImage(16, 12), "jpeg");
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()), thumb.size());
    image->setXmpPacket(kXmpPacket);
    image->writeXmpFromPacket(true);
    image->iptcData()["Iptc.Application2.Caption"] = std::string("before the works");
    image->setComment("site photo 12");
    image->writeMetadata();
}

QImage indexedImage()
{
    QImage image(30, 20, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 255, 255), qRgb(200, 30, 30), qRgb(30, 30, 200), qRgb(0, 0, 0)});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixel(x, y, uint((x / 8 + y / 5) % 4));
    return image;
}

QImage monoImage()
{
    QImage image(30, 20, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int x = 2; x < 28; ++x)
        image.setPixel(x, 5, 1); // a drawn line
    for (int y = 2; y < 18; ++y)
        image.setPixel(7, y, 1);
    return image;
}

struct SaveCase {
    const char* name;
    const char* fileName;
    QByteArray format;
    QSize shownBefore; // as the editor shows it
    QSize after;       // stored size after a quarter turn
    int depth;
};

class SavedFormats : public EditorTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    void makeFixture(const SaveCase& c, const QString& file)
    {
        const QString name = QString::fromLatin1(c.name);
        if (name == "Jpeg")
            writeCameraJpeg(file);
        else if (name == "Png")
            saveImage(file, patternImage(30, 20), "png");
        else if (name == "Bmp")
            saveImage(file, patternImage(30, 20), "bmp");
        else if (name == "IndexedPng")
            saveImage(file, indexedImage(), "png");
        else if (name == "G4Tiff")
            testsupport::writeFile(file, TiffG4::Encode(monoImage()));
    }
};

// Each fixture turned a quarter clockwise and saved: the same format, the new size, the same depth.
TEST_P(SavedFormats, QuarterTurnSavedInTheFormatReadAtLoad)
{
    const SaveCase& c = GetParam();
    // The content decides, not the name: the fixture's extension is plain ".dat" for the drawing formats.
    const QString file = path(QString::fromLatin1(c.fileName));
    makeFixture(c, file);
    editor.setViewSize({200, 200});
    editor.setPhotoFullPath(file);
    ASSERT_EQ(editor.PhotoFullPath(), file);
    EXPECT_EQ(editor.fileFormat(), c.format);
    EXPECT_EQ(editor.image().size(), c.shownBefore);

    dialogs.rotations << 90.0;
    editor.ImageRotate();
    seam.answer(MsgResult::Yes);
    editor.FileSave();
    ASSERT_TRUE(editor.isEnded()) << seam.texts().join(" | ").toStdString();
    EXPECT_FALSE(editor.Canceled());

    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), c.format);
    EXPECT_EQ(reader.size(), c.after);
    const QImage saved = reader.read();
    EXPECT_EQ(saved.depth(), c.depth);
    if (c.format == "tiff")
        EXPECT_TRUE(TiffG4::IsG4(testsupport::readFile(file)));
}

INSTANTIATE_TEST_SUITE_P(
    EditedImageFile, SavedFormats,
    ::testing::Values(SaveCase{"Jpeg", "P0000001.JPG", "jpeg", {48, 64}, {64, 48}, 32},
                      SaveCase{"Png", "drawing.dat", "png", {30, 20}, {20, 30}, 32},
                      SaveCase{"Bmp", "drawing.bmp", "bmp", {30, 20}, {20, 30}, 32},
                      SaveCase{"IndexedPng", "drawing.png", "png", {30, 20}, {20, 30}, 8},
                      SaveCase{"G4Tiff", "drawing.tif", "tiff", {30, 20}, {20, 30}, 1}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// The metadata of the camera file survives the edit, brought in line with the new picture.
TEST_F(EditorTest, JpegKeepsItsMetadataUprightWithTheNewSize)
{
    const QString file = path("P0000002.JPG");
    writeCameraJpeg(file);
    const std::string packet = xmpPacketOf(file);
    ASSERT_FALSE(packet.empty());
    editor.setViewSize({200, 200});
    editor.setPhotoFullPath(file);
    dialogs.rotations << 90.0;
    editor.ImageRotate();
    seam.answer(MsgResult::Yes);
    editor.FileSave();
    ASSERT_TRUE(editor.isEnded());

    const Exiv2::ExifData exif = exifOf(file);
    EXPECT_EQ(exifText(exif, "Exif.Photo.DateTimeOriginal"), "2023:05:17 09:41:07");
    EXPECT_EQ(exifText(exif, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(exifText(exif, "Exif.Photo.PixelXDimension"), "64");
    EXPECT_EQ(exifText(exif, "Exif.Photo.PixelYDimension"), "48");
    EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0);
    EXPECT_EQ(xmpPacketOf(file), packet);
    auto reread = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    reread->readMetadata();
    EXPECT_EQ(reread->iptcData()["Iptc.Application2.Caption"].toString(), "before the works");
    EXPECT_EQ(reread->comment(), "site photo 12");
    // One comment segment only (Qt's writer copies the image's text into one of its own), and a whole stream.
    const QByteArray bytes = testsupport::readFile(file);
    EXPECT_EQ(bytes.count(QByteArray("site photo 12")), 1);
    EXPECT_TRUE(fixtures::wholeJpeg(bytes));
    // Shown upright: the red upper half of the stored picture, turned by its orientation and then a quarter more,
    // is now at the bottom.
    const QImage saved(file);
    EXPECT_TRUE(fixtures::isBluish(saved.pixel(32, 5)));
    EXPECT_TRUE(fixtures::isReddish(saved.pixel(32, 42)));
}

TEST_F(EditorTest, JpegWithoutMetadataIsWrittenPlain)
{
    const QString file = path("plain.jpg");
    fixtures::writeImage(file, fixtures::twoColourImage(40, 30), "jpeg");
    const QByteArray encoded = EditedImageFile::Encode(fixtures::twoColourImage(40, 30), "jpeg",
                                                       testsupport::readFile(file));
    EXPECT_TRUE(exifOf(file).empty());
    EXPECT_EQ(QImage::fromData(encoded).size(), QSize(40, 30));
}

TEST_F(EditorTest, FormatThatCannotBeWrittenIsRefused)
{
    try {
        EditedImageFile::Encode(patternImage(4, 4), "gif");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 321);
    }
}

TEST_F(EditorTest, MissingOrBrokenFileLeavesTheEditorEmpty)
{
    editor.setViewSize({100, 100});
    editor.setPhotoFullPath(path("gone.jpg"));
    EXPECT_TRUE(editor.PhotoFullPath().isEmpty());
    EXPECT_TRUE(editor.image().isNull());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.startsWith(QStringLiteral("ｼｽﾃﾑｴﾗｰ!!  [GI_LoadImage]")));
    EXPECT_TRUE(seam.messages()[0].text.endsWith(QStringLiteral("「ファイルを表示できません。」")));

    testsupport::writeFile(path("text.jpg"), "no picture at all");
    editor.setPhotoFullPath(path("text.jpg"));
    EXPECT_TRUE(editor.PhotoFullPath().isEmpty());

    // Its save fails and writes nothing.
    seam.answer(MsgResult::Yes);
    editor.FileSave();
    EXPECT_FALSE(editor.isEnded());
    EXPECT_TRUE(seam.texts().last().startsWith(QStringLiteral("ｼｽﾃﾑｴﾗｰ!!  [GI_SavePict]")));
    EXPECT_EQ(testsupport::readFile(path("text.jpg")), QByteArray("no picture at all"));
}

// The content must be of the type its name says wherever the name is a picture's: a PNG under a photo's .JPG name,
// rotated and saved in the format of its content, would put PNG bytes under that name again. It is refused naming
// the file and why; a name of the content's own type (any of its spellings) or a name of no picture opens as before.
TEST_F(EditorTest, PictureOfAnotherTypeThanItsNameIsRefusedAndNotSaved)
{
    struct Case {
        const char* fileName;
        const char* format; // written in this format
        bool refused;
    };
    const Case cases[] = {
        {"P0000001.JPG", "png", true},  {"P0000002.jpeg", "bmp", true}, {"drawing.png", "jpeg", true},
        {"drawing.tif", "png", true},   {"P0000003.JPE", "jpeg", false}, {"drawing.TIFF", "tiff", false},
        {"drawing.dat", "png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString file = path(QString::fromLatin1(c.fileName));
        saveImage(file, patternImage(30, 20), c.format);
        const QByteArray before = testsupport::readFile(file);
        if (!c.refused) {
            EXPECT_NO_THROW(EditedImageFile::Load(file));
            continue;
        }
        try {
            EditedImageFile::Load(file);
            ADD_FAILURE() << "loaded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 481);
            EXPECT_EQ(e.description(), OtherTypeThanNameText(c.format, file));
        }

        // The editor stays empty, and a rotation saved writes nothing.
        seam.clear();
        editor.setViewSize({100, 100});
        editor.setPhotoFullPath(file);
        EXPECT_TRUE(editor.PhotoFullPath().isEmpty());
        EXPECT_TRUE(editor.image().isNull());
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_TRUE(seam.texts()[0].contains(OtherTypeThanNameText(c.format, file)));
        dialogs.rotations << 90.0;
        editor.ImageRotate();
        seam.answer(MsgResult::Yes);
        editor.FileSave();
        EXPECT_FALSE(editor.isEnded());
        EXPECT_EQ(testsupport::readFile(file), before);
    }
}

// A save that cannot be completed shows its box and changes nothing: the file stays byte for byte, the editor
// stays open with its edits (also after Yes to the close question).
class FailedSave : public EditorTest {
protected:
    QString file;
    QByteArray before;

    void SetUp() override
    {
        QDir().mkpath(path("album/PIC"));
        file = path("album/PIC/P0000003.JPG");
        // Large enough for its encoded data to go to the file in several writes.
        writeCameraJpeg(file, QSize(640, 480));
        before = testsupport::readFile(file);
        editor.setViewSize({200, 200});
        editor.setPhotoFullPath(file);
        dialogs.rotations << 90.0;
        editor.ImageRotate();
        ASSERT_TRUE(editor.EditedFlag());
    }

    void expectKept()
    {
        EXPECT_FALSE(editor.isEnded());
        EXPECT_TRUE(editor.Canceled());
        EXPECT_TRUE(editor.EditedFlag());
        EXPECT_EQ(editor.image().size(), QSize(640, 480));
        EXPECT_EQ(testsupport::readFile(file), before);
        EXPECT_EQ(QDir(path("album/PIC")).entryList(QDir::Files), QStringList{"P0000003.JPG"});
        ASSERT_FALSE(seam.messages().isEmpty());
        const MessageRequest& box = seam.messages().last();
        EXPECT_EQ(box.title, QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ"));
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("ｼｽﾃﾑｴﾗｰ!!  [GI_SavePict]\r")));
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("\r\r「上書き保存できません、処理を中断します。」")));
    }

    // Save and close, then close answered Yes: both fail and keep everything.
    void saveFailsBothWays()
    {
        seam.answer(MsgResult::Yes);
        editor.FileSave();
        expectKept();
        seam.answer(MsgResult::Yes);
        EXPECT_FALSE(editor.CloseCommand());
        expectKept();
    }
};

TEST_F(FailedSave, UnwritableFolder)
{
    const QString folder = path("album/PIC");
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        WithoutFileOverrides lowered;
        saveFailsBothWays();
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Once the folder can be written again the same edits are saved.
    seam.answer(MsgResult::Yes);
    editor.FileSave();
    EXPECT_TRUE(editor.isEnded());
    EXPECT_EQ(QImage(file).size(), QSize(640, 480));
}

// A photo file that is a link to a file elsewhere is read through it but never written through it: the save is
// refused in its one box, naming the file, and what the link leads to stays as it was.
TEST_F(FailedSave, ALinkIsNotWrittenThrough)
{
    const testsupport::LinkedOutput link(file, path(QStringLiteral("elsewhere")));
    seam.clear();
    seam.answer(MsgResult::Yes);
    editor.FileSave();
    EXPECT_FALSE(editor.isEnded());
    ASSERT_EQ(seam.messages().size(), 2); // the question, then the refusal
    link.expectRefusedOnce({seam.texts().last()});
}

// The medium under the photo fills part-way (no file may grow beyond 8 KB): the save's box names the file with the
// medium's reason, and nothing changes.
TEST_F(FailedSave, AMediumThatFillsIsNamed)
{
    const testsupport::FullMedium medium(testsupport::MediumKind::FileSizeLimit, path(QStringLiteral("medium")), 8192);
    medium.run([&] { saveFailsBothWays(); });
    EXPECT_TRUE(seam.messages().last().text.contains(medium.refusal(file))) << seam.texts().last().toStdString();
}

// The header goes to the file in one write once complete, the picture's data in the writer's chunks after it.
TEST_F(FailedSave, DeviceFailsOnWrite)
{
    for (int failAt : {0, 1}) {
        editor.setSaveFileFactory(
            [failAt](const QString& name) { return std::make_unique<FailingSaveFile>(name, failAt); });
        saveFailsBothWays();
    }
}

TEST(TiffG4Test, RoundTripKeepsEveryPixel)
{
    QImage mono = monoImage();
    mono.setDotsPerMeterX(7874); // 200 dpi
    mono.setDotsPerMeterY(7874);
    const QByteArray tiff = TiffG4::Encode(mono);
    EXPECT_TRUE(TiffG4::IsG4(tiff));
    const QImage back = QImage::fromData(tiff, "tiff");
    ASSERT_EQ(back.size(), mono.size());
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            ASSERT_EQ(qGray(back.pixel(x, y)) < 128, qGray(mono.pixel(x, y)) < 128) << x << "," << y;
    EXPECT_NEAR(back.dotsPerMeterX(), 7874, 2);

    // A one-bit image whose set bits are white is written the same way.
    QImage inverted = mono;
    inverted.invertPixels();
    inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const QImage back2 = QImage::fromData(TiffG4::Encode(inverted), "tiff");
    EXPECT_EQ(qGray(back2.pixel(7, 10)), 0);
    EXPECT_EQ(qGray(back2.pixel(0, 0)), 255);
    EXPECT_FALSE(TiffG4::IsG4(fixtures::encode(patternImage(4, 4), "tiff")));
}

} // namespace imaging_EditedImageFileTest
using namespace imaging_EditedImageFileTest;

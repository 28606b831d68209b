// The PHOTO.XML writers through the delivery persister, on one album: a photo in the unsorted box, a BMP, a
// ".jpeg" and a JPG with two drawings, the second a one-bit TIFF. Each family's PHOTO.XML is compared with a
// golden file, validated against its shipped DTD and run through its style sheet; then the numbering, the disk
// split, the failures and the driver's own steps. Every PHOTO.XML an export leaves is validated against the DTD
// beside it (DeliveryFixture).
#include "common/XmlHelpers.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/PhotoXmlTextWriters.h"
#include "platform/SaveFile.h"

#include "DeliveryFixture.h"

namespace delivery_PhotoXmlWritersTest {

using namespace deliverytest;

class PhotoXmlWriters : public DeliveryTest {
protected:
    // The album of `templateName` (installed from `shipped`, or written by `write`) with the fixture's photos.
    void prepare(const QString& templateName, const QString& shipped = QString(),
                 void (*write)(const QString&) = nullptr)
    {
        if (write)
            write(templates + templateName);
        else
            installTemplate(shipped.isEmpty() ? templateName : shipped, templateName);
        newAlbum(templateName);
        addFixturePhotos();
    }

    QStringList diskFolders() const
    {
        QStringList disks = QDir(out).entryList({QStringLiteral("disk*")}, QDir::Dirs);
        disks.sort();
        return disks;
    }

    QString sourcePhoto(int listIndex) const { return album->photoList()->items().at(listIndex)->PhotoFullPath(); }
};

// ---- One golden file per family ------------------------------------------------------------------------------

TEST_F(PhotoXmlWriters, Photo05)
{
    prepare(kH28);
    ASSERT_TRUE(exportAlbum()) << messages();
    EXPECT_TRUE(seam.messages().isEmpty()) << messages();
    expectGolden(QStringLiteral("PHOTO05.XML"));
    expectValid(QStringLiteral("PHOTO05.DTD"));
    EXPECT_EQ(styleSheetRows(QStringLiteral("PHOTO05.XSL")), 3);

    // Only the target names are upper case; the P names follow the photos in scope, the D names their drawings.
    EXPECT_EQ(filesBelow(out),
              QStringList({"disk1/PHOTO/DRA/D0000001.JPG", "disk1/PHOTO/DRA/D0000002.TIF", "disk1/PHOTO/PHOTO.XML",
                           "disk1/PHOTO/PHOTO05.DTD", "disk1/PHOTO/PIC/P0000001.JPG", "disk1/PHOTO/PIC/P0000002.JPG",
                           "disk1/PHOTO/PIC/P0000003.JPG"}));
    // The JPG and the ".jpeg" are copied as they are; the BMP is written anew as JPEG; the TIFF drawing as Group 4.
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/PHOTO/PIC/P0000003.JPG")),
              testsupport::readFile(sourcePhoto(3)));
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/PHOTO/PIC/P0000002.JPG")),
              testsupport::readFile(sourcePhoto(2)));
    EXPECT_EQ(QImageReader(out + QStringLiteral("/disk1/PHOTO/PIC/P0000001.JPG")).format(), "jpeg");
    EXPECT_EQ(tiffCompression(out + QStringLiteral("/disk1/PHOTO/DRA/D0000002.TIF")), COMPRESSION_CCITTFAX4);
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/PHOTO/PHOTO05.DTD")),
              testsupport::readFile(program + QStringLiteral("/DTDFiles/PHOTO05.DTD")));

    // The status bar: the start, then cleared at the end.
    ASSERT_FALSE(statusTexts.isEmpty());
    EXPECT_EQ(statusTexts.first(), QStringLiteral("電子納品データ作成開始...(00/3)"));
    EXPECT_EQ(statusTexts.last(), "");
}

// The export writes nothing of its own beside its disks but under the program's mark: its one-bit TIFF drawing is
// rewritten in memory, so that the user's files of the names an earlier export used (".D0000002.TIF.part",
// ".PHOTO.XML.Ab12Cd") stay byte for byte, and the document's temporary a killed export left goes.
TEST_F(PhotoXmlWriters, NothingBesideTheDisksButWhatCarriesTheMark)
{
    prepare(kH28);
    QDir().mkpath(out);
    const QStringList users = {QStringLiteral(".D0000002.TIF.part"), QStringLiteral(".PHOTO.XML.Ab12Cd"),
                               QStringLiteral(".pictorum-PHOTO.XML.k3x9a1")};
    for (const QString& name : users)
        testsupport::writeFile(out + QLatin1Char('/') + name, "the user's " + name.toUtf8());
    const QString killed = platform::markedNameBeside(out + QStringLiteral("/PHOTO.XML")) + QStringLiteral(".Ab12Cd");
    testsupport::writeLeftover(killed, "a killed export's");
    ASSERT_TRUE(exportAlbum()) << messages();
    EXPECT_EQ(tiffCompression(out + QStringLiteral("/disk1/PHOTO/DRA/D0000002.TIF")), COMPRESSION_CCITTFAX4);
    for (const QString& name : users)
        EXPECT_EQ(testsupport::readFile(out + QLatin1Char('/') + name), "the user's " + name.toUtf8())
            << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(killed));
    QStringList beside = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    beside.sort();
    QStringList expected = users;
    expected.sort();
    EXPECT_EQ(beside, expected);
}

// With the export dialog's one-element-per-line box unticked, the document follows its prologue on one line: the
// reference file, and the bytes the delivery save routine writes for the same document without indentation.
TEST_F(PhotoXmlWriters, Photo05OnOneLine)
{
    prepare(kH28);
    Run run;
    run.options.indent = false;
    ASSERT_TRUE(exportAlbum(run)) << messages();
    EXPECT_TRUE(seam.messages().isEmpty()) << messages();
    expectGolden(QStringLiteral("PHOTO05_UNINDENTED.XML"));
    expectValid(QStringLiteral("PHOTO05.DTD"));

    const QByteArray written = testsupport::readFile(photoXmlPath());
    const XmlDocument doc = XmlDocument::parse(written);
    ASSERT_FALSE(doc.isNull());
    NohinSaveSettings flat;
    flat.indent = false;
    EXPECT_EQ(written, NohinXmlBytes(doc, QStringLiteral("photodata"), QStringLiteral("PHOTO05.DTD"), QString(), flat));
    EXPECT_EQ(written.count("\r\n"), 3); // the declaration, the document type, the document
}

TEST_F(PhotoXmlWriters, Photo04)
{
    prepare(kH18Photo04, kH28);
    ASSERT_TRUE(exportAlbum()) << messages();
    expectGolden(QStringLiteral("PHOTO04.XML"));
    expectValid(QStringLiteral("PHOTO04.DTD"));
    EXPECT_EQ(styleSheetRows(QStringLiteral("PHOTO04.XSL")), 3);
    const QString text = photoXmlText();
    EXPECT_TRUE(text.contains(QStringLiteral("<photodata DTD_version=\"04\">")));
    EXPECT_FALSE(text.contains(QStringLiteral("提出頻度写真")));
    EXPECT_EQ(text.count(QStringLiteral("<代表写真>1</代表写真>")), 1);
    EXPECT_EQ(text.count(QStringLiteral("<代表写真/>")), 2);
}

TEST_F(PhotoXmlWriters, Photo03)
{
    prepare(kH16, kH28);
    ASSERT_TRUE(exportAlbum()) << messages();
    expectValid(QStringLiteral("PHOTO03.DTD"));
    EXPECT_EQ(styleSheetRows(QStringLiteral("PHOTO03.XSL")), 3);
}

TEST_F(PhotoXmlWriters, Expressway)
{
    prepare(kExpressway, QString(), &writeExpresswayTemplate);
    ASSERT_TRUE(exportAlbum()) << messages();
    expectGolden(QStringLiteral("PHOTO04_JH.XML"));
    expectValid(QStringLiteral("003201207JH/PHOTO04.DTD"));
    // The DTD comes from the standards' own sub-folder.
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/PHOTO/PHOTO04.DTD")),
              testsupport::readFile(program + QStringLiteral("/DTDFiles/003201207JH/PHOTO04.DTD")));
}

TEST_F(PhotoXmlWriters, Photo01)
{
    prepare(kWater, QString(), &writeWaterTemplate);
    album->exportXML()->setStyleSheetEnabled(true);
    ASSERT_TRUE(exportAlbum()) << messages();
    expectGolden(QStringLiteral("PHOTO01.XML"));
    expectValid(QStringLiteral("PHOTO.DTD"));
    // Its group's style sheet is the one of the 05 family, which shows this form too.
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/disk1/PHOTO/PHOTO05.XSL")));
    EXPECT_EQ(styleSheetRows(QStringLiteral("PHOTO05.XSL")), 3);
}

TEST_F(PhotoXmlWriters, Photo02)
{
    prepare(kH14);
    ASSERT_TRUE(exportAlbum()) << messages();
    EXPECT_TRUE(seam.messages().isEmpty()) << messages();
    expectGolden(QStringLiteral("PHOTO02.XML"));
    expectValid(QStringLiteral("PHOTO02.DTD"));
    EXPECT_EQ(styleSheetRows(QStringLiteral("PHOTO02.XSL")), 3);
    const QString text = photoXmlText();
    EXPECT_TRUE(text.contains(QStringLiteral("\t\t\t<参考図ファイル名>D0000001.JPG</参考図ファイル名>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\t\t<参考図MIME>image/jpeg</参考図MIME>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\t\t<参考図ファイル名>D0000002.TIF</参考図ファイル名>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\t\t<参考図MIME>image/tiff</参考図MIME>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<写真タイトル>掘削状況 &amp; 確認</写真タイトル>")));
    EXPECT_EQ(tiffCompression(out + QStringLiteral("/disk1/PHOTO/DRA/D0000002.TIF")), COMPRESSION_CCITTFAX4);
}

TEST_F(PhotoXmlWriters, Photo02N)
{
    prepare(kMaff02, QString(), &writeMaffTemplate);
    ASSERT_TRUE(exportAlbum()) << messages();
    expectGolden(QStringLiteral("PHOTO02N.XML"));
    expectValid(QStringLiteral("PHOTO02N.DTD"));
    EXPECT_EQ(styleSheetRows(QStringLiteral("PHOTO02.XSL")), 3);
}

// ---- Rules of single standards and items -----------------------------------------------------------------------

TEST_F(PhotoXmlWriters, TheOldExpresswayStandardDropsEmptyKindsButKeepsAnEmptyPhotoClass)
{
    prepare(kJhH14, kH14);
    ASSERT_TRUE(exportAlbum()) << messages();
    expectValid(QStringLiteral("PHOTO02.DTD"));
    const QString text = photoXmlText();
    // The third photo of the file has no 写真区分, 種別 or 細別.
    const QString third = text.section(QStringLiteral("<写真情報>"), 2, 2);
    EXPECT_TRUE(third.contains(QStringLiteral("\t\t\t<写真区分></写真区分>\n")));
    EXPECT_TRUE(third.contains(QStringLiteral("<工種>舗装工</工種>")));
    EXPECT_FALSE(third.contains(QStringLiteral("<種別>")));
    EXPECT_FALSE(third.contains(QStringLiteral("<細別>")));
    // The first has an empty 細別 only.
    const QString first = text.section(QStringLiteral("<写真情報>"), 1, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("<種別>掘削工</種別>")));
    EXPECT_FALSE(first.contains(QStringLiteral("<細別>")));
}

TEST_F(PhotoXmlWriters, TheExpresswayStandardOfH18HasNoWorksInformation)
{
    prepare(kJhH18, kH14);
    validateEveryPhotoXml = false;
    ASSERT_TRUE(exportAlbum()) << messages();
    const QString text = photoXmlText();
    EXPECT_FALSE(text.contains(QStringLiteral("工事情報")));
    EXPECT_TRUE(text.contains(QStringLiteral("<!DOCTYPE photodata SYSTEM \"PHOTO03.DTD\" >")));
    EXPECT_TRUE(text.contains(QStringLiteral("<photodata DTD_version=\"03\">")));
    // Its group names the DTD of the 03 documents, whose tree this text form does not have: the tree is checked
    // against the DTD of the text writer's family.
    expectValid(QStringLiteral("PHOTO02.DTD"), 1, "DTD_version=\"03\"", "DTD_version=\"02\"");
}

TEST_F(PhotoXmlWriters, ShootingDatesOfEightDigitsAreDashedOnlyInAnAlbumWithAVersion)
{
    for (const QString& name : {kH28, kH14}) {
        SCOPED_TRACE(name.toStdString());
        QDir(out).removeRecursively();
        QDir(templates).removeRecursively();
        QDir().mkpath(templates);
        prepare(name);
        ASSERT_TRUE(exportAlbum()) << messages();
        QString text = photoXmlText();
        EXPECT_TRUE(text.contains(QStringLiteral(">2020-04-30<")));
        EXPECT_TRUE(text.contains(QStringLiteral(">2020-05-01<")));
        EXPECT_TRUE(text.contains(QStringLiteral(">2020/5/1<")));

        album->setVersion(QString());
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        ASSERT_TRUE(exportAlbum()) << messages();
        text = photoXmlText();
        EXPECT_TRUE(text.contains(QStringLiteral(">20200430<")));
        EXPECT_FALSE(text.contains(QStringLiteral(">2020-04-30<")));
    }
}

TEST_F(PhotoXmlWriters, TheDrawingFolderIsNamedOnlyWhenAPhotoHasADrawing)
{
    installTemplate(kH28, kH28);
    newAlbum(kH28);
    addPhoto(QStringLiteral("A"), QStringLiteral("JPG"), encodeImage(colourImage(8, 8, qRgb(1, 1, 1)), "JPG"),
             {{QStringLiteral("写真タイトル"), QStringLiteral("一枚")}});
    ASSERT_TRUE(exportAlbum()) << messages();
    const QString text = photoXmlText();
    EXPECT_TRUE(text.contains(QStringLiteral("<写真フォルダ名>PHOTO/PIC</写真フォルダ名>")));
    EXPECT_FALSE(text.contains(QStringLiteral("参考図フォルダ名")));
    EXPECT_FALSE(text.contains(QStringLiteral("付加情報")));
    expectValid(QStringLiteral("PHOTO05.DTD"));
}

TEST_F(PhotoXmlWriters, AStyleSheetInUseIsNamedAndCopiedToEveryDisk)
{
    prepare(kH28);
    album->exportXML()->setStyleSheetEnabled(true);
    Run run;
    run.options.useStyleSheet = true;
    run.xsl = GetXslFileName(kH28);
    run.capacity = 1600000;
    ASSERT_TRUE(exportAlbum(run)) << messages();
    ASSERT_EQ(diskFolders().size(), 2);
    for (const QString& disk : diskFolders()) {
        SCOPED_TRACE(disk.toStdString());
        EXPECT_EQ(testsupport::readFile(out + QLatin1Char('/') + disk + QStringLiteral("/PHOTO/PHOTO05.XSL")),
                  testsupport::readFile(program + QStringLiteral("/DTDFiles/PHOTO05.XSL")));
    }
    EXPECT_TRUE(photoXmlText().contains(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"PHOTO05.XSL\"?>")));
}

// ---- Disks ----------------------------------------------------------------------------------------------------

struct SplitCase {
    const char* templateName;
    double capacity;
    int disks;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << (QString::fromUtf8(c.templateName) == kH14 ? "Text02_" : "Document05_") << qint64(c.capacity);
}

class DiskSplit : public PhotoXmlWriters, public ::testing::WithParamInterface<SplitCase> {};

// Every disk holds the same complete PHOTO.XML and the DTD; the files are numbered over the whole export.
TEST_P(DiskSplit, EveryDiskHoldsTheSamePhotoXmlAndDtd)
{
    const SplitCase& c = GetParam();
    prepare(QString::fromUtf8(c.templateName));
    Run run;
    run.capacity = c.capacity;
    DeliveryExportState s;
    ASSERT_TRUE(exportAlbum(run, &s)) << messages();
    const QStringList disks = diskFolders();
    ASSERT_EQ(disks.size(), c.disks);
    EXPECT_EQ(s.CurrentDiskNo(), c.disks);
    const QByteArray first = testsupport::readFile(photoXmlPath(1));
    QStringList pictures;
    for (int d = 1; d <= c.disks; ++d) {
        SCOPED_TRACE(d);
        const QString folder = out + QStringLiteral("/disk%1/PHOTO/").arg(d);
        EXPECT_EQ(testsupport::readFile(photoXmlPath(d)), first);
        const QStringList dtds = QDir(folder).entryList({QStringLiteral("*.DTD")}, QDir::Files);
        ASSERT_EQ(dtds.size(), 1);
        EXPECT_EQ(testsupport::readFile(folder + dtds.first()),
                  testsupport::readFile(program + QStringLiteral("/DTDFiles/") + dtds.first()));
        pictures += QDir(folder + QStringLiteral("PIC")).entryList(QDir::Files);
        pictures += QDir(folder + QStringLiteral("DRA")).entryList(QDir::Files);
    }
    pictures.sort();
    EXPECT_EQ(pictures, QStringList({"D0000001.JPG", "D0000002.TIF", "P0000001.JPG", "P0000002.JPG", "P0000003.JPG"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskSplit,
                         ::testing::Values(SplitCase{"国土交通省 デジタル写真管理情報基準 H28年3月版", 1600000, 2},
                                           SplitCase{"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", 1600000, 2},
                                           // Every file opens a disk of its own; disk 1 keeps only PHOTO.XML.
                                           SplitCase{"国土交通省 デジタル写真管理情報基準 H28年3月版", 1000000, 6},
                                           SplitCase{"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", 1000000,
                                                     6}));

// ---- Failures ---------------------------------------------------------------------------------------------------

struct FailureCase {
    const char* templateName;
    const char* what; // "drawing", "unsorted", "serial"
    const char* message;
    bool photoXmlLeft; // a PHOTO.XML remains in disk1
    bool diskLeft;     // disk1 remains; with no photo in scope nothing is left in the output folder
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << (QString::fromUtf8(c.templateName) == kH14 ? "Text02_" : "Document05_") << c.what;
}

class WriterFailure : public PhotoXmlWriters, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriterFailure, IsReportedAndTheExportFails)
{
    const FailureCase& c = GetParam();
    prepare(QString::fromUtf8(c.templateName));
    const QString what = QString::fromUtf8(c.what);
    const QList<PhotoPtr>& photos = album->photoList()->items();
    if (what == QLatin1String("drawing")) {
        photos.at(3)
            ->propertyList()
            ->Item(QStringLiteral("参考図ファイル名002"))
            ->setValue(QStringLiteral("D0000009.jpg"));
    } else if (what == QLatin1String("unsorted")) {
        for (const PhotoPtr& p : photos)
            p->setFolderKey(QStringLiteral("未整理箱"));
    } else {
        photos.at(2)->propertyList()->Remove(QStringLiteral("シリアル番号"));
    }
    EXPECT_FALSE(exportAlbum());
    EXPECT_EQ(seam.texts(), QStringList({QString::fromUtf8(c.message)}));
    EXPECT_EQ(QFileInfo::exists(photoXmlPath()), c.photoXmlLeft);
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/disk1")).isDir(), c.diskLeft);
    if (!c.diskLeft)
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterFailure,
    ::testing::Values(
        FailureCase{"国土交通省 デジタル写真管理情報基準 H28年3月版", "drawing", "参考図がアルバムにありません。(D0000009.jpg)", false, true},
        FailureCase{"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", "drawing",
                    "参考図がアルバムにありません。(D0000009.jpg)", false, true},
        FailureCase{"国土交通省 デジタル写真管理情報基準 H28年3月版", "unsorted",
                    "電子納品対象のファイルがありません", false, false},
        FailureCase{"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", "unsorted",
                    "電子納品対象のファイルがありません", false, false},
        FailureCase{"国土交通省 デジタル写真管理情報基準 H28年3月版", "serial",
                    "シリアル番号がないため電子納品ファイルが作成できません。", false, true},
        FailureCase{"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", "serial",
                    "シリアル番号がないため電子納品ファイルが作成できません。", false, true}));

struct CopyFailureCase {
    const char* name;
    const char* templateName;
};

void PrintTo(const CopyFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyFailure : public PhotoXmlWriters, public ::testing::WithParamInterface<CopyFailureCase> {};

// A photo that cannot be read does not pass silently: every file is named, the export fails, and no disk folder
// that could pass for a delivery is left (no PHOTO.XML, no index files).
TEST_P(CopyFailure, IsNamedAndNoDiskFolderIsLeft)
{
    prepare(QString::fromUtf8(GetParam().templateName));
    const QString missing = sourcePhoto(2);
    ASSERT_TRUE(QFile::remove(missing));
    testsupport::writeFile(album->photoList()->DraftFolder() + QStringLiteral("D0000002.tif"), "no tiff");
    DeliveryExportState s;
    EXPECT_FALSE(exportAlbum(Run(), &s));
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    const QString text = seam.texts().first();
    EXPECT_TRUE(text.contains(missing)) << text.toStdString();
    EXPECT_TRUE(text.contains(album->photoList()->DraftFolder() + QStringLiteral("D0000002.tif")))
        << text.toStdString();
    EXPECT_TRUE(s.Incomplete());
    EXPECT_EQ(s.RemovedDisks(), QStringList({out + QStringLiteral("/disk1")}));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFailure,
    ::testing::Values(CopyFailureCase{"Document05", "国土交通省 デジタル写真管理情報基準 H28年3月版"},
                      CopyFailureCase{"Text02", "国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版"}));

// ---- The driver -------------------------------------------------------------------------------------------------

// ---- The media reserve item ----------------------------------------------------------------------------------

// The base item "媒体情報予備" of the template: written with the album's own value under every key of the base
// items from it on, and left out with those keys when the album has no such item (the 05 builder); the text writer
// of 02 writes the album's value in its place.
TEST_F(PhotoXmlWriters, TheMediaReserveItemTakesTheAlbumsValue)
{
    const QString shippedFolder = testsupport::builtProgramFolder() + QStringLiteral("/Template/");
    struct Case {
        const char* what;
        QString shipped;
        QString after;
        bool albumItem;
        QStringList expected;
        QStringList absent;
    };
    const Case cases[] = {
        {"05 with the album's item", kH28, QStringLiteral("適用要領基準"), true,
         {QStringLiteral("<媒体情報予備>媒体A</媒体情報予備>")}, {QStringLiteral("テンプレートの値")}},
        {"05 without it", kH28, QStringLiteral("適用要領基準"), false, {QStringLiteral("<適用要領基準>")},
         {QStringLiteral("媒体情報予備")}},
        {"02 with the album's item", kH14, QStringLiteral("参考図フォルダ名"), true,
         {QStringLiteral("<媒体情報予備>媒体A</媒体情報予備>")}, {QStringLiteral("テンプレートの値")}},
        {"02 without it", kH14, QStringLiteral("参考図フォルダ名"), false, {QStringLiteral("<写真フォルダ名>")},
         {QStringLiteral("媒体情報予備")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = platform::readTextCp932(shippedFolder + c.shipped);
        const QString reserve = QStringLiteral("<Property Key=\"媒体情報予備\" Caption=\"媒体情報予備\" "
                                               "Value=\"テンプレートの値\" Visible=\"True\" PropertyType=\"Text\" "
                                               "ExportXML=\"True\"/>");
        const qsizetype base = text.indexOf(QStringLiteral("<BasePropertyList>"));
        const qsizetype item = text.indexOf(QStringLiteral("<Property Key=\"") + c.after + QLatin1Char('"'), base);
        ASSERT_GT(item, base);
        text.insert(text.indexOf(QStringLiteral("/>"), item) + 2, QStringLiteral("\r\n") + reserve);
        if (c.albumItem)
            text.replace(QStringLiteral("<AlbumPropertyList>"), QStringLiteral("<AlbumPropertyList>\r\n") + reserve);
        ASSERT_TRUE(platform::writeTextCp932(templates + c.shipped, text));
        newAlbum(c.shipped);
        addFixturePhotos();
        if (c.albumItem)
            setAlbumValue(QStringLiteral("媒体情報予備"), QStringLiteral("媒体A"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        ASSERT_TRUE(exportAlbum()) << messages();
        const QString written = photoXmlText();
        const qsizetype from = written.indexOf(QStringLiteral("<基礎情報>"));
        const QString baseGroup = written.mid(from, written.indexOf(QStringLiteral("</基礎情報>")) - from);
        for (const QString& e : c.expected)
            EXPECT_TRUE(baseGroup.contains(e)) << e.toStdString() << "\n" << baseGroup.toStdString();
        for (const QString& e : c.absent)
            EXPECT_FALSE(baseGroup.contains(e)) << e.toStdString() << "\n" << baseGroup.toStdString();
    }
}

TEST_F(PhotoXmlWriters, AFolderNamedPhotoInTheTargetIsRefused)
{
    prepare(kH28);
    QDir().mkpath(out + QStringLiteral("/photo"));
    EXPECT_FALSE(exportAlbum());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text,
              QStringLiteral("作成先にPhotoフォルダが存在します。\r別のフォルダを指定してください。"));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("XML作成エラー"));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Critical);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/disk1")));
}

TEST_F(PhotoXmlWriters, AStandardOutsideTheTableFailsWithoutAMessage)
{
    prepare(QStringLiteral("独自の写真管理基準"), kH28);
    EXPECT_FALSE(exportAlbum());
    EXPECT_TRUE(seam.messages().isEmpty()) << messages();
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/disk1")).isDir());
    EXPECT_FALSE(QFileInfo::exists(photoXmlPath()));
}

TEST_F(PhotoXmlWriters, AStandardOfNoGroupFailsAtItsDtd)
{
    prepare(QStringLiteral("国土交通省 官庁営繕工事電子納品要領(建築工事) 平成14年11月改訂版"), kH28);
    EXPECT_FALSE(exportAlbum());
    // Named with what is missing: the standard names no DTD.
    ASSERT_EQ(seam.messages().size(), 1) << messages();
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("DTDファイルが見つかりません。(")))
        << messages();
}

TEST_F(PhotoXmlWriters, ThePhotoSettingsFileGivesTheMergedCode)
{
    testsupport::writeCp932(
        program + QStringLiteral("/Yoryo/YORYO_KOJI_TEST.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Yoryo>\r\n\t<explanation genre=\"INDEX\" "
                       "UseFrame=\"Type0Z\"/>\r\n\t<基礎情報>\r\n\t\t<適用要領基準>電気201003-01</適用要領基準>\r\n"
                       "\t</基礎情報>\r\n</Yoryo>\r\n"));
    prepare(kH28);
    Run run;
    run.photoStandard = QStringLiteral("YORYO_PHOTO_MLIT_H2209.xml");
    run.workStandard = QStringLiteral("YORYO_KOJI_TEST.xml");
    ASSERT_TRUE(exportAlbum(run)) << messages();
    EXPECT_TRUE(photoXmlText().contains(QStringLiteral("<適用要領基準>電気201009-01</適用要領基準>")));
}

struct IndexCase {
    const char* frame;
    bool transmittal; // the works file has "Nohin_JS"
    const char* index;
    const char* send; // "" when none
};

void PrintTo(const IndexCase& c, std::ostream* os)
{
    *os << c.frame << (c.transmittal ? "_WithTransmittal" : "_WithoutTransmittal");
}

class IndexFiles : public PhotoXmlWriters, public ::testing::WithParamInterface<IndexCase> {};

// The index writer, and the transmittal writer when the works file has a transmittal template, once per disk.
TEST_P(IndexFiles, RunOncePerDiskByTheWorksLayout)
{
    const IndexCase& c = GetParam();
    testsupport::writeCp932(
        program + QStringLiteral("/Yoryo/YORYO_KOJI_TEST.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Yoryo>\r\n\t<explanation genre=\"INDEX\" "
                       "XMLName=\"INDEX_C.XML\" UseFrame=\"%1\"/>\r\n\t<Nohin/>\r\n%2</Yoryo>\r\n")
            .arg(QString::fromUtf8(c.frame), c.transmittal ? QStringLiteral("\t<Nohin_JS/>\r\n") : QString()));
    prepare(kH28);
    RecordingIndexWriters writers;
    Run run;
    run.capacity = 1600000; // two disks
    run.workStandard = QStringLiteral("YORYO_KOJI_TEST.xml");
    run.indexWriters = &writers;
    ASSERT_TRUE(exportAlbum(run)) << messages();
    QStringList expected;
    for (int disk = 1; disk <= 2; ++disk) {
        expected << QStringLiteral("%1 %2 Nohin").arg(QString::fromUtf8(c.index)).arg(disk);
        if (*c.send)
            expected << QStringLiteral("%1 %2 Nohin_JS").arg(QString::fromUtf8(c.send)).arg(disk);
    }
    EXPECT_EQ(writers.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexFiles,
                         ::testing::Values(IndexCase{"Type0A", true, "MakeIndexXml0A", "MakeSendXml0A"},
                                           IndexCase{"Type0B", true, "MakeIndexXml0B", "MakeSendXml"},
                                           IndexCase{"Type0C", true, "MakeIndexXml0C", "MakeSendXml"},
                                           IndexCase{"Type0D", true, "MakeIndexXml0D", "MakeSendXml"},
                                           IndexCase{"Type0B", false, "MakeIndexXml0B", ""},
                                           IndexCase{"Type09", true, "MakeIndexXml", ""}));

TEST_F(PhotoXmlWriters, IndexFilesAreWrittenAfterAFailedWriterButNotWithoutTheWorksFile)
{
    testsupport::writeCp932(
        program + QStringLiteral("/Yoryo/YORYO_KOJI_TEST.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Yoryo>\r\n\t<explanation "
                       "UseFrame=\"Type0A\"/>\r\n\t<Nohin/>\r\n</Yoryo>\r\n"));
    prepare(kH28);
    // A photo naming a drawing the album does not have fails the writer.
    album->photoList()
        ->items()
        .at(3)
        ->propertyList()
        ->Item(QStringLiteral("参考図ファイル名002"))
        ->setValue(QStringLiteral("D0000009.jpg"));
    RecordingIndexWriters writers;
    Run run;
    run.workStandard = QStringLiteral("YORYO_KOJI_TEST.xml");
    run.indexWriters = &writers;
    EXPECT_FALSE(exportAlbum(run));
    EXPECT_EQ(writers.calls, QStringList({"MakeIndexXml0A 1 Nohin"}));

    // With no photo in scope there is nothing to deliver: no index file, no disk folder.
    writers.calls.clear();
    seam.clear();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    for (const PhotoPtr& p : album->photoList()->items())
        p->setFolderKey(QStringLiteral("未整理箱"));
    EXPECT_FALSE(exportAlbum(run));
    EXPECT_TRUE(writers.calls.isEmpty());
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    writers.calls.clear();
    seam.clear();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    run.workStandard = QStringLiteral("YORYO_KOJI_NOT_INSTALLED.xml");
    EXPECT_FALSE(exportAlbum(run));
    EXPECT_TRUE(writers.calls.isEmpty());
    EXPECT_EQ(seam.messages().size(), 1) << messages(); // the writer's own
}

// ---- Escaping -----------------------------------------------------------------------------------------------------

TEST(EscapeDeliveryText, MarkupAndCharactersOutsideTheCodePage)
{
    EXPECT_EQ(EscapeDeliveryText(QStringLiteral("A&B <C> \"D\" 'E'")),
              QStringLiteral("A&amp;B &lt;C&gt; &quot;D&quot; 'E'"));
    EXPECT_EQ(EscapeDeliveryText(QStringLiteral("鉄塔№１")), QStringLiteral("鉄塔№１"));
    EXPECT_EQ(EscapeDeliveryText(QStringLiteral("雪☃")), QStringLiteral("雪&#9731;"));
    EXPECT_EQ(EscapeDeliveryText(QString::fromUcs4(U"𠮷")), QStringLiteral("&#134071;"));
    EXPECT_EQ(EscapeDeliveryText(QStringLiteral("a\x01"
                                                "b\tc")),
              QStringLiteral("ab\tc"));
}

} // namespace delivery_PhotoXmlWritersTest
using namespace delivery_PhotoXmlWritersTest;

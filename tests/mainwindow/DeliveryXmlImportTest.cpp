// The import of delivery data: a PHOTO.XML with its PIC and DRA folders made in each test, taken into the album of
// the folder tree fixture (rows in the fake store, files on disk).
#include "TreeDropFixture.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumImport.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "photolist/OutsidePhoto.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QImageReader>

namespace mainwindow_DeliveryXmlImportTest {

// One photo element of the fixture's PHOTO.XML.
struct PhotoEntry {
    QString file;          // 写真ファイル名
    QString works;         // 工種
    QString kind;          // 種別
    QString date;          // 撮影年月日
    QStringList drawings;  // 参考図ファイル名 of each 付加情報 group
};

class DeliveryXmlImportTest : public TreeDropTest {
protected:
    QString data; // the delivery data's folder, ending with "/"

    void SetUp() override
    {
        TreeDropTest::SetUp();
        data = state.dir() + QStringLiteral("/delivery/");
        ASSERT_TRUE(QDir().mkpath(data + "PIC"));
        ASSERT_TRUE(QDir().mkpath(data + "DRA"));
        PropertyList& items = *photos.PhotoPropertyList();
        for (const char* k : {"種別", "撮影年月日", "工種区分予備001", "撮影箇所"}) {
            const PropertyPtr p = items.Add();
            p->setKey(QString::fromUtf8(k));
            p->setCaption(QString::fromUtf8(k));
        }
        items.Item("撮影年月日")->setLength(10);
        store.log.clear();
    }

    // The sorting levels: the attributes named with their levels, captions as keys.
    static PropertyListPtr levels(const QList<QPair<QString, int>>& named)
    {
        auto list = std::make_shared<PropertyList>();
        for (const auto& [caption, level] : named) {
            const PropertyPtr p = list->Add();
            p->setKey(caption);
            p->setCaption(caption);
            p->setValue(QString::number(level));
        }
        return list;
    }

    DeliveryXmlImportContext context(const PropertyListPtr& sortLevels = {}, const QString& version = QString())
    {
        DeliveryXmlImportContext c;
        static_cast<TreeImportContext&>(c) = pane->importContext();
        c.sortLevels = sortLevels;
        c.albumVersion = version;
        return c;
    }

    static QString element(const QString& name, const QString& text)
    {
        return text.isNull() ? QString() : QStringLiteral("<%1>%2</%1>").arg(name, text);
    }

    static QString photoElement(const PhotoEntry& e)
    {
        QString x = QStringLiteral("<写真情報><写真ファイル情報>") + element("写真ファイル名", e.file)
            + QStringLiteral("<メディア番号>1</メディア番号></写真ファイル情報>")
            + QStringLiteral("<撮影工種区分><写真-大分類>工事</写真-大分類>") + element("工種", e.works)
            + element("種別", e.kind) + QStringLiteral("<写真タイトル>題</写真タイトル><工種区分予備>予備</工種区分予備></撮影工種区分>");
        for (const QString& d : e.drawings)
            x += QStringLiteral("<付加情報>") + element("参考図ファイル名", d)
                + QStringLiteral("<参考図タイトル>図%1</参考図タイトル><参考図MIME>m</参考図MIME></付加情報>").arg(d);
        x += QStringLiteral("<撮影情報><撮影箇所>一行\n二行</撮影箇所>") + element("撮影年月日", e.date)
            + QStringLiteral("</撮影情報></写真情報>");
        return x;
    }

    // PHOTO.XML with the photo elements, optionally after a document type line.
    QString writeXml(const QList<PhotoEntry>& entries, const QString& doctype = QString())
    {
        QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doctype + QStringLiteral("<photodata>\n");
        for (const PhotoEntry& e : entries)
            x += photoElement(e) + QLatin1Char('\n');
        x += QStringLiteral("</photodata>\n");
        const QString path = data + "PHOTO.XML";
        testsupport::writeFile(path, x.toUtf8());
        return path;
    }

    // A camera JPEG in PIC.
    QString picture(const QString& name)
    {
        const QString path = data + "PIC/" + name;
        fixtures::writeImage(path, fixtures::twoColourImage(400, 300), "JPEG");
        return path;
    }

    // The PHOTO.XML at `path` read for the import.
    static DeliveryXml readXml(const QString& path)
    {
        QString refusal;
        const std::optional<DeliveryXml> xml = ReadDeliveryXml(path, &refusal);
        EXPECT_TRUE(xml) << refusal.toStdString();
        return xml.value_or(DeliveryXml{});
    }

    DeliveryXmlOutcome run(const DeliveryXmlImportContext& c, const QList<PhotoEntry>& entries)
    {
        ProgressState progress;
        return ImportXMLPhotoData(c, readXml(writeXml(entries)), data, progress);
    }
};

TEST_F(DeliveryXmlImportTest, FilesThatAreNotTakenAreRefusedBeforeTheWindowOpens)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString message;
    };
    const QString path = data + "PHOTO.XML";
    // A Shift_JIS file of several pieces of the streamed read, and the same with one byte that is no character of
    // code page 932 early on: refused whole, not taken as the shorter file before the byte.
    QString sjis = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<photodata>\r\n");
    for (int i = 0; i < 1500; ++i)
        sjis += photoElement({QStringLiteral("P%1.JPG").arg(i), "工", "種", "2020-01-02", {}}) + QStringLiteral("\r\n");
    sjis += QStringLiteral("</photodata>\r\n");
    const QByteArray sjisBytes = platform::toCp932(sjis);
    EXPECT_GT(sjisBytes.size(), 2 * 256 * 1024);
    QByteArray damaged = sjisBytes;
    damaged[damaged.indexOf(platform::toCp932(QStringLiteral("工")), 20000)] = '\xA0';
    const Case cases[] = {
        {"a byte of no character in its first part", damaged, MalformedXmlText(QDir::toNativeSeparators(path))},
        {"a NUL after the document element",
         "<photodata><写真情報/></photodata>\r\n" + QByteArray(1, '\0') + "<photodata><写真情報/></photodata>",
         MalformedXmlText(QDir::toNativeSeparators(path))},
        {"more photo elements than the largest album holds",
         "<photodata>" + QByteArray("<写真情報/>").repeated(kMaxDeliveryXmlPhotos + 1) + "</photodata>",
         UnreadableXmlText(path, TooManyPhotosText())},
        {"old standard",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE photodata SYSTEM \"PHOTO.DTD\">\n<photodata><写真情報/></photodata>",
         OldStandardXmlText()},
        {"not well-formed", "<photodata><写真情報></photodata>", MalformedXmlText(QDir::toNativeSeparators(path))},
        {"outside entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE photodata [<!ENTITY x SYSTEM "
         "\"file:///etc/passwd\">]>\n<photodata>&x;</photodata>",
         MalformedXmlText(QDir::toNativeSeparators(path))},
        {"not well-formed at its end, of the old standard",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE photodata SYSTEM \"PHOTO.DTD\">\n<photodata><写真情報/></photodat>",
         MalformedXmlText(QDir::toNativeSeparators(path))},
        // 200,000 elements each inside the one before (1.4 MB), and a photo element of 100,000 attributes: refused
        // at once, as a tree refuses them.
        {"nested 200,000 deep",
         "<photodata><写真情報>" + QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000)
             + "</写真情報></photodata>",
         MalformedXmlText(QDir::toNativeSeparators(path))},
        {"a tag of 100,000 attributes",
         "<photodata><写真情報" +
             [] {
                 QByteArray attributes;
                 for (int i = 0; i < 100000; ++i)
                     attributes += " a" + QByteArray::number(i) + "=\"\"";
                 return attributes;
             }()
             + "/></photodata>",
         MalformedXmlText(QDir::toNativeSeparators(path))},
        {"a value longer than any item holds",
         "<photodata><写真情報><写真ファイル情報><写真ファイル名>a.JPG</写真ファイル名></"
         "写真ファイル情報><撮影工種区分><写真タイトル>"
             + QByteArray(kLongestValue + 1, 'x') + "</写真タイトル></撮影工種区分></写真情報></photodata>",
         UnreadableXmlText(path, kValueTooLongText)},
    };
    for (const Case& c : cases) {
        testsupport::writeFile(path, c.content);
        seam.clear();
        CountingSink window;
        EXPECT_FALSE(ImportDeliveryXmlFile(context(), path, window)) << c.name;
        EXPECT_EQ(seam.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(window.begun, 0) << c.name;
        EXPECT_EQ(photos.count(), 0) << c.name;
        EXPECT_FALSE(root.IsExists(CollectingFolderName(0))) << c.name;
    }
    EXPECT_EQ(store.rows.folders.size(), 5);
}

// A file of as many photo elements as the largest album holds is taken (its rows are written whether their files
// are there or not).
TEST_F(DeliveryXmlImportTest, AsManyPhotosAsTheLargestAlbumHoldsAreTaken)
{
    const QString path = data + "PHOTO.XML";
    testsupport::writeFile(path, "<photodata>" + QByteArray("<写真情報/>").repeated(kMaxDeliveryXmlPhotos) + "</photodata>");
    EXPECT_EQ(readXml(path).photos, kMaxDeliveryXmlPhotos);
}

TEST_F(DeliveryXmlImportTest, WithoutPhotoElementsNothingChanges)
{
    CountingSink window;
    EXPECT_FALSE(ImportDeliveryXmlFile(context(), writeXml({}, "<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">\n"), window));
    EXPECT_EQ(seam.texts(), QStringList{NoPhotoElementsText()});
    EXPECT_EQ(window.begun, 1);
    EXPECT_EQ(window.ended, 1);
    EXPECT_EQ(store.rows.folders.size(), 5);
    EXPECT_EQ(photos.count(), 0);
}

TEST_F(DeliveryXmlImportTest, PhotosGoToTheFoldersTheirLevelsNameAndTheOthersAreCollected)
{
    for (const char* f : {"a.JPG", "b.JPG", "c.JPG", "d.JPG"})
        picture(QString::fromUtf8(f));
    const DeliveryXmlOutcome outcome = run(context(levels({{"種別", 2}, {"工種", 1}, {"写真タイトル", 0}})),
                                           {{"a.JPG", "X", "Y", "2020-01-02", {}},
                                            {"b.JPG", "X", "", "2020-01-02", {}},
                                            {"c.JPG", "", "Y", "2020-01-02", {}},
                                            {"d.JPG", "A", "B", "2020-01-02", {}}});
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.imported, 4);
    EXPECT_EQ(outcome.unsorted, 1);
    // "X\Y" is made below a new "X"; "A\B" is the fixture's own.
    ASSERT_TRUE(root.SearchFolder("X\\Y"));
    EXPECT_EQ(keysIn("X\\Y"), QStringList{"P0000001"});
    EXPECT_EQ(keysIn("X"), QStringList{"P0000002"});
    EXPECT_EQ(keysIn(CollectingFolderName(0)), QStringList{"P0000003"});
    EXPECT_EQ(keysIn("A\\B"), QStringList{"P0000004"});
    EXPECT_TRUE(node("X\\Y"));
    EXPECT_TRUE(node(CollectingFolderName(0)));
    // Rows: each photo at the end of its folder.
    EXPECT_EQ(store.rows.placement.value("P0000001.JPG").first, root.SearchFolder("X\\Y")->FolNumber());
    EXPECT_EQ(store.rows.placement.value("P0000004.JPG"), qMakePair(qint32(3), qint32(1)));
    EXPECT_EQ(store.rows.placement.value("P0000003.JPG").first, root.SearchFolder(CollectingFolderName(0))->FolNumber());
    EXPECT_EQ(seam.texts(), QStringList{UnsortedPhotosText(1, CollectingFolderName(0))});
    EXPECT_EQ(seam.texts().value(0), QStringLiteral("1件の写真が自動振り分けできませんでした。未自動振分XMLフォルダにあります。"));

    // A second import beside the kept collecting folder collects in the next name.
    seam.clear();
    picture("e.JPG");
    const DeliveryXmlOutcome second = run(context(levels({{"工種", 1}})), {{"e.JPG", "", "", "", {}}});
    EXPECT_EQ(second.collectingFolder, QStringLiteral("未自動振分XMLフォルダ1"));
    EXPECT_EQ(keysIn(CollectingFolderName(1)), QStringList{"P0000005"});
}

// The folder a level names is made of the texts of the photo's children of the level's caption: each child of
// that name adds the text of the first of them; each group of another name adds, per child of that name, the text
// of its first such child; a group of that name adds all of its text. A level longer than any value an item holds
// names no folder: the photo is collected.
TEST_F(DeliveryXmlImportTest, LevelsTakeTheTextsOfTheirCaptions)
{
    const QString file =
        QStringLiteral("<写真ファイル情報><写真ファイル名>gone.JPG</写真ファイル名></写真ファイル情報>");
    const QString longText(kLongestValue / 2 + 1, QLatin1Char('L'));
    const struct {
        const char* name;
        QString children;
        QString folder;
    } cases[] = {
        {"a group", "<撮影工種区分><工種>A</工種><種別>B</種別></撮影工種区分>", "A"},
        {"a child twice", "<工種>X</工種><工種>Z</工種>", "XX"},
        {"a group's child twice", "<撮影工種区分><工種>A</工種><工種>C</工種></撮影工種区分>", "AA"},
        {"a child and a group", "<工種>X</工種><撮影工種区分><工種>Y</工種></撮影工種区分>", "XY"},
        {"a group of the caption's name", "<工種><a>P</a>-<b>Q</b></工種>", "P-Q"},
        {"longer than a value", "<工種>" + longText + "</工種><工種/>", CollectingFolderName(0)},
    };
    QString xml = QStringLiteral("<photodata>");
    for (const auto& c : cases)
        xml += QStringLiteral("<写真情報>") + file + c.children + QStringLiteral("</写真情報>");
    xml += QStringLiteral("</photodata>");
    const QString path = data + "PHOTO.XML";
    testsupport::writeFile(path, xml.toUtf8());
    ProgressState progress;
    const DeliveryXmlOutcome outcome =
        ImportXMLPhotoData(context(levels({{"工種", 1}})), readXml(path), data, progress);
    ASSERT_EQ(outcome.imported, int(std::size(cases)));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(photos.Item(QStringLiteral("P%1").arg(++n, 7, 10, QLatin1Char('0')))->FolderKey(), c.folder);
    }
}

TEST_F(DeliveryXmlImportTest, WhenEveryPhotoIsSortedTheCollectingFolderGoesSilently)
{
    picture("a.JPG");
    const int folderRows = int(store.rows.folders.size());
    const DeliveryXmlOutcome outcome = run(context(levels({{"工種", 1}})), {{"a.JPG", "X", "", "", {}}});
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.unsorted, 0);
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_FALSE(root.IsExists(CollectingFolderName(0)));
    EXPECT_FALSE(node(CollectingFolderName(0)));
    // Only the row of "X" stays.
    EXPECT_EQ(store.rows.folders.size(), folderRows + 1);
    EXPECT_EQ(keysIn("X"), QStringList{"P0000001"});
}

TEST_F(DeliveryXmlImportTest, AttributesFilesAndThumbnail)
{
    picture("IMG_0001.jpeg");
    const DeliveryXmlOutcome outcome = run(context(), {{"IMG_0001.jpeg", "工種一", "種別一", "2020-01-02", {}}});
    ASSERT_EQ(outcome.imported, 1);
    const PhotoPtr p = photos.Item("P0000001");
    ASSERT_TRUE(p);
    // The copy keeps its own extension, and the row's file name is the copy's.
    EXPECT_EQ(p->PhotoFileName(), QStringLiteral("P0000001.jpeg"));
    EXPECT_EQ(value(p, "写真ファイル名"), QStringLiteral("P0000001.jpeg"));
    EXPECT_TRUE(store.rows.photos.contains("P0000001.jpeg"));
    EXPECT_EQ(filesIn("Photo"), QStringList{"P0000001.jpeg"});
    EXPECT_EQ(filesIn("Stamp"), QStringList{"P0000001.BMP"});
    const QSize stamp = QImageReader(files + "Stamp/P0000001.BMP").size();
    EXPECT_EQ(qMax(stamp.width(), stamp.height()), 85);
    const std::pair<const char*, const char*> values[] = {
        {"工種", "工種一"},           {"種別", "種別一"},           {"写真タイトル", "題"},
        {"工種区分予備001", "予備"}, {"撮影年月日", "2020-01-02"}, {"撮影箇所", "一行\r\n二行"},
    };
    for (const auto& [key, expected] : values)
        EXPECT_EQ(value(p, key), QString::fromUtf8(expected)) << key;
    EXPECT_EQ(p->FolderKey(), CollectingFolderName(0));
}

TEST_F(DeliveryXmlImportTest, AnEmptyDateIsTakenFromTheFile)
{
    struct Case {
        const char* exif;      // DateTimeOriginal written into the file; "" none
        const char* version;   // the album's Version
        int length;            // the date item's length
        const char* expected;
    };
    const Case cases[] = {
        {"", "", 10, "20190708"},
        {"", "1.0", 10, "2019-07-08"},
        {"", "1.0", 8, "20190708"},
        {"2021:03:04 05:06:07", "", 8, "2021-03-04"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("d%1.JPG").arg(++n);
        const QString file = picture(name);
        if (*c.exif)
            fixtures::setExif(file, "Exif.Photo.DateTimeOriginal", c.exif);
        fixtures::setModified(file, QDateTime(QDate(2019, 7, 8), QTime(10, 0)));
        photos.PhotoPropertyList()->Item("撮影年月日")->setLength(qint16(c.length));
        run(context({}, QString::fromUtf8(c.version)), {{name, "", "", "", {}}});
        const PhotoPtr p = photos.IndexItem(photos.count());
        EXPECT_EQ(value(p, "撮影年月日"), QString::fromUtf8(c.expected)) << name.toStdString();
    }
}

TEST_F(DeliveryXmlImportTest, ATemplateWithoutADateTakesPhotosWithoutOne)
{
    PropertyList& items = *photos.PhotoPropertyList();
    items.Remove("撮影年月日");
    picture("a.JPG");
    picture("b.JPG");
    const DeliveryXmlOutcome outcome = run(context(), {{"a.JPG", "", "", "2020-01-02", {}}, {"b.JPG", "", "", "", {}}});
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(value(photos.Item("P0000001"), "撮影年月日"), QStringLiteral("<none>"));
}

TEST_F(DeliveryXmlImportTest, TwoDrawingGroupsGiveTwoDrawingsWithTheirItemsAndRows)
{
    picture("a.JPG");
    testsupport::writeFile(data + "DRA/plan.pdf", "plan");
    testsupport::writeFile(data + "DRA/side.jpg", "side");
    const DeliveryXmlOutcome outcome = run(context(), {{"a.JPG", "", "", "2020-01-02", {"plan.pdf", "side.jpg"}}});
    ASSERT_EQ(outcome.imported, 1);
    const PhotoPtr p = photos.Item("P0000001");
    const std::pair<const char*, const char*> values[] = {
        {"参考図ファイル名001", "D0000001.pdf"}, {"記録形式001", "PDF"}, {"参考図タイトル001", "図plan.pdf"},
        {"参考図-MIME001", "m"},                {"参考図ファイル名002", "D0000002.jpg"}, {"記録形式002", "JPG"},
        {"参考図タイトル002", "図side.jpg"},
    };
    for (const auto& [key, expected] : values)
        EXPECT_EQ(value(p, key), QString::fromUtf8(expected)) << key;
    // The 002 items stand right after their 001 items.
    const PropertyList& items = *p->propertyList();
    for (const char* stem : {"記録形式", "参考図ファイル名", "参考図タイトル", "参考図-MIME"}) {
        const QString s = QString::fromUtf8(stem);
        EXPECT_EQ(items.GetIndex(items.Item(s + "002")), items.GetIndex(items.Item(s + "001")) + 1) << stem;
    }
    EXPECT_EQ(photos.draftList()->count(), 2);
    EXPECT_EQ(filesIn("Draft"), (QStringList{"D0000001.pdf", "D0000002.jpg"}));
    EXPECT_EQ(testsupport::readFile(files + "Draft/D0000002.jpg"), QByteArray("side"));
    const QList<DraftRow> rows = drawingRows(1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).DraftFileName, QStringLiteral("D0000001.pdf"));
    EXPECT_EQ(rows.at(1).DraftFileName, QStringLiteral("D0000002.jpg"));
    EXPECT_EQ(rows.at(1).DCol.at(3), QStringLiteral("図side.jpg"));
}

TEST_F(DeliveryXmlImportTest, NamesThatLeadOutOfTheirFoldersAreReportedAndSkipped)
{
    picture("good.JPG");
    testsupport::writeFile(state.dir() + "/secret.JPG", "x");
    QFile::link(state.dir() + "/secret.JPG", data + "PIC/link.JPG");
    struct Case {
        PhotoEntry entry;
        QString reported;
    };
    const Case cases[] = {
        {{"../secret.JPG", "", "", "", {}}, "../secret.JPG"},
        {{"sub/good.JPG", "", "", "", {}}, "sub/good.JPG"},
        {{"..\\secret.JPG", "", "", "", {}}, "..\\secret.JPG"},
        {{"link.JPG", "", "", "", {}}, "link.JPG"},
        {{"good.J PG", "", "", "", {}}, "good.J PG"},
        {{"good.toolong", "", "", "", {}}, "good.toolong"},
        {{"good", "", "", "", {}}, "good"},
        {{"good.JPG", "", "", "", {"../secret.JPG"}}, "../secret.JPG"},
        {{"good.png", "", "", "", {}}, "good.png"}, // not a type of a public-works album
    };
    for (const Case& c : cases) {
        seam.clear();
        const DeliveryXmlOutcome outcome = run(context(), {c.entry});
        EXPECT_TRUE(outcome.completed) << c.reported.toStdString();
        EXPECT_EQ(outcome.imported, 0) << c.reported.toStdString();
        ASSERT_EQ(outcome.refused.size(), 1) << c.reported.toStdString();
        EXPECT_TRUE(outcome.refused.first().startsWith(c.reported)) << outcome.refused.first().toStdString();
        EXPECT_EQ(seam.texts(), QStringList{RefusedOutsidePhotosText(outcome.refused)}) << c.reported.toStdString();
    }
    EXPECT_EQ(photos.count(), 0);
    EXPECT_TRUE(filesIn("Photo").isEmpty());
    EXPECT_EQ(photos.draftList()->count(), 0);
    // The photos beside a refused one are taken.
    seam.clear();
    const DeliveryXmlOutcome mixed =
        run(context(), {{"../secret.JPG", "", "", "", {}}, {"good.JPG", "", "", "2020-01-02", {}}});
    EXPECT_EQ(mixed.imported, 1);
    EXPECT_EQ(mixed.refused.size(), 1);
}

// The folders the delivery data names are its own: a "PIC" or "DRA" that is a symbolic link to a folder elsewhere is
// refused as a linked file in it is - the photo is reported and not taken, nothing of the folder it leads to is read
// into the album.
TEST_F(DeliveryXmlImportTest, LinkedPicOrDraFoldersAreRefusedAsTheirFilesAre)
{
    const QString elsewhere = state.dir() + "/elsewhere/";
    fixtures::writeImage(elsewhere + "good.JPG", fixtures::twoColourImage(400, 300), "JPEG");
    testsupport::writeFile(elsewhere + "side.jpg", "side");
    const struct {
        const char* folder;
        PhotoEntry entry;
        QString reported;
    } cases[] = {
        {"PIC", {"good.JPG", "", "", "2020-01-02", {}}, "good.JPG"},
        {"DRA", {"a.JPG", "", "", "2020-01-02", {"side.jpg"}}, "side.jpg"},
    };
    picture("a.JPG");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        seam.clear();
        const QString linked = data + QLatin1String(c.folder);
        const QString kept = linked + ".kept";
        ASSERT_TRUE(QDir().rename(linked, kept));
        ASSERT_TRUE(QFile::link(QDir::cleanPath(elsewhere), linked));
        const DeliveryXmlOutcome outcome = run(context(), {c.entry});
        EXPECT_EQ(outcome.imported, 0);
        ASSERT_EQ(outcome.refused.size(), 1);
        EXPECT_TRUE(outcome.refused.first().startsWith(c.reported)) << outcome.refused.first().toStdString();
        EXPECT_EQ(seam.texts(), QStringList{RefusedOutsidePhotosText(outcome.refused)});
        EXPECT_EQ(photos.count(), 0);
        EXPECT_TRUE(filesIn("Photo").isEmpty());
        EXPECT_TRUE(filesIn("Draft").isEmpty());
        ASSERT_TRUE(QFile::remove(linked));
        ASSERT_TRUE(QDir().rename(kept, linked));
    }
}

// A file that names thousands of photos the album refuses says so in one readable box: the first ones by name, the
// rest as a count.
TEST_F(DeliveryXmlImportTest, ManyRefusedPhotosAreNamedFirstThenCounted)
{
    for (const int count : {kRefusedPhotosShown, kRefusedPhotosShown + 1, 500}) {
        SCOPED_TRACE(count);
        QList<PhotoEntry> entries;
        for (int i = 1; i <= count; ++i)
            entries.append({QStringLiteral("../secret%1.JPG").arg(i), "", "", "", {}});
        seam.clear();
        const DeliveryXmlOutcome outcome = run(context(), entries);
        EXPECT_EQ(outcome.refused.size(), count);
        ASSERT_EQ(seam.texts().size(), 1);
        const QStringList lines = seam.texts().first().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.first(), QStringLiteral("次の写真は取り込めませんでした。"));
        EXPECT_TRUE(lines.at(kRefusedPhotosShown).startsWith(QStringLiteral("../secret%1.JPG").arg(kRefusedPhotosShown)));
        if (count > kRefusedPhotosShown) {
            ASSERT_EQ(lines.size(), kRefusedPhotosShown + 2);
            EXPECT_EQ(lines.last(), QStringLiteral("… ほか %1 件").arg(count - kRefusedPhotosShown));
        } else {
            EXPECT_EQ(lines.size(), kRefusedPhotosShown + 1);
        }
    }
}

TEST_F(DeliveryXmlImportTest, AMissingPhotoFileStillGivesTheRow)
{
    const DeliveryXmlOutcome outcome = run(context(), {{"gone.JPG", "X", "", "", {}}});
    EXPECT_EQ(outcome.imported, 1);
    const PhotoPtr p = photos.Item("P0000001");
    ASSERT_TRUE(p);
    EXPECT_TRUE(store.rows.photos.contains("P0000001.JPG"));
    EXPECT_EQ(value(p, "撮影年月日"), QString());
    EXPECT_TRUE(filesIn("Photo").isEmpty());
}

TEST_F(DeliveryXmlImportTest, APhotoWhoseRowsFailIsAbsentWithItsFiles)
{
    for (const char* routine : {"AddPhotoData", "UpdatePhotoFolderData", "InsertDraftRow", "CommitTrans"}) {
        SCOPED_TRACE(routine);
        picture("a.JPG");
        picture("b.JPG");
        testsupport::writeFile(data + "DRA/plan.pdf", "plan");
        const int before = photos.count();
        const int drawingsBefore = photos.draftList()->count();
        const QStringList photoFiles = filesIn("Photo");
        const QStringList drawingFiles = filesIn("Draft");
        const auto rowsBefore = store.rows.photos;
        const int folderRows = int(store.rows.folders.size());
        store.failIn = QString::fromUtf8(routine);
        const DeliveryXmlOutcome outcome =
            run(context(), {{"a.JPG", "", "", "", {"plan.pdf"}}, {"b.JPG", "", "", "", {}}});
        store.failIn.clear();
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.imported, 0);
        EXPECT_EQ(photos.count(), before);
        EXPECT_EQ(photos.draftList()->count(), drawingsBefore);
        EXPECT_EQ(store.rows.photos, rowsBefore);
        // No copy, thumbnail or drawing stays, nor a staged one.
        EXPECT_EQ(filesIn("Photo"), photoFiles);
        EXPECT_EQ(QDir(files + "Photo").entryList(QDir::Files | QDir::Hidden).size(), photoFiles.size());
        EXPECT_TRUE(QDir(files + "Stamp").entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(QDir(files + "Draft").entryList(QDir::Files | QDir::Hidden), drawingFiles);
        // The empty collecting folder went again.
        EXPECT_EQ(int(store.rows.folders.size()), folderRows);
        EXPECT_FALSE(root.IsExists(CollectingFolderName(0)));
    }
}

// Once a photo of the album holds the largest key seven digits hold, the import takes no photo of an eight-digit key
// (whose rows would share their number with another photo's): it ends, saying the bound and the photo that holds it
// once, and what it left is no photo, file or folder.
TEST_F(DeliveryXmlImportTest, PastTheLargestKeyNothingIsTakenAndTheBoundIsSaidOnce)
{
    const PhotoPtr holder = photos.Add();
    holder->setKey(QStringLiteral("P9999999"));
    holder->setPhotoFileName(QStringLiteral("P9999999.JPG"));
    picture("a.JPG");
    picture("b.JPG");
    seam.clear();
    const DeliveryXmlOutcome outcome = run(context(), {{"a.JPG", "", "", "", {}}, {"b.JPG", "", "", "", {}}});
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(seam.texts(), QStringList{AlbumImport::PhotoNumbersUsedUpText(9999999, QStringLiteral("P9999999.JPG"))});
    EXPECT_EQ(QDir(photos.PhotoFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(DeliveryXmlImportTest, AStoppedImportKeepsThePhotosTakenBefore)
{
    picture("a.JPG");
    picture("b.JPG");
    const DeliveryXml xml = readXml(writeXml({{"a.JPG", "", "", "", {}}, {"b.JPG", "", "", "", {}}}));
    ProgressState progress;
    // The stop is asked for while the first photo's row is written; Yes ends the import before the second.
    store.onPhotoWrite = [&](int) { progress.requestStop(); };
    seam.answer(MsgResult::Yes);
    const DeliveryXmlOutcome outcome = ImportXMLPhotoData(context(), xml, data, progress);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(seam.texts().value(0), QStringLiteral("中止してもよろしいですか？"));
    EXPECT_EQ(seam.texts().value(1), UnsortedPhotosText(1, CollectingFolderName(0)));
}

} // namespace mainwindow_DeliveryXmlImportTest
using namespace mainwindow_DeliveryXmlImportTest;

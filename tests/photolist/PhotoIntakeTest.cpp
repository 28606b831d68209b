// The photo intake service on a real album database: the ways in, the shooting date and blackboard defaults, the
// types each album kind takes, the refusals, and that a photo that is not taken in leaves nothing behind; and that a
// delete of photos taken in, killed in the middle, leaves no row without its files.
#include "photolist/PhotoListManager.h"

#include "../album/FakeAlbumStore.h"
#include "EnvVar.h"
#include "FullMedium.h"
#include "HostileFiles.h"
#include "ImageFixtures.h"
#include "InsideDamage.h"
#include "TestSupport.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumDatabaseStore.h"
#include "album/AlbumImport.h"
#include "album/AlbumListing.h"
#include "album/AlbumSession.h"
#include "album/ImportSource.h"
#include "album/IntakeLeftovers.h"
#include "album/PhotoList.h"
#include "album/RecMail.h"
#include "album/SqlEngine.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoListCommandRules.h"
#include "platform/FaultPoints.h"
#include "platform/Paths.h"
#include "platform/SaneScanner.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace photolist_PhotoIntakeTest {

const QDateTime kJuly4(QDate(2019, 7, 4), QTime(12, 0));

// The photo attributes of a public-works template (the shooting date 10 long unless a test says otherwise).
const QStringList kKeys = {"写真ファイル名", "印刷対象", "電子納品対象", "ダイジェスト対象", "写真-大分類", "工種",
                           "写真タイトル", "工種区分予備001", "撮影箇所", "撮影年月日", "代表写真", "提出頻度写真",
                           "施工管理値", "請負者説明文", "作業内容"};

class IntakeTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    DbHandle connection; // the album's connection
    std::unique_ptr<AlbumDatabaseStore> store;
    PhotoList photos;
    PhotoListManager manager;
    QString files;  // the album's files folder
    QString source; // where the photos to take in lie
    QString version = QStringLiteral("16.0.1");

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        const QString albumFile = state.dir() + QStringLiteral("/Album.qma");
        files = AlbumFilesFolder(albumFile, false);
        QDir().mkpath(files + "/Photo");
        QDir().mkpath(files + "/Stamp");
        source = state.dir() + QStringLiteral("/source");
        QDir().mkpath(source);
        ASSERT_TRUE(CreateAlbumDatabase(AlbumDatabasePath(albumFile, false)));
        ASSERT_TRUE(ConnectDB(AlbumDatabasePath(albumFile, false), connection, albumFile));
        store = std::make_unique<AlbumDatabaseStore>(connection);
        photos.setStore(store.get());

        setAttributes(kKeys, 10);
        photos.setPhotoFolder(files + "/Photo/");
        photos.setStampFolder(files + "/Stamp/");
        manager.setPhotoList(&photos);
        manager.setAlbumVersionSource([this] { return version; });
        manager.setGetDate(true);
    }

    void TearDown() override
    {
        manager.setPhotoList(nullptr);
        photos.setStore(nullptr);
        store.reset();
        connection.reset();
    }

    void setAttributes(const QStringList& keys, int dateLength)
    {
        auto list = std::make_shared<PropertyList>();
        for (const QString& k : keys) {
            PropertyPtr p = list->Add();
            p->setKey(k);
            if (k == "撮影年月日")
                p->setLength(qint16(dateLength));
        }
        photos.setPhotoPropertyList(list);
    }

    // The binding's album kind and edition, as the album session hands them over.
    void useGeneralAlbum(bool general)
    {
        IntakeBinding binding = manager.binding();
        binding.generalAlbum = general;
        manager.setBinding(binding);
    }
    void useEdition(const QString& code)
    {
        IntakeBinding binding = manager.binding();
        binding.editionCode = code;
        manager.setBinding(binding);
    }

    QString jpeg(const QString& name, const QSize& size = {400, 300})
    {
        const QString path = source + "/" + name;
        fixtures::writeImage(path, fixtures::twoColourImage(size.width(), size.height()), "JPG");
        return path;
    }

    // IMG_1.jpg ... IMG_n.jpg
    QStringList jpegs(int n)
    {
        QStringList paths;
        for (int i = 1; i <= n; ++i)
            paths << jpeg(QString("IMG_%1.jpg").arg(i));
        return paths;
    }

    // The row of the third photo is refused by the database.
    void refuseThirdRow()
    {
        connection->exec("CREATE TEMP TRIGGER refuse_third BEFORE INSERT ON main.PHOTOT "
                         "WHEN NEW.PhotoFileName = 'P0000003.JPG' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = source + "/" + name;
        fixtures::write(path, bytes);
        return path;
    }

    QString value(const PhotoPtr& p, const QString& key) { return p->propertyList()->Item(key)->text(); }

    QStringList rows()
    {
        QStringList names;
        SqlStatement st = connection->prepare("SELECT PhotoFileName, FolderNo, PListNo FROM PHOTOT ORDER BY PhotoNo", false);
        while (st.next())
            names << st.text(0) + "|" + st.text(1) + "|" + st.text(2);
        return names;
    }

    // Every file in the photo and thumbnail folders, hidden ones included.
    QStringList albumFiles()
    {
        QStringList all;
        for (const char* sub : {"/Photo", "/Stamp"}) {
            for (const QString& n : QDir(files + sub).entryList(QDir::Files | QDir::Hidden | QDir::System))
                all << QString::fromLatin1(sub).mid(1) + "/" + n;
        }
        return all;
    }

    // Nothing of a refused photo remains: no row, no file, no list entry.
    void expectNothingRemains()
    {
        EXPECT_EQ(rows(), QStringList());
        EXPECT_EQ(albumFiles(), QStringList());
        EXPECT_EQ(photos.count(), 0);
    }
};

} // namespace photolist_PhotoIntakeTest
using namespace photolist_PhotoIntakeTest;

// Once a photo of the album holds the largest key seven digits hold (an album from elsewhere), a photo taken in is
// refused with one box that names the bound and that photo, and leaves nothing: never a photo of an eight-digit key,
// whose row would share its number (the key's seven first digits) with another photo's.
TEST_F(IntakeTest, APhotoPastTheLargestKeyIsRefusedNamingTheOneThatHoldsIt)
{
    const PhotoPtr holder = photos.Add();
    holder->setKey(QStringLiteral("P9999999"));
    holder->setPhotoFileName(QStringLiteral("P9999999.JPG"));
    seam.clear();
    EXPECT_FALSE(manager.AddPhotoFromFile(jpeg("a.jpg")));
    EXPECT_EQ(seam.texts(), QStringList{AlbumImport::PhotoNumbersUsedUpText(9999999, QStringLiteral("P9999999.JPG"))});
    EXPECT_EQ(rows(), QStringList());
    EXPECT_EQ(albumFiles(), QStringList());
    EXPECT_EQ(photos.count(), 1);
}

// A photo whose row the album's store refuses leaves no file behind and joins no list.
TEST_F(IntakeTest, ARefusedRowLeavesNoFile)
{
    FakeAlbumStore refusing;
    refusing.failIn = "AddPhotoData";
    photos.setStore(&refusing);
    EXPECT_FALSE(manager.AddPhotoFromFile(jpeg("a.jpg")));
    photos.setStore(store.get());
    expectNothingRemains();
    EXPECT_TRUE(refusing.rows.photos.isEmpty());
}

TEST_F(IntakeTest, JpegWithExifDateIsTakenInWhole)
{
    setAttributes(kKeys, 8); // the Exif date is dashed whatever the attribute's length
    const QString path = jpeg("IMG_0001.jpg");
    fixtures::setExif(path, "Exif.Photo.DateTimeOriginal", "2019:07:04 10:11:12");
    fixtures::setModified(path, QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    QSignalSpy appended(&photos, &PhotoList::AppendPhoto);

    const PhotoPtr p = manager.AddPhotoFromFile(path);
    ASSERT_TRUE(p) << seam.texts().join(" / ").toStdString();
    EXPECT_EQ(seam.messages().size(), 0);
    EXPECT_EQ(p->key(), "P0000001");
    EXPECT_EQ(p->PhotoFileName(), "P0000001.JPG");
    EXPECT_EQ(p->StampFileName(), "P0000001.BMP");
    EXPECT_EQ(p->FolderKey(), ""); // the caller places it
    EXPECT_EQ(value(p, "撮影年月日"), "2019-07-04");
    EXPECT_EQ(value(p, "写真タイトル"), "P0000001"); // no blackboard title: the key
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(photos.IndexItem(1), p);
    EXPECT_EQ(appended.count(), 0);

    // The copy is the source byte for byte with its modification time; the thumbnail is 128 pixels.
    EXPECT_EQ(testsupport::readFile(p->PhotoFullPath()), testsupport::readFile(path));
    EXPECT_EQ(QFileInfo(p->PhotoFullPath()).lastModified(), QFileInfo(path).lastModified());
    EXPECT_EQ(QImage(p->StampFullPath()).size(), QSize(128, 128));
    EXPECT_EQ(albumFiles(), QStringList({"Photo/P0000001.JPG", "Stamp/P0000001.BMP"}));
    EXPECT_EQ(rows(), QStringList({"P0000001.JPG|1|1"}));

    // The caller places it, which raises the list's events.
    p->setFolderKey(kUnsortedBoxKey);
    EXPECT_EQ(appended.count(), 1);
}

TEST_F(IntakeTest, WithoutExifTheFileDateIsTakenInTheAlbumsForm)
{
    struct Case {
        QString version;
        int length;
        QString date;
    } cases[] = {
        {"16.0.1", 10, "2019-07-04"},
        {"16.0.1", 8, "20190704"},
        {"", 10, "20190704"},
    };
    int n = 0;
    for (const Case& c : cases) {
        version = c.version;
        setAttributes(kKeys, c.length);
        const QString path = jpeg(QString("plain%1.jpg").arg(++n));
        fixtures::setModified(path, kJuly4);
        const PhotoPtr p = manager.AddPhotoFromFile(path);
        ASSERT_TRUE(p);
        EXPECT_EQ(value(p, "撮影年月日"), c.date) << c.version.toStdString() << " " << c.length;
    }
}

TEST_F(IntakeTest, GetDateOffSetsNeitherDateNorBlackboardDefaults)
{
    manager.setGetDate(false);
    Glob().BoardPhotoInfo.Title = "橋脚";
    const PhotoPtr p = manager.AddPhotoFromFile(jpeg("a.jpg"));
    ASSERT_TRUE(p);
    EXPECT_EQ(value(p, "撮影年月日"), "");
    EXPECT_EQ(value(p, "写真タイトル"), "");
}

TEST_F(IntakeTest, BlackboardDefaultsFillOnlyWhatTheRecordHolds)
{
    BoardPhotoInfoRecord& b = Glob().BoardPhotoInfo;
    b.Title = "床版配筋";
    b.ShootingSpot = "A1橋台";
    b.IsRepresentative = "1";
    b.ClassificationRemarks = QStringList({"鉄筋", "D13"});
    b.Measurements = QStringList({"設計 200", "実測 201"});
    const PhotoPtr p = manager.AddPhotoFromFile(jpeg("a.jpg"));
    ASSERT_TRUE(p);
    EXPECT_EQ(value(p, "写真タイトル"), "床版配筋");
    EXPECT_EQ(value(p, "撮影箇所"), "A1橋台");
    EXPECT_EQ(value(p, "代表写真"), "1");
    EXPECT_EQ(value(p, "提出頻度写真"), "");
    EXPECT_EQ(value(p, "写真-大分類"), "");
    EXPECT_EQ(value(p, "工種区分予備001"), "鉄筋 D13");
    EXPECT_EQ(value(p, "施工管理値"), "設計 200 実測 201");
    EXPECT_EQ(b.Title, "床版配筋"); // the record is left as it is
}

// Each album kind takes exactly its own extensions; the stored name carries the source's extension in upper case.
TEST_F(IntakeTest, AlbumKindDecidesTheTypes)
{
    const QByteArray png = fixtures::encode(fixtures::twoColourImage(64, 48), "PNG");
    const QByteArray tif = fixtures::encode(fixtures::twoColourImage(64, 48), "TIFF");
    const QByteArray jpg = fixtures::encode(fixtures::twoColourImage(64, 48), "JPG");
    struct Case {
        bool general;
        QString name;
        QByteArray bytes;
        QString stored; // "" when refused
        QString message;
    } cases[] = {
        {false, "a.jpeg", jpg, ".JPEG", ""},
        {false, "b.JPG", jpg, ".JPG", ""},
        {false, "c.png", png, "", "管理基準で定められているファイル形式は「JPEG」形式の為、取り込めませんでした。\r\n\r\n･c.png"},
        {true, "d.png", png, ".PNG", ""},
        {true, "e.tif", tif, ".TIF", ""},
        {true, "f.jpeg", jpg, "", "f.jpeg はファイル形式が対応していないため、取り込めませんでした"},
        {true, "g.tiff", tif, "", "g.tiff はファイル形式が対応していないため、取り込めませんでした"},
    };
    for (const Case& c : cases) {
        useGeneralAlbum(c.general);
        seam.clear();
        const int before = photos.count();
        const PhotoPtr p = manager.AddPhotoFromFile(file(c.name, c.bytes));
        if (c.stored.isEmpty()) {
            EXPECT_FALSE(p) << c.name.toStdString();
            EXPECT_EQ(seam.texts(), QStringList({c.message}));
            EXPECT_EQ(photos.count(), before);
        } else {
            ASSERT_TRUE(p) << c.name.toStdString() << " " << seam.texts().join(" / ").toStdString();
            EXPECT_EQ(p->PhotoFileName(), p->key() + c.stored);
            EXPECT_TRUE(QFileInfo::exists(p->PhotoFullPath()));
        }
    }
    EXPECT_EQ(rows().size(), 4);

    // The open dialogs offer the same types.
    EXPECT_TRUE(PhotoListManager::PhotoOpenFilter(false).startsWith(
        "jpgファイル (*.jpg *.JPG *.jpeg *.JPEG);;イメージファイル (*.cmp *.CMP *.jpg *.JPG "))
        << PhotoListManager::PhotoOpenFilter(false).toStdString();
    EXPECT_TRUE(PhotoListManager::PhotoOpenFilter(true).startsWith("イメージファイル (*.cmp *.CMP *.jpg *.JPG "));
    EXPECT_TRUE(PhotoListManager::PhotoOpenFilter(true).endsWith("*.cur *.CUR)"));
}

// Files that are refused after the type test: each gets its message and leaves no row, no file, no list entry;
// and no key is used up, so the next photo is still the first.
TEST_F(IntakeTest, RefusedFilesLeaveNothing)
{
    useGeneralAlbum(true);
    const QByteArray jpg = fixtures::encode(fixtures::twoColourImage(400, 300), "JPG");
    const QByteArray png = fixtures::encode(fixtures::twoColourImage(64, 48), "PNG");
    QImage alpha = fixtures::twoColourImage(64, 48, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray earlyEnd = jpg;
    earlyEnd[earlyEnd.size() / 2] = char(0xFF);
    earlyEnd[earlyEnd.size() / 2 + 1] = char(0xD9);
    struct Case {
        QString name;
        QByteArray bytes;
        QString message;
        QString title;
        qint64 readErrorAfter = 0; // the reads fail (EIO) after so many bytes: a bad sector, a card pulled out
    } cases[] = {
        {"cut.jpg", jpg.left(jpg.size() / 2), "cut.jpg は壊れているため取り込めません", kIntakeTitle},
        {"early.jpg", earlyEnd, "early.jpg は壊れているため取り込めません", kIntakeTitle},
        {"bad.jpg", jpg, "bad.jpg : ファイルを読み込めません。(Input/output error)", kIntakeTitle, jpg.size() / 2},
        {"badlarge.jpg", fixtures::bigNoisyJpeg(), "badlarge.jpg : ファイルを読み込めません。(Input/output error)",
         kIntakeTitle, fixtures::bigNoisyJpeg().size() / 2},
        {"scan.jpg", fixtures::insideDamaged(fixtures::Inside::DamagedInScan),
         "scan.jpg は壊れているため取り込めません", kIntakeTitle},
        {"start.jpg", fixtures::insideDamaged(fixtures::Inside::SecondStartInScan),
         "start.jpg は壊れているため取り込めません", kIntakeTitle},
        {"png.jpg", png, "png.jpg はファイルの内容が拡張子の形式と異なるため取り込めません", kIntakeTitle},
        {"text.jpg", "this is no picture", "text.jpg は画像ファイルとして読み込めないため取り込めません", kIntakeTitle},
        {"empty.jpg", "", "empty.jpg は空のファイルのため取り込めません", kIntakeTitle},
        {"alpha.png", fixtures::encode(alpha, "PNG"), "alpha.png は32bit画像のため取り込めません", kIntakeTitle},
        {"cut.png", png.left(png.size() / 2), "cut.png は壊れているため取り込めません", kIntakeTitle},
        // Qt's reader fills what is missing of a BMP: its structure tells the cut.
        {"cut.bmp", fixtures::cutPicture("BMP"), "cut.bmp は壊れているため取り込めません", kIntakeTitle},
    };
    for (const Case& c : cases) {
        seam.clear();
        const QString path = file(c.name, c.bytes);
        setReadFault([&c, &path](const QString& read) {
            return c.readErrorAfter > 0 && read == path ? ReadFaultAt(EIO, c.readErrorAfter) : ReadFaultAt();
        });
        EXPECT_FALSE(manager.AddPhotoFromFile(path)) << c.name.toStdString();
        setReadFault({});
        ASSERT_EQ(seam.messages().size(), 1) << c.name.toStdString();
        EXPECT_EQ(seam.messages()[0].text, c.message);
        EXPECT_EQ(seam.messages()[0].title, c.title);
        expectNothingRemains();
    }
    seam.clear();
    EXPECT_FALSE(manager.AddPhotoFromFile(source + "/missing.jpg"));
    EXPECT_EQ(seam.texts(), QStringList({"missing.jpg が見つかりません。"}));
    expectNothingRemains();

    const PhotoPtr p = manager.AddPhotoFromFile(file("good.jpg", jpg));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->key(), "P0000001");
}

// A file far larger than the memory this machine can give the program (a film under a photo's name, a size a damaged
// card tells) is refused as too large for it, nothing of it read into memory, and the program goes on: the intake
// runs under a cap of 64 MB of address space, the file (sparse, a JPEG's head) holds 256 MB.
TEST_F(IntakeTest, AFileLargerThanTheMachineCanGiveIsRefusedAsTooLarge)
{
    const QString path = file("huge.jpg", QByteArray("\xFF\xD8\xFF\xE0"));
    {
        QFile grown(path);
        ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
        ASSERT_TRUE(grown.resize(qint64(256) * 1024 * 1024)); // sparse: nothing is written
    }
    const QString answer = fixtures::underMemoryCap(64 * 1024 * 1024, [&] {
        const bool taken = bool(manager.AddPhotoFromFile(path));
        return (taken ? QStringLiteral("taken|") : QStringLiteral("refused|")) + seam.texts().join(QLatin1Char('|'));
    });
    EXPECT_EQ(answer, QStringLiteral("refused|huge.jpg は画像が大きすぎるため、このコンピューターでは取り込めません"));
    expectNothingRemains();
}

// Damage only a decoder meets (a page of a camera's scan zeroed, a changed byte of an arithmetic-coded scan, a scan
// ending early) and tiny files whose frame claims 20000 x 20000 (judged before anything of them is decoded): with
// every warning of every logging category off, each is refused as damaged and leaves nothing.
TEST_F(IntakeTest, DamageIsRefusedWhateverTheLoggingRules)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    const struct {
        QString name;
        QByteArray bytes;
    } cases[] = {
        {"zeroed.jpg", fixtures::insideDamaged(fixtures::Inside::PageZeroed)},
        {"flipped.jpg", fixtures::insideDamaged(fixtures::Inside::ArithmeticFlipped)},
        {"early.jpg", fixtures::insideDamaged(fixtures::Inside::ScanEndsEarly)},
        {"claim.jpg", fixtures::jpegClaimingAHugePicture()},
    };
    for (const auto& c : cases) {
        seam.clear();
        EXPECT_FALSE(manager.AddPhotoFromFile(file(c.name, c.bytes))) << c.name.toStdString();
        EXPECT_EQ(seam.texts(), QStringList{c.name + QStringLiteral(" は壊れているため取り込めません")});
        expectNothingRemains();
    }
    QLoggingCategory::setFilterRules(QString());
}

// Failures after the photo's files exist: the row cannot be written, the thumbnail cannot be written, the
// template lacks an attribute the intake writes. Each is undone completely.
TEST_F(IntakeTest, FailureAfterTheCopyIsRolledBack)
{
    // More than 40 attribute columns: the row insert fails (the database routine shows its box).
    QStringList tooMany = kKeys;
    for (int i = 0; i < 30; ++i)
        tooMany << QString("追加%1").arg(i);
    setAttributes(tooMany, 10);
    EXPECT_FALSE(manager.AddPhotoFromFile(jpeg("a.jpg")));
    EXPECT_EQ(seam.messages().size(), 1);
    expectNothingRemains();

    // The thumbnail folder is gone.
    setAttributes(kKeys, 10);
    seam.clear();
    QDir(files + "/Stamp").removeRecursively();
    EXPECT_FALSE(manager.AddPhotoFromFile(jpeg("b.jpg")));
    EXPECT_EQ(seam.messages().size(), 1);
    QDir().mkpath(files + "/Stamp");
    expectNothingRemains();

    // The customer edition empties "工種" and "作業内容"; a template without them cannot take photos in.
    useEdition("11");
    setAttributes({"写真ファイル名", "写真タイトル", "撮影年月日"}, 10);
    seam.clear();
    EXPECT_FALSE(manager.AddPhotoFromFile(jpeg("c.jpg")));
    EXPECT_EQ(seam.texts(), QStringList({"プロシージャの呼び出し、または引数が不正です。"}));
    expectNothingRemains();

    setAttributes(kKeys, 10);
    const PhotoPtr p = manager.AddPhotoFromFile(jpeg("d.jpg"));
    ASSERT_TRUE(p);
    EXPECT_EQ(value(p, "工種"), "");
}

// Files prepared ahead on the thread pool are taken in in the caller's order; refused files and files the caller
// passes over or never takes in leave nothing.
TEST_F(IntakeTest, PreparedFilesKeepTheCallersOrder)
{
    QStringList paths;
    for (int i = 1; i <= 12; ++i) {
        paths << jpeg(QString("IMG_%1.jpg").arg(i), {320 + i, 240});
        fixtures::setExif(paths.last(), "Exif.Photo.DateTimeOriginal",
                          QString("2019:07:%1 10:00:00").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    }
    paths.insert(3, file("broken.jpg", testsupport::readFile(paths[0]).left(2000)));
    fixtures::write(files + "/Photo/.intake-abc123.tmp", "left by a stopped run");
    manager.PrepareFiles(paths);

    QList<PhotoPtr> taken;
    for (int i = 0; i < paths.size(); ++i) {
        if (i == 5) // the caller passes over this one
            continue;
        if (i == 10) // and stops here
            break;
        seam.clear();
        const PhotoPtr p = manager.AddPhotoFromFile(paths[i]);
        if (i == 3) {
            EXPECT_FALSE(p);
            EXPECT_EQ(seam.texts(), QStringList({"broken.jpg は壊れているため取り込めません"}));
            continue;
        }
        ASSERT_TRUE(p) << i;
        taken << p;
    }
    manager.DiscardPrepared();

    ASSERT_EQ(taken.size(), 8);
    const int sourceIndex[] = {1, 2, 3, 4, 6, 7, 8, 9}; // IMG_n of each photo taken
    for (int i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i]->key(), QString("P%1").arg(i + 1, 7, 10, QLatin1Char('0')));
        EXPECT_EQ(value(taken[i], "撮影年月日"), QString("2019-07-%1").arg(sourceIndex[i], 2, 10, QLatin1Char('0')));
        EXPECT_EQ(photos.IndexItem(i + 1), taken[i]);
        EXPECT_EQ(QImage(taken[i]->PhotoFullPath()).width(), 320 + sourceIndex[i]);
    }
    EXPECT_EQ(rows().size(), 8);
    EXPECT_EQ(albumFiles().size(), 16); // no temporary copies left, nor the stale one
}

// A batch commits its rows at its end; until then its photos' files keep their staged names. A batch stopped after
// k photos leaves exactly those k photos, each with its row, file and thumbnail.
TEST_F(IntakeTest, ABatchStoppedAfterSomePhotosLeavesExactlyThose)
{
    const QStringList paths = jpegs(6);
    manager.PrepareFiles(paths);
    QStringList taken;
    for (int i = 0; i < 3; ++i) {
        // The caller's own transaction around each photo nests in the batch's.
        ASSERT_TRUE(store->BeginTrans());
        const PhotoPtr p = manager.AddPhotoFromFile(paths[i]);
        ASSERT_TRUE(p) << seam.texts().join("|").toStdString();
        p->setFolderKey(kUnsortedBoxKey);
        ASSERT_TRUE(store->CommitTrans());
        taken << p->key();
        EXPECT_FALSE(QFileInfo::exists(p->PhotoFullPath()));
        EXPECT_FALSE(QFileInfo::exists(p->StampFullPath()));
    }
    EXPECT_EQ(photos.count(), 3);

    EXPECT_TRUE(manager.DiscardPrepared()); // the stop
    EXPECT_EQ(rows(), (QStringList{"P0000001.JPG|1|1", "P0000002.JPG|1|2", "P0000003.JPG|1|3"}));
    EXPECT_EQ(albumFiles(), (QStringList{"Photo/P0000001.JPG", "Photo/P0000002.JPG", "Photo/P0000003.JPG",
                                         "Stamp/P0000001.BMP", "Stamp/P0000002.BMP", "Stamp/P0000003.BMP"}));
    ASSERT_EQ(photos.count(), 3);
    for (const PhotoPtr& p : photos.items())
        EXPECT_FALSE(QImage(p->StampFullPath()).isNull()) << p->key().toStdString();
}

// The photo copies reach the disk before the rows that name them are committed: once for a whole batch (not once
// a photo), and once for a photo taken in on its own. Only the photo copies are waited for, not the thumbnails.
TEST_F(IntakeTest, PhotoCopiesAreFlushedOncePerBatchBeforeItsRowsCommit)
{
    QStringList points;
    setFaultPointHook([&](const char* point) {
        const QString name = QString::fromLatin1(point);
        if (name == QLatin1String("intake.flush"))
            points << name + QLatin1Char(':') + QString::number(store->TransactionDepth());
        else if (name == QLatin1String("intake.row"))
            points << name;
    });
    const QStringList paths = jpegs(6);
    manager.setBatchCommitInterval(600000); // one batch however slow the machine
    manager.PrepareFiles(paths);
    for (const QString& path : paths)
        ASSERT_TRUE(manager.AddPhotoFromFile(path)) << seam.texts().join("|").toStdString();
    EXPECT_TRUE(manager.DiscardPrepared());
    // The batch's transaction is still open when its copies are flushed.
    EXPECT_EQ(points, (QStringList{"intake.flush:1", "intake.row"}));

    points.clear();
    ASSERT_TRUE(manager.AddPhotoFromFile(jpeg("single.jpg", {320, 240})));
    EXPECT_EQ(points, (QStringList{"intake.flush:0", "intake.row"}));
    setFaultPointHook({});
    EXPECT_EQ(rows().size(), 7);
}

// A row that fails in the middle of a batch takes only its own photo back: the photos before it and after it are
// taken in, nothing of the failing one remains.
TEST_F(IntakeTest, AFailingRowInABatchLeavesThePhotosBeforeItAndNothingOfItself)
{
    refuseThirdRow();
    const QStringList paths = jpegs(5);
    manager.PrepareFiles(paths);
    QStringList taken;
    for (const QString& path : paths) {
        seam.clear();
        if (const PhotoPtr p = manager.AddPhotoFromFile(path)) {
            p->setFolderKey(kUnsortedBoxKey);
            taken << p->key();
        } else {
            EXPECT_FALSE(seam.messages().isEmpty()); // the store said why
        }
    }
    EXPECT_TRUE(manager.DiscardPrepared());
    EXPECT_EQ(taken, (QStringList{"P0000001", "P0000002", "P0000004", "P0000005"}));
    QStringList expectedRows;
    QStringList expectedFiles;
    for (const QString& key : taken) {
        expectedRows << key + ".JPG|1|" + QString::number(expectedRows.size() + 1);
        expectedFiles << "Photo/" + key + ".JPG";
    }
    for (const QString& key : taken)
        expectedFiles << "Stamp/" + key + ".BMP";
    EXPECT_EQ(rows(), expectedRows);
    EXPECT_EQ(albumFiles(), expectedFiles);
    EXPECT_EQ(photos.count(), 4);
    EXPECT_EQ(photos.Item("P0000003"), nullptr);
}

// Many files taken in, each placed at the end of a folder as the drops and imports do: the rows are asked for a
// folder's numbers once, not once a photo, and every photo gets the number the rows would give. After a photo whose
// transaction was undone (its placing failed) and a batch stopped part-way, the numbers go on without a gap or a
// number given twice.
TEST_F(IntakeTest, ManyPhotosAskTheRowsOncePerFolderAndTakeTheNextNumbers)
{
    ASSERT_TRUE(store->InsertFolderData({2, "A", "User", -1, 2}));
    const QStringList paths = jpegs(12);
    const auto take = [&](int from, int to, bool undoLast) {
        manager.PrepareFiles(paths.mid(from, to - from));
        for (int i = from; i < to; ++i) {
            ASSERT_TRUE(store->BeginTrans());
            const PhotoPtr p = manager.AddPhotoFromFile(paths[i]);
            ASSERT_TRUE(p) << seam.texts().join("|").toStdString();
            // Every other photo to the end of folder 2, the rest stay in the unsorted box.
            const bool placed = i % 2 == 1;
            if (placed)
                ASSERT_TRUE(store->UpdatePhotoFolderData(*p, 2));
            if (undoLast && i == to - 1) {
                store->Rollback();
                DiscardNewPhoto(photos, p, kUnsortedBoxKey);
                continue;
            }
            ASSERT_TRUE(store->CommitTrans());
            p->setFolderKey(placed ? QStringLiteral("A") : kUnsortedBoxKey);
        }
        EXPECT_TRUE(manager.DiscardPrepared());
    };
    const quint64 before = PhotoListNumbers::questions();
    take(0, 8, false);
    // The unsorted box's count and greatest number and folder 2's greatest number, once each.
    EXPECT_EQ(PhotoListNumbers::questions() - before, 3u);
    take(8, 10, true); // photo 10's rows undone
    take(10, 12, false);
    EXPECT_EQ(rows(), (QStringList{"P0000001.JPG|1|1", "P0000002.JPG|2|1", "P0000003.JPG|1|2", "P0000004.JPG|2|2",
                                   "P0000005.JPG|1|3", "P0000006.JPG|2|3", "P0000007.JPG|1|4", "P0000008.JPG|2|4",
                                   "P0000009.JPG|1|5", "P0000011.JPG|1|6", "P0000012.JPG|2|5"}));
}

// Files taken into the unsorted box as its import does (each row put at the end of the box after its intake): the
// rows are asked for the box's count and its greatest number once, not once a photo (each row leaves the greatest
// number for a greater one), and each photo gets the number the rows give: its intake places it after the box's
// greatest number, and its placing at the end after its own.
TEST_F(IntakeTest, ManyPhotosPlacedAtTheEndOfTheBoxAskTheRowsOnce)
{
    const QStringList paths = jpegs(6);
    const quint64 before = PhotoListNumbers::questions();
    manager.PrepareFiles(paths);
    for (const QString& path : paths) {
        ASSERT_TRUE(store->BeginTrans());
        const PhotoPtr p = manager.AddPhotoFromFile(path);
        ASSERT_TRUE(p) << seam.texts().join("|").toStdString();
        ASSERT_TRUE(store->UpdatePhotoFolderData(*p, 1));
        ASSERT_TRUE(store->CommitTrans());
        p->setFolderKey(kUnsortedBoxKey);
    }
    EXPECT_TRUE(manager.DiscardPrepared());
    EXPECT_EQ(PhotoListNumbers::questions() - before, 2u);
    EXPECT_EQ(rows(),
              (QStringList{"P0000001.JPG|1|2", "P0000002.JPG|1|4", "P0000003.JPG|1|6", "P0000004.JPG|1|8",
                           "P0000005.JPG|1|10", "P0000006.JPG|1|12"}));
}

// A long batch commits after each second of work, but only where its own transaction is the one open: never inside
// the caller's transaction around a photo, nor when the batch itself runs inside a caller's transaction. A batch
// stopped after k photos leaves exactly those k, committed or not along the way.
struct TimedCommitCase {
    const char* name;
    bool outerTransaction; // the caller began a transaction before the batch
    bool committedAlongTheWay;
};

class IntakeTimedCommit : public IntakeTest, public ::testing::WithParamInterface<TimedCommitCase> {};

TEST_P(IntakeTimedCommit, CommitsOnlyWhereTheBatchsTransactionIsTheOneOpen)
{
    const TimedCommitCase& c = GetParam();
    const QStringList paths = jpegs(6);
    if (c.outerTransaction)
        ASSERT_TRUE(store->BeginTrans());
    const int base = c.outerTransaction ? 1 : 0;
    manager.setBatchCommitInterval(0); // every photo is a second's work
    manager.PrepareFiles(paths);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(store->BeginTrans());
        const PhotoPtr p = manager.AddPhotoFromFile(paths[i]);
        ASSERT_TRUE(p) << seam.texts().join("|").toStdString();
        p->setFolderKey(kUnsortedBoxKey);
        manager.CommitBatchIfDue(); // inside the caller's transaction: nothing is committed
        EXPECT_EQ(store->TransactionDepth(), base + 2);
        EXPECT_FALSE(QFileInfo::exists(p->PhotoFullPath()));
        ASSERT_TRUE(store->CommitTrans());
        manager.CommitBatchIfDue();
        EXPECT_EQ(store->TransactionDepth(), base + 1);
        // Committed: the files have their names (and the batch goes on in a new transaction).
        EXPECT_EQ(QFileInfo::exists(p->PhotoFullPath()), c.committedAlongTheWay) << i;
        EXPECT_EQ(QFileInfo::exists(p->StampFullPath()), c.committedAlongTheWay) << i;
    }
    EXPECT_TRUE(manager.DiscardPrepared()); // the stop
    EXPECT_EQ(store->TransactionDepth(), base);
    if (c.outerTransaction)
        ASSERT_TRUE(store->CommitTrans());
    EXPECT_EQ(rows(), (QStringList{"P0000001.JPG|1|1", "P0000002.JPG|1|2", "P0000003.JPG|1|3"}));
    EXPECT_EQ(albumFiles(), (QStringList{"Photo/P0000001.JPG", "Photo/P0000002.JPG", "Photo/P0000003.JPG",
                                         "Stamp/P0000001.BMP", "Stamp/P0000002.BMP", "Stamp/P0000003.BMP"}));
    EXPECT_EQ(photos.count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Batches, IntakeTimedCommit,
                         ::testing::Values(TimedCommitCase{"alone", false, true},
                                           TimedCommitCase{"insideACallersTransaction", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a commit after every photo, a row that fails in the middle leaves the photos before it committed and in
// place, and nothing of itself; the batch goes on.
TEST_F(IntakeTest, AFailingRowBetweenTimedCommitsLeavesTheEarlierPhotosAndNothingOfItself)
{
    refuseThirdRow();
    const QStringList paths = jpegs(4);
    manager.setBatchCommitInterval(0);
    manager.PrepareFiles(paths);
    for (int i = 0; i < paths.size(); ++i) {
        seam.clear();
        const PhotoPtr p = manager.AddPhotoFromFile(paths[i]);
        if (i == 2) {
            EXPECT_FALSE(p);
            EXPECT_FALSE(seam.messages().isEmpty()); // the store said why
            // The photos before it are committed already: their rows and files are there (beside the staged
            // copies of the files ahead).
            EXPECT_EQ(rows(), (QStringList{"P0000001.JPG|1|1", "P0000002.JPG|1|2"}));
            QStringList named = albumFiles();
            named.removeIf([](const QString& f) { return f.contains("/.intake-"); });
            EXPECT_EQ(named, (QStringList{"Photo/P0000001.JPG", "Photo/P0000002.JPG", "Stamp/P0000001.BMP",
                                                 "Stamp/P0000002.BMP"}));
            continue;
        }
        ASSERT_TRUE(p) << i;
        p->setFolderKey(kUnsortedBoxKey);
        EXPECT_TRUE(QFileInfo::exists(p->PhotoFullPath())) << i; // committed by the intake itself
    }
    EXPECT_TRUE(manager.DiscardPrepared());
    EXPECT_EQ(rows(), (QStringList{"P0000001.JPG|1|1", "P0000002.JPG|1|2", "P0000004.JPG|1|3"}));
    EXPECT_EQ(albumFiles(), (QStringList{"Photo/P0000001.JPG", "Photo/P0000002.JPG", "Photo/P0000004.JPG",
                                         "Stamp/P0000001.BMP", "Stamp/P0000002.BMP", "Stamp/P0000004.BMP"}));
    EXPECT_EQ(photos.count(), 3);
    EXPECT_EQ(photos.Item("P0000003"), nullptr);
    EXPECT_EQ(store->TransactionDepth(), 0);
}

TEST_F(IntakeTest, FinishedImageIsWrittenAsJpegWithTheFileDateRule)
{
    const PhotoPtr p = manager.AddPhotoFromLead(fixtures::twoColourImage(800, 600), "2021:03:04 05:06:07");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PhotoFileName(), "P0000001.JPG");
    EXPECT_EQ(value(p, "撮影年月日"), "2021-03-04");
    QImageReader reader(p->PhotoFullPath());
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(800, 600));
    EXPECT_EQ(QImage(p->StampFullPath()).size(), QSize(128, 128));
    EXPECT_EQ(rows(), QStringList({"P0000001.JPG|1|1"}));

    // A canvas without a date comment gets none (GetDate plays no part).
    const PhotoPtr q = manager.AddPhotoFromLead(fixtures::twoColourImage(80, 60));
    ASSERT_TRUE(q);
    EXPECT_EQ(value(q, "撮影年月日"), "");
    EXPECT_EQ(photos.count(), 2);
}

// A finished image (a joined photo, a scan) taken in onto a medium that fills part-way (no file may grow beyond
// 16 KB): the JPEG writer does not look at what each write placed, yet the intake tells the medium's reason naming
// the photo's file (not the hidden name it is written under) in one box, and leaves no file and no row.
TEST_F(IntakeTest, FinishedImageOntoAMediumThatFillsIsToldAndLeavesNothing)
{
    const testsupport::FullMedium medium(testsupport::MediumKind::FileSizeLimit, state.dir(), 16 * 1024);
    QImage image;
    ASSERT_TRUE(image.loadFromData(fixtures::noisyJpeg(false, QSize(400, 300))));
    PhotoPtr p;
    medium.run([&] { p = manager.AddPhotoFromLead(image); });
    EXPECT_FALSE(p);
    const QString photoFile = QDir(NativePath(photos.PhotoFolder())).filePath(QStringLiteral("P0000001.JPG"));
    EXPECT_EQ(seam.texts(), QStringList{medium.refusal(photoFile)});
    expectNothingRemains();
}

// A camera file taken in onto a medium that fills part-way (no file may grow beyond 16 KB): the copy that finds no
// room names the album's photo folder with the medium's reason; a photo that fits but whose thumbnail finds none
// names the photo and then the thumbnail by its own name with the reason. One box each, no file and no row left.
TEST_F(IntakeTest, AFileOntoAMediumThatFillsIsToldWithTheMediumsReason)
{
    const testsupport::FullMedium medium(testsupport::MediumKind::FileSizeLimit, state.dir(), 16 * 1024);
    const struct {
        const char* what;
        std::function<QString()> file;
        std::function<QStringList()> said;
    } cases[] = {
        {"the photo's copy", [&] { return file("noise.jpg", fixtures::noisyJpeg(false, QSize(400, 300))); },
         [&] {
             const QString folder = QDir::cleanPath(NativePath(photos.PhotoFolder()));
             return QStringList{QStringLiteral("noise.jpg をアルバムにコピーできませんでした\r\n")
                                + medium.refusal(folder)};
         }},
        {"the thumbnail",
         [&] {
             return jpeg("small.jpg", {64, 48});
         },
         [&] {
             return QStringList{QStringLiteral("small.jpg をアルバムにコピーできませんでした\r\n")
                                + medium.refusal(QDir(NativePath(photos.StampFolder())).filePath("P0000001.BMP"))};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seam.clear();
        const QString path = c.file();
        PhotoPtr p;
        medium.run([&] { p = manager.AddPhotoFromFile(path); });
        EXPECT_FALSE(p);
        EXPECT_EQ(seam.texts(), c.said());
        expectNothingRemains();
    }
}

TEST_F(IntakeTest, BareRecordWritesOnlyTheRow)
{
    const PhotoPtr p = manager.AddPhotoFromImageKit();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PhotoFileName(), "P0000001.JPG");
    EXPECT_EQ(p->StampFileName(), "P0000001.BMP");
    EXPECT_EQ(albumFiles(), QStringList());
    EXPECT_EQ(rows(), QStringList({"P0000001.JPG|1|1"}));
    EXPECT_EQ(photos.count(), 1);

    // The row fails: no list entry either.
    QStringList tooMany = kKeys;
    for (int i = 0; i < 30; ++i)
        tooMany << QString("追加%1").arg(i);
    setAttributes(tooMany, 10);
    EXPECT_FALSE(manager.AddPhotoFromImageKit());
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(IntakeTest, MakeStampFileWritesEightyFivePixelsOrLeavesTheOldOne)
{
    const QString photo = jpeg("portrait.jpg", {300, 400});
    const QString stamp = files + "/Stamp/P0000009.BMP";
    PhotoListManager::MakeStampFile(photo, stamp);
    const QImage s(stamp);
    ASSERT_EQ(s.size(), QSize(85, 85));
    // Drawn 64 x 85 from column 10.
    EXPECT_TRUE(fixtures::isWhite(s.pixel(9, 40)));
    EXPECT_FALSE(fixtures::isWhite(s.pixel(11, 40)));
    EXPECT_TRUE(fixtures::isWhite(s.pixel(75, 40)));

    const QByteArray before = testsupport::readFile(stamp);
    EXPECT_THROW(PhotoListManager::MakeStampFile(source + "/missing.jpg", stamp), AppError);
    EXPECT_THROW(PhotoListManager::MakeStampFile(file("text.jpg", "no picture"), stamp), AppError);
    EXPECT_EQ(testsupport::readFile(stamp), before);

    PhotoListManager::MakeStampFile(photo, stamp, PhotoImaging::kJoinedStampSide);
    EXPECT_EQ(QImage(stamp).size(), QSize(88, 88));
}

// ---- Received photos -------------------------------------------------------------------------------------------

namespace photolist_PhotoIntakeTest {

const QStringList kMailKeys = {"写真ファイル名", "写真タイトル", "撮影箇所", "鉄塔№（自）", "工種", "作業内容",
                               "中間検査", "検査結果", "伝送状態", "伝送処理", "記録形式001", "参考図ファイル名001",
                               "参考図ファイル日本語名001", "参考図タイトル001", "参考図-MIME001", "付加情報予備001"};

class MailIntakeTest : public IntakeTest {
protected:
    std::unique_ptr<RecMail> mail;
    QString mailDir;
    PhotoList received; // the mail's photos, made by the test and handed to the mail as its listing by take()

    void SetUp() override
    {
        IntakeTest::SetUp();
        setAttributes(kMailKeys, 10);
        QDir().mkpath(files + "/Draft");
        photos.setDraftFolder(files + "/Draft/");
        mail = std::make_unique<RecMail>(state.dir() + "/data/Maildata");
        mail->setKey("uid1");
        mailDir = mail->PhotoDir();
        QDir().mkpath(mailDir);
        auto list = std::make_shared<PropertyList>();
        for (const QString& k :
             kMailKeys + QStringList{"記録形式002", "参考図ファイル名002", "付加情報予備002", "受信だけ"})
            list->Add()->setKey(k);
        received.setPhotoPropertyList(list);
        manager.setRecMail(mail.get());
    }
    void TearDown() override
    {
        manager.setRecMail(nullptr);
        IntakeTest::TearDown();
    }

    // A photo of the mail with its file (when `withFile`) and the five attributes that make two photos the same.
    PhotoPtr mailPhoto(const QString& key, const QString& title, const QString& fileName = QString(), bool withFile = true)
    {
        PhotoPtr r = received.Add();
        r->setKey(key);
        r->setPhotoFileName(fileName.isEmpty() ? key + ".jpg" : fileName);
        const std::pair<const char*, QString> values[] = {{"写真ファイル名", r->PhotoFileName()}, {"写真タイトル", title},
                                                          {"撮影箇所", "東"}, {"鉄塔№（自）", "12"}, {"工種", "基礎"},
                                                          {"作業内容", "掘削"}, {"受信だけ", "x"}};
        for (const auto& [k, v] : values)
            r->propertyList()->Item(QString::fromUtf8(k))->setValue(v);
        if (withFile)
            fixtures::writeImage(mailDir + r->PhotoFileName(), fixtures::twoColourImage(300, 200), "JPG");
        return r;
    }
    // A drawing item of a mail photo, with its file in the mail when `content` is given.
    void drawing(const PhotoPtr& r, int n, const QString& name, const QByteArray& content = QByteArray())
    {
        const QString num = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        r->propertyList()->Item("記録形式" + num)->setValue("図面");
        r->propertyList()->Item("参考図ファイル名" + num)->setValue(name);
        if (!content.isNull())
            fixtures::write(mailDir + name, content);
    }
    // The drop of the mail's photo `key` on `folder`, the mail's listing holding the photos made so far (every item
    // a key and a value line, as the mail sender writes them).
    PhotoPtr take(const QString& key, const QString& folder)
    {
        auto listing = std::make_shared<AlbumListing>();
        for (const PhotoPtr& r : received) {
            for (const PropertyPtr& p : *r->propertyList()) {
                listing->addLine(p->key());
                listing->addLine(p->text());
            }
            listing->endPhoto();
        }
        mail->setListing(listing);
        return manager.AddPhotoFromMail(key, folder);
    }
    // The mail's photo `key` is marked taken.
    bool taken(const QString& key) const { return mail->IsPhotoSelected(mail->PhotoOfKey(key)); }
    QStringList draftRows()
    {
        QStringList r;
        SqlStatement st = connection->prepare("SELECT DraftNo, PhotoNo, DraftFileName FROM DRAFTT ORDER BY DraftNo", false);
        while (st.next())
            r << st.text(0) + "|" + st.text(1) + "|" + st.text(2);
        return r;
    }
    QStringList listKeys() const
    {
        QStringList keys;
        for (const PhotoPtr& p : photos)
            keys << p->key();
        return keys;
    }
};

} // namespace photolist_PhotoIntakeTest
using namespace photolist_PhotoIntakeTest;

TEST_F(MailIntakeTest, AReceivedPhotoComesInWithItsAttributesFileAndDrawings)
{
    useEdition("11");
    const PhotoPtr r = mailPhoto("R1", "基礎工");
    drawing(r, 1, "plan.PDF", "pdf-1");
    drawing(r, 2, "side.png", "png-2"); // the album's photos have no item 002: it is added after 001
    r->propertyList()->Item("中間検査")->setValue("要");

    const PhotoPtr p = take("R1", "工事\\A");
    ASSERT_TRUE(p) << seam.texts().join(" / ").toStdString();
    EXPECT_EQ(p->key(), "P0000001");
    EXPECT_EQ(p->PhotoFileName(), "P0000001.jpg"); // the mail's extension as written
    EXPECT_EQ(p->FolderKey(), "");
    EXPECT_EQ(value(p, "写真タイトル"), "基礎工");
    EXPECT_EQ(value(p, "検査結果"), "○：合格"); // edition "11"
    EXPECT_EQ(value(p, "伝送状態"), "検査済");
    EXPECT_EQ(value(p, "伝送処理"), "しない");
    EXPECT_FALSE(p->propertyList()->IsExists("受信だけ"));
    EXPECT_EQ(value(p, "参考図ファイル名001"), "D0000001.PDF");
    EXPECT_EQ(value(p, "参考図ファイル名002"), "D0000002.png");
    EXPECT_EQ(p->propertyList()->Item("参考図ファイル名002")->Caption(), "参考図ファイル名2");
    EXPECT_EQ(p->propertyList()->GetIndex(p->propertyList()->Item("記録形式002")),
              p->propertyList()->GetIndex(p->propertyList()->Item("記録形式001")) + 1);
    EXPECT_EQ(testsupport::readFile(files + "/Draft/D0000001.PDF"), QByteArray("pdf-1"));
    EXPECT_EQ(QImage(p->StampFullPath()).size(), QSize(85, 85));
    EXPECT_EQ(testsupport::readFile(p->PhotoFullPath()), testsupport::readFile(mailDir + "R1.jpg"));
    EXPECT_EQ(rows(), QStringList({"P0000001.jpg|1|1"}));
    EXPECT_EQ(draftRows(), QStringList({"1|1|D0000001.PDF", "2|1|D0000002.png"}));
    EXPECT_TRUE(taken("R1"));
    EXPECT_EQ(albumFiles(), QStringList({"Photo/P0000001.jpg", "Stamp/P0000001.BMP"}));
}

TEST_F(MailIntakeTest, ASamePhotoAnsweredYesKeepsTheKeyAndPlaceAndReusesItsDrawing)
{
    const PhotoPtr first = mailPhoto("R1", "基礎工");
    drawing(first, 1, "plan.PDF", "old");
    const PhotoPtr a = take("R1", "工事\\A");
    ASSERT_TRUE(a);
    a->setFolderKey("工事\\A");
    const PhotoPtr other = take("R1", "工事\\B"); // same attributes, another folder: no question
    ASSERT_TRUE(other);
    ASSERT_EQ(listKeys(), QStringList({"P0000001", "P0000002"}));
    EXPECT_TRUE(seam.messages().isEmpty());

    // The same photo again, with a new version of the drawing the album already has under its name.
    const PhotoPtr again = mailPhoto("R2", "基礎工", "R2.JPG");
    drawing(again, 1, "D0000001.PDF", "new");
    seam.answer(MsgResult::Yes);
    const PhotoPtr replaced = take("R2", "工事\\A");
    ASSERT_TRUE(replaced) << seam.texts().join(" / ").toStdString();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "上書き確認");
    EXPECT_EQ(seam.messages()[0].text, "R2.JPG は既に存在します、上書きしますか？");
    EXPECT_EQ(replaced->key(), "P0000001");
    EXPECT_EQ(listKeys(), QStringList({"P0000001", "P0000002"}));
    EXPECT_EQ(photos.IndexItem(1), replaced);
    EXPECT_EQ(value(replaced, "参考図ファイル名001"), "D0000001.PDF");
    EXPECT_EQ(testsupport::readFile(files + "/Draft/D0000001.PDF"), QByteArray("new"));
    // Back in the unsorted box, after the photo there (never a number another photo holds).
    EXPECT_EQ(rows(), QStringList({"P0000001.JPG|1|3", "P0000002.jpg|1|2"}));
    EXPECT_EQ(draftRows(), QStringList({"1|1|D0000001.PDF", "2|2|D0000002.PDF"}));
}

TEST_F(MailIntakeTest, ASamePhotoAnsweredNoChangesNothing)
{
    mailPhoto("R1", "基礎工");
    const PhotoPtr a = take("R1", "工事\\A");
    ASSERT_TRUE(a);
    a->setFolderKey("工事\\A");
    const QStringList filesBefore = albumFiles();
    const QStringList rowsBefore = rows();
    const PhotoPtr again = mailPhoto("R2", "基礎工");
    seam.answer(MsgResult::No);
    EXPECT_FALSE(take("R2", "工事\\A"));
    EXPECT_EQ(listKeys(), QStringList({"P0000001"}));
    EXPECT_EQ(photos.IndexItem(1), a);
    EXPECT_EQ(albumFiles(), filesBefore);
    EXPECT_EQ(rows(), rowsBefore);
    EXPECT_FALSE(taken("R2"));
}

TEST_F(MailIntakeTest, AReplacementWhoseRowIsRefusedLeavesTheOldPhotoWhole)
{
    const PhotoPtr first = mailPhoto("R1", "基礎工");
    drawing(first, 1, "plan.PDF", "old");
    const PhotoPtr a = take("R1", "工事\\A");
    ASSERT_TRUE(a);
    a->setFolderKey("工事\\A");
    const QByteArray photoBefore = testsupport::readFile(a->PhotoFullPath());

    const PhotoPtr again = mailPhoto("R2", "基礎工", "R2.jpg", false);
    fixtures::writeImage(mailDir + "R2.jpg", fixtures::twoColourImage(120, 200), "JPG");
    drawing(again, 1, "D0000001.PDF", "new");
    FakeAlbumStore refusing;
    refusing.failIn = "AddPhotoData";
    photos.setStore(&refusing);
    seam.answer(MsgResult::Yes);
    EXPECT_FALSE(take("R2", "工事\\A"));
    photos.setStore(store.get());
    EXPECT_EQ(listKeys(), QStringList({"P0000001"}));
    EXPECT_EQ(photos.IndexItem(1), a);
    EXPECT_EQ(testsupport::readFile(a->PhotoFullPath()), photoBefore);
    EXPECT_EQ(testsupport::readFile(files + "/Draft/D0000001.PDF"), QByteArray("old"));
    EXPECT_EQ(albumFiles(), QStringList({"Photo/P0000001.jpg", "Stamp/P0000001.BMP"}));
    EXPECT_TRUE(refusing.log.contains("Rollback"));
    EXPECT_FALSE(taken("R2"));
}

// A file of a received photo that cannot take its name (a folder stands there): the message says why, naming the
// file.
TEST_F(MailIntakeTest, AFileThatCannotTakeItsNameIsNamedWithTheReason)
{
    const PhotoPtr r = mailPhoto("R1", "基礎工");
    drawing(r, 1, "plan.PDF", "pdf-1");
    ASSERT_TRUE(QDir().mkpath(files + "/Draft/D0000001.PDF"));
    take("R1", "工事\\A");
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(" / ").toStdString();
    EXPECT_EQ(seam.texts().first(), QStringLiteral("受信した写真のファイルを置き換えられませんでした。[P0000001.jpg]\r\n")
                                        + files + QStringLiteral("/Draft/D0000001.PDF : ファイルを保存できません。(")
                                        + QString::fromLocal8Bit(std::strerror(EISDIR)) + QLatin1Char(')'));
}

TEST_F(MailIntakeTest, AMissingDrawingStillLetsThePhotoIn)
{
    const PhotoPtr r = mailPhoto("R1", "基礎工");
    drawing(r, 1, "gone.pdf"); // no file in the mail
    const PhotoPtr p = take("R1", "工事\\A");
    ASSERT_TRUE(p) << seam.texts().join(" / ").toStdString();
    EXPECT_EQ(value(p, "参考図ファイル名001"), "D0000001.pdf");
    EXPECT_FALSE(QFileInfo::exists(files + "/Draft/D0000001.pdf"));
    EXPECT_EQ(rows().size(), 1);
}

// A photo comes in only with its file. A photo the mail's folder lacks, and a mail whose folder another program
// removed since it was listed, are refused naming the mail: no row, no file, no question; the photo (or the whole
// mail) can no longer be taken, and the mail's later photos of the same drag go without a word.
TEST_F(MailIntakeTest, APhotoOrMailWithoutItsFilesIsRefusedNamingTheMail)
{
    mail->setSubject("基礎");
    mail->setFromName("site@example.jp");
    for (const bool wholeMail : {false, true}) {
        SCOPED_TRACE(wholeMail ? "the mail's folder gone" : "the photo's file missing");
        QDir().mkpath(mailDir);
        mail->setLoading(true);
        const PhotoPtr first = mailPhoto("R1", "基礎工", "R1.jpg", false);
        mailPhoto("R2", "基礎工", "R2.jpg", true);
        mail->setExistPhotoFile("R1.jpg", true);
        mail->setExistPhotoFile("R2.jpg", true);
        if (wholeMail)
            ASSERT_TRUE(QDir(mailDir).removeRecursively());
        seam.clear();
        EXPECT_FALSE(take("R1", "工事\\A"));
        if (wholeMail)
            EXPECT_FALSE(manager.AddPhotoFromMail("R2", "工事\\A")); // the same drag's next photo
        EXPECT_EQ(seam.texts(), QStringList{wholeMail ? mail->GoneText() : mail->PhotoGoneText("R1.jpg")});
        EXPECT_TRUE(seam.texts().first().contains("「基礎」(site@example.jp)")) << seam.texts().first().toStdString();
        EXPECT_EQ(photos.count(), 0);
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_TRUE(albumFiles().isEmpty());
        EXPECT_FALSE(mail->ExistPhotoFile("R1.jpg"));
        EXPECT_EQ(mail->ExistPhotoFile("R2.jpg"), !wholeMail);
        EXPECT_EQ(mail->Loading(), !wholeMail);
        for (const PhotoPtr& p : QList<PhotoPtr>(received.begin(), received.end()))
            received.TakeOut(p);
    }
}

TEST_F(MailIntakeTest, NamesOutsideTheMailFolderAreRefused)
{
    struct Case {
        QString photoFile;
        QString drawingFile;
        bool taken;
    } cases[] = {
        {"../R1.jpg", "", false},      {"R1.j/g", "", false},
        {"R1.jpegxx", "", false},      {"R4.jpg", "..\\..\\secret.pdf", true},
        {"R5.jpg", "plan.p df", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The mail holds this photo alone, keyed as the mail keys it: "" for a name it may not follow (the intake
        // refuses that name itself).
        ++n;
        const QString key = ImportSource::IsSafeFileName(c.photoFile) ? StripExtension(c.photoFile) : QString();
        for (const PhotoPtr& before : QList<PhotoPtr>(received.begin(), received.end()))
            received.TakeOut(before);
        const PhotoPtr r = mailPhoto(key, QStringLiteral("t%1").arg(n), c.photoFile, c.taken);
        if (!c.drawingFile.isEmpty())
            drawing(r, 1, c.drawingFile);
        seam.clear();
        const PhotoPtr p = take(key, "工事\\A");
        EXPECT_EQ(bool(p), c.taken) << c.photoFile.toStdString();
        if (p)
            EXPECT_EQ(value(p, "参考図ファイル名001"), "") << c.drawingFile.toStdString();
        else
            EXPECT_EQ(seam.texts(), QStringList{"受信した写真のファイル名が正しくありません。[" + c.photoFile + "]"});
    }
    EXPECT_TRUE(QDir(files + "/Draft").entryList(QDir::Files).isEmpty());
}

// A file of the mail that is a link to somewhere else is not followed: the photo is refused, a drawing is left out.
TEST_F(MailIntakeTest, FilesOfTheMailThatLinkOutAreNotFollowed)
{
    const QString outside = state.dir() + "/outside";
    QDir().mkpath(outside);
    fixtures::writeImage(outside + "/secret.jpg", fixtures::twoColourImage(120, 80), "JPG");
    fixtures::write(outside + "/secret.pdf", "secret");

    mailPhoto("R1", "t1", "R1.jpg", false);
    ASSERT_TRUE(QFile::link(outside + "/secret.jpg", mailDir + "R1.jpg"));
    seam.clear();
    EXPECT_FALSE(take("R1", "工事\\A"));
    EXPECT_EQ(seam.messages().size(), 1);

    const PhotoPtr r = mailPhoto("R2", "t2");
    drawing(r, 1, "plan.pdf");
    ASSERT_TRUE(QFile::link(outside + "/secret.pdf", mailDir + "plan.pdf"));
    const PhotoPtr p = take("R2", "工事\\A");
    ASSERT_TRUE(p) << seam.texts().join(" / ").toStdString();
    EXPECT_EQ(value(p, "参考図ファイル名001"), "");
    EXPECT_TRUE(QDir(files + "/Draft").entryList(QDir::Files).isEmpty());
}

// The mail's folder is its own: a mail whose folder in the store is a symbolic link to a folder elsewhere has its
// photo refused as a linked file is; nothing of that folder comes into the album.
TEST_F(MailIntakeTest, AMailFolderThatLinksOutIsNotFollowed)
{
    mailPhoto("R1", "t1");
    const QString folder = QDir::cleanPath(mailDir);
    const QString elsewhere = state.dir() + "/elsewhere";
    ASSERT_TRUE(QDir().rename(folder, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    seam.clear();
    EXPECT_FALSE(take("R1", "工事\\A"));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("受信した写真のファイル名が正しくありません。")));
    EXPECT_EQ(photos.count(), 0);
    EXPECT_TRUE(QDir(files + "/Photo").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A photo whose file cannot take its name after its row was written: the row goes again, nothing remains.
TEST_F(IntakeTest, AFileThatCannotTakeItsNameAfterTheRowTakesTheRowAlong)
{
    QDir().mkpath(files + "/Photo/P0000001.JPG"); // a folder in the way of the photo's name
    EXPECT_FALSE(manager.AddPhotoFromFile(jpeg("a.jpg")));
    EXPECT_EQ(seam.messages().size(), 1);
    expectNothingRemains();
    QDir().rmdir(files + "/Photo/P0000001.JPG");
    EXPECT_TRUE(manager.AddPhotoFromFile(jpeg("b.jpg")));
    EXPECT_EQ(rows().size(), 1);
}

// ---- Through the album session, as the main window binds the intake -------------------------------------------------

namespace photolist_PhotoIntakeTest {

const QString kShippedTemplate = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");

const char* kChildAlbum = "PICTORUM_TEST_INTAKE_ALBUM";
const char* kChildTemplates = "PICTORUM_TEST_INTAKE_TEMPLATES";
const char* kChildSource = "PICTORUM_TEST_INTAKE_SOURCE";
const char* kChildKillPoint = "PICTORUM_TEST_INTAKE_KILL_POINT";
const char* kChildKillAt = "PICTORUM_TEST_INTAKE_KILL_AT";    // the how-many-th reach of the point kills
const char* kChildBatch = "PICTORUM_TEST_INTAKE_BATCH";       // "1": the files go in as one batch

class SessionIntakeTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    AlbumSession session;
    PhotoListManager manager; // its settings as the window finds them
    QString templates;
    QString source;

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        Glob().KensaKind = QStringLiteral("koji");
        templates = testsupport::builtProgramFolder() + QStringLiteral("/Template/");
        session.setTemplateFolder(templates);
        source = state.dir() + QStringLiteral("/camera");
        QDir().mkpath(source);
    }

    void TearDown() override
    {
        manager.setBinding({});
        session.closeSilently();
    }

    // A new public-works album at `file`, bound to the intake as the window binds it.
    void newAlbum(const QString& file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        session.setAlbumFilePath(file);
        session.setOpenMode(OpenMode::NewAlbum);
        ASSERT_EQ(session.newAlbum(kShippedTemplate), AlbumSession::Result::Done) << seam.texts().join("|").toStdString();
        manager.setBinding(session.intakeBinding());
    }

    void reopen(const QString& file)
    {
        manager.setBinding({});
        session.closeSilently();
        session.setOpenMode(OpenMode::OpenAlbum);
        ASSERT_EQ(session.openFile(file), AlbumSession::Result::Done) << seam.texts().join("|").toStdString();
    }

    QString camera(const QString& name)
    {
        const QString path = source + "/" + name;
        fixtures::writeImage(path, fixtures::twoColourImage(160, 120), "JPG");
        return path;
    }

    static QStringList filesIn(const QString& folder)
    {
        return QDir(NativePath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

} // namespace photolist_PhotoIntakeTest
using namespace photolist_PhotoIntakeTest;

// A photo taken into a new public-works album stores its shooting date in the album's form (CCYY-MM-DD): from the
// Exif shooting date, from the Exif date and time when the shooting date holds no date, else from the file's time.
// The intake takes the shooting date unless told not to.
TEST_F(SessionIntakeTest, ShootingDatesAreStoredInTheAlbumsForm)
{
    newAlbum(state.dir() + QStringLiteral("/現場/Site.qma"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(manager.GetDate());
    const struct {
        const char* name;
        const char* original; // DateTimeOriginal
        const char* dateTime; // DateTime
        const char* stored;
    } cases[] = {
        {"plain.jpg", nullptr, nullptr, "2026-12-14"},
        {"original.jpg", "2019:07:04 10:11:12", "2020:02:03 04:05:06", "2019-07-04"},
        {"blank.jpg", "    :  :     :  :  ", "2020:02:03 04:05:06", "2020-02-03"},
        {"zero.jpg", "0000:00:00 00:00:00", "2021:05:06 07:08:09", "2021-05-06"},
        {"neither.jpg", "0000:00:00 00:00:00", "    :  :     :  :  ", "2026-12-14"},
    };
    QStringList keys;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = camera(QString::fromLatin1(c.name));
        if (c.original)
            fixtures::setExif(path, "Exif.Photo.DateTimeOriginal", c.original);
        if (c.dateTime)
            fixtures::setExif(path, "Exif.Image.DateTime", c.dateTime);
        fixtures::setModified(path, QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        const PhotoPtr p = manager.AddPhotoFromFile(path);
        ASSERT_TRUE(p) << seam.texts().join("|").toStdString();
        EXPECT_EQ(p->propertyList()->Item("撮影年月日")->text(), QString::fromLatin1(c.stored));
        keys << p->key();
    }
    // The rows hold the same: the album opened again reads them.
    reopen(state.dir() + QStringLiteral("/現場/Site.qma"));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const PhotoPtr p = session.album()->photoList()->Item(keys[i]);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->propertyList()->Item("撮影年月日")->text(), QString::fromLatin1(cases[i].stored)) << cases[i].name;
    }
}

// A link, or a second name of a file elsewhere, put at the journal's name after the album was opened: the photos
// taken in then are refused with one message in the program's words naming the journal, not one per photo, and the
// file elsewhere keeps its bytes. Once the journal's name is free again photos come in, and a later refusal is told
// again.
TEST_F(SessionIntakeTest, AJournalThatIsNotTheAlbumsOwnIsToldOnceAndNeverWrittenThrough)
{
    const QString file = state.dir() + QStringLiteral("/現場/Site.qma");
    newAlbum(file);
    ASSERT_FALSE(HasFatalFailure());
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << camera(QStringLiteral("IMG_%1.jpg").arg(i));
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere.txt");
    const QString journal = SqlSideFiles(AlbumDatabasePath(file, false)).first();
    const std::pair<const char*, bool> cases[] = {{"a link to a file elsewhere", false},
                                                  {"a second name of a file elsewhere", true}};
    for (const auto& [what, hardLink] : cases) {
        SCOPED_TRACE(what);
        reopen(file); // the open looks at the journal's name; the link comes after it
        ASSERT_FALSE(HasFatalFailure());
        manager.setBinding(session.intakeBinding());
        ASSERT_FALSE(QFileInfo::exists(journal));
        testsupport::writeFile(elsewhere, QByteArray(4092, 'n'));
        const QDateTime written = QFileInfo(elsewhere).lastModified();
        if (hardLink)
            ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(journal).constData()), 0);
        else
            ASSERT_TRUE(QFile::link(elsewhere, journal));
        PhotoList& photos = *session.album()->photoList();
        const int before = photos.count();
        seam.clear();
        for (const QString& path : paths)
            EXPECT_FALSE(manager.AddPhotoFromFile(path));
        EXPECT_EQ(seam.texts(), QStringList{SqlSideFileRefusalText(journal)});
        EXPECT_EQ(photos.count(), before);
        EXPECT_EQ(testsupport::readFile(elsewhere), QByteArray(4092, 'n'));
        EXPECT_EQ(QFileInfo(elsewhere).lastModified(), written);

        ASSERT_TRUE(QFile::remove(journal));
        seam.clear();
        EXPECT_TRUE(manager.AddPhotoFromFile(paths.first())) << seam.texts().join("|").toStdString();
        EXPECT_EQ(photos.count(), before + 1);
    }
}

// The child of the test below: opens the album, takes the camera's photos in and is killed at the fault point it is
// given, while the second photo is taken in.
TEST(IntakeChild, KilledWhileTakingPhotosIn)
{
    const QString album = qEnvironmentVariable(kChildAlbum);
    if (album.isEmpty())
        GTEST_SKIP() << "run by the killed-intake test only";
    testsupport::CleanState state;
    platform::setProgramFolder(testsupport::builtProgramFolder());
    Glob().KensaKind = QStringLiteral("koji");
    ScriptedMessageSeam seam;
    AlbumSession session;
    session.setTemplateFolder(qEnvironmentVariable(kChildTemplates));
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(album), AlbumSession::Result::Done) << seam.texts().join("|").toStdString();
    PhotoListManager manager;
    manager.setBinding(session.intakeBinding());
    testsupport::killAtFaultPoint(qEnvironmentVariable(kChildKillPoint), qEnvironmentVariable(kChildKillAt).toInt());
    const QDir camera(qEnvironmentVariable(kChildSource));
    QStringList paths;
    for (const QString& name : camera.entryList(QDir::Files, QDir::Name))
        paths << camera.filePath(name);
    const bool batch = qEnvironmentVariable(kChildBatch) == QStringLiteral("1");
    if (batch)
        manager.PrepareFiles(paths);
    for (const QString& path : paths)
        manager.AddPhotoFromFile(path);
    if (batch)
        manager.DiscardPrepared();
    ADD_FAILURE() << "not killed";
}

// A kill at any moment of an intake, one photo at a time or in a batch, leaves, once the album is opened again, every
// photo whole (row, file and thumbnail) and no file without its row: staged files of a committed row are put in
// their place, the rest goes - the marked temporary of a thumbnail written whole among them.
TEST_F(SessionIntakeTest, AKilledIntakeLeavesWholePhotosAfterTheNextOpen)
{
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"})
        camera(QString::fromLatin1(name));
    // One photo at a time (a transaction each), or the three as one batch (one transaction, committed at its end);
    // "file.whole": the second thumbnail written whole but not yet given its staged name.
    const struct {
        const char* point;
        int killAt;
        bool batch;
        int photos; // after the next open
    } cases[] = {{"intake.staged", 2, false, 1}, {"intake.row", 2, false, 2},   {"intake.photo", 2, false, 2},
                 {"file.whole", 2, false, 1},    {"intake.staged", 3, true, 0}, {"intake.row", 1, true, 3},
                 {"intake.photo", 2, true, 3},   {"file.whole", 2, true, 0}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.point) + (c.batch ? QStringLiteral("-batch") : QString());
        SCOPED_TRACE(name.toStdString());
        const QString album = state.dir() + QStringLiteral("/%1/Site.qma").arg(name);
        newAlbum(album);
        ASSERT_FALSE(HasFatalFailure());
        manager.setBinding({});
        session.closeSilently();
        EXPECT_EQ(testsupport::runChildProcess(QStringLiteral("IntakeChild.KilledWhileTakingPhotosIn"),
                                               {{QString::fromLatin1(kChildAlbum), album},
                                                {QString::fromLatin1(kChildTemplates), templates},
                                                {QString::fromLatin1(kChildSource), source},
                                                {QString::fromLatin1(kChildKillPoint), QString::fromLatin1(c.point)},
                                                {QString::fromLatin1(kChildKillAt), QString::number(c.killAt)},
                                                {QString::fromLatin1(kChildBatch), c.batch ? "1" : "0"}}),
                  QStringLiteral("killed"));
        seam.clear();
        session.setOpenMode(OpenMode::OpenAlbum);
        ASSERT_EQ(session.openFile(album), AlbumSession::Result::Done) << seam.texts().join("|").toStdString();
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join("|").toStdString(); // no photo is missing
        const PhotoList& photos = *session.album()->photoList();
        EXPECT_EQ(photos.count(), c.photos);
        QStringList names;
        QStringList stamps;
        for (const PhotoPtr& p : photos.items()) {
            names << p->PhotoFileName();
            stamps << p->StampFileName();
        }
        names.sort();
        stamps.sort();
        EXPECT_EQ(filesIn(photos.PhotoFolder()), names);
        EXPECT_EQ(filesIn(photos.StampFolder()), stamps);
        session.closeSilently();
    }
}

// The child of the test below: opens the album and deletes all its photos, killed at the fault point it is given
// the first time it is reached.
TEST(DeleteChild, KilledWhileDeletingPhotos)
{
    const QString album = qEnvironmentVariable(kChildAlbum);
    if (album.isEmpty())
        GTEST_SKIP() << "run by the killed-delete test only";
    testsupport::CleanState state;
    platform::setProgramFolder(testsupport::builtProgramFolder());
    Glob().KensaKind = QStringLiteral("koji");
    ScriptedMessageSeam seam;
    AlbumSession session;
    session.setTemplateFolder(qEnvironmentVariable(kChildTemplates));
    session.setOpenMode(OpenMode::OpenAlbum);
    ASSERT_EQ(session.openFile(album), AlbumSession::Result::Done) << seam.texts().join("|").toStdString();
    PhotoList& photos = *session.album()->photoList();
    QStringList keys;
    for (const PhotoPtr& p : photos.items())
        keys << p->key();
    testsupport::killAtFaultPoint(qEnvironmentVariable(kChildKillPoint));
    DeletePhotos(photos, keys, nullptr);
    ADD_FAILURE() << "not killed";
}

// The photo list's delete commits the rows of many photos together. A kill before their commit brings every photo
// back whole at the next open (its files were not touched); a kill after it leaves no row without its files. A delete
// that ends takes rows and files away.
TEST_F(SessionIntakeTest, AKilledDeleteLeavesEveryPhotoWithARowWhole)
{
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"})
        camera(QString::fromLatin1(name));
    const struct {
        const char* point;
        bool committed; // the kill came after a commit
    } cases[] = {{"delete.rows", false}, {"delete.committed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        const QString album = state.dir() + QStringLiteral("/%1/Site.qma").arg(QString::fromLatin1(c.point));
        newAlbum(album);
        ASSERT_FALSE(HasFatalFailure());
        const QDir camera(source);
        for (const QString& name : camera.entryList(QDir::Files, QDir::Name))
            ASSERT_TRUE(manager.AddPhotoFromFile(camera.filePath(name)));
        manager.setBinding({});
        session.closeSilently();
        EXPECT_EQ(testsupport::runChildProcess(QStringLiteral("DeleteChild.KilledWhileDeletingPhotos"),
                                               {{QString::fromLatin1(kChildAlbum), album},
                                                {QString::fromLatin1(kChildTemplates), templates},
                                                {QString::fromLatin1(kChildKillPoint), QString::fromLatin1(c.point)}}),
                  QStringLiteral("killed"));
        seam.clear();
        session.setOpenMode(OpenMode::OpenAlbum);
        ASSERT_EQ(session.openFile(album), AlbumSession::Result::Done) << seam.texts().join("|").toStdString();
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join("|").toStdString(); // no photo is missing
        PhotoList& photos = *session.album()->photoList();
        if (c.committed)
            EXPECT_LT(photos.count(), 3);
        else
            EXPECT_EQ(photos.count(), 3);
        QStringList names;
        QStringList stamps;
        for (const PhotoPtr& p : photos.items()) {
            names << p->PhotoFileName();
            stamps << p->StampFileName();
        }
        names.sort();
        stamps.sort();
        EXPECT_EQ(filesIn(photos.PhotoFolder()), names);
        EXPECT_EQ(filesIn(photos.StampFolder()), stamps);

        // Deleting what is left to the end: no row, no file.
        QStringList keys;
        for (const PhotoPtr& p : photos.items())
            keys << p->key();
        EXPECT_EQ(DeletePhotos(photos, keys, nullptr).removed, keys.size());
        EXPECT_EQ(photos.count(), 0);
        EXPECT_EQ(filesIn(photos.PhotoFolder()), QStringList());
        EXPECT_EQ(filesIn(photos.StampFolder()), QStringList());
        reopen(album);
        EXPECT_EQ(session.album()->photoList()->count(), 0);
        session.closeSilently();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Scanners and cameras, against SANE's own "test" backend

namespace photolist_PhotoIntakeTest {

// A SANE configuration that knows only the test backend. SANE reads its configuration folder once per process, so
// the one folder serves every test.
const QString& saneConfigDir()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        fixtures::write(dir.filePath("dll.conf"), "test\n");
        fixtures::write(dir.filePath("test.conf"), "");
        return dir.path();
    }();
    return path;
}

class TwainTest : public IntakeTest {
protected:
    testsupport::EnvVar saneConfig{"SANE_CONFIG_DIR"};

    void SetUp() override
    {
        IntakeTest::SetUp();
        saneConfig.set(QFile::encodeName(saneConfigDir()));
        // The document feeder of the test device gives page after page.
        manager.setScanner(std::make_shared<platform::SaneScanner>(
            QHash<QString, QString>{{"source", "Automatic Document Feeder"}, {"mode", "Color"}}));
    }
};

} // namespace photolist_PhotoIntakeTest
using namespace photolist_PhotoIntakeTest;

TEST_F(TwainTest, TwoPagesGiveTwoPhotosWithTheirFilesAndRows)
{
    manager.setTwainSourceName("test:0");
    ProgressState progress;
    QObject::connect(&progress, &ProgressState::changed, [&progress] {
        if (progress.value() >= 2)
            progress.requestStop();
    });
    const std::shared_ptr<PhotoList> taken = manager.AddPhotoFromTwain("未整理箱", &progress);
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->count(), 2);
    EXPECT_EQ(seam.messages().size(), 0);
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    for (int i = 1; i <= 2; ++i) {
        const PhotoPtr p = taken->IndexItem(i);
        EXPECT_EQ(p->key(), QString("P%1").arg(i, 7, 10, QLatin1Char('0')));
        EXPECT_EQ(p->PhotoFileName(), p->key() + ".JPG");
        EXPECT_EQ(QImageReader(p->PhotoFullPath()).format(), QByteArray("jpeg"));
        EXPECT_EQ(QImage(p->StampFullPath()).size(), QSize(128, 128));
        EXPECT_EQ(p->FolderKey(), "未整理箱");
        EXPECT_EQ(value(p, "撮影年月日"), today);
    }
    EXPECT_EQ(rows(), QStringList({"P0000001.JPG|1|1", "P0000002.JPG|1|2"}));
    EXPECT_EQ(photos.count(), 2);
    EXPECT_FALSE(manager.TwainBusy());
}

TEST_F(TwainTest, AStoredDeviceThatIsGoneIsEmptiedAndTheChooserAsked)
{
    manager.setTwainSourceName("test:9");
    // The chooser is cancelled: the name stays empty and nothing is acquired.
    EXPECT_FALSE(manager.AddPhotoFromTwain("未整理箱"));
    ASSERT_EQ(seam.choices().size(), 1);
    EXPECT_EQ(manager.TwainSourceName(), "");
    EXPECT_GE(seam.choices().first().items.size(), 1);
    EXPECT_TRUE(seam.choices().first().items.first().contains("test:0"));
    EXPECT_EQ(rows(), QStringList());

    // SetTwain offers the devices and stores the one chosen.
    seam.answerChoice(0);
    manager.SetTwain();
    EXPECT_EQ(seam.choices().size(), 2);
    EXPECT_EQ(manager.TwainSourceName(), "test:0");
}

// ---------------------------------------------------------------------------------------------------------------
// Reference drawings and the clipboard export

namespace photolist_PhotoIntakeTest {

struct VectorCase {
    const char* name;
    bool keepHW;
    int height;
    int width;
    QSize expected;
};

class VectorSizes : public IntakeTest, public ::testing::WithParamInterface<VectorCase> {};

const QByteArray kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
<rect x="0" y="0" width="100" height="100" fill="#d01010"/><rect x="100" y="0" width="100" height="100" fill="#1010d0"/>
</svg>)";

} // namespace photolist_PhotoIntakeTest
using namespace photolist_PhotoIntakeTest;

TEST_P(VectorSizes, ReadVectorRasterisesAtTheSizeAskedAndSavesAJpeg)
{
    const VectorCase& c = GetParam();
    const QString drawing = file("plan.svg", kDrawing);
    ASSERT_TRUE(manager.ReadVector(drawing, c.keepHW, c.height, c.width));
    qint32 h = 0;
    qint32 w = 0;
    manager.GetHW(h, w);
    EXPECT_EQ(QSize(w, h), c.expected);
    const QString saved = source + "/plan.jpg";
    ASSERT_TRUE(manager.SaveVector(saved));
    QImageReader reader(saved);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), c.expected);
    EXPECT_TRUE(fixtures::isReddish(image.pixel(image.width() / 4, image.height() / 2)));
    EXPECT_TRUE(fixtures::isBluish(image.pixel(image.width() * 3 / 4, image.height() / 2)));
    EXPECT_EQ(seam.messages().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, VectorSizes,
                         ::testing::Values(VectorCase{"KeepOffBothSizes", false, 90, 60, {60, 90}},
                                           VectorCase{"KeepOnWidthGivesProportionalHeight", true, 999, 500, {500, 250}},
                                           VectorCase{"KeepOnNoWidthKeepsTheDrawingsSize", true, 0, 0, {200, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntakeTest, AnUnreadableDrawingGivesTheBoxAndFalse)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {{"plan.dxf", "0\nSECTION\n"}, {"broken.svg", "<svg"}, {"gone.svg", {}}};
    for (const Case& c : cases) {
        seam.clear();
        const QString path = c.bytes.isNull() ? source + "/" + c.name : file(c.name, c.bytes);
        EXPECT_FALSE(manager.ReadVector(path, true, 0, 0)) << c.name;
        ASSERT_EQ(seam.messages().size(), 1) << c.name;
        EXPECT_TRUE(seam.messages().first().text.startsWith("このファイルは読み込めません。")) << c.name;
        EXPECT_EQ(seam.messages().first().title, "参考図の取込み");
        EXPECT_FALSE(manager.SaveVector(source + "/out.jpg"));
    }
    EXPECT_FALSE(QFileInfo::exists(source + "/out.jpg"));
}

namespace photolist_PhotoIntakeTest {

// `svg` packed as an SVGZ: gzip's header, its bytes in one stored deflate block, their CRC and length.
QByteArray gzipStored(const QByteArray& svg)
{
    QByteArray packed("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    packed += char(1);
    const quint16 length = quint16(svg.size());
    packed += char(length & 0xFF);
    packed += char(length >> 8);
    packed += char(~length & 0xFF);
    packed += char((~length >> 8) & 0xFF);
    packed += svg;
    const auto put32 = [&packed](quint32 v) {
        for (int i = 0; i < 4; ++i)
            packed += char((v >> (8 * i)) & 0xFF);
    };
    put32(quint32(crc32(0, reinterpret_cast<const Bytef*>(svg.constData()), uInt(svg.size()))));
    put32(quint32(svg.size()));
    return packed;
}

} // namespace photolist_PhotoIntakeTest

// A drawing that names another file for its renderer to open - an image not held in the drawing, a style sheet, in
// an SVG or packed as an SVGZ - is refused with the box at once: what it names (a FIFO here) is never opened. A
// drawing that holds a picture itself ("data:") is refused too (its renderer would decode the picture outside the
// one picture reader, unweighed); a drawing of lines alone is drawn.
TEST_F(IntakeTest, ADrawingThatNamesOtherFilesIsRefusedOpeningNothing)
{
    const QString fifo = source + "/held";
    testsupport::makeHostileFile(fifo, testsupport::HostileFile::Fifo, 0);
    const QString head = R"(<?xml version="1.0"?>
)";
    const QString open = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                         R"(width="200" height="100">)";
    const QString image = R"(<image x="0" y="0" width="200" height="100" xlink:href="%1"/></svg>)";
    const QByteArray dot = fixtures::encode(fixtures::twoColourImage(4, 2), "PNG").toBase64();
    const QByteArray byImage = (head + open + image.arg(fifo)).toUtf8();
    const QByteArray byStyle =
        (head + QStringLiteral(R"(<?xml-stylesheet type="text/css" href="%1"?>)").arg(fifo) + open + "</svg>").toUtf8();
    const QString namesOther = QStringLiteral("図面がほかのファイルを参照しています。");
    const QString holdsPicture = QStringLiteral("図面に画像が含まれているため、読み込めません。");
    const QByteArray held = (head + open + image.arg(QStringLiteral("data:image/png;base64,") + dot)).toUtf8();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool drawn;
        QString why;
    };
    const Case cases[] = {
        {"image.svg", byImage, false, namesOther},
        {"style.svg", byStyle, false, namesOther},
        {"image.svgz", gzipStored(byImage), false, namesOther},
        {"style.svgz", gzipStored(byStyle), false, namesOther},
        {"held.svg", held, false, holdsPicture},
        {"held.svgz", gzipStored(held), false, holdsPicture},
        {"lines.svg", (head + open + R"(<rect x="10" y="10" width="50" height="20" fill="red"/></svg>)").toUtf8(),
         true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        const QString path = file(c.name, c.bytes);
        testsupport::expectReturnsPromptly(fifo, [&] { EXPECT_EQ(manager.ReadVector(path, true, 0, 0), c.drawn); });
        if (c.drawn) {
            EXPECT_EQ(seam.messages().size(), 0);
            continue;
        }
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages().first().text, QStringLiteral("このファイルは読み込めません。\r\n") + c.why);
        EXPECT_EQ(seam.messages().first().title, "参考図の取込み");
    }
}

TEST_F(IntakeTest, ExportPhotoToClipboardIsTrueOnceTheWindowWasShown)
{
    const PhotoPtr p = manager.AddPhotoFromFile(jpeg("site.jpg"));
    ASSERT_TRUE(p);
    p->propertyList()->Item("写真タイトル")->setValue("基礎配筋");
    EXPECT_FALSE(manager.ExportPhotoToClipboard(*p)); // no window handed in
    QStringList shown;
    manager.setClipboardExportWindow([&shown](const QString& path, const QString& title) {
        shown << QFileInfo(path).fileName() + "|" + title;
        return true;
    });
    EXPECT_TRUE(manager.ExportPhotoToClipboard(*p));
    EXPECT_EQ(shown, QStringList({"P0000001.JPG|基礎配筋"}));
}

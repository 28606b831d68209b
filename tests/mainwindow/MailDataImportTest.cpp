// The import of mail data: a received mail's listing (PHOTO.HTML) with its photo and drawing files made in each
// test, read by the album listing reader and taken into the album of the folder tree fixture (rows in the fake
// store, files on disk).
#include "TreeDropFixture.h"

#include "album/AlbumDatabaseDrafts.h"
#include "mainwindow/AlbumImportCommand.h"
#include "mainwindow/MailDataImport.h"
#include "photolist/OutsidePhoto.h"

#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstring>

namespace mainwindow_MailDataImportTest {

using testsupport::ListingPhoto;

class MailDataImportTest : public TreeDropTest {
protected:
    QString mail; // the mail data's folder, ending with "/"

    void SetUp() override
    {
        TreeDropTest::SetUp();
        mail = state.dir() + QStringLiteral("/mail/");
        ASSERT_TRUE(QDir().mkpath(mail));
        store.log.clear();
    }

    TreeImportContext context(const QString& edition = QStringLiteral("0"))
    {
        TreeImportContext c = pane->importContext();
        c.editionCode = edition;
        return c;
    }

    // A camera JPEG in the mail's folder.
    void picture(const QString& name) { fixtures::writeImage(mail + name, fixtures::twoColourImage(400, 300), "JPEG"); }

    // A listed photo: its file name, a title and the further attributes given.
    static ListingPhoto listed(const QString& file, const ListingPhoto& more = {})
    {
        return ListingPhoto{{"写真ファイル名", file}, {"写真タイトル", "題" + file}} + more;
    }

    // The listing written as the mail carries it, read and imported.
    MailImportOutcome run(const QList<ListingPhoto>& photosListed, const QString& edition = QStringLiteral("0"))
    {
        const QString path = mail + QStringLiteral("PHOTO.HTML");
        testsupport::writeCp932(path, testsupport::albumListing(photosListed));
        CountingSink window;
        const MailImportOutcome outcome = ImportMailDataFile(context(edition), path, window);
        EXPECT_EQ(window.begun, window.ended);
        return outcome;
    }

    // PListNo of the photo with that key in its box.
    qint32 listNumber(const QString& key) const
    {
        const PhotoPtr p = photos.Item(key);
        return p ? store.rows.placement.value(p->PhotoFileName()).second : -1;
    }

    // Every file of a folder of the album, staged ones too.
    QStringList allFilesIn(const QString& sub) const
    {
        return QDir(files + sub).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// Three imports give three new top-level boxes: the name without a number, then 1, then 2.
TEST_F(MailDataImportTest, EachImportMakesTheNextBox)
{
    picture("a.jpg");
    const QStringList expected = {"インポートHTMLフォルダ", "インポートHTMLフォルダ1", "インポートHTMLフォルダ2"};
    for (int i = 0; i < 3; ++i) {
        const MailImportOutcome outcome = run({listed("a.jpg")});
        EXPECT_TRUE(outcome.completed);
        ASSERT_EQ(outcome.folder, expected.at(i));
        const FolderListPtr box = root.SearchFolder(expected.at(i));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->FolderType(), FolderType::User);
        EXPECT_TRUE(store.rows.folders.contains(box->FolNumber()));
        EXPECT_EQ(store.rows.folders.value(box->FolNumber()).ParentNo, -1);
        EXPECT_TRUE(node(expected.at(i)));
        EXPECT_EQ(keysIn(expected.at(i)), QStringList{QStringLiteral("P%1").arg(i + 1, 7, 10, QLatin1Char('0'))});
    }
    EXPECT_EQ(MailImportFolderName(0), expected.at(0));
    EXPECT_EQ(MailImportFolderName(2), expected.at(2));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('/').toStdString();
}

// The photos take the listing's order as their list numbers, their values where the album has the key, their own
// extension and a thumbnail; the listing's file name is not kept.
TEST_F(MailDataImportTest, PhotosComeInTheListingsOrderWithTheirValues)
{
    for (const char* f : {"c.jpg", "a.JPG", "b.jpeg"})
        picture(QString::fromUtf8(f));
    const MailImportOutcome outcome =
        run({listed("c.jpg", {{"工種", "舗装工"}, {"撮影者", "山田"}}), listed("a.JPG"), listed("b.jpeg")});
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.imported, 3);
    const QString box = MailImportFolderName(0);
    EXPECT_EQ(keysIn(box), (QStringList{"P0000001", "P0000002", "P0000003"}));
    EXPECT_EQ(listNumber("P0000001"), 1);
    EXPECT_EQ(listNumber("P0000002"), 2);
    EXPECT_EQ(listNumber("P0000003"), 3);
    EXPECT_EQ(store.rows.placement.value("P0000001.jpg").first, root.SearchFolder(box)->FolNumber());

    const PhotoPtr first = photos.Item("P0000001");
    EXPECT_EQ(value(first, "写真ファイル名"), QStringLiteral("P0000001.jpg"));
    EXPECT_EQ(value(first, "写真タイトル"), QStringLiteral("題c.jpg"));
    EXPECT_EQ(value(first, "工種"), QStringLiteral("舗装工"));
    EXPECT_EQ(value(first, "撮影者"), QStringLiteral("<none>")); // the album has no such item
    EXPECT_EQ(value(photos.Item("P0000002"), "写真タイトル"), QStringLiteral("題a.JPG"));
    EXPECT_EQ(filesIn("Photo"), (QStringList{"P0000001.jpg", "P0000002.JPG", "P0000003.jpeg"}));
    EXPECT_EQ(testsupport::readFile(files + "Photo/P0000002.JPG"), testsupport::readFile(mail + "a.JPG"));
    EXPECT_EQ(filesIn("Stamp"), (QStringList{"P0000001.BMP", "P0000002.BMP", "P0000003.BMP"}));
    const QSize stamp = QImageReader(files + "Stamp/P0000001.BMP").size();
    EXPECT_EQ(qMax(stamp.width(), stamp.height()), 85);
}

// Outside the customer edition the drawing items are plain values: copied where the album has the key, no drawing
// file copied, no drawing made and no drawing row written.
TEST_F(MailDataImportTest, OutsideTheCustomerEditionDrawingItemsAreValuesOnly)
{
    picture("a.jpg");
    testsupport::writeFile(mail + "plan.pdf", "plan");
    testsupport::writeFile(mail + "side.jpg", "side");
    const ListingPhoto drawings = {{"記録形式001", "PDF"},          {"参考図ファイル名001", "plan.pdf"},
                                   {"参考図タイトル001", "平面図"}, {"記録形式002", "JPG"},
                                   {"参考図ファイル名002", "side.jpg"}};
    for (const char* edition : {"0", "2"}) {
        SCOPED_TRACE(edition);
        const MailImportOutcome outcome = run({listed("a.jpg", drawings)}, QString::fromUtf8(edition));
        ASSERT_EQ(outcome.imported, 1);
        const PhotoPtr p = photos.IndexItem(photos.count());
        EXPECT_EQ(value(p, "参考図ファイル名001"), QStringLiteral("plan.pdf"));
        EXPECT_EQ(value(p, "記録形式001"), QStringLiteral("PDF"));
        EXPECT_EQ(value(p, "参考図タイトル001"), QStringLiteral("平面図"));
        EXPECT_EQ(value(p, "参考図ファイル名002"), QStringLiteral("<none>"));
    }
    EXPECT_EQ(photos.draftList()->count(), 0);
    EXPECT_TRUE(allFilesIn("Draft").isEmpty());
    EXPECT_TRUE(store.rows.draftRows.isEmpty());
}

// The customer edition copies every drawing the listing names as a new drawing of the album, makes the further
// drawing items right after the ones before, and writes one row per drawing.
TEST_F(MailDataImportTest, TheCustomerEditionTakesTheDrawings)
{
    picture("a.jpg");
    testsupport::writeFile(mail + "plan.pdf", "plan");
    testsupport::writeFile(mail + "side.jpg", "side");
    const MailImportOutcome outcome =
        run({listed("a.jpg", {{"記録形式001", "PDF"},
                              {"参考図ファイル名001", "plan.pdf"},
                              {"参考図タイトル001", "平面図"},
                              {"記録形式002", "JPG"},
                              {"参考図ファイル名002", "side.jpg"},
                              {"参考図タイトル002", "側面図"}})},
            QStringLiteral("11"));
    ASSERT_EQ(outcome.imported, 1);
    const PhotoPtr p = photos.Item("P0000001");
    const std::pair<const char*, const char*> values[] = {
        {"参考図ファイル名001", "D0000001.pdf"}, {"記録形式001", "PDF"},        {"参考図タイトル001", "平面図"},
        {"参考図ファイル名002", "D0000002.jpg"}, {"記録形式002", "JPG"},        {"参考図タイトル002", "側面図"},
    };
    for (const auto& [key, expected] : values)
        EXPECT_EQ(value(p, key), QString::fromUtf8(expected)) << key;
    const PropertyList& items = *p->propertyList();
    for (const char* stem : {"記録形式", "参考図ファイル名", "参考図タイトル"}) {
        const QString s = QString::fromUtf8(stem);
        EXPECT_EQ(items.GetIndex(items.Item(s + "002")), items.GetIndex(items.Item(s + "001")) + 1) << stem;
        EXPECT_EQ(items.Item(s + "002")->Caption(), s + "2") << stem;
    }
    EXPECT_EQ(photos.draftList()->count(), 2);
    EXPECT_EQ(filesIn("Draft"), (QStringList{"D0000001.pdf", "D0000002.jpg"}));
    EXPECT_EQ(testsupport::readFile(files + "Draft/D0000002.jpg"), QByteArray("side"));
    ASSERT_EQ(store.rows.draftRows.size(), 2);
    EXPECT_EQ(store.rows.draftRows.at(0).DraftFileName, QStringLiteral("D0000001.pdf"));
    EXPECT_EQ(store.rows.draftRows.at(1).DCol.at(3), QStringLiteral("側面図"));
}

// In the customer edition a missing photo or drawing file ends the import before anything is made.
TEST_F(MailDataImportTest, TheCustomerEditionNeedsEveryFile)
{
    picture("a.jpg");
    testsupport::writeFile(mail + "plan.pdf", "plan");
    struct Case {
        ListingPhoto second;
        const char* missing;
    };
    const Case cases[] = {
        {listed("gone.jpg"), "gone.jpg"},
        {listed("a.jpg", {{"記録形式001", "PDF"}, {"参考図ファイル名001", "lost.pdf"}}), "lost.pdf"},
    };
    const int folderRows = int(store.rows.folders.size());
    for (const Case& c : cases) {
        seam.clear();
        const MailImportOutcome outcome = run({listed("a.jpg"), c.second}, QStringLiteral("12"));
        EXPECT_FALSE(outcome.completed) << c.missing;
        EXPECT_EQ(seam.texts(),
                  QStringList{MissingMailFileText(QDir::toNativeSeparators(mail + QString::fromUtf8(c.missing)))});
        EXPECT_EQ(seam.texts().value(0).section('\r', 0, 0), QStringLiteral("アルバムIMPORTエラー（ファイルが存在しません。）"));
    }
    EXPECT_EQ(photos.count(), 0);
    EXPECT_EQ(int(store.rows.folders.size()), folderRows);
    EXPECT_FALSE(root.IsExists(MailImportFolderName(0)));
    EXPECT_TRUE(filesIn("Photo").isEmpty());
}

// Names from the listing are followed only as bare file names inside the mail's folder with a plain extension, and
// only for a type the album takes; such photos are reported in one message and skipped, the others are taken.
TEST_F(MailDataImportTest, PhotosWhoseNamesCannotBeTakenAreReportedOnceAndSkipped)
{
    picture("good.jpg");
    picture("next.jpg");
    picture("shot.png");
    testsupport::writeFile(state.dir() + "/secret.jpg", "x");
    testsupport::writeFile(mail + "plan.pdf", "plan");
    QFile::link(state.dir() + "/secret.jpg", mail + "link.jpg");
    const std::pair<ListingPhoto, QString> refused[] = {
        {listed("../secret.jpg"), "../secret.jpg（ファイル名が正しくありません）"},
        {listed("..\\secret.jpg"), "..\\secret.jpg（ファイル名が正しくありません）"},
        {listed("sub/good.jpg"), "sub/good.jpg（ファイル名が正しくありません）"},
        {listed(mail + "good.jpg"), mail + "good.jpg（ファイル名が正しくありません）"},
        {listed("link.jpg"), "link.jpg（ファイル名が正しくありません）"},
        {listed("good.j pg"), "good.j pg（ファイル名が正しくありません）"},
        {listed("good.toolong"), "good.toolong（ファイル名が正しくありません）"},
        {listed("good"), "good（ファイル名が正しくありません）"},
        {listed(""), "（ファイル名が正しくありません）"},
        // Control characters are shown as text: a name ending in a line break, holding one or made of one, is that
        // name (a listing's lines end with CR LF alone).
        {listed("good.jpg\r"), "good.jpg\\r（ファイル名が正しくありません）"},
        {listed("\r"), "\\r（ファイル名が正しくありません）"},
        {listed("good.jpg\n"), "good.jpg\\n（ファイル名が正しくありません）"},
        {listed("go\nod.jpg"), "go\\nod.jpg（ファイル名が正しくありません）"},
        {listed("\n"), "\\n（ファイル名が正しくありません）"},
        {listed(QStringLiteral("a\tb") + QChar(0x01) + QChar(0x0B) + QStringLiteral(".jpg")),
         "a\\tbU+0001U+000B.jpg（ファイル名が正しくありません）"},
        {listed("shot.png"), "shot.png（取り込めないファイル形式です）"}, // not a type of a public-works album
        {listed("gone.jpg"), "gone.jpg（ファイルがありません）"},
    };
    // The customer edition follows drawing names too.
    const ListingPhoto outsideDrawing = listed("good.jpg", {{"記録形式001", "PDF"}, {"参考図ファイル名001", "../plan.pdf"}});
    struct Run {
        const char* edition;
        QList<ListingPhoto> listing;
        QStringList reported;
    };
    Run runs[] = {{"0", {}, {}}, {"11", {outsideDrawing}, {"../plan.pdf（ファイル名が正しくありません）"}}};
    runs[0].listing << listed("good.jpg");
    for (const auto& [entry, reason] : refused) {
        runs[0].listing << entry;
        runs[0].reported << reason;
    }
    runs[0].listing << listed("next.jpg");
    runs[1].listing << listed("next.jpg");
    for (const Run& r : runs) {
        SCOPED_TRACE(r.edition);
        seam.clear();
        const int before = photos.count();
        const MailImportOutcome outcome = run(r.listing, QString::fromUtf8(r.edition));
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.refused, r.reported);
        EXPECT_EQ(seam.texts(), QStringList{RefusedOutsidePhotosText(r.reported)});
        // The photos beside them are taken, numbered one after the other in their box.
        const QStringList taken = keysIn(outcome.folder);
        ASSERT_EQ(taken.size(), photos.count() - before);
        for (int i = 0; i < taken.size(); ++i)
            EXPECT_EQ(listNumber(taken.at(i)), i + 1);
        EXPECT_EQ(value(photos.Item(taken.last()), "写真タイトル"), QStringLiteral("題next.jpg"));
    }
    EXPECT_EQ(photos.count(), 3);
    EXPECT_EQ(photos.draftList()->count(), 0);
    EXPECT_TRUE(allFilesIn("Draft").isEmpty());
    EXPECT_EQ(filesIn("Photo").size(), 3);
}

// The listing's folder is its own: a listing reached through a folder that is a symbolic link to a folder elsewhere
// has its photos refused as a linked file is, and nothing of that folder is taken into the album.
TEST_F(MailDataImportTest, PhotosOfALinkedListingFolderAreRefusedAsLinkedFilesAre)
{
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere/");
    fixtures::writeImage(elsewhere + "good.jpg", fixtures::twoColourImage(400, 300), "JPEG");
    testsupport::writeCp932(elsewhere + QStringLiteral("PHOTO.HTML"), testsupport::albumListing({listed("good.jpg")}));
    const QString linked = state.dir() + QStringLiteral("/received");
    ASSERT_TRUE(QFile::link(QDir::cleanPath(elsewhere), linked));
    CountingSink window;
    const MailImportOutcome outcome = ImportMailDataFile(context(), linked + QStringLiteral("/PHOTO.HTML"), window);
    const QStringList reported{QStringLiteral("good.jpg（ファイル名が正しくありません）")};
    EXPECT_EQ(outcome.refused, reported);
    EXPECT_EQ(seam.texts(), QStringList{RefusedOutsidePhotosText(reported)});
    EXPECT_EQ(photos.count(), 0);
    EXPECT_TRUE(allFilesIn("Photo").isEmpty());
}

// A photo whose rows cannot be written leaves nothing behind: no list entry, row, copy, thumbnail or drawing, nor a
// staged file. The import ends after one message; a photo taken before stays whole.
TEST_F(MailDataImportTest, APhotoWhoseRowsFailIsAbsentWithItsFiles)
{
    picture("a.jpg");
    picture("b.jpg");
    testsupport::writeFile(mail + "plan.pdf", "plan");
    const ListingPhoto withDrawing = {{"記録形式001", "PDF"}, {"参考図ファイル名001", "plan.pdf"}};
    struct Case {
        const char* routine; // fails from the photo's first row write on
        int photo;           // the photo it fails for (1 or 2)
        int messages;        // the real store's insert routines show their own box; the fake shows none
        int kept;            // photos that stay: those before it, committed in their batch
    };
    // The rows are committed a batch at a time: a commit that fails from photo 2 on fails the batch's commit too,
    // so photo 1 does not stay either (and its box is the second).
    const Case cases[] = {{"AddPhotoData", 1, 0, 0}, {"UpdatePhotoFolderData", 1, 1, 0}, {"InsertDraftRow", 1, 0, 0},
                          {"CommitTrans", 1, 1, 0},  {"AddPhotoData", 2, 0, 1},          {"CommitTrans", 2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.routine) + " photo " + std::to_string(c.photo));
        seam.clear();
        const int before = photos.count();
        const int drawingsBefore = photos.draftList()->count();
        const QStringList photoFiles = allFilesIn("Photo");
        const QStringList stampFiles = allFilesIn("Stamp");
        const QStringList drawingFiles = allFilesIn("Draft");
        const auto rowsBefore = store.rows.photos;
        const auto drawingRowsBefore = store.rows.draftRows.size();
        int writes = 0;
        store.onPhotoWrite = [&](int) {
            if (++writes == 2 * c.photo - 1)
                store.failIn = QString::fromUtf8(c.routine);
        };
        const MailImportOutcome outcome =
            run({listed("a.jpg", withDrawing), listed("b.jpg", withDrawing)}, QStringLiteral("11"));
        store.onPhotoWrite = {};
        store.failIn.clear();
        EXPECT_FALSE(outcome.completed);
        const int kept = c.kept;
        EXPECT_EQ(outcome.imported, kept);
        EXPECT_EQ(photos.count(), before + kept);
        EXPECT_EQ(photos.draftList()->count(), drawingsBefore + kept);
        EXPECT_EQ(store.rows.photos.size(), rowsBefore.size() + kept);
        EXPECT_EQ(store.rows.draftRows.size(), drawingRowsBefore + kept);
        EXPECT_EQ(allFilesIn("Photo").size(), photoFiles.size() + kept);
        EXPECT_EQ(allFilesIn("Stamp").size(), stampFiles.size() + kept);
        EXPECT_EQ(allFilesIn("Draft").size(), drawingFiles.size() + kept);
        // Every file there belongs to a photo or drawing of the album.
        for (const QString& f : allFilesIn("Photo"))
            EXPECT_TRUE(store.rows.photos.contains(f)) << f.toStdString();
        EXPECT_EQ(seam.texts().size(), c.messages) << seam.texts().join('/').toStdString();
        EXPECT_EQ(keysIn(outcome.folder).size(), kept);
    }
}

// A photo whose file cannot take its name (a folder stands there) is left out, and the message says why, naming the
// file.
TEST_F(MailDataImportTest, APhotoWhoseFileCannotTakeItsNameSaysWhy)
{
    picture("a.jpg");
    ASSERT_TRUE(QDir().mkpath(files + "Photo/P0000001.jpg"));
    const auto rowsBefore = store.rows.photos.size();
    const MailImportOutcome outcome = run({listed("a.jpg")});
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_EQ(store.rows.photos.size(), rowsBefore);
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join('/').toStdString();
    const QString why = seam.texts().first();
    EXPECT_TRUE(why.startsWith(QStringLiteral("パス名が無効です。\r\n"))) << why.toStdString();
    EXPECT_TRUE(why.endsWith(QStringLiteral("Photo/P0000001.jpg : ファイルを保存できません。(")
                             + QString::fromLocal8Bit(std::strerror(EISDIR)) + QLatin1Char(')')))
        << why.toStdString();
}

// A listing the reader refuses ends the command after the reader's messages, before the window opens.
TEST_F(MailDataImportTest, AListingTheReaderRefusesChangesNothing)
{
    const QString path = mail + QStringLiteral("PHOTO.HTML");
    testsupport::writeCp932(path, QStringLiteral("<HTML>\r\n<TITLE>Other\r\n<P>\r\n<IMG SRC=\"a.jpg\">\r\n"));
    CountingSink window;
    const MailImportOutcome outcome = ImportMailDataFile(context(), path, window);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(window.begun, 0);
    EXPECT_EQ(seam.texts().value(0), QStringLiteral("ファイル形式が違います"));
    EXPECT_FALSE(root.IsExists(MailImportFolderName(0)));
    EXPECT_EQ(photos.count(), 0);
}

// A stop keeps the photos taken before it.
TEST_F(MailDataImportTest, AStoppedImportKeepsThePhotosTakenBefore)
{
    picture("a.jpg");
    picture("b.jpg");
    const QString path = mail + QStringLiteral("PHOTO.HTML");
    testsupport::writeCp932(path, testsupport::albumListing({listed("a.jpg"), listed("b.jpg")}));
    CountingSink window;
    // The stop is asked for while the first photo's row is written; Yes ends the import before the second.
    store.onPhotoWrite = [&](int) { window.state.requestStop(); };
    seam.answer(MsgResult::Yes);
    const MailImportOutcome outcome = ImportMailDataFile(context(), path, window);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_EQ(keysIn(MailImportFolderName(0)), QStringList{"P0000001"});
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("中止してもよろしいですか？")});
}

} // namespace mainwindow_MailDataImportTest
using namespace mainwindow_MailDataImportTest;

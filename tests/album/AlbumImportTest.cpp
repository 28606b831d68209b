// The import of another album: two albums made on disk with the album-file fixture, the other one closed again, its
// rows and files then taken into the open one.
#include "AlbumImportFixture.h"

#include "album/AlbumTrust.h"

#include <QElapsedTimer>
#include <QFile>

#include <functional>

#include <sys/stat.h>

using namespace albumfile;

namespace {

using AlbumImportTest = albumimport::AlbumImportTest;

// Each header version is tried in turn against the same two albums. The other album's file is
// written as 15.1.0. Headers at 14.0.0, 15.3.2 and 16.0.1 are taken. 13.9.9, 17.0.0, an empty text
// and "x.1" are refused, each with the single old-version message under the refusal title.
TEST_F(AlbumImportTest, TakesTheSameOrOneOrTwoOlderMajorVersionsAndRefusesOthersUnchanged)
{
    // The other album holds one photo with its files, outside any box, so each accepted case adds
    // exactly one photo.
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    makeOpen();
    struct Case {
        const char* version;
        bool accepted;
    };
    const Case cases[] = {{"14.0.0", true}, {"15.3.2", true}, {"16.0.1", true},
                          {"13.9.9", false}, {"17.0.0", false}, {"", false}, {"x.1", false}};
    for (const Case& c : cases) {
        const QString at = QString::fromLatin1(c.version);
        // The message seam is cleared per case, so the one-message check on a refusal counts only
        // this import's message and not those of earlier cases.
        seam.clear();
        // Accepted cases add a photo each time, so the snapshot is taken fresh per case. A refused
        // case must leave the album equal to it.
        const QStringList before = snapshot();
        const AlbumImport::Result r = import(header(at));
        // Accepted or refused, no FOLDERT2, PHOTOT2 or DRAFTT2 may be left linked on the open
        // album's connection once the call returns.
        EXPECT_FALSE(linked()) << at.toStdString();
        if (c.accepted) {
            EXPECT_EQ(r.outcome, AlbumImport::Outcome::Imported) << at.toStdString();
            EXPECT_EQ(r.photos, 1) << at.toStdString();
            // An accepted import shows no message at all.
            EXPECT_TRUE(seam.texts().isEmpty()) << at.toStdString();
        } else {
            EXPECT_EQ(r.outcome, AlbumImport::Outcome::Refused) << at.toStdString();
            ASSERT_EQ(seam.messages().size(), 1) << at.toStdString();
            EXPECT_EQ(seam.messages()[0].text, AlbumImport::OldVersionText());
            EXPECT_EQ(seam.messages()[0].title, AlbumImport::RefusalTitle());
            EXPECT_EQ(snapshot(), before) << at.toStdString();
        }
    }
}

// A header at an accepted version but naming a template other than kTemplateName is refused. Only
// the other-standard text is shown, and the album is left as it was.
TEST_F(AlbumImportTest, AnotherStandardIsRefusedUnchanged)
{
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    makeOpen();
    const QStringList before = snapshot();
    const AlbumImport::Result r = import(header(QStringLiteral("16.0.0"), QStringLiteral("別の基準")));
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Refused);
    ASSERT_EQ(seam.texts(), QStringList{AlbumImport::OtherStandardText()});
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(linked());
}

// For a general album (the .qmb names), the template copy in the other album's files folder must
// match the one in the template folder. The changed copy comes first, so the refusal is checked
// while the open album still has no photo, and the matching copy is then taken.
TEST_F(AlbumImportTest, AGeneralAlbumNeedsTheSameTemplateCopy)
{
    // generalAlbum and both file names are set before makeOther and makeOpen, because those create
    // the albums on disk from them.
    generalAlbum = true;
    otherFile = state.dir() + QStringLiteral("/他現場/Other.qmb");
    albumFile = state.dir() + QStringLiteral("/現場/Album.qmb");
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    makeOpen();
    const QByteArray text = testsupport::readFile(templateFolder + kTemplateName);
    const QString copy = filesFolderOf(otherFile) + kTemplateName;
    QByteArray changed = text;
    // Replacing the last '>' with a space keeps the byte count. Only a comparison of the text, not
    // of the size, can tell this copy apart.
    changed[changed.lastIndexOf('>')] = ' '; // the same length, another text
    struct Case {
        QByteArray copy;
        bool accepted;
    };
    for (const Case& c : {Case{changed, false}, Case{text, true}}) {
        // The copy is overwritten in the other album's files folder before each import. The
        // template folder's file stays as it is.
        testsupport::writeFile(copy, c.copy);
        seam.clear();
        const AlbumImport::Result r = import(header(QStringLiteral("16.0.0")));
        EXPECT_EQ(r.outcome, c.accepted ? AlbumImport::Outcome::Imported : AlbumImport::Outcome::Refused);
        EXPECT_EQ(seam.texts(), c.accepted ? QStringList{} : QStringList{AlbumImport::OtherTemplateText()});
        // The refusal adds nothing, and the accepted pass brings the one photo, so the count reads
        // 0 and then 1.
        EXPECT_EQ(open.photoList()->count(), c.accepted ? 1 : 0);
    }
}

// CheckImportTemplateIFile is called directly. Two files count as the same only when the file
// name, the length and the bytes all match, and the check shows no message either way.
TEST(AlbumImportTemplateFiles, SameNameLengthAndTextOnly)
{
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    const QString a = state.dir() + QStringLiteral("/a/T.xml");
    const QString b = state.dir() + QStringLiteral("/b/T.xml");
    const QString c = state.dir() + QStringLiteral("/c/U.xml");
    struct Case {
        QByteArray first, second;
        QString secondPath;
        bool same;
    };
    // The cases are worked as follows. The first is identical. The second differs in one character
    // at equal length. The third differs in length. The fourth has equal bytes under the other
    // name U.xml.
    const Case cases[] = {
        {"<T>1</T>", "<T>1</T>", b, true},
        {"<T>1</T>", "<T>2</T>", b, false},   // same length, other text
        {"<T>1</T>", "<T>12</T>", b, false},  // other length
        {"<T>1</T>", "<T>1</T>", c, false},   // other name
    };
    for (const Case& k : cases) {
        testsupport::writeFile(a, k.first);
        testsupport::writeFile(k.secondPath, k.second);
        // Each case rewrites a and its own second path. The fourth case compares against c, so b's
        // leftover text from the third case plays no part.
        EXPECT_EQ(AlbumImport::CheckImportTemplateIFile(a, k.secondPath), k.same) << k.second.constData();
    }
    // None of the four comparisons, whether same or not, may show a message.
    EXPECT_TRUE(seam.texts().isEmpty());
}

// Boxes are matched by their path from the top. The other album's A\B meets the open album's A\B
// and is reused, while C and C\D are new. Imported photos follow the album's own in each box.
TEST_F(AlbumImportTest, BoxesMergeByPathAndPhotosFollowTheAlbumsOwn)
{
    makeOther([this](Album& other) {
        FolderListPtr a = addFolder(other, nullptr, QStringLiteral("A"));
        FolderListPtr b = addFolder(other, a.get(), QStringLiteral("B"));
        FolderListPtr c = addFolder(other, nullptr, QStringLiteral("C"));
        addFolder(other, c.get(), QStringLiteral("D"));
        addPhotoWithFiles(other, b, {{QStringLiteral("写真タイトル"), QStringLiteral("他B1")}});
        addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("他未整理")}});
        addPhotoWithFiles(other, b, {{QStringLiteral("写真タイトル"), QStringLiteral("他B2")}});
    });
    makeOpen();
    FolderListPtr a = addFolder(open, nullptr, QStringLiteral("A"));
    FolderListPtr b = addFolder(open, a.get(), QStringLiteral("B"));
    addPhotoWithFiles(open, b, {{QStringLiteral("写真タイトル"), QStringLiteral("自B1")}});
    addPhotoWithFiles(open, b, {{QStringLiteral("写真タイトル"), QStringLiteral("自B2")}});
    addPhotoWithFiles(open, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("自未整理")}});
    // This is the largest FolderNo before the import. The new boxes must take the next numbers:
    // largest+1 for C and largest+2 for D.
    const qint32 largest = GetMaxValue(db(), QStringLiteral("FOLDERT"), {}, QStringLiteral("FolderNo"));

    const AlbumImport::Result r = import(header());
    ASSERT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(r.photos, 3);
    // Two boxes are added. POrder 3 puts C one past the largest POrder among the top-level boxes,
    // and D gets 1 as the first child under ParentNo largest+1.
    EXPECT_EQ(r.folders, 2); // C and C\D; A and A\B are the album's own
    EXPECT_FALSE(linked());

    // One row per path; the new boxes are "User" boxes after the largest number, each after its siblings.
    EXPECT_EQ(column(QStringLiteral("SELECT FolderMei, FolderType, ParentNo, POrder FROM FOLDERT WHERE FolderNo>?"),
                     {largest}),
              (QStringList{QStringLiteral("C|User|-1|3"), QStringLiteral("D|User|%1|1").arg(largest + 1)}));
    // A single B row means the other album's A\B was merged into the existing box, not copied as a
    // second one.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM FOLDERT WHERE FolderMei='B'")), QStringList{"1"});
    ASSERT_TRUE(open.folderList()->SearchFolder(QStringLiteral("C\\D")));
    // The in-memory folder tree also holds the new path C\D, carrying the row's number.
    EXPECT_EQ(open.folderList()->SearchFolder(QStringLiteral("C\\D"))->FolNumber(), largest + 2);

    // A\B: the album's photos first, then the imported ones in the other album's order; the unsorted photo after
    // the album's own unsorted photo.
    EXPECT_EQ(column(QStringLiteral("SELECT PCol10, PListNo FROM PHOTOT WHERE FolderNo=? ORDER BY PListNo"),
                     {b->FolNumber()}),
              (QStringList{"自B1|1", "自B2|2", "他B1|3", "他B2|4"}));
    // FolderNo 1 holds the unsorted photos. The imported one gets PListNo 2, after the album's
    // own.
    EXPECT_EQ(column(QStringLiteral("SELECT PCol10, PListNo FROM PHOTOT WHERE FolderNo=1 ORDER BY PListNo")),
              (QStringList{"自未整理|1", "他未整理|2"}));
    // The photo list order differs from PListNo. Imported photos are appended after all three of
    // the album's own, in the other album's order (B1, unsorted, B2), each carrying its box path
    // as FolderKey.
    QStringList keys;
    for (const PhotoPtr& p : *open.photoList())
        keys << attribute(p, QStringLiteral("写真タイトル")) + QLatin1Char('|') + p->FolderKey();
    EXPECT_EQ(keys, (QStringList{"自B1|A\\B", "自B2|A\\B", "自未整理|未整理箱", "他B1|A\\B", "他未整理|未整理箱",
                                 "他B2|A\\B"}));
}

// Imported photos are renumbered after the open album's largest PhotoNo. PhotoFileName, PCol1 and
// the file-name item follow the new number but keep each file's own extension. The digest mark and
// the DIGESTT rows are not carried over.
TEST_F(AlbumImportTest, NumbersFollowTheLargestAndTheFileNameItemFollows)
{
    makeOther([this](Album& other) {
        addPhotoWithFiles(other, nullptr, {{QStringLiteral("ダイジェスト対象"), kYes},
                                           {QStringLiteral("写真タイトル"), QStringLiteral("一")}});
        PhotoPtr png = addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("二")}});
        // A photo kept under its own extension.
        const QString pngName = png->key() + QStringLiteral(".png");
        // The second photo's file is renamed to .png and its row updated to match. The import must
        // take the extension from the stored name: P0000002.png becomes P0000122.png.
        QFile::rename(png->PhotoFullPath(), png->PhotoFolder() + pngName);
        other.database()->execute(QStringLiteral("UPDATE PHOTOT SET PhotoFileName=?, PCol1=? WHERE PhotoNo=2"),
                                  {pngName, pngName});
        // Photo 1 is marked with DigestFlg -1 and given a DIGESTT row. After the import, the
        // expected row shows DigestFlg 0 and DIGESTT is empty.
        other.database()->execute(QStringLiteral("UPDATE PHOTOT SET DigestFlg=-1 WHERE PhotoNo=1"));
        AddDigestData(*other.database(), 1);
    });
    makeOpen();
    // The 120 photos are added in one transaction, so the imported numbers must start at 121.
    ASSERT_TRUE(open.store()->BeginTrans());
    for (int i = 0; i < 120; ++i)
        addPhoto(open, nullptr, {});
    ASSERT_TRUE(open.store()->CommitTrans());
    const QString files = filesFolderOf(albumFile);

    const AlbumImport::Result r = import(header());
    ASSERT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT PhotoNo, PhotoFileName, PCol1, DigestFlg, PCol4, PCol10 FROM PHOTOT "
                                    "WHERE PhotoNo>120 ORDER BY PhotoNo")),
              (QStringList{"121|P0000121.JPG|P0000121.JPG|0|する|一", "122|P0000122.png|P0000122.png|0|しない|二"}));
    EXPECT_TRUE(column(QStringLiteral("SELECT * FROM DIGESTT")).isEmpty());

    const PhotoPtr first = open.photoList()->Item(QStringLiteral("P0000121"));
    const PhotoPtr second = open.photoList()->Item(QStringLiteral("P0000122"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(attribute(first, kPhotoFileNameKey), QStringLiteral("P0000121.JPG"));
    EXPECT_EQ(attribute(second, kPhotoFileNameKey), QStringLiteral("P0000122.png"));
    // The item ダイジェスト対象 keeps its value even though the row's DigestFlg was reset.
    EXPECT_EQ(attribute(first, QStringLiteral("ダイジェスト対象")), kYes);
    // The stamp name follows the new number with the .BMP extension.
    EXPECT_EQ(first->StampFileName(), QStringLiteral("P0000121.BMP"));
    // The file bytes still name the other album's P0000001 and P0000002. This shows they were
    // copied under the new names, 121 and 122.
    EXPECT_EQ(testsupport::readFile(files + QStringLiteral("Photo/P0000121.JPG")), "photo P0000001");
    EXPECT_EQ(testsupport::readFile(files + QStringLiteral("Photo/P0000122.png")), "photo P0000002");
    EXPECT_EQ(testsupport::readFile(files + QStringLiteral("Stamp/P0000122.BMP")), "stamp P0000002");
    // The imported photo object is parented to the open album's photo list.
    EXPECT_EQ(first->Parent(), open.photoList().get());
}

// The other album's rows are stored against their number order. The import must still take them by
// PhotoNo and DraftNo, so photo one becomes 2 and photo two becomes 3.
TEST_F(AlbumImportTest, RowsAreTakenInPhotoAndDrawingNumberOrder)
{
    makeOther([this](Album& other) {
        PhotoPtr p1 = addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("一")}});
        PhotoPtr p2 = addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("二")}});
        addDrawings(other, p2, {QStringLiteral("D0000001.pdf"), QStringLiteral("D0000002.PDF")});
        // The rows stand in the table against their numbers.
        SqlDatabase& o = *other.database();
        // Copying each table into a temp table ordered DESC and back leaves rowid order opposite
        // to number order. A read in rowid order would swap the photos and the drawings.
        o.exec(QStringLiteral("CREATE TEMP TABLE p AS SELECT * FROM PHOTOT ORDER BY PhotoNo DESC;"
                              "DELETE FROM PHOTOT; INSERT INTO PHOTOT SELECT * FROM p;"
                              "CREATE TEMP TABLE d AS SELECT * FROM DRAFTT ORDER BY DraftNo DESC;"
                              "DELETE FROM DRAFTT; INSERT INTO DRAFTT SELECT * FROM d;"));
    });
    makeOpen();
    PhotoPtr own = addPhotoWithFiles(open, nullptr, {});
    addDrawings(open, own, {QStringLiteral("D0000001.pdf")});
    // A draft-list object keyed D0000001 is added, so the in-memory list also holds the open
    // album's existing drawing number.
    open.photoList()->draftList()->Add()->setKey(QStringLiteral("D0000001"));
    const QString files = filesFolderOf(albumFile);

    const AlbumImport::Result r = import(header());
    ASSERT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT PhotoNo, PCol10 FROM PHOTOT WHERE PhotoNo>1 ORDER BY PhotoNo")),
              (QStringList{"2|一", "3|二"}));
    // Worked through: the open album already uses DraftNo 1. The other album's D0000001.pdf
    // becomes D0000002.pdf and D0000002.PDF becomes D0000003.PDF, each keeping the case of its
    // extension and its title 図1 or 図2.
    EXPECT_EQ(column(QStringLiteral("SELECT DraftNo, PhotoNo, DraftFileName, DCol1, DCol2, DCol4 FROM DRAFTT "
                                    "WHERE PhotoNo=3 ORDER BY DraftNo")),
              (QStringList{"2|3|D0000002.pdf|PDF|D0000002.pdf|図1", "3|3|D0000003.PDF|PDF|D0000003.PDF|図2"}));
    const PhotoPtr p = open.photoList()->Item(QStringLiteral("P0000003"));
    ASSERT_TRUE(p);
    EXPECT_EQ(attribute(p, QStringLiteral("参考図ファイル名001")), QStringLiteral("D0000002.pdf"));
    EXPECT_EQ(attribute(p, QStringLiteral("参考図タイトル001")), QStringLiteral("図1"));
    // The second drawing arrives as an added multi-item 002, not only as a row.
    ASSERT_TRUE(p->propertyList()->Item(QStringLiteral("参考図ファイル名002")));
    EXPECT_EQ(attribute(p, QStringLiteral("参考図ファイル名002")), QStringLiteral("D0000003.PDF"));
    // The copied drawing's bytes still name the other album's D0000002.PDF.
    EXPECT_EQ(testsupport::readFile(files + QStringLiteral("Draft/D0000003.PDF")), "drawing D0000002.PDF");
    ASSERT_TRUE(open.photoList()->draftList()->Item(QStringLiteral("D0000003")));
    EXPECT_EQ(open.photoList()->draftList()->Item(QStringLiteral("D0000003"))->DraftFileName(),
              QStringLiteral("D0000003.PDF"));
}

// A stored name that leaves the other album's Photo or Draft folder, or is not a plain file there,
// is listed in r.refused. Its photo is skipped when it is the photo name. When it is a drawing
// name, only that drawing is dropped.
TEST_F(AlbumImportTest, NamesThatLeaveTheOtherAlbumsFoldersAreReportedAndSkipped)
{
    // This real file sits outside the other album, and link.JPG points to it. Copying through the
    // link would bring the bytes "secret" into the open album.
    const QString outside = state.dir() + QStringLiteral("/secret.JPG");
    testsupport::writeFile(outside, "secret");
    makeOther([this, &outside](Album& other) {
        for (int i = 0; i < 6; ++i)
            addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QString::number(i + 1)}});
        PhotoPtr kept = other.photoList()->Item(QStringLiteral("P0000006"));
        addDrawings(other, kept, {QStringLiteral("D0000001.pdf"), QStringLiteral("../d.pdf")});
        QFile::link(outside, other.photoList()->PhotoFolder() + QStringLiteral("link.JPG"));
        // Photos 1 to 5 get these names in order, and photo 6 keeps its own. The names are a
        // parent step, a subfolder, a space in the extension, a suffix after it, and the link.
        const QStringList names = {QStringLiteral("../secret.JPG"), QStringLiteral("sub/P.JPG"),
                                   QStringLiteral("P0000003.JP G"), QStringLiteral("P0000004.jpeg~x"),
                                   QStringLiteral("link.JPG")};
        for (int i = 0; i < names.size(); ++i)
            other.database()->execute(QStringLiteral("UPDATE PHOTOT SET PhotoFileName=? WHERE PhotoNo=?"),
                                      {names[i], i + 1});
    });
    makeOpen();
    const QString files = filesFolderOf(albumFile);

    const AlbumImport::Result r = import(header());
    ASSERT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    // Refusals are listed in the order met: the five photo names first, then the drawing name
    // ../d.pdf of photo 6.
    EXPECT_EQ(r.refused, (QStringList{"../secret.JPG", "sub/P.JPG", "P0000003.JP G", "P0000004.jpeg~x", "link.JPG",
                                      "../d.pdf"}));
    EXPECT_EQ(r.photos, 1);
    // Only photo 6 is taken, renumbered to 1. Its refused drawing is dropped, while its plain
    // D0000001.pdf row stays.
    EXPECT_EQ(column(QStringLiteral("SELECT PhotoNo, PCol10 FROM PHOTOT")), QStringList{"1|6"});
    EXPECT_EQ(column(QStringLiteral("SELECT DraftFileName FROM DRAFTT")), QStringList{"D0000001.pdf"});
    // No refused file reaches the Photo folder; the single copy bears the new number 1.
    EXPECT_EQ(QDir(files + QStringLiteral("Photo")).entryList(QDir::Files), QStringList{"P0000001.JPG"});
}

// When a photo's rows fail mid-import, the photos before it stay. That photo's row, files and
// objects are taken back, the result is Failed with an error text, and no table stays linked.
TEST_F(AlbumImportTest, APhotoWhoseRowsFailLeavesNothingAndTheLinksGo)
{
    makeOther([this](Album& other) {
        addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("一")}});
        PhotoPtr bad = addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("二")}});
        addDrawings(other, bad, {QStringLiteral("D0000001.pdf")});
        addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("三")}});
    });
    makeOpen();
    // The second photo's drawing row cannot be written: its photo row, files and objects are taken back.
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DRAFTT WHEN NEW.PhotoNo=2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString files = filesFolderOf(albumFile);

    // The trigger aborts the DRAFTT insert for photo 2, so only photo 1 is counted and photo 3 is
    // never reached.
    AlbumImport::Result r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.photos, 1);
    EXPECT_FALSE(linked());
    EXPECT_EQ(column(QStringLiteral("SELECT PhotoFileName FROM PHOTOT")), QStringList{"P0000001.JPG"});
    EXPECT_TRUE(column(QStringLiteral("SELECT * FROM DRAFTT")).isEmpty());
    // The in-memory lists must agree with the tables: one photo object, and no drawing object left
    // from the undone photo.
    EXPECT_EQ(open.photoList()->count(), 1);
    EXPECT_EQ(open.photoList()->draftList()->count(), 0);
    EXPECT_EQ(QDir(files + QStringLiteral("Photo")).entryList(QDir::Files), QStringList{"P0000001.JPG"});
    EXPECT_EQ(QDir(files + QStringLiteral("Stamp")).entryList(QDir::Files), QStringList{"P0000001.BMP"});
    // The undone photo's drawing file must be gone from the Draft folder as well.
    EXPECT_TRUE(QDir(files + QStringLiteral("Draft")).entryList(QDir::Files).isEmpty());

    // Once the row can be written, a second try takes the whole album after the photo taken.
    db().exec(QStringLiteral("DROP TRIGGER refuse"));
    // The retry takes all three of the other album's photos again, numbered 2 to 4 after the photo
    // kept from the failed try, so 一 appears twice.
    r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT PhotoNo, PCol10 FROM PHOTOT ORDER BY PhotoNo")),
              (QStringList{"1|一", "2|一", "3|二", "4|三"}));
    EXPECT_FALSE(linked());
}

// A file copy that fails mid-import takes back only the photo being taken. The photos before it
// stay, and the error names both the drawing file and the photo file.
TEST_F(AlbumImportTest, AFileThatCannotBeCopiedTakesOnlyItsPhotoBackAndIsNamed)
{
    const QStringList titles = {"一", "二", "三", "四", "五", "六", "七", "八"};
    makeOther([&](Album& other) {
        for (int i = 0; i < titles.size(); ++i) {
            PhotoPtr p = addPhotoWithFiles(other, nullptr, {{QStringLiteral("写真タイトル"), titles[i]}});
            // Only the fifth photo (index 4) gets a drawing, so the failed copy falls on it.
            if (i == 4)
                addDrawings(other, p, {QStringLiteral("D0000001.pdf")});
        }
    });
    makeOpen();
    // The drawing folder is a file: the fifth photo's drawing cannot be copied. The four photos before it stay with
    // their rows and files; nothing of the fifth or of those after it is left, and the message names the file.
    const QString files = filesFolderOf(albumFile);
    // The Draft folder is replaced by an empty file of the same name. The drawing copy fails
    // there, while photo and stamp copies still succeed.
    QDir(files + QStringLiteral("Draft")).removeRecursively();
    {
        QFile blocker(files + QStringLiteral("Draft"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    AlbumImport::Result r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("D0000001.pdf"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("P0000005.JPG"))) << r.error.toStdString();
    // Four photos are kept. The fifth fails, and the sixth to eighth are never taken.
    EXPECT_EQ(r.photos, 4);
    EXPECT_FALSE(linked());
    const QStringList kept = {"P0000001.JPG", "P0000002.JPG", "P0000003.JPG", "P0000004.JPG"};
    EXPECT_EQ(column(QStringLiteral("SELECT PhotoFileName, PCol10 FROM PHOTOT ORDER BY PhotoNo")),
              (QStringList{"P0000001.JPG|一", "P0000002.JPG|二", "P0000003.JPG|三", "P0000004.JPG|四"}));
    EXPECT_TRUE(column(QStringLiteral("SELECT * FROM DRAFTT")).isEmpty());
    QStringList keys;
    for (const PhotoPtr& p : *open.photoList())
        keys << p->key();
    EXPECT_EQ(keys, (QStringList{"P0000001", "P0000002", "P0000003", "P0000004"}));
    EXPECT_EQ(open.photoList()->draftList()->count(), 0);
    EXPECT_EQ(QDir(files + QStringLiteral("Photo")).entryList(QDir::Files), kept);
    EXPECT_EQ(QDir(files + QStringLiteral("Stamp")).entryList(QDir::Files),
              (QStringList{"P0000001.BMP", "P0000002.BMP", "P0000003.BMP", "P0000004.BMP"}));
    // Each kept file's bytes are "photo " plus its first eight characters, P000000n. The numbers
    // match the other album's because the open album started empty.
    for (const QString& name : kept)
        EXPECT_EQ(testsupport::readFile(files + QStringLiteral("Photo/") + name),
                  "photo " + name.left(8).toUtf8()); // the other album's photo of the same number

    // With the folder back, a second try takes the whole album once more.
    ASSERT_TRUE(QFile::remove(files + QStringLiteral("Draft")));
    // With the blocking file gone, all eight photos are taken again. That gives 4 + 8 = 12 rows
    // and objects, and one drawing file in the recreated Draft folder.
    r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(r.photos, 8);
    EXPECT_EQ(GetRecordCount(db(), QStringLiteral("PHOTOT")), 12);
    EXPECT_EQ(QDir(files + QStringLiteral("Draft")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(open.photoList()->count(), 12);
}

// A missing database fails without change, and so does pointing the import at the open album's own
// file, which gives the own-album text. Putting the database back lets the next try work.
TEST_F(AlbumImportTest, AnAlbumWhoseDatabaseCannotBeAttachedFailsUnchangedAndASecondTryWorks)
{
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    makeOpen();
    const QString database = AlbumDatabasePath(otherFile, false);
    // Renaming the database away makes attaching it fail while the album file itself is still
    // there.
    ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".away")));
    const QStringList before = snapshot();
    AlbumImport::Result r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Failed);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(linked());

    // The open album itself is no other album.
    const QString otherKept = otherFile;
    // otherFile is the path the fixture's import() passes, so setting it to albumFile makes the
    // open album import itself. It is set back before the last try.
    otherFile = albumFile;
    r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Failed);
    EXPECT_EQ(r.error, AlbumImport::OwnAlbumText());
    EXPECT_EQ(snapshot(), before);
    otherFile = otherKept;

    ASSERT_TRUE(QFile::rename(database + QStringLiteral(".away"), database));
    r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(r.photos, 1);
}

// A stop request asks the options callback. A false answer lets the import go on, a true one stops
// it, and the photos taken before the stop stay.
TEST_F(AlbumImportTest, AStopKeepsThePhotosTakenUntilThen)
{
    makeOther([this](Album& other) {
        for (int i = 0; i < 3; ++i)
            addPhotoWithFiles(other, nullptr, {});
    });
    makeOpen();
    ProgressState progress;
    int asked = 0;
    // The callback counts its calls and answers true only on the second. Two questions with a
    // Stopped outcome show that the first answer let the import continue.
    AlbumImport::Options options{16, [&] {
                                     ++asked;
                                     return asked == 2; // "No" at the first question, "Yes" at the second
                                 }};
    // The user presses the stop while the second photo is taken.
    QObject::connect(&progress, &ProgressState::changed, [&] {
        if (progress.value() >= 2 && asked < 2)
            progress.requestStop();
    });
    const AlbumImport::Result r = AlbumImport::ImportAlbum(open, otherFile, header(), progress, options);
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Stopped);
    EXPECT_EQ(asked, 2);
    // Two photos are kept, matching the two rows in PHOTOT, and the third is never taken.
    EXPECT_EQ(r.photos, 2);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM PHOTOT")), QStringList{"2"});
    EXPECT_FALSE(linked());
}

// The other album's folders are taken only as they are: a "Photo", "Stamp" or "Draft" that is a link (here to a
// folder outside that album), or its files folder itself that is one, refuses the import before anything is read,
// naming it; the album stays unchanged.
TEST_F(AlbumImportTest, AnAlbumWhoseFoldersAreLinksIsRefusedUnchanged)
{
    // This folder outside the other album holds a photo and a stamp named like the album's first
    // photo. Following a link here would find files that look right.
    const QString outside = state.dir() + QStringLiteral("/外の写真");
    testsupport::writeFile(outside + QStringLiteral("/P0000001.JPG"), "outside");
    testsupport::writeFile(outside + QStringLiteral("/P0000001.BMP"), "outside");
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    makeOpen();
    const QStringList before = snapshot();
    const QString files = QDir::cleanPath(filesFolderOf(otherFile));
    // Each pass swaps one folder for a symbolic link and restores it afterward. The empty name
    // stands for the files folder itself.
    for (const char* sub : {"Photo", "Stamp", "Draft", ""}) {
        SCOPED_TRACE(sub);
        // "": the files folder itself, a link to the very files it held.
        const bool whole = *sub == '\0';
        const QString folder = whole ? files : files + QLatin1Char('/') + QLatin1String(sub);
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".real")));
        // For the files folder, the link leads to its own renamed contents, so even a link to the
        // right files is refused.
        ASSERT_TRUE(QFile::link(whole ? folder + QStringLiteral(".real") : outside, folder));
        seam.clear();
        const AlbumImport::Result r = import(header());
        EXPECT_EQ(r.outcome, AlbumImport::Outcome::Refused);
        EXPECT_EQ(
            seam.texts(),
            QStringList{AlbumImport::LinkedImportText({whole ? QFileInfo(files).fileName() : QLatin1String(sub)})});
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(linked());
        QFile::remove(folder);
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".real"), folder));
    }
    // Nor is a FIFO or a file at the files folder's name taken for the other album's folder: named, at once.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "file");
        ASSERT_TRUE(QDir().rename(files, files + QStringLiteral(".real")));
        if (fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(files).constData(), 0600), 0);
        else
            testsupport::writeFile(files, "no folder");
        seam.clear();
        QElapsedTimer timer;
        timer.start();
        const AlbumImport::Result r = import(header());
        // An import that blocked while opening the FIFO would exceed this ten-second limit.
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_EQ(r.outcome, AlbumImport::Outcome::Refused);
        EXPECT_EQ(seam.texts(), QStringList{UntrustedFilesFolderText(files)});
        EXPECT_EQ(snapshot(), before);
        QFile::remove(files);
        ASSERT_TRUE(QDir().rename(files + QStringLiteral(".real"), files));
    }
    // With every folder restored, the import works and copies the album's own photo bytes, not the
    // outside ones.
    const AlbumImport::Result r = import(header());
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(testsupport::readFile(filesFolderOf(albumFile) + QStringLiteral("Photo/P0000001.JPG")), "photo P0000001");
}

// Nor is the other album read through a journal that is not its own: a link at its name (to a file elsewhere, or
// leading nowhere) or a folder there refuses the import before its database is attached, naming it; the album stays
// unchanged, and so does the file a link leads to (nothing is made where it leads nowhere).
TEST_F(AlbumImportTest, AnAlbumWhoseJournalIsNotItsOwnIsRefusedUnchanged)
{
    // Each case puts something other than a regular file at the other album's journal path. A
    // refusal naming that path is expected, and neither album nor the link's target may change.
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    makeOpen();
    const QStringList before = snapshot();
    const QString journal = AlbumDatabasePath(otherFile, false) + QStringLiteral("-journal");
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere.txt");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a link to a file elsewhere",
         [&] {
             // The target's contents and modification time are read before the import, to show
             // afterward that it was neither written nor truncated through the link.
             testsupport::writeFile(elsewhere, QByteArray(4092, 'n'));
             ASSERT_TRUE(QFile::link(elsewhere, journal));
         }},
        {"a link leading nowhere", [&] { ASSERT_TRUE(QFile::link(elsewhere, journal)); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(journal)); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // elsewhere is removed before each case. In the second case the link therefore dangles,
        // and the check below expects nothing to be created there.
        QFile::remove(elsewhere);
        make();
        // Whether the link target exists is recorded before the import and must be the same after
        // it.
        const bool outsideFile = QFileInfo::exists(elsewhere);
        const QDateTime written = QFileInfo(elsewhere).lastModified();
        seam.clear();
        const AlbumImport::Result r = import(header());
        EXPECT_EQ(r.outcome, AlbumImport::Outcome::Refused);
        EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("データベースの作業ファイル") + journal
                                            + QStringLiteral("がリンクか通常のファイルではないため、開けません。")});
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(linked());
        ASSERT_EQ(QFileInfo::exists(elsewhere), outsideFile);
        if (outsideFile) {
            EXPECT_EQ(testsupport::readFile(elsewhere), QByteArray(4092, 'n'));
            EXPECT_EQ(QFileInfo(elsewhere).lastModified(), written);
        }
        // Both removals run because a case may have left either a link or a folder.
        QFile::remove(journal);
        QDir(journal).removeRecursively();
    }
}

// An album a killed program left half-written (its journal still to be played back) cannot be read by the import,
// which only reads it: it is refused in the program's words, naming it, with both albums as they were. Opened once,
// the album is whole again and is taken in.
TEST_F(AlbumImportTest, AnAlbumLeftHalfWrittenIsRefusedUntilItIsOpenedOnce)
{
    makeOther([this](Album& other) { addPhotoWithFiles(other, nullptr, {}); });
    // The helper restores the database bytes and the hot journal copied mid-write. The database
    // needs that journal played back before it is whole.
    leaveOtherHalfWritten();
    // The helper's ASSERTs only return from the helper itself, so the test checks for a fatal
    // failure here and stops.
    ASSERT_FALSE(HasFatalFailure());
    makeOpen();
    const QStringList before = snapshot();
    const QString database = AlbumDatabasePath(otherFile, false);
    const QByteArray halfWritten = testsupport::readFile(database);
    const QByteArray journal = testsupport::readFile(database + QStringLiteral("-journal"));

    // The import must refuse without playing the journal back; the database and journal bytes are
    // compared unchanged below.
    const AlbumImport::Result refused = import(header());
    EXPECT_EQ(refused.outcome, AlbumImport::Outcome::Refused);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("インポートするアルバム") + otherFile
                                        + QStringLiteral("は正しく閉じられていないため、インポートできません。\r\n")
                                        + QStringLiteral("そのアルバムを一度開いて修復してから、インポートしてください。")});
    EXPECT_EQ(seam.messages().first().title, AlbumImport::RefusalTitle());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(linked());
    EXPECT_EQ(testsupport::readFile(database), halfWritten);
    EXPECT_EQ(testsupport::readFile(database + QStringLiteral("-journal")), journal);

    {
        DbHandle opened;
        ASSERT_TRUE(ConnectDB(database, opened, otherFile));
        // Connecting with the album file plays the journal back. None of the rows at FolderNo 100
        // or above remain.
        EXPECT_EQ(opened->scalar(QStringLiteral("SELECT count(*) FROM FOLDERT WHERE FolderNo >= 100")).toInt(), 0);
    }
    seam.clear();
    // After that one open the album is whole, and it is taken with its one photo and no new box.
    const AlbumImport::Result taken = import(header());
    EXPECT_EQ(taken.outcome, AlbumImport::Outcome::Imported) << taken.error.toStdString();
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(taken.photos, 1);
    EXPECT_EQ(taken.folders, 0);
}

// The other album is read only while it is attached: nothing the import's connection runs can change it.
TEST_F(AlbumImportTest, TheOtherAlbumIsAttachedReadOnly)
{
    // The other album holds two photos, so an unguarded delete through the attached table would
    // show as a lower row count.
    makeOther([this](Album& other) {
        for (int i = 0; i < 2; ++i)
            addPhotoWithFiles(other, nullptr, {});
    });
    makeOpen();
    ProgressState progress;
    bool refused = false;
    // The callback tries to delete every row of the attached PHOTOT2 through the import's own
    // connection. A DbError marks the refusal, and returning false lets the import carry on.
    AlbumImport::Options options{16, [&] {
                                     try {
                                         db().exec(QStringLiteral("DELETE FROM ") + db().tableRef(QStringLiteral("PHOTOT2")));
                                     } catch (const DbError&) {
                                         refused = true;
                                     }
                                     return false;
                                 }};
    // A stop is requested when progress reaches 1, so the callback runs while the other album is
    // attached.
    QObject::connect(&progress, &ProgressState::changed, [&] {
        if (progress.value() == 1)
            progress.requestStop();
    });
    const AlbumImport::Result r = AlbumImport::ImportAlbum(open, otherFile, header(), progress, options);
    EXPECT_EQ(r.outcome, AlbumImport::Outcome::Imported) << r.error.toStdString();
    EXPECT_TRUE(refused);
    // Opening the other album's database on its own shows both photo rows still there.
    DbHandle other;
    ASSERT_TRUE(ConnectDB(AlbumDatabasePath(otherFile, false), other));
    EXPECT_EQ(GetRecordCount(*other, QStringLiteral("PHOTOT")), 2);
}

} // namespace

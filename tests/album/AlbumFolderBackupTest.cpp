// The backups of the album backup dialog: the whole album into a folder, and the split backup over media as
// numbered folders or removable media. Photos, thumbnails, drawings and board images are files of chosen sizes;
// the room of a target is set through the free-space probe. Every medium written is opened as an album.
#include "AlbumFileFixture.h"

#include "album/AlbumBackup.h"
#include "album/AlbumFolderBackup.h"
#include "album/AlbumLoader.h"
#include "album/Draft.h"
#include "album/SplitBackupWriter.h"
#include "common/FileFunctions.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "platform/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

using namespace albumfile;

namespace album_AlbumFolderBackupTest {

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A message seam that runs a hook before it answers a message whose text contains a chosen part (the user
// changing the medium before pressing OK).
class MediumChangingSeam : public ScriptedMessageSeam {
public:
    struct Hook {
        QString part;
        std::function<void()> run;
        int skip = 0; // matching messages answered before the hook runs
    };
    QList<Hook> hooks;
    MsgResult message(const MessageRequest& request) override
    {
        for (Hook& h : hooks) {
            if (!h.run || !request.text.contains(h.part))
                continue;
            if (h.skip-- > 0)
                break;
            auto run = std::move(h.run);
            h.run = nullptr;
            run();
            break;
        }
        return ScriptedMessageSeam::message(request);
    }
};

// A progress sink without a window that records begin and end.
class RecordingProgress : public ProgressSink {
public:
    ProgressState state;
    int begun = 0;
    int ended = 0;
    ProgressState& begin() override
    {
        ++begun;
        return state;
    }
    void end() override { ++ended; }
};

class FolderBackupTest : public AlbumFileTest {
protected:
    Album album;
    FolderListPtr top;
    FolderListPtr sub;
    qint32 draftNo = 0;
    qint64 stampBytes = 100;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        createOnDisk(album, albumFile);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("基礎工"), &top));
        sub = album.folderList()->Copy(
            top.get(), *album.folderList()->newFolder(QStringLiteral("配筋"), FolderType::User), QString());
        ASSERT_TRUE(sub);
        ASSERT_TRUE(savePro(album, albumFile));
        setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });
    }

    void TearDown() override
    {
        setDriveFreeSpaceProbe({});
        setBackupFileCopier({});
        platform::setSyncHook({});
        AlbumFileTest::TearDown();
    }

    QString files() const { return filesFolder(albumFile); }

    // A photo whose file has `bytes` bytes (its content names it), with a thumbnail, an optional board image and
    // drawings of the given sizes. Returns the photo's key.
    QString addSizedPhoto(qint64 bytes, const QList<qint64>& drawings = {}, bool board = false,
                          const FolderListPtr& folder = nullptr)
    {
        const PhotoPtr p =
            addPhoto(album, folder ? folder : top, {{QStringLiteral("写真タイトル"), QStringLiteral("写真")}});
        QByteArray content = p->key().toUtf8();
        content += QByteArray(bytes - content.size(), 'p');
        testsupport::writeFile(files() + QStringLiteral("Photo/") + p->PhotoFileName(), content);
        testsupport::writeFile(files() + QStringLiteral("Stamp/") + p->StampFileName(), QByteArray(stampBytes, 's'));
        if (board)
            testsupport::writeFile(files() + QStringLiteral("Board/") + p->StampFileName(),
                                   "board of " + p->key().toUtf8());
        for (qint64 size : drawings) {
            ++draftNo;
            const QString name = QStringLiteral("D%1.JPG").arg(draftNo, 7, 10, QLatin1Char('0'));
            album.database()->execute(
                QStringLiteral("INSERT INTO DRAFTT (DraftNo,PhotoNo,DraftFileName,DCol1,DCol2,DCol3,DCol4,DCol5) "
                               "VALUES (?,?,?,'JPG',?,'図.jpg','図',' ')"),
                {draftNo, PhotoNumberOf(p->key()), name, name});
            QByteArray d = ("drawing " + name + " of " + p->key()).toUtf8();
            d += QByteArray(size - d.size(), 'd');
            testsupport::writeFile(files() + QStringLiteral("Draft/") + name, d);
        }
        return p->key();
    }

    // The capacity whose split size is `splitSize` bytes.
    static double capacityFor(double splitSize) { return splitSize / 0.89; }

    QString medium(const QString& target, int m) const
    {
        return target + QStringLiteral("/Media") + QString::number(m) + QLatin1Char('/');
    }
    QString mediumFiles(const QString& target, int m) const
    {
        return medium(target, m) + QStringLiteral("Album.Files/");
    }

    // The photo files of a medium, in name order, and the key each one's content starts with.
    QStringList photoContents(const QString& target, int m) const
    {
        QStringList out;
        for (const QString& name : namesIn(mediumFiles(target, m) + QStringLiteral("Photo")))
            out << name + QLatin1Char('=')
                    + QString::fromUtf8(
                        testsupport::readFile(mediumFiles(target, m) + QStringLiteral("Photo/") + name).left(8));
        return out;
    }

    QStringList mediaOf(const QString& target) const
    {
        QStringList out;
        for (const QString& name : namesIn(target)) {
            if (name.startsWith(QStringLiteral("Media")))
                out << name;
        }
        return out;
    }

    // Opens a medium as an album (the album's own connection closed first) and gives what it holds: its folder
    // paths, its photos (key and title) and its drawings (key and file).
    QStringList openMedium(const QString& target, int m)
    {
        Album opened;
        const QString file = medium(target, m) + QStringLiteral("Album.qma");
        const bool ok = reopen(opened, file);
        EXPECT_TRUE(ok) << seam.texts().join(QLatin1Char('\n')).toStdString();
        QStringList out;
        if (!ok)
            return out;
        QStringList folders;
        dumpFolders(*opened.folderList(), folders);
        for (const QString& f : folders)
            out << f.section(QLatin1Char('|'), 0, 0);
        for (const PhotoPtr& p : opened.photoList()->items())
            out << QStringLiteral("photo ") + p->key() + QLatin1Char(' ') + p->FolderKey() + QLatin1Char(' ')
                    + p->PhotoFileName();
        for (const DraftPtr& d : *opened.photoList()->draftList())
            out << QStringLiteral("draft ") + d->key() + QLatin1Char(' ') + d->DraftFileName();
        opened.CloseAlbum();
        return out;
    }

    // The DRAFTT rows of a medium's database: DraftNo, PhotoNo, DraftFileName, DCol2.
    QStringList mediumDrawingRows(const QString& target, int m)
    {
        DbHandle db;
        EXPECT_TRUE(ConnectDBShared(mediumFiles(target, m) + QStringLiteral("Album") + kAlbumDatabaseExtension, db));
        QStringList out;
        if (!db)
            return out;
        SqlStatement st = db->prepare(
            QStringLiteral("SELECT DraftNo, PhotoNo, DraftFileName, DCol2 FROM DRAFTT ORDER BY rowid"), false);
        while (st.next())
            out << QStringList{st.text(0), st.text(1), st.text(2), st.text(3)}.join(QLatin1Char('|'));
        return out;
    }
};

const QString kDone = QStringLiteral("アルバムのバックアップが終了しました。");
const QString kCancelled = QStringLiteral("バックアップ処理を中断しました。");

} // namespace album_AlbumFolderBackupTest
using namespace album_AlbumFolderBackupTest;

// ---- Split backup into media folders ---------------------------------------------------------------------------

TEST_F(FolderBackupTest, AnAlbumThatFitsGoesToTheFirstMediumNumberedFromOne)
{
    // Photo numbers 2 and 3 were taken after 1 was deleted: the medium numbers them 1 and 2, in PhotoNo order.
    addSizedPhoto(500);
    addSizedPhoto(600);
    addSizedPhoto(700);
    album.database()->execute(QStringLiteral("DELETE FROM PHOTOT WHERE PhotoNo=1"));
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    RecordingProgress progress;

    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6), &progress), BackupEnd::Done);
    EXPECT_EQ(seam.texts(), QStringList{kDone});
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(mediaOf(target), QStringList{QStringLiteral("Media1")});
    EXPECT_EQ(photoContents(target, 1),
              (QStringList{QStringLiteral("P0000001.JPG=P0000002"), QStringLiteral("P0000002.JPG=P0000003")}));
    EXPECT_EQ(namesIn(mediumFiles(target, 1) + QStringLiteral("Stamp")),
              (QStringList{QStringLiteral("P0000001.BMP"), QStringLiteral("P0000002.BMP")}));
    EXPECT_TRUE(QFileInfo::exists(medium(target, 1) + QStringLiteral("Album.qma")));
    // The album stays open with its own connection.
    ASSERT_TRUE(album.database());
    EXPECT_EQ(GetRecordCount(*album.database(), QStringLiteral("PHOTOT")), 2);

    EXPECT_EQ(openMedium(target, 1),
              (QStringList{QStringLiteral("folder 工事管理情報"), QStringLiteral("folder 未整理箱"),
                           QStringLiteral("folder 基礎工"), QStringLiteral("folder 基礎工\\配筋"),
                           QStringLiteral("photo P0000001 基礎工 P0000001.JPG"),
                           QStringLiteral("photo P0000002 基礎工 P0000002.JPG")}));
}

// With a split size just above two photos, photo 3 starts medium 2 and counts its own bytes there: photo 4 fits
// beside it, photo 5 does not.
TEST_F(FolderBackupTest, APhotoThatNoLongerFitsStartsTheNextMediumWithItsOwnBytes)
{
    for (int i = 0; i < 5; ++i)
        addSizedPhoto(1000); // 1000 + a 100-byte thumbnail
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);

    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(2201)), BackupEnd::Done);
    EXPECT_EQ(seam.texts(), QStringList{kDone});
    EXPECT_EQ(mediaOf(target),
              (QStringList{QStringLiteral("Media1"), QStringLiteral("Media2"), QStringLiteral("Media3")}));
    EXPECT_EQ(photoContents(target, 1),
              (QStringList{QStringLiteral("P0000001.JPG=P0000001"), QStringLiteral("P0000002.JPG=P0000002")}));
    EXPECT_EQ(photoContents(target, 2),
              (QStringList{QStringLiteral("P0000001.JPG=P0000003"), QStringLiteral("P0000002.JPG=P0000004")}));
    EXPECT_EQ(photoContents(target, 3), QStringList{QStringLiteral("P0000001.JPG=P0000005")});

    const QStringList folders = {QStringLiteral("folder 工事管理情報"), QStringLiteral("folder 未整理箱"),
                                 QStringLiteral("folder 基礎工"), QStringLiteral("folder 基礎工\\配筋")};
    EXPECT_EQ(openMedium(target, 1),
              (folders
               + QStringList{QStringLiteral("photo P0000001 基礎工 P0000001.JPG"),
                             QStringLiteral("photo P0000002 基礎工 P0000002.JPG")}));
    EXPECT_EQ(openMedium(target, 2),
              (folders
               + QStringList{QStringLiteral("photo P0000001 基礎工 P0000001.JPG"),
                             QStringLiteral("photo P0000002 基礎工 P0000002.JPG")}));
    EXPECT_EQ(openMedium(target, 3), (folders + QStringList{QStringLiteral("photo P0000001 基礎工 P0000001.JPG")}));
}

// A photo alone larger than the split size goes onto the still empty medium; no empty medium is written.
TEST_F(FolderBackupTest, APhotoLargerThanTheSplitSizeGoesAloneOntoAnEmptyMedium)
{
    addSizedPhoto(5000);
    addSizedPhoto(400);
    addSizedPhoto(6000);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);

    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(2000)), BackupEnd::Done);
    EXPECT_EQ(mediaOf(target),
              (QStringList{QStringLiteral("Media1"), QStringLiteral("Media2"), QStringLiteral("Media3")}));
    EXPECT_EQ(photoContents(target, 1), QStringList{QStringLiteral("P0000001.JPG=P0000001")});
    EXPECT_EQ(photoContents(target, 2), QStringList{QStringLiteral("P0000001.JPG=P0000002")});
    EXPECT_EQ(photoContents(target, 3), QStringList{QStringLiteral("P0000001.JPG=P0000003")});
}

// Drawings count towards a photo's size, follow their photo onto its medium under the medium's drawing numbers, and
// name the medium's photo number; board images come along under the photo's new name.
TEST_F(FolderBackupTest, DrawingsAndBoardImagesFollowTheirPhotoUnderTheMediumsNumbers)
{
    addSizedPhoto(1000, {300});           // 1400 with its thumbnail and drawing
    addSizedPhoto(500, {200, 250}, true); // 1050
    addSizedPhoto(500, {150});            // 750
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);

    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1900)), BackupEnd::Done);
    ASSERT_EQ(mediaOf(target), (QStringList{QStringLiteral("Media1"), QStringLiteral("Media2")}));
    EXPECT_EQ(mediumDrawingRows(target, 1), QStringList{QStringLiteral("1|1|D0000001.JPG|D0000001.JPG")});
    EXPECT_EQ(
        mediumDrawingRows(target, 2),
        (QStringList{QStringLiteral("1|1|D0000001.JPG|D0000001.JPG"), QStringLiteral("2|1|D0000002.JPG|D0000002.JPG"),
                     QStringLiteral("3|2|D0000003.JPG|D0000003.JPG")}));
    const QString draft2 = mediumFiles(target, 2) + QStringLiteral("Draft/");
    EXPECT_EQ(
        namesIn(draft2),
        (QStringList{QStringLiteral("D0000001.JPG"), QStringLiteral("D0000002.JPG"), QStringLiteral("D0000003.JPG")}));
    EXPECT_TRUE(
        testsupport::readFile(draft2 + QStringLiteral("D0000001.JPG")).startsWith("drawing D0000002.JPG of P0000002"));
    EXPECT_TRUE(
        testsupport::readFile(draft2 + QStringLiteral("D0000003.JPG")).startsWith("drawing D0000004.JPG of P0000003"));
    EXPECT_EQ(testsupport::readFile(mediumFiles(target, 2) + QStringLiteral("Board/P0000001.BMP")),
              "board of P0000002");
    EXPECT_TRUE(namesIn(mediumFiles(target, 1) + QStringLiteral("Board")).isEmpty());

    EXPECT_EQ(openMedium(target, 2),
              (QStringList{QStringLiteral("folder 工事管理情報"), QStringLiteral("folder 未整理箱"),
                           QStringLiteral("folder 基礎工"), QStringLiteral("folder 基礎工\\配筋"),
                           QStringLiteral("photo P0000001 基礎工 P0000001.JPG"),
                           QStringLiteral("photo P0000002 基礎工 P0000002.JPG"),
                           QStringLiteral("draft D0000001 D0000001.JPG"), QStringLiteral("draft D0000002 D0000002.JPG"),
                           QStringLiteral("draft D0000003 D0000003.JPG")}));
}

// Thumbnails are found whatever their case (the intake writes ".BMP", albums from elsewhere may hold ".bmp").
TEST_F(FolderBackupTest, ThumbnailsAreFoundWhateverTheirCase)
{
    const QString key = addSizedPhoto(500);
    QFile::rename(files() + QStringLiteral("Stamp/") + key + QStringLiteral(".BMP"),
                  files() + QStringLiteral("Stamp/") + key + QStringLiteral(".bmp"));
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Done);
    EXPECT_EQ(namesIn(mediumFiles(target, 1) + QStringLiteral("Stamp")), QStringList{QStringLiteral("P0000001.BMP")});
}

TEST_F(FolderBackupTest, AnAlbumWithoutPhotoRowsWritesNoMedium)
{
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Declined);
    EXPECT_TRUE(namesIn(target).isEmpty());
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("バックアップする写真がありません。")});
}

// A missing photo file names the step; the media finished so far stay complete and nothing of the medium being
// written is left (medium 2 already held photo 2); no completion message.
TEST_F(FolderBackupTest, AFailedStepKeepsTheFinishedMediaAndLeavesNoHalfMedium)
{
    addSizedPhoto(1000);
    addSizedPhoto(1000);
    const QString lost = addSizedPhoto(1000);
    QFile::remove(files() + QStringLiteral("Photo/") + lost + QStringLiteral(".JPG"));
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);

    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1500)), BackupEnd::Failed);
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral("バックアップに失敗しました。(写真ファイル[P0000003.JPG]がありません。)")});
    EXPECT_EQ(namesIn(target), QStringList{QStringLiteral("Media1")});
    EXPECT_EQ(photoContents(target, 1), QStringList{QStringLiteral("P0000001.JPG=P0000001")});
    EXPECT_TRUE(album.database());
}

// What a medium folder of an earlier backup holds of the backup's is replaced whole: no rows of the old medium database
// remain beside the new; a file the backup does not write stays.
TEST_F(FolderBackupTest, AMediumOfAnEarlierBackupIsReplacedWhole)
{
    addSizedPhoto(500);
    addSizedPhoto(500);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    ASSERT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Done);
    testsupport::writeFile(medium(target, 1) + QStringLiteral("stale.txt"), "left from before");
    ASSERT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Done);
    EXPECT_EQ(testsupport::readFile(medium(target, 1) + QStringLiteral("stale.txt")), QByteArray("left from before"));
    EXPECT_EQ(mediaOf(target), QStringList{QStringLiteral("Media1")});
    const QStringList opened = openMedium(target, 1);
    EXPECT_EQ(opened.filter(QStringLiteral("photo ")).size(), 2);
    EXPECT_EQ(opened.filter(QStringLiteral("folder ")).size(), 4);
}

// A split into a folder holding an earlier medium replaces that medium's album whole, with what its files folder
// holds: asked first, as the whole backup asks. No leaves everything of the user's there - beside the medium and in
// its files folder - as it was; Yes goes on, what is beside the album carried into the new medium.
TEST_F(FolderBackupTest, AnEarlierMediumIsReplacedOnlyWhenTheUserAgrees)
{
    addSizedPhoto(500);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    ASSERT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Done);
    const QString files = medium(target, 1) + QStringLiteral("Album.Files/");
    ASSERT_TRUE(QFileInfo(files).isDir());
    const QMap<QString, QByteArray> users = {
        {medium(target, 1) + QStringLiteral("メモ.txt"), "beside"},
        {files + QStringLiteral("メモ.txt"), "a note inside"},
        {files + QStringLiteral("自分/図.png"), "a folder of my own"},
        {files + QStringLiteral("Photo/自分.JPG"), "a photo of my own"},
    };
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        testsupport::writeFile(it.key(), it.value());
    const QMap<QString, QByteArray> before = testsupport::treeOf(target);

    seam.clear();
    seam.answer(MsgResult::No);
    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Declined);
    const QString question = QStringLiteral("指定したフォルダにアルバムが既に存在します。\rバックアップを継続しますか?");
    EXPECT_EQ(seam.texts(), (QStringList{question, QStringLiteral("処理を中断します。")}));
    EXPECT_EQ(testsupport::treeOf(target), before);

    seam.clear();
    seam.answer(MsgResult::Yes);
    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Done);
    ASSERT_FALSE(seam.texts().isEmpty());
    EXPECT_EQ(seam.texts().constFirst(), question);
    EXPECT_EQ(testsupport::readFile(medium(target, 1) + QStringLiteral("メモ.txt")), "beside");

    // A folder without an earlier medium's album is asked nothing.
    const QString fresh = state.dir() + QStringLiteral("/空");
    testsupport::writeFile(fresh + QStringLiteral("/Media1/notes.txt"), "no album here");
    seam.clear();
    EXPECT_EQ(SplitBackupToFolder({albumFile}, fresh, capacityFor(1e6)), BackupEnd::Done);
    EXPECT_FALSE(seam.texts().contains(question));
}

// A split whose medium the disk does not take - the medium's file system before it is placed, the medium's folder in
// its place, the folder holding it - fails and says which: the medium, and what could not be written and why. Nothing
// of the earlier medium is lost on the way: it stands in its place or set aside beside it, the user's note with it;
// and the next split settles nothing on the strength of the write the disk refused: an earlier medium that run set
// aside stays, whole, and its end message names it.
TEST_F(FolderBackupTest, AMediumTheDiskDidNotTakeIsToldNamingWhatFailed)
{
    addSizedPhoto(500);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    const struct {
        const char* name;
        std::function<bool(const QString& path)> fails;
    } rows[] = {
        {"the medium's file system", [](const QString& p) { return p.contains(QStringLiteral("/Media1.part-")); }},
        {"the medium's folder in its place",
         [&](const QString& p) { return p == canonicalTarget + QStringLiteral("/Media1"); }},
        {"the folder holding it", [&](const QString& p) { return p == canonicalTarget; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        ASSERT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Done);
        testsupport::writeFile(medium(target, 1) + QStringLiteral("メモ.txt"), "the user's");
        QString failed;
        testsupport::failFirstSyncWhere(row.fails, &failed);
        seam.clear();
        seam.answer(MsgResult::Yes); // the earlier medium replaced
        EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Failed);
        platform::setSyncHook({});
        ASSERT_FALSE(failed.isEmpty());
        ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join('\n').toStdString();
        EXPECT_EQ(seam.texts()[1],
                  QStringLiteral("バックアップに失敗しました。([Media1]の書き込みを完了できませんでした。)\r\n")
                      + platform::syncFailureText({failed, EIO}));
        QStringList notes;
        for (const QString& name : QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            if (QFileInfo::exists(target + QLatin1Char('/') + name + QStringLiteral("/メモ.txt")))
                notes << name;
        EXPECT_EQ(notes.size(), 1) << QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                                          .join(' ')
                                          .toStdString();
        const bool setAside = notes.value(0).startsWith(QStringLiteral("Media1.old-"));

        seam.clear();
        seam.answer(MsgResult::Yes);
        EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Done);
        EXPECT_EQ(testsupport::readFile(target + QLatin1Char('/') + notes.value(0) + QStringLiteral("/メモ.txt")),
                  "the user's");
        EXPECT_EQ(seam.texts().join('|').contains(QStringLiteral("置き換える前のフォルダを次の場所に残しています。")),
                  setAside)
            << seam.texts().join('|').toStdString();
    }
}

TEST_F(FolderBackupTest, ATargetWithLessRoomThanTheAlbumIsRefusedBeforeAnythingIsWritten)
{
    addSizedPhoto(5000);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    const qint64 size = GetAlbumSize(albumFile);
    setDriveFreeSpaceProbe([size](const QString&) { return size; });
    const QString refusal = QStringLiteral("アルバムサイズがコピー先の容量を超えています。\r処理を中断します。");

    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6)), BackupEnd::Declined);
    EXPECT_EQ(BackupAlbumToFolder({albumFile}, target), BackupEnd::Declined);
    EXPECT_EQ(seam.texts(), (QStringList{refusal, refusal}));
    EXPECT_TRUE(namesIn(target).isEmpty());
}

// Stopping the work ends it as cancelled; the medium being written is not left behind.
TEST_F(FolderBackupTest, StoppingTheWorkCancels)
{
    addSizedPhoto(500);
    addSizedPhoto(500);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    RecordingProgress progress;
    QObject::connect(&progress.state, &ProgressState::changed, [&progress] {
        if (progress.state.value() == 1)
            progress.state.requestStop();
    });
    EXPECT_EQ(SplitBackupToFolder({albumFile}, target, capacityFor(1e6), &progress), BackupEnd::Cancelled);
    EXPECT_EQ(seam.texts(), QStringList{kCancelled});
    EXPECT_TRUE(namesIn(target).isEmpty());
    EXPECT_EQ(progress.ended, 1);
}

// ---- Split backup onto removable media -------------------------------------------------------------------------

class RemovableBackupTest : public FolderBackupTest {
protected:
    MediumChangingSeam changer;
    QString drive;
    QString shelf; // where the user puts a medium taken out of the drive

    void SetUp() override
    {
        FolderBackupTest::SetUp();
        drive = state.dir() + QStringLiteral("/mnt/usb");
        shelf = state.dir() + QStringLiteral("/shelf");
        QDir().mkpath(drive);
        QDir().mkpath(shelf);
    }

    // Takes medium folder `m` out of the drive (as the user changing the medium).
    std::function<void()> takeOut(int m)
    {
        return [this, m] {
            QDir().rename(drive + QStringLiteral("/Media") + QString::number(m),
                          shelf + QStringLiteral("/Media") + QString::number(m));
        };
    }
};

TEST_F(RemovableBackupTest, EachMediumIsAskedForAndWrittenInTurn)
{
    for (int i = 0; i < 3; ++i)
        addSizedPhoto(1000);
    changer.hooks = {{QStringLiteral("次のメディア"), takeOut(1)}};
    changer.answer(MsgResult::Ok); // start
    changer.answer(MsgResult::Ok); // next medium (after it was changed)

    EXPECT_EQ(SplitBackupToMedia({albumFile}, drive, capacityFor(2201)), BackupEnd::Done);
    EXPECT_EQ(
        changer.texts(),
        (QStringList{QStringLiteral("分割バックアップを開始します。\r指定したドライブにメディアをセットしてください。"),
                     QStringLiteral("次のメディアを入れてください。"), kDone}));
    EXPECT_EQ(changer.messages()[1].title, QStringLiteral("1枚目のバックアップ完了"));
    EXPECT_EQ(namesIn(drive), QStringList{QStringLiteral("Media2")});
    EXPECT_EQ(photoContents(shelf, 1),
              (QStringList{QStringLiteral("P0000001.JPG=P0000001"), QStringLiteral("P0000002.JPG=P0000002")}));
    EXPECT_EQ(photoContents(drive, 2), QStringList{QStringLiteral("P0000001.JPG=P0000003")});
}

// A medium that already holds the folder of the medium asked for is refused with the question until another
// medium is given or the user cancels.
TEST_F(RemovableBackupTest, AMediumHoldingThatMediumAlreadyIsRefusedUntilAnotherComes)
{
    addSizedPhoto(1000);
    const QString existing = QStringLiteral("指定したメディアにはすでにバックアップデータが存在します。\r"
                                            "バックアップデータの作成されていないメディアを入れてください。");
    struct Case {
        const char* name;
        QList<MsgResult> answers; // after the start question
        BackupEnd end;
        int refusals;
    };
    const Case cases[] = {
        {"another medium after two refusals", {MsgResult::Ok, MsgResult::Ok}, BackupEnd::Done, 2},
        {"cancelled", {MsgResult::Ok, MsgResult::Cancel}, BackupEnd::Cancelled, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediumChangingSeam seamOfCase;
        QDir(drive).removeRecursively();
        QDir(shelf).removeRecursively();
        QDir().mkpath(shelf);
        testsupport::writeFile(drive + QStringLiteral("/Media1/Album.qma"), "an earlier backup");
        seamOfCase.answer(MsgResult::Ok);
        for (MsgResult r : c.answers)
            seamOfCase.answer(r);
        if (c.end == BackupEnd::Done) // the user changes the medium before the second OK
            seamOfCase.hooks = {{QStringLiteral("すでにバックアップデータ"), takeOut(1), 1}};
        EXPECT_EQ(SplitBackupToMedia({albumFile}, drive, capacityFor(1e6)), c.end);
        EXPECT_EQ(seamOfCase.texts().count(existing), c.refusals);
        if (c.end == BackupEnd::Done) {
            EXPECT_EQ(seamOfCase.texts().last(), kDone);
            EXPECT_EQ(photoContents(drive, 1), QStringList{QStringLiteral("P0000001.JPG=P0000001")});
            EXPECT_EQ(testsupport::readFile(shelf + QStringLiteral("/Media1/Album.qma")), "an earlier backup");
        } else {
            EXPECT_EQ(seamOfCase.texts().last(), kCancelled);
            EXPECT_EQ(namesIn(drive), QStringList{QStringLiteral("Media1")});
            EXPECT_EQ(testsupport::readFile(drive + QStringLiteral("/Media1/Album.qma")), "an earlier backup");
        }
    }
}

TEST_F(RemovableBackupTest, TooLittleRoomAsksToChangeTheMediumOrCancels)
{
    addSizedPhoto(1000);
    qint64 room = 100;
    setDriveFreeSpaceProbe([&room](const QString&) { return room; });
    changer.hooks = {{QStringLiteral("メディアを再設定"), [&room] { room = qint64(1) << 30; }}};
    changer.answer(MsgResult::Ok); // start
    changer.answer(MsgResult::Ok); // the medium was changed
    changer.answer(MsgResult::Ok); // start again
    EXPECT_EQ(SplitBackupToMedia({albumFile}, drive, capacityFor(5000)), BackupEnd::Done);
    EXPECT_EQ(changer.texts().size(), 4);
    EXPECT_EQ(changer.texts()[1],
              QStringLiteral("指定した分割サイズがコピー先の容量を超えています。\rメディアを再設定してください。"));

    changer.clear();
    room = 100;
    QDir(drive).removeRecursively();
    QDir().mkpath(drive);
    changer.answer(MsgResult::Ok);
    changer.answer(MsgResult::Cancel);
    EXPECT_EQ(SplitBackupToMedia({albumFile}, drive, capacityFor(5000)), BackupEnd::Cancelled);
    EXPECT_EQ(changer.texts().last(), kCancelled);
    EXPECT_TRUE(namesIn(drive).isEmpty());
}

// ---- Whole backup into a folder --------------------------------------------------------------------------------

TEST_F(FolderBackupTest, TheWholeAlbumIsCopiedIntoTheFolder)
{
    addSizedPhoto(500, {100}, true);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    EXPECT_EQ(BackupAlbumToFolder({albumFile, &album.databaseConnection()}, target), BackupEnd::Done);
    EXPECT_EQ(seam.texts(), QStringList{kDone});
    const QString copied = target + QStringLiteral("/Album.Files/");
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Album.qma")));
    EXPECT_TRUE(QFileInfo::exists(copied + QStringLiteral("Photo/P0000001.JPG")));
    EXPECT_TRUE(QFileInfo::exists(copied + QStringLiteral("Stamp/P0000001.BMP")));
    EXPECT_TRUE(QFileInfo::exists(copied + QStringLiteral("Draft/D0000001.JPG")));
    EXPECT_TRUE(QFileInfo::exists(copied + QStringLiteral("Board/P0000001.BMP")));
    EXPECT_TRUE(QFileInfo::exists(copied + QStringLiteral("Album") + kAlbumDatabaseExtension));
    ASSERT_TRUE(album.database());
    EXPECT_EQ(GetRecordCount(*album.database(), QStringLiteral("PHOTOT")), 1);

    // Again into the same folder: asked first; No changes nothing.
    seam.clear();
    seam.answer(MsgResult::No);
    EXPECT_EQ(BackupAlbumToFolder({albumFile, &album.databaseConnection()}, target), BackupEnd::Declined);
    EXPECT_EQ(seam.texts(),
              (QStringList{QStringLiteral("指定したフォルダにアルバムが既に存在します。\rバックアップを継続しますか?"),
                           QStringLiteral("処理を中断します。")}));
}

// The album's own folder would copy the album onto itself: refused without a question.
TEST_F(FolderBackupTest, TheAlbumsOwnFolderIsRefused)
{
    addSizedPhoto(500);
    const QString own = QFileInfo(albumFile).absolutePath();
    for (const QString& target : {own, own + QStringLiteral("/"), files() + QStringLiteral("Photo")}) {
        SCOPED_TRACE(target.toStdString());
        seam.clear();
        EXPECT_EQ(BackupAlbumToFolder({albumFile, &album.databaseConnection()}, target), BackupEnd::Declined);
        EXPECT_EQ(seam.texts(),
                  QStringList{QStringLiteral(
                      "バックアップ先にアルバム自身のフォルダは指定できません。\r別のフォルダを指定してください。")});
    }
    EXPECT_EQ(namesIn(files() + QStringLiteral("Photo")), QStringList{QStringLiteral("P0000001.JPG")});
}

// A failed step is named and ends the backup without the completion message; the album's database is open again.
TEST_F(FolderBackupTest, AFailedCopyIsNamedAndNotReportedAsDone)
{
    addSizedPhoto(500);
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    setBackupFileCopier([](const QString& source, const QString& to) {
        return !to.endsWith(kAlbumDatabaseExtension) && CopyFileSilent(nullptr, source, to);
    });
    EXPECT_EQ(BackupAlbumToFolder({albumFile, &album.databaseConnection()}, target), BackupEnd::Failed);
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral("バックアップに失敗しました。([DBファイル]のコピーができませんでした。)")});
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Album.qma")));
    ASSERT_TRUE(album.database());
    EXPECT_EQ(GetRecordCount(*album.database(), QStringLiteral("PHOTOT")), 1);
}

// A whole backup, a save under another name or a user template given another album's connection for the album's
// database copies nothing by the database's name: refused naming the album's database, nothing of a copy left at the
// target.
TEST_F(FolderBackupTest, AnotherAlbumsConnectionCopiesNothing)
{
    addSizedPhoto(500);
    const QString other = state.dir() + QStringLiteral("/他/他.qma");
    ASSERT_TRUE(CreateAlbumDatabase(AlbumDatabasePath(other, false)));
    DbHandle otherConnection;
    ASSERT_TRUE(ConnectDB(AlbumDatabasePath(other, false), otherConnection, other));
    AlbumCopyContext context;
    context.connection = &otherConnection;
    struct Way {
        const char* name;
        QString target; // the folder the copy goes into
        std::function<bool(const QString& target)> refused;
    };
    const Way ways[] = {
        {"backup into a folder", state.dir() + QStringLiteral("/控え"),
         [&](const QString& t) { return BackupAlbumToFolder({albumFile, &otherConnection}, t) == BackupEnd::Failed; }},
        {"save as", state.dir() + QStringLiteral("/写し"),
         [&](const QString& t) {
             return CopyAlbumTo(albumFile, t + QStringLiteral("/写し.qma"), context) == AlbumCopyResult::Failed;
         }},
        {"user template", state.dir() + QStringLiteral("/雛形"),
         [&](const QString& t) {
             return CreateUserTemplate(albumFile, t + QStringLiteral("/雛形.qmt"), context) == AlbumCopyResult::Failed;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QDir().mkpath(way.target);
        seam.clear();
        EXPECT_TRUE(way.refused(way.target));
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(seam.texts().first().endsWith(QDir::toNativeSeparators(AlbumDatabasePath(albumFile, false))
                                                  + QStringLiteral(" : 開いているアルバムのデータベースではないため、コピーしません。")))
            << seam.texts().first().toStdString();
        EXPECT_EQ(namesIn(way.target), QStringList());
    }
    ASSERT_TRUE(album.database());
    EXPECT_EQ(GetRecordCount(*album.database(), QStringLiteral("PHOTOT")), 1);
}

// An album no one has open here, backed up whole or split (as the backup dialog does for an album chosen there): its
// database is read through a connection opened beneath its files folder. Whose database's name is a link to another
// album's database is refused naming it, nothing of that album copied; as it is, it is copied with its own rows.
TEST_F(FolderBackupTest, AnAlbumNotOpenIsReadThroughAConnectionOfItsOwn)
{
    const QString closed = state.dir() + QStringLiteral("/閉/閉.qma");
    QDir().mkpath(QFileInfo(closed).absolutePath());
    {
        Album a;
        createOnDisk(a, closed);
        addPhoto(a, nullptr, {});
        testsupport::writeFile(filesFolder(closed) + QStringLiteral("Photo/P0000001.JPG"), "closed photo");
        testsupport::writeFile(filesFolder(closed) + QStringLiteral("Stamp/P0000001.BMP"), "closed stamp");
        a.CloseAlbum();
    }
    ASSERT_FALSE(HasFatalFailure());
    const QString database = AlbumDatabasePath(closed, false);
    const QString kept = database + QStringLiteral(".kept");
    const auto rowsOf = [](const QString& path) {
        DbHandle db;
        return ConnectDBShared(path, db) ? GetRecordCount(*db, QStringLiteral("PHOTOT")) : -1;
    };
    struct Way {
        const char* name;
        std::function<bool(const QString& target)> run; // done
        QString copied;                                 // the copy's database below the target
    };
    const Way ways[] = {
        {"backup into a folder",
         [&](const QString& t) { return BackupAlbumToFolder({closed}, t) == BackupEnd::Done; },
         QStringLiteral("/閉.Files/閉.db")},
        {"split backup",
         [&](const QString& t) { return SplitBackupToFolder({closed}, t, capacityFor(1e6)) == BackupEnd::Done; },
         QStringLiteral("/Media1/閉.Files/閉.db")},
    };
    int round = 0;
    for (const Way& way : ways) {
        for (const bool linked : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (linked ? " / a link at the database's name" : ""));
            const QString target = state.dir() + QStringLiteral("/控え") + QString::number(++round);
            QDir().mkpath(target);
            if (linked) {
                ASSERT_TRUE(QDir().rename(database, kept));
                ASSERT_TRUE(QFile::link(AlbumDatabasePath(albumFile, false), database));
            }
            seam.clear();
            const bool done = way.run(target);
            if (linked) {
                ASSERT_TRUE(QFile::remove(database));
                ASSERT_TRUE(QDir().rename(kept, database));
                EXPECT_FALSE(done);
                ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(seam.texts().first().contains(QDir::toNativeSeparators(database)))
                    << seam.texts().first().toStdString();
                EXPECT_EQ(namesIn(target), QStringList());
            } else {
                EXPECT_TRUE(done) << seam.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(rowsOf(target + way.copied), 1);
            }
        }
    }
}

// What stopped backups into the folder left ("<files folder>.part-…" being built, marked as a copy's and no longer
// held; "<files folder>.old-…" set aside, marked so) goes with the next backup of the album into it; names of any
// other pattern and unmarked folders stay, the user's "Album.Files.old-2024" and an empty "Album.Files.part-x" among
// them. A folder set aside hands the generations it still carries to the new files folder first.
TEST_F(FolderBackupTest, LeftoversOfStoppedBackupsGoWithTheNextBackup)
{
    addSizedPhoto(500);
    const QString target = state.dir() + QStringLiteral("/控え");
    testsupport::writeFile(target + QStringLiteral("/Album.Files.part-k3x9a1b2c3d4e/Photo/P0000001.JPG"), "half");
    testsupport::writeFile(target + QStringLiteral("/Album.Files.part-k3x9a1b2c3d4e/") + kPartialCopyMarkerName,
                           "2 copy k3x9a1b2c3d4e Album.Files\n");
    const QString aside = target + QStringLiteral("/Album.Files.old-0z81");
    testsupport::writeFile(aside + QStringLiteral("/BackUp/20240101_000000/Album.b00"), "old");
    testsupport::writeFile(aside + QStringLiteral("/Photo/P0000001.JPG"), "replaced");
    // The marker a copy that set the folder aside left: its role and the folder itself.
    struct stat folder {};
    ASSERT_EQ(::lstat(QFile::encodeName(aside).constData(), &folder), 0);
    testsupport::writeFile(aside + QLatin1Char('/') + kPartialCopyMarkerName,
                           "aside " + QByteArray::number(quint64(folder.st_dev)) + ' '
                               + QByteArray::number(quint64(folder.st_ino)) + '\n');
    const QStringList kept = {QStringLiteral("Album.Files.part-ABC"),  QStringLiteral("Album.Files.part-abc.x"),
                              QStringLiteral("Album.Files.partial-1"), QStringLiteral("Other.Files.part-abc"),
                              QStringLiteral("XAlbum.Files.old-abc"),  QStringLiteral("Album.Files.old-2024")};
    QDir().mkpath(target + QStringLiteral("/Album.Files.part-x"));
    for (const QString& name : kept)
        testsupport::writeFile(target + QLatin1Char('/') + name + QStringLiteral("/keep.txt"), "keep");

    EXPECT_EQ(BackupAlbumToFolder({albumFile, &album.databaseConnection()}, target), BackupEnd::Done);
    EXPECT_EQ(seam.texts(), QStringList{kDone});
    QStringList expected = kept;
    expected << QStringLiteral("Album.Files") << QStringLiteral("Album.qma") << QStringLiteral("Album.Files.part-x");
    expected.sort();
    QStringList found = entries(target);
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(testsupport::readFile(target + QStringLiteral("/Album.Files/BackUp/20240101_000000/Album.b00")), "old");
    EXPECT_EQ(entries(target + QStringLiteral("/Album.Files/Photo")), QStringList{QStringLiteral("P0000001.JPG")});
    ASSERT_TRUE(album.database());
}

// A general album (".qmb") chosen while an album of the other kind is open is backed up with its "I.Files" folder.
TEST_F(FolderBackupTest, AGeneralAlbumIsBackedUpWithItsOwnFilesFolder)
{
    const QString general = state.dir() + QStringLiteral("/一般/写真帳.qmb");
    const QString generalFiles = state.dir() + QStringLiteral("/一般/写真帳I.Files/");
    testsupport::writeFile(general, testsupport::readFile(albumFile));
    testsupport::writeFile(generalFiles + QStringLiteral("Photo/P0000001.JPG"), "general photo");
    testsupport::writeFile(generalFiles + QStringLiteral("Stamp/P0000001.BMP"), "stamp");
    ASSERT_TRUE(CreateAlbumDatabase(AlbumDatabasePath(general, true)));
    const QString target = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(target);
    // The general album open: its database is copied through its connection.
    DbHandle connection;
    ASSERT_TRUE(ConnectDB(AlbumDatabasePath(general, true), connection, general));

    EXPECT_EQ(BackupAlbumToFolder({general, &connection}, target), BackupEnd::Done);
    EXPECT_EQ(seam.texts(), QStringList{kDone});
    EXPECT_EQ(testsupport::readFile(target + QStringLiteral("/写真帳I.Files/Photo/P0000001.JPG")), "general photo");
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/写真帳I.Files/写真帳") + kAlbumDatabaseExtension));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/写真帳.qmb")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/写真帳.Files")));
}

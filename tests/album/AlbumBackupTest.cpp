// Copies of an album on disk: generation backups at every open, the copy of the open album to another path, the
// user template, and the path and size helpers. Every operation leaves the album's database open, and a copy that
// fails leaves nothing behind.
#include "AlbumFileFixture.h"

#include "album/AlbumBackup.h"
#include "album/PartialCopies.h"
#include "common/Branding.h"
#include "common/Clock.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace albumfile;

namespace album_AlbumBackupTest {

QStringList entries(const QString& folder, QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
{
    return QDir(folder).entryList(filters, QDir::Name);
}

QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class AlbumBackupTest : public AlbumFileTest {
protected:
    QDateTime clock = at(QStringLiteral("2024-06-01 09:00:00"));
    Album album;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        setClock([this] { return clock; });
        createOnDisk(album, albumFile);
    }

    void TearDown() override
    {
        setClock({});
        setBackupFileCopier({});
        setFaultPointHook({});
        platform::setSyncHook({});
        platform::setSyncObserver({});
        AlbumFileTest::TearDown();
    }

    QString files() const { return filesFolder(albumFile); }
    QString backupFolder() const { return files() + kBackupFolderName; }
    QStringList generations() const { return SortedGenerations(entries(backupFolder(), QDir::Dirs | QDir::NoDotAndDotDot)); }

    // The album's own connection (the fixture's album unless another is named) is open and answers.
    void expectDatabaseOpen(const Album* open = nullptr) const
    {
        const DbHandle& db = (open ? *open : album).database();
        ASSERT_TRUE(db);
        EXPECT_EQ(db->path(), AlbumDatabasePath(albumFile, generalAlbum));
        EXPECT_GE(GetRecordCount(*db, QStringLiteral("FOLDERT")), 1);
    }

    // What a copy of the fixture's album (or another) needs to know of it.
    AlbumCopyContext copyContext(Album* open = nullptr)
    {
        AlbumCopyContext context;
        context.generalAlbum = generalAlbum;
        context.connection = &(open ? *open : album).databaseConnection();
        return context;
    }

    // A generation folder with both files, as an earlier open left it.
    void oldGeneration(const QString& name)
    {
        testsupport::writeFile(backupFolder() + QLatin1Char('/') + name + QStringLiteral("/Album.b00"), "old");
        testsupport::writeFile(backupFolder() + QLatin1Char('/') + name + QStringLiteral("/Album.m00"), "old");
    }

    // A failing copy for every target whose name ends with `suffix`.
    void failCopiesTo(const QString& suffix)
    {
        setBackupFileCopier([suffix](const QString& source, const QString& target) {
            if (target.endsWith(suffix, Qt::CaseInsensitive))
                return false;
            return CopyFileSilent(nullptr, source, target);
        });
    }
};

} // namespace album_AlbumBackupTest
using namespace album_AlbumBackupTest;

// ---- Helpers ---------------------------------------------------------------------------------------------------

TEST(AlbumBackupHelpers, PathPartsFollowTheirTable)
{
    struct Case {
        const char* path;
        const char* cut;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\現場\\Album.qma", "C:\\現場\\Album", "Album.qma"},
        {"/data/a.b/Album.v2.qmb", "/data/a.b/Album.v2", "Album.v2.qmb"},
        {"NoDot", "", "NoDot"},
        {"C:\\folder\\", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CutExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.cut));
        EXPECT_EQ(GetFileNamePart(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
    }
}

TEST(AlbumBackupHelpers, GenerationNamesAreRecognisedAndSortedByTime)
{
    EXPECT_EQ(GenerationName(at(QStringLiteral("2024-06-01 09:05:07"))), QStringLiteral("20240601_090507"));
    for (const char* yes : {"20240601_090507", "20240601_090507_2", "20240601_090507_17", "19991231_235959"})
        EXPECT_TRUE(IsGenerationName(QLatin1String(yes))) << yes;
    for (const char* no : {"20240601_0905", "20240601-090507", "20240230_120000", "20240601_250000", "20240601_090507_1",
                           "20240601_090507_02", "20240601_090507_x", "backup_20240601_090507", "MyNotes", ""})
        EXPECT_FALSE(IsGenerationName(QLatin1String(no))) << no;

    const QStringList names = {QStringLiteral("20240601_090507_10"), QStringLiteral("keep me"),
                               QStringLiteral("20240601_090507_2"), QStringLiteral("20240601_090508"),
                               QStringLiteral("20240601_090507"), QStringLiteral("20231231_235959")};
    EXPECT_EQ(SortedGenerations(names),
              (QStringList{QStringLiteral("20231231_235959"), QStringLiteral("20240601_090507"),
                           QStringLiteral("20240601_090507_2"), QStringLiteral("20240601_090507_10"),
                           QStringLiteral("20240601_090508")}));
}

TEST(AlbumBackupHelpers, GenerationsToKeepFollowTheSettingButNeverDropTheNewest)
{
    testsupport::CleanState state;
    const struct {
        const char* setting;
        int keep;
    } cases[] = {{"3", 3}, {" 30 ", 30}, {"", 20}, {"abc", 20}, {"0", 1}, {"-4", 1}};
    for (const auto& c : cases) {
        Glob().SystemSettings[Setting::BackUpCount] = QLatin1String(c.setting);
        EXPECT_EQ(BackupGenerationsToKeep(), c.keep) << c.setting;
    }
}

TEST(AlbumBackupHelpers, SizesAndFilesFoldersByTheAlbumFilesOwnKind)
{
    testsupport::CleanState state;
    const QString dir = state.dir();
    testsupport::writeFile(dir + QStringLiteral("/A.Files/A.db"), QByteArray(100, 'x'));
    testsupport::writeFile(dir + QStringLiteral("/A.Files/Photo/P0000001.JPG"), QByteArray(1000, 'x'));
    testsupport::writeFile(dir + QStringLiteral("/A.Files/Photo/sub/deep.bin"), QByteArray(24, 'x'));
    testsupport::writeFile(dir + QStringLiteral("/BI.Files/B.db"), QByteArray(7, 'x'));

    EXPECT_EQ(GetFolderSize(dir + QStringLiteral("/A.Files")), 1124);
    EXPECT_EQ(GetFolderSize(dir + QStringLiteral("/missing")), 0);
    EXPECT_EQ(GetFolderSize(QString()), 0);
    EXPECT_EQ(GetAlbumSize(dir + QStringLiteral("/A.qma")), 1124);
    EXPECT_EQ(GetAlbumSize(dir + QStringLiteral("/B.qmb")), 7);
    EXPECT_EQ(GetAlbumSize(dir + QStringLiteral("/B.qma")), 0);
    // A stored Windows path whose case differs from the disk.
    EXPECT_EQ(GetAlbumSize(dir + QStringLiteral("\\a.QMA")), 1124);
    EXPECT_TRUE(AlbumFilesFolderExists(dir + QStringLiteral("/A.qma")));
    EXPECT_TRUE(AlbumFilesFolderExists(dir + QStringLiteral("/B.qmb")));
    EXPECT_FALSE(AlbumFilesFolderExists(dir + QStringLiteral("/A.qmb")));

    EXPECT_GT(GetDriveFreeSpace(dir), 0);
    // A path not made yet is measured on the volume of its nearest existing folder.
    EXPECT_GT(GetDriveFreeSpace(dir + QStringLiteral("/not/yet/there.qma")), 0);
    EXPECT_EQ(GetDriveFreeSpace(QString()), 0);
}

TEST(AlbumBackupHelpers, DeleteFolderIfExistsTakesReadOnlyFilesToo)
{
    testsupport::CleanState state;
    const QString folder = state.dir() + QStringLiteral("/gone");
    testsupport::writeFile(folder + QStringLiteral("/sub/locked.txt"), "x");
    QFile::setPermissions(folder + QStringLiteral("/sub/locked.txt"), QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFolderIfExists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(DeleteFolderIfExists(folder)); // nothing there: nothing to do
}

// ---- Generation backups ----------------------------------------------------------------------------------------

TEST_F(AlbumBackupTest, FiveOpensKeepTheThreeNewestGenerations)
{
    ASSERT_FALSE(HasFatalFailure());
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("3");
    album.CloseAlbum();
    QStringList made;
    for (int open = 0; open < 5; ++open) {
        clock = clock.addSecs(3600);
        Album opened;
        ASSERT_TRUE(reopen(opened, albumFile));
        ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &opened.databaseConnection()), BackupResult::Done);
        expectDatabaseOpen(&opened);
        made << GenerationName(clock);
        opened.CloseAlbum();
    }
    EXPECT_EQ(generations(), made.mid(2));
    for (const QString& g : generations()) {
        SCOPED_TRACE(g.toStdString());
        const QString folder = backupFolder() + QLatin1Char('/') + g;
        EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("Album.b00"), QStringLiteral("Album.m00")}));
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/Album.m00")).lastModified(),
                  QDateTime::fromString(g, QStringLiteral("yyyyMMdd_HHmmss")));
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/Album.b00")).lastModified(),
                  QDateTime::fromString(g, QStringLiteral("yyyyMMdd_HHmmss")));
    }
    // The generation's database is a real copy of the album's.
    DbHandle copy;
    ASSERT_TRUE(ConnectDB(backupFolder() + QLatin1Char('/') + made.last() + QStringLiteral("/Album.m00"), copy));
    EXPECT_GE(GetRecordCount(*copy, QStringLiteral("FOLDERT")), 1);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('\n')).toStdString();
}

// Two opens within one second each keep their own generation; the second is the newer one when pruning.
TEST_F(AlbumBackupTest, TwoOpensWithinOneSecondKeepBothGenerations)
{
    ASSERT_FALSE(HasFatalFailure());
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("2");
    oldGeneration(QStringLiteral("20240501_120000"));

    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    const QString first = backupFolder() + QStringLiteral("/20240601_090000/Album.b00");
    const QByteArray firstBytes = testsupport::readFile(first);
    clock = clock.addMSecs(400);
    testsupport::writeFile(albumFile, "changed between the two opens");
    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);

    EXPECT_EQ(generations(), (QStringList{QStringLiteral("20240601_090000"), QStringLiteral("20240601_090000_2")}));
    EXPECT_EQ(testsupport::readFile(first), firstBytes);
    EXPECT_EQ(testsupport::readFile(backupFolder() + QStringLiteral("/20240601_090000_2/Album.b00")),
              QByteArray("changed between the two opens"));
    EXPECT_TRUE(QFileInfo::exists(backupFolder() + QStringLiteral("/20240601_090000_2/Album.m00")));
    expectDatabaseOpen();
}

TEST_F(AlbumBackupTest, OldCounterFileIsRemovedEvenReadOnly)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString counter = backupFolder() + QLatin1Char('/') + kBackupCountFileName;
    testsupport::writeFile(counter, "5");
    QFile::setPermissions(counter, QFileDevice::ReadOwner);
    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    EXPECT_FALSE(QFileInfo::exists(counter));
}

// Folders of the user's in "BackUp" neither count towards the generations nor are deleted.
TEST_F(AlbumBackupTest, OnlyGenerationFoldersAreCountedOrPruned)
{
    ASSERT_FALSE(HasFatalFailure());
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("3");
    const QStringList foreign = {QStringLiteral("MyNotes"), QStringLiteral("20240230_120000"),
                                 QStringLiteral("20240101_120000_old"), QStringLiteral("2024")};
    for (const QString& f : foreign)
        testsupport::writeFile(backupFolder() + QLatin1Char('/') + f + QStringLiteral("/keep.txt"), "mine");
    testsupport::writeFile(backupFolder() + QStringLiteral("/20240101_000000"), "a file, not a folder");
    oldGeneration(QStringLiteral("20240510_080000"));
    oldGeneration(QStringLiteral("20240520_080000"));

    // Two generations and four other folders: with the new one, three generations, none pruned.
    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    EXPECT_EQ(generations(), (QStringList{QStringLiteral("20240510_080000"), QStringLiteral("20240520_080000"),
                                          QStringLiteral("20240601_090000")}));
    clock = clock.addDays(1);
    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    EXPECT_EQ(generations(), (QStringList{QStringLiteral("20240520_080000"), QStringLiteral("20240601_090000"),
                                          QStringLiteral("20240602_090000")}));
    for (const QString& f : foreign)
        EXPECT_TRUE(QFileInfo::exists(backupFolder() + QLatin1Char('/') + f + QStringLiteral("/keep.txt"))) << f.toStdString();
    EXPECT_TRUE(QFileInfo(backupFolder() + QStringLiteral("/20240101_000000")).isFile());
}

// A copy that fails is reported, its half generation is removed and no older generation is pruned.
TEST_F(AlbumBackupTest, FailedCopyKeepsOlderGenerationsAndReports)
{
    ASSERT_FALSE(HasFatalFailure());
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("2");
    const QStringList old = {QStringLiteral("20240501_120000"), QStringLiteral("20240502_120000"),
                             QStringLiteral("20240503_120000")};
    for (const QString& g : old)
        oldGeneration(g);

    for (const char* failing : {".b00", ".m00"}) {
        SCOPED_TRACE(failing);
        failCopiesTo(QLatin1String(failing));
        EXPECT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::CopyFailed);
        EXPECT_EQ(generations(), old);
        expectDatabaseOpen();
    }

    // The album file itself missing.
    setBackupFileCopier({});
    const QString aside = albumFile + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(albumFile, aside));
    EXPECT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::CopyFailed);
    EXPECT_EQ(generations(), old);
    ASSERT_TRUE(QFile::rename(aside, albumFile));

    // The next good open prunes as usual.
    EXPECT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    EXPECT_EQ(generations(), (QStringList{old.last(), GenerationName(clock)}));
}

// A generation counts only once the disk has taken it: its files, its folder, and "BackUp" holding its name, each
// synced through a descriptor. Any of them failing prunes nothing, and the failure names what was not written.
TEST_F(AlbumBackupTest, AGenerationTheDiskDidNotTakePrunesNothingAndIsTold)
{
    ASSERT_FALSE(HasFatalFailure());
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("2");
    const QStringList old = {QStringLiteral("20240501_120000"), QStringLiteral("20240502_120000")};
    for (const QString& g : old)
        oldGeneration(g);
    const QString backUp = QFileInfo(backupFolder()).canonicalFilePath();
    const QString made = backUp + QLatin1Char('/') + GenerationName(clock);
    const struct {
        const char* what;
        QString failing;
    } rows[] = {
        {"the album file's copy", made + QStringLiteral("/Album.b00")},
        {"the database's copy", made + QStringLiteral("/Album.m00")},
        {"the generation's folder", made},
        {"BackUp holding its name", backUp},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QStringList asked;
        platform::setSyncHook([&](const QString& path) {
            asked << path;
            return path == row.failing ? EIO : 0;
        });
        CopySourceRefusal why;
        EXPECT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection(), BackupPruning::Prune, &why),
                  BackupResult::NotSynced);
        EXPECT_TRUE(asked.contains(row.failing)) << asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(why.file, row.failing);
        EXPECT_TRUE(why.reason.startsWith(QStringLiteral("ディスクに書き込めませんでした。"))) << why.reason.toStdString();
        // Nothing older went for it; the generation made stays (whole, as far as the program knows).
        EXPECT_EQ(generations().mid(0, 2), old) << generations().join(QLatin1Char(' ')).toStdString();
        for (const QString& g : generations())
            if (!old.contains(g))
                DeleteFolderIfExists(backupFolder() + QLatin1Char('/') + g);
        expectDatabaseOpen();
    }

    // Synced: "BackUp" is forced to the disk through its descriptor after the new generation and before the oldest
    // goes.
    platform::setSyncHook({});
    QStringList synced;
    bool oldestThereAtBackUp = false;
    platform::setSyncObserver([&](const QString& path) {
        synced << path;
        if (path == backUp)
            oldestThereAtBackUp = QFileInfo::exists(backupFolder() + QLatin1Char('/') + old.first());
    });
    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    EXPECT_EQ(synced.mid(synced.indexOf(made + QStringLiteral("/Album.b00"))),
              (QStringList{made + QStringLiteral("/Album.b00"), made + QStringLiteral("/Album.m00"), made, backUp}));
    EXPECT_TRUE(oldestThereAtBackUp);
    EXPECT_EQ(generations(), (QStringList{old.last(), GenerationName(clock)}));
}

// The open's generation (StartAlbumGeneration) is copied at once and put on the disk by a thread of its own: its
// files are on the disk before it takes its name (they are synced in its folder of its own first), and no older
// generation goes until finish() has said it stands. A generation the disk did not take is told by finish(), nothing
// older pruned; one that could not be copied is told at once, with nothing to wait for. The database's copy is the
// album's, rows and all, and the album's connection stays open through it all.
TEST_F(AlbumBackupTest, TheOpensGenerationIsOnTheDiskBeforeItTakesItsName)
{
    ASSERT_FALSE(HasFatalFailure());
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("1");
    oldGeneration(QStringLiteral("20240501_120000"));
    const QString backUp = QFileInfo(backupFolder()).canonicalFilePath();
    const QString made = backUp + QLatin1Char('/') + GenerationName(clock);
    QStringList synced;
    std::mutex syncing;
    platform::setSyncObserver([&](const QString& path) {
        const std::lock_guard<std::mutex> hold(syncing);
        synced << path;
    });
    std::unique_ptr<AlbumGeneration> generation =
        StartAlbumGeneration(albumFile, QStringLiteral("b00"), &album.databaseConnection());
    CopySourceRefusal why;
    ASSERT_EQ(generation->finish(&why), BackupResult::Done) << why.reason.toStdString();
    EXPECT_FALSE(generation->settling());
    // Both generations stand until the open prunes.
    EXPECT_EQ(generations(), (QStringList{QStringLiteral("20240501_120000"), GenerationName(clock)}));
    // Each copy synced under the folder's own name before the generation's name, then the generation as
    // AutoBackupAlbum syncs it.
    const qsizetype named = synced.indexOf(made + QStringLiteral("/Album.b00"));
    ASSERT_GE(named, 2) << synced.join(QLatin1Char('\n')).toStdString();
    for (const QString& copy : {QStringLiteral("/Album.b00"), QStringLiteral("/Album.m00")}) {
        const auto staged = std::find_if(synced.cbegin(), synced.cbegin() + named, [&](const QString& path) {
            return path.startsWith(made + QStringLiteral(".part-")) && path.endsWith(copy);
        });
        EXPECT_NE(staged, synced.cbegin() + named) << copy.toStdString();
    }
    EXPECT_EQ(synced.mid(named),
              (QStringList{made + QStringLiteral("/Album.b00"), made + QStringLiteral("/Album.m00"), made, backUp}));
    expectDatabaseOpen();
    {
        DbHandle copy;
        ASSERT_TRUE(ConnectDB(made + QStringLiteral("/Album.m00"), copy));
        EXPECT_EQ(GetRecordCount(*copy, QStringLiteral("FOLDERT")), GetRecordCount(*album.database(), QStringLiteral("FOLDERT")));
    }
    platform::setSyncObserver({});

    // The disk refuses the generation's name: told by finish(), the generation named but nothing older gone.
    clock = clock.addSecs(60);
    platform::setSyncHook([&](const QString& path) { return path == backUp ? EIO : 0; });
    generation = StartAlbumGeneration(albumFile, QStringLiteral("b00"), &album.databaseConnection());
    EXPECT_EQ(generation->finish(&why), BackupResult::NotSynced);
    EXPECT_EQ(why.file, backUp);
    EXPECT_EQ(generations().size(), 3);
    platform::setSyncHook({});

    // Not copied at all: told at once.
    setBackupFileCopier([](const QString&, const QString&) { return false; });
    clock = clock.addSecs(60);
    generation = StartAlbumGeneration(albumFile, QStringLiteral("b00"), &album.databaseConnection());
    EXPECT_FALSE(generation->settling());
    EXPECT_EQ(generation->finish(), BackupResult::CopyFailed);
    setBackupFileCopier({});
    EXPECT_EQ(generations().size(), 3);
    expectDatabaseOpen();
}

TEST_F(AlbumBackupTest, BackupFolderThatCannotBeMadeIsReported)
{
    ASSERT_FALSE(HasFatalFailure());
    testsupport::writeFile(backupFolder(), "a file where the folder belongs");
    EXPECT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::FolderFailed);
    expectDatabaseOpen();
}

// The album keeps its connection - and with it its lock - through the backup: the database is copied through the
// connection. At each step another opener is refused, and no generation counts before it is complete.
TEST_F(AlbumBackupTest, TheAlbumKeepsItsConnectionAndLockThroughTheBackup)
{
    ASSERT_FALSE(HasFatalFailure());
    const DbHandle held = album.database(); // held by someone besides the album too: that does not matter now
    QStringList reached;
    setFaultPointHook([&](const char* point) {
        DbHandle other;
        EXPECT_FALSE(ConnectDB(AlbumDatabasePath(albumFile, false), other)) << point;
        EXPECT_TRUE(generations().isEmpty()) << point;
        reached << QString::fromLatin1(point);
    });
    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    setFaultPointHook({});
    EXPECT_EQ(reached,
              (QStringList{QStringLiteral("copy.made"), QStringLiteral("backup.album-file"),
                           QStringLiteral("backup.database")}));
    EXPECT_EQ(album.database(), held);
    expectDatabaseOpen();
    EXPECT_EQ(entries(backupFolder()), QStringList{QStringLiteral("20240601_090000")});

    // The generation's database is the album's, rows and all.
    DbHandle copy;
    ASSERT_TRUE(ConnectDB(backupFolder() + QStringLiteral("/20240601_090000/Album.m00"), copy));
    EXPECT_EQ(GetRecordCount(*copy, QStringLiteral("FOLDERT")), GetRecordCount(*held, QStringLiteral("FOLDERT")));
}

const char* kKilledBackupAlbum = "PICTORUM_TEST_BACKUP_KILL_ALBUM";
const char* kKilledBackupPoint = "PICTORUM_TEST_BACKUP_KILL_POINT";
const char* kKilledBackupTarget = "PICTORUM_TEST_BACKUP_KILL_TARGET";

// The child of the kill tests: makes a generation of the album - or, given a target, copies the album there (a
// user template for a ".qmt") - and is killed at the fault point it is given.
TEST(BackupChild, KilledAtAFaultPoint)
{
    const QString file = qEnvironmentVariable(kKilledBackupAlbum);
    if (file.isEmpty())
        GTEST_SKIP() << "run by the killed-backup test only";
    testsupport::CleanState state;
    platform::setProgramFolder(testsupport::builtProgramFolder());
    ScriptedMessageSeam seam;
    DbHandle db;
    ASSERT_TRUE(ConnectDB(AlbumDatabasePath(file, false), db, file));
    testsupport::killAtFaultPoint(qEnvironmentVariable(kKilledBackupPoint));
    const QString target = qEnvironmentVariable(kKilledBackupTarget);
    AlbumCopyContext context;
    context.connection = &db;
    if (target.isEmpty())
        AutoBackupAlbum(file, QStringLiteral("b00"), &db);
    else if (target.endsWith(QStringLiteral(".qmt")))
        MakeUserTemplateFiles(file, target, context);
    else
        CopyAlbumFiles(file, target, context);
    ADD_FAILURE() << "not killed";
}

// A backup killed in the middle leaves no half generation that would count (and push out a good one); what it left
// under its temporary name goes at the next backup.
TEST_F(AlbumBackupTest, ABackupKilledMidwayLeavesNoGeneration)
{
    ASSERT_FALSE(HasFatalFailure());
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("1");
    oldGeneration(QStringLiteral("20240501_120000"));
    album.CloseAlbum();
    for (const char* point : {"backup.album-file", "backup.database"}) {
        SCOPED_TRACE(point);
        EXPECT_EQ(testsupport::runChildProcess(QStringLiteral("BackupChild.KilledAtAFaultPoint"),
                                               {{QString::fromLatin1(kKilledBackupAlbum), albumFile},
                                                {QString::fromLatin1(kKilledBackupPoint), QString::fromLatin1(point)}}),
                  QStringLiteral("killed"));
        EXPECT_EQ(generations(), QStringList{QStringLiteral("20240501_120000")});
        EXPECT_EQ(entries(backupFolder()).size(), 2); // the good generation and the unfinished one
    }
    Album opened;
    ASSERT_TRUE(reopen(opened, albumFile));
    ASSERT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &opened.databaseConnection()), BackupResult::Done);
    EXPECT_EQ(entries(backupFolder()), QStringList{QStringLiteral("20240601_090000")});
    opened.CloseAlbum();
}

// The album's connection stays open and is the same whoever else holds it.
// A replacement's lock on an album it goes over is refused, naming the album, while another program's replacement
// of that album is under way, though no connection holds its database then: its files folder set aside (no database
// at its name), or the new folder moved into the place before its album file (a database nobody holds yet). Free
// again once that replacement is over.
TEST_F(AlbumBackupTest, TheLockOfAnAlbumAnotherReplacementHasOutOfTheWayIsRefused)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString other = state.dir() + QStringLiteral("/別/Other.qma");
    QDir().mkpath(QFileInfo(other).absolutePath());
    {
        Album made;
        createOnDisk(made, other);
        made.CloseAlbum();
    }
    const QString place = AlbumFilesFolder(other, generalAlbum);
    const QString database = AlbumDatabasePath(other, generalAlbum);
    ASSERT_TRUE(QFileInfo(database).isFile());
    const auto takes = [&] {
        AlbumReplacementLock lock;
        const bool taken = lock.take(other, database);
        EXPECT_EQ(lock.inUse(), taken ? QString() : other);
        return taken;
    };
    ASSERT_TRUE(takes());

    const struct {
        const char* name;
        bool newFolderInPlace;
    } cases[] = {{"FilesFolderSetAside", false}, {"NewFolderInPlaceBeforeItsAlbumFile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetAsideFolder aside(place, AsideKind::Replaced);
        ASSERT_TRUE(aside.ok());
        std::unique_ptr<PartialCopyFolder> copy;
        if (c.newFolderInPlace) {
            copy = std::make_unique<PartialCopyFolder>(place);
            ASSERT_TRUE(copy->ok());
            ASSERT_TRUE(QFile::copy(aside.path() + QLatin1Char('/') + QFileInfo(database).fileName(),
                                    copy->filePath(QFileInfo(database).fileName())));
            ASSERT_TRUE(copy->moveMarked(place));
            ASSERT_TRUE(QFileInfo(database).isFile());
        } else {
            ASSERT_FALSE(QFileInfo::exists(database));
        }
        EXPECT_FALSE(takes());
        // The replacement given up: the album as it was, free.
        if (copy)
            copy->discard();
        ASSERT_TRUE(aside.putBack());
        EXPECT_TRUE(takes());
    }
}

TEST_F(AlbumBackupTest, ConnectionHeldElsewhereStaysAsItIs)
{
    ASSERT_FALSE(HasFatalFailure());
    const DbHandle held = album.database();
    EXPECT_EQ(AutoBackupAlbum(albumFile, QStringLiteral("b00"), &album.databaseConnection()), BackupResult::Done);
    EXPECT_EQ(album.database(), held);
    EXPECT_EQ(generations(), QStringList{QStringLiteral("20240601_090000")});
}

TEST_F(AlbumBackupTest, GeneralAlbumKeepsGenerationsInItsIFilesFolder)
{
    ASSERT_FALSE(HasFatalFailure());
    album.CloseAlbum();
    generalAlbum = true;
    const QString general = state.dir() + QStringLiteral("/現場/一般.qmb");
    Album other;
    createOnDisk(other, general);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(AutoBackupAlbum(general, QStringLiteral("b00"), &other.databaseConnection()), BackupResult::Done);
    const QString generation = state.dir() + QStringLiteral("/現場/一般I.Files/BackUp/20240601_090000/");
    EXPECT_TRUE(QFileInfo::exists(generation + QStringLiteral("一般.b00")));
    EXPECT_TRUE(QFileInfo::exists(generation + QStringLiteral("一般.m00")));
    EXPECT_TRUE(other.database());
    other.CloseAlbum();
}

// ---- Album copies ------------------------------------------------------------------------------------------------

namespace album_AlbumBackupTest {

class AlbumCopyTest : public AlbumBackupTest {
protected:
    QString target;

    void SetUp() override
    {
        AlbumBackupTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        target = state.dir() + QStringLiteral("/控え/Copy.qma");
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Two folders, two photos (one with a drawing), a digest entry and a file in each sub-folder.
        FolderListPtr top;
        ASSERT_TRUE(AddRootFolder(*album.folderList(), *album.database(), QStringLiteral("基礎工"), &top));
        const PhotoPtr p1 = addPhoto(album, top, {{QStringLiteral("写真タイトル"), QStringLiteral("掘削状況")}});
        const PhotoPtr p2 = addPhoto(album, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("配筋検査")}});
        album.database()->execute(QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, 2, 'D0000001.JPG')"));
        album.database()->execute(QStringLiteral("INSERT INTO DIGESTT (PhotoNo, POrder, Mokuji, NewPageFlg) VALUES (1, 1, ' ', 0)"));
        for (const PhotoPtr& p : {p1, p2}) {
            testsupport::writeFile(files() + QStringLiteral("Photo/") + p->PhotoFileName(), p->key().toUtf8());
            testsupport::writeFile(files() + QStringLiteral("Stamp/") + p->StampFileName(), "stamp");
        }
        testsupport::writeFile(files() + QStringLiteral("Draft/D0000001.JPG"), "drawing");
        testsupport::writeFile(files() + QStringLiteral("Board/P0000001.BMP"), "board");
        testsupport::writeFile(files() + QStringLiteral("BackUp/20240501_120000/Album.b00"), "source generation");
        ASSERT_TRUE(savePro(album, albumFile));
        seam.clear();
    }

    QString targetFiles() const { return filesFolder(target); }

    // Everything in the folder of the target album, as relative paths.
    QStringList tree(const QString& folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    QStringList column(SqlDatabase& db, const QString& sql)
    {
        QStringList values;
        SqlStatement st = db.prepare(sql, false);
        while (st.next())
            values << st.text(0);
        return values;
    }
};

} // namespace album_AlbumBackupTest
using namespace album_AlbumBackupTest;

TEST_F(AlbumCopyTest, CopyHoldsTheWholeAlbumAndOpensAsAnAlbum)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(CopyAlbumTo(albumFile, target, copyContext()), AlbumCopyResult::Copied);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("保存しました。")});
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("保存完了"));
    expectDatabaseOpen();

    EXPECT_EQ(testsupport::readFile(target), testsupport::readFile(albumFile));
    EXPECT_EQ(tree(QFileInfo(target).absolutePath()),
              (QStringList{QStringLiteral("Copy.Files"), QStringLiteral("Copy.Files/Board"),
                           QStringLiteral("Copy.Files/Board/P0000001.BMP"), QStringLiteral("Copy.Files/Copy.db"),
                           QStringLiteral("Copy.Files/Draft"), QStringLiteral("Copy.Files/Draft/D0000001.JPG"),
                           QStringLiteral("Copy.Files/Photo"), QStringLiteral("Copy.Files/Photo/P0000001.JPG"),
                           QStringLiteral("Copy.Files/Photo/P0000002.JPG"), QStringLiteral("Copy.Files/Stamp"),
                           QStringLiteral("Copy.Files/Stamp/P0000001.BMP"), QStringLiteral("Copy.Files/Stamp/P0000002.BMP"),
                           QStringLiteral("Copy.qma")}));

    // The copy's database opens with the album's connection routine and holds every row.
    {
        DbHandle copy;
        ASSERT_TRUE(ConnectDB(targetFiles() + QStringLiteral("Copy.db"), copy));
        EXPECT_EQ(GetRecordCount(*copy, QStringLiteral("PHOTOT")), 2);
        EXPECT_EQ(GetRecordCount(*copy, QStringLiteral("DRAFTT")), 1);
        EXPECT_EQ(GetRecordCount(*copy, QStringLiteral("DIGESTT")), 1);
    }

    // And the copy opens as an album with the same folders and photos.
    QStringList folders;
    dumpFolders(*album.folderList(), folders);
    album.CloseAlbum();
    Album copied;
    ASSERT_TRUE(reopen(copied, target)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    QStringList copiedFolders;
    dumpFolders(*copied.folderList(), copiedFolders);
    EXPECT_EQ(copiedFolders, folders);
    ASSERT_EQ(copied.photoList()->count(), 2);
    QStringList titles;
    for (const PhotoPtr& p : copied.photoList()->items())
        titles << p->propertyList()->Item(QStringLiteral("写真タイトル"))->text();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("掘削状況"), QStringLiteral("配筋検査")}));
    copied.CloseAlbum();
}

TEST_F(AlbumCopyTest, TemplateTurnedIntoAnAlbumIsCopiedWithoutTheCompletionMessage)
{
    ASSERT_FALSE(HasFatalFailure());
    AlbumCopyContext templateToAlbum = copyContext();
    templateToAlbum.templateToAlbum = true;
    ASSERT_EQ(CopyAlbumTo(albumFile, target, templateToAlbum), AlbumCopyResult::Copied);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_TRUE(FileExists(target));
}

TEST_F(AlbumCopyTest, ExistingAlbumIsReplacedOnlyWhenTheUserAgrees)
{
    ASSERT_FALSE(HasFatalFailure());
    testsupport::writeFile(target, "the old album");
    testsupport::writeFile(targetFiles() + QStringLiteral("Photo/P0000099.JPG"), "old photo");
    testsupport::writeFile(targetFiles() + QStringLiteral("BackUp/20240401_100000/Copy.b00"), "old generation");
    testsupport::writeFile(targetFiles() + QStringLiteral("Unclaimed/P0000120.JPG"), "rowless photo");

    seam.answer(MsgResult::No);
    EXPECT_EQ(CopyAlbumTo(albumFile, target, copyContext()), AlbumCopyResult::Declined);
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("指定したフォルダにアルバムCopy.qmaが既に存在します。\rバックアップを継続しますか?"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("バックアップ処理の継続"));
    EXPECT_EQ(seam.messages()[0].style, MB::YesNo | MB::Question);
    EXPECT_EQ(seam.messages()[1].text, QStringLiteral("処理を中断します。"));
    EXPECT_EQ(seam.messages()[1].title, QStringLiteral("バックアップ処理の中断"));
    EXPECT_EQ(testsupport::readFile(target), QByteArray("the old album"));
    EXPECT_TRUE(QFileInfo::exists(targetFiles() + QStringLiteral("Photo/P0000099.JPG")));

    seam.clear();
    seam.answer(MsgResult::Yes);
    ASSERT_EQ(CopyAlbumTo(albumFile, target, copyContext()), AlbumCopyResult::Copied);
    EXPECT_EQ(testsupport::readFile(target), testsupport::readFile(albumFile));
    // The replaced album's photos are gone, its generations and the photo files its rows lost stay with the new
    // album.
    EXPECT_FALSE(QFileInfo::exists(targetFiles() + QStringLiteral("Photo/P0000099.JPG")));
    EXPECT_TRUE(QFileInfo::exists(targetFiles() + QStringLiteral("Photo/P0000001.JPG")));
    EXPECT_EQ(testsupport::readFile(targetFiles() + QStringLiteral("BackUp/20240401_100000/Copy.b00")),
              QByteArray("old generation"));
    EXPECT_EQ(testsupport::readFile(targetFiles() + QStringLiteral("Unclaimed/P0000120.JPG")),
              QByteArray("rowless photo"));
    EXPECT_EQ(entries(QFileInfo(target).absolutePath()), (QStringList{QStringLiteral("Copy.Files"), QStringLiteral("Copy.qma")}));
    expectDatabaseOpen();
}

// A copy that stops at any step names the step, leaves no trace of itself and leaves an existing target whole.
TEST_F(AlbumCopyTest, FailedStepIsNamedAndLeavesNothingBehind)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* failingTarget; // a copy to a name ending so fails; "" = a photo that cannot be read
        const char* step;
        bool targetExists;
    };
    const Case cases[] = {
        {"", "写真ファイルのコピー", false},
        {".db", "データベースファイルのコピー", false},
        {".qma", "アルバムファイルのコピー", false},
        {".db", "データベースファイルのコピー", true},
        {".qma", "アルバムファイルのコピー", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.targetExists ? " over an existing album" : ""));
        QDir(QFileInfo(target).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString broken = files() + QStringLiteral("Photo/P0000003.JPG");
        QFile::remove(broken);
        if (c.targetExists) {
            testsupport::writeFile(target, "the old album");
            testsupport::writeFile(targetFiles() + QStringLiteral("Photo/P0000099.JPG"), "old photo");
            testsupport::writeFile(targetFiles() + QStringLiteral("BackUp/20240401_100000/Copy.b00"), "old generation");
            testsupport::writeFile(targetFiles() + QStringLiteral("Unclaimed/P0000120.JPG"), "rowless photo");
        }
        const QStringList before = tree(QFileInfo(target).absolutePath());
        if (*c.failingTarget)
            failCopiesTo(QLatin1String(c.failingTarget));
        else
            ASSERT_TRUE(QFile::link(files() + QStringLiteral("Photo/nowhere.JPG"), broken));

        seam.clear();
        seam.answer(MsgResult::Yes);
        EXPECT_EQ(CopyAlbumTo(albumFile, target, copyContext()), AlbumCopyResult::Failed);
        const QString failure = seam.texts().last();
        // A photo the copy does not take is named with why.
        const QString named =
            *c.failingTarget ? QString() : QStringLiteral("\r") + broken + QStringLiteral(" : ") + kLeadsOutOfAlbumText;
        EXPECT_EQ(failure,
                  QStringLiteral("アルバムを保存できませんでした。\r（") + QString::fromUtf8(c.step)
                      + QStringLiteral("に失敗しました。）") + named);
        EXPECT_FALSE(seam.texts().contains(QStringLiteral("保存しました。")));
        EXPECT_EQ(tree(QFileInfo(target).absolutePath()), before);
        expectDatabaseOpen();
        setBackupFileCopier({});
        QFile::remove(broken);
    }
}

// A save as over an album that the disk does not take - its files folder in its place, its album file, the folder
// holding them - is told as failed at its placing, naming what could not be written and why; never "保存しました。".
// What it replaced is not removed afterwards on the strength of that write: the next run there leaves it set aside,
// and the open names it.
TEST_F(AlbumCopyTest, ACopyTheDiskDidNotTakeIsToldNamingWhatFailed)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QFileInfo(target).absolutePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const struct {
        const char* name;
        std::function<bool(const QString& path)> fails;
    } rows[] = {
        {"its files folder in place", [&](const QString& p) { return p == canonicalFolder + QStringLiteral("/Copy.Files"); }},
        {"its album file", [&](const QString& p) { return p == canonicalFolder + QStringLiteral("/Copy.qma"); }},
        {"the folder holding them", [&](const QString& p) { return p == canonicalFolder; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        testsupport::writeFile(target, "the old album");
        testsupport::writeFile(targetFiles() + QStringLiteral("Photo/P0000099.JPG"), "old photo");
        QString failed;
        testsupport::failFirstSyncWhere(row.fails, &failed);
        seam.clear();
        seam.answer(MsgResult::Yes); // the album there replaced
        EXPECT_EQ(CopyAlbumTo(albumFile, target, copyContext()), AlbumCopyResult::Failed);
        platform::setSyncHook({});
        ASSERT_FALSE(failed.isEmpty());
        ASSERT_FALSE(seam.texts().isEmpty());
        EXPECT_EQ(seam.texts().last(), QStringLiteral("アルバムを保存できませんでした。\r（コピー先への配置に失敗しました。）\r")
                                           + QDir::toNativeSeparators(failed) + QStringLiteral(" : ")
                                           + platform::syncFailureReason(EIO));
        EXPECT_FALSE(seam.texts().contains(QStringLiteral("保存しました。")));
        expectDatabaseOpen();
        // The next run there takes nothing of the old album away.
        RemoveDeadPartialCopies(folder);
        const QString place = QDir::cleanPath(targetFiles());
        const QStringList asides = UnsettledReplacementOf(place).asides;
        ASSERT_EQ(asides.size(), 1);
        EXPECT_EQ(testsupport::readFile(asides.constFirst() + QStringLiteral("/Photo/P0000099.JPG")), "old photo");
    }
}

// Copies killed part-way leave their half-built folders ("<files folder>.part-…", marked as a copy's); the next
// copy into that folder, whatever its own name, removes those whose copy is gone. A live copy's folder (its marker
// held: by a test's lock, or by a copy running at the same time) stays, and so does a folder the program did not
// make, and one whose marker holds no text (as the first versions marked them: nothing proves it the program's).
TEST_F(AlbumCopyTest, DeadPartialCopiesGoWithTheNextCopyAndNothingElse)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QFileInfo(target).absolutePath();
    // A folder of a copy, with the marker a copy writes (naming its tag and its place), one without text, or none.
    enum class Mark { Written, Blank, None };
    const auto partial = [&](const QString& name, Mark mark) {
        testsupport::writeFile(folder + QLatin1Char('/') + name + QStringLiteral("/Photo/P0000001.JPG"), "half");
        const QString place = name.section(QStringLiteral(".part-"), 0, 0);
        const QString tag = name.section(QStringLiteral(".part-"), 1);
        if (mark != Mark::None)
            testsupport::writeFile(folder + QLatin1Char('/') + name + QLatin1Char('/') + kPartialCopyMarkerName,
                                   mark == Mark::Blank ? QByteArray()
                                                       : "2 copy " + tag.toLatin1() + ' ' + place.toUtf8() + '\n');
    };
    struct Way {
        const char* name;
        std::function<qint32()> run;
        QStringList made;
    };
    const QString templateFile = folder + QStringLiteral("/基礎.qmt");
    const QString second = folder + QStringLiteral("/Second.qma");
    const Way ways[] = {
        {"save as", [&] { return CopyAlbumTo(albumFile, target, copyContext()); },
         {QStringLiteral("Copy.Files"), QStringLiteral("Copy.qma"), QStringLiteral("Second.Files"),
          QStringLiteral("Second.qma")}},
        {"user template", [&] { return CreateUserTemplate(albumFile, templateFile, copyContext()); },
         {QStringLiteral("基礎.Files"), QStringLiteral("基礎.qmt"), QStringLiteral("Second.Files"),
          QStringLiteral("Second.qma")}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QDir(folder).removeRecursively();
        partial(QStringLiteral("Old.Files.part-k3x9a1b2c3d4e"), Mark::Written); // killed: goes
        partial(QStringLiteral("基礎.Files.part-0z81a2b3c4d5e"), Mark::Written); // killed: goes
        partial(QStringLiteral("Live.Files.part-q1"), Mark::Blank);             // held below: stays
        partial(QStringLiteral("Mine.Files.part-zz9"), Mark::None);             // no marker: not ours
        partial(QStringLiteral("First.Files.part-k3x9a1b2c3d4e"), Mark::Blank); // no proof: stays
        partial(QStringLiteral("Notes"), Mark::Written);                        // not a partial copy's name
        const QString held = folder + QStringLiteral("/Live.Files.part-q1/") + kPartialCopyMarkerName;
        const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

        // While its database is copied, a second copy into the same folder runs and sweeps: the first one's folder
        // is live and stays.
        bool nested = false;
        CopyOutcome secondOutcome;
        setBackupFileCopier([&](const QString& source, const QString& to) {
            if (to.endsWith(kAlbumDatabaseExtension) && !nested) {
                nested = true;
                // The killed copies' folders are gone already; this copy's own, the held one and the look-alikes stay.
                EXPECT_EQ(entries(folder).filter(QStringLiteral(".part-")).size(), 4);
                secondOutcome = CopyAlbumFiles(albumFile, second, copyContext());
            }
            return CopyFileSilent(nullptr, source, to);
        });
        seam.clear();
        EXPECT_GT(way.run(), 0);
        setBackupFileCopier({});
        ::close(fd);
        EXPECT_TRUE(nested);
        EXPECT_TRUE(secondOutcome.ok);

        QStringList expected = way.made;
        expected << QStringLiteral("Live.Files.part-q1") << QStringLiteral("Mine.Files.part-zz9")
                 << QStringLiteral("First.Files.part-k3x9a1b2c3d4e") << QStringLiteral("Notes");
        expected.sort();
        QStringList found = entries(folder);
        found.sort();
        EXPECT_EQ(found, expected);
        // What was put in place carries no marker: it is no partial copy.
        for (const QString& made : way.made)
            EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + made + QLatin1Char('/') + kPartialCopyMarkerName))
                << made.toStdString();
        expectDatabaseOpen();
    }
}

// A copy killed at any stage - while it builds its folder, after it set the album it replaces aside, after it put its
// files folder in place but before the album file - leaves its folders marked. The next copy into that folder,
// whatever its name, takes away everything the dead copy left and puts the files folder it set aside back, so that
// the folder holds what it held before, byte for byte. Look-alikes the program did not make stay as they are: no
// marker, an empty one, or a marker made for another folder (copied from the dead copy's).
TEST_F(AlbumCopyTest, WhatAKilledCopyLeftIsUndoneByTheNextCopyIntoItsFolder)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QFileInfo(target).absolutePath();
    const QString templateFile = folder + QStringLiteral("/基礎.qmt");
    const QString next = folder + QStringLiteral("/Second.qma");
    // Every file and folder below `folder` with the bytes of each file.
    const auto contents = [&] {
        QMap<QString, QByteArray> found;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.insert(QDir(folder).relativeFilePath(path),
                         it.fileInfo().isDir() ? QByteArray("<folder>") : testsupport::readFile(path));
        }
        return found;
    };
    struct Row {
        const char* point;
        bool replacing;     // an album of the target's name is there
        bool userTemplate; // the user template is made instead of a copy
        bool marked = true; // the kill leaves a marker (not before the folder it builds was marked)
    };
    const Row rows[] = {
        {"copy.building", false, false}, {"copy.building", true, false},    {"copy.set-aside", true, false},
        {"copy.placed", false, false},   {"copy.placed", true, false},      {"copy.building", false, true},
        {"copy.placed", false, true},    {"copy.made", false, true, false}, {"copy.made", true, false, false},
    };
    album.CloseAlbum(); // the child holds it while it copies
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.point) + (row.replacing ? " replacing an album" : "")
                     + (row.userTemplate ? " (user template)" : ""));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (row.replacing) {
            testsupport::writeFile(target, "the old album");
            testsupport::writeFile(targetFiles() + QStringLiteral("Photo/P0000099.JPG"), "old photo");
            testsupport::writeFile(targetFiles() + QStringLiteral("BackUp/20240401_100000/Copy.b00"), "old generation");
            testsupport::writeFile(targetFiles() + QStringLiteral("Unclaimed/P0000120.JPG"), "rowless photo");
        }
        const QMap<QString, QByteArray> before = contents();
        EXPECT_EQ(testsupport::runChildProcess(
                      QStringLiteral("BackupChild.KilledAtAFaultPoint"),
                      {{QString::fromLatin1(kKilledBackupAlbum), albumFile},
                       {QString::fromLatin1(kKilledBackupPoint), QString::fromLatin1(row.point)},
                       {QString::fromLatin1(kKilledBackupTarget), row.userTemplate ? templateFile : target}}),
                  QStringLiteral("killed"));
        ASSERT_NE(contents(), before);

        // The look-alikes; the last two with markers made from one the dead copy left, but not for them.
        const QMap<QString, QByteArray> left = contents();
        QString foreign;
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            if (it.key().endsWith(QLatin1Char('/') + kPartialCopyMarkerName))
                foreign = QString::fromLatin1(it.value());
        ASSERT_EQ(!foreign.isEmpty(), row.marked);
        if (!row.marked) // killed before its marker was made: an empty folder; an unmarked one with files stays
            foreign = QStringLiteral("copy 1 1\n");
        const QByteArray marker = kPartialCopyMarkerName.toUtf8();
        const std::pair<QByteArray, QByteArray> lookAlikes[] = {
            {"Mine.Files.old-abc12/Photo/P0000001.JPG", "mine"},
            {"Blank.Files.old-q1/" + marker, QByteArray()},
            {"Fake.Files.old-zz9/" + marker,
             QString(foreign).replace(QStringLiteral("copy "), QStringLiteral("aside ")).toLatin1()},
            {"Lone.Files/" + marker,
             QString(foreign).replace(QStringLiteral("aside "), QStringLiteral("copy ")).toLatin1()},
            {"Lone.Files/" + marker + "-Lone.qma", "an album file"},
            {"Mine.Files.part-k1/keep.txt", "an unmarked folder that holds something is not the program's to remove"},
        };
        for (const auto& [name, bytes] : lookAlikes)
            testsupport::writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), bytes);
        const QMap<QString, QByteArray> kept = contents();

        // The next copy into the folder, under another name.
        Album opened;
        ASSERT_TRUE(reopen(opened, albumFile));
        const CopyOutcome outcome = CopyAlbumFiles(albumFile, next, copyContext(&opened));
        opened.CloseAlbum();
        ASSERT_TRUE(outcome.ok);

        QMap<QString, QByteArray> after = contents();
        for (auto it = after.begin(); it != after.end();)
            it = it.key().startsWith(QLatin1String("Second.")) ? after.erase(it) : std::next(it);
        QMap<QString, QByteArray> expected = before;
        // What the dead copy left goes: its folders, also the hidden one of a copy killed before it marked it, and the
        // lock that held its name.
        const auto ofTheDeadCopy = [](QString name) {
            if (name.startsWith(platform::kMarkedTemporaryPrefix))
                name.remove(0, platform::kMarkedTemporaryPrefix.size());
            else if (name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".lock")))
                name.remove(0, 1);
            return name.startsWith(QLatin1String("Copy.")) || name.startsWith(QString::fromUtf8("基礎."));
        };
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (!ofTheDeadCopy(it.key()))
                expected.insert(it.key(), it.value());
        ASSERT_EQ(after.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_TRUE(QFileInfo::exists(next));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Second.Files/") + kPartialCopyMarkerName));
    }
}

// A folder a killed replacement set aside comes back to its free place only with its own album file: kept in it, or
// still the one beside its place (killed as it set it aside). One set aside without its album file (as earlier
// versions did) never comes back under the album file put beside its place since - the new album's, its folder moved
// away by the user: it stays where it is, whole, and the open of the album names it.
TEST_F(AlbumBackupTest, ASetAsideComesBackOnlyWithItsOwnAlbumFile)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = state.dir() + QStringLiteral("/戻し");
    const QString place = folder + QStringLiteral("/元.Files");
    const QString file = folder + QStringLiteral("/元.qma");
    const struct {
        const char* name;
        bool keptItsFile;    // its album file kept in it as it was set aside
        bool oldFileBeside;  // its album file beside the place (the replacement killed as it set it aside)
        bool newFileBeside;  // the new album's file put beside the place after it
        bool comesBack;
    } rows[] = {
        {"its own album file kept, the new one beside", true, false, true, true},
        {"no album file kept, the new one beside", false, false, true, false},
        {"no album file kept, its own still beside", false, true, false, true},
        {"no album file kept, none beside", false, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(folder).removeRecursively();
        testsupport::writeFile(place + QStringLiteral("/Photo/P0000001.JPG"), "old photo");
        if (row.oldFileBeside)
            testsupport::writeFile(file, "old settings");
        // The new album's file is copied (keeping its source's time) before the folder is set aside, and renamed beside
        // its place after.
        const QString newFile = folder + QStringLiteral("/new.qma.part");
        testsupport::writeFile(newFile, "new settings");
        {
            QFile copied(newFile);
            ASSERT_TRUE(copied.open(QIODevice::ReadWrite));
            ASSERT_TRUE(copied.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        QString asidePath;
        {
            SetAsideFolder aside(place, AsideKind::Replaced);
            ASSERT_TRUE(aside.ok());
            asidePath = aside.path();
        } // the program killed: marked as set aside, nobody holding it
        if (row.keptItsFile)
            testsupport::writeFile(asidePath + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-元.qma"),
                                   "old settings");
        if (row.newFileBeside) {
            // Renamed once the file system's clock has passed the marker's writing (it ticks coarsely).
            const QString marker = asidePath + QLatin1Char('/') + kPartialCopyMarkerName;
            const QString probe = folder + QStringLiteral("/clock");
            QElapsedTimer waited;
            waited.start();
            do
                testsupport::writeFile(probe, "tick");
            while (QFileInfo(probe).lastModified() <= QFileInfo(marker).lastModified() && waited.elapsed() < 2000);
            ASSERT_GT(QFileInfo(probe).lastModified(), QFileInfo(marker).lastModified());
            QFile::remove(probe);
            ASSERT_TRUE(QFile::rename(newFile, file));
        }
        else
            QFile::remove(newFile);
        ASSERT_FALSE(QFileInfo::exists(place)); // the new folder moved away by the user

        RemoveDeadPartialCopies(folder);
        if (row.comesBack) {
            EXPECT_EQ(testsupport::readFile(place + QStringLiteral("/Photo/P0000001.JPG")), "old photo");
            EXPECT_FALSE(QFileInfo::exists(asidePath));
            if (row.keptItsFile || row.oldFileBeside)
                EXPECT_EQ(testsupport::readFile(file), "old settings");
        } else {
            EXPECT_FALSE(QFileInfo::exists(place));
            EXPECT_EQ(testsupport::readFile(asidePath + QStringLiteral("/Photo/P0000001.JPG")), "old photo");
            EXPECT_EQ(testsupport::readFile(file), "new settings");
            EXPECT_EQ(UnsettledReplacementOf(place).asides, QStringList{asidePath});
        }
    }
}

TEST_F(AlbumCopyTest, CopyOntoItselfOrIntoItsOwnFilesFolderIsRefused)
{
    ASSERT_FALSE(HasFatalFailure());
    const QStringList refused = {albumFile, files() + QStringLiteral("Photo/Inside.qma"),
                                 QFileInfo(albumFile).absolutePath() + QStringLiteral("/Album.qmt")};
    for (const QString& t : refused) {
        SCOPED_TRACE(t.toStdString());
        seam.clear();
        const QStringList before = tree(QFileInfo(albumFile).absolutePath());
        EXPECT_EQ(CopyAlbumTo(albumFile, t, copyContext()), AlbumCopyResult::Declined);
        EXPECT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(tree(QFileInfo(albumFile).absolutePath()), before);
        expectDatabaseOpen();
    }
}

// A general album takes the user templates kept in its files folder along, and nothing else of its loose files.
TEST_F(AlbumCopyTest, GeneralAlbumCopiesItsUserTemplates)
{
    ASSERT_FALSE(HasFatalFailure());
    album.CloseAlbum();
    generalAlbum = true;
    const QString general = state.dir() + QStringLiteral("/現場/一般.qmb");
    Album other;
    createOnDisk(other, general);
    ASSERT_FALSE(HasFatalFailure());
    const QString source = filesFolder(general);
    testsupport::writeFile(source + QStringLiteral("mine.xml"), "<orvaneTemplateUserCreate Name=\"a\"/>");
    testsupport::writeFile(source + QStringLiteral("other.xml"), "<OrvaneTemplate/>");
    testsupport::writeFile(source + QStringLiteral("notes.txt"), "not xml");
    seam.clear();
    const QString copy = state.dir() + QStringLiteral("/控え/写し.qmb");
    ASSERT_EQ(CopyAlbumTo(general, copy, copyContext(&other)), AlbumCopyResult::Copied);
    EXPECT_EQ(entries(state.dir() + QStringLiteral("/控え/写しI.Files"), QDir::Files),
              (QStringList{QStringLiteral("mine.xml"), QStringLiteral("写し.db")}));
    EXPECT_TRUE(other.database());
    other.CloseAlbum();
}

// ---- User templates ----------------------------------------------------------------------------------------------

TEST_F(AlbumCopyTest, UserTemplateKeepsFoldersButNoPhotosDrawingsOrDigest)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString templateFile = state.dir() + QStringLiteral("/控え/基礎工事.qmt");
    ASSERT_EQ(CreateUserTemplate(albumFile, templateFile, copyContext()), AlbumCopyResult::TemplateMade);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("テンプレート保存しました。")});
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("保存完了"));
    expectDatabaseOpen();
    // The album keeps its rows.
    EXPECT_EQ(GetRecordCount(*album.database(), QStringLiteral("PHOTOT")), 2);

    EXPECT_EQ(testsupport::readFile(templateFile), testsupport::readFile(albumFile));
    EXPECT_EQ(tree(QFileInfo(templateFile).absolutePath()),
              (QStringList{QStringLiteral("基礎工事.Files"), QStringLiteral("基礎工事.Files/Board"),
                           QStringLiteral("基礎工事.Files/Draft"), QStringLiteral("基礎工事.Files/Photo"),
                           QStringLiteral("基礎工事.Files/Stamp"), QStringLiteral("基礎工事.Files/基礎工事.db"),
                           QStringLiteral("基礎工事.qmt")}));
    DbHandle db;
    ASSERT_TRUE(ConnectDB(QFileInfo(templateFile).absolutePath() + QStringLiteral("/基礎工事.Files/基礎工事.db"), db));
    EXPECT_EQ(GetRecordCount(*db, QStringLiteral("PHOTOT")), 0);
    EXPECT_EQ(GetRecordCount(*db, QStringLiteral("DRAFTT")), 0);
    EXPECT_EQ(GetRecordCount(*db, QStringLiteral("DIGESTT")), 0);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT FolderMei FROM FOLDERT ORDER BY FolderNo")),
              column(*album.database(), QStringLiteral("SELECT FolderMei FROM FOLDERT ORDER BY FolderNo")));
    EXPECT_TRUE(column(*db, QStringLiteral("SELECT FolderMei FROM FOLDERT")).contains(QStringLiteral("基礎工")));
}

TEST_F(AlbumCopyTest, UserTemplateNameOfAnExistingAlbumIsRefused)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QFileInfo(target).absolutePath();
    for (const char* existing : {"/基礎.qma", "/基礎.Files/"}) {
        SCOPED_TRACE(existing);
        QDir(folder).removeRecursively();
        if (QString::fromUtf8(existing).endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QString::fromUtf8(existing));
        else
            testsupport::writeFile(folder + QString::fromUtf8(existing), "album");
        const QStringList before = tree(folder);
        seam.clear();
        EXPECT_EQ(CreateUserTemplate(albumFile, folder + QStringLiteral("/基礎.qmt"), copyContext()), AlbumCopyResult::Declined);
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages()[0].text,
                  QStringLiteral("指定したフォルダに同じ名称のアルバム[基礎] が既に存在します。\r別のテンプレート名に変更してください。"));
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("テンプレート作成中止"));
        EXPECT_EQ(tree(folder), before);
        expectDatabaseOpen();
    }
}

TEST_F(AlbumCopyTest, FailedUserTemplateIsNamedAndLeavesNothingBehind)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QFileInfo(target).absolutePath();
    const QString templateFile = folder + QStringLiteral("/基礎.qmt");
    const struct {
        const char* failingTarget;
        const char* step;
    } cases[] = {{".db", "データベースファイルのコピー"}, {".qmt", "テンプレートファイルのコピー"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        failCopiesTo(QLatin1String(c.failingTarget));
        seam.clear();
        EXPECT_EQ(CreateUserTemplate(albumFile, templateFile, copyContext()), AlbumCopyResult::Failed);
        EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("テンプレートを作成できませんでした。\r（") + QString::fromUtf8(c.step)
                                            + QStringLiteral("に失敗しました。）")});
        EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(QLatin1Char(' ')).toStdString();
        expectDatabaseOpen();
    }
}

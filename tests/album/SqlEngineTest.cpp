// The SQLCipher layer and the album's connection: exclusive open (also against another process), the password,
// bound values, nested transactions, the engine's error numbers, linked tables and the template.
#include "AlbumDatabaseFixture.h"
#include "OpenWrite.h"

#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabaseKey.h"
#include "album/AlbumDatabaseUpgrade.h"
#include "album/AlbumTrust.h"
#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "platform/FaultPoints.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <chrono>
#include <future>
#include <limits>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

const char* kTryOpenVariable = "PICTORUM_TEST_DB_TRY_OPEN";
const char* kKilledWriterVariable = "PICTORUM_TEST_DB_KILLED_WRITER";
const char* kKilledWriterOpenVariable = "PICTORUM_TEST_DB_KILLED_WRITER_OPEN";
const char* kResultVariable = "PICTORUM_TEST_DB_RESULT";

// Runs this test program again as a second process that tries to open `path` with ConnectDB; returns what it
// reported ("opened", or "refused" with the message title and text).
QString openInOtherProcess(const QString& path, const QString& resultFile)
{
    return testsupport::runInOtherProcess(QStringLiteral("SecondProcess.TriesToOpen"),
                                          {{QString::fromLatin1(kTryOpenVariable), path},
                                           {QString::fromLatin1(kResultVariable), resultFile}},
                                          resultFile);
}

} // namespace

// The other side of the two-process tests: only does something when started by openInOtherProcess.
TEST(SecondProcess, TriesToOpen)
{
    const QString path = qEnvironmentVariable(kTryOpenVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "run by the two-process tests only";
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    DbHandle db;
    QString result;
    if (ConnectDB(path, db, QStringLiteral("/albums/Site.qma")))
        result = QStringLiteral("opened");
    else if (!seam.messages().isEmpty())
        result = QStringLiteral("refused|") + seam.messages().first().title + QLatin1Char('|') + seam.messages().first().text;
    else
        result = QStringLiteral("failed");
    testsupport::writeFile(qEnvironmentVariable(kResultVariable), result.toUtf8());
}

// The other side of the killed-writer test: opens the album, commits a folder row, and with `open` set begins
// another row it never commits; then is killed.
TEST(SecondProcess, KilledWhileWriting)
{
    const QString path = qEnvironmentVariable(kKilledWriterVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "run by the killed-writer test only";
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    DbHandle db;
    ASSERT_TRUE(ConnectDB(path, db));
    db->execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo, FolderMei, FolderType, ParentNo, POrder) "
                               "VALUES (50, 'committed', 'User', -1, 50)"));
    if (!qEnvironmentVariableIsEmpty(kKilledWriterOpenVariable)) {
        beginLargeWrite(*db, 100, 3000);
        db->exec(QStringLiteral("DELETE FROM FOLDERT WHERE FolderNo = 50"));
    }
    std::raise(SIGKILL);
}

// A connection killed while it holds the album leaves its journal beside the database: zeroed after a commit (cold),
// or holding what an open transaction changed (hot). The next open that holds the album alone rolls a hot journal
// back and removes what is left; a shared open leaves a cold journal where it is. A cold journal made by hand - a
// zeroed header, or an empty file - goes the same way.
TEST_F(AlbumDatabaseTest, AKilledWriterLeavesNoJournalAfterTheNextOpen)
{
    const qint32 rows = GetRecordCount(db(), QStringLiteral("FOLDERT"));
    connection.reset();
    const QString journal = dbPath + QStringLiteral("-journal");
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "killed inside a transaction" : "killed after a commit");
        QList<QPair<QString, QString>> environment = {{QString::fromLatin1(kKilledWriterVariable), dbPath}};
        if (open)
            environment.append({QString::fromLatin1(kKilledWriterOpenVariable), QStringLiteral("1")});
        ASSERT_EQ(testsupport::runChildProcess(QStringLiteral("SecondProcess.KilledWhileWriting"), environment),
                  QStringLiteral("killed"));
        ASSERT_TRUE(QFileInfo(journal).isFile());

        ASSERT_TRUE(ConnectDB(dbPath, connection, albumFile));
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(column(QStringLiteral("SELECT FolderMei FROM FOLDERT WHERE FolderNo >= 50")),
                  QStringList{QStringLiteral("committed")});
        EXPECT_EQ(GetRecordCount(db(), QStringLiteral("FOLDERT")), rows + 1);
        db().exec(QStringLiteral("DELETE FROM FOLDERT WHERE FolderNo = 50"));
        connection.reset();
        EXPECT_FALSE(QFileInfo::exists(journal));
    }

    const struct {
        const char* name;
        QByteArray bytes;
    } cold[] = {{"zeroed header", QByteArray(512, '\0')}, {"empty", QByteArray()}};
    for (const auto& c : cold) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(journal, c.bytes);
        DbHandle shared;
        ASSERT_TRUE(ConnectDBShared(dbPath, shared));
        EXPECT_EQ(GetRecordCount(*shared, QStringLiteral("FOLDERT")), rows);
        shared.reset();
        EXPECT_TRUE(QFileInfo::exists(journal));
        ASSERT_TRUE(ConnectDB(dbPath, connection, albumFile));
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(GetRecordCount(db(), QStringLiteral("FOLDERT")), rows);
        connection.reset();
    }
}

// The engine never opens the journal through a link, nor a second name of a file elsewhere, whenever it came there
// (after the album was looked at): a write that meets a link to a file elsewhere, one leading nowhere, or a hard link
// to a file elsewhere fails in the program's words naming the journal, and leaves that file as it was (or nothing made
// where the link leads); once the name is the album's own again the write goes through.
TEST_F(AlbumDatabaseTest, AWriteNeverGoesThroughALinkAtTheJournalsName)
{
    const QString journal = dbPath + QStringLiteral("-journal");
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere.txt");
    const qint32 rows = GetRecordCount(db(), QStringLiteral("FOLDERT"));
    enum class Put { Link, DanglingLink, HardLink };
    const std::pair<const char*, Put> cases[] = {{"a link to a file elsewhere", Put::Link},
                                                 {"a link leading nowhere", Put::DanglingLink},
                                                 {"a second name of a file elsewhere", Put::HardLink}};
    for (const auto& [what, put] : cases) {
        SCOPED_TRACE(what);
        connection.reset();
        ASSERT_FALSE(QFileInfo::exists(journal));
        ASSERT_TRUE(ConnectDB(dbPath, connection, albumFile));
        QFile::remove(elsewhere);
        if (put != Put::DanglingLink)
            testsupport::writeFile(elsewhere, QByteArray(4092, 'n'));
        const QDateTime written = QFileInfo(elsewhere).lastModified();
        if (put == Put::HardLink)
            ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(journal).constData()), 0);
        else
            ASSERT_TRUE(QFile::link(elsewhere, journal));

        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                folder(60, QStringLiteral("through the link"), QStringLiteral("User"), -1, 60);
                ADD_FAILURE() << "written";
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), DbErr::SideFileRefused);
                EXPECT_EQ(e.description(), SqlSideFileRefusalText(journal));
                EXPECT_NE(e.refusal(), 0);
            }
        }
        ASSERT_EQ(QFileInfo::exists(elsewhere), put != Put::DanglingLink);
        if (put != Put::DanglingLink) {
            EXPECT_EQ(testsupport::readFile(elsewhere), QByteArray(4092, 'n'));
            EXPECT_EQ(QFileInfo(elsewhere).lastModified(), written);
        }
        EXPECT_EQ(GetRecordCount(db(), QStringLiteral("FOLDERT")), rows);

        ASSERT_TRUE(QFile::remove(journal));
        folder(60, QStringLiteral("own journal"), QStringLiteral("User"), -1, 60);
        EXPECT_EQ(GetRecordCount(db(), QStringLiteral("FOLDERT")), rows + 1);
        db().exec(QStringLiteral("DELETE FROM FOLDERT WHERE FolderNo = 60"));
    }
}

// The journal of a database that is a link is kept beside the file the link leads to: that is the name the album's
// side files are looked at by, and a link put there is refused like one beside the link.
TEST_F(AlbumDatabaseTest, TheSideFilesOfALinkedDatabaseAreThoseOfItsTarget)
{
    connection.reset();
    const QString real = QFileInfo(dbPath).absolutePath() + QStringLiteral("/real/Site.db");
    QDir().mkpath(QFileInfo(real).absolutePath());
    ASSERT_TRUE(QFile::rename(dbPath, real));
    ASSERT_TRUE(QFile::link(real, dbPath));
    EXPECT_EQ(SqlSideFiles(dbPath), (QStringList{real + QStringLiteral("-journal"), real + QStringLiteral("-wal"),
                                                 real + QStringLiteral("-shm")}));
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere.txt");
    testsupport::writeFile(elsewhere, QByteArray(4092, 'n'));
    ASSERT_TRUE(QFile::link(elsewhere, real + QStringLiteral("-journal")));
    EXPECT_EQ(UntrustedSideFileText(dbPath), QStringLiteral("データベースの作業ファイル") + real
                                                 + QStringLiteral("-journal")
                                                 + QStringLiteral("がリンクか通常のファイルではないため、開けません。"));
    ASSERT_TRUE(QFile::remove(real + QStringLiteral("-journal")));
    EXPECT_EQ(UntrustedSideFileText(dbPath), QString());
}

TEST_F(AlbumDatabaseTest, AnotherProcessIsRefusedUntilTheAlbumCloses)
{
    const QString resultFile = state.dir() + QStringLiteral("/result.txt");
    const QStringList refused = openInOtherProcess(dbPath, resultFile).split(QLatin1Char('|'));
    ASSERT_EQ(refused.size(), 3) << refused.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(refused[0], "refused");
    EXPECT_EQ(refused[1], "アルバムOPENエラー");
    EXPECT_EQ(refused[2], InUseMessage("/albums/Site.qma"));
    EXPECT_TRUE(refused[2].contains("『/albums/Site.qma』"));

    connection.reset();
    EXPECT_EQ(openInOtherProcess(dbPath, resultFile), "opened");
}

// The lock an album replacement holds is an open album's lock: not taken while a connection holds the file; once
// taken, no process (this one included) opens the album until it is let go. Nothing of the file is read or written.
TEST_F(AlbumDatabaseTest, TheFileLockIsTheLockOfAnOpenAlbum)
{
    try {
        SqlFileLock::take(dbPath);
        ADD_FAILURE() << "taken while the album is open";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbErr::InUse);
    }
    connection.reset();
    const QByteArray bytes = testsupport::readFile(dbPath);
    const QString resultFile = state.dir() + QStringLiteral("/result.txt");
    {
        const auto lock = SqlFileLock::take(dbPath);
        ASSERT_TRUE(lock);
        EXPECT_EQ(openInOtherProcess(dbPath, resultFile).section(QLatin1Char('|'), 0, 0), "refused");
        DbHandle second;
        seam.clear();
        EXPECT_FALSE(ConnectDB(dbPath, second, albumFile));
        EXPECT_EQ(seam.texts(), QStringList{InUseMessage(albumFile)});
    }
    EXPECT_EQ(testsupport::readFile(dbPath), bytes);
    EXPECT_EQ(openInOtherProcess(dbPath, resultFile), "opened");
    EXPECT_FALSE(SqlFileLock::take(state.dir() + QStringLiteral("/none.db")));
}

TEST_F(AlbumDatabaseTest, SecondConnectionInThisProcessIsRefusedAtOnce)
{
    DbHandle second;
    EXPECT_FALSE(ConnectDB(dbPath, second, albumFile));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "アルバムOPENエラー");
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Critical);
    EXPECT_EQ(seam.messages()[0].text,
              "アルバム\r\n\r\n『" + albumFile + "』\r\n\r\n他のユーザーが使用中の為、開くことができません。");

    // A reader of the open album's own database shares the album's connection.
    DbHandle reader;
    EXPECT_TRUE(ConnectDBShared(dbPath, reader));
    EXPECT_EQ(reader.get(), connection.get());

    connection.reset();
    reader.reset();
    EXPECT_TRUE(ConnectDB(dbPath, second));
}

// The race of two openers: the second begins while the first has read the file but has not taken its lock yet (the
// key's derivation lies between). The first keeps the file; the second is refused as in use.
TEST_F(AlbumDatabaseTest, ASecondOpenerCannotSlipInBetweenTheFirstLookAndTheLock)
{
    connection.reset();
    const std::thread::id first = std::this_thread::get_id();
    std::promise<void> secondLooked;
    std::future<void> looked = secondLooked.get_future();
    std::atomic<bool> secondReachedItsLook = false;
    std::optional<std::thread> secondOpener;
    std::atomic<int> secondResult = -1; // 1 opened, 0 refused as in use, 2 another failure
    setFaultPointHook([&](const char* point) {
        if (QByteArray(point) != "database.first-read")
            return;
        if (std::this_thread::get_id() != first) {
            if (!secondReachedItsLook.exchange(true))
                secondLooked.set_value();
            return;
        }
        if (secondOpener)
            return;
        // The first has looked: the second starts now, and is given time to look too.
        secondOpener.emplace([&] {
            try {
                auto db = SqlDatabase::open(dbPath, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
                secondResult = 1;
            } catch (const DbError& e) {
                secondResult = e.number() == DbErr::InUse ? 0 : 2;
            }
        });
        looked.wait_for(std::chrono::milliseconds(1500));
    });
    std::unique_ptr<SqlDatabase> opened;
    EXPECT_NO_THROW(opened = SqlDatabase::open(dbPath, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive));
    ASSERT_TRUE(secondOpener);
    secondOpener->join();
    setFaultPointHook({});
    EXPECT_EQ(secondResult, 0);
    ASSERT_TRUE(opened);
    EXPECT_NO_THROW(opened->execute(QStringLiteral("DELETE FROM FOLDERT WHERE FolderNo = -5")));

    // Once the first lets go, the file opens again.
    opened.reset();
    EXPECT_NO_THROW(SqlDatabase::open(dbPath, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive));
}

// A copy of the open database is its file byte for byte under the key it was read with, and is made anew under
// another key; either way the copy opens under the key it was made for, the connection keeps its lock, and a copy is
// never written over a file that is there.
TEST_F(AlbumDatabaseTest, CopiesOpenUnderTheKeyTheyAreMadeFor)
{
    folder(2, QStringLiteral("copied"), QStringLiteral("User"), -1, 2);
    struct Case {
        const char* name;
        QByteArray key;
        bool sameBytes;
    };
    const Case cases[] = {
        {"same key", AlbumDatabasePassword(), true},
        {"other key", QByteArrayLiteral("another"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copyPath = state.dir() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".db");
        ASSERT_NO_THROW(db().copyTo(copyPath, c.key));
        EXPECT_EQ(testsupport::readFile(copyPath) == testsupport::readFile(dbPath), c.sameBytes);
        auto copy = SqlDatabase::open(copyPath, c.key, SqlDatabase::Mode::Shared);
        EXPECT_EQ(copy->scalar(QStringLiteral("SELECT FolderMei FROM FOLDERT WHERE FolderNo=2")).toString(),
                  QStringLiteral("copied"));
        copy.reset();
        EXPECT_THROW(db().copyTo(copyPath, c.key), DbError);
        DbHandle other;
        EXPECT_FALSE(ConnectDB(dbPath, other)); // still held by the album's connection
        seam.clear();
    }
}

TEST_F(AlbumDatabaseTest, MissingFileAndWrongPassword)
{
    DbHandle other;
    EXPECT_FALSE(ConnectDB(state.dir() + "/none.db", other));
    EXPECT_FALSE(ConnectDBShared(state.dir() + "/none.db", other));
    EXPECT_TRUE(seam.messages().isEmpty());

    connection.reset();
    EXPECT_THROW(SqlDatabase::open(dbPath, "not the key", SqlDatabase::Mode::Exclusive), DbError);
    // The file is not readable without the key: nothing of the schema is in clear.
    EXPECT_FALSE(testsupport::readFile(dbPath).contains("FOLDERT"));
}

// Files that are no album database are refused in the program's words, naming the file; the engine's text goes to
// the diagnostic log only; the file is not written to (not even an empty one, which the engine would take for a
// new database).
TEST_F(AlbumDatabaseTest, FilesThatAreNoAlbumDatabaseAreRefusedInOurWordsAndLeftAlone)
{
    const QString folder = state.dir() + QStringLiteral("/other");
    QDir().mkpath(folder);
    auto make = [&](const QString& name, const QByteArray& key, const QString& sql) {
        const QString path = folder + QLatin1Char('/') + name;
        auto db = SqlDatabase::open(path, key, SqlDatabase::Mode::Create);
        db->exec(sql);
        return path;
    };
    const QString notAlbum = QStringLiteral("を開けません。アルバムのデータベースではないか、パスワードが違います。");
    QByteArray damaged = testsupport::readFile(dbPath);
    damaged.replace(1024, damaged.size() - 1024, QByteArray(damaged.size() - 1024, '\x5a'));
    const struct {
        QString path;
        QString logged; // what the engine said, in the diagnostic log
    } cases[] = {
        {folder + QStringLiteral("/empty.db"), QStringLiteral("file is empty")},
        {folder + QStringLiteral("/text.db"), QStringLiteral("not a database")},
        {make(QStringLiteral("key.db"), "another key", QStringLiteral("CREATE TABLE FOLDERT (x)")),
         QStringLiteral("not a database")},
        {make(QStringLiteral("foreign.db"), AlbumDatabasePassword(), QStringLiteral("CREATE TABLE notes (x)")),
         QStringLiteral("no album tables")},
    };
    testsupport::writeFile(cases[0].path, QByteArray());
    testsupport::writeFile(cases[1].path, QByteArray("this is a text file, not a database").repeated(100));
    ASSERT_TRUE(OpenDiagnosticLog(state.dir() + QStringLiteral("/diagnostic.log")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        seam.clear();
        const QByteArray before = testsupport::readFile(c.path);
        const QDateTime modified = QFileInfo(c.path).lastModified();
        DbHandle db;
        EXPECT_FALSE(ConnectDB(c.path, db, albumFile));
        EXPECT_FALSE(db);
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("アルバムOPENエラー"));
        EXPECT_EQ(seam.messages()[0].text, DatabaseRefusalText(c.path, kSqliteNotADatabase));
        EXPECT_TRUE(seam.messages()[0].text.endsWith(notAlbum));
        EXPECT_FALSE(QString(seam.messages()[0].text).remove(c.path).contains(QStringLiteral("database"), Qt::CaseInsensitive));
        EXPECT_EQ(testsupport::readFile(c.path), before);
        EXPECT_EQ(QFileInfo(c.path).lastModified(), modified);
        EXPECT_FALSE(QFileInfo::exists(c.path + QStringLiteral("-journal")));
        EXPECT_TRUE(QString::fromUtf8(testsupport::readFile(DiagnosticLogPath())).contains(c.logged));
    }

    // The pages after the first no longer decrypt: whether the schema or a table read fails first, the user reads
    // our words, not the engine's.
    connection.reset();
    testsupport::writeFile(dbPath, damaged);
    seam.clear();
    DbHandle db;
    if (ConnectDB(dbPath, db, albumFile)) {
        try {
            for (const QString& table : db->tables())
                db->scalar(QStringLiteral("SELECT count(*) FROM ") + SqlDatabase::quoteIdentifier(table));
            ADD_FAILURE() << "the damaged pages were read without an error";
        } catch (const DbError& e) {
            ShowDbError(QStringLiteral("DeleteDumpData"), e);
        }
    }
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = QString(seam.messages()[0].text).remove(dbPath);
    EXPECT_TRUE(text.contains(QStringLiteral("が壊れています。")) || text.endsWith(notAlbum)) << text.toStdString();
    for (const char* english : {"database", "malformed", "encrypted"})
        EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive)) << english;
    CloseDiagnosticLog();
}

TEST_F(AlbumDatabaseTest, TemplateHoldsVersionTwoLayout)
{
    EXPECT_EQ(db().tables(), QStringList({"FOLDERT", "PHOTOT", "DRAFTT", "DIGESTT", "Data"}));
    EXPECT_EQ(AlbumSchemaVersion(db()), 2);
    const QList<SqlColumnInfo> photo = db().columns("PHOTOT");
    ASSERT_EQ(photo.size(), 49);
    const QStringList first = {"PhotoNo", "FolderNo", "PrintFlg", "NohinFlg", "PListNo", "DigestFlg", "PhotoFileName"};
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(photo[i].name, first[i]);
    EXPECT_EQ(photo[7].name, "PCol1");
    EXPECT_EQ(photo[46].name, "PCol40");
    EXPECT_EQ(photo[47].name, "NewPageFlg");
    EXPECT_EQ(photo[48].name, "DaihyoFlg");
    EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
              QStringList({"DRAFTT_DraftFileName", "DRAFTT_DraftNo", "FOLDERT_FolderMei", "FOLDERT_FolderNo",
                           "FOLDERT_ParentNo", "PHOTOT_FolderNo", "PHOTOT_PhotoFileName", "PHOTOT_PhotoNo"}));
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT"), 0);
}

TEST_F(AlbumDatabaseTest, NewDatabaseTakesTheConfiguredPassword)
{
    platform::SettingsStore store(RegistryAppName());
    ASSERT_TRUE(store.write(kSystemSection, kAlbumDatabasePasswordValue, "Site1234"));
    EXPECT_EQ(AlbumDatabasePassword(), QByteArray("Site1234"));
    const QString other = state.dir() + "/Other.Files/Other.db";
    ASSERT_TRUE(CreateAlbumDatabase(other));
    EXPECT_NO_THROW(SqlDatabase::open(other, "Site1234", SqlDatabase::Mode::Exclusive));
    EXPECT_THROW(SqlDatabase::open(other, kDefaultAlbumDatabasePassword, SqlDatabase::Mode::Exclusive), DbError);
    // An existing database is never overwritten by a new one.
    EXPECT_FALSE(CreateAlbumDatabase(other));
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST_F(AlbumDatabaseTest, TextValuesAreBoundNeverSpliced)
{
    const QString hostile = "x'); DROP TABLE PHOTOT; --\"";
    ASSERT_TRUE(DBInsertData(db(), "FOLDERT",
                             {{"FolderNo", "5"}, {"FolderMei", hostile}, {"FolderType", "User"}, {"ParentNo", "-1"},
                              {"POrder", "2"}}));
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT", {DbEq("FolderMei", hostile)}), 1);
    EXPECT_TRUE(db().hasTable("PHOTOT"));
    // Table and column names are checked against the schema, not quoted blindly.
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT; DROP TABLE PHOTOT"), 0);
    EXPECT_EQ(GetMaxValue(db(), "FOLDERT", {}, "FolderNo) FROM PHOTOT; --"), 0);
    EXPECT_TRUE(db().hasTable("PHOTOT"));
}

TEST_F(AlbumDatabaseTest, NestedTransactionsUndoTheirOwnPart)
{
    auto count = [&] { return GetRecordCount(db(), "DIGESTT"); };
    {
        SqlTransaction outer(db());
        db().execute("INSERT INTO DIGESTT (PhotoNo, POrder) VALUES (1, 1)");
        {
            SqlTransaction inner(db());
            db().execute("INSERT INTO DIGESTT (PhotoNo, POrder) VALUES (2, 2)");
        } // not committed: only the inner row goes
        EXPECT_EQ(count(), 1);
        {
            SqlTransaction inner(db());
            db().execute("INSERT INTO DIGESTT (PhotoNo, POrder) VALUES (3, 3)");
            inner.commit();
        }
        EXPECT_EQ(count(), 2);
    } // the outer one rolls everything back
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(AlbumDatabaseTest, EngineErrorNumbers)
{
    struct Case {
        const char* sql;
        int number;
    };
    const Case cases[] = {
        {"SELECT * FROM NOSUCHT", DbErr::TableMissing},
        {"CREATE INDEX PHOTOT_FolderNo ON PHOTOT (FolderNo)", DbErr::IndexExists},
        {"SELECT NoSuchColumn FROM PHOTOT", DbErr::NoSuchColumn},
    };
    for (const Case& c : cases) {
        try {
            db().exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number) << c.sql;
        }
    }
    try {
        SqlDatabase::open(dbPath, AlbumDatabasePassword(), SqlDatabase::Mode::Shared);
        ADD_FAILURE() << "a shared open of an exclusively held file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbErr::InUse);
    }
}

TEST_F(AlbumDatabaseTest, StandardErrorBox)
{
    ShowDbError("DeleteDigestData", DbError(0, "none"));
    ShowDbError("DeleteDigestData", DbError(DbErr::TableMissing, "no such table"));
    ShowDbError("DeletePhotoData", DbError(19, "constraint failed"));
    ShowDbError("MiseiriFolAddDB", DbError(19, "constraint failed"), true);
    ASSERT_EQ(seam.messages().size(), 3);
    EXPECT_EQ(seam.messages()[0].title, "DeleteDigestData");
    EXPECT_EQ(seam.messages()[0].text, NetworkTroubleText());
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Critical);
    EXPECT_EQ(seam.messages()[1].text, "constraint failed:19");
    EXPECT_EQ(seam.messages()[1].style, MB::OKOnly | MB::Exclamation);
    EXPECT_EQ(seam.messages()[2].style, MB::OKOnly | MB::Critical);
}

TEST_F(AlbumDatabaseTest, FailingInsertRollsBackAndShowsOneMessage)
{
    // A value that is no number for a number column, and a forty-first attribute column.
    const QList<FieldValuePairs> bad = {
        {{"PhotoNo", "1"}, {"FolderNo", "abc"}},
        {{"PhotoNo", "1"}, {"PhotoFileName", "P0000001.JPG"}, {"PCol41", "x"}},
    };
    for (const FieldValuePairs& pairs : bad) {
        seam.clear();
        EXPECT_FALSE(DBInsertData(db(), "PHOTOT", pairs));
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages()[0].title, "DBInsertData");
        EXPECT_EQ(GetRecordCount(db(), "PHOTOT"), 0);
        EXPECT_FALSE(db().inTransaction());
    }
    // Values are converted to the column's type; an empty value is NULL in a number column.
    ASSERT_TRUE(DBInsertData(db(), "PHOTOT", {{"PhotoNo", "7"}, {"FolderNo", ""}, {"PCol1", "007"}}));
    EXPECT_EQ(column("SELECT typeof(PhotoNo) || typeof(FolderNo) || PCol1 FROM PHOTOT"), QStringList({"integernull007"}));
}

// A whole number written with decimals goes into an integer column; a number no 64-bit integer holds is refused
// before any conversion.
TEST(ColumnConversion, IntegerColumnsTakeWholeNumbersInRange)
{
    struct Case {
        const char* text;
        std::optional<qint64> value; // nullopt: refused
    };
    const Case cases[] = {
        {"42", 42},       {" -1.00 ", -1},  {"1e3", 1000}, {"9.2e18", qint64(9200000000000000000LL)},
        {"1.5", {}},      {"1e19", {}},     {"-1e300", {}}, {"x", {}},
    };
    for (const Case& c : cases) {
        if (c.value) {
            EXPECT_EQ(ConvertForColumn(c.text, SqlColumnType::Integer, "PhotoNo").toLongLong(), *c.value) << c.text;
        } else {
            EXPECT_THROW(ConvertForColumn(c.text, SqlColumnType::Integer, "PhotoNo"), DbError) << c.text;
        }
    }
}

TEST_F(AlbumDatabaseTest, CountsAndMaxima)
{
    EXPECT_EQ(GetMaxValue(db(), "FOLDERT", {}, "FolderNo"), 0);
    EXPECT_EQ(GetMaxNum(db(), "FOLDERT", "FolderNo"), 0);
    MiseiriFolAddDB(db(), "koji");
    EXPECT_EQ(GetMaxNum(db(), "FOLDERT", "FolderNo"), 1);
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT"), 2);
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT", {DbGt("POrder", 0)}), 1);
    EXPECT_EQ(GetMaxValue(db(), "FOLDERT", {DbEq("ParentNo", 99)}, "POrder"), 0);
    EXPECT_EQ(GetMaxValue(db(), "NOSUCHT", {}, "POrder"), 0);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A number of the rows is a whole number stored as one within 32 bits: the edges of that range are numbers, one past
// them, a real, a text and NULL are none, and none is ever a cut of the stored value. The largest of a column passes
// over an integer past the range (the next number is taken after the largest number), and at the largest number
// there is no next one.
TEST_F(AlbumDatabaseTest, ARowNumberIsAWholeNumberWithin32BitsNeverACut)
{
    struct Case {
        const char* sql; // the stored value
        std::optional<qint32> number;
    };
    const Case cases[] = {
        {"0", 0},
        {"2147483647", std::numeric_limits<qint32>::max()},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"4294967298", {}}, // 2^32 + 2, whose cut is 2
        {"99999999999", {}},
        {"2.5", {}},
        {"'7'", {}},
        {"NULL", {}},
    };
    for (const Case& c : cases) {
        SqlStatement st = db().prepare(QStringLiteral("SELECT ") + QLatin1String(c.sql), false);
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.number(0), c.number) << c.sql;
        EXPECT_EQ(RowNumber(st.value(0)), c.number) << c.sql;
    }

    MiseiriFolAddDB(db(), "koji");
    db().exec("INSERT INTO FOLDERT VALUES (99999999999, 'B', 'User', -1, 2)");
    EXPECT_EQ(GetMaxValue(db(), "FOLDERT", {}, "FolderNo"), 1);
    db().exec("INSERT INTO FOLDERT VALUES (2147483647, 'M', 'User', -1, 3)");
    EXPECT_EQ(GetMaxValue(db(), "FOLDERT", {}, "FolderNo"), std::numeric_limits<qint32>::max());
    EXPECT_EQ(NumberAfter(1), 2);
    EXPECT_EQ(NumberAfter(std::numeric_limits<qint32>::max()), std::nullopt);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(AlbumDatabaseTest, LinkedTableOfAnotherAlbum)
{
    const QString other = state.dir() + "/Other.Files/Other.db";
    ASSERT_TRUE(CreateAlbumDatabase(other));
    {
        auto o = SqlDatabase::open(other, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        o->execute("INSERT INTO FOLDERT (FolderNo, FolderMei, ParentNo, POrder) VALUES (4, ?, -1, 2)", {"他"});
    }
    DeleteTableDef(db(), "FOLDERT2"); // no such link: nothing happens
    ASSERT_TRUE(LinkTable(db(), other, "FOLDERT", "FOLDERT2"));
    EXPECT_FALSE(LinkTable(db(), other, "FOLDERT", "FOLDERT2")); // a link of that name exists
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT2"), 1);
    EXPECT_EQ(GetMaxValue(db(), "FOLDERT2", {}, "FolderNo"), 4);
    EXPECT_TRUE(DBInsertData(db(), "FOLDERT2", {{"FolderNo", "5"}, {"FolderMei", "追加"}}));
    DeleteTableDef(db(), "FOLDERT2");
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT2"), 0);
    EXPECT_FALSE(LinkTable(db(), state.dir() + "/none.db", "FOLDERT", "FOLDERT2"));
    EXPECT_FALSE(LinkTable(db(), other, "NOSUCHT", "FOLDERT2"));
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT"), 0);

    auto o = SqlDatabase::open(other, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    EXPECT_EQ(o->scalar("SELECT count(*) FROM FOLDERT").toInt(), 2);
}

// Several tables of one file through one attachment: the attachment stays while any of its links does, and a
// failed link leaves none of them.
TEST_F(AlbumDatabaseTest, SeveralTablesOfAnotherAlbumThroughOneAttachment)
{
    const QString other = state.dir() + "/Other.Files/Other.db";
    ASSERT_TRUE(CreateAlbumDatabase(other));
    const auto attached = [this] {
        QStringList names;
        SqlStatement st = db().prepare("PRAGMA database_list", false);
        while (st.next()) {
            if (st.text(1) != "main" && st.text(1) != "temp")
                names << st.text(1);
        }
        return names;
    };
    db().attachTables(other, AlbumDatabasePassword(), {{"PHOTOT", "PHOTOT2"}, {"FOLDERT", "FOLDERT2"}});
    EXPECT_EQ(attached().size(), 1);
    {
        SqlTransaction tx(db());
        InsertRow(db(), "PHOTOT2", {{"PhotoNo", "1"}, {"PhotoFileName", "P0000001.JPG"}});
        InsertRow(db(), "FOLDERT2", {{"FolderNo", "1"}, {"FolderMei", "未整理箱"}});
        tx.commit();
    }
    DeleteTableDef(db(), "PHOTOT2");
    EXPECT_FALSE(db().isLink("PHOTOT2"));
    EXPECT_EQ(GetRecordCount(db(), "FOLDERT2"), 1); // still attached for the other link
    DeleteTableDef(db(), "FOLDERT2");
    EXPECT_EQ(attached(), QStringList());

    EXPECT_THROW(db().attachTables(other, AlbumDatabasePassword(), {{"DRAFTT", "DRAFTT2"}, {"NOSUCHT", "X2"}}),
                 DbError);
    EXPECT_FALSE(db().isLink("DRAFTT2"));
    EXPECT_EQ(attached(), QStringList());

    auto o = SqlDatabase::open(other, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    EXPECT_EQ(o->scalar("SELECT count(*) FROM PHOTOT").toInt(), 1);
    EXPECT_EQ(o->scalar("SELECT count(*) FROM FOLDERT").toInt(), 1);
}

TEST_F(AlbumDatabaseTest, DatabasePathOfBothAlbumKinds)
{
    EXPECT_EQ(AlbumDatabasePath("/a/Site.qma", false), "/a/Site.Files/Site.db");
    EXPECT_EQ(AlbumDatabasePath("/a/Site.qmb", true), "/a/SiteI.Files/Site.db");
    // An album copied from Windows whose names differ in case.
    testsupport::writeFile(state.dir() + "/win/SITE.FILES/site.DB", "x");
    EXPECT_EQ(AlbumDatabasePath(state.dir() + "/win/Site.qma", false), state.dir() + "/win/SITE.FILES/site.DB");
}

// The album session without a window: its lifecycle (new, open, reopen, a failed open, save as, close answered No
// and Yes, a template turned into an album and that declined), one holder of an album at a time (another session
// in this process, another process), a folder whose row cannot be deleted, and the rules of its texts and names.
#include "album/AlbumSession.h"

#include "AlbumFileFixture.h"

#include "album/AlbumBackup.h"
#include "album/AlbumDatabaseUpgrade.h"
#include "album/AlbumFolderBackup.h"
#include "album/AlbumSessionRules.h"
#include "album/AlbumStore.h"
#include "album/AlbumTrust.h"
#include "album/PartialCopies.h"
#include "common/Branding.h"
#include "common/Errors.h"
#include "common/PictureFileCheck.h"
#include "common/ProgressSink.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace album_AlbumSessionTest {

using albumfile::AlbumFileTest;
using albumfile::kTemplateName;

using Result = AlbumSession::Result;

const char* kTryOpenAlbum = "PICTORUM_TEST_SESSION_TRY_OPEN";
const char* kTryOpenTemplates = "PICTORUM_TEST_SESSION_TEMPLATES";
const char* kTryOpenResult = "PICTORUM_TEST_SESSION_RESULT";

class SessionTest : public AlbumFileTest {
protected:
    AlbumSession session;
    QString siteA;
    QString siteB;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        siteA = state.dir() + QStringLiteral("/現場/現場A.qma");
        siteB = state.dir() + QStringLiteral("/別の現場/現場B.qma");
        QDir().mkpath(QFileInfo(siteB).absolutePath());
        prepare(session);
    }

    void prepare(AlbumSession& s) const { s.setTemplateFolder(templateFolder); }

    // "FileNew" at `file` as the start menu's answer sets it up.
    Result newAlbum(AlbumSession& s, const QString& file) const
    {
        s.setAlbumFilePath(file);
        s.setOpenMode(OpenMode::NewAlbum);
        return s.newAlbum(kTemplateName);
    }
    Result newAlbum(const QString& file) { return newAlbum(session, file); }

    // An album made and closed again; its file.
    QString madeAlbum(const QString& file)
    {
        EXPECT_EQ(newAlbum(file), Result::Done);
        session.closeSilently();
        seam.clear();
        return file;
    }

    // The open of a file chosen in the start menu ("その他のファイルを開く").
    Result open(const QString& file)
    {
        session.setOpenMode(OpenMode::OpenAlbum);
        return session.openFile(file);
    }

    QStringList generations(const QString& file) const
    {
        return SortedGenerations(
            QDir(filesFolder(file) + kBackupFolderName).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    }

    void setAlbumName(const QString& name) { session.album()->propertyList()->Item(kAlbumNameKey)->setValue(name); }
};

// ---- The lifecycle, case by case ----------------------------------------------------------------------------------

// What a case leaves behind.
struct Expected {
    Result result;
    bool open;
    QString file;   // the session's album file, relative to the test folder ("" none)
    int openMode;
    int messages;   // the messages and questions asked by the step under test
};

struct LifecycleCase {
    const char* name;
    // Sets the scene and queues the answers the step will be given; its own messages are not counted.
    std::function<void(class SessionLifecycle&)> arrange;
    // The step under test.
    std::function<Result(class SessionLifecycle&)> act;
    Expected expected;
};

class SessionLifecycle : public SessionTest, public ::testing::WithParamInterface<LifecycleCase> {
public:
    using SessionTest::madeAlbum;
    using SessionTest::newAlbum;
    using SessionTest::open;
    AlbumSession& s() { return session; }
    ScriptedMessageSeam& answers() { return seam; }
    const QString& a() const { return siteA; }
    const QString& b() const { return siteB; }
    QString templateFile() const { return state.dir() + QStringLiteral("/雛形/橋梁.qmt"); }
    // A user template made of a new album, the album closed again.
    QString madeTemplate()
    {
        EXPECT_EQ(newAlbum(a()), Result::Done);
        QDir().mkpath(QFileInfo(templateFile()).absolutePath());
        answers().answerSave(templateFile());
        EXPECT_EQ(s().saveAsTemplate(), Result::Done);
        s().closeSilently();
        return templateFile();
    }
    std::unique_ptr<SqlDatabase> holder; // another connection holding an album's database
    QString relative(const QString& file) const
    {
        return file.isEmpty() ? QString() : QDir(state.dir()).relativeFilePath(file);
    }
};

TEST_P(SessionLifecycle, LeavesTheSessionAsExpected)
{
    const LifecycleCase& c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype asked = seam.messages().size(); // the answers the scene queued stay
    const Result result = c.act(*this);
    EXPECT_EQ(result, c.expected.result);
    EXPECT_EQ(session.isOpen(), c.expected.open);
    EXPECT_EQ(session.album()->Enabled(), c.expected.open);
    // An open album holds its database; none is left open otherwise (no lock stays behind).
    EXPECT_EQ(bool(session.database()), c.expected.open);
    EXPECT_EQ(session.store() != nullptr, c.expected.open);
    EXPECT_EQ(relative(session.albumFilePath()), c.expected.file);
    EXPECT_EQ(session.openMode(), c.expected.openMode);
    EXPECT_EQ(seam.messages().size() - asked, c.expected.messages) << seam.texts().join(QLatin1Char('|')).toStdString();
    if (!c.expected.open)
        EXPECT_EQ(session.intakeBinding().photos, nullptr);
}

const QString kA = QStringLiteral("現場/現場A.qma");
const QString kB = QStringLiteral("別の現場/現場B.qma");

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLifecycle,
    ::testing::Values(
        // A new album: open at once, no question.
        LifecycleCase{"New", {}, [](SessionLifecycle& t) { return t.newAlbum(t.a()); },
                      {Result::Done, true, kA, OpenMode::NewAlbum, 0}},
        // An album made earlier opens (and makes its generation backup) without a word.
        LifecycleCase{"Open", [](SessionLifecycle& t) { t.madeAlbum(t.a()); },
                      [](SessionLifecycle& t) { return t.open(t.a()); },
                      {Result::Done, true, kA, OpenMode::OpenAlbum, 0}},
        // The open album opened again: the close question first, Yes.
        LifecycleCase{"Reopen",
                      [](SessionLifecycle& t) {
                          EXPECT_EQ(t.newAlbum(t.a()), Result::Done);
                          t.answers().answer(MsgResult::Yes);
                      },
                      [](SessionLifecycle& t) { return t.open(t.a()); },
                      {Result::Done, true, kA, OpenMode::OpenAlbum, 1}},
        // Another connection holds the database: refused with the in-use message, nothing left behind.
        LifecycleCase{"FailedOpen",
                      [](SessionLifecycle& t) {
                          t.madeAlbum(t.a());
                          t.holder = SqlDatabase::open(AlbumDatabasePath(t.a(), false), AlbumDatabasePassword(),
                                                       SqlDatabase::Mode::Exclusive);
                      },
                      [](SessionLifecycle& t) { return t.open(t.a()); },
                      {Result::Failed, false, QString(), OpenMode::Failed, 1}},
        // Save as: the album copied whole under the new name, the session goes on with the copy.
        LifecycleCase{"SaveAs",
                      [](SessionLifecycle& t) {
                          EXPECT_EQ(t.newAlbum(t.a()), Result::Done);
                          t.answers().answerSave(t.b());
                      },
                      [](SessionLifecycle& t) { return t.s().saveAs(); },
                      {Result::Done, true, kB, OpenMode::NewAlbum, 1}}, // "保存しました。"
        LifecycleCase{"CloseAnsweredNo",
                      [](SessionLifecycle& t) {
                          EXPECT_EQ(t.newAlbum(t.a()), Result::Done);
                          t.answers().answer(MsgResult::No);
                      },
                      [](SessionLifecycle& t) { return t.s().close(); },
                      {Result::Cancelled, true, kA, OpenMode::NewAlbum, 1}},
        LifecycleCase{"CloseAnsweredYes",
                      [](SessionLifecycle& t) {
                          EXPECT_EQ(t.newAlbum(t.a()), Result::Done);
                          t.answers().answer(MsgResult::Yes);
                      },
                      [](SessionLifecycle& t) { return t.s().close(); },
                      {Result::Done, false, kA, OpenMode::NewAlbum, 1}},
        // Open mode 9 closes without the question.
        LifecycleCase{"CloseInModeNine",
                      [](SessionLifecycle& t) {
                          EXPECT_EQ(t.newAlbum(t.a()), Result::Done);
                          t.s().setOpenMode(OpenMode::Reenter);
                      },
                      [](SessionLifecycle& t) { return t.s().close(); },
                      {Result::Done, false, kA, OpenMode::Reenter, 0}},
        // A template opened as an album whose album name is not given: the template stays open and the open mode
        // -1 sends the window back to the start menu.
        LifecycleCase{"TemplateToAlbumDeclined", [](SessionLifecycle& t) { t.madeTemplate(); },
                      [](SessionLifecycle& t) {
                          t.s().setOpenMode(OpenMode::TemplateAsAlbum);
                          return t.s().openFile(t.templateFile());
                      },
                      {Result::Done, true, QStringLiteral("雛形/橋梁.qmt"), OpenMode::Failed, 0}},
        // The same with a name: the copy is made (no completion message in this mode), the template stays open
        // until the window opens the copy.
        LifecycleCase{"TemplateToAlbum",
                      [](SessionLifecycle& t) {
                          t.madeTemplate();
                          t.answers().answerSave(t.b());
                      },
                      [](SessionLifecycle& t) {
                          t.s().setOpenMode(OpenMode::TemplateAsAlbum);
                          return t.s().openFile(t.templateFile());
                      },
                      {Result::Done, true, QStringLiteral("雛形/橋梁.qmt"), OpenMode::TemplateAsAlbum, 0}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return std::string(info.param.name); });

// The values a new album leaves: files folder, database with the reserved rows, settings file, the session's values.
TEST_F(SessionTest, NewAlbumMakesItsFilesAndSignalsTheWindow)
{
    QSignalSpy opened(&session, &AlbumSession::opened);
    QSignalSpy busy(&session, &AlbumSession::busyChanged);
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_GE(busy.count(), 2);
    EXPECT_FALSE(busy.last().at(0).toBool());
    EXPECT_TRUE(QFileInfo(siteA).isFile());
    for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
        EXPECT_TRUE(QFileInfo(filesFolder(siteA) + QLatin1String(sub)).isDir()) << sub;
    EXPECT_EQ(GetRecordCount(*session.database(), QStringLiteral("FOLDERT")), 2);
    EXPECT_EQ(session.currentTemplateName(), kTemplateName);
    const IntakeBinding binding = session.intakeBinding();
    EXPECT_EQ(binding.photos, session.album()->photoList().get());
    EXPECT_EQ(binding.photos->store(), session.store());
    EXPECT_EQ(binding.albumVersion(), GetAppVersionText());
    EXPECT_TRUE(generations(siteA).isEmpty()); // a new album is no open of a file
}

// A failed make leaves nothing of the new album: no album, no connection, no files folder. (The settings file
// cannot be written: a folder holds its name.)
TEST_F(SessionTest, FailedNewAlbumLeavesNothing)
{
    QSignalSpy abandoned(&session, &AlbumSession::abandoned);
    QDir().mkpath(siteA);
    EXPECT_EQ(newAlbum(siteA), Result::Failed);
    EXPECT_FALSE(session.isOpen());
    EXPECT_FALSE(session.database());
    EXPECT_EQ(session.openMode(), OpenMode::Failed);
    EXPECT_EQ(session.albumFilePath(), QString());
    EXPECT_EQ(abandoned.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(filesFolder(siteA)));
    EXPECT_TRUE(QFileInfo(siteA).isDir()); // what was there before stays
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_TRUE(seam.texts().last().startsWith(QStringLiteral("Command_FileNew:\r"))) << seam.texts().last().toStdString();
}

// Save as continues on the copy: later saves reach the copy only; the original keeps what it had.
TEST_F(SessionTest, SaveAsContinuesOnTheCopy)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    setAlbumName(QStringLiteral("護岸工"));
    seam.answerSave(state.dir() + QStringLiteral("/別の現場/現場B")); // the extension is added
    ASSERT_EQ(session.saveAs(), Result::Done);
    EXPECT_EQ(session.albumFilePath(), siteB);
    EXPECT_EQ(session.albumTitleName(), QStringLiteral("現場B"));
    EXPECT_TRUE(session.database()->path().contains(QStringLiteral("現場B.Files")));
    EXPECT_TRUE(fileText(siteA).contains(QStringLiteral("護岸工")));
    EXPECT_TRUE(fileText(siteB).contains(QStringLiteral("護岸工")));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("保存しました。")});
    setAlbumName(QStringLiteral("copy only"));
    ASSERT_EQ(session.save(), Result::Done);
    EXPECT_TRUE(fileText(siteB).contains(QStringLiteral("copy only")));
    EXPECT_FALSE(fileText(siteA).contains(QStringLiteral("copy only")));
}

// The close question's Yes is reported (the window records the album as recent), the album saved and closed.
TEST_F(SessionTest, CloseSavesAndReportsTheConfirmedAlbum)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    setAlbumName(QStringLiteral("橋梁下部工"));
    QSignalSpy confirmed(&session, &AlbumSession::closeConfirmed);
    QSignalSpy aboutToClose(&session, &AlbumSession::aboutToClose);
    seam.answer(MsgResult::Yes);
    ASSERT_EQ(session.close(), Result::Done);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.first().at(0).toString(), siteA);
    EXPECT_EQ(aboutToClose.count(), 1);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, CloseQuestionText(QStringLiteral("現場A.qma")));
    EXPECT_EQ(seam.messages()[0].title, kCloseQuestionTitle);
    EXPECT_TRUE(fileText(siteA).contains(QStringLiteral("橋梁下部工")));
    // Closing nothing asks nothing.
    EXPECT_EQ(session.close(), Result::Done);
    EXPECT_EQ(seam.messages().size(), 1);
}

// A second session of this process is refused while the first holds the album; it opens once the first let go.
TEST_F(SessionTest, ASecondSessionIsRefusedWhileTheFirstHoldsTheAlbum)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    AlbumSession second;
    prepare(second);
    second.setOpenMode(OpenMode::OpenAlbum);
    seam.clear();
    EXPECT_EQ(second.openFile(siteA), Result::Failed);
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(second.database());
    EXPECT_EQ(second.openMode(), OpenMode::Failed);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("アルバムOPENエラー"));
    EXPECT_EQ(seam.messages()[0].text, InUseMessage(siteA));
    // The first goes on undisturbed.
    ASSERT_TRUE(session.isOpen());
    setAlbumName(QStringLiteral("最初の"));
    EXPECT_EQ(session.save(), Result::Done);

    session.closeSilently();
    second.setOpenMode(OpenMode::OpenAlbum);
    EXPECT_EQ(second.openFile(siteA), Result::Done);
    EXPECT_EQ(second.album()->Name(), QStringLiteral("最初の"));
}

// The other side of the two-process test: opens an album with a session of its own when started by
// runOtherProcess, and reports the result, the open mode and the first message's title.
TEST(SessionSecondProcess, TriesToOpen)
{
    const QString album = qEnvironmentVariable(kTryOpenAlbum);
    if (album.isEmpty())
        GTEST_SKIP() << "run by the two-process test only";
    testsupport::CleanState state;
    platform::setProgramFolder(testsupport::builtProgramFolder());
    ScriptedMessageSeam seam;
    AlbumSession session;
    session.setTemplateFolder(qEnvironmentVariable(kTryOpenTemplates));
    session.setOpenMode(OpenMode::OpenAlbum);
    const Result result = session.openFile(album);
    const QString text = (result == Result::Done ? QStringLiteral("opened") : QStringLiteral("refused"))
        + QLatin1Char('|') + QString::number(session.openMode()) + QLatin1Char('|')
        + (seam.messages().isEmpty() ? QString() : seam.messages().first().title);
    session.closeSilently();
    testsupport::writeFile(qEnvironmentVariable(kTryOpenResult), text.toUtf8());
}

// A second process is refused while this one holds the album, and opens it once this one closed it.
TEST_F(SessionTest, AnotherProcessIsRefusedWhileTheSessionHoldsTheAlbum)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    const QString resultFile = state.dir() + QStringLiteral("/result.txt");
    auto runOtherProcess = [&] {
        return testsupport::runInOtherProcess(QStringLiteral("SessionSecondProcess.TriesToOpen"),
                                              {{QString::fromLatin1(kTryOpenAlbum), siteA},
                                               {QString::fromLatin1(kTryOpenTemplates), templateFolder},
                                               {QString::fromLatin1(kTryOpenResult), resultFile}},
                                              resultFile);
    };
    EXPECT_EQ(runOtherProcess(), QStringLiteral("refused|-1|アルバムOPENエラー"));
    EXPECT_TRUE(session.isOpen());
    session.closeSilently();
    EXPECT_EQ(runOtherProcess(), QStringLiteral("opened|1|"));
}

// A folder whose row cannot be deleted stays: in memory at once, and in the album opened again; a folder below it
// whose row went is gone in both.
TEST_F(SessionTest, AFolderWhoseRowStaysIsKeptInMemoryAndOnReopen)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    FolderList& root = *session.album()->folderList();
    const FolderListPtr kept = root.Copy(nullptr, *root.newFolder(QStringLiteral("残す"), FolderType::User), QString());
    ASSERT_TRUE(kept);
    ASSERT_TRUE(root.Copy(kept.get(), *root.newFolder(QStringLiteral("子"), FolderType::User), QString()));
    session.database()->exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON FOLDERT WHEN OLD.FolderMei = '残す' "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    seam.clear();
    EXPECT_FALSE(root.searchRemove(QStringLiteral("残す")));
    ASSERT_EQ(seam.messages().size(), 1); // the store said why
    EXPECT_TRUE(seam.texts().first().contains(QStringLiteral("refused")));
    EXPECT_TRUE(root.SearchFolder(QStringLiteral("残す")));
    EXPECT_FALSE(root.SearchFolder(QStringLiteral("残す\\子")));

    session.closeSilently();
    ASSERT_EQ(open(siteA), Result::Done);
    EXPECT_TRUE(session.album()->folderList()->SearchFolder(QStringLiteral("残す")));
    EXPECT_FALSE(session.album()->folderList()->SearchFolder(QStringLiteral("残す\\子")));
}

// ---- One open, one lock -------------------------------------------------------------------------------------------

// The open holds the album from its first look at the database to its end: at every step (after the connect, the
// backup, the upgrades, the load, at the end) another connection of this process and another process are refused.
TEST_F(SessionTest, TheOpenHoldsTheAlbumFromItsFirstLookToItsEnd)
{
    madeAlbum(siteA);
    const QString database = AlbumDatabasePath(siteA, false);
    const QString resultFile = state.dir() + QStringLiteral("/result.txt");
    QStringList reached;
    setFaultPointHook([&](const char* point) {
        if (!QByteArray(point).startsWith("open."))
            return;
        reached << QString::fromLatin1(point);
        EXPECT_THROW(SqlDatabase::open(database, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive), DbError) << point;
        QFile::remove(resultFile);
        EXPECT_EQ(testsupport::runInOtherProcess(QStringLiteral("SessionSecondProcess.TriesToOpen"),
                                                 {{QString::fromLatin1(kTryOpenAlbum), siteA},
                                                  {QString::fromLatin1(kTryOpenTemplates), templateFolder},
                                                  {QString::fromLatin1(kTryOpenResult), resultFile}},
                                                 resultFile),
                  QStringLiteral("refused|-1|アルバムOPENエラー"))
            << point;
    });
    const Result opened = open(siteA);
    setFaultPointHook({});
    ASSERT_EQ(opened, Result::Done) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(reached, (QStringList{QStringLiteral("open.connected"), QStringLiteral("open.backup"),
                                   QStringLiteral("open.upgraded"), QStringLiteral("open.loaded"),
                                   QStringLiteral("open.done")}));
}

const char* kHoldDatabase = "PICTORUM_TEST_HOLD_DATABASE";
const char* kHoldReady = "PICTORUM_TEST_HOLD_READY";
const char* kHoldRelease = "PICTORUM_TEST_HOLD_RELEASE";

// The other side of the test below: holds an album's database until it is told to let go.
TEST(SessionHolder, HoldsAnAlbumUntilReleased)
{
    const QString database = qEnvironmentVariable(kHoldDatabase);
    if (database.isEmpty())
        GTEST_SKIP() << "run by the held-album test only";
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    DbHandle held;
    ASSERT_TRUE(ConnectDB(database, held));
    testsupport::writeFile(qEnvironmentVariable(kHoldReady), "held");
    EXPECT_TRUE(testsupport::waitForFile(qEnvironmentVariable(kHoldRelease)));
}

// File>Open of an album another process holds is refused before the open album is closed: no close question, the
// open album stays open. Once the other process let go, the album opens.
TEST_F(SessionTest, AnAlbumHeldElsewhereIsRefusedBeforeTheOpenAlbumCloses)
{
    madeAlbum(siteB);
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    const QString ready = state.dir() + QStringLiteral("/ready");
    const QString release = state.dir() + QStringLiteral("/release");
    QProcess holder;
    QProcessEnvironment env = testsupport::childEnvironment();
    env.insert(QString::fromLatin1(kHoldDatabase), AlbumDatabasePath(siteB, false));
    env.insert(QString::fromLatin1(kHoldReady), ready);
    env.insert(QString::fromLatin1(kHoldRelease), release);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SessionHolder.*")});
    ASSERT_TRUE(testsupport::waitForFile(ready));

    seam.clear();
    session.setOpenMode(OpenMode::OpenAlbum);
    EXPECT_EQ(session.openFile(siteB), Result::Cancelled);
    EXPECT_TRUE(session.isOpen());
    EXPECT_EQ(session.albumFilePath(), siteA);
    EXPECT_EQ(session.openMode(), OpenMode::OpenAlbum);
    EXPECT_EQ(seam.texts(), QStringList{InUseMessage(siteB)});

    testsupport::writeFile(release, "go");
    ASSERT_TRUE(holder.waitForFinished(30000));
    seam.clear();
    seam.answer(MsgResult::Yes); // the close question of the open album
    EXPECT_EQ(session.openFile(siteB), Result::Done);
    EXPECT_EQ(session.albumFilePath(), siteB);
}

// The generation backup is made of the database as it was, before the upgrade changes it.
TEST_F(SessionTest, TheUpgradeRunsAfterTheBackupOfTheOldDatabase)
{
    madeAlbum(siteA);
    {
        auto db = SqlDatabase::open(AlbumDatabasePath(siteA, false), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        db->exec(QStringLiteral("UPDATE Data SET Ver=1; DROP INDEX FOLDERT_FolderMei"));
    }
    const QByteArray onDisk = testsupport::readFile(AlbumDatabasePath(siteA, false));
    ASSERT_EQ(open(siteA), Result::Done);
    EXPECT_EQ(AlbumSchemaVersion(*session.database()), 2);
    ASSERT_EQ(generations(siteA).size(), 1);
    const QString copy = filesFolder(siteA) + kBackupFolderName + QLatin1Char('/') + generations(siteA).first()
        + QStringLiteral("/現場A.m00");
    // The file's own bytes, still enciphered: copied as they were, not read and written again through the engine.
    EXPECT_EQ(testsupport::readFile(copy), onDisk);
    auto old = SqlDatabase::open(copy, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    EXPECT_EQ(AlbumSchemaVersion(*old), 1);
}

// An open that fails after its generation backup (the load of the album fails) prunes no older generation: only an
// open that succeeded may push one out. An album the open refuses before (its template is not there) makes none.
TEST_F(SessionTest, AFailedOpenPrunesNoGeneration)
{
    madeAlbum(siteA);
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("1");
    const QString older = filesFolder(siteA) + kBackupFolderName + QStringLiteral("/20200101_120000");
    testsupport::writeFile(older + QStringLiteral("/現場A.b00"), "old");
    testsupport::writeFile(older + QStringLiteral("/現場A.m00"), "old");
    QFile::rename(templateFolder + kTemplateName, templateFolder + QStringLiteral("away"));
    EXPECT_EQ(open(siteA), Result::Failed);
    EXPECT_EQ(generations(siteA), QStringList{QStringLiteral("20200101_120000")});
    QFile::rename(templateFolder + QStringLiteral("away"), templateFolder + kTemplateName);

    setFaultPointHook([](const char* point) {
        if (QByteArray(point) == "open.loaded")
            throw AppError(0, QStringLiteral("読み込めません"));
    });
    EXPECT_EQ(open(siteA), Result::Failed);
    setFaultPointHook({});
    EXPECT_EQ(generations(siteA).size(), 2);
    EXPECT_EQ(generations(siteA).first(), QStringLiteral("20200101_120000"));

    ASSERT_EQ(open(siteA), Result::Done);
    EXPECT_EQ(generations(siteA).size(), 1);
    EXPECT_NE(generations(siteA).first(), QStringLiteral("20200101_120000"));
}

// The open's own generation is never the one its pruning pushes out: generations named after it (a clock set wrong
// where the album was made, or set back since) are older than it for the pruning, whatever their names say.
TEST_F(SessionTest, TheOpensOwnGenerationIsNeverPrunedForOneNamedLater)
{
    madeAlbum(siteA);
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("1");
    const QString later = filesFolder(siteA) + kBackupFolderName + QStringLiteral("/20991231_235959");
    testsupport::writeFile(later + QStringLiteral("/現場A.b00"), "later");
    testsupport::writeFile(later + QStringLiteral("/現場A.m00"), "later");
    const QByteArray before = testsupport::readFile(siteA);
    ASSERT_EQ(open(siteA), Result::Done);
    ASSERT_EQ(generations(siteA).size(), 1);
    const QString kept = filesFolder(siteA) + kBackupFolderName + QLatin1Char('/') + generations(siteA).first();
    EXPECT_NE(generations(siteA).first(), QStringLiteral("20991231_235959"));
    EXPECT_EQ(testsupport::readFile(kept + QStringLiteral("/現場A.b00")), before);
}

// An open whose generation the disk did not take ("BackUp" holding its name not synced) says so, naming the folder and
// why, and prunes no older generation: only a generation on the disk may push one out. The album opens all the same.
TEST_F(SessionTest, AGenerationTheDiskDidNotTakePushesNoneOut)
{
    madeAlbum(siteA);
    Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("1");
    const QString backUp = filesFolder(siteA) + kBackupFolderName;
    const QString older = backUp + QStringLiteral("/20200101_120000");
    testsupport::writeFile(older + QStringLiteral("/現場A.b00"), "old");
    testsupport::writeFile(older + QStringLiteral("/現場A.m00"), "old");
    const QString canonical = QFileInfo(backUp).canonicalFilePath();
    platform::setSyncHook([&](const QString& path) { return path == canonical ? EIO : 0; });
    const auto unhook = qScopeGuard([] { platform::setSyncHook({}); });
    seam.clear();
    EXPECT_EQ(open(siteA), Result::Done);
    EXPECT_EQ(seam.texts(), QStringList{BackupFailedText(canonical, platform::syncFailureReason(EIO))});
    EXPECT_EQ(generations(siteA).size(), 2);
    EXPECT_EQ(generations(siteA).first(), QStringLiteral("20200101_120000"));
}

// ---- Albums from elsewhere ----------------------------------------------------------------------------------------

// What a damaged or hostile album holds. Each is opened with no album open; nothing outside its files folder changes.
struct HostileCase {
    const char* name;
    // Makes the album `a` (made and closed) hostile; `outside` is a folder beside it.
    std::function<void(class HostileAlbums&, const QString& outside)> arrange;
    Result result;
    // The messages of the open, made of the album file and the outside folder.
    std::function<QStringList(class HostileAlbums&, const QString& outside)> messages;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileAlbums : public SessionTest, public ::testing::WithParamInterface<HostileCase> {
public:
    QString a() const { return siteA; }
    QString files() const { return filesFolder(siteA); }
    SqlDatabase& rows() { return *m_rows; }
    void openRows() { m_rows = SqlDatabase::open(AlbumDatabasePath(siteA, false), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive); }
    void closeRows() { m_rows.reset(); }
    // A photo row as the intake writes it, its file and (unless not wanted) its thumbnail on disk.
    void photoRow(const QString& fileName)
    {
        rows().execute(QStringLiteral("INSERT INTO PHOTOT (PhotoNo, FolderNo, PListNo, PhotoFileName, PCol1) VALUES (1, 1, 1, ?, ?)"),
                       {fileName, fileName});
    }
    QString albumText() const { return fileText(siteA); }

private:
    std::unique_ptr<SqlDatabase> m_rows;
};

TEST_P(HostileAlbums, AreOpenedWithoutReachingOutside)
{
    madeAlbum(siteA);
    const QString outside = state.dir() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    testsupport::writeFile(outside + QStringLiteral("/victim.JPG"), "someone else's photo");
    GetParam().arrange(*this, outside);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Every thumbnail the open would make is written where it is asked for.
    session.setStampMaker([](const QString&, const QString& stamp) { testsupport::writeFile(stamp, "thumbnail"); });
    seam.clear();

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(open(siteA), GetParam().result);
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(seam.texts(), GetParam().messages(*this, outside));
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), before);
    EXPECT_EQ(testsupport::readFile(outside + QStringLiteral("/victim.JPG")), "someone else's photo");

    // Removing every photo of the album deletes nothing outside either.
    if (session.isOpen()) {
        for (const PhotoPtr& p : session.album()->photoList()->items())
            session.album()->photoList()->Remove(p);
        EXPECT_EQ(testsupport::readFile(outside + QStringLiteral("/victim.JPG")), "someone else's photo");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileAlbums,
    ::testing::Values(
        // A row whose file name leads out of the photo folder: the photo counts as missing, once.
        HostileCase{"RowLeadsOutOfItsFolder",
                    [](HostileAlbums& t, const QString&) {
                        t.openRows();
                        t.photoRow(QStringLiteral("../../../outside/victim.JPG"));
                        t.closeRows();
                    },
                    Result::Done,
                    [](HostileAlbums&, const QString&) {
                        return QStringList{MissingPhotosText(
                            1, {}, false,
                            {QStringLiteral("../../../outside/victim.JPG : 写真フォルダの外を指す名前のため、読みません。")})};
                    }},
        // A sub-folder that is a link out of the files folder: the album is not opened, nothing is written.
        HostileCase{"LinkedThumbnailFolder",
                    [](HostileAlbums& t, const QString& outside) {
                        QDir(t.files() + QStringLiteral("Stamp")).removeRecursively();
                        ASSERT_TRUE(QFile::link(outside, t.files() + QStringLiteral("Stamp")));
                        t.openRows();
                        t.photoRow(QStringLiteral("P0000001.JPG"));
                        t.closeRows();
                        testsupport::writeFile(t.files() + QStringLiteral("Photo/P0000001.JPG"), "photo");
                    },
                    Result::Failed,
                    [](HostileAlbums&, const QString&) { return QStringList{LinkedFoldersText({QStringLiteral("Stamp")})}; }},
        // A thumbnail that is a link leading outside: reported, not written through.
        HostileCase{"LinkedThumbnail",
                    [](HostileAlbums& t, const QString& outside) {
                        t.openRows();
                        t.photoRow(QStringLiteral("P0000001.JPG"));
                        t.closeRows();
                        testsupport::writeFile(t.files() + QStringLiteral("Photo/P0000001.JPG"), "photo");
                        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/made.BMP"),
                                                t.files() + QStringLiteral("Stamp/P0000001.BMP")));
                    },
                    Result::Done,
                    [](HostileAlbums&, const QString&) {
                        return QStringList{LinkedFilesText({QStringLiteral("Stamp/P0000001.BMP")})};
                    }},
        // A photo file that is a link to the user's own photo outside: reported, and no thumbnail is made of it.
        HostileCase{"LinkedPhotoOutside",
                    [](HostileAlbums& t, const QString& outside) {
                        t.openRows();
                        t.photoRow(QStringLiteral("P0000001.JPG"));
                        t.closeRows();
                        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim.JPG"),
                                                t.files() + QStringLiteral("Photo/P0000001.JPG")));
                    },
                    Result::Done,
                    [](HostileAlbums& t, const QString&) {
                        EXPECT_FALSE(QFileInfo::exists(t.files() + QStringLiteral("Stamp/P0000001.BMP")));
                        return QStringList{LinkedFilesText({QStringLiteral("Photo/P0000001.JPG")})};
                    }},
        // A FIFO nobody writes into at a photo's name, its thumbnail missing: the open ends, no thumbnail is made.
        HostileCase{"PipeAsPhoto",
                    [](HostileAlbums& t, const QString&) {
                        t.openRows();
                        t.photoRow(QStringLiteral("P0000001.JPG"));
                        t.closeRows();
                        ASSERT_EQ(mkfifo(QFile::encodeName(t.files() + QStringLiteral("Photo/P0000001.JPG")).constData(),
                                         0600),
                                  0);
                    },
                    Result::Done,
                    [](HostileAlbums& t, const QString&) {
                        EXPECT_FALSE(QFileInfo::exists(t.files() + QStringLiteral("Stamp/P0000001.BMP")));
                        return QStringList();
                    }},
        // A template name that leads out of the template folder, opened with no album open (no probe runs).
        HostileCase{"TemplateNameLeadsOut",
                    [](HostileAlbums& t, const QString&) {
                        QString text = t.albumText();
                        text.replace(QStringLiteral("TemplateName=\"") + kTemplateName,
                                     QStringLiteral("TemplateName=\"../../outside/") + kTemplateName);
                        testsupport::writeCp932(t.a(), text);
                    },
                    Result::Failed,
                    [](HostileAlbums&, const QString&) {
                        return QStringList{QStringLiteral("アルバムファイルの TemplateName に使用できないファイル名が指定されています。\r\n")
                                           + QStringLiteral("../../outside/") + kTemplateName};
                    }},
        // A settings file whose root is no album's.
        HostileCase{"RootIsNoAlbum",
                    [](HostileAlbums& t, const QString&) {
                        QString text = t.albumText();
                        text.replace(QStringLiteral("OrvaneAlbum"), QStringLiteral("OrvaneTemplate"));
                        testsupport::writeCp932(t.a(), text);
                    },
                    Result::Failed, [](HostileAlbums& t, const QString&) { return QStringList{UnreadableAlbumText(t.a())}; }},
        // A named pipe in the album's place: refused at once, never read.
        HostileCase{"PipeAsAlbum",
                    [](HostileAlbums& t, const QString&) {
                        QFile::remove(t.a());
                        ASSERT_EQ(mkfifo(QFile::encodeName(t.a()).constData(), 0600), 0);
                    },
                    Result::Failed, [](HostileAlbums& t, const QString&) { return QStringList{UnreadableAlbumText(t.a())}; }},
        // An empty database file: refused before anything is written to it.
        HostileCase{"EmptyDatabase",
                    [](HostileAlbums& t, const QString&) {
                        testsupport::writeFile(AlbumDatabasePath(t.a(), false), QByteArray());
                    },
                    Result::Failed,
                    [](HostileAlbums& t, const QString&) {
                        return QStringList{DatabaseRefusalText(AlbumDatabasePath(t.a(), false), kSqliteNotADatabase)};
                    }}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// An album or a user template whose files folder is not a folder of its own: a link (to the user's own album of the
// same name elsewhere, or to a folder beside it) or a FIFO or a file at its name. Opened as an album and as a template
// for a new album, it is refused before anything is read or written, with one message naming the files folder; the
// folder the link leads to keeps every file and generation it had.
TEST_F(SessionTest, AFilesFolderThatIsNoFolderOfItsOwnIsNeverTheAlbums)
{
    const auto listing = [](const QString& folder) {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            out << it.filePath().mid(folder.size()) + QLatin1Char(' ') + QString::number(it.fileInfo().size());
        }
        out.sort();
        return out;
    };
    // The user's own album, opened once (one generation in its BackUp), with a photo.
    const QString own = state.dir() + QStringLiteral("/mine/現場A.qma");
    QDir().mkpath(QFileInfo(own).absolutePath());
    madeAlbum(own);
    ASSERT_EQ(open(own), Result::Done);
    session.closeSilently();
    testsupport::writeFile(filesFolder(own) + QStringLiteral("Photo/P0000001.JPG"), "the user's photo");
    const QString ownFiles = filesFolder(own).chopped(1);
    const QStringList ownBefore = listing(ownFiles);
    const QString besideFiles = state.dir() + QStringLiteral("/現場/beside");

    struct Case {
        const char* name;
        std::function<void(const QString& files)> make;
    };
    const Case cases[] = {
        {"LinkToAnotherAlbumsFilesFolder", [&](const QString& files) { ASSERT_TRUE(QFile::link(ownFiles, files)); }},
        {"LinkToAFolderBeside",
         [&](const QString& files) {
             QDir().mkpath(besideFiles);
             ASSERT_TRUE(QFile::link(QStringLiteral("beside"), files));
         }},
        {"Fifo", [](const QString& files) { ASSERT_EQ(::mkfifo(QFile::encodeName(files).constData(), 0600), 0); }},
        {"File", [](const QString& files) { testsupport::writeFile(files, "no folder"); }},
    };
    for (const bool asTemplate : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(asTemplate ? "template " : "album ") + c.name);
            // The album (or template) as received: its files folder taken away, the case put at its name.
            const QString file = asTemplate ? state.dir() + QStringLiteral("/現場/現場A.qmt") : siteA;
            madeAlbum(siteA);
            if (asTemplate)
                ASSERT_TRUE(QFile::rename(siteA, file));
            const QString files = filesFolder(file).chopped(1);
            ASSERT_TRUE(QDir(filesFolder(siteA)).removeRecursively());
            c.make(files);
            const QStringList besideBefore = listing(besideFiles);
            session.setOpenMode(asTemplate ? OpenMode::TemplateAsAlbum : OpenMode::OpenAlbum);
            seam.answerSave(siteB); // a template's new album would be made there
            QElapsedTimer timer;
            timer.start();
            EXPECT_EQ(session.openFile(file), Result::Failed);
            EXPECT_LT(timer.elapsed(), 10000);
            EXPECT_FALSE(session.isOpen());
            EXPECT_EQ(seam.texts(), QStringList{UntrustedFilesFolderText(files)});
            EXPECT_TRUE(seam.texts().value(0).contains(files)) << seam.texts().value(0).toStdString();
            EXPECT_EQ(listing(ownFiles), ownBefore);
            EXPECT_EQ(listing(besideFiles), besideBefore);
            EXPECT_FALSE(QFileInfo::exists(siteB));
            seam.clear();
            QFile::remove(files);
            QFile::remove(file);
            QFile::remove(siteA);
        }
    }
}

// A device in the album's place (File>Open with a name given, with and without an album open): refused with the one
// message naming it, at once.
TEST_F(SessionTest, ADeviceIsNoAlbum)
{
    const QString device = QStringLiteral("/dev/zero");
    EXPECT_EQ(open(device), Result::Failed);
    EXPECT_EQ(seam.texts(), QStringList{UnreadableAlbumText(device)});

    ASSERT_EQ(newAlbum(siteA), Result::Done);
    seam.clear();
    EXPECT_EQ(open(device), Result::Cancelled);
    EXPECT_TRUE(session.isOpen());
    EXPECT_EQ(seam.texts(), QStringList{UnreadableAlbumText(device)});
}

// A settings file that does not load, chosen while an album is open, is named in the one message (not the old
// format's text) and the open album stays open.
TEST_F(SessionTest, AnUnreadableFileIsNamedAndTheOpenAlbumStays)
{
    madeAlbum(siteB);
    testsupport::writeFile(siteB, "<OrvaneAlbum Version=");
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    seam.clear();
    EXPECT_EQ(open(siteB), Result::Cancelled);
    EXPECT_EQ(seam.texts(), QStringList{UnreadableAlbumText(siteB)});
    EXPECT_TRUE(session.isOpen());
    EXPECT_EQ(session.albumFilePath(), siteA);
}

// After any save the settings file parses again, whatever the index and label data carried over hold.
TEST_F(SessionTest, CarriedOverDataIsWrittenBackWellFormed)
{
    madeAlbum(siteA);
    QString text = fileText(siteA);
    const QString index = QStringLiteral(
        "<Index width=\"\"><!-- 注 --><Property komoku=\"発注者&amp;&quot;&lt;\" Value=\"&#x2000B; &#x1F3D7; a&#13;b\"/>"
        "<?note ok?><![CDATA[<不要>&]]></Index><PrintLabelData><Label Text=\"髙 &amp; ①\">テキスト&lt;</Label>"
        "</PrintLabelData>");
    text.replace(QStringLiteral("</OrvaneAlbum>"), index + QStringLiteral("</OrvaneAlbum>"));
    testsupport::writeCp932(siteA, text);
    ASSERT_EQ(open(siteA), Result::Done) << seam.texts().join(QLatin1Char('|')).toStdString();
    const QString loaded = session.album()->indexData().xml();
    session.closeSilently();
    XmlParseError error;
    ASSERT_TRUE(XmlDocument::load(siteA, &error)) << error.reason.toStdString();
    ASSERT_EQ(open(siteA), Result::Done);
    EXPECT_EQ(session.album()->indexData().xml(), loaded);
    EXPECT_TRUE(loaded.contains(QStringLiteral("𠀋"))) << loaded.toStdString();
}

// A character that code page 932 lacks is written to the settings file as a character reference ("&#19970;" for 丂,
// where a "?" would lose it), and every reader of the file takes it back: the probe before an open, the album header
// (the start menu's recent list and the album import), and the open itself.
TEST_F(SessionTest, CharactersWithoutCp932AreWrittenAsReferencesThatEveryReaderTakes)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    const QString name = QStringLiteral("丂𠮷 護岸");
    setAlbumName(name);
    ASSERT_EQ(session.save(), Result::Done);
    session.closeSilently();
    const QByteArray bytes = testsupport::readFile(siteA);
    EXPECT_TRUE(bytes.contains("&#19970;") || bytes.contains("&#x4E02;")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("&#134071;") || bytes.contains("&#x20BB7;")) << bytes.toStdString();
    seam.clear();

    const struct {
        const char* reader;
        std::function<QString()> read;
    } readers[] = {
        {"the album header", [&] { return ReadAlbumHeader(siteA).albumName; }},
        {"the probe before an open",
         [&] {
             const AlbumProbe probe = CheckAlbumTemplate(siteA);
             return probe.format == AlbumFormat::Current ? name : QStringLiteral("<not read>");
         }},
        {"the open",
         [&] {
             EXPECT_EQ(open(siteA), Result::Done);
             const QString value = session.album()->propertyList()->Item(kAlbumNameKey)->text();
             session.closeSilently();
             return value;
         }},
    };
    for (const auto& r : readers) {
        EXPECT_EQ(r.read(), name) << r.reader;
        EXPECT_TRUE(seam.texts().isEmpty()) << r.reader << ": " << seam.texts().join(QLatin1Char('|')).toStdString();
    }
}

// ---- Rules ---------------------------------------------------------------------------------------------------------

TEST(AlbumLifecycleRules, Names)
{
    EXPECT_EQ(AlbumTitleFromPath(QStringLiteral("C:\\現場\\橋.qma")), QStringLiteral("橋"));
    EXPECT_EQ(AlbumTitleFromPath(QStringLiteral("/x/一般.qmb")), QStringLiteral("一般"));
    EXPECT_EQ(AlbumTitleFromPath(QStringLiteral("/x/雛形.qmt")), QStringLiteral("雛形"));
    EXPECT_EQ(AlbumTitleFromPath(QStringLiteral("/x/a.qma.bak")), QStringLiteral("a"));
    EXPECT_EQ(WithAlbumExtension(QStringLiteral("/x/a"), QStringLiteral(".qma")), QStringLiteral("/x/a.qma"));
    EXPECT_EQ(WithAlbumExtension(QStringLiteral("/x/a.QMA"), QStringLiteral(".qma")), QStringLiteral("/x/a.QMA"));
    EXPECT_EQ(WithAlbumExtension(QStringLiteral("/x/a.qma"), QStringLiteral(".qmt")), QStringLiteral("/x/a.qma.qmt"));
    EXPECT_EQ(UserTemplateName(QStringLiteral("橋.qma")), QStringLiteral("橋.qmt"));
    EXPECT_EQ(AlbumNameForTemplate(QStringLiteral("橋.v2.qmt")), QStringLiteral("橋.qma"));
    EXPECT_EQ(CloseQuestionText(QStringLiteral("a.qma")), QStringLiteral("現在編集中の[ a.qma ] を閉じてもいいですか？"));
}

TEST(AlbumLifecycleRules, SaveAsTargetTaken)
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QDir().mkpath(p + "/taken.Files");
    QDir().mkpath(p + "/.hidden.Files");
    QDir().mkpath(p + "/generalI.Files");
    testsupport::writeFile(p + "/owned.qma", "x");
    QDir().mkpath(p + "/owned.Files");
    EXPECT_TRUE(SaveAsTargetTaken(p + "/taken.qma", false));
    EXPECT_TRUE(SaveAsTargetTaken(p + "/.hidden.qma", false));
    EXPECT_TRUE(SaveAsTargetTaken(p + "/general.qmb", true));
    EXPECT_FALSE(SaveAsTargetTaken(p + "/general.qmb", false));
    EXPECT_FALSE(SaveAsTargetTaken(p + "/owned.qma", false)); // its own album file is there
    EXPECT_FALSE(SaveAsTargetTaken(p + "/free.qma", false));
}

TEST(AlbumLifecycleRules, MissingPhotosText)
{
    EXPECT_EQ(MissingPhotosText(3, {}, false),
              QStringLiteral("写真ファイルが存在しないデータがあります。\r\n納品データチェックを行ってください。"));
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("L%1\r\n").arg(i);
    const QString text = MissingPhotosText(12, lines, true);
    EXPECT_TRUE(text.startsWith(QStringLiteral("写真ファイルが存在しないデータがあります（データ数：12）\r\n写真ファイルを再登録してください\r\n\r\nL1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("L10\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("L11")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("　　.....（11件以上は表示を省略しています）")));
    EXPECT_FALSE(MissingPhotosText(10, lines.mid(0, 10), true).contains(QStringLiteral("11件以上")));
    // The photo files named follow the text of either edition, the rest of the count told.
    const QStringList files{QStringLiteral("P1 : x"), QStringLiteral("P2 : y")};
    EXPECT_EQ(MissingPhotosText(12, lines, true, files),
              text + QStringLiteral("\r\n\r\n写真ファイル:\r\nP1 : x\r\nP2 : y\r\n… ほか 10 件"));
    EXPECT_EQ(MissingPhotosText(2, {}, false, files),
              MissingPhotosText(2, {}, false) + QStringLiteral("\r\n\r\n写真ファイル:\r\nP1 : x\r\nP2 : y"));
}

// What a save of the album file killed in the middle left beside it goes at the next open: the replace-whole
// writer's temporary, six letters or digits after the album file's name, a file. Nothing else of a like name.
// A new album is made at its own names: a link standing at the files folder's or the album file's name (to a folder or
// file elsewhere, or to nothing) is refused naming it, and nothing is made or changed through it.
TEST_F(SessionTest, ANewAlbumIsNeverMadeThroughALink)
{
    const QString outside = state.dir() + QStringLiteral("/外");
    testsupport::writeFile(outside + QStringLiteral("/keep.txt"), "kept");
    testsupport::writeFile(outside + QStringLiteral("/file.qma"), "not an album");
    const QString filesFolder = QFileInfo(siteA).absolutePath() + QStringLiteral("/現場A.Files");
    const struct {
        const char* name;
        QString at;
        QString to;
    } rows[] = {
        {"files folder to a folder", filesFolder, outside},
        {"files folder to nothing", filesFolder, outside + QStringLiteral("/無い")},
        {"album file to a file", siteA, outside + QStringLiteral("/file.qma")},
    };
    QDir().mkpath(QFileInfo(siteA).absolutePath());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        seam.clear();
        ASSERT_TRUE(QFile::link(row.to, row.at));
        EXPECT_EQ(newAlbum(siteA), Result::Failed);
        EXPECT_EQ(seam.texts(), QStringList{platform::linkRefusalText(row.at)});
        EXPECT_TRUE(QFileInfo(row.at).isSymLink());
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("file.qma"), QStringLiteral("keep.txt")}));
        EXPECT_EQ(testsupport::readFile(outside + QStringLiteral("/file.qma")), "not an album");
        EXPECT_FALSE(session.isOpen());
        QFile::remove(row.at);
    }
}

// A new album is never made over links left in its files folder: a folder of that name already there whose "Photo",
// "Stamp", "Draft" or "Board" or database name is a symbolic link (to a folder or file elsewhere) is refused naming the
// link before anything is made; what the link leads to stays as it was, and the link stays a link.
TEST_F(SessionTest, ANewAlbumIsNeverMadeOverALinkInAFilesFolderLeftThere)
{
    const QString outside = state.dir() + QStringLiteral("/外");
    const QString files = filesFolder(siteA);
    const QString database = AlbumDatabasePath(siteA, false);
    const QString databaseName = QFileInfo(database).fileName();
    for (const QString& name : {QStringLiteral("Photo"), QStringLiteral("Stamp"), QStringLiteral("Draft"),
                                QStringLiteral("Board"), databaseName}) {
        SCOPED_TRACE(name.toStdString());
        QDir(outside).removeRecursively();
        QDir(files).removeRecursively();
        seam.clear();
        testsupport::writeFile(outside + QStringLiteral("/keep.txt"), "kept");
        testsupport::writeFile(outside + QStringLiteral("/other.db"), "not the album's");
        ASSERT_TRUE(QDir().mkpath(files));
        const QString at = files + name;
        ASSERT_TRUE(QFile::link(name == databaseName ? outside + QStringLiteral("/other.db") : outside, at));

        EXPECT_EQ(newAlbum(siteA), Result::Failed);
        ASSERT_EQ(seam.texts().size(), 1);
        EXPECT_TRUE(
            seam.texts().first().startsWith(QStringLiteral("アルバムのファイルフォルダの次のものがシンボリックリンク")))
            << seam.texts().first().toStdString();
        EXPECT_TRUE(
            seam.texts().first().contains(QFileInfo(QDir::cleanPath(files)).fileName() + QLatin1Char('/') + name));
        EXPECT_FALSE(session.isOpen());
        EXPECT_FALSE(QFileInfo::exists(siteA));
        EXPECT_TRUE(QFileInfo(at).isSymLink());
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("keep.txt"), QStringLiteral("other.db")}));
        EXPECT_EQ(testsupport::readFile(outside + QStringLiteral("/other.db")), "not the album's");
    }
    // Without the link the same folder takes the new album.
    seam.clear();
    QDir(files).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(files));
    EXPECT_EQ(newAlbum(siteA), Result::Done);
}

// A received album whose photo or drawing is a symbolic link to one of the user's own files: save as, the album copy,
// the backup into a folder and the split backup take nothing it leads to. Each refuses the copy in one message naming
// the file and why; no file anywhere outside the user's own folder holds a byte of it, the user's file keeps its
// bytes, and the album stays open as it was.
TEST_F(SessionTest, NoCopyTakesWhatALinkOutOfTheAlbumLeadsTo)
{
    setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });
    const auto restoreProbe = qScopeGuard([] { setDriveFreeSpaceProbe({}); });
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    addPhoto(*session.album(), nullptr, {});
    session.database()->execute(
        QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, 1, 'D0000001.JPG')"));
    const QString files = filesFolder(siteA);
    testsupport::writeFile(files + QStringLiteral("Photo/P0000001.JPG"), QByteArray(3000, 'p'));
    testsupport::writeFile(files + QStringLiteral("Stamp/P0000001.BMP"), QByteArray(300, 's'));
    testsupport::writeFile(files + QStringLiteral("Draft/D0000001.JPG"), QByteArray(2000, 'd'));
    const QString ownFolder = state.dir() + QStringLiteral("/私物");
    const QString own = ownFolder + QStringLiteral("/日記.jpg");
    const QByteArray mine = QByteArray("USER-OWN-FILE-") + QByteArray(5000, 'u');
    testsupport::writeFile(own, mine);
    const QString backupFolder = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(backupFolder);

    const struct {
        const char* name;
        std::function<void()> run;
    } copies[] = {
        {"save as",
         [&] {
             seam.answerSave(siteB);
             EXPECT_EQ(session.saveAs(), Result::Failed);
         }},
        {"album copy",
         [&] {
             seam.answerSave(siteB);
             EXPECT_EQ(session.saveCopyAs(), Result::Failed);
         }},
        {"backup into a folder",
         [&] {
             EXPECT_EQ(
                 BackupAlbumToFolder({session.albumFilePath(), &session.album()->databaseConnection()}, backupFolder),
                 BackupEnd::Failed);
         }},
        {"split backup",
         [&] {
             EXPECT_EQ(SplitBackupToFolder({session.albumFilePath(), &session.album()->databaseConnection()},
                                           backupFolder, 650.0 * 1024 * 1024),
                       BackupEnd::Failed);
         }},
    };
    // Whether any regular file below the test's folder, but the user's own, holds the user's bytes.
    const auto leaked = [&] {
        QDirIterator it(state.dir(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.isSymLink() || f.absoluteFilePath().startsWith(ownFolder + QLatin1Char('/')))
                continue;
            if (testsupport::readFile(f.absoluteFilePath()).contains("USER-OWN-FILE-"))
                return f.absoluteFilePath();
        }
        return QString();
    };
    for (const char* linked : {"Photo/P0000001.JPG", "Draft/D0000001.JPG"}) {
        const QString link = files + QLatin1String(linked);
        const QByteArray was = testsupport::readFile(link);
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(own, link));
        for (const auto& copy : copies) {
            SCOPED_TRACE(std::string(linked) + " / " + copy.name);
            seam.clear();
            copy.run();
            ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(seam.texts().first().contains(QDir::toNativeSeparators(link) + QStringLiteral(" : ")
                                                      + kLeadsOutOfAlbumText))
                << seam.texts().first().toStdString();
            EXPECT_EQ(leaked(), QString());
            EXPECT_EQ(testsupport::readFile(own), mine);
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_TRUE(session.isOpen());
            EXPECT_EQ(session.albumFilePath(), siteA);
            EXPECT_FALSE(QFileInfo::exists(siteB));
        }
        ASSERT_TRUE(QFile::remove(link));
        testsupport::writeFile(link, was);
    }
    // The album without the links copies whole.
    seam.clear();
    seam.answerSave(siteB);
    EXPECT_EQ(session.saveCopyAs(), Result::Done);
    EXPECT_EQ(testsupport::readFile(filesFolder(siteB) + QStringLiteral("Draft/D0000001.JPG")), QByteArray(2000, 'd'));
}

// A save killed before its new file took the album file's place leaves that file under its marked name (and, where
// QSaveFile wrote it through a file of its own, that one); the next open and the next save remove such files of this
// album and nothing else: not a file of the shape earlier versions left (which is the shape of a user's
// "現場A.qma.backup"), not another album's, not a link or a folder.
TEST_F(SessionTest, AKilledSavesTemporaryGoesAtTheNextOpenAndSave)
{
    madeAlbum(siteA);
    const QString folder = QFileInfo(siteA).absolutePath() + QLatin1Char('/');
    const QString outside = state.dir() + QStringLiteral("/outside.qma");
    testsupport::writeFile(outside, "elsewhere");
    const struct {
        const char* name;
        bool goes;
    } rows[] = {
        {".pictorum-現場A.qma.a1b2c3d4e5f6g", true},
        {".pictorum-現場A.qma.k3x9a1b2c3d4e.Ab12Cd", true},
        {"現場A.qma.a1B2c3", false},
        {"現場A.qma.backup", false},
        {"現場A.qma.201231", false},
        {"現場A.qma.memo01", false},
        {".現場A.qma.k3x9a1", false},
        {".pictorum-現場B.qma.a1b2c3", false},
        {".pictorum-現場A.qmaXa1b2c3", false},
        {".pictorum-現場A.qma.", false},
        {".pictorum-現場A.qma.A1B2C3", false},
        {".pictorum-現場A.qma.a1b2c3", false},
        {".pictorum-現場A.qma.csv.a1b2c3", false},
    };
    const QByteArray album = testsupport::readFile(siteA);
    const auto leave = [&] {
        for (const auto& row : rows) // the program's own as its writer made them, the look-alikes as a user does
            (row.goes ? testsupport::writeLeftover : testsupport::writeFile)(folder + QString::fromUtf8(row.name),
                                                                             "<OrvaneAlbum " + QByteArray(row.name));
        // What the album file's own writer leaves when it is killed right after its new file is complete.
        platform::SaveFile killed(siteA);
        ASSERT_TRUE(killed.open(QIODevice::WriteOnly));
        ASSERT_EQ(killed.write("a new album file"), 16);
        ASSERT_TRUE(static_cast<QSaveFile&>(killed).commit());
    };
    const auto expectSwept = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const auto& row : rows) {
            EXPECT_EQ(!QFileInfo::exists(folder + QString::fromUtf8(row.name)), row.goes) << row.name;
            if (!row.goes)
                EXPECT_EQ(testsupport::readFile(folder + QString::fromUtf8(row.name)),
                          "<OrvaneAlbum " + QByteArray(row.name))
                    << row.name;
        }
        EXPECT_EQ(QDir(folder)
                      .entryList({QStringLiteral(".pictorum-現場A.qma.*")},
                                 QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)
                      .size(),
                  4); // ".pictorum-現場A.qma.", "….A1B2C3", "….a1b2c3" and "….csv.a1b2c3" only
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral(".pictorum-現場A.qma.1nk1231nk1231")).isSymLink());
        EXPECT_EQ(testsupport::readFile(outside), "elsewhere");
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral(".pictorum-現場A.qma.d1r123d1r123d/x.txt")));
    };
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral(".pictorum-現場A.qma.1nk1231nk1231")));
    testsupport::writeFile(folder + QStringLiteral(".pictorum-現場A.qma.d1r123d1r123d/x.txt"), "a folder");
    leave();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(testsupport::readFile(siteA), album); // the kill left the album file as it was
    ASSERT_EQ(open(siteA), Result::Done) << seam.texts().join(QLatin1Char('|')).toStdString();
    expectSwept("open");

    leave();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(session.save(), Result::Done) << seam.texts().join(QLatin1Char('|')).toStdString();
    expectSwept("save");
}

} // namespace album_AlbumSessionTest
using namespace album_AlbumSessionTest;

// ---- The album stays locked through its copies ----------------------------------------------------------------------

namespace album_AlbumSessionTest {

// A copy window that, from its begin to its end, has another thread try to take the album's database as a second
// program would, again and again. Every step of the copy waits until a few more tries were made.
class LockPoller : public CopySink {
public:
    explicit LockPoller(const QString& database) : m_database(database), m_key(AlbumDatabasePassword()) {}
    ~LockPoller() override { stop(); }

    void begin(const QString&, const QString&) override
    {
        stop();
        m_stop = false;
        m_thread = std::thread([this] {
            while (!m_stop) {
                try {
                    const auto db = SqlDatabase::open(m_database, m_key, SqlDatabase::Mode::Exclusive);
                    ++m_taken;
                } catch (const DbError&) {
                }
                ++m_tries;
            }
        });
        waitForTries();
    }
    void setAction(const QString&) override { waitForTries(); }
    void end() override
    {
        waitForTries();
        stop();
    }

    int tries() const { return m_tries; }
    int taken() const { return m_taken; }

private:
    void waitForTries()
    {
        const int from = m_tries;
        QElapsedTimer clock;
        clock.start();
        while (m_thread.joinable() && m_tries < from + 3 && clock.elapsed() < 5000)
            QThread::msleep(1);
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    QString m_database;
    QByteArray m_key;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_tries{0};
    std::atomic<int> m_taken{0};
};

} // namespace album_AlbumSessionTest
using namespace album_AlbumSessionTest;

// Backup into a folder, album copy, user template and save as copy the database through the album's own connection:
// a second program trying all the while never gets the album, and the album takes a photo in afterwards.
TEST_F(SessionTest, TheAlbumStaysLockedThroughEachOfItsCopies)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    testsupport::writeFile(filesFolder(siteA) + QStringLiteral("Photo/P0000001.JPG"), QByteArray(200000, 'p'));
    const QString backupFolder = state.dir() + QStringLiteral("/控え");
    QDir().mkpath(backupFolder);
    const QString templateFile = state.dir() + QStringLiteral("/雛形/橋梁.qmt");
    QDir().mkpath(QFileInfo(templateFile).absolutePath());

    struct Copy {
        const char* name;
        std::function<bool(CopySink* window)> run;
    };
    const Copy copies[] = {
        {"backup into a folder",
         [&](CopySink* window) {
             return BackupAlbumToFolder({session.albumFilePath(), &session.album()->databaseConnection()},
                                        backupFolder, window)
                 == BackupEnd::Done;
         }},
        {"album copy",
         [&](CopySink*) {
             seam.answerSave(siteB);
             return session.saveCopyAs() == Result::Done;
         }},
        {"user template",
         [&](CopySink*) {
             seam.answerSave(templateFile);
             return session.saveAsTemplate() == Result::Done;
         }},
        {"save as",
         [&](CopySink*) {
             seam.answerSave(state.dir() + QStringLiteral("/別の現場/現場C.qma"));
             return session.saveAs() == Result::Done;
         }},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        LockPoller poller(session.database()->path());
        session.setCopyWindow(&poller);
        ASSERT_TRUE(copy.run(&poller)) << seam.texts().join(QLatin1Char('|')).toStdString();
        session.setCopyWindow(nullptr);
        EXPECT_GE(poller.tries(), 9);
        EXPECT_EQ(poller.taken(), 0);

        // The window's album goes on: a photo is taken in.
        ASSERT_TRUE(session.isOpen());
        const qint64 before = GetRecordCount(*session.database(), QStringLiteral("PHOTOT"));
        addPhoto(*session.album(), nullptr, {});
        EXPECT_EQ(GetRecordCount(*session.database(), QStringLiteral("PHOTOT")), before + 1);
        seam.clear();
    }
    EXPECT_TRUE(QFileInfo::exists(backupFolder + QStringLiteral("/現場A.qma")));
    EXPECT_TRUE(QFileInfo::exists(siteB));
    EXPECT_TRUE(QFileInfo::exists(templateFile));
    EXPECT_EQ(session.albumFilePath(), state.dir() + QStringLiteral("/別の現場/現場C.qma"));
}

// A new album at a name where a copy killed on the way left its files folder in place, its album file still in it and
// its marker held by nobody: that folder is the program's own and is undone first, as the open and every copy undo
// it - the new album is made whole at its names, nothing of the dead copy in it or beside it.
TEST_F(SessionTest, ANewAlbumAtANameADeadCopyLeftIsMadeWhole)
{
    const QString site = state.dir() + QStringLiteral("/新名/新名.qma");
    const QString files = state.dir() + QStringLiteral("/新名/新名.Files");
    testsupport::writeFile(files + QStringLiteral("/Photo/P0000001.JPG"), "the dead copy's photo");
    testsupport::writeFile(files + QStringLiteral("/新名.db"), "the dead copy's database");
    testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName,
                           "2 copy k3x9a1b2c3d4e " + QStringLiteral("新名.Files").toUtf8() + '\n');
    testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-新名.qma"),
                           "the dead copy's album file");
    ASSERT_EQ(newAlbum(site), Result::Done) << seam.texts().join('|').toStdString();
    EXPECT_EQ(session.album()->photoList()->count(), 0);
    EXPECT_FALSE(QFileInfo::exists(files + QStringLiteral("/Photo/P0000001.JPG")));
    EXPECT_FALSE(QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName));
    EXPECT_FALSE(QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-新名.qma")));
    QStringList beside =
        QDir(state.dir() + QStringLiteral("/新名")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    beside.sort();
    EXPECT_EQ(beside, (QStringList{QStringLiteral("新名.Files"), QStringLiteral("新名.qma")}));
    session.closeSilently();
    EXPECT_EQ(open(site), Result::Done) << seam.texts().join('|').toStdString();
}

// Every clean-up takes only what carries the program's mark. Files and folders of each shape a clean-up takes -
// "<album file>.XXXXXX", ".<album file>.<tag>", "<files folder>.old-…", "<files folder>.part-…" (holding the user's
// photo and note, or empty), a half generation's name in "BackUp", the shapes of half-written files in the album's
// photo, thumbnail and drawing folders - stand beside the album, in its folders and beside the target of each copy.
// Each stays byte for byte through the open, the save and every copy (save as, album copy, backup into a folder,
// user template, split backup), the copies made twice so that the second replaces the first.
TEST_F(SessionTest, LookAlikesOfWhatIsSweptStayThroughTheOpenTheSaveAndEveryCopy)
{
    ASSERT_EQ(newAlbum(siteA), Result::Done);
    const PhotoPtr photo = addPhoto(*session.album(), nullptr, {});
    testsupport::writeFile(filesFolder(siteA) + QStringLiteral("Photo/") + photo->PhotoFileName(), "a photo");
    testsupport::writeFile(filesFolder(siteA) + QStringLiteral("Stamp/") + photo->StampFileName(), "a thumbnail");
    session.closeSilently();

    const QString backupFolder = state.dir() + QStringLiteral("/控え");
    const QString splitFolder = state.dir() + QStringLiteral("/分割");
    const QString templateFile = state.dir() + QStringLiteral("/雛形/橋梁.qmt");
    const QString siteC = state.dir() + QStringLiteral("/別の現場/現場C.qma");
    // The look-alikes of a place: the folder, its album (or template) file's name and its files folder's name.
    QMap<QString, QByteArray> lookAlikes;
    const auto beside = [&](const QString& folder, const QString& file, const QString& files) {
        const QString at = folder + QLatin1Char('/');
        for (const QString& name :
             {file + QStringLiteral(".backup"), file + QStringLiteral(".201231"), file + QStringLiteral(".memo01"),
              QLatin1Char('.') + file + QStringLiteral(".k3x9a1"), file + QStringLiteral(".csv"),
              QStringLiteral(".pictorum-") + file + QStringLiteral(".csv.k3x9a1"),
              QStringLiteral(".pictorum-") + file + QStringLiteral(".k3x9a1"), QStringLiteral(".D0000001.TIF.part")})
            lookAlikes.insert(at + name, "the user's " + name.toUtf8());
        for (const QString& name : {files + QStringLiteral(".old-2024"), files + QStringLiteral(".part-2024")}) {
            lookAlikes.insert(at + name + QStringLiteral("/Photo/P0000001.JPG"), "the user's photo");
            lookAlikes.insert(at + name + QStringLiteral("/メモ.txt"), "the user's note");
        }
        lookAlikes.insert(at + files + QStringLiteral(".part-mine"), "<folder>");
    };
    const QString albumFolder = QFileInfo(siteA).absolutePath();
    beside(albumFolder, QStringLiteral("現場A.qma"), QStringLiteral("現場A.Files"));
    beside(backupFolder, QStringLiteral("現場A.qma"), QStringLiteral("現場A.Files"));
    beside(QFileInfo(siteB).absolutePath(), QStringLiteral("現場B.qma"), QStringLiteral("現場B.Files"));
    beside(QFileInfo(siteC).absolutePath(), QStringLiteral("現場C.qma"), QStringLiteral("現場C.Files"));
    beside(QFileInfo(templateFile).absolutePath(), QStringLiteral("橋梁.qmt"), QStringLiteral("橋梁.Files"));
    beside(splitFolder, QStringLiteral("Media1"), QStringLiteral("Media1"));
    // Folders of the user's shaped like a copy's or a set-aside, each carrying a marker of the program's that was not
    // made for it: one of the earlier form made for another folder, one naming another place, a held one naming its
    // own place, a copy's naming another place; beside the open album also one naming itself set aside (with the
    // sound files folder in its place, nothing proves it any replacement's). A marker counts only for the folder and
    // place it names: none is moved or removed, none keeps the album from opening.
    const auto markedBeside = [&](const QString& folder, const QString& files, bool selfAside) {
        const QString at = folder + QLatin1Char('/') + files;
        QList<std::pair<QString, QByteArray>> marked = {
            {QStringLiteral(".old-abc124k3x9a1b"), "aside 1 7919\n"},
            {QStringLiteral(".old-abc125k3x9a1b"), "2 aside abc125k3x9a1b 別.Files\n"},
            {QStringLiteral(".old-abc127k3x9a1b"), "2 held abc127k3x9a1b " + files.toUtf8() + '\n'},
            {QStringLiteral(".part-abc128k3x9a1b"), "2 copy abc128k3x9a1b 別.Files\n"},
        };
        if (selfAside)
            marked.append({QStringLiteral(".old-abc126k3x9a1b"), "2 aside abc126k3x9a1b " + files.toUtf8() + '\n'});
        QStringList names;
        for (const auto& [suffix, marker] : marked) {
            lookAlikes.insert(at + suffix + QStringLiteral("/Photo/P0000001.JPG"), "the user's photo");
            lookAlikes.insert(at + suffix + QStringLiteral("/メモ.txt"), "the user's note");
            lookAlikes.insert(at + suffix + QLatin1Char('/') + kPartialCopyMarkerName, marker);
            names << at + suffix;
        }
        return names;
    };
    const QStringList keptBesideA = markedBeside(albumFolder, QStringLiteral("現場A.Files"), true);
    markedBeside(backupFolder, QStringLiteral("現場A.Files"), false);
    markedBeside(QFileInfo(siteB).absolutePath(), QStringLiteral("現場B.Files"), false);
    markedBeside(QFileInfo(siteC).absolutePath(), QStringLiteral("現場C.Files"), false);
    markedBeside(splitFolder, QStringLiteral("Media1"), false);
    const QString files = filesFolder(siteA);
    lookAlikes.insert(files + QStringLiteral("Photo/P0000001.JPG.backup"), "the user's photo");
    lookAlikes.insert(files + QStringLiteral("Stamp/.P0000001.BMP.k3x9a1"), "the user's thumbnail");
    lookAlikes.insert(files + QStringLiteral("Draft/D0000001.PDF.memo01"), "the user's drawing");
    lookAlikes.insert(files + QStringLiteral("BackUp/20240101_000000.part-2024/メモ.txt"), "the user's note");
    for (auto it = lookAlikes.cbegin(); it != lookAlikes.cend(); ++it) {
        if (it.value() == "<folder>")
            QDir().mkpath(it.key());
        else
            testsupport::writeFile(it.key(), it.value());
    }
    const auto expectAllThere = [&](const char* after) {
        for (auto it = lookAlikes.cbegin(); it != lookAlikes.cend(); ++it) {
            if (it.value() == "<folder>")
                EXPECT_TRUE(QFileInfo(it.key()).isDir()) << after << ": " << it.key().toStdString();
            else
                EXPECT_EQ(testsupport::readFile(it.key()), it.value()) << after << ": " << it.key().toStdString();
        }
    };

    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    const auto backup = [&] {
        seam.answer(MsgResult::Yes); // replace the backup made before
        return BackupAlbumToFolder({siteA, &session.album()->databaseConnection()}, backupFolder) == BackupEnd::Done;
    };
    const auto copy = [&] {
        seam.answerSave(siteB);
        seam.answer(MsgResult::Yes);
        return session.saveCopyAs() == Result::Done;
    };
    const auto split = [&] {
        return SplitBackupToFolder({siteA, &session.album()->databaseConnection()}, splitFolder, 1e9)
            == BackupEnd::Done;
    };
    QDir().mkpath(backupFolder);
    QDir().mkpath(splitFolder);
    const Step steps[] = {
        {"open", [&] { return open(siteA) == Result::Done; }},
        {"save", [&] { return session.save() == Result::Done; }},
        {"backup into a folder", backup},
        {"backup into a folder again", backup},
        {"album copy", copy},
        {"album copy again", copy},
        {"user template",
         [&] {
             seam.answerSave(templateFile);
             return session.saveAsTemplate() == Result::Done;
         }},
        {"split backup", split},
        {"split backup again", split},
        {"save as",
         [&] {
             seam.answerSave(siteC);
             return session.saveAs() == Result::Done;
         }},
        {"open of the copy", [&] { return session.close() == Result::Done && open(siteB) == Result::Done; }},
    };
    for (const Step& step : steps) {
        seam.clear();
        ASSERT_TRUE(step.run()) << step.name << ": " << seam.texts().join(QLatin1Char('|')).toStdString();
        expectAllThere(step.name);
        // The open names the marked folders beside the album's files folder, kept as they are; nothing else says a
        // word of them.
        if (QLatin1String(step.name) == QLatin1String("open")) {
            QStringList named;
            for (const QString& name : {QStringLiteral("old-abc124k3x9a1b"), QStringLiteral("old-abc125k3x9a1b"),
                                        QStringLiteral("old-abc126k3x9a1b"), QStringLiteral("old-abc127k3x9a1b"),
                                        QStringLiteral("part-abc128k3x9a1b")})
                for (const QString& path : keptBesideA)
                    if (path.endsWith(name))
                        named << NativePath(path);
            EXPECT_EQ(seam.texts(),
                      QStringList{KeptBesideText(NativePath(siteA), NativePath(AlbumFilesFolder(siteA, false)), named)});
        } else {
            // (An open of a copy names those beside it.)
            for (const QString& text : seam.texts())
                EXPECT_TRUE(!text.contains(QStringLiteral("k3x9a1b")) || text.startsWith(QStringLiteral("アルバムファイル ")))
                    << step.name << ": " << text.toStdString();
        }
    }
    // The copies were made beside them.
    EXPECT_TRUE(QFileInfo::exists(backupFolder + QStringLiteral("/現場A.qma")));
    EXPECT_TRUE(QFileInfo::exists(templateFile));
    EXPECT_TRUE(QFileInfo::exists(splitFolder + QStringLiteral("/Media1/現場A.qma")));
    EXPECT_TRUE(QFileInfo::exists(siteC));
}

// ---- Albums the program does not trust --------------------------------------------------------------------------------

// A settings file in UTF-16, one of a newer program, a database that is a link out of the album, and a side file of
// the database (the journal a write goes through, and those of a database in write-ahead mode) that is anything but a
// regular file of its own are each refused with one message naming what is wrong, and nothing of the album - nor the
// file a link leads to - is rewritten, nor anything made where a link leads nowhere.
TEST_F(SessionTest, AnAlbumThatCannotBeTrustedIsRefusedAndNotRewritten)
{
    const QString outside = state.dir() + QStringLiteral("/外/other.db");
    const QString elsewhere = state.dir() + QStringLiteral("/外/notes.txt");
    struct Case {
        std::string name;
        std::function<void(const QString& file)> spoil;
        std::function<QString(const QString& file)> message;
    };
    std::vector<Case> cases = {
        {"UTF-16",
         [](const QString& file) {
             const QString text = QString::fromUtf8(testsupport::readFile(file));
             QByteArray utf16("\xFF\xFE");
             utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
             testsupport::writeFile(file, utf16);
         },
         [](const QString& file) {
             return QStringLiteral("アルバムファイル") + file
                 + QStringLiteral("の文字コード(UTF-16)には対応していないため、開けません。");
         }},
        {"newer version",
         [](const QString& file) {
             QByteArray text = testsupport::readFile(file);
             const qsizetype from = text.indexOf(" Version=\"") + 10;
             ASSERT_GE(from, 10);
             text.replace(from, text.indexOf('"', from) - from, "99.0.0");
             testsupport::writeFile(file, text);
         },
         [](const QString& file) { return NewerAlbumText(file, QStringLiteral("99.0.0")); }},
        {"database linked out",
         [&](const QString& file) {
             const QString database = AlbumDatabasePath(file, false);
             QDir().mkpath(QFileInfo(outside).absolutePath());
             QFile::rename(database, outside);
             QFile::link(outside, database);
         },
         [](const QString& file) {
             return QStringLiteral("データベースファイル") + AlbumDatabasePath(file, false)
                 + QStringLiteral("はアルバムの外を指すリンクのため、開けません。");
         }},
    };
    const auto writeElsewhere = [&] { testsupport::writeFile(elsewhere, QByteArray(4092, 'n')); };
    const std::pair<const char*, std::function<void(const QString& side)>> sides[] = {
        {"a link to a file elsewhere",
         [&](const QString& side) {
             writeElsewhere();
             ASSERT_TRUE(QFile::link(elsewhere, side));
         }},
        {"a link leading nowhere", [&](const QString& side) { ASSERT_TRUE(QFile::link(elsewhere, side)); }},
        {"a folder", [](const QString& side) { ASSERT_TRUE(QDir().mkpath(side + QStringLiteral("/inside"))); }},
        {"a second name of a file elsewhere",
         [&](const QString& side) {
             writeElsewhere();
             ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(side).constData()), 0);
         }},
    };
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        for (const auto& [what, make] : sides) {
            cases.push_back({std::string(suffix) + " as " + what,
                             [suffix, make](const QString& file) {
                                 make(AlbumDatabasePath(file, false) + QLatin1String(suffix));
                             },
                             [suffix](const QString& file) {
                                 return QStringLiteral("データベースの作業ファイル") + AlbumDatabasePath(file, false)
                                     + QLatin1String(suffix)
                                     + QStringLiteral("がリンクか通常のファイルではないため、開けません。");
                             }});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QFileInfo(outside).absolutePath()).removeRecursively();
        QDir(filesFolder(siteA)).removeRecursively();
        QFile::remove(siteA);
        madeAlbum(siteA);
        c.spoil(siteA);
        const QByteArray settings = testsupport::readFile(siteA);
        const QByteArray database = testsupport::readFile(AlbumDatabasePath(siteA, false));
        QHash<QString, std::pair<QByteArray, QDateTime>> watched; // what lies outside the album, as it was
        for (const QString& path : {outside, elsewhere}) {
            if (QFileInfo::exists(path))
                watched.insert(path, {testsupport::readFile(path), QFileInfo(path).lastModified()});
        }
        EXPECT_EQ(open(siteA), Result::Failed);
        EXPECT_EQ(seam.texts(), QStringList{c.message(siteA)});
        EXPECT_FALSE(session.isOpen());
        EXPECT_EQ(testsupport::readFile(siteA), settings);
        EXPECT_EQ(testsupport::readFile(AlbumDatabasePath(siteA, false)), database);
        EXPECT_TRUE(generations(siteA).isEmpty());
        for (const QString& path : {outside, elsewhere}) {
            SCOPED_TRACE(path.toStdString());
            ASSERT_EQ(QFileInfo::exists(path), watched.contains(path));
            if (watched.contains(path)) {
                EXPECT_EQ(testsupport::readFile(path), watched.value(path).first);
                EXPECT_EQ(QFileInfo(path).lastModified(), watched.value(path).second);
            }
        }
        seam.clear();
    }
}

// The version rule: newer by any number refuses, the same or older and a text that is no version do not.
TEST(AlbumTrust, OnlyANewerVersionIsRefused)
{
    const QString program = GetAppVersionText();
    const QStringList parts = program.split(QLatin1Char('.'));
    const QString nextPatch = parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + QString::number(parts[2].toInt() + 1);
    const QString nextMajor = QString::number(parts[0].toInt() + 1) + QStringLiteral(".0.0");
    EXPECT_TRUE(IsNewerThanProgram(nextPatch));
    EXPECT_TRUE(IsNewerThanProgram(nextMajor));
    EXPECT_TRUE(IsNewerThanProgram(QStringLiteral("99.0.0")));
    for (const QString& v : {program, QStringLiteral("1.0.0"), QString(), QStringLiteral("abc"), parts[0]})
        EXPECT_FALSE(IsNewerThanProgram(v)) << v.toStdString();
}

// The album session without a window: its lifecycle (new, open, reopen, a failed open, save as, close answered No
// and Yes, a template turned into an album and that declined), one holder of an album at a time (another session
// in this process, another process), a folder whose row cannot be deleted, and the rules of its texts and names.
#include "album/AlbumSession.h"

#include "AlbumFileFixture.h"

#include "album/AlbumBackup.h"
#include "album/AlbumStore.h"
#include "common/StringFunctions.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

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
}

} // namespace

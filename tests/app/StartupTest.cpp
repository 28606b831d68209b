#include "album/AlbumSession.h"
#include "app/OrvaneMain.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "platform/OutsideFile.h"
#include "platform/OutsidePrograms.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using OrvaneMain::ParseCommandLine;

namespace app_StartupTest {

TEST(CommandLine, Cases)
{
    QTemporaryDir dir;
    const QString album = dir.path() + "/site.qma";
    testsupport::writeFile(album, "x");
    const QString commaAlbum = dir.path() + "/a,b.qma";
    testsupport::writeFile(commaAlbum, "x");
    // A folder whose name starts with "c": its path holds "/c".
    const QString siteAlbum = dir.path() + "/construction/site.qma";
    testsupport::writeFile(siteAlbum, "x");
    // A control file glued to the switch: "/c" and its absolute path.
    const QString control = dir.path() + "/ctl.csv";
    testsupport::writeFile(control, "x");

    struct Case {
        QString line;
        QString relation;
        QString code;
        QString csv;
    };
    const Case cases[] = {
        {"", "", "0", ""},
        {",,,", "", "0", ""},
        {",,RELATION," + album, album, "0", ""},
        {",,RELATION, " + album + " ", album, "0", ""},
        {",,RELATION," + dir.path() + "/missing.qma", "", "0", ""},
        // A path with a comma is cut at its last comma and names no existing file.
        {",,RELATION," + commaAlbum, "", "0", ""},
        {",,relation," + album, "", "0", ""},
        {"ZEDEDUZ,,RELATION," + album, album, "11", ""},
        {"ZOZUDAZ", "", "12", ""},
        {"ZEDEDUZ ZOZUDAZ", "", "11", ""},
        // "/c" is the CSV import's switch only at the start of the line: as a word of its own (the control file is
        // the rest of the line) or glued to a control file (below). The launcher's RELATION text never starts one.
        {",,RELATION," + siteAlbum, siteAlbum, "0", ""},
        {",,RELATION,/home/user/construction/a.qma", "", "0", ""},
        {"/c C:\\x\\ctl.csv ZOZUDAZ", "", "2", "C:\\x\\ctl.csv ZOZUDAZ"},
        {"  /c", "", "2", ""},
        {"/c b /c c", "", "2", "b /c c"},
        {"ZOZUDAZ /c C:\\x\\ctl.csv ", "", "12", ""},
        {"/c   /tmp/a b.csv ", "", "2", "/tmp/a b.csv"},
        // Glued to the switch: a control file that is there, unless the word itself is the path of something there.
        {"/c" + control, "", "2", control},
        {"/c" + control + " ", "", "2", control},
        {"/cfile", "/cfile", "0", ""},
        {"/cdrom/x.qma", "/cdrom/x.qma", "0", ""},
        {"/config.csv", "/config.csv", "0", ""},
        // An album path alone (relative to the current folder, blanks kept) names the album; the launcher's fields
        // and the edition switches are no album path.
        {album, album, "0", ""},
        {" " + album + " ", album, "0", ""},
        {"site one.qma", QDir::current().absoluteFilePath("site one.qma"), "0", ""},
        {"a /c b /c c", QDir::current().absoluteFilePath("a /c b /c c"), "0", ""},
        {dir.path() + "/construction", dir.path() + "/construction", "0", ""},
        // What the launcher names is passed on when it is there, album file or not (the start-up refuses it then).
        {",,RELATION," + dir.path() + "/construction", dir.path() + "/construction", "0", ""},
    };
    for (const Case& c : cases) {
        const auto cl = ParseCommandLine(c.line);
        EXPECT_EQ(cl.relationFile, c.relation) << c.line.toStdString();
        EXPECT_EQ(cl.editionCode, c.code) << c.line.toStdString();
        EXPECT_EQ(cl.csvImportFilePath, c.csv) << c.line.toStdString();
    }
}

TEST(Startup, RequiredComponents)
{
    EXPECT_TRUE(OrvaneMain::CanCreateObject("MSXML.DomDocument"));
    EXPECT_TRUE(OrvaneMain::CanCreateObject("Scripting.FileSystemObject"));
    EXPECT_FALSE(OrvaneMain::CanCreateObject("No.Such.Object"));
}

// The launcher asks "pictorum --version" before anything else: the answer comes before any display is opened.
TEST(Startup, VersionWithoutADisplay)
{
    EXPECT_EQ(OrvaneMain::VersionText(), QStringLiteral("%1.%2.0.%3")
                                             .arg(PICTORUM_VERSION_MAJOR).arg(PICTORUM_VERSION_MINOR).arg(PICTORUM_VERSION_PATCH));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb"); // no display to open: any window would end the program with an error
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PICTORUM_TEST_PROGRAM_DIR "/pictorum"), {"--version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), OrvaneMain::VersionText() + "\n");
}

// The built program started with what is no regular file at the per-user settings store's name (a FIFO nobody
// writes into, a link to a device): the start-up does not wait on it; within seconds it names the store and why, and
// goes on to the start menu, where the test ends the run.
TEST(Startup, ASettingsStoreThatIsNoRegularFileIsNamedWithinSeconds)
{
    for (const testsupport::HostileFile kind : {testsupport::HostileFile::Fifo, testsupport::HostileFile::DevZero}) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        testsupport::CleanState state;
        const QString store = state.dir() + QStringLiteral("/config/Pictorum/orv16.ini");
        testsupport::makeHostileFile(store, kind, 0);
        const QString boxes = state.dir() + QStringLiteral("/boxes.txt");
        testsupport::writeFile(boxes, QByteArray());
        QDir().mkpath(state.dir() + QStringLiteral("/temp"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("HOME"), state.dir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), state.dir() + QStringLiteral("/config"));
        env.insert(QStringLiteral("TEMP"), state.dir() + QStringLiteral("/temp"));
        env.insert(QStringLiteral("PICTORUM_PROGRAM_DIR"), testsupport::builtProgramFolder());
        env.insert(QStringLiteral("PICTORUM_MESSAGE_LOG"), boxes);
        env.insert(QStringLiteral("PICTORUM_MESSAGE_ANSWER_MSECS"), QStringLiteral("100"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PICTORUM_TEST_PROGRAM_DIR "/pictorum"), {});
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString named = platform::unreadableUserFileText(store, testsupport::hostileFileReason(kind));
        QElapsedTimer waited;
        waited.start();
        bool said = false;
        while (!said && waited.elapsed() < 20000 && p.state() == QProcess::Running) {
            p.waitForFinished(100);
            said = QString::fromUtf8(testsupport::readFile(boxes)).contains(named);
        }
        EXPECT_TRUE(said) << "after " << waited.elapsed()
                          << " ms: " << QString::fromUtf8(testsupport::readFile(boxes)).toStdString();
        p.kill();
        p.waitForFinished(10000);
    }
}

// The environment of a built program started here: offscreen, its user folders under `home` (the data folder the
// start deploys to the child's own, never this process's), the built installation's data, its boxes logged to
// `boxes` and answered after 100 ms.
QProcessEnvironment childEnvironment(const QString& home, const QString& boxes)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    env.insert(QStringLiteral("TEMP"), home + QStringLiteral("/temp"));
    env.insert(QStringLiteral("PICTORUM_PROGRAM_DIR"), testsupport::builtProgramFolder());
    env.insert(QStringLiteral("PICTORUM_MESSAGE_LOG"), boxes);
    env.insert(QStringLiteral("PICTORUM_MESSAGE_ANSWER_MSECS"), QStringLiteral("100"));
    return env;
}

// The built program started with something else than a lock at the name of the settings store's lock file (a FIFO
// nobody writes into, a link to a device), or with an empty lock a program killed while making it left: the first
// start writes the settings' defaults without waiting on it. Within seconds the lock that is none is named, and the
// empty one is taken over (the defaults are in the store).
TEST(Startup, NothingAtTheSettingsStoresLockHoldsTheStartUp)
{
    for (const char* kind : {"fifo", "link to /dev/zero", "empty"}) {
        SCOPED_TRACE(kind);
        testsupport::CleanState state;
        const QString store = state.dir() + QStringLiteral("/config/Pictorum/orv16.ini");
        const QString lock = store + QStringLiteral(".lock");
        if (QByteArray(kind) == "fifo")
            testsupport::makeHostileFile(lock, testsupport::HostileFile::Fifo, 0);
        else if (QByteArray(kind) == "empty")
            testsupport::writeFile(lock, QByteArray());
        else
            testsupport::makeHostileFile(lock, testsupport::HostileFile::DevZero, 0);
        const QString boxes = state.dir() + QStringLiteral("/boxes.txt");
        testsupport::writeFile(boxes, QByteArray());
        QDir().mkpath(state.dir() + QStringLiteral("/temp"));
        QProcess p;
        p.setProcessEnvironment(childEnvironment(state.dir(), boxes));
        p.start(QStringLiteral(PICTORUM_TEST_PROGRAM_DIR "/pictorum"), {});
        ASSERT_TRUE(p.waitForStarted(10000));
        const bool empty = QByteArray(kind) == "empty";
        const auto done = [&] {
            return empty ? testsupport::readFile(store).contains("[system]")
                         : QString::fromUtf8(testsupport::readFile(boxes)).contains(QDir::toNativeSeparators(lock));
        };
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000 && p.state() == QProcess::Running)
            p.waitForFinished(100);
        EXPECT_TRUE(done()) << "after " << waited.elapsed()
                            << " ms: " << QString::fromUtf8(testsupport::readFile(boxes)).toStdString();
        // The start of a whole program on a loaded machine; a lock that holds it waits for good (or 10 s a change).
        EXPECT_LT(waited.elapsed(), 15000);
        p.kill();
        p.waitForFinished(10000);
    }
}

// The program's own start-up (main(), built beside a probe) keeps every chord from every widget: the start menu it
// shows, walked with every key pressed with Alt, Ctrl+Alt, the system key or Ctrl and each character of its items
// (its lists, its tabs, its buttons, its file box), changes in nothing. Without what main() installs for the whole
// program, a chord types into the file box.
TEST(Startup, TheStartUpKeepsEveryChordFromEveryWidget)
{
    testsupport::CleanState state;
    const QString found = state.dir() + QStringLiteral("/walk.txt");
    QDir().mkpath(state.dir() + QStringLiteral("/temp"));
    QProcess p;
    QProcessEnvironment env = childEnvironment(state.dir(), state.dir() + QStringLiteral("/boxes.txt"));
    env.insert(QStringLiteral("PICTORUM_CHORD_PROBE_OUT"), found);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PICTORUM_CHORD_PROBE), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool ended = p.waitForFinished(300000);
    if (!ended)
        p.kill();
    EXPECT_TRUE(ended);
    const QStringList lines = QString::fromUtf8(testsupport::readFile(found)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << "the start menu was not walked: " << p.readAllStandardError().toStdString();
    const qsizetype widgets = lines.indexOf(QStringLiteral("widgets"));
    ASSERT_GT(widgets, 0);
    const QStringList changes = lines.mid(1, widgets - 1);
    EXPECT_TRUE(changes.isEmpty()) << changes.join(QLatin1Char('\n')).toStdString();
    // The walk reached the menu's file box and its choices.
    const QStringList walked = lines.mid(widgets + 1);
    for (const char* widget : {"(QLineEdit)", "(QCheckBox)", "(QRadioButton)"})
        EXPECT_TRUE(walked.filter(QLatin1String(widget)).size() > 0) << widget << " not walked: "
                                                                     << walked.join(' ').toStdString();
}

class StartupRun : public ::testing::Test {
protected:
    testsupport::CleanState state;
    QString prog;
    void SetUp() override
    {
        prog = state.dir() + "/prog";
        platform::setProgramFolder(prog);
        testsupport::writeCp932(prog + "/oem.ini", QStringLiteral("[OEM]\r\nTITLE=現場写真\r\n"));
        testsupport::writeCp932(prog + "/Env/Ystatus.ini", "x\r\n");
        testsupport::writeCp932(prog + "/QuillonFiles.xml",
                                "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<QuillonFiles/>\r\n");
    }
    void TearDown() override { CloseDiagnosticLog(); }

    // The start menu answers "終了" at once; what the window looked like then is kept.
    bool visibleAtMenu = false;
    QString titleAtMenu;
    QString logAtMenu;
    int menuShown = 0;
    void quitAtStartMenu(AlbumUI& w)
    {
        w.setStartMenuRunner([this, &w](const QString&) {
            ++menuShown;
            visibleAtMenu = w.isVisible();
            titleAtMenu = w.windowTitle();
            logAtMenu = DiagnosticLogPath();
            StartMenuResult quit;
            quit.quit = true;
            return quit;
        });
    }
};

TEST_F(StartupRun, ShowsTheMainWindowWithItsCaption)
{
    QDir().mkpath(prog + "/Images");
    ASSERT_TRUE(QFile::copy(testsupport::builtProgramFolder() + "/Images/Pictorum.svg", prog + "/Images/Pictorum.svg"));
    ScriptedMessageSeam seam;
    AlbumUI w;
    quitAtStartMenu(w);
    // No album named: the start menu comes up over the shown window; its "終了" ends the program.
    EXPECT_EQ(OrvaneMain::Main(w, ",,,"), OrvaneMain::StartResult::Quit);
    EXPECT_EQ(menuShown, 1);
    EXPECT_TRUE(visibleAtMenu);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(titleAtMenu, QStringLiteral("現場写真 V%1.%2.%3")
                               .arg(PICTORUM_VERSION_MAJOR).arg(PICTORUM_VERSION_MINOR).arg(PICTORUM_VERSION_PATCH));
    EXPECT_TRUE(w.photoWindowButton()); // setting 13 defaults to "1"
    // The program's icon, which every window carries.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.session().editionCode(), "0");
    EXPECT_FALSE(Glob().DataFolder.isEmpty());
    EXPECT_TRUE(QDir(Glob().DataFolder).exists());
    EXPECT_FALSE(Glob().TempFolder.isEmpty());
    // This platform's installation ships no grid editor: the start-up does not speak of it.
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_EQ(Glob().LogFileNo, 0);
}

// Where the installation ships the grid editor, its missing file is reported at start; where it ships none, never.
TEST_F(StartupRun, GridEditorIsCheckedWhereTheInstallationShipsIt)
{
    ScriptedMessageSeam seam;
    EXPECT_FALSE(OrvaneMain::CheckGridEditor(false));
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_TRUE(OrvaneMain::CheckGridEditor(true));
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_EQ(seam.texts().first(),
              QFileInfo(platform::outsideProgramPath(platform::kGridEditor)).fileName()
                  + QStringLiteral(" が存在しません。"));
    testsupport::writeFile(platform::outsideProgramPath(platform::kGridEditor), "#!/bin/sh\n");
    EXPECT_FALSE(OrvaneMain::CheckGridEditor(true));
    EXPECT_EQ(seam.texts().size(), 1);
}

// The product INI file is read before the start menu and written when the window closes.
TEST_F(StartupRun, TheProductIniIsReadAtStartAndWrittenAtTheEnd)
{
    ScriptedMessageSeam seam;
    {
        AlbumUI w;
        quitAtStartMenu(w);
        OrvaneMain::Main(w, "");
    }
    const QString ini = Glob().DataFolder + "/Orvane.ini";
    ASSERT_TRUE(QFileInfo(ini).isFile());
    EXPECT_EQ(platform::ReadProfileString("Twain", "GetDate", "", ini), "True");
    EXPECT_EQ(platform::ReadProfileString("Twain", "GetBoard", "", ini), "False");
    EXPECT_EQ(platform::ReadProfileString("Twain", "GetFileCount", "", ini), "True");
    EXPECT_EQ(platform::ReadProfileString("Path", "ReadPath", "", ini), QDir::current().canonicalPath());

    platform::WriteProfileString("Twain", "GetDate", "False", ini);
    platform::WriteProfileString("Twain", "GetFileCount", "False", ini);
    platform::WriteProfileString("Path", "ReadPath", state.dir(), ini);
    AlbumUI w;
    bool getDate = true;
    bool counts = true;
    QString readPath;
    w.setStartMenuRunner([&](const QString&) {
        getDate = w.photoListManager()->GetDate();
        counts = w.ocxSortPhotoFolder()->GetFileCount();
        readPath = w.photoListManager()->ReadPath();
        StartMenuResult quit;
        quit.quit = true;
        return quit;
    });
    OrvaneMain::Main(w, "");
    EXPECT_FALSE(getDate);
    EXPECT_FALSE(counts);
    EXPECT_EQ(readPath, state.dir());
    EXPECT_EQ(platform::ReadProfileString("Twain", "GetDate", "", ini), "False");
}

// A standards status that cannot be read ends the start-up, naming the file and why: the program's own missing, or
// the user's copy far too large to be one (300 MB, sparse).
TEST_F(StartupRun, AStandardsStatusThatCannotBeReadEndsTheStartUpNamingIt)
{
    {
        // The first start makes the user's data folder.
        ScriptedMessageSeam seam;
        AlbumUI w;
        quitAtStartMenu(w);
        OrvaneMain::Main(w, "");
    }
    const QString userStatus = Glob().DataFolder + "/Env/Ystatus.ini";
    ASSERT_NE(QDir(Glob().DataFolder), QDir(prog));
    struct Case {
        const char* what;
        QString file;
        std::function<void()> make;
        QString said;
    };
    const Case cases[] = {
        {"the user's copy of 300 MB", userStatus,
         [&] {
             QDir().mkpath(Glob().DataFolder + "/Env");
             QFile big(userStatus);
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             ASSERT_TRUE(big.resize(300LL * 1024 * 1024));
         },
         platform::outsideFileRefusalText(platform::OutsideFileRefusal::TooLarge) + "(エラーコード:75)"},
        {"the program's missing", prog + "/Env/Ystatus.ini",
         [&] {
             QFile::remove(userStatus);
             QFile::remove(prog + "/Env/Ystatus.ini");
         },
         platform::outsideFileRefusalText(platform::OutsideFileRefusal::Missing) + "(エラーコード:53)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        ScriptedMessageSeam seam;
        AlbumUI w;
        quitAtStartMenu(w);
        EXPECT_EQ(OrvaneMain::Main(w, ""), OrvaneMain::StartResult::Quit);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(seam.texts(), QStringList{QDir::toNativeSeparators(c.file) + " を読み込めません。" + c.said});
    }
}

// An album named on the command line that cannot be read as one is named in the one message, and the start menu
// comes up; a folder of its path that starts with "c" ("/construction") is no CSV-import switch.
TEST_F(StartupRun, AnUnreadableAlbumOnTheCommandLineIsNamedAndTheStartMenuComesUp)
{
    const QString broken = state.dir() + "/construction/site.qma";
    testsupport::writeFile(broken, "<OrvaneAlbum Version=");
    ScriptedMessageSeam seam;
    AlbumUI w;
    quitAtStartMenu(w);
    EXPECT_EQ(OrvaneMain::Main(w, ",,RELATION," + broken), OrvaneMain::StartResult::Quit);
    EXPECT_EQ(menuShown, 1);
    EXPECT_EQ(w.session().editionCode(), "0");
    EXPECT_EQ(seam.texts(), QStringList{UnreadableAlbumText(broken)});
}

// What is named on the command line but is no album file (a device, a pipe, a folder) is refused in File>Open's
// words, whether the launcher names it or it stands alone; a path alone that is not there is said too. The start
// menu comes up after the message, and nothing hangs on the pipe.
TEST_F(StartupRun, AnAlbumOnTheCommandLineThatCannotBeOpenedIsNamed)
{
    const QString fifo = state.dir() + "/pipe.qma";
    ASSERT_EQ(QProcess::execute("mkfifo", {fifo}), 0);
    const QString folder = state.dir() + "/folder.qma";
    QDir().mkpath(folder);
    const QString missing = state.dir() + "/missing.qma";
    struct Case {
        QString line;
        QString said;
    };
    const Case cases[] = {
        {",,RELATION,/dev/zero", UnreadableAlbumText("/dev/zero")},
        {"/dev/zero", UnreadableAlbumText("/dev/zero")},
        {",,RELATION," + fifo, UnreadableAlbumText(fifo)},
        {fifo, UnreadableAlbumText(fifo)},
        {",,RELATION," + folder, UnreadableAlbumText(folder)},
        {folder, UnreadableAlbumText(folder)},
        {missing, QStringLiteral("該当ファイルが存在しません。")},
    };
    for (const Case& c : cases) {
        ScriptedMessageSeam seam;
        AlbumUI w;
        menuShown = 0;
        quitAtStartMenu(w);
        EXPECT_EQ(OrvaneMain::Main(w, c.line), OrvaneMain::StartResult::Quit) << c.line.toStdString();
        EXPECT_EQ(menuShown, 1) << c.line.toStdString();
        EXPECT_EQ(seam.texts(), QStringList{c.said}) << c.line.toStdString();
    }
}

TEST_F(StartupRun, TestFileTurnsTheDiagnosticLogOn)
{
    testsupport::writeFile(prog + "/Test.txt", "");
    ScriptedMessageSeam seam;
    seam.answer(MsgResult::Ok);
    seam.answer(MsgResult::No); // do not open the folder
    AlbumUI w;
    quitAtStartMenu(w);
    ASSERT_EQ(OrvaneMain::Main(w, ""), OrvaneMain::StartResult::Quit);
    ASSERT_GE(seam.texts().size(), 2);
    EXPECT_TRUE(seam.texts()[0].endsWith(QStringLiteral("フォルダにLOGファイルを作成します。(Main_yymmdd-hhmmss.log)")));
    EXPECT_EQ(seam.texts()[1], QStringLiteral("フォルダを開きますか？"));
    // The window's unload closed the log; its path is the one written while the start menu was up.
    const QString log = logAtMenu;
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.startsWith(testsupport::userRoot()));
    CloseDiagnosticLog();
    // The log is written in the system code page.
    bool ok = false;
    const QString text = platform::readTextCp932(log, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(text.contains(QStringLiteral(",[2]引数= )"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",[QuillonFolder]") + Glob().DataFolder)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",AlbumUI.Show"))) << text.toStdString();
}

} // namespace app_StartupTest
using namespace app_StartupTest;

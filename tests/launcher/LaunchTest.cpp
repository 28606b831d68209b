/*
 * Drives the launcher's entry points against the fixture's program folder and scripted main
 * program. It checks how a command line or shell arguments become the album argument the main
 * program gets, how launch commands are logged, how the main program's version is read, how the
 * program number is copied from the default user's store, and what the diagnostic log holds. Boxes
 * take answers queued on the seam before the call. Whether the main program ran is read from the
 * arguments file it writes.
 */
#include "LauncherFixture.h"

#include "common/Branding.h"
#include "common/Clock.h"
#include "launcher/ModuB.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include "HostileFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

using namespace mdlLaunch;

namespace {

// The album of the command line reaches the main program as ",,RELATION,<album>"; anything else as ",,,".
TEST_F(LauncherTest, CommandLineToMainProgram)
{
    // These names test blanks, an upper-case extension, a general album, a comma, and a folder
    // outside My Albums; each is written so it exists.
    const QString albums = state.dir() + "/My Albums";
    const QString blanks = albums + "/Site 1.qma";
    const QString capitals = albums + "/SITE2.QMA";
    const QString general = albums + "/general.qmb";
    const QString comma = albums + "/a,b.qma";
    const QString construction = state.dir() + "/home/user/construction/site.qma";
    for (const QString& f : {blanks, capitals, general, comma, construction})
        testsupport::writeFile(f, "album");
    const QString none = QStringLiteral(",,,");
    // A quoted path may be followed by more words, which are dropped. An unquoted path with blanks
    // is still taken whole. A missing file, or one whose name holds a comma, gives the empty
    // argument.
    const struct {
        QString commandLine;
        QString argument;
    } cases[] = {
        {"", none},
        {"fconfig", none},
        {"\"" + blanks + "\"", ",,RELATION," + blanks},
        {"\"" + blanks + "\" /extra", ",,RELATION," + blanks},
        {blanks, ",,RELATION," + blanks},
        {capitals, ",,RELATION," + capitals},
        {general, ",,RELATION," + general}, // a general album, as the desktop hands it on
        {albums + "/missing.qma", none},
        {comma, none},
        {construction, ",,RELATION," + construction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        // Removes the previous case's arguments file, so the check below sees only this run.
        forgetRun();
        EXPECT_EQ(mdlLaunch::Main(c.commandLine, options), 0);
        const auto args = mainProgramArguments();
        ASSERT_TRUE(args);
        EXPECT_EQ(*args, QStringList{c.argument});
    }
    // No case, not even the missing album or the name with a comma, raises a box.
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The arguments as a shell gives them: a file named relative to the caller's folder becomes absolute before the
// launcher changes folder; anything else stays as it is.
TEST_F(LauncherTest, CommandLineOfTheShellsArguments)
{
    const QString caller = state.dir() + "/caller";
    testsupport::writeFile(caller + "/site.qma", "album");
    testsupport::writeFile(caller + "/My Albums/Site 1.qma", "album");
    // Makes the caller's folder current for this test's scope, so relative names resolve against
    // it.
    const testsupport::CurrentFolder atCaller(caller);
    // An existing file named relatively is made absolute, with "./" dropped. A missing file, a
    // plain word and a folder pass through unchanged, and later arguments are joined after a
    // blank.
    const struct {
        QStringList arguments;
        QString commandLine;
    } cases[] = {
        {{}, ""},
        {{"site.qma"}, caller + "/site.qma"},
        {{"./My Albums/Site 1.qma"}, caller + "/My Albums/Site 1.qma"},
        {{caller + "/site.qma"}, caller + "/site.qma"},
        {{"missing.qma"}, "missing.qma"},
        {{"fconfig"}, "fconfig"},
        {{"My Albums"}, "My Albums"}, // a folder is no album
        {{"site.qma", "/extra"}, caller + "/site.qma /extra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        EXPECT_EQ(CommandLineOf(c.arguments), c.commandLine);
    }
}

TEST_F(LauncherTest, ParseLaunchCommandLogsWhatItSaw)
{
    const QString album = state.dir() + "/site.qma";
    testsupport::writeFile(album, "album");
    const QString log = state.dir() + "/log.txt";
    // Only a command holding a comma gets the second log line. An album path before the comma
    // becomes "_,Path=" with that path, while "fconfig,x" gives an empty launch text.
    const struct {
        QString commandLine;
        QString launchText;
        QStringList lines;
    } cases[] = {
        {"", "", {", Command = "}},
        {"fconfig", "", {", Command = fconfig"}},
        {"fconfig,x", "", {", Command = fconfig,x", ", コマンド = 関連付け:fconfig"}},
        {album + ",Mode=1", "_,Path=" + album, {", Command = " + album + ",Mode=1", ", コマンド = 関連付け:" + album}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        // The same log file is opened for each case; the exact line lists expect each open to
        // start the file anew.
        ASSERT_TRUE(OpenDiagnosticLog(log));
        EXPECT_EQ(ParseLaunchCommand(c.commandLine), c.launchText);
        CloseDiagnosticLog();
        QStringList lines = platform::readLinesCp932(log);
        for (QString& line : lines)
            line = line.mid(8); // after "hh:mm:ss"
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(LauncherTest, MainProgramArgument)
{
    // The empty command gives ",,,"; any other command is put after ",," with its blanks kept.
    EXPECT_EQ(MainProgramArgument(""), ",,,");
    EXPECT_EQ(MainProgramArgument("RELATION,/a b/c.qma"), ",,RELATION,/a b/c.qma");
}

// The main program is missing: a message, no update check, no start, and a failed end.
TEST_F(LauncherTest, MissingMainProgram)
{
    // The title from oem.ini becomes the first part of the missing-program message.
    testsupport::writeCp932(prog + "/oem.ini", QStringLiteral("[OEM]\r\nTITLE=現場写真\r\n"));
    options.mainProgramPath = binFolder + "/gone";
    EXPECT_EQ(mdlLaunch::Main("", options), kExitNoMainProgram);
    // Checked so that this exit code cannot be mistaken for a normal end.
    EXPECT_NE(kExitNoMainProgram, 0);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, QStringLiteral("現場写真メインプログラムが存在しません"));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("Gatewick"));
    const platform::SettingsStore store(RegistryAppName());
    // Neither update setting is written, which shows the update check was never reached.
    EXPECT_FALSE(store.contains("system", SettingValueName(Setting::AutoUpdate)));
    EXPECT_FALSE(store.contains("system", kAutoUpdateUrlValue));
    EXPECT_FALSE(mainProgramArguments());
}

TEST_F(LauncherTest, VersionOfTheMainProgram)
{
    const struct {
        const char* text;
        const char* version;
    } cases[] = {
        {"16.0.0.4", "16.0.4"}, {"16.0.4", "16.0.0"}, {"16.2", "16.2.0"}, {"", "0.0.0"},
        {"abc", "0.0.0"},       {"16", "0.0.0"},      {" 16.1.0.12 ", "16.1.12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionFromText(QString::fromLatin1(c.text)).text(), QString::fromLatin1(c.version)) << c.text;

    for (const auto& c : cases) {
        // Writes the text the scripted main program prints for --version, so the same cases also
        // pass through a real run.
        setVersion(c.text);
        EXPECT_EQ(ReadMainProgramVersion(pictorum, 3000).text(), QString::fromLatin1(c.version)) << c.text;
    }
    // A program that says nothing within the time counts as 0.0.0.
    testsupport::writeFile(binFolder + "/silent", "");
    // The "silent" file makes the script sleep for ten seconds; the timer shows the read gives up
    // after its 300 ms wait rather than waiting for the exit.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ReadMainProgramVersion(pictorum, 300).text(), "0.0.0");
    EXPECT_LT(t.elapsed(), 3000);
    // A program that cannot be started also counts as 0.0.0.
    EXPECT_EQ(ReadMainProgramVersion(binFolder + "/gone", 300).text(), "0.0.0");
}

// The default user's program number wins unless it is empty.
TEST_F(LauncherTest, ProgramNumberKeptInStep)
{
    // An empty or missing default number gives 0 and leaves the current value alone. Any other
    // default text is copied over the current one even when it is not a number, as "x" with 0
    // shows.
    const struct {
        const char* byDefault; // nullptr: not set
        const char* current;
        int number;
        const char* currentAfter;
    } cases[] = {
        {nullptr, "23", 0, "23"}, {"", "23", 0, "23"}, {"5", "23", 5, "5"}, {"23", "23", 23, "23"},
        {"x", "23", 0, "x"},      {"7", nullptr, 7, "7"}, {nullptr, nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.byDefault ? c.byDefault : "-") + "/" + (c.current ? c.current : "-"));
        platform::SettingsStore current("orv16");
        auto byDefault = platform::SettingsStore::defaultUser("orv16");
        // Both values are removed first, so nothing from the previous case remains.
        current.remove("system", "ﾌﾟﾛｸﾞﾗﾑNo");
        byDefault.remove("system", "ﾌﾟﾛｸﾞﾗﾑNo");
        if (c.current)
            current.write("system", "ﾌﾟﾛｸﾞﾗﾑNo", QString::fromLatin1(c.current));
        if (c.byDefault)
            byDefault.write("system", "ﾌﾟﾛｸﾞﾗﾑNo", QString::fromLatin1(c.byDefault));
        EXPECT_EQ(SyncProgramNo("orv16"), c.number);
        EXPECT_EQ(current.contains("system", "ﾌﾟﾛｸﾞﾗﾑNo"), c.currentAfter != nullptr);
        if (c.currentAfter)
            EXPECT_EQ(current.read("system", "ﾌﾟﾛｸﾞﾗﾑNo"), QString::fromLatin1(c.currentAfter));
    }
}

// The default user's store as it may be found: a comment line written into it by hand does not hide its number; one
// that cannot be read (a FIFO at its name) is named in one box at the launch, which goes on with the user's number.
TEST_F(LauncherTest, ProgramNumberOfADefaultStoreWithACommentOrUnreadable)
{
    platform::SettingsStore current("orv16");
    auto byDefault = platform::SettingsStore::defaultUser("orv16");
    ASSERT_TRUE(current.write("system", "ﾌﾟﾛｸﾞﾗﾑNo", "23"));
    ASSERT_TRUE(byDefault.write("system", "ﾌﾟﾛｸﾞﾗﾑNo", "5"));
    // Puts a comment line before the stored sections; the read still finds 5 and copies it.
    testsupport::writeFile(byDefault.fileName(), "# 管理者のメモ\n" + testsupport::readFile(byDefault.fileName()));
    EXPECT_EQ(SyncProgramNo("orv16"), 5);
    EXPECT_EQ(current.read("system", "ﾌﾟﾛｸﾞﾗﾑNo"), "5");
    EXPECT_TRUE(seam.messages().isEmpty());

    ASSERT_TRUE(current.write("system", "ﾌﾟﾛｸﾞﾗﾑNo", "23"));
    // The file is removed first so the FIFO takes its place.
    QFile::remove(byDefault.fileName());
    testsupport::makeHostileFile(byDefault.fileName(), testsupport::HostileFile::Fifo, 0);
    // The launch still ends normally and starts the main program. Its only box names the
    // unreadable store, and the current number stays 23.
    EXPECT_EQ(mdlLaunch::Main("", options), 0);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text,
              RegistryFaultText(platform::unreadableUserFileText(
                  byDefault.fileName(), testsupport::hostileFileReason(testsupport::HostileFile::Fifo))));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("確認"));
    EXPECT_EQ(current.read("system", "ﾌﾟﾛｸﾞﾗﾑNo"), "23");
    EXPECT_TRUE(mainProgramArguments());
    // Leaves no FIFO behind for later reads of the default store.
    QFile::remove(byDefault.fileName());
}

// Without "Test.txt" nothing of the diagnostic log appears.
TEST_F(LauncherTest, NoDiagnosticLogWithoutTestFile)
{
    EXPECT_EQ(mdlLaunch::Main("", options), 0);
    EXPECT_TRUE(seam.messages().isEmpty());
    // A null registry suffix names the folder used when oem.ini sets no REGISTRY.
    EXPECT_FALSE(QFileInfo::exists(DiagnosticLogFolder(QString(), "Launch")));
    EXPECT_TRUE(mainProgramArguments());
}

// With "Test.txt" the folder is announced and made, and every event of the start is logged in order.
TEST_F(LauncherTest, DiagnosticLogWithTestFile)
{
    // A fixed clock makes both the log file's name and each line's eight-character time stamp
    // predictable.
    setClock([] { return QDateTime(QDate(2024, 3, 9), QTime(7, 5, 4)); });
    testsupport::writeFile(prog + "/Test.txt", "");
    // REGISTRY=X makes the launcher use the "orv16X" store and a log folder ending in "X".
    testsupport::writeFile(prog + "/oem.ini", "[SETTING]\r\nREGISTRY=X\r\n");
    platform::SettingsStore("orv16X").write("system", "ﾌﾟﾛｸﾞﾗﾑNo", "23");
    const QString album = state.dir() + "/site.qma";
    testsupport::writeFile(album, "album");
    // Answers are queued in the order the boxes appear: Ok for the folder announcement, then the
    // answer to the offer to open the folder.
    seam.answer(MsgResult::Ok);
    seam.answer(MsgResult::No); // do not open the folder
    EXPECT_EQ(mdlLaunch::Main(album, options), 0);
    setClock({});

    const QString folder = DiagnosticLogFolder("X", "Launch");
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Quillon/Orvane%1X/Launch").arg(PICTORUM_VERSION_MAJOR)));
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("「") + QDir::toNativeSeparators(folder)
                                           + QStringLiteral("」\rフォルダにLOGファイルを作成します。(ORLaunch__yymmdd-hhmmss.log)"));
    EXPECT_EQ(seam.messages()[1].text, QStringLiteral("フォルダを開きますか？"));
    EXPECT_EQ(seam.messages()[1].title, QStringLiteral("確認"));
    EXPECT_EQ(seam.messages()[1].style, MB::YesNo | MB::Information);

    // The name carries the fixed clock in yymmdd-hhmmss form.
    const QString log = folder + "/ORLaunch_240309-070504.log";
    ASSERT_TRUE(QFileInfo::exists(log));
    const QStringList lines = platform::readLinesCp932(log);
    const QStringList expected = {
        ", ログ記録開始",
        ", Ver = 16.0.4",
        ", ﾌﾟﾛｸﾞﾗﾑNo = 0", // the default user's number is empty: 0 is taken, the current 23 stays
        ", Command = " + album,
        ", コマンド = 関連付け:" + album,
        ", 起動 = _,Path=" + album,
        ", 起動処理",
        ", 通常起動(0)",
        ", Main起動(" + pictorum + " ,,RELATION," + album + ")",
        ", 結果ﾌｧｲﾙ書込みClose",
    };
    ASSERT_EQ(lines.size(), expected.size()) << lines.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].left(8), "07:05:04");
        EXPECT_EQ(lines[i].mid(8), expected[i]);
    }
    // The current user's 23 survives because the default user's orv16X store holds no number.
    EXPECT_EQ(platform::SettingsStore("orv16X").read("system", "ﾌﾟﾛｸﾞﾗﾑNo"), "23");
    EXPECT_EQ(*mainProgramArguments(), QStringList{",,RELATION," + album});
}

// A log file that cannot be made: the start goes on without it.
TEST_F(LauncherTest, DiagnosticLogThatCannotBeCreated)
{
    testsupport::writeFile(prog + "/Test.txt", "");
    const QString folder = DiagnosticLogFolder(QString(), "Launch");
    // A plain file where the folder belongs keeps the folder from being made.
    testsupport::writeFile(folder, "a file where the folder should be");
    // Answers are consumed in the order the boxes appear; the last one, No, declines opening the
    // folder.
    seam.answer(MsgResult::Ok);
    seam.answer(MsgResult::Ok); // the folder cannot be made
    seam.answer(MsgResult::Ok);
    seam.answer(MsgResult::No);
    EXPECT_EQ(mdlLaunch::Main("", options), 0);
    EXPECT_TRUE(mainProgramArguments());
    // LogFileNo 0 shows no log file was opened, yet the main program still ran.
    EXPECT_EQ(Glob().LogFileNo, 0);
    EXPECT_TRUE(seam.texts().contains(QStringLiteral("フォルダを開きますか？")));
}

} // namespace

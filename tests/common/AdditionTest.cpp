#include "common/Addition.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "EnvVar.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace common_AdditionTest {

class AdditionTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    ~AdditionTest() override { setClock({}); }
};

} // namespace common_AdditionTest
using namespace common_AdditionTest;

TEST_F(AdditionTest, PathNoEnTrimsAndDropsOneTrailingSeparator)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  C:\\Data\\  ", "C:\\Data"},
        {"C:\\", "C:"},
        {"C:\\\\", "C:\\"},
        {"C:\\Data", "C:\\Data"},
        {"   ", ""},
        {"", ""},
        {"/home/u/album/", "/home/u/album"},
        {" / ", "/"}, // the root of a mount point stays a path
        {"\tC:\\Data\\\t", "\tC:\\Data\\\t"}, // blanks only, as stored paths were trimmed
    };
    for (const auto& c : cases) {
        QString variable = QString::fromUtf8(c.in);
        EXPECT_EQ(Path_No_En(variable), c.out) << c.in;
        EXPECT_EQ(variable, c.out) << c.in; // the caller's variable changes the same way
    }
    EXPECT_EQ(Path_No_En(QStringLiteral(" D:\\x\\ ")), "D:\\x");
}

TEST_F(AdditionTest, SelectFolderAnswersThePathWithoutTrailingSeparator)
{
    EXPECT_EQ(SelectFolder(nullptr, QStringLiteral("写真を保存するフォルダを選んでください")), "");
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs().first().title, QStringLiteral("写真を保存するフォルダを選んでください"));
    // It starts where the user works: here (no documents folder) the home folder, never the program folder.
    EXPECT_EQ(seam.fileDialogs().first().initialFolder, platform::startFolder());
    EXPECT_EQ(seam.fileDialogs().first().initialFolder, QDir::cleanPath(QDir::homePath()));
    seam.answerFolder("/data/site/");
    EXPECT_EQ(SelectFolder(nullptr, "t"), "/data/site");
    seam.answerFolder("/data/site");
    EXPECT_EQ(SelectFolder(nullptr, "t"), "/data/site");
    EXPECT_TRUE(IsRunAsExe());
}

TEST_F(AdditionTest, WriteZidoLogAppendsLinesInCallOrder)
{
    Glob().DataFolder = state.dir() + "/data";
    ASSERT_TRUE(QDir().mkpath(Glob().DataFolder));
    QDateTime now(QDate(2020, 4, 30), QTime(9, 6, 16));
    setClock([&now] { return now; });
    WriteZidoLog(QStringLiteral("ディスク番号: 1 , ディスク合計: 0"));
    now = now.addSecs(1);
    WriteZidoLog("second");
    const QString log = Glob().DataFolder + "/OVDOLOG.LOG";
    EXPECT_EQ(testsupport::readFile(log),
              platform::toCp932(QStringLiteral("2020/04/30 9:06:16:ディスク番号: 1 , ディスク合計: 0\r\n"
                                               "2020/04/30 9:06:17:second\r\n")));

    // A data folder with a trailing separator writes to the same file.
    Glob().DataFolder += "/";
    WriteZidoLog("third");
    EXPECT_EQ(platform::readLinesCp932(log).size(), 3);

    // No data folder, or one that does not exist: no line and no error.
    Glob().DataFolder.clear();
    WriteZidoLog("lost");
    Glob().DataFolder = state.dir() + "/missing";
    WriteZidoLog("lost");
    EXPECT_FALSE(QFileInfo::exists(state.dir() + "/missing/OVDOLOG.LOG"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The file manager or browser the desktop could not start: the user is told which folder, file or page could not
// be shown, once the opener has ended.
TEST_F(AdditionTest, AFolderTheDesktopCannotShowIsNamed)
{
    const QString bin = state.dir() + "/bin";
    testsupport::writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 4\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const testsupport::EnvVar path("PATH", testsupport::PathWith(bin));
    const QString folder = state.dir() + "/納品 1";
    QDir().mkpath(folder);
    OpenExplorer(folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seam.texts().size() == 1; }, 10000));
    OpenDocument(folder + "/INDEX_C.XML");
    EXPECT_TRUE(QTest::qWaitFor([&] { return seam.texts().size() == 2; }, 10000));
    OpenWebAddress(QUrl("https://example.com/seminar"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seam.texts().size() == 3; }, 10000));
    testsupport::writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
    EXPECT_TRUE(OpenExplorer(folder));
    QTest::qWait(500);
    ASSERT_EQ(seam.texts().size(), 3);
    EXPECT_EQ(seam.texts()[0],
              "「" + folder
                  + "」を開けません。\r\n"
                    "フォルダを表示するプログラム（ファイルマネージャー）が見つからないか、起動できませんでした。");
    EXPECT_EQ(seam.texts()[1],
              "「" + folder
                  + "/INDEX_C.XML」を開けません。\r\n"
                    "このファイルを開くプログラムが見つからないか、起動できませんでした。");
    EXPECT_EQ(seam.texts()[2], "「https://example.com/seminar」を開けません。\r\n"
                               "このページを開くプログラム（ブラウザー）が見つからないか、起動できませんでした。");
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Exclamation);
}

// A file manager that fails only after seconds (the desktop's opener gives up late) is still said, and the window
// is not held up meanwhile: the call returns at once and the event loop goes on turning while the opener runs.
TEST_F(AdditionTest, AFailureOfTheOpenerSecondsLaterIsSaidAndNothingWaitsForIt)
{
    const QString bin = state.dir() + "/bin";
    testsupport::writeFile(bin + "/xdg-open", "#!/bin/sh\nsleep 4\nexit 4\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const testsupport::EnvVar path("PATH", testsupport::PathWith(bin));
    const QString folder = state.dir() + "/写真";
    QDir().mkpath(folder);

    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(OpenExplorer(folder));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seam.texts().isEmpty(); }, 15000));
    const qint64 late = clock.elapsed();
    EXPECT_GE(late, 3900);
    // The loop turned all along: about ten ticks a second until the message came.
    EXPECT_GE(ticks, int(late / 100) / 2);
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_EQ(seam.texts()[0],
              "「" + folder
                  + "」を開けません。\r\n"
                    "フォルダを表示するプログラム（ファイルマネージャー）が見つからないか、起動できませんでした。");
}

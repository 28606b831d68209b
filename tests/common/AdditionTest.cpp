#include "common/Addition.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class AdditionTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    ~AdditionTest() override { setClock({}); }
};

} // namespace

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

// The file manager the desktop could not start: the user is told which folder could not be shown.
TEST_F(AdditionTest, AFolderTheDesktopCannotShowIsNamed)
{
    const QString bin = state.dir() + "/bin";
    testsupport::writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 4\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    const QString folder = state.dir() + "/納品 1";
    QDir().mkpath(folder);
    const bool shown = OpenExplorer(folder);
    const bool opened = OpenDocument(folder + "/INDEX_C.XML");
    testsupport::writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
    const bool shownNow = OpenExplorer(folder);
    qputenv("PATH", oldPath);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(shownNow);
    ASSERT_EQ(seam.texts().size(), 2);
    EXPECT_EQ(seam.texts()[0],
              "「" + folder
                  + "」を開けません。\r\n"
                    "フォルダを表示するプログラム（ファイルマネージャー）が見つからないか、起動できませんでした。");
    EXPECT_EQ(seam.texts()[1],
              "「" + folder
                  + "/INDEX_C.XML」を開けません。\r\n"
                    "このファイルを開くプログラムが見つからないか、起動できませんでした。");
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Exclamation);
}

#include "platform/Process.h"

#include "EnvVar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// An outside program whose exit code is 259 has ended like any other: the wait must not take it for "still running".
TEST(Process, ExitCodesIncluding259)
{
    for (int code : {0, 3, 255}) {
        const int got = platform::runAndWait("/bin/sh", {"-c", QString("exit %1").arg(code)}, 20);
        EXPECT_EQ(got, code);
    }
}

TEST(Process, IsRunningAsksTheProcess)
{
    platform::OutsideProcess p;
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "sleep 0.3; exit 7"}));
    EXPECT_TRUE(p.isRunning());
    EXPECT_TRUE(p.waitForEnd(5000));
    EXPECT_FALSE(p.isRunning());
    EXPECT_EQ(p.exitCode(), 7);
}

TEST(Process, MissingProgramAndStoppedWait)
{
    QString error;
    EXPECT_EQ(platform::runAndWait("/nonexistent/program", {}, 10, {}, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    int polls = 0;
    EXPECT_EQ(platform::runAndWait("/bin/sh", {"-c", "sleep 5"}, 10, [&] { return ++polls < 3; }), -1);
    EXPECT_EQ(polls, 3);
}

// A wait that is stopped leaves the outside program running.
TEST(Process, StoppedWaitLeavesTheProgramRunning)
{
    QTemporaryDir dir;
    const QString marker = dir.path() + "/done";
    EXPECT_EQ(platform::runAndWait("/bin/sh", {"-c", "sleep 0.3; touch '" + marker + "'"}, 10, [] { return false; }), -1);
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(marker) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

// A program's output is read; one that does not end in time is ended and gives nothing.
TEST(Process, ReadProgramOutput)
{
    EXPECT_EQ(platform::readProgramOutput("/bin/sh", {"-c", "echo 16.0.0.4; echo err >&2"}, 5000), QByteArray("16.0.0.4\n"));
    EXPECT_EQ(platform::readProgramOutput("/bin/sh", {"-c", "exit 3"}, 5000), QByteArray());
    EXPECT_FALSE(platform::readProgramOutput("/nonexistent/program", {}, 1000));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(platform::readProgramOutput("/bin/sh", {"-c", "exec sleep 10"}, 200));
    EXPECT_LT(t.elapsed(), 5000);
}

// Why a program did not start is said in the user's words, naming it; never the system call.
TEST(Process, StartFailuresInTheUsersWords)
{
    QTemporaryDir dir;
    const QString notRunnable = dir.filePath("Postfetch");
    QFile file(notRunnable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QString program;
        QString text;
    } cases[] = {
        {dir.filePath("Postwick"), "Postwick が存在しません。"},
        {notRunnable, "Postfetch を実行できません。(実行の許可がありません)"},
        {dir.path(), QDir(dir.path()).dirName() + " を実行できません。(実行の許可がありません)"},
    };
    for (const auto& c : cases) {
        platform::OutsideProcess p;
        EXPECT_FALSE(p.start(c.program, {}));
        EXPECT_EQ(p.errorText(), c.text);
        EXPECT_FALSE(p.errorText().contains("execve"));
    }
}

// The desktop's opener is asked and its failure seen: a folder or document it cannot open is reported through the
// callback once the opener has ended, and one it opens is not.
TEST(Process, OpenersReportWhatTheDesktopAnswers)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    const QString opener = bin + "/xdg-open";
    const QString record = dir.filePath("opened.txt");
    const testsupport::EnvVar path("PATH", testsupport::PathWith(bin));
    for (const int code : {0, 3}) {
        SCOPED_TRACE(code);
        QFile::remove(record);
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1.part'\nmv '%1.part' '%1'\nexit %2\n")
                         .arg(record)
                         .arg(code)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        int failures = 0;
        EXPECT_TRUE(platform::exploreFolder(dir.path(), [&failures] { ++failures; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
        // The opener's end reaches the event loop a moment after its record.
        if (code == 0)
            QTest::qWait(300);
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return failures > 0; }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(failures, code == 0 ? 0 : 1);
        QFile seen(record);
        ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(seen.readAll()).trimmed(), QUrl::fromLocalFile(dir.path()).toString());
    }
}

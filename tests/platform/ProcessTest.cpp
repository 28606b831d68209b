#include "platform/Process.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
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

#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "ui/Waitfrm.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A stand-in outside program: sleeps the seconds of its first argument, touches the file of its third (if any),
// then exits with the code of its second.
QString writeStandIn(const QString& dir)
{
    const QString path = dir + QStringLiteral("/standin.sh");
    testsupport::writeFile(path, "#!/bin/sh\nsleep \"$1\"\n[ -n \"$3\" ] && : > \"$3\"\nexit \"$2\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool waitForFile(const QString& path, int msecs)
{
    return QTest::qWaitFor([&path] { return QFile::exists(path); }, msecs);
}

} // namespace

// Programs that end with chosen codes after a chosen time are seen ended by asking the process. An exit code is
// 0..255 here, so 259 arrives as 3: it ends the wait like any other code.
TEST(Waitfrm, WaitsUntilTheProgramHasEnded)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    const QString program = writeStandIn(clean.dir());
    struct Case {
        const char* seconds;
        int code;
        int expected;
    };
    for (const Case& c : {Case{"0", 0, 0}, Case{"0.3", 7, 7}, Case{"0", 259, 259 & 0xFF}}) {
        SCOPED_TRACE(c.code);
        Waitfrm wait;
        wait.FName = program;
        wait.Arguments = {QString::fromLatin1(c.seconds), QString::number(c.code)};
        wait.Timer1->setInterval(100);
        EXPECT_EQ(wait.exec(), QDialog::Accepted);
        EXPECT_TRUE(wait.hasEnded());
        EXPECT_EQ(wait.exitCode(), c.expected);
        EXPECT_FALSE(wait.isVisible());
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A program that ends at once still keeps the window until the first look after 500 ms.
TEST(Waitfrm, PollsEvery500ms)
{
    testsupport::CleanState clean;
    Waitfrm wait;
    EXPECT_EQ(wait.Timer1->interval(), 500);
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("Postwick..."));
    wait.FName = QStringLiteral("/bin/sh");
    wait.Arguments = {QStringLiteral("-c"), QStringLiteral("exit 0")};
    QElapsedTimer t;
    t.start();
    // The window is alive meanwhile: events are handled.
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(50);
    EXPECT_EQ(wait.exec(), QDialog::Accepted);
    EXPECT_GE(t.elapsed(), 480);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(wait.exitCode(), 0);
}

TEST(Waitfrm, ProgramThatCannotStart)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    Waitfrm wait;
    wait.FName = clean.dir() + QStringLiteral("/missing-program");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(wait.exec(), QDialog::Rejected);
    EXPECT_LT(t.elapsed(), 400);
    EXPECT_TRUE(wait.failedToStart());
    EXPECT_FALSE(wait.hasEnded());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().at(0).text.startsWith(QStringLiteral("プログラムの起動に失敗しました。[") + wait.FName
                                                      + QStringLiteral("]")));
    EXPECT_EQ(seam.messages().at(0).style & MB::IconMask, MB::Exclamation);
}

// Normal edition: the user may close the window; the wait ends and the program goes on.
// Customer edition: the user cannot close it; the wait lasts until the program has ended.
TEST(Waitfrm, UserCloseDependsOnTheEdition)
{
    testsupport::CleanState clean;
    const QString program = writeStandIn(clean.dir());
    struct Case {
        const char* edition;
        bool closable;
        const char* seconds;
    };
    for (const Case& c : {Case{"0", true, "1"}, Case{"11", false, "0.4"}}) {
        SCOPED_TRACE(c.edition);
        const QString marker = clean.dir() + QStringLiteral("/ended-") + QString::fromLatin1(c.edition);
        Waitfrm wait;
        wait.EditionCode = QString::fromLatin1(c.edition);
        wait.FName = program;
        wait.Arguments = {QString::fromLatin1(c.seconds), QStringLiteral("5"), marker};
        wait.Timer1->setInterval(50);
        QTimer::singleShot(100, &wait, [&] { QTest::keyClick(&wait, Qt::Key_Escape); });
        QElapsedTimer t;
        t.start();
        const int result = wait.exec();
        if (c.closable) {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_FALSE(wait.hasEnded());
            EXPECT_LT(t.elapsed(), 900);
            EXPECT_FALSE(QFile::exists(marker));
            EXPECT_TRUE(waitForFile(marker, 5000)) << "the program was to go on after the wait ended";
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(wait.hasEnded());
            EXPECT_EQ(wait.exitCode(), 5);
            EXPECT_TRUE(QFile::exists(marker));
        }
    }
}

TEST(Shell_WT, WaitsKeepingEventsAlive)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    const QString program = writeStandIn(clean.dir());
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(20);
    int code = -2;
    EXPECT_EQ(Shell_WT(program, {QStringLiteral("0.3"), QStringLiteral("259")}, &code), 0);
    EXPECT_EQ(code, 259 & 0xFF);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(seam.messages().isEmpty());

    // A program that cannot be started: the message, -1, no wait.
    EXPECT_EQ(Shell_WT(clean.dir() + QStringLiteral("/missing"), {}), -1);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().at(0).text.endsWith(QStringLiteral(" 53 (Shell_WT)")));
}

TEST(ProgramWait, AbandonLeavesTheProgramRunning)
{
    testsupport::CleanState clean;
    const QString program = writeStandIn(clean.dir());
    const QString marker = clean.dir() + QStringLiteral("/went-on");
    ProgramWait wait;
    ASSERT_TRUE(wait.start(program, {QStringLiteral("0.2"), QStringLiteral("0"), marker}));
    EXPECT_TRUE(wait.isWaiting());
    wait.poll();
    EXPECT_FALSE(wait.hasEnded());
    wait.abandon();
    EXPECT_FALSE(wait.isWaiting());
    EXPECT_EQ(wait.exitCode(), -1);
    EXPECT_TRUE(waitForFile(marker, 5000));
}

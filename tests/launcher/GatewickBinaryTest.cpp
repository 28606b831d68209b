// The built launcher as a user starts it: its messages reach the screen through the real message seam (watched
// through the seam's switches, the run having no one at the screen), and an album named relative to the caller's
// folder reaches the main program as an absolute path.
#include "HostileFiles.h"
#include "platform/UserFile.h"
#include "TestSupport.h"
#include "common/Branding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace launcher_GatewickBinaryTest {

class GatewickBinary : public ::testing::Test {
protected:
    testsupport::CleanState state;
    QString bin = state.dir() + QStringLiteral("/bin");
    QString boxes = state.dir() + QStringLiteral("/boxes.txt");
    QString program = state.dir() + QStringLiteral("/program"); // the installation's data: only its branding
    QProcessEnvironment more;                                   // further variables of a run

    void SetUp() override
    {
        // The launcher looks for the main program beside itself: a copy of it in a folder of its own.
        QDir().mkpath(bin);
        const QString built = testsupport::builtProgramFolder() + QStringLiteral("/gatewick");
        ASSERT_TRUE(QFileInfo(built).isExecutable()) << built.toStdString();
        const QString copy = bin + QStringLiteral("/gatewick");
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(copy).constData()) != 0)
            ASSERT_TRUE(QFile::copy(built, copy));
        testsupport::writeFile(boxes, QByteArray());
        testsupport::writeCp932(program + QStringLiteral("/oem.ini"), QStringLiteral("[OEM]\r\nTITLE=現場写真\r\n"));
    }

    // Runs the launcher in `folder` with `arguments`; its exit code, or -1 when it did not end in time.
    int run(const QStringList& arguments, const QString& folder)
    {
        QProcess gatewick;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("PICTORUM_PROGRAM_DIR"), program);
        env.insert(QStringLiteral("PICTORUM_MESSAGE_LOG"), boxes);
        env.insert(QStringLiteral("PICTORUM_MESSAGE_ANSWER_MSECS"), QStringLiteral("100"));
        env.insert(QStringLiteral("TEMP"), state.dir());
        for (const QString& name : more.keys())
            env.insert(name, more.value(name));
        gatewick.setProcessEnvironment(env);
        gatewick.setWorkingDirectory(folder);
        gatewick.start(bin + QStringLiteral("/gatewick"), arguments);
        if (!gatewick.waitForFinished(60000)) {
            gatewick.kill();
            gatewick.waitForFinished();
            return -1;
        }
        return gatewick.exitStatus() == QProcess::NormalExit ? gatewick.exitCode() : -1;
    }

    // A main program beside the launcher that answers its version and writes the arguments it was started with, a
    // line each, into `argsFile`.
    void stubMainProgram(const QString& argsFile)
    {
        testsupport::writeFile(bin + QStringLiteral("/pictorum"),
                               QStringLiteral("#!/bin/sh\n"
                                              "[ \"$1\" = --version ] && { echo 16.0.0.4; exit 0; }\n"
                                              "printf '%s\\n' \"$@\" > '%1'\n")
                                   .arg(argsFile)
                                   .toUtf8());
        QFile::setPermissions(bin + QStringLiteral("/pictorum"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList shownBoxes() const
    {
        QStringList lines = QString::fromUtf8(testsupport::readFile(boxes)).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }
};

// Without the main program the launcher says so on the screen and ends with a failure.
TEST_F(GatewickBinary, AMissingMainProgramIsShownAndFails)
{
    EXPECT_EQ(run({}, state.dir()), 1);
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("Gatewick\t現場写真メインプログラムが存在しません")});
}

// "gatewick site.qma" in the album's folder: the main program gets the album's absolute path.
TEST_F(GatewickBinary, ARelativeAlbumReachesTheMainProgramAbsolute)
{
    const QString work = state.dir() + QStringLiteral("/site folder");
    testsupport::writeFile(work + QStringLiteral("/site.qma"), "album");
    const QString args = state.dir() + QStringLiteral("/args.txt");
    stubMainProgram(args);
    EXPECT_EQ(run({QStringLiteral("site.qma")}, work), 0);
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(args)),
              QStringLiteral(",,RELATION,") + work + QStringLiteral("/site.qma\n"));
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// The launcher started with what is no regular file at the per-user settings store's name (a FIFO nobody writes
// into, a link to a device): it does not wait on it; it names the store and why, and within seconds has started the
// main program and ended.
TEST_F(GatewickBinary, ASettingsStoreThatIsNoRegularFileIsNamedAndTheLaunchGoesOn)
{
    const QString started = state.dir() + QStringLiteral("/started.txt");
    stubMainProgram(started);
    for (const testsupport::HostileFile kind : {testsupport::HostileFile::Fifo, testsupport::HostileFile::DevZero}) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        const QString config = state.dir() + QStringLiteral("/config-") + QString::number(int(kind));
        const QString store = config + QStringLiteral("/Pictorum/orv16.ini");
        testsupport::makeHostileFile(store, kind, 0);
        more.insert(QStringLiteral("HOME"), state.dir());
        more.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        testsupport::writeFile(boxes, QByteArray());
        QFile::remove(started);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(run({}, state.dir()), 0);
        EXPECT_LT(took.elapsed(), 20000);
        EXPECT_TRUE(QFileInfo::exists(started));
        EXPECT_EQ(shownBoxes(),
                  QStringList{QStringLiteral("確認\t")
                              + RegistryFaultText(
                                    platform::unreadableUserFileText(store, testsupport::hostileFileReason(kind)))
                                    .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))});
    }
}

// The launcher started on a first run (no settings yet: it writes the update check's defaults) with something else
// than a lock at the name of the settings store's lock file - a FIFO nobody writes into, a link to a device - or with
// an empty lock a killed program left: it does not wait on it, and within seconds has started the main program and
// ended. What stands at the lock's name is left as it is; the empty lock is taken over.
TEST_F(GatewickBinary, NothingAtTheSettingsStoresLockHoldsTheLaunch)
{
    const QString started = state.dir() + QStringLiteral("/started.txt");
    stubMainProgram(started);
    for (const char* kind : {"fifo", "link to /dev/zero", "empty"}) {
        SCOPED_TRACE(kind);
        const QString config = state.dir() + QStringLiteral("/lock-") + QString::fromLatin1(kind).left(4);
        const QString lock = config + QStringLiteral("/Pictorum/orv16.ini.lock");
        if (QByteArray(kind) == "fifo")
            testsupport::makeHostileFile(lock, testsupport::HostileFile::Fifo, 0);
        else if (QByteArray(kind) == "empty")
            testsupport::writeFile(lock, QByteArray());
        else
            testsupport::makeHostileFile(lock, testsupport::HostileFile::DevZero, 0);
        more.insert(QStringLiteral("HOME"), state.dir());
        more.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        QFile::remove(started);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(run({}, state.dir()), 0);
        EXPECT_LT(took.elapsed(), 20000);
        EXPECT_TRUE(QFileInfo::exists(started));
        if (QByteArray(kind) == "empty") {
            EXPECT_FALSE(QFileInfo::exists(lock));
            EXPECT_TRUE(testsupport::readFile(config + QStringLiteral("/Pictorum/orv16.ini")).contains("[system]"));
        } else {
            EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));
        }
    }
}

} // namespace launcher_GatewickBinaryTest
using namespace launcher_GatewickBinaryTest;

// The built launcher as a user starts it: its messages reach the screen through the real message seam (watched
// through the seam's switches, the run having no one at the screen), and an album named relative to the caller's
// folder reaches the main program as an absolute path.
#include "TestSupport.h"

#include <QDir>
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
    testsupport::writeFile(bin + QStringLiteral("/pictorum"),
                           QStringLiteral("#!/bin/sh\n"
                                          "[ \"$1\" = --version ] && { echo 16.0.0.4; exit 0; }\n"
                                          "printf '%s\\n' \"$@\" > '%1'\n")
                               .arg(args)
                               .toUtf8());
    QFile::setPermissions(bin + QStringLiteral("/pictorum"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(run({QStringLiteral("site.qma")}, work), 0);
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(args)),
              QStringLiteral(",,RELATION,") + work + QStringLiteral("/site.qma\n"));
    EXPECT_TRUE(shownBoxes().isEmpty());
}

} // namespace launcher_GatewickBinaryTest
using namespace launcher_GatewickBinaryTest;

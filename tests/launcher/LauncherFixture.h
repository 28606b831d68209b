#pragma once
// A program folder and a stand-in main program for the launcher's tests. The stand-in answers "--version" with the
// text of "version.txt" beside it (or stays silent when "silent" lies there) and otherwise writes the number of
// its arguments and each argument on a line of "args.txt", then exits.
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "launcher/mdlLaunch.h"
#include "platform/Paths.h"

#include "EnvVar.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

class LauncherTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString prog;      // the program folder (with a blank in its path)
    QString binFolder; // the folder of the stand-in main program (with a blank in its path)
    QString pictorum;
    mdlLaunch::LaunchOptions options;
    testsupport::CurrentFolder startFolder; // the launcher makes the program folder the current one

    LauncherTest()
    {
        prog = state.dir() + "/program folder";
        binFolder = state.dir() + "/bin folder";
        pictorum = binFolder + "/pictorum";
        platform::setProgramFolder(prog);
        testsupport::writeFile(prog + "/oem.ini", "[OEM]\r\n[SETTING]\r\n");
        testsupport::writeFile(pictorum, "#!/bin/sh\n"
                                         "here=\"$(dirname \"$0\")\"\n"
                                         "if [ \"$1\" = --version ]; then\n"
                                         "  [ -f \"$here/silent\" ] && exec sleep 10\n"
                                         "  cat \"$here/version.txt\" 2>/dev/null\n"
                                         "  exit 0\n"
                                         "fi\n"
                                         "printf '%s\\n' \"$#\" \"$@\" > \"$here/args.txt\"\n");
        QFile::setPermissions(pictorum, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setVersion("16.0.0.4");
        options.mainProgramPath = pictorum;
        options.versionWaitMsecs = 3000;
        options.update.splashMsecs = 0;
    }
    ~LauncherTest() override
    {
        CloseDiagnosticLog();
    }

    void setVersion(const QByteArray& text) { testsupport::writeFile(binFolder + "/version.txt", text + "\n"); }

    // What the stand-in got: its arguments, or nothing when it did not run.
    std::optional<QStringList> mainProgramArguments() const
    {
        const QString path = binFolder + "/args.txt";
        if (!QFile::exists(path))
            return std::nullopt;
        QStringList lines = QString::fromUtf8(testsupport::readFile(path)).split(QLatin1Char('\n'));
        lines.removeLast();
        const int n = lines.takeFirst().toInt();
        EXPECT_EQ(n, lines.size());
        return lines;
    }
    void forgetRun() { QFile::remove(binFolder + "/args.txt"); }
};

#pragma once
// The launcher's start: it recreates its trace log, reads the branding, opens its diagnostic log when "Test.txt"
// asks for it, makes sure the main program is installed beside it and asks it for its version, keeps the program
// number in step with the default user's, takes the album of its command line, runs the update check and starts
// the main program, waiting until it has ended.
//
// The main program gets one argument of four comma-separated fields: ",,RELATION,<album>" with an album, ",,,"
// without one. It is started with an argument list, never through a shell.
#include "launcher/UpdateCheck.h"

#include <QString>
#include <QStringList>

namespace mdlLaunch {

// The branding title when "oem.ini" names none.
inline const QString kDefaultTitle = QStringLiteral("デジタル写真管理システム　Orvane");
// The launcher's own title: the title of its message boxes.
inline const QString kLauncherTitle = QStringLiteral("Gatewick");
// The main program's file name.
inline const QString kMainProgramName = QStringLiteral("pictorum");

// Major, minor and revision of the installed main program.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
    // "major.minor.revision".
    QString text() const;
};

// The state of one start.
struct LaunchState {
    QString title = kDefaultTitle; // [OEM] TITLE of "oem.ini"
    QString registrySuffix;        // [SETTING] REGISTRY of "oem.ini"
    QString mainProgramPath;
    ProgramVersion version;
    int programNo = 0;
    QString launchText;  // "" or "_,Path=" and the album
    QString albumFields; // "" or "RELATION," and the album
};

// Time limits and seams of one start; the defaults are the real ones.
struct LaunchOptions {
    QString mainProgramPath;      // "" : kMainProgramName in the launcher's own folder
    int versionWaitMsecs = 5000;  // how long the main program may take to say its version
    UpdateOptions update;
};

// The exit codes of the launcher.
constexpr int kExitDone = 0;          // the main program ran (or a setup was opened)
constexpr int kExitNoMainProgram = 1; // the main program is not installed beside the launcher

// The start procedure for the command line `commandLine` (the arguments joined by blanks). Returns the exit code
// of the launcher.
int Main(const QString& commandLine, const LaunchOptions& options = {});

// The command line of the launcher's arguments as a shell gives them: joined by blanks, an argument that names an
// existing file by a path relative to the current folder made absolute (the launcher then changes folder).
QString CommandLineOf(const QStringList& arguments);

// The version of a four-part file version text: the parts before the first and between the first and the second
// point, and the part after the third point. Parts the text lacks are 0; a text without a point gives 0.0.0.
ProgramVersion VersionFromText(const QString& fileVersion);
// Asks the main program for its file version ("--version"); 0.0.0 when it cannot be started, says nothing usable
// or has not answered within `msecs`.
ProgramVersion ReadMainProgramVersion(const QString& mainProgramPath, int msecs);

// Keeps the program number "ﾌﾟﾛｸﾞﾗﾑNo" of the settings `applicationName` in step with the default user's and
// returns the number taken (0 when it is not a number). A store that cannot be read, the user's or the default
// user's, is named in one message.
int SyncProgramNo(const QString& applicationName);

// The launch text of a command line: "_,Path=" and the album when its first comma field (the text between the first
// two double quotes when it begins with one) is an existing album file (".qma", or a general album ".qmb", which the
// desktop hands on as well); "" otherwise. Logs what it saw.
QString ParseLaunchCommand(const QString& commandLine);

// The argument of the main program for the album fields: ",,RELATION,<album>" or ",,,".
QString MainProgramArgument(const QString& albumFields);

// Runs the update check and, unless a setup was opened, starts the main program and waits until it has ended.
UpdateOutcome StartMainProgram(const LaunchState& state, const LaunchOptions& options);

} // namespace mdlLaunch

/*
 * Runs one start of the launcher. Main changes to the program folder, reads the branding from
 * oem.ini, opens the diagnostic log when asked, checks that the main program exists, asks its
 * version, syncs the program number and turns the command line into album fields. All of this
 * fills one LaunchState, which StartMainProgram hands first to the update check and then to the
 * main program.
 */
#include "launcher/mdlLaunch.h"

#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "launcher/ModuB.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <limits>

namespace mdlLaunch {

namespace {

const QString kComma = QStringLiteral(",");

// A whole number of a settings or version text; `ok` false when the text is not a number.
int wholeNumber(const QString& text, bool* ok)
{
    bool numeric = false;
    // Read as a double that must fit 16 bits: "12" gives 12, "40000" or "abc" give 0 with ok
    // false, and "3.7" is cut to 3.
    const double value = text.trimmed().toDouble(&numeric);
    *ok = numeric && value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    return *ok ? int(value) : 0;
}

int versionPart(const QString& text)
{
    bool ok = false;
    // Unlike wholeNumber, any int is taken; a non-number simply counts as 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString mainProgramPath(const LaunchOptions& options)
{
    if (!options.mainProgramPath.isEmpty())
        return options.mainProgramPath;
    return QFileInfo(platform::executablePath()).absolutePath() + QLatin1Char('/') + kMainProgramName;
}

} // namespace

QString ProgramVersion::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

ProgramVersion VersionFromText(const QString& fileVersion)
{
    ProgramVersion v;
    const QString text = fileVersion.trimmed();
    if (!text.contains(QLatin1Char('.')))
        return v;
    const QString point = QStringLiteral(".");
    v.major = versionPart(GetField(text, point, 1));
    v.minor = versionPart(GetField(text, point, 2));
    // The third part is skipped: the revision is what follows the third point.
    if (CountFields(text, point) >= 4)
        v.revision = versionPart(text.section(QLatin1Char('.'), 3));
    return v;
}

ProgramVersion ReadMainProgramVersion(const QString& mainProgramPath, int msecs)
{
    const auto output = platform::readProgramOutput(mainProgramPath, {QStringLiteral("--version")}, msecs);
    if (!output)
        return {};
    // Only the first line of the output is parsed, so text after the version does no harm.
    return VersionFromText(QString::fromUtf8(*output).section(QLatin1Char('\n'), 0, 0));
}

int SyncProgramNo(const QString& applicationName)
{
    platform::SettingsStore store(applicationName);
    bool readable = true;
    QString why;
    const QString current = store.read(kSystemSection, kProgramNoValue, QString(), &readable, &why);
    QString whyDefault;
    const QString byDefault =
        ModuB::ReadRegistryValue(applicationName, kSystemSection, kProgramNoValue, QString(), &whyDefault);
    // A store that cannot be read (a FIFO, a device or a folder at its name), the user's or the default user's, is
    // named in one message; the launch goes on with the defaults.
    QStringList unreadable;
    if (!readable && !why.isEmpty())
        unreadable << why;
    if (!whyDefault.isEmpty())
        unreadable << whyDefault;
    if (!unreadable.isEmpty())
        MsgBox(RegistryFaultText(unreadable.join(QStringLiteral("\r\n"))), MB::OKOnly | MB::Exclamation,
               QStringLiteral("確認"));
    QString taken = current;
    // The default user's number wins whenever the two differ; it is written back only when
    // non-empty, so an empty default makes this start use 0 while the user's value stays.
    if (byDefault != current) {
        taken = byDefault;
        if (!byDefault.isEmpty())
            store.write(kSystemSection, kProgramNoValue, byDefault);
    }
    bool ok = false;
    return wholeNumber(taken, &ok);
}

QString ParseLaunchCommand(const QString& commandLine)
{
    WriteDiagnosticLog(QStringLiteral(", Command = ") + commandLine);
    if (commandLine.isEmpty())
        return QString();
    QString text = commandLine;
    // For a quoted start only the text between the first two quotes is kept: "C:/a b/x.qma",more
    // yields C:/a b/x.qma.
    if (text.startsWith(QLatin1Char('"')))
        text = text.section(QLatin1Char('"'), 1, 1);
    const QString field = GetField(text, kComma, 1);
    // Only the bare command "fconfig" ends here, before the association is logged.
    if (commandLine == QLatin1String("fconfig"))
        return QString();
    WriteDiagnosticLog(QStringLiteral(", コマンド = 関連付け:") + field);
    // The last four characters decide in any case: "Trip.QMB" counts, "Trip.qmab" does not, and
    // the file must also exist.
    const QString extension = field.right(4);
    const bool album = extension.compare(QLatin1String(".qma"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String(".qmb"), Qt::CaseInsensitive) == 0;
    if (album && FileExists(field))
        return QStringLiteral("_,Path=") + field;
    return QString();
}

QString CommandLineOf(const QStringList& arguments)
{
    QStringList words;
    for (const QString& argument : arguments) {
        const QFileInfo file(argument);
        // Only an existing file named by a relative path becomes absolute; words, absolute paths
        // and missing files pass unchanged.
        words << (!argument.isEmpty() && file.isRelative() && file.isFile() ? file.absoluteFilePath() : argument);
    }
    return words.join(QLatin1Char(' '));
}

QString MainProgramArgument(const QString& albumFields)
{
    // An empty text gives ",,," and "RELATION,C:/a.qma" gives ",,RELATION,C:/a.qma", so there are
    // always four fields.
    return kComma + (albumFields.isEmpty() ? QStringLiteral(",,") : kComma + albumFields);
}

UpdateOutcome StartMainProgram(const LaunchState& state, const LaunchOptions& options)
{
    const QString argument = MainProgramArgument(state.albumFields);
    // When the check opened a setup, the main program is not started at all.
    if (CheckAutoUpdate(state.version.text(), state.title, state.registrySuffix, options.update)
        == UpdateOutcome::SetupOpened)
        return UpdateOutcome::SetupOpened;
    WriteDiagnosticLog(QStringLiteral(", 通常起動(") + QString::number(state.programNo) + QLatin1Char(')'));
    WriteDiagnosticLog(QStringLiteral(", Main起動(") + state.mainProgramPath + QLatin1Char(' ') + argument
                       + QLatin1Char(')'));
    ModuB::Shell_WT(state.mainProgramPath, {argument});
    return UpdateOutcome::StartMainProgram;
}

int Main(const QString& commandLine, const LaunchOptions& options)
{
    setApplicationTitle(kLauncherTitle);
    ModuB::WriteTraceLog(QString());
    // From here on, relative names resolve against the program folder, which is why CommandLineOf
    // made album paths absolute beforehand.
    ModuB::ChangeToAppFolder();

    // Branding: only the INI form of "oem.ini" is read here.
    LaunchState state;
    QString folder = platform::programFolder();
    const QString oemIni = ModuB::path_no_en(folder) + QStringLiteral("/oem.ini");
    state.title = ReadIniString(QStringLiteral("OEM"), QStringLiteral("TITLE"), kDefaultTitle, oemIni);
    state.registrySuffix = ReadIniString(QStringLiteral("SETTING"), QStringLiteral("REGISTRY"), QString(), oemIni);
    const QString logFolder = DiagnosticLogFolder(state.registrySuffix, QStringLiteral("Launch"));
    ModuB::setErrLogFolder(logFolder);

    // Only a Test.txt in the program folder opens the diagnostic log, after its folder has been
    // derived from the branding's registry suffix.
    if (FileExists(folder + QStringLiteral("/Test.txt")))
        StartDiagnosticLog(logFolder, QStringLiteral("ORLaunch_"), QStringLiteral("ORLaunch__yymmdd-hhmmss.log"));

    state.mainProgramPath = mainProgramPath(options);
    if (!FileExists(state.mainProgramPath)) {
        MsgBox(state.title + QStringLiteral("メインプログラムが存在しません"), MB::OKOnly);
        CloseDiagnosticLog();
        return kExitNoMainProgram;
    }
    // A version that cannot be read stays 0.0.0, and the start goes on with it.
    state.version = ReadMainProgramVersion(state.mainProgramPath, options.versionWaitMsecs);
    WriteDiagnosticLog(QStringLiteral(", Ver = ") + state.version.text());

    state.programNo = SyncProgramNo(RegistryAppName(state.registrySuffix));
    WriteDiagnosticLog(QStringLiteral(", ﾌﾟﾛｸﾞﾗﾑNo = ") + QString::number(state.programNo));

    state.launchText = ParseLaunchCommand(commandLine);
    WriteDiagnosticLog(QStringLiteral(", 起動 = ") + state.launchText);
    const QString album = ModuB::GetParamValue(state.launchText, QStringLiteral("Path"), kComma);
    // The album path is taken back out of the launch text; without one the fields stay empty and
    // the main program gets ",,,".
    state.albumFields = album.isEmpty() ? QString() : QStringLiteral("RELATION,") + album;

    WriteDiagnosticLog(QStringLiteral(", 起動処理"));
    // Both ways exit with kExitDone; only the way that started the main program logs the closing
    // line.
    if (StartMainProgram(state, options) == UpdateOutcome::SetupOpened) {
        CloseDiagnosticLog();
        return kExitDone;
    }
    WriteDiagnosticLog(QStringLiteral(", 結果ﾌｧｲﾙ書込みClose"));
    CloseDiagnosticLog();
    return kExitDone;
}

} // namespace mdlLaunch

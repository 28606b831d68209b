/*
 * Implements the launcher's two logs and a few thin services: trace lines in CP932 with CRLF
 * endings, error lines appended in a folder that can be overridden, a settings reader with a size
 * limit, and forwards to common helpers for starting programs and making folders. The override set
 * by setErrLogFolder is process-wide state that every later ErrLogFolder call returns.
 */
#include "launcher/ModuB.h"

#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>

namespace ModuB {

namespace {
QString& errLogFolderOverride()
{
    // Function-local static, so the override exists on first use and stays empty until
    // setErrLogFolder is called.
    static QString s;
    return s;
}

// Counted in CP932 bytes, not characters. A value of 128 double-byte characters is 256 bytes,
// which no longer fits and gives the default.
constexpr int kRegistryBufferBytes = 256;
} // namespace

QString TraceLogFolder()
{
    return platform::tempFolderFromEnvironment(QuillonFolderPath(platform::userDataLocation(), kProgramDataName));
}

void WriteTraceLog(const QString& text)
{
    QString folder = TraceLogFolder();
    // Trims the folder in place; a folder that trims to nothing means no log is written at all.
    folder = path_no_en(folder);
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + kTraceLogName;
    const QByteArray line = platform::toCp932(GeneralDateText(Now()) + QLatin1Char(':') + text + QStringLiteral("\r\n"));
    // Even the fresh file's single line carries the date and the colon, just with empty text
    // behind them.
    if (text.isEmpty()) {
        // A new file put in place whole; never through a link.
        platform::SaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(line) == line.size())
            file.commit();
        return;
    }
    QFile file(path);
    // Opening or writing failures are dropped without a trace, as the header promises.
    if (platform::openAppending(file))
        file.write(line);
}

QString ErrLogFolder()
{
    // A set override wins over the folder derived from the branding.
    if (!errLogFolderOverride().isEmpty())
        return errLogFolderOverride();
    return DiagnosticLogFolder(QString(), QStringLiteral("Launch"));
}

void setErrLogFolder(const QString& folder)
{
    errLogFolderOverride() = folder;
}

QString ErrLogLine(const QDateTime& when, int number, const QString& description, const QString& routineName,
                   const QString& info)
{
    return when.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) + QLatin1Char(' ') + description + QLatin1Char('[')
        + QString::number(number) + QStringLiteral("] (Func=") + routineName + QStringLiteral(") (Info=") + info
        + QLatin1Char(')');
}

void WriteErrLog(int number, const QString& description, const QString& routineName, const QString& info)
{
    const QString folder = ErrLogFolder();
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + kErrLogName);
    const QByteArray line =
        platform::toCp932(ErrLogLine(Now(), number, description, routineName, info) + QStringLiteral("\r\n"));
    QString error;
    // Failures here are told to the user in a message box, since the error log itself cannot
    // record them.
    if (!platform::openAppending(file, false, &error))
        MsgBox(QStringLiteral("エラー処理が失敗しました。-") + error, MB::OKOnly);
    else if (file.write(line) != line.size() || !file.flush())
        MsgBox(QStringLiteral("エラー処理が失敗しました。-") + file.errorString(), MB::OKOnly);
}

bool ChangeToAppFolder()
{
    return QDir::setCurrent(platform::programFolder());
}

QString ReadRegistryValue(const QString& applicationName, const QString& section, const QString& valueName,
                          const QString& defaultValue, QString* why)
{
    const platform::SettingsStore store = platform::SettingsStore::defaultUser(applicationName);
    // A store that does not read whole still gives the values that read; only a store that cannot be read says why.
    QString unreadable;
    // The read passes an empty default; `unreadable` is set only when the store as a whole cannot
    // be read.
    QString value = store.read(section, valueName, QString(), nullptr, &unreadable);
    if (!unreadable.isEmpty()) {
        if (why)
            *why = unreadable;
        return defaultValue;
    }
    // A missing value and one of 256 CP932 bytes or more both fall back to `defaultValue`.
    if (!store.contains(section, valueName) || platform::toCp932(value).size() >= kRegistryBufferBytes)
        return defaultValue;
    const qsizetype nul = value.indexOf(QChar(0));
    // Only the part before the first NUL is kept.
    if (nul >= 0)
        value.truncate(nul);
    return value;
}

int Shell_WT(const QString& program, const QStringList& arguments)
{
    // Forwards to the common Shell_WT with no extra argument and the 100 ms poll interval.
    return ::Shell_WT(program, arguments, nullptr, kShellPollMsecs);
}

int CreatePathFolders(const QString& path)
{
    return CreateFolderChain(path);
}

} // namespace ModuB

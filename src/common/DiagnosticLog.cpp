/*
 * Keeps at most one diagnostic log open at a time, held in a function-local static file pointer
 * together with Glob().LogFileNo. OpenDiagnosticLog closes any earlier log, then installs the new
 * file and sets LogFileNo to 1. WriteDiagnosticLog writes only while both are set, and
 * CloseDiagnosticLog clears both. StartDiagnosticLog is the usual way in: it announces the folder,
 * builds a timestamped file name and writes the first line.
 */
#include "common/DiagnosticLog.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <memory>

namespace {
std::unique_ptr<QFile>& logFile()
{
    // The one open log; resetting the pointer closes the file.
    static std::unique_ptr<QFile> f;
    return f;
}
} // namespace

QString DiagnosticLogFolder(const QString& registrySuffix, const QString& part)
{
    return platform::userLogLocation() + QStringLiteral("/Quillon/Orvane") + QString::number(PICTORUM_VERSION_MAJOR)
        + registrySuffix + QLatin1Char('/') + part;
}

bool StartDiagnosticLog(const QString& folder, const QString& filePrefix, const QString& announcedName)
{
    MsgBox(QStringLiteral("「") + QDir::toNativeSeparators(folder) + QStringLiteral("」\r")
               + QStringLiteral("フォルダにLOGファイルを作成します。(") + announcedName + QLatin1Char(')'),
           MB::OKOnly);
    CreateFullPathFolder(folder);
    if (MsgBox(QStringLiteral("フォルダを開きますか？"), MB::YesNo | MB::Information, QStringLiteral("確認"))
        == MsgResult::Yes)
        OpenExplorer(folder);
    const QDateTime now = Now();
    // For example, prefix "Main" at 9:05:07 on 3 April 2024 gives "Main240403-090507.log".
    const QString path = folder + QLatin1Char('/') + filePrefix + now.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-')
        + now.toString(QStringLiteral("hhmmss")) + QStringLiteral(".log");
    if (!OpenDiagnosticLog(path))
        return false;
    WriteDiagnosticLog(QStringLiteral(", ログ記録開始"));
    return true;
}

bool OpenDiagnosticLog(const QString& path)
{
    // Closing first means a second open replaces the earlier log instead of leaving it open.
    CloseDiagnosticLog();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto f = std::make_unique<QFile>(path);
    if (!platform::openAppending(*f, true))
        return false;
    logFile() = std::move(f);
    Glob().LogFileNo = 1;
    return true;
}

QString DiagnosticSeconds(qint64 msecs)
{
    // 1250 ms gives 12500.5 before flooring, so 1.25, printed "1.2500" and trimmed to "1.25"; 2000
    // ms gives "2.0000", then "2.", then "2".
    const double seconds = std::floor(double(msecs) / 1000.0 * 10000.0 + 0.5) / 10000.0;
    QString text = QString::number(seconds, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void WriteDiagnosticLog(const QString& text)
{
    // A line is written only when LogFileNo is positive and a file is open.
    if (Glob().LogFileNo <= 0 || !logFile())
        return;
    const QString line = Now().toString(QStringLiteral("hh:mm:ss")) + text + QStringLiteral("\r\n");
    // Each line is encoded as CP932 and flushed at once, so the file holds every line written so
    // far.
    logFile()->write(platform::toCp932(line));
    logFile()->flush();
}

void CloseDiagnosticLog()
{
    logFile().reset();
    Glob().LogFileNo = 0;
}

QString DiagnosticLogPath()
{
    return logFile() ? logFile()->fileName() : QString();
}

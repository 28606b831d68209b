#include "common/DiagnosticLog.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {
std::unique_ptr<QFile>& logFile()
{
    static std::unique_ptr<QFile> f;
    return f;
}
} // namespace

bool OpenDiagnosticLog(const QString& path)
{
    CloseDiagnosticLog();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    logFile() = std::move(f);
    Glob().LogFileNo = 1;
    return true;
}

void WriteDiagnosticLog(const QString& text)
{
    if (Glob().LogFileNo <= 0 || !logFile())
        return;
    const QString line = Now().toString(QStringLiteral("hh:mm:ss")) + text + QStringLiteral("\r\n");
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

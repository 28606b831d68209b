#include "platform/Process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

OutsideProcess::OutsideProcess() = default;

OutsideProcess::~OutsideProcess()
{
    if (m_proc && m_proc->state() != QProcess::NotRunning) {
        // The outside program goes on by itself; we only stop watching it. Deleting a running QProcess would
        // kill the program, so the object lives until the program has ended.
        QProcess* proc = m_proc.release();
        QObject::connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
    }
}

bool OutsideProcess::start(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return start(OutsideLaunch{program, arguments, workingFolder, {}});
}

bool OutsideProcess::start(const OutsideLaunch& launch)
{
    m_proc = std::make_unique<QProcess>();
    m_proc->setProgram(launch.program);
    m_proc->setArguments(launch.arguments);
    m_proc->setProcessChannelMode(QProcess::ForwardedChannels);
    if (!launch.workingFolder.isEmpty())
        m_proc->setWorkingDirectory(launch.workingFolder);
    if (!launch.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : launch.environment)
            environment.insert(name, value);
        m_proc->setProcessEnvironment(environment);
    }
    m_proc->start();
    if (!m_proc->waitForStarted(10000)) {
        m_error = m_proc->errorString();
        m_proc.reset();
        return false;
    }
    m_error.clear();
    return true;
}

bool OutsideProcess::isRunning() const
{
    if (!m_proc)
        return false;
    if (m_proc->state() == QProcess::NotRunning)
        return false;
    // Let Qt notice an end that happened since the last event processing.
    m_proc->waitForFinished(0);
    return m_proc->state() != QProcess::NotRunning;
}

bool OutsideProcess::waitForEnd(int msecs)
{
    if (!m_proc)
        return true;
    if (m_proc->state() == QProcess::NotRunning)
        return true;
    m_proc->waitForFinished(msecs);
    return m_proc->state() == QProcess::NotRunning;
}

int OutsideProcess::exitCode() const
{
    if (!m_proc || m_proc->state() != QProcess::NotRunning)
        return -1;
    if (m_proc->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_proc->exitCode();
}

void OutsideProcess::kill()
{
    if (m_proc && m_proc->state() != QProcess::NotRunning) {
        m_proc->kill();
        m_proc->waitForFinished(3000);
    }
}

int runAndWait(const QString& program, const QStringList& arguments, int pollMsecs,
               const std::function<bool()>& onPoll, QString* errorText)
{
    OutsideProcess p;
    if (!p.start(program, arguments)) {
        if (errorText)
            *errorText = p.errorText();
        return -1;
    }
    while (!p.waitForEnd(pollMsecs)) {
        if (onPoll && !onPoll())
            return -1;
    }
    return p.exitCode();
}

std::optional<QByteArray> readProgramOutput(const QString& program, const QStringList& arguments, int msecs)
{
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(arguments);
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start();
    if (!proc.waitForStarted(msecs))
        return std::nullopt;
    if (!proc.waitForFinished(msecs)) {
        proc.kill();
        proc.waitForFinished(3000);
        return std::nullopt;
    }
    if (proc.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return proc.readAllStandardOutput();
}

bool openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool exploreFolder(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace platform

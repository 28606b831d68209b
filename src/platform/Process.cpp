/*
 * Starts and watches outside programs through QProcess, and opens documents, folders and addresses
 * through the desktop's opener. OutsideProcess owns one QProcess from its start until its own
 * destruction, when a program still running is left to run on. runAndWait builds on
 * OutsideProcess, and openDocument and exploreFolder both end in openAddress, which reports late
 * failures from the finished signal.
 */
#include "platform/Process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

// Why a program did not start, in the user's words (never the system call's).
QString startFailureText(const QString& program)
{
    const QFileInfo file(program);
    const QString name = file.fileName().isEmpty() ? program : file.fileName();
    // Only an absolute path can be checked for existence or rights; a bare name is searched for by
    // the system, so it gets the general message.
    if (file.isAbsolute() && !file.exists())
        return name + QStringLiteral(" が存在しません。");
    if (file.isAbsolute() && (!file.isFile() || !file.isExecutable()))
        return name + QStringLiteral(" を実行できません。(実行の許可がありません)");
    return name + QStringLiteral(" を起動できません。");
}

} // namespace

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
    // The program writes straight to our own output and error, so nothing accumulates in the
    // QProcess to be read.
    m_proc->setProcessChannelMode(QProcess::ForwardedChannels);
    if (!launch.workingFolder.isEmpty())
        m_proc->setWorkingDirectory(launch.workingFolder);
    if (!launch.environment.isEmpty()) {
        // The system environment is the base, so only the names given are replaced or added.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : launch.environment)
            environment.insert(name, value);
        m_proc->setProcessEnvironment(environment);
    }
    m_proc->start();
    if (!m_proc->waitForStarted(10000)) {
        m_error = startFailureText(launch.program);
        // Dropping the failed QProcess makes isRunning false and exitCode -1 afterwards.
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
    // A process never started counts as ended.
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
        // The short wait lets the state turn NotRunning before the caller asks again.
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
    // Separate channels keep the error output out of the bytes returned, and the empty input gives
    // a program that reads its input an end instead of a wait.
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start();
    if (!proc.waitForStarted(msecs))
        return std::nullopt;
    // msecs bounds the start and the run separately, so the whole call may take up to twice msecs,
    // plus 3 seconds after a kill.
    if (!proc.waitForFinished(msecs)) {
        proc.kill();
        proc.waitForFinished(3000);
        return std::nullopt;
    }
    if (proc.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return proc.readAllStandardOutput();
}

bool openAddress(const QUrl& url, OpenFailed failed)
{
    // Runs failed when it is set and yields false, so `x || fail()` returns true, or runs failed
    // and returns false.
    const auto fail = [&failed] {
        if (failed)
            failed();
        return false;
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url) || fail();
    auto* process = new QProcess;
    process->setProgram(opener);
    // The fully encoded URL is a single argument, so spaces or shell characters in it are never
    // split or interpreted.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The opener's end is seen by the event loop, however long it takes; the process object lives until then.
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                             failed();
                     });
    process->start();
    if (!process->waitForStarted(kOpenerStartMsecs)) {
        // Disconnecting first keeps the finished handler from running failed as well, so failed
        // runs once, through fail().
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        delete process;
        return fail();
    }
    return true;
}

bool openDocument(const QString& path, OpenFailed failed)
{
    // A relative path is made absolute against the current working folder before it becomes a file
    // URL.
    return openAddress(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), std::move(failed));
}

bool exploreFolder(const QString& path, OpenFailed failed)
{
    return openAddress(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), std::move(failed));
}

} // namespace platform

/*
 * Starts outside programs and watches them end without blocking the windows. ProgramWait polls its
 * process on a precise timer and emits ended() once; abandon() hands a process still running to a
 * keeper that holds it until it ends. Shell_WT instead waits in a loop that handles events between
 * short waits on the process. The openers pass a failure callback to the platform call, which
 * shows a message naming what could not be opened.
 */
#include "common/ProgramWait.h"

#include "common/MessageSeam.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <vector>

namespace {
// Programs whose wait was given up: their process objects are kept until the programs end, because destroying a
// process object that still runs would end the program with it. Never destroyed, so programs that outlive this
// program are left alone too.
class AbandonedPrograms : public QObject {
public:
    static void keep(std::unique_ptr<platform::OutsideProcess> process)
    {
        // Created on the first keep and never deleted; each keep restarts its timer, even while it
        // is already running.
        static AbandonedPrograms* keeper = new AbandonedPrograms;
        keeper->m_programs.push_back(std::move(process));
        keeper->m_timer.start();
    }

private:
    AbandonedPrograms()
    {
        // Looks once a second; the timer stops once the list is empty, so no ticks remain while
        // nothing is kept.
        m_timer.setInterval(1000);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A process object is destroyed only here, after its program is seen no longer
            // running.
            std::erase_if(m_programs, [](const auto& p) { return !p->isRunning(); });
            if (m_programs.empty())
                m_timer.stop();
        });
    }

    std::vector<std::unique_ptr<platform::OutsideProcess>> m_programs;
    QTimer m_timer;
};
} // namespace

ProgramWait::ProgramWait(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kDefaultInterval);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ProgramWait::poll);
}

ProgramWait::~ProgramWait()
{
    abandon();
}

bool ProgramWait::start(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return start(platform::OutsideLaunch{program, arguments, workingFolder, {}});
}

bool ProgramWait::start(const platform::OutsideLaunch& launch)
{
    // A program already watched is abandoned first, so a new start never kills it.
    abandon();
    m_ended = false;
    m_exitCode = -1;
    m_process = std::make_unique<platform::OutsideProcess>();
    if (!m_process->start(launch)) {
        m_error = m_process->errorText();
        // No process is kept after a failed start, so isWaiting() is false and poll() does
        // nothing; the old error text is replaced.
        m_process.reset();
        return false;
    }
    m_error.clear();
    m_timer->start();
    return true;
}

bool ProgramWait::isWaiting() const
{
    return m_process && !m_ended;
}

void ProgramWait::abandon()
{
    m_timer->stop();
    // Only a program still running is handed over; an ended one is destroyed by the reset below.
    // After the move, the reset does nothing.
    if (m_process && !m_ended && m_process->isRunning())
        AbandonedPrograms::keep(std::move(m_process));
    m_process.reset();
}

void ProgramWait::poll()
{
    // A poll after the end or after abandon() returns at once, so ended() is emitted at most once
    // per start.
    if (!m_process || m_ended)
        return;
    if (m_process->isRunning())
        return;
    // The timer is stopped before the signal, so a slot that calls start() again keeps the new
    // program's timer running.
    m_timer->stop();
    m_ended = true;
    m_exitCode = m_process->exitCode();
    emit ended(m_exitCode);
}

// ---- waiting in a loop --------------------------------------------------------------------------------------

namespace {
// The error number the start failure is reported with: 53 when the program file is not there, 5 otherwise.
int startErrorNumber(const QString& program)
{
    // A name with a slash is looked up as a path; a bare name is searched for as an executable on
    // the search path.
    const bool found = program.contains(QLatin1Char('/')) ? QFileInfo::exists(program)
                                                          : !QStandardPaths::findExecutable(program).isEmpty();
    return found ? 5 : 53;
}
} // namespace

int Shell_WT(const QString& program, const QStringList& arguments, int* exitCode, int pollMsecs)
{
    return Shell_WT(platform::OutsideLaunch{program, arguments, QString(), {}}, exitCode, pollMsecs);
}

int Shell_WT(const platform::OutsideLaunch& launch, int* exitCode, int pollMsecs)
{
    platform::OutsideProcess process;
    if (!process.start(launch)) {
        MsgBox(process.errorText() + QLatin1Char(' ') + QString::number(startErrorNumber(launch.program))
               + QStringLiteral(" (Shell_WT)"));
        return -1;
    }
    // Between looks at the process the events are handled; the wait on the process itself keeps the loop from
    // spinning a processor.
    while (process.isRunning()) {
        QCoreApplication::processEvents();
        // Blocks for at most pollMsecs, or less if the program ends sooner.
        process.waitForEnd(pollMsecs);
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return 0;
}

namespace {
QString openerFailedText(const QString& what, const QString& why)
{
    return QStringLiteral("「") + what + QStringLiteral("」を開けません。\r\n") + why;
}

void sayOpenerFailed(const QString& text)
{
    MsgBox(text, MB::OKOnly | MB::Exclamation);
}
} // namespace

QString OpenerFailedText(const QString& path, bool folder)
{
    return openerFailedText(
        QDir::toNativeSeparators(path),
        folder ? QStringLiteral("フォルダを表示するプログラム（ファイルマネージャー）が見つからないか、起動できませんでした。")
               : QStringLiteral("このファイルを開くプログラムが見つからないか、起動できませんでした。"));
}

bool OpenExplorer(const QString& path)
{
    const QString folder = path.isEmpty() ? QDir::homePath() : path;
    // The folder is captured by value because the failure callback may run after this call has
    // returned.
    return platform::exploreFolder(folder, [folder] { sayOpenerFailed(OpenerFailedText(folder, true)); });
}

bool OpenDocument(const QString& path)
{
    return platform::openDocument(path, [path] { sayOpenerFailed(OpenerFailedText(path, false)); });
}

bool OpenWebAddress(const QUrl& url)
{
    // The message is built here so that the callback only has to show it.
    const QString text = openerFailedText(
        url.toDisplayString(), QStringLiteral("このページを開くプログラム（ブラウザー）が見つからないか、起動できませんでした。"));
    return platform::openAddress(url, [text] { sayOpenerFailed(text); });
}

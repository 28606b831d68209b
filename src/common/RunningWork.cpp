/*
 * Keeps a static stack of live RunningWork objects, pushed by the constructors and removed by the
 * destructor. The window hooks run when that stack goes from empty to non-empty and back. An
 * agreed stop on any operation sets a shared flag, cleared when the first operation starts and
 * handed to ended() when the last ends. Each object may pass its stop on to a ProgressState, held
 * by QPointer so a deleted state is skipped.
 */
#include "common/RunningWork.h"

#include "common/ProgressState.h"

#include <utility>

namespace {

QList<RunningWork*>& runningWork()
{
    static QList<RunningWork*> list;
    return list;
}

RunningWork::WindowHooks& windowHooks()
{
    static RunningWork::WindowHooks hooks;
    return hooks;
}

// A stop agreed to since the first of the operations running started.
bool& stopAgreedMeanwhile()
{
    static bool agreed = false;
    return agreed;
}

} // namespace

RunningWork::RunningWork(const QString& operation, WorkSite where) : m_operation(operation), m_where(where)
{
    enter();
}

RunningWork::RunningWork(ProgressState& progress, WorkSite where) : m_where(where), m_progress(&progress)
{
    enter();
    // A progress state that already holds an agreed stop makes this operation start stopped.
    if (progress.stopAgreed())
        m_stopAgreed = true;
}

void RunningWork::enter()
{
    const bool first = runningWork().isEmpty();
    runningWork().append(this);
    if (first) {
        // Clears a flag left from an earlier run of operations.
        stopAgreedMeanwhile() = false;
        if (windowHooks().started)
            windowHooks().started();
    }
}

RunningWork::~RunningWork()
{
    // Objects need not end in reverse order of starting; this is removed wherever it stands.
    runningWork().removeAll(this);
    if (runningWork().isEmpty() && windowHooks().ended)
        windowHooks().ended(std::exchange(stopAgreedMeanwhile(), false));
}

QString RunningWork::startedAt() const
{
    return QString::fromUtf8(m_where.file) + QLatin1Char(':') + QString::number(m_where.line);
}

void RunningWork::setWindowHooks(WindowHooks hooks)
{
    windowHooks() = std::move(hooks);
}

QString RunningWork::operation() const
{
    // A name of blanks only counts as none.
    if (!m_operation.trimmed().isEmpty())
        return m_operation;
    return m_progress ? m_progress->operation() : QString();
}

void RunningWork::follow(ProgressState* progress)
{
    m_progress = progress;
    // A stop agreed before the progress state was attached reaches it now.
    if (m_stopAgreed && progress)
        progress->requestAgreedStop();
}

void RunningWork::requestAgreedStop()
{
    m_stopAgreed = true;
    stopAgreedMeanwhile() = true;
    if (m_progress)
        m_progress->requestAgreedStop();
}

QList<RunningWork*> RunningWork::running()
{
    return runningWork();
}

QString RunningWork::runningOperation()
{
    // Outermost first, so the first entry with a name wins.
    for (const RunningWork* work : runningWork()) {
        const QString name = work->operation().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

void RunningWork::stopAll()
{
    // A stop may end an operation's loop only later, on its own stack: the list stays as it is here.
    const QList<RunningWork*> all = runningWork();
    for (RunningWork* work : all)
        work->requestAgreedStop();
}

QString WorkStoppedText(const QString& operation, const QString& notMade)
{
    return QStringLiteral("「") + operation + QStringLiteral("」を中止しました。\r") + notMade;
}

#include "common/RunningWork.h"

#include "common/ProgressState.h"

namespace {

QList<RunningWork*>& runningWork()
{
    static QList<RunningWork*> list;
    return list;
}

} // namespace

RunningWork::RunningWork(const QString& operation) : m_operation(operation)
{
    runningWork().append(this);
}

RunningWork::RunningWork(ProgressState& progress) : m_progress(&progress)
{
    runningWork().append(this);
    if (progress.stopAgreed())
        m_stopAgreed = true;
}

RunningWork::~RunningWork()
{
    runningWork().removeAll(this);
}

QString RunningWork::operation() const
{
    if (!m_operation.trimmed().isEmpty())
        return m_operation;
    return m_progress ? m_progress->operation() : QString();
}

void RunningWork::follow(ProgressState* progress)
{
    m_progress = progress;
    if (m_stopAgreed && progress)
        progress->requestAgreedStop();
}

void RunningWork::requestAgreedStop()
{
    m_stopAgreed = true;
    if (m_progress)
        m_progress->requestAgreedStop();
}

QList<RunningWork*> RunningWork::running()
{
    return runningWork();
}

QString RunningWork::runningOperation()
{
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

/*
 * Keeps what a long operation shows and whether a stop was asked for. changed() fires only when a
 * shown value really differs, and stopRequestedChanged() only when the stop flag flips.
 * keepGoing() limits yields to the event loop by the time since the last one. yieldNow() puts the
 * state on a static stack and runs processEvents inside a RunningWork, so window actions see the
 * operation as running. StopConfirmed turns a pending stop into a decision, asking the user unless
 * the stop was agreed elsewhere.
 */
#include "common/ProgressState.h"

#include "common/MessageSeam.h"
#include "common/RunningWork.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Shared by every instance, innermost yield last; a handler that yields again while inside
// processEvents pushes a further entry.
QList<ProgressState*>& yieldingStates()
{
    static QList<ProgressState*> states;
    return states;
}

} // namespace

ProgressState::ProgressState(QObject* parent)
    : QObject(parent)
{
}

ProgressState::~ProgressState()
{
    // A state destroyed while still listed must not leave a dangling pointer in yielding().
    yieldingStates().removeAll(this);
}

void ProgressState::setOperation(const QString& text)
{
    if (text == m_operation)
        return;
    m_operation = text;
    emit changed();
}

void ProgressState::setItem(const QString& text)
{
    if (text == m_item)
        return;
    m_item = text;
    emit changed();
}

void ProgressState::setMaximum(int maximum)
{
    maximum = std::max(0, maximum);
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    // Value follows a lower maximum, e.g. value 80 with new maximum 50 becomes 50; one changed()
    // covers both.
    m_value = std::clamp(m_value, 0, m_maximum);
    emit changed();
}

void ProgressState::setValue(int value)
{
    value = std::clamp(value, 0, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

void ProgressState::step(const QString& item, int value)
{
    // Compared before overwriting, so one signal covers a change of item, value or both.
    const bool sameItem = item == m_item;
    m_item = item;
    const int before = m_value;
    m_value = std::clamp(value, 0, m_maximum);
    if (!sameItem || before != m_value)
        emit changed();
}

void ProgressState::requestStop()
{
    if (m_stop)
        return;
    m_stop = true;
    emit stopRequestedChanged(true);
}

void ProgressState::requestAgreedStop()
{
    m_stopAgreed = true;
    requestStop();
}

void ProgressState::clearStopRequest()
{
    m_stopAgreed = false;
    if (!m_stop)
        return;
    m_stop = false;
    emit stopRequestedChanged(false);
}

void ProgressState::reset()
{
    m_operation.clear();
    m_item.clear();
    m_maximum = 100;
    m_value = 0;
    const bool wasStopped = m_stop;
    m_stop = false;
    m_stopAgreed = false;
    // An invalid timer makes the next keepGoing() yield at once.
    m_sinceYield.invalidate();
    emit changed();
    if (wasStopped)
        emit stopRequestedChanged(false);
}

bool ProgressState::keepGoing()
{
    // Never yielded or just reset: yields on the first call; afterwards at most once every
    // m_yieldMsecs (30 by default).
    if (!m_sinceYield.isValid() || m_sinceYield.elapsed() >= m_yieldMsecs)
        yieldNow();
    return !m_stop;
}

void ProgressState::yieldNow()
{
    yieldingStates().append(this);
    {
        // Whatever the window does now runs in the middle of this operation.
        RunningWork work(*this);
        QCoreApplication::processEvents();
    }
    // Removes the last occurrence, so a nested yield of the same state leaves the outer entry in
    // place, where removeAll would drop both.
    yieldingStates().removeAt(yieldingStates().lastIndexOf(this));
    m_sinceYield.start();
}

QList<ProgressState*> ProgressState::yielding()
{
    return yieldingStates();
}

bool StopConfirmed(ProgressState& progress)
{
    if (!progress.stopRequested())
        return false;
    if (progress.stopAgreed())
        return true;
    // Only Yes confirms; any other answer withdraws the request so later polls go on.
    if (MsgBox(QStringLiteral("中止してもよろしいですか？"), MB::Information | MB::YesNo, QStringLiteral("確認"))
        == MsgResult::Yes)
        return true;
    progress.clearStopRequest();
    return false;
}

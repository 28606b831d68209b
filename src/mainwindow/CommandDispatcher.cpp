/*
 * Keeps a table from key to entry and three pane slots. dispatch runs the before-hook, then the
 * key's action, or, when there is none, forwards the key to the active pane if canForward agrees.
 */
#include "mainwindow/CommandDispatcher.h"

#include "common/CommandTrace.h"

void CommandDispatcher::setAction(const QString& key, Action action)
{
    // operator[] inserts a default entry for a new key, so an entry left with neither an action
    // nor a forward is removed again; the table holds only keys that do something.
    Entry& e = m_table[key];
    e.action = std::move(action);
    if (!e.action && !e.forward)
        m_table.remove(key);
}

void CommandDispatcher::setForward(const QString& key, PaneSet panes)
{
    Entry& e = m_table[key];
    e.forward = panes;
    if (!e.action && !e.forward)
        m_table.remove(key);
}

void CommandDispatcher::installForwarding()
{
    for (const QString& key : DispatchForwardKeys())
        setForward(key, DispatchForwardPanes(key));
}

bool CommandDispatcher::isAvailable(const QString& key) const
{
    const auto it = m_table.constFind(key);
    if (it == m_table.constEnd())
        return false;
    return it->action || canForward(key, it->forward);
}

bool CommandDispatcher::canForward(const QString& key, PaneSet panes) const
{
    // Forwarding needs an active pane whose bit is in the set, a command and a carriesOut that
    // accepts the key; a pane slot that was never set fails here.
    if (!m_activePane || !(panes & PaneBit(*m_activePane)))
        return false;
    const PaneEntry& pane = m_panes[size_t(*m_activePane)];
    return pane.command && pane.carriesOut && pane.carriesOut(key);
}

void CommandDispatcher::setPaneCommand(Pane pane, PaneCommand command, PaneCarriesOut carriesOut)
{
    m_panes[size_t(pane)] = {std::move(command), std::move(carriesOut)};
}

bool CommandDispatcher::dispatch(const QString& key)
{
    if (m_before)
        m_before(key);
    const auto it = m_table.constFind(key);
    if (it == m_table.constEnd())
        return false;
    // Copy: the action may change the table (or destroy the window that owns it).
    const Entry entry = *it;
    if (entry.action) {
        if (CommandTrace::reached(QStringLiteral("AlbumUI"), key))
            entry.action();
        // Returns true once the key has an action, even when CommandTrace::reached keeps the
        // action from running; an action always wins over a forward.
        return true;
    }
    return forwardToActivePane(key, entry.forward);
}

bool CommandDispatcher::forwardToActivePane(const QString& key, PaneSet panes)
{
    if (!canForward(key, panes))
        return false;
    // The pane's own table reaches the work (and its trace).
    m_panes[size_t(*m_activePane)].command(key);
    return true;
}

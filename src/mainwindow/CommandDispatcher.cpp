#include "mainwindow/CommandDispatcher.h"

void CommandDispatcher::setAction(const QString& key, Action action)
{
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
    return it != m_table.constEnd() && (it->action || it->forward);
}

void CommandDispatcher::setPaneCommand(Pane pane, PaneCommand command)
{
    m_panes[size_t(pane)] = std::move(command);
}

bool CommandDispatcher::dispatch(const QString& key)
{
    if (m_before)
        m_before();
    const auto it = m_table.constFind(key);
    if (it == m_table.constEnd())
        return false;
    // Copy: the action may change the table (or destroy the window that owns it).
    const Entry entry = *it;
    if (entry.action) {
        entry.action();
        return true;
    }
    return forwardToActivePane(key, entry.forward);
}

bool CommandDispatcher::forwardToActivePane(const QString& key, PaneSet panes)
{
    if (!m_activePane || !(panes & PaneBit(*m_activePane)))
        return false;
    const PaneCommand& command = m_panes[size_t(*m_activePane)];
    if (!command)
        return false;
    command(key);
    return true;
}

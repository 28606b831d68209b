#pragma once
// The main window's dispatcher: a table from command key to what the key does. A key either runs an action or
// is forwarded to the pane that last had the focus, when that pane is one of the panes the key goes to and carries
// the key out. Keys with neither are not available (their commands belong to parts of the program not there yet)
// and do nothing. No widgets here: the window fills the table and hands in the panes' doCommand.
#include "mainwindow/CommandKeys.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class CommandDispatcher {
public:
    using Action = std::function<void()>;
    using PaneCommand = std::function<void(const QString& key)>;
    using PaneCarriesOut = std::function<bool(const QString& key)>;

    // The key runs `action`; an empty action makes the key unavailable again.
    void setAction(const QString& key, Action action);
    // The key is forwarded to the active pane when that is one of `panes`; 0 removes the forward.
    void setForward(const QString& key, PaneSet panes);
    // Forwards every edit key of the dispatcher's forwarding table.
    void installForwarding();
    // Whether the key runs an action, or is forwarded and the active pane carries it out.
    bool isAvailable(const QString& key) const;
    // Whether the active pane is one of `panes` and carries the key out.
    bool canForward(const QString& key, PaneSet panes) const;

    // The pane's doCommand and which keys it carries out (a pane without the second carries out none).
    void setPaneCommand(Pane pane, PaneCommand command, PaneCarriesOut carriesOut);
    // The pane that last had the focus; none until a pane had it or the window was set up for an album.
    std::optional<Pane> activePane() const { return m_activePane; }
    void setActivePane(std::optional<Pane> pane) { m_activePane = pane; }

    // Runs before every dispatched key, also before a key that then does nothing; it is handed the key.
    using BeforeAction = std::function<void(const QString& key)>;
    void setBeforeEachCommand(BeforeAction action) { m_before = std::move(action); }

    // DispatchCommand: the pre-step, then the key's action or forward. True when something was run or forwarded.
    bool dispatch(const QString& key);
    // Sends `key` to the active pane when it is one of `panes` and carries the key out (the menu items'
    // forwarding, no pre-step).
    bool forwardToActivePane(const QString& key, PaneSet panes);

private:
    struct Entry {
        Action action;
        PaneSet forward = 0;
    };
    QHash<QString, Entry> m_table;
    struct PaneEntry {
        PaneCommand command;
        PaneCarriesOut carriesOut;
    };
    std::array<PaneEntry, 3> m_panes;
    std::optional<Pane> m_activePane;
    BeforeAction m_before;
};

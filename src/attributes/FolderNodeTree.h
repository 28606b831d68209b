#pragma once
// The tree of the master windows (the master editor, the master browser, the CSV folder tree): one node per
// folder of a FolderList subtree, keyed by its full path, a drag source of the program's drag format (an entry of
// the window's kind with the node's full path) and, for the editor, a drop target.
#include "common/DragEntries.h"

#include <QTreeWidget>

#include <functional>

class FolderList;

class FolderNodeTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderNodeTree(QWidget* parent = nullptr);

    // Shows `top` and everything below it (nothing for nullptr); the top expanded and selected.
    void showTop(const FolderList* top);
    // The full path of the selected node ("" when none).
    QString selectedPath() const;
    void selectPath(const QString& path);
    // A label edit is open.
    bool isEditing() const { return state() == EditingState; }
    // The node's full path (the key of its folder).
    static QString pathOf(const QTreeWidgetItem* item);

    // Drags start for nodes `mayDrag` allows, as entries of `kind`; copy only, or copy and move (Ctrl: copy).
    void setDragSource(DragEntryKind kind, bool copyOnly, std::function<bool(const QString& path)> mayDrag = {});
    // Drops: the entries and the path of the node under the pointer ("" for empty space); `drop` false asks only
    // whether the entries are taken. Without a handler the tree takes nothing.
    using DropHandler =
        std::function<bool(const QList<DragEntry>& entries, const QString& targetPath, bool copy, bool drop)>;
    void setDropHandler(DropHandler handler);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool handle(QDropEvent* event, bool drop);

    DragEntryKind m_kind = DragEntryKind::MasterFolder;
    bool m_copyOnly = true;
    bool m_dragging = false;
    std::function<bool(const QString&)> m_mayDrag;
    DropHandler m_drop;
};

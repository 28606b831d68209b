/*
 * Mirrors a FolderList subtree in a QTreeWidget whose node texts are folder keys and whose
 * UserRole data holds each folder's full path, so callers address nodes only by path. Drags leave
 * as program drag entries built from the selected path. Drops go to an optional handler, asked
 * with drop false while the pointer moves and with drop true on release.
 */
#include "attributes/FolderNodeTree.h"

#include "album/FolderList.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>

namespace {

void addNodes(QTreeWidgetItem* parent, const FolderList& folder)
{
    // Depth-first, so each child's whole subtree is built before its next sibling.
    for (const FolderListPtr& child : folder) {
        auto* item = new QTreeWidgetItem(parent, {child->key()});
        item->setData(0, Qt::UserRole, child->FullPath());
        addNodes(item, *child);
    }
}

} // namespace

FolderNodeTree::FolderNodeTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(false);
}

QString FolderNodeTree::pathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void FolderNodeTree::showTop(const FolderList* top)
{
    // The old nodes go first, so a null top leaves the tree empty.
    clear();
    if (!top)
        return;
    auto* item = new QTreeWidgetItem(this, {top->key()});
    item->setData(0, Qt::UserRole, top->FullPath());
    addNodes(item, *top);
    item->setExpanded(true);
    setCurrentItem(item);
}

QString FolderNodeTree::selectedPath() const
{
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? QString() : pathOf(chosen.first());
}

void FolderNodeTree::selectPath(const QString& path)
{
    QTreeWidgetItemIterator it(this);
    // Walks every node in order and stops at the first match; an unknown path leaves the selection
    // as it was.
    for (; *it; ++it) {
        if (pathOf(*it) == path) {
            setCurrentItem(*it);
            scrollToItem(*it);
            return;
        }
    }
}

void FolderNodeTree::setDragSource(DragEntryKind kind, bool copyOnly, std::function<bool(const QString&)> mayDrag)
{
    m_kind = kind;
    m_copyOnly = copyOnly;
    m_mayDrag = std::move(mayDrag);
}

void FolderNodeTree::setDropHandler(DropHandler handler)
{
    m_drop = std::move(handler);
    // An empty handler switches drops off again for both the widget and its viewport.
    setAcceptDrops(bool(m_drop));
    viewport()->setAcceptDrops(bool(m_drop));
}

void FolderNodeTree::startDrag(Qt::DropActions)
{
    const QString path = selectedPath();
    // Nothing starts without a selection or when the mayDrag check refuses the path.
    if (path.isEmpty() || (m_mayDrag && !m_mayDrag(path)))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(DragData::Make({DragEntry{m_kind, path}}));
    // Ctrl is read once at the start; copy-only trees always propose a copy.
    const bool copy = m_copyOnly || (QApplication::keyboardModifiers() & Qt::ControlModifier);
    m_dragging = true;
    drag->exec(Qt::CopyAction | Qt::MoveAction, copy ? Qt::CopyAction : Qt::MoveAction);
    m_dragging = false;
}

bool FolderNodeTree::handle(QDropEvent* event, bool drop)
{
    if (!m_drop)
        return false;
    const QList<DragEntry> entries = DragData::Read(event->mimeData());
    // No node under the pointer gives an empty target, which the handler takes as empty space.
    const QString target = pathOf(itemAt(event->position().toPoint()));
    const bool copy = event->modifiers() & Qt::ControlModifier;
    return m_drop(entries, target, copy, drop);
}

void FolderNodeTree::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag in the program's format is let in even where the handler refuses the spot, so later
    // moves over an accepting node can still be taken.
    if (handle(event, false) || (m_drop && event->mimeData()->hasFormat(DragData::kMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderNodeTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (handle(event, false)) {
        // Ctrl forces a copy; otherwise the source's proposed action stays.
        event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
}

void FolderNodeTree::dropEvent(QDropEvent* event)
{
    if (handle(event, true))
        event->acceptProposedAction();
    else
        event->ignore();
}

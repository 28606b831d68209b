/*
 * A QTreeView that hands mouse, key, focus and drag-and-drop events to its SortPhotoFolderCtl
 * pane, which decides what they mean. Qt's scrolling, expansion and painting stay with the view.
 * While a drag hovers, the view keeps a drop-highlight index and paints that row as if it were
 * selected. FolderTreeDelegate paints each node's CountRole tag in blue after the name and makes
 * rows slightly taller.
 */
#include "mainwindow/FolderTreeView.h"

#include "common/DragEntries.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/SortPhotoFolderCtl.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

FolderTreeView::FolderTreeView(SortPhotoFolderCtl* pane, QWidget* parent) : QTreeView(parent), m_pane(pane)
{
    // The view starts its drags and handles its drops itself, in the program's drag format.
    setAcceptDrops(true);
    // Drops arrive on the viewport, so the viewport must accept them as well as the view.
    viewport()->setAcceptDrops(true);
    // Qt's drop indicator is turned off because the view paints its own highlight row instead.
    setDropIndicatorShown(false);
}

bool FolderTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A click on the selected node only schedules the edit; the edit itself comes back here.
    const bool starts = trigger != SelectedClicked && (trigger == AllEditTriggers || (editTriggers() & trigger))
        && state() != EditingState && index.isValid();
    // Only an edit that would really start asks the pane. A false answer refuses it before the
    // base class creates an editor.
    if (starts && m_pane) {
        auto* model = qobject_cast<QStandardItemModel*>(this->model());
        if (!m_pane->beforeLabelEdit(model ? model->itemFromIndex(index) : nullptr))
            return false;
    }
    return QTreeView::edit(index, trigger, event);
}

void FolderTreeView::mousePressEvent(QMouseEvent* event)
{
    // A true answer means the pane has handled the press, so the base class does no selection or
    // drag handling of its own.
    if (m_pane && m_pane->treeMouseDown(event->button(), event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void FolderTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // A true answer means the pointer has moved far enough; the pane then starts the drag, and the
    // base class never sees the move.
    if (m_pane && m_pane->treeMouseMove(event->buttons(), event->position().toPoint())) {
        event->accept();
        m_pane->startTreeDrag();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

namespace {

// Move is used only when the source allows it; any other non-None effect falls back to copy if
// that is allowed. Example: Move with a source that offers only Copy gives Copy, and None gives
// Ignore.
Qt::DropAction actionOf(DropEffect effect, Qt::DropActions possible)
{
    if (effect == DropEffect::Move && (possible & Qt::MoveAction))
        return Qt::MoveAction;
    if (effect != DropEffect::None && (possible & Qt::CopyAction))
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

} // namespace

void FolderTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Anything in the program's format or any local file is followed; whether it may be dropped depends on the node
    // under the pointer.
    if (!m_pane || DragData::Read(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setState(DraggingState);
}

void FolderTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base scrolls and opens collapsed nodes while the pointer rests on them; the pane decides the effect.
    QTreeView::dragMoveEvent(event);
    if (!m_pane) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // The highlight changes only over a valid, different row. Over empty space the last row stays
    // highlighted until the drag leaves or drops.
    if (index.isValid() && index != m_dropHighlight)
        setDropHighlight(index);
    const Qt::DropAction action = actionOf(m_pane->DragOverAt(event->mimeData(), pos), event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void FolderTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropHighlight(QModelIndex());
    QTreeView::dragLeaveEvent(event);
}

void FolderTreeView::dropEvent(QDropEvent* event)
{
    // Autoscroll, drag state and highlight are cleared before the pane handles the drop.
    stopAutoScroll();
    setState(NoState);
    setDropHighlight(QModelIndex());
    if (!m_pane) {
        event->ignore();
        return;
    }
    // Handled folders and photos report copy, files nothing: no source deletes anything after a drop here.
    const DropEffect effect = m_pane->DropAt(event->mimeData(), event->position().toPoint());
    const Qt::DropAction action = effect == DropEffect::None ? Qt::IgnoreAction : Qt::CopyAction;
    // If the source does not allow copy, the event is ignored, but what the pane already did stays
    // done.
    if (action == Qt::IgnoreAction || !(event->possibleActions() & action)) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void FolderTreeView::setDropHighlight(const QModelIndex& index)
{
    // Only the old and the new row are repainted.
    const QModelIndex old = m_dropHighlight;
    m_dropHighlight = index;
    if (old.isValid())
        update(old);
    if (index.isValid())
        update(index);
}

void FolderTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_dropHighlight.isValid() && index == m_dropHighlight) {
        QStyleOptionViewItem highlighted = option;
        // Adding the selected state makes the hovered row paint exactly like a selected one.
        highlighted.state |= QStyle::State_Selected;
        QTreeView::drawRow(painter, highlighted, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

void FolderTreeView::keyReleaseEvent(QKeyEvent* event)
{
    // Delete acts on key release, never during a label edit, and only when the pane's flags say a
    // user folder is focused. The base handling still runs after it.
    if (m_pane && event->key() == Qt::Key_Delete && state() != EditingState && m_pane->m_hasFocus && m_pane->m_isUserFolder)
        m_pane->DeleteFolder();
    QTreeView::keyReleaseEvent(event);
}

void FolderTreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    // A focus return from a popup, such as the context menu, does not recompute the command
    // states.
    if (m_pane && event->reason() != Qt::PopupFocusReason)
        m_pane->SetCommandState(m_pane->selectedNode() != nullptr);
}

void FolderTreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    // The context menu and the label editor keep the tree "focused".
    if (m_pane && event->reason() != Qt::PopupFocusReason && state() != EditingState)
        m_pane->SetCommandState(false);
}

// ---------------------------------------------------------------------------------------------------------------

FolderTreeDelegate::FolderTreeDelegate(std::function<void(const QModelIndex&, const QString&)> rename, QObject* parent)
    : LabelEditDelegate(std::move(rename), parent)
{
}

// A null tag gives an empty string; a tag of 12 gives " (12)".
QString FolderTreeDelegate::CountText(const QModelIndex& index)
{
    const QVariant tag = index.data(FolderTreeModel::CountRole);
    if (tag.isNull())
        return QString();
    return QStringLiteral(" (") + QString::number(tag.toInt()) + QLatin1Char(')');
}

void FolderTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QString count = CountText(index);
    if (count.isEmpty())
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The name's width is capped by the text rectangle minus both margins, so the count starts
    // right after the visible part of the name.
    const int nameWidth = std::min(opt.fontMetrics.horizontalAdvance(opt.text), std::max(0, textRect.width() - 2 * margin));
    const int left = textRect.left() + margin + nameWidth;
    // The right edge stretches to the widget's edge, so the count can extend past the item's own
    // rectangle; the widened clip below allows this.
    const int right = widget ? std::max(option.rect.right(), widget->rect().right()) : option.rect.right();
    // Nothing is drawn when no room is left for the count.
    if (left >= right)
        return;
    painter->save();
    painter->setClipRect(option.rect.united(QRect(left, option.rect.top(), right - left + 1, option.rect.height())));
    painter->setFont(opt.font);
    painter->setPen(QColor(0, 0, 255));
    painter->drawText(QRect(left, option.rect.top(), right - left + 1, option.rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, count);
    painter->restore();
}

QSize FolderTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Four pixels more than the style's row, which leaves room for the count.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 4);
}

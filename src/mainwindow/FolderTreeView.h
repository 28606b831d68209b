#pragma once
// The tree view of the folder tree pane and the delegate that draws the photo counts. The view hands mouse
// presses and moves, label edits, the Delete key, focus changes and drags over it and drops on it to its pane
// (which starts the tree's own drags and decides what a drop does); the node under a drag is highlighted; the delegate draws " (n)" in blue right of a
// node's name when the node has a count, makes the rows 4 pixels higher than the style's, and turns the end of a
// label edit into the pane's rename.
#include "ui/LabelEditDelegate.h"

#include <QTreeView>

#include <functional>

class SortPhotoFolderCtl;

class FolderTreeView : public QTreeView {
    Q_OBJECT
public:
    FolderTreeView(SortPhotoFolderCtl* pane, QWidget* parent);
    using QTreeView::edit;
    // The pane is going away: the view hands it nothing any more.
    void detachPane() { m_pane = nullptr; }
    // A label edit is open.
    bool isEditing() const { return state() == EditingState; }

    // The node highlighted under a drag; invalid when none.
    QModelIndex dropHighlight() const { return m_dropHighlight; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setDropHighlight(const QModelIndex& index);

    SortPhotoFolderCtl* m_pane;
    QPersistentModelIndex m_dropHighlight;
};

class FolderTreeDelegate : public LabelEditDelegate {
    Q_OBJECT
public:
    // `rename` is called with the node and the edited text when a label edit ends; the rename sets the node's
    // text itself.
    FolderTreeDelegate(std::function<void(const QModelIndex&, const QString&)> rename, QObject* parent);

    // The count text drawn beside a node's name: a blank, "(", the count and ")"; empty for no count.
    static QString CountText(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/*
 * A dialog that shows the album's folder tree from a FolderOrder and moves the selected folder up
 * or down among its siblings. A folder is addressed by its path of child indexes. Each move goes
 * to FolderOrder::Move together with the store; on success the tree is rebuilt from the order, the
 * folders that were open are reopened by their ids, and the folder is selected again by its path.
 * m_moved tells the caller that a move was written.
 */
#include "mainwindow/fFolOrder.h"

#include "common/Twips.h"
#include "ui/FormHelpers.h"
#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Mirrors the order's nodes recursively. Each item stores "k" plus its folder number (folder 12
// becomes "k12") as an id that survives a rebuild, which recreates every item.
void addNodes(QTreeWidget* tree, QTreeWidgetItem* parent, const QList<FolderOrder::Node>& nodes)
{
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const FolderOrder::Node& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.name);
        item->setIcon(0, closed);
        item->setData(0, Qt::UserRole, QStringLiteral("k%1").arg(n.folderNo));
        addNodes(tree, item, n.children);
    }
}

} // namespace

fFolOrder::fFolOrder(const FolderList& root, AlbumStore* store, QWidget* parent)
    : QDialog(parent), m_order(root), m_store(store)
{
    setObjectName(QStringLiteral("fFolOrder"));
    setWindowTitle(QStringLiteral("フォルダの並び替え"));
    setWindowIcon(ProgramIcon());
    tvFolder = new QTreeWidget(this);
    tvFolder->setObjectName(QStringLiteral("tvFolder"));
    tvFolder->setHeaderHidden(true);
    cmdUp = new QPushButton(QStringLiteral("↑"), this);
    cmdDown = new QPushButton(QStringLiteral("↓"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    // With auto-default off, no button becomes the default when it takes focus, so Enter does not
    // press a move.
    for (QPushButton* b : {cmdUp, cmdDown, cmdClose})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUp);
    buttons->addWidget(cmdDown);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvFolder, 1);
    layout->addLayout(buttons);
    fill();

    // The direction codes for cmdMove_Click: 0 moves up and 1 moves down.
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdMove_Click(0); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdMove_Click(1); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    resize(twips::toPixels(4500), twips::toPixels(6000));
    ApplyScreenFont(this);
    CenterForm(this);
}

void fFolOrder::fill()
{
    tvFolder->clear();
    addNodes(tvFolder, nullptr, m_order.topLevel());
}

// Builds the index path from the root down. The third child of the second top-level folder gives
// [1, 2].
FolderOrder::Path fFolOrder::pathOf(QTreeWidgetItem* item) const
{
    FolderOrder::Path path;
    for (; item; item = item->parent())
        path.prepend(item->parent() ? item->parent()->indexOfChild(item) : tvFolder->indexOfTopLevelItem(item));
    return path;
}

void fFolOrder::select(const FolderOrder::Path& path)
{
    QTreeWidgetItem* item = nullptr;
    for (int index : path)
        item = item ? item->child(index) : tvFolder->topLevelItem(index);
    if (item) {
        // Opens every ancestor so the selected folder can be seen.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tvFolder->setCurrentItem(item);
    }
}

void fFolOrder::cmdMove_Click(int direction)
{
    // Only the first selected item is moved.
    QList<QTreeWidgetItem*> selected = tvFolder->selectedItems();
    if (selected.isEmpty())
        return;
    FolderOrder::Path path = pathOf(selected.first());
    // Any result other than Moved leaves the tree and m_moved as they were.
    if (m_order.Move(path, direction, m_store) != FolderOrder::MoveResult::Moved)
        return;
    // The tree shows the new order, its open folders kept open.
    QSet<QString> expanded;
    // Open folders are remembered by their "k" ids, because fill recreates every item.
    for (QTreeWidgetItemIterator it(tvFolder); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert((*it)->data(0, Qt::UserRole).toString());
    fill();
    for (QTreeWidgetItemIterator it(tvFolder); *it; ++it)
        (*it)->setExpanded(expanded.contains((*it)->data(0, Qt::UserRole).toString()));
    // The items were recreated, so selection goes by path rather than by item.
    select(path);
    m_moved = true;
}

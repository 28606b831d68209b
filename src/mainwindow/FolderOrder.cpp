/*
 * Lists the album's sorting folders as a tree of Nodes and moves one node a place among its
 * siblings, writing their new order numbers to the store. Places are index paths resolved level by
 * level. Move changes the list first and moves it back when the store throws, so the list and the
 * rows agree.
 */
#include "mainwindow/FolderOrder.h"

#include "album/AlbumStore.h"
#include "album/FolderList.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"

namespace {

const QString kUnsortedBox = QStringLiteral("未整理箱");
const QString kManagementBox = QStringLiteral("管理情報");

// Unlisted folders are skipped before recursing, so nothing below them is listed either.
QList<FolderOrder::Node> listChildren(const FolderList& parent)
{
    QList<FolderOrder::Node> nodes;
    for (const FolderListPtr& child : parent) {
        if (!FolderOrder::Listed(*child))
            continue;
        nodes.append({child->FolNumber(), child->key(), listChildren(*child)});
    }
    return nodes;
}

} // namespace

FolderOrder::FolderOrder(const FolderList& root)
    : m_top(listChildren(root))
{
}

bool FolderOrder::Listed(const FolderList& folder)
{
    const QString path = folder.FullPath();
    // The unsorted box must match the whole path, but the management name may appear anywhere in
    // it, so every sub-folder of a management box is left out too.
    return path != kUnsortedBox && !path.contains(kManagementBox);
}

const FolderOrder::Node* FolderOrder::node(const Path& path) const
{
    const QList<Node>* level = &m_top;
    const Node* found = nullptr;
    for (int index : path) {
        if (index < 0 || index >= level->size())
            return nullptr;
        found = &(*level)[index];
        level = &found->children;
    }
    return found;
}

QList<FolderOrder::Node>* FolderOrder::siblingsOf(const Path& path)
{
    if (path.isEmpty() || !node(path))
        return nullptr;
    QList<Node>* level = &m_top;
    for (int i = 0; i + 1 < path.size(); ++i)
        level = &(*level)[path[i]].children;
    return level;
}

FolderOrder::MoveResult FolderOrder::Move(Path& path, int direction, AlbumStore* store)
{
    QList<Node>* siblings = siblingsOf(path);
    if (!siblings || (direction != 0 && direction != 1))
        return MoveResult::Nothing;
    const int from = path.last();
    const int to = direction == 0 ? from - 1 : from + 1;
    if (to < 0 || to >= siblings->size())
        return MoveResult::Nothing;

    siblings->move(from, to);
    // Example: top-level siblings a, b, c with b moved up become b, a, c, written as 2, 3, 4;
    // under a parent they would be 1, 2, 3.
    const int first = path.size() == 1 ? 2 : 1;
    QList<std::pair<qint32, qint32>> orders;
    for (int i = 0; i < siblings->size(); ++i)
        orders.append({(*siblings)[i].folderNo, qint32(first + i)});
    try {
        if (store)
            store->SetFolderOrders(orders);
    } catch (const AppError& e) {
        // The rows are as they were: so is the list.
        siblings->move(to, from);
        MsgBox(errorText(e, QStringLiteral("cmdMove_Click")), MB::OKOnly);
        return MoveResult::Failed;
    }
    // The path follows the node only after the write went through; with no store the move counts
    // as done without writing anything.
    path.last() = to;
    return MoveResult::Moved;
}

#pragma once
// The rules of the folder-order window fFolOrder: the sorting folders it lists (the unsorted box and the
// management-information boxes left out, with everything below them) and the move of a folder among its
// siblings, written at once as the siblings' new order numbers. No widget.
#include <QList>
#include <QString>

class AlbumStore;
class FolderList;

class FolderOrder {
public:
    // One listed folder: its number in FOLDERT, its name and its listed sub-folders in order.
    struct Node {
        qint32 folderNo = 0;
        QString name;
        QList<Node> children;
    };
    // A node's place: its index at the top level, then among its parent's children, and so on.
    using Path = QList<int>;

    // Lists the folders of the album's tree `root` depth first, in their order.
    explicit FolderOrder(const FolderList& root);

    const QList<Node>& topLevel() const { return m_top; }
    // The node at `path`; nullptr when there is none.
    const Node* node(const Path& path) const;

    // Whether the folder is listed: not the unsorted box ("未整理箱") and no management-information box.
    static bool Listed(const FolderList& folder);

    enum class MoveResult {
        Nothing, // no such node, or no sibling that way: nothing written
        Moved,   // the siblings were renumbered; `path` now points at the moved node
        Failed,  // the store refused (after its message): rows and list as before the move
    };
    // Moves the node at `path` one place up (0) or down (1) among its siblings and writes the siblings' order:
    // under a parent 1, 2, 3 ...; at the top level 2, 3, 4 ... (the unsorted box keeps the first place).
    MoveResult Move(Path& path, int direction, AlbumStore* store);

private:
    QList<Node>* siblingsOf(const Path& path);

    QList<Node> m_top;
};

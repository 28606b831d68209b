#pragma once
// One node of a tree of sorting folders: a name, a folder type, the number of its FOLDERT row, a parent and an
// ordered list of children. The album holds the root of its tree; the master editors, the master browser and the
// CSV folder tree build trees of their own in memory.
//
// A node writes folder rows through its AlbumStore: the album sets the store on its root, and every node that a
// node makes (newFolder, Add, Copy) inherits the store of the node that made it. A tree whose root has no store
// (every tree that is not the album's) writes and deletes no rows.
//
// A node of more than a few children keeps their names in a map (name → child), kept in step when a child is added,
// renamed, moved or removed, so that a path is looked up level by level without scanning many siblings.
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class AlbumStore;
class FolderList;
using FolderListPtr = std::shared_ptr<FolderList>;

// Folder types.
namespace FolderType {
inline const QString Temp = QStringLiteral("Temp");       // the unsorted box
inline const QString User = QStringLiteral("User");       // a folder the user made or copied
inline const QString IndexC = QStringLiteral("INDEX_C");  // the works management information box
inline const QString IndexD = QStringLiteral("INDEX_D");  // the design management information box
inline const QString Master = QStringLiteral("Master");   // a node of a master tree
} // namespace FolderType

class FolderList : public std::enable_shared_from_this<FolderList> {
public:
    explicit FolderList(AlbumStore* store = nullptr);
    ~FolderList();
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;

    AlbumStore* store() const { return m_store; }
    // Sets the store of this node and of its whole subtree.
    void setStore(AlbumStore* store);
    // Copies and moves without rows for a while (a tree copied into another while the rows are written elsewhere):
    // set on this node and its whole subtree, inherited by the nodes they make. Deletes are not affected.
    bool rowWritesSuspended() const { return m_rowWritesSuspended; }
    void setRowWritesSuspended(bool suspended);

    // A new detached node with that name and type (no parent, no root, number 0).
    FolderListPtr newFolder(const QString& name, const QString& folderType) const;
    // Appends `node`, or a new node whose Root is this node when none is given: to this node's children with no
    // Parent when `relative` is null, else to `relative`'s children with `relative` as Parent. No row is written.
    FolderListPtr Add(FolderList* relative = nullptr, FolderListPtr node = {});
    // A copy of `source` alone appended to `relative`'s children, with a new FOLDERT row (unless row writes are
    // suspended or the tree has no store): FolderNo greatest + 1, ParentNo `relative`'s number (-1 for 0), POrder one
    // more than the greatest among those siblings. Type `folderType`, or the source's when empty. nullptr when
    // the insert failed (the store has shown its message); the copy is not left in the tree then.
    FolderListPtr Copy(FolderList* relative, const FolderList& source, const QString& folderType);
    // Copies `source` with its whole subtree under this node, all as "User" with new rows, parents before
    // children; the copy of `source`, or nullptr when a row insert failed (the copies made so far stay).
    FolderListPtr CopyTree(const FolderList& source);
    // The recursive step of CopyTree: `source` under `relative`, then its children under the copy.
    FolderListPtr CopyChildTree(FolderList* relative, const FolderList& source);
    // Moves `node` with its subtree under this node as the last child and updates its row (unless row writes
    // are suspended or the tree has no store). `treeRoot` is the root of the tree, the old parent of a
    // top-level node. The row is written first: when that throws (AppError) the tree is left as it was. Returns
    // the node; nullptr (nothing changed) when the node is this node or one of its ancestors.
    FolderListPtr MoveTree(const FolderListPtr& node, FolderList* treeRoot);
    // Removes the node with that key below this node, with its subtree; their rows are deleted children first
    // (when the tree has a store). Photos are not touched. A row that cannot be deleted (the store has said why)
    // keeps its node and every node above it, so that the tree stays as the rows are: the answer is then false.
    // An unknown key does nothing (true).
    bool searchRemove(const QString& folderKey);
    // Drops all children (no row changes).
    void RemoveAll();
    // The node with that key among this node's descendants (names compared exactly, level by level); nullptr for
    // an empty or blank key or when a level is missing.
    FolderListPtr SearchFolder(const QString& folderKey) const;
    // Whether a direct child has that name.
    bool IsExists(const QString& name) const;

    // The node on which Add created this node (non-owning).
    FolderList* Root() const { return m_root; }
    void setRoot(FolderList* root) { m_root = root; }
    // The parent node (non-owning); nullptr for top-level nodes and the root.
    FolderList* Parent() const { return m_parent; }
    void setParent(FolderList* parent) { m_parent = parent; }
    // The folder's name (the root's is empty).
    const QString& key() const { return m_key; }
    void setKey(const QString& name);
    // The folder key: the names from the top down joined by "\".
    QString FullPath() const;
    const QString& FolderType() const { return m_folderType; }
    void setFolderType(const QString& type) { m_folderType = type; }
    int ChildsCount() const { return static_cast<int>(m_children.size()); }
    // FOLDERT FolderNo of the node's row (0 the root and the management box, 1 the unsorted box).
    qint32 FolNumber() const { return m_folNumber; }
    void setFolNumber(qint32 n) { m_folNumber = n; }

    // The direct children in order.
    const QList<FolderListPtr>& children() const { return m_children; }
    QList<FolderListPtr>::const_iterator begin() const { return m_children.cbegin(); }
    QList<FolderListPtr>::const_iterator end() const { return m_children.cend(); }

private:
    bool writesRows() const;
    bool removeSubtree(FolderList& node);
    static void takeChild(FolderList& parent, const FolderList* child);
    // Appends `child` to `parent`'s children and names.
    static void appendChild(FolderList& parent, const FolderListPtr& child);
    // The child named `name`, the first in order when several share it; nullptr when none has it.
    FolderList* childNamed(const QString& name) const;
    void nameChild(FolderList* child);
    void indexName(FolderList* child);
    void unnameChild(const FolderList* child);
    // The children a node looks through without a map of their names.
    static constexpr qsizetype kUnnamedChildren = 64;

    AlbumStore* m_store = nullptr;
    QList<FolderListPtr> m_children;
    QString m_key;
    QString m_folderType;
    FolderList* m_parent = nullptr;
    FolderList* m_root = nullptr;
    // The node whose children hold this node (the parent, or the tree's root for a top-level node).
    FolderList* m_container = nullptr;
    // The children's names once there are more than kUnnamedChildren (m_named): name → the child of that name,
    // nullptr for a name several children share (those are then looked for in order).
    QHash<QString, FolderList*> m_childNames;
    qint32 m_folNumber = 0;
    bool m_rowWritesSuspended = false;
    bool m_named = false;
};

#pragma once
// The nodes of the folder tree pane: one item per sorting folder, keyed by the folder's full path, with the photo
// count of the folder and its sub-folders as the node's tag. Built from the album's FolderList root: the unsorted
// box, the management-information boxes and master roots are inserted before the existing roots, user folders are
// appended with all their descendants; the children of a master root are made one level at a time when it is
// expanded (a placeholder child "NotExpanded" stands for them until then).
//
// No widgets here: the pane shows this model in a tree view; tests use it directly.
#include <QHash>
#include <QList>
#include <QStandardItemModel>
#include <QString>

class FolderList;

class FolderTreeModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the node's key: the folder's full path ("" for a placeholder)
        CountRole,                  // the tag: photo count of the folder with its sub-folders, 0 = empty
        ImageRole,                  // the image key: "Closed", "TempPhotoFolder", "MasterPhotoFolder", "INDEX"
    };

    // Text of the placeholder child of a node whose children are not made yet.
    static const QString kNotExpanded;
    // Keys of the unsorted box and of the two management-information boxes.
    static const QString kUnsortedKey;
    static const QString kWorksInfoKey;
    static const QString kDesignInfoKey;

    explicit FolderTreeModel(QObject* parent = nullptr);

    // Removes every node and builds the tree of `root` (nullptr: nothing).
    void build(FolderList* root);
    FolderList* root() const { return m_root; }

    // The node with that key; nullptr when there is none.
    QStandardItem* node(const QString& key) const;
    // The node's key (its full path).
    static QString key(const QStandardItem* node);
    // The node's 1-based index in the order the nodes were made (the first node made is 1).
    int nodeIndex(const QStandardItem* node) const;
    // Every node in the order they were made.
    const QList<QStandardItem*>& nodes() const { return m_order; }
    // The folder of a node (SearchFolder of its key); nullptr when the node names no folder.
    FolderList* folderOf(const QStandardItem* node) const;

    // Appends a node for `folder` as the last child of `parent` (or as the last root when `parent` is nullptr),
    // with the user-folder images; the new folder commands use it.
    QStandardItem* appendFolderNode(QStandardItem* parent, const FolderList& folder);
    // A node for `folder` with nodes for all its descendants: the last child of `parent`, or, without a parent, the
    // first root (a folder dropped on empty space shows above the others).
    QStandardItem* addFolderTree(QStandardItem* parent, const FolderList& folder);
    // Expands every placeholder at and below `node` (the nodes below a master folder are made level by level).
    void expandAllBelow(QStandardItem* node);
    // Removes a node with its subtree.
    void removeNode(QStandardItem* node);
    // Sets the key of every node whose key is `oldPath` or begins with `oldPath` + "\" to `newPath` followed by the
    // rest of its key (the rename of a folder).
    void rekey(const QString& oldPath, const QString& newPath);

    // Replaces the placeholder of a node by one node per child folder (each with a placeholder of its own); true
    // when a placeholder was replaced.
    bool expandNode(QStandardItem* node);
    // Makes the node of `folder` exist by expanding the nodes on its way from the top; its node or nullptr.
    QStandardItem* ExpandToFolder(const FolderList& folder);
    // The node of a folder path, made first when the folder is of type "Master"; nullptr when there is none.
    QStandardItem* FindFolderNode(const QString& path);

    // ---- Photo counts (the nodes' tags)
    // The node's count; 0 when its tag is empty.
    static int count(const QStandardItem* node);
    // Adds n to the node and all its ancestors (a result of 0 empties the tag).
    void AddPhotoCount(QStandardItem* node, int n);
    // Subtracts n from the node when its tag is not empty, and likewise from every ancestor.
    void SubtractPhotoCount(QStandardItem* node, int n);
    // Empties every tag.
    void clearCounts();

private:
    QStandardItem* makeNode(const QString& key, const QString& text, const QString& image);
    void addPlaceholder(QStandardItem* node);
    void addDescendants(QStandardItem* node, const FolderList& folder);
    void forget(QStandardItem* node);
    static void setCount(QStandardItem* node, int n);

    FolderList* m_root = nullptr;
    QList<QStandardItem*> m_order;
    QHash<QString, QStandardItem*> m_byKey;
};

// The icon of an image key of the tree; "Closed" shows an open folder while selected.
class QIcon;
QIcon FolderTreeIcon(const QString& imageKey);

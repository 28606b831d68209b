/*
 * Builds the folder tree's item model from a FolderList root and keeps two indexes beside Qt's
 * item tree: m_order, with every node in the order it was made, and m_byKey, with the earliest
 * node made for each non-empty key. build resets both indexes and creates the nodes. A master root
 * gets a placeholder child, which expandNode later swaps for one level of real children;
 * ExpandToFolder and FindFolderNode use this to make a deep node exist. forget, removeNode and
 * rekey keep both indexes in step with removals and renames. Photo counts sit in CountRole, where
 * an empty tag stands for zero.
 */
#include "mainwindow/FolderTreeModel.h"

#include "album/FolderList.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

const QString FolderTreeModel::kNotExpanded = QStringLiteral("NotExpanded");
const QString FolderTreeModel::kUnsortedKey = QStringLiteral("未整理箱");
const QString FolderTreeModel::kWorksInfoKey = QStringLiteral("工事管理情報");
const QString FolderTreeModel::kDesignInfoKey = QStringLiteral("業務管理情報");

namespace {
const QString kClosed = QStringLiteral("Closed");
const QString kTempImage = QStringLiteral("TempPhotoFolder");
const QString kMasterImage = QStringLiteral("MasterPhotoFolder");
const QString kIndexImage = QStringLiteral("INDEX");
} // namespace

// Maps an image key to a standard icon of the style. A missing style or an unknown key gives a
// null icon.
QIcon FolderTreeIcon(const QString& imageKey)
{
    QStyle* style = QApplication::style();
    if (!style)
        return QIcon();
    if (imageKey == kClosed) {
        QIcon icon;
        const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);
        const QIcon opened = style->standardIcon(QStyle::SP_DirOpenIcon);
        // For "Closed", the closed-folder pixmaps go in as Normal and the open-folder pixmaps as
        // Selected, so a selected node shows an open folder.
        for (const QSize& size : closed.availableSizes())
            icon.addPixmap(closed.pixmap(size), QIcon::Normal);
        for (const QSize& size : opened.availableSizes())
            icon.addPixmap(opened.pixmap(size), QIcon::Selected);
        // If neither standard icon offers any size, the combined icon stays null and the plain
        // closed icon is used instead.
        return icon.isNull() ? closed : icon;
    }
    if (imageKey == kTempImage)
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    if (imageKey == kMasterImage)
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    if (imageKey == kIndexImage)
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    return QIcon();
}

FolderTreeModel::FolderTreeModel(QObject* parent) : QStandardItemModel(parent) {}

QStandardItem* FolderTreeModel::makeNode(const QString& key, const QString& text, const QString& image)
{
    auto* item = new QStandardItem(text);
    item->setData(key, KeyRole);
    item->setData(image, ImageRole);
    item->setIcon(FolderTreeIcon(image));
    item->setEditable(true);
    item->setDropEnabled(true);
    item->setDragEnabled(true);
    // Every node made goes into m_order. A key enters m_byKey only the first time, so with
    // duplicate keys node() answers the earliest node.
    m_order.append(item);
    if (!key.isEmpty() && !m_byKey.contains(key))
        m_byKey.insert(key, item);
    return item;
}

void FolderTreeModel::addPlaceholder(QStandardItem* node)
{
    // The placeholder has no key, so it never enters m_byKey; expandNode recognises it by its text
    // alone.
    auto* placeholder = new QStandardItem(kNotExpanded);
    placeholder->setEditable(false);
    m_order.append(placeholder);
    node->appendRow(placeholder);
}

void FolderTreeModel::addDescendants(QStandardItem* node, const FolderList& folder)
{
    for (const FolderListPtr& child : folder) {
        QStandardItem* c = makeNode(child->FullPath(), child->key(), kClosed);
        node->appendRow(c);
        addDescendants(c, *child);
    }
}

void FolderTreeModel::build(FolderList* root)
{
    m_root = root;
    // clear() deletes the items, so both indexes are emptied with it; otherwise they would keep
    // pointers to deleted items.
    clear();
    m_order.clear();
    m_byKey.clear();
    if (!root)
        return;
    // Special boxes and master roots are each inserted at row 0, so the later of them in root
    // comes out higher. For example, root order temp, master puts the master node above the
    // unsorted box. User folders are appended below them in root order.
    for (const FolderListPtr& folder : *root) {
        const QString type = folder->FolderType().toLower();
        if (type == QLatin1String("temp")) {
            // The special boxes get a fixed key and show the folder's full path as their text.
            // Other nodes show key() and are keyed by the full path.
            insertRow(0, makeNode(kUnsortedKey, folder->FullPath(), kTempImage));
        } else if (type == QLatin1String("index_c")) {
            insertRow(0, makeNode(kWorksInfoKey, folder->FullPath(), kIndexImage));
        } else if (type == QLatin1String("index_d")) {
            insertRow(0, makeNode(kDesignInfoKey, folder->FullPath(), kIndexImage));
        } else if (type == QLatin1String("master")) {
            QStandardItem* node = makeNode(folder->FullPath(), folder->key(), kMasterImage);
            insertRow(0, node);
            // Only the placeholder is made here; a master root's descendants are made level by
            // level by expandNode.
            if (folder->ChildsCount() > 0)
                addPlaceholder(node);
        } else if (type == QLatin1String("user")) {
            QStandardItem* node = makeNode(folder->FullPath(), folder->key(), kClosed);
            appendRow(node);
            addDescendants(node, *folder);
        }
        // Folders of any other type are not shown.
    }
}

QStandardItem* FolderTreeModel::node(const QString& key) const
{
    return m_byKey.value(key, nullptr);
}

QString FolderTreeModel::key(const QStandardItem* node)
{
    return node ? node->data(KeyRole).toString() : QString();
}

int FolderTreeModel::nodeIndex(const QStandardItem* node) const
{
    // indexOf answers -1 for a node not in m_order, so an unknown node gives 0.
    return static_cast<int>(m_order.indexOf(const_cast<QStandardItem*>(node))) + 1;
}

FolderList* FolderTreeModel::folderOf(const QStandardItem* node) const
{
    if (!m_root || !node)
        return nullptr;
    return m_root->SearchFolder(key(node)).get();
}

QStandardItem* FolderTreeModel::appendFolderNode(QStandardItem* parent, const FolderList& folder)
{
    QStandardItem* node = makeNode(folder.FullPath(), folder.key(), kClosed);
    if (parent)
        parent->appendRow(node);
    else
        appendRow(node);
    return node;
}

QStandardItem* FolderTreeModel::addFolderTree(QStandardItem* parent, const FolderList& folder)
{
    QStandardItem* node = makeNode(folder.FullPath(), folder.key(), kClosed);
    if (parent)
        parent->appendRow(node);
    else
        insertRow(0, node);
    addDescendants(node, folder);
    return node;
}

void FolderTreeModel::expandAllBelow(QStandardItem* node)
{
    // Works breadth-first. Each node is expanded before its children are queued, so the children
    // it just made are visited too, and the whole lazy subtree gets built.
    QList<QStandardItem*> pending{node};
    while (!pending.isEmpty()) {
        QStandardItem* n = pending.takeFirst();
        expandNode(n);
        for (int r = 0; r < n->rowCount(); ++r)
            pending << n->child(r);
    }
}

// Works depth-first through the subtree. If m_byKey pointed at this node, the key passes to the
// earliest remaining node with the same key. The items themselves are not deleted here.
void FolderTreeModel::forget(QStandardItem* node)
{
    for (int r = 0; r < node->rowCount(); ++r)
        forget(node->child(r));
    m_order.removeOne(node);
    const QString k = key(node);
    if (!k.isEmpty() && m_byKey.value(k) == node) {
        m_byKey.remove(k);
        for (QStandardItem* other : std::as_const(m_order)) {
            if (key(other) == k) {
                m_byKey.insert(k, other);
                break;
            }
        }
    }
}

void FolderTreeModel::removeNode(QStandardItem* node)
{
    if (!node)
        return;
    // Must run before removeRow, because removeRow deletes the node and its children.
    forget(node);
    if (QStandardItem* parent = node->parent())
        parent->removeRow(node->row());
    else
        removeRow(node->row());
}

void FolderTreeModel::rekey(const QString& oldPath, const QString& newPath)
{
    // The trailing backslash keeps a rename of "A" from touching "AB". Example: oldPath "A\B",
    // newPath "A\C" turns "A\B\D" into "A\C\D" and leaves "A\BX" as it is.
    const QString prefix = oldPath + QLatin1Char('\\');
    for (QStandardItem* n : std::as_const(m_order)) {
        const QString k = key(n);
        if (k == oldPath || k.startsWith(prefix))
            n->setData(newPath + k.mid(oldPath.size()), KeyRole);
    }
    // m_byKey is rebuilt from m_order because changed keys can collide. Rebuilding restores the
    // rule that the earliest node wins.
    m_byKey.clear();
    for (QStandardItem* n : std::as_const(m_order)) {
        const QString k = key(n);
        if (!k.isEmpty() && !m_byKey.contains(k))
            m_byKey.insert(k, n);
    }
}

bool FolderTreeModel::expandNode(QStandardItem* node)
{
    FolderList* folder = folderOf(node);
    // Only a node whose single child is the placeholder expands. Leaves and nodes already expanded
    // answer false.
    if (!folder || node->rowCount() != 1 || node->child(0)->text() != kNotExpanded)
        return false;
    forget(node->child(0));
    node->removeRow(0);
    for (const FolderListPtr& child : *folder) {
        QStandardItem* c = makeNode(child->FullPath(), child->key(), kClosed);
        node->appendRow(c);
        addPlaceholder(c);
    }
    return true;
}

QStandardItem* FolderTreeModel::ExpandToFolder(const FolderList& folder)
{
    QList<const FolderList*> way;
    // Walks up until a folder with an empty key, prepending each folder, so the expansion below
    // runs from the top down. Each level's node exists only after its parent has been expanded.
    for (const FolderList* f = &folder; f && !f->key().isEmpty(); f = f->Parent())
        way.prepend(f);
    for (const FolderList* f : std::as_const(way)) {
        if (QStandardItem* n = node(f->FullPath()))
            expandNode(n);
    }
    return node(folder.FullPath());
}

QStandardItem* FolderTreeModel::FindFolderNode(const QString& path)
{
    if (m_root) {
        if (const FolderListPtr folder = m_root->SearchFolder(path);
            folder && folder->FolderType() == QLatin1String("Master"))
            ExpandToFolder(*folder);
    }
    return node(path);
}

int FolderTreeModel::count(const QStandardItem* node)
{
    return node ? node->data(CountRole).toInt() : 0;
}

void FolderTreeModel::setCount(QStandardItem* node, int n)
{
    // A count of 0 is stored as a null variant, so the tag vanishes and the delegate draws no
    // count.
    node->setData(n == 0 ? QVariant() : QVariant(n), CountRole);
}

void FolderTreeModel::AddPhotoCount(QStandardItem* node, int n)
{
    // Example: adding 3 to a node at 2 whose parent is at 5 leaves 5 and 8. Adding -2 to a node at
    // 2 empties its tag.
    for (QStandardItem* x = node; x; x = x->parent())
        setCount(x, count(x) + n);
}

void FolderTreeModel::SubtractPhotoCount(QStandardItem* node, int n)
{
    for (QStandardItem* x = node; x; x = x->parent()) {
        // Ancestors with empty tags are skipped. Example: subtracting 3 from a node at 3, with an
        // empty parent and a grandparent at 7, gives empty, empty and 4.
        if (!x->data(CountRole).isNull())
            setCount(x, count(x) - n);
    }
}

void FolderTreeModel::clearCounts()
{
    for (QStandardItem* n : std::as_const(m_order)) {
        if (!n->data(CountRole).isNull())
            n->setData(QVariant(), CountRole);
    }
}

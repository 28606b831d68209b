#include "album/FolderList.h"

#include "album/AlbumStore.h"

FolderList::FolderList(AlbumStore* store) : m_store(store) {}

FolderList::~FolderList()
{
    // Children that live on elsewhere must not point back at a node that is gone.
    for (const FolderListPtr& c : m_children) {
        if (c->m_parent == this)
            c->m_parent = nullptr;
        if (c->m_root == this)
            c->m_root = nullptr;
        if (c->m_container == this)
            c->m_container = nullptr;
    }
}

void FolderList::setKey(const QString& name)
{
    if (m_container)
        m_container->unnameChild(this);
    m_key = name;
    if (m_container)
        m_container->nameChild(this);
}

void FolderList::nameChild(FolderList* child)
{
    if (m_named) {
        indexName(child);
        return;
    }
    // The names are kept in a map from the first child beyond a few on: a few siblings are looked through faster
    // than a map is made, and a map for every folder would cost far more than the folder.
    if (m_children.size() <= kUnnamedChildren)
        return;
    m_named = true;
    for (const FolderListPtr& c : std::as_const(m_children))
        indexName(c.get());
}

void FolderList::indexName(FolderList* child)
{
    const auto it = m_childNames.find(child->m_key);
    if (it == m_childNames.end())
        m_childNames.insert(child->m_key, child);
    else if (it.value() != child)
        it.value() = nullptr; // shared: looked for in order
}

void FolderList::unnameChild(const FolderList* child)
{
    if (!m_named)
        return;
    // A shared name stays marked: the children left with it are looked for in order.
    const auto it = m_childNames.find(child->m_key);
    if (it != m_childNames.end() && it.value() == child)
        m_childNames.erase(it);
}

FolderList* FolderList::childNamed(const QString& name) const
{
    if (m_named) {
        const auto it = m_childNames.constFind(name);
        if (it == m_childNames.cend())
            return nullptr;
        if (it.value())
            return it.value();
    }
    for (const FolderListPtr& c : m_children) {
        if (c->m_key == name)
            return c.get();
    }
    return nullptr;
}

void FolderList::appendChild(FolderList& parent, const FolderListPtr& child)
{
    parent.m_children.append(child);
    child->m_container = &parent;
    parent.nameChild(child.get());
}

void FolderList::setStore(AlbumStore* store)
{
    m_store = store;
    for (const FolderListPtr& c : m_children)
        c->setStore(store);
}

void FolderList::setRowWritesSuspended(bool suspended)
{
    m_rowWritesSuspended = suspended;
    for (const FolderListPtr& c : m_children)
        c->setRowWritesSuspended(suspended);
}

bool FolderList::writesRows() const
{
    return m_store && !m_rowWritesSuspended;
}

FolderListPtr FolderList::newFolder(const QString& name, const QString& folderType) const
{
    auto node = std::make_shared<FolderList>(m_store);
    node->m_rowWritesSuspended = m_rowWritesSuspended;
    node->m_key = name;
    node->m_folderType = folderType;
    return node;
}

FolderListPtr FolderList::Add(FolderList* relative, FolderListPtr node)
{
    if (!node) {
        node = std::make_shared<FolderList>(m_store);
        node->m_rowWritesSuspended = m_rowWritesSuspended;
        node->m_root = this;
    }
    if (!relative) {
        appendChild(*this, node);
        node->m_parent = nullptr;
    } else {
        appendChild(*relative, node);
        node->m_parent = relative;
    }
    return node;
}

FolderListPtr FolderList::Copy(FolderList* relative, const FolderList& source, const QString& folderType)
{
    FolderList* target = relative ? relative : this;
    FolderListPtr node = Add(target);
    node->m_folderType = folderType.isEmpty() ? source.m_folderType : folderType;
    node->setKey(source.m_key);
    node->m_parent = relative;
    const qint32 parentNo = target->m_folNumber == 0 ? -1 : target->m_folNumber;
    qint32 number = 1;
    if (writesRows()) {
        const std::optional<qint32> next = m_store->NextFolderNo();
        if (!next) {
            // Said; a node without its row must not stay in the album's tree.
            takeChild(*target, node.get());
            node->m_parent = nullptr;
            return nullptr;
        }
        number = *next;
        FolderRow row;
        row.FolderNo = number;
        row.FolderMei = node->m_key;
        row.FolderType = node->m_folderType;
        row.ParentNo = parentNo;
        row.POrder = m_store->NextFolderPOrder(parentNo);
        if (!m_store->InsertFolderData(row)) {
            // A node without its row must not stay in the album's tree.
            takeChild(*target, node.get());
            node->m_parent = nullptr;
            return nullptr;
        }
    }
    node->m_folNumber = number;
    return node;
}

FolderListPtr FolderList::CopyTree(const FolderList& source)
{
    return CopyChildTree(this, source);
}

FolderListPtr FolderList::CopyChildTree(FolderList* relative, const FolderList& source)
{
    FolderListPtr copy = Copy(relative, source, FolderType::User);
    if (!copy)
        return nullptr;
    // A snapshot: copying a node into its own subtree must not visit the copies.
    const QList<FolderListPtr> children = source.m_children;
    for (const FolderListPtr& child : children) {
        if (!CopyChildTree(copy.get(), *child))
            return nullptr;
    }
    return copy;
}

FolderListPtr FolderList::MoveTree(const FolderListPtr& node, FolderList* treeRoot)
{
    if (!node)
        return nullptr;
    for (const FolderList* n = this; n; n = n->m_parent) {
        if (n == node.get())
            return nullptr; // under itself or one of its descendants: the tree would become a cycle
    }
    FolderList* oldParent = node->m_parent ? node->m_parent : treeRoot;
    const qint32 parentNo = m_folNumber == 0 ? -1 : m_folNumber;
    const bool alreadyChild = oldParent == this;
    const qint32 position = static_cast<qint32>(m_children.size()) + (alreadyChild ? 0 : 1);
    if (writesRows())
        m_store->MoveFolderData(node->m_folNumber, parentNo, position); // throws before anything moved
    const FolderListPtr keep = node;
    if (oldParent)
        takeChild(*oldParent, node.get());
    appendChild(*this, keep);
    keep->m_parent = this;
    return keep;
}

void FolderList::takeChild(FolderList& parent, const FolderList* child)
{
    for (qsizetype i = 0; i < parent.m_children.size(); ++i) {
        if (parent.m_children.at(i).get() == child) {
            parent.unnameChild(child);
            if (child->m_container == &parent)
                parent.m_children.at(i)->m_container = nullptr;
            parent.m_children.removeAt(i);
            return;
        }
    }
}

bool FolderList::removeSubtree(FolderList& node)
{
    while (!node.m_children.isEmpty()) {
        const FolderListPtr child = node.m_children.first();
        if (!removeSubtree(*child))
            return false;
        // The row first: a folder whose row stays must stay in the tree too (it would come back at the next open).
        if (m_store && !m_store->DeleteFolderData(child->m_folNumber))
            return false;
        takeChild(node, child.get());
    }
    return true;
}

bool FolderList::searchRemove(const QString& folderKey)
{
    const FolderListPtr node = SearchFolder(folderKey);
    if (!node)
        return true;
    if (!removeSubtree(*node))
        return false;
    if (m_store && !m_store->DeleteFolderData(node->m_folNumber))
        return false;
    takeChild(node->m_parent ? *node->m_parent : *this, node.get());
    return true;
}

void FolderList::RemoveAll()
{
    for (const FolderListPtr& c : m_children) {
        if (c->m_container == this)
            c->m_container = nullptr;
    }
    m_children.clear();
    m_childNames.clear();
    m_named = false;
}

FolderListPtr FolderList::SearchFolder(const QString& folderKey) const
{
    if (folderKey.trimmed().isEmpty())
        return nullptr;
    const QStringList names = folderKey.split(QLatin1Char('\\'));
    const FolderList* current = this;
    for (const QString& name : names) {
        current = current->childNamed(name);
        if (!current)
            return nullptr;
    }
    return std::const_pointer_cast<FolderList>(current->shared_from_this());
}

bool FolderList::IsExists(const QString& name) const
{
    return childNamed(name) != nullptr;
}

QString FolderList::FullPath() const
{
    if (m_parent && !m_parent->m_key.isEmpty())
        return m_parent->FullPath() + QLatin1Char('\\') + m_key;
    return m_key;
}

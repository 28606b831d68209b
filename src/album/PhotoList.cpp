#include "album/PhotoList.h"

#include "album/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "album/AlbumStore.h"
#include "album/ModelErrors.h"
#include "common/Errors.h"

#include <QHash>

#include <algorithm>
#include <atomic>

PhotoList::PhotoList(AlbumStore* store)
    : m_store(store), m_photoPropertyList(std::make_shared<PropertyList>()), m_draftList(std::make_unique<DraftList>())
{
}

namespace {
// How often a photo held by a list took another key (PhotoList::keyTaken gathers its keys again after one).
std::atomic<quint64> g_heldKeyChanges{0};
} // namespace

PhotoList::~PhotoList()
{
    for (const PhotoPtr& p : m_items) {
        --p->m_heldByLists;
        if (p->Parent() == this)
            p->setParent(nullptr);
    }
}

PhotoPtr PhotoList::Add(PhotoPtr photo)
{
    if (!photo) {
        photo = std::make_shared<Photo>(m_photoPropertyList ? m_photoPropertyList->Clone()
                                                            : std::make_shared<PropertyList>());
        photo->setParent(this);
        photo->setPhotoFolder(m_photoFolder);
        photo->setStampFolder(m_stampFolder);
    }
    m_items.append(photo);
    ++photo->m_heldByLists;
    keepKey(photo->key(), 1);
    return photo;
}

QString PhotoList::GetNewKey()
{
    QStringList keys;
    if (m_counter == 0) {
        for (const PhotoPtr& p : m_items)
            keys << p->key();
    }
    return NextModelKey(m_keyHeader, m_counter, keys, [this](const QString& k) { return keyTaken(k); });
}

bool PhotoList::keyTaken(const QString& key)
{
    return m_keys.contains(key, m_items, g_heldKeyChanges.load());
}

void PhotoList::keepKey(const QString& key, int change)
{
    m_keys.keep(key, change);
}

void PhotoList::heldKeyChanged()
{
    ++g_heldKeyChanges;
}

qsizetype PhotoList::indexOf(const Photo* photo) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).get() == photo)
            return i;
    }
    return -1;
}

int PhotoList::GetIndex(const Photo* photo) const
{
    return static_cast<int>(indexOf(photo)) + 1;
}

bool PhotoList::Remove(const PhotoPtr& photo)
{
    return removePhoto(photo, true);
}

bool PhotoList::HalRemove(const PhotoPtr& photo)
{
    return removePhoto(photo, false);
}

bool PhotoList::TakeOut(const PhotoPtr& given)
{
    // Held here: `given` may be the list's own element, which leaving the list destroys.
    const PhotoPtr photo = given;
    if (!photo || indexOf(photo.get()) < 0)
        return false;
    leave(photo);
    return true;
}

bool PhotoList::removePhoto(const PhotoPtr& given, bool withFiles)
{
    // Held here: `given` may be the list's own element, which leaving the list destroys.
    const PhotoPtr photo = given;
    if (!photo || indexOf(photo.get()) < 0)
        return false;
    // 1. The rows, all in one transaction: nothing else changes unless they are gone.
    QStringList draftFileNames;
    if (!deleteRows(*photo, withFiles, &draftFileNames))
        return false;
    // 2. The list and the panes.
    leave(photo);
    // 3. The files. They belong to rows that are gone, so a file that cannot be deleted is only left behind.
    if (withFiles)
        deleteFiles(*photo, draftFileNames);
    return true;
}

bool PhotoList::deleteRows(const Photo& photo, bool withDrafts, QStringList* draftFileNames)
{
    if (!m_store)
        return true;
    if (!m_store->BeginTrans())
        return false;
    qint32 photoNo = 0;
    bool ok = m_store->DeletePhotoData(photo.PhotoFileName(), &photoNo) && m_store->DeleteDigestData(photoNo);
    if (ok && withDrafts)
        ok = m_store->DeleteDraftFromPhoto(photo.key().mid(1).toInt(), draftFileNames);
    if (ok)
        ok = m_store->CommitTrans();
    if (!ok)
        m_store->Rollback();
    return ok;
}

qsizetype PhotoList::leave(const PhotoPtr& photo)
{
    const QString photoKey = photo->key();
    const QString folderKey = photo->FolderKey();
    const qsizetype place = indexOf(photo.get());
    m_items.removeAt(place);
    --photo->m_heldByLists;
    keepKey(photoKey, -1);
    if (photo->Parent() == this)
        photo->setParent(nullptr);
    emit RemovePhoto(photoKey, folderKey);
    return place;
}

void PhotoList::putBack(const PhotoPtr& photo, qsizetype place, bool owned)
{
    m_items.insert(std::clamp<qsizetype>(place, 0, m_items.size()), photo);
    ++photo->m_heldByLists;
    keepKey(photo->key(), 1);
    if (owned)
        photo->setParent(this);
}

void PhotoList::deleteFiles(const Photo& photo, const QStringList& draftFileNames)
{
    if (!m_store)
        return;
    const QString fileName = photo.PhotoFileName();
    DeleteFileForce(FileInFolder(photo.PhotoFolder(), fileName));
    DeleteFileForce(photo.StampFullPath());
    for (const QString& name : draftFileNames) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        try {
            m_draftList->Remove(dot >= 0 ? name.left(dot) : name);
        } catch (const AppError&) {
        }
    }
    DeleteFileForce(BoardImagePath(photo.PhotoFolder(), fileName));
}

int PhotoList::count(const QString& folderKey, bool searchChild) const
{
    if (folderKey.isEmpty())
        return static_cast<int>(m_items.size());
    const QString prefix = folderKey + QLatin1Char('\\');
    int n = 0;
    for (const PhotoPtr& p : m_items) {
        const QString& k = p->FolderKey();
        if (k == folderKey || (searchChild && k.startsWith(prefix)))
            ++n;
    }
    return n;
}

void PhotoList::CheckSelectPhoto(const QString& folderKey)
{
    const QString prefix = folderKey + QLatin1Char('\\');
    for (const PhotoPtr& p : m_items) {
        const QString& k = p->FolderKey();
        p->setIsSelected(k == folderKey || k.startsWith(prefix));
    }
}

PhotoPtr PhotoList::Item(const QString& key) const
{
    for (const PhotoPtr& p : m_items) {
        if (p->key() == key)
            return p;
    }
    return nullptr;
}

PhotoPtr PhotoList::IndexItem(int position) const
{
    if (position < 1 || position > m_items.size())
        throw InvalidArgumentError(QStringLiteral("IndexItem"));
    return m_items.at(position - 1);
}

void PhotoList::Move(const QString& key, int position)
{
    qsizetype from = -1;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->key() == key) {
            from = i;
            break;
        }
    }
    if (from < 0 || position < 1 || position > m_items.size())
        throw InvalidArgumentError(QStringLiteral("Move"));
    m_items.move(from, position - 1);
}

void PhotoList::place(const PhotoPtr& photo, const PhotoPtr& reference, bool after)
{
    if (photo == reference)
        return;
    const qsizetype from = photo ? indexOf(photo.get()) : -1;
    if (from < 0 || !reference || indexOf(reference.get()) < 0)
        throw InvalidArgumentError(after ? QStringLiteral("MoveAfter") : QStringLiteral("MoveBefore"));
    m_items.removeAt(from);
    const qsizetype ref = indexOf(reference.get());
    m_items.insert(after ? ref + 1 : ref, photo);
}

void PhotoList::MoveAfter(const PhotoPtr& photo, const PhotoPtr& reference)
{
    place(photo, reference, true);
}

void PhotoList::MoveBefore(const PhotoPtr& photo, const PhotoPtr& reference)
{
    place(photo, reference, false);
}

bool PhotoList::ReorderPhotos(const QList<PhotoPtr>& order)
{
    QHash<const Photo*, qsizetype> position;
    position.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        position.insert(m_items.at(i).get(), i);
    QList<qsizetype> places;
    places.reserve(order.size());
    for (const PhotoPtr& p : order) {
        const qsizetype at = p ? position.value(p.get(), -1) : -1;
        if (at < 0)
            throw InvalidArgumentError(QStringLiteral("ReorderPhotos"));
        position.insert(p.get(), -1); // a second mention is refused
        places << at;
    }
    if (m_store) {
        QStringList names;
        names.reserve(order.size());
        try {
            for (const PhotoPtr& p : order)
                names << p->PhotoFileName();
        } catch (const AppError&) {
            return false; // a photo without its file-name attribute has no row to number
        }
        if (!m_store->SetPhotoListNumbers(names))
            return false;
    }
    std::sort(places.begin(), places.end());
    for (qsizetype i = 0; i < order.size(); ++i)
        m_items[places.at(i)] = order.at(i);
    emit Update();
    return true;
}

void PhotoList::RefrectPhotoPropertyList()
{
    if (!m_photoPropertyList)
        return;
    for (const PhotoPtr& p : m_items)
        p->RefrectPropertyList(*m_photoPropertyList);
}

void PhotoList::changeFolderKey(const QString& folderKey)
{
    if (m_enableEvent)
        emit FolderKeyChanged(folderKey);
}

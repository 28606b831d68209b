#include "album/PhotoList.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFiles.h"
#include "album/AlbumImport.h"
#include "common/FileFunctions.h"
#include "album/AlbumStore.h"
#include "album/ModelErrors.h"
#include "common/Errors.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

PhotoList::PhotoList(AlbumStore* store)
    : m_store(store), m_photoPropertyList(std::make_shared<PropertyList>()), m_draftList(std::make_unique<DraftList>())
{
}

PhotoList::~PhotoList()
{
    for (const PhotoPtr& p : m_items) {
        p->m_holders.leave(this);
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
    photo->m_holders.join(this);
    keepKey(photo->key(), 1);
    joinFirstOfKey(photo, true);
    return photo;
}

QString PhotoList::GetNewKey()
{
    const auto keysOfItems = [this] {
        QStringList keys;
        for (const PhotoPtr& item : m_items)
            keys << item->key();
        return keys;
    };
    // No number is left after the greatest: refused as the album import refuses, naming the photo that holds it.
    return NewModelKeyOrRefuse(m_keyHeader, m_counter, keysOfItems, [this](const QString& k) { return keyTaken(k); },
                               [this](const QString& greatest) {
                                   const PhotoPtr holder = greatest.isEmpty() ? PhotoPtr() : Item(greatest);
                                   return AlbumImport::PhotoNumbersUsedUpText(PhotoNumberOf(greatest),
                                                          holder ? holder->PhotoFileName() : QString());
                               });
}

bool PhotoList::keyTaken(const QString& key)
{
    return m_keys.contains(key, m_items);
}

void PhotoList::keepKey(const QString& key, int change)
{
    m_keys.keep(key, change);
}

void PhotoList::keyChanged(const Photo& photo, const QString& before)
{
    m_keys.changed(before, photo.key());
    if (!m_firstKept)
        return;
    // Kept only where each key is held once: the photo was the first of its key and is the first of its new one,
    // unless another photo holds that already (which of the two comes first is not known without a walk).
    const auto held = m_firstOfKey.find(before);
    if (m_keyHeldTwice || held == m_firstOfKey.end() || held->get() != &photo
        || m_firstOfKey.contains(photo.key())) {
        forgetFirstOfKey();
        return;
    }
    const PhotoPtr kept = *held;
    m_firstOfKey.erase(held);
    m_firstOfKey.insert(photo.key(), kept);
}

void PhotoList::forgetFirstOfKey() const
{
    if (!m_firstKept && m_firstOfKey.isEmpty())
        return;
    m_firstOfKey.clear();
    m_firstKept = false;
    m_keyHeldTwice = false;
    m_walksUnkept = 0;
}

void PhotoList::joinFirstOfKey(const PhotoPtr& photo, bool atEnd)
{
    if (!m_firstKept)
        return;
    const auto held = m_firstOfKey.constFind(photo->key());
    if (held == m_firstOfKey.cend()) {
        m_firstOfKey.insert(photo->key(), photo);
        return;
    }
    m_keyHeldTwice = true;
    if (!atEnd)
        forgetFirstOfKey(); // it may come before the one kept
}

void PhotoList::leaveFirstOfKey(const PhotoPtr& photo)
{
    if (!m_firstKept) {
        forgetFirstOfKey(); // nothing of a photo that left is held
        return;
    }
    const auto held = m_firstOfKey.find(photo->key());
    if (held == m_firstOfKey.end() || held->get() != photo.get())
        return;
    if (m_keyHeldTwice)
        forgetFirstOfKey(); // another photo of the key may be the first now
    else
        m_firstOfKey.erase(held);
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
    photo->m_holders.leave(this);
    keepKey(photoKey, -1);
    leaveFirstOfKey(photo);
    if (photo->Parent() == this)
        photo->setParent(nullptr);
    emit RemovePhoto(photoKey, folderKey);
    return place;
}

void PhotoList::putBack(const PhotoPtr& photo, qsizetype place, bool owned)
{
    const qsizetype at = std::clamp<qsizetype>(place, 0, m_items.size());
    m_items.insert(at, photo);
    photo->m_holders.join(this);
    keepKey(photo->key(), 1);
    joinFirstOfKey(photo, at == m_items.size() - 1);
    if (owned)
        photo->setParent(this);
}

void PhotoList::deleteFiles(const Photo& photo, const QStringList& draftFileNames)
{
    if (!m_store)
        return;
    const QString fileName = photo.PhotoFileName();
    // A file of the photo's name in another letter case is taken for its own unless another photo names it (as its
    // picture, its thumbnail or its blackboard picture).
    const auto namedByAnother = [&](const QString& name) {
        return std::any_of(m_items.cbegin(), m_items.cend(), [&](const PhotoPtr& other) {
            if (other.get() == &photo)
                return false;
            const QString otherName = other->PhotoFileName();
            return otherName == name || QFileInfo(other->StampFullPath()).fileName() == name
                || QFileInfo(BoardImagePath(other->PhotoFolder(), otherName)).fileName() == name;
        });
    };
    DeleteFileForce(FileInFolder(photo.PhotoFolder(), fileName), namedByAnother);
    DeleteFileForce(photo.StampFullPath(), namedByAnother);
    for (const QString& name : draftFileNames) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        try {
            m_draftList->Remove(dot >= 0 ? name.left(dot) : name);
        } catch (const AppError&) {
        }
    }
    DeleteFileForce(BoardImagePath(photo.PhotoFolder(), fileName), namedByAnother);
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
    if (!m_firstKept) {
        // A few questions are answered by a walk (keys that change between questions are not gathered each time);
        // after them the answers are gathered in one.
        if (m_walksUnkept < 3) {
            ++m_walksUnkept;
            for (const PhotoPtr& p : m_items) {
                if (p->key() == key)
                    return p;
            }
            return nullptr;
        }
        m_firstOfKey.reserve(m_items.size());
        m_keyHeldTwice = false;
        for (const PhotoPtr& p : m_items) {
            if (m_firstOfKey.contains(p->key()))
                m_keyHeldTwice = true;
            else
                m_firstOfKey.insert(p->key(), p);
        }
        m_firstKept = true;
        m_walksUnkept = 0;
    }
    return m_firstOfKey.value(key);
}

bool PhotoList::Holds(const Photo* photo) const
{
    // Found by its key as a rule; walked for when another photo of its key comes first, or it is not in the list.
    return photo && (Item(photo->key()).get() == photo || indexOf(photo) >= 0);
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
    if (m_keyHeldTwice)
        forgetFirstOfKey();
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
    if (m_keyHeldTwice)
        forgetFirstOfKey();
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
    if (m_keyHeldTwice)
        forgetFirstOfKey();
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

/*
 * Removes photos from a PhotoList under one store transaction. Add begins the transaction with the
 * first photo, deletes that photo's rows, takes it out of the list and records where it stood.
 * Commit commits and only then deletes the files. rollback, which the destructor also runs, undoes
 * the store and puts every recorded photo back.
 */
#include "album/PhotoRemovalBatch.h"

#include "album/AlbumStore.h"
#include "album/PhotoList.h"
#include "platform/FaultPoints.h"

#include <utility>

PhotoRemovalBatch::PhotoRemovalBatch(PhotoList& photos)
    : m_list(photos)
{
}

PhotoRemovalBatch::~PhotoRemovalBatch()
{
    rollback();
}

bool PhotoRemovalBatch::Add(const PhotoPtr& photo)
{
    if (!photo || !m_list.Holds(photo.get()))
        return false;
    AlbumStore* store = m_list.store();
    if (store && !m_open) {
        if (!store->BeginTrans())
            return false;
        m_open = true;
    }
    // owned is recorded while the photo is still in the list, before leave runs.
    Pending pending{photo, {}, 0, photo->Parent() == &m_list};
    if (!m_list.deleteRows(*photo, true, &pending.draftFileNames))
        return false;
    pending.place = m_list.leave(pending.photo); // `photo` may be the list's own element
    m_photos.append(std::move(pending));
    ReachFaultPoint("delete.rows");
    return true;
}

bool PhotoRemovalBatch::Commit()
{
    if (m_open) {
        m_open = false;
        // m_open is cleared first, so rollback below does not roll the store back a second time
        // after the explicit Rollback.
        if (!m_list.store()->CommitTrans()) {
            // Whatever the store still holds of the batch goes too: its rows are back, so are its photos.
            m_list.store()->Rollback();
            rollback();
            return false;
        }
        ReachFaultPoint("delete.committed");
    }
    for (const Pending& p : std::exchange(m_photos, {}))
        m_list.deleteFiles(*p.photo, p.draftFileNames);
    return true;
}

void PhotoRemovalBatch::rollback()
{
    if (m_open)
        m_list.store()->Rollback();
    m_open = false;
    const QList<Pending> back = std::exchange(m_photos, {});
    // Reverse order puts each photo back into the list as it stood when that photo left, so each
    // recorded place is still valid.
    for (auto p = back.crbegin(); p != back.crend(); ++p)
        m_list.putBack(p->photo, p->place, p->owned);
    for (const Pending& p : back)
        emit m_list.AppendPhoto(p.photo->key(), p.photo->FolderKey());
}

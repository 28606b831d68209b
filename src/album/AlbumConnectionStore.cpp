#include "album/AlbumConnectionStore.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseStore.h"

namespace {

// The error a folder move reports when no album database is open.
AppError noDatabaseError()
{
    return AppError(3420, QStringLiteral("オブジェクトが無効か、設定されていません。"), QStringLiteral("MoveFolderData"));
}

} // namespace

AlbumConnectionStore::AlbumConnectionStore() = default;

AlbumConnectionStore::~AlbumConnectionStore() = default;

AlbumDatabaseStore* AlbumConnectionStore::current()
{
    if (m_transactionStore)
        return m_transactionStore.get();
    const DbHandle db = AlbumDatabase();
    if (!db)
        return nullptr;
    m_callStore = std::make_unique<AlbumDatabaseStore>(db);
    return m_callStore.get();
}

bool AlbumConnectionStore::BeginTrans()
{
    if (!m_transactionStore) {
        const DbHandle db = AlbumDatabase();
        if (!db)
            return false;
        m_transactionStore = std::make_unique<AlbumDatabaseStore>(db);
    }
    if (!m_transactionStore->BeginTrans()) {
        if (m_depth == 0)
            m_transactionStore.reset();
        return false;
    }
    ++m_depth;
    return true;
}

bool AlbumConnectionStore::CommitTrans()
{
    if (!m_transactionStore || m_depth == 0)
        return false;
    const bool ok = m_transactionStore->CommitTrans();
    if (--m_depth == 0)
        m_transactionStore.reset();
    return ok;
}

void AlbumConnectionStore::Rollback()
{
    if (!m_transactionStore || m_depth == 0)
        return;
    m_transactionStore->Rollback();
    if (--m_depth == 0)
        m_transactionStore.reset();
}

bool AlbumConnectionStore::UpdatePhotoData(const Photo& photo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->UpdatePhotoData(photo);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::DeletePhotoData(const QString& photoFileName, qint32* photoNo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->DeletePhotoData(photoFileName, photoNo);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::DeleteDigestData(qint32 photoNo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->DeleteDigestData(photoNo);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::DeleteDraftFromPhoto(qint32 photoNo, QStringList* draftFileNames)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->DeleteDraftFromPhoto(photoNo, draftFileNames);
    m_callStore.reset();
    return ok;
}

qint32 AlbumConnectionStore::GetMaxFolderNo()
{
    AlbumDatabaseStore* store = current();
    const qint32 n = store ? store->GetMaxFolderNo() : 0;
    m_callStore.reset();
    return n;
}

qint32 AlbumConnectionStore::GetMaxFolderPOrder(qint32 parentNo)
{
    AlbumDatabaseStore* store = current();
    const qint32 n = store ? store->GetMaxFolderPOrder(parentNo) : 0;
    m_callStore.reset();
    return n;
}

bool AlbumConnectionStore::InsertFolderData(const FolderRow& row)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->InsertFolderData(row);
    m_callStore.reset();
    return ok;
}

void AlbumConnectionStore::MoveFolderData(qint32 folderNo, qint32 newParentNo, qint32 newPosition)
{
    AlbumDatabaseStore* store = current();
    if (!store)
        throw noDatabaseError();
    struct Drop {
        std::unique_ptr<AlbumDatabaseStore>& s;
        ~Drop() { s.reset(); }
    } drop{m_callStore};
    store->MoveFolderData(folderNo, newParentNo, newPosition);
}

bool AlbumConnectionStore::DeleteFolderData(qint32 folderNo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->DeleteFolderData(folderNo);
    m_callStore.reset();
    return ok;
}

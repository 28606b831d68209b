/*
 * Routes each album storage call to an AlbumDatabaseStore built on whatever connection the album
 * holds at that moment. Outside a transaction, current() builds a store for one call in
 * m_callStore, and each wrapper resets it right after, so no handle outlives the call. Between
 * BeginTrans and the matching last CommitTrans or Rollback, calls go to m_transactionStore
 * instead, counted by m_depth. Every store built here is handed the same m_listNumbers, so list
 * numbers carry across calls, and m_folderOrders remembers folder orders per parent until folders
 * are moved, reordered or deleted, or a transaction is undone.
 */
#include "album/AlbumConnectionStore.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumDatabaseStore.h"

namespace {

// The error a folder move or rename reports when no album database is open.
AppError noDatabaseError(const QString& routine)
{
    // Thrown, not returned, because the folder routines that use it return nothing; the routine
    // name says which call found no connection.
    return AppError(3420, QStringLiteral("オブジェクトが無効か、設定されていません。"), routine);
}

} // namespace

// m_listNumbers is made once here and lives as long as this store, unlike the stores built for
// each call or transaction.
AlbumConnectionStore::AlbumConnectionStore(const DbHandle& connection, const bool& generalAlbum)
    : m_connection(connection), m_generalAlbum(generalAlbum), m_listNumbers(std::make_unique<PhotoListNumbers>())
{
}

AlbumConnectionStore::~AlbumConnectionStore() = default;

AlbumDatabaseStore* AlbumConnectionStore::current()
{
    // A running transaction takes every call, so the calls inside it work on the handle it began
    // on.
    if (m_transactionStore)
        return m_transactionStore.get();
    // Copied at each call, so a connection the album opened or closed since the last call is the
    // one used.
    const DbHandle db = m_connection;
    if (!db)
        return nullptr;
    // Replaces any earlier call store; the caller resets it once its call returns.
    m_callStore = std::make_unique<AlbumDatabaseStore>(db, m_generalAlbum);
    m_callStore->keepListNumbersIn(*m_listNumbers);
    return m_callStore.get();
}

bool AlbumConnectionStore::BeginTrans()
{
    // A nested BeginTrans reuses the store of the outer one; only the outermost builds a store.
    if (!m_transactionStore) {
        const DbHandle db = m_connection;
        if (!db)
            return false;
        m_transactionStore = std::make_unique<AlbumDatabaseStore>(db, m_generalAlbum);
        m_transactionStore->keepListNumbersIn(*m_listNumbers);
    }
    if (!m_transactionStore->BeginTrans()) {
        // Only a failed outermost begin drops the store, so no handle is held; a failed nested
        // begin leaves the outer transaction and its store in place.
        if (m_depth == 0)
            m_transactionStore.reset();
        return false;
    }
    // Counts successful begins: two begins and one commit leave depth 1 and keep the store.
    ++m_depth;
    return true;
}

bool AlbumConnectionStore::CommitTrans()
{
    // A commit with no begin before it fails without touching the connection.
    if (!m_transactionStore || m_depth == 0)
        return false;
    const bool ok = m_transactionStore->CommitTrans();
    if (!ok)
        m_folderOrders.forget(); // what it wrote was taken back
    // The level closes even when the commit fails: at depth 1 a failed commit still drops the
    // store and returns false.
    if (--m_depth == 0)
        m_transactionStore.reset();
    return ok;
}

void AlbumConnectionStore::Rollback()
{
    // Cleared first, even with no transaction running, because the remembered orders may come from
    // writes now undone.
    m_folderOrders.forget();
    if (!m_transactionStore || m_depth == 0)
        return;
    m_transactionStore->Rollback();
    if (--m_depth == 0)
        m_transactionStore.reset();
}

int AlbumConnectionStore::TransactionDepth() const
{
    // The connection's own count: it also sees transactions begun on it other than through this store.
    const DbHandle db = m_connection;
    return db ? db->transactionDepth() : 0;
}

bool AlbumConnectionStore::DeletePhotoData(const QString& photoFileName, qint32* photoNo)
{
    AlbumDatabaseStore* store = current();
    // Without a connection this is false and the store's routine is never called.
    const bool ok = store && store->DeletePhotoData(photoFileName, photoNo);
    // Inside a transaction m_callStore is already empty, so this reset leaves the transaction
    // store alone.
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

bool AlbumConnectionStore::AddPhotoData(const Photo& photo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->AddPhotoData(photo);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::MovePhotoToUnsorted(const Photo& photo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->MovePhotoToUnsorted(photo);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::UpdatePhotoData(const Photo& photo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->UpdatePhotoData(photo);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::UpdatePhotoFolderData(const Photo& photo, qint32 folderNo)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->UpdatePhotoFolderData(photo, folderNo);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::SetDaihyoFlg(const Photo& photo, const QString& value)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->SetDaihyoFlg(photo, value);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::SetPhotoListNumbers(const QStringList& photoFileNames)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->SetPhotoListNumbers(photoFileNames);
    m_callStore.reset();
    return ok;
}

qint32 AlbumConnectionStore::GetMaxFolderNo()
{
    AlbumDatabaseStore* store = current();
    // A missing connection gives 0, the same answer as an empty table.
    const qint32 n = store ? store->GetMaxFolderNo() : 0;
    m_callStore.reset();
    return n;
}

QStringList AlbumConnectionStore::FoldersNumbered(qint32 folderNo)
{
    AlbumDatabaseStore* store = current();
    const QStringList folders = store ? store->FoldersNumbered(folderNo) : QStringList();
    m_callStore.reset();
    return folders;
}

qint32 AlbumConnectionStore::GetMaxFolderPOrder(qint32 parentNo)
{
    // A remembered order answers without touching the database.
    if (const std::optional<qint32> known = m_folderOrders.greatest(parentNo))
        return *known;
    AlbumDatabaseStore* store = current();
    const qint32 n = store ? store->GetMaxFolderPOrder(parentNo) : 0;
    m_callStore.reset();
    // Remembered only when a store answered, so the 0 given for a missing connection is never
    // kept.
    if (store)
        m_folderOrders.remember(parentNo, n);
    return n;
}

bool AlbumConnectionStore::InsertFolderData(const FolderRow& row)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->InsertFolderData(row);
    m_callStore.reset();
    if (ok)
        m_folderOrders.inserted(row.ParentNo, row.POrder);
    return ok;
}

void AlbumConnectionStore::MoveFolderData(qint32 folderNo, qint32 newParentNo, qint32 newPosition)
{
    // Forgotten before the move, so a move that throws leaves no stale orders behind.
    m_folderOrders.forget();
    AlbumDatabaseStore* store = current();
    if (!store)
        throw noDatabaseError(QStringLiteral("MoveFolderData"));
    // The destructor resets m_callStore, so the call's store is dropped even when the move throws.
    struct Drop {
        std::unique_ptr<AlbumDatabaseStore>& s;
        ~Drop() { s.reset(); }
    } drop{m_callStore};
    store->MoveFolderData(folderNo, newParentNo, newPosition);
}

void AlbumConnectionStore::SetFolderOrders(const QList<std::pair<qint32, qint32>>& folderOrders)
{
    // Forgotten before the write, for the same reason as in MoveFolderData.
    m_folderOrders.forget();
    AlbumDatabaseStore* store = current();
    if (!store)
        throw noDatabaseError(QStringLiteral("SetFolderOrders"));
    struct Drop {
        std::unique_ptr<AlbumDatabaseStore>& s;
        ~Drop() { s.reset(); }
    } drop{m_callStore};
    store->SetFolderOrders(folderOrders);
}

bool AlbumConnectionStore::DeleteFolderData(qint32 folderNo)
{
    m_folderOrders.forget();
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->DeleteFolderData(folderNo);
    m_callStore.reset();
    return ok;
}

void AlbumConnectionStore::RenameFolderData(qint32 parentNo, const QString& oldName, const QString& newName)
{
    AlbumDatabaseStore* store = current();
    if (!store)
        throw noDatabaseError(QStringLiteral("RenameFolderData"));
    struct Drop {
        std::unique_ptr<AlbumDatabaseStore>& s;
        ~Drop() { s.reset(); }
    } drop{m_callStore};
    store->RenameFolderData(parentNo, oldName, newName);
}

bool AlbumConnectionStore::PhotoRowExists(const QString& photoFileName)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->PhotoRowExists(photoFileName);
    m_callStore.reset();
    return ok;
}

std::optional<QStringList> AlbumConnectionStore::PhotoFileNamesOfFolder(qint32 folderNo)
{
    AlbumDatabaseStore* store = current();
    // nullopt comes both from a missing connection and from the store's own answer.
    std::optional<QStringList> names = store ? store->PhotoFileNamesOfFolder(folderNo) : std::nullopt;
    m_callStore.reset();
    return names;
}

std::optional<QList<DraftRow>> AlbumConnectionStore::DraftRowsOfPhoto(qint32 photoNo)
{
    AlbumDatabaseStore* store = current();
    // nullopt comes both from a missing connection and from the store's own answer.
    std::optional<QList<DraftRow>> rows = store ? store->DraftRowsOfPhoto(photoNo) : std::nullopt;
    m_callStore.reset();
    return rows;
}

bool AlbumConnectionStore::InsertDraftRow(const DraftRow& row)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->InsertDraftRow(row);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::ChangeDraftColumns(const QString& draftFileName, const QStringList& columns)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->ChangeDraftColumns(draftFileName, columns);
    m_callStore.reset();
    return ok;
}

bool AlbumConnectionStore::DeleteDraftData(const QString& draftFileName)
{
    AlbumDatabaseStore* store = current();
    const bool ok = store && store->DeleteDraftData(draftFileName);
    m_callStore.reset();
    return ok;
}

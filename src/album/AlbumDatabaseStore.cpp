/*
 * AlbumDatabaseStore holds one database handle and the album's kind, and passes each call on to
 * the free row functions of the photo, folder and drawing tables. It keeps a stack of open
 * transactions and two memories: the photo list numbers, handed to every photo row writer through
 * rowOptions, and the greatest folder POrder per parent. Folder and drawing inserts go through
 * besidePhotoRows so that the kept list numbers outlive them. Folder moves, reorders and
 * deletions, failed commits and rollbacks forget the folder orders. Most failures come back as
 * false or nullopt, some after ShowDbError.
 */
#include "album/AlbumDatabaseStore.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabasePhotos.h"

// m_listNumbers points at the store's own memory, so the one memory lives as long as the store and
// is shared by every photo writer it calls.
AlbumDatabaseStore::AlbumDatabaseStore(DbHandle database, bool generalAlbum)
    : m_db(std::move(database)),
      m_generalAlbum(generalAlbum),
      m_ownListNumbers(std::make_unique<PhotoListNumbers>()),
      m_listNumbers(m_ownListNumbers.get())
{
}

AlbumDatabaseStore::~AlbumDatabaseStore()
{
    // Anything begun and not committed is undone, innermost first.
    while (!m_transactions.empty())
        m_transactions.pop_back();
}

bool AlbumDatabaseStore::BeginTrans()
{
    try {
        // Transactions nest as a stack: each BeginTrans pushes one, and the next CommitTrans or
        // Rollback closes the innermost.
        m_transactions.push_back(std::make_unique<SqlTransaction>(*m_db));
        return true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("BeginTrans"), e);
        return false;
    }
}

bool AlbumDatabaseStore::CommitTrans()
{
    // A commit with no open transaction gives false without any message.
    if (m_transactions.empty())
        return false;
    try {
        m_transactions.back()->commit();
        m_transactions.pop_back();
        return true;
    } catch (const DbError& e) {
        m_transactions.pop_back(); // rolls back what could not be committed
        // The kept folder orders may include inserts that were just undone, so they are dropped.
        m_folderOrders.forget();
        ShowDbError(QStringLiteral("CommitTrans"), e);
        return false;
    }
}

void AlbumDatabaseStore::Rollback()
{
    // The folder orders are forgotten whether or not a transaction was open. The kept list numbers
    // are left alone here because their next take() sees the rollback through the connection's
    // change mark.
    m_folderOrders.forget();
    if (!m_transactions.empty())
        m_transactions.pop_back();
}

bool AlbumDatabaseStore::DeletePhotoData(const QString& photoFileName, qint32* photoNo)
{
    // number stays 0 when no row matched, which still counts as success.
    qint32 number = 0;
    bool succeeded = false;
    ::DeletePhotoData(*m_db, photoFileName, number, succeeded);
    if (photoNo)
        *photoNo = number;
    return succeeded;
}

bool AlbumDatabaseStore::DeleteDigestData(qint32 photoNo)
{
    return ::DeleteDigestData(*m_db, photoNo);
}

bool AlbumDatabaseStore::DeleteDraftFromPhoto(qint32 photoNo, QStringList* draftFileNames)
{
    try {
        DeleteDraftRowsOfPhoto(*m_db, photoNo, draftFileNames);
        return true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("DeleteDraftFromPhoto"), e);
        return false;
    }
}

bool AlbumDatabaseStore::AddPhotoData(const Photo& photo)
{
    return ::AddPhotoData(*m_db, photo, m_listNumbers);
}

PhotoRowOptions AlbumDatabaseStore::rowOptions() const
{
    PhotoRowOptions options;
    options.generalAlbum = m_generalAlbum;
    options.listNumbers = m_listNumbers;
    return options;
}

// take() first drops the memory if anything else has changed the connection. After a successful
// write, leave() records the connection's new state so the next photo writer keeps what it knows.
// After a failure, everything kept is forgotten.
bool AlbumDatabaseStore::besidePhotoRows(const std::function<bool()>& write)
{
    // A folder or drawing row changes no photo row: the list numbers kept hold on after it.
    m_listNumbers->take(*m_db);
    if (!write()) {
        m_listNumbers->forget();
        return false;
    }
    m_listNumbers->leave(*m_db);
    return true;
}

bool AlbumDatabaseStore::MovePhotoToUnsorted(const Photo& photo)
{
    // Only FolderNo is set, so the row keeps its PListNo; folderSetByDrop stays false, so the pair
    // is applied.
    return ChangePhotoData(*m_db, photo.PhotoFileName(), {{QStringLiteral("FolderNo"), QStringLiteral("1")}},
                           rowOptions());
}

bool AlbumDatabaseStore::UpdatePhotoData(const Photo& photo)
{
    return ::UpdatePhotoData(*m_db, photo, rowOptions());
}

bool AlbumDatabaseStore::UpdatePhotoFolderData(const Photo& photo, qint32 folderNo)
{
    return ::UpdatePhotoFolderData(*m_db, photo, folderNo, rowOptions());
}

bool AlbumDatabaseStore::SetDaihyoFlg(const Photo& photo, const QString& value)
{
    try {
        return ::SetDaihyoFlg(*m_db, photo.PhotoFileName(), value);
    } catch (const AppError&) {
        return false; // a photo without its file-name attribute
    }
}

bool AlbumDatabaseStore::SetPhotoListNumbers(const QStringList& photoFileNames)
{
    return ::SetPhotoListNumbers(*m_db, photoFileNames);
}

qint32 AlbumDatabaseStore::GetMaxFolderNo()
{
    // The greatest FolderNo over all rows is asked of the table each time, unlike POrder, which is
    // kept per parent.
    return GetMaxValue(*m_db, QStringLiteral("FOLDERT"), {}, QStringLiteral("FolderNo"));
}

QStringList AlbumDatabaseStore::FoldersNumbered(qint32 folderNo)
{
    return ::FoldersNumbered(*m_db, folderNo);
}

qint32 AlbumDatabaseStore::GetMaxFolderPOrder(qint32 parentNo)
{
    // The first question about a parent asks the rows and keeps the answer. Later calls for that
    // parent are answered from memory until something forgets it.
    if (const std::optional<qint32> known = m_folderOrders.greatest(parentNo))
        return *known;
    const qint32 greatest = GetMaxValue(*m_db, QStringLiteral("FOLDERT"),
                                        {DbEq(QStringLiteral("ParentNo"), parentNo)}, QStringLiteral("POrder"));
    m_folderOrders.remember(parentNo, greatest);
    return greatest;
}

bool AlbumDatabaseStore::InsertFolderData(const FolderRow& row)
{
    const FieldValuePairs pairs = {
        {QStringLiteral("FolderNo"), QString::number(row.FolderNo)},
        {QStringLiteral("FolderMei"), row.FolderMei},
        {QStringLiteral("FolderType"), row.FolderType},
        {QStringLiteral("ParentNo"), QString::number(row.ParentNo)},
        {QStringLiteral("POrder"), QString::number(row.POrder)},
    };
    if (!besidePhotoRows([&] { return DBInsertData(*m_db, QStringLiteral("FOLDERT"), pairs); }))
        return false;
    // The POrder is recorded only after the insert succeeded, so a failed insert leaves the kept
    // orders as they were.
    m_folderOrders.inserted(row.ParentNo, row.POrder);
    return true;
}

void AlbumDatabaseStore::MoveFolderData(qint32 folderNo, qint32 newParentNo, qint32 newPosition)
{
    // The orders are forgotten before the move, so even a move that throws leaves no stale orders.
    m_folderOrders.forget();
    ::MoveFolderData(*m_db, folderNo, newParentNo, newPosition);
}

void AlbumDatabaseStore::SetFolderOrders(const QList<std::pair<qint32, qint32>>& folderOrders)
{
    m_folderOrders.forget();
    ::SetFolderOrders(*m_db, folderOrders);
}

bool AlbumDatabaseStore::DeleteFolderData(qint32 folderNo)
{
    m_folderOrders.forget();
    return ::DeleteFolderData(*m_db, folderNo);
}

// A rename changes no POrder, so the kept orders stay.
void AlbumDatabaseStore::RenameFolderData(qint32 parentNo, const QString& oldName, const QString& newName)
{
    ::RenameFolderData(*m_db, parentNo, oldName, newName);
}

bool AlbumDatabaseStore::PhotoRowExists(const QString& photoFileName)
{
    // A database error reads as "no row".
    try {
        return ::PhotoRowExists(*m_db, photoFileName);
    } catch (const DbError&) {
        return false;
    }
}

std::optional<QStringList> AlbumDatabaseStore::PhotoFileNamesOfFolder(qint32 folderNo)
{
    try {
        return ::PhotoFileNamesOfFolder(*m_db, folderNo);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::optional<QList<DraftRow>> AlbumDatabaseStore::DraftRowsOfPhoto(qint32 photoNo)
{
    try {
        return ::DraftRowsOfPhoto(*m_db, photoNo);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

bool AlbumDatabaseStore::InsertDraftRow(const DraftRow& row)
{
    return besidePhotoRows([&] { return ::InsertDraftRow(*m_db, row); });
}

bool AlbumDatabaseStore::ChangeDraftColumns(const QString& draftFileName, const QStringList& columns)
{
    FieldValuePairs pairs;
    // Always five pairs, DCol1 to DCol5; entries missing from columns give an empty string through
    // QStringList::value, so those columns are written empty.
    for (int c = 0; c < 5; ++c)
        pairs.append({QStringLiteral("DCol") + QString::number(c + 1), columns.value(c)});
    return ::ChangeDraftData(*m_db, draftFileName, pairs);
}

bool AlbumDatabaseStore::DeleteDraftData(const QString& draftFileName)
{
    return ::DeleteDraftData(*m_db, draftFileName);
}

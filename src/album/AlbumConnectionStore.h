#pragma once
// The album's storage as the model's lists see it: the album's connection as it is at the moment of each call.
// The album hands this store to its photo list and folder tree when it builds them, before the database of a new
// album exists; every call goes to the connection open then. The store never keeps the connection alive on its own:
// between calls it holds no handle, during a transaction only the one it began on, so closing the album's database
// really closes the file.
#include "album/AlbumStore.h"
#include "album/SqlEngine.h"

#include <memory>

class AlbumDatabaseStore;
class PhotoListNumbers;

class AlbumConnectionStore : public AlbumStore {
public:
    // `connection` is the album's connection slot and `generalAlbum` its kind, both read at each call (the album
    // outlives the store).
    AlbumConnectionStore(const DbHandle& connection, const bool& generalAlbum);
    ~AlbumConnectionStore() override;

    bool BeginTrans() override;
    bool CommitTrans() override;
    void Rollback() override;
    int TransactionDepth() const override;

    bool DeletePhotoData(const QString& photoFileName, qint32* photoNo) override;
    bool DeleteDigestData(qint32 photoNo) override;
    bool DeleteDraftFromPhoto(qint32 photoNo, QStringList* draftFileNames) override;
    bool AddPhotoData(const Photo& photo) override;
    bool MovePhotoToUnsorted(const Photo& photo) override;
    bool UpdatePhotoData(const Photo& photo) override;
    bool UpdatePhotoFolderData(const Photo& photo, qint32 folderNo) override;
    bool SetDaihyoFlg(const Photo& photo, const QString& value) override;
    bool SetPhotoListNumbers(const QStringList& photoFileNames) override;

    qint32 GetMaxFolderNo() override;
    QStringList FoldersNumbered(qint32 folderNo) override;
    qint32 GetMaxFolderPOrder(qint32 parentNo) override;
    void HoldFolderOrders(bool hold) override { m_folderOrders.hold(hold); }
    bool InsertFolderData(const FolderRow& row) override;
    void MoveFolderData(qint32 folderNo, qint32 newParentNo, qint32 newPosition) override;
    void SetFolderOrders(const QList<std::pair<qint32, qint32>>& folderOrders) override;
    bool DeleteFolderData(qint32 folderNo) override;
    void RenameFolderData(qint32 parentNo, const QString& oldName, const QString& newName) override;

    bool PhotoRowExists(const QString& photoFileName) override;
    std::optional<QStringList> PhotoFileNamesOfFolder(qint32 folderNo) override;
    std::optional<QList<DraftRow>> DraftRowsOfPhoto(qint32 photoNo) override;
    bool InsertDraftRow(const DraftRow& row) override;
    bool ChangeDraftColumns(const QString& draftFileName, const QStringList& columns) override;
    bool DeleteDraftData(const QString& draftFileName) override;

private:
    // The store of the running transaction, else one on the connection open now; nullptr without a connection.
    AlbumDatabaseStore* current();

    const DbHandle& m_connection;
    const bool& m_generalAlbum;
    std::unique_ptr<AlbumDatabaseStore> m_transactionStore; // only while a transaction runs
    int m_depth = 0;
    std::unique_ptr<AlbumDatabaseStore> m_callStore; // one call's store, dropped after the call
    FolderOrderMemo m_folderOrders;
    // The photo row writers' list numbers, kept across the stores of the calls (they hold for one connection only).
    std::unique_ptr<PhotoListNumbers> m_listNumbers;
};

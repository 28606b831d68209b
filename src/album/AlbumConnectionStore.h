#pragma once
// The album's storage as the model's lists see it: the album database that is open at the moment of each call
// (AlbumDatabase()). The album hands this store to its photo list and folder tree when it builds them, before the
// database of a new album exists; every call goes to the connection open then. The store never keeps the
// connection alive on its own: between calls it holds no handle, during a transaction only the one it began on, so
// closing the album's database really closes the file.
#include "album/AlbumStore.h"

#include <memory>

class AlbumDatabaseStore;

class AlbumConnectionStore : public AlbumStore {
public:
    AlbumConnectionStore();
    ~AlbumConnectionStore() override;

    bool BeginTrans() override;
    bool CommitTrans() override;
    void Rollback() override;

    bool UpdatePhotoData(const Photo& photo) override;
    bool DeletePhotoData(const QString& photoFileName, qint32* photoNo) override;
    bool DeleteDigestData(qint32 photoNo) override;
    bool DeleteDraftFromPhoto(qint32 photoNo, QStringList* draftFileNames) override;

    qint32 GetMaxFolderNo() override;
    qint32 GetMaxFolderPOrder(qint32 parentNo) override;
    bool InsertFolderData(const FolderRow& row) override;
    void MoveFolderData(qint32 folderNo, qint32 newParentNo, qint32 newPosition) override;
    bool DeleteFolderData(qint32 folderNo) override;

private:
    // The store of the running transaction, else one on the connection open now; nullptr without a connection.
    AlbumDatabaseStore* current();

    std::unique_ptr<AlbumDatabaseStore> m_transactionStore; // only while a transaction runs
    int m_depth = 0;
    std::unique_ptr<AlbumDatabaseStore> m_callStore; // one call's store, dropped after the call
};

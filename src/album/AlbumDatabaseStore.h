#pragma once
// The album database behind the model's storage contract: the album's PhotoList and FolderList tree, the folder
// tree's commands and the photo intake write their rows through it while the album is open.
#include "album/AlbumStore.h"
#include "album/SqlEngine.h"

#include <functional>
#include <memory>
#include <vector>

class PhotoListNumbers;
struct PhotoRowOptions;

class AlbumDatabaseStore : public AlbumStore {
public:
    // `database` is the album's open connection; `generalAlbum` its kind (a general album has no delivery and digest
    // flags to keep in step).
    explicit AlbumDatabaseStore(DbHandle database, bool generalAlbum = false);
    ~AlbumDatabaseStore() override;

    const DbHandle& database() const { return m_db; }
    // The list numbers the photo row writers keep (PhotoListNumbers) are kept in `numbers` instead of the store's
    // own, which lets a store made per call share them with those before it on the same connection.
    void keepListNumbersIn(PhotoListNumbers& numbers) { m_listNumbers = &numbers; }

    bool BeginTrans() override;
    bool CommitTrans() override;
    void Rollback() override;
    int TransactionDepth() const override { return m_db ? m_db->transactionDepth() : 0; }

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
    PhotoRowOptions rowOptions() const;
    // A write of rows other than photo rows (`write` says whether it succeeded), after which the list numbers kept
    // still hold.
    bool besidePhotoRows(const std::function<bool()>& write);

    DbHandle m_db;
    bool m_generalAlbum = false;
    std::vector<std::unique_ptr<SqlTransaction>> m_transactions;
    FolderOrderMemo m_folderOrders;
    std::unique_ptr<PhotoListNumbers> m_ownListNumbers;
    PhotoListNumbers* m_listNumbers;
};

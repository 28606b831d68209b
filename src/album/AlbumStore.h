#pragma once
// The storage contract of the album model: the one way to the album's rows. The model's own members (removing a
// photo; copying, moving and removing sorting folders), the folder tree's commands (moving a deleted folder's photos
// to the unsorted box, renaming a folder and re-keying its photos, drops, photo paste and folder copy), the photo
// copy (its rows and drawing rows) and the photo intake (a new photo's row) write through it, and so does the data check's replacement of a photo's values. The album database implements it; the album's PhotoList and the nodes of the album's FolderList tree
// hold a pointer to it. Trees and lists that are not the album's (the master editors' trees, the master browser,
// temporary photo lists) hold nullptr and write no rows.
//
// Every text value goes to the database as a bound parameter; no member takes query text.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>

class Photo;

// One row of FOLDERT.
struct FolderRow {
    qint32 FolderNo = 0;
    QString FolderMei;  // the folder's name (one level, no backslash)
    QString FolderType; // "Temp", "User", "Master", "INDEX_C", "INDEX_D"
    qint32 ParentNo = -1;
    qint32 POrder = 0;
};

// One row of DRAFTT: a reference drawing of a photo. A NULL column reads as "".
struct DraftRow {
    qint32 DraftNo = 0;
    qint32 PhotoNo = 0;
    QString DraftFileName;
    QStringList DCol = QStringList(5); // DCol1 ... DCol5
};

// The greatest POrder per parent folder, remembered while a run of folder inserts holds it (a store keeps one).
// The first question about a parent is asked of the rows, the answer kept and moved on by every insert the store
// writes; any other change of folder rows forgets it all, and so does the release of the last hold. A run of
// thousands of folders under one parent so asks the rows once instead of reading every sibling per new folder.
class FolderOrderMemo {
public:
    void hold(bool on)
    {
        m_holds += on ? 1 : -1;
        if (m_holds <= 0) {
            m_holds = 0;
            m_orders.clear();
        }
    }
    // The remembered greatest order of `parentNo`'s children; nullopt when not held or not asked yet.
    std::optional<qint32> greatest(qint32 parentNo) const
    {
        const auto it = m_orders.constFind(parentNo);
        return it == m_orders.cend() ? std::nullopt : std::optional<qint32>(*it);
    }
    // The rows' answer for `parentNo`, or a child row just written with `order`.
    void remember(qint32 parentNo, qint32 order)
    {
        if (m_holds == 0)
            return;
        auto it = m_orders.find(parentNo);
        if (it == m_orders.end())
            m_orders.insert(parentNo, order);
        else
            *it = std::max(*it, order);
    }
    // After an insert the rows were not asked about first: only a parent already remembered moves on.
    void inserted(qint32 parentNo, qint32 order)
    {
        if (m_orders.contains(parentNo))
            remember(parentNo, order);
    }
    void forget() { m_orders.clear(); }

private:
    int m_holds = 0;
    QHash<qint32, qint32> m_orders;
};

// The number after `greatest`, the largest of a column of the rows: none when that is the largest number the program
// holds (a 32-bit whole number, as the rows' numbers are read) - never one that wraps round to the smallest.
std::optional<qint32> NumberAfter(qint32 greatest);
// A place after `greatest`, the largest of an order of the rows (a folder among its siblings, a photo in its folder's
// list, an entry of the digest): the number after it, or that largest number itself, which the new row shares with
// the last and follows by the order of the table (every reader orders the rows so). An order is only a place: it
// never wraps round, and nothing is refused for it.
qint32 OrderAfter(qint32 greatest);
// The number a new folder takes after `greatest`, the greatest folder number of the rows (GreatestRowNumber): the
// next one, never a box's (0, 1). None when `greatest` is the largest number the program holds.
std::optional<qint32> FolderNumberAfter(qint32 greatest);
// Why a folder is not added once the folder numbers are used up to the largest: the folders that hold it named (as
// the tree shows them), which the user must empty and delete for a new one.
QString FolderNumbersUsedUpText(const QStringList& holders);

class AlbumStore {
public:
    virtual ~AlbumStore() = default;

    // ---- Transactions on the album's connection -------------------------------------------------------------
    // The model brackets the removal of a photo's rows with these, so that the PHOTOT, DIGESTT and DRAFTT rows of
    // one photo go in one transaction. The row routines below keep their own per-row transactions; called inside
    // BeginTrans ... CommitTrans they nest in it (savepoints), so Rollback undoes everything since BeginTrans.
    virtual bool BeginTrans() = 0;
    virtual bool CommitTrans() = 0;
    virtual void Rollback() = 0;
    // How many BeginTrans are open (0 outside any): 1 means a commit now reaches the disk. A caller that commits
    // on its own schedule inside a longer piece of work (the intake's batch) asks it first, so that it never
    // commits while someone else's transaction is open in its own.
    virtual int TransactionDepth() const = 0;

    // ---- Photo rows ----------------------------------------------------------------------------------------
    // DeletePhotoData: deletes every PHOTOT row whose PhotoFileName equals `photoFileName`; `photoNo` receives the
    // PhotoNo of the (last) deleted row, 0 when no row matched, which is still success. False after the standard
    // error box titled "DeletePhotoData".
    virtual bool DeletePhotoData(const QString& photoFileName, qint32* photoNo) = 0;

    // DeleteDigestData: deletes the DIGESTT row of that PhotoNo when there is one (none is success). False after the
    // standard error box titled "DeleteDigestData".
    virtual bool DeleteDigestData(qint32 photoNo) = 0;

    // DeleteDraftFromPhoto, the row part: deletes every DRAFTT row whose PhotoNo is `photoNo` (the digits of the
    // photo key after "P"); `draftFileNames` receives their DraftFileName values in the order deleted. The model then
    // removes the Draft objects (and their files) and the blackboard image itself. False after the standard error
    // box titled "DeleteDraftFromPhoto".
    virtual bool DeleteDraftFromPhoto(qint32 photoNo, QStringList* draftFileNames) = 0;

    // AddPhotoData: the new photo's row at the end of the unsorted box (FolderNo 1, PListNo the number of its rows
    // + 1 or after the greatest there (NewListNumber), PrintFlg and NohinFlg -1, DigestFlg and DaihyoFlg 0) with its
    // attribute columns. False after the standard
    // error box titled "DBInsertData" (nothing written), or without a message when the photo has no file name.
    virtual bool AddPhotoData(const Photo& photo) = 0;

    // ChangePhotoData with FolderNo 1: the photo's row goes to the unsorted box. False on failure (no message of its
    // own).
    virtual bool MovePhotoToUnsorted(const Photo& photo) = 0;

    // UpdatePhotoData: the photo's row gets its attribute columns (ChangePhotoData with the photo's values). False on
    // failure (no message of its own).
    virtual bool UpdatePhotoData(const Photo& photo) = 0;

    // UpdatePhotoFolderData: the photo's row goes to the end of folder `folderNo` (PListNo after the greatest there)
    // with the photo's attribute columns. False on failure (no message of its own). The album database keeps the
    // numbers it gives (album/AlbumDatabasePhotos.h, PhotoListNumbers), so that a caller placing many rows in a
    // folder, and AddPhotoData placing many in the unsorted box, do not search the folder for each.
    virtual bool UpdatePhotoFolderData(const Photo& photo, qint32 folderNo) = 0;

    // SetDaihyoFlg: the photo's row gets DaihyoFlg = `value` as a whole number (0 for an empty value). False for a
    // value that is not a number and on failure (no message of its own).
    virtual bool SetDaihyoFlg(const Photo& photo, const QString& value) = 0;

    // The order of one folder's photos: the row of each file name gets PListNo = its 1-based position in
    // `photoFileNames`, all in one transaction. False on failure (no message of its own); no row is changed then.
    virtual bool SetPhotoListNumbers(const QStringList& photoFileNames) = 0;

    // ---- Folder rows ---------------------------------------------------------------------------------------
    // The greatest FolderNo of FOLDERT (GreatestRowNumber); 0 when no row holds one or on any error (no message).
    virtual qint32 GetMaxFolderNo() = 0;
    // The folders numbered `folderNo`, as the tree shows them ("A\B"); none without rows.
    virtual QStringList FoldersNumbered(qint32 folderNo)
    {
        (void)folderNo;
        return {};
    }
    // The number a new folder takes: FolderNumberAfter GetMaxFolderNo; none when that is the largest number the
    // program holds (then said, naming the folders that hold it). A new number never wraps round, nor is it a box's.
    std::optional<qint32> NextFolderNo();

    // The greatest POrder among the FOLDERT rows whose ParentNo is `parentNo` (GreatestRowNumber); 0 when there is
    // none or on any error (no message).
    virtual qint32 GetMaxFolderPOrder(qint32 parentNo) = 0;
    // The POrder a new last child of `parentNo` takes: OrderAfter GetMaxFolderPOrder.
    qint32 NextFolderPOrder(qint32 parentNo) { return OrderAfter(GetMaxFolderPOrder(parentNo)); }

    // Holds (true) or releases (false) the store's memory of the greatest POrder per parent, for an operation that
    // adds many folders one after another (see FolderOrderMemo; FolderOrdersHeld brackets it). Holds nest. A store
    // without such a memory asks its rows every time.
    virtual void HoldFolderOrders(bool hold) { (void)hold; }

    // DBInsertData into FOLDERT: inserts one row (in a transaction of its own). False after the standard error box
    // titled "DBInsertData"; nothing is left behind then.
    virtual bool InsertFolderData(const FolderRow& row) = 0;

    // MoveFolderData: the row of `folderNo` gets ParentNo = `newParentNo` and POrder = `newPosition`; the children
    // left under its old parent are renumbered in their POrder order ("User" 2, 3, 4 ...; "Temp" 1; "INDEX_C" and
    // "INDEX_D" 0; other types keep theirs). All of it or nothing: on an engine error the changes are undone and an
    // AppError (common/Errors.h) with the engine's number and description is thrown to the caller, which reports it.
    virtual void MoveFolderData(qint32 folderNo, qint32 newParentNo, qint32 newPosition) = 0;

    // The order of sibling folders: the FOLDERT row of each folder number gets its POrder, all in one transaction.
    // On an engine error nothing is changed and an AppError with the engine's number and description is thrown to
    // the caller, which reports it.
    virtual void SetFolderOrders(const QList<std::pair<qint32, qint32>>& folderOrders) = 0;

    // DeleteFolderData: deletes every FOLDERT row with that number, each in a transaction of its own. Photo rows are
    // not touched. False after its own plain message box (description, colon, number).
    virtual bool DeleteFolderData(qint32 folderNo) = 0;

    // RenameFolderData: the first row under `parentNo` (-1 for a top-level folder) named `oldName` gets `newName`.
    // An engine error is thrown (AppError) to the caller, which reports it; nothing is changed then.
    virtual void RenameFolderData(qint32 parentNo, const QString& oldName, const QString& newName) = 0;

    // ---- Copies of photos (the photo paste and the folder copy) ----------------------------------------------
    // Whether PHOTOT holds a row whose PhotoFileName is the name (compared without regard to case). False also on
    // any error (no message).
    virtual bool PhotoRowExists(const QString& photoFileName) = 0;

    // The PhotoFileName values of the rows of folder `folderNo` in list order (PListNo, then table order); nullopt
    // on any error (no message).
    virtual std::optional<QStringList> PhotoFileNamesOfFolder(qint32 folderNo) = 0;

    // The DRAFTT rows of photo number `photoNo` in table order; nullopt on any error (no message).
    virtual std::optional<QList<DraftRow>> DraftRowsOfPhoto(qint32 photoNo) = 0;

    // DBInsertData into DRAFTT: inserts one row. False after the standard error box titled "DBInsertData"; nothing
    // is left behind then.
    virtual bool InsertDraftRow(const DraftRow& row) = 0;

    // The texts of a drawing as the photo information window edits them: the rows of that drawing file name
    // (compared without regard to case) get DCol1 ... DCol5 = `columns` (five texts; missing ones empty). False on
    // failure (no message of its own).
    virtual bool ChangeDraftColumns(const QString& draftFileName, const QStringList& columns) = 0;

    // DeleteDraftData: deletes the rows of that drawing file name. False after the box titled "DeleteDraftData".
    virtual bool DeleteDraftData(const QString& draftFileName) = 0;
};

// The memory of folder orders held for a scope (nothing for a tree without a store).
class FolderOrdersHeld {
public:
    explicit FolderOrdersHeld(AlbumStore* store) : m_store(store)
    {
        if (m_store)
            m_store->HoldFolderOrders(true);
    }
    ~FolderOrdersHeld()
    {
        if (m_store)
            m_store->HoldFolderOrders(false);
    }
    FolderOrdersHeld(const FolderOrdersHeld&) = delete;
    FolderOrdersHeld& operator=(const FolderOrdersHeld&) = delete;

private:
    AlbumStore* m_store;
};

/*
 * Implements AlbumStore over plain containers in `rows`, so that tests can arrange folders,
 * photos, digests and drawings, run the code under test and then inspect the rows. Each BeginTrans
 * pushes a full copy of `rows` onto m_saved. A successful commit drops the top copy, and Rollback
 * restores it, so nested transactions unwind one level at a time. Calls append to `log`, while
 * photo row writes and renames also go to `rowLog`. failIn, failPhotoWriteAt and the refused lists
 * make chosen calls fail. All photo row writes share one counter, which failPhotoWriteAt and
 * onPhotoWrite see.
 */
#pragma once
// An album store for the model, folder tree and intake tests: rows in memory, a log of the calls, failure injection
// and transactions that really roll back. A failing call changes no row.
#include "album/AlbumStore.h"
#include "album/FolderList.h"
#include "album/Photo.h"
#include "common/Errors.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

class FakeAlbumStore : public AlbumStore {
public:
    // Only what lives in Rows is copied and restored by transactions. daihyo, listNumbers, the
    // logs and the counters keep their values through a Rollback.
    struct Rows {
        QMap<qint32, FolderRow> folders;          // by FolderNo
        QMap<QString, qint32> photos;             // PhotoFileName -> PhotoNo
        // One entry per DIGESTT row. The same photo number may occur more than once, and
        // DeleteDigestData removes all of them.
        QList<qint32> digests;                    // PhotoNo of DIGESTT rows
        QList<QPair<qint32, QString>> drafts;     // PhotoNo, DraftFileName
        QList<DraftRow> draftRows;                // the whole rows inserted with InsertDraftRow
        // The folder number and position in that folder's list. PhotoFileNamesOfFolder reads it,
        // and the photo writes and SetPhotoListNumbers move it.
        QMap<QString, QPair<qint32, qint32>> placement; // PhotoFileName -> FolderNo, PListNo
    };
    Rows rows;
    QStringList log;
    // The photo row writes and folder renames of the folder tree and the intake, in order: "add <key>",
    // "unsorted <key>", "folder <key> <folder number> <folder key>", "rename <parent number> <old> <new>".
    QStringList rowLog;

    // Failure injection: the named routine fails (returns false, or throws for MoveFolderData and
    // RenameFolderData).
    QString failIn;
    // The commit of the outermost transaction fails (the nested ones commit).
    bool failOutermostCommit = false;
    // The n-th photo row write (1-based; add, unsorted, folder) fails; 0 never. `onPhotoWrite` is called before
    // each of them with its number.
    int failPhotoWriteAt = 0;
    // Receives the counter value before the failure check, so it also runs for the write that then
    // fails.
    std::function<void(int)> onPhotoWrite;
    // Folder numbers whose row delete fails.
    QList<qint32> refusedFolderDeletes;
    // Photo file names whose row delete fails.
    QStringList refusedPhotoDeletes;
    // The commits that reached the disk (of the outermost transaction).
    int outermostCommits = 0;

    void addFolder(qint32 no, const QString& name, const QString& type, qint32 parent, qint32 order)
    {
        // QMap::insert replaces a row that already has the same FolderNo.
        rows.folders.insert(no, FolderRow{no, name, type, parent, order});
    }
    // A folder node of `root` under `parent` (nullptr: top level) with its FOLDERT row (a test's fixture).
    FolderList* addFolderNode(FolderList& root, const QString& name, const QString& type, qint32 no, FolderList* parent,
                              qint32 order)
    {
        FolderListPtr node = root.Add(parent);
        node->setKey(name);
        node->setFolderType(type);
        node->setFolNumber(no);
        // A top-level node gets parent number -1, the number GetMaxFolderPOrder must be asked for
        // to see top-level orders.
        addFolder(no, name, type, parent ? parent->FolNumber() : -1, order);
        return node.get();
    }

    // Transactions nest: a commit keeps the rows as they are, a rollback restores them as the matching begin found
    // them.
    bool BeginTrans() override
    {
        log << QStringLiteral("BeginTrans");
        m_saved.append(rows);
        return true;
    }
    bool CommitTrans() override
    {
        log << QStringLiteral("CommitTrans");
        // The snapshot is kept on failure, so the depth is unchanged and the caller's Rollback
        // restores the rows the matching begin saw. For example: begin, begin, commit (depth 2 to
        // 1, succeeds), then a commit at depth 1 with failOutermostCommit set returns false, and
        // Rollback brings back the rows as they were at the first begin.
        if (failIn == QLatin1String("CommitTrans") || (failOutermostCommit && m_saved.size() == 1))
            return false; // still open: the caller rolls back
        if (m_saved.size() == 1)
            ++outermostCommits;
        // A commit with no open transaction still returns true and changes nothing.
        if (!m_saved.isEmpty())
            m_saved.removeLast();
        return true;
    }
    int TransactionDepth() const override { return int(m_saved.size()); }
    void Rollback() override
    {
        log << QStringLiteral("Rollback");
        // With no open transaction this only logs.
        if (!m_saved.isEmpty())
            rows = m_saved.takeLast();
    }

    bool DeletePhotoData(const QString& photoFileName, qint32* photoNo) override
    {
        log << QStringLiteral("DeletePhotoData ") + photoFileName;
        // A refused name returns before *photoNo is written. Otherwise *photoNo gets 0 for an
        // unknown name. photoNo must not be null.
        if (refusedPhotoDeletes.contains(photoFileName))
            return false;
        *photoNo = rows.photos.value(photoFileName, 0);
        rows.photos.remove(photoFileName);
        rows.placement.remove(photoFileName);
        return failIn != QLatin1String("DeletePhotoData");
    }
    bool DeleteDigestData(qint32 photoNo) override
    {
        log << QStringLiteral("DeleteDigestData %1").arg(photoNo);
        rows.digests.removeAll(photoNo);
        return failIn != QLatin1String("DeleteDigestData");
    }
    bool DeleteDraftFromPhoto(qint32 photoNo, QStringList* draftFileNames) override
    {
        log << QStringLiteral("DeleteDraftFromPhoto %1").arg(photoNo);
        // Walking backwards keeps the remaining indices valid for takeAt, and prepending restores
        // the original order. For example, [(5,A),(6,X),(5,B)] for photo 5 prepends B and then A,
        // giving [A,B] ahead of anything already in the list.
        for (qsizetype i = rows.drafts.size() - 1; i >= 0; --i) {
            if (rows.drafts.at(i).first == photoNo)
                draftFileNames->prepend(rows.drafts.takeAt(i).second);
        }
        for (qsizetype i = rows.draftRows.size() - 1; i >= 0; --i) {
            if (rows.draftRows.at(i).PhotoNo == photoNo)
                rows.draftRows.removeAt(i);
        }
        return failIn != QLatin1String("DeleteDraftFromPhoto");
    }

    bool AddPhotoData(const Photo& photo) override
    {
        // photoWrite runs first, so the counter advances even when failIn names this routine. When
        // the counter fails, failIn is not checked.
        if (!photoWrite() || failIn == QLatin1String("AddPhotoData"))
            return false;
        // The PhotoNo is the key without its first character: "P0000012" gives 12.
        rows.photos.insert(photo.PhotoFileName(), photo.key().mid(1).toInt());
        // New photos go to the end of folder 1. If folder 1 holds list numbers 1 and 3, the new
        // photo gets 4.
        rows.placement.insert(photo.PhotoFileName(), {1, lastListNo(1) + 1});
        rowLog << QStringLiteral("add ") + photo.key();
        return true;
    }
    bool MovePhotoToUnsorted(const Photo& photo) override
    {
        if (!photoWrite() || failIn == QLatin1String("MovePhotoToUnsorted"))
            return false;
        // Only the folder number changes. The old list number is kept, so it may clash with photos
        // already in folder 1.
        if (rows.placement.contains(photo.PhotoFileName()))
            rows.placement[photo.PhotoFileName()].first = 1;
        rowLog << QStringLiteral("unsorted ") + photo.key();
        return true;
    }
    bool UpdatePhotoData(const Photo& photo) override
    {
        if (!photoWrite() || failIn == QLatin1String("UpdatePhotoData"))
            return false;
        rowLog << QStringLiteral("values ") + photo.key();
        return true;
    }
    bool UpdatePhotoFolderData(const Photo& photo, qint32 folderNo) override
    {
        if (!photoWrite() || failIn == QLatin1String("UpdatePhotoFolderData"))
            return false;
        if (rows.placement.contains(photo.PhotoFileName()))
            rows.placement[photo.PhotoFileName()] = {folderNo, lastListNo(folderNo) + 1};
        rowLog << QStringLiteral("folder %1 %2 %3").arg(photo.key()).arg(folderNo).arg(photo.FolderKey());
        return true;
    }

    // The representative flags and list numbers written, by PhotoFileName (a placed row takes the number too).
    QMap<QString, QString> daihyo;
    QMap<QString, qint32> listNumbers;
    bool SetDaihyoFlg(const Photo& photo, const QString& value) override
    {
        log << QStringLiteral("SetDaihyoFlg ") + photo.key() + QLatin1Char(' ') + value;
        if (failIn == QLatin1String("SetDaihyoFlg"))
            return false;
        daihyo.insert(photo.PhotoFileName(), value);
        return true;
    }
    bool SetPhotoListNumbers(const QStringList& photoFileNames) override
    {
        log << QStringLiteral("SetPhotoListNumbers %1").arg(photoFileNames.size());
        if (failIn == QLatin1String("SetPhotoListNumbers"))
            return false;
        // Names get 1 to n in the order given. Names without a placement are recorded only in
        // listNumbers.
        qint32 number = 0;
        for (const QString& name : photoFileNames) {
            listNumbers.insert(name, ++number);
            if (rows.placement.contains(name))
                rows.placement[name].second = number;
        }
        return true;
    }

    qint32 GetMaxFolderNo() override
    {
        // Returns 0 when there are no folders, so the first new folder number a caller derives
        // from it is 1.
        qint32 m = 0;
        for (const FolderRow& r : rows.folders)
            m = qMax(m, r.FolderNo);
        return m;
    }
    qint32 GetMaxFolderPOrder(qint32 parentNo) override
    {
        // Returns 0 when the parent has no children. Top-level folders are found with parent -1.
        qint32 m = 0;
        for (const FolderRow& r : rows.folders) {
            if (r.ParentNo == parentNo)
                m = qMax(m, r.POrder);
        }
        return m;
    }
    bool InsertFolderData(const FolderRow& row) override
    {
        log << QStringLiteral("InsertFolderData %1 %2").arg(row.FolderNo).arg(row.FolderMei);
        if (failIn == QLatin1String("InsertFolderData"))
            return false;
        rows.folders.insert(row.FolderNo, row);
        return true;
    }
    void SetFolderOrders(const QList<std::pair<qint32, qint32>>& folderOrders) override
    {
        QStringList written;
        // The pairs are logged as "no=order" before the failure check. On failure, no order is
        // written.
        for (const auto& [folderNo, order] : folderOrders)
            written << QStringLiteral("%1=%2").arg(folderNo).arg(order);
        log << QStringLiteral("SetFolderOrders ") + written.join(QLatin1Char(','));
        if (failIn == QLatin1String("SetFolderOrders"))
            throw AppError(3078, QStringLiteral("order failed"));
        for (const auto& [folderNo, order] : folderOrders)
            rows.folders[folderNo].POrder = order;
    }
    void MoveFolderData(qint32 folderNo, qint32 newParentNo, qint32 newPosition) override
    {
        log << QStringLiteral("MoveFolderData %1 %2 %3").arg(folderNo).arg(newParentNo).arg(newPosition);
        if (failIn == QLatin1String("MoveFolderData"))
            throw AppError(3078, QStringLiteral("move failed"));
        // As above, an unknown folder number creates a row here.
        FolderRow& r = rows.folders[folderNo];
        const qint32 oldParent = r.ParentNo;
        r.ParentNo = newParentNo;
        r.POrder = newPosition;
        // Renumber the rows left under the old parent in their POrder order.
        QList<FolderRow*> left;
        for (FolderRow& s : rows.folders) {
            if (s.ParentNo == oldParent && s.FolderNo != folderNo)
                left << &s;
        }
        std::sort(left.begin(), left.end(), [](FolderRow* a, FolderRow* b) { return a->POrder < b->POrder; });
        // User siblings are renumbered from 2 in their old order, Temp siblings get 1, and other
        // types keep their order. For example, Temp 1, A 2 and B 4 left behind become 1, 2 and 3.
        // Rows under the new parent are not shifted to make room for newPosition.
        qint32 next = 2;
        for (FolderRow* s : left) {
            if (s->FolderType == QLatin1String("User"))
                s->POrder = next++;
            else if (s->FolderType == QLatin1String("Temp"))
                s->POrder = 1;
        }
    }
    bool DeleteFolderData(qint32 folderNo) override
    {
        log << QStringLiteral("DeleteFolderData %1").arg(folderNo);
        if (failIn == QLatin1String("DeleteFolderData") || refusedFolderDeletes.contains(folderNo))
            return false;
        rows.folders.remove(folderNo);
        return true;
    }
    void RenameFolderData(qint32 parentNo, const QString& oldName, const QString& newName) override
    {
        // Throws before any change or log entry.
        if (failIn == QLatin1String("RenameFolderData"))
            throw AppError(3022, QStringLiteral("duplicate row"));
        // Only the first match in FolderNo order is renamed.
        for (FolderRow& r : rows.folders) {
            if (r.ParentNo == parentNo && r.FolderMei == oldName) {
                r.FolderMei = newName;
                break;
            }
        }
        // Logged even when no row matched.
        rowLog << QStringLiteral("rename %1 %2 %3").arg(parentNo).arg(oldName, newName);
    }

    bool PhotoRowExists(const QString& photoFileName) override
    {
        log << QStringLiteral("PhotoRowExists ") + photoFileName;
        // The match ignores case. With failIn set, a found name also returns false, the same
        // result as an absent name.
        for (auto it = rows.photos.cbegin(); it != rows.photos.cend(); ++it) {
            if (it.key().compare(photoFileName, Qt::CaseInsensitive) == 0)
                return failIn != QLatin1String("PhotoRowExists");
        }
        return false;
    }
    std::optional<QStringList> PhotoFileNamesOfFolder(qint32 folderNo) override
    {
        if (failIn == QLatin1String("PhotoFileNamesOfFolder"))
            return std::nullopt;
        QList<QPair<qint32, QString>> inFolder;
        for (auto it = rows.placement.cbegin(); it != rows.placement.cend(); ++it) {
            if (it.value().first == folderNo)
                inFolder.append({it.value().second, it.key()});
        }
        // stable_sort keeps equal list numbers in QMap key order, which is file name order.
        std::stable_sort(inFolder.begin(), inFolder.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList names;
        for (const auto& [listNo, name] : inFolder)
            names << name;
        return names;
    }
    std::optional<QList<DraftRow>> DraftRowsOfPhoto(qint32 photoNo) override
    {
        if (failIn == QLatin1String("DraftRowsOfPhoto"))
            return std::nullopt;
        QList<DraftRow> found;
        // Rows come back in insertion order.
        for (const DraftRow& r : std::as_const(rows.draftRows)) {
            if (r.PhotoNo == photoNo)
                found << r;
        }
        return found;
    }
    bool InsertDraftRow(const DraftRow& row) override
    {
        log << QStringLiteral("InsertDraftRow %1 %2").arg(row.DraftNo).arg(row.DraftFileName);
        if (failIn == QLatin1String("InsertDraftRow"))
            return false;
        rows.draftRows << row;
        // Both containers get the row, so DeleteDraftFromPhoto and DeleteDraftData each find it.
        rows.drafts << qMakePair(row.PhotoNo, row.DraftFileName);
        return true;
    }
    bool ChangeDraftColumns(const QString& draftFileName, const QStringList& columns) override
    {
        log << QStringLiteral("ChangeDraftColumns %1").arg(draftFileName);
        if (failIn == QLatin1String("ChangeDraftColumns"))
            return false;
        for (DraftRow& r : rows.draftRows) {
            if (r.DraftFileName.compare(draftFileName, Qt::CaseInsensitive) == 0) {
                // Only the first five entries are copied. Missing ones become empty through
                // QStringList::value, and extra ones are ignored.
                for (int c = 0; c < 5; ++c)
                    r.DCol[c] = columns.value(c);
            }
        }
        return true;
    }
    bool DeleteDraftData(const QString& draftFileName) override
    {
        log << QStringLiteral("DeleteDraftData %1").arg(draftFileName);
        if (failIn == QLatin1String("DeleteDraftData"))
            return false;
        auto same = [&draftFileName](const QString& name) { return name.compare(draftFileName, Qt::CaseInsensitive) == 0; };
        // Both containers are matched without regard to case.
        rows.draftRows.removeIf([&](const DraftRow& r) { return same(r.DraftFileName); });
        rows.drafts.removeIf([&](const QPair<qint32, QString>& d) { return same(d.second); });
        return true;
    }

    // A photo row placed in a folder (a test's fixture).
    void placePhoto(const QString& photoFileName, qint32 photoNo, qint32 folderNo, qint32 listNo)
    {
        // Bypasses photoWrite, so this neither advances the counter nor writes to rowLog.
        rows.photos.insert(photoFileName, photoNo);
        rows.placement.insert(photoFileName, {folderNo, listNo});
    }

private:
    // Returns 0 for an empty folder, so the first photo placed there gets 1.
    qint32 lastListNo(qint32 folderNo) const
    {
        qint32 m = 0;
        for (const auto& p : rows.placement) {
            if (p.first == folderNo)
                m = qMax(m, p.second);
        }
        return m;
    }
    bool photoWrite()
    {
        // The counter is never reset, including by Rollback. Because it is incremented before the
        // compare, a failPhotoWriteAt of 0 never matches.
        ++m_photoWrites;
        if (onPhotoWrite)
            onPhotoWrite(m_photoWrites);
        return m_photoWrites != failPhotoWriteAt;
    }
    int m_photoWrites = 0;
    QList<Rows> m_saved; // the rows at each open begin, the innermost last
};

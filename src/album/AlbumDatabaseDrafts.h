#pragma once
// Drawing rows (DRAFTT) and digest rows (DIGESTT) of the album database.
#include "album/AlbumDatabase.h"
#include "album/AlbumStore.h"
#include "album/Draft.h"
#include "album/Photo.h"

// ---- Drawing rows ----------------------------------------------------------------------------------------------

// AddDraftData: one DRAFTT row for every copy n of the photo's drawing items whose "記録形式" value is not blank:
// DraftNo from the file name in "参考図ファイル名" n, PhotoNo from the photo key, DraftFileName, DCol1 ... DCol5. All
// rows of the photo in one transaction: False (after the box of DBInsertData) leaves none of them. True also for a
// photo without drawings.
bool AddDraftData(SqlDatabase& db, const Photo& photo);
// The DRAFTT rows of the photo's drawings (the copies n whose "記録形式" value is not blank), as AddDraftData writes
// them; the photo intake of a received photo writes them through the store.
QList<DraftRow> DraftRowsOf(const Photo& photo);
// The DRAFTT pairs of the photo's drawings, one list per drawing row (used by AddDraftData and by imports).
QList<FieldValuePairs> DraftRowPairs(const Photo& photo);

// ChangeDraftData: every row whose DraftFileName is the name (compared without regard to case) gets the pairs.
// False on any error, without a message.
bool ChangeDraftData(SqlDatabase& db, const QString& draftFileName, const FieldValuePairs& pairs);

// UpdateDraftData: applies the drawing grid of the photo information window: each row's column 2 is a drawing's
// file name, whose part before the last "." is the drawing key in `drafts`; the row's columns 1 ... n become DCol1 ...
// DColn of that drawing (a sixth column fails). Nothing is changed for an album without a version. False on any
// error (no message of its own).
bool UpdateDraftData(SqlDatabase& db, const QList<QStringList>& grid, const DraftList& drafts,
                     const QString& albumVersion);

// DeleteDraftData: deletes the rows of that drawing file name. False after the box titled "DeleteDraftData" and a
// rollback.
bool DeleteDraftData(SqlDatabase& db, const QString& draftFileName);

// The row part of DeleteDraftFromPhoto: deletes every DRAFTT row of that PhotoNo in one transaction; `names`
// receives their DraftFileName values in the order deleted. Throws DbError (rolled back).
void DeleteDraftRowsOfPhoto(SqlDatabase& db, qint32 photoNo, QStringList* names);
// DeleteDraftFromPhoto: deletes the photo's DRAFTT rows, removes their drawings from `drafts` (deleting the files)
// and deletes the photo's blackboard image. False after the box titled "DeleteDraftFromPhoto" (rows rolled back).
bool DeleteDraftFromPhoto(SqlDatabase& db, const Photo& photo, DraftList& drafts);

// The DRAFTT rows of a photo number in table order (NULL columns read as ""). Throws DbError.
QList<DraftRow> DraftRowsOfPhoto(SqlDatabase& db, qint32 photoNo);
// One DRAFTT row through DBInsertData: false after its box.
bool InsertDraftRow(SqlDatabase& db, const DraftRow& row);

// ---- Digest rows -----------------------------------------------------------------------------------------------

// The position a new digest entry gets: after the greatest POrder (OrderAfter of GetMaxValue), so the entry is the
// last of the digest.
qint32 NextDigestPosition(SqlDatabase& db);
// Adds the digest row of a photo number at the end of the digest (no transaction of its own). Throws DbError.
void InsertDigestRow(SqlDatabase& db, qint32 photoNo);
// Deletes the digest row(s) of a photo number (no transaction of its own). Throws DbError.
void DeleteDigestRow(SqlDatabase& db, qint32 photoNo);

// AddDigestData: the photo's digest entry at the end of the digest (NewPageFlg 0); the result of DBInsertData.
bool AddDigestData(SqlDatabase& db, qint32 photoNo);
// ChangeDigestData: the pairs on the first DIGESTT row of the photo number. False after the box titled
// "ChangeDigestData", also when the photo has no entry.
bool ChangeDigestData(SqlDatabase& db, const QString& photoNoText, const FieldValuePairs& pairs);
// UpdateDigestData: position, new-page mark (1 gives -1) and table-of-contents text (a single blank when empty) of
// the photo's entry.
bool UpdateDigestData(SqlDatabase& db, const QString& photoNoText, qint32 position, const QString& contents,
                      int newPageMark);
// DeleteDigestData: deletes the photo's entry when there is one (none is success). False after the box titled
// "DeleteDigestData" and a rollback.
bool DeleteDigestData(SqlDatabase& db, qint32 photoNo);

// One DIGESTT row.
struct DigestRow {
    qint32 PhotoNo = 0;
    qint32 POrder = 0;
    QString Mokuji;
    qint32 NewPageFlg = 0;
};
// The digest in order (POrder, then table order).
QList<DigestRow> DigestRows(SqlDatabase& db);
// Writes POrder, Mokuji (a single blank when empty) and NewPageFlg of every row onto the entry of the row's own
// PhotoNo, all in one transaction: an entry that is gone or any other failure throws DbError and leaves every entry
// as it was.
void WriteDigestRows(SqlDatabase& db, const QList<DigestRow>& rows);

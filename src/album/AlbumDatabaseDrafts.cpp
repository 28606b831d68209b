/*
 * Reads and writes an album database's drawing rows (DRAFTT) and digest rows (DIGESTT). Drawing
 * rows are derived from a photo's property list (DraftRowsOf), turned into column/value pairs
 * (DraftRowPairs) and inserted by AddDraftData in one transaction. The change, delete and read
 * functions find drawing rows by DraftFileName, compared without case, or by PhotoNo. A new digest
 * entry is placed after the greatest POrder, changes go to the first row of a photo number, and
 * WriteDigestRows rewrites the whole digest. Most bool functions turn errors into false, some
 * after ShowDbError's box; the void and list functions let DbError reach the caller.
 */
#include "album/AlbumDatabaseDrafts.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFiles.h"
#include "common/AlbumFiles.h"

namespace {

const QString kDrafts = QStringLiteral("DRAFTT");
const QString kDigest = QStringLiteral("DIGESTT");

// The text of the property at `key`, or "" when the list has no such item.
QString valueOf(const PropertyList& list, const QString& key)
{
    const PropertyPtr p = list.Item(key);
    return p ? p->text() : QString();
}

} // namespace

// ---- Drawing rows ----------------------------------------------------------------------------------------------

QList<DraftRow> DraftRowsOf(const Photo& photo)
{
    QList<DraftRow> rows;
    const PropertyListPtr list = photo.propertyList();
    if (!list)
        return rows;
    const qint32 photoNo = PhotoNumberOf(photo.key());
    // Each property whose key contains "記録形式" and whose text is not blank is one drawing.
    for (const PropertyPtr& p : *list) {
        if (!p->key().contains(QStringLiteral("記録形式")) || p->text().trimmed().isEmpty())
            continue;
        // The key's last three characters are the copy suffix n; for example, a key ending "002"
        // reads "参考図ファイル名002" and the other items of that same copy.
        const QString n = p->key().right(3);
        const QString fileName = valueOf(*list, QStringLiteral("参考図ファイル名") + n);
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString base = dot >= 0 ? fileName.left(dot) : fileName;
        DraftRow row;
        // DraftNo is the last seven characters of the file name without its extension, read as a
        // number: "D0000012.jpg" gives "0000012", which is 12. A tail that is not a number gives
        // 0.
        row.DraftNo = base.right(7).toInt();
        row.PhotoNo = photoNo;
        row.DraftFileName = fileName;
        row.DCol = {p->text(), fileName, valueOf(*list, QStringLiteral("参考図ファイル日本語名") + n),
                    valueOf(*list, QStringLiteral("参考図タイトル") + n), valueOf(*list, QStringLiteral("付加情報予備") + n)};
        rows.append(row);
    }
    return rows;
}

QList<FieldValuePairs> DraftRowPairs(const Photo& photo)
{
    QList<FieldValuePairs> rows;
    for (const DraftRow& r : DraftRowsOf(photo)) {
        rows.append({
            {QStringLiteral("DraftNo"), QString::number(r.DraftNo)},
            {QStringLiteral("PhotoNo"), QString::number(r.PhotoNo)},
            {QStringLiteral("DraftFileName"), r.DraftFileName},
            {QStringLiteral("DCol1"), r.DCol[0]},
            {QStringLiteral("DCol2"), r.DCol[1]},
            {QStringLiteral("DCol3"), r.DCol[2]},
            {QStringLiteral("DCol4"), r.DCol[3]},
            {QStringLiteral("DCol5"), r.DCol[4]},
        });
    }
    return rows;
}

bool AddDraftData(SqlDatabase& db, const Photo& photo)
{
    try {
        const QList<FieldValuePairs> rows = DraftRowPairs(photo);
        // A photo without drawings is success, and no transaction is opened.
        if (rows.isEmpty())
            return true;
        // Nothing is committed until every row is in, so an early return or a throw leaves none of
        // them.
        SqlTransaction transaction(db);
        for (const FieldValuePairs& row : rows) {
            if (!DBInsertData(db, kDrafts, row))
                return false; // the transaction rolls back: no drawing row of this photo is left
        }
        transaction.commit();
        return true;
    } catch (const AppError&) {
        return false;
    }
}

bool ChangeDraftData(SqlDatabase& db, const QString& draftFileName, const FieldValuePairs& pairs)
{
    try {
        // With no pairs there is nothing to set.
        if (pairs.isEmpty())
            return true;
        SqlTransaction transaction(db);
        QVariantList binds;
        const QString set = BuildSet(db, kDrafts, pairs, binds);
        binds << draftFileName;
        // The file name is bound last because its placeholder follows those of the SET values.
        db.execute(QStringLiteral("UPDATE main.DRAFTT") + set + QStringLiteral(" WHERE DraftFileName=? COLLATE NOCASE"),
                   binds);
        transaction.commit();
        return true;
    } catch (const AppError&) {
        return false;
    }
}

bool UpdateDraftData(SqlDatabase& db, const QList<QStringList>& grid, const DraftList& drafts,
                     const QString& albumVersion)
{
    // An album without a version is left unchanged, which counts as success.
    if (albumVersion.isEmpty())
        return true;
    for (const QStringList& row : grid) {
        // A row without a second column has no file name to find its drawing by.
        if (row.size() < 2)
            return false;
        const QString shown = row.at(1);
        const int dot = shown.lastIndexOf(QLatin1Char('.'));
        // The drawing key is the name before its last dot: "D0000012.jpg" gives "D0000012".
        const QString key = dot >= 0 ? shown.left(dot) : shown;
        const DraftPtr draft = drafts.Item(key);
        if (!draft)
            return false;
        FieldValuePairs pairs;
        // Column j becomes DCol j+1, so a row with a sixth column asks for DCol6, and its update
        // fails.
        for (int j = 0; j < row.size(); ++j)
            pairs.append({QStringLiteral("DCol") + QString::number(j + 1), row.at(j)});
        // Each row is committed on its own, so a failure leaves the earlier rows of the grid
        // changed.
        if (!ChangeDraftData(db, draft->DraftFileName(), pairs))
            return false;
    }
    return true;
}

bool DeleteDraftData(SqlDatabase& db, const QString& draftFileName)
{
    try {
        SqlTransaction transaction(db);
        db.execute(QStringLiteral("DELETE FROM main.DRAFTT WHERE DraftFileName=? COLLATE NOCASE"), {draftFileName});
        transaction.commit();
        return true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("DeleteDraftData"), e);
        return false;
    }
}

void DeleteDraftRowsOfPhoto(SqlDatabase& db, qint32 photoNo, QStringList* names)
{
    SqlTransaction transaction(db);
    QStringList found;
    // PhotoNo has no index: the table is read once, and the rows found are deleted by their rowid.
    QList<qint64> rows;
    // All matching rows are collected first, and the deletes run only after the read is finished.
    SqlStatement st =
        db.prepare(QStringLiteral("SELECT rowid, DraftFileName FROM main.DRAFTT WHERE PhotoNo=? ORDER BY rowid"));
    st.bind(1, photoNo);
    while (st.next()) {
        rows << st.integer(0);
        found << st.text(1);
    }
    // Releasing the statement ends the read before the same connection deletes from the table.
    st = SqlStatement();
    for (const qint64 row : std::as_const(rows))
        db.execute(QStringLiteral("DELETE FROM main.DRAFTT WHERE rowid=?"), {row});
    transaction.commit();
    // `names` is filled only after the commit, so it is untouched when this throws.
    if (names)
        *names = found;
}

bool DeleteDraftFromPhoto(SqlDatabase& db, const Photo& photo, DraftList& drafts)
{
    QStringList names;
    try {
        // The row deletion commits on its own, so a failure in the steps below returns false with
        // the rows already gone.
        DeleteDraftRowsOfPhoto(db, PhotoNumberOf(photo.key()), &names);
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("DeleteDraftFromPhoto"), e);
        return false;
    }
    try {
        // Drawings are removed by their key, which is the file name before its last dot.
        for (const QString& name : std::as_const(names)) {
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            drafts.Remove(dot >= 0 ? name.left(dot) : name);
        }
        // The blackboard picture beneath the album's files handle, whatever its case (albums written on Windows); one
        // that cannot be removed is only left behind, as its row is gone.
        RemoveAlbumFile(BoardImagePath(photo.PhotoFolder(), photo.PhotoFileName()));
    } catch (const AppError& e) {
        ShowDbError(QStringLiteral("DeleteDraftFromPhoto"), e);
        return false;
    }
    return true;
}

QList<DraftRow> DraftRowsOfPhoto(SqlDatabase& db, qint32 photoNo)
{
    QList<DraftRow> rows;
    SqlStatement st = db.prepare(QStringLiteral(
        "SELECT DraftNo, PhotoNo, DraftFileName, DCol1, DCol2, DCol3, DCol4, DCol5 FROM main.DRAFTT WHERE PhotoNo=? "
        "ORDER BY rowid"));
    st.bind(1, photoNo);
    while (st.next()) {
        DraftRow row;
        // The rows were found by the photo's number; a drawing number outside the program's numbers is none.
        row.DraftNo = st.number(0).value_or(0);
        row.PhotoNo = photoNo;
        row.DraftFileName = st.text(2);
        // DCol1 to DCol5 are result columns 3 to 7.
        for (int c = 0; c < 5; ++c)
            row.DCol[c] = st.text(3 + c);
        rows.append(row);
    }
    return rows;
}

bool InsertDraftRow(SqlDatabase& db, const DraftRow& row)
{
    FieldValuePairs pairs = {
        {QStringLiteral("DraftNo"), QString::number(row.DraftNo)},
        {QStringLiteral("PhotoNo"), QString::number(row.PhotoNo)},
        {QStringLiteral("DraftFileName"), row.DraftFileName},
    };
    for (int c = 0; c < 5; ++c)
        pairs.append({QStringLiteral("DCol") + QString::number(c + 1), row.DCol.value(c)});
    return DBInsertData(db, kDrafts, pairs);
}

// ---- Digest rows -----------------------------------------------------------------------------------------------

qint32 NextDigestPosition(SqlDatabase& db)
{
    // GetMaxValue gives 0 for an empty digest and on any error, so the position is then
    // OrderAfter(0).
    return OrderAfter(GetMaxValue(db, kDigest, {}, QStringLiteral("POrder")));
}

void InsertDigestRow(SqlDatabase& db, qint32 photoNo)
{
    const qint32 position = NextDigestPosition(db);
    // There is no transaction here, so the caller groups this insert with its own writes.
    db.execute(QStringLiteral("INSERT INTO main.DIGESTT (PhotoNo, POrder, NewPageFlg) VALUES (?, ?, 0)"),
               {photoNo, position});
}

void DeleteDigestRow(SqlDatabase& db, qint32 photoNo)
{
    // Every row of the photo number is deleted, whereas DeleteDigestData removes only the first.
    db.execute(QStringLiteral("DELETE FROM main.DIGESTT WHERE PhotoNo=?"), {photoNo});
}

bool AddDigestData(SqlDatabase& db, qint32 photoNo)
{
    const FieldValuePairs pairs = {
        {QStringLiteral("PhotoNo"), QString::number(photoNo)},
        {QStringLiteral("POrder"), QString::number(NextDigestPosition(db))},
        {QStringLiteral("NewPageFlg"), QStringLiteral("0")},
    };
    return DBInsertData(db, kDigest, pairs);
}

bool ChangeDigestData(SqlDatabase& db, const QString& photoNoText, const FieldValuePairs& pairs)
{
    try {
        // The text is converted as for an integer column: "" becomes NULL, which matches no row
        // and leads to error 3021, and a text that is not a number throws TypeMismatch.
        const QVariant photoNo = ConvertForColumn(photoNoText, SqlColumnType::Integer, QStringLiteral("PhotoNo"));
        const QVariant rowid = db.scalar(
            QStringLiteral("SELECT rowid FROM main.DIGESTT WHERE PhotoNo=? ORDER BY rowid LIMIT 1"), {photoNo});
        // An invalid QVariant means no row was found, and this raises error 3021 with its message
        // for the box.
        if (!rowid.isValid())
            throw DbError(3021, QStringLiteral("カレント レコードがありません。"));
        // Only the first row by rowid changes, even if several rows share the photo number.
        UpdateRows(db, kDigest, pairs, {DbEq(QStringLiteral("rowid"), rowid)});
        return true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("ChangeDigestData"), e);
        return false;
    }
}

bool UpdateDigestData(SqlDatabase& db, const QString& photoNoText, qint32 position, const QString& contents,
                      int newPageMark)
{
    const FieldValuePairs pairs = {
        {QStringLiteral("PhotoNo"), photoNoText},
        {QStringLiteral("POrder"), QString::number(position)},
        {QStringLiteral("NewPageFlg"), newPageMark == 1 ? QStringLiteral("-1") : QStringLiteral("0")},
        {QStringLiteral("Mokuji"), contents.isEmpty() ? QStringLiteral(" ") : contents},
    };
    // The PhotoNo pair writes back the same number the row is found by.
    return ChangeDigestData(db, photoNoText, pairs);
}

bool DeleteDigestData(SqlDatabase& db, qint32 photoNo)
{
    try {
        SqlTransaction transaction(db);
        const QVariant rowid = db.scalar(
            QStringLiteral("SELECT rowid FROM main.DIGESTT WHERE PhotoNo=? ORDER BY rowid LIMIT 1"), {photoNo});
        // A photo without an entry is still success.
        if (rowid.isValid())
            db.execute(QStringLiteral("DELETE FROM main.DIGESTT WHERE rowid=?"), {rowid});
        transaction.commit();
        return true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("DeleteDigestData"), e);
        return false;
    }
}

QList<DigestRow> DigestRows(SqlDatabase& db)
{
    QList<DigestRow> rows;
    SqlStatement st = db.prepare(QStringLiteral(
        "SELECT PhotoNo, POrder, Mokuji, NewPageFlg FROM main.DIGESTT ORDER BY POrder, rowid"));
    while (st.next())
        // A photo number outside the program's numbers names no photo: the row is not the digest's.
        if (const std::optional<qint32> photoNo = st.number(0))
            rows.append({*photoNo, st.number(1).value_or(0), st.text(2), st.number(3).value_or(0)});
    return rows;
}

void WriteDigestRows(SqlDatabase& db, const QList<DigestRow>& rows)
{
    SqlTransaction transaction(db);
    for (const DigestRow& row : rows) {
        // This updates every row of that PhotoNo; `changed` counts them.
        const int changed = db.execute(
            QStringLiteral("UPDATE main.DIGESTT SET POrder=?, Mokuji=?, NewPageFlg=? WHERE PhotoNo=?"),
            {row.POrder, row.Mokuji.isEmpty() ? QStringLiteral(" ") : row.Mokuji, row.NewPageFlg, row.PhotoNo});
        // Throwing before the commit rolls back the rows already written, so every entry is left
        // as it was.
        if (changed == 0)
            throw DbError(3021, QStringLiteral("カレント レコードがありません。"));
    }
    transaction.commit();
}

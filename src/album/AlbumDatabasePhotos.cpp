/*
 * Maps a photo's attribute list to the numbered PHOTOT columns, then writes, changes, deletes and
 * reads photo rows, with drawing items coming from DRAFTT rows. Attributes that are not drawing
 * items take the columns in list order, so the mapping is worked out again from the list each
 * time. PhotoListNumbers keeps, per folder, the row count and the greatest PListNo between calls.
 * take() drops them when the connection changed since the last call. Writers report the rows they
 * added or removed and then call leave() to accept their own write. Reading fills the attributes
 * from a row and rebuilds the drawing items; the list can be sorted once in tree order.
 */
#include "album/AlbumDatabasePhotos.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumLoader.h"
#include "common/DiagnosticLog.h"

#include <QHash>

#include <atomic>
#include <optional>

namespace {

const QString kPhotos = QStringLiteral("PHOTOT");

// Only kYes becomes "-1"; any other value, empty included, becomes "0".
QString flagOf(const QString& value)
{
    return value == kYes ? QStringLiteral("-1") : QStringLiteral("0");
}

// The stem of a drawing item of the DRAFTT family that `key` belongs to; "" for any other key.
QString drawingStemOf(const QString& key)
{
    // The MIME stem is checked too; the first stem found anywhere in the key is returned.
    for (const QString& stem : DrawingItemStems() + QStringList{kDrawingMimeStem}) {
        if (key.contains(stem))
            return stem;
    }
    return QString();
}

void setItem(PropertyList& list, const QString& key, const QVariant& value)
{
    // A key the list does not hold is skipped without error.
    if (const PropertyPtr p = list.Item(key))
        p->setValue(value);
}

QString copyKey(const QString& stem, int n)
{
    // The number is padded to three digits: n 2 gives "002", while 1000 gives "1000".
    return stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

// ---- The attribute-to-column mapping ---------------------------------------------------------------------------

bool IsDrawingItemKey(const QString& key)
{
    // Substring match, so numbered copies such as a "…001" key are drawing items as well.
    return key.contains(QStringLiteral("参考図")) || key.contains(QStringLiteral("記録形式"))
        || key.contains(QStringLiteral("付加情報"));
}

// Drawing items get 0 and take no column; the others are numbered from 1 in list order. For
// example, [A, drawing, B] gives [1, 0, 2].
QList<int> AttributeColumnNumbers(const PropertyList& list)
{
    QList<int> columns;
    columns.reserve(list.count());
    int k = 0;
    for (const PropertyPtr& p : list)
        columns << (IsDrawingItemKey(p->key()) ? 0 : ++k);
    return columns;
}

// Drawing items and keys not in the list give "".
QString GetPropertyColumnKey(const PropertyList& list, const QString& key)
{
    const QList<int> columns = AttributeColumnNumbers(list);
    int i = 0;
    for (const PropertyPtr& p : list) {
        const int k = columns[i++];
        if (k > 0 && p->key() == key)
            return AttributeColumnName(k);
    }
    return QString();
}

// Only items with a column are written, each as its text.
FieldValuePairs AttributeColumnPairs(const PropertyList& list)
{
    FieldValuePairs pairs;
    const QList<int> columns = AttributeColumnNumbers(list);
    int i = 0;
    for (const PropertyPtr& p : list) {
        const int k = columns[i++];
        if (k > 0)
            pairs.append({AttributeColumnName(k), p->text()});
    }
    return pairs;
}

// Reads the seven characters after the first: "P0000123" gives 123, while non-digits give 0.
qint32 PhotoNumberOf(const QString& keyOrFileName)
{
    return keyOrFileName.mid(1, 7).toInt();
}

// Cuts at the last dot: "P0000123.JPG" gives "P0000123"; a name without a dot gives "".
QString PhotoKeyOfFileName(const QString& photoFileName)
{
    const qsizetype dot = photoFileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? photoFileName.left(dot) : QString();
}

qint32 DrawingOwnerNumber(const QString& photoFileName)
{
    return PhotoNumberOf(PhotoKeyOfFileName(photoFileName));
}

QString StampFileNameForKey(const QString& photoKey)
{
    return photoKey + QStringLiteral(".BMP");
}

// ---- List numbers kept -----------------------------------------------------------------------------------------

namespace {

// The number a pair writes into an integer column, when it is written as the number itself ("12").
QVariant pairNumber(const QString& text)
{
    // Only the number written plainly counts: "12" gives 12, while "012" or " 12" give an invalid
    // value because they do not read back the same.
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && QString::number(n) == text ? QVariant(n) : QVariant();
}

bool integerColumn(SqlDatabase& db, const QString& column)
{
    // Goes by the declared type of the column in PHOTOT; an unknown column counts as not integer.
    const SqlColumnInfo* info = db.findColumn(kPhotos, column);
    return info && info->type == SqlColumnType::Integer;
}

// Database questions asked by every PhotoListNumbers together; questions() reads it.
std::atomic<quint64> g_questions{0};

} // namespace

quint64 PhotoListNumbers::questions()
{
    return g_questions;
}

void PhotoListNumbers::take(SqlDatabase& db)
{
    // Only the writes of this connection are seen: a file shared with other connections is asked every time. The
    // rows are counted by the number the engine holds, which only integer columns hold for the numbers written.
    const bool open = db.mode() != SqlDatabase::Mode::Shared && integerColumns(db);
    // What is kept is dropped when keeping is off now, was off before, or the file changed since
    // the last mark.
    if (!open || !m_open || !(db.changeMark() == m_mark))
        forget();
    m_open = open;
    // What is kept now (perhaps nothing) holds for `db` as it is: an answer asked of the rows before the writer's
    // own write is kept through it.
    m_mark = db.changeMark();
}

bool PhotoListNumbers::integerColumns(SqlDatabase& db)
{
    try {
        // A lookup error means nothing is kept.
        return integerColumn(db, QStringLiteral("FolderNo")) && integerColumn(db, QStringLiteral("PListNo"));
    } catch (const DbError&) {
        return false;
    }
}

void PhotoListNumbers::leave(SqlDatabase& db)
{
    // Accepts the caller's own write as the new baseline, so the next take() keeps the numbers
    // that were adjusted for it.
    m_mark = db.changeMark();
}

void PhotoListNumbers::forget()
{
    m_counts.clear();
    m_greatest.clear();
    m_mark = {};
}

qint32 PhotoListNumbers::rowCount(SqlDatabase& db, qint32 folderNo)
{
    if (const auto it = m_counts.constFind(folderNo); it != m_counts.cend())
        return *it;
    // Counted only on a miss, so the counter shows how often the cache did not answer.
    ++g_questions;
    try {
        const qint32 n = qint32(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM main.PHOTOT WHERE FolderNo=?"), {folderNo}).toLongLong());
        // The count is cached only while keeping is allowed; otherwise every call asks again.
        if (m_open)
            m_counts.insert(folderNo, n);
        return n;
    } catch (const DbError&) {
        // On an error the count is 0 and nothing is cached.
        return 0;
    }
}

qint32 PhotoListNumbers::greatest(SqlDatabase& db, qint32 folderNo)
{
    if (const auto it = m_greatest.constFind(folderNo); it != m_greatest.cend())
        return it->value();
    ++g_questions;
    try {
        // The greatest number the folder's rows hold, as every reader reads them: a row of another value (a damaged
        // one) takes no part in it, and the writers never write such a value, so that what is kept stays true.
        const qint32 n =
            GreatestRowNumber(db, kPhotos, {DbEq(QStringLiteral("FolderNo"), folderNo)}, QStringLiteral("PListNo"))
                .value_or(0);
        // Kept as the number the rows gave, with an empty set of numbers written since.
        if (m_open)
            m_greatest.insert(folderNo, {n, {}});
        return n;
    } catch (const DbError&) {
        return 0;
    }
}

void PhotoListNumbers::added(const QVariant& folderNo, const QVariant& listNo)
{
    // A folder value that is not a number could belong to any cached folder, so everything is
    // dropped.
    const std::optional<qint32> folder = RowNumber(folderNo);
    if (!folder) {
        forget();
        return;
    }
    // Only a folder already cached is adjusted; an unasked folder stays unasked.
    if (const auto count = m_counts.find(*folder); count != m_counts.end())
        ++*count;
    // A value that is no number takes no part in the greatest.
    if (const auto great = m_greatest.find(*folder); great != m_greatest.end()) {
        // Only numbers above the one asked are recorded; a smaller one cannot change the greatest.
        if (const std::optional<qint32> n = RowNumber(listNo); n && *n > great->asked)
            great->added.insert(*n);
    }
}

void PhotoListNumbers::left(const QVariant& folderNo, const QVariant& listNo)
{
    const std::optional<qint32> folder = RowNumber(folderNo);
    if (!folder) {
        // A row the counts may or may not hold (a folder number of another type): nothing kept is sure any more.
        forget();
        return;
    }
    if (const auto count = m_counts.find(*folder); count != m_counts.end())
        --*count;
    if (const auto great = m_greatest.find(*folder); great != m_greatest.end()) {
        const std::optional<qint32> n = RowNumber(listNo);
        // A number below the asked greatest, or none, leaves the greatest as it was.
        if (!n || *n < great->asked)
            return; // not the greatest
        // A number the writers put there goes as it came; the one the rows gave may have been this row's alone.
        const auto own = *n > great->asked ? great->added.find(*n) : great->added.end();
        if (own != great->added.end())
            great->added.erase(own);
        else
            m_greatest.erase(great);
    }
}

qint32 NewListNumber(qint32 rows, qint32 greatest)
{
    // Takes the larger of the row count and the greatest number, e.g. 4 rows and greatest 9 give
    // OrderAfter(9).
    return OrderAfter(std::max(rows, greatest));
}

// ---- Row writers -----------------------------------------------------------------------------------------------

FieldValuePairs NewPhotoRowPairs(const Photo& photo, qint32 folderNo, qint32 listNo)
{
    // A new row starts with the print and delivery flags set (-1) and the digest and
    // representative flags clear (0).
    FieldValuePairs pairs = {
        {QStringLiteral("PhotoNo"), QString::number(PhotoNumberOf(photo.key()))},
        {QStringLiteral("FolderNo"), QString::number(folderNo)},
        {QStringLiteral("PrintFlg"), QStringLiteral("-1")},
        {QStringLiteral("NohinFlg"), QStringLiteral("-1")},
        {QStringLiteral("PListNo"), QString::number(listNo)},
        {QStringLiteral("PhotoFileName"), photo.PhotoFileName()},
        {QStringLiteral("DigestFlg"), QStringLiteral("0")},
        {QStringLiteral("DaihyoFlg"), QStringLiteral("0")},
    };
    if (photo.propertyList())
        pairs += AttributeColumnPairs(*photo.propertyList());
    return pairs;
}

bool AddPhotoData(SqlDatabase& db, const Photo& photo, PhotoListNumbers* kept)
{
    // Without a shared cache a local one is used, so both numbers are asked of the database.
    PhotoListNumbers asked;
    PhotoListNumbers& numbers = kept ? *kept : asked;
    numbers.take(db);
    // New photos always go to folder 1, the unsorted box, at the end of its list.
    const qint32 listNo = NewListNumber(numbers.rowCount(db, 1), numbers.greatest(db, 1));
    return AddPhotoDataToFolder(db, photo, 1, listNo, &numbers);
}

bool AddPhotoDataToFolder(SqlDatabase& db, const Photo& photo, qint32 folderNo, qint32 listNo, PhotoListNumbers* kept)
{
    FieldValuePairs pairs;
    try {
        pairs = NewPhotoRowPairs(photo, folderNo, listNo);
    } catch (const AppError&) {
        return false; // a photo without its file-name attribute
    }
    // A second take() is harmless: an unchanged mark keeps what was just asked.
    if (kept)
        kept->take(db);
    if (!DBInsertData(db, kPhotos, pairs)) {
        // After a failed insert, nothing kept can be trusted.
        if (kept)
            kept->forget();
        return false;
    }
    if (kept) {
        // The row is counted first; leave() then accepts the insert's own change mark.
        kept->added(qint64(folderNo), qint64(listNo));
        kept->leave(db);
    }
    return true;
}

bool ChangePhotoData(SqlDatabase& db, const QString& photoFileName, const FieldValuePairs& pairs,
                     const PhotoRowOptions& options)
{
    // With folderSetByDrop, FolderNo pairs are neither written nor tracked.
    const bool skipFolder = options.folderSetByDrop;
    PhotoListNumbers asked;
    PhotoListNumbers& numbers = options.listNumbers ? *options.listNumbers : asked;
    numbers.take(db);
    // The folder and list number the pairs give the rows (invalid: the row keeps its own).
    QVariant newFolder;
    QVariant newListNo;
    bool numbersFollowed = true;
    for (const FieldValuePair& p : pairs) {
        const bool folder = p.FieldName.compare(QLatin1String("FolderNo"), Qt::CaseInsensitive) == 0;
        if (folder && skipFolder)
            continue;
        if (folder || p.FieldName.compare(QLatin1String("PListNo"), Qt::CaseInsensitive) == 0) {
            (folder ? newFolder : newListNo) = pairNumber(p.Value);
            // If any folder or list pair is not a plain number, the cache cannot follow the move
            // and is dropped after the write.
            numbersFollowed = numbersFollowed && (folder ? newFolder : newListNo).isValid();
        }
    }
    try {
        struct Found {
            qint64 rowid;
            qint32 photoNo;
            QVariant folderNo;
            QVariant listNo;
        };
        QList<Found> rows;
        SqlStatement find =
            db.prepare(QStringLiteral("SELECT rowid, PhotoNo, PhotoFileName, FolderNo, PListNo FROM "
                                      "main.PHOTOT WHERE PhotoFileName=? COLLATE NOCASE ORDER BY rowid"));
        find.bind(1, photoFileName);
        QStringList names;
        while (find.next()) {
            // Each row's old folder and list number are kept so the cache can follow the change
            // afterwards.
            rows.append({find.integer(0), find.number(1).value_or(0), find.value(3), find.value(4)});
            names << find.text(2);
        }
        find = SqlStatement();
        // No matching row: nothing is written and the cache stays as it was.
        if (rows.isEmpty())
            return false;

        // The digest and delivery flags are kept in step only when the album is not a general
        // album.
        const bool firstKind = !options.generalAlbum;
        SqlTransaction transaction(db);
        for (int r = 0; r < rows.size(); ++r) {
            WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]") + names[r]);
            const qint64 rowid = rows[r].rowid;
            const qint32 photoNo = rows[r].photoNo;
            FieldValuePairs set;
            for (const FieldValuePair& p : pairs) {
                if (skipFolder && p.FieldName.compare(QStringLiteral("FolderNo"), Qt::CaseInsensitive) == 0)
                    continue;
                set.append(p);
                const QString column = p.FieldName.toUpper();
                // Each of these attribute columns also sets its flag column, through flagOf.
                if (column == QLatin1String("PCOL2")) {
                    set.append({QStringLiteral("PrintFlg"), flagOf(p.Value)});
                } else if (column == QLatin1String("PCOL4") && firstKind) {
                    // The DIGESTT entry is added or removed to match kYes or kNo; any other value
                    // leaves the entry as it is.
                    const bool hasEntry = GetRecordCount(db, QStringLiteral("DIGESTT"),
                                                         {DbEq(QStringLiteral("PhotoNo"), photoNo)}) > 0;
                    if (p.Value == kYes && !hasEntry) {
                        InsertDigestRow(db, photoNo);
                    } else if (p.Value == kNo && hasEntry) {
                        DeleteDigestRow(db, photoNo);
                    }
                    set.append({QStringLiteral("DigestFlg"), flagOf(p.Value)});
                } else if (column == QLatin1String("PCOL3") && firstKind) {
                    set.append({QStringLiteral("NohinFlg"), flagOf(p.Value)});
                }
            }
            // Rows are updated one at a time by rowid, all inside the one transaction.
            UpdateRows(db, kPhotos, set, {DbEq(QStringLiteral("rowid"), rowid)});
        }
        transaction.commit();
        // The numbers kept follow the rows that moved or took another number.
        if (!numbersFollowed) {
            numbers.forget();
        } else if (newFolder.isValid() || newListNo.isValid()) {
            // The new numbers first: a row put at the end of its own folder leaves the greatest number it held for
            // a greater one, which stays known (the other way round the folder's rows would be asked again).
            for (const Found& row : std::as_const(rows)) {
                // For each row, the new position is counted before the old one is removed.
                numbers.added(newFolder.isValid() ? newFolder : row.folderNo,
                              newListNo.isValid() ? newListNo : row.listNo);
                numbers.left(row.folderNo, row.listNo);
            }
        }
        // Runs on both paths, so the writer's own change does not clear the cache at the next
        // take().
        numbers.leave(db);
        return true;
    } catch (const AppError&) {
        // Everything kept is dropped when the write fails.
        numbers.forget();
        return false;
    }
}

bool UpdatePhotoData(SqlDatabase& db, const Photo& photo, const PhotoRowOptions& options)
{
    if (!photo.propertyList())
        return false;
    try {
        return ChangePhotoData(db, photo.PhotoFileName(), AttributeColumnPairs(*photo.propertyList()), options);
    } catch (const AppError&) {
        return false;
    }
}

bool UpdatePhotoFolderData(SqlDatabase& db, const Photo& photo, qint32 folderNo, const PhotoRowOptions& options)
{
    if (!photo.propertyList())
        return false;
    try {
        PhotoListNumbers asked;
        PhotoRowOptions kept = options;
        if (!kept.listNumbers)
            kept.listNumbers = &asked;
        kept.listNumbers->take(db);
        // Unlike a new photo, this takes only the target folder's greatest number, ignoring the
        // row count: greatest 7 gives OrderAfter(7).
        const qint32 listNo = OrderAfter(kept.listNumbers->greatest(db, folderNo));
        FieldValuePairs pairs = {
            {QStringLiteral("FolderNo"), QString::number(folderNo)},
            {QStringLiteral("PListNo"), QString::number(listNo)},
        };
        pairs += AttributeColumnPairs(*photo.propertyList());
        return ChangePhotoData(db, photo.PhotoFileName(), pairs, kept);
    } catch (const AppError&) {
        return false;
    }
}

void DeletePhotoData(SqlDatabase& db, const QString& photoFileName, qint32& photoNo, bool& succeeded)
{
    // The outputs are reset first, so an early failure reports photo number 0 and no success.
    photoNo = 0;
    succeeded = false;
    try {
        SqlTransaction transaction(db);
        SqlStatement find = db.prepare(QStringLiteral(
            "SELECT PhotoNo FROM main.PHOTOT WHERE PhotoFileName=? COLLATE NOCASE ORDER BY rowid"));
        find.bind(1, photoFileName);
        // Several rows may match without regard to case; the last one by rowid gives the photo
        // number reported.
        while (find.next())
            photoNo = find.number(0).value_or(0);
        find = SqlStatement();
        // Every matching row is deleted, whatever its case.
        db.execute(QStringLiteral("DELETE FROM main.PHOTOT WHERE PhotoFileName=? COLLATE NOCASE"), {photoFileName});
        transaction.commit();
        succeeded = true;
    } catch (const DbError& e) {
        photoNo = 0;
        ShowDbError(QStringLiteral("DeletePhotoData"), e);
    }
}

void DeletePhotoDigest(SqlDatabase& db, qint32 photoNo, bool& succeeded)
{
    succeeded = false;
    try {
        SqlTransaction transaction(db);
        // Every row with that photo number is changed; DIGESTT rows are not touched here.
        db.execute(QStringLiteral("UPDATE main.PHOTOT SET DigestFlg=0, PCol4=? WHERE PhotoNo=?"), {kNo, photoNo});
        transaction.commit();
        succeeded = true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("DeletePhotoDigest"), e);
    }
}

bool PhotoRowExists(SqlDatabase& db, const QString& photoFileName)
{
    // No matching row gives an invalid value; a DbError reaches the caller.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM main.PHOTOT WHERE PhotoFileName=? COLLATE NOCASE LIMIT 1"),
                {photoFileName})
        .isValid();
}

QStringList PhotoFileNamesOfFolder(SqlDatabase& db, qint32 folderNo)
{
    QStringList names;
    SqlStatement st =
        db.prepare(QStringLiteral("SELECT PhotoFileName FROM main.PHOTOT WHERE FolderNo=? ORDER BY PListNo, rowid"));
    st.bind(1, folderNo);
    while (st.next())
        names << st.text(0);
    return names;
}

bool SetDaihyoFlg(SqlDatabase& db, const QString& photoFileName, const QString& value)
{
    qint64 number = 0;
    // A blank value writes 0; text that is not a whole number returns false before anything is
    // written.
    if (!value.trimmed().isEmpty()) {
        bool ok = false;
        number = value.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
    }
    try {
        db.execute(QStringLiteral("UPDATE main.PHOTOT SET DaihyoFlg=? WHERE PhotoFileName=? COLLATE NOCASE"),
                   {number, photoFileName});
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool SetPhotoListNumbers(SqlDatabase& db, const QStringList& photoFileNames)
{
    try {
        SqlTransaction transaction(db);
        // Rows that have their number already are not rewritten: a move touches only the pages of the rows moved.
        SqlStatement update = db.prepare(QStringLiteral(
            "UPDATE main.PHOTOT SET PListNo=?1 WHERE PhotoFileName=?2 COLLATE NOCASE AND PListNo IS NOT ?1"));
        qint64 number = 0;
        for (const QString& name : photoFileNames) {
            // Numbers run from 1 in the order given: ["a", "b", "c"] get 1, 2 and 3.
            update.bind(1, ++number).bind(2, name);
            update.run();
            update.reset();
        }
        update = SqlStatement();
        transaction.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// ---- Attribute helpers -----------------------------------------------------------------------------------------

int GetPhotoPropertyIndex(const QString& key, const PropertyList& photoPropertyList)
{
    const PropertyPtr p = photoPropertyList.Item(key);
    // A key not in the list gives 0.
    return p ? photoPropertyList.GetIndex(p) : 0;
}

bool AddMultiProperty(PropertyList& list, const QString& key, int n, const QString& value)
{
    // Copy n can only follow copy n-1: adding copy 3 needs copy 2 to exist.
    const PropertyPtr previous = list.Item(copyKey(key, n - 1));
    if (!previous)
        return false;
    try {
        const PropertyPtr copy = previous->Clone();
        list.AddAfter(previous, copy);
        // The key is padded and the caption is not: n 2 gives "…002" and "…2".
        copy->setKey(copyKey(key, n));
        copy->setCaption(key + QString::number(n));
        copy->setValue(value);
        return true;
    } catch (const AppError&) {
        return false;
    }
}

// ---- Reading photos --------------------------------------------------------------------------------------------

bool FillOldDrawingItems(PropertyList& list, const QList<std::array<QVariant, 5>>& rows)
{
    // Only the old layout is filled this way: it has the plain first item and no numbered
    // file-name item.
    if (!list.IsExists(QStringLiteral("参考図1")) || list.IsExists(QStringLiteral("参考図ファイル名001")))
        return false;
    int slot = 0;
    for (const auto& row : rows) {
        // The second column of a DRAFTT row holds the file name; rows without one are skipped.
        const QString name = row[1].toString();
        if (name.isEmpty())
            continue;
        PropertyPtr item;
        // Fills slots 1 to 3 in turn, skipping any the list lacks; rows beyond the last slot are
        // dropped.
        while (!item && ++slot <= 3)
            item = list.Item(QStringLiteral("参考図") + QString::number(slot));
        if (!item)
            break;
        item->setValue(name);
    }
    return true;
}

QStringList DrawingItemStems()
{
    // In the order of the five DRAFTT columns, DCol1 to DCol5.
    return {QStringLiteral("記録形式"), QStringLiteral("参考図ファイル名"), QStringLiteral("参考図ファイル日本語名"),
            QStringLiteral("参考図タイトル"), QStringLiteral("付加情報予備")};
}

void SetDrawingItemsFromRows(PropertyList& list, const QList<std::array<QVariant, 5>>& rows)
{
    const QStringList stems = DrawingItemStems();
    int n = 0;
    for (const auto& row : rows) {
        ++n;
        // The first row fills the existing "001" items; later rows add copies numbered 2, 3 and so
        // on.
        if (n == 1) {
            for (int c = 0; c < stems.size(); ++c)
                setItem(list, copyKey(stems[c], 1), row[c]);
            continue;
        }
        bool ok = true;
        for (int c = 0; c < stems.size() && ok; ++c) {
            ok = AddMultiProperty(list, stems[c], n, row[c].toString());
            if (ok && c == 3) // the MIME item stands between the title and the spare information
                ok = AddMultiProperty(list, kDrawingMimeStem, n, QString());
        }
        // A row whose copy cannot be added ends the drawing items there.
        if (!ok)
            break; // the drawing items of this photo stop here
    }
}

void SetAttributeColumnValues(PropertyList& list, const std::function<QVariant(const QString& column)>& columnValue)
{
    const QList<PropertyPtr> items = list.items();
    const QList<int> columns = AttributeColumnNumbers(list);
    for (int i = 0; i < items.size(); ++i) {
        // Drawing items are skipped; every other item takes the value for its column name.
        if (columns[i] > 0)
            items[i]->setValue(columnValue(AttributeColumnName(columns[i])));
    }
}

void LoadPhotoAttributesFromRow(SqlDatabase& db, const SqlStatement& row, Photo& photo)
{
    const PropertyListPtr list = photo.propertyList();
    if (!list)
        return;
    // Attribute values by the one mapping; drawing items are rebuilt from DRAFTT below.
    SetAttributeColumnValues(*list, [&row](const QString& column) {
        const int c = row.columnIndex(column);
        // A column the row does not have gives an invalid value.
        return c >= 0 ? row.value(c) : QVariant();
    });
    const QList<PropertyPtr> items = list->items();
    const QList<int> columns = AttributeColumnNumbers(*list);
    for (int i = 0; i < items.size(); ++i) {
        const PropertyPtr& p = items[i];
        if (columns[i] > 0)
            continue;
        // Plain drawing items and first copies are cleared; higher copies are removed, so stale
        // copies from an earlier load do not survive.
        if (drawingStemOf(p->key()).isEmpty() || p->key().endsWith(QLatin1String("001")))
            p->setValue(QString());
        else
            list->Remove(p->key()); // a copy of a drawing item; the rows below add it again
    }

    // The owner number comes from the file name, not from the row's PhotoNo column.
    const qint32 photoNo = DrawingOwnerNumber(row.text(QStringLiteral("PhotoFileName")));
    SqlStatement drafts = db.prepare(QStringLiteral(
        "SELECT DCol1, DCol2, DCol3, DCol4, DCol5 FROM main.DRAFTT WHERE PhotoNo=? ORDER BY rowid"), false);
    drafts.bind(1, photoNo);
    QList<std::array<QVariant, 5>> rows;
    while (drafts.next())
        rows.append({drafts.value(0), drafts.value(1), drafts.value(2), drafts.value(3), drafts.value(4)});
    // The old layout is tried first; the numbered items are built only when it does not apply.
    if (!FillOldDrawingItems(*list, rows))
        SetDrawingItemsFromRows(*list, rows);
}

void LoadPhotoFromRow(SqlDatabase& db, const SqlStatement& row, Photo& photo, const FolderList& root)
{
    const QString fileName = row.text(QStringLiteral("PhotoFileName"));
    const QString key = PhotoKeyOfFileName(fileName);
    photo.setKey(key);
    photo.setStampFileName(StampFileNameForKey(key));
    photo.setIsRemake(true);
    // A folder number outside the program's numbers names no folder: the unsorted box shows the photo.
    const std::optional<qint32> folderNo = row.number(QStringLiteral("FolderNo"));
    // A number not found in the tree also gives an empty folder key.
    photo.setFolderKey(folderNo ? GetFolPathFromFolNum(*folderNo, root) : QString());
    photo.setIsRemake(false);
    LoadPhotoAttributesFromRow(db, row, photo);
}

bool& PhotoListDBSorted()
{
    // One flag for the whole process: once set, SortPhotoListByDB does nothing again until
    // something resets it.
    static bool sorted = false;
    return sorted;
}

QStringList PhotoFileNamesInTreeOrder(SqlDatabase& db)
{
    // The photos of each folder in list order, the unsorted box's with those of the folders that show none; then the
    // folders in the tree's order.
    const ShownFolderTree tree(db);
    QHash<qint32, QStringList> namesOf;
    SqlStatement st = db.prepare(
        QStringLiteral("SELECT PhotoFileName, FolderNo FROM main.PHOTOT ORDER BY PListNo, FolderNo, rowid"), false);
    while (st.next())
        namesOf[tree.photoFolderOf(st.number(1))] << st.text(0);
    st = SqlStatement();
    QStringList names;
    for (const ShownFolderTree::Folder& folder : tree.folders())
        names += namesOf.take(folder.number);
    return names;
}

void SortPhotoListByDB(SqlDatabase& db, PhotoList& photos)
{
    if (PhotoListDBSorted())
        return;
    // Set before the work, so a failure does not lead to another attempt.
    PhotoListDBSorted() = true;
    if (photos.count() <= 1)
        return;
    QStringList order;
    try {
        order = PhotoFileNamesInTreeOrder(db);
    } catch (const DbError&) {
        return;
    }
    QHash<QString, PhotoPtr> byFileName;
    for (const PhotoPtr& p : photos) {
        try {
            // Keys are upper-cased to match the case-insensitive file names; a photo whose file
            // name throws is left out.
            byFileName.insert(p->PhotoFileName().toUpper(), p);
        } catch (const AppError&) {
        }
    }
    int position = 0;
    for (const QString& name : std::as_const(order)) {
        const PhotoPtr p = byFileName.take(name.toUpper());
        if (!p)
            continue;
        // Positions start at 1 in database order; photos with no row are not moved.
        photos.Move(p->key(), ++position);
    }
}

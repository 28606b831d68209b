#include "album/AlbumDatabasePhotos.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumLoader.h"
#include "common/DiagnosticLog.h"

#include <QHash>

namespace {

const QString kPhotos = QStringLiteral("PHOTOT");

QString flagOf(const QString& value)
{
    return value == kYes ? QStringLiteral("-1") : QStringLiteral("0");
}

// The stem of a drawing item of the DRAFTT family that `key` belongs to; "" for any other key.
QString drawingStemOf(const QString& key)
{
    for (const QString& stem : DrawingItemStems() + QStringList{kDrawingMimeStem}) {
        if (key.contains(stem))
            return stem;
    }
    return QString();
}

void setItem(PropertyList& list, const QString& key, const QVariant& value)
{
    if (const PropertyPtr p = list.Item(key))
        p->setValue(value);
}

QString copyKey(const QString& stem, int n)
{
    return stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

// ---- The attribute-to-column mapping ---------------------------------------------------------------------------

bool IsDrawingItemKey(const QString& key)
{
    return key.contains(QStringLiteral("参考図")) || key.contains(QStringLiteral("記録形式"))
        || key.contains(QStringLiteral("付加情報"));
}

QList<int> AttributeColumnNumbers(const PropertyList& list)
{
    QList<int> columns;
    columns.reserve(list.count());
    int k = 0;
    for (const PropertyPtr& p : list)
        columns << (IsDrawingItemKey(p->key()) ? 0 : ++k);
    return columns;
}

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

qint32 PhotoNumberOf(const QString& keyOrFileName)
{
    return keyOrFileName.mid(1, 7).toInt();
}

QString StampFileNameForKey(const QString& photoKey)
{
    return photoKey + QStringLiteral(".BMP");
}

// ---- Row writers -----------------------------------------------------------------------------------------------

FieldValuePairs NewPhotoRowPairs(const Photo& photo, qint32 folderNo, qint32 listNo)
{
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

bool AddPhotoData(SqlDatabase& db, const Photo& photo)
{
    const qint32 listNo = GetRecordCount(db, kPhotos, {DbEq(QStringLiteral("FolderNo"), 1)}) + 1;
    return AddPhotoDataToFolder(db, photo, 1, listNo);
}

bool AddPhotoDataToFolder(SqlDatabase& db, const Photo& photo, qint32 folderNo, qint32 listNo)
{
    FieldValuePairs pairs;
    try {
        pairs = NewPhotoRowPairs(photo, folderNo, listNo);
    } catch (const AppError&) {
        return false; // a photo without its file-name attribute
    }
    return DBInsertData(db, kPhotos, pairs);
}

bool ChangePhotoData(SqlDatabase& db, const QString& photoFileName, const FieldValuePairs& pairs,
                     const PhotoRowOptions& options)
{
    const bool skipFolder = options.folderSetByDrop;
    try {
        QList<QPair<qint64, qint32>> rows; // rowid, PhotoNo
        SqlStatement find = db.prepare(QStringLiteral(
            "SELECT rowid, PhotoNo, PhotoFileName FROM main.PHOTOT WHERE PhotoFileName=? COLLATE NOCASE ORDER BY rowid"));
        find.bind(1, photoFileName);
        QStringList names;
        while (find.next()) {
            rows.append({find.integer(0), qint32(find.integer(1))});
            names << find.text(2);
        }
        find = SqlStatement();
        if (rows.isEmpty())
            return false;

        const bool firstKind = !options.generalAlbum;
        SqlTransaction transaction(db);
        for (int r = 0; r < rows.size(); ++r) {
            WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]") + names[r]);
            const auto [rowid, photoNo] = rows[r];
            FieldValuePairs set;
            for (const FieldValuePair& p : pairs) {
                if (skipFolder && p.FieldName.compare(QStringLiteral("FolderNo"), Qt::CaseInsensitive) == 0)
                    continue;
                set.append(p);
                const QString column = p.FieldName.toUpper();
                if (column == QLatin1String("PCOL2")) {
                    set.append({QStringLiteral("PrintFlg"), flagOf(p.Value)});
                } else if (column == QLatin1String("PCOL4") && firstKind) {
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
            UpdateRows(db, kPhotos, set, {DbEq(QStringLiteral("rowid"), rowid)});
        }
        transaction.commit();
        return true;
    } catch (const AppError&) {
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

bool UpdatePhotoFolderData(SqlDatabase& db, const Photo& photo, qint32 folderNo, const PhotoRowOptions& options,
                           qint32* lastListNo)
{
    if (!photo.propertyList())
        return false;
    try {
        const qint32 last = lastListNo && *lastListNo > 0
            ? *lastListNo
            : GetMaxValue(db, kPhotos, {DbEq(QStringLiteral("FolderNo"), folderNo)}, QStringLiteral("PListNo"));
        const qint32 listNo = last + 1;
        FieldValuePairs pairs = {
            {QStringLiteral("FolderNo"), QString::number(folderNo)},
            {QStringLiteral("PListNo"), QString::number(listNo)},
        };
        pairs += AttributeColumnPairs(*photo.propertyList());
        const bool changed = ChangePhotoData(db, photo.PhotoFileName(), pairs, options);
        if (changed && lastListNo)
            *lastListNo = listNo;
        return changed;
    } catch (const AppError&) {
        return false;
    }
}

void DeletePhotoData(SqlDatabase& db, const QString& photoFileName, qint32& photoNo, bool& succeeded)
{
    photoNo = 0;
    succeeded = false;
    try {
        SqlTransaction transaction(db);
        SqlStatement find = db.prepare(QStringLiteral(
            "SELECT PhotoNo FROM main.PHOTOT WHERE PhotoFileName=? COLLATE NOCASE ORDER BY rowid"));
        find.bind(1, photoFileName);
        while (find.next())
            photoNo = qint32(find.integer(0));
        find = SqlStatement();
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
        db.execute(QStringLiteral("UPDATE main.PHOTOT SET DigestFlg=0, PCol4=? WHERE PhotoNo=?"), {kNo, photoNo});
        transaction.commit();
        succeeded = true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("DeletePhotoDigest"), e);
    }
}

bool PhotoRowExists(SqlDatabase& db, const QString& photoFileName)
{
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
    return p ? photoPropertyList.GetIndex(p) : 0;
}

bool AddMultiProperty(PropertyList& list, const QString& key, int n, const QString& value)
{
    const PropertyPtr previous = list.Item(copyKey(key, n - 1));
    if (!previous)
        return false;
    try {
        const PropertyPtr copy = previous->Clone();
        list.AddAfter(previous, copy);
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
    if (!list.IsExists(QStringLiteral("参考図1")) || list.IsExists(QStringLiteral("参考図ファイル名001")))
        return false;
    int slot = 0;
    for (const auto& row : rows) {
        const QString name = row[1].toString();
        if (name.isEmpty())
            continue;
        PropertyPtr item;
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
    return {QStringLiteral("記録形式"), QStringLiteral("参考図ファイル名"), QStringLiteral("参考図ファイル日本語名"),
            QStringLiteral("参考図タイトル"), QStringLiteral("付加情報予備")};
}

void SetDrawingItemsFromRows(PropertyList& list, const QList<std::array<QVariant, 5>>& rows)
{
    const QStringList stems = DrawingItemStems();
    int n = 0;
    for (const auto& row : rows) {
        ++n;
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
        if (!ok)
            break; // the drawing items of this photo stop here
    }
}

void SetAttributeColumnValues(PropertyList& list, const std::function<QVariant(const QString& column)>& columnValue)
{
    const QList<PropertyPtr> items = list.items();
    const QList<int> columns = AttributeColumnNumbers(list);
    for (int i = 0; i < items.size(); ++i) {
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
        return c >= 0 ? row.value(c) : QVariant();
    });
    const QList<PropertyPtr> items = list->items();
    const QList<int> columns = AttributeColumnNumbers(*list);
    for (int i = 0; i < items.size(); ++i) {
        const PropertyPtr& p = items[i];
        if (columns[i] > 0)
            continue;
        if (drawingStemOf(p->key()).isEmpty() || p->key().endsWith(QLatin1String("001")))
            p->setValue(QString());
        else
            list->Remove(p->key()); // a copy of a drawing item; the rows below add it again
    }

    const qint32 photoNo = PhotoNumberOf(row.text(QStringLiteral("PhotoFileName")));
    SqlStatement drafts = db.prepare(QStringLiteral(
        "SELECT DCol1, DCol2, DCol3, DCol4, DCol5 FROM main.DRAFTT WHERE PhotoNo=? ORDER BY rowid"), false);
    drafts.bind(1, photoNo);
    QList<std::array<QVariant, 5>> rows;
    while (drafts.next())
        rows.append({drafts.value(0), drafts.value(1), drafts.value(2), drafts.value(3), drafts.value(4)});
    if (!FillOldDrawingItems(*list, rows))
        SetDrawingItemsFromRows(*list, rows);
}

void LoadPhotoFromRow(SqlDatabase& db, const SqlStatement& row, Photo& photo, const FolderList& root)
{
    const QString fileName = row.text(QStringLiteral("PhotoFileName"));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString key = dot >= 0 ? fileName.left(dot) : QString();
    photo.setKey(key);
    photo.setStampFileName(StampFileNameForKey(key));
    photo.setIsRemake(true);
    photo.setFolderKey(GetFolPathFromFolNum(qint32(row.integer(QStringLiteral("FolderNo"))), root));
    photo.setIsRemake(false);
    LoadPhotoAttributesFromRow(db, row, photo);
}

bool& PhotoListDBSorted()
{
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
        namesOf[st.isNull(1) ? tree.unsortedBox() : tree.photoFolderOf(qint32(st.integer(1)))] << st.text(0);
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
            byFileName.insert(p->PhotoFileName().toUpper(), p);
        } catch (const AppError&) {
        }
    }
    int position = 0;
    for (const QString& name : std::as_const(order)) {
        const PhotoPtr p = byFileName.take(name.toUpper());
        if (!p)
            continue;
        photos.Move(p->key(), ++position);
    }
}

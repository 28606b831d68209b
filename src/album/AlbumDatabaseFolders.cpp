/*
 * Reads and writes the FOLDERT rows of the album database. Each row holds a folder number, a name,
 * a type, the parent's number (-1 at the top) and a sibling order (POrder). The reserved boxes are
 * built both as nodes of a FolderList tree and as rows. A new top-level folder is written as a row
 * first and only then added to the tree. A path is resolved from the top level by level, each
 * level taking the first matching child in sibling order; going the other way, a number is turned
 * into a path by following ParentNo upwards.
 */
#include "album/AlbumDatabaseFolders.h"

#include "album/AlbumLoader.h"
#include "common/MessageSeam.h"

#include <QSet>

#include <algorithm>

namespace {

// Table name handed to the generic helpers (DBInsertData, GetMaxValue, GetRecordCount); the raw
// SQL in this file names main.FOLDERT itself.
const QString kFolders = QStringLiteral("FOLDERT");

// Writes one row with no transaction of its own; a DbError goes to the caller, which is
// MiseiriFolAddDB here.
void insertFolderRow(SqlDatabase& db, qint32 folderNo, const QString& name, const QString& type, qint32 parentNo,
                     qint32 order)
{
    db.execute(QStringLiteral("INSERT INTO main.FOLDERT (FolderNo, FolderMei, FolderType, ParentNo, POrder) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {folderNo, name, type, parentNo, order});
}

// The levels of a folder path; one trailing "\" is ignored. Empty when the path or a level is empty.
QStringList pathLevels(const QString& path)
{
    QString p = path;
    // Only one trailing separator is dropped: "A\B\" gives A, B, but "A\B\\" keeps an empty last
    // level and is refused below.
    if (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    if (p.isEmpty())
        return {};
    const QStringList levels = p.split(QLatin1Char('\\'));
    for (const QString& level : levels) {
        // An empty level rejects the whole path, e.g. "A\\B".
        if (level.isEmpty())
            return {};
    }
    return levels;
}

// The number of the first row under `parentNo` named `name` (in sibling order); -1 when there is none.
qint32 childNumber(SqlDatabase& db, qint32 parentNo, const QString& name)
{
    // POrder, then rowid, picks one row when siblings share a name, so every lookup resolves
    // duplicates the same way.
    SqlStatement st = db.prepare(QStringLiteral(
        "SELECT FolderNo FROM main.FOLDERT WHERE ParentNo=? AND FolderMei=? ORDER BY POrder, rowid LIMIT 1"));
    st.bind(1, parentNo).bind(2, name);
    if (!st.next())
        return -1;
    // A FolderNo that does not read as a number counts as not found.
    return st.number(0).value_or(-1);
}

} // namespace

void MiseiriFolAddDB(SqlDatabase& db, const QString& kensaKind)
{
    try {
        // Only a row with number 1 and the unsorted box's name counts; a number-1 row under
        // another name does not stop this insert.
        const QVariant unsorted = db.scalar(
            QStringLiteral("SELECT count(*) FROM main.FOLDERT WHERE FolderNo=1 AND FolderMei=?"), {kUnsortedBoxName});
        if (unsorted.toLongLong() == 0)
            insertFolderRow(db, 1, kUnsortedBoxName, FolderType::Temp, -1, 1);

        // With no kind, only the unsorted box is ensured.
        if (kensaKind.isEmpty())
            return;
        bool found = false;
        SqlStatement st = db.prepare(QStringLiteral("SELECT FolderMei FROM main.FOLDERT WHERE FolderNo=0"));
        while (st.next()) {
            // Any number-0 row whose name ends this way counts, whichever kind's box it is, so a
            // kind change adds no second box.
            if (st.text(0).endsWith(QStringLiteral("管理情報"))) {
                found = true;
                break;
            }
        }
        // The read statement is released before the insert below writes to the same table.
        st = SqlStatement();
        if (found)
            return;
        // A kind starting with neither prefix gets no management box.
        if (kensaKind.startsWith(QLatin1String("koji")))
            insertFolderRow(db, 0, kWorksInfoBoxName, FolderType::IndexC, -1, 0);
        else if (kensaKind.startsWith(QLatin1String("sekkei")))
            insertFolderRow(db, 0, kDesignInfoBoxName, FolderType::IndexD, -1, 0);
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("MiseiriFolAddDB"), e, true);
    }
}

// The management box (0) comes before the unsorted box (1), the same order their POrder values
// give them in the rows.
void AddReservedBoxes(FolderList& root, const QString& kensaKind)
{
    const auto addBox = [&root](const QString& name, const QString& type, qint32 number) {
        FolderListPtr box = root.Add();
        box->setKey(name);
        box->setFolderType(type);
        box->setFolNumber(number);
    };
    if (kensaKind.startsWith(QLatin1String("koji")))
        addBox(kWorksInfoBoxName, FolderType::IndexC, 0);
    else if (kensaKind.startsWith(QLatin1String("sekkei")))
        addBox(kDesignInfoBoxName, FolderType::IndexD, 0);
    addBox(kUnsortedBoxName, FolderType::Temp, 1);
}

// Only the top-level nodes of root are written. The loop stops at the first insert that fails.
bool InsertReservedFolderRows(SqlDatabase& db, const FolderList& root)
{
    for (const FolderListPtr& box : root) {
        // POrder is the box's own number, so the management box sorts at 0 and the unsorted box at
        // 1.
        const FieldValuePairs pairs = {
            {QStringLiteral("FolderNo"), QString::number(box->FolNumber())},
            {QStringLiteral("FolderMei"), box->key()},
            {QStringLiteral("FolderType"), box->FolderType()},
            {QStringLiteral("ParentNo"), QStringLiteral("-1")},
            {QStringLiteral("POrder"), QString::number(box->FolNumber())},
        };
        if (!DBInsertData(db, kFolders, pairs))
            return false;
    }
    return true;
}

QStringList FoldersNumbered(SqlDatabase& db, qint32 folderNo)
{
    try {
        const QString path = ShownFolderTree(db).pathOf(folderNo);
        return path.isEmpty() ? QStringList() : QStringList{path};
    } catch (const DbError&) {
        return {};
    }
}

bool AddRootFolder(FolderList& root, SqlDatabase& db, const QString& name, FolderListPtr* node)
{
    // The greatest number over all rows, not just the top level: folder numbers are unique across
    // the whole tree.
    const qint32 greatest = GetMaxValue(db, kFolders, {}, QStringLiteral("FolderNo"));
    const std::optional<qint32> next = FolderNumberAfter(greatest);
    if (!next) {
        MsgBox(FolderNumbersUsedUpText(FoldersNumbered(db, greatest)), MB::OKOnly | MB::Exclamation);
        return false;
    }
    const qint32 folderNo = *next;
    const DbWhere top = {DbEq(QStringLiteral("ParentNo"), -1)};
    // For example, three top-level rows with POrder 0, 1 and 7 give OrderAfter(7); rows with 0, 1
    // and 2 give OrderAfter(3), the count.
    const qint32 order =
        OrderAfter(std::max(GetRecordCount(db, kFolders, top), GetMaxValue(db, kFolders, top, QStringLiteral("POrder"))));
    const FieldValuePairs pairs = {
        {QStringLiteral("FolderNo"), QString::number(folderNo)},
        {QStringLiteral("FolderMei"), name},
        {QStringLiteral("FolderType"), FolderType::User},
        {QStringLiteral("ParentNo"), QStringLiteral("-1")},
        {QStringLiteral("POrder"), QString::number(order)},
    };
    if (!DBInsertData(db, kFolders, pairs))
        return false;
    // The node is created only after the row exists, so a failed insert leaves the tree as it was.
    FolderListPtr added = root.Add();
    added->setKey(name);
    added->setFolderType(FolderType::User);
    added->setFolNumber(folderNo);
    added->setParent(nullptr);
    if (node)
        *node = added;
    return true;
}

bool DeleteFolderData(SqlDatabase& db, qint32 folderNo)
{
    try {
        SqlTransaction transaction(db);
        // Every row with that number goes, children's rows are not touched, and nothing is
        // committed if the delete throws.
        db.execute(QStringLiteral("DELETE FROM main.FOLDERT WHERE FolderNo=?"), {folderNo});
        transaction.commit();
        return true;
    } catch (const DbError& e) {
        MsgBox(e.description() + QLatin1Char(':') + QString::number(e.number()), MB::OKOnly);
        return false;
    }
}

void RenameFolderData(SqlDatabase& db, const FolderList& node, const QString& oldName, const QString& newName)
{
    // A node with no parent is a top-level folder, whose rows hold ParentNo -1.
    RenameFolderData(db, node.Parent() ? node.Parent()->FolNumber() : -1, oldName, newName);
}

void RenameFolderData(SqlDatabase& db, qint32 parentNo, const QString& oldName, const QString& newName)
{
    // Only the earliest row by rowid is renamed when several siblings share the old name.
    db.execute(QStringLiteral("UPDATE main.FOLDERT SET FolderMei=? WHERE rowid=(SELECT rowid FROM main.FOLDERT "
                              "WHERE ParentNo=? AND FolderMei=? ORDER BY rowid LIMIT 1)"),
               {newName, parentNo, oldName});
}

void FolHenkanDB(SqlDatabase& db, qint32 folderNo, const QString& newName)
{
    try {
        // No parent check: every row with the number is renamed.
        db.execute(QStringLiteral("UPDATE main.FOLDERT SET FolderMei=? WHERE FolderNo=?"), {newName, folderNo});
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("FolHenkanDB"), e);
    }
}

void MoveFolderData(SqlDatabase& db, qint32 folderNo, qint32 newParentNo, qint32 newPosition)
{
    SqlTransaction transaction(db);
    // The first row by rowid stands for the folder; its old parent is read before the update
    // overwrites it.
    SqlStatement st = db.prepare(QStringLiteral("SELECT rowid, ParentNo FROM main.FOLDERT WHERE FolderNo=? ORDER BY rowid LIMIT 1"));
    st.bind(1, folderNo);
    // Leaving by the throw skips commit, so the transaction changes nothing.
    if (!st.next())
        throw DbError(3021, QStringLiteral("カレント レコードがありません。"));
    const qint64 rowid = st.integer(0);
    const std::optional<qint32> oldParentNo = st.number(1);
    // The read statement is released before the writes below.
    st = SqlStatement();
    // When the new parent is the old one, this row is among the siblings renumbered below, so
    // newPosition only sets its place in that order.
    db.execute(QStringLiteral("UPDATE main.FOLDERT SET ParentNo=?, POrder=? WHERE rowid=?"),
               {newParentNo, newPosition, rowid});

    // Renumber what is left under the old parent, keeping its order (a parent number that names no folder has no
    // siblings the tree shows).
    QList<QPair<qint64, QString>> siblings;
    if (oldParentNo) {
        SqlStatement sib = db.prepare(QStringLiteral(
            "SELECT rowid, FolderType FROM main.FOLDERT WHERE ParentNo=? ORDER BY POrder, rowid"));
        sib.bind(1, *oldParentNo);
        while (sib.next())
            siblings.append({sib.integer(0), sib.text(1)});
    }
    // User folders start at 2, after the unsorted box (1) and a management box (0). For example,
    // siblings INDEX_C, Temp, User a, User b get 0, 1, 2, 3.
    qint32 next = 2;
    for (const auto& [id, type] : siblings) {
        qint32 order;
        if (type == FolderType::User)
            order = next++;
        else if (type == FolderType::Temp)
            order = 1;
        else if (type == FolderType::IndexC || type == FolderType::IndexD)
            order = 0;
        else
            continue;
        // Each written row keeps its place; rows of other types were skipped above and keep their
        // POrder.
        db.execute(QStringLiteral("UPDATE main.FOLDERT SET POrder=? WHERE rowid=?"), {order, id});
    }
    transaction.commit();
}

void SetFolderOrders(SqlDatabase& db, const QList<std::pair<qint32, qint32>>& folderOrders)
{
    SqlTransaction transaction(db);
    // Every pair is written in one transaction, so an error in any of them leaves all orders as
    // they were.
    for (const auto& [folderNo, order] : folderOrders)
        db.execute(QStringLiteral("UPDATE main.FOLDERT SET POrder=? WHERE FolderNo=?"), {order, folderNo});
    transaction.commit();
}

bool FolderPathExists(SqlDatabase& db, const QString& path, qint32 parentNo)
{
    try {
        const QStringList levels = pathLevels(path);
        if (levels.isEmpty())
            return false;
        qint32 parent = parentNo;
        for (const QString& level : levels) {
            // Each level is looked up among the children of the previous one, starting under
            // parentNo.
            parent = childNumber(db, parent, level);
            if (parent < 0)
                return false;
        }
        return true;
    } catch (const DbError&) {
        return false;
    }
}

qint32 FindFolderNoByPath(SqlDatabase& db, const QString& path)
{
    try {
        const QStringList levels = pathLevels(path);
        if (levels.isEmpty())
            return -1;
        // The walk starts at the top level, whose rows hold ParentNo -1.
        qint32 folder = -1;
        for (const QString& level : levels) {
            folder = childNumber(db, folder, level);
            if (folder < 0)
                return -1;
        }
        return folder;
    } catch (const DbError&) {
        return -1;
    }
}

qint32 GetFolderNoFromPath(SqlDatabase& db, const QString& path, const CreateFolderPath& createPath)
{
    qint32 folder = FindFolderNoByPath(db, path);
    // createPath is asked only for a path with levels, and success is checked by looking the path
    // up again, not by trusting its answer.
    if (folder < 0 && createPath && !pathLevels(path).isEmpty() && createPath(path))
        folder = FindFolderNoByPath(db, path);
    // The management-information box is number 0; photos filed under it go to the unsorted box
    // instead.
    if (folder == 0)
        return 1;
    return folder;
}

QString GetFolPathFromFolNumDB(SqlDatabase& db, const QString& table, qint32 folderNo)
{
    try {
        // The table name goes through tableRef, so a linked table can be read the same way as
        // FOLDERT.
        SqlStatement st = db.prepare(QStringLiteral("SELECT FolderMei, ParentNo FROM ") + db.tableRef(table)
                                     + QStringLiteral(" WHERE FolderNo=? ORDER BY rowid LIMIT 1"));
        QString path;
        QSet<qint32> visited;
        qint32 number = folderNo;
        // A damaged table whose parents form a loop ends the walk at the first number seen twice.
        while (number != -1 && !visited.contains(number)) {
            visited.insert(number);
            // One prepared statement is reset and bound again for each step up the tree.
            st.reset();
            st.bind(1, number);
            if (!st.next())
                break;
            // Names are put in front as the walk climbs: folder 5 "B" under folder 3 "A" under -1
            // builds "\A\B".
            path = QLatin1Char('\\') + st.text(0) + path;
            // A parent number outside the program's numbers names no folder: the path ends here.
            number = st.number(1).value_or(-1);
        }
        // Drops the leading separator, giving "A\B"; a number with no row leaves "" either way.
        return path.mid(1);
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("GetFolPathFromFolNumDB"), e);
        return QString();
    }
}

QString GetFolPathFromFolNum(qint32 folderNo, const FolderList& node)
{
    // Each child is checked before its own children, so the first match in depth-first order wins.
    for (const FolderListPtr& child : node) {
        if (child->FolNumber() == folderNo)
            return child->FullPath();
        const QString below = GetFolPathFromFolNum(folderNo, *child);
        if (!below.isEmpty())
            return below;
    }
    return QString();
}

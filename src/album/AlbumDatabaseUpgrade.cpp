#include "album/AlbumDatabaseUpgrade.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFiles.h"
#include "album/AlbumLoader.h"
#include "album/AlbumStore.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/FaultPoints.h"

#include <QDir>

#include <functional>
#include <memory>

namespace {

struct IndexDef {
    const char* table;
    const char* name;
    const char* column; // with its collation where the lookups ignore case
};

// The named indexes of the version-2 layout, in the order the upgrade makes them.
const IndexDef kIndexes[] = {
    {"PHOTOT", "PhotoFileName", "PhotoFileName COLLATE NOCASE"},
    {"PHOTOT", "FolderNo", "FolderNo"},
    {"FOLDERT", "ParentNo", "ParentNo"},
    {"FOLDERT", "FolderNo", "FolderNo"},
    {"FOLDERT", "FolderMei", "FolderMei"},
    {"DRAFTT", "DraftNo", "DraftNo"},
    {"DRAFTT", "DraftFileName", "DraftFileName COLLATE NOCASE"},
};

// The columns of version 2 up to position 46, with their types.
QList<QPair<QString, QString>> fixedPhotoColumns()
{
    QList<QPair<QString, QString>> columns = {
        {QStringLiteral("PhotoNo"), QStringLiteral("INTEGER")},   {QStringLiteral("FolderNo"), QStringLiteral("INTEGER")},
        {QStringLiteral("PrintFlg"), QStringLiteral("INTEGER")},  {QStringLiteral("NohinFlg"), QStringLiteral("INTEGER")},
        {QStringLiteral("PListNo"), QStringLiteral("INTEGER")},   {QStringLiteral("DigestFlg"), QStringLiteral("INTEGER")},
        {QStringLiteral("PhotoFileName"), QStringLiteral("TEXT")},
    };
    for (int k = 1; k <= kPhotoAttributeColumns; ++k)
        columns.append({AttributeColumnName(k), QStringLiteral("TEXT")});
    return columns;
}

struct ColumnDecl {
    QString name;
    QString type;
};

QList<ColumnDecl> declaredColumns(SqlDatabase& db, const QString& table)
{
    QList<ColumnDecl> list;
    SqlStatement st = db.prepare(QStringLiteral("PRAGMA main.table_info(") + SqlDatabase::quoteIdentifier(table)
                                     + QLatin1Char(')'),
                                 false);
    while (st.next())
        list.append({st.text(1), st.text(2)});
    return list;
}

bool contains(const QList<ColumnDecl>& columns, const QString& name)
{
    for (const ColumnDecl& c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString q(const QString& name)
{
    return SqlDatabase::quoteIdentifier(name);
}

// What the database holds at `name` (a table, an index, a view or a trigger: names are one space, letter case
// aside); "" when nothing.
QString objectAt(SqlDatabase& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT type FROM main.sqlite_master WHERE name=? COLLATE NOCASE LIMIT 1"), {name})
        .toString();
}

const QString kRestoreAdvice = QStringLiteral("バックアップから復旧するか、サポートに連絡してください。");

// The table the rebuild of PHOTOT fills before it takes the place of the old one.
const QString kRebuiltPhotoTable = QStringLiteral("PHOTOT_v2");

// The engine's primary failures the reasons name.
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteFull = 13;

// Rebuilds PHOTOT in the version-2 layout: DigestFlg at position 5, the attribute columns moved up by one from
// PCol4, DaihyoFlg after the other columns; every other column of the old table is kept under its name.
void movePhotoColumns(SqlDatabase& db, const QList<ColumnDecl>& old, int representativeColumn)
{
    // The engine cannot insert a column at a position: build the new table and copy the rows.
    bool keepOld40 = false;
    if (contains(old, AttributeColumnName(kPhotoAttributeColumns))
        && !contains(old, AttributeColumnName(kPhotoAttributeColumns + 1))) {
        keepOld40 = db.scalar(QStringLiteral("SELECT count(*) FROM main.PHOTOT WHERE COALESCE(PCol40, '')<>''"))
                        .toLongLong()
            > 0;
    }

    QStringList newColumns;
    QStringList sources;
    for (const auto& [name, type] : fixedPhotoColumns()) {
        newColumns << q(name) + QLatin1Char(' ') + type;
        QString source = QStringLiteral("NULL");
        if (name.startsWith(QLatin1String("PCol"))) {
            const int k = name.mid(4).toInt();
            if (k == 4)
                source = QStringLiteral("'") + kNo + QStringLiteral("'");
            else {
                const QString from = AttributeColumnName(k >= 5 ? k - 1 : k);
                if (contains(old, from))
                    source = q(from);
            }
        } else if (contains(old, name)) {
            source = q(name);
        }
        sources << source;
    }
    // The rest of the old table in its order (NewPageFlg, sort columns ...), then what version 2 adds.
    QStringList fixedNames;
    for (const auto& c : fixedPhotoColumns())
        fixedNames << c.first.toUpper();
    for (const ColumnDecl& c : old) {
        if (fixedNames.contains(c.name.toUpper()))
            continue;
        newColumns << q(c.name) + (c.type.isEmpty() ? QString() : QLatin1Char(' ') + c.type);
        sources << q(c.name);
    }
    if (!contains(old, QStringLiteral("NewPageFlg"))) {
        newColumns << QStringLiteral("NewPageFlg INTEGER");
        sources << QStringLiteral("NULL");
    }
    if (!contains(old, QStringLiteral("DaihyoFlg"))) {
        newColumns << QStringLiteral("DaihyoFlg INTEGER");
        sources << QStringLiteral("NULL");
    }
    if (keepOld40) {
        newColumns << q(AttributeColumnName(kPhotoAttributeColumns + 1)) + QStringLiteral(" TEXT");
        sources << q(AttributeColumnName(kPhotoAttributeColumns));
    }

    QStringList indexSql;
    {
        SqlStatement st = db.prepare(QStringLiteral(
            "SELECT sql FROM main.sqlite_master WHERE type='index' AND tbl_name='PHOTOT' AND sql IS NOT NULL"), false);
        while (st.next())
            indexSql << st.text(0);
    }
    QStringList names;
    for (const QString& decl : std::as_const(newColumns))
        names << decl.section(QLatin1Char(' '), 0, 0);
    // A table already at the rebuild's name is not ours to replace: an upgrade of another program stopped half-way,
    // whose rows may be the album's.
    if (!objectAt(db, kRebuiltPhotoTable).isEmpty())
        throw AppError(0,
                       QStringLiteral("データベースに、形式の更新で作る表（") + kRebuiltPhotoTable
                           + QStringLiteral("）が既にあります。更新が途中で止まったデータベースです。")
                           + kRestoreAdvice);
    db.exec(QStringLiteral("CREATE TABLE main.") + kRebuiltPhotoTable + QStringLiteral(" (")
            + newColumns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    db.exec(QStringLiteral("INSERT INTO main.") + kRebuiltPhotoTable + QStringLiteral(" (")
            + names.join(QLatin1Char(',')) + QStringLiteral(") SELECT ") + sources.join(QLatin1Char(','))
            + QStringLiteral(" FROM main.PHOTOT ORDER BY rowid"));
    db.exec(QStringLiteral("DROP TABLE main.PHOTOT"));
    db.exec(QStringLiteral("ALTER TABLE main.") + kRebuiltPhotoTable + QStringLiteral(" RENAME TO PHOTOT"));
    db.invalidateSchema();
    for (const QString& sql : std::as_const(indexSql))
        db.exec(sql);

    // The representative-photo number from its attribute column; 0 when the template has none.
    if (representativeColumn > 0 && db.hasColumn(QStringLiteral("PHOTOT"), AttributeColumnName(representativeColumn))) {
        db.exec(QStringLiteral("UPDATE main.PHOTOT SET DaihyoFlg=COALESCE(CAST(")
                + q(AttributeColumnName(representativeColumn)) + QStringLiteral(" AS INTEGER), 0)"));
    } else {
        db.exec(QStringLiteral("UPDATE main.PHOTOT SET DaihyoFlg=0"));
    }
    db.exec(QStringLiteral("DELETE FROM main.DIGESTT"));
}

} // namespace

int AlbumSchemaVersion(SqlDatabase& db)
{
    if (!db.hasTable(QStringLiteral("Data")))
        return 0;
    // A version that is no number (RowNumber) is no version this program upgrades from.
    return RowNumber(db.scalar(QStringLiteral("SELECT Ver FROM main.Data ORDER BY rowid LIMIT 1"))).value_or(0);
}

void CreateAlbumIndexes(SqlDatabase& db)
{
    for (const IndexDef& index : kIndexes) {
        const QString table = QString::fromLatin1(index.table);
        const QString name = IndexName(table, QString::fromLatin1(index.name));
        if (const QString taken = objectAt(db, name); !taken.isEmpty() && taken != QLatin1String("index"))
            throw AppError(0,
                           QStringLiteral("データベースに、形式の更新で作る索引と同じ名前（") + name
                               + QStringLiteral("）のものがあります。") + kRestoreAdvice);
        try {
            db.exec(QStringLiteral("CREATE INDEX ") + q(name) + QStringLiteral(" ON ") + q(table) + QStringLiteral(" (")
                    + QString::fromLatin1(index.column) + QLatin1Char(')'));
        } catch (const DbError& e) {
            if (e.number() != DbErr::IndexExists)
                throw;
        }
    }
}

bool RepresentativeColumnOfAlbum(const QString& templateFolder, const QString& albumFilePath, int* column,
                                 QString* error)
{
    *column = 0;
    // The caller says why in its one message. Only the root is taken: an older full save holds every photo, which is
    // passed over as the file is read.
    const XmlNode album =
        LoadXmlPruned(NativePath(albumFilePath), [](int, const QString&) { return false; }).documentElement();
    if (!album) {
        *error = QStringLiteral("アルバムファイルを読み込めません。") + albumFilePath;
        return false;
    }
    const QString templateName = album.attribute(QStringLiteral("TemplateName"));
    if (!IsBareFileName(templateName)) {
        *error = QStringLiteral("アルバムファイルの TemplateName に使用できないファイル名が指定されています。") + templateName;
        return false;
    }
    const QString templatePath = NativePath(QDir(templateFolder).filePath(templateName));
    const XmlNode templ = templateName.isEmpty()
        ? XmlNode()
        : ReadXMLDocument(templatePath, nullptr, XmlDocument::kMaxFileBytes, XmlDocument::kMostKeptNodes)
              .documentElement();
    if (!templ) {
        *error = QStringLiteral("テンプレートファイルを読み込めません。") + templatePath;
        return false;
    }
    int n = 0;
    for (const XmlNode& property : templ.selectNodes(QStringLiteral("//PhotoPropertyList/Property"))) {
        const QString key = property.attribute(QStringLiteral("Key"));
        if (IsDrawingItemKey(key))
            continue;
        ++n;
        if (key == kRepresentativeKey) {
            *column = n;
            return true;
        }
    }
    return true; // no representative-photo attribute: the column stays 0
}

namespace {

// The steps themselves, without a transaction or a message of their own: they throw what stops them.
void convForData(SqlDatabase& db)
{
    if (!db.hasTable(QStringLiteral("Data"))) {
        db.exec(QStringLiteral("CREATE TABLE main.Data (Ver INTEGER, Memo TEXT)"));
        db.execute(QStringLiteral("INSERT INTO main.Data (Ver) VALUES (1)"));
    }
}

void convData12(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath)
{
    if (AlbumSchemaVersion(db) != 1)
        return;
    const QList<ColumnDecl> old = declaredColumns(db, QStringLiteral("PHOTOT"));
    if (old.isEmpty())
        throw DbError(DbErr::TableMissing, QStringLiteral("no such table: PHOTOT"));
    if (!(contains(old, QStringLiteral("DigestFlg")) && contains(old, QStringLiteral("DaihyoFlg")))) {
        int representative = 0;
        QString error;
        if (!RepresentativeColumnOfAlbum(templateFolder, albumFilePath, &representative, &error))
            throw AppError(0, error);
        movePhotoColumns(db, old, representative);
    }
    CreateAlbumIndexes(db);
    db.execute(QStringLiteral("UPDATE main.Data SET Ver=?"), {kAlbumSchemaVersion});
}

// Drawing rows are paired with photo rows by the rule of every reader and writer of them (DrawingOwnerNumber: the
// number of the photo's key). A row whose photo number is no photo's stays as it is, named: a received album may
// number its rows otherwise, and nothing tells a row the program left behind from one the album's maker relies on.
// A row whose photo number is no number is named by the load (NotANumber) and stays too.
void nameDrawingsWithoutPhoto(SqlDatabase& db, DamagedRows* damaged)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM main.DRAFTT LIMIT 1")).isValid())
        return;
    QSet<qint32> owners;
    SqlStatement photos = db.prepare(QStringLiteral("SELECT PhotoFileName FROM main.PHOTOT"), false);
    while (photos.next())
        owners.insert(DrawingOwnerNumber(photos.text(0)));
    photos = SqlStatement();
    SqlStatement drawings =
        db.prepare(QStringLiteral("SELECT PhotoNo, DraftFileName FROM main.DRAFTT ORDER BY rowid"), false);
    while (drawings.next()) {
        const std::optional<qint32> photoNo = drawings.number(0);
        if (photoNo && !owners.contains(*photoNo) && damaged)
            damaged->add(DamagedRows::Kind::DrawingWithoutPhoto, drawings.text(1), QString::number(*photoNo));
    }
}

void deleteDumpData(SqlDatabase& db, DamagedRows* damaged)
{
    // Photos whose folder is gone go to the end of the unsorted box, in their old order. The folder numbers the
    // photos have are looked at first, in the folder-number index: the rows are read only when one is gone.
    struct Orphan {
        qint64 rowid;
        QString fileName;
        QString folder;
    };
    QList<Orphan> orphans;
    const bool folderGone =
        db.scalar(QStringLiteral(
                      "SELECT 1 FROM (SELECT DISTINCT FolderNo AS n FROM main.PHOTOT) WHERE n IS NOT 1 AND NOT EXISTS "
                      "(SELECT * FROM main.FOLDERT WHERE FOLDERT.FolderNo = n) LIMIT 1"))
            .isValid();
    if (folderGone) {
        SqlStatement st = db.prepare(
            QStringLiteral(
                "SELECT rowid, PhotoFileName, FolderNo FROM main.PHOTOT WHERE FolderNo IS NOT 1 AND NOT EXISTS "
                "(SELECT * FROM main.FOLDERT WHERE PHOTOT.FolderNo = FOLDERT.FolderNo) ORDER BY FolderNo, PListNo, "
                "rowid"),
            false);
        while (st.next())
            orphans.append({st.integer(0), st.text(1), st.text(2)});
    }
    if (!orphans.isEmpty()) {
        qint32 listNo = GreatestRowNumber(db, QStringLiteral("PHOTOT"), {DbEq(QStringLiteral("FolderNo"), 1)},
                                          QStringLiteral("PListNo"))
                            .value_or(0);
        for (const Orphan& orphan : std::as_const(orphans)) {
            listNo = OrderAfter(listNo);
            db.execute(QStringLiteral("UPDATE main.PHOTOT SET FolderNo=1, PListNo=? WHERE rowid=?"),
                       {listNo, orphan.rowid});
            if (damaged)
                damaged->add(DamagedRows::Kind::PhotoMoved, orphan.fileName, orphan.folder);
        }
    }
    nameDrawingsWithoutPhoto(db, damaged);
}

// One step alone in a transaction of its own; a failure is said in a box titled with the step's name.
bool runStep(SqlDatabase& db, const QString& step, const std::function<void()>& work)
{
    try {
        SqlTransaction transaction(db);
        work();
        transaction.commit();
        db.invalidateSchema();
        return true;
    } catch (const AppError& e) {
        db.invalidateSchema();
        MsgBox(UpgradeFailureReason(e, step), MB::OKOnly | MB::Critical, step);
        return false;
    }
}

} // namespace

QString UpgradeFailureReason(const AppError& error, const QString& step)
{
    const auto* engine = dynamic_cast<const DbError*>(&error);
    // A refusal of the step itself, or of the engine in the program's words (a side file of the database that is
    // not its own, a journal left to be played back).
    if (!engine || engine->refusal() != 0 || error.number() == DbErr::LeftJournal)
        return error.description();
    WriteDiagnosticLog(QStringLiteral(",[") + step + QStringLiteral("]") + error.description() + QLatin1Char(':')
                       + QString::number(error.number()));
    // The name the engine's text ends with ("no such column: Ver").
    const QString name = error.description().section(QStringLiteral(": "), 1);
    switch (error.number()) {
    case kSqliteCorrupt:
    case kSqliteNotADatabase: return QStringLiteral("データベースが壊れています。") + kRestoreAdvice;
    case kSqliteFull: return QStringLiteral("ディスクの空き容量が足りません。空き容量を増やしてから開いてください。");
    case kSqliteReadOnly: return QStringLiteral("データベースに書き込めません。書き込みできる場所で開いてください。");
    case kSqliteIoError: return QStringLiteral("データベースの読み書きに失敗しました。");
    case DbErr::InUse:
    case DbErr::InUseByOther: return QStringLiteral("データベースが他で使用中です。");
    case DbErr::TableMissing:
        return QStringLiteral("データベースに必要な表（") + name + QStringLiteral("）がありません。") + kRestoreAdvice;
    case DbErr::NoSuchColumn:
        return QStringLiteral("データベースの表に必要な列（") + name + QStringLiteral("）がありません。")
            + kRestoreAdvice;
    default: return QStringLiteral("データベースの内容が、この形式の更新で扱える形ではありません。") + kRestoreAdvice;
    }
}

QString UpgradeRefusalText(const QString& albumFilePath, const QString& reason)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("アルバム") + crlf + crlf + QStringLiteral("『") + albumFilePath + QStringLiteral("』") + crlf
        + crlf + QStringLiteral("のデータベースを現在の形式に更新できないため、開くことができません。") + crlf + reason;
}

QString RunAlbumUpgrades(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath, bool keep,
                         DamagedRows* damaged)
{
    QString step = QStringLiteral("ConvForData");
    DamagedRows moved;
    try {
        SqlTransaction transaction(db);
        convForData(db);
        step = QStringLiteral("ConvData12");
        convData12(db, templateFolder, albumFilePath);
        step = QStringLiteral("DeleteDumpData");
        deleteDumpData(db, &moved);
        ReachFaultPoint("upgrade.done");
        if (keep)
            transaction.commit();
        else
            transaction.rollback();
    } catch (const AppError& e) {
        db.invalidateSchema(); // the tables are as they were
        return UpgradeFailureReason(e, step);
    }
    db.invalidateSchema();
    if (keep && damaged)
        damaged->items += moved.items;
    return QString();
}

bool UpgradeAlbumDatabase(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath,
                          DamagedRows* damaged)
{
    const QString reason = RunAlbumUpgrades(db, templateFolder, albumFilePath, true, damaged);
    if (reason.isEmpty())
        return true;
    MsgBox(UpgradeRefusalText(albumFilePath, reason), MB::OKOnly | MB::Critical, QStringLiteral("アルバムOPENエラー"));
    return false;
}

bool RefuseAlbumUpgrade(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath)
{
    const QString reason = RunAlbumUpgrades(db, templateFolder, albumFilePath, false);
    if (reason.isEmpty())
        return false;
    MsgBox(UpgradeRefusalText(albumFilePath, reason), MB::OKOnly | MB::Critical, QStringLiteral("アルバムOPENエラー"));
    return true;
}

bool ConvForData(SqlDatabase& db)
{
    return runStep(db, QStringLiteral("ConvForData"), [&db] { convForData(db); });
}

bool ConvData12(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath)
{
    return runStep(db, QStringLiteral("ConvData12"), [&] { convData12(db, templateFolder, albumFilePath); });
}

bool DeleteDumpData(SqlDatabase& db, DamagedRows* damaged)
{
    DamagedRows moved;
    if (!runStep(db, QStringLiteral("DeleteDumpData"), [&] { deleteDumpData(db, &moved); }))
        return false;
    if (damaged)
        damaged->items += moved.items;
    return true;
}

// The steps on a database file: each connects on its own and lets go again.
bool ConvForData(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath)
{
    Q_UNUSED(templateFolder);
    DbHandle db;
    return ConnectDB(databasePath, db, albumFilePath) && ConvForData(*db);
}

bool ConvData12(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath)
{
    DbHandle db;
    return ConnectDB(databasePath, db, albumFilePath) && ConvData12(*db, templateFolder, albumFilePath);
}

bool DeleteDumpData(const QString& databasePath, const QString& albumFilePath)
{
    DbHandle db;
    return ConnectDB(databasePath, db, albumFilePath) && DeleteDumpData(*db);
}

bool UpgradeAlbumDatabase(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath)
{
    DbHandle db;
    return ConnectDB(databasePath, db, albumFilePath) && UpgradeAlbumDatabase(*db, templateFolder, albumFilePath);
}

#include "album/AlbumDatabase.h"

#include "album/AlbumDatabaseKey.h"
#include "album/AlbumFiles.h"
#include "album/PartialCopies.h"
#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The exclusive connections this process holds (ConnectDBShared hands them out instead of a second one). Only the
// database files see this list.
std::vector<std::weak_ptr<SqlDatabase>>& exclusiveConnections()
{
    static std::vector<std::weak_ptr<SqlDatabase>> list;
    return list;
}

void registerExclusive(const DbHandle& db)
{
    auto& list = exclusiveConnections();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(db);
}

QString sameFile(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString opText(DbOp op)
{
    switch (op) {
    case DbOp::Eq: return QStringLiteral("=");
    case DbOp::Ne: return QStringLiteral("<>");
    case DbOp::Lt: return QStringLiteral("<");
    case DbOp::Le: return QStringLiteral("<=");
    case DbOp::Gt: return QStringLiteral(">");
    case DbOp::Ge: return QStringLiteral(">=");
    }
    return QStringLiteral("=");
}

SqlColumnType columnType(SqlDatabase& db, const QString& table, const QString& column, QString* realName)
{
    const SqlColumnInfo* c = db.findColumn(table, column);
    if (!c)
        throw DbError(DbErr::NoSuchColumn, table + QStringLiteral(" has no column named ") + column);
    *realName = c->name;
    return c->type;
}

} // namespace

// ---- Password and file locations -----------------------------------------------------------------------------

QByteArray AlbumDatabasePassword()
{
    platform::SettingsStore store(RegistryAppName());
    const QString value = store.read(kSystemSection, kAlbumDatabasePasswordValue);
    if (value.isEmpty())
        return QByteArray(kDefaultAlbumDatabasePassword);
    return value.toUtf8();
}

QString AlbumFilesFolder(const QString& albumFilePath, bool isGeneralAlbum)
{
    const QFileInfo info(albumFilePath);
    const QString base = info.dir().filePath(info.completeBaseName());
    return base + (isGeneralAlbum ? QStringLiteral("I.Files") : QStringLiteral(".Files"));
}

QString AlbumDatabasePath(const QString& albumFilePath, bool isGeneralAlbum)
{
    // A stored path may use "\" (an album written on Windows).
    const QString album = QString(albumFilePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = QFileInfo(album).completeBaseName() + kAlbumDatabaseExtension;
    return NativePath(QDir(AlbumFilesFolder(album, isGeneralAlbum)).filePath(name));
}

QString GetAlbumDbPath(const QString& albumFilePath, bool isGeneralAlbum)
{
    if (albumFilePath.trimmed().isEmpty())
        return QString();
    return AlbumDatabasePath(albumFilePath, isGeneralAlbum);
}

QString TemplateDatabasePath()
{
    return QDir(platform::programFolder()).filePath(QStringLiteral("DBT/") + kTemplateDatabaseName);
}

bool CreateAlbumDatabase(const QString& targetPath, CopyDurability durability)
{
    const QString source = TemplateDatabasePath();
    if (!QFileInfo(source).isFile()) {
        MsgBox(QStringLiteral("アルバムのデータベースのひな形が見つかりません。") + QStringLiteral("\r\n") + source,
               MB::OKOnly | MB::Critical, QStringLiteral("CreateAlbumDatabase"));
        return false;
    }
    if (QFileInfo::exists(targetPath)) {
        MsgBox(QStringLiteral("アルバムのデータベースが既に存在します。") + QStringLiteral("\r\n") + targetPath,
               MB::OKOnly | MB::Critical, QStringLiteral("CreateAlbumDatabase"));
        return false;
    }
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    const auto failed = [&targetPath](int error) {
        MsgBox(QStringLiteral("アルバムのデータベースを作成できません。") + QStringLiteral("\r\n")
                   + (error != 0 ? platform::writeFailureMessage(targetPath, error) : targetPath),
               MB::OKOnly | MB::Critical, QStringLiteral("CreateAlbumDatabase"));
        return false;
    };
    // Copy to a new file beside it that takes its place when complete, so that a failed copy leaves no half
    // database.
    int error = 0;
    const QString partial = platform::newFileBeside(targetPath, &error);
    if (partial.isEmpty())
        return failed(error);
    if (!CopyFileSilent(nullptr, source, partial, durability)) {
        platform::discardFileBeside(partial);
        return failed(0);
    }
    QFile(partial).setPermissions(QFile(partial).permissions() | QFileDevice::WriteOwner);
    const QByteArray password = AlbumDatabasePassword();
    if (password != QByteArray(kDefaultAlbumDatabasePassword)) {
        // The template ships under the default password; a site that set its own gets the copy under that one.
        try {
            auto db = SqlDatabase::open(partial, QByteArray(kDefaultAlbumDatabasePassword), SqlDatabase::Mode::Exclusive);
            db->rekey(password);
        } catch (const DbError& e) {
            platform::discardFileBeside(partial);
            ShowDbError(QStringLiteral("CreateAlbumDatabase"), e, true);
            return false;
        }
    }
    return platform::placeFile(partial, targetPath, &error) || failed(error);
}

// ---- Connections ----------------------------------------------------------------------------------------------

QString InUseMessage(const QString& albumFilePath)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("アルバム") + crlf + crlf + QStringLiteral("『") + albumFilePath + QStringLiteral("』") + crlf
        + crlf + QStringLiteral("他のユーザーが使用中の為、開くことができません。");
}

QString PlaceInUseText(const QString& albumFilePath)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("アルバム") + crlf + crlf + QStringLiteral("『") + albumFilePath + QStringLiteral("』") + crlf
        + crlf + QStringLiteral("は、ほかのプログラムのウィンドウが開いているか書き込み中のため、書き込めません。");
}

QString DatabaseRefusalText(const QString& databasePath, int number)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString file = QStringLiteral("『") + databasePath + QStringLiteral("』");
    switch (number) {
    case kSqliteNotADatabase:
        return QStringLiteral("アルバムのデータベース") + crlf + file + crlf
            + QStringLiteral("を開けません。アルバムのデータベースではないか、パスワードが違います。");
    case kSqliteCorrupt:
        return QStringLiteral("アルバムのデータベース") + crlf + file + crlf
            + QStringLiteral("が壊れています。バックアップから復旧するか、サポートに連絡してください。");
    default:
        return QStringLiteral("アルバムのデータベース") + crlf + file + crlf + QStringLiteral("を開けません。");
    }
}

bool IsAlbumDatabase(SqlDatabase& db)
{
    for (const char* table : {"FOLDERT", "PHOTOT", "DRAFTT"}) {
        if (!db.hasTable(QLatin1String(table)))
            return false;
    }
    return true;
}

bool ConnectDB(const QString& path, DbHandle& database, const QString& albumFilePath)
{
    database.reset();
    if (!QFileInfo(path).isFile())
        return false;
    int refusal = 0;
    try {
        database = SqlDatabase::open(path, AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        // An empty file or a database of another program is refused before anything is written to it.
        if (IsAlbumDatabase(*database)) {
            registerExclusive(database);
            return true;
        }
        WriteDiagnosticLog(QStringLiteral(",[ConnectDB]") + path + QStringLiteral(": no album tables"));
        refusal = kSqliteNotADatabase;
    } catch (const DbError& e) {
        WriteDiagnosticLog(QStringLiteral(",[ConnectDB]") + path + QStringLiteral(": ") + e.description()
                           + QLatin1Char(':') + QString::number(e.number()));
        if (e.number() == DbErr::DatabaseRefused) {
            // Not the album's own file beneath its files handle: said as it is, naming the file.
            database.reset();
            MsgBox(e.description(), MB::OKOnly | MB::Exclamation, QStringLiteral("アルバムOPENエラー"));
            return false;
        }
        if (e.number() == DbErr::InUse || e.number() == DbErr::InUseByOther) {
            database.reset();
            MsgBox(InUseMessage(albumFilePath), MB::OKOnly | MB::Critical, QStringLiteral("アルバムOPENエラー"));
            return false;
        }
        refusal = e.number();
    }
    database.reset();
    // The engine's own words stay in the diagnostic log; the user is told what is wrong in ours.
    MsgBox(DatabaseRefusalText(path, refusal), MB::OKOnly | MB::Critical, QStringLiteral("アルバムOPENエラー"));
    return false;
}

bool IsConnectionTo(const SqlDatabase& connection, const QString& databasePath)
{
    const QFileInfo held(connection.path());
    const QFileInfo named(NativePath(databasePath));
    return held.fileName() == named.fileName() && sameFile(held.absolutePath()) == sameFile(named.absolutePath());
}

bool ConnectDBShared(const QString& path, DbHandle& database)
{
    database.reset();
    // The album's own connection first: it reads the file the open found, whatever stands at its name since (the name
    // itself is compared, never what a link put there leads to).
    for (const auto& held : exclusiveConnections()) {
        if (const DbHandle open = held.lock(); open && IsConnectionTo(*open, path)) {
            database = open;
            return true;
        }
    }
    if (!QFileInfo(path).isFile())
        return false;
    try {
        database = SqlDatabase::open(path, AlbumDatabasePassword(), SqlDatabase::Mode::Shared);
        return true;
    } catch (const DbError&) {
        database.reset();
        return false;
    }
}

// ---- Albums replaced whole -----------------------------------------------------------------------------------

bool AlbumReplacementLock::take(const QString& albumFilePath, const QString& databasePath)
{
    bool held = false;
    try {
        if (auto lock = SqlFileLock::take(NativePath(databasePath)))
            m_locks.push_back(std::move(lock));
    } catch (const DbError& e) {
        held = e.number() == DbErr::InUse || e.number() == DbErr::InUseByOther;
        if (!held)
            WriteDiagnosticLog(QStringLiteral(",[AlbumReplacementLock]") + databasePath + QStringLiteral(": ")
                               + e.description() + QLatin1Char(':') + QString::number(e.number()));
    }
    // Asked once the lock is held: another program's replacement of the album that has its files folder (and with it
    // the database it holds) out of the way, or its new folder in place before the album file, holds no lock on what
    // stands at the names now - its markers say it is under way.
    if (!held && !ReplacementUnderWay(QFileInfo(NativePath(databasePath)).absolutePath())) {
        m_asked << QDir::cleanPath(QFileInfo(NativePath(databasePath)).absoluteFilePath());
        return true;
    }
    m_locks.clear();
    m_asked.clear();
    m_inUse = albumFilePath;
    return false;
}

bool AlbumReplacementLock::asked(const QString& databasePath) const
{
    return m_asked.contains(QDir::cleanPath(QFileInfo(NativePath(databasePath)).absoluteFilePath()));
}

// ---- Standard error box ---------------------------------------------------------------------------------------

QString NetworkTroubleText()
{
    return QStringLiteral("ネットワーク環境が不安定な可能性があります｡") + QLatin1Char('\r')
        + QStringLiteral("この状態はアルバムが破損する原因となります｡システム管理者に確認して下さい｡");
}

QString DbErrorDescription(const AppError& error)
{
    const bool damaged = dynamic_cast<const DbError*>(&error)
        && (error.number() == kSqliteCorrupt || error.number() == kSqliteNotADatabase);
    if (!damaged)
        return error.description();
    WriteDiagnosticLog(QStringLiteral(",[AlbumDatabase]") + error.description() + QLatin1Char(':')
                       + QString::number(error.number()));
    return QStringLiteral("アルバムのデータベースが壊れています。");
}

void ShowDbError(const QString& routine, const AppError& error, bool critical)
{
    if (error.number() == 0)
        return;
    if (error.number() == DbErr::TableMissing) {
        MsgBox(NetworkTroubleText(), MB::OKOnly | MB::Critical, routine);
        return;
    }
    if (const auto* refused = dynamic_cast<const DbError*>(&error); refused && refused->refusal() != 0) {
        // Every write meets the refused side file until it is taken away: said once, not once per photo or row.
        static int told = 0;
        if (refused->refusal() == told)
            return;
        told = refused->refusal();
        MsgBox(error.description(), MB::OKOnly | MB::Critical, routine);
        return;
    }
    MsgBox(DbErrorDescription(error) + QLatin1Char(':') + QString::number(error.number()),
           MB::OKOnly | (critical ? MB::Critical : MB::Exclamation), routine);
}

// ---- Row helpers ----------------------------------------------------------------------------------------------

QString BuildWhere(SqlDatabase& db, const QString& table, const DbWhere& where, QVariantList& binds)
{
    if (where.isEmpty())
        return QString();
    QStringList parts;
    for (const DbCondition& c : where) {
        if (!c.value.isValid() || c.value.isNull()) {
            parts << db.columnRef(table, c.column)
                    + (c.op == DbOp::Ne ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
            continue;
        }
        const QString column = c.column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("rowid")
            : db.columnRef(table, c.column);
        parts << column + opText(c.op) + QLatin1Char('?');
        binds << c.value;
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QVariant ConvertForColumn(const QString& text, SqlColumnType type, const QString& column)
{
    if (type != SqlColumnType::Integer && type != SqlColumnType::Real)
        return text;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    if (type == SqlColumnType::Integer) {
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return n;
        // "1.0", "-1.00": a whole number written with decimals.
        // Checked before the conversion: a number outside the 64-bit range cannot be converted at all.
        const double d = t.toDouble(&ok);
        if (ok && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
    } else {
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
    }
    throw DbError(DbErr::TypeMismatch, QStringLiteral("データ型が一致しません。(") + column + QLatin1Char(')'));
}

void InsertRow(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs)
{
    // The statement text depends only on the table and the columns named: build it once per shape.
    QString key = QStringLiteral("INSERT:") + table;
    for (const FieldValuePair& p : pairs)
        key += QLatin1Char(':') + p.FieldName;
    const SqlShape* shape = db.shape(key);
    if (!shape) {
        SqlShape built;
        QStringList names;
        QStringList marks;
        for (const FieldValuePair& p : pairs) {
            QString realName;
            built.types << columnType(db, table, p.FieldName, &realName);
            built.columns << realName;
            names << SqlDatabase::quoteIdentifier(realName);
            marks << QStringLiteral("?");
        }
        const QString ref = db.tableRef(table);
        built.sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO ") + ref + QStringLiteral(" DEFAULT VALUES")
            : QStringLiteral("INSERT INTO ") + ref + QStringLiteral(" (") + names.join(QLatin1Char(','))
                + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        shape = &db.keepShape(key, std::move(built));
    }
    SqlStatement st = db.prepare(shape->sql);
    for (int i = 0; i < pairs.size(); ++i)
        st.bind(i + 1, ConvertForColumn(pairs[i].Value, shape->types[i], shape->columns[i]));
    st.run();
}

QString BuildSet(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs, QVariantList& binds)
{
    QStringList sets;
    for (const FieldValuePair& p : pairs) {
        QString realName;
        const SqlColumnType type = columnType(db, table, p.FieldName, &realName);
        sets << SqlDatabase::quoteIdentifier(realName) + QStringLiteral("=?");
        binds << ConvertForColumn(p.Value, type, realName);
    }
    return QStringLiteral(" SET ") + sets.join(QLatin1Char(','));
}

int UpdateRows(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs, const DbWhere& where)
{
    if (pairs.isEmpty())
        return 0;
    QVariantList values;
    const QString ref = db.tableRef(table);
    const QString set = BuildSet(db, table, pairs, values);
    return db.execute(QStringLiteral("UPDATE ") + ref + set + BuildWhere(db, table, where, values), values);
}

bool DBInsertData(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs)
{
    try {
        // One statement: the engine writes the row whole or not at all, on its own or inside a caller's
        // transaction, so no savepoint of its own is needed.
        InsertRow(db, table, pairs);
        return true;
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("DBInsertData"), e);
        return false;
    }
}

qint32 GetRecordCount(SqlDatabase& db, const QString& table, const DbWhere& where)
{
    try {
        QVariantList binds;
        const QString sql = QStringLiteral("SELECT COUNT(*) AS MAXROW FROM ") + db.tableRef(table)
            + BuildWhere(db, table, where, binds);
        return qint32(db.scalar(sql, binds).toLongLong());
    } catch (const DbError&) {
        return 0;
    }
}

std::optional<qint32> GreatestRowNumber(SqlDatabase& db, const QString& table, const DbWhere& where,
                                        const QString& column)
{
    QVariantList binds;
    const QString ref = db.columnRef(table, column);
    const QString from = QStringLiteral(" FROM ") + db.tableRef(table) + BuildWhere(db, table, where, binds);
    // The engine's largest value first (an index answers it): when that is a number of the rows, nothing the column
    // holds besides is greater - the engine orders every text and blob after the numbers.
    SqlStatement st = db.prepare(QStringLiteral("SELECT MAX(") + ref + QLatin1Char(')') + from);
    st.bindAll(binds);
    if (!st.next() || st.isNull(0))
        return std::nullopt;
    if (const std::optional<qint32> number = st.number(0))
        return number;
    // Something else is the largest (a text, a real, an integer beyond the program's numbers): every value is read
    // by the rule.
    st = db.prepare(QStringLiteral("SELECT ") + ref + from, false);
    st.bindAll(binds);
    std::optional<qint32> greatest;
    while (st.next()) {
        const std::optional<qint32> number = st.number(0);
        if (number && (!greatest || *number > *greatest))
            greatest = number;
    }
    return greatest;
}

qint32 GetMaxValue(SqlDatabase& db, const QString& table, const DbWhere& where, const QString& column)
{
    try {
        return GreatestRowNumber(db, table, where, column).value_or(0);
    } catch (const DbError&) {
        return 0;
    }
}

qint32 GetMaxNum(SqlDatabase& db, const QString& table, const QString& column, const DbWhere& where)
{
    return GetMaxValue(db, table, where, column);
}

bool LinkTable(SqlDatabase& db, const QString& otherPath, const QString& sourceTable, const QString& localName)
{
    try {
        db.attachTable(NativePath(otherPath), AlbumDatabasePassword(), sourceTable, localName);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void DeleteTableDef(SqlDatabase& db, const QString& localName)
{
    try {
        db.detachTable(localName);
    } catch (const DbError&) {
    }
}

// ---- Schema ---------------------------------------------------------------------------------------------------

QString AttributeColumnName(int n)
{
    return QStringLiteral("PCol") + QString::number(n);
}

QString IndexName(const QString& table, const QString& name)
{
    return table + QLatin1Char('_') + name;
}

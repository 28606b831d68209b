#pragma once
// The album database (module mdl_MDB): where an album's database file lies, the exclusive connection an open album
// holds to it (the album session owns it; every reader and writer of the album's rows is handed it), the standard
// error box of the database routines and the shared row helpers (insert a row from column/value pairs, count rows,
// take a maximum, link a table of another album).
//
// The database is an SQLCipher file "<album name>.db" in the album's files folder; a new album's database is a copy
// of "DBT/Template.db" of the program folder. Conditions of the counting helpers are typed (column, comparison,
// bound value): no caller passes query text.
#include "album/SqlEngine.h"
#include "common/FileFunctions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// The extension of album database files (the new-album template has it too).
inline const QString kAlbumDatabaseExtension = QStringLiteral(".db");
// The template's file name in the folder "DBT" of the program folder.
inline const QString kTemplateDatabaseName = QStringLiteral("Template") + kAlbumDatabaseExtension;
// The settings value (section "system") that holds the database password.
inline const QString kAlbumDatabasePasswordValue = QStringLiteral("AlbumDBKey");

// ---- Password and file locations -----------------------------------------------------------------------------

// The database password in force: the setting, or its default. Never log or show it.
QByteArray AlbumDatabasePassword();
// The files folder of an album file: the path without extension followed by ".Files", or "I.Files" for an album of
// the second kind.
QString AlbumFilesFolder(const QString& albumFilePath, bool isGeneralAlbum);
// The album's database: "<files folder>/<album name>.db". A stored path with "\" separators is accepted, and an
// existing file whose name differs only in case (an album copied from Windows) is found and returned.
QString AlbumDatabasePath(const QString& albumFilePath, bool isGeneralAlbum);
// GetAlbumDbPath: AlbumDatabasePath for an album file path; "" for a blank path.
QString GetAlbumDbPath(const QString& albumFilePath, bool isGeneralAlbum);
// The new-album template database of the program folder.
QString TemplateDatabasePath();
// Makes `targetPath` a new album database: a copy of the template under the password in force. False after a
// message when the template is missing or the copy fails; an existing file is never overwritten.
// With CopyDurability::Cached (common/FileFunctions.h) the copy is not forced to the disk (a database of a medium
// being built, put in place whole when done).
bool CreateAlbumDatabase(const QString& targetPath, CopyDurability durability = CopyDurability::Durable);

// ---- Connections ----------------------------------------------------------------------------------------------

// ConnectDB: opens the album database at `path` exclusively, read and write, into `database`. False without a
// message when no file is there; false after a message when another connection holds it (the in-use message naming
// `albumFilePath`, the album file the database belongs to) or when it is refused (DatabaseRefusalText: not an
// album database or a wrong password - an empty file and another program's database included -, damaged, or not
// to be opened; the engine's text and number go to the diagnostic log only). A refused file is not written to.
// Only one exclusive connection to a file exists at a time, in this process as in any other.
bool ConnectDB(const QString& path, DbHandle& database, const QString& albumFilePath = QString());
// Whether an open database has the tables of an album (FOLDERT, PHOTOT, DRAFTT).
bool IsAlbumDatabase(SqlDatabase& db);
// The engine's numbers of a file that is no database for the key given, and of a damaged one.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
// The refusal of the database `databasePath` in the program's words, by the engine's error number.
QString DatabaseRefusalText(const QString& databasePath, int number);
// ConnectDBShared: opens another album database for reading without the exclusive lock. For a database this process
// holds open exclusively (the open album's) it hands out that connection. False on any failure, without a message.
bool ConnectDBShared(const QString& path, DbHandle& database);
// Whether `connection` was opened for the database named `databasePath`: the same file name in the same folder (the
// folder as the file system resolves it: a link above is the user's way to it). The name itself is never followed,
// so that a link or another file put at it since the open does not make another database the connection's.
bool IsConnectionTo(const SqlDatabase& connection, const QString& databasePath);

// The in-use message for the album file `albumFilePath` (its open refused).
QString InUseMessage(const QString& albumFilePath);
// The refusal of a command that writes at the name `albumFilePath` (an album, a template, a medium, a mail's folder)
// while another program's window has the album there open or is writing there.
QString PlaceInUseText(const QString& albumFilePath);

// ---- Albums replaced whole -----------------------------------------------------------------------------------

// The locks a replacement of whole albums (a copy, a backup or an import put in the place of an album) holds on the
// albums it replaces, from before anything of the new one is made until it stands in their place: each album's
// database locked as the program that has the album open locks it (SqlFileLock), so that no program opens an old
// album meanwhile and loses it under its user. An album another program (or this one) has open is not replaced: the
// replacement is refused with the in-use message naming it (InUseMessage) before anything is made. Nothing of the
// albums is read or written for it.
class AlbumReplacementLock {
public:
    // Takes the lock of the album `albumFilePath` whose database is `databasePath`. An album without a database, or
    // whose database cannot be opened for writing (no program can have it open), has no lock to take. False when a
    // connection holds the database, or another program's replacement of the album is under way (its files folder
    // set aside, or its new one in place before its album file: ReplacementUnderWay): inUse() then names the album,
    // and no lock of this replacement is held.
    bool take(const QString& albumFilePath, const QString& databasePath);
    // The album a take found held ("" when none).
    const QString& inUse() const { return m_inUse; }
    // Whether a take asked for the database `databasePath` (held, or there was none to hold then).
    bool asked(const QString& databasePath) const;
    // Lets go of every album held: the replacement stands (the albums' files may go now, none held open).
    void release()
    {
        m_locks.clear();
        m_asked.clear();
    }

private:
    std::vector<std::unique_ptr<SqlFileLock>> m_locks;
    QStringList m_asked;
    QString m_inUse;
};

// ---- Standard error box ---------------------------------------------------------------------------------------

// Shows the standard error box of a database routine, titled with the routine's name: nothing for error 0; the
// two lines about an unstable network for a missing table (3078); a side file of the database refused
// (DbErr::SideFileRefused) in the program's words, with the critical icon, once for each refusal however many writes
// meet it; otherwise the description, a colon and the number with the exclamation icon, or with the critical icon
// when `critical`.
void ShowDbError(const QString& routine, const AppError& error, bool critical = false);
// The description of an engine error for a message: for a damaged database (or a page that does not decrypt) the
// program's own words, the engine's text going to the diagnostic log; otherwise the error's description.
QString DbErrorDescription(const AppError& error);
// The two lines of the network text.
QString NetworkTroubleText();

// ---- Row helpers ----------------------------------------------------------------------------------------------

// One column and its value for the row writers: flags as "-1"/"0", numbers in decimal, "" for an empty value.
struct FieldValuePair {
    QString FieldName;
    QString Value;
};
using FieldValuePairs = QList<FieldValuePair>;

// A typed condition: a column of the table (or "rowid"), a comparison and a bound value. A list of them must all
// hold; an empty list is every row.
enum class DbOp { Eq, Ne, Lt, Le, Gt, Ge };
struct DbCondition {
    QString column;
    DbOp op = DbOp::Eq;
    QVariant value;
};
using DbWhere = QList<DbCondition>;
inline DbCondition DbEq(const QString& column, const QVariant& value) { return {column, DbOp::Eq, value}; }
inline DbCondition DbGt(const QString& column, const QVariant& value) { return {column, DbOp::Gt, value}; }

// Builds " WHERE ..." for the conditions with placeholders, appending the values to `binds`; "" for no condition.
// Throws DbError when a column is not in the table.
QString BuildWhere(SqlDatabase& db, const QString& table, const DbWhere& where, QVariantList& binds);

// Writes one row from pairs into `table` (no transaction of its own). Each text is converted to the column's type:
// "" becomes NULL in a number column; a text that is not a number there fails with DbErr::TypeMismatch; an unknown
// column fails with DbErr::NoSuchColumn. Throws DbError.
void InsertRow(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs);
// Builds " SET col=?,..." for the pairs (values converted as InsertRow does), appending the values to `binds`.
QString BuildSet(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs, QVariantList& binds);
// Sets the pairs' columns on the rows that meet `where` (no transaction of its own); returns the rows changed.
int UpdateRows(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs, const DbWhere& where);
// The bound value for a pair's text in a column of `type` (see InsertRow).
QVariant ConvertForColumn(const QString& text, SqlColumnType type, const QString& column);

// DBInsertData: inserts one row as one atomic statement. False after the box titled "DBInsertData" (no partial
// row; a caller's transaction stays open for the caller to roll back or go on).
bool DBInsertData(SqlDatabase& db, const QString& table, const FieldValuePairs& pairs);
// GetRecordCount: the number of rows meeting the conditions; 0 on any error, without a message.
qint32 GetRecordCount(SqlDatabase& db, const QString& table, const DbWhere& where = {});
// The greatest number `column` holds among the rows meeting the conditions, each value read by the loader's rule
// (SqlStatement::number, RowNumber): the rows that hold a number are looked at, whatever else the column holds (a
// text, a real, a blob, NULL, an integer beyond the program's numbers); nullopt when none does. Throws DbError.
std::optional<qint32> GreatestRowNumber(SqlDatabase& db, const QString& table, const DbWhere& where,
                                        const QString& column);
// GetMaxValue: GreatestRowNumber, 0 when no row holds a number and on any error, without a message.
qint32 GetMaxValue(SqlDatabase& db, const QString& table, const DbWhere& where, const QString& column);
// GetMaxNum: GetMaxValue with the column before the conditions, the order of "SELECT MAX(column) FROM table" and
// its conditions.
qint32 GetMaxNum(SqlDatabase& db, const QString& table, const QString& column, const DbWhere& where = {});
// LinkTable: shows `sourceTable` of the database file `otherPath` as `localName` (such as "PHOTOT2"); the helpers
// above and SqlDatabase::tableRef() accept the local name. False on any error, without a message.
bool LinkTable(SqlDatabase& db, const QString& otherPath, const QString& sourceTable, const QString& localName);
// DeleteTableDef: removes the link of that name; nothing happens when there is none or the engine refuses.
void DeleteTableDef(SqlDatabase& db, const QString& localName);

// ---- Schema ---------------------------------------------------------------------------------------------------

// The schema version the program writes.
constexpr int kAlbumSchemaVersion = 2;
// Number of attribute columns PCol1 ... PCol40.
constexpr int kPhotoAttributeColumns = 40;
// Position of PCol1 in a PHOTOT row.
constexpr int kFirstAttributePosition = 7;
// "PCol" followed by n.
QString AttributeColumnName(int n);
// The engine's name of the index `name` of `table` (index names are per database in the engine, per table in the
// album's layout): table, "_", name.
QString IndexName(const QString& table, const QString& name);

#pragma once
// A small RAII layer over SQLCipher (the SQLite C API with page encryption) for the album databases: a connection
// opened exclusively or shared with the database password, prepared statements with bound parameters, nested
// transactions (savepoints) and linked tables of another database file (ATTACH under the link's name).
//
// Engine failures are thrown as DbError, carrying the error numbers the database routines test (in use, table
// missing, index exists) mapped from SQLite's result codes; other failures carry SQLite's own code and text.
// Text values never enter statement text: they are bound. Table and column names are checked against the schema
// before they are quoted into statement text.
#include "common/Errors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_file;
struct sqlite3_stmt;

// Error numbers of the album database engine that the program tests.
namespace DbErr {
constexpr int InUse = 3045;          // the file is held by another connection or process
constexpr int InUseByOther = 3704;   // a table is locked by another connection of this process
constexpr int TableMissing = 3078;   // a table or query of that name cannot be found
constexpr int IndexExists = 3375;    // an index of that name already exists
constexpr int TypeMismatch = 3421;   // a value cannot be converted to the column's type
constexpr int NoSuchColumn = 3265;   // a column of that name is not in the table
constexpr int LeftJournal = 776;     // a read-only connection met the journal of a writer that was killed (it must be
                                     // played back, which only a connection that may write can do)
constexpr int DatabaseRefused = 3052; // the database file of an album held open is not the album's own regular file
                                      // beneath its files handle (a link out, a FIFO, a device, a folder, or another
                                      // file put at its name): the open was refused, the description names it
constexpr int SideFileRefused = 3051; // a side file of the database (SqlSideFiles) is a link or not a regular file of
                                      // its own: the write that needed it was refused
} // namespace DbErr

class DbError : public AppError {
public:
    DbError(int number, const QString& description, int refusal = 0)
        : AppError(number, description)
        , m_refusal(refusal)
    {
    }
    // For SideFileRefused: which refusal it is, the same for every write that met the side file until an open of it
    // went through again (its message is shown once); 0 otherwise.
    int refusal() const { return m_refusal; }

private:
    int m_refusal = 0;
};

// The files the engine keeps beside the database file `databasePath` while it writes: its rollback journal, and the
// write-ahead log with its index for a database in that mode, by the names the engine gives them (beside the file a
// link at `databasePath` leads to). The engine opens them by name but never through a link, nor a file that has
// another name as well: the write fails then with SideFileRefused (SqlSideFileRefusalText). A caller that must not fail
// half-way looks at them first.
QStringList SqlSideFiles(const QString& databasePath);
// Why a write was refused at the side file `sideFile`, in the program's words, naming it.
QString SqlSideFileRefusalText(const QString& sideFile);
// Why the database file `databasePath` of an album is refused, by the error number of its open beneath the album's
// files handle (ELOOP: a link leading out of the files folder, or another file at its name than the one found there;
// EISDIR, ENODEV: no regular file, `mode` saying what stands there; ESTALE: the file open is no longer the one at its
// name, and nothing is written): "データベースファイル<path>はアルバムの外を指すリンクのため、開けません。",
// "データベースファイル<path>は通常のファイルではないため、開けません。(FIFO)" and so on.
QString DatabaseFileRefusalText(const QString& databasePath, int error, unsigned mode = 0);

// Declared type class of a column: what a text value is converted to when a row is written.
enum class SqlColumnType { Integer, Text, Real, Blob, Other };

struct SqlColumnInfo {
    QString name;
    SqlColumnType type = SqlColumnType::Other;
};

class SqlDatabase;

// A statement text built from the schema (such as an insert of certain columns) with the types of its parameters,
// kept by the database under a key of the caller's until the schema changes.
struct SqlShape {
    QString sql;
    QList<SqlColumnType> types;
    QStringList columns;
};

// A number of the album's rows as the program holds it (the database's Long, 32 bits): an integer as stored that fits.
// NULL, text, a real and an integer outside that range are no number - never one cut to fit, which would take the
// row for another (2^32 + 2 for 2) or write back a number the row does not hold.
std::optional<qint32> RowNumber(const QVariant& value);
// The same for a value the engine holds as an integer.
std::optional<qint32> RowNumberOf(qint64 stored);

// A prepared statement. Parameters are 1-based; columns 0-based. Move-only.
class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement();

    // Binds one parameter: a null QVariant binds NULL; integral and boolean values bind integers; doubles bind
    // reals; everything else binds its text.
    SqlStatement& bind(int index, const QVariant& value);
    // Binds the values to parameters 1, 2, ... in order.
    SqlStatement& bindAll(const QVariantList& values);

    // Steps to the next row: true while there is one, false at the end.
    bool next();
    // Runs a statement that yields no rows (or ignores them) to its end.
    void run();
    // Back to the start with the bindings kept (clearBindings() drops them).
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    // The position of a column of the result by name (case-insensitive, as the engine's names are); -1 when absent.
    int columnIndex(const QString& name) const;
    bool isNull(int column) const;
    // The value of the current row: an invalid QVariant for NULL, qint64, double, QString or QByteArray.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    // The value as text ("" for NULL) and as a number (0 for NULL or text that is not a number).
    QString text(int column) const;
    QString text(const QString& name) const;
    qint64 integer(int column) const;
    qint64 integer(const QString& name) const;
    // The value as the engine's UTF-8 text, valid until the row changes: a null view for NULL. Lets a reader that
    // meets the same texts again and again look them up without making a string of each.
    QByteArrayView utf8(int column) const;
    // Whether the value is an integer as stored (not text, real or NULL).
    bool isInteger(int column) const;
    // The value as a number of the album's rows (a folder, photo or drawing number, a parent, a position): see
    // RowNumber below. Every read of such a number from a row goes through one of the two.
    std::optional<qint32> number(int column) const;
    std::optional<qint32> number(const QString& name) const;
    // Whether the value is one but no number of the rows (number): a text, a real, a blob, an integer beyond the range.
    bool holdsOtherThanNumber(int column) const;

    bool isValid() const { return m_stmt != nullptr; }

private:
    friend class SqlDatabase;
    SqlStatement(SqlDatabase* db, sqlite3_stmt* stmt, QString cacheKey);
    void release();
    int checkedColumn(const QString& name) const;

    SqlDatabase* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_cacheKey; // non-empty: the statement goes back to the database's cache when done
    mutable QHash<QString, int> m_columnIndex;
};

// One open database file. Not copyable; handed around as a shared handle (DbHandle) so that a second reader of the
// open album reuses the album's own connection.
class SqlDatabase {
public:
    enum class Mode {
        Exclusive, // read and write; no other connection of any process can open the file while this one is open,
                   // nor take it between this one's first look at the file and its lock
        Shared,    // read and write; normal locking, waits for nobody (another holder makes statements fail)
        Create,    // makes a new file (or opens an existing one) exclusively; the build's template tool
    };

    // Opens the file with the key (the database password). Throws DbError: InUse when another connection holds the
    // file; SQLite's code for a missing or empty file (except in Create mode), a wrong key or a damaged file. An
    // open that holds the file alone rolls back a hot journal a killed connection left and removes a cold one.
    static std::unique_ptr<SqlDatabase> open(const QString& path, const QByteArray& key, Mode mode);
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    QString path() const { return m_path; }
    Mode mode() const { return m_mode; }

    // Runs statement text without parameters (several statements separated by ";" are allowed).
    void exec(const QString& sql);
    // Prepares one statement; with `cached` the compiled statement is kept for the next prepare of the same text.
    SqlStatement prepare(const QString& sql, bool cached = true);
    // Prepares, binds the values in order and runs the statement; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // Rows changed by the last statement.
    int changes() const;
    // A mark of what has happened to the connection's data: two equal marks mean that between them nothing was
    // written through it (a row inserted, changed or deleted, a schema changed), nothing was rolled back and no
    // statement failed. A connection opened later never gives a mark of an earlier one. Writes of other
    // connections are not seen.
    struct ChangeMark {
        quint64 connection = 0;
        qint64 rows = 0;
        quint64 events = 0; // rollbacks, schema changes, failures
        bool operator==(const ChangeMark&) const = default;
    };
    ChangeMark changeMark() const;
    qint64 lastInsertRowId() const;
    // How many SqlTransactions are open on the connection (nested ones are savepoints; 1 = a commit reaches the
    // disk).
    int transactionDepth() const { return m_savepointDepth; }
    bool inTransaction() const;

    // The tables of the main database (views and links excluded).
    QStringList tables();
    bool hasTable(const QString& name);
    // The columns of a table of the main database or of a link, in table order; empty when there is none.
    QList<SqlColumnInfo> columns(const QString& table);
    bool hasColumn(const QString& table, const QString& column);
    // The column of that name (case-insensitive) of a table or link; nullptr when there is none. The pointer is valid
    // until the schema changes.
    const SqlColumnInfo* findColumn(const QString& table, const QString& column);
    // A shape kept under `key`, nullptr when none (or the schema changed since).
    const SqlShape* shape(const QString& key) const;
    const SqlShape& keepShape(const QString& key, SqlShape shape);
    // Forget the cached column lists (after DDL).
    void invalidateSchema();

    // The quoted reference to a table for statement text: the main database's table, or a link's source table
    // qualified by the link. Throws DbError(TableMissing) for a name that is neither.
    QString tableRef(const QString& table);
    // The quoted name of a column of `table`; throws DbError(NoSuchColumn) when the table has no such column.
    QString columnRef(const QString& table, const QString& column);

    // Links `sourceTable` of the database file `path` (opened with `key`) under the name `localName`. Throws on
    // any failure, also when a link or table of that name exists already.
    void attachTable(const QString& path, const QByteArray& key, const QString& sourceTable, const QString& localName);
    // Links several tables of one database file with one attachment (the key is derived once): each pair is a
    // source table and its local name; a `path` beginning with "file:" is the engine's file name with options (read
    // only: "file:" + the escaped absolute path + "?mode=ro"). Without `synced` the attached file's writes are not
    // forced to the disk at each commit (a file built to be put in place whole). Throws; nothing stays linked then.
    void attachTables(const QString& path, const QByteArray& key, const QList<QPair<QString, QString>>& tables,
                      bool synced = true);
    // Removes the link of that name (the attachment goes with the last link of it); a name that is not a link is
    // left alone. Throws when the engine refuses.
    void detachTable(const QString& localName);
    bool isLink(const QString& name) const { return m_links.contains(name.toUpper()); }

    // Changes the key of the open database (PRAGMA rekey).
    void rekey(const QByteArray& key);
    // Writes a copy of the database as it stands to the new file `path` under `key`, through this connection: the
    // connection stays open and keeps its lock (a copy of the file would need the file closed). With `durable` false
    // its bytes are not forced to the disk (the caller forces them before the copy counts, with the rest of what it
    // makes). Throws DbError; a failed copy leaves no file.
    void copyTo(const QString& path, const QByteArray& key, bool durable = true);

    // The DbError for the connection's last failure.
    DbError lastError(int rc) const;

    // Quotes an identifier ("a""b").
    static QString quoteIdentifier(const QString& name);

private:
    friend class SqlStatement;
    friend class SqlTransaction;
    SqlDatabase() = default;
    void returnToCache(const QString& key, sqlite3_stmt* stmt);
    void clearCache();

    struct Link {
        QString schema;      // the attached database's schema name
        QString sourceTable; // the table shown under the link's name
    };

    sqlite3* m_db = nullptr;
    int m_fileDescriptor = -1; // the engine's descriptor of the database file, where the open saw it (an album's)
    QString m_path;
    Mode m_mode = Mode::Shared;
    QByteArray m_keyDigest; // of the key the file is read under
    QHash<QString, sqlite3_stmt*> m_cache;
    struct TableInfo {
        QList<SqlColumnInfo> columns;
        QHash<QString, int> byName; // upper-case column name -> position
    };
    const TableInfo* tableInfo(const QString& table);

    QHash<QString, TableInfo> m_columns;           // upper-case table name -> columns
    QStringList m_tables;                          // the main database's tables, read once per schema
    QHash<QString, SqlShape> m_shapes;
    QHash<QString, Link> m_links;                  // upper-case local name -> link
    int m_savepointDepth = 0;
    int m_linkSerial = 0;
    quint64 m_serial = 0;         // of this connection among those the process opened
    mutable quint64 m_events = 0; // see ChangeMark
};

// A shared handle of an open database.
using DbHandle = std::shared_ptr<SqlDatabase>;

// The lock a connection that holds a database file alone has on it (SqlDatabase::Mode::Exclusive), taken without
// opening the file as a database: nothing is read or written, no key is needed. While it is held no connection of
// any process, this one's included, opens the file; it cannot be taken while a connection holds the file.
class SqlFileLock {
public:
    // Takes the lock of the database file `path`; null when no regular file is there. Throws DbError: InUse when a
    // connection holds the file, the engine's code when the file cannot be opened or locked for writing.
    static std::unique_ptr<SqlFileLock> take(const QString& path);
    ~SqlFileLock();
    SqlFileLock(const SqlFileLock&) = delete;
    SqlFileLock& operator=(const SqlFileLock&) = delete;

private:
    SqlFileLock() = default;
    QByteArray m_name;              // the engine keeps this name while the file is open
    sqlite3_file* m_file = nullptr; // the engine's open file (its methods null until opened)
};

// A transaction that rolls back unless committed. Nested transactions on one connection become savepoints, so an
// inner rollback undoes only its own part and an outer rollback undoes everything.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlDatabase& db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    SqlDatabase& m_db;
    QString m_name;
    bool m_active = false;
};

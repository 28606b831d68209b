#include "album/SqlEngine.h"

#include "common/AlbumFiles.h"
#include "common/StringFunctions.h"
#include "platform/FaultPoints.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What tells two keys apart without keeping either.
QByteArray keyDigest(const QByteArray& key)
{
    return QCryptographicHash::hash(key, QCryptographicHash::Sha256);
}

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The engine's number for a SQLite failure: the numbers the program tests where they apply, else SQLite's code.
int mapError(int rc, const QString& message)
{
    if (rc == SQLITE_READONLY_ROLLBACK)
        return DbErr::LeftJournal;
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY)
        return DbErr::InUse;
    if (primary == SQLITE_LOCKED)
        return DbErr::InUseByOther;
    if (message.startsWith(QLatin1String("no such table")))
        return DbErr::TableMissing;
    if (message.startsWith(QLatin1String("no such column")) || message.contains(QLatin1String("has no column named")))
        return DbErr::NoSuchColumn;
    if (message.startsWith(QLatin1String("index ")) && message.endsWith(QLatin1String("already exists")))
        return DbErr::IndexExists;
    return primary == 0 ? SQLITE_ERROR : primary;
}

QString describe(int number, const QString& message)
{
    switch (number) {
    case DbErr::InUse:
    case DbErr::InUseByOther:
        return QStringLiteral("ファイルは既に使用されています。");
    case DbErr::LeftJournal:
        return QStringLiteral("データベースが正しく閉じられていません。アルバムを一度開くと修復されます。");
    default:
        return message;
    }
}

SqlColumnType typeOf(const QString& declared)
{
    // SQLite's affinity rules (the order matters).
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return SqlColumnType::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return SqlColumnType::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return SqlColumnType::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return SqlColumnType::Real;
    return SqlColumnType::Other;
}

// What the engine appends to the database file's name for its side files (SqlSideFiles).
constexpr const char* kSideFileSuffixes[] = {"-journal", "-wal", "-shm"};

bool isSideFileName(const char* name)
{
    const std::size_t length = std::strlen(name);
    return std::any_of(std::begin(kSideFileSuffixes), std::end(kSideFileSuffixes), [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        return length > n && std::memcmp(name + length - n, suffix, n) == 0;
    });
}

// The engine's own open of a file by name (its default file layer lets the call be replaced).
sqlite3_syscall_ptr g_engineOpen = nullptr;

// The side file the engine was last refused, until an open of it goes through again. Each new refusal counts as a
// new one, so that its message is shown once, not once per write that meets it.
struct SideFileRefusal {
    std::mutex mutex;
    QByteArray name;
    int serial = 0;
};
SideFileRefusal& sideFileRefusal()
{
    static SideFileRefusal refusal;
    return refusal;
}

void noteSideFile(const char* name, bool refused)
{
    SideFileRefusal& r = sideFileRefusal();
    const std::lock_guard<std::mutex> hold(r.mutex);
    if (refused && r.name != name) {
        r.name = name;
        ++r.serial;
    } else if (!refused && r.name == name) {
        r.name.clear();
    }
}

// The engine makes and opens its side files by name: a link put there would have the journal written into the file
// it leads to, or made where a dangling one points, and a second name of a file elsewhere (a hard link) would have
// that file written. They are opened here without following a link, and what was opened must be a regular file of
// this one name; otherwise the open is refused (ELOOP), the write fails and the refusal is noted for its message.
// (The super-journal of a transaction over several files is made anew, never through a link.)
// The file the engine must open for the database of an album held open (SqlDatabase::open): the one found beneath
// the album's files handle, by its device and inode. Set on the opening thread around the engine's open only.
struct ExpectedDatabaseFile {
    QByteArray name; // the engine's name of the database file
    dev_t device = 0;
    ino_t inode = 0;
    bool met = false;     // the engine opened that name and found that file
    bool refused = false; // the engine opened that name and found another file there, or no regular file
    int fd = -1;          // the engine's descriptor of that file (met)
};
thread_local ExpectedDatabaseFile* t_expectedDatabase = nullptr;

// The engine's open of the expected database file: without waiting (a FIFO or a device put at the name meanwhile is
// not waited on) and kept only when it is the very file found beneath the handle; otherwise refused with ELOOP.
int openExpectedDatabase(const char* name, int flags, int mode)
{
    const auto engineOpen = reinterpret_cast<int (*)(const char*, int, int)>(g_engineOpen);
    ExpectedDatabaseFile& expected = *t_expectedDatabase;
    const int fd = engineOpen(name, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0)
        return fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == expected.device && st.st_ino == expected.inode) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status != -1 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != -1) {
            expected.met = true;
            expected.fd = fd;
            return fd;
        }
    }
    ::close(fd);
    expected.refused = true;
    errno = ELOOP;
    return -1;
}

// The engine's own removal of a file by name (its side files, once a transaction is done).
sqlite3_syscall_ptr g_engineUnlink = nullptr;

// The folder of the side file `name` of a database of an album held open, opened beneath the album's files handle
// (never leaving the files folder, whatever was put at its name or at a folder on the way since the open), with the
// side file's own name in `last`. -1 with errno set when it cannot be reached; -2 when no album holds the file (the
// engine goes by its name).
int heldSideFileFolder(const char* name, QByteArray& last)
{
    const QString path = QFile::decodeName(name);
    const std::shared_ptr<const AlbumFiles> files = AlbumFiles::heldFor(path);
    const std::optional<QString> inside = files ? files->nameOf(path) : std::nullopt;
    if (!inside || inside->isEmpty())
        return -2;
    const qsizetype slash = inside->lastIndexOf(QLatin1Char('/'));
    last = QFile::encodeName(slash >= 0 ? inside->mid(slash + 1) : *inside);
    int why = 0;
    const int folder =
        files->openBeneath(slash >= 0 ? inside->left(slash) : QString(), O_PATH | O_DIRECTORY | O_CLOEXEC, &why);
    if (folder < 0)
        errno = why;
    return folder;
}

// Removes a side file: of an album held open beneath its files handle, never through a folder exchanged for a link
// since the open.
int unlinkSideFilesBeneath(const char* name)
{
    const auto engineUnlink = reinterpret_cast<int (*)(const char*)>(g_engineUnlink);
    if (!name || !isSideFileName(name))
        return engineUnlink(name);
    QByteArray last;
    const int folder = heldSideFileFolder(name, last);
    if (folder == -2)
        return engineUnlink(name);
    if (folder < 0)
        return -1;
    const int done = ::unlinkat(folder, last.constData(), 0);
    const int number = errno;
    ::close(folder);
    errno = number;
    return done;
}

// The device the engine reads the seed of its random numbers from.
constexpr const char* kRandomSource = "/dev/urandom";

// Any other file the engine opens by name (a database no album holds, a copy it is making, the folder of a file on an
// engine without its own folder open): never waiting on what stands there. A FIFO, a device or a socket put at the
// name is refused (ENXIO) at once; a regular file or a folder (and the engine's source of random numbers) is handed
// on as the engine asked for it.
int openWithoutWaiting(const char* name, int flags, int mode)
{
    const auto engineOpen = reinterpret_cast<int (*)(const char*, int, int)>(g_engineOpen);
    const int fd = engineOpen(name, flags | O_NONBLOCK, mode);
    if (fd < 0 || (flags & O_NONBLOCK) != 0)
        return fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0
        && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)
            || (S_ISCHR(st.st_mode) && name && std::strcmp(name, kRandomSource) == 0))) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status != -1 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != -1)
            return fd;
    }
    ::close(fd);
    errno = ENXIO;
    return -1;
}

int openSideFilesUnfollowed(const char* name, int flags, int mode)
{
    const auto engineOpen = reinterpret_cast<int (*)(const char*, int, int)>(g_engineOpen);
    if (name && t_expectedDatabase && t_expectedDatabase->name == name)
        return openExpectedDatabase(name, flags, mode);
    if (!name || !isSideFileName(name))
        return openWithoutWaiting(name, flags, mode);
    // A side file of an album held open is made and opened beneath the album's files handle.
    int fd = -1;
    QByteArray last;
    if (const int folder = heldSideFileFolder(name, last); folder == -2) {
        fd = engineOpen(name, flags | O_NOFOLLOW, mode);
    } else if (folder >= 0) {
        do {
            fd = ::openat(folder, last.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        const int number = errno;
        ::close(folder);
        errno = number;
    }
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == EISDIR)
            noteSideFile(name, true);
        errno = error;
        return fd;
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        noteSideFile(name, false);
        return fd;
    }
    ::close(fd);
    noteSideFile(name, true);
    errno = ELOOP;
    return -1;
}

// Opens the folder of the file `name` for the engine's flush of it: of an album held open, the folder beneath the
// album's files handle (the files folder the album holds, whatever was put at its name since the open); any other
// by its name, never through a link at it, and never waiting (a FIFO or anything but a folder there is refused at
// once, ENOTDIR). SQLITE_CANTOPEN when it cannot be opened: the engine then goes on without that flush, as it does
// where a file system has no folders to open.
int openFolderToFlush(const char* name, int* out)
{
    *out = -1;
    if (!name)
        return SQLITE_CANTOPEN;
    int fd = -1;
    QByteArray last;
    // What stands there is looked at first without being opened (O_PATH), and opened only as a folder.
    if (const int held = heldSideFileFolder(name, last); held >= 0) {
        // The folder was reached beneath the handle without being opened: it is opened itself now, as a folder.
        fd = platform::openLookedAt(held, O_RDONLY | O_NONBLOCK, true);
        ::close(held);
    } else if (held == -2) {
        QByteArray folder(name);
        const qsizetype slash = folder.lastIndexOf('/');
        folder = slash > 0 ? folder.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
        fd = platform::openUnfollowedLookedAt(folder, O_RDONLY | O_NONBLOCK, true);
    }
    if (fd < 0)
        return SQLITE_CANTOPEN;
    *out = fd;
    return SQLITE_OK;
}

// The side file of one of `databaseFiles` (the engine's names) whose open was refused, and which refusal it is;
// nothing when none is refused now.
std::optional<std::pair<QByteArray, int>> refusedSideFile(const QList<QByteArray>& databaseFiles)
{
    SideFileRefusal& r = sideFileRefusal();
    const std::lock_guard<std::mutex> hold(r.mutex);
    if (r.name.isEmpty())
        return std::nullopt;
    for (const QByteArray& file : databaseFiles)
        for (const char* suffix : kSideFileSuffixes)
            if (r.name == file + suffix)
                return std::make_pair(r.name, r.serial);
    return std::nullopt;
}

// Installs openSideFilesUnfollowed, openFolderToFlush and unlinkSideFilesBeneath once, before the first database is
// opened.
void guardSideFileOpens()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        g_engineOpen = vfs->xGetSystemCall(vfs, "open");
        if (g_engineOpen
            && vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openSideFilesUnfollowed))
                != SQLITE_OK)
            g_engineOpen = nullptr;
        // The engine's own open of a file's folder (for the flush after it made or removed a file there) is replaced
        // whole: nothing is handed on to it.
        if (vfs->xGetSystemCall(vfs, "openDirectory"))
            vfs->xSetSystemCall(vfs, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&openFolderToFlush));
        g_engineUnlink = vfs->xGetSystemCall(vfs, "unlink");
        if (g_engineUnlink
            && vfs->xSetSystemCall(vfs, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&unlinkSideFilesBeneath))
                != SQLITE_OK)
            g_engineUnlink = nullptr;
    });
}

// The name the engine really gives the database file `path`: its absolute name, a link at it followed to the file it
// leads to (the engine keeps its side files beside that file).
QByteArray engineFileName(const QString& path)
{
    const QByteArray absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || !vfs->xFullPathname)
        return absolute;
    QByteArray full(vfs->mxPathname + 1, '\0');
    if (vfs->xFullPathname(vfs, absolute.constData(), int(full.size()), full.data()) != SQLITE_OK)
        return absolute;
    return QByteArray(full.constData());
}

} // namespace

QString SqlSideFileRefusalText(const QString& sideFile)
{
    return QStringLiteral("データベースの作業ファイル") + VisibleName(sideFile)
        + QStringLiteral("がリンクか通常のファイルではないため、アルバムに書き込めません。");
}

QString DatabaseFileRefusalText(const QString& databasePath, int error, unsigned mode)
{
    const QString file = QStringLiteral("データベースファイル") + databasePath;
    switch (error) {
    case ELOOP: return file + QStringLiteral("はアルバムの外を指すリンクのため、開けません。");
    case ESTALE: return file + QStringLiteral("はアルバムを開いた後にほかのものに置き換えられたため、書き込みません。");
    case EISDIR:
    case ENODEV: return file + QStringLiteral("は通常のファイルではないため、開けません。") + KindOfModeNoted(mode);
    default:
        return file + QStringLiteral("を開けません。(") + QString::fromLocal8Bit(::strerror(error)) + QLatin1Char(')');
    }
}

QStringList SqlSideFiles(const QString& databasePath)
{
    QStringList files;
    const QString file = QFile::decodeName(engineFileName(databasePath));
    for (const char* suffix : kSideFileSuffixes)
        files << file + QLatin1String(suffix);
    return files;
}

// ---- SqlStatement ---------------------------------------------------------------------------------------------

SqlStatement::SqlStatement(SqlDatabase* db, sqlite3_stmt* stmt, QString cacheKey)
    : m_db(db)
    , m_stmt(stmt)
    , m_cacheKey(std::move(cacheKey))
{
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_cacheKey(std::move(other.m_cacheKey))
    , m_columnIndex(std::move(other.m_columnIndex))
{
    other.m_db = nullptr;
    other.m_stmt = nullptr;
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_cacheKey = std::move(other.m_cacheKey);
        m_columnIndex = std::move(other.m_columnIndex);
        other.m_db = nullptr;
        other.m_stmt = nullptr;
    }
    return *this;
}

SqlStatement::~SqlStatement()
{
    release();
}

void SqlStatement::release()
{
    if (!m_stmt)
        return;
    if (m_db && !m_cacheKey.isEmpty()) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_db->returnToCache(m_cacheKey, m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
    m_db = nullptr;
}

SqlStatement& SqlStatement::bind(int index, const QVariant& value)
{
    int rc;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Half of a surrogate pair alone has no UTF-8 form, and the encoder would write it as "?", a character
            // like any other that no one would notice; it is stored as U+FFFD, the replacement character, which
            // the delivery check and every code page 932 writer name.
            const QByteArray text = ReplaceLoneSurrogates(value.toString()).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw m_db->lastError(rc);
    return *this;
}

SqlStatement& SqlStatement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool SqlStatement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const DbError error = m_db->lastError(rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void SqlStatement::run()
{
    while (next()) {
    }
}

void SqlStatement::reset()
{
    sqlite3_reset(m_stmt);
}

void SqlStatement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqlStatement::columnName(int column) const
{
    return fromUtf8(sqlite3_column_name(m_stmt, column));
}

int SqlStatement::columnIndex(const QString& name) const
{
    if (m_columnIndex.isEmpty()) {
        const int n = columnCount();
        for (int i = 0; i < n; ++i) {
            const QString key = columnName(i).toUpper();
            if (!m_columnIndex.contains(key))
                m_columnIndex.insert(key, i);
        }
    }
    return m_columnIndex.value(name.toUpper(), -1);
}

int SqlStatement::checkedColumn(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(DbErr::NoSuchColumn, QStringLiteral("no such column: ") + name);
    return i;
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant SqlStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(m_stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column)));
    }
    default: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)));
    }
    }
}

QVariant SqlStatement::value(const QString& name) const
{
    return value(checkedColumn(name));
}

QString SqlStatement::text(int column) const
{
    if (isNull(column))
        return QString();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView SqlStatement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!data) {
        // NULL, or no memory for the conversion
        if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
            return {};
        throw DbError(SQLITE_NOMEM, QStringLiteral("out of memory"));
    }
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

bool SqlStatement::isInteger(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

QString SqlStatement::text(const QString& name) const
{
    return text(checkedColumn(name));
}

std::optional<qint32> SqlStatement::number(int column) const
{
    if (sqlite3_column_type(m_stmt, column) != SQLITE_INTEGER)
        return std::nullopt;
    return RowNumberOf(sqlite3_column_int64(m_stmt, column));
}

bool SqlStatement::holdsOtherThanNumber(int column) const
{
    // The value itself is asked once (each question of the statement takes the connection's lock).
    sqlite3_value* value = sqlite3_column_value(m_stmt, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return !RowNumberOf(sqlite3_value_int64(value));
    default:
        return true;
    }
}

std::optional<qint32> SqlStatement::number(const QString& name) const
{
    return number(checkedColumn(name));
}

std::optional<qint32> RowNumberOf(qint64 stored)
{
    if (stored < std::numeric_limits<qint32>::min() || stored > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(stored);
}

std::optional<qint32> RowNumber(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::LongLong && value.metaType().id() != QMetaType::Int)
        return std::nullopt;
    return RowNumberOf(value.toLongLong());
}

qint64 SqlStatement::integer(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_FLOAT:
        return qint64(sqlite3_column_double(m_stmt, column));
    default: {
        bool ok = false;
        const qint64 n = text(column).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    }
}

qint64 SqlStatement::integer(const QString& name) const
{
    return integer(checkedColumn(name));
}

// ---- SqlDatabase ----------------------------------------------------------------------------------------------

namespace {

// How long an open waits for another open in the same folder to take its lock (a normal open takes a fraction of a
// second).
constexpr int kOpenGateWaitMsecs = 10000;

// The open's gate: a lock on the folder of the database file, held from before the engine's first look at the file
// until the engine holds its own lock. The engine's locks come one after the other (a read lock for its first look,
// then the write lock, with the key's derivation between); an opener that holds the gate from before its first look
// has no other opener slip in between, and one that waited for the gate finds the file taken and is refused. The
// folder is locked, not the file: closing a descriptor of the file would drop the engine's locks on it in this
// process. Returns the descriptor holding the gate, -1 when none could be taken (the open goes on without it).
int takeOpenGate(const QString& path, bool alone)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > kOpenGateWaitMsecs) {
            ::close(fd);
            return -1;
        }
        QThread::msleep(5);
    }
    return fd;
}

// Lets go of the gate.
struct OpenGate {
    int fd = -1;
    ~OpenGate()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Removes the rollback journal a killed connection left beside the database, once this connection holds the file
// alone. The engine plays a hot journal back at its first read and then keeps it, emptied, for its own next
// transaction; a journal that was not hot (the zeroed or empty journal of a connection that held the file alone and
// was killed) it neither uses nor removes. Either way nobody else can be writing it now. The engine lets go of its
// journal when the journal mode is "off" for a moment (nothing is written meanwhile); the journal, no regular file
// aside, is then deleted here, and the engine makes a new one for its next transaction.
void removeLeftJournal(SqlDatabase& database, sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file || !sqlite3_get_autocommit(db))
        return;
    const QByteArray journal = QByteArray(file) + "-journal";
    struct stat st{};
    if (::lstat(journal.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    try {
        database.exec(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA journal_mode = DELETE"));
    } catch (const DbError&) {
        return; // the album opens all the same; the journal stays for another open
    }
    sqlite3_file* open = nullptr;
    if (::lstat(journal.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &open) == SQLITE_OK && open
        && !open->pMethods) {
        if (g_engineUnlink)
            unlinkSideFilesBeneath(journal.constData());
        else
            ::unlink(journal.constData());
    }
}

} // namespace

namespace {

// The database file `path` of an album held open, looked at beneath the album's files handle before the engine
// opens it: nothing when no album holds it; else the file found there (a link inside the files folder followed),
// refused (DatabaseRefused, naming it) when it leads out of the folder or is no regular file. Never waits.
std::optional<ExpectedDatabaseFile> databaseBeneathHandle(const QString& path)
{
    const std::shared_ptr<const AlbumFiles> files = AlbumFiles::heldFor(path);
    const std::optional<QString> name = files ? files->nameOf(path) : std::nullopt;
    if (!name)
        return std::nullopt;
    // Looked at through a descriptor that opens nothing (O_PATH): a FIFO is not waited on, and the closing drops none
    // of the engine's locks on the file in this process (as closing a descriptor of the file itself would).
    int error = 0;
    const int fd = files->openBeneath(*name, O_PATH | O_CLOEXEC, &error);
    struct stat st {};
    const bool looked = fd >= 0 && ::fstat(fd, &st) == 0;
    if (fd >= 0)
        ::close(fd);
    if (fd < 0 && error != ENOENT && error != ENOTDIR)
        throw DbError(DbErr::DatabaseRefused, DatabaseFileRefusalText(path, error));
    if (!looked)
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("unable to open database file"));
    if (!S_ISREG(st.st_mode))
        throw DbError(DbErr::DatabaseRefused,
                      DatabaseFileRefusalText(path, S_ISDIR(st.st_mode) ? EISDIR : ENODEV, unsigned(st.st_mode)));
    ExpectedDatabaseFile expected;
    expected.name = engineFileName(path);
    expected.device = st.st_dev;
    expected.inode = st.st_ino;
    return expected;
}

} // namespace

std::unique_ptr<SqlDatabase> SqlDatabase::open(const QString& path, const QByteArray& key, Mode mode)
{
    // A database of an album held open: the file beneath the album's files handle, and the engine's open must find
    // that very file at its name (a link out, a FIFO or another file put there meanwhile is refused, naming it).
    std::optional<ExpectedDatabaseFile> expected = mode == Mode::Create ? std::nullopt : databaseBeneathHandle(path);
    if (mode != Mode::Create && !QFileInfo(path).isFile())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("unable to open database file"));
    // An empty file would be taken for a new database and written to: it is no database of ours.
    if (mode != Mode::Create && QFileInfo(path).size() == 0)
        throw DbError(SQLITE_NOTADB, QStringLiteral("file is empty, not a database"));

    guardSideFileOpens();
    std::unique_ptr<SqlDatabase> db(new SqlDatabase);
    static std::atomic<quint64> opened{0};
    db->m_serial = ++opened;
    db->m_path = path;
    db->m_mode = mode;
    // The gate first, before the engine's first look at the file: of two openers racing for one album, the one that
    // looked first keeps it.
    const OpenGate gate{takeOpenGate(path, mode != Mode::Shared)};
    // File names with options are taken where asked for (a read-only attachment); the path opened here is always
    // absolute and never taken for one.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray nativePath = QFileInfo(path).absoluteFilePath().toUtf8();
    t_expectedDatabase = expected ? &*expected : nullptr;
    int rc = sqlite3_open_v2(nativePath.constData(), &db->m_db, flags, nullptr);
    t_expectedDatabase = nullptr;
    if (expected && expected->refused)
        throw DbError(DbErr::DatabaseRefused, DatabaseFileRefusalText(path, ELOOP));
    if (expected && expected->met)
        db->m_fileDescriptor = expected->fd;
    if (rc != SQLITE_OK) {
        const DbError error = db->m_db ? db->lastError(rc) : DbError(mapError(rc, QString()), QString());
        throw error; // the destructor closes the handle
    }
    sqlite3_extended_result_codes(db->m_db, 1);
    // No busy wait: a file held by someone else is refused at once.
    sqlite3_busy_timeout(db->m_db, 0);
    rc = sqlite3_key(db->m_db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        throw db->lastError(rc);
    db->m_keyDigest = keyDigest(key);
    // Newer SQLCipher releases read our files with the settings they were written with; older ones ignore this.
    db->exec(QStringLiteral("PRAGMA cipher_compatibility = 3"));
    if (mode != Mode::Shared) {
        // Take the write lock now and keep it until the connection closes: a second opener, in this process or in
        // another one, fails at once instead of sharing the file.
        db->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    }
    // Room for the pages of a large transaction (an import of many photos) without spilling them to the journal.
    db->exec(QStringLiteral("PRAGMA cache_size = -32768"));
    // Reading the schema proves the key (a wrong key or a damaged file fails here).
    db->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (mode != Mode::Shared) {
        ReachFaultPoint("database.first-read");
        db->exec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
        removeLeftJournal(*db, db->m_db);
    }
    return db;
}

// ---- SqlFileLock ----------------------------------------------------------------------------------------------

std::unique_ptr<SqlFileLock> SqlFileLock::take(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    guardSideFileOpens();
    // Through the engine's own file layer, which keeps the locks of every connection of this process to one file
    // together: a descriptor of the file closed here would otherwise drop the locks the process's connections hold.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        throw DbError(SQLITE_ERROR, QStringLiteral("no file layer"));
    std::unique_ptr<SqlFileLock> lock(new SqlFileLock);
    lock->m_name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    lock->m_name.append(2, '\0'); // the end of the engine's file names (no parameters follow)
    lock->m_file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (!lock->m_file)
        throw DbError(SQLITE_NOMEM, fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
    std::memset(static_cast<void*>(lock->m_file), 0, size_t(vfs->szOsFile));
    // Under the open's gate, as an exclusive open takes its locks: one step from none to the write lock.
    const OpenGate gate{takeOpenGate(path, true)};
    int flags = 0;
    int rc =
        vfs->xOpen(vfs, lock->m_name.constData(), lock->m_file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags);
    if (rc == SQLITE_OK)
        rc = lock->m_file->pMethods->xLock(lock->m_file, SQLITE_LOCK_SHARED);
    // A file this program may only read is still found held by a writer; it cannot be locked for writing.
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_READONLY))
        rc = SQLITE_READONLY;
    if (rc == SQLITE_OK)
        rc = lock->m_file->pMethods->xLock(lock->m_file, SQLITE_LOCK_EXCLUSIVE);
    if (rc != SQLITE_OK) {
        const int number = mapError(rc, QString());
        throw DbError(number, describe(number, fromUtf8(sqlite3_errstr(rc))));
    }
    return lock;
}

SqlFileLock::~SqlFileLock()
{
    if (!m_file)
        return;
    if (m_file->pMethods) {
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
        m_file->pMethods->xClose(m_file);
    }
    sqlite3_free(m_file);
}

SqlDatabase::~SqlDatabase()
{
    clearCache();
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqlDatabase::clearCache()
{
    for (sqlite3_stmt* stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    m_cache.clear();
}

void SqlDatabase::returnToCache(const QString& key, sqlite3_stmt* stmt)
{
    if (m_cache.contains(key))
        sqlite3_finalize(stmt);
    else
        m_cache.insert(key, stmt);
}

DbError SqlDatabase::lastError(int rc) const
{
    // A failed statement may have undone more than itself (the engine rolls a whole transaction back after some).
    ++m_events;
    // A file the engine could not open for this connection may be a side file it was refused: told in the program's
    // words, not as the engine's "unable to open database file".
    if (m_db && (rc & 0xFF) == SQLITE_CANTOPEN) {
        QList<QByteArray> files{QByteArray(sqlite3_db_filename(m_db, "main"))};
        for (const Link& link : m_links)
            if (const char* file = sqlite3_db_filename(m_db, link.schema.toUtf8().constData()))
                files << QByteArray(file);
        if (const auto refused = refusedSideFile(files))
            return DbError(DbErr::SideFileRefused, SqlSideFileRefusalText(QFile::decodeName(refused->first)),
                           refused->second);
    }
    // The file at the database's name is no longer the one open (removed, or another put there since the open):
    // the engine writes nothing; said naming the file.
    if (rc == SQLITE_READONLY_DBMOVED)
        return DbError(DbErr::DatabaseRefused, DatabaseFileRefusalText(m_path, ESTALE));
    const QString message = m_db ? fromUtf8(sqlite3_errmsg(m_db)) : fromUtf8(sqlite3_errstr(rc));
    const int number = mapError(rc, message);
    return DbError(number, describe(number, message));
}

namespace {
// Statement text that changes the schema: the cached column lists must be read again afterwards.
bool changesSchema(const QString& sql)
{
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER"))
        || head.startsWith(QLatin1String("DROP"));
}
} // namespace

void SqlDatabase::exec(const QString& sql)
{
    if (changesSchema(sql)) {
        ++m_events;
        m_columns.clear();
        m_tables.clear();
        m_shapes.clear();
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (error)
        sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw lastError(rc);
}

SqlStatement SqlDatabase::prepare(const QString& sql, bool cached)
{
    if (cached) {
        auto it = m_cache.find(sql);
        if (it != m_cache.end()) {
            sqlite3_stmt* stmt = it.value();
            m_cache.erase(it);
            return SqlStatement(this, stmt, sql);
        }
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (stmt)
            sqlite3_finalize(stmt);
        throw lastError(rc);
    }
    return SqlStatement(this, stmt, cached ? sql : QString());
}

int SqlDatabase::execute(const QString& sql, const QVariantList& values)
{
    if (changesSchema(sql)) {
        ++m_events;
        m_columns.clear();
        m_tables.clear();
        m_shapes.clear();
    }
    SqlStatement st = prepare(sql);
    st.bindAll(values);
    st.run();
    return changes();
}

QVariant SqlDatabase::scalar(const QString& sql, const QVariantList& values)
{
    SqlStatement st = prepare(sql);
    st.bindAll(values);
    if (!st.next())
        return QVariant();
    return st.value(0);
}

int SqlDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

SqlDatabase::ChangeMark SqlDatabase::changeMark() const
{
    return {m_serial, m_db ? sqlite3_total_changes(m_db) : 0, m_events};
}

qint64 SqlDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

bool SqlDatabase::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

QStringList SqlDatabase::tables()
{
    if (m_tables.isEmpty()) {
        SqlStatement st = prepare(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE "
                                                 "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
                                  false);
        while (st.next())
            m_tables << st.text(0);
    }
    return m_tables;
}

bool SqlDatabase::hasTable(const QString& name)
{
    return tables().contains(name, Qt::CaseInsensitive);
}

const SqlDatabase::TableInfo* SqlDatabase::tableInfo(const QString& table)
{
    const QString upper = table.toUpper();
    auto it = m_columns.constFind(upper);
    if (it != m_columns.constEnd())
        return &it.value();
    QString pragma;
    if (const auto link = m_links.constFind(upper); link != m_links.constEnd())
        pragma = QStringLiteral("PRAGMA ") + quoteIdentifier(link->schema) + QStringLiteral(".table_info(")
            + quoteIdentifier(link->sourceTable) + QLatin1Char(')');
    else if (hasTable(table))
        pragma = QStringLiteral("PRAGMA main.table_info(") + quoteIdentifier(table) + QLatin1Char(')');
    else
        return nullptr;
    TableInfo info;
    SqlStatement st = prepare(pragma, false);
    while (st.next()) {
        info.byName.insert(st.text(1).toUpper(), int(info.columns.size()));
        info.columns.append({st.text(1), typeOf(st.text(2))});
    }
    if (info.columns.isEmpty())
        return nullptr;
    return &m_columns.insert(upper, info).value();
}

QList<SqlColumnInfo> SqlDatabase::columns(const QString& table)
{
    const TableInfo* info = tableInfo(table);
    return info ? info->columns : QList<SqlColumnInfo>();
}

const SqlColumnInfo* SqlDatabase::findColumn(const QString& table, const QString& column)
{
    const TableInfo* info = tableInfo(table);
    if (!info)
        return nullptr;
    const auto it = info->byName.constFind(column.toUpper());
    return it == info->byName.constEnd() ? nullptr : &info->columns.at(it.value());
}

bool SqlDatabase::hasColumn(const QString& table, const QString& column)
{
    return findColumn(table, column) != nullptr;
}

const SqlShape* SqlDatabase::shape(const QString& key) const
{
    const auto it = m_shapes.constFind(key);
    return it == m_shapes.constEnd() ? nullptr : &it.value();
}

const SqlShape& SqlDatabase::keepShape(const QString& key, SqlShape shape)
{
    return m_shapes.insert(key, std::move(shape)).value();
}

void SqlDatabase::invalidateSchema()
{
    m_columns.clear();
    m_tables.clear();
    m_shapes.clear();
    // Compiled statements may refer to the old layout; SQLite recompiles them, but drop them to free memory.
    clearCache();
}

QString SqlDatabase::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString SqlDatabase::tableRef(const QString& table)
{
    const auto link = m_links.constFind(table.toUpper());
    if (link != m_links.constEnd())
        return quoteIdentifier(link->schema) + QLatin1Char('.') + quoteIdentifier(link->sourceTable);
    if (!hasTable(table))
        throw DbError(DbErr::TableMissing, QStringLiteral("no such table: ") + table);
    return QStringLiteral("main.") + quoteIdentifier(table);
}

QString SqlDatabase::columnRef(const QString& table, const QString& column)
{
    if (const SqlColumnInfo* c = findColumn(table, column))
        return quoteIdentifier(c->name);
    throw DbError(DbErr::NoSuchColumn, table + QStringLiteral(" has no column named ") + column);
}

void SqlDatabase::attachTable(const QString& path, const QByteArray& key, const QString& sourceTable,
                              const QString& localName)
{
    attachTables(path, key, {{sourceTable, localName}});
}

void SqlDatabase::attachTables(const QString& path, const QByteArray& key,
                               const QList<QPair<QString, QString>>& tables, bool synced)
{
    for (const auto& [sourceTable, localName] : tables) {
        if (m_links.contains(localName.toUpper()) || hasTable(localName))
            throw DbError(SQLITE_ERROR, QStringLiteral("table ") + localName + QStringLiteral(" already exists"));
    }
    // A file name with options ("file:" + the escaped path + "?mode=ro" for a file read only) is the engine's to
    // check; a plain path must name a file.
    const bool withOptions = path.startsWith(QLatin1String("file:"));
    if (!withOptions && !QFileInfo(path).isFile())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("unable to open database file"));
    const QString schema = QStringLiteral("link%1").arg(++m_linkSerial);
    // The path and the key are bound; the schema name is ours.
    SqlStatement st = prepare(QStringLiteral("ATTACH DATABASE ? AS ") + quoteIdentifier(schema) + QStringLiteral(" KEY ?"),
                              false);
    st.bind(1, withOptions ? path : QFileInfo(path).absoluteFilePath());
    st.bind(2, key);
    st.run();
    st = SqlStatement();
    const auto undo = [this, &tables, &schema] {
        for (const auto& t : tables)
            m_links.remove(t.second.toUpper());
        exec(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(schema));
    };
    if (!synced) {
        try {
            exec(QStringLiteral("PRAGMA ") + quoteIdentifier(schema) + QStringLiteral(".synchronous = OFF"));
        } catch (const DbError&) {
            exec(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(schema));
            throw;
        }
    }
    for (const auto& [sourceTable, localName] : tables) {
        m_links.insert(localName.toUpper(), {schema, sourceTable});
        bool found = false;
        try {
            SqlStatement check = prepare(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(schema)
                                             + QStringLiteral(".sqlite_master WHERE type='table' AND name=?"),
                                         false);
            check.bind(1, sourceTable);
            found = check.next() && check.integer(0) > 0;
        } catch (const DbError&) {
            undo();
            throw;
        }
        if (!found) {
            undo();
            throw DbError(DbErr::TableMissing, QStringLiteral("no such table: ") + sourceTable);
        }
    }
}

void SqlDatabase::detachTable(const QString& localName)
{
    const QString upper = localName.toUpper();
    const auto it = m_links.constFind(upper);
    if (it == m_links.constEnd())
        return;
    const QString schema = it->schema;
    // The attachment goes with the last link that shows a table of it.
    bool shared = false;
    for (auto other = m_links.constBegin(); other != m_links.constEnd(); ++other) {
        if (other.key() != upper && other->schema == schema)
            shared = true;
    }
    clearCache();
    if (!shared)
        exec(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(schema));
    m_links.remove(upper);
    m_columns.remove(upper);
    m_shapes.clear();
}

void SqlDatabase::rekey(const QByteArray& key)
{
    const int rc = sqlite3_rekey(m_db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        throw lastError(rc);
    m_keyDigest = keyDigest(key);
}

namespace {

// Copies `size` bytes of the file the engine's descriptor `fd` is open on into `out` in the kernel (copy_file_range:
// the blocks shared where the file system can, else copied there without passing through this process), from its
// start; the descriptor is only read at offsets, never closed (a close of any handle of the file would drop every
// lock this process holds on it). False when the kernel cannot between the two (nothing of the copy to keep then).
bool copyInKernel(int fd, QFileDevice& out, qint64 size)
{
    if (fd < 0 || out.handle() < 0 || !out.flush())
        return false;
    loff_t from = 0;
    while (from < size) {
        const ssize_t n = ::copy_file_range(fd, &from, out.handle(), nullptr, size_t(size - from), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
    }
    return out.seek(size);
}

// Writes the database file of `db` byte for byte (still enciphered) to the new file `path`, read through the
// connection's own handle of the file (`fd`, the engine's descriptor of it when known, else the engine's reads): a
// second handle of it, once closed, would drop every lock this process holds on the file. `durable`: on the disk
// before it takes its name; else written where it goes and left to the caller to force to the disk (a copy into a
// folder of its own, which becomes what it is for only once synced). The copy is then read back and compared with
// the file: a copy equal to it byte for byte opens under the connection's key as the file did, without deriving that
// key a second time. False, and no file left, when it cannot or the two differ.
bool copyFileBytes(sqlite3* db, int fd, const QString& path, bool durable)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    platform::SaveFile saved(path);
    QFile plain(path);
    if (durable ? !saved.open(QIODevice::WriteOnly) : !plain.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QFileDevice& out = durable ? static_cast<QFileDevice&>(saved) : plain;
    const auto failed = [&] {
        if (durable) {
            saved.cancelWriting();
        } else {
            plain.close();
            QFile::remove(path);
        }
        return false;
    };
    // Blocks the heap has at hand (a larger one would be mapped afresh for every copy).
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    // (A copy to be put in place at once is written as it is read.)
    if (durable || !copyInKernel(fd, plain, size)) {
        if (!durable && (!plain.seek(0) || !plain.resize(0)))
            return failed();
        for (sqlite3_int64 at = 0; at < size;) {
            const int n = int(std::min<sqlite3_int64>(buffer.size(), size - at));
            if (file->pMethods->xRead(file, buffer.data(), n, at) != SQLITE_OK || out.write(buffer.constData(), n) != n)
                return failed();
            at += n;
        }
    }
    if (durable ? !saved.commit() : !plain.flush())
        return durable ? false : failed();
    plain.close();
    QFile copy(path);
    bool same = copy.open(QIODevice::ReadOnly) && copy.size() == size;
    QByteArray written(buffer.size(), Qt::Uninitialized);
    for (sqlite3_int64 at = 0; same && at < size;) {
        const int n = int(std::min<sqlite3_int64>(buffer.size(), size - at));
        same = file->pMethods->xRead(file, buffer.data(), n, at) == SQLITE_OK && copy.read(written.data(), n) == n
            && std::memcmp(buffer.constData(), written.constData(), size_t(n)) == 0;
        at += n;
    }
    copy.close();
    if (!same)
        QFile::remove(path);
    return same;
}

} // namespace

void SqlDatabase::copyTo(const QString& path, const QByteArray& key, bool durable)
{
    if (platform::isLinkPath(path))
        throw DbError(SQLITE_CANTOPEN, platform::linkRefusalText(path));
    if (QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("the copy's file exists already"));
    // Held alone with no transaction open, the file on disk is the database as it stands and nobody changes it: its
    // own bytes are copied, with no page deciphered and enciphered again. The connection read the file under `key`
    // (the key of the copy, when it is the same), so a copy proven equal to the file opens under it; one that is not is made through the
    // engine below.
    if (m_mode != Mode::Shared && !inTransaction() && keyDigest(key) == m_keyDigest
        && copyFileBytes(m_db, m_fileDescriptor, path, durable))
        return;
    // The engine writes the copy into a new file of its own beside the place, put in the place when complete.
    int error = 0;
    const QString made = platform::newFileBeside(path, &error);
    if (made.isEmpty())
        throw DbError(SQLITE_CANTOPEN, platform::writeFailureText(path, error));
    sqlite3* target = nullptr;
    const QByteArray nativePath = QFileInfo(made).absoluteFilePath().toUtf8();
    int rc = sqlite3_open_v2(nativePath.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        const QString message = target ? fromUtf8(sqlite3_errmsg(target)) : fromUtf8(sqlite3_errstr(code));
        if (target)
            sqlite3_close_v2(target);
        platform::discardFileBeside(made);
        QFile::remove(made + QStringLiteral("-journal"));
        const int number = mapError(code, message);
        return DbError(number, describe(number, message));
    };
    if (rc != SQLITE_OK)
        throw fail(rc);
    rc = sqlite3_key(target, key.constData(), int(key.size()));
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw fail(rc);
    // The pages are read through this connection (its lock stays) and written under the key in one pass.
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    if (!backup)
        throw fail(sqlite3_errcode(target));
    rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw fail(rc);
    if (finished != SQLITE_OK)
        throw fail(finished);
    rc = sqlite3_close_v2(target);
    target = nullptr;
    if (rc != SQLITE_OK)
        throw fail(rc);
    if (!platform::placeFile(made, path, &error))
        throw DbError(SQLITE_CANTOPEN, platform::writeFailureText(path, error));
}

// ---- SqlTransaction -------------------------------------------------------------------------------------------

SqlTransaction::SqlTransaction(SqlDatabase& db)
    : m_db(db)
{
    m_name = QStringLiteral("tr%1").arg(m_db.m_savepointDepth + 1);
    m_db.execute(QStringLiteral("SAVEPOINT ") + m_name);
    ++m_db.m_savepointDepth;
    m_active = true;
}

SqlTransaction::~SqlTransaction()
{
    if (m_active)
        rollback();
}

void SqlTransaction::commit()
{
    if (!m_active)
        return;
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
    m_active = false;
    --m_db.m_savepointDepth;
}

void SqlTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    --m_db.m_savepointDepth;
    ++m_db.m_events;
    // The engine may already have rolled the whole transaction back after a failure; nothing is left to undo then.
    try {
        m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name + QStringLiteral("; RELEASE ") + m_name);
    } catch (const DbError&) {
    }
}

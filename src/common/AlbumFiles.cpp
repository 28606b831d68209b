/*
 * Album-folder handles that keep the folder open as a descriptor and resolve every name below it
 * through openBeneath, so a path given as text is never followed out of the folder. `open` makes a
 * handle. `hold` also registers it in a process-wide weak list, which heldFor and `of` search for
 * the deepest held folder containing a path; without one, `of` opens the folder two levels above
 * the file. `writeWhole` fills a marked temporary and renames it over the target only after the
 * whole content (and, when asked, a sync) succeeded. RemoveAlbumFile, PlaceAlbumFile and
 * WriteAlbumFile first locate a handle and then call these methods. Failures come back as errno
 * values through the `int*` outputs, and every openBeneath result also goes to an optional
 * recorder.
 */
#include "common/AlbumFiles.h"

#include "common/FileFunctions.h"
#include "platform/BeneathOpen.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QMutex g_heldMutex;
// Weak pointers let registration never keep a folder open; a handle lives only as long as its
// album holds it, and expired entries are pruned in `hold`.
std::vector<std::weak_ptr<const AlbumFiles>> g_held; // the handles albums hold, expired ones pruned as met

QMutex g_recorderMutex;
// Reading the atomic flag first lets `record` skip the mutex entirely while no recorder is set.
std::atomic<bool> g_recording{false};
AlbumFilesRecorder g_recorder;

void record(const QString& folder, const QString& name, int error)
{
    if (!g_recording.load(std::memory_order_relaxed))
        return;
    // Names are resolved on the copy and picture threads too: the recorder is told of one at a time, so that what it
    // collects needs no lock of its own.
    QMutexLocker lock(&g_recorderMutex);
    // The recorder is checked again under the lock, because it may have been cleared after the
    // flag was read.
    if (g_recorder)
        g_recorder(folder, name, error);
}

// `path` with "/" separators, absolute and without "." and ".." names.
QString cleanAbsolute(const QString& path)
{
    // Example: a relative "a\..\b" becomes "<current folder>/b". Backslashes are turned into
    // slashes before the absolute test and cleanPath.
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir::isAbsolutePath(p))
        p = QDir::currentPath() + QLatin1Char('/') + p;
    return QDir::cleanPath(p);
}

// The name of `path` below `folder` (both clean and absolute), nothing when it does not lie there.
std::optional<QString> below(const QString& path, const QString& folder)
{
    // Examples with folder "/x/y": "/x/y/z" gives "z", "/x/y" gives "", and "/x/yz" gives nothing
    // because the character after the prefix is not "/". With folder "/", the path minus its
    // leading slash is returned.
    if (folder.isEmpty())
        return std::nullopt;
    if (path == folder)
        return QString();
    if (folder == QStringLiteral("/"))
        return path.mid(1);
    if (path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'))
        return path.mid(folder.size() + 1);
    return std::nullopt;
}

// The path the system resolved for the open descriptor `fd`.
QByteArray resolvedPathOf(int fd)
{
    // readlink does not add a terminator and truncates silently, so a result filling the whole
    // 4096-byte buffer is taken as cut off and dropped. An empty result makes nameOf match the
    // given folder spelling only.
    QByteArray name(4096, Qt::Uninitialized);
    const QByteArray link = QFile::encodeName(platform::descriptorPath(fd));
    const ssize_t n = ::readlink(link.constData(), name.data(), size_t(name.size()));
    if (n <= 0 || n >= name.size())
        return QByteArray();
    name.resize(n);
    return name;
}

// `name` split into its folder ("" the folder itself) and its last name.
std::pair<QString, QByteArray> splitName(const QString& name)
{
    // Examples: "a/b/c" gives {"a/b", "c"}; "c" gives {"", "c"}; "a/" gives {"a", ""}, which
    // isPlainName then refuses.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return {slash >= 0 ? name.left(slash) : QString(), QFile::encodeName(slash >= 0 ? name.mid(slash + 1) : name)};
}

bool isPlainName(const QByteArray& last)
{
    return !last.isEmpty() && last != "." && last != "..";
}

// Waits until the names and bytes written on `fd` are on the medium: 0, or the error number. A file system that
// cannot be asked counts as done.
int syncDescriptor(int fd)
{
    return platform::syncDescriptor(fd);
}

// What stands at `last` in the open folder `folder` (not followed): 0 when it is a file that may be replaced or
// nothing, ELOOP for a link, EISDIR for a folder. `mode` gets a file's mode (0 when nothing is there).
int replaceableAt(int folder, const QByteArray& last, unsigned* mode = nullptr)
{
    struct stat st {};
    if (mode)
        *mode = 0;
    // Links are not followed, so a link at the name is reported as ELOOP instead of as its target.
    // ENOENT means nothing is there and counts as replaceable; any other stat error is returned as
    // it is.
    if (::fstatat(folder, last.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (mode)
        *mode = unsigned(st.st_mode);
    return 0;
}

// The folder held from the sweep of marked temporaries while a file is written in it (a shared lock, as the
// path writers' holdFolder takes it, waiting a few seconds at most).
void holdShared(int folder)
{
    platform::holdOpenFolder(folder);
}

// The new file a writer fills: every write is taken whole or fails, so that a medium that refuses part of the bytes
// (it filled meanwhile) is seen even where the writer does not look at the count (the JPEG and BMP writers); every
// later write then fails too.
class WholeWriteFile : public QFile {
public:
    int failure() const { return m_failure; }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_failure != 0)
            return -1;
        qint64 written = 0;
        while (written < length) {
            // errno is cleared before each write so that a failed write that set no errno is
            // recorded as EIO.
            errno = 0;
            const qint64 n = QFile::writeData(data + written, length - written);
            if (n <= 0) {
                m_failure = errno != 0 ? errno : EIO;
                return -1;
            }
            written += n;
        }
        return written;
    }

private:
    int m_failure = 0;
};

} // namespace

// The resolved path is read from the descriptor once, when the handle is made, and is used by
// nameOf as a second spelling of the folder.
AlbumFiles::AlbumFiles(const QString& folder, int fd) : m_folder(folder), m_resolved(resolvedPathOf(fd)), m_fd(fd) {}

AlbumFiles::~AlbumFiles()
{
    // The handle owns the descriptor and closes it with the last reference.
    if (m_fd >= 0)
        ::close(m_fd);
}

// The path is cleaned before opening and stored clean, so nameOf and heldFor compare cleaned
// spellings. The open is recorded with an empty name.
std::shared_ptr<const AlbumFiles> AlbumFiles::open(const QString& folder, int* error)
{
    const QString clean = cleanAbsolute(folder);
    int why = 0;
    const int fd = platform::openFolderNoFollow(clean, &why);
    record(clean, QString(), fd >= 0 ? 0 : why);
    if (error)
        *error = fd >= 0 ? 0 : why;
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<const AlbumFiles>(new AlbumFiles(clean, fd));
}

std::shared_ptr<const AlbumFiles> AlbumFiles::hold(const QString& folder, int* error)
{
    std::shared_ptr<const AlbumFiles> files = open(folder, error);
    if (!files)
        return nullptr;
    QMutexLocker lock(&g_heldMutex);
    std::erase_if(g_held, [](const std::weak_ptr<const AlbumFiles>& w) { return w.expired(); });
    g_held.push_back(files);
    return files;
}

// The longest held folder wins. Example: with "/a" and "/a/b" held, "/a/b/c" gets the "/a/b"
// handle. A match may come through either the stored or the resolved spelling, but the length
// compared is that of the stored folder.
std::shared_ptr<const AlbumFiles> AlbumFiles::heldFor(const QString& path)
{
    const QString clean = cleanAbsolute(path);
    std::shared_ptr<const AlbumFiles> best;
    QMutexLocker lock(&g_heldMutex);
    for (const std::weak_ptr<const AlbumFiles>& w : g_held) {
        std::shared_ptr<const AlbumFiles> files = w.lock();
        if (files && files->nameOf(clean) && (!best || files->m_folder.size() > best->m_folder.size()))
            best = std::move(files);
    }
    return best;
}

std::shared_ptr<const AlbumFiles> AlbumFiles::of(const QString& path, int* error)
{
    if (std::shared_ptr<const AlbumFiles> held = heldFor(path)) {
        if (error)
            *error = 0;
        return held;
    }
    // The folder above the file's own folder: "<files>/Photo/<name>" gives "<files>".
    const QString clean = cleanAbsolute(path);
    const qsizetype own = clean.lastIndexOf(QLatin1Char('/'));
    const qsizetype above = own > 0 ? clean.lastIndexOf(QLatin1Char('/'), own - 1) : -1;
    if (above <= 0) {
        if (error)
            *error = ENOENT;
        return nullptr;
    }
    return open(clean.left(above), error);
}

AlbumFiles::Located AlbumFiles::locate(const QString& path, int* error)
{
    Located located{of(path, error), QString()};
    if (!located.files)
        return located;
    if (std::optional<QString> name = located.files->nameOf(path)) {
        located.name = *name;
    } else {
        // Dropping the handle here means a caller gets either both a handle and a name, or
        // neither.
        located.files.reset();
        if (error)
            *error = ENOENT;
    }
    return located;
}

std::shared_ptr<const AlbumFiles> AlbumFiles::ofFolder(const QString& folder, int* error)
{
    // A held handle is reused only when its folder is exactly `folder`, which is when nameOf gives
    // an empty name. A held parent does not count, and a new handle is opened instead.
    if (std::shared_ptr<const AlbumFiles> held = heldFor(folder); held && held->nameOf(folder) == QString()) {
        if (error)
            *error = 0;
        return held;
    }
    return open(folder, error);
}

std::optional<QString> AlbumFiles::nameOf(const QString& path) const
{
    const QString clean = cleanAbsolute(path);
    if (std::optional<QString> name = below(clean, m_folder))
        return name;
    // Trying the resolved spelling as well lets a path written through the link-free form of the
    // folder still be found below it.
    if (!m_resolved.isEmpty())
        return below(clean, QFile::decodeName(m_resolved));
    return std::nullopt;
}

QString AlbumFiles::pathOf(const QString& name) const
{
    // An empty name stands for the folder itself.
    return name.isEmpty() ? m_folder : m_folder + QLatin1Char('/') + name;
}

int AlbumFiles::openBeneath(const QString& name, int flags, int* error) const
{
    int why = 0;
    const QList<QByteArray> names{QFile::encodeName(m_folder), m_resolved};
    // Both spellings of the folder go to platform::openBeneath along with the name, and every
    // attempt is recorded with its outcome (0 on success).
    const int fd = platform::openBeneath(m_fd, QFile::encodeName(name), flags, &why, names);
    record(m_folder, name, fd >= 0 ? 0 : why);
    if (error)
        *error = fd >= 0 ? 0 : why;
    return fd;
}

int AlbumFiles::openRegularFile(const QString& name, platform::OutsideFileRefusal* refusal, int* error, qint64* size,
                                unsigned* mode) const
{
    using platform::OutsideFileRefusal;
    if (mode)
        *mode = 0;
    int why = 0;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer. keepRegularFile then
    // decides whether what was opened is accepted.
    const int fd = openBeneath(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, &why);
    if (fd >= 0)
        return platform::keepRegularFile(fd, refusal, error, size, mode);
    OutsideFileRefusal reason = OutsideFileRefusal::Unreadable;
    if (why == ENOENT) {
        // A link at the name that leads to nothing is refused as a link, as one leading out is: no file of the album
        // stands there.
        if (const int link = openBeneath(name, O_PATH | O_NOFOLLOW | O_CLOEXEC); link >= 0) {
            struct stat st {};
            if (::fstat(link, &st) == 0 && S_ISLNK(st.st_mode))
                why = ELOOP;
            ::close(link);
        }
    }
    // Mapping: ENOENT and ENOTDIR mean Missing, ELOOP means Link, ENXIO means NotRegular reported
    // as ENODEV, and EISDIR means NotRegular. Any other error stays Unreadable with its own
    // number.
    switch (why) {
    case ENOENT:
    case ENOTDIR: reason = OutsideFileRefusal::Missing; break;
    case ELOOP: reason = OutsideFileRefusal::Link; break;
    case ENXIO: // a socket, or a device without its driver: what stands there is looked at without opening it
        reason = OutsideFileRefusal::NotRegular;
        why = ENODEV;
        if (mode) {
            // The mode is looked up only when the caller asked for it, through an O_PATH
            // descriptor that does not open the device or socket itself.
            if (const int path = openBeneath(name, O_PATH | O_CLOEXEC); path >= 0) {
                struct stat st {};
                if (::fstat(path, &st) == 0)
                    *mode = unsigned(st.st_mode);
                ::close(path);
            }
        }
        break;
    case EISDIR: reason = OutsideFileRefusal::NotRegular; break;
    default: break;
    }
    if (refusal)
        *refusal = reason;
    if (error)
        *error = why;
    return -1;
}

bool AlbumFiles::isFolder(const QString& name) const
{
    // Any failure, a missing name as well as a refused link, gives false; the reason is not passed
    // on.
    const int fd = openBeneath(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool AlbumFiles::remove(const QString& name, int* error) const
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString own = slash >= 0 ? name.left(slash) : QString();
    const QByteArray last = QFile::encodeName(slash >= 0 ? name.mid(slash + 1) : name);
    int why = 0;
    // An empty name, "." or ".." is refused as EISDIR before anything on disk is touched.
    if (last.isEmpty() || last == "." || last == "..")
        why = EISDIR;
    const int folder = why ? -1 : openBeneath(own, O_PATH | O_DIRECTORY | O_CLOEXEC, &why);
    if (folder >= 0) {
        struct stat st {};
        // The entry is examined without following links, so a link is itself unlinked rather than
        // its target, and a folder is refused as EISDIR instead of being removed.
        if (::fstatat(folder, last.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            why = errno;
        else if (S_ISDIR(st.st_mode))
            why = EISDIR;
        else if (::unlinkat(folder, last.constData(), 0) != 0)
            why = errno;
        ::close(folder);
    }
    if (error)
        *error = why;
    return why == 0;
}

bool AlbumFiles::makeFolder(const QString& name, int* error) const
{
    int why = 0;
    // The folder is made one part at a time, each part checked beneath the handle. Example:
    // "a/b/c" with only "a" present creates "a/b" and then "a/b/c". An empty name creates nothing
    // and succeeds. The walk stops at the first failing part, and that part's error is returned.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString reached;
    for (const QString& part : parts) {
        const QString next = reached.isEmpty() ? part : reached + QLatin1Char('/') + part;
        int fd = openBeneath(next, O_PATH | O_DIRECTORY | O_CLOEXEC, &why);
        if (fd < 0 && why == ENOENT) {
            const int parent = openBeneath(reached, O_PATH | O_DIRECTORY | O_CLOEXEC, &why);
            if (parent < 0)
                break;
            const QByteArray last = QFile::encodeName(part);
            // "." and ".." parts are refused as ELOOP rather than created.
            if (!isPlainName(last))
                why = ELOOP;
            else if (::mkdirat(parent, last.constData(), 0777) != 0 && errno != EEXIST)
                why = errno;
            ::close(parent);
            if (why == 0)
                fd = openBeneath(next, O_PATH | O_DIRECTORY | O_CLOEXEC, &why);
        }
        if (fd < 0)
            break;
        ::close(fd);
        // `why` still holds the ENOENT from the first probe when the part had to be created, so it
        // is cleared once the part is open.
        why = 0;
        reached = next;
    }
    if (error)
        *error = why;
    return why == 0;
}

int AlbumFiles::openFolder(const QString& name, bool make, int* error) const
{
    int why = 0;
    int fd = openBeneath(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &why);
    // The folder is created only when it is missing and `make` is set. Every other failure, and a
    // missing folder without `make`, is returned as it is.
    if (fd < 0 && why == ENOENT && make && makeFolder(name, &why))
        fd = openBeneath(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &why);
    if (error)
        *error = fd >= 0 ? 0 : why;
    return fd;
}

int AlbumFiles::createNew(const QString& name, int* error) const
{
    const auto [own, last] = splitName(name);
    int why = 0;
    int fd = -1;
    if (!isPlainName(last)) {
        why = EISDIR;
    } else if (const int folder = openBeneath(own, O_PATH | O_DIRECTORY | O_CLOEXEC, &why); folder >= 0) {
        do {
            // O_EXCL with O_NOFOLLOW never reuses an existing file or follows a link at the name.
            // The open is retried while interrupted, and the caller owns the returned descriptor.
            fd = ::openat(folder, last.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          0666);
        } while (fd < 0 && errno == EINTR);
        why = fd >= 0 ? 0 : errno;
        // A link at the name is an existing file to O_EXCL: told as a link.
        if (why == EEXIST && replaceableAt(folder, last) == ELOOP)
            why = ELOOP;
        ::close(folder);
    }
    if (error)
        *error = why;
    return fd;
}

int AlbumFiles::createTemporary(const QString& folder, const QString& pattern, QString* made, int* error) const
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Only the first "XXXXXX" in the pattern is replaced, by six characters drawn from 62 letters
    // and digits. Up to 16 names are tried while the name is taken; a pattern without XXXXXX is
    // tried once. `made` receives the name relative to the handle.
    const qsizetype at = pattern.indexOf(QStringLiteral("XXXXXX"));
    int why = EEXIST;
    for (int attempt = 0; attempt < 16 && why == EEXIST; ++attempt) {
        QString name = pattern;
        if (at >= 0) {
            for (qsizetype i = 0; i < 6; ++i)
                name[at + i] = QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
        }
        const QString inFolder = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
        const int fd = createNew(inFolder, &why);
        if (fd >= 0) {
            if (made)
                *made = inFolder;
            if (error)
                *error = 0;
            return fd;
        }
        if (why == ELOOP && at >= 0) // a link of that name is just another name taken
            why = EEXIST;
        if (at < 0)
            break;
    }
    if (error)
        *error = why;
    return -1;
}

bool AlbumFiles::place(const QString& from, const QString& to, CopyDurability durability, int* error) const
{
    const auto [fromOwn, fromLast] = splitName(from);
    const auto [toOwn, toLast] = splitName(to);
    int why = 0;
    const int fromFolder = openBeneath(fromOwn, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &why);
    // When both names share a folder, the descriptor is duplicated, so the two closes below each
    // release their own descriptor.
    const int toFolder = fromFolder < 0 ? -1
        : toOwn == fromOwn              ? ::dup(fromFolder)
                                        : openBeneath(toOwn, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &why);
    // If dup failed, it set errno but not `why`, so errno is taken here.
    if (fromFolder >= 0 && toFolder < 0 && why == 0)
        why = errno;
    if (toFolder >= 0) {
        if (!isPlainName(fromLast) || !isPlainName(toLast))
            why = EISDIR;
        else
            why = replaceableAt(toFolder, toLast);
        if (why == 0 && ::renameat(fromFolder, fromLast.constData(), toFolder, toLast.constData()) != 0)
            why = errno;
        // With Durable, the target folder's entries are synced, and the source folder's too when
        // it differs, so the rename survives a crash on both sides.
        if (why == 0 && durability == CopyDurability::Durable) {
            why = syncDescriptor(toFolder);
            if (why == 0 && toOwn != fromOwn)
                why = syncDescriptor(fromFolder);
        }
        ::close(toFolder);
    }
    // On any failure the source is removed when it is a plain name whose entry is not a link or
    // folder; the result of that unlink is ignored.
    if (why != 0 && fromFolder >= 0 && isPlainName(fromLast) && replaceableAt(fromFolder, fromLast) == 0)
        ::unlinkat(fromFolder, fromLast.constData(), 0);
    if (fromFolder >= 0)
        ::close(fromFolder);
    if (error)
        *error = why;
    return why == 0;
}

bool AlbumFiles::writeWhole(const QString& name, const std::function<bool(QFile& newFile)>& write,
                            FileWriteFailure* failure, CopyDurability durability, bool makeFolders) const
{
    // Fills `failure` with the error and an optional text, and always returns false, so each early
    // exit is a single return.
    const auto fail = [failure](int why, const QString& text = QString()) {
        if (failure)
            *failure = {why, text};
        return false;
    };
    const auto [own, last] = splitName(name);
    if (!isPlainName(last))
        return fail(EISDIR);
    int why = 0;
    const int folder = openFolder(own, makeFolders, &why);
    if (folder < 0)
        return fail(why);
    // The guard closes the folder on every return, and also when the writer throws.
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    unsigned oldMode = 0;
    // A link or folder at the target stops the write before any temporary is made. A plain file's
    // mode is kept so it can be copied to the new file.
    if (const int at = replaceableAt(folder, last, &oldMode); at != 0)
        return fail(at);
    holdShared(folder);
    // The program's marked name beside the file, which the holder of the folder removes when a kill left it.
    QByteArray marked;
    int fd = -1;
    // Up to 8 marked names are tried. Each name is marked before it is created and unmarked again
    // if the create fails. EEXIST from marking, and EEXIST or ELOOP from creating, try a new name;
    // if all attempts run out, ELOOP is reported as EEXIST.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        marked = QFile::encodeName(QFileInfo(platform::markedNameBeside(pathOf(name))).fileName());
        // Marked before it is made: a program killed at any point leaves it proven the program's own.
        if (!platform::markOwnTemporaryAt(folder, marked)) {
            why = errno != 0 ? errno : EIO;
            fd = -1;
            if (why == EEXIST)
                continue;
            break;
        }
        do {
            fd = ::openat(folder, marked.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          0666);
        } while (fd < 0 && errno == EINTR);
        why = fd >= 0 ? 0 : errno;
        if (fd < 0)
            platform::unmarkOwnTemporaryAt(folder, marked);
        if (why != EEXIST && why != ELOOP)
            break;
    }
    if (fd < 0)
        return fail(why == ELOOP ? EEXIST : why);
    // The new file keeps the mode of the one it replaces.
    if (oldMode != 0)
        ::fchmod(fd, oldMode & 07777);
    // Removes the unfinished temporary and its mark together; it is used on every failure after
    // the file exists.
    const auto discard = [folder, &marked] {
        ::unlinkat(folder, marked.constData(), 0);
        platform::unmarkOwnTemporaryAt(folder, marked);
    };
    WholeWriteFile out;
    // After a successful open, QFile owns the descriptor. If the open fails, it is closed here by
    // hand.
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard();
        return fail(EIO, out.errorString());
    }
    bool ok = false;
    // errno is cleared so that FileWriteFailureOf sees only what the writer's own calls set.
    errno = 0;
    try {
        ok = write(out);
    } catch (...) {
        // A writer that throws leaves no temporary behind; the exception then continues to the
        // caller.
        out.close();
        discard();
        throw;
    }
    FileWriteFailure wrote;
    if (ok) {
        errno = 0;
        // The sticky write failure, the flush and the device error are all checked, because the
        // writer may have returned true without looking at write counts.
        ok = out.failure() == 0 && out.flush() && out.error() == QFileDevice::NoError;
    }
    if (!ok)
        wrote = out.failure() != 0 ? FileWriteFailure{out.failure(), QString()} : FileWriteFailureOf(out, errno);
    if (ok && durability == CopyDurability::Durable) {
        // The sync runs on the still-open handle before close, so the bytes are on the medium
        // before the rename makes them visible.
        if (const int synced = syncDescriptor(out.handle()); synced != 0) {
            ok = false;
            wrote = {synced, QString()};
        }
    }
    errno = 0;
    out.close();
    // Closing can fail as well, and such a failure also discards the file.
    if (ok && out.error() != QFileDevice::NoError) {
        ok = false;
        wrote = FileWriteFailureOf(out, errno);
    }
    if (!ok) {
        discard();
        if (failure)
            *failure = wrote;
        return false;
    }
    // A program killed here leaves the complete file under its marked name, for the folder's holder to remove.
    ReachFaultPoint("file.whole");
    // The target is checked again right before the rename, since a link or folder may have
    // appeared there while the file was being written.
    why = replaceableAt(folder, last);
    // A rename within the same folder puts the complete file under the target name in a single
    // step.
    if (why == 0 && ::renameat(folder, marked.constData(), folder, last.constData()) != 0)
        why = errno;
    if (why == 0) // no temporary any more
        platform::unmarkOwnTemporaryAt(folder, marked);
    // Syncing the folder makes the rename itself durable.
    if (why == 0 && durability == CopyDurability::Durable)
        why = syncDescriptor(folder);
    if (why != 0) {
        discard();
        return fail(why);
    }
    return true;
}

std::optional<QString> AlbumFiles::actualName(const QString& name) const
{
    QString found;
    // The name is walked one part at a time. A part that exists exactly as written is taken as it
    // is; otherwise the folder is listed and the first entry that matches ignoring case is used,
    // in the order readdir gives. "." and ".." give nothing. An empty name gives "".
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
        const int folder = openBeneath(found, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return std::nullopt;
        const QByteArray encoded = QFile::encodeName(part);
        struct stat st {};
        QString entry;
        if (::fstatat(folder, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry = part;
        } else if (errno == ENOENT) {
            // The folder is listed through the descriptor opened beneath the handle, never by its path.
            const int listing = ::dup(folder);
            if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
                while (const dirent* e = ::readdir(dir)) {
                    const QString candidate = QFile::decodeName(e->d_name);
                    if (candidate.compare(part, Qt::CaseInsensitive) == 0) {
                        entry = candidate;
                        break;
                    }
                }
                ::closedir(dir);
            } else if (listing >= 0) {
                ::close(listing);
            }
        }
        ::close(folder);
        if (entry.isEmpty())
            return std::nullopt;
        found = found.isEmpty() ? entry : found + QLatin1Char('/') + entry;
    }
    return found;
}

// True means the file is not there afterwards. With no files folder above the path (ENOENT), that
// is counted as success with error 0.
bool RemoveAlbumFile(const QString& path, int* error, const std::function<bool(const QString& fileName)>& namedByAnother)
{
    int why = 0;
    std::shared_ptr<const AlbumFiles> files = AlbumFiles::of(path, &why);
    std::optional<QString> name = files ? files->nameOf(path) : std::nullopt;
    if (!files && why == ENOENT) {
        // The files folder in another letter case than stored.
        if (const QString other = NativePath(path); other != path) {
            files = AlbumFiles::of(other, &why);
            name = files ? files->nameOf(other) : std::nullopt;
        }
    }
    if (!files || !name) {
        // Nothing there is removed: no files folder stands above it (nothing to remove), or it is a link.
        if (error)
            *error = why == ENOENT ? 0 : (why ? why : ENOENT);
        return why == ENOENT;
    }
    // Removed, or failed with anything but ENOENT, ends here. Only a name that is missing as
    // written goes on to the case-insensitive lookup.
    if (files->remove(*name, &why) || why != ENOENT) {
        if (error)
            *error = why;
        return why == 0;
    }
    // Not as written: the entry that differs in case only.
    const std::optional<QString> actual = files->actualName(*name);
    // Nothing more is removed when no case variant exists, when the variant is the same name, or
    // when `namedByAnother` claims the variant's last name part; all three count as success.
    if (!actual || *actual == *name
        || (namedByAnother && namedByAnother(actual->mid(actual->lastIndexOf(QLatin1Char('/')) + 1)))) {
        if (error)
            *error = 0;
        return true;
    }
    const bool removed = files->remove(*actual, &why);
    if (error)
        *error = removed || why == ENOENT ? 0 : why;
    // A variant that vanished before it could be removed also counts as removed.
    return removed || why == ENOENT;
}

bool PlaceAlbumFile(const QString& from, const QString& to, CopyDurability durability, int* error)
{
    int why = 0;
    const AlbumFiles::Located at = AlbumFiles::locate(to, &why);
    // The source must lie below the target's handle; otherwise the result is EXDEV and nothing is
    // renamed.
    const std::optional<QString> source = at.files ? at.files->nameOf(from) : std::nullopt;
    if (at.files && !source)
        why = EXDEV;
    const bool placed = source && at.files->place(*source, at.name, durability, &why);
    // A source that could not be named below the handle is removed here by path; when `place`
    // fails, it removes the source itself.
    if (!placed && !source)
        RemoveAlbumFile(from);
    if (error)
        *error = why;
    return placed;
}

bool WriteAlbumFile(const QString& path, const std::function<bool(QFile& newFile)>& write, FileWriteFailure* failure,
                    CopyDurability durability)
{
    int why = 0;
    const AlbumFiles::Located at = AlbumFiles::locate(path, &why);
    if (!at.files) {
        // With no handle, the failure is the lookup's error, or ENOENT when the lookup gave none.
        if (failure)
            *failure = {why != 0 ? why : ENOENT, QString()};
        return false;
    }
    return at.files->writeWhole(at.name, write, failure, durability);
}

// Regular files and links give an empty string; only folders, FIFOs, sockets and devices get a
// label.
QString KindOfMode(unsigned mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("フォルダ");
    if (S_ISFIFO(mode))
        return QStringLiteral("FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("ソケット");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("デバイス");
    return QString();
}

QString KindOfModeNoted(unsigned mode)
{
    const QString kind = KindOfMode(mode);
    // The label is wrapped in parentheses; an empty kind stays empty, so callers can append the
    // result unconditionally.
    return kind.isEmpty() ? QString() : QLatin1Char('(') + kind + QLatin1Char(')');
}

QString AlbumFilesRefusalText(const QString& folder, int error)
{
    // A link gets its own message; any other error appends the system's text for that error
    // number.
    if (error == ELOOP)
        return QStringLiteral("アルバムフォルダ") + folder
            + QStringLiteral("はほかの場所へのリンクのため、開けません。");
    return QStringLiteral("アルバムフォルダ") + folder + QStringLiteral("を開けません。(")
        + QString::fromLocal8Bit(::strerror(error)) + QLatin1Char(')');
}

void setAlbumFilesRecorder(AlbumFilesRecorder recorder)
{
    QMutexLocker lock(&g_recorderMutex);
    // The flag is set under the same lock as the recorder. An empty recorder turns recording off,
    // so `record` returns early without taking the lock.
    g_recording.store(bool(recorder));
    g_recorder = std::move(recorder);
}

#include "common/AlbumFiles.h"

#include "common/FileFunctions.h"

#include "platform/BeneathOpen.h"
#include "platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QMutex g_heldMutex;
std::vector<std::weak_ptr<const AlbumFiles>> g_held; // the handles albums hold, expired ones pruned as met

QMutex g_recorderMutex;
std::atomic<bool> g_recording{false};
AlbumFilesRecorder g_recorder;

void record(const QString& folder, const QString& name, int error)
{
    if (!g_recording.load(std::memory_order_relaxed))
        return;
    AlbumFilesRecorder recorder;
    {
        QMutexLocker lock(&g_recorderMutex);
        recorder = g_recorder;
    }
    if (recorder)
        recorder(folder, name, error);
}

// `path` with "/" separators, absolute and without "." and ".." names.
QString cleanAbsolute(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir::isAbsolutePath(p))
        p = QDir::currentPath() + QLatin1Char('/') + p;
    return QDir::cleanPath(p);
}

// The name of `path` below `folder` (both clean and absolute), nothing when it does not lie there.
std::optional<QString> below(const QString& path, const QString& folder)
{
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
    QByteArray name(4096, Qt::Uninitialized);
    const QByteArray link = QFile::encodeName(platform::descriptorPath(fd));
    const ssize_t n = ::readlink(link.constData(), name.data(), size_t(name.size()));
    if (n <= 0 || n >= name.size())
        return QByteArray();
    name.resize(n);
    return name;
}

} // namespace

AlbumFiles::AlbumFiles(const QString& folder, int fd) : m_folder(folder), m_resolved(resolvedPathOf(fd)), m_fd(fd) {}

AlbumFiles::~AlbumFiles()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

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

std::shared_ptr<const AlbumFiles> AlbumFiles::ofFolder(const QString& folder, int* error)
{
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
    if (!m_resolved.isEmpty())
        return below(clean, QFile::decodeName(m_resolved));
    return std::nullopt;
}

QString AlbumFiles::pathOf(const QString& name) const
{
    return name.isEmpty() ? m_folder : m_folder + QLatin1Char('/') + name;
}

int AlbumFiles::openBeneath(const QString& name, int flags, int* error) const
{
    int why = 0;
    const QList<QByteArray> names{QFile::encodeName(m_folder), m_resolved};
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
    switch (why) {
    case ENOENT:
    case ENOTDIR: reason = OutsideFileRefusal::Missing; break;
    case ELOOP: reason = OutsideFileRefusal::Link; break;
    case ENXIO: // a socket, or a device without its driver: what stands there is looked at without opening it
        reason = OutsideFileRefusal::NotRegular;
        why = ENODEV;
        if (mode) {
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
    if (last.isEmpty() || last == "." || last == "..")
        why = EISDIR;
    const int folder = why ? -1 : openBeneath(own, O_PATH | O_DIRECTORY | O_CLOEXEC, &why);
    if (folder >= 0) {
        struct stat st {};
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

std::optional<QString> AlbumFiles::actualName(const QString& name) const
{
    QString found;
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
    if (files->remove(*name, &why) || why != ENOENT) {
        if (error)
            *error = why;
        return why == 0;
    }
    // Not as written: the entry that differs in case only.
    const std::optional<QString> actual = files->actualName(*name);
    if (!actual || *actual == *name
        || (namedByAnother && namedByAnother(actual->mid(actual->lastIndexOf(QLatin1Char('/')) + 1)))) {
        if (error)
            *error = 0;
        return true;
    }
    const bool removed = files->remove(*actual, &why);
    if (error)
        *error = removed || why == ENOENT ? 0 : why;
    return removed || why == ENOENT;
}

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

QString AlbumFilesRefusalText(const QString& folder, int error)
{
    if (error == ELOOP)
        return QStringLiteral("アルバムフォルダ") + folder
            + QStringLiteral("はほかの場所へのリンクのため、開けません。");
    return QStringLiteral("アルバムフォルダ") + folder + QStringLiteral("を開けません。(")
        + QString::fromLocal8Bit(::strerror(error)) + QLatin1Char(')');
}

void setAlbumFilesRecorder(AlbumFilesRecorder recorder)
{
    QMutexLocker lock(&g_recorderMutex);
    g_recording.store(bool(recorder));
    g_recorder = std::move(recorder);
}

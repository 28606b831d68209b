/*
 * Forces files, folders and file systems to the disk through descriptors, and keeps the path and
 * error of the last failed sync for the calling thread. Every sync first passes refusedBeforeSync
 * (a negative descriptor, or a non-zero answer from the test hook), then calls fsync, fdatasync or
 * syncfs, then tells the observer. The shown path is built only on demand by a name lambda, so a
 * sync that holds looks up no path unless a hook or observer is installed. /proc/self/fd names are
 * turned back into the path their folder was opened at.
 */
#include "platform/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::function<int(const QString&)>& hook()
{
    static std::function<int(const QString&)> installed;
    return installed;
}

std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> installed;
    return installed;
}

SyncFailure& lastFailure()
{
    // thread_local, so each thread reads only its own failures. A failure overwrites the one kept
    // before it, and a sync that holds leaves it unchanged.
    thread_local SyncFailure failure;
    return failure;
}

QString openedPath(int fd)
{
    QByteArray name(4096, Qt::Uninitialized);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), name.data(), size_t(name.size()));
    // readlink neither NUL-terminates nor reports truncation. A result that fills all 4096 bytes
    // may therefore be cut, so it is refused along with errors and an empty result.
    if (n <= 0 || n >= name.size())
        return QString();
    name.resize(n);
    return QFile::decodeName(name);
}

int failed(const QString& shown, int error)
{
    lastFailure() = {shown, error};
    return error;
}

QString joined(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    // This avoids a doubled slash: folder "/" and name "a" give "/a", and folder "/data" gives
    // "/data/a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A descriptor that is none, or a sync the test hook fails: the failure recorded (naming the file), else 0.
template <typename Name>
int refusedBeforeSync(int fd, const Name& name)
{
    if (fd < 0)
        return failed(name(), EBADF);
    if (hook()) {
        if (const int error = hook()(name()); error != 0)
            return failed(name(), error);
    }
    return 0;
}

} // namespace

QString shownPath(const QString& path)
{
    static const QString prefix = QStringLiteral("/proc/self/fd/");
    if (!path.startsWith(prefix))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'), prefix.size());
    bool ok = false;
    // "/proc/self/fd/" is 14 characters long. For "/proc/self/fd/7/a/b" the slash sits at index
    // 15, so mid(14, 1) gives "7". For "/proc/self/fd/7" the slash is missing, and length -1 takes
    // the rest.
    const int fd = path.mid(prefix.size(), slash < 0 ? -1 : slash - prefix.size()).toInt(&ok);
    const QString opened = ok ? openedPath(fd) : QString();
    if (opened.isEmpty())
        return path;
    // If fd 7 was opened at "/data/album", the result is "/data/album/a/b". A number that does not
    // parse, or a descriptor readlink cannot name, leaves the path as given.
    return slash < 0 ? opened : QDir::cleanPath(opened + path.mid(slash));
}

int syncDescriptor(int fd, const QString& shown, bool dataOnly)
{
    // Named only when someone is told (a batch of photos syncs many files).
    const auto name = [&] { return shown.isEmpty() ? openedPath(fd) : shownPath(shown); };
    if (const int refused = refusedBeforeSync(fd, name); refused != 0)
        return refused;
    // EINTR retries the call. EINVAL, ENOTSUP and ENOSYS leave the loop as success, so the
    // observer is still told.
    while ((dataOnly ? ::fdatasync(fd) : ::fsync(fd)) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL || errno == ENOTSUP || errno == ENOSYS)
            break;
        const int error = errno;
        return failed(name(), error);
    }
    if (observer())
        observer()(name());
    return 0;
}

int syncFileSystem(int fd, const QString& shown)
{
    const auto name = [&] { return shown.isEmpty() ? openedPath(fd) : shownPath(shown); };
    if (const int refused = refusedBeforeSync(fd, name); refused != 0)
        return refused;
    // Here the same three errors count as synced. Any other error is recorded with the shown name.
    if (::syncfs(fd) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOTSUP && error != ENOSYS)
            return failed(name(), error);
    }
    if (observer())
        observer()(name());
    return 0;
}

int syncAt(int folder, const QString& name, const QString& shown)
{
    const auto named = [&] { return shown.isEmpty() ? joined(openedPath(folder), name) : shownPath(shown); };
    int fd = -1;
    do {
        // O_NOFOLLOW makes a link at `name` fail with ELOOP. O_NONBLOCK keeps a FIFO from blocking
        // the open, and O_NOCTTY keeps a terminal from becoming the controlling one. O_RDONLY also
        // opens folders.
        fd = ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        return failed(named(), error);
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        error = EINVAL;
    // syncDescriptor records its own failure. The else branch records a failed fstat, or EINVAL
    // for a kind other than folder or regular file. The descriptor is closed on both paths.
    if (error == 0)
        error = syncDescriptor(fd, named());
    else
        failed(named(), error);
    ::close(fd);
    return error;
}

int syncNotBegun(const QString& shown, int error)
{
    // A zero error is recorded as EIO, so the kept failure always answers true to failed().
    return failed(shownPath(shown), error != 0 ? error : EIO);
}

SyncFailure lastSyncFailure()
{
    return lastFailure();
}

QString syncFailureText(const SyncFailure& failure)
{
    return QDir::toNativeSeparators(failure.path) + QStringLiteral(" を") + syncFailureReason(failure.error);
}

QString syncFailureReason(int error)
{
    // EIO replaces zero here too, so the text never describes "no error".
    return QStringLiteral("ディスクに書き込めませんでした。(") + QString::fromLocal8Bit(::strerror(error != 0 ? error : EIO))
        + QLatin1Char(')');
}

void setSyncHook(std::function<int(const QString& path)> installed)
{
    hook() = std::move(installed);
}

void setSyncObserver(std::function<void(const QString& path)> installed)
{
    observer() = std::move(installed);
}

} // namespace platform

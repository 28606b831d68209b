#include "platform/BeneathOpen.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef Q_OS_LINUX
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace platform {

namespace {

std::atomic<BeneathResolution> g_resolution{BeneathResolution::Kernel};

// Links followed on one resolution at most (the kernel's own limit).
constexpr int kMostLinks = 40;

int failWith(int* error, int number)
{
    if (error)
        *error = number;
    return -1;
}

#ifdef Q_OS_LINUX
// The kernel's resolution: -1 with errno set when it refuses or cannot.
int kernelBeneath(int root, const QByteArray& relative, int flags)
{
#ifdef SYS_openat2
    open_how how{};
    how.flags = quint64(unsigned(flags));
    how.mode = (flags & O_CREAT) ? 0666 : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const char* name = relative.isEmpty() ? "." : relative.constData();
    long fd = -1;
    for (int tries = 0; tries < 4; ++tries) {
        fd = ::syscall(SYS_openat2, root, name, &how, sizeof how);
        // EAGAIN: a rename raced a "..", which the kernel could not rule out; EINTR: a signal.
        if (fd >= 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return int(fd);
#else
    Q_UNUSED(root);
    Q_UNUSED(relative);
    Q_UNUSED(flags);
    errno = ENOSYS;
    return -1;
#endif
}
#endif

// The names of `path` in order, "" and "." left out.
void pushNames(std::deque<QByteArray>& names, const QByteArray& path)
{
    const QList<QByteArray> parts = path.split('/');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        if (!it->isEmpty() && *it != ".")
            names.push_front(*it);
}

// The target of the link `name` in the folder `at`; false when it is no link.
bool linkTarget(int at, const QByteArray& name, QByteArray& target)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(at, name.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0 || n >= buffer.size())
        return false;
    buffer.resize(n);
    target = buffer;
    return true;
}

// The walk: each name opened beneath the last without following a link; a link read and its names put in front of
// those still to go, an absolute one only when it names the folder itself.
int walkBeneath(int root, const QByteArray& relative, int flags, int* error, const QList<QByteArray>& rootNames)
{
    std::vector<int> folders; // the folders entered below `root`, the last the one names are opened in
    const auto leave = [&folders] {
        for (int fd : folders)
            ::close(fd);
        folders.clear();
    };
    std::deque<QByteArray> names;
    pushNames(names, relative);
    if (names.empty()) {
        const int fd = ::openat(root, ".", flags | O_CLOEXEC, 0666);
        return fd >= 0 ? fd : failWith(error, errno);
    }
    int links = 0;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        if (name == "..") {
            if (folders.empty()) {
                leave();
                return failWith(error, ELOOP); // above the folder
            }
            ::close(folders.back());
            folders.pop_back();
            continue;
        }
        const int at = folders.empty() ? root : folders.back();
        const bool last = names.empty();
        const int openFlags = last ? (flags | O_NOFOLLOW | O_CLOEXEC) : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int fd = -1;
        do {
            fd = ::openat(at, name.constData(), openFlags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            if (last) {
                leave();
                return fd;
            }
            folders.push_back(fd);
            continue;
        }
        const int number = errno;
        QByteArray target;
        // A link is refused by O_NOFOLLOW (ELOOP, or ENOTDIR where a folder was asked for): read, then resolved
        // from where it stands.
        if ((number != ELOOP && number != ENOTDIR) || !linkTarget(at, name, target)) {
            leave();
            return failWith(error, number);
        }
        if (++links > kMostLinks || target.isEmpty()) {
            leave();
            return failWith(error, ELOOP);
        }
        if (target.startsWith('/')) {
            // Only as a name of the folder itself: what follows is resolved from the folder, never from the root of
            // the file system.
            QByteArray rest;
            bool inside = false;
            for (const QByteArray& own : rootNames) {
                if (own.isEmpty())
                    continue;
                if (target == own || target.startsWith(own.endsWith('/') ? own : own + '/')) {
                    rest = target.mid(own.size());
                    inside = true;
                    break;
                }
            }
            if (!inside) {
                leave();
                return failWith(error, ELOOP);
            }
            leave();
            pushNames(names, rest);
        } else {
            pushNames(names, target);
        }
        if (names.empty()) {
            // The link named the folder itself (or one above it that the walk is back at).
            const int self = ::openat(folders.empty() ? root : folders.back(), ".", flags | O_CLOEXEC, 0666);
            leave();
            return self >= 0 ? self : failWith(error, errno);
        }
    }
    leave();
    return failWith(error, ENOENT);
}

} // namespace

int openFolderNoFollow(const QString& path, int* error)
{
    if (path.isEmpty())
        return failWith(error, ENOENT);
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return fd;
    int number = errno;
    // A link at the name is told as a link whatever it leads to (O_DIRECTORY makes some of them ENOTDIR).
    struct stat st {};
    if (number == ENOTDIR && ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        number = ELOOP;
    return failWith(error, number);
}

int openBeneath(int root, const QByteArray& relative, int flags, int* error, const QList<QByteArray>& rootNames)
{
    if (error)
        *error = 0;
    if (root < 0)
        return failWith(error, EBADF);
    if (relative.startsWith('/'))
        return failWith(error, ELOOP);
#ifdef Q_OS_LINUX
    if (g_resolution.load() == BeneathResolution::Kernel) {
        const int fd = kernelBeneath(root, relative, flags);
        if (fd >= 0)
            return fd;
        const int number = errno;
        // EXDEV: the name leaves the folder - through "..", or through an absolute link, which the walk follows
        // when it names the folder itself. ENOSYS, EPERM (a sandbox), E2BIG, EINVAL: no such call here.
        if (number != EXDEV && number != ENOSYS && number != EPERM && number != E2BIG && number != EINVAL
            && number != EAGAIN)
            return failWith(error, number);
    }
#endif
    return walkBeneath(root, relative, flags, error, rootNames);
}

void setBeneathResolution(BeneathResolution resolution)
{
    g_resolution.store(resolution);
}

} // namespace platform

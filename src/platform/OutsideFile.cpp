#include "platform/OutsideFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool refuse(OutsideFileRefusal* refusal, OutsideFileRefusal why)
{
    if (refusal)
        *refusal = why;
    return false;
}

} // namespace

int openRegularFile(const QString& path, bool noFollowLink, OutsideFileRefusal* refusal, int* error, qint64* size)
{
    const auto fail = [&](OutsideFileRefusal why, int number) {
        refuse(refusal, why);
        if (error)
            *error = number;
        return -1;
    };
    if (refusal)
        *refusal = OutsideFileRefusal::None;
    if (error)
        *error = 0;
    if (path.isEmpty())
        return fail(OutsideFileRefusal::Missing, ENOENT);
    // Opened without blocking, so that a FIFO with no writer does not hold the reader; the kind and the size are
    // then taken from the open handle itself.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (noFollowLink)
        flags |= O_NOFOLLOW;
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int number = errno;
        switch (number) {
        case ENOENT:
        case ENOTDIR: return fail(OutsideFileRefusal::Missing, number);
        case ELOOP:
            return fail(noFollowLink ? OutsideFileRefusal::Link : OutsideFileRefusal::Unreadable, number);
        case ENXIO: // a FIFO or socket with nobody at the other end
            return fail(OutsideFileRefusal::NotRegular, ENODEV);
        case EISDIR: return fail(OutsideFileRefusal::NotRegular, number);
        default: return fail(OutsideFileRefusal::Unreadable, number);
        }
    }
    return keepRegularFile(fd, refusal, error, size);
}

int keepRegularFile(int fd, OutsideFileRefusal* refusal, int* error, qint64* size, unsigned* mode)
{
    struct stat st {};
    OutsideFileRefusal why = OutsideFileRefusal::None;
    int number = 0;
    if (::fstat(fd, &st) != 0) {
        why = OutsideFileRefusal::Unreadable;
        number = errno;
    } else if (!S_ISREG(st.st_mode)) {
        why = OutsideFileRefusal::NotRegular;
        number = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    } else if (const int fl = ::fcntl(fd, F_GETFL); fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        why = OutsideFileRefusal::Unreadable;
        number = errno;
    }
    if (mode)
        *mode = why == OutsideFileRefusal::Unreadable ? 0u : unsigned(st.st_mode);
    if (why != OutsideFileRefusal::None) {
        ::close(fd);
        refuse(refusal, why);
        if (error)
            *error = number;
        return -1;
    }
    if (refusal)
        *refusal = OutsideFileRefusal::None;
    if (error)
        *error = 0;
    if (size)
        *size = st.st_size;
    return fd;
}

int openLookedAt(int looked, int flags, bool folder)
{
    struct stat seen {};
    if (looked < 0 || ::fstat(looked, &seen) != 0)
        return -1;
    if (folder ? !S_ISDIR(seen.st_mode) : !S_ISREG(seen.st_mode)) {
        errno = S_ISDIR(seen.st_mode) ? EISDIR : folder ? ENOTDIR : ENODEV;
        return -1;
    }
    const QByteArray name = QFile::encodeName(descriptorPath(looked));
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY | (folder ? O_DIRECTORY : 0));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

int openUnfollowedLookedAt(const QByteArray& name, int flags, bool folder)
{
    int looked = -1;
    do {
        looked = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    } while (looked < 0 && errno == EINTR);
    if (looked < 0)
        return -1;
    struct stat st {};
    int fd = -1;
    if (::fstat(looked, &st) == 0 && S_ISLNK(st.st_mode))
        errno = ELOOP;
    else
        fd = openLookedAt(looked, flags, folder);
    const int error = errno;
    ::close(looked);
    errno = error;
    return fd;
}

namespace {

// The resolved path of `path` (links followed), "" when it cannot be resolved.
QByteArray realPathOf(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    QByteArray out(resolved);
    ::free(resolved);
    return out;
}

// Whether the resolved path `inner` lies below the resolved folder `outer`.
bool below(const QByteArray& inner, const QByteArray& outer)
{
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    if (outer == "/")
        return inner.size() > 1;
    return inner.size() > outer.size() + 1 && inner.startsWith(outer) && inner.at(outer.size()) == '/';
}

// The path of the file open in `fd`, as the system resolved it at the open.
QByteArray openedPathOf(int fd)
{
#ifdef Q_OS_LINUX
    QByteArray name(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(QFile::encodeName(descriptorPath(fd)).constData(), name.data(), size_t(name.size()));
    if (n <= 0 || n >= name.size())
        return QByteArray();
    name.resize(n);
    return name;
#else
    return realPathOf(QFile::encodeName(descriptorPath(fd)));
#endif
}

// The folder holding `path` (as written).
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace

int openRegularFileWithin(const QString& path, const QString& within, OutsideFileRefusal* refusal, int* error,
                          qint64* size)
{
    const auto leadsOut = [&] {
        refuse(refusal, OutsideFileRefusal::Link);
        if (error)
            *error = ELOOP;
        return -1;
    };
    const QByteArray root = realPathOf(QFile::encodeName(within));
    const QByteArray native = QFile::encodeName(path);
    // The folders on its way first: a folder that is a link leading out of `within` is not entered.
    if (const QByteArray folder = realPathOf(folderOf(native));
        !folder.isEmpty() && folder != root && !below(folder, root))
        return leadsOut();
    OutsideFileRefusal why = OutsideFileRefusal::None;
    int fd = openRegularFile(path, true, &why, error, size);
    if (fd < 0 && why == OutsideFileRefusal::Link) {
        // A link at the file's name: followed only to a file in `within`.
        if (!below(realPathOf(native), root))
            return leadsOut();
        fd = openRegularFile(path, false, &why, error, size);
    }
    if (fd < 0) {
        refuse(refusal, why);
        return -1;
    }
    // What was opened, by its descriptor: nothing swapped in meanwhile leads out. (Where the system cannot name the
    // descriptor, the name is resolved once more.)
    QByteArray opened = openedPathOf(fd);
    if (opened.isEmpty())
        opened = realPathOf(native);
    if (!below(opened, root)) {
        ::close(fd);
        return leadsOut();
    }
    if (refusal)
        *refusal = OutsideFileRefusal::None;
    return fd;
}

bool resolvesWithin(const QString& path, const QString& within)
{
    return below(realPathOf(QFile::encodeName(path)), realPathOf(QFile::encodeName(within)));
}

QString descriptorPath(int fd)
{
#ifdef Q_OS_LINUX
    return QStringLiteral("/proc/self/fd/") + QString::number(fd);
#else
    return QStringLiteral("/dev/fd/") + QString::number(fd);
#endif
}

bool openOutsideFile(const QString& path, QFile& file, OutsideFileRefusal* refusal, const OutsideFileLimits& limits)
{
    if (file.isOpen())
        file.close();
    qint64 size = 0;
    const int fd = openRegularFile(path, limits.noFollowLink, refusal, nullptr, &size);
    if (fd < 0)
        return false;
    if (size > limits.maxBytes) {
        ::close(fd);
        return refuse(refusal, OutsideFileRefusal::TooLarge);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(refusal, OutsideFileRefusal::Unreadable);
    }
    return true;
}

namespace {

// A buffer the read is about to fill: backed by large pages where the system offers them on request, so that its
// first fill costs a fault for every 2 MiB instead of one for every 4 KiB page (a file of tens of megabytes read into
// a fresh buffer cost more in those faults than in the copy of its bytes). Only the pages wholly inside the buffer are
// advised; an advice not taken changes nothing.
void adviseLargePages(char* data, qsizetype size)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr kLarge = 2 * 1024 * 1024;
    if (size < qsizetype(2 * kLarge))
        return;
    const quintptr begin = (reinterpret_cast<quintptr>(data) + kLarge - 1) & ~(kLarge - 1);
    const quintptr end = (reinterpret_cast<quintptr>(data) + quintptr(size)) & ~(kLarge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

std::optional<QByteArray> readOutsideFile(const QString& path, OutsideFileRefusal* refusal,
                                          const OutsideFileLimits& limits)
{
    QFile file;
    if (!openOutsideFile(path, file, refusal, limits))
        return std::nullopt;
    // The size the file states is read first, into a buffer of that size; what comes after it (a file that grew,
    // or one that states no size) is read in pieces that grow with what is there, up to one byte past the limit:
    // a file that grows past the limit while it is read is refused, not followed.
    const qint64 stated = std::min(file.size(), limits.maxBytes);
    QByteArray bytes;
    bytes.resize(qsizetype(stated));
    adviseLargePages(bytes.data(), bytes.size());
    qsizetype have = 0;
    while (have < bytes.size()) {
        const qint64 got = file.read(bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            refuse(refusal, OutsideFileRefusal::Unreadable);
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += qsizetype(got);
    }
    bytes.resize(have);
    if (have < stated)
        return bytes; // it ended before its stated size (it shrank)
    // What follows it (a file that grew, or one that states no size): a small look first, so that a file of the
    // size it stated costs no more; then pieces as large as what is there (at least 64 KiB), up to one byte past the
    // limit.
    char probe[4096];
    qint64 got = file.read(probe, sizeof probe);
    if (got > 0)
        bytes.append(probe, qsizetype(got));
    while (got > 0) {
        if (bytes.size() > limits.maxBytes) {
            refuse(refusal, OutsideFileRefusal::TooLarge);
            return std::nullopt;
        }
        const qsizetype at = bytes.size();
        const qint64 want = std::min<qint64>(std::max<qint64>(at, 64 * 1024), limits.maxBytes + 1 - at);
        bytes.resize(at + qsizetype(want));
        got = file.read(bytes.data() + at, want);
        bytes.resize(at + qsizetype(std::max<qint64>(got, 0)));
    }
    if (got < 0) {
        refuse(refusal, OutsideFileRefusal::Unreadable);
        return std::nullopt;
    }
    return bytes;
}

QString outsideFileRefusalText(OutsideFileRefusal refusal)
{
    switch (refusal) {
    case OutsideFileRefusal::None: return QString();
    case OutsideFileRefusal::Missing: return QStringLiteral("指定されたファイルが見つかりません。");
    case OutsideFileRefusal::NotRegular: return QStringLiteral("通常のファイルではありません。");
    case OutsideFileRefusal::Unreadable: return QStringLiteral("ファイルを開けません。");
    case OutsideFileRefusal::TooLarge: return QStringLiteral("ファイルが大きすぎます。");
    case OutsideFileRefusal::Link: return QStringLiteral("リンクのファイルは開けません。");
    }
    return QString();
}

} // namespace platform

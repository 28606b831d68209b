#include "platform/SaveFile.h"

#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/LockFile.h"
#include "platform/OutsideFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void tell(int* error, int value)
{
    if (error)
        *error = value;
}

// Waits until what was written on `fd` is on its medium: 0, or the error number the medium answers. A file system
// that cannot be asked (a pipe, a device) counts as done.
int syncHandle(int fd)
{
    return platform::syncDescriptor(fd, QString(), true);
}

// 0 when `fd` is a regular file, which is then read and written as a file opened without O_NONBLOCK is; else the
// error that names what it is (EISDIR for a folder, ENXIO for a FIFO, a device or a socket).
int notRegular(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return ENXIO;
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1)
        return errno;
    return 0;
}

// The descriptor of `folder` (opened for its lock alone), or -1.
int openFolderForLock(const QString& folder)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The number of characters of every tag, and the base they are written in.
constexpr int kTagWidth = 13;

// The most bytes a file name may have, and the room a marked temporary needs besides the name of its file: the
// prefix, a point and the tag, and what a writer adds to it (".XXXXXX", "-journal").
constexpr int kNameMax = 255;
constexpr int kMarkRoom = 10 + 1 + kTagWidth + 9;
// What a name cut short carries after it: "~" and eight hexadecimal digits of the whole name's digest.
constexpr int kDigestRoom = 9;

// ".pictorum-<file name>.". A name too long for that is cut short (whole characters) and followed by its whole
// digest, so that two names alike up to the cut keep marks of their own.
QString markedStem(const QString& fileName)
{
    QString name = fileName;
    qsizetype bytes = QFile::encodeName(name).size();
    if (bytes > kNameMax - kMarkRoom) {
        while (bytes > kNameMax - kMarkRoom - kDigestRoom && !name.isEmpty()) {
            name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
            bytes = QFile::encodeName(name).size();
        }
        const QByteArray digest = QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex();
        name += QLatin1Char('~') + QString::fromLatin1(digest.left(kDigestRoom - 1));
    }
    return kMarkedTemporaryPrefix + name + QLatin1Char('.');
}

// A marked name beside `target` that nothing has: made with O_EXCL by newFileBeside, chosen by SaveFile.
QString markedNameFor(const QFileInfo& target)
{
    return target.absolutePath() + QLatin1Char('/') + markedStem(target.fileName()) + randomTag();
}

// The writers' holds on the folders they make files in, by the file each made with newFileBeside: the descriptor of
// the folder, locked shared until the file is placed or discarded.
std::mutex& holdsLock()
{
    static std::mutex lock;
    return lock;
}
std::map<QString, int>& holdsBeside()
{
    static std::map<QString, int> holds;
    return holds;
}

void releaseHoldOf(const QString& made)
{
    int fd = -1;
    {
        const std::lock_guard<std::mutex> guard(holdsLock());
        const auto it = holdsBeside().find(made);
        if (it == holdsBeside().end())
            return;
        fd = it->second;
        holdsBeside().erase(it);
    }
    releaseFolder(fd);
}

bool isTagCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// What a writer adds to a marked name while it writes: nothing, a temporary file's ".XXXXXX" (QSaveFile, libzip),
// a lock (QSettings, with the file QLockFile makes to take over a stale one), the database engine's side files.
// Nothing else: a longer name is the temporary of another file whose name begins with this one's.
bool isWriterSuffix(QStringView rest)
{
    static const QLatin1String kSuffixes[] = {QLatin1String(".lock"), QLatin1String(".lock.rmlock"),
                                              QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")};
    if (rest.isEmpty() || std::find(std::begin(kSuffixes), std::end(kSuffixes), rest) != std::end(kSuffixes))
        return true;
    return rest.size() == 7 && rest.front() == QLatin1Char('.')
        && std::all_of(rest.begin() + 1, rest.end(),
                       [](QChar c) { return c.isDigit() || (c.unicode() < 128 && c.isLetter()); });
}

} // namespace

QString randomTag()
{
    // 64 random bits in base 36 take at most 13 characters; zeros in front make every tag as wide.
    return QString::number(QRandomGenerator::global()->generate64(), 36).rightJustified(kTagWidth, QLatin1Char('0'));
}

bool isTag(QStringView text)
{
    return text.size() == kTagWidth && std::all_of(text.begin(), text.end(), isTagCharacter);
}

// The longest a writer waits for a sweep of the folder it writes in to end.
constexpr qint64 kMostFolderWaitMs = 5000;

int holdFolder(const QString& folder)
{
    const int fd = openFolderForLock(folder);
    if (fd >= 0)
        holdOpenFolder(fd);
    return fd;
}

void holdOpenFolder(int fd)
{
    // A sweep holds the folder only while it looks at its names: the writer waits for it, a few seconds at most. A
    // lock held longer is no sweep's (another program holds the folder for good), and the writer goes on without it:
    // what such a program might take is at worst the writer's own new file, which then fails, the old one kept.
    QElapsedTimer waited;
    waited.start();
    int pause = 1;
    while (lockDescriptor(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A file system without locks: nothing is swept there either (SweepDeadTemporaries cannot lock it).
        if (errno != EWOULDBLOCK || waited.elapsed() >= kMostFolderWaitMs)
            break;
        QThread::msleep(ulong(pause));
        pause = std::min(pause * 2, 50);
    }
}

void releaseFolder(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

FolderAlone::FolderAlone(const QString& folder)
{
    if (folder.isEmpty())
        return;
    m_fd = openFolderForLock(folder);
    m_held = m_fd >= 0 && lockDescriptor(m_fd, LOCK_EX | LOCK_NB) == 0;
}

FolderAlone::~FolderAlone()
{
    releaseFolder(m_fd);
}

int SweepDeadTemporaries(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return 0;
    // Only while no writer holds the folder: every temporary of its file there is then one a killed writer left.
    const FolderAlone alone(folder);
    return alone.held() ? RemoveMarkedTemporaries(folder, fileName) : 0;
}

namespace {

// What killed runs of the output `target` left beside it, taken before a run makes its own new file there (and
// holds the folder): only while no writer holds the folder.
void sweepBeforeOutput(const QFileInfo& target)
{
    SweepDeadTemporaries(target.absolutePath(), target.fileName());
}

} // namespace

QString newOutputFileBeside(const QString& target, int* error)
{
    sweepBeforeOutput(QFileInfo(target));
    return newFileBeside(target, error);
}

void discardFileBeside(const QString& made)
{
    if (made.isEmpty())
        return;
    ::unlink(QFile::encodeName(made).constData());
    unmarkOwnTemporary(made);
    releaseHoldOf(made);
}

QString markedNameBeside(const QString& target)
{
    return markedNameFor(QFileInfo(target));
}

QString markedNameWithTag(const QString& target, const QString& tag)
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + markedStem(info.fileName()) + tag;
}

bool isMarkedTemporary(const QString& name)
{
    return name.startsWith(kMarkedTemporaryPrefix) && name.size() > kMarkedTemporaryPrefix.size();
}

bool isMarkedTemporaryOf(const QString& name, const QString& fileName)
{
    const QString stem = markedStem(fileName);
    if (fileName.isEmpty() || !name.startsWith(stem))
        return false;
    // The tag of its one width, then the end or what a writer added.
    const QStringView rest = QStringView(name).sliced(stem.size());
    return rest.size() >= kTagWidth && isTag(rest.first(kTagWidth)) && isWriterSuffix(rest.sliced(kTagWidth));
}

namespace {

// The first line of a temporaries' mark: only this program writes it.
constexpr char kOwnMarkHeader[] = "Pictorum: the program's own temporaries, by tag\n";
// The ending of a mark's name, after the marked name it stands for.
const QString kOwnMarkEnding = QStringLiteral(".own");

std::atomic<bool> g_unnamedFilesRefused{false};

// The marked name (".pictorum-<file name>.<tag>") of the marked temporary or mark named `name`, what a writer added
// left out; "" for a name of no such shape.
QString markedBaseOf(const QString& name)
{
    if (!isMarkedTemporary(name))
        return QString();
    for (qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot > kMarkedTemporaryPrefix.size();
         dot = name.lastIndexOf(QLatin1Char('.'), dot - 1)) {
        const QStringView rest = QStringView(name).sliced(dot + 1);
        if (rest.size() >= kTagWidth && isTag(rest.first(kTagWidth))
            && (isWriterSuffix(rest.sliced(kTagWidth)) || rest.sliced(kTagWidth) == kOwnMarkEnding))
            return name.left(dot + 1 + kTagWidth);
    }
    return QString();
}

QByteArray ownMarkText(const QString& base)
{
    return QByteArray(kOwnMarkHeader) + QFile::encodeName(base) + '\n';
}

// The folder part of `name` ("" none) and its last part.
std::pair<QByteArray, QByteArray> splitLast(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray(), name};
    return {slash == 0 ? QByteArray("/") : name.left(slash), name.mid(slash + 1)};
}

// Writes all of `text` to `fd`; 0, or the error number.
int writeAll(int fd, const QByteArray& text)
{
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        written += n;
    }
    return 0;
}

// The mark of the marked temporary `name` in the open folder `folder`: its name, relative as `name` is.
QByteArray markNameFor(const QByteArray& name)
{
    const auto [dir, last] = splitLast(name);
    const QString base = markedBaseOf(QFile::decodeName(last));
    if (base.isEmpty())
        return QByteArray();
    const QByteArray mark = QFile::encodeName(base + kOwnMarkEnding);
    return dir.isEmpty() ? mark : (dir == "/" ? dir : dir + '/') + mark;
}

// Whether the mark `markName` in the open folder `folder` stands, a regular file holding the text written for `base`.
bool markStands(int folder, const QByteArray& markName, const QString& base)
{
    const QByteArray expected = ownMarkText(base);
    const int fd = ::openat(folder, markName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool proven = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == expected.size()) {
        QByteArray text(expected.size(), Qt::Uninitialized);
        proven = ::pread(fd, text.data(), size_t(text.size()), 0) == text.size() && text == expected;
    }
    ::close(fd);
    return proven;
}

} // namespace

void setUnnamedFilesRefused(bool refused)
{
    g_unnamedFilesRefused = refused;
}

int createFileWithText(int folder, const QByteArray& name, const QByteArray& text, bool lock, int* error)
{
    const auto failed = [error](int why) {
        tell(error, why);
        errno = why;
        return -1;
    };
    if (!g_unnamedFilesRefused) {
        // Written and locked while it has no name, then linked in: nobody ever finds it at its name without its text.
        const auto [dir, last] = splitLast(name);
        int fd = -1;
        do {
            fd = ::openat(folder, dir.isEmpty() ? "." : dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            if (const int why = writeAll(fd, text); why != 0) {
                ::close(fd);
                return failed(why);
            }
            if (lock)
                lockDescriptor(fd, LOCK_EX | LOCK_NB);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                tell(error, 0);
                return fd;
            }
            const int why = errno;
            ::close(fd);
            if (why == EEXIST || why == ENOSPC || why == EDQUOT || why == EACCES || why == EROFS)
                return failed(why);
            // (No /proc here, or a file system that links no unnamed file: made the other way.)
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return failed(errno);
        }
    }
    int fd = -1;
    do {
        fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failed(errno);
    if (lock)
        lockDescriptor(fd, LOCK_EX | LOCK_NB);
    if (const int why = writeAll(fd, text); why != 0) {
        ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
        return failed(why);
    }
    tell(error, 0);
    return fd;
}

QString ownMarkName(const QString& name)
{
    const QString base = markedBaseOf(name);
    return base.isEmpty() ? QString() : base + kOwnMarkEnding;
}

bool markOwnTemporaryAt(int folder, const QByteArray& name)
{
    const QByteArray mark = markNameFor(name);
    if (mark.isEmpty())
        return false;
    const QString base = markedBaseOf(QFile::decodeName(splitLast(name).second));
    if (markStands(folder, mark, base))
        return true; // one mark for every temporary of the tag
    const int fd = createFileWithText(folder, mark, ownMarkText(base), false);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool markOwnTemporary(const QString& path)
{
    return markOwnTemporaryAt(AT_FDCWD, QFile::encodeName(path));
}

void unmarkOwnTemporaryAt(int folder, const QByteArray& name)
{
    const QByteArray mark = markNameFor(name);
    if (!mark.isEmpty() && markStands(folder, mark, markedBaseOf(QFile::decodeName(splitLast(name).second))))
        ::unlinkat(folder, mark.constData(), 0);
}

void unmarkOwnTemporary(const QString& path)
{
    unmarkOwnTemporaryAt(AT_FDCWD, QFile::encodeName(path));
}

bool provenOwnTemporary(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QByteArray mark = markNameFor(name);
    return !mark.isEmpty() && markStands(AT_FDCWD, mark, markedBaseOf(QFileInfo(path).fileName()));
}

int RemoveMarkedTemporaries(const QString& folder, const QString& fileName, bool ownFolder)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    QStringList marks;
    for (const QString& name : dir.entryList({kMarkedTemporaryPrefix + QLatin1Char('*')},
                                             QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QString path = dir.absoluteFilePath(name);
        if (!isMarkedTemporaryOf(name, fileName)) {
            // The marks of this file's temporaries go once the temporaries they prove are gone.
            const QString base = markedBaseOf(name);
            if (name == base + kOwnMarkEnding && isMarkedTemporaryOf(base, fileName))
                marks << path;
            continue;
        }
        struct stat st {};
        const bool regular = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
        if (regular && (ownFolder || provenOwnTemporary(path)) && ::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
    }
    const QStringList standing =
        marks.isEmpty() ? QStringList() : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& mark : std::as_const(marks)) {
        const QString base = markedBaseOf(QFileInfo(mark).fileName());
        const bool alone = std::none_of(standing.cbegin(), standing.cend(), [&](const QString& name) {
            return name != QFileInfo(mark).fileName() && markedBaseOf(name) == base;
        });
        if (alone && markStands(AT_FDCWD, QFile::encodeName(mark), base))
            ::unlink(QFile::encodeName(mark).constData());
    }
    return removed;
}

bool isLinkPath(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isSymLink();
}

QString linkRefusalText(const QString& path)
{
    return QStringLiteral("ファイル") + path + QStringLiteral("はほかの場所へのリンクのため、書き込みません。");
}

QString writeFailureText(const QString& path, int error, const QString& systemText)
{
    if (error == ELOOP)
        return linkRefusalText(path);
    if (error == ENOSPC || error == EDQUOT)
        return kMediumFullText;
    const QString system = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : systemText;
    const QString text = QStringLiteral("ファイルを保存できません。");
    return system.isEmpty() ? text : text + QLatin1Char('(') + system + QLatin1Char(')');
}

QString writeFailureMessage(const QString& path, int error, const QString& systemText)
{
    return failureNamingFile(path, writeFailureText(path, error, systemText));
}

QString failureNamingFile(const QString& path, const QString& reason)
{
    return reason == linkRefusalText(path) ? reason : QDir::toNativeSeparators(path) + QStringLiteral(" : ") + reason;
}

QString temporaryFileFailureMessage(const QString& path, int error, const QString& systemText, const QString& folder)
{
    if (error == ENOSPC || error == EDQUOT)
        return failureNamingFile(folder.isEmpty() ? QDir::tempPath() : folder, kTemporaryFolderFullText);
    return writeFailureMessage(path, error, systemText);
}

QString temporaryFolderFailureMessage(const QString& folder, int error)
{
    QString reason;
    switch (error) {
    case ENOSPC:
    case EDQUOT: reason = kTemporaryFolderFullText; break;
    case EACCES:
    case EPERM: reason = QStringLiteral("一時フォルダに書き込む権限がありません。"); break;
    case EROFS: reason = QStringLiteral("一時フォルダは読み取り専用です。"); break;
    case ENOENT:
    case ENOTDIR: reason = QStringLiteral("一時フォルダが見つかりません。"); break;
    default: {
        reason = QStringLiteral("一時フォルダに作業用のフォルダを作成できません。");
        if (error != 0)
            reason += QLatin1Char('(') + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')');
    }
    }
    return QDir::toNativeSeparators(folder) + QStringLiteral(" : ") + reason;
}

int openForWriting(const QString& path, int flags, int* error, int mode)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    // O_NOFOLLOW answers a link with ELOOP; with O_EXCL a link is an existing file (EEXIST), told as a link too.
    tell(error, fd >= 0 ? 0 : (errno == EEXIST && isLinkPath(path) ? ELOOP : errno));
    return fd;
}

QString newFileBeside(const QString& target, int* error)
{
    const QFileInfo info(target);
    // The folder is held from before the file exists until it is placed or discarded: no sweep takes it meanwhile.
    const int hold = holdFolder(info.absolutePath());
    int last = EEXIST;
    for (int attempt = 0; attempt < 8 && last == EEXIST; ++attempt) {
        const QString name = markedNameFor(info);
        // Marked before it is made: a program killed at any point leaves it proven its own.
        if (!markOwnTemporary(name)) {
            last = errno != 0 ? errno : EIO;
            if (last == EEXIST)
                continue;
            break;
        }
        const int fd = openForWriting(name, O_WRONLY | O_CREAT | O_EXCL, &last);
        if (fd < 0)
            unmarkOwnTemporary(name);
        if (fd >= 0) {
            ::close(fd);
            if (hold >= 0) {
                const std::lock_guard<std::mutex> guard(holdsLock());
                holdsBeside()[name] = hold;
            }
            tell(error, 0);
            return name;
        }
        if (last == ELOOP) // a link of that name is just another name taken
            last = EEXIST;
    }
    releaseFolder(hold);
    tell(error, last);
    return QString();
}

int newUnnamedFile(const QString& folder, const QString& target, int* error)
{
    int fd = -1;
    if (g_unnamedFilesRefused)
        errno = EOPNOTSUPP; // as a file system that makes no file without a name answers
    else
        fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        tell(error, 0);
        return fd;
    }
    // A name of the program's own, marked, that the file loses at once: between the two it is empty (proven the
    // program's own by that alone where the file system keeps no mark), for the sweep of its folder after a kill.
    int last = EEXIST;
    for (int attempt = 0; attempt < 8 && last == EEXIST; ++attempt) {
        const QString marked = markedNameBeside(target);
        const QByteArray name = QFile::encodeName(marked);
        // Marked before it is made, so that a kill before its name goes leaves what the sweep knows as ours.
        if (!markOwnTemporary(marked)) {
            last = errno != 0 ? errno : EIO;
            break;
        }
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        last = fd >= 0 ? 0 : errno == ELOOP ? EEXIST : errno;
        if (fd >= 0) {
            ReachFaultPoint("unnamed.marked");
            if (::unlink(name.constData()) != 0) {
                last = errno;
                ::close(fd);
                fd = -1;
            }
        }
        unmarkOwnTemporary(marked);
    }
    tell(error, last);
    return fd;
}

bool placeFile(const QString& made, const QString& target, int* error)
{
    int failure = 0;
    if (isLinkPath(target))
        failure = ELOOP;
    else if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0)
        failure = errno;
    if (failure != 0)
        QFile::remove(made);
    // Placed or gone: no temporary of its tag any more.
    unmarkOwnTemporary(made);
    releaseHoldOf(made);
    tell(error, failure);
    return failure == 0;
}

bool syncFile(const QString& path, int* error)
{
    // Never waiting on what stands at the name, nor opening it unless it is a regular file: a FIFO or a device put
    // there is looked at without being opened (O_PATH) and refused at once; a link is not followed.
    const int fd = openUnfollowedLookedAt(QFile::encodeName(path), O_RDONLY | O_NONBLOCK, false);
    if (fd < 0) {
        tell(error, errno == ENODEV ? ENXIO : errno); // named as notRegular names it
        return false;
    }
    const int failure = syncHandle(fd);
    ::close(fd);
    tell(error, failure);
    return failure == 0;
}

int shortFileFailure(const QString& path)
{
    int failure = 0;
    // Never waiting on what stands at the name (a FIFO with no reader would hold the open for good).
    const int fd = openForWriting(path, O_WRONLY | O_APPEND | O_NONBLOCK, &failure);
    if (fd < 0)
        return failure != 0 ? failure : EIO;
    if (const int other = notRegular(fd); other != 0) {
        ::close(fd);
        return other;
    }
    // As much as a library writes at once, at the end where its writing stopped.
    static const char kRoom[1 << 16] = {};
    size_t written = 0;
    failure = EIO;
    while (written < sizeof kRoom) {
        const ssize_t n = ::write(fd, kRoom + written, sizeof kRoom - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                failure = errno;
            break;
        }
        written += size_t(n);
    }
    if (written == sizeof kRoom) {
        if (const int synced = syncHandle(fd); synced != 0)
            failure = synced;
    }
    ::close(fd);
    return failure;
}

SaveFile::SaveFile(const QString& name, Sweep sweep) : QSaveFile(name), m_target(name), m_sweep(sweep) {}

SaveFile::SaveFile(const QString& name, QObject* parent) : QSaveFile(name, parent), m_target(name) {}

SaveFile::~SaveFile()
{
    // A new file not committed goes now, and then its mark; one QSaveFile completed under its marked name and never
    // placed (a writer stopped between the two) keeps its mark, for the next sweep.
    if (isOpen()) {
        cancelWriting();
        QSaveFile::commit();
    }
    struct stat left {};
    if (m_marked && ::lstat(QFile::encodeName(m_made).constData(), &left) != 0)
        unmarkOwnTemporary(m_made);
    releaseFolder(m_hold);
}

bool SaveFile::open(OpenMode mode)
{
    if (isLinkPath(m_target)) {
        m_failure = ELOOP;
        setErrorString(linkRefusalText(m_target));
        return false;
    }
    // As QSaveFile does for the file it replaces: a folder, or a file that may not be written, is not replaced.
    const QFileInfo existing(m_target);
    if (existing.exists() && (existing.isDir() || !existing.isWritable())) {
        m_failure = existing.isDir() ? EISDIR : EACCES;
        setErrorString(QString::fromLocal8Bit(std::strerror(m_failure)));
        return false;
    }
    // QSaveFile writes the marked name (through a file of its own that takes that name when committed), while the
    // folder is held: no sweep takes it.
    if (m_hold < 0) {
        // Before the folder is held: the sweep takes it alone.
        if (m_sweep == Sweep::Output)
            sweepBeforeOutput(existing);
        m_hold = holdFolder(existing.absolutePath());
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_made = markedNameFor(existing);
        const QFileInfo taken(m_made);
        if (!taken.exists() && !taken.isSymLink())
            break;
    }
    QSaveFile::setFileName(m_made);
    // Marked before QSaveFile makes its file: a program killed at any point leaves it proven its own.
    m_marked = markOwnTemporary(m_made);
    errno = 0;
    const bool opened = QSaveFile::open(mode);
    m_failure = opened ? 0 : errno;
    if (!opened && m_marked) {
        unmarkOwnTemporary(m_made);
        m_marked = false;
    }
    // The new file keeps the mode of the one it replaces.
    if (opened && existing.exists())
        setPermissions(existing.permissions());
    return opened;
}

qint64 SaveFile::writeData(const char* data, qint64 length)
{
    qint64 written = 0;
    while (written < length) {
        errno = 0;
        const qint64 n = QSaveFile::writeData(data + written, length - written);
        if (n <= 0) {
            // The first failure is the one told (a later write fails without asking the medium).
            if (m_failure == 0)
                m_failure = errno != 0 ? errno : EIO;
            return -1;
        }
        written += n;
    }
    return written;
}

bool SaveFile::commit()
{
    // The last buffered bytes are written here, not left to QSaveFile, which does not look whether that took; then
    // the bytes are waited for on the medium. A failed write is final: the new file goes, whatever QSaveFile made of
    // the failure.
    if (isOpen() && m_failure == 0) {
        errno = 0;
        if (!flush())
            m_failure = errno != 0 ? errno : EIO;
        else
            m_failure = syncHandle(handle());
    }
    if (isOpen() && m_failure != 0)
        cancelWriting();
    errno = 0;
    const auto letGo = qScopeGuard([this] {
        // Placed or gone: its mark goes (placeFile takes it when it places the file).
        if (m_marked)
            unmarkOwnTemporary(m_made);
        m_marked = false;
        releaseFolder(m_hold);
        m_hold = -1;
    });
    if (!QSaveFile::commit()) {
        if (m_failure == 0)
            m_failure = errno;
        return false;
    }
    // Complete and on the disk: it takes the file's place (never a link's), or goes.
    int error = 0;
    if (!placeFile(m_made, m_target, &error)) {
        m_failure = error;
        setErrorString(QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
}

int SaveFile::failure() const
{
    // Qt tells a write that found no room as a resource error.
    return m_failure == 0 && error() == QFileDevice::ResourceError ? ENOSPC : m_failure;
}

QString SaveFile::failureText() const
{
    return writeFailureText(fileName(), failure(), errorString());
}

QString SaveFile::failureMessage() const
{
    return writeFailureMessage(fileName(), failure(), errorString());
}

bool openAppending(QFile& file, bool truncate, QString* errorText)
{
    if (file.isOpen())
        file.close();
    const QString path = file.fileName();
    int error = 0;
    // Opened without waiting: a FIFO at the name (nobody reading it) would hold the writer for good; only a regular
    // file is appended to.
    int fd = openForWriting(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | (truncate ? O_TRUNC : 0), &error, 0600);
    struct stat kind {};
    if (fd >= 0 && (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode))) {
        ::close(fd);
        fd = -1;
        error = S_ISDIR(kind.st_mode) ? EISDIR : ENODEV;
    }
    if (fd < 0) {
        if (errorText)
            *errorText = writeFailureText(path, error == ENXIO ? ENODEV : error);
        return false;
    }
    // The file is then opened by its name (a file opened on a handle forgets it); it must be the very file just
    // opened without following a link.
    struct stat held {};
    struct stat opened {};
    const bool same = file.open(QIODevice::WriteOnly | QIODevice::Append) && ::fstat(fd, &held) == 0
        && ::fstat(file.handle(), &opened) == 0 && held.st_dev == opened.st_dev && held.st_ino == opened.st_ino;
    ::close(fd);
    if (same)
        return true;
    if (errorText)
        *errorText = file.isOpen() ? linkRefusalText(path) : writeFailureText(path, 0, file.errorString());
    file.close();
    return false;
}

} // namespace platform

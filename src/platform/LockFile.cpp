#include "platform/LockFile.h"

#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// How long an empty lock must stay empty and unlocked before it is taken for a killed holder's: a live holder locks
// it right after making it, a matter of microseconds.
constexpr int kEmptyLockSettleMs = 50;

// The most a holder's text is read of (three short lines in QLockFile's form).
constexpr qint64 kMaxLockText = 4096;

// The first line of a lock of the program's own form: only this program writes it.
constexpr char kOwnLockHeader[] = "Pictorum: a name held while it is written\n";

// The lock's text, as QLockFile writes it: the process id, the program's name and the host; in the program's own
// form after its first line.
QByteArray holderText(LockFile::Form form)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return (form == LockFile::Form::Own ? QByteArray(kOwnLockHeader) : QByteArray())
        + QByteArray::number(qint64(::getpid())) + '\n' + QFileInfo(program).fileName().toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
}

// The holder's lines of a lock's text (QLockFile's), its own first line left out for the program's form; nothing
// when the text is not of that form.
std::optional<QByteArray> holderLines(const QByteArray& text, LockFile::Form form)
{
    if (form == LockFile::Form::Shared)
        return text;
    if (!text.startsWith(kOwnLockHeader))
        return std::nullopt;
    return text.mid(qsizetype(sizeof kOwnLockHeader) - 1);
}

// Whether locks are refused as by a medium that takes none (set by tests).
std::atomic<bool> g_locksRefused{false};

// Whether the process `pid` of this host runs.
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Whether the holder the text names is gone: it names a process of this host that no longer runs (what QLockFile
// looks at; a lock of another host is never taken for stale by its text).
bool holderGone(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok)
        return false;
    const QByteArray host = lines.value(2);
    return (host.isEmpty() || host == QSysInfo::machineHostName().toUtf8()) && !processRuns(pid);
}

// Whether `text` is a lock's: in QLockFile's form nothing (a holder killed before it wrote its name), or a process id
// on its first line; in the program's own, its first line and a process id after it (it is made with its text).
bool inLockForm(const QByteArray& text, LockFile::Form form)
{
    const std::optional<QByteArray> lines = holderLines(text, form);
    if (!lines)
        return false;
    const QByteArray first = lines->left(lines->indexOf('\n'));
    return (form == LockFile::Form::Shared && lines->isEmpty())
        || (!first.isEmpty() && std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// The holder's text read from the open lock `fd` (from its start).
QByteArray readText(int fd)
{
    QByteArray text(int(kMaxLockText), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, size_t(text.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    text.truncate(got);
    return text;
}

// Whether the file open in `fd` is still what stands at `name` (nobody took it over meanwhile).
bool stillAtName(int fd, const QByteArray& name)
{
    struct stat open {};
    struct stat there {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &there) == 0 && open.st_dev == there.st_dev
        && open.st_ino == there.st_ino;
}

} // namespace

LockFile::LockFile(const QString& path, Form form) : m_path(path), m_form(form) {}

LockFile::~LockFile()
{
    unlock();
}

void LockFile::unlock()
{
    if (m_fd < 0)
        return;
    // The name goes while the flock is still held: whoever opens the lock meanwhile finds it held, then gone.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool LockFile::tryLock(int waitMs)
{
    if (m_fd >= 0)
        return true;
    m_failure = Failure::None;
    m_error = 0;
    const auto failed = [&](Failure why, int number) {
        m_failure = why;
        m_error = number;
        return false;
    };
    const QByteArray name = QFile::encodeName(m_path);
    QElapsedTimer waited;
    waited.start();
    int pause = 5;
    for (;;) {
        // Made as QLockFile makes it: with O_EXCL (so that nothing standing at the name, a link included, is ever
        // opened through this call), locked, then the holder's name written.
        int fd = -1;
        if (m_form == Form::Own) {
            // Made holding its text and locked before it has its name: nothing at the name is ever a lock of this form
            // without the first line only this program writes.
            int made = 0;
            fd = createFileWithText(AT_FDCWD, name, holderText(m_form), true, &made);
            if (fd >= 0) {
                m_fd = fd;
                return true;
            }
            errno = made;
        } else {
            do {
                fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
            } while (fd < 0 && errno == EINTR);
        }
        if (fd >= 0) {
            // Locked before anything is written: another process that looks at the lock meanwhile holds its flock
            // only for a moment. One that took it for a killed holder's (held up here for long) has removed it: then
            // this is no longer the lock at the name, and it is made again. A file system without flock: the text
            // alone says who holds it.
            QElapsedTimer locking;
            locking.start();
            int locked = -1;
            int lockError = 0;
            while ((locked = lockDescriptor(fd, LOCK_EX | LOCK_NB)) != 0) {
                lockError = errno;
                if ((lockError != EWOULDBLOCK && lockError != EINTR) || locking.elapsed() > 2000)
                    break;
                QThread::msleep(1);
            }
            if (locked != 0 && lockError == EWOULDBLOCK) {
                if (stillAtName(fd, name))
                    ::unlink(name.constData());
                ::close(fd);
                return failed(Failure::Busy, EWOULDBLOCK);
            }
            if (!stillAtName(fd, name)) {
                ::close(fd);
                continue;
            }
            const QByteArray text = holderText(m_form);
            if (::write(fd, text.constData(), size_t(text.size())) != text.size()) {
                const int number = errno != 0 ? errno : ENOSPC;
                ::unlink(name.constData());
                ::close(fd);
                return failed(Failure::System, number);
            }
            m_fd = fd;
            return true;
        }
        if (errno != EEXIST)
            return failed(Failure::System, errno);

        // Taken, or something else stands there: looked at through the gate, never waiting, never through a link.
        OutsideFileRefusal refusal = OutsideFileRefusal::None;
        int error = 0;
        qint64 size = 0;
        const int held = openRegularFile(m_path, true, &refusal, &error, &size);
        if (held < 0) {
            switch (refusal) {
            case OutsideFileRefusal::Missing: continue; // let go of meanwhile
            case OutsideFileRefusal::Link: return failed(Failure::Link, ELOOP);
            case OutsideFileRefusal::NotRegular: return failed(Failure::NotRegular, error);
            default: return failed(Failure::System, error);
            }
        }
        bool stale = false;
        if (lockDescriptor(held, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it. An empty one may be a live holder's between its making and its lock: it is stale
            // once it has stayed empty and unlocked for a moment. A file of another text is no lock: someone's own
            // file under that name, never taken over.
            if ((size > 0 || m_form == Form::Own) && !inLockForm(readText(held), m_form)) {
                ::close(held);
                return failed(Failure::NotALock, EEXIST);
            }
            stale = size > 0;
            if (!stale) {
                lockDescriptor(held, LOCK_UN);
                QThread::msleep(kEmptyLockSettleMs);
                struct stat st {};
                stale = lockDescriptor(held, LOCK_EX | LOCK_NB) == 0 && ::fstat(held, &st) == 0 && st.st_size == 0;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            // No flock on this file system: the holder named in the text, or an empty text, decides.
            const QByteArray text = readText(held);
            if (!inLockForm(text, m_form)) {
                ::close(held);
                return failed(Failure::NotALock, EEXIST);
            }
            if (text.isEmpty()) {
                QThread::msleep(kEmptyLockSettleMs);
                stale = readText(held).isEmpty();
            } else {
                stale = holderGone(*holderLines(text, m_form));
            }
        }
        // Taken over: removed while held here, and only when it is still the file at the name.
        if (stale && stillAtName(held, name) && ::unlink(name.constData()) != 0) {
            const int number = errno;
            ::close(held);
            return failed(Failure::System, number);
        }
        ::close(held);
        if (stale)
            continue;
        if (waited.elapsed() >= waitMs)
            return failed(Failure::Busy, EWOULDBLOCK);
        QThread::msleep(ulong(std::min<qint64>(pause, std::max<qint64>(1, waitMs - waited.elapsed()))));
        pause = std::min(pause * 2, 100);
    }
}

bool isLockFile(const QString& path)
{
    if (!path.endsWith(QLatin1String(".lock")))
        return false;
    const std::optional<QByteArray> text = readOutsideFile(path, nullptr, OutsideFileLimits{kMaxLockText});
    if (!text)
        return false;
    return inLockForm(*text, LockFile::Form::Shared);
}

bool LockFile::isOwnLock(const QString& path)
{
    const std::optional<QByteArray> text = readOutsideFile(path, nullptr, OutsideFileLimits{kMaxLockText});
    return text && inLockForm(*text, Form::Own);
}

bool LockFile::heldNow(const QString& path)
{
    // Looked at without waiting and never through a link; nothing is made at the name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool held = false;
    if (const QByteArray text = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? readText(fd) : QByteArray();
        inLockForm(text, Form::Own)) {
        if (lockDescriptor(fd, LOCK_SH | LOCK_NB) == 0)
            lockDescriptor(fd, LOCK_UN);
        else if (errno == EWOULDBLOCK)
            held = true;
        else if (errno != EINTR) // no locks on this medium: the holder its text names decides, as tryLock takes it
            held = !holderGone(*holderLines(text, Form::Own));
    }
    ::close(fd);
    return held;
}

int lockDescriptor(int fd, int operation)
{
    if (g_locksRefused.load()) {
        errno = ENOLCK;
        return -1;
    }
    return ::flock(fd, operation);
}

void setLocksRefused(bool refused)
{
    g_locksRefused = refused;
}

QString LockFile::failureText() const
{
    switch (m_failure) {
    case Failure::None: return QString();
    case Failure::Busy: return failureNamingFile(m_path, QStringLiteral("ほかのプログラムが変更中のまま終わりません"));
    case Failure::Link: return writeFailureMessage(m_path, ELOOP);
    case Failure::NotRegular:
        return writeFailureMessage(m_path, 0, outsideFileRefusalText(OutsideFileRefusal::NotRegular));
    case Failure::NotALock:
        return writeFailureMessage(m_path, 0, QStringLiteral("ロックファイルではないファイルがこの名前で置かれています"));
    case Failure::System: return writeFailureMessage(m_path, m_error);
    }
    return QString();
}

} // namespace platform

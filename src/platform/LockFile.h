#pragma once
// A lock file shared by several processes, locked with flock while it is held. In the form QLockFile writes
// (Form::Shared: the holder's process id, program name and host, one a line), so that a program holding it through
// QLockFile (QSettings, for the settings store) and one holding it here keep out of each other; or in the program's own
// form (Form::Own: a first line only this program writes, then the same lines), made with its text from the moment it
// has its name, for the locks that stand beside the user's files (the holds of replacements), so that only what the
// program wrote there is ever taken for a lock. What stands at the lock's name is only ever looked at through the
// outside files' gate (platform/OutsideFile.h), never waiting: a FIFO, a device, a folder or a link at the name is
// refused at once, naming it, where QLockFile would open it by name to read the holder and wait for good.
//
// A lock whose holder is gone is taken over at once: no process holds its flock (a holder takes it before it writes
// its name), or - on a file system without flock - the process it names no longer runs. An empty lock, left by a
// holder killed between making it and writing its name, is taken over once it has stayed empty and unlocked for a
// moment (a live holder locks it right after making it). A file at the name holding anything else than a lock's text
// (its first line a process id) is no lock: it is never taken over, and the lock is refused naming it. In the
// program's own form only a file holding its first line is a lock: an empty file, or one whose first line is a number,
// is someone's own.
#include <QString>

namespace platform {

class LockFile {
public:
    enum class Form {
        Shared, // QLockFile's, which QSettings takes too
        Own,    // the program's own first line before QLockFile's lines
    };
    explicit LockFile(const QString& path, Form form = Form::Shared);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Why a lock could not be taken.
    enum class Failure {
        None,
        Busy,       // a live process held it throughout the wait
        NotRegular, // a FIFO, a device, a folder or a socket stands at its name
        Link,       // a symbolic link stands at its name (never followed)
        NotALock,   // a file holding another text than a lock's stands at its name: someone's own, left as it is
        System,     // the system refused to make or read it: error()
    };

    // Takes the lock, waiting at most `waitMs` milliseconds while a live process holds it. False with failure()
    // (and error(), the system's error number where it gave one) when it could not be taken.
    bool tryLock(int waitMs);
    // Lets go of the lock (its name removed before its flock is let go, so that nobody takes the name for stale
    // meanwhile). Also done by the destructor.
    void unlock();

    bool isLocked() const { return m_fd >= 0; }
    Failure failure() const { return m_failure; }
    int error() const { return m_error; }
    const QString& path() const { return m_path; }
    // Why the lock could not be taken, naming the lock file ("" when it was taken).
    QString failureText() const;

    // Whether a live process (this one's other locks included) holds the lock of the program's own form at `path` now -
    // by its flock, or on a medium that takes no locks by the process its text names; nothing is made there. A file of
    // any other text is no lock held.
    static bool heldNow(const QString& path);
    // Whether the file at `path` holds a lock of the program's own form (held or left), by its text.
    static bool isOwnLock(const QString& path);

private:
    QString m_path;
    Form m_form = Form::Shared;
    int m_fd = -1;
    Failure m_failure = Failure::None;
    int m_error = 0;
};

// Whether the file at `path` is such a lock (held now, or left by a holder that was killed) rather than a file of its
// own: its name ends in ".lock" and it holds a holder's text (its first line a process id) or nothing. The lock of a
// per-user file lies beside it, and a listing of the folder's files leaves it out. Read through the outside files'
// gate, never waiting.
bool isLockFile(const QString& path);

// flock(2) on `fd` as the locks of the replacements take it (their holds, the markers of their folders, the holds of
// folders their writers work in): -1 with errno ENOLCK while locks are refused as by a medium that takes none.
int lockDescriptor(int fd, int operation);
// Refuses every lock lockDescriptor is asked for as a medium without locks does, or lets them be again. For tests.
void setLocksRefused(bool refused);

} // namespace platform

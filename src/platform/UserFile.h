#pragma once
// The files the programs keep for their user (the settings store, the recent albums, the input history, the column
// widths, the print-job list, the user templates and masters, the product INI file ...): the launcher and the
// program, or two programs of the same user, change them at the same time. Every change of one goes through here:
// it holds the file's lock ("<file>.lock", in QLockFile's form: platform/LockFile.h) from before it reads the file as
// it stands on disk until its result is in place, and makes its change in what it read there. What a program holds
// in memory from an earlier read is never written back as it stands, so that no change is made in a copy that lacks
// what another program changed meanwhile.
#include "platform/LockFile.h"
#include "platform/OutsideFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// How long a change waits while another program changes the same file.
inline constexpr int kUserFileLockWaitMs = 10000;

// The fault point a change reaches between its read of the file and its write, holding the lock.
inline constexpr const char* kUserFileReadPoint = "userfile.read";

// The lock of one per-user file, held from take() until this goes.
class UserFileLock {
public:
    explicit UserFileLock(const QString& file);
    UserFileLock(const UserFileLock&) = delete;
    UserFileLock& operator=(const UserFileLock&) = delete;

    // Takes it (making the file's folder when missing), waiting while another program holds it. False when it
    // could not be taken, with `errorText` (when given) saying why: naming the lock when something else than a lock
    // file stands at its name (a FIFO, a device, a folder, a link: refused at once, platform/LockFile.h), else naming
    // the file (another program kept it longer than the wait, or the folder takes no new file).
    bool take(QString* errorText = nullptr);

private:
    QString m_file;
    LockFile m_lock;
};

// What a change makes of the file as it stands.
struct UserFileResult {
    enum class Action {
        Keep,   // the file stays as it is
        Write,  // the file is replaced whole by `bytes`
        Remove, // the file goes
        Refuse, // the change cannot be made: `reason` says why, the file stays as it is
    };
    Action action = Action::Keep;
    QByteArray bytes;
    QString reason;

    static UserFileResult keep() { return {}; }
    static UserFileResult write(QByteArray bytes) { return {Action::Write, std::move(bytes), {}}; }
    static UserFileResult remove() { return {Action::Remove, {}, {}}; }
    static UserFileResult refuse(QString reason) { return {Action::Refuse, {}, std::move(reason)}; }
};

// A change: from the file's bytes as they stand (nothing when there is no file), what becomes of it.
using UserFileEdit = std::function<UserFileResult(const std::optional<QByteArray>& current)>;

// Changes the per-user file `file`: holding its lock, reads it through the outside files' gate (a regular file of at
// most `maxBytes`, never through a link), hands it to `edit` and carries out its answer (the file replaced whole, as
// writeFileAtomic does, or removed). The marked temporaries a killed writer of this file left beside it go first,
// while no writer holds the folder (SweepDeadTemporaries). False, with `errorText` (when given) saying why and
// naming the file, when the lock cannot be taken, the file is there but cannot be read (something else than a
// regular file, larger than `maxBytes`, a link), `edit` refuses (its reason as it stands), or the new file cannot be
// written or the old one removed; the file is then left as it was.
bool ChangeUserFile(const QString& file, const UserFileEdit& edit, QString* errorText = nullptr,
                    qint64 maxBytes = kMaxOutsideFileBytes);

// The message of a per-user file (a settings store, a list, the standards' status) that is there but cannot be read,
// naming it and why (`reason`: the outside files' gate's refusal, as outsideFileRefusalText gives it).
QString unreadableUserFileText(const QString& file, const QString& reason);

// What a program read of a per-user file that it may later write over whole from what it read (a master, a user
// template): whether the file stood there, and a digest of its bytes. The write goes through ReplaceUserFileAsRead,
// so that what another program of the user added, changed or removed since is never written over unasked.
class UserFileSeen {
public:
    // Nothing read: as far as this program knows, no file stands there (a new one).
    UserFileSeen() = default;
    // What a read found: the file's bytes, or nothing when no file stood there.
    explicit UserFileSeen(const std::optional<QByteArray>& bytes);
    // A file that stood there but could not be read: it never stands as read.
    static UserFileSeen unreadable();

    bool existed() const { return m_existed; }
    bool sameAs(const std::optional<QByteArray>& bytes) const;
    // Whether `file` stands as it was read, looked at without its lock (before a question; the write looks again).
    bool standsAt(const QString& file, qint64 maxBytes = kMaxOutsideFileBytes) const;

private:
    bool m_existed = false;
    QByteArray m_digest; // empty for a file that could not be read
};

// Reads the per-user file `file` through the outside files' gate as ChangeUserFile does (a regular file of at most
// `maxBytes`, never through a link) and records in `seen` what stood there. Nothing when it cannot be read, with the
// refusal in `refusal` (Missing when no file stands there).
std::optional<QByteArray> readUserFile(const QString& file, UserFileSeen& seen,
                                       OutsideFileRefusal* refusal = nullptr,
                                       qint64 maxBytes = kMaxOutsideFileBytes);

enum class AsReadWrite {
    Written,  // the file is replaced whole by the new bytes
    Declined, // another program's file stands there and the user kept it: nothing was written
    Failed,   // the lock, the read or the write failed: nothing was written, the reason is given
};

// Asked when the file no longer stands as this program read it: whether to write over what stands now (`standsNow`:
// a file is there, else another program removed it).
using OverwriteQuestion = std::function<bool(bool standsNow)>;

// Replaces `file` by `bytes` holding its lock, as ChangeUserFile does, when the file stands as `seen` says this
// program read it (no file, for a new one). When it stands otherwise, nothing is written until `overwrite` (asked
// with the lock let go: the user may take long) says yes; yes writes over what stood at the question, asking again
// should that change too meanwhile. On a write `seen` becomes what was written and `replaced` (when given) whether a
// file stood there.
AsReadWrite ReplaceUserFileAsRead(const QString& file, const QByteArray& bytes, UserFileSeen& seen,
                                  const OverwriteQuestion& overwrite, QString* errorText = nullptr,
                                  bool* replaced = nullptr, qint64 maxBytes = kMaxOutsideFileBytes);

// Replaces the per-user file `file` by `bytes` whole, whatever it holds now (a list the user asked to write as it
// is), holding its lock as ChangeUserFile does. False with `errorText` naming the file and why.
bool ReplaceUserFile(const QString& file, const QByteArray& bytes, QString* errorText = nullptr);

} // namespace platform

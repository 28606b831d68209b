#include "platform/UserFile.h"

#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace platform {

UserFileLock::UserFileLock(const QString& file) : m_file(file), m_lock(file + QStringLiteral(".lock")) {}

bool UserFileLock::take(QString* errorText)
{
    // The folder is made first, so the first change in a folder that does not exist yet can create
    // its lock file there.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    if (m_lock.tryLock(kUserFileLockWaitMs))
        return true;
    QString why;
    switch (m_lock.failure()) {
    case LockFile::Failure::Busy:
        why = writeFailureMessage(m_file, 0, QStringLiteral("ほかのプログラムが変更中のまま終わりません"));
        break;
    case LockFile::Failure::Link:
    case LockFile::Failure::NotRegular:
    case LockFile::Failure::NotALock: why = m_lock.failureText(); break;
    default: {
        // A folder that cannot hold the file is told by its own reason: the one a new file there meets.
        int error = 0;
        // A new file is tried only to learn the errno such a file meets in this folder, and is
        // discarded at once; when that try sets no error, the lock's own error is used.
        const QString tried = newFileBeside(m_file, &error);
        if (!tried.isEmpty())
            discardFileBeside(tried);
        why = writeFailureMessage(m_file, error != 0 ? error : m_lock.error());
        break;
    }
    }
    if (errorText)
        *errorText = why;
    return false;
}

namespace {

// The lock of `file` taken, and what killed writers of the file left beside it gone: only while no writer holds the
// folder (SweepDeadTemporaries), so that no live writer's new file is taken, whether it writes this file under its
// lock or another file of the folder.
bool takeForChange(UserFileLock& lock, const QString& file, QString* errorText)
{
    if (!lock.take(errorText))
        return false;
    const QFileInfo info(file);
    SweepDeadTemporaries(info.absolutePath(), info.fileName());
    return true;
}

} // namespace

bool ReplaceUserFile(const QString& file, const QByteArray& bytes, QString* errorText)
{
    UserFileLock lock(file);
    // The write runs only when the lock was taken; the lock is let go when `lock` goes out of
    // scope, after the write has finished.
    return takeForChange(lock, file, errorText) && writeFileAtomic(file, bytes, errorText);
}

bool ChangeUserFile(const QString& file, const UserFileEdit& edit, QString* errorText, qint64 maxBytes)
{
    const auto fail = [&](const QString& why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    UserFileLock lock(file);
    if (!takeForChange(lock, file, errorText))
        return false;

    OutsideFileRefusal refusal = OutsideFileRefusal::None;
    const std::optional<QByteArray> current = readOutsideFile(file, &refusal, OutsideFileLimits{maxBytes, true});
    if (!current && refusal != OutsideFileRefusal::Missing) {
        // A file that is there but cannot be read would be replaced by what the change makes of nothing: it stays.
        return fail(refusal == OutsideFileRefusal::Link ? writeFailureMessage(file, ELOOP)
                                                        : failureNamingFile(file, outsideFileRefusalText(refusal)));
    }
    const UserFileResult result = edit(current);
    // The fault point comes after `edit` has decided and before its answer is carried out, while
    // the lock is still held.
    ReachFaultPoint(kUserFileReadPoint);
    switch (result.action) {
    case UserFileResult::Action::Keep: return true;
    case UserFileResult::Action::Refuse: return fail(result.reason);
    case UserFileResult::Action::Write: return writeFileAtomic(file, result.bytes, errorText);
    case UserFileResult::Action::Remove:
        // When no file was read, nothing is unlinked; ENOENT also counts as success, so a file
        // already gone is no failure.
        if (!current || ::unlink(QFile::encodeName(file).constData()) == 0 || errno == ENOENT)
            return true;
        return fail(writeFailureMessage(file, errno));
    }
    // Reached only for an action value outside the four cases above.
    return true;
}

QString unreadableUserFileText(const QString& file, const QString& reason)
{
    return QDir::toNativeSeparators(file) + QStringLiteral(" を読み込めません。") + reason;
}

namespace {

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

UserFileSeen::UserFileSeen(const std::optional<QByteArray>& bytes)
    : m_existed(bytes.has_value()), m_digest(bytes ? digestOf(*bytes) : QByteArray())
{
}

UserFileSeen UserFileSeen::unreadable()
{
    UserFileSeen seen;
    seen.m_existed = true;
    return seen;
}

bool UserFileSeen::sameAs(const std::optional<QByteArray>& bytes) const
{
    // A record of no file matches only no file. An empty file still has a 32-byte digest, so only
    // unreadable() leaves the digest empty, and such a record matches no bytes.
    if (!bytes)
        return !m_existed;
    return m_existed && !m_digest.isEmpty() && digestOf(*bytes) == m_digest;
}

bool UserFileSeen::standsAt(const QString& file, qint64 maxBytes) const
{
    UserFileSeen now;
    readUserFile(file, now, nullptr, maxBytes);
    // A file that is unreadable now or was unreadable then never stands as read: both digests are
    // empty, and the last term requires a digest whenever a file existed.
    return now.m_existed == m_existed && now.m_digest == m_digest && (!m_existed || !m_digest.isEmpty());
}

std::optional<QByteArray> readUserFile(const QString& file, UserFileSeen& seen, OutsideFileRefusal* refusal,
                                       qint64 maxBytes)
{
    OutsideFileRefusal why = OutsideFileRefusal::None;
    std::optional<QByteArray> bytes = readOutsideFile(file, &why, OutsideFileLimits{maxBytes, true});
    if (refusal)
        *refusal = why;
    // A missing file is recorded as no file; any other refusal is recorded as a file that exists
    // but is unreadable.
    seen = bytes || why == OutsideFileRefusal::Missing ? UserFileSeen(bytes) : UserFileSeen::unreadable();
    return bytes;
}

AsReadWrite ReplaceUserFileAsRead(const QString& file, const QByteArray& bytes, UserFileSeen& seen,
                                  const OverwriteQuestion& overwrite, QString* errorText, bool* replaced,
                                  qint64 maxBytes)
{
    // For example: this program read A, and another program wrote B. The first round finds B and
    // asks with standsNow true; after a yes, `expected` becomes B, and the next round writes only
    // if B still stands.
    UserFileSeen expected = seen;
    for (;;) {
        std::optional<UserFileSeen> found; // set when the file stands otherwise than expected
        bool stood = false;
        const bool done = ChangeUserFile(
            file,
            [&](const std::optional<QByteArray>& current) {
                if (!expected.sameAs(current)) {
                    found = UserFileSeen(current);
                    // Keeping the file ends this ChangeUserFile call, which lets go of the lock
                    // before the question is asked.
                    return UserFileResult::keep();
                }
                stood = current.has_value();
                return UserFileResult::write(bytes);
            },
            errorText, maxBytes);
        if (!done)
            return AsReadWrite::Failed;
        if (!found) {
            // `seen` becomes the written bytes, so this program's next write matches the file as
            // it now stands.
            seen = UserFileSeen(std::optional<QByteArray>(bytes));
            if (replaced)
                *replaced = stood;
            return AsReadWrite::Written;
        }
        if (!overwrite || !overwrite(found->existed()))
            return AsReadWrite::Declined;
        expected = *found;
    }
}

} // namespace platform

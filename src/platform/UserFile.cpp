#include "platform/UserFile.h"

#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace platform {

UserFileLock::UserFileLock(const QString& file) : m_file(file), m_lock(file + QStringLiteral(".lock")) {}

bool UserFileLock::take(QString* errorText)
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    if (m_lock.tryLock(kUserFileLockWaitMs))
        return true;
    QString why;
    switch (m_lock.failure()) {
    case LockFile::Failure::Busy:
        why = writeFailureMessage(m_file, 0, QStringLiteral("ほかのプログラムが変更中のまま終わりません"));
        break;
    case LockFile::Failure::Link:
    case LockFile::Failure::NotRegular: why = m_lock.failureText(); break;
    default: {
        // A folder that cannot hold the file is told by its own reason: the one a new file there meets.
        int error = 0;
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
    ReachFaultPoint(kUserFileReadPoint);
    switch (result.action) {
    case UserFileResult::Action::Keep: return true;
    case UserFileResult::Action::Refuse: return fail(result.reason);
    case UserFileResult::Action::Write: return writeFileAtomic(file, result.bytes, errorText);
    case UserFileResult::Action::Remove:
        if (!current || ::unlink(QFile::encodeName(file).constData()) == 0 || errno == ENOENT)
            return true;
        return fail(writeFailureMessage(file, errno));
    }
    return true;
}

} // namespace platform

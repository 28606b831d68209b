/*
 * Every delivery write funnels through WriteDeliveryFile, which first asks the installed test
 * fault and then replaces the target through ReplaceFileWith, turning either failure into a
 * DeliveryWriteError. The installed fault lives in one static that the write path shares with the
 * read seam, which setDeliveryFault keeps in step.
 */
#include "delivery/DeliveryWrites.h"

#include "common/FileFunctions.h"
#include "delivery/DeliveryWriterSupport.h"
#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace delivery {

namespace {

DeliveryFault& installedFault()
{
    static DeliveryFault fault;
    return fault;
}

} // namespace

DeliveryWriteError::DeliveryWriteError(const QString& file, const QString& reason)
    : AppError(kErrPathAccess, file + QStringLiteral(" : ") + reason), m_file(file), m_reason(reason)
{
}

void WriteDeliveryFile(const QString& target, const std::function<bool(QFile& newFile)>& write)
{
    // The fault is asked before the target is touched, so an injected error leaves the file as it
    // was.
    if (const int error = DeliveryFaultFor(target, DeliveryAccess::Write))
        throw DeliveryWriteError(target, platform::writeFailureText(target, error));
    FileWriteFailure failure;
    if (!ReplaceFileWith(target, write, &failure))
        throw DeliveryWriteError(target, failure.reason(target));
}

void WriteDeliveryFile(const QString& target, const QByteArray& bytes)
{
    WriteDeliveryFile(target, [&bytes](QFile& file) { return file.write(bytes) == bytes.size(); });
}

QString MakeDeliveryFolder(const QString& folder)
{
    QString topmost;
    const QString clean = QDir::cleanPath(folder);
    QStringList missing;
    // Walks up until it finds an existing folder, collecting the missing ones outermost first. The
    // check that path() equals the path stops the walk at the root. For /a/b/c with only /a
    // present, it makes /a/b, then /a/b/c, and returns /a/b.
    for (QString at = clean; !at.isEmpty() && !QFileInfo(at).isDir(); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    for (const QString& at : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(at).constData(), 0777) == 0) {
            if (topmost.isEmpty())
                topmost = at;
            continue;
        }
        const int error = errno;
        // A folder made in the meantime is accepted, and an existing non-folder is reported as
        // ENOTDIR.
        if (error == EEXIST && QFileInfo(at).isDir())
            continue;
        throw DeliveryWriteError(at, platform::writeFailureText(at, error == EEXIST ? ENOTDIR : error));
    }
    return topmost;
}

void CopyDeliveryFile(const QString& source, const QString& target)
{
    // The source's failure is told as a read, with its own error number.
    QFile in(source);
    // errno is cleared so a stale value is not blamed; ENOENT or EIO is reported when the open or
    // the read sets none.
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(kErrFileNotFound, source + QStringLiteral(" : ") + ReadFailureReason(errno != 0 ? errno : ENOENT));
    errno = 0;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw AppError(kErrFileNotFound, source + QStringLiteral(" : ") + ReadFailureReason(errno != 0 ? errno : EIO));
    WriteDeliveryFile(target, bytes);
}

void setDeliveryFault(DeliveryFault fault)
{
    installedFault() = std::move(fault);
    ReadFault reads;
    // An empty fault leaves reads empty too, which removes the read seam as well.
    if (const DeliveryFault& installed = installedFault())
        reads = [installed](const QString& path) { return installed(path, DeliveryAccess::Read); };
    setReadFault(std::move(reads));
}

int DeliveryFaultFor(const QString& path, DeliveryAccess access)
{
    // Each file the export writes is a point of its way, as it is asked for (before it is made).
    if (access == DeliveryAccess::Write)
        ReachFaultPoint("delivery.write");
    const DeliveryFault& fault = installedFault();
    return fault ? fault(path, access) : 0;
}

} // namespace delivery

#include "photolist/StagedPhotoFiles.h"

#include "album/IntakeLeftovers.h"
#include "common/AlbumFiles.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString StagedPhotoFiles::stagedName(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(StagedIntakeName(info.fileName()));
}

QString StagedPhotoFiles::copy(const QString& source, const QString& target)
{
    const QString staged = stagedName(target);
    // Recorded first, so that a copy cut short is removed with the others.
    m_files.append({staged, target, false});
    // The source comes from outside data: only a regular file is copied (a FIFO or a device in a photo's place
    // would hold the copy or never end it); the copy streams, so its limit is far above any photo.
    constexpr qint64 kMaxSourceBytes = qint64(8) * 1024 * 1024 * 1024;
    QFile in;
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    if (!platform::openOutsideFile(source, in, &refusal, platform::OutsideFileLimits{kMaxSourceBytes}))
        throw AppError(75, source + QStringLiteral(" : ") + platform::outsideFileRefusalText(refusal), source);
    // Made new beneath the album's files handle (a staged file a kill left there replaced): a folder that leads out
    // of the album, or a link at the staged name, is refused.
    int error = 0;
    const AlbumFiles::Located at = AlbumFiles::locate(staged, &error);
    int fd = -1;
    if (at.files) {
        fd = at.files->createNew(at.name, &error);
        if (fd < 0 && error == EEXIST && at.files->remove(at.name))
            fd = at.files->createNew(at.name, &error);
    }
    QFile out;
    if (fd < 0)
        throw FileWriteError(staged, error);
    errno = 0;
    int readError = 0;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) || !CopyFileData(in, out, &readError)
        || !out.flush()) {
        if (readError != 0) // the source, not the album's folder, failed
            throw AppError(75, source + QStringLiteral(" : ") + ReadFailureReason(readError), source);
        throw FileWriteError(staged, FileWriteFailureOf(out, errno).error);
    }
    return staged;
}

QString StagedPhotoFiles::reserve(const QString& target)
{
    const QString staged = stagedName(target);
    m_files.append({staged, target, false});
    return staged;
}

bool StagedPhotoFiles::place()
{
    bool all = true;
    for (File& f : m_files) {
        if (f.placed)
            continue;
        int error = 0;
        f.placed = PlaceAlbumFile(f.staged, f.target, CopyDurability::Cached, &error);
        if (!f.placed && all)
            m_failure = platform::writeFailureMessage(f.target, error);
        all = all && f.placed;
    }
    return all;
}

void StagedPhotoFiles::removeAll()
{
    for (const File& f : std::as_const(m_files))
        RemoveAlbumFile(f.placed ? f.target : f.staged);
    m_files.clear();
}

#include "photolist/IntakePreparation.h"

#include "common/AlbumFiles.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/PictureFileCheck.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoImaging.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// After the file's name: a picture (or a file) larger than this machine can give the memory for.
const QString kTooLargeToTakeText = QStringLiteral(" は画像が大きすぎるため、このコンピューターでは取り込めません");

PreparedPhoto refuse(PreparedPhoto p, const QString& text, const QString& title = kIntakeTitle)
{
    p.ok = false;
    p.refusal = text;
    p.refusalTitle = title;
    return p;
}

// Writes the source's bytes as read to a new file in `folder` under a temporary name with the source's modification
// time (its writing to the disk started, not waited for: the batch flushes its copies before their rows commit, and
// the file is only renamed into place once its row is committed). The copy holds exactly what was checked and
// decoded: the source is not read again. The file is made beneath the album's files handle (a photo folder that
// leads out of the album is refused) under a name that begins with a dot, so that no listing of the photo folder
// shows it as a photo. "" on failure, with `failure` telling why.
QString stageCopy(const QByteArray& bytes, const QString& folder, const QDateTime& modified, FileWriteFailure& failure)
{
    int error = 0;
    const AlbumFiles::Located at =
        AlbumFiles::locate(QDir(NativePath(folder)).filePath(QStringLiteral(".intake")), &error);
    const qsizetype slash = at.name.lastIndexOf(QLatin1Char('/'));
    QString made;
    const int fd = at.files ? at.files->createTemporary(slash >= 0 ? at.name.left(slash) : QString(),
                                                        QStringLiteral(".intake-XXXXXX.tmp"), &made, &error)
                            : -1;
    if (fd < 0) {
        failure = {error != 0 ? error : ENOENT, QString()};
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        at.files->remove(made);
        failure = {EIO, file.errorString()};
        return {};
    }
    errno = 0;
    bool ok = file.write(bytes) == bytes.size() && file.flush();
    failure = ok ? FileWriteFailure() : FileWriteFailureOf(file, errno);
    if (ok) {
        ::fchmod(fd, 0644);
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        // The batch's flush then waits for little: the disk writes while later files are read and decoded.
        StartWritingOut(file);
    }
    errno = 0;
    file.close();
    if (ok && file.error() != QFileDevice::NoError) {
        failure = FileWriteFailureOf(file, errno);
        ok = false;
    }
    if (!ok) {
        at.files->remove(made);
        return {};
    }
    return at.files->pathOf(made);
}

// Reads the file at `native` whole into `bytes` through the outside files' gate (a regular file only, never waiting),
// its reads failing as the read seam says. 0, or the error number of the opening or of the read that failed.
int readSource(const QString& native, QByteArray& bytes)
{
    const ReadFaultAt fault = ReadFaultOf(native);
    if (fault.error != 0 && fault.after <= 0)
        return fault.error;
    int error = 0;
    qint64 size = 0;
    const int fd = platform::openRegularFile(native, false, nullptr, &error, &size);
    if (fd < 0)
        return error != 0 ? error : EIO;
    error = ReadWholeFile(fd, size, bytes, fault);
    ::close(fd);
    return error;
}

} // namespace

PreparedPhoto PreparePhotoFile(const QString& path, const QString& photoFolder, int side)
{
    PreparedPhoto p;
    p.sourcePath = path;
    const QString native = NativePath(path);
    const QFileInfo info(native);
    const QString fileName = GetFileName(path);
    p.extension = GetFileExtension(fileName);
    if (!info.isFile())
        return refuse(p, fileName + QStringLiteral(" が見つかりません。"), QString());
    if (info.size() == 0)
        return refuse(p, fileName + QStringLiteral(" は空のファイルのため取り込めません"));
    p.sourceModified = info.lastModified();

    // The image as it is stored: 32 bits per pixel (an alpha channel) is refused before anything is written.
    if (ReadImageFileInfo(native).bitsPerPixel == 32)
        return refuse(p, fileName + QStringLiteral(" は32bit画像のため取り込めません"));

    // The file is read once, whole, into memory through the outside files' gate, and every read is checked: a read
    // that fails (a bad sector, a card pulled out) is told as a read. It is never decoded from a mapping, where a
    // failed read would end the program.
    QByteArray bytes;
    const int readError = readSource(native, bytes);
    if (readError == ENOMEM)
        return refuse(p, fileName + kTooLargeToTakeText);
    if (readError != 0)
        return refuse(p, fileName + QStringLiteral(" : ") + ReadFailureReason(readError));
    // Judged before anything is decoded (a JPEG walked whole, its frame held to what its scans can code; another type
    // by its own structure), then decoded for its thumbnail from the same bytes, every report of its decoder counted.
    PictureReader reader = PictureReader::ofBytes(bytes, fileName);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return refuse(p, fileName + QStringLiteral(" は画像ファイルとして読み込めないため取り込めません"));
    if (!ContentMatchesExtension(format, p.extension))
        return refuse(p, fileName + QStringLiteral(" はファイルの内容が拡張子の形式と異なるため取り込めません"));
    const PhotoImaging::StampRead read = PhotoImaging::ReadStamp(reader, side);
    if (read.outcome == PictureOutcome::TooLarge)
        return refuse(p, fileName + kTooLargeToTakeText);
    if (!read.ok)
        return refuse(p, fileName + QStringLiteral(" は壊れているため取り込めません"));

    p.exifDateText = ReadExifDateText(bytes.constData(), bytes.size());
    FileWriteFailure failure;
    p.stagedPhoto = stageCopy(bytes, photoFolder, p.sourceModified, failure);
    if (p.stagedPhoto.isEmpty()) {
        // The copy has no name of its own yet: the album's photo folder is named with the medium's reason.
        const QString folder = QDir::cleanPath(NativePath(photoFolder));
        return refuse(p, IntakeWriteFailureText(path, platform::failureNamingFile(folder, failure.reason(folder))),
                      QString());
    }
    p.stamp = read.stamp;
    p.ok = true;
    return p;
}

QString IntakeWriteFailureText(const QString& sourcePath, const QString& reason)
{
    return GetFileName(sourcePath) + QStringLiteral(" をアルバムにコピーできませんでした") + QStringLiteral("\r\n")
        + reason;
}

void DiscardPreparedPhoto(PreparedPhoto& prepared)
{
    if (!prepared.stagedPhoto.isEmpty())
        RemoveAlbumFile(prepared.stagedPhoto);
    prepared.stagedPhoto.clear();
    prepared.ok = false;
}

#include "photolist/IntakePreparation.h"

#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/PictureFileCheck.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoImaging.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

PreparedPhoto refuse(PreparedPhoto p, const QString& text, const QString& title = kIntakeTitle)
{
    p.ok = false;
    p.refusal = text;
    p.refusalTitle = title;
    return p;
}

// Copies the source to a new file in `folder` under a temporary name with the source's modification time, by the
// kernel's copy (its writing to the disk started, not waited for: the batch flushes its copies before their rows
// commit, and the file is only renamed into place once its row is committed). The
// temporary name begins with a dot so that no listing of the photo folder shows it as a photo.
QString stageCopy(QFile& source, const QString& folder, const QDateTime& modified)
{
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".intake-XXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const QString name = file.fileName();
    const bool ok = source.seek(0) && CopyFileData(source, file) && file.size() == source.size() && file.flush();
    if (ok) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::ReadOther);
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        // The batch's flush then waits for little: the disk writes while later files are read and decoded.
        StartWritingOut(file);
    }
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        QFile::remove(name);
        return {};
    }
    return name;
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

    QFile source(native);
    if (!source.open(QIODevice::ReadOnly))
        return refuse(p, fileName + QStringLiteral(" を読み込めません。"), QString());
    // The file is read once: mapped where the file system allows, else read whole.
    const qsizetype size = source.size();
    QByteArray owned;
    const char* data = reinterpret_cast<const char*>(source.map(0, size));
    if (!data) {
        owned = source.readAll();
        if (owned.size() != size)
            return refuse(p, fileName + QStringLiteral(" を読み込めません。"), QString());
        data = owned.constData();
    }
    QByteArray view = QByteArray::fromRawData(data, size);
    QBuffer buffer(&view);
    buffer.open(QIODevice::ReadOnly);

    const PhotoImaging::StampRead read = PhotoImaging::ReadStamp(&buffer, side);
    if (read.format.isEmpty())
        return refuse(p, fileName + QStringLiteral(" は画像ファイルとして読み込めないため取り込めません"));
    if (!PhotoImaging::ContentMatchesExtension(read.format, p.extension))
        return refuse(p, fileName + QStringLiteral(" はファイルの内容が拡張子の形式と異なるため取り込めません"));
    const bool isJpeg = read.format == "jpeg" || read.format == "jpg";
    // Another type is judged as the picture check judges it: by its own structure (its reader may fill what is
    // missing) and by the outputs' reader.
    if (!read.ok || !read.damage.isEmpty() || (isJpeg && !PhotoImaging::IsJpegComplete(data, size))
        || (!isJpeg && !PictureDataProblem(view, fileName).isEmpty()))
        return refuse(p, fileName + QStringLiteral(" は壊れているため取り込めません"));

    p.exifDateText = ReadExifDateText(data, size);
    p.stagedPhoto = stageCopy(source, photoFolder, p.sourceModified);
    if (p.stagedPhoto.isEmpty())
        return refuse(p, fileName + QStringLiteral(" をアルバムにコピーできませんでした"), QString());
    p.stamp = read.stamp;
    p.ok = true;
    return p;
}

void DiscardPreparedPhoto(PreparedPhoto& prepared)
{
    if (!prepared.stagedPhoto.isEmpty())
        QFile::remove(prepared.stagedPhoto);
    prepared.stagedPhoto.clear();
    prepared.ok = false;
}

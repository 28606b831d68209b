// Pictures as they are shown, read through the one reader (common/PictureReader.h), and the opener of image files.
#include "common/ShownImage.h"

#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/pictures/PictureChecks.h"
#include "platform/OutsideFile.h"

#include <QFile>

#include <cerrno>
#include <limits>
#include <new>

#include <unistd.h>

bool OpenImageFile(const QString& path, QFile& file, QString* errorText, ImageFileOf of)
{
    // A file of an album held open is the album's whoever asks: a link out of the album reads nothing there.
    if (of == ImageFileOf::Album || AlbumFiles::heldFor(path)) {
        PictureFile picture(path);
        const int fd = picture.isOpen() ? picture.take() : -1;
        if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return true;
        if (fd >= 0)
            ::close(fd);
        if (errorText)
            *errorText = fd >= 0 ? ReadFailureReason(EIO) : picture.reason();
        return false;
    }
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    if (platform::openOutsideFile(NativePath(path), file, &refusal, {std::numeric_limits<qint64>::max(), false}))
        return true;
    if (errorText)
        *errorText = platform::outsideFileRefusalText(refusal);
    return false;
}

QSize ShownImageSize(const QString& path, ImageFileOf of)
{
    return PictureReader::of(path, of).shownSize();
}

QImage ReadShownImage(const QString& path, const PictureSizeFor& sizeFor, QString* errorText, ImageFileOf of)
{
    PictureReader reader = PictureReader::of(path, of);
    QImage image = reader.read(sizeFor);
    if (image.isNull() && errorText)
        *errorText = reader.problem();
    return image;
}

QImage ReadShownImage(const QByteArray& encoded, const PictureSizeFor& sizeFor)
{
    return PictureReader::ofBytes(encoded, QString()).read(sizeFor);
}

namespace {

QImage outputPicture(PictureReader& reader, const PictureSizeFor& sizeFor, QString* problem)
{
    QImage image = reader.read(sizeFor);
    *problem = reader.problem();
    // Content no decoder knows is unreadable, whatever a decoder says of it.
    if (image.isNull()
        && (problem->isEmpty() || (reader.outcome() == PictureOutcome::Unreadable && reader.format().isEmpty())))
        *problem = kUnreadablePictureText;
    return problem->isEmpty() ? image : QImage();
}

} // namespace

QImage ReadOutputPicture(const QString& storedPath, const PictureSizeFor& sizeFor, QString* problem)
{
    PictureReader reader = PictureReader::ofAlbum(storedPath);
    QImage image = outputPicture(reader, sizeFor, problem);
    // A picture sound in itself but of another type than its name says is named so, nothing of it put out.
    if (!image.isNull())
        if (QString type = PictureTypeProblem(reader.head(), storedPath); !type.isEmpty()) {
            *problem = std::move(type);
            return QImage();
        }
    return image;
}

QImage ReadOutputPicture(const QByteArray& encoded, const PictureSizeFor& sizeFor, QString* problem)
{
    PictureReader reader = PictureReader::ofBytes(encoded, QString());
    return outputPicture(reader, sizeFor, problem);
}

QImage ReducedPicture(const QImage& picture, const QSize& size)
{
    try {
        return pictures::reducedInBands(picture, size);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
}

#include "delivery/DeliveryFileCopy.h"

#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "common/TiffG4.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kFinestJpegQuality = 100;

bool failWith(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// Copies the open source `fd` (taken over) to `target` unchanged.
bool copyUnchanged(int fd, const QString& target, QString* reason)
{
    int error = 0;
    int readError = 0;
    if (CopyOpenFileSilent(fd, target, CopyDurability::Cached, &error, &readError))
        return true;
    // A source that cannot be read is told as a read, a target that cannot be written as a write.
    return failWith(reason,
                    readError != 0 ? ReadFailureReason(readError)
                        : error != 0 ? platform::writeFailureText(target, error)
                                     : QStringLiteral("ファイルをコピーできません。"));
}

// Writes the open source `fd` (taken over) to `target` as the delivery's JPEG, into the new file as it is coded.
bool saveAsJpeg(int fd, const QString& target, QString* reason)
{
    QFile source;
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith(reason, ReadFailureReason(EIO));
    }
    QString why;
    FileWriteFailure failure;
    if (ReplaceFileWith(
            target, [&](QFile& newFile) { return WriteDeliveryJpeg(source, newFile, &why); }, &failure))
        return true;
    return failWith(reason, !why.isEmpty() ? why : failure.reasonOr(target, QStringLiteral("JPEGファイルを書き込めません。")));
}

// The reader of the open `source` and the Exif date segment its JPEG keeps.
PictureReader deliveryReader(QFile& source, QByteArray& app1)
{
    app1 = ExifDateSegment(ReadExifDateText(platform::descriptorPath(source.handle())));
    return PictureReader::ofDescriptor(source.handle(), source.fileName());
}

// Why the JPEG of `reader` was not made.
QString notMadeReason(const PictureReader& reader)
{
    return !reader.problem().isEmpty()                ? reader.problem()
        : reader.outcome() == PictureOutcome::Sound ? QStringLiteral("JPEGファイルを作成できません。")
                                                    : kUnreadablePictureText;
}

} // namespace

bool IsTiffExtension(const QString& extension)
{
    return extension.compare(QLatin1String("TIF"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("TIFF"), Qt::CaseInsensitive) == 0;
}

QByteArray DeliveryJpegOf(const QString& source, QString* reason)
{
    QFile file;
    QString error;
    if (!OpenImageFile(source, file, &error, ImageFileOf::Album)) {
        failWith(reason, kUnreadablePictureText + QLatin1Char('(') + error + QLatin1Char(')'));
        return {};
    }
    return DeliveryJpegOf(file, reason);
}

QByteArray DeliveryJpegOf(QFile& source, QString* reason)
{
    // The orientation does not survive the new file: it is applied to the pixels, whatever the container keeps it in.
    // Everything is read from the file open (its Exif date too, through its descriptor), never by its name again.
    // The file is read whole before it is decoded (a TIFF, PNG or BMP a piece at a time where it stands as its decoder
    // reads it), every read checked: a read that fails is told as a read, where the decoder would make up what it
    // could not read. The JPEG is coded from the reader's rows as its decoder makes
    // them, never held whole at 24 bits; what it grows to is held within the reader's bound with them.
    QByteArray app1;
    PictureReader reader = deliveryReader(source, app1);
    const QByteArray jpeg = reader.asJpeg(kFinestJpegQuality, app1);
    if (jpeg.isEmpty())
        failWith(reason, notMadeReason(reader));
    return jpeg;
}

bool WriteDeliveryJpeg(QFile& source, QFile& out, QString* reason)
{
    QByteArray app1;
    PictureReader reader = deliveryReader(source, app1);
    bool written = true;
    const bool made = reader.writeJpeg(kFinestJpegQuality, app1, [&out, &written](const char* data, qint64 size) {
        written = out.write(data, size) == size;
        return written;
    });
    if (!made && written)
        failWith(reason, notMadeReason(reader));
    return made;
}

bool CopyXMLPhotoFile(const QString& source, const QString& target, QString* reason)
{
    // The album's file, opened once beneath its files handle; what is copied or converted is that descriptor.
    PictureFile file(source);
    if (!file.isOpen())
        return failWith(reason, file.reason());
    const bool keep = file.keepsContent();
    return keep ? copyUnchanged(file.take(), target, reason) : saveAsJpeg(file.take(), target, reason);
}

QString CopyXMLDraftFile(const QString& source, const QString& target, bool* ok, QString* reason)
{
    QString written = target;
    bool done = false;
    const QString extension = GetFileExtension(source);
    PictureFile file(source);
    if (!file.isOpen()) {
        done = failWith(reason, file.reason());
    } else if (file.keepsContent()) {
        done = copyUnchanged(file.take(), written, reason);
    } else if (IsTiffExtension(extension)) {
        // libtiff opens by name: the name of the descriptor opened here, never the drawing's own again.
        const QString opened = platform::descriptorPath(file.descriptor());
        const TiffG4::Info info = TiffG4::ReadInfo(opened);
        if (!info.ok) {
            done = failWith(reason, QStringLiteral("TIFFファイルを読み込めません。"));
        } else if (info.bitsPerPixel == 1) {
            written = written.left(written.size() - 3) + QStringLiteral("TIF");
            done = info.isGroup4() ? copyUnchanged(file.take(), written, reason)
                                   : TiffG4::Rewrite(opened, written, reason);
        } else {
            done = saveAsJpeg(file.take(), written, reason);
        }
    } else if (IsImageOrVectorExt(extension)) {
        done = saveAsJpeg(file.take(), written, reason);
    } else {
        done = copyUnchanged(file.take(), written, reason);
    }
    if (ok)
        *ok = done;
    return GetFileName(written);
}

QString SetDraftMime(const QString& fileName)
{
    const QString extension = GetFileExtension(fileName);
    if (extension.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("image/jpeg");
    if (extension.compare(QLatin1String("TIF"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("image/tiff");
    return QString();
}

#include "delivery/DeliveryFileCopy.h"

#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "common/TiffG4.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace {

constexpr int kFinestJpegQuality = 100;

bool failWith(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

bool copyUnchanged(const QString& source, const QString& target, QString* reason)
{
    int error = 0;
    int readError = 0;
    if (CopyFileSilent(nullptr, source, target, CopyDurability::Cached, &error, &readError))
        return true;
    // A source that cannot be read is told as a read, a target that cannot be written as a write.
    return failWith(reason,
                    readError != 0 ? ReadFailureReason(readError)
                        : error != 0 ? platform::writeFailureText(target, error)
                                     : QStringLiteral("ファイルをコピーできません。"));
}

bool saveAsJpeg(const QString& source, const QString& target, QString* reason)
{
    const QByteArray jpeg = DeliveryJpegOf(source, reason);
    if (jpeg.isEmpty())
        return false;
    FileWriteFailure failure;
    if (ReplaceFileWith(
            target, [&jpeg](QFile& newFile) { return newFile.write(jpeg) == jpeg.size(); }, &failure))
        return true;
    return failWith(reason, failure.reasonOr(target, QStringLiteral("JPEGファイルを書き込めません。")));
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
    if (!OpenImageFile(source, file, &error)) {
        failWith(reason, kUnreadablePictureText + QLatin1Char('(') + error + QLatin1Char(')'));
        return {};
    }
    return DeliveryJpegOf(file, reason);
}

QByteArray DeliveryJpegOf(QFile& source, QString* reason)
{
    // The orientation does not survive the new file: it is applied to the pixels, whatever the container keeps it in.
    // Everything is read from the file open (its Exif date too, through its descriptor), never by its name again.
    QString error;
    QImageReader reader(&source);
    const QImage image = ReadShownImage(reader, {}, &error);
    if (image.isNull()) {
        failWith(reason, kUnreadablePictureText + QLatin1Char('(') + error + QLatin1Char(')'));
        return {};
    }
    QImage rgb;
    if (image.hasAlphaChannel()) {
        rgb = QImage(image.size(), QImage::Format_RGB888);
        rgb.setDotsPerMeterX(image.dotsPerMeterX());
        rgb.setDotsPerMeterY(image.dotsPerMeterY());
        rgb.fill(Qt::white);
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    } else {
        rgb = image.convertToFormat(QImage::Format_RGB888);
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kFinestJpegQuality);
        if (!writer.write(rgb)) {
            failWith(reason, QStringLiteral("JPEGファイルを作成できません。"));
            return {};
        }
    }
    return WithExifDate(jpeg, ReadExifDateText(platform::descriptorPath(source.handle())));
}

bool CopyXMLPhotoFile(const QString& source, const QString& target, QString* reason)
{
    if (KeepsContent(NativePath(source)))
        return copyUnchanged(source, target, reason);
    return saveAsJpeg(source, target, reason);
}

QString CopyXMLDraftFile(const QString& source, const QString& target, bool* ok, QString* reason)
{
    QString written = target;
    bool done = false;
    const QString extension = GetFileExtension(source);
    if (KeepsContent(NativePath(source))) {
        done = copyUnchanged(source, written, reason);
    } else if (IsTiffExtension(extension)) {
        const TiffG4::Info info = TiffG4::ReadInfo(NativePath(source));
        if (!info.ok) {
            done = failWith(reason, QStringLiteral("TIFFファイルを読み込めません。"));
        } else if (info.bitsPerPixel == 1) {
            written = written.left(written.size() - 3) + QStringLiteral("TIF");
            done = info.isGroup4() ? copyUnchanged(source, written, reason)
                                   : TiffG4::Rewrite(NativePath(source), written, reason);
        } else {
            done = saveAsJpeg(source, written, reason);
        }
    } else if (IsImageOrVectorExt(extension)) {
        done = saveAsJpeg(source, written, reason);
    } else {
        done = copyUnchanged(source, written, reason);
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

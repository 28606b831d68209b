#include "delivery/DeliveryFileCopy.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "common/TiffG4.h"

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
    if (CopyFileSilent(nullptr, source, target, CopyDurability::Cached))
        return true;
    return failWith(reason,
                    FileExists(source) ? QStringLiteral("ファイルをコピーできません。")
                                       : QStringLiteral("ファイルが見つかりません。"));
}

// Any image Qt reads, written as a 24-bit JPEG (transparent parts on white).
bool saveAsJpeg(const QString& source, const QString& target, QString* reason)
{
    QImageReader reader(NativePath(source));
    reader.setAutoTransform(true); // the Exif orientation does not survive the new file: apply it to the pixels
    const QImage image = reader.read();
    if (image.isNull())
        return failWith(reason, QStringLiteral("画像を読み込めません。(") + reader.errorString() + QLatin1Char(')'));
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
    const bool written = ReplaceFileWith(target, [&rgb](QFile& newFile) {
        QImageWriter writer(&newFile, "jpeg");
        writer.setQuality(kFinestJpegQuality);
        return writer.write(rgb);
    });
    return written ? true : failWith(reason, QStringLiteral("JPEGファイルを書き込めません。"));
}

bool isTiffExtension(const QString& extension)
{
    return extension.compare(QLatin1String("TIF"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("TIFF"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool CopyXMLPhotoFile(const QString& source, const QString& target, QString* reason)
{
    if (GetFileExtension(source).compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0)
        return copyUnchanged(source, target, reason);
    return saveAsJpeg(source, target, reason);
}

QString CopyXMLDraftFile(const QString& source, const QString& target, bool* ok, QString* reason)
{
    QString written = target;
    bool done = false;
    const QString extension = GetFileExtension(source);
    if (extension.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0) {
        done = copyUnchanged(source, written, reason);
    } else if (isTiffExtension(extension)) {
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

#include "imaging/EditedImageFile.h"

#include "common/Errors.h"
#include "imaging/JpegMetadataCopy.h"
#include "imaging/TiffG4.h"
#include "photolist/PhotoImaging.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace EditedImageFile {

namespace {

bool isMono(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

AppError unwritableFormat(const QByteArray& format)
{
    return AppError(321, QStringLiteral("ファイル形式が無効です。"), QString::fromLatin1(format));
}

QByteArray writeWithQt(const QImage& image, const QByteArray& format, int quality, int compression)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.canWrite() || !writer.write(image))
        throw unwritableFormat(format);
    return bytes;
}

} // namespace

Loaded Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(53, QStringLiteral("ファイルが見つかりません。"), path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(53, QStringLiteral("ファイルが見つかりません。"), path);
    file.close();

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    Loaded loaded;
    loaded.format = reader.format();
    if (loaded.format.isEmpty() || !reader.read(&loaded.image) || loaded.image.isNull())
        throw AppError(481, QStringLiteral("ピクチャが不正です。"), path);
    if (loaded.format == "jpeg")
        loaded.original = bytes;
    return loaded;
}

QByteArray Encode(const QImage& image, const QByteArray& format, const QByteArray& original)
{
    if (image.isNull())
        throw AppError(481, QStringLiteral("ピクチャが不正です。"));
    if (format == "jpeg") {
        const QByteArray encoded = writeWithQt(image, format, PhotoImaging::kPhotoJpegQuality, -1);
        return JpegMetadataCopy::Apply(original, encoded, image.size());
    }
    if (format == "tiff") {
        if (isMono(image))
            return TiffG4::Encode(image);
        return writeWithQt(image, format, -1, 1); // Qt's TIFF writer: 1 = LZW
    }
    return writeWithQt(image, format, -1, -1);
}

void WriteWhole(const QString& path, const QByteArray& bytes, const SaveFileFactory& factory)
{
    std::unique_ptr<QSaveFile> file = factory ? factory(path) : std::make_unique<QSaveFile>(path);
    if (!file || !file->open(QIODevice::WriteOnly))
        throw AppError(70, QStringLiteral("書き込みできません。"), path);
    if (file->write(bytes) != bytes.size()) {
        file->cancelWriting();
        file->commit();
        throw AppError(57, QStringLiteral("デバイス I/O エラーです。"), path);
    }
    if (!file->commit())
        throw AppError(57, QStringLiteral("デバイス I/O エラーです。"), path);
}

void Save(const QString& path, const QImage& image, const QByteArray& format, const QByteArray& original,
          const SaveFileFactory& factory)
{
    WriteWhole(path, Encode(image, format, original), factory);
}

} // namespace EditedImageFile

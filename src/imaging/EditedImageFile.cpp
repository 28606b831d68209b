#include "imaging/EditedImageFile.h"

#include "common/AlbumFiles.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/TiffG4.h"
#include "imaging/JpegMetadataCopy.h"
#include "photolist/PhotoImaging.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <cerrno>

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

AppError writeFailed(const QString& path)
{
    return AppError(57, QStringLiteral("デバイス I/O エラーです。"), path);
}

void writeWithQt(QIODevice* device, const QImage& image, const QByteArray& format, int quality, int compression)
{
    QImageWriter writer(device, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.canWrite())
        throw unwritableFormat(format);
    if (!writer.write(image))
        throw writeFailed(writer.errorString());
}

} // namespace

Loaded Load(const QString& path)
{
    // The album's photo or drawing through its opener: nothing at the name holds the editor (a FIFO), and what a
    // link out of the album leads to is not taken. Read whole once and judged before it is decoded, then decoded by
    // the one reader, every report of its decoder counted: a damaged picture (by its structure, by what it claims, or
    // by damage its decoder meets) is refused naming it, never opened, so that nothing made of it can be saved over
    // the album's file. A picture sound in itself but of another type than its name says is refused as the outputs
    // refuse it: saved in the format of its content, it would put that other type under the photo's name again.
    PictureReader reader = PictureReader::ofAlbum(path);
    Loaded loaded;
    loaded.format = reader.format();
    if (reader.outcome() == PictureOutcome::NotRead)
        throw AppError(53, reader.problem(), path);
    if (reader.verdict().isEmpty())
        if (const QString type = PictureTypeProblem(reader.head(), path); !type.isEmpty())
            throw AppError(481, type, path);
    loaded.image = reader.read();
    if (loaded.image.isNull()) {
        switch (reader.outcome()) {
        case PictureOutcome::NotRead: throw AppError(57, reader.problem(), path);
        case PictureOutcome::Damaged:
        case PictureOutcome::TooLarge: throw AppError(481, reader.problem(), path);
        default: throw AppError(481, QStringLiteral("ピクチャが不正です。"), path);
        }
    }
    if (loaded.format == "jpeg")
        loaded.original = reader.content();
    return loaded;
}

bool CanWrite(const QByteArray& format)
{
    return !format.isEmpty() && QImageWriter::supportedImageFormats().contains(format);
}

void EncodeTo(QIODevice* device, const QImage& image, const QByteArray& format, const QByteArray& original)
{
    if (image.isNull())
        throw AppError(481, QStringLiteral("ピクチャが不正です。"));
    if (format == "jpeg") {
        const QByteArray metadata = JpegMetadataCopy::Segments(original, image.size());
        if (metadata.isEmpty()) {
            writeWithQt(device, image, format, PhotoImaging::kPhotoJpegQuality, -1);
            return;
        }
        JpegMetadataSplicer splicer(device, metadata);
        writeWithQt(&splicer, image, format, PhotoImaging::kPhotoJpegQuality, -1);
        if (!splicer.headerWritten())
            throw writeFailed(QString());
        return;
    }
    if (format == "tiff" && isMono(image)) {
        const QByteArray bytes = TiffG4::Encode(image);
        if (device->write(bytes) != bytes.size())
            throw writeFailed(device->errorString());
        return;
    }
    // Qt's TIFF writer: compression 1 is LZW.
    writeWithQt(device, image, format, -1, format == "tiff" ? 1 : -1);
}

QByteArray Encode(const QImage& image, const QByteArray& format, const QByteArray& original)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EncodeTo(&buffer, image, format, original);
    return bytes;
}

void Save(const QString& path, const QImage& image, const QByteArray& format, const QByteArray& original,
          const SaveFileFactory& factory)
{
    if (!factory) {
        // The album's photo or drawing, written whole beneath the album's files handle: a folder that leads out of
        // the album, or a file that is a link, is refused naming the file.
        // A file that may not be written is not replaced (a read-only photo stays as it is).
        if (const QFileInfo existing(path); existing.isFile() && !existing.isSymLink() && !existing.isWritable())
            throw AppError(70, platform::writeFailureText(path, EACCES), path);
        FileWriteFailure failure;
        bool opened = false;
        const bool written = WriteAlbumFile(
            path,
            [&](QFile& file) {
                opened = true;
                try {
                    EncodeTo(&file, image, format, original);
                } catch (const AppError&) {
                    // A write the medium refused is told by the medium's reason, not the encoder's.
                    if (file.error() != QFileDevice::NoError)
                        return false;
                    throw;
                }
                return true;
            },
            &failure, CopyDurability::Durable);
        if (written)
            return;
        if (!opened)
            throw AppError(70, failure.reasonOr(path, QStringLiteral("書き込みできません。")), path);
        throw AppError(57, platform::writeFailureMessage(path, failure.error, failure.text), path);
    }
    std::unique_ptr<platform::SaveFile> file = factory ? factory(path) : std::make_unique<platform::SaveFile>(path);
    if (!file)
        throw AppError(70, QStringLiteral("書き込みできません。"), path);
    if (!file->open(QIODevice::WriteOnly))
        throw AppError(70, file->failure() != 0 ? file->failureText() : QStringLiteral("書き込みできません。"), path);
    // A write or commit the medium refused is told by its reason, naming the file.
    const auto refused = [&file] { return AppError(57, file->failureMessage(), file->fileName()); };
    try {
        EncodeTo(file.get(), image, format, original);
    } catch (const AppError&) {
        file->cancelWriting();
        file->commit();
        if (file->failure() != 0)
            throw refused();
        throw;
    }
    if (!file->commit())
        throw file->failure() != 0 ? refused() : writeFailed(path);
}

} // namespace EditedImageFile

#pragma once
// The file the photo editor works on: read in the format its content has, shown upright by its Exif orientation,
// and written back in that same format. A file is only ever replaced by a complete new one, written beside it
// and renamed over it once all of it is on disk.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QSaveFile;

namespace EditedImageFile {

// Memory a picture may take when it is decoded, in megabytes (Qt's default of 256 would refuse photos of over
// 64 megapixels).
constexpr int kAllocationLimitMb = 2048;

struct Loaded {
    QImage image;         // at the file's own depth, upright
    QByteArray format;    // the format of the content: "jpeg", "png", "bmp", "tiff" ...
    QByteArray original;  // the file's bytes when they carry metadata to keep on saving (JPEG); else empty
};

// Reads the first page of an image file. Throws AppError: 53 when the file cannot be found or read, 481 when its
// content is no picture that can be decoded.
Loaded Load(const QString& path);

// The picture encoded in `format` at its current depth: JPEG at the photo quality with the metadata of
// `original`; a one-bit TIFF with CCITT Group 4, another TIFF with LZW; any other format by Qt's writer. Throws
// AppError (321) when the format cannot be written.
QByteArray Encode(const QImage& image, const QByteArray& format, const QByteArray& original = QByteArray());

// Makes the file that takes the new content of `path` (tests put a failing one in its place).
using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString& path)>;

// Replaces the file at `path` by `bytes`, whole or not at all. Throws AppError: 70 when it cannot be created,
// 57 when it cannot be written completely; the old file is then left as it was.
void WriteWhole(const QString& path, const QByteArray& bytes, const SaveFileFactory& factory = {});

// Encode, then WriteWhole.
void Save(const QString& path, const QImage& image, const QByteArray& format, const QByteArray& original = QByteArray(),
          const SaveFileFactory& factory = {});

} // namespace EditedImageFile

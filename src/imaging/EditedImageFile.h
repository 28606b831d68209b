#pragma once
// The file the photo editor works on: read in the format its content has, shown upright by its Exif orientation
// whatever the container (common/ShownImage.h), and written back upright in that same format. A file is only ever replaced by a complete new one, written beside it
// and renamed over it once all of it is on disk.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
namespace platform {
class SaveFile;
}

namespace EditedImageFile {

struct Loaded {
    QImage image;         // at the file's own depth, upright
    QByteArray format;    // the format of the content: "jpeg", "png", "bmp", "tiff" ...
    QByteArray original;  // the file's bytes when they carry metadata to keep on saving (JPEG); else empty
};

// Reads the first page of an image file. Throws AppError: 53 when the file cannot be found or read, 481 when its
// content is no picture that can be decoded, or a picture of another type than its name says (PictureTypeProblem of
// common/PictureFileCheck.h, the reason then).
Loaded Load(const QString& path);

// Whether a picture read in `format` can be written back in it (JPEG and TIFF by our writers, the rest when Qt has a
// writer for the format: Qt reads TGA, for one, but cannot write it).
bool CanWrite(const QByteArray& format);

// Writes the picture to `device` encoded in `format` at its current depth: JPEG at the photo quality with the
// metadata of `original`; a one-bit TIFF with CCITT Group 4, another TIFF with LZW; any other format by Qt's
// writer. Throws AppError: 321 when the format cannot be written, 57 when the device fails.
void EncodeTo(QIODevice* device, const QImage& image, const QByteArray& format,
              const QByteArray& original = QByteArray());
// The same into memory.
QByteArray Encode(const QImage& image, const QByteArray& format, const QByteArray& original = QByteArray());

// Makes the file that takes the new content of `path` (tests put a failing one in its place).
using SaveFileFactory = std::function<std::unique_ptr<platform::SaveFile>(const QString& path)>;

// Writes the picture over the file at `path` (EncodeTo), whole or not at all: the new content goes to a file
// beside it that replaces it only once complete, never through a symbolic link. Throws AppError: 70 when that file
// cannot be created (with the reason when the system told one: a link is refused naming the file), 321 or 57
// as EncodeTo; the old file is then left as it was.
void Save(const QString& path, const QImage& image, const QByteArray& format, const QByteArray& original = QByteArray(),
          const SaveFileFactory& factory = {});

} // namespace EditedImageFile

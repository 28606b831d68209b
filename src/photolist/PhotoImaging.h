#pragma once
// The image work of the photo intake: thumbnails (a white square canvas with the photo fitted and centred, saved
// as a 24-bit BMP), the scaled decoding that makes them without decoding the full photo, the damage and content
// tests a photo must pass before it is taken in, and the shooting date of an Exif date text (read by
// common/ImageMetadata.h).
//
// Everything here is reentrant: the intake runs it on a thread pool, one photo per task.
#include "common/PictureReader.h"
#include "common/Rounding.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class QIODevice;

namespace PhotoImaging {

// Sides of the thumbnail square: a photo taken in from a file, an imaging canvas or a scanner.
constexpr int kIntakeStampSide = 128;
// A thumbnail remade later (MakeStampFile): after an edit, on open when missing, received and imported photos.
constexpr int kRemadeStampSide = 85;
// A photo saved by the point-pair joined-photo editor.
constexpr int kJoinedStampSide = 88;
// Quality of the JPEG files the intake writes itself (the best lossy setting of the old imaging library).
constexpr int kPhotoJpegQuality = 95;

// Where a photo of `imageSize` lies on a thumbnail of `side`: the longer side fills the square, the other follows
// in proportion (at least 1 pixel), and the photo is centred; all rounding halves to even.
struct StampPlacement {
    QSize drawn;
    QPoint offset;
};
StampPlacement PlaceInStamp(const QSize& imageSize, int side);

// The thumbnail of an image already reduced to PlaceInStamp(...).drawn: a white side x side canvas of 24 bits per
// pixel with the image drawn at the placement's offset.
QImage ComposeStamp(const QImage& drawn, int side);
// The thumbnail of any image: reduced with smoothing to its placement, then composed. A null image gives a null
// result.
QImage MakeStamp(const QImage& image, int side);
// Writes a thumbnail as a Windows bitmap of 24 bits per pixel; an existing file is replaced only by a complete
// new one, and a symbolic link is not written through. Throws AppError (number 75, the path/file access error) when
// it cannot be written, naming `shownAs` (the thumbnail's own name where `path` is a hidden name it is written under
// first; `path` when empty).
void SaveStampFile(const QImage& stamp, const QString& path, const QString& shownAs = QString());

// What ReadStamp found.
struct StampRead {
    bool ok = false;   // the image could be decoded; `stamp` is set
    QSize size;        // the pixel size as shown (Exif orientation applied)
    QImage stamp;      // the thumbnail
    QString problem;   // why there is none (the reader's verdict or its decode's), when not ok
    PictureOutcome outcome = PictureOutcome::Sound;
};
// Reads the picture of `reader` (its first page) for a thumbnail of `side`: judged first, then decoded upright
// whatever the container (common/PictureReader.h), the decoder asked for the reduced size directly, so a JPEG is
// decoded at a fraction of its size and never as a whole; a damaged picture (by its structure or by any report of
// its decoder) makes none.
StampRead ReadStamp(PictureReader& reader, int side);

// The shooting date of an Exif date text ("YYYY:MM:DD HH:MM:SS"): "YYYY-MM-DD" from characters 1-4, 6-7 and 9-10.
// "" when the text is shorter than 10 characters or those characters give no real date (blank or zero dates
// that cameras write when their clock was not set).
QString ShootingDateFromExif(const QString& exifText);
// The shooting date taken from a file's modification time: "YYYY-MM-DD" when `dashed`, else "YYYYMMDD".
QString ShootingDateFromFileTime(const QDateTime& modified, bool dashed);

} // namespace PhotoImaging

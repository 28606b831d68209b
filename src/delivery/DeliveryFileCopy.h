#pragma once
// The copiers of photos and drawings into the delivery data, and the MIME type of a drawing's delivery name.
// Every target is made whole (never left half-written) and is not forced to the disk one by one. A file whose
// content is JPEG goes out byte for byte whatever its extension; only other images are converted.
// Which files go into the delivery byte for byte (KeepsContent) is told in common/PictureFileCheck.h.
#include "common/PictureFileCheck.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Whether a file extension (without the dot, any case) is TIFF's: "TIF" or "TIFF".
bool IsTiffExtension(const QString& extension);

// A picture that is not a JPEG as the delivery's JPEG: its orientation applied to the pixels, 24 bits, the finest
// quality, transparent parts on white, and the source's Exif date (where its format records one) kept. The source
// is a file of an album, opened beneath its files handle (ImageFileOf::Album). Empty with `reason` when the source
// cannot be read.
QByteArray DeliveryJpegOf(const QString& source, QString* reason = nullptr);
// The same for a picture open in `source` (read from where it stands), for a caller that has opened it already. The
// JPEG is held within the reader's bound with what is decoded of the picture (too large beyond it).
QByteArray DeliveryJpegOf(QFile& source, QString* reason = nullptr);
// The same JPEG written to `out` as it is coded, none of it held beyond a piece. False when it was not made whole:
// with `reason` when the picture gave none, `reason` untouched when a write to `out` failed (its error tells why).
bool WriteDeliveryJpeg(QFile& source, QFile& out, QString* reason = nullptr);

// Copies the photo `source` (a file of an album, opened once beneath its files handle: PictureFile) to `target`: JPEG content unchanged, any other image as DeliveryJpegOf gives it. False
// with `reason` when the source cannot be read or converted or the target cannot be written.
bool CopyXMLPhotoFile(const QString& source, const QString& target, QString* reason = nullptr);

// Copies the drawing `source` to `target` and gives the file name written: JPEG content unchanged; a TIFF ("TIF"
// or "TIFF") of one bit per pixel keeps TIFF form under the target's name with "TIF" as its last three characters,
// copied when already CCITT Group 4, otherwise rewritten as Group 4; a TIFF of any other depth and any other image
// type of the program's raster and vector list as a JPEG like the photos; any other file unchanged. `ok` false
// with `reason` on failure (the name computed so far is still given).
QString CopyXMLDraftFile(const QString& source, const QString& target, bool* ok = nullptr, QString* reason = nullptr);

// "image/jpeg" for a name ending in ".JPG", "image/tiff" for ".TIF" (any case), "" for any other.
QString SetDraftMime(const QString& fileName);

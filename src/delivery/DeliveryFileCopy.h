#pragma once
// The copiers of photos and drawings into the delivery data, and the MIME type of a drawing's delivery name.
// Every target is made whole (never left half-written) and is not forced to the disk one by one; JPG files are
// copied byte for byte and never decoded.
#include <QString>

// Copies the photo `source` to `target`: a file with the extension "JPG" (any case) unchanged, any other image as a
// 24-bit JPEG of the finest quality. False with `reason` when the source cannot be read or converted or the target
// cannot be written.
bool CopyXMLPhotoFile(const QString& source, const QString& target, QString* reason = nullptr);

// Copies the drawing `source` to `target` and gives the file name written: "JPG" unchanged; a TIFF ("TIF" or
// "TIFF") of one bit per pixel keeps TIFF form under the target's name with "TIF" as its last three characters,
// copied when already CCITT Group 4, otherwise rewritten as Group 4; a TIFF of any other depth and any other image
// type of the program's raster and vector list as a JPEG like the photos; any other file unchanged. `ok` false
// with `reason` on failure (the name computed so far is still given).
QString CopyXMLDraftFile(const QString& source, const QString& target, bool* ok = nullptr, QString* reason = nullptr);

// "image/jpeg" for a name ending in ".JPG", "image/tiff" for ".TIF" (any case), "" for any other.
QString SetDraftMime(const QString& fileName);

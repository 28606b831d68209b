#pragma once
// What the delivery export needs of TIFF drawings, through libtiff (Qt's TIFF plug-in can neither tell the
// compression of a file nor write CCITT Group 4): the depth and compression of a file, and the rewriting of a
// one-bit drawing as a Group 4 fax TIFF.
#include <QString>
#include <QtGlobal>

struct TiffFileInfo {
    bool ok = false;         // the file reads as TIFF
    int bitsPerPixel = 0;    // bits per sample times samples per pixel of the first page
    quint16 compression = 0; // libtiff's compression code (COMPRESSION_CCITTFAX4 = 4)

    bool isGroup4() const;
};

// The first page's depth and compression; `ok` false when the file is no TIFF libtiff can open.
TiffFileInfo ReadTiffInfo(const QString& path);

// Writes the first page of the one-bit TIFF `source` to `target` as a TIFF compressed with CCITT Group 4 (white is
// 0, one strip, the source's resolution). The target is replaced whole. False with `reason` when the source cannot
// be read or is not one bit deep, or the target cannot be written.
bool WriteTiffGroup4(const QString& source, const QString& target, QString* reason = nullptr);

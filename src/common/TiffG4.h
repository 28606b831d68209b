#pragma once
// One-bit TIFF with CCITT Group 4 compression, the form of scanned drawings, through libtiff (Qt's TIFF plug-in can
// neither write Group 4 nor tell the compression of a file): what a TIFF's first page is, its Group 4 form made
// from an image or from a one-bit TIFF file. libtiff's own messages are not shown; callers say what went wrong.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

struct ReadFaultAt;

namespace pictures {
class PictureData;
}

namespace TiffG4 {

// The first page of a TIFF as its tags describe it.
struct Info {
    bool ok = false;         // the data reads as TIFF
    int bitsPerPixel = 0;    // bits per sample times samples per pixel
    quint16 compression = 0; // libtiff's compression code (COMPRESSION_CCITTFAX4 = 4)

    bool isGroup4() const;
};

// The first page of the TIFF file `path`; `ok` false when it is no TIFF libtiff can open.
Info ReadInfo(const QString& path);

// Whether TIFF data is a one-bit G4 image (its first page), as far as its tags say.
bool IsG4(const QByteArray& tiff);

// What a decode of every piece of TIFF data found.
enum class Decoding {
    Whole,    // every strip or tile of every page read through its decoder without an error
    Damaged,  // a file cut short, data its compression cannot undo, a piece claiming more than its bytes can hold
    TooLarge, // a piece needs more memory than this machine can give
};

// Whether TIFF data (held, or read where it stands in its file) decodes whole: every strip or tile of every page read
// through its decoder. What it allocates is bounded by the data: a piece that lies beyond the data's end, or that
// claims to decode to more than its coded bytes can hold by its compression, is damage found before anything is
// allocated for it. A piece that holds what it claims (a blank page coded for fax holds a row in a bit) is decoded
// within the reader's bound, asked before its buffer is allocated (too large beyond it, never damaged).
Decoding DecodeWhole(const pictures::PictureData& tiff);

// The date texts of a TIFF's first page as libtiff reads its directories (a TIFF's metadata lie in them, anywhere in
// its file): its Exif directory's DateTimeOriginal and its own DateTime, as stored ("" where it has none). `ok` false
// where it is no TIFF libtiff opens, or a read failed.
struct Dates {
    bool ok = false;
    QString original;
    QString image;
};
// Of the file open in `fd` (the caller's; its position untouched), read where it stands a piece at a time as libtiff
// asks, never whole, its reads failing as `fault` says; of TIFF data in memory.
Dates ReadDates(int fd, const ReadFaultAt& fault);
Dates ReadDates(const QByteArray& tiff);

// The image as a single-page G4 TIFF (white is 0, "min-is-white"), with its resolution when it has one. An image
// of more than one bit is thresholded first. Throws AppError when it cannot be encoded.
QByteArray Encode(const QImage& image);

// Writes the first page of the one-bit TIFF file `source` to `target` as a G4 TIFF with the same pixels and
// resolution. The target is replaced whole. False with `reason` when the source cannot be read or is not one bit
// deep, its page needs more memory than this machine can give (kTooLargePictureText), or the target cannot be
// written.
bool Rewrite(const QString& source, const QString& target, QString* reason = nullptr);
// The same G4 TIFF as bytes in memory, written nowhere: empty with `reason` when the source cannot be read or is not
// one bit deep, or cannot be encoded.
QByteArray Rewritten(const QString& source, QString* reason = nullptr);

} // namespace TiffG4

#pragma once
// The job file of a stored print job: a versioned binary stream (QDataStream, big-endian, Qt 6.0 encoding) of the
// page layout and of each page's drawing operations, with every picture embedded as a JPEG, so that the same page
// painter prints the job again without the album:
//
//   magic "PictorumPrintJob", version (quint32)
//   paper size (QSizeF, twips), margins (QMarginsF, twips)
//   per page: kPageMark (quint8), header band, footer band, operation count (quint32), the operations
//   kEndMark (quint8)
//
// A band is its three texts, its font, colour and distance; a font its name, size, bold and italic; an operation a
// kind byte followed by its fields in the order the page model declares them (a picture: file, box, tag, quality,
// JPEG bytes). A file without its end mark is incomplete and is not printed.
#include <QByteArray>
#include <QtGlobal>

namespace printjob {

inline const QByteArray kMagic = QByteArrayLiteral("PictorumPrintJob");
constexpr quint32 kVersion = 1;
constexpr quint8 kPageMark = 1;
constexpr quint8 kEndMark = 0;

enum class OpKind : quint8 { Picture = 1, Text = 2, Line = 3, Rectangle = 4 };

// The resolution, in dots per inch, at which a job's pictures are embedded (never above their own size).
constexpr double kPictureDpi = 300;
// The JPEG quality of embedded pictures.
constexpr int kJpegQuality = 90;

} // namespace printjob

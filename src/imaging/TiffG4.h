#pragma once
// One-bit TIFF with CCITT Group 4 compression, the form of scanned drawings (Qt's own TIFF writer has no G4).
#include <QByteArray>
#include <QImage>

namespace TiffG4 {

// The image as a single-page G4 TIFF (white is 0, "min-is-white"), with its resolution when it has one. An image
// of more than one bit is thresholded first. Throws AppError when it cannot be encoded.
QByteArray Encode(const QImage& image);

// Whether TIFF data is a one-bit G4 image (its first page), as far as its tags say.
bool IsG4(const QByteArray& tiff);

} // namespace TiffG4

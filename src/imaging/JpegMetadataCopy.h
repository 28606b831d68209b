#pragma once
// Carries the metadata of a JPEG file over to the newly encoded bytes of its edited picture, so that an edit keeps
// the shooting data and the electronic-blackboard record: Exif, XMP (its packet byte for byte), IPTC and the
// comment. The Exif is brought in line with the new picture: Orientation 1 (the picture is stored upright),
// PixelXDimension and PixelYDimension the new size, and no embedded thumbnail (it would show the old picture).
#include <QByteArray>
#include <QSize>

namespace JpegMetadataCopy {

// `encoded` with the metadata of `original` (both whole JPEG files in memory). `encoded` unchanged when the
// original carries none or its metadata cannot be read. Throws AppError when the metadata cannot be written.
QByteArray Apply(const QByteArray& original, const QByteArray& encoded, const QSize& size);

} // namespace JpegMetadataCopy

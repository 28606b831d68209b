#pragma once
// Image files as they are shown: with their Exif orientation applied whatever their container (a photo taken
// upright shows upright, as its thumbnail does; a PNG's eXIf chunk counts as a JPEG's Exif segment does), read at
// the size they are needed at. Every picture is read through the one reader (common/PictureReader.h): its verdict
// first, then its decode; the size alone comes from the file's header; a decode asks the decoder for the reduced size
// directly, so a camera JPEG is decoded at a fraction of its size, never whole.
#include "common/PictureReader.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QFile;

// Opens the image file `path` (a path with "\\" or in another case than on disk is found) into `file` for a reader
// of its bytes (not of its picture), through the outside files' gate: never waiting (a FIFO at the name is refused
// at once), a regular file only. False with the gate's reason in `errorText` (when given). The file opened by its
// descriptor has no name.
bool OpenImageFile(const QString& path, QFile& file, QString* errorText = nullptr,
                   ImageFileOf of = ImageFileOf::Anywhere);

// The pixel size of the image file as shown, from its header; invalid when the file cannot be read. A path with "\"
// or in another case than on disk is found (NativePath).
QSize ShownImageSize(const QString& path, ImageFileOf of = ImageFileOf::Anywhere);

// The image file decoded at the size `sizeFor` gives for its size as shown (a null or empty answer: its own size),
// orientation applied (PictureReader::read). Null when the file cannot be read, is judged damaged or cannot be
// decoded; `errorText` (when given) then receives the reason.
QImage ReadShownImage(const QString& path, const PictureSizeFor& sizeFor, QString* errorText = nullptr,
                      ImageFileOf of = ImageFileOf::Anywhere);
// The same for an image held in memory (the encoded bytes of a file).
QImage ReadShownImage(const QByteArray& encoded, const PictureSizeFor& sizeFor);

// A picture file of the album as an output puts it out (a print, a PDF, a document, a workbook): read once through
// the album files' opener, judged, and decoded as ReadShownImage does, every report of its decoder counted. Null when
// it cannot be put out as it is, with the reason in `problem`: the opener's or a read's, kDamagedPictureText (judged
// damaged, or damage met while decoding), kUnreadablePictureText (no decoder reads it), kTooLargePictureText, or for
// a picture sound in itself OtherTypeThanNameText (of another type than its name says, common/PictureFileCheck.h).
QImage ReadOutputPicture(const QString& storedPath, const PictureSizeFor& sizeFor, QString* problem);
// The same for the encoded bytes of a picture judged when they were put there (a page that carries its picture).
QImage ReadOutputPicture(const QByteArray& encoded, const PictureSizeFor& sizeFor, QString* problem);

// A picture decoded already, reduced to `size` as the reader reduces what it decodes: each pixel the average of those
// it covers, band by band in this thread, a one-bit or grey picture at its own bits a pixel (it comes out grey), never
// through a copy of the whole at 32 bits (PictureReader::read). For a picture a window keeps whole and shows smaller.
QImage ReducedPicture(const QImage& picture, const QSize& size);

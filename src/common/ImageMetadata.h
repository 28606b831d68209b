#pragma once
// The one reader of the metadata embedded in image files: Exif dates and the XMP packet, over Exiv2. The library is
// readied once for reading on several threads at once (the photo intake reads on a thread pool), so every reader
// here may run on any thread. Readers never raise: what cannot be read comes back empty.
#include "common/ShownImage.h"

#include <QDateTime>
#include <QString>

// Readies the metadata library for reading on several threads at once and mutes its log (which would print every
// oddity of a camera file). Runs once per process; every reader calls it, and the intake service calls it on the
// main thread before its pool starts.
void PrepareMetadataReading();

// The Exif date text of an image ("YYYY:MM:DD HH:MM:SS" as stored): DateTimeOriginal, or when that holds no real
// date (missing, blank, zeros) DateTime; "" when neither holds one or the metadata cannot be read.
QString ReadExifDateText(const char* data, qsizetype size);
QString ReadExifDateText(const QString& path);
// Why an image file's metadata could not be read: the library's error number (0 when it gave none) and a text for
// the user naming the file.
struct MetadataReadFailure {
    int number = 0;
    QString description;
};
// As above; a file whose metadata cannot be read (no image, unreadable) also fills `failure`. A readable file
// without dates is no failure. Every reader of a file here takes `of`: a picture of an album (ImageFileOf::Album) is
// opened as the album's files are, a link leading out of its files folder refused (the refusal's reason then in
// `failure`), nothing outside read.
QString ReadExifDateText(const QString& path, MetadataReadFailure* failure, ImageFileOf of = ImageFileOf::Anywhere);

// The content of an Exif segment that records `exifDateText` ("YYYY:MM:DD HH:MM:SS") as DateTimeOriginal and
// DateTime ("Exif\0\0" and its data, without its marker and length), for an encoder that writes it after its start
// and JFIF segments; empty when the text is empty or the segment cannot be made.
QByteArray ExifDateSegment(const QString& exifDateText);

// The Exif shooting time (DateTimeOriginal only) of an image file as a local date-time; invalid when the file has
// none, an unreadable one or cannot be read.
QDateTime ReadExifShootingTime(const QString& path, ImageFileOf of = ImageFileOf::Anywhere);
// The same of the file open in `fd` (opened by the caller through its gate; it stays open and the caller's), `path`
// its name for the read seam: nothing is opened by a name.
QDateTime ReadExifShootingTime(int fd, const QString& path);

// The Exif orientation of an image file or of one held in memory (1 to 8: 6 is turned a quarter clockwise to show
// upright), read in every container the library knows (a PNG's eXIf chunk too); 1 when it has none, one outside
// 1 to 8, or cannot be read.
int ReadExifOrientation(const QString& path);
int ReadExifOrientation(const char* data, qsizetype size);
// The same of the file open in `fd` (which stays open, the caller's), read from the descriptor.
int ReadExifOrientation(int fd);

// The Exif version of an image file: the four characters of its ExifVersion entry as stored ("0230"); "" when the
// file has none or cannot be read.
QString ReadExifVersion(const QString& path, ImageFileOf of = ImageFileOf::Anywhere);
// The first component of the GPS latitude and longitude entries of an image file, as text ("35/1"); each "" when
// the file has no such entry or cannot be read. Headers only: nothing is decoded.
struct GpsPositionText {
    QString latitude;
    QString longitude;
};
GpsPositionText ReadGpsPosition(const QString& path, ImageFileOf of = ImageFileOf::Anywhere);
// The XMP packet embedded in an image file, as stored (not as the library would write it again); "" when it has
// none or cannot be read. A stored path ("\" separators, any case) is accepted.
QString ReadXmpPacket(const QString& imagePath, ImageFileOf of = ImageFileOf::Anywhere);

// What the camera wrote into an image file, read from its headers without decoding the picture.
struct CameraInfo {
    bool ok = false;     // the file's metadata could be read
    QString maker;       // Exif Make, trimmed ("" when none)
    QString model;       // Exif Model, trimmed
    qint64 width = 0;    // pixels
    qint64 height = 0;
    bool hasGps = false; // both the latitude and the longitude are recorded
};
// The camera information of an image file; `ok` false (and nothing else) when it cannot be read.
CameraInfo ReadCameraInfo(const QString& imagePath, ImageFileOf of = ImageFileOf::Anywhere);

#pragma once
// The part of taking a photo file in that needs no album state: the tests a file must pass, the copy into the
// album's photo folder under a temporary name, the thumbnail and the Exif date text. It runs on a worker thread
// for files whose intake lies ahead, and on the calling thread otherwise; PhotoListManager then gives the photo
// its key, renames the copy and writes the row on the main thread.
#include <QDateTime>
#include <QImage>
#include <QString>

// The outcome of preparing one file.
struct PreparedPhoto {
    QString sourcePath;     // the path as the caller gave it
    bool ok = false;
    // When refused: the message and its box title ("" for the application title). Nothing was written then.
    QString refusal;
    QString refusalTitle;
    QString stagedPhoto;    // the copy under a temporary name in the photo folder; the caller renames or deletes it
    QString extension;      // the source's extension as written (without the dot)
    QImage stamp;           // the thumbnail
    QString exifDateText;   // DateTimeOriginal or DateTime of the copy, "" when none
    QDateTime sourceModified;
};

// The title of the intake's refusal boxes.
inline const QString kIntakeTitle = QStringLiteral("写真の取込み");

// Prepares the file at `path` (a stored path; "\" and any case accepted): refuses a missing or empty file, a
// 32-bit image, a file whose read fails (named with the read's reason, ReadFailureReason), content that no reader
// knows or that is not what the extension says, and damaged JPEG data (cut short, or corrupt where the decoder has
// to make up pixels); then writes what it read into `photoFolder` under a temporary name (keeping its modification
// time), reads the Exif date text and makes the thumbnail of `side` pixels. The source is read once, whole, into
// memory (never mapped); a JPEG is decoded only at the thumbnail's scale.
PreparedPhoto PreparePhotoFile(const QString& path, const QString& photoFolder, int side);

// The message of a photo whose files could not be written into the album (its copy, or its thumbnail after it):
// "<the source's file name> をアルバムにコピーできませんでした" and `reason` (naming the file or folder) on the next line.
QString IntakeWriteFailureText(const QString& sourcePath, const QString& reason);

// Deletes the temporary copy of a prepared file that will not be taken in.
void DiscardPreparedPhoto(PreparedPhoto& prepared);

#pragma once
// The delivery files of one PHOTO.XML writer run: the serial numbers and the photo and drawing names, counted over
// the whole export; every file placed on the disk the allocator names for the bytes actually written (a converted
// picture by its converted size) and copied on the copy threads while the writer goes on; the disk each photo and
// drawing went to; and the files that could not be read, converted or copied, named together at the end.
#include "delivery/DeliveryCopyQueue.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class QFile;

class Album;
class DeliveryExportState;
class Photo;
class PictureFile;

class DeliveryFiles {
public:
    // How a drawing is written: always as a JPEG (the 01 writer), or as the drawing copier writes it (a one-bit
    // TIFF stays TIFF).
    enum class DrawingForm { AsPhoto, AsDrawing };

    // Files of `album` into the genre folders `genre` of the disks `state` allocates.
    DeliveryFiles(const Album& album, DeliveryExportState& state, const QString& genre);
    ~DeliveryFiles();

    // The next シリアル番号: 1, 2, 3 ...
    QString nextSerialNumber();
    // The next photo name (P0000001.JPG ...); the photo's file goes under it into the disk's PIC folder: JPEG
    // content byte for byte, any other picture converted.
    QString copyPhoto(const Photo& photo);
    // The disk the last photo went to (its メディア番号).
    qint32 photoDisk() const { return m_photoDisk; }
    // The next drawing name (D0000001.JPG ...); the album's drawing named by the item value `value` (its key with
    // an extension) goes under it into the disk's DRA folder. The name written (".TIF" for a one-bit TIFF
    // drawing). An AppError when the album holds no such drawing.
    QString copyDrawing(const QString& value, DrawingForm form);

    // Waits for every copy; true when every file was written.
    bool finish();
    // Drops the copies not yet begun and waits for the running ones (a stopped or failed export).
    void cancel();
    // A copy found the medium full: nothing further is written.
    bool mediumFull() const { return m_queue.mediumFull(); }

    // Another file of the export (PHOTO.XML, its DTD ...) could not be written: named with the others.
    void writeFailed(const QString& file, const QString& reason);

    bool hasFailures() const { return !m_failures.isEmpty() || !m_queue.failures().isEmpty(); }
    // One line, then every file that could not be written with its reason on a line of its own.
    QString failureText() const;

private:
    static QString fileName(QChar letter, int counter);
    // Why the open source cannot go out, known before it is placed: a picture of another type than its name says,
    // or one of another type than JPEG that is damaged or unreadable (PictureFileProblem; a JPEG is judged as it is
    // copied). "" when it may be placed.
    static QString sourceProblem(PictureFile& source);
    // Places the open source under `name` in the folder `sub` of the disk it fits on, copied as it is (a file that
    // goes out byte for byte walked as a JPEG as it is copied) or converted first; the disk it went to.
    qint32 placeCopy(PictureFile& source, const QString& sub, const QString& name);
    qint32 placeConverted(PictureFile& source, const QString& sub, const QString& name);
    // The delivery's JPEG of `source` written as it is coded into a file of its own with no name (named `name` in a
    // failure): its descriptor at its end, or -1 with `reason`.
    int convertedFile(QFile& source, const QString& name, QString& reason);
    // Places `bytes` (a converted picture) under `name` in the folder `sub` of the disk they fit on.
    // The disk they went to.
    qint32 placeBytes(QByteArray bytes, const QString& sub, const QString& name, const QString& source);

    const Album& m_album;
    DeliveryExportState& m_state;
    QString m_genre;
    int m_serial = 1;
    int m_photoCounter = 1;
    int m_drawingCounter = 1;
    qint32 m_photoDisk = 1;
    QList<QPair<QString, QString>> m_failures; // file, reason (found by the writer itself)
    DeliveryCopyQueue m_queue;
    QSet<QString> m_drawingCopies; // the drawings handed to the queue, whose failures are said of a drawing
};

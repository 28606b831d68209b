#pragma once
// The delivery files of one PHOTO.XML writer run: the serial numbers and the photo and drawing names, counted over
// the whole export; every file copied into the disk folder the allocator names for it; and the files that could
// not be read, converted or copied, named together at the end of the run.
#include <QList>
#include <QPair>
#include <QString>

class Album;
class DeliveryExportState;
class Photo;

class DeliveryFiles {
public:
    // How a drawing is written: always as a JPEG (the 01 writer), or as the drawing copier writes it (a one-bit
    // TIFF stays TIFF).
    enum class DrawingForm { AsPhoto, AsDrawing };

    // Files of `album` into the genre folders `genre` of the disks `state` allocates.
    DeliveryFiles(const Album& album, DeliveryExportState& state, const QString& genre);

    // The next シリアル番号: 1, 2, 3 ...
    QString nextSerialNumber();
    // The next photo name (P0000001.JPG ...); the photo's file is copied under it into the disk's PIC folder.
    QString copyPhoto(const Photo& photo);
    // The next drawing name (D0000001.JPG ...); the album's drawing named by the item value `value` (its key with
    // an extension) is copied under it into the disk's DRA folder. The name written (".TIF" for a one-bit TIFF
    // drawing). An AppError when the album holds no such drawing.
    QString copyDrawing(const QString& value, DrawingForm form);

    bool hasFailures() const { return !m_failures.isEmpty(); }
    // One line, then every file that could not be written with its reason on a line of its own.
    QString failureText() const;

private:
    static QString fileName(QChar letter, int counter);

    const Album& m_album;
    DeliveryExportState& m_state;
    QString m_genre;
    int m_serial = 1;
    int m_photoCounter = 1;
    int m_drawingCounter = 1;
    QList<QPair<QString, QString>> m_failures; // file, reason
};

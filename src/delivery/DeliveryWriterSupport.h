#pragma once
// What the PHOTO.XML writers of both kinds (documents and text) share: their messages and status texts, the
// order and scope of the photos, the delivery file names, the list of files that could not be copied, and the
// DTD and style-sheet copies of every disk.
#include "album/Draft.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

class Album;

namespace delivery {

// Error numbers the writers raise.
constexpr int kErrFileNotFound = 53;
constexpr int kErrPathAccess = 75;

// "XML作成エラー[" writer "] (" text ")".
QString WriterErrorText(const QString& writer, const QString& text);
// That text in a message box with the exclamation icon, titled with the program's title.
void ShowWriterError(const QString& writer, const QString& text);

// The texts of the main window's status bar during a writer run.
QString StartStatusText(int total);
QString PhotoStatusText(int count, int total, const QString& title);

// The album's photo list in the order of the album database (folders in tree order, photos by list number),
// once per opening of the export dialog; unchanged when no album database is open.
void SortPhotosForDelivery(Album& album);
// The number of photos in scope.
int CountExportPhotos(const Album& album, bool wholeAlbum, bool allPhotosOfScope);

// A delivery file name: the letter, the counter as seven digits, "." and the extension ("P0000001.JPG").
QString DeliveryFileName(QChar letter, int counter, const QString& extension = QStringLiteral("JPG"));
// The shooting date as delivered: eight digits yyyymmdd become yyyy-mm-dd when the album records a version;
// anything else stays as it is.
QString DeliveryShootingDate(const QString& value, const Album& album);
// The drawing of the album named by a drawing item's value (the drawing key with an extension); nullptr when
// there is none.
DraftPtr FindDraftOfValue(const Album& album, const QString& value);
// The file's length in bytes; 0 when it cannot be found.
qint64 FileLength(const QString& path);

// The photos and drawings that could not be read, converted or copied, named together at the end of a run.
class CopyFailures {
public:
    void add(const QString& file, const QString& reason) { m_items.append({file, reason}); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // One line, then every file with its reason on a line of its own.
    QString text() const;

private:
    QList<QPair<QString, QString>> m_items;
};

// Copies the DTD `dtdSource` into `folder` as `dtdName` upper-cased, and, when `withStyleSheet` and the style sheet
// exists in the folder "DTDFiles", the style sheet `styleSheet` as its name upper-cased. An AppError when the DTD
// cannot be copied.
void CopyDtdAndStyleSheet(const QString& folder, const QString& dtdSource, const QString& dtdName,
                          const QString& styleSheet, bool withStyleSheet);

} // namespace delivery

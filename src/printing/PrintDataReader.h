#pragma once
// The rows the print data is read from: the narrow storage contract of the print-data fill. The album database
// implements it (AlbumPrintDataReader); tests may give a fake. Every member throws AppError (DbError) on a failure
// of the storage; numbers go to the storage as bound values, never as query text.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One PHOTOT row as the print-data fill reads it. A Null flag reads false.
struct PrintPhotoRow {
    QString PhotoFileName;
    qint32 FolderNo = 0;
    bool PrintFlg = false;
    bool NohinFlg = false;
    bool DigestFlg = false;
    bool NewPageFlg = false;
    qint32 PhotoNo = 0;
    bool DaihyoFlg = false;
};

class PrintDataReader {
public:
    virtual ~PrintDataReader() = default;

    // The FolderNo of every folder the tree shows at the top, in its order (POrder).
    virtual QList<qint32> RootFolderNumbers() = 0;
    // The FolderNo of every folder the tree shows under the folder `folderNo`, in its order (POrder).
    virtual QList<qint32> ChildFolderNumbers(qint32 folderNo) = 0;
    // The photo rows the tree shows in a folder by PListNo ascending (none for a box that shows no photos; the
    // unsorted box's those of the folders that show none too), each with the number of that folder.
    virtual QList<PrintPhotoRow> FolderPhotoRows(qint32 folderNo) = 0;
    // The photo rows whose PhotoNo is one of `photoNumbers` (each row once, however often its number is given), by
    // PListNo ascending, rows of equal PListNo in table order; each with the number of the folder that shows it.
    virtual QList<PrintPhotoRow> PhotoRowsByNumber(const QList<qint32>& photoNumbers) = 0;
    // DraftFileName of every drawing row, grouped by PhotoNo, each photo's drawings in table (insertion) order.
    virtual QHash<qint32, QStringList> DraftFileNamesByPhoto() = 0;
};

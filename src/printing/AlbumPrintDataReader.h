#pragma once
// The print-data rows read from an album database (FOLDERT, PHOTOT, DRAFTT) with bound values. Engine failures
// are thrown as DbError.
#include "album/SqlEngine.h"
#include "printing/PrintDataReader.h"

class AlbumPrintDataReader : public PrintDataReader {
public:
    // Numbers of a selection bound in one statement: well within every SQLite build's variable limit (999 for the
    // oldest).
    static constexpr int kNumbersPerQuery = 500;

    // `database` is the album's open connection; it must outlive the reader.
    explicit AlbumPrintDataReader(SqlDatabase& database);

    QList<qint32> RootFolderNumbers() override;
    QList<qint32> ChildFolderNumbers(qint32 folderNo) override;
    QList<PrintPhotoRow> FolderPhotoRows(qint32 folderNo) override;
    QList<PrintPhotoRow> PhotoRowsByNumber(const QList<qint32>& photoNumbers) override;
    QHash<qint32, QStringList> DraftFileNamesByPhoto() override;

private:
    QList<qint32> folderNumbers(qint32 parentNo);

    SqlDatabase& m_db;
};

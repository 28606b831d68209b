#pragma once
// The print-data rows read from an album database (FOLDERT, PHOTOT, DRAFTT) with bound values. Engine failures
// are thrown as DbError. The folders and the photos in each are those the album's tree shows (ShownFolderTree): a
// folder the tree shows at the top is read at the top, a photo it shows in the unsorted box is read there, with the
// unsorted box's number.
#include "album/AlbumLoader.h"
#include "album/SqlEngine.h"
#include "printing/PrintDataReader.h"

#include <optional>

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
    // The tree of the rows, read at the first question about folders.
    const ShownFolderTree& shownTree();

    SqlDatabase& m_db;
    std::optional<ShownFolderTree> m_tree;
};

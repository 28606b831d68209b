#pragma once
// The rows the album page renderer reads for a cell: the attribute columns of a photo's PHOTOT row and the file
// names of its drawings. The album database implements it (AlbumPageDataReader); tests may give a fake. Members
// throw AppError (DbError) on a failure of the storage; numbers go to the storage as bound values.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class PageDataReader {
public:
    virtual ~PageDataReader() = default;
    // The PHOTOT row of the photo number `photoNo`, every column by its name as text ("" for Null); nothing when the
    // photo has no row.
    virtual std::optional<QHash<QString, QString>> PhotoColumns(qint32 photoNo) = 0;
    // DraftFileName of the photo's drawings in table (insertion) order.
    virtual QStringList DraftFileNames(qint32 photoNo) = 0;
};

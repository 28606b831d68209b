#pragma once
// The album page renderer's rows read from an album database (PHOTOT, DRAFTT) with bound values. Engine failures
// are thrown as DbError.
#include "album/SqlEngine.h"
#include "printing/PageDataReader.h"

class AlbumPageDataReader : public PageDataReader {
public:
    // `database` is the album's open connection; it must outlive the reader.
    explicit AlbumPageDataReader(SqlDatabase& database);

    std::optional<QHash<QString, QString>> PhotoColumns(qint32 photoNo) override;
    QStringList DraftFileNames(qint32 photoNo) override;

private:
    SqlDatabase& m_db;
};

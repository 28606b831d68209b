/*
 * Reads one photo's PHOTOT row as a map from column name to text, and the names of its DRAFTT
 * drawings in stored order. Each read uses a prepared statement with the photo number bound as its
 * only parameter.
 */
#include "printing/AlbumPageDataReader.h"

AlbumPageDataReader::AlbumPageDataReader(SqlDatabase& database)
    : m_db(database)
{
}

std::optional<QHash<QString, QString>> AlbumPageDataReader::PhotoColumns(qint32 photoNo)
{
    SqlStatement st = m_db.prepare(QStringLiteral("SELECT * FROM PHOTOT WHERE PhotoNo=?"));
    st.bind(1, photoNo);
    // No matching row gives nullopt. When several rows match, only the first one is read.
    if (!st.next())
        return std::nullopt;
    QHash<QString, QString> columns;
    const int count = st.columnCount();
    columns.reserve(count);
    for (int c = 0; c < count; ++c)
        columns.insert(st.columnName(c), st.text(c));
    return columns;
}

QStringList AlbumPageDataReader::DraftFileNames(qint32 photoNo)
{
    QStringList names;
    // ORDER BY rowid keeps the drawings in the order they were stored. A photo with no drawings
    // gives an empty list.
    SqlStatement st = m_db.prepare(QStringLiteral("SELECT DraftFileName FROM DRAFTT WHERE PhotoNo=? ORDER BY rowid"));
    st.bind(1, photoNo);
    while (st.next())
        names << st.text(0);
    return names;
}

#include "printing/AlbumPrintDataReader.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kPhotoColumns =
    QStringLiteral("PhotoFileName,FolderNo,PrintFlg,NohinFlg,DigestFlg,NewPageFlg,PhotoNo,DaihyoFlg");

// The columns of kPhotoColumns in order; a Null flag reads 0, that is false.
PrintPhotoRow photoRow(const SqlStatement& st)
{
    PrintPhotoRow r;
    r.PhotoFileName = st.text(0);
    r.FolderNo = static_cast<qint32>(st.integer(1));
    r.PrintFlg = st.integer(2) != 0;
    r.NohinFlg = st.integer(3) != 0;
    r.DigestFlg = st.integer(4) != 0;
    r.NewPageFlg = st.integer(5) != 0;
    r.PhotoNo = static_cast<qint32>(st.integer(6));
    r.DaihyoFlg = st.integer(7) != 0;
    return r;
}

} // namespace

AlbumPrintDataReader::AlbumPrintDataReader(SqlDatabase& database)
    : m_db(database)
{
}

QList<qint32> AlbumPrintDataReader::folderNumbers(qint32 parentNo)
{
    QList<qint32> numbers;
    SqlStatement st = m_db.prepare(QStringLiteral("SELECT FolderNo FROM FOLDERT WHERE ParentNo=? ORDER BY POrder"));
    st.bind(1, parentNo);
    while (st.next())
        numbers << static_cast<qint32>(st.integer(0));
    return numbers;
}

QList<qint32> AlbumPrintDataReader::RootFolderNumbers()
{
    return folderNumbers(-1);
}

QList<qint32> AlbumPrintDataReader::ChildFolderNumbers(qint32 folderNo)
{
    return folderNumbers(folderNo);
}

QList<PrintPhotoRow> AlbumPrintDataReader::FolderPhotoRows(qint32 folderNo)
{
    QList<PrintPhotoRow> rows;
    SqlStatement st = m_db.prepare(QStringLiteral("SELECT ") + kPhotoColumns
                                   + QStringLiteral(" FROM PHOTOT WHERE FolderNo=? ORDER BY PListNo ASC"));
    st.bind(1, folderNo);
    while (st.next())
        rows << photoRow(st);
    return rows;
}

QList<PrintPhotoRow> AlbumPrintDataReader::PhotoRowsByNumber(const QList<qint32>& photoNumbers)
{
    // Each number once, so that a row comes once however often the selection names it.
    QList<qint32> numbers;
    QSet<qint32> seen;
    for (qint32 n : photoNumbers) {
        if (!seen.contains(n)) {
            seen.insert(n);
            numbers << n;
        }
    }
    struct Keyed {
        qint64 listNo;
        qint64 rowId;
        PrintPhotoRow row;
    };
    std::vector<Keyed> found;
    for (qsizetype start = 0; start < numbers.size(); start += kNumbersPerQuery) {
        const qsizetype n = std::min<qsizetype>(kNumbersPerQuery, numbers.size() - start);
        QStringList marks(n, QStringLiteral("?"));
        SqlStatement st = m_db.prepare(QStringLiteral("SELECT ") + kPhotoColumns
                                           + QStringLiteral(",PListNo,rowid FROM PHOTOT WHERE PhotoNo IN (")
                                           + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                                       n == kNumbersPerQuery);
        for (qsizetype i = 0; i < n; ++i)
            st.bind(static_cast<int>(i + 1), numbers.at(start + i));
        while (st.next())
            found.push_back({st.integer(8), st.integer(9), photoRow(st)});
    }
    // One order over all chunks: PListNo, then table order.
    std::sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
        return a.listNo != b.listNo ? a.listNo < b.listNo : a.rowId < b.rowId;
    });
    QList<PrintPhotoRow> rows;
    rows.reserve(static_cast<qsizetype>(found.size()));
    for (Keyed& k : found)
        rows << std::move(k.row);
    return rows;
}

QHash<qint32, QStringList> AlbumPrintDataReader::DraftFileNamesByPhoto()
{
    QHash<qint32, QStringList> drafts;
    SqlStatement st = m_db.prepare(QStringLiteral("SELECT PhotoNo,DraftFileName FROM DRAFTT ORDER BY rowid"));
    while (st.next())
        drafts[static_cast<qint32>(st.integer(0))] << st.text(1);
    return drafts;
}

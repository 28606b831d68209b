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
    r.FolderNo = st.number(1).value_or(0);
    r.PrintFlg = st.integer(2) != 0;
    r.NohinFlg = st.integer(3) != 0;
    r.DigestFlg = st.integer(4) != 0;
    r.NewPageFlg = st.integer(5) != 0;
    r.PhotoNo = st.number(6).value_or(0);
    r.DaihyoFlg = st.integer(7) != 0;
    return r;
}

} // namespace

AlbumPrintDataReader::AlbumPrintDataReader(SqlDatabase& database)
    : m_db(database)
{
}

const ShownFolderTree& AlbumPrintDataReader::shownTree()
{
    if (!m_tree)
        m_tree.emplace(m_db);
    return *m_tree;
}

QList<qint32> AlbumPrintDataReader::RootFolderNumbers()
{
    return shownTree().childrenOf(-1);
}

QList<qint32> AlbumPrintDataReader::ChildFolderNumbers(qint32 folderNo)
{
    return shownTree().childrenOf(folderNo);
}

QList<PrintPhotoRow> AlbumPrintDataReader::FolderPhotoRows(qint32 folderNo)
{
    const ShownFolderTree& tree = shownTree();
    QList<PrintPhotoRow> rows;
    if (tree.photoFolderOf(folderNo) != folderNo)
        return rows; // a box that shows no photos
    if (folderNo != tree.unsortedBox()) {
        SqlStatement st = m_db.prepare(QStringLiteral("SELECT ") + kPhotoColumns
                                       + QStringLiteral(" FROM PHOTOT WHERE FolderNo=? ORDER BY PListNo ASC"));
        st.bind(1, folderNo);
        while (st.next())
            rows << photoRow(st);
        return rows;
    }
    // The unsorted box shows the photos of every row whose folder shows none, in the order of the list.
    SqlStatement st = m_db.prepare(QStringLiteral("SELECT ") + kPhotoColumns
                                       + QStringLiteral(" FROM PHOTOT ORDER BY PListNo ASC, FolderNo ASC, rowid"),
                                   false);
    while (st.next()) {
        if (tree.photoFolderOf(st.number(1)) == folderNo) {
            rows << photoRow(st);
            rows.last().FolderNo = folderNo;
        }
    }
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
        while (st.next()) {
            found.push_back({st.integer(8), st.integer(9), photoRow(st)});
            found.back().row.FolderNo = shownTree().photoFolderOf(st.number(1));
        }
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
        if (const std::optional<qint32> photoNo = st.number(0))
            drafts[*photoNo] << st.text(1);
    return drafts;
}

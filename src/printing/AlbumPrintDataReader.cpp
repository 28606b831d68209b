#include "printing/AlbumPrintDataReader.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

const QString kPhotoColumns =
    QStringLiteral("PhotoFileName,FolderNo,PrintFlg,NohinFlg,DigestFlg,NewPageFlg,PhotoNo,DaihyoFlg");

// A flag of the row: set when it holds a number (SqlStatement::number) other than 0; a Null flag, and a value that is
// no number, read false.
bool flag(const SqlStatement& st, int column)
{
    return st.number(column).value_or(0) != 0;
}

// The columns of kPhotoColumns in order.
PrintPhotoRow photoRow(const SqlStatement& st)
{
    PrintPhotoRow r;
    r.PhotoFileName = st.text(0);
    r.FolderNo = st.number(1).value_or(0);
    r.PrintFlg = flag(st, 2);
    r.NohinFlg = flag(st, 3);
    r.DigestFlg = flag(st, 4);
    r.NewPageFlg = flag(st, 5);
    r.PhotoNo = st.number(6).value_or(0);
    r.DaihyoFlg = flag(st, 7);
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
                                       + QStringLiteral(" FROM PHOTOT WHERE FolderNo=? ORDER BY PListNo ASC, rowid"));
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
    bool otherKeys = false; // a list number the engine holds as no whole number: the engine orders the rows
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
            otherKeys = otherKeys || !(st.isNull(8) || st.isInteger(8));
            found.push_back({st.isNull(8) ? std::numeric_limits<qint64>::min() : st.integer(8), st.integer(9), photoRow(st)});
            found.back().row.FolderNo = shownTree().photoFolderOf(st.number(1));
        }
    }
    // One order over all chunks: PListNo, then table order, as the open orders the photo list. Keys of other kinds
    // than whole numbers are ranked by the engine's own order of the table, as the open ranks them.
    if (otherKeys) {
        QHash<qint64, qint64> rank;
        SqlStatement order = m_db.prepare(QStringLiteral("SELECT rowid FROM PHOTOT ORDER BY PListNo ASC, rowid"), false);
        while (order.next())
            rank.insert(order.integer(0), rank.size());
        for (Keyed& k : found)
            k.listNo = rank.value(k.rowId);
    }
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

/*
 * Fills PrintData.PrintPhotoList from a PrintDataReader and then cuts that list into
 * PrintPageList. A Fill is shared across one fill's recursion: it holds the drawing map, loaded on
 * first need, and the set of folders already visited. appendFolder goes depth-first, taking a
 * folder's photos and then each child folder, and appendRows puts each photo's drawing records
 * right after it. CreatePagePhotoData clears the pages and picks paginateBoard for the Board
 * format or paginate for the others. Both use Pager to open and number pages and to count printed
 * photos. AppErrors are caught at the public entry points and shown in boxes.
 */
#include "printing/mdl_PrintSetting.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFiles.h"
#include "album/ModelErrors.h"
#include "album/ReportStyle.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

// The engine's error for reading a row of a query that gave none.
constexpr int kErrNoCurrentRecord = 3021;
// This text is thrown with kErrNoCurrentRecord when the folder table gives no root folders.
const QString kTextNoCurrentRecord = QStringLiteral("カレント レコードがありません。");

// One fill: the drawings are read once for all the folders of the fill, and every folder is visited once.
struct Fill {
    PrintDataReader& reader;
    PrintData& data;
    std::optional<QHash<qint32, QStringList>> drafts;
    // The folders entered in this fill, checked at entry so that a parent chain running in a
    // circle ends instead of recursing forever.
    QSet<qint32> visited;
};

void appendRows(Fill& fill, const QList<PrintPhotoRow>& rows)
{
    // An empty batch returns before the drawing map is read, so a fill of only empty folders never
    // asks for drawings.
    if (rows.isEmpty())
        return;
    if (!fill.drafts)
        fill.drafts = fill.reader.DraftFileNamesByPhoto();
    std::vector<PrintPhotoRecord>& list = fill.data.PrintPhotoList;
    // The reservation covers the photos only; each drawing may still grow the list.
    list.reserve(list.size() + static_cast<size_t>(rows.size()));
    for (const PrintPhotoRow& row : rows) {
        PrintPhotoRecord photo;
        photo.PhotoFileName = row.PhotoFileName;
        photo.FolderNo = row.FolderNo;
        photo.PrintFlg = row.PrintFlg;
        photo.NohinFlg = row.NohinFlg;
        photo.DigestFlg = row.DigestFlg;
        photo.NewPageFlg = row.NewPageFlg;
        photo.DaihyoFlg = row.DaihyoFlg;
        photo.IsDraft = false;
        list.push_back(photo);
        // Its drawings by the one rule of every reader and writer of them.
        const auto found = fill.drafts->constFind(DrawingOwnerNumber(row.PhotoFileName));
        if (found == fill.drafts->cend())
            continue;
        for (const QString& draftFileName : *found) {
            // A drawing starts as a copy of its photo's record, so it carries the photo's folder
            // and print, delivery, digest and new-page flags.
            PrintPhotoRecord draft = photo;
            draft.PhotoFileName = draftFileName;
            // Clearing DaihyoFlg keeps drawings out of a representative-only print.
            draft.DaihyoFlg = false;
            draft.IsDraft = true;
            list.push_back(draft);
        }
    }
}

// "number:description" of an error, as the fills show it.
QString numberAndDescription(const AppError& e)
{
    // Error 5 with description "x" is shown as "5:x".
    return QString::number(e.number()) + QLatin1Char(':') + e.description();
}

void appendFolder(Fill& fill, qint32 folderNo)
{
    if (fill.visited.contains(folderNo))
        return;
    // The folder is marked before its rows are read, so a later path back to it stops at the check
    // above.
    fill.visited.insert(folderNo);
    try {
        appendRows(fill, fill.reader.FolderPhotoRows(folderNo));
        const QList<qint32> children = fill.reader.ChildFolderNumbers(folderNo);
        for (qint32 child : children)
            appendFolder(fill, child);
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("Err (") + numberAndDescription(e) + QStringLiteral(") [GetAlbumPrintDataFolder]"),
               MB::OKOnly | MB::Exclamation);
    }
}

// The photo number of a selection key: "P" followed by digits that fit the photo number; TypeMismatchError for
// any other key.
qint32 photoNumberOfKey(const QString& key)
{
    // A bare "P", a lower-case "p12" or any other first letter is refused.
    if (key.size() < 2 || key.at(0) != QLatin1Char('P'))
        throw TypeMismatchError(QStringLiteral("GetAlbumPrintDataKobetu"));
    qint64 n = 0;
    for (qsizetype i = 1; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw TypeMismatchError(QStringLiteral("GetAlbumPrintDataKobetu"));
        // Leading zeros are harmless: "P0000012" gives 12.
        n = n * 10 + (c.unicode() - '0');
        // The check runs after every digit. Since n is at most the qint32 maximum before each
        // step, n × 10 + 9 still fits in qint64, so the test itself cannot overflow.
        if (n > std::numeric_limits<qint32>::max())
            throw TypeMismatchError(QStringLiteral("GetAlbumPrintDataKobetu"));
    }
    return static_cast<qint32>(n);
}

// The page being filled and the numbering run.
class Pager {
public:
    Pager(PrintData& data, int cellsPerPage) : m_data(data), m_cells(cellsPerPage) {}

    // A page is full only when one is open and all its cells are used.
    bool full() const { return m_page && m_used == m_cells; }
    bool hasPage() const { return m_page; }
    qint32 lastFolder() const { return m_lastFolder; }

    void startPage(bool restartNumbering)
    {
        // A restart sets the number to 1; otherwise the number runs on, so pages go 1, 2, then 1
        // again after a restart.
        m_number = restartNumbering ? 1 : m_number + 1;
        PrintPageRecord page;
        page.PageNumber = m_number;
        // The new page becomes the last one in the list, and place() writes into it, so a page
        // must be started before the first place().
        m_data.PrintPageList.push_back(std::move(page));
        m_page = true;
        m_used = 0;
    }
    void place(const PrintPhotoRecord& entry)
    {
        PrintPageRecord& page = m_data.PrintPageList.back();
        page.FileNames << entry.PhotoFileName;
        page.NohinFlags << entry.NohinFlg;
        // A drawing takes a cell but is left out of the printed photo count.
        if (!entry.IsDraft)
            ++m_data.PrintedPhotoCount;
        ++m_used;
        // The last folder starts at 0, so the first entry counts as coming from another folder
        // unless its folder number is 0.
        m_lastFolder = entry.FolderNo;
    }

private:
    PrintData& m_data;
    int m_cells;
    bool m_page = false;
    qint32 m_number = 0;
    int m_used = 0;
    qint32 m_lastFolder = 0;
};

// The file names (upper case) in the blackboard folder of the album: one listing, in no particular order, for the
// whole pagination.
QSet<QString> boardImageNames(const QString& photoFolder)
{
    // BoardImagePath gives "/" separators, so the folder is the part before the file name.
    const QString folder = NativePath(QFileInfo(BoardImagePath(photoFolder, QStringLiteral("P"))).path());
    QSet<QString> names;
    // Only the folder itself is listed, not its sub-folders; hidden and system files are included.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        // Names are stored in upper case and compared the same way below, so the match ignores
        // case.
        names.insert(it.fileName().toUpper());
    }
    return names;
}

// The file name of a path with "/" separators.
QString fileNameOf(const QString& path)
{
    // A path without "/" gives lastIndexOf -1 and so returns the whole string.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void paginateBoard(PrintData& data, const ReportStyle& style, const QString& photoFolder, int cellsPerPage)
{
    const QSet<QString> images = boardImageNames(photoFolder);
    Pager pager(data, cellsPerPage);
    for (const PrintPhotoRecord& e : data.PrintPhotoList) {
        // Fullness is read before the entry is judged; a skipped entry places nothing, so the
        // value stays correct.
        const bool full = pager.full();
        // Drawings never get a cell on board pages.
        if (e.IsDraft)
            continue;
        const QString image = fileNameOf(BoardImagePath(photoFolder, e.PhotoFileName));
        // A photo whose board image is not in the folder listing is skipped and takes no cell.
        if (!images.contains(image.toUpper()))
            continue;
        const bool otherFolder = e.FolderNo != pager.lastFolder();
        // A new page starts when the folder changes under NextPageFolder, when the page is full,
        // or when there is none yet. Numbering restarts only if that new page also comes with a
        // folder change under NextPageNumberFolder. With 4 cells and NextPageFolder off, five
        // photos of folder A and one of B give A1–A4, then A5 and B1 on one page.
        if ((style.NextPageFolder && otherFolder) || full || !pager.hasPage())
            pager.startPage(style.NextPageNumberFolder && otherFolder);
        pager.place(e);
    }
}

void paginate(PrintData& data, const ReportStyle& style, int cellsPerPage)
{
    // Drawings take cells of their own in the enlarged format always, and in the three- and two-photo and free
    // formats when they are printed enlarged; otherwise the renderer draws them beside their photo.
    const QString& format = style.FormatName;
    const bool drawingCells = format == LayoutFormat::Zoom
        || (style.DraftEnabled && style.DraftLarge
            && (format == LayoutFormat::ThreePhotos || format == LayoutFormat::TwoPhotos || format == LayoutFormat::Free));
    Pager pager(data, cellsPerPage);
    for (const PrintPhotoRecord& e : data.PrintPhotoList) {
        const bool full = pager.full();
        bool passes;
        // The filters take precedence in order: the digest filter first, then the representative
        // filter, then the print flag.
        if (style.DigeastEnabled)
            passes = e.DigestFlg; // drawings carry their photo's digest flag and pass with it
        else if (style.DaihyoEnabled)
            passes = e.DaihyoFlg; // never a drawing
        else
            passes = (!style.FilterPrint || e.PrintFlg) && (!e.IsDraft || drawingCells);
        if (!passes)
            continue;
        const bool otherFolder = e.FolderNo != pager.lastFolder();
        // Only a photo's own new-page flag forces a page. The flag a drawing inherits is ignored,
        // so the drawing stays right after its photo.
        if ((e.NewPageFlg && !e.IsDraft) || (style.NextPageFolder && otherFolder) || full || !pager.hasPage())
            pager.startPage(style.NextPageNumberFolder && otherFolder);
        pager.place(e);
    }
}

} // namespace

namespace mdl_PrintSetting {

bool GetAlbumPrintData(PrintDataReader& reader, PrintData& data, qint32 folderNo)
{
    data.PrintPhotoList.clear();
    Fill fill{reader, data, std::nullopt, {}};
    try {
        if (folderNo < 0) {
            const QList<qint32> roots = reader.RootFolderNumbers();
            // An empty root list is treated as a read failure: box and false.
            if (roots.isEmpty())
                throw AppError(kErrNoCurrentRecord, kTextNoCurrentRecord);
            for (qint32 root : roots)
                appendFolder(fill, root);
        } else {
            appendFolder(fill, folderNo);
        }
        return true;
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("MDBデータ取得エラー（") + numberAndDescription(e)
                   + QStringLiteral("） [GetAlbumPrintData]"),
               MB::OKOnly | MB::Exclamation);
        return false;
    }
}

void GetAlbumPrintDataFolder(PrintDataReader& reader, PrintData& data, qint32 folderNo)
{
    // A fresh Fill each call: neither the visited set nor the drawing map is shared with any other
    // fill.
    Fill fill{reader, data, std::nullopt, {}};
    appendFolder(fill, folderNo);
}

bool GetAlbumPrintDataKobetu(PrintDataReader& reader, PrintData& data, const QStringList& photoKeys)
{
    data.PrintPhotoList.clear();
    try {
        QList<qint32> numbers;
        numbers.reserve(photoKeys.size());
        for (const QString& key : photoKeys)
            numbers << photoNumberOfKey(key);
        // With no keys, the list stays empty and true is returned without a query.
        if (numbers.isEmpty())
            return true;
        Fill fill{reader, data, std::nullopt, {}};
        appendRows(fill, reader.PhotoRowsByNumber(numbers));
        return true;
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("MDBデータ取得エラー（") + numberAndDescription(e)
                   + QStringLiteral("） [GetAlbumPrintDataKobetu]"),
               MB::OKOnly | MB::Exclamation);
        return false;
    }
}

void AppendPrintPhotos(PrintDataReader& reader, PrintData& data, const QList<PrintPhotoRow>& rows)
{
    Fill fill{reader, data, std::nullopt, {}};
    appendRows(fill, rows);
}

bool CreatePagePhotoData(PrintData& data, const ReportStyle& style, const QString& photoFolder)
{
    data.PrintPageList.clear();
    data.PrintedPhotoCount = 0;
    try {
        // The product is taken in int, e.g. 2 across × 3 down gives 6 cells per page.
        const int cellsPerPage = int(style.PhotoCountHorizontal) * int(style.PhotoCountVertical);
        if (style.FormatName == LayoutFormat::Board)
            paginateBoard(data, style, photoFolder, cellsPerPage);
        else
            paginate(data, style, cellsPerPage);
        return true;
    } catch (const AppError& e) {
        // A failure clears the pages and the count, so no partial pagination stays behind.
        data.PrintPageList.clear();
        data.PrintedPhotoCount = 0;
        MsgBox(QStringLiteral("ページ毎の用写真データ作成エラー（") + e.description() + QStringLiteral("）"),
               MB::OKOnly | MB::Exclamation);
        return false;
    }
}

QString GetBoardFName(const QString& photoFolder, const QString& photoFileName)
{
    QString path = BoardImagePath(photoFolder, photoFileName);
    // A folder written with "\" turns every "/" of the built path into "\".
    if (photoFolder.contains(QLatin1Char('\\')))
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

bool CheckSomethingToPrint(const PrintData& data)
{
    if (!data.PrintPageList.empty())
        return true;
    MsgBox(kNothingToPrintText, MB::OKOnly | MB::Exclamation);
    return false;
}

} // namespace mdl_PrintSetting

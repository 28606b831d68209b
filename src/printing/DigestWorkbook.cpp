#include "printing/DigestWorkbook.h"

#include "common/DiagnosticLog.h"
#include "common/FileFunctions.h"
#include "common/PageFont.h"
#include "common/PagePainter.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "platform/SaveFile.h"
#include "printing/AlbumPageRenderer.h"
#include "printing/DigestLayout.h"
#include "printing/mdl_ConvWord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The photo sheet's cells: every column and row 20 pixels (15 points), so that places fall on cells.
constexpr double kCellPoints = 15;
constexpr int kCellPixels = 20;
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The JPEG quality of the pictures.
constexpr int kDigestJpegQuality = 85;

// The page set-up of the sheets: A4 (the spreadsheet's paper code 9), margins in inches.
constexpr uint8_t kA4Paper = 9;
constexpr double kA4ShortPoints = 595.28;
constexpr double kA4LongPoints = 841.89;
struct Margins {
    double side;
    double top; // and bottom
};
constexpr Margins kMargins{0.6, 0.75};

// The photo sheet prints in landscape, one page wide: its print area ends with the column that holds the right
// pictures' right edge (the places and the picture box are fixed), and its narrow margins let a page of the sheet
// (two rows of entries, up to its page break) fill the paper: the sheet prints at 72 % and its 13-point texts at 9.4
// points. That holds as the spreadsheet programs give the columns the widths they are made with (kDefaultFont).
constexpr double kPhotoSheetRight =
    DigestLayout::kRightPicture + DigestLayout::kPictureWidthCm * mdl_ConvWord::kPointsPerCm;
constexpr int kPhotoSheetColumns = int(kPhotoSheetRight / kCellPoints) + 1;
constexpr Margins kPhotoSheetMargins{0.4, 0.25};
constexpr double kPhotoTextPoints = 13;
// The scale of a sheet fitted one page wide, in whole percent as the spreadsheet sets it.
constexpr int kPhotoSheetPercent =
    int((kA4LongPoints - 2 * 72 * kPhotoSheetMargins.side) / (kPhotoSheetColumns * kCellPoints) * 100);
// The photo sheet's row (0-based) that begins photo page `page` + 1: the row of the page's top, less the rows above
// its first entries.
constexpr int photoPageBreak(int page)
{
    return int((DigestLayout::kFirstTop + page * DigestLayout::kPageStep - 20) / kCellPoints + 0.5);
}
static_assert(kPhotoSheetPercent < 100 && kPhotoTextPoints * kPhotoSheetPercent / 100 >= 9,
              "the photo sheet's texts print at 9 points or more");
// A page is kPageStep high, a cell more where the break's row is rounded up.
static_assert((DigestLayout::kPageStep + kCellPoints) * kPhotoSheetPercent / 100
                      <= kA4ShortPoints - 2 * 72 * kPhotoSheetMargins.top
                  && photoPageBreak(1) * kCellPoints <= DigestLayout::kPageStep + kCellPoints,
              "a page of the photo sheet prints on one sheet of paper");

// The face of the texts (through the prints' substitution) and its font family (3, as the Japanese Gothic faces).
const QString kDigestFontName = QStringLiteral("ＭＳ Ｐゴシック");
constexpr uint8_t kGothicFamily = 3;
// The workbook's default face. A spreadsheet program counts a column's stored width in digits of that face: one
// program in whole pixels of its widest digit, another in the digit's own width. The library's widths are counted in
// digits of 7 pixels (5.25 points); the monospaced Japanese Gothic the set-up installs has digits of half an em,
// 5.25 points at 10.5 points, so that both count the widths the sheets are made with.
const QString kDefaultFontName = QStringLiteral("ＭＳ ゴシック");
constexpr double kDefaultFontPoints = 10.5;
// The library marks the rows' height as set (not to be worked out again from the default face) only when it is not
// its own default of 15 points: the photo sheet's rows are given 15 points and this much more.
constexpr double kSetRowMark = 1e-6;
// The cover: columns A and B hold the title, C to T are narrow; it prints rows 1 to 48 on one page.
constexpr double kCoverTitleColumnWidth = 18;
constexpr double kCoverColumnWidth = 4;
constexpr lxw_col_t kCoverLastColumn = 19;
constexpr lxw_row_t kCoverLastRow = 47;
// The contents: narrow margins A to C, the text in D, a small gap E to K and the page in L.
constexpr double kContentsMarginWidth = 2;
constexpr double kContentsTextWidth = 50;
constexpr double kContentsGapWidth = 1;
constexpr double kContentsPageWidth = 58;

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// The most characters a cell holds; the library leaves a cell of a longer text empty.
constexpr qsizetype kMostCellCharacters = 32767;

// A cell's text: `text` up to the characters a cell holds, cut before a whole character (never inside a pair of
// surrogates).
QByteArray cellText(const QString& text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            continue; // the second half of a character counted
        if (++characters > kMostCellCharacters)
            return text.left(i).toUtf8();
    }
    return text.toUtf8();
}

// Owns the workbook until it is closed (a workbook never closed is freed with its files).
struct Workbook {
    lxw_workbook* book = nullptr;
    ~Workbook()
    {
        if (book)
            workbook_close(book);
    }
    lxw_error close()
    {
        const lxw_error e = workbook_close(book);
        book = nullptr;
        return e;
    }
};

int cellOf(double points)
{
    return int(std::lround(points / kCellPoints));
}

// libxlsxwriter's temporary files could not be written whole.
const QString kWorkFilesFailedText = QStringLiteral("作業用の一時ファイルを書き込めませんでした。");

// Why libxlsxwriter's work files in `scratch` (a folder in the temporary folder) could not be written whole: the
// library tells no error number, so the folder's medium is asked for room once more with a file of its own
// (platform::shortFileFailure), and the number that refuses it tells why - a temporary folder without room said as
// such, another reason naming `scratch`. "" when the medium takes those bytes now (it cannot be told).
QString workFilesFailure(const QString& scratch)
{
    const QString probe = QDir(scratch).filePath(QStringLiteral("room"));
    int error = 0;
    const int fd = platform::openForWriting(probe, O_WRONLY | O_CREAT | O_EXCL, &error, 0600);
    if (fd >= 0) {
        ::close(fd);
        error = platform::shortFileFailure(probe);
    }
    QFile::remove(probe);
    return error == 0 || error == EIO ? QString() : platform::temporaryFileFailureMessage(scratch, error);
}

// The workbook could not be made, and why (`detail`).
QString workbookFailureText(const QString& detail)
{
    const QString text = QStringLiteral("ワークブックを作成できません。");
    return detail.isEmpty() ? text : text + QLatin1Char('(') + detail + QLatin1Char(')');
}

// Whether every XML part of the workbook file `path` is whole. libxlsxwriter writes each part into a temporary file
// without looking whether the writes took, so a full medium under them leaves a part cut short inside a package
// that is otherwise sound.
bool xmlPartsWhole(const QByteArray& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    bool whole = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_uint64_t i = 0; whole && zip_int64_t(i) < count; ++i) {
        const QByteArray name = zip_get_name(archive, i, 0);
        if (!name.endsWith(".xml") && !name.endsWith(".rels"))
            continue;
        zip_stat_t stat;
        zip_file_t* part = zip_stat_index(archive, i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            ? zip_fopen_index(archive, i, 0)
            : nullptr;
        QByteArray bytes(part ? qsizetype(stat.size) : 0, Qt::Uninitialized);
        whole = part && zip_fread(part, bytes.data(), stat.size) == zip_int64_t(stat.size);
        if (part)
            zip_fclose(part);
        QXmlStreamReader xml(bytes);
        while (whole && !xml.atEnd())
            xml.readNext();
        whole = whole && !xml.hasError();
    }
    zip_discard(archive);
    return whole;
}

} // namespace

DigestPicture MakeDigestPicture(const QString& file)
{
    DigestPicture picture;
    // A picture cut short or damaged would be decoded as far as it goes and shown half grey: it is read once, judged
    // whole and decoded from the bytes judged, and one that cannot be put out as it is is named.
    const double boxWidth = mdl_ConvWord::CmToPoint(float(DigestLayout::kPictureWidthCm));
    const double boxHeight = mdl_ConvWord::CmToPoint(float(DigestLayout::kPictureHeightCm));
    QSizeF points;
    const QImage image = ReadOutputPicture(
        file,
        [&](const QSize& shown) {
            points = AlbumPageRenderer::FitPictureSize(boxWidth, boxHeight, shown.width(), shown.height());
            const QSize wanted(std::max(1, int(std::lround(points.width() / 72 * kDigestPictureDpi))),
                               std::max(1, int(std::lround(points.height() / 72 * kDigestPictureDpi))));
            return wanted.width() < shown.width() ? wanted : shown;
        },
        &picture.problem);
    if (image.isNull() || !points.isValid())
        return picture;
    QImage copy = image;
    const int dotsPerMetre = int(std::lround(kDigestPictureDpi / 0.0254));
    copy.setDotsPerMeterX(dotsPerMetre);
    copy.setDotsPerMeterY(dotsPerMetre);
    picture.jpeg = PagePainter::EncodeJpeg(copy, kDigestJpegQuality);
    if (picture.jpeg.isEmpty())
        return picture;
    picture.pixels = copy.size();
    picture.points = points;
    return picture;
}

namespace {

// Every entry's picture made side by side on the thread pool, in entry order. While they are made, `goOn` is told
// how many are made (at least every kDigestGoOnMsecs); once it answers false, the pictures not begun yet are not made
// and, the ones begun ended, false comes back.
bool makeDigestPictures(const QList<DigestWorkbookEntry>& entries, const DigestGoOn& goOn,
                        std::vector<DigestPicture>& pictures)
{
    pictures.assign(size_t(entries.size()), DigestPicture());
    QSemaphore done;
    std::atomic<bool> stopped{false};
    int started = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].pictureFile.isEmpty())
            continue;
        ++started;
        QThreadPool::globalInstance()->start([&pictures, &entries, &done, &stopped, i] {
            if (!stopped.load())
                pictures[size_t(i)] = MakeDigestPicture(entries[i].pictureFile);
            done.release();
        });
    }
    int finished = 0;
    while (finished < started) {
        if (done.tryAcquire(1, kDigestGoOnMsecs))
            ++finished;
        if (const int more = std::min(done.available(), started - finished); more > 0 && done.tryAcquire(more))
            finished += more;
        if (!stopped.load() && goOn && !goOn(finished, started))
            stopped.store(true);
    }
    return !stopped.load();
}

// The face of every text of the workbook: the Japanese face the prints use (the spreadsheet's default face has no
// Japanese), in the family of the Japanese Gothic faces.
lxw_format* japaneseFormat(lxw_workbook* book, double size = 11, bool bold = false)
{
    lxw_format* format = workbook_add_format(book);
    format_set_font_name(format, utf8(SubstituteFontFamily(kDigestFontName)).constData());
    format_set_font_family(format, kGothicFamily);
    format_set_font_size(format, size);
    if (bold)
        format_set_bold(format);
    return format;
}

// The default face of `book` (its first format, the one the cells without a format of their own take).
void setDefaultFont(lxw_workbook* book)
{
    lxw_format* normal = STAILQ_FIRST(book->formats);
    format_set_font_name(normal, utf8(SubstituteFontFamily(kDefaultFontName)).constData());
    format_set_font_size(normal, kDefaultFontPoints);
    format_set_font_family(normal, kGothicFamily);
    format_set_font_scheme(normal, "");
}

// The page set-up of a sheet: the paper, its orientation, the margins, one page wide (and as many high as needed,
// or one high), the print area of `lastRow` × `lastColumn` cells (0-based, inclusive).
void setUpPage(lxw_worksheet* sheet, bool landscape, bool onePageHigh, lxw_row_t lastRow, lxw_col_t lastColumn,
               const Margins& margins = kMargins)
{
    worksheet_set_paper(sheet, kA4Paper);
    if (landscape)
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    worksheet_set_margins(sheet, margins.side, margins.side, margins.top, margins.top);
    worksheet_fit_to_pages(sheet, 1, onePageHigh ? 1 : 0);
    worksheet_center_horizontally(sheet);
    worksheet_print_area(sheet, 0, 0, lastRow, lastColumn);
}

void writeCover(lxw_workbook* book, lxw_worksheet* sheet, const DigestWorkbookData& data)
{
    // Two wide columns for the title, then narrow ones: the cover's cells C1, I13 and P48 each start a merged range
    // that reaches the sheet's last column, so that no value is cut by its neighbour.
    worksheet_set_column(sheet, 0, 1, kCoverTitleColumnWidth, japaneseFormat(book));
    worksheet_set_column(sheet, 2, kCoverLastColumn, kCoverColumnWidth, japaneseFormat(book));
    lxw_format* title = japaneseFormat(book, 16, true);
    format_set_shrink(title);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    worksheet_set_row(sheet, 0, 30, nullptr);
    worksheet_merge_range(sheet, 0, 0, 0, 1, data.generalAlbum ? "" : utf8(kDigestCoverTitle).constData(), title);

    lxw_format* number = japaneseFormat(book, 12);
    format_set_align(number, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* works = japaneseFormat(book, 16, true);
    format_set_text_wrap(works);
    format_set_align(works, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* contractor = japaneseFormat(book, 12);
    format_set_shrink(contractor);
    format_set_align(contractor, LXW_ALIGN_VERTICAL_CENTER);
    const struct {
        lxw_row_t row;
        lxw_col_t col;
        lxw_row_t lastRow;
        lxw_format* format;
    } cells[] = {{0, 2, 0, number}, {12, 8, 14, works}, {47, 15, 47, contractor}};
    for (const auto& c : cells) {
        const qsizetype i = &c - cells;
        const QByteArray value = i < data.cover.size() ? cellText(data.cover[i]) : QByteArray();
        worksheet_merge_range(sheet, c.row, c.col, c.lastRow, kCoverLastColumn, value.constData(), c.format);
    }
    setUpPage(sheet, false, true, kCoverLastRow, kCoverLastColumn);
}

void writeContents(lxw_workbook* book, lxw_worksheet* sheet, const DigestWorkbookData& data,
                   const QList<DigestLayout::Place>& places)
{
    lxw_format* plain = japaneseFormat(book);
    worksheet_set_column(sheet, 0, 2, kContentsMarginWidth, plain);
    worksheet_set_column(sheet, 3, 3, kContentsTextWidth, plain);
    worksheet_set_column(sheet, 4, 10, kContentsGapWidth, plain);
    worksheet_set_column(sheet, 11, 11, kContentsPageWidth, plain);
    worksheet_write_string(sheet, 1, 1, "目次", japaneseFormat(book, 16, true));
    lxw_format* text = japaneseFormat(book);
    format_set_shrink(text);
    lxw_row_t lastRow = lxw_row_t(DigestLayout::kFirstContentsRow - 1);
    for (qsizetype n = 0; n < data.entries.size(); ++n) {
        const lxw_row_t row = lxw_row_t(places[n].contentsRow - 1);
        lastRow = std::max(lastRow, row);
        const QString line = QString::number(n + 1) + QStringLiteral(". ") + data.entries[n].contents;
        worksheet_write_string(sheet, row, 3, cellText(line).constData(), text);
        worksheet_write_string(sheet, row, 11, utf8(DigestLayout::ContentsPageText(places[n].page)).constData(),
                               plain);
    }
    QList<int> starts = DigestLayout::ContentsPageStarts(int(data.entries.size()));
    std::vector<lxw_row_t> breaks;
    for (int row : starts)
        breaks.push_back(lxw_row_t(row - 1));
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, breaks.data());
    }
    setUpPage(sheet, false, false, lastRow, 11);
}

// Writes the picture `jpeg` into the work file `path` in the temporary folder, where the library takes it from
// when the workbook is closed; "" when it is written whole, else why not (naming the work file, or the temporary
// folder that has no room).
QString writePictureFile(const QString& path, const QByteArray& jpeg)
{
    QFile file(path);
    errno = 0;
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(jpeg) == jpeg.size() && file.flush())
        return QString();
    const QString why = TemporaryFileFailureOf(file, path, errno);
    file.close();
    QFile::remove(path);
    return why;
}

bool writePhotos(lxw_workbook* book, lxw_worksheet* sheet, const DigestWorkbookData& data,
                 const QList<DigestLayout::Place>& places, const QString& scratch, const DigestGoOn& goOn,
                 QString* errorText)
{
    worksheet_set_column_pixels(sheet, 0, kPhotoSheetColumns - 1, kCellPixels, japaneseFormat(book));
    worksheet_set_default_row(sheet, kCellPoints + kSetRowMark, LXW_FALSE);

    lxw_format* text = japaneseFormat(book, kPhotoTextPoints);
    format_set_text_wrap(text);
    format_set_align(text, LXW_ALIGN_LEFT);
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);

    std::vector<DigestPicture> pictures;
    if (!makeDigestPictures(data.entries, goOn, pictures))
        return false; // stopped: no reason
    const int made = int(std::count_if(data.entries.cbegin(), data.entries.cend(),
                                       [](const DigestWorkbookEntry& e) { return !e.pictureFile.isEmpty(); }));
    const int textCells = cellOf(mdl_ConvWord::CmToPoint(float(DigestLayout::kTextBoxCm)));
    int lastPage = 1;
    for (qsizetype n = 0; n < data.entries.size(); ++n) {
        const DigestWorkbookEntry& entry = data.entries[n];
        const DigestLayout::Place& place = places[n];
        lastPage = std::max(lastPage, int((place.top - DigestLayout::kFirstTop) / DigestLayout::kPageStep) + 1);
        const lxw_row_t row = lxw_row_t(cellOf(place.top));
        const lxw_col_t col = lxw_col_t(cellOf(place.textLeft));
        worksheet_merge_range(sheet, row, col, lxw_row_t(row + textCells - 1), lxw_col_t(col + textCells - 1),
                              cellText(entry.text).constData(), text);
        if (entry.pictureFile.isEmpty())
            continue;
        if (goOn && !goOn(made, made))
            return false; // stopped: no reason
        const DigestPicture& picture = pictures[size_t(n)];
        if (picture.jpeg.isEmpty()) {
            if (errorText)
                *errorText = (picture.problem.isEmpty() ? QStringLiteral("写真ファイルを読み込めません。") : picture.problem)
                    + entry.pictureFile;
            return false;
        }
        lxw_image_options options{};
        options.x_offset = int32_t(std::lround(place.pictureLeft * kPixelsPerPoint));
        options.y_offset = int32_t(std::lround(place.top * kPixelsPerPoint));
        // The library sizes a JPEG by its resolution: pixels × 96 / dpi.
        const double shownWidth = picture.pixels.width() * 96.0 / kDigestPictureDpi;
        const double shownHeight = picture.pixels.height() * 96.0 / kDigestPictureDpi;
        options.x_scale = picture.points.width() * kPixelsPerPoint / shownWidth;
        options.y_scale = picture.points.height() * kPixelsPerPoint / shownHeight;
        options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        // The library would write a picture handed over in memory into a work file of its own without telling why
        // that failed: the picture is written here, checked, and handed over by its name.
        const QString pictureFile = QDir(scratch).filePath(QStringLiteral("picture%1.jpg").arg(n + 1));
        if (const QString why = writePictureFile(pictureFile, picture.jpeg); !why.isEmpty()) {
            if (errorText)
                *errorText = why;
            return false;
        }
        // Its description (the spreadsheet's alternative text) is the photo's file name, not the work file's.
        QByteArray description = utf8(QFileInfo(entry.pictureFile).fileName());
        options.description = description.data();
        errno = 0;
        const lxw_error e =
            worksheet_insert_image_opt(sheet, 0, 0, QFile::encodeName(pictureFile).constData(), &options);
        if (e != LXW_NO_ERROR) {
            // The picture was made and written here: only the reading of its work file can have failed.
            if (errorText)
                *errorText = platform::failureNamingFile(pictureFile, ReadFailureReason(errno != 0 ? errno : EIO));
            return false;
        }
    }
    // Two rows of entries to a printed page.
    std::vector<lxw_row_t> breaks;
    for (int page = 1; page < lastPage; ++page)
        breaks.push_back(lxw_row_t(photoPageBreak(page)));
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, breaks.data());
    }
    const lxw_row_t lastRow = lxw_row_t(photoPageBreak(lastPage) - 1);
    setUpPage(sheet, true, false, lastRow, lxw_col_t(kPhotoSheetColumns - 1), kPhotoSheetMargins);
    return true;
}

} // namespace

bool WriteDigestWorkbook(const QString& path, const DigestWorkbookData& data, QString* errorText,
                         const DigestGoOn& goOn)
{
    if (errorText)
        errorText->clear();
    // Each failure names the file.
    const auto fail = [&](const QString& reason) {
        if (errorText)
            *errorText = platform::failureNamingFile(path, reason);
        return false;
    };
    // libxlsxwriter writes the workbook by its name, into a new file beside `path` that takes its place once it is
    // whole and on its medium; its parts wait in temporary files of their own. What a killed digest of this file
    // left beside it goes first.
    int failure = platform::isLinkPath(path) ? ELOOP : 0;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString made = failure == 0 ? platform::newOutputFileBeside(path, &failure) : QString();
    if (made.isEmpty())
        return fail(platform::writeFailureText(path, failure));
    // Declared before the workbook, so that a workbook closed on the way out goes too.
    struct Made {
        QString file;
        ~Made()
        {
            if (!file.isEmpty())
                platform::discardFileBeside(file);
        }
    } unplaced{made};
    errno = 0;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        const int error = errno;
        if (errorText)
            *errorText = platform::temporaryFolderFailureMessage(QDir::tempPath(), error);
        return false;
    }
    const QByteArray madeName = QFile::encodeName(made);
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    Workbook workbook;
    workbook.book = workbook_new_opt(madeName.constData(), &options);
    if (!workbook.book)
        return fail(workbookFailureText(QString()));
    setDefaultFont(workbook.book);
    lxw_worksheet* cover = workbook_add_worksheet(workbook.book, "表紙");
    lxw_worksheet* contents = workbook_add_worksheet(workbook.book, "目次");
    lxw_worksheet* photos = workbook_add_worksheet(workbook.book, "写真");
    QList<bool> marks;
    for (const DigestWorkbookEntry& e : data.entries)
        marks << e.newPage;
    const QList<DigestLayout::Place> places = DigestLayout::Places(marks);
    WriteDiagnosticLog(QStringLiteral(", CreateXLS：表紙を作成"));
    writeCover(workbook.book, cover, data);
    WriteDiagnosticLog(QStringLiteral(", CreateXLS：目次を作成"));
    writeContents(workbook.book, contents, data, places);
    WriteDiagnosticLog(QStringLiteral(", CreateXLS：写真一覧を作成"));
    if (QString why; !writePhotos(workbook.book, photos, data, places, scratch.path(), goOn, &why)) {
        if (errorText)
            *errorText = why;
        return false;
    }
    // The last point at which it stops: the library then writes the whole workbook at once.
    if (goOn && !goOn(int(data.entries.size()), int(data.entries.size())))
        return false;
    worksheet_activate(cover);
    errno = 0;
    const lxw_error e = workbook.close();
    const int system = errno;
    // Work files of the library's that could not be written whole.
    const auto workFilesFailed = [&] {
        const QString why = workFilesFailure(scratch.path());
        if (why.isEmpty())
            return fail(workbookFailureText(kWorkFilesFailedText));
        if (errorText)
            *errorText = why;
        return false;
    };
    if (e == LXW_ERROR_CREATING_TMPFILE || e == LXW_ERROR_READING_TMPFILE)
        return workFilesFailed();
    if (e != LXW_NO_ERROR)
        return fail(platform::writeFailureText(path, system, QString::fromUtf8(lxw_strerror(e))));
    if (!xmlPartsWhole(madeName))
        return workFilesFailed();
    if (!platform::syncFile(made, &failure) || !platform::placeFile(made, path, &failure))
        return fail(platform::writeFailureText(path, failure));
    unplaced.file.clear();
    return true;
}

#include "printing/DigestWorkbook.h"

#include "common/DiagnosticLog.h"
#include "common/ShownImage.h"
#include "platform/TextCodec.h"
#include "printing/AlbumPageRenderer.h"
#include "printing/DigestLayout.h"
#include "printing/mdl_ConvWord.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <xlsxwriter.h>

#include <cmath>
#include <vector>

namespace {

// The photo sheet's cells: every column and row 20 pixels (15 points), so that places fall on cells.
constexpr double kCellPoints = 15;
constexpr int kCellPixels = 20;
constexpr int kPhotoSheetColumns = 80;
constexpr double kPixelsPerPoint = 96.0 / 72.0;

QByteArray utf8(const QString& text)
{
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

} // namespace

DigestPicture MakeDigestPicture(const QString& file)
{
    DigestPicture picture;
    const double boxWidth = mdl_ConvWord::CmToPoint(float(DigestLayout::kPictureWidthCm));
    const double boxHeight = mdl_ConvWord::CmToPoint(float(DigestLayout::kPictureHeightCm));
    QSizeF points;
    const QImage image = ReadShownImage(file, [&](const QSize& shown) {
        points = AlbumPageRenderer::FitPictureSize(boxWidth, boxHeight, shown.width(), shown.height());
        const QSize wanted(std::max(1, int(std::lround(points.width() / 72 * kDigestPictureDpi))),
                           std::max(1, int(std::lround(points.height() / 72 * kDigestPictureDpi))));
        return wanted.width() < shown.width() ? wanted : shown;
    });
    if (image.isNull() || !points.isValid())
        return picture;
    QImage copy = image.convertToFormat(QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(kDigestPictureDpi / 0.0254));
    copy.setDotsPerMeterX(dotsPerMetre);
    copy.setDotsPerMeterY(dotsPerMetre);
    QBuffer buffer(&picture.jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(copy)) {
        picture.jpeg.clear();
        return picture;
    }
    picture.pixels = copy.size();
    picture.points = points;
    return picture;
}

namespace {

// Every entry's picture made side by side on the thread pool, in entry order.
std::vector<DigestPicture> makePictures(const QList<DigestWorkbookEntry>& entries)
{
    std::vector<DigestPicture> pictures(size_t(entries.size()));
    QSemaphore done;
    int started = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].pictureFile.isEmpty())
            continue;
        ++started;
        QThreadPool::globalInstance()->start([&pictures, &entries, &done, i] {
            pictures[size_t(i)] = MakeDigestPicture(entries[i].pictureFile);
            done.release();
        });
    }
    done.acquire(started);
    return pictures;
}

void writeCover(lxw_workbook* book, lxw_worksheet* sheet, const DigestWorkbookData& data)
{
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 20);
    if (!data.generalAlbum)
        worksheet_write_string(sheet, 0, 0, utf8(kDigestCoverTitle).constData(), title);
    const struct {
        lxw_row_t row;
        lxw_col_t col;
    } cells[] = {{0, 2}, {12, 8}, {47, 15}};
    for (int i = 0; i < 3 && i < data.cover.size(); ++i)
        worksheet_write_string(sheet, cells[i].row, cells[i].col, utf8(data.cover[i]).constData(), nullptr);
}

void writeContents(lxw_workbook* book, lxw_worksheet* sheet, const DigestWorkbookData& data,
                   const QList<DigestLayout::Place>& places)
{
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_font_size(heading, 16);
    worksheet_write_string(sheet, 1, 1, "目次", heading);
    worksheet_set_column(sheet, 3, 3, 60, nullptr);
    worksheet_set_column(sheet, 11, 11, 40, nullptr);
    for (qsizetype n = 0; n < data.entries.size(); ++n) {
        const lxw_row_t row = lxw_row_t(places[n].contentsRow - 1);
        const QString line = QString::number(n + 1) + QStringLiteral(". ") + data.entries[n].contents;
        worksheet_write_string(sheet, row, 3, utf8(line).constData(), nullptr);
        worksheet_write_string(sheet, row, 11, utf8(DigestLayout::ContentsPageText(places[n].page)).constData(),
                               nullptr);
    }
    QList<int> starts = DigestLayout::ContentsPageStarts(int(data.entries.size()));
    std::vector<lxw_row_t> breaks;
    for (int row : starts)
        breaks.push_back(lxw_row_t(row - 1));
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, breaks.data());
    }
}

bool writePhotos(lxw_workbook* book, lxw_worksheet* sheet, const DigestWorkbookData& data,
                 const QList<DigestLayout::Place>& places, QString* errorText)
{
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9); // A4
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_set_column_pixels(sheet, 0, kPhotoSheetColumns, kCellPixels, nullptr);
    worksheet_set_default_row(sheet, kCellPoints, LXW_FALSE);

    lxw_format* text = workbook_add_format(book);
    format_set_text_wrap(text);
    format_set_align(text, LXW_ALIGN_LEFT);
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
    format_set_font_size(text, 10);

    const std::vector<DigestPicture> pictures = makePictures(data.entries);
    const int textCells = cellOf(mdl_ConvWord::CmToPoint(float(DigestLayout::kTextBoxCm)));
    int lastPage = 1;
    for (qsizetype n = 0; n < data.entries.size(); ++n) {
        const DigestWorkbookEntry& entry = data.entries[n];
        const DigestLayout::Place& place = places[n];
        lastPage = std::max(lastPage, int((place.top - DigestLayout::kFirstTop) / DigestLayout::kPageStep) + 1);
        const lxw_row_t row = lxw_row_t(cellOf(place.top));
        const lxw_col_t col = lxw_col_t(cellOf(place.textLeft));
        worksheet_merge_range(sheet, row, col, lxw_row_t(row + textCells - 1), lxw_col_t(col + textCells - 1),
                              utf8(entry.text).constData(), text);
        if (entry.pictureFile.isEmpty())
            continue;
        const DigestPicture& picture = pictures[size_t(n)];
        if (picture.jpeg.isEmpty()) {
            if (errorText)
                *errorText = QStringLiteral("写真ファイルを読み込めません。") + entry.pictureFile;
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
        const lxw_error e = worksheet_insert_image_buffer_opt(
            sheet, 0, 0, reinterpret_cast<const unsigned char*>(picture.jpeg.constData()), size_t(picture.jpeg.size()),
            &options);
        if (e != LXW_NO_ERROR) {
            if (errorText)
                *errorText = QString::fromUtf8(lxw_strerror(e)) + QLatin1Char(' ') + entry.pictureFile;
            return false;
        }
    }
    // Two rows of entries to a printed page.
    std::vector<lxw_row_t> breaks;
    for (int page = 1; page < lastPage; ++page)
        breaks.push_back(
            lxw_row_t(std::lround((DigestLayout::kFirstTop + page * DigestLayout::kPageStep - 20) / kCellPoints)));
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, breaks.data());
    }
    return true;
}

} // namespace

bool WriteDigestWorkbook(const QString& path, const DigestWorkbookData& data, QString* errorText)
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        if (errorText)
            *errorText = scratch.errorString();
        return false;
    }
    const QByteArray made = QFile::encodeName(scratch.filePath(QStringLiteral("digest.xlsx")));
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    Workbook workbook;
    workbook.book = workbook_new_opt(made.constData(), &options);
    if (!workbook.book) {
        if (errorText)
            *errorText = QStringLiteral("ワークブックを作成できません。");
        return false;
    }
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
    if (!writePhotos(workbook.book, photos, data, places, errorText))
        return false;
    worksheet_activate(cover);
    const lxw_error e = workbook.close();
    if (e != LXW_NO_ERROR) {
        if (errorText)
            *errorText = QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    QFile file(QFile::decodeName(made));
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return platform::writeFileAtomic(path, file.readAll(), errorText);
}

/*
 * Lays out album print pages as picture, text, line and rectangle operations in a PageTarget
 * document. SetPreview, or SetPreviewBoard for the board format, sets up a Run. It then adds one
 * page for each number in the range, renders every cell of that page's record, and finishes the
 * page with header and footer bands that can carry its number. renderCell places the photo and
 * then the optional drawings or board picture; writeAttributes wraps each chosen attribute's value
 * within the cell and sets TextOverflow whenever text is cut off. Pictures an output cannot read
 * are collected in m_unshown, and the opened template is kept between runs and keyed by path and
 * modification time.
 */
#include "printing/AlbumPageRenderer.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumTemplate.h"
#include "album/ReportStyle.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/Rounding.h"
#include "common/RunningWork.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "common/Twips.h"
#include "printing/PageDataReader.h"
#include "printing/PrintData.h"
#include "printing/mdl_PrintSetting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>

#include <cerrno>
#include <cmath>
#include <optional>

namespace {

const QString kTextOverflowText = QStringLiteral("領域内に収まりきらない文字があります。");
const QString kPreparingText = QStringLiteral("文書 生成準備中…");
const QString kDrawingText = QStringLiteral("参考図");
const QString kFileNameCaption = QStringLiteral("写真ファイル名");
const QString kRightTop = QStringLiteral("右上");
const QString kLeftTop = QStringLiteral("左上");
const QString kCentreTop = QStringLiteral("中央上");
const QString kRightBottom = QStringLiteral("右下");
const QString kLeftBottom = QStringLiteral("左下");
const QString kCentreBottom = QStringLiteral("中央下");
// The inset of a picture in its cell, and the gaps of the attribute text.
constexpr double kInset = 100;

bool isPhotoFile(const QString& fileName)
{
    // A name starting with 'P' is a photo read from the photo folder; any other name is treated as
    // a drawing from the draft folder.
    return fileName.startsWith(QLatin1Char('P'));
}

// The photo number of a cell's file: the seven characters after the first, as a number (0 when they are none).
qint32 cellNumber(const QString& fileName)
{
    // For "P0000012.JPG" this takes "0000012" and gives 12. Text that toInt cannot parse also
    // gives 0.
    return fileName.mid(1, 7).toInt();
}

// The printed name of the n-th delivery photo: "P" and seven digits, ".JPG".
QString deliveryFileName(int n)
{
    // n = 12 gives "P0000012.JPG". The field width only pads, so a number with more than seven
    // digits is printed in full.
    return QStringLiteral("P") + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')) + QStringLiteral(".JPG");
}

// The length of the longest start of `text` whose width is less than `limit` (a surrogate pair is never split).
qsizetype fittingLength(const QFontMetricsF& metrics, const QString& text, double limit)
{
    // Binary search over prefix lengths: low always fits (0 trivially), and high is the largest
    // length not yet ruled out. For "ABCD" with characters 10 wide and a limit of 25, mid 2 fits
    // (20), mid 3 does not (30), and the result is 2.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounding mid up lets the loop progress when high is low + 1. A prefix that would end on
        // a high surrogate is widened to take the pair's low half.
        qsizetype mid = (low + high + 1) / 2;
        if (mid < text.size() && text.at(mid - 1).isHighSurrogate())
            ++mid;
        if (metrics.horizontalAdvance(text.left(mid)) < limit)
            low = mid;
        else
            high = mid - 1;
    }
    // Final guard: a length ending on a high surrogate drops back by one, so the whole pair moves
    // to the next piece.
    if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate())
        --low;
    return low;
}

} // namespace

// The values of one run.
struct AlbumPageRenderer::Run {
    PageTarget* target = nullptr;
    ReportStyle* style = nullptr;
    PrintData* data = nullptr;
    // Set only in mode 1 when a progress sink exists. Null means no progress display and no stop
    // prompts.
    ProgressState* state = nullptr; // progress mode
    // Counts cells from 1 and is advanced once per cell, including cancelled ones.
    int counter = 0;                // progress counter
    int total = 0;                  // progress total
    // Carries the delivery photos of earlier pages too, so deliveryFileName keeps numbering across
    // the whole print.
    int delivery = 0;               // delivery photos counted so far
    double captionWidth = 0;        // w_cap
    // Built in beginRun from the body font; writeAttributes and renderBoardCell measure with it
    // and need it to be set.
    std::optional<QFontMetricsF> metrics;
    double textHeight = 0;          // TH
    // True when the format text equals kTwoPhotoFormatText. It places attributes below the side
    // pictures and lets text run down to the cell's bottom edge.
    bool twoPhoto = false;
    // Set only by SetPreviewBoard. It changes line spacing and prefixes, and turns off underlines
    // and frames in writeAttributes.
    bool board = false;
    // Result of openTemplate; without it no caption or column is found for any attribute.
    bool templateOpen = false;
};

// Where the attribute text of a cell goes.
struct AlbumPageRenderer::AttributeBlock {
    double left = 0;   // L
    double top = 0;    // T
    // Width allowed for each wrapped piece of a value; zero or less means nothing fits.
    double valueWidth = 0; // V
    // Length of each underline and frame, measured from left.
    double lineWidth = 0;  // A
    // No text line may extend below this y.
    double bottom = 0;
    // Only a delivery photo prints the file-name attribute.
    bool delivery = false;
};

// The default yield handles pending Qt events between cells; doYield calls it only when it is set.
AlbumPageRenderer::AlbumPageRenderer()
    : yield([] { QCoreApplication::processEvents(); })
{
}

AlbumPageRenderer::~AlbumPageRenderer() = default;

// ---------------------------------------------------------------------------------------------------------------
// Helpers

QSizeF AlbumPageRenderer::FitPictureSize(double width, double height, double referenceWidth, double referenceHeight)
{
    // Scales the reference pixel size into the box while keeping its aspect ratio. A landscape or
    // square picture is fitted to the width first, a portrait one to the height, and the other
    // side is clamped if it overflows. A 1000x500 picture in a 3000x1000 box first gets w 3000 and
    // h 1500; h then exceeds 1000, so h becomes 1000 and w becomes 2000. A non-positive reference
    // size gives an empty size.
    if (referenceWidth <= 0 || referenceHeight <= 0)
        return {};
    double w = 0;
    double h = 0;
    if (referenceWidth >= referenceHeight) {
        w = width;
        h = width * referenceHeight / referenceWidth;
        if (h > height) {
            h = height;
            w = height * referenceWidth / referenceHeight;
        }
    } else {
        h = height;
        w = height * referenceWidth / referenceHeight;
        if (w > width) {
            w = width;
            h = width * referenceHeight / referenceWidth;
        }
    }
    return {w, h};
}

bool AlbumPageRenderer::IsChosenAttribute(const Property& p)
{
    // An attribute is chosen when its trimmed text parses as the number 1, so "1.0" counts while
    // empty or non-numeric text does not.
    bool ok = false;
    const double v = p.text().trimmed().toDouble(&ok);
    return ok && v == 1;
}

QSizeF AlbumPageRenderer::FitPictureSize(double width, double height) const
{
    // Uses the pixel size that drawPicture stores in RefPixelWidth and RefPixelHeight just before
    // calling this.
    return FitPictureSize(width, height, RefPixelWidth, RefPixelHeight);
}

void AlbumPageRenderer::ApplyPrintFont(PageTarget& target, const ReportStyle& s, int which)
{
    // which = 0 sets the body text font from the Photo* fields. Any other value sets the header
    // font from the PageN* fields, which both bands use.
    if (which == 0)
        target.textFont = {s.PhotoFontName, double(s.PhotoFontSize), s.PhotoFontBold, s.PhotoFontItalic};
    else
        target.headerFont = {s.PageNFontName, double(s.PageNFontSize), s.PageNFontBold, s.PageNFontItalic};
}

double AlbumPageRenderer::WidestCaptionWidth()
{
    // Measured with the preview's text font, this is the offset of value text when captions are
    // shown. Without a style the width is 0.
    if (!sources.style)
        return 0;
    const QFontMetricsF metrics(preview.textFont.font());
    double widest = 0;
    for (const PropertyPtr& p : *sources.style->PhotoPropertyList()) {
        if (IsChosenAttribute(*p))
            widest = std::max(widest, metrics.horizontalAdvance(p->Caption()));
    }
    return widest;
}

QString AlbumPageRenderer::TemplatePath(bool board) const
{
    // Board prints and non-general albums read the template straight from the template folder.
    const QString inTemplateFolder = AlbumTemplate::ResolvePath(sources.templateFolder + sources.templateName);
    if (board || !sources.generalAlbum)
        return inTemplateFolder;
    // A general album prints with its own copy of the template in its files folder.
    const QString copy = sources.albumFolder + sources.albumTitleName + QStringLiteral("I.Files/") + sources.templateName;
    if (FileExists(copy))
        return copy;
    // With neither a copy nor a source, the empty path makes openTemplate fail.
    if (!FileExists(inTemplateFolder))
        return {};
    // The copy is made once and reused by later runs. If copying fails, the empty result means no
    // template.
    CopyFileSilent(nullptr, inTemplateFolder, copy);
    return FileExists(copy) ? copy : QString();
}

bool AlbumPageRenderer::openTemplate(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The template is read again only when it changed since the last run.
    const qint64 stamp = QFileInfo(NativePath(path)).lastModified().toMSecsSinceEpoch();
    if (m_template && path == m_templatePath && stamp == m_templateStamp)
        return true;
    auto opened = std::make_unique<AlbumTemplate>();
    // A template that opens but has no property list counts as a failure, and the cache is dropped
    // so the next run tries again.
    if (!opened->OpenTemplate(path) || !opened->PhotoPropertyList()) {
        m_template.reset();
        m_templatePath.clear();
        return false;
    }
    m_template = std::move(opened);
    m_templatePath = path;
    m_templateStamp = stamp;
    return true;
}

bool AlbumPageRenderer::stopAgreed(const Run& run) const
{
    // Either the running work or the run's progress state can agree to stop; both are optional.
    return (work && work->stopAgreed()) || (run.state && run.state->stopAgreed());
}

void AlbumPageRenderer::doYield()
{
    if (yield)
        yield();
}

// ---------------------------------------------------------------------------------------------------------------
// Page numbers, header and footer

QString AlbumPageRenderer::pageNumberText() const
{
    // Needs CurrentPage in 1..PrintPageList.size(), which setBand checks first. The record's
    // PageNumber is shifted by PageNumberStart - StartPage: PageNumber 3, PageNumberStart 1 and
    // StartPage 2 print the prefix and "2".
    const ReportStyle& s = *sources.style;
    const auto& pages = sources.printData->PrintPageList;
    const qint32 pageNumber = pages[static_cast<size_t>(CurrentPage - 1)].PageNumber;
    return s.PageNPrefixStr + QString::number(pageNumber + s.PageNumberStart - s.StartPage);
}

void AlbumPageRenderer::BeforeHeader(PageTarget& target)
{
    // Both bands are built for CurrentPage, so it must be set before these are called, as
    // finishPage does.
    setBand(target, true);
}

void AlbumPageRenderer::BeforeFooter(PageTarget& target)
{
    setBand(target, false);
}

void AlbumPageRenderer::setBand(PageTarget& target, bool header)
{
    if (!sources.style || !sources.printData)
        return;
    const ReportStyle& s = *sources.style;
    PageBand& band = header ? target.header : target.footer;
    // A band's own text is used only when its check box is on. Otherwise it is empty, but the page
    // number can still be placed.
    const QString text = header ? (s.PhotoChkheader ? s.PhotoTxtHeader : QString())
                                : (s.PhotoChkFooter ? s.PhotoTxtFooter : QString());
    // Without page numbers, the band keeps its current font and colour and only gets its text.
    if (!s.PageNumberEnabled) {
        band.setText(text);
        return;
    }
    ApplyPrintFont(target, s, 1);
    band.font = target.headerFont;
    // Pages outside StartPage..EndPage still get a number, but it is drawn in white.
    band.colour = (CurrentPage < s.StartPage || CurrentPage > s.EndPage) ? Qt::white : Qt::black;
    // When CurrentPage has no record (for example 0), the band gets its font and colour but keeps
    // its earlier text.
    if (CurrentPage < 1 || CurrentPage > int(sources.printData->PrintPageList.size()))
        return; // no page to number yet
    const QString n = pageNumberText();
    // The positions of this band: right, left and centre; the number stands at the page's outer edge.
    const QString& right = header ? kRightTop : kRightBottom;
    const QString& left = header ? kLeftTop : kLeftBottom;
    const QString& centre = header ? kCentreTop : kCentreBottom;
    // PageNPosition places the number beside the band text. For a centre position the header puts
    // the number on the first line and the footer on the second. An unmatched position prints the
    // text without a number.
    if (s.PageNPosition == right)
        band.setText(QStringLiteral("|") + text + QStringLiteral("| ") + n + QStringLiteral(" "));
    else if (s.PageNPosition == left)
        band.setText(QStringLiteral(" ") + n + QStringLiteral(" |") + text + QStringLiteral("|"));
    else if (s.PageNPosition == centre && header)
        band.setText(QStringLiteral("| ") + n + QStringLiteral("\n") + text + QStringLiteral(" |"));
    else if (s.PageNPosition == centre)
        band.setText(QStringLiteral("| ") + text + QStringLiteral("\n") + n + QStringLiteral(" |"));
    else
        band.setText(QStringLiteral("| ") + text + QStringLiteral(" |"));
}

// ---------------------------------------------------------------------------------------------------------------
// A run

void AlbumPageRenderer::beginRun(Run& run)
{
    ReportStyle& s = *run.style;
    PageTarget& t = *run.target;
    // Per-run results are reset here: the overflow flag and unshown list are cleared, and the
    // document is emptied before any page is added.
    TextOverflow = false;
    ClearUnshown();
    PageTotal = int(run.data->PrintPageList.size());
    t.document.clear();
    // The paper size is copied into the style before any cell or photo size is asked of it.
    s.PageTwipsWidth = float(t.document.paperSize.width());
    s.PageTwipsHeight = float(t.document.paperSize.height());
    ApplyPrintFont(t, s, 0);
    // Metrics and line height come from the body font set just above, so ApplyPrintFont must run
    // first.
    run.metrics.emplace(t.textFont.font());
    run.textHeight = run.metrics->height();
    run.captionWidth = WidestCaptionWidth();
    run.twoPhoto = sources.formatListText == kTwoPhotoFormatText;
}

void AlbumPageRenderer::finishPage(Run& run, Page& page, int pageNumber, bool last)
{
    PageTarget& t = *run.target;
    // CurrentPage must be set before the bands are built, because they number the page from it.
    CurrentPage = pageNumber;
    BeforeHeader(t);
    BeforeFooter(t);
    // The bands set for this page number are stored in the page together with the target's
    // distances.
    page.header = t.header;
    page.header.distance = t.headerDistance;
    page.footer = t.footer;
    page.footer.distance = t.footerDistance;
    // pageFinished receives the index of the document's last page, which is the page just
    // finished.
    if (pageFinished)
        pageFinished(t, t.document.pageCount() - 1);
    // No yield after the range's last page, so endRun follows at once.
    if (!last)
        doYield();
}

void AlbumPageRenderer::endRun(Run& run, int display)
{
    // CurrentPage is reset to the page to display.
    CurrentPage = display;
    // A stopped run only ends the progress display and shows no messages.
    if (m_stopped) {
        if (progress)
            progress->end();
        return;
    }
    if (TextOverflow)
        MsgBox(kTextOverflowText, MB::OKOnly | MB::Exclamation);
    // If no cell was rendered at all, for example because the range has no records, the user is
    // told there is nothing to print.
    if (m_cellsProcessed == 0)
        MsgBox(kNothingToPrintText, MB::OKOnly | MB::Exclamation);
    Q_UNUSED(run);
}

void AlbumPageRenderer::SetPreview(int mode, int from, int to, int display)
{
    // The stop flag and cell count are reset even when there is nothing to render.
    m_stopped = false;
    m_cellsProcessed = 0;
    if (!sources.style || !sources.printData)
        return;
    Run run;
    // Only mode 1 with a progress sink shows progress and lets the user ask to stop.
    if (mode == 1 && progress) {
        run.state = &progress->begin();
        run.state->setOperation(kPreparingText);
        run.state->setMaximum(100);
        run.counter = 1;
    }
    // The board format is rendered by SetPreviewBoard instead.
    if (sources.style->FormatName == LayoutFormat::Board) {
        SetPreviewBoard(from, to, display);
        return;
    }
    run.target = &target();
    run.style = sources.style.get();
    run.data = sources.printData;
    beginRun(run);
    // Progress is counted against every photo in the print, not only those in this range.
    run.total = int(run.data->PrintPhotoList.size());
    // The template is opened only when attributes are printed.
    if (run.style->PhotoPropertyListEnabled)
        run.templateOpen = openTemplate(TemplatePath(false));

    // The delivery photos of the pages before the run, so that every page names its photos as the whole print
    // does.
    const auto& pages = run.data->PrintPageList;
    // With from = 3, the delivery photos of pages 1 and 2 are counted first. value(i) gives false
    // for a missing flag.
    for (int p = 1; p < from && p <= int(pages.size()); ++p) {
        const PrintPageRecord& page = pages[size_t(p - 1)];
        for (qsizetype i = 0; i < page.FileNames.size(); ++i) {
            if (page.NohinFlags.value(i) && isPhotoFile(page.FileNames[i]))
                ++run.delivery;
        }
    }

    for (int p = from; p <= to; ++p) {
        // A stop agreed elsewhere ends the run at once. A stop request from the progress display
        // first asks the user, and is cleared if they decline.
        if (stopAgreed(run)) {
            m_stopped = true;
            break;
        }
        if (run.state && run.state->stopRequested()) {
            if (MsgBox(QStringLiteral("中止してもよろしいですか？"), MB::YesNo | MB::Information,
                       QStringLiteral("確認"))
                == MsgResult::Yes) {
                m_stopped = true;
                break;
            }
            run.state->clearStopRequest();
        }
        // A page is added for every number in the range; it stays empty when that number has no
        // record.
        Page& page = run.target->document.newPage();
        if (p >= 1 && p <= int(pages.size())) {
            const PrintPageRecord& record = pages[size_t(p - 1)];
            for (qsizetype k = 0; k < record.FileNames.size(); ++k)
                renderCell(run, page, record.FileNames[k], record.NohinFlags.value(k), int(k + 1));
        }
        finishPage(run, page, p, p == to);
    }
    endRun(run, display);
}

QPointF AlbumPageRenderer::cellOrigin(const Run& run, int k) const
{
    // Cells fill a page row by row, left to right.
    const ReportStyle& s = *run.style;
    // k is 1-based. With 3 columns, k = 5 gives column 2 and row 2, and each step adds a cell size
    // plus SeparatorTwips. PhotoCountHorizontal must be positive.
    const int columns = s.PhotoCountHorizontal;
    const int column = (k - 1) % columns + 1;
    const int row = (k - 1) / columns + 1;
    const QMarginsF& margins = run.target->document.margins;
    return {margins.left() + (s.CellTwipsWidth() + s.SeparatorTwips) * (column - 1),
            margins.top() + (s.CellTwipsHeight() + s.SeparatorTwips) * (row - 1)};
}

void AlbumPageRenderer::drawPicture(Run& run, Page& page, const QString& path, const QPointF& at, double boxWidth,
                                    double boxHeight, const QString& tag, QSizeF* fitted, bool drawing)
{
    *fitted = QSizeF();
    // An output reads every picture through first, whole: one that is there but cannot be read or is damaged
    // anywhere leaves its place empty and is named at the output's end. A missing one leaves its place empty
    // unnamed, and the preview shows what it can.
    const bool output = !RenderToPreview && !path.isEmpty();
    // For outputs, OutputPictureProblem fills own with the size it read, so the file is not read
    // again further down.
    QSize own;
    if (output) {
        if (const QString problem = OutputPictureProblem(path, drawing, &own); !problem.isEmpty()) {
            NoteUnshown(path, problem);
            return;
        }
    }
    // The preview names, where the picture would stand, a picture it does not show for a reason of the file's own (a
    // link leading out of the album, what is no regular file): nothing a link out of the album leads to is shown.
    if (RenderToPreview && !path.isEmpty()) {
        // ENOENT is left out here, so a missing file falls through and leaves its place empty.
        if (const PictureFile file(path); !file.isOpen() && file.error() != ENOENT) {
            const PageFont& font = run.target->textFont;
            page.ops.emplace_back(TextPageOp{at, GetFileName(file.path()), font});
            // The reason is drawn 1.5 lines below the name, with the font size converted to twips.
            page.ops.emplace_back(TextPageOp{at + QPointF(0, font.size * twips::kPerPoint * 1.5), file.reason(), font});
            return;
        }
    }
    // Every picture is fitted and resampled by its own pixel size, opened as the album's files are.
    if (!output)
        own = ShownImageSize(path, ImageFileOf::Album);
    if (own.isEmpty())
        return; // a missing or unreadable picture leaves its place empty

    // The two-argument FitPictureSize reads these members, so they must be set just before it is
    // called.
    RefPixelWidth = own.width();
    RefPixelHeight = own.height();
    const QSizeF size = FitPictureSize(boxWidth, boxHeight);
    if (size.isEmpty())
        return;
    *fitted = size;
    PicturePageOp picture;
    picture.file = NativePath(path);
    picture.of = ImageFileOf::Album;
    picture.box = QRectF(at, size);
    picture.tag = tag;
    // The preview shows pictures at the preview quality; prints and exports only when asked to.
    if (RenderToPreview || run.style->PrintQuality)
        picture.quality = std::clamp(double(run.style->PreviewQuality), 0.01, 1.0);
    page.ops.emplace_back(std::move(picture));
}

QString AlbumPageRenderer::OutputPictureProblem(const QString& path, bool drawing, QSize* shownSize)
{
    // A drawing's reason passes through DrawingReason. A file that passes the check but cannot be
    // decoded is reported as unreadable. shownSize is written only on success.
    if (const QString problem = PictureFileProblem(path); !problem.isEmpty())
        return drawing ? DrawingReason(problem) : problem;
    const QSize own = ShownImageSize(path, ImageFileOf::Album);
    if (own.isEmpty())
        return kUnreadablePictureText;
    if (shownSize)
        *shownSize = own;
    return QString();
}

void AlbumPageRenderer::ClearUnshown()
{
    m_unshown.clear();
    m_unshownFiles.clear();
}

void AlbumPageRenderer::NoteUnshown(const QString& path, const QString& reason)
{
    // Files that were not found are not listed. Every other file is listed once, under its first
    // reason, and keyed by its native path.
    if (reason == kSourceNotFoundText)
        return;
    const QString file = NativePath(path);
    if (!m_unshownFiles.contains(file)) {
        m_unshownFiles.insert(file);
        m_unshown.append({file, reason});
    }
}

void AlbumPageRenderer::renderCell(Run& run, Page& page, const QString& fileName, bool delivery, int k)
{
    ReportStyle& s = *run.style;
    // Counted before any early return, so endRun counts the cell even when it is cancelled.
    ++m_cellsProcessed;
    if (run.state)
        run.state->setOperation(QStringLiteral("文書生成中   ") + QString::number(run.counter) + QLatin1Char('/')
                                + QString::number(run.total));
    if (PreviewCancel) {
        ++run.counter;
        return; // a cancelled run skips its remaining cells at once
    }
    // While the preview is being waited for, this first yield is skipped; the one at the end still
    // runs.
    if (!WaitingForPreview)
        doYield();

    try {
        const bool photo = isPhotoFile(fileName);
        const QString folder = photo ? sources.photoFolder : sources.draftFolder;
        // A name read from the album that leads out of its folder is not followed: the place stays empty.
        const QString path = FileInFolder(folder, fileName);
        // The number is used to find the drawings and attributes of both photos and drawings.
        const qint32 number = cellNumber(fileName);
        const bool deliveryPhoto = photo && delivery;
        if (deliveryPhoto)
            ++run.delivery;

        // The full photo size is used only when no attributes, board or drawings share the cell.
        const bool full = !(s.PhotoPropertyListEnabled || s.BoardEnabled || s.DraftEnabled);
        const QString& format = sources.formatListText;
        const double w = s.PhotoTwipsWidth(full, format) - kInset;
        const double h = s.PhotoTwipsHeight(false, full, format) - kInset;
        const QMarginsF& margins = run.target->document.margins;
        const double cellHeight = s.CellTwipsHeight();
        const QPointF origin = cellOrigin(run, k);
        const double x0 = origin.x();
        const double y0 = origin.y();

        // The tag marks a page's first cell with ",1" and every other cell with ",0".
        const QString tag = fileName + (k == 1 ? QStringLiteral(",1") : QStringLiteral(",0"));
        const double yPicture = y0 + ReportStyle::PhotoTwipsTop() + kInset;
        QSizeF fitted;
        drawPicture(run, page, path, QPointF(x0 + ReportStyle::PhotoTwipsLeft() + kInset, yPicture), w, h, tag, &fitted,
                    !photo);
        double lastHeight = fitted.height();
        double xCursor = x0 + kInset;
        double rowTop = yPicture;
        // The two-photo layout's text may run to the cell's bottom edge; the others stop at the picture's.
        double bottom = run.twoPhoto ? y0 + cellHeight : yPicture + h;

        if (s.PhotoChkPriFrame) {
            const QSizeF& paper = run.target->document.paperSize;
            page.ops.emplace_back(RectanglePageOp{QPointF(margins.left(), margins.top()),
                                                  QPointF(paper.width() - x0 + 300, yPicture + h + 300),
                                                  QColor()}); // the outline only
        }

        if (s.DraftEnabled && !s.DraftLarge) {
            // Up to three drawings in a row in the bottom quarter, right of the photo.
            const double wd = (w * 2 / 3 - w / 20) / 3;
            const double hd = h / 4;
            const double yd = yPicture + h - h / 4;
            xCursor = x0 + kInset + w + w / 40;
            rowTop = yd;
            QStringList drafts;
            // A database error leaves the cell without drawings.
            try {
                drafts = sources.reader ? sources.reader->DraftFileNames(number) : QStringList();
            } catch (const AppError&) {
                drafts.clear();
            }
            for (qsizetype i = 0; i < drafts.size() && i < 3; ++i) {
                drawPicture(run, page, FileInFolder(sources.draftFolder, drafts[i]), QPointF(xCursor, yd), wd, hd, tag, &fitted,
                            true);
                // A drawing that is not drawn gives 0 here, which moves the two-photo attribute
                // block up.
                lastHeight = fitted.height();
                xCursor += wd + wd / 40;
            }
            // With drawings present, attribute text must end above them.
            if (!drafts.isEmpty())
                bottom = yd;
        } else if (s.BoardEnabled) {
            const QString boardPath = mdl_PrintSetting::GetBoardFName(folder, fileName);
            if (!boardPath.isEmpty() && FileExists(boardPath)) {
                // With w = 6000 the board box is 3700 / 1.5, about 2467 twips wide, in the lower
                // half beside the photo.
                const double wb = (w * 2 / 3 - w / 20) / 1.5;
                const double hb = h / 2;
                const double xb = x0 + kInset + w + w / 40;
                const double yb = yPicture + h / 2;
                drawPicture(run, page, boardPath, QPointF(xb, yb), wb, hb, tag, &fitted, false);
                lastHeight = fitted.height();
                bottom = yb;
                rowTop = yb;
                xCursor = xb + wb + wb / 40;
            }
        }

        if (s.PhotoPropertyListEnabled) {
            AttributeBlock block;
            block.bottom = bottom;
            block.delivery = deliveryPhoto;
            const double attributeWidth = s.PhotoTwipsWidth(false, format);
            // In the two-photo layout, attributes start 30 twips below the last side picture,
            // right of it. Otherwise they go at the style's attribute position, and values are
            // narrowed by the caption width when captions are shown.
            if (run.twoPhoto) {
                block.left = xCursor + kInset;
                block.top = rowTop + lastHeight + 30;
                block.valueWidth = attributeWidth - 300;
                block.lineWidth = block.valueWidth;
            } else {
                block.left = x0 + s.PhotoPropertyListTwipsLeft(format) + 200;
                block.top = y0 + ReportStyle::PhotoPropertyListTwipsTop() + kInset;
                block.lineWidth = attributeWidth * 2 / 3 - 300;
                block.valueWidth = block.lineWidth - (s.PhotoPropertyNameEnabled ? run.captionWidth : 0);
            }
            writeAttributes(run, page, fileName, block);
        }
    } catch (const AppError&) {
        // A cell that cannot be laid out is left as far as it got; the run goes on.
    }

    ++run.counter;
    // Progress is shown as a percentage: counter 5 of a total of 20 gives 25. A zero total, or a
    // counter past the total, leaves the value unchanged.
    if (run.state && run.counter <= run.total && run.total > 0)
        run.state->setValue(run.counter * 100 / run.total);
    doYield();
}

void AlbumPageRenderer::writeAttributes(Run& run, Page& page, const QString& fileName, const AttributeBlock& b)
{
    ReportStyle& s = *run.style;
    const PageFont& font = run.target->textFont;
    // With no room for any value, overflow is marked and nothing is written.
    if (b.valueWidth <= 0) {
        TextOverflow = true;
        return;
    }
    // Outside board mode, a drawing cell gets only the kDrawingText label.
    if (!run.board && !isPhotoFile(fileName)) {
        page.ops.emplace_back(TextPageOp{QPointF(b.left, b.top), kDrawingText, font});
        return;
    }
    std::optional<QHash<QString, QString>> row;
    // A read error, a missing reader or a missing row leaves the block empty.
    try {
        row = sources.reader ? sources.reader->PhotoColumns(cellNumber(fileName)) : std::nullopt;
    } catch (const AppError&) {
        return;
    }
    if (!row)
        return;

    const QFontMetricsF& metrics = *run.metrics;
    const double th = run.textHeight;
    const bool names = s.PhotoPropertyNameEnabled;
    // Captions and column names come only from the opened template. Without it, each chosen item
    // gets an empty caption and value but still takes its line.
    const PropertyList* templateList = run.templateOpen && m_template ? m_template->PhotoPropertyList().get() : nullptr;
    double t = b.top;
    for (const PropertyPtr& item : *s.PhotoPropertyList()) {
        if (!IsChosenAttribute(*item))
            continue;
        // Each item needs a whole line above bottom; otherwise overflow ends the block.
        if (t + th > b.bottom) {
            TextOverflow = true;
            return;
        }
        QString caption;
        QString value;
        if (templateList) {
            // An item key the template does not map to a column leaves both caption and value
            // empty.
            const QString column = GetPropertyColumnKey(*templateList, item->key());
            if (!column.isEmpty()) {
                caption = templateList->Item(item->key())->Caption();
                value = row->value(column);
            }
        }
        if (!run.board && caption == kFileNameCaption) {
            if (!b.delivery) {
                t += th + th / 4; // the item keeps its line
                continue;
            }
            // renderCell has already counted this photo, so the first delivery photo is numbered
            // 1.
            value = deliveryFileName(run.delivery);
        }
        if (names && !caption.isEmpty())
            page.ops.emplace_back(TextPageOp{QPointF(b.left, t), caption, font});
        const double x = names ? b.left + run.captionWidth : b.left;

        bool first = true;
        bool cellEnds = false;
        bool attributeEnds = false;
        // Values are split at CR, and a leading LF from a CR LF pair is dropped, so both kinds of
        // line end break lines.
        const QStringList lines = value.split(QLatin1Char('\r'));
        for (QString rest : lines) {
            if (rest.startsWith(QLatin1Char('\n')))
                rest.remove(0, 1);
            while (!rest.isEmpty()) {
                const qsizetype n = fittingLength(metrics, rest, b.valueWidth);
                if (n == 0) {
                    TextOverflow = true; // not even one character fits: the rest of this attribute is dropped
                    attributeEnds = true;
                    break;
                }
                const QString piece = rest.left(n);
                rest.remove(0, n);
                // Every piece after the first moves down: board lines by th*1.25, others by th+30.
                // A piece past the bottom ends the whole cell.
                if (!first) {
                    t += run.board ? th + th / 4 : th + 30;
                    if (t + th > b.bottom) {
                        TextOverflow = true;
                        cellEnds = true;
                        break;
                    }
                }
                QString prefix;
                // With captions, the first piece gets ':' and later pieces a space. On a board
                // without captions, the first piece gets nothing and later pieces a space.
                if (run.board)
                    prefix = first ? (names ? QStringLiteral(":") : QString()) : QStringLiteral(" ");
                else if (names)
                    prefix = first ? QStringLiteral(":") : QStringLiteral(" ");
                page.ops.emplace_back(TextPageOp{QPointF(x, t), prefix + piece, font});
                if (!run.board) {
                    // Left and width are rounded separately before being added to give the right
                    // end of the underline and frame.
                    const double right = RoundHalfEven(b.left) + RoundHalfEven(b.lineWidth);
                    if (s.PhotoPropertyLine) {
                        // The first piece's underline sits where the next piece's text starts (t +
                        // th + 30); later underlines sit directly under their text.
                        const double y = first ? t + th + 30 : t + th;
                        page.ops.emplace_back(LinePageOp{QPointF(b.left, y), QPointF(right, y)});
                    }
                    if (s.PhotoPropertyFrame) {
                        page.ops.emplace_back(RectanglePageOp{QPointF(b.left - 100, first ? t - 30 : t - 10),
                                                              QPointF(right + 100, t + th + 20),
                                                              QColor()}); // the outline only
                    }
                }
                first = false;
            }
            // Running out of room ends the cell; a character too wide for the value width ends
            // only this attribute.
            if (cellEnds || attributeEnds)
                break;
        }
        if (cellEnds)
            return;
        // Items are spaced th*1.25 apart, the same as a skipped file-name item.
        t += th + th / 4;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The blackboard list

void AlbumPageRenderer::SetPreviewBoard(int from, int to, int display)
{
    m_stopped = false;
    m_cellsProcessed = 0;
    if (!sources.style || !sources.printData)
        return;
    Run run;
    run.target = &target();
    run.style = sources.style.get();
    run.data = sources.printData;
    // No progress state is used in board mode; board only changes how attributes are written.
    run.board = true;
    beginRun(run);
    // The board run always reads the template from the template folder.
    run.templateOpen = openTemplate(TemplatePath(true));

    const auto& pages = run.data->PrintPageList;
    for (int p = from; p <= to; ++p) {
        if (stopAgreed(run)) {
            m_stopped = true;
            break;
        }
        Page& page = run.target->document.newPage();
        if (p >= 1 && p <= int(pages.size())) {
            const PrintPageRecord& record = pages[size_t(p - 1)];
            for (qsizetype k = 0; k < record.FileNames.size(); ++k) {
                // Cancelling skips the page's remaining cells, but pages are still added until the
                // range ends or a stop is agreed.
                if (PreviewCancel)
                    break;
                if (!WaitingForPreview)
                    doYield();
                renderBoardCell(run, page, record.FileNames[k], int(k + 1));
            }
        }
        finishPage(run, page, p, p == to);
    }
    endRun(run, display);
}

void AlbumPageRenderer::renderBoardCell(Run& run, Page& page, const QString& fileName, int k)
{
    ReportStyle& s = *run.style;
    ++m_cellsProcessed;
    try {
        // The board picture is looked up in the photo folder for every cell, drawings included.
        const QString boardPath = mdl_PrintSetting::GetBoardFName(sources.photoFolder, fileName);
        // A single cell per page with no attributes shows the board at full size; otherwise room
        // is left for text.
        const bool spread = s.PhotoCountHorizontal != 1 || s.PhotoCountVertical != 1 || s.PhotoPropertyListEnabled;
        const bool full = !spread;
        const bool text = spread;
        const QString& format = sources.formatListText;
        const double w = s.PhotoTwipsWidth(full, format);
        const double h = s.PhotoTwipsHeight(text, !full, format);
        const double cellHeight = s.CellTwipsHeight();
        const QPointF origin = cellOrigin(run, k);
        const double x0 = origin.x();
        const double y0 = origin.y();

        QSizeF fitted;
        // No tag is passed, and a missing board file leaves its place empty.
        drawPicture(run, page, boardPath, QPointF(x0 + ReportStyle::PhotoTwipsLeft(), y0 + ReportStyle::PhotoTwipsTop()),
                    w, h, QString(), &fitted, false);

        if (s.PhotoPropertyListEnabled) {
            const double blank = run.metrics->horizontalAdvance(QStringLiteral(" "));
            AttributeBlock block;
            block.bottom = y0 + cellHeight;
            block.left = x0;
            // Attributes start a quarter line below the board's fitted height, across the cell
            // width less the caption width and one blank.
            block.top = y0 + fitted.height() + run.textHeight / 4;
            block.valueWidth = s.CellTwipsWidth() - (s.PhotoPropertyNameEnabled ? run.captionWidth : 0) - blank;
            block.lineWidth = block.valueWidth;
            writeAttributes(run, page, fileName, block);
        }
    } catch (const AppError&) {
        // A cell that cannot be laid out is left as far as it got.
    }
}

/*
 * Converts the album's centimetre placements into points and hands them to a WordDocument.
 * SetWordPageSetup builds the section setup from a paper code, orientation and margins.
 * SetPhotoFile and SetTextBox add one item each to the current section. Both time themselves and
 * write the elapsed seconds to the diagnostic log only when logging is on. Printer paper codes map
 * to the word processor's codes, and those map to a QPageSize. Picture fitting is delegated to
 * AlbumPageRenderer::FitPictureSize, so the Word output sizes pictures the same way as the
 * rendered pages.
 */
#include "printing/mdl_ConvWord.h"

#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/Rounding.h"
#include "printing/AlbumPageRenderer.h"
#include "printing/WordDocument.h"

#include <QElapsedTimer>

namespace mdl_ConvWord {

namespace {

constexpr float kHeaderCm = 1.5f;
constexpr float kFooterCm = 1.75f;

bool logOn()
{
    // Logging counts as on only for a positive log file number; zero or a negative number turns it
    // off.
    return Glob().LogFileNo > 0;
}

QString seconds(const QElapsedTimer& clock)
{
    // Nanoseconds become seconds rounded to four decimals, e.g. 12,345,678 ns gives 0.012345678
    // and is written as 0.0123.
    return QString::number(RoundHalfEven(double(clock.nsecsElapsed()) / 1e9, 4));
}

QRectF pointsOf(float left, float top, float width, float height)
{
    // Each side is converted and rounded on its own, so the rectangle's values are each within two
    // decimals of the exact product.
    return {CmToPoint(left), CmToPoint(top), CmToPoint(width), CmToPoint(height)};
}

} // namespace

float CmToPoint(float centimetres)
{
    // For example 2 cm gives 56.7 pt, and the footer's 1.75 cm gives 49.6125, rounded to 49.61.
    return float(RoundHalfEven(double(centimetres) * kPointsPerCm, 2));
}

qint32 WordPaperSize(qint32 printerPaperCode)
{
    switch (printerPaperCode) {
    case 8:
        return 6;
    case 10:
        return 8;
    case 11:
        return 9;
    case 12:
        return 10;
    case 13:
        return 11;
    default:
        // Every printer code not listed falls to 7, the A4 code.
        return 7;
    }
}

QPageSize WordPaperPageSize(qint32 wordPaperCode)
{
    switch (wordPaperCode) {
    case 6:
        return QPageSize(QPageSize::A3);
    case 9:
        return QPageSize(QPageSize::A5);
    case 10:
        return QPageSize(QPageSize::JisB4);
    case 11:
        return QPageSize(QPageSize::JisB5);
    default:
        // Codes 7 and 8 have no case of their own and, with any unknown code, give A4.
        return QPageSize(QPageSize::A4);
    }
}

QSizeF FitWordPicture(double boxWidth, double boxHeight, double pixelWidth, double pixelHeight)
{
    return AlbumPageRenderer::FitPictureSize(boxWidth, boxHeight, pixelWidth, pixelHeight);
}

void SetWordPageSetup(WordDocument& document, const WordPageSetup& setup)
{
    WordDocument::SectionSetup s;
    const QSizeF millimetres = WordPaperPageSize(setup.PaperSize).size(QPageSize::Millimeter);
    // The paper size goes from millimetres to points at 72 per 25.4 mm, not through kPointsPerCm.
    // A4's 210 × 297 mm gives about 595.3 × 841.9 pt.
    const QSizeF paper(millimetres.width() / 25.4 * 72, millimetres.height() / 25.4 * 72);
    // Only 1 means landscape; 0 and any other value give portrait.
    s.landscape = setup.Orientation == 1;
    // In landscape the paper's width and height are swapped, so an A4 section becomes about 841.9
    // × 595.3 pt.
    s.paper = s.landscape ? paper.transposed() : paper;
    s.margins = QMarginsF(CmToPoint(setup.LeftMargin), CmToPoint(setup.TopMargin), CmToPoint(setup.RightMargin),
                          CmToPoint(setup.BottomMargin));
    s.header = CmToPoint(kHeaderCm);
    s.footer = CmToPoint(kFooterCm);
    s.gutter = 0;
    document.setSectionSetup(s);
}

void SetPhotoFile(WordDocument& document, const WordPicture& picture)
{
    QElapsedTimer clock;
    clock.start();
    const QRectF box = pointsOf(picture.Left, picture.Top, picture.Width, picture.Height);
    document.addPicture(picture.FileName, picture.Picture, box);
    if (logOn()) {
        WriteDiagnosticLog(QStringLiteral(",[SetPhotoFile]") + picture.FileName);
        WriteDiagnosticLog(QStringLiteral(",[SetPhotoFile] Left:") + QString::number(box.left())
                           + QStringLiteral(" Top:") + QString::number(box.top()));
        // The time is read at this line, so it also includes the two log writes just before it.
        WriteDiagnosticLog(QStringLiteral(",[SetPhotoFile]処理時間:") + seconds(clock));
    }
}

void SetTextBox(WordDocument& document, const WordTextBox& box, const QString& text, const PageFont& font)
{
    QElapsedTimer clock;
    clock.start();
    // The text box's rectangle goes through the same per-side rounding as a picture's.
    document.addTextBox(pointsOf(box.Left, box.Top, box.Width, box.Height), text, font);
    if (logOn())
        WriteDiagnosticLog(QStringLiteral(",[SetTextBox]処理時間:") + seconds(clock));
}

} // namespace mdl_ConvWord

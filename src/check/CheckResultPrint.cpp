/*
 * Builds the check result sheet into a page document, shows it in a modal preview and, if the
 * preview's print command was chosen, builds the sheet again for the printer as it then stands and
 * sends every page through a print sink. The printer object is shared by both builds and the
 * preview, so whatever the preview leaves set on it shapes the second build. A failed job and a
 * failed file commit each end with their own message box; only a full success shows the completion
 * message.
 */
#include "check/CheckResultPrint.h"

#include "attributes/CellGrid.h"
#include "check/frm_CheckPrint.h"
#include "check/mdl_Check.h"
#include "common/MessageSeam.h"
#include "common/PageDocument.h"
#include "common/Twips.h"
#include "printing/PrintSettingRules.h"
#include "printing/PrinterControl.h"
#include "printing/PrinterPrintSink.h"
#include "ui/FormHelpers.h"
#include "ui/PdfPrinter.h"

#include <QPageLayout>
#include <QPrinter>

#include <memory>

namespace {

// The printer set up as the sheet asks: landscape, the sheet's margins.
void setUpPrinter(QPrinter& printer, const CheckPrintSetup& setup)
{
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Margins are kept in twips and QPrinter takes points: a margin of 720 twips at 20 twips per
    // point becomes 36 points on every side.
    const double points = setup.margin / twips::kPerPoint;
    printer.setPageMargins(QMarginsF(points, points, points, points), QPageLayout::Point);
    // The document name set here becomes the job name of the sink made below when no sink is
    // passed in.
    printer.setDocName(setup.jobName);
}

CheckPrintSetup setupOf(const CellGrid& grid, const QString& templateName)
{
    const int rows = grid.MaxRows();
    return SSPrintSet(rows > 0, kCheckSheetLabel, templateName, rows);
}

void buildSheet(PageDocument& document, QPrinter& printer, const CellGrid& grid, const QString& templateName)
{
    // The printer is set up before SetDocumentPaper reads it, so the document takes its paper
    // after the orientation and margins are applied.
    const CheckPrintSetup setup = setupOf(grid, templateName);
    setUpPrinter(printer, setup);
    SetDocumentPaper(document, printer);
    BuildCheckSheet(document, setup, CheckSheetGridOf(grid));
}

} // namespace

void PrintCheckResults(const CellGrid& grid, const QString& templateName, QWidget* parent, PrintSink* sink)
{
    QPrinter printer(QPrinter::HighResolution);
    PageDocument document;
    std::unique_ptr<frm_CheckPrint> preview;
    {
        // The busy cursor lives only in this block and ends before the modal preview runs.
        Hourglass busy;
        buildSheet(document, printer, grid, templateName);
        preview = std::make_unique<frm_CheckPrint>(document, printer, parent);
    }
    preview->exec();
    // The choice is read before the dialog is destroyed; the dialog is freed before any printing
    // starts.
    const bool print = preview->cmdPrint;
    preview.reset();
    if (!print)
        return;
    // A file chosen in the print dialog is written whole or not at all.
    PdfStandIn pdf(printer);
    if (pdf.cancelled())
        return;

    std::unique_ptr<PrinterPrintSink> own;
    bool ok = false;
    {
        Hourglass busy;
        // Rebuilt so the pages match the printer as the preview left it.
        buildSheet(document, printer, grid, templateName);
        if (!sink) {
            // `own` keeps the made sink alive until return, since `sink` is still used for the
            // failure message.
            own = std::make_unique<PrinterPrintSink>(printer, printer.docName());
            sink = own.get();
        }
        // When StartJob fails, no page is printed and EndJob is not called.
        ok = sink->StartJob(document);
        if (ok) {
            // Pages go in order and the loop stops at the first failure; EndJob still runs and
            // either failure makes the job fail, e.g. page 2 of 3 failing skips page 3 and leaves
            // ok false.
            for (int p = 0; p < document.pageCount() && ok; ++p)
                ok = sink->PrintPage(document, p);
            ok = sink->EndJob() && ok;
        }
    }
    if (!ok) {
        MsgBox(PrintFailedText(pdf, sink->PrinterName()), MB::OKOnly | MB::Exclamation, QStringLiteral("CheckPrint"));
        return;
    }
    // The file is committed only after the whole job succeeded.
    if (!pdf.commit()) {
        MsgBox(kPdfFileFailedText + QLatin1Char('\r') + pdf.failureText(), MB::OKOnly | MB::Critical,
               QStringLiteral("CheckPrint"));
        return;
    }
    MsgBox(QStringLiteral("チェック結果表を印刷しました"), MB::OKOnly | MB::Information);
}

/*
 * Paints a PageDocument onto a QPrinter through one QPainter that stays active for a whole job.
 * StartJob() begins the painter, first giving the printer the document's paper when asked to.
 * PrintPage() paints one page at a time, and EndJob() ends the painter, which hands the job to the
 * printer. Each step reports failure from the painter or from the printer's error state.
 */
#include "printing/PrinterPrintSink.h"

#include "common/PageDocument.h"
#include "common/Twips.h"

#include <QPrinter>

PrinterPrintSink::PrinterPrintSink(QPrinter& printer, const QString& documentName)
    : m_printer(printer)
    , m_documentName(documentName)
{
}

PrinterPrintSink::~PrinterPrintSink()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PrinterPrintSink::StartJob(const PageDocument& document)
{
    // A job still open is ended first, so every StartJob() begins a fresh painter.
    if (m_painter.isActive())
        m_painter.end();
    if (!m_documentName.isEmpty())
        m_printer.setDocName(m_documentName);
    m_pagesInJob = 0;
    // Example: 16838 × 11906 twips is 841.9 × 595.3 points, wider than high, so the printer gets
    // an upright 595.3 × 841.9 point page turned landscape.
    if (m_paperFromDocument && !document.paperSize.isEmpty()) {
        // The paper in points, upright, and the orientation the document's sides give.
        const QSizeF points = document.paperSize / double(twips::kPerPoint);
        const bool landscape = points.width() > points.height();
        m_printer.setPageSize(QPageSize(landscape ? points.transposed() : points, QPageSize::Point));
        m_printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    return m_painter.begin(&m_printer) && m_printer.printerState() != QPrinter::Error;
}

bool PrinterPrintSink::PrintPage(const PageDocument& document, int index)
{
    if (!m_painter.isActive())
        return false;
    // begin() already opens the first page, so newPage() is called only before the second and
    // later pages of a job.
    if (m_pagesInJob > 0 && !m_printer.newPage())
        return false;
    PagePaintOptions options;
    options.unshown = unshown;
    PagePainter(options).paint(m_painter, document, index);
    ++m_pagesInJob;
    return m_printer.printerState() != QPrinter::Error;
}

bool PrinterPrintSink::EndJob()
{
    if (!m_painter.isActive())
        return false;
    const bool ended = m_painter.end();
    return ended && m_printer.printerState() != QPrinter::Error;
}

QString PrinterPrintSink::PrinterName() const
{
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
        return m_printer.outputFileName();
    return m_printer.printerName();
}

#include "delivery/PrinterLabelTarget.h"

#include "delivery/mdl_PrintLabel.h"

#include "common/MessageSeam.h"
#include "ui/PdfPrinter.h"

#include <QPageLayout>
#include <QPrinter>

#include <cmath>

PrinterLabelTarget::PrinterLabelTarget(QPrinter& printer, PdfStandIn* pdf) : m_printer(printer), m_pdf(pdf) {}

// A painter still active here belongs to a job that EndJob never closed; ending it closes the job
// when the target goes.
PrinterLabelTarget::~PrinterLabelTarget()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PrinterLabelTarget::SetUp()
{
    return Set_Printer(m_printer, 9, 1) == 0;
}

// The added millionth lifts a value a hair under a whole millimetre. For example, 6.9999995 floors
// to 7 and gives 0.7 cm, while 6.5 still gives 0.6 cm.
double PrinterLabelTarget::OffsetCm(double millimetres)
{
    // A margin computed as 4.99999 mm is 5 mm.
    return std::floor(millimetres + 1e-6) / 10.0;
}

QPointF PrinterLabelTarget::Offsets() const
{
    const QPageLayout layout = m_printer.pageLayout();
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    // Each offset is the distance of the printable rect from the full page's corner: x from the
    // left edge and y from the top edge.
    return {OffsetCm(paint.left() - full.left()), OffsetCm(paint.top() - full.top())};
}

QString PrinterLabelTarget::PrinterName() const
{
    return m_printer.printerName();
}

bool PrinterLabelTarget::Deliver()
{
    if (!m_pdf || m_pdf->commit())
        return true;
    MsgBox(kPdfFileFailedText + QLatin1Char('\r') + m_pdf->failureText(), MB::OKOnly | MB::Critical);
    return false;
}

QString PrinterLabelTarget::RefusalText()
{
    const QString refused = m_pdf ? m_pdf->abandon() : QString();
    return refused.isEmpty() ? QString() : kPdfFileFailedText + QLatin1Char('\r') + refused;
}

bool PrinterLabelTarget::StartJob()
{
    if (!m_painter.begin(&m_printer))
        return false;
    // The canvas is built only after begin succeeds, because it draws through the active painter.
    // A failed begin leaves m_canvas empty.
    m_canvas.emplace(m_painter, PainterLabelCanvas::TwipsToDevice(m_printer),
                     PainterLabelCanvas::PrinterFontFactor(m_printer));
    return true;
}

bool PrinterLabelTarget::NewPage()
{
    return m_printer.newPage();
}

bool PrinterLabelTarget::EndJob()
{
    // The canvas is dropped before the painter ends, so it never holds an ended painter.
    m_canvas.reset();
    return m_painter.end();
}

LabelCanvas& PrinterLabelTarget::Canvas()
{
    return *m_canvas;
}

#include "printing/PrinterPrintSink.h"

#include "common/PageDocument.h"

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
    Q_UNUSED(document);
    if (m_painter.isActive())
        m_painter.end();
    if (!m_documentName.isEmpty())
        m_printer.setDocName(m_documentName);
    m_pagesInJob = 0;
    return m_painter.begin(&m_printer) && m_printer.printerState() != QPrinter::Error;
}

bool PrinterPrintSink::PrintPage(const PageDocument& document, int index)
{
    if (!m_painter.isActive())
        return false;
    if (m_pagesInJob > 0 && !m_printer.newPage())
        return false;
    m_pagePainter.paint(m_painter, document, index);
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

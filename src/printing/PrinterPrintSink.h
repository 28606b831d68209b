#pragma once
// The print sink of a printer: every job is painted onto the QPrinter as it is set up (device, paper, copies,
// duplex), one page after the other; the printer takes the job when it ends. Pictures are decoded at the
// printer's resolution, as an output decodes them when the print names what it could not print (unshown).
#include "common/PagePainter.h"
#include "common/PrintSink.h"

#include <QPainter>

class QPrinter;

class PrinterPrintSink : public PrintSink {
public:
    // `printer` (not owned) must outlive the sink; `documentName` names the jobs in the printer's queue.
    explicit PrinterPrintSink(QPrinter& printer, const QString& documentName = QString());
    ~PrinterPrintSink() override;

    // Every job takes its paper and orientation from its document (a stored print job printed on any printer);
    // off by default, the printer keeps the paper it was set up with.
    void setPaperFromDocument(bool on) { m_paperFromDocument = on; }

    bool StartJob(const PageDocument& document) override;
    bool PrintPage(const PageDocument& document, int index) override;
    bool EndJob() override;
    QString PrinterName() const override;

private:
    QPrinter& m_printer;
    QString m_documentName;
    QPainter m_painter;
    int m_pagesInJob = 0;
    bool m_paperFromDocument = false;
};

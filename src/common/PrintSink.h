#pragma once
// Where printed pages go: a print job is started, receives pages of a PageDocument one at a time, and is ended.
// The real sink paints onto a printer (printing/PrinterPrintSink.h); tests give each job its own PDF or record
// what was sent. A print that is split into jobs starts and ends one job per part.
#include <QString>

#include <functional>

class PageDocument;
struct PicturePageOp;

class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Set by a print that names the pictures it could not print: a sink that paints then decodes every picture as
    // an output does and hands each that cannot be put out as it is here, with the reason
    // (PagePaintOptions::unshown).
    std::function<void(const PicturePageOp& picture, const QString& problem)> unshown;
    // Starts a print job for pages of `document` (its paper and margins); false when the printer refuses it.
    virtual bool StartJob(const PageDocument& document) = 0;
    // Sends page `index` (from 0) of `document` as the job's next page; false when the printer reports an error.
    virtual bool PrintPage(const PageDocument& document, int index) = 0;
    // Ends the job (the printer takes it); false when the printer reports an error. Also called after a failed page.
    virtual bool EndJob() = 0;
    // The printer's name, for the failure message.
    virtual QString PrinterName() const = 0;
};

#pragma once
// Reads the job file of a stored print job (printing/PrintJobFormat.h) page by page: the paper and margins first,
// then one page at a time, so that a long job is printed without holding all its pages. Pictures come back with
// their JPEG bytes (PicturePageOp::data) and paint without their original files.
#include <QDataStream>
#include <QString>

class PageDocument;
class PrintSink;
class QIODevice;
struct Page;

// How printing a job file ended.
enum class PrintJobResult {
    Printed,
    Unreadable,    // missing, not a job file, damaged or incomplete: nothing was sent
    PrinterFailed, // the print sink refused the job or a page
};

class PrintJobReader {
public:
    explicit PrintJobReader(QIODevice& device);

    // Reads the head into `document` (paper and margins; its pages are cleared). False for a file that is not a job
    // file of a version this program reads.
    bool begin(PageDocument& document);
    // Reads the next page into `page`. False at the end mark, and when the file is damaged or ends early (failed()).
    bool readPage(Page& page);
    // The file was damaged or ended before its end mark.
    bool failed() const { return m_failed; }

    // The largest job file read. A job is read as it goes, so the limit only keeps out what no job of this program
    // reaches (its pictures are stored at print size).
    static constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024 * 1024;

    // Reads a whole job file into `document`; false when it cannot be read or is incomplete (or is no regular
    // file within kMaxFileBytes).
    static bool ReadFile(const QString& path, PageDocument& document);
    // Prints a whole job file through `sink` as one print job, one page read at a time. The file is read through
    // once before anything is sent, so that a damaged file prints nothing. An empty path is Unreadable.
    static PrintJobResult PrintFile(const QString& path, PrintSink& sink);

private:
    QDataStream m_stream;
    bool m_failed = false;
    bool m_ended = false;
};

#pragma once
// Writes the job file of a stored print job (printing/PrintJobFormat.h) page by page, as the pages are rendered: the
// caller begins with the document's paper and margins, writes each finished page (its pictures decoded at 300 dpi
// of their box, side by side on the thread pool, and embedded as JPEG) and may let the page go, then finishes. The
// device is the caller's (a QSaveFile that is committed only after finish()).
class PageDocument;
class QIODevice;
struct Page;

#include <QDataStream>

class PrintJobWriter {
public:
    explicit PrintJobWriter(QIODevice& device);

    // Writes the file's head: the magic, the version, the paper and the margins of `document`.
    bool begin(const PageDocument& document);
    // Writes one page; a picture that cannot be read is kept without its bytes (it prints as an empty place).
    bool writePage(const Page& page);
    // Writes the end mark. False when any write failed.
    bool finish();

private:
    QDataStream m_stream;
};

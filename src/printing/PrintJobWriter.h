#pragma once
// Writes the job file of a stored print job (printing/PrintJobFormat.h) page by page, as the pages are rendered: the
// caller begins with the document's paper and margins, writes each finished page (its pictures decoded at 300 dpi
// of their box, side by side on the thread pool, and embedded as JPEG) and may let the page go, then finishes. The
// device is the caller's (a QSaveFile that is committed only after finish()).
class PageDocument;
class QIODevice;
struct Page;
struct PicturePageOp;

#include <QDataStream>
#include <QString>

#include <functional>

class PrintJobWriter {
public:
    explicit PrintJobWriter(QIODevice& device);

    // Told of every picture that cannot be put out as it is (PagePainter::DecodeOutputPicture), with the reason.
    std::function<void(const PicturePageOp& picture, const QString& problem)> unshown;

    // Writes the file's head: the magic, the version, the paper and the margins of `document`.
    bool begin(const PageDocument& document);
    // Writes one page; a picture that cannot be read or is damaged is kept without its bytes (it prints as an empty
    // place) and handed to `unshown`.
    bool writePage(const Page& page);
    // Writes the end mark. False when any write failed.
    bool finish();

private:
    QDataStream m_stream;
};

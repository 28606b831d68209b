/*
 * Parses a print job file with a QDataStream: the magic, the version and the paper come first,
 * then one page record at a time until the end mark. A reader fails for good on the first bad
 * mark, unknown operation, oversized count or stream error, and any later readPage returns false.
 * ReadFile collects every page into a document. PrintFile reads the file through once to check it,
 * seeks back, and then reads it again with a fresh reader, handing the pages one at a time to the
 * sink through a single reused page slot.
 */
#include "printing/PrintJobReader.h"

#include "common/FileFunctions.h"
#include "common/PageDocument.h"
#include "common/PrintSink.h"
#include "platform/OutsideFile.h"
#include "printing/PrintJobFormat.h"

#include <QFile>

namespace {

// No page of an album print comes near this many operations; a larger count is a damaged file.
constexpr quint32 kMaxOps = 1'000'000;

// The field order must match the writer's exactly, because the stream carries no field names.
void readFont(QDataStream& s, PageFont& font)
{
    s >> font.name >> font.size >> font.bold >> font.italic;
}

void readBand(QDataStream& s, PageBand& band)
{
    s >> band.left >> band.centre >> band.right;
    readFont(s, band.font);
    s >> band.colour >> band.distance;
}

} // namespace

// The stream version is fixed to Qt 6.0 so that strings, sizes and colours decode the same way
// they were encoded.
PrintJobReader::PrintJobReader(QIODevice& device)
    : m_stream(&device)
{
    m_stream.setVersion(QDataStream::Qt_6_0);
}

bool PrintJobReader::begin(PageDocument& document)
{
    // The magic is compared as raw bytes of its own length, without the length prefix that `>>`
    // would expect on a QByteArray.
    QByteArray magic(printjob::kMagic.size(), Qt::Uninitialized);
    if (m_stream.readRawData(magic.data(), int(magic.size())) != magic.size() || magic != printjob::kMagic) {
        m_failed = true;
        return false;
    }
    quint32 version = 0;
    m_stream >> version;
    // Version 0 and any version newer than kVersion are refused.
    if (m_stream.status() != QDataStream::Ok || version == 0 || version > printjob::kVersion) {
        m_failed = true;
        return false;
    }
    // Pages are cleared before the paper is read, so a failure after this point leaves an empty
    // page list.
    document.pages.clear();
    m_stream >> document.paperSize >> document.margins;
    if (m_stream.status() != QDataStream::Ok || document.paperSize.isEmpty()) {
        m_failed = true;
        return false;
    }
    return true;
}

bool PrintJobReader::readPage(Page& page)
{
    // Once the reader has failed or passed the end mark, it reads nothing further.
    if (m_failed || m_ended)
        return false;
    const auto fail = [this] {
        m_failed = true;
        return false;
    };
    quint8 mark = 0;
    m_stream >> mark;
    if (m_stream.status() != QDataStream::Ok)
        return fail();
    // The end mark returns false without setting m_failed, which is how callers tell a complete
    // file from a damaged one.
    if (mark == printjob::kEndMark) {
        m_ended = true;
        return false;
    }
    if (mark != printjob::kPageMark)
        return fail();
    page = Page();
    readBand(m_stream, page.header);
    readBand(m_stream, page.footer);
    quint32 count = 0;
    m_stream >> count;
    // The count is checked before reserve, so a damaged count cannot trigger a huge allocation.
    if (m_stream.status() != QDataStream::Ok || count > kMaxOps)
        return fail();
    page.ops.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint8 kind = 0;
        m_stream >> kind;
        switch (printjob::OpKind(kind)) {
        case printjob::OpKind::Picture: {
            PicturePageOp p;
            m_stream >> p.file >> p.box >> p.tag >> p.quality >> p.data;
            // A picture without bytes is an empty place: nothing is read from outside the job.
            if (p.data.isEmpty())
                p.file.clear();
            page.ops.emplace_back(std::move(p));
            break;
        }
        case printjob::OpKind::Text: {
            TextPageOp t;
            m_stream >> t.at >> t.text;
            readFont(m_stream, t.font);
            m_stream >> t.colour;
            page.ops.emplace_back(std::move(t));
            break;
        }
        case printjob::OpKind::Line: {
            LinePageOp l;
            m_stream >> l.from >> l.to;
            page.ops.emplace_back(l);
            break;
        }
        case printjob::OpKind::Rectangle: {
            RectanglePageOp r;
            m_stream >> r.from >> r.to;
            page.ops.emplace_back(r);
            break;
        }
        default:
            // An unknown kind byte fails at once, because the length of its fields is unknown and
            // the rest of the stream could not be read.
            return fail();
        }
        // A stream that ends inside an operation leaves a non-Ok status, so a truncated page fails
        // instead of being returned half-filled.
        if (m_stream.status() != QDataStream::Ok)
            return fail();
    }
    return true;
}

namespace {

// A device, a FIFO or a folder in the place of a job file is refused without waiting.
bool openJobFile(const QString& path, QFile& file)
{
    // The size cap passed here is PrintJobReader::kMaxFileBytes.
    return platform::openOutsideFile(NativePath(path), file, nullptr,
                                     platform::OutsideFileLimits{PrintJobReader::kMaxFileBytes});
}

} // namespace

bool PrintJobReader::ReadFile(const QString& path, PageDocument& document)
{
    QFile file;
    if (!openJobFile(path, file))
        return false;
    PrintJobReader reader(file);
    if (!reader.begin(document))
        return false;
    Page page;
    // readPage resets `page` before filling it, so the moved-from object can be reused.
    while (reader.readPage(page))
        document.pages.push_back(std::move(page));
    // The result is true only when the loop ended on the end mark; a damaged or truncated page
    // makes it false.
    return !reader.failed();
}

PrintJobResult PrintJobReader::PrintFile(const QString& path, PrintSink& sink)
{
    if (path.isEmpty())
        return PrintJobResult::Unreadable;
    QFile file;
    if (!openJobFile(path, file))
        return PrintJobResult::Unreadable;
    PageDocument document;
    Page page;
    {
        // The check: every page readable up to the end mark.
        PrintJobReader check(file);
        if (!check.begin(document))
            return PrintJobResult::Unreadable;
        // Every page is read into the same object and thrown away, so the check never holds more
        // than one page.
        while (check.readPage(page)) {
        }
        if (check.failed())
            return PrintJobResult::Unreadable;
    }
    // A fresh reader is needed after the seek, because the check reader has passed the end mark
    // and keeps that state.
    if (!file.seek(0))
        return PrintJobResult::Unreadable;
    PrintJobReader reader(file);
    if (!reader.begin(document))
        return PrintJobResult::Unreadable;
    // The sink always receives a document with a single page slot; each page read is moved into
    // slot 0 and printed as index 0.
    document.pages.resize(1);
    if (!reader.readPage(page))
        return reader.failed() ? PrintJobResult::Unreadable : PrintJobResult::Printed; // a job of no pages
    if (!sink.StartJob(document))
        return PrintJobResult::PrinterFailed;
    bool ok = true;
    do {
        document.pages[0] = std::move(page);
        ok = sink.PrintPage(document, 0);
    } while (ok && reader.readPage(page));
    // EndJob runs in every case once the job has started. A read failure during this second pass
    // is reported as PrinterFailed, because pages may already have been sent.
    ok = sink.EndJob() && ok && !reader.failed();
    return ok ? PrintJobResult::Printed : PrintJobResult::PrinterFailed;
}

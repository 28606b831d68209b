/*
 * Writes a print job as one QDataStream. begin() writes the raw magic, the version, the paper size
 * and the margins. Each writePage() call then adds a page mark, the header and footer bands, the
 * op count and one tagged record per op, and finish() writes the end mark. Every call returns the
 * stream's status, which stays failed once a write has failed.
 */
#include "printing/PrintJobWriter.h"

#include "common/PageDocument.h"
#include "common/PagePainter.h"
#include "printing/PrintJobFormat.h"

namespace {

void writeFont(QDataStream& s, const PageFont& font)
{
    // The field order here is the file format: a reader must take name, size, bold and italic in
    // this order.
    s << font.name << font.size << font.bold << font.italic;
}

void writeBand(QDataStream& s, const PageBand& band)
{
    s << band.left << band.centre << band.right;
    writeFont(s, band.font);
    s << band.colour << band.distance;
}

} // namespace

PrintJobWriter::PrintJobWriter(QIODevice& device)
    : m_stream(&device)
{
    // Fixing the version pins how sizes, margins, colours and strings are encoded, so the bytes do
    // not depend on the running Qt.
    m_stream.setVersion(QDataStream::Qt_6_0);
}

bool PrintJobWriter::begin(const PageDocument& document)
{
    // writeRawData is used rather than operator<<, so no length prefix is written before the
    // magic.
    m_stream.writeRawData(printjob::kMagic.constData(), int(printjob::kMagic.size()));
    m_stream << printjob::kVersion << document.paperSize << document.margins;
    return m_stream.status() == QDataStream::Ok;
}

bool PrintJobWriter::writePage(const Page& page)
{
    // The page's pictures, decoded and encoded side by side.
    std::vector<QByteArray> encoded;
    // Gives one slot per picture op before decoding starts, so the callback only assigns into
    // slots that already exist and the vector never grows while it runs.
    for (const PageOp& op : page.ops)
        encoded.resize(encoded.size() + (std::holds_alternative<PicturePageOp>(op) ? 1 : 0));
    const std::vector<QString> problems = PagePainter::ForEachOutputPicture(
        page, printjob::kPictureDpi, printjob::kPictureDpi, [&encoded](size_t i, QImage image) {
            encoded[i] = PagePainter::EncodeJpeg(std::move(image), printjob::kJpegQuality);
        });

    m_stream << printjob::kPageMark;
    writeBand(m_stream, page.header);
    writeBand(m_stream, page.footer);
    m_stream << quint32(page.ops.size());
    size_t picture = 0;
    for (const PageOp& op : page.ops) {
        // picture moves on only at picture ops, so the n-th picture op reads encoded[n] and
        // problems[n].
        if (const auto* p = std::get_if<PicturePageOp>(&op)) {
            // An empty problem text means the picture was read; unshown is called only when it is
            // set and there is a reason.
            if (unshown && !problems[picture].isEmpty())
                unshown(*p, problems[picture]);
            // The embedded picture already has the resolution it prints at.
            m_stream << quint8(printjob::OpKind::Picture) << p->file << p->box << p->tag << 1.0 << encoded[picture++];
        } else if (const auto* t = std::get_if<TextPageOp>(&op)) {
            m_stream << quint8(printjob::OpKind::Text) << t->at << t->text;
            writeFont(m_stream, t->font);
            m_stream << t->colour;
        } else if (const auto* l = std::get_if<LinePageOp>(&op)) {
            m_stream << quint8(printjob::OpKind::Line) << l->from << l->to;
        } else if (const auto* r = std::get_if<RectanglePageOp>(&op)) {
            m_stream << quint8(printjob::OpKind::Rectangle) << r->from << r->to;
        }
    }
    return m_stream.status() == QDataStream::Ok;
}

bool PrintJobWriter::finish()
{
    m_stream << printjob::kEndMark;
    return m_stream.status() == QDataStream::Ok;
}

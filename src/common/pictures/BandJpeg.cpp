// A JPEG coded from the rows a reader hands on as it decodes (JpegRowSink): a drawing of some 250 megapixels is put
// out as a JPEG holding no more of it than a few rows at 24 bits.
#include "common/pictures/PictureChecks.h"

#include <QtGlobal>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace pictures {

// The state of one encode, reached from libjpeg's callbacks through its members' addresses. The callbacks leave by a
// long jump to `stop`, over no object with a destructor: what they fill lives here.
struct JpegRowSink::Encoder {
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    jpeg_compress_struct info{};
    std::jmp_buf stop{};
    bool created = false;
    bool failed = false;
    bool outOfMemory = false;
    bool ended = false;
    int quality = 100;
    QByteArray app1;
    QByteArray out;
    qint64 room = -1;     // the most `out` may grow beyond its first piece (-1: as much as it takes)
    JpegWrite write;      // where each piece goes as it is coded (then `out` holds one piece)
    std::vector<JSAMPLE> line;  // a row at 24 bits
    std::vector<QRgb> colours;  // the colours of an indexed band, on white
    std::vector<JSAMPLE> bytes; // a one-bit band's 256 bytes, each as its eight pixels at 24 bits
};

// Named, not anonymous: the sources of this library are compiled in batches.
namespace bandjpeg {

using Encoder = JpegRowSink::Encoder;

// The first piece of the JPEG, and the least it grows by.
constexpr qsizetype kOutPiece = 1024 * 1024;

Encoder& encoderOf(j_common_ptr info)
{
    return *static_cast<Encoder*>(info->client_data);
}

[[noreturn]] void stopAtError(j_common_ptr info)
{
    Encoder& e = encoderOf(info);
    e.failed = true;
    if (info->err->msg_code == JERR_OUT_OF_MEMORY)
        e.outOfMemory = true;
    std::longjmp(e.stop, 1);
}

void noMessage(j_common_ptr) {}
void noEmit(j_common_ptr, int) {}

// Grows the JPEG by a piece, within its room; false when the memory is not there.
bool grow(Encoder& e)
{
    const qsizetype more = std::max(kOutPiece, e.out.size() / 2);
    if (e.room >= 0 && e.out.size() > 0 && e.out.size() + more - kOutPiece > e.room)
        return false;
    try {
        e.out.resize(e.out.size() + more);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

[[noreturn]] void stopWanting(Encoder& e)
{
    e.failed = e.outOfMemory = true;
    std::longjmp(e.stop, 1);
}

// Hands the first `size` bytes of the piece on to where it goes; stops the encoder when they cannot be.
void handOn(Encoder& e, qsizetype size)
{
    if (size > 0 && !e.write(e.out.constData(), size)) {
        e.failed = true;
        std::longjmp(e.stop, 1);
    }
}

void initDestination(j_compress_ptr info)
{
    Encoder& e = encoderOf(reinterpret_cast<j_common_ptr>(info));
    if (e.out.isEmpty() && !grow(e))
        stopWanting(e);
    e.destination.next_output_byte = reinterpret_cast<JOCTET*>(e.out.data());
    e.destination.free_in_buffer = size_t(e.out.size());
}

boolean emptyOutput(j_compress_ptr info)
{
    Encoder& e = encoderOf(reinterpret_cast<j_common_ptr>(info));
    if (e.write) { // the whole piece written, the piece used again
        handOn(e, e.out.size());
        e.destination.next_output_byte = reinterpret_cast<JOCTET*>(e.out.data());
        e.destination.free_in_buffer = size_t(e.out.size());
        return TRUE;
    }
    const qsizetype written = e.out.size();
    if (!grow(e))
        stopWanting(e);
    e.destination.next_output_byte = reinterpret_cast<JOCTET*>(e.out.data() + written);
    e.destination.free_in_buffer = size_t(e.out.size() - written);
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    Encoder& e = encoderOf(reinterpret_cast<j_common_ptr>(info));
    const qsizetype used = e.out.size() - qsizetype(e.destination.free_in_buffer);
    if (e.write) {
        handOn(e, used);
        e.out.clear();
        return;
    }
    e.out.resize(used);
}

// The encoder made and started for a picture of `size` (nothing here has a destructor: libjpeg may leave by a jump).
bool start(Encoder& e, int width, int height, int dotsPerMeterX, int dotsPerMeterY)
{
    if (setjmp(e.stop) != 0)
        return false;
    e.info.err = jpeg_std_error(&e.errors);
    e.errors.error_exit = stopAtError;
    e.errors.output_message = noMessage;
    e.errors.emit_message = noEmit;
    e.info.client_data = &e;
    jpeg_create_compress(&e.info);
    e.created = true;
    e.destination.init_destination = initDestination;
    e.destination.empty_output_buffer = emptyOutput;
    e.destination.term_destination = termDestination;
    e.info.dest = &e.destination;
    e.info.image_width = JDIMENSION(width);
    e.info.image_height = JDIMENSION(height);
    e.info.input_components = 3;
    e.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, e.quality, TRUE);
    // Coded as the rows come: no pass over the whole picture for its tables, no progression.
    e.info.optimize_coding = FALSE;
    if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
        e.info.density_unit = 1; // dots an inch
        e.info.X_density = UINT16(qBound(1, qRound(dotsPerMeterX * 0.0254), 65535));
        e.info.Y_density = UINT16(qBound(1, qRound(dotsPerMeterY * 0.0254), 65535));
    }
    jpeg_start_compress(&e.info, TRUE);
    if (!e.app1.isEmpty() && e.app1.size() <= 65533)
        jpeg_write_marker(&e.info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(e.app1.constData()),
                          unsigned(e.app1.size()));
    return true;
}

bool writeLine(Encoder& e)
{
    if (setjmp(e.stop) != 0)
        return false;
    JSAMPROW row = e.line.data();
    jpeg_write_scanlines(&e.info, &row, 1);
    return true;
}

bool finish(Encoder& e)
{
    if (setjmp(e.stop) != 0)
        return false;
    jpeg_finish_compress(&e.info);
    return true;
}

// A colour on white.
inline void onWhite(QRgb c, JSAMPLE* out)
{
    const int a = qAlpha(c);
    if (a == 255) {
        out[0] = JSAMPLE(qRed(c));
        out[1] = JSAMPLE(qGreen(c));
        out[2] = JSAMPLE(qBlue(c));
        return;
    }
    const int white = 255 * (255 - a);
    out[0] = JSAMPLE((qRed(c) * a + white + 127) / 255);
    out[1] = JSAMPLE((qGreen(c) * a + white + 127) / 255);
    out[2] = JSAMPLE((qBlue(c) * a + white + 127) / 255);
}

// Whether rows of `format` are put at 24 bits here, without Qt's conversion.
bool takenAsItIs(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888: return true;
    default: return false;
    }
}

// The 256 bytes of a one-bit row (most significant bit first), each as its eight pixels at 24 bits on white.
void expandBytes(const std::vector<QRgb>& colours, std::vector<JSAMPLE>& bytes)
{
    bytes.resize(256 * 24);
    JSAMPLE two[2][3];
    onWhite(colours[0], two[0]);
    onWhite(colours[1], two[1]);
    for (int b = 0; b < 256; ++b)
        for (int bit = 0; bit < 8; ++bit)
            std::memcpy(&bytes[size_t(b) * 24 + size_t(bit) * 3], two[(b >> (7 - bit)) & 1], 3);
}

// The row `in` of `width` pixels in `format` at 24 bits on white into `out` (`bytes` a one-bit row's, expandBytes).
void toRgb(const uchar* in, QImage::Format format, const std::vector<QRgb>& colours,
           const std::vector<JSAMPLE>& bytes, int width, JSAMPLE* out)
{
    switch (format) {
    case QImage::Format_Mono: {
        const int whole = width / 8;
        for (int i = 0; i < whole; ++i, out += 24)
            std::memcpy(out, &bytes[size_t(in[i]) * 24], 24);
        for (int x = whole * 8; x < width; ++x, out += 3)
            onWhite(colours[(in[x >> 3] >> (7 - (x & 7))) & 1], out);
        break;
    }
    case QImage::Format_MonoLSB:
        for (int x = 0; x < width; ++x, out += 3)
            onWhite(colours[(in[x >> 3] >> (x & 7)) & 1], out);
        break;
    case QImage::Format_Indexed8:
        for (int x = 0; x < width; ++x, out += 3)
            onWhite(colours[in[x]], out);
        break;
    case QImage::Format_Grayscale8:
        for (int x = 0; x < width; ++x, out += 3)
            out[0] = out[1] = out[2] = in[x];
        break;
    case QImage::Format_RGB888: std::memcpy(out, in, size_t(width) * 3); break;
    case QImage::Format_ARGB32_Premultiplied: {
        const auto* p = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < width; ++x, out += 3) {
            const int white = 255 - qAlpha(p[x]);
            out[0] = JSAMPLE(qMin(255, qRed(p[x]) + white));
            out[1] = JSAMPLE(qMin(255, qGreen(p[x]) + white));
            out[2] = JSAMPLE(qMin(255, qBlue(p[x]) + white));
        }
        break;
    }
    case QImage::Format_ARGB32: {
        const auto* p = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < width; ++x, out += 3)
            onWhite(p[x], out);
        break;
    }
    default: { // RGB32
        const auto* p = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = JSAMPLE(qRed(p[x]));
            out[1] = JSAMPLE(qGreen(p[x]));
            out[2] = JSAMPLE(qBlue(p[x]));
        }
        break;
    }
    }
}

} // namespace bandjpeg

JpegRowSink::JpegRowSink(int quality, QByteArray app1, JpegWrite write) : m(std::make_unique<Encoder>())
{
    m->quality = quality;
    m->app1 = std::move(app1);
    m->write = std::move(write);
}

void JpegRowSink::allow(qint64 bytes)
{
    m->room = std::max<qint64>(0, bytes);
}

JpegRowSink::~JpegRowSink()
{
    if (m->created)
        jpeg_destroy_compress(&m->info);
}

qint64 JpegRowSink::need(const QSize& size) const
{
    // A row at 24 bits, the encoder's rows of its blocks (16 of each of three components, and their copies
    // subsampled), and the first piece of the JPEG (the only one where it is handed on as it is coded).
    return qint64(size.width()) * 3 * 40 + bandjpeg::kOutPiece + 256 * 1024;
}

bool JpegRowSink::begin(const QSize& size, int dotsPerMeterX, int dotsPerMeterY)
{
    if (size.isEmpty() || size.width() > JPEG_MAX_DIMENSION || size.height() > JPEG_MAX_DIMENSION) {
        m->failed = true;
        return false;
    }
    try {
        m->line.resize(size_t(size.width()) * 3);
    } catch (const std::bad_alloc&) {
        m->failed = m->outOfMemory = true;
        return false;
    }
    return bandjpeg::start(*m, size.width(), size.height(), dotsPerMeterX, dotsPerMeterY);
}

bool JpegRowSink::take(const QImage& band, int first, int count)
{
    using namespace bandjpeg;
    if (m->failed || !m->created)
        return false;
    const int width = band.width();
    if (size_t(width) * 3 != m->line.size()) {
        m->failed = true;
        return false;
    }
    const bool indexed = band.format() == QImage::Format_Mono || band.format() == QImage::Format_MonoLSB
        || band.format() == QImage::Format_Indexed8;
    if (indexed) {
        const QList<QRgb> table = band.colorTable();
        m->colours.assign(256, qRgb(0, 0, 0));
        for (qsizetype i = 0; i < table.size() && i < 256; ++i)
            m->colours[size_t(i)] = table[i];
        if (band.format() == QImage::Format_Mono)
            expandBytes(m->colours, m->bytes);
    }
    for (int y = first; y < first + count; ++y) {
        if (takenAsItIs(band.format())) {
            toRgb(band.constScanLine(y), band.format(), m->colours, m->bytes, width, m->line.data());
        } else {
            // A row of another format through Qt's conversion, a row at a time (in this thread).
            const QImage row = band.copy(0, y, width, 1).convertToFormat(QImage::Format_ARGB32);
            if (row.isNull()) {
                m->failed = m->outOfMemory = true;
                return false;
            }
            toRgb(row.constScanLine(0), QImage::Format_ARGB32, m->colours, m->bytes, width, m->line.data());
        }
        if (!writeLine(*m))
            return false;
    }
    return true;
}

bool JpegRowSink::end()
{
    if (m->failed || !m->created || !bandjpeg::finish(*m))
        return false;
    m->ended = true;
    return true;
}

QByteArray JpegRowSink::jpeg() const
{
    return m->ended ? m->out : QByteArray();
}

bool JpegRowSink::ranOutOfMemory() const
{
    return m->outOfMemory;
}

} // namespace pictures

// A JPEG's structure: the walk of its markers fed in pieces (JpegStructure), and the walk of a whole file.
#include "common/pictures/PictureChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using pictures::readPart;

namespace {

// The frame headers: SOF0 to SOF15 but for DHT (C4), JPG (C8) and DAC (CC).
bool isFrameHeader(unsigned char code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Where the entropy-coded data in [p, end) ends: the first 0xFF that is neither a stuffed byte (0xFF 0x00) nor a
// restart marker (0xFF 0xD0 to 0xD7); an 0xFF that is the last byte (its next byte comes with the next piece); `end`
// when there is none. Sixteen bytes at a time where the processor has the instructions: a camera's data holds 0xFF
// bytes every few hundred bytes, nearly all of them stuffed, and looking at each would cost more than the read.
const unsigned char* markerIn(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i ff = _mm_set1_epi8(char(0xFF));
    const __m128i zero = _mm_setzero_si128();
    const __m128i restartBits = _mm_set1_epi8(char(0xF8));
    const __m128i restart = _mm_set1_epi8(char(0xD0));
    while (end - p > 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i inside =
            _mm_or_si128(_mm_cmpeq_epi8(next, zero), _mm_cmpeq_epi8(_mm_and_si128(next, restartBits), restart));
        const unsigned markers = unsigned(_mm_movemask_epi8(_mm_andnot_si128(inside, _mm_cmpeq_epi8(bytes, ff))));
        if (markers != 0)
            return p + __builtin_ctz(markers);
        p += 16;
    }
#endif
    while (p < end) {
        p = static_cast<const unsigned char*>(std::memchr(p, 0xFF, size_t(end - p)));
        if (!p)
            return end;
        if (p + 1 == end || (p[1] != 0x00 && (p[1] & 0xF8) != 0xD0))
            return p;
        ++p;
    }
    return end;
}

// The arithmetic-coded frame headers: SOF9 to SOF11 and SOF13 to SOF15.
bool isArithmetic(unsigned char code)
{
    return code >= 0xC9 && code <= 0xCF && code != 0xCC;
}

} // namespace

bool IsJpegContent(const QByteArray& head)
{
    return head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

// ---- JpegStructure -----------------------------------------------------------------------------------------------

void JpegStructure::marker(unsigned char code)
{
    if (code == 0xFF) { // a fill byte before the code
        m_state = State::MarkerCode;
    } else if (code == 0xD9) {
        m_state = m_scan && m_coded >= leastCodedBytes() ? State::End : State::Broken;
    } else if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) {
        m_state = State::Marker; // a marker without a segment
    } else if (code < 0xC0 || code == 0xD8) {
        m_state = State::Broken; // a reserved code, or a second start of image
    } else if (code == 0xDA && !m_frame) {
        m_state = State::Broken; // a scan before the frame header
    } else {
        if (isFrameHeader(code) && !m_frame)
            m_frameCode = code;
        m_frame = m_frame || isFrameHeader(code);
        m_scan = m_scan || code == 0xDA;
        m_code = code;
        m_state = State::LengthHigh;
    }
}

void JpegStructure::feed(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    // After a segment: the scan's entropy-coded data, or the next marker.
    const auto segmentDone = [this] {
        if (m_code == m_frameCode && !m_frameRead)
            m_frameRead = true;
        m_state = m_code == 0xDA ? State::Entropy : State::Marker;
    };
    // The frame header's fields: precision, height, width, components, and three bytes for each.
    constexpr qsizetype kFrameHeaderBytes = 6 + 3 * 255;
    while (p < end) {
        switch (m_state) {
        case State::End:
        case State::Broken: return;
        case State::Start: m_state = *p++ == 0xFF ? State::StartMarker : State::Broken; break;
        case State::StartMarker: m_state = *p++ == 0xD8 ? State::Marker : State::Broken; break;
        case State::Marker: m_state = *p++ == 0xFF ? State::MarkerCode : State::Broken; break;
        case State::MarkerCode: marker(*p++); break;
        case State::LengthHigh:
            m_remaining = qint64(*p++) << 8;
            m_state = State::LengthLow;
            break;
        case State::LengthLow:
            m_remaining = (m_remaining | *p++) - 2; // the length counts its own two bytes
            if (m_remaining < 0)
                m_state = State::Broken;
            else if (m_remaining == 0)
                segmentDone();
            else
                m_state = State::Skip;
            break;
        case State::Skip: {
            const qint64 n = std::min<qint64>(m_remaining, end - p);
            if (m_code == m_frameCode && !m_frameRead && m_frameHeader.size() < kFrameHeaderBytes)
                m_frameHeader.append(reinterpret_cast<const char*>(p),
                                     std::min<qint64>(n, kFrameHeaderBytes - m_frameHeader.size()));
            p += n;
            m_remaining -= n;
            if (m_remaining == 0)
                segmentDone();
            break;
        }
        case State::Entropy: {
            const unsigned char* const from = p;
            p = markerIn(p, end);
            m_coded += p - from;
            if (p < end) {
                ++p;
                m_state = State::EntropyMarker;
            }
            break;
        }
        case State::EntropyMarker: {
            const unsigned char code = *p++;
            if (code == 0x00 || (code >= 0xD0 && code <= 0xD7))
                m_state = State::Entropy; // a stuffed 0xFF, or a restart marker inside the scan
            else
                marker(code);
            break;
        }
        }
    }
}

qint64 JpegStructure::leastCodedBytes() const
{
    const auto* h = reinterpret_cast<const unsigned char*>(m_frameHeader.constData());
    if (!m_frameRead || m_frameHeader.size() < 6)
        return 0;
    const qint64 height = (qint64(h[1]) << 8) | h[2];
    const qint64 width = (qint64(h[3]) << 8) | h[4];
    const int components = std::min<int>(h[5], int(m_frameHeader.size() - 6) / 3);
    int hMax = 0;
    int vMax = 0;
    for (int i = 0; i < components; ++i) {
        hMax = std::max(hMax, h[6 + 3 * i + 1] >> 4);
        vMax = std::max(vMax, h[6 + 3 * i + 1] & 0x0F);
    }
    if (height == 0 || width == 0 || hMax == 0 || vMax == 0)
        return 0;
    // The component of the most blocks: sampled as often as any other, it has the picture's size.
    const qint64 blocks = ((width + 7) / 8) * ((height + 7) / 8);
    // Arithmetic coding has no least cost of a block: once its coder has learnt a run of likely decisions it spends
    // nothing on them, and the zero bytes it would end with are left out (libjpeg codes a flat picture of any size in
    // the same 5 to 8 bytes of scan). No count of bytes tells a sound flat picture from a file that claims more than
    // it holds: such a file is bounded by the memory its decode needs instead (jpegDecoderNeed), and its decoder
    // meets what is missing.
    if (isArithmetic(m_frameCode))
        return 0;
    return (blocks + 7) / 8;
}

namespace pictures {

QByteArray& threadReadBlock()
{
    // One buffer per thread for all its files: a buffer of this size made and let go per file would be mapped and
    // unmapped by the allocator every time, which costs more than the read itself when other threads run.
    thread_local QByteArray block(kReadBlock, Qt::Uninitialized);
    return block;
}

int walkJpeg(JpegStructure& jpeg, const ReadNext& read, const UseBytes& use)
{
    QByteArray& block = threadReadBlock();
    for (;;) {
        if (!use && jpeg.decided())
            return 0;
        const ssize_t n = read(block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (!jpeg.decided())
            jpeg.feed(block.constData(), n);
        if (use)
            if (const int error = use(block.constData(), n))
                return error;
    }
}

ReadNext readFromStart(const PictureFile& file)
{
    return [fd = file.descriptor(), fault = file.readFault(), at = qint64(0)](char* data, size_t size) mutable {
        const ssize_t n = readPart(fd, data, size, at, fault);
        at += std::max<ssize_t>(n, 0);
        return n;
    };
}

int walkWholeJpeg(const PictureFile& file, JpegStructure& jpeg)
{
    return walkJpeg(jpeg, readFromStart(file), {});
}

} // namespace pictures

#include "common/PictureFileCheck.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The piece read at a time: large enough to keep the system calls few, small enough to stay in the cache while it is
// walked and written.
constexpr qsizetype kReadBlock = 256 * 1024;

ReadFault& installedFault()
{
    static ReadFault fault;
    return fault;
}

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

} // namespace

QString ReadFailureReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return kSourceNotFoundText;
    case EACCES:
    case EPERM: return kSourceDeniedText;
    default:
        return QStringLiteral("ファイルを読み込めません。(") + QString::fromLocal8Bit(std::strerror(error))
            + QLatin1Char(')');
    }
}

bool IsJpegContent(const QByteArray& head)
{
    return head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

bool KeepsContent(const QByteArray& head, const QString& fileName)
{
    if (IsJpegContent(head))
        return true;
    const QString extension = GetFileExtension(fileName).toUpper();
    if (extension != QLatin1String("JPG") && extension != QLatin1String("JPEG") && extension != QLatin1String("JPE"))
        return false;
    static const QByteArray otherImages[] = {QByteArray("BM"), QByteArray("\x89PNG"), QByteArray("II*\0", 4),
                                             QByteArray("MM\0*", 4), QByteArray("GIF8")};
    for (const QByteArray& magic : otherImages)
        if (head.startsWith(magic))
            return false;
    return !(head.startsWith("RIFF") && head.mid(8, 4) == "WEBP");
}

bool KeepsContent(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && KeepsContent(f.read(12), path);
}

// ---- JpegStructure -----------------------------------------------------------------------------------------------

void JpegStructure::marker(unsigned char code)
{
    if (code == 0xFF) { // a fill byte before the code
        m_state = State::MarkerCode;
    } else if (code == 0xD9) {
        m_state = m_scan ? State::End : State::Broken;
    } else if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) {
        m_state = State::Marker; // a marker without a segment
    } else if (code < 0xC0 || code == 0xD8) {
        m_state = State::Broken; // a reserved code, or a second start of image
    } else if (code == 0xDA && !m_frame) {
        m_state = State::Broken; // a scan before the frame header
    } else {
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
    const auto segmentDone = [this] { m_state = m_code == 0xDA ? State::Entropy : State::Marker; };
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
            p += n;
            m_remaining -= n;
            if (m_remaining == 0)
                segmentDone();
            break;
        }
        case State::Entropy:
            p = markerIn(p, end);
            if (p < end) {
                ++p;
                m_state = State::EntropyMarker;
            }
            break;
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

// ---- PictureFile -------------------------------------------------------------------------------------------------

PictureFile::PictureFile(const QString& storedPath)
{
    m_path = storedPath;
    m_path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_error = ReadFaultFor(m_path);
    if (m_error != 0)
        return;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT) {
        m_path = NativePath(storedPath);
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    }
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    struct stat st {};
    const bool stated = ::fstat(m_fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        // A folder or a device where the file belongs is no picture file.
        m_error = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close();
        return;
    }
    m_size = st.st_size;
    char head[12] = {};
    const ssize_t got = ::pread(m_fd, head, sizeof head, 0);
    m_keep = KeepsContent(QByteArray(head, int(std::max<ssize_t>(got, 0))), m_path);
}

PictureFile::~PictureFile()
{
    close();
}

int PictureFile::take()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void PictureFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int WalkJpegFile(int fd, JpegStructure& jpeg, const std::function<int(const char* data, qsizetype size)>& use)
{
    // One buffer per thread for all its files: a buffer of this size made and let go per file would be mapped and
    // unmapped by the allocator every time, which costs more than the read itself when other threads run.
    thread_local QByteArray block(kReadBlock, Qt::Uninitialized);
    for (;;) {
        if (!use && jpeg.decided())
            return 0;
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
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

QString PictureFileProblem(const QString& path)
{
    PictureFile file(path);
    if (!file.isOpen())
        return ReadFailureReason(file.error());
    if (!file.keepsContent())
        return QString();
    const int fd = file.take();
    JpegStructure jpeg;
    const int error = WalkJpegFile(fd, jpeg);
    ::close(fd);
    if (error != 0)
        return ReadFailureReason(error);
    return jpeg.whole() ? QString() : kDamagedPictureText;
}

// ---- Test seam ---------------------------------------------------------------------------------------------------

void setReadFault(ReadFault fault)
{
    installedFault() = std::move(fault);
}

int ReadFaultFor(const QString& path)
{
    const ReadFault& fault = installedFault();
    return fault ? fault(path) : 0;
}

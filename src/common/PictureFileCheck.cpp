#include "common/PictureFileCheck.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "common/TiffG4.h"
#include "platform/OutsideFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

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

// A JPEG no larger than this is walked whole by the check: it costs a read or two, as its ends would.
constexpr qint64 kWalkedWhole = 256 * 1024;
// The head read at once for the walk of a JPEG's segments (a camera's Exif segment with its thumbnail fits), and the
// tail looked into for its end marker.
constexpr qint64 kHeadBlock = 64 * 1024;
constexpr qint64 kTailBlock = 16 * 1024;
// How far from the file's end an end marker is looked for behind a camera's trailer (the tail read again four
// times larger each time), and how much of the scan before it must read as entropy-coded data for it to count.
constexpr qint64 kTrailerReach = 1024 * 1024;
constexpr qint64 kScanBeforeItsEnd = 4096;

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
    // Arithmetic coding (SOF9 to SOF11, SOF13 to SOF15) may code a block in less than a bit.
    const bool arithmetic = m_frameCode >= 0xC9 && m_frameCode != 0xCC;
    if (!m_frameRead || arithmetic || m_frameHeader.size() < 6)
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
    return (blocks + 7) / 8;
}

// ---- PictureFile -------------------------------------------------------------------------------------------------

namespace {

// What stands at `path` when it is no regular file, in the user's words ("" when it cannot be told).
QString kindAt(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("フォルダ");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("ソケット");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("デバイス");
    return QString();
}

} // namespace

QString AlbumFilesFolderOfPicture(const QString& path)
{
    const QString files = QDir::cleanPath(QFileInfo(path).absolutePath() + QStringLiteral("/.."));
    return files == QStringLiteral("/") ? QString() : files;
}

PictureFile::PictureFile(const QString& storedPath)
{
    m_path = storedPath;
    m_path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_readFault = ReadFaultOf(m_path);
    if (m_readFault.error != 0 && m_readFault.after <= 0) {
        m_error = m_readFault.error;
        return;
    }
    // A link at the file's name is not followed at first: it is followed only while it stays in the album.
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    m_fd = platform::openRegularFile(m_path, true, &refusal, &m_error, &m_size);
    if (m_fd < 0 && m_error == ENOENT) {
        m_path = NativePath(storedPath);
        m_fd = platform::openRegularFile(m_path, true, &refusal, &m_error, &m_size);
    }
    if (m_fd < 0 && refusal == platform::OutsideFileRefusal::Link) {
        // ELOOP stays for a link out of the album.
        const QString files = AlbumFilesFolderOfPicture(m_path);
        if (files.isEmpty())
            return;
        m_fd = platform::openRegularFileWithin(m_path, files, &refusal, &m_error, &m_size);
    }
    if (m_fd < 0) {
        if (refusal == platform::OutsideFileRefusal::NotRegular)
            m_kind = kindAt(m_path);
        return;
    }
    char head[12] = {};
    const ssize_t got = ::pread(m_fd, head, sizeof head, 0);
    m_keep = KeepsContent(QByteArray(head, int(std::max<ssize_t>(got, 0))), m_path);
}

QString PictureFile::reason() const
{
    if (isOpen())
        return QString();
    switch (m_error) {
    case ELOOP: return kLeadsOutOfAlbumText;
    case EISDIR:
    case ENODEV:
        return platform::outsideFileRefusalText(platform::OutsideFileRefusal::NotRegular)
            + (m_kind.isEmpty() ? QString() : QLatin1Char('(') + m_kind + QLatin1Char(')'));
    default: return ReadFailureReason(m_error);
    }
}

void PictureFile::willBeChecked() const
{
    if (m_fd < 0)
        return;
    if (m_keep && m_size > kWalkedWhole) {
        ::posix_fadvise(m_fd, 0, kHeadBlock, POSIX_FADV_WILLNEED);
        // The tail as far as a camera's trailer is first looked behind (endMarkerIn's second round).
        ::posix_fadvise(m_fd, std::max(kHeadBlock, m_size - 4 * kTailBlock), 4 * kTailBlock, POSIX_FADV_WILLNEED);
    } else {
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_WILLNEED);
    }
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

namespace {

// WalkJpegFile with the reads of `read` (the bytes read into the buffer given, 0 at the end, or -1 with errno set).
int walkJpeg(JpegStructure& jpeg, const std::function<ssize_t(char* data, size_t size)>& read,
             const std::function<int(const char* data, qsizetype size)>& use)
{
    // One buffer per thread for all its files: a buffer of this size made and let go per file would be mapped and
    // unmapped by the allocator every time, which costs more than the read itself when other threads run.
    thread_local QByteArray block(kReadBlock, Qt::Uninitialized);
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

// Reads up to `size` bytes of `fd` at `offset` into `data`, as `fault` lets the file's reads go: its error once the
// reads reach `fault.after` bytes. The bytes read, or -1 with errno set.
ssize_t readPart(int fd, char* data, size_t size, qint64 offset, const ReadFaultAt& fault)
{
    if (fault.error != 0) {
        if (offset >= fault.after) {
            errno = fault.error;
            return -1;
        }
        size = size_t(std::min<qint64>(qint64(size), fault.after - offset));
    }
    return ::pread(fd, data, size, off_t(offset));
}

// The walk of the open JPEG `file` from its start through its end marker (or to its end); the descriptor's position
// is left where it was. 0, or the error number of the read that failed.
int walkWholeJpeg(const PictureFile& file, JpegStructure& jpeg)
{
    qint64 at = 0;
    return walkJpeg(jpeg,
                    [&file, &at](char* data, size_t size) {
                        const ssize_t n = readPart(file.descriptor(), data, size, at, file.readFault());
                        at += std::max<ssize_t>(n, 0);
                        return n;
                    },
                    {});
}

} // namespace

int WalkJpegFile(int fd, JpegStructure& jpeg, const std::function<int(const char* data, qsizetype size)>& use,
                 const ReadFaultAt& fault)
{
    return walkJpeg(
        jpeg, [fd, &fault](char* data, size_t size) { return ssize_t(ReadOn(fd, data, qint64(size), fault)); }, use);
}

qint64 ReadOn(int fd, char* data, qint64 size, const ReadFaultAt& fault)
{
    if (fault.error == 0)
        return ::read(fd, data, size_t(size));
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return -1;
    const ssize_t n = readPart(fd, data, size_t(size), at, fault);
    if (n > 0 && ::lseek(fd, at + n, SEEK_SET) < 0)
        return -1;
    return n;
}

int ReadWholeFile(int fd, qint64 size, QByteArray& bytes, const ReadFaultAt& fault)
{
    bytes.resize(qsizetype(std::max<qint64>(size, 0)));
    qint64 have = 0;
    for (;;) {
        if (have == bytes.size()) // a file that grew since it was looked at is read to its end
            bytes.resize(qsizetype(have + kReadBlock));
        const ssize_t n = readPart(fd, bytes.data() + have, size_t(bytes.size() - have), have, fault);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            bytes.clear();
            return error;
        }
        if (n == 0)
            break;
        have += n;
    }
    bytes.resize(qsizetype(have));
    return 0;
}

namespace {

enum class Verdict { Whole, Broken, Undecided };

// Reads `size` bytes at `offset` of `fd` (fewer at the file's end), its reads failing as `fault` says; false on a
// read error, with `error` set.
bool readAt(int fd, qint64 offset, qint64 size, const ReadFaultAt& fault, QByteArray& bytes, int& error)
{
    bytes.resize(qsizetype(size));
    qint64 have = 0;
    while (have < size) {
        const ssize_t n = readPart(fd, bytes.data() + have, size_t(size - have), offset + have, fault);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0)
            break;
        have += n;
    }
    bytes.resize(qsizetype(have));
    return true;
}

// Whether `bytes` (the last part of a JPEG from somewhere in its last scan, or from the scan's start when
// `fromScan`) hold its end marker: an 0xFF 0xD9 behind which the bytes read as the end of a scan, entropy-coded
// data (stuffed bytes, restart markers, fill bytes before the marker) for kScanBeforeItsEnd bytes or back to the
// scan's start. An 0xFF 0xD9 cannot stand inside a scan, and the bytes of a trailer are not entropy-coded data: in
// random bytes an 0xFF followed by a byte a scan cannot hold comes every 270 bytes or so.
bool endMarkerIn(const QByteArray& bytes, bool fromScan)
{
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    // Every 0xFF from the last backwards (the system's search, many bytes at a time): those followed by 0xD9.
    for (size_t before = size_t(bytes.size()); before > 0;) {
        const auto* const ff = static_cast<const unsigned char*>(::memrchr(begin, 0xFF, before));
        if (!ff)
            return false;
        before = size_t(ff - begin);
        if (ff + 1 == begin + bytes.size() || ff[1] != 0xD9)
            continue;
        const qsizetype at = ff - begin;
        if (at < kScanBeforeItsEnd && !fromScan)
            return false; // too little of the scan before it to tell; a longer tail may
        const unsigned char* p = markerIn(begin + std::max<qsizetype>(0, at - kScanBeforeItsEnd), ff);
        while (p < ff && *p == 0xFF) // fill bytes before the end marker
            ++p;
        if (p == ff)
            return true;
    }
    return false;
}

// A JPEG by its ends: its segments from the start of image up to the scan walked by their lengths (a file cut inside
// them ends before a segment does), then the end marker looked for in the tail, behind nothing but padding (0x00
// or 0xFF), or before a camera's trailer (endMarkerIn, the tail read further back up to kTrailerReach). Undecided
// when none is found there (a cut in the scan, a long trailer): the whole walk decides.
Verdict jpegByItsEnds(int fd, qint64 size, const ReadFaultAt& fault, int& error)
{
    QByteArray head;
    if (!readAt(fd, 0, std::min(size, kHeadBlock), fault, head, error))
        return Verdict::Undecided;
    // The byte at `at`, read from the head or, beyond it, from the file; -1 past the end.
    QByteArray far;
    qint64 farAt = -1;
    const auto byteAt = [&](qint64 at) -> int {
        if (at >= size)
            return -1;
        if (at < head.size())
            return uchar(head[qsizetype(at)]);
        if (farAt < 0 || at < farAt || at >= farAt + far.size()) {
            if (!readAt(fd, at, std::min<qint64>(4096, size - at), fault, far, error) || far.isEmpty())
                return -1;
            farAt = at;
        }
        return uchar(far[qsizetype(at - farAt)]);
    };
    if (byteAt(0) != 0xFF || byteAt(1) != 0xD8)
        return Verdict::Broken;
    qint64 at = 2;
    bool frame = false;
    qint64 scanData = -1;
    while (scanData < 0) {
        if (byteAt(at) != 0xFF)
            return error ? Verdict::Undecided : Verdict::Broken;
        int code = byteAt(at + 1);
        while (code == 0xFF) // fill bytes before the code
            code = byteAt(++at + 1);
        if (code < 0)
            return error ? Verdict::Undecided : Verdict::Broken;
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) {
            at += 2; // a marker without a segment
            continue;
        }
        if (code < 0xC0 || code == 0xD8 || code == 0xD9 || (code == 0xDA && !frame))
            return Verdict::Broken; // a reserved code, a second start, an end before a scan, a scan before a frame
        const int high = byteAt(at + 2);
        const int low = byteAt(at + 3);
        if (high < 0 || low < 0)
            return error ? Verdict::Undecided : Verdict::Broken;
        const qint64 length = (qint64(high) << 8) | low;
        if (length < 2)
            return Verdict::Broken;
        frame = frame || isFrameHeader(uchar(code));
        const qint64 next = at + 2 + length;
        if (next > size)
            return Verdict::Broken; // cut inside the segment
        if (code == 0xDA)
            scanData = next;
        at = next;
    }
    // A frame header that claims more blocks than the file could code is a broken stream, whatever its ends hold.
    if (scanData <= head.size()) {
        JpegStructure segments;
        segments.feed(head.constData(), qsizetype(scanData));
        if (size - scanData < segments.leastCodedBytes())
            return Verdict::Broken;
    }
    qint64 tailAt = std::max(scanData, size - kTailBlock);
    QByteArray tail;
    if (!readAt(fd, tailAt, size - tailAt, fault, tail, error))
        return Verdict::Undecided;
    qsizetype end = tail.size();
    while (end > 0 && (uchar(tail[end - 1]) == 0x00 || uchar(tail[end - 1]) == 0xFF))
        --end;
    // Inside a scan an 0xFF is followed by 0x00 or a restart marker only: an 0xFF 0xD9 there is its end.
    if (end >= 2 && uchar(tail[end - 2]) == 0xFF && uchar(tail[end - 1]) == 0xD9)
        return Verdict::Whole;
    // Something follows the end marker (a camera's trailer), or the scan is cut: the end marker is looked for from
    // the tail backwards, the tail read further back while none is found.
    for (qint64 reach = kTailBlock;;) {
        if (endMarkerIn(tail, tailAt == scanData))
            return Verdict::Whole;
        if (tailAt == scanData || reach >= kTrailerReach)
            return Verdict::Undecided;
        reach *= 4;
        const qint64 nextAt = std::max(scanData, size - reach);
        QByteArray before;
        if (!readAt(fd, nextAt, tailAt - nextAt, fault, before, error))
            return Verdict::Undecided;
        tail.prepend(before);
        tailAt = nextAt;
    }
}

// What a byte of coded picture data can stand for at the most, where a header's claim is measured against the data
// that follows it: deflate (PNG) gives at most 1032 bytes for one; an LZW code (GIF) of two bits or more stands for
// at most 4096 pixels; a run-length BMP gives a row of any width for the two bytes that end it, taken as 65536
// pixels a byte.
constexpr qint64 kMostDeflated = 1032;
constexpr qint64 kMostLzwPixels = 16384;
constexpr qint64 kMostRunLengthPixels = 65536;

// Whether `a` × `b` (neither negative) stays within `most`.
bool productWithin(qint64 a, qint64 b, qint64 most)
{
    return a == 0 || b <= most / a;
}

// Whether a BMP's pixel data is all there: its header's offset of the pixels and their size (stated, or the rows as
// the header's width, height and depth make them) within the file; run-length pixels no more than their bytes can
// stand for. Qt's reader fills what is missing silently.
bool bmpPixelsThere(const QByteArray& bytes)
{
    if (bytes.size() < 26)
        return false;
    const auto u32 = [&](qsizetype at) { return qint64(qFromLittleEndian<quint32>(bytes.constData() + at)); };
    const auto s32 = [&](qsizetype at) { return qint64(qFromLittleEndian<qint32>(bytes.constData() + at)); };
    const auto u16 = [&](qsizetype at) { return qint64(qFromLittleEndian<quint16>(bytes.constData() + at)); };
    const qint64 pixelsAt = u32(10);
    const qint64 infoSize = u32(14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 depth = 0;
    qint64 compression = 0;
    qint64 stated = 0;
    if (infoSize == 12) { // the OS/2 header
        width = u16(18);
        height = u16(20);
        depth = u16(24);
    } else {
        if (infoSize < 40 || bytes.size() < 14 + 40)
            return false;
        width = s32(18);
        height = std::abs(s32(22));
        depth = u16(28);
        compression = u32(30);
        stated = u32(34);
    }
    static const qint64 depths[] = {1, 2, 4, 8, 16, 24, 32};
    if (width <= 0 || height <= 0 || std::find(std::begin(depths), std::end(depths), depth) == std::end(depths)
        || pixelsAt > bytes.size())
        return false;
    const qint64 available = bytes.size() - pixelsAt;
    if (compression == 0 || compression == 3 || compression == 6) // the rows as they are
        return productWithin(((width * depth + 31) / 32) * 4, height, available);
    if (stated > available)
        return false;
    return compression != 1 && compression != 2 ? true : productWithin(width, height, kMostRunLengthPixels * available);
}

// Whether a PNG's chunks are all there, each with its length, up to and with its end chunk, its header first; and
// whether the picture its header claims can come out of its data: the rows as its width and depth make them, no
// more than deflate makes of the data chunks.
bool pngThere(const QByteArray& bytes)
{
    if (bytes.size() < 8 + 12 + 13 || bytes.mid(12, 4) != "IHDR")
        return false;
    const auto u32 = [&](qsizetype at) { return qint64(qFromBigEndian<quint32>(bytes.constData() + at)); };
    const qint64 width = u32(16);
    const qint64 height = u32(20);
    const int bitDepth = uchar(bytes[24]);
    static const int channelsOf[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
    const int colourType = uchar(bytes[25]);
    const int channels = colourType < 7 ? channelsOf[colourType] : 0;
    if (width == 0 || height == 0 || channels == 0 || bitDepth == 0 || bitDepth > 16)
        return false;
    qint64 data = 0;
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const qint64 length = u32(at);
        if (length > bytes.size() - at - 12)
            return false;
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IDAT")
            data += length;
        if (type == "IEND") {
            const qint64 rowBytes = (width * channels * bitDepth + 7) / 8;
            return productWithin(rowBytes, height, kMostDeflated * data);
        }
        at += qsizetype(12 + length);
    }
    return false;
}

// Whether a GIF's blocks are all there up to its trailer: the screen's header and colour table, then extensions and
// pictures, each picture's data in its sub-blocks, the trailer after at least one picture; and whether the screen
// and each picture claim no more pixels than their data can stand for.
bool gifBlocksThere(const QByteArray& bytes)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    const auto u16 = [&](qint64 at) { return qint64(b[at]) | qint64(b[at + 1]) << 8; };
    // Skips the sub-blocks at `at` up to their end block; -1 when they run past the end. `data` adds their bytes.
    const auto subBlocks = [&](qint64 at, qint64& data) -> qint64 {
        while (at < size && b[at] != 0) {
            data += b[at];
            at += 1 + b[at];
        }
        return at < size ? at + 1 : -1;
    };
    if (size < 13)
        return false;
    const qint64 screen = u16(6) * u16(8);
    qint64 at = 13 + ((b[10] & 0x80) ? 3 * (qint64(2) << (b[10] & 7)) : 0);
    qint64 allData = 0;
    bool picture = false;
    while (at >= 0 && at < size) {
        switch (b[at]) {
        case 0x3B: // the trailer
            return picture && screen <= kMostLzwPixels * allData;
        case 0x21: { // an extension: its label, then its sub-blocks
            qint64 ignored = 0;
            at = at + 2 < size ? subBlocks(at + 2, ignored) : -1;
            break;
        }
        case 0x2C: { // a picture: its descriptor, colour table, code size and data
            if (at + 11 > size)
                return false;
            const qint64 pixels = u16(at + 5) * u16(at + 7);
            const unsigned char flags = b[at + 9];
            at += 10 + ((flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0);
            if (at >= size || b[at] == 0 || b[at] > 11)
                return false;
            qint64 data = 0;
            at = subBlocks(at + 1, data);
            if (pixels > kMostLzwPixels * data)
                return false;
            allData += data;
            picture = true;
            break;
        }
        default: return false;
        }
    }
    return false;
}

// Whether a file is a TGA: by its name, as TGA has no signature of its own, or by the footer of its second version.
bool isTga(const QByteArray& bytes, const QString& path)
{
    return GetFileExtension(path).compare(QLatin1String("TGA"), Qt::CaseInsensitive) == 0
        || bytes.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18));
}

// Whether a TGA's pixel data is all there: its header's colour map and picture types, then as many pixels as its
// width and height make, stored, or in run-length packets walked to the last pixel.
bool tgaPixelsThere(const QByteArray& bytes)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 18)
        return false;
    const auto u16 = [&](qint64 at) { return qint64(b[at]) | qint64(b[at + 1]) << 8; };
    const int mapType = b[1];
    const int type = b[2];
    const qint64 mapLength = u16(5);
    const int mapDepth = b[7];
    const qint64 width = u16(12);
    const qint64 height = u16(14);
    const int depth = b[16];
    const bool runLength = type >= 9 && type <= 11;
    if (mapType > 1 || !((type >= 1 && type <= 3) || runLength) || width == 0 || height == 0
        || (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return false;
    const qint64 pixelBytes = (depth + 7) / 8;
    const qint64 at = 18 + b[0] + (mapType == 1 ? mapLength * ((mapDepth + 7) / 8) : 0);
    if (at > size)
        return false;
    const qint64 pixels = width * height;
    if (!runLength)
        return pixels * pixelBytes <= size - at;
    qint64 p = at;
    for (qint64 done = 0; done < pixels;) {
        if (p >= size)
            return false;
        const qint64 count = (b[p] & 0x7F) + 1;
        p += 1 + ((b[p] & 0x80) ? pixelBytes : count * pixelBytes);
        done += count;
    }
    return p <= size;
}

// The most the check's reader may allocate for a picture of `fileSize` bytes, in megabytes: what Qt's reader allows
// by default, more for a large file (up to 64 times its size), never more than 2 GB.
int allocationLimitMb(qint64 fileSize)
{
    return int(std::clamp<qint64>(fileSize * 64 / (1024 * 1024), 256, 2048));
}

// Whether the export writes a drawing or photo of this name anew (as JPEG, or a one-bit TIFF as Group 4), by its
// extension: so it must be a picture the reader decodes. Others are copied as they are.
bool convertedByItsName(const QString& path)
{
    const QString extension = GetFileExtension(path);
    return IsImageOrVectorExt(extension) || IsDraftExt(extension);
}

// Why a picture of another type than JPEG in `bytes` (the file `path`) cannot be used. A type whose reader fills
// what is missing silently is judged by its own structure first (a BMP's pixels, a PNG's chunks, a TIFF's every
// strip or tile through libtiff, a GIF's blocks, a TGA's pixels), each against what its header claims: damage,
// kDamagedPictureText. Then every picture is decoded whole by the reader the outputs draw with, the type decided by
// the content as they decide it: a picture it cannot decode is damaged too, or, where the structure was whole (a
// TIFF or TGA the reader does not take), unreadable with the reader's reason, as the export names it. Content no
// reader knows is left as it is (""), unless the export writes a file of its name anew.
QString otherPictureProblem(const QByteArray& bytes, const QString& path)
{
    bool wholeByStructure = false;
    if (bytes.startsWith("BM")) {
        if (!bmpPixelsThere(bytes))
            return kDamagedPictureText;
    } else if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        if (!pngThere(bytes))
            return kDamagedPictureText;
    } else if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4))) {
        if (!TiffG4::DecodesWhole(bytes))
            return kDamagedPictureText;
        wholeByStructure = true;
    } else if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        if (!gifBlocksThere(bytes))
            return kDamagedPictureText;
    } else if (isTga(bytes, path)) {
        if (!tgaPixelsThere(bytes))
            return kDamagedPictureText;
        wholeByStructure = true;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMb(bytes.size()));
    const auto unreadable = [&reader] {
        return kUnreadablePictureText + QLatin1Char('(') + reader.errorString() + QLatin1Char(')');
    };
    if (reader.format().isEmpty())
        return wholeByStructure || convertedByItsName(path) ? unreadable() : QString();
    if (!reader.read().isNull())
        return QString();
    return wholeByStructure ? unreadable() : kDamagedPictureText;
}

} // namespace

namespace {

// The content of the open picture file, read whole, and why it cannot be used as it is (judged over the bytes read:
// a JPEG walked, any other picture type decoded whole).
struct WholePicture {
    bool read = false; // the file was read to its end
    QByteArray bytes;
    QString problem;
};

WholePicture readWholePicture(PictureFile& file)
{
    WholePicture read;
    if (!file.isOpen()) {
        read.problem = file.reason();
        return read;
    }
    if (const int error = ReadWholeFile(file.descriptor(), file.size(), read.bytes, file.readFault())) {
        read.problem = ReadFailureReason(error);
        return read;
    }
    read.read = true;
    read.problem = PictureBytesProblem(read.bytes, file.path());
    return read;
}

} // namespace

QString PictureFileProblem(PictureFile& file, JpegWalk walk)
{
    if (!file.isOpen())
        return file.reason();
    if (!file.keepsContent())
        return readWholePicture(file).problem;
    int error = 0;
    if (walk == JpegWalk::ByEnds && file.size() > kWalkedWhole) {
        const Verdict verdict = jpegByItsEnds(file.descriptor(), file.size(), file.readFault(), error);
        if (error != 0)
            return ReadFailureReason(error);
        if (verdict != Verdict::Undecided)
            return verdict == Verdict::Whole ? QString() : kDamagedPictureText;
    }
    JpegStructure jpeg;
    error = walkWholeJpeg(file, jpeg);
    if (error != 0)
        return ReadFailureReason(error);
    return jpeg.whole() ? QString() : kDamagedPictureText;
}

QString PictureDataProblem(const QByteArray& bytes, const QString& name)
{
    return otherPictureProblem(bytes, name);
}

QString PictureBytesProblem(const QByteArray& bytes, const QString& name)
{
    if (!KeepsContent(bytes.left(12), name))
        return otherPictureProblem(bytes, name);
    JpegStructure jpeg;
    jpeg.feed(bytes.constData(), bytes.size());
    return jpeg.whole() ? QString() : kDamagedPictureText;
}

QString PictureFileProblem(const QString& path, JpegWalk walk)
{
    PictureFile file(path);
    return PictureFileProblem(file, walk);
}

// ---- PictureRead ---------------------------------------------------------------------------------------------

// The device a decoder reads a JPEG of the album through: the file read in blocks at the decoder's position, every
// read checked (its error kept, the read seam's fault counted), and every byte walked as a JPEG once, in the file's
// order: a part the decoder skips is read and walked before the part it asks for.
class PictureRead::JpegDevice : public QIODevice {
public:
    explicit JpegDevice(const PictureFile& file) : m_file(file), m_block(kBlock, Qt::Uninitialized)
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 pos) override
    {
        m_at = pos;
        return QIODevice::seek(pos);
    }
    // Reads and walks what the decoder left, until the walk is decided or the file ends. 0, or the error number of
    // the read that failed (during the decode too).
    int finish()
    {
        while (m_error == 0 && !m_jpeg.decided() && load(m_walked) && m_have > 0) {
        }
        return m_error;
    }
    bool whole() const { return m_jpeg.whole(); }
    // Reads and walks on until the frame header has been walked (or the walk is decided, or the file ends). 0, or
    // the error number of the read that failed.
    int walkToFrame()
    {
        while (m_error == 0 && !m_jpeg.frameRead() && !m_jpeg.decided() && load(m_walked) && m_have > 0) {
        }
        return m_error;
    }
    const JpegStructure& walk() const { return m_jpeg; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize) {
            if (m_at < m_blockAt || m_at >= m_blockAt + m_have) {
                if (!fill(m_at) || m_at >= m_blockAt + m_have)
                    break; // a read failed, or the end of the file
            }
            const qint64 n = std::min(maxSize - done, m_blockAt + m_have - m_at);
            std::memcpy(data + done, m_block.constData() + (m_at - m_blockAt), size_t(n));
            m_at += n;
            done += n;
        }
        return done == 0 && m_error != 0 ? -1 : done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // A block is a few pages: the decoder's small reads are served from it, one system call for many.
    static constexpr qsizetype kBlock = 64 * 1024;

    // Loads the block at `at`, first reading and walking what lies between the walk and it. False on a read error.
    bool fill(qint64 at)
    {
        while (m_walked < at) {
            if (!load(m_walked))
                return false;
            if (m_have == 0)
                return true; // the file ends before `at`
        }
        return load(at);
    }
    // Reads the block at `at` (no further than the walk) and walks what it holds beyond the walk.
    bool load(qint64 at)
    {
        ssize_t n = 0;
        do
            n = readPart(m_file.descriptor(), m_block.data(), size_t(m_block.size()), at, m_file.readFault());
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            m_error = errno;
            m_have = 0;
            setErrorString(ReadFailureReason(m_error));
            return false;
        }
        m_blockAt = at;
        m_have = n;
        if (at + n > m_walked) {
            if (!m_jpeg.decided())
                m_jpeg.feed(m_block.constData() + (m_walked - at), at + n - m_walked);
            m_walked = at + n;
        }
        return true;
    }

    const PictureFile& m_file;
    QByteArray m_block;
    qint64 m_blockAt = 0;
    qint64 m_have = 0;   // the bytes of the block read
    qint64 m_at = 0;     // where the decoder reads next
    qint64 m_walked = 0; // the bytes walked, from the start
    int m_error = 0;
    JpegStructure m_jpeg;
};

struct PictureRead::State {
    explicit State(const QString& storedPath) : file(storedPath) {}
    PictureFile file;
    std::unique_ptr<JpegDevice> jpeg;
    // Any other picture type: read whole and judged before it is decoded.
    QByteArray bytes;
    QBuffer buffer;
    QString problem;
};

PictureRead::PictureRead(const QString& storedPath) : m(std::make_unique<State>(storedPath))
{
    if (!m->file.isOpen()) {
        m->problem = m->file.reason();
    } else if (m->file.keepsContent()) {
        m->jpeg = std::make_unique<JpegDevice>(m->file);
    } else {
        WholePicture read = readWholePicture(m->file);
        m->problem = read.problem;
        m->bytes = std::move(read.bytes);
        if (read.read) {
            m->buffer.setBuffer(&m->bytes);
            m->buffer.open(QIODevice::ReadOnly);
        }
    }
}

PictureRead::~PictureRead() = default;

QIODevice* PictureRead::device() const
{
    if (m->jpeg)
        return m->jpeg.get();
    return m->buffer.isOpen() ? &m->buffer : nullptr;
}

QString PictureRead::problemBeforeDecode()
{
    if (!m->jpeg)
        return m->problem;
    if (const int error = m->jpeg->walkToFrame())
        return ReadFailureReason(error);
    if (m->jpeg->walk().broken() || m->file.size() < m->jpeg->walk().leastCodedBytes())
        return kDamagedPictureText;
    return QString();
}

QString PictureRead::problem()
{
    if (!m->jpeg)
        return m->problem;
    if (const int error = m->jpeg->finish())
        return ReadFailureReason(error);
    return m->jpeg->whole() ? QString() : kDamagedPictureText;
}

// ---- Test seam ---------------------------------------------------------------------------------------------------

void setReadFault(ReadFault fault)
{
    installedFault() = std::move(fault);
}

ReadFaultAt ReadFaultOf(const QString& path)
{
    const ReadFault& fault = installedFault();
    return fault ? fault(path) : ReadFaultAt();
}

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
    m_error = ReadFaultFor(m_path);
    if (m_error != 0)
        return;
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
        ::posix_fadvise(m_fd, m_size - kTailBlock, kTailBlock, POSIX_FADV_WILLNEED);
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

namespace {

enum class Verdict { Whole, Broken, Undecided };

// Reads `size` bytes at `offset` of `fd` (fewer at the file's end); false on a read error, with `error` set.
bool readAt(int fd, qint64 offset, qint64 size, QByteArray& bytes, int& error)
{
    bytes.resize(qsizetype(size));
    qint64 have = 0;
    while (have < size) {
        const ssize_t n = ::pread(fd, bytes.data() + have, size_t(size - have), off_t(offset + have));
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

// A JPEG by its ends: its segments from the start of image up to the scan walked by their lengths (a file cut inside
// them ends before a segment does), then the end marker looked for in the tail, behind nothing but padding (0x00
// or 0xFF). Undecided when the tail ends otherwise (a camera's trailer, or a cut in the scan): the whole walk decides.
Verdict jpegByItsEnds(int fd, qint64 size, int& error)
{
    QByteArray head;
    if (!readAt(fd, 0, std::min(size, kHeadBlock), head, error))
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
            if (!readAt(fd, at, std::min<qint64>(4096, size - at), far, error) || far.isEmpty())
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
    const qint64 tailAt = std::max(scanData, size - kTailBlock);
    QByteArray tail;
    if (!readAt(fd, tailAt, size - tailAt, tail, error))
        return Verdict::Undecided;
    qsizetype end = tail.size();
    while (end > 0 && (uchar(tail[end - 1]) == 0x00 || uchar(tail[end - 1]) == 0xFF))
        --end;
    // Inside a scan an 0xFF is followed by 0x00 or a restart marker only: an 0xFF 0xD9 there is its end.
    if (end >= 2 && uchar(tail[end - 2]) == 0xFF && uchar(tail[end - 1]) == 0xD9)
        return Verdict::Whole;
    return Verdict::Undecided;
}

// The whole content of the open file `fd` from its start; false with `error` on a read error.
bool readWhole(int fd, qint64 size, QByteArray& bytes, int& error)
{
    if (!readAt(fd, 0, size, bytes, error))
        return false;
    // A file that grew since it was looked at is read to its end.
    QByteArray more;
    while (readAt(fd, bytes.size(), kReadBlock, more, error) && !more.isEmpty())
        bytes += more;
    return error == 0;
}

// Whether a BMP's pixel data is all there: its header's offset of the pixels and their size (stated, or the rows as
// the header's width, height and depth make them) within the file. Qt's reader fills what is missing silently.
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
    if (pixelsAt > bytes.size())
        return false;
    qint64 needed = stated;
    if (compression == 0 || compression == 3 || compression == 6) // the rows as they are
        needed = ((std::abs(width) * depth + 31) / 32) * 4 * height;
    return needed <= bytes.size() - pixelsAt;
}

// Whether a PNG's chunks are all there, each with its length, up to and with its end chunk.
bool pngChunksThere(const QByteArray& bytes)
{
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const qint64 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > bytes.size() - at - 12)
            return false;
        if (bytes.mid(at + 4, 4) == "IEND")
            return true;
        at += qsizetype(12 + length);
    }
    return false;
}

// Why a picture of another type than JPEG in `bytes` is damaged: kDamagedPictureText when its decoder cannot read it
// whole; "" when it decodes, or when it is no picture type a decoder here knows (a vector drawing).
QString otherPictureProblem(const QByteArray& bytes)
{
    if (bytes.startsWith("BM") && !bmpPixelsThere(bytes))
        return kDamagedPictureText;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n") && !pngChunksThere(bytes))
        return kDamagedPictureText;
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        return TiffG4::DecodesWhole(bytes) ? QString() : kDamagedPictureText;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(0);
    if (reader.format().isEmpty())
        return QString(); // no picture type read here
    return reader.read().isNull() ? kDamagedPictureText : QString();
}

} // namespace

QString PictureFileProblem(PictureFile& file, bool wholeWalk)
{
    if (!file.isOpen())
        return file.reason();
    const int fd = file.descriptor();
    int error = 0;
    if (!file.keepsContent()) {
        QByteArray bytes;
        if (!readWhole(fd, file.size(), bytes, error))
            return ReadFailureReason(error);
        return otherPictureProblem(bytes);
    }
    if (!wholeWalk && file.size() > kWalkedWhole) {
        const Verdict verdict = jpegByItsEnds(fd, file.size(), error);
        if (error != 0)
            return ReadFailureReason(error);
        if (verdict != Verdict::Undecided)
            return verdict == Verdict::Whole ? QString() : kDamagedPictureText;
    }
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return ReadFailureReason(errno);
    JpegStructure jpeg;
    error = WalkJpegFile(fd, jpeg);
    ::lseek(fd, 0, SEEK_SET); // the reader that goes on reads from the start
    if (error != 0)
        return ReadFailureReason(error);
    return jpeg.whole() ? QString() : kDamagedPictureText;
}

QString PictureFileProblem(const QString& path)
{
    PictureFile file(path);
    return PictureFileProblem(file);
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

// The reads every check shares: each read checked, failing as the read seam says.
#include "common/pictures/PictureChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

ReadFault& installedFault()
{
    static ReadFault fault;
    return fault;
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

namespace pictures {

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

PictureData::PictureData(QByteArray bytes) : m_bytes(std::move(bytes)) {}

PictureData::PictureData(int fd, qint64 size, const ReadFaultAt& fault)
    : m_fd(fd), m_size(std::max<qint64>(0, size)), m_fault(fault)
{
}

qint64 PictureData::read(qint64 offset, char* data, qint64 size) const
{
    if (offset < 0 || size < 0)
        return -1;
    if (isHeld()) {
        const qint64 n = std::clamp<qint64>(m_bytes.size() - offset, 0, size);
        if (n > 0)
            std::memcpy(data, m_bytes.constData() + offset, size_t(n));
        return n;
    }
    // Never past the size the file had when it was opened: what it holds beyond (a file written on meanwhile) is
    // no part of what was judged.
    size = std::clamp<qint64>(m_size - offset, 0, size);
    qint64 have = 0;
    while (have < size) {
        const ssize_t n = readPart(m_fd, data + have, size_t(size - have), offset + have, m_fault);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (*m_error == 0)
                *m_error = errno != 0 ? errno : EIO;
            return -1;
        }
        if (n == 0)
            break;
        have += n;
    }
    return have;
}

QByteArray PictureData::read(qint64 offset, qint64 size) const
{
    QByteArray bytes;
    if (isHeld()) {
        if (offset >= 0 && size > 0 && offset < m_bytes.size())
            bytes = m_bytes.mid(qsizetype(offset), qsizetype(std::min<qint64>(size, m_bytes.size() - offset)));
        return bytes;
    }
    size = std::clamp<qint64>(m_size - offset, 0, size);
    bytes.resize(qsizetype(size));
    const qint64 n = read(offset, bytes.data(), size);
    bytes.resize(qsizetype(std::max<qint64>(0, n)));
    return bytes;
}

const char* PictureData::view(qint64 offset, qint64 size, std::vector<char>& scratch) const
{
    if (offset < 0 || size < 0 || offset > this->size() || size > this->size() - offset)
        return nullptr;
    if (isHeld())
        return m_bytes.constData() + offset;
    if (scratch.size() < size_t(size))
        scratch.resize(size_t(size));
    return read(offset, scratch.data(), size) == size ? scratch.data() : nullptr;
}

PictureDevice::PictureDevice(PictureData data) : m_data(std::move(data))
{
    // Each read at the offset asked (pos()), as QBuffer reads: no buffer of the device's own between.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PictureDevice::readData(char* data, qint64 maxSize)
{
    return m_data.read(pos(), data, maxSize);
}

} // namespace pictures

using pictures::kReadBlock;
using pictures::readPart;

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
    // The bytes are memory the process takes: a file larger than this machine can give it (a film under a photo's
    // name, a size a damaged card tells), or one that gives more than it said it held without end, is ENOMEM before
    // more is allocated for it, never the end of the program.
    pictures::DecodeMemory memory;
    const auto giveUp = [&bytes] {
        bytes = QByteArray();
        return ENOMEM;
    };
    try {
        const qint64 told = std::max<qint64>(size, 0);
        // A picture of another type than JPEG is held within the reader's bound with what is decoded of it: one whose
        // file alone passes it is too large, never read.
        if (told > pictures::pictureMemoryBound()) {
            QByteArray head;
            int error = 0;
            if (!pictures::readAt(fd, 0, 12, fault, head, error))
                return error;
            if (!IsJpegContent(head))
                return giveUp();
        }
        if (!memory.claim(told))
            return giveUp();
        bytes.resize(qsizetype(told));
        qint64 have = 0;
        for (;;) {
            if (have == bytes.size()) { // a file that grew since it was looked at is read to its end
                if (!memory.claim(have + kReadBlock))
                    return giveUp();
                bytes.resize(qsizetype(have + kReadBlock));
            }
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
            // One that said less than it holds is held within the same bound as one that said so at once.
            if (have > pictures::pictureMemoryBound() && !IsJpegContent(bytes.left(12)))
                return giveUp();
        }
        bytes.resize(qsizetype(have));
    } catch (const std::bad_alloc&) {
        return giveUp();
    }
    return 0;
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

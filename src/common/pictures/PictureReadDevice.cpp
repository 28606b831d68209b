// A picture file read once by a decoder (PictureRead).
#include "common/pictures/PictureChecks.h"

#include <QBuffer>

#include <algorithm>
#include <cerrno>
#include <cstring>

using pictures::readPart;
using pictures::readWholePicture;
using pictures::WholePicture;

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

#include "delivery/DeliveryCopyQueue.h"

#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/SoundJpegs.h"
#include "delivery/DeliveryWrites.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace {

// Copies queued beyond those running: enough to keep the threads busy, few enough to keep the open files and the
// converted pictures held in memory small.
constexpr size_t kPendingLimit = 32;

// The error of a copy whose source is no whole JPEG, or one whose picture is damaged.
constexpr int kDamagedSource = -1;
// The error of a copy whose picture needs more memory to decode than this machine can give (no damage).
constexpr int kTooLargeSource = -2;

// How a copy ended: 0, kDamagedSource, kTooLargeSource, or an error number, and whether that error came from reading the source
// (else from writing the target).
struct SourceCopyOutcome {
    int error = 0;
    bool reading = false;
};

SourceCopyOutcome failedReading(int error)
{
    return {error, true};
}

SourceCopyOutcome failedWriting(int error)
{
    return {error, false};
}

// Writes `size` bytes at `data` to `out`; 0 or the error number.
int writeAll(int out, const char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t w = ::write(out, data + done, size - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += size_t(w);
    }
    return 0;
}

// Whether the source `in` still reads at its present position: a copy in the kernel that failed tells no side, and
// a source that fails here is the one that failed.
bool sourceReads(int in)
{
    const off_t at = ::lseek(in, 0, SEEK_CUR);
    char byte = 0;
    return at < 0 || ::pread(in, &byte, 1, at) >= 0;
}

// Copies the rest of `in` to `out` in the kernel (copy_file_range, else sendfile, else read and write; read and
// write where the source's reads are made to fail by the test seam, `readFault`).
SourceCopyOutcome copyAll(int in, int out, const ReadFaultAt& readFault)
{
    bool range = readFault.error == 0;
    bool send = range;
    for (;;) {
        ssize_t n = -1;
        if (range) {
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                range = false;
                continue;
            }
        } else if (send) {
            n = ::sendfile(out, in, nullptr, 1 << 30);
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                send = false;
                continue;
            }
        } else {
            char buffer[1 << 16];
            n = ssize_t(ReadOn(in, buffer, sizeof buffer, readFault));
            if (n < 0 && errno != EINTR)
                return failedReading(errno);
            if (n > 0)
                if (const int error = writeAll(out, buffer, size_t(n)))
                    return failedWriting(error);
        }
        if (n == 0)
            return {};
        if (n < 0 && errno != EINTR) {
            const int error = errno;
            return sourceReads(in) ? failedWriting(error) : failedReading(error);
        }
    }
}

// Copies the rest of `in` to `out` through a buffer, walking the bytes as a JPEG and decoding its picture from them
// as they pass (each read once): a JPEG whose structure breaks or whose decoder meets damage is no copy.
SourceCopyOutcome copyWalking(int in, int out, const ReadFaultAt& readFault)
{
    JpegStructure jpeg;
    ScanVerdict scan = ScanVerdict::Sound;
    int writeError = 0;
    const int error = DecodeJpegFile(
        in, jpeg, scan,
        [out, &writeError](const char* data, qsizetype size) {
            writeError = writeAll(out, data, size_t(size));
            return writeError;
        },
        readFault);
    if (error != 0)
        return writeError != 0 ? failedWriting(error) : failedReading(error);
    if (scan == ScanVerdict::TooLarge)
        return SourceCopyOutcome{kTooLargeSource, false};
    return jpeg.whole() && scan == ScanVerdict::Sound ? SourceCopyOutcome{} : SourceCopyOutcome{kDamagedSource, false};
}

} // namespace

DeliveryCopyQueue::DeliveryCopyQueue(int threads)
    : m_threadCount(threads > 0 ? threads : std::clamp(QThread::idealThreadCount() / 2, 2, 4))
{
}

DeliveryCopyQueue::~DeliveryCopyQueue()
{
    cancel();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void DeliveryCopyQueue::copy(int sourceFd, const QString& target, const QString& sourceName, bool wholeJpeg,
                             const ReadFaultAt& readFault)
{
    Job job;
    job.sourceFd = sourceFd;
    job.readFault = readFault;
    job.wholeJpeg = wholeJpeg;
    job.target = QFile::encodeName(target);
    job.sourceName = sourceName;
    enqueue(std::move(job));
}

void DeliveryCopyQueue::write(QByteArray bytes, const QString& target, const QString& sourceName)
{
    Job job;
    job.bytes = std::move(bytes);
    job.target = QFile::encodeName(target);
    job.sourceName = sourceName;
    enqueue(std::move(job));
}

void DeliveryCopyQueue::enqueue(Job job)
{
    if (m_full.load()) { // nothing more fits: the export ends
        if (job.sourceFd >= 0)
            ::close(job.sourceFd);
        return;
    }
    job.fault = delivery::DeliveryFaultFor(QFile::decodeName(job.target), delivery::DeliveryAccess::Write);
    {
        std::unique_lock lock(m_mutex);
        if (m_threads.empty())
            for (int i = 0; i < m_threadCount; ++i)
                m_threads.emplace_back([this] { work(); });
        m_space.wait(lock, [this] { return m_jobs.size() < kPendingLimit; });
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DeliveryCopyQueue::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_running;
        }
        m_space.notify_all();
        run(job);
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_space.notify_all();
    }
}

void DeliveryCopyQueue::run(Job& job)
{
    SourceCopyOutcome outcome = failedWriting(job.fault);
    if (job.fault == 0 && m_full.load()) {
        outcome = failedWriting(ENOSPC);
    } else if (job.fault == 0) {
        int error = 0;
        const int out = platform::openForWriting(QFile::decodeName(job.target), O_WRONLY | O_CREAT | O_TRUNC, &error);
        if (out < 0) {
            outcome = failedWriting(error);
        } else {
            // A JPEG found sound already, unchanged since, needs no second decode: it is copied as any file.
            const bool walk = job.wholeJpeg && !(m_sound && m_sound->holds(job.sourceFd));
            outcome = job.sourceFd < 0 ? failedWriting(writeAll(out, job.bytes.constData(), size_t(job.bytes.size())))
                : walk                 ? copyWalking(job.sourceFd, out, job.readFault)
                                       : copyAll(job.sourceFd, out, job.readFault);
            if (::close(out) != 0 && outcome.error == 0)
                outcome = failedWriting(errno);
            if (outcome.error != 0)
                ::unlink(job.target.constData());
        }
    }
    if (job.sourceFd >= 0)
        ::close(job.sourceFd);
    job.bytes.clear();
    if (outcome.error != 0)
        fail(job, outcome.error, outcome.reading);
}

void DeliveryCopyQueue::fail(const Job& job, int error, bool reading)
{
    if (!reading && (error == ENOSPC || error == EDQUOT))
        m_full.store(true);
    // A source that could not be read is told as a read (its disk, not the delivery's medium, is at fault).
    const QString reason = error == kDamagedSource ? kDamagedPictureText
        : error == kTooLargeSource                 ? kTooLargePictureText
        : reading                                  ? ReadFailureReason(error)
                                                   : platform::writeFailureText(QFile::decodeName(job.target), error);
    const bool ofSource = reading || error == kDamagedSource || error == kTooLargeSource;
    std::lock_guard lock(m_mutex);
    m_failures.append({ofSource ? job.sourceName : QFile::decodeName(job.target), reason});
}

void DeliveryCopyQueue::finish()
{
    std::unique_lock lock(m_mutex);
    m_space.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

void DeliveryCopyQueue::cancel()
{
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_jobs);
    }
    for (Job& job : dropped)
        if (job.sourceFd >= 0)
            ::close(job.sourceFd);
    m_space.notify_all();
    finish();
}

QList<DeliveryCopyQueue::Failure> DeliveryCopyQueue::failures() const
{
    std::lock_guard lock(m_mutex);
    return m_failures;
}

// The memory a decode may take: what this machine can still give, asked before a picture is allocated, so that a
// picture too large for it is said as that rather than ending the program or being taken for damage.
#include "common/pictures/PictureChecks.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <initializer_list>
#include <limits>
#include <mutex>

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace pictures {

namespace {

constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

// A decode needing more than this waits for any other such decode of the process to end: the export's threads
// (and the thumbnails') do not each hold a large picture's coefficients at once.
constexpr qint64 kLargeDecode = 128 * 1024 * 1024;

// A decode within the bound that held more than this gives back to the system what it freed when it ends.
constexpr qint64 kTrimAfter = 8 * 1024 * 1024;

// A decode needing no more than this is not weighed against the machine (a thumbnail, a small drawing): what it needs
// is there, and an allocation that fails is still told as too large.
constexpr qint64 kSmallDecode = 32 * 1024 * 1024;

// What a weighed decode leaves to the rest of the process while it holds its picture: the windows go on being drawn
// meanwhile (Qt draws a large picture on threads of its own, each with its stack), the other threads go on. A
// decode that would take the last of it is too large for this machine: the process could no longer start a thread,
// and a window drawn then would wait for one for ever.
constexpr qint64 kRoomLeft = 128 * 1024 * 1024;

std::mutex& largeDecodes()
{
    static std::mutex gate;
    return gate;
}

std::function<qint64()>& reachSeam()
{
    static std::function<qint64()> seam;
    return seam;
}

// A number of a "Name: value kB" line of a /proc file, in bytes; -1 when it has none.
qint64 procValue(const QByteArray& text, const QByteArray& name)
{
    const qsizetype at = text.indexOf('\n' + name + ':');
    if (at < 0 && !text.startsWith(name + ':'))
        return -1;
    const qsizetype from = (at < 0 ? 0 : at + 1) + name.size() + 1;
    const qsizetype end = text.indexOf('\n', from);
    bool ok = false;
    const qint64 kb = text.mid(from, end - from).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? kb * 1024 : -1;
}

QByteArray readProcFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the process may still take under its own limit `resource`, `used` the bytes it holds of it.
qint64 underLimit(int resource, qint64 used)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || used < 0)
        return kNoLimit;
    return std::max<qint64>(0, qint64(limit.rlim_cur) - used);
}

// A number of a "name value" line of a cgroup's memory.stat, in bytes; 0 when it has none.
qint64 statValue(const QByteArray& text, const QByteArray& name)
{
    const qsizetype at = text.startsWith(name + ' ') ? 0 : text.indexOf('\n' + name + ' ');
    if (at < 0)
        return 0;
    const qsizetype from = (at == 0 ? 0 : at + 1) + name.size() + 1;
    const qsizetype end = text.indexOf('\n', from);
    return std::max<qint64>(0, text.mid(from, end < 0 ? -1 : end - from).trimmed().toLongLong());
}

} // namespace

namespace {

// A limit no group sets: the older kind's "no limit" is the largest number it has (a page short of 2^63), the
// unified kind's "max".
constexpr qint64 kNoGroupLimit = qint64(1) << 62;

// The files of a memory controller: its limit, what its group holds, and what the kernel can take back of that (its
// files' pages cached, its reclaimable kernel objects; one name each for the group alone and, on the older kind, with
// the groups below it).
struct ControllerFiles {
    const char* limit;
    const char* used;
    std::initializer_list<QByteArray> reclaimable;
};

// What the memory controller of `group` (its path beneath `root`), and of every group above it, still gives.
qint64 groupReach(const QByteArray& root, QByteArray group, const ControllerFiles& files)
{
    qint64 reach = kNoLimit;
    for (;;) {
        const QByteArray folder = root + (group == "/" ? QByteArray() : group);
        const QByteArray max = readProcFile((folder + '/' + files.limit).constData()).trimmed();
        bool ok = false;
        const qint64 limit = max.toLongLong(&ok);
        if (ok && limit < kNoGroupLimit) {
            const qint64 current = readProcFile((folder + '/' + files.used).constData()).trimmed().toLongLong();
            const QByteArray stat = readProcFile((folder + "/memory.stat").constData());
            qint64 reclaimable = 0;
            for (const QByteArray& name : files.reclaimable)
                reclaimable += statValue(stat, name);
            reach = std::min(reach, std::max<qint64>(0, limit - current + std::min(reclaimable, current)));
        }
        if (group.isEmpty() || group == "/")
            break;
        const qsizetype slash = group.lastIndexOf('/');
        group = slash <= 0 ? QByteArray("/") : group.left(slash);
    }
    return reach;
}

} // namespace

qint64 memoryGroupReach(const QByteArray& root, const QByteArray& groups)
{
    static const ControllerFiles unified{"memory.max", "memory.current",
                                         {"inactive_file", "active_file", "slab_reclaimable"}};
    // The older kind counts the groups below in its "total_" lines.
    static const ControllerFiles older{"memory.limit_in_bytes", "memory.usage_in_bytes",
                                       {"total_inactive_file", "total_active_file"}};
    qint64 reach = kNoLimit;
    for (const QByteArray& line : groups.split('\n')) {
        // "<hierarchy>:<controllers>:<path>": the unified hierarchy is 0 with no controllers named.
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray id = line.left(first);
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QByteArray group = line.mid(second + 1).trimmed();
        if (id == "0" && controllers.isEmpty())
            reach = std::min(reach, groupReach(root, group, unified));
        else if (controllers.split(',').contains("memory"))
            reach = std::min(reach, groupReach(root + "/memory", group, older));
    }
    return reach;
}

qint64 memoryWithinReach()
{
    if (const auto& seam = reachSeam())
        return seam();
    qint64 reach = kNoLimit;
    const QByteArray meminfo = readProcFile("/proc/meminfo");
    if (const qint64 available = procValue(meminfo, "MemAvailable"); available >= 0)
        reach = available + std::max<qint64>(0, procValue(meminfo, "SwapFree"));
    const QByteArray status = readProcFile("/proc/self/status");
    reach = std::min(reach, underLimit(RLIMIT_AS, procValue(status, "VmSize")));
    reach = std::min(reach, underLimit(RLIMIT_DATA, procValue(status, "VmData")));
    return std::min(reach, memoryGroupReach("/sys/fs/cgroup", readProcFile("/proc/self/cgroup")));
}

void setMemoryWithinReach(std::function<qint64()> reach)
{
    reachSeam() = std::move(reach);
}

namespace {

qint64& boundSeam()
{
    static qint64 bound = 0;
    return bound;
}

// What the decodes held within the bound hold together.
struct BoundHeld {
    std::mutex mutex;
    std::condition_variable given;
    qint64 held = 0;
};

BoundHeld& boundHeld()
{
    static BoundHeld held;
    return held;
}

} // namespace

qint64 pictureMemoryBound()
{
    return boundSeam() > 0 ? boundSeam() : kMostPictureMemory;
}

void setPictureMemoryBound(qint64 bytes)
{
    boundSeam() = std::max<qint64>(0, bytes);
}

DecodeMemory::~DecodeMemory()
{
    if (m_bounded > 0) {
        BoundHeld& b = boundHeld();
        {
            const std::lock_guard<std::mutex> lock(b.mutex);
            b.held -= m_bounded;
        }
        b.given.notify_all();
#if defined(__GLIBC__)
        // What the decode let go goes back to the system: the allocator keeps freed pieces below its threshold (which
        // grows to 32 MB as large pieces are freed) in each thread's arena, so that the bands and windows of decodes
        // on the pool's threads one after another would each stay held beside the next.
        if (m_bounded > kTrimAfter)
            malloc_trim(0);
#endif
    }
}

namespace {

// The allocator's rule for the large pieces of a decode, set once, before the first: a piece of this size or more (a
// JPEG decoder's coefficients of a component, a picture, a window of rows) is a mapping of its own, given back to the
// system when it is freed; and a thread's heap gives back what is free at its top past this. Left to itself the
// allocator raises both as large pieces are freed (to 32 and 64 MB), so that a progressive JPEG's coefficients
// decoded on each of the pool's threads in turn would stay held in each thread's heap after its decode (which
// malloc_trim does not reach), one beside the other.
constexpr int kMappedPiece = 4 * 1024 * 1024;

void setAllocatorRule()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kMappedPiece);
        mallopt(M_TRIM_THRESHOLD, kMappedPiece);
    });
#endif
}

} // namespace

bool DecodeMemory::claim(qint64 need)
{
    setAllocatorRule();
    if (need > kLargeDecode && !m_gate.owns_lock())
        m_gate = std::unique_lock<std::mutex>(largeDecodes());
    if (need <= kSmallDecode && !reachSeam())
        return true;
    return need <= memoryWithinReach() - kRoomLeft;
}

bool DecodeMemory::claimBounded(qint64 need)
{
    const qint64 bound = pictureMemoryBound();
    if (need > bound || m_bounded > 0)
        return false;
    {
        // Another output's decodes on other threads (the PDF's pictures side by side) give back what they hold.
        BoundHeld& b = boundHeld();
        std::unique_lock<std::mutex> lock(b.mutex);
        b.given.wait(lock, [&] { return b.held + need <= bound; });
        b.held += need;
        m_bounded = need;
    }
    return claim(need);
}

} // namespace pictures

/*
 * Keeps a set, guarded by a mutex, of the stat stamps of JPEG files judged sound. A caller takes
 * FileStamp::of before reading a file and passes that stamp to add after judging it. holds then
 * matches a file's current stamp against the set.
 */
#include "common/SoundJpegs.h"

#include <sys/stat.h>

namespace {

std::int64_t nanoseconds(const timespec& t)
{
    // Seconds scaled to nanoseconds plus the remainder: 2 s and 5 ns give 2000000005.
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

std::optional<FileStamp> FileStamp::of(int fd)
{
    struct stat st {};
    // A failed fstat or a file that is not regular gives no stamp, so such a file is never
    // recorded or matched.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.modified = nanoseconds(st.st_mtim);
    stamp.changed = nanoseconds(st.st_ctim);
    return stamp;
}

void SoundJpegs::add(int fd, const FileStamp& before)
{
    const std::optional<FileStamp> now = FileStamp::of(fd);
    // A file whose stamp moved while it was judged, for example by a write that changed its change
    // time, is not recorded.
    if (!now || !(*now == before))
        return;
    std::lock_guard lock(m_mutex);
    m_sound.insert(before);
}

bool SoundJpegs::holds(int fd) const
{
    const std::optional<FileStamp> now = FileStamp::of(fd);
    if (!now)
        return false;
    std::lock_guard lock(m_mutex);
    return m_sound.count(*now) > 0;
}

std::size_t SoundJpegs::count() const
{
    std::lock_guard lock(m_mutex);
    return m_sound.size();
}

#pragma once
// The JPEGs a run found whole and sound with their picture decoded (PictureFileProblem with JpegWalk::Decoded), each
// known by what the system said of its file when the judging began: device, inode, size, modification and change
// times. A write to the file changes its change time, which no one can set back: a file whose stamp is the same
// still holds the bytes that were judged. A later reader of the same file, unchanged since, takes that verdict
// rather than decode the picture again: the delivery export takes the verdicts of the data check run before it, and
// copies such a photo as it is.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

// What the system says of an open file that changes whenever its content may have changed.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds

    // The stamp of the file open in `fd`; none when the system does not tell it.
    static std::optional<FileStamp> of(int fd);

    auto key() const { return std::tie(device, inode, size, modified, changed); }
    bool operator==(const FileStamp& other) const { return key() == other.key(); }
    bool operator<(const FileStamp& other) const { return key() < other.key(); }
};

// Shared between the threads that judge and those that copy.
class SoundJpegs {
public:
    // Records the JPEG open in `fd` as sound, judged over what was read since `before` (its stamp when the judging
    // began): only when its stamp is still the same.
    void add(int fd, const FileStamp& before);
    // Whether the file open in `fd` was found sound and is unchanged since.
    bool holds(int fd) const;
    // How many files were found sound.
    std::size_t count() const;

private:
    mutable std::mutex m_mutex;
    std::set<FileStamp> m_sound;
};

#pragma once
// A medium that fills part-way, for the outputs' tests: a folder where a file being written meets the system's own
// refusal after some bytes, as on a memory card or a disk that fills. Two kinds:
// - a small file system (a tmpfs mounted for the test, filled up to the room asked for): the write that finds no
//   room fails with "no space left". Mounting needs a right the user running the tests may lack: refused() then
//   says why, and the test skips;
// - a file-size limit (any user): while run() runs, no file grows beyond the size asked for, and the write that
//   crosses it places part of its bytes, the next one is refused ("file too large"). Every file of the process
//   meets it, not only those in folder().
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <string>

namespace testsupport {

enum class MediumKind { SmallFileSystem, FileSizeLimit };

class FullMedium {
public:
    // A medium in a new folder inside `parent` that takes `room` bytes more (whole pages of memory for the small
    // file system; the limit for the file-size limit).
    FullMedium(MediumKind kind, const QString& parent, qint64 room);
    // Unmounts the small file system (what it held goes with it).
    ~FullMedium();
    FullMedium(const FullMedium&) = delete;
    FullMedium& operator=(const FullMedium&) = delete;

    // Why no medium could be made; empty when it was.
    const std::string& refused() const { return m_refused; }
    // The folder on the medium, where the outputs go.
    QString folder() const { return m_root + QStringLiteral("/出力"); }
    // Runs `output` with the medium filling.
    void run(const std::function<void()>& output) const;
    // The error number this medium refuses a write with (ENOSPC, EFBIG).
    int error() const;
    // The reason a write of `path` refused by this medium is told with, naming the file (writeFailureMessage).
    QString refusal(const QString& path) const;

    // Writes `bytes` at `path` on the medium before the output runs (a file of the output's name that must stay as
    // it was); the room left stays as asked.
    void putOld(const QString& path, const QByteArray& bytes);
    // The files and folders in folder() (hidden ones too), by name.
    QStringList files() const;

private:
    void fillTo(qint64 room);

    MediumKind m_kind;
    QString m_root;
    QString m_filler;
    std::string m_refused;
    bool m_mounted = false;
    qint64 m_room = 0;
};

// A folder with a file system of its own mounted on it (a tmpfs) that holds at most `bytes` bytes (whole pages) and
// `entries` files and folders, its own top counted: a medium that runs out of room or of entries part-way. Mounting
// needs a right the user running the tests may lack: refused() then says why, and the test skips.
class SmallMedium {
public:
    SmallMedium(const QString& path, qint64 bytes, int entries);
    ~SmallMedium();
    SmallMedium(const SmallMedium&) = delete;
    SmallMedium& operator=(const SmallMedium&) = delete;

    const std::string& refused() const { return m_refused; }
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    std::string m_refused;
    bool m_mounted = false;
};

// A folder on a file system that holds no further entry (a small tmpfs whose one file entry is its own root): making
// a file or a folder in it fails with "no space left". Mounting needs a right the user running the tests may lack:
// refused() then says why, and the test skips.
class FolderWithoutRoom : public SmallMedium {
public:
    // The folder `path` (made when missing) with such a file system mounted on it.
    explicit FolderWithoutRoom(const QString& path) : SmallMedium(path, 64 << 10, 1) {}
};

// Both kinds, for a table of cases.
inline const MediumKind kEveryMediumKind[] = {MediumKind::SmallFileSystem, MediumKind::FileSizeLimit};
inline std::string nameOf(MediumKind kind)
{
    return kind == MediumKind::SmallFileSystem ? "OnASmallFileSystem" : "UnderAFileSizeLimit";
}
inline void PrintTo(MediumKind kind, std::ostream* os)
{
    *os << nameOf(kind);
}

} // namespace testsupport

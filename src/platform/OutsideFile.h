#pragma once
// The one gate for every file read from outside (an album listing, a CSV, a master file, a mail's lists, a print
// job, an XML file): only a regular file no larger than a reader's limit is opened. A device (/dev/zero) or a
// folder is refused, and a FIFO is refused without waiting for a writer (it is opened without blocking and looked
// at through the open handle, so that nothing can be swapped in between the look and the read).
#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace platform {

// Why the gate refused a file.
enum class OutsideFileRefusal {
    None,       // not refused
    Missing,    // no such file
    NotRegular, // a folder, a device, a FIFO or a socket
    TooLarge,   // larger than the reader's limit
    Link,       // a symbolic link where the reader writes the file back
    Unreadable, // it exists but cannot be opened or read
};

// The largest file a reader takes whole by default: far above the largest album file or list the program meets
// (tens of thousands of photos with their attributes), far below what would exhaust the memory.
inline constexpr qint64 kMaxOutsideFileBytes = 256 * 1024 * 1024;

// What a reader asks of the gate.
struct OutsideFileLimits {
    qint64 maxBytes = kMaxOutsideFileBytes; // larger files are refused
    bool noFollowLink = false;              // refuse a symbolic link (for a reader that writes the file back)
};

// The gate's own open, for a reader that reads through the descriptor itself: `path` opened read-only without
// waiting (a FIFO with no writer holds nobody), then looked at through the open handle, so that nothing can be
// swapped in between: only a regular file is kept, its reads made blocking again. The descriptor (at the start of the
// file), or -1 with the reason in `refusal` and the system's error number in `error` (EISDIR for a folder, ENODEV
// for a device, a FIFO or a socket; ELOOP for a link refused by `noFollowLink`). `size` receives the file's size.
int openRegularFile(const QString& path, bool noFollowLink, OutsideFileRefusal* refusal = nullptr,
                    int* error = nullptr, qint64* size = nullptr);
// The gate's look at a descriptor opened without blocking by its caller (beneath a folder held open): only a regular
// file is kept, its reads made blocking again; otherwise `fd` is closed and -1 given as openRegularFile gives it.
// `mode` (when given) receives the kind and permissions of what was opened (0 when it could not be looked at).
int keepRegularFile(int fd, OutsideFileRefusal* refusal = nullptr, int* error = nullptr, qint64* size = nullptr,
                    unsigned* mode = nullptr);
// The same for a file that belongs to the folder `within` (an album's files folder, a folder a received file names):
// a symbolic link - at the file's name or at a folder on its way below `within` - is followed only while what it leads
// to lies in `within` too (as both resolve). A link leading elsewhere is refused (Link, ELOOP) without what it leads to
// being opened; what was opened is looked at again through its descriptor, so that a link swapped in meanwhile is
// refused too.
int openRegularFileWithin(const QString& path, const QString& within, OutsideFileRefusal* refusal = nullptr,
                          int* error = nullptr, qint64* size = nullptr);
// Whether `path` (which exists) lies in the folder `within` once both are resolved, links followed.
bool resolvesWithin(const QString& path, const QString& within);
// Opens what the descriptor `looked` stands for (opened with O_PATH: what stands at a name, looked at without being
// opened) with the open flags `flags`, only when it is a regular file, or a folder where `folder` says so: a device, a
// FIFO, a socket or a link is never opened, so that nothing a device does at its open happens and nothing waits. The
// very file looked at is opened (through its descriptor's name, never by its own name again). The new descriptor, or
// -1 with errno set (ENOTDIR, EISDIR, ENODEV: of another kind). `looked` stays open.
int openLookedAt(int looked, int flags, bool folder);
// The same for what stands at `name`, looked at without following a link there (a link: ELOOP) and without waiting.
int openUnfollowedLookedAt(const QByteArray& name, int flags, bool folder);
// A name by which a library that opens files only by name (Exiv2, libtiff, QSettings) opens the very file the open
// descriptor `fd` is (the system's name of the descriptor): the file the gate judged, never waiting, whatever stands
// at its own name meanwhile. Valid while `fd` stays open.
QString descriptorPath(int fd);
// Opens `path` read-only into `file` when it passes the gate; false with the reason in `refusal` otherwise (and
// `file` closed). For readers that read as they go (a print job page by page).
bool openOutsideFile(const QString& path, QFile& file, OutsideFileRefusal* refusal = nullptr,
                     const OutsideFileLimits& limits = {});
// The whole content of `path` when it passes the gate (a file grown past the limit while read is refused too);
// nothing, with the reason in `refusal`, otherwise.
std::optional<QByteArray> readOutsideFile(const QString& path, OutsideFileRefusal* refusal = nullptr,
                                          const OutsideFileLimits& limits = {});
// The message of a refusal: "指定されたファイルが見つかりません。", "通常のファイルではありません。" (a device, a FIFO,
// a folder), "ファイルを開けません。", "ファイルが大きすぎます。", "リンクのファイルは開けません。" ("" for None).
QString outsideFileRefusalText(OutsideFileRefusal refusal);

} // namespace platform

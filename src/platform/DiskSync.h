#pragma once
// The one way the program forces names and bytes to the disk (fsync): always through a descriptor - a folder it holds
// open, or a name opened in such a folder without following a link at that name - never by a path that the system
// may resolve to something else or refuse (a descriptor's /proc name, a link). Every sync answers whether it held and,
// when not, which file or folder it could not force and why (lastSyncFailure, syncFailureText), so that a step that
// depends on it (pruning the oldest generation, removing what a replacement set aside) is never taken on a sync that
// failed, and the failure is told naming what failed.
//
// A file system that cannot be asked (EINVAL, ENOTSUP, ENOSYS: a pipe, some FUSE mounts) counts as synced.
#include <QString>

#include <functional>

namespace platform {

// A sync that failed: what it could not force (its path as the user knows it) and the error number.
struct SyncFailure {
    QString path;
    int error = 0;
    bool failed() const { return error != 0; }
};

// Forces the open file or folder `fd` to the disk (its data only with `dataOnly`). `shown` names it (the path the
// descriptor was opened at when empty). 0, or the error number (then kept as lastSyncFailure).
int syncDescriptor(int fd, const QString& shown = QString(), bool dataOnly = false);
// Forces everything written on the file system holding the open `fd` to the disk (syncfs): a medium to be taken out.
// `shown` names it.
int syncFileSystem(int fd, const QString& shown = QString());
// Forces the folder or regular file `name` in the open folder `folder` to the disk: opened beneath it, never through
// a link at `name` (ELOOP), nothing of another kind (EINVAL). `shown` names it.
int syncAt(int folder, const QString& name, const QString& shown = QString());
// Keeps a sync that could not even be begun (what was to be synced could not be opened: `error`) as the failure.
int syncNotBegun(const QString& shown, int error);
// The last sync on this thread that failed.
SyncFailure lastSyncFailure();
// The account of a failed sync in the user's words, naming what could not be written:
// "<path> をディスクに書き込めませんでした。(<system text>)".
QString syncFailureText(const SyncFailure& failure);
// The reason alone, for messages that name the file themselves: "ディスクに書き込めませんでした。(<system text>)".
QString syncFailureReason(int error);

// The path as the user knows it: a descriptor's /proc name ("/proc/self/fd/<n>/<rest>") given as the folder open
// there followed by the rest; any other path as it is.
QString shownPath(const QString& path);

// For tests: `hook` is asked before each sync with the shown path of what is about to be synced; a non-zero answer
// is taken as the error the disk gave (nothing is synced then), 0 lets the sync go on. Every sync that held is
// passed to `observer` afterwards. Empty functions remove them.
void setSyncHook(std::function<int(const QString& path)> hook);
void setSyncObserver(std::function<void(const QString& path)> observer);

} // namespace platform

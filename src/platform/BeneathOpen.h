#pragma once
// Opens below a folder held open, never leaving it: the raw part of an album's files handle (common/AlbumFiles.h).
// A name is resolved by the kernel beneath the folder's descriptor (openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_MAGICLINKS); where the kernel cannot (an older kernel, a sandbox that forbids the call, an absolute link),
// by a walk of its names one at a time, each opened without following a link, a link read and resolved from where it
// stands. A symbolic link that stays inside the folder is followed; one that leads out of it (an absolute link to
// elsewhere, ".." above the folder) is refused with ELOOP, nothing of what it leads to opened. Whatever stands at the
// folder's own name meanwhile (another folder renamed into its place, a link) changes nothing: the descriptor is the
// folder that was opened.
#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Opens the folder `path` itself, read-only and close-on-exec, never through a symbolic link at its last name. The
// descriptor, or -1 with the system's error number in `error` (ELOOP: a link, ENOTDIR: no folder, ENOENT: nothing).
int openFolderNoFollow(const QString& path, int* error = nullptr);

// Opens `relative` (names separated by "/"; "" the folder itself) beneath the open folder `root` with the open
// flags `flags` (O_CREAT and O_EXCL are passed on; the mode is 0666 less the umask). Links inside the folder are
// followed; absolute links are followed only when they name the folder by one of `rootNames` (the absolute paths
// the folder had when it was opened). The descriptor, or -1 with the error number in `error` (ELOOP: the name leads
// out of the folder or through too many links).
int openBeneath(int root, const QByteArray& relative, int flags, int* error = nullptr,
                const QList<QByteArray>& rootNames = {});

// How openBeneath resolves (the test seam): the kernel's resolution with the walk where it cannot, or the walk
// alone (what an older kernel does).
enum class BeneathResolution { Kernel, WalkOnly };
void setBeneathResolution(BeneathResolution resolution);

} // namespace platform

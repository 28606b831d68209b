#pragma once
// Work on many files at once (see FileFunctions.h for the single files): the NativePath listings kept for the length
// of one operation, the flush of many files in one pass, and the folder copy whose flush its caller makes once for
// all the copies of its operation.
#include "common/FileFunctions.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

// While an object of this class lives, NativePath lists each folder at most once on this thread (the first time a
// name in it is not found as written) and answers later misses in that folder from the listing: an operation that
// looks up many files of a few folders makes one cache for its length. Caches nest; the outermost one counts.
// A name made in a listed folder afterwards is found when written exactly as made.
class NativePathCache {
public:
    NativePathCache();
    ~NativePathCache();
    NativePathCache(const NativePathCache&) = delete;
    NativePathCache& operator=(const NativePathCache&) = delete;

private:
    bool m_owner = false;
};

// Writes the data of the files `paths` (native paths) and their names in their folders to the disk in one pass:
// the writing of every file is started first and then waited for, so that many small files cost about one wait.
// Each file and folder is opened without waiting, and not through a link at its name (beneath the album's files
// handle for an album held open, where a link that stays inside is followed): a FIFO or a device at a file's name,
// or a link, fails the flush at once. False when a file cannot be opened or written; true for no files.
bool FlushFiles(const QStringList& paths);

// Starts writing the data of the open file `file` to the disk and returns without waiting, so that a later flush of
// it (FlushFiles, a flush of its file system) finds most of it written. Nothing where the platform cannot.
void StartWritingOut(const QFileDevice& file);

// ShellCopyHere with the copies' way to the disk: Durable flushes the file system of the target once when every file
// is copied (what ShellCopyHere does); Cached leaves the flush to the caller, once for all the copies of its
// operation. A file the copy does not take (ShellCopyHere says which) is named in `refused` (when given).
bool ShellCopyHere(const QString& sourceFolder, const QString& targetFolder, CopyDurability durability,
                   CopySourceRefusal* refused = nullptr);

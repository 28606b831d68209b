#pragma once
// The backups of the album backup dialog (module mdl_Backup): an album, the open one or another, copied whole into a
// folder, or split over media as numbered "Media" folders of one folder or one removable medium after the other.
// Each entry makes its checks (with their messages) before anything is written, shows the work on the window its
// caller hands in, and ends with one message: the completion message only when every step succeeded, otherwise the
// step that failed or the cancel.
//
// No window here: the questions and messages go through the message seam; the work is shown on a copy sink (whole
// backup) or a progress sink (split backups, which the user may stop).
#include "album/PartialCopies.h"
#include "album/SqlEngine.h"

#include <QString>

class CopySink;
class ProgressSink;

// How a backup ended (its message has been shown).
enum class BackupEnd {
    Done,      // complete
    Declined,  // refused by a check or declined by the user before anything was written
    Cancelled, // the user cancelled a question or stopped the work
    Failed,    // a step failed
};

// The album to back up.
struct BackupSource {
    QString albumPath;                  // the album file; its kind (".qma" or ".qmb") by its extension
    DbHandle* openConnection = nullptr; // the open album's connection when `albumPath` is the open album: its
                                        // database is copied through it, keeping its lock; may be null
};

// BackupAlbumToFolder: refuses a folder whose album files folder would be the album's own (or lie inside it, or hold
// it); asks before replacing an album of the same name in the folder; refuses a folder whose volume has less room
// than the album's files folder. Then copies the album whole (Photo, Stamp, Draft, Board, a general album's own
// templates, the database, the album file), built beside its place and put in place when complete.
BackupEnd BackupAlbumToFolder(const BackupSource& source, const QString& folder, CopySink* window = nullptr);
// Whether BackupAlbumToFolder refuses `folder` as the album's own: the backup's files folder would be the album's,
// lie inside it or hold it.
bool IsAlbumOwnBackupFolder(const QString& albumPath, const QString& folder);
// The folder the backup dialog offers first for the album: `preferred` (the user's start folder) unless the whole
// backup refuses it as the album's own, as for an album in that very folder; then the folder "バックアップ" beside the
// album, which the backup makes when it is missing. `preferred` as it is without an album.
QString DefaultBackupFolder(const QString& albumPath, const QString& preferred);

// What a whole backup of the album `albumPath` into the folder `folder` replaces there: the album of its name, its files
// folder and database.
ReplacementPlan FolderBackupReplacementOf(const QString& albumPath, const QString& folder);

// The split backup as the ways out of the window name it while it runs ("「分割バックアップ」の途中です。").
inline const QString kSplitBackupWorkName = QStringLiteral("分割バックアップ");

// SplitBackupToFolder: refuses a folder whose volume has less room than the album's files folder; then writes the
// media as "Media1", "Media2", ... of the folder, each of at most 0.89 × `capacity` bytes.
BackupEnd SplitBackupToFolder(const BackupSource& source, const QString& folder, double capacity,
                              ProgressSink* progress = nullptr);

// SplitBackupToMedia: asks the user to mount the first medium at `drive` (a mount point) and again while the split
// size exceeds its room; then writes one medium after the other there, asking for each next medium.
BackupEnd SplitBackupToMedia(const BackupSource& source, const QString& drive, double capacity,
                             ProgressSink* progress = nullptr);

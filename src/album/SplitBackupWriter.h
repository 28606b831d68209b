#pragma once
// The split backup of an album over media (module mdl_Backup): the album's photos, in the order of their numbers, are
// distributed over media of one split size, and every medium becomes a complete album that opens on its own: the
// album settings file, a files folder with the medium's photos, thumbnails, drawings and blackboard images numbered
// from 1, and a database made from the template database holding the whole folder tree and the rows of the
// medium's photos and drawings (written through links of the medium's tables on the album's connection).
//
// The media are "Media1", "Media2", ... either as folders of one folder, or one after the other at one mount point
// where the user mounts the next medium when asked. A medium is built in a folder beside its place and put in place
// only when complete: a failure or a stop leaves the media finished so far and nothing of the one being written; a
// medium folder of an earlier backup is replaced only by a complete new one.
#include "album/PartialCopies.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class ProgressState;
class SqlDatabase;
using DbHandle = std::shared_ptr<SqlDatabase>;

// Where the media go.
enum class MediaTarget {
    Folders,   // "Media" m folders of the chosen folder
    Removable, // one medium after the other at the chosen mount point
};

// The split size of a medium: 0.89 of its capacity in bytes.
double SplitSizeOf(double capacityBytes);

struct SplitBackupResult {
    enum class Status {
        Done,           // every photo is on a complete medium
        NothingToWrite, // the album has no photo rows: no medium was written
        Cancelled,      // the user cancelled a question or stopped the work
        Failed,         // a step failed; `failure` names it
    };
    Status status = Status::Failed;
    int mediaWritten = 0; // complete media
    QString failure;      // the failure message (Failed)
    QString kept;         // Done: the line naming the folders of earlier media kept beside the media (KeptSetAsidesText)
};

// Settles what split backups killed while they replaced the medium folder `place` left, as the next backup there does:
// what RemoveDeadPartialCopies undoes in its folder, then an earlier medium set aside that still holds what the backup
// does not write (the user's notes, folders and hidden files) - back in its place when that is free, else carried into
// the medium proven to have taken its place (FinishHeldSetAsides).
void SettleKilledMedium(const QString& place);

// The name of the set of media a split backup writes into a folder ("Media": "Media1", "Media2", ...). The set in the
// folder `target` is one place (MediaSetPlan, its hold MediaSetHoldPath: ".Media.lock"), held from the first look at it
// to the end message: another program's split into the folder, or a backup into one of its media, is refused as in use
// meanwhile. The caller of a split into folders holds it (a Replacement of that plan); each medium (MediumPlan) is
// held besides while it is written, inside the set.
QString MediaSetName();
QString MediaSetHoldPath(const QString& target);
ReplacementPlan MediaSetPlan(const QString& target);
ReplacementPlan MediumPlan(const QString& target, int number, MediaTarget kind);

class SplitBackupWriter {
public:
    // `albumPath` is the album file (its kind by its extension), `target` the folder or mount point, `splitSize` the
    // bytes a medium takes at most (a photo larger than that goes alone onto a medium).
    SplitBackupWriter(const QString& albumPath, const QString& target, MediaTarget kind, double splitSize);

    // Where the work is shown (the current photo and medium, a bar over the photos) and may be stopped; may be null.
    void setProgress(ProgressState* progress) { m_progress = progress; }
    // The open album's connection to its database, through which its rows are read (may be null: see
    // AlbumConnectionForCopy).
    void setConnection(DbHandle* connection) { m_connection = connection; }

    // WriteMediaFolders / WriteRemovableMedia: writes the media. On removable media it asks for each medium (the
    // questions of the medium already holding a backup, of the next medium and of too little room) through the
    // message seam; a Cancel there ends the writer as Cancelled.
    SplitBackupResult run();

    // The medium folder of medium `number` under `target`: target, "/Media", number.
    static QString MediumFolder(const QString& target, int number);

private:
    QString m_albumPath;
    QString m_target;
    MediaTarget m_kind;
    double m_splitSize;
    ProgressState* m_progress = nullptr;
    DbHandle* m_connection = nullptr;
};

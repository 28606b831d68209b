#pragma once
// Copies of an album on disk as a whole (module mdl_Backup): the generation backup made at every open of an album
// file, the copy of the open album to another album path (save under another name, a template turned into an
// album), the user template made from the open album, and the small path and size helpers many windows use.
//
// The album stays open and locked throughout: the generation backup and the album copies read the database through
// the album's connection (handed in by its owner), which never gives up its lock, so that no other program can take
// the album in the middle of a copy. A copy or a generation is built in a temporary folder beside
// its place and put in place only when every step succeeded; a failed copy leaves nothing behind and names the step
// that failed.
#include "album/PartialCopies.h"
#include "album/SqlEngine.h"
#include "common/FileFunctions.h"

#include <QDateTime>
#include <QStorageInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

class AlbumFiles;
class CopySink;

// ---- Path and size helpers (never raise; "" or 0 on error) ---------------------------------------------------

// The text before the last "." of a path or file name; "" when it has none.
QString CutExtension(const QString& path);
// The part after the last separator ("\" or "/"); the whole text when there is none, "" for a trailing separator.
QString GetFileNamePart(const QString& path);
// The total size in bytes of the files in the folder and all its sub-folders; 0 when it is no folder.
qint64 GetFolderSize(const QString& folder);
// Whether an album file is of the second kind (general album): its extension is not "qma" (case ignored).
bool IsGeneralAlbumFile(const QString& albumFilePath);
// The files folder of an album file by its own kind: "<path without extension>.Files" for ".qma",
// "<...>I.Files" otherwise; the existing folder is found whatever its case.
QString AlbumFilesFolderOf(const QString& albumFilePath);
// GetFolderSize of the album's files folder (by the album file's own kind); 0 on error.
qint64 GetAlbumSize(const QString& albumFilePath);
// True when the album's files folder (by the album file's own kind) exists.
bool AlbumFilesFolderExists(const QString& albumFilePath);
// The bytes free to the user on the volume the path lies on (the nearest existing folder above a path that does
// not exist yet); 0 when it cannot be read. Answered by the probe installed with setDriveFreeSpaceProbe when there
// is one.
qint64 GetDriveFreeSpace(const QString& path);
// The volume the path lies on: that of the nearest existing folder above a path that does not exist yet; not valid
// when there is none.
QStorageInfo VolumeOf(const QString& path);
// Installs the answer of GetDriveFreeSpace (tests set the room of a target); an empty function restores the volume's.
using DriveFreeSpaceProbe = std::function<qint64(const QString& path)>;
void setDriveFreeSpaceProbe(DriveFreeSpaceProbe probe);
// Whether the path `inner` is the path `outer` or lies somewhere below it (as the file system resolves both, case
// ignored).
bool IsSameOrInsideFolder(const QString& inner, const QString& outer);
// (DeleteFolderIfExists, the one removal of a folder, is in common/FileFunctions.h.)

// ---- Generation backups ----------------------------------------------------------------------------------------

// Results of AutoBackupAlbum.
namespace BackupResult {
constexpr qint32 Done = 1;            // the generation is complete (older generations pruned when asked)
constexpr qint32 CopyFailed = 75;     // a file of the generation could not be copied; nothing was pruned
constexpr qint32 FolderFailed = 76;   // the "BackUp" folder or the generation folder could not be made
constexpr qint32 NotSynced = 77;      // the generation is in place but the disk did not take it (its files, its folder
                                      // or "BackUp" holding its name): nothing was pruned
} // namespace BackupResult

// Whether AutoBackupAlbum deletes the oldest generations at once, or leaves that to PruneBackupGenerations (the
// album's open: only an open that succeeded may push out an older generation).
enum class BackupPruning { Prune, Later };

// The name of the folder "BackUp" in an album's files folder.
inline const QString kBackupFolderName = QStringLiteral("BackUp");
// The stray counter file of older versions, removed at every backup.
inline const QString kBackupCountFileName = QStringLiteral("BackUpCount.txt");

// The generation folder name for a moment: "yyyymmdd_hhmmss".
QString GenerationName(const QDateTime& moment);
// Whether a folder name is a generation's: "yyyymmdd_hhmmss" with a real date and time, optionally followed by
// "_" and a number of 2 or more (a second generation of the same second). Other folders in "BackUp" are the user's
// and are neither counted nor deleted.
bool IsGenerationName(const QString& name);
// The generation folder names among `names`, oldest first (by time, then by the number after the time).
QStringList SortedGenerations(const QStringList& names);
// The generations to keep: the "BackUp" setting as a number; a setting that is not a number gives its default
// (20), and fewer than 1 gives 1, so the generation just made is never deleted.
int BackupGenerationsToKeep();

// AutoBackupAlbum: makes a generation of the album file `albumPath` in "<files folder>/BackUp/<generation>": the
// album file as "<name>.<extension>" and the album database as "<name>.m00", both stamped with the moment the backup
// began (Now()). The generation is built under a temporary name beside the others ("<generation>.part-...") and
// named when complete; temporaries a stopped backup left are removed first. Two backups within one second never
// share a folder: the second gets the name followed by "_2" (then "_3" ...). Only when both copies succeeded are the
// oldest generations deleted down to BackupGenerationsToKeep() (with BackupPruning::Prune); a failed generation is
// removed again and the older ones stay. The database is copied through the album's `connection` to it, which stays
// open and keeps its lock, never by its name (whatever stands at that name since the open does not count; see
// AlbumConnectionForCopy): another album's connection fails the generation (CopyFailed). A "BackUp" that is a
// symbolic link leading out of the files folder is not written through (one that stays inside it is followed).
// Returns a BackupResult; the caller shows "バックアップファイルの生成に失敗しました。" for anything but 1, followed by
// what `failure` (when given) names: the "BackUp" folder (what stands there when it is no folder, a link out of the
// files folder) or the file of the generation that could not be made, and why; nothing when the reason is unknown.
qint32 AutoBackupAlbum(const QString& albumPath, const QString& extension, DbHandle* connection,
                       BackupPruning pruning = BackupPruning::Prune, CopySourceRefusal* failure = nullptr);
// A generation of an album made for its open (StartAlbumGeneration), as AutoBackupAlbum makes one, while the open goes
// on: its files are copied at once, before anything of the album changes; the disk is waited for by a thread of its
// own - the copies forced to the disk in the generation's folder of its own, then the folder given the generation's
// name, then that name forced to the disk - so that the open's load does not wait for it. Nothing older is pruned for
// it before finish() has said it is on the disk.
class AlbumGeneration {
public:
    ~AlbumGeneration(); // waits for the disk as finish() does
    AlbumGeneration(const AlbumGeneration&) = delete;
    AlbumGeneration& operator=(const AlbumGeneration&) = delete;
    // Waits until the generation is on the disk or failed: a BackupResult, `failure` (when given) naming what failed
    // and why as AutoBackupAlbum's does.
    qint32 finish(CopySourceRefusal* failure = nullptr);
    // Whether the disk is still being waited for (else finish() answers at once).
    bool settling() const { return m_settling.joinable(); }
    // The generation's name once finish() has said it stands (else empty).
    QString name() const;

    // What the generation holds until it stands (AlbumBackup.cpp).
    struct Work;

private:
    friend std::unique_ptr<AlbumGeneration> StartAlbumGeneration(const QString&, const QString&, DbHandle*);
    AlbumGeneration();
    std::unique_ptr<Work> m_work;
    qint32 m_result = BackupResult::Done;
    CopySourceRefusal m_why;
    std::thread m_settling;
};
// Starts the generation of the album `albumPath` for its open, the database copied through `connection` (see
// AutoBackupAlbum); a generation that could not be copied has its result at once.
std::unique_ptr<AlbumGeneration> StartAlbumGeneration(const QString& albumPath, const QString& extension,
                                                      DbHandle* connection);
// The connection a copy of an album reads its database `databasePath` (in the album's files folder) through, in
// `connection`: `given` when it was opened for that database (IsConnectionTo); with none given, the connection this
// process holds to it, else one of its own opened beneath a handle of the album's files folder (held in `held` while
// the copy lasts), so that what is read is the file at the database's name inside the files folder, never what a
// link there leads out to. False when there is none: `given` is another database's, or the database cannot be
// opened so.
bool AlbumConnectionForCopy(DbHandle* given, const QString& databasePath, DbHandle& connection,
                            std::shared_ptr<const AlbumFiles>& held);
// Deletes the oldest generations of the album `albumPath` down to BackupGenerationsToKeep(), never `newest` (the
// generation just made, which counts as the newest whatever the names of the others say).
void PruneBackupGenerations(const QString& albumPath, const QString& newest);

// ---- Album copies and user templates ----------------------------------------------------------------------------

// The steps of a copy, in order; a failed copy reports the step it stopped at.
enum class CopyStep {
    FilesFolder,    // make the files folder (in its temporary place)
    PhotoFiles,     // "Photo"
    StampFiles,     // "Stamp"
    DraftFiles,     // "Draft"
    BoardFiles,     // "Board"
    UserTemplates,  // the user templates a general album keeps in its files folder
    DatabaseFile,   // the copy of the album database
    EmptyRows,      // a template's database: photo, drawing and digest rows deleted
    DatabaseReopen, // (not reached: the album's own database stays open through every copy)
    PutInPlace,     // the finished files folder moved to its place
    AlbumFile,      // the album settings file
    TemplateFile,   // the template file (a copy of the album settings file)
    Done,
};
// The name of a step for the failure message, such as "写真ファイルのコピー".
QString CopyStepName(CopyStep step);

struct CopyOutcome {
    bool ok = false;
    CopyStep step = CopyStep::FilesFolder; // Done when ok; otherwise the step that failed
    QString link; // a target refused because this name of it (files folder, album file) is a symbolic link
    // A file of the album the copy did not take, and why: a link leading out of the album's files folder (what it
    // leads to is never copied), a sub-folder that is a link, what is no regular file, or a file that cannot be read.
    CopySourceRefusal refused;
    QString inUse; // a target refused because another program (or this one) has this album of it open
};
// The message of a copy that did not succeed: the link refusal naming the link when the target was refused for one
// (platform::linkRefusalText), the in-use message naming the album when it was refused for that (PlaceInUseText),
// else `head` and the step that failed, and the file it did not take with why.
QString CopyFailureText(const QString& head, const CopyOutcome& outcome);
// The line naming the file a copy did not take and why ("\r" + file + " : " + reason); "" when it names none.
QString CopyRefusalLine(const CopySourceRefusal& refused);

// What a copy needs to know of the open album it copies: its kind (which names its files folder), its exclusive
// connection (the database is read through it, so that the album stays locked; null when it holds none), and
// whether a template is being turned into an album (CopyAlbumTo then says nothing when done).
struct AlbumCopyContext {
    bool generalAlbum = false;
    DbHandle* connection = nullptr;
    bool templateToAlbum = false;
    // Where CopyAlbumTo hands the hold of the target's name on once the copy stands (save as keeps it until it has the
    // copy open); null: let go of with the copy's end.
    std::unique_ptr<platform::LockFile>* keepHold = nullptr;
    // Writes the copy's album file at the path it is handed (beside the copy's files, before the copy takes its place)
    // from the open album as it is now, instead of copying the album file on the disk, which may hold less (a folder
    // the album can no longer be saved in): true when written, else false with why. Null: the file on the disk is
    // copied.
    std::function<bool(const QString& file, QString* why)> writeAlbumFile;
};

// Results of CopyAlbumTo and CreateUserTemplate.
namespace AlbumCopyResult {
constexpr qint32 Declined = 0;  // the user declined to overwrite, or the target was refused: nothing changed
constexpr qint32 Copied = 1;    // CopyAlbumTo: the copy is complete
constexpr qint32 Failed = -1;   // a step failed: the failure message named it; nothing of the copy is left
constexpr qint32 TemplateMade = 16; // CreateUserTemplate: the template is complete
} // namespace AlbumCopyResult

// CopyAlbumFiles: copies the album `source` (the open album; files folder by its kind) to the album path `target`:
// "Photo", "Stamp", "Draft", "Board", a general album's user templates, the database (read through the album's
// connection, never by its name: AlbumConnectionForCopy; without one the copy ends, naming the database) and the
// album file. The copy takes nothing a link leads to out of the album's files folder: such a
// file, or a sub-folder that is a link, ends the copy, named (CopyOutcome::refused). The files folder is built beside its place with the album file in it, flushed to the
// disk once, and put in place with the album file when complete (PutAlbumInPlace: an existing one's "BackUp" folder
// kept in the new one); then what stopped copies into that place set aside ("<files folder>.old-…") goes. What killed
// copies left in the target's folder, whatever their names, goes first (RemoveDeadPartialCopies). A target whose files
// folder or album file is a symbolic link is refused before anything moves (the outcome names the link). An album at
// the target is locked from before anything is made until the copy stands in its place (AlbumReplacementLock): one
// another program has open is refused before anything is made (the outcome names it). On failure nothing of the copy
// is left, an existing target is as it was. `window` (may be null) shows each step.
CopyOutcome CopyAlbumFiles(const QString& source, const QString& target, const AlbumCopyContext& context,
                           CopySink* window = nullptr);
// The same, inside the replacement `begun` of the target (AlbumReplacementOf) its caller began and asked about.
CopyOutcome CopyAlbumFiles(const QString& source, const QString& target, const AlbumCopyContext& context,
                           CopySink* window, Replacement& begun);
// What a copy of an album to the album path `target` replaces: its files folder (by its kind), the album file beside
// it and the database in it.
ReplacementPlan AlbumReplacementOf(const QString& target, bool generalAlbum);
// What a user template at `templatePath` replaces: its files folder and template file. It never replaces a files folder
// (a name taken refuses it), so it holds no album.
ReplacementPlan TemplateReplacementOf(const QString& templatePath);
// What a generation backup made at `moment` in the album's "BackUp" folder `backupFolder` writes: its generation's
// folder, its name held by the album's own lock.
ReplacementPlan GenerationReplacementOf(const QString& backupFolder, const QDateTime& moment);
// The outcome of a copy whose replacement of the target did not begin (`start` is not Ready).
CopyOutcome NotBegun(const Replacement& replacement, Replacement::Start start);

// CopyAlbumTo: the save of the open album under another album path. Asks before replacing an existing album (or
// files folder) of that name (once what killed copies left in the target's folder went); shows the copy on `window` (the caller's copy window; may be null) while copying;
// then "保存しました。" (not while a template is being turned into an album), or the failure message naming the
// step. An AlbumCopyResult. A target that is the source album itself, or whose files folder lies inside the
// source's (or the other way round), is refused with a message; so is, before the question, a target whose files
// folder or album file is a symbolic link (platform::linkRefusalText naming it).
qint32 CopyAlbumTo(const QString& source, const QString& target, const AlbumCopyContext& context,
                   CopySink* window = nullptr);

// MakeUserTemplateFiles: builds the template `templatePath` from the open album `albumPath`: the files folder
// "<template name>.Files" with empty "Photo", "Stamp", "Draft" and "Board" and a copy of the album database without
// photo, drawing and digest rows (folder rows kept), and the template file, a copy of the album file. Built beside its
// place and put in place with the template file when complete (PutAlbumInPlace); nothing left on failure. What killed
// copies left in the template's folder goes first. A files folder or template file that is a link is refused.
CopyOutcome MakeUserTemplateFiles(const QString& albumPath, const QString& templatePath, const AlbumCopyContext& context,
                                  CopySink* window = nullptr);
CopyOutcome MakeUserTemplateFiles(const QString& albumPath, const QString& templatePath, const AlbumCopyContext& context,
                                  CopySink* window, Replacement& begun);

// CreateUserTemplate: refuses a template whose files folder "<name>.Files" or template file is a symbolic link
// (platform::linkRefusalText naming it), and a template name for which an album "<name>.qma" or a folder
// "<name>.Files" already exists in the chosen folder; otherwise builds the template, shown on `window` (may be null), and reports
// "テンプレート保存しました。" or the failing step. An AlbumCopyResult (16 when made).
qint32 CreateUserTemplate(const QString& albumPath, const QString& templatePath, const AlbumCopyContext& context,
                          CopySink* window = nullptr);

// ---- Test seam ------------------------------------------------------------------------------------------------

// Copies one file (source, target); true on success. The module copies its single files through this (by default
// CopyFileSilent), so that a test can make a chosen copy fail. An empty function restores the default.
using BackupFileCopier = std::function<bool(const QString& source, const QString& target)>;
void setBackupFileCopier(BackupFileCopier copier);

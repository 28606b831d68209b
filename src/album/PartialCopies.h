#pragma once
// The folders an album copy works in and how what a killed copy left is undone.
//
// A copy of an album (save under another name, the copy of the open album, a whole backup into a folder, a user
// template, the album the command-line CSV import builds) is built in a folder beside its place and put in place only
// when complete, together with the album file it holds. Every folder a copy makes or sets aside carries a marker file
// the copying process holds locked, so that the next copy into that folder tells a dead copy's folders from a live
// copy's and from the user's own, undoes what the dead one left, and leaves everything else alone.
//
// No copy goes through a symbolic link: a target whose files folder or album file is a link is refused before
// anything moves (LinkedCopyTarget), and every folder these copies remove goes by DeleteFolderIfExists, which takes a
// link away as a link and never follows one.
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AlbumReplacementLock;
namespace platform {
class LockFile;
}

// The marker file inside a folder a copy is working on, locked (flock) by the copying process: the folder it builds,
// and a files folder it sets aside. It names what the folder is to the copy, the tag in the folder's name and the
// place the folder stands for - what every file system keeps, never the device and file numbers a medium mounted
// again hands out anew - so that a marker copied along with a folder under another name, or made by anyone else, is
// no marker of a copy. The folder a copy builds and the one it sets aside carry the same tag: the copy in its place
// proves by its marker which folder set aside it replaced.
inline const QString kPartialCopyMarkerName = QStringLiteral(".copy-in-progress");

// The folder a copy is built in, beside the place it will take: "<place>.part-<tag>", removed with everything in it
// unless moved to its place. While it is being built it holds a marker file locked by the building process, so that
// a folder a killed copy left is told from a live copy's (whose lock is held) and from a folder the program did not
// make (which has no marker). It is made under a hidden name of the program's (".pictorum-<place name>.part-<tag>")
// and takes its own name only once marked: a copy killed before that leaves the hidden folder, empty or holding only
// the marker's draft that nobody holds, and the next copy into that folder removes it. Where the file system takes
// no locks the folder is built unmarked (and a killed copy's stays) - but the folder a replacement into a folder it
// holds builds there (`markedWithoutLocks`: EntriesStaging), which is marked by its marker's text all the same: the
// next replacement into that folder, holding it in turn, knows it dead by that text.
class PartialCopyFolder {
public:
    // Built beside `place` as "<place>.part-<tag>", or as "<builtAs>.part-<tag>" beside it when `builtAs` is given
    // (a hidden name in the same folder, or inside the place for a replacement into it).
    explicit PartialCopyFolder(const QString& place, const QString& builtAs = QString(),
                               bool markedWithoutLocks = false);
    ~PartialCopyFolder();
    PartialCopyFolder(const PartialCopyFolder&) = delete;
    PartialCopyFolder& operator=(const PartialCopyFolder&) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    // Why it could not be made (the system's error number) when not ok().
    int error() const { return m_error; }
    QString path() const { return m_path; }
    // The tag of its name, which its marker names too.
    QString tag() const { return m_tag; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // Where the folder holds the file that goes beside it as `file` once it is in its place (PutAlbumInPlace).
    QString heldFilePath(const QString& file) const;
    // Moves the folder to `place` (which must not exist, not even as a link) and drops its marker; kept from then on.
    bool moveTo(const QString& place);
    // Moves the folder to `place` (which must not exist, not even as a link), still marked until finish(); kept from
    // then on.
    bool moveMarked(const QString& place);
    // Drops the marker of the folder moved to its place (after exchangeWith: of both folders).
    void finish();
    // Lets go of its markers and leaves everything where it stands, still marked, as a program killed now would: what
    // it built and what it was exchanged with stay for the next run there to settle (never removed by the destructor).
    void leave() { m_kept = true; }
    // Removes the folder wherever it is now (also once moved to its place), its marker let go of first - only while
    // the folder there is its own (carries the marker it holds): one another program put at the place stays.
    void discard();
    // Exchanges the folder with the folder at `place` in one step, where the file system can: the new folder stands
    // in the place, still marked until what stood there is gone or kept (the destructor removes it unless it was
    // moved on; finish()), and this folder holds what stood there. False, with nothing moved, where the file system
    // cannot (EINVAL on exFAT or vfat) or the exchange fails.
    bool exchangeWith(const QString& place);

private:
    // Whether the folder at `path` is the one this copy made: it carries the marker this copy holds (unmarked: the
    // same device and file numbers).
    bool isOwnFolder(const QString& path) const;
    void rememberNumbers(const QString& path);

    QString m_path;
    QString m_built; // where it was built ("<place>.part-<tag>")
    quint64 m_device = 0;
    quint64 m_number = 0; // of the folder it holds, for a copy built unmarked
    QString m_tag;
    int m_marker = -1; // the locked marker's descriptor
    // After exchangeWith: the place this folder was exchanged into, and the marker it carries there.
    QString m_exchangedInto;
    int m_placeMarker = -1;
    bool m_kept = false;
    int m_error = 0;
};

// What a folder set aside is to the one that set it aside.
enum class AsideKind {
    Replaced, // a files folder a copy replaces: once the new one stands it hands on its carried folders and goes
    Held,     // a folder holding what is not all the program's (the user's folders in an export folder): it comes back
              // when its place is free, and otherwise waits for the one that set it aside (FinishHeldSetAsides)
};

// A folder set aside while a new one takes its place: moved to "<place>.old-<tag>", marked first with a marker this
// process holds locked, so that a process killed at any point leaves it marked as set aside for the next sweep
// (RemoveDeadPartialCopies puts it back where its place is free). A draft a killed process left for the folder's
// marker is cleared before the marking, so no leftover keeps a folder set aside from being marked. Where the file
// system takes no locks it is set aside unmarked (the open of an album names such a folder). `tag` is the tag of
// the copy that takes its place (PartialCopyFolder::tag), a fresh one when empty. ok() false: nothing moved (also
// when the name of the tag given is taken).
class SetAsideFolder {
public:
    SetAsideFolder(const QString& place, AsideKind kind, const QString& tag = QString());
    // Lets go of the lock: a folder neither put back, removed nor kept stays marked, for the next sweep.
    ~SetAsideFolder();
    SetAsideFolder(const SetAsideFolder&) = delete;
    SetAsideFolder& operator=(const SetAsideFolder&) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // Back to its place (which must be free), its marker dropped.
    bool putBack();
    // Removed, marker and all; its lock is let go of first.
    bool remove();
    // Stays where it is, its marker dropped: the user's from then on.
    void keep();

private:
    QString m_place;
    QString m_path;
    int m_marker = -1;
};

// Removes from `folder` what copies killed there left (their markers held by nobody): the folders "<name>.part-<tag>"
// of any name they were building (also the hidden ones of copies killed before their marker was made: empty, or
// holding only the marker's draft); a files folder one put in its place before its album file (the album file still
// held inside); and
// puts a files folder one set aside ("<name>.old-<tag>") back in its place when that place is free. A folder set
// aside is removed only when the folder in its place is proven the copy that replaced it: it carries the marker of
// the same tag, left by a copy that is gone and was complete, and holds the album database the folder set aside holds
// (SweepSetAsideFolders: the database its album file names); it first hands its "BackUp" and "Unclaimed" on to the
// new one. Any other folder in its
// place - one the user or a sync tool made, one a marker of an earlier version names - proves nothing: both stay, and
// the open of the album names both (UnsettledReplacementOf). One set aside as AsideKind::Held is left to
// FinishHeldSetAsides, which the one replacement that holds folders so runs for its own place: a held marker moves
// nothing here. A folder set aside that comes back - or that the user gave its name back - takes the album file it
// replaced kept in it (PutAlbumInPlace) back beside it. A
// folder set aside by a copy killed while it marked it - the marker's draft still in it, empty or naming it - comes
// back the same way when its place is free; the dead draft of a folder nobody set aside is removed. A live copy's
// folders, folders without a marker and folders whose marker was not made for them are left alone. A marker an
// earlier version wrote (naming its folder by device and file numbers) counts only while those match, and never
// licenses a folder set aside to go. Before all that, what a replacement into `folder` (Replacement::putEntries) that
// is gone had put there while its journal stood goes back into its building folder - a folder only when it carries
// the marker of that replacement's tag made for it, a file only when its size and digest are those the journal
// names - and goes with it. Where the medium takes no locks a marker nobody can lock is taken for a live copy's and
// left; the replacement into `folder` that holds it (Replacement::begin) sweeps it knowing what such replacements left
// there dead by their markers' text. The number of folders removed or put back.
int RemoveDeadPartialCopies(const QString& folder);

// Settles what the copy in the place `place` set aside, when that copy is gone and proven its replacement (as
// RemoveDeadPartialCopies does): "<place>.old-<its tag>" hands on its backups and unclaimed photos and goes; then the
// copy's marker goes. A live copy's, and every folder set aside whose tag is not the copy's (the user's
// "写し.Files.old-2024" among them), stay.
void SweepSetAsideFolders(const QString& place);

// Finishes what replacements of the folder `place` killed after they set it aside as AsideKind::Held left: such a
// folder whose place is free goes back when it holds what that replacement writes (`holdsWhatItWrites(aside)`: an
// earlier one of its own, as it set aside); one whose place the new folder of its replacement took - proven by that
// folder's marker of the same tag, left by a replacement that is gone - is handed to `carry(aside, place)`, which
// moves what is the user's into the new folder, and goes when all moved (else it stays, unmarked, with what did not,
// and is added to `kept`); then the new folder's marker goes. Any other folder in its place (one the user or a sync
// tool made) proves nothing, and a folder of the user's of such a name whose marker names its own place, holding
// nothing that replacement writes, is none of its: they stay as they are. The number of folders finished.
int FinishHeldSetAsides(const QString& place, const std::function<bool(const QString&, const QString&)>& carry,
                        const std::function<bool(const QString&)>& holdsWhatItWrites, QStringList* kept = nullptr);

// The folders beside `place` named as set aside from it ("<place name>.old-<tag>"), marked or not.
QStringList SetAsideFoldersOf(const QString& place);

// What a replacement of `place` killed on the way left that the sweeps could not settle on proof: the folders set
// aside from it that still carry the marker (or its draft) of a replacement that is gone, while another folder stands
// in the place; the folders a copy of it built ("<place>.part-<tag>") that still carry such a marker (an earlier
// version's, on a medium mounted again since); and whether the folder in the place is a copy that is gone and was
// never finished (its album file still in it: a copy whose marker an earlier version wrote on another mount). What a
// marker says is not proof: a folder of the user's shaped so, with a marker made for another folder, is named the same.
struct UnsettledReplacement {
    QStringList asides;
    QStringList parts;
    bool unfinishedCopy = false;
    bool any() const { return unfinishedCopy || !asides.isEmpty(); }
    // Every folder beside the place named.
    QStringList beside() const { return asides + parts; }
};
UnsettledReplacement UnsettledReplacementOf(const QString& place);

// Whether a replacement of `place` that another program (or this one) is running has it out of the way: the folder at
// `place` or a folder set aside from it carries a marker a live process holds. Between the setting aside and the new
// album file beside the new folder, what stands at the names is neither the old album nor the new one.
bool ReplacementUnderWay(const QString& place);

// Refuses every exchange of two folders as a file system without one does (EINVAL), or lets them be again. For tests.
void setFolderExchangeRefused(bool refused);

// The first of `paths` that is itself a symbolic link (a link in a folder above does not count); "" when none is.
// A copy refuses such a target before anything moves, naming the link (platform::linkRefusalText).
QString LinkedCopyTarget(const QStringList& paths);

// Forces what was renamed into place to the disk: each of `paths` (a folder or a regular file, never through a link
// at its name; "" passed over) and then each folder that holds one, so that a power cut afterwards finds the names as
// they stand now. Every replacement does so before it says it is done (PutAlbumInPlace does). False when one cannot
// be (nothing of another kind is opened).
bool SyncPlaced(const QStringList& paths);
// Calls `observer` with every folder and file SyncPlaced has forced to the disk (tests record them); an empty function
// removes it.
void setPlacedSyncObserver(std::function<void(const QString& path)> observer);

// How PutAlbumInPlace ended.
enum class Placing {
    Done,         // the folder and the album file are in place, on the disk
    FolderFailed, // the folder could not take its place (or the place or the album file is a link): nothing moved
    FileFailed,   // the album file could not go beside it: everything is as it was
    InUse,        // another program's replacement of the place is under way (a live marker on the folder there or
                  // on one set aside from it): nothing moved
    NotSynced,    // in place, but the file system did not say the names are on the disk: a folder it replaced stays set
                  // aside, marked, for the next run there to settle
};

// Moves what of the folder `aside` (set aside from its place) the replacement does not write into the new folder
// `place`; false when something could not move (it stays in `aside`).
using CarryUnwritten = std::function<bool(const QString& aside, const QString& place)>;

// Puts the finished files folder `staging` in the place `place` and the album (or template) file it holds
// (staging.heldFilePath(albumFile)) beside it as `albumFile`, replacing an album there. A place or an album file that
// is a symbolic link is refused before anything moves, and so is a place another program is replacing
// (ReplacementUnderWay: Placing::InUse). A files folder in that place is set aside first ("<place>.old-<the copy's
// tag>", marked as the copy's), and the album file standing beside it is kept in it (under the name a copy holds its
// album file by) before the new one goes there; it comes back, with that album file, when the album file cannot be
// put beside the new folder, and goes once it is there, handing its "BackUp" and "Unclaimed" folders on to the new one
// (it stays while it still holds some). With `carry`, the folder in the place holds what the copy does not write (a
// medium folder the user added to): it is set aside as AsideKind::Held, `carry` moves what is not the copy's into the
// new folder, and it is kept, unmarked, holding what could not move (SetAsideFoldersOf names it; a kill on the way
// leaves it to FinishHeldSetAsides with the same `carry`). Until the folder set aside is gone the new folder stays
// marked: a program killed on the way
// leaves nothing that RemoveDeadPartialCopies does not put back as it was, or settle on the proof of the tag. The
// albums `replaced` holds (AlbumReplacementLock) are let go of once the album file is in place, before the folder set
// aside goes: no file of it is held open when it is removed. The new folder, the album file and the folder that holds
// them are forced to the disk (SyncPlaced) before the old folder goes (it stays set aside when they cannot be), and
// again after.
Placing PutAlbumInPlace(PartialCopyFolder& staging, const QString& place, const QString& albumFile,
                        AlbumReplacementLock* replaced = nullptr, const CarryUnwritten& carry = {});

// Moves every entry of the folder `from` (set aside) into the folder `to` but the program's own markers and what
// `written` takes for the replacement's own (what it writes anew: it goes with the folder set aside). An entry whose
// name is taken in `to` stays. False when something could not move (it stays in `from`).
bool CarryEntries(const QString& from, const QString& to, const std::function<bool(const QFileInfo& entry)>& written);

// The folders set aside from `place` that stand beside it kept by the replacement that asks (the user's from then on):
// those of its own tags `ownTags` (what it could not move), and those one of its kind killed on the way left beside a
// folder made again at the place - marked as set aside by a marker made for them and holding what that replacement
// writes (`holdsWhatItWrites`). One another program's replacement under way holds is none, nor is a folder of the
// user's of such a name (unmarked, or holding nothing such a replacement writes).
QStringList KeptSetAsidesOf(const QString& place, const QStringList& ownTags,
                            const std::function<bool(const QString&)>& holdsWhatItWrites);
// Whether `folder` holds at its top an album file ("*.qma", "*.qmb", no link) with its files folder beside it: what a
// split backup writes into a medium.
bool HoldsAlbumWithItsFiles(const QString& folder);
// The line an end message adds naming the folders `kept` (KeptSetAsidesOf): "" when there is none.
QString KeptSetAsidesText(const QStringList& kept);

// ---- The one way through a replacement ------------------------------------------------------------------------

// What a replacement puts in place: the folder `place` (an album's or a template's files folder, a split medium, a
// received mail's folder, an export's photo folder), the file that goes beside it (`file`: the album or template
// file, the export's CSV; "" when none), and the album database that stands at the place when an album stands there
// (`database`, "" when none can).
struct ReplacementPlan {
    QString place;
    QString file;
    QString database;
    // Whether the replacement writes the place (false: only the file; the place's name is held all the same).
    bool writesPlace = true;
    // Whether the place lies inside an album this program holds open (a generation in its "BackUp" folder): the
    // album's own lock holds the name, and no lock file of its own is made for it.
    bool heldByAlbum = false;
    // Whether the replacement puts what it built into the folder `place`, which stays (an export's output folder, a
    // medium's top, perhaps a mount point): each entry of its building folder to a name free there, all or none
    // (Replacement::putEntries). The folder must exist; it is taken as it leads, and held from inside
    // (FolderHoldPath). Made by IntoFolderPlan.
    bool intoFolder = false;
    // The hold of the set of places the caller holds this one as part of (SetHoldPath: a split backup's media), which
    // does not keep it out; "" none.
    QString heldWithin = {};
    // Where the new folder is built beside the place when not under the place's own name (a mail's hidden
    // ".<uid>"; inside the place for a replacement into it, ".<its name>"); "" the place's.
    QString builtAs = {};
    // The names (relative to the place) the replacement writes inside the place besides what it copies there: the CSV
    // export's list of the files it wrote.
    QStringList within = {};
};

// The plan of a replacement into the folder `folder` (ReplacementPlan::intoFolder), built inside it as ".<its name>".
ReplacementPlan IntoFolderPlan(const QString& folder);

// The names of a replacement's folders for the tag `tag`: the one it builds ("<place>.part-<tag>", or "<builtAs>.part-
// <tag>"), that folder's first, hidden name (".pictorum-<…>.part-<tag>"), and the one it sets aside ("<place>.old-<tag>").
QString PartialCopyName(const QString& place, const QString& tag, const QString& builtAs = QString());
QString FirstPartialCopyName(const QString& place, const QString& tag, const QString& builtAs = QString());
QString SetAsideName(const QString& place, const QString& tag);
// Every name a replacement of `plan` writes or holds at, beside or inside its place, those of its run's tag given as
// `tag` (a run's own is random): the place and the file, the hold (HoldPathOf), the folder it builds under both its
// names and the folder it sets aside, the temporaries of its file beside it and their mark, the names it writes within
// the place. What the tests of every command put a file of the user's at, each command's names taken from its own
// plan.
QStringList ReplacementNames(const ReplacementPlan& plan, const QString& tag);

// Every replacement of what stands at a name (save as, the copy save, a user template, a whole backup into a folder, a
// generation, a split medium, the command-line CSV import, the attribute CSV export, a received mail, a new album, and
// the delivery export into its folder) runs through one of these, in one order, so that none skips a step (a
// replacement into a folder that stays holds it from inside, FolderHoldPath, and goes through no album's steps):
//  1. no name of the plan is a symbolic link (nothing is written, moved or removed through one);
//  2. the name of the place is held - a lock file beside it, ".<place name>.lock", made before anything of the new
//     one exists and held until the replacement is through: two programs replacing the same name, free or taken,
//     never both go on; nor one inside a place another program holds (a folder it lies in, a folder a replacement
//     into it holds from inside, a set of media), or around a place another program is replacing (PlaceHeldElsewhere);
//  3. what copies killed in that folder left is undone (RemoveDeadPartialCopies): a dead copy's folder is no name taken;
//     a files folder that belongs to another album or template file beside it is refused (FilesFolderOwnedByAnother);
//  4. an album standing at the place is locked as its program locks it (AlbumReplacementLock): one another program
//     has open, or another program's replacement under way there, is refused before anything is made.
// Whether the name is taken, and what a command does then (asks, refuses, replaces), is the command's own: taken()
// answers after step 3. put() places what the replacement built (PutAlbumInPlace).
class Replacement {
public:
    enum class Start {
        Ready,  // held; go on
        Linked, // a name is a symbolic link: refused() names it
        InUse,  // another program holds the name, has the album open or is replacing it: refused() names the album
        Failed, // the name could not be held (refused() says why)
    };
    explicit Replacement(ReplacementPlan plan);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    Start begin();
    const ReplacementPlan& plan() const { return m_plan; }
    // Whether something of the user's stands at the place or the file (after the undo of dead copies).
    bool taken() const;
    // The link, the album in use, or why the name could not be held.
    const QString& refused() const { return m_refused; }
    // The albums held for the replacement (put() lets go of them once the new one stands).
    AlbumReplacementLock& albums() { return *m_albums; }
    // Puts the folder built in `staging` in the place with the file it holds (PutAlbumInPlace).
    Placing put(PartialCopyFolder& staging, const CarryUnwritten& carry = {});
    // For a plan into a folder: puts every entry of `staging` (built inside the folder, EntriesStaging) into the
    // folder, all or none. Every name must be free there (else nothing moves: Placing::FolderFailed). The entries are
    // named first in a journal in the building folder, and the folders among them marked with its tag (by the markers'
    // text alone where the medium takes no locks: the next replacement into the folder holds it); then they
    // move, every file and folder placed is forced to the disk (syncfs, then each by its descriptor: SyncPlaced), the
    // journal goes - from then on they stand - and their markers and the building folder go. A program killed before
    // the journal went leaves what the next undo of dead copies there takes back (RemoveDeadPartialCopies); one
    // killed after leaves them standing, their markers dropped by that undo. Anything but Placing::Done: nothing of
    // it stands in the folder (moved back into `staging`), and refused() says why, naming the file or folder.
    Placing putEntries(PartialCopyFolder& staging);
    // Hands the hold of the name on to the caller (save as keeps it until it has the new album open); the
    // replacement holds nothing afterwards.
    std::unique_ptr<platform::LockFile> handOnHold();

private:
    ReplacementPlan m_plan;
    std::unique_ptr<platform::LockFile> m_hold;
    std::unique_ptr<AlbumReplacementLock> m_albums;
    QString m_refused;
};

// The album or template file beside the files folder `plan.place` that the folder belongs to while it is not the plan's
// own file (a template "<name>.qmt" for an album "<name>.qma" sharing "<name>.Files"): such a folder is no place of
// this replacement's, refused before anything is asked or made (Replacement::begin, Start::Failed with
// FilesFolderOfAnotherText). "" when the folder is free, the plan's own, or belongs to no file, and for a plan that
// replaces no album (a user template refuses any files folder there by its own check).
QString FilesFolderOwnedByAnother(const ReplacementPlan& plan);
QString FilesFolderOfAnotherText(const QString& place, const QString& owner);

// The lock file that holds the name of `place` while a replacement of it runs (Replacement::begin), in the program's
// own form (platform::LockFile::Form::Own: only a file holding the first line only this program writes is such a
// lock). One a killed run left (held by nobody) goes with the next undo of dead copies in its folder; a file of the
// user's at its name, whatever it holds, stays and refuses the replacement naming it.
QString PlaceHoldPath(const QString& place);
// The lock file that holds the set of places named `setName` followed by a number in `folder` ("Media" for "Media1",
// "Media2", ...: a split backup's media) as one, from the first look at them to the end of the command that writes
// them: ".<set name>.lock".
QString SetHoldPath(const QString& folder, const QString& setName);
// Whether another program (or another replacement of this one) holds the name of `place` now, a name around it (a
// folder it lies in - by the hold beside it, or by the hold of a replacement into it inside it, FolderHoldPath - or
// the set of places one of them is one of: "Media" for "Media3") or a name inside it (a replacement into it under
// way); the holds `own` (the caller's own) passed over. Nothing is made at any name.
bool PlaceHeldElsewhere(const QString& place, const QStringList& own = {});
// The lock file that holds the folder `folder` while a replacement puts entries into it (ReplacementPlan::intoFolder):
// ".pictorum.lock" inside it, in the program's own form. One a killed run left goes with the next undo of dead copies
// there. While it is held no other replacement is begun in, around or into the folder (PlaceHeldElsewhere), nor it
// while another is.
QString FolderHoldPath(const QString& folder);
// The lock file a replacement of `plan` holds its place by: FolderHoldPath for a plan into a folder, else
// PlaceHoldPath; "" for a place its album's own lock holds.
QString HoldPathOf(const ReplacementPlan& plan);
// The folder a replacement of `plan` into a folder builds in: inside it, under the hidden name its plan gives
// (".<its name>.part-<tag>", ".pictorum-" before it until it is marked), marked as every copy's building folder is -
// where the medium takes no locks, by its marker's text. Check ok().
std::unique_ptr<PartialCopyFolder> EntriesStaging(const ReplacementPlan& plan);

// Finishes what a replacement that is gone left once its complete folder stood in the place `place`: the file it held
// to go beside it (PartialCopyFolder::heldFilePath) goes beside it, replacing what stands at that name, when
// `itsFile(name)` takes the name for the one that goes beside such a folder. Only a folder carrying the dead marker of
// a copy in its place is finished so. Whether a file went.
bool FinishHeldFile(const QString& place, const std::function<bool(const QString& name)>& itsFile);

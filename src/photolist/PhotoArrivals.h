#pragma once
// How photos arrive in a folder through the photo list and the unsorted box: the steps both panes share for their
// imports and drops. One file is taken in (the intake, the title defaults, the values the folder's levels give, the
// row at the end of the folder, then the folder key); a photo of the album is moved by a drop (the folder's values,
// the row at the end of the folder, the last place in the album's order); the unsorted box takes a photo back with
// its list place. Every folder a photo left or entered is remembered, so that the pane tells each of them once at
// the end.
//
// Also here: the order in which dropped entries are taken (by their file names), the path limit of 255 bytes in the
// system's code page, the stop question of a progress window, the fence that every long photo operation holds
// (PhotoBusy, the pane's own busy mark, the photo list's folder-change events off), and the effect a drag shows over
// the grid, the thumbnail view and the unsorted box. No widgets.
#include "album/Photo.h"
#include "common/DragEntries.h"
#include "common/ProgressState.h" // StopConfirmed

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class AlbumStore;
class PhotoList;
class PhotoListManager;
class ProgressState;

// What the panes do to a new photo besides the intake (the main window hands them in): the title defaults of the
// delivery module (SetNewPhotoTitle: the pane's edition code and the file's name) and the values the levels of a
// folder give a photo placed in it (the folder tree's level fill). Empty: nothing is done.
struct PhotoArrivalSteps {
    std::function<void(Photo& photo, const QString& actionMode, const QString& fileName)> titleDefaults;
    std::function<void(Photo& photo, const QString& folderKey)> levelFill;
};

// Where photos go: the folder key and the folder's number (FOLDERT FolderNo).
struct PhotoTarget {
    QString folderKey;
    qint32 folderNo = 1;
};

// How one file or photo went.
enum class ArrivalOutcome {
    Taken,    // the file is a photo of the target now, or the photo moved
    Refused,  // the album does not take the file's type (the message was shown); the others go on
    NotTaken, // the intake refused the file (it has said why), or the photo is not in the album; the others go on
    Failed,   // a row could not be written (the message was shown); the import or drop ends
};

// The moves of photos between folders of one drop, their rows committed together: one commit per photo would make a
// large drop wait on the disk for every photo. The first move begins the batch's transaction; it is committed after
// each second of work (CommitIfDue) and at the end (Commit). A batch whose commit fails is rolled back whole: its
// photos are back in their folders, at their places in the album's order and with their values, and one message
// names them. While a transaction of someone else's is open on the album (a file intake's batch), the moves are
// written into it and that transaction's commit is theirs.
class PhotoMoveBatch {
public:
    explicit PhotoMoveBatch(PhotoList& photos);
    // What was not committed yet is committed.
    ~PhotoMoveBatch();
    PhotoMoveBatch(const PhotoMoveBatch&) = delete;
    PhotoMoveBatch& operator=(const PhotoMoveBatch&) = delete;

    // Writes the row of `photo` for its move with `write` (given the album's store), before the caller gives the
    // photo its new folder key and place. `before`: the photo's values before the caller set them for the new
    // folder. False when the row could not be written: the values are put back and nothing else changes (the
    // caller says so). A list without a store writes nothing: true.
    bool Add(const PhotoPtr& photo, const QList<QVariant>& before, const std::function<bool(AlbumStore&)>& write);
    // Moves the row of `photo` to the end of folder `folderNo` (AlbumStore::UpdatePhotoFolderData) as Add does.
    bool AddToFolderEnd(const PhotoPtr& photo, const QList<QVariant>& before, qint32 folderNo);
    // Commit() once a second of work has passed since the batch's transaction began; true otherwise.
    bool CommitIfDue();
    // Commits the batch's rows. False when the commit failed: the batch was rolled back and its photos put back
    // (the message was shown). The batch is empty afterwards either way.
    bool Commit();
    // The photos of the batch not committed yet.
    int size() const { return int(m_moves.size()); }

    // The message of a batch whose rows could not be committed: the count and the photos' file names.
    static QString FailureText(const QStringList& fileNames);

private:
    struct Move {
        PhotoPtr photo;
        QList<QVariant> before;
        QString folderKey; // the folder it left
        int place = 0;     // its 1-based place in the album's order before the move
    };
    void rollback();

    PhotoList& m_list;
    bool m_open = false; // the batch's own transaction is open
    QElapsedTimer m_clock;
    QList<Move> m_moves;
};

class PhotoArrivals {
public:
    // `intake` takes the files in; its photo list is the album's. `actionMode` is the pane's edition code.
    PhotoArrivals(PhotoListManager& intake, PhotoArrivalSteps steps, QString actionMode);

    // Takes the file at `path` into `target`: the admission check of the album's kind, the intake, the title
    // defaults from the file's name, the folder's values, the row at the end of the folder, then the folder key
    // (which raises the list's events). A photo whose row cannot be placed is taken out of the album again.
    // `taken` receives the new photo when there is one.
    ArrivalOutcome TakeFile(const QString& path, const PhotoTarget& target, PhotoPtr* taken = nullptr);
    // Moves a photo of the album into `target`: the folder's values, the row at the end of the folder (FolderNo and
    // PListNo the greatest there + 1), the folder key, the last place in the album's order. A photo whose row
    // cannot be written keeps its values and its folder.
    ArrivalOutcome MovePhoto(const PhotoPtr& photo, const PhotoTarget& target);
    // The unsorted box takes a photo of the album: FolderNo 1, its list number left as it was.
    ArrivalOutcome MoveToUnsorted(const PhotoPtr& photo);

    // Every folder a photo left or entered, in the order met, each once.
    const QStringList& touchedFolders() const { return m_touched; }
    // The number of files taken in and photos moved.
    int arrived() const { return m_arrived; }

    // Commits the moves written so far (see PhotoMoveBatch); false when their commit failed (the message was shown
    // and they are back where they were). Taking a file in commits them first; the drop's end must call it.
    bool CommitMoves();

private:
    void touch(const QString& folderKey);
    PhotoMoveBatch* moves();

    PhotoListManager& m_intake;
    PhotoArrivalSteps m_steps;
    QString m_actionMode;
    QStringList m_touched;
    int m_arrived = 0;
    std::unique_ptr<PhotoMoveBatch> m_moves;
};

// The values of a photo's attributes, to put back when its row could not be written, and putting them back.
QList<QVariant> PhotoValues(const Photo& photo);
void RestorePhotoValues(const Photo& photo, const QList<QVariant>& values);

// Raises the folder-key change of each folder once (the events must be on again).
void AnnounceFolders(PhotoList& photos, const QStringList& folderKeys);

// The photo list's folder-change events held off while photos arrive in bulk (a paste, an import): on again when
// the object goes, then each folder announced once.
class FolderEventsHeld {
public:
    explicit FolderEventsHeld(PhotoList& photos);
    ~FolderEventsHeld();
    FolderEventsHeld(const FolderEventsHeld&) = delete;
    FolderEventsHeld& operator=(const FolderEventsHeld&) = delete;
    // A folder to announce at the end.
    void announce(const QString& folderKey);

private:
    PhotoList& m_photos;
    bool m_were;
    QStringList m_folders; // in the order first announced
    QSet<QString> m_announced;
};

// The file name part of a dropped entry: after its last separator ("\" or "/"), the whole entry when there is none.
QString EntryFileName(const DragEntry& entry);
// The entries in the order of their file name parts, without regard to case; equal names keep their order.
QList<DragEntry> EntriesInNameOrder(QList<DragEntry> entries);
// Whether the panes pass an entry over: folders of any tree and photos of a received mail.
bool PassedOverEntry(const DragEntry& entry);
// The name of a dropped file as it is on the disk now; "" when it is gone.
QString NameOnDisk(const QString& path);
// The full path of a dropped file as it is on the disk now: its folder and its name there; the folder alone when the
// file is gone, which the type test then refuses.
QString DroppedFilePath(const QString& entry);

// A path longer than 255 bytes in the system's code page (a character outside ASCII counts two).
bool PathExceedsLimit(const QString& path);
// The message of such a path (error icon, title "確認").
QString PathTooLongText(const QString& path);
// "写真データの更新に失敗しました（n件）".
QString PhotoRowFailureText(int count);


// The fence of a long photo operation: sets the shared PhotoBusy and the pane's own busy mark and switches the
// photo list's folder-change events off; the end gives both marks and the events back, whatever way the operation
// ends.
class PhotoWorkFence {
public:
    PhotoWorkFence(PhotoList& photos, bool& paneBusy);
    ~PhotoWorkFence();
    PhotoWorkFence(const PhotoWorkFence&) = delete;
    PhotoWorkFence& operator=(const PhotoWorkFence&) = delete;
    // The folder-change events on again (the pane announces the folders it touched while its busy mark still keeps
    // its own refresh out).
    void restoreEvents();
    // Ends the fence now (the destructor then does nothing).
    void release();

private:
    PhotoList* m_photos;
    bool* m_paneBusy;
    bool m_eventsWere = true;
    bool m_eventsRestored = false;
};

// The effect a drag shows over a pane.
enum class PaneDropEffect { None, Copy, Move };

// Over the grid, with `targetFolderKey` the folder a drop there goes to: copy when a file of an image type comes
// first, none for a file of another type; move when a photo lies in another folder (a photo of the target itself
// changes nothing); the walk ends at a photo the album does not have.
PaneDropEffect GridDragOverEffect(const QList<DragEntry>& entries, const QString& targetFolderKey,
                                  const PhotoList& photos);

// What lies under the pointer in the thumbnail view.
struct ThumbnailSpot {
    enum class Kind { None, Folder, Photo } kind = Kind::None;
    QString key; // the folder key of a sub-folder, the key of a photo
};
// Over the thumbnail view showing `currentFolderKey` (`iconView`: the icon view is shown): files of an image type
// copy onto empty space and sub-folders; photos move onto empty space when they lie elsewhere, onto a sub-folder
// other than their own, and onto a photo in the icon view. `highlight` receives whether the sub-folder under the
// pointer is the drop target.
PaneDropEffect ThumbnailDragOverEffect(const QList<DragEntry>& entries, const ThumbnailSpot& spot,
                                       const QString& currentFolderKey, bool iconView, const PhotoList& photos,
                                       bool* highlight = nullptr);

// Over the unsorted box (`fromBox`: the drag started in the box itself, which it refuses): move for a photo of
// another folder, copy for a file of an image type; a photo the album does not have refuses the drop.
PaneDropEffect UnsortedBoxDragOverEffect(const QList<DragEntry>& entries, bool fromBox, const PhotoList& photos);

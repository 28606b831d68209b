#pragma once
// What a drop on the folder tree does, and what the tree shows while something is dragged over it. The entries come
// in the program's one drag format (common/DragEntries.h); the target is the node under the pointer (none over
// empty space). The tree view only turns Qt's drag events into these calls, so everything here runs without a
// screen.
//
// A drop handles its entries in order: folders of the album's tree ("@a,") move under the target with their
// subtree (folder numbers kept, their photos re-keyed), folders of the master browser ("@@,") and of the CSV folder
// tree ("@4,") are copied under it, photos of the album ("@,") move into the target folder as its last photos,
// photos of a received mail ("@3,") and image files are taken into it. A refusal (a name already there, a move into
// the folder's own subtree, the unsorted box as a folder's parent, an entry from the master editor) ends the drop
// after its message; entries handled before stay done. A list with an entry longer than 255 bytes in the system's
// code page is refused whole. Whatever way the drop ends, the busy flags and the photo list's folder-change events
// are restored and every folder a photo left or entered is announced.
//
// The drop reports copy for the folders and photos it handled (moves included) and no effect for files, so no drag
// source deletes anything after a drop.
#include "album/Photo.h"
#include "common/DragEntries.h"
#include "mainwindow/FolderCommands.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class PhotoMoveBatch;
class ProgressState;
class QStandardItem;

// The drop effects reported back to the source.
enum class DropEffect { None = 0, Copy = 1, Move = 2 };

// What the tree's drop works on (the edition's "1..." opens a placed photo's title) and whom it tells.
struct FolderTreeDropContext : FolderTreeWork {
    bool generalAlbum = false; // a general album takes the raster types, the others JPEG only
    bool* photoBusy = nullptr; // the shared photo-busy flag (fences other photo operations)
    bool* dropBusy = nullptr;  // the tree's own drop flag
    // The source folder of "@@," and "@4," entries: the master browser's and the CSV folder tree's folder of a path
    // (nullptr when absent or when that window is not there).
    std::function<FolderList*(const QString& path)> masterFolder;
    std::function<FolderList*(const QString& path)> csvFolder;
    // Handles a node as a click on it (it becomes selected and current).
    std::function<void(QStandardItem* node)> clickNode;
    // Expands a node in the view.
    std::function<void(QStandardItem* node)> expandNode;
    // The customer edition opens the title of a photo placed by a drop for editing.
    std::function<void(const QString& photoKey)> editTitle;
};

class FolderTreeDrop {
public:
    explicit FolderTreeDrop(FolderTreeDropContext context);
    ~FolderTreeDrop();

    // The effect shown while `entries` are dragged over `node` (nullptr: empty space): copy for folders and for
    // files of an image type the intake knows, move for photos (none over the photo's own folder or for a key not
    // in the album) and received photos, none for the master editor's folders and over empty space.
    DropEffect DragOverEffect(const QList<DragEntry>& entries, const QStandardItem* node) const;

    // Drops `entries` on `target` (nullptr: empty space). `progress` shows the entries and can stop the drop before
    // the next entry. The effect to report: copy when a folder or photo was handled, none otherwise.
    DropEffect Drop(const QList<DragEntry>& entries, QStandardItem* target, ProgressState& progress);

    // The messages of the drop.
    static QString TooLongText(const QString& entry);
    static QString SameNameText();
    static QString SubFolderText();
    static QString UnsortedBoxText();

private:
    enum class Step { Next, Stop };
    Step dropFolder(const DragEntry& entry, QStandardItem* target);
    Step movePhoto(const QString& photoKey, QStandardItem* target);
    Step takeFile(const QString& path, QStandardItem* target);
    Step takeMailPhoto(const QString& photoKey, QStandardItem* target);
    bool placeNewPhoto(const PhotoPtr& photo, QStandardItem* target);
    bool rekeyMovedPhotos(const QString& oldPath, FolderList& moved);
    QStandardItem* showFolder(FolderList& folder, QStandardItem* target, bool moved, QStandardItem** lastShown);

    FolderTreeDropContext m_c;
    DropEffect m_effect = DropEffect::None;
    QStringList m_announce; // folder keys whose photos changed
    QString m_lastFilePath; // the last file met
    std::unique_ptr<PhotoMoveBatch> m_moves; // the photos moved, their rows committed in batches
};

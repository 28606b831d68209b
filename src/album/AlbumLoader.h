#pragma once
// The loading of an album from its database while it opens: the sorting-folder tree (from FOLDERT, or from the
// folder section of an older settings file), the photos with their attribute values and drawing items, and the
// album's drawing list. The settings-file persister runs it during its open, the folder-order window to reload the
// tree. Folder names that a tree cannot hold are repaired on the way (the new names are written back to FOLDERT).
//
// Rows that no sound album holds (folders whose parents form a loop or are missing, a folder number or a photo
// written twice, photos in a folder that shows none) are shown so that every folder and every photo of the
// database can be reached in the tree or the unsorted box; the load notes each (DamagedRows) for the open to tell.
// Those rows stay as they are, but for the folder of a loop shown at the top, which is written there.
#include "common/XmlDocument.h"

#include <QList>
#include <QString>

#include <functional>

class DraftList;
class FolderList;
class PhotoList;
class ProgressState;
class SqlDatabase;

// What a load (and the clean-up before it) met in the folder and photo rows that a sound album does not hold, and
// how each is shown.
struct DamagedRows {
    enum class Kind {
        FolderLoop,          // its parents lead back to itself (its own parent included): moved to the top
        MissingParent,       // its parent's number names no folder: shown at the top with everything under it
        FolderInBox,         // under the unsorted or a management box, which show no folders: shown at the top
        UnshownFolderKind,   // at the top, of a kind the tree does not show there: shown as a folder of the user's
        DuplicateFolder,     // a second row of a folder number: not shown; its folders and photos are in the first
        FolderWithoutNumber, // a row without a folder number (nothing can be filed in it): not shown
        PhotoMoved,       // its folder number names no folder: moved to the unsorted box (by the clean-up, in the rows)
        PhotoInBox,       // in a management box, which shows no photos: shown in the unsorted box
        PhotoOutsideTree, // its folder number names no folder of the tree: shown in the unsorted box
        DuplicatePhoto,   // a second row of a photo (the same key, any case): not shown; the first is
    };
    struct Item {
        Kind kind;
        QString name;   // the folder as the tree shows it, or the photo's file name
        QString detail; // what the row held that makes it damaged, or where the photo it repeats is shown
    };
    QList<Item> items;

    void add(Kind kind, const QString& name, const QString& detail = QString()) { items.append({kind, name, detail}); }
    bool isEmpty() const { return items.isEmpty(); }
};

// The one message of an open that met damaged rows: the album file, then each kind with the folders or photos it
// concerns (the first ten of a kind named, the rest counted), and what was written to the database.
QString DamagedRowsText(const QString& albumFile, const DamagedRows& damaged);

class AlbumLoader {
public:
    // `db` is the album's open database; `kensaKind` the kind of the album's standard (the reserved boxes the tree
    // must have).
    AlbumLoader(SqlDatabase& db, const QString& kensaKind);

    // Adds the tree of a master file under the root (the folder tree's master-file reader); used for "Master"
    // folders of files that still hold their folder tree. Without one such folders are left out.
    using MasterFolderLoader = std::function<void(FolderList& root, const QString& masterName)>;
    void setMasterFolderLoader(MasterFolderLoader loader) { m_masterLoader = std::move(loader); }

    // The tree from FOLDERT into `root` (depth first, POrder at every level); the first half of the bar (0-50).
    // Every numbered row is shown once: a folder the walk from the top does not reach (its parents loop or are
    // missing, or it lies under a box that shows no folders) at the top with everything under it, a top-level folder
    // of a kind the tree does not show there as a folder of the user's; a second row of a number is not shown. The
    // folder of a loop shown at the top is written there (a move to the top), the other rows are left as they are.
    void loadFolderRows(FolderList& root, ProgressState* progress);
    // The tree from the folder section of a settings file, with the numbers of FOLDERT.
    void loadFileTree(const XmlNode& element, FolderList& root, ProgressState* progress);
    // Every PHOTOT row as a photo of `photos`, in the folder `tree` gives its number; the second half of the bar. A
    // photo whose folder shows no photos (a management box) or is not in the tree is put in the unsorted box; of the
    // rows of one key only the first in list order becomes a photo.
    void loadPhotos(PhotoList& photos, const FolderList* tree, ProgressState* progress);
    // Every DRAFTT row as a drawing of `drafts`.
    void loadDrafts(DraftList& drafts);

    // Whether a child of `parent` is named `name`.
    static bool CheckFolderKey(const FolderList& parent, const QString& name);
    // The duplicate-name repair: when a child of `parent` is named `name`, `name` becomes the first of
    // name(2), name(3), ... that no child bears, and the result is true; otherwise false and `name` stays.
    static bool CheckFolderKeyHenkan(const FolderList& parent, QString& name);

    // What the loads so far met in the rows.
    const DamagedRows& damagedRows() const { return m_damaged; }

private:
    SqlDatabase& m_db;
    QString m_kensaKind;
    MasterFolderLoader m_masterLoader;
    int m_folderCount = 0;
    int m_folderTotal = 0;
    DamagedRows m_damaged;
};

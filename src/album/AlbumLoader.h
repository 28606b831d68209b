#pragma once
// The loading of an album from its database while it opens: the sorting-folder tree (from FOLDERT, or from the
// folder section of an older settings file), the photos with their attribute values and drawing items, and the
// album's drawing list. The settings-file persister runs it during its open, the folder-order window to reload the
// tree. Folder names that a tree cannot hold are repaired on the way (the new names are written back to FOLDERT).
#include "common/XmlDocument.h"

#include <QString>

#include <functional>

class DraftList;
class FolderList;
class PhotoList;
class ProgressState;
class SqlDatabase;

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
    void loadFolderRows(FolderList& root, ProgressState* progress);
    // The tree from the folder section of a settings file, with the numbers of FOLDERT.
    void loadFileTree(const XmlNode& element, FolderList& root, ProgressState* progress);
    // Every PHOTOT row as a photo of `photos`, in the folder `tree` gives its number; the second half of the bar.
    void loadPhotos(PhotoList& photos, const FolderList* tree, ProgressState* progress);
    // Every DRAFTT row as a drawing of `drafts`.
    void loadDrafts(DraftList& drafts);

    // Whether a child of `parent` is named `name`.
    static bool CheckFolderKey(const FolderList& parent, const QString& name);
    // The duplicate-name repair: when a child of `parent` is named `name`, `name` becomes the first of
    // name(2), name(3), ... that no child bears, and the result is true; otherwise false and `name` stays.
    static bool CheckFolderKeyHenkan(const FolderList& parent, QString& name);

private:
    SqlDatabase& m_db;
    QString m_kensaKind;
    MasterFolderLoader m_masterLoader;
    int m_folderCount = 0;
    int m_folderTotal = 0;
};

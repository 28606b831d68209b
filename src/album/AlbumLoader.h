#pragma once
// The loading of an album from its database while it opens: the sorting-folder tree (from FOLDERT, or from the
// folder section of an older settings file), the photos with their attribute values and drawing items, and the
// album's drawing list. The settings-file persister runs it during its open, the folder-order window to reload the
// tree. Folder names that a tree cannot hold are repaired on the way (the new names are written back to FOLDERT).
//
// Rows that no sound album holds (folders whose parents form a loop or are missing, a folder number or a photo
// written twice, photos in a folder that shows none) are shown so that every folder and every photo of the
// database can be reached in the tree or the unsorted box (ShownFolderTree, which the walks of the rows follow too);
// the load notes each (DamagedRows) for the open to tell. Those rows stay as they are, but for the folder of a loop
// shown at the top, which is written there.
#include "common/XmlDocument.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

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
        NotANumber,       // a number column (a folder's order, a photo's number, list number or flag, a drawing's
                          // numbers) holds a value that is no number (RowNumber): read as none, the row kept
        DrawingWithoutPhoto, // a drawing row whose photo number is the number of no photo's key
                             // (DrawingOwnerNumber): shown with no photo, the row kept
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

// The sorting-folder tree as the album shows it, worked out from the rows of its folder table alone and without
// writing anything: the one rule by which the open shows the rows (AlbumLoader::loadFolderRows), and by which every
// walk of the rows sees the folders the tree shows (the print data, the tree order of the photo list, the import of
// another album). Every numbered row is shown once: the walk from the top (POrder, then the order of the table, at
// every level), then each row it did not reach (its parents loop or are missing, or it lies under a box, which shows
// no folders) at the top with everything under it; a top-level row of a kind the tree does not show there is shown
// as a folder of the user's; a second row of a number, and a row without one, are not shown (the children of a
// number are shown under its first row). The photos of a row of a box that shows no photos (a management box), or
// of a number the tree does not show, are shown in the unsorted box.
class ShownFolderTree {
public:
    // The boxes at the top of the tree, one of each kind: none shows folders; the management boxes show no photos.
    enum class Box { None, Unsorted, Management };
    struct Folder {
        qint32 number = 0;
        qint64 rowid = 0;     // its row
        qint32 parent = -1;   // the number of the folder it is shown under; -1 at the top
        qsizetype under = -1; // that folder's place in folders(); -1 at the top
        QString name;         // as stored (the open repairs names a tree cannot hold)
        QString type;         // as shown
        Box box = Box::None;
        bool moved = false; // shown at the top, though its row stays elsewhere (a loop's folder is not: it is
                            // written at the top by the open)
    };
    // A row the tree shows otherwise than it stands, or not at all, in the order the walk met it.
    struct Note {
        DamagedRows::Kind kind;
        QString name;          // the row's name as stored
        qsizetype folder = -1; // the folder it concerns when it is shown at the top (its place in folders())
        qsizetype other = -1;  // the folder it names: the first of its number, or the box it was under
        QString detail;        // the missing parent's number, the folders of the loop, or the row's kind
    };

    // The tree of the rows of `table` of `db`: the album's "FOLDERT", or another album's attached to its connection.
    // Throws DbError.
    explicit ShownFolderTree(SqlDatabase& db, const QString& table = QStringLiteral("FOLDERT"));

    // Every shown folder, depth first in the tree's order.
    const QList<Folder>& folders() const { return m_folders; }
    const QList<Note>& notes() const { return m_notes; }
    // The numbers of the loops' folders shown at the top.
    const QList<qint32>& loopBreaks() const { return m_loopBreaks; }
    // The numbers of the folders shown under the folder `parent` (-1: at the top), in the tree's order.
    QList<qint32> childrenOf(qint32 parent) const { return m_children.value(parent); }
    // The number of the folder that shows the photos of a row whose folder number is `folderNo`: that folder, or the
    // unsorted box for a box that shows no photos, for a number the tree does not show and for none (see RowNumber).
    qint32 photoFolderOf(std::optional<qint32> folderNo) const;
    // The unsorted box's number (1 when the rows hold none at the top).
    qint32 unsortedBox() const { return m_unsortedBox; }
    // The path of the folder `number` as the tree shows it (names from the top joined by "\"); "" when the tree
    // shows no folder of that number.
    QString pathOf(qint32 number) const;

private:
    QList<Folder> m_folders;
    QHash<qint32, qsizetype> m_index; // the place in m_folders of each shown number
    QHash<qint32, QList<qint32>> m_children;
    QList<Note> m_notes;
    QList<qint32> m_loopBreaks;
    qint32 m_unsortedBox = 1;
};

class AlbumLoader {
public:
    // `db` is the album's open database; `kensaKind` the kind of the album's standard (the reserved boxes the tree
    // must have).
    AlbumLoader(SqlDatabase& db, const QString& kensaKind);

    // Adds the tree of a master file under the root (the folder tree's master-file reader); used for "Master"
    // folders of files that still hold their folder tree. Without one such folders are left out.
    using MasterFolderLoader = std::function<void(FolderList& root, const QString& masterName)>;
    void setMasterFolderLoader(MasterFolderLoader loader) { m_masterLoader = std::move(loader); }

    // The tree of an open from one source: the tree of the settings file's folder section `section` (null when the
    // file has none) where its folders are the rows' folders (FileTreeIsTheRows), else the rows' tree
    // (loadFolderRows). The unsorted box and the management box have their rows first (MiseiriFolAddDB).
    void loadFolderTree(const XmlNode& section, FolderList& root, ProgressState* progress);
    // The tree from FOLDERT into `root` as ShownFolderTree works it out; the first half of the bar (0-50). The folder
    // of a loop shown at the top is written there (a move to the top), the other rows are left as they are.
    void loadFolderRows(FolderList& root, ProgressState* progress);
    // What the open looks at in the folder section of a settings file before it takes the section's tree: how many
    // folders it holds at the top, whether the unsorted box is one of them, and the numbers of its folders (a
    // master's folders aside: their trees come from master files), whether two of them have one number and whether
    // one has none that is a whole number. Read as loadFileTree reads it.
    struct FileFolderSection {
        int topFolders = 0;
        bool hasUnsortedBox = false;
        // Each numbered folder but the masters: its name, type and the number of the folder it stands in (-1 at the top).
        struct Folder {
            QString name;
            QString type;
            qint32 parent = -1;
        };
        QHash<qint32, Folder> folders;
        bool repeatsANumber = false;
        bool lacksANumber = false;
    };
    static FileFolderSection ReadFileFolderSection(const XmlNode& element);
    // Whether the file's tree is the album's: the section holds two folders or more at the top, the unsorted box
    // among them, and its folder numbers are exactly the numbers of the rows of `db`, each held by one row and named
    // by one folder of the file of the row's name, type and parent (the file then adds only the order of siblings
    // and the masters). A file written before folders were made or after some were deleted, renamed or moved (a full
    // save, then the program ended before its close), or one from elsewhere, names other folders: the rows' tree is the
    // album's then, and a folder the rows lack is never shown (nothing filed in it would be kept). Throws DbError.
    static bool FileTreeIsTheRows(const FileFolderSection& section, SqlDatabase& db);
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
    // The tree from the folder section of a settings file, with the numbers of FOLDERT. The section is read as a
    // stream (held as its text, or a tree): no tree of it is made.
    void loadFileTree(const XmlNode& element, FolderList& root, ProgressState* progress);

    SqlDatabase& m_db;
    QString m_kensaKind;
    MasterFolderLoader m_masterLoader;
    int m_folderCount = 0;
    int m_folderTotal = 0;
    DamagedRows m_damaged;
};

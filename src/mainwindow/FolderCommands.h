#pragma once
// The folder commands of the tree that need no screen: AddFolder (the one way a new album folder gets its node
// and its row), the move of a deleted folder's photos to the unsorted box, and the rename of a folder with the
// re-keying of its photos and nodes. The pane (SortPhotoFolderCtl) asks the questions and runs these. Every row is
// written through the album's store (album/AlbumStore.h), the tree's own; a tree without one writes none.
#include "mainwindow/TreeLevelCtl.h"

#include "album/FolderList.h"
#include "album/Photo.h"
#include "photolist/PhotoArrivals.h"

#include <QString>

class AlbumStore;
class FolderTreeModel;
class PhotoList;
class PhotoListManager;
class ProgressState;

// What the tree's photo commands (drops, photo paste, folder copy) work on.
struct FolderTreeWork {
    FolderList* root = nullptr;         // the album's tree; its store writes the rows (none: no rows)
    PhotoList* photos = nullptr;        // the album's photos
    FolderTreeModel* model = nullptr;   // the tree's nodes
    PhotoListManager* intake = nullptr; // makes the new photos (nullptr: none made)
    TreeLevelSettings levels;           // the folder-level fill of photos placed in a folder
    QString editionCode;                // the edition; "1..." is the customer edition, "11" passes every copy
};

// Places a photo the intake has just made (its row in the unsorted box) at the end of `folder`, whose key is
// `folderPath`: the values the folder's levels give, its row moved to the folder, then its folder key (which raises
// the photo list's events). When the row cannot be moved the photo is taken out of the album again, the message
// "写真データの更新に失敗しました（1件）" is shown and the answer is false.
bool PlaceNewPhoto(const FolderTreeWork& work, const PhotoPtr& photo, FolderList& folder, const QString& folderPath);

// How the take of one file into a folder ended.
enum class FileTake {
    Taken,   // the photo is in the folder
    Skipped, // the album does not take the file or the intake refused it (after its message); go on
    Failed,  // its row could not be placed (after the message); the run ends
};
// ImportFileToCurrentFolder: the file `path` as a new photo of `folder` (key `folderPath`): the album kind's type
// check with its message, then the arrival every pane runs (PhotoArrivals::TakeFile): the intake, the title defaults
// of a new photo, the folder's level fill, its row written and placed in one transaction of the album's store.
// `photo` receives the new photo when there is one.
FileTake TakeFileIntoFolder(const FolderTreeWork& work, bool generalAlbum, const QString& path, FolderList& folder,
                            const QString& folderPath, PhotoPtr* photo = nullptr);

// AddFolder: a new folder `name` of `folderType` ("User" when empty) under `parent` (a top-level folder when
// nullptr) of the tree `root`. Its number is the greatest FolderNo + 1, its order the greatest POrder among its
// siblings + 1; the row is written through the tree's store (none when the tree has no store or its row writes are
// suspended). The node is attached only when the row was written; nullptr otherwise (the store has shown its
// message).
FolderListPtr AddFolder(FolderList& root, const QString& name, const QString& folderType = QString(),
                        FolderList* parent = nullptr);

// How the move of a deleted folder's photos ended.
enum class PhotoMoveOutcome {
    Completed, // every photo of the folder and its sub-folders is in the unsorted box
    Stopped,   // the user stopped it: the photos moved so far are in the unsorted box, the others where they were
    Failed,    // a row could not be written: that photo and the ones after it are where they were
};

// The photos of `folderPath` and the folders below it go to the unsorted box: row first (folder number 1), then
// the folder key "未整理箱" (which raises the list's events). `progress` shows "写真ファイル削除中   i/n" and the
// bar; when a stop was requested, the user is asked "中止してもよろしいですか？" (Yes stops, No goes on).
// `rows` nullptr writes no rows.
PhotoMoveOutcome MoveFolderPhotosToUnsorted(PhotoList& photos, const QString& folderPath, AlbumStore* rows,
                                            ProgressState& progress);

// The delete of a folder as the ways out of the window name it while its photos go to the unsorted box
// ("「フォルダの削除」の途中です。"), and what a delete they stopped did not do.
inline const QString kFolderDeleteWorkName = QStringLiteral("フォルダの削除");
inline const QString kFolderNotDeletedText = QStringLiteral("フォルダは削除されていません。");

// The text of the delete question for a folder (with the line about its photos when it holds some).
QString DeleteFolderQuestion(const QString& folderName, bool hasPhotos);
QString DeleteFolderTitle();

// What a rename needs besides the folder and the new name.
struct RenameContext {
    FolderList* root = nullptr;     // the album's tree; its store writes the rows (none: no rows written)
    PhotoList* photos = nullptr;    // the album's photos (nullptr: none re-keyed)
    FolderTreeModel* model = nullptr; // the tree's nodes (nullptr: none re-keyed)
    TreeLevelSettings levels;       // the folder-level fill of the re-keyed photos
    QString* currentFolder = nullptr; // the pane's current folder, which follows the rename (nullptr: none)
};

// How a rename ended.
struct RenameOutcome {
    bool renamed = false;       // the folder has its new name
    int photoRowFailures = 0;   // photos whose row could not be rewritten (they carry the new key in memory)
    QString error;              // the engine's text when the folder row could not be renamed (nothing changed)
};

// Renames `folder` to `newName` (the checks are the caller's): first the folder's row, so a refused write
// changes nothing; then every photo of the folder and its sub-folders takes the new key through the level fill
// and its row is rewritten in its folder; then the nodes below the folder are re-keyed and the folder and its node
// get the new name. The photo list's folderRenameActive is set while the photos are re-keyed.
RenameOutcome RenameFolderTo(FolderList& folder, const QString& newName, const RenameContext& context);

#pragma once
// The folder commands of the tree that need no screen: AddFolder (the one way a new album folder gets its node
// and its row), the move of a deleted folder's photos to the unsorted box, and the rename of a folder with the
// re-keying of its photos and nodes. The pane (SortPhotoFolderCtl) asks the questions and runs these.
#include "mainwindow/TreeLevelCtl.h"

#include "album/FolderList.h"

#include <QString>

class FolderTreeModel;
class Photo;
class PhotoList;
class ProgressState;

// The photo and folder row writes of the folder commands. The album database implements it
// (AlbumDatabaseTreeRows); tests put a fake in its place. Trees that are not the album's get none.
class TreeRowWriter {
public:
    virtual ~TreeRowWriter() = default;
    // ChangePhotoData with FolderNo = "1": the photo's row goes to the unsorted box. False on failure.
    virtual bool MovePhotoRowToUnsorted(const Photo& photo) = 0;
    // UpdatePhotoFolderData: the row goes to the end of folder `folderNo` with the photo's attribute columns.
    virtual bool UpdatePhotoFolderRow(const Photo& photo, qint32 folderNo) = 0;
    // RenameFolderData: the row of `folder` (found under its parent by the old name) gets the new name. Engine
    // errors are thrown (AppError).
    virtual void RenameFolderRow(const FolderList& folder, const QString& oldName, const QString& newName) = 0;
};

// The row writer on the open album database.
class AlbumDatabaseTreeRows : public TreeRowWriter {
public:
    bool MovePhotoRowToUnsorted(const Photo& photo) override;
    bool UpdatePhotoFolderRow(const Photo& photo, qint32 folderNo) override;
    void RenameFolderRow(const FolderList& folder, const QString& oldName, const QString& newName) override;
};

// AddFolder: a new folder `name` of `folderType` ("User" when empty) under `parent` (a top-level folder when
// nullptr) of the tree `root`. Its number is the greatest FolderNo + 1, its order the greatest POrder among its
// siblings + 1; the row is written through the tree's store (none when the tree has no store). The node is
// attached only when the row was written; nullptr otherwise (the store has shown its message).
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
PhotoMoveOutcome MoveFolderPhotosToUnsorted(PhotoList& photos, const QString& folderPath, TreeRowWriter* rows,
                                            ProgressState& progress);

// The text of the delete question for a folder (with the line about its photos when it holds some).
QString DeleteFolderQuestion(const QString& folderName, bool hasPhotos);
QString DeleteFolderTitle();

// What a rename needs besides the folder and the new name.
struct RenameContext {
    FolderList* root = nullptr;     // the album's tree
    PhotoList* photos = nullptr;    // the album's photos (nullptr: none re-keyed)
    TreeRowWriter* rows = nullptr;  // nullptr: no rows written
    FolderTreeModel* model = nullptr; // the tree's nodes (nullptr: none re-keyed)
    TreeLevelSettings levels;       // the folder-level fill of the re-keyed photos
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
// get the new name. FolderRenameActive is set while the photos are re-keyed.
RenameOutcome RenameFolderTo(FolderList& folder, const QString& newName, const RenameContext& context);

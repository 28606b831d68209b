#pragma once
// The photo paste and the folder copy of the folder tree, without a screen. Both make new photos through the one
// photo copy (photolist/PhotoCopy.h): the paste copies the photos of the photo clipboard into the current folder,
// the folder paste copies a folder with its whole subtree and all their photos under the selected folder (or to
// the top level), named "A", "A(1)", "A(2)" ... as the names are free. The pane asks nothing else and keeps the
// clipboards; the folder rows come from AddFolder, every row goes through the album's store.
#include "mainwindow/FolderCommands.h"

#include <QString>
#include <QStringList>

class ProgressState;
class QStandardItem;
struct PhotoCopyRun;

// "EditPhotoPaste": copies the photos `photoKeys` (in that order; keys no longer in the album are passed over) into
// the folder of `target`. A failed copy ends the paste after its message; `progress` can stop it before the next
// photo. At the end the photo list announces the folder, and the intake's ReadPath is the last source photo's path.
// Answers how many copies were made.
int PastePhotos(const FolderTreeWork& context, const QStringList& photoKeys, QStandardItem* target,
                ProgressState& progress);

// How the paste of one folder of the clipboard ended.
struct FolderPasteOutcome {
    QStandardItem* node = nullptr; // the new folder's node; nullptr when the folder was refused or not made
    bool stopped = false;          // the user stopped it, or a folder could not be made: no further path
    int copied = 0;                // the photos copied into it and its sub-folders
    int total = 0;                 // the photos of the source folder and its sub-folders
};

// The two commands as the user knows them: what a way out of the window names while one runs, and what its end says
// once it was stopped.
inline const QString kPhotoPasteWorkName = QStringLiteral("写真の貼り付け");
inline const QString kFolderPasteWorkName = QStringLiteral("フォルダの貼り付け");
// What a photo paste stopped on the way kept: "<copied>枚の写真を貼り付けました（全<total>枚中）。" and that the rest
// was not pasted.
QString PhotoPasteKeptText(int copied, int total);
// What a folder paste stopped on the way kept: the new folder named, holding `copied` of the `total` photos, and that
// the rest was not copied; when no folder was made, that none was.
QString FolderPasteKeptText(const QString& folderName, int copied, int total);

// "EditFolderPaste" for one path of the folder clipboard: copies that folder with its subtree and photos as the
// last child of `target`'s folder (nullptr: the top level), under the first free name of "A", "A(1)", ... A missing
// source folder and a target that is the source or lies below it are refused with their messages. `run` is the
// paste's copy state (the drawing question is asked once per paste).
FolderPasteOutcome PasteFolder(const FolderTreeWork& context, const QString& sourcePath, QStandardItem* target,
                               PhotoCopyRun& run, ProgressState& progress);

// The refusals of the folder paste.
QString MissingFolderText(const QString& path);
QString CopyIntoSubFolderText(const QString& folderName);

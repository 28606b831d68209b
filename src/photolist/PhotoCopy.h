#pragma once
// Copying one photo of the open album into a folder: the one routine behind every photo paste (the folder tree's
// "写真の貼り付け" and folder copy, the unsorted box's and the photo list's pastes). The copy is a new photo of the
// album: the intake takes the source's file in under a new key, the copy gets the source's attribute values, the
// values its folder implies, its row in the folder, and - when the user agrees - copies of the source's reference
// drawings (new drawing keys, rows and files).
//
// A copy is whole or absent: when any step after the intake fails, everything made for it (its rows, photo,
// thumbnail and drawing files) is removed again, the failure message is shown and the run ends; the photos copied
// before it stay. The source is never changed.
#include "album/Photo.h"

#include <QString>

#include <functional>

class PhotoList;
class PhotoListManager;

// What one run of copies shares (one paste command over all its photos): the question about drawings is asked at
// most once, at the first photo whose "参考図ファイル名001" is set, and its answer holds for the rest of the run.
// Start every run with a fresh one.
struct PhotoCopyRun {
    bool asked = false;       // "参考図も貼り付けますか？" was asked
    bool agreed = false;      // and answered OK
    bool hasDrawings = false; // a photo of the run had drawings (never reset during the run)
};

// Where a copy goes.
struct PhotoCopyTarget {
    QString folderKey;   // the folder key the copy gets
    qint32 folderNo = 1; // the folder's number (FOLDERT), the copy's row goes to its end
    // The attribute values the folder implies (the folder-level fill of the tree and the photo list), applied to the
    // copy before its row is written; empty: none. The routine sets the folder key itself once the copy is whole.
    std::function<void(Photo& copy)> fill;
};

// How the copy of one photo ended.
enum class PhotoCopyOutcome {
    Copied,   // the copy is in the target folder
    NotTaken, // the intake refused the source's file (it has said why); the run goes on
    Failed,   // the failure message was shown, nothing of this copy is left; the run ends
    RunEnded, // the copy is whole, but its drawing items could not all be shown: the run ends without a message
};

// The edition whose copies pass the inspection: "検査結果" of every copy reads "○：合格".
inline const QString kPassingEditionCode = QStringLiteral("11");

// Copies `source` (a photo of the intake's album) into `target`. `editionCode` is the program's edition ("11" sets
// "検査結果" to "○：合格"); `run` is the state of the run the copy belongs to. `copy` receives the new photo when
// there is one.
PhotoCopyOutcome CopyPhoto(PhotoListManager& intake, const Photo& source, const PhotoCopyTarget& target,
                           const QString& editionCode, PhotoCopyRun& run, PhotoPtr* copy = nullptr);

// Takes a new photo that could not be placed out of the album again: its rows, files and drawings go. When its rows
// cannot be removed, it stays in the album with the folder key `keptFolderKey` (where its row is).
void DiscardNewPhoto(PhotoList& photos, const PhotoPtr& photo, const QString& keptFolderKey);

// The message of a failed copy: "写真の貼り付けに失敗しました。 Command_PhotoPaste".
QString PhotoPasteFailedText();
// The question about drawings and its title.
QString PasteDrawingsQuestion();

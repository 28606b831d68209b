#pragma once
// The loops the photo panes run when photos arrive. An import takes the files chosen one by one, in their order, each
// shown in the progress window ("写真ファイル取得中   i/n", "<name>を取り込み中"); a drop takes its entries one by one
// with the progress window "写真を登録中です" (for more than one entry). Both stop when asked (after the question),
// at an entry reported Failed, and at an error, which is shown; the files the intake prepared ahead are let go at
// the end. The import's open dialog is here too.
#include "common/DragEntries.h"
#include "photolist/PhotoArrivals.h"

#include <QList>
#include <QStringList>

#include <functional>

class PhotoList;
class PhotoListManager;
class ProgressState;
class QWidget;

// The import's open dialog ("写真の取込み"): several files of the types an album of that kind takes, starting in the
// intake's last folder. Empty when nothing was chosen.
QStringList AskImportFiles(const PhotoListManager& intake, bool generalAlbum);

// The commands as the ways out of the window name them while they run ("「写真の取込み」の途中です。"): a way out
// agreed to stops the loop before its next entry; once its progress window has closed it says so
// ("「写真の取込み」を中止しました。" and that the rest was not taken in) and the way follows.
inline const QString kPhotoIntakeWorkName = QStringLiteral("写真の取込み");
inline const QString kPhotoDropWorkName = QStringLiteral("写真の登録");
// The tree's imports of a folder on the disk and of the board photos, named by their commands.
inline const QString kFolderIntakeWorkName = QStringLiteral("選択フォルダごと取込み");
inline const QString kBoardIntakeWorkName = QStringLiteral("小黒板情報連携機能 取込み");
inline const QString kRestNotTakenText = QStringLiteral("残りの写真は取り込まれていません。");

// The import's loop, its progress window owned by `owner`; `prepared`: the files the intake may prepare ahead.
void RunImportFiles(QWidget* owner, PhotoListManager& intake, const QStringList& files, const QStringList& prepared,
                    const std::function<ArrivalOutcome(const QString& path)>& take);

// The delete of the photos of `keys` the panes ask for (DeletePhotos) in a progress window owned by `owner`, named
// 写真の削除 for the ways out (kPhotoDeleteWorkName); stopped by one, it says so once its window has gone.
void RunPhotoDelete(QWidget* owner, PhotoList& photos, const QStringList& keys);

// The drop's loop, its progress window owned by `owner`.
void RunDropEntries(QWidget* owner, PhotoListManager& intake, const QList<DragEntry>& entries,
                    const std::function<ArrivalOutcome(const DragEntry& entry)>& take);

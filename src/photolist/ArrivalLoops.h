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

class PhotoListManager;
class ProgressState;
class QWidget;

// The import's open dialog ("写真の取込み"): several files of the types an album of that kind takes, starting in the
// intake's last folder. Empty when nothing was chosen.
QStringList AskImportFiles(const PhotoListManager& intake, bool generalAlbum);

// The import's loop in `progress`; `prepared`: the files the intake may prepare ahead.
void RunImportFiles(ProgressState& progress, PhotoListManager& intake, const QStringList& files,
                    const QStringList& prepared, const std::function<ArrivalOutcome(const QString& path)>& take);

// The drop's loop, its progress window owned by `owner`.
void RunDropEntries(QWidget* owner, PhotoListManager& intake, const QList<DragEntry>& entries,
                    const std::function<ArrivalOutcome(const DragEntry& entry)>& take);

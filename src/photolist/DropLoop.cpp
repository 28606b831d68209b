/*
 * Runs the take callback over the dropped entries in order, under one progress state. That state
 * is a window when there are two or more entries, and otherwise a local ProgressState that is
 * never shown. A confirmed stop, a Failed outcome or an AppError (shown in a box) ends the loop;
 * any other outcome goes on to the next entry.
 */
#include "photolist/DropLoop.h"

#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "photolist/PhotoListManager.h"
#include "ui/frm_Progress.h"

#include <memory>

void RunDropEntries(QWidget* owner, PhotoListManager& intake, const QList<DragEntry>& entries,
                    const std::function<ArrivalOutcome(const DragEntry& entry)>& take)
{
    std::unique_ptr<frm_Progress> progress;
    ProgressState quiet;
    if (entries.size() > 1) {
        progress = std::make_unique<frm_Progress>(owner);
        progress->begin(QStringLiteral("写真を登録中です"), int(entries.size()));
    }
    // Both cases share this reference, so the loop below has one body.
    ProgressState& state = progress ? progress->state() : quiet;
    try {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (StopConfirmed(state))
                break;
            const DragEntry& e = entries.at(i);
            state.step(EntryFileName(e), int(i) + 1);
            if (take(e) == ArrivalOutcome::Failed)
                break;
            state.keepGoing();
        }
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Critical);
    }
    // This runs however the loop ended, so files prepared for entries that were never reached are
    // let go.
    intake.DiscardPrepared();
    if (progress)
        progress->close();
}

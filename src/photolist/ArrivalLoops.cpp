/*
 * Runs the photo arrival loops and the photo delete inside a progress window, each under a
 * RunningWork named for its command so that a way out chosen in the middle can stop it. Each loop
 * checks StopConfirmed before every entry, shows the entry on the progress state and hands it to
 * the caller's `take`. A Failed outcome or an AppError ends the loop, and the error is shown.
 * Afterwards the prepared files are discarded and the window is closed; only then is a stop made
 * by a way out reported.
 */
#include "photolist/ArrivalLoops.h"

#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoListCommandRules.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"
#include "ui/frm_Progress.h"

#include <memory>

// The dialog starts in platform::startFolder of the intake's ReadPath, takes several files, and
// its filter depends on generalAlbum.
QStringList AskImportFiles(const PhotoListManager& intake, bool generalAlbum)
{
    FileDialogRequest request;
    request.title = QStringLiteral("写真の取込み");
    request.initialFolder = platform::startFolder(intake.ReadPath());
    request.filter = PhotoListManager::PhotoOpenFilter(generalAlbum);
    request.multiple = true;
    return messageSeam().openFiles(request);
}

namespace {

// A loop a way out stopped says so once its window has gone (the user's own 中止 asked already and says nothing more).
void sayStoppedByAWayOut(const RunningWork& work)
{
    // Only a stop agreed through the RunningWork gives this message. A loop ended by Failed, by an
    // error or by running out of entries says nothing here.
    if (work.stopAgreed())
        MsgBox(WorkStoppedText(work.operation(), kRestNotTakenText), MB::OKOnly | MB::Exclamation);
}

} // namespace

void RunDropEntries(QWidget* owner, PhotoListManager& intake, const QList<DragEntry>& entries,
                    const std::function<ArrivalOutcome(const DragEntry& entry)>& take)
{
    // A single entry gets no window: its steps go to the local `quiet` state, so the loop below is
    // the same either way.
    std::unique_ptr<frm_Progress> progress;
    ProgressState quiet;
    if (entries.size() > 1) {
        progress = std::make_unique<frm_Progress>(owner);
        progress->begin(QStringLiteral("写真を登録中です"), int(entries.size()));
    }
    ProgressState& state = progress ? progress->state() : quiet;
    // The whole intake is running work: a way out chosen in its middle stops it first.
    RunningWork work(kPhotoDropWorkName);
    work.follow(&state);
    try {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (StopConfirmed(state))
                break;
            const DragEntry& e = entries.at(i);
            // The step number is 1-based: the first of three entries shows 1.
            state.step(EntryFileName(e), int(i) + 1);
            if (take(e) == ArrivalOutcome::Failed)
                break;
            state.keepGoing();
        }
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Critical);
    }
    // This runs after a break and after a caught error too, so the prepared files are always let
    // go.
    intake.DiscardPrepared();
    if (progress)
        progress->close();
    // It is called after close, so the stop message appears only once the window has gone.
    sayStoppedByAWayOut(work);
}

void RunImportFiles(QWidget* owner, PhotoListManager& intake, const QStringList& files, const QStringList& prepared,
                    const std::function<ArrivalOutcome(const QString& path)>& take)
{
    frm_Progress window(owner);
    // A range of 100 makes the value a percentage, set per file below.
    window.begin(QString(), 100);
    ProgressState& progress = window.state();
    // Files are prepared before RunningWork starts following the state and before the first
    // `take`.
    intake.PrepareFiles(prepared);
    const int n = int(files.size());
    // The whole intake is running work: a way out chosen in its middle stops it first.
    RunningWork work(kPhotoIntakeWorkName);
    work.follow(&progress);
    try {
        for (int i = 1; i <= n; ++i) {
            if (StopConfirmed(progress))
                break;
            const QString& path = files.at(i - 1);
            progress.setOperation(QStringLiteral("写真ファイル取得中") + QStringLiteral("   ") + QString::number(i)
                                  + QLatin1Char('/') + QString::number(n));
            progress.setItem(GetFileName(path) + QStringLiteral("を取り込み中"));
            if (take(path) == ArrivalOutcome::Failed)
                break;
            // Integer percentage: file 3 of 8 gives 3*100/8 = 37. The last file always gives 100,
            // and n is at least 1 inside the loop.
            progress.setValue(i * 100 / n);
            progress.keepGoing();
        }
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Critical);
    }
    intake.DiscardPrepared();
    window.close();
    sayStoppedByAWayOut(work);
}

void RunPhotoDelete(QWidget* owner, PhotoList& photos, const QStringList& keys)
{
    frm_Progress window(owner);
    window.begin(QString(), 100);
    // One operation for the ways out of the window, named by its command.
    RunningWork work(kPhotoDeleteWorkName);
    work.follow(&window.state());
    // The RunningWork follows the same state that DeletePhotos reports on. Its stop message speaks
    // of photos not deleted, not photos not taken in.
    DeletePhotos(photos, keys, &window.state());
    window.close();
    if (work.stopAgreed())
        MsgBox(WorkStoppedText(work.operation(), kRestNotDeletedText), MB::OKOnly | MB::Exclamation);
}

/*
 * Runs the joined-photo command: the two-photo choice, then the method window, then the editor
 * that JoinByMoveRotate picks, shown modally. Returns nullptr wherever the user stops.
 */
#include "imaging/PhotoJoinCommand.h"

#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/RunningWork.h"

#include <QCoreApplication>

PhotoPtr RunPhotoJoin(const PhotoList& boxPhotos, PhotoListManager* service, PhotoJoinWindows& windows)
{
    // The album stays while the photos are joined: a way out (close, open ...) chosen meanwhile waits for the end.
    RunningWork work(QStringLiteral("つなぎ写真の作成"));
    const QList<PhotoPtr> candidates = boxPhotos.items();
    const std::optional<QList<PhotoPtr>> chosen = windows.pickTwo(candidates);
    QCoreApplication::processEvents();
    // Anything other than exactly two photos counts as stopping.
    if (!chosen || chosen->size() != 2)
        return nullptr;
    windows.chooseMethod();
    // Read after chooseMethod, so the method just chosen decides which editor is made.
    std::unique_ptr<PhotoJoinEditor> editor = windows.editor(Glob().JoinByMoveRotate);
    editor->setSelectedPhotoList(*chosen);
    editor->setPhotoListManager(service);
    editor->showModal();
    if (editor->Canceled())
        return nullptr;
    const PhotoPtr joined = editor->JoinedPhoto();
    if (!joined)
        throw AppError(kErrInvalidState, QStringLiteral("つなぎ写真が保存されていません"));
    return joined;
}

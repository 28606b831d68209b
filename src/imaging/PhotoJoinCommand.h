#pragma once
// The joined-photo command of the unsorted box: the choice of two of the box's photos, the choice of the method,
// and the chosen editor. The box files the stored photo in itself (folder key "未整理箱", its full reload held off).
#include "album/Photo.h"
#include "imaging/PhotoJoinEditor.h"

#include <QList>

#include <memory>
#include <optional>

class PhotoList;
class PhotoListManager;

// The windows of the command (the program's dialogs; tests answer them).
class PhotoJoinWindows {
public:
    virtual ~PhotoJoinWindows() = default;
    // The two photos chosen among the candidates, in the candidates' order; none when cancelled.
    virtual std::optional<QList<PhotoPtr>> pickTwo(const QList<PhotoPtr>& candidates) = 0;
    // The method window: sets JoinByMoveRotate of the process-wide state.
    virtual void chooseMethod() = 0;
    // A new editor of the method.
    virtual std::unique_ptr<PhotoJoinEditor> editor(bool moveRotate) = 0;
};

// Runs the command on the box's photos (in list order). The stored photo, or nullptr when the user stopped.
// An editor that reports a stored photo but gives none is an AppError.
PhotoPtr RunPhotoJoin(const PhotoList& boxPhotos, PhotoListManager* service, PhotoJoinWindows& windows);

#pragma once
// What the join command needs of a joined-photo editor: the two photos, the intake service, a modal run, and the
// outcome - Canceled (True unless a joined photo was stored) and the stored photo.
#include "album/Photo.h"

#include <QList>

class PhotoListManager;

class PhotoJoinEditor {
public:
    virtual ~PhotoJoinEditor() = default;
    virtual void setSelectedPhotoList(const QList<PhotoPtr>& photos) = 0;
    virtual void setPhotoListManager(PhotoListManager* service) = 0;
    virtual void showModal() = 0;
    virtual bool Canceled() const = 0;
    virtual PhotoPtr JoinedPhoto() const = 0;
};

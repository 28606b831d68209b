#pragma once
// The delivery module's small routines that other subsystems call with a photo: the scope test of every
// PHOTO.XML writer and the title defaults of a photo that was just taken in.
#include "album/Photo.h"

#include <QString>

// Whether a photo is written to the delivery data. `wholeAlbum`: the whole album rather than the selected photos;
// `allPhotosOfScope`: the export dialog's choice "all photos of the scope" (a photo not marked for delivery is
// then written too).
bool IsExportPhoto(const Photo& photo, bool wholeAlbum, bool allPhotosOfScope);

// Fills 写真タイトル, 写真ファイル日本語名 and メディア番号 of a photo just taken in from `fileName` (with its
// extension, without its folder). `actionMode` is the calling pane's edition code; the blackboard title comes from
// Glob().BoardPhotoInfo.
void SetNewPhotoTitle(Photo& photo, const QString& actionMode, const QString& fileName);

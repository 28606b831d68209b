#pragma once
// What the photo intake takes photos into: the open album's photo list (whose store writes each new photo's row),
// the album's kind and the program's edition, and the album's version. The album session hands it out while an
// album is open; an empty binding takes nothing in.
#include <QString>

#include <functional>

class PhotoList;

struct IntakeBinding {
    PhotoList* photos = nullptr;
    bool generalAlbum = false;      // a general album takes the raster types, the others JPEG only
    QString editionCode = QStringLiteral("0"); // "1..." the customer edition
    std::function<QString()> albumVersion; // the album's Version at each intake ("" for the old format)
};

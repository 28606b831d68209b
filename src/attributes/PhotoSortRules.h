#pragma once
// Sorting the photos of a sorting folder by up to three attributes, without a window: the sort dialog (SortSelect)
// and the photo list's column-header sort both end here. The folder's order is the album's photo-list order, stored
// per photo as PListNo 1, 2, ... (PhotoList::ReorderPhotos writes it in one transaction).
//
// Sort values: a value that reads as a number sorts as its whole number written with sixteen digits, zero-padded (so
// "9" comes before "10"); any other non-empty value sorts as it is; an empty value is Null, which comes first in an
// ascending order and last in a descending one. Texts compare by their characters' code points. Photos equal in
// every key keep their order.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class PhotoList;

// One sort key: an attribute key (empty: not used) and its direction.
struct PhotoSortKey {
    QString key;
    bool ascending = true;
};

// The value a text sorts by; nothing (Null) for an empty text.
std::optional<QByteArray> PhotoSortValue(const QString& text);

enum class PhotoSortOutcome {
    Nothing, // no key, at most one photo, or nothing to sort
    Sorted,  // the new order is in the album and in the photo list (Update raised)
    Failed,  // the order could not be written: the message was shown, nothing changed
};

// SortPhoto: with fewer than two entries in `selection` the photos of the folder `folderKey` are sorted; otherwise
// the selected photos (file names of the folder's photos, as the photo list gathers them) are sorted among
// themselves: they take the places in the folder that they held between them, in the sorted order. Either way the
// folder's photos are then numbered 1..n. A failed write shows "並べ替えた順序をアルバムに保存できませんでした。"
// and changes nothing.
PhotoSortOutcome SortPhotos(PhotoList& photos, const QList<PhotoSortKey>& keys, const QString& folderKey,
                            const QStringList& selection);

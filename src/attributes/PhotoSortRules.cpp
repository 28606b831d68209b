/*
 * Sorts the photos of one sorting folder by the used keys and writes the new order to the album
 * through PhotoList::ReorderPhotos. SortPhotos first drops keys with an empty name, then sorts
 * either the whole folder or only the selected photos. When only the selection is sorted, the
 * sorted photos go back into the places the selected photos held, so the other photos keep their
 * places. Each photo's sort values are worked out once per key, before the stable sort. When the
 * write fails, a message is shown and Failed is returned.
 */
#include "attributes/PhotoSortRules.h"

#include "album/PhotoList.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Title of the message box shown when the sorted order cannot be written.
const QString kSortTitle = QStringLiteral("SortPhoto");

// A photo with its sort values, one per used key.
struct SortRow {
    PhotoPtr photo;
    // Holds one value per used key, in the keys' order, so index i of any two rows compares the
    // same key.
    QList<std::optional<QByteArray>> values;
};

QString valueText(const Photo& photo, const QString& key)
{
    // A photo with no property list, or without the item, gives an empty text, which
    // PhotoSortValue turns into Null.
    const PropertyPtr item = photo.propertyList() ? photo.propertyList()->Item(key) : nullptr;
    return item ? NullToEmpty(item->value()) : QString();
}

// Null first; then by bytes (UTF-8 bytes compare as code points).
int compareValues(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b)
{
    // int(bool(a)) - int(bool(b)) gives -1 when only a is Null, 1 when only b is Null and 0 when
    // both are, so Null comes first in ascending order; a descending key flips the sign, which
    // puts Null last.
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return a->compare(*b);
}

// Sorts the photos by the used keys; equal photos keep their order.
QList<PhotoPtr> sorted(const QList<PhotoPtr>& photos, const QList<PhotoSortKey>& used)
{
    QList<SortRow> rows;
    rows.reserve(photos.size());
    for (const PhotoPtr& p : photos) {
        SortRow row{p, {}};
        for (const PhotoSortKey& k : used)
            row.values << PhotoSortValue(valueText(*p, k.key));
        rows << std::move(row);
    }
    // The first key that differs decides, and a descending key inverts the comparison; returning
    // false on full equality is what lets stable_sort keep tied photos in their input order.
    std::stable_sort(rows.begin(), rows.end(), [&used](const SortRow& a, const SortRow& b) {
        for (qsizetype i = 0; i < used.size(); ++i) {
            const int c = compareValues(a.values[i], b.values[i]);
            if (c != 0)
                return used[i].ascending ? c < 0 : c > 0;
        }
        return false;
    });
    QList<PhotoPtr> order;
    order.reserve(rows.size());
    for (const SortRow& r : std::as_const(rows))
        order << r.photo;
    return order;
}

QList<PhotoPtr> photosOfFolder(const PhotoList& photos, const QString& folderKey)
{
    QList<PhotoPtr> inFolder;
    for (const PhotoPtr& p : photos) {
        if (p->FolderKey() == folderKey)
            inFolder << p;
    }
    return inFolder;
}

// The folder's order after the selected photos were sorted among themselves: each place a selected photo held
// gets the next one of the sorted selection.
QList<PhotoPtr> withSelectionSorted(const PhotoList& photos, const QStringList& selection,
                                    const QList<PhotoSortKey>& used)
{
    QList<PhotoPtr> selected;
    QSet<const Photo*> seen;
    for (const QString& entry : selection) {
        const PhotoPtr p = photos.Item(StripExtension(entry));
        // A photo named twice (for example with two extensions) is counted once, so the number of
        // places matches the number of sorted photos.
        if (p && !seen.contains(p.get())) {
            seen.insert(p.get());
            selected << p;
        }
    }
    // Fewer than two distinct known photos gives an empty list, which SortPhotos reports as
    // Nothing.
    if (selected.size() < 2)
        return {};
    // The folder is the first selected photo's; photos of the selection in another folder are left alone.
    const QString folderKey = selected.first()->FolderKey();
    selected.removeIf([&folderKey](const PhotoPtr& p) { return p->FolderKey() != folderKey; });
    QList<PhotoPtr> folder = photosOfFolder(photos, folderKey);
    const QList<PhotoPtr> order = sorted(selected, used);
    QSet<const Photo*> members;
    for (const PhotoPtr& p : selected)
        members.insert(p.get());
    qsizetype next = 0;
    // Each place held by a selected photo takes the next photo of the sorted selection. Example:
    // the folder is P1 Q P2 R P3 and the selection sorts to P3 P1 P2, so the folder becomes P3 Q
    // P1 R P2.
    for (PhotoPtr& p : folder) {
        if (members.contains(p.get()))
            p = order.at(next++);
    }
    return folder;
}

} // namespace

std::optional<QByteArray> PhotoSortValue(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // A text that does not read as a number sorts by its UTF-8 bytes.
    const std::optional<double> number = NumericValue(text);
    if (!number)
        return text.toUtf8();
    // The whole number, halves away from zero, at least sixteen digits.
    const double rounded = std::round(*number);
    const double magnitude = std::fabs(rounded);
    // Magnitudes below 9e18 fit a qint64; larger ones are written in fixed notation with no
    // decimals. Example: "9" gives "0000000000000009" and "10" gives "0000000000000010", so byte
    // order matches numeric order; "-2.5" rounds to -3 and gives "-0000000000000003".
    const QString digits = magnitude < 9e18 ? QString::number(qint64(magnitude)) : QString::number(magnitude, 'f', 0);
    QString value = digits.rightJustified(16, QLatin1Char('0'));
    if (rounded < 0)
        value.prepend(QLatin1Char('-'));
    return value.toUtf8();
}

PhotoSortOutcome SortPhotos(PhotoList& photos, const QList<PhotoSortKey>& keys, const QString& folderKey,
                            const QStringList& selection)
{
    QList<PhotoSortKey> used;
    for (const PhotoSortKey& k : keys) {
        if (!k.key.isEmpty())
            used << k;
    }
    if (used.isEmpty() || photos.count() <= 1)
        return PhotoSortOutcome::Nothing;
    // A selection of fewer than two entries sorts the whole folder `folderKey`.
    const QList<PhotoPtr> order = selection.size() < 2 ? sorted(photosOfFolder(photos, folderKey), used)
                                                       : withSelectionSorted(photos, selection, used);
    if (order.isEmpty())
        return PhotoSortOutcome::Nothing;
    if (!photos.ReorderPhotos(order)) {
        MsgBox(QStringLiteral("並べ替えた順序をアルバムに保存できませんでした。写真の順序は元のままです。"),
               MB::OKOnly | MB::Critical, kSortTitle);
        return PhotoSortOutcome::Failed;
    }
    return PhotoSortOutcome::Sorted;
}

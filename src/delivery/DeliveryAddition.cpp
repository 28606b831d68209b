/*
 * Decides which photos an export writes and fills the title properties of a newly taken-in photo,
 * both through the photo's property list by fixed keys; a missing list or key is skipped, never an
 * error.
 */
#include "delivery/DeliveryAddition.h"

#include "common/AppState.h"
#include "common/StringFunctions.h"

namespace {
const QString kUnsortedBox = QStringLiteral("未整理箱");
const QString kDeliveryFlag = QStringLiteral("電子納品対象");
const QString kTitle = QStringLiteral("写真タイトル");
const QString kJapaneseFileName = QStringLiteral("写真ファイル日本語名");
const QString kMediaNo = QStringLiteral("メディア番号");

// Writes only when the list has the key, so callers may set keys a template lacks.
void setValue(const PropertyList& list, const QString& key, const QString& value)
{
    if (const PropertyPtr p = list.Item(key))
        p->setValue(value);
}
} // namespace

bool IsExportPhoto(const Photo& photo, bool wholeAlbum, bool allPhotosOfScope)
{
    // A photo in the unsorted box is never exported, even with the whole album.
    if (photo.FolderKey() == kUnsortedBox)
        return false;
    if (!wholeAlbum && !photo.IsSelected())
        return false;
    const PropertyListPtr& list = photo.propertyList();
    // No list or no delivery flag counts as marked; only a flag with text other than "する" defers
    // to allPhotosOfScope.
    if (list && list->IsExists(kDeliveryFlag) && list->Item(kDeliveryFlag)->text() != QStringLiteral("する"))
        return allPhotosOfScope;
    return true;
}

void SetNewPhotoTitle(Photo& photo, const QString& actionMode, const QString& fileName)
{
    const PropertyListPtr& list = photo.propertyList();
    if (!list)
        return;
    QString title;
    // An edition code starting with '1' takes the photo's halved title; otherwise the blackboard
    // title, or, when empty, the file name without extension ("IMG_01.jpg" gives "IMG_01").
    if (actionMode.startsWith(QLatin1Char('1')))
        title = photo.PhotoTitleNameHalven();
    else if (Glob().BoardPhotoInfo.Title.isEmpty())
        title = StripExtension(fileName);
    else
        title = Glob().BoardPhotoInfo.Title;
    setValue(*list, kTitle, title);
    if (list->IsExists(kJapaneseFileName))
        setValue(*list, kJapaneseFileName, GetBaseName(fileName));
    if (list->IsExists(kMediaNo))
        setValue(*list, kMediaNo, QStringLiteral("1"));
}

#pragma once
// One photograph of an album: its key, the sorting folder it lies in, its files and its own attribute list.
// The photo forwards every value assignment of its attribute list to its photo list's Update.
#include "album/HeldKeys.h"
#include "album/PropertyList.h"
#include "common/FileFunctions.h"

#include <QString>

#include <memory>

class PhotoList;
class Photo;
using PhotoPtr = std::shared_ptr<Photo>;

// Folder key of the unsorted box.
inline const QString kUnsortedBoxKey = QStringLiteral("未整理箱");
// Attribute that holds the photo's file name.
inline const QString kPhotoFileNameKey = QStringLiteral("写真ファイル名");
// Attribute that holds the photo's title.
inline const QString kPhotoTitleKey = QStringLiteral("写真タイトル");
// Attribute that says whether the photo goes into the delivery data ("する" or "しない").
inline const QString kDeliveryTargetKey = QStringLiteral("電子納品対象");

class Photo {
public:
    Photo();
    // A photo with the attribute list `list` (its own from now on).
    explicit Photo(PropertyListPtr list);
    ~Photo();
    Photo(const Photo&) = delete;
    Photo& operator=(const Photo&) = delete;

    // The album's photo and thumbnail folders, each ending with a separator.
    const QString& PhotoFolder() const { return m_photoFolder; }
    void setPhotoFolder(const QString& folder) { m_photoFolder = folder; }
    const QString& StampFolder() const { return m_stampFolder; }
    void setStampFolder(const QString& folder) { m_stampFolder = folder; }

    // Set by the loaders while they place a photo: a folder-key change then raises only Update.
    bool IsRemake() const { return m_isRemake; }
    void setIsRemake(bool v) { m_isRemake = v; }

    // "P" followed by seven digits; the base name of the photo's files.
    const QString& key() const { return m_key; }
    // The lists that hold the photo hear of its new key (PhotoList::keyChanged).
    void setKey(const QString& key);

    // 1-based position in the parent list; 0 without a parent.
    int index() const;

    bool IsSelected() const { return m_isSelected; }
    void setIsSelected(bool v) { m_isSelected = v; }

    // The text of the attribute `key`; "" when the photo has no such attribute.
    QString AttributeText(const QString& key) const;

    // The value of the attribute "写真ファイル名"; an AppError when the photo's list lacks that attribute.
    QString PhotoFileName() const;
    void setPhotoFileName(const QString& name);
    // The photo file in the photo folder; "" when the stored name is no bare file name (a row from elsewhere that
    // would lead out of the folder: the photo counts as missing and nothing is read, written or deleted there).
    QString PhotoFullPath() const { return FileInFolder(m_photoFolder, PhotoFileName()); }

    // Thumbnail file: the key followed by ".BMP" (intake) or ".bmp" (loaders).
    const QString& StampFileName() const { return m_stampFileName; }
    void setStampFileName(const QString& name) { m_stampFileName = name; }
    // The thumbnail in the thumbnail folder; "" for a name that is no bare file name.
    QString StampFullPath() const { return FileInFolder(m_stampFolder, m_stampFileName); }

    // Folder key of the sorting folder holding the photo ("未整理箱" for the unsorted box; "" while not placed).
    const QString& FolderKey() const { return m_folderKey; }
    // Moves the photo to another folder in memory and raises, on the parent list and in this order: Update;
    // unless IsRemake: FolderKeyChanged(old), FolderKeyChanged(new) (only while the list's EnableEvent is on),
    // RemovePhoto(key, old) when the old key was not empty (not while a folder rename re-keys its photos), and
    // AppendPhoto(key, new).
    void setFolderKey(const QString& folderKey);

    // The photo's own attributes; the photo hears of every value assignment of the list (its assign hook).
    const PropertyListPtr& propertyList() const { return m_propertyList; }
    void setPropertyList(PropertyListPtr list);

    // The album list that created the photo (non-owning).
    PhotoList* Parent() const { return m_parent; }
    void setParent(PhotoList* list) { m_parent = list; }

    // Replaces the attributes by a clone of `list`, keeping the values of the keys both lists have and the hidden
    // extra copies of repeatable items (each right after its lower-numbered sibling). All or nothing: when a hidden
    // copy has no sibling in the new list an AppError is thrown and the photo keeps its attributes.
    void RefrectPropertyList(const PropertyList& list);

    // "鉄塔№（自）", "-" and "撮影箇所" (the title the customer edition shows).
    QString PhotoTitleNameHalven() const;

private:
    QString m_photoFolder;
    QString m_stampFolder;
    QString m_key;
    QString m_stampFileName;
    QString m_folderKey;
    PropertyListPtr m_propertyList;
    PhotoList* m_parent = nullptr;
    friend class PhotoList;
    KeyHolders<PhotoList> m_holders; // the PhotoLists that hold the photo (PhotoList keeps it)
    bool m_isRemake = false;
    bool m_isSelected = false;
};

// The customer edition's transmission attributes of a received photo ("伝送状態", "伝送処理").
void SetTransmitState(Photo& photo);

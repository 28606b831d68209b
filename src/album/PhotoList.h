#pragma once
// All photos of an album in one ordered list, with the drawings (DraftList), the photo keys, the removal of photos
// with their rows and files, and the four events through which the panes and the album follow changes.
// A fresh PhotoList without a store also serves as a plain photo collection (selections, the photos of one
// folder): it holds references only and does not re-parent the photos added to it.
#include "album/Draft.h"
#include "album/HeldKeys.h"
#include "album/Photo.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

class AlbumStore;

class PhotoList : public QObject {
    Q_OBJECT
public:
    // `store` is the album database for the album's list, nullptr for any other list (no rows are touched then).
    explicit PhotoList(AlbumStore* store = nullptr);
    ~PhotoList() override;

    AlbumStore* store() const { return m_store; }
    void setStore(AlbumStore* store) { m_store = store; }

    // Gates FolderKeyChanged only (the panes switch it off around bulk moves and raise changeFolderKey themselves).
    bool EnableEvent() const { return m_enableEvent; }
    void setEnableEvent(bool on) { m_enableEvent = on; }
    // While a folder is renamed its photos are re-keyed: they stay where the panes show them, so a new folder key
    // raises AppendPhoto only, not RemovePhoto.
    bool folderRenameActive() const { return m_folderRenameActive; }
    void setFolderRenameActive(bool on) { m_folderRenameActive = on; }

    DraftList* draftList() const { return m_draftList.get(); }
    // The album's photo attribute list: the model of every new photo.
    const PropertyListPtr& PhotoPropertyList() const { return m_photoPropertyList; }
    void setPhotoPropertyList(PropertyListPtr list) { m_photoPropertyList = std::move(list); }
    const QString& PhotoFolder() const { return m_photoFolder; }
    void setPhotoFolder(const QString& folder) { m_photoFolder = folder; }
    QString DraftFolder() const { return m_draftList->DraftFolder(); }
    void setDraftFolder(const QString& folder) { m_draftList->setDraftFolder(folder); }
    const QString& StampFolder() const { return m_stampFolder; }
    void setStampFolder(const QString& folder) { m_stampFolder = folder; }

    // Appends `photo` itself (its parent and folders left alone), or, when none is given, a new photo whose parent
    // is this list, whose attributes are a clone of PhotoPropertyList and whose folders are the list's. No event.
    PhotoPtr Add(PhotoPtr photo = {});
    // The next key "P" + seven digits: the first call continues after the greatest key in the list, later calls
    // count on; a key is never handed out twice while the list lives, nor one that a photo of the list holds.
    QString GetNewKey();

    // Removes the photo from the album: its PHOTOT, DIGESTT and DRAFTT rows in one transaction; then it leaves the
    // list and RemovePhoto(key, folder key) is raised; then its photo, thumbnail, drawing and blackboard files are
    // deleted (a file that cannot be deleted is left). When a row delete fails (the store has shown its message)
    // nothing changes and the result is false. Without a store no row is touched and no file deleted.
    // PhotoRemovalBatch does the same for many photos whose rows are committed together.
    bool Remove(const PhotoPtr& photo);
    // Like Remove for a photo replaced by one received by mail: its PHOTOT and DIGESTT rows go, it leaves the list
    // with RemovePhoto; its files, drawings and drawing rows stay.
    bool HalRemove(const PhotoPtr& photo);
    // Takes the photo out of the list and raises RemovePhoto; no row and no file is touched (the caller has
    // already replaced its rows). False when it is not in the list.
    bool TakeOut(const PhotoPtr& photo);

    // With an empty key the number of photos; otherwise the photos in that folder, with `searchChild` also those in
    // the folders below it (key + "\" prefix; a sibling that merely begins with the same name does not count).
    int count(const QString& folderKey = QString(), bool searchChild = false) const;
    // Selects exactly the photos in that folder and the folders below it.
    void CheckSelectPhoto(const QString& folderKey);

    // The first photo with that key, nullptr when none.
    PhotoPtr Item(const QString& key) const;
    // Whether that very object is in the list.
    bool Holds(const Photo* photo) const;
    // The photo at a 1-based position; InvalidArgumentError outside 1..count.
    PhotoPtr IndexItem(int position) const;
    // 1-based position of that very object, 0 when absent.
    int GetIndex(const Photo* photo) const;
    // Puts the photo with that key at the 1-based position (1 first, count last); InvalidArgumentError otherwise.
    void Move(const QString& key, int position);
    // Puts `photo` directly after / before `reference`; nothing when both are the same object;
    // InvalidArgumentError when either is not in the list.
    void MoveAfter(const PhotoPtr& photo, const PhotoPtr& reference);
    void MoveBefore(const PhotoPtr& photo, const PhotoPtr& reference);
    // A new order of photos of the list (the photos of one folder): their rows get the list numbers PListNo 1, 2,
    // ... in that order in one transaction, then they take the places in the list that they held between them, in
    // that order, and Update is raised. False when the rows cannot be written: no row and no place has changed.
    // InvalidArgumentError when a photo is not in the list or is given twice.
    bool ReorderPhotos(const QList<PhotoPtr>& order);

    // Gives every photo the current PhotoPropertyList (after the album's photo attribute definitions changed).
    void RefrectPhotoPropertyList();

    // Raises FolderKeyChanged with that key while EnableEvent is on.
    void changeFolderKey(const QString& folderKey);

    const QList<PhotoPtr>& items() const { return m_items; }
    QList<PhotoPtr>::const_iterator begin() const { return m_items.cbegin(); }
    QList<PhotoPtr>::const_iterator end() const { return m_items.cend(); }

signals:
    // An attribute value or the folder of a photo of this list changed (also raised by calling it).
    void Update();
    void FolderKeyChanged(const QString& folderKey);
    void AppendPhoto(const QString& photoKey, const QString& folderKey);
    void RemovePhoto(const QString& photoKey, const QString& folderKey);

private:
    friend class PhotoRemovalBatch;
    friend class Photo;

    // Whether a photo of the list holds `key`: GetNewKey's question for each key it hands out, answered from the
    // keys of the list's photos, gathered at the first question and kept through the list's own adds and removals
    // and through the news of a photo of the list that took another key (keyChanged).
    bool keyTaken(const QString& key);
    void keepKey(const QString& key, int change);
    // `photo`, held by this list, took another key in place of `before`.
    void keyChanged(const Photo& photo, const QString& before);

    bool removePhoto(const PhotoPtr& photo, bool withFiles);
    // The steps of a removal. deleteRows: the photo's PHOTOT and DIGESTT rows (with `withDrafts` its DRAFTT rows too,
    // their file names into `draftFileNames`) in one transaction, false after a failure with every row kept; true
    // at once without a store. leave: out of the list, RemovePhoto raised; answers the 0-based place it had.
    // deleteFiles: its photo, thumbnail, drawing (`draftFileNames`) and blackboard files, nothing without a store.
    // putBack undoes leave (the photo at that place again, this list its parent when `owned`) without an event.
    bool deleteRows(const Photo& photo, bool withDrafts, QStringList* draftFileNames);
    qsizetype leave(const PhotoPtr& photo);
    void deleteFiles(const Photo& photo, const QStringList& draftFileNames);
    void putBack(const PhotoPtr& photo, qsizetype place, bool owned);
    qsizetype indexOf(const Photo* photo) const;
    // Item's answers (the first photo of each key) are kept beside the list: gathered once the list was walked for a
    // few questions, kept through the list's own adds, removals and moves and through a photo's new key (gathered
    // again after one where a key is held twice).
    void forgetFirstOfKey() const;
    void joinFirstOfKey(const PhotoPtr& photo, bool atEnd);
    void leaveFirstOfKey(const PhotoPtr& photo);
    void place(const PhotoPtr& photo, const PhotoPtr& reference, bool after);

    AlbumStore* m_store = nullptr;
    bool m_folderRenameActive = false;
    QList<PhotoPtr> m_items;
    PropertyListPtr m_photoPropertyList;
    std::unique_ptr<DraftList> m_draftList;
    QString m_keyHeader = QStringLiteral("P");
    qint32 m_counter = 0;
    HeldKeys m_keys; // keyTaken
    mutable QHash<QString, PhotoPtr> m_firstOfKey;
    mutable bool m_firstKept = false;
    mutable bool m_keyHeldTwice = false; // a key is held by two photos of the list
    mutable int m_walksUnkept = 0; // the questions answered by a walk since the answers were last kept
    QString m_photoFolder;
    QString m_stampFolder;
    bool m_enableEvent = true;
};

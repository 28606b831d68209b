#pragma once
// The removal of many photos of the album's list with their rows committed together: one commit per photo would make
// a large delete wait on the disk for every photo.
//
// A photo added to the batch loses its rows at once, as a whole (PhotoList::Remove's transaction, nested in the
// batch's), and leaves the list with RemovePhoto. Its files are deleted only once the batch is committed. So a batch
// that does not commit - the commit fails, the batch is dropped, or the program is killed inside it - leaves every
// photo of it with its rows and its files, and (while the program lives) puts it back in its place in the list with
// AppendPhoto: a photo's files never go while its row can still come back.
#include "album/Photo.h"

#include <QList>
#include <QStringList>

class PhotoList;

class PhotoRemovalBatch {
public:
    explicit PhotoRemovalBatch(PhotoList& photos);
    // A batch that was not committed is rolled back.
    ~PhotoRemovalBatch();
    PhotoRemovalBatch(const PhotoRemovalBatch&) = delete;
    PhotoRemovalBatch& operator=(const PhotoRemovalBatch&) = delete;

    // Deletes the photo's PHOTOT, DIGESTT and DRAFTT rows inside the batch's transaction (begun by the first photo)
    // and takes it out of the list. False, and nothing changes, when it is not in the list or when its rows could
    // not be deleted (the store has said why; the batch goes on).
    bool Add(const PhotoPtr& photo);
    // Commits the batch's rows, then deletes the photo, thumbnail, drawing and blackboard files of its photos. False
    // when the commit fails: the batch is rolled back. Either way the batch is empty afterwards, and the next Add
    // begins a new one.
    bool Commit();
    // The photos added since the last commit.
    int size() const { return int(m_photos.size()); }

private:
    struct Pending {
        PhotoPtr photo;
        QStringList draftFileNames;
        qsizetype place = 0; // its 0-based place in the list when it left
        bool owned = false;  // the list was its parent
    };

    // The photos back in their places (in the reverse order of their leaving), then AppendPhoto for each.
    void rollback();

    PhotoList& m_list;
    bool m_open = false;
    QList<Pending> m_photos;
};

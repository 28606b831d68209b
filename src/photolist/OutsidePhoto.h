#pragma once
// A new photo made from outside data (a delivery PHOTO.XML, a received mail's listing): the caller fills in its
// attribute values and names the photo file and the drawing files it comes with; TakeOutsidePhoto takes it into the
// album whole or not at all.
//
// The files are first written beside their targets under the intake's staged names (album/IntakeLeftovers.h): the
// photo copy, its 85-pixel thumbnail and the drawing copies. Then the photo's row, its place at the end of the
// target folder and its drawing rows are written in one transaction. Only once that is committed do the files take
// their names, the drawings join the album's drawing list and the photo its photo list with the target's folder
// key. A failure at any step removes every row and file made for the photo and leaves the lists as they were.
#include "album/Draft.h"
#include "album/Photo.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/StagedPhotoFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PhotoList;

// A drawing of the photo: a new drawing (NewOutsideDrawing) and the file it is copied from.
struct OutsideDrawing {
    DraftPtr draft;
    QString sourceFile; // "" or a missing file: the drawing's rows are written without a file
};

struct OutsidePhoto {
    PhotoPtr photo;     // made by NewOutsidePhoto, its values filled in by the caller
    QString sourceFile; // the photo file to copy; "" or a missing file: the row is written without files
    QList<OutsideDrawing> drawings;
};

// Where a photo of outside data comes from: the file `name` of the data's folder `folder` (ending with a separator).
// "" with the entry to report in `refusal` when the name is no bare file name that resolves inside the folder, its
// extension is not 1 to 5 letters or digits, or the album (general or not) does not take the file's type.
QString OutsidePhotoSource(const QString& folder, const QString& name, bool generalAlbum, QString& refusal);
// The same for a drawing file (any type).
QString OutsideDrawingSource(const QString& folder, const QString& name, QString& refusal);
// How many refused photos the report names before it counts the rest.
inline constexpr int kRefusedPhotosShown = 20;
// The one report of the photos an import refused: "次の写真は取り込めませんでした。" and the first kRefusedPhotosShown
// entries each on a line, then "… ほか N 件".
QString RefusedOutsidePhotosText(const QStringList& entries);

// A new photo of `photos` kept out of the list until it is taken in: the album's photo attributes, the next key,
// the photo file named the key, a point and `extension` (case kept), the thumbnail the key and ".BMP".
PhotoPtr NewOutsidePhoto(PhotoList& photos, const QString& extension);
// A new drawing of the album's drawing list kept out of the list until its photo is taken in: the next drawing key,
// the file named the key, a point and `extension`.
DraftPtr NewOutsideDrawing(PhotoList& photos, const QString& extension);

// Takes `outside` into the album in the folder `target` (row at the end of the folder, then the folder key). Only
// the drawings in `outside.drawings` get rows; drawing items that name no such drawing stay values of the photo. True
// when the photo is in the album with its drawings and files; false after a message when it could not be taken,
// and nothing of it stays. Without a store the rows are left out.
bool TakeOutsidePhoto(PhotoList& photos, const OutsidePhoto& outside, const PhotoTarget& target);

// The same in two steps, for callers that stage the files of the photos ahead on other threads:
// the files of a photo as plain paths (made on the calling thread);
struct OutsideFiles {
    QList<std::pair<QString, QString>> copies; // source, target: the photo first, then the drawings
    QString stampSource;                       // the photo's target, whose thumbnail is written ("" none)
    QString stampTarget;
};
OutsideFiles FilesOf(const OutsidePhoto& outside);
// their staging, which may run on any thread (the error's text when a file could not be written; those written are
// removed again when the result goes);
struct StagedOutside {
    std::unique_ptr<StagedPhotoFiles> files;
    QString error;
};
StagedOutside StageOutsideFiles(const OutsideFiles& files);
// and the rows and the lists on the album's thread, after which the staged files take their names.
bool TakeStagedOutsidePhoto(PhotoList& photos, const OutsidePhoto& outside, StagedOutside staged,
                            const PhotoTarget& target);

// Many photos of outside data taken in with their rows committed together: a commit per photo would make a large
// import wait on the disk for every photo. Each photo's rows are written whole or not at all inside the batch's
// transaction (begun by its first photo); its staged files take their names, and it joins the album, only once the
// batch is committed. A batch that does not commit (the commit fails, the batch is dropped, the program is killed)
// leaves none of its photos: no row, and its staged files removed (or swept at the next open). A photo that joins
// may keep its values beside the album's shared items, as the photos of an opened album do.
class OutsidePhotoBatch {
public:
    // `shareItems`: the photos joined keep their values beside one copy of the album's items made for the batch
    // (worth its copy for a batch of many photos).
    explicit OutsidePhotoBatch(PhotoList& photos, bool shareItems = true);
    // A batch that was not committed is rolled back.
    ~OutsidePhotoBatch();
    OutsidePhotoBatch(const OutsidePhotoBatch&) = delete;
    OutsidePhotoBatch& operator=(const OutsidePhotoBatch&) = delete;

    // Writes the rows of `outside` (its files staged) for the folder `target`. False after a message when the files
    // could not be staged or the rows written: nothing of this photo stays, those added before stay in the batch.
    bool Add(const OutsidePhoto& outside, StagedOutside staged, const PhotoTarget& target);
    // Commits the rows; then the files take their names and the photos join the lists in the order they were added,
    // the folder key of each one joined appended to `joinedFolders`. False after a message when the commit failed
    // (none of the batch's photos stays) or a photo's files could not take their names (that photo does not stay).
    // The batch is empty afterwards.
    bool Commit(QStringList* joinedFolders = nullptr);
    int size() const { return int(m_pending.size()); }

private:
    struct Pending {
        OutsidePhoto outside;
        std::unique_ptr<StagedPhotoFiles> files;
        PhotoTarget target;
    };
    PhotoList& m_photos;
    std::shared_ptr<const PropertyList> m_layout; // the album's photo items, shared by the photos joined
    bool m_open = false;
    std::vector<Pending> m_pending;
};

// A stop pressed while a batched import runs: the photos of the batch so far are committed first (no question is
// asked over an open transaction), then the stop is confirmed (StopConfirmed). GoOn also when no stop was pressed.
enum class ImportStopStep { GoOn, Stop, Failed };
ImportStopStep CommitAndConfirmStop(ProgressState& progress, const std::function<bool()>& commit);

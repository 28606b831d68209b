#pragma once
// The files of a photo taken into an album, and what a kill in the middle of taking it in leaves behind.
//
// A photo is taken in in this order: its copy, its thumbnail and its drawings are written into the album's photo,
// thumbnail and drawing folders under staged names (StagedIntakeName: ".intake-<file name>.tmp"); its rows are
// written and committed; then the staged files are renamed to their names. A photo is in the album once its row is
// committed. The open of an album sweeps what a kill left (SweepIntakeLeftovers): staged files of a committed row are
// put in their place, every other staged file is removed - it is a copy of a file that is still at its source.
// A photo file that no row claims is never deleted: it may be the only copy of a photo whose row was lost (an older
// database put back by hand), so it is moved into the album's holding folder, where the user can find it.
#include "common/FileFunctions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <thread>

class PhotoList;

// The folder inside an album's files folder that receives photo files no row claims. It is no album content: the
// album's copies and exports never look into it.
inline const QString kUnclaimedFolderName = QStringLiteral("Unclaimed");

// The name a file of a new photo has in its folder until the photo's row is committed.
QString StagedIntakeName(const QString& fileName);

struct IntakeSweep {
    int placed = 0;  // staged files of committed rows put in their place
    int removed = 0; // staged files, half-written files and thumbnails that no row claims, removed
    int held = 0;    // photo files that no row claims, moved into the holding folder (kUnclaimedFolderName)
    // Whether the two folders hold the photo file and the thumbnail of each photo afterwards (in any letter case; a
    // link that leads to a file included), in the order of the photo list: the open tells a missing photo or
    // thumbnail by the names the sweep looked up, without looking for each again.
    QList<bool> photoFileThere;
    QList<bool> stampFileThere;
    // The symbolic links among their files ("Photo/<name>", "Stamp/<name>"): left alone, never written through.
    QStringList links;
};

// The listings of an album's photo, thumbnail and drawing folders, read by a thread of their own from the moment they
// are asked for (the open asks before it loads the album, whose load leaves those folders alone), for the sweep after
// the load (SweepIntakeLeftovers): the folders are read while the album is loaded, not after. A folder the sweep
// finds elsewhere than asked for here, or that is missing or a link, is not taken from here.
class IntakeFolderListings {
public:
    IntakeFolderListings(const QString& photoFolder, const QString& stampFolder, const QString& draftFolder);
    ~IntakeFolderListings(); // waits for the thread
    IntakeFolderListings(const IntakeFolderListings&) = delete;
    IntakeFolderListings& operator=(const IntakeFolderListings&) = delete;

    // The entries of `folder` (the path as the sweep resolves it) as the listing found them; nullopt when it was not
    // listed here (or could not be read). Waits for the thread.
    std::optional<QList<FolderEntry>> take(const QString& folder);

private:
    struct Listing {
        QString folder;
        std::optional<QList<FolderEntry>> entries;
    };
    QList<Listing> m_listings;
    std::thread m_reading;
};

// Sweeps the photo, thumbnail and drawing folders of `photos` (the album's photos and drawings just loaded from its
// rows), taking their listings from `listings` where it holds them:
// - a staged file whose name a photo's file or thumbnail or a drawing has, while that file is missing, takes its name;
// - any other staged file is removed, and so is a regular file with the mark of a file written whole beside its
//   place (".pictorum-<name>.<tag>", platform/SaveFile.h; a staged thumbnail's among them): a kill left it unfinished;
// - a photo file named after a photo key ("P" and seven digits, a point, an extension) that no photo has is moved
//   into the holding folder "<files folder>/Unclaimed" (made when first needed; a name already there gets a number,
//   nothing there is replaced); such a thumbnail is removed, as it is made again from its photo.
// Drawing files no drawing claims, other files (of any shape: what earlier versions left unmarked among them) and
// symbolic links are left alone; nothing outside the three folders and the holding folder is touched. No file is
// looked at beyond the folder's listing: an empty thumbnail is made again where it is read (ReadThumbnail of the
// photo list). A folder that is missing or is itself a link is not looked into; the links of the drawing folder are
// reported by FindSymbolicLinks.
IntakeSweep SweepIntakeLeftovers(const PhotoList& photos, IntakeFolderListings* listings = nullptr);

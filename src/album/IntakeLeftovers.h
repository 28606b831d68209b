#pragma once
// The files of a photo taken into an album, and what a kill in the middle of taking it in leaves behind.
//
// A photo is taken in in this order: its copy and its thumbnail are written into the album's photo and thumbnail
// folders under staged names (StagedIntakeName: ".intake-<file name>.tmp"); its row is written and committed; then
// the staged files are renamed to their names. A photo is in the album once its row is committed. The open of an
// album sweeps what a kill left (SweepIntakeLeftovers): staged files of a committed row are put in their place,
// everything else an intake left is removed - it is a copy of a file that is still at its source.
#include <QSet>
#include <QString>
#include <QStringList>

class PhotoList;

// The name a file of a new photo has in its folder until the photo's row is committed.
QString StagedIntakeName(const QString& fileName);

struct IntakeSweep {
    int placed = 0;  // staged files of committed rows put in their place
    int removed = 0; // staged files, half-written files and photo files that no row claims, removed
    // What the two folders hold afterwards: the names (upper case) of their files (links that lead to a file
    // included), so that the open can tell a missing photo or thumbnail without looking for each.
    QSet<QString> photoFiles;
    QSet<QString> stampFiles;
    // The symbolic links among their files ("Photo/<name>", "Stamp/<name>"): left alone, never written through.
    QStringList links;
};

// Sweeps the photo and thumbnail folders of `photos` (the album's photos just loaded from its rows):
// - a staged file whose name a photo's file or thumbnail has, while that file is missing, takes its name;
// - any other staged file is removed, and so is a half-written file of the replace-whole writer ("<name>.XXXXXX");
// - a photo or thumbnail file named after a photo key ("P" and seven digits, a point, an extension) is removed when
//   no photo has that key.
// Other files and symbolic links are left alone; nothing outside the two folders is touched. A folder that is
// missing or is itself a link is not looked into.
IntakeSweep SweepIntakeLeftovers(const PhotoList& photos);

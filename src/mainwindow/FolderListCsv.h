#pragma once
// The sorting-box list: one CSV line per box and per photo in it (the box's path levels, then the photo's main
// attributes). Every field is quoted with inner quotes doubled, so a name or value holding a comma, a quote or a
// line break keeps its column.
#include "album/FolderList.h"
#include "album/Photo.h"
#include "album/PhotoList.h"

#include <QList>
#include <QString>
#include <QStringList>

class Cp932Losses;

namespace FolderListCsv {

// Which photos the list holds: all of them, or only those marked for the delivery data.
enum class Mode { AllPhotos = 0, DeliveryOnly = 1 };

// One box of the walk: its folder number, its full path ("\"-joined) and its box line (the quoted path levels,
// padded with empty quoted fields up to 10; deeper paths keep every level).
struct BoxEntry {
    qint32 folderNo = 0;
    QString path;
    QString line;
};

// The captions of the attribute columns, in the order the list looks for them.
const QStringList& AttributeCaptions();

// Every box of the tree below `root`, a box before its children, in the tree's order.
QList<BoxEntry> CollectFolderLines(const FolderList& root);

// The lines of the file (no header): per box its photos' lines in photo-list order, or the empty box line when
// none of its photos is listed. The attribute columns are counted on the first photo of `photos`. Box paths and
// values that code page 932 cannot hold whole are noted in `losses` (when given).
QStringList FolderListCsvLines(const QList<BoxEntry>& boxes, const QList<PhotoPtr>& photos, Mode mode,
                               Cp932Losses* losses = nullptr);

// Writes the lines as CP932 text with CR LF, replacing the file only by a complete new one. False on failure, with
// `errorText` (when given) saying why.
bool WriteFolderListCsv(const QString& path, const QStringList& lines, QString* errorText = nullptr);

// The box-list command: asks where to save, writes the list of the album's tree and photos and tells the user;
// nothing when the dialog is cancelled; the message names every value written with a "?" (Cp932Losses). A failed
// write leaves any earlier file as it was. True when written.
bool ExportFolderListCsv(const FolderList& root, const PhotoList& photos, Mode mode);

} // namespace FolderListCsv

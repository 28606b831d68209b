#pragma once
// The print data of an album (module mdl_PrintSetting): fills the print photo list of a PrintData from the album's
// rows and cuts it into pages by the album's print layout.
//
// Calling order: one fill (GetAlbumPrintData or GetAlbumPrintDataKobetu), then CreatePagePhotoData as often as the
// layout changes; a pagination reads only the PrintData (and, in the "Board" layout, one listing of the blackboard
// folder), never the database. The fill is repeated only when the set of photos changes.
//
// Print order: the folders as the album's tree shows them (the reader's): the top-level folders by POrder; in a
// folder its photos by PListNo, then its sub-folders by POrder, each with its whole sub-tree; every photo directly
// followed by its reference drawings.
//
// Failures are reported in exclamation boxes with the application's title and the routine's name.
#include "printing/PrintData.h"
#include "printing/PrintDataReader.h"

#include <QString>
#include <QStringList>

class ReportStyle;

// What the print windows say when a fill or a pagination left nothing to print.
inline const QString kNothingToPrintText = QStringLiteral("印刷対象の写真がありません。");

namespace mdl_PrintSetting {

// The print photo list of the folder `folderNo` with its sub-tree, or of every root folder when `folderNo` is
// negative (the callers pass -999). The list is emptied first. False after the box "MDBデータ取得エラー（number:
// description) [GetAlbumPrintData]" when the root folders cannot be read (also when the folder table has none);
// the entries appended so far stay. A failure inside one folder is reported by GetAlbumPrintDataFolder and does not
// change the result. A folder without photos gives an empty list and true.
bool GetAlbumPrintData(PrintDataReader& reader, PrintData& data, qint32 folderNo);

// Appends the folder `folderNo`: its photos, then each sub-folder's tree. A failure shows "Err (number:
// description) [GetAlbumPrintDataFolder]" and skips the rest of that folder (its sub-folders). A folder reached a
// second time (a damaged tree whose parent numbers run in a circle) is skipped.
void GetAlbumPrintDataFolder(PrintDataReader& reader, PrintData& data, qint32 folderNo);

// The print photo list of the selected photos, by PListNo. Every key must be "P" followed by digits: any other key
// is refused before a row is read. The list is emptied first. False after the box "MDBデータ取得エラー（number:
// description) [GetAlbumPrintDataKobetu]".
bool GetAlbumPrintDataKobetu(PrintDataReader& reader, PrintData& data, const QStringList& photoKeys);

// Appends `rows` in their order, each followed by its drawings (file name, the photo's folder and its print,
// delivery, digest and new-page flags, DaihyoFlg false, IsDraft true). Throws AppError on a storage failure; the
// fills report it.
void AppendPrintPhotos(PrintDataReader& reader, PrintData& data, const QList<PrintPhotoRow>& rows);

// Cuts the print photo list into pages by the layout (see the rules in the source). `photoFolder` is the album's
// photo folder (its PhotoList's PhotoFolder). An empty print photo list, or one of which nothing passes the filters,
// gives no pages and true. False after the box "ページ毎の用写真データ作成エラー（description）".
bool CreatePagePhotoData(PrintData& data, const ReportStyle& style, const QString& photoFolder);

// The blackboard image of a photo: the folder "Board" beside the photo folder, "P" + the seven characters after
// the first of the file name + ".BMP" ("…\Photo\", "P0000012.JPG" gives "…\Board\P0000012.BMP"); a folder given
// with "\" gives a path with "\". An image stored under another case is found by FileExists / NativePath.
QString GetBoardFName(const QString& photoFolder, const QString& photoFileName);

// True when the page list has a page; otherwise shows kNothingToPrintText and gives false. The print windows ask it
// before they render or print.
bool CheckSomethingToPrint(const PrintData& data);

} // namespace mdl_PrintSetting

#pragma once
// The command-line CSV import (module mdl_Zelkor): another program starts "pictorum /c <control file>" to have a
// complete album built from a list of photo files and their attribute values, then previewed, printed or left open.
//
// The control file is a comma-separated CP932 text (lines end with CR LF or a lone LF; no quoting, no trimming):
//   1  the album file to create ("Work.qma" in the temporary folder when blank)
//   2  "PREVIEW", "PRINT" or "READ" (any case)
//   3  the standard's code ("2" ... "14")
//   4  the photo item names (attribute captions); names 0 and 1 stand for the folder and the file name
//   5  the print item names, each one of the photo item names; may be empty
//   6+ one photo per line: folder, file name, then the values of the photo items 2, 3 ...; empty lines skipped
// CheckCSVImportFile reads and checks it into the module state; ConvDataZelkorCSVto5 then writes the album on disk
// (files folder, database rows, photo copies, settings file), which the main window opens like any other.
#include "common/PackedStrings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Album;
class AlbumTemplate;
class ProgressState;
class SqlDatabase;
class XmlNode;

class Replacement;
struct ReplacementPlan;

namespace mdl_Zelkor {

// What the control file said; set once by the check, read by the start-up and the conversion. The lists are kept
// packed (a name or a line costs its characters and four bytes), as a file at its limit may hold millions of them.
struct ImportState {
    QString CSVImportFilePath;     // the control file (the start-up's)
    QString CSVImportAlbumPath;    // the album file to create, absolute
    QString CSVImportMode;         // "PREVIEW", "PRINT" or "READ"
    QString CSVImportTemplateName; // the standard's name, which is its template's and selects the environment
    PackedStrings CSVImportItemNames;
    PackedStrings CSVImportPrintItems;
    PackedStrings CSVImportRows; // every non-empty data line as written (its fields split at ","), in file order
    // The replacement of the album file the check began (its name held, an album there held) and asked about; the
    // conversion goes on with it. Empty when the check began none.
    std::shared_ptr<::Replacement> AlbumReplacement;
};
// The module state of the run.
ImportState& State();

// The standard name of a code of line 3 (compared as exact text); "" for a code outside the table.
QString StandardNameForCode(const QString& code);

// The messages of the check (each shown with the exclamation icon).
inline const QString kNoControlFileText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（CSVファイルが存在しません）");
inline const QString kNoAlbumFolderText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー (QMAファイル名に指定されたパスは存在しません)");
inline const QString kBadModeText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（処理形式が不正です）");
inline const QString kBadStandardText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（適用要領が不正です）");
inline const QString kBadItemNamesText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（写真情報項目名が不正です）");
inline const QString kBadPrintItemsText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（印刷項目名が不正です）");
inline const QString kBadFieldCountText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（写真情報のデータ数が不正です）");
// A control file not written in Shift_JIS (UTF-8, or bytes that are no Shift_JIS text).
inline const QString kBadEncodingText =
    QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（CSVファイルの文字コードが不正です。シフトJISで保存してください）");
// The largest control file read: a line per photo, a few MiB for the largest site. It is held while it is checked
// and read a line at a time.
inline constexpr qint64 kMaxControlFileBytes = 16 * 1024 * 1024;
// A control file the gate refused (too large, not a regular file such as a device, a FIFO or a folder):
// "CSVﾃﾞｰﾀIMPORTエラー（" + path (its control characters shown) + "を読み込めません。" + the reason + "）". A path
// where nothing is gives kNoControlFileText.
QString UnreadableControlFileText(const QString& path, const QString& reason);
// A control file with a value longer than any item holds (kLongestValue).
QString ValueTooLongText();
inline const QString kBadFormatText = QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（CSVファイルの形式が不正です）");
inline const QString kNoRoomText =
    QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー (指定した写真の合計サイズがコピー先の容量を超えています)");
// "CSVﾃﾞｰﾀIMPORTエラー（写真ファイル" + path + CR LF + "が存在しません）"
QString MissingPhotoText(const QString& path);
// A photo whose extension is not 1 to 5 ASCII letters or digits (its copy's name is made from it).
QString BadExtensionText(const QString& path);
// A folder of the album's files-folder name that holds no database of that album: never deleted.
QString ForeignFilesFolderText(const QString& folder);
// The overwrite question: path + "は既に存在します" + CR LF + "上書きしますか？"
QString OverwriteQuestion(const QString& albumPath);

// Reads and checks the control file at `path` into the module state. True when the import can go ahead; false after
// the failure's message, or silently when the user declined to replace an existing album.
bool CheckCSVImportFile(const QString& path);

// Builds the album of the module state at `albumPath` with its database at `targetDatabase` (a copy of the
// new-album template): `album` is a fresh album whose template folder is the environment's. Replaces an earlier
// album of that path only when its files folder holds that album's database. Deletes the control file when
// everything is written. The album appears whole or not at all: its files folder is built under a temporary name
// beside its place (a partial copy, see PartialCopies.h) with the settings file in it, and put in place complete
// (PutAlbumInPlace). An album it replaces stays as it was until then - a failed, stopped or killed run leaves it
// whole - and goes once the new one stands, handing its generation backups on to it. It is locked all the while
// (AlbumReplacementLock): one another program has open is refused with the in-use message naming it before anything
// is made. False after a message, or
// without one when the user stopped it on `progress` (one step per photo; may be null).
// Every failure is told by one box saying what failed; over an album that was there it adds that the album is
// unchanged (UnchangedAlbumText).
bool ConvDataZelkorCSVto5(Album& album, const QString& albumPath, const QString& targetDatabase,
                          ProgressState* progress = nullptr);
// What the import of the album `albumPath` replaces: its files folder (always an album of the first kind), the album
// file and the album database that stands there.
ReplacementPlan CsvImportReplacementOf(const QString& albumPath);
// The line a failed run over the album `albumPath` ends its box with.
QString UnchangedAlbumText(const QString& albumPath);

// The photo rows into PHOTOT of `db` (in one transaction with whatever the caller has begun) and the photo copies
// into `photoFolder` (ending with a separator). False after a message, or when stopped on `progress`.
bool ConvZelkorPhotoData(SqlDatabase& db, Album& album, const QString& photoFolder, ProgressState* progress = nullptr);
// The album settings file at `albumPath`, replaced whole. False after a message (no file written) naming `shownAs`
// (the album file the user knows, where `albumPath` is the place it waits in before it is put there; `albumPath`
// itself when empty).
bool ConvZelkorQMFile(Album& album, const QString& albumPath, const QString& shownAs = QString());
// Appends to `root` the "ReportStyle" element of a fresh print layout (the user's default layout when one is
// stored) whose attribute list marks exactly the print items of line 5 with "1". False after a message titled
// "saveReportStyle".
bool saveReportStyle(const AlbumTemplate& albumTemplate, XmlNode& root);

// The album file name of data row `row` (from 0): "P", row + 1 in seven digits, "." and the source's extension in
// capitals (the album's rule for its photo files).
QString NewPhotoFileName(int row, const QString& sourceFileName);

} // namespace mdl_Zelkor

#pragma once
// The rules of the photo list's commands on selected photos, kept below the pane: the questions of the delete and
// the digest marking, the deleting loop itself, the file a photo is written to on the disk and the message after
// writing, and the text form of a block of attribute values on the clipboard.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class PhotoList;
class ProgressState;

// "<name> を削除します、よろしいですか？" for one photo, "<n> 個の写真を削除します、よろしいですか？" otherwise.
QString PhotoDeleteQuestion(int count, const QString& name);
// "【写真タイトル】<title> をダイジェスト版作成に設定します、よろしいですか？" for one photo,
// "<n> 個の写真をダイジェスト版作成に設定します、よろしいですか？" otherwise.
QString DigestQuestion(int count, const QString& title);

// What a delete did.
struct PhotoDeleteResult {
    int removed = 0;
    bool stopped = false;
};
// Removes the photos of `keys` from `photos` (rows, files, drawings), in order. With `progress` the operation shows
// "写真ファイル削除中   i/n" and the bar, and a stop (after "中止してもよろしいですか？" answered Yes) ends the loop with
// the photos removed so far gone and the others untouched. A photo whose rows cannot be deleted stays in the list,
// its rows and files; the delete goes on with the next. Keys no longer in the list are passed over. The rows are
// committed in batches (about every quarter second and at the end); a photo's files are deleted only after its batch
// is committed, and the photos of a batch whose commit fails come back whole (rows, place in the list, files).
PhotoDeleteResult DeletePhotos(PhotoList& photos, const QStringList& keys, ProgressState* progress);
// The delete as the ways out of the window name it while it runs ("「写真の削除」の途中です。"), and what a delete
// they stopped did not do.
inline const QString kPhotoDeleteWorkName = QStringLiteral("写真の削除");
inline const QString kRestNotDeletedText = QStringLiteral("残りの写真は削除されていません。");

// The path at which a photo named `name` is written into `folder`: the name made one file-name component (the
// characters a path cannot hold and control characters replaced by "@"), then "." and the photo file's own
// extension in lower case. Nothing when the name gives no usable file name ("", "." or "..") or the path would
// leave `folder`.
std::optional<QString> PhotoExportPath(const QString& folder, const QString& name, const QString& extension);
// The file name alone (same rules), "" when unusable.
QString PhotoExportFileName(const QString& name, const QString& extension);
// The save dialog's filter for a photo file of `extension`: "写真ファイル(*.jpg)" and the like.
QString PhotoSaveFilter(const QString& extension);
// The closing message of a write into a folder: "<n>枚の写真を保存しました", with skipped files (a file of that name
// was there) a CR LF and "<m>枚の写真は既に同名のファイルが存在するので保存しませんでした", with photos whose title
// gives no file name a CR LF and "<k>枚の写真はタイトルをファイル名にできないので保存しませんでした".
QString PhotoExportDoneText(int saved, int skipped, int unnamed);

// ---- Attribute values as text -----------------------------------------------------------------------------------

// The text of a block of cell texts: cells of a row joined by TAB, rows joined by a single CR, nothing after the
// last cell; a cell holding CR LF is enclosed in double quotes (inner quotes as they are).
QString CellBlockText(const QList<QStringList>& rows);
// The rows of a clipboard text: each row ends at a CR (a LF directly after it belongs to the line break) or at a
// lone LF; the piece after the last line end is not a row, so a text without any line end gives none. The number
// of columns is that of the first row; a missing field of a later row is "", extra fields are dropped. Quotes are
// taken as they stand.
QList<QStringList> ParseCellBlockText(const QString& text);
// The text with every TAB, CR, LF and double quote removed, in lower case: what a paste compares to see whether the
// clipboard still holds the copied block.
QString CellBlockCompareText(const QString& text);

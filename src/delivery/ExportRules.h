#pragma once
// The rules of the delivery export dialog that need no window: the capacities of the media list's positions and of
// a typed size, the output folder (a chosen folder, or a new folder below it) and its emptiness, the start folder,
// whether the album fits on the chosen volume, and the dialog's messages.
#include "common/MessageSeam.h"

#include <QString>
#include <QStringList>

#include <array>
#include <QtGlobal>

#include <optional>

namespace ExportRules {

// ---- Capacity ----------------------------------------------------------------------------------------------------

// The bytes of the media list's position `position` (0: 613,416,960 ... 5: 4,589,617,152); nothing for any other
// position (the capacity then stays as it was).
std::optional<double> MediaCapacityAt(int position);
// The bytes of a capacity typed in MB: a number whose value, rounded to the nearest whole number (halves to the even
// one), is greater than 4, times 1024 × 1024 ("4.6" gives 4,823,449.6). Nothing for an empty, non-numeric or too
// small text ("4", "4.5", "abc", "").
std::optional<double> SplitCapacity(const QString& megabytes);
// The capacity of an export (MediaCapacity) by the split choice: 0 the medium's `mediaCapacity`, 1 the typed
// capacity (nothing when SplitCapacity refuses it), 2 no split (1).
std::optional<double> Capacity(int split, double mediaCapacity, const QString& typedMegabytes);
// "分割容量の設定が不正です。" CR "正しい整数値を入力してください。"
QString CapacityRefusedText();

// ---- Output folder ----------------------------------------------------------------------------------------------

// Whether a folder holds delivery data already or anything else that forbids writing into it: an ordinary file
// (hidden files excepted), or a file or folder whose name begins with "disk" in any letter case. A folder that does
// not exist holds nothing; one that cannot be listed raises an AppError.
bool HoldsOutput(const QString& folder);

// What the output folder test answers.
struct OutputFolder {
    QString baseFolder; // the output folder without a trailing separator (DeliveryBaseFolder) when accepted
    QString refusal;    // "" when accepted; the message otherwise
    int style = MB::OKOnly;
    QString title; // "" for the program's title
    bool accepted() const { return refusal.isEmpty(); }
};
// The folder an export into `chosenFolder` writes into, by its name alone (nothing is looked at on the disk).
// New-folder mode (the box ticked, or a name left in the name box) takes the trimmed `newFolderName` below it:
// refused when the name is empty or is not one path component (separators, ":" and ".." are refused). Otherwise the
// chosen folder itself.
OutputFolder OutputFolderOf(const QString& chosenFolder, bool newFolderTicked, const QString& newFolderName);
// The output folder of an export into `chosenFolder`: OutputFolderOf, and refused when that folder holds output
// (in new-folder mode "指定したフォルダは既に作成されています。…", else "空のフォルダを指定してください。"). An
// AppError when a folder cannot be listed. The export asks it while it holds the folder (DeliveryExport::Run).
OutputFolder ChooseOutputFolder(const QString& chosenFolder, bool newFolderTicked, const QString& newFolderName);
// Another program (or another window of this one) is writing in `folder` (a delivery, a backup or a split's media
// there) or around it: the export is refused, the dialog stays open.
QString OutputInUseText(const QString& folder);

// ---- Start folder and volume -----------------------------------------------------------------------------------

// The folder the dialog starts in: the stored last output folder when it is an absolute path of an existing folder;
// otherwise "" (the stored value is then dropped and the dialog starts in the user's home folder).
QString StoredStartFolder(const QString& stored);
// OK is possible only while the album's files take less room than the chosen volume has free.
bool FitsVolume(qint64 albumBytes, qint64 freeBytes);

// ---- Questions --------------------------------------------------------------------------------------------------

// "データチェックで" n "件のエラーを発見しました。" CR LF, the findings `named` one per line (with how many more
// there are), then "イメージ作成処理を続行しますか？"
QString FindingsQuestion(int findings, const QStringList& named = {});
// How many findings the question names.
constexpr int kNamedFindings = 5;
// One finding of the check's result grid (its seven cells) as the question names it: the photo's title and file,
// the item and the message; for an index row the document, the item and the message.
QString FindingLine(const std::array<QString, 7>& cells);
// The question after a check run that did not come to its end (stopped, not prepared, failed).
QString IncompleteCheckQuestion();
// After a check that found files the export cannot deliver (`files`, one line each: the file and why): the export
// would stop on them, so it is not offered; the check's findings are shown.
QString UndeliverableFilesText(const QStringList& files);
// "スタイルシートファイルが存在しません。" CR LF "スタイルシートの無い状態でイメージ作成処理を続行しますか？"
QString MissingStyleSheetQuestion();

// The answers of the export.
inline const QString kExportDoneQuestion = QStringLiteral("納品ｲﾒｰｼﾞを作成しました。作成したフォルダを開きますか？");
inline const QString kExportDoneTitle = QStringLiteral("納品作成");
inline const QString kExportFailedText = QStringLiteral("電子納品ﾌｧｲﾙの作成時に異常が発生しました。");
inline const QString kExportFailedTitle = QStringLiteral("電子納品ﾌｧｲﾙ作成エラー");
inline const QString kQuestionTitle = QStringLiteral("確認");
// The progress window's operation while the files are written.
inline const QString kExportProgressText = QStringLiteral("電子納品データを作成しています");
inline const QString kExportStoppedText = QStringLiteral("納品データの作成を中止しました。");
// After a stop: kExportStoppedText, then the disk folders the export had begun and removed, and those it could not
// remove (what is left in the output folder).
QString StoppedText(const QStringList& removedDisks, const QStringList& leftDisks);
// After a failure: kExportFailedText, then the same about the disk folders when any were removed.
QString FailedText(const QStringList& removedDisks, const QStringList& leftDisks);

} // namespace ExportRules

#pragma once
// The rules of the album session that need no album: the texts of the lifecycle's questions and messages, and the
// names an album's files get.
#include <QString>
#include <QStringList>

class Photo;

// ---- Texts -----------------------------------------------------------------------------------------------------

inline const QString kCloseQuestionTitle = QStringLiteral("編集完了確認");
// "現在編集中の[ " + file name + " ] を閉じてもいいですか？"
QString CloseQuestionText(const QString& albumFileName);

inline const QString kSaveFailedText = QStringLiteral("アルバムの保存が出来ませんでした");
// The question of a close whose save failed: `failure` names the file (or folder) and why. No keeps the album open.
inline const QString kCloseUnsavedTitle = QStringLiteral("アルバムの保存");
QString CloseUnsavedQuestionText(const QString& failure);
// The line a failed save of the album left behind by "save as" ends with: the copy `copyFile` holds the changes.
QString KeptInCopyNote(const QString& copyFile);
inline const QString kBackupFailedText = QStringLiteral("バックアップファイルの生成に失敗しました。");
// kBackupFailedText, followed (when a file is named) by the file or folder that failed the generation and why.
QString BackupFailedText(const QString& file, const QString& reason);
inline const QString kOldFormatRefusal = QStringLiteral("この形式のデータは取り込めません");
inline const QString kMissingFilesQuestion = QStringLiteral("存在しないファイルがあります。\r\n保存処理を続行しますか？");
inline const QString kSaveAsInUseText =
    QStringLiteral("指定のファイルは他で使われているため保存できません。\r\nファイル名を変更してください。");
inline const QString kCustomerOnlyRefusal =
    QStringLiteral("Halven用要領を利用しているため一般写真用要領のファイルは開くことができません。");
inline const QString kCustomerFileRefusal =
    QStringLiteral("一般写真用要領を利用しているためHalven用要領のファイルは開くことができません。");

// The filter of the dialogs that choose an album file of the kind (a general album or not).
QString AlbumFileFilter(bool generalAlbum);
// Whether `path` names an album file of the kind: ".qmb" for a general album, ".qma" otherwise (any letter case).
bool IsAlbumFileOfKind(const QString& path, bool generalAlbum);
// The refusal of a file chosen in the open dialog that is no album of the kind the open takes: what is wrong, and
// the files the open takes (the dialog's filter).
QString AlbumKindRefusalText(bool generalAlbum);

// The message of the album-folder check of the open dialog (CheckAlbumFolder 1 to 4); "" for the other answers.
QString AlbumFolderCheckText(int check);
// "Command_FileNew:" CR description ": " number.
QString NewAlbumFailureText(const QString& description, int number);
// Why a new album is not made at the files folder `filesFolder`: something stands there that is no empty folder (a
// files folder without its album file is someone's); "" when the name is free or holds an empty folder.
QString NewAlbumPlaceTakenText(const QString& filesFolder);

// One line of the customer edition's list of photos whose file is missing.
QString MissingPhotoLine(const Photo& photo);
// The warning about `count` missing photo files; in the customer edition with the lines of the first ten. Followed by
// `files`, the first of the photo files (kMissingPhotoFilesShown, each a MissingPhotoFileLine), the rest counted.
QString MissingPhotosText(int count, const QStringList& lines, bool customerEdition, const QStringList& files = {});
// How many photo files the warning about missing ones names.
constexpr int kMissingPhotoFilesShown = 10;
// The line naming a photo file that the open did not find: the file (or the stored name, when it leads out of the
// photo folder) and why: nothing there, or what stands there in its place (a folder, a link to nothing or to a
// folder, a name leading out of the photo folder).
QString MissingPhotoFileLine(const QString& photoFile, const QString& storedName);
// The refusal of an album whose folder `path` (its files folder, or a sub-folder of it; `label` names which, as
// "写真フォルダ") is something else than a folder: a file, a FIFO, a device, named as what it is (nothing of the
// album is damaged; the user puts the folder back). "" when nothing or a folder stands there.
QString NotAFolderText(const QString& label, const QString& path);
// The report of the open naming the photos whose missing thumbnails could not be made again, each line a photo file
// and why (judged damaged, too large for this machine, not readable): the list shows their placeholders.
QString UnmadeThumbnailsText(const QStringList& lines);

// ---- Symbolic links in an album's files folder ---------------------------------------------------------------------

// The folders of an album's files folder that the program writes into.
inline const QStringList kAlbumSubFolders = {QStringLiteral("BackUp"), QStringLiteral("Stamp"), QStringLiteral("Photo"),
                                             QStringLiteral("Draft"), QStringLiteral("Board")};
// What an open finds: sub-folders that are symbolic links (the album is not opened), and links among the files of
// "Draft" and "Board" (reported with those the sweep finds in "Photo" and "Stamp"; nothing is written through
// them). Paths relative to the files folder.
struct AlbumLinks {
    QStringList folders;
    QStringList files;
};
AlbumLinks FindSymbolicLinks(const QString& filesFolder);
// Only the sub-folders (kAlbumSubFolders) that are symbolic links, relative to the files folder; a "BackUp" that is a
// link staying inside the files folder to a folder there is left out (the generation backup writes through it).
QStringList LinkedSubFolders(const QString& filesFolder);
// The refusal naming the linked sub-folders, and the report naming the linked files.
QString LinkedFoldersText(const QStringList& folders);
QString LinkedFilesText(const QStringList& files);

// ---- A replacement of the files folder left unsettled ------------------------------------------------------------

// The refusal of an album whose files folder a replacement killed on the way left unsettled (UnsettledReplacementOf),
// where the folder in its place is not the album file's own: the album file that stands, the folder in the place
// (`unfinishedCopy`: a copy that was never finished; else one without the database the album file names) and the
// folders set aside from it, each named, with how the one set aside comes back.
QString UnsettledReplacementText(const QString& albumFile, const QString& filesFolder, const QStringList& asides,
                                 bool unfinishedCopy);
// The refusal of an album whose files folder is missing while folders set aside from it hold its database (in the
// native form): where its photos are, and how it opens again.
QString FilesFolderSetAsideText(const QString& filesFolder, const QStringList& asides);
// What the open of a sound album says of the folders beside its files folder that carry the marks of a replacement
// killed on the way (or only look so) and stay as they are: the album file, the files folder it opened with, and each
// of them.
QString KeptBesideText(const QString& albumFile, const QString& filesFolder, const QStringList& folders);

// ---- Names -----------------------------------------------------------------------------------------------------

// The album's title: the file name without its folder, cut before ".qma", else ".qmb", else ".qmt".
QString AlbumTitleFromPath(const QString& path);
// The name a save dialog returned, with `extension` (".qma", ".qmb", ".qmt") added unless it ends with it.
QString WithAlbumExtension(const QString& path, const QString& extension);
// "FileSaveAs" refuses a file that does not exist while its files folder does (a hidden one counts; a symbolic link
// there is left to the copy, which refuses it naming the link). What copies killed in that folder left is undone
// first (RemoveDeadPartialCopies): a files folder a killed copy left is no name taken.
bool SaveAsTargetTaken(const QString& path, bool generalAlbum);
// The template's proposed name for an album file: its name with ".qma" replaced by ".qmt".
QString UserTemplateName(const QString& albumFileName);
// The album's proposed name for a template file: the first "."-separated part of its name followed by ".qma".
QString AlbumNameForTemplate(const QString& templateFileName);

#pragma once
// The rules of the album lifecycle that need no window: what FormRedraw opens or creates for the start menu's
// answer, the texts of the lifecycle's questions and messages, the names an album's files get, the environment
// a choice loads, and two start-up services the "new album" command calls again (the automatic first folders and
// the customer edition's list data).
#include "startmenu/StartMenu.h"

#include <QString>
#include <QStringList>

class Photo;
class SortPhotoFolderCtl;

// ---- What FormRedraw carries out -------------------------------------------------------------------------------

enum class RedrawAction {
    Nothing,      // no choice to carry out
    NewAlbum,     // Command_FileNew at AlbumFilePath
    OpenFile,     // Command_FileOpen(file)
    OpenTemplate, // Command_FileOpen(file) of a template, then the copy it was saved as
    CsvImport,    // Command_FileOpen(file) for the command-line CSV import
};

struct RedrawChoice {
    RedrawAction action = RedrawAction::Nothing;
    QString file;
};

// The first match of: customer edition (open AlbumFilePath when it exists, else a new album), the command-line CSV
// import, an album named on the command line, then the start menu's choice.
RedrawChoice RedrawChoiceFor(const QString& editionCode, const QString& albumFilePath, bool albumFileExists,
                             const QString& relationFile, const StartMenuResult& menu);

// ---- Texts -----------------------------------------------------------------------------------------------------

inline const QString kCloseQuestionTitle = QStringLiteral("編集完了確認");
// "現在編集中の[ " + file name + " ] を閉じてもいいですか？"
QString CloseQuestionText(const QString& albumFileName);

inline const QString kSaveFailedText = QStringLiteral("アルバムの保存が出来ませんでした");
inline const QString kBackupFailedText = QStringLiteral("バックアップファイルの生成に失敗しました。");
inline const QString kOldFormatRefusal = QStringLiteral("この形式のデータは取り込めません");
inline const QString kMissingFilesQuestion = QStringLiteral("存在しないファイルがあります。\r\n保存処理を続行しますか？");
inline const QString kSaveAsInUseText =
    QStringLiteral("指定のファイルは他で使われているため保存できません。\r\nファイル名を変更してください。");
inline const QString kSelectionScreenFailedText = QStringLiteral("選択画面の表示に失敗しました。システムを終了します。");
inline const QString kTemplateFolderMissingText = QStringLiteral(
    "テンプレートが見つかりません。\r\nｾｯﾄｱｯﾌﾟが正しく終了していない可能性があります。\r\n再度セットアップをして下さい。");
inline const QString kCustomerOnlyRefusal =
    QStringLiteral("Halven用要領を利用しているため一般写真用要領のファイルは開くことができません。");
inline const QString kCustomerFileRefusal =
    QStringLiteral("一般写真用要領を利用しているためHalven用要領のファイルは開くことができません。");

// "環境設定ファイル ： " + file name + " が見つかりません"
QString EnvironmentMissingText(const QString& envFileName);
// The message of the album-folder check of the open dialog (CheckAlbumFolder 1 to 4); "" for the other answers.
QString AlbumFolderCheckText(int check);
// "Command_FileNew:" CR description ": " number.
QString NewAlbumFailureText(const QString& description, int number);

// One line of the customer edition's list of photos whose file is missing.
QString MissingPhotoLine(const Photo& photo);
// The warning about `count` missing photo files; in the customer edition with the lines of the first ten.
QString MissingPhotosText(int count, const QStringList& lines, bool customerEdition);

// ---- Names -----------------------------------------------------------------------------------------------------

// The album's title: the file name without its folder, cut before ".qma", else ".qmb", else ".qmt".
QString AlbumTitleFromPath(const QString& path);
// The name a save dialog returned, with `extension` (".qma", ".qmb", ".qmt") added unless it ends with it.
QString WithAlbumExtension(const QString& path, const QString& extension);
// "FileSaveAs" refuses a file that does not exist while its files folder does (a hidden one counts).
bool SaveAsTargetTaken(const QString& path, bool generalAlbum);
// The template's proposed name for an album file: its name with ".qma" replaced by ".qmt".
QString UserTemplateName(const QString& albumFileName);
// The album's proposed name for a template file: the first "."-separated part of its name followed by ".qma".
QString AlbumNameForTemplate(const QString& templateFileName);

// ---- Environment -----------------------------------------------------------------------------------------------

// Loads the environment file of the folder "Env" of the program folder into a fresh Glob().Environments; false
// without a message when it does not load (or is not a bare file name).
bool LoadEnvironmentFile(const QString& envFileName);
// The environment the answered choice needs: the customer edition's (with its list data), the chosen one, or the
// general albums' one. Shows "環境設定ファイル ： ... が見つかりません" (critical, title "Orvane") for a file that does
// not load; false then, and false without a message when the customer list data does not load.
bool LoadChosenEnvironment();
// Whether the environment's "TemplateFolder" exists in the program folder.
bool TemplateFolderExists();
// The folders the environment names: the template folder in the program folder and the master folder in the
// per-user data folder, each ending with "/".
QString EnvironmentTemplateFolder();
QString EnvironmentMasterFolder();
// The value of an environment entry, "" when none is loaded.
QString EnvironmentValue(const QString& name);

// ---- Start-up services ----------------------------------------------------------------------------------------

namespace OrvaneMain {

// The automatic first folders of a new album: with open mode 0 and the setting "PhotoAuto" = "1", the names of
// the top elements of the template's tree master (folder "Masters" of the program folder) become StartFolderNames
// and the tree runs "StartFolderNew" and "MasterFolder".
void PhotoFolAutoMake(SortPhotoFolderCtl& tree);

// Loads the customer edition's list data "halven/hal_cmblist.xml" into CustomerComboList: per child of the root an
// entry named by its "Name", per child of that an item with "Name" and "Check". False without a message when the
// file does not load; an AppError for an entry or item without "Name".
bool LoadCustomerComboList();

} // namespace OrvaneMain

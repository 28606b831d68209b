#pragma once
// The rules of the main window's side of the album lifecycle that need no window: what FormRedraw opens or creates
// for the start menu's answer, the environment a choice loads, and two start-up services the "new album" command
// calls again (the automatic first folders and the customer edition's list data). The texts and names of the
// lifecycle itself are the album session's (album/AlbumSessionRules.h).
#include "album/AlbumSessionRules.h"
#include "startmenu/StartMenu.h"

#include <QString>
#include <QStringList>

class AlbumSession;
class SortPhotoFolderCtl;

// ---- What FormRedraw carries out -------------------------------------------------------------------------------

enum class RedrawAction {
    Nothing,      // no choice to carry out
    NewAlbum,     // Command_FileNew at the session's album file
    OpenFile,     // Command_FileOpen(file)
    OpenTemplate, // Command_FileOpen(file) of a template, then the copy it was saved as
    CsvImport,    // Command_FileOpen(file) for the command-line CSV import
};

struct RedrawChoice {
    RedrawAction action = RedrawAction::Nothing;
    QString file;
};

// The first match of: customer edition (open the album file when it exists, else a new album), the command-line CSV
// import, an album named on the command line, then the start menu's choice.
RedrawChoice RedrawChoiceFor(const QString& editionCode, const QString& albumFilePath, bool albumFileExists,
                             const QString& relationFile, const StartMenuResult& menu);

// ---- Texts of the start-up and the environment ----------------------------------------------------------------

inline const QString kSelectionScreenFailedText = QStringLiteral("選択画面の表示に失敗しました。システムを終了します。");
inline const QString kTemplateFolderMissingText = QStringLiteral(
    "テンプレートが見つかりません。\r\nｾｯﾄｱｯﾌﾟが正しく終了していない可能性があります。\r\n再度セットアップをして下さい。");

// "環境設定ファイル ： " + file name + " が見つかりません"
QString EnvironmentMissingText(const QString& envFileName);

// ---- Environment -----------------------------------------------------------------------------------------------

// Loads the environment file of the folder "Env" of the program folder into a fresh Glob().Environments; false
// without a message when it does not load (or is not a bare file name).
bool LoadEnvironmentFile(const QString& envFileName);
// The environment the answered choice needs: the customer edition's (with its list data; the session's album is
// then a general album), the chosen one, or the general albums' one (by the session's album kind). Shows
// "環境設定ファイル ： ... が見つかりません" (critical, title "Orvane") for a file that does not load; false then, and
// false without a message when the customer list data does not load.
bool LoadChosenEnvironment(AlbumSession& session);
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

// The automatic first folders of a new album: with open mode 0 (the session's `openMode`) and the setting
// "PhotoAuto" = "1", the names of the top elements of the template's tree master (folder "Masters" of the program
// folder) become StartFolderNames and the tree runs "StartFolderNew" and "MasterFolder".
void PhotoFolAutoMake(SortPhotoFolderCtl& tree, int openMode);

// Loads the customer edition's list data "halven/hal_cmblist.xml" into CustomerComboList: per child of the root an
// entry named by its "Name", per child of that an item with "Name" and "Check". False without a message when the
// file does not load; an AppError for an entry or item without "Name".
bool LoadCustomerComboList();

} // namespace OrvaneMain

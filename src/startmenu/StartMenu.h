#pragma once
// The rules of the start menu (frm_Menu): which standards it offers on which tab, what each of its five choices
// leads to, and the record of the choice it hands back. The window itself only wires controls to these.
#include "common/StandardDefinition.h"
#include "startmenu/NewAlbumLocation.h"
#include "startmenu/StandardsCatalogue.h"

#include <QString>
#include <QStringList>

class AlbumSession;

#include <array>
#include <functional>
#include <optional>

// The five choices (the index of opt_Choice).
namespace StartChoice {
constexpr int None = -1;
constexpr int NewAlbum = 0;    // "写真アルバム作成": a new album for a standard of the lists
constexpr int RecentAlbum = 1; // "最近開いたファイルを開く"
constexpr int OtherFile = 2;   // "その他のファイルを開く"
constexpr int Catalogue = 3;   // "工事管理情報付き 写真アルバム作成": a new album from the standards catalogue
constexpr int Template = 4;    // "テンプレートファイルを使用して開く"
} // namespace StartChoice

// The captions of the five tabs.
inline const std::array<QString, 5> kStandardTabCaptions = {QStringLiteral("国"), QStringLiteral("独立法人"),
    QStringLiteral("都道府県・市"), QStringLiteral("除染関連"), QStringLiteral("一般")};
// The refusal of a new album without a standard.
inline const QString kNoStandardText = QStringLiteral("適用する要領・基準が選択されていません");
inline const QString kRecentMissingText = QStringLiteral("指定のアルバムファイルは存在しません。");
inline const QString kCustomerFileText = QStringLiteral("Halven用要領のファイルは開くことができません。");
inline const QString kRemoveRecentQuestion = QStringLiteral("選択したファイルは現在ありません。履歴から削除しますか？");
inline const QString kClearRecentQuestion = QStringLiteral("履歴を全て削除します。よろしいですか？");

// The environment files offered, in status order, each "file,tab" (envFileList): the shown lines of the data
// folder's "Ystatus.ini", or every file of the program folder's "Env" when the data folder has none.
QStringList SetYoryo();

// The offered standards.
struct StandardLists {
    // StandardList: per envFileList line, the environment's default template name, ";" and the file name.
    QStringList standardList;
    // The template names listed on each tab.
    std::array<QStringList, 5> tabs;
};
// Reads every offered environment file's default template. The customer environment is listed only in the
// customer edition; an environment file that does not load is not listed (its entry has no template name).
// A line without a tab number goes to the last tab.
StandardLists BuildStandardLists(const QStringList& envFileList, const QString& editionCode);
// Builds the lists from SetYoryo and stores StandardList (the start-up uses it without showing the menu).
StandardLists LoadStandardLists(const QString& editionCode);
// The tab made current at load: the first with a template; -1 when every tab is empty.
int FirstFilledTab(const StandardLists& lists);

// Which controls an option enables.
struct OptionState {
    bool standardLists = false; // VSTab and lstYoryo
    bool modeList = false;      // lst_Mode
    bool recentList = false;    // lst_Saved0
    bool fileBox = false;       // txt_FileName and cmd_Ref
};
OptionState OptionRule(int choice);
// Whether OK can do the choice's work: a recent album is opened only once a line of the list is chosen.
bool MenuChoiceReady(int choice, bool recentLineChosen);

// The menu's state when OK is pressed.
struct StartMenuInput {
    int choice = StartChoice::None;
    QString selectedTemplate; // selected entry of the current tab's list, "" when none
    QString recentPath;       // selected entry of lst_Saved0
    QString fileName;         // txt_FileName
};

// The values the menu was opened with: the command line, and the album session's edition, kind and open mode
// (kept in the answer unless the choice changes them).
struct StartMenuContext {
    QString commandLine;
    QString editionCode = QStringLiteral("0");
    bool isGeneralAlbum = false;
    int albumOpenMode = 0;
    QStringList standardList;
    // Shows the standards catalogue for the loaded "ModeList.xml" and gives the standard chosen with its new album
    // path; nothing when it was closed. The menu's window supplies frm_Choice.
    std::function<std::optional<std::pair<StandardChoice, NewAlbumPathChoice>>(const XmlNode& modeListRoot)>
        runCatalogue;
};

// The answer of the start menu: what the main window opens or creates, the chosen standard and the album
// session's values to set (ApplyStartMenuResult).
struct StartMenuResult {
    bool quit = false; // "終了": the program ends
    int choice = StartChoice::None;
    int albumOpenMode = 0;  // 0 new album, 1 open an album file, 2 open a template as a new album
    QString envFileName;
    bool isGeneralAlbum = false;
    QString editionCode;
    // The new album's file (choices 0 and 3) or the file to open (choices 1, 2 and 4).
    QString albumFilePath;
    QString albumTitleName;
    QString newAlbumRequest;
    // The standard definition chosen (choice 3) or probed from the file (choices 1, 2, 4).
    AlbumProbe probe;
};

// Carries out OK. Nothing when the choice is refused (after its message) or cancelled: the menu stays.
std::optional<StartMenuResult> AcceptMenuChoice(const StartMenuInput& input, const StartMenuContext& context);

// Sets the values of an accepted answer: the chosen standard (the Kensa values, cleared first, and EnvFileName) and
// the session's open mode, album kind, edition and album title. The album file is the caller's to set. True when a
// standard definition was loaded (the main window shows its label-printing item).
bool ApplyStartMenuResult(const StartMenuResult& result, AlbumSession& session);

// The news page of the online panel: the setting "NewsServer" of the section "system" followed by
// "news.aspx"; empty (no panel content, nothing fetched) while the setting is empty.
QString NewsPageUrl();
inline const QString kNewsServerValue = QStringLiteral("NewsServer");

// The file name of a recent album without its extension: cut before the first ".qma", else ".qmb".
QString RecentAlbumTitle(const QString& path);

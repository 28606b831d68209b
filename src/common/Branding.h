#pragma once
// The branding file "oem.ini" and the fifteen per-user settings of the section "system".
#include "common/AppState.h"

#include <QString>

class QWidget;

// Setting indexes of SystemSettings.
namespace Setting {
enum : int {
    FontBold = 0,
    FontItalic = 1,
    FontName = 2,
    FontSize = 3,
    AutoUpdate = 4,
    UnsortedBoxHidden = 5,
    SavePath = 6,
    DeliveryPath = 7,
    NewsPanelHidden = 8,
    AutoFolders = 9,
    AutoComplete = 10,
    BackUpCount = 11,
    EntryForm = 12,
    PhotoZoom = 13,
    ReportStyle = 14,
};
}

// The values of setting 12 (ErrCheck): the form a jump from the check results opens. The default "0" is the card
// form; the environment settings dialog and the photo navigation read and write these.
namespace EntryFormValue {
inline const QString Card = QStringLiteral("0");
inline const QString Table = QStringLiteral("1");
} // namespace EntryFormValue

// The section that holds the settings and the program number.
inline const QString kSystemSection = QStringLiteral("system");
// Value name of the program number in that section.
inline const QString kProgramNoValue = QStringLiteral("ﾌﾟﾛｸﾞﾗﾑNo");
// Value name of the update check's address in that section (the switch is the setting "自動ｱｯﾌﾟﾃﾞｰﾄ"); the launcher
// checks, the main program shows it.
inline const QString kAutoUpdateUrlValue = QStringLiteral("自動ｱｯﾌﾟﾃﾞｰﾄURL");
// The warning shown when the settings store fails.
inline const QString kRegistryFaultText = QStringLiteral(" ﾚｼﾞｽﾄﾘの異常です。(system)");

// The maker's own texts: what the branding file's fields hold when it names none (the defaults of TITLE, COMPNAME,
// ADDRESS, TAG and their _MAKE partners).
OemInfoRecord DefaultOemInfo();

// Fills OemInfo, DataFolderName and RegistrySuffix from "oem.ini" of the program folder and makes TITLE the
// application title. Never fails visibly.
void LoadOemIni();
// The value of a key of an INI file (255-character buffer); `defaultValue` when missing.
QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue, const QString& path);

// The settings store's application name: "orv16" followed by the registry suffix (the branding's, or `suffix`).
QString RegistryAppName();
QString RegistryAppName(const QString& suffix);
// The program number ("ﾌﾟﾛｸﾞﾗﾑNo"), 0 when not numeric.
int ReadProgramNo();

// Loads all fifteen settings; shows the registry warning when any transfer failed and goes on.
void LoadSystemSettings();
// Mode 0 loads, mode 1 saves; index 0..14 one setting, -1 all fifteen. True when something failed; `reason` (when
// given) then says why the first failure failed, naming the store's file.
bool LoadSaveSettings(int mode, const QString& section, int index, QString* reason = nullptr);
// Saves all fifteen settings; when that fails, shows the registry warning (titled `title`) and answers false.
bool SaveSystemSettings(const QString& title = QStringLiteral("確認"));
// The registry warning: kRegistryFaultText and, on the next line, why the store failed.
QString RegistryFaultText(const QString& reason);
// The value name and default of setting `index`.
QString SettingValueName(int index);
QString SettingDefault(int index);

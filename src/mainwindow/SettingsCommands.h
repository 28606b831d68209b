#pragma once
// The settings commands of the main window's settings menu that change per-user settings: the automatic photo
// category folders ("PhotoAuto"), the automatic update ("自動ｱｯﾌﾟﾃﾞｰﾄ"), the input completion ("AutoComp") and the
// input history. Each stores all settings when it changes one; a store that fails says " ﾚｼﾞｽﾄﾘの異常です。(system)"
// and the new value stays in force. No window here: the dialogs are asked through the message seam.
#include "common/MessageSeam.h"

#include <QString>

namespace SettingsCommands {

// Stores all settings; false after the registry message when that failed.
bool SaveSettings();

// The dialog "写真区分自動設定" for the current value of "PhotoAuto" ("1" presets "作成する").
MessageFormRequest PhotoAutoRequest(const QString& photoAuto);
// mnuPhotoAuto: the dialog; OK stores "1" for "作成する" and "0" for "作成しない", then "設定しました。" when the
// store worked. True when a value was chosen.
bool ChoosePhotoAuto();

// The dialog "自動アップデート" for the current value of "自動ｱｯﾌﾟﾃﾞｰﾄ" ("1" presets "有効"), showing the stored address
// of the check (or that none is set, so nothing is checked).
MessageFormRequest AutoUpdateRequest(const QString& autoUpdate);
// mnuUpdate: the dialog; "保存" stores the chosen option's index ("0" 無効, "1" 有効), then "設定しました。" when the
// store worked. True when a value was chosen.
bool ChooseAutoUpdate();

// mnuAutoCompONOFF: "AutoComp" := "1" (有効) or "0" (無効), stored without a success message.
void SetAutoComplete(bool on);

// mnuAutoCompClear: asks, then empties the history file and the history in memory. True when cleared.
bool ClearInputHistory();

} // namespace SettingsCommands

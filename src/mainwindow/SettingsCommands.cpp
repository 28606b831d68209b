/*
 * Each choose command reads the current value directly from Glob().SystemSettings and builds a
 * message form from it. It writes the chosen option's value back into the same slot and stores all
 * settings. SetAutoComplete writes and stores without asking. ClearInputHistory asks first, then
 * empties the history file and the copy in memory. kConfirm is both the caption of the success box
 * and the text handed to SaveSystemSettings.
 */
#include "mainwindow/SettingsCommands.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageForm.h"
#include "common/ReInput.h"
#include "platform/SettingsStore.h"

#include <functional>

namespace SettingsCommands {

namespace {
const QString kConfirm = QStringLiteral("確認");
const QString kSetText = QStringLiteral("設定しました。");

} // namespace

// The dialog for setting `index`; with its first button the setting takes the chosen option's value, all settings
// are stored and "設定しました。" follows when that worked. False when nothing was chosen.
static bool chooseSetting(int index, MessageFormRequest (*request)(const QString&),
                          const std::function<QString(int option)>& valueOf)
{
    // A reference into the settings, so the new value is written in place and stays in force even
    // when the store fails.
    QString& value = Glob().SystemSettings[index];
    const MessageFormResult answer = ShowMessageForm(request(value));
    // Any button other than the first, or no option chosen (option below 0), leaves the setting
    // untouched and returns false.
    if (answer.button != 0 || answer.option < 0)
        return false;
    value = valueOf(answer.option);
    // True is returned even when the store failed, because a value was chosen and is in memory.
    if (SaveSettings())
        MsgBox(kSetText, MB::OKOnly | MB::Information, kConfirm);
    return true;
}

bool SaveSettings()
{
    return SaveSystemSettings(kConfirm);
}

MessageFormRequest PhotoAutoRequest(const QString& photoAuto)
{
    MessageFormRequest r;
    r.caption = QStringLiteral("写真区分自動設定");
    r.messages =
        QStringLiteral("アルバム新規作成時に指定した要領案に従い\r「写真区分」第1階層としてフォルダ作成する。");
    // The "-" prefix marks the preset option. Value "0" presets 作成しない; any other value, empty
    // included, presets 作成する.
    r.options = photoAuto == QLatin1String("0") ? QStringLiteral("作成する\r-作成しない")
                                                : QStringLiteral("-作成する\r作成しない");
    r.buttons = QStringLiteral("-OK\rキャンセル");
    return r;
}

bool ChoosePhotoAuto()
{
    return chooseSetting(Setting::AutoFolders, PhotoAutoRequest,
                         [](int option) { return option == 0 ? QStringLiteral("1") : QStringLiteral("0"); });
}

MessageFormRequest AutoUpdateRequest(const QString& autoUpdate)
{
    MessageFormRequest r;
    r.caption = QStringLiteral("自動アップデート");
    // The address the launcher would ask, shown only: without one the check never runs, which the user sees here.
    const QString address =
        platform::SettingsStore(RegistryAppName()).read(kSystemSection, kAutoUpdateUrlValue).trimmed();
    r.messages = QStringLiteral("自動アップデートの設定をします。\r")
        + (address.isEmpty() ? QStringLiteral("確認先のアドレスが設定されていないため、更新の確認は行われません。")
                             : QStringLiteral("確認先：") + address);
    // Only "1" presets 有効; any other value presets 無効.
    r.options = autoUpdate == QLatin1String("1") ? QStringLiteral("無効\r-有効") : QStringLiteral("-無効\r有効");
    r.buttons = QStringLiteral("-保存\r終了");
    return r;
}

bool ChooseAutoUpdate()
{
    // The option index itself is stored: option 0 stores "0" and option 1 stores "1".
    return chooseSetting(Setting::AutoUpdate, AutoUpdateRequest, [](int option) { return QString::number(option); });
}

void SetAutoComplete(bool on)
{
    Glob().SystemSettings[Setting::AutoComplete] = on ? QStringLiteral("1") : QStringLiteral("0");
    // The store's result is not looked at; the new value stays in memory either way.
    SaveSettings();
}

bool ClearInputHistory()
{
    if (MsgBox(QStringLiteral("入力履歴をクリアします。よろしいですか？"), MB::YesNo | MB::Information,
               QStringLiteral("オートコンプリートクリア"))
        != MsgResult::Yes)
        return false;
    ClearReInputFile();
    // The history in memory may be absent, and only then is its clear skipped.
    if (const auto& history = Glob().InputHistory)
        history->Clear();
    return true;
}

} // namespace SettingsCommands

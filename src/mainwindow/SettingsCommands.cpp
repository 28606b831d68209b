#include "mainwindow/SettingsCommands.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageForm.h"
#include "common/ReInput.h"

namespace SettingsCommands {

namespace {
const QString kConfirm = QStringLiteral("確認");
const QString kSetText = QStringLiteral("設定しました。");

void sayStored()
{
    MsgBox(kSetText, MB::OKOnly | MB::Information, kConfirm);
}
} // namespace

bool SaveSettings()
{
    if (!LoadSaveSettings(1, kSystemSection, -1))
        return true;
    MsgBox(kRegistryFaultText, MB::OKOnly | MB::Exclamation, kConfirm);
    return false;
}

MessageFormRequest PhotoAutoRequest(const QString& photoAuto)
{
    MessageFormRequest r;
    r.caption = QStringLiteral("写真区分自動設定");
    r.messages = QStringLiteral("アルバム新規作成時に指定した要領案に従い\r「写真区分」第1階層としてフォルダ作成する。");
    r.options = photoAuto == QLatin1String("0") ? QStringLiteral("作成する\r-作成しない") : QStringLiteral("-作成する\r作成しない");
    r.buttons = QStringLiteral("-OK\rキャンセル");
    return r;
}

bool ChoosePhotoAuto()
{
    QString& value = Glob().SystemSettings[Setting::AutoFolders];
    const MessageFormResult answer = ShowMessageForm(PhotoAutoRequest(value));
    if (answer.button != 0 || answer.option < 0)
        return false;
    value = answer.option == 0 ? QStringLiteral("1") : QStringLiteral("0");
    if (SaveSettings())
        sayStored();
    return true;
}

MessageFormRequest AutoUpdateRequest(const QString& autoUpdate)
{
    MessageFormRequest r;
    r.caption = QStringLiteral("自動アップデート");
    r.messages = QStringLiteral("自動アップデートの設定をします。");
    r.options = autoUpdate == QLatin1String("1") ? QStringLiteral("off\r-on") : QStringLiteral("-off\ron");
    r.buttons = QStringLiteral("-保存\r終了");
    return r;
}

bool ChooseAutoUpdate()
{
    QString& value = Glob().SystemSettings[Setting::AutoUpdate];
    const MessageFormResult answer = ShowMessageForm(AutoUpdateRequest(value));
    if (answer.button != 0 || answer.option < 0)
        return false;
    value = QString::number(answer.option);
    if (SaveSettings())
        sayStored();
    return true;
}

void SetAutoComplete(bool on)
{
    Glob().SystemSettings[Setting::AutoComplete] = on ? QStringLiteral("1") : QStringLiteral("0");
    SaveSettings();
}

bool ClearInputHistory()
{
    if (MsgBox(QStringLiteral("入力履歴をクリアします。よろしいですか？"), MB::YesNo | MB::Information,
               QStringLiteral("オートコンプリートクリア"))
        != MsgResult::Yes)
        return false;
    ClearReInputFile();
    if (const auto& history = Glob().InputHistory)
        history->Clear();
    return true;
}

} // namespace SettingsCommands

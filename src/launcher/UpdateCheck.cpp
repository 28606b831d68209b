/*
 * Runs the launcher's update check. CheckAutoUpdate reads the update address and the on/off switch
 * from settings, writing defaults for missing ones, shows the splash, and, when checking is on,
 * calls DownloadUpdate in a temporary folder made for this run. DownloadUpdate fetches the list
 * file, stores and rereads it, verifies it as an UpdateRecord against the release public key,
 * compares versions, asks the user, and downloads the setup through the splash's UC_Download. Its
 * result (-1 error, 0 nothing to do, 1 setup downloaded, or a nonzero record kind plus one)
 * decides whether CheckAutoUpdate opens the setup or starts the main program.
 */
#include "launcher/UpdateCheck.h"

#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "launcher/HttpTransfer.h"
#include "launcher/UpdateRecord.h"
#include "launcher/fSplash.h"
#include "platform/OutsideFile.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

namespace mdlLaunch {

namespace {

const QString kConfirmTitle = QStringLiteral("確認");
const QString kUpdateTitle = QStringLiteral("最新版への更新");

void unexpectedError(const QString& description)
{
    // Every unexpected failure beeps and shows the description under a fixed heading, titled with
    // the confirmation title.
    QApplication::beep();
    MsgBox(QStringLiteral("予期しないエラーが発生しました。\r\r") + description, MB::OKOnly | MB::Exclamation,
           kConfirmTitle);
}

// The list file holds no update record the launcher can trust.
void noUpdateRecord()
{
    QApplication::beep();
    MsgBox(QStringLiteral("自動アップデートの処理が実行できません。\r\r"
                          "インターネットに接続できていない、または自動アップデートの情報を取得できません。\r\r"
                          "起動後、自動アップデートを無効に設定してください。"),
           MB::OKOnly | MB::Exclamation, kConfirmTitle);
}

QString announcement(const QString& installed, const QString& offered)
{
    return QStringLiteral("現在使用中のプログラムはバージョン ") + installed + QStringLiteral(" です。\r\r")
        + QStringLiteral("サーバー上に最新バージョン ") + offered + QStringLiteral(" が更新されています。");
}

QString releaseKeyPath(const UpdateOptions& options)
{
    // An empty option means the key file in the program folder.
    return options.publicKeyPath.isEmpty() ? platform::programFolder() + QLatin1Char('/') + kReleaseKeyFile
                                           : options.publicKeyPath;
}

// Waits with the events running, so that the splash keeps painting; nothing else happens meanwhile.
void waitWithEvents(int msecs)
{
    // A zero or negative wait returns at once without running a loop.
    if (msecs <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int DownloadUpdate(int major, int minor, int revision, const QString& updateAddress, const QString& listName,
                   QString& tempFolder, QString& setupName, fSplash& splash, const UpdateOptions& options)
{
    if (listName.isEmpty()) {
        MsgBox(QStringLiteral("リストファイルの指定がありません。"), MB::OKOnly | MB::Information, kConfirmTitle);
        return -1;
    }
    if (tempFolder.isEmpty() || !QFileInfo(tempFolder).isDir()) {
        unexpectedError(QStringLiteral("一時フォルダがありません。"));
        return -1;
    }
    // Lets the splash paint before the network wait.
    QCoreApplication::processEvents();

    // The list file: fetched, kept in the private folder and read back from there.
    HttpTransfer transfer;
    HttpTransfer::Limits limits;
    // The list fetch gets size and total-time limits from the options, but no stall limit.
    limits.maxBytes = options.listMaxBytes;
    limits.totalMsecs = options.listMsecs;
    QByteArray fetched;
    // The address and list name are joined as they are, so the address has to carry its own
    // trailing separator.
    switch (transfer.fetch(QUrl(updateAddress + listName), limits, &fetched)) {
    case HttpTransfer::Outcome::Done:
        break;
    case HttpTransfer::Outcome::HttpError:
    case HttpTransfer::Outcome::TooLarge:
        // The server answered, but not with an update record.
        noUpdateRecord();
        return -1;
    // TimedOut, NetworkError and WriteError show the transfer's own error text.
    default:
        unexpectedError(transfer.errorText());
        return -1;
    }
    const QString listPath = tempFolder + QLatin1Char('/') + listName;
    // An earlier file at that name is removed before the new one is written.
    QFile::remove(listPath);
    QString why;
    if (!platform::writeFileAtomic(listPath, fetched, &why)) {
        unexpectedError(QStringLiteral("ファイルに書き込めません。(") + QDir::toNativeSeparators(listPath)
                        + QStringLiteral(")\r\n") + why);
        return -1;
    }
    // Read back through the gate: whatever was put at its name meanwhile (a FIFO, a device) holds nothing.
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> read = platform::readOutsideFile(listPath, &refusal);
    if (!read) {
        unexpectedError(QDir::toNativeSeparators(listPath) + QStringLiteral(" : ")
                        + platform::outsideFileRefusalText(refusal));
        return -1;
    }
    const QByteArray bytes = *read;

    // A record that fails to read or verify against the key and the address gives nullopt and the
    // same message as a server without a record.
    const std::optional<UpdateRecord> record =
        ReadUpdateRecord(bytes, ReadReleasePublicKey(releaseKeyPath(options)), QUrl(updateAddress));
    if (!record) {
        noUpdateRecord();
        return -1;
    }
    // Another major version is an error (-1); an offer that is not newer ends quietly with 0.
    switch (CompareWithInstalled(*record, major, minor, revision)) {
    case VersionVerdict::OtherMajor:
        QApplication::beep();
        MsgBox(QStringLiteral("バージョン情報が正しくありません。　") + QString::number(record->major),
               MB::OKOnly | MB::Exclamation, kConfirmTitle);
        return -1;
    case VersionVerdict::NotNewer:
        return 0;
    case VersionVerdict::Newer:
        break;
    }

    const QString installed = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    const QString text = announcement(installed, record->versionText());
    // With setup installs turned off, the user is only told, and the result is 0.
    if (!options.policy.installsSetups) {
        // Updates come through the package: only say that there is one.
        MsgBox(text, MB::OKOnly | MB::Information, kUpdateTitle);
        return 0;
    }
    // Anything but OK declines the update, again with 0.
    if (MsgBox(text + QStringLiteral("\r\r更新を実行しますか"), MB::OKCancel, kUpdateTitle) != MsgResult::Ok)
        return 0;
    // A nonzero kind is handed back as kind + 1 without downloading; kind 0 alone goes on to the
    // download and can give 1.
    if (record->kind != 0)
        return record->kind + 1;

    // The download, shown in the splash window.
    if (setupName.isEmpty())
        setupName = record->setupName;
    splash.lblKidochu->setText(setupName + QStringLiteral(" ファイルをダウンロード中"));
    splash.UC_Download->show();
    QCoreApplication::processEvents();
    const QString setupPath = tempFolder + QLatin1Char('/') + setupName;
    QFile::remove(setupPath);
    splash.UC_Download->setStallMsecs(options.stallMsecs);
    // The URL is built from the record's own setup name even when the caller chose another local
    // file name.
    splash.UC_Download->Download(record->setupFolder + record->setupName, setupPath, record->setupSha256);
    int result = 0;
    // 1 only when the download finished with no error and a matching hash.
    if (!splash.UC_Download->UC_blnErr) {
        result = 1;
        QApplication::beep();
        MsgBox(QStringLiteral("バージョンアップを開始します。\r\r"
                              "バージョンアップ完了後、スタートメニューより起動してください。"),
               MB::OKOnly | MB::Information, kConfirmTitle);
    }
    splash.UC_Download->hide();
    return result;
}

UpdateOutcome CheckAutoUpdate(const QString& versionText, const QString& title, const QString& registrySuffix,
                              const UpdateOptions& options)
{
    const QString point = QStringLiteral(".");
    // A missing or non-numeric field reads as 0.
    const int major = GetField(versionText, point, 1).toInt();
    const int minor = GetField(versionText, point, 2).toInt();
    const int revision = GetField(versionText, point, 3).toInt();

    fSplash splash(title);
    splash.showSplash();

    const QString appName = RegistryAppName(registrySuffix);
    platform::SettingsStore store(appName);
    // The defaults of missing values are written in one change.
    QList<platform::SettingsValue> defaults;
    QString address = store.read(kSystemSection, kAutoUpdateUrlValue);
    if (address.isEmpty()) {
        address = kDefaultUpdateAddress;
        defaults.append({kSystemSection, kAutoUpdateUrlValue, address});
    }
    const QString switchName = SettingValueName(Setting::AutoUpdate);
    QString onOff = store.read(kSystemSection, switchName);
    if (onOff.isEmpty()) {
        onOff = QStringLiteral("1");
        defaults.append({kSystemSection, switchName, onOff});
    }
    // The defaults gathered above go out in a single write.
    store.write(defaults);

    bool numeric = false;
    const double on = onOff.trimmed().toDouble(&numeric);
    // The switch must read as the number 1: " 1 " and "1.0" turn checking on, "yes" turns it off,
    // and an address of blanks also turns it off.
    const bool checking = numeric && on == 1 && !address.trimmed().isEmpty();
    if (checking) {
        // The list file and a setup are kept in a folder of this run that only the user can read.
        const QString base = platform::tempFolderFromEnvironment(QDir::tempPath());
        // The folder is removed when `folder` goes out of scope unless auto-removal is turned off.
        QTemporaryDir folder(base + QStringLiteral("/gatewick-XXXXXX"));
        if (!folder.isValid()) {
            unexpectedError(folder.errorString());
        } else {
            QString tempFolder = folder.path();
            QString setupName;
            const int r = DownloadUpdate(major, minor, revision, address, appName + QStringLiteral(".dat"), tempFolder,
                                         setupName, splash, options);
            // Only a downloaded setup is opened; -1, 0 and kind results all go on to starting the
            // main program.
            if (r == 1) {
                const QString setup = tempFolder + QLatin1Char('/') + setupName;
                if (options.policy.openSetup && options.policy.openSetup(setup, QStringLiteral("1"), QStringLiteral("1"))) {
                    // The folder is kept because the setup still runs from it after the launcher
                    // returns.
                    folder.setAutoRemove(false);
                    splash.unloadSplash();
                    return UpdateOutcome::SetupOpened;
                }
                unexpectedError(QStringLiteral("セットアップを開始できません。(") + QDir::toNativeSeparators(setup)
                                + QLatin1Char(')'));
            }
        }
    }

    // The splash stays its time only after a check: with nothing to check the start goes on at once.
    if (checking)
        waitWithEvents(options.splashMsecs);
    splash.unloadSplash();
    return UpdateOutcome::StartMainProgram;
}

} // namespace mdlLaunch

#include "HttpStandIn.h"
#include "LauncherFixture.h"
#include "UpdateFixture.h"

#include "common/Branding.h"
#include "launcher/UpdateCheck.h"
#include "launcher/fSplash.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

using namespace mdlLaunch;
using namespace updatefixture;

namespace launcher_UpdateCheckTest {

const QString kStep5 = QStringLiteral(
    "自動アップデートの処理が実行できません。\r\r"
    "インターネットに接続できていない、または自動アップデートの情報を取得できません。\r\r"
    "起動後、自動アップデートを無効に設定してください。");

const QString kListPath = QStringLiteral("/upd/orv16.dat");
const QString kSetupPath = QStringLiteral("/upd/setup/Setup16.exe");

// One opening of a setup as asked.
struct Opened {
    QString file;
    QByteArray content;
    QString parameters;
    QString workingFolder;
};

class UpdateTest : public LauncherTest {
protected:
    HttpStandIn server;
    ReleaseKey key;
    QList<Opened> opened;
    platform::SettingsStore store{QStringLiteral("orv16")};
    QByteArray setup = QByteArray(200 * 1024, 'S');

    UpdateTest()
    {
        const QString keyFile = state.dir() + "/release.pub";
        testsupport::writeFile(keyFile, key.publicKey.toBase64() + "\r\n");
        options.update.publicKeyPath = keyFile;
        options.update.listMsecs = 2000;
        options.update.stallMsecs = 300;
        options.update.policy = UpdatePolicy{};
        store.write("system", "自動ｱｯﾌﾟﾃﾞｰﾄ", "1");
        store.write("system", "自動ｱｯﾌﾟﾃﾞｰﾄURL", server.url("/upd/"));
    }

    // A platform that installs setups, with an opener that only records.
    void installSetups()
    {
        options.update.policy.installsSetups = true;
        options.update.policy.openSetup = [this](const QString& file, const QString& parameters, const QString& folder) {
            opened << Opened{file, testsupport::readFile(file), parameters, folder};
            return true;
        };
    }

    QByteArray record(qint16 kind, qint32 major, qint32 minor, qint32 revision, const QByteArray& name = "Setup16.exe",
                      const QByteArray& hash = {})
    {
        const QByteArray folder = server.url("/upd/setup/").toLatin1();
        return signedRecord(recordBody(kind, major, minor, revision, folder, name),
                            hash.isEmpty() ? sha256(setup) : hash, key);
    }
    void serveList(const QByteArray& bytes) { server.serve(kListPath, HttpStandIn::Answer{200, bytes}); }

    UpdateOutcome check(const QString& version = QStringLiteral("16.0.4"))
    {
        return CheckAutoUpdate(version, QStringLiteral("現場写真"), QString(), options.update);
    }
    int download(const QString& tempFolder, fSplash& splash)
    {
        QString folder = tempFolder;
        QString setupName;
        return DownloadUpdate(16, 0, 4, server.url("/upd/"), "orv16.dat", folder, setupName, splash, options.update);
    }
};

QString announcement(const QString& offered)
{
    return QStringLiteral("現在使用中のプログラムはバージョン 16.0.4 です。\r\rサーバー上に最新バージョン ") + offered
        + QStringLiteral(" が更新されています。");
}

// Off, or not a number: no connection is made, and with nothing to check the splash does not hold the start.
TEST_F(UpdateTest, SwitchedOffMakesNoConnectionAndNoWait)
{
    options.update.splashMsecs = 5000;
    serveList(record(0, 16, 0, 5));
    for (const char* value : {"0", "x", "2"}) {
        store.write("system", "自動ｱｯﾌﾟﾃﾞｰﾄ", value);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(check(), UpdateOutcome::StartMainProgram);
        EXPECT_LT(t.elapsed(), 4000);
    }
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A check that ran keeps the splash up for its time.
TEST_F(UpdateTest, ACheckKeepsTheSplashItsTime)
{
    options.update.splashMsecs = 200;
    serveList(record(0, 16, 0, 4));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(check(), UpdateOutcome::StartMainProgram);
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_EQ(server.connections(), 1);
}

// Missing settings are written back: the switch on, the address empty, and so no connection.
TEST_F(UpdateTest, MissingSettingsAreWrittenBack)
{
    store.remove("system", "自動ｱｯﾌﾟﾃﾞｰﾄ");
    store.remove("system", "自動ｱｯﾌﾟﾃﾞｰﾄURL");
    EXPECT_EQ(check(), UpdateOutcome::StartMainProgram);
    EXPECT_EQ(store.read("system", "自動ｱｯﾌﾟﾃﾞｰﾄ"), "1");
    EXPECT_TRUE(store.contains("system", "自動ｱｯﾌﾟﾃﾞｰﾄURL"));
    EXPECT_EQ(store.read("system", "自動ｱｯﾌﾟﾃﾞｰﾄURL", "unset"), "");
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Installed 16.0.4: only newer records of the same major version are announced; nothing is downloaded here.
TEST_F(UpdateTest, NewerReleasesAreAnnounced)
{
    const struct {
        int minor, revision;
        const char* offered; // nullptr: nothing to say
    } cases[] = {{0, 4, nullptr}, {0, 3, nullptr}, {1, 0, "16.1.0"}, {0, 5, "16.0.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minor * 100 + c.revision);
        seam.clear();
        serveList(record(0, 16, c.minor, c.revision));
        EXPECT_EQ(check(), UpdateOutcome::StartMainProgram);
        if (!c.offered) {
            EXPECT_TRUE(seam.messages().isEmpty());
            continue;
        }
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages().first().text, announcement(QString::fromLatin1(c.offered)));
        EXPECT_EQ(seam.messages().first().title, QStringLiteral("最新版への更新"));
        EXPECT_EQ(seam.messages().first().style, MB::OKOnly | MB::Information);
    }
    EXPECT_EQ(server.requests(), QStringList(4, kListPath));
    // The list file went to a private folder of the run that is gone again.
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/orv16.dat"));
}

TEST_F(UpdateTest, RecordOfAnotherMajorVersion)
{
    serveList(record(0, 17, 0, 0));
    EXPECT_EQ(check(), UpdateOutcome::StartMainProgram);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("バージョン情報が正しくありません。　17")});
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("確認"));
}

// A setup name in capitals passes; anything that is no signed update record gets the one message and nothing else.
TEST_F(UpdateTest, OnlySignedRecordsAreTaken)
{
    serveList(record(0, 16, 0, 5, "SETUP16.EXE"));
    check();
    EXPECT_EQ(seam.texts(), QStringList{announcement("16.0.5")});

    const ReleaseKey other;
    const QByteArray good = record(0, 16, 0, 5);
    QByteArray flipped = good;
    flipped[7] = char(flipped.at(7) ^ 0x40);
    const QByteArray folder = server.url("/upd/setup/").toLatin1();
    const QByteArray refused[] = {
        record(0, 16, 0, 5, "Setup16"),
        good.left(20),
        recordBody(0, 16, 0, 5, folder, "Setup16.exe"),
        flipped,
        signedRecord(recordBody(0, 16, 0, 5, folder, "Setup16.exe"), sha256(setup), other),
        signedRecord(recordBody(0, 16, 0, 5, "http://elsewhere.invalid/", "Setup16.exe"), sha256(setup), key),
        QByteArray(70 * 1024, 'x'), // more than a list file may hold
    };
    for (const QByteArray& bytes : refused) {
        seam.clear();
        serveList(bytes);
        EXPECT_EQ(check(), UpdateOutcome::StartMainProgram);
        EXPECT_EQ(seam.texts(), QStringList{kStep5});
        EXPECT_EQ(seam.messages().first().style, MB::OKOnly | MB::Exclamation);
    }
    EXPECT_FALSE(server.requests().contains(kSetupPath));
}

// No answer, an error status, a server that stalls: the main program is started within the time-out.
TEST_F(UpdateTest, UnreachableServerLetsTheStartGoOn)
{
    options.update.listMsecs = 500;
    const struct {
        QString address;
        QString message; // its beginning
    } cases[] = {
        {HttpStandIn::deadUrl("/upd/"), QStringLiteral("予期しないエラーが発生しました。\r\r")},
        {server.url("/missing/"), kStep5},
        {server.url("/stall/"), QStringLiteral("予期しないエラーが発生しました。\r\r")},
        {QStringLiteral("file:///etc/"), QStringLiteral("予期しないエラーが発生しました。\r\r")},
    };
    server.serve("/stall/orv16.dat", HttpStandIn::Answer{200, record(0, 16, 0, 5), true, 1, 0, 10});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        seam.clear();
        forgetRun();
        store.write("system", "自動ｱｯﾌﾟﾃﾞｰﾄURL", c.address);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(mdlLaunch::Main("", options), 0);
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_EQ(*mainProgramArguments(), QStringList{",,,"});
        ASSERT_EQ(seam.texts().size(), 1);
        EXPECT_TRUE(seam.texts().first().startsWith(c.message)) << seam.texts().first().toStdString();
    }
}

// Where setups are installed: kind 2 is confirmed but fetches nothing.
TEST_F(UpdateTest, KindOtherThanZeroDownloadsNothing)
{
    installSetups();
    serveList(record(2, 16, 0, 5));
    fSplash splash(QStringLiteral("t"));
    seam.answer(MsgResult::Ok);
    EXPECT_EQ(download(state.dir(), splash), 3);
    EXPECT_EQ(seam.texts(), QStringList{announcement("16.0.5") + QStringLiteral("\r\r更新を実行しますか")});
    EXPECT_EQ(seam.messages().first().style, MB::OKCancel);
    EXPECT_EQ(server.requests(), QStringList{kListPath});
    // Declined: nothing either.
    seam.answer(MsgResult::Cancel);
    serveList(record(0, 16, 0, 5));
    EXPECT_EQ(download(state.dir(), splash), 0);
    EXPECT_FALSE(server.requests().contains(kSetupPath));
}

// A good setup is downloaded with its progress, verified and opened; the launcher then ends.
TEST_F(UpdateTest, VerifiedSetupIsOpened)
{
    installSetups();
    serveList(record(0, 16, 0, 5));
    server.serve(kSetupPath, HttpStandIn::Answer{200, setup, true, 4, 20});
    seam.answer(MsgResult::Ok);
    EXPECT_EQ(check(), UpdateOutcome::SetupOpened);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0].file).fileName(), "Setup16.exe");
    EXPECT_EQ(opened[0].content, setup);
    EXPECT_EQ(opened[0].parameters, "1");
    EXPECT_EQ(opened[0].workingFolder, "1");
    // The setup lies in a folder only the user can enter.
    const QFileInfo folder(QFileInfo(opened[0].file).absolutePath());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther), 0);
    EXPECT_EQ(seam.texts().last(),
              QStringLiteral("バージョンアップを開始します。\r\rバージョンアップ完了後、スタートメニューより起動してください。"));
    QDir(folder.absoluteFilePath()).removeRecursively();

    // Through the whole start: the main program is not started.
    seam.answer(MsgResult::Ok);
    EXPECT_EQ(mdlLaunch::Main("", options), 0);
    EXPECT_FALSE(mainProgramArguments());
    ASSERT_EQ(opened.size(), 2);
    QDir(QFileInfo(opened[1].file).absolutePath()).removeRecursively();
}

// The bar follows a download of known size up to 100; of unknown size it stays at 0 until the end.
TEST_F(UpdateTest, DownloadProgress)
{
    for (bool known : {true, false}) {
        SCOPED_TRACE(known);
        fSplash splash(QStringLiteral("t"));
        QList<int> values;
        QObject::connect(splash.UC_Download->ProgressBar1, &QProgressBar::valueChanged, [&](int v) { values << v; });
        const QString target = state.dir() + "/Setup16.exe";
        server.serve(kSetupPath, HttpStandIn::Answer{200, setup, known, 5, 30});
        splash.UC_Download->Download(server.url(kSetupPath), target, sha256(setup));
        EXPECT_FALSE(splash.UC_Download->UC_blnErr);
        EXPECT_EQ(testsupport::readFile(target), setup);
        if (known) {
            ASSERT_FALSE(values.isEmpty());
            EXPECT_EQ(values.last(), 100);
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        } else {
            // 0 while data arrives; the end may show it full.
            EXPECT_TRUE(values.isEmpty() || values == QList<int>{100}) << values.size();
        }
        QFile::remove(target);
    }
}

// A transfer that stops sending, an error status, or a setup with another hash: failed, nothing left, nothing opened.
TEST_F(UpdateTest, FailedDownloads)
{
    installSetups();
    const struct {
        HttpStandIn::Answer answer;
        QByteArray hash;
    } cases[] = {
        {HttpStandIn::Answer{200, setup, true, 1, 0, 1000}, {}},
        {HttpStandIn::Answer{500, "error"}, {}},
        {HttpStandIn::Answer{200, setup}, sha256("another setup")},
    };
    for (const auto& c : cases) {
        seam.clear();
        server.serve(kSetupPath, c.answer);
        serveList(record(0, 16, 0, 5, "Setup16.exe", c.hash));
        fSplash splash(QStringLiteral("t"));
        seam.answer(MsgResult::Ok);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(download(state.dir(), splash), 0);
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_TRUE(splash.UC_Download->UC_blnErr);
        EXPECT_FALSE(QFileInfo::exists(state.dir() + "/Setup16.exe"));
        EXPECT_EQ(seam.texts().size(), 1); // the question only
        EXPECT_EQ(splash.lblKidochu->text(), QStringLiteral("Setup16.exe ファイルをダウンロード中"));
        EXPECT_FALSE(splash.UC_Download->isVisibleTo(&splash));
    }
    EXPECT_TRUE(opened.isEmpty());
}

// An older file of the setup's name is replaced by the download.
TEST_F(UpdateTest, OlderSetupIsReplaced)
{
    installSetups();
    testsupport::writeFile(state.dir() + "/Setup16.exe", "older setup");
    serveList(record(0, 16, 0, 5));
    server.serve(kSetupPath, HttpStandIn::Answer{200, setup});
    fSplash splash(QStringLiteral("t"));
    seam.answer(MsgResult::Ok);
    EXPECT_EQ(download(state.dir(), splash), 1);
    EXPECT_EQ(testsupport::readFile(state.dir() + "/Setup16.exe"), setup);
    EXPECT_EQ(testsupport::readFile(state.dir() + "/orv16.dat"), record(0, 16, 0, 5));
}

TEST_F(UpdateTest, NoListName)
{
    fSplash splash(QStringLiteral("t"));
    QString folder = state.dir();
    QString setupName;
    EXPECT_EQ(DownloadUpdate(16, 0, 4, server.url("/upd/"), "", folder, setupName, splash), -1);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("リストファイルの指定がありません。")});
    EXPECT_EQ(server.connections(), 0);
}

TEST(Splash, ShowsTitleAndVersion)
{
    fSplash splash(QStringLiteral("現場写真"));
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("起動中・・・"));
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("現場写真V%1").arg(PICTORUM_VERSION_MAJOR));
    EXPECT_EQ(splash.lblKidochu->text(), QStringLiteral("起動中"));
    EXPECT_EQ(splash.UC_Download->ProgressBar1->minimum(), 0);
    EXPECT_EQ(splash.UC_Download->ProgressBar1->maximum(), 100);
    splash.showSplash();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.UC_Download->isVisible());
    // The user cannot close it; the launcher does.
    splash.close();
    EXPECT_TRUE(splash.isVisible());
    splash.unloadSplash();
    EXPECT_FALSE(splash.isVisible());
}

} // namespace launcher_UpdateCheckTest
using namespace launcher_UpdateCheckTest;

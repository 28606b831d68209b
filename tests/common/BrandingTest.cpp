/*
 * Tests that read the branding file and the system settings store. Each test gets a fresh state
 * directory, and the program folder points at its "prog" subfolder. The cases cover defaults with
 * no branding file, the order in which override lines apply, the fifteen system defaults being
 * written to the store, empty stored values being replaced, and saves counted by the lock files
 * they create. A refused save must give exactly one message.
 */
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common_BrandingTest {

class BrandingTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    // This runs before every test, so LoadOemIni looks for prog/oem.ini inside the temporary
    // directory; with nothing written there, the defaults apply.
    void SetUp() override { platform::setProgramFolder(state.dir() + "/prog"); }
    // The file is written as CP932; callers supply their own CRLF line ends.
    void writeOem(const QString& text) { testsupport::writeCp932(state.dir() + "/prog/oem.ini", text); }
};

TEST_F(BrandingTest, NoFileGivesDefaults)
{
    LoadOemIni();
    EXPECT_EQ(Glob().OemInfo.TITLE, QStringLiteral("デジタル写真管理システム Orvane"));
    EXPECT_EQ(Glob().OemInfo.TITLE_MAKE, Glob().OemInfo.TITLE);
    EXPECT_EQ(Glob().RegistrySuffix, "");
    EXPECT_EQ(RegistryAppName(), "orv16");
    EXPECT_EQ(applicationTitle(), Glob().OemInfo.TITLE);
}

struct OverrideCase {
    const char* lines;
    const char* title;
    const char* titleMake;
};

class BrandingOverride : public BrandingTest, public ::testing::WithParamInterface<OverrideCase> {};

// Later override lines win, and a TITLE line also overwrites TITLE_MAKE.
TEST_P(BrandingOverride, LaterLinesWin)
{
    // The base file sets TITLE=A and the [SETTING] values; each case appends semicolon-separated
    // lines after them, and these decide the final titles.
    writeOem(QStringLiteral("[OEM]\r\nTITLE=A\r\n[SETTING]\r\nNAME=Site\r\nREGISTRY=X\r\n") + QString::fromUtf8(GetParam().lines));
    LoadOemIni();
    EXPECT_EQ(Glob().OemInfo.TITLE, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(Glob().OemInfo.TITLE_MAKE, QString::fromUtf8(GetParam().titleMake));
    EXPECT_EQ(Glob().DataFolderName, "Site");
    // The REGISTRY value X is appended to the default registry name "orv16".
    EXPECT_EQ(RegistryAppName(), "orv16X");
}

// The cases show that a TITLE line resets TITLE_MAKE only when it comes last, that a third field
// is ignored, and that a lowercase key changes nothing.
INSTANTIATE_TEST_SUITE_P(Order, BrandingOverride,
    ::testing::Values(OverrideCase{"TITLE_MAKE;B\r\nTITLE;C\r\n", "C", "C"},
                      OverrideCase{"TITLE;C\r\nTITLE_MAKE;B\r\n", "C", "B"},
                      OverrideCase{"TITLE;C;third\r\n", "C", "C"},
                      OverrideCase{"title;lower\r\n", "A", "A"}));

TEST_F(BrandingTest, CleanStoreGetsAllFifteenDefaults)
{
    LoadOemIni();
    LoadSystemSettings();
    platform::SettingsStore store("orv16");
    // Each of the fifteen values must match its default both in memory and in the store, so the
    // defaults were written back.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(Glob().SystemSettings[i], SettingDefault(i)) << i;
        EXPECT_EQ(store.read("system", SettingValueName(i)), SettingDefault(i)) << i;
    }
    // The stored screen font is the installed Japanese face.
    EXPECT_EQ(Glob().SystemSettings[Setting::FontName], QStringLiteral("IPAPGothic"));
    EXPECT_EQ(Glob().SystemSettings[Setting::BackUpCount], "20");
    EXPECT_EQ(Glob().SystemSettings[Setting::SavePath], platform::documentsFolder());
}

TEST_F(BrandingTest, EmptyValueIsReplacedAndStoredValueKept)
{
    platform::SettingsStore store("orv16");
    // An empty stored value counts as missing, so it is replaced by its default and written back;
    // "0" is a real value and is kept.
    store.write("system", "BackUp", "");
    store.write("system", "PhotoAuto", "0");
    LoadSystemSettings();
    EXPECT_EQ(Glob().SystemSettings[Setting::BackUpCount], "20");
    EXPECT_EQ(store.read("system", "BackUp"), "20");
    EXPECT_EQ(Glob().SystemSettings[Setting::AutoFolders], "0");

    Glob().SystemSettings[Setting::AutoFolders] = "1";
    // Mode 1 with "system" writes the in-memory value to the store, so the 1 set just above
    // reaches PhotoAuto.
    EXPECT_FALSE(LoadSaveSettings(1, "system", -1));
    EXPECT_EQ(store.read("system", "PhotoAuto"), "1");
    EXPECT_FALSE(LoadSaveSettings(5, "system", -1)); // another mode does nothing
}

// The lock files a run of `act` makes beside the store `store` (each change of the store takes its lock once).
int locksTakenBy(const QString& store, const std::function<void()>& act)
{
    // The watch is non-blocking, so the read loop below ends once the queued events are drained
    // instead of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    QDir().mkpath(QFileInfo(store).absolutePath());
    EXPECT_GE(::inotify_add_watch(watch, QFile::encodeName(QFileInfo(store).absolutePath()).constData(), IN_CREATE), 0);
    act();
    int locks = 0;
    // The buffer is aligned so its bytes can be read as inotify_event headers.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Only creations named exactly after the store file plus ".lock" count; other files
            // made in the folder are ignored.
            if (event->len > 0 && QFileInfo(store).fileName().toUtf8() + ".lock" == QByteArray(event->name))
                ++locks;
            // Events vary in length: each header is followed by len bytes of name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    return locks;
}

// The 15 system values go into the store in one change - a first start's defaults and every save of the settings
// (the settings commands, the start menu's choice, a delivery export's start) - not one change a value. A save the
// store refuses (something else than a lock at its lock's name) is one box naming it, at once.
TEST_F(BrandingTest, TheSystemValuesAreOneChange)
{
    ScriptedMessageSeam seam;
    LoadOemIni();
    const QString file = platform::SettingsStore(RegistryAppName()).fileName();
    EXPECT_EQ(locksTakenBy(file, [] { LoadSystemSettings(); }), 1);
    EXPECT_TRUE(seam.messages().isEmpty());
    Glob().SystemSettings[Setting::AutoFolders] = "1";
    Glob().SystemSettings[Setting::BackUpCount] = "7";
    EXPECT_EQ(locksTakenBy(file, [] { EXPECT_TRUE(SaveSystemSettings()); }), 1);
    platform::SettingsStore store(RegistryAppName());
    EXPECT_EQ(store.read("system", "PhotoAuto"), "1");
    EXPECT_EQ(store.read("system", "BackUp"), "7");

    const QString lock = file + QStringLiteral(".lock");
    // A FIFO at the lock's path cannot be taken as a lock, so the save must fail quickly (under 2
    // s) with one message naming that path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    seam.clear();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(SaveSystemSettings());
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.contains(QDir::toNativeSeparators(lock))) << seam.messages()[0].text.toStdString();
    ::unlink(QFile::encodeName(lock).constData());
}

TEST_F(BrandingTest, ProgramNumber)
{
    platform::SettingsStore store("orv16");
    // A missing value reads as 0, and so does a non-numeric one such as "x".
    EXPECT_EQ(ReadProgramNo(), 0);
    store.write("system", QStringLiteral("ﾌﾟﾛｸﾞﾗﾑNo"), "23");
    EXPECT_EQ(ReadProgramNo(), 23);
    store.write("system", QStringLiteral("ﾌﾟﾛｸﾞﾗﾑNo"), "x");
    EXPECT_EQ(ReadProgramNo(), 0);
}

} // namespace common_BrandingTest
using namespace common_BrandingTest;

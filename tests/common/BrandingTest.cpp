#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace common_BrandingTest {

class BrandingTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    void SetUp() override { platform::setProgramFolder(state.dir() + "/prog"); }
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
    writeOem(QStringLiteral("[OEM]\r\nTITLE=A\r\n[SETTING]\r\nNAME=Site\r\nREGISTRY=X\r\n") + QString::fromUtf8(GetParam().lines));
    LoadOemIni();
    EXPECT_EQ(Glob().OemInfo.TITLE, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(Glob().OemInfo.TITLE_MAKE, QString::fromUtf8(GetParam().titleMake));
    EXPECT_EQ(Glob().DataFolderName, "Site");
    EXPECT_EQ(RegistryAppName(), "orv16X");
}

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
    store.write("system", "BackUp", "");
    store.write("system", "PhotoAuto", "0");
    LoadSystemSettings();
    EXPECT_EQ(Glob().SystemSettings[Setting::BackUpCount], "20");
    EXPECT_EQ(store.read("system", "BackUp"), "20");
    EXPECT_EQ(Glob().SystemSettings[Setting::AutoFolders], "0");

    Glob().SystemSettings[Setting::AutoFolders] = "1";
    EXPECT_FALSE(LoadSaveSettings(1, "system", -1));
    EXPECT_EQ(store.read("system", "PhotoAuto"), "1");
    EXPECT_FALSE(LoadSaveSettings(5, "system", -1)); // another mode does nothing
}

TEST_F(BrandingTest, ProgramNumber)
{
    platform::SettingsStore store("orv16");
    EXPECT_EQ(ReadProgramNo(), 0);
    store.write("system", QStringLiteral("ﾌﾟﾛｸﾞﾗﾑNo"), "23");
    EXPECT_EQ(ReadProgramNo(), 23);
    store.write("system", QStringLiteral("ﾌﾟﾛｸﾞﾗﾑNo"), "x");
    EXPECT_EQ(ReadProgramNo(), 0);
}

} // namespace common_BrandingTest
using namespace common_BrandingTest;

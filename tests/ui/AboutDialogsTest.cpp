// The about box, the environment-settings dialog and the revision history: their rules as tables and the windows
// offscreen, with environment files, settings and a revision text made in the test.
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "ui/AboutBox.h"
#include "ui/BasicSettings.h"
#include "ui/Yoryo.h"
#include "ui/frm_Basic.h"
#include "ui/frm_Revision.h"

#include "TestSupport.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ui_AboutDialogsTest {

// Builds the text of an environment file: an XML declaration naming Shift_JIS, CRLF line ends, and
// one OrvaneEnv element per pair in the given order, duplicates kept. For {{"A","B"}} it gives the
// declaration, the root's opening tag, a tab and <OrvaneEnv Name="A" Value="B"/>, then the closing
// tag. Callers write it with writeCp932, so the bytes match the declared encoding.
QString envFile(const QList<QPair<QString, QString>>& values)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneEnvironment>\r\n");
    for (const auto& [name, value] : values)
        text += QStringLiteral("\t<OrvaneEnv Name=\"%1\" Value=\"%2\"/>\r\n").arg(name, value);
    return text + QStringLiteral("</OrvaneEnvironment>\r\n");
}

// Each test gets a fresh CleanState (its folder holds both the program folder and the data
// folder), a scripted seam that records messages instead of showing them, and a link opener that
// records addresses instead of opening a browser.
class AboutDialogs : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString program;
    QStringList opened; // addresses handed to the browser

    void SetUp() override
    {
        program = state.dir() + QStringLiteral("/prog");
        platform::setProgramFolder(program);
        Glob().DataFolder = state.dir() + QStringLiteral("/data");
        // The opener reports success, so a test sees in `opened` exactly the addresses the code
        // chose to open.
        setPublisherLinkOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // The trailing slash lets the file names below be appended directly.
        const QString env = program + QStringLiteral("/Env/");
        // The first OrvaneEnv is the template name.
        testsupport::writeCp932(
            env + QStringLiteral("First.env"),
            envFile({{QStringLiteral("DefaultTemplateName"), QStringLiteral("国土交通省 H28年3月版")},
                     {QStringLiteral("TemplateFolder"), QStringLiteral("Template")}}));
        // Here DefaultTemplateName is neither the first element nor the only one; the about box
        // test expects the first DefaultTemplateName's value, so the name is found by its Name
        // attribute and a second one is ignored.
        testsupport::writeCp932(
            env + QStringLiteral("Hidden.env"),
            envFile({{QStringLiteral("TemplateFolder"), QStringLiteral("Template")},
                     {QStringLiteral("DefaultTemplateName"), QStringLiteral("農林水産省 H31年3月版")},
                     {QStringLiteral("DefaultTemplateName"), QStringLiteral("二つ目は載らない")}}));
        // Has no DefaultTemplateName at all, so it contributes no standard name.
        testsupport::writeCp932(env + QStringLiteral("NoTemplate.env"),
                                envFile({{QStringLiteral("TemplateFolder"), QStringLiteral("TemplateI")}}));
        // Raw, truncated XML written without the CP932 helper, so that it fails to parse.
        testsupport::writeFile(env + QStringLiteral("Broken.env"), "<OrvaneEnvironment><OrvaneEnv");
        // Valid, but its status line comes after Broken.env; its name appearing would show that
        // the list went past a file that does not load.
        testsupport::writeCp932(
            env + QStringLiteral("After.env"),
            envFile({{QStringLiteral("DefaultTemplateName"), QStringLiteral("壊れたファイルの後")}}));
    }

    // The opener's lambda captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { setPublisherLinkOpener({}); }

    // The status file lives under the data folder, while the .env files live under the program
    // folder.
    QString statusFile() const { return Glob().DataFolder + QStringLiteral("/Env/Ystatus.ini"); }
    void writeStatus(const QString& lines) { testsupport::writeCp932(statusFile(), lines); }
    QString envFolder() const { return program + QStringLiteral("/Env"); }
};

} // namespace ui_AboutDialogsTest
using namespace ui_AboutDialogsTest;

// ---- About box -------------------------------------------------------------------------------------------------

TEST_F(AboutDialogs, TheStandardsOfEveryStatusLineAreListedUpToAnEnvironmentThatDoesNotLoad)
{
    // Traced: First gives the first name; Hidden gives the second even though its second field is
    // 0; NoTemplate gives none; Broken stops the list, so After is never read.
    writeStatus(
        QStringLiteral("First.env,1,0\r\nHidden.env,0,0\r\nNoTemplate.env,1,4\r\nBroken.env,1,0\r\nAfter.env,1,0\r\n"));
    EXPECT_EQ(AboutStandardNames(statusFile(), envFolder()),
              (QStringList{QStringLiteral("国土交通省 H28年3月版"), QStringLiteral("農林水産省 H31年3月版")}));
    EXPECT_TRUE(seam.texts().isEmpty()); // the environment that does not load ends the list without a message

    // A missing environment as the first line ends the list at once, so First.env after it is not
    // reached.
    writeStatus(QStringLiteral("Missing.env,1,0\r\nFirst.env,1,0\r\n"));
    EXPECT_TRUE(AboutStandardNames(statusFile(), envFolder()).isEmpty());
    // A status file that does not exist also gives an empty list and no message.
    EXPECT_TRUE(AboutStandardNames(state.dir() + QStringLiteral("/none/Ystatus.ini"), envFolder()).isEmpty());
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(AboutDialogs, TheAboutBoxShowsTitleStandardsAndPublisher)
{
    writeStatus(QStringLiteral("First.env,1,0\r\nHidden.env,0,0\r\n"));
    setApplicationTitle(QStringLiteral("デジタル写真管理システム Orvane"));
    platform::SettingsStore store(RegistryAppName());
    // The publisher values go into the fresh settings store that the about box reads when it is
    // built.
    store.write(kSystemSection, kPublisherNameValue, QStringLiteral("オルヴェイン株式会社"));
    store.write(kSystemSection, kPublisherHomePageValue, QStringLiteral("https://www.example.jp/"));
    // A file address is stored as the info site to show that only web addresses are opened.
    store.write(kSystemSection, kPublisherInfoSiteValue, QStringLiteral("file:///etc/passwd"));

    Yoryo about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Orvaneについて"));
    EXPECT_TRUE(about.isModal());
    // AboutTitle forms "<title> Ver major.minor.patch", as the rules test below shows.
    EXPECT_EQ(about.lblTitle->text(),
              AboutTitle(QStringLiteral("デジタル写真管理システム Orvane"), PICTORUM_VERSION_MAJOR,
                         PICTORUM_VERSION_MINOR, PICTORUM_VERSION_PATCH));
    EXPECT_TRUE(about.lblTitle->font().bold());
    // Two status lines, both loadable, give two list items.
    ASSERT_EQ(about.lstYoryo->count(), 2);
    EXPECT_EQ(about.lstYoryo->item(1)->text(), QStringLiteral("農林水産省 H31年3月版"));
    EXPECT_EQ(about.lblPublisher->text(), QStringLiteral("オルヴェイン株式会社"));

    // Only an http or https address opens, in the browser; another text is shown and not opened.
    QTest::mouseClick(about.lblHomePage, Qt::LeftButton);
    QTest::mouseClick(about.lblInfoSite, Qt::LeftButton);
    // Of the two clicks, only the https home page reached the opener.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://www.example.jp/")});
    EXPECT_EQ(about.lblInfoSite->text(), QStringLiteral("file:///etc/passwd"));
    // The pointing hand marks only a label whose link can open.
    EXPECT_EQ(about.lblHomePage->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.lblInfoSite->cursor().shape(), Qt::ArrowCursor);
    about.cmdClose->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(AboutBoxRules, TitleAndLinks)
{
    EXPECT_EQ(AboutTitle(QStringLiteral("Orvane"), 16, 0, 1), QStringLiteral("Orvane Ver 16.0.1"));
    const struct {
        const char* text;
        bool opens;
    } links[] = {{"https://www.example.jp/info", true}, {"http://example.jp", true},   {" HTTPS://example.jp/ ", true},
                 {"javascript:alert(1)", false},        {"file:///etc/passwd", false}, {"www.example.jp", false},
                 {"mailto:info@example.jp", false},     {"https://", false},           {"", false}};
    for (const auto& l : links)
        EXPECT_EQ(!PublisherLinkUrl(QString::fromUtf8(l.text)).isEmpty(), l.opens) << l.text;
}

// With no publisher values in the store, the name comes from OemInfo.COMPNAME, the home page from
// OemInfo.TAG, and the info site stays empty.
TEST_F(AboutDialogs, PublisherDefaultsComeFromTheBranding)
{
    Glob().OemInfo.COMPNAME = QStringLiteral("Orvane");
    Glob().OemInfo.TAG = QStringLiteral("https://orvane.example/");
    const PublisherInfo p = ReadPublisherInfo();
    EXPECT_EQ(p.name, QStringLiteral("Orvane"));
    EXPECT_EQ(p.homePage, QStringLiteral("https://orvane.example/"));
    EXPECT_EQ(p.infoSite, QString());
}

// ---- Environment settings --------------------------------------------------------------------------------------

TEST(BasicSettingsRules, GenerationsAreKeptBetweenOneAndThirty)
{
    const QString most = QStringLiteral("最大値30を超えています。自動的に30にします。");
    const QString fewest = QStringLiteral("最小値1を下回っています。自動的に1にします。");
    // Traced: "45" and "31" become "30" with the maximum warning; " 7 " is trimmed to "7" with no
    // warning; "0", "-3", "abc" and "" all become "1" with the minimum warning, so text that is
    // not a number counts as below the minimum.
    const struct {
        const char* typed;
        const char* shown;
        bool tooMany;
        bool tooFew;
    } cases[] = {{"45", "30", true, false},  {"31", "30", true, false}, {"30", "30", false, false},
                 {" 7 ", "7", false, false}, {"1", "1", false, false},  {"0", "1", false, true},
                 {"-3", "1", false, true},   {"abc", "1", false, true}, {"", "1", false, true}};
    for (const auto& c : cases) {
        const GenerationsCheck check = CheckBackupGenerations(QString::fromUtf8(c.typed));
        EXPECT_EQ(check.text, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(check.warning, c.tooMany ? most : c.tooFew ? fewest : QString()) << c.typed;
    }
    // EntryFormOption gives 0 for "0", empty or non-numeric text, and 1 for any other integer, "2"
    // and "-1" included.
    const struct {
        const char* setting;
        int option;
    } forms[] = {{"0", 0}, {"1", 1}, {"2", 1}, {"-1", 1}, {"", 0}, {"abc", 0}};
    for (const auto& f : forms)
        EXPECT_EQ(EntryFormOption(QString::fromUtf8(f.setting)), f.option) << f.setting;
    // EntryFormSetting writes "1" only for option 1; any other option, -1 included, writes "0".
    EXPECT_EQ(EntryFormSetting(0), QStringLiteral("0"));
    EXPECT_EQ(EntryFormSetting(1), QStringLiteral("1"));
    EXPECT_EQ(EntryFormSetting(-1), QStringLiteral("0"));
}

TEST_F(AboutDialogs, EnvironmentSettingsCorrectTheBoxAndSaveTheSettings)
{
    // The defaults are loaded first, then two values are overridden, so the dialog shows exactly
    // these values.
    LoadSystemSettings();
    AppState& g = Glob();
    g.SystemSettings[Setting::BackUpCount] = QStringLiteral("20");
    g.SystemSettings[Setting::EntryForm] = QStringLiteral("1");
    frm_Basic settings;
    EXPECT_EQ(settings.windowTitle(), QStringLiteral("環境設定"));
    EXPECT_EQ(settings.txtBackUp->text(), QStringLiteral("20"));
    EXPECT_EQ(settings.optErrCheck->checkedId(), 1); // a setting other than 0: the table form

    // 45 is corrected when the box is left, and "設定" stores 30 with the card form.
    settings.txtBackUp->setText(QStringLiteral("45"));
    // A focus-out event is sent directly, so the correction runs without the box ever having real
    // focus.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(settings.txtBackUp, &leave);
    EXPECT_EQ(settings.txtBackUp->text(), QStringLiteral("30"));
    settings.optErrCheck->button(0)->click();
    // Saving shows the earlier correction's warning, then the confirmation, in that order, through
    // the seam.
    settings.cmdOK->click();
    EXPECT_EQ(
        seam.texts(),
        (QStringList{QStringLiteral("最大値30を超えています。自動的に30にします。"), QStringLiteral("設定しました")}));
    EXPECT_EQ(seam.messages().last().title, QStringLiteral("設定完了"));
    const platform::SettingsStore store(RegistryAppName());
    EXPECT_EQ(store.read(kSystemSection, QStringLiteral("BackUp")), QStringLiteral("30"));
    EXPECT_EQ(store.read(kSystemSection, QStringLiteral("ErrCheck")), QStringLiteral("0"));
    // Option 0 is stored as "0" and maps to EntryFormValue::Card in the in-memory settings.
    EXPECT_EQ(g.SystemSettings[Setting::EntryForm], EntryFormValue::Card);
    EXPECT_TRUE(settings.isVisible() || !settings.result()); // the dialog stays open

    // 0, typed and saved at once, is corrected to 1 before it is stored; the table form stores "1".
    seam.clear();
    // No focus-out is sent here, so the correction to 1 must come from the OK handler itself.
    settings.txtBackUp->setText(QStringLiteral("0"));
    settings.optErrCheck->button(1)->click();
    settings.cmdOK->click();
    EXPECT_EQ(
        seam.texts(),
        (QStringList{QStringLiteral("最小値1を下回っています。自動的に1にします。"), QStringLiteral("設定しました")}));
    EXPECT_EQ(store.read(kSystemSection, QStringLiteral("BackUp")), QStringLiteral("1"));
    EXPECT_EQ(store.read(kSystemSection, QStringLiteral("ErrCheck")), QStringLiteral("1"));

    // The up-down control stays within 1 to 30.
    settings.txtBackUp->setText(QStringLiteral("30"));
    // At 30 the up button leaves the value unchanged; the down button then gives 29.
    settings.udBackUpUp->click();
    EXPECT_EQ(settings.txtBackUp->text(), QStringLiteral("30"));
    settings.udBackUpDown->click();
    EXPECT_EQ(settings.txtBackUp->text(), QStringLiteral("29"));
}

// ---- Revision history ------------------------------------------------------------------------------------------

TEST_F(AboutDialogs, TheRevisionHistoryShowsItsCodePage932Text)
{
    // The fresh program folder has no history file yet.
    EXPECT_FALSE(HasRevisionHistory());
    // The text includes ① and ～, characters that must decode from CP932 correctly to match the
    // checks below.
    testsupport::writeCp932(program + QStringLiteral("/ovshusei16.txt"),
                            QStringLiteral("更新履歴\r\n① 写真窓を追加しました。\r\n期間：4月～6月\r\n"));
    ASSERT_TRUE(HasRevisionHistory());
    frm_Revision revision;
    EXPECT_EQ(revision.windowTitle(), QStringLiteral("更新履歴"));
    EXPECT_TRUE(revision.txtRevision->isReadOnly());
    const QString shown = revision.txtRevision->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("① 写真窓を追加しました。"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("4月～6月"))) << shown.toStdString();
    // The revision window is built without a close button in its title bar.
    EXPECT_FALSE(revision.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(RevisionHistory, TheInstallationShipsOne)
{
    testsupport::CleanState state;
    // Points at the built installation, so the file actually shipped is the one read.
    platform::setProgramFolder(testsupport::builtProgramFolder());
    ASSERT_TRUE(HasRevisionHistory());
    EXPECT_FALSE(ReadRevisionHistory().trimmed().isEmpty());
    // No U+FFFD replacement character means every byte of the shipped file decoded.
    EXPECT_FALSE(ReadRevisionHistory().contains(QChar(0xFFFD)));
}

// The tool and settings commands without a window: the settings dialogs and their stored values, the item grids of
// the template item editor applied to an album's lists, and the print entry's choice of photo attributes.
#include "album/Album.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/ReportStyle.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"
#include "exchange/IndexDataExchange.h"
#include "mainwindow/EntryPointRules.h"
#include "mainwindow/SettingsCommands.h"
#include "mainwindow/TemplateItemGrid.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace mainwindow_ToolCommandsTest {

class SettingsCommandsTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;

    static QString stored(const char* value)
    {
        return platform::SettingsStore(RegistryAppName()).read(kSystemSection, QString::fromUtf8(value));
    }
};

// "PhotoAuto" "1" presets "作成する"; "作成しない" and OK store "0" and say so.
TEST_F(SettingsCommandsTest, PhotoAutoPresetAndChoice)
{
    Glob().SystemSettings[Setting::AutoFolders] = QStringLiteral("1");
    seam.answerForm({0, 1, {}, {}});
    EXPECT_TRUE(SettingsCommands::ChoosePhotoAuto());
    ASSERT_EQ(seam.forms().size(), 1);
    EXPECT_EQ(seam.forms()[0].options, QStringLiteral("-作成する\r作成しない"));
    EXPECT_EQ(seam.forms()[0].buttons, QStringLiteral("-OK\rキャンセル"));
    EXPECT_EQ(seam.forms()[0].caption, QStringLiteral("写真区分自動設定"));
    EXPECT_EQ(Glob().SystemSettings[Setting::AutoFolders], QStringLiteral("0"));
    EXPECT_EQ(stored("PhotoAuto"), QStringLiteral("0"));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("設定しました。")});

    // From "0" the other option is preset; "キャンセル" changes nothing.
    seam.clear();
    seam.answerForm({1, 0, {}, {}});
    EXPECT_FALSE(SettingsCommands::ChoosePhotoAuto());
    EXPECT_EQ(seam.forms()[0].options, QStringLiteral("作成する\r-作成しない"));
    EXPECT_EQ(Glob().SystemSettings[Setting::AutoFolders], QStringLiteral("0"));
    EXPECT_TRUE(seam.texts().isEmpty());
}

// The automatic update stores the option's index, not its text.
TEST_F(SettingsCommandsTest, AutoUpdateStoresTheOptionIndex)
{
    const std::tuple<const char*, int, const char*, const char*> cases[] = {
        {"1", 0, "無効\r-有効", "0"},
        {"0", 1, "-無効\r有効", "1"},
    };
    for (const auto& [before, option, options, after] : cases) {
        seam.clear();
        Glob().SystemSettings[Setting::AutoUpdate] = QString::fromUtf8(before);
        seam.answerForm({0, option, {}, {}});
        EXPECT_TRUE(SettingsCommands::ChooseAutoUpdate());
        EXPECT_EQ(seam.forms()[0].options, QString::fromUtf8(options));
        EXPECT_EQ(stored("自動ｱｯﾌﾟﾃﾞｰﾄ"), QString::fromUtf8(after));
    }
    seam.clear();
    seam.answerForm({1, 0, {}, {}}); // 終了
    EXPECT_FALSE(SettingsCommands::ChooseAutoUpdate());
    EXPECT_EQ(Glob().SystemSettings[Setting::AutoUpdate], QStringLiteral("1"));
}

// The window shows the address the check would use, or that there is none and so no check.
TEST_F(SettingsCommandsTest, AutoUpdateShowsTheAddressItWouldUse)
{
    platform::SettingsStore store(RegistryAppName());
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"", "確認先のアドレスが設定されていないため、更新の確認は行われません。"},
        {" https://updates.example/orv/ ", "確認先：https://updates.example/orv/"},
    };
    for (const auto& c : cases) {
        seam.clear();
        store.write(kSystemSection, kAutoUpdateUrlValue, QString::fromUtf8(c.address));
        seam.answerForm({1, 0, {}, {}});
        EXPECT_FALSE(SettingsCommands::ChooseAutoUpdate());
        ASSERT_EQ(seam.forms().size(), 1);
        EXPECT_EQ(seam.forms()[0].messages,
                  QStringLiteral("自動アップデートの設定をします。\r") + QString::fromUtf8(c.shown));
    }
}

// A store that cannot be written says so and keeps the new value in force.
TEST_F(SettingsCommandsTest, FailedSaveKeepsTheNewValue)
{
    testsupport::writeFile(state.dir() + QStringLiteral("/blocker"), "x");
    platform::SettingsStore::setBaseFolder(state.dir() + QStringLiteral("/blocker/settings"));
    SettingsCommands::SetAutoComplete(false);
    EXPECT_EQ(Glob().SystemSettings[Setting::AutoComplete], QStringLiteral("0"));
    const QString store = platform::SettingsStore(RegistryAppName()).fileName();
    ASSERT_EQ(seam.texts(), QStringList{RegistryFaultText(platform::writeFailureMessage(store, ENOTDIR))});
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("確認"));
}

// Something else than a lock at the name of the store's lock file (a FIFO nobody writes into, a link to a device)
// holds no settings command: within seconds one box names it, and the new value stays in force. An empty lock a
// killed program left is taken over at once: the value is stored, no box.
TEST_F(SettingsCommandsTest, NothingAtTheLocksNameHoldsASettingsCommand)
{
    const QString store = platform::SettingsStore(RegistryAppName()).fileName();
    const QString lock = store + QStringLiteral(".lock");
    for (const testsupport::HostileFile kind : {testsupport::HostileFile::Fifo, testsupport::HostileFile::DevZero}) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        seam.clear();
        testsupport::makeHostileFile(lock, kind, 0);
        QElapsedTimer timer;
        timer.start();
        testsupport::expectReturnsPromptly(lock, [] { SettingsCommands::SetAutoComplete(false); });
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_EQ(Glob().SystemSettings[Setting::AutoComplete], QStringLiteral("0"));
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_TRUE(seam.texts()[0].contains(QDir::toNativeSeparators(lock))) << seam.texts()[0].toStdString();
        QFile::remove(lock);
    }
    seam.clear();
    testsupport::writeFile(lock, QByteArray());
    QElapsedTimer timer;
    timer.start();
    SettingsCommands::SetAutoComplete(true);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(platform::SettingsStore(RegistryAppName()).read(kSystemSection, SettingValueName(Setting::AutoComplete)),
              QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
}

// Clearing the input history asks; Yes empties the file and the history in memory.
TEST_F(SettingsCommandsTest, ClearInputHistory)
{
    Glob().DataFolder = state.dir();
    Glob().InputHistory = std::make_shared<ReInput>();
    Glob().InputHistory->Add(QStringLiteral("基礎"));
    ASSERT_TRUE(SaveReInput());
    seam.answer(MsgResult::No);
    EXPECT_FALSE(SettingsCommands::ClearInputHistory());
    EXPECT_EQ(Glob().InputHistory->Count(), 1);
    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(SettingsCommands::ClearInputHistory());
    EXPECT_EQ(Glob().InputHistory->Count(), 0);
    EXPECT_TRUE(testsupport::readFile(ReInputFilePath()).trimmed().isEmpty());
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("オートコンプリートクリア"));
}

// ---- Item grids -------------------------------------------------------------------------------------------------

// A grid of 14 columns with the rows given (cells from column 1).
std::unique_ptr<QStandardItemModel> grid(const QList<QStringList>& rows)
{
    auto model = std::make_unique<QStandardItemModel>(int(rows.size()), ItemGridColumn::Count);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            model->setItem(r, c, new QStandardItem(rows[r][c]));
    return model;
}

PropertyPtr attribute(PropertyList& list, const QString& key, const QString& caption)
{
    PropertyPtr p = list.Add();
    p->setKey(key);
    p->setCaption(caption);
    p->setDescription(QStringLiteral("旧説明"));
    p->setPropertyType(QStringLiteral("Combo"));
    p->setLength(20);
    p->setEssential(true);
    p->setExportXML(false);
    return p;
}

TEST(ItemGrid, RowsNameNewAndExistingAttributes)
{
    PropertyList list;
    attribute(list, QStringLiteral("工種"), QStringLiteral("工種"));
    auto model = grid({
        {QStringLiteral("工種名"), QStringLiteral("新説明"), QStringLiteral("工種"), QStringLiteral("True"),
         QStringLiteral("False")},
        {QStringLiteral("天候"), QString(), QString()},
        {QString(), QStringLiteral("説明だけ"), QStringLiteral("無名")},
        {QStringLiteral("数量"), QStringLiteral("個数"), QStringLiteral("数量"), QStringLiteral(" true "), QString(),
         QStringLiteral("Number"), QStringLiteral("1;2"), QStringLiteral("3"), QStringLiteral("True"),
         QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("数値"), QStringLiteral("例"),
         QStringLiteral("False")},
    });
    ApplyItemGrid(list, *model);

    // An existing key changes only caption and description.
    const PropertyPtr kind = list.Item(QStringLiteral("工種"));
    EXPECT_EQ(kind->Caption(), QStringLiteral("工種名"));
    EXPECT_EQ(kind->Description(), QStringLiteral("新説明"));
    EXPECT_EQ(kind->PropertyType(), QStringLiteral("Combo"));
    EXPECT_EQ(kind->length(), 20);
    EXPECT_TRUE(kind->Essential());
    EXPECT_FALSE(kind->ExportXML());

    // A caption without key: the caption is the key, in the list and in the grid; empty cells take the defaults.
    EXPECT_EQ(model->item(1, ItemGridColumn::Key - 1)->text(), QStringLiteral("天候"));
    const PropertyPtr weather = list.Item(QStringLiteral("天候"));
    ASSERT_NE(weather, nullptr);
    EXPECT_FALSE(weather->ExportXML());
    EXPECT_TRUE(weather->Visible());
    EXPECT_EQ(weather->PropertyType(), QStringLiteral("Text"));
    EXPECT_FALSE(weather->Locked());
    EXPECT_FALSE(weather->Essential());
    EXPECT_EQ(weather->length(), 0);
    EXPECT_TRUE(weather->AllowCustomize());

    // A row without caption is skipped.
    EXPECT_EQ(list.Item(QStringLiteral("無名")), nullptr);

    // Every field from its column, trimmed.
    const PropertyPtr amount = list.Item(QStringLiteral("数量"));
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->ExportXML());
    EXPECT_TRUE(amount->Visible());
    EXPECT_EQ(amount->PropertyType(), QStringLiteral("Number"));
    EXPECT_EQ(amount->SelectItems(), QStringLiteral("1;2"));
    EXPECT_EQ(amount->text(), QStringLiteral("3"));
    EXPECT_TRUE(amount->Locked());
    EXPECT_TRUE(amount->Essential());
    EXPECT_EQ(amount->length(), 8);
    EXPECT_EQ(amount->DataType(), QStringLiteral("数値"));
    EXPECT_EQ(amount->Sample(), QStringLiteral("例"));
    EXPECT_FALSE(amount->AllowCustomize());
    EXPECT_EQ(list.count(), 3);
}

// A new photo attribute reaches every photo that lacks it; the others get the new caption and description.
TEST(ItemGrid, TemplateItemsReachThePhotos)
{
    PropertyList albumList;
    auto photos = std::make_shared<PhotoList>();
    photos->setPhotoPropertyList(std::make_shared<PropertyList>());
    attribute(*photos->PhotoPropertyList(), QStringLiteral("工種"), QStringLiteral("工種"));
    PhotoPtr first = photos->Add();
    first->propertyList()->Item(QStringLiteral("工種"))->setValue(QStringLiteral("土工"));
    PhotoPtr second = photos->Add();

    auto albumGrid = grid({{QStringLiteral("工事名"), QString(), QStringLiteral("工事名")}});
    auto photoGrid = grid({{QStringLiteral("工種(新)"), QStringLiteral("説明2"), QStringLiteral("工種")},
                           {QStringLiteral("天候"), QStringLiteral("空"), QString(), QString(), QString(), QString(),
                            QString(), QStringLiteral("晴")}});
    ApplyTemplateItems(&albumList, photos.get(), *albumGrid, *photoGrid);

    EXPECT_NE(albumList.Item(QStringLiteral("工事名")), nullptr);
    for (const PhotoPtr& p : {first, second}) {
        const PropertyPtr kind = p->propertyList()->Item(QStringLiteral("工種"));
        EXPECT_EQ(kind->Caption(), QStringLiteral("工種(新)"));
        EXPECT_EQ(kind->Description(), QStringLiteral("説明2"));
        const PropertyPtr weather = p->propertyList()->Item(QStringLiteral("天候"));
        ASSERT_NE(weather, nullptr);
        EXPECT_EQ(weather->text(), QStringLiteral("晴"));
        EXPECT_NE(weather, photos->PhotoPropertyList()->Item(QStringLiteral("天候"))); // a copy of its own
    }
    EXPECT_EQ(first->propertyList()->Item(QStringLiteral("工種"))->text(), QStringLiteral("土工"));
}

// ---- Print entry ------------------------------------------------------------------------------------------------

TEST(PrintEntry, PhotoAttributesOfferedForPrinting)
{
    auto albumList = std::make_shared<PropertyList>();
    for (const char* k : {"工種", "種別"})
        albumList->Add()->setKey(QString::fromUtf8(k));
    ReportStyle style;
    // None in the layout: the album's.
    EXPECT_EQ(EntryPointRules::PrintPhotoAttributes(style, albumList), albumList);
    // More in the layout than the album has (the template changed): the album's.
    for (const char* k : {"工種", "種別", "細別"})
        style.PhotoPropertyList()->Add()->setKey(QString::fromUtf8(k));
    EXPECT_EQ(EntryPointRules::PrintPhotoAttributes(style, albumList), albumList);
    // Otherwise the layout's, every empty value becoming 1.
    style.PhotoPropertyList()->Remove(QStringLiteral("細別"));
    style.PhotoPropertyList()->Item(QStringLiteral("種別"))->setValue(QStringLiteral("0"));
    const PropertyListPtr chosen = EntryPointRules::PrintPhotoAttributes(style, albumList);
    EXPECT_EQ(chosen, style.PhotoPropertyList());
    EXPECT_EQ(chosen->Item(QStringLiteral("工種"))->text(), QStringLiteral("1"));
    EXPECT_EQ(chosen->Item(QStringLiteral("種別"))->text(), QStringLiteral("0"));
}

TEST(HelpItems, OnlyInstalledFilesAndHttpsAddresses)
{
    testsupport::CleanState state;
    const QString program = state.dir();
    EXPECT_EQ(EntryPointRules::ManualFile(program), QString());
    testsupport::writeFile(program + QStringLiteral("/ovmanual.pdf"), "%PDF");
    EXPECT_EQ(EntryPointRules::ManualFile(program), program + QStringLiteral("/ovmanual.pdf"));
    EXPECT_EQ(EntryPointRules::RemoteSupportPage(program), QString());
    EXPECT_EQ(EntryPointRules::WebSeminarSetting(), QString());

    EXPECT_TRUE(EntryPointRules::WebSeminarAddress(QString()).isEmpty());
    EXPECT_TRUE(EntryPointRules::WebSeminarAddress(QStringLiteral("http://example.com/a.html")).isEmpty());
    EXPECT_TRUE(EntryPointRules::WebSeminarAddress(QStringLiteral("file:///etc/passwd")).isEmpty());
    EXPECT_EQ(EntryPointRules::WebSeminarAddress(QStringLiteral(" https://example.com/manual/a.html ")),
              QUrl(QStringLiteral("https://example.com/manual/a.html")));

    testsupport::writeFile(program + QStringLiteral("/Yoryo/W.xml"), "<a/>");
    EXPECT_EQ(InstalledWorksDefinition(program, QStringLiteral("W.xml")), program + QStringLiteral("/Yoryo/W.xml"));
    for (const char* name : {"", "../Yoryo/W.xml", "Missing.xml", "."})
        EXPECT_EQ(InstalledWorksDefinition(program, QString::fromUtf8(name)), QString()) << name;
}

} // namespace mainwindow_ToolCommandsTest
using namespace mainwindow_ToolCommandsTest;

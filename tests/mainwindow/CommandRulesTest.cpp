// The main window's rules without a screen: key tables, the dispatcher, edition forms, the caption.
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/CommandKeys.h"
#include "mainwindow/MainWindowRules.h"

#include "TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace mainwindow_CommandRulesTest {

// PaneSet values are bit sets that combine with |, so T | S | L below stands for all three panes
// and 0 for none.
constexpr PaneSet T = PaneBit(Pane::TempPhotoFolder);
constexpr PaneSet S = PaneBit(Pane::SortPhotoFolder);
constexpr PaneSet L = PaneBit(Pane::ListPhotoFolder);

// Each key is checked against two pane sets: the panes the dispatcher forwards it to, and the
// panes its menu item forwards it to. The lower-case "editcopy" and the empty key both give 0, so
// the lookup matches keys exactly, case included.
TEST(CommandKeys, ForwardingTable)
{
    struct Case {
        const char* key;
        PaneSet dispatch;
        PaneSet menu;
    };
    const Case cases[] = {
        {"EditPhotoCopy", T | S | L, T | S | L},
        {"EditPhotoPaste", T | S | L, T | S | L},
        {"EditCopy", L, L},
        {"EditPaste", L, L},
        {"EditPhotoInportFile", T | S | L, T | S | L},
        {"EditPhotoExportClipboard", T | L, T | L},
        {"EditDelete", T | S | L, T | S | L},
        {"EditPhotoJoinPhoto", T, T},
        {"EditFolderNew", S, S},
        {"EditFolderInportFile", S, S},
        {"ToolPostwick", S | L, S | L},
        // Only their menu items forward these.
        {"EditRename", 0, T | S | L},
        {"EditFolderCopy", 0, S},
        {"EditFolderPaste", 0, S},
        // Run by the window itself, or nothing at all.
        {"EditSort", 0, 0},
        {"FileNew", 0, 0},
        {"editcopy", 0, 0},
        {"", 0, 0},
    };
    // Both lookups are checked for every case, so a key that only its menu item forwards must
    // still give 0 from DispatchForwardPanes.
    for (const Case& c : cases) {
        EXPECT_EQ(DispatchForwardPanes(QLatin1String(c.key)), c.dispatch) << c.key;
        EXPECT_EQ(MenuForwardPanes(QLatin1String(c.key)), c.menu) << c.key;
    }
}

// MenuItemForKey returns the item name for a key, or an empty string when the key has no item of
// its own. The name is not always "mnu" plus the key: "FileExportXML" gives "mnuFileExportXml" and
// "EditFolderInportFile" gives "mnuEditFolderInport". "fileNew" gives nothing, so the match is
// case-sensitive.
TEST(CommandKeys, MenuItemOfKey)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FileNew", "mnuFileNew"},
        {"FileSaveAs", "mnuFileSaveAs"},
        {"FileExportXML", "mnuFileExportXml"},
        {"EditFolderInportFile", "mnuEditFolderInport"},
        {"FileBatchPrint", "mnuFileBatchPrint"},
        {"ToolCheck", "mnuToolCheck"},
        {"PhotoFolderKeySettei", "mnuPhotoFolderKeySettei"},
        {"EditRename", "mnuEditRename"},
        // Keys without a menu item of their own.
        {"FilePrintDirect", ""},
        {"FilePrintSetting", ""},
        {"FileInportCsv", ""},
        {"TmpVisible", ""},
        {"EditPhotoJoinPhoto", ""},
        {"fileNew", ""},
    };
    for (const auto& [key, item] : cases)
        EXPECT_EQ(MenuItemForKey(QLatin1String(key)), QLatin1String(item)) << key;
    // Every item the table names exists in the menus.
    QStringList keys = AlbumCommandKeys();
    // The keys gathered here are the album commands, the dispatcher's forwarded keys and the
    // menu-only keys. Each one that names an item must find that item in the menu table.
    keys << DispatchForwardKeys() << "FileNew" << "FileOpen" << "FileExit" << "FileInportAlbum" << "FileInportXml"
         << "FileBatchPrint" << "EditRename" << "EditFolderCopy" << "EditFolderPaste";
    for (const QString& key : keys) {
        const QString item = MenuItemForKey(key);
        // Keys without an item return an empty name and are skipped, not looked up.
        if (!item.isEmpty())
            EXPECT_NE(FindMenuItem(item), nullptr) << key.toStdString();
    }
}

// The menu table is read in order, and four rules are checked. Names are unique. A parent is
// listed earlier than its items and has the Submenu route. A Dispatch or Forward route carries a
// key. A Forward key has a non-zero menu pane set.
TEST(CommandKeys, MenuTableIsWellFormed)
{
    QSet<QString> seen;
    for (const MenuItemSpec& s : MainMenuSpec()) {
        // `seen` holds only the names before this entry, so a repeated name is caught on its
        // second appearance.
        EXPECT_FALSE(seen.contains(s.name)) << s.name.toStdString();
        if (!s.parent.isEmpty()) {
            // A menu stands before its items.
            EXPECT_TRUE(seen.contains(s.parent)) << s.name.toStdString();
            EXPECT_EQ(FindMenuItem(s.parent)->route, MenuRoute::Submenu) << s.name.toStdString();
        }
        if (s.route == MenuRoute::Dispatch || s.route == MenuRoute::Forward)
            EXPECT_FALSE(s.key.isEmpty()) << s.name.toStdString();
        if (s.route == MenuRoute::Forward)
            EXPECT_NE(MenuForwardPanes(s.key), 0u) << s.name.toStdString();
        seen.insert(s.name);
    }
}

// ButtonTargetsForKey gives (button index, entry index) pairs for a key, with -1 standing for the
// button itself. For example, FileInportXml maps to {external, 1}: entry 1 in the drop-down of the
// FileInportAlbum button.
TEST(CommandKeys, ButtonTargets)
{
    const auto& bar = MainToolbarSpec();
    // This is a linear search that returns the first button whose key matches, or -1 when none
    // does.
    auto buttonOf = [&bar](const char* key) {
        for (int i = 0; i < bar.size(); ++i) {
            if (bar[i].key == QLatin1String(key))
                return i;
        }
        return -1;
    };
    const int import = buttonOf("EditPhotoInportFile");
    const int external = buttonOf("FileInportAlbum");
    const int print = buttonOf("FilePrintSetting");
    // These asserts check that the three buttons exist before their indices are used to build the
    // expected targets.
    ASSERT_GE(import, 0);
    ASSERT_GE(external, 0);
    ASSERT_GE(print, 0);

    struct Case {
        const char* key;
        QList<ButtonTarget> targets;
    };
    const Case cases[] = {
        // The button of the key, not its entry of the same key.
        {"EditPhotoInportFile", {{import, -1}}},
        {"FileInportAlbum", {{external, -1}}},
        {"FilePrintSetting", {{print, -1}}},
        // Entries of other buttons.
        {"FileInportXml", {{external, 1}}},
        {"FileInportMail", {{external, 2}}},
        {"FilePrintDirect", {{print, 1}}},
        {"FilePrintAlbum", {{print, 2}}},
        {"FilePrintPhoto", {{print, 3}}},
        {"FileNew", {{buttonOf("FileNew"), -1}}},
        // The image key of the print button is no key.
        {"FilePrint", {}},
        {"NoSuchKey", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonTargetsForKey(bar, QLatin1String(c.key)), c.targets) << c.key;

    // An entry of a button before the key's own button is reached, and the walk stops at the key's button.
    const QList<ToolButtonSpec> made = {
        {"a", "A", "", "", "", {{"b", "B"}}},
        {"b", "B", "", "", "", {{"b", "B"}}},
        {"c", "C", "", "", "", {{"b", "B"}}},
    };
    // With key "B", button 0 does not carry B but its entry 0 does, which gives {0, 0}. Button 1
    // carries B, which gives {1, -1}, and the walk stops there. So the entry of button 2 is never
    // listed.
    EXPECT_EQ(ButtonTargetsForKey(made, "B"), (QList<ButtonTarget>{{0, 0}, {1, -1}}));
}

// With no album open, every album command state is off. With one open, there are exactly 11 states
// and all of them are on.
TEST(CommandKeys, AlbumCommands)
{
    for (const auto& [key, on] : AlbumCommandStates(false))
        EXPECT_FALSE(on) << key.toStdString();
    // The print keys too: they need no printer queue.
    const auto open = AlbumCommandStates(true);
    ASSERT_EQ(open.size(), 11);
    for (const auto& [key, on] : open)
        EXPECT_TRUE(on) << key.toStdString();
}

// A dispatcher with three recording panes.
class Dispatching : public ::testing::Test {
protected:
    // Each test gets a new dispatcher, wired in SetUp to three panes that record what they
    // receive.
    CommandDispatcher d;
    QStringList received; // "pane:key"
    // Any "pane:key" added here makes that pane answer that it does not carry the key out. This
    // lets a test refuse a key pane by pane.
    QStringList notCarriedOut; // "pane:key" a pane says it does not carry out
    // This counts calls of the hook the dispatcher runs before each command.
    int before = 0;
    void SetUp() override
    {
        // Each pane gets two callbacks: one that records the key it is sent, and one that answers
        // whether it carries that key out.
        for (Pane p : {Pane::TempPhotoFolder, Pane::SortPhotoFolder, Pane::ListPhotoFolder})
            d.setPaneCommand(
                p, [this, p](const QString& key) { received << PaneName(p) + ":" + key; },
                [this, p](const QString& key) { return !notCarriedOut.contains(PaneName(p) + ":" + key); });
        d.installForwarding();
        d.setBeforeEachCommand([this](const QString&) { ++before; });
    }
};

// dispatch forwards a key only when the active pane is in that key's dispatch set. For example,
// EditCopy with SortPhotoFolder active reaches nothing, because its set is L only. EditRename has
// a dispatch set of 0, so dispatching it never reaches a pane.
TEST_F(Dispatching, EditKeysGoToTheActivePaneOnly)
{
    struct Case {
        Pane active;
        const char* key;
        const char* expected; // empty: nothing reaches any pane
    };
    const Case cases[] = {
        {Pane::ListPhotoFolder, "EditCopy", "ListPhotoFolder:EditCopy"},
        {Pane::SortPhotoFolder, "EditCopy", ""},
        {Pane::TempPhotoFolder, "EditPaste", ""},
        {Pane::SortPhotoFolder, "EditDelete", "SortPhotoFolder:EditDelete"},
        {Pane::TempPhotoFolder, "EditPhotoJoinPhoto", "TempPhotoFolder:EditPhotoJoinPhoto"},
        {Pane::ListPhotoFolder, "EditPhotoJoinPhoto", ""},
        {Pane::SortPhotoFolder, "EditPhotoExportClipboard", ""},
        {Pane::TempPhotoFolder, "ToolPostwick", ""},
        {Pane::ListPhotoFolder, "ToolPostwick", "ListPhotoFolder:ToolPostwick"},
        // Forwarded only by the menu item, not by the dispatcher.
        {Pane::ListPhotoFolder, "EditRename", ""},
    };
    for (const Case& c : cases) {
        received.clear();
        d.setActivePane(c.active);
        d.dispatch(QLatin1String(c.key));
        // Only the first character is tested: an empty expected string means no pane may receive
        // anything.
        const QStringList expected = *c.expected ? QStringList{QLatin1String(c.expected)} : QStringList{};
        EXPECT_EQ(received, expected) << c.key << " with " << PaneName(c.active).toStdString();
    }
}

// A forwarded key is there only while the active pane carries it out: a pane whose command is not built is never
// sent the key, and the key's items follow the pane that has the focus.
TEST_F(Dispatching, ForwardedKeysFollowWhatTheActivePaneCarriesOut)
{
    // The two panes other than SortPhotoFolder refuse EditDelete. So only SortPhotoFolder should
    // get it.
    notCarriedOut << "ListPhotoFolder:EditDelete"
                  << "TempPhotoFolder:EditDelete";
    d.setActivePane(Pane::SortPhotoFolder);
    EXPECT_TRUE(d.isAvailable("EditDelete"));
    EXPECT_TRUE(d.dispatch("EditDelete"));
    d.setActivePane(Pane::ListPhotoFolder);
    EXPECT_FALSE(d.isAvailable("EditDelete"));
    EXPECT_FALSE(d.dispatch("EditDelete"));
    // The menu path also refuses once the active pane answers no, even though ListPhotoFolder is
    // in EditDelete's menu set.
    EXPECT_FALSE(d.forwardToActivePane("EditDelete", MenuForwardPanes("EditDelete")));
    // A key the active pane does not take at all.
    EXPECT_FALSE(d.isAvailable("EditFolderNew"));
    // EditFolderNew's menu set is S only, so with ListPhotoFolder active it cannot be forwarded at
    // all.
    EXPECT_FALSE(d.canForward("EditFolderNew", MenuForwardPanes("EditFolderNew")));
    EXPECT_EQ(received, QStringList{"SortPhotoFolder:EditDelete"});

    // A pane without the answer carries out nothing.
    d.setPaneCommand(Pane::SortPhotoFolder, [this](const QString& key) { received << key; }, {});
    d.setActivePane(Pane::SortPhotoFolder);
    EXPECT_FALSE(d.isAvailable("EditDelete"));
}

TEST_F(Dispatching, NothingIsForwardedBeforeAPaneHadTheFocus)
{
    // No setActivePane has been called, so there is no pane to forward to and dispatch returns
    // false.
    EXPECT_FALSE(d.dispatch("EditDelete"));
    EXPECT_TRUE(received.isEmpty());
}

// forwardToActivePane does not run the hook set by setBeforeEachCommand, so `before` stays 0.
// EditFolderCopy fails here because its menu set holds only SortPhotoFolder.
TEST_F(Dispatching, MenuForwardingSkipsThePreStep)
{
    d.setActivePane(Pane::ListPhotoFolder);
    EXPECT_TRUE(d.forwardToActivePane("EditRename", MenuForwardPanes("EditRename")));
    EXPECT_FALSE(d.forwardToActivePane("EditFolderCopy", MenuForwardPanes("EditFolderCopy")));
    EXPECT_EQ(received, QStringList{"ListPhotoFolder:EditRename"});
    EXPECT_EQ(before, 0);
}

TEST_F(Dispatching, UnknownKeysAreHarmlessButStillRunThePreStep)
{
    d.setActivePane(Pane::ListPhotoFolder);
    for (const char* key : {"FilePrint", "NoSuchKey", "", "editcopy"}) {
        EXPECT_FALSE(d.dispatch(QLatin1String(key))) << key;
        EXPECT_FALSE(d.isAvailable(QLatin1String(key))) << key;
    }
    EXPECT_TRUE(received.isEmpty());
    // The hook ran once for each of the four keys, so it runs before the key is judged, even for
    // keys that lead nowhere.
    EXPECT_EQ(before, 4);
}

TEST_F(Dispatching, ActionsRunAndCanBeTakenAway)
{
    int runs = 0;
    // setAction binds a key to work run by the dispatcher itself. Passing an empty function takes
    // that work away again.
    d.setAction("FileSave", [&runs] { ++runs; });
    EXPECT_TRUE(d.isAvailable("FileSave"));
    EXPECT_TRUE(d.dispatch("FileSave"));
    EXPECT_EQ(runs, 1);
    d.setAction("FileSave", {});
    EXPECT_FALSE(d.isAvailable("FileSave"));
    EXPECT_FALSE(d.dispatch("FileSave"));
    EXPECT_EQ(runs, 1);
    // An action given to a forwarded key runs instead of the forward.
    d.setActivePane(Pane::ListPhotoFolder);
    // The action on the forwarded key EditCopy wins over forwarding: runs becomes 2 and no pane
    // receives anything.
    d.setAction("EditCopy", [&runs] { ++runs; });
    d.dispatch("EditCopy");
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(Dispatching, AnActionMayReplaceItsOwnEntry)
{
    int runs = 0;
    // The action clears its own entry while it is running. The first dispatch still succeeds, and
    // the second finds nothing, so runs stays at 1.
    d.setAction("FileNew", [this, &runs] {
        ++runs;
        d.setAction("FileNew", {});
    });
    EXPECT_TRUE(d.dispatch("FileNew"));
    EXPECT_FALSE(d.dispatch("FileNew"));
    EXPECT_EQ(runs, 1);
}

TEST(Panes, Names)
{
    // PaneName and PaneFromName round-trip for each pane. Lookup by name is exact, so a different
    // case or an empty name gives no value.
    for (Pane p : {Pane::TempPhotoFolder, Pane::SortPhotoFolder, Pane::ListPhotoFolder})
        EXPECT_EQ(PaneFromName(PaneName(p)), p);
    EXPECT_FALSE(PaneFromName("tempPhotoFolder").has_value());
    EXPECT_FALSE(PaneFromName("").has_value());
}

TEST(EditionForms, Table)
{
    // EditionFormFor takes an album kind and an edition code. "工事" and "設計" give the same form,
    // and the code 0 or 11 does not change the works form.
    const auto works = EditionFormFor(QStringLiteral("工事"), "0");
    ASSERT_TRUE(works);
    EXPECT_EQ(EditionFormFor(QStringLiteral("設計"), "0"), works);
    EXPECT_EQ(EditionFormFor(QStringLiteral("工事"), "11"), works);
    EXPECT_EQ(works->propEditCaption, QStringLiteral("工事情報入力..."));
    EXPECT_EQ(works->propEditTooltip, QStringLiteral("工事情報の入力をします"));
    EXPECT_TRUE(works->inportXmlVisible && works->inportCsvVisible && works->exportVisible);
    EXPECT_EQ(works->exportXmlVisible, true);
    EXPECT_EQ(works->exportCsvVisible, true);
    EXPECT_EQ(works->exportCsvEnabled, true);
    EXPECT_TRUE(works->makeVisible);
    EXPECT_TRUE(works->toolCheckVisible && works->checkExportButtonsVisible && works->inportXmlEntryVisible);
    EXPECT_FALSE(works->receiveMailVisible);
    EXPECT_FALSE(works->toolPropertyEditVisible);

    // "一般" with code "12" gives a customer form with its own captions, and shows the mail receipt
    // item.
    const auto customer = EditionFormFor(QStringLiteral("一般"), "12");
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->propEditCaption, QStringLiteral("ｱﾙﾊﾞﾑ情報入力..."));
    EXPECT_EQ(customer->propEditTooltip, QStringLiteral("ｱﾙﾊﾞﾑ情報の入力をします"));
    EXPECT_FALSE(customer->inportXmlVisible);
    EXPECT_TRUE(customer->inportCsvVisible);
    EXPECT_TRUE(customer->exportVisible);
    EXPECT_EQ(customer->exportXmlVisible, false);
    EXPECT_EQ(customer->exportCsvVisible, true);
    EXPECT_EQ(customer->exportCsvEnabled, false);
    EXPECT_EQ(customer->makeVisible, false);
    EXPECT_FALSE(customer->toolCheckVisible || customer->checkExportButtonsVisible || customer->inportXmlEntryVisible);
    EXPECT_TRUE(customer->receiveMailVisible);

    // "一般" with code "0", "2" or "" gives the general form, which hides the import, export, make
    // and check items.
    for (const char* code : {"0", "2", ""}) {
        const auto general = EditionFormFor(QStringLiteral("一般"), QLatin1String(code));
        ASSERT_TRUE(general) << code;
        EXPECT_FALSE(general->inportXmlVisible || general->inportCsvVisible || general->exportVisible) << code;
        // The export menu is hidden, its items stay as they are.
        EXPECT_FALSE(general->exportXmlVisible || general->exportCsvVisible || general->exportCsvEnabled) << code;
        EXPECT_EQ(general->makeVisible, false) << code;
        EXPECT_FALSE(general->receiveMailVisible) << code;
        EXPECT_FALSE(general->toolCheckVisible || general->checkExportButtonsVisible) << code;
    }

    // Any other kind string gives no form. This includes an inner or trailing space and an English
    // word, so the kind must match exactly.
    for (const char* other : {"", "工 事", "general", "一般 "})
        EXPECT_FALSE(EditionFormFor(QString::fromUtf8(other), "0").has_value()) << other;
}

// The question of a way out in the middle of an operation: the operation as its progress window names it, then what
// its stop leads to.
TEST(WorkStopQuestion, Texts)
{
    struct Case {
        const char* operation;
        WorkStopThen then;
        const char* expected;
    };
    // A non-blank operation is quoted in 「」 and followed by what stopping leads to. With
    // CloseAlbum, the album file name is added. A blank or all-space operation falls back to a
    // generic text. GoOn adds no closing or ending clause.
    const Case cases[] = {
        {"写真ファイル取得中   461/558", WorkStopThen::CloseAlbum,
         "「写真ファイル取得中   461/558」の途中です。\r中止して、現在編集中の[ 現場.qma ] を閉じてもいいですか？"},
        {"写真を登録中です", WorkStopThen::EndProgram,
         "「写真を登録中です」の途中です。\r中止して終了してもいいですか？"},
        {"", WorkStopThen::GoOn, "処理の途中です。\r中止してもよろしいですか？"},
        {"  ", WorkStopThen::EndProgram, "処理の途中です。\r中止して終了してもいいですか？"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkStopQuestionText(QString::fromUtf8(c.operation), c.then, QStringLiteral("現場.qma")),
                  QString::fromUtf8(c.expected))
            << c.operation;
}

TEST(Caption, Cases)
{
    // The base parts give "title V version 【アルバム名】 name -  template", with two spaces after the
    // dash.
    CaptionParts base;
    base.title = QStringLiteral("現場写真");
    base.version = "16.0.1";
    base.editionCode = "0";
    base.albumTitleName = QStringLiteral("橋梁");
    base.templateName = QStringLiteral("雛形");

    struct Case {
        std::function<void(CaptionParts&)> change;
        QString expected;
    };
    // A standard name replaces the template name. albumOpenMode 2 changes the label to 【テンプレート名】.
    // Edition 11 with an album open shows workNameOrg and adds （発注者側）. Edition 12 adds （請負者側） but
    // keeps the album name in these cases. Edition 2 ignores the work name.
    const Case cases[] = {
        {[](CaptionParts&) {}, QStringLiteral("現場写真 V16.0.1 【アルバム名】橋梁 -  雛形")},
        {[](CaptionParts& p) { p.standardName = QStringLiteral("国交省"); },
         QStringLiteral("現場写真 V16.0.1 【アルバム名】橋梁 -  国交省")},
        {[](CaptionParts& p) { p.albumOpenMode = 2; },
         QStringLiteral("現場写真 V16.0.1 【テンプレート名】橋梁 -  雛形")},
        // The customer edition names the works once an album is open.
        {[](CaptionParts& p) {
             p.editionCode = "11";
             p.albumOpen = true;
             p.workNameOrg = QStringLiteral("鉄塔");
         },
         QStringLiteral("現場写真 V16.0.1 鉄塔 -  雛形（発注者側）")},
        {[](CaptionParts& p) {
             p.editionCode = "12";
             p.workNameOrg = QStringLiteral("鉄塔");
         },
         QStringLiteral("現場写真 V16.0.1 【アルバム名】橋梁 -  雛形（請負者側）")},
        {[](CaptionParts& p) {
             p.editionCode = "2";
             p.albumOpen = true;
             p.workNameOrg = QStringLiteral("鉄塔");
         },
         QStringLiteral("現場写真 V16.0.1 【アルバム名】橋梁 -  雛形")},
        // No album open and none named (before the first, after a failed open): the program's name alone, whatever
        // standard or edition is chosen.
        {[](CaptionParts& p) {
             // An empty album title name leaves only the program name and version, whatever the
             // other parts say.
             p.albumTitleName.clear();
             p.standardName = QStringLiteral("国交省");
         },
         QStringLiteral("現場写真 V16.0.1")},
        {[](CaptionParts& p) {
             p.albumTitleName.clear();
             p.editionCode = "12";
             p.albumOpenMode = 2;
         },
         QStringLiteral("現場写真 V16.0.1")},
    };
    for (const Case& c : cases) {
        // Each case works on a copy of base, so one case's changes never carry over into the next.
        CaptionParts p = base;
        c.change(p);
        EXPECT_EQ(MainWindowCaption(p), c.expected);
    }
}

TEST(UnsortedBox, Setting)
{
    // Only exactly "1" hides the unsorted box. A leading space, "2", "True" or an empty value all
    // leave it shown.
    EXPECT_TRUE(UnsortedBoxHiddenBySetting("1"));
    for (const char* v : {"0", "", " 1", "2", "True"})
        EXPECT_FALSE(UnsortedBoxHiddenBySetting(QLatin1String(v))) << v;
    // The written setting is the inverse of the flag: true is stored as "0", which reads back as
    // not hidden. The tooltip for true is the one offering to hide the box.
    EXPECT_EQ(UnsortedBoxSetting(true), "0");
    EXPECT_EQ(UnsortedBoxSetting(false), "1");
    EXPECT_EQ(TmpVisibleTooltip(true), QStringLiteral("未整理箱を非表示にします"));
    EXPECT_EQ(TmpVisibleTooltip(false), QStringLiteral("未整理箱を表示します"));
}

TEST(CsvFolder, CurrentFolderOfTheTree)
{
    // An empty folder name and the unsorted box itself give no CSV target. Any other path is
    // returned as given, including a subfolder under 未整理箱.
    EXPECT_FALSE(CsvTargetFolder("").has_value());
    EXPECT_FALSE(CsvTargetFolder(QStringLiteral("未整理箱")).has_value());
    EXPECT_EQ(CsvTargetFolder(QStringLiteral("写真\\着手前")), QStringLiteral("写真\\着手前"));
    EXPECT_EQ(CsvTargetFolder(QStringLiteral("未整理箱\\a")), QStringLiteral("未整理箱\\a"));
}

} // namespace mainwindow_CommandRulesTest
using namespace mainwindow_CommandRulesTest;

// No command that does nothing. With an album open, every enabled menu item, sub-menu, toolbar button and drop-down
// entry of the main window, and every enabled item and button of the folder tree, is clicked with a probe in place
// of the work: each click must reach work that is there (the probe sees it and keeps it from being done), and a menu
// is enabled only while one of its shown entries is. Each part of the program that enables a command keeps this
// test passing by giving the command its work.
#include "album/FolderList.h"
#include "check/DataCheckEntry.h"
#include "check/frm_Check.h"
#include "common/CommandTrace.h"
#include "mainwindow/CommandKeys.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"

#include "AlbumLifecycleFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace mainwindow_CommandGuardTest {

class CommandGuard : public AlbumLifecycle {
protected:
    QStringList reached; // "table:command" the last click reached
    QStringList clicked; // every item clicked, for the check that the walk is not empty

    // A new album through the start-up; its first user folder (the album starts with the top folders of its
    // standard's tree master).
    QString openAlbum(const QString& name)
    {
        menuSteps << newAlbum(dir + QLatin1Char('/') + name);
        EXPECT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        EXPECT_TRUE(window->isAlbumOpen());
        for (const FolderListPtr& f : *window->ocxSortPhotoFolder()->folderList()) {
            if (f->FolderType() == FolderType::User)
                return f->key();
        }
        return QString();
    }

    // From now on the work of a command is not done: the probe only notes it.
    void installProbe()
    {
        CommandTrace::setProbe([this](const QString& table, const QString& command) {
            reached << table + QLatin1Char(':') + command;
            return false;
        });
    }

    void TearDown() override
    {
        CommandTrace::setProbe({});
        AlbumLifecycle::TearDown();
    }

    static bool shown(const QAction* a) { return a->isVisible() && !a->isSeparator(); }

    // Clicks `a` and checks that exactly one command's work was reached.
    void click(QAction* a, const QString& where, const std::function<void()>& after = {})
    {
        reached.clear();
        const bool checked = a->isChecked();
        a->trigger();
        if (after)
            after();
        a->setChecked(checked); // a check item toggles on the click: put it back
        clicked << where;
        EXPECT_EQ(reached.size(), 1) << "no work behind " << where.toStdString() << " ("
                                     << reached.join(' ').toStdString() << ")";
    }

    // A menu: every enabled entry reaches work, every enabled sub-menu has an enabled entry.
    void walkMenu(QMenu* menu, const QString& where)
    {
        bool entry = false;
        for (QAction* a : menu->actions()) {
            if (!shown(a) || !a->isEnabled())
                continue;
            entry = true;
            const QString name = where + QLatin1Char('>') + (a->objectName().isEmpty() ? a->text() : a->objectName());
            if (a->menu())
                walkMenu(a->menu(), name);
            else
                click(a, name);
        }
        EXPECT_TRUE(entry) << "the menu " << where.toStdString() << " is enabled without an entry to choose";
    }

    void walkMainWindow(const QString& pane)
    {
        for (QAction* top : window->menuBar()->actions()) {
            if (shown(top) && top->isEnabled())
                walkMenu(top->menu(), pane + QLatin1Char(' ') + top->objectName());
        }
        QToolBar* bar = window->ocxToolbarWizard();
        for (QAction* button : bar->actions()) {
            if (!shown(button) || !button->isEnabled())
                continue;
            const QString name = pane + QStringLiteral(" toolbar ") + button->objectName();
            auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(button));
            ASSERT_NE(tb, nullptr);
            if (tb->popupMode() != QToolButton::InstantPopup)
                click(button, name);
            if (tb->menu())
                walkMenu(tb->menu(), name);
        }
    }

    void walkTree(const QString& state)
    {
        SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
        QMenu* menu = tree->contextMenu();
        for (QAction* a : menu->actions()) {
            if (!shown(a) || !a->isEnabled())
                continue;
            const QString name = state + QStringLiteral(" tree>") + a->objectName();
            if (a->menu())
                walkMenu(a->menu(), name);
            else // the print item runs its command once the menu has closed
                click(a, name, [tree] { tree->runPendingPopupCommand(); });
        }
        for (QAction* button : tree->findChild<QToolBar*>(QStringLiteral("ocxToolbar"))->actions()) {
            if (shown(button) && button->isEnabled())
                click(button, state + QStringLiteral(" tree toolbar ") + button->objectName());
        }
    }
};

TEST_F(CommandGuard, EveryEnabledCommandReachesItsWork)
{
    const QString user = openAlbum(QStringLiteral("guard.qma"));
    ASSERT_FALSE(user.isEmpty());
    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    const int folders = tree->folderList()->ChildsCount();
    installProbe();

    for (Pane pane : {Pane::TempPhotoFolder, Pane::SortPhotoFolder, Pane::ListPhotoFolder}) {
        window->setActivePane(pane);
        // A folder selected in the tree, then nothing selected (a click on empty space).
        tree->changeCurrentFolder(user);
        walkMainWindow(PaneName(pane) + QStringLiteral(" folder"));
        walkTree(PaneName(pane) + QStringLiteral(" folder"));
        tree->changeCurrentFolder(QStringLiteral("未整理箱"));
        walkTree(PaneName(pane) + QStringLiteral(" unsorted"));
        tree->SetCommandState(false);
        walkMainWindow(PaneName(pane) + QStringLiteral(" none"));
        walkTree(PaneName(pane) + QStringLiteral(" none"));
    }
    // The walk saw the commands that are there with an album open.
    for (const char* where : {"SortPhotoFolder folder mnuFile>mnuFileNew", "TempPhotoFolder none toolbar FileSave",
                              "SortPhotoFolder folder toolbar EditDelete", "SortPhotoFolder folder tree>mnuEditRename",
                              "ListPhotoFolder folder mnuTool>mnuToolCheck", "TempPhotoFolder folder tree>mnuCheck",
                              "TempPhotoFolder folder toolbar ToolCheck", "SortPhotoFolder folder mnuSetting>mnuPhotoAuto",
                              "SortPhotoFolder folder toolbar FilePrintSetting",
                              "SortPhotoFolder folder mnuFile>mnuFilePrintD>mnuFilePrintDirect"})
        EXPECT_TRUE(clicked.contains(QLatin1String(where))) << where;
    // Nothing was done: the album is open with the folders it had.
    EXPECT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(tree->folderList()->ChildsCount(), folders);
    EXPECT_NE(tree->getFolderList(user), nullptr);
}

// The album commands whose windows are there follow the album; the edit keys follow the pane that carries them out.
TEST_F(CommandGuard, AlbumCommandsFollowTheAlbum)
{
    const QString user = openAlbum(QStringLiteral("follow.qma"));
    for (const char* key : {"FileSave", "ToolCheck", "EditSort", "FileExportXML", "FilePrintSetting", "FilePropEdit", "FileInportAlbum"})
        EXPECT_TRUE(window->toolButton(QLatin1String(key))->isEnabled()) << key;
    // The imports into the album, in the drop-down of the import button (its face's own entry is reached through the
    // face, which follows the album above).
    for (const char* entry : {"FileInportXml", "FileInportMail"})
        EXPECT_TRUE(window->toolEntry(QStringLiteral("FileInportAlbum"), QLatin1String(entry))->isEnabled()) << entry;
    for (const char* name : {"mnuToolCheck", "mnuFileExportXml", "mnuFileBatchPrint", "mnuPhotoAuto", "mnuUpdate",
                             "mnuToolPrintDigest", "mnuToolFolderEdit", "mnuToolPropertyMail"})
        EXPECT_TRUE(window->menuItem(QLatin1String(name))->isEnabled()) << name;
    // The customer edition's mail items (a hidden item is disabled too): shown as that edition shows them, they
    // follow the album as well.
    const char* const customerMail[] = {"mnuMisousin", "mnuToolReceiveMail"};
    for (const char* name : customerMail) {
        window->menuItem(QLatin1String(name))->setVisible(true);
        EXPECT_TRUE(window->menuItem(QLatin1String(name))->isEnabled()) << name;
    }

    window->setActivePane(Pane::SortPhotoFolder);
    window->ocxSortPhotoFolder()->changeCurrentFolder(user);
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuEditFolderNew"))->isEnabled());
    window->setActivePane(Pane::ListPhotoFolder);
    EXPECT_FALSE(window->menuItem(QStringLiteral("mnuEditFolderNew"))->isEnabled());

    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    for (const char* key : {"FileSave", "ToolCheck", "EditSort", "FileExportXML", "FilePrintSetting", "FilePropEdit", "FileInportAlbum"})
        EXPECT_FALSE(window->toolButton(QLatin1String(key))->isEnabled()) << key;
    for (const char* entry : {"FileInportXml", "FileInportMail"})
        EXPECT_FALSE(window->toolEntry(QStringLiteral("FileInportAlbum"), QLatin1String(entry))->isEnabled()) << entry;
    for (const char* name : {"mnuToolCheck", "mnuFileExportXml", "mnuFileBatchPrint", "mnuToolPrintDigest",
                             "mnuToolPropertyMail"})
        EXPECT_FALSE(window->menuItem(QLatin1String(name))->isEnabled()) << name;
    for (const char* name : customerMail) {
        window->menuItem(QLatin1String(name))->setVisible(true);
        EXPECT_FALSE(window->menuItem(QLatin1String(name))->isEnabled()) << name;
    }
}

// The items that depend on the kind of album follow the album open now, whatever was open before: one run makes a
// general album, a works album, a general and a works album again, each through "作成" and the start menu. With a
// works album "作成" offers "納品イメージ作成" and "ラベル印刷" (each reaches its work), the check, the delivery data
// and the template save are there; with a general album they are not.
TEST_F(CommandGuard, KindItemsFollowTheAlbumOpenNow)
{
    OtherWindows windows = DefaultOtherWindows();
    windows.newAlbumTemplate = [](Album&, QWidget*) { return QString(); }; // the item editor closed without a choice
    window->setOtherWindows(windows);
    struct Made {
        const char* file;
        bool works;
    };
    const Made albums[] = {{"一般一.qmb", false}, {"工事一.qma", true}, {"一般二.qmb", false}, {"工事二.qma", true}};
    bool first = true;
    for (const Made& made : albums) {
        SCOPED_TRACE(made.file);
        const QString site = dir + QLatin1Char('/') + QString::fromUtf8(made.file);
        window->setStartMenuRunner(made.works ? worksAlbumMenu(site) : generalAlbumMenu(site));
        seam.clear();
        if (std::exchange(first, false)) {
            ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        } else {
            seam.answer(MsgResult::Yes); // the album before closes
            window->toolButton(QStringLiteral("FileNew"))->trigger();
        }
        ASSERT_TRUE(window->isAlbumOpen());
        ASSERT_EQ(session().albumFilePath(), site);
        ASSERT_EQ(session().isGeneralAlbum(), !made.works);

        const bool w = made.works;
        // An item is offered when it and the menus it lies in are shown and enabled.
        const auto offered = [this](const char* name, const char* menu) {
            const QAction* item = window->menuItem(QLatin1String(name));
            const QAction* in = menu ? window->menuItem(QLatin1String(menu)) : nullptr;
            return item->isVisible() && item->isEnabled() && (!in || (in->isVisible() && in->isEnabled()));
        };
        const std::pair<const char*, const char*> items[] = {{"mnuMake", nullptr},
                                                             {"mnuImage", "mnuMake"},
                                                             {"mnuLabel", "mnuMake"},
                                                             {"mnuFileInportXml", nullptr},
                                                             {"mnuFileExportXml", "mnuFileExport"},
                                                             {"mnuToolCheck", nullptr},
                                                             {"mnuFileTemplate", nullptr}};
        for (const auto& [name, menu] : items)
            EXPECT_EQ(offered(name, menu), w) << name;
        EXPECT_EQ(window->toolButton(QStringLiteral("ToolCheck"))->isVisible(), w);
        EXPECT_EQ(window->toolButton(QStringLiteral("FileExportXML"))->isVisible(), w);
        EXPECT_EQ(window->toolEntry(QStringLiteral("FileInportAlbum"), QStringLiteral("FileInportXml"))->isVisible(),
                  w);
        EXPECT_EQ(window->menuItem(QStringLiteral("mnuFilePropEdit"))->text(),
                  w ? QStringLiteral("工事情報入力...") : QStringLiteral("ｱﾙﾊﾞﾑ情報入力..."));
        if (w) {
            installProbe();
            reached.clear();
            window->menuItem(QStringLiteral("mnuImage"))->trigger();
            window->menuItem(QStringLiteral("mnuLabel"))->trigger();
            CommandTrace::setProbe({});
            EXPECT_EQ(reached, (QStringList{QStringLiteral("AlbumUI:mnuImage"), QStringLiteral("AlbumUI:mnuLabel")}));
        }
    }
}

// The settings menu shows the intake's switches: the shooting date taken by default, the blackboard search not.
TEST_F(CommandGuard, SwitchItemsShowTheIntakesSwitches)
{
    openAlbum(QStringLiteral("switches.qma"));
    PhotoListManager* intake = window->photoListManager();
    EXPECT_TRUE(intake->GetDate());
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuFileTwainDate"))->isChecked());
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuFileBoard"))->isVisible());
    EXPECT_EQ(window->menuItem(QStringLiteral("mnuFileBoard"))->isChecked(), intake->GetBoard());
}

// The data check is there: from the menu for the whole album, from the tree's context menu for one folder (after its
// print data were collected); closing the album closes it.
TEST_F(CommandGuard, TheCheckWindowOpensForTheAlbumAndForAFolder)
{
    const QString user = openAlbum(QStringLiteral("check.qma"));
    window->menuItem(QStringLiteral("mnuToolCheck"))->trigger();
    frm_Check* check = DataCheckEntry::OpenCheckWindow();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isVisible());
    EXPECT_EQ(check->txtkey->text(), QString());

    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    tree->changeCurrentFolder(user);
    tree->menuItem(QStringLiteral("mnuCheck"))->trigger();
    EXPECT_EQ(DataCheckEntry::OpenCheckWindow(), check); // one check window at a time
    EXPECT_EQ(check->txtkey->text(), user);
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();

    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    QCoreApplication::processEvents();
    EXPECT_EQ(DataCheckEntry::OpenCheckWindow(), nullptr);
}

} // namespace mainwindow_CommandGuardTest
using namespace mainwindow_CommandGuardTest;

// The real main window, offscreen: its layout per edition, the dispatcher's routing through menus and toolbar,
// enabling in step with the panes, commands not there yet, the unsorted-box switch and closing.
#include "mainwindow/AlbumUI.h"
#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/OrvaneIni.h"
#include "common/Twips.h"
#include "mainwindow/CommandKeys.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "mainwindow/frm_Backup.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"
#include "ui/PhotoViewer.h"
#include "ui/PhotoWindow.h"

#include "EnvVar.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace mainwindow_AlbumUITest {

class MainWindow : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    std::unique_ptr<AlbumUI> w;
    QStringList received; // "pane:key" reaching the panes' doCommand

    void SetUp() override
    {
        platform::setProgramFolder(state.dir() + "/prog");
    }

    void open()
    {
        w = std::make_unique<AlbumUI>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Stand-in panes that take every key they are sent.
        for (Pane p : {Pane::TempPhotoFolder, Pane::SortPhotoFolder, Pane::ListPhotoFolder})
            w->dispatcher().setPaneCommand(
                p, [this, p](const QString& key) { received << PaneName(p) + ":" + key; },
                [](const QString&) { return true; });
        w->refreshCommandAvailability();
    }

    QAction* item(const char* name) const
    {
        QAction* a = w->menuItem(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    QAction* button(const char* key) const
    {
        QAction* a = w->toolButton(QLatin1String(key));
        EXPECT_NE(a, nullptr) << key;
        return a;
    }

    // Gives a pane's inner view the focus, as a click would.
    void focusPane(QWidget* pane)
    {
        QApplication::setActiveWindow(w.get());
        QWidget* view = nullptr;
        for (QWidget* c : pane->findChildren<QWidget*>()) {
            if ((c->focusPolicy() & Qt::ClickFocus) && c->isVisible()) {
                view = c;
                break;
            }
        }
        ASSERT_NE(view, nullptr);
        view->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
};

TEST_F(MainWindow, MenusToolbarAndPanes)
{
    open();
    QStringList menus;
    for (QAction* a : w->menuBar()->actions())
        menus << a->objectName();
    EXPECT_EQ(menus, (QStringList{"mnuFile", "mnuEdit", "mnuMake", "mnuSetting", "mnuTool", "mnuHelp"}));
    EXPECT_EQ(item("mnuFile")->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(item("mnuFileNew")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(item("mnuFileExit")->text(), QStringLiteral("Orvane の終了(&X)"));

    // The file menu in order, separators included.
    QStringList file;
    for (QAction* a : w->menu("mnuFile")->actions())
        file << (a->isSeparator() ? (a->isVisible() ? "-" : "(-)") : a->objectName());
    EXPECT_EQ(file, (QStringList{"mnuFileNew", "mnuFileOpen", "-", "mnuFileSave", "mnuFileSaveAs", "mnuFileTemplate", "-",
                                 "mnuFileInport", "mnuFileExport", "mnuCSVFolder", "-", "mnuFilePropEdit", "(-)",
                                 "mnuFileBackUp", "(-)", "mnuFilePrintSetting", "mnuFilePrintD", "mnuFileBatchPrint",
                                 "-", "mnuFileExit"}));
    // Hidden at design time.
    for (const char* hidden : {"mnuFileSave", "mnuFilePropEdit", "mnuFileInportMdb", "mnuFileExportMdb", "mnuLabel",
                               "mnuMisousin"})
        EXPECT_FALSE(item(hidden)->isVisible()) << hidden;
    EXPECT_FALSE(item("mnuFileInportMdb")->isEnabled());
    // Shown at load; the help items need their files in the program folder.
    EXPECT_TRUE(item("mnuFileBoard")->isVisible());
    EXPECT_FALSE(item("mnuRemoteSupport")->isVisible());
    EXPECT_FALSE(item("mnuRevision")->isVisible());
    EXPECT_TRUE(item("mnuFileTwainDate")->isChecked());
    EXPECT_TRUE(item("mnuAutoCompONOFF_0")->isChecked());
    EXPECT_FALSE(item("mnuAutoCompONOFF_1")->isChecked());

    QStringList keys;
    for (QAction* a : w->ocxToolbarWizard()->actions()) {
        if (!a->isSeparator())
            keys << a->objectName();
    }
    EXPECT_EQ(keys, (QStringList{"FileNew", "FileOpen", "FileSave", "EditPhotoInportFile", "FileInportAlbum",
                                 "EditPhotoJoinPhoto", "EditPhotoExportClipboard", "EditDelete", "EditPhotoCopy",
                                 "EditPhotoPaste", "FilePropEdit", "PhotoFolderKeySettei", "ToolCheck", "FileExportXML",
                                 "FilePrintSetting", "EditSort", "TmpVisible", "ToolExplorer", "PhotoWindow",
                                 "JpegXMP_Inport"}));
    EXPECT_EQ(button("FileNew")->toolTip(), QStringLiteral("ｱﾙﾊﾞﾑを新規作成します"));
    EXPECT_TRUE(button("PhotoWindow")->isCheckable());
    // Drop-down buttons: the face sends the button's key, the entries their own. While the face's command is not
    // there, the face only opens the entries.
    auto* inport = qobject_cast<QToolButton*>(w->ocxToolbarWizard()->widgetForAction(button("FileInportAlbum")));
    ASSERT_NE(inport, nullptr);
    // The album import stands for a command whose part is not there: its action is taken away.
    w->dispatcher().setAction("FileInportAlbum", {});
    w->refreshCommandAvailability();
    EXPECT_EQ(inport->popupMode(), QToolButton::InstantPopup);
    w->dispatcher().setAction("FileInportAlbum", [] {});
    w->refreshCommandAvailability();
    EXPECT_EQ(inport->popupMode(), QToolButton::MenuButtonPopup);
    auto* print = qobject_cast<QToolButton*>(w->ocxToolbarWizard()->widgetForAction(button("FilePrintSetting")));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->popupMode(), QToolButton::MenuButtonPopup);
    QStringList entries;
    for (QAction* a : print->menu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"ｱﾙﾊﾞﾑ(ﾌﾟﾚﾋﾞｭｰ)", "ｱﾙﾊﾞﾑ", "ｱﾙﾊﾞﾑ情報", "写真一覧表"}));

    // Three panes side by side: unsorted box, tree, photo list; the photo list takes the room.
    QSplitter* s = w->paneSplitter();
    ASSERT_EQ(s->count(), 3);
    EXPECT_EQ(s->widget(0), w->ocxTempPhotoFolder());
    EXPECT_EQ(s->widget(1), w->ocxSortPhotoFolder());
    EXPECT_EQ(s->widget(2), w->ocxListPhotoFolder());
    EXPECT_TRUE(w->unsortedBoxVisible());
    EXPECT_EQ(s->sizes()[0], twips::toPixels(2625));
    EXPECT_EQ(s->sizes()[1], twips::toPixels(3975));
    EXPECT_GT(s->sizes()[2], s->sizes()[1]);
    // A splitter stops 1000 twips from the next one and the window's edges.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->widget(i)->minimumWidth(), twips::toPixels(1000));
    EXPECT_FALSE(s->childrenCollapsible());
    EXPECT_TRUE(w->ocxStatusBar()->isVisible());
    EXPECT_EQ(Glob().SystemSettings[Setting::UnsortedBoxHidden], "0");
}

TEST_F(MainWindow, StoredSettingHidesTheUnsortedBox)
{
    const std::pair<const char*, bool> cases[] = {{"1", false}, {"0", true}, {"", true}, {"x", true}};
    for (const auto& [stored, visible] : cases) {
        Glob().SystemSettings[Setting::UnsortedBoxHidden] = QLatin1String(stored);
        open();
        EXPECT_EQ(w->unsortedBoxVisible(), visible) << stored;
        EXPECT_EQ(Glob().SystemSettings[Setting::UnsortedBoxHidden], visible ? "0" : "1") << stored;
        EXPECT_EQ(button("TmpVisible")->toolTip(),
                  visible ? QStringLiteral("未整理箱を非表示にします") : QStringLiteral("未整理箱を表示します"));
        if (!visible) // the tree begins at the left edge
            EXPECT_EQ(w->ocxSortPhotoFolder()->geometry().left(), 0);
    }
}

TEST_F(MainWindow, UnsortedBoxSwitchKeepsTheTreeAndStoresTheSetting)
{
    open();
    QSplitter* s = w->paneSplitter();
    s->setSizes({200, 300, s->sizes()[2]});
    const int treeWidth = s->sizes()[1];
    button("TmpVisible")->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->unsortedBoxVisible());
    EXPECT_EQ(w->ocxSortPhotoFolder()->geometry().left(), 0);
    EXPECT_EQ(s->sizes()[1], treeWidth);
    EXPECT_EQ(button("TmpVisible")->toolTip(), QStringLiteral("未整理箱を表示します"));
    platform::SettingsStore store(RegistryAppName());
    EXPECT_EQ(store.read(kSystemSection, "miseiri"), "1");

    w->DispatchCommand("TmpVisible");
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->unsortedBoxVisible());
    EXPECT_EQ(s->sizes()[0], 200);
    EXPECT_EQ(s->sizes()[1], treeWidth);
    EXPECT_EQ(store.read(kSystemSection, "miseiri"), "0");
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(MainWindow, FailedSettingsSaveKeepsTheNewLayout)
{
    open();
    // A store below a plain file cannot be written.
    testsupport::writeFile(state.dir() + "/blocker", "x");
    platform::SettingsStore::setBaseFolder(state.dir() + "/blocker/settings");
    button("TmpVisible")->trigger();
    EXPECT_FALSE(w->unsortedBoxVisible());
    EXPECT_EQ(Glob().SystemSettings[Setting::UnsortedBoxHidden], "1");
    const QString store = platform::SettingsStore(RegistryAppName()).fileName();
    ASSERT_EQ(seam.texts(), QStringList{RegistryFaultText(platform::writeFailureMessage(store, ENOTDIR))});
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("確認"));
}

TEST_F(MainWindow, EditionForms)
{
    struct Case {
        const char* edition;
        const char* code;
        bool works;
        bool customer;
    };
    const Case cases[] = {
        {"工事", "0", true, false},
        {"設計", "0", true, false},
        {"一般", "11", false, true},
        {"一般", "0", false, false},
    };
    for (const Case& c : cases) {
        open();
        w->session().setEditionCode(QLatin1String(c.code));
        w->ApplyEditionForm(QString::fromUtf8(c.edition));
        const std::string at = std::string(c.edition) + " " + c.code;
        EXPECT_EQ(item("mnuFilePropEdit")->text(),
                  c.works ? QStringLiteral("工事情報入力...") : QStringLiteral("ｱﾙﾊﾞﾑ情報入力..."))
            << at;
        EXPECT_EQ(button("FilePropEdit")->toolTip(),
                  c.works ? QStringLiteral("工事情報の入力をします") : QStringLiteral("ｱﾙﾊﾞﾑ情報の入力をします"))
            << at;
        EXPECT_TRUE(item("mnuFileInport")->isVisible()) << at;
        EXPECT_EQ(item("mnuFileInportXml")->isVisible(), c.works) << at;
        EXPECT_EQ(item("mnuFileInportCsv")->isVisible(), c.works || c.customer) << at;
        EXPECT_EQ(item("mnuFileExport")->isVisible(), c.works || c.customer) << at;
        if (c.works || c.customer) {
            EXPECT_EQ(item("mnuFileExportXml")->isVisible(), c.works) << at;
            EXPECT_TRUE(item("mnuFileExportCsv")->isVisible()) << at;
        }
        EXPECT_EQ(item("mnuMake")->isVisible(), c.works) << at;
        EXPECT_EQ(item("mnuToolCheck")->isVisible(), c.works) << at;
        EXPECT_EQ(w->menuItem(SeparatorName("mnuToolCheck"))->isVisible(), c.works) << at;
        EXPECT_FALSE(item("mnuToolPropertyEdit")->isVisible()) << at;
        EXPECT_EQ(item("mnuToolReceiveMail")->isVisible(), c.customer) << at;
        EXPECT_EQ(item("mnuMisousin")->isVisible(), c.customer) << at;
        EXPECT_EQ(button("ToolCheck")->isVisible(), c.works) << at;
        EXPECT_EQ(button("FileExportXML")->isVisible(), c.works) << at;
        EXPECT_EQ(w->toolEntry("FileInportAlbum", "FileInportXml")->isVisible(), c.works) << at;
        EXPECT_TRUE(w->toolEntry("FileInportAlbum", "FileInportMail")->isVisible()) << at;
    }
}

TEST_F(MainWindow, OtherEditionValuesLeaveTheWindowAsItIs)
{
    open();
    w->ApplyEditionForm(QStringLiteral("一般"));
    w->ApplyEditionForm(QStringLiteral("その他"));
    EXPECT_FALSE(item("mnuMake")->isVisible());
    EXPECT_EQ(item("mnuFilePropEdit")->text(), QStringLiteral("ｱﾙﾊﾞﾑ情報入力..."));
    // From the general form to a works form, the make menu shows again: the form is the edition's, whatever was
    // shown before.
    w->ApplyEditionForm(QStringLiteral("工事"));
    EXPECT_TRUE(item("mnuMake")->isVisible());
    EXPECT_TRUE(item("mnuToolCheck")->isVisible());
}

// The window's set-up for an album shows the intake's switches and the tree's count switch.
TEST_F(MainWindow, SwitchItemsFollowTheIntakeAndTheTree)
{
    open();
    for (const bool on : {false, true}) {
        w->photoListManager()->setGetDate(on);
        w->photoListManager()->setGetBoard(!on);
        w->ocxSortPhotoFolder()->setGetFileCount(on);
        w->FormRedraw();
        EXPECT_EQ(item("mnuFileTwainDate")->isChecked(), on);
        EXPECT_EQ(item("mnuFileBoard")->isChecked(), !on);
        EXPECT_EQ(item("mnuFileCount")->isChecked(), on);
    }
}

TEST_F(MainWindow, FocusMakesAPaneActive)
{
    open();
    // The unsorted box takes the focus while it is enabled (an album is open).
    w->ocxTempPhotoFolder()->setPaneEnabled(true);
    focusPane(w->ocxListPhotoFolder());
    EXPECT_EQ(w->ActivePane(), "ListPhotoFolder");
    focusPane(w->ocxSortPhotoFolder());
    EXPECT_EQ(w->ActivePane(), "SortPhotoFolder");
    focusPane(w->ocxTempPhotoFolder());
    EXPECT_EQ(w->ActivePane(), "TempPhotoFolder");
    w->FormRedraw();
    EXPECT_EQ(w->ActivePane(), "TempPhotoFolder");
}

TEST_F(MainWindow, EditCommandsReachTheActivePaneOnly)
{
    open();
    w->ocxTempPhotoFolder()->setPaneEnabled(true);
    // The panes report their commands possible (the real panes do so as their selection changes).
    auto allPossible = [this] {
        for (const char* key : {"EditCopy", "EditFolderNew", "EditDelete", "EditRename", "EditPhotoInportFile",
                                "ToolPostwick", "EditPhotoJoinPhoto", "EditPhotoExportClipboard"})
            w->SetCommandEnabled(QLatin1String(key), true);
    };
    focusPane(w->ocxSortPhotoFolder());
    allPossible();
    item("mnuEditCopy")->trigger(); // the photo list only
    EXPECT_TRUE(received.isEmpty());
    item("mnuEditFolderNew")->trigger();
    button("EditDelete")->trigger();
    item("mnuEditRename")->trigger();
    EXPECT_EQ(received, (QStringList{"SortPhotoFolder:EditFolderNew", "SortPhotoFolder:EditDelete",
                                     "SortPhotoFolder:EditRename"}));

    received.clear();
    focusPane(w->ocxListPhotoFolder());
    allPossible();
    item("mnuEditCopy")->trigger();
    item("mnuEditRename")->trigger();
    item("mnuEditFolderNew")->trigger(); // the tree only
    button("EditPhotoJoinPhoto")->trigger(); // the unsorted box only
    w->toolEntry("EditPhotoInportFile", "EditPhotoInportFile")->trigger();
    item("mnuToolPostwick")->trigger();
    EXPECT_EQ(received, (QStringList{"ListPhotoFolder:EditCopy", "ListPhotoFolder:EditRename",
                                     "ListPhotoFolder:EditPhotoInportFile", "ListPhotoFolder:ToolPostwick"}));

    received.clear();
    focusPane(w->ocxTempPhotoFolder());
    allPossible();
    button("EditPhotoJoinPhoto")->trigger();
    item("mnuEditPhotoExportClipboard")->trigger();
    item("mnuToolPostwick")->trigger(); // tree or photo list only
    EXPECT_EQ(received, (QStringList{"TempPhotoFolder:EditPhotoJoinPhoto", "TempPhotoFolder:EditPhotoExportClipboard"}));
}

TEST_F(MainWindow, UnknownKeysAreHarmlessAndEveryKeyClosesTheXmpWindow)
{
    open();
    focusPane(w->ocxListPhotoFolder());
    QWidget xmp;
    xmp.setObjectName("frm_XMP");
    for (const char* key : {"FilePrint", "NoSuchKey", "", "FileSave"}) {
        xmp.show();
        w->DispatchCommand(QLatin1String(key));
        EXPECT_FALSE(xmp.isVisible()) << key;
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(seam.texts().isEmpty());

    // Menu items that act at once leave it open; the forwarded import closes only the photo window.
    for (const char* key : {"EditCopy", "EditFolderInportFile", "EditDelete"})
        w->SetCommandEnabled(QLatin1String(key), true);
    xmp.show();
    item("mnuEditCopy")->trigger();
    item("mnuEditFolderInport")->trigger();
    EXPECT_TRUE(xmp.isVisible());
    item("mnuEditDelete")->trigger();
    EXPECT_FALSE(xmp.isVisible());
    EXPECT_EQ(received, (QStringList{"ListPhotoFolder:EditCopy", "ListPhotoFolder:EditDelete"}));
}

TEST_F(MainWindow, PanesKeepItemsAndButtonsInStep)
{
    open();
    w->setActivePane(Pane::ListPhotoFolder);
    QAction* importItem = item("mnuEditPhotoInportFile");
    QAction* importButton = button("EditPhotoInportFile");
    QAction* importEntry = w->toolEntry("EditPhotoInportFile", "EditPhotoInportFile");
    // Without an album the panes report the import off; a pane reporting it on enables its item and button.
    EXPECT_FALSE(importItem->isEnabled());
    emit w->ocxTempPhotoFolder()->changeCommandEnabled("EditPhotoInportFile", true);
    ASSERT_TRUE(importItem->isEnabled() && importButton->isEnabled() && importEntry->isEnabled());

    emit w->ocxListPhotoFolder()->changeCommandEnabled("EditPhotoInportFile", false);
    EXPECT_FALSE(importItem->isEnabled());
    EXPECT_FALSE(importButton->isEnabled());
    EXPECT_TRUE(importEntry->isEnabled()); // the button's own entry of the same key keeps its state
    emit w->ocxTempPhotoFolder()->changeCommandEnabled("EditPhotoInportFile", true);
    EXPECT_TRUE(importItem->isEnabled());
    EXPECT_TRUE(importButton->isEnabled());

    // Keys that reach drop-down entries of other buttons.
    w->dispatcher().setAction("FilePrintPhoto", [] {});
    w->dispatcher().setAction("FilePrintSetting", [] {});
    w->refreshCommandAvailability();
    w->SetCommandEnabled("FilePrintSetting", true); // the print commands follow the album
    emit w->ocxSortPhotoFolder()->changeCommandEnabled("FilePrintPhoto", false);
    EXPECT_FALSE(item("mnuFilePrintPhoto")->isEnabled());
    EXPECT_FALSE(w->toolEntry("FilePrintSetting", "FilePrintPhoto")->isEnabled());
    EXPECT_TRUE(button("FilePrintSetting")->isEnabled());

    // A key with neither menu item nor button changes nothing.
    auto states = [this] {
        QList<bool> s;
        for (QAction* a : w->findChildren<QAction*>())
            s << a->isEnabled();
        return s;
    };
    const QList<bool> before = states();
    emit w->ocxListPhotoFolder()->changeCommandEnabled("NoSuchKey", false);
    emit w->ocxListPhotoFolder()->changeCommandEnabled("FilePrint", false);
    EXPECT_EQ(states(), before);
}

TEST_F(MainWindow, AlbumCommands)
{
    open();
    for (const QString& key : AlbumCommandKeys())
        w->dispatcher().setAction(key, [] {});
    w->dispatcher().setAction("FileInportAlbum", {}); // as if its part were not there
    w->refreshCommandAvailability();
    w->SetAlbumCommandsEnabled(false);
    for (const char* name : {"mnuFileSaveAs", "mnuFileInport", "mnuFileExport", "mnuFileExportXml", "mnuFilePrintPhoto",
                             "mnuFilePrintAlbum", "mnuEditSort", "mnuToolCheck", "mnuPhotoFolderKeySettei"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    for (const char* key : {"FileSave", "FilePropEdit", "FileExportXML", "EditSort", "ToolCheck", "PhotoFolderKeySettei"})
        EXPECT_FALSE(button(key)->isEnabled()) << key;
    w->SetAlbumCommandsEnabled(true);
    EXPECT_TRUE(button("FileSave")->isEnabled());
    EXPECT_TRUE(button("PhotoFolderKeySettei")->isEnabled());
    EXPECT_TRUE(item("mnuPhotoFolderKeySettei")->isEnabled());
    // The two sub-menus open only once one of their entries can be chosen (the delivery-data import and the
    // delivery export are there).
    EXPECT_TRUE(item("mnuFileInportXml")->isEnabled());
    EXPECT_TRUE(item("mnuFileInportMail")->isEnabled());
    EXPECT_TRUE(item("mnuFileInport")->isEnabled());
    EXPECT_TRUE(item("mnuFileExport")->isEnabled());
    w->dispatcher().setAction("FileInportCsv", {});
    w->dispatcher().setAction("FileInportXml", {});
    w->setMenuAction("mnuFileInportMail", {});
    w->refreshCommandAvailability();
    EXPECT_FALSE(item("mnuFileInport")->isEnabled());
    w->dispatcher().setAction("FileInportAlbum", [] {});
    w->dispatcher().setAction("FileExportCsv", [] {});
    w->refreshCommandAvailability();
    EXPECT_TRUE(item("mnuFileInport")->isEnabled());
    EXPECT_TRUE(item("mnuFileExport")->isEnabled());
    w->SetAlbumCommandsEnabled(false);
    EXPECT_FALSE(item("mnuFileInport")->isEnabled());
}

// A menu opens only while one of its shown entries can be chosen; a hidden entry does not count.
TEST_F(MainWindow, MenusFollowTheirEntries)
{
    open();
    // Without an album the album's print entries cannot be chosen.
    for (const char* name : {"mnuToolIchiranCSV", "mnuFilePrintD", "mnuMake"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_TRUE(item("mnuFile")->isEnabled());
    EXPECT_TRUE(item("mnuSetting")->isEnabled()); // the screen font and the file count are there

    EXPECT_TRUE(item("mnuAutoComp")->isEnabled());
    w->setMenuAction("mnuAutoCompONOFF_0", {});
    w->setMenuAction("mnuAutoCompONOFF_1", {});
    EXPECT_FALSE(item("mnuAutoComp")->isEnabled());
    w->setMenuAction("mnuAutoCompONOFF_1", [] {});
    EXPECT_TRUE(item("mnuAutoComp")->isEnabled());

    // The box lists follow the album: with only one of them there the menu opens.
    w->dispatcher().setAction("ToolIchiranCSVAll", {});
    w->SetAlbumCommandsEnabled(true);
    EXPECT_TRUE(item("mnuToolIchiranCSV")->isEnabled());
    w->dispatcher().setAction("ToolIchiranCSVDen", {});
    w->refreshCommandAvailability();
    EXPECT_FALSE(item("mnuToolIchiranCSV")->isEnabled());
    w->dispatcher().setAction("ToolIchiranCSVDen", [] {});
    w->refreshCommandAvailability();
    EXPECT_TRUE(item("mnuToolIchiranCSV")->isEnabled());
    EXPECT_TRUE(item("mnuTool")->isEnabled());
    w->SetAlbumCommandsEnabled(false);

    // The label item is hidden: giving it an action does not open the make menu.
    w->setMenuAction("mnuLabel", [] {});
    EXPECT_FALSE(item("mnuMake")->isEnabled());
    item("mnuLabel")->setVisible(true);
    w->SetAlbumCommandsEnabled(true); // it follows the album
    EXPECT_TRUE(item("mnuMake")->isEnabled());
}

// A drop-down button whose own command is not there opens its entries, and only while one of them can be chosen.
TEST_F(MainWindow, DropDownButtonsWithoutTheirOwnCommand)
{
    open();
    w->SetAlbumCommandsEnabled(true); // the imports follow the album: as with one open
    // The album import stands for a command whose part is not there: its action is taken away.
    w->dispatcher().setAction("FileInportAlbum", {});
    w->refreshCommandAvailability();
    QAction* inport = button("FileInportAlbum");
    auto* tb = qobject_cast<QToolButton*>(w->ocxToolbarWizard()->widgetForAction(inport));
    ASSERT_NE(tb, nullptr);
    // None of its entries there.
    w->dispatcher().setAction("FileInportXml", {});
    w->dispatcher().setAction("FileInportMail", {});
    w->refreshCommandAvailability();
    EXPECT_FALSE(inport->isEnabled());
    w->dispatcher().setAction("FileInportMail", [] {});
    w->refreshCommandAvailability();
    EXPECT_TRUE(inport->isEnabled());
    EXPECT_EQ(tb->popupMode(), QToolButton::InstantPopup);
    EXPECT_FALSE(w->toolEntry("FileInportAlbum", "FileInportAlbum")->isEnabled());
    EXPECT_TRUE(w->toolEntry("FileInportAlbum", "FileInportMail")->isEnabled());
    // Its own command there: the face's state decides, as for every button.
    w->dispatcher().setAction("FileInportAlbum", [] {});
    w->refreshCommandAvailability();
    EXPECT_EQ(tb->popupMode(), QToolButton::MenuButtonPopup);
    w->SetCommandEnabled("FileInportAlbum", false);
    EXPECT_FALSE(inport->isEnabled());
}

TEST_F(MainWindow, CommandsNotThereYetArePresentAndDisabled)
{
    open();
    // The album import stands for a command whose part is not there: its action is taken away.
    w->dispatcher().setAction("FileInportAlbum", {});
    w->refreshCommandAvailability();
    // Items of later parts of the program: present, disabled, and enabling their keys does not change that.
    for (const char* name :
         {"mnuFileInportAlbum", "mnuFileExportXml", "mnuFilePrintSetting", "mnuFileBatchPrint",
          "mnuImage", "mnuToolCheck", "mnuToolReceiveMail", "mnuWebSeminar", "mnuMisousin"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    for (const char* key : {"FilePropEdit", "ToolCheck", "FileExportXML", "FilePrintSetting", "JpegXMP_Inport"})
        EXPECT_FALSE(button(key)->isEnabled()) << key;
    w->SetCommandEnabled("FileInportAlbum", true);
    EXPECT_FALSE(item("mnuFileInportAlbum")->isEnabled());
    // The album lifecycle is there: new and open always, save only with an album open.
    for (const char* key : {"FileNew", "FileOpen"})
        EXPECT_TRUE(button(key)->isEnabled()) << key;
    EXPECT_FALSE(button("FileSave")->isEnabled());

    // What is there now: exit, the unsorted-box switch, the screen font.
    for (const char* name : {"mnuFileExit", "mnuFontSize", "mnuFile"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    EXPECT_TRUE(button("TmpVisible")->isEnabled());
    // The forwarded edit commands follow what the active pane carries out.
    w->dispatcher().setPaneCommand(
        Pane::TempPhotoFolder, [](const QString&) {}, [](const QString&) { return false; });
    w->setActivePane(Pane::ListPhotoFolder);
    w->setActivePane(Pane::TempPhotoFolder);
    for (const char* name : {"mnuEditCopy", "mnuEditDelete", "mnuEditRename", "mnuEditPhotoInport", "mnuEdit"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    for (const char* key : {"EditDelete", "EditPhotoCopy", "EditPhotoJoinPhoto"})
        EXPECT_FALSE(button(key)->isEnabled()) << key;
    w->dispatcher().setPaneCommand(
        Pane::TempPhotoFolder, [](const QString&) {}, [](const QString&) { return true; });
    // (the panes report these keys possible once an album is open and a photo is selected)
    for (const char* key : {"EditDelete", "EditRename", "EditPhotoCopy", "EditPhotoJoinPhoto", "EditPhotoInportFile"})
        w->SetCommandEnabled(QLatin1String(key), true);
    w->refreshCommandAvailability();
    for (const char* name : {"mnuEditDelete", "mnuEditRename", "mnuEditPhotoInport", "mnuEdit"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    EXPECT_FALSE(item("mnuEditCopy")->isEnabled()); // the photo list's only
    for (const char* key : {"EditDelete", "EditPhotoCopy", "EditPhotoJoinPhoto"})
        EXPECT_TRUE(button(key)->isEnabled()) << key;

    // Giving a key its action enables its item and button; the state last asked for is kept meanwhile.
    int opened = 0;
    w->SetCommandEnabled("FileInportAlbum", false);
    w->dispatcher().setAction("FileInportAlbum", [&opened] { ++opened; });
    w->refreshCommandAvailability();
    EXPECT_FALSE(item("mnuFileInportAlbum")->isEnabled());
    w->SetCommandEnabled("FileInportAlbum", true);
    EXPECT_TRUE(item("mnuFileInportAlbum")->isEnabled());
    EXPECT_TRUE(button("FileInportAlbum")->isEnabled());
    item("mnuFileInportAlbum")->trigger();
    button("FileInportAlbum")->trigger();
    EXPECT_EQ(opened, 2);

    int folders = 0;
    w->setMenuAction("mnuCSVFolder", [&folders] { ++folders; });
    EXPECT_TRUE(item("mnuCSVFolder")->isEnabled());
    item("mnuCSVFolder")->trigger();
    EXPECT_EQ(folders, 1);
}

// The settings and help dialogs open modally from their menu items; the revision history is offered exactly when
// its file is there.
TEST_F(MainWindow, SettingsAndHelpDialogsOpenFromTheirItems)
{
    for (bool withHistory : {false, true}) {
        SCOPED_TRACE(withHistory);
        QFile::remove(state.dir() + "/prog/ovshusei16.txt");
        if (withHistory)
            testsupport::writeCp932(state.dir() + "/prog/ovshusei16.txt", QStringLiteral("更新履歴\r\n"));
        open();
        EXPECT_EQ(item("mnuRevision")->isVisible(), withHistory);
    }
    const struct {
        const char* item;
        const char* dialog;
    } cases[] = {{"mnuAbout", "Yoryo"}, {"mnuSettei", "frm_Basic"}, {"mnuRevision", "frm_Revision"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(item(c.item)->isEnabled());
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                modal->close();
            }
        });
        item(c.item)->trigger();
        EXPECT_EQ(shown, QLatin1String(c.dialog));
    }
}

TEST_F(MainWindow, TheBackupDialogOpensModeless)
{
    open();
    ASSERT_TRUE(item("mnuFileBackUp")->isEnabled());
    item("mnuFileBackUp")->trigger();
    auto* backup = w->findChild<frm_Backup*>("frm_Backup");
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->isVisible());
    EXPECT_FALSE(backup->isModal());
    EXPECT_TRUE(backup->lbl_Org->text().isEmpty()); // no album is open
    backup->close();
}

// The toolbar button "PhotoWindow" switches the floating photo window and stores "PhotoZoom"; every command closes
// the window first.
TEST_F(MainWindow, ThePhotoWindowButtonSwitchesTheWindow)
{
    open();
    LoadSystemSettings();
    const QString photo = state.dir() + "/P0000001.JPG";
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    ASSERT_TRUE(button("PhotoWindow")->isEnabled());

    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真")));
    button("PhotoWindow")->setChecked(true);
    button("PhotoWindow")->setChecked(false);
    w->DispatchCommand("PhotoWindow");
    EXPECT_FALSE(PhotoWindowViewer());
    EXPECT_EQ(Glob().SystemSettings[Setting::PhotoZoom], "0");
    EXPECT_EQ(platform::SettingsStore(RegistryAppName()).read(kSystemSection, "PhotoZoom"), "0");

    w->setPhotoWindowButton(true);
    w->DispatchCommand("PhotoWindow");
    EXPECT_EQ(Glob().SystemSettings[Setting::PhotoZoom], "1");
    EXPECT_EQ(platform::SettingsStore(RegistryAppName()).read(kSystemSection, "PhotoZoom"), "1");

    // Another command closes the photo window before it runs.
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真")));
    ASSERT_TRUE(PhotoWindowViewer());
    EXPECT_EQ(PhotoWindowViewer()->parentWidget(), w.get());
    w->DispatchCommand("TmpVisible");
    EXPECT_FALSE(PhotoWindowViewer());
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真")));
    item("mnuEditCopy")->trigger(); // an item that acts at once leaves it open
    EXPECT_TRUE(PhotoWindowViewer());
    ClosePhotoWindow();

    // Closed with its title bar's button, the window is switched off as the toolbar button does: the next row does
    // not bring it back.
    w->setPhotoWindowButton(true);
    w->DispatchCommand("PhotoWindow");
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真")));
    ASSERT_TRUE(PhotoWindowViewer()->windowHandle());
    PhotoWindowViewer()->windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->photoWindowButton());
    EXPECT_FALSE(PhotoWindowViewer());
    EXPECT_EQ(Glob().SystemSettings[Setting::PhotoZoom], "0");
    EXPECT_EQ(platform::SettingsStore(RegistryAppName()).read(kSystemSection, "PhotoZoom"), "0");
}

TEST_F(MainWindow, ExitAndCloseWithoutAnAlbumAskNothing)
{
    open();
    QWidget tool;
    tool.setObjectName("Check");
    tool.show();
    QWidget other;
    other.show();
    w->DispatchCommand("FileExit");
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(tool.isVisible());
    EXPECT_FALSE(other.isVisible()); // every other window closes with the main window
    EXPECT_TRUE(seam.texts().isEmpty());

    open();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(seam.texts().isEmpty());
}

// The product INI's values reach the intake and the tree with their menu check marks; the check marks switch them;
// the window writes them back to the file it was given when it closes (a window never given one writes none).
TEST_F(MainWindow, TheProductIniValuesLiveInTheIntakeAndTheTree)
{
    open();
    const QString ini = state.dir() + "/data/Orvane.ini";
    OrvaneIniSettings s;
    s.TwainSourceName = "dev";
    s.GetDate = false;
    s.GetBoard = true;
    s.GetFileCount = false;
    s.ReadPath = state.dir();
    w->applyIniSettings(s, ini);
    EXPECT_FALSE(w->photoListManager()->GetDate());
    EXPECT_TRUE(w->photoListManager()->GetBoard());
    EXPECT_EQ(w->photoListManager()->TwainSourceName(), "dev");
    EXPECT_EQ(w->photoListManager()->ReadPath(), state.dir());
    EXPECT_FALSE(w->ocxSortPhotoFolder()->GetFileCount());
    EXPECT_FALSE(item("mnuFileTwainDate")->isChecked());
    EXPECT_FALSE(item("mnuFileCount")->isChecked());

    item("mnuFileTwainDate")->trigger();
    EXPECT_TRUE(w->photoListManager()->GetDate());
    item("mnuFileCount")->trigger();
    EXPECT_TRUE(w->ocxSortPhotoFolder()->GetFileCount());
    EXPECT_TRUE(w->close());
    const OrvaneIniSettings back = LoadIniSettings(ini);
    EXPECT_TRUE(back.GetDate);
    EXPECT_TRUE(back.GetFileCount);
    EXPECT_TRUE(back.GetBoard);
    EXPECT_EQ(back.TwainSourceName, "dev");
    EXPECT_EQ(back.ReadPath, state.dir());

    QFile::remove(ini);
    open();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(QFileInfo::exists(ini));
}

TEST_F(MainWindow, ToolWindowsCloseByName)
{
    open();
    QList<std::shared_ptr<QWidget>> windows;
    for (const char* name : {"Check", "MasterFolderTree", "FolderEdit", "ReceiveMail", "PhotoInfo", "Check"}) {
        auto win = std::make_shared<QWidget>();
        win->setObjectName(QLatin1String(name));
        win->show();
        windows << win;
    }
    w->UnloadToolWindows();
    for (const auto& win : windows)
        EXPECT_EQ(win->isVisible(), win->objectName() == "PhotoInfo") << win->objectName().toStdString();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindow, Caption)
{
    Glob().OemInfo.TITLE = QStringLiteral("現場写真");
    Glob().KensaName = QStringLiteral("国交省");
    open();
    w->session().setEditionCode("12");
    w->session().setAlbumTitleName(QStringLiteral("橋梁"));
    w->SetCaption();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("現場写真 V%1.%2.%3 【アルバム名】橋梁 -  国交省（請負者側）")
                                    .arg(PICTORUM_VERSION_MAJOR)
                                    .arg(PICTORUM_VERSION_MINOR)
                                    .arg(PICTORUM_VERSION_PATCH));
}

TEST_F(MainWindow, StartUpButtonAndScreenFont)
{
    Glob().SystemSettings[Setting::FontName] = QStringLiteral("Serif");
    Glob().SystemSettings[Setting::FontSize] = "14";
    Glob().SystemSettings[Setting::FontBold] = "True";
    open();
    w->setPhotoWindowButton(true);
    EXPECT_TRUE(w->photoWindowButton());
    w->setPhotoWindowButton(false);
    EXPECT_FALSE(w->photoWindowButton());
    // The panes' views get the screen font, the toolbar and the menu bar keep the application's.
    auto* tree = w->ocxSortPhotoFolder()->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->font().pointSize(), 14);
    EXPECT_TRUE(tree->font().bold());
    EXPECT_EQ(w->ocxToolbarWizard()->font(), QApplication::font(w->ocxToolbarWizard()));
    EXPECT_EQ(w->menuBar()->font(), QApplication::font(w->menuBar()));
    auto* grid = w->ocxListPhotoFolder()->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 24);
}

// "Exp" shows the folder of the last import in the file manager; without one, or when what the intake holds is the
// program's own folder (the start-up's default when the program was started there), the user's own folder.
TEST_F(MainWindow, ExpShowsTheLastImportFolderAndNeverTheProgramFolder)
{
    const QString bin = state.dir() + "/bin";
    const QString record = state.dir() + "/opened.txt";
    testsupport::writeFile(bin + "/xdg-open",
                           QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part'\nmv '%1.part' '%1'\n")
                               .arg(record)
                               .toUtf8());
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const testsupport::EnvVar path("PATH", testsupport::PathWith(bin));
    const QString program = state.dir() + "/prog";
    const QString imported = state.dir() + "/現場 写真";
    QDir().mkpath(program);
    QDir().mkpath(imported);
    const QString own = platform::startFolder();
    open();
    const struct {
        QString readPath;
        QString shown;
    } cases[] = {
        {imported + "/", imported},
        {program, own},
        {program + "/", own},
        {"", own},
        {state.dir() + "/gone/", own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readPath.toStdString());
        QFile::remove(record);
        w->photoListManager()->setReadPath(c.readPath);
        button("ToolExplorer")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
        QFile seen(record);
        ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
        EXPECT_EQ(QUrl(QString::fromUtf8(seen.readAll())).toLocalFile(), c.shown);
    }
    EXPECT_NE(own, program);
    EXPECT_TRUE(seam.messages().isEmpty());
}

} // namespace mainwindow_AlbumUITest
using namespace mainwindow_AlbumUITest;

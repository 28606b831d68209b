// The album lifecycle end to end: the real start-up and main window, offscreen, with the installed data of the
// build, through new, close, open, save, save as, user template, template to album and quit; the album named on
// the command line; a failed open; and the rules the lifecycle uses.
#include "mainwindow/AlbumLifecycle.h"
#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumSession.h"
#include "album/EnvironmentList.h"
#include "album/PhotoList.h"
#include "album/SqlEngine.h"
#include "attributes/FolderEdit.h"
#include "attributes/FolderEditRules.h"
#include "attributes/FolderNodeTree.h"
#include "app/OrvaneMain.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/Addition.h"
#include "common/Branding.h"
#include "common/DataFolder.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/Batchlist.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/StandardsCatalogue.h"
#include "startmenu/StartMenu.h"
#include "startmenu/frm_Menu.h"

#include "attributes/CellGrid.h"
#include "mainwindow/MainWindowRules.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "AlbumLifecycleFixture.h"
#include "FolderTreeFixture.h"
#include "EnvVar.h"
#include "TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The main road: start, new album, close (No keeps it, Yes saves and closes), the recent list, save, save as (the
// window goes on with the copy), open another album from the dialog, user template, template to album, quit.
TEST_F(AlbumLifecycle, NewCloseOpenSaveSaveAsTemplateAndQuit)
{
    const QString siteA = dir + QStringLiteral("/現場/現場A.qma");
    QDir().mkpath(dir + QStringLiteral("/現場"));
    menuSteps << newAlbum(siteA);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(menuShown, 1);

    // The new album on disk: settings file, files folder with its four folders, database with the unsorted box.
    EXPECT_TRUE(QFileInfo(siteA).isFile());
    for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
        EXPECT_TRUE(QFileInfo(filesFolder(siteA) + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;
    EXPECT_TRUE(QFileInfo(database(siteA)).isFile());
    const QStringList rows = folderRows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), QStringLiteral("1:未整理箱:Temp:-1:1"));
    // The automatic first folders (the setting is on by default): the top folders of the standard's tree master.
    QStringList autoFolders;
    for (const QString& row : rows.mid(1))
        autoFolders << row.section(QLatin1Char(':'), 1, 1);
    EXPECT_FALSE(autoFolders.isEmpty());
    EXPECT_EQ(autoFolders, Glob().StartFolderNames);
    EXPECT_TRUE(window->album()->folderList()->SearchFolder(autoFolders.value(0)));
    EXPECT_TRUE(fileText(siteA).contains(QStringLiteral("TemplateName=\"") + kStandard + QLatin1Char('"')));
    EXPECT_EQ(session().albumFilePath(), siteA);
    EXPECT_EQ(session().currentTemplateName(), kStandard);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("現場A")));
    EXPECT_TRUE(commandEnabled(QStringLiteral("FileSave")));
    // The tree shows the album's folders; the start-up recorded the album in the recent list.
    EXPECT_EQ(window->ocxSortPhotoFolder()->folderList(), window->album()->folderList().get());
    EXPECT_TRUE(window->ocxSortPhotoFolder()->Enabled());
    EXPECT_EQ(Glob().RecentAlbums[0].path, siteA);

    // Close: No keeps the album open and changes nothing; Yes saves it silently and closes it.
    setAlbumName(QStringLiteral("橋梁下部工"));
    seam.clear();
    seam.answer(MsgResult::No);
    EXPECT_FALSE(window->Command_FileClose());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("現在編集中の[ 現場A.qma ] を閉じてもいいですか？"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("編集完了確認"));
    EXPECT_EQ(seam.messages()[0].style, MB::YesNo | MB::Question);
    EXPECT_TRUE(window->isAlbumOpen());
    EXPECT_TRUE(session().database());
    EXPECT_FALSE(fileText(siteA).contains(QStringLiteral("橋梁下部工")));

    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(window->Command_FileClose());
    EXPECT_FALSE(window->isAlbumOpen());
    EXPECT_FALSE(session().database());
    EXPECT_TRUE(fileText(siteA).contains(QStringLiteral("橋梁下部工")));
    EXPECT_FALSE(commandEnabled(QStringLiteral("FileSave")));
    EXPECT_EQ(window->ocxSortPhotoFolder()->folderList(), nullptr);
    EXPECT_FALSE(window->ocxSortPhotoFolder()->Enabled());
    EXPECT_TRUE(generations(siteA).isEmpty()); // a new album is no open of a file

    // "FileNew" with no album open shows the start menu at once; the recent list opens the album again, with a
    // generation backup of the file and its database.
    menuSteps << recentAlbum(siteA);
    seam.clear();
    window->DispatchCommand(QStringLiteral("FileNew"));
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(menuShown, 2);
    EXPECT_EQ(albumName(), QStringLiteral("橋梁下部工"));
    EXPECT_EQ(session().albumFilePath(), siteA);
    EXPECT_EQ(session().albumTitleName(), QStringLiteral("現場A"));
    ASSERT_EQ(generations(siteA).size(), 1);
    const QString generation = filesFolder(siteA) + QStringLiteral("/BackUp/") + generations(siteA).first();
    EXPECT_TRUE(QFileInfo(generation + QStringLiteral("/現場A.b00")).isFile());
    EXPECT_TRUE(QFileInfo(generation + QStringLiteral("/現場A.m00")).isFile());
    EXPECT_EQ(seam.texts(), QStringList{}) << seam.texts().join('|').toStdString();

    // "FileSave": the full settings file, in place, without a word.
    setAlbumName(QStringLiteral("橋梁上部工"));
    window->DispatchCommand(QStringLiteral("FileSave"));
    EXPECT_TRUE(fileText(siteA).contains(QStringLiteral("橋梁上部工")));
    EXPECT_EQ(seam.texts(), QStringList{}) << seam.texts().join('|').toStdString();
    EXPECT_FALSE(window->album()->IsDirty());

    // "FileSaveAs": saved first, then the whole album copied; the window goes on with the copy.
    setAlbumName(QStringLiteral("護岸工"));
    const QString siteB = dir + QStringLiteral("/別の現場/現場B"); // the extension is added
    QDir().mkpath(dir + QStringLiteral("/別の現場"));
    seam.answerSave(siteB);
    window->DispatchCommand(QStringLiteral("FileSaveAs"));
    const QString siteBFile = siteB + QStringLiteral(".qma");
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), siteBFile);
    EXPECT_TRUE(fileText(siteA).contains(QStringLiteral("護岸工")));
    EXPECT_TRUE(fileText(siteBFile).contains(QStringLiteral("護岸工")));
    EXPECT_TRUE(QFileInfo(database(siteBFile)).isFile());
    EXPECT_TRUE(QFileInfo(filesFolder(siteBFile) + QStringLiteral("/Photo")).isDir());
    EXPECT_EQ(folderRows(), rows);
    EXPECT_EQ(session().albumTitleName(), QStringLiteral("現場B"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("現場B")));
    EXPECT_EQ(seam.fileDialogs().last().title, QStringLiteral("名前を付けてアルバムの保存"));
    EXPECT_TRUE(seam.texts().contains(QStringLiteral("保存しました。")));
    // Changes now go to the copy only.
    setAlbumName(QStringLiteral("copy only"));
    window->DispatchCommand(QStringLiteral("FileSave"));
    EXPECT_TRUE(fileText(siteBFile).contains(QStringLiteral("copy only")));
    EXPECT_FALSE(fileText(siteA).contains(QStringLiteral("copy only")));

    // "FileOpen" from the dialog while an album is open: No to the close question opens nothing and keeps the
    // open album's standard; Yes opens the other album.
    seam.clear();
    seam.answerOpen({siteA});
    seam.answer(MsgResult::No);
    window->DispatchCommand(QStringLiteral("FileOpen"));
    EXPECT_EQ(session().albumFilePath(), siteBFile);
    EXPECT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(seam.texts(), QStringList{CloseQuestionText(QStringLiteral("現場B.qma"))});
    seam.answerOpen({siteA});
    seam.answer(MsgResult::Yes);
    window->DispatchCommand(QStringLiteral("FileOpen"));
    EXPECT_EQ(session().albumFilePath(), siteA);
    EXPECT_EQ(albumName(), QStringLiteral("護岸工"));
    EXPECT_EQ(seam.fileDialogs().last().title, QStringLiteral("アルバムを開く"));
    EXPECT_EQ(Glob().RecentAlbums[0].path, siteBFile); // the album closed with Yes moves up

    // A user template of the album, then a new album from that template through the start menu.
    const QString templateFile = dir + QStringLiteral("/雛形/橋梁.qmt");
    QDir().mkpath(dir + QStringLiteral("/雛形"));
    seam.clear();
    seam.answerSave(templateFile);
    window->menuItem(QStringLiteral("mnuFileTemplate"))->trigger();
    EXPECT_TRUE(QFileInfo(templateFile).isFile());
    EXPECT_TRUE(QFileInfo(filesFolder(templateFile) + QStringLiteral("/橋梁") + kAlbumDatabaseExtension).isFile());
    EXPECT_EQ(seam.fileDialogs().last().defaultName, QStringLiteral("現場A.qmt"));
    EXPECT_TRUE(seam.texts().contains(QStringLiteral("テンプレート保存しました。")));

    const QString siteC = dir + QStringLiteral("/現場/現場C.qma");
    menuSteps << fileChoice(StartChoice::Template, templateFile);
    seam.clear();
    seam.answer(MsgResult::Yes); // close 現場A
    seam.answerSave(siteC);      // the album the template becomes
    window->DispatchCommand(QStringLiteral("FileNew"));
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), siteC);
    EXPECT_EQ(session().openMode(), OpenMode::OpenAlbum);
    EXPECT_EQ(session().templateCopyPath(), siteC);
    EXPECT_EQ(albumName(), QStringLiteral("護岸工"));
    EXPECT_TRUE(QFileInfo(database(siteC)).isFile());
    EXPECT_EQ(seam.fileDialogs().last().title, QStringLiteral("アルバム:名前を付けて保存"));
    EXPECT_EQ(seam.fileDialogs().last().defaultName, QStringLiteral("橋梁.qma"));
    EXPECT_EQ(generations(siteC).size(), 1);   // the album's open is backed up
    EXPECT_TRUE(generations(templateFile).isEmpty()); // the template's is not
    // Only the close of 現場A asked; the template closed without the question.
    EXPECT_EQ(questionsAsked(CloseQuestionText(QStringLiteral("現場A.qma"))), 1);
    EXPECT_EQ(questionsAsked(CloseQuestionText(QStringLiteral("橋梁.qmt"))), 0);

    // "FileExit": no question, the album saved and closed, the window gone.
    setAlbumName(QStringLiteral("最終"));
    seam.clear();
    window->DispatchCommand(QStringLiteral("FileExit"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isAlbumOpen());
    EXPECT_FALSE(session().database());
    EXPECT_TRUE(fileText(siteC).contains(QStringLiteral("最終")));
    EXPECT_EQ(seam.texts(), QStringList{});
}

// An album named on the command line opens without the start menu and is backed up; "終了" in the start menu ends
// the program.
// The window prepares the user's print jobs: the data folder's "Batch" with its list loaded, and the batch print
// window loaded hidden with the list; its command waits for the tool commands and stays off.
TEST_F(AlbumLifecycle, PrintJobsArePreparedWithTheWindow)
{
    const QString batch = GetQuillonFolderPath(QStringLiteral("Orvane")) + QStringLiteral("/Batch/");
    testsupport::writeCp932(batch + QStringLiteral("BatchList.xml"),
                            QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList>"
                                           "<Batch BatchName=\"前回の写真帳\" BatchFileName=\"B0000004.BATCH\"/></BatchList>\r\n"));
    menuSteps << newAlbum(dir + QStringLiteral("/新規.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const Batchlist* jobs = window->batchList();
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(jobs->BatchFolder(), Glob().DataFolder + QStringLiteral("/Batch/"));
    EXPECT_EQ(jobs->BatchFileName(), QStringLiteral("BatchList.xml"));
    ASSERT_EQ(jobs->Count(), 1);
    EXPECT_EQ(jobs->items()[0]->key(), QStringLiteral("B0000000"));
    EXPECT_EQ(jobs->items()[0]->BatchFileName(), QStringLiteral("B0000004.BATCH"));
    const AlbumPrintBatchUI* batchWindow = window->batchPrintWindow();
    ASSERT_NE(batchWindow, nullptr);
    EXPECT_FALSE(batchWindow->isVisible());
    EXPECT_EQ(batchWindow->batchlist(), jobs);
    EXPECT_EQ(batchWindow->lvwBatch->topLevelItemCount(), 1);
    // "一括印刷..." shows the window with the list, modeless.
    QAction* batchItem = window->menuItem(QStringLiteral("mnuFileBatchPrint"));
    ASSERT_TRUE(batchItem->isEnabled());
    batchItem->trigger();
    EXPECT_TRUE(batchWindow->isVisible());
    EXPECT_EQ(batchWindow->batchlist(), jobs);
}

TEST_F(AlbumLifecycle, CommandLineAlbumOpensWithoutTheStartMenu)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場D.qma"));
    window = makeWindow();
    menuShown = 0;
    ASSERT_EQ(start(QStringLiteral(",,RELATION,") + site), OrvaneMain::StartResult::MainLoop);
    EXPECT_EQ(menuShown, 0);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), site);
    EXPECT_EQ(window->relationFile(), QString());
    EXPECT_EQ(Glob().EnvFileName, QStringLiteral("Orvane2.env"));
    EXPECT_EQ(generations(site).size(), 1);
    EXPECT_EQ(Glob().RecentAlbums[0].path, site);

    // A second window without an album and with no answer: "終了" ends the start-up and closes the window.
    window = makeWindow();
    ASSERT_EQ(start(), OrvaneMain::StartResult::Quit);
    EXPECT_FALSE(window->isVisible());
}

// An album path alone, as a shell or a file manager gives it (with a blank in it, or relative to the current
// folder), opens as the launcher's start does.
TEST_F(AlbumLifecycle, AnAlbumPathAloneOpensAsTheLaunchersStartDoes)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場 G.qma"));
    const testsupport::CurrentFolder inAlbumFolder(dir);
    for (const QString& line : {site, QStringLiteral("現場 G.qma")}) {
        window = makeWindow();
        menuShown = 0;
        ASSERT_EQ(start(line), OrvaneMain::StartResult::MainLoop) << line.toStdString();
        EXPECT_EQ(menuShown, 0) << line.toStdString();
        ASSERT_TRUE(window->isAlbumOpen()) << seam.texts().join('|').toStdString();
        EXPECT_EQ(session().albumFilePath(), site);
        seam.answer(MsgResult::Yes);
        EXPECT_TRUE(window->Command_FileClose());
    }
}

// An album whose database another connection holds: the open fails with the in-use message, leaves no lock and no
// album values, and the start menu comes back; from there the album opens once it is free.
TEST_F(AlbumLifecycle, FailedOpenLeavesNoLockAndShowsTheStartMenuAgain)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場E.qma"));
    window = makeWindow();
    menuShown = 0;
    auto holder = SqlDatabase::open(database(site), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
    ASSERT_TRUE(holder);

    bool stateChecked = false;
    menuSteps << [&](frm_Menu& menu) {
        // The state the failed open left behind, seen from the start menu shown again.
        EXPECT_FALSE(window->isAlbumOpen());
        EXPECT_FALSE(session().database());
        EXPECT_EQ(session().albumFilePath(), QString());
        EXPECT_EQ(session().albumTitleName(), QString());
        EXPECT_EQ(session().openMode(), OpenMode::Reenter);
        EXPECT_FALSE(commandEnabled(QStringLiteral("FileSave")));
        EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("現場E")));
        stateChecked = true;
        holder.reset();
        return fileChoice(StartChoice::OtherFile, site)(menu);
    };
    ASSERT_EQ(start(QStringLiteral(",,RELATION,") + site), OrvaneMain::StartResult::MainLoop);
    EXPECT_TRUE(stateChecked);
    EXPECT_EQ(menuShown, 1);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), site);
    // The refusal was said by the database layer.
    bool refused = false;
    for (const MessageRequest& m : seam.messages())
        refused = refused || m.title == QStringLiteral("アルバムOPENエラー") || m.text == InUseMessage(site);
    EXPECT_TRUE(refused) << seam.texts().join('|').toStdString();
    // Only the successful open made a generation.
    EXPECT_EQ(generations(site).size(), 1);
}

// The close question's No keeps the album through "FileNew" and through the window's close box.
TEST_F(AlbumLifecycle, NoToTheCloseQuestionKeepsTheAlbum)
{
    const QString site = dir + QStringLiteral("/現場F.qma");
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    const int shown = menuShown;

    seam.answer(MsgResult::No);
    window->DispatchCommand(QStringLiteral("FileNew"));
    EXPECT_EQ(menuShown, shown);
    EXPECT_TRUE(window->isAlbumOpen());

    seam.answer(MsgResult::No);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(seam.texts().count(CloseQuestionText(QStringLiteral("現場F.qma"))), 2);

    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isAlbumOpen());
    EXPECT_FALSE(session().database());
}

// The buttons that had only their text show pictures of the installation, drawn like their neighbours'.
TEST_F(AlbumLifecycle, TextOnlyToolbarButtonsShowPictures)
{
    for (const char* key : {"EditPhotoJoinPhoto", "EditPhotoExportClipboard", "EditPhotoCopy", "EditPhotoPaste",
                            "JpegXMP_Inport"}) {
        QAction* button = window->toolButton(QLatin1String(key));
        ASSERT_NE(button, nullptr) << key;
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << key;
    }
}

// The windows that work on the album close with it, the backup window among them; the photo list keeps no
// column of the closed album.
TEST_F(AlbumLifecycle, NothingOutlivesTheAlbum)
{
    menuSteps << newAlbum(dir + QStringLiteral("/現場C.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    window->menuItem(QStringLiteral("mnuFileBackUp"))->trigger();
    QPointer<QWidget> backup = window->findChild<QWidget*>(QStringLiteral("frm_Backup"));
    ASSERT_TRUE(backup);
    EXPECT_TRUE(backup->isVisible());
    CellGrid* grid = window->ocxListPhotoFolder()->grid();
    EXPECT_GT(grid->MaxCols(), 3);

    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    QCoreApplication::processEvents();
    EXPECT_TRUE(!backup || !backup->isVisible());
    EXPECT_EQ(grid->MaxCols(), 0);
    EXPECT_EQ(grid->MaxRows(), 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w != window.get() && w->isVisible() && AlbumToolWindowNames().contains(w->objectName()))
            << w->objectName().toStdString();
}

// The windows that work on the album stay while its close question is up and go only after Yes: No through the
// toolbar's "作成", File>Open or the window's close box leaves every one of them open; after Yes the master editor
// asks about its unsaved work first, and its No keeps the album and every window open.
TEST_F(AlbumLifecycle, TheAlbumsWindowsCloseOnlyAfterTheQuestion)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場Q.qma"));
    const QString other = copyAlbum(site, QStringLiteral("別現場"));
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    window->show();

    window->menuItem(QStringLiteral("mnuFileBackUp"))->trigger();
    window->menuItem(QStringLiteral("mnuToolFolderEdit"))->trigger();
    window->toolButton(QStringLiteral("JpegXMP_Inport"))->trigger();
    QCoreApplication::processEvents();
    const QPointer<QWidget> backup = shownWindow("frm_Backup");
    const QPointer<QWidget> xmp = shownWindow("frm_XMP");
    const QPointer<FolderEdit> editor = qobject_cast<FolderEdit*>(shownWindow("FolderEdit").data());
    ASSERT_TRUE(backup && xmp && editor);
    // The editor holds a master with a folder nobody saved.
    editor->rules().NewMaster();
    ASSERT_FALSE(editor->rules().AddNewFolder(editor->rules().topPath()).isEmpty());
    const auto allOpen = [&] { return backup && backup->isVisible() && xmp && xmp->isVisible() && editor && editor->isVisible(); };
    const QString question = CloseQuestionText(QStringLiteral("現場Q.qma"));
    const QString discard = QStringLiteral("フォルダの変更が無効になります。よろしいですか？");

    const std::pair<const char*, std::function<void()>> routes[] = {
        {"toolbar 作成", [&] { window->toolButton(QStringLiteral("FileNew"))->trigger(); }},
        {"File>Open", [&] {
             seam.answerOpen({other});
             window->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
         }},
        {"close box", [&] { EXPECT_FALSE(window->close()); }},
    };
    for (const auto& [route, act] : routes) {
        seam.clear();
        seam.answer(MsgResult::No);
        act();
        QCoreApplication::processEvents();
        EXPECT_EQ(seam.texts(), QStringList{question}) << route;
        EXPECT_TRUE(allOpen()) << route;
        EXPECT_TRUE(window->isAlbumOpen()) << route;
        EXPECT_EQ(session().albumFilePath(), site) << route;
    }

    // Yes, then No to the editor's own question: nothing closes.
    seam.clear();
    seam.answer(MsgResult::Yes);
    seam.answer(MsgResult::No);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(seam.texts(), (QStringList{question, discard}));
    EXPECT_TRUE(allOpen());
    EXPECT_TRUE(window->isAlbumOpen());

    // Yes to both: every window goes with the album.
    seam.clear();
    seam.answer(MsgResult::Yes);
    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(window->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(seam.texts(), (QStringList{question, discard}));
    EXPECT_FALSE(window->isAlbumOpen());
    EXPECT_FALSE(session().database());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w != window.get() && w->isVisible() && AlbumToolWindowNames().contains(w->objectName()))
            << w->objectName().toStdString();
}

// What the user does in the master editor to have unsaved work: "新規作成", Enter, "フォルダの作成", Enter.
void makeUnsavedMaster(FolderEdit& editor)
{
    const auto enter = [] {
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("CmdClear")), Qt::LeftButton);
    enter();
    editor.tree()->selectPath(QStringLiteral("新しいマスタ"));
    editor.findChild<QAction*>(QStringLiteral("EditFolderNew"))->trigger();
    enter();
    ASSERT_TRUE(editor.rules().unsaved());
    ASSERT_TRUE(editor.rules().container().SearchFolder(QStringLiteral("新しいマスタ\\新しいフォルダ")));
    ASSERT_FALSE(editor.tree()->isEditing());
}

// Every way the program or the album ends, with the master editor holding a master nobody saved, with an album open
// and without: the editor asks its question once; its No keeps the program, the album, the editor with its work and
// the master browser as they were, and its Yes lets the way complete. (An album's own close question comes first.)
TEST_F(AlbumLifecycle, EveryWayOutAsksTheEditorOnceAndItsNoKeepsEverything)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場W.qma"));
    const QString other = copyAlbum(site, QStringLiteral("別現場W"));
    const QString question = CloseQuestionText(QStringLiteral("現場W.qma"));
    const QString discard = QStringLiteral("フォルダの変更が無効になります。よろしいですか？");
    const QString work = QStringLiteral("新しいマスタ\\新しいフォルダ"); // the folder nobody saved

    enum class End { Program, AlbumAt };
    struct Way {
        const char* name;
        std::function<void(const QString& made)> act; // `made`: where a new album is made
        End end;
        bool made; // the album the way ends at is the new one, else `other`
    };
    const auto newAlbumBy = [this](const std::function<void()>& trigger) {
        return [this, trigger](const QString& made) {
            menuSteps = {newAlbum(made)};
            trigger();
        };
    };
    const Way ways[] = {
        {"終了", [&](const QString&) { window->menuItem(QStringLiteral("mnuFileExit"))->trigger(); }, End::Program, false},
        {"close box", [&](const QString&) { window->close(); }, End::Program, false},
        {"作成", newAlbumBy([&] { window->toolButton(QStringLiteral("FileNew"))->trigger(); }), End::AlbumAt, true},
        {"新しいｱﾙﾊﾞﾑ", newAlbumBy([&] { window->menuItem(QStringLiteral("mnuFileNew"))->trigger(); }), End::AlbumAt,
         true},
        {"File>Open",
         [&](const QString&) {
             seam.answerOpen({other});
             window->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
         },
         End::AlbumAt, false},
        {"start menu 終了",
         [&](const QString&) {
             menuSteps.clear();
             window->toolButton(QStringLiteral("FileNew"))->trigger();
         },
         End::Program, false},
    };

    int row = 0;
    for (const bool albumOpen : {true, false}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (albumOpen ? " with the album open" : " without an album"));
            const QString made = dir + QStringLiteral("/新規W") + QString::number(++row) + QStringLiteral(".qma");
            window = makeWindow();
            ASSERT_EQ(start(QStringLiteral(",,RELATION,") + site), OrvaneMain::StartResult::MainLoop);
            if (!albumOpen) {
                seam.answer(MsgResult::Yes);
                ASSERT_TRUE(window->Command_FileClose());
            }
            window->show();
            window->menuItem(QStringLiteral("mnuToolFolderEdit"))->trigger();
            QCoreApplication::processEvents();
            const QPointer<FolderEdit> editor = qobject_cast<FolderEdit*>(shownWindow("FolderEdit").data());
            const QPointer<QWidget> browser = shownWindow("MasterFolderTree");
            ASSERT_TRUE(editor && browser);
            makeUnsavedMaster(*editor);
            ASSERT_FALSE(HasFatalFailure());
            const int menusBefore = menuShown;
            // The album's question is asked by every way but "終了"; the editor's answer decides.
            const bool albumAsked = albumOpen && QLatin1String(way.name) != QLatin1String("終了");
            const auto goWith = [&](MsgResult editorAnswer) {
                seam.clear();
                if (albumAsked)
                    seam.answer(MsgResult::Yes);
                seam.answer(editorAnswer);
                way.act(made);
                QCoreApplication::processEvents();
            };

            goWith(MsgResult::No);
            EXPECT_EQ(seam.texts(), (albumAsked ? QStringList{question, discard} : QStringList{discard}));
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->isAlbumOpen(), albumOpen);
            if (albumOpen)
                EXPECT_EQ(session().albumFilePath(), site);
            EXPECT_EQ(menuShown, menusBefore);
            ASSERT_TRUE(editor && editor->isVisible());
            EXPECT_TRUE(browser && browser->isVisible());
            EXPECT_TRUE(editor->rules().unsaved());
            EXPECT_TRUE(editor->rules().container().SearchFolder(work));

            goWith(MsgResult::Yes);
            EXPECT_EQ(questionsAsked(discard), 1);
            EXPECT_EQ(questionsAsked(question), albumAsked ? 1 : 0);
            EXPECT_FALSE(editor && editor->isVisible());
            if (way.end == End::Program) {
                EXPECT_FALSE(window->isVisible());
                EXPECT_FALSE(window->isAlbumOpen());
            } else {
                EXPECT_TRUE(window->isVisible());
                EXPECT_TRUE(window->isAlbumOpen());
                EXPECT_EQ(session().albumFilePath(), way.made ? made : other);
            }
        }
    }
}

// File>Open looks at the chosen album before it closes the open one: an album it refuses (untrusted, or without its
// files folder, its "Photo", "Stamp" or "Draft", or with a sub-folder that is a link) is refused with the open album
// still open and without the close question, and a database that is a link out of the album is never opened (its
// bytes, its times and its mode stay as they were; it is read-only, so a write open would fail).
TEST_F(AlbumLifecycle, FileOpenRefusesBeforeItClosesAndOpensNothingOutside)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場S.qma"));
    const QString text = fileText(site);
    const QString outside = dir + QStringLiteral("/outside/linked.db");
    QDir().mkpath(dir + QStringLiteral("/outside"));

    struct Case {
        const char* name;
        std::function<void(const QString& file)> spoil;
        QString says; // a part of the one message
    };
    // A sub-folder of the files folder taken away, and the refusal that names it in the album `name`.
    const auto withoutSubFolder = [](const char* sub) {
        return [sub](const QString& file) {
            ASSERT_TRUE(QDir(filesFolder(file) + QLatin1Char('/') + QLatin1String(sub)).removeRecursively());
        };
    };
    const auto missingSubFolder = [&](const char* name, const char* label, const char* sub) {
        return QString::fromUtf8(label) + filesFolder(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".qma"))
            + QLatin1Char('/') + QLatin1String(sub) + QStringLiteral("が存在しません");
    };
    const Case cases[] = {
        {"utf16",
         [&](const QString& file) {
             QByteArray bytes("\xFF\xFE");
             const QString utf16 = QString(text).replace(QStringLiteral("Shift_JIS"), QStringLiteral("UTF-16"));
             bytes += QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
             testsupport::writeFile(file, bytes);
         },
         QStringLiteral("UTF-16")},
        {"newer",
         [&](const QString& file) {
             static const QRegularExpression version(QStringLiteral("Version=\"[^\"]*\""));
             testsupport::writeCp932(file, QString(text).replace(version, QStringLiteral("Version=\"99.0.0\"")));
         },
         QStringLiteral("より新しいバージョン(99.0.0)")},
        {"linked",
         [&](const QString& file) {
             ASSERT_TRUE(QFile::rename(database(file), outside));
             ASSERT_TRUE(QFile::setPermissions(outside, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
             ASSERT_TRUE(QFile::link(outside, database(file)));
         },
         QStringLiteral("アルバムの外を指すリンク")},
        {"nofiles", [&](const QString& file) { ASSERT_TRUE(QDir(filesFolder(file)).removeRecursively()); },
         QStringLiteral("が存在しません")},
        {"nophoto", withoutSubFolder("Photo"), missingSubFolder("nophoto", "写真フォルダ", "Photo")},
        {"nostamp", withoutSubFolder("Stamp"), missingSubFolder("nostamp", "サムネイルフォルダ", "Stamp")},
        {"nodraft", withoutSubFolder("Draft"), missingSubFolder("nodraft", "参考図フォルダ", "Draft")},
        {"linkedphoto",
         [&](const QString& file) {
             const QString photo = filesFolder(file) + QStringLiteral("/Photo");
             ASSERT_TRUE(QDir(photo).removeRecursively());
             QDir().mkpath(dir + QStringLiteral("/outside/Photo"));
             ASSERT_TRUE(QFile::link(dir + QStringLiteral("/outside/Photo"), photo));
         },
         QStringLiteral("シンボリックリンクのため、アルバムを開けません。\r\nPhoto")},
    };

    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    for (const Case& c : cases) {
        // An album beside the first that each case spoils in its own way.
        const QString file = copyAlbum(site, QLatin1String(c.name));
        c.spoil(file);
        const QByteArray outsideBytes = testsupport::readFile(outside);
        const QFileInfo before(outside);
        const QDateTime modified = before.lastModified();
        const QDateTime accessed = before.lastRead();
        const QDateTime changed = before.metadataChangeTime();
        const auto mode = before.permissions();
        seam.clear();
        seam.answerOpen({file});
        window->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
        ASSERT_EQ(seam.texts().size(), 1) << c.name << ": " << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(seam.texts().first().contains(c.says)) << c.name << ": " << seam.texts().first().toStdString();
        EXPECT_TRUE(window->isAlbumOpen()) << c.name;
        EXPECT_EQ(session().albumFilePath(), site) << c.name;
        EXPECT_TRUE(session().database()) << c.name;
        if (QFileInfo::exists(outside)) {
            const QFileInfo after(outside);
            EXPECT_EQ(testsupport::readFile(outside), outsideBytes) << c.name;
            EXPECT_EQ(after.lastModified(), modified) << c.name;
            EXPECT_EQ(after.lastRead(), accessed) << c.name;
            EXPECT_EQ(after.metadataChangeTime(), changed) << c.name;
            EXPECT_EQ(after.permissions(), mode) << c.name;
        }
    }
}

// Every per-user file a run writes (start, a new album, the end) is, in the next run, a link to a file elsewhere:
// the next run (start with that album, the end) and each writer of its own (the trace log, the diagnostic log) leave
// those files as they were, and the links stay links.
TEST_F(AlbumLifecycle, PerUserFilesAreNeverWrittenThroughALink)
{
    // A data folder of this test's own.
    testsupport::EnvVar dataHome("XDG_DATA_HOME", (dir + QStringLiteral("/userdata")).toUtf8());
    const QString site = dir + QStringLiteral("/現場U.qma");
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    Glob().InputHistory->Insert(QStringLiteral("床掘り"), 1);
    window->DispatchCommand(QStringLiteral("FileExit"));
    ASSERT_FALSE(window->isVisible());

    const QString data = Glob().DataFolder;
    ASSERT_TRUE(data.startsWith(dir)) << data.toStdString();
    QStringList files;
    for (const QString& folder : {data, platform::SettingsStore::baseFolder()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // What the run wrote is among them: the recent albums, the column widths, the window's INI file, the input
    // history and the settings.
    for (const QString& written : {data + QStringLiteral("/usedfile.ini"), data + QStringLiteral("/CSprWth.ini"),
                                   data + QStringLiteral("/Orvane.ini"), data + QStringLiteral("/usedData.dat")})
        EXPECT_TRUE(files.contains(written)) << written.toStdString();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) {
        return f.startsWith(platform::SettingsStore::baseFolder());
    }));

    // Each per-user file becomes a link to a copy elsewhere.
    QHash<QString, QString> targets;
    QHash<QString, QByteArray> bytes;
    QHash<QString, QDateTime> times;
    QDir().mkpath(dir + QStringLiteral("/elsewhere"));
    for (const QString& file : std::as_const(files)) {
        const QString target = dir + QStringLiteral("/elsewhere/") + QString::number(targets.size()) + QLatin1Char('_')
            + QFileInfo(file).fileName();
        ASSERT_TRUE(QFile::rename(file, target)) << file.toStdString();
        ASSERT_TRUE(QFile::link(target, file));
        targets.insert(file, target);
        bytes.insert(file, testsupport::readFile(target));
        times.insert(file, QFileInfo(target).lastModified());
    }
    // The logs written line by line, as links too.
    const QString traceLog = data + QStringLiteral("/OVDOLOG.LOG");
    const QString diagnosticLog = data + QStringLiteral("/diagnostic.log");
    for (const QString& log : {traceLog, diagnosticLog}) {
        const QString target = dir + QStringLiteral("/elsewhere/") + QFileInfo(log).fileName();
        testsupport::writeFile(target, "kept\r\n");
        QFile::remove(log);
        ASSERT_TRUE(QFile::link(target, log));
        targets.insert(log, target);
        bytes.insert(log, "kept\r\n");
        times.insert(log, QFileInfo(target).lastModified());
    }

    // The next run: the album opened at the start, the program ended.
    window = makeWindow();
    seam.clear();
    menuSteps << fileChoice(StartChoice::OtherFile, site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    if (!QFileInfo(traceLog).isSymLink()) { // the start begins a new trace log: the link again
        QFile::remove(traceLog);
        ASSERT_TRUE(QFile::link(targets.value(traceLog), traceLog));
    }
    WriteZidoLog(QStringLiteral("一行"));
    EXPECT_FALSE(OpenDiagnosticLog(diagnosticLog));
    Glob().InputHistory->Insert(QStringLiteral("埋戻し"), 1);
    window->DispatchCommand(QStringLiteral("FileExit"));
    ASSERT_FALSE(window->isVisible());

    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        const std::string name = it.key().toStdString();
        EXPECT_TRUE(QFileInfo(it.key()).isSymLink()) << name;
        EXPECT_EQ(testsupport::readFile(it.value()), bytes.value(it.key())) << name;
        EXPECT_EQ(QFileInfo(it.value()).lastModified(), times.value(it.key())) << name;
    }
    // A refused write is said, each file's once in the run (the recent list is written at the open and again at the
    // end), naming the file; "Orvane.ini" says it for each of its keys.
    EXPECT_TRUE(seam.texts().contains(platform::linkRefusalText(data + QStringLiteral("/usedfile.ini"))))
        << seam.texts().join(QLatin1Char('|')).toStdString();
    const QStringList said = seam.texts();
    for (const QString& written :
         {QStringLiteral("usedfile.ini"), QStringLiteral("CSprWth.ini"), QStringLiteral("usedData.dat")}) {
        const QString refusal = platform::linkRefusalText(data + QLatin1Char('/') + written);
        EXPECT_EQ(std::count_if(said.cbegin(), said.cend(),
                                [&refusal](const QString& text) { return text.contains(refusal); }),
                  1)
            << written.toStdString() << ": " << said.join(QLatin1Char('|')).toStdString();
    }
}

// "FileSaveAs" refuses a name whose files folder exists without its album file, and leaves everything as it was.
TEST_F(AlbumLifecycle, SaveAsRefusesATakenFilesFolder)
{
    const QString site = dir + QStringLiteral("/現場G.qma");
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    QDir().mkpath(dir + QStringLiteral("/占有.Files"));
    seam.clear();
    seam.answerSave(dir + QStringLiteral("/占有.qma"));
    window->DispatchCommand(QStringLiteral("FileSaveAs"));
    EXPECT_EQ(seam.texts(), QStringList{kSaveAsInUseText});
    EXPECT_EQ(session().albumFilePath(), site);
    EXPECT_FALSE(QFileInfo(dir + QStringLiteral("/占有.qma")).exists());
}

// Another album is probed before the open one closes: its standard is applied only after a Yes, and a file that is
// not of the current format is refused before anything closes.
TEST_F(AlbumLifecycle, OpenWhileOpenProbesFirst)
{
    const QString site = dir + QStringLiteral("/現場L.qma");
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(Glob().KensaModeFile.isEmpty());

    QString text = fileText(site);
    ASSERT_TRUE(text.contains(QStringLiteral("<OrvaneAlbum ")));
    const QString works = dir + QStringLiteral("/工事.qma");
    testsupport::writeCp932(works, QString(text).replace(QStringLiteral("<OrvaneAlbum "),
                                                         QStringLiteral("<OrvaneAlbum KENSAMODE=\"MLIT_KOJI_H2803.xml\" ")));
    seam.clear();
    seam.answerOpen({works});
    seam.answer(MsgResult::No);
    window->DispatchCommand(QStringLiteral("FileOpen"));
    EXPECT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), site);
    EXPECT_TRUE(Glob().KensaModeFile.isEmpty());
    EXPECT_TRUE(Glob().KensaKind.isEmpty());

    const QString old = dir + QStringLiteral("/旧形式.qma");
    testsupport::writeCp932(old, QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneAlbum/>\r\n"));
    seam.clear();
    seam.answerOpen({old});
    window->DispatchCommand(QStringLiteral("FileOpen"));
    EXPECT_EQ(seam.texts(), QStringList{kOldFormatRefusal});
    EXPECT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), site);
}

// A photo whose thumbnail is gone gets it back at the open without a word; a photo whose file is gone is counted in
// a warning, and "FileSave" asks before saving (Cancel saves nothing). An album of another program version is saved
// at once with this one's.
TEST_F(AlbumLifecycle, MissingFilesAndVersionAtOpen)
{
    const QString site = dir + QStringLiteral("/現場H.qma");
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString jpeg = writeShot();
    ASSERT_FALSE(jpeg.isEmpty());
    const PhotoPtr first = window->photoListManager()->AddPhotoFromFile(jpeg);
    const PhotoPtr second = window->photoListManager()->AddPhotoFromFile(jpeg);
    ASSERT_TRUE(first && second);
    const QString firstStamp = first->StampFullPath();
    const QString secondPhoto = second->PhotoFullPath();
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());

    // The thumbnail of the first photo and the file of the second are lost; the file says an older version.
    ASSERT_TRUE(QFile::remove(firstStamp));
    ASSERT_TRUE(QFile::remove(secondPhoto));
    QString text = fileText(site);
    const QString version = QStringLiteral("Version=\"%1.%2.%3\"").arg(PICTORUM_VERSION_MAJOR).arg(PICTORUM_VERSION_MINOR).arg(PICTORUM_VERSION_PATCH);
    ASSERT_TRUE(text.contains(version));
    text.replace(version, QStringLiteral("Version=\"1.0.0\""));
    testsupport::writeCp932(site, text);

    seam.clear();
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_TRUE(QFileInfo(firstStamp).isFile());
    EXPECT_TRUE(fileText(site).contains(version));
    EXPECT_EQ(window->album()->Version(), GetAppVersionText());
    EXPECT_EQ(seam.texts(), QStringList{MissingPhotosText(1, {}, false)});
    EXPECT_EQ(seam.messages().value(0).style, MB::OKOnly | MB::Exclamation);

    setAlbumName(QStringLiteral("保存しない"));
    seam.clear();
    seam.answer(MsgResult::Cancel);
    window->DispatchCommand(QStringLiteral("FileSave"));
    EXPECT_EQ(seam.texts(), QStringList{kMissingFilesQuestion});
    EXPECT_FALSE(fileText(site).contains(QStringLiteral("保存しない")));
    seam.answer(MsgResult::Ok);
    window->DispatchCommand(QStringLiteral("FileSave"));
    EXPECT_TRUE(fileText(site).contains(QStringLiteral("保存しない")));
}

// A generation backup that cannot be made is reported; the album stays open.
TEST_F(AlbumLifecycle, FailedBackupIsReported)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場I.qma"));
    setBackupFileCopier([](const QString&, const QString&) { return false; });
    window->Command_FileOpen(site);
    setBackupFileCopier({});
    EXPECT_TRUE(window->isAlbumOpen());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, kBackupFailedText);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("確認"));
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Critical);
    EXPECT_TRUE(generations(site).isEmpty());
}

// A template whose album name is not given sends the user back to the start menu; the template is closed then
// without the question.
TEST_F(AlbumLifecycle, CancelledTemplateGoesBackToTheStartMenu)
{
    const QString site = dir + QStringLiteral("/現場J.qma");
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString templateFile = dir + QStringLiteral("/雛形J.qmt");
    seam.answerSave(templateFile);
    window->menuItem(QStringLiteral("mnuFileTemplate"))->trigger();
    ASSERT_TRUE(QFileInfo(templateFile).isFile());

    menuSteps << fileChoice(StartChoice::Template, templateFile) << fileChoice(StartChoice::OtherFile, site);
    seam.clear();
    seam.answer(MsgResult::Yes); // close 現場J; then the album-name dialog is cancelled (no answer)
    const int shown = menuShown;
    window->DispatchCommand(QStringLiteral("FileNew"));
    EXPECT_EQ(menuShown, shown + 2);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), site);
    EXPECT_EQ(seam.texts().count(CloseQuestionText(QStringLiteral("雛形J.qmt"))), 0);
    EXPECT_EQ(seam.fileDialogs().size(), 1); // the album name asked for the template, cancelled
}

// A new album of a works standard (the catalogue's choice) gets the management box before the unsorted box.
TEST_F(AlbumLifecycle, WorksStandardGetsTheManagementBox)
{
    window->setStartMenuRunner(worksAlbumMenu(dir + QStringLiteral("/現場K.qma")));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_TRUE(Glob().KensaKind.startsWith(QStringLiteral("koji")));
    const QStringList rows = folderRows();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("0:工事管理情報:INDEX_C:-1:0"));
    EXPECT_EQ(rows[1], QStringLiteral("1:未整理箱:Temp:-1:1"));
    // The album's standard has its definition: the label printing is offered.
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuLabel"))->isVisible());

    // The management box is edited in the index-data grid editor, which this installation does not ship: that is
    // said once, at the first click that needs it.
    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    QStandardItem* box = tree->model()->node(QStringLiteral("工事管理情報"));
    ASSERT_NE(box, nullptr);
    seam.clear();
    tree->nodeClick(box);
    tree->nodeClick(box);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("Ostrabin が存在しません。")});
}

// Every standard of the installed catalogue leads to an offered environment, and its new album gets the management
// box.
TEST_F(AlbumLifecycle, EveryCatalogueStandardMakesAnAlbumWithTheManagementBox)
{
    const XmlNode catalogue = LoadXML(testsupport::builtProgramFolder() + QStringLiteral("/Def/ModeList.xml"));
    ASSERT_TRUE(catalogue);
    QStringList definitions;
    for (const QString& category : CatalogueCategories(catalogue))
        for (const QString& section : ListCatalogueCategory(catalogue, category).sections)
            for (const CatalogueItem& item : ListCatalogueSection(catalogue, category, section).items)
                definitions << item.file;
    EXPECT_TRUE(definitions.contains(QStringLiteral("MLIT_KOJI_H1308.xml"))) << definitions.join(' ').toStdString();
    int n = 0;
    for (const QString& definition : std::as_const(definitions)) {
        SCOPED_TRACE(definition.toStdString());
        const QString site = dir + QStringLiteral("/工事%1.qma").arg(++n);
        window = makeWindow();
        window->setStartMenuRunner([&](const QString&) {
            const StandardLists lists = LoadStandardLists(QStringLiteral("0"));
            const auto choice = ChooseStandard(definition, lists.standardList, QString(), false, QStringLiteral("0"));
            StartMenuResult r;
            if (!choice || choice->envFileName.isEmpty()) {
                ADD_FAILURE() << "no offered environment";
                r.quit = true;
                return r;
            }
            r.choice = StartChoice::Catalogue;
            r.albumOpenMode = OpenMode::NewAlbum;
            r.envFileName = choice->envFileName;
            r.isGeneralAlbum = choice->isGeneralAlbum;
            r.editionCode = choice->editionCode;
            r.albumFilePath = site;
            r.albumTitleName = QFileInfo(site).completeBaseName();
            r.probe.hasKensaMode = true;
            r.probe.kensaModeFile = definition;
            r.probe.definition = choice->definition;
            return r;
        });
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_EQ(window->album()->TemplateName(), TemplateForPhotoStandard(Glob().KensaPhotoStandard));
        const QStringList rows = folderRows();
        ASSERT_GE(rows.size(), 2);
        EXPECT_EQ(rows[0], QStringLiteral("0:工事管理情報:INDEX_C:-1:0"));
    }
}

// A new general album takes the template the item editor chose in new-album mode; an editor closed without a choice
// leaves the environment's default template.
TEST_F(AlbumLifecycle, NewGeneralAlbumTakesTheTemplateChosenInTheItemEditor)
{
    const QStringList templates = QDir(testsupport::builtProgramFolder() + QStringLiteral("/TemplateI"))
                                      .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(templates.isEmpty());
    for (const QString& chosen : {templates.first(), QString()}) {
        SCOPED_TRACE(chosen.toStdString());
        const QString site = dir + QStringLiteral("/一般%1.qmb").arg(chosen.isEmpty() ? 2 : 1);
        window = makeWindow();
        OtherWindows windows = DefaultOtherWindows();
        QString offeredFolder;
        windows.newAlbumTemplate = [&](Album& album, QWidget*) {
            offeredFolder = album.TemplateFolder();
            return chosen;
        };
        window->setOtherWindows(windows);
        window->setStartMenuRunner([&](const QString&) {
            StartMenuResult r;
            r.choice = StartChoice::NewAlbum;
            r.albumOpenMode = OpenMode::NewAlbum;
            r.envFileName = QStringLiteral("OrvaneI.env");
            r.isGeneralAlbum = true;
            r.editionCode = QStringLiteral("0");
            r.albumFilePath = site;
            r.albumTitleName = QFileInfo(site).completeBaseName();
            return r;
        });
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_FALSE(offeredFolder.isEmpty());
        const QString expected =
            chosen.isEmpty() ? EnvironmentValue(EnvironmentName::DefaultTemplateName) : chosen;
        EXPECT_EQ(window->album()->TemplateName(), expected);
    }
}

// ---- What the user meets around the lifecycle -------------------------------------------------------------------

// While the start menu is up after a close, the caption names the closed album no more.
TEST_F(AlbumLifecycle, CaptionNamesNoAlbumWhileTheStartMenuIsUp)
{
    menuSteps << newAlbum(dir + QStringLiteral("/現場C.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("現場C")));
    QString atMenu;
    menuSteps << [&](frm_Menu&) {
        atMenu = window->windowTitle();
        return false; // "終了"
    };
    seam.answer(MsgResult::Yes);
    window->DispatchCommand(QStringLiteral("FileNew"));
    EXPECT_EQ(atMenu,
              Glob().OemInfo.TITLE
                  + QStringLiteral(" V%1.%2.%3")
                        .arg(PICTORUM_VERSION_MAJOR)
                        .arg(PICTORUM_VERSION_MINOR)
                        .arg(PICTORUM_VERSION_PATCH));
}

// "Orvane の終了" and "名前を付けてアルバムの保存" enter their albums in the recent list as a close does; the input
// history of the run is written when the window closes.
TEST_F(AlbumLifecycle, ExitAndSaveAsEnterTheRecentListAndTheInputHistoryIsKept)
{
    const QString a = makeAlbum(dir + QStringLiteral("/現場A.qma"));
    const QString b = makeAlbum(dir + QStringLiteral("/現場B.qma"));
    GetUsedFileInfo();
    ASSERT_EQ(Glob().RecentAlbums[0].path, b);

    // A opened from the dialog, then the program ends: A heads the list.
    menuSteps << fileChoice(StartChoice::OtherFile, a);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_EQ(session().albumFilePath(), a);
    seam.clear();
    seam.answerOpen({b});
    seam.answer(MsgResult::Yes);
    window->DispatchCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(session().albumFilePath(), b);
    // Save as: the window goes on with the copy, which heads the list before the album it came from.
    const QString c = dir + QStringLiteral("/現場C.qma");
    seam.answerSave(c);
    window->DispatchCommand(QStringLiteral("FileSaveAs"));
    ASSERT_EQ(session().albumFilePath(), c);
    GetUsedFileInfo();
    EXPECT_EQ(Glob().RecentAlbums[0].path, c);
    EXPECT_EQ(Glob().RecentAlbums[1].path, b);

    seam.clear();
    seam.answerOpen({a});
    seam.answer(MsgResult::Yes);
    window->DispatchCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(session().albumFilePath(), a);
    Glob().InputHistory->Insert(QStringLiteral("基礎工 配筋状況"), 1);
    window->DispatchCommand(QStringLiteral("FileExit"));
    EXPECT_FALSE(window->isVisible());
    GetUsedFileInfo();
    EXPECT_EQ(Glob().RecentAlbums[0].path, a);
    EXPECT_EQ(platform::readLinesCp932(Glob().DataFolder + QStringLiteral("/usedData.dat")).value(0),
              QStringLiteral("基礎工 配筋状況"));
}

// The customer edition asks for its album at once; cancelling that brings up the start menu, whose "終了" ends the
// program and whose choice is carried out in the customer edition.
TEST_F(AlbumLifecycle, CustomerEditionCancelledAlbumDialogShowsTheStartMenu)
{
    const QString customer = QStringLiteral("Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版");
    EXPECT_EQ(start(QStringLiteral("ZEDEDUZ")), OrvaneMain::StartResult::Quit);
    EXPECT_EQ(menuShown, 1);
    EXPECT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_FALSE(window->isVisible());

    window = makeWindow();
    seam.clear();
    const QString site = dir + QStringLiteral("/鉄塔.qmb");
    menuSteps << newAlbum(site, customer);
    ASSERT_EQ(start(QStringLiteral("ZEDEDUZ")), OrvaneMain::StartResult::MainLoop);
    EXPECT_EQ(menuShown, 2);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), site);
    EXPECT_EQ(session().editionCode(), QStringLiteral("11"));
}

// File>Open shows the opened album's template message for the event "Open"; an album without a standard definition
// offers no label printing.
TEST_F(AlbumLifecycle, OpenShowsTheTemplateMessageOfTheOpenedAlbum)
{
    // A program folder of our own, whose template carries a message.
    const QString prog = dir + QStringLiteral("/prog");
    QDirIterator it(testsupport::builtProgramFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        if (QFileInfo(from).isExecutable())
            continue;
        const QString to = prog + from.mid(testsupport::builtProgramFolder().size());
        QDir().mkpath(QFileInfo(to).absolutePath());
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    platform::setProgramFolder(prog);
    const QString templateFile = prog + QStringLiteral("/Template/") + kStandard;
    QString text = platform::readTextCp932(templateFile);
    text.replace(
        QStringLiteral("</OrvaneTemplate>"),
        QStringLiteral("<Message><Open Flag=\"True\" Data=\"写真の撮り直しに注意\"/></Message></OrvaneTemplate>"));
    ASSERT_TRUE(platform::writeTextCp932(templateFile, text));

    const QString site = makeAlbum(dir + QStringLiteral("/現場M.qma"));
    menuSteps << newAlbum(dir + QStringLiteral("/現場N.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    seam.clear();
    seam.answerOpen({site});
    seam.answer(MsgResult::Yes);
    window->DispatchCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(session().albumFilePath(), site);
    EXPECT_EQ(seam.texts().count(QStringLiteral("写真の撮り直しに注意")), 1) << seam.texts().join('|').toStdString();
    EXPECT_FALSE(window->menuItem(QStringLiteral("mnuLabel"))->isVisible());
}

// ---- Rules -------------------------------------------------------------------------------------------------------

TEST(AlbumLifecycleRules, RedrawChoice)
{
    StartMenuResult menu;
    menu.albumFilePath = QStringLiteral("/a/x.qma");
    struct Case {
        QString code;
        bool exists;
        QString relation;
        int choice;
        RedrawAction action;
        QString file;
    };
    const Case cases[] = {
        {"11", true, "", StartChoice::NewAlbum, RedrawAction::OpenFile, "/path.qma"},
        {"12", false, "", StartChoice::OtherFile, RedrawAction::NewAlbum, ""},
        {"2", true, "", StartChoice::None, RedrawAction::CsvImport, "/a/x.qma"},
        {"0", true, "/a/x.qma", StartChoice::OtherFile, RedrawAction::OpenFile, "/a/x.qma"},
        {"0", false, "", StartChoice::NewAlbum, RedrawAction::NewAlbum, ""},
        {"0", false, "", StartChoice::Catalogue, RedrawAction::NewAlbum, ""},
        {"0", false, "", StartChoice::RecentAlbum, RedrawAction::OpenFile, "/a/x.qma"},
        {"0", false, "", StartChoice::OtherFile, RedrawAction::OpenFile, "/a/x.qma"},
        {"0", false, "", StartChoice::Template, RedrawAction::OpenTemplate, "/a/x.qma"},
        {"0", false, "", StartChoice::None, RedrawAction::Nothing, ""},
    };
    for (const Case& c : cases) {
        menu.choice = c.choice;
        const RedrawChoice r = RedrawChoiceFor(c.code, QStringLiteral("/path.qma"), c.exists, c.relation, menu);
        EXPECT_EQ(r.action, c.action) << c.code.toStdString() << " " << c.choice;
        EXPECT_EQ(r.file, c.file) << c.code.toStdString() << " " << c.choice;
    }
}

TEST(AlbumLifecycleRules, CustomerComboList)
{
    testsupport::CleanState state;
    platform::setProgramFolder(testsupport::builtProgramFolder());
    ASSERT_TRUE(OrvaneMain::LoadCustomerComboList());
    const auto& list = Glob().CustomerComboList;
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().Name, QStringLiteral("準備工"));
    ASSERT_GE(list.first().items.size(), 2);
    EXPECT_EQ(list.first().items[0].Name, QStringLiteral("測量"));
    EXPECT_EQ(list.first().items[0].Check, QString());

    // A file that does not load: false without a message. An entry without a name: an error to the caller.
    const QString prog = state.dir() + "/prog";
    platform::setProgramFolder(prog);
    ScriptedMessageSeam seam;
    EXPECT_FALSE(OrvaneMain::LoadCustomerComboList());
    testsupport::writeCp932(prog + "/halven/hal_cmblist.xml",
                            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<L><WorkType/></L>\r\n");
    EXPECT_THROW(OrvaneMain::LoadCustomerComboList(), AppError);
    EXPECT_TRUE(seam.texts().isEmpty());
}

// The automatic first folders: only for a new album with the setting on, from the top elements of the template's
// tree master in the program folder's "Masters".
class AutoFolders : public FolderTreeTest {};

TEST_F(AutoFolders, MadeFromTheTreeMaster)
{
    const QString prog = state.dir() + "/prog";
    platform::setProgramFolder(prog);
    testsupport::writeCp932(prog + "/Masters/Tree.xml",
                            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Master>\r\n\t<Folder Name=\"準備工\"/>\r\n"
                            "\t<Folder Name=\"本体工\"><Folder Name=\"下層\"/></Folder>\r\n</Master>\r\n");
    attach();
    AppState& g = Glob();
    g.TreeMasterFile = "Tree.xml";

    struct Case {
        int mode;
        QString setting;
        QString master;
        bool made;
    };
    const Case cases[] = {
        {OpenMode::OpenAlbum, "1", "Tree.xml", false},
        {OpenMode::NewAlbum, "0", "Tree.xml", false},
        {OpenMode::NewAlbum, "1", "Missing.xml", false},
        {OpenMode::NewAlbum, "1", "../Masters/Tree.xml", false},
        {OpenMode::NewAlbum, "1", "Tree.xml", true},
    };
    for (const Case& c : cases) {
        g.SystemSettings[Setting::AutoFolders] = c.setting;
        g.TreeMasterFile = c.master;
        g.StartFolderNames.clear();
        OrvaneMain::PhotoFolAutoMake(*pane, c.mode);
        EXPECT_EQ(root.SearchFolder("準備工") != nullptr, c.made) << c.mode << c.setting.toStdString() << c.master.toStdString();
        EXPECT_EQ(g.StartFolderNames.isEmpty(), !c.made);
    }
    EXPECT_EQ(g.StartFolderNames, QStringList({"準備工", "本体工"}));
    EXPECT_TRUE(root.SearchFolder("本体工"));
}

} // namespace

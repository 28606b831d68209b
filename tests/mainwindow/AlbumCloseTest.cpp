// The close of the album: its question, the windows that go with it, and every way the program or the album ends
// with the master editor holding unsaved work; the real start-up and main window, offscreen, with the installed
// data of the build.
#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumSession.h"
#include "album/SqlEngine.h"
#include "app/OrvaneMain.h"
#include "attributes/CellGrid.h"
#include "attributes/FolderEdit.h"
#include "attributes/FolderEditRules.h"
#include "attributes/FolderNodeTree.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/MainWindowRules.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "printing/AlbumPrintSettingUI.h"
#include "ui/PhotoViewer.h"
#include "ui/PhotoWindow.h"
#include "album/FolderList.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/frm_Menu.h"

#include "AlbumLifecycleFixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QButtonGroup>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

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

// マスタ編集 chosen in `window` (shown) and a master nobody saved made in the editor; the editor and the master
// browser beside it.
struct EditorAtWork {
    QPointer<FolderEdit> editor;
    QPointer<QWidget> browser;
};
void openEditorWithUnsavedMaster(AlbumUI& window, EditorAtWork& work)
{
    window.menuItem(QStringLiteral("mnuToolFolderEdit"))->trigger();
    QCoreApplication::processEvents();
    work.editor = qobject_cast<FolderEdit*>(shownWindow("FolderEdit").data());
    work.browser = shownWindow("MasterFolderTree");
    ASSERT_TRUE(work.editor && work.browser);
    makeUnsavedMaster(*work.editor);
}

// Every way the program or the album ends or is replaced, with the master editor holding a master nobody saved, with
// an album open and without: the editor asks its question once, before anything is closed, saved or copied; its No
// keeps the program, the album, the editor with its work and the master browser as they were (nothing made, nothing
// copied), and its Yes lets the way complete. (An album's own close question comes first.) The ways: the program's
// end, the window's close box, a new album from the toolbar and the menu, File>Open from the menu and the toolbar,
// the start menu's other file, recent album and "終了", and "名前を付けて保存".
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
        std::function<void(const QString& made)> act; // `made`: where a new album or a copy is made
        End end;
        bool made;                 // the album the way ends at is `made`, else `other`
        bool albumQuestion = true; // with an album open, the album's own close question comes first
        bool withoutAlbum = true;  // the way is there without an album too
    };
    const auto newAlbumBy = [this](const std::function<void()>& trigger) {
        return [this, trigger](const QString& made) {
            menuSteps = {newAlbum(made)};
            trigger();
        };
    };
    const auto startMenuChoice = [this](const std::function<MenuStep()>& step) {
        return [this, step](const QString&) {
            menuSteps = {step()};
            window->toolButton(QStringLiteral("FileNew"))->trigger();
        };
    };
    const auto saveAs = [this](const std::function<void()>& trigger) {
        return [this, trigger](const QString& made) {
            seam.answerSave(made);
            trigger();
        };
    };
    const Way ways[] = {
        {"終了", [&](const QString&) { window->menuItem(QStringLiteral("mnuFileExit"))->trigger(); }, End::Program,
         false, false},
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
        {"開く",
         [&](const QString&) {
             seam.answerOpen({other});
             window->toolButton(QStringLiteral("FileOpen"))->trigger();
         },
         End::AlbumAt, false},
        {"start menu その他のファイル", startMenuChoice([&] { return fileChoice(StartChoice::OtherFile, other); }),
         End::AlbumAt, false},
        {"start menu 最近開いたファイル", startMenuChoice([&] {
             SetUsedFileInfo(other);
             return recentAlbum(other);
         }),
         End::AlbumAt, false},
        {"start menu 終了",
         [&](const QString&) {
             menuSteps.clear();
             window->toolButton(QStringLiteral("FileNew"))->trigger();
         },
         End::Program, false},
        {"名前を付けて保存", saveAs([&] { window->DispatchCommand(QStringLiteral("FileSaveAs")); }), End::AlbumAt, true,
         false, false},
    };

    int row = 0;
    for (const bool albumOpen : {true, false}) {
        for (const Way& way : ways) {
            if (!albumOpen && !way.withoutAlbum)
                continue;
            SCOPED_TRACE(std::string(way.name) + (albumOpen ? " with the album open" : " without an album"));
            const QString made = dir + QStringLiteral("/新規W") + QString::number(++row) + QStringLiteral(".qma");
            window = makeWindow();
            ASSERT_EQ(start(QStringLiteral(",,RELATION,") + site), OrvaneMain::StartResult::MainLoop);
            if (!albumOpen) {
                seam.answer(MsgResult::Yes);
                ASSERT_TRUE(window->Command_FileClose());
            }
            window->show();
            EditorAtWork atWork;
            openEditorWithUnsavedMaster(*window, atWork);
            ASSERT_FALSE(HasFatalFailure());
            const QPointer<FolderEdit>& editor = atWork.editor;
            const QPointer<QWidget>& browser = atWork.browser;
            const int menusBefore = menuShown;
            // The album's question is asked by every way that closes it with its question; the editor's answer
            // decides.
            const bool albumAsked = albumOpen && way.albumQuestion;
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
            EXPECT_FALSE(QFileInfo::exists(made)); // nothing made, nothing copied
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

// The windows that work on the album's database or files, left open when the album is closed by a way that then
// chooses the same album again (開く, 作成 and 新しいｱﾙﾊﾞﾑ with the start menu's other file, the start menu's recent
// list): the album opens as itself, nobody is told that it is in use, and between the close and the open nothing of
// the program holds the album's database (no window waits for its deletion to let go of it).
TEST_F(AlbumLifecycle, AWindowLeftOpenLetsTheSameAlbumOpenAgain)
{
    const QString site = makeAlbum(dir + QStringLiteral("/再開.qma"));
    const QString inUse = QStringLiteral("他のユーザーが使用中の為、開くことができません。");
    // A photo in the album, for the photo window and the print's pages.
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    window->show();
    const auto userFolder = [this] {
        for (const FolderListPtr& f : *window->ocxSortPhotoFolder()->folderList())
            if (f->FolderType() == FolderType::User)
                return f->key();
        return QString();
    };
    const QString folder = userFolder();
    window->ocxSortPhotoFolder()->changeCurrentFolder(folder);
    window->setActivePane(Pane::SortPhotoFolder);
    seam.answerOpen({writeShot()});
    window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
    ASSERT_EQ(window->album()->photoList()->count(), 1) << seam.texts().join('\n').toStdString();
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    SetUsedFileInfo(site);
    const QString pdf = dir + QStringLiteral("/再開.PDF");

    struct Shown {
        const char* name;
        std::function<QPointer<QWidget>()> open; // the window, shown
    };
    const auto printDialog = [this] { return QPointer<QWidget>(window->printDialog()); };
    const Shown windows[] = {
        {"印刷プレビュー",
         [&] {
             window->menuItem(QStringLiteral("mnuFilePrintSetting"))->trigger();
             const QPointer<AlbumPrintSettingUI> dialog = window->printDialog();
             EXPECT_TRUE(dialog && QTest::qWaitFor([&] { return dialog->LoadPhase() == 2; }, 5000));
             return printDialog();
         }},
        {"印刷 ▸ ｱﾙﾊﾞﾑ(ﾌﾟﾚﾋﾞｭｰ) after its PDF出力",
         [&] {
             window->toolEntry(QStringLiteral("FilePrintSetting"), QStringLiteral("FilePrintSetting"))->trigger();
             const QPointer<AlbumPrintSettingUI> dialog = window->printDialog();
             EXPECT_TRUE(dialog && QTest::qWaitFor([&] { return dialog->LoadPhase() == 2; }, 5000));
             if (!dialog)
                 return printDialog();
             QTest::mouseClick(dialog->optPrint->button(1), Qt::LeftButton);
             seam.answerSave(pdf);
             QTest::mouseClick(dialog->ocxCommandPrint, Qt::LeftButton);
             EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).isFile(); }, 5000));
             QFile::remove(pdf);
             return printDialog();
         }},
        {"写真窓",
         [&] {
             window->ocxSortPhotoFolder()->changeCurrentFolder(folder);
             window->ocxListPhotoFolder()->grid()->setActiveCell(1, 1);
             // 写真窓 pressed (a button left down is raised and pressed again).
             if (window->photoWindowButton())
                 window->toolButton(QStringLiteral("PhotoWindow"))->trigger();
             window->toolButton(QStringLiteral("PhotoWindow"))->trigger();
             QCoreApplication::processEvents();
             return QPointer<QWidget>(PhotoWindowViewer());
         }},
        {"ﾁｪｯｸ",
         [&] {
             window->toolButton(QStringLiteral("ToolCheck"))->trigger();
             QCoreApplication::processEvents();
             return shownWindow("frm_Check");
         }},
        {"バックアップ",
         [&] {
             window->menuItem(QStringLiteral("mnuFileBackUp"))->trigger();
             QCoreApplication::processEvents();
             return shownWindow("frm_Backup");
         }},
    };
    struct Way {
        const char* name;
        std::function<void()> choose; // closes the album (its question answered Yes) and chooses it again
    };
    // The start menu's answer, looked at as it shows: the album's database is free by then.
    const auto menuAnswer = [&](MenuStep step) {
        return [this, step, site](frm_Menu& menu) {
            EXPECT_FALSE(session().database());
            EXPECT_TRUE(SqlFileLock::take(database(site))) << "the closed album's database is still held";
            return step(menu);
        };
    };
    const Way ways[] = {
        {"開く",
         [&] {
             seam.answerOpen({site});
             window->toolButton(QStringLiteral("FileOpen"))->trigger();
         }},
        {"作成, その他のファイル",
         [&] {
             menuSteps = {menuAnswer(fileChoice(StartChoice::OtherFile, site))};
             window->toolButton(QStringLiteral("FileNew"))->trigger();
         }},
        {"新しいｱﾙﾊﾞﾑ, その他のファイル",
         [&] {
             menuSteps = {menuAnswer(fileChoice(StartChoice::OtherFile, site))};
             window->menuItem(QStringLiteral("mnuFileNew"))->trigger();
         }},
        {"作成, 最近開いたファイル",
         [&] {
             menuSteps = {menuAnswer(recentAlbum(site))};
             window->toolButton(QStringLiteral("FileNew"))->trigger();
         }},
    };
    for (const Shown& shown : windows) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(shown.name) + " / " + way.name);
            ASSERT_NO_FATAL_FAILURE(startShownOn(site));
            const QPointer<QWidget> open = shown.open();
            ASSERT_TRUE(open && open->isVisible());

            seam.clear();
            seam.answer(MsgResult::Yes);
            way.choose();
            EXPECT_FALSE(seam.texts().join('\n').contains(inUse)) << seam.texts().join('\n').toStdString();
            EXPECT_EQ(seam.texts(), QStringList{CloseQuestionText(QStringLiteral("再開.qma"))});
            ASSERT_TRUE(window->isAlbumOpen());
            EXPECT_EQ(session().albumFilePath(), site);
            EXPECT_EQ(window->album()->photoList()->count(), 1);
            EXPECT_FALSE(open && open->isVisible());
            seam.answer(MsgResult::Yes);
            ASSERT_TRUE(window->Command_FileClose());
        }
    }
}

// The print dialog's preview lets the windows work while it draws its pages. Closed in the middle of a drawing - by
// Escape or 閉じる in the dialog, or with the album by 開く or 作成 choosing the same album in the main window - the
// drawing stops, nothing is left working on a window or an album that is gone, and the album opens again as itself.
TEST_F(AlbumLifecycle, APreviewClosedWhileItDrawsStopsItsDrawingFirst)
{
    const QString site = makeAlbum(dir + QStringLiteral("/描画中.qma"));
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    window->show();
    QString folder;
    for (const FolderListPtr& f : *window->ocxSortPhotoFolder()->folderList())
        if (f->FolderType() == FolderType::User)
            folder = f->key();
    window->ocxSortPhotoFolder()->changeCurrentFolder(folder);
    window->setActivePane(Pane::SortPhotoFolder);
    QStringList shots;
    for (int i = 0; i < 6; ++i)
        shots << writeShot();
    seam.answerOpen(shots);
    window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
    ASSERT_EQ(window->album()->photoList()->count(), 6) << seam.texts().join('\n').toStdString();
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    const QString inUse = QStringLiteral("他のユーザーが使用中の為、開くことができません。");

    struct Way {
        const char* name;
        std::function<void(AlbumPrintSettingUI& dialog)> choose;
        bool albumClosed;
    };
    const Way ways[] = {
        {"Escape", [](AlbumPrintSettingUI& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }, false},
        {"閉じる", [](AlbumPrintSettingUI& dialog) { QTest::mouseClick(dialog.ocxCommandCancel, Qt::LeftButton); },
         false},
        {"開く",
         [&](AlbumPrintSettingUI&) {
             seam.answer(MsgResult::Yes);
             seam.answerOpen({site});
             window->toolButton(QStringLiteral("FileOpen"))->trigger();
         },
         true},
        {"作成, その他のファイル",
         [&](AlbumPrintSettingUI&) {
             seam.answer(MsgResult::Yes);
             menuSteps = {fileChoice(StartChoice::OtherFile, site)};
             window->toolButton(QStringLiteral("FileNew"))->trigger();
         },
         true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(startShownOn(site));
        window->menuItem(QStringLiteral("mnuFilePrintSetting"))->trigger();
        const QPointer<AlbumPrintSettingUI> dialog = window->printDialog();
        ASSERT_TRUE(dialog && QTest::qWaitFor([&] { return dialog->LoadPhase() == 2; }, 5000));
        // The way is chosen as the drawing yields for the second time (a click meanwhile).
        int yields = 0;
        dialog->renderer().yield = [&] {
            if (++yields == 2 && dialog)
                way.choose(*dialog);
            QCoreApplication::processEvents();
        };
        seam.clear();
        dialog->RePreview();
        EXPECT_GE(yields, 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 5000)) << "the dialog is still there";
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_EQ(session().albumFilePath(), site);
        EXPECT_EQ(window->album()->photoList()->count(), 6);
        EXPECT_FALSE(seam.texts().join('\n').contains(inUse)) << seam.texts().join('\n').toStdString();
        EXPECT_EQ(seam.texts(), way.albumClosed ? QStringList{CloseQuestionText(QStringLiteral("描画中.qma"))}
                                                : QStringList())
            << seam.texts().join('\n').toStdString();
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
    }
}

// A way out chosen while the preview draws stops the drawing without a word; when the way then ends with the album
// kept (いいえ to the close question), the dialog stays and draws its next preview whole: the stop asked of the
// drawing is not left standing, so that no later preview, print or PDF skips its pictures.
TEST_F(AlbumLifecycle, AWayOutRefusedAfterAPreviewStoppedLeavesItDrawingWhole)
{
    const QString site = makeAlbum(dir + QStringLiteral("/描画後.qma"));
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    window->show();
    QString folder;
    for (const FolderListPtr& f : *window->ocxSortPhotoFolder()->folderList())
        if (f->FolderType() == FolderType::User)
            folder = f->key();
    window->ocxSortPhotoFolder()->changeCurrentFolder(folder);
    window->setActivePane(Pane::SortPhotoFolder);
    QStringList shots;
    for (int i = 0; i < 6; ++i)
        shots << writeShot();
    seam.answerOpen(shots);
    window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
    ASSERT_EQ(window->album()->photoList()->count(), 6) << seam.texts().join('\n').toStdString();

    window->menuItem(QStringLiteral("mnuFilePrintSetting"))->trigger();
    const QPointer<AlbumPrintSettingUI> dialog = window->printDialog();
    ASSERT_TRUE(dialog && QTest::qWaitFor([&] { return dialog->LoadPhase() == 2; }, 5000));
    int yields = 0;
    dialog->renderer().yield = [&] {
        ++yields;
        QCoreApplication::processEvents();
    };
    dialog->RePreview();
    const int whole = yields;
    ASSERT_GE(whole, 2);

    const struct {
        const char* name;
        std::function<void()> choose;
    } ways[] = {
        {"開く",
         [&] {
             seam.answer(MsgResult::No);
             seam.answerOpen({site});
             window->toolButton(QStringLiteral("FileOpen"))->trigger();
         }},
        {"作成",
         [&] {
             seam.answer(MsgResult::No);
             window->toolButton(QStringLiteral("FileNew"))->trigger();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        yields = 0;
        dialog->renderer().yield = [&] {
            if (++yields == 2)
                way.choose();
            QCoreApplication::processEvents();
        };
        seam.clear();
        dialog->RePreview();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->PreviewRendering() && seam.texts().size() == 1; }, 5000))
            << seam.texts().join('\n').toStdString();
        // Nothing follows the answer: what it left queued is handled, and the album stays open.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_EQ(seam.texts(), QStringList{CloseQuestionText(QStringLiteral("描画後.qma"))});
        EXPECT_FALSE(dialog->PreviewCancel());
        yields = 0;
        dialog->renderer().yield = [&] {
            ++yields;
            QCoreApplication::processEvents();
        };
        dialog->RePreview();
        EXPECT_EQ(yields, whole) << "the next preview skipped its pictures";
    }
}

// Every way that closes the album, its save failing (the album's folder no longer written to): the album stays open
// with what the user changed, and one box says so - the album file and why, in the user's words, and that it can be
// saved elsewhere - asking whether to close it unsaved; its No (the default) keeps the program, the album and its
// change, nothing made and no start menu shown. 名前を付けてｱﾙﾊﾞﾑを保存 into a folder that is written to then saves the
// album with the change; the same way again, answered Yes, completes (the album file keeps what it held). The ways:
// the window's close box, 終了, ｱﾙﾊﾞﾑを開く and 開く, 新しいｱﾙﾊﾞﾑ and 作成, and the start menu's other file and
// template.
TEST_F(AlbumLifecycle, AFailedSaveKeepsTheAlbumOpen)
{
    QDir().mkpath(dir + QStringLiteral("/現場"));
    const QString site = makeAlbum(dir + QStringLiteral("/現場/現場S.qma"));
    const QString other = copyAlbum(site, QStringLiteral("別現場S"));
    const QString siteFolder = QFileInfo(site).absolutePath();
    const QString templateFile = dir + QStringLiteral("/雛形/現場S.qmt");
    QDir().mkpath(QFileInfo(templateFile).absolutePath());
    startShownOn(other);
    ASSERT_FALSE(HasFatalFailure());
    seam.answerSave(templateFile);
    window->menuItem(QStringLiteral("mnuFileTemplate"))->trigger();
    ASSERT_TRUE(QFileInfo(templateFile).isFile()) << seam.texts().join('|').toStdString();

    enum class End { Program, Other, Made };
    struct Way {
        const char* name;
        std::function<void(const QString& made)> act; // `made`: where a new album or a template's copy is made
        bool albumQuestion;                          // the album's own close question comes first
        End end;
    };
    const auto menuThen = [this](const std::function<MenuStep(const QString&)>& step,
                                 const std::function<void()>& trigger) {
        return [this, step, trigger](const QString& made) {
            menuSteps = {step(made)};
            trigger();
        };
    };
    const auto toolbarNew = [this] { window->toolButton(QStringLiteral("FileNew"))->trigger(); };
    const Way ways[] = {
        {"close box", [&](const QString&) { window->close(); }, true, End::Program},
        {"終了", [&](const QString&) { window->menuItem(QStringLiteral("mnuFileExit"))->trigger(); }, false,
         End::Program},
        {"ｱﾙﾊﾞﾑを開く",
         [&](const QString&) {
             seam.answerOpen({other});
             window->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
         },
         true, End::Other},
        {"開く",
         [&](const QString&) {
             seam.answerOpen({other});
             window->toolButton(QStringLiteral("FileOpen"))->trigger();
         },
         true, End::Other},
        {"新しいｱﾙﾊﾞﾑ", menuThen([&](const QString& made) { return newAlbum(made); },
                               [&] { window->menuItem(QStringLiteral("mnuFileNew"))->trigger(); }),
         true, End::Made},
        {"作成", menuThen([&](const QString& made) { return newAlbum(made); }, toolbarNew), true, End::Made},
        {"start menu その他のファイル",
         menuThen([&](const QString&) { return fileChoice(StartChoice::OtherFile, other); }, toolbarNew), true,
         End::Other},
        {"start menu テンプレート",
         menuThen(
             [&](const QString& made) -> MenuStep {
                 return [this, made, templateFile](frm_Menu& menu) {
                     seam.answerSave(made); // the album the template becomes
                     return fileChoice(StartChoice::Template, templateFile)(menu);
                 };
             },
             toolbarNew),
         true, End::Made},
    };

    int row = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ++row;
        const QString made = dir + QStringLiteral("/新規S%1.qma").arg(row);
        const QString rescue = dir + QStringLiteral("/救出S%1.qma").arg(row);
        const QString change = QStringLiteral("変更%1").arg(row);
        startShownOn(site);
        ASSERT_FALSE(HasFatalFailure());
        setAlbumName(change);
        const QByteArray before = testsupport::readFile(site);
        testsupport::UnwritableFolder locked(siteFolder);
        if (!locked.refused().empty())
            GTEST_SKIP() << locked.refused();
        const int menusBefore = menuShown;

        // No: everything stays.
        seam.clear();
        if (way.albumQuestion)
            seam.answer(MsgResult::Yes);
        seam.answer(MsgResult::No);
        way.act(made);
        QCoreApplication::processEvents();
        const QStringList told = seam.texts();
        ASSERT_EQ(told.size(), way.albumQuestion ? 2 : 1) << told.join('|').toStdString();
        if (way.albumQuestion)
            EXPECT_EQ(told.first(), CloseQuestionText(QStringLiteral("現場S.qma")));
        const MessageRequest& box = seam.messages().last();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("アルバムを保存できませんでした。\r\n")
                                        + QDir::toNativeSeparators(site) + QStringLiteral(" : ")))
            << box.text.toStdString();
        EXPECT_EQ(box.text, CloseUnsavedQuestionText(box.text.section(QStringLiteral("\r\n"), 1, 1)));
        EXPECT_FALSE(box.text.contains(QStringLiteral("AlbumPersister"))) << box.text.toStdString();
        EXPECT_EQ(box.style & MB::ButtonMask, MB::YesNo);
        EXPECT_EQ(box.style & MB::DefaultMask, MB::DefaultButton2);
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_EQ(session().albumFilePath(), site);
        EXPECT_EQ(albumName(), change);
        EXPECT_TRUE(commandEnabled(QStringLiteral("FileSave")));
        EXPECT_EQ(testsupport::readFile(site), before);
        EXPECT_EQ(menuShown, menusBefore);
        EXPECT_FALSE(QFileInfo::exists(made));

        // The album saved elsewhere, with the change; it stays the open one.
        seam.clear();
        seam.answerSave(rescue);
        window->menuItem(QStringLiteral("mnuFileSaveAs"))->trigger();
        EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("保存しました。")});
        EXPECT_TRUE(fileText(rescue).contains(change));
        EXPECT_TRUE(QFileInfo(database(rescue)).isFile());
        EXPECT_EQ(session().albumFilePath(), site);

        // Yes: the way completes, the album file as it was.
        seam.clear();
        if (way.albumQuestion)
            seam.answer(MsgResult::Yes);
        seam.answer(MsgResult::Yes);
        way.act(made);
        QCoreApplication::processEvents();
        EXPECT_EQ(seam.messages().value(way.albumQuestion ? 1 : 0).text, box.text);
        EXPECT_EQ(testsupport::readFile(site), before);
        switch (way.end) {
        case End::Program:
            EXPECT_FALSE(window->isVisible());
            EXPECT_FALSE(window->isAlbumOpen());
            break;
        case End::Other:
        case End::Made:
            ASSERT_TRUE(window->isAlbumOpen()) << seam.texts().join('|').toStdString();
            EXPECT_EQ(session().albumFilePath(), way.end == End::Made ? made : other);
            break;
        }
        locked.release();
        menuSteps.clear();
    }
}

// "FileSaveAs" of an album whose folder is no longer written to: the copy takes the album as it is now, with the
// change; the album left behind cannot be saved, which one box says, naming it and why and that the copy holds the
// change; the window goes on with the copy, which closes and saves as any album.
TEST_F(AlbumLifecycle, SaveAsFromAFolderNoLongerWrittenGoesOnWithTheCopy)
{
    QDir().mkpath(dir + QStringLiteral("/現場"));
    const QString site = makeAlbum(dir + QStringLiteral("/現場/現場T.qma"));
    const QString copy = dir + QStringLiteral("/写し/現場T.qma");
    QDir().mkpath(QFileInfo(copy).absolutePath());
    startShownOn(site);
    ASSERT_FALSE(HasFatalFailure());
    setAlbumName(QStringLiteral("写しへ"));
    const QByteArray before = testsupport::readFile(site);
    testsupport::UnwritableFolder locked(QFileInfo(site).absolutePath());
    if (!locked.refused().empty())
        GTEST_SKIP() << locked.refused();

    seam.clear();
    seam.answerSave(copy);
    window->DispatchCommand(QStringLiteral("FileSaveAs"));
    const QStringList told = seam.texts();
    ASSERT_EQ(told.size(), 2) << told.join('|').toStdString();
    EXPECT_EQ(told[0], QStringLiteral("保存しました。"));
    EXPECT_TRUE(told[1].startsWith(QStringLiteral("アルバムSAVEエラー\r") + QDir::toNativeSeparators(site)))
        << told[1].toStdString();
    EXPECT_TRUE(told[1].endsWith(QStringLiteral("\r\n") + KeptInCopyNote(copy))) << told[1].toStdString();
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(session().albumFilePath(), copy);
    EXPECT_EQ(albumName(), QStringLiteral("写しへ"));
    EXPECT_TRUE(fileText(copy).contains(QStringLiteral("写しへ")));
    EXPECT_EQ(testsupport::readFile(site), before);

    seam.clear();
    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(window->Command_FileClose());
    EXPECT_EQ(seam.texts(), QStringList{CloseQuestionText(QStringLiteral("現場T.qma"))});
    EXPECT_FALSE(window->isAlbumOpen());
}

// The imports into the open album (another album, delivery data, mail data; from the toolbar's "外取込", its entries
// and the menu) close nothing of the album: the master editor stays open with its unsaved work, and nobody is asked.
TEST_F(AlbumLifecycle, ImportsLeaveTheMasterEditorAndAskNothing)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場X.qma"));
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    window->show();
    EditorAtWork atWork;
    openEditorWithUnsavedMaster(*window, atWork);
    ASSERT_FALSE(HasFatalFailure());
    const QPointer<FolderEdit>& editor = atWork.editor;
    const QPointer<QWidget>& browser = atWork.browser;

    const std::pair<const char*, std::function<QAction*()>> imports[] = {
        {"外取込", [&] { return window->toolButton(QStringLiteral("FileInportAlbum")); }},
        {"外取込/電子納品データ",
         [&] { return window->toolEntry(QStringLiteral("FileInportAlbum"), QStringLiteral("FileInportXml")); }},
        {"外取込/メールデータ",
         [&] { return window->toolEntry(QStringLiteral("FileInportAlbum"), QStringLiteral("FileInportMail")); }},
        {"ほかのｱﾙﾊﾞﾑ...", [&] { return window->menuItem(QStringLiteral("mnuFileInportAlbum")); }},
        {"電子納品ﾃﾞｰﾀ...", [&] { return window->menuItem(QStringLiteral("mnuFileInportXml")); }},
        {"メールﾃﾞｰﾀ...", [&] { return window->menuItem(QStringLiteral("mnuFileInportMail")); }},
    };
    for (const auto& [name, action] : imports) {
        seam.clear(); // the file dialog is cancelled
        QAction* item = action();
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(seam.fileDialogs().size(), 1) << name;
        EXPECT_EQ(seam.texts(), QStringList{}) << name;
        EXPECT_TRUE(window->isAlbumOpen()) << name;
        ASSERT_TRUE(editor && editor->isVisible()) << name;
        EXPECT_TRUE(browser && browser->isVisible()) << name;
        EXPECT_TRUE(editor->rules().unsaved()) << name;
    }
}

} // namespace

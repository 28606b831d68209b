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
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/MainWindowRules.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/frm_Menu.h"

#include "AlbumLifecycleFixture.h"
#include "TestSupport.h"

#include <QAction>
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

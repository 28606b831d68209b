// The album's main road end to end: the real start-up and main window, offscreen, with the installed data of the
// build, through new, close, open, save, save as, user template, template to album and quit; the refusals of save as,
// the recent list and the caption around them.
#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumSession.h"
#include "album/PartialCopies.h"
#include "album/SqlEngine.h"
#include "app/OrvaneMain.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"
#include "common/StandardDefinition.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/frm_Menu.h"

#include "AlbumLifecycleFixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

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

// 保存 (the toolbar's button) of an album whose files folder another program put another album in the place of since
// the open: the replaced folder is said first and alone - what is missing there is none of this album's files, so
// nobody is asked about them - and the settings file is not written. With its own folder back, a photo file that is
// missing is asked about (naming it), and OK saves.
TEST_F(AlbumLifecycle, ASaveSaysAReplacedFilesFolderBeforeAskingAboutMissingFiles)
{
    const QString site = dir + QStringLiteral("/現場R.qma");
    QList<PhotoPtr> photos;
    startAlbumWithPhotos(site, 2, photos);
    ASSERT_FALSE(HasFatalFailure());
    window->show();
    setAlbumName(QStringLiteral("置換後"));
    const QString files = AlbumFilesFolder(site, false);
    const QString moved = dir + QStringLiteral("/移動.Files");
    ASSERT_TRUE(QDir().rename(files, moved));
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/Photo")));
    testsupport::writeFile(database(site), "another album's database");
    const QByteArray settings = testsupport::readFile(site);

    QAction* save = window->toolButton(QStringLiteral("FileSave"));
    ASSERT_TRUE(save && save->isEnabled());
    seam.clear();
    save->trigger();
    EXPECT_EQ(seam.texts(), QStringList{AlbumSession::ReplacedFilesFolderText(files)});
    EXPECT_EQ(testsupport::readFile(site), settings);

    ASSERT_TRUE(DeleteFolderIfExists(files));
    ASSERT_TRUE(QDir().rename(moved, files));
    const QString missing = photos.first()->PhotoFullPath();
    ASSERT_TRUE(QFile::remove(missing));
    seam.clear();
    seam.answer(MsgResult::Ok);
    save->trigger();
    EXPECT_EQ(seam.texts(), QStringList{kMissingFilesQuestion + QStringLiteral("\r\n") + QDir::toNativeSeparators(missing)});
    EXPECT_TRUE(fileText(site).contains(QStringLiteral("置換後")));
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

// "FileSaveAs" to a name where a save as killed on the way left its files folder in place with the album file still
// in it, and its marker that nobody holds: what the dead copy left is the program's own and is undone before the name
// is judged, as every other copy into that folder undoes it - saved ("保存しました。"), never "指定のファイルは他で
// 使われているため…". A later save as to that name again (an album now): asked whether to go on over it, and saved.
// A folder without the program's marker at that name stays the user's: refused as before.
TEST_F(AlbumLifecycle, SaveAsToANameAKilledSaveAsLeftSaves)
{
    const QString site = dir + QStringLiteral("/元.qma");
    QList<PhotoPtr> photos;
    ASSERT_NO_FATAL_FAILURE(startAlbumWithPhotos(site, 2, photos));
    const QString target = dir + QStringLiteral("/新名/新名.qma");
    const QString files = dir + QStringLiteral("/新名/新名.Files");
    // As a save as killed once its files folder stood in place leaves it.
    testsupport::writeFile(files + QStringLiteral("/Photo/P0000001.JPG"), "the dead copy's photo");
    testsupport::writeFile(files + QStringLiteral("/新名.db"), "the dead copy's database");
    testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName,
                           "2 copy k3x9a1b2c3d4e " + QStringLiteral("新名.Files").toUtf8() + '\n');
    testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-新名.qma"),
                           "the dead copy's album file");
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "again, over the album saved there" : "where the killed save as left its folder");
        if (again) {
            seam.clear();
            seam.answerOpen({site});
            seam.answer(MsgResult::Yes); // close the copy
            window->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
            ASSERT_EQ(session().albumFilePath(), site) << seam.texts().join('|').toStdString();
        }
        seam.clear();
        seam.answerSave(target);
        if (again)
            seam.answer(MsgResult::Yes); // go on over the album there
        window->DispatchCommand(QStringLiteral("FileSaveAs"));
        EXPECT_FALSE(seam.texts().contains(kSaveAsInUseText)) << seam.texts().join('|').toStdString();
        EXPECT_TRUE(seam.texts().contains(QStringLiteral("保存しました。"))) << seam.texts().join('|').toStdString();
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_EQ(session().albumFilePath(), target);
        EXPECT_EQ(window->album()->photoList()->count(), 2);
        EXPECT_FALSE(QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName));
        EXPECT_FALSE(QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-新名.qma")));
        QStringList beside = QDir(dir + QStringLiteral("/新名")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        beside.sort();
        EXPECT_EQ(beside, (QStringList{QStringLiteral("新名.Files"), QStringLiteral("新名.qma")}));
    }
}

// "FileSaveAs" onto an album that is open elsewhere (here a second connection holding its database) is refused before
// any question whether to go on over it, with one box naming that album: nothing of it is replaced, its holder keeps
// it, and the window stays with its album.
TEST_F(AlbumLifecycle, SaveAsOntoAnAlbumHeldOpenIsRefusedNamingIt)
{
    const QString siteA = dir + QStringLiteral("/現場H.qma");
    menuSteps << newAlbum(siteA);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString siteB = dir + QStringLiteral("/写し.qma");
    seam.answerSave(siteB);
    window->DispatchCommand(QStringLiteral("FileSaveAs"));
    ASSERT_EQ(session().albumFilePath(), siteB);

    DbHandle holder;
    ASSERT_TRUE(ConnectDB(database(siteA), holder, siteA)) << seam.texts().join('|').toStdString();
    const QByteArray albumBytes = testsupport::readFile(siteA);
    const QByteArray databaseBytes = testsupport::readFile(database(siteA));
    seam.clear();
    seam.answerSave(siteA);
    seam.answer(MsgResult::Yes);
    window->DispatchCommand(QStringLiteral("FileSaveAs"));
    // The refusal alone: nothing is asked of an album another program has.
    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join('|').toStdString();
    EXPECT_EQ(seam.texts().last(), PlaceInUseText(siteA));
    EXPECT_EQ(session().albumFilePath(), siteB);
    EXPECT_EQ(testsupport::readFile(siteA), albumBytes);
    EXPECT_EQ(testsupport::readFile(database(siteA)), databaseBytes);
    EXPECT_NO_THROW(holder->exec(QStringLiteral("CREATE TABLE HELD_SAVE (x); DROP TABLE HELD_SAVE")));
}

// A files folder belongs to the album or template file beside it: "名前を付けてｱﾙﾊﾞﾑを保存" to "テ.qma" beside the user
// template "テ.qmt" (its files folder "テ.Files") asks nothing - no question whether to replace an album that is not
// there - and refuses in one box naming the template, the template's files folder untouched; "FileSaveAs" to that name
// is refused as ever. The template opens with its own photos afterwards.
TEST_F(AlbumLifecycle, ASaveNeverTakesTheFilesFolderOfAnotherFile)
{
    const QString site = dir + QStringLiteral("/現場T.qma");
    QList<PhotoPtr> photos;
    ASSERT_NO_FATAL_FAILURE(startAlbumWithPhotos(site, 1, photos));
    const QString templateFile = dir + QStringLiteral("/テ.qmt");
    seam.clear();
    seam.answerSave(templateFile);
    window->menuItem(QStringLiteral("mnuFileTemplate"))->trigger();
    ASSERT_TRUE(QFileInfo(templateFile).isFile()) << seam.texts().join('|').toStdString();
    const QString templateFiles = dir + QStringLiteral("/テ.Files");
    const QMap<QString, QByteArray> before = testsupport::treeOf(templateFiles);
    ASSERT_FALSE(before.isEmpty());

    const QString album = dir + QStringLiteral("/テ.qma");
    seam.clear();
    seam.answerSave(album);
    seam.answer(MsgResult::Yes);
    window->menuItem(QStringLiteral("mnuFileSaveAs"))->trigger();
    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join('|').toStdString();
    EXPECT_EQ(seam.messages()[0].style & MB::ButtonMask, MB::OKOnly);
    EXPECT_TRUE(seam.texts()[0].contains(QDir::toNativeSeparators(templateFile))) << seam.texts()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(album));
    EXPECT_EQ(testsupport::treeOf(templateFiles), before);

    seam.clear();
    seam.answerSave(album);
    window->DispatchCommand(QStringLiteral("FileSaveAs"));
    EXPECT_EQ(seam.texts(), QStringList{kSaveAsInUseText});
    EXPECT_EQ(session().albumFilePath(), site);
    EXPECT_EQ(testsupport::treeOf(templateFiles), before);
}

// Without an album the caption is the program's name and version alone, as at the start: after a close, after an
// open refused with no album open, and after the start menu's choice failed to open; no "【アルバム名】" names nothing.
TEST_F(AlbumLifecycle, CaptionWithoutAnAlbumShowsNoPlaceholder)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場P.qma"));
    const QString broken = copyAlbum(site, QStringLiteral("壊れた現場"));
    testsupport::writeCp932(broken,
                            QString(fileText(site))
                                .replace(QRegularExpression(QStringLiteral("TemplateName=\"[^\"]*\"")),
                                         QStringLiteral("TemplateName=\"存在しない基準 X版\"")));
    const QString alone = Glob().OemInfo.TITLE
        + QStringLiteral(" V%1.%2.%3")
              .arg(PICTORUM_VERSION_MAJOR)
              .arg(PICTORUM_VERSION_MINOR)
              .arg(PICTORUM_VERSION_PATCH);

    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("【アルバム名】現場P")));
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    EXPECT_EQ(window->windowTitle(), alone);

    fileOpen(broken);
    EXPECT_FALSE(window->isAlbumOpen());
    EXPECT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->windowTitle(), alone);

    // The start menu's "その他のファイルを開く" with the album that is refused; then "終了".
    menuSteps << fileChoice(StartChoice::OtherFile, broken) << [&](frm_Menu&) {
        EXPECT_EQ(window->windowTitle(), alone);
        return false;
    };
    window->toolButton(QStringLiteral("FileNew"))->trigger();
    EXPECT_EQ(menuShown, 3);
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

} // namespace

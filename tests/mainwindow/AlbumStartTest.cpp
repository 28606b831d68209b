// The start-up and the new album: the real start-up and main window, offscreen, with the installed data of the
// build; the album named on the command line, a failed open at the start, the customer edition, the new albums of
// the catalogue's standards, the per-user files a run writes, and the rules the start-up uses.
#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumSession.h"
#include "album/EnvironmentList.h"
#include "album/SqlEngine.h"
#include "app/OrvaneMain.h"
#include "common/Addition.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/DataFolder.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"
#include "common/StandardDefinition.h"
#include "common/XmlHelpers.h"
#include "mainwindow/AlbumLifecycle.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/Batchlist.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/StandardsCatalogue.h"
#include "startmenu/StartMenu.h"
#include "startmenu/frm_Menu.h"

#include "AlbumLifecycleFixture.h"
#include "FolderTreeFixture.h"
#include "EnvVar.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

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

// An album named on the command line opens without the start menu and is backed up; "終了" in the start menu ends
// the program.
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

// A start with an album on the command line - what a double-click in a file manager does, through the launcher or
// with the path alone - keeps the recent albums the list holds: the album goes first and the others stay after it,
// in the file and in the start menu's list, and so after its close.
TEST_F(AlbumLifecycle, AStartWithAnAlbumKeepsTheRecentAlbums)
{
    const QString site = makeAlbum(dir + QStringLiteral("/現場R.qma"));
    const QStringList earlier = {QStringLiteral("/albums/1.qma"), QStringLiteral("/albums/2.qma"),
                                 QStringLiteral("/albums/3.qma")};
    const auto listed = [] {
        QStringList paths;
        for (const QString& line : platform::readLinesCp932(Glob().DataFolder + QStringLiteral("/usedfile.ini")))
            paths << line.section(QLatin1Char('\t'), 0, 0);
        return paths;
    };
    const auto shown = [] {
        QStringList paths;
        for (const RecentAlbum& r : Glob().RecentAlbums)
            if (!r.path.isEmpty())
                paths << r.path;
        return paths;
    };
    for (const QString& line : {QStringLiteral(",,RELATION,") + site, site}) {
        SCOPED_TRACE(line.toStdString());
        testsupport::writeCp932(Glob().DataFolder + QStringLiteral("/usedfile.ini"),
                                QStringLiteral("/albums/1.qma\t2024/01/01\r\n/albums/2.qma\t2024/01/02\r\n"
                                               "/albums/3.qma\t2024/01/03\r\n"));
        window = makeWindow();
        menuShown = 0;
        ASSERT_EQ(start(line), OrvaneMain::StartResult::MainLoop);
        EXPECT_EQ(menuShown, 0);
        ASSERT_TRUE(window->isAlbumOpen()) << seam.texts().join('|').toStdString();
        EXPECT_EQ(listed(), QStringList{site} + earlier);
        EXPECT_EQ(shown(), QStringList{site} + earlier);
        seam.answer(MsgResult::Yes);
        EXPECT_TRUE(window->Command_FileClose());
        EXPECT_EQ(listed(), QStringList{site} + earlier);
    }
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
        window->setStartMenuRunner(generalAlbumMenu(site));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_FALSE(offeredFolder.isEmpty());
        const QString expected =
            chosen.isEmpty() ? EnvironmentValue(EnvironmentName::DefaultTemplateName) : chosen;
        EXPECT_EQ(window->album()->TemplateName(), expected);
    }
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

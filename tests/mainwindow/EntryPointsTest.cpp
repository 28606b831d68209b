// The main window's entry points on a real album: the index data edited in a stand-in grid editor and kept through
// save, close and open; the direct print, the print preview, album information and label printing as the user
// starts them.
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "album/RecMailList.h"
#include "attributes/CellGrid.h"
#include "attributes/CellGridModel.h"
#include "common/AlbumSettingsTree.h"
#include "common/AppState.h"
#include "common/DragEntries.h"
#include "common/XmlHelpers.h"
#include "delivery/AlbumExportXML.h"
#include "exchange/IndexDataExchange.h"
#include "exchange/MailStore.h"
#include "exchange/ReceiveMail.h"
#include "exchange/frm_XMP.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "mainwindow/TreeImports.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "platform/OutsidePrograms.h"
#include "printing/AlbumPrintSettingUI.h"
#include "ui/PdfPrinter.h"

#include "AlbumLifecycleFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QStandardItem>
#include <QTest>
#include <QTimer>

namespace mainwindow_EntryPointsTest {

class EntryPoints : public AlbumLifecycle {
protected:
    QString programs;
    QString record;
    QString site;

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        programs = dir + QStringLiteral("/programs");
        record = dir + QStringLiteral("/record");
        QDir().mkpath(programs);
        QDir().mkpath(record);
        platform::setOutsideProgramFolder(programs);
    }

    void TearDown() override
    {
        platform::setOutsideProgramFolder(QString());
        AlbumLifecycle::TearDown();
    }

    // A new album of a works standard (with the management box); its file.
    void openWorksAlbum()
    {
        site = dir + QStringLiteral("/現場W.qma");
        window->setStartMenuRunner(worksAlbumMenu(site));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        window->setStartMenuRunner({});
    }

    // The stand-in grid editor: records its arguments (one a line) and its working folder, then runs `edit` there.
    void editor(const QByteArray& edit)
    {
        const QString path = platform::outsideProgramPath(platform::kGridEditor);
        testsupport::writeFile(path,
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + "/args.txt'\npwd > '"
                                   + record.toUtf8() + "/pwd.txt'\n" + edit + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool editorRan() const { return QFileInfo::exists(record + QStringLiteral("/args.txt")); }

    void clickBox(const QString& text)
    {
        SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
        QStandardItem* node = tree->model()->node(text);
        ASSERT_NE(node, nullptr) << text.toStdString();
        tree->nodeClick(node);
    }
};

// The management box: the index data go to the editor with its arguments each on its own, come back edited and are
// kept with the album; the unsorted box and a user folder never start it.
TEST_F(EntryPoints, IndexDataEditedInTheGridEditorStayWithTheAlbum)
{
    openWorksAlbum();
    editor("printf '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<Index><Edited Value=\"yes\"/></Index>\\n' > "
           "IndexData.xml");
    clickBox(QStringLiteral("未整理箱"));
    window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
    EXPECT_FALSE(editorRan());

    clickBox(QStringLiteral("工事管理情報"));
    ASSERT_TRUE(editorRan());
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    EXPECT_EQ(testsupport::readFile(record + QStringLiteral("/args.txt")),
              QStringLiteral("/YKF=%1\n/DATA=IndexData.xml\n/orv=orvane\n/ver=%2\n")
                  .arg(Glob().KensaWorkStandard)
                  .arg(PICTORUM_VERSION_MAJOR)
                  .toUtf8());
    EXPECT_FALSE(Glob().KensaWorkStandard.isEmpty());
    EXPECT_EQ(QDir(QString::fromLocal8Bit(testsupport::readFile(record + QStringLiteral("/pwd.txt")).trimmed()))
                  .canonicalPath(),
              QDir(IndexDataExchangeFolder(Glob().DataFolder)).canonicalPath());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->ocxSortPhotoFolder()->Enabled());
    EXPECT_EQ(GetNodeAttribute(window->album()->indexData().firstChildElement(QStringLiteral("Edited")),
                               QStringLiteral("Value")),
              QStringLiteral("yes"));

    window->DispatchCommand(QStringLiteral("FileSave"));
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    EXPECT_EQ(GetNodeAttribute(window->album()->indexData().firstChildElement(QStringLiteral("Edited")),
                               QStringLiteral("Value")),
              QStringLiteral("yes"));
}

// Index data handed back at the bound of what the album keeps of it, in each shape (many elements each with a text;
// elements with an attribute and a text; elements each with a text and a comment, kept; elements nested as deep as they may lie in the settings file, one level
// below its root), are taken, saved with "保存", and are the album's again after a close and an open; one node more,
// or one level deeper, is refused as the editor hands it back, naming the file and the bound, and the album keeps
// what it had. So is a name or comment the settings file's writer does not write as itself, naming it.
TEST_F(EntryPoints, IndexDataHandedBackAtTheBoundOpenAgainAfterTheirSave)
{
    openWorksAlbum();
    const qint64 most = XmlDocument::kMostKeptNodes;
    const int deepest = XmlDeepestElements() - 2; // below "Index", which lies below the settings file's root
    const QString tooMany = XmlTooManyNodesText(most);
    const QString tooDeep = XmlTooDeepText(XmlDeepestElements() - 1);
    struct Case {
        const char* name;
        QByteArray inner; // of "Index"
        QString refusal;  // "" when taken
        QByteArray attributes = QByteArray(); // of "Index"
    };
    const QByteArray preserve = " xml:space=\"preserve\"";
    const Case cases[] = {
        {"texts", QByteArray("<P>t</P>").repeated(most / 2), QString()},
        {"texts, one more", QByteArray("<P>t</P>").repeated(most / 2) + "<P/>", tooMany},
        {"attributes and texts", QByteArray("<Property komoku=\"k\">v</Property>").repeated(most / 3), QString()},
        {"attributes and texts, one more", QByteArray("<Property komoku=\"k\">v</Property>").repeated(most / 3 + 1),
         tooMany},
        // Comments are held with the data and counted as nodes, by the hand-back as by the settings file's reader.
        {"texts and comments", QByteArray("<P>t</P><!--c-->").repeated(most / 3), QString()},
        {"texts and comments, one more", QByteArray("<P>t</P><!--c-->").repeated(most / 3 + 1), tooMany},
        {"nested", QByteArray("<a>").repeated(deepest) + QByteArray("</a>").repeated(deepest), QString()},
        {"nested, one deeper", QByteArray("<a>").repeated(deepest + 1) + QByteArray("</a>").repeated(deepest + 1),
         tooDeep},
        // Under xml:space="preserve" a line break between two elements is a text of its own: elements without a blank
        // between them are written back so, and counted the same at the next open.
        {"preserved, 1,000 elements", QByteArray("<P/>").repeated(1000), QString(), preserve},
        {"preserved, 25,001 elements", QByteArray("<P/>").repeated(25001), QString(), preserve},
        {"preserved, 49,000 elements", QByteArray("<P/>").repeated(49000), QString(), preserve},
        {"preserved, one more than the bound", QByteArray("<P/>").repeated(most + 1), tooMany, preserve},
        // A name the settings file (Shift_JIS) cannot hold could never be written back; a half-width katakana one can.
        {"an element named with a letter Shift_JIS lacks", "<P>t</P><é/>",
         SettingsPartUnwritableText(QStringLiteral("Index"), QStringLiteral("é"))},
        {"an attribute named with a letter Shift_JIS lacks", "<P é=\"1\">t</P>",
         SettingsPartUnwritableText(QStringLiteral("Index"), QStringLiteral("é"))},
        {"attributes named in half-width katakana", "<P ｶ=\"1\">t</P>", QString(), " ｶ=\"ｶﾅ\""},
        // Nor one whose code page bytes read back as another character: the writer writes it as a reference.
        {"an element named with a wave dash", "<P>t</P><P〜/>",
         SettingsPartUnwritableText(QStringLiteral("Index"), QStringLiteral("P〜"))},
        {"an attribute named with a wave dash", "<P a〜=\"1\">t</P>",
         SettingsPartUnwritableText(QStringLiteral("Index"), QStringLiteral("a〜"))},
        {"an attribute of the index data's own element named with a wave dash", "<P>t</P>",
         SettingsPartUnwritableText(QStringLiteral("Index"), QStringLiteral("b〜")), " b〜=\"1\""},
        {"a comment of a cent sign", "<P>t</P><!--¢-->",
         SettingsPartUnwritableText(QStringLiteral("Index"), QStringLiteral("<!--¢-->"))},
        {"names and a comment of the code page's own forms, values of a wave dash", "<P～ a～=\"〜\">〜</P～><!--￠-->",
         QString()},
    };
    const QString handed = dir + QStringLiteral("/handed.xml");
    editor("cp '" + handed.toUtf8() + "' IndexData.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray index = "<Index" + c.attributes + ">" + c.inner + "</Index>";
        testsupport::writeFile(handed, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + index + "\n");
        const QString before = window->album()->indexData().xml();
        seam.clear();
        clickBox(QStringLiteral("工事管理情報"));
        ASSERT_FALSE(HasFatalFailure());
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(seam.texts().at(0).contains(c.refusal)) << seam.texts().at(0).toStdString();
            EXPECT_TRUE(seam.texts().at(0).contains(IndexDataExchangePath(Glob().DataFolder)));
            EXPECT_EQ(window->album()->indexData().xml(), before);
            continue;
        }
        EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
        const QString taken = window->album()->indexData().xml();
        EXPECT_EQ(taken, XmlDocument::parseText(QString::fromUtf8(index)).documentElement().xml());
        window->DispatchCommand(QStringLiteral("FileSave"));
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
        seam.clear();
        window->Command_FileOpen(site);
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(window->album()->indexData().xml(), taken);
    }
}

// Index data the commands only looked at stay as the settings file gave them: after the grid editor left the file as it
// was handed over (the album keeps its data, unchanged, as they came), and after the delivery export read them, "保存"
// and the close write the index data byte for byte as the open read them, without a line break added between tags.
TEST_F(EntryPoints, IndexDataTheCommandsOnlyLookedAtAreWrittenBackAsTheyCame)
{
    openWorksAlbum();
    window->DispatchCommand(QStringLiteral("FileSave"));
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    const auto indexText = [this] {
        const QString text = fileText(site);
        const qsizetype from = text.indexOf(QStringLiteral("<Index"));
        return from < 0 ? QString() : text.mid(from, text.indexOf(QStringLiteral("</Index>"), from) + 8 - from);
    };
    const QString asRead = indexText();
    ASSERT_TRUE(asRead.contains(QStringLiteral("<Property"))) << asRead.toStdString();
    ASSERT_FALSE(asRead.contains(QStringLiteral("\r\n"))) << "the open's rewrite writes it as it read it";
    ASSERT_TRUE(XmlIsHeld(window->album()->keptIndexData()));

    editor("true");
    seam.clear();
    clickBox(QStringLiteral("工事管理情報"));
    ASSERT_TRUE(editorRan());
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    EXPECT_TRUE(XmlIsHeld(window->album()->keptIndexData()));
    EXPECT_FALSE(window->album()->IsDirty());

    exportThroughWindow(dir + QStringLiteral("/納品先")); // it reads the index data for the index files
    EXPECT_TRUE(XmlIsHeld(window->album()->keptIndexData()));

    seam.clear();
    window->DispatchCommand(QStringLiteral("FileSave"));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    EXPECT_EQ(indexText(), asRead);
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    EXPECT_EQ(indexText(), asRead);
}

// An editor that leaves the file unreadable: the album keeps its index data and the user hears so.
TEST_F(EntryPoints, UnreadableExchangeFileKeepsTheIndexData)
{
    openWorksAlbum();
    const QString before = window->album()->indexData().xml();
    ASSERT_FALSE(before.isEmpty());
    editor(": > IndexData.xml");
    seam.clear();
    clickBox(QStringLiteral("工事管理情報"));
    ASSERT_TRUE(editorRan());
    EXPECT_EQ(window->album()->indexData().xml(), before);
    EXPECT_TRUE(
        seam.texts().contains(QStringLiteral("管理情報を読み込めませんでした。編集前の管理情報をそのまま使います。")))
        << seam.texts().join(' ').toStdString();
    EXPECT_TRUE(window->isEnabled());
}

// An exchange file that cannot be written starts nothing.
TEST_F(EntryPoints, FailedWriteStartsNothing)
{
    openWorksAlbum();
    editor(": > IndexData.xml");
    // A folder where the file should go.
    QFile::remove(IndexDataExchangePath(Glob().DataFolder));
    ASSERT_TRUE(QDir().mkpath(IndexDataExchangePath(Glob().DataFolder) + QStringLiteral("/in-the-way")));
    const QString before = window->album()->indexData().xml();
    seam.clear();
    clickBox(QStringLiteral("工事管理情報"));
    EXPECT_FALSE(editorRan());
    EXPECT_EQ(seam.texts().size(), 1) << seam.texts().join(' ').toStdString();
    EXPECT_EQ(window->album()->indexData().xml(), before);
    QDir(IndexDataExchangePath(Glob().DataFolder)).removeRecursively();
}

// The direct print stops silently after a print-data collection that failed (the collector said why).
TEST_F(EntryPoints, DirectPrintStopsAfterAFailedCollection)
{
    menuSteps << newAlbum(dir + QStringLiteral("/現場P.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    session().database()->execute(QStringLiteral("DELETE FROM FOLDERT"));
    seam.clear();
    window->DispatchCommand(QStringLiteral("FilePrintDirect"));
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("MDBデータ取得エラー"))) << seam.texts()[0].toStdString();
    EXPECT_TRUE(seam.printerDialogs().isEmpty());
}

// The direct print: the album's pages printed without a window shown.
TEST_F(EntryPoints, DirectPrintPrintsTheAlbum)
{
    menuSteps << newAlbum(dir + QStringLiteral("/現場Q.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString jpeg = writeShot();
    ASSERT_FALSE(jpeg.isEmpty());
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(window->photoListManager()->AddPhotoFromFile(jpeg), nullptr);
    const QString pdf = dir + QStringLiteral("/direct.pdf");
    seam.clear();
    seam.answerPrinterDialog([pdf](QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    });
    window->DispatchCommand(QStringLiteral("FilePrintDirect"));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    EXPECT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_GE(testsupport::pdfPageCount(pdf), 1);
    EXPECT_EQ(window->printDialog(), nullptr);
}

// The delivery export opens modally for the whole album from its command, and for one folder from the tree.
TEST_F(EntryPoints, ExportDialogForTheAlbumAndForAFolder)
{
    openWorksAlbum();
    QList<std::pair<QString, bool>> opened;
    const auto watch = [&opened] {
        QTimer::singleShot(0, [&opened] {
            if (auto* dialog = qobject_cast<AlbumExportXML*>(QApplication::activeModalWidget())) {
                opened.append({dialog->objectName(), dialog->IsAllAlbum()});
                dialog->reject();
            }
        });
    };
    watch();
    window->DispatchCommand(QStringLiteral("FileExportXML"));
    watch();
    window->Command_FileXMLExport(false, QStringLiteral("A"));
    EXPECT_EQ(opened,
              (QList<std::pair<QString, bool>>{{QStringLiteral("AlbumExportXML"), true},
                                               {QStringLiteral("AlbumExportXML"), false}}));
}

// The print preview of the whole album opens modeless on the album's layout; a folder's print names its folder in
// the dialog open.
TEST_F(EntryPoints, PrintPreviewForTheAlbumAndForAFolder)
{
    menuSteps << newAlbum(dir + QStringLiteral("/現場V.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    window->DispatchCommand(QStringLiteral("FilePrintSetting"));
    QPointer<AlbumPrintSettingUI> dialog = window->printDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->IsAllAlbum());
    EXPECT_EQ(dialog->TargetFolder(), QString());
    EXPECT_EQ(dialog->reportStyle(), window->album()->reportStyle());
    EXPECT_EQ(dialog->printData(), window->printData());
    EXPECT_EQ(dialog->batchlist(), window->batchList());

    window->Command_FilePrintSetting(false, QStringLiteral("A\\B"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog && dialog->isVisible());
    ASSERT_EQ(window->printDialog(), dialog.data());
    EXPECT_FALSE(window->printDialog()->IsAllAlbum());
    EXPECT_EQ(window->printDialog()->TargetFolder(), QStringLiteral("A\\B"));
    // Chosen again for photos of the photo list and for a folder: the target and the options name what is printed.
    struct Target {
        QString folder;
        QStringList options;
    };
    const Target targets[] = {
        {QString(), {QStringLiteral("印刷対象分のみ"), QStringLiteral("選択した全ての写真")}},
        {QStringLiteral("C"),
         {QStringLiteral("選択したフォルダ以下の印刷対象分"), QStringLiteral("選択したフォルダ以下の全ての写真")}},
    };
    for (const Target& t : targets) {
        window->Command_FilePrintSetting(false, t.folder);
        ASSERT_EQ(window->printDialog(), dialog.data());
        EXPECT_EQ(dialog->txtFolder->text(), t.folder);
        EXPECT_EQ((QStringList{dialog->optPrintSelect->button(0)->text(), dialog->optPrintSelect->button(1)->text()}),
                  t.options);
    }
    // The album's close takes it along.
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->printDialog(), nullptr);
}

// Album information opens with the attribute to highlight; the command is enabled once its window is there.
TEST_F(EntryPoints, AlbumInformationWithTheAttributeToHighlight)
{
    menuSteps << newAlbum(dir + QStringLiteral("/現場I.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    window->setOtherWindows(OtherWindows());
    EXPECT_FALSE(window->toolButton(QStringLiteral("FilePropEdit"))->isEnabled());
    QStringList opened;
    OtherWindows windows;
    windows.albumProperty = [&](Album& album, const QString& key, QWidget*) {
        opened << key;
        album.propertyList()->Item(QStringLiteral("アルバム名"))->setValue(QStringLiteral("新しい名前"));
    };
    window->setOtherWindows(windows);
    EXPECT_TRUE(window->toolButton(QStringLiteral("FilePropEdit"))->isEnabled());
    window->Command_FilePropEdit(QStringLiteral("工事件名"));
    window->DispatchCommand(QStringLiteral("FilePropEdit"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("工事件名"), QString()}));
}

// Without a printer queue the photo list, album information and label commands are on, and Qt's PDF output stands in
// for the printer: the album information asks for a PDF file's name and writes its page there.
TEST_F(EntryPoints, PrintsWithoutAPrinterGoToAPdfFile)
{
    struct NoPrinter {
        NoPrinter() { setPrinterInstalledProbe([] { return false; }); }
        ~NoPrinter() { setPrinterInstalledProbe({}); }
    } noPrinter;
    openWorksAlbum();
    for (const char* name : {"mnuFilePrintPhoto", "mnuFilePrintAlbum", "mnuLabel"}) {
        ASSERT_NE(window->menuItem(QLatin1String(name)), nullptr) << name;
        EXPECT_TRUE(window->menuItem(QLatin1String(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(window->toolEntry("FilePrintSetting", "FilePrintPhoto")->isEnabled());
    EXPECT_TRUE(window->toolEntry("FilePrintSetting", "FilePrintAlbum")->isEnabled());

    const QString pdf = dir + QStringLiteral("/アルバム情報");
    seam.clear();
    seam.answerSave(pdf);
    window->DispatchCommand(QStringLiteral("FilePrintAlbum"));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    EXPECT_TRUE(seam.printerDialogs().isEmpty());
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, kPdfDialogTitle);
    EXPECT_EQ(testsupport::pdfPageCount(pdf + QStringLiteral(".PDF")), 1);
    // Nothing but the PDF is left beside it.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*アルバム情報*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("アルバム情報.PDF")});

    // The label window opens without a printer.
    QAction* label = window->menuItem(QStringLiteral("mnuLabel"));
    ASSERT_TRUE(label->isVisible());
    QString opened;
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    seam.clear();
    label->trigger();
    EXPECT_EQ(opened, QStringLiteral("frm_PrintLabel"));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
}

// The sort takes rows that follow one another: with rows 1 and 3 of a folder chosen the list says so and the sort
// window is not opened.
TEST_F(EntryPoints, SortDoesNothingWithoutARunOfRows)
{
    menuSteps << newAlbum(dir + QStringLiteral("/現場S.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString user = firstUserFolder();
    ASSERT_FALSE(user.isEmpty());
    const QString jpeg = writeShot();
    ASSERT_FALSE(jpeg.isEmpty());
    for (int i = 0; i < 3; ++i) {
        const PhotoPtr p = window->photoListManager()->AddPhotoFromFile(jpeg);
        ASSERT_NE(p, nullptr);
        p->setFolderKey(user);
    }
    window->ocxSortPhotoFolder()->changeCurrentFolder(user);
    CellGrid* grid = window->ocxListPhotoFolder()->grid();
    ASSERT_NE(grid, nullptr);
    grid->setRowMultiSelect(true);
    grid->clearSelection();
    for (const int r : {1, 3})
        grid->selectionModel()->select(grid->cells()->cellIndex(1, r),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);

    bool sortWindowOpened = false;
    QTimer::singleShot(0, [&sortWindowOpened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            sortWindowOpened = true;
            modal->close();
        }
    });
    seam.clear();
    window->menuItem(QStringLiteral("mnuEditSort"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sortWindowOpened);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("連続した行を選択してください。")});
}

// The blackboard-data drop window opens with an album and hands what is dropped on it to the tree's import.
TEST_F(EntryPoints, BlackboardPhotosDroppedOnTheDropWindowAreSortedInTheTree)
{
    openWorksAlbum();
    QAction* button = window->toolButton(QStringLiteral("JpegXMP_Inport"));
    ASSERT_TRUE(button->isEnabled());
    button->trigger();
    frm_XMP* drop = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* x = qobject_cast<frm_XMP*>(w); x && x->isVisible())
            drop = x;
    }
    ASSERT_NE(drop, nullptr);

    // A camera JPEG without blackboard data.
    const QString photo = dir + QStringLiteral("/board/IMG_0001.jpg");
    QDir().mkpath(dir + QStringLiteral("/board"));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPG"));
    seam.clear();
    drop->dropPaths({photo});
    EXPECT_EQ(seam.texts(), QStringList{ImportCompletedText()});
    const auto& photos = *window->album()->photoList();
    ASSERT_EQ(photos.count(), 1);
    EXPECT_EQ(photos.IndexItem(1)->FolderKey(), UnsortableBoxName());
    EXPECT_NE(window->ocxSortPhotoFolder()->model()->node(UnsortableBoxName()), nullptr);
}

// "電子納品ﾃﾞｰﾀ..." on a works album: the PHOTO.XML chosen in the dialog, its photo sorted into the folders the
// album's default levels (写真区分, 工種, ...) name, without a message.
TEST_F(EntryPoints, DeliveryDataComeIntoTheFoldersOfTheAlbumsLevels)
{
    openWorksAlbum();
    const QString delivery = dir + QStringLiteral("/納品/PHOTO/");
    QDir().mkpath(delivery + QStringLiteral("PIC"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(delivery + QStringLiteral("PIC/P0000001.JPG"), "JPG"));
    testsupport::writeFile(delivery + QStringLiteral("PHOTO.XML"),
                           QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<photodata><写真情報>"
                                          "<写真ファイル情報><写真ファイル名>P0000001.JPG</写真ファイル名></写真ファイル情報>"
                                          "<撮影工種区分><写真-大分類>工事</写真-大分類><写真区分>施工状況写真</写真区分>"
                                          "<工種>舗装工</工種></撮影工種区分>"
                                          "<撮影情報><撮影年月日>2020-01-02</撮影年月日></撮影情報></写真情報></photodata>")
                               .toUtf8());
    QAction* item = window->menuItem(QStringLiteral("mnuFileInportXml"));
    ASSERT_TRUE(item->isEnabled());
    seam.clear();
    seam.answerOpen({delivery + QStringLiteral("PHOTO.XML")});
    item->trigger();
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('/')).toStdString();
    const auto& photos = *window->album()->photoList();
    ASSERT_EQ(photos.count(), 1);
    const PhotoPtr photo = photos.IndexItem(1);
    EXPECT_EQ(photo->FolderKey(), QStringLiteral("施工状況写真\\舗装工"));
    EXPECT_TRUE(QFileInfo::exists(photo->PhotoFullPath()));
    EXPECT_NE(window->ocxSortPhotoFolder()->model()->node(photo->FolderKey()), nullptr);
    EXPECT_FALSE(window->album()->folderList()->IsExists(QStringLiteral("未自動振分XMLフォルダ")));
}

// "メールﾃﾞｰﾀ..." on a works album, from the menu and then from the import button's entry: the PHOTO.HTML chosen in
// the dialog, its photos in a new box each time, their rows in the album's database in the listing's order.
TEST_F(EntryPoints, MailDataComeIntoANewBoxEachTime)
{
    openWorksAlbum();
    const QString data = dir + QStringLiteral("/受信/");
    QDir().mkpath(data);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (const char* name : {"b.jpg", "a.jpg"})
        ASSERT_TRUE(image.save(data + QString::fromUtf8(name), "JPG"));
    testsupport::writeCp932(data + QStringLiteral("PHOTO.HTML"),
                            testsupport::albumListing({{{"写真ファイル名", "b.jpg"}, {"写真タイトル", "一枚目"}},
                                                       {{"写真ファイル名", "a.jpg"}, {"写真タイトル", "二枚目"}}}));
    QAction* item = window->menuItem(QStringLiteral("mnuFileInportMail"));
    ASSERT_TRUE(item->isEnabled());
    QAction* entry = window->toolEntry(QStringLiteral("FileInportAlbum"), QStringLiteral("FileInportMail"));
    ASSERT_TRUE(entry->isEnabled());
    seam.clear();
    seam.answerOpen({data + QStringLiteral("PHOTO.HTML")});
    item->trigger();
    seam.answerOpen({data + QStringLiteral("PHOTO.HTML")});
    entry->trigger();
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('/')).toStdString();

    const auto& photos = *window->album()->photoList();
    ASSERT_EQ(photos.count(), 4);
    const QStringList boxes = {QStringLiteral("インポートHTMLフォルダ"), QStringLiteral("インポートHTMLフォルダ1")};
    for (const QString& box : boxes)
        EXPECT_NE(window->ocxSortPhotoFolder()->model()->node(box), nullptr) << box.toStdString();
    QStringList rows;
    SqlStatement st = session().database()->prepare(
        QStringLiteral("SELECT f.FolderMei || ':' || p.PListNo || ':' || p.PhotoFileName FROM PHOTOT p "
                       "JOIN FOLDERT f ON f.FolderNo = p.FolderNo ORDER BY p.PhotoNo"));
    while (st.next())
        rows << st.text(0);
    EXPECT_EQ(rows, (QStringList{boxes.at(0) + ":1:P0000001.jpg", boxes.at(0) + ":2:P0000002.jpg",
                                 boxes.at(1) + ":1:P0000003.jpg", boxes.at(1) + ":2:P0000004.jpg"}));
    EXPECT_EQ(photos.Item(QStringLiteral("P0000002"))->propertyList()->Item(QStringLiteral("写真タイトル"))->text(),
              QStringLiteral("二枚目"));
    EXPECT_EQ(photos.Item(QStringLiteral("P0000004"))->FolderKey(), boxes.at(1));
}

} // namespace mainwindow_EntryPointsTest
using namespace mainwindow_EntryPointsTest;

namespace mainwindow_EntryPointsTest {

// A stored received mail with the photo files `files` and a listing of them; with a subject, the receiver's note of
// sender, date and subject too.
void storeReceivedMail(const QString& store, const QString& uid, const QStringList& files,
                       const QString& subject = QString())
{
    const QString folder = store + QLatin1Char('/') + uid;
    QDir().mkpath(folder);
    testsupport::writeCp932(folder + QStringLiteral("/uid.txt"), uid + QStringLiteral("\r\n"));
    if (!subject.isEmpty())
        testsupport::writeCp932(folder + QStringLiteral("/mailinfo.txt"),
                                QStringLiteral("From,site@example.jp\r\nDate,2026-12-1") + uid.right(1)
                                    + QStringLiteral(" 09:00:00\r\nSubject,") + subject + QStringLiteral("\r\n"));
    QList<testsupport::ListingPhoto> listed;
    for (const QString& file : files) {
        listed.append({{QStringLiteral("写真ファイル名"), file}});
        testsupport::writeFile(folder + QLatin1Char('/') + file, "jpeg");
    }
    testsupport::writeCp932(folder + QStringLiteral("/photo.html"), testsupport::albumListing(listed));
}

} // namespace mainwindow_EntryPointsTest
using namespace mainwindow_EntryPointsTest;

// The receive window is kept by the main window; after a save what was taken leaves the mail store, the window
// closes and the list is dropped.
TEST_F(EntryPoints, TakenMailPhotosLeaveTheStoreAfterASave)
{
    menuSteps << newAlbum(dir + QStringLiteral("/受信.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString store = MailStore::Folder(Glob().DataFolder);
    storeReceivedMail(store, QStringLiteral("u1"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    storeReceivedMail(store, QStringLiteral("u2"), {QStringLiteral("c.jpg")});
    int made = 0;
    OtherWindows windows;
    windows.receiveMail = [&made](const MailWindowContext& c) -> QWidget* {
        ++made;
        auto list = std::make_shared<RecMailList>(MailStore::Folder(c.dataFolder));
        MailStore::LoadRecMailList(*list);
        RecMail* taken = list->Item(QStringLiteral("u1"));
        EXPECT_TRUE(MailStore::LoadPhoto(*taken));
        taken->setExistPhotoFile(QStringLiteral("a.jpg"), false);
        list->Item(QStringLiteral("u2"))->setLoading(false);
        c.keepRecMailList(list);
        return new QWidget(c.parent, Qt::Window);
    };
    window->setOtherWindows(windows);
    window->DispatchCommand(QStringLiteral("ToolReceiveMail"));
    window->DispatchCommand(QStringLiteral("ToolReceiveMail"));
    EXPECT_EQ(made, 1);
    ASSERT_NE(window->receiveMailWindow(), nullptr);
    EXPECT_TRUE(window->receiveMailWindow()->isVisible());
    ASSERT_NE(window->recMailList(), nullptr);

    window->Command_FileSave();
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("/u1/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(store + QStringLiteral("/u1/b.jpg")));
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("/u2")));
    EXPECT_EQ(window->recMailList(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->receiveMailWindow() == nullptr || !window->receiveMailWindow()->isVisible());
}

// A photo dragged out of the receive window onto a folder of the tree is taken into the album from the mail the
// window names to the intake; the mail keeps its other photo, and after a save the taken file leaves the store.
TEST_F(EntryPoints, AMailPhotoDroppedOnTheTreeIsTakenFromTheStore)
{
    menuSteps << newAlbum(dir + QStringLiteral("/受信取込.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString user = firstUserFolder();
    ASSERT_FALSE(user.isEmpty());
    const QString store = MailStore::Folder(Glob().DataFolder);
    storeReceivedMail(store, QStringLiteral("u1"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const char* name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(image.save(store + QStringLiteral("/u1/") + QLatin1String(name), "JPG"));

    window->DispatchCommand(QStringLiteral("ToolReceiveMail"));
    auto* receive = qobject_cast<ReceiveMail*>(window->receiveMailWindow());
    ASSERT_NE(receive, nullptr);
    RecMail* mail = receive->selectedMail();
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(receive->ocxPhotoList->MaxRows(), 2);
    receive->ocxPhotoList->setSelBlock({-1, 1, -1, 1});
    const std::unique_ptr<QMimeData> data(receive->startPhotoDrag());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(window->photoListManager()->recMail(), mail);

    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    tree->DropEntries(DragData::Read(data.get()), tree->model()->node(user));
    receive->endPhotoDrag();
    EXPECT_EQ(window->photoListManager()->recMail(), nullptr);
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    const PhotoList& photos = *window->album()->photoList();
    ASSERT_EQ(photos.count(), 1);
    EXPECT_EQ(photos.IndexItem(1)->FolderKey(), user);
    EXPECT_TRUE(QFileInfo(photos.IndexItem(1)->PhotoFullPath()).isFile());
    EXPECT_FALSE(mail->ExistPhotoFile(QStringLiteral("a.jpg")));
    EXPECT_TRUE(mail->ExistPhotoFile(QStringLiteral("b.jpg")));

    window->Command_FileSave();
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("/u1/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(store + QStringLiteral("/u1/b.jpg")));
}

// One user, two programs: program A saves after taking from a received mail and prunes the mail store while this
// program (B) still lists the mail. What B then does with it is refused naming the mail, adds no photo without its
// file, and the mail leaves B's list; B's save asks nothing of files that are not there.
TEST_F(EntryPoints, AMailAnotherProgramPrunedIsRefusedNamingItAndLeavesTheList)
{
    struct Case {
        const char* what;
        bool wholeMail;  // A took every photo of u1 (its folder goes), else only a.jpg (its file goes)
        bool dragIt;     // B drags a.jpg of u1; else B selects u2, which it never read, pruned whole by A
    };
    const Case cases[] = {
        {"the dragged mail pruned whole", true, true},
        {"the dragged photo's file pruned", false, true},
        {"a mail never read pruned, then selected", true, false},
    };
    menuSteps << newAlbum(dir + QStringLiteral("/受信二つ.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString user = firstUserFolder();
    ASSERT_FALSE(user.isEmpty());
    const QString store = MailStore::Folder(Glob().DataFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(store).removeRecursively();
        storeReceivedMail(store, QStringLiteral("u1"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")},
                          QStringLiteral("基礎"));
        storeReceivedMail(store, QStringLiteral("u2"), {QStringLiteral("c.jpg")}, QStringLiteral("鉄塔"));

        // B lists the mails (u1 selected and read).
        window->DispatchCommand(QStringLiteral("ToolReceiveMail"));
        auto* receive = qobject_cast<ReceiveMail*>(window->receiveMailWindow());
        ASSERT_NE(receive, nullptr);
        ASSERT_EQ(receive->ocxMailList->MaxRows(), 2);
        RecMail* mail = receive->selectedMail();
        ASSERT_NE(mail, nullptr);
        ASSERT_EQ(mail->key(), QStringLiteral("u1"));

        // A, with its own list of the same store, takes and saves: it prunes what it took.
        RecMailList a(store);
        MailStore::LoadRecMailList(a);
        for (const QString key : {QStringLiteral("u1"), QStringLiteral("u2")})
            ASSERT_TRUE(MailStore::LoadPhoto(*a.Item(key)));
        if (c.wholeMail && c.dragIt)
            a.Item(QStringLiteral("u1"))->setLoading(false);
        else if (c.dragIt)
            a.Item(QStringLiteral("u1"))->setExistPhotoFile(QStringLiteral("a.jpg"), false);
        else
            a.Item(QStringLiteral("u2"))->setLoading(false);
        ASSERT_TRUE(MailStore::RemoveTakenMailPhotos(a));
        seam.clear();

        const int photosBefore = window->album()->photoList()->count();
        if (c.dragIt) {
            // What B is to say (the mail leaves B's list with it).
            const QString said = c.wholeMail ? mail->GoneText() : mail->PhotoGoneText(QStringLiteral("a.jpg"));
            receive->ocxPhotoList->setSelBlock({-1, 1, -1, 1}); // a.jpg
            const std::unique_ptr<QMimeData> data(receive->startPhotoDrag());
            ASSERT_NE(data, nullptr);
            SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
            tree->DropEntries(DragData::Read(data.get()), tree->model()->node(user));
            receive->endPhotoDrag();
            EXPECT_EQ(seam.texts(), QStringList{said});
            EXPECT_TRUE(said.contains(QStringLiteral("「基礎」"))) << said.toStdString();
            if (c.wholeMail) {
                // Off the list: u2 alone is shown.
                EXPECT_EQ(receive->ocxMailList->MaxRows(), 1);
                EXPECT_EQ(receive->selectedMail()->key(), QStringLiteral("u2"));
            } else {
                // b.jpg is still there to take.
                EXPECT_EQ(receive->ocxMailList->MaxRows(), 2);
                EXPECT_FALSE(mail->ExistPhotoFile(QStringLiteral("a.jpg")));
                EXPECT_TRUE(mail->ExistPhotoFile(QStringLiteral("b.jpg")));
            }
        } else {
            // The user moves to u2 in the mail grid.
            receive->ocxMailList->setFocus();
            QTest::keyClick(receive->ocxMailList, Qt::Key_Down);
            ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(seam.texts().first().contains(QStringLiteral("「鉄塔」")))
                << seam.texts().first().toStdString();
            EXPECT_EQ(receive->ocxMailList->MaxRows(), 1);
            EXPECT_EQ(receive->selectedMail()->key(), QStringLiteral("u1"));
        }
        EXPECT_EQ(window->album()->photoList()->count(), photosBefore) << "no photo row without its file";

        // B's save asks nothing about missing files.
        seam.clear();
        window->Command_FileSave();
        EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
        QCoreApplication::processEvents();
    }
}

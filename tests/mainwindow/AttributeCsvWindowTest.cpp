// The attribute CSV import as the main window runs it on a real album: the box is the tree's current folder when
// the import submenu opens (never the unsorted box), the open dialog asks for the CSV and the import refuses a CSV
// whose header is not the album's 28 photo items. The export with its photos of a new album of every standard the
// start menu offers.
#include "AlbumLifecycleFixture.h"

#include "album/PartialCopies.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/CsvText.h"
#include "mainwindow/AttributeCsv.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeView.h"
#include "mainwindow/OtherWindows.h"
#include "mainwindow/SortPhotoFolderCtl.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QStandardItem>
#include <QTest>

namespace {

TEST_F(AlbumLifecycle, TheCsvImportTakesTheBoxCurrentWhenItsMenuOpens)
{
    menuSteps << newAlbum(dir + QStringLiteral("/csv.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    QAction* entry = window->menuItem(QStringLiteral("mnuFileInportCsv"));
    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();

    tree->changeCurrentFolder(QStringLiteral("未整理箱"));
    EXPECT_FALSE(entry->isEnabled());
    ASSERT_TRUE(tree->Import_FolderNew(QStringLiteral("A")));
    ASSERT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->data().toString(), QStringLiteral("A"));

    // A CSV of another layout beside its photo: the shipped template's photo items are not the import layout.
    const QString csv = dir + QStringLiteral("/in/box.csv");
    QDir().mkpath(dir + QStringLiteral("/in/box_JPG"));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(dir + QStringLiteral("/in/box_JPG/a.jpg"), "JPG"));
    QStringList captions;
    for (const PropertyPtr& p : window->album()->photoList()->PhotoPropertyList()->items())
        captions << p->Caption();
    ASSERT_NE(captions.size(), 28);
    ASSERT_TRUE(platform::writeTextCp932(csv, JoinCsvLine(captions) + QStringLiteral("\r\n")));

    seam.clear();
    seam.answerOpen({csv});
    entry->trigger();
    ASSERT_FALSE(seam.fileDialogs().isEmpty());
    EXPECT_EQ(seam.fileDialogs().last().title, QStringLiteral("CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ"));
    EXPECT_EQ(seam.texts(),
              QStringList{AttributeCsvImport::ImportErrorText(QStringLiteral("CSVﾃﾞｰﾀの形式が不正です"))});
    EXPECT_EQ(window->album()->photoList()->count(), 0);

    // A cancelled dialog ends the command without a word.
    seam.clear();
    entry->trigger();
    EXPECT_TRUE(seam.texts().isEmpty());
}

// The CSV export with its photos, from the file menu, over an earlier export on a medium that cannot exchange two
// folders (exFAT, vfat), where an export killed with the earlier "_JPG" folder set aside left it so: the earlier
// folder is found back in its place (its files asked about), the user's folder in it goes into the new one, and
// nothing stays set aside beside it.
TEST_F(AlbumLifecycle, TheCsvExportWhereFoldersCannotBeExchangedFindsWhatAKilledOneSetAside)
{
    menuSteps << newAlbum(dir + QStringLiteral("/csv.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    ASSERT_TRUE(tree->Import_FolderNew(QStringLiteral("A")));
    const QString jpeg = writeShot();
    ASSERT_FALSE(jpeg.isEmpty());
    const PhotoPtr photo = window->photoListManager()->AddPhotoFromFile(jpeg);
    ASSERT_TRUE(photo);
    photo->setFolderKey(QStringLiteral("A"));
    photo->propertyList()->Item(QStringLiteral("シリアル番号"))->setValue(QStringLiteral("s1.jpg"));
    tree->changeCurrentFolder(QStringLiteral("未整理箱"));
    tree->changeCurrentFolder(QStringLiteral("A"));
    QAction* entry = window->menuItem(QStringLiteral("mnuFileExportCsvPlusJpg"));
    ASSERT_EQ(entry->data().toString(), QStringLiteral("A"));

    const QString out = dir + QStringLiteral("/out");
    const QString folder = out + QStringLiteral("/box_JPG");
    testsupport::writeFile(out + QStringLiteral("/box.csv"), "an earlier export");
    testsupport::writeFile(folder + QStringLiteral("/s1.jpg"), "an earlier photo");
    ASSERT_TRUE(AttributeCsv::WriteExportedFiles(folder, {QStringLiteral("s1.jpg")}));
    testsupport::writeFile(folder + QStringLiteral("/mine/keep.txt"), "the user's own");
    {
        const SetAsideFolder killed(folder, AsideKind::Held); // let go of unfinished, as by a killed export
        ASSERT_TRUE(killed.ok());
    }
    ASSERT_FALSE(QFileInfo::exists(folder));

    setFolderExchangeRefused(true);
    const auto exchanges = qScopeGuard([] { setFolderExchangeRefused(false); });
    seam.clear();
    seam.answer(MsgResult::Yes);
    seam.answerSave(out + QStringLiteral("/box.csv"));
    entry->trigger();

    EXPECT_TRUE(
        seam.texts().contains(QDir::toNativeSeparators(folder)
                              + QStringLiteral(" にはファイルがあります。\r中のファイルを削除して書き出しますか？")))
        << seam.texts().join('|').toStdString();
    ASSERT_FALSE(seam.texts().isEmpty());
    EXPECT_TRUE(seam.texts().last().startsWith(QStringLiteral("正常に出力しました")))
        << seam.texts().join('|').toStdString();
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/s1.jpg")), testsupport::readFile(jpeg));
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/mine/keep.txt")), QByteArray("the user's own"));
    QStringList beside = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    beside.sort();
    EXPECT_EQ(beside, (QStringList{QStringLiteral("box.csv"), QStringLiteral("box_JPG")}));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + kPartialCopyMarkerName));
}

// The CSV export with its photos from the file menu of a box holding a photo taken in from a ".jpeg" file (kept in
// the album as "P0000002.JPEG"), run three times into the same CSV - the second and third time over the folder the
// first wrote, its files allowed to go - and then for another box: each run shows the command's boxes and no other,
// the folder holds exactly the photos of the last CSV's rows with the list of what the export wrote, and nothing
// stands beside it.
TEST_F(AlbumLifecycle, TheCsvExportAgainOverItsOwnFolderLeavesOnlyWhatTheCsvNames)
{
    menuSteps << newAlbum(dir + QStringLiteral("/csv.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    ASSERT_TRUE(tree->Import_FolderNew(QStringLiteral("A")));
    ASSERT_TRUE(tree->Import_FolderNew(QStringLiteral("B")));
    const QString jpg = writeShot();
    ASSERT_FALSE(jpg.isEmpty());
    const QString jpeg = dir + QStringLiteral("/in/shot2.jpeg");
    ASSERT_TRUE(QFile::copy(jpg, jpeg));
    QList<PhotoPtr> taken;
    for (const auto& [file, box] : {std::pair{jpg, "A"}, std::pair{jpeg, "A"}, std::pair{jpg, "B"}}) {
        taken << window->photoListManager()->AddPhotoFromFile(file);
        ASSERT_TRUE(taken.last());
        taken.last()->setFolderKey(QString::fromLatin1(box));
    }
    ASSERT_EQ(taken[1]->PhotoFileName(), QStringLiteral("P0000002.JPEG"));

    const QString out = dir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString csv = out + QStringLiteral("/out.csv");
    const QString folder = out + QStringLiteral("/out_JPG");
    const QString question = QDir::toNativeSeparators(folder)
        + QStringLiteral(" にはファイルがあります。\r中のファイルを削除して書き出しますか？");
    const auto exportBox = [&](const QString& box) {
        tree->changeCurrentFolder(QStringLiteral("未整理箱"));
        tree->changeCurrentFolder(box);
        emit window->menu(QStringLiteral("mnuFileExport"))->aboutToShow();
        QAction* entry = window->menuItem(QStringLiteral("mnuFileExportCsvPlusJpg"));
        ASSERT_EQ(entry->data().toString(), box);
        seam.clear();
        seam.answerSave(csv);
        seam.answer(MsgResult::Ok);
        seam.answer(MsgResult::Yes);
        entry->trigger();
    };
    // The folder holds the photos the CSV's rows are of (the photos' own names: column 5 is empty), and the list.
    const auto holdsTheBox = [&](const QString& box) {
        QStringList expected;
        for (const PhotoPtr& photo : std::as_const(taken))
            if (photo->FolderKey() == box) {
                expected << photo->PhotoFileName();
                EXPECT_EQ(testsupport::readFile(folder + QLatin1Char('/') + photo->PhotoFileName()),
                          testsupport::readFile(photo->PhotoFullPath()));
            }
        EXPECT_EQ(ParseCsv(platform::fromCp932(testsupport::readFile(csv))).size(), 1 + expected.size()); // header
        expected << AttributeCsv::kExportedFilesName;
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
        QStringList beside = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        beside.sort();
        EXPECT_EQ(beside, (QStringList{QStringLiteral("out.csv"), QStringLiteral("out_JPG")}));
    };

    ASSERT_NO_FATAL_FAILURE(exportBox(QStringLiteral("A")));
    EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("A フォルダの書き出しを行います。"),
                                         QStringLiteral("正常に出力しました")}));
    holdsTheBox(QStringLiteral("A"));
    for (int again = 0; again < 2; ++again) {
        ASSERT_NO_FATAL_FAILURE(exportBox(QStringLiteral("A")));
        EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("A フォルダの書き出しを行います。"), question,
                                             QStringLiteral("正常に出力しました")}));
        holdsTheBox(QStringLiteral("A"));
    }
    ASSERT_NO_FATAL_FAILURE(exportBox(QStringLiteral("B")));
    EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("B フォルダの書き出しを行います。"), question,
                                         QStringLiteral("正常に出力しました")}));
    holdsTheBox(QStringLiteral("B"));
}

// A standard the start menu offers for a new album: its line in the menu, the new album's file, and the caption of
// column 5 of the attribute CSV of its template.
struct OfferedStandard {
    const char* line;
    const char* file;
    const char* column5;
};

std::ostream& operator<<(std::ostream& os, const OfferedStandard& standard)
{
    return os << standard.file;
}

const OfferedStandard kOfferedStandards[] = {
    {"国土交通省 デジタル写真管理情報基準 H28年3月版", "H28.qma", "シリアル番号"},
    {"国土交通省 デジタル写真管理情報基準 H22年9月版", "H22.qma", "シリアル番号"},
    {"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", "H14.qma", "写真ファイル名"},
    {"農林水産省 電子化写真データの作成要領 H31年3月版", "MAFF.qma", "シリアル番号"},
    {"一般写真アルバム", "General.qmb", "撮影箇所"},
};

class CsvExportOfANewAlbum : public AlbumLifecycle, public ::testing::WithParamInterface<OfferedStandard> {};

// The CSV export with its photos ("CSVﾃﾞｰﾀ+写真ﾌｧｲﾙ") of an album made the way a new user makes one: the start
// menu's new album of the standard (a general album's item editor closed without a choice), a folder of camera
// photos taken in with "選択フォルダごと取込み" from the unsorted box, that folder chosen in the tree and the command
// run from the file menu. Every photo's copy in the "_JPG" folder is named after column 5 of its row where that
// holds a file name (the photo's, in a template whose column 5 is 写真ファイル名), else after the photo's own file
// name - the same name either way - byte for byte, and no box is shown but the command's own two.
TEST_P(CsvExportOfANewAlbum, CopiesEveryPhotoOfTheBox)
{
    const OfferedStandard& standard = GetParam();
    OtherWindows windows = DefaultOtherWindows();
    windows.newAlbumTemplate = [](Album&, QWidget*) { return QString(); };
    window->setOtherWindows(windows);
    // The table holds every standard the menu offers for a new album.
    QStringList offered;
    const MenuStep make =
        newAlbum(dir + QLatin1Char('/') + QString::fromUtf8(standard.file), QString::fromUtf8(standard.line));
    menuSteps << [&](frm_Menu& menu) {
        for (const QListWidget* list : menu.lstYoryo)
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
        return make(menu);
    };
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    QStringList lines;
    for (const OfferedStandard& row : kOfferedStandards)
        lines << QString::fromUtf8(row.line);
    offered.sort();
    lines.sort();
    EXPECT_EQ(offered, lines);

    // The camera's photos, each of its own colour.
    const QString camera = dir + QStringLiteral("/現場写真");
    ASSERT_TRUE(QDir().mkpath(camera));
    const QColor colours[] = {Qt::darkCyan, Qt::darkRed, Qt::darkYellow};
    for (int i = 0; i < 3; ++i) {
        QImage shot(64 + 16 * i, 48, QImage::Format_RGB32);
        shot.fill(colours[i]);
        ASSERT_TRUE(shot.save(camera + QStringLiteral("/DSC%1.JPG").arg(i + 1, 5, 10, QLatin1Char('0')), "JPG"));
    }
    // The user clicks a folder of the tree.
    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    const auto click = [&](const QString& folder) {
        QStandardItem* node = tree->model()->node(folder);
        ASSERT_NE(node, nullptr) << folder.toStdString();
        FolderTreeView* view = tree->treeView();
        view->scrollTo(node->index());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(node->index()).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(tree->CurrentFolder(), folder);
    };
    click(QStringLiteral("未整理箱"));
    QAction* intake = window->menuItem(QStringLiteral("mnuEditFolderInport"));
    ASSERT_TRUE(intake->isEnabled());
    seam.clear();
    seam.answerFolder(camera);
    seam.answer(MsgResult::Yes);
    intake->trigger();
    QList<PhotoPtr> inBox;
    for (int i = 1; i <= window->album()->photoList()->count(); ++i)
        if (const PhotoPtr photo = window->album()->photoList()->IndexItem(i);
            photo->FolderKey() == QStringLiteral("現場写真"))
            inBox << photo;
    ASSERT_EQ(inBox.size(), 3) << seam.texts().join('|').toStdString();
    EXPECT_EQ(seam.texts().last(), QStringLiteral("取り込みを完了しました。"));

    click(QStringLiteral("現場写真"));
    emit window->menu(QStringLiteral("mnuFileExport"))->aboutToShow();
    QAction* entry = window->menuItem(QStringLiteral("mnuFileExportCsvPlusJpg"));
    ASSERT_TRUE(entry->isVisible());
    ASSERT_TRUE(entry->isEnabled());
    const QString csv = dir + QStringLiteral("/出力/現場写真.csv");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/出力")));
    seam.clear();
    seam.answerSave(csv);
    entry->trigger();

    ASSERT_EQ(seam.messages().size(), 2) << seam.texts().join('|').toStdString();
    EXPECT_EQ(seam.texts()[0], QStringLiteral("現場写真 フォルダの書き出しを行います。"));
    EXPECT_TRUE(seam.texts()[1].startsWith(QStringLiteral("正常に出力しました"))) << seam.texts()[1].toStdString();
    const QStringList header = ParseCsv(platform::fromCp932(testsupport::readFile(csv))).value(0);
    EXPECT_EQ(header.value(4), QString::fromUtf8(standard.column5)) << header.join('|').toStdString();
    const QString copies = dir + QStringLiteral("/出力/現場写真_JPG");
    QStringList expected;
    for (const PhotoPtr& photo : std::as_const(inBox)) {
        expected << photo->PhotoFileName();
        EXPECT_EQ(testsupport::readFile(copies + QLatin1Char('/') + photo->PhotoFileName()),
                  testsupport::readFile(photo->PhotoFullPath()))
            << photo->PhotoFileName().toStdString();
    }
    expected.sort();
    expected << AttributeCsv::kExportedFilesName;
    expected.sort();
    EXPECT_EQ(QDir(copies).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QSet<QString> listed(expected.cbegin(), expected.cend());
    listed.remove(AttributeCsv::kExportedFilesName);
    EXPECT_EQ(AttributeCsv::ExportedFilesOf(copies), listed);
}

INSTANTIATE_TEST_SUITE_P(Standards, CsvExportOfANewAlbum, ::testing::ValuesIn(kOfferedStandards), [](const auto& info) {
    return QFileInfo(QString::fromUtf8(info.param.file)).completeBaseName().toStdString();
});

} // namespace

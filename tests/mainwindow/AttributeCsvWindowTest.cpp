// The attribute CSV import as the main window runs it on a real album: the box is the tree's current folder when
// the import submenu opens (never the unsorted box), the open dialog asks for the CSV and the import refuses a CSV
// whose header is not the album's 28 photo items.
#include "AlbumLifecycleFixture.h"

#include "album/PartialCopies.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/CsvText.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/SortPhotoFolderCtl.h"

#include <QAction>
#include <QScopeGuard>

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

} // namespace

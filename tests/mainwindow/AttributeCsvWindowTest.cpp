// The attribute CSV import as the main window runs it on a real album: the box is the tree's current folder when
// the import submenu opens (never the unsorted box), the open dialog asks for the CSV and the import refuses a CSV
// whose header is not the album's 28 photo items.
#include "AlbumLifecycleFixture.h"

#include "album/PhotoList.h"
#include "common/CsvText.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/SortPhotoFolderCtl.h"

#include <QAction>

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

} // namespace

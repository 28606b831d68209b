// The attribute CSV import as the main window runs it on a real album: the box is the tree's current folder when
// the import submenu opens (never the unsorted box), the open dialog asks for the CSV and the import refuses a CSV
// whose header is not the album's 28 photo items. The export with its photos of a new album of every standard the
// start menu offers.
#include "AlbumLifecycleFixture.h"

#include "album/PhotoList.h"
#include "common/CsvText.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"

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

// "CSVﾃﾞｰﾀ+写真ﾌｧｲﾙ" of an album made as a new user makes one: the start menu's new album of a standard, two photos
// taken in. The "_JPG" folder holds each photo under its own file name (the fifth column holds no file name in these
// albums), byte for byte, and the export says only its notice and its completion.
TEST_F(AlbumLifecycle, TheCsvExportCopiesThePhotosOfANewAlbumOfEveryStandard)
{
    QList<std::pair<int, QString>> standards; // (tab, name) of every standard the menu offers
    int next = 0;
    const auto pickNext = [&](const QString& file) -> MenuStep {
        return [&, file](frm_Menu& menu) {
            if (standards.isEmpty())
                for (int tab = 0; tab < 5; ++tab)
                    for (int row = 0; row < menu.lstYoryo[tab]->count(); ++row)
                        standards.append({tab, menu.lstYoryo[tab]->item(row)->text()});
            if (next >= standards.size())
                return false;
            const auto [tab, name] = standards[next];
            QListWidgetItem* item = menu.lstYoryo[tab]->findItems(name, Qt::MatchExactly).value(0);
            if (!item)
                return false;
            menu.setChoice(StartChoice::NewAlbum);
            menu.VSTab->setCurrentIndex(tab);
            menu.lstYoryo[tab]->setCurrentItem(item);
            item->setSelected(true);
            seam.answerSave(file);
            return menu.acceptChoice();
        };
    };

    QDir().mkpath(dir + QStringLiteral("/in"));
    QStringList shots;
    for (const QColor colour : {QColor(Qt::darkCyan), QColor(Qt::darkYellow)}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        shots << dir + QStringLiteral("/in/shot%1.jpg").arg(shots.size() + 1);
        ASSERT_TRUE(image.save(shots.last(), "JPG"));
    }

    menuSteps << pickNext(dir + QStringLiteral("/site0.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_FALSE(standards.isEmpty());
    for (; next < standards.size(); ++next) {
        SCOPED_TRACE(standards[next].second.toStdString());
        if (next > 0) {
            menuSteps << pickNext(dir + QStringLiteral("/site%1.qma").arg(next));
            seam.answer(MsgResult::Yes); // closing the last album
            window->DispatchCommand(QStringLiteral("FileNew"));
        }
        ASSERT_TRUE(window->isAlbumOpen());
        EXPECT_EQ(session().currentTemplateName(), standards[next].second);
        QStringList names;
        for (const QString& shot : shots) {
            const PhotoPtr photo = window->photoListManager()->AddPhotoFromFile(shot);
            ASSERT_TRUE(photo);
            names << photo->PhotoFileName();
        }

        const QString box = QStringLiteral("未整理箱");
        const QString csv = dir + QStringLiteral("/out%1/写真.csv").arg(next);
        QDir().mkpath(QFileInfo(csv).absolutePath());
        seam.clear();
        window->menuItem(QStringLiteral("mnuFileExportCsv"))->setData(box);
        seam.answerSave(csv);
        window->DispatchCommand(QStringLiteral("FileExportCsvPlusJpg"));
        EXPECT_EQ(seam.texts(),
                  (QStringList{box + QStringLiteral(" フォルダの書き出しを行います。"),
                               QStringLiteral("正常に出力しました")}));
        const QString folder = dir + QStringLiteral("/out%1/写真_JPG").arg(next);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), names);
        const PhotoList& photos = *window->album()->photoList();
        for (int i = 1; i <= photos.count(); ++i)
            EXPECT_EQ(testsupport::readFile(folder + QLatin1Char('/') + photos.IndexItem(i)->PhotoFileName()),
                      testsupport::readFile(photos.IndexItem(i)->PhotoFullPath()));
    }
}

} // namespace

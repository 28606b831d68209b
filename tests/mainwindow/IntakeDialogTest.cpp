// The intake's open dialogs list every picture the album takes, whatever the case of its extension, and nothing of
// another type: the dialog's first filter entry, as the file dialog applies it, over a folder of files of every
// case; and a photo chosen there is taken in. Through the main window, by each way it asks for the files.
#include "AlbumLifecycleFixture.h"

#include "album/PhotoList.h"
#include "mainwindow/OtherWindows.h"
#include "mainwindow/SortPhotoFolderCtl.h"

#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

namespace {

// The names the file dialog lists in `folder` under the first entry of `filter` (the entry it opens with).
QStringList listedNames(const QString& folder, const QString& filter)
{
    QFileDialog dialog(nullptr, QString(), folder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's model lists the folder on a thread of its own, and says when it has listed it whole.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return {};
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {};
    const QString listed = QFileInfo(folder).canonicalFilePath();
    const bool whole = QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& signal : loaded)
                if (QFileInfo(signal.at(0).toString()).canonicalFilePath() == listed)
                    return true;
            return false;
        },
        5000);
    EXPECT_TRUE(whole) << "the dialog did not list " << listed.toStdString();
    QStringList names;
    for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        names << view->model()->index(i, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

TEST_F(AlbumLifecycle, TheIntakesDialogListsEveryPictureTheAlbumTakes)
{
    const QString folder = dir + QStringLiteral("/camera");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QStringList jpegs = {QStringLiteral("a.jpg"), QStringLiteral("b.JPG"), QStringLiteral("c.Jpg"),
                               QStringLiteral("d.jpeg"), QStringLiteral("e.JPEG"), QStringLiteral("f.Jpeg")};
    for (const QString& name : jpegs)
        ASSERT_TRUE(image.save(folder + QLatin1Char('/') + name, "JPG"));
    for (const char* other : {"g.png", "h.PNG", "i.tif", "memo.txt"})
        ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(other), "PNG"));
    // A general album takes the raster types of its list, which do not include ".jpeg".
    const QStringList generalTakes = {QStringLiteral("a.jpg"), QStringLiteral("b.JPG"), QStringLiteral("c.Jpg"),
                                      QStringLiteral("g.png"), QStringLiteral("h.PNG"), QStringLiteral("i.tif")};

    struct Way {
        const char* name;
        Pane pane; // the pane the intake is started from
    };
    const Way ways[] = {{"取込 in the unsorted box", Pane::TempPhotoFolder}, {"取込 in the tree", Pane::SortPhotoFolder}};
    for (const bool general : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (general ? ", a general album" : ", an album of a standard"));
            window = makeWindow();
            seam.clear();
            const QString site = dir + QStringLiteral("/取込") + QString::number(int(way.pane)) + (general ? QStringLiteral(".qmb") : QStringLiteral(".qma"));
            if (general) {
                OtherWindows windows = DefaultOtherWindows();
                windows.newAlbumTemplate = [](Album&, QWidget*) { return QString(); };
                window->setOtherWindows(windows);
                window->setStartMenuRunner(generalAlbumMenu(site));
            } else {
                menuSteps << newAlbum(site);
            }
            ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
            ASSERT_TRUE(window->isAlbumOpen());
            window->show();
            if (way.pane == Pane::SortPhotoFolder) {
                SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
                ASSERT_TRUE(tree->Import_FolderNew(QStringLiteral("現場")));
                tree->changeCurrentFolder(QStringLiteral("現場"));
            }
            window->setActivePane(way.pane);
            const int before = window->album()->photoList()->count();

            // The photo chosen is the one of the capitals' ".JPEG" (a general album: ".PNG").
            const QString chosen = folder + (general ? QStringLiteral("/h.PNG") : QStringLiteral("/e.JPEG"));
            seam.clear();
            seam.answerOpen({chosen});
            window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
            ASSERT_EQ(seam.fileDialogs().size(), 1);
            EXPECT_EQ(listedNames(folder, seam.fileDialogs().first().filter), general ? generalTakes : jpegs)
                << seam.fileDialogs().first().filter.toStdString();
            EXPECT_EQ(window->album()->photoList()->count(), before + 1) << seam.texts().join('\n').toStdString();
            EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('\n').toStdString();
            seam.answer(MsgResult::Yes);
            ASSERT_TRUE(window->Command_FileClose());
        }
    }
}

} // namespace

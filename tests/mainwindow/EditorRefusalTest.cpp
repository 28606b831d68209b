// The photo editor asks the one reader before it opens, whichever way the user takes to it: on a photo or a drawing
// whose file is damaged where only its decoder meets it, or holds a sound picture of another type than its name says,
// one box names the file and why, no editor window opens and the file stays as it was; a sound photo opens the
// editor as before.
#include "AlbumLifecycleFixture.h"

#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/PhotoPropertyUI.h"
#include "common/PictureFileCheck.h"
#include "imaging/ImageEditing.h"
#include "imaging/PhotoImageUI.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListColumns.h"
#include "photolist/PhotoListRows.h"

#include "../photolist/InsideDamage.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace mainwindow_EditorRefusalTest {

class EditorRefusal : public AlbumLifecycle {
protected:
    QString photoKey;
    QString photoPath;   // the photo's file in the album
    QString drawingFile; // a drawing outside the album, registered in the photo information window
    int editorsSeen = 0; // editor windows that came up (each closed again at once)
    QTimer watch;

    ListPhotoFolderCtl* list() const { return window->ocxListPhotoFolder(); }

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        menuSteps << newAlbum(dir + QStringLiteral("/現場E.qma"));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        window->show();
        ASSERT_NO_FATAL_FAILURE(showFirstUserFolder());
        QDir().mkpath(dir + QStringLiteral("/in"));
        const QString shot = dir + QStringLiteral("/in/shot.jpg");
        drawingFile = dir + QStringLiteral("/in/平面図.jpg");
        testsupport::writeFile(shot, fixtures::cameraJpeg());
        testsupport::writeFile(drawingFile, fixtures::cameraJpeg());
        seam.answerOpen({shot});
        list()->Command_EditPhotoInportFile();
        ASSERT_EQ(list()->shownPhotoKeys().size(), 1);
        photoKey = list()->shownPhotoKeys().first();
        photoPath = NativePath(window->album()->photoList()->Item(photoKey)->PhotoFullPath());
        seam.clear();
        // An editor window that comes up is counted and closed, however deep in other windows it opens.
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<PhotoImageUI*>(w); editor && editor->isVisible()) {
                    ++editorsSeen;
                    editor->editor().CloseCommand();
                }
        });
        watch.start();
    }

    // Where the photo's title stands in the photo list's grid.
    QPoint photoTitle() const
    {
        CellGrid* grid = list()->grid();
        const int row = list()->rows().FindPhotoRow(photoKey);
        return grid->viewport()->mapFrom(grid, grid->cellRect(PhotoListColumns::kTitleCol, row).center());
    }

    // The photo list's menu item `item` ("イメージ編集(&E)..." ...; "" none) chosen with a right-click on the photo's
    // title, which the grid takes into its selection first.
    // The choice has run once the click's events are handled: the menu runs in them, its choice after it.
    void chooseFromListMenu(const QString& item)
    {
        bool shown = false;
        list()->setContextMenuRunner([item, &shown](QMenu& menu, const QPoint&) {
            shown = true;
            return item.isEmpty() ? nullptr : menu.findChild<QAction*>(item);
        });
        QTest::mouseClick(list()->grid()->viewport(), Qt::RightButton, Qt::NoModifier, photoTitle());
        EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown; }, 5000)) << "the photo list's menu did not come";
        list()->setContextMenuRunner({});
    }

    // The photo information window opened from the photo list's menu; `inside` runs in it, then it is closed.
    void inPhotoInformation(const std::function<void(PhotoPropertyUI&)>& inside)
    {
        bool opened = false;
        QTimer look; // the window opens once the menu's press has settled
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* info = qobject_cast<PhotoPropertyUI*>(QApplication::activeModalWidget());
            if (!info || opened)
                return;
            opened = true;
            inside(*info);
            info->cmdClose_Click();
        });
        look.start();
        chooseFromListMenu(QStringLiteral("mnuEditPhotoProperty"));
        EXPECT_TRUE(QTest::qWaitFor([&opened] { return opened; }, 5000))
            << "the photo information window did not open";
    }

    // A way into the editor: it damages the file it opens the editor on (the photo's, or a drawing's) with `bytes`,
    // takes the way, and answers the file it damaged and what was said meanwhile.
    struct Taken {
        QString file;
        QStringList told;
    };
    struct Way {
        const char* name;
        std::function<Taken(EditorRefusal&, const QByteArray& bytes)> run;
    };
    static std::vector<Way> ways()
    {
        return {
            {"ListToolButton",
             [](EditorRefusal& t, const QByteArray& bytes) {
                 testsupport::writeFile(t.photoPath, bytes);
                 QAction* button = t.list()->toolButton(QStringLiteral("EditPhotoImage"));
                 t.chooseFromListMenu(QString()); // the photo selected, the menu closed without a choice
                 EXPECT_TRUE(button->isEnabled());
                 button->trigger();
                 return Taken{t.photoPath, t.seam.texts()};
             }},
            {"ListMenu",
             [](EditorRefusal& t, const QByteArray& bytes) {
                 testsupport::writeFile(t.photoPath, bytes);
                 t.chooseFromListMenu(QStringLiteral("mnuEditPhotoImage"));
                 return Taken{t.photoPath, t.seam.texts()};
             }},
            {"PhotoInformationPicture",
             [](EditorRefusal& t, const QByteArray& bytes) {
                 testsupport::writeFile(t.photoPath, bytes);
                 Taken taken{t.photoPath, {}};
                 t.inPhotoInformation([&](PhotoPropertyUI& info) {
                     QWidget* view = info.ocxPhoto->viewport();
                     QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
                     taken.told = t.seam.texts();
                 });
                 return taken;
             }},
            {"PhotoInformationDrawing",
             [](EditorRefusal& t, const QByteArray& bytes) {
                 Taken taken;
                 t.inPhotoInformation([&](PhotoPropertyUI& info) {
                     info.setRegisterMode(QStringLiteral("FilterSankozu"));
                     if (!info.AddDraft(t.drawingFile))
                         return;
                     taken.file = info.visit().drawingPath(info.currentDraftRow() - 1);
                     testsupport::writeFile(taken.file, bytes);
                     t.seam.clear();
                     QTest::mouseDClick(info.picDraft, Qt::LeftButton, Qt::NoModifier, info.picDraft->rect().center());
                     taken.told = t.seam.texts();
                 });
                 return taken;
             }},
        };
    }
};

// What stands at the file's name, and why the editor refuses it.
struct Refused {
    const char* name;
    std::function<QByteArray()> bytes;
    std::function<QString(const QString& file)> reason;
};

TEST_F(EditorRefusal, EveryWayNamesTheRefusedFileInOneBoxAndOpensNoEditor)
{
    const QByteArray sound = testsupport::readFile(photoPath);
    const std::vector<Refused> refused = {
        {"DamagedJpeg", [] { return fixtures::scanEndingEarlyJpeg(); },
         [](const QString&) { return kDamagedPictureText; }},
        // A sound PNG under the photo's .JPG name: rotated and saved, it would be written back as PNG.
        {"PngUnderAJpegName", [] { return fixtures::encode(fixtures::twoColourImage(64, 48), "png"); },
         [](const QString& file) { return OtherTypeThanNameText("png", file); }},
    };
    for (const Refused& what : refused)
        for (const Way& way : ways()) {
            SCOPED_TRACE(std::string(what.name) + " / " + way.name);
            seam.clear();
            editorsSeen = 0;
            const QByteArray bytes = what.bytes();
            const Taken taken = way.run(*this, bytes);
            ASSERT_FALSE(taken.file.isEmpty());
            ASSERT_EQ(taken.told.size(), 1) << taken.told.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(taken.told.first(), ImageEditing::EditRefusedText(taken.file, what.reason(taken.file)));
            EXPECT_TRUE(taken.told.first().contains(QFileInfo(taken.file).fileName()));
            EXPECT_EQ(editorsSeen, 0);
            EXPECT_EQ(testsupport::readFile(taken.file), bytes);
            testsupport::writeFile(photoPath, sound);
        }

    // A sound photo opens the editor, by the same menu.
    seam.clear();
    editorsSeen = 0;
    chooseFromListMenu(QStringLiteral("mnuEditPhotoImage"));
    EXPECT_EQ(editorsSeen, 1);
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace mainwindow_EditorRefusalTest
using namespace mainwindow_EditorRefusalTest;

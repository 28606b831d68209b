// The photo list's menu acts on the photo right-clicked: a right-click on a photo that is not selected selects it
// first (the selection before goes), in the grid whichever way the selection was made (a cell, a row header, rows
// picked with Ctrl) and in the thumbnail view; a right-click inside the selection keeps it, and the menu acts on all
// of it. Through the window: the press, the menu's choice, the boxes asked and the photos left.
#include "AlbumLifecycleFixture.h"

#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "imaging/PhotoImageUI.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListColumns.h"
#include "photolist/PhotoListCommandRules.h"
#include "photolist/PhotoListRows.h"

#include <QAction>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace mainwindow_ListMenuTargetTest {

class ListMenuTarget : public AlbumLifecycle {
public:
    QStringList keys;  // the photos of the folder, in the list's order
    QStringList shots; // their files

    ListPhotoFolderCtl* list() const { return window->ocxListPhotoFolder(); }
    CellGrid* grid() const { return list()->grid(); }

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        menuSteps << newAlbum(dir + QStringLiteral("/右クリック.qma"));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        window->show();
        ASSERT_NO_FATAL_FAILURE(showFirstUserFolder());
        shots = writeShots(QStringLiteral("写真"), 4);
        seam.answerOpen(shots);
        list()->Command_EditPhotoInportFile();
        keys = list()->shownPhotoKeys();
        ASSERT_EQ(keys.size(), 4);
        seam.clear();
    }

    int rowOf(const QString& key) const { return list()->rows().FindPhotoRow(key); }
    QString titleOf(const QString& key) const { return grid()->text(PhotoListColumns::kTitleCol, rowOf(key)); }

    // Where the photo's title cell and its row header stand in the grid's viewports.
    QPoint titleCell(const QString& key) const
    {
        return grid()->viewport()->mapFrom(grid(), grid()->cellRect(PhotoListColumns::kTitleCol, rowOf(key)).center());
    }
    QPoint rowHeader(const QString& key) const
    {
        QHeaderView* header = grid()->verticalHeader();
        const int section = grid()->cells()->cellIndex(PhotoListColumns::kTitleCol, rowOf(key)).row();
        return QPoint(header->width() / 2, header->sectionViewportPosition(section) + header->sectionSize(section) / 2);
    }

    // A right-click at `at` of `viewport` and `item` chosen from the menu it shows.
    void rightClickAndChoose(QWidget* viewport, const QPoint& at, const QString& item)
    {
        bool shown = false;
        list()->setContextMenuRunner([item, &shown](QMenu& menu, const QPoint&) {
            shown = true;
            return menu.findChild<QAction*>(item);
        });
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
        EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown; }, 5000)) << "the photo list's menu did not come";
        list()->setContextMenuRunner({});
    }

    QStringList photosLeft() const { return list()->shownPhotoKeys(); }
};

// In the grid: 削除 chosen with a right-click on a photo that is not selected asks about that photo alone and deletes
// it, whichever way another photo was selected before; chosen with a right-click inside a selection of two photos it
// asks about both and deletes both.
TEST_F(ListMenuTarget, TheGridsMenuActsOnThePhotoRightClicked)
{
    struct Case {
        const char* name;
        std::function<void(ListMenuTarget&)> select; // the selection before the right-click
        int clicked;                                 // the photo right-clicked
        QList<int> deleted;                          // the photos the menu acts on
        bool onHeader = false;                       // right-clicked on its row header, else on its title
    };
    const Case cases[] = {
        {"a cell of another photo clicked", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, t.titleCell(t.keys[0]));
         }, 2, {2}},
        {"another photo's row header clicked", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               t.rowHeader(t.keys[0]));
         }, 2, {2}},
        {"two other photos picked through their row headers", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               t.rowHeader(t.keys[0]));
             QTest::mouseClick(t.grid()->verticalHeader()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                               t.rowHeader(t.keys[1]));
         }, 3, {3}},
        {"inside a selection of two photos", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               t.rowHeader(t.keys[1]));
             QTest::mouseClick(t.grid()->verticalHeader()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                               t.rowHeader(t.keys[2]));
         }, 2, {1, 2}},
        {"another photo selected, the right-click on a row header", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, t.titleCell(t.keys[0]));
         }, 3, {3}, true},
        {"a row selected through its header, the right-click on another one's", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               t.rowHeader(t.keys[0]));
         }, 1, {1}, true},
        {"two photos picked with Ctrl", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, t.titleCell(t.keys[0]));
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, t.titleCell(t.keys[1]));
         }, 3, {3}},
        {"inside two photos picked with Ctrl", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, t.titleCell(t.keys[0]));
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, t.titleCell(t.keys[2]));
         }, 2, {0, 2}},
        {"inside two photos picked with Ctrl, on a row header", [](ListMenuTarget& t) {
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, t.titleCell(t.keys[1]));
             QTest::mouseClick(t.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, t.titleCell(t.keys[3]));
         }, 3, {1, 3}, true},
    };
    const QStringList all = keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every photo back for the next case (a delete is not undone: the rows are taken in again).
        ASSERT_EQ(photosLeft().size(), 4) << "the case before deleted other photos";
        keys = photosLeft();
        // A plain click first ends what the case before left (rows picked with Ctrl).
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, titleCell(keys[0]));
        c.select(*this);
        QCoreApplication::processEvents();
        const QString clicked = keys[c.clicked];
        QStringList expected;
        for (const int d : c.deleted)
            expected << keys[d];
        const QString lastName = titleOf(expected.last());
        seam.clear();
        seam.answer(MsgResult::Yes);
        if (c.onHeader)
            rightClickAndChoose(grid()->verticalHeader()->viewport(), rowHeader(clicked), QStringLiteral("mnuEditDelete"));
        else
            rightClickAndChoose(grid()->viewport(), titleCell(clicked), QStringLiteral("mnuEditDelete"));
        QCoreApplication::processEvents();
        ASSERT_EQ(seam.texts(), QStringList{PhotoDeleteQuestion(int(expected.size()), lastName)});
        QStringList left = keys;
        for (const QString& k : expected)
            left.removeAll(k);
        EXPECT_EQ(photosLeft(), left);
        // The photos deleted come again as new ones.
        seam.clear();
        seam.answerOpen(shots.mid(0, int(expected.size())));
        list()->Command_EditPhotoInportFile();
    }
}

// イメージ編集 chosen with a right-click on a photo not selected edits that photo, in the grid and in the thumbnail
// view.
TEST_F(ListMenuTarget, TheEditorOpensOnThePhotoRightClicked)
{
    for (const bool thumbnails : {false, true}) {
        SCOPED_TRACE(thumbnails ? "thumbnail view" : "grid");
        QString edited;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&edited] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<PhotoImageUI*>(w); editor && editor->isVisible()) {
                    edited = editor->windowTitle();
                    editor->editor().CloseCommand();
                }
        });
        watch.start();
        const QString chosen = keys[3];
        const QString title = titleOf(chosen);
        if (!thumbnails) {
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, titleCell(keys[0]));
            rightClickAndChoose(grid()->viewport(), titleCell(chosen), QStringLiteral("mnuEditPhotoImage"));
        } else {
            list()->Command_StampView();
            QListView* view = list()->findChild<QListView*>(QStringLiteral("ocxListView"));
            ASSERT_NE(view, nullptr);
            QCoreApplication::processEvents();
            const QModelIndex first = view->model()->index(list()->shownPhotoKeys().indexOf(keys[0]), 0);
            const QModelIndex other = view->model()->index(list()->shownPhotoKeys().indexOf(chosen), 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(first).center());
            rightClickAndChoose(view->viewport(), view->visualRect(other).center(),
                                QStringLiteral("mnuEditPhotoImage"));
        }
        EXPECT_TRUE(QTest::qWaitFor([&edited] { return !edited.isEmpty(); }, 5000)) << "no editor came";
        EXPECT_TRUE(edited.contains(title)) << edited.toStdString() << " / " << title.toStdString();
        watch.stop();
    }
}

} // namespace mainwindow_ListMenuTargetTest
using namespace mainwindow_ListMenuTargetTest;

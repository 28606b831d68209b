// The joined-photo command and its windows: the choice of two photos, the method window, the sequence, and the
// closing and storing of both editors against an album in memory.
#include "imaging/EditorZoom.h"
#include "imaging/JoinCanvasView.h"
#include "imaging/JoinImageDisplay.h"
#include "imaging/PhotoJoinCommand.h"
#include "imaging/PhotoJoinPhotoSelectUI.h"
#include "imaging/PhotoJoinPhotoUI.h"
#include "imaging/PhotoJoinPhotoUI0.h"
#include "imaging/PointPairPicks.h"
#include "imaging/SelectConnect.h"

#include "common/Errors.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "ui/FormHelpers.h"

#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"
#include "../photolist/PhotoListFixture.h"
#include "EditorFixtures.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace imaging_PhotoJoinWindowsTest {

using fixtures::PhotoListFixture;

// Folder key that every photo made by boxPhoto belongs to.
const QString kBox = QStringLiteral("未整理箱");

// Fixture that wires a PhotoListManager to the fixture's photo list and resets the global join
// method to point pairs, so each test starts from the same choice.
class JoinWindows : public PhotoListFixture {
protected:
    PhotoListManager manager;

    void SetUp() override
    {
        PhotoListFixture::SetUp();
        manager.setPhotoList(&photos);
        // The album version is fixed so stored rows do not depend on the running build.
        manager.setAlbumVersionSource([] { return QStringLiteral("16.0.1"); });
        manager.setGetDate(false);
        Glob().JoinByMoveRotate = false;
    }
    void TearDown() override
    {
        // The manager is detached before the base fixture tears down the list it points to.
        manager.setPhotoList(nullptr);
        PhotoListFixture::TearDown();
    }
    // A photo of the box with a JPEG of that size and colour.
    PhotoPtr boxPhoto(int number, QSize size = {64, 48}, QColor colour = Qt::blue)
    {
        const PhotoPtr p = addPhoto(number, kBox);
        QImage image(size, QImage::Format_RGB888);
        image.fill(colour);
        fixtures::writeImage(photoFolder + p->PhotoFileName(), image, "JPEG");
        fixtures::writeImage(stampFolder + p->StampFileName(), fixtures::twoColourImage(16, 16), "BMP");
        return p;
    }
    QStringList filesIn(const QString& folder) const
    {
        // Hidden files are listed too, so any leftover file written during a save is counted.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }
};

// ---- The choice of two photos

struct PickCase {
    const char* name;
    const char* clicks; // letters of the photos clicked; "^" before a letter holds the control key
    // Letters of the items that end up selected, in list order.
    const char* selected;
    // Whether OK is expected to be enabled after the clicks.
    bool ok;
};

class PickTwo : public JoinWindows, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTwo, TheSelectionIsTheTwoItemsClickedLast)
{
    const PickCase& c = GetParam();
    const QList<PhotoPtr> list = {boxPhoto(1), boxPhoto(2), boxPhoto(3)};
    PhotoJoinPhotoSelectUI window;
    window.setTempPhotoList(list);
    window.show();
    QListWidget* view = window.listView();
    ASSERT_EQ(view->count(), 3);
    EXPECT_FALSE(window.okButton()->isEnabled());
    // A '^' sets the control modifier for the next click only; mods is cleared after each click.
    Qt::KeyboardModifiers mods;
    for (const char* p = c.clicks; *p; ++p) {
        if (*p == '^') {
            mods = Qt::ControlModifier;
            continue;
        }
        // A letter maps to an item index, so 'A' is item 0 and 'C' is item 2.
        QListWidgetItem* item = view->item(*p - 'A');
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualItemRect(item).center());
        mods = {};
    }
    // The selection is read in list order, so clicking B then A reads as "AB".
    QString selected;
    for (int i = 0; i < view->count(); ++i)
        if (view->item(i)->isSelected())
            selected += QChar('A' + i);
    EXPECT_EQ(selected, QString::fromLatin1(c.selected));
    EXPECT_EQ(window.okButton()->isEnabled(), c.ok);
    if (c.ok) {
        window.okButton()->click();
        EXPECT_FALSE(window.Canceled());
        ASSERT_EQ(window.SelectedPhotoList().size(), 2);
        // OK hands the two photos back in list order, so the first selected letter must match the
        // first photo returned.
        EXPECT_EQ(window.SelectedPhotoList().at(0)->key(), list.at(selected.at(0).unicode() - 'A')->key())
            << "handed in list order, not click order";
    }
}

// With plain clicks "ABC", the window keeps the last two, B and C, and OK is enabled. A
// control-click on a third photo selects three, which disables OK. Clicking A twice leaves one.
// The case name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(JoinPhotos, PickTwo,
                         ::testing::Values(PickCase{"ThreeClicksKeepTheLastTwo", "ABC", "BC", true},
                                           PickCase{"TheSameTwiceKeepsOne", "AA", "A", false},
                                           PickCase{"ControlClickOnAThird", "AB^C", "ABC", false},
                                           PickCase{"ClickOrderBThenA", "BA", "AB", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinWindows, TheListStartsNoDragAndCancelEndsTheChoice)
{
    PhotoJoinPhotoSelectUI window;
    window.setTempPhotoList({boxPhoto(1), boxPhoto(2)});
    // Both the view and each item have dragging off.
    EXPECT_FALSE(window.listView()->dragEnabled());
    EXPECT_FALSE(window.listView()->item(0)->flags() & Qt::ItemIsDragEnabled);
    // The item's caption is built from the photo number, here 1.
    EXPECT_EQ(window.listView()->item(0)->text(), QStringLiteral("写真1"));
    window.cancelButton()->click();
    EXPECT_TRUE(window.Canceled());
    EXPECT_TRUE(window.SelectedPhotoList().isEmpty());
}

TEST(SelectConnectWindow, OnlyTheButtonsLeaveAndTheChoiceLasts)
{
    // CleanState is held for the whole test, while the buttons change Glob().JoinByMoveRotate.
    testsupport::CleanState state;
    SelectConnect window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    window.close();
    // Neither Escape nor close() hides the window; only the two buttons do.
    EXPECT_TRUE(window.isVisible()) << "Escape and the close box do not leave";
    window.moveRotateButton()->click();
    EXPECT_TRUE(Glob().JoinByMoveRotate);
    EXPECT_FALSE(window.isVisible());
    // A second window shows that the flag is global: the point-pair button in it sets the flag
    // back to false.
    SelectConnect again;
    again.pointPairButton()->click();
    EXPECT_FALSE(Glob().JoinByMoveRotate);
}

// ---- The sequence

class FakeEditor : public PhotoJoinEditor {
public:
    // Starts true, so an editor closes as cancelled unless a test says otherwise.
    bool canceled = true;
    PhotoPtr joined;
    QList<PhotoPtr> given;
    PhotoListManager* service = nullptr;
    void setSelectedPhotoList(const QList<PhotoPtr>& photos) override { given = photos; }
    void setPhotoListManager(PhotoListManager* s) override { service = s; }
    void showModal() override {}
    bool Canceled() const override { return canceled; }
    PhotoPtr JoinedPhoto() const override { return joined; }
};

// Fake windows. An empty pick stands for a cancelled choice, and an empty method leaves the global
// flag as it was. editorsMade records the flag each editor was made with, and each made editor
// copies canceled and joined.
class FakeWindows : public PhotoJoinWindows {
public:
    std::optional<QList<PhotoPtr>> pick;
    std::optional<bool> method; // what the method window chooses
    QList<bool> editorsMade;
    bool canceled = true;
    PhotoPtr joined;
    QList<PhotoPtr> candidates;
    int methodShown = 0;
    std::optional<QList<PhotoPtr>> pickTwo(const QList<PhotoPtr>& c) override
    {
        candidates = c;
        return pick;
    }
    void chooseMethod() override
    {
        ++methodShown;
        if (method)
            Glob().JoinByMoveRotate = *method;
    }
    std::unique_ptr<PhotoJoinEditor> editor(bool moveRotate) override
    {
        editorsMade << moveRotate;
        auto e = std::make_unique<FakeEditor>();
        e->canceled = canceled;
        e->joined = joined;
        return e;
    }
};

TEST_F(JoinWindows, TheSequenceRunsTheChosenEditorAndTreatsAMissingPhotoAsAFailure)
{
    const PhotoPtr a = boxPhoto(1), b = boxPhoto(2);
    PhotoList box;
    box.Add(a);
    box.Add(b);
    FakeWindows windows;
    // With pick empty the run ends after the choice: it returns nullptr, has seen both candidates
    // and never opened the method window.
    EXPECT_EQ(RunPhotoJoin(box, &manager, windows), nullptr);
    EXPECT_EQ(windows.candidates.size(), 2);
    EXPECT_EQ(windows.methodShown, 0) << "cancelled choice: no method window";

    windows.pick = QList<PhotoPtr>{a, b};
    windows.method = true;
    // The editor is made with the move-rotate flag but closes cancelled, so there is no photo.
    EXPECT_EQ(RunPhotoJoin(box, &manager, windows), nullptr) << "editor closed without storing";
    windows.method.reset(); // the method window chooses nothing new: the last choice stands
    windows.canceled = false;
    windows.joined = a;
    // The method window sets nothing new, yet the second editor is also made with true, because
    // the flag from the previous run persists.
    EXPECT_EQ(RunPhotoJoin(box, &manager, windows), a);
    EXPECT_EQ(windows.editorsMade, (QList<bool>{true, true}));

    windows.joined.reset();
    // A run whose editor is not cancelled but hands back no photo throws AppError instead of
    // returning nullptr.
    EXPECT_THROW(RunPhotoJoin(box, &manager, windows), AppError);
}

// The box runs the command: a stored join comes in as one photo of the box, a cancelled one changes nothing.
TEST_F(JoinWindows, TheBoxFilesTheJoinedPhotoOnce)
{
    const PhotoPtr a = boxPhoto(1), b = boxPhoto(2);
    TempPhotoFolderCtl box;
    box.setPhotoListManager(&manager);
    FakeWindows windows;
    windows.pick = QList<PhotoPtr>{a, b};
    bool storing = false;
    // While storing is true, the runner adds a 40 x 30 white canvas through the manager before the
    // run, so the fake editor hands that photo back. canceled is true only if the add gave no
    // photo.
    box.setJoinPhotoRunner([&](PhotoList& boxPhotos) {
        if (storing) {
            QImage canvas(40, 30, QImage::Format_RGB888);
            canvas.fill(Qt::white);
            windows.joined = manager.AddPhotoFromLead(canvas);
            windows.canceled = !windows.joined;
        }
        return RunPhotoJoin(boxPhotos, &manager, windows);
    });
    box.setPhotoList(&photos);
    box.setPaneEnabled(true);
    box.RefreshView();
    ASSERT_EQ(box.itemKeys().size(), 2);
    ASSERT_TRUE(box.commandEnabled(QStringLiteral("EditPhotoJoinPhoto")));
    // The spy counts AppendPhoto emissions from the list, and the store's row count is taken
    // before any command.
    QSignalSpy appended(&photos, &PhotoList::AppendPhoto);
    const int rowsBefore = store.rows.photos.size();

    box.doCommand(QStringLiteral("EditPhotoJoinPhoto"));
    // The first command runs with storing false, so the editor is cancelled and neither the box
    // nor the store changes.
    EXPECT_EQ(box.itemKeys().size(), 2) << "cancelled in the editor";
    EXPECT_EQ(store.rows.photos.size(), rowsBefore);

    storing = true;
    box.doCommand(QStringLiteral("EditPhotoJoinPhoto"));
    ASSERT_TRUE(windows.joined);
    // The stored join adds exactly one row, placed first in the box's folder, emits one
    // AppendPhoto and shows as a third item.
    EXPECT_EQ(store.rows.photos.size(), rowsBefore + 1);
    EXPECT_EQ(store.rows.placement.value(windows.joined->PhotoFileName()).first, 1);
    EXPECT_EQ(windows.joined->FolderKey(), kBox);
    EXPECT_EQ(appended.count(), 1);
    EXPECT_EQ(box.itemKeys().size(), 3);
}

// ---- The move-and-rotate editor

TEST_F(JoinWindows, MoveRotateClosingAsksAndStoresOnlyOnYes)
{
    const PhotoPtr a = boxPhoto(1, {64, 48}, Qt::red), b = boxPhoto(2, {80, 60});
    const int rowsBefore = store.rows.photos.size();
    PhotoJoinPhotoUI0 editor;
    editor.setSelectedPhotoList({a, b});
    editor.setPhotoListManager(&manager);
    ASSERT_TRUE(editor.join().hasCanvas());
    // A 64 x 48 and an 80 x 60 photo give a canvas of 64 + 80 = 144 by 48 + 60 = 108.
    EXPECT_EQ(editor.join().canvas().size(), QSize(144, 108));
    editor.show();

    // Cancel keeps the editor open both through the close box and through CloseEditor.
    seam.answer(MsgResult::Cancel);
    editor.close();
    EXPECT_TRUE(editor.isVisible());
    seam.answer(MsgResult::Cancel);
    editor.CloseEditor();
    EXPECT_TRUE(editor.isVisible());

    // Yes stores the join: one more row, and a file at the joined photo's path.
    seam.answer(MsgResult::Yes);
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.Canceled());
    ASSERT_TRUE(editor.JoinedPhoto());
    EXPECT_EQ(store.rows.photos.size(), rowsBefore + 1);
    EXPECT_TRUE(QFileInfo::exists(editor.JoinedPhoto()->PhotoFullPath()));
}

// A drag moves the outline only: the canvas waits for the release, and a move repaints narrow bands along the old
// and the new outline rather than the view.
TEST_F(JoinWindows, MoveRotateDragRepaintsTheOutlineOnly)
{
    PhotoJoinPhotoUI0 editor;
    editor.resize(900, 700);
    editor.show();
    QCoreApplication::processEvents();
    editor.setSelectedPhotoList({boxPhoto(1, {640, 480}), boxPhoto(2, {800, 600}, Qt::red)});
    QCoreApplication::processEvents();
    MoveRotateJoin& join = editor.join();
    JoinCanvasView* view = editor.view();
    // Turns a display point into view coordinates. The outline corners are divided by the same
    // factor at the checks below.
    const auto pixelOf = [](QPointF display) { return display / 15.0; };
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        // Press and release carry the left button as the event's button; a move carries none and
        // passes the held buttons only in buttons.
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    // Centre of the second placement, scaled by displayFactor and brought into view coordinates.
    const auto centre = [&] {
        const MoveRotateJoin::Placement& p = join.placement(1);
        return pixelOf(QPointF(p.centreX, p.centreY) * join.displayFactor());
    };
    const QPointF start = centre();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    QCoreApplication::processEvents(); // the outline of the selected photo painted
    ASSERT_EQ(join.selected(), 1);
    const QPolygonF before = join.outline();
    // The canvas cacheKey changes only when the canvas image is redrawn, so comparing it shows
    // whether a redraw took place.
    const qint64 canvasKey = join.canvas().cacheKey();

    send(QEvent::MouseMove, start + QPointF(12, 8), Qt::LeftButton);
    const QPolygonF after = join.outline();
    ASSERT_NE(after, before);
    // The drag moved the outline but has not redrawn the canvas.
    EXPECT_EQ(join.canvas().cacheKey(), canvasKey);
    // The region the view last repainted for the outline must hold every corner of both the old
    // and the new outline.
    const QRegion painted = view->lastOutlineRegion();
    for (const QPolygonF& outline : {before, after})
        for (const QPointF& corner : outline)
            EXPECT_TRUE(painted.contains((corner / 15.0).toPoint())) << corner.x() << "," << corner.y();
    qint64 paintedArea = 0;
    for (const QRect& r : painted)
        paintedArea += qint64(r.width()) * r.height();
    // Summing the repainted rectangles, the area must stay under a quarter of the view, so a move
    // repaints bands and not the whole view.
    EXPECT_LT(paintedArea, qint64(view->width()) * view->height() / 4);

    send(QEvent::MouseButtonRelease, start + QPointF(12, 8), Qt::NoButton);
    // The release redraws the canvas and leaves the photo's centre somewhere other than where the
    // drag began.
    EXPECT_NE(join.canvas().cacheKey(), canvasKey); // drawn at the release
    EXPECT_NE(centre(), start);
}

TEST_F(JoinWindows, MoveRotateNoLeavesWithoutStoring)
{
    PhotoJoinPhotoUI0 editor;
    editor.setSelectedPhotoList({boxPhoto(1), boxPhoto(2)});
    editor.setPhotoListManager(&manager);
    editor.show();
    const int rowsBefore = store.rows.photos.size();
    // No closes without storing and marks the editor as cancelled.
    seam.answer(MsgResult::No);
    editor.CloseEditor();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(editor.Canceled());
    EXPECT_EQ(store.rows.photos.size(), rowsBefore);
}

TEST_F(JoinWindows, MoveRotateRefusedByTheIntakeStaysOpen)
{
    PhotoJoinPhotoUI0 editor;
    editor.setSelectedPhotoList({boxPhoto(1), boxPhoto(2)});
    editor.setPhotoListManager(&manager);
    editor.show();
    // The in-memory store now fails AddPhotoData, so Save with Yes cannot store: the editor stays
    // open, cancelled, with no joined photo.
    store.failIn = QStringLiteral("AddPhotoData");
    seam.answer(MsgResult::Yes);
    editor.Save();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.Canceled());
    EXPECT_FALSE(editor.JoinedPhoto());
}

TEST_F(JoinWindows, MoveRotateWithAMissingFileHasNoCanvasAndClosesWithoutAsking)
{
    const PhotoPtr a = boxPhoto(1);
    // This photo has a row but no file on disk.
    const PhotoPtr missing = addPhoto(2, kBox);
    PhotoJoinPhotoUI0 editor;
    editor.setSelectedPhotoList({a, missing});
    // Setting the photos already reports the missing file once, by its full path, and leaves no
    // canvas.
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_EQ(seam.texts().first(),
              QStringLiteral("イメージファイル ") + missing->PhotoFullPath() + QStringLiteral(" がありません"));
    EXPECT_FALSE(editor.join().hasCanvas());
    editor.show();
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    // With no canvas, closing asks nothing: the message count stays at one.
    EXPECT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(editor.Canceled());
}

// A damaged photo (cut short, a tiny file whose frame claims 20000 x 20000, a page of its scan zeroed, which only its
// decoder meets, with every warning of every logging category off): each editor judges it before it decodes it,
// names it and why in one box, joins nothing of it, and leaves its file as it was.
TEST_F(JoinWindows, BothEditorsNameADamagedPhotoAndJoinNothingOfIt)
{
    // Warnings of every category are off for the whole loop, and the default rules are restored at
    // its end.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    const QByteArray zeroed = fixtures::insideDamaged(fixtures::Inside::PageZeroed);
    const PhotoPtr a = boxPhoto(1);
    const PhotoPtr b = boxPhoto(2);
    // Three damages times two editors make six runs. Each rewrites photo 2's file and clears the
    // seam, so each run expects exactly one message.
    for (const QByteArray& damage : {fixtures::cutShortJpeg(), fixtures::jpegClaimingAHugePicture(), zeroed}) {
        for (const bool moveRotate : {true, false}) {
            SCOPED_TRACE(moveRotate ? "move and rotate" : "point pairs");
            testsupport::writeFile(photoFolder + b->PhotoFileName(), damage);
            const int rowsBefore = store.rows.photos.size();
            seam.clear();
            const QString named = QStringLiteral("イメージファイル ") + b->PhotoFullPath()
                + QStringLiteral(" を読み込めません。\r\n") + kDamagedPictureText;
            if (moveRotate) {
                PhotoJoinPhotoUI0 editor;
                editor.setSelectedPhotoList({a, b});
                EXPECT_FALSE(editor.join().hasCanvas());
            } else {
                PhotoJoinPhotoUI editor;
                editor.setSelectedPhotoList({a, b});
                EXPECT_TRUE(editor.display(1)->image().isNull());
            }
            EXPECT_EQ(seam.texts(), QStringList{named});
            // The damaged bytes are still in the file afterwards, and no row was added.
            EXPECT_EQ(testsupport::readFile(photoFolder + b->PhotoFileName()), damage);
            EXPECT_EQ(store.rows.photos.size(), rowsBefore);
        }
    }
    QLoggingCategory::setFilterRules(QString());
}

// ---- The point-pair editor

TEST(PointPairPicking, TheCycleTheUnsetPointAndTheDisplaysThatTakePart)
{
    PointPairPicks picks;
    EXPECT_EQ(picks.prompt(), QStringLiteral("左側画像の始点を指定して下さい"));
    // A click before any pointer position on that display picks nothing.
    EXPECT_FALSE(picks.clicked(PointPairPicks::Left, false)) << "no pointer position yet";
    picks.pointerMoved(PointPairPicks::Right, 5, 6, false);
    // A pointer move on the right display while left points are still being picked leaves its
    // fields at "0".
    EXPECT_EQ(picks.x(2), QStringLiteral("0")) << "the right display waits while left points are picked";
    const std::array<QPoint, 4> at = {QPoint(10, 10), QPoint(110, 10), QPoint(20, 20), QPoint(20, 70)};
    for (int k = 0; k < 4; ++k) {
        const auto display = k < 2 ? PointPairPicks::Left : PointPairPicks::Right;
        // The first two points go to the left display and the last two to the right. A move with
        // the right button held is ignored, so the +9 offset is never taken.
        picks.pointerMoved(display, at[k].x() + 0.4, at[k].y(), false);
        picks.pointerMoved(display, at[k].x() + 9, at[k].y(), true); // right button down: ignored
        EXPECT_TRUE(picks.clicked(display, false));
    }
    // Four clicks bring the cycle back to the left start.
    EXPECT_EQ(picks.pickState(), 0) << "after the fourth point the left start comes again";
    ASSERT_TRUE(picks.points().has_value());
    EXPECT_EQ(picks.points()->rightEnd, QPoint(20, 70));
    picks.setX(3, QStringLiteral("0"));
    picks.setY(3, QStringLiteral("0"));
    // points() needs all four set: a (0, 0) point or a field that is not a number yields no
    // points.
    EXPECT_FALSE(picks.points().has_value()) << "(0, 0) counts as unset";
    picks.setY(3, QStringLiteral("x"));
    EXPECT_FALSE(picks.points().has_value());
    // Setting the state directly changes the prompt to the one for the fourth point.
    picks.setPickState(3);
    EXPECT_EQ(picks.prompt(), QStringLiteral("右側画像の終点を指定して下さい"));
}

class PointPairEditor : public JoinWindows {
protected:
    void open(PhotoJoinPhotoUI& editor)
    {
        // The left photo is a red 200 x 100 and the right one a blue 100 x 100, so the two
        // displays can be told apart by size.
        editor.setSelectedPhotoList({boxPhoto(1, {200, 100}, Qt::red), boxPhoto(2, {100, 100}, Qt::blue)});
        editor.setPhotoListManager(&manager);
        editor.show();
    }
    void setPoints(PhotoJoinPhotoUI& editor, const PointPairJoin::Points& p)
    {
        // For each point k, pointBox(k, false) takes x and pointBox(k, true) takes y.
        const std::array<QPoint, 4> at = {p.leftStart, p.leftEnd, p.rightStart, p.rightEnd};
        for (int k = 0; k < 4; ++k) {
            editor.pointBox(k, false)->setText(QString::number(at[k].x()));
            editor.pointBox(k, true)->setText(QString::number(at[k].y()));
        }
    }
    // Left pair (10, 10) to (110, 10) runs 100 across; right pair (20, 20) to (20, 70) runs 50
    // down.
    const PointPairJoin::Points good{{10, 10}, {110, 10}, {20, 20}, {20, 70}};
};

TEST_F(PointPairEditor, SwapClearsThePointsAndTheToolbarZoomWaitsForAClick)
{
    PhotoJoinPhotoUI editor;
    open(editor);
    EXPECT_EQ(editor.display(0)->image().size(), QSize(200, 100));
    editor.picks().setX(0, QStringLiteral("5"));
    // The swap exchanges the photos, so display 0 now holds the 100 x 100 one. It also resets the
    // typed point and the prompt to the first step.
    editor.swapSides();
    EXPECT_EQ(editor.display(0)->image().size(), QSize(100, 100));
    EXPECT_EQ(editor.picks().x(0), QStringLiteral("0"));
    EXPECT_EQ(editor.statusText(), QStringLiteral("左側画像の始点を指定して下さい"));
    editor.toolbarZoom(QStringLiteral("ZoomIn"));
    // A toolbar zoom before any display was clicked has no display to act on, so display 0 stays
    // fitted.
    EXPECT_TRUE(editor.display(0)->fitted()) << "no display clicked yet";
    const QSize initial = editor.initialSize();
    // Asking for half the initial size still leaves the editor at least its initial size.
    editor.resize(initial / 2);
    EXPECT_GE(editor.width(), initial.width());
    EXPECT_GE(editor.height(), initial.height());
}

// On a screen smaller than the editor as it is laid out, the placement shrinks the editor to the screen and lays
// its content out again: the status line with the first prompt lies inside the window, the window on the screen,
// and each photo is fitted to its smaller display.
TEST_F(PointPairEditor, OnASmallerScreenTheEditorShrinksWithItsStatusLineInSight)
{
    // A 1024 × 768 screen less a panel and a title bar.
    const QSize small(1024, 700);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // If the screen is not the wanted size, the test runs again in a child process with that
    // screen. A child that still did not get the size skips.
    if (screen.size() != small) {
        if (testsupport::onScreenChild())
            GTEST_SKIP() << "the offscreen platform did not take the screen size";
        const QString failed = testsupport::runOnScreen(
            small, QStringLiteral("PointPairEditor.OnASmallerScreenTheEditorShrinksWithItsStatusLineInSight"));
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        return;
    }
    PhotoJoinPhotoUI editor;
    open(editor);
    ASSERT_GT(editor.height(), screen.height()) << "the screen is to be smaller than the editor";
    // KeepFormOnScreen places the editor; the frame, the status label and both displays are
    // checked against the screen afterwards.
    KeepFormOnScreen(&editor);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.contains(editor.frameGeometry()));
    const QLabel* status = nullptr;
    // The status line is found by its text, the first prompt.
    for (const QLabel* label : editor.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("左側画像の始点を指定して下さい"))
            status = label;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(editor.rect().contains(QRect(status->mapTo(&editor, QPoint(0, 0)), status->size())))
        << status->mapTo(&editor, QPoint(0, 0)).y() << "+" << status->height() << " in " << editor.height();
    for (int i = 0; i < 2; ++i) {
        const JoinImageDisplay* display = editor.display(i);
        EXPECT_TRUE(display->fitted()) << i;
        // Both displays, one above the other, must fit within half the screen height each.
        EXPECT_LE(display->height(), screen.height() / 2) << i;
    }
}

TEST_F(PointPairEditor, SaveWithoutAJoinAndCancelAfterOne)
{
    {
        PhotoJoinPhotoUI editor;
        open(editor);
        // Saving before any join stores nothing: the editor closes as cancelled.
        editor.savePressed();
        EXPECT_TRUE(editor.Canceled());
        EXPECT_FALSE(editor.isVisible());
    }
    PhotoJoinPhotoUI editor;
    open(editor);
    setPoints(editor, good);
    editor.joinPhotos();
    ASSERT_TRUE(editor.joined());
    // Cancel at the question keeps the editor open; the message's title is checked as well.
    seam.answer(MsgResult::Cancel);
    editor.cancelPressed();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(seam.messages().last().title, QStringLiteral("確認"));

    // A join that fails after a good one leaves nothing to store.
    editor.pointBox(3, true)->setText(QStringLiteral("20"));
    editor.joinPhotos();
    EXPECT_EQ(seam.texts().last(), QStringLiteral("合成に失敗しました"));
    EXPECT_FALSE(editor.joined());
    EXPECT_FALSE(editor.display(2)->hasImage());
    const int rowsBefore = store.rows.photos.size();
    editor.savePressed();
    EXPECT_TRUE(editor.Canceled());
    EXPECT_EQ(store.rows.photos.size(), rowsBefore);
}

// A stored join leaves one new row, a photo file the size of the result display and an 88 x 88
// thumbnail.
TEST_F(PointPairEditor, AStoredJoinHasItsRowItsFilesAndItsThumbnail)
{
    PhotoJoinPhotoUI editor;
    open(editor);
    setPoints(editor, good);
    editor.joinPhotos();
    const int rowsBefore = store.rows.photos.size();
    editor.savePressed();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.Canceled());
    const PhotoPtr joined = editor.JoinedPhoto();
    ASSERT_TRUE(joined);
    EXPECT_EQ(store.rows.photos.size(), rowsBefore + 1);
    EXPECT_EQ(QImage(joined->PhotoFullPath()).size(), editor.display(2)->image().size());
    EXPECT_EQ(QImage(joined->StampFullPath()).size(), QSize(88, 88));
    // No .tmp file may remain in either folder after the store.
    for (const QString& f : filesIn(photoFolder) + filesIn(stampFolder))
        EXPECT_FALSE(f.endsWith(QLatin1String(".tmp"))) << f.toStdString();
}

struct StoreFault {
    const char* name;
    bool lockStampFolder; // else the photo's own name is taken by a folder, so the rename fails
    // Path relative to the album's files folder.
    const char* named;    // the file or folder the message names, in the album's files folder
    int error;            // the system's account the message gives
};

class PointPairStoreFaults : public PointPairEditor, public ::testing::WithParamInterface<StoreFault> {};

TEST_P(PointPairStoreFaults, LeaveNoRowNoEntryAndNoFile)
{
    PhotoJoinPhotoUI editor;
    open(editor);
    setPoints(editor, good);
    editor.joinPhotos();
    // The files, rows and list count are snapshotted before the fault is set up.
    const QStringList photoFiles = filesIn(photoFolder), stampFiles = filesIn(stampFolder);
    const int rowsBefore = store.rows.photos.size();
    const int listBefore = photos.count();
    imaging_test::WithoutFileOverrides asUser;
    // Either the thumbnail folder loses write permission, or a folder takes the photo's name so
    // the rename fails.
    if (GetParam().lockStampFolder)
        QFile(stampFolder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    else
        QDir().mkpath(photoFolder + "P0000003.JPG"); // the key the intake gives next
    editor.savePressed();
    // Write permission is given back right after the save, so the checks and teardown can use the
    // folder.
    QFile(stampFolder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.Canceled());
    // The failed store leaves no row, no list entry and no new file in either folder.
    EXPECT_EQ(store.rows.photos.size(), rowsBefore);
    EXPECT_EQ(photos.count(), listBefore);
    EXPECT_EQ(filesIn(photoFolder), photoFiles);
    EXPECT_EQ(filesIn(stampFolder), stampFiles);
    // The message says why, naming what could not be written.
    const QString why = seam.texts().last();
    EXPECT_TRUE(why.startsWith(QStringLiteral("つなぎ写真を保存できませんでした\r\n"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("/files/") + QString::fromUtf8(GetParam().named) + QStringLiteral(" : ")))
        << why.toStdString();
    // The message includes the system's own text for the expected error number.
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(GetParam().error)))) << why.toStdString();
}

// An unwritable thumbnail folder gives EACCES; a folder sitting at the photo's name gives EISDIR.
INSTANTIATE_TEST_SUITE_P(JoinPhotos, PointPairStoreFaults,
                         ::testing::Values(StoreFault{"UnwritableThumbnailFolder", true, "Stamp", EACCES},
                                           StoreFault{"FailingRename", false, "Photo/P0000003.JPG", EISDIR}),
                         [](const auto& info) { return std::string(info.param.name); });


// ---- Fitted on first sight: the photos are given to the editors before they show (as the command does), and the
// fit is that of the views as laid out on the screen, again after every resize.

// The shown picture of a scroll area: its widget's rectangle in the viewport.
QRect shownPicture(const QScrollArea& area)
{
    // The widget's top-left in viewport coordinates, with the widget's size.
    return QRect(area.widget()->mapTo(area.viewport(), QPoint(0, 0)), area.widget()->size());
}

TEST_F(JoinWindows, PointPairEditorFitsItsPhotosOnceShownAndOnEveryResize)
{
    const QSize photo(1600, 1200);
    PhotoJoinPhotoUI editor;
    editor.setSelectedPhotoList({boxPhoto(1, photo), boxPhoto(2, photo, Qt::red)});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    const auto expectFitted = [&](const char* when) {
        for (int i = 0; i < 2; ++i) {
            JoinImageDisplay* d = editor.display(i);
            const QSize view = d->maximumViewportSize();
            // Each display is fitted to its own viewport size as laid out.
            const int fit = EditorZoom::FitZoomFor(view, photo);
            EXPECT_GT(fit, 5) << when;
            EXPECT_EQ(editor.zoomOf(i).FitZoom(), fit) << when << " " << i;
            // The zoom text is split by a carriage return, QChar(13), before the "=" and the
            // percentage.
            EXPECT_EQ(editor.zoomText(i), QStringLiteral("表示倍率") + QChar(13) + QStringLiteral("=%1 %").arg(fit))
                << when;
            // The whole photo fills the view along one side.
            const QRect shown = shownPicture(*d);
            EXPECT_TRUE(QRect(QPoint(0, 0), view).contains(shown)) << when;
            // Within one pixel, the photo fills the view along at least one side.
            EXPECT_TRUE(std::abs(shown.width() - view.width()) <= 1 || std::abs(shown.height() - view.height()) <= 1)
                << when << " " << shown.width() << "x" << shown.height() << " in " << view.width() << "x"
                << view.height();
        }
    };
    expectFitted("shown");

    // Zooming steps from that fit, and "元に戻す" returns to it.
    const int fit = editor.zoomOf(0).FitZoom();
    // Display 0 is clicked first so that the toolbar zoom acts on it.
    editor.display(0)->clicked(QPointF(10, 10), Qt::LeftButton);
    editor.toolbarZoom(QStringLiteral("ZoomIn"));
    int above = 0;
    // The expected zoom is the first entry of ZoomSteps larger than the fit.
    for (const int step : EditorZoom::ZoomSteps)
        if (!above && step > fit)
            above = step;
    EXPECT_EQ(editor.zoomOf(0).zoom(), above);
    editor.toolbarZoom(QStringLiteral("ZoomOff"));
    EXPECT_EQ(editor.zoomOf(0).zoom(), fit);

    // After a larger window, both displays must be fitted again to their new viewports.
    editor.resize(editor.size() + QSize(300, 200));
    QCoreApplication::processEvents();
    expectFitted("resized");
}

TEST_F(JoinWindows, MoveRotateEditorFitsItsCanvasOnceShownAndOnEveryResize)
{
    PhotoJoinPhotoUI0 editor;
    editor.setSelectedPhotoList({boxPhoto(1, {1600, 1200}), boxPhoto(2, {1600, 1200}, Qt::red)});
    ASSERT_TRUE(editor.join().hasCanvas());
    const QSize canvas = editor.join().canvas().size();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    // The scroll area holding the canvas is the view's grandparent.
    auto* area = qobject_cast<QScrollArea*>(editor.view()->parentWidget()->parentWidget());
    ASSERT_TRUE(area);
    const auto expectFitted = [&](const char* when) {
        const QSize view = area->maximumViewportSize();
        const int fit = EditorZoom::FitZoomFor(view, canvas);
        EXPECT_GT(fit, 5) << when;
        EXPECT_EQ(editor.statusText(), QStringLiteral("表示倍率 = %1 %").arg(fit)) << when;
        const QRect shown = shownPicture(*area);
        EXPECT_TRUE(QRect(QPoint(0, 0), view).contains(shown)) << when;
        // The shown width must be the canvas width times fit / 100, within 2 pixels.
        EXPECT_NEAR(shown.width(), canvas.width() * fit / 100.0, 2) << when;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << when;
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << when;
    };
    expectFitted("shown");
    // Zooming in and then choosing ZoomOff must come back to the same fit, with no scroll bars.
    editor.action(QStringLiteral("ZoomIn"))->trigger();
    editor.action(QStringLiteral("ZoomOff"))->trigger();
    expectFitted("back to the fit");
    editor.resize(editor.size() + QSize(300, 200));
    QCoreApplication::processEvents();
    expectFitted("resized");
}

} // namespace imaging_PhotoJoinWindowsTest
using namespace imaging_PhotoJoinWindowsTest;

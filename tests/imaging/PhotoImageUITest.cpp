// The editor window, driven offscreen: its caption, commands and toolbar, the fit on resize with the status bar,
// the close box's question and a drawing made with the mouse.
#include "imaging/EditorZoom.h"
#include "imaging/ImageEditing.h"
#include "imaging/PhotoImageUI.h"
#include "imaging/PhotoImageView.h"

#include "EditorFixtures.h"

#include <QAction>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace imaging_PhotoImageUITest {

using namespace imaging_test;

// Each test gets a fresh window holding a 200 x 100 PNG that SetUp writes, with the caption and
// the path set before the window is ever shown.
class EditorWindow : public EditorTest {
protected:
    PhotoImageUI ui;
    QString file;

    void SetUp() override
    {
        // The file is written before setPhotoFullPath, so the window has a real image to load from
        // that path.
        file = path("P0000001.png");
        saveImage(file, filledImage(200, 100), "png");
        ui.setPhotoTittle(QStringLiteral("着工前"));
        ui.setPhotoFullPath(file);
    }

    // Resizes the window so that its view is `view` inside.
    void setViewSize(QSize view)
    {
        ui.show();
        QCoreApplication::processEvents();
        // Everything around the view (frame, toolbar, status bar) is the window size minus the
        // viewport size. Adding it to the wanted view size gives the window size: with a 640 x 520
        // window and a 600 x 400 viewport, extra is 40 x 120, and a 500 x 400 view needs a 540 x
        // 520 window.
        const QSize extra = ui.size() - ui.ocxLead->maximumViewportSize();
        ui.resize(view + extra);
        QCoreApplication::processEvents();
        // The layout must hand the view exactly the asked size, or the zoom numbers the tests
        // expect would not follow.
        ASSERT_EQ(ui.ocxLead->maximumViewportSize(), view);
    }
};

TEST_F(EditorWindow, CaptionCommandsAndToolbar)
{
    // The caption joins fixed text with the title set in SetUp, in full-width parentheses.
    EXPECT_EQ(ui.windowTitle(), QStringLiteral("イメージ編集  （着工前）"));
    // Only object names of non-separator actions are collected, so the separators between the
    // groups do not change the list compared below.
    QStringList keys;
    for (QAction* a : ui.ocxToolbar->actions())
        if (!a->isSeparator())
            keys << a->objectName();
    EXPECT_EQ(keys, (QStringList{"FileSave", "EditCopy", "EditPaste", "EditUndo", "EditRedo", "ImageRotate",
                                 "ImageResize", "ImageSetLight", "ImageTrim", "ShapeLine", "ShapeBox",
                                 "ShapeEllipse", "ShapeLabel", "ZoomIn", "ZoomOut", "ZoomOff"}));
    EXPECT_EQ(ui.action("FileSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(ui.action("EditSelectAll")->text(), QStringLiteral("すべて選択(&A)"));
    // Nothing has been edited or copied yet, so undo, redo and paste all start disabled.
    EXPECT_FALSE(ui.action("EditUndo")->isEnabled());
    EXPECT_FALSE(ui.action("EditRedo")->isEnabled());
    EXPECT_FALSE(ui.action("EditPaste")->isEnabled());

    ui.action("EditSelectAll")->trigger();
    ui.action("EditCopy")->trigger();
    // Copying the whole selection is what turns paste on.
    EXPECT_TRUE(ui.action("EditPaste")->isEnabled());
    ui.action("ImageTrim")->trigger(); // nothing marked: its message, nothing else
    // With everything marked, the trim changes the image and puts one step on the undo stack.
    ui.editor().SelectAll();
    ui.action("ImageTrim")->trigger();
    EXPECT_TRUE(ui.action("EditUndo")->isEnabled());
    // Undoing that single step empties the undo stack and moves the step to redo.
    ui.action("EditUndo")->trigger();
    EXPECT_FALSE(ui.action("EditUndo")->isEnabled());
    EXPECT_TRUE(ui.action("EditRedo")->isEnabled());
}

TEST_F(EditorWindow, ResizeReturnsToTheFitZoom)
{
    setViewSize({500, 400});
    // The 200 x 100 image in a 500 x 400 view gives width ratio 2.5 and height ratio 4; the
    // smaller one is the expected 250 %.
    EXPECT_EQ(ui.editor().zoom().zoom(), 250);
    EXPECT_EQ(ui.StatusBar1->currentMessage(), QStringLiteral("表示倍率 = 250 %"));
    // ZoomIn moves from the fit to the next zoom, and the status bar follows it.
    ui.action("ZoomIn")->trigger();
    EXPECT_EQ(ui.StatusBar1->currentMessage(), QStringLiteral("表示倍率 = 400 %"));
    // In a 400 x 300 view the ratios are 2 and 3, so the fit is 200 %. The resize drops the 400 %
    // chosen by hand and goes back to the fit.
    setViewSize({400, 300});
    EXPECT_EQ(ui.editor().zoom().zoom(), 200);
    EXPECT_EQ(ui.StatusBar1->currentMessage(), QStringLiteral("表示倍率 = 200 %"));
}

// A small photo opened before the window shows: at the fit of the view as laid out, and no scroll bar.
TEST_F(EditorTest, ASmallPhotoIsFittedOnceShownWithoutScrollBars)
{
    const QString small = path("P0000002.png");
    // The photo is set before show(), so the fit can only come from the view as laid out after
    // exposure.
    saveImage(small, filledImage(64, 48), "png");
    PhotoImageUI window;
    window.setPhotoFullPath(small);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QSize view = window.ocxLead->maximumViewportSize();
    const int fit = EditorZoom::FitZoomFor(view, {64, 48});
    // The fit is above 300 %, so the 64 x 48 photo is enlarged, not shrunk.
    EXPECT_GT(fit, 300);
    EXPECT_EQ(window.editor().zoom().zoom(), fit);
    EXPECT_EQ(window.StatusBar1->currentMessage(), QStringLiteral("表示倍率 = %1 %").arg(fit));
    // The displayed rectangle must fit inside the viewport, or the scroll bars checked below would
    // appear.
    const QRectF shown = window.editor().mapping().display();
    EXPECT_LE(shown.width(), view.width());
    EXPECT_LE(shown.height(), view.height());
    EXPECT_FALSE(window.ocxLead->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(window.ocxLead->verticalScrollBar()->isVisible());

    // Back at the fit ("元に戻す"): no bar either.
    window.editor().ZoomIn();
    QCoreApplication::processEvents();
    window.action("ZoomOff")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.editor().zoom().zoom(), fit);
    EXPECT_FALSE(window.ocxLead->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(window.ocxLead->verticalScrollBar()->isVisible());
}

TEST_F(EditorWindow, MouseDrawsALineThroughTheView)
{
    // The view is the image size, so the fit is 100 % and the test relies on viewport point (100,
    // 50) landing on image pixel (100, 50).
    setViewSize({200, 100});
    ui.action("ShapeLine")->trigger();
    QWidget* viewport = ui.ocxLead->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 50));
    QTest::mouseMove(viewport, QPoint(100, 50));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(190, 50));
    // The line from x 10 to x 190 at y 50 crosses pixel (100, 50), which is expected to be red.
    EXPECT_EQ(ui.editor().image().pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_TRUE(ui.action("EditUndo")->isEnabled());
}

TEST_F(EditorWindow, CloseBoxAsksTheSameQuestion)
{
    ui.show();
    // Trimming the whole selection marks the image as edited, which is what makes closing ask.
    ui.editor().SelectAll();
    ui.editor().ImageTrim();
    const QByteArray before = testsupport::readFile(file);

    // Each seam answer is given before the close it applies to. Cancel refuses the close, and No
    // closes without writing, leaving the file's bytes as they were.
    seam.answer(MsgResult::Cancel);
    EXPECT_FALSE(ui.close());
    EXPECT_TRUE(ui.isVisible());
    seam.answer(MsgResult::No);
    EXPECT_TRUE(ui.close());
    EXPECT_FALSE(ui.isVisible());
    EXPECT_TRUE(ui.Canceled());
    EXPECT_EQ(testsupport::readFile(file), before);
    // Both closes asked the same question, so the seam recorded its text twice.
    EXPECT_EQ(seam.texts(), QStringList(2, QStringLiteral("イメージが編集されています。更新してもよろしいですか？")));
}

TEST_F(EditorWindow, CloseBoxAfterAFailedSaveStaysOpen)
{
    ui.show();
    ui.editor().SelectAll();
    ui.editor().ImageTrim();
    // Every save now goes through a FailingSaveFile, so answering Yes tries to write and fails.
    ui.editor().setSaveFileFactory([](const QString& name) { return std::make_unique<FailingSaveFile>(name, 0); });
    seam.answer(MsgResult::Yes);
    EXPECT_FALSE(ui.close());
    EXPECT_TRUE(ui.isVisible());
    // After the failed save the window stays open, and the last message carries the tag of the
    // save routine.
    EXPECT_TRUE(seam.texts().last().contains(QStringLiteral("[GI_SavePict]")));
    seam.answer(MsgResult::No);
    EXPECT_TRUE(ui.close());
}

// The way in for the openers: true only when the edit was written.
TEST_F(EditorTest, EditImageFileAnswersWhetherItSaved)
{
    const QString file = path("drawing.bmp");
    // The singleShot(0) callback runs inside the modal loop that EditImageFile starts, so
    // activeModalWidget() is the editor it opened.
    saveImage(file, patternImage(20, 10), "bmp");
    dialogs.rotations.clear();
    seam.answer(MsgResult::Yes);
    QTimer::singleShot(0, [] {
        auto* window = qobject_cast<PhotoImageUI*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        window->editor().SelectAll();
        window->editor().ImageTrim();
        window->action("FileSave")->trigger();
    });
    // Trim and save both run inside the modal window, so EditImageFile reports true. Trimming a
    // full selection keeps the 20 x 10 size.
    EXPECT_TRUE(ImageEditing::EditImageFile(file, QStringLiteral("図面")));
    EXPECT_EQ(QImage(file).size(), QSize(20, 10));

    // The second call closes the window without editing, so nothing is written and the call
    // answers false.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(ImageEditing::EditImageFile(file, QStringLiteral("図面")));
}

} // namespace imaging_PhotoImageUITest
using namespace imaging_PhotoImageUITest;

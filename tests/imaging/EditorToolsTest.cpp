// The editor's mouse tools, by their pixels: a white 10 x 10 image shown at 100 %.
#include "imaging/PhotoImageEditor.h"

#include "EditorFixtures.h"

#include <QClipboard>
#include <QGuiApplication>

namespace imaging_EditorToolsTest {

using namespace imaging_test;

// The colours the tests read back: drawn borders are checked against kRed, filled insides against
// kBlue, and untouched background against kWhite.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

// Builds the settings the shape dialog hands back. Style and fill default to 1; the Figures cases
// show fill 0 as the filled case (blue inside) and fill 1 as the see-through one (white inside).
ShapeSettings settings(int width, int style = 1, int fill = 1)
{
    ShapeSettings s;
    s.borderWidth = width;
    s.borderStyle = style;
    s.fillStyle = fill;
    return s;
}

// Every Tools test starts on a white 10 x 10 PNG in a 10 x 10 view. The zoom check makes a view
// point equal an image pixel, so drag coordinates can be read as pixel coordinates.
class Tools : public EditorTest {
protected:
    void SetUp() override
    {
        open(filledImage(10, 10));
        ASSERT_EQ(editor.zoom().zoom(), 100);
    }

    // Takes shape settings through the shape-settings dialog.
    void useSettings(const ShapeSettings& s)
    {
        // The queued answer is taken by ShapeSyousai. The tool must then be SettingsShapeTool.
        // Clearing the seam keeps any box from that step out of the test's own message checks.
        dialogs.shapes << s;
        editor.ShapeSyousai();
        ASSERT_EQ(editor.EditTool(), PhotoImageEditor::SettingsShapeTool);
        seam.clear();
    }
};

TEST_F(Tools, LineOfWidthOneTurnsExactlyItsPixels)
{
    useSettings(settings(1));
    editor.ShapeLine();
    // Both end points are drawn. Pixels x = 1 to 8 on row 1 turn red: 8 pixels, leaving 100 - 8 =
    // 92 white, which proves nothing else changed.
    drag({1, 1}, {8, 1});
    QList<QPoint> expected;
    for (int x = 1; x <= 8; ++x)
        expected << QPoint(x, 1);
    EXPECT_EQ(pixelsOf(editor.image(), kRed), expected);
    EXPECT_EQ(pixelsOf(editor.image(), kWhite).size(), 100 - 8);
}

// `tool` is the command that arms the figure. `inside` is the colour expected at the centre (5, 5)
// of a figure dragged between (2, 2) and (8, 8).
struct FigureCase {
    const char* name;
    void (PhotoImageEditor::*tool)();
    int fill;
    QRgb inside;
};

class Figures : public Tools, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(Figures, DraggedEitherWayGivesTheSamePixels)
{
    const FigureCase& c = GetParam();
    useSettings(settings(1, 1, c.fill));
    const QImage white = editor.image();
    (editor.*c.tool)();
    // Drawn bottom-right to top-left first. Undo must give back the white image exactly before the
    // same figure is drawn top-left to bottom-right and compared.
    drag({8, 8}, {2, 2});
    const QImage backwards = editor.image().copy();
    editor.EditUndo();
    ASSERT_EQ(editor.image(), white);
    (editor.*c.tool)();
    drag({2, 2}, {8, 8});
    EXPECT_EQ(editor.image(), backwards);
    // (2, 5) and (8, 5) lie on the left and right edges at mid-height. They are on the border for
    // a rectangle and for an ellipse alike, while the corners (0, 0) and (9, 9) stay outside both.
    EXPECT_EQ(editor.image().pixel(2, 5), kRed);
    EXPECT_EQ(editor.image().pixel(8, 5), kRed);
    EXPECT_EQ(editor.image().pixel(5, 5), c.inside);
    EXPECT_EQ(editor.image().pixel(0, 0), kWhite);
    EXPECT_EQ(editor.image().pixel(9, 9), kWhite);
}

INSTANTIATE_TEST_SUITE_P(
    EditorTools, Figures,
    ::testing::Values(FigureCase{"RectangleFilled", &PhotoImageEditor::ShapeBox, 0, kBlue},
                      FigureCase{"RectangleTransparent", &PhotoImageEditor::ShapeBox, 1, kWhite},
                      FigureCase{"EllipseFilled", &PhotoImageEditor::ShapeEllipse, 0, kBlue},
                      FigureCase{"EllipseTransparent", &PhotoImageEditor::ShapeEllipse, 1, kWhite}),
    [](const ::testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });

// A border wider than 1 is solid whatever its style; at width 1 the dashes show.
TEST_F(EditorTest, WideDashedBorderIsSolid)
{
    // A 60 x 60 image in a 60 x 60 view. Row 10 from x = 10 to 50 is 41 pixels of the top border.
    // At width 5 all 41 must be red; at width 1 with style 2, gaps must leave fewer than 35. Undo
    // after each pass so the second starts on white.
    open(filledImage(60, 60), {60, 60});
    for (int width : {5, 1}) {
        ShapeSettings s = settings(width, 2);
        dialogs.shapes << s;
        editor.ShapeSyousai();
        editor.ShapeBox();
        drag({10, 10}, {50, 50});
        int red = 0;
        for (int x = 10; x <= 50; ++x)
            red += editor.image().pixel(x, 10) == kRed;
        if (width == 5)
            EXPECT_EQ(red, 41);
        else
            EXPECT_LT(red, 35);
        editor.EditUndo();
    }
}

TEST_F(Tools, SettingsShapeDrawsItsFigureWithItsBorderInImagePixels)
{
    ShapeSettings s = settings(3, 1, 0);
    s.shapeCode = ShapeCode::Rectangle;
    useSettings(s);
    // With SettingsShapeTool armed, the drag itself draws the figure from the dialog's shape code,
    // and the tool then falls back to NoTool.
    drag({2, 2}, {7, 7});
    EXPECT_EQ(editor.EditTool(), PhotoImageEditor::NoTool);
    // Width 3 centred on the outline: columns 1 to 3 on the left edge.
    EXPECT_EQ(editor.image().pixel(1, 5), kRed);
    EXPECT_EQ(editor.image().pixel(3, 5), kRed);
    EXPECT_EQ(editor.image().pixel(0, 5), kWhite);
    EXPECT_EQ(editor.image().pixel(5, 5), kBlue);
}

// Once a figure is drawn the tool is spent. The next drag leaves the pixels alone and marks a
// region instead: press (1, 1), release (4, 3) gives width 4 - 1 = 3 and height 3 - 1 = 2.
TEST_F(Tools, EachToolWorksOnceThenThePressMarksARegion)
{
    useSettings(settings(1));
    editor.ShapeBox();
    drag({2, 2}, {6, 6});
    EXPECT_EQ(editor.EditTool(), PhotoImageEditor::NoTool);
    const QImage once = editor.image();
    drag({1, 1}, {4, 3});
    EXPECT_EQ(editor.image(), once);
    ASSERT_TRUE(editor.region().has_value());
    EXPECT_EQ(*editor.region(), QRect(1, 1, 3, 2));
}

// While the mouse is still down, the figure exists only as a rubber band in view coordinates.
// Release clears it.
TEST_F(Tools, RubberBandFollowsTheDragInViewCoordinates)
{
    editor.ShapeEllipse();
    editor.mousePress({2, 3}, Qt::LeftButton);
    editor.mouseMove({6, 7}, Qt::LeftButton);
    ASSERT_TRUE(editor.rubberBand().has_value());
    EXPECT_EQ(editor.rubberBand()->kind, FigureKind::Ellipse);
    EXPECT_EQ(editor.rubberBand()->from, QPointF(2, 3));
    EXPECT_EQ(editor.rubberBand()->to, QPointF(6, 7));
    EXPECT_EQ(editor.image(), filledImage(10, 10)); // nothing drawn into the image yet
    editor.mouseRelease({6, 7}, Qt::LeftButton);
    EXPECT_FALSE(editor.rubberBand().has_value());
}

class RegionTools : public EditorTest {
protected:
    // Every pixel differs, so a pixel copied to the wrong place shows up in the compare.
    QImage pattern = patternImage(10, 10);
    void SetUp() override { open(pattern); }
};

TEST_F(RegionTools, CopyPastedReplacesExactlyThosePixelsAndPastesAgain)
{
    // Before any copy, paste only shows its message and arms no tool.
    EXPECT_FALSE(editor.pasteEnabled());
    editor.EditPaste();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("貼り付け元をコピーしてください。")});
    EXPECT_EQ(editor.EditTool(), PhotoImageEditor::NoTool);

    // Dragging (0, 0) to (3, 3) marks 3 x 3 pixels. The copy puts exactly those on the clipboard,
    // drops the region and adds no undo step.
    drag({0, 0}, {3, 3});
    ASSERT_EQ(editor.region(), QRect(0, 0, 3, 3));
    editor.EditCopy();
    EXPECT_TRUE(editor.pasteEnabled());
    EXPECT_FALSE(editor.region().has_value());
    EXPECT_FALSE(editor.undoEnabled()); // a copy changes nothing
    EXPECT_EQ(QGuiApplication::clipboard()->image(), pattern.copy(0, 0, 3, 3));

    seam.clear();
    editor.EditPaste();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("貼り付け位置をクリックしてください。")});
    EXPECT_EQ(editor.EditTool(), PhotoImageEditor::PasteTool);
    // A click at (5, 5) puts the copied block at columns and rows 5 to 7.
    editor.mousePress({5, 5}, Qt::LeftButton);
    editor.mouseRelease({5, 5}, Qt::LeftButton);
    EXPECT_EQ(editor.EditTool(), PhotoImageEditor::NoTool);
    QImage expected = pattern;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            expected.setPixel(5 + x, 5 + y, pattern.pixel(x, y));
    EXPECT_EQ(editor.image(), expected);
    EXPECT_TRUE(editor.undoEnabled());

    // The next press marks a region; a second paste needs the command again and pastes again.
    editor.mousePress({6, 0}, Qt::LeftButton);
    editor.mouseRelease({6, 0}, Qt::LeftButton);
    EXPECT_EQ(editor.image(), expected);
    editor.EditPaste();
    editor.mousePress({6, 0}, Qt::LeftButton);
    editor.mouseRelease({6, 0}, Qt::LeftButton);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            expected.setPixel(6 + x, y, pattern.pixel(x, y));
    EXPECT_EQ(editor.image(), expected);
}

TEST_F(RegionTools, TrimKeepsTheRegionsPixels)
{
    // Press (2, 2), release (6, 5) gives 4 x 3 pixels. Trim crops to them, and undo must bring
    // back the whole pattern.
    drag({2, 2}, {6, 5});
    ASSERT_EQ(editor.region(), QRect(2, 2, 4, 3));
    editor.ImageTrim();
    EXPECT_EQ(editor.image(), pattern.copy(2, 2, 4, 3));
    EXPECT_FALSE(editor.region().has_value());
    editor.EditUndo();
    EXPECT_EQ(editor.image(), pattern);
}

TEST_F(RegionTools, SelectAllThenTrimTakesAnUndoStep)
{
    // Trimming to the whole image leaves the pixels unchanged but still counts as an edit with its
    // own undo step.
    editor.SelectAll();
    ASSERT_EQ(editor.region(), QRect(0, 0, 10, 10));
    EXPECT_EQ(editor.EditTool(), PhotoImageEditor::NoTool);
    editor.ImageTrim();
    EXPECT_EQ(editor.image(), pattern);
    EXPECT_TRUE(editor.undoEnabled());
    EXPECT_TRUE(editor.EditedFlag());
}

struct NoRegionCase {
    const char* name;
    void (PhotoImageEditor::*command)();
    const char* message;
    // Compared with EditTool() as a plain number: Copy and Trim leave 0, the text command leaves
    // 4.
    int toolAfter;
};

class WithoutARegion : public RegionTools, public ::testing::WithParamInterface<NoRegionCase> {};

TEST_P(WithoutARegion, ShowsItsMessageAndChangesNothing)
{
    const NoRegionCase& c = GetParam();
    // The cache key of a QImage changes when its pixels are modified, so an equal key shows the
    // command touched nothing. With asked at 0, no dialog was opened either.
    const qint64 key = editor.image().cacheKey();
    (editor.*c.command)();
    EXPECT_EQ(seam.texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(seam.messages().value(0).title, QStringLiteral("ﾒｯｾｰｼﾞ"));
    EXPECT_EQ(seam.messages().value(0).style, MB::OKOnly | MB::Exclamation);
    EXPECT_EQ(editor.image().cacheKey(), key);
    EXPECT_FALSE(editor.undoEnabled());
    EXPECT_FALSE(editor.EditedFlag());
    EXPECT_FALSE(editor.pasteEnabled());
    EXPECT_EQ(editor.EditTool(), c.toolAfter);
    EXPECT_EQ(dialogs.asked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EditorTools, WithoutARegion,
    ::testing::Values(
        NoRegionCase{"Copy", &PhotoImageEditor::EditCopy, "コピー元範囲を選択してからコピーを選んでください。", 0},
        NoRegionCase{"Trim", &PhotoImageEditor::ImageTrim, "切り取り範囲を選択してください。", 0},
        NoRegionCase{"Text", &PhotoImageEditor::ShapeLabel, "表示範囲を選択してください。", 4}),
    [](const ::testing::TestParamInfo<NoRegionCase>& info) { return std::string(info.param.name); });

TEST_F(RegionTools, TextToolMarksItsRegionAndCancelLeavesNothing)
{
    editor.ShapeLabel();
    // The drag ends the region and asks for the text once. The dialog queue is empty, so the
    // answer is a cancel, which must leave no region, no marking, no tool and no undo step.
    drag({1, 1}, {8, 8});
    ASSERT_EQ(dialogs.asked, 1);
    EXPECT_EQ(dialogs.textPresets.value(0).text, QString());
    EXPECT_EQ(dialogs.textPresets.value(0).fontFamily, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_FALSE(editor.region().has_value());
    EXPECT_FALSE(editor.markingRegion().has_value());
    EXPECT_EQ(editor.EditTool(), PhotoImageEditor::NoTool);
    EXPECT_EQ(editor.image(), pattern);
    EXPECT_FALSE(editor.undoEnabled());
}

// The text's size is kept in image pixels whatever the zoom at which its region was marked.
TEST_F(EditorTest, TextAtHalfZoomIsAsTallAsAtFull)
{
    // Height of the dark ink: the rows from the first to the last that hold a pixel with grey
    // below 128, or 0 when there is none.
    auto inkHeight = [](const QImage& image) {
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        return bottom < 0 ? 0 : bottom - top + 1;
    };
    TextSettings text;
    text.text = QStringLiteral("HE");
    text.pointSize = 24;
    int heights[2] = {0, 0};
    int i = 0;
    // A fresh editor per pass on a 200 x 100 picture, first in a view of its own size, then in
    // half of it. Scaling by the zoom turns image points into view points: at 50 %, press (5, 5)
    // and release (95, 45) mark the same region (10, 10, 180, 80).
    for (const QSize view : {QSize(200, 100), QSize(100, 50)}) {
        ScriptedDialogs scripted;
        PhotoImageEditor e(&scripted);
        e.setViewSize(view);
        saveImage(path("text.png"), filledImage(200, 100), "png");
        e.setPhotoFullPath(path("text.png"));
        const double scale = e.zoom().zoom() / 100.0;
        e.mousePress(QPointF(10, 10) * scale, Qt::LeftButton);
        e.mouseRelease(QPointF(190, 90) * scale, Qt::LeftButton);
        ASSERT_EQ(e.region(), QRect(10, 10, 180, 80));
        scripted.texts << text;
        e.ShapeLabel();
        EXPECT_EQ(e.EditTool(), PhotoImageEditor::NoTool);
        EXPECT_TRUE(e.undoEnabled());
        heights[i++] = inkHeight(e.image());
    }
    // More than 10 rows shows the text was drawn. Equal heights show its size followed the image,
    // not the view.
    EXPECT_GT(heights[0], 10);
    EXPECT_EQ(heights[0], heights[1]);
}

// A one-bit picture keeps its depth through the dialog operations and becomes 24-bit at its first drawing.
TEST_F(EditorTest, OneBitImageBecomesColourAtItsFirstDrawing)
{
    QImage mono(16, 8, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    open(mono, {16, 8});
    ASSERT_EQ(editor.image().format(), QImage::Format_Mono);
    // A half turn goes through the dialog and keeps the one-bit format. The line drawn afterwards
    // makes the image 32 bits deep, and undo returns the one-bit picture.
    dialogs.rotations << 180.0;
    editor.ImageRotate();
    EXPECT_EQ(editor.image().format(), QImage::Format_Mono);
    editor.ShapeLine();
    drag({0, 0}, {5, 0});
    EXPECT_EQ(editor.image().depth(), 32);
    EXPECT_EQ(editor.image().pixel(3, 0), kRed);
    editor.EditUndo();
    EXPECT_EQ(editor.image().format(), QImage::Format_Mono);
}

} // namespace imaging_EditorToolsTest
using namespace imaging_EditorToolsTest;

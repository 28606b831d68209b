// The move-and-rotate joined-photo rules: the canvas, the hit tests, moving, turning, scaling, trimming, the layers
// and one level of undo, at 15 twips a pixel.
#include "imaging/MoveRotateJoin.h"

#include "common/MessageSeam.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace imaging_MoveRotateJoinTest {

// Every join here is built with this many twips a pixel; pixel amounts in the cases are multiplied
// by it to compare with placements, which are kept in twips.
constexpr double kTpp = 15;

// One colour over the whole image in RGB888, so pixel checks on the canvas can compare exact
// colours.
QImage plain(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Each pixel's colour follows from its position, so a render that moved any pixel would no longer
// equal the source, which the ten-turn test relies on.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// A click (press and release at one point) in display twips.
void click(MoveRotateJoin& join, QPointF at)
{
    join.leftPressed(at);
    join.leftReleased(at);
}

// A drag from one point to another, with one move between.
void drag(MoveRotateJoin& join, QPointF from, QPointF to)
{
    join.leftPressed(from);
    join.moved(to);
    join.leftReleased(to);
}

// The geometry of photos of 640 x 480 (red) and 800 x 600 (blue) at a zoom of 100 %.
class JoinGeometry : public ::testing::Test {
protected:
    // At zoom 100 display twips match canvas twips here, so the clicks below use canvas positions
    // directly.
    void SetUp() override
    {
        join.setPhotos(plain(640, 480, Qt::red), plain(800, 600, Qt::blue));
        join.setZoom(100);
    }
    QPointF centreOf(int index) const
    {
        return {join.placement(index).centreX, join.placement(index).centreY};
    }
    MoveRotateJoin join{kTpp};
    ScriptedMessageSeam seam;
};

TEST_F(JoinGeometry, TwoPhotosGiveAWhiteCanvasWithTheSecondBelowRight)
{
    const QImage& canvas = join.canvas();
    // The canvas is the two sizes added, 640 + 800 by 480 + 600, with the second photo's corner at
    // the first photo's far corner.
    EXPECT_EQ(canvas.size(), QSize(1440, 1080));
    EXPECT_EQ(canvas.format(), QImage::Format_RGB888);
    // (639, 479) is the last red pixel and (640, 480) the first blue one; (639, 480) lies in
    // neither photo and stays white.
    EXPECT_EQ(canvas.pixelColor(639, 479), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(640, 480), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(639, 480), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(1000, 100), QColor(Qt::white));
    EXPECT_EQ(join.placement(1).rect.topLeft(), QPointF(640 * kTpp, 480 * kTpp));
    // No photo is selected and nothing can be undone until the user acts.
    EXPECT_EQ(join.selected(), -1);
    EXPECT_FALSE(join.undoEnabled());
    EXPECT_FALSE(join.saved());
}

struct HitCase {
    const char* name;
    double angle;
    QPointF point;
    int inside;
};

class HitTests : public ::testing::TestWithParam<HitCase> {};

// A photo of 200 x 100 twips centred at (1000, 1000); turned 90 degrees it stands 100 wide and 200 high.
TEST_P(HitTests, PointInsideThePhoto)
{
    const HitCase& c = GetParam();
    // The offsets give the corners relative to the centre, in the order top-left, top-right,
    // bottom-right, bottom-left at angle 0.
    MoveRotateJoin::Placement p;
    p.offsets.x = {-100, 100, 100, -100};
    p.offsets.y = {-50, -50, 50, 50};
    p.centreX = p.centreY = 1000;
    p.angle = c.angle;
    const MoveRotateJoin::Corners corners = MoveRotateJoin::DstZahyo(p, 1.0);
    // IsShasin returns 1 or 0, and a point on an edge counts as inside, as OnRightEdge and
    // OnTopEdge show.
    EXPECT_EQ(MoveRotateJoin::IsShasin(corners, c.point.x(), c.point.y()), c.inside);
}

INSTANTIATE_TEST_SUITE_P(
    MoveRotateJoin, HitTests,
    ::testing::Values(HitCase{"Centre", 0, {1000, 1000}, 1}, HitCase{"BeyondLeft", 0, {899, 1000}, 0},
                      HitCase{"BeyondRight", 0, {1101, 1000}, 0}, HitCase{"BeyondTop", 0, {1000, 949}, 0},
                      HitCase{"BeyondBottom", 0, {1000, 1051}, 0}, HitCase{"OnRightEdge", 0, {1100, 1000}, 1},
                      HitCase{"OnTopEdge", 0, {1000, 950}, 1}, HitCase{"TurnedCentre", 90, {1000, 1000}, 1},
                      HitCase{"TurnedTallPart", 90, {1000, 1090}, 1}, HitCase{"TurnedBeyondSide", 90, {1070, 1000}, 0},
                      HitCase{"TurnedBeyondBottom", 90, {1000, 1101}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveRotateJoinRules, SenBunTellsTheSideOfALine)
{
    // The line from (0, 0) to (10, 0): below it (y down) is one side, above it the other, on the line 0.
    EXPECT_EQ(MoveRotateJoin::SenBun(0, 10, 0, 0, 5, 1), 1);
    EXPECT_EQ(MoveRotateJoin::SenBun(0, 10, 0, 0, 5, -1), -1);
    // A point on the line's extension beyond its end, (20, 0), also gives 0.
    EXPECT_EQ(MoveRotateJoin::SenBun(0, 10, 0, 0, 20, 0), 0);
    MoveRotateJoin::Corners c;
    c.x = {0, 1000, 1000, 0};
    c.y = {0, 0, 500, 500};
    // With corner 2 at (1000, 500), a point 100 twips beyond it on both axes still counts for
    // scaling, 101 does not, and the photo's middle does not.
    EXPECT_TRUE(MoveRotateJoin::IsScale(c, 1100, 600));
    EXPECT_FALSE(MoveRotateJoin::IsScale(c, 1101, 600));
    EXPECT_FALSE(MoveRotateJoin::IsScale(c, 500, 250));
}

TEST_F(JoinGeometry, AClickInTheOverlapSelectsTheTopPhotoAndTheLayerSwapCanBeUndone)
{
    // (15600, 11700) is the blue photo's centre: 9600 + 800 x 15 / 2 and 7200 + 600 x 15 / 2.
    click(join, {15600, 11700});
    ASSERT_EQ(join.selected(), 1);
    join.moveBy(MoveRotateJoin::Arrow::Left, "100");
    join.moveBy(MoveRotateJoin::Arrow::Up, "100");
    // After the blue photo moves 100 pixels left and up it covers x 8100 to 20100 and y 5700 to
    // 14700 twips, so this point lies in both photos.
    const QPointF overlap(9000, 6500);
    click(join, overlap);
    // In the overlap the photo drawn on top wins, which before the swap is the blue one.
    EXPECT_EQ(join.selected(), 1);

    join.swapLayers();
    EXPECT_EQ(join.layer(), 1);
    ASSERT_TRUE(join.undoEnabled());
    join.undo();
    EXPECT_EQ(join.layer(), 0);
    EXPECT_TRUE(join.redoEnabled());
    join.redo();
    EXPECT_EQ(join.layer(), 1);
    click(join, overlap);
    // After the swap the red photo is on top, so the same click now picks it.
    EXPECT_EQ(join.selected(), 0);
    EXPECT_FALSE(join.undoEnabled()) << "another photo selected: the last edit stays";
}

TEST_F(JoinGeometry, ADragOfTheShownWidthTurnsThePhotoHalfRound)
{
    click(join, {15600, 11700});
    join.armRotate();
    // The drag is measured against the photo's width as shown: the full shown width turns it 180
    // degrees, and a share of that width turns it by the same share.
    const double width = join.placement(1).rect.width() * join.displayFactor();
    drag(join, {15000, 11700}, {15000 + width, 11700});
    EXPECT_NEAR(join.placement(1).angle, 180.0, 1e-9);
    EXPECT_EQ(join.lastEdit(), MoveRotateJoin::Edit::Rotate);
    // One drag uses up the rotate mode, so each turn needs armRotate again.
    EXPECT_FALSE(join.rotateArmed());
    // A half turn keeps the rendered size at 800 x 600.
    EXPECT_EQ(join.rendered(1).size(), QSize(800, 600));
    join.undo();
    EXPECT_EQ(join.placement(1).angle, 0);
}

TEST_F(JoinGeometry, ScalingInwardToNothingKeepsTheLastFactorAndASecondScalingReplacesIt)
{
    click(join, {15600, 11700});
    // Corner 0 of the second photo lies at (9600, 7200).
    ASSERT_EQ(join.hovered({9650, 7250}), MoveRotateJoin::Pointer::Sizing);
    join.leftPressed({9650, 7250});
    join.moved({12650, 10250}); // 3000 inward of 12000: 1 - 6000 / 12000
    EXPECT_DOUBLE_EQ(join.placement(1).scale, 0.5);
    EXPECT_FALSE(join.outline().isEmpty());
    // From (9650, 7250) to (16650, 10250) is 7000 twips inward, 1 - 14000 / 12000, below zero, so
    // the factor stays at its last value.
    join.moved({16650, 10250}); // beyond the factor 0
    EXPECT_DOUBLE_EQ(join.placement(1).scale, 0.5);
    EXPECT_TRUE(join.outline().isEmpty()) << "nothing is drawn for a factor of 0 or less";
    join.leftReleased({16650, 10250});
    // 800 x 600 at the kept factor 0.5.
    EXPECT_EQ(join.rendered(1).size(), QSize(400, 300));
    EXPECT_EQ(join.lastEdit(), MoveRotateJoin::Edit::Scale);

    // The photo now shows 6000 twips wide, its corner 0 at (12600, 9450); 1500 outward: 1 + 3000 / 6000.
    ASSERT_EQ(join.hovered({12650, 9500}), MoveRotateJoin::Pointer::Sizing);
    join.leftPressed({12650, 9500});
    join.moved({11150, 9500});
    join.leftReleased({11150, 9500});
    // The new factor is taken against the size as now shown and stands as the whole factor, 1.5
    // and not 0.5 times 1.5, giving 1200 x 900.
    EXPECT_DOUBLE_EQ(join.placement(1).scale, 1.5);
    EXPECT_EQ(join.rendered(1).size(), QSize(1200, 900));
}

// amount is the text typed for an arrow move; shift is the expected movement in pixels, turned
// into twips by kTpp when compared.
struct MoveCase {
    const char* name;
    MoveRotateJoin::Arrow arrow;
    const char* amount;
    QPointF shift; // pixels
    bool warned;
};

class MoveAmounts : public JoinGeometry, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveAmounts, TheArrowsMoveByTheAmount)
{
    const MoveCase& c = GetParam();
    // The red photo's centre: 320 x 15 and 240 x 15.
    click(join, {4800, 3600});
    ASSERT_EQ(join.selected(), 0);
    const QPointF before = centreOf(0);
    join.moveBy(c.arrow, QString::fromUtf8(c.amount));
    EXPECT_EQ(centreOf(0), before + c.shift * kTpp);
    if (c.warned) {
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages().first().text, QStringLiteral("移動量を正しく入力してください"));
        EXPECT_FALSE(join.undoEnabled());
    } else {
        EXPECT_TRUE(seam.messages().isEmpty());
        EXPECT_EQ(join.lastEdit(), MoveRotateJoin::Edit::Move);
    }
}

// 2.5 rounds to 2 (half to even); a negative amount moves against its arrow; a letter or a number
// beyond 16 bits warns once and moves nothing.
INSTANTIATE_TEST_SUITE_P(
    MoveRotateJoin, MoveAmounts,
    ::testing::Values(MoveCase{"Hundred", MoveRotateJoin::Arrow::Right, "100", {100, 0}, false},
                      MoveCase{"HalfToEven", MoveRotateJoin::Arrow::Down, "2.5", {0, 2}, false},
                      MoveCase{"Negative", MoveRotateJoin::Arrow::Left, "-3", {3, 0}, false},
                      MoveCase{"Up", MoveRotateJoin::Arrow::Up, "7", {0, -7}, false},
                      MoveCase{"Letter", MoveRotateJoin::Arrow::Right, "a", {0, 0}, true},
                      MoveCase{"Beyond16Bits", MoveRotateJoin::Arrow::Right, "40000", {0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinGeometry, ATrimCutsTheCanvasAndUndoAndRedoTakeItBackAndAgain)
{
    // At zoom 50 a display twip stands for two canvas twips, so the drag below is doubled to give
    // the canvas rectangle.
    join.setZoom(50);
    join.armTrim();
    // A drag with no width selects no area: the trim stays armed and the canvas keeps its size.
    drag(join, {100, 100}, {100, 5000});
    EXPECT_TRUE(join.trimArmed()) << "a straight line trims nothing";
    EXPECT_EQ(join.canvas().size(), QSize(1440, 1080));

    const QPointF c0 = centreOf(0), c1 = centreOf(1);
    // In canvas twips: left 1000.6, top 1501.2, 6000 x 7500.
    drag(join, {500.3, 750.6}, {3500.3, 4500.6});
    EXPECT_FALSE(join.trimArmed());
    // 6000 x 7500 twips at 15 a pixel is 400 x 500 pixels.
    EXPECT_EQ(join.canvas().size(), QSize(400, 500));
    // Every centre moves by the trimmed area's top-left with its fractions dropped: 1000.6 and
    // 1501.2 become 1000 and 1501.
    EXPECT_EQ(centreOf(0), c0 - QPointF(1000, 1501));
    EXPECT_EQ(centreOf(1), c1 - QPointF(1000, 1501));
    // The rect moves with its centre, its left edge half of 640 pixels to the left of it.
    EXPECT_EQ(join.placement(0).rect.left(), centreOf(0).x() - 320 * kTpp);

    // Undo brings back both the canvas size and the photo positions; redo repeats both.
    join.undo();
    EXPECT_EQ(join.canvas().size(), QSize(1440, 1080));
    EXPECT_EQ(centreOf(0), c0);
    EXPECT_EQ(centreOf(1), c1);
    join.redo();
    EXPECT_EQ(join.canvas().size(), QSize(400, 500));
    EXPECT_EQ(centreOf(1), c1 - QPointF(1000, 1501));
}

TEST_F(JoinGeometry, UndoAfterRedoAndANewMoveRestoresThePlaceBeforeThatMove)
{
    // rightPressed undoes the last edit and reports whether there was one to undo.
    EXPECT_FALSE(join.rightPressed()) << "nothing to undo yet";
    click(join, {15600, 11700});
    const QPointF start = centreOf(1);
    // The drag moves the photo by the pointer's shift, 300 by 100 twips.
    drag(join, {15600, 11700}, {15900, 11800});
    EXPECT_EQ(centreOf(1), start + QPointF(300, 100));
    join.undo();
    EXPECT_EQ(centreOf(1), start);
    join.redo();
    const QPointF moved = start + QPointF(300, 100);
    EXPECT_EQ(centreOf(1), moved);
    join.moveBy(MoveRotateJoin::Arrow::Right, "20");
    // The arrow move made after the redo is taken back, and that spends the one level of undo, so
    // the second right press finds nothing.
    EXPECT_TRUE(join.rightPressed());
    EXPECT_EQ(centreOf(1), moved);
    EXPECT_FALSE(join.undoEnabled());
    EXPECT_FALSE(join.rightPressed());
    EXPECT_EQ(centreOf(1), moved);
}

TEST_F(JoinGeometry, AReleaseWhereTheDragStartedMovesNothing)
{
    // A press and a release at one point move nothing and leave no edit to undo.
    click(join, {15600, 11700});
    click(join, {15600, 11700});
    EXPECT_FALSE(join.undoEnabled());
    // Outside the displayed canvas a move does not follow the pointer.
    join.leftPressed({15600, 11700});
    // At zoom 100 the canvas shows 1440 x 15 = 21600 twips wide, so x 30000 lies outside it.
    join.moved({30000, 11700});
    join.leftReleased({30000, 11700});
    EXPECT_EQ(centreOf(1), QPointF(15600, 11700));
}

// Two 400 x 400 photos laid on one another, the blue one on top turned by 30 degrees.
class JoinPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        join.setPhotos(plain(400, 400, Qt::red), plain(400, 400, Qt::blue));
        join.setZoom(100);
        // (9000, 9000) twips is pixel (600, 600), inside only the blue photo, which starts at
        // (400, 400).
        click(join, {9000, 9000});
        // Moving the blue photo 400 pixels left and up lays it exactly on the red one.
        join.moveBy(MoveRotateJoin::Arrow::Left, "400");
        join.moveBy(MoveRotateJoin::Arrow::Up, "400");
    }
    void turn(double degrees)
    {
        join.armRotate();
        const double width = join.placement(1).rect.width() * join.displayFactor();
        // degrees / 180 of the shown width, by the rule that the full shown width turns the photo
        // 180 degrees.
        drag(join, {3000, 3000}, {3000 + width * degrees / 180.0, 3000});
    }
    MoveRotateJoin join{kTpp};
    ScriptedMessageSeam seam;
};

TEST_F(JoinPixels, TheTurnedPhotoOnTopHidesTheOtherWithWhiteCorners)
{
    ASSERT_EQ(join.selected(), 1);
    turn(30);
    const QImage& canvas = join.canvas();
    EXPECT_EQ(canvas.pixelColor(200, 200), QColor(Qt::blue));
    // The turned photo's corners are white and cover the red photo beneath them.
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(395, 5), QColor(Qt::white));
    join.swapLayers();
    // With the layers swapped the red photo is on top and shows in both places.
    EXPECT_EQ(join.canvas().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(join.canvas().pixelColor(200, 200), QColor(Qt::red));
    join.undo();
    EXPECT_EQ(join.canvas().pixelColor(5, 5), QColor(Qt::white));
}

TEST(MoveRotateJoinRender, TenTurnsOfThirtySixDegreesGiveTheSourceBack)
{
    ScriptedMessageSeam seam;
    MoveRotateJoin join(kTpp);
    const QImage source = pattern(120, 80);
    join.setPhotos(source, plain(50, 50, Qt::green));
    join.setZoom(100);
    click(join, {900, 600});
    ASSERT_EQ(join.selected(), 0);
    for (int i = 0; i < 10; ++i) {
        join.armRotate();
        const double width = join.placement(0).rect.width() * join.displayFactor();
        // A fifth of the shown width is 36 degrees; ten such drags add up to 360.
        drag(join, {900, 600}, {900 + width / 5.0, 600});
    }
    EXPECT_NEAR(join.placement(0).angle, 360.0, 1e-6);
    // After a full turn the render equals the source pixel for pixel.
    EXPECT_EQ(join.rendered(0), source);
}

} // namespace imaging_MoveRotateJoinTest
using namespace imaging_MoveRotateJoinTest;

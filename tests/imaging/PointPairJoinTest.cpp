// The point-pair join: the right photo turned, scaled and moved onto the left photo's points, the result's bounds
// and limits, and the thumbnail of a joined photo.
#include "imaging/PointPairJoin.h"

#include "photolist/PhotoImaging.h"

#include <QImage>
#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage plain(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

const PointPairJoin::Points kPoints{{10, 10}, {110, 10}, {20, 20}, {20, 70}};

TEST(PointPairJoin, TheRightPointsLandOnTheLeftPoints)
{
    const auto layout = PointPairJoin::layout({200, 100}, {100, 100}, kPoints);
    ASSERT_TRUE(layout.has_value());
    const QPointF start = layout->right.map(QPointF(kPoints.rightStart));
    const QPointF end = layout->right.map(QPointF(kPoints.rightEnd));
    const QPointF leftStart = QPointF(kPoints.leftStart + layout->leftOffset);
    const QPointF leftEnd = QPointF(kPoints.leftEnd + layout->leftOffset);
    EXPECT_LT(QLineF(start, leftStart).length(), 0.5);
    EXPECT_LT(QLineF(end, leftEnd).length(), 0.5);
    // The right photo is doubled and turned a quarter: its 100 x 100 become 200 x 200 around the left photo.
    const QRectF right = layout->right.mapRect(QRectF(0, 0, 100, 100));
    EXPECT_NEAR(right.width(), 200, 1e-6);
    EXPECT_EQ(layout->size.width(), int(std::ceil(std::max(right.right(), 200.0 + layout->leftOffset.x()))));
    EXPECT_GE(layout->leftOffset.x(), 0);
    EXPECT_GE(layout->leftOffset.y(), 0);
}

TEST(PointPairJoin, APixelAtTheRightStartShowsAtTheLeftStartOnWhite)
{
    // The left photo lets the right one show through a hole at its start point.
    QImage left = plain(200, 100, Qt::green, QImage::Format_ARGB32);
    for (int y = 5; y <= 15; ++y)
        for (int x = 5; x <= 15; ++x)
            left.setPixelColor(x, y, Qt::transparent);
    QImage right = plain(100, 100, Qt::blue);
    for (int y = 18; y <= 22; ++y)
        for (int x = 18; x <= 22; ++x)
            right.setPixelColor(x, y, Qt::red);
    int reports = 0;
    int lastReport = -1;
    const QImage result = PointPairJoin::join(left, right, kPoints, [&](int value) {
        ++reports;
        lastReport = value;
    });
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    const auto layout = PointPairJoin::layout(left.size(), right.size(), kPoints);
    const QPoint at = kPoints.leftStart + layout->leftOffset;
    EXPECT_EQ(result.pixelColor(at), QColor(Qt::red));
    EXPECT_EQ(result.pixelColor(at + QPoint(30, 30)), QColor(Qt::green)) << "the left photo lies over the right";
    // The right photo, doubled and turned, spans x -30 to 170 and y -150 to 50 in the left photo's coordinates.
    EXPECT_EQ(layout->leftOffset, QPoint(30, 150));
    EXPECT_EQ(result.size(), QSize(230, 250));
    EXPECT_EQ(result.pixelColor(layout->leftOffset + QPoint(190, -140)), QColor(Qt::white));
    EXPECT_EQ(result.pixelColor(layout->leftOffset + QPoint(100, -100)), QColor(Qt::blue));
    EXPECT_GT(reports, 1);
    EXPECT_EQ(lastReport, 100);
}

struct FailCase {
    const char* name;
    QSize left, right;
    PointPairJoin::Points points;
};

class JoinFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(JoinFailures, GiveNoResult)
{
    const FailCase& c = GetParam();
    EXPECT_FALSE(PointPairJoin::layout(c.left, c.right, c.points).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    PointPairJoin, JoinFailures,
    ::testing::Values(FailCase{"RightPairOfZeroLength", {200, 100}, {100, 100}, {{10, 10}, {110, 10}, {20, 20}, {20, 20}}},
                      FailCase{"LeftPairOfZeroLength", {200, 100}, {100, 100}, {{10, 10}, {10, 10}, {20, 20}, {20, 70}}},
                      // 1 pixel on the right becomes 400: 100 pixels grow to 40,000 a side.
                      FailCase{"SideTooLong", {500, 500}, {100, 100}, {{0, 0}, {400, 0}, {0, 0}, {1, 0}}},
                      // 20,000 x 20,000 is within the side but beyond 200 million pixels.
                      FailCase{"TooManyPixels", {500, 500}, {100, 100}, {{0, 0}, {200, 0}, {0, 0}, {1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointPairJoin, TheThumbnailOfAWideResultStandsInTheMiddleOfAWhiteSquare)
{
    const QImage stamp = PhotoImaging::MakeStamp(plain(1600, 1200, Qt::blue), PhotoImaging::kJoinedStampSide);
    ASSERT_EQ(stamp.size(), QSize(88, 88));
    for (int y : {0, 10, 77, 87})
        EXPECT_EQ(stamp.pixelColor(44, y), QColor(Qt::white)) << "row " << y;
    for (int y : {11, 44, 76}) {
        EXPECT_EQ(stamp.pixelColor(0, y), QColor(Qt::blue)) << "row " << y;
        EXPECT_EQ(stamp.pixelColor(87, y), QColor(Qt::blue)) << "row " << y;
    }
}

} // namespace

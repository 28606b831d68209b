// Rotate, resize and brightness/contrast: sizes, pixels and kept depths.
#include "imaging/ImageOperations.h"

#include "EditorFixtures.h"

namespace {

using namespace imaging_test;
using namespace ImageOperations;

TEST(ImageOperationsTest, QuarterTurnsAreExactAndClockwise)
{
    const QImage image = patternImage(3, 2);
    const QImage right = Rotate(image, 90);
    ASSERT_EQ(right.size(), QSize(2, 3));
    // Clockwise: the top-left pixel goes to the top-right corner, the bottom-left one to the top-left.
    EXPECT_EQ(right.pixel(1, 0), image.pixel(0, 0));
    EXPECT_EQ(right.pixel(0, 0), image.pixel(0, 1));
    const QImage left = Rotate(image, -90);
    EXPECT_EQ(left.pixel(0, 2), image.pixel(0, 0));
    EXPECT_EQ(Rotate(image, 180).pixel(2, 1), image.pixel(0, 0));
    EXPECT_EQ(Rotate(image, 360), image);
}

TEST(ImageOperationsTest, AnyAngleEnlargesWithWhiteCorners)
{
    struct Case {
        QSize size;
        double degrees;
        QSize expected;
    } cases[] = {
        {{10, 10}, 45, {15, 15}},   // 14.14 up to a whole pixel
        {{10, 20}, 30, {19, 23}},   // 18.66 x 22.32
        {{10, 20}, -30, {19, 23}},
        {{40, 10}, 90.5, {11, 41}}, // just off a quarter turn
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RotatedSize(c.size, c.degrees), c.expected) << c.degrees;
        const QImage rotated = Rotate(filledImage(c.size.width(), c.size.height(), Qt::blue), c.degrees);
        ASSERT_EQ(rotated.size(), c.expected) << c.degrees;
        if (c.degrees == 45 || c.degrees == 30) {
            EXPECT_EQ(rotated.pixel(0, 0), qRgb(255, 255, 255)) << c.degrees;
            EXPECT_EQ(rotated.pixel(c.expected.width() / 2, c.expected.height() / 2), qRgb(0, 0, 255));
        }
    }
}

TEST(ImageOperationsTest, PositiveAnglesTurnClockwise)
{
    // A red dot near the top centre of a tall white image moves to the right at 30 degrees clockwise.
    QImage image = filledImage(20, 40);
    for (int y = 2; y < 6; ++y)
        for (int x = 8; x < 12; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    const QImage rotated = Rotate(image, 30);
    int sumX = 0, count = 0;
    for (int y = 0; y < rotated.height(); ++y)
        for (int x = 0; x < rotated.width(); ++x)
            if (fixtures::isReddish(rotated.pixel(x, y))) {
                sumX += x;
                ++count;
            }
    ASSERT_GT(count, 0);
    EXPECT_GT(sumX / count, rotated.width() / 2 + 3);
}

TEST(ImageOperationsTest, DepthsAreKept)
{
    QImage mono(16, 8, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(1);
    QImage indexed(16, 8, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(200, 0, 0), qRgb(0, 200, 0)});
    indexed.fill(1);
    const QImage grey = filledImage(16, 8, Qt::gray, QImage::Format_Grayscale8);
    for (const QImage& image : {mono, indexed, grey}) {
        EXPECT_EQ(Rotate(image, 90).format(), image.format());
        EXPECT_EQ(Rotate(image, 33).format(), image.format());
        EXPECT_EQ(Resize(image, {7, 5}).format(), image.format());
        EXPECT_EQ(Resize(image, {7, 5}).size(), QSize(7, 5));
        EXPECT_EQ(AdjustBrightnessContrast(image, 20, 10).format(), image.format());
    }
    // A quarter turn of a one-bit image keeps every pixel.
    mono.setPixel(0, 0, 0);
    EXPECT_EQ(Rotate(mono, 90).pixelIndex(7, 0), 0);
    // Turned by an odd angle, the colour-table image gains white for the new corners.
    EXPECT_TRUE(Rotate(indexed, 33).colorTable().contains(qRgb(255, 255, 255)));
    EXPECT_EQ(Rotate(indexed, 33).pixel(0, 0), qRgb(255, 255, 255));
}

TEST(ImageOperationsTest, ResizeIsSmooth)
{
    QImage image = filledImage(2, 1);
    image.setPixel(1, 0, qRgb(0, 0, 0));
    const QImage wide = Resize(image, {8, 1});
    EXPECT_EQ(wide.size(), QSize(8, 1));
    const int middle = qGray(wide.pixel(4, 0));
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 255);
}

TEST(ImageOperationsTest, BrightnessAndContrastLevels)
{
    struct Case {
        int value, brightness, contrast, expected;
    } cases[] = {
        {128, 0, 0, 128}, {0, 100, 0, 255},   {255, -100, 0, 0},  {200, 0, -100, 128},
        {100, 0, 50, 73}, {0, 0, 100, 0},     {255, 0, 100, 255}, {100, 20, 0, 151},
        {10, -10, 0, 0},  {200, 0, -50, 164},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustedLevel(c.value, c.brightness, c.contrast), c.expected)
            << c.value << " " << c.brightness << " " << c.contrast;

    const QImage colour = filledImage(4, 4, QColor(100, 128, 200));
    const QImage brighter = AdjustBrightnessContrast(colour, 20, 0);
    EXPECT_EQ(brighter.pixel(1, 1), qRgb(151, 179, 251));
    EXPECT_EQ(AdjustBrightnessContrast(colour, 0, 0).cacheKey(), colour.cacheKey());

    // An image with a colour table changes its table, not its pixels.
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(100, 100, 100), qRgb(10, 10, 10)});
    indexed.fill(0);
    const QImage adjusted = AdjustBrightnessContrast(indexed, 20, 0);
    EXPECT_EQ(adjusted.pixelIndex(2, 2), 0);
    EXPECT_EQ(adjusted.colorTable().value(0), qRgb(151, 151, 151));
}

} // namespace

// The two ways between view and image coordinates.
#include "imaging/ViewMapping.h"

#include <gtest/gtest.h>

namespace {

struct MappingCase {
    QRectF display;
    QRectF source;
    QRectF view;
    QRectF image;
};

TEST(ViewMappingTest, RectanglesBothWays)
{
    const MappingCase cases[] = {
        // 100 %, no scroll: the same numbers.
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        // 50 %: view pixels are two image pixels.
        {{0, 0, 100, 50}, {0, 0, 200, 100}, {10, 20, 30, 10}, {20, 40, 60, 20}},
        // 250 %, scrolled by (40, 10).
        {{-40, -10, 500, 250}, {0, 0, 200, 100}, {10, 15, 25, 50}, {20, 10, 10, 20}},
        // A source rectangle that starts inside the image, drawn at an offset.
        {{5, 5, 80, 40}, {20, 10, 40, 20}, {15, 25, 8, 4}, {25, 20, 4, 2}},
        // Different scales across and down.
        {{0, 0, 300, 100}, {0, 0, 100, 100}, {30, 30, 60, 10}, {10, 30, 20, 10}},
    };
    for (const MappingCase& c : cases) {
        const ViewMapping m(c.display, c.source);
        EXPECT_EQ(m.toImage(c.view), c.image) << c.display.width() << " " << c.view.x();
        EXPECT_EQ(m.toView(c.image), c.view) << c.display.width() << " " << c.image.x();
    }
}

TEST(ViewMappingTest, ForZoomScrollsAndScales)
{
    const ViewMapping m = ViewMapping::ForZoom(QSizeF(200, 100), 250, QPointF(40, 10));
    EXPECT_EQ(m.display(), QRectF(-40, -10, 500, 250));
    EXPECT_EQ(m.source(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(m.toImage(QPointF(0, 0)), QPointF(16, 4));
}

} // namespace

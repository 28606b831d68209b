/*
 * Converts points, sizes and rectangles between twips and pixels one coordinate at a time through
 * the scalar helpers, and pixels on either axis to rounded twips.
 */
#include "common/Twips.h"

#include <cmath>

namespace twips {

QPoint toPixels(const QPoint& t)
{
    return {toPixels(t.x()), toPixels(t.y())};
}

QSize toPixels(const QSize& t)
{
    return {toPixels(t.width()), toPixels(t.height())};
}

QRect toPixels(const QRect& t)
{
    return {toPixels(t.left()), toPixels(t.top()), toPixels(t.width()), toPixels(t.height())};
}

QRect fromPixels(const QRect& px)
{
    return {fromPixels(px.left()), fromPixels(px.top()), fromPixels(px.width()), fromPixels(px.height())};
}

} // namespace twips

int PixelsToTwips(double pixels, int axis)
{
    if (axis != 0 && axis != 1)
        return 0;
    // Rounds half away from zero: 1.5 pixels is 22.5 twips, giving 23.
    return int(std::lround(pixels * twips::kPerPixel));
}

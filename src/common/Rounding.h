#pragma once
// Rounding the way the program's numbers were always rounded: to the nearest whole number, halves to the even
// neighbour (10.5 gives 10, 11.5 gives 12, -2.5 gives -2).
#include <cmath>

// The whole number nearest to `value`, halves to even. The caller keeps `value` within the range of int.
inline int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// `value` rounded to `decimals` decimals, halves to even (the rounding of the layouts' centimetre values).
inline double RoundHalfEven(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

// A photo's pixel count in units of 10,000 ("万画素") as the photo checks and the photo information show it: the
// integer part of width × height / 10000 + 0.9.
inline long long PixelCountTenThousands(double width, double height)
{
    return static_cast<long long>(std::floor(width * height / 10000.0 + 0.9));
}

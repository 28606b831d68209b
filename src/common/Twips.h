#pragma once
// Twips, the unit the program's window and print layouts are given in: 1440 twips to the inch, 20 to the point,
// and 15 to a screen pixel at 96 dpi. Qt's logical pixels are 96-dpi pixels, so the factor is fixed; device
// scaling is Qt's business. Every window and the print layout convert through here.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace twips {

constexpr int kPerInch = 1440;
constexpr int kPerPoint = 20;
constexpr int kPerPixel = 15;
// Layouts given in centimetres (the media labels): 567 twips to the centimetre, 56.7 to the millimetre.
constexpr int kPerCentimetre = 567;
constexpr double kPerMillimetre = 56.7;

// Whole pixels of `t` twips, rounded half away from zero.
constexpr int toPixels(int t)
{
    return t >= 0 ? (t + kPerPixel / 2) / kPerPixel : -((-t + kPerPixel / 2) / kPerPixel);
}
// Twips of `px` pixels.
constexpr int fromPixels(int px)
{
    return px * kPerPixel;
}
// Points (font sizes, print layout) of `t` twips, and back.
constexpr double toPoints(int t)
{
    return double(t) / kPerPoint;
}
constexpr int fromPoints(double pt)
{
    return int(pt * kPerPoint + (pt >= 0 ? 0.5 : -0.5));
}
// Twips of `cm` centimetres, and centimetres of `t` twips (not rounded).
constexpr double fromCentimetres(double cm)
{
    return cm * kPerCentimetre;
}
constexpr double toCentimetres(double t)
{
    return t / kPerCentimetre;
}
// Inches of `t` twips.
constexpr double toInches(int t)
{
    return double(t) / kPerInch;
}

QPoint toPixels(const QPoint& t);
QSize toPixels(const QSize& t);
// A rectangle given by left, top, width and height in twips, in pixels (each of the four converted on its own).
QRect toPixels(const QRect& t);
QRect fromPixels(const QRect& px);

} // namespace twips

// Pixels to twips on an axis (0 horizontal, 1 vertical), rounded to a whole number; another axis gives 0.
int PixelsToTwips(double pixels, int axis);

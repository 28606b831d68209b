#pragma once
// The editor's three dialog operations on a whole image. Each keeps the image's depth: a one-bit image stays one
// bit (thresholded), an image with a colour table keeps its table, grey stays grey. Each answers a null image when
// memory for the result could not be had.
#include <QImage>
#include <QSize>

namespace ImageOperations {

// Rotated by `degrees`, positive clockwise. Quarter turns are exact; any other angle is smoothed, the image
// enlarged to hold all of it and the new area white.
QImage Rotate(const QImage& image, double degrees);

// The size of Rotate's result.
QSize RotatedSize(const QSize& size, double degrees);

// Scaled smoothly to `size` (each side 1 to 32767).
QImage Resize(const QImage& image, const QSize& size);

// Brightness and contrast, each -100 to 100 (0 keeps the image): contrast spreads or gathers the levels about the
// middle grey, brightness then adds up to a full level range.
QImage AdjustBrightnessContrast(const QImage& image, int brightness, int contrast);

// The level an 8-bit level `value` becomes.
int AdjustedLevel(int value, int brightness, int contrast);

} // namespace ImageOperations

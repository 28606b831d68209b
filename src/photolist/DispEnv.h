#pragma once
// The thumbnail sizes of the photo list's thumbnail view, from the installation's "IniFiles/DispEnv.xml": below
// the root the elements "thumbnailLarge" and "thumbnailSmall", each with "Width" and "Height" in pixels; other
// elements are ignored, and so is their order.
#include <QSize>
#include <QString>

struct ThumbnailSizes {
    // The sizes of the thumbnail files (large: made at intake, small: remade later); also what a missing, broken or
    // incomplete file leaves.
    static constexpr int kLargeSide = 128;
    static constexpr int kSmallSide = 85;
    QSize large{kLargeSide, kLargeSide};
    QSize small{kSmallSide, kSmallSide};
};

// The sizes the file gives. Reading stops at the first value that is not a positive whole number of at most 16
// bits; the values read before it stand, the others keep their defaults.
ThumbnailSizes ReadDispEnv(const QString& path);
// The file of the installation: the program folder's "IniFiles/DispEnv.xml".
QString DispEnvFilePath();

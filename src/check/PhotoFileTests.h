#pragma once
// The tests of a photo's file: the three the check window offers (the pixel count between two bounds, the Exif
// shooting date, the authenticity test of the outside component) and the size and pixel tests the template's
// rules share. Sizes come from the file's header, the Exif entries from the metadata reader: nothing is decoded.
#include <QString>

class DataCheck;

// CheckPixel ("画素数をチェックする"): the pixel count against the window's bounds in units of 10,000 pixels.
void CheckPixel(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle);
// CheckExif ("「写真撮影日(Exif)」をチェックする"): the file time against the Exif shooting time.
void CheckExif(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle);
// CheckJACICCheck ("「信憑性チェック」をする"): the verdict of the authenticity component.
void CheckJACICCheck(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle);

// The finding of the shooting-date comparison of a photo file ("" when file time and Exif time agree); `path`
// must name an existing file.
QString ShotDateFinding(const QString& path);

// CheckPixelSize: the image's width and height lie within "minimum width;maximum width;minimum height;maximum
// height" (bounds included). An error (a missing file, a bound that is no number) is shown and counts as within.
bool CheckPixelSize(const QString& path, const QString& bounds);
// CheckFileSize: the file's size is at most `limitKB` kilobytes, for any size and limit. A missing file is shown
// and counts as within.
bool CheckFileSize(const QString& path, qint64 limitKB);

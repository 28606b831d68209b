#pragma once
// Where the entries of a digest stand: the line of each entry on the contents sheet with its page number, and the
// place of its text block and picture on the photo sheet (points from the sheet's top left corner). Four entries
// share a page, two side by side in each of two rows; a marked entry begins a new page unless it begins one anyway.
#include <QList>
#include <QString>

namespace DigestLayout {

// Positions on the photo sheet, in points.
inline constexpr double kFirstTop = 25;
inline constexpr double kRowStep = 378;
inline constexpr double kPageStep = 756;
inline constexpr double kLeftText = 0;
inline constexpr double kLeftPicture = 200;
inline constexpr double kRightText = 555;
inline constexpr double kRightPicture = 755;
// A picture of an entry that begins a new page.
inline constexpr double kNewPagePicture = 270;
// The text block's side and the box a picture is fitted into, in centimetres.
inline constexpr double kTextBoxCm = 6.5;
inline constexpr double kPictureWidthCm = 11;
inline constexpr double kPictureHeightCm = 9;
// The first sheet row of the contents lines (1-based).
inline constexpr int kFirstContentsRow = 6;

struct Place {
    int page = 1;        // the page number on the contents sheet (the photo page it stands on)
    int contentsRow = 0; // the contents sheet's row (1-based)
    bool left = true;    // a left entry
    double textLeft = 0; // the text block's left edge
    double pictureLeft = 0;
    double top = 0; // text block and picture
};

// The places of the entries in digest order; `newPage` holds each entry's new-page mark.
QList<Place> Places(const QList<bool>& newPage);

// The contents sheet's rows of page breaks (1-based rows that begin a printed page) for `entries` entries:
// rows 6-25, 29-44, 48-63 ... each on a page of its own.
QList<int> ContentsPageStarts(int entries);

// The dots between a contents text and its page number, followed by the page.
QString ContentsPageText(int page);

// A folder key as the digest grid shows it: every folder name in "「" and "」", joined by "-".
QString FolderPathText(const QString& folderKey);

} // namespace DigestLayout

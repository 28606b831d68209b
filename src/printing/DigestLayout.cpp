/*
 * Works out where each digest entry stands: its line and page number on the contents sheet, and
 * its text block and picture on the photo sheet. Places runs two counters side by side, one for
 * the contents pages and one for the photo sheet's positions, rows and entries on the page.
 * ContentsPageStarts repeats the contents line offsets so that its page breaks match the rows
 * Places gives.
 */
#include "printing/DigestLayout.h"

#include <QStringList>

namespace DigestLayout {

QList<Place> Places(const QList<bool>& newPage)
{
    QList<Place> places;
    // Contents: page, the entries on it, the line offset.
    int page = 1;
    int onPage = 0;
    int offset = 0;
    // Photo sheet: position counter, row counter, top, entries on the page.
    int p = 0;
    int r = 1;
    double y = kFirstTop;
    int q = 0;
    for (int n = 0; n < newPage.size(); ++n) {
        Place place;
        ++onPage;
        // A fifth entry always opens a page, so its new-page mark changes nothing.
        if (onPage == 5) {
            ++page;
            onPage = 1;
        } else if (newPage[n]) {
            ++page;
            onPage = 1;
        }
        place.page = page;
        place.contentsRow = kFirstContentsRow + offset;
        // The offset grows by 4 after 19, 38 and so on, leaving gaps. Rows run 6-25, then 29-44,
        // then 48-63.
        offset += offset > 1 && offset % 19 == 0 ? 4 : 1;

        ++p;
        ++q;
        place.left = p % 2 == 1;
        if (place.left && p != 1) {
            y += kRowStep;
            ++r;
        }
        double picture = place.left ? kLeftPicture : kRightPicture;
        // Skipped when q is 5, because the entry begins a page anyway.
        if (newPage[n] && q != 5) {
            place.left = true;
            picture = kNewPagePicture;
            // An odd r is a page's first row. Either branch lands on the next page's top row.
            if (r % 2 == 1) {
                y += kPageStep;
                r += 2;
            } else {
                y += kRowStep;
                r += 1;
            }
            // This makes the next entry's p even, so that entry goes on the right.
            if (p % 2 == 0)
                ++p;
            q = 1;
        }
        // q wraps so the fifth entry counts as the first of the next page.
        if (q == 5)
            q = 1;
        place.textLeft = place.left ? kLeftText : kRightText;
        place.pictureLeft = picture;
        place.top = y;
        places << place;
    }
    return places;
}

QList<int> ContentsPageStarts(int entries)
{
    QList<int> starts;
    int offset = 0;
    for (int n = 0; n < entries; ++n) {
        if (offset > 1 && offset % 19 == 0 && n + 1 < entries)
            starts << kFirstContentsRow + offset + 2; // two blank rows stand above the next page's first line
        offset += offset > 1 && offset % 19 == 0 ? 4 : 1;
    }
    return starts;
}

QString ContentsPageText(int page)
{
    return QStringLiteral("・・・・・・・・・・・・・・・・・・・・・・・・・・ ") + QString::number(page);
}

QString FolderPathText(const QString& folderKey)
{
    QStringList parts;
    // Empty parts are skipped. Example: "A\\B" gives 「A」-「B」.
    for (const QString& name : folderKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << QStringLiteral("「") + name + QStringLiteral("」");
    return parts.join(QLatin1Char('-'));
}

} // namespace DigestLayout

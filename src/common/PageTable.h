#pragma once
// A table printed onto the page model, the one table print of the program (the photo list, the album information
// sheet, the check results): an optional heading at the top of every page, a title line and an empty line, then the
// table. Columns have widths in twips; a row is as high as its tallest cell and goes to the next page when it does
// not fit above the bottom margin (less the room kept for a footer), where the header row is repeated. The header
// row and the leading header columns are shaded; chosen columns are right-aligned. Every cell is its own text: a TAB or a
// line break in a value stays in its cell (a line break starts a new line of the cell, a TAB shows as a blank), and
// a value wider than its column wraps inside it.
#include "common/PageDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct PageTable {
    // The line above the table, on its first page only.
    QString title;
    // The header row (repeated on every page; none when empty) and the rows; a row may hold fewer cells than there
    // are columns.
    QStringList header;
    QList<QStringList> rows;
    // Column widths in twips, one per column.
    QList<double> widths;
    // Columns (from 0) whose cells stand at the right edge of the cell.
    QList<int> rightAligned;
    // The leading columns shaded as the header row is (row numbers).
    int headerColumns = 0;
    // Draws what stands above the title and the table on every page (`index` from 0), from the top margin down, and
    // gives the height it took; none when empty.
    std::function<double(Page& page, int index)> pageHeading;
    // Room kept free above the bottom margin on every page (for a footer the caller draws there).
    double footerRoom = 0;
    PageFont font{QStringLiteral("ＭＳ Ｐゴシック"), 9};
    QColor headerShade = QColor(0xD4, 0xD0, 0xC8);
};

// Room between a cell's text and its lines, in twips.
inline constexpr double kTableCellPaddingX = 60;
inline constexpr double kTableCellPaddingY = 30;

// Appends the table to `document` from a new page on, within the document's margins. A table without rows and
// without a header row still makes its first page (heading and title).
void PrintPageTable(PageDocument& document, const PageTable& table);

// The page (from 0) each row of `heights` goes to: the first page has `firstRoom` twips for rows, every further page
// `pageRoom`. A row that does not fit goes to the next page unless it is the first row of its page (a row taller
// than a page stands alone and runs over the bottom).
QList<int> TableRowPages(const QList<double>& heights, double firstRoom, double pageRoom);

// The width of `text` in `font`, in twips (the text width the table prints measure with).
double PageTextWidth(const PageFont& font, const QString& text);

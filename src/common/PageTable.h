#pragma once
// A table printed onto the page model, the one table print of the program (the photo list, the album information
// sheet, the check results): a title line, an empty line, then the table. Columns have widths in twips; a row is as
// high as its tallest cell and goes to the next page when it does not fit above the bottom margin, where the header
// row is repeated. The header row is shaded; chosen columns are right-aligned. Every cell is its own text: a TAB or a
// line break in a value stays in its cell (a line break starts a new line of the cell, a TAB shows as a blank), and
// a value wider than its column wraps inside it.
#include "common/PageDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PageTable {
    // The line above the table, on its first page only.
    QString title;
    // The header row (repeated on every page) and the rows; a row may hold fewer cells than there are columns.
    QStringList header;
    QList<QStringList> rows;
    // Column widths in twips, one per column.
    QList<double> widths;
    // Columns (from 0) whose cells stand at the right edge of the cell.
    QList<int> rightAligned;
    PageFont font{QStringLiteral("ＭＳ Ｐゴシック"), 9};
    QColor headerShade = QColor(0xD4, 0xD0, 0xC8);
};

// Room between a cell's text and its lines, in twips.
inline constexpr double kTableCellPaddingX = 60;
inline constexpr double kTableCellPaddingY = 30;

// Appends the table to `document` from a new page on, within the document's margins.
void PrintPageTable(PageDocument& document, const PageTable& table);

// The width of `text` in `font`, in twips (the text width the table prints measure with).
double PageTextWidth(const PageFont& font, const QString& text);

// The lines a cell shows of `value` within `width` twips of text: split at CR LF, LF and CR, a TAB shown as a blank,
// each line wrapped at the character that would pass the width. An empty value gives one empty line.
QStringList PageCellLines(const PageFont& font, const QString& value, double width);

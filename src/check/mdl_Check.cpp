/*
 * Builds the printed check-result sheet. SSPrintSet collects a print setup whose header and footer
 * are print-markup strings made by CheckSheetHeader and CheckSheetFooter. CheckSheetGridOf copies
 * a CellGrid's captions, cells and widths into a plain CheckSheetGrid. BuildCheckSheet then lays
 * that grid out as a PageTable on a PageDocument, with column widths from CheckSheetWidths. The
 * footer's height is measured once and reserved on every page. The header and footer are parsed
 * again per page with its number and drawn by the table's pageHeading callback.
 */
#include "check/mdl_Check.h"

#include "attributes/CellGrid.h"
#include "check/PrintMarkup.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/PageTable.h"
#include "common/StringFunctions.h"

#include <QFontMetricsF>

#include <algorithm>
#include <memory>

namespace {

// The font the markup starts from (the footer has no size of its own).
PageFont markupBase()
{
    // Every header segment sets its own /fz size, so in practice only the footer is drawn at this
    // base size of 10.
    return PageFont{QStringLiteral("ＭＳ Ｐゴシック"), 10};
}

} // namespace

QString CheckSheetHeader(const QString& label, const QDate& today, const QString& templateName, int rows)
{
    // Each segment restates its /fz size and alignment code instead of inheriting the previous
    // segment's, so reordering or dropping one segment does not change how the others look.
    QString text =
        QStringLiteral("/fz\"16\"/c/fb1") + QStringLiteral("電子成果物 エラーチェック結果") + QStringLiteral("/n/n");
    // The date is built from plain numbers, so month and day have no leading zero. The blanks
    // before /n keep the right-aligned date off the right edge.
    text += QStringLiteral("/fz\"12\"/r") + label + QStringLiteral("日付：") + QString::number(today.year())
        + QLatin1Char('/') + QString::number(today.month()) + QLatin1Char('/') + QString::number(today.day())
        + QStringLiteral("       /n");
    text += QStringLiteral("/fz\"10\"/fu0/l") + QStringLiteral("【適用要領・基準】") + QStringLiteral("/n");
    text += QStringLiteral("/fz\"10\"/fu0/l") + QLatin1Char(' ') + templateName + QStringLiteral("/n");
    // `rows` is printed as given; the caller passes the count of data rows, which is the same
    // count CheckSheetWidths sizes the number column for.
    text += QStringLiteral("/fz\"12\"/fb1/fu0/n") + QStringLiteral("○エラー件数：") + QString::number(rows)
        + QStringLiteral("件") + QStringLiteral("/n");
    return text;
}

QString CheckSheetFooter(const QString& applicationTitle, const QString& version)
{
    // The product's own title already begins with the system's name: it is said once.
    const QString system = QStringLiteral("デジタル写真管理システム");
    // Worked cases: an empty or blank title gives the system name alone; "X" gives the system
    // name, a blank and "X"; a title already starting with the system name is used as it is, so
    // the name is not doubled.
    const QString title = applicationTitle.trimmed();
    QString name = system;
    if (title.startsWith(system))
        name = title;
    else if (!title.isEmpty())
        name += QLatin1Char(' ') + title;
    // The /p code is why BuildCheckSheet parses the footer again for each page with that page's
    // number rather than once.
    return name + QStringLiteral(" Ver ") + version + QStringLiteral("/r/p");
}

CheckPrintSetup SSPrintSet(bool headers, const QString& label, const QString& templateName, int rows)
{
    CheckPrintSetup setup;
    setup.headers = headers;
    // Today's date is taken when the setup is made, so a setup built earlier and printed later
    // keeps its own date.
    setup.header = CheckSheetHeader(label, Now().date(), templateName, rows);
    setup.footer = CheckSheetFooter(applicationTitle(), GetAppVersionText());
    return setup;
}

// Row 0 of the CellGrid is read as the captions and column 0 is never read; both loops run from 1
// up to and including MaxCols or MaxRows. Widths are kept for every column, including zero ones,
// so indexes stay aligned with the cells; BuildCheckSheet drops the zero-width columns later.
CheckSheetGrid CheckSheetGridOf(const CellGrid& grid)
{
    CheckSheetGrid sheet;
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        sheet.captions << grid.text(c, 0);
        sheet.widths << grid.ColWidth(c);
    }
    sheet.rows.reserve(grid.MaxRows());
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        QStringList row;
        for (int c = 1; c <= grid.MaxCols(); ++c)
            row << grid.text(c, r);
        sheet.rows << row;
    }
    return sheet;
}

PageFont CheckSheetFont()
{
    return PageFont{QStringLiteral("ＭＳ Ｐゴシック"), 9};
}

// Sizes the optional number column for the digits of the row count, with a minimum of 1 so an
// empty grid still measures "1". That width is taken out of `available` before the data columns
// are scaled, so only the data columns shrink. Example: available 10000 and data columns summing
// to 12500 are each scaled by 0.8. When the number column alone eats all the room (available ≤ 0),
// nothing is scaled. Columns of width ≤ 0 get no entry, so the result lines up with the printed
// columns.
QList<double> CheckSheetWidths(const CheckSheetGrid& grid, bool headers, double twipsPerUnit, double available)
{
    QList<double> widths;
    double numbers = 0;
    if (headers) {
        numbers = PageTextWidth(CheckSheetFont(), QString::number(std::max<qsizetype>(1, grid.rows.size())))
            + 2 * kTableCellPaddingX;
        available -= numbers;
    }
    double sum = 0;
    for (const double w : grid.widths) {
        if (w > 0) {
            widths << w * twipsPerUnit + 2 * kTableCellPaddingX;
            sum += widths.back();
        }
    }
    if (sum > available && available > 0) {
        for (double& w : widths)
            w *= available / sum;
    }
    // Prepended after scaling, so the row-number column keeps its measured width.
    if (headers)
        widths.prepend(numbers);
    return widths;
}

void BuildCheckSheet(PageDocument& document, const CheckPrintSetup& setup, const CheckSheetGrid& grid)
{
    // Clearing comes first, so pages from an earlier build never remain ahead of this sheet.
    document.clear();
    // Only upright paper is turned. Paper already wider than tall stays as it is, and a setup
    // without landscape never turns the paper.
    if (setup.landscape && document.paperSize.height() > document.paperSize.width())
        document.paperSize.transpose();
    document.margins = QMarginsF(setup.margin, setup.margin, setup.margin, setup.margin);
    const double left = document.margins.left();
    const double right = document.paperSize.width() - document.margins.right();
    const double bottom = document.paperSize.height() - document.margins.bottom();
    const PageFont base = markupBase();
    // The footer's height is the same on every page (only the page number changes).
    const double footerHeight = PrintMarkupHeight(ParsePrintMarkup(setup.footer, 1, base));

    PageTable table;
    table.font = CheckSheetFont();
    const QList<double> widths =
        CheckSheetWidths(grid, setup.headers, QFontMetricsF(table.font.font()).averageCharWidth(), right - left);
    table.widths = widths;
    QList<int> printed; // the grid's columns that are printed
    for (int c = 0; c < grid.widths.size(); ++c)
        if (grid.widths[c] > 0)
            printed << c;
    // `cells.value(c)` yields an empty string for a row shorter than the printed column index, so
    // ragged rows print blank cells instead of failing.
    const auto cellsOf = [&printed](const QStringList& cells) {
        QStringList out;
        for (int c : printed)
            out << cells.value(c);
        return out;
    };
    // With headers, column 0 is the right-aligned row number (1, 2, 3 …) under an empty caption.
    // Without headers, no caption row is set and only the data rows are printed.
    if (setup.headers) {
        table.headerColumns = 1;
        table.rightAligned = {0};
        table.header = QStringList{QString()} + cellsOf(grid.captions);
        table.rows.reserve(grid.rows.size());
        int number = 0;
        for (const QStringList& row : grid.rows)
            table.rows << (QStringList{QString::number(++number)} + cellsOf(row));
    } else {
        for (const QStringList& row : grid.rows)
            table.rows << cellsOf(row);
    }
    // The footer's room is reserved before paging, so rows move to the next page before they would
    // run into the footer.
    table.footerRoom = footerHeight;
    // The lambda captures locals and `setup` by reference, so PrintPageTable must call it before
    // BuildCheckSheet returns. `index` counts from 0 and the markup gets index + 1 as the page
    // number. The header's drawn height is returned so the table starts below it, and the footer
    // is drawn so that it ends at the bottom margin.
    table.pageHeading = [&](Page& page, int index) {
        const double height =
            DrawPrintMarkup(page, ParsePrintMarkup(setup.header, index + 1, base), left, right, document.margins.top());
        DrawPrintMarkup(page, ParsePrintMarkup(setup.footer, index + 1, base), left, right, bottom - footerHeight);
        return height;
    };
    PrintPageTable(document, table);
}

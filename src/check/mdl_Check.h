#pragma once
// The result sheet of the check: its print setup (SSPrintSet: landscape, 1000-twip margins, the job name, the header
// and footer texts, column and row headers only when the grid holds rows) and the sheet on the page model, the
// result grid printed as a table with its header above and its footer below the table on every page.
#include "common/PageDocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class CellGrid;

struct CheckPrintSetup {
    bool landscape = true;
    double margin = 1000; // twips, on every side
    // Column headers and row headers (the row numbers) are printed.
    bool headers = false;
    QString jobName = QStringLiteral("CheckSheet");
    // In print markup (check/PrintMarkup.h).
    QString header;
    QString footer;
};

// The header text: the sheet's title, `label` with `today` (year/month/day without leading zeros) at the right, the
// standard `templateName` and the count of `rows`.
QString CheckSheetHeader(const QString& label, const QDate& today, const QString& templateName, int rows);
// The footer text: the system's name with the application title (said once when the title begins with it, as the
// product's own title does) and version, the page number at the right.
QString CheckSheetFooter(const QString& applicationTitle, const QString& version);

// The setup of the sheet of a grid with `rows` data rows, dated today (Now()), with the branding's title and the
// program's version.
CheckPrintSetup SSPrintSet(bool headers, const QString& label, const QString& templateName, int rows);

// The result grid as the sheet prints it: the captions of columns 1 to the last, the data rows (cells of those
// columns) and the columns' widths in the grid's width unit (characters); a column of width 0 is not printed.
struct CheckSheetGrid {
    QStringList captions;
    QList<QStringList> rows;
    QList<double> widths;
};
CheckSheetGrid CheckSheetGridOf(const CellGrid& grid);

// The font of the sheet's table.
PageFont CheckSheetFont();

// Fills `document` (cleared; its paper taken as it is, turned to landscape when the setup asks for it and the paper
// stands upright) with the sheet: the margins of the setup, on every page the header from the top margin, the footer
// ending at the bottom margin and the table between them, rows going to the next page by their heights. The table
// has the row number column and the captions only with headers; the columns keep the proportions of the grid's
// widths, narrowed together when they are wider than the paper between the margins. Without rows one page with
// header and footer.
void BuildCheckSheet(PageDocument& document, const CheckPrintSetup& setup, const CheckSheetGrid& grid);

// The column widths in twips of the table: the row number column (with headers) for the widest number, then the
// grid's columns at `twipsPerUnit` each unit plus the cell padding, narrowed together to fit `available`.
QList<double> CheckSheetWidths(const CheckSheetGrid& grid, bool headers, double twipsPerUnit, double available);

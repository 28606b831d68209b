/*
 * PrintPageTable measures everything before it draws. TableFont splits each cell value into lines
 * that fit its column, TableWriter turns those lines into row heights, and TableRowPages assigns
 * each row a page from the heights alone. The drawing pass then walks the rows and opens a new
 * page, with its heading and the repeated header row, whenever the page index changes. TableWriter
 * keeps the current page and y position shared by newPage and drawRow, so newPage must run before
 * the first drawRow.
 */
#include "common/PageTable.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The measures of one font, made once per table.
class TableFont {
public:
    explicit TableFont(const PageFont& font) : m_font(font), m_metrics(font.font()) {}
    double width(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    double lineHeight() const { return m_metrics.height(); }
    const PageFont& font() const { return m_font; }

    QStringList lines(const QString& value, double width) const
    {
        static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
        QStringList out;
        for (QString line : value.split(breaks)) {
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            // A width of zero or less turns wrapping off, so a column no wider than its padding
            // keeps every line whole.
            if (width <= 0 || m_metrics.horizontalAdvance(line) <= width) {
                out << line;
                continue;
            }
            QString part;
            double used = 0;
            for (const QChar c : line) {
                const double w = m_metrics.horizontalAdvance(c);
                // The emptiness check puts at least one character on each wrapped line, so a
                // character wider than the column still stands alone. For example, at width 100
                // with 40-wide characters, "abc" becomes "ab" and "c".
                if (!part.isEmpty() && used + w > width) {
                    out << part;
                    part.clear();
                    used = 0;
                }
                part += c;
                used += w;
            }
            out << part;
        }
        return out;
    }

private:
    PageFont m_font;
    QFontMetricsF m_metrics;
};

struct TableWriter {
    PageDocument& document;
    const PageTable& table;
    const TableFont& font;
    Page* page = nullptr;
    double y = 0;

    double left() const { return document.margins.left(); }

    // A new page with its heading; y stands below the heading.
    void newPage()
    {
        const int index = document.pageCount();
        page = &document.newPage();
        y = document.margins.top();
        if (table.pageHeading)
            y += table.pageHeading(*page, index);
    }

    QList<QStringList> cellLines(const QStringList& cells) const
    {
        QList<QStringList> lines;
        for (int c = 0; c < table.widths.size(); ++c)
            lines << font.lines(cells.value(c), table.widths[c] - 2 * kTableCellPaddingX);
        return lines;
    }

    static double rowHeight(const QList<QStringList>& lines, double lineHeight)
    {
        // Starting at 1 gives a row of empty cells the height of one line.
        qsizetype most = 1;
        for (const QStringList& l : lines)
            most = std::max(most, l.size());
        return double(most) * lineHeight + 2 * kTableCellPaddingY;
    }

    void drawRow(const QList<QStringList>& lines, double height, const QColor& shade)
    {
        double x = left();
        for (int c = 0; c < table.widths.size(); ++c) {
            const double w = table.widths[c];
            const QColor fill = c < table.headerColumns ? table.headerShade : shade;
            page->ops.emplace_back(RectanglePageOp{QPointF(x, y), QPointF(x + w, y + height), fill});
            double ty = y + kTableCellPaddingY;
            for (const QString& line : lines[c]) {
                if (!line.isEmpty()) {
                    // Right-aligned text ends one padding short of the cell's right edge, measured
                    // line by line.
                    const double tx = table.rightAligned.contains(c) ? x + w - kTableCellPaddingX - font.width(line)
                                                                     : x + kTableCellPaddingX;
                    page->ops.emplace_back(TextPageOp{QPointF(tx, ty), line, font.font(), Qt::black});
                }
                // Empty lines still advance, so blank lines inside a value keep their place.
                ty += font.lineHeight();
            }
            x += w;
        }
        y += height;
    }
};

} // namespace

QList<int> TableRowPages(const QList<double>& heights, double firstRoom, double pageRoom)
{
    QList<int> pages;
    pages.reserve(heights.size());
    int page = 0;
    double room = firstRoom;
    bool rowOnPage = false;
    for (const double height : heights) {
        // A row opens a new page only if another row already stands on the current page. For
        // example, with firstRoom 100, pageRoom 200 and heights 60, 60, 250, the pages are 0, 1,
        // 2, and the last row runs 50 over.
        if (rowOnPage && height > room) {
            ++page;
            room = pageRoom;
            rowOnPage = false;
        }
        pages << page;
        room -= height;
        rowOnPage = true;
    }
    return pages;
}

void PrintPageTable(PageDocument& document, const PageTable& table)
{
    const TableFont font(table.font);
    TableWriter writer{document, table, font};
    const bool withHeader = !table.header.isEmpty();
    const QList<QStringList> headerLines = withHeader ? writer.cellLines(table.header) : QList<QStringList>();
    const double headerHeight = withHeader ? TableWriter::rowHeight(headerLines, font.lineHeight()) : 0;
    QList<QList<QStringList>> rowLines;
    QList<double> heights;
    rowLines.reserve(table.rows.size());
    heights.reserve(table.rows.size());
    for (const QStringList& row : table.rows) {
        rowLines << writer.cellLines(row);
        heights << TableWriter::rowHeight(rowLines.back(), font.lineHeight());
    }

    writer.newPage();
    // The heading's height is read from how far newPage moved y. Later pages are assumed to take
    // the same height.
    const double headingHeight = writer.y - document.margins.top();
    if (!table.title.isEmpty())
        writer.page->ops.emplace_back(TextPageOp{QPointF(writer.left(), writer.y), table.title, table.font, Qt::black});
    // Room for the title line and the empty line is kept even when the title is empty.
    writer.y += 2 * font.lineHeight(); // the title and the empty line
    // Every page has the same heading, header row and footer room.
    const double bottom = document.paperSize.height() - document.margins.bottom() - table.footerRoom;
    // The first page's room starts below the title. Later pages start below the heading, and both
    // leave room for the header row.
    const double firstRoom = bottom - writer.y - headerHeight;
    const double pageRoom = bottom - document.margins.top() - headingHeight - headerHeight;
    const QList<int> pages = TableRowPages(heights, firstRoom, pageRoom);

    if (withHeader)
        writer.drawRow(headerLines, headerHeight, table.headerShade);
    int page = 0;
    for (qsizetype r = 0; r < rowLines.size(); ++r) {
        // The page indexes only grow, so each change opens exactly one new page.
        if (pages[r] != page) {
            page = pages[r];
            writer.newPage();
            if (withHeader)
                writer.drawRow(headerLines, headerHeight, table.headerShade);
        }
        writer.drawRow(rowLines[r], heights[r], QColor());
    }
}

double PageTextWidth(const PageFont& font, const QString& text)
{
    return QFontMetricsF(font.font()).horizontalAdvance(text);
}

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
            if (width <= 0 || m_metrics.horizontalAdvance(line) <= width) {
                out << line;
                continue;
            }
            QString part;
            double used = 0;
            for (const QChar c : line) {
                const double w = m_metrics.horizontalAdvance(c);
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
    double bottom() const { return document.paperSize.height() - document.margins.bottom(); }

    void newPage()
    {
        page = &document.newPage();
        y = document.margins.top();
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
            page->ops.emplace_back(RectanglePageOp{QPointF(x, y), QPointF(x + w, y + height), shade});
            double ty = y + kTableCellPaddingY;
            for (const QString& line : lines[c]) {
                if (!line.isEmpty()) {
                    const double tx = table.rightAligned.contains(c) ? x + w - kTableCellPaddingX - font.width(line)
                                                                     : x + kTableCellPaddingX;
                    page->ops.emplace_back(TextPageOp{QPointF(tx, ty), line, font.font(), Qt::black});
                }
                ty += font.lineHeight();
            }
            x += w;
        }
        y += height;
    }
};

} // namespace

void PrintPageTable(PageDocument& document, const PageTable& table)
{
    const TableFont font(table.font);
    TableWriter writer{document, table, font};
    writer.newPage();
    if (!table.title.isEmpty())
        writer.page->ops.emplace_back(TextPageOp{QPointF(writer.left(), writer.y), table.title, table.font, Qt::black});
    writer.y += 2 * font.lineHeight(); // the title and the empty line

    const QList<QStringList> headerLines = writer.cellLines(table.header);
    const double headerHeight = TableWriter::rowHeight(headerLines, font.lineHeight());
    writer.drawRow(headerLines, headerHeight, table.headerShade);
    bool rowOnPage = false;
    for (const QStringList& row : table.rows) {
        const QList<QStringList> lines = writer.cellLines(row);
        const double height = TableWriter::rowHeight(lines, font.lineHeight());
        if (rowOnPage && writer.y + height > writer.bottom()) {
            writer.newPage();
            writer.drawRow(headerLines, headerHeight, table.headerShade);
            rowOnPage = false;
        }
        writer.drawRow(lines, height, QColor());
        rowOnPage = true;
    }
}

double PageTextWidth(const PageFont& font, const QString& text)
{
    return QFontMetricsF(font.font()).horizontalAdvance(text);
}

QStringList PageCellLines(const PageFont& font, const QString& value, double width)
{
    return TableFont(font).lines(value, width);
}

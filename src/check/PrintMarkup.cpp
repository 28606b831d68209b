/*
 * Parses header and footer markup into lines of font runs in three alignment slots, measures those
 * lines and adds text operations for them to a page. ParsePrintMarkup reads the markup once. It
 * carries the current font and slot across line ends and starts a new run at every setting change.
 * PrintMarkupHeight and DrawPrintMarkup both size lines through metricsOf, so the height
 * DrawPrintMarkup returns equals PrintMarkupHeight of the same lines.
 */
#include "check/PrintMarkup.h"

#include "common/PageTable.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

enum Part { Left = 0, Centre = 1, Right = 2 };

struct LineMetrics {
    double ascent = 0;
    double height = 0;
};

// The tallest run font sets both the line height and the largest ascent, which is the shared
// baseline offset. A line with no runs takes both values from the font in force at its end.
LineMetrics metricsOf(const PrintMarkupLine& line)
{
    LineMetrics m;
    bool any = false;
    for (const auto& part : line.parts) {
        for (const PrintMarkupRun& run : part) {
            const QFontMetricsF f(run.font.font());
            m.ascent = std::max(m.ascent, f.ascent());
            m.height = std::max(m.height, f.height());
            any = true;
        }
    }
    if (!any) {
        const QFontMetricsF f(line.endFont.font());
        m.ascent = f.ascent();
        m.height = f.height();
    }
    return m;
}

} // namespace

QList<PrintMarkupLine> ParsePrintMarkup(const QString& markup, int pageNumber, const PageFont& base)
{
    QList<PrintMarkupLine> lines;
    PrintMarkupLine line;
    PageFont font = base;
    Part part = Left;
    QString text;
    // flush must run before any font or slot change, so that earlier text keeps the settings it
    // was written with.
    const auto flush = [&] {
        if (!text.isEmpty())
            line.parts[part] << PrintMarkupRun{text, font};
        text.clear();
    };
    const qsizetype n = markup.size();
    for (qsizetype i = 0; i < n;) {
        const QStringView rest = QStringView(markup).mid(i);
        if (rest.startsWith(u"/fz\"")) {
            // Without a closing quote the tag is not taken, and its characters fall through as
            // plain text. An unreadable or non-positive size is consumed but leaves the size
            // unchanged.
            const qsizetype close = markup.indexOf(QLatin1Char('"'), i + 4);
            if (close > 0) {
                bool ok = false;
                const double size = markup.mid(i + 4, close - i - 4).toDouble(&ok);
                flush();
                if (ok && size > 0)
                    font.size = size;
                i = close + 1;
                continue;
            }
        } else if (rest.startsWith(u"/fb1") || rest.startsWith(u"/fb0")) {
            flush();
            font.bold = rest.at(3) == u'1';
            i += 4;
            continue;
        } else if (rest.startsWith(u"/fu1") || rest.startsWith(u"/fu0")) {
            i += 4;
            continue;
        } else if (rest.startsWith(u"/l") || rest.startsWith(u"/c") || rest.startsWith(u"/r")) {
            flush();
            part = rest.at(1) == u'l' ? Left : rest.at(1) == u'c' ? Centre : Right;
            i += 2;
            continue;
        } else if (rest.startsWith(u"/n")) {
            flush();
            line.endFont = font;
            lines << line;
            line = PrintMarkupLine();
            i += 2;
            continue;
        } else if (rest.startsWith(u"/p")) {
            // The page number joins the pending text without a flush, so it shares the run and
            // font of the text around it.
            text += QString::number(pageNumber);
            i += 2;
            continue;
        }
        text += markup.at(i);
        ++i;
    }
    flush();
    line.endFont = font;
    // A closing "/n" leaves an empty last line, which is dropped here. Empty lines before it are
    // kept and take their end font's height.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

double PrintMarkupHeight(const QList<PrintMarkupLine>& lines)
{
    double height = 0;
    for (const PrintMarkupLine& line : lines)
        height += metricsOf(line).height;
    return height;
}

double DrawPrintMarkup(Page& page, const QList<PrintMarkupLine>& lines, double left, double right, double top)
{
    double y = top;
    for (const PrintMarkupLine& line : lines) {
        const LineMetrics m = metricsOf(line);
        for (int p = Left; p <= Right; ++p) {
            double width = 0;
            for (const PrintMarkupRun& run : line.parts[p])
                width += PageTextWidth(run.font, run.text);
            // Example: left 0, right 1000 and a slot width of 200 give x 0, 400 or 800 for the
            // left, centre and right slots.
            double x = p == Left ? left : p == Centre ? (left + right - width) / 2 : right - width;
            for (const PrintMarkupRun& run : line.parts[p]) {
                const double ascent = QFontMetricsF(run.font.font()).ascent();
                // Each run is lowered by the line ascent minus its own ascent, so all runs share
                // the baseline at y plus the line ascent.
                page.ops.emplace_back(TextPageOp{QPointF(x, y + m.ascent - ascent), run.text, run.font, Qt::black});
                x += PageTextWidth(run.font, run.text);
            }
        }
        y += m.height;
    }
    return y - top;
}

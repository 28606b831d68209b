// The grid component with 10,000 rows of 40 columns, the size of a large photo folder in the attribute grid, shown
// in a window of 1200 by 800 pixels: filling the cells the way the photo list does (redraw off, row by row, then
// one redraw), scrolling through the rows page by page with every page painted, and copying the whole sheet to the
// clipboard and the copied-cells table. Aims: filling and copying each under 200 ms.
#include "BenchMain.h"
#include "attributes/CellGrid.h"
#include "attributes/CopiedCells.h"
#include "attributes/mdl_Spread.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 40;

// The texts of the rows, made once: attribute values of the lengths a photo list holds.
const QList<QStringList>& rowTexts()
{
    static const QList<QStringList> rows = [] {
        const QStringList words = {QStringLiteral("施工状況写真"), QStringLiteral("舗装工"), QStringLiteral("表層"),
                                   QStringLiteral("2024-05-17"), QStringLiteral("する"),
                                   QStringLiteral("県道12号 No.35+10 付近")};
        QList<QStringList> out;
        out.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            QStringList row;
            row.reserve(kCols);
            for (int c = 0; c < kCols; ++c)
                row << words[(r + c) % words.size()] + QString::number(r * kCols + c);
            out << row;
        }
        return out;
    }();
    return rows;
}

struct ShownGrid {
    ShownGrid()
    {
        grid.resize(1200, 800);
        grid.show();
        QApplication::processEvents();
    }
    // An empty sheet of the benchmark's width, laid out.
    void empty()
    {
        grid.setMaxRows(0);
        grid.setMaxCols(kCols);
        QApplication::processEvents();
    }
    void fill()
    {
        grid.setReDraw(false);
        grid.setMaxCols(kCols);
        grid.setMaxRows(kRows);
        const QList<QStringList>& rows = rowTexts();
        for (int r = 0; r < kRows; ++r)
            grid.cells()->setRowTexts(r + 1, 1, rows[r]);
        grid.setReDraw(true);
        // The view lays itself out on its next turn of the event loop; that belongs to the fill.
        QApplication::processEvents();
        grid.viewport()->repaint();
    }
    CellGrid grid;
};

void BM_FillGrid(benchmark::State& state)
{
    rowTexts();
    ShownGrid shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.empty();
        state.ResumeTiming();
        shown.fill();
    }
    state.counters["cells"] = double(kRows) * kCols;
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

// Cell by cell with redraw on, as a window that forgets to switch it off would fill.
void BM_FillGridCellByCellRedrawOn(benchmark::State& state)
{
    rowTexts();
    ShownGrid shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.empty();
        shown.grid.setMaxRows(kRows);
        QApplication::processEvents();
        state.ResumeTiming();
        const QList<QStringList>& rows = rowTexts();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                shown.grid.setText(c + 1, r + 1, rows[r][c]);
        shown.grid.viewport()->repaint();
    }
}
BENCHMARK(BM_FillGridCellByCellRedrawOn)->Unit(benchmark::kMillisecond)->Iterations(3);

// One page down with the page painted; reported per page.
void BM_ScrollPage(benchmark::State& state)
{
    ShownGrid shown;
    shown.fill();
    QScrollBar* bar = shown.grid.verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        shown.grid.viewport()->repaint();
    }
    state.counters["pages"] = double(bar->maximum()) / std::max(1, bar->pageStep());
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);

// From the top to the last row in one jump, painted.
void BM_ScrollToEnd(benchmark::State& state)
{
    ShownGrid shown;
    shown.fill();
    for (auto _ : state) {
        shown.grid.scrollToTop();
        shown.grid.viewport()->repaint();
        shown.grid.scrollToBottom();
        shown.grid.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond);

void BM_CopyWholeGrid(benchmark::State& state)
{
    ShownGrid shown;
    shown.fill();
    shown.grid.setSelBlock({-1, -1, -1, -1});
    qsizetype length = 0;
    for (auto _ : state) {
        CopySpreadToClipboard(shown.grid);
        state.PauseTiming();
        length = QApplication::clipboard()->text().size();
        if (CopiedCells().rowCount() != kRows || CopiedCells().columnCount() != kCols)
            state.SkipWithError("not everything was copied");
        state.ResumeTiming();
    }
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_CopyWholeGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}

/*
 * Implements the shared grid routines on top of CellGrid and its CellGridModel. Copy and paste
 * both start from ClipboardBlock, which widens a whole-row or whole-column selection to the data
 * area and drops the header row and column. Copy then fills the shared CopiedCells table through
 * CopyBlockCells and joins that table into clipboard text, so CopiedCells holds the last copied
 * block afterwards.
 */
#include "attributes/mdl_Spread.h"

#include "attributes/CellGrid.h"
#include "common/LoneSurrogates.h"
#include "common/MessageSeam.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include <cmath>

QString GetCellText(const CellGrid& grid, int col, int row)
{
    return grid.text(col, row);
}

// Columns are numbered from 1, so 0 can mean no match; of several equal headers the leftmost wins.
int GetColumnByHeader(const CellGrid& grid, const QString& header)
{
    const QString wanted = header.trimmed();
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        if (grid.text(c, 0).trimmed() == wanted)
            return c;
    }
    return 0;
}

void LockSpread(CellGrid& grid)
{
    CellGridModel* cells = grid.cells();
    cells->changeFormat({1, 1, cells->MaxCols(), cells->MaxRows()}, [](CellFormat& f) { f.locked = true; });
    cells->setProtect(true);
}

void SetCellToolTip(CellGrid& grid, float x, float y)
{
    int col = -1;
    int row = -1;
    QString tip;
    // The position is rounded to whole pixels; outside any cell the tip stays empty and is set all
    // the same.
    if (grid.cellAt(QPoint(int(std::lround(x)), int(std::lround(y))), &col, &row)) {
        const CellType type = grid.format(col, row).type;
        const bool inSheet = col >= 1 && row >= 1;
        if (!inSheet || (type != CellType::Picture && type != CellType::CheckBox)) {
            QString text = grid.text(col, row);
            const bool hasValue = !text.isEmpty();
            const QString note = grid.cells()->note(col, row);
            if (!note.isEmpty())
                text = note;
            // hasValue is taken from the cell text before the note replaces it, so a note on an
            // empty cell gives no tip, and a blank note hides the text of a filled cell.
            if (hasValue && !text.trimmed().isEmpty())
                tip = text;
        }
    }
    grid.setTextTip(tip);
}

void ActiveRowPoint(CellGrid& grid, int col, int row, bool mark)
{
    if (col == -1 || row == -1 || grid.verticalHeader()->isHidden())
        return;
    grid.cells()->setRowHeaderMark(0);
    if (mark)
        grid.cells()->setRowHeaderMark(row);
}

CellBlock ClipboardBlock(const CellGrid& grid)
{
    CellBlock b = grid.SelBlock();
    // -1 means the selection spans whole rows or columns: three whole rows selected get columns 1
    // to DataColCnt, and when DataColCnt is 0 the block ends up empty (col 1 > col2 0).
    if (b.row == -1 || b.row2 == -1) {
        b.row = 1;
        b.row2 = grid.DataRowCnt();
    }
    if (b.col == -1 || b.col2 == -1) {
        b.col = 1;
        b.col2 = grid.DataColCnt();
    }
    // Header cells are not copied.
    b.col = std::max(b.col, 1);
    b.row = std::max(b.row, 1);
    return b;
}

const CopiedCellTable& CopyBlockCells(const CellGrid& grid, const CellBlock& b)
{
    const int rows = b.row2 - b.row + 1;
    const int cols = b.col2 - b.col + 1;
    CopiedCellTable& copied = CopiedCells();
    // The shared table is resized and overwritten on each call, indexed from 1 relative to the
    // block: for a block starting at column 2, row 5, entry (1, 1) holds grid cell (2, 5).
    copied.resize(rows, cols);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            CopiedCell& cell = copied.at(r, c);
            cell.Row = b.row + r - 1;
            cell.Col = b.col + c - 1;
            cell.Text = grid.text(cell.Col, cell.Row);
        }
    }
    return copied;
}

void CopySpreadToClipboard(CellGrid& grid)
{
    if (grid.EditMode())
        return;
    const CellBlock b = ClipboardBlock(grid);
    if (b.col > b.col2 || b.row > b.row2)
        return;
    // Redraw is put back to the state it had before, not simply switched on.
    const bool redraw = grid.ReDraw();
    grid.setReDraw(false);
    const CopiedCellTable& copied = CopyBlockCells(grid, b);
    QString text;
    text.reserve(qsizetype(copied.rowCount()) * copied.columnCount() * 8);
    for (int r = 1; r <= copied.rowCount(); ++r) {
        for (int c = 1; c <= copied.columnCount(); ++c) {
            if (c > 1)
                text += QLatin1Char('\t');
            text += copied.at(r, c).Text;
        }
        // A 2×2 block a b / c d becomes a TAB b CR LF c TAB d, with no break after the last row.
        if (r < copied.rowCount())
            text += QStringLiteral("\r\n");
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    grid.setReDraw(redraw);
}

void PasteClipboardToSpread(CellGrid& grid)
{
    const CellBlock b = ClipboardBlock(grid);
    grid.setSelBlock(b);
    if (b.col < 1 || b.row < 1)
        return;
    // Half of a surrogate pair alone on the clipboard is no character: it is taken as U+FFFD and named.
    LoneSurrogates halves;
    const QString text = halves.take(QStringLiteral("貼り付けた文字列"), QApplication::clipboard()->text());
    if (!text.isEmpty())
        grid.pasteText(text);
    else if (grid.cells()->isWritable(b.col, b.row))
        grid.setText(b.col, b.row, QString());
    if (!halves.isEmpty())
        MsgBox(halves.text(), MB::OKOnly | MB::Exclamation);
}

#pragma once
// The routines every window with a grid shares: the text of a cell, a column by its header, locking a whole grid,
// the cell tool tip, the active-row mark in the row headers, and the block copy to and paste from the clipboard
// as TAB- and line-separated text. Besides the clipboard they touch nothing but the grid and CopiedCells.
#include "attributes/CellGridModel.h"
#include "attributes/CopiedCells.h"

#include <QString>

class CellGrid;

// The text of a cell (row 0: the column header); empty for an empty cell.
QString GetCellText(const CellGrid& grid, int col, int row);
// The first column, from 1 to the last, whose header text equals `header`, both trimmed of blanks; 0 when none.
int GetColumnByHeader(const CellGrid& grid, const QString& header);
// Makes every cell of the grid read-only: all cells locked, the sheet protected.
void LockSpread(CellGrid& grid);
// The grid's tool tip becomes the text of the cell at (x, y) of the grid: none over check-box and picture cells
// or over a cell that is empty or holds only blanks; a cell's note, when it has one, stands for its text.
void SetCellToolTip(CellGrid& grid, float x, float y);
// Clears the active-row mark of every row and, with `mark`, marks `row`. Nothing happens when the column or the
// row is -1 (the focus left the grid) or when the grid shows no row headers.
void ActiveRowPoint(CellGrid& grid, int col, int row, bool mark);
// Fills CopiedCells with the cells of block `b` (rows and columns from its first to its last, none empty): each
// entry's grid row, grid column and text. The table it returns is CopiedCells.
const CopiedCellTable& CopyBlockCells(const CellGrid& grid, const CellBlock& b);
// Copies the selected block (ClipboardBlock) to the clipboard and to CopiedCells: the cells of a row joined by
// TAB, rows joined by CR LF, nothing after the last. Nothing happens while a cell editor is open or when the
// block is empty.
void CopySpreadToClipboard(CellGrid& grid);
// Selects ClipboardBlock and pastes the clipboard's text into it by the grid's own paste; an empty clipboard
// empties the block's top-left cell only.
void PasteClipboardToSpread(CellGrid& grid);

// The block a copy or paste works on: the selected block, where whole rows reach from column 1 to the last column
// holding data and whole columns from row 1 to the last row holding data. `col` > `col2` or `row` > `row2` when
// it is empty.
CellBlock ClipboardBlock(const CellGrid& grid);

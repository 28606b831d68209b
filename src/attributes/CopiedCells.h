#pragma once
// The last block of cells copied from a grid, shared by every grid of the program: the block copy of the grid
// routines and the photo list's own attribute copy fill it, the photo list's attribute paste reads it. Each copy
// erases it first.
#include <QList>
#include <QString>

// One copied cell: where it stood in its grid and its text at the time of the copy.
struct CopiedCell {
    qint32 Row = 0;
    qint32 Col = 0;
    QString Text;
};

// A table of copied cells indexed by block row and block column, both from 1.
class CopiedCellTable {
public:
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    bool isEmpty() const { return m_cells.isEmpty(); }
    // Erases every entry.
    void clear();
    // Erases every entry and makes room for `rows` by `cols` empty ones.
    void resize(int rows, int cols);
    // The entry of block row `row` and block column `col` (both from 1, within the size).
    CopiedCell& at(int row, int col) { return m_cells[index(row, col)]; }
    const CopiedCell& at(int row, int col) const { return m_cells[index(row, col)]; }

private:
    qsizetype index(int row, int col) const;

    int m_rows = 0;
    int m_cols = 0;
    QList<CopiedCell> m_cells;
};

// The one table of the program.
CopiedCellTable& CopiedCells();

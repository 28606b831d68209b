/*
 * Holds the shared block of copied cells as one flat list, row after row; the single table is made
 * on first use and lives until the program ends.
 */
#include "attributes/CopiedCells.h"

#include <QtGlobal>

void CopiedCellTable::clear()
{
    m_rows = 0;
    m_cols = 0;
    m_cells.clear();
}

void CopiedCellTable::resize(int rows, int cols)
{
    clear();
    if (rows <= 0 || cols <= 0)
        return;
    m_rows = rows;
    m_cols = cols;
    m_cells.resize(qsizetype(rows) * cols);
}

qsizetype CopiedCellTable::index(int row, int col) const
{
    Q_ASSERT(row >= 1 && row <= m_rows && col >= 1 && col <= m_cols);
    // Row-major position: in a table 3 columns wide, row 2 column 1 is entry (2 - 1) * 3 + 0 = 3.
    return qsizetype(row - 1) * m_cols + (col - 1);
}

CopiedCellTable& CopiedCells()
{
    static CopiedCellTable table;
    return table;
}

#pragma once
// The rules of the replacement settings window (frm_StrConv) on its two-column grid, "変換前" (the source) and
// "変換後" (the target): the table shown in the grid, the input check and the table taken back from the grid.
#include "check/CheckState.h"

#include <QList>

class CellGridModel;

// The grid's rows: the table and room for new pairs.
int StrConvGridRows(int pairs);
// SetStrConvData: the grid gets the two headers and the table, element i in row i + 1, the rest emptied.
void SetStrConvData(const QList<StrConvPair>& table, CellGridModel& grid);
// Fn_InputCheck: true when every row has both texts or neither (blanks trimmed). Otherwise false with the first
// faulty row and the column of its empty cell (1: a target without source, 2: a source without target).
bool Fn_InputCheck(const CellGridModel& grid, int* col, int* row);
// SetArrayStrConvData: the table of the grid: every row with a source (blanks trimmed) at index row - 1 with its
// texts as they stand; rows without a source between filled rows give empty pairs, rows after the last filled row
// nothing.
QList<StrConvPair> SetArrayStrConvData(const CellGridModel& grid);

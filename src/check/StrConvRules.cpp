/*
 * Moves a two-column replacement table between a list of pairs and a grid. Row 0 of the grid holds
 * the headers and rows from 1 hold the pairs. It also checks that each row is filled in both
 * columns or in neither.
 */
#include "check/StrConvRules.h"

#include "attributes/CellGridModel.h"
#include "common/StringFunctions.h"

namespace {
constexpr int kSourceCol = 1;
constexpr int kTargetCol = 2;
constexpr int kFreeRows = 50;
constexpr int kMinimumRows = 100;
} // namespace

int StrConvGridRows(int pairs)
{
    // Example: 30 pairs give 100 rows, and 70 pairs give 120.
    return qMax(kMinimumRows, pairs + kFreeRows);
}

void SetStrConvData(const QList<StrConvPair>& table, CellGridModel& grid)
{
    grid.setMaxCols(2);
    grid.setText(kSourceCol, 0, QStringLiteral("変換前"));
    grid.setText(kTargetCol, 0, QStringLiteral("変換後"));
    grid.setMaxRows(0);
    grid.setMaxRows(StrConvGridRows(int(table.size())));
    for (int i = 0; i < table.size(); ++i)
        grid.setRowTexts(i + 1, kSourceCol, {table.at(i).From, table.at(i).To});
}

bool Fn_InputCheck(const CellGridModel& grid, int* col, int* row)
{
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        const bool hasSource = !TrimSpaces(grid.text(kSourceCol, r)).isEmpty();
        const bool hasTarget = !TrimSpaces(grid.text(kTargetCol, r)).isEmpty();
        if (hasSource == hasTarget)
            continue;
        // Either pointer may be null. col names the empty cell, so a source without a target gives
        // 2.
        if (col)
            *col = hasSource ? kTargetCol : kSourceCol;
        if (row)
            *row = r;
        return false;
    }
    return true;
}

QList<StrConvPair> SetArrayStrConvData(const CellGridModel& grid)
{
    QList<StrConvPair> table;
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        const QString source = grid.text(kSourceCol, r);
        if (TrimSpaces(source).isEmpty())
            continue;
        // Padding to r - 1 first keeps each pair at its row's index. For example, filled rows 1
        // and 4 give row 1's pair, two empty pairs, then row 4's pair.
        table.resize(r - 1);
        table.append(StrConvPair{source, grid.text(kTargetCol, r)});
    }
    return table;
}

#pragma once
// The rules of editing in the photo list's grid that need no screen: the texts an auto-fill writes, what the pointer
// does over a cell (drag the selected photos, drag the fill handle, or neither), where a move of selected rows by an
// amount puts them, and which rows a sort of the selection may take.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// ---- Auto-fill ----------------------------------------------------------------------------------------------

// The texts of the `count` cells below a cell holding `text`: copies of it, or, with `countUp` and a text ending in
// digits, the text before the digits followed by the number of the digits plus 1, 2, ... written at least as wide
// as the digits were, zero-padded ("abc009" gives "abc010", "abc011" ...; "x09" gives "x10", "x11").
QStringList AutoFillTexts(const QString& text, int count, bool countUp);

// ---- Pointer modes ------------------------------------------------------------------------------------------

enum class GridPointerMode {
    Normal, // the grid's own behaviour
    Drag,   // a left press may start a drag of the selected photo rows
    Fill,   // a left press takes the fill handle: the block dragged out below is auto-filled on release
};
// How close to the right and bottom edges of the active cell the fill handle is (twips).
constexpr int kFillHandleTwips = 150;
// The cell under the pointer as the mode rule sees it.
struct PointerCell {
    int col = 0;
    bool active = false;          // it is the active cell
    bool inSelectedBlock = false; // it lies in a selection of more than one cell
    int twipsFromRight = 0;       // distance to the active cell's right edge
    int twipsFromBottom = 0;      // and to its bottom edge
};
// The fill handle (the active cell's lower right corner, column 2 on) first, then the selected block and the active
// cell of column 1 (drag), else normal.
GridPointerMode PointerModeAt(const PointerCell& cell);

// ---- Moving rows --------------------------------------------------------------------------------------------

enum class MoveDirection { Up = 1, Down = 2 };

// Where a move of rows puts them.
struct RowMovePlan {
    // The rows afterwards: entry i is the row (before the move) now shown at row i + 1.
    QList<int> order;
    // The row at which each selected photo row stands afterwards, in ascending order (moved or not).
    QList<int> selectedRows;
    // The row the last moved row went to; 0 when nothing moved.
    int lastMovedRow = 0;
    bool moved() const { return lastMovedRow > 0; }
};
// The move of the selected rows by `amount` among rows 1 to photoRows.size() (true for a photo row). Each selected
// photo row moves on its own by the whole amount, one after the other (upwards from the top, downwards from the
// bottom), but never beyond the run of photo rows it stands in: up it stops on the first photo row under the
// sub-folder rows, down on the last photo row before a sub-folder row. A move up stops altogether at a row that
// already stands on the first photo row; a move down at a row on the last row or with a sub-folder row below it.
// Rows that are not photo rows never move.
RowMovePlan PlanRowMove(const QList<bool>& photoRows, QList<int> selectedRows, MoveDirection direction, int amount);

// ---- Sorting the selection ----------------------------------------------------------------------------------

// The rows a sort of the selection takes (getSelectedForSort): the rows must follow one another (each one more than
// the one before); then the file names of those rows that have one (`fileName` of a row; sub-folder rows have
// none), in row order. Nothing when the rows do not follow one another.
std::optional<QStringList> SelectedForSort(const QList<int>& rows, const std::function<QString(int)>& fileName);

/*
 * Grid edit rules without widgets: the texts of a fill drag, the pointer mode over a cell, the new
 * row order of a keyboard row move and the file names behind a sort selection. Rows are 1-based
 * throughout. A row move is planned as a permutation of the original row numbers, and the moved
 * selection is reported at its new positions.
 */
#include "photolist/PhotoListEditRules.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A run of decimal digits plus a small number, in decimal digits, at least as wide as the run (zero-padded).
QString addTo(const QString& digits, int add)
{
    QString out = digits;
    int carry = add;
    for (qsizetype i = out.size() - 1; i >= 0 && carry > 0; --i) {
        const int sum = out.at(i).digitValue() + carry;
        out[i] = QChar(QLatin1Char('0').unicode() + sum % 10);
        carry = sum / 10;
    }
    if (carry > 0)
        out.prepend(QString::number(carry));
    return out;
}

// The first row of the run of photo rows that `pos` (1-based, a photo row) stands in, or the last one.
int runStart(const QList<int>& order, const QList<bool>& photoRows, int pos)
{
    while (pos > 1 && photoRows.at(order.at(pos - 2) - 1))
        --pos;
    return pos;
}

int runEnd(const QList<int>& order, const QList<bool>& photoRows, int pos)
{
    while (pos < order.size() && photoRows.at(order.at(pos) - 1))
        ++pos;
    return pos;
}

} // namespace

// Only the trailing digit run counts: "No.9" with count 2 and countUp gives "No.10", "No.11"; a
// text without trailing digits, or countUp off, is repeated as it is; a count of 0 or less gives
// an empty list.
QStringList AutoFillTexts(const QString& text, int count, bool countUp)
{
    qsizetype start = text.size();
    while (start > 0 && isDigit(text.at(start - 1)))
        --start;
    const QString head = text.left(start);
    const QString digits = text.mid(start);
    QStringList texts;
    texts.reserve(std::max(count, 0));
    for (int j = 1; j <= count; ++j)
        texts << (countUp && !digits.isEmpty() ? head + addTo(digits, j) : text);
    return texts;
}

GridPointerMode PointerModeAt(const PointerCell& cell)
{
    // The fill handle is tested first, so it wins even inside a selected block; column 1 never
    // fills.
    if (cell.active && cell.col >= 2 && cell.twipsFromRight <= kFillHandleTwips
        && cell.twipsFromBottom <= kFillHandleTwips)
        return GridPointerMode::Fill;
    if (cell.inSelectedBlock)
        return GridPointerMode::Drag;
    if (cell.active && cell.col == 1)
        return GridPointerMode::Drag;
    return GridPointerMode::Normal;
}

RowMovePlan PlanRowMove(const QList<bool>& photoRows, QList<int> selectedRows, MoveDirection direction, int amount)
{
    const int rowCount = int(photoRows.size());
    RowMovePlan plan;
    plan.order.reserve(rowCount);
    for (int r = 1; r <= rowCount; ++r)
        plan.order << r;
    // Rows out of range, non-photo rows and duplicates are dropped; moving up walks top-down,
    // moving down bottom-up, so a moved row never passes one still to move.
    selectedRows.removeIf([&](int r) { return r < 1 || r > rowCount || !photoRows.at(r - 1); });
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    const bool up = direction == MoveDirection::Up;
    if (!up)
        std::reverse(selectedRows.begin(), selectedRows.end());
    amount = std::max(amount, 0);
    for (const int r : std::as_const(selectedRows)) {
        // Rows before this one in the walk moved on the other side of it: it still stands at r.
        if (up) {
            const int first = runStart(plan.order, photoRows, r);
            // A row already at the top of its run stops the whole walk: no later selected row
            // moves either.
            if (r == first)
                break;
            // Example: r 5, amount 3, run starting at 4 gives target 4.
            const int target = std::max(r - amount, first);
            plan.order.move(r - 1, target - 1);
            plan.lastMovedRow = target;
        } else {
            // The last row, or a row whose next row is no photo row, cannot go down; the walk ends
            // there.
            if (r == rowCount || !photoRows.at(plan.order.at(r) - 1))
                break;
            const int last = runEnd(plan.order, photoRows, r);
            const int target = std::min(r + amount, last);
            plan.order.move(r - 1, target - 1);
            plan.lastMovedRow = target;
        }
    }
    // where maps each original row number to its new position, so the selection follows the moved
    // rows.
    QList<int> where(rowCount + 1, 0);
    for (int i = 0; i < rowCount; ++i)
        where[plan.order.at(i)] = i + 1;
    for (const int r : std::as_const(selectedRows))
        plan.selectedRows << where.at(r);
    std::sort(plan.selectedRows.begin(), plan.selectedRows.end());
    return plan;
}

// The rows must be consecutive in the order given, each one more than the one before; any gap
// gives nothing. Rows with an empty file name are left out, and no rows give an empty list.
std::optional<QStringList> SelectedForSort(const QList<int>& rows, const std::function<QString(int)>& fileName)
{
    QStringList names;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows.at(i) != rows.at(i - 1) + 1)
            return std::nullopt;
        const QString name = fileName(rows.at(i));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

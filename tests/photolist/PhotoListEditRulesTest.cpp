// The editing rules of the photo list's grid without a screen: auto-fill texts, pointer modes, where a move puts
// the selected rows and which rows a sort of the selection takes.
#include "photolist/PhotoListEditRules.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Auto-fill

struct FillCase {
    const char* text;
    int count;
    bool countUp;
    QStringList expected;
};

class AutoFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(AutoFill, Texts)
{
    const FillCase& c = GetParam();
    EXPECT_EQ(AutoFillTexts(QString::fromUtf8(c.text), c.count, c.countUp), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoFill,
                         ::testing::Values(FillCase{"abc009", 3, true, {"abc010", "abc011", "abc012"}},
                                           FillCase{"x1", 2, true, {"x2", "x3"}},
                                           // The number is written at least as wide as the digits were.
                                           FillCase{"x09", 2, true, {"x10", "x11"}}, FillCase{"x99", 1, true, {"x100"}},
                                           FillCase{"abc009", 3, false, {"abc009", "abc009", "abc009"}},
                                           FillCase{"工区", 2, true, {"工区", "工区"}},
                                           FillCase{"工区", 2, false, {"工区", "工区"}},
                                           FillCase{"7", 2, true, {"8", "9"}},
                                           // Digits beyond any integer type still count.
                                           FillCase{"n99999999999999999999", 1, true, {"n100000000000000000000"}},
                                           FillCase{"", 2, true, {"", ""}}, FillCase{"a1", 0, true, {}}));

// ---------------------------------------------------------------------------------------------------------------
// Pointer modes

TEST(GridPointer, FillHandleFirstThenTheSelectionThenTheFirstColumn)
{
    PointerCell corner;
    corner.col = 5;
    corner.active = true;
    corner.inSelectedBlock = true;
    corner.twipsFromRight = 100;
    corner.twipsFromBottom = 150;
    EXPECT_EQ(PointerModeAt(corner), GridPointerMode::Fill);
    PointerCell inside = corner;
    inside.twipsFromBottom = 300;
    EXPECT_EQ(PointerModeAt(inside), GridPointerMode::Drag); // within the selected block
    inside.inSelectedBlock = false;
    EXPECT_EQ(PointerModeAt(inside), GridPointerMode::Normal);
    PointerCell first = corner;
    first.col = 1; // no fill handle in the picture column: the row is dragged
    EXPECT_EQ(PointerModeAt(first), GridPointerMode::Drag);
    first.active = false;
    first.inSelectedBlock = false;
    EXPECT_EQ(PointerModeAt(first), GridPointerMode::Normal);
}

// ---------------------------------------------------------------------------------------------------------------
// Moves

// Rows of a layout: "F" a sub-folder row, "P" a photo row.
QList<bool> layout(const char* kinds)
{
    QList<bool> rows;
    for (const char* k = kinds; *k; ++k)
        rows << (*k == 'P');
    return rows;
}

struct MoveCase {
    const char* name;
    const char* kinds;
    QList<int> selected;
    MoveDirection direction;
    int amount;
    QList<int> order;        // old rows in their new places
    QList<int> selectedRows; // where the selected photo rows stand
    int lastMoved;
};

class RowMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(RowMoves, Plan)
{
    const MoveCase& c = GetParam();
    const RowMovePlan plan = PlanRowMove(layout(c.kinds), c.selected, c.direction, c.amount);
    EXPECT_EQ(plan.order, c.order);
    EXPECT_EQ(plan.selectedRows, c.selectedRows);
    EXPECT_EQ(plan.lastMovedRow, c.lastMoved);
    EXPECT_EQ(plan.moved(), c.lastMoved > 0);
}

const MoveDirection Up = MoveDirection::Up;
const MoveDirection Down = MoveDirection::Down;

INSTANTIATE_TEST_SUITE_P(
    Cases, RowMoves,
    ::testing::Values(MoveCase{"FirstPhotoUp", "FFPPPP", {3}, Up, 1, {1, 2, 3, 4, 5, 6}, {3}, 0},
                      MoveCase{"LastRowDown", "FFPPPP", {6}, Down, 1, {1, 2, 3, 4, 5, 6}, {6}, 0},
                      MoveCase{"UpByOne", "FFPPPP", {5}, Up, 1, {1, 2, 3, 5, 4, 6}, {4}, 4},
                      // Further than the distance: on the first photo row, never above a sub-folder row.
                      MoveCase{"UpBeyondTheTop", "FFPPPP", {5}, Up, 10, {1, 2, 5, 3, 4, 6}, {3}, 3},
                      MoveCase{"DownBeyondTheBottom", "FFPPPP", {4}, Down, 10, {1, 2, 3, 5, 6, 4}, {6}, 6},
                      // Down stops at a sub-folder row below.
                      MoveCase{"DownStopsAtASubFolderRow", "PPPFP", {1}, Down, 5, {2, 3, 1, 4, 5}, {3}, 3},
                      MoveCase{"DownWithASubFolderRowBelow", "PPFP", {2}, Down, 1, {1, 2, 3, 4}, {2}, 0},
                      MoveCase{"UpStopsUnderASubFolderRow", "PFPPP", {5}, Up, 9, {1, 2, 5, 3, 4}, {3}, 3},
                      // Each row moves by the whole amount on its own, one after the other.
                      MoveCase{"TwoRowsUp", "FFPPPPP", {5, 6}, Up, 1, {1, 2, 3, 5, 6, 4, 7}, {4, 5}, 5},
                      MoveCase{"TwoRowsDown", "FFPPPPP", {4, 5}, Down, 1, {1, 2, 3, 6, 4, 5, 7}, {5, 6}, 5},
                      // Against the limit the moved rows close up and change places.
                      MoveCase{"TwoRowsUpAgainstTheTop", "FFPPPPP", {5, 6}, Up, 5, {1, 2, 6, 5, 3, 4, 7}, {3, 4}, 3},
                      // A row already on the first photo row ends the whole move up.
                      MoveCase{"SelectionFromTheTop", "FFPPPP", {3, 4}, Up, 1, {1, 2, 3, 4, 5, 6}, {3, 4}, 0},
                      // Sub-folder rows in the selection never move.
                      MoveCase{"SubFolderRowsStay", "FFPPPP", {2, 4}, Down, 1, {1, 2, 3, 5, 4, 6}, {5}, 5},
                      MoveCase{"OnlySubFolderRows", "FFPPPP", {1, 2}, Down, 1, {1, 2, 3, 4, 5, 6}, {}, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Rows for the sort dialog

TEST(SortSelection, RowsMustFollowOneAnother)
{
    const auto name = [](int row) { return row <= 1 ? QString() : QStringLiteral("P%1.JPG").arg(row); };
    EXPECT_FALSE(SelectedForSort({2, 3, 5}, name).has_value());
    EXPECT_FALSE(SelectedForSort({3, 2}, name).has_value());
    EXPECT_EQ(SelectedForSort({2, 3, 4}, name), QStringList({"P2.JPG", "P3.JPG", "P4.JPG"}));
    // Sub-folder rows have no file name.
    EXPECT_EQ(SelectedForSort({1}, name), QStringList());
    EXPECT_EQ(SelectedForSort({}, name), QStringList());
}

} // namespace

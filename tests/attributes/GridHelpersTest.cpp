// The routines every grid window shares: block copy and paste through the clipboard and CopiedCells, the column
// lookup by header, the cell tool tip, the active-row mark and locking a whole grid.
#include "GridFixture.h"

#include "attributes/mdl_Spread.h"
#include "common/MessageSeam.h"

#include <QLineEdit>

namespace {

const QList<QStringList> kSheet = {
    {"a1", "b1", "c1", "d1"},
    {"a2", "b2", "c2", "d2"},
    {"a3", "b3", "c3", "d3"},
};

QStringList copiedTexts()
{
    QStringList out;
    const CopiedCellTable& t = CopiedCells();
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= t.columnCount(); ++c)
            out << t.at(r, c).Text;
    return out;
}

using HelpersTest = GridFixture;

// ---------------------------------------------------------------------------------------------------------------
// Copy and paste

TEST_F(HelpersTest, ABlockOfTwoRowsAndThreeColumnsCopiesAsOneTable)
{
    fill(5, kSheet, 2);
    grid->setSelBlock({2, 2, 4, 3});
    CopySpreadToClipboard(*grid);
    EXPECT_EQ(clipboardText(), "b2\tc2\td2\r\nb3\tc3\td3");
    const CopiedCellTable& t = CopiedCells();
    ASSERT_EQ(t.rowCount(), 2);
    ASSERT_EQ(t.columnCount(), 3);
    EXPECT_EQ(copiedTexts(), (QStringList{"b2", "c2", "d2", "b3", "c3", "d3"}));
    // Each entry knows where it stood in the grid.
    EXPECT_EQ(t.at(1, 1).Row, 2);
    EXPECT_EQ(t.at(1, 1).Col, 2);
    EXPECT_EQ(t.at(2, 3).Row, 3);
    EXPECT_EQ(t.at(2, 3).Col, 4);
}

// Whole rows reach to the last used column and whole columns to the last used row, however large the sheet; the
// block is the same whether the user clicked the headers or a window selected it.
struct WholeCase {
    const char* name;
    CellBlock block;
    bool byHeader;
    const char* text;
};

class WholeBlocks : public GridFixture, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeBlocks, CopyTheUsedPartOnly)
{
    fill(6, kSheet, 3);
    const WholeCase& c = GetParam();
    if (!c.byHeader) {
        grid->setSelBlock(c.block);
    } else if (c.block.col == -1) {
        clickRowHeader(c.block.row);
    } else {
        clickColumnHeader(c.block.col);
    }
    const CellBlock reported = grid->SelBlock();
    EXPECT_EQ(reported.col == -1, c.block.col == -1);
    EXPECT_EQ(reported.row == -1, c.block.row == -1);
    CopySpreadToClipboard(*grid);
    EXPECT_EQ(clipboardText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Grid, WholeBlocks,
                         ::testing::Values(WholeCase{"RowsSelected", {-1, 2, -1, 3}, false, "a2\tb2\tc2\td2\r\na3\tb3\tc3\td3"},
                                           WholeCase{"RowHeaderClicked", {-1, 2, -1, 2}, true, "a2\tb2\tc2\td2"},
                                           WholeCase{"ColumnsSelected", {2, -1, 3, -1}, false, "b1\tc1\r\nb2\tc2\r\nb3\tc3"},
                                           WholeCase{"ColumnHeaderClicked", {3, -1, 3, -1}, true, "c1\r\nc2\r\nc3"},
                                           WholeCase{"Everything", {-1, -1, -1, -1}, false,
                                                     "a1\tb1\tc1\td1\r\na2\tb2\tc2\td2\r\na3\tb3\tc3\td3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpersTest, CtrlCWhileACellEditorIsOpenLeavesTheClipboardAndTheCopiedCellsAlone)
{
    fill(4, kSheet);
    grid->setSelBlock({1, 1, 2, 1});
    CopySpreadToClipboard(*grid);
    ASSERT_EQ(CopiedCells().columnCount(), 2);
    QApplication::clipboard()->setText("mine");

    grid->setActiveCell(3, 3);
    grid->setFocus();
    grid->setEditMode(true);
    ASSERT_TRUE(grid->EditMode());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->deselect();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    // The routine itself refuses as well.
    CopySpreadToClipboard(*grid);
    EXPECT_EQ(clipboardText(), "mine");
    EXPECT_EQ(CopiedCells().columnCount(), 2);
    EXPECT_EQ(copiedTexts(), (QStringList{"a1", "b1"}));
}

TEST_F(HelpersTest, CtrlCWithoutAnEditorCopiesTheBlockAndCtrlVPastesOnlyWhereTheWindowLetsIt)
{
    fill(4, kSheet);
    grid->setFocus();
    grid->setActiveCell(1, 1);
    grid->setSelBlock({1, 1, 2, 2});
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), "a1\tb1\r\na2\tb2");

    grid->setActiveCell(3, 3);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->text(3, 3), "c3"); // pasting is off at the start
    grid->setPasteKey(true);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->text(3, 3), "a1");
    EXPECT_EQ(grid->text(4, 3), "b1");
    EXPECT_EQ(grid->text(3, 2), "c2");

    // A window that copies by itself switches the key off: nothing is copied.
    grid->setCopyKey(false);
    QApplication::clipboard()->setText("kept");
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), "kept");
}

TEST_F(HelpersTest, PastingAnEmptyClipboardClearsOnlyTheTopLeftCell)
{
    fill(4, kSheet);
    QApplication::clipboard()->clear();
    grid->setSelBlock({2, 1, 3, 2});
    PasteClipboardToSpread(*grid);
    EXPECT_EQ(grid->text(2, 1), "");
    EXPECT_EQ(grid->text(3, 1), "c1");
    EXPECT_EQ(grid->text(2, 2), "b2");
    EXPECT_EQ(grid->text(3, 2), "c2");
}

TEST_F(HelpersTest, PasteWritesTheTableFromTheBlocksCornerIntoCellsThatTakeInput)
{
    fill(4, kSheet);
    grid->cells()->setLocked(3, 2, true);
    grid->cells()->setCellType(4, -1, CellType::StaticText);
    QApplication::clipboard()->setText("x\ty\tz\r\n\"two\r\nlines\"\tq\r\n");
    grid->setSelBlock({2, 1, 2, 1});
    QSignalSpy pasted(grid, &CellGrid::pasted);
    PasteClipboardToSpread(*grid);
    EXPECT_EQ(grid->text(2, 1), "x");
    EXPECT_EQ(grid->text(3, 1), "y");
    EXPECT_EQ(grid->text(4, 1), "d1"); // static text takes no input
    EXPECT_EQ(grid->text(2, 2), "two\r\nlines");
    EXPECT_EQ(grid->text(3, 2), "c2"); // locked
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted.first(), (QList<QVariant>{2, 1, 3, 2}));
}

// Half of a surrogate pair on the clipboard is named in one box and pasted as U+FFFD.
TEST_F(HelpersTest, APastedHalfOfAPairIsNamedAndPastedAsTheReplacementCharacter)
{
    ScriptedMessageSeam seam;
    fill(4, kSheet);
    QApplication::clipboard()->setText(QStringLiteral("x") + QChar(0xD842) + QStringLiteral("\ty\r\n"));
    grid->setSelBlock({2, 1, 2, 1});
    PasteClipboardToSpread(*grid);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.contains(QStringLiteral("U+D842"))) << seam.messages()[0].text.toStdString();
    EXPECT_EQ(grid->text(2, 1), QStringLiteral("x\uFFFD"));
    EXPECT_EQ(grid->text(3, 1), "y");
}

TEST_F(HelpersTest, AnEmptyGridCopiesNothing)
{
    show();
    grid->setSelBlock({-1, -1, -1, -1});
    CopySpreadToClipboard(*grid);
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_TRUE(CopiedCells().isEmpty());

    // A sheet without data copies nothing either when whole rows are chosen.
    grid->setMaxCols(3);
    grid->setMaxRows(4);
    grid->setSelBlock({-1, 1, -1, 2});
    CopySpreadToClipboard(*grid);
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_TRUE(CopiedCells().isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Lookup, tool tip, mark and lock

TEST_F(HelpersTest, HeaderLookupTrimsBothSidesAndTakesTheLeftmost)
{
    fill(5, kSheet);
    const QStringList headers = {"写真タイトル", "撮影年月日", "工種", "工種", "撮影年月日x"};
    for (int c = 1; c <= 5; ++c)
        grid->setText(c, 0, headers[c - 1]);
    EXPECT_EQ(GetColumnByHeader(*grid, QStringLiteral(" 撮影年月日 ")), 2);
    EXPECT_EQ(GetColumnByHeader(*grid, QStringLiteral("工種")), 3);
    EXPECT_EQ(GetColumnByHeader(*grid, QStringLiteral("ﾀﾞｲｼﾞｪｽﾄ")), 0);
    EXPECT_EQ(GetCellText(*grid, 2, 0), "撮影年月日");
    EXPECT_EQ(GetCellText(*grid, 3, 2), "c2");
    EXPECT_EQ(GetCellText(*grid, 9, 9), "");
}

TEST_F(HelpersTest, ToolTipShowsTheCellsTextButNotOverCheckBoxesPicturesOrBlanks)
{
    fill(5, {{"text", "1", "Photo", "   ", ""}});
    grid->cells()->setCellType(2, 1, CellType::CheckBox);
    grid->cells()->setCellType(3, 1, CellType::Picture);
    grid->setText(1, 0, "見出し");
    const auto tipAt = [this](int col, int row) {
        const QPoint p = grid->cellRect(col, row).center();
        SetCellToolTip(*grid, float(p.x()) + 0.4f, float(p.y()) - 0.4f);
        return grid->TextTip();
    };
    EXPECT_EQ(tipAt(1, 1), "text");
    EXPECT_EQ(tipAt(2, 1), "");
    EXPECT_EQ(tipAt(3, 1), "");
    EXPECT_EQ(tipAt(4, 1), "");
    EXPECT_EQ(tipAt(5, 1), "");
    EXPECT_EQ(tipAt(1, 0), "見出し");
    // A cell's note stands for its text; an empty cell shows none all the same.
    grid->cells()->setNote(1, 1, "note");
    grid->cells()->setNote(5, 1, "note");
    EXPECT_EQ(tipAt(1, 1), "note");
    EXPECT_EQ(tipAt(5, 1), "");
    // The pointer does the same by itself.
    QTest::mouseMove(grid->viewport(), centre(1, 1));
    EXPECT_EQ(grid->TextTip(), "note");
}

TEST_F(HelpersTest, TheRowMarkMovesWithTheRowOnlyAndStaysWhenTheFocusLeaves)
{
    fill(4, kSheet);
    grid->setRowMarkFollows(true);
    grid->setFocus();
    grid->setActiveCell(1, 2);
    EXPECT_EQ(grid->cells()->RowHeaderMark(), 2);
    EXPECT_EQ(grid->cells()->rowHeaderBackColor(2), QApplication::palette().color(QPalette::Dark));
    EXPECT_EQ(grid->cells()->rowHeaderBackColor(1), QColor(Qt::white));

    // Within the row the mark is not repainted: a mark set elsewhere meanwhile stays.
    grid->cells()->setRowHeaderMark(3);
    grid->setActiveCell(3, 2);
    EXPECT_EQ(grid->cells()->RowHeaderMark(), 3);
    grid->setActiveCell(3, 1);
    EXPECT_EQ(grid->cells()->RowHeaderMark(), 1);

    // Leaving the grid reports -1 and keeps the mark.
    QSignalSpy moved(grid, &CellGrid::activeCellMoved);
    other->setFocus();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.first(), (QList<QVariant>{3, 1, -1, -1}));
    ActiveRowPoint(*grid, -1, -1, true);
    EXPECT_EQ(grid->cells()->RowHeaderMark(), 1);

    // Without row headers nothing is marked.
    ActiveRowPoint(*grid, 1, 2, false);
    EXPECT_EQ(grid->cells()->RowHeaderMark(), 0);
    grid->verticalHeader()->hide();
    ActiveRowPoint(*grid, 1, 2, true);
    EXPECT_EQ(grid->cells()->RowHeaderMark(), 0);
}

TEST_F(HelpersTest, LockSpreadMakesEveryCellReadOnly)
{
    fill(3, {{"a", "1", "c"}, {"d", "0", "f"}});
    grid->cells()->setCellType(2, -1, CellType::CheckBox);
    grid->cells()->setCellType(3, 2, CellType::ComboBox);
    grid->cells()->setProtect(false);
    LockSpread(*grid);
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const QModelIndex i = grid->cells()->cellIndex(c, r);
            EXPECT_FALSE(grid->cells()->isWritable(c, r)) << c << "," << r;
            EXPECT_FALSE(i.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) << c << "," << r;
        }
    }
    // Neither typing nor a click changes anything.
    grid->setFocus();
    grid->setActiveCell(1, 1);
    grid->setEditMode(true);
    EXPECT_FALSE(grid->EditMode());
    click(2, 1);
    EXPECT_EQ(grid->text(2, 1), "1");
}

} // namespace

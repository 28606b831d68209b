// The grid component: cells and formats in grid addressing, the selected block, the notifications the windows
// handle (user edits only, check boxes, edit mode, editor text, combo lists, pointer, drags, keys), column
// widths and the clipboard table form.
#include "GridFixture.h"

#include "attributes/CellGridDelegate.h"
#include "attributes/ItemDragStarter.h"
#include "attributes/MultiLineTextBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>

namespace {

using CellGridTest = GridFixture;

// ---------------------------------------------------------------------------------------------------------------
// Cells

TEST(CellGridModel, AddressesCellsHeadersAndFormatsInGridTerms)
{
    CellGridModel m;
    m.setMaxCols(3);
    m.setMaxRows(2);
    // Column 0 and row 0 address the headers: (2, 0) is column 2's header and (0, 2) is row 2's;
    // model indexes are one less, so grid column 3 is model column 2.
    m.setText(2, 0, "header");
    m.setText(0, 2, "R2");
    m.setText(3, 2, "x");
    // Column 4 is past the three columns set, so the write is ignored and the cell reads empty.
    m.setText(4, 1, "outside");
    EXPECT_EQ(m.text(2, 0), "header");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "header");
    EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), "1"); // row numbers unless a header text is set
    EXPECT_EQ(m.headerData(1, Qt::Vertical).toString(), "R2");
    EXPECT_EQ(m.data(m.index(1, 2)).toString(), "x");
    EXPECT_EQ(m.text(4, 1), "");
    // The data counts are the last column and the last row holding text: column 3 and row 2.
    EXPECT_EQ(m.DataColCnt(), 3);
    EXPECT_EQ(m.DataRowCnt(), 2);

    // A column format reaches the rows added later; a cell format only its cell.
    m.setCellType(1, -1, CellType::CheckBox);
    m.setBackColor(2, 1, QColor(255, 255, 128));
    m.setMaxRows(4);
    EXPECT_EQ(m.format(1, 4).type, CellType::CheckBox);
    EXPECT_FALSE(m.format(2, 4).backColor.isValid());
    EXPECT_EQ(m.data(m.cellIndex(2, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 128));

    // A check box holds "1", "0" or nothing.
    for (const auto& [given, held] : std::vector<std::pair<QString, QString>>{
             {"1", "1"}, {"0", "0"}, {"する", "0"}, {"", ""}}) {
        m.setText(1, 3, given);
        EXPECT_EQ(m.text(1, 3), held) << given.toStdString();
    }
    m.setText(1, 3, "1");
    // A checked cell reports its state through the check role and shows no text.
    EXPECT_EQ(m.data(m.cellIndex(1, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(m.data(m.cellIndex(1, 3), Qt::DisplayRole).isValid());

    // Rows come and go with their texts; the mark follows its row or goes with it.
    m.setRowHeaderMark(3);
    // Two rows inserted at row 2 give 6 rows and move rows 2 and after down by two: x goes from
    // row 2 to row 4, and the mark from 3 to 5.
    m.InsertRows(2, 2);
    EXPECT_EQ(m.MaxRows(), 6);
    EXPECT_EQ(m.text(3, 4), "x");
    EXPECT_EQ(m.RowHeaderMark(), 5);
    // Deleting the marked row clears the mark to 0; row 4 keeps x, and 5 rows remain.
    m.DeleteRows(5);
    EXPECT_EQ(m.RowHeaderMark(), 0);
    EXPECT_EQ(m.text(3, 4), "x");
    EXPECT_EQ(m.MaxRows(), 5);
}

TEST(CellGridModel, RedrawOffAnnouncesNothingUntilItComesBackOn)
{
    CellGridModel m;
    m.setMaxCols(4);
    m.setMaxRows(100);
    QSignalSpy changed(&m, &CellGridModel::dataChanged);
    // With redraw off, writing all 400 cells announces nothing; turning it back on gives one
    // dataChanged covering the whole sheet, model (0, 0) to (99, 3).
    m.setReDraw(false);
    for (int r = 1; r <= 100; ++r)
        m.setRowTexts(r, 1, {"a", "b", "c", "d"});
    EXPECT_EQ(changed.size(), 0);
    m.setReDraw(true);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), m.index(0, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), m.index(99, 3));
}

TEST(CellGridModel, LockedCellsTakeInputOnlyWithoutProtection)
{
    CellGridModel m;
    m.setMaxCols(3);
    m.setMaxRows(1);
    m.setCellType(2, 1, CellType::StaticText);
    m.setCellType(3, 1, CellType::Picture);
    // Protection starts on, so a locked cell is not writable and setData returns false.
    m.setLocked(1, 1, true);
    EXPECT_FALSE(m.isWritable(1, 1));
    EXPECT_FALSE(m.setData(m.cellIndex(1, 1), "x"));
    // With protection off, a locked edit cell is writable, while static text and picture cells
    // still are not.
    m.setProtect(false);
    EXPECT_TRUE(m.isWritable(1, 1));
    EXPECT_FALSE(m.isWritable(2, 1));
    EXPECT_FALSE(m.isWritable(3, 1));
}

// ---------------------------------------------------------------------------------------------------------------
// Notifications

TEST_F(CellGridTest, OnlyTheUsersEditsAreReportedAsChanges)
{
    fill(3, {{"a", "b", "c"}});
    QSignalSpy changed(grid, &CellGrid::cellChanged);
    QSignalSpy mode(grid, &CellGrid::editModeChanged);
    QSignalSpy typing(grid, &CellGrid::editTextChanged);
    // A text set by the program gives no cellChanged.
    grid->setText(1, 1, "program");
    EXPECT_EQ(changed.size(), 0);

    grid->setFocus();
    grid->setActiveCell(2, 1);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditMode());
    ASSERT_EQ(mode.size(), 1);
    // editModeChanged carries column, row, whether editing starts, and whether the text changed,
    // which is false on entering.
    EXPECT_EQ(mode.first(), (QList<QVariant>{2, 1, true, false}));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The caret starts after "b", each key gives one editTextChanged, and EditText reads the
    // editor's current text.
    QTest::keyClicks(editor, "xy");
    EXPECT_EQ(typing.size(), 2);
    EXPECT_EQ(typing.last(), (QList<QVariant>{2, 1}));
    EXPECT_EQ(grid->EditText(), "bxy");
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_VERIFY retries until the edit has ended or the wait times out.
    QTRY_VERIFY(!grid->EditMode());
    EXPECT_EQ(grid->text(2, 1), "bxy");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first(), (QList<QVariant>{2, 1}));
    ASSERT_EQ(mode.size(), 2);
    // Leaving with a new text reports changed as true and gives one cellChanged.
    EXPECT_EQ(mode.last(), (QList<QVariant>{2, 1, false, true}));

    // An edit that ends with the text it began with is no change.
    grid->setEditMode(true);
    grid->setEditMode(false);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(mode.last(), (QList<QVariant>{2, 1, false, false}));
}

TEST_F(CellGridTest, CheckBoxesToggleOnAClickAndReportIt)
{
    fill(2, {{"", "x"}, {"1", "y"}});
    // Row -1 makes column 1 check boxes in every row; a click turns an empty cell to "1" and "1"
    // to "0", reporting column and row each time.
    grid->cells()->setCellType(1, -1, CellType::CheckBox);
    QSignalSpy clicked(grid, &CellGrid::checkBoxClicked);
    click(1, 1);
    EXPECT_EQ(grid->text(1, 1), "1");
    click(1, 2);
    EXPECT_EQ(grid->text(1, 2), "0");
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked.last(), (QList<QVariant>{1, 2}));
    // A locked check box neither toggles nor reports a click.
    grid->cells()->setLocked(1, 1, true);
    click(1, 1);
    EXPECT_EQ(grid->text(1, 1), "1");
    EXPECT_EQ(clicked.size(), 2);
}

TEST_F(CellGridTest, AMultiLineCellEndsItsEditOnEnterAndBreaksTheLineOnShiftEnter)
{
    fill(2, {{"first", "b"}});
    // The window makes the cell multi-line when editing starts, as the photo list does with long texts.
    QObject::connect(grid, &CellGrid::editModeChanged, grid, [this](int col, int row, bool entering) {
        if (entering)
            grid->cells()->setMultiLine(col, row, true);
    });
    grid->cells()->setMaxLength(1, 1, 12);
    grid->setFocus();
    grid->setActiveCell(1, 1);
    grid->setEditMode(true);
    auto* box = qobject_cast<MultiLineTextBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box, "second");
    // "first" is 5 and the break 2, which leaves 5 of the 12 for "second", so the final d is
    // dropped.
    EXPECT_EQ(grid->EditText(), "first\r\nsecon"); // 12 characters, the break counting two
    // Plain Return ends the edit and stores the text; Shift+Return made the break.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->text(1, 1), "first\r\nsecon");
}

TEST_F(CellGridTest, ComboCellsOfferTheirChoicesAndReportTheDropDown)
{
    fill(2, {{"工事", "b"}});
    grid->cells()->setCellType(1, 1, CellType::ComboBox);
    grid->cells()->setComboItems(1, 1, {"工事", "測量", "調査"});
    QSignalSpy dropped(grid, &CellGrid::comboDroppedDown);
    QSignalSpy changed(grid, &CellGrid::cellChanged);
    grid->setFocus();
    grid->setActiveCell(1, 1);
    // Edit mode on a combo cell opens a CellComboEditor with the cell's choices and its current
    // text.
    grid->setEditMode(true);
    auto* combo = grid->findChild<CellComboEditor*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "工事");
    // Opening the list reports comboDroppedDown with the cell's column and row.
    combo->showPopup();
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first(), (QList<QVariant>{1, 1}));
    combo->hidePopup();
    combo->setCurrentIndex(2);
    // Leaving edit mode stores the chosen 調査 and gives one cellChanged.
    grid->setEditMode(false);
    EXPECT_EQ(grid->text(1, 1), "調査");
    EXPECT_EQ(changed.size(), 1);
}

// The drop-down of a narrow cell is as wide as its longest choice.
TEST_F(CellGridTest, AComboDropDownIsAsWideAsItsLongestChoice)
{
    fill(2, {{"着手前写真", "b"}});
    // At 3 characters, the column is narrower than every choice.
    grid->setColWidth(1, 3);
    const QStringList choices = {"着手前写真", "安全管理写真", "施工状況写真（出来形管理）"};
    grid->cells()->setCellType(1, 1, CellType::ComboBox);
    grid->cells()->setComboItems(1, 1, choices);
    grid->setFocus();
    grid->setActiveCell(1, 1);
    grid->setEditMode(true);
    auto* combo = grid->findChild<CellComboEditor*>();
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    const QFontMetrics metrics(list->font());
    // The popup's viewport is at least as wide as each choice in the list's font, and the popup is
    // wider than the combo.
    for (const QString& choice : choices)
        EXPECT_GE(list->viewport()->width(), metrics.horizontalAdvance(choice)) << choice.toStdString();
    EXPECT_GT(list->width(), combo->width());
    combo->hidePopup();
}

// A choice cell narrower than its value shows how the value begins ("施工状…", not "…況写真"): opened by F2 and
// after a choice from its list.
TEST_F(CellGridTest, ANarrowChoiceCellShowsItsValueFromTheStart)
{
    fill(2, {{"着手前及び完成写真", "b"}});
    grid->setColWidth(1, 7);
    grid->cells()->setCellType(1, 1, CellType::ComboBox);
    grid->cells()->setComboItems(1, 1, {"着手前及び完成写真", "施工状況写真"});
    grid->setFocus();
    grid->setActiveCell(1, 1);
    // The position of the character at the editor's left edge.
    const auto firstShown = [](QLineEdit* line) {
        // Returns the index of the character at a point 4 pixels inside the editor's left edge; 0
        // means the text is shown from its start.
        return line->cursorPositionAt(QPoint(line->contentsRect().left() + 4, line->height() / 2));
    };
    QTest::keyClick(grid, Qt::Key_F2);
    auto* combo = grid->findChild<CellComboEditor*>();
    ASSERT_NE(combo, nullptr);
    QLineEdit* line = combo->lineEdit();
    // The text must be wider than the editor, or the text would show from its start anyway.
    ASSERT_LT(line->width(), line->fontMetrics().horizontalAdvance(line->text()));
    EXPECT_EQ(firstShown(line), 0);

    combo->showPopup();
    QCoreApplication::processEvents();
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    // Return on row 1 of the popup chooses 施工状況写真 and closes the list; the editor still shows the
    // text from its start.
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("施工状況写真"));
    EXPECT_EQ(firstShown(line), 0);
}

// What an edit cell of a character set and a date cell take, typed or pasted (the text the input leaves, or
// nothing when refused).
struct CellInputCase {
    CellType type;
    CellCharSet charSet;
    const char* typed;
    // Empty when the input is refused.
    std::optional<const char*> kept;
};

class CellInput : public ::testing::TestWithParam<CellInputCase> {};

TEST_P(CellInput, KeepsOrRefuses)
{
    const CellInputCase& c = GetParam();
    CellGridModel m;
    m.setMaxCols(1);
    m.setMaxRows(1);
    m.setCellType(1, 1, c.type);
    m.setCharSet(1, 1, c.charSet);
    m.setDateRange(1, 1, QDate(2000, 1, 1), QDate(2040, 3, 31));
    // inputText returns the text the cell would hold, or nothing when it refuses the input.
    const std::optional<QString> kept = m.inputText(1, 1, QString::fromUtf8(c.typed));
    ASSERT_EQ(kept.has_value(), c.kept.has_value()) << c.typed;
    if (kept)
        EXPECT_EQ(*kept, QString::fromUtf8(*c.kept));
    // The user's edit through the model keeps the same or leaves the cell as it was.
    m.setText(1, 1, QString());
    EXPECT_EQ(m.setData(m.index(0, 0), QString::fromUtf8(c.typed)), c.kept.has_value());
    EXPECT_EQ(m.text(1, 1), c.kept ? QString::fromUtf8(*c.kept) : QString());
}

// Numeric takes ASCII digits only (no sign, letter or full-width digit), Alphanumeric refuses a
// comma, Alpha refuses digits, NumberList takes digits, commas and hyphens but not ';', and Any
// takes everything. A date may use '-' or '/' and is stored as yyyy/MM/dd with a zero-padded month
// and day; it is refused outside the range (both ends included) or for a day that does not exist,
// and an empty date stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellInput,
    ::testing::Values(CellInputCase{CellType::Edit, CellCharSet::Numeric, "0123", "0123"},
                      CellInputCase{CellType::Edit, CellCharSet::Numeric, "-1", std::nullopt},
                      CellInputCase{CellType::Edit, CellCharSet::Numeric, "1a", std::nullopt},
                      CellInputCase{CellType::Edit, CellCharSet::Numeric, "１", std::nullopt},
                      CellInputCase{CellType::Edit, CellCharSet::Alphanumeric, "CD01", "CD01"},
                      CellInputCase{CellType::Edit, CellCharSet::Alphanumeric, "1,2", std::nullopt},
                      CellInputCase{CellType::Edit, CellCharSet::Alpha, "ab1", std::nullopt},
                      CellInputCase{CellType::Edit, CellCharSet::NumberList, "3,1-2", "3,1-2"},
                      CellInputCase{CellType::Edit, CellCharSet::NumberList, "3;1", std::nullopt},
                      CellInputCase{CellType::Edit, CellCharSet::Any, "1,2-3 工事", "1,2-3 工事"},
                      CellInputCase{CellType::Date, CellCharSet::Any, "2019-2-3", "2019/02/03"},
                      CellInputCase{CellType::Date, CellCharSet::Any, "2040/03/31", "2040/03/31"},
                      CellInputCase{CellType::Date, CellCharSet::Any, "2040/04/01", std::nullopt},
                      CellInputCase{CellType::Date, CellCharSet::Any, "1999/12/31", std::nullopt},
                      CellInputCase{CellType::Date, CellCharSet::Any, "2019/02/30", std::nullopt},
                      CellInputCase{CellType::Date, CellCharSet::Any, "", ""}));

TEST_F(CellGridTest, TypedCellsFilterTheirEditorsAndPastes)
{
    fill(2, {{"", ""}, {"", ""}});
    grid->cells()->setCharSet(1, 1, CellCharSet::Numeric);
    grid->cells()->setCellType(1, 2, CellType::Date);
    grid->cells()->setDateRange(1, 2, QDate(2000, 1, 1), QDate(2040, 3, 31));
    grid->setFocus();
    grid->setActiveCell(1, 1);
    grid->setEditMode(true);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    // Typed keys are filtered one at a time, so only 1, 2 and 3 remain of "1-a2.3".
    QTest::keyClicks(line, "1-a2.3");
    EXPECT_EQ(line->text(), "123");
    grid->setEditMode(false);
    EXPECT_EQ(grid->text(1, 1), "123");

    grid->setActiveCell(1, 2);
    grid->setEditMode(true);
    // The date cell opens a QDateEdit limited to the cell's range, and the chosen date is stored
    // as yyyy/MM/dd.
    auto* date = grid->findChild<QDateEdit*>();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(date->maximumDate(), QDate(2040, 3, 31));
    date->setDate(QDate(2019, 3, 15));
    grid->setEditMode(false);
    EXPECT_EQ(grid->text(1, 2), "2019/03/15");

    // A paste leaves the cells that refuse their text as they were.
    grid->setSelBlock({1, 1, 1, 2});
    // A paste refuses "x9" as a whole instead of keeping the 9, so the numeric cell keeps 123; the
    // date cell takes 2020-1-2 and stores it in its own form.
    grid->pasteText("x9\r\n2020-1-2");
    EXPECT_EQ(grid->text(1, 1), "123");
    EXPECT_EQ(grid->text(1, 2), "2020/01/02");
}

TEST_F(CellGridTest, TheBlockIsReportedWithMinusOneForWholeRowsOrColumns)
{
    fill(4, {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}, {"i", "j", "k", "l"}});
    grid->setFocus();
    click(2, 1);
    // Shift-click extends the block from (2, 1) to (3, 2).
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3, 2));
    const CellBlock cells = grid->SelBlock();
    EXPECT_EQ((std::array{cells.col, cells.row, cells.col2, cells.row2}), (std::array{2, 1, 3, 2}));
    // A row header click gives -1 for both columns, and a column header click gives -1 for both
    // rows.
    clickRowHeader(2);
    const CellBlock rows = grid->SelBlock();
    EXPECT_EQ((std::array{rows.col, rows.row, rows.col2, rows.row2}), (std::array{-1, 2, -1, 2}));
    clickColumnHeader(3);
    const CellBlock cols = grid->SelBlock();
    EXPECT_EQ((std::array{cols.col, cols.row, cols.col2, cols.row2}), (std::array{3, -1, 3, -1}));
    click(1, 3);
    const CellBlock one = grid->SelBlock();
    EXPECT_EQ((std::array{one.col, one.row, one.col2, one.row2}), (std::array{1, 3, 1, 3}));
    // Row multi-selection reports whole rows.
    grid->setRowMultiSelect(true);
    click(2, 1);
    click(2, 3, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{1, 3}));
    EXPECT_EQ(grid->SelBlock().col, -1);
}

TEST_F(CellGridTest, PointerPressAndReleaseComeInGridCoordinates)
{
    fill(3, {{"a", "b", "c"}, {"d", "e", "f"}});
    QSignalSpy moved(grid, &CellGrid::pointerMoved);
    QSignalSpy released(grid, &CellGrid::buttonReleased);
    QSignalSpy pressed(grid, &CellGrid::buttonPressed);
    // Moving over (2, 2) before the click; the third and fourth arguments of pointerMoved and
    // buttonReleased are a point in the grid that cellAt maps back to a cell.
    QTest::mouseMove(grid->viewport(), centre(2, 2));
    click(3, 1);
    ASSERT_GE(moved.size(), 1);
    int col = 0;
    int row = 0;
    ASSERT_TRUE(grid->cellAt(QPoint(moved.first().at(2).toInt(), moved.first().at(3).toInt()), &col, &row));
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 2);
    ASSERT_EQ(released.size(), 1);
    ASSERT_EQ(pressed.size(), 1);
    ASSERT_TRUE(grid->cellAt(QPoint(released.first().at(2).toInt(), released.first().at(3).toInt()), &col, &row));
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 1);
    // The header cells are cells too.
    EXPECT_TRUE(grid->cellAt(grid->cellRect(2, 0).center(), &col, &row));
    EXPECT_EQ((std::pair{col, row}), (std::pair{2, 0}));
    EXPECT_TRUE(grid->cellAt(grid->cellRect(0, 2).center(), &col, &row));
    EXPECT_EQ((std::pair{col, row}), (std::pair{0, 2}));
}

TEST_F(CellGridTest, DragsStartFromThePointerNeverFromTheView)
{
    fill(3, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    // The view's own dragging is off; drags start only through the rule given to setDragStart,
    // reported by dragStarted.
    EXPECT_FALSE(grid->dragEnabled());
    QSignalSpy drags(grid, &CellGrid::dragStarted);
    // Press, move 5 pixels beyond the start-drag distance to the right, and release.
    const auto dragFrom = [this](int col, int row) {
        const QPoint from = centre(col, row);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(grid->viewport(), from + QPoint(QApplication::startDragDistance() + 5, 0));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance() + 5, 0));
    };
    // Without a drag rule nothing starts.
    grid->setSelBlock({1, 1, 2, 2});
    dragFrom(1, 1);
    EXPECT_EQ(drags.size(), 0);

    // With the rule of the photo list (cells of the selected block), a drag from the block keeps the block.
    grid->setDragStart([this](int col, int row) { return grid->inSelection(col, row); });
    grid->setSelBlock({1, 1, 2, 2});
    dragFrom(2, 2);
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags.first(), (QList<QVariant>{2, 2}));
    const CellBlock kept = grid->SelBlock();
    EXPECT_EQ((std::array{kept.col, kept.row, kept.col2, kept.row2}), (std::array{1, 1, 2, 2}));

    // A click inside the block without moving selects the clicked cell as usual.
    click(2, 2);
    const CellBlock one = grid->SelBlock();
    EXPECT_EQ((std::array{one.col, one.row, one.col2, one.row2}), (std::array{2, 2, 2, 2}));
    // Outside the block a press and move selects.
    dragFrom(3, 3);
    EXPECT_EQ(drags.size(), 1);
}

TEST_F(CellGridTest, AWindowThatTakesAKeyStopsTheGridsOwnHandling)
{
    fill(2, {{"a", "b"}});
    grid->setFocus();
    grid->setActiveCell(1, 1);
    QList<int> seen;
    // Accepting Ctrl+C stops the grid's own copy, so the clipboard keeps its text; Right is not
    // accepted, so the grid moves to column 2. Key_Control is left out so only C and Right are
    // compared.
    QObject::connect(grid, &CellGrid::keyDown, grid, [&seen](QKeyEvent* e) {
        if (e->key() != Qt::Key_Control)
            seen << e->key();
        if (e->key() == Qt::Key_C)
            e->accept();
    });
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), "before");
    key(Qt::Key_Right);
    EXPECT_EQ(grid->ActiveCol(), 2);
    EXPECT_EQ(seen, (QList<int>{Qt::Key_C, Qt::Key_Right}));
}

// A key pressed with Ctrl, Alt or the system key is a command, never text (Alt+Y is the key of はい in every box,
// pressed when none is up): it starts no edit, and in an open cell editor of any kind it types nothing. The letter
// alone starts the edit with it, and types it.
TEST_F(CellGridTest, AKeyWithCtrlOrAltTypesNothingIntoACell)
{
    fill(3, {{"a", "b", "c"}, {"d", "e", "f"}});
    // Column 2 multi-line, column 3 choices (one of them "y").
    for (const int row : {1, 2}) {
        grid->cells()->setMultiLine(2, row, true);
        grid->cells()->setCellType(3, row, CellType::ComboBox);
        grid->cells()->setComboItems(3, row, {"c", "f", "y"});
    }
    QSignalSpy changed(grid, &CellGrid::cellChanged);
    const struct {
        const char* name;
        Qt::KeyboardModifiers mods;
    } commands[] = {
        {"Alt+Y", Qt::AltModifier},
        {"Alt+Shift+Y", Qt::AltModifier | Qt::ShiftModifier},
        {"Ctrl+Y", Qt::ControlModifier},
        {"Ctrl+Alt+Y", Qt::ControlModifier | Qt::AltModifier},
        {"Meta+Y", Qt::MetaModifier},
    };
    for (const int col : {1, 2, 3}) {
        for (const bool editing : {false, true}) {
            for (const auto& command : commands) {
                SCOPED_TRACE(std::string(command.name) + " in column " + std::to_string(col)
                             + (editing ? ", the editor open" : ", every row selected"));
                grid->setFocus();
                grid->setActiveCell(col, 1);
                if (editing) {
                    key(Qt::Key_F2);
                    ASSERT_TRUE(grid->EditMode());
                } else {
                    // Columns -1 over rows 1 and 2 select both rows whole.
                    grid->setSelBlock({-1, 1, -1, 2});
                }
                const QString before = grid->EditText();
                // As the window system gives it: the letter's text with the modifiers.
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
                // The key comes with the text "y" and the modifiers, as the window system gives
                // it.
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Y, QStringLiteral("y"), command.mods);
                QCoreApplication::processEvents();
                EXPECT_EQ(grid->EditMode(), editing);
                EXPECT_EQ(grid->EditText(), before);
                // Escape closes the editor without storing, and then neither row may hold a y.
                if (editing)
                    key(Qt::Key_Escape);
                EXPECT_FALSE(grid->text(col, 1).contains(u'y'));
                EXPECT_FALSE(grid->text(col, 2).contains(u'y'));
            }
        }
    }
    // None of the 3 × 2 × 5 = 30 cases reports a change.
    EXPECT_EQ(changed.size(), 0);
    // The letter alone starts the edit with it.
    grid->setActiveCell(1, 1);
    // The plain letter starts the edit, with y as its text.
    key(Qt::Key_Y);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditText(), "y");
}

TEST_F(CellGridTest, WidthsAreCharactersAndAHiddenColumnKeepsItsWidth)
{
    fill(3, {{"a", "b", "c"}});
    EXPECT_DOUBLE_EQ(grid->ColWidth(2), CellGrid::kDefaultColWidth);
    grid->setColWidth(2, 12.5);
    EXPECT_DOUBLE_EQ(grid->ColWidth(2), 12.5);
    // Pixels are the width in characters times widthUnit, rounded; model column 1 is grid column
    // 2.
    EXPECT_EQ(grid->columnWidth(1), qRound(12.5 * grid->widthUnit()));
    // A hidden column reads 0, and a width set while it is hidden is kept and comes back when the
    // column is shown: 1.
    grid->setColHidden(2, true);
    EXPECT_EQ(grid->ColWidth(2), 0);
    EXPECT_TRUE(grid->isColumnHidden(1));
    grid->setColWidth(2, 1);
    EXPECT_EQ(grid->ColWidth(2), 0);
    grid->setColHidden(2, false);
    EXPECT_DOUBLE_EQ(grid->ColWidth(2), 1);
    // The user drags a column's edge.
    grid->horizontalHeader()->resizeSection(2, int(20 * grid->widthUnit()));
    EXPECT_NEAR(grid->ColWidth(3), 20, 1 / grid->widthUnit()); // within a pixel
    // New columns take the default width.
    grid->setMaxCols(4);
    EXPECT_DOUBLE_EQ(grid->ColWidth(4), CellGrid::kDefaultColWidth);
}

// Rows of many pictures (the photo list's thumbnails) hold none: a picture cell without its own picture shows what
// the source gives, asked only when the cell is drawn or read, and a change is announced for the cell or the column.
TEST(CellGridModel, PictureCellsWithoutTheirOwnPictureAskTheSource)
{
    CellGridModel m;
    m.setMaxCols(2);
    m.setMaxRows(3);
    m.setCellType(1, -1, CellType::Picture);
    QList<int> asked;
    QPixmap drawn(4, 4);
    drawn.fill(Qt::red);
    // The source records each row it is asked for and gives a picture only for (1, 2).
    m.setPictureSource([&](int col, int row) {
        asked << row;
        return col == 1 && row == 2 ? drawn : QPixmap();
    });
    const auto decoration = [&m](int col, int row) {
        return m.data(m.cellIndex(col, row), Qt::DecorationRole).value<QPixmap>();
    };
    EXPECT_FALSE(decoration(1, 2).isNull());
    EXPECT_TRUE(decoration(1, 1).isNull());
    EXPECT_TRUE(decoration(2, 2).isNull()); // not a picture cell: the source is not asked
    // Only picture cells without their own picture are asked, in reading order: row 2, then row 1.
    EXPECT_EQ(asked, QList<int>({2, 1}));
    QPixmap own(2, 2);
    own.fill(Qt::blue);
    // A cell's own picture is used without asking the source, so the count stays at 2.
    m.setPicture(1, 3, own);
    EXPECT_EQ(decoration(1, 3).size(), QSize(2, 2));
    EXPECT_EQ(asked.size(), 2);

    QSignalSpy changed(&m, &CellGridModel::dataChanged);
    // A change to one cell announces that cell; row -1 announces rows 1 to 3 of the column; column
    // 3 is past the two columns, so it announces nothing.
    m.pictureChanged(1, 2);
    m.pictureChanged(1, -1);
    m.pictureChanged(3, 1); // beyond the sheet
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex(), m.cellIndex(1, 2));
    EXPECT_EQ(changed[1][0].toModelIndex(), m.cellIndex(1, 1));
    EXPECT_EQ(changed[1][1].toModelIndex(), m.cellIndex(1, 3));
}

TEST_F(CellGridTest, RowHeightsArePointsAndTheDefaultHoldsForNewRows)
{
    fill(2, {{"a", "b"}, {"c", "d"}});
    // Row -1 sets every row and the default for rows added later.
    grid->setRowHeightPoints(-1, 100);
    EXPECT_EQ(grid->rowHeight(0), 133); // 100 points: 2000 twips, 133 pixels
    EXPECT_EQ(grid->rowHeight(1), 133);
    // 10 points are 200 twips, 13 pixels, but never less than the header's minimum section size.
    grid->setRowHeightPoints(1, 10);
    EXPECT_EQ(grid->rowHeight(0), std::max(13, grid->verticalHeader()->minimumSectionSize()));
    grid->setMaxRows(3);
    EXPECT_EQ(grid->rowHeight(2), 133);
    EXPECT_NEAR(grid->rowHeightPoints(3), 100, 0.5);
    // The minimum row height as the default: rows the font's height.
    grid->setRowHeightPoints(-1, 0);
    EXPECT_EQ(grid->rowHeight(2), grid->verticalHeader()->minimumSectionSize());
}

// ---------------------------------------------------------------------------------------------------------------
// The clipboard's table form

struct TableCase {
    const char* name;
    const char* text;
    QList<QStringList> rows;
};

class CellTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(CellTable, Parses)
{
    EXPECT_EQ(ParseCellTable(QString::fromUtf8(GetParam().text)), GetParam().rows);
}

// Tabs separate fields; CRLF or LF alone ends a row, and a final break adds no empty row. A quoted
// field may hold breaks and doubled quotes; a quote inside a field, or one that does not close it,
// stays as text.
INSTANTIATE_TEST_SUITE_P(
    Grid, CellTable,
    ::testing::Values(TableCase{"Empty", "", {}},
                      TableCase{"OneCell", "x", {{"x"}}},
                      TableCase{"RowsAndColumns", "a\tb\r\nc\td", {{"a", "b"}, {"c", "d"}}},
                      TableCase{"FinalBreakEndsTheLastRow", "a\tb\r\n", {{"a", "b"}}},
                      TableCase{"EmptyFields", "\tb\t\r\n\t", {{"", "b", ""}, {"", ""}}},
                      TableCase{"LineFeedsAlone", "a\nb\n", {{"a"}, {"b"}}},
                      TableCase{"QuotedFieldWithBreaks", "\"x\r\ny\"\tz\r\n", {{"x\r\ny", "z"}}},
                      TableCase{"DoubledQuotes", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
                      TableCase{"QuoteInsideAField", "5\" pipe\tx", {{"5\" pipe", "x"}}},
                      TableCase{"QuoteNotClosingAField", "\"a\"b\tc", {{"\"a\"b", "c"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// The panes' list views

TEST(ItemDragStarter, AListViewDragsItsWholeSelectionFromThePointer)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setDragEnabled(true);
    for (const char* t : {"one", "two", "three"})
        list.addItem(t);
    list.resize(300, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Attaching the starter turns the view's own dragging off; drags are reported by the starter
    // instead.
    auto* starter = new ItemDragStarter(&list, &ItemDragStarter::anyItem);
    EXPECT_FALSE(list.dragEnabled());
    QSignalSpy drags(starter, &ItemDragStarter::dragStarted);
    list.item(0)->setSelected(true);
    list.item(2)->setSelected(true);
    const QPoint from = list.visualItemRect(list.item(2)).center();
    // A press on the selected item 2 and a move past the start distance start one drag from row 2;
    // both items are still selected after the release.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(list.viewport(), from + QPoint(0, QApplication::startDragDistance() + 4));
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags.first().at(0).toModelIndex().row(), 2);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, from);
    EXPECT_EQ(list.selectedItems().size(), 2);
    // A press on an item that is not selected selects it, and a move drags it.
    const QPoint second = list.visualItemRect(list.item(1)).center();
    // A press on an unselected item selects it, and the move then drags from row 1.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(list.item(1)->isSelected());
    QTest::mouseMove(list.viewport(), second + QPoint(QApplication::startDragDistance() + 4, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(drags.size(), 2);
    EXPECT_EQ(drags.last().at(0).toModelIndex().row(), 1);
}

} // namespace

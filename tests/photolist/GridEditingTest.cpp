// Editing in the photo list's grid on the offscreen screen: cell formats by input kind, commits as a table with the
// input history and the representative flag, a failed write put back, clearing with the Delete key, Enter in a
// multi-line cell, auto-fill, the input editor, the grid as a drag source, moves and sorts with the numbering they
// leave; then the same against a real album database: the attribute columns skip the drawing items, and failed
// writes roll back.
#include "../album/AlbumDatabaseFixture.h"
#include "PhotoListFixture.h"

#include "album/AlbumDatabaseStore.h"
#include "attributes/CellGrid.h"
#include "attributes/MultiLineTextBox.h"
#include "attributes/frm_InputEditor.h"
#include "common/ReInput.h"
#include "photolist/ListPhotoFolderCtl.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace photolist_GridEditingTest {

using fixtures::kFolder;

using fixtures::EditItem;
using fixtures::editTemplate;

// Columns: 3 title, 4 file name (hidden), 5 工種, 6 区分, 7 印刷対象, 8 撮影年月日, 9 管理番号, 10 代表写真, 11 and 12
// two items captioned 備考.
const QList<EditItem>& editItems()
{
    // Built once and shared by every test. The fields are key, caption, input kind, data type and
    // length, then optional locked and essential flags and the choices. Type "3" doubles the
    // length, so 10 gives 20 and 127 gives 254. A length of 0 gives 255. 撮影年月日 is essential and
    // 管理番号 is locked.
    static const QList<EditItem> items = {
        {"写真ファイル名", "写真ファイル名", "Text", "1", 0},
        {"写真タイトル", "写真タイトル", "Text", "3", 127},
        {"工種", "工種", "Text", "3", 10},
        {"区分", "区分", "ComboList", "3", 0, false, false, "着手前;施工中;完成"},
        {"印刷対象", "印刷対象", "CheckBox", "1", 0},
        {"撮影年月日", "撮影年月日", "Date", "1", 10, false, true},
        {"管理番号", "管理番号", "Text", "1", 8, true},
        {"代表写真", "代表写真", "Text", "1", 1},
        {"備考A", "備考", "Text", "3", 20},
        {"備考B", "備考", "Text", "3", 20},
    };
    return items;
}

// The grid columns follow `editItems()` from column 3 onward. Column 1 is the picture cell and
// column 2 is the "付" column. Both 備考 items become visible columns, 11 and 12.
constexpr int kTitleCol = 3, kFileCol = 4, kKindCol = 5, kClassCol = 6, kPrintCol = 7, kDateCol = 8, kLockedCol = 9,
              kRepresentativeCol = 10, kNoteCol = 11, kSecondNoteCol = 12;
// Rows 1 and 2 are the sub-folders X and Y; photos from row 3 on.
constexpr int kFirstPhotoRow = 3;

// Adds a `ListPhotoFolderCtl` pane over the fixture's `photos`, `store` and `seam`. `grid` points
// into the pane and is valid only while `pane` lives.
class GridEditingTest : public fixtures::PhotoListFixture {
protected:
    std::unique_ptr<ListPhotoFolderCtl> pane;
    CellGrid* grid = nullptr;

    void SetUp() override
    {
        PhotoListFixture::SetUp();
        photos.setPhotoPropertyList(editTemplate(editItems()));
        // The history is seeded with one entry so that a commit can be judged by whether the front
        // entry of `NewEnum()` changed.
        Glob().InputHistory = std::make_shared<ReInput>();
        Glob().InputHistory->Add("前からの入力");
        pane = std::make_unique<ListPhotoFolderCtl>();
        pane->resize(1200, 700);
        grid = pane->grid();
    }
    void TearDown() override
    {
        // The pane is destroyed before the base fixture tears down the list and store it refers
        // to.
        pane.reset();
        PhotoListFixture::TearDown();
    }
    // `count` photos in the folder shown (keys P0000001 ...), one more elsewhere, then the pane shows the folder.
    void show(int count = 3, bool withSubFolders = true)
    {
        // Photo 99 goes to another folder right after photo 1. The list order is therefore
        // P0000001, P0000099, P0000002, …, and `folderOrder()` and `listNumbers()` skip photo 99.
        for (int n = 1; n <= count; ++n) {
            addPhoto(n, kFolder);
            if (n == 1)
                addPhoto(99, "工事\\B");
        }
        pane->setPhotoList(&photos);
        pane->setPaneEnabled(true);
        PhotoListNode node = fixtures::folderNode();
        // Without children the folder has no sub-folder rows, so photo rows start at row 1 instead
        // of `kFirstPhotoRow`.
        if (!withSubFolders)
            node.Children.clear();
        pane->setCurrentNode(node);
    }
    PhotoPtr photoOfRow(int row) const { return photos.Item(pane->rows().PhotoKey(row)); }
    QString value(int row, const char* key) const
    {
        return photoOfRow(row)->propertyList()->Item(QString::fromUtf8(key))->text();
    }
    // The user's own change of a cell (as the cell editor makes it).
    void type(int col, int row, const QString& text)
    {
        // Going through the model's `setData` with `EditRole` runs the same commit path as the
        // cell editor. This includes history, row writes and rollback.
        grid->cells()->setData(grid->cells()->cellIndex(col, row), text, Qt::EditRole);
    }
    void tick(int col, int row, bool on)
    {
        grid->cells()->setData(grid->cells()->cellIndex(col, row), on ? Qt::Checked : Qt::Unchecked,
                               Qt::CheckStateRole);
    }
    // The trailing space keeps the count to entries of the form "values <key>". Each entry is one
    // row write.
    int valueWrites() const { return int(store.rowLog.filter("values ").size()); }
    QStringList keysOfRows() const
    {
        QStringList keys;
        for (int r = 1; r <= pane->RowCount(); ++r)
            keys << (pane->rows().IsPhotoRow(r) ? pane->rows().PhotoKey(r) : "F:" + grid->text(3, r));
        return keys;
    }
    QStringList folderOrder() const
    {
        QStringList keys;
        for (const PhotoPtr& p : photos) {
            if (p->FolderKey() == kFolder)
                keys << p->key();
        }
        return keys;
    }
    QList<qint32> listNumbers() const
    {
        QList<qint32> numbers;
        for (const PhotoPtr& p : photos) {
            if (p->FolderKey() == kFolder)
                numbers << store.listNumbers.value(p->PhotoFileName(), 0);
        }
        return numbers;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Cell formats

TEST_F(GridEditingTest, CellsFollowTheirItemsInputKind)
{
    show(1);
    const int r = kFirstPhotoRow;
    EXPECT_EQ(grid->format(kKindCol, r).type, CellType::Edit);
    EXPECT_EQ(grid->format(kKindCol, r).maxLength, 20); // type 3: twice the length
    EXPECT_EQ(grid->format(kTitleCol, r).maxLength, 254);
    EXPECT_EQ(grid->format(kClassCol, r).type, CellType::ComboBox);
    EXPECT_EQ(grid->format(kClassCol, r).comboItems, QStringList({"着手前", "施工中", "完成"}));
    EXPECT_EQ(grid->format(kClassCol, r).maxLength, 255); // no length
    EXPECT_EQ(grid->format(kPrintCol, r).type, CellType::CheckBox);
    EXPECT_EQ(grid->format(kDateCol, r).type, CellType::Edit);
    EXPECT_EQ(grid->format(kDateCol, r).maxLength, 10);
    EXPECT_EQ(grid->format(kDateCol, r).backColor, QColor(255, 255, 128)); // essential
    EXPECT_FALSE(grid->format(kKindCol, r).backColor.isValid());
    EXPECT_TRUE(grid->format(kLockedCol, r).locked);
    EXPECT_TRUE(grid->format(kFileCol, r).locked);
    // Writability depends on both the cell's lock and its row: a sub-folder row refuses even an
    // unlocked attribute column.
    EXPECT_TRUE(grid->cells()->isWritable(kKindCol, r));
    EXPECT_FALSE(grid->cells()->isWritable(kLockedCol, r));
    EXPECT_FALSE(grid->cells()->isWritable(kKindCol, 1)); // a sub-folder row
}

// A date column shows a whole date however short its caption; without an album the grid has no columns left.
TEST_F(GridEditingTest, ADateColumnShowsAWholeDateAndNoColumnsOutliveTheList)
{
    show(1);
    const QFontMetricsF metrics(grid->font());
    // The column width in width units times `widthUnit()` gives pixels, which must be at least the
    // advance of a ten-character date in the grid's font.
    EXPECT_GE(grid->ColWidth(kDateCol) * grid->widthUnit(), metrics.horizontalAdvance(QStringLiteral("2024-05-17")));
    EXPECT_GT(grid->MaxCols(), kDateCol);
    pane->setPhotoList(nullptr);
    // Removing the list leaves no columns and no rows.
    EXPECT_EQ(grid->MaxCols(), 0);
    EXPECT_EQ(grid->MaxRows(), 0);
}

// The captions of narrow columns (工種, 区分) show whole on the header's one line, beside the header's margins; a
// whole date shows in its cell beside the cell's margins, in picture rows and in one-line rows (縮小表示).
TEST_F(GridEditingTest, CaptionsAndDatesShowWholeInBothRowModes)
{
    show(1);
    photoOfRow(kFirstPhotoRow)->propertyList()->Item("撮影年月日")->setValue("2008-10-14");
    pane->RefreshView();
    const QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics headerMetrics(header->font());
    // The header's margin metric applies on both sides of the caption. Header sections are 0-based
    // while grid columns are 1-based, hence `col - 1`.
    const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (const int col : {kKindCol, kClassCol, kPrintCol, kDateCol, kLockedCol, kNoteCol}) {
        const QString caption = grid->text(col, 0);
        EXPECT_GE(header->sectionSize(col - 1), headerMetrics.horizontalAdvance(caption) + headerMargins)
            << caption.toStdString();
    }
    // The cell's text area loses the focus frame margin plus one pixel on each side. The date must
    // fit in what remains.
    const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const auto expectWholeDate = [&](const std::string& when) {
        const QRect cell = grid->visualRect(grid->cells()->cellIndex(kDateCol, kFirstPhotoRow));
        EXPECT_GE(cell.width() - cellMargins, QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("2008-10-14")))
            << when;
    };
    for (const char* view : {"ViewThumb", "ViewSmallIcon"}) {
        // The row modes are switched through the pane's own actions, found by object name.
        // `processEvents()` lets the new row layout settle before the cell is measured.
        auto* button = pane->findChild<QAction*>(QLatin1String(view));
        ASSERT_NE(button, nullptr) << view;
        button->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->text(kDateCol, kFirstPhotoRow), QStringLiteral("2008-10-14")) << view;
        expectWholeDate(view);
    }
    // The screen font given to the grid after its columns were made.
    for (const QFont& font : {QFont(QStringLiteral("IPAPGothic"), 9), QFont(QStringLiteral("IPAGothic"), 12)}) {
        // The font is changed after the columns exist, so the date column must widen again for
        // each family and size.
        pane->setLPFC_SSFont(font);
        QCoreApplication::processEvents();
        expectWholeDate(font.family().toStdString() + " " + std::to_string(font.pointSize()));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Commits
// ---------------------------------------------------------------------------------------------------------------
// Commits

enum class Action { Type, Tick, Untick, CommitOnly };

struct CommitCase {
    const char* name;
    int col;
    Action action;
    const char* text;
    const char* key;    // the attribute that should hold it
    const char* stored; // nullptr: nothing stored
    bool toHistory;
};

class CommitCell : public GridEditingTest, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(CommitCell, StoresByTheRuleOfTheCell)
{
    const CommitCase& c = GetParam();
    show(1);
    const int r = kFirstPhotoRow;
    const PhotoPtr photo = photoOfRow(r);
    // The print flag is preset to the opposite of the action so that a tick or untick is a real
    // change. 工種 and 管理番号 get known values to compare against.
    photo->propertyList()->Item("印刷対象")->setValue(c.action == Action::Untick ? "する" : "しない");
    photo->propertyList()->Item("工種")->setValue("前の値");
    photo->propertyList()->Item("管理番号")->setValue("L-1");
    pane->RefreshView();
    // The value before the action, used to prove that a refused or non-storing commit changed
    // nothing. The picture cell has no key and gets an empty string.
    const QString before = c.key ? photo->propertyList()->Item(QString::fromUtf8(c.key))->text() : QString();
    store.rowLog.clear();

    switch (c.action) {
    case Action::Type: type(c.col, r, QString::fromUtf8(c.text)); break;
    case Action::Tick: tick(c.col, r, true); break;
    case Action::Untick: tick(c.col, r, false); break;
    case Action::CommitOnly:
        // `grid->setText` bypasses the model, so the only commit attempt is the explicit
        // `CommitCell`. It must return false for a locked or picture cell.
        grid->setText(c.col, r, QString::fromUtf8(c.text));
        EXPECT_FALSE(pane->CommitCell(c.col, r));
        break;
    }
    if (c.stored) {
        EXPECT_EQ(photo->propertyList()->Item(QString::fromUtf8(c.key))->text(), QString::fromUtf8(c.stored));
        EXPECT_EQ(store.rowLog, QStringList({"values P0000001"})); // the whole row, at once
    } else {
        if (c.key)
            EXPECT_EQ(photo->propertyList()->Item(QString::fromUtf8(c.key))->text(), before);
        EXPECT_TRUE(store.rowLog.isEmpty());
    }
    // The front history entry is the typed text only when the case expects a history entry.
    // Otherwise it is still the seed from `SetUp`.
    const QString front = Glob().InputHistory->NewEnum().first();
    EXPECT_EQ(front, c.toHistory ? QString::fromUtf8(c.text) : QStringLiteral("前からの入力"));
    // Nothing was said: every write succeeded.
    EXPECT_TRUE(seam.messages().isEmpty());
    // Only the representative photo touches its flag.
    EXPECT_EQ(store.log.filter("SetDaihyoFlg").isEmpty(), c.col != kRepresentativeCol);
}

// The fourth argument names each instance after its case, so a failure reports "TickStoresYes" and
// not an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommitCell,
    ::testing::Values(
        CommitCase{"TickStoresYes", kPrintCol, Action::Tick, "", "印刷対象", "する", false},
        CommitCase{"ClearStoresNo", kPrintCol, Action::Untick, "", "印刷対象", "しない", false},
        CommitCase{"SingleLineTextToHistory", kKindCol, Action::Type, "舗装工", "工種", "舗装工", true},
        CommitCase{"LineBreakNotToHistory", kKindCol, Action::Type, "一行目\r\n二行目", "工種", "一行目\r\n二行目",
                   false},
        CommitCase{"EmptyTextNotToHistory", kKindCol, Action::Type, "", "工種", "", false},
        CommitCase{"ComboValueNotToHistory", kClassCol, Action::Type, "施工中", "区分", "施工中", false},
        CommitCase{"DateToHistory", kDateCol, Action::Type, "2024-05-17", "撮影年月日", "2024-05-17", true},
        CommitCase{"LockedCellNeverStored", kLockedCol, Action::CommitOnly, "L-2", "管理番号", nullptr, false},
        CommitCase{"PictureCellNeverStored", 1, Action::CommitOnly, "Photo", nullptr, nullptr, false},
        // Two visible items with one caption: the first of them.
        CommitCase{"SameCaptionStoresIntoTheFirst", kSecondNoteCol, Action::Type, "メモ", "備考A", "メモ", true},
        CommitCase{"RepresentativeSetsTheFlag", kRepresentativeCol, Action::Type, "1", "代表写真", "1", true}),
    [](const ::testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

// A day that does not exist is refused at entry with the data check's text; the photo and the cell keep the old
// value and nothing is written. A day that exists, or a text in no date form (the check reports its form), is taken.
TEST_F(GridEditingTest, AnImpossibleDateIsRefusedAtEntry)
{
    show(1);
    const int r = kFirstPhotoRow;
    const PhotoPtr photo = photoOfRow(r);
    photo->propertyList()->Item("撮影年月日")->setValue("2024-05-17");
    pane->RefreshView();
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"2024-13-45", true}, {"2023-02-29", true}, {"2024/04/31", true}, {"20240230", true},
                 {"2024-02-29", false}, {"未定", false}};
    for (const auto& c : cases) {
        // Each case starts from the same stored and shown date, with an empty message list and row
        // log.
        photo->propertyList()->Item("撮影年月日")->setValue("2024-05-17");
        pane->RefreshView();
        seam.clear();
        store.rowLog.clear();
        type(kDateCol, r, QString::fromUtf8(c.typed));
        if (c.refused) {
            ASSERT_EQ(seam.messages().size(), 1) << c.typed;
            EXPECT_EQ(seam.messages()[0].text, QStringLiteral("存在しない日付です"));
            EXPECT_EQ(value(r, "撮影年月日"), "2024-05-17") << c.typed;
            EXPECT_EQ(grid->text(kDateCol, r), "2024-05-17") << c.typed;
            EXPECT_TRUE(store.rowLog.isEmpty()) << c.typed;
        } else {
            EXPECT_TRUE(seam.messages().isEmpty()) << c.typed;
            EXPECT_EQ(value(r, "撮影年月日"), QString::fromUtf8(c.typed));
        }
    }
}

TEST_F(GridEditingTest, SameCaptionLeavesTheSecondItemAloneAndTheRowShowsWhatIsStored)
{
    show(1);
    photoOfRow(kFirstPhotoRow)->propertyList()->Item("備考B")->setValue("二つ目");
    pane->RefreshView();
    // 備考B's column is typed into, but 備考A, the first item with that caption, takes the value. The
    // refreshed row then shows each item's own value.
    type(kSecondNoteCol, kFirstPhotoRow, "メモ");
    EXPECT_EQ(value(kFirstPhotoRow, "備考A"), "メモ");
    EXPECT_EQ(value(kFirstPhotoRow, "備考B"), "二つ目");
    EXPECT_EQ(grid->text(kNoteCol, kFirstPhotoRow), "メモ");
    EXPECT_EQ(grid->text(kSecondNoteCol, kFirstPhotoRow), "二つ目");
}

TEST_F(GridEditingTest, TheRepresentativeFlagIsTheValuesNumber)
{
    show(1);
    type(kRepresentativeCol, kFirstPhotoRow, "1");
    type(kRepresentativeCol, kFirstPhotoRow, "");
    type(kRepresentativeCol, kFirstPhotoRow, "x");
    // Each commit sets the flag from the value's number: "1" gives 1, and both "" and "x" give 0.
    // The last call leaves "0" in the store.
    EXPECT_EQ(store.log.filter("SetDaihyoFlg"),
              QStringList({"SetDaihyoFlg P0000001 1", "SetDaihyoFlg P0000001 0", "SetDaihyoFlg P0000001 0"}));
    EXPECT_EQ(store.daihyo.value("P0000001.JPG"), "0");
}

// A row that cannot be written: the photo and the cell keep the old value, and the user hears of it.
TEST_F(GridEditingTest, AFailedWritePutsTheOldValueBackInPhotoAndCell)
{
    show(1);
    const int r = kFirstPhotoRow;
    for (const char* failing : {"UpdatePhotoData", "SetDaihyoFlg"}) {
        SCOPED_TRACE(failing);
        store.failIn = QString::fromUtf8(failing);
        seam.clear();
        // Each failing stage is reached through the column that uses it: the representative column
        // for the flag call and 工種 for the row write.
        const int col = store.failIn == "SetDaihyoFlg" ? kRepresentativeCol : kKindCol;
        const char* key = col == kRepresentativeCol ? "代表写真" : "工種";
        const QString old = value(r, key);
        type(col, r, "9");
        EXPECT_EQ(value(r, key), old);
        EXPECT_EQ(grid->text(col, r), old);
        ASSERT_EQ(seam.messages().size(), 1);
        // The message names the column by its header caption (row 0), so the user is told which
        // item could not be saved.
        EXPECT_EQ(seam.messages()[0].text,
                  grid->text(col, 0) + "の値をアルバムに保存できませんでした。元の値に戻します。");
        EXPECT_EQ(store.log.last(), "Rollback");
    }
    // A check box is put back as it was.
    store.failIn = "UpdatePhotoData";
    tick(kPrintCol, r, true);
    // An unticked check box shows "0". The photo keeps the empty value the template gave it, not
    // "しない".
    EXPECT_EQ(grid->text(kPrintCol, r), "0");
    EXPECT_EQ(value(r, "印刷対象"), "");
}

// ---------------------------------------------------------------------------------------------------------------
// The Delete key

TEST_F(GridEditingTest, DeleteClearsABlockButKeepsEveryFileNameAndLockedValue)
{
    show(3);
    for (int r = kFirstPhotoRow; r < kFirstPhotoRow + 3; ++r)
        photoOfRow(r)->propertyList()->Item("管理番号")->setValue("L");
    pane->RefreshView();
    grid->setFocus();
    grid->setActiveCell(kTitleCol, kFirstPhotoRow);
    // The block covers columns 3 to 9 of the first two photo rows: title, file name, 工種, 区分, print
    // flag, date and the locked number.
    grid->setSelBlock({kTitleCol, kFirstPhotoRow, kLockedCol, kFirstPhotoRow + 1});
    store.rowLog.clear();
    QTest::keyClick(grid, Qt::Key_Delete);
    for (int r = kFirstPhotoRow; r <= kFirstPhotoRow + 1; ++r) {
        EXPECT_EQ(grid->text(kFileCol, r), pane->rows().PhotoKey(r) + ".JPG");
        EXPECT_EQ(value(r, "写真ファイル名"), pane->rows().PhotoKey(r) + ".JPG");
        EXPECT_EQ(grid->text(kTitleCol, r), "");
        EXPECT_EQ(value(r, "写真タイトル"), "");
        EXPECT_EQ(value(r, "工種"), "");
        // A cleared check box is stored as "しない", not as an empty value.
        EXPECT_EQ(value(r, "印刷対象"), "しない");
        EXPECT_EQ(grid->text(kLockedCol, r), "L");
        EXPECT_EQ(value(r, "管理番号"), "L");
    }
    // The third photo lies below the block and keeps the value the fixture gave it.
    EXPECT_EQ(value(kFirstPhotoRow + 2, "工種"), "工種3");                        // below the block
    EXPECT_EQ(store.rowLog, QStringList({"values P0000001", "values P0000002"})); // one write per row
}

// Alt+Y, the key of はい in every box, pressed in the list when no box is up, with every row selected, the cell's
// editor closed or open: nothing is typed into the cell nor into the selected rows, nothing written once the edit
// ends. Ctrl with a letter likewise.
TEST_F(GridEditingTest, AKeyWithAltOrCtrlTypesNothingIntoTheSelectedRows)
{
    show(3);
    // On the screen and active, so that the keys go where the focus is, the open editor's too.
    pane->show();
    // Real key events reach only the active window's focus widget, so the pane must be shown and
    // active. The wait asserts this before any key is sent.
    QApplication::setActiveWindow(pane.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier),
                                             Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        for (const bool editing : {false, true}) {
            SCOPED_TRACE(std::string(mods == Qt::AltModifier ? "Alt+Y" : "Ctrl+Y")
                         + (editing ? ", the editor open" : ", the editor closed"));
            grid->setFocus();
            grid->setActiveCell(kTitleCol, kFirstPhotoRow);
            // Column -1 selects whole rows: here all three photo rows.
            grid->setSelBlock({-1, kFirstPhotoRow, -1, kFirstPhotoRow + 2});
            if (editing) {
                // F2 opens the cell editor, which must take the focus away from the grid so that
                // the key goes to the editor.
                QTest::keyClick(grid, Qt::Key_F2);
                ASSERT_TRUE(grid->EditMode());
                ASSERT_NE(QApplication::focusWidget(), grid);
            }
            store.rowLog.clear();
            // As the window system gives it: the letter's text with the modifier.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Y, QStringLiteral("y"), mods);
            QCoreApplication::processEvents();
            // The modified key neither opens nor closes the editor.
            EXPECT_EQ(grid->EditMode(), editing);
            if (editing) {
                // The edit ends as the program ends it before a command: what the editor holds is stored.
                grid->setEditMode(false);
                ASSERT_FALSE(grid->EditMode());
            }
            for (int r = kFirstPhotoRow; r < kFirstPhotoRow + 3; ++r) {
                EXPECT_FALSE(grid->text(kTitleCol, r).contains(u'y')) << r;
                EXPECT_FALSE(value(r, "写真タイトル").contains(u'y')) << r;
            }
            // No row write happens, even after an open editor is closed: the edit had nothing new
            // to store.
            EXPECT_EQ(store.rowLog, QStringList());
        }
    }
}

// A row that cannot be written shows its values again; the rows below it are not cleared.
TEST_F(GridEditingTest, DeleteStopsAtARowThatCannotBeWritten)
{
    show(3);
    grid->setFocus();
    grid->setActiveCell(kKindCol, kFirstPhotoRow);
    grid->setSelBlock({kKindCol, kFirstPhotoRow, kKindCol, kFirstPhotoRow + 2});
    // The second photo write fails. The first row stays cleared, the second is shown again with
    // its stored value, and the third is never reached.
    store.failPhotoWriteAt = 2;
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(value(kFirstPhotoRow, "工種"), "");
    EXPECT_EQ(value(kFirstPhotoRow + 1, "工種"), "工種2");
    EXPECT_EQ(grid->text(kKindCol, kFirstPhotoRow + 1), "工種2");
    EXPECT_EQ(grid->text(kKindCol, kFirstPhotoRow + 2), "工種3");
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST_F(GridEditingTest, DeleteOnWholeRowsRunsThePhotoDelete)
{
    int deletes = 0;
    // The handler is registered before the rows exist. Deleting whole rows calls it once and
    // clears no cell.
    pane->setCommandHandler("EditDelete", [&deletes] { ++deletes; });
    show(2);
    grid->setFocus();
    grid->setActiveCell(kTitleCol, kFirstPhotoRow);
    grid->setSelBlock({-1, kFirstPhotoRow, -1, kFirstPhotoRow + 1});
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(value(kFirstPhotoRow, "写真タイトル"), "写真1"); // nothing cleared
}

// ---------------------------------------------------------------------------------------------------------------
// Multi-line cells

TEST_F(GridEditingTest, EnterInAMultiLineCellCommitsWithoutABreakShiftEnterBreaksTheLine)
{
    show(1);
    // The pane is shown and events are processed so that the editor opened by `setEditMode`
    // receives the focus and the keys.
    pane->show();
    QApplication::processEvents();
    const int r = kFirstPhotoRow;
    grid->setFocus();
    grid->setActiveCell(kKindCol, r);
    grid->setEditMode(true);
    auto* box = qobject_cast<MultiLineTextBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr); // a type-3 cell takes several lines while it is edited
    box->setText(QString());
    QTest::keyClicks(box, "ab");
    // Shift+Return inserts a line break. Plain Return ends the edit and stores the lines joined by
    // CRLF, as "ab\r\ncd".
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box, "cd");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->text(kKindCol, r), "ab\r\ncd");
    EXPECT_EQ(value(r, "工種"), "ab\r\ncd");
    EXPECT_TRUE(grid->format(kKindCol, r).multiLine);

    // A single line again: the cell goes back to one line.
    grid->setEditMode(true);
    box = qobject_cast<MultiLineTextBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    box->setText("one");
    // The keypad's Enter also commits. A value without a break turns the cell's multi-line format
    // off again.
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(value(r, "工種"), "one");
    EXPECT_FALSE(grid->format(kKindCol, r).multiLine);
}

TEST_F(GridEditingTest, DoSpreadChangeCommitsAnOpenEditor)
{
    show(1);
    pane->show();
    QApplication::processEvents();
    grid->setFocus();
    grid->setActiveCell(kDateCol, kFirstPhotoRow);
    grid->setEditMode(true);
    // The text is put in the open editor without committing it. `DoSpreadChange` must close the
    // editor and store the text.
    grid->setEditText("2025-01-02");
    pane->DoSpreadChange();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(value(kFirstPhotoRow, "撮影年月日"), "2025-01-02");
}

// ---------------------------------------------------------------------------------------------------------------
// Auto-fill

TEST_F(GridEditingTest, AutoFillCountsUpWithCtrlAndRefusesABlockSelectedUpwards)
{
    show(4);
    const int r = kFirstPhotoRow;
    type(kKindCol, r, "abc009");
    grid->setActiveCell(kKindCol, r);
    grid->setSelBlock({kKindCol, r, kKindCol, r + 3});
    // With true, the trailing number counts up and keeps its three digits: abc009 becomes abc010,
    // abc011 and abc012 down the block. With false, the top value is copied, so the last row reads
    // abc009 again.
    EXPECT_EQ(pane->DoAutoFill(true), ListPhotoFolderCtl::AutoFillResult::Filled);
    EXPECT_EQ(value(r + 1, "工種"), "abc010");
    EXPECT_EQ(value(r + 3, "工種"), "abc012");
    EXPECT_EQ(grid->text(kKindCol, r + 2), "abc011");
    EXPECT_EQ(pane->DoAutoFill(false), ListPhotoFolderCtl::AutoFillResult::Filled);
    EXPECT_EQ(value(r + 3, "工種"), "abc009");

    // Dragged upwards from the active cell: nothing.
    type(kKindCol, r, "x1");
    // The active cell is at the bottom of the block. The fill would run upward and is refused, so
    // the rows below keep abc009.
    grid->setActiveCell(kKindCol, r + 3);
    grid->setSelBlock({kKindCol, r, kKindCol, r + 3});
    EXPECT_EQ(pane->DoAutoFill(true), ListPhotoFolderCtl::AutoFillResult::Refused);
    EXPECT_EQ(value(r + 1, "工種"), "abc009");
}

TEST_F(GridEditingTest, TheFillHandleArmsAnAutoFillThatRunsOnRelease)
{
    show(3);
    pane->show();
    QApplication::processEvents();
    const int r = kFirstPhotoRow;
    type(kKindCol, r, "A1");
    grid->setActiveCell(kKindCol, r);
    const QRect cell = grid->cellRect(kKindCol, r);
    // Two pixels inside the active cell's bottom-right corner is the fill handle, so moving there
    // with no button arms Fill mode.
    const QPoint corner = cell.bottomRight() - QPoint(2, 2);
    pane->gridPointerMoved(Qt::NoButton, Qt::NoModifier, corner.x(), corner.y());
    EXPECT_EQ(pane->gridPointerMode(), GridPointerMode::Fill);
    pane->gridButtonPressed(Qt::LeftButton, Qt::NoModifier, corner.x(), corner.y());
    grid->setSelBlock({kKindCol, r, kKindCol, r + 2});
    // Releasing with Ctrl fills the block selected during the drag by counting, so A1 becomes A2
    // and then A3. Fill mode then ends.
    pane->gridButtonReleased(Qt::LeftButton, Qt::ControlModifier, corner.x(), corner.y() + 100);
    EXPECT_EQ(value(r + 2, "工種"), "A3");
    EXPECT_EQ(pane->gridPointerMode(), GridPointerMode::Normal);
    // Over the filled block: its photos may be dragged; beside it, the grid's own pointer.
    pane->gridPointerMoved(Qt::NoButton, Qt::NoModifier, cell.left() + 2, cell.top() + 2);
    EXPECT_EQ(pane->gridPointerMode(), GridPointerMode::Drag);
    const QRect beside = grid->cellRect(kDateCol, r + 1);
    pane->gridPointerMoved(Qt::NoButton, Qt::NoModifier, beside.left() + 2, beside.top() + 2);
    EXPECT_EQ(pane->gridPointerMode(), GridPointerMode::Normal);
}

// ---------------------------------------------------------------------------------------------------------------
// The input editor

TEST_F(GridEditingTest, TheInputEditorShowsTheLinesAndWritesEveryChangeAtOnce)
{
    show(1);
    const int r = kFirstPhotoRow;
    // A bare "\n" in the stored value shows as two blocks in the editor. After editing, the value
    // is stored with CRLF between the lines.
    photoOfRow(r)->propertyList()->Item("工種")->setValue(QStringLiteral("A\nB"));
    pane->RefreshView();
    grid->setActiveCell(kKindCol, r);
    int runs = 0;
    pane->setInputEditorRunner([&](frm_InputEditor& editor) {
        ++runs;
        EXPECT_EQ(editor.windowTitle(), "入力エディタ");
        MultiLineTextBox* text = editor.txtEditor();
        EXPECT_EQ(text->document()->blockCount(), 2);
        EXPECT_EQ(text->document()->findBlockByNumber(1).text(), "B");
        text->moveCursor(QTextCursor::End);
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, "C");
        // Written before the window closes.
        EXPECT_EQ(grid->text(kKindCol, r), "A\r\nB\r\nC");
        EXPECT_EQ(value(r, "工種"), "A\r\nB\r\nC");
    });
    pane->OpenInputEditor();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(value(r, "工種"), "A\r\nB\r\nC");
    EXPECT_TRUE(grid->format(kKindCol, r).multiLine);

    // A locked cell is shown, never changed.
    grid->setActiveCell(kLockedCol, r);
    pane->setInputEditorRunner([&](frm_InputEditor& editor) {
        ++runs;
        EXPECT_TRUE(editor.txtEditor()->isReadOnly());
    });
    pane->OpenInputEditor();
    EXPECT_EQ(runs, 2);
}

TEST_F(GridEditingTest, TheInputEditorRefusesPictureAndCheckBoxCells)
{
    show(1);
    int runs = 0;
    pane->setInputEditorRunner([&runs](frm_InputEditor&) { ++runs; });
    // The picture cell, the check box and the combo list are each refused with a message, and the
    // runner is never called.
    for (const int col : {1, kPrintCol, kClassCol}) {
        grid->setActiveCell(col, kFirstPhotoRow);
        pane->OpenInputEditor();
    }
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(seam.messages().size(), 3);
    EXPECT_EQ(seam.messages()[0].text, "この項目は入力エディタは利用できません。");
    EXPECT_EQ(seam.messages()[0].title, "確認");
}

// ---------------------------------------------------------------------------------------------------------------
// The grid as a drag source

TEST_F(GridEditingTest, ADragCarriesTheSelectedPhotoRows)
{
    show(3);
    grid->setActiveCell(kTitleCol, 2);
    grid->setSelBlock({-1, 2, -1, kFirstPhotoRow + 1}); // a sub-folder row and two photos
    // The sub-folder row in the selection is skipped. Each photo row gives "@," plus its key, and
    // the signal carries only the keys.
    EXPECT_EQ(pane->gridDragEntries(), QStringList({"@,P0000001", "@,P0000002"}));
    QSignalSpy drags(pane.get(), &ListPhotoFolderCtl::photoDragStarted);
    EXPECT_TRUE(pane->gridDragStart());
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags[0][0].toStringList(), QStringList({"P0000001", "P0000002"}));
    // A selection of sub-folder rows alone starts no drag and emits no signal.
    grid->setSelBlock({-1, 1, -1, 2});
    EXPECT_FALSE(pane->gridDragStart());
    EXPECT_EQ(drags.size(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Moves

TEST_F(GridEditingTest, TheFirstRowUpAndTheLastRowDownDoNothing)
{
    show(3);
    grid->setActiveCell(kTitleCol, kFirstPhotoRow);
    // A move that cannot go anywhere returns false and writes no list number.
    EXPECT_FALSE(pane->SwapSpreadRow(MoveDirection::Up, 1));
    grid->setActiveCell(kTitleCol, kFirstPhotoRow + 2);
    EXPECT_FALSE(pane->SwapSpreadRow(MoveDirection::Down, 1));
    EXPECT_EQ(folderOrder(), QStringList({"P0000001", "P0000002", "P0000003"}));
    EXPECT_TRUE(store.listNumbers.isEmpty());
}

TEST_F(GridEditingTest, AMoveUpStopsOnTheFirstPhotoRowAndRenumbersTheFolder)
{
    show(4);
    grid->setActiveCell(kKindCol, kFirstPhotoRow + 2);
    // The amount 50 is more than the rows above, so the move stops at the first photo row instead
    // of failing. The folder is then numbered 1 to 4.
    pane->moveValue()->setText("50");
    pane->toolButton("MoveUp")->trigger();
    EXPECT_EQ(keysOfRows(), QStringList({"F:X", "F:Y", "P0000003", "P0000001", "P0000002", "P0000004"}));
    EXPECT_EQ(folderOrder(), QStringList({"P0000003", "P0000001", "P0000002", "P0000004"}));
    EXPECT_EQ(listNumbers(), QList<qint32>({1, 2, 3, 4}));
    // The other folder's photo keeps its place and number.
    EXPECT_EQ(photos.IndexItem(2)->key(), "P0000099");
    EXPECT_FALSE(store.listNumbers.contains("P0000099.JPG"));
    // The rows show their own photos, and the selection stays on the moved row.
    EXPECT_EQ(grid->text(kKindCol, kFirstPhotoRow), "工種3");
    EXPECT_EQ(grid->ActiveRow(), kFirstPhotoRow);
    EXPECT_EQ(grid->ActiveCol(), kKindCol);

    // Two rows down by one, then the last row down: nothing more.
    grid->setActiveCell(kKindCol, kFirstPhotoRow + 1);
    grid->setSelBlock({kKindCol, kFirstPhotoRow + 1, kKindCol, kFirstPhotoRow + 2});
    // P0000001 and P0000002 move down one row past P0000004. The selected block follows to rows 4
    // and 5 of the grid, and P0000002 is numbered 4.
    EXPECT_TRUE(pane->SwapSpreadRow(MoveDirection::Down, 1));
    EXPECT_EQ(folderOrder(), QStringList({"P0000003", "P0000004", "P0000001", "P0000002"}));
    EXPECT_EQ(grid->SelBlock().row, kFirstPhotoRow + 2);
    EXPECT_EQ(grid->SelBlock().row2, kFirstPhotoRow + 3);
    EXPECT_EQ(pane->rows().PhotoKey(kFirstPhotoRow + 3), "P0000002");
    EXPECT_EQ(store.listNumbers.value("P0000002.JPG"), 4);
}

TEST_F(GridEditingTest, AMoveStartedOnASubFolderRowMovesNothing)
{
    show(2);
    grid->setActiveCell(kTitleCol, 2);
    // The active row is a sub-folder row, so no photo moves and the rows stay as they were.
    EXPECT_FALSE(pane->SwapSpreadRow(MoveDirection::Down, 1));
    EXPECT_EQ(keysOfRows(), QStringList({"F:X", "F:Y", "P0000001", "P0000002"}));
}

TEST_F(GridEditingTest, BadMoveAmountsAreRefusedAndTheBoxRestored)
{
    show(3);
    grid->setActiveCell(kTitleCol, kFirstPhotoRow + 1);
    pane->moveValue()->setText("2");
    // The valid amount "2" is entered first, so each refused entry can be shown to put "2" back
    // into the box.
    pane->moveValueEntered();
    // The box takes three characters; 1000 is refused by the same rule (PhotoListRulesTest).
    for (const char* amount : {"0", "2.5", "a", ""}) {
        SCOPED_TRACE(amount);
        seam.clear();
        pane->moveValue()->setText(QString::fromUtf8(amount));
        pane->doCommand("MoveUp");
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages()[0].text, "1～999の整数を入力して下さい");
        EXPECT_EQ(seam.messages()[0].title, "移動量設定");
        EXPECT_EQ(pane->moveValue()->text(), "2");
    }
    EXPECT_EQ(folderOrder(), QStringList({"P0000001", "P0000002", "P0000003"}));
}

TEST_F(GridEditingTest, AFailedRenumberingUndoesTheMoveAndSaysSo)
{
    show(3);
    // The renumbering fails, so the list order and the rows return to where they were before the
    // move. The message is titled after the move method.
    store.failIn = "SetPhotoListNumbers";
    grid->setActiveCell(kTitleCol, kFirstPhotoRow + 2);
    EXPECT_FALSE(pane->SwapSpreadRow(MoveDirection::Up, 1));
    EXPECT_EQ(folderOrder(), QStringList({"P0000001", "P0000002", "P0000003"}));
    EXPECT_EQ(keysOfRows(), QStringList({"F:X", "F:Y", "P0000001", "P0000002", "P0000003"}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "SwapSpreadRow");
}

// ---------------------------------------------------------------------------------------------------------------
// Sorts

TEST_F(GridEditingTest, TheHeaderSortAlwaysSortsTheWholeFolder)
{
    show(4);
    // In ascending order the expected result is P0000003 (empty), P0000001 ("3"), P0000004 ("9"),
    // P0000002 ("10"). The empty value comes first, and "10" sorts after "9".
    const QStringList kinds = {"3", "10", "", "9"};
    for (int i = 0; i < 4; ++i)
        photoOfRow(kFirstPhotoRow + i)->propertyList()->Item("工種")->setValue(kinds[i]);
    // A selection of two rows does not restrict it.
    grid->setActiveCell(kKindCol, kFirstPhotoRow);
    grid->setSelBlock({kKindCol, kFirstPhotoRow, kKindCol, kFirstPhotoRow + 1});
    seam.answer(MsgResult::Yes);
    pane->PhotoSort(kKindCol, 0, true);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, "並び替え（昇順）を実行しますか？");
    EXPECT_EQ(seam.messages()[0].title, "並び替え実行");
    EXPECT_EQ(folderOrder(), QStringList({"P0000003", "P0000001", "P0000004", "P0000002"}));
    EXPECT_EQ(keysOfRows().mid(2), folderOrder()); // the rows refilled
    EXPECT_EQ(listNumbers(), QList<qint32>({1, 2, 3, 4}));
    // After an ascending sort `SortCol` holds the column, and after the descending sort below it
    // is 0.
    EXPECT_EQ(pane->SortCol, kKindCol);

    seam.answer(MsgResult::Yes);
    pane->PhotoSort(kKindCol, 0, false);
    EXPECT_EQ(folderOrder(), QStringList({"P0000002", "P0000004", "P0000001", "P0000003"}));
    EXPECT_EQ(pane->SortCol, 0);

    // "No" sorts nothing.
    seam.answer(MsgResult::No);
    pane->PhotoSort(kKindCol, 0, true);
    EXPECT_EQ(folderOrder(), QStringList({"P0000002", "P0000004", "P0000001", "P0000003"}));
}

TEST_F(GridEditingTest, AHeaderOfNoAttributeSortsWithAnEmptyKey)
{
    show(2);
    pane->show();
    QApplication::processEvents();
    photoOfRow(kFirstPhotoRow)->propertyList()->Item("写真タイトル")->setValue("b");
    photoOfRow(kFirstPhotoRow + 1)->propertyList()->Item("写真タイトル")->setValue("a");
    seam.answer(MsgResult::Yes);
    // Column 2 holds no attribute. The question is still asked, but every key is empty, so the
    // order stays and no list number is written.
    pane->PhotoSort(2, 0, true); // "付"
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(folderOrder(), QStringList({"P0000001", "P0000002"}));
    EXPECT_TRUE(store.listNumbers.isEmpty());
    EXPECT_EQ(pane->SortCol, 2);
    // The context menu's sort takes the column of the last right-button press.
    const QRect header = grid->cellRect(kTitleCol, 0);
    // A right-button press on the title header records the column, and `mnuSortASC` sorts by it:
    // titles "b" and "a" put P0000002 first.
    pane->gridButtonPressed(Qt::RightButton, Qt::NoModifier, header.center().x(), header.center().y());
    EXPECT_EQ(pane->sortColumn(), kTitleCol);
    seam.answer(MsgResult::Yes);
    pane->doCommand("mnuSortASC");
    EXPECT_EQ(folderOrder(), QStringList({"P0000002", "P0000001"}));
}

TEST_F(GridEditingTest, TheSortDialogTakesOnlyRowsThatFollowOneAnother)
{
    // Without sub-folder rows, grid row n is photo n, so rows 2 to 4 give P0000002 to P0000004.
    show(5, false);
    grid->setRowMultiSelect(true);
    const auto selectRows = [this](const QList<int>& rows) {
        grid->clearSelection();
        for (const int r : rows)
            grid->selectionModel()->select(grid->cells()->cellIndex(1, r),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    QStringList selection;
    selectRows({2, 3, 4});
    EXPECT_TRUE(pane->getSelectedForSort(selection));
    EXPECT_EQ(selection, QStringList({"P0000002.JPG", "P0000003.JPG", "P0000004.JPG"}));
    EXPECT_TRUE(seam.messages().isEmpty());
    selection.clear();
    // The gap between rows 3 and 5 refuses the whole selection. The list stays empty and the user
    // is told once.
    selectRows({2, 3, 5});
    EXPECT_FALSE(pane->getSelectedForSort(selection));
    EXPECT_TRUE(selection.isEmpty());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, "連続した行を選択してください。");
}

TEST_F(GridEditingTest, SubFolderRowsAloneGiveAnEmptySelection)
{
    show(2);
    grid->setActiveCell(kTitleCol, 1);
    grid->setSelBlock({-1, 1, -1, 2});
    QStringList selection;
    // Sub-folder rows alone still succeed, but with an empty list of file names.
    EXPECT_TRUE(pane->getSelectedForSort(selection));
    EXPECT_TRUE(selection.isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Against a real album database

class GridEditingDatabaseTest : public AlbumDatabaseTest {
protected:
    // Declared so that the list refers to the store and the pane to the list. `TearDown` resets
    // them in reverse order before the base fixture's own teardown.
    std::unique_ptr<AlbumDatabaseStore> store;
    std::unique_ptr<PhotoList> photos;
    std::unique_ptr<ListPhotoFolderCtl> pane;

    void SetUp() override
    {
        AlbumDatabaseTest::SetUp();
        Glob().DataFolder = state.dir();
        store = std::make_unique<AlbumDatabaseStore>(connection, true);
        photos = std::make_unique<PhotoList>(store.get());
        // Drawing items between the others: they have no attribute column.
        photos->setPhotoPropertyList(editTemplate({
            {"写真ファイル名", "写真ファイル名", "Text", "1", 0},
            {"写真タイトル", "写真タイトル", "Text", "3", 127},
            {"参考図ファイル名001", "参考図ファイル名", "Text", "1", 0},
            {"項目A", "項目A", "Text", "3", 20},
            {"記録形式001", "記録形式", "Text", "1", 0},
            {"付加情報予備001", "付加情報予備", "Text", "1", 0},
            {"項目B", "項目B", "Text", "3", 20},
        }));
        pane = std::make_unique<ListPhotoFolderCtl>();
    }
    void TearDown() override
    {
        pane.reset();
        photos.reset();
        store.reset();
        AlbumDatabaseTest::TearDown();
    }
    void addPhotos(int count)
    {
        for (int n = 1; n <= count; ++n) {
            PhotoPtr p = photos->Add();
            p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
            p->setPhotoFileName(p->key() + ".JPG");
            p->propertyList()->Item("写真タイトル")->setValue("写真" + QString::number(n));
            p->setIsRemake(true);
            p->setFolderKey(kFolder);
            p->setIsRemake(false);
            // Each photo is inserted into PHOTOT before the pane shows it. A failed insert stops
            // the test.
            ASSERT_TRUE(store->AddPhotoData(*p));
        }
        pane->setPhotoList(photos.get());
        pane->setPaneEnabled(true);
        // The node has no children, so the pane has no sub-folder rows and photo n is on row n.
        PhotoListNode node;
        node.FullPath = kFolder;
        node.Key = kFolder;
        node.Text = "A";
        pane->setCurrentNode(node);
    }
    QString cell(const QString& column, int photoNo)
    {
        // Reads one column of one PHOTOT row by PhotoNo. The column name is pasted into the
        // statement, while the number is bound.
        return db().scalar("SELECT " + column + " FROM PHOTOT WHERE PhotoNo=?", {photoNo}).toString();
    }
    QStringList listOrder() { return column("SELECT PhotoFileName FROM PHOTOT ORDER BY PListNo"); }
};

TEST_F(GridEditingDatabaseTest, DrawingItemsDoNotCountInTheAttributeColumns)
{
    addPhotos(1);
    CellGrid* grid = pane->grid();
    const int colB = pane->columns().ColumnOfKey("項目B");
    const int colA = pane->columns().ColumnOfKey("項目A");
    grid->cells()->setData(grid->cells()->cellIndex(colA, 1), "値A", Qt::EditRole);
    grid->cells()->setData(grid->cells()->cellIndex(colB, 1), "値B", Qt::EditRole);
    // 写真ファイル名 PCol1, 写真タイトル PCol2, 項目A PCol3, 項目B PCol4.
    EXPECT_EQ(cell("PCol3", 1), "値A");
    EXPECT_EQ(cell("PCol4", 1), "値B");
    EXPECT_EQ(cell("PCol2", 1), "写真1");
}

TEST_F(GridEditingDatabaseTest, AFailedRowWriteLeavesRowPhotoAndCellAsTheyWere)
{
    addPhotos(1);
    // The trigger aborts any update of PCol4, which holds 項目B. The write of "値B" therefore fails,
    // and the photo, the cell and the row all stay empty.
    db().exec("CREATE TRIGGER refuse BEFORE UPDATE OF PCol4 ON PHOTOT BEGIN SELECT RAISE(ABORT, 'refused'); END");
    CellGrid* grid = pane->grid();
    const int colB = pane->columns().ColumnOfKey("項目B");
    grid->cells()->setData(grid->cells()->cellIndex(colB, 1), "値B", Qt::EditRole);
    EXPECT_EQ(photos->Item("P0000001")->propertyList()->Item("項目B")->text(), "");
    EXPECT_EQ(grid->text(colB, 1), "");
    EXPECT_EQ(cell("PCol4", 1), "");
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST_F(GridEditingDatabaseTest, AMoveNumbersTheFolderInOneTransaction)
{
    addPhotos(4);
    CellGrid* grid = pane->grid();
    grid->setActiveCell(3, 4);
    // Row 4 moved up by 2 lands on row 2, so the list order becomes P0000001, P0000004, P0000002,
    // P0000003.
    ASSERT_TRUE(pane->SwapSpreadRow(MoveDirection::Up, 2));
    EXPECT_EQ(listOrder(), QStringList({"P0000001.JPG", "P0000004.JPG", "P0000002.JPG", "P0000003.JPG"}));

    // A write refused half way: every number stays, and so do the list and the rows.
    db().exec("CREATE TRIGGER refuse BEFORE UPDATE OF PListNo ON PHOTOT WHEN NEW.PListNo = 3 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    grid->setActiveCell(3, 1);
    EXPECT_FALSE(pane->SwapSpreadRow(MoveDirection::Down, 3));
    EXPECT_EQ(listOrder(), QStringList({"P0000001.JPG", "P0000004.JPG", "P0000002.JPG", "P0000003.JPG"}));
    EXPECT_EQ(column("SELECT PListNo FROM PHOTOT ORDER BY PListNo"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(photos->IndexItem(1)->key(), "P0000001");
    EXPECT_EQ(pane->rows().PhotoKey(1), "P0000001");
    ASSERT_EQ(seam.messages().size(), 1);
}

} // namespace photolist_GridEditingTest
using namespace photolist_GridEditingTest;

// ---------------------------------------------------------------------------------------------------------------
// The customer edition in the pane

namespace photolist_GridEditingTest {

class CustomerGridTest : public GridEditingTest {
protected:
    // The customer template replaces the edit template, with 中間検査 and 伝送状態 locked and every item
    // of data type "1". Work types and contents come from `CustomerComboList`, and mode "12" is
    // set on the pane.
    void SetUp() override
    {
        GridEditingTest::SetUp();
        auto list = std::make_shared<PropertyList>();
        const struct {
            const char* key;
            const char* type;
            const char* select;
            bool locked;
        } defs[] = {{"写真ファイル名", "Text", "", false}, {"写真タイトル", "Text", "", false},
                    {"工種", "ComboList", "", false},       {"作業内容", "ComboList", "", false},
                    {"中間検査", "Text", "", true},         {"検査結果", "ComboList", "○：合格;×：再検査;－：対象外", false},
                    {"伝送状態", "Text", "", true}};
        for (const auto& d : defs) {
            PropertyPtr p = list->Add();
            p->setKey(QString::fromUtf8(d.key));
            p->setCaption(QString::fromUtf8(d.key));
            p->setPropertyType(QString::fromUtf8(d.type));
            p->setSelectItems(QString::fromUtf8(d.select));
            p->setLocked(d.locked);
            p->setDataType("1");
        }
        photos.setPhotoPropertyList(list);
        Glob().CustomerComboList = {{"基礎", {{"掘削", "要"}, {"据付", ""}}}, {"組立", {{"地組", ""}}}};
        pane->setActionMode("12");
    }
    // Maps an item key to its grid column through the pane's columns.
    int col(const char* key) const { return pane->columns().ColumnOfKey(QString::fromUtf8(key)); }
};

} // namespace photolist_GridEditingTest
using namespace photolist_GridEditingTest;

TEST_F(CustomerGridTest, AWorkTypeChoiceStoresTheChangesThatFollowItOneAfterTheOther)
{
    // No sub-folder rows, so the one photo is on row 1.
    show(1, false);
    ASSERT_EQ(grid->format(col("工種"), 1).comboItems, QStringList({"基礎", "組立"}));
    type(col("工種"), 1, "基礎");
    // Choosing 基礎 fills in its first content, 掘削. Its mark "要" goes into the locked 中間検査, and 検査結果
    // is emptied, each step stored as its own row write.
    EXPECT_EQ(value(1, "作業内容"), "掘削");
    EXPECT_EQ(value(1, "中間検査"), "要"); // locked in the template, stored all the same
    EXPECT_EQ(value(1, "検査結果"), "");
    EXPECT_EQ(grid->text(col("中間検査"), 1), "要");
    EXPECT_EQ(grid->format(col("作業内容"), 1).comboItems, QStringList({"掘削", "据付"}));
    const int writes = valueWrites();
    EXPECT_GE(writes, 4);
    EXPECT_TRUE(seam.messages().isEmpty());

    // Once the photo is inspected and sent, the contractor side cannot change its work type.
    photoOfRow(1)->propertyList()->Item("伝送状態")->setValue("検査済");
    // The photo is marked as inspected and sent, and the row is redrawn with that state.
    pane->RefreshView(false);
    type(col("工種"), 1, "組立");
    // The change is refused with one message. The old work type is put back in both the photo and
    // the cell, and the content is not cascaded.
    EXPECT_EQ(seam.texts(), QStringList({"一度送信したものは変更できません。"}));
    EXPECT_EQ(value(1, "工種"), "基礎");
    EXPECT_EQ(grid->text(col("工種"), 1), "基礎");
    EXPECT_EQ(value(1, "作業内容"), "掘削");
}

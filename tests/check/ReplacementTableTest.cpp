// The replacement table "SConvert.ini": reading and writing it, and the window "文字変換設定画面" that edits it.
#include "attributes/CellGrid.h"
#include "check/StrConvRules.h"
#include "check/frm_StrConv.h"
#include "check/mdl_StrConv.h"
#include "common/MessageSeam.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace check_ReplacementTableTest {

class ReplacementTableFixture : public ::testing::Test {
protected:
    // Deriving the path from the same folder that is passed to Fn_ReadStrConvData and
    // Fn_WriteStrConvData means each test writes and compares exactly the file those functions
    // use, in a folder that is new for each test.
    void SetUp() override { path = StrConvFilePath(clean.dir()); }
    // The bytes are written as given. Callers encode text with platform::toCp932 first, so the
    // file holds the code page the tests compare against.
    void write(const QByteArray& bytes) { testsupport::writeFile(path, bytes); }
    // EXPECT_TRUE is used instead of ASSERT_TRUE so the helper can still return a value. A failed
    // read is recorded, and whatever the list holds is still returned for comparison.
    QList<StrConvPair> read()
    {
        QList<StrConvPair> table;
        EXPECT_TRUE(Fn_ReadStrConvData(table, clean.dir()));
        return table;
    }

    // Each test's files live under clean.dir(), and seam records every message the code shows,
    // with its title and style, so tests can assert on them.
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    QString path;
};

// name becomes the suffix of the test name, text is encoded as CP932 before writing, and table is
// the exact list the read must give.
struct ReadCase {
    const char* name;
    QString text;
    QList<StrConvPair> table;
};

class ReadReplacementTableTest : public ReplacementTableFixture, public ::testing::WithParamInterface<ReadCase> {};

// Each case round-trips one file: the case text is encoded and written, then read back through the
// fixture, which also expects the read to succeed.
TEST_P(ReadReplacementTableTest, GivesThePairs)
{
    write(platform::toCp932(GetParam().text));
    EXPECT_EQ(read(), GetParam().table);
}

// A line without ';' gives an empty target, as in "①" → ("①", ""). An empty line keeps its place
// as an empty pair. Fields after the second are dropped. A last line without CRLF is still read,
// and an empty file gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadReplacementTableTest,
    ::testing::Values(
        ReadCase{"Pair", QStringLiteral("～;~\r\n"), {{QStringLiteral("～"), QStringLiteral("~")}}},
        ReadCase{"NoSeparator", QStringLiteral("①\r\n"), {{QStringLiteral("①"), QString()}}},
        ReadCase{"EmptyLine",
                 QStringLiteral("a;b\r\n\r\nc;d"),
                 {{QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("c"), QStringLiteral("d")}}},
        ReadCase{"FurtherFields", QStringLiteral("a;b;c\r\n"), {{QStringLiteral("a"), QStringLiteral("b")}}},
        ReadCase{"EmptyFile", QString(), {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The same list is passed to two reads. Three pairs followed by a one-pair file must leave exactly
// one pair, so the read has to replace the list's contents rather than append to them or overwrite
// them in place.
TEST_F(ReplacementTableFixture, AShorterFileReadAfterALongerOneLeavesNoStalePair)
{
    write("a;1\r\nb;2\r\nc;3\r\n");
    QList<StrConvPair> table;
    ASSERT_TRUE(Fn_ReadStrConvData(table, clean.dir()));
    write("x;9\r\n");
    ASSERT_TRUE(Fn_ReadStrConvData(table, clean.dir()));
    EXPECT_EQ(table, (QList<StrConvPair>{{QStringLiteral("x"), QStringLiteral("9")}}));
}

// With no file, the read returns false and shows exactly the one message naming SConvert.ini. The
// caller's list keeps its single pair.
TEST_F(ReplacementTableFixture, AMissingFileIsReportedAndTheTableKept)
{
    QList<StrConvPair> table{{QStringLiteral("a"), QStringLiteral("b")}};
    EXPECT_FALSE(Fn_ReadStrConvData(table, clean.dir()));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("環境設定ﾌｧｲﾙ(SConvert.ini)がありません")});
    EXPECT_EQ(table.size(), 1);
}

// U+20BB7 lies outside CP932, yet the table must read back equal. The second write holds only
// code-page characters and shows the plain format: "source;target" plus CRLF for each pair, and
// ";" for an empty pair.
TEST_F(ReplacementTableFixture, WrittenTablesReadBackAndCharactersOutsideTheCodePageSurvive)
{
    const QList<StrConvPair> table{
        {QStringLiteral("①"), QStringLiteral("(1)")}, {}, {QStringLiteral("\U00020BB7"), QStringLiteral("吉")}};
    ASSERT_TRUE(Fn_WriteStrConvData(table, clean.dir()));
    EXPECT_EQ(read(), table);
    const QList<StrConvPair> plain{{QStringLiteral("①"), QStringLiteral("(1)")}, {}};
    ASSERT_TRUE(Fn_WriteStrConvData(plain, clean.dir()));
    EXPECT_EQ(testsupport::readFile(path), platform::toCp932(QStringLiteral("①;(1)\r\n;\r\n")));
}

// ---- The grid rules ----------------------------------------------------------------------------------------------

class ReplacementGridTest : public ReplacementTableFixture {
protected:
    // Every grid test starts with the one pair ～;~, both in the file and in the in-memory table,
    // so row 1 of the grid is filled.
    void SetUp() override
    {
        ReplacementTableFixture::SetUp();
        write(platform::toCp932(QStringLiteral("～;~\r\n")));
        table = read();
    }
    // The window is given the fixture's table, and cmdSet_Click changes it, so the window is
    // destroyed here, before the fixture's members.
    void TearDown() override { window.reset(); }
    frm_StrConv& open()
    {
        // The window edits this table in place. Tests inspect the fixture's table after
        // cmdSet_Click, not a copy.
        window = std::make_unique<frm_StrConv>(table, clean.dir());
        window->show();
        return *window;
    }
    // Types into a cell as the user does.
    void type(int col, int row, const QString& text)
    {
        CellGridModel* cells = window->sprStrConv->cells();
        // Setting data through the model with EditRole follows the same path as a user's edit,
        // which is what sets ChangeFlg (see the test of rows one and three).
        cells->setData(cells->cellIndex(col, row), text, Qt::EditRole);
    }

    QList<StrConvPair> table;
    std::unique_ptr<frm_StrConv> window;
};

// Row 0 is the header. Column 1 holds the source and column 2 the target, and pair i appears at
// row i + 1, so the appended pair shows at row 2. Opening alone must not mark a change.
TEST_F(ReplacementGridTest, TheGridShowsTheTableInMemory)
{
    // The pair is added only in memory, not in the file, so the grid must show the list it was
    // given rather than re-read the file.
    table.append({QStringLiteral("①"), QStringLiteral("(1)")});
    open();
    EXPECT_EQ(window->sprStrConv->text(1, 0), QStringLiteral("変換前"));
    EXPECT_EQ(window->sprStrConv->text(2, 0), QStringLiteral("変換後"));
    EXPECT_EQ(window->sprStrConv->text(1, 2), QStringLiteral("①"));
    EXPECT_EQ(window->sprStrConv->text(2, 2), QStringLiteral("(1)"));
    EXPECT_GE(window->sprStrConv->MaxRows(), 100);
    EXPECT_FALSE(window->ChangeFlg());
}

// Row 2 is left empty between row 1 and the typed row 3. It is kept as an empty pair and written
// as ";". A successful save also clears the change flag.
TEST_F(ReplacementGridTest, RowsOneAndThreeGiveThreePairsWithAnEmptyMiddle)
{
    open();
    type(1, 3, QStringLiteral("①"));
    type(2, 3, QStringLiteral("(1)"));
    EXPECT_TRUE(window->ChangeFlg());
    EXPECT_TRUE(window->cmdSet_Click());
    const QList<StrConvPair> expected{
        {QStringLiteral("～"), QStringLiteral("~")}, {}, {QStringLiteral("①"), QStringLiteral("(1)")}};
    EXPECT_EQ(table, expected);
    EXPECT_EQ(testsupport::readFile(path), platform::toCp932(QStringLiteral("～;~\r\n;\r\n①;(1)\r\n")));
    EXPECT_FALSE(window->ChangeFlg());
}

// Emptying the only filled row gives an empty table, and the file is still written, as zero bytes
// rather than removed.
TEST_F(ReplacementGridTest, ClearingEveryRowWritesAnEmptyFile)
{
    open();
    type(1, 1, QString());
    type(2, 1, QString());
    EXPECT_TRUE(window->cmdSet_Click());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(testsupport::readFile(path).isEmpty());
}

// Only one cell of row 2 is typed into. expectedCol is the other, empty cell, where the cursor
// must land.
struct RefusalCase {
    const char* name;
    int col; // the cell typed into, in row 2
    int expectedCol;
};

class ReplacementRefusalTest : public ReplacementGridTest, public ::testing::WithParamInterface<RefusalCase> {};

// A half-filled row is refused with one "入力ﾁｪｯｸ" message. The cursor moves to the empty cell of
// that row. Neither the in-memory table nor the file changes: the file still holds exactly the
// bytes SetUp wrote.
TEST_P(ReplacementRefusalTest, PutsTheCursorOnTheEmptyCell)
{
    open();
    type(GetParam().col, 2, QStringLiteral("x"));
    EXPECT_FALSE(window->cmdSet_Click());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("未入力の箇所があります。\r\n入力してください。"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("入力ﾁｪｯｸ"));
    EXPECT_EQ(window->sprStrConv->ActiveCol(), GetParam().expectedCol);
    EXPECT_EQ(window->sprStrConv->ActiveRow(), 2);
    EXPECT_EQ(table.size(), 1); // nothing taken
    EXPECT_EQ(testsupport::readFile(path), QByteArray("\x81\x60;~\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplacementRefusalTest,
                         ::testing::Values(RefusalCase{"TargetWithoutSource", 2, 1},
                                           RefusalCase{"SourceWithoutTarget", 1, 2}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// Cells holding only spaces count as empty, so this row is neither refused nor taken, and the
// table keeps its one pair.
TEST_F(ReplacementGridTest, BlanksAloneCountAsEmpty)
{
    open();
    type(1, 2, QStringLiteral("  "));
    type(2, 2, QStringLiteral(" "));
    EXPECT_TRUE(window->cmdSet_Click());
    EXPECT_EQ(table.size(), 1);
}

// answer is scripted into the seam before closing. saved and closed are the expected outcomes for
// that answer.
struct CloseCase {
    const char* name;
    MsgResult answer;
    bool saved;
    bool closed;
};

class ReplacementCloseTest : public ReplacementGridTest, public ::testing::WithParamInterface<CloseCase> {};

// After an edit, closing asks one Yes/No/Cancel question. Yes saves (two pairs, and the file holds
// "(1)") and closes. No closes without saving. Cancel keeps the window open with the edit and the
// change flag intact.
TEST_P(ReplacementCloseTest, AfterAnEditAsksWhetherToSave)
{
    const CloseCase& c = GetParam();
    open();
    type(1, 2, QStringLiteral("①"));
    type(2, 2, QStringLiteral("(1)"));
    seam.answer(c.answer);
    window->cmdBack_Click();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("変更を保存しますか？"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("保存確認"));
    EXPECT_EQ(seam.messages()[0].style & MB::ButtonMask, int(MB::YesNoCancel));
    EXPECT_EQ(table.size(), c.saved ? 2 : 1);
    EXPECT_EQ(testsupport::readFile(path).contains("(1)"), c.saved);
    EXPECT_EQ(window->isVisible(), !c.closed);
    if (!c.closed) {
        EXPECT_TRUE(window->ChangeFlg());
        EXPECT_EQ(window->sprStrConv->text(1, 2), QStringLiteral("①"));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplacementCloseTest,
                         ::testing::Values(CloseCase{"Yes", MsgResult::Yes, true, true},
                                           CloseCase{"No", MsgResult::No, false, true},
                                           CloseCase{"Cancel", MsgResult::Cancel, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Without an edit, closing shows no message at all.
TEST_F(ReplacementGridTest, WithoutAnEditTheWindowClosesAtOnce)
{
    open();
    window->cmdBack_Click();
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(window->isVisible());
}

} // namespace check_ReplacementTableTest
using namespace check_ReplacementTableTest;

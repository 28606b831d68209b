// The photo list's column widths file: matched by header text across template changes, hidden columns, the
// order of duplicate lines, a hand-edited file that does not read, no file at all, the C-locale number form and
// a save that fails part-way.
#include "attributes/CellGrid.h"
#include "common/MessageSeam.h"
#include "photolist/clsSprWidth.h"
#include "platform/TextCodec.h"
#include "EnvVar.h"
#include "TestSupport.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

namespace photolist_SprWidthTest {

// Builds bare grids and a width file in a temporary directory that is removed after each test.
class SprWidthTest : public ::testing::Test {
protected:
    // A grid whose columns 1, 2 ... carry these headers.
    static std::unique_ptr<CellGrid> grid(const QStringList& headers)
    {
        // Headers sit in row 0 of columns 1 to n, and only that row exists, which is all that
        // saving and loading need.
        auto g = std::make_unique<CellGrid>();
        g->setMaxCols(int(headers.size()));
        g->setMaxRows(1);
        for (int c = 1; c <= headers.size(); ++c)
            g->setText(c, 0, headers[c - 1]);
        return g;
    }
    QString path() const { return dir.path() + "/CSprWth.ini"; }
    void writeLines(const QString& text) { testsupport::writeCp932(path(), text); }

    QTemporaryDir dir;
    // Collects the messages the code would show, so a test can check that none were raised.
    ScriptedMessageSeam seam;
};

TEST_F(SprWidthTest, WritesOneLinePerColumnFromTheSecondOnInCodePage932)
{
    auto g = grid({"  ", "付", "写真タイトル", "撮影年月日"});
    g->setColWidth(1, 3);
    g->setColWidth(2, 2.1);
    g->setColWidth(3, 13.2);
    g->setColWidth(4, 11);
    // Column 1 gets no line; each later column is written as header, tab, width and CRLF, with the
    // width in shortest form (2.1, 11).
    clsSprWidth store;
    ASSERT_EQ(store.SaveWidth(*g, path()), 0);
    EXPECT_EQ(store.ErrDesc(), "");
    EXPECT_EQ(testsupport::readFile(path()), platform::toCp932("付\t2.1\r\n写真タイトル\t13.2\r\n撮影年月日\t11\r\n"));
}

TEST_F(SprWidthTest, AHiddenColumnIsSavedAsOneAndComesBackOneWide)
{
    auto g = grid({"  ", "付", "写真ファイル名"});
    // A hidden column is saved with width 1, whatever its width was, and loads back one wide.
    g->setColWidth(3, 14);
    g->setColHidden(3, true);
    clsSprWidth store;
    ASSERT_EQ(store.SaveWidth(*g, path()), 0);
    EXPECT_TRUE(testsupport::readFile(path()).contains(platform::toCp932("写真ファイル名\t1\r\n")));

    auto again = grid({"  ", "付", "写真ファイル名"});
    ASSERT_EQ(store.LoadWidth(*again, path()), 0);
    EXPECT_DOUBLE_EQ(again->ColWidth(3), 1);
}

TEST_F(SprWidthTest, AfterATemplateChangeColumnsFindTheirWidthsByHeaderAndNewOnesKeepTheDefault)
{
    auto before = grid({"  ", "付", "写真タイトル", "工種", "撮影箇所"});
    before->setColWidth(3, 20);
    before->setColWidth(4, 6.5);
    before->setColWidth(5, 15.25);
    clsSprWidth store;
    ASSERT_EQ(store.SaveWidth(*before, path()), 0);

    // 工種 removed, 種別 added, 撮影箇所 moved left.
    auto after = grid({"  ", "付", "写真タイトル", "撮影箇所", "種別"});
    // Widths follow the headers, not the positions: 撮影箇所 moves from column 5 to 4 with its 15.25,
    // and the new 種別 column has no line, so it keeps the default.
    ASSERT_EQ(store.LoadWidth(*after, path()), 0);
    EXPECT_DOUBLE_EQ(after->ColWidth(3), 20);
    EXPECT_DOUBLE_EQ(after->ColWidth(4), 15.25);
    EXPECT_DOUBLE_EQ(after->ColWidth(5), CellGrid::kDefaultColWidth);
}

TEST_F(SprWidthTest, TheLastLineOfAHeaderWinsAndColumnsOfOneHeaderAllTakeIt)
{
    // Lines are read in order and a later line overrides an earlier one, so 工種 ends at 9 in every
    // column with that header; the どこにもない line matches no column, and its unreadable width raises
    // no error.
    writeLines("工種\t5\r\n撮影箇所\t7\r\n工種\t9\r\nどこにもない\tx\r\n");
    auto g = grid({"工種", "工種", "撮影箇所", "工種"});
    clsSprWidth store;
    ASSERT_EQ(store.LoadWidth(*g, path()), 0);
    EXPECT_DOUBLE_EQ(g->ColWidth(1), CellGrid::kDefaultColWidth); // column 1 is never read
    EXPECT_DOUBLE_EQ(g->ColWidth(2), 9);
    EXPECT_DOUBLE_EQ(g->ColWidth(3), 7);
    EXPECT_DOUBLE_EQ(g->ColWidth(4), 9);
}

TEST_F(SprWidthTest, AHandEditedLineThatDoesNotReadFailsAndKeepsTheWidthsSetBeforeIt)
{
    // The second line has no tab and stops loading: 付 has already taken 3, and the 撮影箇所 line after
    // it is never applied.
    writeLines("付\t3\r\n工種\r\n撮影箇所\t12\r\n");
    auto g = grid({"  ", "付", "工種", "撮影箇所"});
    clsSprWidth store;
    EXPECT_EQ(store.LoadWidth(*g, path()), clsSprWidth::kErrTypeMismatch);
    EXPECT_EQ(store.ErrDesc(), "型が一致しません。");
    EXPECT_DOUBLE_EQ(g->ColWidth(2), 3);
    EXPECT_DOUBLE_EQ(g->ColWidth(3), CellGrid::kDefaultColWidth);
    EXPECT_DOUBLE_EQ(g->ColWidth(4), CellGrid::kDefaultColWidth);
}

TEST_F(SprWidthTest, NoFileGivesMinusTwoAndNoMessage)
{
    auto g = grid({"  ", "付"});
    clsSprWidth store;
    // A missing file is a quiet outcome, with a code of its own, no error text and no message.
    EXPECT_EQ(store.LoadWidth(*g, path()), clsSprWidth::kNoFile);
    EXPECT_EQ(store.ErrDesc(), "");
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_DOUBLE_EQ(g->ColWidth(2), CellGrid::kDefaultColWidth);
}

// A width written while the locale writes numbers with a decimal comma reads back exactly.
TEST_F(SprWidthTest, WidthsReadBackExactlyUnderADecimalCommaLocale)
{
    auto again = grid({"  ", "a", "b", "c"});
    int saved = -1;
    int loaded = -1;
    {
        // Saving and loading both run while the German locale is in force; the results are checked
        // after the guard has restored the locale.
        const testsupport::Locale german(QLocale(QLocale::German, QLocale::Germany), "de_DE.UTF-8");
        auto g = grid({"  ", "a", "b", "c"});
        g->setColWidth(2, 12.5);
        g->setColWidth(3, 2.1);
        g->setColWidth(4, 1.0 / 3);
        clsSprWidth store;
        saved = store.SaveWidth(*g, path());
        loaded = store.LoadWidth(*again, path());
    }
    ASSERT_EQ(saved, 0);
    ASSERT_EQ(loaded, 0);
    // The file carries a decimal point despite the locale, and widths are compared at float
    // precision, including one third.
    EXPECT_TRUE(testsupport::readFile(path()).contains("a\t12.5\r\n"));
    EXPECT_EQ(float(again->ColWidth(2)), 12.5f);
    EXPECT_EQ(float(again->ColWidth(3)), 2.1f);
    EXPECT_EQ(float(again->ColWidth(4)), float(1.0 / 3));
}

// A save that fails part-way (a full disk, here a file-size limit) keeps the previous file whole.
TEST_F(SprWidthTest, AFailedSaveKeepsThePreviousFile)
{
    auto small = grid({"  ", "付"});
    clsSprWidth store;
    // A first small save gives the file that the failed save must leave untouched.
    ASSERT_EQ(store.SaveWidth(*small, path()), 0);
    const QByteArray previous = testsupport::readFile(path());

    QStringList headers{"  "};
    for (int i = 0; i < 200; ++i)
        headers << QStringLiteral("項目%1").arg(i);
    auto large = grid(headers);
    int result = 0;
    // The 200 headers cannot fit in 512 bytes, so the save fails while writing.
    testsupport::withFileSizeLimit(512, [&] { result = store.SaveWidth(*large, path()); });

    EXPECT_EQ(result, clsSprWidth::kErrFileAccess);
    EXPECT_TRUE(store.ErrDesc().startsWith("パス/ファイル アクセス エラーです。"));
    EXPECT_EQ(testsupport::readFile(path()), previous);
    // The directory holds only the width file, so the failed save leaves no partial file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"CSprWth.ini"}); // no half-written file left
}

} // namespace photolist_SprWidthTest
using namespace photolist_SprWidthTest;

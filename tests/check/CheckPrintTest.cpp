// The check result sheet: its header and footer texts and their markup, the row-to-page flow of the table, the sheet
// on the page model (landscape, margins, headers only with rows, page breaks by row heights), the page dialog, and
// the preview and print of a result grid into a PDF.
#include "attributes/CellGrid.h"
#include "check/CheckResultPrint.h"
#include "check/CheckResults.h"
#include "check/PrintMarkup.h"
#include "check/frm_CheckPrint.h"
#include "check/frm_PriPage.h"
#include "check/mdl_Check.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/PageTable.h"
#include "common/StringFunctions.h"
#include "platform/SaveFile.h"

#include "FullMedium.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace check_CheckPrintTest {

// ---- Header and footer ------------------------------------------------------------------------------------------

struct DateCase {
    // A date given to the header and the text expected after 「チェック日付：」. Month and day carry no
    // leading zero, so 5 March 2021 reads 2021/3/5.
    QDate day;
    const char* shown;
};

class HeaderDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(HeaderDateTest, DatesWithoutLeadingZeros)
{
    const QString header = CheckSheetHeader(QStringLiteral("チェック"), GetParam().day, QStringLiteral("基準"), 3);
    // The date must sit in a right-aligned run ("/r") followed by seven blanks and a line end.
    // Searching for the whole run checks the date's place and padding as well as its digits.
    EXPECT_TRUE(header.contains(QStringLiteral("/r") + QStringLiteral("チェック日付：")
                                + QString::fromUtf8(GetParam().shown) + QStringLiteral("       /n")))
        << header.toStdString();
}

// These three dates cover a one-digit month and day, a two-digit month and day, and a two-digit
// month with a one-digit day.
INSTANTIATE_TEST_SUITE_P(Days, HeaderDateTest,
                         ::testing::Values(DateCase{QDate(2021, 3, 5), "2021/3/5"},
                                           DateCase{QDate(2021, 12, 25), "2021/12/25"},
                                           DateCase{QDate(2020, 10, 1), "2020/10/1"}));

TEST(CheckSheetTexts, HeaderAndFooterAsTheSheetPrintsThem)
{
    // As the markup tests show, /fz"n" sets a size, /c, /r and /l set the alignment, and /fb1 sets
    // bold. This header is a centred 16-point bold title, a blank line, a right-aligned 12-point
    // date, two left lines for the standard's heading and its name with a leading blank, and the
    // error count, where a zero count still reads "0件".
    EXPECT_EQ(CheckSheetHeader(QStringLiteral("チェック"), QDate(2021, 3, 5), QStringLiteral("写真管理基準"), 0),
              QStringLiteral("/fz\"16\"/c/fb1電子成果物 エラーチェック結果/n/n"
                             "/fz\"12\"/rチェック日付：2021/3/5       /n"
                             "/fz\"10\"/fu0/l【適用要領・基準】/n"
                             "/fz\"10\"/fu0/l 写真管理基準/n"
                             "/fz\"12\"/fb1/fu0/n○エラー件数：0件/n"));
    // The trailing "/r/p" puts the page number at the right of the footer's own line, as the first
    // markup case shows.
    EXPECT_EQ(CheckSheetFooter(QStringLiteral("現場写真"), QStringLiteral("16.0.4")),
              QStringLiteral("デジタル写真管理システム 現場写真 Ver 16.0.4/r/p"));
}

// The product's name is said once: a title that begins with the system's name (the product's own, with a half- or
// full-width blank) stands alone, an empty one leaves the system's name.
TEST(CheckSheetTexts, FooterSaysTheProductNameOnce)
{
    // In the first two cases the title already begins with the system's name, with a half-width or
    // a full-width blank, and stands alone. The third shows that surrounding blanks are trimmed
    // before that test. The fourth shows that an empty title leaves one blank between the system's
    // name and "Ver".
    const struct {
        const char16_t* title;
        const char16_t* footer;
    } cases[] = {
        {u"デジタル写真管理システム Orvane", u"デジタル写真管理システム Orvane Ver 16.0.1/r/p"},
        {u"デジタル写真管理システム　Orvane", u"デジタル写真管理システム　Orvane Ver 16.0.1/r/p"},
        {u" デジタル写真管理システム Orvane ", u"デジタル写真管理システム Orvane Ver 16.0.1/r/p"},
        {u"", u"デジタル写真管理システム Ver 16.0.1/r/p"},
    };
    // The title is streamed on failure so that the failing case can be told apart from the others.
    for (const auto& c : cases) {
        EXPECT_EQ(CheckSheetFooter(QString::fromUtf16(c.title), QStringLiteral("16.0.1")), QString::fromUtf16(c.footer))
            << QString::fromUtf16(c.title).toStdString();
    }
}

TEST(CheckSheetTexts, SetupTakesTodayTitleAndVersion)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    setApplicationTitle(QStringLiteral("現場写真"));
    // The clock is fixed so that the header's date is known. The expected header is built from
    // 2021-03-05 only, so the 23:59 time-of-day must not show in it.
    setClock([] { return QDateTime(QDate(2021, 3, 5), QTime(23, 59)); });
    const CheckPrintSetup setup = SSPrintSet(true, QStringLiteral("チェック"), QStringLiteral("基準"), 12);
    // The empty function is set straight after the call, so the fixed time reaches only
    // SSPrintSet.
    setClock({});
    EXPECT_TRUE(setup.landscape);
    // Sizes are in twips, as is the rest of the page model; the A4 paper below is 11906 by 16838.
    EXPECT_EQ(setup.margin, 1000);
    EXPECT_TRUE(setup.headers);
    EXPECT_EQ(setup.jobName, QStringLiteral("CheckSheet"));
    EXPECT_EQ(setup.header,
              CheckSheetHeader(QStringLiteral("チェック"), QDate(2021, 3, 5), QStringLiteral("基準"), 12));
    // The footer is built from the title set above and from GetAppVersionText, so SSPrintSet reads
    // both when it is called.
    EXPECT_EQ(setup.footer, CheckSheetFooter(QStringLiteral("現場写真"), GetAppVersionText()));
}

// ---- Markup -----------------------------------------------------------------------------------------------------

// One line as "L:text|C:text|R:text" with each run's size and "b" for bold: "R:チェック@12b".
QString describe(const PrintMarkupLine& line)
{
    QStringList parts;
    const char* names[3] = {"L:", "C:", "R:"};
    // Runs are listed part by part: every left run first, then centre, then right. The expected
    // strings therefore follow that order, not the order of the markup; "/rd/ce" yields C:e before
    // R:d.
    for (int p = 0; p < 3; ++p) {
        for (const PrintMarkupRun& run : line.parts[p])
            parts << QString::fromLatin1(names[p]) + run.text + QLatin1Char('@') + QString::number(run.font.size)
                    + (run.font.bold ? QStringLiteral("b") : QString());
    }
    return parts.join(QLatin1Char('|'));
}

// A markup text, the page number that replaces /p, and each parsed line as describe() renders it.
// An empty entry stands for an empty line.
struct MarkupCase {
    const char* markup;
    int page;
    std::vector<const char*> lines;
};

class MarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, ReadsLinesPartsAndFonts)
{
    const MarkupCase& c = GetParam();
    // Runs that never set /fz take the page font's 10 points, which is why every case without a
    // size expects "@10".
    const QList<PrintMarkupLine> lines =
        ParsePrintMarkup(QString::fromUtf8(c.markup), c.page, PageFont{QStringLiteral("ＭＳ Ｐゴシック"), 10});
    QStringList got;
    for (const PrintMarkupLine& line : lines)
        got << describe(line);
    QStringList expected;
    for (const char* l : c.lines)
        expected << QString::fromUtf8(l);
    EXPECT_EQ(got, expected);
}

// In the second case /fb1 from the first line still holds on later lines, so "基準" is bold although
// its own line sets only /fz and /fu0. In the third case a, b and c go left (only a is bold), d
// goes right and e goes centre.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkupTest,
    ::testing::Values(
        // The footer: the page number at the right of the same line.
        MarkupCase{"システム Ver 1.2.3/r/p", 7, {"L:システム Ver 1.2.3@10|R:7@10"}},
        // Settings hold over line ends; an empty line stays, the one after the closing "/n" does not.
        MarkupCase{"/fz\"16\"/c/fb1題/n/n/fz\"12\"/r日付  /n/fz\"10\"/fu0/l基準/n",
                   1,
                   {"C:題@16b", "", "R:日付  @12b", "L:基準@10b"}},
        MarkupCase{"/fb1a/fb0b/lc/rd/ce", 1, {"L:a@10b|L:b@10|L:c@10|C:e@10|R:d@10"}},
        // A size without its closing quote is text.
        MarkupCase{"/fz\"12x", 1, {"L:/fz\"12x@10"}}));

TEST(PrintMarkupTest, LinesStackAndShareTheirBaseline)
{
    // There are two lines: a centred 16-point title, then a left 8-point run followed by a
    // 20-point run, with "右" still at 20 points pushed to the right.
    const QList<PrintMarkupLine> lines =
        ParsePrintMarkup(QStringLiteral("/fz\"16\"/c題/n/l/fz\"8\"小/fz\"20\"大/r右/n"), 1,
                         PageFont{QStringLiteral("ＭＳ Ｐゴシック"), 10});
    ASSERT_EQ(lines.size(), 2);
    Page page;
    // The arguments are the left edge 1000, the right edge 9000 and the top 500. The height it
    // returns must match what PrintMarkupHeight computes without drawing.
    const double height = DrawPrintMarkup(page, lines, 1000, 9000, 500);
    EXPECT_DOUBLE_EQ(height, PrintMarkupHeight(lines));
    // One text op per run, in markup order.
    ASSERT_EQ(page.ops.size(), 4u);
    const auto& title = std::get<TextPageOp>(page.ops[0]);
    const auto& small = std::get<TextPageOp>(page.ops[1]);
    const auto& large = std::get<TextPageOp>(page.ops[2]);
    const auto& right = std::get<TextPageOp>(page.ops[3]);
    // The title's middle lands halfway between 1000 and 9000, which is 5000.
    EXPECT_NEAR(title.at.x() + PageTextWidth(title.font, title.text) / 2, 5000, 0.5); // centred
    EXPECT_EQ(title.at.y(), 500);
    EXPECT_EQ(small.at.x(), 1000);
    EXPECT_NEAR(large.at.x(), 1000 + PageTextWidth(small.font, small.text), 0.01);
    EXPECT_NEAR(right.at.x() + PageTextWidth(right.font, right.text), 9000, 0.01);
    // A run's baseline is its top plus its font's ascent. Runs on one line share it, so the
    // smaller run starts lower (a greater y) than the larger one.
    const auto baseline = [](const TextPageOp& t) { return t.at.y() + QFontMetricsF(t.font.font()).ascent(); };
    EXPECT_NEAR(baseline(small), baseline(large), 0.01);
    EXPECT_GT(small.at.y(), large.at.y());
    // The second line begins no higher than the first line's top plus the title font's height.
    EXPECT_GE(large.at.y(), title.at.y() + QFontMetricsF(title.font.font()).height() - 0.01);
}

// ---- Rows onto pages ----------------------------------------------------------------------------------------------

struct FlowCase {
    // Each row's height, the room on the first page, the room on every later page, and the
    // zero-based page each row is expected to land on.
    std::vector<double> heights;
    double firstRoom;
    double pageRoom;
    std::vector<int> pages;
};

class RowFlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(RowFlowTest, RowsGoToTheNextPageByTheirHeights)
{
    const FlowCase& c = GetParam();
    const QList<int> pages = TableRowPages(QList<double>(c.heights.begin(), c.heights.end()), c.firstRoom, c.pageRoom);
    EXPECT_EQ(pages, QList<int>(c.pages.begin(), c.pages.end()));
}

// For heights 100 ×4 with rooms 150 then 250: row 1 fits on page 0, but 100+100 > 150 sends row 2
// to page 1, where 200 ≤ 250 keeps row 3. Then 300 > 250 sends row 4 to page 2. In {50,400,50} the
// tall row overflows page 0, and 400+50 > 300 then pushes the last row on as well.
INSTANTIATE_TEST_SUITE_P(
    Heights, RowFlowTest,
    ::testing::Values(FlowCase{{}, 100, 100, {}}, FlowCase{{100, 100, 100}, 300, 300, {0, 0, 0}}, // an exact fit stays
                      FlowCase{{100, 100, 100}, 299, 299, {0, 0, 1}},         // a twip short goes on
                      FlowCase{{100, 100, 100, 100}, 150, 250, {0, 1, 1, 2}}, // the first page has less room
                      FlowCase{{50, 400, 50}, 300, 300, {0, 1, 2}},           // a row taller than a page stands alone
                      FlowCase{{400, 50}, 300, 300, {0, 1}},                  // also as the first row
                      FlowCase{{100, 250, 40}, 300, 300, {0, 1, 1}},          // a tall row moves, a short one follows
                      FlowCase{{100}, -50, 300, {0}}));                       // the first row goes on the first page

// ---- The sheet ----------------------------------------------------------------------------------------------------

const QStringList kCaptions = {
    QStringLiteral("対象"), QStringLiteral("写真タイトル"), QStringLiteral("ファイル名"), QStringLiteral("項目名"),
    QStringLiteral("列"),   QStringLiteral("行"),           QStringLiteral("エラー内容")};
// These are grid widths. CheckSheetWidths multiplies them by its scale, so the message column is
// 60 × 100 = 6000 plus its padding.
const QList<double> kWidths = {10, 24, 16, 16, 5, 5, 60};

// Rows look like the check's photo rows. The column and row columns are left empty. File names are
// zero-padded to seven digits: row 12 gives P0000012.JPG.
CheckSheetGrid sheetGrid(int rows, int tallEvery = 0)
{
    CheckSheetGrid grid;
    grid.captions = kCaptions;
    grid.widths = kWidths;
    for (int r = 1; r <= rows; ++r) {
        QString message = QStringLiteral("必須項目が未入力です。") + QString::number(r);
        // Every tallEvery-th row gets three more lines joined by CRLF. These taller rows make page
        // breaks depend on row heights and not on a row count.
        if (tallEvery > 0 && r % tallEvery == 0)
            message += QStringLiteral("\r\n二行目\r\n三行目\r\n四行目");
        grid.rows << QStringList{QStringLiteral("写真"),
                                 QStringLiteral("題") + QString::number(r),
                                 QStringLiteral("P%1.JPG").arg(r, 7, 10, QLatin1Char('0')),
                                 QStringLiteral("工種"),
                                 QString(),
                                 QString(),
                                 message};
    }
    return grid;
}

CheckPrintSetup setupFor(int rows)
{
    CheckPrintSetup setup;
    // Column headers only when there are rows, matching the sheet built without rows below.
    setup.headers = rows > 0;
    setup.header = CheckSheetHeader(QStringLiteral("チェック"), QDate(2021, 3, 5), QStringLiteral("基準"), rows);
    setup.footer = CheckSheetFooter(QStringLiteral("現場写真"), QStringLiteral("16.0.4"));
    return setup;
}

PageDocument a4Portrait()
{
    PageDocument document;
    // A4 portrait in twips; BuildCheckSheet is expected to turn it to landscape.
    document.paperSize = QSizeF(11906, 16838);
    return document;
}

// Texts in the order their ops were added, so the text after the footer is the footer line's right
// run.
QStringList textsOf(const Page& page)
{
    QStringList out;
    for (const PageOp& op : page.ops)
        if (const auto* t = std::get_if<TextPageOp>(&op))
            out << t->text;
    return out;
}

// Table cells are drawn as rectangles, so a count of zero means no table was drawn.
int rectanglesOf(const Page& page)
{
    int n = 0;
    for (const PageOp& op : page.ops)
        n += std::holds_alternative<RectanglePageOp>(op) ? 1 : 0;
    return n;
}

TEST(CheckSheetTest, WithoutRowsOnePageCountsNoneAndHasNoHeaders)
{
    PageDocument document = a4Portrait();
    BuildCheckSheet(document, setupFor(0), sheetGrid(0));
    ASSERT_EQ(document.pageCount(), 1);
    EXPECT_EQ(document.paperSize, QSizeF(16838, 11906)); // turned to landscape
    EXPECT_EQ(document.margins, QMarginsF(1000, 1000, 1000, 1000));
    const QStringList texts = textsOf(document.pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("○エラー件数：0件")));
    EXPECT_TRUE(texts.contains(QStringLiteral("電子成果物 エラーチェック結果")));
    // The standard's name carries the blank the header markup puts before it.
    EXPECT_TRUE(texts.contains(QStringLiteral(" 基準")));
    EXPECT_TRUE(texts.contains(QStringLiteral("デジタル写真管理システム 現場写真 Ver 16.0.4")));
    // The page number is the right run of the footer line, so it is the text op that directly
    // follows the footer.
    EXPECT_EQ(texts.value(texts.indexOf(QStringLiteral("デジタル写真管理システム 現場写真 Ver 16.0.4")) + 1),
              QStringLiteral("1"));
    EXPECT_FALSE(texts.contains(QStringLiteral("対象"))); // no column headers
    EXPECT_EQ(rectanglesOf(document.pages[0]), 0);
}

TEST(CheckSheetTest, RowsBreakOverPagesWithinTheMargins)
{
    PageDocument document = a4Portrait();
    const int rows = 90;
    // 90 rows with every seventh one four lines high, enough to need more than two landscape
    // pages.
    BuildCheckSheet(document, setupFor(rows), sheetGrid(rows, 7));
    ASSERT_GT(document.pageCount(), 2);
    // The lowest y the page's content may reach: the landscape height minus the 1000-twip bottom
    // margin.
    const double bottom = 11906 - 1000;
    QList<int> numbers; // the row numbers in print order
    for (int p = 0; p < document.pageCount(); ++p) {
        const Page& page = document.pages[p];
        const QStringList texts = textsOf(page);
        // The header, the column captions and the footer with its page number on every page.
        EXPECT_TRUE(texts.contains(QStringLiteral("電子成果物 エラーチェック結果"))) << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("○エラー件数：90件"))) << p;
        // The caption "エラー内容" appears exactly once per page, so the column captions repeat on
        // every page without being drawn twice.
        EXPECT_EQ(texts.count(QStringLiteral("エラー内容")), 1) << p;
        const qsizetype footer = texts.indexOf(QStringLiteral("デジタル写真管理システム 現場写真 Ver 16.0.4"));
        ASSERT_GE(footer, 0) << p;
        EXPECT_EQ(texts.value(footer + 1), QString::number(p + 1));
        double footerTop = bottom;
        for (const PageOp& op : page.ops) {
            if (const auto* t = std::get_if<TextPageOp>(&op)) {
                EXPECT_GE(t->at.x(), 1000 - 0.01) << t->text.toStdString();
                EXPECT_LE(t->at.x() + PageTextWidth(t->font, t->text), 16838 - 1000 + 0.01) << t->text.toStdString();
                EXPECT_GE(t->at.y(), 1000 - 0.01);
                if (t->text.startsWith(QStringLiteral("デジタル写真管理システム")))
                    footerTop = t->at.y();
            }
        }
        for (const PageOp& op : page.ops) {
            if (const auto* r = std::get_if<RectanglePageOp>(&op)) {
                // A cell's bottom-right corner may reach the footer's top but not go below it.
                EXPECT_LE(r->to.y(), footerTop + 0.01) << "page " << p; // the table stays above the footer
                EXPECT_LE(r->to.x(), 16838 - 1000 + 0.01);
            }
        }
        static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
        for (const PageOp& op : page.ops) {
            const auto* t = std::get_if<TextPageOp>(&op);
            // Row numbers are the only all-digit texts in the first column, left of x 1500, and
            // above the footer. The page number also matches the digits, but the footer check
            // excludes it. Collected across all pages, these numbers must run 1 to 90 once each,
            // so no row is lost or repeated at a break.
            if (t && number.match(t->text).hasMatch() && t->at.x() < 1500 && t->at.y() < footerTop)
                numbers << t->text.toInt();
        }
    }
    QList<int> expected;
    for (int r = 1; r <= rows; ++r)
        expected << r;
    EXPECT_EQ(numbers, expected);
}

TEST(CheckSheetTest, ColumnsKeepTheGridsProportionsAndFitThePaper)
{
    const CheckSheetGrid grid = sheetGrid(120);
    // Wide enough: the grid's widths as they are, behind the row numbers.
    const QList<double> wide = CheckSheetWidths(grid, true, 100, 1e6);
    ASSERT_EQ(wide.size(), 8);
    // The number column is as wide as the largest row number, "120", plus padding on both sides.
    EXPECT_NEAR(wide[0], PageTextWidth(CheckSheetFont(), QStringLiteral("120")) + 2 * kTableCellPaddingX, 0.01);
    EXPECT_DOUBLE_EQ(wide[7], 60 * 100 + 2 * kTableCellPaddingX);
    // Too narrow: narrowed together to the room, the number column kept.
    const QList<double> narrow = CheckSheetWidths(grid, true, 100, 8000);
    double sum = 0;
    for (double w : narrow)
        sum += w;
    EXPECT_NEAR(sum, 8000, 0.01);
    EXPECT_EQ(narrow[0], wide[0]);
    EXPECT_NEAR(narrow[7] / narrow[1], wide[7] / wide[1], 1e-9);
    // Without headers no number column; a hidden column is left out.
    CheckSheetGrid hidden = grid;
    // A width of 0 hides a column. Without headers the number column goes too, leaving 7 − 1 − 1 =
    // 6 columns.
    hidden.widths[4] = 0;
    EXPECT_EQ(CheckSheetWidths(hidden, false, 100, 1e6).size(), 6);
}

// ---- The page dialog ----------------------------------------------------------------------------------------------

struct PageTextCase {
    const char* text;
    int total;
    int page; // 0: refused
    const char* message;
};

class PageTextTest : public ::testing::TestWithParam<PageTextCase> {};

TEST_P(PageTextTest, ChecksAgainstThePageCountAsNumbers)
{
    const PageTextCase& c = GetParam();
    // The result is either the page to show or the message that refuses the text.
    const std::variant<int, QString> got = frm_PriPage::CheckPageText(QString::fromUtf8(c.text), c.total);
    if (c.page > 0) {
        ASSERT_TRUE(std::holds_alternative<int>(got)) << c.text;
        EXPECT_EQ(std::get<int>(got), c.page);
    } else {
        ASSERT_TRUE(std::holds_alternative<QString>(got)) << c.text;
        EXPECT_EQ(std::get<QString>(got), QString::fromUtf8(c.message));
    }
}

// Blanks around the digits and a full-width ９ are accepted. An empty text, zero, a negative number
// or letters read as no page given. A 20-digit number that cannot fit an int is still refused as
// beyond the total.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageTextTest,
    ::testing::Values(PageTextCase{"10", 9, 0, "指定されたﾍﾟｰｼﾞは総ﾍﾟｰｼﾞを超えています。"}, PageTextCase{"9", 9, 9, ""},
                      PageTextCase{"2", 10, 2, ""}, PageTextCase{" 3 ", 9, 3, ""}, PageTextCase{"９", 9, 9, ""},
                      PageTextCase{"", 9, 0, "ﾍﾟｰｼﾞが指定されていません。"},
                      PageTextCase{"0", 9, 0, "ﾍﾟｰｼﾞが指定されていません。"},
                      PageTextCase{"-1", 9, 0, "ﾍﾟｰｼﾞが指定されていません。"},
                      PageTextCase{"a", 9, 0, "ﾍﾟｰｼﾞが指定されていません。"},
                      PageTextCase{"99999999999999999999", 9, 0, "指定されたﾍﾟｰｼﾞは総ﾍﾟｰｼﾞを超えています。"}));

TEST(PriPageTest, OkTurnsThePreviewOnlyToAPageWithinTheCount)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    QList<int> shown;
    // The dialog opens on page 4 of 9, and the callback receives the page to show when the text is
    // accepted.
    frm_PriPage dialog(4, 9, [&shown](int page) { shown << page; });
    EXPECT_EQ(dialog.txtPNumber->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog.lblAllPNumr->text(), QStringLiteral("9"));
    dialog.txtPNumber->setText(QStringLiteral("10"));
    // A refused page shows its message, leaves the callback uncalled and keeps the dialog open, so
    // a second try in the same dialog can still be accepted.
    dialog.ok();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("指定されたﾍﾟｰｼﾞは総ﾍﾟｰｼﾞを超えています。")});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.txtPNumber->setText(QStringLiteral("9"));
    dialog.ok();
    EXPECT_EQ(shown, QList<int>{9});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ---- Preview and print --------------------------------------------------------------------------------------------

// The page size pdfinfo reads, in points ("Page size:      841.89 x 595.276 pts (A4)").
QSizeF pdfPageSize(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // A missing pdfinfo, more than 20 seconds, or a failing exit gives an invalid size. The
    // landscape comparison then fails instead of passing.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

class CheckPrintFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setApplicationTitle(QStringLiteral("現場写真"));
        // Columns count from 1 and row 0 holds the captions, the layout PrintCheckResults reads
        // the sheet from.
        grid.setMaxCols(7);
        for (int c = 1; c <= 7; ++c) {
            grid.setText(c, 0, kCaptions[c - 1]);
            grid.setColWidth(c, kWidths[c - 1]);
        }
        pdf = clean.dir() + QStringLiteral("/sheet.pdf");
    }
    void fill(int rows)
    {
        // Every fifth row is tall, so 150 rows break over several pages.
        const CheckSheetGrid sheet = sheetGrid(rows, 5);
        grid.setMaxRows(rows);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= 7; ++c)
                grid.setText(c, r, sheet.rows[r - 1][c - 1]);
    }
    // Runs the print with `act` done on the preview once it is shown.
    void print(const std::function<void(frm_CheckPrint&)>& act)
    {
        bool seen = false;
        // The zero timer fires only once an event loop runs, which happens inside the modal
        // preview opened by PrintCheckResults. A failed ASSERT there leaves only the lambda, and
        // `seen` then stays false.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<frm_CheckPrint*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            // Lets the preview finish its pending events before `act` looks at its pages.
            QCoreApplication::processEvents();
            seen = true;
            act(*preview);
            // Closing a preview that `act` left open lets PrintCheckResults return, so the test
            // does not hang.
            if (preview->isVisible())
                preview->cmd_Close->click();
        });
        PrintCheckResults(grid, QStringLiteral("基準"));
        EXPECT_TRUE(seen);
    }
    void answerPdf()
    {
        // Returning true accepts the scripted printer dialog with the printer set to write a PDF
        // to `pdf`.
        seam.answerPrinterDialog([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
    }

    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    CellGrid grid;
    QString pdf;
};

TEST_F(CheckPrintFlowTest, PreviewNavigatesAndPrintsLandscapePages)
{
    fill(150);
    int pages = 0;
    answerPdf();
    int pagesAtDone = -1;
    // The page count is read when the message appears, so it shows whether the whole PDF had been
    // written by then.
    seam.watchMessages([&](const MessageRequest&) { pagesAtDone = testsupport::pdfPageCount(pdf); });
    print([&](frm_CheckPrint& preview) {
        pages = preview.lngMaxPCnt;
        ASSERT_GT(pages, 2);
        EXPECT_TRUE(preview.isMaximized());
        EXPECT_EQ(preview.currentPage(), 1);
        preview.PreviewCommand(QStringLiteral("PreviewPrevious")); // stays on the first page
        EXPECT_EQ(preview.currentPage(), 1);
        preview.PreviewCommand(QStringLiteral("PreviewNext"));
        EXPECT_EQ(preview.currentPage(), 2);
        preview.PreviewCommand(QStringLiteral("PreviewLast"));
        EXPECT_EQ(preview.currentPage(), pages);
        preview.PreviewCommand(QStringLiteral("PreviewNext")); // stays on the last page
        EXPECT_EQ(preview.currentPage(), pages);
        preview.PreviewCommand(QStringLiteral("PreviewTop"));
        EXPECT_EQ(preview.currentPage(), 1);
        EXPECT_EQ(preview.FSP1->pageCount(), pages);
        preview.cmd_Print->click();
        // After a print the flag is set and the preview is hidden.
        EXPECT_TRUE(preview.cmdPrint);
        EXPECT_FALSE(preview.isVisible());
    });
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("チェック結果表を印刷しました")});
    EXPECT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_EQ(testsupport::pdfPageCount(pdf), pages);
    EXPECT_EQ(pagesAtDone, pages) << "the whole file written as done is said";
    const QSizeF size = pdfPageSize(pdf);
    EXPECT_GT(size.width(), size.height()) << size.width() << " x " << size.height();
}

TEST_F(CheckPrintFlowTest, AnEmptyGridPrintsOnePage)
{
    // No rows were filled, so only the caption row exists; the sheet still prints its header and
    // footer on one page.
    answerPdf();
    print([](frm_CheckPrint& preview) {
        EXPECT_EQ(preview.lngMaxPCnt, 1);
        preview.cmd_Print->click();
    });
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 1);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("チェック結果表を印刷しました")});
}

TEST_F(CheckPrintFlowTest, ACancelledPrinterDialogPrintsNothing)
{
    fill(3);
    print([&](frm_CheckPrint& preview) {
        // Without answerPrinterDialog the scripted dialog is not accepted, so no file is written
        // and no message is given.
        preview.cmd_Print->click(); // the scripted printer dialog is cancelled
        EXPECT_FALSE(preview.cmdPrint);
        EXPECT_TRUE(preview.isVisible()); // back to the preview
    });
    EXPECT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

// A file the print dialog chose that cannot be written (its folder is missing) is said, naming it, before anything
// is printed.
TEST_F(CheckPrintFlowTest, AFileThatCannotBeWrittenIsReported)
{
    fill(3);
    const QString file = clean.dir() + QStringLiteral("/missing/folder/sheet.pdf");
    seam.answerPrinterDialog([file](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    });
    print([](frm_CheckPrint& preview) { preview.cmd_Print->click(); });
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("PDFファイルを保存できませんでした。\r") + platform::writeFailureMessage(file, ENOENT));
    // The failed write must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(clean.dir() + QStringLiteral("/missing")));
}

// ---- A medium that fills --------------------------------------------------------------------------------------

enum class CheckOutput { PrintedToTheDialogsFile, ResultsCsv };

class FullMediumCheckOutput : public CheckPrintFlowTest,
                              public ::testing::WithParamInterface<std::tuple<CheckOutput, testsupport::MediumKind>> {};

// The check's outputs of 150 rows onto a medium that fills part-way (4 KB left): the sheet printed to the PDF file
// the print dialog chose, and the results CSV. One box names the file with the medium's reason, nothing of the new
// file is left, and the file of that name keeps its bytes.
TEST_P(FullMediumCheckOutput, IsToldNamingTheFileAndLeavesNothing)
{
    const auto& [output, kind] = GetParam();
    // The medium keeps only 4096 bytes free. When it cannot be set up here, its refusal names the
    // reason and the case is skipped.
    testsupport::FullMedium medium(kind, clean.dir(), 4096);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    fill(150);
    const bool sheet = output == CheckOutput::PrintedToTheDialogsFile;
    // `pdf` is reused as the output path for both outputs, so answerPdf sends the sheet there.
    pdf = medium.folder() + (sheet ? QStringLiteral("/チェック結果.pdf") : QStringLiteral("/チェック結果.csv"));
    // An older file of the same name that the failed output must leave untouched.
    medium.putOld(pdf, "old");
    if (sheet) {
        answerPdf();
        medium.run([&] { print([](frm_CheckPrint& preview) { preview.cmd_Print->click(); }); });
    } else {
        CheckResults results;
        for (int r = 1; r <= 150; ++r)
            results.PutError2(QStringLiteral("画素数"), QStringLiteral("P%1.JPG").arg(r, 7, 10, QLatin1Char('0')),
                              QStringLiteral("写真%1").arg(r), QStringLiteral("画素数"),
                              QStringLiteral("大きすぎます"));
        // All 150 rows go to the CSV; with the medium full the output must return false.
        medium.run([&] { EXPECT_FALSE(OutputCheckResults(pdf, QStringLiteral("現場"), results)); });
    }
    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    const QString text = seam.messages()[0].text;
    // The sheet's message begins with the PDF failure text, while the CSV's begins directly with
    // the medium's refusal for that path.
    EXPECT_TRUE(text.startsWith(sheet ? QStringLiteral("PDFファイルを保存できませんでした。\r") + medium.refusal(pdf)
                                      : medium.refusal(pdf)))
        << text.toStdString();
    // The only file left in the folder is the old one, so nothing of the new output remains.
    EXPECT_EQ(medium.files(), QStringList{QFileInfo(pdf).fileName()});
    EXPECT_EQ(testsupport::readFile(pdf), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, FullMediumCheckOutput,
                         ::testing::Combine(::testing::Values(CheckOutput::PrintedToTheDialogsFile,
                                                              CheckOutput::ResultsCsv),
                                            ::testing::ValuesIn(testsupport::kEveryMediumKind)),
                         [](const auto& info) {
                             // Each combination gets a readable test name, the output's name
                             // followed by the medium kind's name.
                             return std::string(std::get<0>(info.param) == CheckOutput::ResultsCsv ? "ResultsCsv"
                                                                                                   : "PrintedSheet")
                                 + testsupport::nameOf(std::get<1>(info.param));
                         });

} // namespace check_CheckPrintTest
using namespace check_CheckPrintTest;

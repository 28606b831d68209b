// The media label drawing and printing without a window: the drawing elements and their primitives on a recording
// canvas, the value formats and eras, the media-number list, the MO sheets and the CD pages of a print run with its
// page questions, and the failures that stop a preview or a run.
#include "LabelRecording.h"

#include "delivery/PrintLabelRules.h"
#include "delivery/PrinterLabelTarget.h"
#include "delivery/mdl_PrintLabel.h"

#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace labeltest;

constexpr double kTwips = 567.0;

// Draws a layout of `body` (the children of a "CD" element) at the origin (10, 10) with the size 5.8.
LabelOps draw(const QString& body, const LabelItems& items = {}, int* dropped = nullptr, double size = 5.8,
              int mediaNumber = 1)
{
    RecordingLabelCanvas canvas;
    const XmlNode elements = parseElement(QStringLiteral("<CD>") + body + QStringLiteral("</CD>"));
    const int n = DrawLabelLayout(canvas, elements, items, 10, 10, size, mediaNumber);
    if (dropped)
        *dropped = n;
    return canvas.own;
}

// ---- Elements --------------------------------------------------------------------------------------------------

struct VisibilityCase {
    const char* name;
    const char* link;
    QList<QPair<QString, QString>> rows;
    bool drawn;
};

class ObjectVisibility : public ::testing::TestWithParam<VisibilityCase> {};

// An Object is drawn only while its linked row exists and does not hold "0" (an unticked check box); "Nothing"
// is always drawn; a hidden group draws none of its children.
TEST_P(ObjectVisibility, FollowsItsLinkedRow)
{
    const VisibilityCase& c = GetParam();
    const QString body = QStringLiteral("<Object LinkData=\"%1\" OType=\"Type1\" X=\"1\" Y=\"2\">"
                                        "<Line X1=\"0\" Y1=\"0\" X2=\"1\" Y2=\"0\" LWidth=\"1\" LStyle=\"実線\"/>"
                                        "<Object LinkData=\"Nothing\" OType=\"Type1\" X=\"0\" Y=\"1\">"
                                        "<Circle Left=\"0\" Top=\"0\" Radious=\"1\" LWidth=\"1\"/></Object></Object>")
                             .arg(QString::fromUtf8(c.link));
    const LabelOps ops = draw(body, makeItems(c.rows));
    if (!c.drawn) {
        EXPECT_TRUE(ops.empty()) << c.name;
        return;
    }
    ASSERT_EQ(ops.size(), 2u) << c.name;
    EXPECT_EQ(ops[0].cm(), QPointF(11, 12)); // the group's origin is O + (X, Y)
    EXPECT_EQ(ops[1].cm(), QPointF(11, 13)); // groups inside groups add up
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectVisibility,
                         ::testing::Values(VisibilityCase{"unticked", "署名", {{"署名?", "0"}}, false},
                                           VisibilityCase{"ticked", "署名", {{"署名?", "1"}}, true},
                                           VisibilityCase{"text row", "署名", {{"署名", "abc"}}, true},
                                           VisibilityCase{"no such row", "署名", {{"他", "1"}}, false},
                                           VisibilityCase{"Nothing", "Nothing", {{"Nothing?", "0"}}, true}));

// "Type2" texts are centred on the chord of the circle of radius S at their height (±4.96 cm for Top 3 on a CD,
// which is centred on O.x); "Type3" on O.x; "Type1" starts at O + (Left, Top); a Top beyond S drops the element.
TEST(LabelElements, StringsArePlacedByTheirType)
{
    int dropped = 0;
    const LabelOps ops = draw(QStringLiteral("<String PType=\"Type2\" Left=\"0\" Top=\"3\" FontName=\"ＭＳ ゴシック\" "
                                             "FontSize=\"10\" SType=\"Fix\" Value=\"中央の文字\"/>"
                                             "<String PType=\"Type3\" Left=\"0\" Top=\"-1\" FontName=\"ＭＳ ゴシック\" "
                                             "FontSize=\"10\" SType=\"Fix\" Value=\"AB\"/>"
                                             "<String PType=\"Type1\" Left=\"-2\" Top=\"1.5\" FontName=\"ＭＳ "
                                             "ゴシック\" FontSize=\"10\" SType=\"Fix\" Value=\"左\"/>"
                                             "<String PType=\"Type2\" Left=\"0\" Top=\"5.9\" FontName=\"ＭＳ "
                                             "ゴシック\" FontSize=\"10\" SType=\"Fix\" Value=\"外\"/>"
                                             "<String PType=\"Type9\" Left=\"0\" Top=\"0\" FontName=\"ＭＳ ゴシック\" "
                                             "FontSize=\"10\" SType=\"Fix\" Value=\"無\"/>"),
                              {}, &dropped);
    ASSERT_EQ(ops.size(), 3u);
    const double halfChord = std::sqrt(5.8 * 5.8 - 3 * 3);
    EXPECT_NEAR(halfChord, 4.96, 0.005);
    // Centred between O.x − 4.96 and O.x + 4.96.
    EXPECT_NEAR(ops[0].from.x() + ops[0].width / 2, ((10 - halfChord) + (10 + halfChord)) / 2 * kTwips, 0.01);
    EXPECT_NEAR(ops[0].from.y(), 13 * kTwips, 0.01);
    EXPECT_NEAR(ops[1].from.x() + ops[1].width / 2, 10 * kTwips, 0.01);
    EXPECT_NEAR(ops[1].from.y(), 9 * kTwips, 0.01);
    EXPECT_NEAR(ops[2].from.x(), 8 * kTwips, 0.01);
    EXPECT_NEAR(ops[2].from.y(), 11.5 * kTwips, 0.01);
    EXPECT_EQ(ops[2].font.name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(ops[2].font.size, 10);
    EXPECT_EQ(dropped, 1); // the Top beyond S; an unknown PType draws nothing without being an error
}

struct StyleCase {
    const char* name;
    int code;
};

class LineStyles : public ::testing::TestWithParam<StyleCase> {};

// The style names of the definitions; anything else is solid. A line restores the target's style and width.
TEST_P(LineStyles, MapToTheirCodes)
{
    const StyleCase& c = GetParam();
    EXPECT_EQ(LineStyleCode(QString::fromUtf8(c.name)), c.code);
    const LabelOps ops = draw(QStringLiteral("<Line X1=\"0\" Y1=\"0\" X2=\"1\" Y2=\"1\" LWidth=\"3\" LStyle=\"%1\"/>"
                                             "<Circle Left=\"0\" Top=\"0\" Radious=\"1\" LWidth=\"1\"/>")
                                  .arg(QString::fromUtf8(c.name)));
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].lineStyle, c.code);
    EXPECT_EQ(ops[0].lineWidth, 3);
    EXPECT_EQ(ops[1].lineStyle, LabelLineStyle::Solid);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineStyles,
                         ::testing::Values(StyleCase{"実線", 0}, StyleCase{"鎖線", 1}, StyleCase{"点線", 2},
                                           StyleCase{"一点鎖線", 3}, StyleCase{"二点鎖線", 4}, StyleCase{"透明", 5},
                                           StyleCase{"塗りつぶし", 6}, StyleCase{"波線", 0}, StyleCase{"", 0}));

// A rectangle is its top, left, right and bottom lines; a circle keeps its line width on the target.
TEST(LabelElements, RectanglesAndCirclesInCentimetres)
{
    const LabelOps ops =
        draw(QStringLiteral("<Rect Left=\"1\" Top=\"2\" Width=\"3\" Height=\"4\" LWidth=\"2\" LStyle=\"鎖線\"/>"
                            "<Circle Left=\"-1\" Top=\"0.5\" Radious=\"2.5\" LWidth=\"2\"/>"));
    ASSERT_EQ(ops.size(), 5u);
    const QList<QPair<QPointF, QPointF>> lines = {
        {{11, 12}, {14, 12}}, {{11, 12}, {11, 16}}, {{14, 12}, {14, 16}}, {{11, 16}, {14, 16}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ops[size_t(i)].kind, LabelOp::Line);
        EXPECT_EQ(ops[size_t(i)].cm(), lines[i].first) << i;
        EXPECT_EQ(ops[size_t(i)].to / kTwips, lines[i].second) << i;
        EXPECT_EQ(ops[size_t(i)].lineStyle, 1);
    }
    EXPECT_EQ(ops[4].kind, LabelOp::Circle);
    EXPECT_EQ(ops[4].cm(), QPointF(9, 10.5));
    EXPECT_DOUBLE_EQ(ops[4].radius, 2.5 * kTwips);
    EXPECT_EQ(ops[4].lineWidth, 2);
}

struct TextCase {
    const char* name;
    const char* element;
    QList<QPair<QString, QString>> rows;
    const char* text;
};

class ElementTexts : public ::testing::TestWithParam<TextCase> {};

// The text sources of a "String" and of a "Number".
TEST_P(ElementTexts, AreBuiltFromTheRows)
{
    const TextCase& c = GetParam();
    const LabelOps ops = draw(QString::fromUtf8(c.element), makeItems(c.rows), nullptr, 5.8, 7);
    ASSERT_EQ(ops.size(), 1u) << c.name;
    EXPECT_EQ(ops[0].text, QString::fromUtf8(c.text)) << c.name;
}

#define STRING1(attrs) \
    "<String PType=\"Type1\" Left=\"0\" Top=\"0\" FontName=\"ＭＳ ゴシック\" FontSize=\"9\" " attrs "/>"
#define NUMBER(attrs) "<Number Left=\"0\" Top=\"0\" FontName=\"ＭＳ ゴシック\" FontSize=\"9\" " attrs "/>"

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementTexts,
    ::testing::Values(
        TextCase{"fix", STRING1("SType=\"Fix\" Value=\"固定\""), {}, "固定"},
        TextCase{
            "dlink", STRING1("SType=\"DLink\" LinkData=\"名\" Header=\"名：\""), {{"名", "a"}, {"名", "b"}}, "名：a"},
        TextCase{"dlink without row", STRING1("SType=\"DLink\" LinkData=\"無\" Header=\"H\""), {}, "H"},
        TextCase{"nendo 2018",
                 STRING1("SType=\"DLink\" LinkData=\"年度\" Format=\"nendo\""),
                 {{"年度", "2018"}},
                 "平成30年度"},
        TextCase{"nendo 2019",
                 STRING1("SType=\"DLink\" LinkData=\"年度\" Format=\"nendo\""),
                 {{"年度", "2019"}},
                 "令和1年度"},
        TextCase{"nendo 1989",
                 STRING1("SType=\"DLink\" LinkData=\"年度\" Format=\"nendo\""),
                 {{"年度", "1989"}},
                 "平成1年度"},
        TextCase{"nendo 1926",
                 STRING1("SType=\"DLink\" LinkData=\"年度\" Format=\"nendo\""),
                 {{"年度", "1926"}},
                 "大正15年度"},
        TextCase{"nendo empty", STRING1("SType=\"DLink\" LinkData=\"年度\" Format=\"nendo\""), {{"年度", ""}}, ""},
        TextCase{"date",
                 STRING1("SType=\"DLink\" LinkData=\"日\" Format=\"yyyy年m月d日\""),
                 {{"日", "2019/03/05"}},
                 "2019年3月5日"},
        TextCase{"era date",
                 STRING1("SType=\"DLink\" LinkData=\"日\" Format=\"ggge年mm月dd日(aaa)\""),
                 {{"日", "2019-05-01"}},
                 "令和1年05月01日(水)"},
        TextCase{"no date", STRING1("SType=\"DLink\" LinkData=\"日\" Format=\"yyyy年m月\""), {{"日", "未定"}}, "未定"},
        TextCase{"dlink2",
                 STRING1("SType=\"DLink2\" LinkData1=\"年度\" Header1=\"\" Format1=\"nendo\" LinkData2=\"番\" "
                         "Header2=\"No.\" Format2=\"\""),
                 {{"年度", "2000"}, {"年度", "2019"}, {"番", "12"}},
                 "令和1年度　No.12"},
        TextCase{"other stype", STRING1("SType=\"Link\" Value=\"x\""), {}, ""},
        TextCase{"number",
                 NUMBER("LinkData1=\"番\" LinkData2=\"総\" Header=\"(\" Footer=\")\""),
                 {{"番", "2"}, {"総", "5"}},
                 "(2/5)"},
        TextCase{"own number",
                 NUMBER("LinkData1=\"メディア番号\" LinkData2=\"総\" Header=\"\" Footer=\"\""),
                 {{"メディア番号", "1-9"}, {"総", "9"}},
                 "7/9"}));

// The date patterns of the definitions and "nendo" are known; others are refused by the data check.
TEST(LabelFormats, KnownPatterns)
{
    for (const char* format : {"nendo", "yyyy年m月", "yyyy/mm/dd", "ggge年m月", "gge", "ee.mm.dd"})
        EXPECT_TRUE(IsSupportedLabelFormat(QString::fromUtf8(format))) << format;
    for (const char* format : {"", "hh:nn", "yyyy年m月 q", "#,##0", "Nendo"})
        EXPECT_FALSE(IsSupportedLabelFormat(QString::fromUtf8(format))) << format;
    EXPECT_EQ(FormatLabelValue(QStringLiteral("1868"), QStringLiteral("nendo")), QStringLiteral("1868"));
    EXPECT_EQ(FormatLabelDate(QDate(1989, 1, 7), QStringLiteral("ggge")), QStringLiteral("昭和64"));
    EXPECT_EQ(FormatLabelDate(QDate(1989, 1, 8), QStringLiteral("ge")), QStringLiteral("H1"));
}

// A drawing element with a bad attribute is dropped; the others are drawn.
TEST(LabelElements, ABadAttributeDropsOnlyItsElement)
{
    int dropped = 0;
    const LabelOps ops = draw(QStringLiteral("<Circle Left=\"0\" Top=\"0\" Radious=\"abc\" LWidth=\"1\"/>"
                                             "<Circle Left=\"0\" Top=\"0\" Radious=\"1\"/>"
                                             "<Unknown Left=\"x\"/>"
                                             "<Circle Left=\" 1 \" Top=\"0\" Radious=\"1\" LWidth=\"1\"/>"),
                              {}, &dropped);
    EXPECT_EQ(dropped, 2);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].cm(), QPointF(11, 10));
}

// A text block: each line centred on O.x (the widest line decides the left edge), one below the other from
// O.y + Y, framed when Enclosed; a line that is neither "Fix" nor "DLink" prints empty.
TEST(LabelElements, TextBlocksOfObjects)
{
    const QString body = QStringLiteral("<Object LinkData=\"Nothing\" OType=\"Type2\" Y=\"1\" Enclosed=\"True\" "
                                        "FontName=\"ＭＳ ゴシック\" FontSize=\"10\" "
                                        "LWidth=\"2\" LStyle=\"点線\">"
                                        "<String SType=\"Fix\" Value=\"一行目の長い文字\"/>"
                                        "<String SType=\"DLink\" LinkData=\"名\" Header=\"名：\"/>"
                                        "<String SType=\"DLink2\" LinkData1=\"名\" LinkData2=\"名\"/>"
                                        "</Object>");
    const LabelOps ops = draw(body, makeItems({{"名", "値"}}));
    const LabelOps textOps = only(ops, LabelOp::Text);
    ASSERT_EQ(textOps.size(), 3u);
    EXPECT_EQ(texts(ops), QStringList({"一行目の長い文字", "名：値", ""}));
    const double h = textOps[0].height;
    const double left = 10 * kTwips - textOps[0].width / 2;
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(textOps[k].from.x(), left + 56.7, 0.01) << k;
        EXPECT_NEAR(textOps[k].from.y(), 11 * kTwips + 56.7 + double(k) * (h + 56.7), 0.01) << k;
    }
    const LabelOps frame = only(ops, LabelOp::Line);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_NEAR(frame[0].from.x(), left, 0.01);
    EXPECT_NEAR(frame[0].to.x(), (2 * 10 - left / kTwips + 0.2) * kTwips, 0.01);
    EXPECT_NEAR(frame[3].from.y(), (11 + (h / kTwips + 0.1) * 3 + 0.1) * kTwips, 0.01);
    EXPECT_EQ(frame[0].lineStyle, 2);
    EXPECT_EQ(frame[0].lineWidth, 2);

    // Without a frame only the lines are drawn.
    QString plain = body;
    plain.replace(QStringLiteral("Enclosed=\"True\""), QStringLiteral("Enclosed=\"False\""));
    EXPECT_TRUE(only(draw(plain, makeItems({{"名", "値"}})), LabelOp::Line).empty());
}

// Print_Char3 refuses a block taller than the label: its message, nothing drawn.
TEST(LabelElements, ABlockThatDoesNotFitIsRefused)
{
    ScriptedMessageSeam seam;
    int dropped = 0;
    const LabelOps ops = draw(QStringLiteral("<Object LinkData=\"Nothing\" OType=\"Type3\" Y=\"0\" Enclosed=\"False\" "
                                             "FontName=\"ＭＳ ゴシック\" FontSize=\"12\">"
                                             "<String SType=\"Fix\" Value=\"1\"/><String SType=\"Fix\" Value=\"2\"/>"
                                             "</Object>"),
                              {}, &dropped, 0.5);
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(dropped, 1);
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().endsWith(QStringLiteral(" (Print_Char3)"))) << seam.texts().first().toStdString();
}

// The primitives report a target that refuses to draw with their own name; a rectangle stops at its first
// failed line.
TEST(LabelPrimitives, ReportARefusingTarget)
{
    ScriptedMessageSeam seam;
    RecordingLabelCanvas canvas;
    canvas.failKind = LabelOp::Circle;
    EXPECT_EQ(Create_circle(canvas, 1, 1, 1, 2), -1);
    canvas.failKind = LabelOp::Line;
    canvas.failFrom = 2;
    EXPECT_EQ(Create_rect(canvas, 0, 1, 0, 1, 0, 1), -1);
    EXPECT_EQ(canvas.own.size(), 1u);
    canvas.failKind = LabelOp::Text;
    canvas.failFrom = 1;
    EXPECT_EQ(Print_Char(canvas, 0, 0, 9, QStringLiteral("ＭＳ ゴシック"), QStringLiteral("x")), -1);
    EXPECT_EQ(seam.texts(),
              QStringList({"プリンター エラーです。 482 (Create_circle)", "プリンター エラーです。 482 (Print_Line)",
                           "プリンター エラーです。 482 (Print_Char)"}));
    // An alignment that is not 1, 2 or 3: the message, and the text at the current x.
    canvas.failKind.reset();
    canvas.setCurrentPosition(QPointF(100, 0));
    EXPECT_EQ(Print_Char2(canvas, 1, 2, 3, QStringLiteral("x"), 9, QStringLiteral("ＭＳ ゴシック"), 4), 0);
    EXPECT_EQ(seam.messages().last().text, QStringLiteral("引数が有効ではありません"));
    EXPECT_EQ(seam.messages().last().title, QStringLiteral("印刷"));
    EXPECT_NEAR(canvas.own.back().from.x(), 100, 0.001);
    EXPECT_NEAR(canvas.own.back().from.y(), 3 * kTwips, 0.001);
}

// The font size of a text is the whole part of its size times the target's factor.
TEST(LabelPrimitives, FontSizesFollowTheTargetsFactor)
{
    class Narrow : public RecordingLabelCanvas {
    public:
        double fontFactor() const override { return 0.95; }
    } canvas;
    Print_Char(canvas, 0, 0, 10, QStringLiteral("ＭＳ 明朝"), QStringLiteral("x"));
    EXPECT_EQ(canvas.own.back().font.size, 9);
    EXPECT_EQ(canvas.own.back().font.name, QStringLiteral("ＭＳ 明朝"));
}

// ---- Media numbers, kinds, files --------------------------------------------------------------------------------

struct NumbersCase {
    const char* text;
    int result;
    QList<int> list;
};

class MediaNumbers : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(MediaNumbers, ParseForATotalOfFive)
{
    const NumbersCase& c = GetParam();
    QList<int> list = {42};
    EXPECT_EQ(ParseMediaNumbers(QString::fromUtf8(c.text), list, 5), c.result) << c.text;
    if (c.result != kInvalidMediaNumbers)
        EXPECT_EQ(list, c.list) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaNumbers,
    ::testing::Values(NumbersCase{"1,3", 2, {1, 3}}, NumbersCase{"4-2", 3, {2, 3, 4}},
                      NumbersCase{" 5 , 1-2 ", 3, {5, 1, 2}}, NumbersCase{"3,1-2", 3, {3, 1, 2}},
                      NumbersCase{"2-6", kInvalidMediaNumbers, {}}, NumbersCase{"6", kInvalidMediaNumbers, {}},
                      NumbersCase{"x", kInvalidMediaNumbers, {}}, NumbersCase{"1,,2", kInvalidMediaNumbers, {}},
                      NumbersCase{"1,", kInvalidMediaNumbers, {}}, NumbersCase{"2-x", kInvalidMediaNumbers, {}},
                      NumbersCase{"", 0, {1, 2, 3, 4, 5}}));

TEST(LabelKinds, ByTheLayoutName)
{
    EXPECT_EQ(GetLabelKind(QStringLiteral("MO(1ページ8ラベル)")), "MO");
    EXPECT_EQ(GetLabelKind(QStringLiteral("CD-R(1ページ2ラベル)")), "CD");
    EXPECT_EQ(GetLabelKind(QStringLiteral("MO and CD-R")), "MO");
    EXPECT_EQ(GetLabelKind(QStringLiteral("DVD")), "");
}

// The position files of a CD layout: ".en1" or ".en2" in any case, sorted; none for other layouts.
TEST(LabelKinds, PositionFilesOfALayout)
{
    const testsupport::CleanState state;
    const QString folder = state.dir() + QStringLiteral("/PLayout");
    for (const char* name : {"b.en2", "A.EN2", "c.en1", "d.en2.bak", "e.txt"})
        testsupport::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "10\r\n7\r\n");
    QDir().mkpath(folder + QStringLiteral("/sub.en2"));
    EXPECT_EQ(ListCDLayoutFiles(kCDTwoLabelLayout, folder), QStringList({"A.EN2", "b.en2"}));
    EXPECT_EQ(ListCDLayoutFiles(kCDOneLabelLayout, folder), QStringList({"c.en1"}));
    EXPECT_TRUE(ListCDLayoutFiles(QStringLiteral("MO(1ページ8ラベル)"), folder).isEmpty());
}

// ---- Print runs -------------------------------------------------------------------------------------------------

// A layout that shows where each label lands (a circle at its origin) and its number.
XmlNode numberedLayout()
{
    return parseElement(
        QStringLiteral("<CD><Circle Left=\"0\" Top=\"0\" Radious=\"1\" LWidth=\"1\"/>"
                       "<Number Left=\"0\" Top=\"0\" LinkData1=\"メディア番号\" LinkData2=\"メディア総枚数\" "
                       "FontName=\"ＭＳ ゴシック\" FontSize=\"9\" Header=\"\" Footer=\"\"/></CD>"));
}

// The label numbers drawn on a page and the centres of their circles (cm).
QStringList numbersOn(const LabelOps& page)
{
    QStringList out;
    for (const QString& t : texts(page))
        out << t.section(QLatin1Char('/'), 0, 0);
    return out;
}
QList<QPointF> centresOn(const LabelOps& page)
{
    QList<QPointF> out;
    for (const LabelOp& op : only(page, LabelOp::Circle))
        out << op.cm();
    return out;
}

PrintLabelRules::LabelPrintRequest request(const QString& layout, const QString& count, const QString& numbers,
                                           bool oneByOne)
{
    PrintLabelRules::LabelPrintRequest r;
    r.items = makeItems({{"メディア番号", numbers}, {"メディア総枚数", count}});
    r.layoutName = layout;
    r.elements = numberedLayout();
    r.oneByOne = oneByOne;
    return r;
}

const QString kPageQuestion = QStringLiteral(
    "枚目の印刷が終了しました。次の用紙を入れてください。\r準備できましたら「OK」をクリックしてください。\r"
    "印刷を中止される場合は「キャンセル」をクリックしてください");

// Two labels a page, continuous: page 1 holds labels 1 and 2, page 2 label 3 at label 1's place; no blank page
// follows; the centres are the defaults less the printer's offsets.
TEST(LabelRuns, TwoLabelsAPageContinuous)
{
    ScriptedMessageSeam seam;
    RecordingLabelTarget target;
    target.offsets = QPointF(0.4, 0.3);
    EXPECT_EQ(PrintLabelRules::Print(target, request(kCDTwoLabelLayout, "3", "", false)), LabelRunResult::Printed);
    ASSERT_EQ(target.jobs.size(), 1u);
    ASSERT_EQ(target.jobs[0].size(), 2u);
    EXPECT_EQ(numbersOn(target.jobs[0][0]), QStringList({"1", "2"}));
    EXPECT_EQ(numbersOn(target.jobs[0][1]), QStringList({"3"}));
    EXPECT_EQ(centresOn(target.jobs[0][0]), QList<QPointF>({{9.6, 6.7}, {9.6, 21.7}}));
    EXPECT_EQ(centresOn(target.jobs[0][1]), QList<QPointF>({{9.6, 6.7}}));
    EXPECT_EQ(seam.texts(), QStringList({"印刷を終了しました"}));
    EXPECT_EQ(seam.messages().last().title, QStringLiteral("印刷終了"));

    RecordingLabelTarget four;
    PrintLabelRules::Print(four, request(kCDTwoLabelLayout, "4", "", false));
    EXPECT_EQ(four.pageCount(), 2);
}

// One by one: the page question after page 1 (with its final "。" in the two-label mode); OK prints the odd
// label as a job of its own, Cancel stops with page 1 printed.
TEST(LabelRuns, OneByOneAsksAfterEveryPage)
{
    {
        ScriptedMessageSeam seam;
        seam.answer(MsgResult::Ok);
        RecordingLabelTarget target;
        EXPECT_EQ(PrintLabelRules::Print(target, request(kCDTwoLabelLayout, "3", "", true)), LabelRunResult::Printed);
        ASSERT_EQ(target.jobs.size(), 2u);
        EXPECT_EQ(numbersOn(target.jobs[0][0]), QStringList({"1", "2"}));
        EXPECT_EQ(numbersOn(target.jobs[1][0]), QStringList({"3"}));
        ASSERT_EQ(seam.messages().size(), 2);
        EXPECT_EQ(seam.messages()[0].text, QStringLiteral("1") + kPageQuestion + QStringLiteral("。"));
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("印刷"));
        EXPECT_EQ(seam.messages()[0].style, MB::OKCancel | MB::Exclamation);
    }
    {
        ScriptedMessageSeam seam;
        seam.answer(MsgResult::Cancel);
        RecordingLabelTarget target;
        EXPECT_EQ(PrintLabelRules::Print(target, request(kCDTwoLabelLayout, "3", "", true)), LabelRunResult::Cancelled);
        ASSERT_EQ(target.jobs.size(), 1u);
        EXPECT_EQ(numbersOn(target.jobs[0][0]), QStringList({"1", "2"}));
        EXPECT_EQ(seam.texts().last(), QStringLiteral("印刷を中断しました"));
        EXPECT_EQ(seam.messages().last().title, QStringLiteral("印刷中断"));
    }
    {
        // One label a page asks after every label but the last, without the final "。".
        ScriptedMessageSeam seam;
        RecordingLabelTarget target;
        PrintLabelRules::Print(target, request(kCDOneLabelLayout, "2", "", true));
        EXPECT_EQ(target.jobs.size(), 2u);
        EXPECT_EQ(seam.texts().first(), QStringLiteral("1") + kPageQuestion);
    }
}

// The media numbers decide the labels and their order; 150 labels all print.
TEST(LabelRuns, MediaNumbersGiveTheLabels)
{
    ScriptedMessageSeam seam;
    RecordingLabelTarget target;
    PrintLabelRules::Print(target, request(kCDOneLabelLayout, "3", "3,1-2", false));
    ASSERT_EQ(target.pageCount(), 3);
    QStringList order;
    for (const LabelOps& page : target.pages())
        order << numbersOn(page);
    EXPECT_EQ(order, QStringList({"3", "1", "2"}));

    RecordingLabelTarget many;
    PrintLabelRules::Print(many, request(kCDOneLabelLayout, "150", "", false));
    ASSERT_EQ(many.pageCount(), 150);
    EXPECT_EQ(numbersOn(many.pages().back()), QStringList({"150"}));

    RecordingLabelTarget refused;
    seam.clear();
    EXPECT_EQ(PrintLabelRules::Print(refused, request(kCDOneLabelLayout, "3", "2-4", false)), LabelRunResult::Refused);
    EXPECT_TRUE(refused.jobs.empty());
    EXPECT_EQ(seam.texts(), QStringList({"メディア番号は正しく入力してください"}));
}

struct CountCase {
    int programNo;
    QList<QPair<QString, QString>> rows;
    bool prints;
};

class CountRow : public ::testing::TestWithParam<CountCase> {};

// The count row: "メディア枚数" for program 23, "メディア総枚数" otherwise; without a count above 0 nothing prints.
TEST_P(CountRow, DecidesWhetherAnythingPrints)
{
    const CountCase& c = GetParam();
    ScriptedMessageSeam seam;
    RecordingLabelTarget target;
    PrintLabelRules::LabelPrintRequest r;
    r.items = makeItems(c.rows);
    r.programNo = c.programNo;
    r.layoutName = kCDOneLabelLayout;
    r.elements = numberedLayout();
    r.oneByOne = false;
    const LabelRunResult result = PrintLabelRules::Print(target, r);
    if (c.prints) {
        EXPECT_EQ(result, LabelRunResult::Printed);
        EXPECT_EQ(target.pageCount(), 2);
        return;
    }
    EXPECT_EQ(result, LabelRunResult::Refused);
    EXPECT_TRUE(target.jobs.empty());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("総枚数には1以上の数を入力してください"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("印刷エラー"));
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Critical);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountRow,
    ::testing::Values(CountCase{23, {{"メディア枚数", "2"}}, true}, CountCase{23, {{"メディア総枚数", "2"}}, false},
                      CountCase{0, {{"メディア総枚数", "2"}}, true}, CountCase{1, {{"メディア枚数", "2"}}, false},
                      CountCase{0, {{"メディア総枚数", ""}}, false}, CountCase{0, {{"メディア総枚数", "0"}}, false},
                      CountCase{0, {{"メディア総枚数", "x"}}, false}, CountCase{0, {}, false}));

// A printer that refuses the settings or the job prints nothing more; a layout of neither kind is refused.
TEST(LabelRuns, RefusedPrintersAndLayouts)
{
    ScriptedMessageSeam seam;
    RecordingLabelTarget noSetUp;
    noSetUp.setUpResult = false;
    EXPECT_EQ(PrintLabelRules::Print(noSetUp, request(kCDOneLabelLayout, "2", "", false)), LabelRunResult::Refused);
    EXPECT_TRUE(noSetUp.jobs.empty());

    RecordingLabelTarget noJob;
    noJob.startResult = false;
    EXPECT_EQ(PrintLabelRules::Print(noJob, request(kCDOneLabelLayout, "2", "", false)), LabelRunResult::Failed);
    EXPECT_EQ(seam.texts().last(), QStringLiteral("印刷を開始できませんでした。(recorder)"));

    RecordingLabelTarget other;
    EXPECT_EQ(PrintLabelRules::Print(other, request(QStringLiteral("CD-R(特大)"), "2", "", false)),
              LabelRunResult::Refused);
    EXPECT_EQ(seam.texts().last(), QStringLiteral("ラベルレイアウトを選択してください"));
    EXPECT_TRUE(other.jobs.empty());
}

// MO: eight labels a sheet, slot k at (1 + 10 (k div 4), 1 + 6.3 (k mod 4)) cm, each with its frame, elements and
// strip; 11 labels put 9 to 11 on sheet 2 in slots 0 to 2; 8 labels make one sheet.
TEST(LabelRuns, MOSheetsOfEight)
{
    ScriptedMessageSeam seam;
    RecordingLabelTarget target;
    PrintLabelRules::LabelPrintRequest r = request(QStringLiteral("MO(1ページ8ラベル)"), "11", "", false);
    target.offsets = QPointF(0.5, 0.5); // not applied to MO labels
    EXPECT_EQ(PrintLabelRules::Print(target, r), LabelRunResult::Printed);
    ASSERT_EQ(target.pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        const LabelOps ops = target.pages()[size_t(page)];
        const int labels = page == 0 ? 8 : 3;
        const LabelOps circles = only(ops, LabelOp::Circle);
        ASSERT_EQ(int(circles.size()), labels);
        for (int k = 0; k < labels; ++k) {
            const QPointF slot(1 + 10 * (k / 4), 1 + 6.3 * (k % 4));
            EXPECT_EQ(MOSlotOrigin(k), slot);
            // The elements' origin is the middle of the frame's top edge.
            EXPECT_NEAR(circles[size_t(k)].cm().x(), slot.x() + 3.5, 1e-9);
            EXPECT_NEAR(circles[size_t(k)].cm().y(), slot.y(), 1e-9);
        }
        EXPECT_EQ(int(only(ops, LabelOp::Line).size()), labels * 8); // frame and strip
        // The first line of the first label is its frame's top edge.
        EXPECT_EQ(only(ops, LabelOp::Line)[0].cm(), QPointF(1, 1));
        EXPECT_EQ(only(ops, LabelOp::Line)[4].cm(), QPointF(1, 5.7)); // the strip below it
    }
    QStringList second = numbersOn(target.pages()[1]);
    EXPECT_EQ(second, QStringList({"9", "10", "11"}));

    RecordingLabelTarget eight;
    PrintLabelRules::Print(eight, request(QStringLiteral("MO(1ページ8ラベル)"), "8", "", false));
    EXPECT_EQ(eight.pageCount(), 1);

    // One by one: the question after the full sheet, without the final "。".
    seam.clear();
    seam.answer(MsgResult::Ok);
    RecordingLabelTarget asked;
    PrintLabelRules::Print(asked, request(QStringLiteral("MO(1ページ8ラベル)"), "9", "", true));
    EXPECT_EQ(asked.jobs.size(), 2u);
    EXPECT_EQ(seam.texts().first(), QStringLiteral("1") + kPageQuestion);
}

// A frame or a strip that cannot be drawn stops the run after its message (the program goes on).
TEST(LabelRuns, AFailedMOOutlineStopsTheRun)
{
    for (const int failingLine : {1, 5}) { // the first frame's top edge, the first strip's top edge
        ScriptedMessageSeam seam;
        RecordingLabelTarget target;
        target.canvas.failKind = LabelOp::Line;
        target.canvas.failFrom = failingLine;
        EXPECT_EQ(PrintLabelRules::Print(target, request(QStringLiteral("MO(1ページ8ラベル)"), "3", "", false)),
                  LabelRunResult::Failed)
            << failingLine;
        EXPECT_FALSE(target.jobOpen());
        EXPECT_FALSE(seam.texts().contains(QStringLiteral("印刷を終了しました")));
        EXPECT_TRUE(seam.texts().first().endsWith(QStringLiteral(" (Print_Line)")));
    }
}

// The preview: the disc's four circles and the elements at (5.8, 5.8), or the MO frame, elements and strip; a
// failed outline shows its message and stops the preview.
TEST(LabelPreview, OutlinesAndTheirFailures)
{
    ScriptedMessageSeam seam;
    const XmlNode elements = numberedLayout();
    const LabelItems items = makeItems({{"メディア番号", "4"}, {"メディア総枚数", "4"}});
    RecordingLabelCanvas cd;
    EXPECT_TRUE(PrintLabelRules::PreviewLabel(cd, QStringLiteral("CD"), elements, items));
    const LabelOps circles = only(cd.own, LabelOp::Circle);
    ASSERT_EQ(circles.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(circles[i].cm(), QPointF(5.8, 5.8));
    EXPECT_EQ(texts(cd.own), QStringList({"1/4"})); // the preview shows label 1

    RecordingLabelCanvas mo;
    EXPECT_TRUE(PrintLabelRules::PreviewLabel(mo, QStringLiteral("MO"), elements, items));
    EXPECT_EQ(only(mo.own, LabelOp::Circle)[0].cm(), QPointF(4.55, 2.5));
    EXPECT_EQ(only(mo.own, LabelOp::Line).size(), 8u);

    RecordingLabelCanvas failing;
    failing.failKind = LabelOp::Circle;
    failing.failFrom = 2;
    EXPECT_FALSE(PrintLabelRules::PreviewLabel(failing, QStringLiteral("CD"), elements, items));
    EXPECT_EQ(failing.own.size(), 1u); // nothing after the failed outline
    EXPECT_EQ(seam.texts(), QStringList({"プリンター エラーです。 482 (Create_circle)"}));

    RecordingLabelCanvas strip;
    strip.failKind = LabelOp::Line;
    strip.failFrom = 5;
    EXPECT_FALSE(PrintLabelRules::PreviewLabel(strip, QStringLiteral("MO"), elements, items));
}

// A printer's offsets are its printable area's left and top margins cut to whole millimetres.
TEST(LabelRuns, PrinterOffsetsInWholeMillimetres)
{
    EXPECT_DOUBLE_EQ(PrinterLabelTarget::OffsetCm(4.9), 0.4);
    EXPECT_DOUBLE_EQ(PrinterLabelTarget::OffsetCm(5.0 - 1e-9), 0.5);
    EXPECT_DOUBLE_EQ(PrinterLabelTarget::OffsetCm(0), 0);
}

} // namespace

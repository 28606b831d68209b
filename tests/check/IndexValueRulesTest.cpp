// The value rules of the rule file, one table of rule element and value: dates, times, lists, fixed values and
// lengths, whole numbers, ranges, coordinates of Japan, the order of two coordinates, folder naming patterns and
// items that must stay empty.
#include "IndexFixture.h"

#include "check/IndexValueRules.h"

namespace {

using indexfixture::DefItem;
using indexfixture::group;
using indexfixture::IndexFixture;
using indexfixture::prop;

// One row of the value table: the rule element, the value put into the item 項目, and the messages
// the check is expected to give, in order; an empty list means the value passes.
struct ValueCase {
    const char* name;
    QString rule; // the rule element; its head is "項目"
    QString value;
    QStringList messages;
    int definedLength = 0; // the item's length in the works definition (Date); 0: no definition
};

// gtest builds a fresh fixture object for each ValueCase, so each case sets up its own works
// definition, rule file and index.
class ValueRuleTest : public IndexFixture, public ::testing::WithParamInterface<ValueCase> {};

// Writes the rule, sets an index holding the one property 項目 with the case's value, runs the check
// and compares only the message part of each row.
TEST_P(ValueRuleTest, GivesItsFinding)
{
    const ValueCase& c = GetParam();
    // Only the Date cases give a length, so the works definition is written only for them. Length
    // 10 rejects 2005-02-30 as a wrong day, length 8 does the same for 20050230, and length 7 lets
    // 2005-02-30 pass with no finding.
    if (c.definedLength > 0)
        writeWorks({DefItem{QStringLiteral("項目"), QString(), c.definedLength, 0}}, {}); // no length test
    // The element's head attribute names 項目, the item the index is given on the next line.
    writeGroupedRules(c.rule);
    setIndex({prop(QStringLiteral("項目"), c.value)});
    QStringList messages;
    // QString::section with start 2 and no end keeps the third '|'-separated field and all that
    // follows, so a row "a|b|msg" adds "msg".
    for (const QString& row : runIndexCheck())
        messages << row.section(QLatin1Char('|'), 2);
    EXPECT_EQ(messages, c.messages);
    // Findings outside the compared rows must be empty too; on failure they are joined with '|'
    // into the test output.
    EXPECT_TRUE(otherMessages().isEmpty()) << otherMessages().join(QLatin1Char('|')).toStdString();
}

// Messages shared by several cases below; the list messages add the allowed values or range after
// kNotPrescribed.
const QString kDateForm = QStringLiteral("入力されている日付が'CCYY-MM-DD'形式になっていません");
const QString kDateWrong = QStringLiteral("年月日が正しくありません。");
const QString kTimeForm = QStringLiteral("入力されている時刻が'HH:MM'形式になっていません");
const QString kNotPrescribed = QStringLiteral("要領・基準に定められた入力値が入力されていません。");
const QString kInteger = QStringLiteral("この項目には整数値を入力してください。");
const QString kJapan = QStringLiteral("設定されている座標値が日本の国土を含む境界座標の範囲外になっています。");
const QString kFolder = QStringLiteral("フォルダ名が命名規則に準拠していません");

// Builds a self-closing element whose head is always 項目. rule("Integer") gives <Integer head="項目"
// />, with a space before the slash, and rule("ValueRange", "Range=\"1;10\"") gives <ValueRange
// head="項目" Range="1;10"/>.
QString rule(const char* element, const QString& attributes = QString())
{
    return QStringLiteral("<") + QLatin1String(element) + QStringLiteral(" head=\"項目\" ") + attributes
        + QStringLiteral("/>");
}

// The %1 is filled with the Kind by QString::arg. Kind 4 accepts "02" for the value 2, while Kind
// 1 rejects it and names every value. Kinds 0 and 4 report the range 1～3, Kind 4 also for a value
// that is not a number, and only the part before ':' of "2:説明" is tested.
const QString kList = QStringLiteral("ListValue=\"1;2;3\" Kind=\"%1\"");

// The last argument names each case after its name field, for example
// Cases/ValueRuleTest.GivesItsFinding/DateNoSuchDay. The cases show that a value of "1." counts as
// an integer, that both range ends are included, that a range value which is not a number gives no
// finding, and that an element with no known rule gives none either.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueRuleTest,
    ::testing::Values(
        ValueCase{"DateNoSuchDay", rule("Date"), QStringLiteral("2005-02-30"), {kDateWrong}, 10},
        ValueCase{"DateSlashes", rule("Date"), QStringLiteral("2005/02/30"), {kDateForm}, 10},
        ValueCase{"DateNotANumber",
                  rule("Date"),
                  QStringLiteral("2005-1.-01"),
                  {QStringLiteral("入力されている日付が正しくありません。確認して下さい。")},
                  10},
        ValueCase{"DateGood", rule("Date"), QStringLiteral("2005-02-28"), {}, 10},
        ValueCase{"DateEightDigits", rule("Date"), QStringLiteral("20050230"), {kDateWrong}, 8},
        ValueCase{"DateLengthSeven", rule("Date"), QStringLiteral("2005-02-30"), {}, 7},
        ValueCase{"TimeAnyNumbers", rule("Time"), QStringLiteral("99:99"), {}},
        ValueCase{"TimeFullWidthColon", rule("Time"), QStringLiteral("12：34"), {kTimeForm}},
        ValueCase{"TimeWithoutColon", rule("Time"), QStringLiteral("12345"), {kTimeForm}},
        ValueCase{"ListKind4LeadingZero", rule("ListCheck", kList.arg(4)), QStringLiteral("02"), {}},
        ValueCase{"ListKind1LeadingZero",
                  rule("ListCheck", kList.arg(1)),
                  QStringLiteral("02"),
                  {kNotPrescribed + QStringLiteral("「1」、「2」、「3」のいづれかを入力してください。")}},
        ValueCase{"ListKind0",
                  rule("ListCheck", kList.arg(0)),
                  QStringLiteral("5"),
                  {kNotPrescribed + QStringLiteral("「1」～「3」の範囲内の値を入力してください。")}},
        ValueCase{"ListKind4NotANumber",
                  rule("ListCheck", kList.arg(4)),
                  QStringLiteral("x"),
                  {kNotPrescribed + QStringLiteral("「1」～「3」の範囲内の値を入力してください。")}},
        ValueCase{"ListPartBeforeColon", rule("ListCheck", kList.arg(1)), QStringLiteral("2:説明"), {}},
        ValueCase{
            "FixValueJpeg", rule("FixValue", QStringLiteral("value=\"image/jpeg\"")), QStringLiteral("image/jpeg"), {}},
        ValueCase{"FixValueJpegOther",
                  rule("FixValue", QStringLiteral("value=\"image/jpeg\"")),
                  QStringLiteral("image/png"),
                  {kNotPrescribed + QStringLiteral("「image/jpeg」を入力してください。")}},
        ValueCase{"FixValueTwo",
                  rule("FixValue", QStringLiteral("value=\"A/B\"")),
                  QStringLiteral("C"),
                  {kNotPrescribed + QStringLiteral("「A」「B」のいづれかを入力してください。")}},
        ValueCase{"FixLengthException",
                  rule("FixLength", QStringLiteral("length=\"10\" exception=\"0\"")),
                  QStringLiteral("0"),
                  {}},
        ValueCase{"FixLengthCharacters",
                  rule("FixLength", QStringLiteral("length=\"10\" exception=\"0\"")),
                  QStringLiteral("ＡＢＣＤＥＦＧＨＩＪ"),
                  {}},
        ValueCase{"FixLengthShort",
                  rule("FixLength", QStringLiteral("length=\"10\" exception=\"0\"")),
                  QStringLiteral("123"),
                  {QStringLiteral("要領・基準に定められた入力文字数：10 文字で入力されていません。")}},
        ValueCase{"IntegerWithFraction", rule("Integer"), QStringLiteral("1.5"), {kInteger}},
        ValueCase{"IntegerEndingInPoint", rule("Integer"), QStringLiteral("1."), {}},
        ValueCase{"IntegerText", rule("Integer"), QStringLiteral("abc"), {kInteger}},
        ValueCase{"RangeLowest", rule("ValueRange", QStringLiteral("Range=\"1;10\"")), QStringLiteral("1"), {}},
        ValueCase{"RangeHighest", rule("ValueRange", QStringLiteral("Range=\"1;10\"")), QStringLiteral("10"), {}},
        ValueCase{"RangeAbove",
                  rule("ValueRange", QStringLiteral("Range=\"1;10.5\"")),
                  QStringLiteral("11"),
                  {QStringLiteral("この項目は「1」～「10.5」の範囲で入力してください")}},
        ValueCase{"RangeNotANumber", rule("ValueRange", QStringLiteral("Range=\"1;10\"")), QStringLiteral("x"), {}},
        ValueCase{"LatitudeAboveJapan",
                  rule("CoLimmit", QStringLiteral("Direction=\"NS\" System=\"decimal\" Exception=\"0\"")),
                  QStringLiteral("45.6"),
                  {kJapan}},
        ValueCase{"LatitudeInJapan",
                  rule("CoLimmit", QStringLiteral("Direction=\"NS\" System=\"decimal\" Exception=\"0\"")),
                  QStringLiteral("45.5"),
                  {}},
        ValueCase{"LatitudeException",
                  rule("CoLimmit", QStringLiteral("Direction=\"NS\" System=\"decimal\" Exception=\"99.9\"")),
                  QStringLiteral("99.9"),
                  {}},
        ValueCase{"LongitudeDegrees",
                  rule("CoLimmit", QStringLiteral("Direction=\"WE\" System=\"Degree\"")),
                  QStringLiteral("1225558"),
                  {kJapan}},
        ValueCase{"PhotoFolder", rule("foldername", QStringLiteral("prefix=\"PHOTO;0\"")), QStringLiteral("PHOTO"), {}},
        ValueCase{"PhotoFolderFile",
                  rule("foldername", QStringLiteral("prefix=\"PHOTO;0\"")),
                  QStringLiteral("PHOTO.XML"),
                  {}},
        ValueCase{"PhotoFolderDigit",
                  rule("foldername", QStringLiteral("prefix=\"PHOTO;0\"")),
                  QStringLiteral("PHOTO1"),
                  {kFolder}},
        ValueCase{
            "PicThreeDigits", rule("FolNameCheck2", QStringLiteral("prefix=\"PIC;3\"")), QStringLiteral("PIC001"), {}},
        ValueCase{"PicTwoDigits",
                  rule("FolNameCheck2", QStringLiteral("prefix=\"PIC;3\"")),
                  QStringLiteral("PIC01"),
                  {kFolder}},
        ValueCase{"PicLowerCase",
                  rule("FolNameCheck2", QStringLiteral("prefix=\"PIC;3\"")),
                  QStringLiteral("PICa01"),
                  {kFolder}},
        ValueCase{"DrawingNumbered",
                  rule("foldername", QStringLiteral("prefix=\"DRA;2_3\"")),
                  QStringLiteral("DRA01_001"),
                  {}},
        ValueCase{"DrawingWithoutUnderscore",
                  rule("foldername", QStringLiteral("prefix=\"DRA;2_3\"")),
                  QStringLiteral("DRA01001"),
                  {kFolder}},
        ValueCase{"SecondPatternOfAList",
                  rule("foldername", QStringLiteral("prefix=\"PHOTO;0:PIC;3\"")),
                  QStringLiteral("PIC001"),
                  {}},
        ValueCase{"SizeNoNumber", rule("foldername", QStringLiteral("prefix=\"PIC;x\"")), QStringLiteral("PIC001"), {}},
        ValueCase{"BlankRequiredAndFilled",
                  rule("BrankValue"),
                  QStringLiteral("x"),
                  {QStringLiteral("要領・基準で空欄であることが定められています。空欄にしてください。")}},
        ValueCase{"BlankRequiredAndBlank", rule("BrankValue"), QStringLiteral("  "), {}},
        ValueCase{"NoRuleOfThatName", rule("FI_PDF"), QStringLiteral("x"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// CComparison2: the first item of the group must not be greater than the second.
struct CoordinateCase {
    const char* name;
    QString west;
    QString east;
    // Whether the order message is expected on the 西側 row; only the Greater case sets it.
    bool finding;
};

// Each case sets the two items of one coordinate group and expects either a single order finding
// or none.
class CoordinateOrderTest : public IndexFixture, public ::testing::WithParamInterface<CoordinateCase> {};

TEST_P(CoordinateOrderTest, ComparesTheTwoItemsOfTheGroup)
{
    // head1 and head2 name the two items compared, first against second; head names the item the
    // finding is reported for.
    writeGroupedRules(QStringLiteral("<CComparison2 head=\"西側\" head1=\"西側\" head2=\"東側\"/>"));
    // A 東側 of 1 also stands outside the group. The Less case (1394400 against a grouped 1394500)
    // expects no finding, so the west value is compared with the 東側 inside the group, not with
    // this one.
    setIndex({prop(QStringLiteral("東側"), QStringLiteral("1")),
              group(QStringLiteral("境界座標情報"),
                    {prop(QStringLiteral("西側"), GetParam().west), prop(QStringLiteral("東側"), GetParam().east)})});
    // The expected rows are built from the prefix "西側|2|" and the message, which is an empty
    // QString when no finding is expected.
    const QStringList rows = runIndexCheck();
    EXPECT_EQ(rows,
              checkfixture::expectedRows(QStringLiteral("西側|2|"),
                                         GetParam().finding ? QStringLiteral("西側に東側以上の座標値が入力されています")
                                                            : QString()));
}

// Equal values pass, and so do an eight-digit west value, an empty west value and an east value
// that is not a number; only a west greater than the east gives the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoordinateOrderTest,
    ::testing::Values(CoordinateCase{"Greater", QStringLiteral("1394501"), QStringLiteral("1394500"), true},
                      CoordinateCase{"Equal", QStringLiteral("1394500"), QStringLiteral("1394500"), false},
                      CoordinateCase{"Less", QStringLiteral("1394400"), QStringLiteral("1394500"), false},
                      CoordinateCase{"Unknown", QStringLiteral("99999999"), QStringLiteral("1394500"), false},
                      CoordinateCase{"Empty", QString(), QStringLiteral("1394500"), false},
                      CoordinateCase{"NoNumber", QStringLiteral("1394501"), QStringLiteral("abc"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// These helpers return 0 when the text passes and 1 when it fails. MatchFolderName also returns 99
// for a pattern with no ';' size part.
TEST(IndexValueHelpers, AnswerAsTheRulesExpect)
{
    // A time passes as two digits, a colon and two digits; "8:300" has one digit before the colon
    // and three after, and fails.
    EXPECT_EQ(CheckTimeText(QStringLiteral("08:30")), 0);
    EXPECT_EQ(CheckTimeText(QStringLiteral("8:300")), 1);
    EXPECT_EQ(FindInList({QStringLiteral("a")}, QStringLiteral("a")), 0);
    // An empty list holds nothing, so even an empty string is reported as not found.
    EXPECT_EQ(FindInList({}, QString()), 1);
    // Counts the digits after the decimal point: "1.25" gives 2, and a number with no point gives
    // 0.
    EXPECT_EQ(CountDecimals(QStringLiteral("1.25")), 2);
    EXPECT_EQ(CountDecimals(QStringLiteral("12")), 0);
    // The upper bound is inclusive: 2 lies inside 1 to 2, while 2.01 lies above it.
    EXPECT_EQ(IsOutOfRange(1, 2, 2), 0);
    EXPECT_EQ(IsOutOfRange(1, 2, 2.01), 1);
    // Upper-case letters and digits pass; a lower-case letter is a non-code character.
    EXPECT_EQ(HasNonCodeChar(u"A09Z"), 0);
    EXPECT_EQ(HasNonCodeChar(u"a"), 1);
    // The prefix is taken as written, so the pattern "pic;3" matches the lower-case name "pic001",
    // and the digits 001 fill the size of 3.
    EXPECT_EQ(MatchFolderName(QStringLiteral("pic;3"), QStringLiteral("pic001")), 0);
    // A different prefix fails even when the digit count fits.
    EXPECT_EQ(MatchFolderName(QStringLiteral("PIC;3"), QStringLiteral("DRA001")), 1);
    // With no ';' the pattern carries no size, and the result is 99 rather than a pass or a fail.
    EXPECT_EQ(MatchFolderName(QStringLiteral("PIC"), QStringLiteral("PIC")), 99);
}

} // namespace

// The base checks of every index item (required items, length, character types, forbidden characters, folder and
// file names) and the date validator the rules share.
#include "IndexFixture.h"

#include "check/IndexItemChecks.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <QMap>

namespace {

using indexfixture::DefItem;
using indexfixture::IndexFixture;
using indexfixture::prop;

// One base-check case: a single item definition and its value, and the expected message parts in
// order, with the item and ordinal columns removed.
struct BaseCase {
    const char* name;
    DefItem def;
    QString value;
    QStringList messages;
    // Empty for most cases; works type 6 keeps its rules straight under INDEX, so these go into
    // writeRules without a group.
    QString rules = QString(); // rule elements right under INDEX (works type 6)
    // Copied into the check's AutoReplaceEnabled before the check runs.
    bool replacing = false;
};

class BaseCheckTest : public IndexFixture, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(BaseCheckTest, GivesItsFindings)
{
    const BaseCase& c = GetParam();
    // The replacement table maps one half-width katakana and one circled digit to replacements;
    // only the ForbiddenSingleByteReplaced case turns replacement on.
    writeReplacementTable(QStringLiteral("ｱ;ア\r\n①;(1)\r\n"));
    // Works type 6 matches the ungrouped rule layout that writeRules gives here.
    writeWorks({c.def}, {}, QStringLiteral("6"));
    writeRules(c.rules);
    setIndex({prop(c.def.komoku, c.value)});
    // The check exists only once it is prepared, so its state can be changed only between
    // preparing and CheckAction.
    prepareIndexCheck();
    check->state().AutoReplaceEnabled = c.replacing;
    check->CheckAction();
    QStringList messages;
    // section from field 2 keeps everything after the second '|', so messages that contain '|'
    // themselves, such as the forbidden-character lists, stay whole.
    for (const QString& row : indexRows())
        messages << row.section(QLatin1Char('|'), 2);
    EXPECT_EQ(messages, c.messages);
}

const QString kIndexRequired = QStringLiteral("必須項目です。");
const QString kHalf = QStringLiteral("半角英数字");
const QString kFull = QStringLiteral("全角文字");
const QString kDigits = QStringLiteral("半角数字");
// The folder list and the file list differ only by '/', which folder names may hold and file names
// may not; the cases with a slash expect exactly that.
const QString kFolderChars = QStringLiteral("この入力欄に次の文字は使えません。\r\\  : , ; * ? \" < > |");
const QString kFileChars = QStringLiteral("この入力欄に次の文字は使えません。\r\\  : / , ; * ? \" < > |");

// The length message with the defined length filled in.
QString length(int n)
{
    return QStringLiteral("入力データの文字数が規定の文字数") + QString::number(n) + QStringLiteral("に合っていません");
}

// A single blank meets a required item, and the grade and map-level items give nothing when empty
// even with condition 1. The TECRIS item gets its extra hint only when a FixLength rule carries an
// exception. A full-width length of 2 allows two full-width characters and refuses three. A point
// passes a digits item, and a format of "半角数字-" lets '-' through but names 'a'. With replacement
// on, one character gives two messages. Path items skip the forbidden-character checks, and an
// invisible character is named by its code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseCheckTest,
    ::testing::Values(
        BaseCase{"RequiredEmpty", {QStringLiteral("工事名称"), kFull, 127, 1}, QString(), {kIndexRequired}},
        BaseCase{"RequiredBlankIsNotMissing", {QStringLiteral("工事名称"), kFull, 127, 1}, QStringLiteral(" "), {}},
        BaseCase{"GradeRequiredEmpty", {QStringLiteral("等級"), kDigits, 1, 1}, QString(), {}},
        BaseCase{"MapLevelRequiredEmpty", {QStringLiteral("地図情報レベル"), kDigits, 5, 1}, QString(), {}},
        BaseCase{"OptionalEmpty", {QStringLiteral("工事番号"), kHalf, 5, 0}, QString(), {}},
        BaseCase{"TecrisNumberWithException",
                 {QStringLiteral("TECRIS登録番号"), kHalf, 10, 1},
                 QString(),
                 {kIndexRequired + QStringLiteral("TECRISに登録されていない業務は「0000000000」を入力してください。")},
                 QStringLiteral("<FixLength head=\"TECRIS登録番号\" length=\"10\" exception=\"0000000000\"/>")},
        BaseCase{"TecrisNumberWithoutException",
                 {QStringLiteral("TECRIS登録番号"), kHalf, 10, 1},
                 QString(),
                 {kIndexRequired},
                 QStringLiteral("<FixLength head=\"TECRIS登録番号\" length=\"10\"/>")},
        BaseCase{"DesignCode",
                 {QStringLiteral("設計書コード"), kHalf, 10, 11},
                 QString(),
                 {kIndexRequired + QStringLiteral("設計書コードがない業務は「0」を入力してください。")}},
        BaseCase{"ContractorCode",
                 {QStringLiteral("受注者コード"), kHalf, 10, 1},
                 QString(),
                 {kIndexRequired + QStringLiteral("受注者コードをもたない場合は「0」を入力してください。")}},
        BaseCase{"HalfWidthTooLong", {QStringLiteral("工事番号"), kHalf, 5, 0}, QStringLiteral("ABCDEF"), {length(5)}},
        BaseCase{
            "HalfWidthWithFullWidthLetters",
            {QStringLiteral("工事番号"), kHalf, 5, 0},
            QStringLiteral("ＡＢ"),
            {QStringLiteral("全角文字 'Ａ'が使用されています"), QStringLiteral("全角文字 'Ｂ'が使用されています")}},
        BaseCase{"FullWidthTooLong", {QStringLiteral("工事名称"), kFull, 2, 0}, QStringLiteral("あいう"), {length(2)}},
        BaseCase{"FullWidthWithin", {QStringLiteral("工事名称"), kFull, 2, 0}, QStringLiteral("あい"), {}},
        BaseCase{"DigitsWithColon",
                 {QStringLiteral("発注年度"), kDigits, 8, 0},
                 QStringLiteral("12:3"),
                 {QStringLiteral("半角数字以外の文字 ':'が使用されています")}},
        BaseCase{"DigitsWithPoint", {QStringLiteral("発注年度"), kDigits, 8, 0}, QStringLiteral("12.5"), {}},
        BaseCase{"DigitsWithExtraCharacter",
                 {QStringLiteral("座標"), QStringLiteral("半角数字-"), 8, 0},
                 QStringLiteral("-1a"),
                 {QStringLiteral("半角数字以外の文字 'a'が使用されています")}},
        BaseCase{"UpperCaseWithLowerCase",
                 {QStringLiteral("記号"), QStringLiteral("半角英数大文字"), 8, 0},
                 QStringLiteral("Ab"),
                 {QStringLiteral("英字の小文字 'b'が使用されています")}},
        BaseCase{"FolderNameWithSlash", {QStringLiteral("写真フォルダ名"), kHalf, 20, 0}, QStringLiteral("A/B"), {}},
        BaseCase{"FolderNameWithSemicolon",
                 {QStringLiteral("写真フォルダ名"), kHalf, 20, 0},
                 QStringLiteral("A;B"),
                 {kFolderChars}},
        BaseCase{"FileNameWithSlash",
                 {QStringLiteral("報告書ファイル名"), kHalf, 20, 0},
                 QStringLiteral("A/B"),
                 {kFileChars}},
        BaseCase{"OriginalFileNameIsFree",
                 {QStringLiteral("報告書オリジナルファイル元のファイル名"), kHalf, 20, 0},
                 QStringLiteral("A/B"),
                 {}},
        BaseCase{"LineBreaksAreNotReported", {QStringLiteral("工事内容"), kFull, 20, 0}, QStringLiteral("a\r\nb"), {}},
        BaseCase{"GeodeticSystemSkipsLengthAndCharacters",
                 {QStringLiteral("測地系"), kDigits, 2, 1},
                 QStringLiteral("ＡＢＣ"),
                 {}},
        BaseCase{"ForbiddenSingleByte",
                 {QStringLiteral("工事内容"), kFull, 20, 0},
                 QStringLiteral("ｲ"),
                 {QStringLiteral("利用禁止文字 'ｲ'が使用されています。")}},
        BaseCase{"ForbiddenSingleByteReplaced",
                 {QStringLiteral("工事内容"), kFull, 20, 0},
                 QStringLiteral("ｱ"),
                 {QStringLiteral("利用禁止文字 'ｱ'が使用されています。自動的に文字を置換しました。"),
                  QStringLiteral("文字置換対象として設定された 'ｱ'が使用されています。自動的に文字を置換しました。")},
                 QString(),
                 true},
        BaseCase{"ForbiddenDoubleByte",
                 {QStringLiteral("工事内容"), kFull, 20, 0},
                 QStringLiteral("①"),
                 {QStringLiteral("利用禁止文字 '①'が使用されています。")}},
        BaseCase{"PathItemsAreFree", {QStringLiteral("格納パス"), kFull, 20, 0}, QStringLiteral("①ｲ"), {}},
        BaseCase{"InvisibleCharacterByItsCode",
                 {QStringLiteral("工事内容"), kFull, 20, 0},
                 QStringLiteral("a\u200Bb"),
                 {QStringLiteral("利用禁止文字 'U+200B'が使用されています。")}},
        BaseCase{"CharacterOutsideTheCodePage",
                 {QStringLiteral("工事内容"), kFull, 20, 0},
                 QStringLiteral("𠮷"),
                 {QStringLiteral("利用禁止文字 '𠮷'が使用されています。")}}),
    [](const auto& info) { return std::string(info.param.name); });

// In the photo standard, an empty shooting date gives a notice only when checkPhotoH1606 answers
// true.
TEST_F(IndexFixture, AnEmptyShootingDateGetsTheNoticeWhenThePhotoStandardAsksForIt)
{
    setIndex({prop(QStringLiteral("撮影年月日"), QString())});
    prepareIndexCheck();
    // The hooks are copied, changed and set back, after preparing and before CheckAction, so the
    // check runs with the forced answer.
    CheckHooks h = check->hooks();
    h.checkPhotoH1606 = [] { return true; };
    check->setHooks(h);
    check->CheckAction();
    EXPECT_EQ(indexRows(),
              QStringList{QStringLiteral("撮影年月日|1|平成18年1月以降に納品された電子成果品については、"
                                         "撮影年月日を必ず記入してください。")});
}

// ---- Dates -------------------------------------------------------------------------------------------------------

struct IndexDateCase {
    // The date text and the form it must take: mode 2 is yyyy-mm-dd with dashes and mode 1 is
    // eight digits.
    const char* name;
    QString text;
    int mode;
    // The cases show a sum of flags: 1 for the form, 2 for a year outside 1900 to 2100, 4 for the
    // month and 8 for the day. For example, 1899-13-32 gives 2 + 4 + 8 = 14, and a point inside
    // the month gives 99 instead.
    int result;
};

class DateTextTest : public ::testing::TestWithParam<IndexDateCase> {};

TEST_P(DateTextTest, ChecksFormAndCalendar)
{
    EXPECT_EQ(CheckDateText(GetParam().text, GetParam().mode), GetParam().result);
}

// 1900-02-29 is refused and 2000-02-29 accepted, so century years follow the 400-year rule; a
// one-digit month, slashes and six digits are form errors (1), and a letter in an eight-digit year
// is a year error (2).
INSTANTIATE_TEST_SUITE_P(Cases, DateTextTest,
                         ::testing::Values(IndexDateCase{"LeapDay", QStringLiteral("2004-02-29"), 2, 0},
                                           IndexDateCase{"LeapDay2000", QStringLiteral("2000-02-29"), 2, 0},
                                           IndexDateCase{"NoLeapDay", QStringLiteral("2005-02-29"), 2, 8},
                                           IndexDateCase{"NoLeapDay1900", QStringLiteral("1900-02-29"), 2, 8},
                                           IndexDateCase{"Month13", QStringLiteral("2005-13-01"), 2, 4},
                                           IndexDateCase{"April31", QStringLiteral("2005-04-31"), 2, 8},
                                           IndexDateCase{"Year1899", QStringLiteral("1899-12-31"), 2, 2},
                                           IndexDateCase{"Year2101", QStringLiteral("2101-01-01"), 2, 2},
                                           IndexDateCase{"AllWrong", QStringLiteral("1899-13-32"), 2, 14},
                                           IndexDateCase{"Slashes", QStringLiteral("2005/01/01"), 2, 1},
                                           IndexDateCase{"Letter", QStringLiteral("2005-0A-01"), 2, 1},
                                           IndexDateCase{"PointInMonth", QStringLiteral("2005-1.-01"), 2, 99},
                                           IndexDateCase{"Short", QStringLiteral("2005-1-01"), 2, 1},
                                           IndexDateCase{"EightDigits", QStringLiteral("20040229"), 1, 0},
                                           IndexDateCase{"EightDigitsNoDay", QStringLiteral("20050229"), 1, 8},
                                           IndexDateCase{"EightDigitsLetterYear", QStringLiteral("A0050101"), 1, 2},
                                           IndexDateCase{"SixDigits", QStringLiteral("200501"), 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// IsNotDigitOrPoint judges only the first character ("7a" gives 0, "a7" gives 1), and a full-width
// 7 is not a digit. HasPathForbiddenChar lets '/' through in mode 1 and refuses it in mode 2.
// IsOverLength gives 2 for a full-width character in a mode-1 item. In mode 2 it counts Shift_JIS
// bytes against twice the length, so "aあ" is 3 bytes of 4 allowed and "あああ" is 6 bytes of 4, which
// is over.
TEST(IndexCharacterTests, SmallTestsAnswerAsTheRulesExpect)
{
    EXPECT_EQ(IsLeapYear(QStringLiteral("2000")), 1);
    EXPECT_EQ(IsLeapYear(QStringLiteral("2100")), 0);
    EXPECT_EQ(IsLeapYear(QStringLiteral("x")), 99);
    EXPECT_EQ(IsNotDigitOrPoint(u"."), 0);
    EXPECT_EQ(IsNotDigitOrPoint(u"7a"), 0);
    EXPECT_EQ(IsNotDigitOrPoint(u"a7"), 1);
    EXPECT_EQ(IsNotDigitOrPoint(u"７"), 1);
    EXPECT_EQ(IsSingleByteChar(u"ｱ"), 1);
    EXPECT_EQ(IsSingleByteChar(u"ア"), 0);
    EXPECT_EQ(IsLowerCaseLetter(u"z"), 1);
    EXPECT_EQ(IsLowerCaseLetter(u"Z"), 0);
    EXPECT_EQ(HasPathForbiddenChar(u"a/b", 1), 0);
    EXPECT_EQ(HasPathForbiddenChar(u"a/b", 2), 1);
    EXPECT_EQ(HasPathForbiddenChar(u"a|b", 1), 1);
    EXPECT_EQ(IsOverLength(QStringLiteral("abc"), 1, 3), 0);
    EXPECT_EQ(IsOverLength(QStringLiteral("abcd"), 1, 3), 1);
    EXPECT_EQ(IsOverLength(QStringLiteral("aあ"), 1, 9), 2);
    EXPECT_EQ(IsOverLength(QStringLiteral("aあ"), 2, 2), 0); // 3 bytes, 4 allowed
    EXPECT_EQ(IsOverLength(QStringLiteral("あああ"), 2, 2), 1);
}

} // namespace

namespace {

// Every character in an index item's value, through the writer of the index files (the delivery save routine, in
// Shift_JIS, as the standards want it) and the program's XML reader: each comes back as it was, or the index check
// names the item and the character (what the writers leave out, DEL; the JIS X 0208 cells typed with other code points,
// which come back as the code page's own characters). Line breaks are left out: the index files' writers leave them
// out of every value, and no check names them.
TEST_F(IndexFixture, EveryCharacterOfAnIndexValueComesBackFromTheIndexFileOrIsNamed)
{
    // Split into items of 200 characters each; each item is named 項目 with its index and defined as
    // full-width with length 0.
    const QList<char32_t> all = testsupport::xmlCharacters(false);
    QList<DefItem> definitions;
    QStringList elements;
    QStringList values;
    for (qsizetype from = 0; from < all.size(); from += 200) {
        QString value;
        for (const char32_t c : all.mid(from, 200))
            value += QString::fromUcs4(&c, 1);
        const QString name = QStringLiteral("項目%1").arg(values.size());
        definitions << DefItem{name, QStringLiteral("全角文字"), 0, 0};
        elements << prop(name, value);
        values << value;
    }
    writeWorks(definitions, {}, QStringLiteral("6"));
    setIndex(elements);
    prepareIndexCheck();
    check->CheckAction();
    // The index check's messages grouped by item name, so each value's changes can be matched
    // against its own item's rows.
    QMap<QString, QStringList> findings; // item -> messages
    for (const CheckResultRow& row : check->results().rows())
        if (!row.isPhotoRow())
            findings[row.cell(3)] << row.cell(6);

    // The index file as its writers save it, read again.
    XmlDocument file = XmlDocument::create();
    // The same values written through NohinXmlBytes, one v element each, then parsed back, so the
    // comparison sees what the index writers actually produce.
    XmlNode root = file.setDocumentElement(file.createElement(QStringLiteral("r")));
    for (const QString& value : values)
        root.appendElement(QStringLiteral("v"), value);
    const XmlDocument read =
        XmlDocument::parse(NohinXmlBytes(file, QStringLiteral("r"), QStringLiteral("R.DTD"), QString(), NohinSaveSettings{}));
    ASSERT_TRUE(read);
    const QList<XmlNode> back = read.documentElement().childElements();
    ASSERT_EQ(back.size(), values.size());
    int named = 0;
    // Walks the sent and returned characters with two cursors: a character that comes back
    // unchanged moves both cursors, and any other must be named in a row of its item as
    // ShownCharacter quotes it.
    for (qsizetype v = 0; v < values.size(); ++v) {
        const QList<uint> sent = values[v].toUcs4();
        const QList<uint> got = back[v].text().toUcs4();
        const QStringList rows = findings.value(QStringLiteral("項目%1").arg(v));
        qsizetype j = 0;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (j < got.size() && sent[i] == got[j]) {
                ++j;
                continue;
            }
            const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&sent[i]), 1);
            const bool isNamed = std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
                return row.contains(QLatin1Char('\'') + ShownCharacter(character) + QLatin1Char('\''));
            });
            EXPECT_TRUE(isNamed) << "U+" << std::hex << sent[i] << " changed unnamed";
            named += isNamed;
            if (sent.size() - i == got.size() - j)
                ++j; // come back as another, not left out
        }
        // Every returned character must be matched, which catches a character added on the way
        // back.
        EXPECT_EQ(j, got.size());
    }
    EXPECT_EQ(named, 8); // the seven cells and DEL
}

} // namespace

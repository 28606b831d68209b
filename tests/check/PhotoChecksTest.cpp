// The checks of one photo attribute (CheckProperty and CheckFormat) over the fixture tables, and the automatic
// replacement that writes the replaced value back.
#include "CheckFixture.h"

#include "check/CheckCharacters.h"

namespace check_PhotoChecksTest {

using checkfixture::CheckFixture;

// One attribute and the messages it gives.
struct PropertyCase {
    const char* name;
    QString key;
    QString caption;
    QString propertyType;
    // The number before ';' picks the character class. The cases show that 1 allows digits and a
    // decimal point, 2 counts each half-width character as one against the length, 3 counts
    // full-width characters double, 4 forbids double-byte characters, and 5 forbids letters and
    // digits.
    QString dataType;
    // For data type 3 the length is counted in full-width characters. A length of 10 admits ten
    // full-width or twenty half-width characters, but not eleven full-width ones (22 units).
    int length;
    bool essential;
    bool exportXml;
    QString value;
    QStringList messages;
    // When false, the album version is cleared before the check is made; the
    // DateOldAlbumNeedsEightDigits case shows that such an album rejects a valid CCYY-MM-DD date
    // at length 10.
    bool versionedAlbum = true;
};

const QString kFileName = QStringLiteral("写真ファイル名");
// Appended after the value itself, so a message reads like "2005-2-28 <- 入力されている…".
const QString kCcyy = QStringLiteral(" <- 入力されている日付が'CCYY-MM-DD'形式になっていません");

// Builds the Text attribute 工種, optional and delivered, with the case's data type, length, value
// and expected messages.
PropertyCase text(const char* name, const QString& dataType, int length, const QString& value, QStringList messages)
{
    return {name,
            QStringLiteral("工種"),
            QStringLiteral("工種"),
            QStringLiteral("Text"),
            dataType,
            length,
            false,
            true,
            value,
            messages};
}
// Builds the Date attribute 撮影年月日. The length picks the form: 10 expects CCYY-MM-DD, 8 expects
// CCYYMMDD, and 0 gives the format message even for the valid 2005-02-28.
PropertyCase date(const char* name, int length, const QString& value, QStringList messages, bool versioned = true)
{
    return {name,
            QStringLiteral("撮影年月日"),
            QStringLiteral("撮影年月日"),
            QStringLiteral("Date"),
            QStringLiteral("3;"),
            length,
            false,
            true,
            value,
            messages,
            versioned};
}

class CheckPropertyTest : public CheckFixture, public ::testing::WithParamInterface<PropertyCase> {};

// Sets every field of one Property from the case, checks it as a photo attribute and compares the
// messages and the cells of every row.
TEST_P(CheckPropertyTest, GivesItsMessages)
{
    const PropertyCase& c = GetParam();
    makeAlbum();
    // The version is cleared after the album is made and before makeCheck, so the check is created
    // with the album as changed.
    if (!c.versionedAlbum)
        album->setVersion(QString());
    makeCheck();
    Property property;
    property.setKey(c.key);
    property.setCaption(c.caption);
    property.setPropertyType(c.propertyType);
    property.setDataType(c.dataType);
    property.setLength(qint16(c.length));
    property.setEssential(c.essential);
    property.setExportXML(c.exportXml);
    property.setValue(c.value);
    // No photo is being checked: the path of the current photo file is empty, so the file is missing.
    EXPECT_TRUE(check->CheckProperty(kPhotoCheckType, property, QStringLiteral("P0000001.JPG"), QStringLiteral("題")));
    EXPECT_EQ(rowMessages(), c.messages);
    // Each row is expected to carry the photo row kind, the title and the file name passed in, the
    // caption, and the key as its rowKey.
    for (const CheckResultRow& row : check->results().rows()) {
        EXPECT_EQ(row.cell(1), kCheckPhotoRowKind);
        EXPECT_EQ(row.cell(2), QStringLiteral("題"));
        EXPECT_EQ(row.cell(3), QStringLiteral("P0000001.JPG"));
        EXPECT_EQ(row.cell(4), c.caption);
        EXPECT_EQ(row.rowKey, c.key);
    }
}

// Ten full-width characters, which is 20 units in the type-3 length count and so exactly fills a
// length of 10.
const QString kTen = QStringLiteral("漢字漢字漢字漢字漢字");

// EmptyDrawing shows that an empty, required 参考図ファイル名 attribute gives no 必須項目 message.
// RequiredEmptyFileName shows that a value of spaces only counts as empty, and Type1NumberSign
// shows that one character can give two messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckPropertyTest,
    ::testing::Values(
        // Attributes that are not delivered are not checked, even when required and empty.
        PropertyCase{"NotDelivered",
                     QStringLiteral("工種"),
                     QStringLiteral("工種"),
                     QStringLiteral("Text"),
                     QStringLiteral("3;"),
                     0,
                     true,
                     false,
                     QString(),
                     {}},
        PropertyCase{"EmptyDrawing",
                     QStringLiteral("参考図ファイル名001"),
                     QStringLiteral("参考図ファイル名1"),
                     QStringLiteral("Text"),
                     QStringLiteral("3;"),
                     0,
                     true,
                     true,
                     QString(),
                     {}},
        PropertyCase{"FilledDrawing",
                     QStringLiteral("参考図ファイル名001"),
                     QStringLiteral("参考図ファイル名1"),
                     QStringLiteral("Text"),
                     QStringLiteral("3;"),
                     0,
                     false,
                     true,
                     QStringLiteral("①"),
                     {QStringLiteral("利用禁止文字 '①'が使用されています。")}},
        PropertyCase{"RequiredEmptyFileName",
                     kFileName,
                     kFileName,
                     QStringLiteral("Text"),
                     QStringLiteral("4;"),
                     12,
                     true,
                     true,
                     QStringLiteral("  "),
                     {QStringLiteral("必須項目です")}},
        PropertyCase{"MissingFile",
                     kFileName,
                     kFileName,
                     QStringLiteral("Text"),
                     QStringLiteral("4;"),
                     12,
                     true,
                     true,
                     QStringLiteral("P0000001.JPG"),
                     {QStringLiteral("写真ファイルが存在しません")}},
        text("EmptyOptional", QStringLiteral("3;"), 10, QString(), {}),
        text("Type3TenFullWidth", QStringLiteral("3;"), 10, kTen, {}),
        text("Type3ElevenFullWidth", QStringLiteral("3;"), 10, kTen + QStringLiteral("字"),
             {QStringLiteral("最大長を超えています")}),
        text("Type3TwentyHalfWidth", QStringLiteral("3;"), 10, QStringLiteral("abcdefghijabcdefghij"), {}),
        text("Type2TenHalfWidth", QStringLiteral("2;"), 10, QStringLiteral("abcdefghij"), {}),
        text("Type2ElevenHalfWidth", QStringLiteral("2;"), 10, QStringLiteral("abcdefghijk"),
             {QStringLiteral("最大長を超えています")}),
        text("Type1NumberSign", QStringLiteral("1;"), 0, QStringLiteral("12#3"),
             {QStringLiteral("半角数字以外の文字 '#'が使用されています"),
              QStringLiteral("利用禁止文字 '#'が使用されています。")}),
        text("Type1Decimal", QStringLiteral("1;"), 0, QStringLiteral("12.5"), {}),
        text("Type4DoubleByte", QStringLiteral("4;"), 0, QStringLiteral("a漢"),
             {QStringLiteral("全角文字 '漢'が使用されています")}),
        text("Type5Letter", QStringLiteral("5;"), 0, QStringLiteral("漢x"),
             {QStringLiteral("英数字 'x'が使用されています")}),
        // A half-width kana with its voiced mark is tested as one character, and the mark again on its own.
        text("VoicedKana", QStringLiteral("3;"), 0, QStringLiteral("aｶﾞb"),
             {QStringLiteral("利用禁止文字 'ｶﾞ'が使用されています。"),
              QStringLiteral("利用禁止文字 'ﾞ'が使用されています。")}),
        // A punctuation mark is no finding unless it was replaced.
        text("PunctuationNotReplaced", QStringLiteral("3;"), 0, QStringLiteral("あ、い"), {}),
        text("OutsideCodePage", QStringLiteral("3;"), 0, QStringLiteral("\U00020BB7野家"),
             {QStringLiteral("利用禁止文字 '\U00020BB7'が使用されています。")}),
        // The wave dash this platform types is no forbidden character, but the Shift_JIS delivery files write it as its
        // cell, which every code page 932 reader reads as "～": named with what it becomes.
        text("WaveDashOfThisPlatform", QStringLiteral("3;"), 0, QStringLiteral("1\u301C2"),
             {QStringLiteral("文字 '\u301C'は電子納品データに書き出すと '\uFF5E' として読まれます。")}),
        text("WaveDashOfTheCodePage", QStringLiteral("3;"), 0, QStringLiteral("1\uFF5E2"), {}),
        // An invisible character is named by its code.
        text("VerticalTab", QStringLiteral("3;"), 0, QStringLiteral("a\x0b"),
             {QStringLiteral("利用禁止文字 'U+000B'が使用されています。")}),
        text("Delete", QStringLiteral("3;"), 0, QStringLiteral("a\x7f"),
             {QStringLiteral("利用禁止文字 'U+007F'が使用されています。")}),
        text("ZeroWidthSpace", QStringLiteral("3;"), 0, QStringLiteral("a\u200Bb"),
             {QStringLiteral("利用禁止文字 'U+200B'が使用されています。")}),
        date("Date30February", 10, QStringLiteral("2005-02-30"), {QStringLiteral("2005-02-30 <- 存在しない日付です")}),
        date("DateValid", 10, QStringLiteral("2005-02-28"), {}),
        date("DateEightDigits30February", 8, QStringLiteral("20050230"), {QStringLiteral("20050230") + kCcyy}),
        date("DateEightDigitsValid", 8, QStringLiteral("20050228"), {}),
        date("DateOtherLength", 10, QStringLiteral("2005-2-28"), {QStringLiteral("2005-2-28") + kCcyy}),
        date("DateWithoutLength", 0, QStringLiteral("2005-02-28"), {QStringLiteral("2005-02-28") + kCcyy}),
        date("DateOldAlbumNeedsEightDigits", 10, QStringLiteral("2005-02-28"), {QStringLiteral("2005-02-28") + kCcyy},
             false),
        date("DateBlank", 10, QStringLiteral("  "), {})),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

// A photo whose attribute holds characters the table replaces, checked through the photo loop.
class ReplacementTest : public CheckFixture {
protected:
    // Adds the photo P0000001 with 工種 set to value before making the check, and turns auto
    // replacement on. The photo is returned so the test can read back the value the check writes.
    PhotoPtr photoWith(const QString& value)
    {
        makeAlbum();
        const PhotoPtr photo =
            addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), {{QStringLiteral("工種"), value}});
        makeCheck();
        check->state().AutoReplaceEnabled = true;
        return photo;
    }
    // Reads 工種 from the photo's property list, where a replacement writes the new text.
    QString value(const PhotoPtr& photo) const { return photo->propertyList()->Item(QStringLiteral("工種"))->text(); }
};

// One value through the photo loop with a replacement table: the value left, the rows, the saves.
struct ReplacementCase {
    const char* name;
    QString table; // "SConvert.ini"; "" for the fixture's ("、" and "①"); "shipped" for the installation's tables
    // Copied into AutoReplaceEnabled after photoWith has set it true; false leaves the value
    // untouched and drops the replacement notes.
    bool replace;
    QString value;
    // The value expected in the photo's 工種 after the run.
    QString result;
    QStringList messages;
};

// Added to the end of a message when the character was replaced; the test counts messages ending
// in it to know how many saves to expect.
const QString kReplacedNote = QStringLiteral("自動的に文字を置換しました。");
// forbidden("①", true) gives "利用禁止文字 '①'が使用されています。自動的に文字を置換しました。", and with false the note is left
// off.
QString forbidden(const QString& c, bool replaced)
{
    return QStringLiteral("利用禁止文字 '") + c + QStringLiteral("'が使用されています。")
        + (replaced ? kReplacedNote : QString());
}

class ReplacementTableCaseTest : public ReplacementTest, public ::testing::WithParamInterface<ReplacementCase> {};

// Runs the photo loop once, then checks the value left in the photo, the messages in order, and
// one save of P0000001 for each replacement.
TEST_P(ReplacementTableCaseTest, ReportsAndSavesAtOnce)
{
    const ReplacementCase& c = GetParam();
    // "shipped" loads the installation's tables, any other non-empty text is written as the
    // replacement table, and an empty one keeps the fixture's table.
    if (c.table == QLatin1String("shipped"))
        useShippedTables();
    else if (!c.table.isEmpty())
        writeReplacementTable(c.table);
    const PhotoPtr photo = photoWith(c.value);
    // Overrides the true that photoWith set, so the Off case runs with replacement off.
    check->state().AutoReplaceEnabled = c.replace;
    EXPECT_TRUE(check->CheckPhoto());
    EXPECT_EQ(value(photo), c.result);
    EXPECT_EQ(rowMessages(), c.messages);
    // Every replacement is saved at once.
    int replacements = 0;
    // Growing has three replacement notes, so saved must hold P0000001 three times, one save per
    // replacement.
    for (const QString& m : c.messages)
        replacements += m.endsWith(kReplacedNote) ? 1 : 0;
    EXPECT_EQ(saved, QStringList(replacements, QStringLiteral("P0000001")));
}

// In Growing, ① becomes the three characters "(1)" and the scan goes on past them to find the
// second ①. The 、 message has no 利用禁止文字 wording, since punctuation is reported only when replaced.
// In EmptyTarget, ｱ moves into the place of the removed ① and is reported but kept. In
// ShippedTables, 〜 is kept and reported with the mark it is read as.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementTableCaseTest,
    ::testing::Values(
        // "①" grows into three characters: the second one is found all the same.
        ReplacementCase{"Growing",
                        QString(),
                        true,
                        QStringLiteral("A、B①C①"),
                        QStringLiteral("A,B(1)C(1)"),
                        {QStringLiteral("文字 '、'が使用されています。") + kReplacedNote,
                         forbidden(QStringLiteral("①"), true), forbidden(QStringLiteral("①"), true)}},
        ReplacementCase{"Off",
                        QString(),
                        false,
                        QStringLiteral("A、B①"),
                        QStringLiteral("A、B①"),
                        {forbidden(QStringLiteral("①"), false)}},
        // An empty target removes the character, and the one moving into its place is tested.
        ReplacementCase{"EmptyTarget",
                        QStringLiteral("①\r\n"),
                        true,
                        QStringLiteral("①ｱ"),
                        QStringLiteral("ｱ"),
                        {forbidden(QStringLiteral("①"), true), forbidden(QStringLiteral("ｱ"), false)}},
        ReplacementCase{"ShippedTables",
                        QStringLiteral("shipped"),
                        true,
                        QStringLiteral("①漢Ａ〜"),
                        QStringLiteral("(1)漢A〜"),
                        {forbidden(QStringLiteral("①"), true), forbidden(QStringLiteral("Ａ"), true),
                         QStringLiteral("文字 '〜'は電子納品データに書き出すと '～' として読まれます。")}}),
    [](const ::testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.name); });

// The value "A①" holds a character the fixture's table replaces, so the run tries to save. With
// saveSucceeds false the whole run is expected to stop as Interrupted, set intCheckFlg and show
// the interruption text last.
TEST_F(ReplacementTest, AFailedSaveInterruptsTheRun)
{
    photoWith(QStringLiteral("A①"));
    saveSucceeds = false;
    const CheckRunResult result = check->CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::Interrupted);
    EXPECT_TRUE(check->intCheckFlg());
    EXPECT_EQ(seam.texts().last(), QStringLiteral("納品データチェックを中断しました。"));
}

// The notice for an empty shooting date under the standards whose style sheet is PHOTO03.
class ShootingDateNoticeTest : public CheckFixture,
                               public ::testing::WithParamInterface<std::pair<QString, QString>> {};

// Writes the applied standard into the template, forces the style sheet name, and checks an empty
// and then a filled shooting date.
TEST_P(ShootingDateNoticeTest, DependsOnTheAppliedStandard)
{
    const auto& [standard, notice] = GetParam();
    QList<checkfixture::Item> items = checkfixture::standardPhotoItems();
    // The template holds the standard photo items and an empty Check element.
    writeTemplate(items, QStringLiteral("\t<Check/>\r\n"));
    // The applied standard is a base item of the template.
    QString text = platform::readTextCp932(programFolder + QStringLiteral("/Template/") + checkfixture::kTemplateName);
    // QString::replace changes nothing if the template lacks an empty <BasePropertyList/>, in
    // which case no standard is set.
    text.replace(QStringLiteral("<BasePropertyList/>"),
                 QStringLiteral("<BasePropertyList><Property Key=\"適用要領基準\" Value=\"") + standard
                     + QStringLiteral("\"/></BasePropertyList>"));
    testsupport::writeCp932(programFolder + QStringLiteral("/Template/") + checkfixture::kTemplateName, text);
    makeAlbum();
    // The check is built here rather than by makeCheck, so that the styleSheetName hook can be
    // replaced to give PHOTO03.XSL for any argument. The lambda is called at once to produce the
    // hooks.
    check = std::make_unique<DataCheck>(environment(), [this] {
        CheckHooks h = hooks();
        h.styleSheetName = [](const QString&) { return QStringLiteral("PHOTO03.XSL"); };
        return h;
    }());
    check->setAlbum(album.get());
    // Prepare must succeed on the album before CheckPhotoDateEx is called.
    ASSERT_TRUE(check->Prepare());
    Property date;
    date.setKey(QStringLiteral("撮影年月日"));
    date.setCaption(QStringLiteral("撮影年月日"));
    date.setPropertyType(QStringLiteral("Date"));
    QString message;
    // With no date, the call returns true and leaves the message empty under 土木200601-01; under
    // the other two standards it returns false with the notice.
    EXPECT_EQ(check->CheckPhotoDateEx(date, message), notice.isEmpty());
    EXPECT_EQ(message, notice);
    // A filled date passes under every standard given.
    date.setValue(QStringLiteral("2006-01-01"));
    EXPECT_TRUE(check->CheckPhotoDateEx(date, message));
}

// With no name generator, gtest names these cases by index:
// Standards/ShootingDateNoticeTest.DependsOnTheAppliedStandard/0 to /2.
INSTANTIATE_TEST_SUITE_P(
    Standards, ShootingDateNoticeTest,
    ::testing::Values(
        std::pair{QStringLiteral("土木200601-01"), QString()},
        std::pair{
            QStringLiteral("農村振興土木200504-01"),
            QStringLiteral("平成18年4月以降に納品された電子成果品については、撮影年月日を必ず記入してください。")},
        std::pair{
            QStringLiteral("土木200406-01"),
            QStringLiteral("平成18年1月以降に納品された電子成果品については、撮影年月日を必ず記入してください。")}));

} // namespace check_PhotoChecksTest
using namespace check_PhotoChecksTest;

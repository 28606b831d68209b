// The rules that relate an index item to its neighbours and to files: InputCombi, KoSyuSai, EizenSeika,
// FI_DateOrder, CorinsVersion, LDRExist, OrigFileType, FileSizeEx, Verify and SearchStr. The items a rule names are
// the item's siblings (its group's items, or the top-level items).
#include "IndexFixture.h"

#include <QDir>

namespace check_IndexCrossRulesTest {

using indexfixture::group;
using indexfixture::IndexFixture;
using indexfixture::prop;

// One parameterised case: the rule elements put into the grouped rule file, the index elements
// built with prop and group, and the rows the check must give, in order; an empty rows list means
// the rule must give no row at all.
struct CrossCase {
    const char* name;
    QString rules;
    QStringList index;
    QStringList rows; // "item|ordinal|message"
};

// Joins the fixture's album and rule-file setup with gtest's parameter access and adds nothing of
// its own, so every case starts from the fixture's empty works definition and empty rule file.
class CrossRuleTest : public IndexFixture, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(CrossRuleTest, GivesItsFindings)
{
    // The guide file the SearchStr cases read: the first group's Name lists two headings separated
    // by ';', so an item named by either heading is checked against its entries; the second group
    // holds an empty Entry, and the GuidelineWithEmptyEntry case expects any value to pass against
    // it.
    testsupport::writeCp932(
        programFolder + QStringLiteral("/IniFiles/guide.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Guides>"
                       "<Group Name=\"他;工事内容\"><Entry Name=\"舗装\"/><Entry Name=\"改良\"/></Group>"
                       "<Group Name=\"自由\"><Entry Name=\"x\"/><Entry Name=\"\"/></Group>"
                       "</Guides>\r\n"));
    // Replaces the empty rule file that SetUp wrote with these rules wrapped in one group under
    // INDEX; this and setIndex must come before runIndexCheck, which prepares and runs the check.
    writeGroupedRules(GetParam().rules);
    setIndex(GetParam().index);
    // The whole list is compared in order, so an extra row, a missing row or two rows swapped each
    // fail the case.
    EXPECT_EQ(runIndexCheck(), GetParam().rows);
    // Any message that is not an index row fails the case; the messages are joined with '|' into
    // the failure text so a stray one can be read.
    EXPECT_TRUE(otherMessages().isEmpty()) << otherMessages().join(QLatin1Char('|')).toStdString();
}

// When the head1 item holds one of the ';'-separated condition values, each head2 item must be
// filled, and the rows go to the head item. The cases show the value is trimmed (" A " matches A),
// a value of only a blank counts as not filled, and in the grouped case the top-level detail item
// does not count, so both details are reported at ordinal 2, the head item's place in the index.
const QString kKoSyuSai =
    QStringLiteral("<KoSyuSai head=\"種類\" head1=\"種類\" condition=\"A;B\" head2=\"詳細1;詳細2\"/>");
// Kind is filled in with %1. With kinds 1 and 2, a start of 2020-04-02 after an end of 2020-04-01
// is reported on the start item; equal dates and dates in order pass. Kind 3 gives no row, and
// under kind 2 the same pair written as eight digits gives no row either.
const QString kOrder = QStringLiteral("<FI_DateOrder head=\"開始\" head2=\"終了\" Kind=\"%1\"/>");
const QString kOrderMessage = QStringLiteral("開始:終了の日付の前後の順番が間違っています");
// The size rule applies only when the head file's extension matches Kind without regard to case
// (REPORT.PDF against pdf), and the Key item holds the size. The cases set the limit for Value 10:
// 12800 passes and 12902.4 is reported, while a .DOC file is never measured, even at 99999.
const QString kSize = QStringLiteral("<FileSizeEx head=\"ファイル\" Kind=\"pdf\" Value=\"10\" Key=\"サイズ\"/>");
const QString kSizeMessage = QStringLiteral("pdfファイルの容量は10MB程度を上限としてください");
// When the Key date falls on or after Date, head must hold Value: 5 on 2005-10-01 is reported, so
// the boundary day itself counts, 5 on 2005-09-30 passes, and 6 afterwards passes. The rule writes
// its Date with slashes while the index dates use dashes.
const QString kCorins = QStringLiteral("<CorinsVersion head=\"版\" Value=\"6\" Key=\"日\" Date=\"2005/10/01\"/>");
const QString kCorinsMessage =
    QStringLiteral("要領・基準に定められた入力値が入力されていません。平成17年10月以降は6を入力してください。");
// %1 is both the rule's head and the item's name. With Kind 1 the value must contain an Entry of a
// guide group whose ';'-split Name includes that name: the first value contains the first group's
// first entry and passes, the second contains none and is reported, and an item that no group
// names passes.
const QString kSearch = QStringLiteral("<SearchStr head=\"%1\" File=\"guide.xml\" Kind=\"1\"/>");
const QString kGuide = QStringLiteral("電子納品運用ガイドライン(案)に記載されていない内容が記述されています");

// The two items FI_DateOrder compares, with the start item first in the index, which is why the
// rows give it ordinal 1.
QStringList dates(const QString& first, const QString& second)
{
    return {prop(QStringLiteral("開始"), first), prop(QStringLiteral("終了"), second)};
}

// Among the inline rules, LDRExist reports a head value of 1 when the Key item is absent and lets
// a value that is not a number pass. OrigFileType lower-cases the file's extension before
// comparing it with the keys as written, so an upper-case key never matches. EizenSeika trims the
// group name before matching it against Taisho and makes head required only when the Target item
// in that group holds 1. The lambda makes each name the gtest case name, so names must stay unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossRuleTest,
    ::testing::Values(
        CrossCase{"KoSyuSaiOffCondition",
                  kKoSyuSai,
                  {prop(QStringLiteral("種類"), QStringLiteral("C")), prop(QStringLiteral("詳細1"), QString())},
                  {}},
        CrossCase{"KoSyuSaiOnCondition",
                  kKoSyuSai,
                  {prop(QStringLiteral("種類"), QStringLiteral(" A ")),
                   prop(QStringLiteral("詳細1"), QStringLiteral(" ")),
                   prop(QStringLiteral("詳細2"), QStringLiteral("y"))},
                  {QStringLiteral("種類|1|詳細1が入力されていません。")}},
        CrossCase{"KoSyuSaiInAGroup",
                  kKoSyuSai,
                  {prop(QStringLiteral("詳細1"), QStringLiteral("x")),
                   group(QStringLiteral("群"), {prop(QStringLiteral("種類"), QStringLiteral("B"))})},
                  {QStringLiteral("種類|2|詳細1が入力されていません。"),
                   QStringLiteral("種類|2|詳細2が入力されていません。")}},
        CrossCase{"DateOrderKind2OneDayEarlier",
                  kOrder.arg(2),
                  dates(QStringLiteral("2020-04-02"), QStringLiteral("2020-04-01")),
                  {QStringLiteral("開始|1|") + kOrderMessage}},
        CrossCase{"DateOrderKind1OneDayEarlier",
                  kOrder.arg(1),
                  dates(QStringLiteral("2020-04-02"), QStringLiteral("2020-04-01")),
                  {QStringLiteral("開始|1|") + kOrderMessage}},
        CrossCase{
            "DateOrderEqual", kOrder.arg(2), dates(QStringLiteral("2020-04-01"), QStringLiteral("2020-04-01")), {}},
        CrossCase{
            "DateOrderInOrder", kOrder.arg(2), dates(QStringLiteral("2020-04-01"), QStringLiteral("2020-04-02")), {}},
        CrossCase{
            "DateOrderEightDigits", kOrder.arg(2), dates(QStringLiteral("20200402"), QStringLiteral("20200401")), {}},
        CrossCase{
            "DateOrderOtherKind", kOrder.arg(3), dates(QStringLiteral("2020-04-02"), QStringLiteral("2020-04-01")), {}},
        CrossCase{"FileSizeWithin",
                  kSize,
                  {prop(QStringLiteral("ファイル"), QStringLiteral("REPORT.PDF")),
                   prop(QStringLiteral("サイズ"), QStringLiteral("12800"))},
                  {}},
        CrossCase{"FileSizeAbove",
                  kSize,
                  {prop(QStringLiteral("ファイル"), QStringLiteral("REPORT.PDF")),
                   prop(QStringLiteral("サイズ"), QStringLiteral("12902.4"))},
                  {QStringLiteral("ファイル|1|") + kSizeMessage}},
        CrossCase{"FileSizeOtherKind",
                  kSize,
                  {prop(QStringLiteral("ファイル"), QStringLiteral("REPORT.DOC")),
                   prop(QStringLiteral("サイズ"), QStringLiteral("99999"))},
                  {}},
        CrossCase{
            "CorinsVersionGiven",
            kCorins,
            {prop(QStringLiteral("版"), QStringLiteral("6")), prop(QStringLiteral("日"), QStringLiteral("2006-01-01"))},
            {}},
        CrossCase{
            "CorinsVersionFromTheDate",
            kCorins,
            {prop(QStringLiteral("版"), QStringLiteral("5")), prop(QStringLiteral("日"), QStringLiteral("2005-10-01"))},
            {QStringLiteral("版|1|") + kCorinsMessage}},
        CrossCase{
            "CorinsVersionBeforeTheDate",
            kCorins,
            {prop(QStringLiteral("版"), QStringLiteral("5")), prop(QStringLiteral("日"), QStringLiteral("2005-09-30"))},
            {}},
        CrossCase{"LedgerFlagNotANumber",
                  QStringLiteral("<LDRExist head=\"台帳\" Key=\"台帳データ\"/>"),
                  {prop(QStringLiteral("台帳"), QStringLiteral("x"))},
                  {}},
        CrossCase{"LedgerFlagWithoutData",
                  QStringLiteral("<LDRExist head=\"台帳\" Key=\"台帳データ\"/>"),
                  {prop(QStringLiteral("台帳"), QStringLiteral("1"))},
                  {QStringLiteral("台帳|1|台帳データが入力されていません。0を記入してください。")}},
        CrossCase{"FileTypeListed",
                  QStringLiteral("<OrigFileType head=\"元\" key=\"jwc;dwg\"/>"),
                  {prop(QStringLiteral("元"), QStringLiteral("PLAN.JWC"))},
                  {}},
        CrossCase{"FileTypeNotListed",
                  QStringLiteral("<OrigFileType head=\"元\" key=\"jwc;dwg\"/>"),
                  {prop(QStringLiteral("元"), QStringLiteral("PLAN.PDF"))},
                  {QStringLiteral("元|1|ファイルフォーマットはjwc;dwgのいずれかにして下さい。")}},
        CrossCase{"FileTypeUpperCaseKeysNeverMatch",
                  QStringLiteral("<OrigFileType head=\"元\" key=\"JWC\"/>"),
                  {prop(QStringLiteral("元"), QStringLiteral("PLAN.JWC"))},
                  {QStringLiteral("元|1|ファイルフォーマットはJWCのいずれかにして下さい。")}},
        CrossCase{"DeliverablesMarked",
                  QStringLiteral("<EizenSeika head=\"担当\" Target=\"有無\" Taisho=\"成果\"/>"),
                  {prop(QStringLiteral("担当"), QString()),
                   group(QStringLiteral(" 成果 "), {prop(QStringLiteral("有無"), QStringLiteral("1"))})},
                  {QStringLiteral("担当|1|電子成果物有りの場合、必須項目です")}},
        CrossCase{"DeliverablesNotMarked",
                  QStringLiteral("<EizenSeika head=\"担当\" Target=\"有無\" Taisho=\"成果\"/>"),
                  {prop(QStringLiteral("担当"), QString()),
                   group(QStringLiteral("成果"), {prop(QStringLiteral("有無"), QStringLiteral("0"))})},
                  {}},
        CrossCase{"GuidelineEntryContained",
                  kSearch.arg(QStringLiteral("工事内容")),
                  {prop(QStringLiteral("工事内容"), QStringLiteral("市道舗装"))},
                  {}},
        CrossCase{"GuidelineEntryMissing",
                  kSearch.arg(QStringLiteral("工事内容")),
                  {prop(QStringLiteral("工事内容"), QStringLiteral("橋梁"))},
                  {QStringLiteral("工事内容|1|") + kGuide}},
        CrossCase{"GuidelineWithEmptyEntry",
                  kSearch.arg(QStringLiteral("自由")),
                  {prop(QStringLiteral("自由"), QStringLiteral("何でも"))},
                  {}},
        CrossCase{"GuidelineWithoutGroup",
                  kSearch.arg(QStringLiteral("他項目")),
                  {prop(QStringLiteral("他項目"), QStringLiteral("何でも"))},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Verify ------------------------------------------------------------------------------------------------------

class VerifyTest : public IndexFixture {
protected:
    // Each Verify test starts from a delivery folder holding an empty DRAWING folder, the
    // installation's T01.DTD and a rule that names the expected file.
    void SetUp() override
    {
        IndexFixture::SetUp();
        deliveryFolder = state.dir() + QStringLiteral("/delivery");
        // mkpath makes both levels at once; NONE is never made, which is what the missing-folder
        // case relies on.
        QDir().mkpath(deliveryFolder + QStringLiteral("/DRAWING"));
        // The DTD lets t hold an a and then an optional b, so <t><a>1</a></t> is valid and
        // <t><b>1</b></t> is not.
        testsupport::writeCp932(
            programFolder + QStringLiteral("/DTDFiles/T01.DTD"),
            QStringLiteral("<!ELEMENT t (a, b?)>\r\n<!ELEMENT a (#PCDATA)>\r\n<!ELEMENT b (#PCDATA)>\r\n"));
        // The rule is written from expected, which is set by its member initialiser before SetUp
        // runs; assigning expected later does not change the rule already on disk.
        writeGroupedRules(
            QStringLiteral("<Verify head=\"管理ファイル\" path=\"格納場所\" File=\"%1\"/>").arg(expected));
    }
    // Writes the storage folder item first and the file item second, so every Verify row is
    // reported on the file item at ordinal 2.
    QStringList verify(const QString& folder, const QString& file)
    {
        setIndex({prop(QStringLiteral("格納場所"), folder), prop(QStringLiteral("管理ファイル"), file)});
        return runIndexCheck();
    }
    // Puts a Shift_JIS declaration and a DOCTYPE naming T01.DTD by bare name before the body, so
    // the document is checked against the installation's DTD.
    void writeXml(const QString& path, const QString& body)
    {
        testsupport::writeCp932(path,
                                QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                               "<!DOCTYPE t SYSTEM \"T01.DTD\">\r\n")
                                    + body);
    }
    // The name the rule's File attribute carries, read once by SetUp.
    QString expected = QStringLiteral("DRAWING.XML");
    // The single row every failing Verify case expects.
    const QString invalid = QStringLiteral("管理ファイル|2|XMLの構成が要領・基準に準拠していません。");
};

// The value is given in lower case while the file and the rule use upper case, and a valid
// document gives no row. A folder that does not exist gives no row rather than an error.
TEST_F(VerifyTest, AValidFileGivesNothingAndAMissingFileNothing)
{
    writeXml(deliveryFolder + QStringLiteral("/DRAWING/DRAWING.XML"), QStringLiteral("<t><a>1</a></t>\r\n"));
    EXPECT_TRUE(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("drawing.xml")).isEmpty());
    EXPECT_TRUE(verify(deliveryFolder + QStringLiteral("/NONE"), QStringLiteral("DRAWING.XML")).isEmpty());
}

// Three ways to fail: an element order the DTD refuses, a document that does not parse, and a
// document that declares an internal entity.
TEST_F(VerifyTest, AFileThatBreaksItsDtdOrDoesNotParseIsAFinding)
{
    writeXml(deliveryFolder + QStringLiteral("/DRAWING/DRAWING.XML"), QStringLiteral("<t><b>1</b></t>\r\n"));
    EXPECT_EQ(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("DRAWING.XML")), QStringList{invalid});
    // Written without a declaration or a DOCTYPE, with an a element left open, so the parser
    // itself refuses it.
    testsupport::writeCp932(deliveryFolder + QStringLiteral("/DRAWING/DRAWING.XML"), QStringLiteral("<t><a>1</t>"));
    EXPECT_EQ(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("DRAWING.XML")), QStringList{invalid});
    // Entities are never expanded: a document that declares one is refused.
    testsupport::writeCp932(
        deliveryFolder + QStringLiteral("/DRAWING/DRAWING.XML"),
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE t [<!ENTITY x \"xx\">]>\r\n<t><a>&x;</a></t>"));
    EXPECT_EQ(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("DRAWING.XML")), QStringList{invalid});
}

TEST_F(VerifyTest, OnlyFilesOfTheDeliveryFolderAndTheNamedFileAreRead)
{
    // With an empty File attribute the rule reads whatever file the item names, which the
    // OTHER.XML step below relies on.
    writeGroupedRules(QStringLiteral("<Verify head=\"管理ファイル\" path=\"格納場所\" File=\"\"/>"));
    const QString outside = state.dir() + QStringLiteral("/elsewhere");
    writeXml(outside + QStringLiteral("/DRAWING.XML"), QStringLiteral("<t><b>1</b></t>\r\n"));
    // The file outside the delivery folder breaks the DTD, so the absence of a row shows it was
    // never read.
    EXPECT_TRUE(verify(outside, QStringLiteral("DRAWING.XML")).isEmpty());
    // A folder item inside the delivery folder with a file name that climbs back out with ".." is
    // not read either.
    EXPECT_TRUE(
        verify(deliveryFolder + QStringLiteral("/DRAWING/.."), QStringLiteral("../elsewhere/DRAWING.XML")).isEmpty());
    // Inside the delivery folder the same file is read.
    writeXml(deliveryFolder + QStringLiteral("/DRAWING/OTHER.XML"), QStringLiteral("<t><b>1</b></t>\r\n"));
    EXPECT_EQ(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("OTHER.XML")), QStringList{invalid});
    // A rule naming its file reads only that one.
    writeGroupedRules(QStringLiteral("<Verify head=\"管理ファイル\" path=\"格納場所\" File=\"DRAWING.XML\"/>"));
    // OTHER.XML still breaks the DTD, so the absence of a row shows that a rule naming its file
    // skips every other name.
    EXPECT_TRUE(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("OTHER.XML")).isEmpty());
}

TEST_F(VerifyTest, TheDtdIsTakenFromTheInstallationOnly)
{
    // The file names a DTD beside it that the installation does not have: it is not read.
    testsupport::writeCp932(deliveryFolder + QStringLiteral("/DRAWING/OWN.DTD"),
                            QStringLiteral("<!ELEMENT t EMPTY>\r\n"));
    // The body is valid under T01.DTD but would break OWN.DTD, which allows t no content; the
    // absence of a row shows OWN.DTD was not used and no DTD was found to check against.
    testsupport::writeCp932(
        deliveryFolder + QStringLiteral("/DRAWING/DRAWING.XML"),
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE t SYSTEM \"OWN.DTD\">\r\n<t><a/></t>"));
    EXPECT_TRUE(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("DRAWING.XML")).isEmpty());
    // The installation's DTD of that name is used whatever folder the document names.
    testsupport::writeCp932(
        deliveryFolder + QStringLiteral("/DRAWING/DRAWING.XML"),
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE t SYSTEM \"http://example.invalid/x/T01.DTD\">\r\n"
                       "<t><b/></t>"));
    // Only the last segment of the system identifier, T01.DTD, chooses the installation's file,
    // and <t><b/></t> breaks it because the required a is missing.
    EXPECT_EQ(verify(deliveryFolder + QStringLiteral("/DRAWING"), QStringLiteral("DRAWING.XML")), QStringList{invalid});
}

} // namespace check_IndexCrossRulesTest
using namespace check_IndexCrossRulesTest;

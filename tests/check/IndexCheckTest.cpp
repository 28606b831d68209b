// The index-data check's driver: the rule file named by the standard, the works type that decides which rule
// elements apply, the walk with its ordinals and its stop, the CORINS version, the definition lookups, the one
// dispatcher (its InputCombi trigger and its errors) and the automatic replacement of index values.
#include "IndexFixture.h"

#include "check/IndexCheck.h"

namespace {

using indexfixture::DefItem;
using indexfixture::group;
using indexfixture::IndexFixture;
using indexfixture::prop;

// The message a BrankValue rule gives for a filled item. Expected rows below are written as item,
// ordinal and message joined by '|', so a BrankValue finding reads "item|n|" + kBlank.
const QString kBlank = QStringLiteral("要領・基準で空欄であることが定められています。空欄にしてください。");

// ---- Rule file and index data ------------------------------------------------------------------------------------

TEST_F(IndexFixture, WithoutIndexDataNoRowIsWrittenWhileThePhotosAreChecked)
{
    // The test marks the fourth standard photo item essential so that the photo check has
    // something to report. The one row expected is then that photo row, and no index row appears
    // beside it.
    QList<checkfixture::Item> items = checkfixture::standardPhotoItems();
    items[3].essential = true; // 工種
    writeTemplate(items);
    makeAlbum();
    // A BrankValue rule is present. So the missing index row comes from there being no index data,
    // not from an empty rule set.
    writeGroupedRules(QStringLiteral("<BrankValue head=\"工事名称\"/>"));
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    DataCheck& c = prepareIndexCheck();
    // Turns the photo part of the run on alongside the index check.
    c.options().photoData = true;
    const CheckRunResult result = c.CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::Completed);
    ASSERT_EQ(c.results().count(), 1);
    EXPECT_TRUE(c.results().row(1).isPhotoRow());
    // Missing index data raises no other message either.
    EXPECT_TRUE(otherMessages().isEmpty()) << otherMessages().join(QLatin1Char('|')).toStdString();
}

TEST_F(IndexFixture, IndexRowsCarryTheDocumentNameTheItemItsOrdinalAndKindFour)
{
    // The second argument names the document, and that name is what the first cell of every index
    // row carries.
    writeRules(QStringLiteral("<G><BrankValue head=\"工事名称\"/></G>"), QStringLiteral("業務管理"));
    // 工事名称 is the second property, so its ordinal cell reads "2". The empty 発注年度 has no rule and
    // gives no row.
    setIndex({prop(QStringLiteral("発注年度"), QString()), prop(QStringLiteral("工事名称"), QStringLiteral("x"))});
    prepareIndexCheck().CheckAction();
    ASSERT_EQ(check->results().count(), 1);
    // Cells are counted from 1: document name, an empty cell, item, ordinal, the kind "4", the
    // message, and an empty last cell.
    const CheckResultRow& row = check->results().row(1);
    EXPECT_EQ(row.cell(1), QStringLiteral("業務管理"));
    EXPECT_EQ(row.cell(2), QString());
    EXPECT_EQ(row.cell(3), QStringLiteral("工事名称"));
    EXPECT_EQ(row.cell(4), QStringLiteral("2"));
    EXPECT_EQ(row.cell(5), QStringLiteral("4"));
    EXPECT_EQ(row.cell(6), kBlank);
    EXPECT_EQ(row.cell(7), QString());
}

// A rule file that cannot be found or used ends the run with the run's error message; the photo checks do not run.
struct RuleFileCase {
    const char* name;
    // The standard's body; its Check element's XMLFile attribute names the rule file to load.
    QString definition;
    // The prefix that the single message's text must start with.
    QString messageStart;
};

class RuleFileTest : public IndexFixture, public ::testing::WithParamInterface<RuleFileCase> {};

TEST_P(RuleFileTest, AFaultEndsTheRun)
{
    setIndex({prop(QStringLiteral("工事名称"), QStringLiteral("x"))});
    // A well-formed CheckRule file that holds no INDEX element. It serves the NoIndexElement case.
    testsupport::writeCp932(programFolder + QStringLiteral("/Def/NOINDEX.xml"),
                            QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<CheckRule/>\r\n"));
    // The run must end as Failed, not Completed.
    const CheckRunResult result = prepareIndexCheck(GetParam().definition).CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::Failed);
    // Exactly one message is shown, under the title CheckAction.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.startsWith(GetParam().messageStart)) << seam.messages()[0].text.toStdString();
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("CheckAction"));
}

// Two cases give No=91: no Check element at all, and a rule file without INDEX. A missing file
// gives No=53 with its name. A path that climbs out of Def gives No=5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleFileTest,
    ::testing::Values(
        RuleFileCase{"NoCheckElement", QStringLiteral("<OrvaneMode/>"), QStringLiteral("No=91:")},
        RuleFileCase{"Missing", QStringLiteral("<OrvaneMode><Check XMLFile=\"NONE.xml\"/></OrvaneMode>"),
                     QStringLiteral("No=53:ファイルが見つかりません。 (NONE.xml)")},
        RuleFileCase{"NoIndexElement", QStringLiteral("<OrvaneMode><Check XMLFile=\"NOINDEX.xml\"/></OrvaneMode>"),
                     QStringLiteral("No=91:")},
        RuleFileCase{"OutsideDef",
                     QStringLiteral("<OrvaneMode><Check XMLFile=\"../Yoryo/YORYO_KOJI_TEST.xml\"/></OrvaneMode>"),
                     QStringLiteral("No=5:使用できないファイル名が指定されています。")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Works type ------------------------------------------------------------------------------------------------

struct WorksTypeCase {
    const char* name;
    // The works type written into the works definition; it is empty for a definition without one.
    QString fType;
    QStringList items; // the items whose rule applied
};

class WorksTypeTest : public IndexFixture, public ::testing::WithParamInterface<WorksTypeCase> {};

// Works types 3, 6 and 7 take the rule elements right under INDEX (groups are not descended); every other type,
// and a definition without a works type, takes only the children of the groups.
TEST_P(WorksTypeTest, DecidesWhichRuleElementsApply)
{
    // Only the works type matters here, so the item lists are empty.
    writeWorks({}, {}, GetParam().fType);
    // One rule sits right under INDEX and one inside a group. Both items are filled, so every
    // applied BrankValue yields a row, and the items of the rows show which rules ran.
    writeRules(QStringLiteral("<BrankValue head=\"直下\"/><グループ><BrankValue head=\"群内\"/></グループ>"));
    setIndex({prop(QStringLiteral("直下"), QStringLiteral("x")), prop(QStringLiteral("群内"), QStringLiteral("y"))});
    QStringList items;
    // A row reads "item|ordinal|message"; section 0 is the item.
    for (const QString& row : runIndexCheck())
        items << row.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(items, GetParam().items);
}

// Types 6, 3 and 7 yield only 直下. Type 1 and no type yield only 群内.
INSTANTIATE_TEST_SUITE_P(Cases, WorksTypeTest,
                         ::testing::Values(WorksTypeCase{"Six", QStringLiteral("6"), {QStringLiteral("直下")}},
                                           WorksTypeCase{"Three", QStringLiteral("3"), {QStringLiteral("直下")}},
                                           WorksTypeCase{"Seven", QStringLiteral("7"), {QStringLiteral("直下")}},
                                           WorksTypeCase{"One", QStringLiteral("1"), {QStringLiteral("群内")}},
                                           WorksTypeCase{"None", QString(), {QStringLiteral("群内")}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexFixture, AnInvisibleRuleIsNeitherAppliedNorAnInputCombiTrigger)
{
    // Works type 6 makes the rules right under INDEX apply, so visibility alone decides what runs.
    writeWorks({}, {}, QStringLiteral("6"));
    writeRules(QStringLiteral("<BrankValue head=\"甲\" visible=\"0\"/><InputCombi head=\"甲;乙\" visible=\"0;x\"/>"
                              "<BrankValue head=\"乙\" visible=\"1;x\"/>"));
    // Both items are filled. Had the 甲 rule or the hidden InputCombi run, 甲 would have a row too.
    // Only 乙 at ordinal 2 remains.
    setIndex({prop(QStringLiteral("甲"), QStringLiteral("x")), prop(QStringLiteral("乙"), QStringLiteral("y"))});
    EXPECT_EQ(runIndexCheck(), QStringList{QStringLiteral("乙|2|") + kBlank});
}

// ---- The walk ----------------------------------------------------------------------------------------------------

TEST_F(IndexFixture, SameNamedItemsOfTwoGroupsGetTheirOwnOrdinalsAndTheStatusNamesEach)
{
    // The rule sits inside a group, so only group items are checked against it.
    writeGroupedRules(QStringLiteral("<BrankValue head=\"工種\"/>"));
    // Ordinals count every property in document order across groups: 工事名称 is 1, the first 工種 2,
    // 工法型式 3 and the second 工種 4.
    setIndex(
        {prop(QStringLiteral("工事名称"), QString()),
         group(QStringLiteral("工種-工法型式"),
               {prop(QStringLiteral("工種"), QStringLiteral("土工")), prop(QStringLiteral("工法型式"), QString())}),
         group(QStringLiteral("工種-工法型式"), {prop(QStringLiteral("工種"), QStringLiteral("舗装工"))})});
    QStringList status;
    prepareIndexCheck();
    // Every windowStatus text is collected to see which items were named.
    QObject::connect(check.get(), &DataCheck::windowStatus, [&status](const QString& text) { status << text; });
    check->CheckAction();
    // 工法型式 is empty but has no rule, so it gives no row. Both 工種 have their own ordinals, 2 and 4.
    EXPECT_EQ(indexRows(), (QStringList{QStringLiteral("工種|2|") + kBlank, QStringLiteral("工種|4|") + kBlank}));
    // Only the items of groups are named in the status bar.
    EXPECT_EQ(status,
              (QStringList{QStringLiteral("現在、工事管理 : 工種をチェック中です"),
                           QStringLiteral("現在、工事管理 : 工法型式をチェック中です"),
                           QStringLiteral("現在、工事管理 : 工種をチェック中です")}));
}

TEST_F(IndexFixture, AStopIsHonouredBetweenTopLevelElementsOnly)
{
    writeGroupedRules(QStringLiteral("<BrankValue head=\"甲\"/><BrankValue head=\"乙\"/><BrankValue head=\"丙\"/>"));
    // 甲 and 乙 are ordinals 1 and 2 inside one group. 丙 follows at top level as 3.
    setIndex({group(QStringLiteral("群"),
                    {prop(QStringLiteral("甲"), QStringLiteral("x")), prop(QStringLiteral("乙"), QStringLiteral("x"))}),
              prop(QStringLiteral("丙"), QStringLiteral("x"))});
    prepareIndexCheck();
    // The stop comes while the group's first item is checked: the group is finished, the next element is not.
    QObject::connect(check.get(), &DataCheck::windowStatus, check.get(), [this] { check->requestStop(); });
    // Only group items emit a status, so the first stop request arrives while 甲 is checked. 乙 is
    // still done, 丙 is not, and the run reports Stopped.
    const CheckRunResult result = check->CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::Stopped);
    EXPECT_EQ(indexRows(), (QStringList{QStringLiteral("甲|1|") + kBlank, QStringLiteral("乙|2|") + kBlank}));
}

// ---- CORINS version ----------------------------------------------------------------------------------------------

struct CorinsCase {
    const char* name;
    // The value of the second CORINSバージョン番号 property; the first is always 4.0.
    QString versionValue;
    // The version the message must name.
    QString version;
    bool found; // 13101 is in the version-5 list only
};

class CorinsVersionTest : public IndexFixture, public ::testing::WithParamInterface<CorinsCase> {};

TEST_P(CorinsVersionTest, IsTakenFromTheIndexDataWhenTheRuleFileHasACorinsElementUnderIndex)
{
    // 13101 is listed only in shityoson.ini and 13102 only in shityoson6.ini. Whether 住所コード 13101
    // gets a row therefore shows which list was read.
    testsupport::writeCp932(programFolder + QStringLiteral("/IniFiles/shityoson.ini"),
                            QStringLiteral("13;101;千代田区\r\n"));
    testsupport::writeCp932(programFolder + QStringLiteral("/IniFiles/shityoson6.ini"),
                            QStringLiteral("13;102;中央区\r\n"));
    // A bare CORINS element right under INDEX makes the run read the version from the index data.
    // The address rule itself sits in a group.
    writeRules(QStringLiteral("<CORINS/><工事件名等><CORINS head=\"住所コード\"/></工事件名等>"));
    // The index data carries two version properties. Only if the later one is used does "5.2" give
    // version 5, since the earlier 4.0 alone gives 6 in the Four case.
    setIndex({prop(QStringLiteral("CORINSバージョン番号"), QStringLiteral("4.0")),
              prop(QStringLiteral("CORINSバージョン番号"), GetParam().versionValue),
              group(QStringLiteral("住所情報"), {prop(QStringLiteral("住所コード"), QStringLiteral("13101"))})});
    const QStringList rows = runIndexCheck();
    EXPECT_EQ(otherMessages(),
              QStringList{QStringLiteral("CORINS入力チェックはバージョン") + GetParam().version
                          + QStringLiteral("で行います")});
    // found means 13101 was in the list read, so no row is written.
    EXPECT_EQ(rows.isEmpty(), GetParam().found) << rows.join(QLatin1Char('|')).toStdString();
}

// In these cases only a major version of 5 selects version 5. 4.0, an empty value and 6.1 all give
// 6.
INSTANTIATE_TEST_SUITE_P(Cases, CorinsVersionTest,
                         ::testing::Values(CorinsCase{"FiveDotMinor", QStringLiteral("5.2"), QStringLiteral("5"), true},
                                           CorinsCase{"Four", QStringLiteral("4.0"), QStringLiteral("6"), false},
                                           CorinsCase{"Empty", QString(), QStringLiteral("6"), false},
                                           CorinsCase{"Six", QStringLiteral("6.1"), QStringLiteral("6"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexFixture, WithoutACorinsElementUnderIndexVersionSixIsUsedWithoutMessage)
{
    // Here shityoson6.ini holds 13101. No row therefore shows that the version-6 list was read
    // although the data says 5.0.
    testsupport::writeCp932(programFolder + QStringLiteral("/IniFiles/shityoson6.ini"), QStringLiteral("13;101\r\n"));
    writeGroupedRules(QStringLiteral("<CORINS head=\"住所コード\"/>"));
    setIndex({prop(QStringLiteral("CORINSバージョン番号"), QStringLiteral("5.0")),
              prop(QStringLiteral("住所コード"), QStringLiteral("13101"))});
    EXPECT_TRUE(runIndexCheck().isEmpty());
    EXPECT_TRUE(otherMessages().isEmpty());
}

// ---- Definitions -------------------------------------------------------------------------------------------------

TEST(IndexDefinitions, GroupItemsAreLookedUpThreeVisibleLevelsDownTopLevelItemsTwo)
{
    const XmlDocument doc = XmlDocument::parseText(QStringLiteral(
        "<Yoryo><Detail>"
        "<Frame><A>"
        "<I komoku=\"上\" length=\"4\" format=\"半角数字\" condition=\"11\"/>"
        "<G name=\"群\"><I komoku=\"内\" length=\"5\" format=\"全角文字\" condition=\"1\"/>"
        "<I komoku=\"壊\" length=\"x\" format=\"全角文字\" condition=\"1\"/></G>"
        "<G name=\"隠\" visible=\"0\"><I komoku=\"隠内\" length=\"1\" format=\"f\" condition=\"1\"/></G>"
        "<I komoku=\"隠上\" visible=\"0\" length=\"1\" format=\"f\" condition=\"1\"/>"
        "</A><A visible=\"0\"><G name=\"g\"><I komoku=\"隠節\" length=\"1\" format=\"f\" "
        "condition=\"1\"/></G></A></Frame>"
        "</Detail><Detail_JS><F><A visible=\"0\"><I komoku=\"送付\" length=\"7\" format=\"全角文字\" condition=\"0\"/>"
        "<I komoku=\"上\" length=\"9\" format=\"半角英数字\" condition=\"0\"/></A></F></Detail_JS></Yoryo>"));
    const XmlNode def = doc.documentElement();

    // An empty JS argument searches Detail, where the top-level 上 is found with its length 4 and
    // format.
    IndexItemDef d = GetDetailInfo_JS(def, QStringLiteral("上"), QString());
    EXPECT_EQ(d.komoku, QStringLiteral("上"));
    EXPECT_EQ(d.length, 4);
    EXPECT_EQ(d.format, QStringLiteral("半角数字"));
    EXPECT_EQ(d.condition, 1); // modulo 10
    // With JS the second tree answers, without visibility tests.
    EXPECT_EQ(GetDetailInfo_JS(def, QStringLiteral("上"), QStringLiteral("1")).length, 9);
    // 送付 exists only in Detail_JS and is returned even with an empty JS argument.
    EXPECT_EQ(GetDetailInfo_JS(def, QStringLiteral("送付"), QString()).length, 7);
    // 隠上 is hidden in Detail and absent from Detail_JS, so an empty IndexItemDef comes back.
    EXPECT_TRUE(GetDetailInfo_JS(def, QStringLiteral("隠上"), QString()).komoku.isEmpty());

    // GetDetailInfo answers only for items inside groups, here 内 with length 5.
    d = GetDetailInfo(def, QStringLiteral("内"));
    EXPECT_EQ(d.length, 5);
    EXPECT_EQ(d.condition, 1);
    // A hidden group hides its members.
    EXPECT_TRUE(GetDetailInfo(def, QStringLiteral("隠内")).komoku.isEmpty());
    // A hidden A element hides the groups and items under it.
    EXPECT_TRUE(GetDetailInfo(def, QStringLiteral("隠節")).komoku.isEmpty());
    EXPECT_TRUE(GetDetailInfo(def, QStringLiteral("上")).komoku.isEmpty()); // not inside a group
    // A length that is no number: the name only.
    d = GetDetailInfo(def, QStringLiteral("壊"));
    EXPECT_EQ(d.komoku, QStringLiteral("壊"));
    EXPECT_EQ(d.length, 0);
    EXPECT_TRUE(d.format.isEmpty());
    // Format and condition stay empty although the element carries them, because its length failed
    // to parse.
    EXPECT_EQ(d.condition, 0);
}

// ---- Dispatcher --------------------------------------------------------------------------------------------------

// The InputCombi trigger compares whole names: an item whose name is only part of a listed name does not trigger
// it, and the listed items are looked up among the item's siblings.
struct CombiCase {
    const char* name;
    // Properties for setIndex, in document order.
    QStringList index;
    // The expected rows in "item|ordinal|message" form.
    QStringList rows;
};

class InputCombiTriggerTest : public IndexFixture, public ::testing::WithParamInterface<CombiCase> {};

TEST_P(InputCombiTriggerTest, FiresForTheListedItemsOnly)
{
    // The rule lists two items, separated by ';'.
    writeGroupedRules(QStringLiteral("<InputCombi head=\"工事名称;工期\"/>"));
    setIndex(GetParam().index);
    EXPECT_EQ(runIndexCheck(), GetParam().rows);
}

// The InputCombi message names both listed items, joined by a comma.
const QString kNeither = QStringLiteral("工事名称,工期のいずれにもデータが入力されていません");

// BothEmpty: 工事 is only part of 工事名称 and gets no row, while the two listed items do, at ordinals 2
// and 3. OneFilled: one value suffices for no row. InAGroup: a single space counts as no data, and
// rows follow element order inside the group.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputCombiTriggerTest,
    ::testing::Values(CombiCase{"BothEmpty",
                                {prop(QStringLiteral("工事"), QString()), prop(QStringLiteral("工事名称"), QString()),
                                 prop(QStringLiteral("工期"), QString())},
                                {QStringLiteral("工事名称|2|") + kNeither, QStringLiteral("工期|3|") + kNeither}},
                      CombiCase{"OneFilled",
                                {prop(QStringLiteral("工事名称"), QStringLiteral("改良工事")),
                                 prop(QStringLiteral("工期"), QString())},
                                {}},
                      CombiCase{"InAGroup",
                                {group(QStringLiteral("群"),
                                       {prop(QStringLiteral("工期"), QStringLiteral(" ")),
                                        prop(QStringLiteral("工事名称"), QString())})},
                                {QStringLiteral("工期|1|") + kNeither, QStringLiteral("工事名称|2|") + kNeither}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexFixture, ABrokenRuleIsReportedUnderItsNameAndTheOtherRulesGoOn)
{
    // The ValueRange rule has a Range that is not numeric. The BrankValue rule after it on the
    // same item still runs.
    writeGroupedRules(QStringLiteral("<ValueRange head=\"数\" Range=\"a;b\"/><BrankValue head=\"数\"/>"));
    setIndex({prop(QStringLiteral("数"), QStringLiteral("5"))});
    EXPECT_EQ(runIndexCheck(), QStringList{QStringLiteral("数|1|") + kBlank});
    ASSERT_EQ(otherMessages().size(), 1);
    EXPECT_TRUE(otherMessages()[0].startsWith(QStringLiteral("型が一致しません。")));
    // The message ends with the name of the rule's method in parentheses.
    EXPECT_TRUE(otherMessages()[0].endsWith(QStringLiteral(" 13 (CheckValueRange )")));
}

TEST_F(IndexFixture, AFixLengthWithoutNumberEndsTheRulesOfThatItemOnly)
{
    // The 甲 BrankValue would report the filled 甲 if it ran. Only 乙 at ordinal 2 is reported, so
    // the broken FixLength skipped the rest of 甲's rules.
    writeGroupedRules(QStringLiteral("<FixLength head=\"甲\" length=\"x\"/><BrankValue head=\"甲\"/>"
                                     "<BrankValue head=\"乙\"/>"));
    setIndex({prop(QStringLiteral("甲"), QStringLiteral("1")), prop(QStringLiteral("乙"), QStringLiteral("2"))});
    EXPECT_EQ(runIndexCheck(), QStringList{QStringLiteral("乙|2|") + kBlank});
    ASSERT_EQ(otherMessages().size(), 1);
    EXPECT_TRUE(otherMessages()[0].endsWith(QStringLiteral("(CheckExtraXML_zq )")));
}

// ---- Replacement -------------------------------------------------------------------------------------------------

TEST(IndexReplacement, OnlyTheMatchedTextIsReplacedAndEveryPassTakesThePairsInOrder)
{
    // ｶﾞ is two characters, ｶ followed by ﾞ. Because the pairs are applied in order, ｶﾞ becomes ガ
    // before the ｶ pair could turn its first half into カ.
    const QList<StrConvPair> table = {{QString(), QStringLiteral("x")},
                                      {QStringLiteral("①"), QStringLiteral("(1)")},
                                      {QStringLiteral("ｶﾞ"), QStringLiteral("ガ")},
                                      {QStringLiteral("ｶ"), QStringLiteral("カ")}};
    // The spaces around ① are kept; only the match changes.
    EXPECT_EQ(ReplaceProhibitChars(table, QStringLiteral(" a ① b ")), QStringLiteral(" a (1) b "));
    // Every occurrence is replaced: "①①ｶﾞｶ" gives "(1)(1)ガカ".
    EXPECT_EQ(ReplaceProhibitChars(table, QStringLiteral("①①ｶﾞｶ")), QStringLiteral("(1)(1)ガカ"));
    EXPECT_EQ(ReplaceProhibitChars(table, QString()), QString());
    // An empty table returns the text unchanged.
    EXPECT_EQ(ReplaceProhibitChars({}, QStringLiteral("①")), QStringLiteral("①"));
}

TEST_F(IndexFixture, WithReplacementOnTheIndexValuesAreReplacedAfterTheirFindings)
{
    // The replacement table takes one pair per line, as search text and replacement separated by
    // ';'.
    writeReplacementTable(QStringLiteral("①;(1)\r\n"));
    // The works definition declares 工事名称 full-width with length 127, so ① reaches the
    // prohibited-character finding.
    writeWorks({DefItem{QStringLiteral("工事名称"), QStringLiteral("全角文字"), 127, 1}}, {});
    setIndex({prop(QStringLiteral("工事名称"), QStringLiteral("第 ① 工区"))});
    prepareIndexCheck();
    check->state().AutoReplaceEnabled = true;
    // The album is marked clean first, so IsDirty below can only come from the replacement.
    album->Dirty(false);
    check->CheckAction();
    // The finding still names the original character ①, because it is recorded before the value is
    // replaced.
    EXPECT_EQ(
        indexRows(),
        QStringList{QStringLiteral("工事名称|1|利用禁止文字 '①'が使用されています。自動的に文字を置換しました。")});
    // The stored value changes in place, and its spaces are kept.
    EXPECT_EQ(indexValue(QStringLiteral("工事名称")), QStringLiteral("第 (1) 工区"));
    EXPECT_TRUE(album->IsDirty());
}

TEST_F(IndexFixture, WithReplacementOffTheIndexValuesStay)
{
    writeReplacementTable(QStringLiteral("①;(1)\r\n"));
    setIndex({prop(QStringLiteral("工事名称"), QStringLiteral("第①工区"))});
    // runIndexCheck leaves AutoReplaceEnabled off, so the table is read but not applied.
    runIndexCheck();
    EXPECT_EQ(indexValue(QStringLiteral("工事名称")), QStringLiteral("第①工区"));
}

} // namespace

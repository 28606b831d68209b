// The code-list rules TECRIS, CORINS and AGRIS over fixture lists in "IniFiles": which list a rule reads, how a
// line matches, and that a list that is not installed is named as a check that could not run.
#include "IndexFixture.h"

#include "check/CheckFiles.h"
#include "check/IndexCodeLists.h"

namespace check_IndexCodeListsTest {

using indexfixture::IndexFixture;
using indexfixture::prop;

class CodeListTest : public IndexFixture {
protected:
    void writeList(const QString& name, const QString& text)
    {
        // Code lists are stored under IniFiles in CP932, like the installed ones.
        testsupport::writeCp932(programFolder + QStringLiteral("/IniFiles/") + name, text);
    }
    // The works definition with a ListSetting naming the TECRIS and AGRIS lists.
    void writeListSetting(const QString& make = QString())
    {
        // The works definition has type 1, and its explanation's Make attribute takes make. The
        // ListSetting names per-kind lists; IniFile1 of Address and River is empty.
        writeWorks(
            {}, {}, QStringLiteral("1"),
            QStringLiteral("\t<explanation Make=\"") + make
                + QStringLiteral("\"/>\r\n\t<ListSetting>"
                                 "<Address IniFile1=\"\" IniFile2=\"address.ini\"/>"
                                 "<River IniFile1=\"\" IniFile2=\"rivers2.ini\" IniFile3=\"rivers1.ini\"/>"
                                 "<Orderer IniFile4=\"orderers.ini\"/>"
                                 "<Field IniFile1=\"field1.ini\" IniFile2=\"field2.ini\" IniFile3=\"field3.ini\" "
                                 "IniFile4=\"field4.ini\"/>"
                                 "</ListSetting>\r\n"));
    }
    QStringList check1(const QString& rule, const QString& item, const QString& value)
    {
        // Each call replaces the previous rules and index data, then runs the check and returns
        // its rows.
        writeGroupedRules(rule);
        setIndex({prop(item, value)});
        return runIndexCheck();
    }
};

// The finding a CORINS address rule gives for a code not in its list.
const QString kNotInCorins = QStringLiteral("CORINS・住所コードにないデータが入力されています");

TEST_F(CodeListTest, TheCorinsAddressListFollowsTheCorinsVersion)
{
    // 13101 is in the version-5 list only and 13102 in the version-6 list only.
    writeList(QStringLiteral("shityoson.ini"), QStringLiteral("13;101;千代田区\r\n"));
    writeList(QStringLiteral("shityoson6.ini"), QStringLiteral("13;102;中央区\r\n"));
    // The bare CORINS element under INDEX makes the version in the index data decide which list is
    // read.
    writeRules(QStringLiteral("<CORINS/><G><CORINS head=\"住所コード\"/></G>"));
    setIndex({prop(QStringLiteral("CORINSバージョン番号"), QStringLiteral("5.0")),
              prop(QStringLiteral("住所コード"), QStringLiteral("13101"))});
    EXPECT_TRUE(runIndexCheck().isEmpty());
    setIndex({prop(QStringLiteral("CORINSバージョン番号"), QStringLiteral("6.0")),
              prop(QStringLiteral("住所コード"), QStringLiteral("13101"))});
    // The version property comes first, so 住所コード is ordinal 2. Under 6.0, 13101 is not in
    // shityoson6.ini.
    EXPECT_EQ(runIndexCheck(), QStringList{QStringLiteral("住所コード|2|") + kNotInCorins});
    setIndex({prop(QStringLiteral("CORINSバージョン番号"), QStringLiteral("6.0")),
              prop(QStringLiteral("住所コード"), QStringLiteral("13102"))});
    EXPECT_TRUE(runIndexCheck().isEmpty());
}

// A rule whose code list is not installed cannot look its value up: it is named once a run as a check that could not
// run, in a result row (and so in the printed result) and in the end message; no other message.
TEST_F(CodeListTest, AListThatIsNotInstalledIsNamedAsACheckThatCouldNotRun)
{
    // The text that follows the rule's name in a not-run row.
    const QString notRun =
        QStringLiteral("のチェックは、コードリストがインストールされていないため実行できませんでした");
    const struct {
        const char* rule;
        const char* item;
    } cases[] = {
        {"CORINS", "住所コード"}, {"CORINS", "路線水系名等"}, {"CORINS", "発注者コード"}, {"CORINS", "工事分野"},
        {"CORINS", "工事業種"},   {"CORINS", "工種"},         {"CORINS", "工法型式"},     {"TECRIS", "業務キーワード"},
    };
    // None of these lists is written, so every lookup finds its list missing.
    for (const auto& c : cases) {
        const QString item = QString::fromUtf8(c.item);
        const QString name = QString::fromLatin1(c.rule) + QStringLiteral("・") + item;
        SCOPED_TRACE(name.toStdString());
        // Messages of the previous case are cleared so each case is judged alone.
        seam.clear();
        writeGroupedRules(QStringLiteral("<") + QString::fromLatin1(c.rule) + QStringLiteral(" head=\"") + item
                          + QStringLiteral("\"/>"));
        // The item appears twice, yet only one row is expected.
        setIndex({prop(item, QStringLiteral("12345")), prop(item, QStringLiteral("67890"))});
        const QStringList rows = runIndexCheck();
        ASSERT_EQ(rows.size(), 1) << rows.join('\n').toStdString();
        EXPECT_TRUE(rows[0].startsWith(item + QLatin1Char('|')));
        EXPECT_TRUE(rows[0].endsWith(QLatin1Char('|') + name + notRun));
        EXPECT_EQ(check->checksNotRun(), QStringList{name});
        EXPECT_TRUE(otherMessages().isEmpty());
        ASSERT_FALSE(seam.texts().isEmpty());
        // The end message lists the names after its fixed sentence, separated by CRLF.
        EXPECT_EQ(seam.texts().last(),
                  QStringLiteral("納品データチェックが終了しました。\r\n\r\n"
                                 "コードリストがインストールされていないため、次のチェックは実行できませんでした。\r\n")
                      + name);
    }
}

// Every list there: nothing is named.
TEST_F(CodeListTest, InstalledListsLeaveNothingNotRun)
{
    // Only shityoson6.ini exists. With no CORINS element under INDEX, version 6 is used, so 13102
    // is found.
    writeList(QStringLiteral("shityoson6.ini"), QStringLiteral("13;102;中央区\r\n"));
    EXPECT_TRUE(
        check1(QStringLiteral("<CORINS head=\"住所コード\"/>"), QStringLiteral("住所コード"), QStringLiteral("13102"))
            .isEmpty());
    EXPECT_TRUE(check->checksNotRun().isEmpty());
    // With nothing not run, the end message is the bare sentence.
    EXPECT_EQ(seam.texts().last(), QStringLiteral("納品データチェックが終了しました。"));
}

TEST_F(CodeListTest, ARiverOrRoadCodeOfNinesAlwaysPasses)
{
    // No list is written yet, and 99999 still gives no row, not even a not-run row.
    EXPECT_TRUE(check1(QStringLiteral("<CORINS head=\"路線水系名等\"/>"), QStringLiteral("路線水系名等"),
                       QStringLiteral("99999"))
                    .isEmpty());
    // 83001 is found as the first two fields of a SuikeiDouro.ini line joined: 83 and 001.
    writeList(QStringLiteral("SuikeiDouro.ini"), QStringLiteral("83;001\r\n"));
    writeList(QStringLiteral("SuikeiRosen.ini"), QStringLiteral("x;85;国道\r\n"));
    EXPECT_TRUE(check1(QStringLiteral("<CORINS head=\"路線水系名等\"/>"), QStringLiteral("路線水系名等"),
                       QStringLiteral("83001"))
                    .isEmpty());
    EXPECT_TRUE(check1(QStringLiteral("<CORINS head=\"路線水系名等\"/>"), QStringLiteral("路線水系名等"),
                       QStringLiteral("85999"))
                    .isEmpty());
    // 84001 is in neither list and gives the not-found finding.
    EXPECT_EQ(check1(QStringLiteral("<CORINS head=\"路線水系名等\"/>"), QStringLiteral("路線水系名等"),
                     QStringLiteral("84001")),
              QStringList{QStringLiteral("路線水系名等|1|CORINS・路線水系名等にないデータが入力されています")});
}

TEST_F(CodeListTest, ATecrisFieldCodeIsFoundThroughTheFirstFileByItsTwoDigits)
{
    // writeListSetting names field1.ini to field4.ini as the TECRIS field lists.
    writeListSetting();
    writeList(QStringLiteral("field1.ini"), QStringLiteral("12;土木\r\n"));
    writeList(QStringLiteral("field2.ini"), QStringLiteral("12;3;河川\r\n"));
    writeList(QStringLiteral("field3.ini"), QStringLiteral("12;3456;堤防\r\n"));
    writeList(QStringLiteral("field4.ini"), QStringLiteral("12;34567;護岸\r\n"));
    const QString rule = QStringLiteral("<TECRIS head=\"業務分野コード\"/>");
    const QString item = QStringLiteral("業務分野コード");
    // 1200000 matches 12 in field1.ini. 1230000 matches 12;3 in field2.ini. 1234560 matches
    // 12;3456 in field3.ini. 1234567 matches 12;34567 in field4.ini.
    for (const char* code : {"1200000", "1230000", "1234560", "1234567"})
        EXPECT_TRUE(check1(rule, item, QString::fromLatin1(code)).isEmpty()) << code;
    // 13 is not in field1.ini, so the code is reported as not found.
    EXPECT_EQ(check1(rule, item, QStringLiteral("1300000")),
              QStringList{QStringLiteral("業務分野コード|1|TECRIS・業務分野コードにないデータが入力されています")});
    // Named in the rule, the third and fourth lists are missing: the lookup cannot end, which is said.
    EXPECT_EQ(
        check1(QStringLiteral("<TECRIS head=\"業務分野コード\" ini1=\"field1.ini\" ini2=\"field2.ini\"/>"), item,
               QStringLiteral("1300000")),
        QStringList{QStringLiteral("業務分野コード|1|TECRIS・業務分野コード"
                                   "のチェックは、コードリストがインストールされていないため実行できませんでした")});
}

TEST_F(CodeListTest, TecrisListsComeFromTheWorksDefinition)
{
    writeListSetting();
    // address.ini comes from the Address element's IniFile2. 01100 is found as its first two
    // fields joined.
    writeList(QStringLiteral("address.ini"), QStringLiteral("01;100;札幌市\r\n"));
    // orderers.ini comes from Orderer's IniFile4. 1234 is found as four fields joined; the fifth
    // field is not part of the code.
    writeList(QStringLiteral("orderers.ini"), QStringLiteral("1;2;3;4;局\r\n"));
    EXPECT_TRUE(
        check1(QStringLiteral("<TECRIS head=\"住所コード\"/>"), QStringLiteral("住所コード"), QStringLiteral("01100"))
            .isEmpty());
    EXPECT_EQ(
        check1(QStringLiteral("<TECRIS head=\"住所コード\"/>"), QStringLiteral("住所コード"), QStringLiteral("01101")),
        QStringList{QStringLiteral("住所コード|1|TECRIS・住所コードにないデータが入力されています")});
    EXPECT_TRUE(check1(QStringLiteral("<TECRIS head=\"発注者機関コード\"/>"), QStringLiteral("発注者機関コード"),
                       QStringLiteral("1234"))
                    .isEmpty());
}

TEST_F(CodeListTest, WithoutListSettingTheRuleReportsItsError)
{
    // With no ListSetting no list can be named, so the value is neither found nor reported
    // missing.
    EXPECT_TRUE(
        check1(QStringLiteral("<TECRIS head=\"住所コード\"/>"), QStringLiteral("住所コード"), QStringLiteral("01100"))
            .isEmpty());
    const QStringList messages = otherMessages();
    // Two errors come in call order: one from getIniFileNames, then one from CheckTecris.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("(getIniFileNames )")));
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("(CheckTecris )")));
}

TEST_F(CodeListTest, AHalfWidthKeywordMatchesAFullWidthEntry)
{
    QDir().mkpath(programFolder + QStringLiteral("/IniFiles/KeyWord"));
    // Keyword lists live in the KeyWord subfolder. The keyword in this line is written in
    // full-width letters with a full-width space.
    testsupport::writeCp932(programFolder + QStringLiteral("/IniFiles/KeyWord/Key_02.ini"),
                            QStringLiteral("00000000000000001ＡＳ舗装　工\r\n"));
    const QString rule = QStringLiteral("<TECRIS head=\"業務キーワード\"/>");
    // The half-width "AS" and the half-width space still match the full-width entry.
    EXPECT_TRUE(check1(rule, QStringLiteral("業務キーワード"), QStringLiteral("AS舗装 工")).isEmpty());
    EXPECT_EQ(check1(rule, QStringLiteral("業務キーワード"), QStringLiteral("橋梁")),
              QStringList{QStringLiteral("業務キーワード|1|TECRIS・業務キーワードにないデータが入力されています")});
}

struct OrdererCase {
    const char* name;
    // The program number set on the fixture for the run.
    int programNo;
    // The standard's file name set on the fixture.
    QString standardFile;
    QString listWithCode; // the list that holds the code; the others do not
};

class OrdererListTest : public CodeListTest, public ::testing::WithParamInterface<OrdererCase> {};

TEST_P(OrdererListTest, TheProgramAndTheStandardChooseTheOrdererList)
{
    // All three lists exist, but only listWithCode holds 1;2;3;4. A passing 1234 therefore shows
    // which list was read.
    for (const char* name : {"Hachuu_3_25.ini", "chachu_21.ini", "named.ini"})
        writeList(QString::fromLatin1(name),
                  QString::fromLatin1(name) == GetParam().listWithCode ? QStringLiteral("1;2;3;4\r\n")
                                                                       : QStringLiteral("9;9;9;9\r\n"));
    programNo = GetParam().programNo;
    standardFile = GetParam().standardFile;
    EXPECT_TRUE(check1(QStringLiteral("<CORINS head=\"発注者コード\" ini1=\"named.ini\"/>"),
                       QStringLiteral("発注者コード"), QStringLiteral("1234"))
                    .isEmpty());
}

// Program 25 reads Hachuu_3_25.ini. Program 21 reads chachu_21.ini only with CalsModeD0788.xml as
// its standard, and otherwise the rule's ini1. Program 16 reads ini1 even with that standard's
// name.
INSTANTIATE_TEST_SUITE_P(Cases, OrdererListTest,
                         ::testing::Values(OrdererCase{"Program25", 25, QString(), QStringLiteral("Hachuu_3_25.ini")},
                                           OrdererCase{"Program21WithItsStandard", 21,
                                                       QStringLiteral("CalsModeD0788.xml"),
                                                       QStringLiteral("chachu_21.ini")},
                                           OrdererCase{"Program21OtherStandard", 21, QStringLiteral("other.xml"),
                                                       QStringLiteral("named.ini")},
                                           OrdererCase{"OtherProgram", 16, QStringLiteral("calsmoded0788.xml"),
                                                       QStringLiteral("named.ini")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodeListTest, AnItemTheRuleDoesNotKnowIsNotLookedUp)
{
    writeList(QStringLiteral("shityoson6.ini"), QStringLiteral("13;101\r\n"));
    // 工事名称 is not one of the CORINS code items, so x is not looked up and no row is written.
    EXPECT_TRUE(check1(QStringLiteral("<CORINS head=\"工事名称\"/>"), QStringLiteral("工事名称"), QStringLiteral("x"))
                    .isEmpty());
}

TEST_F(CodeListTest, AgrisFindingsNameTheProjectCodesForTheEditionOf2005)
{
    // nhcode3.ini holds 1;2;3, and nhcode2.ini holds 4;5;x and 6;7;.
    writeList(QStringLiteral("nhcode3.ini"), QStringLiteral("1;2;3\r\n"));
    writeList(QStringLiteral("nhcode2.ini"), QStringLiteral("4;5;x\r\n6;7;\r\n"));
    const QString rule = QStringLiteral("<AGRIS head=\"発注者コード\"/>");
    // 123 is found as the three fields of the nhcode3.ini line joined.
    EXPECT_TRUE(check1(rule, QStringLiteral("発注者コード"), QStringLiteral("123")).isEmpty());
    // 45 is found, while 67 below is not, though both come from nhcode2.ini lines.
    EXPECT_TRUE(check1(rule, QStringLiteral("発注者コード"), QStringLiteral("45")).isEmpty());
    EXPECT_EQ(check1(rule, QStringLiteral("発注者コード"), QStringLiteral("67")),
              QStringList{QStringLiteral("発注者コード|1|AGRIS・発注者コードにないデータが入力されています")});
    // A Make of 2005.4 changes the AGRIS finding's text to name 事業コード.
    writeListSetting(QStringLiteral("2005.4"));
    writeList(QStringLiteral("own.ini"), QStringLiteral("1;2;3\r\n"));
    // The rule names own.ini for both lists, and 67 is in neither.
    EXPECT_EQ(check1(QStringLiteral("<AGRIS head=\"発注者コード\" ini1=\"own.ini\" ini2=\"own.ini\"/>"),
                     QStringLiteral("発注者コード"), QStringLiteral("67")),
              QStringList{QStringLiteral("発注者コード|1|事業コードにないデータが入力されています")});
}

TEST_F(CodeListTest, ACodeListIsReadOncePerRunAndNamesOutsideIniFilesAreRefused)
{
    CheckFiles files(programFolder);
    // The first lookup reads list.ini, so ab, its two fields joined, is found.
    writeList(QStringLiteral("list.ini"), QStringLiteral("a;b\r\n"));
    EXPECT_EQ(FindCodeJoined2(files, QStringLiteral("ab"), QStringLiteral("list.ini")), CodeLookup::Found);
    // The file is rewritten, but the earlier read is used, so ab is still found.
    writeList(QStringLiteral("list.ini"), QStringLiteral("c;d\r\n"));
    EXPECT_EQ(FindCodeJoined2(files, QStringLiteral("ab"), QStringLiteral("list.ini")), CodeLookup::Found);
    // clear drops what CheckFiles has read, so the next lookup reads the rewritten file.
    files.clear();
    EXPECT_EQ(FindCodeJoined2(files, QStringLiteral("ab"), QStringLiteral("list.ini")), CodeLookup::NotFound);
    // cd is found by FindCodeJoinedN as the line's fields joined.
    EXPECT_EQ(FindCodeJoinedN(files, QStringLiteral("cd"), QStringLiteral("list.ini"), 4), CodeLookup::Found);
    // A full-width ｄ matches the half-width d in the second field.
    EXPECT_EQ(FindCodeField(files, QStringLiteral("ｄ"), QStringLiteral("list.ini"), 2), CodeLookup::Found);

    seam.clear();
    // A name leading out of IniFiles is refused with Error both times.
    EXPECT_EQ(FindCodeJoined2(files, QStringLiteral("ab"), QStringLiteral("../xml.cod")), CodeLookup::Error);
    EXPECT_EQ(FindCodeJoined2(files, QStringLiteral("ab"), QStringLiteral("../xml.cod")), CodeLookup::Error);
    // The refusal is shown once, although the lookup ran twice.
    ASSERT_EQ(seam.messages().size(), 1); // once per run and name
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("使用できないファイル名が指定されています。\r\n../xml.cod"));
}

} // namespace check_IndexCodeListsTest
using namespace check_IndexCodeListsTest;

// The template's check rules on photo attributes (value lists, values required by others, pixel and file sizes,
// the Exif version, the work-breakdown master and the special-photo table) and the window's photo-file tests (the
// pixel count, the Exif shooting date and the authenticity component).
#include "CheckFixture.h"
#include "PhotoFileFixture.h"

#include "check/frm_Check.h"
#include "common/PictureFileCheck.h"
#include "platform/PhotoAuthenticity.h"

#include <QCheckBox>
#include <QElapsedTimer>

#include <sys/stat.h>

namespace check_TemplateRulesTest {

using checkfixture::CheckFixture;
using checkfixture::Item;
using photofile::PhotoFile;
using photofile::writePhotoFile;

// This time is written into the Exif data and, by default, used as the file's time. Adding 3600
// seconds gives the 11:00:00 seen in the messages.
const QDateTime kShot(QDate(2020, 5, 1), QTime(10, 0, 0));

using Values = QList<QPair<QString, QString>>;

class TemplateRuleFixture : public CheckFixture {
protected:
    // The four items are added as text items, with the same fields for each, on top of the
    // standard photo items.
    QList<Item> photoItems() const
    {
        QList<Item> items = checkfixture::standardPhotoItems();
        for (const char* key : {"写真-大分類", "写真区分", "種別", "細別"})
            items << Item{QString::fromUtf8(key), QString::fromUtf8(key), QStringLiteral("Text"), QStringLiteral("3;"),
                          127};
        return items;
    }
    // The album of a template with these rules in its "Check" element.
    void useRules(const QString& rules)
    {
        // The rules are wrapped in a Check element and written into the template before the album
        // is made. So useRules must come before photo(), which adds to that album.
        writeTemplate(photoItems(), QStringLiteral("\t<Check>") + rules + QStringLiteral("</Check>\r\n"));
        makeAlbum();
    }
    // A photo with these values and its file.
    PhotoPtr photo(const Values& values, const PhotoFile& file = PhotoFile(),
                   const QString& extension = QStringLiteral("JPG"))
    {
        // The key is always P0000001, so each test has one photo. Its file-name item and the file
        // written in photoFolder share the name key.extension, which is how the check finds the
        // file.
        const QString key = QStringLiteral("P0000001");
        const PhotoPtr p = addPhoto(key, QStringLiteral("A"), values, false);
        p->propertyList()->Item(QStringLiteral("写真ファイル名"))->setValue(key + QLatin1Char('.') + extension);
        writePhotoFile(photoFolder + key + QLatin1Char('.') + extension, file);
        return p;
    }
    // The photo rows as "item|message".
    QStringList runRows()
    {
        // Every row of the run is listed, as cell 4 (the item) joined to cell 7 (the message) with
        // '|'.
        check->CheckAction();
        QStringList out;
        for (const CheckResultRow& row : check->results().rows())
            out << row.cell(4) + QLatin1Char('|') + row.cell(7);
        return out;
    }
};

// ---- Template rules ----------------------------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    QString rules;
    Values values;
    QStringList rows;
    // By default the file is a 64×48 JPEG without Exif data, with a JPG extension.
    PhotoFile file = PhotoFile();
    QString extension = QStringLiteral("JPG");
};

class TemplateRuleTest : public TemplateRuleFixture, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(TemplateRuleTest, GivesItsFindings)
{
    // Beyond the expected rows, the case also requires that no other message is shown.
    const RuleCase& c = GetParam();
    useRules(c.rules);
    photo(c.values, c.file, c.extension);
    makeCheck();
    EXPECT_EQ(runRows(), c.rows);
    EXPECT_TRUE(otherMessages().isEmpty()) << otherMessages().join(QLatin1Char('|')).toStdString();
}

const QString kList = QStringLiteral("<ListCheck head=\"写真区分\" Kind=\"%1\" ListValue=\"A;B\"/>");
const QString kNotPrescribed = QStringLiteral("要領・基準に定められた値が入力されていません。");
const QString kCombi = QStringLiteral("<InputCombi head=\"写真区分\" head1=\"写真-大分類\" condition=\"A;B\"/>");
const QString kCombiList =
    QStringLiteral("<InputCombiList head=\"写真区分\" head1=\"写真-大分類\" condition=\"A;B\" ListValue=\"P;Q\"/>");
const QString kCombiList2 = QStringLiteral(
    "<InputCombiList2 head=\"細別\" head1=\"工種\" head2=\"写真区分\" condition=\"施工\" ListValue=\"土工;舗装工\"/>");
const QString kKind = QStringLiteral("写真区分");
const QString kBig = QStringLiteral("写真-大分類");
const QString kRequiredAB = QStringLiteral("写真区分|写真-大分類にA;Bを設定した場合は必須入力です。");

// padTo pads the image file with zeros up to this exact size in bytes.
PhotoFile sized(qint64 bytes)
{
    PhotoFile f;
    f.padTo = bytes;
    return f;
}
PhotoFile withVersion(const QString& version)
{
    PhotoFile f;
    f.exifVersion = version;
    return f;
}

// ListCheck Kind 1 reports an empty value. Kind 2 allows an empty value but reports an unlisted
// one. Other Kinds report only the list. InputCombiList matches its condition only as the whole
// "A;B", never a part of it, and then checks the value against ListValue. PixelEx reads Value as
// width min;max;height min;max, inclusive: 64;64;48;48 passes. PixelSize counts kilobytes: exactly
// 4096 × 1024 bytes passes, while 5 × 1024 × 1024 is reported. A Pixel rule, and a ListCheck on an
// item the list lacks, give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateRuleTest,
    ::testing::Values(
        RuleCase{"ListKind1Empty",
                 kList.arg(1),
                 {},
                 {QStringLiteral("写真区分|") + kNotPrescribed
                  + QStringLiteral("「A」,「B」のいづれかを入力してください。")}},
        RuleCase{"ListKind2Empty", kList.arg(2), {}, {}},
        RuleCase{"ListKind2Other",
                 kList.arg(2),
                 {{kKind, QStringLiteral("C")}},
                 {QStringLiteral("写真区分|") + kNotPrescribed
                  + QStringLiteral("値を入力する場合は「A」,「B」を入力して下さい")}},
        RuleCase{"ListKind1Listed", kList.arg(1), {{kKind, QStringLiteral("B")}}, {}},
        RuleCase{
            "ListOtherKind", kList.arg(3), {{kKind, QStringLiteral("C")}}, {QStringLiteral("写真区分|「A」,「B」")}},
        RuleCase{"CombiFirst", kCombi, {{kBig, QStringLiteral("A")}}, {kRequiredAB}},
        RuleCase{"CombiSecond", kCombi, {{kBig, QStringLiteral("B")}}, {kRequiredAB}},
        RuleCase{"CombiOther", kCombi, {{kBig, QStringLiteral("C")}}, {}},
        RuleCase{"CombiFilled", kCombi, {{kBig, QStringLiteral("A")}, {kKind, QStringLiteral("x")}}, {}},
        RuleCase{"CombiListWholeCondition", kCombiList, {{kBig, QStringLiteral("A;B")}}, {kRequiredAB}},
        RuleCase{"CombiListPartOfTheCondition", kCombiList, {{kBig, QStringLiteral("A")}}, {}},
        RuleCase{"CombiListValueNotListed",
                 kCombiList,
                 {{kBig, QStringLiteral("A;B")}, {kKind, QStringLiteral("R")}},
                 {QStringLiteral("写真区分|") + kNotPrescribed
                  + QStringLiteral("「P」「Q」のいづれかを入力してください。")}},
        RuleCase{"CombiListValueListed", kCombiList, {{kBig, QStringLiteral("A;B")}, {kKind, QStringLiteral("Q")}}, {}},
        RuleCase{"CombiList2",
                 kCombiList2,
                 {{kKind, QStringLiteral("施工")}, {QStringLiteral("工種"), QStringLiteral("舗装工")}},
                 {QStringLiteral("細別|工種に「土工」「舗装工」を設定した場合は必須入力です。")}},
        RuleCase{"CombiList2OtherCondition",
                 kCombiList2,
                 {{kKind, QStringLiteral("完成")}, {QStringLiteral("工種"), QStringLiteral("舗装工")}},
                 {}},
        RuleCase{"PixelBoundsEqualToTheImage",
                 QStringLiteral("<PixelEx head=\"写真ファイル名\" Value=\"64;64;48;48\"/>"),
                 {},
                 {}},
        RuleCase{"PixelOutside",
                 QStringLiteral("<PixelEx head=\"写真ファイル名\" Value=\"65;100;1;100\"/>"),
                 {},
                 {QStringLiteral("画素数|画素数が、横：65～100pixel 縦：1～100pixelの範囲外になっています")}},
        RuleCase{"ExifVersionOfAPng",
                 QStringLiteral("<ExifVer head=\"写真ファイル名\" Value=\"0220\"/>"),
                 {},
                 {QStringLiteral("写真ファイル名|Exifバージョンが存在しない写真ファイルです｡")},
                 PhotoFile{64, 48, "PNG"},
                 QStringLiteral("PNG")},
        RuleCase{"ExifVersionMissing",
                 QStringLiteral("<ExifVer head=\"写真ファイル名\" Value=\"0220\"/>"),
                 {},
                 {QStringLiteral("写真ファイル名|Exifバージョンが存在しない写真ファイルです｡")}},
        RuleCase{"ExifVersionLower",
                 QStringLiteral("<ExifVer head=\"写真ファイル名\" Value=\"0220\"/>"),
                 {},
                 {QStringLiteral("写真ファイル名|Exifバージョンが「0220」より低い写真ファイルです。(0210)")},
                 withVersion(QStringLiteral("0210"))},
        RuleCase{"ExifVersionEnough",
                 QStringLiteral("<ExifVer head=\"写真ファイル名\" Value=\"0220\"/>"),
                 {},
                 {},
                 withVersion(QStringLiteral("0230"))},
        RuleCase{"FileAboveTheLimit",
                 QStringLiteral("<PixelSize head=\"写真ファイル名\" Value=\"4096\"/>"),
                 {},
                 {QStringLiteral("写真サイズ|ファイルの容量が4096KBを超えています")},
                 sized(5 * 1024 * 1024)},
        RuleCase{"FileAtTheLimit",
                 QStringLiteral("<PixelSize head=\"写真ファイル名\" Value=\"4096\"/>"),
                 {},
                 {},
                 sized(4096 * 1024)},
        RuleCase{"HugeLimit",
                 QStringLiteral("<PixelSize head=\"写真ファイル名\" Value=\"9000000000000000000\"/>"),
                 {},
                 {},
                 sized(5 * 1024 * 1024)},
        RuleCase{"OtherElements",
                 QStringLiteral("<Pixel Value=\"100\"/><ListCheck head=\"無い項目\" Kind=\"1\"/>"),
                 {},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateRuleFixture, ARuleNamingAnItemTheListLacksIsReportedAndTheNextRuleRuns)
{
    // The InputCombi rule's head1 names an item the photo list lacks. The rule reports this with
    // its own message, and the ListCheck after it still gives its row.
    useRules(QStringLiteral("<InputCombi head=\"写真区分\" head1=\"無い項目\" condition=\"A\"/>") + kList.arg(1));
    photo({});
    makeCheck();
    EXPECT_EQ(runRows().size(), 1);
    // Two messages are shown in all. The first is titled after the rule and names the missing
    // item.
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("CheckInputCombi"));
    EXPECT_TRUE(seam.messages()[0].text.contains(QStringLiteral("無い項目")));
}

TEST_F(TemplateRuleFixture, ACheckElementThatHoldsMoreThanElementsEndsThePhotoChecks)
{
    // The comment node inside Check, among the rule elements, interrupts the run. The first
    // message shown is titled CheckExtraXML.
    useRules(QStringLiteral("<!-- note -->") + kList.arg(1));
    photo({});
    makeCheck();
    EXPECT_EQ(check->CheckAction().status, CheckRunStatus::Interrupted);
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("CheckExtraXML"));
}

struct TemplateCase {
    const char* name;
    bool writeFile;
    QString messageEnd;
};

class TemplateCheckNodeTest : public TemplateRuleFixture, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateCheckNodeTest, WithoutItThePreparationStops)
{
    // An empty rules string writes a template with no Check element. In the second case, the
    // template file is also removed after the album is made.
    writeTemplate(photoItems(), QString());
    makeAlbum();
    if (!GetParam().writeFile)
        QFile::remove(programFolder + QStringLiteral("/Template/") + checkfixture::kTemplateName);
    // The check is built and given the album directly, so Prepare's result and its single message
    // can be asserted on.
    check = std::make_unique<DataCheck>(environment(), hooks());
    check->setAlbum(album.get());
    EXPECT_FALSE(check->Prepare());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.endsWith(GetParam().messageEnd)) << seam.messages()[0].text.toStdString();
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("GetTemplatesCheckNode"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateCheckNodeTest,
                         ::testing::Values(TemplateCase{"NoCheckElement", true,
                                                        QStringLiteral("にCheckノードがありません")},
                                           TemplateCase{"NoTemplate", false, QStringLiteral("が開けません")}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Work-breakdown master ---------------------------------------------------------------------------------------

struct MasterCase {
    const char* name;
    QString head;
    QString work;
    QString kind;
    QString detail;
    QString message; // "" for none
};

class MasterCheckTest : public TemplateRuleFixture, public ::testing::WithParamInterface<MasterCase> {};

TEST_P(MasterCheckTest, GivesEachMessageForm)
{
    const MasterCase& c = GetParam();
    // The master's G groups hold W (工種), then K (種別), then D (細別). 土工 appears in two groups, so
    // KindInALaterGroup and DetailFound pass only if every group is searched.
    testsupport::writeCp932(programFolder + QStringLiteral("/IniFiles/master.xml"),
                            QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Master>"
                                           "<G><W Name=\"土工\"><K Name=\"掘削工\"><D Name=\"床掘り\"/></K></W></G>"
                                           "<G><W Name=\"舗装工\"><K Name=\"舗装準備工\"/></W>"
                                           "<W Name=\"土工\"><K Name=\"盛土工\"><D Name=\"路体盛土\"/></K></W></G>"
                                           "</Master>\r\n"));
    // head chooses which level is checked. head1 lists the three items whose values form the path
    // through the master.
    useRules(QStringLiteral("<MasterCheck head=\"") + c.head
             + QStringLiteral("\" head1=\"工種;種別;細別\" file=\"master.xml\"/>"));
    photo({{QStringLiteral("工種"), c.work}, {QStringLiteral("種別"), c.kind}, {QStringLiteral("細別"), c.detail}});
    makeCheck();
    const QStringList rows = runRows();
    EXPECT_EQ(rows, checkfixture::expectedRows(c.head + QLatin1Char('|'), c.message));
    EXPECT_TRUE(otherMessages().isEmpty());
}

const QString kTable = QStringLiteral("施工状況写真撮影箇所一覧表");

// Each level has its own wording for a missing parent and a missing entry. For a head that is none
// of the levels, the message names the levels not found: only 細別 when 土工 and 掘削工 exist, all three
// joined by ';' when none exists. An empty 種別 among them gives no finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterCheckTest,
    ::testing::Values(
        MasterCase{"WorkFound", QStringLiteral("工種"), QStringLiteral("土工"), {}, {}, {}},
        MasterCase{"WorkEmpty", QStringLiteral("工種"), {}, {}, {}, {}},
        MasterCase{"WorkMissing",
                   QStringLiteral("工種"),
                   QStringLiteral("橋梁"),
                   {},
                   {},
                   kTable + QStringLiteral("内に、[工種]=橋梁　はありません。")},
        MasterCase{"KindWithoutWork",
                   QStringLiteral("種別"),
                   QStringLiteral("橋梁"),
                   QStringLiteral("掘削工"),
                   {},
                   kTable + QStringLiteral("内の[工種]橋梁－[種別]掘削工 はありません。")},
        MasterCase{"KindMissing",
                   QStringLiteral("種別"),
                   QStringLiteral("土工"),
                   QStringLiteral("路床工"),
                   {},
                   kTable + QStringLiteral("内の[工種]土工 内に、[種別]路床工 はありません。")},
        MasterCase{
            "KindInALaterGroup", QStringLiteral("種別"), QStringLiteral("土工"), QStringLiteral("盛土工"), {}, {}},
        MasterCase{"DetailWithoutWork", QStringLiteral("細別"), QStringLiteral("橋梁"), QStringLiteral("a"),
                   QStringLiteral("b"), kTable + QStringLiteral("内の[工種]橋梁-[種別]a-[細別]b はありません。")},
        MasterCase{"DetailWithoutKind", QStringLiteral("細別"), QStringLiteral("土工"), QStringLiteral("a"),
                   QStringLiteral("b"), kTable + QStringLiteral("内の[工種]土工内に、[種別]a-[細別]b はありません。")},
        MasterCase{"DetailMissing", QStringLiteral("細別"), QStringLiteral("土工"), QStringLiteral("掘削工"),
                   QStringLiteral("x"),
                   kTable + QStringLiteral("内の[工種]土工-[種別]掘削工 内に、[細別]x はありません。")},
        MasterCase{"DetailFound",
                   QStringLiteral("細別"),
                   QStringLiteral("土工"),
                   QStringLiteral("盛土工"),
                   QStringLiteral("路体盛土"),
                   {}},
        MasterCase{"OtherHeadOneLevel", QStringLiteral("写真タイトル"), QStringLiteral("土工"),
                   QStringLiteral("掘削工"), QStringLiteral("x"),
                   QStringLiteral("細別は施工状況写真撮影箇所一覧表にありません")},
        MasterCase{"OtherHeadAllLevels", QStringLiteral("写真タイトル"), QStringLiteral("橋梁"), QStringLiteral("a"),
                   QStringLiteral("b"), QStringLiteral("工種;種別;細別は施工状況写真撮影箇所一覧表にありません")},
        MasterCase{"OtherHeadEmptyValue",
                   QStringLiteral("写真タイトル"),
                   QStringLiteral("橋梁"),
                   QString(),
                   QStringLiteral("b"),
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateRuleFixture, AMissingMasterFileIsReportedAndThePhotoPasses)
{
    // When the named master file does not exist, the photo gives no row. One other message names
    // the file.
    useRules(QStringLiteral("<MasterCheck head=\"工種\" head1=\"工種;種別;細別\" file=\"none.xml\"/>"));
    photo({{QStringLiteral("工種"), QStringLiteral("橋梁")}});
    makeCheck();
    EXPECT_TRUE(runRows().isEmpty());
    ASSERT_EQ(otherMessages().size(), 1);
    EXPECT_TRUE(otherMessages()[0].startsWith(QStringLiteral("工種、種別、細別チェック用ファイル")));
    EXPECT_TRUE(otherMessages()[0].endsWith(QStringLiteral("none.xmlがありません")));
}

// ---- Special-photo table -----------------------------------------------------------------------------------------

struct SpecialCase {
    const char* name;
    QString kind;
    QString message; // "" for none
    // By default the file is a 64×48 JPEG with the shooting time in its Exif data, and with a file
    // time equal to that shooting time.
    PhotoFile file = PhotoFile{64, 48, "JPEG", QString(), false, kShot};
};

class SpecialPhotoTest : public TemplateRuleFixture, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialPhotoTest, TheFirstLineWhoseConditionHoldsApplies)
{
    // The line starting with *** gives no finding. Each condition line reads "item=value;width
    // min;width max;height min;height max;KB limit;GPS". 9999 leaves a maximum open in the
    // message. The quoted line is still read. The line with a comma is read up to its condition,
    // since GpsMissing gets only the GPS finding and not the 1;2 pixel bounds that a 64×48 image
    // breaks, which the comma part and the next 位置 line also carry.
    testsupport::writeCp932(programFolder + QStringLiteral("/IniFiles/jh.ini"),
                            QStringLiteral("*** 特殊写真の条件\r\n"
                                           "写真区分=特殊;100;9999;100;9999;0;0\r\n"
                                           "写真区分=高さ;1;9999;1;40;0;0\r\n"
                                           "写真区分=幅;1;50;1;9999;0;0\r\n"
                                           "写真区分=範囲;1;50;1;40;0;0\r\n"
                                           "\"写真区分=容量;1;9999;1;9999;1;0\"\r\n"
                                           "写真区分=位置;1;9999;1;9999;0;1,写真区分=位置;1;2;1;2;0;0\r\n"
                                           "写真区分=位置;1;2;1;2;0;0\r\n"));
    useRules(QStringLiteral("<JHPhotoTokusyu head=\"写真区分\" ini=\"jh.ini\"/>"));
    photo({{kKind, GetParam().kind}}, GetParam().file);
    makeCheck();
    const QStringList rows = runRows();
    EXPECT_EQ(rows, checkfixture::expectedRows(QStringLiteral("写真区分|"), GetParam().message));
    EXPECT_TRUE(otherMessages().isEmpty()) << otherMessages().join(QLatin1Char('|')).toStdString();
}

// The actual pixel size, appended to each pixel finding.
const QString kReal = QStringLiteral("\r【実データ 横:64 /縦:48】");

PhotoFile gpsFile()
{
    PhotoFile f{64, 48, "JPEG", QString(), true, kShot};
    return f;
}
PhotoFile padded()
{
    PhotoFile f{64, 48, "JPEG", QString(), false, kShot};
    // 3072 bytes are 3 KB, above the 1 KB limit of the 容量 line.
    f.padTo = 3072;
    return f;
}
PhotoFile withoutShot()
{
    return PhotoFile{};
}
PhotoFile movedFile()
{
    PhotoFile f{64, 48, "JPEG", QString(), false, kShot};
    // The Exif time stays 10:00, while the file time becomes 11:00, so the two differ by one hour.
    f.fileTime = kShot.addSecs(3600);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialPhotoTest,
    ::testing::Values(
        SpecialCase{"BothMaximaOpen", QStringLiteral("特殊"),
                    QStringLiteral("[写真区分=特殊]\r画素数が、横:100pixel 縦:100pixel以下になっています。") + kReal},
        SpecialCase{"WidthMaximumOpen", QStringLiteral("高さ"),
                    QStringLiteral("[写真区分=高さ]\r 画素数が、横:1pixel 縦:1～40pixel以下になっています。") + kReal},
        SpecialCase{"HeightMaximumOpen", QStringLiteral("幅"),
                    QStringLiteral("[写真区分=幅]\r 画素数が、横:1～50pixel 縦:1pixel以下になっています。") + kReal},
        SpecialCase{"BothMaxima", QStringLiteral("範囲"),
                    QStringLiteral("[写真区分=範囲]\r 画素数が、横:1～50pixel 縦:1～40pixel　の範囲外になっています。")
                        + kReal},
        SpecialCase{
            "SizeLimit", QStringLiteral("容量"),
            QStringLiteral("サイズが、1KB以上になっています。写真区分が「容量」の場合はファイルサイズ上限:1KBです。\r"
                           "【実ファイルサイズ:3KB】"),
            padded()},
        SpecialCase{"GpsMissing", QStringLiteral("位置"),
                    QStringLiteral("位置情報(GPS)情報がない写真ファイルです。写真区分が「位置」の場合は、"
                                   "位置情報(GPS)付の写真ファイルにする必要があります。")},
        SpecialCase{"GpsPresent", QStringLiteral("位置"), QString(), gpsFile()},
        SpecialCase{"NoLineApplies", QStringLiteral("その他"), QString()},
        SpecialCase{"NoShootingTime", QStringLiteral("その他"),
                    QStringLiteral("[写真の撮影日]が取得できません。Exif情報がある写真ファイルか確認して下さい。"),
                    withoutShot()},
        SpecialCase{"FileTimeDiffers", QStringLiteral("その他"),
                    QStringLiteral("[写真の撮影日]と、管理項目「撮影年月日」が違います。\r(2020/05/01 10:00:00) "
                                   "(2020/05/01 11:00:00)"),
                    movedFile()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateRuleFixture, TheExpresswayStandardsKeepTheirFileTimes)
{
    // The ini file is absent, and the file time differs from the shooting time. Once the album
    // carries this template name, the run must give no row.
    useRules(QStringLiteral("<JHPhotoTokusyu head=\"写真区分\" ini=\"none.ini\"/>"));
    photo({{kKind, QStringLiteral("その他")}}, movedFile());
    makeCheck();
    // The template name is set after makeCheck. The check still sees it, because the name is read
    // when CheckAction runs.
    album->setTemplateName(QStringLiteral("日本高速道路 工事記録写真等撮影要領 H28年7月版"));
    EXPECT_TRUE(runRows().isEmpty());
}

// ---- The window's photo-file tests -------------------------------------------------------------------------------

struct PixelCase {
    const char* name;
    QString lower;
    QString upper;
    QString message; // "" for none
};

// The bounds are strings in units of 10,000 pixels, so the 100 × 100 photo counts as 1.
class PixelOptionTest : public TemplateRuleFixture, public ::testing::WithParamInterface<PixelCase> {};

// A photo of 100 × 100 pixels: 1 in units of 10,000.
TEST_P(PixelOptionTest, ComparesThePixelCountWithTheBounds)
{
    useRules(QString());
    photo({}, PhotoFile{100, 100});
    makeCheck();
    // The options are set after makeCheck and before the run, and CheckAction reads them at that
    // point.
    check->options().pixel = true;
    check->options().pixelLower = GetParam().lower;
    check->options().pixelUpper = GetParam().upper;
    const QStringList rows = runRows();
    EXPECT_EQ(rows, checkfixture::expectedRows(QStringLiteral("画素数|"), GetParam().message));
}

const QString kSet = QStringLiteral("写真ファイルの画素数が設定画素");

// A single bound is inclusive: lower 1 passes, and upper 1 with lower 0 passes. With both bounds
// given, a count equal to either one is reported, as with 1～2 and 0.5～1. With no bounds, a
// settings message is given. A lower bound of -1 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelOptionTest,
    ::testing::Values(PixelCase{"LowerEqual", QStringLiteral("1"), QString(), {}},
                      PixelCase{"UpperEqual", QStringLiteral("0"), QStringLiteral("1"), {}},
                      PixelCase{"BothLowerEqual", QStringLiteral("1"), QStringLiteral("2"),
                                kSet + QStringLiteral("1～2万画素の範囲外です。(約1万画素)")},
                      PixelCase{"BothUpperEqual", QStringLiteral("0.5"), QStringLiteral("1"),
                                kSet + QStringLiteral("0.5～1万画素の範囲外です。(約1万画素)")},
                      PixelCase{"BothWithin", QStringLiteral("0.5"), QStringLiteral("2"), {}},
                      PixelCase{"BelowLower", QStringLiteral("2"), QString(),
                                kSet + QStringLiteral("2万画素以下になっています(約1万画素)")},
                      PixelCase{"AboveUpper", QString(), QStringLiteral("0.5"),
                                kSet + QStringLiteral("0.5万画素以上になっています(約1万画素)")},
                      PixelCase{"NoBounds", QString(), QString(),
                                QStringLiteral("画素数チェックの範囲が正しく設定できていません。[チェック機能設定画面] "
                                               "を開いて設定を見直して再度チェックをしてください。")},
                      PixelCase{"LowerMinusOne", QStringLiteral("-1"), QString(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExifCase {
    const char* name;
    PhotoFile file;
    QString message;
};

class ExifOptionTest : public TemplateRuleFixture, public ::testing::WithParamInterface<ExifCase> {};

// The option compares the Exif DateTimeOriginal with the file's modification time, and reports
// under the item Exifチェック.
TEST_P(ExifOptionTest, ComparesTheFileTimeWithTheShootingTime)
{
    useRules(QString());
    photo({}, GetParam().file);
    makeCheck();
    check->options().exif = true;
    const QStringList rows = runRows();
    EXPECT_EQ(rows, checkfixture::expectedRows(QStringLiteral("Exifチェック|"), GetParam().message));
}

// Matching times give nothing. A file time one hour later gives both times, the Exif one first. A
// file without Exif data gives the message that the shooting date cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExifOptionTest,
    ::testing::Values(
        ExifCase{"Agree", PhotoFile{64, 48, "JPEG", QString(), false, kShot}, {}},
        ExifCase{"Differ", movedFile(),
                 QStringLiteral("[写真の撮影日]と、管理項目「撮影年月日」が違います。\r(2020/05/01 10:00:00) "
                                "(2020/05/01 11:00:00)")},
        ExifCase{"NoExif", PhotoFile{},
                 QStringLiteral("[写真の撮影日]が取得できません。Exif情報がある写真ファイルか確認して下さい。")}),
    [](const auto& info) { return std::string(info.param.name); });

// A photo file of the album that is a link is read by no rule unless it stays in the album: one leading out is named
// by the test of its file name, and neither the window's photo-file tests (画素数, Exif) nor the template's file rules
// read what it leads to; one leading to a file in the album's files folder is checked as that file is; a FIFO at its
// name is named and read by none. Every rule here finds something in the file the link leads to.
struct LinkedPhotoCase {
    const char* name;
    enum Where { Outside, Inside, Fifo } where;
};

class LinkedPhotoFileTest : public TemplateRuleFixture, public ::testing::WithParamInterface<LinkedPhotoCase> {};

TEST_P(LinkedPhotoFileTest, NoRuleReadsWhatLeadsOutOfTheAlbum)
{
    // A 100×100 image with Exif version 0210 and a file time one hour after the shot breaks
    // ExifVer (below 0220), PixelEx (width above 99), the pixel option (1 is below 2) and the Exif
    // option.
    const PhotoFile file{100, 100, "JPEG", QStringLiteral("0210"), false, kShot, 0, kShot.addSecs(3600)};
    const auto rowsOf = [&](const std::function<void(const QString& photo)>& place) {
        useRules(QStringLiteral("<ExifVer head=\"写真区分\" Value=\"0220\"/>"
                                "<PixelEx head=\"写真区分\" Value=\"65;99;1;99\"/>"));
        photo({{QStringLiteral("写真区分"), QStringLiteral("A")}});
        const QString own = photoFolder + QStringLiteral("P0000001.JPG");
        // The file photo() wrote is removed, so place() can put a link or a FIFO at its name.
        QFile::remove(own);
        place(own);
        makeCheck();
        check->options().pixel = true;
        check->options().pixelLower = QStringLiteral("2");
        check->options().exif = true;
        return runRows();
    };
    // The same photo as a file of the album: every rule finds something in it.
    const QStringList ownRows = rowsOf([&](const QString& own) { writePhotoFile(own, file); });
    // The plain file must give at least four rows. Otherwise the link cases below would prove
    // nothing.
    ASSERT_GE(ownRows.size(), 4) << ownRows.join(QLatin1Char('\n')).toStdString();

    // state.dir() lies outside the photo folder. The Draft path is a sibling of it that the test
    // expects to be treated as the album's own.
    const QString outside = state.dir() + QStringLiteral("/outside/P0000001.JPG");
    const QString inside = photoFolder + QStringLiteral("../Draft/kept.JPG");
    QElapsedTimer timer;
    timer.start();
    const QStringList rows = rowsOf([&](const QString& own) {
        switch (GetParam().where) {
        case LinkedPhotoCase::Outside:
            writePhotoFile(outside, file);
            ASSERT_TRUE(QFile::link(outside, own));
            break;
        case LinkedPhotoCase::Inside:
            writePhotoFile(inside, file);
            ASSERT_TRUE(QFile::link(inside, own));
            break;
        // mkfifo with mode 0600 puts a named pipe at the photo's name. Opening a FIFO for reading
        // waits for a writer, which the time bound below would catch.
        case LinkedPhotoCase::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(own).constData(), 0600), 0); break;
        }
    });
    // The whole run, including album setup, must finish within ten seconds, so no rule may wait on
    // the FIFO.
    EXPECT_LT(timer.elapsed(), 10000);
    if (GetParam().where == LinkedPhotoCase::Inside) {
        EXPECT_EQ(rows, ownRows);
        return;
    }
    // One finding, naming why the file is not read; nothing of what stands there in any other.
    ASSERT_EQ(rows.size(), 1) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("写真ファイル名|"))) << rows.first().toStdString();
    if (GetParam().where == LinkedPhotoCase::Outside)
        EXPECT_EQ(rows.first(), QStringLiteral("写真ファイル名|") + kLeadsOutOfAlbumText);
    EXPECT_TRUE(otherMessages().isEmpty()) << otherMessages().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedPhotoFileTest,
                         ::testing::Values(LinkedPhotoCase{"LinkOut", LinkedPhotoCase::Outside},
                                           LinkedPhotoCase{"LinkInside", LinkedPhotoCase::Inside},
                                           LinkedPhotoCase{"Fifo", LinkedPhotoCase::Fifo}),
                         [](const auto& info) { return std::string(info.param.name); });

// The authenticity component stands in for the outside one: it answers a scripted code, or fails.
class StandInAuthenticity : public platform::PhotoAuthenticity {
public:
    // An empty answer makes Check throw. Otherwise the scripted answer is returned for an existing
    // path, and "-900:no file" for a missing one.
    explicit StandInAuthenticity(QString answer) : m_answer(std::move(answer)) {}
    QString Check(const QString& path) override
    {
        if (m_answer.isEmpty())
            throw std::runtime_error("component failed");
        return QFileInfo::exists(path) ? m_answer : QStringLiteral("-900:no file");
    }

private:
    QString m_answer;
};

struct AuthenticityCase {
    const char* name;
    QString code;
    QString message;
};

class AuthenticityTest : public TemplateRuleFixture, public ::testing::WithParamInterface<AuthenticityCase> {
protected:
    // The factory is cleared so later tests run without the authenticity component.
    void TearDown() override
    {
        platform::setPhotoAuthenticityFactory({});
        TemplateRuleFixture::TearDown();
    }
};

TEST_P(AuthenticityTest, TheComponentsCodeGivesTheFinding)
{
    // The answer is "code:detail". The code before the colon decides the finding: 0 both, -1 the
    // image, -2 the time. 1, -900 and any other code, such as -203, give none.
    const QString answer = GetParam().code + QStringLiteral(":detail");
    platform::setPhotoAuthenticityFactory([answer] { return std::make_unique<StandInAuthenticity>(answer); });
    useRules(QString());
    photo({});
    makeCheck();
    check->options().jacic = true;
    const QStringList rows = runRows();
    EXPECT_EQ(rows, checkfixture::expectedRows(QStringLiteral("信憑性チェック|"), GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthenticityTest,
    ::testing::Values(AuthenticityCase{"Both", QStringLiteral("0"),
                                       QStringLiteral("[信憑性チェック] 画像、撮影日時 が正しくありません。")},
                      AuthenticityCase{"Image", QStringLiteral("-1"),
                                       QStringLiteral("[信憑性チェック] 画像 が正しくありません。")},
                      AuthenticityCase{"Time", QStringLiteral("-2"),
                                       QStringLiteral("[信憑性チェック] 撮影日時 が正しくありません。")},
                      AuthenticityCase{"Authentic", QStringLiteral("1"), {}},
                      AuthenticityCase{"NoVerdict", QStringLiteral("-900"), {}},
                      AuthenticityCase{"OtherCode", QStringLiteral("-203"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateRuleFixture, AFailingAuthenticityComponentIsReportedWithThePath)
{
    // The component throws on every call. The run gives no row, and reports the exception in one
    // message instead.
    platform::setPhotoAuthenticityFactory([] { return std::make_unique<StandInAuthenticity>(QString()); });
    useRules(QString());
    photo({});
    makeCheck();
    check->options().jacic = true;
    EXPECT_TRUE(runRows().isEmpty());
    // The factory is cleared before the ASSERT below, so a failing assertion cannot leave it set
    // for later tests.
    platform::setPhotoAuthenticityFactory({});
    ASSERT_EQ(otherMessages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("CheckJACICCheck"));
    // The message text is the exception's text, then CRLF, and it ends with the photo's path.
    EXPECT_TRUE(seam.messages()[0].text.startsWith(QStringLiteral("component failed\r\n")));
    EXPECT_TRUE(seam.messages()[0].text.endsWith(QStringLiteral("P0000001.JPG")));
}

TEST_F(TemplateRuleFixture, TheWindowOffersTheAuthenticityTestOnlyWithItsComponent)
{
    useRules(QString());
    // The window is loaded twice, first without a factory and then with one. Only the authenticity
    // box depends on it. The pixel and Exif boxes stay enabled in both cases.
    for (const bool installed : {false, true}) {
        if (installed)
            platform::setPhotoAuthenticityFactory(
                [] { return std::make_unique<StandInAuthenticity>(QStringLiteral("1")); });
        frm_Check window(environment(), hooks());
        window.setAlbum(album.get());
        ASSERT_TRUE(window.load());
        EXPECT_EQ(window.chkJacic->isEnabled(), installed);
        EXPECT_TRUE(window.chkPixel->isEnabled());
        EXPECT_TRUE(window.chkExif->isEnabled());
    }
    platform::setPhotoAuthenticityFactory({});
}

} // namespace check_TemplateRulesTest
using namespace check_TemplateRulesTest;

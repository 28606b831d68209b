// The check data the installation ships: every standard definition names a rule file that loads, whose rules name
// items of the works definition; every works definition describes its index items; every public-works template
// carries its check rules; and an album of each shipped standard with complete index data and a complete photo gives
// no finding.
#include "CheckFixture.h"

#include "check/IndexCheck.h"
#include "common/StandardDefinition.h"
#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QSet>

namespace {

// Every path here is taken under the built program's folder, so the tests read the data files laid
// out with the build rather than test copies.
QString shipped(const QString& relative)
{
    return testsupport::builtProgramFolder() + QLatin1Char('/') + relative;
}

// The standard definitions of the works standards.
QStringList definitions()
{
    // Only files matching *_KOJI_*.xml in Def are taken. The same list parameterises
    // ShippedStandardTest, so each such file also gets one album test.
    return QDir(shipped(QStringLiteral("Def"))).entryList({QStringLiteral("*_KOJI_*.xml")}, QDir::Files);
}

// Every item definition of Detail: name -> element.
QHash<QString, XmlNode> detailItems(const XmlNode& works)
{
    // Detail is walked depth-first, pre-order, through all levels. Every element carrying a komoku
    // attribute is kept under that name. If two elements share a name, QHash::insert keeps the one
    // met later in the walk.
    QHash<QString, XmlNode> out;
    // The lambda is held in a std::function so that it can call itself.
    const std::function<void(const XmlNode&)> walk = [&](const XmlNode& node) {
        for (const XmlNode& c : node.childElements()) {
            if (c.hasAttribute(QStringLiteral("komoku")))
                out.insert(c.attribute(QStringLiteral("komoku")), c);
            walk(c);
        }
    };
    walk(works.firstChildElement(QStringLiteral("Detail")));
    return out;
}

// These are the only element names accepted as rules inside the INDEX groups of a rule file. Any
// other name fails the first test.
const QSet<QString> kIndexRuleNames = {
    QStringLiteral("TECRIS"),       QStringLiteral("CORINS"),        QStringLiteral("AGRIS"),
    QStringLiteral("Date"),         QStringLiteral("Time"),          QStringLiteral("ListCheck"),
    QStringLiteral("FixValue"),     QStringLiteral("FixLength"),     QStringLiteral("Integer"),
    QStringLiteral("ValueRange"),   QStringLiteral("CoLimmit"),      QStringLiteral("CComparison2"),
    QStringLiteral("foldername"),   QStringLiteral("FolNameCheck2"), QStringLiteral("BrankValue"),
    QStringLiteral("LDRExist"),     QStringLiteral("OrigFileType"),  QStringLiteral("EizenSeika"),
    QStringLiteral("KoSyuSai"),     QStringLiteral("Verify"),        QStringLiteral("SearchStr"),
    QStringLiteral("FI_DateOrder"), QStringLiteral("FileSizeEx"),    QStringLiteral("CorinsVersion"),
    QStringLiteral("InputCombi")};

// An item definition's format must be exactly one of these strings.
const QStringList kFormats = {QStringLiteral("半角数字"), QStringLiteral("半角英数字"),
                              QStringLiteral("半角英数大文字"), QStringLiteral("全角文字(但し英数字は半角)"),
                              QStringLiteral("全角文字")};

TEST(ShippedCheckData, EveryDefinitionNamesARuleFileWhoseRulesNameItemsOfItsWorksDefinition)
{
    // Without this check, a missing Def folder would make the loop below pass without testing
    // anything.
    ASSERT_FALSE(definitions().isEmpty());
    for (const QString& file : definitions()) {
        SCOPED_TRACE(file.toStdString());
        const XmlNode definition = XmlDocument::load(shipped(QStringLiteral("Def/") + file)).documentElement();
        ASSERT_TRUE(definition);
        const QString ruleFile =
            definition.firstChildElement(QStringLiteral("Check")).attribute(QStringLiteral("XMLFile"));
        // The rule file must be a bare name resolved inside Def. An empty name would make the load
        // below point at the Def folder itself.
        ASSERT_TRUE(IsBareFileName(ruleFile) && !ruleFile.isEmpty());
        const XmlNode rules = XmlDocument::load(shipped(QStringLiteral("Def/") + ruleFile)).documentElement();
        ASSERT_TRUE(rules);
        const XmlNode index = rules.firstChildElement(QStringLiteral("INDEX"));
        ASSERT_TRUE(index);
        EXPECT_EQ(index.attribute(QStringLiteral("jname")), QStringLiteral("工事管理"));

        // Combination/koji names the works definition, which is looked up in Yoryo, not in Def.
        const QString worksFile = definition.selectSingleNode(QStringLiteral("Combination/koji")).text();
        const XmlNode works = XmlDocument::load(shipped(QStringLiteral("Yoryo/") + worksFile)).documentElement();
        ASSERT_TRUE(works);
        const XmlNode sheet = works.selectSingleNode(QStringLiteral("Tab/*[@Name='koji']"));
        ASSERT_TRUE(sheet);
        const QString worksType = sheet.attribute(QStringLiteral("FType"));
        EXPECT_FALSE(worksType == u"3" || worksType == u"6" || worksType == u"7") << "the rule files are grouped";
        EXPECT_FALSE(
            works.firstChildElement(QStringLiteral("explanation")).attribute(QStringLiteral("Make")).isEmpty());

        const QHash<QString, XmlNode> items = detailItems(works);
        ASSERT_FALSE(items.isEmpty());
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // The _JS lookup is tried first, with an empty third argument. If it yields no komoku,
            // GetDetailInfo is used instead. When the first lookup succeeds it runs twice. Either
            // way, the result must name the item, with a positive length, a known format and a
            // condition of 0 or 1.
            const IndexItemDef def = GetDetailInfo_JS(works, it.key(), QString()).komoku.isEmpty()
                ? GetDetailInfo(works, it.key())
                : GetDetailInfo_JS(works, it.key(), QString());
            EXPECT_EQ(def.komoku, it.key()) << "every item is found by the check";
            EXPECT_GT(def.length, 0);
            EXPECT_TRUE(kFormats.contains(def.format)) << def.format.toStdString();
            EXPECT_TRUE(def.condition == 0 || def.condition == 1);
        }
        // INDEX holds groups, and each group holds rule elements. Only these two levels are
        // checked.
        for (const XmlNode& group : index.childElements()) {
            for (const XmlNode& rule : group.childElements()) {
                SCOPED_TRACE(rule.xml().toStdString());
                EXPECT_TRUE(kIndexRuleNames.contains(rule.name()));
                EXPECT_TRUE(items.contains(rule.attribute(QStringLiteral("head"))));
                // head1 and head2 are optional. Each is checked only when present, and then it
                // must also name an item of Detail.
                for (const char* other : {"head1", "head2"})
                    if (rule.hasAttribute(QString::fromLatin1(other)))
                        EXPECT_TRUE(items.contains(rule.attribute(QString::fromLatin1(other))));
            }
        }
    }
}

// The code lists the rules read: none ships whole today; any that is installed must read as code-list lines.
TEST(ShippedCheckData, EveryInstalledCodeListReadsAsLinesOfFields)
{
    const QStringList names = {"shityoson.ini", "shityoson6.ini", "SuikeiDouro.ini", "SuikeiRosen.ini", "csaibun.ini",
                               "csaibun6.ini",  "bunya.ini",      "bunya6.ini",      "gyosyu.ini",      "gyosyu6.ini",
                               "koshu.ini",     "koshu6.ini",     "koho.ini",        "koho6.ini",       "nhcode3.ini",
                               "nhcode2.ini",   "nBunyaSyo.ini",  "nkeyword.ini"};
    // Files that are absent are skipped, so the test passes when none is installed. A file that is
    // present must decode as CP932, and every line returned must contain a ';'.
    for (const QString& name : names) {
        const QString path = shipped(QStringLiteral("IniFiles/") + name);
        if (!QFileInfo::exists(path))
            continue;
        bool ok = false;
        const QStringList lines = platform::readLinesCp932(path, &ok);
        EXPECT_TRUE(ok) << name.toStdString();
        for (const QString& line : lines)
            EXPECT_TRUE(line.contains(QLatin1Char(';'))) << name.toStdString();
    }
}

// Every public-works template carries check rules, and they name its photo items.
TEST(ShippedCheckData, EveryPublicWorksTemplateCarriesItsCheckRules)
{
    // Every file in Template except DefaultTemplate is tested. Each must have a Check element
    // whose rules use only the names below.
    QStringList templates = QDir(shipped(QStringLiteral("Template"))).entryList(QDir::Files);
    templates.removeAll(QStringLiteral("DefaultTemplate")); // the item editor's default, no standard's template
    ASSERT_FALSE(templates.isEmpty());
    const QSet<QString> ruleNames = {QStringLiteral("Pixel"),           QStringLiteral("ListCheck"),
                                     QStringLiteral("InputCombi"),      QStringLiteral("InputCombiList"),
                                     QStringLiteral("InputCombiList2"), QStringLiteral("PixelEx"),
                                     QStringLiteral("MasterCheck"),     QStringLiteral("PixelSize"),
                                     QStringLiteral("JHPhotoTokusyu"),  QStringLiteral("ExifVer")};
    for (const QString& name : templates) {
        SCOPED_TRACE(name.toStdString());
        const XmlNode root = XmlDocument::load(shipped(QStringLiteral("Template/") + name)).documentElement();
        const XmlNode check = root.firstChildElement(QStringLiteral("Check"));
        ASSERT_TRUE(check);
        QSet<QString> keys;
        for (const XmlNode& p : root.selectNodes(QStringLiteral("PhotoPropertyList/Property")))
            keys.insert(p.attribute(QStringLiteral("Key")));
        for (const XmlNode& rule : check.childElements()) {
            EXPECT_TRUE(ruleNames.contains(rule.name())) << rule.name().toStdString();
            // Pixel rules are exempt from the key check. Every other rule's head, and its head1
            // when present, must be a Key of the template's PhotoPropertyList.
            if (rule.name() == u"Pixel")
                continue;
            EXPECT_TRUE(keys.contains(rule.attribute(QStringLiteral("head"))));
            if (rule.hasAttribute(QStringLiteral("head1")))
                EXPECT_TRUE(keys.contains(rule.attribute(QStringLiteral("head1"))));
        }
    }
}

// ---- A complete album of each standard ---------------------------------------------------------------------------

// Values that satisfy every shipped rule, by item.
const QHash<QString, QString>& completeValues()
{
    // The map is built once, on first use. Every item name any shipped works definition lists must
    // be a key here, because completeIndex expects each one, and 予備 maps to an empty value.
    static const QHash<QString, QString> values = {
        {QStringLiteral("発注年度"), QStringLiteral("2020")},
        {QStringLiteral("工事番号"), QStringLiteral("R2-001")},
        {QStringLiteral("工事名称"), QStringLiteral("市道1号線舗装改良工事")},
        {QStringLiteral("工事実績システム登録番号"), QStringLiteral("1234567890")},
        {QStringLiteral("工事分野"), QStringLiteral("道路")},
        {QStringLiteral("工事業種"), QStringLiteral("舗装工事")},
        {QStringLiteral("工種"), QStringLiteral("舗装工")},
        {QStringLiteral("工法型式"), QStringLiteral("アスファルト舗装")},
        {QStringLiteral("住所コード"), QStringLiteral("13101")},
        {QStringLiteral("住所"), QStringLiteral("東京都千代田区")},
        {QStringLiteral("工期開始日"), QStringLiteral("2020-04-01")},
        {QStringLiteral("工期終了日"), QStringLiteral("2021-03-31")},
        {QStringLiteral("工事内容"), QStringLiteral("車道舗装の打換え")},
        {QStringLiteral("測地系"), QStringLiteral("02")},
        {QStringLiteral("対象水系路線名"), QStringLiteral("市道1号線")},
        {QStringLiteral("現道-旧道区分"), QStringLiteral("1")},
        {QStringLiteral("対象河川コード"), QStringLiteral("8303010001")},
        {QStringLiteral("左右岸上下線コード"), QStringLiteral("10")},
        {QStringLiteral("起点側測点-n"), QStringLiteral("10")},
        {QStringLiteral("起点側測点-m"), QStringLiteral("0")},
        {QStringLiteral("終点側測点-n"), QStringLiteral("25")},
        {QStringLiteral("終点側測点-m"), QStringLiteral("5.5")},
        {QStringLiteral("起点側距離標-n"), QStringLiteral("1")},
        {QStringLiteral("起点側距離標-m"), QStringLiteral("200")},
        {QStringLiteral("終点側距離標-n"), QStringLiteral("1")},
        {QStringLiteral("終点側距離標-m"), QStringLiteral("700")},
        {QStringLiteral("西側境界座標経度"), QStringLiteral("1394500")},
        {QStringLiteral("東側境界座標経度"), QStringLiteral("1394600")},
        {QStringLiteral("北側境界座標緯度"), QStringLiteral("354100")},
        {QStringLiteral("南側境界座標緯度"), QStringLiteral("354000")},
        {QStringLiteral("施設名称"), QStringLiteral("市道1号線")},
        {QStringLiteral("発注者-大分類"), QStringLiteral("市区町村")},
        {QStringLiteral("発注者-中分類"), QStringLiteral("東京都")},
        {QStringLiteral("発注者-小分類"), QStringLiteral("千代田区")},
        {QStringLiteral("発注者コード"), QStringLiteral("13101000")},
        {QStringLiteral("受注者名"), QStringLiteral("山川建設株式会社")},
        {QStringLiteral("受注者コード"), QStringLiteral("12345")},
        {QStringLiteral("請負者名"), QStringLiteral("山川建設株式会社")},
        {QStringLiteral("請負者コード"), QStringLiteral("12345")},
        {QStringLiteral("予備"), QString()},
    };
    return values;
}

// The index data a new album builds from the works definition (Detail/Frame), filled with complete values.
XmlDocument completeIndex(const XmlNode& works)
{
    // Frame's children are sections. A child of a section that has child elements becomes an
    // s-category with the same name, holding one Property per child. A childless child becomes a
    // Property directly under Index. Deeper levels are not read.
    XmlDocument doc = XmlDocument::create();
    XmlNode index = doc.setDocumentElement(doc.createElement(QStringLiteral("Index")));
    const auto item = [](XmlNode& parent, const XmlNode& from) {
        XmlNode p = parent.appendElement(QStringLiteral("Property"));
        const QString name = from.attribute(QStringLiteral("komoku"));
        p.setAttribute(QStringLiteral("komoku"), name);
        // EXPECT reports a missing name together with that name, and the Property still gets an
        // empty Value, so one run lists every missing item.
        EXPECT_TRUE(completeValues().contains(name)) << name.toStdString();
        p.setAttribute(QStringLiteral("Value"), completeValues().value(name));
    };
    for (const XmlNode& a : works.selectSingleNode(QStringLiteral("Detail/Frame")).childElements()) {
        for (const XmlNode& b : a.childElements()) {
            if (HasChildElement(b)) {
                XmlNode group = index.appendElement(QStringLiteral("s-category"));
                group.setAttribute(QStringLiteral("name"), b.attribute(QStringLiteral("name")));
                for (const XmlNode& c : b.childElements())
                    item(group, c);
            } else {
                item(index, b);
            }
        }
    }
    return doc;
}

// The parameter is a definition file name taken from definitions().
class ShippedStandardTest : public checkfixture::CheckFixture, public ::testing::WithParamInterface<QString> {};

TEST_P(ShippedStandardTest, ACompleteAlbumGivesNoFinding)
{
    useShippedTables();
    const QString file = GetParam();
    const XmlNode definition = XmlDocument::load(shipped(QStringLiteral("Def/") + file)).documentElement();
    ASSERT_TRUE(definition);
    // The photo standard links the works definition to a template through ykf_template.ini.
    const QString photoStandard = definition.selectSingleNode(QStringLiteral("Combination/photo")).text();
    QString templateName;
    // Each line is "photo standard,template". section(',', 1) keeps everything after the first
    // comma, so the line "A,B,C" gives "B,C". If several lines match, the last one wins.
    for (const QString& line : platform::readLinesCp932(shipped(QStringLiteral("IniFiles/ykf_template.ini"))))
        if (line.section(QLatin1Char(','), 0, 0) == photoStandard)
            templateName = line.section(QLatin1Char(','), 1);
    ASSERT_FALSE(templateName.isEmpty());

    // These fixture fields make makeCheck below use the shipped program folder and this
    // definition's works standard.
    programFolder = testsupport::builtProgramFolder();
    workStandard = definition.selectSingleNode(QStringLiteral("Combination/koji")).text();
    standardDefinition = definition;
    album = std::make_unique<Album>();
    album->setTemplateFolder(shipped(QStringLiteral("Template/")));
    ASSERT_TRUE(album->CreateAlbum(templateName));
    album->photoList()->setPhotoFolder(photoFolder);
    const XmlDocument index =
        completeIndex(XmlDocument::load(shipped(QStringLiteral("Yoryo/") + workStandard)).documentElement());
    // The index holds one complete value for every item of the works definition, so the index
    // rules should find nothing.
    album->setIndexData(index.documentElement());
    // A complete photo: the values its template asks for (the H14 template has no 代表写真 or 提出頻度写真).
    const PhotoPtr photo = addPhoto(QStringLiteral("P0000001"), QStringLiteral("施工状況写真"));
    const QList<QPair<QString, QString>> values = {{QStringLiteral("写真-大分類"), QStringLiteral("工事")},
                                                   {QStringLiteral("写真区分"), QStringLiteral("施工状況写真")},
                                                   {QStringLiteral("工種"), QStringLiteral("舗装工")},
                                                   {QStringLiteral("撮影年月日"), QStringLiteral("2020-05-01")},
                                                   {QStringLiteral("代表写真"), QStringLiteral("0")},
                                                   {QStringLiteral("提出頻度写真"), QStringLiteral("0")}};
    // A value is set only if the template has that item. Item returns an empty pointer otherwise,
    // so the one list serves templates with and without 代表写真 or 提出頻度写真.
    for (const auto& [key, value] : values)
        if (const PropertyPtr item = photo->propertyList()->Item(key))
            item->setValue(value);

    // The registries' code lists are not shipped: their rules are only named as checks that could not run.
    const QString notRun =
        QStringLiteral("のチェックは、コードリストがインストールされていないため実行できませんでした");
    // Rows whose cell 6 ends with the not-run text are dropped. Each remaining row's cells are
    // joined with '|'. The results are re-read on every call, so the same lambda shows the second
    // run's rows.
    const auto findings = [this, &notRun] {
        QStringList rows;
        for (const CheckResultRow& row : check->results().rows())
            if (!row.cell(6).endsWith(notRun))
                rows << QStringList(row.cells.begin(), row.cells.end()).join(QLatin1Char('|'));
        return rows;
    };
    makeCheck();
    const CheckRunResult result = check->CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::Completed);
    EXPECT_TRUE(findings().isEmpty()) << findings().join(QLatin1Char('\n')).toStdString();
    // There must be exactly one message: the end message followed by the text listing the checks
    // that could not run. Each of those checks must belong to CORINS, TECRIS or AGRIS.
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral("納品データチェックが終了しました。")
                          + DataCheck::ChecksNotRunText(check->checksNotRun())});
    for (const QString& name : check->checksNotRun())
        EXPECT_TRUE(name.startsWith(QStringLiteral("CORINS・")) || name.startsWith(QStringLiteral("TECRIS・"))
                    || name.startsWith(QStringLiteral("AGRIS・")))
            << name.toStdString();

    // The same album with the works period the wrong way round: the rules are at work.
    XmlNode end = index.documentElement().selectSingleNode(QStringLiteral("*[@komoku='工期終了日']"));
    // The start date stays 2020-04-01, so an end of 2020-03-31 comes first. The index is edited in
    // place and checked again without rebuilding the album, and the run must give exactly the
    // date-order finding.
    end.setAttribute(QStringLiteral("Value"), QStringLiteral("2020-03-31"));
    check->CheckAction();
    ASSERT_EQ(findings().size(), 1);
    EXPECT_TRUE(
        findings().first().contains(QStringLiteral("|工期開始日:工期終了日の日付の前後の順番が間違っています")));
}

INSTANTIATE_TEST_SUITE_P(Standards, ShippedStandardTest, ::testing::ValuesIn(definitions()), [](const auto& info) {
    // The test name is the file name with ".xml" removed. remove() drops every occurrence, not
    // only the extension.
    return QString(info.param).remove(QStringLiteral(".xml")).toStdString();
});

} // namespace

// The standards table: its 93 names, the reduction of a template name to its base standard, the writer and group
// of a base, and the style sheet of an exact name.
#include "delivery/DeliveryStandards.h"
#include "delivery/DeliverySettings.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kH22 = QStringLiteral("国土交通省 デジタル写真管理情報基準 H22年9月版");

TEST(DeliveryStandards, TheTableHoldsItsNinetyThreeNamesInOrder)
{
    const QList<DeliveryStandard>& table = DeliveryStandards();
    ASSERT_EQ(table.size(), 93);
    QSet<QString> names;
    int withStyleSheet = 0;
    for (int i = 0; i < table.size(); ++i) {
        const DeliveryStandard& s = table[i];
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_EQ(s.no, i + 1);
        EXPECT_FALSE(names.contains(s.name));
        names.insert(s.name);
        // Every name is stored as the templates carry it, so it survives the code page of the files.
        bool lossless = false;
        EXPECT_EQ(platform::fromCp932(platform::toCp932(s.name, &lossless)), s.name);
        EXPECT_TRUE(lossless);
        EXPECT_EQ(s.searched, s.no != 29);
        EXPECT_NE(s.writer, PhotoXmlWriter::None);
        EXPECT_EQ(FindDeliveryStandard(s.name), &s);
        EXPECT_EQ(GetXslFileName(s.name), s.styleSheet);
        if (!s.styleSheet.isEmpty())
            ++withStyleSheet;
        EXPECT_EQ(s.isExpressway(), s.no >= 24 && s.no <= 27);
        if (s.isExpressway())
            EXPECT_EQ(s.dtdSubFolder, "003201207JH");
    }
    EXPECT_EQ(withStyleSheet, 72);
    // The two names stored cut short.
    EXPECT_TRUE(table[84].name.endsWith(QStringLiteral("H22年9月版） を取")));
    EXPECT_TRUE(table[85].name.endsWith(QStringLiteral("（国土交通省 デジタル写真管理情報基準 H2")));
}

// The groups, writers and style sheets per base, counted over the table (the counts of the settings groups).
TEST(DeliveryStandards, GroupsAndWritersOfTheWholeTable)
{
    QHash<QString, int> groups;
    QHash<int, int> writers;
    for (const DeliveryStandard& s : DeliveryStandards()) {
        ++groups[s.group];
        ++writers[int(s.writer)];
    }
    EXPECT_EQ(groups.value("01"), 1);
    EXPECT_EQ(groups.value("02"), 8);
    EXPECT_EQ(groups.value("02_200304"), 1);
    EXPECT_EQ(groups.value("03"), 18);
    EXPECT_EQ(groups.value("04"), 16);
    EXPECT_EQ(groups.value("05"), 46);
    EXPECT_EQ(groups.value(""), 3);
    EXPECT_EQ(writers.value(int(PhotoXmlWriter::CreatePXml)), 1);
    EXPECT_EQ(writers.value(int(PhotoXmlWriter::CreatePXml2)), 9);
    EXPECT_EQ(writers.value(int(PhotoXmlWriter::CreatePXml3)), 1);
    EXPECT_EQ(writers.value(int(PhotoXmlWriter::CreatePXml4)), 17);
    EXPECT_EQ(writers.value(int(PhotoXmlWriter::CreatePXml5)), 16);
    EXPECT_EQ(writers.value(int(PhotoXmlWriter::CreatePXml6)), 49);
}

struct BaseCase {
    const char* name;
    const char* templateName;
    int baseNo; // 0: no base
    PhotoXmlWriter writer;
    const char* group;
    const char* styleSheet; // of the template name itself
};

void PrintTo(const BaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class BaseOfTemplate : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseOfTemplate, WriterGroupAndStyleSheet)
{
    const BaseCase& c = GetParam();
    const QString name = QString::fromUtf8(c.templateName);
    const QString base = GetBaseYoryoName(name);
    if (c.baseNo == 0) {
        EXPECT_EQ(base, "");
        EXPECT_EQ(FindDeliveryStandard(base), nullptr);
    } else {
        ASSERT_EQ(base, DeliveryStandards()[c.baseNo - 1].name);
        const DeliveryStandard* s = FindDeliveryStandard(base);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->writer, c.writer);
        EXPECT_EQ(s->group, QString::fromUtf8(c.group));
    }
    EXPECT_EQ(GetXslFileName(name), QString::fromUtf8(c.styleSheet));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaseOfTemplate,
    ::testing::Values(
        BaseCase{"H22Exact", "国土交通省 デジタル写真管理情報基準 H22年9月版", 6, PhotoXmlWriter::CreatePXml6, "05",
                 "PHOTO05.XSL"},
        // Inside a longer name (a user's copy, a decontamination standard) the base is still no. 6, but the style
        // sheet follows the exact name only.
        BaseCase{"H22InALongerName", "国土交通省 デジタル写真管理情報基準 H22年9月版（当社用）", 6,
                 PhotoXmlWriter::CreatePXml6, "05", ""},
        BaseCase{"DecontaminationName",
                 "環境省　『除染等の処置に係るガイドライン　平成23年12月　第1版』（国土交通省 デジタル写真管理情報基準 "
                 "H22年9月版）",
                 6, PhotoXmlWriter::CreatePXml6, "05", "PHOTO05.XSL"},
        BaseCase{"NameCutWithAnEnding",
                 "郡山市　『郡山市ふるさと再生除染実施計画（第3版）』（国土交通省 デジタル写真管理情報基準 "
                 "H22年9月版） を取",
                 6, PhotoXmlWriter::CreatePXml6, "05", "PHOTO05.XSL"},
        BaseCase{"NameCutShort",
                 "三郷市　『生活空間における放射線量低減化対策に係る手引き(第2版）』（国土交通省 "
                 "デジタル写真管理情報基準 H2",
                 86, PhotoXmlWriter::CreatePXml6, "05", "PHOTO05.XSL"},
        // The shorter name is searched first.
        BaseCase{"KochiDesign", "高知県 デジタル写真管理情報基準 H16年4月版（設計）", 28, PhotoXmlWriter::CreatePXml2,
                 "02", ""},
        BaseCase{"MaffErrata", "農林水産省 電子化写真データの作成要領 H17年4月版(平成19年正誤表対応版)", 15,
                 PhotoXmlWriter::CreatePXml4, "03", "PHOTO03.XSL"},
        BaseCase{"SewerageSupplement", "日本下水道事業団　工事記録写真電子納品要領 H24年4月版(補足・追記版)", 70,
                 PhotoXmlWriter::CreatePXml6, "05", "PHOTO05.XSL"},
        // The government-building standards of 平成14年 share the writer of the document family but no group.
        BaseCase{"BuildingMachinery", "国土交通省 官庁営繕工事電子納品要領(機械設備工事) 平成14年11月改訂版", 8,
                 PhotoXmlWriter::CreatePXml6, "", ""},
        BaseCase{"BuildingArchitecture", "国土交通省 官庁営繕工事電子納品要領(建築工事) 平成14年11月改訂版", 9,
                 PhotoXmlWriter::CreatePXml6, "", ""},
        BaseCase{"BuildingElectric", "国土交通省 官庁営繕工事電子納品要領(電気設備工事) 平成14年11月改訂版", 10,
                 PhotoXmlWriter::CreatePXml6, "", ""},
        BaseCase{"ExpresswayH18", "日本高速道路 工事記録写真等撮影要領 H18年7月版", 22, PhotoXmlWriter::CreatePXml2,
                 "03", ""},
        BaseCase{"ExpresswayH27", "NEXCO東日本 工事記録写真等撮影要領 H27年10月版", 25, PhotoXmlWriter::CreatePXml5,
                 "04", ""},
        BaseCase{"WaterAgency", "水資源開発公団 デジタル写真管理情報基準 Ｈ１２年１２月版", 20,
                 PhotoXmlWriter::CreatePXml, "01", ""},
        BaseCase{"MaffH15", "農林水産省 電子化写真データの作成要領 Ｈ１５年４月版", 14, PhotoXmlWriter::CreatePXml3,
                 "02_200304", ""},
        BaseCase{"GifuH21", "岐阜県 デジタル写真管理情報基準 H21年4月版", 45, PhotoXmlWriter::CreatePXml5, "04",
                 "PHOTO05.XSL"},
        BaseCase{"KochiH21", "高知県 電子納品に関する運用ガイドライン 第4版　H21年6月版", 34,
                 PhotoXmlWriter::CreatePXml6, "05", "PHOTO04.XSL"},
        // Half-width digits where the table has full-width ones, and names outside the table: no base.
        BaseCase{"HalfWidthDigits", "国土交通省 デジタル写真管理情報基準 H14年7月版", 0, PhotoXmlWriter::None, "", ""},
        BaseCase{"GeneralAlbum", "一般写真アルバム", 0, PhotoXmlWriter::None, "", ""},
        BaseCase{"Empty", "", 0, PhotoXmlWriter::None, "", ""}));

// Every public-works template of the installation reaches a row of the table with a writer and a group.
TEST(DeliveryStandards, TheShippedTemplatesReachTheirRows)
{
    const QString folder = testsupport::builtProgramFolder() + QStringLiteral("/Template");
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.removeAll(QStringLiteral("DefaultTemplate")); // the item editor's default, no standard's template
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const DeliveryStandard* s = FindDeliveryStandard(GetBaseYoryoName(name));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, name);
        EXPECT_FALSE(s->group.isEmpty());
        DeliverySettings settings;
        GetMakeImageSettingOR(s->name, settings);
        EXPECT_TRUE(
            QFileInfo::exists(testsupport::builtProgramFolder() + QStringLiteral("/DTDFiles/") + settings.DTDFile))
            << settings.DTDFile.toStdString();
    }
}

} // namespace

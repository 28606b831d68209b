// The label window's rules without a window: the values the label items take from the index data and from the
// values saved with the album, the CD centres of the position files, and the label definitions that ship (each
// loads, names only index items and rows that exist, uses only known formats and draws inside its label).
#include "LabelRecording.h"

#include "delivery/LabelDefinition.h"
#include "delivery/LabelPositions.h"
#include "delivery/MediaLabels.h"
#include "delivery/PrintLabelRules.h"
#include "delivery/mdl_PrintLabel.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "platform/Paths.h"

#include "TestSupport.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace labeltest;

const QDate kToday(2021, 6, 1);
const QString kLongName =
    QStringLiteral("一二三四五六七八九十一二三四五六七八九十ＡＢＣＤＥＦＧＨＩＪ"); // 30 characters

// An index element holding items (komoku, Value) and, like the album's, a group that holds items of its own.
XmlNode indexData(const QList<QPair<QString, QString>>& items)
{
    XmlDocument document = XmlDocument::create();
    XmlNode index = document.setDocumentElement(document.createElement(QStringLiteral("Index")));
    for (const auto& [name, value] : items) {
        XmlNode item = index.appendElement(QStringLiteral("Property"));
        item.setAttribute(QStringLiteral("komoku"), name);
        item.setAttribute(QStringLiteral("Value"), value);
    }
    XmlNode group = index.appendElement(QStringLiteral("s-category"));
    group.setAttribute(QStringLiteral("name"), QStringLiteral("境界座標情報"));
    XmlNode inner = group.appendElement(QStringLiteral("Property"));
    inner.setAttribute(QStringLiteral("komoku"), QStringLiteral("工事名称"));
    inner.setAttribute(QStringLiteral("Value"), QStringLiteral("群の中"));
    return index;
}

struct InputCase {
    const char* name;
    const char* item;
    const char* kind;
    const char* target;
    QList<QPair<QString, QString>> index;
    bool withIndex;
    QString value;
};

class InputData : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputData, FillsTheValueOfARow)
{
    const InputCase& c = GetParam();
    LabelItem item;
    item.name = QString::fromUtf8(c.item);
    item.kind = QString::fromUtf8(c.kind);
    item.target = QString::fromUtf8(c.target);
    const XmlNode index = c.withIndex ? indexData(c.index) : XmlNode();
    EXPECT_EQ(PrintLabelRules::InputValue(item, index, kToday), c.value) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputData,
    ::testing::Values(
        InputCase{"fiscal year", "年度", "Number", "工期開始日", {{"工期開始日", "2019-02-10"}}, true, "2018"},
        InputCase{
            "fiscal year in April", "年度", "Number", "履行期間-着手", {{"履行期間-着手", "2019-04-01"}}, true, "2019"},
        InputCase{
            "start date Full", "開始", "Date", "工期開始日;Full", {{"工期開始日", "2019-02-10"}}, true, "2019/02/10"},
        InputCase{"a bad start date goes on",
                  "年度",
                  "Number",
                  "履行開始日",
                  {{"履行開始日", "未定"}, {"履行開始日", "2020-06-30"}},
                  true,
                  "2020"},
        InputCase{
            "end date Full", "作成年月", "Date", "工期終了日;Full", {{"工期終了日", "2020-03-19"}}, true, "2020/03/19"},
        InputCase{"end date without Full", "作成年月", "Date", "工期終了日", {{"工期終了日", "2020-03-19"}}, true, ""},
        InputCase{"end date without Full, a year row",
                  "完了年度",
                  "Number",
                  "履行完了日",
                  {{"履行完了日", "2020-03-19"}},
                  true,
                  "2021"},
        InputCase{"one item", "受注者名", "String", "受注者名", {{"受注者名", " 株式会社 南 "}}, true, " 株式会社 南 "},
        InputCase{"L", "業務名称1", "String", "工事名称;L;22", {{"工事名称", kLongName}}, true, kLongName.left(22)},
        InputCase{"R", "業務名称2", "String", "工事名称;R;23", {{"工事名称", kLongName}}, true, kLongName.mid(22)},
        InputCase{
            "R on 22 characters", "業務名称2", "String", "工事名称;R;23", {{"工事名称", kLongName.left(22)}}, true, ""},
        // A surrogate pair across the split is printed whole on the second row.
        InputCase{"L before a pair across the split",
                  "業務名称1",
                  "String",
                  "工事名称;L;22",
                  {{"工事名称", QString(21, QChar(0x5DE5)) + QStringLiteral("𠮷橋梁")}},
                  true,
                  QString(21, QChar(0x5DE5))},
        InputCase{"R from a pair across the split",
                  "業務名称2",
                  "String",
                  "工事名称;R;23",
                  {{"工事名称", QString(21, QChar(0x5DE5)) + QStringLiteral("𠮷橋梁")}},
                  true,
                  QStringLiteral("𠮷橋梁")},
        InputCase{"several joined trimmed",
                  "発注者名",
                  "String",
                  "発注者-大分類;発注者-中分類;発注者-小分類",
                  {{"発注者-大分類", " 国土交通省 "},
                   {"工事名称", "x"},
                   {"発注者-中分類", "関東地方整備局"},
                   {"発注者-小分類", " 東京国道事務所"}},
                  true,
                  "国土交通省関東地方整備局東京国道事務所"},
        InputCase{"several in the target's order",
                  "発注者名",
                  "String",
                  "発注者-大分類;発注者-中分類",
                  {{"発注者-中分類", "後"}, {"発注者-大分類", "前"}},
                  true,
                  "前"},
        InputCase{"groups are not items", "業務名称1", "String", "工事名称;L;22", {}, true, ""},
        InputCase{"line breaks removed", "工事番号", "String", "工事番号", {{"工事番号", "A\r\nB\nC"}}, true, "ABC"},
        InputCase{"no index: year", "年度", "Number", "工期開始日", {}, false, "2021"},
        InputCase{"no index: date", "チェック年月日", "Date", "", {}, false, "2021/06/01"},
        InputCase{"no index: check box", "発注者署名欄", "Check", "", {}, false, "1"},
        InputCase{"no index: text", "工事番号", "String", "工事番号", {}, false, ""},
        InputCase{"no target", "年度", "Number", "", {{"年度", "1999"}}, true, "2021"}));

// The values saved with the album: a filled "業務名称1" empties an empty "業務名称2" even when the index data filled
// it; another empty saved value keeps the row's value; unknown names are skipped; the first row of a name wins.
TEST(LabelSavedValues, ApplyInOrder)
{
    LabelItems items = makeItems(
        {{"業務名称1", "索引1"}, {"業務名称2", "索引2"}, {"工事番号", "123"}, {"工事番号", "第二"}, {"署名", "1"}});
    const XmlNode saved = parseElement(QStringLiteral(
        "<PrintLabelData><property komoku=\"業務名称1\" Value=\"保存1\"/><property komoku=\"業務名称2\" Value=\"\"/>"
        "<property komoku=\"工事番号\" Value=\"\"/><property komoku=\"無い行\" Value=\"x\"/>"
        "<property komoku=\"署名\" Value=\"0\"/></PrintLabelData>"));
    PrintLabelRules::ApplySavedValues(items, saved);
    EXPECT_EQ(items.rows()[0].value, QStringLiteral("保存1"));
    EXPECT_EQ(items.rows()[1].value, QString());
    EXPECT_EQ(items.rows()[2].value, QStringLiteral("123"));
    EXPECT_EQ(items.rows()[3].value, QStringLiteral("第二"));
    EXPECT_EQ(items.rows()[4].value, QStringLiteral("0"));

    // An empty "業務名称2" before any "業務名称1" value keeps the index's text.
    LabelItems other = makeItems({{"業務名称1", "索引1"}, {"業務名称2", "索引2"}});
    PrintLabelRules::ApplySavedValues(
        other,
        parseElement(QStringLiteral("<PrintLabel><property komoku=\"業務名称2\" Value=\"\"/><property "
                                    "komoku=\"業務名称1\" Value=\"\"/></PrintLabel>")));
    EXPECT_EQ(other.rows()[1].value, QStringLiteral("索引2"));
}

// "戻　る" keeps the rows as "PrintLabel" with one "property" per row, which the saved-value rules read back.
TEST(LabelSavedValues, StoredValuesRoundTrip)
{
    const LabelItems items = makeItems({{"工事番号", "A-1"}, {"署名", "0"}});
    const XmlNode node = PrintLabelRules::MakePrintLabelNode(items);
    EXPECT_EQ(node.name(), QStringLiteral("PrintLabel"));
    EXPECT_EQ(node.xml(),
              QStringLiteral("<PrintLabel><property komoku=\"工事番号\" Value=\"A-1\"/>"
                             "<property komoku=\"署名\" Value=\"0\"/></PrintLabel>"));
    EXPECT_TRUE(PrintLabelRules::SameLabelValues(node, PrintLabelRules::MakePrintLabelNode(items)));
    EXPECT_FALSE(PrintLabelRules::SameLabelValues(node, XmlNode()));
    LabelItems changed = items;
    changed.rows()[1].value = QStringLiteral("1");
    EXPECT_FALSE(PrintLabelRules::SameLabelValues(node, PrintLabelRules::MakePrintLabelNode(changed)));
}

// The CD centres: the defaults without a file; an ".en2" file gives both labels, an ".en1" file sets label 2 to 0.
TEST(LabelCentresTest, FromThePositionFiles)
{
    const testsupport::CleanState state;
    const LabelCentres none = ReadLabelCentres(QString());
    EXPECT_EQ(none.label1, QPointF(10, 7));
    EXPECT_EQ(none.label2, QPointF(10, 22));
    const QString two = state.dir() + QStringLiteral("/a.EN2");
    testsupport::writeFile(two, "9.75\r\n6.5\r\n10.25\r\n21\r\n");
    EXPECT_EQ(ReadLabelCentres(two).label1, QPointF(9.75, 6.5));
    EXPECT_EQ(ReadLabelCentres(two).label2, QPointF(10.25, 21));
    const QString one = state.dir() + QStringLiteral("/b.en1");
    testsupport::writeFile(one, "11\r\n8\r\nNo Material\r\nNo Material\r\n");
    EXPECT_EQ(ReadLabelCentres(one).label1, QPointF(11, 8));
    EXPECT_EQ(ReadLabelCentres(one).label2, QPointF(0, 0));
    EXPECT_EQ(ReadLabelCentres(state.dir() + QStringLiteral("/gone.en2")).label1, QPointF(10, 7));
}

// ---- The definitions that ship -----------------------------------------------------------------------------------

QString programDir()
{
    return testsupport::builtProgramFolder();
}

// The label definitions the works settings files name: file name -> the works file.
QList<QPair<QString, QString>> shippedDefinitions()
{
    QList<QPair<QString, QString>> out;
    for (const QString& works :
         QDir(programDir() + QStringLiteral("/Yoryo")).entryList({"YORYO_KOJI_*.xml"}, QDir::Files)) {
        out.append({MediaLabels::LabelDefinitionFileOf(programDir() + QStringLiteral("/Yoryo/") + works), works});
    }
    return out;
}

// The item names of a works file: its index items ("komoku" of Detail) once it describes them, else the items of
// its index template (the elements of Nohin below 基礎情報's siblings).
QSet<QString> indexItemsOf(const XmlNode& works)
{
    QSet<QString> out;
    const XmlNode detail = works.firstChildElement(QStringLiteral("Detail"));
    if (detail) {
        for (const XmlNode& n : detail.selectNodes(QStringLiteral(".//*[@komoku]")))
            out.insert(n.attribute(QStringLiteral("komoku")));
        return out;
    }
    for (const XmlNode& section : works.firstChildElement(QStringLiteral("Nohin")).childElements()) {
        if (section.name() == QLatin1String("基礎情報"))
            continue;
        for (const XmlNode& n : section.selectNodes(QStringLiteral(".//*")))
            out.insert(n.name());
    }
    return out;
}

// The attributes of drawing elements that name rows, and the formats.
void collectLinks(const XmlNode& elements, QStringList& rows, QStringList& formats)
{
    for (const XmlNode& n : elements.selectNodes(QStringLiteral(".//*"))) {
        for (const char* a : {"LinkData", "LinkData1", "LinkData2"}) {
            const QString v = n.attribute(QLatin1String(a));
            if (!v.isEmpty() && !(QLatin1String(a) == QLatin1String("LinkData") && v == QLatin1String("Nothing")))
                rows << v;
        }
        for (const char* a : {"Format", "Format1", "Format2"}) {
            const QString v = n.attribute(QLatin1String(a));
            if (!v.isEmpty())
                formats << v;
        }
    }
}

// Plausible long values of the rows: the lengths the definitions are laid out for.
LabelItems longValues(LabelItems items)
{
    const QHash<QString, QString> values = {
        {"年度", "2019"},
        {"工事番号", "00123456789012345678"},
        {"業務名称1", kLongName.left(22)},
        {"業務名称2", kLongName.left(22)},
        {"作成年月", "2020/12/28"},
        {"発注者名", "国土交通省関東地方整備局常陸河川国道事務所"},
        {"受注者名", "株式会社ラクナ建設工業北関東支店"},
        {"メディア番号", "1-10"},
        {"メディア総枚数", "10"},
        {"ウィルス対策ソフト名", "ViruGuard Endpoint 2020"},
        {"ウィルス定義年月日", "2020/12/27"},
        {"チェック年月日", "2020/12/28"},
        {"フォーマット形式", "ISO9660(レベル2)"},
        {"発注者署名欄", "1"},
        {"受注者署名欄", "1"},
    };
    for (LabelItem& item : items.rows()) {
        EXPECT_TRUE(values.contains(item.name)) << "no long value for " << item.name.toStdString();
        item.value = values.value(item.name);
    }
    return items;
}

// Whether everything drawn lies on the label: a CD between the hole (radius 2.1) and the edge (5.77) round the
// centre, except the circles; an MO label inside its 7 × 4.6 frame.
void expectOnLabel(const LabelOps& ops, const QString& kind, const QPointF& origin, const QString& file)
{
    auto inside = [&](const QPointF& twipsPoint) {
        const QPointF p = twipsPoint / 567.0 - origin;
        if (kind == QLatin1String("CD")) {
            const double r = std::hypot(p.x(), p.y());
            return r <= 5.77 && r >= 2.1;
        }
        return p.x() >= -3.5 && p.x() <= 3.5 && p.y() >= 0 && p.y() <= 4.6;
    };
    for (const LabelOp& op : ops) {
        QList<QPointF> corners;
        if (op.kind == LabelOp::Line)
            corners = {op.from, op.to};
        else if (op.kind == LabelOp::Text)
            corners = {op.from, op.from + QPointF(op.width, 0), op.from + QPointF(0, op.height),
                       op.from + QPointF(op.width, op.height)};
        for (const QPointF& c : corners)
            EXPECT_TRUE(inside(c)) << file.toStdString() << " " << kind.toStdString() << ": " << op.text.toStdString()
                                   << " reaches (" << c.x() / 567.0 - origin.x() << ", " << c.y() / 567.0 - origin.y()
                                   << ")";
    }
}

TEST(ShippedLabelDefinitions, LoadAndFitTheirLabels)
{
    const testsupport::CleanState state;
    platform::setProgramFolder(programDir());
    ScriptedMessageSeam seam;
    const QList<QPair<QString, QString>> definitions = shippedDefinitions();
    ASSERT_FALSE(definitions.isEmpty());
    for (const auto& [file, worksFile] : definitions) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty()) << worksFile.toStdString() << " names no label definition";
        const std::optional<LabelDefinition> definition = LabelDefinition::Load(LabelDefinition::PathOf(file));
        ASSERT_TRUE(definition.has_value());
        EXPECT_EQ(definition->layoutNames(), QStringList({kCDOneLabelLayout, kCDTwoLabelLayout, "MO(1ページ8ラベル)"}));

        // Every Target names index items of the works file.
        const QSet<QString> indexItems = indexItemsOf(LoadXML(programDir() + QStringLiteral("/Yoryo/") + worksFile));
        const LabelItems items = definition->items();
        QStringList names;
        for (const LabelItem& item : items.rows()) {
            names << item.name;
            const QStringList fields = item.target.split(QLatin1Char(';'));
            for (int i = 0; i < fields.size(); ++i) {
                const QString& f = fields[i];
                if (f.isEmpty() && fields.size() == 1)
                    continue;
                if (i == 1 && (f == "Full" || f == "L" || f == "R"))
                    continue;
                if (i == 2 && (fields[1] == "L" || fields[1] == "R")) {
                    EXPECT_GT(f.toInt(), 0) << item.target.toStdString();
                    continue;
                }
                EXPECT_TRUE(indexItems.contains(f)) << item.name.toStdString() << ": " << f.toStdString()
                                                    << " is no index item of " << worksFile.toStdString();
            }
            EXPECT_TRUE(QStringList({"String", "Number", "MultiNumber", "Date", "List", "Check"}).contains(item.kind));
        }
        // The rows the print and the saved-value rule read.
        for (const QString& row : {"業務名称1", "業務名称2", "メディア番号", "メディア総枚数"})
            EXPECT_TRUE(names.contains(row)) << row.toStdString();

        // Every link names a row, every format is known, and between them the two kinds use every element.
        QSet<QString> used;
        for (const QString& kind : {"CD", "MO"}) {
            const XmlNode elements = definition->printElements(kind);
            ASSERT_TRUE(elements) << kind.toStdString();
            QStringList rows;
            QStringList formats;
            collectLinks(elements, rows, formats);
            for (const QString& row : rows)
                EXPECT_TRUE(names.contains(row)) << kind.toStdString() << " links " << row.toStdString();
            for (const QString& format : formats)
                EXPECT_TRUE(IsSupportedLabelFormat(format)) << format.toStdString();
            for (const XmlNode& n : elements.selectNodes(QStringLiteral(".//*"))) {
                used.insert(n.name() + QLatin1Char(' ') + n.attribute(QStringLiteral("PType"))
                            + n.attribute(QStringLiteral("OType")));
                used.insert(QStringLiteral("SType ") + n.attribute(QStringLiteral("SType")));
            }
        }
        for (const char* e :
             {"Circle ", "Rect ", "Line ", "String Type1", "String Type2", "String Type3", "Object Type1",
              "Object Type2", "Object Type3", "Number ", "SType Fix", "SType DLink", "SType DLink2"})
            EXPECT_TRUE(used.contains(QString::fromUtf8(e))) << "no " << e;

        // Each layout draws without an error and stays on its label with long values.
        const LabelItems filled = longValues(items);
        for (const QString& kind : {"CD", "MO"}) {
            RecordingLabelCanvas canvas;
            const QPointF origin = kind == QLatin1String("CD") ? QPointF(10, 7) : QPointF(4.5, 1);
            EXPECT_EQ(DrawLabelLayout(canvas, definition->printElements(kind), filled, origin.x(), origin.y(),
                                      kind == QLatin1String("CD") ? 5.8 : 7, 3),
                      0);
            EXPECT_FALSE(only(canvas.own, LabelOp::Text).empty());
            expectOnLabel(canvas.own, kind, origin, file);
        }
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(" | ").toStdString();
}

} // namespace

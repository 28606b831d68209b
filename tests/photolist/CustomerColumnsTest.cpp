// The customer edition's grid rules: the work type and content cascade, the interim inspection and the state, the
// contractor side's refusal and locks, the composed title, the transmission states and the status text.
#include "../album/FakeAlbumStore.h"

#include "album/Photo.h"
#include "album/PropertyList.h"
#include "photolist/CustomerColumns.h"
#include "photolist/PhotoListColumns.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace photolist_CustomerColumnsTest {

// Columns: 3 写真タイトル, 4 鉄塔№（自）, 5 撮影箇所, 6 工種, 7 作業内容, 8 撮影位置, 9 中間検査, 10 検査結果,
// 11 伝送状態, 12 検査年月日, 13 検査者 (locked in the template), 14 備考.
class CustomerColumnsTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    PhotoListColumns columns;
    CellGridModel cells;
    CustomerColumns rules;

    void SetUp() override
    {
        PropertyList items;
        const struct {
            const char* key;
            const char* type;
            const char* select;
            bool locked;
        } defs[] = {{"写真タイトル", "Text", "", false},   {"鉄塔№（自）", "Text", "", false},
                    {"撮影箇所", "Text", "", false},       {"工種", "ComboList", "", false},
                    {"作業内容", "ComboList", "", false},  {"撮影位置", "Text", "", false},
                    {"中間検査", "Text", "", true},        {"検査結果", "ComboList", "○：合格;×：再検査;－：対象外", false},
                    {"伝送状態", "Text", "", true},        {"検査年月日", "Text", "", false},
                    {"検査者", "Text", "", true},          {"備考", "Text", "", false}};
        for (const auto& d : defs) {
            PropertyPtr p = items.Add();
            p->setKey(QString::fromUtf8(d.key));
            p->setCaption(QString::fromUtf8(d.key));
            p->setPropertyType(QString::fromUtf8(d.type));
            p->setSelectItems(QString::fromUtf8(d.select));
            p->setLocked(d.locked);
        }
        columns.Build(items);
        cells.setMaxCols(columns.LastCol());
        cells.setMaxRows(1);
        for (const PhotoListColumn& c : columns.columns())
            if (c.item->Locked())
                cells.setLocked(c.col, 1, true);
        rules.setWorkList({{"基礎", {{"掘削", "要"}, {"据付", ""}}}, {"組立", {{"地組", ""}, {"吊上", "要"}}}});
        use("12");
    }
    void use(const QString& mode)
    {
        rules.setMode(mode);
        rules.locate(columns);
    }
    void row(const QStringList& texts) { cells.setRowTexts(1, 3, texts); }
    // The steps that follow a stored change, each stored in turn as the pane does; the messages told.
    QStringList change(int col, const QString& text, QStringList* told = nullptr)
    {
        const QString before = cells.text(col, 1);
        cells.setText(col, 1, text);
        QStringList done;
        struct Item {
            CustomerColumns::Step step;
            QString before;
        };
        QList<Item> queue;
        auto ask = [&](int c, const QString& b) {
            const auto f = rules.AfterCommit(cells, c, 1, b);
            if (told && !f.refusal.isEmpty())
                *told << f.refusal;
            for (qsizetype i = f.steps.size() - 1; i >= 0; --i)
                queue.prepend({f.steps[i], cells.text(f.steps[i].col, 1)});
        };
        ask(col, before);
        while (!queue.isEmpty()) {
            const Item next = queue.takeFirst();
            cells.setText(next.step.col, 1, next.step.text);
            done << QStringLiteral("%1=%2").arg(next.step.col).arg(next.step.text);
            if (next.step.cascade)
                ask(next.step.col, next.before);
        }
        return done;
    }
};

TEST_F(CustomerColumnsTest, FindsItsColumnsAndFormatsTheRow)
{
    EXPECT_EQ(rules.WorkTypeCol(), 6);
    EXPECT_EQ(rules.InterimInspectionCol(), 9);
    EXPECT_EQ(rules.InspectionResultCol(), 10);
    row({"", "", "", "組立"});
    rules.FormatRow(cells, 1);
    EXPECT_EQ(cells.format(6, 1).comboItems, QStringList({"基礎", "組立"}));
    EXPECT_EQ(cells.format(7, 1).comboItems, QStringList({"地組", "吊上"}));
    // Mode "12": inspection date, inspector and result locked; the template's locks stay.
    for (int col : {10, 12, 13, 9})
        EXPECT_TRUE(cells.format(col, 1).locked) << col;
    EXPECT_TRUE(rules.CommitsLocked(9));
    EXPECT_TRUE(rules.CommitsLocked(11));
    EXPECT_FALSE(rules.CommitsLocked(13));
    // Mode "11": the template's locks are lifted.
    use("11");
    rules.FormatRow(cells, 1);
    for (int col : {9, 11, 12, 13})
        EXPECT_FALSE(cells.format(col, 1).locked) << col;
}

TEST_F(CustomerColumnsTest, APassedRowOfTheContractorIsLockedButForTheTitleAndTheLastColumn)
{
    row({"t", "", "", "基礎", "掘削", "", "要", "○：合格", "検査済"});
    rules.FormatRow(cells, 1);
    for (int col = 1; col <= 14; ++col)
        EXPECT_EQ(cells.format(col, 1).locked, col != 3 && col != 14) << col;
}

struct CascadeCase {
    const char* mode;
    QStringList rowTexts; // from column 3
    int col;
    const char* text;
    QStringList steps;
    const char* refusal;
};

class Cascades : public CustomerColumnsTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(Cascades, FollowTheChange)
{
    const CascadeCase& c = GetParam();
    use(c.mode);
    row(c.rowTexts);
    QStringList told;
    EXPECT_EQ(change(c.col, QString::fromUtf8(c.text), &told), c.steps);
    EXPECT_EQ(told.join(""), QString::fromUtf8(c.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cascades,
    ::testing::Values(
        // Another work type: its first content, whose mark fills the interim inspection and empties the result.
        CascadeCase{"12", {"", "", "", "基礎", "据付"}, 6, "組立", {"7=地組", "9=", "10=－：対象外", "11="}, ""},
        CascadeCase{"12", {"", "", "", "組立", "地組"}, 7, "吊上", {"9=要", "10=", "11="}, ""},
        // A content without mark leaves the result at its third item and the state empty.
        CascadeCase{"11", {"", "", "", "基礎", "掘削", "", "要", "○：合格", "未送信"}, 7, "据付",
                    {"9=", "10=－：対象外", "11="}, ""},
        // With a mark, "○：合格" gives "検査済", anything else an empty state.
        CascadeCase{"12", {"", "", "", "基礎", "掘削", "", "要", ""}, 10, "○：合格", {"11=検査済"}, ""},
        CascadeCase{"12", {"", "", "", "基礎", "掘削", "", "要", ""}, 10, "×：再検査", {"11="}, ""},
        // Without a mark the result goes back to its third item.
        CascadeCase{"11", {"", "", "", "基礎", "据付", "", "", "－：対象外"}, 10, "○：合格",
                    {"10=－：対象外", "11="}, ""},
        // Once sent, the contractor side refuses another work type or content and puts the old one back.
        CascadeCase{"12", {"", "", "", "基礎", "掘削", "", "要", "○：合格", "検査済"}, 6, "組立", {"6=基礎"},
                    "一度送信したものは変更できません。"},
        CascadeCase{"12", {"", "", "", "基礎", "掘削", "", "要", "○：合格", "送信中"}, 7, "据付", {"7=掘削"},
                    "一度送信したものは変更できません。"},
        CascadeCase{"12", {"", "", "", "基礎", "掘削", "", "要", "", "未送信"}, 6, "組立",
                    {"7=地組", "9=", "10=－：対象外", "11="}, ""},
        // Mode "11" always lets the change through.
        CascadeCase{"11", {"", "", "", "基礎", "掘削", "", "要", "○：合格", "検査済"}, 6, "組立",
                    {"7=地組", "9=", "10=－：対象外", "11="}, ""},
        // The items around the work type make the title; in mode "11" only an empty title is filled.
        CascadeCase{"12", {"old", "No.5", "", "基礎", "掘削", "脚A"}, 8, "脚B", {"3=No.5-脚B"}, ""},
        CascadeCase{"11", {"old", "No.5", "", "基礎", "掘削", "脚A"}, 4, "No.6", {}, ""},
        CascadeCase{"11", {"", "No.5", "", "基礎", "掘削", "脚A"}, 4, "No.6", {"3=No.6-脚A"}, ""}));

struct StateCase {
    const char* mode;
    const char* result;
    const char* before;
    const char* after;
};

class TransmissionStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(TransmissionStates, FollowTheModeAndTheResult)
{
    const StateCase& c = GetParam();
    testsupport::CleanState state;
    FakeAlbumStore store;
    auto photo = std::make_shared<Photo>();
    auto items = std::make_shared<PropertyList>();
    for (const char* key : {"写真ファイル名", "検査結果", "伝送状態", "伝送処理"})
        items->Add()->setKey(QString::fromUtf8(key));
    photo->setPropertyList(items);
    photo->setKey("P0000001");
    photo->setPhotoFileName("P0000001.JPG");
    items->Item("写真ファイル名")->setValue("P0000001.JPG");
    items->Item("検査結果")->setValue(QString::fromUtf8(c.result));
    items->Item("伝送状態")->setValue("未送信");
    items->Item("伝送処理")->setValue("する");

    const QString mode = QString::fromUtf8(c.mode);
    EXPECT_EQ(CustomerColumns::GetTransmissionState(*photo, false, mode, &store), QString::fromUtf8(c.before));
    EXPECT_EQ(CustomerColumns::GetTransmissionState(*photo, true, mode, &store), QString());
    const bool customer = mode == "11" || mode == "12";
    EXPECT_EQ(items->Item("伝送状態")->text(), customer ? QString::fromUtf8(c.after) : QStringLiteral("未送信"));
    EXPECT_EQ(items->Item("伝送処理")->text(), customer ? QStringLiteral("しない") : QStringLiteral("する"));
    EXPECT_EQ(store.rowLog.filter("values").size(), customer ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransmissionStates,
                         ::testing::Values(StateCase{"11", "○：合格", "未送信", "検査済"},
                                           StateCase{"11", "×：再検査", "再送信", "送信中"},
                                           StateCase{"11", "－：対象外", "送信済", ""},
                                           StateCase{"11", "", "", ""},
                                           StateCase{"12", "○：合格", "検査済", "検査済"},
                                           StateCase{"12", "－：対象外", "未送信", "送信済"},
                                           StateCase{"12", "×：再検査", "", "送信中"},
                                           StateCase{"0", "○：合格", "", ""}));

TEST(CustomerStatusText, TakesFiveCharactersOfFiveItems)
{
    testsupport::CleanState state;
    Photo photo;
    auto items = std::make_shared<PropertyList>();
    const std::pair<const char*, const char*> values[] = {{"鉄塔№（自）", "No.123456"}, {"作業内容", "掘削"},
                                                          {"撮影箇所", "東側脚部全景"}, {"撮影状態", "施工前後比較"}};
    for (const auto& [k, v] : values) {
        PropertyPtr p = items->Add();
        p->setKey(QString::fromUtf8(k));
        p->setValue(QString::fromUtf8(v));
    }
    photo.setPropertyList(items);
    // 撮影位置 is missing: its place stays empty.
    EXPECT_EQ(CustomerColumns::GetCustomerStatusText(photo), QStringLiteral("No.12 掘削 東側脚部全  施工前後比"));
}

} // namespace photolist_CustomerColumnsTest
using namespace photolist_CustomerColumnsTest;

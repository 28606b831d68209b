// The customer edition's list of unsent photos: what "表示" lists, the refusals of "送信", and the send through
// stand-in senders in the real wait window (one takes the data file, one leaves it).
#include "MailSenderFixture.h"

#include "album/Draft.h"
#include "attributes/CellGrid.h"
#include "exchange/MailSendState.h"
#include "exchange/fHalMisousin.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace exchange_UnsentMailTest {

class UnsentList : public MailSenderTest {
protected:
    QString temp;

    void SetUp() override
    {
        MailSenderTest::SetUp();
        temp = state.dir() + QStringLiteral("/temp");
        QDir().mkpath(temp);
        photos.setPhotoFolder(state.dir() + QStringLiteral("/A I.Files/Photo/"));
        auto attributes = std::make_shared<PropertyList>();
        for (const char* k : {"写真ファイル名", "写真タイトル", "撮影者", "備考", "検査結果", "伝送処理", "伝送状態",
                              "参考図ファイル名001"}) {
            PropertyPtr p = attributes->Add();
            p->setKey(QString::fromUtf8(k));
        }
        photos.setPhotoPropertyList(attributes);
        // P1 waits, P2 goes again, P3 was sent.
        add("P0000001", "未送信", "");
        add("P0000002", "再送信", "×：再検査");
        add("P0000003", "送信済", "－：対象外");
    }

    PhotoPtr add(const char* key, const char* state, const char* result)
    {
        PhotoPtr p = photos.Add();
        p->setKey(QLatin1String(key));
        p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
        const auto set = [&](const char* k, const QString& v) { p->propertyList()->Item(QString::fromUtf8(k))->setValue(v); };
        set("写真タイトル", QStringLiteral("題\t") + p->key());
        set("撮影者", QStringLiteral("髙橋"));
        set("伝送状態", QString::fromUtf8(state));
        set("検査結果", QString::fromUtf8(result));
        set("伝送処理", QStringLiteral("する"));
        return p;
    }

    std::unique_ptr<fHalMisousin> window(const QString& subject = QStringLiteral("工事A請負B"))
    {
        UnsentMail::SendContext c;
        c.photos = &photos;
        c.subject = subject;
        c.editionCode = QStringLiteral("12");
        c.filesFolder = state.dir() + QStringLiteral("/A I.Files");
        c.store = &store;
        c.mailFolder = temp;
        c.refreshList = [this] { ++refreshed; };
        return std::make_unique<fHalMisousin>(c);
    }

    QString value(const char* key, const char* attribute) const
    {
        return photos.Item(QLatin1String(key))->propertyList()->Item(QString::fromUtf8(attribute))->text();
    }
    QString leftFolder() const
    {
        return QString::fromUtf8(testsupport::readFile(record + QStringLiteral("/folder.txt"))).trimmed();
    }
};

// "表示" lists the waiting photos with their values and the hidden key; the grid's columns are as listed.
TEST_F(UnsentList, ViewListsWaitingPhotos)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("未送信メール一覧"));
    EXPECT_EQ(w->grdList->MaxCols(), 16);
    EXPECT_EQ(w->grdList->text(5, 0), QStringLiteral("鉄塔№（自）"));
    EXPECT_TRUE(w->grdList->ColHidden(16));
    EXPECT_DOUBLE_EQ(w->grdList->ColWidth(2), CellGrid::kDefaultColWidth * 1.1);
    w->cmdView_Click();
    ASSERT_EQ(w->grdList->MaxRows(), 2);
    EXPECT_EQ(w->grdList->text(16, 1), QStringLiteral("P0000001"));
    EXPECT_EQ(w->grdList->text(16, 2), QStringLiteral("P0000002"));
    EXPECT_EQ(w->grdList->text(4, 1), QStringLiteral("髙橋"));
    EXPECT_EQ(w->grdList->text(1, 1), QString());
    w->cmdSelAll_Click(0);
    EXPECT_EQ(w->grdList->text(1, 2), QStringLiteral("1"));
    w->cmdSelAll_Click(1);
    EXPECT_EQ(w->grdList->text(1, 2), QStringLiteral("0"));
}

struct RefusalCase {
    const char* name;
    bool subject;
    bool view;
    bool choose;
    const char* message;
    const char* title;
    int icon;
};

class UnsentRefusal : public UnsentList, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UnsentRefusal, NothingIsSent)
{
    const RefusalCase& c = GetParam();
    sender(true);
    auto w = window(c.subject ? QStringLiteral("工事A請負B") : QString());
    if (c.view)
        w->cmdView_Click();
    if (c.choose)
        w->cmdSelAll_Click(0);
    w->cmdSend_Click();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, QString::fromUtf8(c.message));
    if (*c.title)
        EXPECT_EQ(seam.messages().first().title, QString::fromUtf8(c.title));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, c.icon);
    EXPECT_FALSE(QFileInfo::exists(record + QStringLiteral("/args.txt")));
    EXPECT_NE(w->result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, UnsentRefusal,
    ::testing::Values(
        RefusalCase{"NoSubject", false, true, true,
                    "アルバム情報の工事件名及び請負者名が登録されていません。\r\n登録後再度メール送信して下さい。", "",
                    MB::Exclamation},
        RefusalCase{"NothingChosen", true, true, false, "送信する写真が選ばれていません", "メール選択確認",
                    MB::Information},
        RefusalCase{"BeforeView", true, false, false, "送信する写真が選ばれていません", "メール選択確認",
                    MB::Information}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A drawing the album does not have stops the send; no data file stays.
TEST_F(UnsentList, MissingDrawingLeavesNoDataFile)
{
    sender(true);
    photos.Item(QStringLiteral("P0000001"))->propertyList()->Item(QStringLiteral("参考図ファイル名001"))->setValue(
        QStringLiteral("D0000009.JPG"));
    auto w = window();
    w->cmdView_Click();
    w->cmdSelAll_Click(0);
    w->cmdSend_Click();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("参考図ファイルが存在しません。D0000009.JPG")});
    EXPECT_FALSE(QFileInfo::exists(record + QStringLiteral("/args.txt")));
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A sender that takes the file: the states move on, the rows are written, the list is redrawn. The values go
// into the file with TAB turned into a blank.
TEST_F(UnsentList, SentPhotosMoveOn)
{
    sender(true);
    auto w = window();
    w->cmdView_Click();
    w->cmdSelAll_Click(0);
    w->cmdSend_Click();
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(value("P0000001", "伝送状態"), QStringLiteral("送信中"));
    EXPECT_EQ(value("P0000002", "伝送状態"), QStringLiteral("送信中"));
    EXPECT_EQ(value("P0000001", "伝送処理"), QStringLiteral("しない"));
    EXPECT_EQ(value("P0000003", "伝送処理"), QStringLiteral("する"));
    EXPECT_EQ(store.rowLog, (QStringList{"values P0000001", "values P0000002"}));
    EXPECT_EQ(refreshed, 1);
    const QStringList lines = platform::fromCp932(testsupport::readFile(record + QStringLiteral("/data.dat")))
                                  .split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("件名：工事A請負B"));
    EXPECT_TRUE(lines.contains(QStringLiteral("写真タイトル\t題 P0000001")));
    // Under "12" an empty inspection result is sent with an empty state; a retest too.
    EXPECT_TRUE(lines.contains(QStringLiteral("伝送状態\t")));
    EXPECT_FALSE(lines.contains(QStringLiteral("伝送状態\t再送信")));
}

// A sender that leaves the file: nothing changes and the file stays where the sender was given it.
TEST_F(UnsentList, UnsentFileStays)
{
    sender(false);
    auto w = window();
    w->cmdView_Click();
    w->grdList->setText(1, 2, QStringLiteral("1"));
    w->cmdSend_Click();
    EXPECT_EQ(value("P0000002", "伝送状態"), QStringLiteral("再送信"));
    EXPECT_TRUE(store.rowLog.isEmpty());
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(leftFolder() + QStringLiteral("/PostwickData.dat")));
    QDir(leftFolder()).removeRecursively();
}

// The send state of this list: under "12" an empty result is sent empty and becomes "送信中", no longer to send.
TEST_F(UnsentList, GetSendStateOfTwelve)
{
    Photo& photo = *photos.Item(QStringLiteral("P0000001"));
    EXPECT_EQ(UnsentMail::GetSendState(photo, false, QStringLiteral("12"), &store), QString());
    EXPECT_TRUE(store.rowLog.isEmpty());
    EXPECT_EQ(UnsentMail::GetSendState(photo, true, QStringLiteral("12"), &store), QString());
    EXPECT_EQ(value("P0000001", "伝送状態"), QStringLiteral("送信中"));
    EXPECT_EQ(value("P0000001", "伝送処理"), QStringLiteral("しない"));
    EXPECT_EQ(store.rowLog, QStringList{"values P0000001"});
}

} // namespace exchange_UnsentMailTest
using namespace exchange_UnsentMailTest;

// The photo list's mail through the shared send: the customer edition's refusals, the data file as the sender gets
// it, the states after a send, a sender that leaves the file, and the standard edition's attributes.
#include "../album/FakeAlbumStore.h"
#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"

#include "album/PhotoList.h"
#include "common/MessageSeam.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailSendState.h"
#include "exchange/PhotoMail.h"
#include "platform/OutsidePrograms.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include "FullMedium.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace exchange_PhotoMailTest {

class PhotoListMail : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    PhotoList photos{&store};
    QList<PhotoPtr> shown;
    QByteArray sent;       // the data file as the sender read it
    bool takesFile = true; // the sender removes the file (the mail went)
    int sends = 0;
    QString mailFolder; // where the data file's private folder is made ("" the test's folder)
    int refreshed = 0;

    void SetUp() override
    {
        photos.setPhotoFolder(state.dir() + "/A.Files/Photo/");
        photos.setDraftFolder(state.dir() + "/A.Files/Draft/");
        QDir().mkpath(state.dir() + "/A.Files/Photo");
        auto attributes = std::make_shared<PropertyList>();
        for (const char* k : {"写真ファイル名", "写真タイトル", "伝送処理", "伝送状態", "検査結果", "備考"}) {
            PropertyPtr p = attributes->Add();
            p->setKey(QString::fromUtf8(k));
            p->setVisible(QByteArray(k) != "伝送処理");
            p->setLocked(QByteArray(k) == "写真ファイル名");
            p->setEssential(QByteArray(k) == "写真タイトル" || QByteArray(k) == "伝送処理");
        }
        photos.setPhotoPropertyList(attributes);
    }

    PhotoPtr photo(const char* toDo, const char* result, const char* sendState = "", bool file = true)
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(photos.count(), 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        const std::pair<const char*, QString> values[] = {{"写真ファイル名", p->PhotoFileName()},
                                                          {"写真タイトル", "題" + p->key()},
                                                          {"伝送処理", QString::fromUtf8(toDo)},
                                                          {"伝送状態", QString::fromUtf8(sendState)},
                                                          {"検査結果", QString::fromUtf8(result)},
                                                          {"備考", "メモ"}};
        for (const auto& [k, v] : values)
            p->propertyList()->Item(QString::fromUtf8(k))->setValue(v);
        if (file)
            testsupport::writeFile(p->PhotoFullPath(), fixtures::encode(fixtures::twoColourImage(8, 6), "JPEG"));
        shown << p;
        return p;
    }

    PhotoMailOutcome send(const QString& edition, const QString& subject = "件名A", bool standIn = true)
    {
        PhotoMailContext c;
        c.photos = &photos;
        c.editionCode = edition;
        c.subject = [subject] { return subject; };
        c.filesFolder = state.dir() + "/A.Files";
        c.store = &store;
        c.refreshList = [this] { ++refreshed; };
        c.mailFolder = mailFolder.isEmpty() ? state.dir() : mailFolder;
        c.routine = "Command_SendMail";
        c.checkPhotoFiles = true;
        if (standIn)
            c.send = [this](MailDataFile& file, const QString&) {
                ++sends;
                sent = testsupport::readFile(file.path());
                if (takesFile)
                    QFile::remove(file.path());
                return true;
            };
        return SendPhotoMail(c, shown, MailSendState::PhotoListTable());
    }
    static QString value(const PhotoPtr& p, const char* key)
    {
        return p->propertyList()->Item(QString::fromUtf8(key))->text();
    }

    // The send of `edition` is refused with a message naming the file of `p` and `reason`, before the data file is
    // written or the sender run.
    void expectRefusedNaming(const char* edition, const PhotoPtr& p, const QString& reason)
    {
        EXPECT_EQ(send(QString::fromLatin1(edition)), PhotoMailOutcome::Refused);
        EXPECT_EQ(seam.texts(),
                  QStringList{QStringLiteral("送信できないファイルがあります。") + reason + QStringLiteral("\r\n")
                              + QDir::toNativeSeparators(p->PhotoFullPath())});
        EXPECT_EQ(sends, 0);
        EXPECT_EQ(QDir(state.dir()).entryList({"pictorum-mail-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
};

// Without the sender installed the send says so once, before anything is chosen or written: no data file, no
// private folder, no state changed; and never in the system call's words.
TEST_F(PhotoListMail, AMissingSenderIsSaidBeforeAnythingIsWritten)
{
    platform::setOutsideProgramFolder(state.dir() + "/programs");
    const PhotoPtr p = photo("送信", "", "");
    for (const char* edition : {"1", "0"}) {
        seam.clear();
        EXPECT_EQ(send(QString::fromLatin1(edition), "件名A", false), PhotoMailOutcome::Refused);
        EXPECT_EQ(seam.texts(), QStringList{"Postwick が存在しません。"});
    }
    platform::setOutsideProgramFolder(QString());
    EXPECT_EQ(QDir(state.dir()).entryList({"pictorum-mail-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(value(p, "伝送状態"), QString());
    EXPECT_EQ(refreshed, 0);
}

TEST_F(PhotoListMail, TheCustomerEditionNeedsTheSubjectAndRefusesAnInspectedPhoto)
{
    photo("する", "○：合格");
    EXPECT_EQ(send("11", ""), PhotoMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), QStringList({"アルバム情報の工事件名及び請負者名が登録されていません。\r"
                                         "登録後再度メール送信して下さい。"}));
    seam.clear();
    photo("する", "○：合格", "検査済");
    EXPECT_EQ(send("11"), PhotoMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), QStringList({"検査済みの写真を送信しようとしています - [題P0000002]"}));
    seam.clear();
    shown.removeLast();
    photo("する", "○：合格", "", false); // its file is missing
    EXPECT_EQ(send("11"), PhotoMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), QStringList({"写真ファイルが存在しないデータがあります。"}));
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(store.rowLog.filter("values").size(), 0);
}

// A send with no photo to go says so, and nothing is written or run: in the customer edition no photo marked
// "する", in the others no photo at all.
TEST_F(PhotoListMail, ASendWithNoPhotoToGoSaysSo)
{
    const QStringList said = {"送信する写真が選ばれていません"};
    photo("しない", "×：再検査");
    EXPECT_EQ(send("12"), PhotoMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), said);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, "メール選択確認");
    seam.clear();
    shown.clear();
    EXPECT_EQ(send("0"), PhotoMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), said);
    EXPECT_EQ(sends, 0);
    EXPECT_TRUE(QDir(state.dir()).entryList({"pictorum-mail-*"}, QDir::Dirs).isEmpty());
}

TEST_F(PhotoListMail, ARecheckGoesOutAsResentAndIsStoredAsSending)
{
    const PhotoPtr a = photo("する", "×：再検査", "未送信");
    const PhotoPtr b = photo("しない", "○：合格", "未送信");
    ASSERT_EQ(send("11"), PhotoMailOutcome::Sent);
    const QString path = QDir::toNativeSeparators(a->PhotoFullPath());
    EXPECT_EQ(sent, platform::toCp932("件名：件名A\r\n/* NEXT DATA */\r\nPhotoFullPath\t" + path
                                      + "\r\n写真ファイル名\tP0000001.JPG\r\n写真タイトル\t題P0000001\r\n"
                                        "伝送処理\tする\r\n伝送状態\t再送信\r\n検査結果\t×：再検査\r\n備考\tメモ\r\n"));
    EXPECT_EQ(value(a, "伝送状態"), "送信中");
    EXPECT_EQ(value(a, "伝送処理"), "しない");
    EXPECT_EQ(value(b, "伝送状態"), "未送信");
    EXPECT_EQ(store.rowLog.filter("values").size(), 1);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(PhotoListMail, ASenderThatLeavesTheFileChangesNothing)
{
    const PhotoPtr a = photo("する", "○：合格", "未送信");
    takesFile = false;
    EXPECT_EQ(send("12"), PhotoMailOutcome::NotSent);
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(sent.contains(platform::toCp932("伝送状態\t検査済")));
    EXPECT_EQ(value(a, "伝送状態"), "未送信");
    EXPECT_EQ(value(a, "伝送処理"), "する");
    EXPECT_EQ(store.rowLog.filter("values").size(), 0);
    EXPECT_EQ(refreshed, 0);
}

// A temporary folder with no room left for the data file's private folder: the send says so once in the program's
// words naming that folder, the routine after it, hands nothing to the sender and changes no photo.
TEST_F(PhotoListMail, ATemporaryFolderWithoutRoomIsNamedAndNothingIsSent)
{
    const PhotoPtr a = photo("する", "○：合格", "未送信");
    const testsupport::FolderWithoutRoom full(state.dir() + "/一時");
    if (!full.refused().empty())
        GTEST_SKIP() << full.refused();
    mailFolder = full.folder();
    EXPECT_EQ(send("12"), PhotoMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), QStringList{full.folder() + " : " + platform::kTemporaryFolderFullText + " Command_SendMail"});
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(value(a, "伝送状態"), "未送信");
    EXPECT_EQ(store.rowLog.filter("values").size(), 0);
}

TEST_F(PhotoListMail, OtherEditionsSendVisibleEssentialOrLockedItemsOnly)
{
    const PhotoPtr a = photo("しない", "○：合格", "", false); // no file test, no subject, no marks
    ASSERT_EQ(send("0", ""), PhotoMailOutcome::Sent);
    EXPECT_EQ(sent, platform::toCp932("/* NEXT DATA */\r\nPhotoFullPath\t" + QDir::toNativeSeparators(a->PhotoFullPath())
                                      + "\r\n写真ファイル名\tP0000001.JPG\r\n写真タイトル\t題P0000001\r\n"));
    EXPECT_EQ(value(a, "伝送処理"), "しない");
    EXPECT_TRUE(seam.messages().isEmpty());
}

class PhotoMailUnusableFile : public PhotoListMail,
                              public ::testing::WithParamInterface<std::tuple<const char*, fixtures::AtName>> {};

// What stands at a photo's name in place of a whole picture (a FIFO nobody writes into, a device, a folder, a link
// out of the album, a picture of each type cut short), in the customer edition and the others: the send is refused
// with a message naming the file and the reason, before the data file is written or the sender run.
TEST_P(PhotoMailUnusableFile, IsRefusedNamingIt)
{
    const auto& [edition, at] = GetParam();
    photo("する", "");
    const PhotoPtr p = photo("する", "");
    ASSERT_TRUE(fixtures::putAtName(p->PhotoFullPath(), at));
    expectRefusedNaming(edition, p, fixtures::reasonAtName(at));
}

INSTANTIATE_TEST_SUITE_P(EditionsAndNames, PhotoMailUnusableFile,
                         ::testing::Combine(::testing::Values("11", "0"), ::testing::ValuesIn(fixtures::kEveryAtName)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)[0] == '1' ? "Customer" : "Standard")
                                 + fixtures::nameOf(std::get<1>(info.param));
                         });

class PhotoMailInsideDamage : public PhotoListMail,
                              public ::testing::WithParamInterface<std::tuple<const char*, fixtures::Inside>> {};

// A photo damaged where its ends do not show it (a read that fails halfway, a marker that belongs nowhere or a
// second start of image in its scan), or where only its decoder meets it (a scan ending early, a zeroed page, a
// changed byte of an arithmetic-coded scan, 64 KB cut out of the scan, a frame claiming more than its scan holds), in
// the customer edition and the others: the send is refused with a message naming the file and the reason, before the
// data file is written or the sender run.
TEST_P(PhotoMailInsideDamage, IsRefusedNamingIt)
{
    const auto& [edition, what] = GetParam();
    photo("する", "");
    const PhotoPtr p = photo("する", "");
    const fixtures::InsideDamage damage(p->PhotoFullPath(), what);
    expectRefusedNaming(edition, p, fixtures::reasonOf(what));
}

INSTANTIATE_TEST_SUITE_P(EditionsAndDamage, PhotoMailInsideDamage,
                         ::testing::Combine(::testing::Values("11", "0"),
                                            ::testing::ValuesIn(fixtures::kEveryInsideDecoded)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)[0] == '1' ? "Customer" : "Standard")
                                 + fixtures::nameOf(std::get<1>(info.param));
                         });

} // namespace exchange_PhotoMailTest
using namespace exchange_PhotoMailTest;

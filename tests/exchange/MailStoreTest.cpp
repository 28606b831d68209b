// The mail store: dates as shown, the loader, a mail's photos from its listing and what a save removes.
#include "exchange/MailStore.h"
#include "album/Album.h"
#include "album/PhotoList.h"
#include "album/RecMail.h"
#include "album/RecMailList.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace exchange_MailStoreTest {

// A stored mail: its folder with "uid.txt", a listing of `photos` and those of them given in `files`.
void storeMail(const QString& store, const QString& uid, const QStringList& photos, const QStringList& files,
               const QString& info = QString())
{
    const QString folder = store + QLatin1Char('/') + uid;
    QDir().mkpath(folder);
    testsupport::writeCp932(folder + QStringLiteral("/uid.txt"), uid + QStringLiteral("\r\n"));
    QList<testsupport::ListingPhoto> listed;
    for (const QString& photo : photos)
        listed.append({{QStringLiteral("写真ファイル名"), photo}, {QStringLiteral("写真タイトル"), QStringLiteral("題") + photo}});
    testsupport::writeCp932(folder + QStringLiteral("/photo.html"), testsupport::albumListing(listed));
    for (const QString& file : files)
        testsupport::writeFile(folder + QLatin1Char('/') + file, "jpeg");
    if (!info.isEmpty())
        testsupport::writeCp932(folder + QStringLiteral("/mailinfo.txt"), info);
}

class MailStoreTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString store;
    void SetUp() override { store = MailStore::Folder(state.dir() + QStringLiteral("/data")); }
};

TEST(MailDates, RfcDatesBecomeSortableLocalTimes)
{
    const QDateTime time(QDate(2026, 12, 14), QTime(10, 5, 30), QTimeZone(9 * 3600));
    EXPECT_EQ(MailStore::ShowDate(QStringLiteral("Mon, 14 Dec 2026 10:05:30 +0900")),
              time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(MailStore::ShowDate(QStringLiteral("きのう")), QStringLiteral("きのう"));
}

// The loader lists every uid folder once, with what "mailinfo.txt" says or the folder's time without it.
TEST_F(MailStoreTest, LoaderListsStoredMails)
{
    storeMail(store, QStringLiteral("u1"), {}, {},
              QStringLiteral("From,a@example.jp\r\nDate,Mon, 14 Dec 2026 10:05:30 +0900\r\nSubject,髙橋①の写真\r\n"));
    storeMail(store, QStringLiteral("u2"), {}, {});
    QDir().mkpath(store + QStringLiteral("/.not a uid"));
    RecMailList list(store);
    MailStore::LoadRecMailList(list);
    MailStore::LoadRecMailList(list);
    ASSERT_EQ(list.count(), 2);
    const RecMail* first = list.Item(QStringLiteral("u1"));
    EXPECT_EQ(first->FromName(), QStringLiteral("a@example.jp"));
    EXPECT_EQ(first->Subject(), QStringLiteral("髙橋①の写真"));
    EXPECT_EQ(first->DateValue(), MailStore::ShowDate(QStringLiteral("Mon, 14 Dec 2026 10:05:30 +0900")));
    const RecMail* second = list.Item(QStringLiteral("u2"));
    EXPECT_TRUE(second->FromName().isEmpty());
    EXPECT_EQ(second->DateValue(),
              QFileInfo(store + QStringLiteral("/u2")).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_TRUE(second->Loading());
}

// LoadPhoto keys the photos by file name and flags those whose file came with the mail.
TEST_F(MailStoreTest, LoadPhotoFlagsTheFilesThere)
{
    storeMail(store, QStringLiteral("u1"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, {QStringLiteral("a.jpg")});
    RecMailList list(store);
    MailStore::LoadRecMailList(list);
    RecMail* mail = list.Item(QStringLiteral("u1"));
    ASSERT_TRUE(MailStore::LoadPhoto(*mail));
    ASSERT_NE(mail->listing(), nullptr);
    EXPECT_EQ(mail->PhotoOfKey(QStringLiteral("a")), 0);
    EXPECT_EQ(mail->PhotoOfKey(QStringLiteral("b")), 1);
    EXPECT_TRUE(mail->ExistPhotoFile(QStringLiteral("a.jpg")));
    EXPECT_FALSE(mail->ExistPhotoFile(QStringLiteral("b.jpg")));
}

// After a save: taken files and unlisted mails leave the store; the rest stays.
TEST_F(MailStoreTest, RemoveTakenMailPhotos)
{
    storeMail(store, QStringLiteral("u1"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")},
              {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    storeMail(store, QStringLiteral("u2"), {QStringLiteral("c.jpg")}, {QStringLiteral("c.jpg")});
    storeMail(store, QStringLiteral("u3"), {QStringLiteral("d.jpg")}, {QStringLiteral("d.jpg")});
    RecMailList list(store);
    MailStore::LoadRecMailList(list);
    RecMail* first = list.Item(QStringLiteral("u1"));
    ASSERT_TRUE(MailStore::LoadPhoto(*first));
    first->setExistPhotoFile(QStringLiteral("a.jpg"), false); // taken
    list.Item(QStringLiteral("u2"))->setLoading(false);
    EXPECT_TRUE(MailStore::RemoveTakenMailPhotos(list));
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("/u1/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(store + QStringLiteral("/u1/b.jpg")));
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("/u2")));
    EXPECT_TRUE(QFileInfo::exists(store + QStringLiteral("/u3/d.jpg"))); // never loaded: nothing known as taken
    EXPECT_EQ(list.count(), 2);
}

} // namespace exchange_MailStoreTest
using namespace exchange_MailStoreTest;

// The mail store and its two classes: photo flags, removals that stay inside the store, the names a mail may
// carry, the loader and what a save removes.
#include "album/Album.h"
#include "album/PhotoList.h"
#include "common/MessageSeam.h"
#include "exchange/MailStore.h"
#include "exchange/RecMail.h"
#include "exchange/RecMailList.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A stored mail: its folder with "uid.txt", a listing of `photos` and those of them given in `files`.
void storeMail(const QString& store, const QString& uid, const QStringList& photos, const QStringList& files,
               const QString& info = QString())
{
    const QString folder = store + QLatin1Char('/') + uid;
    QDir().mkpath(folder);
    testsupport::writeCp932(folder + QStringLiteral("/uid.txt"), uid + QStringLiteral("\r\n"));
    QString page = QStringLiteral("<HTML>\r\n<TITLE>Orvane</TITLE>\r\n");
    for (const QString& photo : photos)
        page += QStringLiteral("<P>\r\n<IMG SRC=\"%1\">\r\n写真ファイル名\r\n%1\r\n写真タイトル\r\n題%1\r\n</P>\r\n").arg(photo);
    testsupport::writeCp932(folder + QStringLiteral("/photo.html"), page);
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

TEST_F(MailStoreTest, PhotoFlags)
{
    RecMail mail(store);
    EXPECT_FALSE(mail.ExistPhotoFile(QStringLiteral("a.jpg")));
    EXPECT_FALSE(mail.CheckPhotoFile());
    mail.setExistPhotoFile(QStringLiteral("a.jpg"), true);
    mail.setExistPhotoFile(QStringLiteral("b.jpg"), false);
    mail.setExistPhotoFile(QStringLiteral("a.jpg"), true);
    EXPECT_EQ(mail.photoFileNames(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(mail.CheckPhotoFile());
    mail.setExistPhotoFile(QStringLiteral("a.jpg"), false);
    EXPECT_FALSE(mail.CheckPhotoFile());
    EXPECT_TRUE(mail.Loading());
    EXPECT_EQ(mail.album(), nullptr);
}

TEST_F(MailStoreTest, RemovalsOfVanishedFilesAndFolders)
{
    storeMail(store, QStringLiteral("u1"), {QStringLiteral("a.jpg")}, {});
    RecMailList list(store);
    RecMail* mail = list.Add();
    mail->setKey(QStringLiteral("u1"));
    EXPECT_EQ(mail->PhotoDir(), store + QStringLiteral("/u1/"));
    mail->setExistPhotoFile(QStringLiteral("a.jpg"), true);
    EXPECT_TRUE(mail->Remove(QStringLiteral("a.jpg")));
    EXPECT_FALSE(mail->ExistPhotoFile(QStringLiteral("a.jpg")));
    // Names that would leave the mail's folder are refused and the flag stays.
    mail->setExistPhotoFile(QStringLiteral("../u1/uid.txt"), true);
    EXPECT_FALSE(mail->Remove(QStringLiteral("../u1/uid.txt")));
    EXPECT_TRUE(mail->ExistPhotoFile(QStringLiteral("../u1/uid.txt")));

    QDir(store + QStringLiteral("/u1")).removeRecursively();
    EXPECT_TRUE(list.Remove(QStringLiteral("u1")));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.Remove(QStringLiteral("none")));
}

struct NameCase {
    const char* text;
    bool uid;
    bool photo;
};

class MailNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(MailNames, UidsAndBarePhotoNames)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(MailStore::IsUid(QString::fromUtf8(c.text)), c.uid);
    EXPECT_EQ(MailStore::IsBarePhotoName(QString::fromUtf8(c.text)), c.photo);
}

INSTANTIATE_TEST_SUITE_P(Names, MailNames,
                         ::testing::Values(NameCase{"abc.JPG", true, true}, NameCase{"1tbs+x=@-_", true, false},
                                           NameCase{".hidden", false, false}, NameCase{"", false, false},
                                           NameCase{"a/b.jpg", false, false}, NameCase{"a\\b.jpg", false, false},
                                           NameCase{"..jpg", false, false}, NameCase{"c:x.jpg", false, false},
                                           NameCase{"写真.jpeg", false, true}, NameCase{"a.tooolong", true, false},
                                           NameCase{"x.j pg", false, false}));

TEST(MailNamesLength, UidOfSeventyAtMost)
{
    EXPECT_TRUE(MailStore::IsUid(QString(70, QLatin1Char('a'))));
    EXPECT_FALSE(MailStore::IsUid(QString(71, QLatin1Char('a'))));
}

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
    ASSERT_NE(mail->album(), nullptr);
    EXPECT_NE(mail->album()->photoList()->Item(QStringLiteral("a")), nullptr);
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

// A folder name in the list that leads out of the store through a link is not deleted through it.
TEST_F(MailStoreTest, LinkInPlaceOfAMailFolderIsNotFollowed)
{
    const QString outside = state.dir() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    testsupport::writeFile(outside + QStringLiteral("/keep.jpg"), "x");
    QDir().mkpath(store);
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/u9")));
    RecMailList list(store);
    RecMail* mail = list.Add();
    mail->setKey(QStringLiteral("u9"));
    EXPECT_FALSE(mail->Remove(QStringLiteral("keep.jpg")));
    list.Remove(QStringLiteral("u9"));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.jpg")));
}

} // namespace

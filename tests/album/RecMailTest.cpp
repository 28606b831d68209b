// A received mail and the list of them: photo flags, removals that stay inside the mail store, the uids a mail
// folder may be named by.
#include "album/RecMail.h"
#include "album/ImportSource.h"
#include "album/RecMailList.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace album_RecMailTest {

// The store is data/Maildata inside the test's own directory; SetUp sets it before each test body
// builds a RecMail or RecMailList on it.
class RecMailTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    QString store;
    void SetUp() override { store = state.dir() + QStringLiteral("/data/Maildata"); }
};

// Flags are kept per name in the order first set: a.jpg set twice and b.jpg once give the list
// a.jpg, b.jpg, and a name set false stays listed.
TEST_F(RecMailTest, PhotoFlags)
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
    // A mail made on its own, not through a RecMailList, reports Loading as true and has no
    // listing.
    EXPECT_TRUE(mail.Loading());
    EXPECT_EQ(mail.listing(), nullptr);
}

TEST_F(RecMailTest, RemovalsOfVanishedFilesAndFolders)
{
    QDir().mkpath(store + QStringLiteral("/u1"));
    testsupport::writeFile(store + QStringLiteral("/u1/uid.txt"), "u1\r\n");
    RecMailList list(store);
    RecMail* mail = list.Add();
    mail->setKey(QStringLiteral("u1"));
    // PhotoDir is the store, the key and a closing slash.
    EXPECT_EQ(mail->PhotoDir(), store + QStringLiteral("/u1/"));
    mail->setExistPhotoFile(QStringLiteral("a.jpg"), true);
    // Removing a.jpg succeeds and clears its flag, although only uid.txt was ever written in u1.
    EXPECT_TRUE(mail->Remove(QStringLiteral("a.jpg")));
    EXPECT_FALSE(mail->ExistPhotoFile(QStringLiteral("a.jpg")));
    // Names that would leave the mail's folder are refused and the flag stays.
    mail->setExistPhotoFile(QStringLiteral("../u1/uid.txt"), true);
    EXPECT_FALSE(mail->Remove(QStringLiteral("../u1/uid.txt")));
    EXPECT_TRUE(mail->ExistPhotoFile(QStringLiteral("../u1/uid.txt")));
    EXPECT_TRUE(QFileInfo::exists(store + QStringLiteral("/u1/uid.txt")));

    // With the folder already gone from disk, the list's Remove still succeeds and drops the mail;
    // a key the list does not hold also gives true.
    QDir(store + QStringLiteral("/u1")).removeRecursively();
    EXPECT_TRUE(list.Remove(QStringLiteral("u1")));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.Remove(QStringLiteral("none")));
}

// A folder name in the list that leads out of the store through a link is not deleted through it.
TEST_F(RecMailTest, LinkInPlaceOfAMailFolderIsNotFollowed)
{
    const QString outside = state.dir() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    testsupport::writeFile(outside + QStringLiteral("/keep.jpg"), "x");
    QDir().mkpath(store);
    // A symbolic link named u9 inside the store points at the outside folder; the test stops here
    // if the link cannot be made.
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/u9")));
    RecMailList list(store);
    RecMail* mail = list.Add();
    mail->setKey(QStringLiteral("u9"));
    // Remove of a name reached only through the link returns false; the list's Remove result is
    // not checked, only that keep.jpg survives both.
    EXPECT_FALSE(mail->Remove(QStringLiteral("keep.jpg")));
    list.Remove(QStringLiteral("u9"));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.jpg")));
}

// One name checked by two rules: uid is what RecMail::IsUid must answer, photo what
// ImportSource::IsSafeFileName must answer.
struct NameCase {
    const char* text;
    bool uid;
    bool photo;
};

class MailNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(MailNames, UidsAndBarePhotoNames)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(RecMail::IsUid(QString::fromUtf8(c.text)), c.uid);
    EXPECT_EQ(ImportSource::IsSafeFileName(QString::fromUtf8(c.text)), c.photo);
}

INSTANTIATE_TEST_SUITE_P(Names, MailNames,
                         ::testing::Values(NameCase{"abc.JPG", true, true}, NameCase{"1tbs+x=@-_", true, false},
                                           NameCase{".hidden", false, false}, NameCase{"", false, false},
                                           NameCase{"a/b.jpg", false, false}, NameCase{"a\\b.jpg", false, false},
                                           NameCase{"..jpg", false, false}, NameCase{"c:x.jpg", false, false},
                                           NameCase{"写真.jpeg", false, true}, NameCase{"a.tooolong", true, false},
                                           NameCase{"x.j pg", false, false},
                                           // A final line break or another control character, byte for byte.
                                           NameCase{"abc.jpg\n", false, false}, NameCase{"abc\n.jpg", false, false},
                                           NameCase{"abc.jpg\r", false, false}, NameCase{"a\tb.jpg", false, false},
                                           NameCase{"ab\x7f.jpg", false, false}));

TEST(MailNamesLength, UidOfSeventyAtMost)
{
    // 70 characters is the longest uid accepted; 71 is refused.
    EXPECT_TRUE(RecMail::IsUid(QString(70, QLatin1Char('a'))));
    EXPECT_FALSE(RecMail::IsUid(QString(71, QLatin1Char('a'))));
}

} // namespace album_RecMailTest
using namespace album_RecMailTest;

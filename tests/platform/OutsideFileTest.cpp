// The gate every file read from outside passes: a regular file within the reader's limit is read whole; a device,
// a FIFO, a folder and a file over the limit are refused at once with their reason, and so is a link where the
// reader asks for none.
#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::OutsideFileRefusal;

TEST(OutsideFile, ARegularFileIsReadWholeUpToItsLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    testsupport::writeFile(path, "12345678");
    OutsideFileRefusal why = OutsideFileRefusal::Unreadable;
    EXPECT_EQ(platform::readOutsideFile(path, &why, {8}), QByteArray("12345678"));
    EXPECT_EQ(why, OutsideFileRefusal::None);
    EXPECT_FALSE(platform::readOutsideFile(path, &why, {7}));
    EXPECT_EQ(why, OutsideFileRefusal::TooLarge);
    testsupport::writeFile(dir.filePath("empty.txt"), QByteArray());
    EXPECT_EQ(platform::readOutsideFile(dir.filePath("empty.txt"), &why), QByteArray());
    EXPECT_FALSE(platform::readOutsideFile(dir.filePath("none.txt"), &why));
    EXPECT_EQ(why, OutsideFileRefusal::Missing);
    EXPECT_FALSE(platform::readOutsideFile(QString(), &why));
    EXPECT_EQ(why, OutsideFileRefusal::Missing);
}

// A file is read into a buffer of the size it states (a small settings file takes no more); one that states no size,
// as a /proc file, is read in growing pieces up to the reader's limit.
TEST(OutsideFile, AReadTakesTheSizeTheFileStates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    testsupport::writeFile(path, QByteArray(30, 'x'));
    const std::optional<QByteArray> small = platform::readOutsideFile(path);
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, QByteArray(30, 'x'));
    EXPECT_LT(small->capacity(), 4096);

    OutsideFileRefusal why = OutsideFileRefusal::Unreadable;
    const std::optional<QByteArray> unsized = platform::readOutsideFile(QStringLiteral("/proc/self/status"), &why);
    ASSERT_TRUE(unsized);
    EXPECT_EQ(why, OutsideFileRefusal::None);
    EXPECT_TRUE(unsized->startsWith("Name:"));
    EXPECT_TRUE(unsized->contains("VmRSS"));
    EXPECT_FALSE(platform::readOutsideFile(QStringLiteral("/proc/self/status"), &why, {16}));
    EXPECT_EQ(why, OutsideFileRefusal::TooLarge);
}

// A link is followed to a regular file unless the reader writes the file back.
TEST(OutsideFile, ALinkIsRefusedWhereTheReaderAsksForNone)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath("target.txt"), "x");
    ASSERT_TRUE(QFile::link(dir.filePath("target.txt"), dir.filePath("link.txt")));
    OutsideFileRefusal why = OutsideFileRefusal::None;
    EXPECT_EQ(platform::readOutsideFile(dir.filePath("link.txt"), &why), QByteArray("x"));
    platform::OutsideFileLimits noLink;
    noLink.noFollowLink = true;
    EXPECT_FALSE(platform::readOutsideFile(dir.filePath("link.txt"), &why, noLink));
    EXPECT_EQ(why, OutsideFileRefusal::Link);
    EXPECT_EQ(platform::outsideFileRefusalText(why), QStringLiteral("リンクのファイルは開けません。"));
    EXPECT_EQ(platform::readOutsideFile(dir.filePath("target.txt"), &why, noLink), QByteArray("x"));
}

// Each hostile file through the gate, through its open for readers that read as they go, and through the text
// reader every list and CSV reader uses: refused with its reason, never waited on.
TEST(OutsideFile, HostileFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    for (const testsupport::HostileFile kind : testsupport::kHostileFiles) {
        const QString path = dir.filePath(QString::fromLatin1(testsupport::hostileFileName(kind)).remove('/'));
        testsupport::makeHostileFile(path, kind, platform::kMaxOutsideFileBytes);
        const OutsideFileRefusal expected =
            kind == testsupport::HostileFile::Oversized ? OutsideFileRefusal::TooLarge : OutsideFileRefusal::NotRegular;
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        testsupport::expectReturnsPromptly(path, [&] {
            OutsideFileRefusal why = OutsideFileRefusal::None;
            EXPECT_FALSE(platform::readOutsideFile(path, &why));
            EXPECT_EQ(why, expected);
            QFile file;
            EXPECT_FALSE(platform::openOutsideFile(path, file, &why));
            EXPECT_EQ(why, expected);
            EXPECT_FALSE(file.isOpen());
            bool ok = true;
            QString reason;
            EXPECT_TRUE(platform::readLinesCp932(path, &ok, &reason).isEmpty());
            EXPECT_FALSE(ok);
            EXPECT_EQ(reason, testsupport::hostileFileReason(kind));
        });
    }
}

} // namespace

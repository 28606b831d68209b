/*
 * Checks the profile reader and writer on an INI file in each test's own temporary folder, written
 * in CP932 with CRLF line ends. Sections and keys match whatever their case, blanks around names
 * and values are dropped, quotes around a value go, and the first of two equal keys wins. A
 * missing section, key or file gives the default. Writes replace a key under its newest spelling
 * and add sections, and they refuse links and FIFOs.
 */
#include "platform/Profile.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ReadProfileString;

class ProfileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Each test gets a fresh QTemporaryDir, so no file is carried from one test to the next.
    QString path() const { return dir.path() + QStringLiteral("/test.ini"); }
};

TEST_F(ProfileTest, ReadsWithWindowsRules)
{
    testsupport::writeCp932(path(),
        QStringLiteral("TITLE_MAKE;override line without equals\r\n"
                       "[OEM]\r\n"
                       "  Title  =  デジタル写真  \r\n"
                       "Quoted=\"a b\"\r\n"
                       "TITLE=second wins never\r\n"
                       "[other]\r\n"
                       "Title=elsewhere\r\n"));
    // "oem" finds "[OEM]" and "TITLE" finds "  Title  " with its blanks cut; the later TITLE line
    // is never read.
    EXPECT_EQ(ReadProfileString("oem", "TITLE", "d", path()), QStringLiteral("デジタル写真"));
    EXPECT_EQ(ReadProfileString("OEM", "quoted", "d", path()), QStringLiteral("a b"));
    EXPECT_EQ(ReadProfileString("OEM", "missing", "d", path()), QStringLiteral("d"));
    EXPECT_EQ(ReadProfileString("nosection", "Title", "d", path()), QStringLiteral("d"));
    EXPECT_EQ(ReadProfileString("OEM", "Title", "d", dir.path() + "/absent.ini"), QStringLiteral("d"));
    // The override line holds no "=" and is not a key.
    EXPECT_EQ(ReadProfileString("OEM", "TITLE_MAKE;override line without equals", "d", path()), QStringLiteral("d"));
}

TEST_F(ProfileTest, ValueIsCutToTheBuffer)
{
    const QString longValue(300, QLatin1Char('x'));
    testsupport::writeCp932(path(), "[s]\r\nk=" + longValue + "\r\n");
    // Of the 300 characters written, only 254 are returned.
    EXPECT_EQ(ReadProfileString("s", "k", "", path()).size(), 254);
}

TEST_F(ProfileTest, WriteReplacesAndAdds)
{
    ASSERT_TRUE(platform::WriteProfileString("s", "a", "1", path()));
    ASSERT_TRUE(platform::WriteProfileString("s", "b", "２", path()));
    // "A" replaces "a" in section s: the read below gives "3", and the key list shows the new
    // spelling in the old key's place, before "b".
    ASSERT_TRUE(platform::WriteProfileString("s", "A", "3", path()));
    ASSERT_TRUE(platform::WriteProfileString("t", "a", "4", path()));
    EXPECT_EQ(ReadProfileString("s", "a", "", path()), "3");
    EXPECT_EQ(ReadProfileString("s", "b", "", path()), QStringLiteral("２"));
    EXPECT_EQ(ReadProfileString("t", "a", "", path()), "4");
    EXPECT_EQ(platform::ReadProfileKeys("s", path()), QStringList({"A", "b"}));
}

// A written INI file is read and written back whole: through a link the write would land where the link leads, and
// a file that cannot be read would be replaced by the one entry; both are refused and left as they are.
TEST_F(ProfileTest, WriteLeavesLinksAndUnreadableFilesAlone)
{
    const QString target = dir.path() + QStringLiteral("/elsewhere.ini");
    testsupport::writeFile(target, "[s]\r\na=1\r\n");
    ASSERT_TRUE(QFile::link(target, path()));
    EXPECT_FALSE(platform::WriteProfileString("s", "a", "2", path()));
    EXPECT_EQ(testsupport::readFile(target), QByteArray("[s]\r\na=1\r\n"));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(ReadProfileString("s", "a", "", path()), "1"); // reading through the link is harmless

    const QString fifo = dir.path() + QStringLiteral("/fifo.ini");
    testsupport::makeHostileFile(fifo, testsupport::HostileFile::Fifo, 0);
    // Nobody writes into the FIFO, so a read or write that opened it and waited for a writer would
    // hang; both calls must return at once.
    testsupport::expectReturnsPromptly(fifo, [&] {
        EXPECT_FALSE(platform::WriteProfileString("s", "a", "2", fifo));
        EXPECT_EQ(ReadProfileString("s", "a", "none", fifo), "none");
    });
    // The refused write leaves the FIFO standing as it was, not replaced by a regular file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

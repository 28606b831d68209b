#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "platform/TextCodec.h"
#include "startmenu/RecentFiles.h"

#include "TestSupport.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

namespace startmenu_RecentFilesTest {

class RecentFilesTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    void SetUp() override
    {
        Glob().DataFolder = state.dir() + "/data";
        QDir().mkpath(Glob().DataFolder);
        setClock([] { return QDateTime(QDate(2024, 5, 7), QTime(10, 0)); });
    }
    void TearDown() override { setClock({}); }

    // The list's one date form, whatever the locale.
    static QString today() { return QStringLiteral("2024/05/07"); }
    static QStringList paths()
    {
        QStringList out;
        for (const RecentAlbum& r : Glob().RecentAlbums)
            out << r.path;
        return out;
    }
    static QStringList fileLines() { return platform::readLinesCp932(UsedFilePath()); }
};

// The sixth album drops the oldest; an album already listed moves to the top with today's date.
TEST_F(RecentFilesTest, SixthEntryAndMoveToTop)
{
    testsupport::writeCp932(UsedFilePath(), "/a/1.qma\t2020/01/01\r\n/a/2.qma\t2020/01/02\r\n/a/3.qma\t2020/01/03\r\n"
                                            "/a/4.qma\t2020/01/04\r\n/a/5.qma\t2020/01/05\r\n");
    GetUsedFileInfo();
    SetUsedFileInfo("/a/6.qma");
    EXPECT_EQ(paths(), QStringList({"/a/6.qma", "/a/1.qma", "/a/2.qma", "/a/3.qma", "/a/4.qma"}));
    EXPECT_EQ(Glob().RecentAlbums[0].date, today());
    EXPECT_EQ(Glob().RecentAlbums[1].date, "2020/01/01");

    SetUsedFileInfo("/a/3.qma");
    EXPECT_EQ(paths(), QStringList({"/a/3.qma", "/a/6.qma", "/a/1.qma", "/a/2.qma", "/a/4.qma"}));
    EXPECT_EQ(Glob().RecentAlbums[0].date, today());
    // Paths compare exactly: another letter case is another album.
    SetUsedFileInfo("/A/3.qma");
    EXPECT_EQ(paths().mid(0, 2), QStringList({"/A/3.qma", "/a/3.qma"}));

    EXPECT_EQ(fileLines().size(), 5);
    EXPECT_EQ(fileLines().first(), "/A/3.qma\t" + today());
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(RecentFilesTest, ReadingFillsFiveSlotsAndKeepsEmptyLinesInPlace)
{
    testsupport::writeCp932(UsedFilePath(), "/1.qma\td1\r\n\td2\r\n/3.qma\r\n/4.qma\td4\r\n/5.qma\td5\r\n/6.qma\td6\r\n"
                                            "/7.qma\td7\r\n");
    GetUsedFileInfo();
    EXPECT_EQ(paths(), QStringList({"/1.qma", "", "/3.qma", "/4.qma", "/5.qma"}));
    EXPECT_EQ(Glob().RecentAlbums[2].date, "");
    // No file: five empty slots.
    QFile::remove(UsedFilePath());
    GetUsedFileInfo();
    EXPECT_EQ(paths(), QStringList(5, QString()));
}

TEST_F(RecentFilesTest, RemovalKeepsTheOthersInOrderAndClearEmptiesTheList)
{
    for (const char* p : {"/1.qma", "/2.qma", "/3.qma", "/4.qma", "/5.qma"})
        SetUsedFileInfo(p);
    ASSERT_TRUE(RemoveUsedFile(0, "/3.qma"));
    EXPECT_EQ(paths(), QStringList({"/5.qma", "/4.qma", "/2.qma", "/1.qma", ""}));
    EXPECT_EQ(fileLines(), QStringList({"/5.qma\t" + today(), "/4.qma\t" + today(), "/2.qma\t" + today(),
                                        "/1.qma\t" + today()}));
    // A path that is not listed changes nothing.
    ASSERT_TRUE(RemoveUsedFile(0, "/9.qma"));
    EXPECT_EQ(fileLines().size(), 4);

    ASSERT_TRUE(RemoveUsedFile(1, QString()));
    EXPECT_EQ(paths(), QStringList(5, QString()));
    EXPECT_TRUE(QFileInfo(UsedFilePath()).isFile());
    EXPECT_TRUE(fileLines().isEmpty());
}

// Dates are written in one form whatever the locale, and read in that form or in the locale's short form an
// earlier version wrote (under LANG=C "7 May 2024"); a text that is no date is kept as it is.
TEST_F(RecentFilesTest, DatesHaveOneFormWhateverTheLocale)
{
    const struct {
        const char* stored;
        const char* read;
    } cases[] = {
        {"2024/05/07", "2024/05/07"}, {"2024/5/7", "2024/05/07"}, {"7 May 2024", "2024/05/07"},
        {" 2020/12/14 ", "2020/12/14"}, {"d1", "d1"},
    };
    QString text;
    for (const auto& c : cases)
        text += QStringLiteral("/%1.qma\t").arg(int(&c - cases)) + QString::fromUtf8(c.stored) + QStringLiteral("\r\n");
    testsupport::writeCp932(UsedFilePath(), text);
    GetUsedFileInfo();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Glob().RecentAlbums[i].date, QString::fromUtf8(cases[i].read)) << cases[i].stored;

    SetUsedFileInfo("/new.qma");
    EXPECT_EQ(fileLines().first(), "/new.qma\t2024/05/07");
}

// A list that cannot be written keeps the old file and the slots, after the message.
TEST_F(RecentFilesTest, UnwritableListChangesNothing)
{
    SetUsedFileInfo("/1.qma");
    SetUsedFileInfo("/2.qma");
    const QByteArray before = testsupport::readFile(UsedFilePath());
    // The list's folder becomes a file: nothing can be written there.
    const QString saved = Glob().DataFolder;
    Glob().DataFolder = UsedFilePath();
    EXPECT_FALSE(RemoveUsedFile(1, QString()));
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("usedfile.ini更新エラー　")));
    EXPECT_TRUE(seam.texts().first().endsWith(" (SetUsedFileInfo)"));
    EXPECT_EQ(paths().mid(0, 2), QStringList({"/2.qma", "/1.qma"}));
    Glob().DataFolder = saved;
    EXPECT_EQ(testsupport::readFile(UsedFilePath()), before);
}

// Japanese paths stay code page 932 text; a path CP932 cannot hold survives as UTF-8.
TEST_F(RecentFilesTest, PathsSurviveTheFile)
{
    const QString japanese = QStringLiteral("/現場/髙橋①.qma");
    SetUsedFileInfo(japanese);
    EXPECT_EQ(testsupport::readFile(UsedFilePath()).left(platform::toCp932(japanese).size()),
              platform::toCp932(japanese));
    const QString other = QStringLiteral("/Müller/Straße.qma");
    SetUsedFileInfo(other);
    GetUsedFileInfo();
    EXPECT_EQ(paths().mid(0, 2), QStringList({other, japanese}));
}

} // namespace startmenu_RecentFilesTest
using namespace startmenu_RecentFilesTest;

/*
 * Tests ReInput, a newest-first input history whose keys ignore letter case, along with the
 * functions that load, save, clear and filter it by prefix. Before each file test, the fixture
 * points Glob().DataFolder at a fresh folder, so LoadReInput and SaveReInput work on
 * ReInputFilePath() inside it. ScriptedMessageSeam collects every message shown, so tests can
 * count them.
 */
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace common_ReInputTest {

TEST(ReInput, InsertKeepsAtMost500AndDropsTheOldest)
{
    ReInput h;
    for (int i = 0; i < 500; ++i)
        h.Insert(QString::number(i), 1);
    ASSERT_EQ(h.Count(), 500);
    // Each insert goes at position 1, so after 500 inserts the first text inserted, "0", has moved
    // to the end.
    EXPECT_EQ(h.NewEnum().last(), "0");
    h.Insert("new", 1);
    EXPECT_EQ(h.Count(), 500);
    EXPECT_EQ(h.NewEnum().first(), "new");
    // The 501st insert drops "0" from the end to keep the count at 500, which leaves "1" last.
    EXPECT_EQ(h.NewEnum().last(), "1");
    EXPECT_FALSE(h.Contains("0"));
    // The dropped text may come back.
    h.Record("0");
    EXPECT_EQ(h.NewEnum().first(), "0");
    EXPECT_EQ(h.Count(), 500);
}

TEST(ReInput, KeysIgnoreLetterCase)
{
    ReInput h;
    h.Add("Abc");
    h.Add("x");
    try {
        h.Add("aBC");
        FAIL() << "a text differing only in case was added";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrDuplicateKey);
    }
    // Insert rejects a text that differs only in case, just as Add does.
    EXPECT_THROW(h.Insert("ABC", 1), AppError);
    EXPECT_EQ(h.NewEnum(), QStringList({"Abc", "x"}));
    EXPECT_TRUE(h.Remove("ABC"));
    EXPECT_FALSE(h.Remove("abc"));
    h.Add("abc");
    EXPECT_TRUE(h.Remove("abc"));
    // Recording a text already present moves it to the front in its new form.
    h.Add("Road");
    h.Record("ROAD");
    EXPECT_EQ(h.NewEnum(), QStringList({"ROAD", "x"}));
    // Insert before a position; past the end appends.
    h.Insert("mid", 2);
    h.Insert("end", 99);
    EXPECT_EQ(h.NewEnum(), QStringList({"ROAD", "mid", "x", "end"}));
}

class InputHistoryFile : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    void SetUp() override
    {
        Glob().DataFolder = state.dir() + "/data";
        QDir().mkpath(Glob().DataFolder);
    }
};

TEST_F(InputHistoryFile, LoadSkipsDuplicatesAndSaveWritesTheListWhole)
{
    LoadReInput();
    ASSERT_TRUE(Glob().InputHistory);
    EXPECT_EQ(Glob().InputHistory->Count(), 0);

    testsupport::writeCp932(ReInputFilePath(), QStringLiteral("舗装工\r\nAsphalt\r\nasphalt\r\n\r\n路盤工\r\n"));
    LoadReInput();
    // On load, "asphalt" is skipped as a case-insensitive duplicate of "Asphalt", while the blank
    // line is kept as an empty entry.
    EXPECT_EQ(Glob().InputHistory->NewEnum(), QStringList({QStringLiteral("舗装工"), "Asphalt", "",
                                                           QStringLiteral("路盤工")}));
    Glob().InputHistory->Record(QStringLiteral("路盤工"));
    Glob().InputHistory->Record(QStringLiteral("Ⅻ 😀"));
    ASSERT_TRUE(SaveReInput());
    LoadReInput();
    EXPECT_EQ(Glob().InputHistory->NewEnum(), QStringList({QStringLiteral("Ⅻ 😀"), QStringLiteral("路盤工"),
                                                           QStringLiteral("舗装工"), "Asphalt"}));

    ASSERT_TRUE(ClearReInputFile());
    EXPECT_TRUE(testsupport::readFile(ReInputFilePath()).isEmpty());
    // Clearing the file shows no message.
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(InputHistoryFile, UnwritableFileKeepsTheOldOne)
{
    testsupport::writeCp932(ReInputFilePath(), "a\r\n");
    LoadReInput();
    Glob().InputHistory->Record("b");
    // With a file standing where the data folder should be, saving fails, shows one message and
    // leaves the existing file unchanged.
    Glob().DataFolder = ReInputFilePath(); // a file where the folder should be
    EXPECT_FALSE(SaveReInput());
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(QStringLiteral("usedData.dat更新エラー　")));
    Glob().DataFolder = state.dir() + "/data";
    EXPECT_EQ(testsupport::readFile(ReInputFilePath()), "a\r\n");
}

TEST(ReInputList, PrefixMatchesAndListHeight)
{
    ReInput h;
    for (const char* t : {"abc", "abd", "Abe", "x"})
        h.Add(t);
    EXPECT_EQ(ReInputMatches(h, "ab"), QStringList({"abc", "abd"}));
    // Trailing blanks in the typed prefix are ignored, and "Abe" is not matched, so prefix
    // matching keeps letter case even though keys do not.
    EXPECT_EQ(ReInputMatches(h, "ab  "), QStringList({"abc", "abd"}));
    EXPECT_EQ(ReInputMatches(h, ""), h.NewEnum());
    EXPECT_TRUE(ReInputMatches(h, "q").isEmpty());

    // The list height is the item count plus one, capped at 13: 2 gives 3, 12 gives 13 and 20 also
    // gives 13.
    EXPECT_EQ(ReInputListLines(2), 3);
    EXPECT_EQ(ReInputListLines(12), 13);
    EXPECT_EQ(ReInputListLines(20), 13);
}

} // namespace common_ReInputTest
using namespace common_ReInputTest;

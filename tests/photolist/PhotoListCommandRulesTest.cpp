// The rules below the photo list's commands: the questions, the names photos are written under, and the text form of
// a block of attribute values.
#include "photolist/PhotoListCommandRules.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One photo is named by its title and any other count is given as a number (5 and 3 here). Only
// the digest question puts 【写真タイトル】 before the title.
TEST(PhotoListCommandRules, QuestionsNameOnePhotoAndCountSeveral)
{
    EXPECT_EQ(PhotoDeleteQuestion(1, "基礎配筋"), "基礎配筋 を削除します、よろしいですか？");
    EXPECT_EQ(PhotoDeleteQuestion(5, "基礎配筋"), "5 個の写真を削除します、よろしいですか？");
    EXPECT_EQ(DigestQuestion(1, "杭打ち"), "【写真タイトル】杭打ち をダイジェスト版作成に設定します、よろしいですか？");
    EXPECT_EQ(DigestQuestion(3, "杭打ち"), "3 個の写真をダイジェスト版作成に設定します、よろしいですか？");
}

TEST(PhotoListCommandRules, ATitleBecomesOneFileNameWithThePhotosOwnExtension)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const struct {
        const char* title;
        const char* extension;
        const char* fileName; // "" when refused
    } cases[] = {
        {"基礎配筋", "JPG", "基礎配筋.jpg"},
        {"図面", "png", "図面.png"},
        {"a/b\\c:d", "JPG", "a@b@c@d.jpg"},
        {"../../etc/passwd", "JPG", "..@..@etc@passwd.jpg"},
        {"行\n改\t", "JPG", "行@改@.jpg"},
        {"..", "JPG", ""},
        {".", "JPG", ""},
        {"", "JPG", ""},
        {"   ", "JPG", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::optional<QString> path = PhotoExportPath(folder, QString::fromUtf8(c.title), c.extension);
        // A refused title ("..", ".", empty or blanks only) gives an empty optional from
        // PhotoExportPath and an empty string from PhotoExportFileName, so both calls agree.
        if (*c.fileName == '\0') {
            EXPECT_FALSE(path);
            EXPECT_EQ(PhotoExportFileName(QString::fromUtf8(c.title), c.extension), "");
            continue;
        }
        ASSERT_TRUE(path);
        // The expected path is built with QDir::filePath, so the separator between folder and name
        // matches the one the code under test uses.
        EXPECT_EQ(*path, QDir(folder).filePath(QString::fromUtf8(c.fileName)));
    }
    EXPECT_EQ(PhotoSaveFilter("JPG"), "写真ファイル(*.jpg)");
    EXPECT_EQ(PhotoSaveFilter("png"), "写真ファイル(*.png)");
}

// The first line always counts the saved photos. The line for existing names and the line for
// unusable titles are added only when their count is not zero, each after "\r\n".
TEST(PhotoListCommandRules, TheExportMessageCountsSavedSkippedAndUnnamed)
{
    EXPECT_EQ(PhotoExportDoneText(3, 0, 0), "3枚の写真を保存しました");
    EXPECT_EQ(PhotoExportDoneText(2, 1, 0),
              "2枚の写真を保存しました\r\n1枚の写真は既に同名のファイルが存在するので保存しませんでした");
    EXPECT_EQ(PhotoExportDoneText(1, 0, 2),
              "1枚の写真を保存しました\r\n2枚の写真はタイトルをファイル名にできないので保存しませんでした");
}

// Cells are joined by tabs and rows by a lone "\r". A cell holding a line break is wrapped in
// double quotes, so "行1\r\n行2" is written as "\"行1\r\n行2\"".
TEST(PhotoListCommandRules, ABlockIsWrittenWithTabsAndSingleCarriageReturns)
{
    EXPECT_EQ(CellBlockText({{"a", "b", "c"}, {"d", "行1\r\n行2", "f"}}), "a\tb\tc\rd\t\"行1\r\n行2\"\tf");
    EXPECT_EQ(CellBlockText({{"x"}}), "x");
}

// A row ends at "\r", "\r\n" or "\n", and text after the last break is dropped. The first row
// fixes the width: in "d\r" the one field is padded to d,"","" and in "\te\tf\tg\r" the four
// fields are cut to "",e,f.
TEST(PhotoListCommandRules, ClipboardTextsGiveTheirRows)
{
    using Rows = QList<QStringList>;
    const struct {
        const char* name;
        const char* text;
        Rows rows;
    } cases[] = {
        {"CarriageReturns", "a\tb\rc\td\r", {{"a", "b"}, {"c", "d"}}},
        {"SpreadsheetLines", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"LinuxLines", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
        {"NoFinalBreakLosesTheLastRow", "a\tb\rc\td", {{"a", "b"}}},
        {"OneLineWithoutBreak", "a\tb", {}},
        {"Empty", "", {}},
        {"MissingFieldsAreEmptyExtraOnesDropped", "a\tb\tc\rd\r\te\tf\tg\r", {{"a", "b", "c"}, {"d", "", ""}, {"", "e", "f"}}},
        {"EmptyRowInTheMiddle", "a\r\r\nb\r", {{"a"}, {""}, {"b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseCellBlockText(QString::fromUtf8(c.text)), c.rows);
    }
}

// Breaks, tabs and quotes are removed and case is folded. Traced: "A\tb\r\n\"C\r\nd\"\n" gives
// "abcd", and the written block "X\ty\rz" compares equal to "x\ty\r\nZ".
TEST(PhotoListCommandRules, TheComparisonIgnoresBreaksTabsQuotesAndCase)
{
    EXPECT_EQ(CellBlockCompareText("A\tb\r\n\"C\r\nd\"\n"), "abcd");
    EXPECT_EQ(CellBlockCompareText(CellBlockText({{"X", "y"}, {"z"}})), CellBlockCompareText("x\ty\r\nZ"));
}

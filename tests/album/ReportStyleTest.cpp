/*
 * Tests how ReportStyle builds a print layout: built-in defaults when there is no layout file,
 * attributes read from that file, each bad, missing or out-of-range attribute falling back on its
 * own default, and the cell and photo sizes derived from the page. SetUp points Glob().DataFolder
 * at the test's own directory before any ReportStyle is built. Each test writes its file through
 * writeLayout before constructing a ReportStyle, because the constructor reads it.
 * ScriptedMessageSeam records what the constructor raises, so a test can count the messages and
 * search their text for attribute names.
 */
#include "album/ReportStyle.h"
#include "album/ValueConversion.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace album_ReportStyleTest {

// An A4 page in twips, at 1440 to the inch: 210 by 297 millimetres.
constexpr float kA4Width = 11906;
constexpr float kA4Height = 16838;

class ReportStyleTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;

    void SetUp() override { Glob().DataFolder = state.dir(); }

    // Wraps one element in an iniPageSetting root under a shift_jis declaration with CRLF line
    // ends and hands the text to testsupport::writeCp932.
    void writeLayout(const QString& element)
    {
        testsupport::writeCp932(ReportStyle::DefaultLayoutFile(),
                                "<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n<iniPageSetting>\r\n" + element
                                    + "\r\n</iniPageSetting>\r\n");
    }
};

TEST_F(ReportStyleTest, BuiltInDefaultsWithoutAFile)
{
    const ReportStyle s;
    EXPECT_EQ(s.FormatName, "3Photos");
    EXPECT_EQ(s.PhotoCountHorizontal, 1);
    EXPECT_EQ(s.PhotoCountVertical, 3);
    // 1417.5 twips is 2.5 cm at 567 twips to the centimetre; SeparatorTwips' 283.5 is half a
    // centimetre.
    for (float m : {s.MarginTwipsTop, s.MarginTwipsLeft, s.MarginTwipsBottom, s.MarginTwipsRight, s.AMarginTwipsTop,
                    s.PMarginTwipsRight})
        EXPECT_FLOAT_EQ(m, 1417.5f);
    EXPECT_FLOAT_EQ(s.SeparatorTwips, 283.5f);
    EXPECT_TRUE(s.PageNumberEnabled);
    EXPECT_EQ(s.PageNumberStart, 1);
    EXPECT_EQ(s.StartPage, 1);
    EXPECT_EQ(s.EndPage, 999);
    EXPECT_EQ(s.PageNPosition, "中央下");
    EXPECT_EQ(s.PhotoFontName, "ＭＳ ゴシック");
    EXPECT_EQ(s.PageNFontSize, 10);
    EXPECT_TRUE(s.FilterPrint);
    EXPECT_TRUE(s.DraftEnabled);
    EXPECT_TRUE(s.PhotoPropertyNameEnabled);
    EXPECT_FALSE(s.GetDefaultPrintStyle);
    const QStringList names = {"3Photos", "2Photos", "Free", "Zoom", "Index", "Board"};
    // Each of the six slots takes its name from the list above; only slot 3 has orientation 1.
    for (int i = 0; i < ReportStyle::kSlotCount; ++i) {
        EXPECT_EQ(s.PrintStyleName[i], names[i]);
        EXPECT_EQ(s.PrintStylePaperSize[i], 9);
        EXPECT_EQ(s.PrintStyleOrientation[i], i == 3 ? 1 : 0);
        EXPECT_EQ(s.PrintStyleMarginTop[i], 1418); // 1417.5 rounded half to even
        EXPECT_EQ(s.PrintStyleMarginRight[i], 1418);
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ReportStyleTest, A4CellSizes)
{
    ReportStyle s(QString{});
    s.PageTwipsWidth = kA4Width;
    s.PageTwipsHeight = kA4Height;
    // Width: 11906 less the left and right margins of 1417.5 each gives 9071 for the single
    // column.
    EXPECT_FLOAT_EQ(s.CellTwipsWidth(), 9071.0f);
    // Height: 2835 is the top and bottom margins and 567 the two separators between three rows,
    // leaving 13436 / 3 ≈ 4478.67 per cell.
    EXPECT_FLOAT_EQ(s.CellTwipsHeight(), (16838.0f - 2835.0f - 567.0f) / 3.0f);
    EXPECT_NEAR(s.CellTwipsHeight(), 4478.67f, 0.01f);
    // The photo's share of the cell depends on what the print dialog's format list shows.
    EXPECT_FLOAT_EQ(s.PhotoTwipsWidth(false, "3枚フォーマット"), 9071.0f * 3 / 5);
    // The two-photo format gives the photo 0.8 of the width (7256.8) and the other format 3/5
    // (5442.6); true as the first argument gives the whole 9071.
    EXPECT_FLOAT_EQ(s.PhotoTwipsWidth(false, kTwoPhotoFormatText), 9071.0f * 0.8f);
    EXPECT_FLOAT_EQ(s.PhotoTwipsWidth(true, kTwoPhotoFormatText), 9071.0f);
    EXPECT_FLOAT_EQ(s.PhotoPropertyListTwipsLeft("3枚フォーマット"), 9071.0f * 3 / 5);
    EXPECT_FLOAT_EQ(s.PhotoTwipsHeight(false, false, kTwoPhotoFormatText), s.CellTwipsHeight() * 0.8f);
    EXPECT_FLOAT_EQ(s.PhotoTwipsHeight(false, false, "3枚フォーマット"), s.CellTwipsHeight());
    // Text below the picture (the blackboard list) takes a tenth of the cell's height.
    EXPECT_FLOAT_EQ(s.PhotoTwipsHeight(true, true, "3枚フォーマット"), s.CellTwipsHeight() * 0.9f);
    // Both reductions multiply: 4478.67 × 0.9 × 0.8 ≈ 3224.6.
    EXPECT_FLOAT_EQ(s.PhotoTwipsHeight(true, false, kTwoPhotoFormatText), s.CellTwipsHeight() * 0.9f * 0.8f);

    // A vertical count of zero would divide by zero; CellTwipsHeight throws AppError instead.
    s.PhotoCountVertical = 0;
    EXPECT_THROW(s.CellTwipsHeight(), AppError);
}

TEST_F(ReportStyleTest, DefaultFileIsRead)
{
    writeLayout(R"(<ReportStyle FormatName="2Photos" PhotoCountHorizontal="2" PhotoCountVertical="2"
 SeparatorTwips="100" MarginTwipsTop="1000.5" MarginTwipsLeft="900" MarginTwipsBottom="800" MarginTwipsRight="700"
 PageNumberEnabled="False" PageNumberStart="5" DraftEnabled="False" DraftLarge="True" DigeastEnabled="True"
 DaihyoEnabled="True" FilterPrint="False" BoardEnabled="True" PhotoPropertyListEnabled="True"
 PhotoPropertyNameEnabled="False" PreviewQuality="0.5" PhotoFontName="明朝" PhotoFontSize="12" PhotoFontBold="True"
 PhotoFontItalic="False" PageNFontName="ゴシック" PageNFontSize="9" PageNFontBold="False" PageNFontItalic="True"
 PageNPrefixStr="No." StartPage="2" EndPage="50" PageNPosition="右下" PageNPosition1="7.5" NextPageFolder="True"
 NextPageNumberFolder="True" PrintQuality="True" PrintOnePageSpool="True" PrintJobPage="4"/>)");
    const ReportStyle s;
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(s.FormatName, "2Photos");
    EXPECT_EQ(s.PhotoCountHorizontal, 2);
    EXPECT_FLOAT_EQ(s.MarginTwipsTop, 1000.5f);
    // The A and P margin sets take the same MarginTwips attributes as the main margins.
    EXPECT_FLOAT_EQ(s.AMarginTwipsLeft, 900.0f);
    EXPECT_FLOAT_EQ(s.PMarginTwipsBottom, 800.0f);
    // Each slot's margin is the read margin in whole twips: 1000.5 becomes 1000 and 700 stays 700.
    EXPECT_EQ(s.PrintStyleMarginTop[0], 1000); // half to even
    EXPECT_EQ(s.PrintStyleMarginRight[5], 700);
    EXPECT_FALSE(s.PageNumberEnabled);
    EXPECT_EQ(s.PageNumberStart, 5);
    EXPECT_TRUE(s.DraftLarge);
    EXPECT_FALSE(s.DigeastEnabled); // never taken from the file
    EXPECT_FALSE(s.DaihyoEnabled);
    // FilterPrint stays true although the file says False, just as DaihyoEnabled stays false
    // against True.
    EXPECT_TRUE(s.FilterPrint);
    EXPECT_FLOAT_EQ(s.PreviewQuality, 0.5f);
    EXPECT_EQ(s.PhotoFontName, "明朝");
    EXPECT_TRUE(s.PageNFontItalic);
    EXPECT_EQ(s.PageNPosition, "右下");
    EXPECT_FLOAT_EQ(s.PageNPosition1, 7.5f);
    EXPECT_TRUE(s.PrintOnePageSpool);
    EXPECT_EQ(s.PrintJobPage, 4);
}

// A missing or unreadable attribute keeps its built-in default; one message names them all; the rest is read.
TEST_F(ReportStyleTest, BadAttributesFallBackOneByOne)
{
    writeLayout(R"(<ReportStyle FormatName="Free" PhotoCountHorizontal="2" PhotoCountVertical="" SeparatorTwips="x"
 MarginTwipsTop="500" MarginTwipsLeft="500" MarginTwipsBottom="500" MarginTwipsRight="500" PageNumberEnabled="maybe"
 PageNumberStart="3" PhotoFontSize="99999"/>)");
    const ReportStyle s;
    EXPECT_EQ(s.FormatName, "Free");
    EXPECT_EQ(s.PhotoCountHorizontal, 2);
    // An empty PhotoCountVertical, SeparatorTwips x, PageNumberEnabled maybe and PhotoFontSize
    // 99999 each keep their defaults, while PhotoCountHorizontal beside them is read.
    EXPECT_EQ(s.PhotoCountVertical, 3);
    EXPECT_FLOAT_EQ(s.SeparatorTwips, 283.5f);
    EXPECT_FLOAT_EQ(s.MarginTwipsTop, 500.0f);
    EXPECT_TRUE(s.PageNumberEnabled);
    EXPECT_EQ(s.PageNumberStart, 3);
    EXPECT_EQ(s.PhotoFontSize, 10);
    EXPECT_EQ(s.PhotoFontName, "ＭＳ ゴシック"); // missing
    EXPECT_EQ(s.EndPage, 999);
    // One message names the unreadable attributes together with missing ones such as PhotoFontName
    // and PrintJobPage; an attribute read well is not in it.
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.texts().first();
    for (const char* name : {"PhotoCountVertical", "SeparatorTwips", "PageNumberEnabled", "PhotoFontSize",
                             "PhotoFontName", "PrintJobPage"})
        EXPECT_TRUE(text.contains(name)) << name;
    EXPECT_FALSE(text.contains("PhotoCountHorizontal"));
}

// Numbers beyond what the layout can hold (a margin of 1e10 twips, a count beyond 16 bits, one beyond single
// precision) keep their defaults and are named in the one message; the printer slots stay whole twips.
TEST_F(ReportStyleTest, OutOfRangeNumbersKeepTheirDefaults)
{
    writeLayout(R"(<ReportStyle FormatName="Free" PhotoCountHorizontal="2" PhotoCountVertical="70000"
 SeparatorTwips="1e39" MarginTwipsTop="1e10" MarginTwipsLeft="-40000" MarginTwipsBottom="32767"
 MarginTwipsRight="-32767" PageNumberEnabled="True" PageNumberStart="1" DraftEnabled="True" DraftLarge="False"
 BoardEnabled="False" PhotoPropertyListEnabled="False" PhotoPropertyNameEnabled="False" PreviewQuality="1"
 PhotoFontName="明朝" PhotoFontSize="10" PhotoFontBold="False" PhotoFontItalic="False" PageNFontName="明朝"
 PageNFontSize="10" PageNFontBold="False" PageNFontItalic="False" PageNPrefixStr="" StartPage="1" EndPage="999"
 PageNPosition="右下" PageNPosition1="1e300" NextPageFolder="False" NextPageNumberFolder="False"
 PrintQuality="False" PrintOnePageSpool="False" PrintJobPage="0"/>)");
    const ReportStyle s;
    // 70000 exceeds the 16-bit 32767 and 1e39 exceeds the single-precision maximum of about
    // 3.4e38, so both keep their defaults.
    EXPECT_EQ(s.PhotoCountHorizontal, 2);
    EXPECT_EQ(s.PhotoCountVertical, 3);
    EXPECT_FLOAT_EQ(s.SeparatorTwips, 283.5f);
    EXPECT_FLOAT_EQ(s.MarginTwipsTop, 1417.5f);
    EXPECT_FLOAT_EQ(s.MarginTwipsLeft, 1417.5f);
    // The margin bounds are inclusive: ±32767 is read, while 1e10 and -40000 fall back to 1417.5.
    EXPECT_FLOAT_EQ(s.MarginTwipsBottom, 32767.0f);
    EXPECT_FLOAT_EQ(s.MarginTwipsRight, -32767.0f);
    EXPECT_FLOAT_EQ(s.PageNPosition1, 0.0f);
    for (int i = 0; i < ReportStyle::kSlotCount; ++i) {
        // The slot margins follow the margins actually kept: 1417.5 gives 1418 and 32767 stays
        // 32767.
        EXPECT_EQ(s.PrintStyleMarginTop[i], 1418);
        EXPECT_EQ(s.PrintStyleMarginBottom[i], 32767);
    }
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.texts().first();
    for (const char* name : {"PhotoCountVertical", "SeparatorTwips", "MarginTwipsTop", "MarginTwipsLeft", "PageNPosition1"})
        EXPECT_TRUE(text.contains(name)) << name;
    for (const char* name : {"MarginTwipsBottom", "MarginTwipsRight", "PhotoCountHorizontal"})
        EXPECT_FALSE(text.contains(name)) << name;
}

// Whole twips of any length are defined: beyond the 32-bit range they stop at its ends.
TEST(LayoutNumbers, WholeTwips)
{
    EXPECT_EQ(WholeTwips(1417.5f), 1418);
    EXPECT_EQ(WholeTwips(850.5f), 850);
    // Halves go to the even neighbour, so -0.5 gives 0, and NaN gives 0 as well.
    EXPECT_EQ(WholeTwips(-0.5f), 0);
    EXPECT_EQ(WholeTwips(1e10f), std::numeric_limits<qint32>::max());
    EXPECT_EQ(WholeTwips(-1e10f), std::numeric_limits<qint32>::min());
    EXPECT_EQ(WholeTwips(std::numeric_limits<float>::infinity()), std::numeric_limits<qint32>::max());
    EXPECT_EQ(WholeTwips(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(ReportStyleTest, UnusableFileGivesTheDefaults)
{
    // A file with no ReportStyle element yields the built-in defaults and a single message.
    writeLayout("<Other/>");
    const ReportStyle noElement;
    EXPECT_EQ(noElement.FormatName, "3Photos");
    EXPECT_EQ(seam.messages().size(), 1);

    // Clearing the seam lets the next count see only the second constructor's messages.
    seam.clear();
    // Truncated XML, written as plain bytes, leaves the document unparsable.
    testsupport::writeFile(ReportStyle::DefaultLayoutFile(), "<iniPageSetting><ReportStyle");
    const ReportStyle broken;
    EXPECT_EQ(broken.PhotoCountVertical, 3);
    EXPECT_EQ(seam.messages().size(), 1); // the parse-error message
}

} // namespace album_ReportStyleTest
using namespace album_ReportStyleTest;

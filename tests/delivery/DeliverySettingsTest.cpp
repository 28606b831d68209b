// The output settings: the settings files and the merge of the applied-standard code, the built-in groups, the
// media list and the two answers of the data check.
#include "delivery/DeliverySettings.h"
#include "delivery/MediaList.h"

#include "DeliveryFixture.h"

namespace delivery_DeliverySettingsTest {

using deliverytest::DeliveryTest;

// One merge of the applied-standard code: the works file's code, the photo file's code and the
// code expected from MergeYoryoStandard, with `name` used only for printing.
struct MergeCase {
    const char* name;
    const char* works;
    const char* photo;
    const char* merged;
};

// gtest prints a failing parameter through this overload, so a failure shows the case's name
// rather than the raw bytes of its four pointers.
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class MergeYoryo : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeYoryo, Code)
{
    const MergeCase& c = GetParam();
    // The literals are UTF-8 source text, so each is read with fromUtf8 before it is compared as a
    // QString.
    EXPECT_EQ(MergeYoryoStandard(QString::fromUtf8(c.works), QString::fromUtf8(c.photo)), QString::fromUtf8(c.merged));
}

// Worked case: works "電気201003-01" with photo "土木201103-01" keeps the photo code's digits and puts
// the works code's lead characters in front, giving "電気201103-01". Equal codes give "" (no merge),
// and a photo code without digits stands as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeYoryo,
    ::testing::Values(MergeCase{"TwoCharacters", "電気201003-01", "土木201103-01", "電気201103-01"},
                      // Only as many characters as the photo code has before its digits.
                      MergeCase{"OnlyAsManyAsThePhotoCodeHas", "電気通信201003-01", "土木201103-01", "電気201103-01"},
                      MergeCase{"NoWorksCode", "", "土木201103-01", "土木201103-01"},
                      MergeCase{"EqualCodes", "土木201603-01", "土木201603-01", ""},
                      MergeCase{"PhotoCodeWithoutDigits", "電気201003-01", "土木", "土木"},
                      MergeCase{"WorksCodeWithoutLead", "201003-01", "土木201103-01", "土木201103-01"},
                      MergeCase{"BothEmpty", "", "", ""}));

class SettingsFiles : public DeliveryTest {
protected:
    // Writes a works file into the program's Yoryo folder, coded in CP932. `explanation` goes in
    // as raw markup before the 基礎情報 block, and `code` becomes its 適用要領基準 text.
    void writeYoryo(const QString& name, const QString& explanation, const QString& code)
    {
        testsupport::writeCp932(program + QStringLiteral("/Yoryo/") + name,
                                QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Yoryo>\r\n\t")
                                    + explanation + QStringLiteral("\r\n\t<基礎情報>\r\n\t\t<適用要領基準>") + code
                                    + QStringLiteral("</適用要領基準>\r\n\t</基礎情報>\r\n</Yoryo>\r\n"));
    }
};

TEST_F(SettingsFiles, APhotoFileTakesTheWorksFilesCode)
{
    // The explanation element carries the works settings; explanation_JS carries the XMLName,
    // DTDFile, XMLVersion and XMLRoot that the transmittal settings expect below.
    writeYoryo(QStringLiteral("YORYO_KOJI_TEST.xml"),
               QStringLiteral(
                   "<explanation genre=\"INDEX\" XMLName=\"INDEX_C.XML\" XMLVersion=\"4.0\" DTDFile=\"INDE_C04.DTD\" "
                   "XMLRoot=\"constdata\" UseFrame=\"Type0B\" XSLName=\"INDE_C04.XSL\"/>\r\n\t<explanation_JS "
                   "XMLName=\"SEND.XML\" XMLVersion=\"1.0\" DTDFile=\"SEND.DTD\" XMLRoot=\"senddata\"/>"),
               QStringLiteral("電気201003-01"));
    DeliveryExportState s;
    s.setWorkStandardFile(QStringLiteral("YORYO_KOJI_TEST.xml"));
    DeliverySettings photo;
    TransmittalSettings transmittal;
    ASSERT_TRUE(GetMakeImageSetting(QStringLiteral("YORYO_PHOTO_MLIT_H2209.xml"), photo, transmittal, s));
    EXPECT_EQ(photo.genre, "PHOTO");
    EXPECT_EQ(photo.XMLName, "PHOTO.XML");
    EXPECT_EQ(photo.XMLVersion, "05");
    EXPECT_EQ(photo.DTDFile, "PHOTO05.DTD");
    EXPECT_EQ(photo.XSLName, "PHOTO05.XSL");
    EXPECT_EQ(photo.XMLRoot, "");
    // The digits 201009-01 cannot come from the works code, whose digits are 201003-01; only the
    // lead "電気" is taken from the works file.
    EXPECT_EQ(s.MergedYoryoStandard, QStringLiteral("電気201009-01"));
    EXPECT_EQ(s.ExplanationNode.attribute("XMLVersion"), "05");
    EXPECT_TRUE(s.ExplanationJSNode.isNull());

    // The works file itself: its own settings and transmittal settings, no merge.
    ASSERT_TRUE(GetMakeImageSetting(QStringLiteral("YORYO_KOJI_TEST.xml"), photo, transmittal, s));
    // The same `photo`, `transmittal` and `s` are reused, so these values prove the second call
    // overwrote the first. Genre and UseFrame of the transmittal come from the explanation
    // element, its names from explanation_JS.
    EXPECT_EQ(photo.UseFrame, "Type0B");
    EXPECT_EQ(photo.XMLRoot, "constdata");
    EXPECT_EQ(transmittal.genre, "INDEX");
    EXPECT_EQ(transmittal.XMLName, "SEND.XML");
    EXPECT_EQ(transmittal.DTDFile, "SEND.DTD");
    EXPECT_EQ(transmittal.XMLVersion, "1.0");
    EXPECT_EQ(transmittal.XMLRoot, "senddata");
    EXPECT_EQ(transmittal.UseFrame, "Type0B");
    // Loading the works file itself clears the merge left in `s` by the photo file.
    EXPECT_EQ(s.MergedYoryoStandard, "");
    EXPECT_TRUE(seam.messages().isEmpty()) << messages();
}

TEST_F(SettingsFiles, WithoutAWorksFileThePhotoCodeStandsAndAFileWithoutPhotoInItsNameMergesNothing)
{
    DeliveryExportState s;
    DeliverySettings photo;
    TransmittalSettings transmittal;
    ASSERT_TRUE(GetMakeImageSetting(QStringLiteral("YORYO_PHOTO_MAFF_H3103.xml"), photo, transmittal, s));
    EXPECT_EQ(s.MergedYoryoStandard, QStringLiteral("農村振興土木201903-01"));
    // A works file that is not installed counts as empty, without a message.
    s.setWorkStandardFile(QStringLiteral("YORYO_KOJI_MISSING.xml"));
    ASSERT_TRUE(GetMakeImageSetting(QStringLiteral("YORYO_PHOTO_MAFF_H3103.xml"), photo, transmittal, s));
    EXPECT_EQ(s.MergedYoryoStandard, QStringLiteral("農村振興土木201903-01"));
    EXPECT_TRUE(seam.messages().isEmpty()) << messages();

    QFile::copy(program + QStringLiteral("/Yoryo/YORYO_PHOTO_MAFF_H3103.xml"),
                program + QStringLiteral("/Yoryo/Y_MAFF.xml"));
    // Same contents as the MAFF photo file and the same state, yet the copy yields "" because its
    // name lacks "PHOTO".
    ASSERT_TRUE(GetMakeImageSetting(QStringLiteral("Y_MAFF.xml"), photo, transmittal, s));
    EXPECT_EQ(s.MergedYoryoStandard, "");
}

TEST_F(SettingsFiles, AFileThatDoesNotLoadIsReported)
{
    DeliveryExportState s;
    DeliverySettings photo;
    TransmittalSettings transmittal;
    // A file that does not load gives a null result and one box titled with the function's name.
    // The settings stay unfilled.
    EXPECT_TRUE(GetMakeImageSetting(QStringLiteral("YORYO_PHOTO_NONE.xml"), photo, transmittal, s).isNull());
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_EQ(seam.messages().last().title, "GetMakeImageSetting");
    EXPECT_EQ(photo.DTDFile, "");
}

TEST(BuiltInGroups, EveryGroupNamesItsDtdAndStyleSheet)
{
    struct Case {
        const char* base;
        const char* version;
        const char* dtd;
        const char* xsl;
    };
    const Case cases[] = {
        {"水資源開発公団 デジタル写真管理情報基準 Ｈ１２年１２月版", "01", "PHOTO.DTD", "PHOTO05.XSL"},
        {"国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版", "02", "PHOTO02.DTD", "PHOTO02.XSL"},
        {"農林水産省 電子化写真データの作成要領 Ｈ１５年４月版", "02_200304", "PHOTO02N.DTD", "PHOTO02.XSL"},
        {"日本高速道路 工事記録写真等撮影要領 H18年7月版", "03", "PHOTO03.DTD", "PHOTO03.XSL"},
        {"日本高速道路 工事記録写真等撮影要領 H24年7月版", "04", "PHOTO04.DTD", "PHOTO04.XSL"},
        {"国土交通省 デジタル写真管理情報基準 H28年3月版", "05", "PHOTO05.DTD", "PHOTO05.XSL"},
        // Group none and names outside the table fill only the folder and file name.
        {"国土交通省 官庁営繕工事電子納品要領(建築工事) 平成14年11月改訂版", "", "", ""},
        {"国土交通省 デジタル写真管理情報基準 H28年3月版（当社用）", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        DeliverySettings s;
        // XMLRoot is preset to prove the built-in groups fill only genre, XMLName, XMLVersion,
        // DTDFile and XSLName and leave every other field as it was.
        s.XMLRoot = QStringLiteral("kept");
        GetMakeImageSettingOR(QString::fromUtf8(c.base), s);
        EXPECT_EQ(s.genre, "PHOTO");
        EXPECT_EQ(s.XMLName, "PHOTO.XML");
        EXPECT_EQ(s.XMLVersion, QString::fromUtf8(c.version));
        EXPECT_EQ(s.DTDFile, QString::fromUtf8(c.dtd));
        EXPECT_EQ(s.XSLName, QString::fromUtf8(c.xsl));
        EXPECT_EQ(s.XMLRoot, "kept");
    }
}

TEST_F(SettingsFiles, MediaListKeepsBlankLinesAndTrimsBlanks)
{
    // Blanks around a name are trimmed, and the empty line stays as an item "". The final CRLF
    // adds no item.
    testsupport::writeCp932(program + QStringLiteral("/IniFiles/Media.ini"),
                            QStringLiteral("  CD-R 650MB \r\n\r\nDVD-R 4.7GB\r\n"));
    QStringList items = {QStringLiteral("old")};
    // The list is replaced, not appended to, so "old" is gone.
    ASSERT_TRUE(Fn_SetMediaList(items));
    EXPECT_EQ(items, QStringList({"CD-R 650MB", "", "DVD-R 4.7GB"}));

    QFile::remove(program + QStringLiteral("/IniFiles/Media.ini"));
    // With Media.ini removed the call fails and shows the missing-file text as the first box.
    EXPECT_FALSE(Fn_SetMediaList(items));
    EXPECT_EQ(seam.texts().value(0), QStringLiteral("環境設定ﾌｧｲﾙ(Media.ini)がありません"));
}

TEST(DataCheckAnswers, NeitherNoticeIsReported)
{
    // Both checks answer false, so neither notice is shown.
    EXPECT_FALSE(CheckPhotoH1606());
    EXPECT_FALSE(CheckPhotoH1704Norin());
}

} // namespace delivery_DeliverySettingsTest
using namespace delivery_DeliverySettingsTest;

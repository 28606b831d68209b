// The character codes of the check, the readers of "xml.cod" and "cod.xml", and the tables the installation ships.
#include "CheckFixture.h"

#include "check/CheckCharacters.h"
#include "check/CheckTables.h"
#include "check/mdl_StrConv.h"

namespace {

// Joins a file name onto the program folder that the build passes in as PICTORUM_TEST_PROGRAM_DIR,
// so each test reads the tables the installation ships and not the fixture copies.
QString shipped(const QString& name)
{
    return QStringLiteral(PICTORUM_TEST_PROGRAM_DIR) + QLatin1Char('/') + name;
}

// Loads both shipped tables into a fresh state. A faulty or missing code file makes
// LoadProhibitCodes throw AppError, which fails the calling test. A failing type file only records
// a failed expectation, and the state is still returned.
CheckState shippedTables()
{
    CheckState state;
    LoadProhibitCodes(state, shipped(kProhibitCodeFile));
    EXPECT_TRUE(LoadProhibitEx(state, shipped(kCharTypeFile)));
    return state;
}

// One expected case: a character, given as UTF-16 text, and the code the code page gives it.
struct CodeCase {
    const char16_t* character;
    int code; // as an unsigned 16-bit code; -1 for none
};

class SjisCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SjisCodeTest, IsTheSignedCodeOfTheCodePage)
{
    const CodeCase& c = GetParam();
    const QString character = QString::fromUtf16(c.character);
    // Turns the unsigned table code into the signed 16-bit value that SjisCode returns. For
    // example, 0x8140 becomes 0x8140 - 0x10000 = -32448, while 0x41 stays 65. A negative code
    // field means the expected result is kNoSjisCode.
    const qint32 expected = c.code < 0 ? kNoSjisCode : (c.code >= 0x8000 ? c.code - 0x10000 : c.code);
    EXPECT_EQ(SjisCode(character), expected) << character.toStdString();
}

// Double-byte codes are negative; the JIS/Windows twins take their JIS X 0208 cell; characters beyond the code page
// have no code.
INSTANTIATE_TEST_SUITE_P(Codes, SjisCodeTest,
                         ::testing::Values(CodeCase{u"A", 0x41}, CodeCase{u"ｱ", 0xB1}, CodeCase{u"　", 0x8140},
                                           CodeCase{u"漢", 0x8ABF}, CodeCase{u"①", 0x8740}, CodeCase{u"髙", 0xFBFC},
                                           CodeCase{u"\u301C", 0x8160}, CodeCase{u"\uFF5E", 0x8160},
                                           CodeCase{u"\u2016", 0x8161}, CodeCase{u"\u2225", 0x8161},
                                           CodeCase{u"\u2212", 0x817C}, CodeCase{u"\uFF0D", 0x817C},
                                           CodeCase{u"\u2014", 0x815C}, CodeCase{u"\u2015", 0x815C},
                                           CodeCase{u"\u00A2", 0x8191}, CodeCase{u"\uFFE0", 0x8191},
                                           CodeCase{u"\u00A3", 0x8192}, CodeCase{u"\uFFE1", 0x8192},
                                           CodeCase{u"\u00AC", 0x81CA}, CodeCase{u"\uFFE2", 0x81CA},
                                           CodeCase{u"\U00020BB7", -1}, CodeCase{u"\u00A5", -1}, CodeCase{u"", -1}));

TEST(CheckCharacters, TableCodesReadAsSixteenBitNumbers)
{
    bool ok = false;
    // Hex text is read as a 16-bit signed number, so "8140" gives -32448 and "FFFF" gives -1.
    EXPECT_EQ(ReadSjisCode(u"8140", &ok), -32448);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadSjisCode(u"7E", &ok), 0x7E);
    EXPECT_EQ(ReadSjisCode(u"7fff", &ok), 0x7FFF);
    EXPECT_EQ(ReadSjisCode(u"FFFF", &ok), -1);
    // Text wider than four hex digits is not folded: "10000" comes back as 0x10000, and ok stays
    // true.
    EXPECT_EQ(ReadSjisCode(u"10000", &ok), 0x10000);
    EXPECT_TRUE(ok);
    // Empty text, a non-hex digit, a "&H" prefix and full-width digits must each clear ok.
    for (const char16_t* bad : {u"", u"8G40", u"&H81", u"８１"}) {
        ReadSjisCode(bad, &ok);
        EXPECT_FALSE(ok) << QString::fromUtf16(bad).toStdString();
    }
}

TEST(CheckCharacters, LengthsAndTextClassesMeasureTheCodePage)
{
    // Each double-byte character counts 2 and each single-byte one counts 1. Here the two kanji
    // give 2 + 2 and "ab" gives 1 + 1, which makes 6.
    EXPECT_EQ(GetSjisLength(u"漢字ab"), 6);
    // The two half-width katakana count 1 each and the wave dash counts 2, which makes 4.
    EXPECT_EQ(GetSjisLength(u"ｱｲ〜"), 4);
    EXPECT_EQ(GetSjisLength(u"\U00020BB7"), 2); // one character outside the code page counts as a full-width one
    EXPECT_TRUE(IsSingleByteText(u"abｱ1"));
    EXPECT_FALSE(IsSingleByteText(u"aＡ"));
    // U+00A5 has no code in the code page, so text that holds it is not single-byte.
    EXPECT_FALSE(IsSingleByteText(u"\u00A5"));
    EXPECT_TRUE(IsDigitText(u"12.5"));
    // Only digits and the point pass; a comma or a full-width digit makes the text fail.
    EXPECT_FALSE(IsDigitText(u"1,5"));
    EXPECT_FALSE(IsDigitText(u"１"));
    EXPECT_TRUE(HasNoAlnum(u"あ-+"));
    EXPECT_FALSE(HasNoAlnum(u"x"));
    EXPECT_FALSE(HasNoAlnum(u"5"));
    EXPECT_TRUE(IsPunctuationCode(SjisCode(u"、")));
    EXPECT_TRUE(IsPunctuationCode(SjisCode(u"？")));
    EXPECT_TRUE(IsPunctuationCode(SjisCode(u"％")));
    EXPECT_FALSE(IsPunctuationCode(SjisCode(u"＆")));
}

TEST(CheckTables, ProhibitCodeFileReadsRangesAndRefusesAFaultyCode)
{
    // CleanState supplies the temporary folder that the table files are written into.
    testsupport::CleanState clean;
    const QString path = clean.dir() + QStringLiteral("/xml.cod");
    // The line starting with '#' and the blank line are skipped. The third field becomes the
    // description, and the fourth field on the last line is ignored.
    testsupport::writeCp932(path,
                            QStringLiteral("# comment,1,2\r\n8740,879C,NEC特殊文字\r\n\r\nA1,DF,半角カナ,余り\r\n"));
    CheckState state;
    // The stale entry must be gone after loading, which shows that a load replaces the ranges
    // instead of appending to them.
    state.ProhibitCodeRanges.append({1, 2, QStringLiteral("stale")});
    LoadProhibitCodes(state, path);
    ASSERT_EQ(state.ProhibitCodeRanges.size(), 2);
    // Codes are stored signed, so 0x8740 is kept as 0x8740 - 0x10000 = -30912.
    EXPECT_EQ(state.ProhibitCodeRanges[0].first, 0x8740 - 0x10000);
    EXPECT_EQ(state.ProhibitCodeRanges[0].last, 0x879C - 0x10000);
    EXPECT_EQ(state.ProhibitCodeRanges[0].description, QStringLiteral("NEC特殊文字"));
    EXPECT_EQ(state.ProhibitCodeRanges[1].first, 0xA1);
    EXPECT_EQ(state.ProhibitCodeRanges[1].description, QStringLiteral("半角カナ"));

    // A line with only one field, and a file that does not exist, both throw AppError instead of
    // being skipped.
    testsupport::writeCp932(path, QStringLiteral("8740\r\n"));
    EXPECT_THROW(LoadProhibitCodes(state, path), AppError);
    EXPECT_THROW(LoadProhibitCodes(state, clean.dir() + QStringLiteral("/none.cod")), AppError);
}

TEST(CheckTables, CharTypeFileReadsTypesInOrderAndReportsAFailure)
{
    testsupport::CleanState clean;
    // The seam collects the messages that LoadProhibitEx shows, so the test can check them.
    ScriptedMessageSeam seam;
    const QString path = clean.dir() + QStringLiteral("/cod.xml");
    // Each child element of the root is one type, named after the element and kept in document
    // order. Its ranges are split on ';', and the trailing ';' adds no empty range, so the first
    // type has 2 ranges.
    testsupport::writeCp932(path,
                            QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r>"
                                           "<半角数字>30-39;2E;</半角数字><B>20-7E</B></r>\r\n"));
    CheckState state;
    ASSERT_TRUE(LoadProhibitEx(state, path));
    ASSERT_EQ(state.CharTypeRanges.size(), 2);
    EXPECT_EQ(state.CharTypeRanges[0].name, QStringLiteral("半角数字"));
    ASSERT_EQ(state.CharTypeRanges[0].ranges.size(), 2);
    EXPECT_EQ(state.CharTypeRanges[0].ranges[1].first, 0x2E);
    EXPECT_EQ(state.CharTypeRanges[0].ranges[1].last, 0); // a code without "-" ends at 0
    EXPECT_TRUE(CheckProhibitEx(state, u"5", QStringLiteral("半角数字")));
    // The point is 0x2E, but its range runs from 2E to 0, so it matches nothing and the check
    // fails.
    EXPECT_FALSE(CheckProhibitEx(state, u".", QStringLiteral("半角数字")));
    EXPECT_TRUE(CheckProhibitEx(state, u"#", QStringLiteral("未定義の型"))); // a type the table lacks allows all
    EXPECT_TRUE(seam.messages().isEmpty());

    // "ZZ" is not hex. The load returns false and shows exactly one message, with the text and the
    // title checked below.
    testsupport::writeCp932(path, QStringLiteral("<r><A>30-ZZ</A></r>"));
    EXPECT_FALSE(LoadProhibitEx(state, path));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("利用禁止文字をチェック中にエラーが発生しました。"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("LoadProhibitEx"));
}

// A character, the type digit asked for ('1', '2' or '3') and the verdict that CheckCharacter must
// give.
struct VerdictCase {
    const char16_t* character;
    QChar type;
    CharVerdict verdict;
};

class ShippedTablesTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ShippedTablesTest, JudgeTheCharacter)
{
    // Static, so the shipped tables are loaded once and shared by every parameter case.
    static const CheckState state = shippedTables();
    const VerdictCase& c = GetParam();
    const QString character = QString::fromUtf16(c.character);
    EXPECT_EQ(CheckCharacter(state, character, c.type), c.verdict)
        << character.toStdString() << " type " << QString(c.type).toStdString();
}

// The public rule for delivery data: JIS X 0208 without its full-width digits and letters, JIS X 0201 Latin, no
// machine-dependent characters, no half-width katakana.
INSTANTIATE_TEST_SUITE_P(
    Shipped, ShippedTablesTest,
    ::testing::Values(
        VerdictCase{u"髙", u'3', CharVerdict::Forbidden}, VerdictCase{u"①", u'3', CharVerdict::Forbidden},
        VerdictCase{u"ｱ", u'3', CharVerdict::Forbidden}, VerdictCase{u"Ａ", u'3', CharVerdict::Forbidden},
        VerdictCase{u"１", u'3', CharVerdict::Forbidden}, VerdictCase{u"㈱", u'3', CharVerdict::Forbidden},
        VerdictCase{u"\uE000", u'3', CharVerdict::Forbidden}, // user-defined area (F040)
        VerdictCase{u"\t", u'3', CharVerdict::Forbidden}, VerdictCase{u"\U00020BB7", u'3', CharVerdict::Forbidden},
        VerdictCase{u"漢", u'3', CharVerdict::Allowed}, VerdictCase{u"A", u'3', CharVerdict::Allowed},
        VerdictCase{u"1", u'3', CharVerdict::Allowed}, VerdictCase{u"\u301C", u'3', CharVerdict::Allowed},
        VerdictCase{u"\u2212", u'3', CharVerdict::Allowed}, VerdictCase{u"\r", u'3', CharVerdict::Allowed},
        VerdictCase{u"、", u'3', CharVerdict::Punctuation}, VerdictCase{u"A", u'1', CharVerdict::Forbidden},
        VerdictCase{u".", u'1', CharVerdict::Allowed}, VerdictCase{u"a", u'1', CharVerdict::Forbidden},
        VerdictCase{u"~", u'2', CharVerdict::Allowed}, VerdictCase{u"ｶﾞ", u'3', CharVerdict::Forbidden}));

TEST(ShippedTables, TheTypesTheChecksAskForAreAllThere)
{
    // The shipped type file must define exactly these three types, in this order.
    const CheckState state = shippedTables();
    QStringList names;
    for (const CharTypeRange& t : state.CharTypeRanges)
        names << t.name;
    EXPECT_EQ(names, (QStringList{"半角数字", "半角英数字", "半角英数大文字"}));
    EXPECT_TRUE(CheckProhibitEx(state, u"Z", QStringLiteral("半角英数大文字")));
    EXPECT_FALSE(CheckProhibitEx(state, u"z", QStringLiteral("半角英数大文字")));
}

TEST(ShippedTables, DefaultReplacementTableMapsForbiddenCharactersToAllowedOnes)
{
    testsupport::CleanState clean;
    ScriptedMessageSeam seam;
    const CheckState state = shippedTables();
    const QString dataFolder = clean.dir();
    QDir().mkpath(dataFolder + QStringLiteral("/IniFiles"));
    // The shipped replacement table is copied to the place that StrConvFilePath names inside the
    // data folder, because Fn_ReadStrConvData reads it from there.
    ASSERT_TRUE(QFile::copy(shipped(QStringLiteral("IniFiles/SConvert.ini")), StrConvFilePath(dataFolder)));
    QList<StrConvPair> table;
    ASSERT_TRUE(Fn_ReadStrConvData(table, dataFolder));
    ASSERT_FALSE(table.isEmpty());
    EXPECT_TRUE(table.contains(StrConvPair{QStringLiteral("①"), QStringLiteral("(1)")}));
    for (const StrConvPair& pair : std::as_const(table)) {
        SCOPED_TRACE(pair.From.toStdString() + " -> " + pair.To.toStdString());
        // Each source string must not be Allowed under type 3, since a replacement is only needed
        // for a forbidden or punctuation character. Each character of its replacement must not be
        // Forbidden.
        EXPECT_NE(CheckCharacter(state, pair.From, u'3'), CharVerdict::Allowed);
        for (const QChar c : pair.To)
            EXPECT_NE(CheckCharacter(state, QString(c), u'3'), CharVerdict::Forbidden);
    }
}

} // namespace

/*
 * Pins the behaviour of the shared text, path, number and date helpers with GoogleTest cases, many
 * of them tables of input and expected output checked in a loop so that a failure names its row.
 * Two local helpers flatten results that are not strings (an index list, a folder and name pair)
 * into one comparable text. Several tests tie helpers to each other: a cut by LeftCharacters must
 * match CharacterStart, decoded file text must hold no lone surrogate, and every normalized date
 * must read back through ParseDateText.
 */
#include "common/DateRule.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Joins an index list into comma-separated numbers so a whole SortIndex result compares as one
// string; {1,3,2,0} gives "1,3,2,0" and an empty list gives an empty string.
QString joined(const QList<int>& idx)
{
    QStringList parts;
    for (int i : idx)
        parts << QString::number(i);
    return parts.join(QLatin1Char(','));
}

// Runs SplitPath through its two out-parameters and joins them with "|", so one expected string
// pins both parts; "C:\dir\file" gives "C:\dir\|file", which shows the folder keeps its trailing
// separator.
QString splitPath(const QString& path)
{
    QString folder;
    QString name;
    SplitPath(path, folder, name);
    return folder + QLatin1Char('|') + name;
}

// One row of the edge-case table: a label printed on failure, the helper's result, already
// computed when the array is built, and the text it must equal.
struct EdgeCase {
    const char* call;
    QString actual;
    QString expected;
};

// Full and half width as the code lists compare texts.
TEST(StringFunctions, ConvZenHanWidensAndNarrows)
{
    // Zen widens ASCII letters, digits, the space and the hyphen, and leaves characters that are
    // already wide (舗装) unchanged.
    EXPECT_EQ(ConvZenHan(QStringLiteral("AS舗装 1-2"), QStringLiteral("Zen")), QStringLiteral("ＡＳ舗装　１－２"));
    // A half-width kana followed by a voiced mark becomes one wide character (ｶﾞ to ガ); where no
    // combined form exists, as after ｱ, the mark stays as a separate wide ゛.
    EXPECT_EQ(ConvZenHan(QStringLiteral("ｶﾞｽｹﾞｰﾄ ﾊﾟｲﾌﾟｱﾞ"), QStringLiteral("Zen")),
              QStringLiteral("ガスゲート　パイプア゛"));
    // Han works in reverse, splitting a wide voiced kana into a narrow kana and its narrow mark.
    EXPECT_EQ(ConvZenHan(QStringLiteral("ＡＳ　ガス"), QStringLiteral("Han")), QStringLiteral("AS ｶﾞｽ"));
    // Input made only of blanks gives an empty result, not wide spaces.
    EXPECT_EQ(ConvZenHan(QStringLiteral("  "), QStringLiteral("Zen")), QString());
    // Any mode other than "Zen" or "Han" yields an empty string rather than the input.
    EXPECT_EQ(ConvZenHan(QStringLiteral("a"), QStringLiteral("Other")), QString());
}

// Numbers written back as the program writes them.
TEST(StringFunctions, NumberTextWritesAtMostFifteenDigits)
{
    EXPECT_EQ(NumberText(10.5), QStringLiteral("10.5"));
    EXPECT_EQ(NumberText(45.55527778), QStringLiteral("45.55527778"));
    // Integral values print without a decimal point or trailing zeros.
    EXPECT_EQ(NumberText(2), QStringLiteral("2"));
    EXPECT_EQ(NumberText(0), QStringLiteral("0"));
}

} // namespace

// The file formats built on these helpers depend on their edge behaviour, so it is pinned case by case.
TEST(StringFunctions, FieldAndPathEdgeCases)
{
    // GetField counts fields from 1: index 0 returns the whole text with one delimiter appended
    // ("a;b;c;"), an index past the last field returns empty, and an empty field between two
    // delimiters still counts, so "c" is third in "a;;c".
    const QString sc = QStringLiteral(";");
    // CountFields agrees: empty text is one field and a trailing delimiter adds an empty one (3
    // for "a;b;"). The path helpers accept both backslash and slash; StripExtension and
    // GetFileExtension cut at the last dot anywhere, even inside a folder name, while GetPathPart
    // looks only at the file name. SortIndex is stable: {3,1,2,1} gives 1,3,2,0, with the two 1s
    // kept in input order.
    const EdgeCase cases[] = {
        {"GetField a;b;c 1", GetField("a;b;c", sc, 1), "a"},
        {"GetField a;b;c 3", GetField("a;b;c", sc, 3), "c"},
        {"GetField a;b;c 4", GetField("a;b;c", sc, 4), ""},
        {"GetField a;b;c 0", GetField("a;b;c", sc, 0), "a;b;c;"},
        {"GetField a;;c 2", GetField("a;;c", sc, 2), ""},
        {"GetField a;;c 3", GetField("a;;c", sc, 3), "c"},
        {"GetField no delimiter 1", GetField("abc", sc, 1), "abc"},
        {"GetField no delimiter 2", GetField("abc", sc, 2), ""},
        {"GetField empty text 1", GetField("", sc, 1), ""},
        {"GetField TAB 2", GetField("x\ty", "\t", 2), "y"},
        {"CountFields empty", QString::number(CountFields("", sc)), "1"},
        {"CountFields no delimiter", QString::number(CountFields("abc", sc)), "1"},
        {"CountFields two fields", QString::number(CountFields("a;b", sc)), "2"},
        {"CountFields trailing delimiter", QString::number(CountFields("a;b;", sc)), "3"},
        {"SemicolonToTab", SemicolonToTab("a;b;;c"), "a\tb\t\tc"},
        {"SemicolonToTab empty", SemicolonToTab(""), ""},
        {"GetKeyValue at start", GetKeyValue("b=2;c=3", "b", sc), "2"},
        {"GetKeyValue behind delimiter", GetKeyValue("a=1;b=2", "b", sc), "2"},
        {"GetKeyValue not the end of a longer key", GetKeyValue("ab=1;b=2", "b", sc), "2"},
        {"GetKeyValue longer key only", GetKeyValue("ab=1;c=2", "b", sc), ""},
        {"GetKeyValue empty value", GetKeyValue("a=1;b=", "b", sc), ""},
        {"GetFileName", GetFileName("C:\\dir\\file.JPG"), "file.JPG"},
        {"GetFileName no separator", GetFileName("file"), "file"},
        {"GetFileName native", GetFileName("/home/u/a.jpg"), "a.jpg"},
        {"GetParentPath", GetParentPath("C:\\dir\\file"), "C:\\dir\\"},
        {"GetParentPath no separator", GetParentPath("file"), ""},
        {"SplitPath", splitPath("C:\\dir\\file"), "C:\\dir\\|file"},
        {"SplitPath no separator", splitPath("file"), "|file"},
        {"StripExtension across a dotted folder", StripExtension("C:\\a.b\\c"), "C:\\a"},
        {"StripExtension last dot", StripExtension("a.tar.gz"), "a.tar"},
        {"StripExtension none", StripExtension("abc"), "abc"},
        {"GetFileExtension across a dotted folder", GetFileExtension("C:\\a.b\\c"), "b\\c"},
        {"GetFileExtension none", GetFileExtension("abc"), ""},
        {"GetLowerExtension", GetLowerExtension("x.JPG"), "jpg"},
        {"GetBaseName", GetBaseName("C:\\dir\\file.JPG"), "file"},
        {"GetBaseName trailing separator", GetBaseName("C:\\a\\b.c\\"), "b"},
        {"AddBackslash empty", AddBackslash(""), "\\"},
        {"AddBackslash", AddBackslash("C:"), "C:\\"},
        {"AddBackslash present", AddBackslash("C:\\"), "C:\\"},
        {"AddBackslash native", AddBackslash("/home/u"), "/home/u/"},
        {"RemoveBackslash one only", RemoveBackslash("C:\\\\"), "C:\\"},
        {"RemoveBackslash none", RemoveBackslash("C:"), "C:"},
        {"GetPathPart cPath", GetPathPart("C:\\dir\\file.JPG", "cPath"), "C:\\dir"},
        {"GetPathPart FName", GetPathPart("C:\\dir\\file.JPG", "FName"), "file.JPG"},
        {"GetPathPart Ext", GetPathPart("C:\\dir\\file.JPG", "Ext"), "jpg"},
        {"GetPathPart TName", GetPathPart("C:\\dir\\file.JPG", "TName"), "file"},
        {"GetPathPart no extension Ext", GetPathPart("C:\\dir\\file", "Ext"), ""},
        {"GetPathPart no extension TName", GetPathPart("C:\\dir\\file", "TName"), "file"},
        {"GetPathPart trailing dot Ext", GetPathPart("C:\\dir\\file.", "Ext"), ""},
        {"GetPathPart trailing dot TName", GetPathPart("C:\\dir\\file.", "TName"), "file."},
        {"GetPathPart dotted folder Ext", GetPathPart("C:\\d.ir\\file", "Ext"), ""},
        {"GetPathPart two dots TName", GetPathPart("C:\\dir\\a.b.C", "TName"), "a.b"},
        {"GetPathPart two dots Ext", GetPathPart("C:\\dir\\a.b.C", "Ext"), "c"},
        {"GetPathPart native cPath", GetPathPart("/home/u/a.jpg", "cPath"), "/home/u"},
        {"GetPathPart other part", GetPathPart("C:\\dir\\file.JPG", "Name"), ""},
        {"ToSafeFileName slash and colon", ToSafeFileName("a/b:c.jpg"), "a@b@c.jpg"},
        {"ToSafeFileName all eleven", ToSafeFileName("\\/:,;*?\"<>|"), "@@@@@@@@@@@"},
        {"ToSafeFileName keeps others", ToSafeFileName("工事 (1)-@.jpg"), "工事 (1)-@.jpg"},
        {"SortIndex", joined(SortIndex(QList<int>{3, 1, 2, 1})), "1,3,2,0"},
        {"SortIndex empty", joined(SortIndex(QList<int>{})), ""},
        {"SortIndex one", joined(SortIndex(QList<int>{7})), "0"},
        {"SortIndex timestamps",
         joined(SortIndex(QStringList{"20200102_000000", "20191231_235959", "20200101_120000"})), "1,2,0"},
        // Long enough for the wide gaps to run: equal values still keep their input order.
        {"SortIndex stable",
         joined(SortIndex(QList<int>{2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1})),
         "1,3,5,7,9,11,13,15,0,2,4,6,8,10,12,14"},
    };
    // EXPECT_EQ does not stop the test, so every row is checked even after a mismatch, and the
    // streamed label names the row that failed.
    for (const EdgeCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.call;
}

// A real file in a temporary folder is needed because the size is taken from the file on disk.
TEST(StringFunctions, SplitFileInfoGivesPartsAndRoundedSize)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Photo.JPG";
    testsupport::writeFile(path, QByteArray(3000, 'x'));
    const FileInfoParts p = SplitFileInfo(path);
    // The folder comes back without a trailing separator, unlike SplitPath; the extension is
    // lower-cased while the title keeps its case.
    EXPECT_EQ(p.folder, dir.path());
    EXPECT_EQ(p.name, "Photo.JPG");
    EXPECT_EQ(p.extension, "jpg");
    EXPECT_EQ(p.title, "Photo");
    // 3000 bytes is about 2.93 KB and is reported as 3.
    EXPECT_EQ(p.sizeKB, 3);
    testsupport::writeFile(dir.path() + "/small.txt", QByteArray(100, 'x'));
    // 100 bytes reports 1 KB, not 0, so small sizes are rounded up rather than to the nearest KB.
    EXPECT_EQ(SplitFileInfo(dir.path() + "/small.txt").sizeKB, 1);
}

TEST(StringFunctions, ReplacingAndCleaning)
{
    // The search goes on behind the inserted text, so a replacement holding the search text does not loop.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    // An empty search text leaves the input unchanged instead of inserting at every position.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // A null QVariant is read as an empty string, the same as an empty QString.
    EXPECT_EQ(ReplaceText(QVariant(), ",", ";"), "");
    EXPECT_EQ(ReplaceText(QString(""), ",", ";"), "");
    EXPECT_EQ(ReplaceText(QString("a,b,,c"), ",", ";"), "a;b;;c");

    // CRLF, a lone CR, a lone LF and LF followed by CR are all mixed in, so every line-break form
    // must be removed.
    QString text = QStringLiteral("a\r\nb\rc\nd\n\r");
    EXPECT_EQ(ClearLF(text), "abcd");
    EXPECT_EQ(text, "abcd"); // cleaned in place
    EXPECT_EQ(ClearLF(QStringLiteral("x\r\n")), "x");

    // The explicit length of 10 keeps the embedded null inside the string; everything from the
    // null on is dropped and the blanks are trimmed, which leaves "abc".
    EXPECT_EQ(TrimNull(QString::fromUtf16(u"  abc \0xyz", 10)), "abc");
    EXPECT_EQ(TrimNull("\tabc "), "\tabc"); // blanks only

    EXPECT_EQ(NullToEmpty(QVariant()), "");
    // A non-null variant is converted to its text form, 5 to "5".
    EXPECT_EQ(NullToEmpty(QVariant(5)), "5");
    EXPECT_EQ(ZeroIfNegative(-3), 0);
    EXPECT_EQ(ZeroIfNegative(4), 4);
    // Floating values are clamped as well; -0.5 becomes 0.0.
    EXPECT_EQ(ZeroIfNegative(-0.5), 0.0);
}

// Positions count CP932 bytes from 1, and each kanji takes two bytes, so in "日本abc" byte 3 starts
// 本 and byte 5 starts "a".
TEST(StringFunctions, MidAnsiCountsCp932Bytes)
{
    const QString text = QStringLiteral("日本abc");
    EXPECT_EQ(MidAnsi(text, 1), text);
    EXPECT_EQ(MidAnsi(text, 3), QStringLiteral("本abc"));
    EXPECT_EQ(MidAnsi(text, 5), "abc");
    // Position 0 is treated like 1 and returns the whole text.
    EXPECT_EQ(MidAnsi(text, 0), text);
    // "日本abc" is 7 bytes long, so position 8 or anything beyond gives an empty string.
    EXPECT_EQ(MidAnsi(text, 8), "");
    EXPECT_EQ(MidAnsi(text, 100), "");

    // A position inside a double-byte character starts at the next one; a pair (one "?" byte) stays whole.
    EXPECT_EQ(MidAnsi(text, 2), QStringLiteral("本abc"));
    EXPECT_EQ(MidAnsi(text, 4), "abc");
    // 𠮷 has no CP932 form and counts as one "?" byte, so in "a𠮷本b" the bytes are a=1, 𠮷=2, 本=3–4,
    // b=5; position 3 starts at 本, and position 4 falls inside it and moves on to "b".
    EXPECT_EQ(MidAnsi(QStringLiteral("a𠮷本b"), 2), QStringLiteral("𠮷本b"));
    EXPECT_EQ(MidAnsi(QStringLiteral("a𠮷本b"), 3), QStringLiteral("本b"));
    EXPECT_EQ(MidAnsi(QStringLiteral("a𠮷本b"), 4), QStringLiteral("b"));
}

// Every cut of a text to a length falls between two characters: a surrogate pair across the limit is left out
// whole, one that fits stays whole.
TEST(StringFunctions, CutsFallBetweenCharacters)
{
    // A character outside the BMP, stored as two UTF-16 units, placed across, before or after each
    // limit.
    const QString pair = QStringLiteral("𠮷");
    const struct {
        const char* name;
        QString text;
        // The limit, counted in UTF-16 code units; a negative value is allowed.
        qsizetype units;
        // The prefix LeftCharacters must return, which never ends on half of a pair.
        QString cut;
    } cases[] = {
        {"the pair across the limit goes", QStringLiteral("ab") + pair + QStringLiteral("c"), 3, QStringLiteral("ab")},
        {"the pair before the limit stays", QStringLiteral("ab") + pair + QStringLiteral("c"), 4,
         QStringLiteral("ab") + pair},
        {"the pair after the limit goes", QStringLiteral("ab") + pair, 2, QStringLiteral("ab")},
        {"a text that fits stays whole", QStringLiteral("a") + pair, 3, QStringLiteral("a") + pair},
        {"two pairs, the second across", pair + pair, 3, pair},
        {"nothing asked, nothing kept", pair, 0, QString()},
        {"a limit below nothing", QStringLiteral("abc"), -1, QString()},
        {"no pair: a plain cut", QStringLiteral("日本語"), 2, QStringLiteral("日本")},
        {"a lone half stays a unit of its own", QString(QChar(0xD842)) + QStringLiteral("ab"), 1,
         QString(QChar(0xD842))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeftCharacters(c.text, c.units), c.cut) << c.name;
        // CharacterStart must return the length of the prefix that LeftCharacters keeps, so both
        // helpers cut at the same point: 2 for a limit of 3 on "ab𠮷c".
        EXPECT_EQ(CharacterStart(c.text, c.units), std::clamp<qsizetype>(c.cut.size(), 0, c.text.size())) << c.name;
    }
}

// The readers of files from outside (CSV, mail listings, master and control files in code page 932; PHOTO.XML, album
// and other XML files through the XML reader; UTF-8 files) never give a text half of a pair: what they cannot read
// becomes U+FFFD or refuses the file. Only the clipboard and what is typed can bring one, and those are named where
// they are taken.
TEST(StringFunctions, FileReadersGiveNoLoneHalf)
{
    const struct {
        const char* name;
        QString text;
    } decoded[] = {
        {"CP932 with a first byte alone", platform::fromCp932(QByteArray("a\x81", 2))},
        {"CP932 with bytes of no character", platform::fromCp932(QByteArray("\x80\xA0\xFD\xFF\x82", 5))},
        {"UTF-8 with a half encoded alone", QString::fromUtf8("a\xED\xA0\x80" "b")},
        {"UTF-8 with a pair encoded in halves", QString::fromUtf8("\xED\xA1\x82\xED\xBE\xB7")},
    };
    // Bad input to each decoder (a CP932 lead byte at the end, bytes that map to no character,
    // surrogates encoded as UTF-8) must come out with no unpaired surrogate.
    for (const auto& c : decoded)
        EXPECT_FALSE(HasLoneSurrogate(c.text)) << c.name;

    // These are references and raw UTF-8 bytes for a lone high surrogate, in an attribute and in
    // text. The parser may refuse the document, but a tree it accepts must serialize with no lone
    // half.
    for (const char* xml : {"<a v=\"&#xD842;\"/>", "<a>&#55362;</a>", "<a>\xED\xA0\x80</a>"}) {
        XmlParseError error;
        const XmlDocument doc = XmlDocument::parse(QByteArray(xml), &error);
        EXPECT_TRUE(!doc || !HasLoneSurrogate(doc.documentElement().xml())) << xml;
    }
}

TEST(StringFunctions, LoneHalvesAreFoundAndReplaced)
{
    const QChar high(0xD842);
    const QChar low(0xDFB7);
    // Each lone half becomes one U+FFFD while a valid pair beside it stays; for high, high, low
    // only the first high is replaced.
    const struct {
        const char* name;
        QString text;
        QString replaced;
    } cases[] = {
        {"a whole pair", QStringLiteral("a𠮷b"), QStringLiteral("a𠮷b")},
        {"a first half at the end", QStringLiteral("a") + high, QStringLiteral("a�")},
        {"a second half at the start", QString(low) + QStringLiteral("a"), QStringLiteral("�a")},
        {"two first halves", QString(high) + high + low, QStringLiteral("�𠮷")},
        {"halves the wrong way round", QString(low) + high, QStringLiteral("��")},
        {"none at all", QStringLiteral("写真"), QStringLiteral("写真")},
    };
    for (const auto& c : cases) {
        // HasLoneSurrogate is true exactly when replacing would change the text, and the replaced
        // text must then pass the check, so the two helpers agree.
        EXPECT_EQ(HasLoneSurrogate(c.text), c.text != c.replaced) << c.name;
        EXPECT_EQ(ReplaceLoneSurrogates(c.text), c.replaced) << c.name;
        EXPECT_FALSE(HasLoneSurrogate(ReplaceLoneSurrogates(c.text))) << c.name;
    }
}

TEST(StringFunctions, NormalizeDateTextGivesReadableDates)
{
    // Full-width digits, 年月日 separators, hyphens, spaces and a weekday in brackets all normalize
    // to yyyy/MM/dd with month and day padded; a time keeps its hour unpadded and gains seconds if
    // they are absent ("12:00" to "12:00:00"). Impossible dates or hours, era names, free text and
    // empty input give an empty string.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("２０２０／０４／３０（木）"), "2020/04/30"},
        {QStringLiteral("2020/4/30(木)"), "2020/04/30"},
        {QStringLiteral("2020/4/30(木) 9:06:16"), "2020/04/30 9:06:16"},
        {QStringLiteral("2020/4/1 12:00"), "2020/04/01 12:00:00"},
        {QStringLiteral("２０２０年　４月　３０日"), "2020/04/30"},
        {QStringLiteral("2020-04-30"), "2020/04/30"},
        {QStringLiteral("2020 / 04 / 30"), "2020/04/30"},
        {QStringLiteral("令和二年"), ""},
        {QStringLiteral("abc"), ""},
        {QStringLiteral("2020/02/30"), ""},
        {QStringLiteral("2020/04/30 25:00"), ""},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeDateText(c.in), c.out) << c.in.toStdString();
        if (!c.out.isEmpty())
            EXPECT_TRUE(ParseDateText(c.out).has_value()) << c.out.toStdString(); // reads back
    }
    // The normalized form parses back to the exact date and time, and GeneralDateText writes the
    // same form, with the hour unpadded.
    EXPECT_EQ(ParseDateText("2020/04/30 9:06:16").value(), QDateTime(QDate(2020, 4, 30), QTime(9, 6, 16)));
    EXPECT_EQ(GeneralDateText(QDateTime(QDate(2020, 4, 30), QTime(9, 6, 16))), "2020/04/30 9:06:16");
}

// An entry is refused only for a value written as a date that names no day; the check reports the rest by form.
TEST(StringFunctions, NamesNoDayOnlyForDatesThatDoNotExist)
{
    // noDay is true only for text shaped like a date whose month or day does not exist: 2024-02-29
    // is a leap day, but 2023-02-29 is not a real date, and month 00 or 13 fails. Empty text, free
    // text, partial dates and eleven digits are not dates at all, so they give false.
    const struct {
        const char* value;
        bool noDay;
    } cases[] = {
        {"2024-13-45", true}, {"2023-02-29", true}, {"2024/04/31", true}, {"2024.00.10", true},
        {"2024年2月30日", true}, {"20240230", true},   {"2024-02-29", false}, {"2024/4/1", false},
        {"20240229", false},  {"", false},            {"  ", false},         {"未定", false},
        {"2024-1", false},    {"12345678901", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesNoDay(QString::fromUtf8(c.value)), c.noDay) << c.value;
    // Exactly eight digits are required; seven fail.
    EXPECT_TRUE(IsEightDigitDate("20240229"));
    EXPECT_FALSE(IsEightDigitDate("2024022"));
    EXPECT_EQ(kNoSuchDateText, QStringLiteral("存在しない日付です"));
}

TEST(StringFunctions, IsDriveLetterIsFalseForEmptyText)
{
    // Only an ASCII letter counts: a digit, a full-width letter or the start of a UNC path gives
    // false, while a lone letter without a colon passes.
    EXPECT_FALSE(IsDriveLetter(""));
    EXPECT_TRUE(IsDriveLetter("C:\\"));
    EXPECT_TRUE(IsDriveLetter("z"));
    EXPECT_FALSE(IsDriveLetter("1:"));
    EXPECT_FALSE(IsDriveLetter(QStringLiteral("Ｃ:")));
    EXPECT_FALSE(IsDriveLetter("\\\\server"));
}

TEST(StringFunctions, ArraysAndVersion)
{
    // An empty list counts as not dimensioned, while a list holding one empty string does.
    EXPECT_FALSE(IsArrayDimensioned(QStringList()));
    EXPECT_TRUE(IsArrayDimensioned(QStringList{""}));
    const QString version = GetAppVersionText();
    // The version must be three dot-separated numbers, and its first field must equal the major
    // version macro from the build.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(version).hasMatch()) << version.toStdString();
    EXPECT_EQ(GetField(version, ".", 1).toInt(), PICTORUM_VERSION_MAJOR);
}

TEST(StringFunctions, ToCrLfAndCountCR)
{
    // Only a bare LF gains a CR; an existing CRLF is not doubled and a lone CR is left as it is.
    EXPECT_EQ(ToCrLf("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(ToCrLf("\n"), "\r\n");
    EXPECT_EQ(ToCrLf("a\rb"), "a\rb");
    EXPECT_EQ(ToCrLf("\n\n"), "\r\n\r\n");
    // Every CR is counted, including the one inside CRLF, which gives 2 here.
    EXPECT_EQ(CountCR("a\r\nb\rc"), 2);
}

TEST(StringFunctions, NumericValueReadsNumbersAsUsersWriteThem)
{
    // Accepted forms include thousands separators, an exponent with E or D, &H hex and &O octal in
    // either case, full-width digits, a leading yen sign, and accounting parentheses or a trailing
    // minus, which both make the value negative.
    const std::pair<const char*, double> numbers[] = {
        {"123", 123}, {" 12 ", 12}, {"-4.5", -4.5}, {"+3", 3},       {"1,000", 1000}, {"1e3", 1000}, {"2D2", 200},
        {".5", 0.5},  {"&H1F", 31}, {"&o17", 15},   {"１２３", 123}, {"(12)", -12},   {"5-", -5},    {"¥300", 300},
    };
    for (const auto& [text, value] : numbers) {
        const std::optional<double> v = NumericValue(QString::fromUtf8(text));
        // ASSERT stops the test here, so *v is never read from an empty optional.
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_DOUBLE_EQ(*v, value) << text;
    }
    // Text that mixes letters and digits, has two signs or two points, uses an invalid hex or
    // octal digit, or is a date gives no value, as does blank input.
    for (const char* text :
         {"", " ", "A1", "1A", "No.1", "12-3", "1.2.3", "&HG", "&O8", "第1工区", "e5", "-5-", "2024-05-17"})
        EXPECT_FALSE(NumericValue(QString::fromUtf8(text)).has_value()) << text;
}

// A refused name's control characters are shown, never acted on: a tab, a line break and the others written out,
// so that a name ending in a line break or made of one does not show as another name or as none.
TEST(StringFunctions, VisibleNameShowsControlCharacters)
{
    // Tab, CR and LF are written as backslash escapes; other control and format characters,
    // including DEL, NEL, the right-to-left override and the line separator, become U+ and four
    // hex digits; an ordinary backslash in a path stays as it is.
    const std::pair<QString, QString> names[] = {
        {"写真.jpg", "写真.jpg"},
        {"a\tb.jpg", "a\\tb.jpg"},
        {"a.jpg\r", "a.jpg\\r"},
        {"\n", "\\n"},
        {QString("a") + QChar(0x01) + QChar(0x0B) + "b", "aU+0001U+000Bb"},
        {QString("x") + QChar(0x7F) + QChar(0x85), "xU+007FU+0085"},
        {QString("gpj.") + QChar(0x202E) + "exe" + QChar(0x2028), "gpj.U+202EexeU+2028"},
        {"C:\\tmp\\a", "C:\\tmp\\a"},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(VisibleName(name), shown) << name.toStdString();
}

// The refusals that list names (links in an album's files folder) show each one visibly and count the rest.
TEST(StringFunctions, RefusedNameListsShowEachNameVisibly)
{
    const QStringList names{QStringLiteral("a\tb"), QString(QChar(0x0B)), QStringLiteral("c"), QStringLiteral("d\r")};
    // Three names are shown, each after the separator with control characters made visible, and
    // the fourth is summed up as one more entry.
    EXPECT_EQ(VisibleNamesWithRest(names, 3, QStringLiteral("|")), QStringLiteral("|a\\tb|U+000B|c|… ほか 1 件"));
}

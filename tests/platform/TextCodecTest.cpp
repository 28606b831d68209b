#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextCodec, MachineDependentCharactersSurvive)
{
    const QString text = QStringLiteral("①～髙ｱ㈱");
    bool lossless = false;
    const QByteArray bytes = platform::toCp932(text, &lossless);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(platform::fromCp932(bytes), text);
    // "～" is the full-width tilde 0x8160 in CP932.
    EXPECT_EQ(platform::toCp932(QStringLiteral("～")), QByteArray("\x81\x60"));
}

TEST(TextCodec, ReportsCharactersWithoutCp932Form)
{
    bool lossless = true;
    platform::toCp932(QString::fromUtf8("a😀"), &lossless);
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(platform::isCp932Encodable(QString::fromUtf8("😀")));
    // A failed conversion does not taint the next ones (the converters are kept from call to call).
    EXPECT_TRUE(platform::isCp932Encodable(QString::fromUtf8("写真")));
    EXPECT_EQ(platform::fromCp932(QByteArray("\x82\xa0", 2)), QString::fromUtf8("あ"));
    platform::fromCp932(QByteArray("\x82", 1));
    EXPECT_EQ(platform::fromCp932(QByteArray("\x82\xa0", 2)), QString::fromUtf8("あ"));
}

// One encoder for every CP932 file: ASCII as itself (the converter's table would exchange DEL and two other
// controls), the forms other systems type for JIS X 0208 cells as those cells, a character the code page lacks as
// "?" (never bytes that do not decode), named by charactersWithoutCp932.
TEST(TextCodec, EveryTextEncodesToBytesThatDecode)
{
    const struct {
        const char* text;
        QByteArray bytes;
        const char* lost;
    } cases[] = {
        {"a\x7f\x1a\x1c~\\", QByteArray("a\x7f\x1a\x1c~\\"), ""},
        {"\u301C\u2016\u2212\u00A2\u00A3\u00AC\u2014", QByteArray("\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C"), ""},
        {"\uFF5E\u2225\uFF0D", QByteArray("\x81\x60\x81\x61\x81\x7C"), ""},
        {"caf\u00E9", QByteArray("caf?"), "\u00E9"},
        {"\U0001F600\u00E9\U0001F600\u9AD9", QByteArray("??\?") + platform::toCp932(QStringLiteral("髙")), "\U0001F600\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        bool lossless = false;
        EXPECT_EQ(platform::toCp932(text, &lossless), c.bytes);
        EXPECT_EQ(lossless, *c.lost == '\0');
        EXPECT_EQ(platform::isCp932Encodable(text), *c.lost == '\0');
        EXPECT_EQ(platform::charactersWithoutCp932(text), QString::fromUtf8(c.lost));
    }
    // What was written with the three controls reads back as written.
    EXPECT_EQ(platform::fromCp932(QByteArray("a\x7f\x1a\x1c\x82\xa0")), QString::fromUtf8("a\x7f\x1a\x1cあ"));
}

// Delivery XML: JIS X 0208 (and ASCII, half-width katakana) as bytes; what code page 932 adds as hexadecimal
// references; what it lacks as decimal ones.
TEST(TextCodec, ShiftJisXmlOfJisX0208Alone)
{
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"写真 ｱ≒～￢", platform::toCp932(QString::fromUtf8("写真 ｱ≒～￢"))},
        {"①", "&#x2460;"},
        {"㈱髙ⅰ", "&#x3231;&#x9AD9;&#x2170;"},
        {"\xee\x80\x80", "&#xE000;"}, // the user-defined area
        {"雪☃𠮷", platform::toCp932(QString::fromUtf8("雪")) + "&#9731;&#134071;"},
        {"a\x7f", "a"},                            // DEL is left out, as other controls are
        {"\xe2\x88\x92\x7f①", "\x81\x7c&#x2460;"}, // also next to a reference
        {"1\xe3\x80\x9c" "2", "1\x81\x60" "2"},   // the wave dash as its JIS X 0208 cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::toShiftJisXml(QString::fromUtf8(c.text)), c.bytes);
        EXPECT_EQ(platform::isShiftJisEncodable(QString::fromUtf8(c.text)), !c.bytes.contains("&#"));
    }
}

TEST(TextCodec, LinesAndAtomicWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/sub/lines.txt";
    ASSERT_TRUE(platform::writeTextCp932(path, platform::joinCrLf({"一", "", "三"})));
    EXPECT_EQ(testsupport::readFile(path), platform::toCp932(QStringLiteral("一\r\n\r\n三\r\n")));
    bool ok = false;
    EXPECT_EQ(platform::readLinesCp932(path, &ok), QStringList({"一", "", "三"}));
    EXPECT_TRUE(ok);
    platform::readLinesCp932(dir.path() + "/missing", &ok);
    EXPECT_FALSE(ok);
}

// Text read a piece at a time, pieces as small as a byte: the pieces decode to the text the whole bytes decode to
// (characters of two bytes, the ASCII controls the converter would exchange, a broken character), and the lines come
// out the same whatever the cuts, each line end as its kind of file has it.
TEST(TextCodec, PiecesAndLinesReadAsTheWholeText)
{
    using platform::LineEnds;
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList any;      // LineEnds::Any
        QStringList crLfOrLf; // LineEnds::CrLfOrLf
        QStringList crLf;     // LineEnds::CrLf
    };
    const QByteArray kanji = platform::toCp932(QStringLiteral("髙①表"));
    const QString k = QStringLiteral("髙①表");
    // A broken character decodes as the converter decodes it in the whole text.
    const QString brokenText = platform::fromCp932("x\x81\r\ny\x81");
    const QString broken = brokenText.section(QLatin1Char('\r'), 0, 0);
    const QString lastBroken = brokenText.section(QLatin1Char('\n'), 1);
    const Case cases[] = {
        {"empty", "", {}, {}, {}},
        {"one line end", "\r\n", {""}, {""}, {""}},
        {"every kind of end",
         "a\r\nb\nc\rd\r\n\r\ne",
         {"a", "b", "c", "d", "", "e"},
         {"a", "b", "c\rd", "", "e"},
         {"a", "b\nc\rd", "", "e"}},
        {"two-byte characters",
         kanji + "\r\n" + kanji + "," + kanji,
         {k, k + "," + k},
         {k, k + "," + k},
         {k, k + "," + k}},
        {"a CR last", "a\r", {"a"}, {"a\r"}, {"a\r"}},
        {"a CR before a CR LF", "a\r\r\nb", {"a", "", "b"}, {"a\r", "b"}, {"a\r", "b"}},
        {"controls kept",
         QByteArray("a\x1A\x7F\x1C") + kanji + "\n",
         {"a\x1A\x7F\x1C" + k},
         {"a\x1A\x7F\x1C" + k},
         {"a\x1A\x7F\x1C" + k + "\n"}},
        {"a broken character before a line end",
         QByteArray("x\x81\r\ny\x81"),
         {broken, lastBroken},
         {broken, lastBroken},
         {broken, lastBroken}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(65536)}) {
            SCOPED_TRACE(pieceBytes);
            platform::Cp932Pieces pieces(c.bytes, pieceBytes);
            QString joined;
            for (QString piece; pieces.next(piece);)
                joined += piece;
            EXPECT_EQ(joined, platform::fromCp932(c.bytes));
            const std::pair<LineEnds, QStringList> kinds[] = {
                {LineEnds::Any, c.any}, {LineEnds::CrLfOrLf, c.crLfOrLf}, {LineEnds::CrLf, c.crLf}};
            for (const auto& [ends, expected] : kinds) {
                platform::Cp932Lines lines(c.bytes, ends, pieceBytes);
                QStringList read;
                for (QString line; lines.next(line);)
                    read << line;
                EXPECT_EQ(read, expected) << int(ends);
                QString after;
                EXPECT_FALSE(lines.next(after));
            }
        }
    }
    EXPECT_EQ(platform::linesFromCp932("a\r\nb\rc\n"), (QStringList{"a", "b", "c"}));
}

// A write that fails part-way (a full disk, here a file-size limit) leaves the previous file as it was.
TEST(TextCodec, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/keep.txt";
    ASSERT_TRUE(platform::writeFileAtomic(path, QByteArray(100, 'a')));
    bool written = true;
    QString error;
    testsupport::withFileSizeLimit(512,
                                   [&] { written = platform::writeFileAtomic(path, QByteArray(5000, 'b'), &error); });
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path), QByteArray(100, 'a'));
}

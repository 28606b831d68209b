#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QHash>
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
    const QChar high(0xD842); // the first half of 𠮷
    const QChar low(0xDFB7);  // its second half
    const struct {
        QString text;
        QByteArray bytes;
        QStringList lost;
    } cases[] = {
        {QString::fromUtf8("a\x7f\x1a\x1c~\\"), QByteArray("a\x7f\x1a\x1c~\\"), {}},
        {QString::fromUtf8("\u301C\u2016\u2212\u00A2\u00A3\u00AC\u2014"),
         QByteArray("\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C"), {}},
        {QString::fromUtf8("\uFF5E\u2225\uFF0D"), QByteArray("\x81\x60\x81\x61\x81\x7C"), {}},
        {QString::fromUtf8("caf\u00E9"), QByteArray("caf?"), {QString::fromUtf8("\u00E9")}},
        {QString::fromUtf8("\U0001F600\u00E9\U0001F600\u9AD9"), QByteArray("??\?") + platform::toCp932(QStringLiteral("髙")),
         {QString::fromUtf8("\U0001F600"), QString::fromUtf8("\u00E9")}},
        // A value cut after the first half of a pair: the half is no character of the code page.
        {QStringLiteral("野家") + high, platform::toCp932(QStringLiteral("野家")) + '?', {QString(high)}},
        {QStringLiteral("a") + high + QStringLiteral("b"), QByteArray("a?b"), {QString(high)}},
        // Halves apart stay apart, and a half is not the pair it belongs to.
        {QString(high) + QStringLiteral("x") + low + QString::fromUtf8("\U00020BB7") + high,
         QByteArray("?x??\?"), {QString(high), QString(low), QString::fromUtf8("\U00020BB7")}},
        // U+F86F has no form of its own: the converter's 0x8782 is "№".
        {QString::fromUtf8("No\uF86F1"), QByteArray("No?1"), {QString::fromUtf8("\uF86F")}},
        {QString::fromUtf8("\u2116"), QByteArray("\x87\x82"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        bool lossless = false;
        EXPECT_EQ(platform::toCp932(c.text, &lossless), c.bytes);
        EXPECT_EQ(lossless, c.lost.isEmpty());
        EXPECT_EQ(platform::isCp932Encodable(c.text), c.lost.isEmpty());
        EXPECT_EQ(platform::charactersWithoutCp932(c.text), c.lost);
    }
    // What was written with the three controls reads back as written.
    EXPECT_EQ(platform::fromCp932(QByteArray("a\x7f\x1a\x1c\x82\xa0")), QString::fromUtf8("a\x7f\x1a\x1cあ"));
}

// Every character of the basic plane, alone and all together, is written as bytes that read back as itself (or, for
// the forms other systems type for a JIS X 0208 cell, as the code page's character of that cell), or as "?" and
// named.
TEST(TextCodec, EveryCharacterReadsBackAsWrittenOrIsNamed)
{
    QHash<char16_t, quint16> cells;
    for (const platform::Cp932JisForm& form : platform::cp932JisForms())
        cells.insert(form.character, form.code);
    QString all;
    QString allBack;
    QStringList unnamed;
    QStringList wrong;
    for (uint u = 0; u <= 0xFFFF; ++u) {
        const QString one = QString(QChar(char16_t(u)));
        bool lossless = false;
        const QByteArray bytes = platform::toCp932(one, &lossless);
        const QString back = platform::fromCp932(bytes);
        const QString code = QStringLiteral("U+%1").arg(u, 4, 16, QLatin1Char('0'));
        if (!lossless) {
            if (bytes != "?" || platform::charactersWithoutCp932(one) != QStringList{one})
                unnamed << code;
            continue;
        }
        const bool cell = cells.contains(char16_t(u))
            && bytes == QByteArray(1, char(cells[char16_t(u)] >> 8)) + char(cells[char16_t(u)] & 0xFF);
        if (back != one && !cell)
            wrong << code + QStringLiteral(" ") + QString::fromLatin1(bytes.toHex()) + QStringLiteral(" ") + back;
        all += one;
        allBack += back;
    }
    EXPECT_EQ(wrong, QStringList());
    EXPECT_EQ(unnamed, QStringList());
    // The whole text in one pass writes what the characters one by one write.
    bool lossless = false;
    EXPECT_EQ(platform::fromCp932(platform::toCp932(all, &lossless)), allBack);
    EXPECT_TRUE(lossless);
}

// A byte that is no character of the code page, or a first byte without a valid second one, reads as U+FFFD; the
// control characters the converter's table exchanges read as themselves around it.
TEST(TextCodec, BytesThatAreNoCharacterReadAsReplacement)
{
    const QChar r = QChar::ReplacementCharacter;
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("a\x80" "b"), QStringLiteral("a") + r + QStringLiteral("b")},
        {QByteArray("\xA0"), QString(r)},
        {QByteArray("\xFD\xFE\xFF"), QString(3, r)},
        {QByteArray("\x1a\x80\x7f"), QStringLiteral("\x1a") + r + QStringLiteral("\x7f")},
        {QByteArray("\x81\x20z"), QString(r) + QStringLiteral(" z")},   // no valid second byte
        {QByteArray("\x82\xa0\x82"), QStringLiteral("あ") + r},       // the last character cut
        {QByteArray("\x82\xa0\x82\x1a"), QStringLiteral("あ") + r + QStringLiteral("\x1a")},
        {QByteArray("\x85\x40"), QString(r)},                           // a code no character has
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(platform::fromCp932(c.bytes), c.text);
    }
    // A cut character does not reach into the next text read.
    EXPECT_EQ(platform::fromCp932(QByteArray("\x82")), QString(r));
    EXPECT_EQ(platform::fromCp932(QByteArray("\xa0")), QString(r));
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

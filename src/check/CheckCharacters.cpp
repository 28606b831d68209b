/*
 * Computes the code-page 932 code of each basic-plane character once into a table and answers
 * every code query from it: SjisCode, GetSjisLength and IsSingleByteText all go through codeAt,
 * which gives surrogate pairs no code. CheckCharacter applies the CheckState rules to these codes
 * in a fixed order: forbidden ranges, then punctuation, then the single-byte type ranges through
 * CheckProhibitEx. CodeCheckXML only turns that verdict into text, and DeliveryReadBack answers
 * separately what a character becomes once written to the delivery files.
 */
#include "check/CheckCharacters.h"

#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "platform/TextCodec.h"

#include <QStringEncoder>

#include <array>
#include <memory>

namespace {

constexpr const char* kCodePage = "windows-31j";

// The lead bytes of code page 932: a byte in these ranges starts a two-byte code, any other byte
// is a code by itself.
bool isLeadByte(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

qint32 signedCode(uint value)
{
    // Two-byte values become negative: 0x8140 (33088) gives 33088 − 65536 = −32448, while 0x7F
    // stays 127.
    return value >= 0x8000 ? qint32(value) - 0x10000 : qint32(value);
}

// The code of every character of the basic plane, built once.
using CodeTable = std::array<qint32, 0x10000>;

// Encodes one character on its own; kNoSjisCode when the code page cannot hold it.
qint32 encodeOne(char16_t c)
{
    QStringEncoder encoder(kCodePage);
    const QByteArray bytes = encoder.encode(QStringView(&c, 1));
    // Output longer than two bytes is no single code of this page, so the character counts as not
    // holdable.
    if (encoder.hasError() || bytes.isEmpty() || bytes.size() > 2)
        return kNoSjisCode;
    const uint value = bytes.size() == 1 ? uchar(bytes[0]) : (uint(uchar(bytes[0])) << 8) | uchar(bytes[1]);
    return signedCode(value);
}

std::unique_ptr<CodeTable> buildTable()
{
    // The 256 KiB table lives on the heap, and every entry starts as kNoSjisCode, so lone
    // surrogates, which are never encoded, keep no code.
    auto table = std::make_unique<CodeTable>();
    table->fill(kNoSjisCode);
    // One pass over the whole plane: the converter writes FC FC for a character it cannot hold, a pair no
    // character has. Should the output not split into one code per character, every character is encoded alone.
    QString all;
    all.reserve(0x10000);
    for (uint u = 0; u < 0x10000; ++u)
        if (!QChar::isSurrogate(u))
            all.append(QChar(char16_t(u)));
    QStringEncoder encoder(kCodePage);
    const QByteArray bytes = encoder.encode(all);
    qsizetype pos = 0;
    bool aligned = true;
    for (const QChar ch : std::as_const(all)) {
        if (pos >= bytes.size()) {
            aligned = false;
            break;
        }
        const uchar b = uchar(bytes[pos]);
        uint value = b;
        if (isLeadByte(b)) {
            if (pos + 1 >= bytes.size()) {
                aligned = false;
                break;
            }
            value = (uint(b) << 8) | uchar(bytes[pos + 1]);
            pos += 2;
        } else {
            pos += 1;
        }
        (*table)[ch.unicode()] = value == 0xFCFC ? kNoSjisCode : signedCode(value);
    }
    // Bytes running out in the middle of the walk, or bytes left over after it, both mark the
    // split as misaligned.
    if (!aligned || pos != bytes.size()) {
        for (uint u = 0; u < 0x10000; ++u)
            (*table)[u] = QChar::isSurrogate(u) ? kNoSjisCode : encodeOne(char16_t(u));
    }
    // ASCII is written as itself (the converter's IBM table exchanges three control characters), and the
    // characters typed for JIS X 0208 cells take the code of their cell, as the file writers write them.
    for (uint u = 0; u < 0x80; ++u)
        (*table)[u] = qint32(u);
    // Applied last, after the single pass or the fallback, so the converter's codes never
    // overwrite these cell codes.
    for (const platform::Cp932JisForm& form : platform::cp932JisForms())
        (*table)[form.character] = signedCode(form.code);
    return table;
}

const CodeTable& codeTable()
{
    // Built on the first call and reused afterwards; a local static is initialised once even when
    // threads race for it.
    static const std::unique_ptr<CodeTable> table = buildTable();
    return *table;
}

// The code of the character at `i` and how many UTF-16 units it takes.
qint32 codeAt(QStringView text, qsizetype i, qsizetype* units)
{
    const QChar c = text.at(i);
    // A lone surrogate takes one unit and finds kNoSjisCode in the table.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return kNoSjisCode; // the code page holds nothing beyond the basic plane
    }
    *units = 1;
    return codeTable()[c.unicode()];
}

bool isSingleByteCode(qint32 code)
{
    return code >= 0 && code <= 0xFF;
}

} // namespace

qint32 SjisCode(QStringView text)
{
    if (text.isEmpty())
        return kNoSjisCode;
    qsizetype units = 0;
    return codeAt(text, 0, &units);
}

qint32 ReadSjisCode(QStringView hex, bool* ok)
{
    const QStringView digits = hex.trimmed();
    // More than eight digits cannot fit 32 bits, so they are refused like an empty text.
    bool good = !digits.isEmpty() && digits.size() <= 8;
    uint value = 0;
    for (const QChar c : digits) {
        const int d = c.isDigit() && c.unicode() < 0x80  ? c.unicode() - '0'
            : (c.unicode() >= 'A' && c.unicode() <= 'F') ? c.unicode() - 'A' + 10
            : (c.unicode() >= 'a' && c.unicode() <= 'f') ? c.unicode() - 'a' + 10
                                                         : -1;
        if (d < 0) {
            good = false;
            break;
        }
        value = value * 16 + uint(d);
    }
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    // Up to four digits make a 16-bit number, as the code of a double-byte character is read.
    if (digits.size() <= 4)
        return signedCode(value);
    // Five or more digits keep their plain value ("10000" is 65536); with four or fewer, "FC40"
    // gives 64576 − 65536 = −960 and "41" gives 65.
    return qint32(value);
}

bool IsPunctuationCode(qint32 code)
{
    // Compared as signed codes: −32447 to −32440, and −32365.
    return (code >= signedCode(0x8141) && code <= signedCode(0x8148)) || code == signedCode(0x8193);
}

qsizetype CharacterCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

qint32 GetSjisLength(QStringView text)
{
    qint32 length = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 0;
        const qint32 code = codeAt(text, i, &units);
        // A character with no code, surrogate pairs included, counts two: "A" followed by a
        // double-byte character gives 3.
        length += isSingleByteCode(code) ? 1 : 2;
        i += units;
    }
    return length;
}

bool IsSingleByteText(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 0;
        if (!isSingleByteCode(codeAt(text, i, &units)))
            return false;
        i += units;
    }
    return true;
}

bool IsDigitText(QStringView text)
{
    // Only the characters are checked, not their order: "1.2.3" and "." pass.
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
            return false;
    return true;
}

bool HasNoAlnum(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII counts; full-width letters and digits leave the result true.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            return false;
    }
    return true;
}

bool CheckProhibitEx(const CheckState& state, QStringView character, const QString& typeName)
{
    if (character.isEmpty() || typeName.isEmpty())
        return true;
    // The first type with this name decides, and a character without a code lies in none of its
    // ranges.
    for (const CharTypeRange& type : state.CharTypeRanges) {
        if (type.name != typeName)
            continue;
        const qint32 code = SjisCode(character);
        for (const CodeRange& r : type.ranges)
            if (code != kNoSjisCode && r.first <= code && code <= r.last)
                return true;
        return false;
    }
    return true;
}

CharVerdict CheckCharacter(const CheckState& state, QStringView character, QChar charType)
{
    // Line breaks inside a value are never findings.
    if (character.isEmpty() || character == u"\r" || character == u"\n")
        return CharVerdict::Allowed;
    const qint32 code = SjisCode(character);
    if (code == kNoSjisCode)
        return CharVerdict::Forbidden;
    for (const ProhibitCodeRange& r : state.ProhibitCodeRanges)
        if (r.first <= code && code <= r.last)
            return CharVerdict::Forbidden;
    if (IsPunctuationCode(code))
        return CharVerdict::Punctuation;
    // A text holding any double-byte character needs no type check; the type check itself uses
    // only the first character's code.
    if (!IsSingleByteText(character))
        return CharVerdict::Allowed;
    QString typeName;
    switch (charType.unicode()) {
    case '1': typeName = QStringLiteral("半角数字"); break;
    case '2':
    case '3':
    case '4': typeName = QStringLiteral("半角英数字"); break;
    default: break;
    }
    // Other type characters leave typeName empty, which CheckProhibitEx allows.
    return CheckProhibitEx(state, character, typeName) ? CharVerdict::Allowed : CharVerdict::Forbidden;
}

QString CodeCheckXML(const CheckState& state, QStringView character, QChar charType)
{
    // Forbidden and Punctuation both give the character back.
    return CheckCharacter(state, character, charType) == CharVerdict::Allowed ? QString() : character.toString();
}

std::optional<QString> DeliveryReadBack(const CheckState& state, QStringView character)
{
    if (character.isEmpty())
        return std::nullopt;
    const bool pair = character.size() > 1 && character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate();
    const QStringView one = character.first(pair ? 2 : 1);
    // A character with its voiced mark is judged on its first character or surrogate pair only.
    if (XmlSafeText(one.toString()).isEmpty())
        return QString();
    // The UTF-8 writers write the character as it is, so only the Shift_JIS path can change it.
    if (state.DeliveryUtf8)
        return std::nullopt;
    const QString back = platform::shiftJisXmlReadBack(one);
    return back == one ? std::nullopt : std::optional<QString>(back);
}

QString DeliveryReadBackText(QStringView character, const QString& readBack)
{
    if (readBack.isEmpty())
        return QStringLiteral("文字 '") + ShownCharacter(character)
            + QStringLiteral("'は電子納品データに書き出されません。");
    // A non-empty readBack names the character the import gives instead.
    return QStringLiteral("文字 '") + ShownCharacter(character) + QStringLiteral("'は電子納品データに書き出すと '")
        + ShownCharacter(readBack) + QStringLiteral("' として読まれます。");
}

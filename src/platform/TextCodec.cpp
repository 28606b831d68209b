#include "platform/TextCodec.h"

#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>

namespace platform {

namespace {

constexpr const char* kCp932 = "windows-31j";

// One converter each way per thread, set back before every use: opening a converter costs more than converting
// a line, and some callers convert line by line. A converter that met an error is replaced, as setting it back
// does not clear its error count.
QStringDecoder& cp932Decoder()
{
    thread_local std::optional<QStringDecoder> decoder;
    if (!decoder || decoder->hasError())
        decoder.emplace(kCp932);
    else
        decoder->resetState();
    return *decoder;
}

QStringEncoder& cp932Encoder()
{
    thread_local std::optional<QStringEncoder> encoder;
    if (!encoder || encoder->hasError())
        encoder.emplace(kCp932);
    else
        encoder->resetState();
    return *encoder;
}

// The converter takes the IBM table, which exchanges three ASCII control characters (U+001A, U+001C, U+007F);
// Windows and every other reader keep ASCII as it is. Those bytes are never the second byte of a character.
bool holdsExchangedControl(QByteArrayView bytes)
{
    for (const char b : bytes)
        if (b == 0x1A || b == 0x1C || b == 0x7F)
            return true;
    return false;
}

// Decodes bytes that hold none of those control characters. The converter gives U+001A for a byte that is no
// character (0x80, 0xA0, 0xFD-0xFF, a first byte without a valid second one), and keeps a first byte that ends the
// bytes for a next call: both become U+FFFD. As no such control reaches the converter, every U+001A it gives is one
// of those bytes.
QString decodeRun(QByteArrayView bytes)
{
    QStringDecoder& decoder = cp932Decoder();
    QString out = decoder.decode(bytes);
    // A line feed is never a second byte: a first byte left waiting comes out as U+001A before it.
    QString rest = decoder.decode(QByteArrayView("\n", 1));
    rest.chop(1);
    out += rest;
    if (out.contains(QChar(0x1A)))
        out.replace(QChar(0x1A), QChar::ReplacementCharacter);
    return out;
}

// Decodes bytes that hold one of those control characters: each as itself, the runs between them through the
// converter.
QString decodeKeepingAscii(QByteArrayView bytes)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && !(bytes[i] == 0x1A || bytes[i] == 0x1C || bytes[i] == 0x7F))
            continue;
        out += decodeRun(bytes.sliced(start, i - start));
        if (i < bytes.size())
            out += QChar(char16_t(bytes[i]));
        start = i + 1;
    }
    return out;
}

} // namespace

QString fromCp932(QByteArrayView bytes)
{
    return holdsExchangedControl(bytes) ? decodeKeepingAscii(bytes) : decodeRun(bytes);
}

std::span<const Cp932JisForm> cp932JisForms()
{
    static constexpr Cp932JisForm forms[] = {
        {u'\u301C', 0x8160}, {u'\uFF5E', 0x8160}, // wave dash, full-width tilde
        {u'\u2016', 0x8161}, {u'\u2225', 0x8161}, // double vertical line, parallel to
        {u'\u2212', 0x817C}, {u'\uFF0D', 0x817C}, // minus sign, full-width hyphen-minus
        {u'\u2014', 0x815C}, {u'\u2015', 0x815C}, // em dash, horizontal bar
        {u'\u00A2', 0x8191}, {u'\uFFE0', 0x8191}, // cent sign
        {u'\u00A3', 0x8192}, {u'\uFFE1', 0x8192}, // pound sign
        {u'\u00AC', 0x81CA}, {u'\uFFE2', 0x81CA}, // not sign
    };
    return forms;
}

namespace {

// Characters the converter writes with the code of another character, which is what the bytes read back as:
// U+F86F as 0x8782, the code of "№". The code page has no form of their own for them.
constexpr char16_t kWrittenAsAnother[] = {u'\uF86F'};

bool holdsWrittenAsAnother(QStringView text)
{
    for (const char16_t c : kWrittenAsAnother)
        if (text.contains(QChar(c)))
            return true;
    return false;
}

// The CP932 bytes of one character (a surrogate pair counts as one); empty when the code page has none.
QByteArray encodeOne(QStringView one)
{
    const char16_t c = one.front().unicode();
    if (one.size() == 1 && c < 0x80)
        return QByteArray(1, char(c));
    if (one.size() > 1 || QChar::isSurrogate(c))
        return {}; // the code page holds nothing beyond the basic plane, nor half of a pair
    if (holdsWrittenAsAnother(one))
        return {};
    for (const Cp932JisForm& form : cp932JisForms())
        if (form.character == c)
            return QByteArray(1, char(form.code >> 8)) + char(form.code & 0xFF);
    QStringEncoder& encoder = cp932Encoder();
    QByteArray bytes = encoder.encode(one);
    return encoder.hasError() ? QByteArray() : bytes;
}

// Calls `each` with every character of `text` (a surrogate pair as one) and its code point.
template <typename Each>
void forEachCharacter(QStringView text, Each each)
{
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        const qsizetype width = pair ? 2 : 1;
        each(text.mid(i, width), c);
        i += width;
    }
}

// The whole text in one pass when the converter takes it as it is, otherwise character by character. The
// converter keeps a first half of a pair that ends the text for a next call, without an error: such a text goes
// character by character too, as does one with a character written as another.
QByteArray encodeCp932(QStringView text, bool* lossless)
{
    QStringEncoder& whole = cp932Encoder();
    QByteArray all = whole.encode(text);
    const bool endsInPair = !text.isEmpty() && text.back().isHighSurrogate();
    if (!whole.hasError() && !endsInPair && !holdsExchangedControl(all) && !holdsWrittenAsAnother(text)) {
        if (lossless)
            *lossless = true;
        return all;
    }
    bool complete = true;
    QByteArray out;
    out.reserve(all.size());
    forEachCharacter(text, [&](QStringView one, char32_t) {
        const QByteArray bytes = encodeOne(one);
        if (bytes.isEmpty()) {
            out += '?';
            complete = false;
        } else {
            out += bytes;
        }
    });
    if (lossless)
        *lossless = complete;
    return out;
}

} // namespace

QByteArray toCp932(const QString& text, bool* lossless)
{
    return encodeCp932(text, lossless);
}

bool isCp932Encodable(const QString& text)
{
    bool ok = true;
    encodeCp932(text, &ok);
    return ok;
}

QStringList charactersWithoutCp932(QStringView text)
{
    bool lossless = true;
    encodeCp932(text, &lossless);
    if (lossless)
        return {};
    QStringList lost;
    forEachCharacter(text, [&](QStringView one, char32_t) {
        if (encodeOne(one).isEmpty() && !lost.contains(one))
            lost << one.toString();
    });
    return lost;
}

namespace {

// Whether CP932 bytes are JIS X 0208 (with ASCII and the half-width katakana of JIS X 0201) through and through:
// lead bytes of rows 1-8, 16-47 and 48-84; row 13 (NEC special characters), the NEC-selected and IBM extension
// rows and the user-defined area are code page 932's own.
bool isJisBytes(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = b[i];
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF))
            continue;
        const bool jisLead = (c >= 0x81 && c <= 0x84) || (c >= 0x88 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA);
        if (!jisLead || i + 1 >= n)
            return false;
        ++i;
    }
    return true;
}

} // namespace

QByteArray toShiftJisXml(QStringView text)
{
    bool lossless = false;
    const QByteArray all = encodeCp932(text, &lossless);
    if (lossless && isJisBytes(all) && !all.contains('\x7F'))
        return all;
    // Character by character: only texts that hold a character outside JIS X 0208 (or a DEL) come here.
    QByteArray out;
    out.reserve(all.size() + 16);
    forEachCharacter(text, [&](QStringView one, char32_t c) {
        if (c == 0x7F)
            return; // left out like the other control characters: readers of code page 932 differ on it
        const QByteArray bytes = encodeOne(one);
        if (bytes.isEmpty())
            out += "&#" + QByteArray::number(uint(c)) + ';';
        else if (isJisBytes(bytes))
            out += bytes;
        else
            out += "&#x" + QByteArray::number(uint(c), 16).toUpper() + ';';
    });
    return out;
}

QString shiftJisXmlReadBack(QStringView character)
{
    if (character.isEmpty())
        return QString();
    const char16_t first = character.front().unicode();
    if (character.size() > 1 || QChar::isSurrogate(first) || first < 0x80)
        return character.toString(); // a reference, or ASCII as itself
    // What a reader gives back for the writer's bytes of each character of the basic plane, asked of the writer's
    // encoder and the code page's decoder once: 0 where that is the character itself.
    static const std::unique_ptr<std::array<char16_t, 0x10000>> other = [] {
        auto table = std::make_unique<std::array<char16_t, 0x10000>>();
        table->fill(0);
        for (uint u = 0x80; u < 0x10000; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            const char16_t c = char16_t(u);
            const QByteArray bytes = encodeOne(QStringView(&c, 1));
            if (bytes.isEmpty() || !isJisBytes(bytes))
                continue; // written as a reference
            const QString back = fromCp932(bytes);
            if (back.size() == 1 && back.front().unicode() != c)
                (*table)[u] = back.front().unicode();
        }
        return table;
    }();
    const char16_t back = (*other)[first];
    return back == 0 ? character.toString() : QString(QChar(back));
}

bool isShiftJisEncodable(QStringView text)
{
    bool lossless = false;
    const QByteArray bytes = encodeCp932(text, &lossless);
    return lossless && isJisBytes(bytes);
}

QString readTextCp932(const QString& path, bool* ok, QString* refusalText, qint64 maxBytes)
{
    OutsideFileRefusal refusal = OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes = readOutsideFile(path, &refusal, OutsideFileLimits{maxBytes});
    if (ok)
        *ok = bytes.has_value();
    if (refusalText)
        *refusalText = outsideFileRefusalText(refusal);
    return bytes ? fromCp932(*bytes) : QString();
}

Cp932Pieces::Cp932Pieces(QByteArrayView bytes, qsizetype pieceBytes)
    : m_bytes(bytes), m_pieceBytes(qMax<qsizetype>(pieceBytes, 1))
{
}

bool Cp932Pieces::next(QString& piece)
{
    if (m_at >= m_bytes.size())
        return false;
    qsizetype end = qMin(m_at + m_pieceBytes, m_bytes.size());
    // Up to and with the next byte below 0x40: a byte that is never part of a character of two bytes.
    while (end < m_bytes.size() && uchar(m_bytes[end - 1]) >= 0x40)
        ++end;
    piece = fromCp932(m_bytes.sliced(m_at, end - m_at));
    m_at = end;
    return true;
}

Cp932Lines::Cp932Lines(QByteArrayView bytes, LineEnds ends, qsizetype pieceBytes)
    : m_pieces(bytes, pieceBytes), m_ends(ends)
{
}

bool Cp932Lines::next(QString& line)
{
    line.clear();
    for (;;) {
        if (m_at >= m_piece.size()) {
            m_at = 0;
            if (m_done || !m_pieces.next(m_piece)) {
                m_piece.clear();
                m_done = true;
                if (m_crPending)
                    line += QLatin1Char('\r');
                m_crPending = false;
                m_skipLf = false;
                // What follows the last line end is a line when it holds anything.
                return !line.isEmpty();
            }
        }
        const QStringView piece(m_piece);
        if (m_skipLf) {
            m_skipLf = false;
            if (piece[m_at] == QLatin1Char('\n')) {
                ++m_at;
                continue;
            }
        }
        if (m_crPending) {
            m_crPending = false;
            if (piece[m_at] == QLatin1Char('\n')) {
                ++m_at;
                return true;
            }
            line += QLatin1Char('\r');
        }
        qsizetype i = m_at;
        while (i < piece.size() && piece[i] != QLatin1Char('\n') && piece[i] != QLatin1Char('\r'))
            ++i;
        line += piece.sliced(m_at, i - m_at);
        m_at = i;
        if (m_at >= piece.size())
            continue;
        const QChar end = piece[m_at++];
        if (end == QLatin1Char('\n')) {
            if (m_ends != LineEnds::CrLf)
                return true;
            line += end;
        } else if (m_ends == LineEnds::Any) {
            m_skipLf = true; // the LF of a CR LF belongs to this line end
            return true;
        } else {
            m_crPending = true; // a line end only with a LF right after it
        }
    }
}

QStringList readLinesCp932(const QString& path, bool* ok, QString* refusalText, qint64 maxBytes)
{
    OutsideFileRefusal refusal = OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes = readOutsideFile(path, &refusal, OutsideFileLimits{maxBytes});
    if (ok)
        *ok = bytes.has_value();
    if (refusalText)
        *refusalText = outsideFileRefusalText(refusal);
    return bytes ? linesFromCp932(*bytes) : QStringList();
}

QStringList linesFromCp932(QByteArrayView bytes)
{
    QStringList lines;
    Cp932Lines reader(bytes);
    for (QString line; reader.next(line);)
        lines << line;
    return lines;
}

bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* errorText)
{
    return writeFileAtomic(path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, errorText);
}

namespace {

bool writeWholeFile(const QString& path, const std::function<bool(QIODevice& file)>& write, QString* errorText,
                    SaveFile::Sweep sweep)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SaveFile f(path, sweep);
    const auto fail = [&] {
        if (errorText)
            *errorText = f.failureText();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return fail();
    // A full disk may only show when the buffer is flushed, and commit() does not always report it: flush first
    // and give up the new file unless every byte reached it.
    errno = 0;
    if (!write(f) || !f.flush() || f.error() != QFileDevice::NoError) {
        const int error = errno; // the write's own account, which Qt may not keep
        if (errorText)
            *errorText = error != 0 ? writeFailureText(path, error) : f.failureText();
        f.cancelWriting();
        return false;
    }
    return f.commit() || fail();
}

} // namespace

bool writeFileAtomic(const QString& path, const std::function<bool(QIODevice& file)>& write, QString* errorText)
{
    return writeWholeFile(path, write, errorText, SaveFile::Sweep::ByHolder);
}

bool writeOutputFileAtomic(const QString& path, const QByteArray& bytes, QString* errorText)
{
    return writeWholeFile(
        path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, errorText,
        SaveFile::Sweep::Output);
}

bool writeTextCp932(const QString& path, const QString& text, QString* errorText)
{
    return writeFileAtomic(path, toCp932(text), errorText);
}

QString joinCrLf(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace platform

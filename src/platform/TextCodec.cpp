#include "platform/TextCodec.h"

#include "platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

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

// Lines split at CR LF, LF or CR; a last line end opens no line.
QStringList linesOf(QString text)
{
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString fromCp932(const QByteArray& bytes)
{
    return cp932Decoder().decode(bytes);
}

QByteArray toCp932(const QString& text, bool* lossless)
{
    QStringEncoder& encoder = cp932Encoder();
    QByteArray out = encoder.encode(text);
    if (lossless)
        *lossless = !encoder.hasError();
    return out;
}

bool isCp932Encodable(const QString& text)
{
    bool ok = true;
    toCp932(text, &ok);
    return ok;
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
    QStringEncoder& whole = cp932Encoder();
    const QByteArray all = whole.encode(text);
    if (!whole.hasError() && isJisBytes(all))
        return all;
    // Character by character: only texts that hold a character outside JIS X 0208 come here.
    QByteArray out;
    out.reserve(all.size() + 16);
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
            ? QChar::surrogateToUcs4(text[i], text[i + 1])
            : char32_t(text[i].unicode());
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        const QStringView one = text.mid(i, width);
        i += width;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        QStringEncoder& encoder = cp932Encoder();
        const QByteArray bytes = encoder.encode(one);
        if (encoder.hasError())
            out += "&#" + QByteArray::number(uint(c)) + ';';
        else if (isJisBytes(bytes))
            out += bytes;
        else
            out += "&#x" + QByteArray::number(uint(c), 16).toUpper() + ';';
    }
    return out;
}

bool isShiftJisEncodable(QStringView text)
{
    QStringEncoder& encoder = cp932Encoder();
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && isJisBytes(bytes);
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

QStringList readLinesCp932(const QString& path, bool* ok, QString* refusalText, qint64 maxBytes)
{
    bool readOk = false;
    const QString text = readTextCp932(path, &readOk, refusalText, maxBytes);
    if (ok)
        *ok = readOk;
    return readOk ? linesOf(text) : QStringList();
}

QStringList linesFromCp932(const QByteArray& bytes)
{
    return linesOf(fromCp932(bytes));
}

bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* errorText)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    const auto fail = [&] {
        if (errorText)
            *errorText = f.errorString();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return fail();
    // A full disk may only show when the buffer is flushed, and commit() does not always report it: flush first
    // and give up the new file unless every byte reached it.
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        fail();
        f.cancelWriting();
        return false;
    }
    return f.commit() || fail();
}

bool writeTextCp932(const QString& path, const QString& text)
{
    return writeFileAtomic(path, toCp932(text));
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

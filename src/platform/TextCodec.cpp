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

QString readTextCp932(const QString& path, bool* ok, QString* refusalText)
{
    OutsideFileRefusal refusal = OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes = readOutsideFile(path, &refusal);
    if (ok)
        *ok = bytes.has_value();
    if (refusalText)
        *refusalText = outsideFileRefusalText(refusal);
    return bytes ? fromCp932(*bytes) : QString();
}

QStringList readLinesCp932(const QString& path, bool* ok, QString* refusalText)
{
    bool readOk = false;
    const QString text = readTextCp932(path, &readOk, refusalText);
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

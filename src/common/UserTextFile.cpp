/*
 * Reads, replaces and edits per-user line lists. Bytes after a UTF-8 byte-order mark are decoded
 * as UTF-8, and all other bytes as code page 932. Writing uses code page 932 unless a character
 * would be lost, and then UTF-8 with the mark. Writes and edits go through the platform user-file
 * calls, and each distinct refusal text is shown once.
 */
#include "common/UserTextFile.h"

#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QFile>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

QStringList linesOf(const QByteArray& bytes)
{
    QString text =
        bytes.startsWith(kUtf8Bom) ? QString::fromUtf8(bytes.mid(kUtf8Bom.size())) : platform::fromCp932(bytes);
    if (text.isEmpty())
        return {};
    // CR LF and a lone CR both become LF before the split. So "a\r\nb\r\n" gives "a" and "b",
    // since the empty piece after the final break is dropped.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray bytesOf(const QStringList& lines)
{
    const QString text = platform::joinCrLf(lines);
    bool lossless = true;
    QByteArray bytes = platform::toCp932(text, &lossless);
    // A single character that code page 932 lacks switches the whole file to UTF-8 with the mark,
    // so an encoding is never mixed.
    if (!lossless)
        bytes = kUtf8Bom + text.toUtf8();
    return bytes;
}

} // namespace

QStringList ReadUserTextLines(const QString& path, bool* ok, QString* errorText)
{
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> read = platform::readOutsideFile(path, &refusal);
    if (ok)
        *ok = read.has_value();
    if (!read && errorText)
        *errorText = platform::unreadableUserFileText(path, platform::outsideFileRefusalText(refusal));
    return read ? linesOf(*read) : QStringList();
}

bool WriteUserTextLines(const QString& path, const QStringList& lines, QString* errorText)
{
    return platform::ReplaceUserFile(path, bytesOf(lines), errorText);
}

bool ChangeUserTextLines(const QString& path, const std::function<void(QStringList& lines)>& edit, QString* errorText)
{
    return platform::ChangeUserFile(
        path,
        [&](const std::optional<QByteArray>& current) {
            // With no current bytes (no file yet), the edit starts from an empty list.
            QStringList lines = current ? linesOf(*current) : QStringList();
            edit(lines);
            return platform::UserFileResult::write(bytesOf(lines));
        },
        errorText);
}

void ShowUserFileRefusal(const QString& text, int style, const QString& title)
{
    // The set lives in the shared program state, so a text already shown is skipped for the rest
    // of the run.
    QSet<QString>& shown = Glob().UserFileRefusalsShown;
    if (shown.contains(text))
        return;
    shown.insert(text);
    MsgBox(text, style, title);
}

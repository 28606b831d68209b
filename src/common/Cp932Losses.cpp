/*
 * Builds one entry per noted value that lost characters, its place then its quoted characters, and
 * turns the entries into the message that follows the file's path.
 */
#include "common/Cp932Losses.h"

#include "common/StringFunctions.h"
#include "platform/TextCodec.h"

#include <QDir>

namespace {

// The values named one by one; the others are counted.
constexpr int kNamedValues = 5;

} // namespace

void Cp932Losses::note(const QString& where, QStringView value)
{
    const QStringList lost = platform::charactersWithoutCp932(value);
    // Entries keep noting order; a value with no lost character adds none.
    if (lost.isEmpty())
        return;
    QStringList shown;
    for (const QString& character : lost)
        shown << QLatin1Char('\'') + ShownCharacter(character) + QLatin1Char('\'');
    m_entries << where + QStringLiteral("：") + shown.join(QLatin1Char(' '));
}

QString Cp932Losses::text(const QString& path) const
{
    if (m_entries.isEmpty())
        return {};
    return QStringLiteral("Shift_JISで表せない文字を「?」として書き出しました。(") + QDir::toNativeSeparators(path)
        + QLatin1Char(')') + ListWithRest(m_entries, kNamedValues, QStringLiteral("\r\n"));
}

QString Cp932Losses::appendedTo(const QString& message, const QString& path) const
{
    // Two CR LF pairs leave a blank line between the message and the list.
    return m_entries.isEmpty() ? message : message + QStringLiteral("\r\n\r\n") + text(path);
}

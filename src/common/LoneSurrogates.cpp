/*
 * Collects the values that held lone surrogate halves. take() replaces the halves and records
 * where each value was, with its distinct halves. text() joins those records into one message
 * through ListWithRest, with a limit of five entries.
 */
#include "common/LoneSurrogates.h"

#include "common/StringFunctions.h"

namespace {

// The values named one by one; the others are counted.
constexpr int kNamedHalfValues = 5;

} // namespace

QString LoneSurrogates::take(const QString& where, const QString& value)
{
    if (!HasLoneSurrogate(value))
        return value;
    const QString replaced = ReplaceLoneSurrogates(value);
    QStringList halves;
    for (qsizetype i = 0; i < value.size(); ++i)
        if (replaced.at(i) != value.at(i)) {
            const QString code = ShownCharacter(QStringView(value).mid(i, 1));
            // A half that repeats within one value is named only once.
            if (!halves.contains(code))
                halves << code;
        }
    m_entries << where + QStringLiteral("：") + halves.join(QLatin1Char(' '));
    return replaced;
}

QString LoneSurrogates::text() const
{
    if (m_entries.isEmpty())
        return {};
    return QStringLiteral("文字の半分（対になっていないサロゲート）は文字として保存できないため、「\uFFFD」(U+FFFD) "
                          "として取り込みました。")
        + ListWithRest(m_entries, kNamedHalfValues, QStringLiteral("\r\n"));
}

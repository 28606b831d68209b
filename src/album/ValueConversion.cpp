/*
 * Turns text from files into Booleans, 16-bit integers, single-precision values and layout
 * numbers, and also gives whole twips and a text's leading number. The checked conversions parse
 * through toNumber and then apply their own range test, so a refused text leaves the output
 * untouched. WholeTwips clamps instead of refusing, and LeadingNumber scans the text by hand and
 * falls back to 0.
 */
#include "album/ValueConversion.h"

#include <cmath>
#include <limits>

namespace {

bool toNumber(const QString& text, double* value)
{
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    *value = t.toDouble(&ok);
    // Infinite and NaN results are refused here, so every later range test and cast sees only
    // finite numbers.
    return ok && std::isfinite(*value);
}

} // namespace

bool ToBooleanValue(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    double v = 0;
    if (toNumber(t, &v))
        return v != 0;
    *ok = false;
    return false;
}

NumberConversion ConvertInt16(const QString& text, qint16& value)
{
    double v = 0;
    if (!toNumber(text, &v))
        return NumberConversion::NotANumber;
    // The range is tested after rounding: 2.5 gives 2, 3.5 gives 4, -32768.4 gives -32768 and is
    // kept, while 32767.5 gives 32768 and is OutOfRange.
    const double r = std::nearbyint(v); // the default rounding mode rounds half to even
    if (r < -32768.0 || r > 32767.0)
        return NumberConversion::OutOfRange;
    value = static_cast<qint16>(r);
    return NumberConversion::Done;
}

qint16 ToInt16Value(const QString& text, bool* ok)
{
    qint16 v = 0;
    *ok = ConvertInt16(text, v) == NumberConversion::Done;
    return v;
}

float ToSingleValue(const QString& text, bool* ok)
{
    double v = 0;
    *ok = toNumber(text, &v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
    return *ok ? static_cast<float>(v) : 0.0f;
}

NumberConversion ConvertLayoutNumber(const QString& text, float& value)
{
    double v = 0;
    if (!toNumber(text, &v))
        return NumberConversion::NotANumber;
    if (std::fabs(v) > double(kLayoutNumberLimit))
        return NumberConversion::OutOfRange;
    value = static_cast<float>(v);
    return NumberConversion::Done;
}

qint32 WholeTwips(float twips)
{
    if (std::isnan(twips))
        return 0;
    const double r = std::nearbyint(double(twips));
    // Both 32-bit limits are exact doubles, so 3e9 clamps to the maximum and -3e9 to the minimum.
    if (r <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (r >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(r);
}

double LeadingNumber(const QString& text)
{
    QString digits;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        digits += text.at(i++);
    bool point = false;
    // Blanks between digits are skipped, so "1 2" gives 12, and a second point stops the scan:
    // "-3.5.1" gives -3.5. A lone sign fails to parse and gives 0.
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            digits += c;
        } else if (!c.isSpace()) {
            break;
        }
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

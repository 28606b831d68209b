#include "album/ValueConversion.h"

#include <cmath>

namespace {

bool toNumber(const QString& text, double* value)
{
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    *value = t.toDouble(&ok);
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

qint16 ToInt16Value(const QString& text, bool* ok)
{
    double v = 0;
    *ok = toNumber(text, &v);
    if (!*ok)
        return 0;
    const double r = std::nearbyint(v); // the default rounding mode rounds half to even
    if (r < -32768.0 || r > 32767.0) {
        *ok = false;
        return 0;
    }
    return static_cast<qint16>(r);
}

float ToSingleValue(const QString& text, bool* ok)
{
    double v = 0;
    *ok = toNumber(text, &v);
    return *ok ? static_cast<float>(v) : 0.0f;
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

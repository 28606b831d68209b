#pragma once
// The delivery check's rule for date values, shared by the check and by the entry of date attributes (the grid's
// cells and the photo information window's fields), so that what the check would report as a day that does not
// exist is refused where it is typed.
#include "common/StringFunctions.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>

// Eight digits CCYYMMDD naming a day that exists.
inline bool IsEightDigitDate(const QString& value)
{
    if (value.size() != 8)
        return false;
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return QDate(value.left(4).toInt(), value.mid(4, 2).toInt(), value.mid(6, 2).toInt()).isValid();
}

// The check's text for a date value written as a date that names no day.
inline const QString kNoSuchDateText = QStringLiteral("存在しない日付です");

// Whether a date attribute's value, as typed, is written as a date (eight digits, or year, month and day as
// ParseDateText reads them) but names no day ("2024-13-45", "20240230"): the check would report it with
// kNoSuchDateText, so an entry refuses it. An empty value, a day that exists and a text in no date form (which the
// check reports by its form) are not refused.
inline bool NamesNoDay(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty() || ParseDateText(t))
        return false;
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    if (eightDigits.match(t).hasMatch())
        return !IsEightDigitDate(t);
    // Year, month and day in one of the forms ParseDateText reads, with numbers that make no day.
    static const QRegularExpression dateForm(
        QStringLiteral("^\\d{4}\\s*(?:([/.\\-])\\s*\\d{1,2}\\s*\\1|年\\s*\\d{1,2}\\s*月)\\s*\\d{1,2}\\s*(日)?$"));
    return dateForm.match(t).hasMatch();
}

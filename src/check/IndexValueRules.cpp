/*
 * Tests the form or range of one index item's own value, one function per rule of the rule file,
 * each writing at most one finding through run.finding. The small helpers above the rules return 0
 * for a pass and 1 for a failure, and MatchFolderName also returns 99 for an unreadable pattern.
 * The rules call these helpers and the shared tests of IndexItemChecks (CheckDateText,
 * IsNotDigitOrPoint, the Shift_JIS length). Numbers are read with NumericValue, and the bounds
 * written in the rule text are read with RequireNumber.
 */
#include "check/IndexValueRules.h"

#include "check/CheckCharacters.h"
#include "check/CheckRuleSupport.h"
#include "check/IndexItemChecks.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <QRegularExpression>

using checkrules::RequireNumber;

namespace {

const QString kNotPrescribed = QStringLiteral("要領・基準に定められた入力値が入力されていません。");

// The number at the start of a text, as the program's Val reads it: 0 when the text does not begin with one.
double leadingNumber(const QString& text)
{
    // The pattern is an optional sign, then digits with an optional point or a point followed by
    // digits, then an optional exponent; " 12.50abc" reads as 12.5, and "1e" reads as 1 because
    // the exponent needs digits.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

QString bracketed(const QString& entry)
{
    return QStringLiteral("「") + entry + QStringLiteral("」");
}

// One row of kJapan, chosen by its direction and system texts; lowest and highest are both allowed
// values (IsOutOfRange includes them).
struct CoordinateBounds {
    const char16_t* direction;
    const char16_t* system;
    double lowest;
    double highest;
};

// The bounds of the land of Japan, in decimal degrees and as degrees, minutes and seconds written together.
constexpr CoordinateBounds kJapan[] = {
    {u"WE", u"decimal", 122.9330556, 153.9866667},
    {u"WE", u"Degree", 1225559, 1535912},
    {u"NS", u"decimal", 20.42055556, 45.55527778},
    {u"NS", u"Degree", 202514, 453319},
};

} // namespace

// ---- Helpers -----------------------------------------------------------------------------------------------------

qint16 CheckTimeText(const QString& text)
{
    // Five Shift_JIS bytes first, so a full-width character (two bytes) makes the text fail;
    // "09:30" is 5 bytes and splits into "09" and "30", and each character of each part then goes
    // through IsNotDigitOrPoint. Only the shape is tested, not the size of the hours or minutes.
    if (GetSjisLength(text) != 5)
        return 1;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return 1;
    for (const QString& part : parts) {
        if (GetSjisLength(part) != 2)
            return 1;
        for (qsizetype i = 0; i < part.size(); ++i)
            if (IsNotDigitOrPoint(QStringView(part).mid(i, 1)) != 0)
                return 1;
    }
    return 0;
}

// Exact, case-sensitive comparison with each entry.
qint16 FindInList(const QStringList& entries, const QString& text)
{
    return entries.contains(text) ? 0 : 1;
}

// "3.14" has its point at index 1 in 4 characters, giving 2; "12." gives 0, and so does a text
// without a point.
int CountDecimals(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}

qint16 IsOutOfRange(double lowest, double highest, double number)
{
    return number < lowest || number > highest ? 1 : 0;
}

// Only half-width digits and upper-case ASCII letters pass; an empty text returns 0.
qint16 HasNonCodeChar(QStringView text)
{
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool upper = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        if (!digit && !upper)
            return 1;
    }
    return 0;
}

qint16 MatchFolderName(const QString& patterns, const QString& value)
{
    // The comparison uses the name up to its first ".", so "PHOTO0001.JPG" is tested as
    // "PHOTO0001".
    const QString f = value.section(QLatin1Char('.'), 0, 0);
    struct Pattern {
        QString prefix;
        int n = 0;
        int m = -1; // -1: a plain count
    };
    QList<Pattern> list;
    // Every pattern is parsed before any is matched, so one pattern with an unreadable size
    // returns 99 even when another would match. An empty patterns text is one empty pattern whose
    // size is no number, so it also gives 99.
    for (const QString& text : patterns.split(QLatin1Char(':'))) {
        Pattern p;
        p.prefix = GetField(text, QStringLiteral(";"), 1).toUpper();
        const QString size = GetField(text, QStringLiteral(";"), 2);
        bool okN = false;
        if (size.contains(QLatin1Char('_'))) {
            bool okM = false;
            p.n = size.section(QLatin1Char('_'), 0, 0).toInt(&okN);
            p.m = size.section(QLatin1Char('_'), 1).toInt(&okM);
            if (!okM)
                return 99;
        } else {
            p.n = size.toInt(&okN);
        }
        if (!okN || p.n < 0 || (p.m < -1))
            return 99;
        list << p;
    }
    // A name conforms to a pattern when it begins with the pattern's prefix and has the pattern's shape.
    for (const Pattern& p : std::as_const(list)) {
        const qsizetype lp = p.prefix.size();
        // The prefix is compared without regard to case, but the coded part after it must be upper
        // case. For "PHOTO;4" and "photo0001.jpg": "photo" upper-cased matches, "0001" passes
        // HasNonCodeChar, and 9 == 5 + 4 gives 0.
        if (value.left(lp).toUpper() != p.prefix)
            continue;
        // qMin keeps the start inside the name; a name too short for the coded part is caught by
        // the length tests that follow.
        bool shape = HasNonCodeChar(QStringView(f).mid(qMin(lp, f.size()), p.n)) == 0;
        if (p.m < 0) {
            shape = shape && f.size() == lp + p.n;
        } else {
            // For "DRA;3_2" the name "DRA001_01" needs 9 == 3 + 3 + 2 + 1 characters, "_" at index
            // 6, and "01" made of code characters.
            shape = shape && f.size() == lp + p.n + p.m + 1 && f.at(lp + p.n) == QLatin1Char('_')
                && HasNonCodeChar(QStringView(f).right(p.m)) == 0;
        }
        if (shape)
            return 0;
    }
    return 1;
}

// ---- Rules -------------------------------------------------------------------------------------------------------

void CheckIDate(IndexCheckRun& run, const IndexItem& item)
{
    // A definition length other than 8 or 10 means no date test at all.
    int mode = 0;
    if (item.def.length == 8)
        mode = 1;
    else if (item.def.length == 10)
        mode = 2;
    else
        return;
    const qint16 result = CheckDateText(item.value, mode);
    // 99 must be tested before the flag test: 99 has the bit 2 set, so it would otherwise give the
    // year-month-day message. The flags 2, 4 and 8 share one message, whatever their combination.
    if (result == 1)
        run.finding(item, QStringLiteral("入力されている日付が'CCYY-MM-DD'形式になっていません"));
    else if (result == 99)
        run.finding(item, QStringLiteral("入力されている日付が正しくありません。確認して下さい。"));
    else if ((result & (2 | 4 | 8)) != 0)
        run.finding(item, QStringLiteral("年月日が正しくありません。"));
}

void CheckInputTime(IndexCheckRun& run, const IndexItem& item)
{
    if (CheckTimeText(item.value) == 1)
        run.finding(item, QStringLiteral("入力されている時刻が'HH:MM'形式になっていません"));
}

void CheckValueList(IndexCheckRun& run, const IndexItem& item, const QStringList& entries, const QString& kind)
{
    // Only the part before the first ":" is compared: "3:text" is compared as "3".
    QString text = item.value.section(QLatin1Char(':'), 0, 0);
    // Kind "4" compares the number, written back by NumberText, so " 5" and "5abc" both read as 5.
    if (kind == u"4")
        text = NumberText(leadingNumber(text));
    if (FindInList(entries, text) == 0)
        return;
    QString message = kNotPrescribed;
    // Kinds "0" and "4" show the first and last entries as a range, which needs a non-empty list.
    // Kinds "1" and "3" list every entry, and any other kind gets only the base message.
    if (kind == u"0" || kind == u"4") {
        if (entries.isEmpty())
            throw checkrules::TypeMismatch(QString());
        message += bracketed(entries.first()) + QStringLiteral("～") + bracketed(entries.last())
            + QStringLiteral("の範囲内の値を入力してください。");
    } else if (kind == u"1" || kind == u"3") {
        QStringList shown;
        for (const QString& e : entries)
            shown << bracketed(e);
        message += shown.join(QStringLiteral("、")) + QStringLiteral("のいづれかを入力してください。");
    }
    run.finding(item, message);
}

void CheckFixValue(IndexCheckRun& run, const IndexItem& item, const QStringList& entries)
{
    // The value is compared as it stands, with its spaces. An empty list gives a finding for every
    // value.
    if (entries.contains(item.value))
        return;
    QString message = kNotPrescribed;
    for (const QString& e : entries)
        message += bracketed(e);
    message +=
        entries.size() > 1 ? QStringLiteral("のいづれかを入力してください。") : QStringLiteral("を入力してください。");
    run.finding(item, message);
}

void CheckFixLength(IndexCheckRun& run, const IndexItem& item, qint64 length, const QString& exception)
{
    // The exception is compared with the value after TrimSpaces; the exception text itself is not
    // trimmed.
    if (CharacterCount(item.value) == length || TrimSpaces(item.value) == exception)
        return;
    run.finding(item,
                QStringLiteral("要領・基準に定められた入力文字数：") + QString::number(length)
                    + QStringLiteral(" 文字で入力されていません。"));
}

void CheckInteger(IndexCheckRun& run, const IndexItem& item)
{
    // A number whose text has a point fails even when it is whole: "12.0" has one decimal and
    // gives a finding.
    if (!NumericValue(item.value).has_value() || CountDecimals(item.value) != 0)
        run.finding(item, QStringLiteral("この項目には整数値を入力してください。"));
}

void CheckValueRange(IndexCheckRun& run, const IndexItem& item, const QString& range)
{
    const std::optional<double> number = NumericValue(item.value);
    // A value that is no number gets no finding from this rule. With the range "1;10", both 1 and
    // 10 pass.
    if (!number)
        return;
    const double lowest = RequireNumber(GetField(range, QStringLiteral(";"), 1));
    const double highest = RequireNumber(GetField(range, QStringLiteral(";"), 2));
    if (IsOutOfRange(lowest, highest, *number) == 1)
        run.finding(item,
                    QStringLiteral("この項目は「") + NumberText(lowest) + QStringLiteral("」～「") + NumberText(highest)
                        + QStringLiteral("」の範囲で入力してください"));
}

void CheckCoLimmit(IndexCheckRun& run, const IndexItem& item, const QString& direction, const QString& system,
                   const QString& exception)
{
    const std::optional<double> number = NumericValue(item.value);
    if (!number)
        return;
    // The first row matching both direction and system decides. An unmatched pair tests nothing.
    // For "NS", "decimal" and "46", the value is above 45.55527778 and gives a finding unless "46"
    // is the exception.
    for (const CoordinateBounds& b : kJapan) {
        if (direction != QStringView(b.direction) || system != QStringView(b.system))
            continue;
        if (IsOutOfRange(b.lowest, b.highest, *number) == 1 && item.value != exception)
            run.finding(item, QStringLiteral("設定されている座標値が日本の国土を含む境界座標の範囲外になっています。"));
        return;
    }
}

void CheckCCoordinate(IndexCheckRun& run, const IndexItem& item, const XmlNode& group, const XmlNode& rule)
{
    const QString head1 = GetNodeAttribute(rule, QStringLiteral("head1"));
    const QString head2 = GetNodeAttribute(rule, QStringLiteral("head2"));
    const QString first = GetChildAttribute(group, QStringLiteral("komoku"), QStringLiteral("Value"), head1);
    const QString second = GetChildAttribute(group, QStringLiteral("komoku"), QStringLiteral("Value"), head2);
    // The two values come from the items of the group that head1 and head2 name. A missing or
    // non-numeric value on either side, or the text "99999999", skips the comparison.
    if (first.isEmpty() || second.isEmpty())
        return;
    const std::optional<double> a = NumericValue(first);
    const std::optional<double> b = NumericValue(second);
    if (!a || !b)
        return;
    static const QString unknown = QStringLiteral("99999999");
    if (first == unknown || second == unknown)
        return;
    // Only a strictly greater head1 is reported, and the finding is written against head1 at the
    // item's ordinal, not against the item being checked.
    if (*a > *b)
        run.finding(head1, item.ordinal,
                    head1 + QStringLiteral("に") + head2 + QStringLiteral("以上の座標値が入力されています"));
}

void CheckFolderStatus(IndexCheckRun& run, const IndexItem& item, const XmlNode& rule)
{
    // Only a result of 1 is reported; 99, an unreadable pattern, writes no finding.
    if (MatchFolderName(GetNodeAttribute(rule, QStringLiteral("prefix")), item.value) == 1)
        run.finding(item, QStringLiteral("フォルダ名が命名規則に準拠していません"));
}

void CheckBrankValue(IndexCheckRun& run, const IndexItem& item)
{
    // A value of spaces only counts as empty.
    if (!TrimSpaces(item.value).isEmpty())
        run.finding(item, QStringLiteral("要領・基準で空欄であることが定められています。空欄にしてください。"));
}

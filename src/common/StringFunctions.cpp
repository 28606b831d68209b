/*
 * Text helpers the program shares: delimited fields and key=value entries, paths written with
 * either "\" or "/", cleaning of line ends, blanks and NULs, cuts that fall only between whole
 * characters, loose dates and numbers, names and characters made visible in messages, and
 * full-width and half-width conversion. Most functions are stateless and return a new string. The
 * path helpers rest on lastSeparator, NormalizeDateText feeds ParseDateText, and the "Han"
 * direction of ConvZenHan uses a kana table that fullWidthKana builds on first use. Positions in
 * the field and byte helpers are 1-based.
 */
#include "common/StringFunctions.h"

#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// 0-based position of the last separator in `path`, -1 when there is none.
qsizetype lastSeparator(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path.at(i)))
            return i;
    return -1;
}

} // namespace

// ---- Fields -------------------------------------------------------------------------------------------------

QString GetField(const QString& text, const QString& delimiter, int n)
{
    // Appending the delimiter gives the last field a closing delimiter too, so every field can be
    // cut out between two delimiters.
    const QString s = text + delimiter;
    qsizetype pos = 0; // 1-based position of the last delimiter found, 0 before the first
    qsizetype a = 0;
    // Each pass moves a to the start of the next field and pos past its closing delimiter. For
    // text "a,b" and n 2, s is "a,b,". Pass 1 finds "," at 1, so pos becomes 2. Pass 2 sets a to 2
    // and finds "," at 3, so pos becomes 4, and mid(2, 1) gives "b".
    for (int i = 0; i < n; ++i) {
        a = pos;
        const qsizetype found = s.indexOf(delimiter, a); // searching from 1-based a + 1
        pos = found < 0 ? 0 : found + 1;
        // No delimiter is left after an earlier field, so field n does not exist.
        if (pos == 0 && a > 0)
            return QString();
    }
    // pos is still 0 only when the loop never ran (n below 1), and a is then 0.
    if (pos == 0)
        return s.right(s.size() - a);
    return s.mid(a, pos - 1 - a);
}

int CountFields(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty())
        return 1;
    int count = 1;
    qsizetype from = 0;
    while (true) {
        const qsizetype found = text.indexOf(delimiter, from);
        if (found < 0)
            break;
        ++count;
        // Going on one unit past the start of a match lets overlapping occurrences of a longer
        // delimiter each count; a single-character delimiter is not affected.
        from = found + 1;
    }
    return count;
}

QString SemicolonToTab(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char(';'), QLatin1Char('\t'));
    return out;
}

QString GetKeyValue(const QString& text, const QString& key, const QString& delimiter)
{
    const QString entry = key + QLatin1Char('=');
    qsizetype start = -1;
    // A key at the very start needs no delimiter in front. Elsewhere the delimiter in front keeps
    // a key that only ends another key, such as "xkey=", from matching. Only the first match is
    // used.
    if (text.startsWith(entry)) {
        start = entry.size();
    } else {
        const qsizetype found = text.indexOf(delimiter + entry);
        if (found >= 0)
            start = found + delimiter.size() + entry.size();
    }
    if (start < 0)
        return QString();
    // An empty delimiter makes the value run to the end of the text.
    const qsizetype end = delimiter.isEmpty() ? -1 : text.indexOf(delimiter, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// ---- Paths and file names -----------------------------------------------------------------------------------

QString GetFileName(const QString& path)
{
    // With no separator lastSeparator gives -1, so mid(0) returns the whole path.
    return path.mid(lastSeparator(path) + 1);
}

QString GetParentPath(const QString& path)
{
    // With no separator this is left(0), which is "".
    return path.left(lastSeparator(path) + 1);
}

void SplitPath(const QString& path, QString& folder, QString& name)
{
    const qsizetype sep = lastSeparator(path);
    folder = path.left(sep + 1);
    name = path.mid(sep + 1);
}

QString StripExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetFileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString GetLowerExtension(const QString& path)
{
    return GetFileExtension(path).toLower();
}

QString GetBaseName(const QString& path)
{
    QString p = path;
    while (!p.isEmpty() && isSeparator(p.back()))
        p.chop(1);
    return StripExtension(GetFileName(p));
}

QString AddBackslash(const QString& path)
{
    if (!path.isEmpty() && isSeparator(path.back()))
        return path;
    // For example "C:/a" gets "/", while "C:\a/b" and "a" get "\".
    const bool native = path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\'));
    return path + (native ? QLatin1Char('/') : QLatin1Char('\\'));
}

QString RemoveBackslash(const QString& path)
{
    if (!path.isEmpty() && isSeparator(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString GetPathPart(const QString& path, const QString& partName)
{
    // Scan backwards from the second-to-last character: the first "." marks the extension, the first separator
    // ends the file name.
    qsizetype dot = -1;
    qsizetype sep = -1;
    // Starting at size - 2 ignores a trailing separator. For "C:\dir\file.txt" the scan finds "."
    // at 11 and then "\" at 6, giving folder "C:\dir", file "file.txt" and TName mid(7, 4) =
    // "file".
    for (qsizetype i = path.size() - 2; i >= 0; --i) {
        const QChar c = path.at(i);
        if (isSeparator(c)) {
            sep = i;
            break;
        }
        if (c == QLatin1Char('.') && dot < 0)
            dot = i;
    }
    const QString folder = sep < 0 ? QString() : path.left(sep);
    const QString file = path.mid(sep + 1);
    if (partName == QLatin1String("cPath"))
        return folder;
    if (partName == QLatin1String("FName"))
        return file;
    if (partName == QLatin1String("Ext"))
        return dot < 0 ? QString() : path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (partName == QLatin1String("TName"))
        return dot < 0 ? file : path.mid(sep + 1, dot - sep - 1);
    return QString();
}

FileInfoParts SplitFileInfo(const QString& path)
{
    FileInfoParts parts;
    parts.folder = GetPathPart(path, QStringLiteral("cPath"));
    parts.name = GetPathPart(path, QStringLiteral("FName"));
    parts.extension = GetPathPart(path, QStringLiteral("Ext"));
    parts.title = GetPathPart(path, QStringLiteral("TName"));
    QString native = path;
    // The path gets "/" separators so that a path in the program's "\" form reaches QFileInfo in a
    // form Qt reads.
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(native);
    // Rounded half to even, as the size has always been rounded.
    const qint64 kb = info.isFile() ? qint64(std::nearbyint(double(info.size()) / 1024.0)) : 0;
    // A missing file and any file of at most 512 bytes (0.5 rounds to 0) both report 1. A file of
    // 1536 bytes (1.5) gives 2, and one of 2560 bytes (2.5) also gives 2.
    parts.sizeKB = kb < 1 ? 1 : kb;
    return parts;
}

QString ToSafeFileName(const QString& text)
{
    static const QString unsafe = QStringLiteral("\\/:,;*?\"<>|");
    QString out = text;
    for (QChar& c : out)
        if (unsafe.contains(c))
            c = QLatin1Char('@');
    return out;
}

// ---- Replacing and cleaning ---------------------------------------------------------------------------------

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty())
        return text;
    QString out = text;
    out.replace(search, replacement);
    return out;
}

QString ReplaceText(const QVariant& value, const QString& search, const QString& replacement)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QString text = value.toString();
    if (text.isEmpty())
        return QString();
    return ReplaceAll(text, search, replacement);
}

QString ClearLF(QString& text)
{
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString ClearLF(const QString& text)
{
    // The copy lets the const overload reuse the in-place one without changing the caller's text.
    QString copy = text;
    return ClearLF(copy);
}

int CountCR(const QString& text)
{
    return static_cast<int>(text.count(QChar(13)));
}

QString ToCrLf(const QString& text)
{
    // A text without LF comes back unchanged, and no new string is built.
    if (!text.contains(QChar(10)))
        return text;
    QString out;
    // The reserve leaves room for about one added CR per eight characters.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An LF at position 0, or one after anything but CR, gets a CR in front; an existing CR LF
        // is copied as it stands. So "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (c == QChar(10) && (i == 0 || text.at(i - 1) != QChar(13)))
            out += QStringLiteral("\r\n");
        else
            out += c;
    }
    return out;
}

QString TrimNull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    // Everything from the first NUL on is dropped before trimming, blanks included.
    return TrimSpaces(nul < 0 ? QStringView(text) : QStringView(text).left(nul));
}

QString TrimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // An all-blank text makes begin reach end and gives "".
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString MidAnsi(const QString& text, int bytePosition)
{
    // Each character (a pair as one) is written as one code of one or two bytes; a first byte 0x81-0x9F or
    // 0xE0-0xFC opens a code of two.
    const QByteArray bytes = platform::toCp932(text);
    // The 1-based byte position p becomes byte index p - 1. The loop then walks characters and
    // their byte counts in step until the byte count reaches that index.
    const qsizetype from = bytePosition < 1 ? 0 : bytePosition - 1;
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (at >= from)
            return text.mid(i);
        const uchar lead = uchar(bytes.at(at));
        // The lead byte alone gives the code length, so byte offsets stay on code starts. For "あb"
        // at position 3, "あ" takes bytes 0 and 1, at becomes 2, which reaches from (2), and "b" is
        // returned.
        at += (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    }
    // The byte position lies past the last code, so nothing is left.
    return QString();
}

qsizetype CharacterStart(QStringView text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    // For "a" followed by a surrogate pair, at 2 lies between the halves and becomes 1, so the cut
    // keeps "a" alone.
    if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
        --at;
    return at;
}

QString LeftCharacters(QStringView text, qsizetype units)
{
    return text.left(CharacterStart(text, units)).toString();
}

namespace {

// Whether the unit at `i` is half of a surrogate pair without its other half.
bool loneHalfAt(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    // A high half needs a low half right after it, and a low half needs a high half right before
    // it, so neither unit of a proper pair counts.
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

} // namespace

bool HasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (loneHalfAt(text, i))
            return true;
    return false;
}

QString ReplaceLoneSurrogates(const QString& text)
{
    // A text without lone halves skips the per-unit pass and comes back as it is.
    if (!HasLoneSurrogate(text))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (loneHalfAt(text, i))
            out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

namespace {

// Blanks out: a run of blanks between two digits becomes one blank, any other run goes.
QString squeezeBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char(' ')) {
            out += text.at(i++);
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text.at(j) == QLatin1Char(' '))
            ++j;
        // out.back() is the last character kept, and text.at(j) is the first one after the run.
        // "12 : 30" becomes "12:30", while "2020/1/2  9:00" keeps one blank between "2" and "9".
        if (!out.isEmpty() && out.back().isDigit() && j < text.size() && text.at(j).isDigit())
            out += QLatin1Char(' ');
        i = j;
    }
    return out;
}

} // namespace

std::optional<QDateTime> ParseDateText(const QString& text)
{
    // Group 2 captures the separator and \2 makes the second separator the same one, so "2020/4-5"
    // fails. Groups 4 and 6 are the 年 month and the optional 日. Group 7 is the hour, 8 and 9 the
    // colon minute and second, and 10 and 11 the 時 minute and 秒 second.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})\\s*(?:([/.\\-])\\s*(\\d{1,2})\\s*\\2|年\\s*(\\d{1,2})\\s*月)\\s*(\\d{1,2})\\s*(日)?"
        "(?:(?:\\s+|(?<=日)|\\s*\\([月火水木金土日]\\)\\s*)"
        "(\\d{1,2})\\s*(?::\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?|時\\s*(\\d{1,2})\\s*分(?:\\s*(\\d{1,2})\\s*秒)?))?"
        "\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A "年月" date ends with "日"; a "/" date does not.
    const bool kanji = m.capturedLength(4) > 0;
    if (kanji != (m.capturedLength(6) > 0))
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = (kanji ? m.captured(4) : m.captured(3)).toInt();
    const int day = m.captured(5).toInt();
    const QDate date(year, month, day);
    // QDate rejects days that do not exist, so "2021/2/30" gives nothing.
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0, 0);
    // Without a time the result is at midnight.
    if (m.capturedLength(7) > 0) {
        const bool colon = m.capturedLength(8) > 0;
        const int h = m.captured(7).toInt();
        const int mi = (colon ? m.captured(8) : m.captured(10)).toInt();
        // A seconds group that matched nothing captures "", and toInt gives 0, so "9:06" reads as
        // 9:06:00.
        const int s = (colon ? m.captured(9) : m.captured(11)).toInt();
        time = QTime(h, mi, s);
        // QTime rejects values such as hour 24 or minute 60.
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

QString GeneralDateText(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

QString NormalizeDateText(const QString& text)
{
    // Full-width to half-width (letters, digits, signs, the ideographic blank).
    QString s = text.normalized(QString::NormalizationForm_KC);
    s.replace(QChar(0x3000), QLatin1Char(' '));
    // Blanks are squeezed before the weekday marks go. "2020/4/30 (木) 9:00" first becomes
    // "2020/4/30(木)9:00" and then "2020/4/30 9:00", with exactly one blank.
    s = squeezeBlanks(s);
    static const QString weekdays = QStringLiteral("月火水木金土日");
    for (const QChar w : weekdays)
        s.replace(QLatin1Char('(') + w + QLatin1Char(')'), QStringLiteral(" "));
    const std::optional<QDateTime> dt = ParseDateText(s);
    if (!dt)
        return QString();
    static const QRegularExpression hasTime(QStringLiteral("[:時]"));
    // A ":" or "時" left in the cleaned text means a time was given. Otherwise only the date is
    // written, so "2020年4月30日" gives "2020/04/30".
    if (s.contains(hasTime))
        return GeneralDateText(*dt);
    return dt->date().toString(QStringLiteral("yyyy/MM/dd"));
}

QString ShownCharacter(QStringView character)
{
    QString shown;
    for (qsizetype i = 0; i < character.size();) {
        // A high half followed by a low half is read as one code point. A lone half is taken as
        // its own code, falls into Other_Surrogate and is shown as a code.
        const bool pair = character[i].isHighSurrogate() && i + 1 < character.size() && character[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(character[i], character[i + 1]) : char32_t(character[i].unicode());
        const qsizetype width = pair ? 2 : 1;
        bool invisible = false;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: invisible = true; break;
        // Other space separators, such as U+00A0, show as codes; the ordinary space and the
        // ideographic space show as themselves.
        case QChar::Separator_Space: invisible = c != 0x20 && c != 0x3000; break;
        default: break;
        }
        if (invisible)
            shown += QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += character.mid(i, width);
        i += width;
    }
    return shown;
}

QString ListWithRest(const QStringList& items, int shown, const QString& separator)
{
    // The list itself is the total, so the count after it covers only the items past shown.
    return ListWithRest(items, shown, separator, items.size());
}

QString ListWithRest(const QStringList& items, int shown, const QString& separator, qsizetype total)
{
    QString text;
    qsizetype listed = 0;
    // Each listed item gets the separator in front of it, so a non-empty result begins with a
    // separator.
    for (; listed < items.size() && listed < shown; ++listed)
        text += separator + items.at(listed);
    // The larger of total and the list size is counted, so a total below the list size still
    // covers every item. For 5 items, shown 2 and separator ", " the result is ", a, b, … ほか 3 件".
    if (qMax(total, items.size()) > listed)
        text += separator + QStringLiteral("… ほか %1 件").arg(qMax(total, items.size()) - listed);
    return text;
}

QString VisibleName(const QString& name)
{
    const auto hidden = [](QChar c) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return true;
        default:
            // The direction marks, embeddings, overrides and isolates, which turn the text around.
            return c.unicode() == 0x061C || c.unicode() == 0x200E || c.unicode() == 0x200F
                || (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
        }
    };
    // A name with nothing hidden comes back unchanged, and no new string is built.
    if (std::none_of(name.cbegin(), name.cend(), hidden))
        return name;
    QString shown;
    shown.reserve(name.size() + 8);
    for (const QChar c : name) {
        if (!hidden(c))
            shown += c;
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else
            shown += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}

QString VisibleNamesWithRest(const QStringList& names, int shown, const QString& separator)
{
    QStringList visible;
    visible.reserve(std::min<qsizetype>(names.size(), shown));
    for (qsizetype i = 0; i < names.size() && i < shown; ++i)
        visible << VisibleName(names.at(i));
    // The empty strings that pad the list to full size let ListWithRest count the names past shown
    // without converting them. They are never listed, because shown stops the listing first.
    visible.resize(names.size()); // the rest only counted
    return ListWithRest(visible, shown, separator);
}

QString NullToEmpty(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString();
}

std::optional<double> NumericValue(const QString& text)
{
    // NFKC turns full-width digits, letters and signs into ASCII before matching, so "１２３" reads
    // as 123.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QRegularExpression radix(QStringLiteral("^&([HhOo])([0-9A-Fa-f]+)$"));
    if (const QRegularExpressionMatch m = radix.match(t); m.hasMatch()) {
        // Only the letter picks the base. Both forms allow hex digits, so an octal text holding 8,
        // 9 or a letter makes toULongLong fail and gives nothing.
        const bool hex = m.captured(1).compare(QLatin1String("H"), Qt::CaseInsensitive) == 0;
        bool ok = false;
        const qulonglong value = m.captured(2).toULongLong(&ok, hex ? 16 : 8);
        return ok ? std::optional<double>(double(value)) : std::nullopt;
    }
    // Sign, currency, digits with thousands separators, a fraction, an exponent, a trailing sign; or an amount in
    // parentheses.
    static const QRegularExpression decimal(QStringLiteral(
        "^([+-]?)[\\\\¥$]?\\s*([0-9][0-9,]*(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eEdD]([+-]?[0-9]+))?\\s*([+-]?)$"));
    static const QRegularExpression negative(
        QStringLiteral("^\\(\\s*[\\\\¥$]?([0-9][0-9,]*(?:\\.[0-9]*)?|\\.[0-9]+)\\s*\\)$"));
    QString mantissa;
    QString exponent;
    bool minus = false;
    if (const QRegularExpressionMatch m = decimal.match(t); m.hasMatch()) {
        if (!m.captured(1).isEmpty() && !m.captured(4).isEmpty())
            return std::nullopt; // a sign on both sides
        // "-12", "12-" and "$12-" are negative. An amount in parentheses, such as "(1,234.5)",
        // takes the other branch.
        minus = m.captured(1) == QLatin1String("-") || m.captured(4) == QLatin1String("-");
        mantissa = m.captured(2);
        exponent = m.captured(3);
    } else if (const QRegularExpressionMatch n = negative.match(t); n.hasMatch()) {
        minus = true;
        mantissa = n.captured(1);
    } else {
        return std::nullopt;
    }
    // Commas go wherever they stand, so "1,2,3" reads as 123.
    mantissa.remove(QLatin1Char(','));
    if (!exponent.isEmpty())
        mantissa += QLatin1Char('e') + exponent;
    bool ok = false;
    const double value = mantissa.toDouble(&ok);
    // An exponent too large for a double, as in "1E999", gives nothing.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return minus ? -value : value;
}

bool IsDriveLetter(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Only the first character is checked, so "C:\" and "Cat" both give true.
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// ---- Versions -----------------------------------------------------------------------------------------------

QString GetAppVersionText()
{
    return QStringLiteral("%1.%2.%3").arg(PICTORUM_VERSION_MAJOR).arg(PICTORUM_VERSION_MINOR).arg(PICTORUM_VERSION_PATCH);
}

// ---- Full and half width ----------------------------------------------------------------------------------------

namespace {

bool isHalfWidthKana(QChar c)
{
    // U+FF61 to U+FF9F is the half-width katakana block, its signs and the two voiced marks
    // included.
    return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F;
}

bool isHalfWidthVoicedMark(QChar c)
{
    return c == QChar(0xFF9E) || c == QChar(0xFF9F);
}

// The full-width form of a half-width katakana, or of one followed by its voiced mark (`pair` true) when the two
// make one character; "" when they do not.
QString fullWidthKana(QStringView kana)
{
    // NFKC alone would turn a lone voiced mark into the combining U+3099 or U+309A.
    if (kana.size() == 1) {
        if (kana.at(0) == QChar(0xFF9E))
            return QString(QChar(0x309B)); // the spacing voiced mark, not the combining one
        if (kana.at(0) == QChar(0xFF9F))
            return QString(QChar(0x309C));
    }
    const QString composed = kana.toString().normalized(QString::NormalizationForm_KC);
    // NFKC composes a kana and its mark into one character, as "ｶﾞ" into "ガ". A pair that does not
    // compose stays two characters and gives "".
    return composed.size() == 1 ? composed : QString();
}

// Full-width katakana (single or voiced) and signs back to their half-width spelling.
const QHash<QChar, QString>& halfWidthKanaTable()
{
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        // Each half-width unit maps back from its full form. Only U+FF66 to U+FF9D are tried with
        // a mark, and only pairs that compose into one character are entered.
        for (char16_t u = 0xFF61; u <= 0xFF9F; ++u) {
            const QChar half(u);
            t.insert(fullWidthKana(QStringView(&half, 1)).at(0), QString(half));
            if (u >= 0xFF66 && u <= 0xFF9D) {
                for (const char16_t mark : {char16_t(0xFF9E), char16_t(0xFF9F)}) {
                    const char16_t pair[2] = {u, mark};
                    const QString full = fullWidthKana(QStringView(pair, 2));
                    if (!full.isEmpty())
                        t.insert(full.at(0), QString(QChar(u)) + QChar(mark));
                }
            }
        }
        return t;
    }();
    return table;
}

} // namespace

QString ConvZenHan(const QString& text, const QString& mode)
{
    // A text of white space alone gives "" before any conversion.
    if (text.trimmed().isEmpty())
        return QString();
    QString out;
    out.reserve(text.size());
    if (mode == QLatin1String("Zen")) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char(' ')) {
                out += QChar(0x3000);
            } else if (c.unicode() >= 0x21 && c.unicode() <= 0x7E) {
                // ASCII 0x21 to 0x7E lies at the same offsets in U+FF01 to U+FF5E, so "A" (0x41)
                // becomes U+FF21.
                out += QChar(char16_t(c.unicode() - 0x21 + 0xFF01));
            } else if (isHalfWidthKana(c)) {
                // A kana followed by a voiced mark is first tried as one character. If the two do
                // not compose, the kana is converted alone and the mark on the next pass.
                if (i + 1 < text.size() && isHalfWidthVoicedMark(text.at(i + 1))) {
                    const QString pair = fullWidthKana(QStringView(text).mid(i, 2));
                    if (!pair.isEmpty()) {
                        out += pair;
                        ++i;
                        continue;
                    }
                }
                out += fullWidthKana(QStringView(text).mid(i, 1));
            } else {
                out += c;
            }
        }
        return out;
    }
    if (mode == QLatin1String("Han")) {
        const QHash<QChar, QString>& kana = halfWidthKanaTable();
        for (const QChar c : text) {
            if (c == QChar(0x3000))
                out += QLatin1Char(' ');
            else if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
                out += QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
            else if (const auto it = kana.constFind(c); it != kana.cend())
                out += *it;
            else
                out += c;
        }
        return out;
    }
    return QString();
}

// ---- Numbers ----------------------------------------------------------------------------------------------------

QString NumberText(double value)
{
    // Zero is written "0"; -0.0 compares equal to 0 and gives "0" too.
    if (value == 0)
        return QStringLiteral("0");
    // The 'g' format with 15 digits drops trailing zeros and uses an exponent only for very large
    // or very small magnitudes. The next line writes that exponent with an upper-case E, so
    // "1e-05" becomes "1E-05".
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

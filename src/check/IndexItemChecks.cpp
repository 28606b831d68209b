#include "check/IndexItemChecks.h"

#include "check/CheckCharacters.h"
#include "check/CheckRuleSupport.h"
#include "check/CheckState.h"
#include "check/DataCheck.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QString kHalfDigits = QStringLiteral("半角数字");
const QString kHalfAlnum = QStringLiteral("半角英数字");
const QString kHalfAlnumUpper = QStringLiteral("半角英数大文字");
const QString kFullHalfAlnum = QStringLiteral("全角文字(但し英数字は半角)");
const QString kFull = QStringLiteral("全角文字");
const QString kFullNoPathChars = QStringLiteral("全角文字(フォルダ名・ファイル名に使用できない文字は除く)");
const QString kFullNoFolderChars = QStringLiteral("全角文字(フォルダ名に使用できない文字は除く)");

const QString kItemReplacedNote = QStringLiteral("自動的に文字を置換しました。");
const QString kFolderCharsMessage = QStringLiteral("この入力欄に次の文字は使えません。\r\\  : , ; * ? \" < > |");
const QString kFileCharsMessage = QStringLiteral("この入力欄に次の文字は使えません。\r\\  : / , ; * ? \" < > |");

// The numeric values are passed unchanged to IsOverLength as its mode.
enum class LengthMode { None = 0, Half = 1, Full = 2 };

// What a format asks of a value: how its length is measured and which character type the forbidden-character test
// uses (`prohibitTest` false: none).
struct FormatRules {
    LengthMode length = LengthMode::None;
    bool prohibitTest = true;
    QString prohibitType;
};

FormatRules formatRules(const QString& format)
{
    // The order matters: exact names are matched first, then the half-digit prefix, then a plain
    // substring. A format starting with kHalfDigits keeps its own name as the test type, while one
    // that only contains it is tested as kHalfAlnum.
    if (format == kHalfDigits || format == kHalfAlnum || format == kHalfAlnumUpper)
        return {LengthMode::Half, true, format};
    if (format == kFullHalfAlnum || format == kFull)
        return {LengthMode::Full, true, kHalfAlnum};
    // Folder and file name formats get neither a length check nor the forbidden-character test.
    if (format == kFullNoPathChars || format == kFullNoFolderChars)
        return {LengthMode::None, false, QString()};
    if (format.startsWith(kHalfDigits))
        return {LengthMode::Half, true, format};
    if (format.contains(kHalfDigits))
        return {LengthMode::Half, true, kHalfAlnum};
    return {LengthMode::None, true, kHalfAlnum};
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A whole number written in digits (a sign allowed); nothing otherwise.
std::optional<int> wholeNumber(const QString& text)
{
    // The text must be only an optional sign and digits, with surrounding blanks allowed. For
    // example, " +12 " gives 12. A number toInt cannot hold also gives nothing.
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The character is the source of a pair of the replacement table.
bool isReplacementSource(const CheckState& state, QStringView character)
{
    // Pairs with an empty source are skipped. The whole character, one or two UTF-16 units, is
    // compared.
    for (const StrConvPair& pair : state.StrConvTable)
        if (!pair.From.isEmpty() && pair.From == character)
            return true;
    return false;
}

bool containsAny(const QString& text, std::initializer_list<const char16_t*> parts)
{
    for (const char16_t* part : parts)
        if (text.contains(QStringView(part)))
            return true;
    return false;
}

} // namespace

// ---- The small tests -------------------------------------------------------------------------------------------

qint16 IsSingleByteChar(QStringView character)
{
    return IsSingleByteText(character) ? 1 : 0;
}

qint16 IsNotDigitOrPoint(QStringView text)
{
    // "." counts as allowed. Otherwise only the first unit is tested, and empty text returns 1.
    if (text == u".")
        return 0;
    return !text.isEmpty() && isAsciiDigit(text.at(0)) ? 0 : 1;
}

qint16 IsLowerCaseLetter(QStringView character)
{
    return !character.isEmpty() && character.at(0) >= QLatin1Char('a') && character.at(0) <= QLatin1Char('z') ? 1 : 0;
}

qint16 HasPathForbiddenChar(QStringView text, int mode)
{
    // Mode 2 also forbids "/". For example, "a/b" gives 0 in mode 1 and 1 in mode 2.
    static const QString folderChars = QStringLiteral("\\:,;*?\"<>|");
    for (const QChar c : text) {
        if (folderChars.contains(c) || (mode == 2 && c == QLatin1Char('/')))
            return 1;
    }
    return 0;
}

qint16 IsProhibitCode(const CheckState& state, QStringView character)
{
    const qint32 code = SjisCode(character);
    // A character with no code counts as forbidden.
    if (code == kNoSjisCode)
        return 1;
    for (const ProhibitCodeRange& r : state.ProhibitCodeRanges)
        if (r.first <= code && code <= r.last)
            return 1;
    return 0;
}

qint16 IsLeapYear(const QString& year)
{
    const std::optional<int> y = wholeNumber(year);
    if (!y)
        return 99;
    return QDate::isLeapYear(*y) ? 1 : 0;
}

qint16 CheckDateText(const QString& text, int mode)
{
    QString year;
    QString month;
    QString day;
    // Mode 1 expects YYYYMMDD in 8 bytes, and any other mode expects YYYY-MM-DD in 10 bytes. Shape
    // failures return 1.
    if (mode == 1) {
        if (GetSjisLength(text) != 8)
            return 1;
        year = text.left(4);
        month = text.mid(4, 2);
        day = text.right(2);
    } else {
        if (GetSjisLength(text) != 10)
            return 1;
        const QStringList parts = text.split(QLatin1Char('-'));
        if (parts.size() != 3 || GetSjisLength(parts[0]) != 4 || GetSjisLength(parts[1]) != 2
            || GetSjisLength(parts[2]) != 2)
            return 1;
        // Each part may hold only digits or ".". A "." that slips through is caught later by
        // wholeNumber, which returns 99.
        for (const QString& part : parts)
            for (qsizetype i = 0; i < part.size(); ++i)
                if (IsNotDigitOrPoint(QStringView(part).mid(i, 1)) != 0)
                    return 1;
        year = parts[0];
        month = parts[1];
        day = parts[2];
    }

    qint16 flags = 0;
    std::optional<int> y;
    // Bit 2 marks a year that does not start with a digit or lies outside 1900 to 2100. Bit 4
    // marks a bad month and bit 8 a bad day, and the bits add up.
    if (year.isEmpty() || !isAsciiDigit(year.at(0))) {
        flags |= 2;
    } else {
        y = wholeNumber(year);
        if (!y)
            return 99;
        if (*y < 1900 || *y > 2100)
            flags |= 2;
    }
    const std::optional<int> m = wholeNumber(month);
    const std::optional<int> d = wholeNumber(day);
    if (!m || !d)
        return 99;
    if (*m < 1 || *m > 12)
        flags |= 4;
    int lastDay = 31;
    // The month is compared as text, so only two-digit forms select 30 days or February. For
    // example, "2004-02-30" gets a last day of 29 and returns 8.
    if (month == u"04" || month == u"06" || month == u"09" || month == u"11") {
        lastDay = 30;
    } else if (month == u"02") {
        const qint16 leap = IsLeapYear(year);
        if (leap == 99)
            return 99;
        lastDay = leap == 1 ? 29 : 28;
    }
    if (*d < 1 || *d > lastDay)
        flags |= 8;
    if (flags != 0)
        return flags;

    // The whole text must name a day in its own form.
    static const QRegularExpression eight(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = (mode == 1 ? eight : dashed).match(text);
    if (!match.hasMatch())
        return 99;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return date.isValid() ? 0 : 99;
}

qint16 IsOverLength(const QString& value, int mode, qint32 length)
{
    // In mode 1, a byte count that differs from the character count means a multi-byte character
    // and returns 2. CheckIndexLength ignores that result.
    const qint32 bytes = GetSjisLength(value);
    if (mode == 1) {
        if (bytes != CharacterCount(value))
            return 2;
        return bytes > length ? 1 : 0;
    }
    if (mode == 2)
        return qint64(bytes) > 2 * qint64(length) ? 1 : 0;
    return 0;
}

// ---- The checks of one item ------------------------------------------------------------------------------------

void CheckIndexLength(IndexCheckRun& run, const IndexItem& item)
{
    // Only a result of 1 becomes a finding.
    const LengthMode mode = formatRules(item.def.format).length;
    if (mode == LengthMode::None)
        return;
    if (IsOverLength(item.value, int(mode), item.def.length) == 1)
        run.finding(item,
                    QStringLiteral("入力データの文字数が規定の文字数") + QString::number(item.def.length)
                        + QStringLiteral("に合っていません"));
}

void CheckFormat_zq(IndexCheckRun& run, const IndexItem& item)
{
    const CheckState& state = run.state();
    const QString& format = item.def.format;
    const QString& name = item.name;
    const FormatRules rules = formatRules(format);
    const bool replacing = state.AutoReplaceEnabled;
    const bool namedLikePath = containsAny(name, {u"元のファイル名", u"パス", u"対応"});
    const QString& value = item.value;

    try {
        // A surrogate pair is taken as one character. Every write is a separate finding, so one
        // character can produce several.
        for (qsizetype i = 0; i < value.size();) {
            qsizetype units = 1;
            if (value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
                units = 2;
            const QStringView c = QStringView(value).mid(i, units);
            i += units;
            if (c == u"\r" || c == u"\n")
                continue;
            const bool single = IsSingleByteChar(c) == 1;
            const QString shown = ShownCharacter(c); // an invisible character by its code
            // `m` keeps the last message for the current character, so step 2 runs only when step
            // 1 found nothing.
            QString m;
            const auto write = [&](const QString& message) {
                m = message;
                run.finding(item, message);
            };
            const auto fullWidth = [&] {
                write(QStringLiteral("全角文字 '") + shown + QStringLiteral("'が使用されています"));
            };
            const auto notDigit = [&] {
                write(QStringLiteral("半角数字以外の文字 '") + shown + QStringLiteral("'が使用されています"));
            };

            // 1. The character type.
            if (format == kHalfDigits) {
                if (single && IsNotDigitOrPoint(c) == 1)
                    notDigit();
                else if (!single)
                    fullWidth();
            } else if (format == kHalfAlnum) {
                if (!single)
                    fullWidth();
            } else if (format == kHalfAlnumUpper) {
                if (single && IsLowerCaseLetter(c) == 1)
                    write(QStringLiteral("英字の小文字 '") + shown + QStringLiteral("'が使用されています"));
                else if (!single)
                    fullWidth();
            } else if (format == kFullNoPathChars) {
                if (HasPathForbiddenChar(c, 2) == 1)
                    write(kFileCharsMessage);
            } else if (format == kFullNoFolderChars) {
                if (HasPathForbiddenChar(c, 1) == 1)
                    write(kFolderCharsMessage);
            } else if (format.startsWith(kHalfDigits)) {
                // The fifth character of the format is allowed in addition to digits. For example,
                // kHalfDigits followed by "-" accepts "-".
                const QStringView extra = format.size() >= 5 ? QStringView(format).mid(4, 1) : QStringView();
                if (single && IsNotDigitOrPoint(c) == 1 && c != extra)
                    notDigit();
                else if (!single)
                    fullWidth();
            }

            // 2. Single-byte characters the character type does not allow.
            if (!namedLikePath && m.isEmpty() && single && rules.prohibitTest
                && !CheckProhibitEx(state, c, rules.prohibitType)) {
                const bool replaced = replacing && isReplacementSource(state, c);
                write(QStringLiteral("利用禁止文字 '") + shown + QStringLiteral("'が使用されています。")
                      + (replaced ? kItemReplacedNote : QString()));
            }

            // 3. Names of folders and files.
            if (name.endsWith(u"フォルダ名") || name.endsWith(u"フォルダパス名") || name == u"格納サブフォルダ"
                || name == u"追加サブフォルダ名称") {
                if (HasPathForbiddenChar(c, 1) == 1)
                    write(kFolderCharsMessage);
            } else if (!name.endsWith(u"ファイル名")) {
                if (!namedLikePath && format != kFullNoFolderChars) {
                    const bool source = replacing && isReplacementSource(state, c);
                    if (single) {
                        if (source)
                            write(QStringLiteral("文字置換対象として設定された '") + shown
                                  + QStringLiteral("'が使用されています。") + kItemReplacedNote);
                    } else if (IsProhibitCode(state, c) == 1) {
                        write(QStringLiteral("利用禁止文字 '") + shown + QStringLiteral("'が使用されています。")
                              + (source ? kItemReplacedNote : QString()));
                    } else if (source) {
                        write(QStringLiteral("文字置換対象として設定された '") + shown
                              + QStringLiteral("'が使用されています。") + kItemReplacedNote);
                    }
                }
            } else if (!name.contains(u"元の") && HasPathForbiddenChar(c, 2) == 1) {
                write(kFileCharsMessage);
            }

            // 4. A character the index file does not give back as it is (left out, or written as the JIS X 0208 cell
            // the code page reads as its own character).
            if (const std::optional<QString> back = DeliveryReadBack(state, c))
                write(DeliveryReadBackText(c, *back)
                      + (replacing && isReplacementSource(state, c) ? kItemReplacedNote : QString()));
        }
    } catch (const std::exception& e) {
        // An exception ends the walk after reporting it, and findings already written stay.
        checkrules::ShowErrorMessage(e, QStringLiteral("CheckFormat_zq"));
    }
}

void CheckIndexItemBase(IndexCheckRun& run, const IndexItem& item)
{
    try {
        const QString& name = item.name;
        // Condition 1 marks a required item. 等級 and 地図情報レベル are exempt from the missing-value
        // message.
        if (item.def.condition == 1 && item.value.isEmpty()) {
            if (name != u"等級" && name != u"地図情報レベル") {
                QString message = QStringLiteral("必須項目です。");
                if (name == u"TECRIS登録番号") {
                    // The first FixLength rule whose head is this item supplies the exception
                    // text, if it has one.
                    for (const XmlNode& rule : run.rules.childElements(QStringLiteral("FixLength"))) {
                        if (GetNodeAttribute(rule, QStringLiteral("head")) != name)
                            continue;
                        const QString exception = GetNodeAttribute(rule, QStringLiteral("exception"));
                        if (!exception.isEmpty())
                            message += QStringLiteral("TECRISに登録されていない業務は「") + exception
                                + QStringLiteral("」を入力してください。");
                        break;
                    }
                } else if (name == u"設計書コード") {
                    message += QStringLiteral("設計書コードがない業務は「0」を入力してください。");
                } else if (name == u"受注者コード") {
                    message += QStringLiteral("受注者コードをもたない場合は「0」を入力してください。");
                }
                run.finding(item, message);
            }
        } else if (item.value.isEmpty() && name == u"撮影年月日") {
            const CheckHooks& hooks = run.check().hooks();
            // The hook is optional, and a missing hook gives no finding.
            if (hooks.checkPhotoH1606 && hooks.checkPhotoH1606())
                run.finding(item,
                            QStringLiteral("平成18年1月以降に納品された電子成果品については、撮影年月日を必ず記入"
                                           "してください。"));
        }
        // Empty values and these two items skip the length and format checks.
        if (!item.value.isEmpty() && name != u"対象工種-数値" && name != u"測地系") {
            CheckIndexLength(run, item);
            CheckFormat_zq(run, item);
        }
    } catch (const std::exception&) {
        // The base checks of this item end; what was found stays.
    }
}

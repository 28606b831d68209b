#pragma once
// Delimited fields, path texts and text cleaning. Positions are 1-based and comparisons case-sensitive unless a
// function says otherwise. Every delimiter the program passes is a single character.
//
// Path texts: the program's own separator is "\" (folder keys, stored paths, list entries); native paths use "/".
// The functions that look for a separator (GetFileName, GetParentPath, SplitPath, GetBaseName, GetPathPart,
// RemoveBackslash) take either, so they work on folder keys and native paths alike (folder names never hold
// "/" or "\"). StripExtension and GetFileExtension look at the last "." only, wherever it lies.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <optional>

// ---- Fields -------------------------------------------------------------------------------------------------

// Field n (1-based) of `text` split at `delimiter`; "" for a missing or empty field; n < 1 gives the text with
// the delimiter appended.
QString GetField(const QString& text, const QString& delimiter, int n);
// Occurrences of `delimiter` plus one ("" gives 1).
int CountFields(const QString& text, const QString& delimiter);
// The ";"-fields of `text` joined by TAB (the form a grid's drop-down list takes).
QString SemicolonToTab(const QString& text);
// The value of the entry `key`=value in a text of such entries separated by `delimiter`: a whole key at the start
// of the text or right behind a delimiter; the value ends before the next delimiter. "" when there is none.
QString GetKeyValue(const QString& text, const QString& key, const QString& delimiter);

// ---- Paths and file names -----------------------------------------------------------------------------------

// The text after the last separator; the whole text when there is none.
QString GetFileName(const QString& path);
// The text up to and including the last separator; "" when there is none.
QString GetParentPath(const QString& path);
// folder = the text up to and including the last separator ("" when none), name = the rest.
void SplitPath(const QString& path, QString& folder, QString& name);
// The text before the last "."; the whole text when there is none (the "." may lie in a folder name).
QString StripExtension(const QString& name);
// The text after the last "." without the dot; "" when there is none.
QString GetFileExtension(const QString& path);
// GetFileExtension in lower case.
QString GetLowerExtension(const QString& path);
// The file name without folder and extension; a trailing separator is ignored ("C:\a\b.c\" gives "b").
QString GetBaseName(const QString& path);
// The path with a separator appended unless it already ends with one: "/" for a native path (one that holds "/"
// and no "\"), "\" otherwise. "" gives "\".
QString AddBackslash(const QString& path);
// The path without its last character when that is a separator; only one is removed.
QString RemoveBackslash(const QString& path);

// One part of a full path, the last character never counting as a separator: "cPath" the folder (without the
// separator), "FName" the file, "Ext" the extension in lower case ("" when the file has no "." before its last
// character), "TName" the file without that extension; any other part name gives "". A path without a separator
// gives folder "" and the whole text as its file.
QString GetPathPart(const QString& path, const QString& partName);

// The parts of a file path and the file's size.
struct FileInfoParts {
    QString folder;    // "cPath"
    QString name;      // "FName"
    QString extension; // "Ext", lower case
    QString title;     // "TName"
    qint64 sizeKB = 1; // the length / 1024, rounded, at least 1 (1 also when the file cannot be found)
};
FileInfoParts SplitFileInfo(const QString& path);

// The text with each of \ / : , ; * ? " < > | replaced by "@".
QString ToSafeFileName(const QString& text);

// ---- Replacing and cleaning ---------------------------------------------------------------------------------

// Every occurrence of `search` replaced, left to right, the search going on behind each replacement. An empty
// search text leaves the text as it is.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);
// The same for a value that may be Null (a database value): Null and "" give "".
QString ReplaceText(const QVariant& value, const QString& search, const QString& replacement);
// The text without CR LF pairs, then without any CR, then without any LF. The first form also cleans the
// caller's variable.
QString ClearLF(QString& text);
QString ClearLF(const QString& text);
// The number of carriage returns (character 13) in the text.
int CountCR(const QString& text);
// Every line feed that does not follow a carriage return becomes CR LF.
QString ToCrLf(const QString& text);
// The text up to its first NUL, without leading and trailing blanks.
QString TrimNull(const QString& text);
// The text without half-width blanks at both ends (other white space, the full-width blank included, stays).
QString TrimSpaces(QStringView text);
// The rest of `text` from the 1-based byte position `bytePosition` of its CP932 form (fixed-width byte layouts),
// taken from the text itself: it starts at the first character whose bytes begin at or after that position, so
// that neither a double-byte character nor a surrogate pair is split. A position below 1 counts as 1; a position
// past the end gives "".
QString MidAnsi(const QString& text, int bytePosition);

// ---- Cutting a text to a length -----------------------------------------------------------------------------
// Every cut of a value or a file name to a number of UTF-16 units goes through these, so that a cut falls between
// two characters and never between the halves of a surrogate pair (the half left would be no character at all).

// `at` (clamped to 0 .. the length) moved back by one when it falls between the two halves of a surrogate pair.
qsizetype CharacterStart(QStringView text, qsizetype at);
// The longest start of `text` of at most `units` UTF-16 units that ends between two characters (a text that fits
// stays whole; a pair across the limit is left out whole).
QString LeftCharacters(QStringView text, qsizetype units);
// True when `text` holds half of a surrogate pair without its other half.
bool HasLoneSurrogate(QStringView text);
// The text with every such half replaced by U+FFFD, the replacement character: a character no code page 932 file
// or delivery check takes without saying so, where the half itself would be written as a silent "?".
QString ReplaceLoneSurrogates(const QString& text);

// ConvZenHan: `mode` "Zen" writes the text in full-width characters (ASCII letters, digits and signs, the blank and
// the half-width katakana, a katakana followed by a half-width voiced mark becoming one character), "Han" the other
// way; any other mode, and a text of blanks only, give "".
QString ConvZenHan(const QString& text, const QString& mode);

// A number as the program writes it: at most 15 significant digits, no trailing zeros, no exponent for ordinary
// magnitudes ("1.5", "45.55527778", "2").
QString NumberText(double value);

// Cleans a date text typed or read in a loose form: full-width characters become half-width, blanks and
// full-width blanks are removed (a blank run between two digits stays one blank, so a time stays apart from
// its date), each weekday mark "(月)" .. "(日)" becomes one blank. When the result reads as a date
// (ParseDateText), the answer is that date as "yyyy/MM/dd", or "yyyy/MM/dd H:mm:ss" when a time was given;
// otherwise "". The answer reads back with ParseDateText.
QString NormalizeDateText(const QString& text);
// Reads a date text: year, month and day separated by "/", "-" or "." or written "y年M月d日", optionally followed
// (after a blank, "日" or the weekday mark) by a time "H:mm", "H:mm:ss" or "H時m分s秒". Nothing when the text is
// no valid date.
std::optional<QDateTime> ParseDateText(const QString& text);
// The program's date-time text: "yyyy/MM/dd H:mm:ss" (for example 2020/04/30 9:06:16).
QString GeneralDateText(const QDateTime& dateTime);

// A character as a message names it: the character itself, or its code ("U+000B") when it shows nothing (a control
// or format character, a separator other than the spaces U+0020 and U+3000, a private-use or unassigned code, a
// lone surrogate). A character followed by a combining mark is one character here.
QString ShownCharacter(QStringView character);

// The first `shown` of `items`, each preceded by `separator`, and when there are more "… ほか N 件" on a line of its
// own (the messages that name what they found in a file that may hold thousands).
QString ListWithRest(const QStringList& items, int shown, const QString& separator);
// The same for `items` that are only the first of `total` (the rest never made into text): "… ほか N 件" counts the
// rest of `total`.
QString ListWithRest(const QStringList& items, int shown, const QString& separator, qsizetype total);

// A name from a file or the file system as a refusal message shows it: a tab as "\t", a carriage return as "\r", a
// line feed as "\n" and every other control character, line or paragraph separator and direction override as
// "U+0001"-style text, so that no name looks like another, breaks the message or shows as empty.
QString VisibleName(const QString& name);
// `names` as ListWithRest lists them, each shown as VisibleName shows it.
QString VisibleNamesWithRest(const QStringList& names, int shown, const QString& separator);

// The value as text, "" for Null.
QString NullToEmpty(const QVariant& value);
// The number a text stands for, read the way users write numbers into fields: full-width digits and signs as
// their ASCII forms, blanks around, a sign before or after, thousands separators, a fraction, an exponent (E or D),
// a currency sign ("\\", "¥", "$"), parentheses for a negative amount, "&H" hexadecimal and "&O" octal. Nothing for
// an empty text or any other text.
std::optional<double> NumericValue(const QString& text);
// 0 for a value below 0, otherwise the value (computed window sizes and places).
template <typename T>
constexpr T ZeroIfNegative(T value)
{
    return value < T(0) ? T(0) : value;
}
// True when the first character is one of the letters A to Z in either case; false for an empty text.
bool IsDriveLetter(const QString& text);

// ---- Arrays and versions ------------------------------------------------------------------------------------

// The positions of `values` in ascending order of their values; equal values keep their order (comb sort with
// the position as tie-break, as the program has always sorted).
template <typename T>
QList<int> SortIndex(const QList<T>& values)
{
    const int lower = 0;
    const int upper = int(values.size()) - 1;
    QList<int> idx(values.size());
    for (int i = lower; i <= upper; ++i)
        idx[i] = i;
    int gap = upper - lower;
    bool swapped = true;
    while (gap > 1 || swapped) {
        gap = int(gap / 1.3);
        if (gap == 9 || gap == 10)
            gap = 11;
        if (gap <= 0)
            gap = 1;
        swapped = false;
        for (int i = lower; i <= upper - gap; ++i) {
            const T& a = values[idx[i]];
            const T& b = values[idx[i + gap]];
            if (b < a || (!(a < b) && idx[i + gap] < idx[i])) {
                std::swap(idx[i], idx[i + gap]);
                swapped = true;
            }
        }
    }
    return idx;
}
// True when the list holds elements (an empty list stands for an array that was never dimensioned).
template <typename C>
bool IsArrayDimensioned(const C& array)
{
    return !array.isEmpty();
}
// The program's major, minor and patch numbers joined by "." (for example 16.0.4).
QString GetAppVersionText();

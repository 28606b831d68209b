#pragma once
// Characters as the delivery data check measures them: by their code in code page 932 ("windows-31j"), read as a
// signed 16-bit number, so that double-byte codes are negative and single-byte codes 0 to 255. The characters
// that this platform types for the JIS X 0208 cells where Windows uses other code points (U+301C and U+FF5E,
// U+2016 and U+2225, U+2212 and U+FF0D, U+2014 and U+2015, U+00A2, U+00A3 and U+00AC and their full-width forms)
// take the code of that cell. A character the code page cannot hold has no code (kNoSjisCode).
#include "check/CheckState.h"

#include <QString>
#include <QStringView>

#include <climits>
#include <optional>

// The code of a character the code page cannot hold.
constexpr qint32 kNoSjisCode = INT_MIN;

// The code of the character at the start of `text` (a surrogate pair is one character); kNoSjisCode for an empty
// text and a character outside the code page.
qint32 SjisCode(QStringView text);
// A code of the check tables: hexadecimal digits without prefix; four digits from 8000 upward are read as a
// negative 16-bit number (8140 gives -32448), as double-byte codes are compared. `ok` is false for a text that is
// not such a number.
qint32 ReadSjisCode(QStringView hex, bool* ok);
// The full-width punctuation marks 8141 to 8148 (、。，．・：；？) and 8193 (％): replaced when the replacement
// table maps them, otherwise no finding.
bool IsPunctuationCode(qint32 code);

// The number of characters of the text (a surrogate pair is one).
qsizetype CharacterCount(QStringView text);
// The byte length of the text in the code page; a character the code page cannot hold counts two bytes.
qint32 GetSjisLength(QStringView text);
// True when every character takes one byte in the code page (an empty text too).
bool IsSingleByteText(QStringView text);
// True when every character is a digit "0" to "9" or "." (an empty text too).
bool IsDigitText(QStringView text);
// True when the text holds no letter "A" to "Z" or "a" to "z" and no digit "0" to "9".
bool HasNoAlnum(QStringView text);

// CheckProhibitEx: whether the single-byte character is allowed for the character type `typeName` of "cod.xml": an
// empty character or type name, and a type the table lacks, allow everything; otherwise the code must lie in one of
// the type's ranges.
bool CheckProhibitEx(const CheckState& state, QStringView character, const QString& typeName);

// What CodeCheckXML makes of a character.
enum class CharVerdict {
    Allowed,
    Forbidden,   // in a forbidden range, outside the code page, or a single byte its type does not allow
    Punctuation, // a full-width punctuation mark: reported only when replaced
};
// CodeCheckXML: the verdict on one character (possibly followed by a half-width voiced mark) of a value of the
// character type `charType` (the first character of the attribute's DataType).
CharVerdict CheckCharacter(const CheckState& state, QStringView character, QChar charType);
// The same as the text CodeCheckXML answers: the character when it is forbidden or a punctuation mark, "" otherwise.
QString CodeCheckXML(const CheckState& state, QStringView character, QChar charType);

// What the import of the delivery files gives back for `character` (one character, the first of a character with
// its voiced mark) when that is not the character itself, as the delivery writers write it: "" for a character every
// XML writer leaves out (XmlSafeText: a control character, DEL); in Shift_JIS another character for a JIS X 0208 cell
// typed with another code point ("〜"), which the writers' encoder writes as that cell and the code page reads as its
// own character ("～") (platform::shiftJisXmlReadBack); in UTF-8 nothing else. Nothing when it comes back as itself.
std::optional<QString> DeliveryReadBack(const CheckState& state, QStringView character);
// The finding of such a character.
QString DeliveryReadBackText(QStringView character, const QString& readBack);

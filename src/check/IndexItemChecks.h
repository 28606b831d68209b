#pragma once
// The base checks every item of the index data passes before the rules of the rule file: a required item that is
// empty, the length and the character type its definition gives, characters delivery forbids and characters the
// automatic replacement changes. Also the small tests the value rules share: the date validator and the character
// classes. Lengths are Shift_JIS bytes (code page 932); a character the code page cannot hold counts two bytes and
// is forbidden.
#include "check/IndexCheckRun.h"

#include <QString>

// CheckIndexItemBase: the required-item test, then (for a value that is not empty) the length and the characters.
void CheckIndexItemBase(IndexCheckRun& run, const IndexItem& item);
// CheckIndexLength: at most one finding when the value is longer than the definition allows.
void CheckIndexLength(IndexCheckRun& run, const IndexItem& item);
// IsOverLength: mode 1 half-width, 2 full-width. 0 within, 1 too long, 2 half-width mode with a double-byte
// character in the value.
qint16 IsOverLength(const QString& value, int mode, qint32 length);
// CheckFormat_zq: the character tests of every character of the value (line breaks passed over).
void CheckFormat_zq(IndexCheckRun& run, const IndexItem& item);

// CheckDateText: 0 a valid date, 1 not in the form (mode 1 "YYYYMMDD", mode 2 "CCYY-MM-DD"), otherwise the flags
// 2 (year not 1900 to 2100), 4 (month not 1 to 12) and 8 (no such day in the month) added up; 99 when a part is no
// number or the text is no date.
qint16 CheckDateText(const QString& text, int mode);
// IsLeapYear: 1 when 29 February of the year exists, 0 when not, 99 when the text is no year.
qint16 IsLeapYear(const QString& year);
// IsSingleByteChar: 1 when the character takes one byte in Shift_JIS.
qint16 IsSingleByteChar(QStringView character);
// IsNotDigitOrPoint: 1 when the text is not "." and does not begin with a half-width digit.
qint16 IsNotDigitOrPoint(QStringView text);
// IsLowerCaseLetter: 1 for "a" to "z".
qint16 IsLowerCaseLetter(QStringView character);
// HasPathForbiddenChar: 1 when the text holds one of \ : , ; * ? " < > | (mode 1), or one of these or / (mode 2).
qint16 HasPathForbiddenChar(QStringView text, int mode);
// IsProhibitCode: 1 when the character's Shift_JIS code lies in a forbidden range of "xml.cod" (or the code page
// cannot hold it).
qint16 IsProhibitCode(const CheckState& state, QStringView character);

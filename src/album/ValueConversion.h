#pragma once
// Conversions of the texts that template, layout and settings files hold into the types of the model, with the
// rules those files were written by: Booleans "True"/"False" (any case) or a number (0 = false), whole numbers
// rounded half to even into 16 bits, single-precision numbers. Every number is range-checked before it is
// converted: a file from elsewhere may hold any number.
#include <QString>
#include <QtGlobal>

// How a number text converts.
enum class NumberConversion {
    Done,       // the value is set
    NotANumber, // empty or not a number: the value is left alone
    OutOfRange, // a number the target cannot hold: the value is left alone
};

// The largest magnitude of the print layout's numbers (lengths and positions in twips, the preview quality): what
// 16 bits hold, far beyond any paper, so that each converts to whole twips and to the printer's integers safely.
inline constexpr float kLayoutNumberLimit = 32767.0f;

// "True"/"False" in any case, or a number (0 false, any other true). `ok` false for anything else.
bool ToBooleanValue(const QString& text, bool* ok);
// A number text (blanks around it allowed) rounded half to even into 16 bits.
NumberConversion ConvertInt16(const QString& text, qint16& value);
// The same with a flag: `ok` false for an empty or non-numeric text and outside -32768..32767.
qint16 ToInt16Value(const QString& text, bool* ok);
// A number text as a single-precision value. `ok` false for an empty or non-numeric text and for a number that
// single precision cannot hold.
float ToSingleValue(const QString& text, bool* ok);
// A number text of the print layout: a single-precision value within ±kLayoutNumberLimit.
NumberConversion ConvertLayoutNumber(const QString& text, float& value);
// Whole twips of a layout length, halves to the even number (1417.5 gives 1418); lengths beyond the 32-bit range
// give its ends, an undefined length 0.
qint32 WholeTwips(float twips);
// The leading number of a text, 0 when it begins with none ("20" 20, "20px" 20, "abc" 0); blanks are skipped.
double LeadingNumber(const QString& text);

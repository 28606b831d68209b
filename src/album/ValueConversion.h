#pragma once
// Conversions of the texts that template, layout and settings files hold into the types of the model, with the
// rules those files were written by: Booleans "True"/"False" (any case) or a number (0 = false), whole numbers
// rounded half to even into 16 bits, single-precision numbers.
#include <QString>
#include <QtGlobal>

// "True"/"False" in any case, or a number (0 false, any other true). `ok` false for anything else.
bool ToBooleanValue(const QString& text, bool* ok);
// A number text (blanks around it allowed) rounded half to even into 16 bits. `ok` false for an empty or
// non-numeric text and outside -32768..32767.
qint16 ToInt16Value(const QString& text, bool* ok);
// A number text as a single-precision value. `ok` false for an empty or non-numeric text.
float ToSingleValue(const QString& text, bool* ok);
// The leading number of a text, 0 when it begins with none ("20" 20, "20px" 20, "abc" 0); blanks are skipped.
double LeadingNumber(const QString& text);

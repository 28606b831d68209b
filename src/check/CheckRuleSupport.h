#pragma once
// What every rule of the data check shares: the errors a rule raises (a text that is no number, an item that is
// not there), the message that reports a rule's error and lets the other rules go on, list splitting and numbers
// as the rule files write them.
#include "common/Errors.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace checkrules {

// Error 13: a text that should be a number is none.
AppError TypeMismatch(const QString& text);
// Error 91: an item a rule names is not there.
AppError MissingItem(const QString& name);

// The number a rule reads from a text; TypeMismatch when the text is no number.
double RequireNumber(const QString& text);
// The text as a whole number (rounded half to even); TypeMismatch when it is no number or too large.
qint64 RequireWholeNumber(const QString& text);

// The entries of a list separated by `separator`; an empty text has none.
QStringList SplitList(const QString& text, QChar separator = QLatin1Char(';'));

// ShowErrorMessage: the description, a blank, the error number, " (", the routine's name and " )", OK only.
void ShowErrorMessage(const std::exception& error, const QString& routine);

// Runs one rule: an error it raises is shown under `routine` and the check goes on.
template <typename Rule>
void Guarded(const QString& routine, Rule&& rule)
{
    try {
        rule();
    } catch (const std::exception& e) {
        ShowErrorMessage(e, routine);
    }
}

} // namespace checkrules

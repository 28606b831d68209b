#pragma once
// Delimited fields, path texts and text cleaning. Paths here are the program's own texts with "\" as separator
// (folder keys, stored paths); native file paths go through QDir/QFileInfo. Positions are 1-based and
// comparisons case-sensitive unless a function says otherwise.
#include <QString>
#include <QStringList>
#include <QVariant>

// Field n (1-based) of `text` split at `delimiter`; "" for a missing or empty field; n < 1 gives the text with
// the delimiter appended.
QString GetField(const QString& text, const QString& delimiter, int n);
// Occurrences of `delimiter` plus one ("" gives 1).
int CountFields(const QString& text, const QString& delimiter);

#pragma once
// CSV text as the program writes and reads it: fields separated by ",", a field quoted with its quotes doubled, and
// a reader that takes quoted fields holding commas, quotes and line breaks back into their columns. Files are
// encoded at their boundary (platform/TextCodec.h); these work on text.
#include <QList>
#include <QString>
#include <QStringList>

// When a field is put between double quotes.
enum class CsvQuoting {
    WhenNeeded, // only a field that holds a comma, a double quote or a line break
    Always,     // every field
};

// One CSV field, its inner quotes doubled when it is quoted.
QString CsvField(const QString& text, CsvQuoting quoting = CsvQuoting::WhenNeeded);

// One CSV line of fields (without its line end).
QString JoinCsvLine(const QStringList& fields, CsvQuoting quoting = CsvQuoting::WhenNeeded);

// The records of a CSV text: fields separated by ",", quoted fields may hold commas, line breaks and doubled
// quotes; lines end in CR LF, LF or CR. Empty lines are no records.
QList<QStringList> ParseCsv(const QString& text);

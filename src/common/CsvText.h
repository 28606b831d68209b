#pragma once
// CSV text as the program writes and reads it: fields separated by ",", a field quoted with its quotes doubled, and
// a reader that takes quoted fields holding commas, quotes and line breaks back into their columns. Files are
// encoded at their boundary (platform/TextCodec.h); these work on text.
#include "common/PackedStrings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// The records of a CSV text that comes a piece at a time (a file decoded piece by piece, platform::Cp932Pieces), by
// the rules of ParseCsv whatever the cuts between the pieces, one record at a time: the reader holds one piece and
// one record, never the whole text.
class CsvRecordReader {
public:
    // `nextPiece` gives the next piece of the text; false when there is none left.
    explicit CsvRecordReader(std::function<bool(QString& piece)> nextPiece);
    // The next record's fields into `record`; false after the last record.
    bool next(PackedStrings& record);

private:
    std::function<bool(QString&)> m_nextPiece;
    QString m_piece;
    qsizetype m_at = 0;
    bool m_quoted = false;        // inside a quoted field
    bool m_quoteInQuoted = false; // a quote was read inside a quoted field: the end of the quotes or the first of two
    bool m_skipLf = false;        // a CR ended the record before: a LF right after it belongs to that line end
    bool m_done = false;
};

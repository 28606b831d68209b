/*
 * Writes fields and lines with quotes only where needed or always, and reads records with a reader
 * whose state lives in members, so a quote, comma or CR LF cut between two pieces reads as it
 * would in one text. ParseCsv hands the reader the whole text as a single piece.
 */
#include "common/CsvText.h"

QString CsvField(const QString& text, CsvQuoting quoting)
{
    const bool plain = !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
    // With Always even an empty field becomes two quotes.
    if (quoting == CsvQuoting::WhenNeeded && plain)
        return text;
    QString quoted = text;
    // Inner quotes double: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString JoinCsvLine(const QStringList& fields, CsvQuoting quoting)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields)
        out << CsvField(f, quoting);
    return out.join(QLatin1Char(','));
}

CsvRecordReader::CsvRecordReader(std::function<bool(QString& piece)> nextPiece) : m_nextPiece(std::move(nextPiece)) {}

bool CsvRecordReader::next(PackedStrings& record)
{
    record.clear();
    bool any = false; // the record has content (an empty line is no record)
    const auto endRecord = [&] {
        record.endString();
        m_quoted = false;
        return true;
    };
    for (;;) {
        if (m_at >= m_piece.size()) {
            m_at = 0;
            // After the source runs dry, m_done keeps nextPiece from being asked again; a last
            // record with no line end is still returned.
            if (m_done || !m_nextPiece(m_piece)) {
                m_piece.clear();
                m_done = true;
                m_skipLf = false;
                m_quoteInQuoted = false;
                if (any)
                    return endRecord();
                record.clear();
                return false;
            }
            if (m_piece.isEmpty())
                continue;
        }
        const QStringView piece(m_piece);
        QChar ch = piece[m_at++];
        // A CR at a piece's end leaves this flag set, so its LF at the start of the next piece is
        // swallowed.
        if (m_skipLf) {
            m_skipLf = false;
            if (ch == QLatin1Char('\n'))
                continue;
        }
        if (m_quoteInQuoted) {
            m_quoteInQuoted = false;
            // Two quotes in a row inside quotes: "a""b" yields a"b.
            if (ch == QLatin1Char('"')) {
                record.addCharacter(ch); // a doubled quote
                continue;
            }
            m_quoted = false; // the closing quote; this character is read outside the quotes
        }
        if (m_quoted) {
            // The run up to the next quote is the field's.
            qsizetype end = m_at - 1;
            while (end < piece.size() && piece[end] != QLatin1Char('"'))
                ++end;
            record.addCharacters(piece.sliced(m_at - 1, end - (m_at - 1)));
            m_at = end;
            // When the piece ends before a quote, m_quoted stays set and the next piece continues
            // the field.
            if (m_at < piece.size()) {
                ++m_at;
                m_quoteInQuoted = true;
            }
            continue;
        }
        // A quote opens quoting even mid-field: x"y,z" yields the one field xy,z.
        if (ch == QLatin1Char('"')) {
            m_quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            // A comma counts as content, so the line "," is a record of two empty fields.
            record.endString();
            any = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            m_skipLf = ch == QLatin1Char('\r');
            if (any)
                return endRecord();
            // An empty line leaves any false and reading goes on.
            record.clear(); // an empty line
        } else {
            // The run up to the next character that means something outside quotes is the field's.
            qsizetype end = m_at;
            while (end < piece.size() && piece[end] != QLatin1Char('"') && piece[end] != QLatin1Char(',')
                   && piece[end] != QLatin1Char('\r') && piece[end] != QLatin1Char('\n'))
                ++end;
            record.addCharacters(piece.sliced(m_at - 1, end - (m_at - 1)));
            m_at = end;
            any = true;
        }
    }
}

QList<QStringList> ParseCsv(const QString& text)
{
    bool given = false;
    CsvRecordReader reader([&](QString& piece) {
        if (given)
            return false;
        given = true;
        piece = text;
        return true;
    });
    QList<QStringList> records;
    for (PackedStrings record; reader.next(record);)
        records << record.toList();
    return records;
}

#pragma once
// What an album database holds, as text, for tests that show the rows stayed as they were (or changed only where
// expected).
#include "album/SqlEngine.h"

#include <QStringList>

namespace testsupport {

// Every row of `table` in rowid order, its values joined by '|' ("<null>" for a null).
inline QStringList tableRows(SqlDatabase& db, const QString& table)
{
    QStringList out;
    SqlStatement rows = db.prepare(QStringLiteral("SELECT * FROM ") + SqlDatabase::quoteIdentifier(table)
                                       + QStringLiteral(" ORDER BY rowid"),
                                   false);
    while (rows.next()) {
        QStringList values;
        for (int c = 0; c < rows.columnCount(); ++c)
            values << (rows.isNull(c) ? QStringLiteral("<null>") : rows.text(c));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// The schema ("type:name:sql" of each object), then every row of every table prefixed with "<table>|".
inline QStringList databaseDump(SqlDatabase& db)
{
    QStringList out;
    QStringList tables;
    SqlStatement schema =
        db.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), false);
    while (schema.next()) {
        out << schema.text(0) + QLatin1Char(':') + schema.text(1) + QLatin1Char(':') + schema.text(2);
        if (schema.text(0) == QLatin1String("table"))
            tables << schema.text(1);
    }
    schema = SqlStatement();
    for (const QString& table : std::as_const(tables)) {
        for (const QString& row : tableRows(db, table))
            out << table + QLatin1Char('|') + row;
    }
    return out;
}

} // namespace testsupport

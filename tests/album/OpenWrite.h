#pragma once
// A large write of an album database left open: what a program killed in the middle of one leaves behind.
#include "album/SqlEngine.h"

#include <QString>

// Begins a transaction on `db` and writes the folder rows `fromNo` to `toNo` - 1 in it, leaving it open. The cache is
// made small, so that the changes reach the database file before the commit (as a large write's do) and the journal
// beside it holds what undoes them.
inline void beginLargeWrite(SqlDatabase& db, int fromNo, int toNo)
{
    db.exec(QStringLiteral("PRAGMA cache_size = 10"));
    db.exec(QStringLiteral("BEGIN"));
    for (int no = fromNo; no < toNo; ++no)
        db.execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo, FolderMei, FolderType, ParentNo, POrder) "
                                  "VALUES (?, ?, 'User', -1, ?)"),
                   {no, QString(200, QLatin1Char('x')), no});
}

#pragma once
// The album database's read-back of its photo rows as the benchmarks measure it: every PHOTOT row in list order,
// its file name and its 40 attribute columns read as text.
#include "album/AlbumDatabase.h"

// The number of rows read; `chars` grows by the characters read.
inline int ReadBackPhotoRows(SqlDatabase& db, qsizetype& chars)
{
    int count = 0;
    SqlStatement st = db.prepare(QStringLiteral("SELECT * FROM PHOTOT ORDER BY PListNo, FolderNo"));
    while (st.next()) {
        ++count;
        chars += st.text(QStringLiteral("PhotoFileName")).size();
        for (int k = 1; k <= kPhotoAttributeColumns; ++k)
            chars += st.text(kFirstAttributePosition + k - 1).size();
    }
    return count;
}

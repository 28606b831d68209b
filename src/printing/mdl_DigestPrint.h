#pragma once
// The digest workbook of an album: the digest entries read for it (each photo's row read by its own number), the
// cover values, the text block of an entry, and MakeDigestXLS, which writes the workbook (printing/DigestWorkbook.h)
// in the progress window. The chosen attributes travel as keys; a text block shows each one's
// caption and value.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Album;
class PageDataReader;
class Photo;
class ProgressState;
class PropertyList;
class SqlDatabase;

namespace mdl_DigestPrint {

// One digest entry for the workbook, in digest order: the values of its DIGESTT row and its photo's file name ("" when
// the photo row has none).
struct DigestPhoto {
    qint32 PhotoNo = 0;
    QString Mokuji;
    QString NewPageFlg;
    QString PhotoFileName;
};

// The digest entries with their photos' file names. An entry whose photo row is gone, or a failure of the database,
// shows "GetDigestDataForXLS" followed by the reason and gives false.
bool GetDigestDataForXLS(SqlDatabase& db, PageDataReader& reader, QList<DigestPhoto>& photos);

// The cover values: the values of the album attributes "工事番号", "工事名称" and "請負者名" in the order the album's
// list holds them (at most three).
QStringList CoverValues(const PropertyList& albumAttributes);

// The text block of entry `number`: the number and a line feed, then per chosen key the photo's attribute caption,
// ":", its value and a line feed (a key the photo does not have is left out).
QString EntryText(int number, const Photo* photo, const QStringList& chosenKeys);

// The making of the digest as the ways out of the window name it while it runs ("「ダイジェスト版作成」の途中です。").
inline const QString kDigestWorkName = QStringLiteral("ダイジェスト版作成");

// What the progress window shows while the digest is made.
inline const QString kDigestProgressText = QStringLiteral("ダイジェスト版を作成しています･･･");

// Writes the digest of the album to `path`: the entries and the chosen attributes' keys, shown in `progress` (may be
// null): each picture made is a step of its bar, and between them the window works and a stop asked for there
// (StopConfirmed) or agreed to by a way out ends the making, false without a message, nothing written and `path` as
// it was. False after a message: the entries' own, or the reason the workbook could not be made under the title
// "CreateXLS". A failed workbook leaves nothing new at `path`.
bool MakeDigestXLS(Album& album, const QString& path, const QStringList& chosenKeys, ProgressState* progress);

} // namespace mdl_DigestPrint

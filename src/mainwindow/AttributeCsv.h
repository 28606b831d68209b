#pragma once
// The attribute CSV of one sorting box: the layout written on export (the photo items with the drawing groups from
// column 14 and the copy's file name in column 5) and the one read on import (the 28 items of the album's photo
// attribute list, drawing groups from column 23, the photo file in column 3). Fields are quoted when they hold a
// comma, a quote or a line break (quotes doubled, common/CsvText.h), so a value with a comma keeps its column.
#include "album/PartialCopies.h"
#include "album/Photo.h"
#include "common/PackedStrings.h"

class PhotoList;
class ProgressSink;

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace AttributeCsv {

// The six items of one drawing, in the order of a drawing group.
const QStringList& DrawingGroupStems();

// The export: the header, one row per photo and the drawing file names each row refers to.
struct ExportTable {
    QStringList header;
    QList<QStringList> rows;
    QList<QStringList> drawingFiles; // per row: the file names of its drawings, in group order
    int groups = 0;                  // drawing groups of every row
};
// The rows of `photos` (in the given order): the items before the drawing items, one group of six columns per
// drawing instance (rows with fewer drawings get empty groups, at least one group in all), then the items after
// them. The header holds the captions of the photo with the most drawings, its groups' captions per instance.
ExportTable BuildExportTable(const QList<PhotoPtr>& photos);

// The save dialog of the CSV exports; "" when cancelled.
QString AskExportCsvPath();

// The export command on the box `target` (and the boxes below it): says what it writes, asks for the file, writes
// the table and, `withFiles`, copies each photo (under its column-5 name, made safe) into the folder named like the
// CSV with "_JPG" and its drawings into that folder's "DRA", and lists what it copied there (kExportedFilesName). A
// "_JPG" folder that holds files is replaced only when the user agrees, and only once the new one is complete: the
// copies are made in a folder beside it (a partial copy, album/PartialCopies.h), the CSV file is replaced whole, the
// new folder takes the old one's place and both are forced to the disk; then the files the old one's list names go,
// and so does a file of the old one at a name the new one lists (the user agreed to its files going); everything else
// it holds (the user's files, folders, hidden files) moves into the new one. A disk that does not take the new folder
// fails the export, the old one kept whole beside it and named. A failure leaves the last export as it was and nothing
// of this one; a "_JPG" name that is a link or no folder is refused before anything is written. The closing message
// names every value written with a "?" (Cp932Losses). True when written.
// From the file's choice to its closing message the export is one operation for the ways out of the window
// (kCsvExportWorkName). With `progress`, the copies show there a photo at a time and let the window work; its "中止"
// (after its question) or a way out agreed to stops them before the next photo: nothing of this export stays, the
// last one is as it was, and it says so.
bool ExportBox(const QString& target, const PhotoList& photos, bool withFiles, ProgressSink* progress = nullptr);
// What an export with its photos does first in the "_JPG" folder `photoFolder`: what an earlier export killed while
// it replaced that folder left is settled - the folder set aside back in its place, or what of it is the user's
// carried into the folder proven to have taken its place (what could not move stays beside it, added to `kept`) -
// and that export's dead partial folders go. A folder of the user's named as set aside, holding no list of what an
// export wrote (kExportedFilesName), stays as it is.
void SettleKilledExport(const QString& photoFolder, QStringList* kept = nullptr);
// What an export to the CSV file `csvPath` replaces: its photo folder "<CSV name>_JPG" beside it (written with the
// photos, `withFiles`, its list of them within; else only held) and the CSV file.
ReplacementPlan CsvExportReplacementOf(const QString& csvPath, bool withFiles);
// What an export says when another program's export to the CSV file `csvPath` (and its photo folder) is under way.
QString ExportInUseText(const QString& csvPath);
// The text of the export's error box: "CSVﾃﾞｰﾀExportエラー（" + why + "）".
QString ExportErrorText(const QString& why);

// The list an export with its photos keeps in its "_JPG" folder of the files it wrote there: a first line only the
// export writes, then one name a line (UTF-8), a photo's as it stands in the folder, a drawing's as "DRA/<name>".
// What a later export there removes is what this list names: never a file by the look of its name.
inline const QString kExportedFilesName = QStringLiteral(".exported-files");
// Writes the list naming `names` (each a bare file name, or "DRA/" and one) whole into `folder`. False, with why,
// when it cannot be written (or a name is none of those).
bool WriteExportedFiles(const QString& folder, const QStringList& names, QString* why = nullptr);
// The names the list in `folder` holds; nothing when the folder holds no such list (no regular file of that name, a
// link, a file larger than kMostExportedFilesBytes or not of the export's text). A line that names no file of the
// folder or of its "DRA" folder is passed over.
std::optional<QSet<QString>> ExportedFilesOf(const QString& folder);
// The largest list taken: far above the names of every photo and drawing an album holds.
constexpr qint64 kMostExportedFilesBytes = 64 * 1024 * 1024;

// The export as the ways out of the window name it while it runs ("「CSVﾃﾞｰﾀのｴｸｽﾎﾟｰﾄ」の途中です。").
inline const QString kCsvExportWorkName = QStringLiteral("CSVﾃﾞｰﾀのｴｸｽﾎﾟｰﾄ");

// The number of columns of the import layout's fixed part.
constexpr int kImportColumns = 28;

// The 0-based column of the first drawing group, and the columns of a group.
constexpr int kFirstGroupColumn = 22;
constexpr int kGroupColumns = 6;

// One photo line of an import. Its fields are kept packed: a line of a file at its limit may hold millions of them.
struct ImportLine {
    QStringList values; // columns 1 to 28
    QString photoFile;  // column 3
    PackedStrings fields;
    // The drawing groups from column 23, six columns each (the first group is part of the 28; a trailing part of a
    // group is filled up, so that a line has one group at least).
    qsizetype groupCount() const;
    QStringList group(qsizetype g) const;
};
// The import header test: the album's photo attribute list has exactly 28 items and the first 28 header fields are
// their captions in order.
bool IsImportHeader(const QStringList& header, const QStringList& photoItemCaptions);
// A photo line of the import layout (short lines are padded with empty fields).
ImportLine ReadImportLine(PackedStrings fields);
ImportLine ReadImportLine(const QStringList& fields);

} // namespace AttributeCsv

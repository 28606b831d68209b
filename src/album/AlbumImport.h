#pragma once
// The import of another album into the open one ("ほかのｱﾙﾊﾞﾑ..."): the other album's database is attached to the open
// album's connection for the length of the import (its FOLDERT, PHOTOT and DRAFTT shown as FOLDERT2, PHOTOT2 and
// DRAFTT2), its sorting boxes are merged into the open album's tree by path, and its photos with their reference
// drawings are copied in under new numbers after the open album's largest ones, files and thumbnails included.
//
// Only an album of the same kind and standard is taken, of the program's major version or one or two older.
// Every photo is whole or absent: its files are copied first (on copy threads, a few photos ahead), then its photo
// and drawing rows are written as one savepoint, and only then does it join the album's photo list. A file that
// cannot be copied, or rows that cannot be written, leave nothing of that photo and end the import there: the
// photos before it stay (their rows are committed), and the result names the file that failed and counts the
// photos taken in. The rows go to the disk in batches (at least every two seconds): a batch whose commit fails
// takes its photos out of the list again with their files. The photos taken before a stop stay too. Names read from
// the other album are followed only as bare file names inside its own folders (ImportSource); a refused name skips
// its photo or drawing and is reported with the result. The other album's database is attached read-only, and an album whose
// sub-folders are links, or whose database has a side file that is not its own (AlbumTrust.h), is refused.
#include "common/StandardDefinition.h"

#include <QString>
#include <QStringList>

#include <functional>

class Album;
class ProgressState;

namespace AlbumImport {

// How an import ended.
enum class Outcome {
    Imported, // every photo was looked at
    Refused,  // another version, standard or template: the message was shown, nothing was changed
    Stopped,  // the user stopped it; what was taken in until then stays
    Failed,   // an error ended it (see `error`); what was taken in before it stays
};

struct Result {
    Outcome outcome = Outcome::Failed;
    int photos = 0;          // photos taken in
    int folders = 0;         // sorting boxes made
    QStringList refused;     // names of the other album that were not followed (photos and drawings skipped)
    QString error;           // the description of a failure
};

struct Options {
    // The program's major version.
    int programMajor = PICTORUM_VERSION_MAJOR;
    // Asked when the user pressed the progress window's stop: true ends the import there. None: a stop ends it.
    std::function<bool()> confirmStop;
};

// The progress window's texts.
QString CaptionText();        // "アルバムデータのインポート"
QString StartText();          // "アルバムデータをインポート中･･･"
QString FoldersText();        // "仕分け箱の情報をインポート中･･･"
QString PhotoText(int total, int i); // total + "枚中 " + i + "枚目の写真をインポート中･･･"

// The refusals (exclamation icon, title "アルバムインポートエラー").
QString OldVersionText();
QString OtherTemplateText();  // an album of the second kind whose template copy differs
QString OtherStandardText();  // an album of the first kind of another standard
QString RefusalTitle();
// The refusal of an album whose sub-folders (or database) named in `names` are symbolic links.
QString LinkedImportText(const QStringList& names);
// The refusal of the album `albumFile` whose database a killed program left unfinished (its journal still to be played
// back, which the import, reading the album only, does not do).
QString UnclosedAlbumText(const QString& albumFile);
// The failure of an import of the open album into itself.
QString OwnAlbumText();
// The failure of an import once the photo or drawing numbers reach the largest a key holds (kMostModelKeyNumber)
// after the greatest of the album's rows: the row holding that greatest number named by its file (`file`, "" when
// none does).
QString PhotoNumbersUsedUpText(qint32 greatest, const QString& file);
QString DrawingNumbersUsedUpText(qint32 greatest, const QString& file);

// Whether an album written by major version `otherVersion` ("14.2.0") may be imported by `programMajor`: the
// same major or one or two older.
bool IsImportableVersion(const QString& otherVersion, int programMajor);

// CheckImportTemplateIFile: the two template files have the same file name, length and text. False after the
// database error box when a file cannot be read.
bool CheckImportTemplateIFile(const QString& first, const QString& second);

// ImportAlbum: imports the album file `otherAlbumFile` (whose header is `header`) into `album`, an open album with
// its database connection. `progress` shows the step and the photo count and carries the stop request.
Result ImportAlbum(Album& album, const QString& otherAlbumFile, const AlbumHeader& header, ProgressState& progress,
                   const Options& options = {});

} // namespace AlbumImport

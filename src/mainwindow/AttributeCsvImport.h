#pragma once
// The attribute CSV import ("外部データの取込み" > "CSVﾃﾞｰﾀ..."), without a screen: the photo lines of a CSV in the
// import layout (AttributeCsv.h) become new photos of one sorting box, their files taken from the folder beside the
// CSV named like it with "_JPG" and their drawings from that folder's "DRA".
//
// Every photo goes through the intake service after the album kind's type test, like every other intake, and is
// whole or absent: its row, its values, its folder and its drawings' rows are written in one transaction, and when
// that fails the photo and the drawings made for it go again. Names from the CSV (the photo file in column 3, the
// drawing files) are followed only as bare file names inside their folder; a refused name is reported and its line
// or drawing skipped. A line whose photo cannot be taken is skipped and the import ends with
// "一部取り込めなかったファイルがあります". The photo list's folder-change events are off while it runs and the box is
// announced once at the end.
#include "mainwindow/TreeImports.h"

#include <QString>
#include <QStringList>

class ProgressState;

namespace AttributeCsvImport {

// How an import ended.
struct Outcome {
    int taken = 0;            // photos taken in
    bool partial = false;     // a line's photo or a drawing could not be taken
    bool stopped = false;     // the user stopped it
    bool failed = false;      // a row write ended it (after its message)
    bool refused = false;     // nothing was done (after the message)
    QStringList refusedNames; // names of the CSV that are no bare file name inside their folder
};

// The largest CSV read: the lines of a site's photos are a few MiB at most (the text takes several times the file's
// size in memory while it is read). A larger file, or one with a field longer than an item holds (kLongestValue),
// is refused with the reason.
inline constexpr qint64 kMaxCsvBytes = 16 * 1024 * 1024;

// The folder of the photo files of a CSV: beside it, its name without the extension followed by "_JPG".
QString PhotoFolderOf(const QString& csvPath);

// The open dialog "CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ"; "" when cancelled.
QString AskImportCsvPath();
// The import as the ways out of the window name it while it runs ("「CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ」の途中です。").
inline const QString kCsvImportWorkName = QStringLiteral("CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ");

// The text of the import's error boxes: "CSVﾃﾞｰﾀIMPORTエラー（" + reason + "）".
QString ImportErrorText(const QString& reason);

// Takes the photo lines of `csvPath` into the box `target` (a folder key; the path is made to exist when it is
// missing). The CSV's header must hold the captions of the album's 28 photo items. `progress` shows the lines and
// can stop the import (after the question); the photos taken until then stay. Ends with "正常に入力しました",
// "一部取り込めなかったファイルがあります" or "写真ファイルの取り込みに失敗しました" unless it was refused, stopped or failed.
Outcome ImportCsv(const TreeImportContext& context, const QString& csvPath, const QString& target,
                  ProgressState& progress);

} // namespace AttributeCsvImport

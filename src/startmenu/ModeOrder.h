#pragma once
// The rules of the standards-order window frm_ModeOrder: which standards it lists from the per-user status file
// "Ystatus.ini" and the environment folder, how a row moves, and how "設定" writes the status file. No widget.
#include <QList>
#include <QString>
#include <QStringList>

class Cp932Losses;

namespace ModeOrder {

// One grid row: the standard's name ("DefaultTemplateName"), its shown flag ("1" or "0") and its environment file.
// A row whose environment file could not be read stays empty.
struct Row {
    QString name;
    QString flag;
    QString file;
    bool operator==(const Row&) const = default;
};

// The rows in grid order: one per status line whose environment file is in `envFolder` (in file order), then one
// per other file of the folder that the status file does not name, shown ("1"). "OrvaneC.env" is left out while
// `editionCode` is "0". A status file that does not exist gives no rows of its own; one that is there but cannot be
// read gives none either, `errorText` (when given) naming it and why.
QList<Row> LoadRows(const QString& statusFile, const QString& envFolder, const QString& editionCode,
                    QString* errorText = nullptr);

// Moves row `row` (0-based) one place up (direction 0) or down (1) by exchanging it with its neighbour among the
// rows that hold data. Returns the row that became active, or -1 when nothing moved.
int MoveRow(QList<Row>& rows, int row, int direction);

// What "設定" did.
enum class SaveResult {
    AllHidden, // no row is shown: refused, nothing written
    Written,
    Failed,    // the status file could not be read or replaced; it is left as it was
};

// The status lines that the rows give: each row that matches a line (field 1 equal to its file, without regard to
// case) puts "field 1,flag,field 3" of that line into the places those lines held, in grid order; lines without a row
// keep their text and place. Rows without a line are not written.
QStringList OrderedLines(const QStringList& lines, const QList<Row>& rows);

// "設定": refuses when no row is shown, otherwise rewrites `statusFile` whole (CP932, CR LF) with OrderedLines. Lines
// that code page 932 cannot hold whole (a character the file itself did not decode to) are noted in `losses` (when
// given) under their environment file.
// Failed with `errorText` (when given) naming the file and why.
SaveResult Save(const QString& statusFile, const QList<Row>& rows, Cp932Losses* losses = nullptr,
                QString* errorText = nullptr);

} // namespace ModeOrder

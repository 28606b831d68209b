#pragma once
// The photo list's column widths between runs: "CSprWth.ini" in the per-user data folder, one line per column
// from column 2 on (column 1, the row kind, is never written): the header text, a TAB and the width in the grid's
// unit. Columns are matched by header text, so the widths survive a change of template (the lines of headers the
// grid does not have are kept after its own). Widths are written in
// the C locale's form, the shortest text that reads back as the same single-precision number.
#include <QHash>
#include <QString>

class CellGrid;

class clsSprWidth {
public:
    // LoadWidth's answer when there is no file yet (nothing changed, nothing to show).
    static constexpr int kNoFile = -2;
    // Error numbers: a width that is not a number, a file that cannot be read or written.
    static constexpr int kErrTypeMismatch = 13;
    static constexpr int kErrFileAccess = 75;

    // The description of the last failure; empty until one happens.
    QString ErrDesc() const { return m_errDesc; }
    // The widths of columns 2 to the last by header text, as SaveWidth writes them (a hidden or empty column as 1).
    static QHash<QString, QString> Widths(const CellGrid& grid);
    // Writes the widths of columns 2 to the last (a hidden or empty column as 1) into the file as it stands (read
    // holding its lock: two programs write it), replacing it only by a complete new one: a column whose width is
    // still the one `shown` gives its header (what the grid showed after LoadWidth) takes the width the file holds
    // now, so that a width another program wrote meanwhile stays; the lines of headers this grid does not have stay
    // after its own. 0, or the error number with ErrDesc set (the previous file stays).
    int SaveWidth(const CellGrid& grid, const QString& path, const QHash<QString, QString>& shown = {});
    // Gives every column from 2 on whose header text equals a line's first field that line's width; when several
    // lines name a header the last wins, and columns of one header all take it. kNoFile when the file does not
    // exist, 0 on success, else the error number with ErrDesc set (the widths set before the failure stay).
    int LoadWidth(CellGrid& grid, const QString& path);

private:
    QString m_errDesc;
};

// The widths file of the per-user data folder.
QString SprWidthFilePath();

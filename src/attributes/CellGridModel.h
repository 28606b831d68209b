#pragma once
// The cells of a grid: the model behind every grid of the program (photo list, drawings, template items, check
// results, replacement table, the small setting grids). Cells are addressed the way the grid routines address
// them: columns and rows from 1, row 0 the column headers, column 0 the row headers, -1 for all columns or all
// rows. Each cell has a kind (edit, date, combo box, check box, picture, static text), a text, a lock, colours, a
// multi-line flag, a length limit, the characters an edit cell takes, the dates a date cell takes, the choices of a
// combo box and the text beside a check box; pictures and notes are held only where set.
// The Qt model rows and columns are the grid's less one.
#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <optional>

// Cell kinds; the numbers are those the grid routines compare.
enum class CellType : quint8 {
    Date = 0,
    Edit = 1,
    StaticText = 5,
    ComboBox = 8,
    Picture = 9,
    CheckBox = 10,
};

// The characters an edit cell takes, typed or pasted: any, letters only, letters and digits, digits only, or
// letters, digits and the signs of a list of numbers and ranges ("," and "-"). Letters and digits are ASCII.
enum class CellCharSet : quint8 {
    Any = 0,
    Alpha = 1,
    Alphanumeric = 2,
    Numeric = 3,
    NumberList = 4,
};

// The text form of a date cell.
inline const QString kCellDateFormat = QStringLiteral("yyyy/MM/dd");

// How a cell looks and what it accepts. A check-box cell holds "1" when ticked, "0" when cleared and "" when never
// set; a picture cell shows its picture (its text is a value the program reads, never shown).
struct CellFormat {
    CellType type = CellType::Edit;
    // Read-only while the sheet is protected.
    bool locked = false;
    // Shows and edits several lines (line breaks are CR LF in the text).
    bool multiLine = false;
    // Most characters an edit or combo cell takes; 0 for no limit.
    int maxLength = 0;
    // Invalid colours leave the grid's own.
    QColor backColor;
    QColor foreColor;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The list of a combo-box cell.
    QStringList comboItems;
    // The characters an edit cell takes.
    CellCharSet charSet = CellCharSet::Any;
    // The first and last date a date cell takes (invalid: no bound). A date cell holds "" or a date as
    // kCellDateFormat.
    QDate minDate;
    QDate maxDate;
    // The text shown beside the box of a check-box cell (the box and the text centred together).
    QString checkText;

    bool operator==(const CellFormat& other) const = default;
};
size_t qHash(const CellFormat& format, size_t seed = 0);

// A rectangle of cells in grid addressing; -1 in both bounds of an axis means all of it.
struct CellBlock {
    int col = -1;
    int row = -1;
    int col2 = -1;
    int row2 = -1;
};

class CellGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beyond Qt's own, read by the grid's delegate.
    enum Role : int {
        CellTypeRole = Qt::UserRole + 1,
        LockedRole,
        MultiLineRole,
        MaxLengthRole,
        ComboItemsRole,
        NoteRole,
        WritableRole,
        CharSetRole,
        MinDateRole,
        MaxDateRole,
        CheckTextRole,
    };

    explicit CellGridModel(QObject* parent = nullptr);

    // Sheet size: the grid's maximum column and row. New cells take the format of their column.
    int MaxCols() const { return m_cols; }
    void setMaxCols(int cols);
    int MaxRows() const { return int(m_rows.size()); }
    void setMaxRows(int rows);
    // Inserts `count` empty rows before grid row `row` (1 to MaxRows + 1); they take the column formats.
    void InsertRows(int row, int count = 1);
    // Removes `count` rows from grid row `row` on.
    void DeleteRows(int row, int count = 1);

    // Data extent: the last column and the last row with a non-empty cell text; 0 when none.
    int DataColCnt() const;
    int DataRowCnt() const;

    // The text of a cell; row 0 gives the column header, column 0 the row header. Empty outside the sheet.
    QString text(int col, int row) const;
    // Sets a text (no change notification of the user's kind). A check-box cell keeps "1" for "1", "" for "" and
    // "0" for anything else. Outside the sheet nothing happens.
    void setText(int col, int row, const QString& text);
    // Sets the texts of one row from column `firstCol` on, as many as the list holds (within the sheet).
    void setRowTexts(int row, int firstCol, const QStringList& texts);

    // The format of a cell (row 0 and column 0: the default format).
    const CellFormat& format(int col, int row) const;
    // Changes the format of every cell of `block` with `change`. A block over all rows of a column also sets the
    // format the column's new rows take.
    void changeFormat(const CellBlock& block, const std::function<void(CellFormat&)>& change);
    // One property over one cell, a whole column (row -1), a whole row (col -1) or everything (both -1).
    void setCellType(int col, int row, CellType type);
    void setLocked(int col, int row, bool locked);
    void setMultiLine(int col, int row, bool multiLine);
    void setMaxLength(int col, int row, int maxLength);
    void setBackColor(int col, int row, const QColor& color);
    void setForeColor(int col, int row, const QColor& color);
    void setAlignment(int col, int row, Qt::Alignment alignment);
    void setComboItems(int col, int row, const QStringList& items);
    void setCharSet(int col, int row, CellCharSet charSet);
    void setDateRange(int col, int row, const QDate& first, const QDate& last);
    void setCheckText(int col, int row, const QString& text);

    // The text the user's input `text` leaves in a cell: the text itself, a date as kCellDateFormat ("" stays "");
    // nothing when the cell refuses it (a character outside an edit cell's set, a date cell's text that is no date
    // or lies outside its range).
    std::optional<QString> inputText(int col, int row, const QString& text) const;

    // The picture of a picture cell (a null pixmap when none).
    QPixmap picture(int col, int row) const;
    void setPicture(int col, int row, const QPixmap& picture);
    // Pictures drawn on demand: a picture cell without a picture of its own shows what the source gives for it (a
    // null pixmap: nothing). A grid of many picture rows (the photo list's thumbnails) then holds no picture per
    // row; the source is asked only for the cells being drawn.
    using PictureSource = std::function<QPixmap(int col, int row)>;
    void setPictureSource(PictureSource source);
    // Tells the views that what the picture source gives for a cell changed (row -1: every row of the column).
    void pictureChanged(int col, int row);
    // The second text of a cell, preferred by the cell tool tip; the program itself never sets it.
    QString note(int col, int row) const;
    void setNote(int col, int row, const QString& note);

    // Sheet protection: while it is on, locked cells take no input. On at the start.
    bool Protect() const { return m_protect; }
    void setProtect(bool protect);
    // True when the user may change the cell: an edit, date, combo or check-box cell that is not locked under
    // protection.
    bool isWritable(int col, int row) const;

    // The row whose row-header cell is marked as the active row; 0 when none.
    int RowHeaderMark() const { return m_markedRow; }
    void setRowHeaderMark(int row);
    // Background of a row-header cell: the button-shadow colour for the marked row, white for the others.
    QColor rowHeaderBackColor(int row) const;

    // While redraw is off no cell change is announced; switching it on announces everything once. Changes of
    // the sheet size are always announced.
    bool ReDraw() const { return m_redraw; }
    void setReDraw(bool redraw);

    // Qt model interface.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Grid addressing of a Qt index and back.
    static int gridCol(const QModelIndex& index) { return index.column() + 1; }
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }
    QModelIndex cellIndex(int col, int row) const { return index(row - 1, col - 1); }

signals:
    // The user changed the text of a cell (through a cell editor or the view), not the program.
    void cellEdited(int col, int row);
    // The user ticked or cleared a check-box cell.
    void checkBoxToggled(int col, int row);

private:
    struct Cell {
        QString text;
        quint32 format = 0;
    };
    struct Extra {
        QPixmap picture;
        QString note;
    };
    struct Row {
        QList<Cell> cells;
        QString header;
        QHash<int, Extra> extras; // by column
    };

    bool inSheet(int col, int row) const { return col >= 1 && col <= m_cols && row >= 1 && row <= MaxRows(); }
    Row newRow() const;
    quint32 intern(const CellFormat& format);
    void announce(int col, int row, int col2, int row2);
    void announceHeader(Qt::Orientation orientation, int first, int last);
    // Resolves -1 bounds and clips to the sheet; false when nothing is left.
    bool resolve(CellBlock& block) const;
    void setCellText(Cell& cell, const QString& text) const;
    // Changes the picture or note of a cell in the sheet, keeping only cells that have one.
    void changeExtra(int col, int row, const std::function<void(Extra&)>& change);

    int m_cols = 0;
    QList<Row> m_rows;
    QStringList m_colHeaders;      // index = column - 1
    QList<quint32> m_colFormats;   // the format new rows take, per column
    QList<CellFormat> m_formats;   // every distinct format; 0 is the default
    QHash<CellFormat, quint32> m_formatIds;
    bool m_protect = true;
    bool m_redraw = true;
    int m_markedRow = 0;
    PictureSource m_pictureSource;
};

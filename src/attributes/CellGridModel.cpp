/*
 * Holds a grid of text cells addressed by 1-based column and row, each cell pointing into a table
 * of shared, interned formats, and presents it to Qt views through 0-based model indexes. Every
 * format change goes through changeFormat, which computes each distinct new format once, interns
 * it and, for whole columns, also updates the column defaults that newRow copies into inserted
 * rows. Text comes in directly through setText and setRowTexts, or from an editor through setData,
 * which checks writability and runs inputText to check and normalise it. Changes are reported
 * through announce and announceHeader, which emit nothing while redraw is off. Pictures and notes
 * live in a per-row map keyed by column that holds only cells having one.
 */
#include "attributes/CellGridModel.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

// Combines the format's fields so that m_formatIds can find an existing equal format; each
// colour's validity is hashed beside its rgba value, and dates by Julian day.
size_t qHash(const CellFormat& f, size_t seed)
{
    return qHashMulti(seed, int(f.type), f.locked, f.multiLine, f.maxLength, f.backColor.isValid(),
                      f.backColor.rgba(), f.foreColor.isValid(), f.foreColor.rgba(), int(f.alignment), f.comboItems,
                      int(f.charSet), f.minDate.toJulianDay(), f.maxDate.toJulianDay(), f.checkText);
}

CellGridModel::CellGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // Format id 0 is the default format: added columns take it as their default and format()
    // returns it outside the sheet, so it must exist before any row or column.
    m_formats.append(CellFormat());
    m_formatIds.insert(m_formats.first(), 0);
}

CellGridModel::Row CellGridModel::newRow() const
{
    // Each cell of a new row starts with its column's default format, so formats applied to whole
    // columns carry into inserted rows.
    Row r;
    r.cells.resize(m_cols);
    for (int c = 0; c < m_cols; ++c)
        r.cells[c].format = m_colFormats[c];
    return r;
}

void CellGridModel::setMaxCols(int cols)
{
    // A negative count acts as zero.
    cols = std::max(cols, 0);
    if (cols == m_cols)
        return;
    if (cols > m_cols) {
        // Added columns take format id 0 as their default; existing rows only grow with
        // default-constructed cells.
        beginInsertColumns({}, m_cols, cols - 1);
        m_colHeaders.resize(cols);
        m_colFormats.resize(cols, 0);
        for (Row& r : m_rows)
            r.cells.resize(cols);
        m_cols = cols;
        endInsertColumns();
        return;
    }
    beginRemoveColumns({}, cols, m_cols - 1);
    m_colHeaders.resize(cols);
    m_colFormats.resize(cols);
    for (Row& r : m_rows) {
        r.cells.resize(cols);
        // Extras are keyed by 1-based column, so keys above the new count belong to removed
        // columns; shrinking to 3 columns drops the entries of column 4 and up.
        r.extras.removeIf([cols](const auto& it) { return it.key() > cols; });
    }
    m_cols = cols;
    endRemoveColumns();
}

void CellGridModel::setMaxRows(int rows)
{
    rows = std::max(rows, 0);
    // Growing appends rows after the last one; shrinking deletes from row rows + 1 to the end, so
    // 10 rows set to 7 lose rows 8 to 10.
    if (rows > MaxRows())
        InsertRows(MaxRows() + 1, rows - MaxRows());
    else if (rows < MaxRows())
        DeleteRows(rows + 1, MaxRows() - rows);
}

void CellGridModel::InsertRows(int row, int count)
{
    // row is 1-based and may be one past the end to append; a count of zero or less, or a row
    // outside 1 to MaxRows() + 1, does nothing. Inserting 3 at row 2 reports view rows 1 to 3.
    if (count <= 0 || row < 1 || row > MaxRows() + 1)
        return;
    beginInsertRows({}, row - 1, row + count - 2);
    const Row blank = newRow();
    m_rows.insert(row - 1, count, blank);
    // The marked row header follows its row when rows are inserted at or above it.
    if (m_markedRow >= row)
        m_markedRow += count;
    endInsertRows();
}

void CellGridModel::DeleteRows(int row, int count)
{
    if (row < 1 || row > MaxRows())
        return;
    // A count running past the end is cut to the rows that exist: row 8 with count 5 in 10 rows
    // deletes rows 8 to 10.
    count = std::min(count, MaxRows() - row + 1);
    if (count <= 0)
        return;
    beginRemoveRows({}, row - 1, row + count - 2);
    m_rows.remove(row - 1, count);
    // A marked row below the deleted block moves up by count; one inside the block loses its mark,
    // 0 meaning none.
    if (m_markedRow >= row + count)
        m_markedRow -= count;
    else if (m_markedRow >= row)
        m_markedRow = 0;
    endRemoveRows();
}

int CellGridModel::DataColCnt() const
{
    // Finds the rightmost column holding text in any row; each row is scanned from the right only
    // down to the best column found so far, and the scan stops once the last column is reached.
    // With 10 columns and text in column 3 of row 1, row 2 checks only columns 10 to 4.
    int last = 0;
    for (const Row& r : m_rows) {
        for (int c = m_cols; c > last; --c) {
            if (!r.cells[c - 1].text.isEmpty()) {
                last = c;
                break;
            }
        }
        if (last == m_cols)
            break;
    }
    return last;
}

int CellGridModel::DataRowCnt() const
{
    // Scans up from the bottom and returns the 1-based number of the last row with any non-empty
    // cell, or 0 when every cell is empty.
    for (int r = MaxRows(); r >= 1; --r) {
        const auto& cells = m_rows[r - 1].cells;
        if (std::any_of(cells.cbegin(), cells.cend(), [](const Cell& c) { return !c.text.isEmpty(); }))
            return r;
    }
    return 0;
}

QString CellGridModel::text(int col, int row) const
{
    // Row 0 is the column header row and column 0 the row header column; positions outside the
    // grid give an empty string.
    if (row == 0)
        return col >= 1 && col <= m_cols ? m_colHeaders[col - 1] : QString();
    if (col == 0)
        return row >= 1 && row <= MaxRows() ? m_rows[row - 1].header : QString();
    if (!inSheet(col, row))
        return {};
    return m_rows[row - 1].cells[col - 1].text;
}

void CellGridModel::setCellText(Cell& cell, const QString& text) const
{
    // A check box cell keeps only "1" or "0": "1" stays, any other non-empty text becomes "0", and
    // empty text stays empty.
    if (m_formats[cell.format].type == CellType::CheckBox && !text.isEmpty())
        cell.text = text == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    else
        cell.text = text;
}

void CellGridModel::setText(int col, int row, const QString& text)
{
    // Header texts are set through row 0 for a column header and column 0 for a row header, and
    // announce a header change instead of a data change.
    if (row == 0) {
        if (col >= 1 && col <= m_cols) {
            m_colHeaders[col - 1] = text;
            announceHeader(Qt::Horizontal, col - 1, col - 1);
        }
        return;
    }
    if (col == 0) {
        if (row >= 1 && row <= MaxRows()) {
            m_rows[row - 1].header = text;
            announceHeader(Qt::Vertical, row - 1, row - 1);
        }
        return;
    }
    if (!inSheet(col, row))
        return;
    setCellText(m_rows[row - 1].cells[col - 1], text);
    announce(col, row, col, row);
}

void CellGridModel::setRowTexts(int row, int firstCol, const QStringList& texts)
{
    if (row < 1 || row > MaxRows() || firstCol < 1 || firstCol > m_cols)
        return;
    auto& cells = m_rows[row - 1].cells;
    // Texts beyond the last column are dropped: starting at column 3 of 5 with four texts, last is
    // min(5, 6) = 5, so three cells are set and one change covering columns 3 to 5 is announced.
    const int last = std::min(m_cols, firstCol + int(texts.size()) - 1);
    for (int c = firstCol; c <= last; ++c)
        setCellText(cells[c - 1], texts[c - firstCol]);
    if (last >= firstCol)
        announce(firstCol, row, last, row);
}

const CellFormat& CellGridModel::format(int col, int row) const
{
    if (!inSheet(col, row))
        return m_formats.first();
    return m_formats[m_rows[row - 1].cells[col - 1].format];
}

// Returns the id of an equal format already stored, otherwise appends the format; ids are indexes
// into m_formats, so a new format takes the next index.
quint32 CellGridModel::intern(const CellFormat& format)
{
    const auto it = m_formatIds.constFind(format);
    if (it != m_formatIds.constEnd())
        return *it;
    const auto id = quint32(m_formats.size());
    m_formats.append(format);
    m_formatIds.insert(format, id);
    return id;
}

bool CellGridModel::resolve(CellBlock& b) const
{
    // A -1 at either column end means every column, and the same for rows; reversed ends are
    // swapped and the block is then clipped to the sheet, so col 5, col2 2, row2 -1 becomes
    // columns 2 to 5 over every row. False means no part of the block lies in the sheet.
    if (b.col == -1 || b.col2 == -1) {
        b.col = 1;
        b.col2 = m_cols;
    }
    if (b.row == -1 || b.row2 == -1) {
        b.row = 1;
        b.row2 = MaxRows();
    }
    if (b.col > b.col2)
        std::swap(b.col, b.col2);
    if (b.row > b.row2)
        std::swap(b.row, b.row2);
    b.col = std::max(b.col, 1);
    b.row = std::max(b.row, 1);
    b.col2 = std::min(b.col2, m_cols);
    b.row2 = std::min(b.row2, MaxRows());
    return b.col <= b.col2 && b.row <= b.row2;
}

void CellGridModel::changeFormat(const CellBlock& block, const std::function<void(CellFormat&)>& change)
{
    // Formats are shared between cells; each distinct old format is changed once.
    QHash<quint32, quint32> changed;
    // The cache maps an old id to its new one, so a hundred cells sharing one format cost one call
    // of change and one intern.
    auto next = [&](quint32 id) {
        const auto it = changed.constFind(id);
        if (it != changed.constEnd())
            return *it;
        CellFormat f = m_formats[id];
        change(f);
        const quint32 to = intern(f);
        changed.insert(id, to);
        return to;
    };
    // A -1 for a row end means whole columns, so the column defaults change as well and rows
    // inserted later get the new format; the column range is taken the way resolve takes it.
    const bool wholeColumns = block.row == -1 || block.row2 == -1;
    CellBlock b = block;
    if (wholeColumns) {
        int first = block.col == -1 || block.col2 == -1 ? 1 : std::max(1, std::min(block.col, block.col2));
        int last = block.col == -1 || block.col2 == -1 ? m_cols : std::min(m_cols, std::max(block.col, block.col2));
        for (int c = first; c <= last; ++c)
            m_colFormats[c - 1] = next(m_colFormats[c - 1]);
    }
    // resolve then turns the same block into every existing row of those columns.
    if (!resolve(b))
        return;
    for (int r = b.row; r <= b.row2; ++r) {
        auto& cells = m_rows[r - 1].cells;
        for (int c = b.col; c <= b.col2; ++c) {
            Cell& cell = cells[c - 1];
            const bool wasCheck = m_formats[cell.format].type == CellType::CheckBox;
            cell.format = next(cell.format);
            // A cell that has just become a check box has its text normalised to "1" or "0".
            if (!wasCheck && m_formats[cell.format].type == CellType::CheckBox)
                setCellText(cell, cell.text);
        }
    }
    announce(b.col, b.row, b.col2, b.row2);
}

void CellGridModel::setCellType(int col, int row, CellType type)
{
    // Each single-cell setter runs changeFormat on a one-cell block, so -1 for col or row reaches
    // whole rows or columns in the same way.
    changeFormat({col, row, col, row}, [type](CellFormat& f) { f.type = type; });
}

void CellGridModel::setLocked(int col, int row, bool locked)
{
    changeFormat({col, row, col, row}, [locked](CellFormat& f) { f.locked = locked; });
}

void CellGridModel::setMultiLine(int col, int row, bool multiLine)
{
    changeFormat({col, row, col, row}, [multiLine](CellFormat& f) { f.multiLine = multiLine; });
}

void CellGridModel::setMaxLength(int col, int row, int maxLength)
{
    // A negative length is stored as 0.
    changeFormat({col, row, col, row}, [maxLength](CellFormat& f) { f.maxLength = std::max(maxLength, 0); });
}

void CellGridModel::setBackColor(int col, int row, const QColor& color)
{
    changeFormat({col, row, col, row}, [&color](CellFormat& f) { f.backColor = color; });
}

void CellGridModel::setForeColor(int col, int row, const QColor& color)
{
    changeFormat({col, row, col, row}, [&color](CellFormat& f) { f.foreColor = color; });
}

void CellGridModel::setAlignment(int col, int row, Qt::Alignment alignment)
{
    changeFormat({col, row, col, row}, [alignment](CellFormat& f) { f.alignment = alignment; });
}

void CellGridModel::setComboItems(int col, int row, const QStringList& items)
{
    changeFormat({col, row, col, row}, [&items](CellFormat& f) { f.comboItems = items; });
}

void CellGridModel::setCharSet(int col, int row, CellCharSet charSet)
{
    changeFormat({col, row, col, row}, [charSet](CellFormat& f) { f.charSet = charSet; });
}

void CellGridModel::setDateRange(int col, int row, const QDate& first, const QDate& last)
{
    // Either date may be invalid, which leaves that end of the range open both in inputText and in
    // the date editor.
    changeFormat({col, row, col, row}, [&first, &last](CellFormat& f) {
        f.minDate = first;
        f.maxDate = last;
    });
}

void CellGridModel::setCheckText(int col, int row, const QString& text)
{
    changeFormat({col, row, col, row}, [&text](CellFormat& f) { f.checkText = text; });
}

std::optional<QString> CellGridModel::inputText(int col, int row, const QString& text) const
{
    const CellFormat& f = format(col, row);
    // Blank text empties a date cell; other text must be year, month and day joined by slashes or
    // dashes, and is stored in kCellDateFormat. An unparsable date or one outside the cell's range
    // gives nullopt, which setData treats as a refusal.
    if (f.type == CellType::Date) {
        if (text.trimmed().isEmpty())
            return QString();
        QDate date;
        for (const char* form : {"yyyy/M/d", "yyyy-M-d"}) {
            date = QDate::fromString(text.trimmed(), QLatin1String(form));
            if (date.isValid())
                break;
        }
        if (!date.isValid() || (f.minDate.isValid() && date < f.minDate) || (f.maxDate.isValid() && date > f.maxDate))
            return std::nullopt;
        return date.toString(kCellDateFormat);
    }
    if (f.type == CellType::Edit && f.charSet != CellCharSet::Any) {
        // Only ASCII letters and digits count: Alphanumeric keeps the default of letter or digit
        // and NumberList adds comma and dash. Other cell types and the Any set take any text
        // unchanged.
        for (const QChar c : text) {
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
            const bool listSign = c == QLatin1Char(',') || c == QLatin1Char('-');
            bool ok = digit || letter;
            if (f.charSet == CellCharSet::Numeric)
                ok = digit;
            else if (f.charSet == CellCharSet::Alpha)
                ok = letter;
            else if (f.charSet == CellCharSet::NumberList)
                ok = digit || letter || listSign;
            if (!ok)
                return std::nullopt;
        }
    }
    return text;
}

QPixmap CellGridModel::picture(int col, int row) const
{
    if (!inSheet(col, row))
        return {};
    // value() gives a default Extra for a column without one, so such a cell has a null picture.
    return m_rows[row - 1].extras.value(col).picture;
}

void CellGridModel::changeExtra(int col, int row, const std::function<void(Extra&)>& change)
{
    // Callers check inSheet first. An Extra left with neither picture nor note is removed, so the
    // map holds only cells that have one.
    auto& extras = m_rows[row - 1].extras;
    Extra extra = extras.value(col);
    change(extra);
    if (extra.picture.isNull() && extra.note.isEmpty())
        extras.remove(col);
    else
        extras.insert(col, extra);
}

void CellGridModel::setPicture(int col, int row, const QPixmap& picture)
{
    if (!inSheet(col, row))
        return;
    changeExtra(col, row, [&picture](Extra& e) { e.picture = picture; });
    announce(col, row, col, row);
}

void CellGridModel::setPictureSource(PictureSource source)
{
    // Any picture cell without its own pixmap may now draw from the source, so the whole sheet is
    // announced.
    m_pictureSource = std::move(source);
    if (m_cols > 0 && MaxRows() > 0)
        announce(1, 1, m_cols, MaxRows());
}

void CellGridModel::pictureChanged(int col, int row)
{
    if (col < 1 || col > m_cols || MaxRows() == 0)
        return;
    // A row of -1 announces the whole column.
    if (row == -1)
        announce(col, 1, col, MaxRows());
    else if (row >= 1 && row <= MaxRows())
        announce(col, row, col, row);
}

QString CellGridModel::note(int col, int row) const
{
    if (!inSheet(col, row))
        return {};
    return m_rows[row - 1].extras.value(col).note;
}

void CellGridModel::setNote(int col, int row, const QString& note)
{
    if (!inSheet(col, row))
        return;
    changeExtra(col, row, [&note](Extra& e) { e.note = note; });
}

void CellGridModel::setProtect(bool protect)
{
    if (protect == m_protect)
        return;
    m_protect = protect;
    // Protection decides whether locked cells are writable, which changes their flags and how
    // check boxes are drawn, so every cell is announced.
    if (m_cols > 0 && MaxRows() > 0)
        announce(1, 1, m_cols, MaxRows());
}

bool CellGridModel::isWritable(int col, int row) const
{
    if (!inSheet(col, row))
        return false;
    const CellFormat& f = format(col, row);
    // Only edit, date, combo box and check box cells can be written, and a locked one only while
    // protection is off.
    if (f.type != CellType::Edit && f.type != CellType::Date && f.type != CellType::ComboBox
        && f.type != CellType::CheckBox)
        return false;
    return !(m_protect && f.locked);
}

void CellGridModel::setRowHeaderMark(int row)
{
    // A row outside 0 to MaxRows() clears the mark, 0 meaning no row is marked; the old and the
    // new header are both announced so that the colour moves.
    if (row < 0 || row > MaxRows())
        row = 0;
    if (row == m_markedRow)
        return;
    const int old = m_markedRow;
    m_markedRow = row;
    if (old > 0)
        announceHeader(Qt::Vertical, old - 1, old - 1);
    if (row > 0)
        announceHeader(Qt::Vertical, row - 1, row - 1);
}

QColor CellGridModel::rowHeaderBackColor(int row) const
{
    // The marked row's header takes the palette's Dark colour; every other row header is white.
    if (row >= 1 && row == m_markedRow)
        return QApplication::palette().color(QPalette::Dark);
    return QColor(Qt::white);
}

void CellGridModel::setReDraw(bool redraw)
{
    // Turning redraw off only stops announcements; turning it on sends one change over all cells
    // and both header ranges, so changes made meanwhile reach the view.
    if (redraw == m_redraw)
        return;
    m_redraw = redraw;
    if (!redraw)
        return;
    if (m_cols > 0 && MaxRows() > 0)
        emit dataChanged(index(0, 0), index(MaxRows() - 1, m_cols - 1));
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    if (MaxRows() > 0)
        emit headerDataChanged(Qt::Vertical, 0, MaxRows() - 1);
}

void CellGridModel::announce(int col, int row, int col2, int row2)
{
    // Takes 1-based grid positions and converts them to 0-based indexes.
    if (m_redraw)
        emit dataChanged(index(row - 1, col - 1), index(row2 - 1, col2 - 1));
}

void CellGridModel::announceHeader(Qt::Orientation orientation, int first, int last)
{
    if (m_redraw)
        emit headerDataChanged(orientation, first, last);
}

int CellGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : MaxRows();
}

int CellGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant CellGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // gridCol and gridRow give the 1-based positions that the indexing below uses.
    const int col = gridCol(index);
    const int row = gridRow(index);
    const Cell& cell = m_rows[row - 1].cells[col - 1];
    const CellFormat& f = m_formats[cell.format];
    switch (role) {
    case Qt::DisplayRole:
        // Check box and picture cells show no text; their value comes through EditRole,
        // CheckStateRole or DecorationRole.
        if (f.type == CellType::CheckBox || f.type == CellType::Picture)
            return {};
        return cell.text;
    case Qt::EditRole:
        return cell.text;
    case Qt::CheckStateRole:
        if (f.type != CellType::CheckBox)
            return {};
        // Only "1" is checked; "0" and empty text are unchecked.
        return cell.text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
        if (f.type != CellType::Picture)
            return {};
        const QPixmap own = picture(col, row);
        // A cell's own picture wins; the picture source is asked only when it has none.
        if (own.isNull() && m_pictureSource)
            return m_pictureSource(col, row);
        return own;
    }
    case Qt::BackgroundRole:
        return f.backColor.isValid() ? QVariant(f.backColor) : QVariant();
    case Qt::ForegroundRole:
        return f.foreColor.isValid() ? QVariant(f.foreColor) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(f.alignment);
    case CellTypeRole:
        return int(f.type);
    case LockedRole:
        return f.locked;
    case MultiLineRole:
        return f.multiLine;
    case MaxLengthRole:
        return f.maxLength;
    case ComboItemsRole:
        return f.comboItems;
    case NoteRole:
        return note(col, row);
    case WritableRole:
        return isWritable(col, row);
    case CharSetRole:
        return int(f.charSet);
    case MinDateRole:
        return f.minDate;
    case MaxDateRole:
        return f.maxDate;
    case CheckTextRole:
        return f.checkText;
    default:
        return {};
    }
}

bool CellGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int col = gridCol(index);
    const int row = gridRow(index);
    // An unwritable cell refuses both roles, so locked cells under protection and cells of other
    // types cannot change here.
    if (!isWritable(col, row))
        return false;
    Cell& cell = m_rows[row - 1].cells[col - 1];
    const CellType type = m_formats[cell.format].type;
    if (role == Qt::CheckStateRole && type == CellType::CheckBox) {
        // Check box cells change only through CheckStateRole; checkBoxToggled is emitted even when
        // the cell already had the requested state.
        const bool ticked = value.toInt() == Qt::Checked;
        cell.text = ticked ? QStringLiteral("1") : QStringLiteral("0");
        announce(col, row, col, row);
        emit checkBoxToggled(col, row);
        return true;
    }
    // EditRole text for a check box cell is refused here, though setText can still set it.
    if (role != Qt::EditRole || type == CellType::CheckBox)
        return false;
    const std::optional<QString> accepted = inputText(col, row, value.toString());
    if (!accepted)
        return false;
    const QString& text = *accepted;
    // Text equal to the stored text counts as accepted but announces nothing and emits no
    // cellEdited.
    if (text == cell.text)
        return true;
    cell.text = text;
    announce(col, row, col, row);
    emit cellEdited(col, row);
    return true;
}

Qt::ItemFlags CellGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = gridCol(index);
    const int row = gridRow(index);
    // A writable check box becomes user-checkable but not editable, so it toggles through the
    // delegate's editorEvent without an editor; other writable cells get an editor.
    if (!isWritable(col, row))
        return flags;
    if (format(col, row).type == CellType::CheckBox)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

QVariant CellGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_cols)
            return {};
        if (role == Qt::DisplayRole)
            return m_colHeaders[section];
        return {};
    }
    if (section < 0 || section >= MaxRows())
        return {};
    if (role == Qt::DisplayRole) {
        const QString& own = m_rows[section].header;
        // A row without its own header text shows its 1-based number, so section 4 shows "5".
        return own.isEmpty() ? QString::number(section + 1) : own;
    }
    if (role == Qt::BackgroundRole)
        return rowHeaderBackColor(section + 1);
    return {};
}

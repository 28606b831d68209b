#pragma once
// The grid of the program: one QTableView over a CellGridModel, serving the photo list, the drawing and template
// item grids, the check results and every small setting grid. It adds to the view what those windows rely on:
// grid addressing (columns and rows from 1, row 0 the headers, column 0 the row headers), the selected block
// reported with -1 for whole rows or columns, edit mode, column widths in characters, redraw off for long fills,
// and the notifications the windows handle. It follows the windows' common conventions itself, each of which a
// window may switch off: the cell tool tip on pointer moves, Ctrl+C copying the block (Ctrl+V pasting where the
// window lets it) while no cell editor is open, and the row-header mark following the active row.
#include "attributes/CellGridModel.h"

#include <QTableView>

#include <functional>

class CellGridDelegate;
class ItemDragStarter;
class QKeyEvent;

class CellGrid : public QTableView {
    Q_OBJECT
public:
    explicit CellGrid(QWidget* parent = nullptr);
    ~CellGrid() override;

    // The cells (owned by the grid).
    CellGridModel* cells() const { return m_model; }

    // Sheet, data extent and texts, as the model has them.
    int MaxCols() const { return m_model->MaxCols(); }
    void setMaxCols(int cols) { m_model->setMaxCols(cols); }
    int MaxRows() const { return m_model->MaxRows(); }
    void setMaxRows(int rows) { m_model->setMaxRows(rows); }
    int DataColCnt() const { return m_model->DataColCnt(); }
    int DataRowCnt() const { return m_model->DataRowCnt(); }
    QString text(int col, int row) const { return m_model->text(col, row); }
    void setText(int col, int row, const QString& text) { m_model->setText(col, row, text); }
    const CellFormat& format(int col, int row) const { return m_model->format(col, row); }

    // The active cell; 0 and 0 when there is none.
    int ActiveCol() const;
    int ActiveRow() const;
    // Makes a cell active and the only one selected.
    void setActiveCell(int col, int row);

    // The selected block: first and last column and row; both columns -1 when whole rows are selected, both
    // rows -1 when whole columns are; the active cell when nothing is selected; all 0 in an empty grid.
    CellBlock SelBlock() const;
    // Selects a block (-1 bounds: whole rows or columns); the active cell stays.
    void setSelBlock(const CellBlock& block);
    // Row multi-selection: clicks select whole rows, Ctrl and Shift add to them. Off at the start.
    bool RowMultiSelect() const { return m_rowMultiSelect; }
    void setRowMultiSelect(bool on);
    // The grid rows with a selected cell, in ascending order.
    QList<int> selectedRowNumbers() const;

    // Edit mode: a cell editor is open. Switching it on opens the editor of the active cell when that cell takes
    // input; switching it off ends the edit and keeps the text (also what an input method is still composing),
    // committed once even when the commit asks for it again.
    bool EditMode() const;
    void setEditMode(bool on);
    // The text in the open cell editor (CR LF line breaks); empty when none is open.
    QString EditText() const;
    void setEditText(const QString& text);

    // Redraw: off while a window fills many cells, on afterwards (everything is drawn once).
    bool ReDraw() const { return m_model->ReDraw(); }
    void setReDraw(bool on);

    // Column widths in characters of the grid's font (column 0: the row headers). A hidden column reads 0;
    // setting a width keeps it for when the column is shown again. A width of 0 shows nothing of the column.
    double ColWidth(int col) const;
    void setColWidth(int col, double width);
    bool ColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    // Pixels of one width unit.
    double widthUnit() const;
    // Widens the column, when needed, so that its header text shows whole on one line.
    void fitColToHeader(int col);
    // Row heights in points (1/72 inch). Row -1: the height every row takes, now and when added later (rows given
    // a height of their own lose it). A height below the grid's minimum row height gives that minimum.
    double rowHeightPoints(int row) const;
    void setRowHeightPoints(int row, double height);
    // The width new columns take.
    static constexpr double kDefaultColWidth = 8.5;

    // The cell under a position in the grid's own coordinates, header cells included; false (and -1, -1) when
    // the position is on no cell.
    bool cellAt(const QPoint& pos, int* col, int* row) const;
    // The rectangle of a cell in the grid's own coordinates (header cells included); empty when not shown.
    QRect cellRect(int col, int row) const;

    // The text the grid shows as its tool tip; empty shows none.
    QString TextTip() const { return m_textTip; }
    void setTextTip(const QString& text) { m_textTip = text; }

    // The conventions the grid follows by itself.
    // Pointer moves set the tool tip to the text of the cell under the pointer. On at the start.
    bool CellTips() const { return m_cellTips; }
    void setCellTips(bool on) { m_cellTips = on; }
    // Ctrl+C copies the selected block while no editor is open. On at the start.
    bool CopyKey() const { return m_copyKey; }
    void setCopyKey(bool on) { m_copyKey = on; }
    // Ctrl+V pastes into the selected block while no editor is open. Off at the start.
    bool PasteKey() const { return m_pasteKey; }
    void setPasteKey(bool on) { m_pasteKey = on; }
    // The row-header mark moves to the new row whenever the active cell changes row. Off at the start.
    bool RowMarkFollows() const { return m_rowMarkFollows; }
    void setRowMarkFollows(bool on) { m_rowMarkFollows = on; }
    // Whether a left press on a cell may start a drag (reported by dragStarted); empty (the start): never. The
    // view's own drag start is always off.
    void setDragStart(std::function<bool(int col, int row)> canStart);
    // Cells of the selected block may start a drag.
    bool inSelection(int col, int row) const;

    // The grid's own paste: the rows (CR LF or LF) and columns (TAB) of `text`, a field in double quotes taken
    // as the spreadsheets write it, are written from the top-left cell of the selected block on, into the cells
    // that take input and lie within the sheet. Reports pasted.
    void pasteText(const QString& text);

signals:
    // The user changed a cell's text.
    void cellChanged(int col, int row);
    // The user ticked or cleared a check box.
    void checkBoxClicked(int col, int row);
    // The active cell moved; the new column and row are -1 when the focus left the grid.
    void activeCellMoved(int col, int row, int newCol, int newRow);
    // A cell editor opened (`entering`; the window may still change the cell's format, such as multi-line) or
    // closed (`changeMade`: its text differs from the cell's text when it opened).
    void editModeChanged(int col, int row, bool entering, bool changeMade);
    // The text in the open cell editor changed.
    void editTextChanged(int col, int row);
    // The list of a combo-box cell's editor dropped down.
    void comboDroppedDown(int col, int row);
    // Pointer moves, presses and releases over the cells and headers; x and y in the grid's coordinates.
    void pointerMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void buttonPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void buttonReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // A cell was double-clicked.
    void cellDoubleClicked(int col, int row);
    // A drag should start from the cell (see setDragStart); the window builds and runs it.
    void dragStarted(int col, int row);
    // A key reached the grid (not an open cell editor). A window that handles the key itself accepts the event;
    // the grid then does nothing more with it. The grid hands it over ignored.
    void keyDown(QKeyEvent* event);
    // The grid's own paste wrote this block.
    void pasted(int col, int row, int col2, int row2);

protected:
    using QTableView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether a point of the viewport lies on the open editor.
    bool inEditor(const QPointF& viewportPosition) const;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CellGridDelegate;
    // Called by the delegate: an editor is about to open on the index, then it is open.
    void editorOpening(const QModelIndex& index);
    void editorOpened(QWidget* editor);
    void editorTextChanged();

    void applyWidth(int col);
    void columnsAdded(int first, int last);
    void sectionResized(int section, int newSize);
    void focusMoved(QWidget* old, QWidget* now);
    QPoint toGrid(const QObject* from, const QPointF& pos) const;
    void showTextTip(const QPoint& globalPos, QWidget* over);

    CellGridModel* m_model;
    CellGridDelegate* m_delegate;
    ItemDragStarter* m_dragStarter;
    std::function<bool(int, int)> m_canDrag;
    QList<double> m_widths; // index = grid column
    QList<bool> m_hidden;   // index = grid column
    bool m_applyingWidth = false;
    bool m_wholeRows = false;
    bool m_wholeCols = false;
    bool m_rowMultiSelect = false;
    bool m_cellTips = true;
    bool m_copyKey = true;
    bool m_pasteKey = false;
    bool m_rowMarkFollows = false;
    QString m_textTip;
    QWidget* m_editor = nullptr;
    bool m_committing = false;
    QPersistentModelIndex m_editIndex;
    QString m_editStartText;
};

// The table of a text in the clipboard's form: rows split at CR LF (or LF alone, or CR alone), a line break at
// the very end ending the last row, fields split at TAB; a field that begins with a double quote runs to the
// closing quote (two quotes inside standing for one) and may hold line breaks and TABs.
QList<QStringList> ParseCellTable(const QString& text);

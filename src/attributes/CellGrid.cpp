/*
 * Adapts a QTableView over CellGridModel to a 1-based grid in which column 0 is the row header and
 * row 0 the column header; CellGridModel::gridCol and gridRow turn model indexes into grid
 * numbers. Column widths live in m_widths and m_hidden, indexed by grid column with slot 0 for the
 * row headers. They are measured in average character widths and pushed to the view by applyWidth,
 * and the model's column signals keep both lists aligned. Event filters on the cell and header
 * viewports report pointer activity as signals in grid-widget coordinates, and the edit cycle is
 * tracked from editorOpening through closeEditor. Block selection, the clipboard keys and
 * pasteText share the whole-row and whole-column flags that header presses set.
 */
#include "attributes/CellGrid.h"

#include "attributes/CellGridDelegate.h"
#include "attributes/ItemDragStarter.h"
#include "attributes/mdl_Spread.h"
#include "common/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Ctrl alone, the state in which C and V copy and paste.
bool ctrlOnly(const QKeyEvent* e)
{
    // Keypad keys still count as Ctrl alone; Ctrl together with Shift, Alt or Meta does not.
    return (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

CellGrid::CellGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new CellGridModel(this))
{
    setModel(m_model);
    m_delegate = new CellGridDelegate(this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any printable key starts editing the current cell; edit() below keeps Ctrl, Alt and Meta
    // keys out of that.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    setMouseTracking(true);
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // Rows start at the header's minimum height.
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize());

    m_widths.append(0); // the row headers take the width their numbers need
    m_hidden.append(false);
    // Model column c is grid column c+1, because slot 0 of the width lists belongs to the row
    // headers.
    connect(m_model, &CellGridModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) { columnsAdded(first + 1, last + 1); });
    connect(m_model, &CellGridModel::columnsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_widths.remove(first + 1, last - first + 1);
        m_hidden.remove(first + 1, last - first + 1);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { sectionResized(section, newSize); });
    connect(m_model, &CellGridModel::cellEdited, this, &CellGrid::cellChanged);
    connect(m_model, &CellGridModel::checkBoxToggled, this, &CellGrid::checkBoxClicked);
    // A header press marks the selection as whole columns (or whole rows, below), which SelBlock
    // reports as -1. A press on the cells or a key press clears the marking again.
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] {
        m_wholeCols = true;
        m_wholeRows = false;
    });
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this] {
        m_wholeRows = true;
        m_wholeCols = false;
    });
    // Lets focusMoved report the grid losing focus to another control.
    connect(qApp, &QApplication::focusChanged, this, &CellGrid::focusMoved);

    // The drag starter watches the viewport first; the grid's own watch, installed after it, sees every event
    // before it.
    m_dragStarter = new ItemDragStarter(this);
    // Converts the starter's model index to grid numbers for listeners.
    connect(m_dragStarter, &ItemDragStarter::dragStarted, this, [this](const QModelIndex& index, const QPoint&) {
        emit dragStarted(CellGridModel::gridCol(index), CellGridModel::gridRow(index));
    });
    // eventFilter acts only on these three viewports.
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
}

CellGrid::~CellGrid()
{
    // Nothing reaches the grid while its parts go: the focus moves and the headers shrink as they are destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    m_model->disconnect(this);
    horizontalHeader()->disconnect(this);
    verticalHeader()->disconnect(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Active cell and selection

int CellGrid::ActiveCol() const
{
    const QModelIndex i = currentIndex();
    // Gives 0 when there is no current cell, the same number the header column has.
    return i.isValid() ? CellGridModel::gridCol(i) : 0;
}

int CellGrid::ActiveRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? CellGridModel::gridRow(i) : 0;
}

void CellGrid::setActiveCell(int col, int row)
{
    const QModelIndex i = m_model->cellIndex(col, row);
    if (!i.isValid())
        return;
    // Choosing a single cell ends any whole-row or whole-column marking.
    m_wholeRows = m_wholeCols = false;
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

// The result is the bounding box of every selection range, so a row choice of grid rows 2-3 and 5
// reports rows 2 to 5. With nothing selected it is the active cell alone, or 0,0,0,0 when there is
// none.
CellBlock CellGrid::SelBlock() const
{
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        const int c = ActiveCol();
        const int r = ActiveRow();
        return {c, r, c, r};
    }
    int left = m_model->MaxCols();
    int top = m_model->MaxRows();
    int right = -1;
    int bottom = -1;
    for (const QItemSelectionRange& range : selection) {
        left = std::min(left, range.left());
        top = std::min(top, range.top());
        right = std::max(right, range.right());
        bottom = std::max(bottom, range.bottom());
    }
    CellBlock b{left + 1, top + 1, right + 1, bottom + 1};
    // Whole rows, or row-multi-select mode, set the columns to -1; whole columns set the rows to
    // -1.
    if (m_wholeRows || m_rowMultiSelect)
        b.col = b.col2 = -1;
    if (m_wholeCols)
        b.row = b.row2 = -1;
    return b;
}

// A -1 in either column means whole rows and fills 1..MaxCols; a -1 in either row means whole
// columns. {-1,3,-1,5} selects every column of rows 3 to 5. Corners may come in any order and are
// clamped into the grid; a block that still misses the grid clears the selection.
void CellGrid::setSelBlock(const CellBlock& block)
{
    CellBlock b = block;
    m_wholeRows = b.col == -1 || b.col2 == -1;
    m_wholeCols = b.row == -1 || b.row2 == -1;
    if (m_wholeRows) {
        b.col = 1;
        b.col2 = MaxCols();
    }
    if (m_wholeCols) {
        b.row = 1;
        b.row2 = MaxRows();
    }
    const QModelIndex from = m_model->cellIndex(std::max(1, std::min(b.col, b.col2)), std::max(1, std::min(b.row, b.row2)));
    const QModelIndex to = m_model->cellIndex(std::min(MaxCols(), std::max(b.col, b.col2)),
                                              std::min(MaxRows(), std::max(b.row, b.row2)));
    if (!from.isValid() || !to.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
}

// Switching mode changes both the selection behaviour and the selection mode, and clears the
// selection.
void CellGrid::setRowMultiSelect(bool on)
{
    if (on == m_rowMultiSelect)
        return;
    m_rowMultiSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::ContiguousSelection);
    clearSelection();
}

// Grid row numbers of all selected ranges, sorted, with duplicates removed.
QList<int> CellGrid::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r + 1;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// ---------------------------------------------------------------------------------------------------------------
// Edit mode

bool CellGrid::EditMode() const
{
    // An editing state without an editor recorded by editorOpened does not count.
    return state() == QAbstractItemView::EditingState && m_editor;
}

void CellGrid::setEditMode(bool on)
{
    // Only an editable current cell is opened; an editor already open is left as it is.
    if (on) {
        const QModelIndex current = currentIndex();
        if (!EditMode() && (current.flags() & Qt::ItemIsEditable))
            edit(current);
        return;
    }
    // A commit may show a box or be asked for again by what it stores (a refresh): the editor is committed once.
    const QPointer<QWidget> editor = m_editor;
    if (!editor || m_committing)
        return;
    {
        // The guard is restored on leaving the block whatever commitData does, so a second request
        // during the commit returns early above.
        const QScopedValueRollback committing(m_committing, true);
        // Text still being composed by an input method is part of what was typed.
        if (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()))
            QGuiApplication::inputMethod()->commit();
        commitData(editor);
    }
    // The commit may have closed or replaced the editor; only the same editor, still alive, is
    // closed here.
    if (editor && editor == m_editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QString CellGrid::EditText() const
{
    return m_editor ? CellGridDelegate::editorText(m_editor) : QString();
}

void CellGrid::setEditText(const QString& text)
{
    if (m_editor)
        CellGridDelegate::setEditorText(m_editor, text);
}

bool CellGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A key pressed with Ctrl, Alt or the system key is a command (a menu's, a box's button: Alt+Y is はい), never
    // text: it starts no edit and types nothing into the cell.
    if (trigger == AnyKeyPressed && event && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && (static_cast<const QKeyEvent*>(event)->modifiers()
            & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Opened by F2, a double click or the program, the editor keeps the text with the caret at its end; a typed
    // key replaces the text. A choice cell keeps its caret at the start: a choice narrower than its value shows how
    // the value begins ("施工状…", not "…況写真").
    if (trigger != AnyKeyPressed && m_editor) {
        if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
            line->deselect();
            line->end(false);
        } else if (auto* combo = qobject_cast<QComboBox*>(m_editor); combo && combo->lineEdit()) {
            combo->lineEdit()->deselect();
            combo->lineEdit()->home(false);
        }
    }
    return true;
}

// The start text is the model's edit value, the baseline closeEditor compares against to report
// whether anything changed.
void CellGrid::editorOpening(const QModelIndex& index)
{
    m_editIndex = index;
    m_editStartText = index.data(Qt::EditRole).toString();
    emit editModeChanged(CellGridModel::gridCol(index), CellGridModel::gridRow(index), true, false);
}

void CellGrid::editorOpened(QWidget* editor)
{
    m_editor = editor;
}

void CellGrid::editorTextChanged()
{
    if (m_editIndex.isValid())
        emit editTextChanged(CellGridModel::gridCol(m_editIndex), CellGridModel::gridRow(m_editIndex));
}

// The index is copied and the editor fields cleared before the base class closes the editor, so
// EditMode is already false during any commit it triggers. An editor not recorded as ours closes
// without the signal.
void CellGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QPersistentModelIndex index = m_editIndex;
    const bool ours = editor == m_editor;
    if (ours) {
        m_editor = nullptr;
        m_editIndex = QPersistentModelIndex();
    }
    QTableView::closeEditor(editor, hint);
    if (ours && index.isValid()) {
        // Compares the model's value after the close with the text at opening, so typing back the
        // same text reports unchanged.
        const bool changed = index.data(Qt::EditRole).toString() != m_editStartText;
        emit editModeChanged(CellGridModel::gridCol(index), CellGridModel::gridRow(index), false, changed);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Redraw and widths

void CellGrid::setReDraw(bool on)
{
    // Turning redraw back on repaints the viewport once for everything changed while it was off.
    m_model->setReDraw(on);
    viewport()->setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

double CellGrid::widthUnit() const
{
    // Never below 1, because widths are divided by this unit.
    return std::max(1.0, QFontMetricsF(font()).averageCharWidth());
}

void CellGrid::fitColToHeader(int col)
{
    if (col < 0 || col >= m_widths.size())
        return;
    const QFontMetricsF metrics(horizontalHeader()->font());
    const QString header = text(col, 0);
    // Header text plus two average characters and both header margins, in width units. A header 84
    // px wide, a 7 px character and 3 px margins need (84+14+6)/7 ≈ 14.9 units; a column already
    // wider keeps its width.
    const double needed = (metrics.horizontalAdvance(header) + 2 * metrics.averageCharWidth()
                           + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this))
        / widthUnit();
    if (m_widths[col] < needed)
        setColWidth(col, needed);
}

double CellGrid::ColWidth(int col) const
{
    // A hidden or out-of-range column reports width 0.
    if (col < 0 || col >= m_widths.size() || m_hidden[col])
        return 0;
    return m_widths[col];
}

void CellGrid::setColWidth(int col, double width)
{
    if (col < 0 || col >= m_widths.size() || width < 0)
        return;
    m_widths[col] = width;
    applyWidth(col);
}

bool CellGrid::ColHidden(int col) const
{
    return col >= 0 && col < m_hidden.size() && m_hidden[col];
}

void CellGrid::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= m_hidden.size())
        return;
    m_hidden[col] = hidden;
    applyWidth(col);
}

double CellGrid::rowHeightPoints(int row) const
{
    // -1 asks for the default row height, and a row outside the grid reports 0; pixels are
    // converted through twips to points.
    const int px =
        row == -1 ? verticalHeader()->defaultSectionSize() : (row >= 1 && row <= MaxRows() ? rowHeight(row - 1) : 0);
    return twips::toPoints(twips::fromPixels(px));
}

void CellGrid::setRowHeightPoints(int row, double height)
{
    // The height is at least 1 pixel. A single row is also held at the header's minimum section
    // size; the default height is not.
    const int px = std::max(1, twips::toPixels(twips::fromPoints(height)));
    if (row == -1)
        verticalHeader()->setDefaultSectionSize(px);
    else if (row >= 1 && row <= MaxRows())
        QTableView::setRowHeight(row - 1, std::max(px, verticalHeader()->minimumSectionSize()));
}

void CellGrid::applyWidth(int col)
{
    // Flags the resize as the program's own, so sectionResized does not read it back as a user
    // drag.
    m_applyingWidth = true;
    // A width of 10 units with a 7 px average character is 70 px.
    const int px = int(std::lround(m_widths[col] * widthUnit()));
    // Slot 0 sizes and hides the row header. A grid column of width 0 is hidden rather than sized,
    // so it keeps its last pixel width.
    if (col == 0) {
        verticalHeader()->setHidden(m_hidden[0]);
        verticalHeader()->setMinimumWidth(px);
    } else {
        setColumnHidden(col - 1, m_hidden[col] || px == 0);
        if (px > 0)
            setColumnWidth(col - 1, px);
    }
    m_applyingWidth = false;
}

void CellGrid::columnsAdded(int first, int last)
{
    // New columns take kDefaultColWidth and are then pushed to the view.
    for (int c = first; c <= last; ++c) {
        m_widths.insert(c, kDefaultColWidth);
        m_hidden.insert(c, false);
        applyWidth(c);
    }
}

void CellGrid::sectionResized(int section, int newSize)
{
    const int col = section + 1;
    // The program's own resizes, unknown or hidden columns, and collapses to 0 are ignored; only a
    // drag is stored, converted back to width units.
    if (m_applyingWidth || col >= m_widths.size() || m_hidden[col] || newSize <= 0)
        return;
    // The user dragged the column's edge.
    m_widths[col] = newSize / widthUnit();
}

void CellGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Width units depend on the font, so every column's pixel width is recomputed.
    if (event->type() == QEvent::FontChange) {
        for (int c = 0; c < m_widths.size(); ++c)
            applyWidth(c);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry and tool tips

QPoint CellGrid::toGrid(const QObject* from, const QPointF& pos) const
{
    // Positions from a header viewport or the cell viewport become grid coordinates; a source that
    // is not a widget is taken as already in them.
    const auto* w = qobject_cast<const QWidget*>(from);
    return w ? w->mapTo(this, pos.toPoint()) : pos.toPoint();
}

// Finds the cell under a point in the grid's coordinates, with 0 for the header row or column. It
// returns false, with both outputs -1, when either axis misses, such as at a point right of the
// last column.
bool CellGrid::cellAt(const QPoint& pos, int* col, int* row) const
{
    *col = -1;
    *row = -1;
    const QWidget* vp = viewport();
    const QRect cells(vp->mapTo(this, QPoint(0, 0)), vp->size());
    const QHeaderView* h = horizontalHeader();
    const QHeaderView* v = verticalHeader();
    int c = -1;
    int r = -1;
    if (pos.x() >= cells.left() && pos.x() <= cells.right()) {
        const int logical = columnAt(pos.x() - cells.left());
        if (logical >= 0)
            c = logical + 1;
    } else if (!v->isHidden() && pos.x() >= v->mapTo(this, QPoint(0, 0)).x() && pos.x() < cells.left()) {
        c = 0;
    }
    if (pos.y() >= cells.top() && pos.y() <= cells.bottom()) {
        const int logical = rowAt(pos.y() - cells.top());
        if (logical >= 0)
            r = logical + 1;
    } else if (!h->isHidden() && pos.y() >= h->mapTo(this, QPoint(0, 0)).y() && pos.y() < cells.top()) {
        r = 0;
    }
    if (c < 0 || r < 0)
        return false;
    *col = c;
    *row = r;
    return true;
}

// Gives a rectangle in the grid's coordinates; hidden or out-of-range cells give an empty rect.
QRect CellGrid::cellRect(int col, int row) const
{
    const QWidget* vp = viewport();
    const QPoint origin = vp->mapTo(this, QPoint(0, 0));
    int x = 0;
    int w = 0;
    if (col == 0) {
        x = verticalHeader()->mapTo(this, QPoint(0, 0)).x();
        w = verticalHeader()->width();
    } else if (col >= 1 && col <= MaxCols() && !isColumnHidden(col - 1)) {
        x = origin.x() + columnViewportPosition(col - 1);
        w = columnWidth(col - 1);
    } else {
        return {};
    }
    int y = 0;
    int h = 0;
    if (row == 0) {
        y = horizontalHeader()->mapTo(this, QPoint(0, 0)).y();
        h = horizontalHeader()->height();
    } else if (row >= 1 && row <= MaxRows() && !isRowHidden(row - 1)) {
        y = origin.y() + rowViewportPosition(row - 1);
        h = rowHeight(row - 1);
    } else {
        return {};
    }
    return {x, y, w, h};
}

void CellGrid::showTextTip(const QPoint& globalPos, QWidget* over)
{
    // An empty tip hides any tip already shown.
    if (m_textTip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, m_textTip, over);
}

// ---------------------------------------------------------------------------------------------------------------
// Conventions and events

void CellGrid::setDragStart(std::function<bool(int, int)> canStart)
{
    // The stored function is checked again at each drag attempt, through the captured this.
    m_canDrag = std::move(canStart);
    if (!m_canDrag) {
        m_dragStarter->setCanStart({});
        return;
    }
    m_dragStarter->setCanStart([this](const QModelIndex& index) {
        return m_canDrag && m_canDrag(CellGridModel::gridCol(index), CellGridModel::gridRow(index));
    });
}

bool CellGrid::inSelection(int col, int row) const
{
    const QModelIndex i = m_model->cellIndex(col, row);
    // Cells outside the grid are never in the selection.
    return i.isValid() && selectionModel()->isSelected(i);
}

bool CellGrid::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // The grid's own keys win over window shortcuts of the same keys.
        auto* k = static_cast<QKeyEvent*>(e);
        // Applies only when the window wants the grid's copy or paste key; otherwise the shortcut
        // goes to the window.
        if (ctrlOnly(k) && ((k->key() == Qt::Key_C && m_copyKey) || (k->key() == Qt::Key_V && m_pasteKey))) {
            e->accept();
            return true;
        }
    }
    return QTableView::event(e);
}

bool CellGrid::inEditor(const QPointF& viewportPosition) const
{
    // Takes viewport coordinates, the same frame as the editor's geometry.
    return m_editor && m_editor->isVisible() && m_editor->geometry().contains(viewportPosition.toPoint());
}

bool CellGrid::eventFilter(QObject* watched, QEvent* e)
{
    // Events of any other watched object go straight to the base class.
    const bool onCells = watched == viewport();
    const bool onHeaders = watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport();
    if (!onCells && !onHeaders)
        return QTableView::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPoint p = toGrid(watched, m->position());
        // Cell tips follow the pointer only when switched on.
        if (m_cellTips)
            SetCellToolTip(*this, float(p.x()), float(p.y()));
        emit pointerMoved(m->buttons(), m->modifiers(), p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonPress: {
        // Presses the drag starter is replaying have already been reported once.
        if (m_dragStarter->replaying())
            break;
        auto* m = static_cast<QMouseEvent*>(e);
        // A press inside the open editor that the editor passed on is the editor's: a right button there shows the
        // editor's own menu, and the window's would open beside it.
        if (onCells && inEditor(m->position()))
            break;
        // A press on the cells ends whole-row or whole-column marking; a header press keeps the
        // marking its sectionPressed set.
        if (onCells)
            m_wholeRows = m_wholeCols = false;
        const QPoint p = toGrid(watched, m->position());
        emit buttonPressed(m->button(), m->modifiers(), p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (onCells && inEditor(m->position()))
            break;
        const QPoint p = toGrid(watched, m->position());
        emit buttonReleased(m->button(), m->modifiers(), p.x(), p.y());
        break;
    }
    // Tips on the cells and headers are the grid's text tip, and the event is consumed.
    case QEvent::ToolTip:
        showTextTip(static_cast<QHelpEvent*>(e)->globalPos(), qobject_cast<QWidget*>(watched));
        return true;
    default:
        break;
    }
    // Other events, and the mouse events after their signals, carry on to their targets.
    return QTableView::eventFilter(watched, e);
}

bool CellGrid::viewportEvent(QEvent* e)
{
    // The viewport's own tip event also gets the text tip, in place of the view's item tooltip.
    if (e->type() == QEvent::ToolTip) {
        showTextTip(static_cast<QHelpEvent*>(e)->globalPos(), viewport());
        return true;
    }
    return QTableView::viewportEvent(e);
}

void CellGrid::keyPressEvent(QKeyEvent* e)
{
    // keyDown receives the event ignored; a listener that accepts it takes the key from the grid.
    e->ignore();
    emit keyDown(e);
    if (e->isAccepted())
        return;
    // The key is accepted from here on, so it does not go on to the parent.
    e->accept();
    if (ctrlOnly(e) && (e->key() == Qt::Key_C || e->key() == Qt::Key_V)) {
        // Without an open editor the grid copies and pastes whole blocks, or nothing where a window does not
        // want it; never the view's single-cell copy.
        if (!EditMode()) {
            if (e->key() == Qt::Key_C && m_copyKey)
                CopySpreadToClipboard(*this);
            else if (e->key() == Qt::Key_V && m_pasteKey)
                PasteClipboardToSpread(*this);
        }
        return;
    }
    // Any other key ends whole-row or whole-column marking before the view moves or edits.
    m_wholeRows = m_wholeCols = false;
    QTableView::keyPressEvent(e);
}

void CellGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The signal goes out before the base class, which may open the editor.
    const QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid())
        emit cellDoubleClicked(CellGridModel::gridCol(i), CellGridModel::gridRow(i));
    QTableView::mouseDoubleClickEvent(e);
}

void CellGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // A missing previous cell is reported as 0,0.
    const int col = previous.isValid() ? CellGridModel::gridCol(previous) : 0;
    const int row = previous.isValid() ? CellGridModel::gridRow(previous) : 0;
    const int newCol = CellGridModel::gridCol(current);
    const int newRow = CellGridModel::gridRow(current);
    // The row marker moves only when the row changes and the grid was asked to move it.
    if (m_rowMarkFollows && newRow != row)
        ActiveRowPoint(*this, newCol, newRow, true);
    emit activeCellMoved(col, row, newCol, newRow);
}

void CellGrid::focusMoved(QWidget* old, QWidget* now)
{
    // A pop-up (the list of a combo cell) counts as inside: the focus comes back from it.
    const auto inside = [this](QWidget* w) {
        return w && (w == this || isAncestorOf(w) || w->window()->windowType() == Qt::Popup);
    };
    // Reports only a move from inside to a real widget outside, with -1,-1 as the new cell.
    if (!inside(old) || inside(now) || !now)
        return;
    // The focus went to another control.
    if (currentIndex().isValid())
        emit activeCellMoved(ActiveCol(), ActiveRow(), -1, -1);
}

void CellGrid::pasteText(const QString& text)
{
    const CellBlock b = SelBlock();
    // Pastes at the block's top-left; whole rows or whole columns start at 1.
    int col = b.col == -1 ? 1 : std::min(b.col, b.col2);
    int row = b.row == -1 ? 1 : std::min(b.row, b.row2);
    if (col < 1 || row < 1)
        return;
    const QList<QStringList> table = ParseCellTable(text);
    int lastCol = col - 1;
    int lastRow = row - 1;
    // The table is cut at the grid's last row and column; cells that are not writable, or whose
    // text inputText refuses, are skipped.
    for (int r = 0; r < table.size() && row + r <= MaxRows(); ++r) {
        const QStringList& fields = table[r];
        for (int c = 0; c < fields.size() && col + c <= MaxCols(); ++c) {
            if (!m_model->isWritable(col + c, row + r))
                continue;
            const std::optional<QString> accepted = m_model->inputText(col + c, row + r, fields[c]);
            if (!accepted)
                continue;
            m_model->setText(col + c, row + r, *accepted);
            lastCol = std::max(lastCol, col + c);
            lastRow = std::max(lastRow, row + r);
        }
    }
    // pasted starts at the paste's corner and ends at the furthest cell set. A 2x2 table at 3,4
    // where only 4,5 takes text reports 3,4 to 4,5; if nothing is set, no signal is sent.
    if (lastCol >= col && lastRow >= row)
        emit pasted(col, row, lastCol, lastRow);
}

// Tab separates fields, and CR LF, CR or LF ends a row. "a\t\"b\"\"c\"\r\nd" gives the rows [a,
// b"c] and [d]. A trailing line break adds no empty row, and empty text gives no rows.
QList<QStringList> ParseCellTable(const QString& text)
{
    QList<QStringList> rows;
    QStringList fields;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool fieldStarted = false;
    auto endField = [&] {
        fields << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        rows << fields;
        fields.clear();
    };
    while (i < n) {
        const QChar ch = text[i];
        // Only a quote at a field's very start can open a quoted field.
        if (!fieldStarted && field.isEmpty() && ch == QLatin1Char('"')) {
            // A quoted field runs to the closing quote; "" inside stands for one quote.
            qsizetype j = i + 1;
            QString quoted;
            bool closed = false;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        quoted += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                quoted += text[j++];
            }
            // The closing quote must be followed by the end, a tab or a line break. Otherwise the
            // text "x"y stays as typed; an unclosed quote is likewise an ordinary character.
            const bool fieldEnds = closed
                && (j + 1 == n || text[j + 1] == QLatin1Char('\t') || text[j + 1] == QLatin1Char('\r')
                    || text[j + 1] == QLatin1Char('\n'));
            if (fieldEnds) {
                field = quoted;
                fieldStarted = true;
                i = j + 1;
                continue;
            }
            // Not a quoted field after all: the quote is an ordinary character.
        }
        if (ch == QLatin1Char('\t')) {
            endField();
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field += ch;
            fieldStarted = true;
        }
        ++i;
    }
    // Keeps the last row even without a final line break.
    if (fieldStarted || !field.isEmpty() || !fields.isEmpty())
        endRow();
    return rows;
}

/*
 * Turns each cell's type and format roles from the model into an editor widget, a painted check
 * box or a painted picture, and turns editor contents back into text for the model. createEditor
 * tells the grid an edit is starting before it reads any role, builds the editor that matches the
 * cell's type, wires that editor's change signal to the grid's editorTextChanged and then hands
 * the editor to the grid. setEditorData and setModelData move text in and out through the static
 * editorText and setEditorText pair. Check box and picture cells are drawn by paint instead of the
 * styled painting, and editorEvent toggles writable check boxes in the model without opening an
 * editor. Key handling for multi-line editors comes from eventFilter.
 */
#include "attributes/CellGridDelegate.h"

#include "attributes/CellGrid.h"
#include "attributes/MultiLineTextBox.h"
#include "ui/FormHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

// The pattern of the characters a line editor takes; empty for any.
QString charSetPattern(CellCharSet set)
{
    // Each pattern allows the same characters as the per-character check in
    // CellGridModel::inputText, so a line editor refuses what the model would refuse; NumberList
    // differs from Alphanumeric only by the comma and the dash.
    switch (set) {
    case CellCharSet::Alpha: return QStringLiteral("[A-Za-z]*");
    case CellCharSet::Alphanumeric: return QStringLiteral("[A-Za-z0-9]*");
    case CellCharSet::Numeric: return QStringLiteral("[0-9]*");
    case CellCharSet::NumberList: return QStringLiteral("[A-Za-z0-9,-]*");
    case CellCharSet::Any: break;
    }
    return {};
}

} // namespace

CellComboEditor::CellComboEditor(QWidget* parent)
    : QComboBox(parent)
{
    // Editable so the cell's text need not be one of the choices; NoInsert keeps typed text out of
    // the item list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A value chosen from the list shows from its start once the list closes.
    connect(this, &QComboBox::activated, this, [this] { lineEdit()->home(false); });
}

void CellComboEditor::showPopup()
{
    // Emitted before the list is measured and shown, so a directly connected handler runs first
    // and any change it makes to the items is counted in the width computed below.
    emit droppedDown();
    // The list is as wide as its longest entry, not as narrow as the cell.
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(itemText(i)));
    // The extra room covers both frame edges, a vertical scroll bar, the focus margins on both
    // sides and one average character of slack; entries up to 150 pixels wide in a 90-pixel cell
    // give a list 150 pixels plus this extra room wide, while short entries never make it narrower
    // than the cell.
    const int chrome = 2 * view()->frameWidth() + view()->verticalScrollBar()->sizeHint().width()
        + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) + metrics.averageCharWidth();
    view()->setMinimumWidth(qMax(width(), widest + chrome));
    QComboBox::showPopup();
}

CellGridDelegate::CellGridDelegate(CellGrid* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

// The first matching cast decides; any other widget, null included, yields an empty string, and a
// date editor reports its date in kCellDateFormat so the model can parse it back.
QString CellGridDelegate::editorText(const QWidget* editor)
{
    if (const auto* box = qobject_cast<const MultiLineTextBox*>(editor))
        return box->Text();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    if (const auto* date = qobject_cast<const QDateEdit*>(editor))
        return date->date().toString(kCellDateFormat);
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    return {};
}

void CellGridDelegate::setEditorText(QWidget* editor, const QString& text)
{
    if (auto* box = qobject_cast<MultiLineTextBox*>(editor))
        box->setText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    else if (auto* date = qobject_cast<QDateEdit*>(editor))
        date->setDate(QDate::fromString(text, kCellDateFormat).isValid() ? QDate::fromString(text, kCellDateFormat)
                                                                           : QDate::currentDate());
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setEditText(text);
}

QWidget* CellGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The window hears of the edit first: it may still make the cell multi-line.
    m_grid->editorOpening(index);
    const auto type = CellType(index.data(CellGridModel::CellTypeRole).toInt());
    const int maxLength = index.data(CellGridModel::MaxLengthRole).toInt();
    QWidget* editor = nullptr;
    if (type == CellType::ComboBox) {
        auto* combo = new CellComboEditor(parent);
        combo->addItems(index.data(CellGridModel::ComboItemsRole).toStringList());
        // The length limit applies to the typed text of the combo box; the list of choices is not
        // limited.
        SetTextLimit(combo->lineEdit(), maxLength);
        // The grid pointer and the index are captured by value, since the list is dropped down
        // long after createEditor has returned.
        connect(combo, &CellComboEditor::droppedDown, m_grid, [grid = m_grid, index] {
            emit grid->comboDroppedDown(CellGridModel::gridCol(index), CellGridModel::gridRow(index));
        });
        connect(combo, &QComboBox::editTextChanged, m_grid, &CellGrid::editorTextChanged);
        editor = combo;
    } else if (type == CellType::Edit && index.data(CellGridModel::MultiLineRole).toBool()) {
        auto* box = new MultiLineTextBox(parent);
        box->setMaxLength(maxLength);
        box->setFrameShape(QFrame::NoFrame);
        // The delegate filters this editor's keys so that Enter can end the edit; the const_cast
        // is needed because createEditor is const while installEventFilter takes a non-const
        // object.
        box->installEventFilter(const_cast<CellGridDelegate*>(this));
        connect(box, &MultiLineTextBox::Change, m_grid, &CellGrid::editorTextChanged);
        editor = box;
    } else if (type == CellType::Edit) {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        SetTextLimit(line, maxLength, charSetPattern(CellCharSet(index.data(CellGridModel::CharSetRole).toInt())));
        connect(line, &QLineEdit::textChanged, m_grid, &CellGrid::editorTextChanged);
        editor = line;
    } else if (type == CellType::Date) {
        auto* date = new QDateEdit(parent);
        date->setDisplayFormat(kCellDateFormat);
        date->setCalendarPopup(true);
        const QDate first = index.data(CellGridModel::MinDateRole).toDate();
        const QDate last = index.data(CellGridModel::MaxDateRole).toDate();
        // An invalid minimum or maximum date from the model leaves that end of the range at
        // QDateEdit's own limit.
        if (first.isValid())
            date->setMinimumDate(first);
        if (last.isValid())
            date->setMaximumDate(last);
        connect(date, &QDateEdit::dateChanged, m_grid, &CellGrid::editorTextChanged);
        editor = date;
    }
    // Any other cell type, check boxes and pictures included, gets no editor: null is returned and
    // the grid's editorOpened is not called.
    if (editor)
        m_grid->editorOpened(editor);
    return editor;
}

void CellGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Signals are blocked while the stored text is loaded, so editTextChanged does not reach
        // the grid as if the user had typed; findText gives -1 when the text is not a choice,
        // which clears the selection before setEditText shows the exact stored text.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
        return;
    }
    // The other editors' change signals are wired to the grid as well, so they are blocked the
    // same way while loading.
    const QSignalBlocker blocker(editor);
    setEditorText(editor, text);
}

void CellGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The model may refuse the text, for example a date outside the cell's range or a character
    // outside its set; the result is not checked, so the cell then keeps its old text.
    model->setData(index, editorText(editor), Qt::EditRole);
}

void CellGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    QRect r = option.rect;
    // A multi-line editor is at least three lines high, so that a break can be seen.
    if (qobject_cast<MultiLineTextBox*>(editor))
        r.setHeight(std::max(r.height(), editor->fontMetrics().lineSpacing() * 3 + 6));
    editor->setGeometry(r);
}

void CellGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto type = CellType(index.data(CellGridModel::CellTypeRole).toInt());
    // Check boxes and pictures drop the standard check indicator, icon and text, so only the
    // background panel is left for paint to draw over.
    if (type == CellType::CheckBox || type == CellType::Picture) {
        option->features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
                              | QStyleOptionViewItem::HasDisplay);
        option->text.clear();
        option->icon = QIcon();
        return;
    }
    // In a multi-line cell CR LF and a lone CR both become LF so wrapping breaks once per line; in
    // any other cell every break shows as a single space, so a, CR LF, b shows as "a b".
    if (index.data(CellGridModel::MultiLineRole).toBool()) {
        option->features |= QStyleOptionViewItem::WrapText;
        option->text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        option->text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    } else if (option->text.contains(QLatin1Char('\r')) || option->text.contains(QLatin1Char('\n'))) {
        option->text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        option->text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        option->text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
}

void CellGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto type = CellType(index.data(CellGridModel::CellTypeRole).toInt());
    // Every other type is painted by the base delegate, using the options adjusted in
    // initStyleOption.
    if (type != CellType::CheckBox && type != CellType::Picture) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The panel draws the background and selection only, since initStyleOption has removed the
    // text and icon of these types.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    const QRect cell = option.rect;
    if (type == CellType::CheckBox) {
        QStyleOptionViewItem check = opt;
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
        // The box and its text (when it has one) are centred together.
        const QString caption = index.data(CellGridModel::CheckTextRole).toString();
        const int gap = caption.isEmpty() ? 0 : 4;
        const int textWidth = caption.isEmpty() ? 0 : opt.fontMetrics.horizontalAdvance(caption);
        // For a 100-pixel cell, a 13-pixel indicator, a 4-pixel gap and 40 pixels of text, left is
        // x + (100 − 13 − 4 − 40) / 2 = x + 21 and the text starts at x + 38.
        const int left = cell.x() + (cell.width() - w - gap - textWidth) / 2;
        check.rect = QRect(left, cell.y() + (cell.height() - h) / 2, w, h);
        if (!caption.isEmpty()) {
            painter->save();
            painter->setPen(opt.palette.color(QPalette::Text));
            painter->drawText(QRect(left + w + gap, cell.y(), textWidth + 1, cell.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, caption);
            painter->restore();
        }
        // The indicator's state comes only from CheckStateRole, whatever the copied options held;
        // a cell that is not user-checkable, that is not writable, is drawn disabled.
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            check.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        return;
    }
    // With no pixmap from either the cell or the picture source only the background is left.
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (picture.isNull())
        return;
    // Pictures keep a one-pixel margin, are scaled down with their aspect ratio only when larger
    // than that room, never enlarged, and are centred; deviceIndependentSize keeps high-resolution
    // pixmaps at their logical size.
    const QRect room = cell.adjusted(1, 1, -1, -1);
    QSize size = picture.deviceIndependentSize().toSize();
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room.size(), Qt::KeepAspectRatio);
    const QRect target(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2,
                       size.width(), size.height());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, picture);
    painter->restore();
}

bool CellGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Only writable check box cells are user-checkable, per the model's flags; every other cell
    // takes the base behaviour.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        // A press toggles only with the left button, no modifier and the pointer inside the cell.
        toggle = e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier
            && option.rect.contains(e->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
        // The press toggled already; the release and the second click of a double click do nothing more.
        return option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    if (!toggle)
        return false;
    // The new state is the opposite of the stored one; the result of setData, which refuses an
    // unwritable cell, tells the view whether the event was handled.
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool CellGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // A letter pressed with Alt or the system key is a command (a box's button, Alt+Y the key of はい, pressed
        // when no box is up), never text: an open cell editor types nothing of it (the text controls would take it;
        // Ctrl with a letter they refuse themselves).
        const auto* e = static_cast<const QKeyEvent*>(event);
        // The text must be non-empty and printable, so Alt with an arrow or function key, which
        // carries no text, still reaches the editor.
        if ((e->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) && !e->text().isEmpty() && e->text().at(0).isPrint())
            return true;
    }
    // Keys other than Enter and Return, and every other event, fall through to the base filter,
    // which handles Tab, Escape and loss of focus for the editor.
    auto* box = qobject_cast<MultiLineTextBox*>(object);
    if (box && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (e->modifiers() & Qt::ShiftModifier) {
                box->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            // Enter ends the edit of a multi-line cell; Shift+Enter breaks the line.
            emit commitData(box);
            // commitData comes first so that the text reaches the model before closeEditor removes
            // the editor; NoHint leaves the current cell where it is.
            emit closeEditor(box, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

/*
 * One attribute row of the attribute editor: a caption, a marker showing whether the item is
 * exported to XML, and a value editor, which is a multi-line text box for text and date items or
 * an editable combo box. Geometry is kept in twips and converted to pixels. SetProperty binds a
 * property and fills the editor with m_loading set, so the change handlers do not write back.
 * Later user edits flow through textChanged, comboTextChanged and comboChosen into the item's
 * value and out as signals. The event filter on both editors tracks focus entry and exit, records
 * history, refuses impossible dates and blocks keys and clicks on locked or non-typing combos.
 */
#include "attributes/PropertyCtl.h"

#include "attributes/AttributeEditorRules.h"
#include "attributes/GridPictures.h"
#include "attributes/MultiLineTextBox.h"
#include "common/DateRule.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/LoneSurrogates.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"
#include "common/StringFunctions.h"
#include "common/Twips.h"
#include "ui/FormHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

using namespace AttributeEditor;

namespace {

// Sets the Base (background) colour of an editor; SetErrBackColar uses it to mark an item in
// error.
void setBase(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

} // namespace

PropertyCtl::PropertyCtl(QWidget* parent)
    : QWidget(parent)
{
    ocxCaption = new QLabel(this);
    ocxCaption->setObjectName(QStringLiteral("ocxCaption"));
    ocxCaption->setTextFormat(Qt::PlainText);
    ocxCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QSize marker(twips::toPixels(kMarkerSize), twips::toPixels(kMarkerSize));
    ocxExportXML = new QLabel(this);
    ocxExportXML->setObjectName(QStringLiteral("ocxExportXML"));
    ocxExportXML->setPixmap(LoadGridPicture(GridPicture::ExportXML, marker));
    ocxExportXML->setToolTip(kExportXmlTip);
    ocxExportXML->setGeometry(QRect(QPoint(0, 0), marker));
    ocxIconDefault = new QLabel(this);
    ocxIconDefault->setObjectName(QStringLiteral("ocxIconDefault"));
    ocxIconDefault->setPixmap(LoadGridPicture(GridPicture::IconDefault, marker));
    ocxIconDefault->setGeometry(QRect(QPoint(0, 0), marker));

    ocxValueText = new MultiLineTextBox(this);
    ocxValueText->setObjectName(QStringLiteral("ocxValueText"));
    ocxValueText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ocxValueText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ocxValueText->setLineWrapMode(QPlainTextEdit::NoWrap);
    ocxValueText->document()->setDocumentMargin(1);
    ocxValueText->hide();
    // Both the box and its viewport are filtered, so focus, key and double-click events reach
    // eventFilter wherever they land.
    ocxValueText->installEventFilter(this);
    ocxValueText->viewport()->installEventFilter(this);
    connect(ocxValueText, &MultiLineTextBox::Change, this, &PropertyCtl::textChanged);

    ocxValueComboBox = new QComboBox(this);
    ocxValueComboBox->setObjectName(QStringLiteral("ocxValueComboBox"));
    ocxValueComboBox->setEditable(true);
    // Typed text stays in the edit field and never becomes a new list entry.
    ocxValueComboBox->setInsertPolicy(QComboBox::NoInsert);
    ocxValueComboBox->hide();
    ocxValueComboBox->installEventFilter(this);
    // Keystrokes and focus go to the line edit, so it is filtered as well as the combo.
    ocxValueComboBox->lineEdit()->installEventFilter(this);
    connect(ocxValueComboBox, &QComboBox::activated, this, &PropertyCtl::comboChosen);
    connect(ocxValueComboBox, &QComboBox::editTextChanged, this, &PropertyCtl::comboTextChanged);

    // Starts at the height of a value with no line breaks.
    m_textHeight = TextBoxHeight(0);
    arrange();
}

QFont PropertyCtl::PC_LblFont() const
{
    return ocxCaption->font();
}

void PropertyCtl::setPC_LblFont(const QFont& font)
{
    ocxCaption->setFont(font);
}

QFont PropertyCtl::PC_TxtBFont() const
{
    return ocxValueText->font();
}

void PropertyCtl::setPC_TxtBFont(const QFont& font)
{
    ocxValueText->setFont(font);
}

QFont PropertyCtl::PC_CmbBFont() const
{
    return ocxValueComboBox->font();
}

void PropertyCtl::setPC_CmbBFont(const QFont& font)
{
    ocxValueComboBox->setFont(font);
}

void PropertyCtl::setWrappable(bool wrappable)
{
    m_wrappable = wrappable;
    arrange();
}

int PropertyCtl::valueTop() const
{
    // The wrappable layout puts the value below the caption instead of beside it.
    return m_wrappable ? kWrappedValueTop : 0;
}

int PropertyCtl::valueLeft() const
{
    return m_wrappable ? kWrappedValueLeft : kValueLeft;
}

int PropertyCtl::HeightTwips() const
{
    // Grows with m_textHeight as a multi-line value gains lines.
    return valueTop() + m_textHeight;
}

int PropertyCtl::WidthTwips() const
{
    return valueLeft() + kValueWidth + kEditorRightMargin;
}

void PropertyCtl::arrange()
{
    // A wrapped caption spans the value width; otherwise it fits left of the value with a 50-twip
    // gap.
    const int captionWidth = m_wrappable ? kValueWidth : kValueLeft - kCaptionLeft - 50;
    ocxCaption->setGeometry(twips::toPixels(QRect(kCaptionLeft, kCaptionTop, captionWidth, kTextHeight - kCaptionTop)));
    ocxValueText->setGeometry(twips::toPixels(QRect(valueLeft(), valueTop(), kValueWidth, m_textHeight)));
    ocxValueComboBox->setGeometry(twips::toPixels(QRect(valueLeft(), valueTop(), kValueWidth, kTextHeight)));
    // A fixed size, so the containing layout follows HeightTwips and WidthTwips.
    setFixedSize(twips::toPixels(QSize(WidthTwips(), HeightTwips())));
}

void PropertyCtl::setTextBoxHeight(int heightTwips)
{
    m_textHeight = heightTwips;
    arrange();
}

QWidget* PropertyCtl::valueControl() const
{
    if (!m_item)
        return nullptr;
    switch (EditorKindOf(m_item->PropertyType())) {
    case EditorKind::Text:
    case EditorKind::Date:
        return ocxValueText;
    case EditorKind::Combo:
        return ocxValueComboBox;
    case EditorKind::None:
        break;
    }
    return nullptr;
}

QString PropertyCtl::TextValue() const
{
    return ocxValueText->Text();
}

QString PropertyCtl::CmbValue() const
{
    return ocxValueComboBox->currentText();
}

int PropertyCtl::SelectKind() const
{
    // The current index counts only while its text still equals the typed text; otherwise the
    // typed text is searched for exactly and case-sensitively, giving -1 when it matches no
    // choice.
    const int chosen = ocxValueComboBox->currentIndex();
    if (chosen >= 0 && ocxValueComboBox->itemText(chosen) == ocxValueComboBox->currentText())
        return chosen;
    return ocxValueComboBox->findText(ocxValueComboBox->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void PropertyCtl::setValueEnabled(bool enabled)
{
    ocxValueText->setEnabled(enabled);
    ocxValueComboBox->setEnabled(enabled);
}

void PropertyCtl::Refresh()
{
    // Binds the same item again, so every widget re-reads the item's current values.
    SetProperty(m_item);
}

void PropertyCtl::SetProperty(const PropertyPtr& item)
{
    m_item = item;
    // A null item is stored, but the widgets keep showing what they had.
    if (!item)
        return;
    // Stops textChanged and comboTextChanged from writing the loaded value back or emitting
    // signals while the editor is being filled.
    m_loading = true;
    ocxExportXML->setVisible(item->ExportXML());
    ocxIconDefault->setVisible(!item->ExportXML());
    ocxCaption->setText(item->Caption());
    ocxCaption->setToolTip(item->Description());
    QPalette captionPalette = ocxCaption->palette();
    captionPalette.setColor(QPalette::WindowText, item->Essential() ? QColor(255, 0, 0)
                                                                    : palette().color(QPalette::WindowText));
    ocxCaption->setPalette(captionPalette);
    ocxValueText->hide();
    ocxValueComboBox->hide();

    const QFont font = ScreenFont();
    const QString value = ValueText(*item);
    switch (EditorKindOf(item->PropertyType())) {
    case EditorKind::Text: {
        ocxValueText->setMaxLength(TextLimit(*item));
        ocxValueText->setText(value);
        // The height follows the number of line breaks (CountCR) in the loaded value.
        const int height = TextBoxHeight(CountCR(value));
        if (height != m_textHeight)
            setTextBoxHeight(height);
        {
            // The ordering side ("11") edits what the template locks.
            const bool locked = item->Locked() && m_actionMode != QLatin1String("11");
            ocxValueText->setReadOnly(locked);
            ocxValueText->setEnabled(!locked);
        }
        ocxValueText->show();
        ocxValueText->setFont(font);
        break;
    }
    case EditorKind::Combo:
        ocxValueComboBox->clear();
        ocxValueComboBox->addItems(ComboChoices(item->SelectItems()));
        // Clears the index before setting the edit text, so a stored value that is not among the
        // choices still shows.
        ocxValueComboBox->setCurrentIndex(-1);
        ocxValueComboBox->setEditText(value);
        m_comboLocked = item->Locked();
        // The customer edition takes typing only in the shooting-place combos; the others are chosen from.
        m_comboTyping = !customerEdition() || kTypedCustomerCaptions.contains(item->Caption());
        ocxValueComboBox->lineEdit()->setReadOnly(m_comboLocked || !m_comboTyping);
        ocxValueComboBox->show();
        ocxValueComboBox->setFont(font);
        ocxValueComboBox->lineEdit()->setCursorPosition(0);
        m_savedChoice = value;
        break;
    case EditorKind::Date:
        ocxValueText->setMaxLength(TextLimit(*item));
        ocxValueText->setText(value);
        ocxValueText->show();
        break;
    case EditorKind::None:
        break;
    }
    // Reset on every load; only the customer rule for 伝送状態 sets it again.
    m_blankFlg = false;
    if (customerEdition())
        applyCustomerItemRules();
    // Becomes the baseline that textChanged restores when a Return would make the text too long.
    m_lastText = ocxValueText->Text();
    ocxCaption->setFont(font);
    m_loading = false;
}

void PropertyCtl::applyCustomerItemRules()
{
    const QString& key = m_item->key();
    // Action mode "12" gets the restrictions below.
    const bool contractor = m_actionMode == QLatin1String("12");
    auto red = [](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        p.setColor(QPalette::Text, QColor(255, 0, 0));
        w->setPalette(p);
    };
    // 中間検査 is shown in red and enabled even when the lock above disabled it.
    if (key == QStringLiteral("中間検査")) {
        red(ocxValueText);
        ocxValueText->setEnabled(true);
    } else if (contractor && (key == QStringLiteral("検査年月日") || key == QStringLiteral("検査者"))) {
        ocxValueText->setReadOnly(true);
        ocxValueText->setEnabled(false);
    } else if (key == QStringLiteral("伝送状態")) {
        m_blankFlg = true;
    } else if (key == QStringLiteral("工種")) {
        // The item's own choices are replaced by the names in the global customer combo list; the
        // stored value stays in the edit text even when it matches no name.
        const QString value = ValueText(*m_item);
        ocxValueComboBox->clear();
        for (const CustomerComboEntry& e : Glob().CustomerComboList)
            ocxValueComboBox->addItem(e.Name);
        ocxValueComboBox->setCurrentIndex(ocxValueComboBox->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ocxValueComboBox->setEditText(value);
    } else if (key == QStringLiteral("検査結果")) {
        // In mode "12" the result combo is locked: its line edit is read-only, and eventFilter
        // blocks the keys and clicks that choose.
        if (contractor) {
            m_comboLocked = true;
            ocxValueComboBox->lineEdit()->setReadOnly(true);
        }
        const QString value = ValueText(*m_item);
        ocxValueComboBox->setCurrentIndex(ocxValueComboBox->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (key == QStringLiteral("伝送処理")) {
        red(ocxCaption);
    }
}

void PropertyCtl::SetCmbContent(const QStringList& contents, bool loading)
{
    const QString value = m_item ? ValueText(*m_item) : QString();
    // clear() and addItems() can fire editTextChanged, so m_loading is held true to keep an empty
    // text out of the item; the previous state is restored afterwards.
    const bool wasLoading = std::exchange(m_loading, true);
    ocxValueComboBox->clear();
    ocxValueComboBox->addItems(contents);
    m_loading = wasLoading;
    // While loading, or with no item, the stored value stays shown; otherwise the first new entry
    // becomes the value and is written to the item, and an empty list gives an empty value.
    if (loading || !m_item) {
        ocxValueComboBox->setCurrentIndex(ocxValueComboBox->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ocxValueComboBox->setEditText(value);
        return;
    }
    setComboValue(contents.value(0));
}

void PropertyCtl::setComboValue(const QString& text)
{
    // Sets the combo without firing the handlers, then writes the item once, explicitly.
    const bool loading = std::exchange(m_loading, true);
    const int index = ocxValueComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ocxValueComboBox->setCurrentIndex(index);
    ocxValueComboBox->setEditText(text);
    m_loading = loading;
    if (m_item)
        m_item->setValue(text);
}

void PropertyCtl::SetErrBackColar(const PropertyPtr& item)
{
    m_item = item;
    if (!item)
        return;
    // Marks the item in error by painting the editor's background with kActiveRgb; nothing in this
    // class resets it.
    const QColor active{QRgb(kActiveRgb)};
    switch (EditorKindOf(item->PropertyType())) {
    case EditorKind::Text:
    case EditorKind::Date:
        setBase(ocxValueText, active);
        break;
    case EditorKind::Combo:
        setBase(ocxValueComboBox, active);
        setBase(ocxValueComboBox->lineEdit(), active);
        break;
    case EditorKind::None:
        break;
    }
}

void PropertyCtl::Settext(const QString& text)
{
    ocxValueText->setText(text);
}

bool PropertyCtl::autoComplete() const
{
    // Auto-complete is on only when the setting is exactly "1".
    return Glob().SystemSettings[Setting::AutoComplete] == QLatin1String("1");
}

void PropertyCtl::hideHistory()
{
    if (m_listBox)
        m_listBox->hide();
}

void PropertyCtl::recordHistory()
{
    const QString text = TextValue().trimmed();
    // Nothing is recorded while the history list is open, for blank text, when nothing was typed
    // since focus came, or for text holding a carriage return.
    if ((m_listBox && m_listBox->isVisible()) || text.isEmpty() || !m_changed || text.contains(QLatin1Char('\r')))
        return;
    if (const auto& history = Glob().InputHistory)
        history->Record(text);
}

void PropertyCtl::textChanged()
{
    if (m_loading || !m_item)
        return;
    QString text = ocxValueText->Text();
    const bool multiLine = DataTypeCode(m_item->DataType()) == QLatin1String("3");
    if (!multiLine && (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))) {
        // A single-line item takes no line break, typed or pasted.
        const int caret = ocxValueText->textCursor().position();
        // Line breaks before the caret are subtracted from its position. Example: plain text
        // "ab\ncd" with the caret at 4 gives before = 1, so the caret goes to 3, between c and d
        // of "abcd".
        const int before = int(ocxValueText->toPlainText().left(caret).count(QLatin1Char('\n')));
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        m_loading = true;
        ocxValueText->setText(text);
        QTextCursor cursor = ocxValueText->textCursor();
        cursor.setPosition(std::min(caret - before, int(text.size())));
        ocxValueText->setTextCursor(cursor);
        m_loading = false;
        // A change caused only by the Return key's break ends here, once the break is stripped:
        // the item is not written and no signal is sent.
        if (m_enterFlag) {
            m_enterFlag = false;
            m_lastText = text;
            return;
        }
    }
    if (m_enterFlag && multiLine) {
        m_enterFlag = false;
        // The Return's break is refused by putting back the text from before the key when the
        // result is longer than the item's length.
        if (text.size() > m_item->length()) {
            // The break would make the text longer than the item allows.
            m_loading = true;
            ocxValueText->setText(m_lastText);
            m_loading = false;
            return;
        }
    }
    m_enterFlag = false;
    if (HasLoneSurrogate(text)) {
        // Half of a surrogate pair alone (pasted) is no character: it is taken as U+FFFD and named.
        LoneSurrogates halves;
        text = halves.take(m_item->Caption(), text);
        m_loading = true;
        ocxValueText->setText(text);
        m_loading = false;
        MsgBox(halves.text(), MB::OKOnly | MB::Exclamation);
    }
    if (multiLine) {
        const int height = TextBoxHeight(CountCR(text));
        // NewLine is emitted only when the height really changes, so the parent lays the rows out
        // again only then.
        if (height != m_textHeight) {
            setTextBoxHeight(height);
            emit NewLine();
        }
    }
    m_item->setValue(text);
    m_changed = true;
    // A multi-line text holding a line break gets no auto-complete suggestions.
    if (autoComplete() && !(multiLine && text.contains(QLatin1Char('\r'))))
        emit ReInputDsp(text);
    m_lastText = text;
}

void PropertyCtl::comboTextChanged()
{
    // A combo that takes no typing writes nothing here; its value comes only through comboChosen.
    if (m_loading || !m_item || !m_comboTyping)
        return;
    QString text = ocxValueComboBox->currentText();
    if (HasLoneSurrogate(text)) {
        // As in the text box: half of a surrogate pair alone is taken as U+FFFD and named.
        LoneSurrogates halves;
        text = halves.take(m_item->Caption(), text);
        const bool loading = std::exchange(m_loading, true);
        ocxValueComboBox->setEditText(text);
        m_loading = loading;
        MsgBox(halves.text(), MB::OKOnly | MB::Exclamation);
    }
    m_item->setValue(text);
    if (autoComplete())
        emit ReInputDsp(text);
}

void PropertyCtl::comboChosen()
{
    // The value chosen shows from its start, as a value loaded does.
    ocxValueComboBox->lineEdit()->setCursorPosition(0);
    if (m_loading || !m_item)
        return;
    m_item->setValue(ocxValueComboBox->currentText());
    // Only the customer edition announces a chosen value.
    if (customerEdition())
        emit HalCmbChange();
}

void PropertyCtl::finishTyping()
{
    const QWidget* focus = QApplication::focusWidget();
    // A pending input-method composition is committed only when focus is inside this control, so
    // the composed text reaches textChanged before the history record and the date check.
    if (focus && isAncestorOf(focus))
        QGuiApplication::inputMethod()->commit();
    recordHistory();
    refuseImpossibleDate();
}

void PropertyCtl::refuseImpossibleDate()
{
    // Acts only on date items whose text NamesNoDay reports.
    if (!m_item || EditorKindOf(m_item->PropertyType()) != EditorKind::Date || !NamesNoDay(TextValue()))
        return;
    // The value the field had when the user came: the check and the export never meet a day that does not exist.
    const bool loading = std::exchange(m_loading, true);
    // m_textOnEntry was saved at FocusIn, so the field goes back to its value from before this
    // visit.
    ocxValueText->setText(m_textOnEntry);
    m_loading = loading;
    m_item->setValue(m_textOnEntry);
    m_lastText = m_textOnEntry;
    MsgBox(kNoSuchDateText, MB::OKOnly | MB::Exclamation);
}

bool PropertyCtl::eventFilter(QObject* watched, QEvent* event)
{
    const bool onText = watched == ocxValueText || watched == ocxValueText->viewport();
    const bool onCombo = watched == ocxValueComboBox || watched == ocxValueComboBox->lineEdit();
    if (!onText && !onCombo)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        hideHistory();
        // Resetting here means recordHistory records only text changed during this focus.
        m_changed = false;
        if (watched == ocxValueText)
            m_textOnEntry = TextValue();
        emit GotFocus();
        break;
    case QEvent::FocusOut:
        if (watched == ocxValueText) {
            recordHistory();
            refuseImpossibleDate();
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (onText && autoComplete())
            emit ReInputDsp(TextValue());
        break;
    case QEvent::KeyPress: {
        const auto* e = static_cast<QKeyEvent*>(event);
        if (onCombo) {
            // A locked combo keeps its value: its list does not open and the keys do not choose.
            const bool chooses = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp
                || e->key() == Qt::Key_PageDown || e->key() == Qt::Key_F4 || e->key() == Qt::Key_Home
                || e->key() == Qt::Key_End;
            // Swallowing these keys keeps the list closed and the value unchanged.
            if (m_comboLocked && chooses)
                return true;
            // A key that would type into a combo that takes no typing is refused (the list says why when it must).
            const QString typed = e->text();
            // Printable text without Ctrl counts as typing, so Ctrl shortcuts such as copy still
            // pass.
            const bool types = !typed.isEmpty() && typed.at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier);
            if (types && !m_comboTyping && !m_comboLocked && ocxValueComboBox->isEnabled()) {
                emit TypingRefused();
                return true;
            }
            return false;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            hideHistory();
            recordHistory();
            // The flag speaks for the break this key types; a key that types nothing (a full box) leaves none.
            m_enterFlag = true;
            // The flag is cleared on the next event-loop turn, after the change this key causes
            // would have arrived, so a Return that typed nothing does not leave the flag set for a
            // later edit.
            QTimer::singleShot(0, this, [this] { m_enterFlag = false; });
            return false;
        }
        if (e->key() == Qt::Key_Escape) {
            hideHistory();
            return false;
        }
        // With the history list open, Down moves into it at its first row and Up at its last; the
        // key is used up.
        if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && m_listBox && m_listBox->isVisible()
            && m_listBox->count() > 0) {
            m_listBox->setFocus();
            m_listBox->setCurrentRow(e->key() == Qt::Key_Down ? 0 : m_listBox->count() - 1);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // Only presses and wheel turns on the combo itself are swallowed when it is locked, so its
        // list does not open and the wheel does not change the choice.
        if (onCombo && watched == ocxValueComboBox && m_comboLocked)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Stacks one PropertyCtl editor per visible attribute of a list in a column whose positions are
 * held in twips. Editor 0 is a hidden model that is never removed; each new editor copies its font
 * and wrap setting, and setPropertyList deletes every other editor before building the new ones.
 * placeFrom sets each top from the one above and measure resizes the widget to the last editor.
 * When the action mode starts with "1", the work type, work content, interim inspection,
 * inspection result and send state editors are tied together through HalCmbChange, and compose
 * refills the title editor after each change.
 */
#include "attributes/PropertyListCtl.h"

#include "common/AppState.h"
#include "common/MessageSeam.h"

#include "attributes/AttributeEditorRules.h"
#include "attributes/PropertyCtl.h"
#include "common/Twips.h"

#include <QLabel>

using namespace AttributeEditor;

namespace {

// `base` in the families of `font`: the template's fonts take only the name of a font given them.
QFont withFamilies(QFont base, const QFont& font)
{
    // Only the families are replaced; the size, weight and style stay those of `base`.
    base.setFamilies(font.families());
    return base;
}

} // namespace

PropertyListCtl::PropertyListCtl(QWidget* parent)
    : QWidget(parent)
{
    ocxSendState = new QLabel(this);
    ocxSendState->setObjectName(QStringLiteral("ocxSendState"));
    ocxSendState->setText(QStringLiteral("送信中"));
    ocxSendState->setAlignment(Qt::AlignCenter);
    ocxSendState->resize(twips::toPixels(QSize(kSendStateWidth, kSendStateHeight)));
    // The label stays hidden until HalSendState places it beside the editor above the send state
    // editor.
    ocxSendState->hide();
    auto* model = new PropertyCtl(this);
    model->setObjectName(QStringLiteral("ocxPropertyCtl0"));
    model->hide();
    // m_editors and m_tops are parallel lists of equal length; index 0 is the model with top 0,
    // which also gives measure an editor to size from.
    m_editors << model;
    m_tops << 0;
    measure();
}

QFont PropertyListCtl::PLC_CmbProperty() const
{
    return m_editors[0]->PC_CmbBFont();
}

void PropertyListCtl::setPLC_CmbProperty(const QFont& font)
{
    // Only the model editor is changed here; editors built later take the model's font.
    m_editors[0]->setPC_CmbBFont(withFamilies(m_editors[0]->PC_CmbBFont(), font));
}

QFont PropertyListCtl::PLC_LblProperty() const
{
    return m_editors[0]->PC_LblFont();
}

void PropertyListCtl::setPLC_LblProperty(const QFont& font)
{
    m_editors[0]->setPC_LblFont(withFamilies(m_editors[0]->PC_LblFont(), font));
}

QFont PropertyListCtl::PLC_TxtProperty() const
{
    return m_editors[0]->PC_TxtBFont();
}

void PropertyListCtl::setPLC_TxtProperty(const QFont& font)
{
    m_editors[0]->setPC_TxtBFont(withFamilies(m_editors[0]->PC_TxtBFont(), font));
}

void PropertyListCtl::setCurrentListBox(QListWidget* list)
{
    m_listBox = list;
    // The list box is kept so that editors built later by setPropertyList get it as well.
    for (PropertyCtl* e : m_editors)
        e->setCurrentListBox(list);
}

PropertyCtl* PropertyListCtl::editor(int index) const
{
    // An index out of range gives null, which compose, HalSendState and SetData test for.
    return index >= 0 && index < m_editors.size() ? m_editors[index] : nullptr;
}

int PropertyListCtl::indexOf(const PropertyCtl* editor) const
{
    return int(m_editors.indexOf(const_cast<PropertyCtl*>(editor)));
}

int PropertyListCtl::topTwips(int index) const
{
    return index >= 0 && index < m_tops.size() ? m_tops[index] : 0;
}

void PropertyListCtl::commitEditing()
{
    if (m_current)
        m_current->finishTyping();
}

void PropertyListCtl::setPropertyList(const PropertyListPtr& list, const QString& activeAttr)
{
    m_activeAttr = activeAttr;
    m_list = list;
    // Cleared before the editors are deleted, since it may point at one of them.
    m_current = nullptr;
    ocxSendState->hide();
    ocxSendState->clear();
    while (m_editors.size() > 1) {
        delete m_editors.takeLast();
        m_tops.removeLast();
    }
    // Measured with the model alone, so the widget shrinks even when `list` is null.
    measure();
    if (!list)
        return;
    for (const PropertyPtr& item : *list) {
        if (!item->Visible() || item->Caption() == kFileNameCaption)
            continue;
        auto* e = new PropertyCtl(this);
        // Names follow the index, so the first editor built is "ocxPropertyCtl1".
        e->setObjectName(QStringLiteral("ocxPropertyCtl%1").arg(m_editors.size()));
        e->setFont(m_editors[0]->font());
        e->setWrappable(m_editors[0]->Wrappable());
        m_editors << e;
        m_tops << 0;
        e->setActionMode(m_actionMode);
        e->SetProperty(item);
        if (item->key() == activeAttr)
            e->SetErrBackColar(item);
        // A blank editor is hidden, yet placeFrom still adds its height below it, since its
        // attribute is visible.
        e->setVisible(!e->BlankFlg() && item->Visible());
        e->setCurrentListBox(m_listBox);
        connect(e, &PropertyCtl::GotFocus, this, [this, e] {
            // m_current is what commitEditing finishes typing in.
            m_current = e;
            emit ChangeCurrentProperty(e->getProperty());
        });
        connect(e, &PropertyCtl::NewLine, this, [this, e] {
            // A wrapped line changes this editor's height, so the tops from this editor down are
            // worked out again and the widget resized.
            placeFrom(indexOf(e));
            measure();
        });
        connect(e, &PropertyCtl::ReInputDsp, this,
                [this, e](const QString& value) { emit ReInputDsp(indexOf(e), value); });
        placeFrom(int(m_editors.size()) - 1);
        measure();
    }
    // Runs after all editors exist, because it finds editors by key and uses the one after the
    // work type.
    connectCustomerEditors();
    // While hidden, the active attribute is kept and focused by showEvent instead.
    if (isVisible())
        focusActive();
}

void PropertyListCtl::connectCustomerEditors()
{
    // 0 means not found, since index 0 is the model.
    m_workTypeEditor = m_interimEditor = m_resultEditor = 0;
    if (!m_actionMode.startsWith(QLatin1Char('1')))
        return;
    for (int i = 1; i < m_editors.size(); ++i) {
        const QString key = m_editors[i]->getProperty()->key();
        if (key == QStringLiteral("工種"))
            m_workTypeEditor = i;
        else if (key == QStringLiteral("中間検査"))
            m_interimEditor = i;
        else if (key == QStringLiteral("検査結果"))
            m_resultEditor = i;
        // The signals are connected only for "1" modes; each rebuild makes new editors, so no
        // editor is connected twice.
        connect(m_editors[i], &PropertyCtl::HalCmbChange, this, [this, i] { HalCmbChange(i); });
        connect(m_editors[i], &PropertyCtl::TypingRefused, this, [this, i] { typingRefused(i); });
        if (key == QStringLiteral("伝送状態"))
            HalSendState(i, m_editors[i]->getProperty()->text());
    }
    // The work contents of the chosen work type.
    if (PropertyCtl* content = editor(m_workTypeEditor + 1); m_workTypeEditor > 0 && content) {
        const QString type = m_editors[m_workTypeEditor]->CmbValue();
        QStringList contents;
        for (const CustomerComboEntry& e : Glob().CustomerComboList)
            if (e.Name == type)
                for (const CustomerComboItem& item : e.items)
                    contents << item.Name;
        content->SetCmbContent(contents, true);
    }
    // A passed inspection on the contractor side: only the title editor stays open.
    if (m_actionMode == QLatin1String("12") && m_resultEditor > 0
        && m_editors[m_resultEditor]->CmbValue() == QStringLiteral("○：合格")) {
        // HalFormLock goes out before the editors other than index 2 are disabled.
        emit HalFormLock();
        for (int i = 1; i < m_editors.size(); ++i)
            if (i != 2)
                m_editors[i]->setValueEnabled(false);
    }
}

void PropertyListCtl::HalSendState(int index, const QString& text)
{
    // The label stands beside the editor above the state's own (hidden) editor.
    const PropertyCtl* above = editor(index - 1);
    if (!above)
        return;
    // Example: an editor above at x 0 that is 3000 twips wide with top 1200 puts the label at
    // (3000, 1240) twips.
    const int left = twips::fromPixels(above->x()) + above->WidthTwips();
    ocxSendState->move(twips::toPixels(QPoint(left, m_tops[index - 1] + 40)));
    ocxSendState->setText(text);
    ocxSendState->show();
    ocxSendState->raise();
}

bool PropertyListCtl::sent() const
{
    // Sent only in mode "12" with the label shown and a text that is neither empty nor "未送信";
    // "再送信" counts as sent.
    if (m_actionMode != QLatin1String("12") || !ocxSendState->isVisibleTo(this))
        return false;
    const QString text = ocxSendState->text();
    return !text.isEmpty() && text != QStringLiteral("未送信");
}

void PropertyListCtl::typingRefused(int index)
{
    // The work type and the work content are chosen from their lists; once sent they are not changed at all.
    if (m_workTypeEditor > 0 && (index == m_workTypeEditor || index == m_workTypeEditor + 1) && sent())
        MsgBox(kSentRefusal, MB::OKOnly | MB::Exclamation);
}

void PropertyListCtl::HalCmbChange(int index)
{
    PropertyCtl* changed = editor(index);
    if (!changed)
        return;
    // value(2) in setResult gives an empty choice when the result offers fewer than three items.
    const QStringList resultItems =
        m_resultEditor > 0 ? m_editors[m_resultEditor]->getProperty()->SelectItems().split(QLatin1Char(';')) : QStringList();
    auto workContents = [](const QString& type) {
        QList<CustomerComboItem> items;
        for (const CustomerComboEntry& e : Glob().CustomerComboList)
            if (e.Name == type)
                items = e.items;
        return items;
    };
    auto setResult = [&](const QString& check) {
        // SetCmdResult: no choice with a mark, else the third.
        if (PropertyCtl* result = editor(m_resultEditor); m_resultEditor > 0 && result)
            result->setComboValue(check.isEmpty() ? resultItems.value(2) : QString());
    };
    if (m_workTypeEditor > 0 && (index == m_workTypeEditor || index == m_workTypeEditor + 1)) {
        if (sent()) {
            // After sending, a choice other than the remembered one is refused and put back.
            if (changed->CmbValue() != changed->savedChoice()) {
                MsgBox(kSentRefusal, MB::OKOnly | MB::Exclamation);
                changed->setComboValue(changed->savedChoice());
            }
        } else if (index == m_workTypeEditor) {
            // The new choice becomes what a later refusal after sending puts back.
            changed->rememberChoice();
            QStringList names;
            for (const CustomerComboItem& item : workContents(changed->CmbValue()))
                names << item.Name;
            if (PropertyCtl* content = editor(index + 1)) {
                // Choosing a work type refills the content list from that type's items and
                // remembers the content's new choice.
                content->SetCmbContent(names);
                content->rememberChoice();
            }
        } else {
            changed->rememberChoice();
            QString check;
            // The chosen content's Check (the last item of that name) goes to the interim editor
            // and decides the result: an empty Check selects the result's third item, any other
            // clears it.
            for (const CustomerComboItem& item : workContents(m_editors[m_workTypeEditor]->CmbValue()))
                if (item.Name == changed->CmbValue())
                    check = item.Check;
            if (PropertyCtl* interim = editor(m_interimEditor); m_interimEditor > 0 && interim)
                interim->Settext(check);
            setResult(check);
        }
    } else if (m_resultEditor > 0 && index == m_resultEditor) {
        const QString interim = m_interimEditor > 0 ? m_editors[m_interimEditor]->TextValue() : QString();
        QString state;
        // With an interim text, "○：合格" gives "未送信", "×：再検査" gives "再送信" and any other result
        // nothing; without one the result is reset to its third item and the state is empty.
        if (!interim.isEmpty()) {
            const QString result = changed->CmbValue();
            state = result == QStringLiteral("○：合格") ? QStringLiteral("未送信")
                : result == QStringLiteral("×：再検査") ? QStringLiteral("再送信")
                                                       : QString();
        } else {
            setResult(QString());
        }
        // The state goes both into the editor after the result and into the label that sent()
        // reads.
        if (PropertyCtl* after = editor(m_resultEditor + 1))
            after->Settext(state);
        ocxSendState->setText(state);
    }
    // compose runs after every combo change here, refused ones included.
    compose();
}

void PropertyListCtl::compose()
{
    // The title is composed of the fifth and the ninth editor of the column; the ordering side keeps a title that
    // is there.
    PropertyCtl* title = editor(1);
    PropertyCtl* place = editor(5);
    PropertyCtl* position = editor(9);
    if (!title || !place || !position)
        return;
    // In mode "11" a title that already has text is left as it is.
    if (m_actionMode == QLatin1String("11") && !title->TextValue().isEmpty())
        return;
    // Example: place "B2" and position "East" give the title "B2-East".
    title->Settext(place->TextValue() + QLatin1Char('-') + position->CmbValue());
}

void PropertyListCtl::placeFrom(int index)
{
    // Editor 0's top stays 0; a model with no attribute adds no height, so editor 1 sits at 0 and,
    // when 300 twips high, puts editor 2 at 300.
    for (int i = std::max(index, 1); i < m_editors.size(); ++i) {
        const PropertyCtl* before = m_editors[i - 1];
        const PropertyPtr item = before->getProperty();
        m_tops[i] = item && item->Visible() ? m_tops[i - 1] + before->HeightTwips() : m_tops[i - 1];
        m_editors[i]->move(twips::toPixels(QPoint(0, m_tops[i])));
    }
}

void PropertyListCtl::measure()
{
    const int last = int(m_editors.size()) - 1;
    // The height runs to the bottom of the last editor; the width adds the send state width in "1"
    // modes and the right margin in the others.
    const int height = m_tops[last] + m_editors[last]->HeightTwips();
    const int width = m_editors[0]->WidthTwips()
        + (m_actionMode.startsWith(QLatin1Char('1')) ? kSendStateWidth : kListRightMargin);
    m_heightTwips = height;
    m_widthTwips = width;
    resize(twips::toPixels(QSize(width, height)));
    emit RESIZE();
}

void PropertyListCtl::getLTValue(int index, int& left, int& top) const
{
    // An index out of range leaves `left` and `top` as the caller set them.
    if (index < 0 || index >= m_editors.size())
        return;
    left = twips::fromPixels(m_editors[index]->x());
    // The top given is the editor's bottom edge, not its top.
    top = m_tops[index] + m_editors[index]->HeightTwips();
}

void PropertyListCtl::SetData(int index, const QString& value)
{
    PropertyCtl* e = editor(index);
    // The model at index 0 is never written.
    if (!e || index == 0)
        return;
    e->Settext(value);
    if (QWidget* control = e->valueControl())
        control->setFocus();
}

void PropertyListCtl::focusActive()
{
    if (m_activeAttr.isEmpty())
        return;
    for (int i = 1; i < m_editors.size(); ++i) {
        const PropertyPtr item = m_editors[i]->getProperty();
        if (item && item->key() == m_activeAttr) {
            if (QWidget* control = m_editors[i]->valueControl())
                control->setFocus();
            break;
        }
    }
    // Cleared after one try, found or not, so later shows do not move the focus again.
    m_activeAttr.clear();
}

void PropertyListCtl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusActive();
}

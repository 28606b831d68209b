/*
 * Ties the attribute list to its scroll area, an input-history list and a help strip. The
 * constructor builds one contents widget that holds the PropertyListCtl and a hidden QListWidget.
 * It connects RESIZE to fitContents, ChangeCurrentProperty to filling the Sample, and ReInputDsp
 * to showHistory. showHistory stores the editor's index in m_historyIndex, and both
 * takeHistoryEntry and the Esc branch of eventFilter use it to return text or focus to that same
 * editor. Each time the history list is hidden, fitContents shrinks the contents back to the
 * list's own size.
 */
#include "attributes/PropertyListPanel.h"

#include "attributes/AttributeEditorRules.h"
#include "attributes/PropertyCtl.h"
#include "attributes/PropertyListCtl.h"
#include "attributes/Sample.h"
#include "common/AppState.h"
#include "common/ReInput.h"
#include "common/Twips.h"
#include "ui/ReInputList.h"

#include <QKeyEvent>
#include <QListWidget>

PropertyListPanel::PropertyListPanel(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ocxViewPort"));
    // Not resizable, so the contents keep the size fitContents gives them and the viewport scrolls
    // over the editors instead of squeezing them.
    setWidgetResizable(false);
    m_contents = new QWidget;
    ocxPropertyList = new PropertyListCtl(m_contents);
    ocxPropertyList->setObjectName(QStringLiteral("ocxPropertyList"));
    lstReInput = new QListWidget(m_contents);
    lstReInput->setObjectName(QStringLiteral("lstReInput"));
    // Hidden until showHistory places it; the event filter lets Enter and Esc reach eventFilter
    // before the list widget handles them.
    lstReInput->hide();
    lstReInput->installEventFilter(this);
    setWidget(m_contents);

    ocxPropertyList->setCurrentListBox(lstReInput);
    connect(ocxPropertyList, &PropertyListCtl::RESIZE, this, &PropertyListPanel::fitContents);
    connect(ocxPropertyList, &PropertyListCtl::ChangeCurrentProperty, this, [this](const PropertyPtr& item) {
        if (!m_sample || !item)
            return;
        m_sample->SetDescription(item->Description());
        m_sample->SetDataType(item->DataType(), item->length());
        m_sample->SetSample(item->Sample());
    });
    connect(ocxPropertyList, &PropertyListCtl::ReInputDsp, this, &PropertyListPanel::showHistory);
    connect(lstReInput, &QListWidget::itemDoubleClicked, this, &PropertyListPanel::takeHistoryEntry);
    // Sizes the contents once before the first RESIZE arrives.
    fitContents();
}

void PropertyListPanel::showList(const PropertyListPtr& list, const QString& activeAttr, const QString& actionMode)
{
    // Hidden before the list changes, because m_historyIndex refers to an editor of the list being
    // replaced.
    lstReInput->hide();
    ocxPropertyList->setActionMode(actionMode);
    ocxPropertyList->setPropertyList(list, activeAttr);
}

void PropertyListPanel::clearList()
{
    lstReInput->hide();
    ocxPropertyList->setPropertyList(nullptr);
}

void PropertyListPanel::fitContents()
{
    m_contents->resize(ocxPropertyList->size());
}

void PropertyListPanel::showHistory(int index, const QString& typed)
{
    m_historyIndex = index;
    int left = 0;
    int top = 0;
    ocxPropertyList->getLTValue(index, left, top);
    // Under the value control of the editor, as wide as it.
    int valueLeft = twips::toPixels(left);
    int valueWidth = twips::toPixels(AttributeEditor::kValueWidth);
    // When the value control exists, its pixel position is used instead: editor x plus the
    // control's x inside it, e.g. 10 + 120 = 130 px.
    if (PropertyCtl* e = ocxPropertyList->editor(index); e && e->valueControl()) {
        valueLeft = e->x() + e->valueControl()->x();
        valueWidth = e->valueControl()->width();
    }
    lstReInput->setFixedWidth(valueWidth);
    // The offset's x is converted alone and added to the pixel left, while its y is added to the
    // twips bottom before conversion.
    lstReInput->move(valueLeft + twips::toPixels(m_historyOffset.x()), twips::toPixels(top + m_historyOffset.y()));
    ShowReInputList(lstReInput, typed, font());
    lstReInput->raise();
    // The history list may reach below the editors: the viewport grows with it.
    if (lstReInput->isVisible())
        m_contents->resize(m_contents->width(), std::max(ocxPropertyList->height(), lstReInput->geometry().bottom() + 1));
}

void PropertyListPanel::takeHistoryEntry()
{
    QListWidgetItem* chosen = lstReInput->currentItem();
    // With nothing selected there is nothing to take, and the list stays open.
    if (!chosen)
        return;
    const QString text = chosen->text();
    // The choice is recorded only when a global input history exists.
    if (const auto& history = Glob().InputHistory)
        history->Record(text);
    lstReInput->hide();
    // Hiding first and then refitting drops the extra height showHistory added.
    fitContents();
    ocxPropertyList->SetData(m_historyIndex, text);
}

bool PropertyListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstReInput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeHistoryEntry();
            // Consumed so the list widget does not act on the key itself.
            return true;
        }
        if (key == Qt::Key_Escape) {
            lstReInput->hide();
            fitContents();
            // Focus goes back to the value control of the editor whose history was shown.
            if (PropertyCtl* e = ocxPropertyList->editor(m_historyIndex))
                if (QWidget* control = e->valueControl())
                    control->setFocus();
            return true;
        }
    }
    // Other keys and other watched objects go to the base handler.
    return QScrollArea::eventFilter(watched, event);
}

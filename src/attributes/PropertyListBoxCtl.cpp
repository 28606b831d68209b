/*
 * Implements the checkable attribute chooser. setPropertyList keeps the attribute list and adds
 * one checkable item per offered attribute, storing the attribute's key in the item so that every
 * later match between item and attribute goes by key, never by caption. SelectedPropertyList and
 * setSelectedPropertyList turn ticks into values 1 and 0 and back by that key. SortList moves
 * whole items, so the shown order becomes the order of the returned list.
 */
#include "attributes/PropertyListBoxCtl.h"

#include "common/MessageSeam.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int kKeyRole = Qt::UserRole;

// An attribute is offered only when it is visible and its caption is none of the three left out.
bool isOffered(const Property& p)
{
    const QString& c = p.Caption();
    return p.Visible() && c != u"印刷" && c != u"電子納品" && c != u"写真ファイル名";
}

} // namespace

PropertyListBoxCtl::PropertyListBoxCtl(QWidget* parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this] { emit Click(); });
}

void PropertyListBoxCtl::setPropertyList(PropertyListPtr list)
{
    m_properties = std::move(list);
    m_list->clear();
    if (!m_properties)
        return;
    for (const PropertyPtr& p : *m_properties) {
        if (!isOffered(*p))
            continue;
        auto* item = new QListWidgetItem(p->Caption(), m_list);
        item->setData(kKeyRole, p->key());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

PropertyListPtr PropertyListBoxCtl::SelectedPropertyList() const
{
    auto choice = std::make_shared<PropertyList>();
    if (!m_properties)
        return choice;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        // The key is looked up in the kept list again, so an item whose key that list no longer
        // holds is left out of the choice.
        const PropertyPtr source = m_properties->Item(item->data(kKeyRole).toString());
        if (!source)
            continue;
        // The clone takes the 1 or 0, so the kept list's own values are never changed here.
        PropertyPtr copy = choice->Add(source->Clone());
        copy->setValue(item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return choice;
}

void PropertyListBoxCtl::setSelectedPropertyList(const PropertyList& choice)
{
    if (m_list->count() == 0)
        return;
    for (const PropertyPtr& p : choice) {
        for (int i = 0; i < m_list->count(); ++i) {
            QListWidgetItem* item = m_list->item(i);
            if (item->data(kKeyRole).toString() == p->key()) {
                // Only a trimmed "1" ticks; any other text, empty included, unticks.
                item->setCheckState(p->text().trimmed() == u"1" ? Qt::Checked : Qt::Unchecked);
                break;
            }
        }
    }
}

void PropertyListBoxCtl::SetCheck(const QString& key)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(kKeyRole).toString() == key) {
            item->setCheckState(Qt::Checked);
            return;
        }
    }
}

void PropertyListBoxCtl::SortList(int direction)
{
    const int count = m_list->count();
    if (count == 0)
        return;
    QListWidgetItem* current = m_list->currentItem();
    // The direction is checked only after the empty-list return, so an empty list shows no message
    // even for a bad direction.
    if (direction != 0 && direction != 1) {
        MsgBox(QStringLiteral("SortList入力値エラー"), MB::OKOnly);
        m_list->setFocus();
        return;
    }
    if (current && current->isSelected()) {
        const int row = m_list->row(current);
        // Direction 0 is up: from row 3 the target is 2; a target of -1 or of count lies past an
        // end and nothing moves.
        const int target = direction == 0 ? row - 1 : row + 1;
        if (target >= 0 && target < count) {
            // takeItem and insertItem move the same item object, so its key and tick travel with
            // it; selecting it again lets the next call move it further.
            QListWidgetItem* item = m_list->takeItem(row);
            m_list->insertItem(target, item);
            m_list->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    m_list->setFocus();
}

QFont PropertyListBoxCtl::PLBC_ViewFont() const
{
    return m_list->font();
}

void PropertyListBoxCtl::setPLBC_ViewFont(const QFont& font)
{
    m_list->setFont(font);
}

/*
 * Hands a committed label edit's text to the window's callback instead of writing the model;
 * editors other than a line edit hand on nothing.
 */
#include "ui/LabelEditDelegate.h"

#include <QLineEdit>

LabelEditDelegate::LabelEditDelegate(std::function<void(const QModelIndex&, const QString&)> edited, QObject* parent)
    : QStyledItemDelegate(parent), m_edited(std::move(edited))
{
}

void LabelEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && m_edited)
        m_edited(index, line->text());
}

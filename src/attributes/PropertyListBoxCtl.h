#pragma once
// The attribute chooser of the print windows (the album print, the photo list print and the digest print): a list
// of attribute captions with a check box each, in an order the user can change with SortList. The choice travels
// in and out as an attribute list whose values are 1 (chosen) or 0.
#include "album/PropertyList.h"

#include <QFont>
#include <QWidget>

class QListWidget;

class PropertyListBoxCtl : public QWidget {
    Q_OBJECT
public:
    explicit PropertyListBoxCtl(QWidget* parent = nullptr);

    // Fills the list with the visible attributes of `list` in order (item key = attribute key, text = caption),
    // leaving out those captioned "印刷", "電子納品" and "写真ファイル名"; none ticked. The list is kept.
    void setPropertyList(PropertyListPtr list);
    // The choice as a new list: a clone of the kept list's attribute of every item, in the shown order, value 1
    // for a ticked item and 0 for the others.
    PropertyListPtr SelectedPropertyList() const;
    // Ticks the items whose attribute in `choice` has the value 1 and unticks the items of its other attributes;
    // attributes without an item are skipped. Nothing when the list is empty.
    void setSelectedPropertyList(const PropertyList& choice);
    // Ticks the item of `key`; an unknown key is ignored.
    void SetCheck(const QString& key);
    // Moves the selected item one place up (0) or down (1), keeping its tick; nothing at the end of the list or
    // when no item is selected. Another direction shows "SortList入力値エラー".
    void SortList(int direction);

    // The list's font (the screen-font routine sets it on every instance).
    QFont PLBC_ViewFont() const;
    void setPLBC_ViewFont(const QFont& font);

    // The list itself (tests click into it).
    QListWidget* list() const { return m_list; }

signals:
    // Raised on every click in the list (a tick may have changed).
    void Click();

private:
    QListWidget* m_list = nullptr;
    PropertyListPtr m_properties;
};

#pragma once
// An ordered list of attributes addressed by key: the album's information, every photo's attributes and the
// lists of a template. Keys are compared exactly; when a key is held twice every lookup finds the first.
// The list raises Update whenever the value of one of its properties is assigned.
#include "album/Property.h"

#include <QList>
#include <QObject>

#include <memory>

using PropertyListPtr = std::shared_ptr<PropertyList>;

class PropertyList : public QObject {
    Q_OBJECT
public:
    PropertyList() = default;
    ~PropertyList() override;

    // Appends `property` (or a new default property when none is given) and makes this list its parent. A given
    // property is added itself, not copied, and not taken out of another list that holds it.
    PropertyPtr Add(PropertyPtr property = {});
    // Like Add, but inserts directly after `reference`, which must be in the list (an AppError otherwise; the new
    // property's parent is this list already then).
    PropertyPtr AddAfter(const PropertyPtr& reference, PropertyPtr property = {});
    // Removes the first property with that key and clears its parent; an unknown key does nothing.
    void Remove(const QString& key);
    bool IsExists(const QString& key) const;
    // The key of the first property with that caption, "" when there is none.
    QString IsExistsCaption(const QString& caption) const;
    // The first property with that key, nullptr when there is none.
    PropertyPtr Item(const QString& key) const;
    // 1-based position of the first property whose key equals the given property's key; 0 when none.
    int GetIndex(const PropertyPtr& property) const;
    int count() const { return static_cast<int>(m_items.size()); }

    // A deep copy: a clone of every property, in order, each parented to the new list.
    PropertyListPtr Clone() const;

    // The predecessor of a repeatable item: for a key "stem" + "005" the first of stem004, stem003, stem002,
    // stem001 that exists; for "001" only stem000 is tried. nullptr when none. An AppError when the key does not
    // end in three digits.
    PropertyPtr SearchMulti(const PropertyPtr& property) const;

    // Iteration in list order.
    const QList<PropertyPtr>& items() const { return m_items; }
    QList<PropertyPtr>::const_iterator begin() const { return m_items.cbegin(); }
    QList<PropertyPtr>::const_iterator end() const { return m_items.cend(); }

signals:
    // Raised by every value assignment of a property of this list (and by calling it directly).
    void Update();

private:
    QList<PropertyPtr> m_items;
};

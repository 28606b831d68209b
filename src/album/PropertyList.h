#pragma once
// An ordered list of attributes addressed by key: the album's information, every photo's attributes and the
// lists of a template. Keys are compared exactly; when a key is held twice every lookup finds the first.
// The list raises Update whenever the value of one of its properties is assigned.
//
// A list made by WithValues (the photos of an open album) holds only its values beside the items of a shared layout
// list; it makes its Property objects the first time a caller asks for one (Item, items, iteration, Add ...) and
// keeps them from then on. Reading the list through the calls that need no Property (count, IsExists, ValueOf,
// forEachValue, Clone) leaves it compact.
#include "album/Property.h"

#include <QList>
#include <QObject>

#include <functional>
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
    int count() const;
    // The value of the first property with that key, without making the list's properties; false when there is none.
    bool ValueOf(const QString& key, QVariant& value) const;
    // The value of the first property with that key as text ("" when there is none or it is empty).
    QString TextOf(const QString& key) const;

    // A deep copy: a clone of every property, in order, each parented to the new list. A compact list gives a
    // compact copy.
    PropertyListPtr Clone() const;

    // A compact list with the items of `layout` (keys and definitions, shared as Clone shares them; the layout's own
    // values are not taken) and `values`, one per item of the layout in order (a missing one is null). The layout
    // must not change while lists made from it live.
    static PropertyListPtr WithValues(const std::shared_ptr<const PropertyList>& layout, const QList<QVariant>& values);
    // True until the list has made its Property objects.
    bool IsCompact() const { return m_layout != nullptr; }

    // A function the list calls on every value assignment, before it raises Update (its owner's cheaper way to hear
    // of changes than a connection; one at a time, nullptr to remove).
    using AssignHook = void (*)(void* context);
    void setAssignHook(AssignHook hook, void* context)
    {
        m_assignHook = hook;
        m_assignContext = context;
    }
    void* assignContext() const { return m_assignContext; }

    // The predecessor of a repeatable item: for a key "stem" + "005" the first of stem004, stem003, stem002,
    // stem001 that exists; for "001" only stem000 is tried. nullptr when none. An AppError when the key does not
    // end in three digits.
    PropertyPtr SearchMulti(const PropertyPtr& property) const;

    // Calls `visit` with each item (its key and definition) and its value, in list order, without making the
    // properties of a compact list: for a writer of every value of many photos (the settings file's full save).
    void forEachValue(const std::function<void(const Property& item, const QVariant& value)>& visit) const;

    // Iteration in list order.
    const QList<PropertyPtr>& items() const
    {
        materialize();
        return m_items;
    }
    QList<PropertyPtr>::const_iterator begin() const { return items().cbegin(); }
    QList<PropertyPtr>::const_iterator end() const { return items().cend(); }

signals:
    // Raised by every value assignment of a property of this list (and by calling it directly).
    void Update();

private:
    friend class Property;
    // A property of this list was assigned a value.
    void valueAssigned();

    // Values of a compact list, one tag per item of the layout and the texts that are not empty, in item order.
    enum class ValueTag : quint8 { Null, NullText, EmptyText, Text, Other };
    struct CompactValues {
        std::unique_ptr<ValueTag[]> tags;
        std::unique_ptr<QString[]> texts;
        std::unique_ptr<QVariant[]> others; // values that are no text (none from an album's rows)
        QVariant at(qsizetype index) const;
        // The values of the first `size` items (the layout's item count: the values keep no size of their own).
        QList<QVariant> all(qsizetype size) const;
        // The value of item `index`, whose text or other value (if it has one) is the given one of its kind.
        QVariant value(qsizetype index, qsizetype text, qsizetype other) const;
    };
    static CompactValues compactOf(const QList<QVariant>& values, qsizetype size);
    // Makes the properties of a compact list (a no-op for any other).
    void materialize() const;
    // Index of the first item with that key in a compact list's layout, -1 when none.
    qsizetype layoutIndexOf(const QString& key) const;

    mutable QList<PropertyPtr> m_items;
    mutable std::shared_ptr<const PropertyList> m_layout;
    mutable CompactValues m_values;
    AssignHook m_assignHook = nullptr;
    void* m_assignContext = nullptr;
};

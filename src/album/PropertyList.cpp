/*
 * Keeps attributes in one of two forms: Property objects in m_items, or, for a compact list, a
 * shared layout list plus CompactValues. CompactValues holds one tag per item and keeps the
 * non-empty texts and the other values in separate arrays. Reads that need only keys or values go
 * through layoutIndexOf and the tags. Any call that needs a Property runs materialize first, which
 * builds the properties from the layout and drops the layout for good. Clone and materialize both
 * put all properties in one array owned through aliasing shared_ptrs.
 */
#include "album/PropertyList.h"

#include "album/ModelErrors.h"

PropertyList::~PropertyList()
{
    // Properties that live on elsewhere must not point back at a list that is gone.
    for (const PropertyPtr& p : m_items) {
        // A property added here may have been re-parented by another list's Add, so only a parent
        // that still points here is cleared.
        if (p->Parent() == this)
            p->setParent(nullptr);
    }
}

void PropertyList::valueAssigned()
{
    if (m_assignHook)
        m_assignHook(m_assignContext);
    emit Update();
}

PropertyPtr PropertyList::Add(PropertyPtr property)
{
    // Materializing first makes the new property join the made items; otherwise count and lookups
    // would still read the layout.
    materialize();
    if (!property)
        property = std::make_shared<Property>();
    property->setParent(this);
    m_items.append(property);
    return property;
}

PropertyPtr PropertyList::AddAfter(const PropertyPtr& reference, PropertyPtr property)
{
    materialize();
    if (!property)
        property = std::make_shared<Property>();
    property->setParent(this);
    // GetIndex is 1-based, so inserting at that index lands just after the reference: a reference
    // at index 2 gives 3. A null or absent reference gives 0 and throws.
    const int pos = reference ? GetIndex(reference) : 0;
    if (pos == 0)
        throw InvalidArgumentError(QStringLiteral("AddAfter"));
    m_items.insert(pos, property);
    return property;
}

void PropertyList::Remove(const QString& key)
{
    // For an unknown key a compact list returns before materializing, so it stays compact.
    if (m_layout && layoutIndexOf(key) < 0)
        return;
    materialize();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->key() == key) {
            PropertyPtr p = m_items.takeAt(i);
            if (p->Parent() == this)
                p->setParent(nullptr);
            return;
        }
    }
}

bool PropertyList::IsExists(const QString& key) const
{
    if (m_layout)
        return layoutIndexOf(key) >= 0;
    return Item(key) != nullptr;
}

int PropertyList::count() const
{
    // A compact list's size is its layout's item count; CompactValues keeps no size of its own.
    return static_cast<int>(m_layout ? m_layout->m_items.size() : m_items.size());
}

bool PropertyList::ValueOf(const QString& key, QVariant& value) const
{
    if (m_layout) {
        const qsizetype i = layoutIndexOf(key);
        if (i < 0)
            return false;
        // at counts the tags before i, so each lookup is linear in the item's position.
        value = m_values.at(i);
        return true;
    }
    const PropertyPtr p = Item(key);
    if (!p)
        return false;
    value = p->value();
    return true;
}

QString PropertyList::TextOf(const QString& key) const
{
    QVariant value;
    return ValueOf(key, value) ? value.toString() : QString();
}

qsizetype PropertyList::layoutIndexOf(const QString& key) const
{
    const QList<PropertyPtr>& items = m_layout->m_items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->key() == key)
            return i;
    }
    return -1;
}

QString PropertyList::IsExistsCaption(const QString& caption) const
{
    if (m_layout)
        return m_layout->IsExistsCaption(caption);
    for (const PropertyPtr& p : m_items) {
        if (p->Caption() == caption)
            return p->key();
    }
    return QString();
}

PropertyPtr PropertyList::Item(const QString& key) const
{
    if (m_layout && layoutIndexOf(key) < 0)
        return nullptr; // nothing to make for a key the list does not hold
    materialize();
    for (const PropertyPtr& p : m_items) {
        if (p->key() == key)
            return p;
    }
    return nullptr;
}

int PropertyList::GetIndex(const PropertyPtr& property) const
{
    if (!property)
        return 0;
    if (m_layout) {
        const qsizetype i = layoutIndexOf(property->key());
        // layoutIndexOf's -1 becomes 0, the "none" result.
        return static_cast<int>(i) + 1;
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Matching is by key, not identity: a different property with an equal key finds this
        // position.
        if (m_items.at(i)->key() == property->key())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

PropertyListPtr PropertyList::Clone() const
{
    auto list = std::make_shared<PropertyList>();
    if (m_layout) {
        list->m_layout = m_layout;
        // Values are decoded and re-encoded because CompactValues owns its arrays through
        // unique_ptr and cannot be copied.
        list->m_values = compactOf(m_values.all(count()), count());
        return list;
    }
    // The clones live in one block, which each of them keeps alive: one allocation per list instead of one per
    // property (an album clones the photo template once for every photo it holds).
    const qsizetype n = m_items.size();
    if (n == 0)
        return list;
    const std::shared_ptr<Property[]> block(new Property[size_t(n)]);
    list->m_items.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        m_items.at(i)->cloneInto(block[i]);
        // The aliasing constructor makes each pointer share ownership of the whole block, which is
        // freed when the last property of it is released; Add sets the parent.
        list->Add(PropertyPtr(block, &block[i]));
    }
    return list;
}

PropertyListPtr PropertyList::WithValues(const std::shared_ptr<const PropertyList>& layout, const QList<QVariant>& values)
{
    auto list = std::make_shared<PropertyList>();
    // A null layout gives an empty list. A compact layout is cloned, materialized and overwritten
    // in place. values.value(i) yields a null QVariant past the end. Writing m_value directly
    // raises no Update.
    if (!layout || layout->m_layout) {
        // no layout, or one that is compact itself: the plain way
        if (layout) {
            list = layout->Clone();
            list->materialize();
            const QList<PropertyPtr>& items = list->m_items;
            for (qsizetype i = 0; i < items.size(); ++i)
                items.at(i)->m_value = values.value(i);
        }
        return list;
    }
    list->m_layout = layout;
    // The layout fixes the size: extra values are dropped and missing ones become Null.
    list->m_values = compactOf(values, layout->m_items.size());
    return list;
}

QVariant PropertyList::CompactValues::value(qsizetype index, qsizetype text, qsizetype other) const
{
    // NullText and EmptyText keep apart a null QString and an empty non-null one, so a decoded
    // value answers isNull as the original did.
    switch (tags[index]) {
    case ValueTag::Null:
        return QVariant();
    case ValueTag::NullText:
        return QVariant(QString());
    case ValueTag::EmptyText:
        return QVariant(QString(QLatin1String("")));
    case ValueTag::Text:
        return QVariant(texts[text]);
    case ValueTag::Other:
        return others[other];
    }
    // Reached only for a tag outside the enum.
    return QVariant();
}

QVariant PropertyList::CompactValues::at(qsizetype index) const
{
    // The texts and other values are stored in item order: count the tags before this one.
    qsizetype text = 0;
    qsizetype other = 0;
    for (qsizetype i = 0; i < index; ++i) {
        text += tags[i] == ValueTag::Text;
        other += tags[i] == ValueTag::Other;
    }
    return value(index, text, other);
}

QList<QVariant> PropertyList::CompactValues::all(qsizetype size) const
{
    QList<QVariant> values;
    values.reserve(size);
    qsizetype text = 0;
    qsizetype other = 0;
    // One pass: each counter moves on after its item is decoded, so item i reads the entries that
    // come before it.
    for (qsizetype i = 0; i < size; ++i) {
        values << value(i, text, other);
        text += tags[i] == ValueTag::Text;
        other += tags[i] == ValueTag::Other;
    }
    return values;
}

PropertyList::CompactValues PropertyList::compactOf(const QList<QVariant>& values, qsizetype size)
{
    CompactValues compact;
    // Two passes: the first counts how many texts and others there are so each array is allocated
    // exactly, and the second fills them. A zero count leaves that array null. For values "a",
    // invalid, QString(), 5 the tags are Text, Null, NullText, Other, with texts ["a"] and others
    // [5].
    compact.tags.reset(new ValueTag[size_t(size)]);
    qsizetype texts = 0;
    qsizetype others = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QVariant v = values.value(i);
        ValueTag tag = ValueTag::Other;
        if (!v.isValid())
            tag = ValueTag::Null;
        else if (v.metaType().id() == QMetaType::QString) {
            // The type id has been checked, so the QString is read in place without conversion.
            const QString& s = *static_cast<const QString*>(v.constData());
            tag = s.isNull() ? ValueTag::NullText : s.isEmpty() ? ValueTag::EmptyText : ValueTag::Text;
        }
        compact.tags[i] = tag;
        texts += tag == ValueTag::Text;
        others += tag == ValueTag::Other;
    }
    if (texts > 0)
        compact.texts.reset(new QString[size_t(texts)]);
    if (others > 0)
        compact.others.reset(new QVariant[size_t(others)]);
    texts = 0;
    others = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (compact.tags[i] == ValueTag::Text)
            compact.texts[texts++] = *static_cast<const QString*>(values.at(i).constData());
        else if (compact.tags[i] == ValueTag::Other)
            compact.others[others++] = values.at(i);
    }
    return compact;
}

void PropertyList::forEachValue(const std::function<void(const Property& item, const QVariant& value)>& visit) const
{
    if (!m_layout) {
        for (const PropertyPtr& p : m_items)
            visit(*p, p->value());
        return;
    }
    const QList<PropertyPtr>& items = m_layout->m_items;
    qsizetype text = 0;
    qsizetype other = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The counters advance as in all, so each item is decoded in constant time.
        visit(*items.at(i), m_values.value(i, text, other));
        text += m_values.tags[i] == ValueTag::Text;
        other += m_values.tags[i] == ValueTag::Other;
    }
}

void PropertyList::materialize() const
{
    if (!m_layout)
        return;
    // The layout is moved to a local, which keeps it alive while the properties are copied.
    // m_layout is null before any return, so even an empty layout leaves a non-compact list.
    const std::shared_ptr<const PropertyList> layout = std::move(m_layout);
    m_layout.reset();
    const CompactValues values = std::move(m_values);
    m_values = CompactValues();
    auto* self = const_cast<PropertyList*>(this);
    const QList<PropertyPtr>& from = layout->m_items;
    const qsizetype n = from.size();
    if (n == 0)
        return;
    // One block for all, as Clone makes them.
    const std::shared_ptr<Property[]> block(new Property[size_t(n)]);
    m_items.reserve(n);
    const QList<QVariant> all = values.all(n);
    for (qsizetype i = 0; i < n; ++i) {
        Property& p = block[i];
        from.at(i)->cloneInto(p);
        // Values are set directly and parents attached after cloning, so materializing raises no
        // Update.
        p.m_value = all.at(i);
        p.setParent(self);
        m_items.append(PropertyPtr(block, &p));
    }
}

PropertyPtr PropertyList::SearchMulti(const PropertyPtr& property) const
{
    if (!property)
        throw InvalidArgumentError(QStringLiteral("SearchMulti"));
    const QString& key = property->key();
    if (key.size() < 3)
        throw TypeMismatchError(QStringLiteral("SearchMulti"));
    const QString digits = key.right(3);
    for (QChar c : digits) {
        // isDigit also accepts non-ASCII digits, and the code-point check rejects them, leaving
        // only 0-9.
        if (!c.isDigit() || c.unicode() > '9')
            throw TypeMismatchError(QStringLiteral("SearchMulti"));
    }
    const QString stem = key.left(key.size() - 3);
    // A suffix of "005" starts the search at 4. Only "000" gives a negative start and returns
    // nullptr.
    int n = digits.toInt() - 1;
    if (n < 0)
        return nullptr;
    do {
        if (PropertyPtr p = Item(stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))))
            return p;
        --n;
    } while (n > 0);
    return nullptr;
}

#include "album/PropertyList.h"

#include "album/ModelErrors.h"

PropertyList::~PropertyList()
{
    // Properties that live on elsewhere must not point back at a list that is gone.
    for (const PropertyPtr& p : m_items) {
        if (p->Parent() == this)
            p->setParent(nullptr);
    }
}

PropertyPtr PropertyList::Add(PropertyPtr property)
{
    if (!property)
        property = std::make_shared<Property>();
    property->setParent(this);
    m_items.append(property);
    return property;
}

PropertyPtr PropertyList::AddAfter(const PropertyPtr& reference, PropertyPtr property)
{
    if (!property)
        property = std::make_shared<Property>();
    property->setParent(this);
    const int pos = reference ? GetIndex(reference) : 0;
    if (pos == 0)
        throw InvalidArgumentError(QStringLiteral("AddAfter"));
    m_items.insert(pos, property);
    return property;
}

void PropertyList::Remove(const QString& key)
{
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
    return Item(key) != nullptr;
}

QString PropertyList::IsExistsCaption(const QString& caption) const
{
    for (const PropertyPtr& p : m_items) {
        if (p->Caption() == caption)
            return p->key();
    }
    return QString();
}

PropertyPtr PropertyList::Item(const QString& key) const
{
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
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->key() == property->key())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

PropertyListPtr PropertyList::Clone() const
{
    auto list = std::make_shared<PropertyList>();
    // The clones live in one block, which each of them keeps alive: one allocation per list instead of one per
    // property (an album clones the photo template once for every photo it holds).
    const qsizetype n = m_items.size();
    if (n == 0)
        return list;
    const std::shared_ptr<Property[]> block(new Property[size_t(n)]);
    list->m_items.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        m_items.at(i)->cloneInto(block[i]);
        list->Add(PropertyPtr(block, &block[i]));
    }
    return list;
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
        if (!c.isDigit() || c.unicode() > '9')
            throw TypeMismatchError(QStringLiteral("SearchMulti"));
    }
    const QString stem = key.left(key.size() - 3);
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

/*
 * Assigning a value notifies the holding list on every call. Clones share the source's Definition,
 * which starts as one static default, until a setter gives a property its own.
 */
#include "album/Property.h"

#include "album/PropertyList.h"

void Property::setValue(const QVariant& value)
{
    m_value = value;
    if (m_parent)
        m_parent->valueAssigned();
}

const QSharedDataPointer<Property::Definition>& Property::defaultDefinition()
{
    static const QSharedDataPointer<Definition> definition(new Definition);
    return definition;
}

PropertyPtr Property::Clone() const
{
    auto p = std::make_shared<Property>();
    cloneInto(*p);
    return p;
}

void Property::cloneInto(Property& target) const
{
    target.m_def = m_def;
    target.m_value = m_value;
}

#include "album/Property.h"

#include "album/PropertyList.h"

void Property::setValue(const QVariant& value)
{
    m_value = value;
    if (m_parent)
        m_parent->Update();
}

PropertyPtr Property::Clone() const
{
    auto p = std::make_shared<Property>();
    p->m_propertyType = m_propertyType;
    p->m_key = m_key;
    p->m_value = m_value;
    p->m_caption = m_caption;
    p->m_description = m_description;
    p->m_dataType = m_dataType;
    p->m_sample = m_sample;
    p->m_exportXML = m_exportXML;
    p->m_visible = m_visible;
    p->m_locked = m_locked;
    p->m_selectItems = m_selectItems;
    p->m_essential = m_essential;
    p->m_allowCustomize = m_allowCustomize;
    p->m_length = m_length;
    p->m_multiValue = m_multiValue;
    return p;
}

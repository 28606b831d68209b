/*
 * Collects a photo's exported attributes as name and value entries that the XML writers look up
 * and overwrite.
 */
#include "delivery/PhotoItemArray.h"

#include "album/Photo.h"

void PhotoItemArray::fill(const Photo& photo)
{
    m_items.clear();
    // A photo without an attribute list leaves the array empty.
    if (!photo.propertyList())
        return;
    for (const PropertyPtr& p : *photo.propertyList())
        if (p->ExportXML())
            m_items.append({p->key(), p->text(), p->MultiValue()});
}

QString PhotoItemArray::GetPhotoItemValue(const QString& name) const
{
    for (const PhotoItem& item : m_items)
        if (item.name == name)
            return item.value;
    return QString();
}

int PhotoItemArray::CountPhotoItems(const QString& text) const
{
    int n = 0;
    for (const PhotoItem& item : m_items)
        if (item.name.contains(text))
            ++n;
    return n;
}

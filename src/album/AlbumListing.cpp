/*
 * Builds per-photo views over the listing's packed key and value lines: one value looked up by
 * key, or every attribute copied into a list of its own.
 */
#include "album/AlbumListing.h"

#include "album/Property.h"

QString AlbumListing::text(int photo, QStringView key) const
{
    // A linear scan with one comparison per attribute of the photo; no index by key is kept.
    for (qsizetype i = 0; i < attributeCount(photo); ++i) {
        if (this->key(photo, i) == key)
            return value(photo, i).toString();
    }
    return QString();
}

PropertyListPtr AlbumListing::attributes(int photo) const
{
    auto list = std::make_shared<PropertyList>();
    for (qsizetype i = 0; i < attributeCount(photo); ++i) {
        const PropertyPtr attribute = list->Add();
        attribute->setKey(key(photo, i).toString());
        attribute->setValue(value(photo, i).toString());
    }
    return list;
}

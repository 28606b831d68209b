#pragma once
// The exported attribute items of the photo a PHOTO.XML writer is writing: one entry per attribute of the photo
// whose export flag is set, in the order of the photo's attribute list. The writers replace some values (serial
// number, delivery file names, dates) before they write them.
#include <QList>
#include <QString>

class Photo;

struct PhotoItem {
    QString name;            // the attribute's key
    QString value;           // its value as text ("" when empty)
    bool multiValue = false; // a repeatable item (key ending in three digits)
};

class PhotoItemArray {
public:
    // Rebuilds the array from the photo's attributes.
    void fill(const Photo& photo);
    void clear() { m_items.clear(); }

    QList<PhotoItem>& items() { return m_items; }
    const QList<PhotoItem>& items() const { return m_items; }

    // The value of the first entry named `name`; "" when there is none.
    QString GetPhotoItemValue(const QString& name) const;
    // The number of entries whose name contains `text`.
    int CountPhotoItems(const QString& text) const;

private:
    QList<PhotoItem> m_items;
};

#pragma once
// One attribute of an album, a photo or a template: the definition of the item (key, caption, input kind,
// choices, flags) together with its current value. Held by a PropertyList, which it notifies when its value is
// assigned.
#include <QString>
#include <QVariant>

#include <memory>

class PropertyList;
class Property;
using PropertyPtr = std::shared_ptr<Property>;

class Property {
public:
    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // The list that holds the property (non-owning); nullptr when it is in none.
    PropertyList* Parent() const { return m_parent; }
    void setParent(PropertyList* list) { m_parent = list; }

    // Item key; repeatable items end in three digits ("001", "002" ...).
    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }

    // The value (text in practice; may be null). Assigning it always raises the parent list's Update, also when
    // the value does not change.
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value);
    // The value as text ("" for an empty or null value).
    QString text() const { return m_value.toString(); }

    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& v) { m_caption = v; }
    const QString& Description() const { return m_description; }
    void setDescription(const QString& v) { m_description = v; }
    const QString& DataType() const { return m_dataType; }
    void setDataType(const QString& v) { m_dataType = v; }
    const QString& Sample() const { return m_sample; }
    void setSample(const QString& v) { m_sample = v; }
    bool Visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool Locked() const { return m_locked; }
    void setLocked(bool v) { m_locked = v; }
    // Input kind for the editors: "Text", "CheckBox", "ComboText", "ComboList", "Date", "Number".
    const QString& PropertyType() const { return m_propertyType; }
    void setPropertyType(const QString& v) { m_propertyType = v; }
    // Written into the delivery data.
    bool ExportXML() const { return m_exportXML; }
    void setExportXML(bool v) { m_exportXML = v; }
    // Choices separated by ";".
    const QString& SelectItems() const { return m_selectItems; }
    void setSelectItems(const QString& v) { m_selectItems = v; }
    bool Essential() const { return m_essential; }
    void setEssential(bool v) { m_essential = v; }
    bool AllowCustomize() const { return m_allowCustomize; }
    void setAllowCustomize(bool v) { m_allowCustomize = v; }
    // Repeatable item: further copies carry the next three-digit suffix.
    bool MultiValue() const { return m_multiValue; }
    void setMultiValue(bool v) { m_multiValue = v; }
    // Maximum length of the value, 0 = no limit.
    qint16 length() const { return m_length; }
    void setLength(qint16 v) { m_length = v; }

    // A new property with every field copied and no parent (so cloning raises no Update).
    PropertyPtr Clone() const;

private:
    PropertyList* m_parent = nullptr;
    QString m_key;
    QVariant m_value;
    QString m_caption;
    QString m_description;
    QString m_dataType;
    QString m_sample;
    bool m_visible = true;
    bool m_locked = false;
    QString m_propertyType = QStringLiteral("Text");
    bool m_exportXML = true;
    QString m_selectItems;
    bool m_essential = false;
    bool m_allowCustomize = false;
    bool m_multiValue = false;
    qint16 m_length = 0;
};

#pragma once
// One attribute of an album, a photo or a template: the definition of the item (key, caption, input kind,
// choices, flags) together with its current value. Held by a PropertyList, which it notifies when its value is
// assigned.
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

// The longest value an item can hold: an item's length is a 16-bit count of characters, doubled for full-width
// text. The readers of outside data refuse a longer value (with kValueTooLongText in their message).
inline constexpr qsizetype kLongestValue = 2 * 32767;
inline const QString kValueTooLongText = QStringLiteral("値が長すぎます。");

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
    const QString& key() const { return m_def->key; }
    void setKey(const QString& key) { assign(&Definition::key, key); }

    // The value (text in practice; may be null). Assigning it always raises the parent list's Update, also when
    // the value does not change.
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value);
    // The value as text ("" for an empty or null value).
    QString text() const { return m_value.toString(); }

    const QString& Caption() const { return m_def->caption; }
    void setCaption(const QString& v) { assign(&Definition::caption, v); }
    const QString& Description() const { return m_def->description; }
    void setDescription(const QString& v) { assign(&Definition::description, v); }
    const QString& DataType() const { return m_def->dataType; }
    void setDataType(const QString& v) { assign(&Definition::dataType, v); }
    const QString& Sample() const { return m_def->sample; }
    void setSample(const QString& v) { assign(&Definition::sample, v); }
    bool Visible() const { return m_def->visible; }
    void setVisible(bool v) { assign(&Definition::visible, v); }
    bool Locked() const { return m_def->locked; }
    void setLocked(bool v) { assign(&Definition::locked, v); }
    // Input kind for the editors: "Text", "CheckBox", "ComboText", "ComboList", "Date", "Number".
    const QString& PropertyType() const { return m_def->propertyType; }
    void setPropertyType(const QString& v) { assign(&Definition::propertyType, v); }
    // Written into the delivery data.
    bool ExportXML() const { return m_def->exportXML; }
    void setExportXML(bool v) { assign(&Definition::exportXML, v); }
    // Choices separated by ";".
    const QString& SelectItems() const { return m_def->selectItems; }
    void setSelectItems(const QString& v) { assign(&Definition::selectItems, v); }
    bool Essential() const { return m_def->essential; }
    void setEssential(bool v) { assign(&Definition::essential, v); }
    bool AllowCustomize() const { return m_def->allowCustomize; }
    void setAllowCustomize(bool v) { assign(&Definition::allowCustomize, v); }
    // Repeatable item: further copies carry the next three-digit suffix.
    bool MultiValue() const { return m_def->multiValue; }
    void setMultiValue(bool v) { assign(&Definition::multiValue, v); }
    // Maximum length of the value, 0 = no limit.
    qint16 length() const { return m_def->length; }
    void setLength(qint16 v) { assign(&Definition::length, v); }

    // A new property with every field copied and no parent (so cloning raises no Update). The clone shares this
    // property's definition until either of them changes a field of it.
    PropertyPtr Clone() const;
    // Makes `target` a copy of this property as Clone does, in place (the lists clone into one block).
    void cloneInto(Property& target) const;

    // True while the two share one definition (the clones of a template's item until one of them is changed).
    bool sharesDefinitionWith(const Property& other) const { return m_def.constData() == other.m_def.constData(); }

private:
    friend class PropertyList; // builds a list's properties from its values without raising Update

    // Everything but the value: what a template defines for an item. Shared by the clones of one item; a setter
    // gives its property a definition of its own first, so no other property sees the change.
    struct Definition : QSharedData {
        QString key;
        QString caption;
        QString description;
        QString dataType;
        QString sample;
        QString propertyType = QStringLiteral("Text");
        QString selectItems;
        qint16 length = 0;
        bool visible = true;
        bool locked = false;
        bool exportXML = true;
        bool essential = false;
        bool allowCustomize = false;
        bool multiValue = false;
    };
    static const QSharedDataPointer<Definition>& defaultDefinition();

    template <typename T>
    void assign(T Definition::*field, const T& v)
    {
        if (!(std::as_const(m_def).constData()->*field == v))
            m_def.data()->*field = v;
    }

    PropertyList* m_parent = nullptr;
    QSharedDataPointer<Definition> m_def = defaultDefinition();
    QVariant m_value;
};

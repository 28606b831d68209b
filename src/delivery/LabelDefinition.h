#pragma once
// A label definition file of the installation (the folder "PLabel" of the program folder): the label items
// ("Header"), the layouts offered ("PLayout") and the drawing elements of the two label kinds
// ("layout"/"Print"/"CD" and "MO", drawn by delivery/mdl_PrintLabel.h).
#include "delivery/LabelItems.h"

#include "common/XmlDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

// The folder of the label definitions in the program folder.
inline const QString kLabelDefinitionFolder = QStringLiteral("PLabel");

class LabelDefinition {
public:
    // The definition of the file `fileName` in the folder "PLabel" of the program folder.
    static QString PathOf(const QString& fileName);
    // Loads a definition file; nothing after LoadXML's message when it cannot be read.
    static std::optional<LabelDefinition> Load(const QString& path);
    // A definition from its root element.
    explicit LabelDefinition(const XmlNode& root) : m_root(root) {}

    // One row per "Header" child, in order, with empty values.
    LabelItems items() const;
    // The "Name" of every "PLayout" child, in order.
    QStringList layoutNames() const;
    // The drawing elements of a label kind ("CD" or "MO"): the child of "layout"/"Print" of that name; null when
    // there is none.
    XmlNode printElements(const QString& kind) const;

    const XmlNode& root() const { return m_root; }

private:
    XmlNode m_root;
};

#include "delivery/MediaLabels.h"

#include "delivery/LabelDefinition.h"
#include "delivery/frm_PrintLabel.h"

#include "common/XmlHelpers.h"
#include "ui/FormHelpers.h"

namespace MediaLabels {

QString LabelDefinitionFileOf(const QString& worksSettingsPath)
{
    const XmlNode root = LoadXML(worksSettingsPath);
    return root ? root.firstChildElement(QStringLiteral("Printer")).text().trimmed() : QString();
}

bool ShowPrintLabel(Album& album, const QString& definitionFile, QWidget* parent)
{
    frm_PrintLabel window(&album, parent);
    if (!window.Load(LabelDefinition::PathOf(definitionFile)))
        return false;
    // Modal, but not while it prints: between its pages the main window's ways out ask to stop it.
    ShowModal(window);
    return true;
}

} // namespace MediaLabels

#include "delivery/MediaLabels.h"

#include "delivery/LabelDefinition.h"
#include "delivery/frm_PrintLabel.h"

#include "common/XmlHelpers.h"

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
    window.exec();
    return true;
}

} // namespace MediaLabels

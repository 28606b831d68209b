/*
 * Reads a loaded label definition's XML tree on demand. Each accessor walks the stored root afresh
 * and builds new results, so items(), layoutNames() and printElements() can be called in any order
 * and as often as needed.
 */
#include "delivery/LabelDefinition.h"

#include "common/FileFunctions.h"
#include "common/XmlHelpers.h"
#include "platform/Paths.h"

QString LabelDefinition::PathOf(const QString& fileName)
{
    return NativePath(platform::programFolder() + QLatin1Char('/') + kLabelDefinitionFolder + QLatin1Char('/')
                      + fileName);
}

std::optional<LabelDefinition> LabelDefinition::Load(const QString& path)
{
    const XmlNode root = LoadXML(path);
    if (!root)
        return std::nullopt;
    return LabelDefinition(root);
}

LabelItems LabelDefinition::items() const
{
    QList<LabelItem> rows;
    for (const XmlNode& child : m_root.firstChildElement(QStringLiteral("Header")).childElements()) {
        LabelItem item;
        item.name = GetNodeAttribute(child, QStringLiteral("Name"));
        item.target = GetNodeAttribute(child, QStringLiteral("Target"));
        item.kind = GetNodeAttribute(child, QStringLiteral("SKind"));
        // SLength is trimmed before toInt, so a padded number still counts. Text that is not a
        // number gives 0, which the item treats as no limit.
        item.length = GetNodeAttribute(child, QStringLiteral("SLength")).trimmed().toInt();
        const QString list = GetNodeAttribute(child, QStringLiteral("List"));
        // An empty "List" is skipped because QString::split would turn it into one empty choice.
        // "a;b" gives the two choices "a" and "b".
        if (!list.isEmpty())
            item.choices = list.split(QLatin1Char(';'));
        rows << item;
    }
    return LabelItems(rows);
}

QStringList LabelDefinition::layoutNames() const
{
    QStringList names;
    for (const XmlNode& child : m_root.firstChildElement(QStringLiteral("PLayout")).childElements())
        names << GetNodeAttribute(child, QStringLiteral("Name"));
    return names;
}

XmlNode LabelDefinition::printElements(const QString& kind) const
{
    // An empty kind is answered with a null node without looking into the tree.
    if (kind.isEmpty())
        return {};
    return m_root.firstChildElement(QStringLiteral("layout"))
        .firstChildElement(QStringLiteral("Print"))
        .firstChildElement(kind);
}

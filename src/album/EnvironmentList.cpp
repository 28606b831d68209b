/*
 * Reads environment files into an ordered list of name/value entries and looks them up by name.
 */
#include "album/EnvironmentList.h"

#include "common/FileFunctions.h"
#include "common/XmlDocument.h"

void EnvironmentList::appendEnvironment(const QString& name, const QVariant& value)
{
    m_items.append(std::make_shared<Environment>(name, value));
}

std::shared_ptr<Environment> EnvironmentList::getEnvironment(const QString& name) const
{
    // A scan in order, so the first entry appended wins when names repeat.
    for (const auto& e : m_items) {
        if (e->getName() == name)
            return e;
    }
    return nullptr;
}

QString EnvironmentList::value(const QString& name) const
{
    const auto e = getEnvironment(name);
    return e ? e->getValue().toString() : QString();
}

bool EnvironmentList::openEnvironmentList(const QString& path)
{
    const XmlDocument doc = XmlDocument::load(NativePath(path));
    const XmlNode root = doc ? doc.documentElement() : XmlNode();
    if (!root)
        return false;
    // Only children named "OrvaneEnv" count; the first one lacking an attribute stops the read.
    for (const XmlNode& entry : root.childElements(QStringLiteral("OrvaneEnv"))) {
        if (!entry.hasAttribute(QStringLiteral("Name")) || !entry.hasAttribute(QStringLiteral("Value")))
            return false;
        // The attribute text is stored in a QVariant, which value() turns back into text.
        appendEnvironment(entry.attribute(QStringLiteral("Name")), entry.attribute(QStringLiteral("Value")));
    }
    return true;
}

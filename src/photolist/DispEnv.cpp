/*
 * Reads the thumbnail sizes from an XML file. The root is searched for the large element and then
 * the small one, and each side is parsed by readSide into a copy of the current value, so anything
 * not given keeps the default from ThumbnailSizes.
 */
#include "photolist/DispEnv.h"

#include "common/XmlDocument.h"
#include "platform/Paths.h"

namespace {

// One size value; false when the text is not a whole number from 1 to 32767.
bool readSide(const XmlNode& parent, const QString& name, int* side)
{
    const XmlNode e = parent.firstChildElement(name);
    if (e.isNull())
        return true; // nothing given: the default stays
    bool ok = false;
    const int value = e.text().trimmed().toInt(&ok);
    // The text is trimmed before parsing: " 96 " gives 96, while "0", "40000" or "96px" are
    // refused.
    if (!ok || value <= 0 || value > 32767)
        return false;
    *side = value;
    return true;
}

} // namespace

ThumbnailSizes ReadDispEnv(const QString& path)
{
    ThumbnailSizes sizes;
    const XmlDocument doc = XmlDocument::load(path);
    if (doc.isNull())
        return sizes;
    const XmlNode root = doc.documentElement();
    if (root.isNull())
        return sizes;
    for (const auto& [name, size] : {std::pair{QStringLiteral("thumbnailLarge"), &sizes.large},
                                     std::pair{QStringLiteral("thumbnailSmall"), &sizes.small}}) {
        const XmlNode e = root.firstChildElement(name);
        if (e.isNull())
            continue;
        int w = size->width();
        int h = size->height();
        const bool widthRead = readSide(e, QStringLiteral("Width"), &w);
        if (widthRead)
            size->setWidth(w);
        // Width is stored before Height is read. For example, a large element with Width 200 and
        // Height "x" ends as 200×128, and the small size keeps 85×85.
        if (!widthRead || !readSide(e, QStringLiteral("Height"), &h))
            return sizes;
        size->setHeight(h);
    }
    return sizes;
}

QString DispEnvFilePath()
{
    return platform::programFolder() + QStringLiteral("/IniFiles/DispEnv.xml");
}

/*
 * Reads the status file into the process-wide YStatusLines with an empty first entry, and lists
 * the environment files that those lines do not name. It also walks the standards catalogue XML to
 * offer categories, sections and definition items. GetEnvFileNoYStatus depends on LoadModeOrder
 * having filled YStatusLines. ChooseStandard goes from a loaded definition's photo standard to a
 * template through ykf_template.ini, then to an environment file through the StandardList. For
 * kEnvGeneral and kEnvCustomer it also adjusts the general-album flag, edition code and request.
 */
#include "startmenu/StandardsCatalogue.h"

#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kCatalogueStatusFileName = QStringLiteral("Ystatus.ini");
}

bool LoadModeOrder(const QString& path, QString* errorText)
{
    QStringList& lines = Glob().YStatusLines;
    // Cleared first, so a failed read leaves the list empty rather than holding the previous
    // file's lines.
    lines.clear();
    bool ok = false;
    QString why;
    const QStringList read = platform::readLinesCp932(path, &ok, &why);
    if (!ok) {
        if (errorText)
            *errorText = platform::unreadableUserFileText(path, why);
        return false;
    }
    lines << QString() << read;
    return true;
}

QStringList GetEnvFileNoYStatus(const QString& folder)
{
    // The status names filter the list only when the data folder's own Env status file exists,
    // whatever path LoadModeOrder read.
    const bool userStatus = QFileInfo(Glob().DataFolder + QStringLiteral("/Env/") + kCatalogueStatusFileName).isFile();
    QStringList named;
    if (userStatus) {
        for (qsizetype i = 1; i < Glob().YStatusLines.size(); ++i)
            named << GetField(Glob().YStatusLines[i], QStringLiteral(","), 1);
    }
    QStringList result{QString()};
    const QDir dir(folder);
    if (!dir.exists()) {
        MsgBox(QStringLiteral("パスが見つかりません。 76 (GetEnvFileNoYStatus)"));
        return result;
    }
    // Hidden and system files are included and sorted by name; names are compared exactly against
    // field 1.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name == kCatalogueStatusFileName)
            continue;
        if (userStatus && named.contains(name))
            continue;
        result << name;
    }
    return result;
}

// ---- Catalogue ----------------------------------------------------------------------------------------------

namespace {

const QString kName = QStringLiteral("Name");

bool isOffered(const XmlNode& item)
{
    // Only the exact text "1" counts as offered.
    return item.attribute(QStringLiteral("Offered")) == QLatin1String("1");
}

// A section that has element children, one of them an item offered by this program.
bool offersItems(const XmlNode& section)
{
    for (const XmlNode& child : section.childElements())
        if (isOffered(child))
            return true;
    return false;
}

QList<XmlNode> visibleOtherItems(const XmlNode& category)
{
    QList<XmlNode> out;
    // An item needs "Visible" exactly "1" and non-empty text, the text being its definition file.
    for (const XmlNode& child : category.childElements())
        if (child.attribute(QStringLiteral("Visible")) == QLatin1String("1") && !child.text().isEmpty())
            out << child;
    return out;
}

// Returns the first child whose Name matches, or a null node that callers test before use.
XmlNode childByName(const XmlNode& parent, const QString& name)
{
    for (const XmlNode& child : parent.childElements())
        if (child.attribute(kName) == name)
            return child;
    return {};
}

} // namespace

QStringList CatalogueCategories(const XmlNode& root)
{
    QStringList out;
    if (!root)
        return out;
    for (const XmlNode& category : root.childElements()) {
        const QString name = category.attribute(kName);
        // Example: "その他" is listed when it holds a visible item, even with no offered section. Any
        // category is listed once one of its sections offers an item.
        bool listed = name == kOtherCategory && !visibleOtherItems(category).isEmpty();
        for (const XmlNode& section : category.childElements())
            listed = listed || offersItems(section);
        if (listed)
            out << name;
    }
    return out;
}

CategoryContent ListCatalogueCategory(const XmlNode& root, const QString& category)
{
    CategoryContent content;
    const XmlNode node = root ? childByName(root, category) : XmlNode();
    if (!node)
        return content;
    if (category == kOtherCategory) {
        for (const XmlNode& item : visibleOtherItems(node))
            content.items << CatalogueItem{GetDefinitionName(item.text()), item.text()};
        return content;
    }
    for (const XmlNode& section : node.childElements())
        if (offersItems(section))
            content.sections << section.attribute(kName);
    return content;
}

SectionContent ListCatalogueSection(const XmlNode& root, const QString& category, const QString& section)
{
    SectionContent content;
    const XmlNode categoryNode = root ? childByName(root, category) : XmlNode();
    const XmlNode node = categoryNode ? childByName(categoryNode, section) : XmlNode();
    // A missing category, a missing section, or a section without children all give empty content.
    if (!node || !node.hasChildNodes())
        return content;
    // An SSection at any depth switches to listing the Name of every direct element child,
    // SSection or not.
    if (!node.selectNodes(QStringLiteral(".//SSection")).isEmpty()) {
        for (const XmlNode& child : node.childElements())
            content.subSections << child.attribute(kName);
        return content;
    }
    content.items = ListDefinitionItems(node);
    return content;
}

QList<CatalogueItem> ListDefinitionItems(const XmlNode& section)
{
    QList<CatalogueItem> out;
    for (const XmlNode& item : section.childElements()) {
        if (!isOffered(item))
            continue;
        const QString file = item.attribute(QStringLiteral("EnvFile"));
        const QString name = GetDefinitionName(file);
        // Items whose definition yields no name are dropped.
        if (!name.isEmpty())
            out << CatalogueItem{name, file};
    }
    return out;
}

QString TemplateForPhotoStandard(const QString& photoStandard)
{
    const QString path = NativePath(platform::programFolder() + QStringLiteral("/IniFiles/ykf_template.ini"));
    const QString comma = QStringLiteral(",");
    // The first line whose field 1 matches without regard to case wins, and its field 2 is the
    // template.
    for (const QString& line : platform::readLinesCp932(path))
        if (GetField(line, comma, 1).compare(photoStandard, Qt::CaseInsensitive) == 0)
            return GetField(line, comma, 2);
    return QString();
}

QString EnvFileForTemplate(const QStringList& standardList, const QString& templateName)
{
    // An empty template never matches, even an entry whose field 1 is empty.
    if (templateName.isEmpty())
        return QString();
    const QString semicolon = QStringLiteral(";");
    for (const QString& entry : standardList)
        if (GetField(entry, semicolon, 1) == templateName)
            return GetField(entry, semicolon, 2);
    return QString();
}

QString CustomerEditionCode(const QString& commandLine, const QString& current)
{
    // "ZEDEDUZ" is tested first, so a command line holding both gives "11".
    if (commandLine.contains(QLatin1String("ZEDEDUZ")))
        return QStringLiteral("11");
    if (commandLine.contains(QLatin1String("ZOZUDAZ")))
        return QStringLiteral("12");
    return current;
}

std::optional<StandardChoice> ChooseStandard(const QString& definitionFile, const QStringList& standardList,
                                             const QString& commandLine, bool isGeneralAlbum,
                                             const QString& editionCode)
{
    auto definition = LoadStandardDefinition(definitionFile);
    if (!definition)
        return std::nullopt;
    StandardChoice choice;
    choice.definition = *definition;
    choice.templateName = TemplateForPhotoStandard(definition->photoStandard);
    choice.envFileName = EnvFileForTemplate(standardList, choice.templateName);
    choice.isGeneralAlbum = isGeneralAlbum;
    choice.editionCode = editionCode;
    // kEnvGeneral only forces a general album. kEnvCustomer also takes the edition code from the
    // command line and sets a request, which makes SelectNewAlbumPath use the request title and
    // accept an existing file.
    if (choice.envFileName == kEnvGeneral) {
        choice.isGeneralAlbum = true;
    } else if (choice.envFileName == kEnvCustomer) {
        choice.isGeneralAlbum = true;
        choice.editionCode = CustomerEditionCode(commandLine, editionCode);
        choice.request = kCustomerNewAlbumRequest;
    }
    return choice;
}

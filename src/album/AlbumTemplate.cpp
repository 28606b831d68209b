/*
 * Reads a template XML file into three property lists and, when present, the master, tree and
 * delivery-encoding settings. ReadTemplate clears what the previous file set, loads the per-user
 * copy when ResolvePath finds one, and walks the root's child elements; readList builds one
 * Property per item, and setField converts each attribute. Lists longer than the settings reader
 * takes are refused with a warning that names the list. ApplyToProgram alone writes to the
 * program's state, so reading a template changes nothing until OpenTemplate applies it.
 */
#include "album/AlbumTemplate.h"

#include "album/ValueConversion.h"
#include "common/AlbumSettingsTree.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/XmlDocument.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Sets one field of `p` from the template attribute `name`; false when the text does not convert.
bool setField(Property& p, const QString& name, const QString& text)
{
    // Unknown attribute names and the text fields never fail; only the boolean and Length
    // conversions can clear ok.
    bool ok = true;
    if (name == QLatin1String("Key"))
        p.setKey(text);
    else if (name == QLatin1String("Caption"))
        p.setCaption(text);
    else if (name == QLatin1String("Description"))
        p.setDescription(text);
    else if (name == QLatin1String("Value"))
        p.setValue(text);
    else if (name == QLatin1String("Visible"))
        p.setVisible(ToBooleanValue(text, &ok));
    else if (name == QLatin1String("PropertyType"))
        p.setPropertyType(text);
    else if (name == QLatin1String("SelectItems"))
        p.setSelectItems(text);
    else if (name == QLatin1String("Locked"))
        p.setLocked(ToBooleanValue(text, &ok));
    else if (name == QLatin1String("ExportXML"))
        p.setExportXML(ToBooleanValue(text, &ok));
    else if (name == QLatin1String("Essential"))
        p.setEssential(ToBooleanValue(text, &ok));
    else if (name == QLatin1String("Length")) {
        // The leading number is rounded in the current rounding mode. A value outside the qint16
        // range, such as 40000, fails and stores length 0.
        const double v = std::nearbyint(LeadingNumber(text));
        ok = v >= -32768.0 && v <= 32767.0;
        p.setLength(ok ? static_cast<qint16>(v) : 0);
    } else if (name == QLatin1String("DataType"))
        p.setDataType(text);
    else if (name == QLatin1String("Sample"))
        p.setSample(text);
    else if (name == QLatin1String("AllowCustomize"))
        p.setAllowCustomize(ToBooleanValue(text, &ok));
    else if (name == QLatin1String("MultiValue"))
        p.setMultiValue(ToBooleanValue(text, &ok));
    return ok;
}

} // namespace

bool AlbumTemplate::readList(const XmlNode& element, PropertyListPtr& list)
{
    // The list is replaced before its items are read, so a failed read leaves a partly filled
    // list, and a list element met twice starts over.
    list = std::make_shared<PropertyList>();
    for (XmlNode item = element.firstChild(); item; item = item.nextSibling()) {
        // Any child that is not an element makes the whole template fail.
        if (!item.isElement())
            return false; // a comment or text among the items
        PropertyPtr p = list->Add();
        for (const auto& [name, value] : item.attributes()) {
            // The drawing-column flag comes from an attribute's value, under any attribute name.
            // It is set before conversion, so it stays set even if the item then fails.
            if (value == QStringLiteral("参考図ファイル名001"))
                m_hasDraftColumns = true;
            if (!setField(*p, name, value))
                return false;
        }
    }
    return true;
}

QString AlbumTemplate::UserTemplateFolder(const QString& templateFolder)
{
    // Trailing separators are stripped so that fileName gives the last folder:
    // "C:/App/Templates/Std/" gives "Std", then DataFolder + "/Templates/Std/".
    QString folder = QDir::fromNativeSeparators(templateFolder);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return Glob().DataFolder + QStringLiteral("/Templates/") + QFileInfo(folder).fileName() + QLatin1Char('/');
}

QString AlbumTemplate::ResolvePath(const QString& path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    const QString user = UserTemplateFolder(info.path()) + info.fileName();
    // With an empty file name or no per-user file, the caller's path comes back unchanged.
    return !info.fileName().isEmpty() && QFileInfo(user).isFile() ? user : path;
}

bool AlbumTemplate::OpenTemplate(const QString& path)
{
    if (!ReadTemplate(path))
        return false;
    ApplyToProgram();
    return true;
}

void AlbumTemplate::ApplyToProgram() const
{
    AppState& g = Glob();
    // Only values the template named overwrite the program's; a drawing-column flag that is
    // already on is never cleared here.
    if (m_masterFile)
        g.MasterListFile = *m_masterFile;
    if (m_treeFile)
        g.TreeMasterFile = *m_treeFile;
    if (m_nohinEncoding)
        g.NohinEncoding = *m_nohinEncoding;
    if (m_hasDraftColumns)
        g.HasDraftColumns = true;
}

std::optional<QString> AlbumTemplate::NohinEncodingOf(const XmlNode& root)
{
    const QList<XmlNode> nohin = root.childElements(QStringLiteral("Nohin"));
    if (nohin.isEmpty())
        return std::nullopt;
    // With several Nohin elements, the last one wins.
    return nohin.last().attribute(QStringLiteral("encoding"));
}

bool AlbumTemplate::ReadTemplate(const QString& path)
{
    // Reset so that a template lacking an element hands on nothing from the previous file.
    m_masterFile.reset();
    m_treeFile.reset();
    m_nohinEncoding.reset();
    m_hasDraftColumns = false;
    // A template may come with an album from elsewhere: one of more nodes than a template holds is not read.
    const XmlDocument doc = XmlDocument::load(NativePath(ResolvePath(path)), nullptr, XmlDocument::kMaxFileBytes,
                                              XmlDocument::kMostKeptNodes);
    // A file that fails to load, or one with more nodes than allowed, gives a null root.
    const XmlNode root = doc ? doc.documentElement() : XmlNode();
    if (!root) {
        // Without this allowance, control falls through to the plain warning at the end.
        if (m_allowMissing) {
            // A general album may do without a template.
            m_base = std::make_shared<PropertyList>();
            m_album = std::make_shared<PropertyList>();
            m_photo = std::make_shared<PropertyList>();
            return true;
        }
    } else {
        bool ok = true;
        // The walk stops at the first list that fails; unknown element names are skipped.
        for (XmlNode child = root.firstChild(); child && ok; child = child.nextSibling()) {
            if (!child.isElement())
                continue;
            const QString name = child.name();
            if (name == QLatin1String("Master"))
                m_masterFile = child.attribute(QStringLiteral("File"));
            else if (name == QLatin1String("Tree"))
                m_treeFile = child.attribute(QStringLiteral("File"));
            else if (name == QLatin1String("BasePropertyList"))
                ok = readList(child, m_base);
            else if (name == QLatin1String("AlbumPropertyList"))
                ok = readList(child, m_album);
            else if (name == QLatin1String("PhotoPropertyList"))
                ok = readList(child, m_photo);
        }
        // The encoding is read even when a list failed, but it is handed on only after a
        // successful read.
        m_nohinEncoding = NohinEncodingOf(root);
        // The album's attributes and its photos' become lists of the settings file, whose reader takes at most
        // kMostSettingsEntries entries of each: a template of more is refused here, naming the list, not the albums
        // made of it later.
        QString tooLong;
        // The album list is checked first, so only one over-long list is named.
        if (ok && m_album && m_album->count() > kMostSettingsEntries)
            tooLong = SettingsListTooLongText(QStringLiteral("AlbumPropertyList"));
        else if (ok && m_photo && m_photo->count() > kMostSettingsEntries)
            tooLong = SettingsListTooLongText(QStringLiteral("PhotoPropertyList"));
        // m_path changes only on success.
        if (ok && tooLong.isEmpty()) {
            m_path = path;
            return true;
        }
        if (!tooLong.isEmpty()) {
            MsgBox(QStringLiteral("テンプレート読込みエラー（") + path + QStringLiteral("）\r\n") + tooLong,
                   MB::OKOnly | MB::Exclamation);
            return false;
        }
    }
    // Reached for an unloadable file without the allowance and for any item that does not convert.
    MsgBox(QStringLiteral("テンプレート読込みエラー（") + path + QStringLiteral("）"), MB::OKOnly | MB::Exclamation);
    return false;
}

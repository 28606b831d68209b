#include "common/StandardDefinition.h"

#include "common/AlbumSettingsTree.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/OutsideFile.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString definitionPath(const QString& fileName)
{
    return NativePath(platform::programFolder() + QStringLiteral("/Def/") + fileName);
}

// The root element of an XML file loaded as it stands, without any message; null when it does not load.
XmlNode loadQuietly(const QString& path)
{
    if (path.trimmed().isEmpty())
        return {};
    const XmlDocument doc = XmlDocument::load(NativePath(path));
    return doc ? doc.documentElement() : XmlNode();
}

// What the probes take of an album or template settings file: its root element's name and attributes, and the
// album name of its first "AlbumPropertyList" (the "Value" of the first child keyed "アルバム名"). Taken from the tree
// of the file without its photo and drawing lists that every reader of an open shares (a full save holds every photo
// of the album, which a whole tree would hold many times over), or, when that tree refuses the file, read as a stream
// to its end keeping nothing else; a file that does not load as a whole gives nothing, as its tree does.
struct AlbumRoot {
    bool read = false;
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString albumName;

    bool has(const QString& attribute) const
    {
        return std::any_of(attributes.cbegin(), attributes.cend(), [&](const auto& a) { return a.first == attribute; });
    }
    QString value(const QString& attribute) const
    {
        for (const auto& [name, value] : attributes) {
            if (name == attribute)
                return value;
        }
        return QString();
    }
};

class AlbumRootReader : public XmlStreamHandler {
public:
    AlbumRoot root;

    bool startElement(const QString& name, const XmlStreamAttributes& attributes) override
    {
        const int depth = m_open++;
        if (depth == 0) {
            root.name = name;
            root.attributes = attributes.all();
        } else if (depth == 1 && name == QLatin1String("AlbumPropertyList") && !m_listSeen) {
            m_listSeen = true;
            m_inList = true;
        } else if (depth == 2 && m_inList && !m_nameFound
                   && attributes.value(QStringLiteral("Key")) == QStringLiteral("アルバム名")) {
            m_nameFound = true;
            root.albumName = attributes.value(QStringLiteral("Value"));
        }
        return true;
    }
    bool endElement() override
    {
        if (--m_open == 1)
            m_inList = false;
        return true;
    }
    bool text(QStringView) override { return true; }

private:
    int m_open = 0;
    bool m_listSeen = false;
    bool m_inList = false;
    bool m_nameFound = false;
};

// The album name of an album attribute list: the "Value" of its first entry keyed "アルバム名".
class AlbumNameReader : public XmlStreamHandler {
public:
    QString albumName;

    bool startElement(const QString&, const XmlStreamAttributes& attributes) override
    {
        if (m_open++ == 1 && attributes.value(QStringLiteral("Key")) == QStringLiteral("アルバム名")) {
            albumName = attributes.value(QStringLiteral("Value"));
            return false; // found: nothing more is read
        }
        return true;
    }
    bool endElement() override
    {
        --m_open;
        return true;
    }
    bool text(QStringView) override { return true; }

private:
    int m_open = 0;
};

AlbumRoot readAlbumRoot(const QString& path, QString* tooLarge = nullptr)
{
    if (path.trimmed().isEmpty())
        return {};
    // The tree the open's readers share (one parse of the file for all of them) holds all this reader takes. A file it
    // does not give is read here as before: a name a tree cannot hold refuses that tree but not this read. One that
    // holds more than the readers keep is refused by the open, and so here too.
    bool large = false;
    QString why;
    if (const XmlDocument tree = ReadAlbumSettingsTree(path, &large, &why)) {
        AlbumRootReader reader;
        const XmlNode top = tree.documentElement();
        reader.root.read = top.stream(reader);
        // The album attribute list is held as its text (AlbumSettingsPruning): read as the entries it stands for.
        if (const XmlNode list = top.firstChildElement(QStringLiteral("AlbumPropertyList"))) {
            AlbumNameReader names;
            XmlStreamElement(list, names);
            reader.root.albumName = names.albumName;
        }
        return reader.root;
    }
    if (large) {
        if (tooLarge)
            *tooLarge = why;
        return {};
    }
    const std::optional<QByteArray> bytes = platform::readOutsideFile(NativePath(path));
    if (!bytes)
        return {};
    AlbumRootReader reader;
    XmlStream stream(*bytes, reader, path);
    reader.root.read = stream.readAll();
    return reader.root.read ? reader.root : AlbumRoot();
}

void warn(const QString& text)
{
    MsgBox(text, MB::OKOnly | MB::Exclamation);
}

} // namespace

bool CheckBareFileName(const QString& name, const QString& attribute)
{
    if (IsBareFileName(name))
        return true;
    warn(QStringLiteral("アルバムファイルの ") + attribute + QStringLiteral(" に使用できないファイル名が指定されています。\r\n")
         + name);
    return false;
}

std::optional<StandardDefinition> LoadStandardDefinition(const QString& fileName)
{
    if (fileName.isEmpty() || !IsBareFileName(fileName))
        return std::nullopt;
    const QString path = definitionPath(fileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const XmlNode root = LoadXML(path);
    if (!root)
        return std::nullopt;
    StandardDefinition d;
    d.file = fileName;
    d.root = root;
    d.kind = root.firstChildElement(QStringLiteral("Kind")).text();
    d.name = root.firstChildElement(QStringLiteral("Name")).text();
    d.combination = root.firstChildElement(QStringLiteral("Combination"));
    if (d.combination) {
        for (const XmlNode& child : d.combination.childElements()) {
            const QString tag = child.name().toLower();
            if (tag == QLatin1String("photo"))
                d.photoStandard = child.text();
            else if (tag == QLatin1String("koji") || tag == QLatin1String("doboku"))
                d.workStandard = child.text();
        }
    }
    return d;
}

QString GetDefinitionName(const QString& fileName)
{
    if (fileName.isEmpty() || !IsBareFileName(fileName) || !QFileInfo(definitionPath(fileName)).isFile())
        return QString();
    const XmlNode root = LoadXML(definitionPath(fileName));
    return root ? root.firstChildElement(QStringLiteral("Name")).text() : QString();
}

QString UnreadableAlbumText(const QString& albumPath)
{
    return QStringLiteral("アルバムファイル『") + albumPath + QStringLiteral("』を読み込めません。\r\n")
        + QStringLiteral("ファイルが壊れているか、アルバムのファイルではありません。");
}

QString AlbumBeyondBoundText(const QString& albumPath, const QString& bound)
{
    return QStringLiteral("アルバムファイル『") + albumPath + QStringLiteral("』を読み込めません。\r\n") + bound;
}

bool RefuseNonRegularAlbum(const QString& albumPath)
{
    const QFileInfo info(NativePath(albumPath));
    if (!info.exists() || info.isFile())
        return false;
    MsgBox(UnreadableAlbumText(NativePath(albumPath)), MB::OKOnly | MB::Exclamation);
    return true;
}

AlbumProbe CheckAlbumTemplate(const QString& albumPath)
{
    AlbumProbe probe;
    // A file that is not there is the caller's to report; one that is there must be an album file.
    if (albumPath.trimmed().isEmpty() || !QFileInfo::exists(NativePath(albumPath)))
        return probe;
    QString tooLarge;
    const AlbumRoot root = readAlbumRoot(albumPath, &tooLarge);
    if (!root.read || root.name != kAlbumRootName) {
        // A file past a bound of what the readers keep is named with that bound.
        warn(tooLarge.isEmpty() ? UnreadableAlbumText(NativePath(albumPath))
                                : AlbumBeyondBoundText(NativePath(albumPath), tooLarge));
        return probe;
    }
    const QString kensaMode = QStringLiteral("KENSAMODE");
    const QString templateName = QStringLiteral("TemplateName");
    if (!CheckBareFileName(root.value(templateName), templateName))
        return probe;
    if (root.has(kensaMode)) {
        const QString file = root.value(kensaMode);
        if (!CheckBareFileName(file, kensaMode))
            return probe;
        probe.hasKensaMode = true;
        probe.kensaModeFile = file;
        probe.albumMode = root.value(QStringLiteral("AlbumMode"));
        if (!file.isEmpty() && FileExists(definitionPath(file))) {
            probe.definition = LoadStandardDefinition(file);
            if (!probe.definition)
                return probe; // the definition does not load: the reader has said why
        }
    }
    probe.format = root.has(QStringLiteral("Version")) ? AlbumFormat::Current : AlbumFormat::Old;
    return probe;
}

bool CheckOpenAlbumFile(const QString& path, AlbumProbe* probe)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) {
        warn(QStringLiteral("ファイル名を指定してください。"));
        return false;
    }
    // Trailing blanks of a file name do not count when the file is looked for (as on Windows). What is there but
    // is no regular file is refused as a file that cannot be read, as File>Open refuses it.
    if (!QFileInfo::exists(NativePath(trimmed))) {
        warn(QStringLiteral("該当ファイルが存在しません。"));
        return false;
    }
    if (RefuseNonRegularAlbum(trimmed))
        return false;
    switch (CheckAlbumFolder(trimmed)) {
    case AlbumFolderCheck::Writable: break;
    case AlbumFolderCheck::ReadOnlyFolder: warn(QStringLiteral("指定フォルダが読み取り専用になっています")); return false;
    case AlbumFolderCheck::DriveNotReady: warn(QStringLiteral("指定ドライブの準備が出来ていません")); return false;
    case AlbumFolderCheck::ReadOnlyDrive: warn(QStringLiteral("指定ドライブが読み取り専用になっています")); return false;
    case AlbumFolderCheck::NoFreeSpace: warn(QStringLiteral("指定ドライブの空き容量がありません")); return false;
    default: return false; // the check has shown its error
    }
    const QString dot = QStringLiteral(".");
    const bool general = trimmed.section(dot, -1) == QLatin1String("qmb");
    const QString extension = path.contains(dot) ? path.section(dot, -1) : QString();
    const bool usable = general ? extension == QLatin1String("qmb")
                                : (extension == QLatin1String("qma") || extension == QLatin1String("qmt"));
    if (!usable) {
        warn(QStringLiteral("指定したファイルは使用できません。"));
        return false;
    }
    AlbumProbe found = CheckAlbumTemplate(trimmed);
    found.isGeneralAlbum = general;
    switch (found.format) {
    case AlbumFormat::Current:
        found.envFileName = kEnvCurrentFormat;
        if (probe)
            *probe = found;
        return true;
    case AlbumFormat::Old:
        warn(kOldFormatText);
        return false;
    default:
        return false;
    }
}

void ClearStandardDefinition()
{
    AppState& g = Glob();
    g.KensaKind.clear();
    g.KensaModeFile.clear();
    g.KensaName.clear();
    g.KensaPhotoStandard.clear();
    g.KensaWorkStandard.clear();
    g.KensaModeDoc = XmlNode();
    g.KensaCombination = XmlNode();
}

void ApplyStandardDefinition(const StandardDefinition& d)
{
    AppState& g = Glob();
    g.KensaModeFile = d.file;
    g.KensaModeDoc = d.root;
    g.KensaKind = d.kind;
    g.KensaName = d.name;
    g.KensaCombination = d.combination;
    g.KensaPhotoStandard = d.photoStandard;
    g.KensaWorkStandard = d.workStandard;
    g.EnvFileName.clear();
}

void ClearAlbumValues()
{
    ClearStandardDefinition();
    AppState& g = Glob();
    g.MasterListFile.clear();
    g.TreeMasterFile.clear();
    g.NohinEncoding.clear();
    g.StartFolderNames.clear();
    g.HasDraftColumns = false;
}

bool ApplyAlbumProbe(const AlbumProbe& probe)
{
    AppState& g = Glob();
    ClearAlbumValues();
    if (probe.definition) {
        ApplyStandardDefinition(*probe.definition);
    } else if (probe.hasKensaMode && !probe.kensaModeFile.isEmpty()) {
        // A standard whose definition is not installed here: the album keeps its name of it and its kind, so that
        // its save writes them back as they were.
        g.KensaModeFile = probe.kensaModeFile;
        g.KensaKind = probe.albumMode;
    }
    if (probe.envFileName)
        g.EnvFileName = *probe.envFileName;
    return probe.definition.has_value();
}

XmlNode KensaModeDoc()
{
    return Glob().KensaModeDoc;
}

XmlNode KensaCombinationNode()
{
    return Glob().KensaCombination;
}

bool IsCustomerTemplateAlbum(const QString& path)
{
    const AlbumRoot root = readAlbumRoot(path);
    return root.read && root.value(QStringLiteral("TemplateName")) == kCustomerTemplateName;
}

AlbumHeader ReadAlbumHeader(const QString& path)
{
    AlbumHeader h;
    const AlbumRoot root = readAlbumRoot(path);
    h.version = root.value(QStringLiteral("Version"));
    h.templateName = root.value(QStringLiteral("TemplateName"));
    h.albumName = root.albumName;
    return h;
}

bool ReadEnvDefaults(const QString& path, const QString& envFileName, QString& templateName, QString& edition)
{
    const XmlNode root = loadQuietly(path);
    if (!root)
        return false;
    for (const XmlNode& child : root.childNodes()) {
        if (child.name() != QLatin1String("OrvaneEnv"))
            continue;
        const QString name = child.attribute(QStringLiteral("Name"));
        if (name == QLatin1String("DefaultTemplateName"))
            templateName = child.attribute(QStringLiteral("Value"));
        else if (name == QLatin1String("Edition") && envFileName == kEnvPublicWorks)
            edition = child.attribute(QStringLiteral("Value"));
    }
    return true;
}

void ShowTemplateMessage(const QString& templateFolder, const QString& templateName, const QString& event)
{
    if (templateName.isEmpty() || !IsBareFileName(templateName))
        return;
    const QString path = NativePath(templateFolder + QLatin1Char('/') + templateName);
    if (!QFileInfo(path).isFile())
        return;
    try {
        const XmlNode root = LoadXML(path, XmlDocument::kMaxFileBytes, XmlDocument::kMostKeptNodes);
        if (!root)
            return;
        const XmlNode message = root.selectSingleNode(
            QStringLiteral("Message/*[name()=$event][@Flag='True' and @Data!='']"), {{QStringLiteral("event"), event}});
        if (message)
            warn(message.attribute(QStringLiteral("Data")));
    } catch (const AppError&) {
        // A template whose messages cannot be read shows none.
    }
}

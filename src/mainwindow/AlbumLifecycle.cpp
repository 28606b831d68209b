#include "mainwindow/AlbumLifecycle.h"

#include "album/AlbumDatabase.h"
#include "album/EnvironmentList.h"
#include "album/Photo.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString envFolder()
{
    return platform::programFolder() + QStringLiteral("/Env/");
}

QString attributeText(const Photo& photo, const QString& key)
{
    const PropertyListPtr& list = photo.propertyList();
    const PropertyPtr p = list ? list->Item(key) : nullptr;
    return p ? p->text() : QString();
}

bool isCustomerCode(const QString& editionCode)
{
    return editionCode.startsWith(QLatin1Char('1'));
}

} // namespace

// ---- What FormRedraw carries out -------------------------------------------------------------------------------

RedrawChoice RedrawChoiceFor(const QString& editionCode, const QString& albumFilePath, bool albumFileExists,
                             const QString& relationFile, const StartMenuResult& menu)
{
    if (isCustomerCode(editionCode))
        return albumFileExists ? RedrawChoice{RedrawAction::OpenFile, albumFilePath} : RedrawChoice{RedrawAction::NewAlbum, {}};
    if (editionCode == QLatin1String("2"))
        return {RedrawAction::CsvImport, menu.albumFilePath};
    if (!relationFile.isEmpty())
        return {RedrawAction::OpenFile, menu.albumFilePath};
    switch (menu.choice) {
    case StartChoice::NewAlbum:
    case StartChoice::Catalogue:
        return {RedrawAction::NewAlbum, {}};
    case StartChoice::RecentAlbum:
    case StartChoice::OtherFile:
        return {RedrawAction::OpenFile, menu.albumFilePath};
    case StartChoice::Template:
        return {RedrawAction::OpenTemplate, menu.albumFilePath};
    default:
        return {};
    }
}

// ---- Texts -----------------------------------------------------------------------------------------------------

QString CloseQuestionText(const QString& albumFileName)
{
    return QStringLiteral("現在編集中の[ ") + albumFileName + QStringLiteral(" ] を閉じてもいいですか？");
}

QString EnvironmentMissingText(const QString& envFileName)
{
    return QStringLiteral("環境設定ファイル ： ") + envFileName + QStringLiteral(" が見つかりません");
}

QString AlbumFolderCheckText(int check)
{
    switch (check) {
    case AlbumFolderCheck::ReadOnlyFolder: return QStringLiteral("指定フォルダが読み取り専用になっています");
    case AlbumFolderCheck::DriveNotReady: return QStringLiteral("指定ドライブの準備が出来ていません");
    case AlbumFolderCheck::ReadOnlyDrive: return QStringLiteral("指定ドライブが読み取り専用になっています");
    case AlbumFolderCheck::NoFreeSpace: return QStringLiteral("指定ドライブの空き容量がありません");
    default: return QString();
    }
}

QString NewAlbumFailureText(const QString& description, int number)
{
    return QStringLiteral("Command_FileNew:\r") + description + QStringLiteral(": ") + QString::number(number);
}

QString MissingPhotoLine(const Photo& photo)
{
    return QStringLiteral("　写真タイトル：") + attributeText(photo, QStringLiteral("写真タイトル")) + QStringLiteral("，")
        + QStringLiteral("　工種：") + attributeText(photo, QStringLiteral("工種")) + QStringLiteral("，")
        + QStringLiteral("　作業内容：") + attributeText(photo, QStringLiteral("作業内容")) + kCrLf;
}

QString MissingPhotosText(int count, const QStringList& lines, bool customerEdition)
{
    if (!customerEdition)
        return QStringLiteral("写真ファイルが存在しないデータがあります。") + kCrLf
            + QStringLiteral("納品データチェックを行ってください。");
    QString text = QStringLiteral("写真ファイルが存在しないデータがあります（データ数：") + QString::number(count)
        + QStringLiteral("）") + kCrLf + QStringLiteral("写真ファイルを再登録してください") + kCrLf + kCrLf
        + lines.mid(0, 10).join(QString());
    if (count > 10)
        text += QStringLiteral("　　.....（11件以上は表示を省略しています）");
    return text;
}

// ---- Names -----------------------------------------------------------------------------------------------------

QString AlbumTitleFromPath(const QString& path)
{
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    for (const char* extension : {".qma", ".qmb", ".qmt"}) {
        const qsizetype at = name.indexOf(QLatin1String(extension));
        if (at >= 0)
            return name.left(at);
    }
    return name;
}

QString WithAlbumExtension(const QString& path, const QString& extension)
{
    if (path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path + extension;
}

bool SaveAsTargetTaken(const QString& path, bool generalAlbum)
{
    if (FileExists(path))
        return false;
    // The name without its last four characters (the extension with its dot) and the files folder's ending.
    const QString folder = path.left(path.size() - 4) + (generalAlbum ? QStringLiteral("I.Files") : QStringLiteral(".Files"));
    return FolderExists(folder);
}

QString UserTemplateName(const QString& albumFileName)
{
    return QString(albumFileName).replace(QStringLiteral(".qma"), QStringLiteral(".qmt"));
}

QString AlbumNameForTemplate(const QString& templateFileName)
{
    return templateFileName.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".qma");
}

// ---- Environment -----------------------------------------------------------------------------------------------

bool LoadEnvironmentFile(const QString& envFileName)
{
    AppState& g = Glob();
    g.Environments = std::make_shared<EnvironmentList>();
    if (envFileName.isEmpty() || !IsBareFileName(envFileName))
        return false;
    return g.Environments->openEnvironmentList(NativePath(envFolder() + envFileName));
}

bool LoadChosenEnvironment()
{
    AppState& g = Glob();
    const QString title = QStringLiteral("Orvane");
    auto load = [&](const QString& file) {
        if (LoadEnvironmentFile(file))
            return true;
        MsgBox(EnvironmentMissingText(file), MB::OKOnly | MB::Critical, title);
        return false;
    };
    if (isCustomerCode(g.EditionCode)) {
        g.IsGeneralAlbum = true;
        if (!load(kEnvCustomer))
            return false;
        return OrvaneMain::LoadCustomerComboList();
    }
    WriteDiagnosticLog(QStringLiteral(",環境設定ファイル:") + envFolder() + g.EnvFileName);
    if (!load(g.EnvFileName))
        return false;
    if (g.IsGeneralAlbum) {
        g.Environments.reset();
        return load(kEnvGeneral);
    }
    return true;
}

QString EnvironmentValue(const QString& name)
{
    const auto& env = Glob().Environments;
    return env ? env->value(name) : QString();
}

QString EnvironmentTemplateFolder()
{
    return platform::programFolder() + QLatin1Char('/') + EnvironmentValue(EnvironmentName::TemplateFolder)
        + QLatin1Char('/');
}

QString EnvironmentMasterFolder()
{
    return Glob().DataFolder + QLatin1Char('/') + EnvironmentValue(EnvironmentName::MasterFolder) + QLatin1Char('/');
}

bool TemplateFolderExists()
{
    const QString name = EnvironmentValue(EnvironmentName::TemplateFolder);
    return !name.isEmpty() && FolderExists(EnvironmentTemplateFolder());
}

// ---- Start-up services ----------------------------------------------------------------------------------------

namespace OrvaneMain {

void PhotoFolAutoMake(SortPhotoFolderCtl& tree)
{
    AppState& g = Glob();
    if (g.AlbumOpenMode != OpenMode::NewAlbum || g.SystemSettings[Setting::AutoFolders] != QLatin1String("1"))
        return;
    if (g.TreeMasterFile.isEmpty() || !IsBareFileName(g.TreeMasterFile))
        return;
    const QString master = NativePath(platform::programFolder() + QStringLiteral("/Masters/") + g.TreeMasterFile);
    if (!FileExists(master))
        return;
    const XmlNode root = LoadXML(master);
    if (!root)
        return;
    g.StartFolderNames.clear();
    for (const XmlNode& child : root.childElements())
        g.StartFolderNames << child.attribute(QStringLiteral("Name"));
    tree.doCommand(QStringLiteral("StartFolderNew"));
    WriteDiagnosticLog(QStringLiteral(",[PhotoFolAutoMake]:StartFolderNew=OK"));
    tree.doCommand(QStringLiteral("MasterFolder"));
    WriteDiagnosticLog(QStringLiteral(",[PhotoFolAutoMake]:MasterFolder=OK"));
}

bool LoadCustomerComboList()
{
    const XmlDocument doc = XmlDocument::load(NativePath(platform::programFolder() + QStringLiteral("/halven/hal_cmblist.xml")));
    const XmlNode root = doc ? doc.documentElement() : XmlNode();
    if (!root)
        return false;
    auto nameOf = [](const XmlNode& node) {
        if (!node.hasAttribute(QStringLiteral("Name")))
            throw AppError(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"),
                           QStringLiteral("LoadCustomerComboList"));
        return node.attribute(QStringLiteral("Name"));
    };
    QList<CustomerComboEntry> entries;
    for (const XmlNode& node : root.childElements()) {
        CustomerComboEntry entry;
        entry.Name = nameOf(node);
        for (const XmlNode& child : node.childElements())
            entry.items.append({nameOf(child), child.attribute(QStringLiteral("Check"))});
        entries.append(entry);
    }
    Glob().CustomerComboList = entries;
    return true;
}

} // namespace OrvaneMain

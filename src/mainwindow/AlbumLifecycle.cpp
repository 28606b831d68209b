/*
 * Decides what the main window's redraw opens, loads the environment list into the shared
 * application state, and runs two start-up services. RedrawChoiceFor checks the edition code
 * first, then the command-line relation file, then the start menu's answer. LoadChosenEnvironment
 * loads through LoadEnvironmentFile, which replaces Glob().Environments before it tries the file;
 * EnvironmentValue and the folder helpers read that list. PhotoFolAutoMake fills StartFolderNames
 * before it commands the tree, and LoadCustomerComboList replaces CustomerComboList only after
 * every node has been read.
 */
#include "mainwindow/AlbumLifecycle.h"

#include "album/AlbumSession.h"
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

QString envFolder()
{
    return platform::programFolder() + QStringLiteral("/Env/");
}

bool isCustomerCode(const QString& editionCode)
{
    // Any code whose first character is '1' counts, so both "1" and "12" are the customer edition.
    return editionCode.startsWith(QLatin1Char('1'));
}

} // namespace

// ---- What FormRedraw carries out -------------------------------------------------------------------------------

RedrawChoice RedrawChoiceFor(const QString& editionCode, const QString& albumFilePath, bool albumFileExists,
                             const QString& relationFile, const StartMenuResult& menu)
{
    // The customer edition ignores both the relation file and the start menu's answer.
    if (isCustomerCode(editionCode))
        return albumFileExists ? RedrawChoice{RedrawAction::OpenFile, albumFilePath} : RedrawChoice{RedrawAction::NewAlbum, {}};
    // Edition "2" always imports, with the file the start menu's result carries.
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
    // Any other choice gives RedrawAction::Nothing with an empty file.
    default:
        return {};
    }
}

// ---- Texts ----------------------------------------------------------------------------------------------------

QString EnvironmentMissingText(const QString& envFileName)
{
    return QStringLiteral("環境設定ファイル ： ") + envFileName + QStringLiteral(" が見つかりません");
}

// ---- Environment -----------------------------------------------------------------------------------------------

bool LoadEnvironmentFile(const QString& envFileName)
{
    AppState& g = Glob();
    // The list is replaced before the name is checked, so after a false return the earlier
    // environment is gone as well.
    g.Environments = std::make_shared<EnvironmentList>();
    if (envFileName.isEmpty() || !IsBareFileName(envFileName))
        return false;
    return g.Environments->openEnvironmentList(NativePath(envFolder() + envFileName));
}

bool LoadChosenEnvironment(AlbumSession& session)
{
    AppState& g = Glob();
    const QString title = QStringLiteral("Orvane");
    // Each file that fails shows its own critical message before false is returned.
    auto load = [&](const QString& file) {
        if (LoadEnvironmentFile(file))
            return true;
        MsgBox(EnvironmentMissingText(file), MB::OKOnly | MB::Critical, title);
        return false;
    };
    if (isCustomerCode(session.editionCode())) {
        // The album is marked general before the customer file loads, so it stays general even
        // when that load fails.
        session.setGeneralAlbum(true);
        if (!load(kEnvCustomer))
            return false;
        return OrvaneMain::LoadCustomerComboList();
    }
    WriteDiagnosticLog(QStringLiteral(",環境設定ファイル:") + envFolder() + g.EnvFileName);
    if (!load(g.EnvFileName))
        return false;
    // A general album still needs the chosen file to load first; that list is then dropped and the
    // general file loaded in its place.
    if (session.isGeneralAlbum()) {
        g.Environments.reset();
        return load(kEnvGeneral);
    }
    return true;
}

QString EnvironmentValue(const QString& name)
{
    const auto& env = Glob().Environments;
    // With no list loaded, or after the reset in LoadChosenEnvironment, every name reads as an
    // empty string.
    return env ? env->value(name) : QString();
}

QString EnvironmentTemplateFolder()
{
    // With no TemplateFolder value this gives the program folder plus "//", which is why
    // TemplateFolderExists checks the name first.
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

void PhotoFolAutoMake(SortPhotoFolderCtl& tree, int openMode)
{
    AppState& g = Glob();
    // Runs only for open mode NewAlbum with the AutoFolders setting exactly "1"; any other value
    // does nothing.
    if (openMode != OpenMode::NewAlbum || g.SystemSettings[Setting::AutoFolders] != QLatin1String("1"))
        return;
    if (g.TreeMasterFile.isEmpty() || !IsBareFileName(g.TreeMasterFile))
        return;
    const QString master = NativePath(platform::programFolder() + QStringLiteral("/Masters/") + g.TreeMasterFile);
    if (!FileExists(master))
        return;
    const XmlNode root = LoadXML(master);
    if (!root)
        return;
    // The names are cleared only once the master has been parsed; every earlier return leaves the
    // previous StartFolderNames.
    g.StartFolderNames.clear();
    for (const XmlNode& child : root.childElements())
        g.StartFolderNames << child.attribute(QStringLiteral("Name"));
    // The names must be in place before "StartFolderNew"; "MasterFolder" runs after it.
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
        // A node without "Name" throws AppError 91, which ends the whole load before
        // CustomerComboList is touched.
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
    // Assigned only after every entry and item was read, so a throw keeps the previous list.
    Glob().CustomerComboList = entries;
    return true;
}

} // namespace OrvaneMain

/*
 * Turns the start menu's state into an answer for the main window. AcceptMenuChoice sends each
 * option to its own accept helper. Each helper starts from the context's edition, album kind and
 * an open mode, then fills in the environment file, album path, title and probed definition. A
 * helper returns nothing after a message or a cancel, which keeps the menu open.
 * ApplyStartMenuResult then copies an accepted answer into the global state and the album session.
 * The offered standards come from SetYoryo's lines, which BuildStandardLists turns into
 * StandardList and five tab lists; OptionRule and MenuChoiceReady decide which controls and OK are
 * enabled.
 */
#include "startmenu/StartMenu.h"

#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/DiagnosticLog.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString envFolder()
{
    // The program folder's Env folder. SetYoryo lists it when the data folder has no status file,
    // and BuildStandardLists always reads environment files from here.
    return platform::programFolder() + QStringLiteral("/Env");
}

void warn(const QString& text)
{
    MsgBox(text, MB::OKOnly | MB::Exclamation);
}

// The general album flag of a path: its last "."-field is "qmb" (case-sensitive).
bool isGeneralPath(const QString& path)
{
    // section(-1) takes the text after the last dot: " C:/a/b.qmb " gives "qmb" (true), "b.QMB"
    // gives false. A path without any dot yields itself, so only the bare text "qmb" would count.
    return path.trimmed().section(QLatin1Char('.'), -1) == QLatin1String("qmb");
}

StartMenuResult startResult(const StartMenuInput& input, const StartMenuContext& context, int openMode)
{
    // Only choice, open mode, edition and album kind are set; paths, title, environment file and
    // probe stay empty for the caller to fill.
    StartMenuResult r;
    r.choice = input.choice;
    r.albumOpenMode = openMode;
    r.editionCode = context.editionCode;
    r.isGeneralAlbum = context.isGeneralAlbum;
    return r;
}

std::optional<StartMenuResult> acceptNewAlbum(const StartMenuInput& input, const StartMenuContext& context)
{
    // The log line is written before the template check, so a refused attempt is logged too.
    WriteDiagnosticLog(QStringLiteral(", アルバム新規作成"));
    StartMenuResult r = startResult(input, context, OpenMode::NewAlbum);
    // Empty when no line of the current tab is both current and selected (see
    // frm_Menu::acceptChoice).
    if (input.selectedTemplate.isEmpty()) {
        MsgBox(kNoStandardText, MB::OKOnly);
        return std::nullopt;
    }
    // Looks the template up in the context's standardList, whose entries are "template;file".
    r.envFileName = EnvFileForTemplate(context.standardList, input.selectedTemplate);
    WriteDiagnosticLog(QStringLiteral(", アルバム：") + r.envFileName + QLatin1Char('(') + input.selectedTemplate
                       + QLatin1Char(')'));
    QString request;
    // The general environment and the customer environment both make a general album. Only the
    // customer one also takes its edition from the command line and sends a request to the place
    // dialog. Any other environment keeps the context's album kind and an empty request.
    if (r.envFileName == kEnvGeneral) {
        WriteDiagnosticLog(QStringLiteral(", アルバム作成場所指定1"));
        r.isGeneralAlbum = true;
    } else {
        WriteDiagnosticLog(QStringLiteral(", アルバム作成場所指定2"));
        if (r.envFileName == kEnvCustomer) {
            r.isGeneralAlbum = true;
            r.editionCode = CustomerEditionCode(context.commandLine, r.editionCode);
            request = kCustomerNewAlbumRequest;
        }
    }
    // A cancelled place dialog gives nothing, so the menu stays open.
    const auto place = SelectNewAlbumPath(r.isGeneralAlbum, request);
    if (!place)
        return std::nullopt;
    r.albumFilePath = place->albumFilePath;
    r.albumTitleName = place->titleName;
    r.newAlbumRequest = place->request;
    return r;
}

std::optional<StartMenuResult> acceptCatalogue(const StartMenuInput& input, const StartMenuContext& context)
{
    StartMenuResult r = startResult(input, context, OpenMode::NewAlbum);
    // Loaded from the data folder's Def. When it does not load, or no catalogue callback was
    // supplied, the choice ends silently with nothing.
    const XmlNode root = LoadXML(NativePath(Glob().DataFolder + QStringLiteral("/Def/ModeList.xml")));
    if (!root || !context.runCatalogue)
        return std::nullopt;
    const auto chosen = context.runCatalogue(root);
    if (!chosen)
        return std::nullopt;
    const StandardChoice& standard = chosen->first;
    // The catalogue's choice carries its definition, so the probe is marked as having a Kensa
    // mode. ApplyStartMenuResult applies it just as it applies a probe read from a file.
    r.probe.hasKensaMode = true;
    r.probe.kensaModeFile = standard.definition.file;
    r.probe.definition = standard.definition;
    r.envFileName = standard.envFileName;
    r.isGeneralAlbum = standard.isGeneralAlbum;
    r.editionCode = standard.editionCode;
    // The album path, title and request come from the place half of the pair, and the standard's
    // values from the first half.
    r.albumFilePath = chosen->second.albumFilePath;
    r.albumTitleName = chosen->second.titleName;
    r.newAlbumRequest = chosen->second.request;
    return r;
}

std::optional<StartMenuResult> acceptRecent(const StartMenuInput& input, const StartMenuContext& context)
{
    StartMenuResult r = startResult(input, context, OpenMode::OpenAlbum);
    const QString path = input.recentPath;
    // For this choice MenuChoiceReady is false only when no line is chosen, so the path is
    // non-empty below.
    if (!MenuChoiceReady(input.choice, !path.isEmpty()))
        return std::nullopt; // OK is not offered without a line
    // Set from the extension before the file is checked, from the untrimmed list text.
    r.isGeneralAlbum = isGeneralPath(path);
    // What is there but is no regular file is refused by the probe as a file that cannot be read.
    if (!QFileInfo::exists(NativePath(path))) {
        warn(kRecentMissingText);
        return std::nullopt;
    }
    r.albumTitleName = RecentAlbumTitle(path);
    // Only the current format is accepted, and the album path is the list text as it stands. An
    // old format gets a warning; any other format ends here without a message of its own.
    r.probe = CheckAlbumTemplate(path);
    switch (r.probe.format) {
    case AlbumFormat::Current:
        r.envFileName = kEnvCurrentFormat;
        r.albumFilePath = path;
        return r;
    case AlbumFormat::Old:
        warn(kOldFormatText);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<StartMenuResult> acceptFile(const StartMenuInput& input, const StartMenuContext& context, int openMode)
{
    StartMenuResult r = startResult(input, context, openMode);
    const QString trimmed = input.fileName.trimmed();
    // Only "その他のファイルを開く" refuses customer-template albums; the template choice skips this check.
    if (openMode == OpenMode::OpenAlbum && IsCustomerTemplateAlbum(trimmed)) {
        warn(kCustomerFileText);
        return std::nullopt;
    }
    // Gets the untrimmed name and fills the probe; false refuses the choice.
    if (!CheckOpenAlbumFile(input.fileName, &r.probe))
        return std::nullopt;
    // The environment file is empty when the probe has none. The album kind keeps the context's
    // value unless the probe sets one.
    r.envFileName = r.probe.envFileName.value_or(QString());
    r.isGeneralAlbum = r.probe.isGeneralAlbum.value_or(r.isGeneralAlbum);
    // The stored path is the trimmed name, unlike the name given to the probe.
    r.albumFilePath = trimmed;
    return r;
}

} // namespace

QStringList SetYoryo()
{
    // The status file lives in the data folder, while the fallback list comes from the program
    // folder's Env.
    const QString status = Glob().DataFolder + QStringLiteral("/Env/Ystatus.ini");
    WriteDiagnosticLog(QStringLiteral(", Ysettei.iniファイルから環境ファイルを読み込み、リストに設定:") + status);
    QStringList list;
    const QString comma = QStringLiteral(",");
    // Without a regular status file, every file of Env is offered in name order. Those lines have
    // no comma, so BuildStandardLists puts them on the last tab.
    if (QFileInfo(status).isFile()) {
        bool ok = true;
        QString why;
        const QStringList lines = platform::readLinesCp932(status, &ok, &why);
        // An unreadable status file shows its message and offers nothing.
        if (!ok) {
            MsgBox(platform::unreadableUserFileText(status, why) + QStringLiteral(" 75 (SetYoryo)"));
            return list;
        }
        // A line is kept only when its second field is exactly "1", and it is rewritten as first
        // and third field. "Std.env,1,2" becomes "Std.env,2"; "Std.env,0,2" is dropped.
        for (const QString& line : lines)
            if (GetField(line, comma, 2) == QLatin1String("1"))
                list << GetField(line, comma, 1) + comma + GetField(line, comma, 3);
        return list;
    }
    for (const QString& name : QDir(envFolder()).entryList(QDir::Files, QDir::Name))
        list << name;
    return list;
}

StandardLists BuildStandardLists(const QStringList& envFileList, const QString& editionCode)
{
    StandardLists lists;
    const QString comma = QStringLiteral(",");
    for (const QString& line : envFileList) {
        const QString file = GetField(line, comma, 1);
        bool numeric = false;
        // Anything but 0 to 3 goes to the last tab: "X.env,7" and "X.env" (no number) both give
        // tab 4.
        int tab = GetField(line, comma, 2).trimmed().toInt(&numeric);
        if (!numeric || tab < 0 || tab > 3)
            tab = 4;
        QString templateName;
        QString edition;
        // Only a bare file name is read; a name with folder parts leaves templateName empty and
        // the entry unlisted.
        const bool loaded = IsBareFileName(file)
            && ReadEnvDefaults(envFolder() + QLatin1Char('/') + file, file, templateName, edition);
        // Every line gets an entry, even ";file" when nothing loaded, so StandardList stays
        // index-aligned with envFileList.
        lists.standardList << templateName + QLatin1Char(';') + file;
        if (!loaded || templateName.isEmpty())
            continue;
        // With edition "0" the customer environment stays in StandardList but is left off every
        // tab.
        if (editionCode == QLatin1String("0") && file == kEnvCustomer)
            continue;
        lists.tabs[tab] << templateName;
    }
    return lists;
}

StandardLists LoadStandardLists(const QString& editionCode)
{
    StandardLists lists = BuildStandardLists(SetYoryo(), editionCode);
    // Stored globally so start-up code that skips the menu can still find templates.
    Glob().StandardList = lists.standardList;
    return lists;
}

int FirstFilledTab(const StandardLists& lists)
{
    for (int i = 0; i < int(lists.tabs.size()); ++i)
        if (!lists.tabs[i].isEmpty())
            return i;
    return -1;
}

OptionState OptionRule(int choice)
{
    // NewAlbum enables both the standard lists and the mode list; the other options enable one
    // group each; None or any unknown value enables nothing.
    OptionState s;
    switch (choice) {
    case StartChoice::NewAlbum: s.standardLists = true; s.modeList = true; break;
    case StartChoice::RecentAlbum: s.recentList = true; break;
    case StartChoice::OtherFile: s.fileBox = true; break;
    case StartChoice::Catalogue: s.modeList = true; break;
    case StartChoice::Template: s.fileBox = true; break;
    default: break;
    }
    return s;
}

bool MenuChoiceReady(int choice, bool recentLineChosen)
{
    // Only the recent option depends on a chosen line; every other option, None included, is ready
    // at once.
    return choice != StartChoice::RecentAlbum || recentLineChosen;
}

QString RecentAlbumTitle(const QString& path)
{
    QString name = GetFileName(path);
    // The first ".qma" wins, and only then ".qmb" is tried, case-sensitively. "x.qmb.qma" gives
    // "x.qmb", "a.qmb" gives "a", and "note.txt" stays whole.
    qsizetype at = name.indexOf(QLatin1String(".qma"));
    if (at < 0)
        at = name.indexOf(QLatin1String(".qmb"));
    return at < 0 ? name : name.left(at);
}

std::optional<StartMenuResult> AcceptMenuChoice(const StartMenuInput& input, const StartMenuContext& context)
{
    switch (input.choice) {
    case StartChoice::NewAlbum: return acceptNewAlbum(input, context);
    case StartChoice::Catalogue: return acceptCatalogue(input, context);
    case StartChoice::RecentAlbum: return acceptRecent(input, context);
    case StartChoice::OtherFile: return acceptFile(input, context, OpenMode::OpenAlbum);
    case StartChoice::Template: return acceptFile(input, context, OpenMode::TemplateAsAlbum);
    // With no option checked, OK still yields an answer holding the context's values and choice
    // None, rather than nothing.
    default: {
        StartMenuResult r;
        r.editionCode = context.editionCode;
        r.isGeneralAlbum = context.isGeneralAlbum;
        r.albumOpenMode = context.albumOpenMode;
        return r;
    }
    }
}

bool ApplyStartMenuResult(const StartMenuResult& result, AlbumSession& session)
{
    // Cleared first so a definition from an earlier answer does not survive when this probe
    // carries none.
    ClearStandardDefinition();
    const bool definition = ApplyAlbumProbe(result.probe);
    Glob().EnvFileName = result.envFileName;
    session.setOpenMode(result.albumOpenMode);
    session.setGeneralAlbum(result.isGeneralAlbum);
    session.setEditionCode(result.editionCode);
    session.setAlbumTitleName(result.albumTitleName);
    return definition;
}

QString NewsPageUrl()
{
    QString server = platform::SettingsStore(RegistryAppName()).read(kSystemSection, kNewsServerValue).trimmed();
    if (server.isEmpty())
        return QString();
    if (!server.endsWith(QLatin1Char('/')))
        server += QLatin1Char('/');
    return server + QStringLiteral("news.aspx");
}

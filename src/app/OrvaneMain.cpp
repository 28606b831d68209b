#include "app/OrvaneMain.h"

#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/OrvaneIni.h"
#include "common/ReInput.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "exchange/BlackboardSearch.h"
#include "exchange/mdl_Zelkor.h"
#include "mainwindow/AlbumLifecycle.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/MainWindowRules.h"
#include "platform/OutsidePrograms.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "startmenu/NewAlbumLocation.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/StandardsCatalogue.h"
#include "startmenu/StartMenu.h"
#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace OrvaneMain {

namespace {

constexpr int kErrFileNotFound = 53;
constexpr int kErrFileAccess = 75;

void deleteIfExists(const QString& path)
{
    if (QFileInfo(path).isFile()) {
        QFile f(path);
        f.setPermissions(f.permissions() | QFile::WriteOwner);
        f.remove();
    }
}

// The diagnostic log's folder and file when "Test.txt" asks for it.
void startDiagnosticLog()
{
    StartDiagnosticLog(DiagnosticLogFolder(Glob().RegistrySuffix, QStringLiteral("Main")), QStringLiteral("Main_"),
                       QStringLiteral("Main_yymmdd-hhmmss.log"));
}

} // namespace

bool CsvImportSwitch(const QString& text, QString* controlFile)
{
    const QString head = text.trimmed();
    if (!head.startsWith(QLatin1String("/c")))
        return false;
    const QString rest = head.mid(2);
    // "/c" as a word of its own: the control file is the rest of the line.
    if (rest.isEmpty() || rest.at(0).isSpace()) {
        if (controlFile)
            *controlFile = rest.trimmed();
        return true;
    }
    // Glued to the switch: only a control file that is there, and only when the line is not itself the path of
    // something there ("/cdrom/x.qma").
    const QString glued = rest.trimmed();
    if (QFileInfo::exists(head) || !QFileInfo(glued).isFile())
        return false;
    if (controlFile)
        *controlFile = glued;
    return true;
}

CommandLine ParseCommandLine(const QString& text)
{
    CommandLine cl;
    const QString comma = QStringLiteral(",");
    const int n = CountFields(text, comma);
    const bool relation = n >= 2 && GetField(text, comma, n - 1).trimmed() == QLatin1String("RELATION");
    if (relation) {
        // What is not there is passed over; what is there but is no album file is refused by the start-up's check.
        const QString file = GetField(text, comma, n).trimmed();
        if (!file.isEmpty() && QFileInfo::exists(file))
            cl.relationFile = file;
    }
    const bool customerSwitch = text.contains(QLatin1String("ZEDEDUZ")) || text.contains(QLatin1String("ZOZUDAZ"));
    if (text.contains(QLatin1String("ZEDEDUZ")))
        cl.editionCode = QStringLiteral("11");
    else if (text.contains(QLatin1String("ZOZUDAZ")))
        cl.editionCode = QStringLiteral("12");
    // The CSV import's switch stands first (a "/c" anywhere else, in an album's path such as
    // ".../construction/site.qma" or in the launcher's ",,RELATION,<album>", is no switch).
    const QString head = text.trimmed();
    if (CsvImportSwitch(head, &cl.csvImportFilePath)) {
        cl.editionCode = QStringLiteral("2");
    } else if (!relation && !customerSwitch && !head.isEmpty() && !head.startsWith(QLatin1Char(','))) {
        // An album path alone, as a shell or a file manager gives it: opened as the launcher's RELATION album is,
        // and refused in words when it cannot be.
        cl.relationFile = QFileInfo(head).absoluteFilePath();
    }
    return cl;
}

bool CanCreateObject(const QString& programmaticId)
{
    if (programmaticId == QLatin1String("MSXML.DomDocument")) {
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        if (!doc)
            return false;
        xmlFreeDoc(doc);
        return true;
    }
    if (programmaticId == QLatin1String("Scripting.FileSystemObject"))
        return QDir::root().exists();
    return false;
}

bool CheckGridEditor(bool shipped)
{
    const QString gridEditor = platform::outsideProgramPath(platform::kGridEditor);
    if (!shipped || QFileInfo(gridEditor).isFile())
        return false;
    MsgBox(OutsideProgramMissingText(gridEditor), MB::OKOnly);
    return true;
}

QString VersionText()
{
    return QStringLiteral("%1.%2.0.%3").arg(PICTORUM_VERSION_MAJOR).arg(PICTORUM_VERSION_MINOR).arg(PICTORUM_VERSION_PATCH);
}

QString StartupErrorText(const QString& description, int number)
{
    return description + QStringLiteral("(エラーコード:") + QString::number(number) + QLatin1Char(')');
}

bool LoadCsvImportEnvironment(AlbumUI& mainWindow)
{
    const mdl_Zelkor::ImportState& import = mdl_Zelkor::State();
    AlbumSession& session = mainWindow.session();
    const QString envFile = EnvFileForTemplate(LoadStandardLists(session.editionCode()).standardList,
                                               import.CSVImportTemplateName);
    if (envFile.isEmpty()) {
        // No offered environment has the standard: the message names the standard.
        MsgBox(EnvironmentMissingText(import.CSVImportTemplateName), MB::OKOnly | MB::Critical, QStringLiteral("Orvane"));
        return false;
    }
    // The album file in the start menu's file-name box, as "その他のファイルを開く" puts it there.
    StartMenuResult answer;
    answer.choice = StartChoice::OtherFile;
    answer.albumOpenMode = OpenMode::OpenAlbum;
    answer.envFileName = envFile;
    answer.isGeneralAlbum = false;
    answer.editionCode = session.editionCode();
    answer.albumFilePath = import.CSVImportAlbumPath;
    mainWindow.setStartMenuAnswer(answer);
    return LoadChosenEnvironment(session);
}

StartResult Main(AlbumUI& mainWindow, const QString& commandLine)
{
    AppState& g = Glob();
    AlbumSession& session = mainWindow.session();
    try {
        // The program's icon, which every window carries; branding and the diagnostic log.
        QApplication::setWindowIcon(ProgramIcon());
        g.AppFolder = platform::programFolder();
        LoadOemIni();
        if (QFileInfo(g.AppFolder + QStringLiteral("/Test.txt")).isFile())
            startDiagnosticLog();

        g.ProgramNo = ReadProgramNo();
        WriteDiagnosticLog(QStringLiteral(",[Main]ProNo=") + QString::number(g.ProgramNo));

        // Data folder and settings.
        g.DataFolder = GetQuillonFolderPath(QStringLiteral("Orvane"));
        WriteDiagnosticLog(QStringLiteral(",[QuillonFolder]") + g.DataFolder);
        LoadSystemSettings();
        const QString programStatus = g.AppFolder + QStringLiteral("/Env/Ystatus.ini");
        WriteDiagnosticLog(QStringLiteral(",[1]LoadYStatusIni ") + programStatus);
        if (!SetQuillonFolder())
            return StartResult::Quit;

        // The standards offered: the user's copy when the data folder has one.
        QString statusFile = programStatus;
        const QString userStatus = g.DataFolder + QStringLiteral("/Env/Ystatus.ini");
        if (QDir(g.DataFolder) != QDir(g.AppFolder) && QFileInfo(userStatus).isFile())
            statusFile = userStatus;
        // A status file that cannot be read ends the start, named with its reason (a missing one, one too large to
        // be a status file, one that is no regular file).
        if (QString why; !LoadModeOrder(statusFile, &why))
            throw AppError(QFileInfo::exists(statusFile) ? kErrFileAccess : kErrFileNotFound, why);
        WriteDiagnosticLog(QStringLiteral(",[Main]各フォルダ、ファイルのコピー成功"));

        deleteIfExists(g.DataFolder + QStringLiteral("/OVDOLOG.LOG"));
        g.MasterListFile.clear();
        g.TreeMasterFile.clear();
        g.NohinEncoding.clear();
        g.StartFolderNames.clear();

        // Command line.
        const CommandLine cl = ParseCommandLine(commandLine);
        WriteDiagnosticLog(QStringLiteral(",[2]引数= ") + commandLine + QLatin1Char(')'));
        QString relationFile = cl.relationFile;
        if (!relationFile.isEmpty())
            WriteDiagnosticLog(QStringLiteral(",[Main]コマンド　RELATION ファイル名=") + relationFile);

        CheckGridEditor(platform::outsideProgramsShipped());

        session.setEditionCode(cl.editionCode);
        deleteIfExists(QDir::currentPath() + QStringLiteral("/PDF_ERR.LOG"));

        // Required components.
        if (!CanCreateObject(QStringLiteral("MSXML.DomDocument"))) {
            MsgBox(QStringLiteral("MSXMLが登録されていません。\r\nｾｯﾄｱｯﾌﾟをやり直して下さい。"), MB::OKOnly | MB::Exclamation);
            return StartResult::Quit;
        }
        if (!CanCreateObject(QStringLiteral("Scripting.FileSystemObject"))) {
            MsgBox(QStringLiteral("Microsoft Scripting Runtime が登録されていません。\r\nｾｯﾄｱｯﾌﾟをやり直して下さい"),
                   MB::OKOnly | MB::Exclamation);
            return StartResult::Quit;
        }

        // TEMP, else TMP, else the program's private folder in the user's temporary location (the program folder
        // is read-only).
        g.TempFolder = platform::tempFolder();
        B_Init_Cluster();
        mainWindow.applyIniSettings(LoadIniSettings(), OrvaneIniPath());
        LoadReInput();

        // The main window.
        session.setGeneralAlbum(false);
        WriteDiagnosticLog(QStringLiteral(",AlbumUI.Show"));
        mainWindow.show();
        mainWindow.SetCaptionWithoutAlbum();
        mainWindow.setPhotoWindowButton(g.SystemSettings[Setting::PhotoZoom] == QLatin1String("1"));
        mainWindow.setCommandLine(commandLine);

        // The album named on the command line: refused when it belongs to the other edition's standard, otherwise
        // checked and put into the start menu's file box as "その他のファイルを開く".
        const bool customer = session.isCustomerEdition();
        // What is there but is no regular file is refused as File>Open refuses it, before anything reads it.
        if (!relationFile.isEmpty() && RefuseNonRegularAlbum(relationFile))
            relationFile.clear();
        if (!relationFile.isEmpty()) {
            const bool customerStandard = IsCustomerTemplateAlbum(relationFile.trimmed());
            if (customer && !customerStandard) {
                session.setEditionCode(QStringLiteral("0"));
            } else if (!customer && customerStandard) {
                MsgBox(kCustomerFileText, MB::OKOnly | MB::Exclamation);
                relationFile.clear();
            }
        }
        if (!relationFile.isEmpty()) {
            AlbumProbe probe;
            if (CheckOpenAlbumFile(relationFile, &probe)) {
                StartMenuResult answer;
                answer.choice = StartChoice::OtherFile;
                answer.albumOpenMode = OpenMode::OpenAlbum;
                answer.envFileName = probe.envFileName.value_or(QString());
                answer.isGeneralAlbum = probe.isGeneralAlbum.value_or(session.isGeneralAlbum());
                answer.editionCode = session.editionCode();
                answer.albumFilePath = relationFile.trimmed();
                answer.probe = probe;
                mainWindow.setStartMenuAnswer(answer);
            } else {
                relationFile.clear();
            }
        }
        mainWindow.setRelationFile(relationFile);

        // The environment of the edition, of the start menu's choice or of the album named.
        if (session.isCustomerEdition()) {
            session.setGeneralAlbum(true);
            if (!LoadChosenEnvironment(session))
                return StartResult::MainLoop;
            if (!relationFile.isEmpty()) {
                session.setAlbumFilePath(relationFile);
            } else if (const auto place =
                           SelectNewAlbumPath(session.isGeneralAlbum(), QStringLiteral("ZudoveZuzevu"))) {
                // The customer edition asks for its album at once.
                ApplyNewAlbumPath(*place, session);
            } else {
                // Cancelled: the start menu offers the other ways in, and its "終了" ends the program.
                if (!mainWindow.ShowStartMenu()) {
                    mainWindow.DispatchCommand(QStringLiteral("FileExit"));
                    return StartResult::Quit;
                }
                if (!LoadChosenEnvironment(session))
                    return StartResult::MainLoop;
            }
        } else if (session.editionCode() == QLatin1String("2")) {
            // The command-line CSV import: the control file is checked over the shown window; the environment of
            // its standard is opened without the start menu, and the album is built and opened by FormRedraw.
            if (!mdl_Zelkor::CheckCSVImportFile(cl.csvImportFilePath) || !LoadCsvImportEnvironment(mainWindow)) {
                mainWindow.DispatchCommand(QStringLiteral("FileExit"));
                return StartResult::Quit;
            }
        } else {
            if (relationFile.isEmpty() && !mainWindow.ShowStartMenu()) {
                // "終了" in the start menu ends the program.
                mainWindow.DispatchCommand(QStringLiteral("FileExit"));
                return StartResult::Quit;
            }
            if (!LoadChosenEnvironment(session))
                return StartResult::MainLoop;
        }

        if (!TemplateFolderExists()) {
            MsgBox(kTemplateFolderMissingText, MB::OKOnly | MB::Exclamation);
            return StartResult::MainLoop;
        }

        // The album: opened or created by the main window.
        mainWindow.FormRedraw();
        if (session.openMode() == OpenMode::Failed) {
            session.setOpenMode(OpenMode::Reenter);
            mainWindow.Command_FileNewMenu();
            return mainWindow.isVisible() ? StartResult::MainLoop : StartResult::Quit;
        }
        WriteDiagnosticLog(QStringLiteral(",PhotoFolAutoMake 開始"));
        PhotoFolAutoMake(*mainWindow.ocxSortPhotoFolder(), session.openMode());
        WriteDiagnosticLog(QStringLiteral(",最近使ったファイルのデータを保存 開始"));
        if (mainWindow.isAlbumOpen())
            SetUsedFileInfo(session.albumFilePath());
        WriteDiagnosticLog(QStringLiteral(",Main 完了"));
        mainWindow.setRelationFile(QString());
        return mainWindow.isVisible() ? StartResult::MainLoop : StartResult::Quit;
    } catch (const AppError& e) {
        MsgBox(StartupErrorText(e.description(), e.number()), MB::OKOnly);
        return mainWindow.isVisible() ? StartResult::MainLoop : StartResult::Quit;
    }
}

} // namespace OrvaneMain

#pragma once
// Start-up of the main program: branding, diagnostic log, data folder, settings, command line, required
// components and the main window.
#include <QString>

class AlbumUI;

namespace OrvaneMain {

// What the comma-separated command line asks for.
struct CommandLine {
    // The album to open: the file after "RELATION" (empty when nothing is there), or the whole line made absolute
    // when it is an album path alone.
    QString relationFile;
    QString editionCode = QStringLiteral("0");
    QString csvImportFilePath; // control file after the switch "/c" (see CsvImportSwitch)
};

// Reads the command line (the text that follows the program path). Besides the launcher's fields
// (",,RELATION,<album>" and the edition switches) a line that is an album path alone names the album to open.
CommandLine ParseCommandLine(const QString& text);

// Whether the command line starts the CSV import, and its control file: "/c" as the line's first word (the control
// file is the rest of the line, trimmed), or "/c" glued to a control file that is there — unless the first word is
// itself the path of something there. So "/cdrom/x.qma" and "/config.csv" are album paths, not the switch.
bool CsvImportSwitch(const QString& text, QString* controlFile = nullptr);

// Whether a required component can be created: "MSXML.DomDocument" (the XML parser) and
// "Scripting.FileSystemObject" (the file system).
bool CanCreateObject(const QString& programmaticId);

// The start-up's check of the index-data grid editor: where the installation ships it (`shipped`) and its file is
// missing, "<file> が存在しません。" is shown. Where no editor is shipped at all, the start-up says nothing: the
// main window says it at the first click that needs the editor. True when the message was shown.
bool CheckGridEditor(bool shipped);

// The command-line CSV import's environment: the offered environment whose standard is the control file's, loaded
// without the start menu, with the album file of the control file as the menu's answer. False after
// "環境設定ファイル ： ... が見つかりません" (critical, title "Orvane"), which ends the program.
bool LoadCsvImportEnvironment(AlbumUI& mainWindow);

enum class StartResult {
    Quit,     // no window is open: the program ends
    MainLoop, // the main window is shown: its event loop drives the program
};

// Runs the start-up with the main window it shows.
StartResult Main(AlbumUI& mainWindow, const QString& commandLine);

// The program's four-part file version "<major>.<minor>.0.<patch>", what `pictorum --version` prints.
QString VersionText();

// The error exit's text: description, "(エラーコード:", number, ")".
QString StartupErrorText(const QString& description, int number);

} // namespace OrvaneMain

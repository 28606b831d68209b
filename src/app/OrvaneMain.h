#pragma once
// Start-up of the main program: branding, diagnostic log, data folder, settings, command line, required
// components and the main window.
#include <QString>

class AlbumUI;

namespace OrvaneMain {

// What the comma-separated command line asks for.
struct CommandLine {
    QString relationFile;      // album file after "RELATION" (empty when missing or not an existing file)
    QString editionCode = QStringLiteral("0");
    QString csvImportFilePath; // control file after the switch "/c", the command line's first word
};

// Reads the command line (the text that follows the program path).
CommandLine ParseCommandLine(const QString& text);

// Whether a required component can be created: "MSXML.DomDocument" (the XML parser) and
// "Scripting.FileSystemObject" (the file system).
bool CanCreateObject(const QString& programmaticId);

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

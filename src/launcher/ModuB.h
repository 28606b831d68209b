#pragma once
// The launcher's own services: its trace log and error log, the current folder, the key=value reader of its launch
// text, the default user's settings, the start of a program with a wait until it has ended, and the folder maker.
// The field, path, file and INI helpers it shares with the main program come from common.
#include "common/Addition.h"
#include "common/StringFunctions.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ModuB {

// File names of the two logs.
inline const QString kTraceLogName = QStringLiteral("ORVANE12.LOG");
inline const QString kErrLogName = QStringLiteral("Err_Log.err");
// How often a started program is looked at.
constexpr int kShellPollMsecs = 100;

// The name of the program's per-user data folder.
inline const QString kProgramDataName = QStringLiteral("Orvane");
// The trace log's folder: TEMP, else TMP (both trimmed), else the program's own per-user data folder.
QString TraceLogFolder();
// An empty text recreates the trace log with one line, any other text appends one: the date and time in the
// program's general form, ":", the text. Every failure is ignored.
void WriteTraceLog(const QString& text);

// The folder of the error log: the launcher's log folder of the branding's registry suffix (set once the branding
// has been read; the one of an empty suffix before).
QString ErrLogFolder();
void setErrLogFolder(const QString& folder);
// One line of the error log: "yyyy/MM/dd hh:mm:ss", a blank, the description, "[" number "] (Func=" routine
// ") (Info=" info ")".
QString ErrLogLine(const QDateTime& when, int number, const QString& description, const QString& routineName,
                   const QString& info);
// Appends one error line to "Err_Log.err"; when that fails, a message "エラー処理が失敗しました。-" and the reason.
void WriteErrLog(int number, const QString& description, const QString& routineName, const QString& info);

// Makes the program folder the current folder (there are no drives to change). False when it cannot.
bool ChangeToAppFolder();

// The path without blanks at both ends and without one trailing separator, also left in the caller's variable.
inline QString path_no_en(QString& path)
{
    return Path_No_En(path);
}
// The value of "key=" at the start of `text` or right behind a delimiter, up to the next delimiter; "" when the
// key is not there. Case-sensitive.
inline QString GetParamValue(const QString& text, const QString& key, const QString& delimiter)
{
    return GetKeyValue(text, key, delimiter);
}

// The string value `valueName` of section `section` in the default user's settings of `applicationName`
// (up to its first NUL); `defaultValue` when it is not there or does not fit a 256-byte buffer. Of a store with lines
// that do not read (a comment a user wrote by hand), the values that read are taken. A store that cannot be read at
// all (a FIFO, a device or a folder at its name) gives `defaultValue`, and `why` (when given) names the file and why.
QString ReadRegistryValue(const QString& applicationName, const QString& section, const QString& valueName,
                          const QString& defaultValue, QString* why = nullptr);

// Starts `program` with `arguments` (never through a shell) and looks at it every 100 ms, the events handled in
// between, until it has ended. 0 then; -1 after a message (the reason, its number, " (Shell_WT)") when it cannot
// be started.
int Shell_WT(const QString& program, const QStringList& arguments);

// Creates every missing folder of `path`: 0 (also when it existed, untouched), -1 after a warning titled
// "SHCreateDirectoryEx".
int CreatePathFolders(const QString& path);

} // namespace ModuB

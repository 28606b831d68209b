#pragma once
// The diagnostic log: written only when "Test.txt" lies in the program folder. One line per event: the time
// "hh:mm:ss" immediately followed by the event text (the start-up's texts begin with a comma).
#include <QString>

// The folder of a program's diagnostic logs: the per-user log folder, "Quillon", "Orvane" immediately followed by
// the major version and the registry suffix, then `part` ("Main" for the main program, "Launch" for the launcher).
QString DiagnosticLogFolder(const QString& registrySuffix, const QString& part);
// Turns the log on as "Test.txt" asks: announces `folder` (naming the file as `announcedName`), makes it, offers to
// open it, then opens a new file `filePrefix` + "yyMMdd-hhmmss.log" there and writes ", ログ記録開始". False when the
// file cannot be created; the program then goes on without a log.
bool StartDiagnosticLog(const QString& folder, const QString& filePrefix, const QString& announcedName);
// Opens (creates anew) the log file and sets LogFileNo; false when it cannot be created.
bool OpenDiagnosticLog(const QString& path);
// Writes one line while the log is on (LogFileNo > 0); nothing otherwise.
void WriteDiagnosticLog(const QString& text);
// A duration for a log line: seconds rounded half up to four decimals, without trailing zeros ("1.25").
QString DiagnosticSeconds(qint64 msecs);
// Closes the log and sets LogFileNo to 0.
void CloseDiagnosticLog();
// The file of the open log, empty when off.
QString DiagnosticLogPath();

#pragma once
// The diagnostic log: written only when "Test.txt" lies in the program folder. One line per event: the time
// "hh:mm:ss" immediately followed by the event text (the start-up's texts begin with a comma).
#include <QString>

// Opens (creates anew) the log file and sets LogFileNo; false when it cannot be created.
bool OpenDiagnosticLog(const QString& path);
// Writes one line while the log is on (LogFileNo > 0); nothing otherwise.
void WriteDiagnosticLog(const QString& text);
// Closes the log and sets LogFileNo to 0.
void CloseDiagnosticLog();
// The file of the open log, empty when off.
QString DiagnosticLogPath();

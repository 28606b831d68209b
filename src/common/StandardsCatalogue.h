#pragma once
// The standards offered and their order ("Ystatus.ini"), and the standards catalogue ("ModeList.xml").
#include <QString>
#include <QStringList>

// ---- Standards order ----------------------------------------------------------------------------------------

// One line of "Ystatus.ini": environment file, shown flag ("1" shown in the start menu), tab 0..4.
// Reads the status file into YStatusLines (index 0 empty, the i-th line at index i); false, with YStatusLines
// emptied, when the file cannot be read.
bool LoadModeOrder(const QString& path);
// The names of the files of `folder` that the status lines do not name ("Ystatus.ini" itself left out; the
// status lines count only when the data folder holds its own "Ystatus.ini"), at indexes 1..n; index 0 is empty.
// A folder that cannot be listed shows a message and gives the empty index 0 alone.
QStringList GetEnvFileNoYStatus(const QString& folder);

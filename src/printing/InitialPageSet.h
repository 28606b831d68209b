#pragma once
// The user's default print layout "InitialPageSet.xml" (folder "IniFiles" of the data folder), which the print
// layout of every new album starts from (ReportStyle's constructor reads it; the album print dialog writes it).
#include <QString>

// The file's place: ReportStyle::DefaultLayoutFile().
QString InitialPageSetPath();

// Writes the element "ReportStyle" of the album settings file `albumFilePath` (as the album was last saved) below a
// new root "iniPageSetting" to `targetFile`: the declaration '<?xml version="1.0" encoding="shift_jis" ?>', CR LF,
// the XML with a CR LF between adjacent tags, and a final CR LF, in code page 932 (characters it cannot hold as
// character references). The file is replaced only by a complete new one. False, with the old file kept, when the
// album file cannot be read or holds no "ReportStyle", or when the file cannot be written; then `writeFailure` (when
// given) says why the file could not be written, naming it ("" when the album was what failed).
bool SaveInitialPageSet(const QString& albumFilePath, const QString& targetFile, QString* writeFailure = nullptr);

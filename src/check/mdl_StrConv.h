#pragma once
// The replacement table of the data check in the user's settings file "SConvert.ini" (in "IniFiles" of the data
// folder): one pair per line, the source, ";" and the target; a line without ";" has an empty target, an empty line
// is an empty pair, further fields are ignored. The file is written in code page 932 when every character fits and
// as UTF-8 with a byte-order mark otherwise (common/UserTextFile.h), and replaced only by a complete new file.
#include "check/CheckState.h"

#include <QList>
#include <QString>
#include <QStringList>

inline const QString kStrConvFileName = QStringLiteral("SConvert.ini");

// The file in the data folder `dataFolder`.
QString StrConvFilePath(const QString& dataFolder);
// One line as a pair.
StrConvPair ParseStrConvLine(const QString& line);
// The lines of the file: one per pair, an empty pair as ";".
QStringList StrConvLines(const QList<StrConvPair>& table);

// Fn_ReadStrConvData: replaces `table` by the pairs of the file. A missing file shows
// "環境設定ﾌｧｲﾙ(SConvert.ini)がありません" and one that cannot be read its reason with " (Fn_ReadStrConvData)";
// both return false and leave the table as it was.
bool Fn_ReadStrConvData(QList<StrConvPair>& table, const QString& dataFolder);
// Fn_WriteStrConvData: writes the whole table (an empty table: an empty file). A failure shows its reason with
// " (Err_Fn_WriteStrConvData)", keeps the previous file and returns false.
bool Fn_WriteStrConvData(const QList<StrConvPair>& table, const QString& dataFolder);

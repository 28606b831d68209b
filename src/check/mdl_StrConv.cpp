/*
 * Reads and writes the data check's replacement table as text lines of "from;to" pairs.
 * ParseStrConvLine and StrConvLines share the separator, so each pair that holds no ";" is written
 * back the way it was read. Read and write failures are shown through MsgBox and reported as
 * false.
 */
#include "check/mdl_StrConv.h"

#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/UserTextFile.h"

#include <QFileInfo>

namespace {
// The error number of a failed file access ("path/file access error"), shown with a failed read or write.
constexpr int kErrFileAccess = 75;
// This one separator is used both to split lines when reading and to join pairs when writing,
// which keeps the two directions in step.
const QString kSeparator = QStringLiteral(";");
} // namespace

QString StrConvFilePath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/IniFiles/") + kStrConvFileName;
}

StrConvPair ParseStrConvLine(const QString& line)
{
    return StrConvPair{GetField(line, kSeparator, 1), GetField(line, kSeparator, 2)};
}

QStringList StrConvLines(const QList<StrConvPair>& table)
{
    QStringList lines;
    lines.reserve(table.size());
    for (const StrConvPair& pair : table)
        lines << pair.From + kSeparator + pair.To;
    return lines;
}

bool Fn_ReadStrConvData(QList<StrConvPair>& table, const QString& dataFolder)
{
    const QString path = StrConvFilePath(dataFolder);
    // A folder, or anything else that is not a plain file at the path, counts as a missing file
    // here.
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("環境設定ﾌｧｲﾙ(") + kStrConvFileName + QStringLiteral(")がありません"));
        return false;
    }
    bool ok = false;
    // `ok` tells a failed read apart from a file that was read but holds no lines; an empty file
    // gives an empty table and true.
    const QStringList lines = ReadUserTextLines(path, &ok);
    if (!ok) {
        MsgBox(QStringLiteral("ファイルを読み込めません。 ") + QString::number(kErrFileAccess)
               + QStringLiteral(" (Fn_ReadStrConvData)"));
        return false;
    }
    // The table is the file's, whole: nothing of an earlier, longer table stays.
    QList<StrConvPair> read;
    read.reserve(lines.size());
    for (const QString& line : lines)
        read << ParseStrConvLine(line);
    // The caller's table is replaced only after the whole file has been parsed, so every failure
    // return above leaves it unchanged.
    table = std::move(read);
    return true;
}

bool Fn_WriteStrConvData(const QList<StrConvPair>& table, const QString& dataFolder)
{
    QString error;
    if (WriteUserTextLines(StrConvFilePath(dataFolder), StrConvLines(table), &error))
        return true;
    MsgBox(error + QLatin1Char(' ') + QString::number(kErrFileAccess) + QStringLiteral(" (Err_Fn_WriteStrConvData)"));
    return false;
}

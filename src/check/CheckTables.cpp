/*
 * Reads the two character tables of the program folder into the check state: "xml.cod" line by
 * line as code page 932 text, and "cod.xml" as an XML document. Both turn each code through
 * ReadSjisCode and throw error 13 when one does not parse. LoadProhibitCodes lets its errors reach
 * the caller, while LoadProhibitEx catches every failure itself and reports it with one fixed
 * message.
 */
#include "check/CheckTables.h"

#include "check/CheckCharacters.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "platform/TextCodec.h"

#include <QDir>

namespace {

// The error number of a type mismatch: a code that is no hexadecimal number.
constexpr int kErrTypeMismatch = 13;
// "file not found".
constexpr int kErrFileNotFound = 53;

qint32 codeOrThrow(QStringView text, const QString& where)
{
    bool ok = false;
    const qint32 code = ReadSjisCode(text, &ok);
    if (!ok)
        throw AppError(kErrTypeMismatch,
                       where + QStringLiteral(": コード '") + text.toString()
                           + QStringLiteral("' が16進数ではありません"));
    return code;
}

} // namespace

void LoadProhibitCodes(CheckState& state, const QString& path)
{
    // Cleared first, so a throw below leaves only the ranges read before the bad line.
    state.ProhibitCodeRanges.clear();
    bool ok = false;
    const QStringList lines = platform::readLinesCp932(path, &ok);
    // An unreadable file throws error 53 with the native path, before any range is read.
    if (!ok)
        throw AppError(kErrFileNotFound,
                       QStringLiteral("ファイルが見つかりません。(") + QDir::toNativeSeparators(path)
                           + QLatin1Char(')'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Only a "#" in the first column makes a comment; a line of blanks alone is skipped.
        if (line.startsWith(QLatin1Char('#')) || TrimSpaces(line).isEmpty())
            continue;
        // The line number counts comments and blanks too: the third line of the file is "xml.cod
        // 3行目".
        const QString where = kProhibitCodeFile + QStringLiteral(" ") + QString::number(i + 1) + QStringLiteral("行目");
        ProhibitCodeRange range;
        range.first = codeOrThrow(GetField(line, QStringLiteral(","), 1), where);
        range.last = codeOrThrow(GetField(line, QStringLiteral(","), 2), where);
        // The description is not checked and may be empty.
        range.description = GetField(line, QStringLiteral(","), 3);
        state.ProhibitCodeRanges.append(range);
    }
}

bool LoadProhibitEx(CheckState& state, const QString& path)
{
    state.CharTypeRanges.clear();
    try {
        XmlParseError parseError;
        const XmlDocument doc = XmlDocument::load(path, &parseError);
        if (!doc)
            throw AppError(kErrFileNotFound, parseError.reason);
        for (const XmlNode& element : doc.documentElement().childElements()) {
            CharTypeRange type;
            type.name = element.name();
            // Entries are split on ";" and those of blanks alone are skipped, so a trailing ";"
            // adds nothing.
            for (const QString& entry : element.text().split(QLatin1Char(';'))) {
                if (TrimSpaces(entry).isEmpty())
                    continue;
                CodeRange range;
                range.first = codeOrThrow(GetField(entry, QStringLiteral("-"), 1), kCharTypeFile);
                // An entry "A-B" gives both codes; an entry without "-" keeps its code as first
                // and 0 as last.
                range.last = entry.contains(QLatin1Char('-'))
                    ? codeOrThrow(GetField(entry, QStringLiteral("-"), 2), kCharTypeFile)
                    : 0;
                type.ranges.append(range);
            }
            state.CharTypeRanges.append(type);
        }
        return true;
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("利用禁止文字をチェック中にエラーが発生しました。"), MB::OKOnly | MB::Critical,
               QStringLiteral("LoadProhibitEx"));
        return false;
    }
}

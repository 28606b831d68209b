#pragma once
// The readers of the two character tables the installation ships in the program folder: "xml.cod", the Shift_JIS
// ranges that delivery data may not hold, and "cod.xml", the single-byte ranges each character type allows.
#include "check/CheckState.h"

#include <QString>

// The file names in the program folder.
inline const QString kProhibitCodeFile = QStringLiteral("xml.cod");
inline const QString kCharTypeFile = QStringLiteral("cod.xml");

// Empties ProhibitCodeRanges and reads "xml.cod" (code page 932) into it: a line beginning with "#" is a comment, a
// blank line is passed over, every other line is "first code,last code,description". Throws AppError when the file
// cannot be read or a line holds no two codes; the table then holds the lines before it.
void LoadProhibitCodes(CheckState& state, const QString& path);

// LoadProhibitEx: empties CharTypeRanges and reads "cod.xml": every child element of the root is a type named by
// the element, whose text lists ranges "first-last" separated by ";" (a code without "-" has 0 as its last code;
// empty entries are passed over). Any failure shows "利用禁止文字をチェック中にエラーが発生しました。" (title
// "LoadProhibitEx") and returns false; the table then holds the types read before it.
bool LoadProhibitEx(CheckState& state, const QString& path);

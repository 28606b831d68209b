/*
 * Reads the installation's media list into a string list for callers that pick a medium by its
 * line index.
 */
#include "delivery/MediaList.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace {
const QString kMediaFile = QStringLiteral("Media.ini");
}

bool Fn_SetMediaList(QStringList& items)
{
    const QString path = NativePath(platform::programFolder() + QStringLiteral("/IniFiles/") + kMediaFile);
    bool ok = FileExists(path);
    QStringList lines;
    if (ok)
        lines = platform::readLinesCp932(path, &ok);
    // A missing file and a read that fails (ok cleared by the reader) end in the same message, and
    // items keeps what it held.
    if (!ok) {
        MsgBox(QStringLiteral("環境設定ﾌｧｲﾙ(") + kMediaFile + QStringLiteral(")がありません"), MB::OKOnly);
        return false;
    }
    items.clear();
    for (const QString& line : std::as_const(lines))
        items << TrimNull(line); // blanks off both ends
    return true;
}

/*
 * Loads the status file's lines into the shared Glob().YStatusLines and lists the files of a
 * folder that those lines do not name. LoadModeOrder has to run first, because GetEnvFileNoYStatus
 * takes the first comma field of each loaded line. Both keep index 0 empty, so entries count from
 * 1.
 */
#include "common/StandardsCatalogue.h"

#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kStatusFileName = QStringLiteral("Ystatus.ini");
}

bool LoadModeOrder(const QString& path)
{
    QStringList& lines = Glob().YStatusLines;
    lines.clear();
    bool ok = false;
    const QStringList read = platform::readLinesCp932(path, &ok);
    if (!ok)
        return false;
    // The empty string in front makes the file's first line index 1.
    lines << QString() << read;
    return true;
}

QStringList GetEnvFileNoYStatus(const QString& folder)
{
    // Loaded names filter the listing only when the data folder's Env subfolder holds its own
    // status file; otherwise every file but the status file itself is listed.
    const bool userStatus = QFileInfo(Glob().DataFolder + QStringLiteral("/Env/") + kStatusFileName).isFile();
    QStringList named;
    if (userStatus) {
        for (qsizetype i = 1; i < Glob().YStatusLines.size(); ++i)
            named << GetField(Glob().YStatusLines[i], QStringLiteral(","), 1);
    }
    QStringList result{QString()};
    const QDir dir(folder);
    if (!dir.exists()) {
        MsgBox(QStringLiteral("パスが見つかりません。 76 (GetEnvFileNoYStatus)"));
        return result;
    }
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name == kStatusFileName)
            continue;
        if (userStatus && named.contains(name))
            continue;
        result << name;
    }
    return result;
}

/*
 * Turns dropped paths into JPEG paths: files are checked by extension, folders are listed through
 * ListFolderFiles, and an item that is neither ends the drop with no result.
 */
#include "exchange/XmpDropFiles.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"

#include <QFileInfo>

std::optional<QStringList> CollectDroppedJpegs(const QStringList& items)
{
    if (items.isEmpty())
        return std::nullopt;
    QStringList files;
    for (const QString& item : items) {
        const QFileInfo info(item);
        if (info.isFile()) {
            const QString name = info.fileName();
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            // The text after the last dot, lowercased; e.g. "IMG.JPEG" gives "jpeg", while a name
            // without a dot has none and is refused.
            const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
            if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
                files << info.absoluteFilePath();
            else
                MsgBox(name + QStringLiteral(":JPEGファイル以外は登録できません。"), MB::OKOnly | MB::Information,
                       QStringLiteral("確認"));
            // A refused file only brings its message; the other items go on.
            continue;
        }
        if (!info.isDir())
            return std::nullopt; // the drop ends here, without an import
        const QString folder = info.absoluteFilePath();
        const QStringList entries = ListFolderFiles(folder, QStringLiteral("jpg;jpeg"));
        for (qsizetype i = 1; i < entries.size(); ++i) {
            // The text after an entry's first backslash is taken as a path below the folder; empty
            // ones and ones ending in a backslash are skipped, and backslashes become slashes.
            const QString rest = entries.at(i).section(QLatin1Char('\\'), 1);
            if (rest.isEmpty() || rest.endsWith(QLatin1Char('\\')))
                continue;
            const QString path = folder + QLatin1Char('/') + QString(rest).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Only paths that are existing files are kept.
            if (QFileInfo(path).isFile())
                files << path;
        }
    }
    return files;
}

#include "album/IntakeLeftovers.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kStagedPrefix = QStringLiteral(".intake-");
const QString kStagedSuffix = QStringLiteral(".tmp");

// "P0000012.JPG": a key, a point, an extension.
const QRegularExpression& keyNamedFile()
{
    static const QRegularExpression re(QStringLiteral("^(P\\d{7})\\.[^.]+$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "P0000012.BMP.a1B2c3": the temporary file of a key-named file written whole.
const QRegularExpression& halfWrittenFile()
{
    static const QRegularExpression re(QStringLiteral("^P\\d{7}\\.[^.]+\\.[A-Za-z0-9]{6}$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// One folder: `names` maps the upper-case file names the photos claim to their names as the rows give them.
void sweepFolder(const QString& folder, const QHash<QString, QString>& names, const QSet<QString>& keys,
                 IntakeSweep& sweep)
{
    if (folder.isEmpty())
        return;
    const QDir dir(NativePath(folder));
    const QFileInfo folderInfo(dir.absolutePath());
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QSet<QString> present;
    for (const QFileInfo& e : entries)
        present.insert(e.fileName().toUpper());
    for (const QFileInfo& e : entries) {
        if (e.isSymLink() || !e.isFile())
            continue;
        const QString name = e.fileName();
        if (name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix)) {
            const QString target = name.mid(kStagedPrefix.size(), name.size() - kStagedPrefix.size() - kStagedSuffix.size());
            const QString claimed = names.value(target.toUpper());
            if (!claimed.isEmpty() && !present.contains(claimed.toUpper())
                && QFile::rename(e.absoluteFilePath(), dir.filePath(claimed))) {
                present.insert(claimed.toUpper());
                ++sweep.placed;
            } else if (QFile::remove(e.absoluteFilePath())) {
                ++sweep.removed;
            }
            continue;
        }
        if (halfWrittenFile().match(name).hasMatch()) {
            if (QFile::remove(e.absoluteFilePath()))
                ++sweep.removed;
            continue;
        }
        const QRegularExpressionMatch m = keyNamedFile().match(name);
        if (m.hasMatch() && !keys.contains(m.captured(1).toUpper()) && !names.contains(name.toUpper())) {
            if (QFile::remove(e.absoluteFilePath()))
                ++sweep.removed;
        }
    }
}

} // namespace

QString StagedIntakeName(const QString& fileName)
{
    return kStagedPrefix + fileName + kStagedSuffix;
}

IntakeSweep SweepIntakeLeftovers(const PhotoList& photos)
{
    QHash<QString, QString> photoNames;
    QHash<QString, QString> stampNames;
    QSet<QString> keys;
    for (const PhotoPtr& p : photos.items()) {
        keys.insert(p->key().toUpper());
        QString photoName;
        try {
            photoName = p->PhotoFileName();
        } catch (const AppError&) {
            // A photo list without the file-name attribute: its photos are claimed by their keys.
        }
        if (IsBareFileName(photoName) && !photoName.isEmpty())
            photoNames.insert(photoName.toUpper(), photoName);
        if (IsBareFileName(p->StampFileName()) && !p->StampFileName().isEmpty())
            stampNames.insert(p->StampFileName().toUpper(), p->StampFileName());
    }
    IntakeSweep sweep;
    sweepFolder(photos.PhotoFolder(), photoNames, keys, sweep);
    sweepFolder(photos.StampFolder(), stampNames, keys, sweep);
    return sweep;
}

#include "album/IntakeLeftovers.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>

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

// One folder (`sub` is its name for the links found): `names` maps the upper-case file names the photos claim to
// their names as the rows give them; `keysOf` gives the photos' keys (upper case) when a file not claimed by its
// name is met. Most files are a row's own: they cost one look-up. `present` receives the names of the files there
// afterwards.
void sweepFolder(const QString& folder, const QString& sub, const QHash<QString, QString>& names,
                 const std::function<const QSet<QString>&()>& keysOf, QSet<QString>& present, IntakeSweep& sweep)
{
    if (folder.isEmpty())
        return;
    const QDir dir(NativePath(folder));
    const QFileInfo folderInfo(dir.absolutePath());
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return;
    present.reserve(names.size() + 16);
    QList<QFileInfo> staged;
    QDirIterator it(dir.absolutePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo e = it.nextFileInfo();
        const QString name = e.fileName();
        if (name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix)) {
            staged << e;
            continue;
        }
        QString upper = name.toUpper();
        if (e.isSymLink()) {
            sweep.links << sub + QLatin1Char('/') + name;
            if (e.isFile())
                present.insert(upper);
            continue;
        }
        if (names.contains(upper)) {
            present.insert(std::move(upper));
            continue;
        }
        const QRegularExpressionMatch m = keyNamedFile().match(name);
        const bool leftover = halfWrittenFile().match(name).hasMatch()
            || (m.hasMatch() && !keysOf().contains(m.captured(1).toUpper()));
        if (leftover && QFile::remove(e.absoluteFilePath()))
            ++sweep.removed;
        else
            present.insert(std::move(upper));
    }
    for (const QFileInfo& e : std::as_const(staged)) {
        if (e.isSymLink()) {
            sweep.links << sub + QLatin1Char('/') + e.fileName();
            continue;
        }
        const QString name = e.fileName();
        const QString target = name.mid(kStagedPrefix.size(), name.size() - kStagedPrefix.size() - kStagedSuffix.size());
        const QString claimed = names.value(target.toUpper());
        if (!claimed.isEmpty() && !present.contains(claimed.toUpper())
            && QFile::rename(e.absoluteFilePath(), dir.filePath(claimed))) {
            present.insert(claimed.toUpper());
            ++sweep.placed;
        } else if (QFile::remove(e.absoluteFilePath())) {
            ++sweep.removed;
        } else {
            present.insert(name.toUpper());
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
    photoNames.reserve(photos.count());
    stampNames.reserve(photos.count());
    for (const PhotoPtr& p : photos.items()) {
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
    // The photos' keys, gathered only when a file that no photo claims by its name is met.
    QSet<QString> keys;
    bool gathered = false;
    const auto keysOf = [&]() -> const QSet<QString>& {
        if (!gathered) {
            keys.reserve(photos.count());
            for (const PhotoPtr& p : photos.items())
                keys.insert(p->key().toUpper());
            gathered = true;
        }
        return keys;
    };
    IntakeSweep sweep;
    sweepFolder(photos.PhotoFolder(), QStringLiteral("Photo"), photoNames, keysOf, sweep.photoFiles, sweep);
    sweepFolder(photos.StampFolder(), QStringLiteral("Stamp"), stampNames, keysOf, sweep.stampFiles, sweep);
    return sweep;
}

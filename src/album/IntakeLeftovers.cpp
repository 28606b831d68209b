#include "album/IntakeLeftovers.h"

#include "album/Draft.h"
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

// "P0000012.BMP.a1B2c3", "D0000003.PDF.a1B2c3": the temporary file of a key-named file written whole.
const QRegularExpression& halfWrittenFile()
{
    static const QRegularExpression re(QStringLiteral("^[PD]\\d{7}\\.[^.]+\\.[A-Za-z0-9]{6}$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// What becomes of a key-named file of a folder that no photo has.
enum class Unclaimed {
    Remove, // a thumbnail: made again from its photo
    Hold,   // a photo: moved into the holding folder
    Keep,   // a drawing folder's file: the user's
};

// One folder to sweep. `names` maps the upper-case file names the rows claim to their names as the rows give them.
struct FolderRule {
    QString folder;
    QString sub; // its name, for the links found; empty: links are not reported
    const QHash<QString, QString>& names;
    Unclaimed unclaimed;
};

// The holding folder, and the names (upper case) of its files, read when the first file goes there.
struct Holding {
    QString path;
    QSet<QString> taken;
    bool listed = false;
};

// Moves `file` into the holding folder under its own name or, when that is taken (in any letter case: the album
// may go to a system that does not tell them apart), "<base> (2).<ext>" and so on; never over a file there. False
// when it stays where it is.
bool moveIntoHolding(const QFileInfo& file, Holding& holding)
{
    const QFileInfo holdingInfo(holding.path);
    if (holding.path.isEmpty() || holdingInfo.isSymLink() || (holdingInfo.exists() && !holdingInfo.isDir()))
        return false;
    if (!holdingInfo.exists() && !QDir().mkpath(holding.path))
        return false;
    const QDir dir(holding.path);
    if (!holding.listed) {
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            holding.taken.insert(name.toUpper());
        holding.listed = true;
    }
    const QString base = file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    for (int n = 1; n < 100000; ++n) {
        const QString name = n == 1 ? file.fileName() : base + QStringLiteral(" (%1)").arg(n) + suffix;
        if (holding.taken.contains(name.toUpper()))
            continue;
        holding.taken.insert(name.toUpper());
        const QString target = dir.filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // A rename within the files folder does not replace a file that appears meanwhile: it fails and the next
        // name is tried.
        if (QFile::rename(file.absoluteFilePath(), target))
            return true;
        if (!QFileInfo::exists(target))
            return false;
    }
    return false;
}

// Sweeps one folder: `keysOf` gives the photos' keys (upper case) when a key-named file not claimed by its name is
// met; `holding` receives the photo files no photo has. Most files are a row's own: they cost one look-up.
// `present` receives the names of the files there afterwards.
void sweepFolder(const FolderRule& rule, const std::function<const QSet<QString>&()>& keysOf, Holding& holding,
                 QSet<QString>& present, IntakeSweep& sweep)
{
    if (rule.folder.isEmpty())
        return;
    const QDir dir(NativePath(rule.folder));
    const QFileInfo folderInfo(dir.absolutePath());
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return;
    const auto noteLink = [&](const QString& name) {
        if (!rule.sub.isEmpty())
            sweep.links << rule.sub + QLatin1Char('/') + name;
    };
    present.reserve(rule.names.size() + 16);
    const QString folderPath = dir.absolutePath();
    const auto pathOf = [&](const QString& name) { return folderPath + QLatin1Char('/') + name; };
    QStringList staged;
    // Names only: most files are a row's own and cost one look-up; a file is looked at only when it is not.
    for (const FolderEntry& e : ListFolderEntries(folderPath)) {
        if (e.kind == FolderEntry::Kind::Folder)
            continue;
        const QString& name = e.name;
        if (e.kind == FolderEntry::Kind::Link) {
            // A link to a folder is no file of the folder; a link to a file or to nothing is noted and left alone.
            const QFileInfo target(pathOf(name));
            if (target.isDir())
                continue;
            noteLink(name);
            if (target.isFile() && !(name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix)))
                present.insert(name.toUpper());
            continue;
        }
        if (name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix)) {
            staged << name;
            continue;
        }
        QString upper = name.toUpper();
        if (rule.names.contains(upper)) {
            present.insert(std::move(upper));
            continue;
        }
        if (halfWrittenFile().match(name).hasMatch()) {
            if (QFile::remove(pathOf(name)))
                ++sweep.removed;
            else
                present.insert(std::move(upper));
            continue;
        }
        const QRegularExpressionMatch m = keyNamedFile().match(name);
        const bool unclaimed = rule.unclaimed != Unclaimed::Keep && m.hasMatch()
            && !keysOf().contains(m.captured(1).toUpper());
        if (unclaimed && rule.unclaimed == Unclaimed::Hold && moveIntoHolding(QFileInfo(pathOf(name)), holding))
            ++sweep.held;
        else if (unclaimed && rule.unclaimed == Unclaimed::Remove && QFile::remove(pathOf(name)))
            ++sweep.removed;
        else
            present.insert(std::move(upper));
    }
    for (const QString& name : std::as_const(staged)) {
        const QString target = name.mid(kStagedPrefix.size(), name.size() - kStagedPrefix.size() - kStagedSuffix.size());
        const QString claimed = rule.names.value(target.toUpper());
        if (!claimed.isEmpty() && !present.contains(claimed.toUpper())
            && QFile::rename(pathOf(name), dir.filePath(claimed))) {
            present.insert(claimed.toUpper());
            ++sweep.placed;
        } else if (QFile::remove(pathOf(name))) {
            ++sweep.removed;
        } else {
            present.insert(name.toUpper());
        }
    }
}

// Adds `name` to `names` when it is a bare file name.
void claim(QHash<QString, QString>& names, const QString& name)
{
    if (IsBareFileName(name) && !name.isEmpty())
        names.insert(name.toUpper(), name);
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
    QHash<QString, QString> drawingNames;
    photoNames.reserve(photos.count());
    stampNames.reserve(photos.count());
    for (const PhotoPtr& p : photos.items()) {
        QString photoName;
        try {
            photoName = p->PhotoFileName();
        } catch (const AppError&) {
            // A photo list without the file-name attribute: its photos are claimed by their keys.
        }
        claim(photoNames, photoName);
        claim(stampNames, p->StampFileName());
    }
    if (const DraftList* drafts = photos.draftList()) {
        drawingNames.reserve(drafts->count());
        for (const DraftPtr& d : drafts->items())
            claim(drawingNames, d->DraftFileName());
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
    // The holding folder sits beside the photo folder, in the album's files folder.
    Holding holding;
    if (!photos.PhotoFolder().isEmpty()) {
        const QString photoFolder = QDir(NativePath(photos.PhotoFolder())).absolutePath();
        holding.path = QFileInfo(photoFolder).absolutePath() + QLatin1Char('/') + kUnclaimedFolderName;
    }
    IntakeSweep sweep;
    QSet<QString> drawingFiles;
    sweepFolder({photos.PhotoFolder(), QStringLiteral("Photo"), photoNames, Unclaimed::Hold}, keysOf, holding,
                sweep.photoFiles, sweep);
    sweepFolder({photos.StampFolder(), QStringLiteral("Stamp"), stampNames, Unclaimed::Remove}, keysOf, holding,
                sweep.stampFiles, sweep);
    sweepFolder({photos.DraftFolder(), QString(), drawingNames, Unclaimed::Keep}, keysOf, holding, drawingFiles,
                sweep);
    return sweep;
}

#include "album/IntakeLeftovers.h"

#include "album/Draft.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString kStagedPrefix = QStringLiteral(".intake-");
const QString kStagedSuffix = QStringLiteral(".tmp");

// "P0000012.JPG": a key, a point, an extension.
const QRegularExpression& keyNamedFile()
{
    static const QRegularExpression re(QStringLiteral("^(P\\d{7})\\.[^.]+$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// What becomes of a key-named file of a folder that no photo has.
enum class Unclaimed {
    Remove, // a thumbnail: made again from its photo
    Hold,   // a photo: moved into the holding folder
    Keep,   // a drawing folder's file: the user's
};

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The file names the rows of a folder claim, found by a name in any letter case (two names are one when their upper
// cases are equal). Holds the rows' own strings: no upper-case copy of each name is made.
class ClaimedNames {
public:
    void reserve(qsizetype count)
    {
        m_names.reserve(count);
        qsizetype size = 16;
        while (size < 2 * count)
            size *= 2;
        m_slots.assign(size_t(size), Slot());
    }

    // Claims `name` when it is a bare file name; a name claimed again in another letter case stands for both.
    void claim(const QString& name)
    {
        if (name.isEmpty() || !IsBareFileName(name))
            return;
        if (2 * (m_names.size() + 1) > qsizetype(m_slots.size()))
            grow();
        const size_t hash = upperHash(name);
        Slot& slot = m_slots[slotOf(name, hash)];
        if (slot.index >= 0) {
            m_names[slot.index] = name;
            return;
        }
        slot = {qint32(m_names.size()), quint32(hash)};
        m_names.append(name);
    }

    // The name as the rows give it, nullptr when no row claims `name`.
    const QString* find(QStringView name) const
    {
        if (m_names.isEmpty())
            return nullptr;
        const qint32 index = m_slots[slotOf(name, upperHash(name))].index;
        return index >= 0 ? &m_names.at(index) : nullptr;
    }

    qsizetype size() const { return m_names.size(); }

private:
    static size_t upperHash(QStringView name)
    {
        size_t h = 1469598103934665603ull;
        const auto mix = [&h](char16_t c) { h = (h ^ c) * 1099511628211ull; };
        if (isAscii(name)) {
            for (const QChar c : name)
                mix(c.unicode() >= 'a' && c.unicode() <= 'z' ? char16_t(c.unicode() - 32) : c.unicode());
        } else {
            for (const QChar c : name.toString().toUpper())
                mix(c.unicode());
        }
        // The low bits pick the slot: every bit of the name mixed into them.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return h;
    }

    static bool sameUpper(QStringView a, QStringView b)
    {
        if (a.size() == b.size() && isAscii(a) && isAscii(b))
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (isAscii(a) && isAscii(b))
            return false;
        return a.toString().toUpper() == b.toString().toUpper();
    }

    // The slot of `name` (whose upperHash is `hash`), or the empty slot where it would go.
    size_t slotOf(QStringView name, size_t hash) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = (hash >> 32) & mask;; slot = (slot + 1) & mask) {
            const Slot& s = m_slots[slot];
            if (s.index < 0 || (s.hash == quint32(hash) && sameUpper(m_names.at(s.index), name)))
                return slot;
        }
    }

    void grow()
    {
        const QList<QString> names = std::move(m_names);
        m_names.clear();
        reserve(std::max<qsizetype>(16, 2 * names.size()));
        for (const QString& name : names)
            claim(name);
    }

    struct Slot {
        qint32 index = -1; // in m_names; -1: empty
        quint32 hash = 0;  // the low half of the name's upperHash
    };
    QList<QString> m_names;
    std::vector<Slot> m_slots;
};

// One folder to sweep, with the file names its rows claim.
struct FolderRule {
    QString folder;
    QString sub; // its name, for the links found; empty: links are not reported
    const ClaimedNames& names;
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
    ForEachFolderEntry(folderPath, [&](const FolderEntry& e) {
        if (e.kind == FolderEntry::Kind::Folder)
            return;
        const QString& name = e.name;
        if (e.kind == FolderEntry::Kind::Link) {
            // A link to a folder is no file of the folder; a link to a file or to nothing is noted and left alone.
            const QFileInfo target(pathOf(name));
            if (target.isDir())
                return;
            noteLink(name);
            if (target.isFile() && !(name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix)))
                present.insert(name.toUpper());
            return;
        }
        if (name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix)) {
            staged << name;
            return;
        }
        if (const QString* claimed = rule.names.find(name)) {
            // The row's own string where it is the same name: the photos keep it anyway. (An empty thumbnail is
            // made again where it is read: no file is looked at here.)
            present.insert((*claimed == name ? *claimed : name).toUpper());
            return;
        }
        QString upper = name.toUpper();
        if (platform::isMarkedTemporary(name)) {
            // A file a killed program was writing whole beside its place - a copy, a thumbnail, a staged thumbnail
            // (".pictorum-.intake-P0000012.BMP.tmp.<tag>") -: never complete, while what it was to replace is still
            // in its place or at its source.
            if (e.kind == FolderEntry::Kind::File && QFile::remove(pathOf(name)))
                ++sweep.removed;
            else
                present.insert(std::move(upper));
            return;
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
    });
    for (const QString& name : std::as_const(staged)) {
        const QString target = name.mid(kStagedPrefix.size(), name.size() - kStagedPrefix.size() - kStagedSuffix.size());
        const QString* found = rule.names.find(target);
        const QString claimed = found ? *found : QString();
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

} // namespace

QString StagedIntakeName(const QString& fileName)
{
    return kStagedPrefix + fileName + kStagedSuffix;
}

IntakeSweep SweepIntakeLeftovers(const PhotoList& photos)
{
    ClaimedNames photoNames;
    ClaimedNames stampNames;
    ClaimedNames drawingNames;
    photoNames.reserve(photos.count());
    stampNames.reserve(photos.count());
    for (const PhotoPtr& p : photos.items()) {
        QString photoName;
        try {
            photoName = p->PhotoFileName();
        } catch (const AppError&) {
            // A photo list without the file-name attribute: its photos are claimed by their keys.
        }
        photoNames.claim(photoName);
        stampNames.claim(p->StampFileName());
    }
    if (const DraftList* drafts = photos.draftList()) {
        drawingNames.reserve(drafts->count());
        for (const DraftPtr& d : drafts->items())
            drawingNames.claim(d->DraftFileName());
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

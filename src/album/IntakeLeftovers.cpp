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
// cases are equal), each marked once a file of that name is found in the folder. Holds the rows' own strings: no
// upper-case copy of each name is made.
class ClaimedNames {
public:
    void reserve(qsizetype count)
    {
        m_names.reserve(count);
        m_there.reserve(count);
        qsizetype size = 16;
        while (size < 2 * count)
            size *= 2;
        m_slots.assign(size_t(size), Slot());
    }

    // Claims `name` when it is a bare file name; a name claimed again in another letter case stands for both. Its
    // place among the names claimed; -1 for a name that is no bare file name.
    qint32 claim(const QString& name)
    {
        if (name.isEmpty() || !IsBareFileName(name))
            return -1;
        if (2 * (m_names.size() + 1) > qsizetype(m_slots.size()))
            grow();
        const size_t hash = upperHash(name);
        Slot& slot = m_slots[slotOf(name, hash)];
        if (slot.index >= 0) {
            m_names[slot.index] = name;
            return slot.index;
        }
        slot = {qint32(m_names.size()), quint32(hash)};
        m_names.append(name);
        m_there.append(false);
        return slot.index;
    }

    // The place of the name `name` as a row claims it, -1 when no row claims it.
    qint32 find(QStringView name) const
    {
        if (m_names.isEmpty())
            return -1;
        return m_slots[slotOf(name, upperHash(name))].index;
    }
    const QString& name(qint32 index) const { return m_names.at(index); }

    // A file of the claimed name `index` is in the folder.
    void markThere(qint32 index) { m_there[index] = true; }
    bool isThere(qint32 index) const { return index >= 0 && m_there.at(index); }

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
        // Most files bear the very name their row gives.
        if (a == b)
            return true;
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
        // Every name keeps its place (the names claimed are distinct in their upper cases).
        const QList<QString> names = std::move(m_names);
        const QList<bool> there = std::move(m_there);
        m_names.clear();
        m_there.clear();
        reserve(std::max<qsizetype>(16, 2 * names.size()));
        for (const QString& name : names)
            claim(name);
        m_there = there;
    }

    struct Slot {
        qint32 index = -1; // in m_names; -1: empty
        quint32 hash = 0;  // the low half of the name's upperHash
    };
    QList<QString> m_names;
    QList<bool> m_there; // by the place in m_names
    std::vector<Slot> m_slots;
};

// One folder to sweep, with the file names its rows claim (marked as their files are found there).
struct FolderRule {
    QString folder;
    QString sub; // its name, for the links found; empty: links are not reported
    ClaimedNames& names;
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

// The folder the sweep looks into for the folder `folder` of a photo list: its absolute path; "" when there is none,
// or what stands there is no folder or a link (not looked into).
QString sweptFolder(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    const QString path = QDir(NativePath(folder)).absolutePath();
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() ? path : QString();
}

// Sweeps one folder: `keysOf` gives the photos' keys (upper case) when a key-named file not claimed by its name is
// met; `holding` receives the photo files no photo has. Most files are a row's own: they cost one look-up, and mark
// the name claimed as there afterwards. The folder's entries are taken from `listings` where it read them.
void sweepFolder(const FolderRule& rule, const std::function<const QSet<QString>&()>& keysOf, Holding& holding,
                 IntakeSweep& sweep, IntakeFolderListings* listings)
{
    const QString swept = sweptFolder(rule.folder);
    if (swept.isEmpty())
        return;
    const QDir dir(swept);
    const auto noteLink = [&](const QString& name) {
        if (!rule.sub.isEmpty())
            sweep.links << rule.sub + QLatin1Char('/') + name;
    };
    const QString folderPath = dir.absolutePath();
    const auto pathOf = [&](const QString& name) { return folderPath + QLatin1Char('/') + name; };
    QStringList staged;
    // Names only: most files are a row's own and cost one look-up; a file is looked at only when it is not.
    const auto visit = [&](const FolderEntry& e) {
        if (e.kind == FolderEntry::Kind::Folder)
            return;
        const QString& name = e.name;
        if (e.kind == FolderEntry::Kind::Link) {
            // A link to a folder is no file of the folder; a link to a file or to nothing is noted and left alone.
            const QFileInfo target(pathOf(name));
            if (target.isDir())
                return;
            noteLink(name);
            if (target.isFile() && !(name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix))) {
                if (const qint32 claimed = rule.names.find(name); claimed >= 0)
                    rule.names.markThere(claimed);
            }
            return;
        }
        if (name.startsWith(kStagedPrefix) && name.endsWith(kStagedSuffix)) {
            staged << name;
            return;
        }
        if (const qint32 claimed = rule.names.find(name); claimed >= 0) {
            // (An empty thumbnail is made again where it is read: no file is looked at here.)
            rule.names.markThere(claimed);
            return;
        }
        // Any other file stays only where it is: no photo's.
        if (platform::isMarkedTemporary(name)) {
            // A file a killed program was writing whole beside its place - a copy, a thumbnail, a staged thumbnail
            // (".pictorum-.intake-P0000012.BMP.tmp.<tag>") -: never complete, while what it was to replace is still
            // in its place or at its source.
            if (e.kind == FolderEntry::Kind::File && QFile::remove(pathOf(name)))
                ++sweep.removed;
            return;
        }
        const QRegularExpressionMatch m = keyNamedFile().match(name);
        const bool unclaimed = rule.unclaimed != Unclaimed::Keep && m.hasMatch()
            && !keysOf().contains(m.captured(1).toUpper());
        if (unclaimed && rule.unclaimed == Unclaimed::Hold && moveIntoHolding(QFileInfo(pathOf(name)), holding))
            ++sweep.held;
        else if (unclaimed && rule.unclaimed == Unclaimed::Remove && QFile::remove(pathOf(name)))
            ++sweep.removed;
    };
    if (const std::optional<QList<FolderEntry>> listed = listings ? listings->take(folderPath) : std::nullopt) {
        for (const FolderEntry& e : *listed)
            visit(e);
    } else {
        ForEachFolderEntry(folderPath, visit);
    }
    for (const QString& name : std::as_const(staged)) {
        const QString target = name.mid(kStagedPrefix.size(), name.size() - kStagedPrefix.size() - kStagedSuffix.size());
        const qint32 claimed = rule.names.find(target);
        if (claimed >= 0 && !rule.names.isThere(claimed)
            && QFile::rename(pathOf(name), dir.filePath(rule.names.name(claimed)))) {
            rule.names.markThere(claimed);
            ++sweep.placed;
        } else if (QFile::remove(pathOf(name))) {
            ++sweep.removed;
        }
    }
}

} // namespace

QString StagedIntakeName(const QString& fileName)
{
    return kStagedPrefix + fileName + kStagedSuffix;
}

IntakeFolderListings::IntakeFolderListings(const QString& photoFolder, const QString& stampFolder,
                                           const QString& draftFolder)
{
    for (const QString& folder : {photoFolder, stampFolder, draftFolder})
        m_listings.append({sweptFolder(folder), std::nullopt});
    m_reading = std::thread([this] {
        for (Listing& listing : m_listings) {
            if (listing.folder.isEmpty())
                continue;
            QList<FolderEntry> entries;
            if (ForEachFolderEntry(listing.folder, [&entries](const FolderEntry& e) { entries.append(e); }))
                listing.entries = std::move(entries);
        }
    });
}

IntakeFolderListings::~IntakeFolderListings()
{
    if (m_reading.joinable())
        m_reading.join();
}

std::optional<QList<FolderEntry>> IntakeFolderListings::take(const QString& folder)
{
    if (m_reading.joinable())
        m_reading.join();
    for (Listing& listing : m_listings) {
        if (!listing.folder.isEmpty() && listing.folder == folder && listing.entries) {
            std::optional<QList<FolderEntry>> taken = std::move(listing.entries);
            listing.entries.reset();
            return taken;
        }
    }
    return std::nullopt;
}

IntakeSweep SweepIntakeLeftovers(const PhotoList& photos, IntakeFolderListings* listings)
{
    ClaimedNames photoNames;
    ClaimedNames stampNames;
    ClaimedNames drawingNames;
    photoNames.reserve(photos.count());
    stampNames.reserve(photos.count());
    // Each photo's place among the names claimed, for the answer of what is there afterwards.
    QList<qint32> photoPlaces;
    QList<qint32> stampPlaces;
    photoPlaces.reserve(photos.count());
    stampPlaces.reserve(photos.count());
    for (const PhotoPtr& p : photos.items()) {
        QString photoName;
        try {
            photoName = p->PhotoFileName();
        } catch (const AppError&) {
            // A photo list without the file-name attribute: its photos are claimed by their keys.
        }
        photoPlaces << photoNames.claim(photoName);
        stampPlaces << stampNames.claim(p->StampFileName());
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
    sweepFolder({photos.PhotoFolder(), QStringLiteral("Photo"), photoNames, Unclaimed::Hold}, keysOf, holding, sweep,
                listings);
    sweepFolder({photos.StampFolder(), QStringLiteral("Stamp"), stampNames, Unclaimed::Remove}, keysOf, holding, sweep,
                listings);
    sweepFolder({photos.DraftFolder(), QString(), drawingNames, Unclaimed::Keep}, keysOf, holding, sweep, listings);
    sweep.photoFileThere.reserve(photoPlaces.size());
    sweep.stampFileThere.reserve(stampPlaces.size());
    for (const qint32 place : std::as_const(photoPlaces))
        sweep.photoFileThere << photoNames.isThere(place);
    for (const qint32 place : std::as_const(stampPlaces))
        sweep.stampFileThere << stampNames.isThere(place);
    return sweep;
}

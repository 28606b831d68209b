#include "album/PartialCopies.h"

#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/IntakeLeftovers.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/LockFile.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether nothing is at `path`, not even a link.
bool isFree(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

// Whether a folder name is a partial copy's: "<name>.part-<tag>" (also under its first, hidden name).
bool isPartialCopyName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^.+\\.part-[0-9a-z]{1,13}$"));
    return re.match(name).hasMatch();
}

bool isUnmarkedPartialCopyName(const QString& name)
{
    return name.startsWith(platform::kMarkedTemporaryPrefix) && isPartialCopyName(name);
}

// The files folder that a folder set aside by a copy stands for: "<files folder>.old-<tag>"; "" for any other name.
QString setAsideFrom(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.old-[0-9a-z]{1,13}$"));
    return re.match(name).captured(1);
}

// The folder that a folder exchanged out of its place stands for: "<folder>.part-<tag>" (the name the new folder was
// built under); "" for any other name, the hidden one of a copy not yet marked included.
QString exchangedFrom(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.part-[0-9a-z]{1,13}$"));
    if (name.startsWith(platform::kMarkedTemporaryPrefix))
        return QString();
    return re.match(name).captured(1);
}

// The folders of a replaced album's files folder that go into the new one: its backups, and the photo files its
// rows did not claim (they may be the only copy of a photo).
const QString kCarriedFolders[] = {kBackupFolderName, kUnclaimedFolderName};

// Moves the carried folders of the folder `from` (set aside) into `to` where `to` has none of its own.
void handOnCarriedFolders(const QString& from, const QString& to)
{
    for (const QString& carried : kCarriedFolders) {
        const QFileInfo old(NativePath(from + QLatin1Char('/') + carried));
        const QString mine = to + QLatin1Char('/') + carried;
        if (old.isDir() && !old.isSymLink() && !QFileInfo::exists(mine))
            QDir().rename(old.filePath(), mine);
    }
}

// What a folder is to the copy that marked it: the folder it builds (in its place once moved there), a files folder it
// set aside, or a folder set aside that holds what is not all the program's (an export folder the user added to): it
// comes back when its place is free, and otherwise waits for the one that set it aside to finish with it; or an entry
// a replacement into a folder put there from its building folder (Replacement::putEntries), its own until that
// replacement's journal goes.
enum class MarkRole { Copy, Aside, Held, Entry };

const char* const kRoleNames[] = {"copy", "aside", "held", "entry"};

QByteArray markerPath(const QString& folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + kPartialCopyMarkerName);
}

QByteArray draftPath(const QString& folder)
{
    return markerPath(folder) + ".new";
}

// The marker's text: "2 <role> <tag> <place name>". A folder is named by what every file system keeps of it - its
// name - never by its device and file numbers, which a medium mounted again (exFAT, vfat) hands out anew: the tag is
// the one in the names of the folder the copy builds ("<place>.part-<tag>") and of the folder it sets aside
// ("<place>.old-<tag>"), and the place is the name the folder stands for. A marker copied along with its folder
// under another name, or made by anyone else, names no folder there.
QByteArray markerText(MarkRole role, const QString& tag, const QString& placeName)
{
    return QByteArray("2 ") + kRoleNames[int(role)] + ' ' + tag.toLatin1() + ' ' + placeName.toUtf8() + '\n';
}

// What a marker (or its draft) says.
struct MarkText {
    enum Form {
        Blank,    // no text: as the first versions marked the folders they built
        Numbered, // "<role> <device> <file number>", as earlier versions marked: true only on the mount it was made on
        Named,    // "2 <role> <tag> <place name>"
        Unknown,  // anything else (a draft cut short among them): no folder's
    };
    Form form = Unknown;
    MarkRole role = MarkRole::Copy;
    QString tag;   // Named
    QString place; // Named
    quint64 device = 0;
    quint64 number = 0; // Numbered
};

std::optional<MarkRole> roleNamed(const QByteArray& word)
{
    for (int i = 0; i < int(std::size(kRoleNames)); ++i)
        if (word == kRoleNames[i])
            return MarkRole(i);
    return std::nullopt;
}

MarkText readMarkText(const QByteArray& text)
{
    MarkText m;
    if (text.isEmpty()) {
        m.form = MarkText::Blank;
        return m;
    }
    if (!text.endsWith('\n'))
        return m;
    const QByteArray line = text.chopped(1);
    if (line.startsWith("2 ")) {
        const int roleEnd = line.indexOf(' ', 2);
        const int tagEnd = roleEnd < 0 ? -1 : line.indexOf(' ', roleEnd + 1);
        if (tagEnd < 0)
            return m;
        const std::optional<MarkRole> role = roleNamed(line.mid(2, roleEnd - 2));
        const QString tag = QString::fromLatin1(line.mid(roleEnd + 1, tagEnd - roleEnd - 1));
        const QString place = QString::fromUtf8(line.mid(tagEnd + 1));
        if (!role || !platform::isTag(tag) || place.isEmpty() || place.contains(QLatin1Char('/')))
            return m;
        m.form = MarkText::Named;
        m.role = *role;
        m.tag = tag;
        m.place = place;
        return m;
    }
    const QList<QByteArray> words = line.split(' ');
    bool device = false;
    bool number = false;
    const std::optional<MarkRole> role = words.size() == 3 ? roleNamed(words[0]) : std::nullopt;
    if (role) {
        m.device = words[1].toULongLong(&device);
        m.number = words[2].toULongLong(&number);
    }
    if (!role || !device || !number)
        return m;
    m.form = MarkText::Numbered;
    m.role = *role;
    return m;
}

// Whether `name` is a name the copy of the tag `tag` builds the folder for the place named `place` under:
// "<place>.part-<tag>", or beside it under a hidden name (a mail's ".<place>.part-<tag>"), either also under its first
// name of the program's (".pictorum-…"). A marker counts only for the place it names: a ".part-<tag>" folder whose
// marker names another place is no copy's.
bool builtFor(const QString& name, const QString& place, const QString& tag)
{
    const QString built = place + QStringLiteral(".part-") + tag;
    const QString hidden = QLatin1Char('.') + built;
    return name == built || name == hidden || name == platform::kMarkedTemporaryPrefix + built
        || name == platform::kMarkedTemporaryPrefix + hidden;
}

// Where a folder stands to a marker made for it.
enum class Standing {
    NotIts,   // the marker was made for another folder, or for nothing we know
    Building, // a copy's folder beside its place ("<…>.part-<tag>", or its hidden first name)
    AtPlace,  // at the place it stands for: a copy moved there, or a folder marked to be set aside and not yet moved
    SetAside, // set aside from its place ("<place>.old-<tag>"; a held one exchanged out of it, "<place>.part-<tag>")
};

// Where the folder `folder` stands to the marker text `m` for `role`: by its name for a marker of this version; for
// one an earlier version wrote, by its device and file numbers (which hold only on the mount it was written on:
// such a marker counts only while they match, and then only as the earlier version took it).
Standing markMadeFor(const MarkText& m, MarkRole role, const QString& folder)
{
    if (m.role != role)
        return Standing::NotIts;
    const QString name = QFileInfo(folder).fileName();
    // An entry stands only at its own name (inside the building folder before it moves, in the folder after), and
    // only as this version marks it.
    if (role == MarkRole::Entry)
        return m.form == MarkText::Named && name == m.place ? Standing::AtPlace : Standing::NotIts;
    if (m.form == MarkText::Named) {
        if (name == m.place)
            return Standing::AtPlace;
        if (role == MarkRole::Copy && builtFor(name, m.place, m.tag))
            return Standing::Building;
        if (role != MarkRole::Copy && name == m.place + QStringLiteral(".old-") + m.tag)
            return Standing::SetAside;
        // A folder holding the user's own exchanged out of its place in one step stands where its new folder was
        // built, under that folder's tag.
        if (role == MarkRole::Held && name == m.place + QStringLiteral(".part-") + m.tag)
            return Standing::SetAside;
        return Standing::NotIts;
    }
    if (m.form != MarkText::Numbered)
        return Standing::NotIts;
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || quint64(st.st_dev) != m.device || quint64(st.st_ino) != m.number)
        return Standing::NotIts;
    static const QRegularExpression part(QStringLiteral("^.+\\.part-[0-9a-z]{1,13}$"));
    static const QRegularExpression old(QStringLiteral("^.+\\.old-[0-9a-z]{1,13}$"));
    if (role == MarkRole::Copy && part.match(name).hasMatch())
        return Standing::Building;
    if (role != MarkRole::Copy && old.match(name).hasMatch())
        return Standing::SetAside;
    return Standing::AtPlace;
}

// Lets go of a marker's lock and then removes the marker, if it is still the file that was held: a file system that
// keeps an open file it was told to remove as a hidden entry (FUSE) would otherwise keep the folder from being
// removed.
void closeAndUnlink(const QByteArray& path, int& fd)
{
    if (fd < 0)
        return;
    struct stat held {};
    const bool known = ::fstat(fd, &held) == 0;
    ::close(fd);
    fd = -1;
    struct stat now {};
    if (known && ::lstat(path.constData(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
        ::unlink(path.constData());
}

// The text of a marker or draft at `fd` (read whole: a place's name takes up to 255 bytes).
QByteArray readMarker(int fd)
{
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text);
    return QByteArray(text, n > 0 ? int(n) : 0);
}

// Whether what stands at `path` (not followed) is a marker or a marker's draft of the program's own: a regular file
// whose text is a marker's in any of its forms (empty, as a draft killed before its text, among them). A file of the
// user's at that name is never written over, removed or taken for the program's.
bool ownMarkerFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 512
        && readMarkText(readMarker(fd)).form != MarkText::Unknown;
    ::close(fd);
    return own;
}

// Whether `name` is a name a replacement into the folder named `into` (ReplacementPlan::intoFolder) builds its folder
// under inside it: ".<into>.part-<tag>", or first ".pictorum-.<into>.part-<tag>".
bool builtInto(const QString& name, const QString& into)
{
    const QString stem = QLatin1Char('.') + into + QStringLiteral(".part-");
    const QString bare =
        name.startsWith(platform::kMarkedTemporaryPrefix) ? name.mid(platform::kMarkedTemporaryPrefix.size()) : name;
    return !into.isEmpty() && bare.startsWith(stem) && platform::isTag(QStringView(bare).mid(stem.size()));
}

// Whether the lock on `fd` was refused for want of locks (the medium takes none), not held by another.
bool noLocksHere()
{
    return errno != EWOULDBLOCK && errno != EINTR;
}

// A marker's draft in `folder` that a copy killed while it marked the folder left, and nobody holds: its text (empty
// when killed before it was written). Nothing when there is no such draft, or a live copy holds it. Where the medium
// takes no locks, a draft in the folder a replacement into the folder named `heldInto` builds in is its dead one's
// (the caller holds that folder: FolderMark).
std::optional<QByteArray> deadDraft(const QString& folder, const QString& heldInto = QString())
{
    const QByteArray draft = draftPath(folder);
    const int fd = ::open(draft.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || (platform::lockDescriptor(fd, LOCK_EX | LOCK_NB) != 0
            && !(noLocksHere() && builtInto(QFileInfo(folder).fileName(), heldInto)))) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray text = readMarker(fd);
    ::close(fd);
    return text;
}

// Removes the dead draft of `folder`'s marker: taken by its lock and removed while held, so that a draft a live copy
// has just made (and holds) is never taken away. Whether there is none now.
bool clearDeadDraft(const QString& folder)
{
    const QByteArray draft = draftPath(folder);
    const int fd = ::open(draft.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st {};
    bool cleared = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && platform::lockDescriptor(fd, LOCK_EX | LOCK_NB) == 0
        && st.st_size <= 512 && readMarkText(readMarker(fd)).form != MarkText::Unknown) {
        struct stat named {};
        cleared = ::lstat(draft.constData(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev
            && ::unlink(draft.constData()) == 0;
    }
    ::close(fd);
    return cleared;
}

// What markFolder gives when the folder carries a marker a live process holds: it is not marked (nor moved).
constexpr int kMarkHeldByAnother = -2;

// Marks `folder` (no link) for `role`, as the folder of the tag `tag` that stands for the place named `placeName`.
// The marker is written and locked under a name of its own and only then given its name (over a stale one), so that
// no sweep ever finds it unlocked while the copy lives. A draft a killed copy left under that name is cleared first:
// it must not keep the folder from being marked. The descriptor that holds the lock; -1 when the folder cannot be
// marked (a file system without locks): the copy goes on unmarked; kMarkHeldByAnother when a marker a live process
// holds stands in it. With `byTextToo` a folder a replacement into a folder it holds builds there (its building folder
// and the entries it puts there) is marked on a medium without locks all the same, its marker unlocked: the
// replacement's own hold tells it from a live one's (FolderMark).
int markFolder(const QString& folder, MarkRole role, const QString& tag, const QString& placeName,
               bool byTextToo = false)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    const QByteArray marker = markerPath(folder);
    const QByteArray draft = draftPath(folder);
    const QByteArray text = markerText(role, tag, placeName);
    // A marker that stands there already is taken by its lock first and held until the new one has its name: one a
    // live process holds (another program's replacement of this folder under way) is never written over.
    int standing = ::open(marker.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (standing < 0 && errno != ENOENT)
        return -1; // something of the user's (a link, a file not to be read) stands at the marker's name
    if (standing >= 0) {
        struct stat found {};
        if (::fstat(standing, &found) == 0 && S_ISREG(found.st_mode)
            && platform::lockDescriptor(standing, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(standing);
            return kMarkHeldByAnother;
        }
        // A file of the user's at the marker's name is never written over: the folder goes on unmarked, as on a
        // medium without locks, and what holds it is the user's.
        if (!ownMarkerFile(marker)) {
            ::close(standing);
            return -1;
        }
    }
    const auto letGo = qScopeGuard([&standing] {
        if (standing >= 0)
            ::close(standing);
    });
    // A sweep in another process may take a draft in the moment between its making and its lock, and remove it, or
    // hold a dead one for a moment: the marking is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = ::open(draft.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            // A draft a killed copy left goes; one a sweep holds for a moment (it removes it) is waited for.
            if (!clearDeadDraft(folder))
                ::usleep(10000);
            continue;
        }
        if (platform::lockDescriptor(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                ::close(fd);
                continue; // a sweep has it, and removes it
            }
            if (!byTextToo) {
                closeAndUnlink(draft, fd); // no locks here
                return -1;
            }
        }
        if (::write(fd, text.constData(), size_t(text.size())) != text.size()) {
            closeAndUnlink(draft, fd);
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::rename(draft.constData(), marker.constData()) == 0 && ::fstat(fd, &held) == 0
            && ::lstat(marker.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

// Drops the marker of the folder now at `folder` and lets go of its lock.
void unmark(const QString& folder, int& fd)
{
    closeAndUnlink(markerPath(folder), fd);
}

// Lets go of a marker's lock, the marker left in its folder (which goes next, marker and all).
void release(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Removes a folder a copy marked, once its marker is let go of: a file system that keeps an open file it was told to
// remove as a hidden entry (FUSE) would otherwise keep the folder. The marker goes last: a removal cut short leaves
// the folder marked, for the next sweep to finish.
bool removeMarkedFolder(const QString& folder, int& fd)
{
    release(fd);
    ReachFaultPoint("copy.removing");
    return DeleteFolderIfExists(folder, kPartialCopyMarkerName);
}

// Whether the marker text `m` in the folder named `name` is one a replacement into the folder named `into` left: the
// marker of the folder it builds inside it (its hidden name), or of an entry it put there.
bool markedInto(const MarkText& m, const QString& name, const QString& into)
{
    if (m.form != MarkText::Named || into.isEmpty())
        return false;
    if (m.role == MarkRole::Entry)
        return name == m.place;
    return m.role == MarkRole::Copy && m.place == into && builtInto(name, into) && builtFor(name, m.place, m.tag);
}

// The marker of a folder as a sweep finds it: none, held by a live copy, or left by one that is gone - then held by
// the sweep (its lock taken) while it deals with the folder. Where the medium takes no locks a marker is taken for a
// live copy's (nothing tells it from one), but for a sweep that holds the folder named `heldInto` by the hold of a
// replacement into it (ReplacementPlan::intoFolder): no other such replacement runs there meanwhile, so that what one
// left there - its building folder, the entries it put there, known by their markers' text - is a dead one's.
class FolderMark {
public:
    enum State { None, Live, Dead };

    explicit FolderMark(const QString& folder, const QString& heldInto = QString()) : m_folder(folder)
    {
        const int fd = ::open(markerPath(folder).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return;
        }
        if (platform::lockDescriptor(fd, LOCK_EX | LOCK_NB) != 0) {
            if (noLocksHere() && !heldInto.isEmpty()) {
                const MarkText text = readMarkText(readMarker(fd));
                if (markedInto(text, QFileInfo(folder).fileName(), heldInto)) {
                    m_text = text;
                    m_fd = fd;
                    m_state = Dead;
                    return;
                }
            }
            ::close(fd);
            m_state = Live;
            return;
        }
        m_text = readMarkText(readMarker(fd));
        m_fd = fd;
        m_state = Dead;
    }
    ~FolderMark()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderMark(const FolderMark&) = delete;
    FolderMark& operator=(const FolderMark&) = delete;

    State state() const { return m_state; }
    // Where the folder stands to the marker a copy that is gone left in it for `role`.
    Standing deadFor(MarkRole role) const
    {
        return m_state == Dead ? markMadeFor(m_text, role, m_folder) : Standing::NotIts;
    }
    // Whether a copy that is gone marked it for `role`, in the form of this version (which names its tag).
    bool namedFor(MarkRole role) const { return deadFor(role) != Standing::NotIts && m_text.form == MarkText::Named; }
    // Whether a copy that is gone left in it a marker for `role`, whichever folder it names.
    bool leftFor(MarkRole role) const
    {
        return m_state == Dead && (m_text.form == MarkText::Named || m_text.form == MarkText::Numbered)
            && m_text.role == role;
    }
    // The tag a marker of this version names ("" for an earlier one's).
    QString tag() const { return m_text.form == MarkText::Named ? m_text.tag : QString(); }
    // Drops the marker of the folder, now at `folder`.
    void drop(const QString& folder) { unmark(folder, m_fd); }
    // Removes the folder, now at `folder`, marker and all.
    bool remove(const QString& folder) { return removeMarkedFolder(folder, m_fd); }

private:
    QString m_folder;
    State m_state = None;
    MarkText m_text;
    int m_fd = -1;
};

// Whether a folder set aside still holds a folder it carries (one that could not be moved into the new files folder):
// it is kept until that one has moved.
bool stillCarries(const QString& aside)
{
    for (const QString& name : kCarriedFolders)
        if (QFileInfo::exists(NativePath(aside + QLatin1Char('/') + name)))
            return true;
    return false;
}

// The name inside a copy's folder of the file that goes beside it once it is in place.
QString heldFileName(const QString& file)
{
    return kPartialCopyMarkerName + QLatin1Char('-') + QFileInfo(file).fileName();
}

// Whether a files folder put in place still holds the album file that was to go beside it.
bool holdsAlbumFile(const QString& folder)
{
    return !QDir(folder)
                .entryList({kPartialCopyMarkerName + QStringLiteral("-*")}, QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty();
}

// Whether the folder a copy was building holds nothing but, perhaps, the draft of its marker that no live copy holds:
// the copy was killed before its marker was made.
bool unmarkedAndEmpty(const QString& folder, const QString& heldInto = QString())
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return true;
    return names == QStringList{kPartialCopyMarkerName + QStringLiteral(".new")}
    && deadDraft(folder, heldInto).has_value();
}

// The names of the files a files folder put in place still holds to go beside it (its album file).
QStringList heldAlbumFiles(const QString& folder)
{
    QStringList names;
    const QString prefix = kPartialCopyMarkerName + QLatin1Char('-');
    for (const QString& held :
         QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System))
        names << held.mid(prefix.size());
    return names;
}

// Whether `fileName` is the album file that goes beside a files folder named `folderName`: "<name>.qma" or a template's
// "<name>.qmt" beside "<name>.Files", "<name>.qmb" beside "<name>I.Files" (letter case aside, as the copies find an
// existing files folder).
bool isAlbumFileOf(const QString& folderName, const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QString base = fileName.left(dot);
    return folderName.compare(base + QStringLiteral(".Files"), Qt::CaseInsensitive) == 0
        || folderName.compare(base + QStringLiteral("I.Files"), Qt::CaseInsensitive) == 0;
}

// Keeps a copy of the album file `albumFile` that stands beside the files folder now set aside as `aside` in it, under
// the name a copy holds its album file by (heldFileName), put there whole in one step: a second name where the file
// system gives one, else a copy written beside and renamed. Nothing where no album file stands there. Whether it is
// kept (or there was none).
bool keepAlbumFileIn(const QString& aside, const QString& albumFile)
{
    const QString file = NativePath(albumFile);
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!info.isFile() || info.isSymLink())
        return false;
    const QString held = aside + QLatin1Char('/') + heldFileName(file);
    const QByteArray heldName = QFile::encodeName(held);
    if (::unlink(heldName.constData()) != 0 && errno != ENOENT)
        return false;
    if (::link(QFile::encodeName(file).constData(), heldName.constData()) == 0)
        return true;
    QFile source(file);
    return source.open(QIODevice::ReadOnly) && platform::writeFileAtomic(held, source.readAll());
}

// Whether an album file of the files folder `place` stands beside it that was renamed there after the folder `aside`
// was marked to be set aside from it: written before the marker (or its draft) was, its name changed after - the
// album file a replacement copied before it set the folder aside and put in place after, not the one the folder set
// aside goes with. (A file written or copied anew since - a medium copied elsewhere - shows no such thing.)
bool albumFilePutBesideSince(const QString& place, const QString& aside)
{
    struct stat marked {};
    if (::stat(markerPath(aside).constData(), &marked) != 0 && ::stat(draftPath(aside).constData(), &marked) != 0)
        return false;
    const QFileInfo info(place);
    const QStringList files = info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(files.cbegin(), files.cend(), [&](const QString& file) {
        struct stat st {};
        if (!isAlbumFileOf(info.fileName(), file)
            || ::lstat(QFile::encodeName(info.dir().filePath(file)).constData(), &st) != 0)
            return false;
        const auto before = [](const timespec& a, const timespec& b) {
            return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
        };
        return !before(marked.st_mtim, st.st_mtim) && before(marked.st_mtim, st.st_ctim);
    });
}

// Puts the album file a folder set aside kept (keepAlbumFileIn) back beside it, now that it is back at its place
// `place`: the album file standing there then is the one that replaced it.
void takeBackAlbumFile(const QString& place)
{
    const QString parent = QFileInfo(place).absolutePath();
    const QString folderName = QFileInfo(place).fileName();
    const QString prefix = kPartialCopyMarkerName + QLatin1Char('-');
    for (const QString& held :
         QDir(place).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = held.mid(prefix.size());
        const QByteArray from = QFile::encodeName(place + QLatin1Char('/') + held);
        const QByteArray to = QFile::encodeName(parent + QLatin1Char('/') + name);
        struct stat kept {};
        struct stat standing {};
        if (!isAlbumFileOf(folderName, name) || ::lstat(from.constData(), &kept) != 0 || !S_ISREG(kept.st_mode))
            continue;
        // A second name of the album file standing there (nothing replaced it): only that name goes.
        if (::lstat(to.constData(), &standing) == 0 && standing.st_dev == kept.st_dev && standing.st_ino == kept.st_ino)
            ::unlink(from.constData());
        else
            ::rename(from.constData(), to.constData());
    }
}

// Undoes a copy that is gone and was put in the place `path` before its album file went beside it (`mark` its dead
// marker there, held). Only where that leaves the album as it was: the folder it set aside stands beside it to come
// back (of its tag; for a marker of an earlier version, any), or no album file stands beside it that the folder
// would be taken for. Otherwise nothing moves, and the open of the album names what stands there. The folder first
// leaves the place under the name it was built under, still marked, and only then is removed: a removal cut short
// never leaves a folder at the place that has lost the album file it held, which would pass for a complete copy and
// have the album it replaced removed. Whether it went.
bool removeUnfinishedCopy(FolderMark& mark, const QString& path)
{
    // A copy only ever holds the album file of the files folder it builds: a folder holding anything else under that
    // name (a generation of "BackUp" among them, whose name is no files folder's) is not proven one, whatever its
    // marker says.
    const QStringList held = heldAlbumFiles(path);
    const QString folderName = QFileInfo(path).fileName();
    if (held.isEmpty()
        || !std::all_of(held.cbegin(), held.cend(),
                        [&folderName](const QString& file) { return isAlbumFileOf(folderName, file); }))
        return false;
    const QString tag = mark.tag();
    const bool asideBeside = tag.isEmpty()
        ? !SetAsideFoldersOf(path).isEmpty()
        : QFileInfo(path + QStringLiteral(".old-") + tag).isDir()
            && !QFileInfo(path + QStringLiteral(".old-") + tag).isSymLink();
    if (!asideBeside) {
        const QString parent = QFileInfo(path).absolutePath();
        for (const QString& name : held)
            if (!isFree(parent + QLatin1Char('/') + name))
                return false;
    }
    const QString away = path + QStringLiteral(".part-") + (tag.isEmpty() ? platform::randomTag() : tag);
    if (!isFree(away) || !QDir().rename(path, away))
        return false;
    return mark.remove(away);
}

// Whether a folder named as set aside ("<place>.old-<tag>") holds the dead draft of a marker a copy killed while it
// marked it left: empty (killed before it was written), or naming the folder as set aside. Such a folder only ever
// comes back to a free place: a draft never licenses its removal.
bool setAsideWithDraft(const QString& folder)
{
    const std::optional<QByteArray> draft = deadDraft(folder);
    if (!draft)
        return false;
    const MarkText m = readMarkText(*draft);
    return m.form == MarkText::Blank || markMadeFor(m, MarkRole::Aside, folder) == Standing::SetAside
        || markMadeFor(m, MarkRole::Held, folder) == Standing::SetAside;
}

// Whether a folder named as set aside carries the marker a replacement that is gone left in it, made for it.
bool deadAside(const FolderMark& mark, bool* held = nullptr)
{
    if (mark.state() != FolderMark::Dead)
        return false;
    for (const MarkRole role : {MarkRole::Aside, MarkRole::Held}) {
        if (mark.deadFor(role) == Standing::SetAside) {
            if (held)
                *held = role == MarkRole::Held;
            return true;
        }
    }
    return false;
}

// Whether a folder named as set aside carries the marker a replacement that is gone left in it as a files folder it
// replaces. A folder set aside as held (what is not all the program's) is only ever finished by the one replacement
// that holds folders so, for its own place (FinishHeldSetAsides): a held marker in a folder of any other place (a
// split backup's medium, a mail of the store, an album's files folder) moves nothing.
bool deadReplacedAside(const FolderMark& mark)
{
    bool held = false;
    return deadAside(mark, &held) && !held;
}

// The database files a folder holds at its top ("*.db"): a files folder's album database.
QStringList databaseFiles(const QString& folder)
{
    return QDir(folder).entryList({QLatin1Char('*') + kAlbumDatabaseExtension}, QDir::Files | QDir::Hidden);
}

// The album and template files standing beside the files folder `place` that it belongs to (no link): "<name>.qma" and a
// template "<name>.qmt" beside "<name>.Files", "<name>.qmb" beside "<name>I.Files" (letter case aside, as the album's
// database is found). None where no such file stands beside it (a medium, a mail).
QStringList ownersOf(const QString& place)
{
    const QFileInfo info(place);
    const QString name = info.fileName();
    QStringList files;
    // The names are compared as they are, not taken as name filters: "[" and "]" are a filter's, not a name's.
    const QStringList present = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    const auto beside = [&](const QString& stem, const QStringList& extensions) {
        for (const QString& file : present)
            for (const QString& extension : extensions)
                if (file.compare(stem + extension, Qt::CaseInsensitive) == 0
                    && !QFileInfo(info.absolutePath() + QLatin1Char('/') + file).isSymLink())
                    files << file;
    };
    if (name.endsWith(QStringLiteral("I.Files"), Qt::CaseInsensitive))
        beside(name.chopped(7), {QStringLiteral(".qmb")});
    if (name.endsWith(QStringLiteral(".Files"), Qt::CaseInsensitive))
        beside(name.chopped(6), {QStringLiteral(".qma"), QStringLiteral(".qmt")});
    return files;
}

// The names of the album databases the album files standing beside the files folder `place` name (ownersOf).
QStringList ownDatabaseNames(const QString& place)
{
    QStringList names;
    for (const QString& file : ownersOf(place))
        names << QFileInfo(file).completeBaseName() + kAlbumDatabaseExtension;
    return names;
}

// Whether the complete copy now at `place` holds the album database the folder `aside` it set aside holds: the one the
// album file standing beside it names (the user's own databases in the folder set aside - a "集計.db" - are no
// album's, and go with it as the whole folder does once a replacement is through); where no album file stands beside
// it, every database it holds.
bool holdsTheDatabasesOf(const QString& place, const QString& aside)
{
    const QStringList own = ownDatabaseNames(place);
    QStringList inPlace;
    for (const QString& name : databaseFiles(place))
        if (const QFileInfo db(place + QLatin1Char('/') + name); db.isFile() && !db.isSymLink())
            inPlace << name;
    const QStringList held = databaseFiles(aside);
    return std::all_of(held.cbegin(), held.cend(), [&](const QString& name) {
        return (!own.isEmpty() && !own.contains(name, Qt::CaseInsensitive)) || inPlace.contains(name, Qt::CaseInsensitive);
    });
}

// Settles what the copy that now stands at `place` set aside: the folder "<place>.old-<tag>" of the tag its marker
// names, when the copy that left that marker is gone and was complete (the album file beside it, no longer held in
// it) and holds the album database the folder set aside holds (holdsTheDatabasesOf) - proven the copy that replaced
// it. That folder hands
// its "BackUp" and "Unclaimed" on to the new one and goes (a folder set aside that holds the user's own is only ever
// given back: FinishHeldSetAsides); once none is left, the copy's marker goes. A copy marked by an earlier version
// (which names no tag) proves nothing: its marker just goes. The number of folders removed.
int settleReplacement(const QString& place)
{
    FolderMark mark(place);
    const QFileInfo info(place);
    if (mark.deadFor(MarkRole::Copy) != Standing::AtPlace || holdsAlbumFile(place))
        return 0;
    if (!mark.namedFor(MarkRole::Copy)) {
        mark.drop(place);
        return 0;
    }
    int removed = 0;
    const QString aside = place + QStringLiteral(".old-") + mark.tag();
    if (QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink()) {
        FolderMark asideMark(aside);
        // Its own marker may be gone already (a removal cut short takes it first): the tag in its name is the copy's.
        const bool replaced = asideMark.state() == FolderMark::None
            || (asideMark.state() == FolderMark::Dead && asideMark.deadFor(MarkRole::Held) == Standing::NotIts);
        if (replaced && holdsTheDatabasesOf(place, aside)) {
            handOnCarriedFolders(aside, place);
            if (!stillCarries(aside)
                && (asideMark.state() == FolderMark::Dead ? asideMark.remove(aside) : DeleteFolderIfExists(aside)))
                ++removed;
        }
    }
    // (A folder exchanged out of the place, "<place>.part-<tag>", waits for FinishHeldSetAsides, which needs that
    // proof too.)
    const QString exchanged = place + QStringLiteral(".part-") + mark.tag();
    if (isFree(aside) && isFree(exchanged))
        mark.drop(place);
    return removed;
}

// The hold locks of replacements killed in `dir` (Replacement::begin): ".<name>.lock" holding the first line only this
// program writes (platform::LockFile::Form::Own), that nobody holds - taken over and so removed. A live hold, and any
// other file of such a name (the user's, whatever it holds; another program's lock), stays.
void removeDeadHolds(const QDir& dir)
{
    for (const QString& name : dir.entryList({QStringLiteral(".*.lock")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.absoluteFilePath(name);
        if (!platform::LockFile::isOwnLock(path))
            continue;
        platform::LockFile dead(path, platform::LockFile::Form::Own);
        if (dead.tryLock(0))
            dead.unlock();
    }
}

// The name of the set of places `name` is one of ("Media" for "Media3": a split backup holds its media as one), "" for
// a name that ends in no number.
QString setOfPlaces(const QString& name)
{
    static const QRegularExpression numbered(QStringLiteral("^(.+?)[1-9][0-9]*$"));
    return numbered.match(name).captured(1);
}

// Whether exchanges of two folders are refused as by a file system that has none (set by tests).
bool g_exchangeRefused = false;

} // namespace

void setFolderExchangeRefused(bool refused)
{
    g_exchangeRefused = refused;
}

QString PartialCopyName(const QString& place, const QString& tag, const QString& builtAs)
{
    const QFileInfo beside(builtAs.isEmpty() ? NativePath(place) : NativePath(builtAs));
    return beside.absoluteFilePath() + QStringLiteral(".part-") + tag;
}

QString FirstPartialCopyName(const QString& place, const QString& tag, const QString& builtAs)
{
    const QFileInfo built(PartialCopyName(place, tag, builtAs));
    return built.absolutePath() + QLatin1Char('/') + platform::kMarkedTemporaryPrefix + built.fileName();
}

QString SetAsideName(const QString& place, const QString& tag)
{
    return QFileInfo(NativePath(place)).absoluteFilePath() + QStringLiteral(".old-") + tag;
}

QStringList ReplacementNames(const ReplacementPlan& plan, const QString& tag)
{
    const QString place = QDir::cleanPath(QFileInfo(NativePath(plan.place)).absoluteFilePath());
    QStringList names{place};
    if (!plan.file.isEmpty()) {
        const QString file = NativePath(plan.file);
        const QString temporary = platform::markedNameWithTag(file, tag);
        names << file << temporary << QFileInfo(temporary).absolutePath() + QLatin1Char('/')
                + platform::ownMarkName(QFileInfo(temporary).fileName());
    }
    if (const QString hold = HoldPathOf(plan); !hold.isEmpty())
        names << hold;
    if (plan.writesPlace)
        names << PartialCopyName(place, tag, plan.builtAs) << FirstPartialCopyName(place, tag, plan.builtAs);
    // (A folder that stays is never set aside.)
    if (plan.writesPlace && !plan.intoFolder)
        names << SetAsideName(place, tag);
    for (const QString& name : plan.within)
        names << place + QLatin1Char('/') + name;
    return names;
}

PartialCopyFolder::PartialCopyFolder(const QString& place, const QString& builtAs, bool markedWithoutLocks)
{
    // Made under a hidden name of the program's and given its own name once it is marked: a copy killed before that
    // leaves a folder no user has, empty or holding only the marker's draft, which RemoveDeadPartialCopies takes away;
    // an unmarked "<place>.part-…" is never the program's to remove. Its tag is one that no folder beside the place
    // has in its name, set aside or built: the folder it sets aside there takes it too.
    const QFileInfo target(NativePath(place));
    const QFileInfo beside(builtAs.isEmpty() ? target.absoluteFilePath() : NativePath(builtAs));
    const QString parent = beside.absolutePath();
    m_error = EEXIST;
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent)) {
        m_error = errno != 0 ? errno : ENOENT;
        return;
    }
    QString made;
    QString named;
    QString tag;
    // The folder it is made in is held (shared) until it is marked and named: a sweep there (RemoveDeadPartialCopies,
    // which takes the folder alone to remove an unmarked one) never takes it while it has no marker yet.
    const int hold = platform::holdFolder(parent);
    const auto letGo = qScopeGuard([hold] { platform::releaseFolder(hold); });
    for (int attempt = 0; attempt < 20 && made.isEmpty(); ++attempt) {
        tag = platform::randomTag();
        named = PartialCopyName(target.absoluteFilePath(), tag, builtAs);
        const QString hidden = FirstPartialCopyName(target.absoluteFilePath(), tag, builtAs);
        if (!isFree(named) || !isFree(SetAsideName(target.absoluteFilePath(), tag)))
            continue;
        if (::mkdir(QFile::encodeName(hidden).constData(), 0777) == 0) {
            made = hidden;
        } else if (errno != EEXIST) {
            m_error = errno;
            return;
        }
    }
    if (made.isEmpty())
        return;
    ReachFaultPoint("copy.made");
    m_marker = std::max(markFolder(made, MarkRole::Copy, tag, target.fileName(), markedWithoutLocks), -1);
    if (!isFree(named) || ::rename(QFile::encodeName(made).constData(), QFile::encodeName(named).constData()) != 0) {
        m_error = isFree(named) ? errno : EEXIST;
        removeMarkedFolder(made, m_marker);
        return;
    }
    m_error = 0;
    rememberNumbers(named);
    m_path = named;
    m_built = named;
    m_tag = tag;
}

PartialCopyFolder::~PartialCopyFolder()
{
    const bool gone = !m_kept && !m_path.isEmpty() && isOwnFolder(m_path) && removeMarkedFolder(m_path, m_marker);
    release(m_marker);
    // The folder exchanged into the place proves by its marker what it replaced until that is gone.
    if (gone)
        unmark(m_exchangedInto, m_placeMarker);
    release(m_placeMarker);
}

QString PartialCopyFolder::heldFilePath(const QString& file) const
{
    return filePath(heldFileName(file));
}

bool PartialCopyFolder::moveMarked(const QString& place)
{
    if (!isFree(place) || !QDir().rename(m_path, place))
        return false;
    m_kept = true;
    m_path = place;
    return true;
}

void PartialCopyFolder::finish()
{
    unmark(m_path, m_marker);
    unmark(m_exchangedInto, m_placeMarker);
}

bool PartialCopyFolder::isOwnFolder(const QString& path) const
{
    struct stat named {};
    if (m_marker >= 0) {
        struct stat held {};
        return ::fstat(m_marker, &held) == 0 && ::lstat(markerPath(path).constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }
    return ::lstat(QFile::encodeName(path).constData(), &named) == 0 && S_ISDIR(named.st_mode)
        && quint64(named.st_dev) == m_device && quint64(named.st_ino) == m_number;
}

void PartialCopyFolder::rememberNumbers(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        m_device = quint64(st.st_dev);
        m_number = quint64(st.st_ino);
    }
}

void PartialCopyFolder::discard()
{
    // Only its own folder - the one that carries the marker it holds (unmarked, the folder it made, by its numbers):
    // whatever another program put at the place since stays where it is.
    if (!m_path.isEmpty() && !isOwnFolder(m_path)) {
        m_path.clear();
        m_kept = true;
        return;
    }
    // Out of its place first, under the name it was built under, still marked: a removal cut short there leaves no
    // folder at the place for the next sweep to take for a complete copy.
    if (!m_path.isEmpty() && m_path != m_built && !m_built.isEmpty() && isFree(m_built)
        && QDir().rename(m_path, m_built))
        m_path = m_built;
    if (!m_path.isEmpty())
        removeMarkedFolder(m_path, m_marker);
    m_kept = true;
}

bool PartialCopyFolder::moveTo(const QString& place)
{
    if (!moveMarked(place))
        return false;
    finish();
    return true;
}

bool PartialCopyFolder::exchangeWith(const QString& place)
{
    if (g_exchangeRefused) {
        errno = EINVAL;
        return false;
    }
    // The folder in the place is marked first as a set-aside holding what is not all the program's, as a folder set
    // aside by a move is: a process killed from here on leaves it marked, where the exchange puts it or in its place,
    // for the next one there to finish (FinishHeldSetAsides). Where the file system takes no locks it goes unmarked.
    int held = markFolder(place, MarkRole::Held, m_tag, QFileInfo(place).fileName());
    if (held == kMarkHeldByAnother) {
        errno = EBUSY; // another program's replacement of the folder is under way: nothing moves
        return false;
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(place).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        unmark(place, held);
        errno = ENOTDIR;
        return false;
    }
    if (::renameat2(AT_FDCWD, QFile::encodeName(m_path).constData(), AT_FDCWD, QFile::encodeName(place).constData(),
                    RENAME_EXCHANGE)
        != 0) {
        const int why = errno;
        unmark(place, held);
        errno = why;
        return false;
    }
    // The new folder stands in the place with the copy's marker, which stays until the old one is gone or kept
    // (the destructor, finish()): a process killed before that leaves the proof that the folder in the place is the
    // one that replaced it. This folder holds the old one, and its marker with it.
    m_placeMarker = m_marker;
    m_exchangedInto = place;
    m_marker = held;
    rememberNumbers(m_path);
    return true;
}

SetAsideFolder::SetAsideFolder(const QString& place, AsideKind kind, const QString& tag) : m_place(NativePath(place))
{
    // Named by its tag first, and marked before it moves: a process killed at any point leaves it marked as set
    // aside. A folder that cannot be marked as a folder (no longer one: a link put there meanwhile) is not moved.
    QString aside;
    QString chosen = tag;
    for (int attempt = 0; attempt < 20 && aside.isEmpty(); ++attempt) {
        if (tag.isEmpty())
            chosen = platform::randomTag();
        const QString path = SetAsideName(m_place, chosen);
        if (isFree(path))
            aside = path;
        else if (!tag.isEmpty())
            return; // the name of the tag given is taken
    }
    if (aside.isEmpty())
        return;
    const MarkRole role = kind == AsideKind::Held ? MarkRole::Held : MarkRole::Aside;
    m_marker = markFolder(m_place, role, chosen, QFileInfo(m_place).fileName());
    if (m_marker == kMarkHeldByAnother) {
        m_marker = -1;
        return; // another program's replacement of the folder is under way
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(m_place).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        unmark(m_place, m_marker);
        return;
    }
    if (!isFree(aside) || !QDir().rename(m_place, aside)) {
        unmark(m_place, m_marker);
        return;
    }
    m_path = aside;
}

SetAsideFolder::~SetAsideFolder()
{
    release(m_marker);
}

bool SetAsideFolder::putBack()
{
    if (m_path.isEmpty() || !isFree(m_place) || !QDir().rename(m_path, m_place))
        return false;
    takeBackAlbumFile(m_place);
    unmark(m_place, m_marker);
    m_path.clear();
    return true;
}

bool SetAsideFolder::remove()
{
    if (m_path.isEmpty() || !removeMarkedFolder(m_path, m_marker))
        return false;
    m_path.clear();
    return true;
}

void SetAsideFolder::keep()
{
    unmark(m_path, m_marker);
    m_path.clear();
}

namespace {

// ---- Entries put into a folder that stays (Replacement::putEntries) -------------------------------------------

// The journal of a replacement into a folder, in its building folder: the entries it puts there, named before the
// first one moves and gone once every one stands on the disk. While it is there, what it names in the folder is the
// replacement's to take back.
const QString kEntriesJournalName = kPartialCopyMarkerName + QStringLiteral(".placed");

// One entry the journal names: a folder (proven by its marker) or a file (proven by its size and digest).
struct JournaledEntry {
    QString name;
    bool folder = false;
    qint64 size = 0;
    QByteArray digest; // hex
};

// The digest of the regular file `path` (never through a link at its name), hex; empty when it cannot be read.
QByteArray fileDigest(const QString& path, qint64* size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
        total += n;
    }
    *size = total;
    return hash.result().toHex();
}

QByteArray journalText(const QList<JournaledEntry>& entries)
{
    QByteArray text;
    for (const JournaledEntry& e : entries)
        text += (e.folder ? QByteArray("d\t0\t-\t") : "f\t" + QByteArray::number(e.size) + '\t' + e.digest + '\t')
            + e.name.toUtf8() + '\n';
    return text;
}

QList<JournaledEntry> readJournal(const QString& path)
{
    QList<JournaledEntry> entries;
    const std::optional<QByteArray> text =
        platform::readOutsideFile(path, nullptr, platform::OutsideFileLimits{1 << 20, true});
    if (!text)
        return entries;
    for (const QByteArray& line : text->split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 4 || (fields[0] != "d" && fields[0] != "f"))
            continue;
        JournaledEntry e;
        e.folder = fields[0] == "d";
        e.size = fields[1].toLongLong();
        e.digest = fields[2];
        e.name = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + fields[2].size() + 3));
        if (e.name.isEmpty() || e.name.contains(QLatin1Char('/')) || e.name == QLatin1String("..")
            || e.name == QLatin1String("."))
            continue;
        entries << e;
    }
    return entries;
}

// Whether what stands at `path` is the entry `e` a replacement of the tag `tag` put there: a folder carrying the
// marker of that tag made for it (held by nobody), a regular file of the size and digest the journal names.
bool provenPlaced(const QString& path, const JournaledEntry& e, const QString& tag, const QString& heldInto)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    if (e.folder) {
        if (!info.isDir())
            return false;
        FolderMark mark(path, heldInto);
        return mark.deadFor(MarkRole::Entry) == Standing::AtPlace && mark.tag() == tag;
    }
    qint64 size = -1;
    return info.isFile() && fileDigest(path, &size) == e.digest && size == e.size;
}

// Takes back into its building folder what a replacement into `dir` that is gone had put there while its journal
// stood (the building folder then goes with the rest of what dead copies left), and drops the journal. A live
// replacement's, and anything not proven its own, stay. `heldInto`: as removeDeadCopies takes it.
void undoDeadEntries(const QDir& dir, const QString& heldInto)
{
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString building = dir.absoluteFilePath(name);
        const QString journal = building + QLatin1Char('/') + kEntriesJournalName;
        if (!QFileInfo(journal).isFile())
            continue;
        FolderMark mark(building, heldInto);
        if (!mark.namedFor(MarkRole::Copy) || mark.deadFor(MarkRole::Copy) != Standing::Building)
            continue;
        bool all = true;
        for (const JournaledEntry& e : readJournal(journal)) {
            const QString placed = dir.absoluteFilePath(e.name);
            const QString back = building + QLatin1Char('/') + e.name;
            if (isFree(placed) || !provenPlaced(placed, e, mark.tag(), heldInto))
                continue;
            if (!isFree(back) || ::rename(QFile::encodeName(placed).constData(), QFile::encodeName(back).constData()) != 0)
                all = false;
        }
        // Kept while something could not go back: the next sweep tries again on the same proof.
        if (all)
            ::unlink(QFile::encodeName(journal).constData());
    }
}

// Whether a building folder in `dir` of the tag `tag` still holds its journal: what that replacement put there is not
// through.
bool entriesJournalStands(const QDir& dir, const QString& tag)
{
    const QString ending = QStringLiteral(".part-") + tag;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        if (name.endsWith(ending) && QFileInfo(dir.absoluteFilePath(name) + QLatin1Char('/') + kEntriesJournalName).isFile())
            return true;
    return false;
}

// RemoveDeadPartialCopies; `heldInto` the name of `folder` when the caller holds it by the hold of a replacement into
// it (FolderHoldPath), "" else: where the medium takes no locks, what a replacement into it left there (its building
// folder, marked, or under its first name; the entries it put there) is then known dead by its markers' text.
int removeDeadCopies(const QString& folder, const QString& heldInto)
{
    const QDir dir(NativePath(folder));
    removeDeadHolds(dir);
    undoDeadEntries(dir, heldInto);
    int undone = 0;
    QStringList asides;
    QStringList placed;
    // Taken alone (no copy is making a folder there) before a folder without its marker is taken for a dead copy's.
    std::optional<platform::FolderAlone> alone;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = dir.absoluteFilePath(name);
        FolderMark mark(path, heldInto);
        if (mark.state() == FolderMark::None) {
            if (isUnmarkedPartialCopyName(name) && unmarkedAndEmpty(path, heldInto)) {
                if (!alone)
                    alone.emplace(dir.absolutePath());
                // Killed before its marker was made: nothing in it but perhaps the marker's draft. (The building folder
                // of a replacement into a folder the caller holds is no live one's either.)
                if ((alone->held() || builtInto(name, heldInto)) && FolderMark(path).state() == FolderMark::None
                    && unmarkedAndEmpty(path, heldInto) && DeleteFolderIfExists(path))
                    ++undone;
            } else if (!setAsideFrom(name).isEmpty() && setAsideWithDraft(path)) {
                asides << name; // set aside by a copy whose marker was left a draft
            } else if (deadDraft(path)) {
                clearDeadDraft(path); // the draft of a copy killed while it marked the folder
            }
            continue;
        }
        if (mark.state() != FolderMark::Dead)
            continue;
        const Standing copy = mark.deadFor(MarkRole::Copy);
        if (isPartialCopyName(name)) {
            // (A marker without text, as the first versions wrote, proves nothing: such a folder stays.)
            if (copy == Standing::Building && mark.remove(path))
                ++undone;
        } else if (copy == Standing::AtPlace) {
            // A files folder put in place: it goes while the album file is still in it, when what it replaced comes
            // back below or nothing was there (else both stay, for the open of the album to name); else the copy was
            // complete but for what it set aside and its marker.
            if (!holdsAlbumFile(path))
                placed << path;
            else if (removeUnfinishedCopy(mark, path))
                ++undone;
        } else if (!setAsideFrom(name).isEmpty() && deadReplacedAside(mark)) {
            asides << name;
        } else if (mark.deadFor(MarkRole::Entry) == Standing::AtPlace) {
            // Put in a folder by a replacement that is gone and was through (its journal gone): it stands.
            if (!entriesJournalStands(dir, mark.tag()))
                mark.drop(path);
        } else if (mark.deadFor(MarkRole::Aside) == Standing::AtPlace
                   || mark.deadFor(MarkRole::Held) == Standing::AtPlace) {
            // Marked, but never set aside; or given its name back by the user: with its own album file, if it holds
            // it, beside it again.
            takeBackAlbumFile(path);
            mark.drop(path);
        }
    }
    // A complete copy in its place settles what it set aside.
    for (const QString& path : std::as_const(placed))
        undone += settleReplacement(path);
    for (const QString& name : std::as_const(asides)) {
        const QString path = dir.absoluteFilePath(name);
        const QString place = dir.absoluteFilePath(setAsideFrom(name));
        // Another folder in its place that is not proven its replacement (one that is settled it above): both stay,
        // for the open of the album to name.
        if (!isFree(place))
            continue;
        FolderMark mark(path);
        const bool marked = deadReplacedAside(mark);
        if (!marked && (mark.state() != FolderMark::None || !setAsideWithDraft(path)))
            continue;
        // Only with its own album file: one set aside without it (as earlier versions did) whose place has an album
        // file put there since would come back under the new album's file. It stays, for the open of the album to
        // name.
        if (!holdsAlbumFile(path) && albumFilePutBesideSince(place, path))
            continue;
        // Nothing took its place: back it goes, with its own album file.
        if (QDir().rename(path, place)) {
            takeBackAlbumFile(place);
            if (marked)
                mark.drop(place);
            else
                clearDeadDraft(place);
            ++undone;
        }
    }
    return undone;
}

} // namespace

int RemoveDeadPartialCopies(const QString& folder)
{
    return removeDeadCopies(folder, QString());
}

void SweepSetAsideFolders(const QString& place)
{
    settleReplacement(NativePath(place));
}

int FinishHeldSetAsides(const QString& place, const std::function<bool(const QString&, const QString&)>& carry,
                        const std::function<bool(const QString&)>& holdsWhatItWrites, QStringList* kept)
{
    const QFileInfo info(NativePath(place));
    const QDir dir(info.absolutePath());
    int finished = 0;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        // Set aside by a move ("<place>.old-<tag>"), or exchanged with the new folder built as "<place>.part-<tag>".
        if (setAsideFrom(name) != info.fileName() && exchangedFrom(name) != info.fileName())
            continue;
        const QString path = dir.absoluteFilePath(name);
        FolderMark mark(path);
        bool held = false;
        if (!deadAside(mark, &held) || !held)
            continue;
        if (isFree(info.filePath())) {
            // Nothing at its place proves it: only a folder holding what that replacement writes (one of its own, as
            // it set aside) comes back. A folder of the user's shaped so, its marker naming its own place, stays.
            if (!holdsWhatItWrites || !holdsWhatItWrites(path))
                continue;
            if (QDir().rename(path, info.filePath())) {
                mark.drop(info.filePath());
                ++finished;
            }
        } else if (mark.deadFor(MarkRole::Held) == Standing::SetAside) {
            // Only the folder proven the one that took its place - marked by the replacement of the same tag, which is
            // gone - takes what is the user's; what cannot move stays, unmarked, the user's. (Nothing of the user's is
            // removed: only the files the export wrote stay behind in it.) Any other folder there (one the user or a
            // sync tool made) proves nothing: both stay.
            FolderMark placeMark(info.filePath());
            if (!placeMark.namedFor(MarkRole::Copy) || placeMark.deadFor(MarkRole::Copy) != Standing::AtPlace
                || placeMark.tag() != mark.tag())
                continue;
            if (carry(path, info.filePath())) {
                if (!mark.remove(path))
                    continue; // the rest of it goes next time, on the same proof
            } else {
                mark.drop(path);
                if (kept)
                    *kept << path;
            }
            placeMark.drop(info.filePath());
            ++finished;
        }
    }
    return finished;
}

QStringList SetAsideFoldersOf(const QString& place)
{
    const QFileInfo info(NativePath(place));
    const QDir dir(info.absolutePath());
    QStringList found;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        if (setAsideFrom(name) == info.fileName())
            found << dir.absoluteFilePath(name);
    return found;
}

UnsettledReplacement UnsettledReplacementOf(const QString& place)
{
    UnsettledReplacement found;
    const QString folder = NativePath(place);
    for (const QString& aside : SetAsideFoldersOf(folder)) {
        // Named whatever folder its marker names (one an earlier version wrote on another mount among them): naming
        // it moves nothing.
        FolderMark mark(aside);
        if (mark.leftFor(MarkRole::Aside) || mark.leftFor(MarkRole::Held)
            || (mark.state() == FolderMark::None && deadDraft(aside)))
            found.asides << aside;
    }
    // A copy's folder the sweeps could not take for one (an earlier version's, on a medium mounted again since).
    const QFileInfo info(folder);
    const QDir dir(info.absolutePath());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        if (exchangedFrom(name) != info.fileName())
            continue;
        const QString path = dir.absoluteFilePath(name);
        FolderMark mark(path);
        if (mark.leftFor(MarkRole::Copy) || mark.leftFor(MarkRole::Aside) || mark.leftFor(MarkRole::Held))
            found.parts << path;
    }
    if (info.isDir() && !info.isSymLink()) {
        FolderMark mark(folder);
        found.unfinishedCopy = mark.state() == FolderMark::Dead && !mark.leftFor(MarkRole::Aside)
            && !mark.leftFor(MarkRole::Held) && holdsAlbumFile(folder);
    }
    return found;
}

bool ReplacementUnderWay(const QString& place)
{
    const QString folder = NativePath(place);
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink() && FolderMark(folder).state() == FolderMark::Live)
        return true;
    const QStringList asides = SetAsideFoldersOf(folder);
    return std::any_of(asides.cbegin(), asides.cend(),
                       [](const QString& aside) { return FolderMark(aside).state() == FolderMark::Live; });
}

QString LinkedCopyTarget(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!path.isEmpty() && QFileInfo(NativePath(path)).isSymLink())
            return NativePath(path);
    }
    return QString();
}

namespace {

std::function<void(const QString&)>& placedSyncObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

// Forces the folder or regular file at `path` (never through a link at its name) to the disk, by a descriptor: its
// holder opened as its path leads (a descriptor's /proc name leads to the folder open there), the name beneath it.
bool syncOne(const QString& path, bool holderItself)
{
    const int folder = ::open(QFile::encodeName(holderItself ? path : QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        platform::syncNotBegun(path, errno);
        return false;
    }
    const bool ok = holderItself ? platform::syncDescriptor(folder, path) == 0
                                 : platform::syncAt(folder, QFileInfo(path).fileName(), path) == 0;
    ::close(folder);
    if (ok && placedSyncObserver())
        placedSyncObserver()(platform::shownPath(path));
    return ok;
}

} // namespace

void setPlacedSyncObserver(std::function<void(const QString& path)> observer)
{
    placedSyncObserver() = std::move(observer);
}

bool SyncPlaced(const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(QFileInfo(NativePath(path)).absoluteFilePath());
        if (!syncOne(clean, false))
            return false;
        const QString holder = QFileInfo(clean).absolutePath();
        if (!folders.contains(holder))
            folders << holder;
    }
    return std::all_of(folders.cbegin(), folders.cend(), [](const QString& folder) { return syncOne(folder, true); });
}

Placing PutAlbumInPlace(PartialCopyFolder& staging, const QString& place, const QString& albumFile,
                        AlbumReplacementLock* replaced, const CarryUnwritten& carry)
{
    const QString existing = NativePath(place);
    // Nothing is set aside, replaced or removed through a link.
    if (!LinkedCopyTarget({existing, albumFile}).isEmpty())
        return Placing::FolderFailed;
    // Never over another program's replacement of the place: its folders are its own until it is through.
    if (ReplacementUnderWay(existing))
        return Placing::InUse;
    const auto notMoved = [&existing] {
        return ReplacementUnderWay(existing) ? Placing::InUse : Placing::FolderFailed;
    };
    // Never an album another program has open: the albums standing at the place are locked as their programs lock
    // them before anything of theirs moves (those the replacement held from its start are held already).
    AlbumReplacementLock ownLocks;
    AlbumReplacementLock& held = replaced ? *replaced : ownLocks;
    if (QFileInfo(existing).isDir() && !QFileInfo(existing).isSymLink()) {
        for (const QString& name : ownDatabaseNames(existing)) {
            const QString database = existing + QLatin1Char('/') + name;
            if (!held.asked(database) && !held.take(albumFile.isEmpty() ? database : albumFile, database))
                return Placing::InUse;
        }
    }
    std::optional<SetAsideFolder> aside;
    if (QFileInfo::exists(existing)) {
        if (!QFileInfo(existing).isDir())
            return Placing::FolderFailed;
        // Set aside under the copy's own tag: the copy in its place, marked with that tag, proves it replaced it. A
        // folder holding what the copy does not write is set aside as held: it only ever gives up what is the
        // copy's.
        aside.emplace(existing, carry ? AsideKind::Held : AsideKind::Replaced, staging.tag());
        if (!aside->ok())
            return notMoved();
        ReachFaultPoint("copy.set-aside");
    }
    if (!staging.moveMarked(place)) {
        if (aside)
            aside->putBack();
        return notMoved();
    }
    ReachFaultPoint("copy.placed");
    // The album file it replaces is kept in the folder set aside, as a copy holds its album file: a folder set aside
    // that comes back - whoever puts it back - takes its own album file with it, never standing under the new one.
    if (aside && !albumFile.isEmpty() && !keepAlbumFileIn(aside->path(), albumFile)) {
        staging.discard();
        aside->putBack();
        return Placing::FileFailed;
    }
    // The album file goes beside its folder in one step; until then the folder is the copy's.
    if (!albumFile.isEmpty()
        && ::rename(QFile::encodeName(staging.heldFilePath(albumFile)).constData(),
                    QFile::encodeName(NativePath(albumFile)).constData())
            != 0) {
        staging.discard();
        if (aside)
            aside->putBack();
        return Placing::FileFailed;
    }
    // The new album is on the disk at its names before anything of the old one goes: a power cut from here on finds
    // the new one, or the old one set aside beside it for the next run to settle.
    const bool synced = SyncPlaced({place, albumFile});
    // The new album stands: the replaced one is let go of before its folder goes, so that no file of it is open
    // there (a file system that keeps an open file it was told to remove as a hidden entry, FUSE, would keep the
    // folder).
    held.release();
    ReachFaultPoint("copy.in-place");
    // Not said to be on the disk: what it replaced stays set aside, marked, for the next run there to settle on the
    // proof of the tag once the new one is found in place.
    if (!synced)
        return Placing::NotSynced;
    if (aside) {
        if (carry) {
            // What the copy does not write moves into the new folder; what could not move stays in the folder set
            // aside, the user's from then on (SetAsideFoldersOf names it).
            if (!carry(aside->path(), place))
                aside->keep();
        } else {
            handOnCarriedFolders(aside->path(), place);
        }
        if (aside->ok() && !stillCarries(aside->path()))
            aside->remove();
        // Else it stays marked, and so does the copy in its place: the next copy or open there proves the one by the
        // other and hands them on.
        if (aside->ok()) {
            SyncPlaced({place});
            return Placing::Done;
        }
    }
    staging.finish();
    // The removal too (the new one is on the disk already: a power cut that loses the removal leaves the old one
    // set aside beside it, for the next run to settle).
    SyncPlaced({place});
    return Placing::Done;
}

QStringList KeptSetAsidesOf(const QString& place, const QStringList& ownTags,
                            const std::function<bool(const QString&)>& holdsWhatItWrites)
{
    const QString prefix = QFileInfo(NativePath(place)).fileName() + QStringLiteral(".old-");
    QStringList kept;
    for (const QString& aside : SetAsideFoldersOf(place)) {
        FolderMark mark(aside);
        if (mark.state() == FolderMark::Live) // another program's replacement under way is not kept
            continue;
        // Set aside by this run (its tag); or left by one of the same kind killed on the way: marked as set aside by
        // a marker made for it, and holding what that replacement writes. A folder of the user's of such a name -
        // unmarked, or marked but holding nothing such a replacement writes - is none of them.
        const QString tag = QFileInfo(aside).fileName().mid(prefix.size());
        if ((!tag.isEmpty() && ownTags.contains(tag)) || (deadAside(mark) && holdsWhatItWrites && holdsWhatItWrites(aside)))
            kept << aside;
    }
    return kept;
}

bool HoldsAlbumWithItsFiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.qma"), QStringLiteral("*.qmb")}, QDir::Files | QDir::Hidden);
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    return std::any_of(files.cbegin(), files.cend(), [&](const QString& file) {
        return !QFileInfo(dir.filePath(file)).isSymLink()
            && std::any_of(folders.cbegin(), folders.cend(),
                           [&](const QString& files) { return isAlbumFileOf(files, file); });
    });
}

QString KeptSetAsidesText(const QStringList& kept)
{
    if (kept.isEmpty())
        return QString();
    QStringList shown;
    for (const QString& aside : kept)
        shown << QDir::toNativeSeparators(aside);
    return QStringLiteral("\r\n置き換える前のフォルダを次の場所に残しています。")
        + VisibleNamesWithRest(shown, 20, QStringLiteral("\r\n"));
}

bool CarryEntries(const QString& from, const QString& to, const std::function<bool(const QFileInfo& entry)>& written)
{
    const QDir dir(from);
    bool all = true;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // The marker of a folder set aside (and its draft) is the program's, not the user's: it goes with the folder.
        if ((name == kPartialCopyMarkerName || name == kPartialCopyMarkerName + QStringLiteral(".new"))
            && ownMarkerFile(QFile::encodeName(dir.filePath(name))))
            continue;
        const QFileInfo entry(dir.filePath(name));
        if (written(entry))
            continue;
        const QFileInfo taken(to + QLatin1Char('/') + name);
        all = !taken.exists() && !taken.isSymLink() && QDir().rename(entry.filePath(), taken.filePath()) && all;
    }
    return all;
}

// ---- The one way through a replacement ------------------------------------------------------------------------

QString PlaceHoldPath(const QString& place)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(NativePath(place)).absoluteFilePath()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

QString SetHoldPath(const QString& folder, const QString& setName)
{
    return PlaceHoldPath(QDir::cleanPath(QFileInfo(NativePath(folder)).absoluteFilePath()) + QLatin1Char('/') + setName);
}

bool PlaceHeldElsewhere(const QString& place, const QStringList& own)
{
    const QString clean = QDir::cleanPath(QFileInfo(NativePath(place)).absoluteFilePath());
    const auto held = [&own](const QString& hold) { return !own.contains(hold) && platform::LockFile::heldNow(hold); };
    // Its own name and every name around it: the folders it lies in, the set of places each is one of, and the folders
    // a replacement into them holds from inside (an export writing its delivery there).
    for (QFileInfo at(clean); !at.fileName().isEmpty(); at = QFileInfo(at.absolutePath())) {
        if (held(PlaceHoldPath(at.absoluteFilePath())) || held(FolderHoldPath(at.absolutePath())))
            return true;
        if (const QString set = setOfPlaces(at.fileName()); !set.isEmpty() && held(SetHoldPath(at.absolutePath(), set)))
            return true;
    }
    // A replacement into it under way (its hold inside it).
    const QFileInfo info(clean);
    if (!info.isDir() || info.isSymLink())
        return false;
    const QDir dir(clean);
    const QStringList holds = dir.entryList({QStringLiteral(".*.lock")}, QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(holds.cbegin(), holds.cend(), [&](const QString& name) { return held(dir.absoluteFilePath(name)); });
}

Replacement::Replacement(ReplacementPlan plan)
    : m_plan(std::move(plan)), m_albums(std::make_unique<AlbumReplacementLock>())
{
    m_plan.place = QDir::cleanPath(QFileInfo(NativePath(m_plan.place)).absoluteFilePath());
    if (!m_plan.file.isEmpty())
        m_plan.file = NativePath(m_plan.file);
}

Replacement::~Replacement() = default;

QString FolderHoldPath(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(NativePath(folder)).absoluteFilePath()) + QStringLiteral("/.pictorum.lock");
}

QString HoldPathOf(const ReplacementPlan& plan)
{
    if (plan.heldByAlbum)
        return QString();
    return plan.intoFolder ? FolderHoldPath(plan.place)
                           : PlaceHoldPath(QDir::cleanPath(QFileInfo(NativePath(plan.place)).absoluteFilePath()));
}

ReplacementPlan IntoFolderPlan(const QString& folder)
{
    ReplacementPlan plan;
    plan.place = QDir::cleanPath(QFileInfo(NativePath(folder)).absoluteFilePath());
    plan.intoFolder = true;
    plan.builtAs = plan.place + QStringLiteral("/.") + QFileInfo(plan.place).fileName();
    return plan;
}

std::unique_ptr<PartialCopyFolder> EntriesStaging(const ReplacementPlan& plan)
{
    return std::make_unique<PartialCopyFolder>(plan.place, plan.builtAs, true);
}

Replacement::Start Replacement::begin()
{
    // Into a folder that stays: held from inside it (the folder may be a medium's top, whose own folder the user may
    // not write), what killed runs left in it undone. The entries never go through a link (putEntries takes free
    // names only); the folder itself is taken as it leads.
    if (m_plan.intoFolder) {
        if (!m_hold) {
            // Never into a folder another program writes in, around or into (a split's media there, a backup into it,
            // the folder itself replaced): asked before its hold is made, and again once it holds it, as every
            // replacement asks.
            if (PlaceHeldElsewhere(m_plan.place)) {
                m_refused = m_plan.place;
                return Start::InUse;
            }
            auto hold =
                std::make_unique<platform::LockFile>(FolderHoldPath(m_plan.place), platform::LockFile::Form::Own);
            if (!hold->tryLock(0)) {
                const bool busy = hold->failure() == platform::LockFile::Failure::Busy;
                m_refused = busy ? m_plan.place : hold->failureText();
                return busy ? Start::InUse : Start::Failed;
            }
            m_hold = std::move(hold);
            if (PlaceHeldElsewhere(m_plan.place, {m_hold->path()})) {
                m_refused = m_plan.place;
                m_hold.reset();
                return Start::InUse;
            }
        }
        // Held: what replacements into it that are gone left there is known by its markers' text, on any medium.
        removeDeadCopies(m_plan.place, QFileInfo(m_plan.place).fileName());
        return Start::Ready;
    }
    // 1. Nothing is written, replaced or removed through a link at the names.
    if (const QString link = LinkedCopyTarget({m_plan.writesPlace ? m_plan.place : QString(), m_plan.file});
        !link.isEmpty()) {
        m_refused = link;
        return Start::Linked;
    }
    const QString named = m_plan.file.isEmpty() ? m_plan.place : m_plan.file;
    // 2. The name is held before anything of the new one exists, free or taken, until the replacement is through.
    if (!m_hold && !m_plan.heldByAlbum) {
        // Never inside or around a place another program holds (a medium of a split under way, set aside for the
        // moment): asked before anything is made, so that no folder is made in the other's place.
        if (PlaceHeldElsewhere(m_plan.place, {m_plan.heldWithin})) {
            m_refused = named;
            return Start::InUse;
        }
        // The folder it goes into is made as the copy would make it.
        QDir().mkpath(QFileInfo(m_plan.place).absolutePath());
        auto hold = std::make_unique<platform::LockFile>(HoldPathOf(m_plan), platform::LockFile::Form::Own);
        if (!hold->tryLock(0)) {
            if (hold->failure() == platform::LockFile::Failure::Busy) {
                m_refused = named;
                return Start::InUse;
            }
            m_refused = hold->failureText();
            return Start::Failed;
        }
        m_hold = std::move(hold);
        // Nor while another program replaces a name around it (a folder it lies in, the set of places it is one of)
        // or into it.
        if (PlaceHeldElsewhere(m_plan.place, {m_hold->path(), m_plan.heldWithin})) {
            m_refused = named;
            m_hold.reset();
            return Start::InUse;
        }
    }
    // 3. What dead copies left there is no name taken: undone before anything is asked of the name.
    RemoveDeadPartialCopies(QFileInfo(m_plan.place).absolutePath());
    // A files folder belongs to the album or template file beside it: one that belongs to another file (a template's
    // "<name>.qmt" for an album "<name>.qma") is never taken for this one's.
    if (const QString other = FilesFolderOwnedByAnother(m_plan); !other.isEmpty()) {
        m_refused = FilesFolderOfAnotherText(m_plan.place, other);
        m_hold.reset();
        return Start::Failed;
    }
    // 4. An album standing there: held from now until the new one stands (one another program has open, or is
    // replacing, refused before anything is made).
    if (!m_plan.database.isEmpty() && !m_albums->take(named, m_plan.database)) {
        m_refused = named;
        m_hold.reset();
        return Start::InUse;
    }
    if (m_plan.writesPlace && ReplacementUnderWay(m_plan.place)) {
        m_refused = named;
        m_albums->release();
        m_hold.reset();
        return Start::InUse;
    }
    return Start::Ready;
}

QString FilesFolderOwnedByAnother(const ReplacementPlan& plan)
{
    const QFileInfo place(NativePath(plan.place));
    // (A user template takes no files folder that stands there at all: its own check refuses it.)
    if (plan.file.isEmpty() || plan.database.isEmpty() || !plan.writesPlace || !place.isDir() || place.isSymLink())
        return QString();
    const QString own = QFileInfo(NativePath(plan.file)).fileName();
    for (const QString& owner : ownersOf(place.absoluteFilePath()))
        if (owner.compare(own, Qt::CaseInsensitive) != 0)
            return place.absolutePath() + QLatin1Char('/') + owner;
    return QString();
}

QString FilesFolderOfAnotherText(const QString& place, const QString& owner)
{
    return QStringLiteral("ファイルフォルダ ") + QDir::toNativeSeparators(place) + QStringLiteral(" は ")
        + QDir::toNativeSeparators(owner)
        + QStringLiteral(" のものです。ほかのファイルのファイルフォルダには保存できません。別の名前を指定してください。");
}

bool Replacement::taken() const
{
    const QFileInfo place(m_plan.place);
    if (place.exists() || place.isSymLink())
        return true;
    if (m_plan.file.isEmpty())
        return false;
    const QFileInfo file(m_plan.file);
    return file.exists() || file.isSymLink();
}

Placing Replacement::put(PartialCopyFolder& staging, const CarryUnwritten& carry)
{
    if (!m_hold && !m_plan.heldByAlbum)
        return Placing::InUse;
    if (m_plan.intoFolder) // a folder that stays takes entries, never a folder in its place (putEntries)
        return Placing::FolderFailed;
    return PutAlbumInPlace(staging, m_plan.place, m_plan.file, m_albums.get(), carry);
}

namespace {

// Renames `from` to `to` only while nothing stands at `to` (in one step where the file system can, else under the
// hold the caller has of the folder). 0 or the error number.
int renameToFree(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (!isFree(to))
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// Every file and folder below `folder` (never through a link), then the folder itself.
QStringList everythingIn(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths << folder;
    return paths;
}

} // namespace

Placing Replacement::putEntries(PartialCopyFolder& staging)
{
    if (!m_hold || !m_plan.intoFolder)
        return Placing::InUse;
    const QString folder = m_plan.place;
    const QString built = staging.path();
    const auto failed = [this](const QString& path, int error, Placing placing) {
        m_refused = platform::writeFailureMessage(path, error);
        return placing;
    };

    // 1. Every name free in the folder.
    QList<JournaledEntry> entries;
    for (const QString& name : QDir(built).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                     QDir::Name)) {
        if (name == kPartialCopyMarkerName || name == kPartialCopyMarkerName + QStringLiteral(".new")
            || name == kEntriesJournalName)
            continue;
        const QString at = folder + QLatin1Char('/') + name;
        if (!isFree(at))
            return failed(at, EEXIST, Placing::FolderFailed);
        const QFileInfo entry(built + QLatin1Char('/') + name);
        if (entry.isSymLink() || (!entry.isDir() && !entry.isFile()))
            return failed(at, EINVAL, Placing::FolderFailed);
        JournaledEntry e;
        e.name = name;
        e.folder = entry.isDir();
        if (!e.folder && (e.digest = fileDigest(entry.filePath(), &e.size)).isEmpty())
            return failed(at, errno != 0 ? errno : EIO, Placing::FolderFailed);
        entries << e;
    }

    // 2. The folders marked with the replacement's tag, made for the name each takes; then the journal, on the disk
    // before anything moves.
    struct Marked {
        QString name;
        int fd = -1;
    };
    std::vector<Marked> markers;
    const auto letGo = qScopeGuard([&markers] {
        for (Marked& m : markers)
            release(m.fd);
    });
    for (const JournaledEntry& e : std::as_const(entries))
        if (e.folder)
            markers.push_back(
                {e.name,
                 std::max(markFolder(built + QLatin1Char('/') + e.name, MarkRole::Entry, staging.tag(), e.name, true),
                          -1)});
    const QString journal = built + QLatin1Char('/') + kEntriesJournalName;
    {
        platform::SaveFile file(journal);
        const QByteArray text = journalText(entries);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return failed(folder, file.failure() != 0 ? file.failure() : EIO, Placing::FolderFailed);
    }
    if (!SyncPlaced({journal})) {
        m_refused = platform::syncFailureText(platform::lastSyncFailure());
        return Placing::NotSynced;
    }

    // 3. Into the folder; what moved goes back when one cannot.
    QStringList moved;
    const auto takeBack = [&] {
        for (const QString& name : std::as_const(moved))
            renameToFree(folder + QLatin1Char('/') + name, built + QLatin1Char('/') + name);
        ::unlink(QFile::encodeName(journal).constData());
    };
    for (const JournaledEntry& e : std::as_const(entries)) {
        const QString at = folder + QLatin1Char('/') + e.name;
        if (const int error = renameToFree(built + QLatin1Char('/') + e.name, at)) {
            takeBack();
            return failed(at, error, Placing::FolderFailed);
        }
        moved << e.name;
    }
    ReachFaultPoint("entries.placed");

    // 4. Everything placed on the disk: the file system's writes at once, then every file and folder by its
    // descriptor, the folder holding them last, and that folder in its own (one made for them among them).
    QStringList placed;
    for (const JournaledEntry& e : std::as_const(entries))
        placed += e.folder ? everythingIn(folder + QLatin1Char('/') + e.name)
                           : QStringList{folder + QLatin1Char('/') + e.name};
    bool synced = false;
    if (const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        synced = platform::syncFileSystem(fd, folder) == 0;
        ::close(fd);
    } else {
        platform::syncNotBegun(folder, errno);
    }
    synced = synced && SyncPlaced(placed + QStringList{folder});
    if (!synced) {
        const platform::SyncFailure why = platform::lastSyncFailure();
        takeBack();
        m_refused = platform::syncFailureText(why);
        return Placing::NotSynced;
    }

    // 5. They stand from here on: the journal goes, and with it what would take them back.
    ::unlink(QFile::encodeName(journal).constData());
    SyncPlaced({built});
    ReachFaultPoint("entries.committed");

    // 6. The markers and the building folder go, on the disk before the replacement says it is done (a medium taken
    // out right after holds nothing of the program's).
    QStringList unmarked;
    for (Marked& m : markers) {
        const QString at = folder + QLatin1Char('/') + m.name;
        unmark(at, m.fd);
        unmarked << at;
    }
    staging.discard();
    SyncPlaced(unmarked.isEmpty() ? QStringList{folder} : unmarked);
    return Placing::Done;
}

std::unique_ptr<platform::LockFile> Replacement::handOnHold()
{
    return std::move(m_hold);
}

bool FinishHeldFile(const QString& place, const std::function<bool(const QString& name)>& itsFile)
{
    const QString folder = NativePath(place);
    FolderMark mark(folder);
    if (mark.deadFor(MarkRole::Copy) != Standing::AtPlace)
        return false;
    const QString parent = QFileInfo(folder).absolutePath();
    bool finished = false;
    for (const QString& name : heldAlbumFiles(folder)) {
        if (!itsFile(name))
            continue;
        const QByteArray from = QFile::encodeName(folder + QLatin1Char('/') + heldFileName(name));
        struct stat st {};
        if (::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QString to = parent + QLatin1Char('/') + name;
        // Never through a link, nor over a folder.
        if (QFileInfo(to).isSymLink() || QFileInfo(to).isDir())
            continue;
        if (::rename(from.constData(), QFile::encodeName(to).constData()) == 0) {
            finished = true;
            SyncPlaced({to});
        }
    }
    return finished;
}

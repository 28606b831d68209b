#include "album/PartialCopies.h"

#include "album/AlbumBackup.h"
#include "album/IntakeLeftovers.h"
#include "common/FaultPoints.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name beside `place` that nothing has yet: "<place>.<what>-<random>".
QString freeSiblingName(const QString& place, const QString& what)
{
    const QFileInfo info(place);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString path =
            info.absoluteFilePath() + QLatin1Char('.') + what + QLatin1Char('-') + platform::randomTag();
        const QFileInfo taken(path);
        if (!taken.exists() && !taken.isSymLink())
            return path;
    }
    return QString();
}

// A fresh folder beside `place`; empty when none can be made.
QString makeSiblingFolder(const QString& place, const QString& what)
{
    const QString parent = QFileInfo(place).absolutePath();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return QString();
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString path = freeSiblingName(place, what);
        if (!path.isEmpty() && ::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
            return path;
    }
    return QString();
}

// Whether a folder name is a partial copy's: "<name>.part-<tag>" (also under its first, hidden name).
bool isPartialCopyName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^.+\\.part-[0-9a-z]{1,13}$"));
    return re.match(name).hasMatch();
}

// The hidden name a copy's folder has until it is marked: ".pictorum-<place name>.part-<tag>". No user gives a folder
// such a name.
QString unmarkedPlace(const QString& place)
{
    const QFileInfo info(place);
    return info.absolutePath() + QLatin1Char('/') + platform::kMarkedTemporaryPrefix + info.fileName();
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
// comes back when its place is free, and otherwise waits for the one that set it aside to finish with it.
enum class MarkRole { Copy, Aside, Held };

QByteArray markerPath(const QString& folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + kPartialCopyMarkerName);
}

QByteArray draftPath(const QString& folder)
{
    return markerPath(folder) + ".new";
}

// The marker's text: the folder's role and the folder itself by its device and file number (which stay when the
// folder is renamed, and differ in a copy of it).
QByteArray markerText(MarkRole role, const struct stat& folder)
{
    const char* const names[] = {"copy ", "aside ", "held "};
    return QByteArray(names[int(role)]) + QByteArray::number(quint64(folder.st_dev)) + ' '
        + QByteArray::number(quint64(folder.st_ino)) + '\n';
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

// A marker's draft in `folder` that a copy killed while it marked the folder left, and nobody holds: its text (empty
// when killed before it was written). Nothing when there is no such draft, or a live copy holds it.
std::optional<QByteArray> deadDraft(const QString& folder)
{
    const QByteArray draft = draftPath(folder);
    const int fd = ::open(draft.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return QByteArray(text, n > 0 ? int(n) : 0);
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
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named {};
        cleared = ::lstat(draft.constData(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev
            && ::unlink(draft.constData()) == 0;
    }
    ::close(fd);
    return cleared;
}

// Marks `folder` (no link) for `role`. The marker is written and locked under a name of its own and only then given
// its name (over a stale one), so that no sweep ever finds it unlocked while the copy lives. A draft a killed copy
// left under that name is cleared first: it must not keep the folder from being marked. The descriptor that holds
// the lock; -1 when the folder cannot be marked (a file system without locks): the copy goes on unmarked.
int markFolder(const QString& folder, MarkRole role)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    const QByteArray marker = markerPath(folder);
    const QByteArray draft = draftPath(folder);
    const QByteArray text = markerText(role, st);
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
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                ::close(fd);
                continue; // a sweep has it, and removes it
            }
            closeAndUnlink(draft, fd); // no locks here
            return -1;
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
// remove as a hidden entry (FUSE) would otherwise keep the folder.
bool removeMarkedFolder(const QString& folder, int& fd)
{
    release(fd);
    ReachFaultPoint("copy.removing");
    return DeleteFolderIfExists(folder);
}

// The marker of a folder as a sweep finds it: none, held by a live copy, or left by one that is gone - then held by
// the sweep (its lock taken) while it deals with the folder.
class FolderMark {
public:
    enum State { None, Live, Dead };

    explicit FolderMark(const QString& folder) : m_folder(folder)
    {
        const int fd = ::open(markerPath(folder).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            m_state = Live;
            return;
        }
        char text[128];
        const ssize_t n = ::read(fd, text, sizeof text);
        m_text = QByteArray(text, n > 0 ? int(n) : 0);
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
    // Left without text: as the first versions marked the folders they built.
    bool deadAndBlank() const { return m_state == Dead && m_text.isEmpty(); }
    // Left by a copy that marked this very folder for `role`.
    bool deadFor(MarkRole role) const
    {
        struct stat st{};
        return m_state == Dead && ::lstat(QFile::encodeName(m_folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && m_text == markerText(role, st);
    }
    // Drops the marker of the folder, now at `folder`.
    void drop(const QString& folder) { unmark(folder, m_fd); }
    // Removes the folder, now at `folder`, marker and all.
    bool remove(const QString& folder) { return removeMarkedFolder(folder, m_fd); }

private:
    QString m_folder;
    State m_state = None;
    QByteArray m_text;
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

// Whether nothing is at `path`, not even a link.
bool isFree(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

// Whether `path` is a folder no copy marks: one that stands in its place.
bool isUnmarkedFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && FolderMark(path).state() == FolderMark::None;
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
bool unmarkedAndEmpty(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return true;
    return names == QStringList{kPartialCopyMarkerName + QStringLiteral(".new")} && deadDraft(folder).has_value();
}

// Whether a folder set aside by a copy that was killed while it marked it (the marker's draft still in it, nobody
// holding it) is one the copy set aside: the draft names it, or was killed before it named anything.
bool setAsideWithDraft(const QString& folder)
{
    const std::optional<QByteArray> draft = deadDraft(folder);
    if (!draft)
        return false;
    if (draft->isEmpty())
        return true;
    struct stat st{};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && (*draft == markerText(MarkRole::Aside, st) || *draft == markerText(MarkRole::Held, st));
}

// Whether exchanges of two folders are refused as by a file system that has none (set by tests).
bool g_exchangeRefused = false;

} // namespace

void setFolderExchangeRefused(bool refused)
{
    g_exchangeRefused = refused;
}

PartialCopyFolder::PartialCopyFolder(const QString& place)
{
    // Made under a hidden name of the program's and given its own name once it is marked: a copy killed before that
    // leaves a folder no user has, empty or holding only the marker's draft, which RemoveDeadPartialCopies takes away;
    // an unmarked "<place>.part-…" is never the program's to remove.
    const QString made = makeSiblingFolder(unmarkedPlace(place), QStringLiteral("part"));
    if (made.isEmpty())
        return;
    ReachFaultPoint("copy.made");
    m_marker = markFolder(made, MarkRole::Copy);
    const QString named = freeSiblingName(place, QStringLiteral("part"));
    if (named.isEmpty() || !QDir().rename(made, named)) {
        removeMarkedFolder(made, m_marker);
        return;
    }
    m_path = named;
}

PartialCopyFolder::~PartialCopyFolder()
{
    if (!m_kept && !m_path.isEmpty())
        removeMarkedFolder(m_path, m_marker);
    release(m_marker);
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
}

void PartialCopyFolder::discard()
{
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
    int held = markFolder(place, MarkRole::Held);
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
    // The new folder stands in the place with the copy's marker, which goes now; this folder holds the old one, and
    // its marker with it.
    unmark(place, m_marker);
    m_marker = held;
    return true;
}

SetAsideFolder::SetAsideFolder(const QString& place, AsideKind kind) : m_place(NativePath(place))
{
    // Marked before it moves: a process killed at any point leaves it marked as set aside. A folder that cannot be
    // marked as a folder (no longer one: a link put there meanwhile) is not moved.
    m_marker = markFolder(m_place, kind == AsideKind::Held ? MarkRole::Held : MarkRole::Aside);
    struct stat st {};
    if (::lstat(QFile::encodeName(m_place).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        unmark(m_place, m_marker);
        return;
    }
    const QString aside = freeSiblingName(m_place, QStringLiteral("old"));
    if (aside.isEmpty() || !QDir().rename(m_place, aside)) {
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

int RemoveDeadPartialCopies(const QString& folder)
{
    const QDir dir(NativePath(folder));
    int undone = 0;
    QStringList asides;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = dir.absoluteFilePath(name);
        FolderMark mark(path);
        if (mark.state() == FolderMark::None) {
            if (isUnmarkedPartialCopyName(name) && unmarkedAndEmpty(path)) {
                // Killed before its marker was made: nothing in it but perhaps the marker's draft.
                if (DeleteFolderIfExists(path))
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
        if (isPartialCopyName(name)) {
            if ((mark.deadAndBlank() || mark.deadFor(MarkRole::Copy)) && mark.remove(path))
                ++undone;
        } else if (mark.deadFor(MarkRole::Copy)) {
            // A files folder put in place: it goes while the album file is still in it (what it replaced comes back
            // below); else the copy was complete but for the marker.
            if (!holdsAlbumFile(path))
                mark.drop(path);
            else if (mark.remove(path))
                ++undone;
        } else if (mark.deadFor(MarkRole::Aside) || mark.deadFor(MarkRole::Held)) {
            if (setAsideFrom(name).isEmpty())
                mark.drop(path); // marked, but never set aside
            else
                asides << name;
        }
    }
    for (const QString& name : std::as_const(asides)) {
        const QString path = dir.absoluteFilePath(name);
        const QString place = dir.absoluteFilePath(setAsideFrom(name));
        FolderMark mark(path);
        const bool marked = mark.deadFor(MarkRole::Aside) || mark.deadFor(MarkRole::Held);
        if (!marked && (mark.state() != FolderMark::None || !setAsideWithDraft(path)))
            continue;
        if (isFree(place)) {
            // Nothing took its place: back it goes.
            if (QDir().rename(path, place)) {
                if (marked)
                    mark.drop(place);
                else
                    clearDeadDraft(place);
                ++undone;
            }
        } else if (!marked) {
            clearDeadDraft(path); // another folder stands in its place: it stays, the user's to look at
        } else if (mark.deadFor(MarkRole::Aside) && isUnmarkedFolder(place)) {
            // The copy that set it aside was complete: what it carries goes to the new folder, and it goes. (A folder
            // set aside holding the user's own waits for the one that set it aside: FinishHeldSetAsides.)
            handOnCarriedFolders(path, place);
            if (!stillCarries(path) && mark.remove(path))
                ++undone;
        }
    }
    return undone;
}

void SweepSetAsideFolders(const QString& place)
{
    const QFileInfo info(place);
    const QDir dir(info.absolutePath());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        if (setAsideFrom(name) != info.fileName())
            continue;
        // Only a folder a copy marked as set aside, itself, and whose copy is gone: a live copy's stays, and so
        // does a folder of that shape that is the user's (no marker, or one made for another folder).
        const QString path = dir.absoluteFilePath(name);
        FolderMark mark(path);
        if (!mark.deadFor(MarkRole::Aside))
            continue;
        handOnCarriedFolders(path, place);
        if (!stillCarries(path))
            mark.remove(path);
    }
}

int FinishHeldSetAsides(const QString& place, const std::function<bool(const QString&, const QString&)>& carry)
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
        if (!mark.deadFor(MarkRole::Held))
            continue;
        if (isFree(info.filePath())) {
            if (QDir().rename(path, info.filePath())) {
                mark.drop(info.filePath());
                ++finished;
            }
        } else if (isUnmarkedFolder(info.filePath())) {
            // What is the user's goes into the folder that took its place; what cannot stays, unmarked, the user's.
            if (carry(path, info.filePath()))
                mark.remove(path);
            else
                mark.drop(path);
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

QString LinkedCopyTarget(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!path.isEmpty() && QFileInfo(NativePath(path)).isSymLink())
            return NativePath(path);
    }
    return QString();
}

Placing PutAlbumInPlace(PartialCopyFolder& staging, const QString& place, const QString& albumFile)
{
    const QString existing = NativePath(place);
    // Nothing is set aside, replaced or removed through a link.
    if (!LinkedCopyTarget({existing, albumFile}).isEmpty())
        return Placing::FolderFailed;
    std::optional<SetAsideFolder> aside;
    if (QFileInfo::exists(existing)) {
        if (!QFileInfo(existing).isDir())
            return Placing::FolderFailed;
        aside.emplace(existing, AsideKind::Replaced);
        if (!aside->ok())
            return Placing::FolderFailed;
        ReachFaultPoint("copy.set-aside");
    }
    if (!staging.moveMarked(place)) {
        if (aside)
            aside->putBack();
        return Placing::FolderFailed;
    }
    ReachFaultPoint("copy.placed");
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
    staging.finish();
    if (aside) {
        handOnCarriedFolders(aside->path(), place);
        if (!stillCarries(aside->path()))
            aside->remove(); // else it stays marked, and the next copy or open hands them on
    }
    return Placing::Done;
}

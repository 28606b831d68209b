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
#include <QScopeGuard>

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

// Deletes a folder set aside once the copy is complete; it is kept when a folder it carries could not be moved into
// the new files folder. Whether it went.
bool dropAside(const QString& aside)
{
    if (aside.isEmpty())
        return false;
    for (const QString& name : kCarriedFolders)
        if (QFileInfo::exists(NativePath(aside + QLatin1Char('/') + name)))
            return false;
    return DeleteFolderIfExists(aside);
}

// What a folder is to the copy that marked it: the folder it builds (in its place once moved there), or a files
// folder it set aside.
enum class MarkRole { Copy, Aside };

QByteArray markerPath(const QString& folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + kPartialCopyMarkerName);
}

// The marker's text: the folder's role and the folder itself by its device and file number (which stay when the
// folder is renamed, and differ in a copy of it).
QByteArray markerText(MarkRole role, const struct stat& folder)
{
    return QByteArray(role == MarkRole::Copy ? "copy " : "aside ") + QByteArray::number(quint64(folder.st_dev)) + ' '
        + QByteArray::number(quint64(folder.st_ino)) + '\n';
}

// Marks `folder` (no link) for `role`. The marker is written and locked under a name of its own and only then given
// its name (over a stale one), so that no sweep ever finds it unlocked while the copy lives. The descriptor that holds
// the lock; -1 when the folder cannot be marked (a file system without locks): the copy goes on unmarked.
int markFolder(const QString& folder, MarkRole role)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    const QByteArray marker = markerPath(folder);
    const QByteArray draft = marker + ".new";
    const int fd = ::open(draft.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    const QByteArray text = markerText(role, st);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size()
        && ::rename(draft.constData(), marker.constData()) == 0)
        return fd;
    ::close(fd);
    ::unlink(draft.constData());
    return -1;
}

// Drops the marker of the folder now at `folder` (while its lock is still held) and lets go of the lock.
void unmark(const QString& folder, int& fd)
{
    if (fd < 0)
        return;
    ::unlink(markerPath(folder).constData());
    ::close(fd);
    fd = -1;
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

private:
    QString m_folder;
    State m_state = None;
    QByteArray m_text;
    int m_fd = -1;
};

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
    if (names != QStringList{kPartialCopyMarkerName + QStringLiteral(".new")})
        return false;
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + names.first()).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st{};
    const bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return dead;
}

} // namespace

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
        unmark(made, m_marker);
        DeleteFolderIfExists(made);
        return;
    }
    m_path = named;
}

PartialCopyFolder::~PartialCopyFolder()
{
    if (!m_kept && !m_path.isEmpty())
        DeleteFolderIfExists(m_path);
    if (m_marker >= 0)
        ::close(m_marker);
}

QString PartialCopyFolder::heldFilePath(const QString& file) const
{
    return filePath(heldFileName(file));
}

bool PartialCopyFolder::moveMarked(const QString& place)
{
    const QFileInfo taken(place);
    if (taken.exists() || taken.isSymLink() || !QDir().rename(m_path, place))
        return false;
    m_kept = true;
    m_path = place;
    return true;
}

void PartialCopyFolder::finish()
{
    unmark(m_path, m_marker);
}

bool PartialCopyFolder::moveTo(const QString& place)
{
    if (!moveMarked(place))
        return false;
    finish();
    return true;
}

int RemoveDeadPartialCopies(const QString& folder)
{
    const QDir dir(NativePath(folder));
    int undone = 0;
    QStringList asides;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = dir.absoluteFilePath(name);
        FolderMark mark(path);
        if (mark.state() == FolderMark::None && isUnmarkedPartialCopyName(name) && unmarkedAndEmpty(path)) {
            // Killed before its marker was made: nothing in it but perhaps the marker's draft.
            if (DeleteFolderIfExists(path))
                ++undone;
            continue;
        }
        if (mark.state() != FolderMark::Dead)
            continue;
        if (isPartialCopyName(name)) {
            if ((mark.deadAndBlank() || mark.deadFor(MarkRole::Copy)) && DeleteFolderIfExists(path))
                ++undone;
        } else if (mark.deadFor(MarkRole::Copy)) {
            // A files folder put in place: it goes while the album file is still in it (what it replaced comes back
            // below); else the copy was complete but for the marker.
            if (!holdsAlbumFile(path))
                mark.drop(path);
            else if (DeleteFolderIfExists(path))
                ++undone;
        } else if (mark.deadFor(MarkRole::Aside)) {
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
        if (!mark.deadFor(MarkRole::Aside))
            continue;
        const QFileInfo placed(place);
        if (!placed.exists() && !placed.isSymLink()) {
            // Nothing took its place: back it goes.
            if (QDir().rename(path, place)) {
                mark.drop(place);
                ++undone;
            }
        } else if (placed.isDir() && !placed.isSymLink() && FolderMark(place).state() == FolderMark::None) {
            // The copy that set it aside was complete: what it carries goes to the new folder, and it goes.
            handOnCarriedFolders(path, place);
            if (dropAside(path))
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
        const FolderMark mark(path);
        if (!mark.deadFor(MarkRole::Aside))
            continue;
        handOnCarriedFolders(path, place);
        dropAside(path);
    }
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
    QString aside;
    int asideMarker = -1;
    const auto putBack = [&] {
        if (!aside.isEmpty() && QDir().rename(aside, existing))
            unmark(existing, asideMarker);
    };
    if (QFileInfo::exists(existing)) {
        if (!QFileInfo(existing).isDir())
            return Placing::FolderFailed;
        // Marked before it moves: a copy killed at any point leaves it marked as set aside. A folder that cannot be
        // marked as a folder (no longer one: a link put there meanwhile) is not moved.
        asideMarker = markFolder(existing, MarkRole::Aside);
        struct stat st{};
        if (::lstat(QFile::encodeName(existing).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            unmark(existing, asideMarker);
            return Placing::FolderFailed;
        }
        aside = freeSiblingName(existing, QStringLiteral("old"));
        if (aside.isEmpty() || !QDir().rename(existing, aside)) {
            unmark(existing, asideMarker);
            return Placing::FolderFailed;
        }
        ReachFaultPoint("copy.set-aside");
    }
    const auto closeAside = qScopeGuard([&] {
        if (asideMarker >= 0)
            ::close(asideMarker);
    });
    if (!staging.moveMarked(place)) {
        putBack();
        return Placing::FolderFailed;
    }
    ReachFaultPoint("copy.placed");
    // The album file goes beside its folder in one step; until then the folder is the copy's.
    if (!albumFile.isEmpty()
        && ::rename(QFile::encodeName(staging.heldFilePath(albumFile)).constData(),
                    QFile::encodeName(NativePath(albumFile)).constData())
            != 0) {
        DeleteFolderIfExists(place);
        staging.finish();
        putBack();
        return Placing::FileFailed;
    }
    staging.finish();
    if (!aside.isEmpty()) {
        handOnCarriedFolders(aside, place);
        dropAside(aside);
    }
    return Placing::Done;
}

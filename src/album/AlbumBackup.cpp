#include "album/AlbumBackup.h"

#include "album/AlbumDatabase.h"
#include "album/IntakeLeftovers.h"
#include "common/AlbumFiles.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/Clock.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ProgressSink.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlStream.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/LockFile.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>

#include <cerrno>
#include <memory>
#include <thread>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BackupFileCopier& installedCopier()
{
    static BackupFileCopier copier;
    return copier;
}

// The copy of an album's settings file (into a generation, a copy of the album, a template): never through a link put
// at its name, which leads to some other file. `refused` (when given) names the file that was not copied and why: a
// link or no regular file at its name, its read, or the write of its copy.
bool copyFile(const QString& source, const QString& target, CopySourceRefusal* refused = nullptr,
              CopyDurability durability = CopyDurability::Durable)
{
    if (installedCopier())
        return installedCopier()(source, target);
    return CopyUnlinkedFileSilent(source, target, durability, refused);
}

// A path as the file system knows it: the canonical path of what exists, else the cleaned absolute path.
QString comparablePath(const QString& path)
{
    const QFileInfo info(NativePath(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool samePath(const QString& a, const QString& b)
{
    return comparablePath(a).compare(comparablePath(b), Qt::CaseInsensitive) == 0;
}

// Whether `inner` is `outer` or lies somewhere below it.
bool isSameOrInside(const QString& inner, const QString& outer)
{
    const QString i = comparablePath(inner);
    const QString o = comparablePath(outer);
    return i.compare(o, Qt::CaseInsensitive) == 0
        || i.startsWith(o.endsWith(QLatin1Char('/')) ? o : o + QLatin1Char('/'), Qt::CaseInsensitive);
}

void showAction(CopySink* window, const QString& text)
{
    if (window)
        window->setAction(text);
}

CopyOutcome failedAt(CopyStep step)
{
    return {false, step, QString(), {}, QString()};
}

// Why a copy does not take a sub-folder of the album that is a symbolic link.
const QString kLinkedSubFolderText = QStringLiteral("シンボリックリンクのフォルダのため、コピーしません。");

// Deletes the photo, drawing and digest rows of a template's database and compacts it, so that nothing of the
// album's photos stays in the file.
bool emptyTemplateRows(const QString& databasePath)
{
    DbHandle db;
    if (!ConnectDB(databasePath, db))
        return false;
    try {
        {
            SqlTransaction tx(*db);
            for (const char* table : {"DIGESTT", "DRAFTT", "PHOTOT"})
                db->exec(QStringLiteral("DELETE FROM ") + db->tableRef(QLatin1String(table)));
            tx.commit();
        }
        db->exec(QStringLiteral("VACUUM"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

const QString kSubFolders[] = {QStringLiteral("Photo"), QStringLiteral("Stamp"), QStringLiteral("Draft"),
                               QStringLiteral("Board")};

} // namespace

void setBackupFileCopier(BackupFileCopier copier)
{
    installedCopier() = std::move(copier);
}

// ---- Path and size helpers -------------------------------------------------------------------------------------

QString CutExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.left(dot);
}

QString GetFileNamePart(const QString& path)
{
    return GetFileName(path);
}

qint64 GetFolderSize(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QString path = NativePath(folder);
    if (!QFileInfo(path).isDir())
        return 0;
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

bool IsGeneralAlbumFile(const QString& albumFilePath)
{
    return GetLowerExtension(albumFilePath) != QLatin1String("qma");
}

QString AlbumFilesFolderOf(const QString& albumFilePath)
{
    if (albumFilePath.isEmpty())
        return QString();
    return NativePath(AlbumFilesFolder(NativePath(albumFilePath), IsGeneralAlbumFile(albumFilePath)));
}

qint64 GetAlbumSize(const QString& albumFilePath)
{
    return GetFolderSize(AlbumFilesFolderOf(albumFilePath));
}

bool AlbumFilesFolderExists(const QString& albumFilePath)
{
    return FolderExists(AlbumFilesFolderOf(albumFilePath));
}

namespace {

DriveFreeSpaceProbe& installedFreeSpaceProbe()
{
    static DriveFreeSpaceProbe probe;
    return probe;
}

} // namespace

bool IsSameOrInsideFolder(const QString& inner, const QString& outer)
{
    return isSameOrInside(inner, outer);
}

void setDriveFreeSpaceProbe(DriveFreeSpaceProbe probe)
{
    installedFreeSpaceProbe() = std::move(probe);
}

qint64 GetDriveFreeSpace(const QString& path)
{
    if (path.isEmpty())
        return 0;
    if (installedFreeSpaceProbe())
        return installedFreeSpaceProbe()(path);
    const QStorageInfo storage = VolumeOf(path);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    return qMax<qint64>(0, storage.bytesAvailable());
}

QStorageInfo VolumeOf(const QString& path)
{
    if (path.isEmpty())
        return QStorageInfo();
    QString existing = QFileInfo(NativePath(path)).absoluteFilePath();
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return QStorageInfo();
        existing = parent;
    }
    return QStorageInfo(existing);
}

// ---- Generation backups ----------------------------------------------------------------------------------------

QString GenerationName(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

namespace {

const QRegularExpression& generationPattern()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{8})_(\\d{6})(?:_([2-9]|[1-9]\\d{1,3}))?$"));
    return re;
}

// The sort key of a generation name: the time, then the number of the same second (1 for none), zero-padded.
QString generationSortKey(const QString& name)
{
    const QRegularExpressionMatch m = generationPattern().match(name);
    const int number = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    return m.captured(1) + m.captured(2) + QStringLiteral("_%1").arg(number, 4, 10, QLatin1Char('0'));
}

void stampTimes(const QString& path, const QDateTime& moment)
{
    // Not every file system keeps a creation time that can be set; the write time is what counts.
    SetFileCreateTime(path, moment);
    SetFileWriteTime(path, moment);
    SetFileAccessTime(path, moment);
}

// Deletes the oldest generations of `backupFolder` but never `newest` (when given), so that `keep` generations
// remain.
void pruneGenerations(const QString& backupFolder, const QString& newest, int keep)
{
    const QDir dir(backupFolder);
    QStringList others;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (IsGenerationName(name) && name != newest)
            others << name;
    }
    const int total = int(others.size()) + (newest.isEmpty() ? 0 : 1);
    if (total <= keep)
        return;
    const QStringList oldestFirst = SortedGenerations(others);
    for (int i = 0; i < total - keep && i < oldestFirst.size(); ++i)
        DeleteFolderIfExists(dir.absoluteFilePath(oldestFirst[i]));
}

// Gives the finished generation `staging` its name: the moment's, or that name followed by "_2", "_3" ... when a
// generation of the same second exists. The name taken; empty when none could be given.
QString placeGeneration(PartialCopyFolder& staging, const QString& backupFolder, const QDateTime& moment)
{
    const QDir dir(backupFolder);
    const QString base = GenerationName(moment);
    for (int number = 1; number <= 9999; ++number) {
        const QString name = number == 1 ? base : base + QLatin1Char('_') + QString::number(number);
        if (dir.exists(name))
            continue;
        if (staging.moveTo(dir.absoluteFilePath(name)))
            return name;
        if (!dir.exists(name))
            return QString();
    }
    return QString();
}

// Forces the generation `name` in the open folder `backup` - its files, itself, then `backup` holding its name - to
// the disk, every one through a descriptor. False at the first that failed (platform::lastSyncFailure names it).
bool syncGeneration(int backup, const QString& name)
{
    const int generation = ::openat(backup, QFile::encodeName(name).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (generation < 0) {
        platform::syncNotBegun(platform::descriptorPath(backup) + QLatin1Char('/') + name, errno);
        return false;
    }
    const auto closing = qScopeGuard([generation] { ::close(generation); });
    const QDir dir(platform::descriptorPath(generation));
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (platform::syncAt(generation, file) != 0)
            return false;
    return platform::syncDescriptor(generation) == 0 && platform::syncDescriptor(backup) == 0;
}

// Why a copy does not take an album's database: another album's connection was given for it, or it could not be
// opened as the album's database beneath its files folder.
const QString kOtherConnectionText = QStringLiteral("開いているアルバムのデータベースではないため、コピーしません。");
const QString kUnopenedDatabaseText = QStringLiteral("アルバムのデータベースとして開けないため、コピーしません。");

// The copy of the album's database (into a generation, a copy of the album, a template): read through the album's
// connection, always (AlbumConnectionForCopy) - the file the open found, whatever stands at its name since, and the
// album keeps its lock (held alone and at rest, the file's own bytes are copied). Never a copy of the file by its
// name: without such a connection nothing is copied, and `refused` (when given) names the database and why.
bool copyDatabase(DbHandle* connection, const QString& database, const QString& target,
                  CopySourceRefusal* refused = nullptr, CopyDurability durability = CopyDurability::Durable)
{
    if (installedCopier())
        return installedCopier()(database, target);
    DbHandle through;
    std::shared_ptr<const AlbumFiles> held;
    if (!AlbumConnectionForCopy(connection, database, through, held)) {
        if (refused)
            *refused = {database, connection && *connection ? kOtherConnectionText : kUnopenedDatabaseText};
        return false;
    }
    try {
        through->copyTo(target, AlbumDatabasePassword(), durability == CopyDurability::Durable);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

// The "BackUp" folder of the files folder `filesFolder`, opened beneath its handle (the album's held one, else one
// opened for it) and held open while this lives: made when missing and `make` says so; not ok() when the files
// folder or "BackUp" is a link that leads out of the files folder, or cannot be opened. path() leads to the open
// folder itself (its descriptor's name), so that the generation's writers, which go by paths, write in it.
class BackupFolder {
public:
    explicit BackupFolder(const QString& filesFolder, bool make = true)
    {
        int why = 0;
        const std::shared_ptr<const AlbumFiles> files = AlbumFiles::ofFolder(NativePath(filesFolder), &why);
        if (!files) {
            m_failure = {NativePath(filesFolder), folderFailureReason(why, 0)};
            return;
        }
        m_fd = files->openFolder(kBackupFolderName, make, &why);
        if (m_fd >= 0)
            return;
        // What stands at the name, looked at without being opened.
        unsigned mode = 0;
        if (const int path = files->openBeneath(kBackupFolderName, O_PATH | O_NOFOLLOW | O_CLOEXEC); path >= 0) {
            struct stat st {};
            if (::fstat(path, &st) == 0)
                mode = unsigned(st.st_mode);
            ::close(path);
        }
        m_failure = {files->pathOf(kBackupFolderName), folderFailureReason(why, mode)};
    }
    ~BackupFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BackupFolder(const BackupFolder&) = delete;
    BackupFolder& operator=(const BackupFolder&) = delete;
    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString path() const { return platform::descriptorPath(m_fd); }
    // The folder that could not be opened and why (when not ok()).
    const CopySourceRefusal& failure() const { return m_failure; }

private:
    // Why a folder could not be opened: `mode` the kind of what stands at its name (0 when unknown).
    static QString folderFailureReason(int error, unsigned mode)
    {
        if (error == ELOOP)
            return QStringLiteral("アルバムのファイルフォルダの外を指すリンクのため、書き込みません。");
        if (error == ENOTDIR || (mode != 0 && !S_ISDIR(mode))) {
            return QStringLiteral("フォルダではないため、書き込めません。")
                + (S_ISREG(mode) ? QStringLiteral("(ファイル)") : KindOfModeNoted(mode));
        }
        return QStringLiteral("フォルダを開けません。(") + QString::fromLocal8Bit(::strerror(error != 0 ? error : EIO))
            + QLatin1Char(')');
    }

    int m_fd = -1;
    CopySourceRefusal m_failure;
};

bool AlbumConnectionForCopy(DbHandle* given, const QString& databasePath, DbHandle& connection,
                            std::shared_ptr<const AlbumFiles>& held)
{
    const QString database = NativePath(databasePath);
    connection.reset();
    if (given && *given) {
        if (IsConnectionTo(**given, database))
            connection = *given;
        return bool(connection);
    }
    // Opened beneath the album's files handle: a link at the database's name that leads out of the files folder,
    // or no regular file there, is refused, and the engine must find the very file found there.
    if (!AlbumFiles::heldFor(database))
        held = AlbumFiles::hold(QFileInfo(database).absolutePath());
    if (!AlbumFiles::heldFor(database) || !ConnectDBShared(database, connection))
        connection.reset();
    return bool(connection);
}

bool IsGenerationName(const QString& name)
{
    const QRegularExpressionMatch m = generationPattern().match(name);
    if (!m.hasMatch())
        return false;
    const QDateTime t =
        QDateTime::fromString(m.captured(1) + m.captured(2), QStringLiteral("yyyyMMddHHmmss"));
    return t.isValid();
}

QStringList SortedGenerations(const QStringList& names)
{
    QStringList generations;
    QStringList keys;
    for (const QString& name : names) {
        if (!IsGenerationName(name))
            continue;
        generations << name;
        keys << generationSortKey(name);
    }
    QStringList sorted;
    for (int i : SortIndex(keys))
        sorted << generations[i];
    return sorted;
}

int BackupGenerationsToKeep()
{
    bool ok = false;
    int keep = Glob().SystemSettings[Setting::BackUpCount].trimmed().toInt(&ok);
    if (!ok)
        keep = SettingDefault(Setting::BackUpCount).toInt(&ok);
    if (!ok)
        keep = 20;
    return qMax(1, keep);
}

// What a generation holds from its first copy until it stands under its name or is given up: "BackUp" open beneath
// the album's files handle, the hold of the generation's name, and the folder of its own it is built in.
struct AlbumGeneration::Work {
    QDateTime moment;
    std::unique_ptr<BackupFolder> held;
    std::unique_ptr<Replacement> replacement;
    std::unique_ptr<PartialCopyFolder> staging;
    QString backupFolder;
    QString shownFolder; // "BackUp" as messages name it (the descriptor's name means nothing to the user)
    QStringList copies;  // the names of its files in `staging`
    QString placed;      // the generation's name once it stands
};

namespace {

using GenerationWork = AlbumGeneration::Work;

// The generation's files made in its folder of its own from the album as it stands now (the album file, the database
// through the album's connection), nothing of them forced to the disk yet: settleGeneration does that before the
// generation takes its name. A BackupResult.
qint32 copyGeneration(GenerationWork& work, const QString& albumPath, const QString& extension, DbHandle* connection,
                      CopySourceRefusal& why)
{
    QDateTime moment = Now();
    moment.setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    work.moment = moment;

    const QString album = NativePath(albumPath);
    const bool general = IsGeneralAlbumFile(albumPath);
    const QString name = QFileInfo(album).completeBaseName();
    const QString filesFolder = AlbumFilesFolderOf(albumPath);

    // The generation is made beneath the album's files handle: its "BackUp" folder opened (made when missing) beneath
    // the files folder, never through a link that leads out of it, and everything of the generation made in that
    // very folder by way of its open descriptor, whatever is exchanged at its path meanwhile.
    work.held = std::make_unique<BackupFolder>(filesFolder);
    if (!work.held->ok()) {
        why = work.held->failure();
        return BackupResult::FolderFailed;
    }
    work.backupFolder = work.held->path();
    work.shownFolder = NativePath(filesFolder + QLatin1Char('/') + kBackupFolderName);
    DeleteFileForce(work.backupFolder + QLatin1Char('/') + kBackupCountFileName);
    const QString database = AlbumDatabasePath(album, general);
    // The generation's name held until it stands; what backups killed in the middle left (their folders marked and
    // their markers held by nobody) goes first.
    work.replacement = std::make_unique<Replacement>(GenerationReplacementOf(work.backupFolder, moment));
    if (work.replacement->begin() != Replacement::Start::Ready) {
        why = {work.shownFolder, QStringLiteral("世代のフォルダを作れません。")};
        return BackupResult::FolderFailed;
    }

    // The generation is built under a name of its own and named when complete: a backup that stops in the middle
    // (the program killed) leaves no half generation that would count as one.
    work.staging = std::make_unique<PartialCopyFolder>(work.backupFolder + QLatin1Char('/') + GenerationName(moment));
    if (!work.staging->ok()) {
        why = {work.shownFolder, QStringLiteral("世代のフォルダを作れません。")};
        return BackupResult::FolderFailed;
    }

    const QString albumName = name + QLatin1Char('.') + extension;
    if (!copyFile(album, work.staging->filePath(albumName), &why, CopyDurability::Cached))
        return BackupResult::CopyFailed;
    stampTimes(work.staging->filePath(albumName), moment);
    work.copies << albumName;
    ReachFaultPoint("backup.album-file");

    const QString databaseName = name + QStringLiteral(".m00");
    if (!copyDatabase(connection, database, work.staging->filePath(databaseName), &why, CopyDurability::Cached))
        return BackupResult::CopyFailed;
    stampTimes(work.staging->filePath(databaseName), moment);
    work.copies << databaseName;
    ReachFaultPoint("backup.database");
    return BackupResult::Done;
}

// The generation made by copyGeneration put on the disk: its files forced there in its folder of its own, then the
// folder given the generation's name, then its files, the folder and "BackUp" holding its name forced there through
// the descriptor held. A sync that failed is told in `why`; a generation whose files are not on the disk never takes
// its name. A BackupResult.
qint32 settleGeneration(GenerationWork& work, CopySourceRefusal& why)
{
    const auto notSynced = [&why] {
        const platform::SyncFailure failed = platform::lastSyncFailure();
        why = {failed.path, platform::syncFailureReason(failed.error)};
        return BackupResult::NotSynced;
    };
    {
        const QString built = QFileInfo(work.staging->path()).fileName();
        const int folder = ::openat(work.held->fd(), QFile::encodeName(built).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            platform::syncNotBegun(work.staging->path(), errno);
            return notSynced();
        }
        const auto closing = qScopeGuard([folder] { ::close(folder); });
        for (const QString& file : std::as_const(work.copies))
            if (platform::syncAt(folder, file) != 0)
                return notSynced();
    }
    const QString generation = placeGeneration(*work.staging, work.backupFolder, work.moment);
    if (generation.isEmpty()) {
        why = {work.shownFolder, QStringLiteral("世代のフォルダに名前を付けられません。")};
        return BackupResult::FolderFailed;
    }
    // Its files and its name on the disk, "BackUp" synced through the descriptor held, before any older generation
    // goes for it: a sync that failed prunes nothing and is told.
    if (!syncGeneration(work.held->fd(), generation))
        return notSynced();
    work.placed = generation;
    return BackupResult::Done;
}

} // namespace

qint32 AutoBackupAlbum(const QString& albumPath, const QString& extension, DbHandle* connection,
                       BackupPruning pruning, CopySourceRefusal* failure)
{
    CopySourceRefusal ignored;
    CopySourceRefusal& why = failure ? *failure : ignored;
    why = {};
    GenerationWork work;
    qint32 result = copyGeneration(work, albumPath, extension, connection, why);
    if (result == BackupResult::Done)
        result = settleGeneration(work, why);
    if (result == BackupResult::Done && pruning == BackupPruning::Prune)
        pruneGenerations(work.backupFolder, work.placed, BackupGenerationsToKeep());
    return result;
}

AlbumGeneration::AlbumGeneration() = default;

AlbumGeneration::~AlbumGeneration()
{
    if (m_settling.joinable())
        m_settling.join();
}

qint32 AlbumGeneration::finish(CopySourceRefusal* failure)
{
    if (m_settling.joinable())
        m_settling.join();
    if (failure)
        *failure = m_why;
    return m_result;
}

QString AlbumGeneration::name() const
{
    return m_settling.joinable() || !m_work ? QString() : m_work->placed;
}

std::unique_ptr<AlbumGeneration> StartAlbumGeneration(const QString& albumPath, const QString& extension,
                                                      DbHandle* connection)
{
    std::unique_ptr<AlbumGeneration> made(new AlbumGeneration);
    made->m_work = std::make_unique<AlbumGeneration::Work>();
    made->m_result = copyGeneration(*made->m_work, albumPath, extension, connection, made->m_why);
    if (made->m_result != BackupResult::Done)
        return made;
    // The disk is waited for by a thread of its own while the open goes on; nothing else touches the generation
    // until finish() (the album goes on in its own files, the generation is copied whole already).
    AlbumGeneration* generation = made.get();
    generation->m_settling = std::thread([generation] {
        generation->m_result = settleGeneration(*generation->m_work, generation->m_why);
    });
    return made;
}

void PruneBackupGenerations(const QString& albumPath, const QString& newest)
{
    const BackupFolder held(AlbumFilesFolderOf(albumPath), false);
    if (held.ok())
        pruneGenerations(held.path(), newest, BackupGenerationsToKeep());
}

// ---- Album copies and user templates ----------------------------------------------------------------------------

QString CopyStepName(CopyStep step)
{
    switch (step) {
    case CopyStep::FilesFolder: return QStringLiteral("ファイルフォルダの作成");
    case CopyStep::PhotoFiles: return QStringLiteral("写真ファイルのコピー");
    case CopyStep::StampFiles: return QStringLiteral("サムネイルファイルのコピー");
    case CopyStep::DraftFiles: return QStringLiteral("参考図ファイルのコピー");
    case CopyStep::BoardFiles: return QStringLiteral("黒板ファイルのコピー");
    case CopyStep::UserTemplates: return QStringLiteral("ユーザーテンプレートのコピー");
    case CopyStep::DatabaseFile: return QStringLiteral("データベースファイルのコピー");
    case CopyStep::EmptyRows: return QStringLiteral("テンプレートのデータベースの作成");
    case CopyStep::DatabaseReopen: return QStringLiteral("アルバムのデータベースの再接続");
    case CopyStep::PutInPlace: return QStringLiteral("コピー先への配置");
    case CopyStep::AlbumFile: return QStringLiteral("アルバムファイルのコピー");
    case CopyStep::TemplateFile: return QStringLiteral("テンプレートファイルのコピー");
    case CopyStep::Done: return QString();
    }
    return QString();
}

namespace {

struct SubFolderStep {
    QString name;
    CopyStep step;
    QString action;
};

const QList<SubFolderStep>& subFolderSteps()
{
    static const QList<SubFolderStep> steps = {
        {kSubFolders[0], CopyStep::PhotoFiles, QStringLiteral("写真ファイルをコピー中･･･")},
        {kSubFolders[1], CopyStep::StampFiles, QStringLiteral("サムネイルファイルをコピー中･･･")},
        {kSubFolders[2], CopyStep::DraftFiles, QStringLiteral("参考図ファイルをコピー中･･･")},
        {kSubFolders[3], CopyStep::BoardFiles, QStringLiteral("黒板ファイルをコピー中･･･")},
    };
    return steps;
}

// The user templates a general album keeps directly in its files folder, by their names in it: XML files whose root
// element is "OrvaneTemplateUserCreate" (case ignored), each read beneath the folder's handle `files` (a link leading
// out of the folder is no file of the album: not read, not copied).
QStringList userTemplateFiles(const AlbumFiles& files, const QString& databasePath)
{
    QStringList names;
    const QDir dir(files.folder());
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (samePath(f.absoluteFilePath(), databasePath))
            continue;
        qint64 size = 0;
        const int fd = files.openRegularFile(f.fileName(), nullptr, nullptr, &size);
        if (fd < 0)
            continue;
        QFile in;
        if (size > XmlDocument::kMaxFileBytes || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            continue;
        }
        // Only the root's name is taken: nothing below it is kept, however many elements the file holds.
        const XmlDocument doc =
            ParseXmlPruned(in.read(XmlDocument::kMaxFileBytes), [](int, const QString&) { return false; });
        if (doc && doc.documentElement().name().compare(QLatin1String("OrvaneTemplateUserCreate"), Qt::CaseInsensitive) == 0)
            names << f.fileName();
    }
    return names;
}

// The step of a copy at which PutAlbumInPlace stopped.
CopyStep stepOf(Placing placing, CopyStep fileStep)
{
    switch (placing) {
    case Placing::Done: return CopyStep::Done;
    case Placing::FolderFailed: return CopyStep::PutInPlace;
    case Placing::FileFailed: return fileStep;
    case Placing::InUse:
    case Placing::NotSynced: return CopyStep::PutInPlace;
    }
    return CopyStep::PutInPlace;
}

// A copy the disk did not take at `step` (its files before they were placed, or what was placed): what could not be
// written and why named as its refusal.
CopyOutcome notSynced(CopyStep step)
{
    const platform::SyncFailure failed = platform::lastSyncFailure();
    return {false, step, QString(), {failed.path, platform::syncFailureReason(failed.error)}, QString()};
}

// A copy refused because a name of its target is a symbolic link; nothing was made or moved.
CopyOutcome refusedLink(const QString& link)
{
    return {false, CopyStep::PutInPlace, link, {}, QString()};
}

// A copy ended at `step` by a file of the album it did not take (`refused` names it when it tells which).
CopyOutcome refusedSource(CopyStep step, const CopySourceRefusal& refused)
{
    return {false, step, QString(), refused, QString()};
}

} // namespace

QString CopyFailureText(const QString& head, const CopyOutcome& outcome)
{
    if (!outcome.link.isEmpty())
        return platform::linkRefusalText(outcome.link);
    if (!outcome.inUse.isEmpty())
        return PlaceInUseText(outcome.inUse);
    return head + QLatin1Char('\r') + QStringLiteral("（") + CopyStepName(outcome.step)
        + QStringLiteral("に失敗しました。）") + CopyRefusalLine(outcome.refused);
}

QString CopyRefusalLine(const CopySourceRefusal& refused)
{
    if (refused.file.isEmpty())
        return refused.reason.isEmpty() ? QString() : QLatin1Char('\r') + refused.reason;
    return QLatin1Char('\r') + VisibleName(QDir::toNativeSeparators(refused.file)) + QStringLiteral(" : ")
        + refused.reason;
}

ReplacementPlan AlbumReplacementOf(const QString& target, bool generalAlbum)
{
    const QString targetAlbum = NativePath(target);
    return {AlbumFilesFolder(QFileInfo(targetAlbum).absoluteFilePath(), generalAlbum), targetAlbum,
            AlbumDatabasePath(targetAlbum, generalAlbum)};
}

ReplacementPlan TemplateReplacementOf(const QString& templatePath)
{
    ReplacementPlan plan = AlbumReplacementOf(templatePath, false);
    plan.database.clear();
    return plan;
}

ReplacementPlan GenerationReplacementOf(const QString& backupFolder, const QDateTime& moment)
{
    // (The album's own lock, held by this program, holds the name.)
    ReplacementPlan plan{backupFolder + QLatin1Char('/') + GenerationName(moment), QString(), QString()};
    plan.heldByAlbum = true;
    return plan;
}

CopyOutcome NotBegun(const Replacement& replacement, Replacement::Start start)
{
    switch (start) {
    case Replacement::Start::Linked: return refusedLink(replacement.refused());
    case Replacement::Start::InUse: return {false, CopyStep::PutInPlace, QString(), {}, replacement.refused()};
    case Replacement::Start::Failed: // why the name could not be had (a lock's refusal names the lock itself)
        return refusedSource(CopyStep::FilesFolder, {QString(), replacement.refused()});
    case Replacement::Start::Ready: break;
    }
    return failedAt(CopyStep::FilesFolder);
}

CopyOutcome CopyAlbumFiles(const QString& source, const QString& target, const AlbumCopyContext& context,
                           CopySink* window)
{
    // The target's name held, what dead copies left there undone and an album there held, from now until the copy
    // stands in its place: one another program has open (or is replacing) is not replaced under it.
    Replacement replacement(AlbumReplacementOf(target, context.generalAlbum));
    if (const Replacement::Start start = replacement.begin(); start != Replacement::Start::Ready)
        return NotBegun(replacement, start);
    return CopyAlbumFiles(source, target, context, window, replacement);
}

CopyOutcome CopyAlbumFiles(const QString& source, const QString& target, const AlbumCopyContext& context,
                           CopySink* window, Replacement& replacement)
{
    const bool general = context.generalAlbum;
    const QString album = NativePath(source);
    const QString targetAlbum = NativePath(target);
    const QString sourceFiles = NativePath(AlbumFilesFolder(album, general));
    const QString place = replacement.plan().place;
    const QString sourceDatabase = AlbumDatabasePath(album, general);
    const QString databaseName = QFileInfo(targetAlbum).completeBaseName() + kAlbumDatabaseExtension;
    PartialCopyFolder staging(place);
    if (!staging.ok())
        return failedAt(CopyStep::FilesFolder);

    // The files are copied without waiting for each; the whole copy is flushed once before it is put in place. A
    // sub-folder that is a link is not copied through, and a link among the files only while it stays in the album.
    for (const SubFolderStep& s : subFolderSteps()) {
        const QString from = NativePath(sourceFiles + QLatin1Char('/') + s.name);
        if (QFileInfo(from).isSymLink())
            return refusedSource(s.step, {from, kLinkedSubFolderText});
        if (!QFileInfo(from).isDir())
            continue;
        showAction(window, s.action);
        CopySourceRefusal refused;
        if (!ShellCopyHere(from, staging.filePath(s.name), CopyDurability::Cached, &refused))
            return refusedSource(s.step, refused);
    }
    ReachFaultPoint("copy.building");

    if (general) {
        showAction(window, QStringLiteral("テンプレートファイルをコピー中･･･"));
        const std::shared_ptr<const AlbumFiles> files = AlbumFiles::ofFolder(sourceFiles);
        if (!files)
            return failedAt(CopyStep::UserTemplates);
        for (const QString& name : userTemplateFiles(*files, sourceDatabase)) {
            const QString to = staging.filePath(name);
            if (installedCopier() ? !installedCopier()(files->pathOf(name), to)
                                  : !CopyAlbumFileSilent(*files, name, to))
                return failedAt(CopyStep::UserTemplates);
        }
    }

    // Read through the album's own connection, which keeps its lock all the while.
    showAction(window, QStringLiteral("データベースファイルをコピー中･･･"));
    if (CopySourceRefusal refused;
        !copyDatabase(context.connection, sourceDatabase, staging.filePath(databaseName), &refused))
        return refusedSource(CopyStep::DatabaseFile, refused);
    showAction(window, QStringLiteral("アルバムファイルをコピー中･･･"));
    if (context.writeAlbumFile) {
        // Written from the album as it is now; the file at the album's name must still be its own, as the copy of it
        // would take it (never a link put there).
        if (const QString refusal = UnlinkedSourceRefusal(album); !refusal.isEmpty())
            return refusedSource(CopyStep::AlbumFile, {album, refusal});
        if (QString why; !context.writeAlbumFile(staging.heldFilePath(targetAlbum), &why))
            return refusedSource(CopyStep::AlbumFile, {why.isEmpty() ? QString() : targetAlbum, why});
    } else if (CopySourceRefusal refused; !copyFile(album, staging.heldFilePath(targetAlbum), &refused)) {
        return refusedSource(CopyStep::AlbumFile, refused);
    }
    if (!FlushFileSystem(staging.path()))
        return notSynced(CopyStep::PutInPlace);

    const Placing placing = replacement.put(staging);
    if (placing == Placing::InUse)
        return {false, CopyStep::PutInPlace, QString(), {}, targetAlbum};
    if (placing == Placing::NotSynced) {
        // Told as failed: the folder in place is no copy for a later run to settle on, so that what it replaced stays
        // set aside - named by the open - never removed on the strength of a write the disk refused.
        staging.finish();
        return notSynced(CopyStep::PutInPlace);
    }
    const CopyStep placed = stepOf(placing, CopyStep::AlbumFile);
    if (placed != CopyStep::Done)
        return failedAt(placed);
    SweepSetAsideFolders(place);
    return {true, CopyStep::Done, QString(), {}, QString()};
}

qint32 CopyAlbumTo(const QString& source, const QString& target, const AlbumCopyContext& context, CopySink* window)
{
    const QString title = QStringLiteral("保存エラー");
    const bool general = context.generalAlbum;
    const QString targetFiles = AlbumFilesFolder(QFileInfo(NativePath(target)).absoluteFilePath(), general);
    const QString sourceFiles = AlbumFilesFolder(NativePath(source), general);
    if (samePath(source, target)) {
        MsgBox(QStringLiteral("コピー元と同じアルバムには保存できません。"), MB::OKOnly | MB::Exclamation, title);
        return AlbumCopyResult::Declined;
    }
    if (isSameOrInside(targetFiles, sourceFiles) || isSameOrInside(sourceFiles, targetFiles)) {
        MsgBox(QStringLiteral("コピー元のアルバムのファイルフォルダと重なる場所には保存できません。"),
               MB::OKOnly | MB::Exclamation, title);
        return AlbumCopyResult::Declined;
    }

    // The target's name held from before the question until the copy stands (and, for save as, until it is open):
    // nothing is written through a link, what killed copies left there is no album of the user's to ask about, and
    // an album another program has open or is replacing is refused before anything is asked or made.
    Replacement replacement(AlbumReplacementOf(target, general));
    switch (replacement.begin()) {
    case Replacement::Start::Ready: break;
    case Replacement::Start::Linked:
        MsgBox(platform::linkRefusalText(replacement.refused()), MB::OKOnly | MB::Exclamation, title);
        return AlbumCopyResult::Declined;
    case Replacement::Start::InUse:
        MsgBox(PlaceInUseText(replacement.refused()), MB::OKOnly | MB::Critical, title);
        return AlbumCopyResult::Failed;
    case Replacement::Start::Failed:
        MsgBox(QStringLiteral("アルバムを保存できませんでした。") + QLatin1Char('\r') + replacement.refused(),
               MB::OKOnly | MB::Critical, title);
        return AlbumCopyResult::Failed;
    }
    if (replacement.taken()) {
        const QString question = QStringLiteral("指定したフォルダにアルバム") + GetFileNamePart(NativePath(target))
            + QStringLiteral("が既に存在します。") + QLatin1Char('\r') + QStringLiteral("バックアップを継続しますか?");
        if (MsgBox(question, MB::YesNo | MB::Question, QStringLiteral("バックアップ処理の継続")) != MsgResult::Yes) {
            MsgBox(QStringLiteral("処理を中断します。"), MB::OKOnly | MB::Information, QStringLiteral("バックアップ処理の中断"));
            return AlbumCopyResult::Declined;
        }
    }

    // The window ends whatever the copy does (a throw too): a window left begun would hold its running work.
    const CopyOutcome outcome = [&] {
        if (window)
            window->begin(QStringLiteral("アルバム　バックアップ"), QStringLiteral("アルバム　バックアップ中･･･"));
        const auto ended = qScopeGuard([&] {
            if (window)
                window->end();
        });
        return CopyAlbumFiles(source, target, context, window, replacement);
    }();

    if (!outcome.ok) {
        MsgBox(CopyFailureText(QStringLiteral("アルバムを保存できませんでした。"), outcome), MB::OKOnly | MB::Critical,
               title);
        return AlbumCopyResult::Failed;
    }
    if (context.keepHold)
        *context.keepHold = replacement.handOnHold();
    if (!context.templateToAlbum)
        MsgBox(QStringLiteral("保存しました。"), MB::OKOnly | MB::Information, QStringLiteral("保存完了"));
    return AlbumCopyResult::Copied;
}

CopyOutcome MakeUserTemplateFiles(const QString& albumPath, const QString& templatePath, const AlbumCopyContext& context,
                                  CopySink* window)
{
    Replacement replacement(TemplateReplacementOf(templatePath));
    if (const Replacement::Start start = replacement.begin(); start != Replacement::Start::Ready)
        return NotBegun(replacement, start);
    return MakeUserTemplateFiles(albumPath, templatePath, context, window, replacement);
}

CopyOutcome MakeUserTemplateFiles(const QString& albumPath, const QString& templatePath, const AlbumCopyContext& context,
                                  CopySink* window, Replacement& replacement)
{
    const QString album = NativePath(albumPath);
    const QString templateFile = NativePath(templatePath);
    const QString templateName = QFileInfo(templateFile).completeBaseName();
    const QString place = replacement.plan().place;

    showAction(window, QStringLiteral("構成を作成中･･･"));
    // A template never replaces a files folder.
    if (QFileInfo::exists(place) || QFileInfo(place).isSymLink())
        return failedAt(CopyStep::FilesFolder);
    PartialCopyFolder staging(place);
    if (!staging.ok())
        return failedAt(CopyStep::FilesFolder);
    for (const QString& sub : kSubFolders) {
        if (!QDir(staging.path()).mkdir(sub))
            return failedAt(CopyStep::FilesFolder);
    }
    ReachFaultPoint("copy.building");

    showAction(window, QStringLiteral("データベースファイルをコピー中･･･"));
    const QString databaseCopy = staging.filePath(templateName + kAlbumDatabaseExtension);
    // Read through the album's own connection, which keeps its lock all the while.
    if (CopySourceRefusal refused;
        !copyDatabase(context.connection, AlbumDatabasePath(album, context.generalAlbum), databaseCopy, &refused))
        return refusedSource(CopyStep::DatabaseFile, refused);
    if (!emptyTemplateRows(databaseCopy))
        return failedAt(CopyStep::EmptyRows);

    showAction(window, QStringLiteral("テンプレートファイルをコピー中･･･"));
    if (CopySourceRefusal refused; !copyFile(album, staging.heldFilePath(templateFile), &refused))
        return refusedSource(CopyStep::TemplateFile, refused);
    // The template's files reach the disk before it takes its place.
    if (!FlushFileSystem(staging.path()))
        return notSynced(CopyStep::PutInPlace);
    const Placing placing = replacement.put(staging);
    if (placing == Placing::InUse)
        return {false, CopyStep::PutInPlace, QString(), {}, templateFile};
    if (placing == Placing::NotSynced) {
        // Told as failed: the folder in place is no copy for a later run to settle on, so that what it replaced stays
        // set aside - named by the open - never removed on the strength of a write the disk refused.
        staging.finish();
        return notSynced(CopyStep::PutInPlace);
    }
    const CopyStep placed = stepOf(placing, CopyStep::TemplateFile);
    if (placed != CopyStep::Done)
        return failedAt(placed);
    SweepSetAsideFolders(place);
    return {true, CopyStep::Done, QString(), {}, QString()};
}

qint32 CreateUserTemplate(const QString& albumPath, const QString& templatePath, const AlbumCopyContext& context,
                          CopySink* window)
{
    const QFileInfo info(NativePath(templatePath));
    const QString templateName = info.completeBaseName();
    const QString sameNameAlbum = info.absolutePath() + QLatin1Char('/') + templateName + QStringLiteral(".qma");
    // The name held from before its check until the template stands; what dead copies left there undone first (a
    // files folder a killed template save left is no album of that name).
    Replacement replacement(TemplateReplacementOf(info.absoluteFilePath()));
    switch (replacement.begin()) {
    case Replacement::Start::Ready: break;
    case Replacement::Start::Linked:
        MsgBox(platform::linkRefusalText(replacement.refused()), MB::OKOnly | MB::Exclamation,
               QStringLiteral("テンプレート作成中止"));
        return AlbumCopyResult::Declined;
    case Replacement::Start::InUse:
        MsgBox(PlaceInUseText(replacement.refused()), MB::OKOnly | MB::Critical, QStringLiteral("テンプレート作成エラー"));
        return AlbumCopyResult::Failed;
    case Replacement::Start::Failed:
        MsgBox(QStringLiteral("テンプレートを作成できませんでした。") + QLatin1Char('\r') + replacement.refused(),
               MB::OKOnly | MB::Critical, QStringLiteral("テンプレート作成エラー"));
        return AlbumCopyResult::Failed;
    }
    if (FileExists(sameNameAlbum) || FolderExists(replacement.plan().place)) {
        MsgBox(QStringLiteral("指定したフォルダに同じ名称のアルバム[") + templateName + QStringLiteral("] が既に存在します。")
                   + QLatin1Char('\r') + QStringLiteral("別のテンプレート名に変更してください。"),
               MB::OKOnly | MB::Exclamation, QStringLiteral("テンプレート作成中止"));
        return AlbumCopyResult::Declined;
    }

    // The window ends whatever the copy does (a throw too): a window left begun would hold its running work.
    const CopyOutcome outcome = [&] {
        if (window)
            window->begin(QStringLiteral("テンプレート作成"), QStringLiteral("テンプレート作成中･･･"));
        const auto ended = qScopeGuard([&] {
            if (window)
                window->end();
        });
        return MakeUserTemplateFiles(albumPath, templatePath, context, window, replacement);
    }();
    if (!outcome.ok) {
        MsgBox(CopyFailureText(QStringLiteral("テンプレートを作成できませんでした。"), outcome),
               MB::OKOnly | MB::Critical, QStringLiteral("テンプレート作成エラー"));
        return AlbumCopyResult::Failed;
    }
    MsgBox(QStringLiteral("テンプレート保存しました。"), MB::OKOnly | MB::Information, QStringLiteral("保存完了"));
    return AlbumCopyResult::TemplateMade;
}

#include "common/FileFunctions.h"

#include "common/AlbumFiles.h"
#include "common/Cp932Losses.h"
#include "common/Errors.h"
#include "common/FileBatches.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/OutsideFile.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPixelFormat>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>

#include <cerrno>
#include <cmath>
#include <limits>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kPhotoExts = {QStringLiteral("jpg"), QStringLiteral("jpeg")};
const QStringList kDraftExts = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
                                QStringLiteral("tiff")};
const QStringList kRasterExts = {
    QStringLiteral("cmp"), QStringLiteral("jpg"), QStringLiteral("cal"), QStringLiteral("png"), QStringLiteral("fax"),
    QStringLiteral("eps"), QStringLiteral("tif"), QStringLiteral("fpx"), QStringLiteral("img"), QStringLiteral("ica"),
    QStringLiteral("pct"), QStringLiteral("mac"), QStringLiteral("awd"), QStringLiteral("msp"), QStringLiteral("bmp"),
    QStringLiteral("pcx"), QStringLiteral("psd"), QStringLiteral("ras"), QStringLiteral("tga"), QStringLiteral("fxs"),
    QStringLiteral("wmf"), QStringLiteral("emf"), QStringLiteral("wpg"), QStringLiteral("ico"), QStringLiteral("cur")};
const QStringList kVectorExts = {QStringLiteral("dwg"), QStringLiteral("dxf"), QStringLiteral("dwf"),
                                 QStringLiteral("pct"), QStringLiteral("plt"), QStringLiteral("drw"),
                                 QStringLiteral("dgn"), QStringLiteral("wmf"), QStringLiteral("emf"),
                                 QStringLiteral("cgm")};

bool hasExt(const QStringList& list, const QString& extension)
{
    return !extension.isEmpty() && list.contains(extension, Qt::CaseInsensitive);
}

// The path with "/" in place of "\".
QString withSlashes(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Reads `in` into `out`; false on a read or write error, `readError` telling a read's.
bool copyStream(QFile& in, QFileDevice& out, int* readError)
{
    return CopyFileData(in, out, readError);
}

} // namespace

bool CopyFileData(QFile& in, QFileDevice& out, int* readError)
{
    if (readError)
        *readError = 0;
    const auto sourceFailed = [readError](int error) {
        if (readError)
            *readError = error != 0 ? error : EIO;
        return false;
    };
    // The kernel copies between the two files without the data passing through this process (and shares the
    // blocks where the file system can). Nothing is forced to the disk.
    if (in.handle() >= 0 && out.handle() >= 0 && out.flush()) {
        loff_t from = in.pos();
        qint64 copied = 0;
        while (true) {
            const ssize_t n = ::copy_file_range(in.handle(), &from, out.handle(), nullptr, 1 << 30, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0) {
                in.seek(from);
                out.seek(out.pos() + copied);
                return true;
            }
            if (errno == EINTR)
                continue;
            // Not between these two files (another kind of file system, an old kernel): the plain way below.
            if (copied > 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP
                               && errno != EBADF && errno != EPERM)) {
                // The kernel's copy does not tell which side failed: the source is read once more where it stopped.
                const int error = errno;
                char byte = 0;
                if (::pread(in.handle(), &byte, 1, from) < 0)
                    return sourceFailed(errno);
                errno = error;
                return false;
            }
            break;
        }
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        errno = 0;
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return sourceFailed(errno);
        if (n == 0)
            return true;
        if (out.write(buffer.constData(), n) != n)
            return false;
    }
}

namespace {

// Copies the tree of `source` into `target`, each file as `durability` says and opened as an album's file is.
bool copyTree(const QString& source, const QString& target, CopyDurability durability, CopySourceRefusal* refused)
{
    const QDir dir(source);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString to = target + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            if (e.isSymLink())
                continue; // a link to a folder could lead back into the tree
            if (!QDir().mkpath(to)) {
                if (refused)
                    *refused = {to, platform::writeFailureText(to, errno)};
                return false;
            }
            if (!copyTree(e.filePath(), to, durability, refused))
                return false;
            continue;
        }
        int error = 0;
        if (!CopyAlbumFileSilent(e.filePath(), to, durability, refused, &error)) {
            // A copy the target's medium refused names the file it was copying and why.
            if (refused && refused->file.isEmpty() && error != 0)
                *refused = {e.filePath(), platform::writeFailureText(to, error)};
            return false;
        }
    }
    return true;
}

// The extensions named in a filter text: its runs of letters and digits, in lower case.
QSet<QString> filterExtensions(const QString& filter)
{
    static const QRegularExpression notWord(QStringLiteral("[^a-z0-9]+"));
    const QStringList words = filter.toLower().split(notWord, Qt::SkipEmptyParts);
    return QSet<QString>(words.begin(), words.end());
}

QStringList listFolder(const QString& path, const QString& name, const std::function<bool(const QString&)>& takes,
                       QStringList* leftOut)
{
    const QDir dir(path);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, order);
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, order);
    const QString prefix = name + QLatin1Char('\\');
    QStringList out;
    if (files.isEmpty() && folders.isEmpty())
        out << prefix;
    for (const QFileInfo& f : files) {
        const bool taken = takes(f.filePath());
        out << (taken ? prefix + f.fileName() : prefix);
        if (!taken && leftOut)
            *leftOut << f.filePath();
    }
    for (const QFileInfo& d : folders)
        for (const QString& entry : listFolder(d.filePath(), d.fileName(), takes, leftOut))
            out << prefix + entry;
    return out;
}

bool setOneFileTime(const QString& path, const QDateTime& localTime, QFileDevice::FileTime which)
{
    if (path.isEmpty() || !localTime.isValid())
        return false;
    // The file itself, never one a link leads to.
    const int fd = platform::openForWriting(NativePath(path), O_WRONLY);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const QTime t = localTime.time();
    const QDateTime whole(localTime.date(), QTime(t.hour(), t.minute(), t.second()), Qt::LocalTime);
    return f.setFileTime(whole, which);
}

// "desc (*.a *.A)" from one description and its Windows pattern list.
QString qtFilterEntry(QString description, const QString& pattern)
{
    QStringList patterns;
    for (QString p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
        if (!patterns.contains(p))
            patterns << p;
        const QString upper = p.toUpper();
        if (upper != p && !patterns.contains(upper))
            patterns << upper; // camera files are often named in capitals
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    // A description that already names its patterns ("jpgファイル(*.jpg)") shows them once.
    static const QRegularExpression named(QStringLiteral("^(.*?)\\s*\\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = named.match(description);
    if (m.hasMatch() && m.captured(2).trimmed() == pattern.trimmed() && !m.captured(1).isEmpty())
        description = m.captured(1);
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString qtNameFilters(const QString& filter)
{
    QString f = filter.isEmpty() ? MakeFilterString({QStringLiteral("すべてのファイル")}) : filter;
    f.replace(QLatin1Char('|'), QChar(0));
    QStringList parts = f.split(QChar(0));
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        out << qtFilterEntry(parts.at(i), i + 1 < parts.size() ? parts.at(i + 1) : QStringLiteral("*.*"));
    return out.join(QStringLiteral(";;"));
}

qint16 formatCode(const QByteArray& name)
{
    if (name == "jpeg" || name == "jpg")
        return ImageFormat::Jpeg;
    if (name == "png")
        return ImageFormat::Png;
    if (name == "bmp")
        return ImageFormat::Bmp;
    if (name == "tiff" || name == "tif")
        return ImageFormat::Tiff;
    if (name == "gif")
        return ImageFormat::Gif;
    return name.isEmpty() ? ImageFormat::Unknown : ImageFormat::Other;
}

// Colour bits per pixel of a pixel format: all bits with an alpha channel, the colour channels' bits without one
// (RGB32 is 24), the stored bits for grey and indexed formats.
int colourBits(QImage::Format format)
{
    const QPixelFormat pf = QImage::toPixelFormat(format);
    if (pf.alphaUsage() == QPixelFormat::UsesAlpha || pf.colorModel() == QPixelFormat::Alpha)
        return pf.bitsPerPixel();
    if (pf.colorModel() == QPixelFormat::RGB || pf.colorModel() == QPixelFormat::BGR)
        return pf.redSize() + pf.greenSize() + pf.blueSize();
    return pf.bitsPerPixel();
}

qint32 clamp32(qint64 v)
{
    return qint32(qMin<qint64>(v, std::numeric_limits<qint32>::max()));
}

} // namespace

namespace {

// The listings NativePath made during the operation of the innermost NativePathCache of this thread: the names of
// each folder listed, by their lower-case form.
struct NativePathListings {
    QHash<QString, QHash<QString, QString>> folders;
};
thread_local NativePathListings* activeListings = nullptr;

// The name in the folder `dirPath` that is `part` without regard to case; "" when there is none. Lists the folder
// once per operation when a cache is active, at every call otherwise.
QString findIgnoringCase(const QString& dirPath, const QString& part)
{
    const auto list = [&dirPath] {
        return QDir(dirPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    if (!activeListings) {
        for (const QString& n : list()) {
            if (n.compare(part, Qt::CaseInsensitive) == 0)
                return n;
        }
        return QString();
    }
    auto it = activeListings->folders.find(dirPath);
    if (it == activeListings->folders.end()) {
        QHash<QString, QString> byLower;
        for (const QString& n : list())
            byLower.insert(n.toLower(), n); // of names that differ in case only, one is as good as another
        it = activeListings->folders.insert(dirPath, byLower);
    }
    return it->value(part.toLower());
}

} // namespace

NativePathCache::NativePathCache()
{
    if (!activeListings) {
        activeListings = new NativePathListings;
        m_owner = true;
    }
}

NativePathCache::~NativePathCache()
{
    if (m_owner) {
        delete activeListings;
        activeListings = nullptr;
    }
}

QString NativePath(const QString& path)
{
    const QString p = withSlashes(path);
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;
    const bool absolute = p.startsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString out = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        const QString dirPath = out.isEmpty() ? QStringLiteral(".") : out;
        const QString joined = (out.isEmpty() || out.endsWith(QLatin1Char('/')) ? out : out + QLatin1Char('/')) + part;
        QString found;
        // The exact name first; the folder is listed only when it misses.
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(joined)) {
            found = joined;
        } else {
            const QString n = findIgnoringCase(dirPath, part);
            if (!n.isEmpty())
                found = joined.left(joined.size() - part.size()) + n;
        }
        if (found.isEmpty())
            return p;
        out = found;
    }
    if (p.endsWith(QLatin1Char('/')) && !out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

bool IsBareFileName(const QString& name)
{
    // One pass over the name (every photo's name is looked at at each open).
    char16_t previous = 0;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // A control character (a line break, a NUL, DEL) would make a row and a file whose name holds it; a separator
        // or ".." would lead elsewhere.
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':' || (u == u'.' && previous == u'.'))
            return false;
        previous = u;
    }
    return true;
}

QString FileInFolder(const QString& folder, const QString& name)
{
    if (name.isEmpty() || !IsBareFileName(name) || name.contains(QChar(0)))
        return QString();
    return folder + name;
}

bool FileExists(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    return QFileInfo(NativePath(path)).isFile();
}

bool FolderExists(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    return QFileInfo(NativePath(path)).isDir();
}

void DeleteFileForce(const QString& path, const std::function<bool(const QString& fileName)>& namedByAnother)
{
    if (path.isEmpty())
        return;
    // A file of an album held open is removed beneath the album's files handle, whatever its case: a folder on its
    // way exchanged for a link since the open leads to nothing outside, and nothing is looked at by its path.
    if (AlbumFiles::heldFor(path)) {
        RemoveAlbumFile(path, nullptr, namedByAnother);
        return;
    }
    const QString p = NativePath(path);
    const QFileInfo info(p);
    if (!info.isFile())
        return;
    // A link is removed itself: the file it leads to is neither made writable nor touched.
    if (!info.isSymLink())
        QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::remove(p);
}

namespace {

bool removeEntryAt(int parent, const QByteArray& name, const QByteArray& last = QByteArray());

// Removes everything in the open folder `folder`, never following a link, its entry `last` (when given) after all the
// others and only once they are all gone. A folder that refuses (no write permission for its owner) is made writable
// once and tried again.
bool emptyFolderAt(int folder, const QByteArray& last = QByteArray())
{
    QList<QByteArray> names;
    {
        const int listing = ::dup(folder);
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            if (listing >= 0)
                ::close(listing);
            return false;
        }
        while (const dirent* e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != ".." && name != last)
                names << name;
        }
        ::closedir(dir);
    }
    if (!last.isEmpty())
        names << last;
    bool all = true;
    bool madeWritable = false;
    for (const QByteArray& name : std::as_const(names)) {
        if (!all && !last.isEmpty() && name == last)
            break; // kept while anything else is left
        if (removeEntryAt(folder, name))
            continue;
        struct stat st{};
        if (!madeWritable && (errno == EACCES || errno == EPERM) && ::fstat(folder, &st) == 0
            && ::fchmod(folder, st.st_mode | S_IRWXU) == 0) {
            madeWritable = true;
            if (removeEntryAt(folder, name))
                continue;
        }
        all = false;
    }
    return all;
}

// Removes the entry `name` of the open folder `parent`: a file or a link by itself, a folder with everything in it
// (its own entry `last`, when given, last of all).
bool removeEntryAt(int parent, const QByteArray& name, const QByteArray& last)
{
    struct stat st{};
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
    const int folder = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        // Swapped for a link or a file meanwhile: that is removed by itself.
        if (errno == ELOOP || errno == ENOTDIR)
            return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
        if (errno != EACCES)
            return errno == ENOENT;
        // A folder without read permission for its owner is made readable: the folder itself, held by a handle that
        // does not follow a link, so that a link swapped in at its name meanwhile is neither followed nor changed.
        const int held = ::openat(parent, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0) {
            if (errno == ELOOP || errno == ENOTDIR)
                return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
            return errno == ENOENT;
        }
        struct stat now {};
        const bool readable = ::fstat(held, &now) == 0 && S_ISDIR(now.st_mode)
            && ::chmod(QFile::encodeName(platform::descriptorPath(held)).constData(), now.st_mode | S_IRWXU) == 0;
        ::close(held);
        if (!readable)
            return false;
        return removeEntryAt(parent, name, last);
    }
    const bool emptied = emptyFolderAt(folder, last);
    ::close(folder);
    return (::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) && emptied;
}

} // namespace

bool DeleteFolderIfExists(const QString& path, const QString& last)
{
    if (path.trimmed().isEmpty())
        return true;
    const QFileInfo info(QDir::cleanPath(QFileInfo(NativePath(path)).absoluteFilePath()));
    if (!info.isSymLink() && !info.isDir())
        return true;
    // The folder above is opened as it stands (a link above the folder is the user's way to it); the folder itself
    // and everything in it are never followed.
    const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool removed = removeEntryAt(parent, QFile::encodeName(info.fileName()), QFile::encodeName(last));
    ::close(parent);
    return removed;
}

namespace {

#ifdef Q_OS_LINUX
// `path` - a folder when `folder` says so, else a regular file - opened for a flush, never waiting (a FIFO, a device
// or anything else of another kind there is refused at once, without being opened): of an album held open, beneath the album's files handle
// (a link that stays inside the files folder followed, one out of it refused), whatever was put at the files folder's
// name since the open; any other by its name, never through a link at it (a trailing "/" would have it followed).
// -1 when it cannot be.
int openToFlush(const QString& path, bool folder)
{
    const QString clean = QDir::cleanPath(path);
    // What stands at the name is looked at first, without being opened (O_PATH): only a regular file or a folder is
    // opened then, so that a device put there is never opened at all.
    const std::shared_ptr<const AlbumFiles> files = AlbumFiles::heldFor(clean);
    if (!files)
        return platform::openUnfollowedLookedAt(QFile::encodeName(clean), O_RDONLY | O_NONBLOCK, folder);
    const int looked = files->openBeneath(files->nameOf(clean).value_or(QString()), O_PATH | O_CLOEXEC);
    if (looked < 0)
        return -1;
    const int fd = platform::openLookedAt(looked, O_RDONLY | O_NONBLOCK, folder);
    ::close(looked);
    return fd;
}
#endif

} // namespace

bool FlushFileSystem(const QString& folder)
{
#ifdef Q_OS_LINUX
    const int fd = openToFlush(folder, true);
    if (fd < 0) {
        platform::syncNotBegun(folder, errno);
        return false;
    }
    const bool ok = platform::syncFileSystem(fd, folder) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

namespace {

#ifdef Q_OS_LINUX
// Starts the writing of the open file `fd` to the disk, without waiting for it.
void startWritingOut(int fd)
{
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}
#endif

} // namespace

bool FlushFiles(const QStringList& paths)
{
#ifdef Q_OS_LINUX
    // In groups, so that a long batch does not hold too many files open at once.
    constexpr qsizetype kGroup = 256;
    QSet<QString> folders;
    for (qsizetype from = 0; from < paths.size(); from += kGroup) {
        QList<int> open;
        const auto closeAll = [&open] {
            for (int fd : std::as_const(open))
                ::close(fd);
            open.clear();
        };
        bool ok = true;
        for (qsizetype i = from; i < qMin(paths.size(), from + kGroup) && ok; ++i) {
            const int fd = openToFlush(paths.at(i), false);
            ok = fd >= 0;
            if (!ok) {
                platform::syncNotBegun(paths.at(i), errno);
                break;
            }
            open << fd;
            startWritingOut(fd); // the wait below decides
            folders.insert(QFileInfo(paths.at(i)).absolutePath());
        }
        for (int fd : std::as_const(open))
            ok = ok && platform::syncDescriptor(fd, QString(), true) == 0;
        closeAll();
        if (!ok)
            return false;
    }
    for (const QString& folder : std::as_const(folders)) {
        const int fd = openToFlush(folder, true);
        if (fd < 0) {
            platform::syncNotBegun(folder, errno);
            return false;
        }
        const bool ok = platform::syncDescriptor(fd, folder) == 0;
        ::close(fd);
        if (!ok)
            return false;
    }
    return true;
#else
    for (const QString& path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return false;
    }
    return true;
#endif
}

void StartWritingOut(const QFileDevice& file)
{
#ifdef Q_OS_LINUX
    if (file.handle() >= 0)
        startWritingOut(file.handle());
#else
    Q_UNUSED(file);
#endif
}

namespace {

// Gives the new file `out` the modification time of the open source `in`: to the nanosecond as the file system keeps
// it, without passing through the local time.
void keepModificationTime(const QFile& in, QFileDevice& out)
{
    struct stat st{};
    if (::fstat(in.handle(), &st) != 0)
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(out.handle(), times);
}

} // namespace

bool CopyFileSilent(QWidget* owner, const QString& source, const QString& target, CopyDurability durability, int* error,
                    int* readError)
{
    Q_UNUSED(owner);
    if (error)
        *error = 0;
    if (readError)
        *readError = 0;
    if (source.isEmpty() || target.isEmpty())
        return false;
    // Bulk output names its files itself: source and target are taken as given (looking for another letter case
    // would list the target's folder for every file).
    const bool bulk = durability == CopyDurability::Cached;
    // The source through the gate (never waiting, a regular file only); its descriptor is what is copied.
    int why = 0;
    const int fd = platform::openRegularFile(bulk ? withSlashes(source) : NativePath(source), false, nullptr, &why);
    if (fd < 0) {
        if (readError)
            *readError = why != 0 ? why : EIO;
        return false;
    }
    return CopyOpenFileSilent(fd, target, durability, error, readError);
}

bool CopyAlbumFileSilent(const QString& source, const QString& target, CopyDurability durability,
                         CopySourceRefusal* refused, int* error)
{
    if (error)
        *error = 0;
    PictureFile file(source);
    QString reason = file.reason();
    if (file.isOpen()) {
        int readError = 0;
        if (CopyOpenFileSilent(file.take(), target, durability, error, &readError))
            return true;
        reason = readError != 0 ? ReadFailureReason(readError) : QString();
    }
    if (refused && !reason.isEmpty())
        *refused = {file.path(), reason};
    return false;
}

bool CopyAlbumFileSilent(const AlbumFiles& files, const QString& name, const QString& target, CopyDurability durability,
                         CopySourceRefusal* refused, int* error)
{
    if (error)
        *error = 0;
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    int why = 0;
    unsigned mode = 0;
    const int fd = files.openRegularFile(name, &refusal, &why, nullptr, &mode);
    QString reason;
    if (fd >= 0) {
        int readError = 0;
        if (CopyOpenFileSilent(fd, target, durability, error, &readError))
            return true;
        reason = readError != 0 ? ReadFailureReason(readError) : QString();
    } else if (why == ELOOP) {
        reason = kLeadsOutOfAlbumText;
    } else if (refusal == platform::OutsideFileRefusal::NotRegular) {
        reason = platform::outsideFileRefusalText(refusal) + KindOfModeNoted(mode);
    } else {
        reason = ReadFailureReason(why);
    }
    if (refused && !reason.isEmpty())
        *refused = {files.pathOf(name), reason};
    return false;
}

namespace {

// Why the opening of `path` for a copy failed (`refusal`, the error number `why`), in the copy's words.
QString unlinkedOpenRefusal(const QString& path, platform::OutsideFileRefusal refusal, int why)
{
    if (refusal == platform::OutsideFileRefusal::Link)
        return QStringLiteral("シンボリックリンクのため、コピーしません。");
    if (refusal == platform::OutsideFileRefusal::NotRegular) {
        struct stat st {};
        return platform::outsideFileRefusalText(refusal)
            + (::lstat(QFile::encodeName(path).constData(), &st) == 0 ? KindOfModeNoted(unsigned(st.st_mode))
                                                                      : QString());
    }
    return ReadFailureReason(why != 0 ? why : EIO);
}

} // namespace

QString UnlinkedSourceRefusal(const QString& source)
{
    const QString path = NativePath(source);
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    int why = 0;
    const int fd = platform::openRegularFile(path, true, &refusal, &why);
    if (fd < 0)
        return unlinkedOpenRefusal(path, refusal, why);
    ::close(fd);
    return QString();
}

bool CopyUnlinkedFileSilent(const QString& source, const QString& target, CopyDurability durability,
                            CopySourceRefusal* refused, int* error)
{
    if (error)
        *error = 0;
    const QString path = NativePath(source);
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    int why = 0;
    const int fd = platform::openRegularFile(path, true, &refusal, &why);
    QString reason;
    if (fd >= 0) {
        int readError = 0;
        int writeError = 0;
        if (CopyOpenFileSilent(fd, target, durability, &writeError, &readError))
            return true;
        if (error)
            *error = writeError;
        reason = readError != 0 ? ReadFailureReason(readError)
            : writeError != 0   ? platform::writeFailureText(target, writeError)
                                : QString();
    } else {
        reason = unlinkedOpenRefusal(path, refusal, why);
    }
    if (refused && !reason.isEmpty())
        *refused = {path, reason};
    return false;
}

bool CopyOpenFileSilent(int sourceFd, const QString& target, CopyDurability durability, int* error, int* readError)
{
    if (error)
        *error = 0;
    if (readError)
        *readError = 0;
    int sourceError = 0;
    // The source's failure is told as a read (its error number in `readError`), never as the target's write.
    const auto sourceFailed = [&](int why) {
        if (error)
            *error = 0;
        if (readError)
            *readError = why != 0 ? why : EIO;
        return false;
    };
    QFile in;
    if (sourceFd < 0)
        return sourceFailed(EBADF);
    if (::lseek(sourceFd, 0, SEEK_SET) != 0 || !in.open(sourceFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int why = errno;
        ::close(sourceFd);
        return sourceFailed(why);
    }
    if (target.isEmpty())
        return false;
    if (durability == CopyDurability::Cached) {
        FileWriteFailure failure;
        const bool copied = ReplaceFileWith(
            withSlashes(target),
            [&](QFile& out) {
                if (!copyStream(in, out, &sourceError) || !out.flush())
                    return false;
                keepModificationTime(in, out);
                return true;
            },
            &failure);
        if (!copied && sourceError != 0)
            return sourceFailed(sourceError);
        if (!copied && error)
            *error = failure.error;
        return copied;
    }
    const QString to = NativePath(target);
    if (const std::shared_ptr<const AlbumFiles> files = AlbumFiles::heldFor(to)) {
        // Into an open album: beneath its files handle, on the medium before it takes its name.
        FileWriteFailure failure;
        const bool copied = files->writeWhole(
            *files->nameOf(to),
            [&](QFile& out) {
                if (!copyStream(in, out, &sourceError) || !out.flush())
                    return false;
                keepModificationTime(in, out);
                return true;
            },
            &failure, CopyDurability::Durable, true);
        if (!copied && sourceError != 0)
            return sourceFailed(sourceError);
        if (!copied && error)
            *error = failure.error;
        return copied;
    }
    platform::SaveFile out(to);
    errno = 0;
    if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
        if (error)
            *error = errno;
        return false;
    }
    const auto failed = [&] {
        if (error)
            *error = out.failure();
        return false;
    };
    if (!out.open(QIODevice::WriteOnly))
        return failed();
    if (!copyStream(in, out, &sourceError) || !out.flush()) {
        if (sourceError != 0)
            sourceFailed(sourceError);
        else
            failed();
        out.cancelWriting();
        return false;
    }
    // The time is given to the new file before it takes its place (never to a file opened by the name again).
    keepModificationTime(in, out);
    return out.commit() || failed();
}

namespace {

void noteFailure(FileWriteFailure* failure, const FileWriteFailure& why)
{
    if (failure)
        *failure = why;
}

// Runs `write` on the open file `out`; true when it and the closing succeeded. A failed file is removed.
bool writeAndClose(QFile& out, const std::function<bool(QFile&)>& write, FileWriteFailure* failure)
{
    bool ok = false;
    errno = 0;
    try {
        ok = write(out);
    } catch (...) {
        out.close();
        out.remove();
        throw;
    }
    int error = ok ? 0 : errno;
    out.close();
    if (ok && out.error() != QFileDevice::NoError)
        error = errno;
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok) {
        noteFailure(failure, FileWriteFailureOf(out, error));
        out.remove();
    }
    return ok;
}

bool writeBeside(const QFileInfo& info, const std::function<bool(QFile& newFile)>& write, FileWriteFailure* failure);

} // namespace

QString FileWriteFailure::reason(const QString& target) const
{
    return platform::writeFailureText(target, error, text);
}

AppError FileWriteError(const QString& path, int error)
{
    return AppError(75, // a path or file access error
                    error != 0 ? platform::writeFailureMessage(path, error) : QStringLiteral("パス名が無効です。"),
                    path);
}

FileWriteFailure FileWriteFailureOf(const QFileDevice& file, int error)
{
    FileWriteFailure why;
    // Qt tells a write that found no room as a resource error.
    why.error = error == 0 && file.error() == QFileDevice::ResourceError ? ENOSPC : error;
    if (why.error == 0 && file.error() != QFileDevice::NoError)
        why.text = file.errorString();
    return why;
}

QString TemporaryFileFailureOf(const QFileDevice& file, const QString& path, int error)
{
    const FileWriteFailure why = FileWriteFailureOf(file, error);
    return platform::temporaryFileFailureMessage(path, why.error, why.text);
}

bool ReplaceFileWith(const QString& target, const std::function<bool(QFile& newFile)>& write,
                     FileWriteFailure* failure)
{
    if (target.isEmpty())
        return false;
    // A file of an open album is written beneath its files handle, never by its path.
    if (const std::shared_ptr<const AlbumFiles> files = AlbumFiles::heldFor(target))
        return files->writeWhole(*files->nameOf(target), write, failure, CopyDurability::Cached, true);
    if (platform::isLinkPath(target)) {
        noteFailure(failure, {ELOOP, QString()});
        return false;
    }
    const QFileInfo info(target);
    // A target that does not exist yet is written where it belongs (and removed again when the writing fails);
    // the folder is made only when the first try finds it missing.
    // (A new file is made exclusively: a link made meanwhile is not followed.)
    QFile direct(info.absoluteFilePath());
    errno = 0;
    if (direct.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return writeAndClose(direct, write, failure);
    if (!info.exists() && !platform::isLinkPath(target)) {
        errno = 0;
        if (!QDir().mkpath(info.absolutePath()) || !direct.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            noteFailure(failure, FileWriteFailureOf(direct, errno));
            return false;
        }
        return writeAndClose(direct, write, failure);
    }
    // An existing target is replaced by a new hidden file beside it, put in its place once complete.
    return writeBeside(info, write, failure);
}

bool WriteFileWhole(const QString& target, const std::function<bool(QFile& newFile)>& write, FileWriteFailure* failure)
{
    if (target.isEmpty())
        return false;
    if (const std::shared_ptr<const AlbumFiles> files = AlbumFiles::heldFor(target))
        return files->writeWhole(*files->nameOf(target), write, failure, CopyDurability::Cached);
    if (platform::isLinkPath(target)) {
        noteFailure(failure, {ELOOP, QString()});
        return false;
    }
    return writeBeside(QFileInfo(target), write, failure);
}

namespace {

bool writeBeside(const QFileInfo& info, const std::function<bool(QFile& newFile)>& write, FileWriteFailure* failure)
{
    int error = 0;
    QFile out(platform::newFileBeside(info.absoluteFilePath(), &error));
    if (out.fileName().isEmpty()) {
        noteFailure(failure, {error, QString()});
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly)) {
        noteFailure(failure, FileWriteFailureOf(out, errno));
        platform::discardFileBeside(out.fileName());
        return false;
    }
    if (!writeAndClose(out, write, failure)) {
        platform::discardFileBeside(out.fileName());
        return false;
    }
    // A program killed here leaves the complete file under its marked name, for the folder's holder to remove.
    ReachFaultPoint("file.whole");
    if (!platform::placeFile(out.fileName(), info.absoluteFilePath(), &error)) {
        noteFailure(failure, {error, QString()});
        return false;
    }
    return true;
}

} // namespace

bool ShellCopyHere(const QString& sourceFolder, const QString& targetFolder)
{
    return ShellCopyHere(sourceFolder, targetFolder, CopyDurability::Durable);
}

bool ShellCopyHere(const QString& sourceFolder, const QString& targetFolder, CopyDurability durability,
                   CopySourceRefusal* refused)
{
    const QString source = NativePath(sourceFolder);
    if (sourceFolder.isEmpty() || targetFolder.isEmpty() || !QFileInfo(source).isDir())
        return false;
    const QString target = NativePath(targetFolder);
    if (!QDir().mkpath(target))
        return false;
    // The files are copied without waiting for each; a durable copy then waits once for all of them.
    if (!copyTree(source, target, CopyDurability::Cached, refused))
        return false;
    return durability == CopyDurability::Cached || FlushFileSystem(target);
}

QStringList ListFolderFiles(const QString& folder, const QString& filter)
{
    const QSet<QString> extensions = filterExtensions(filter);
    return ListFolderFiles(
        folder,
        [&extensions](const QString& file) {
            const QString fileName = QFileInfo(file).fileName();
            const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
            const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
            return !ext.isEmpty() && extensions.contains(ext);
        },
        nullptr);
}

QStringList ListFolderFiles(const QString& folder, const std::function<bool(const QString& file)>& takes,
                            QStringList* leftOut)
{
    QStringList out{QString()};
    const QString path = NativePath(folder);
    if (folder.isEmpty() || !QFileInfo(path).isDir())
        return out;
    const QString name = GetFileName(RemoveBackslash(path));
    out << listFolder(path, name, takes, leftOut);
    return out;
}

int CheckAlbumFolder(const QString& albumPath)
{
    const QString native = NativePath(albumPath);
    const qsizetype sep = native.lastIndexOf(QLatin1Char('/'));
    const QString folder = sep < 0 ? QString() : (sep == 0 ? QStringLiteral("/") : native.left(sep));
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        MsgBox(QStringLiteral("パスが見つかりません。"), MB::Exclamation, QStringLiteral("CheckAlbumFolder"));
        return AlbumFolderCheck::Error;
    }
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return AlbumFolderCheck::DriveNotReady;
    const bool isRoot = QDir(folder).canonicalPath() == QDir(storage.rootPath()).canonicalPath();
    if (storage.isReadOnly())
        return AlbumFolderCheck::ReadOnlyDrive;
    if (!info.isWritable())
        return isRoot ? AlbumFolderCheck::ReadOnlyDrive : AlbumFolderCheck::ReadOnlyFolder;
    if (storage.bytesAvailable() == 0)
        return AlbumFolderCheck::NoFreeSpace;
    return AlbumFolderCheck::Writable;
}

QString GetMyDocumentsPath(QWidget* owner)
{
    Q_UNUSED(owner);
    return platform::documentsFolder();
}

bool SetFileCreateTime(const QString& path, const QDateTime& localTime)
{
    return setOneFileTime(path, localTime, QFileDevice::FileBirthTime);
}

bool SetFileWriteTime(const QString& path, const QDateTime& localTime)
{
    return setOneFileTime(path, localTime, QFileDevice::FileModificationTime);
}

bool SetFileAccessTime(const QString& path, const QDateTime& localTime)
{
    return setOneFileTime(path, localTime, QFileDevice::FileAccessTime);
}

qint64 GetFileSizeByUnit(const QString& path, int unit)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(NativePath(path));
    if (!info.isFile())
        return 0;
    const double bytes = double(info.size());
    switch (unit) {
    case 1: return info.size();
    case 2: return qint64(std::nearbyint(bytes / 1024.0));
    case 3: return qint64(std::nearbyint(bytes / 1024.0 / 1024.0));
    default: return 0;
    }
}

int FindInSecondLine(const QString& path, const QString& text)
{
    const QStringList lines = platform::readLinesCp932(NativePath(path));
    return lines.size() >= 2 && lines.at(1).contains(text) ? 2 : 1;
}

QString ShowOpenDialog(const QString& initialFolder, const QString& title, const QString& filter, int mode,
                       int* filterIndex)
{
    FileDialogRequest request;
    request.title = title;
    request.initialFolder = platform::startFolder(NativePath(initialFolder));
    request.filter = qtNameFilters(filter);
    request.multiple = mode == 1;
    int chosen = 0;
    const QStringList files = messageSeam().openFiles(request, &chosen);
    if (filterIndex)
        *filterIndex = chosen + 1;
    if (files.isEmpty())
        return QString();
    QString folder = QFileInfo(files.first()).absolutePath();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QStringList fields{folder};
    for (const QString& f : files)
        fields << QFileInfo(f).fileName();
    return fields.join(QLatin1Char('\t'));
}

QString MakeFilterString(const QStringList& items)
{
    if (items.isEmpty())
        return QString();
    const QChar nul(0);
    QString out;
    for (const QString& item : items)
        out += item + nul;
    if (items.size() % 2 == 1)
        out += QStringLiteral("*.*") + nul;
    out += nul;
    return out;
}

QString DialogNameFilters(const QString& filter)
{
    return qtNameFilters(filter);
}

namespace {

QString patternsOf(const QStringList& types)
{
    QStringList patterns;
    for (const QString& type : types)
        patterns << QStringLiteral("*.") + type;
    return patterns.join(QLatin1Char(';'));
}

} // namespace

QStringList PictureFilterItems(bool generalAlbum)
{
    const QString patterns = patternsOf(generalAlbum ? kRasterExts : kPhotoExts);
    const QString description = generalAlbum ? QStringLiteral("イメージファイル(") : QStringLiteral("jpgファイル(");
    return {description + patterns + QLatin1Char(')'), patterns};
}

QStringList DrawingFilterItems()
{
    return {QStringLiteral("参考図(JPEG,TIFF)"), patternsOf(kDraftExts)};
}

bool IsPhotoExt(const QString& extension)
{
    return hasExt(kPhotoExts, extension);
}

bool IsDraftExt(const QString& extension)
{
    return hasExt(kDraftExts, extension);
}

bool IsImageExt(const QString& extension)
{
    return hasExt(kRasterExts, extension);
}

bool IsImageOrVectorExt(const QString& extension)
{
    return hasExt(kRasterExts, extension) || hasExt(kVectorExts, extension);
}

QString GetAllImageFilter()
{
    QString patterns;
    for (const QString& ext : kRasterExts)
        patterns += (patterns.isEmpty() ? QStringLiteral(".") : QStringLiteral(";*.")) + ext;
    return QStringLiteral("すべてのイメージファイル|") + patterns + QLatin1Char('|');
}

ImageFileInfo ReadImageFileInfo(const QString& path, ImageFileOf of)
{
    ImageFileInfo info;
    if (path.isEmpty())
        return info;
    // Its header through the one picture reader, nothing decoded.
    PictureReader reader = PictureReader::of(NativePath(path), of);
    const PictureHeader header = reader.header();
    if (!header.ok)
        return info;
    info.ok = true;
    info.width = header.stored.width();
    info.height = header.stored.height();
    info.formatName = header.format;
    info.format = formatCode(info.formatName);
    info.bitsPerPixel = qint16(header.pixelFormat == QImage::Format_Invalid ? 0 : colourBits(header.pixelFormat));
    info.sizeOnDisk = clamp32(reader.fileSize()); // of the file opened, never of what stands at the name meanwhile
    const qint64 rowBytes = (qint64(info.width) * info.bitsPerPixel + 31) / 32 * 4;
    info.sizeInMemory = clamp32(rowBytes * info.height);
    return info;
}

int CompareShotDate(const QString& path, QString& shotDateText, QString& fileDateText, ImageFileOf of)
{
    shotDateText.clear();
    fileDateText.clear();
    if (path.isEmpty())
        return 3;
    const QString native = NativePath(path);
    // Both times of the one file opened through the gate (a photo of an album beneath its files handle): its time
    // from the open descriptor, never from what a link or a folder exchanged meanwhile leads to.
    QFile file;
    if (!OpenImageFile(native, file, nullptr, of))
        return 3;
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return 3;
    const QDateTime fileTime =
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    fileDateText = GeneralDateText(fileTime);
    static const QStringList exifTypes = {QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("tif"),
                                          QStringLiteral("tiff")};
    if (!exifTypes.contains(GetLowerExtension(QFileInfo(native).fileName())))
        return 3;
    const QDateTime shot = ReadExifShootingTime(file.handle(), native);
    if (!shot.isValid())
        return 3;
    shotDateText = GeneralDateText(shot);
    // Both are local times; compare them to the second.
    const QDateTime fileWhole(fileTime.date(), QTime(fileTime.time().hour(), fileTime.time().minute(),
                                                     fileTime.time().second()));
    const qint64 diff = shot.secsTo(fileWhole);
    return (diff >= -10 && diff <= 10) ? 1 : 2;
}

bool UpMasterRow(const QString& folder, const QString& entry, bool mode)
{
    const QString path = NativePath(AddBackslash(folder) + QStringLiteral("MasterRow.ini"));
    if (!QFileInfo(path).isFile())
        return true;
    // The list as it stands, read and written holding its lock (platform/UserFile.h): another program of the user
    // adds and deletes masters too.
    std::optional<QStringList> out;
    QString why;
    const bool written = platform::ChangeUserFile(
        path,
        [&](const std::optional<QByteArray>& current) {
            if (!current)
                return platform::UserFileResult::keep(); // gone meanwhile: the folder lists the masters
            out = mode ? QStringList{entry} : QStringList();
            for (const QString& line : platform::linesFromCp932(*current))
                if (line != entry)
                    *out << line;
            return platform::UserFileResult::write(platform::toCp932(platform::joinCrLf(*out)));
        },
        &why);
    // A link at the list's name is refused as every write refuses one (ChangeUserFile never reads through it).
    if (!written && !out && !platform::isLinkPath(path)) {
        MsgBox(QStringLiteral("ファイルを読み込めません。 75 (UpMasterRow)\r\n") + why);
        return false;
    }
    if (!written) {
        MsgBox(QStringLiteral("ファイルに書き込めません。 75 (UpMasterRow)\r\n") + QDir::toNativeSeparators(path)
               + QStringLiteral("\r\n") + why);
        return false;
    }
    Cp932Losses losses;
    for (const QString& line : out ? std::as_const(*out) : QStringList())
        losses.note(line, line);
    if (!losses.isEmpty())
        MsgBox(losses.text(path), MB::OKOnly | MB::Exclamation, QStringLiteral("UpMasterRow"));
    return true;
}

bool ForEachFolderEntry(const QString& folder, const std::function<void(const FolderEntry&)>& visit)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return false;
    const int fd = ::dirfd(listing);
    FolderEntry entry;
    while (const dirent* e = ::readdir(listing)) {
        const char* raw = e->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
            continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st{};
            if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
        }
        entry.kind = type == DT_REG ? FolderEntry::Kind::File
            : type == DT_DIR        ? FolderEntry::Kind::Folder
            : type == DT_LNK        ? FolderEntry::Kind::Link
                                    : FolderEntry::Kind::Other;
        // A name of ASCII alone (every photo, thumbnail and drawing the program names) is its own text in the
        // system's encoding of file names (UTF-8): taken as it is, without the decoder.
        const size_t length = std::strlen(raw);
        bool ascii = true;
        for (size_t i = 0; i < length && ascii; ++i)
            ascii = static_cast<unsigned char>(raw[i]) < 0x80;
        entry.name = ascii ? QString::fromLatin1(raw, qsizetype(length)) : QFile::decodeName(raw);
        visit(entry);
    }
    ::closedir(listing);
    return true;
}

QList<FolderEntry> ListFolderEntries(const QString& folder)
{
    QList<FolderEntry> entries;
    ForEachFolderEntry(folder, [&entries](const FolderEntry& e) { entries.append(e); });
    return entries;
}

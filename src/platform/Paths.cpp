/*
 * Resolves the program's folders from overrides, the environment, the executable's place and Qt's
 * standard locations, each handed back without a trailing separator. The program folder is chosen
 * afresh on every call, and startFolder consults it to keep dialogs out of it. The private
 * temporary folder is made and checked with POSIX calls.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#ifndef PICTORUM_INSTALLED_DATA_DIR
#define PICTORUM_INSTALLED_DATA_DIR "/usr/local/share/pictorum"
#endif

namespace platform {

namespace {
QString& programFolderOverride()
{
    static QString s;
    return s;
}

QString withoutTrailingSeparator(QString p)
{
    // At least one character is kept, so "/" stays "/", while "C:/data//" becomes "C:/data"; both
    // separator kinds are stripped.
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    return p;
}
} // namespace

QString programFolder()
{
    // Precedence: the override from setProgramFolder (stripped there already),
    // PICTORUM_PROGRAM_DIR, the executable's folder when it holds an Env entry, the installed data
    // folder when it exists, else the executable's folder.
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    const QString env = qEnvironmentVariable("PICTORUM_PROGRAM_DIR");
    if (!env.isEmpty())
        return withoutTrailingSeparator(env);
    // Without an application object the executable is found through /proc/self/exe instead.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(executablePath()).absolutePath();
    if (QFileInfo::exists(exeDir + QStringLiteral("/Env")))
        return exeDir;
    const QString installed = QStringLiteral(PICTORUM_INSTALLED_DATA_DIR);
    if (QFileInfo::exists(installed))
        return withoutTrailingSeparator(installed);
    return exeDir;
}

void setProgramFolder(const QString& folder)
{
    programFolderOverride() = withoutTrailingSeparator(folder);
}

QString userDataLocation()
{
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString userLogLocation()
{
    return userDataLocation();
}

QString documentsFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (d.isEmpty())
        d = QDir::homePath();
    return withoutTrailingSeparator(d);
}

QString tempFolderFromEnvironment(const QString& fallback)
{
    // Trimming makes a TEMP of blanks count as unset, so TMP is tried next.
    QString t = qEnvironmentVariable("TEMP").trimmed();
    if (t.isEmpty())
        t = qEnvironmentVariable("TMP").trimmed();
    if (t.isEmpty())
        t = fallback;
    return t;
}

namespace {

// A folder of this user alone: made with mode 0700 when missing; an existing one must be a real folder (no link)
// owned by the user with no rights for others.
bool ownPrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted here; whether the existing entry qualifies is settled by the checks
    // below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails S_ISDIR; the mask 077 covers the
    // group and other rights, which must all be clear.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 077) == 0;
}

} // namespace

QString privateTempFolder()
{
    // For user id 1000 the folder's name ends in -1000, so each user gets a folder of their own.
    const QString name = QStringLiteral("/pictorum-") + QString::number(::getuid());
    const QString inTemp = withoutTrailingSeparator(QDir::tempPath()) + name;
    if (ownPrivateFolder(inTemp))
        return inTemp;
    const QString cache =
        withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    // mkdir makes one level only, so the cache location is made first; with neither place usable
    // the result is empty.
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString inCache = cache + name;
    return ownPrivateFolder(inCache) ? inCache : QString();
}

QString tempFolder()
{
    const QString fromEnvironment = tempFolderFromEnvironment(QString());
    return fromEnvironment.isEmpty() ? privateTempFolder() : fromEnvironment;
}

QString startFolder(const QString& remembered)
{
    const QString folder = withoutTrailingSeparator(QDir::fromNativeSeparators(remembered.trimmed()));
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        const QString program = QFileInfo(programFolder()).canonicalFilePath();
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // The separator after the program folder keeps a sibling such as /opt/app2 from counting
        // as inside /opt/app; a program folder that cannot be resolved matches nothing.
        const bool inProgram =
            !program.isEmpty() && (canonical == program || canonical.startsWith(program + QLatin1Char('/')));
        if (!inProgram)
            return QFileInfo(folder).absoluteFilePath();
    }
    const QString documents = documentsFolder();
    if (QFileInfo(documents).isDir())
        return documents;
    return withoutTrailingSeparator(QDir::homePath());
}

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace platform

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    return p;
}
} // namespace

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    const QString env = qEnvironmentVariable("PICTORUM_PROGRAM_DIR");
    if (!env.isEmpty())
        return withoutTrailingSeparator(env);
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
    QString t = qEnvironmentVariable("TEMP").trimmed();
    if (t.isEmpty())
        t = qEnvironmentVariable("TMP").trimmed();
    if (t.isEmpty())
        t = fallback;
    return t;
}

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace platform

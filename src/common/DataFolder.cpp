#include "common/DataFolder.h"

#include "common/AppState.h"
#include "platform/Paths.h"

#include <QDir>

// Minimal form until the deployment list is read: the folder is made, nothing is copied into it yet.
QString GetQuillonFolderPath(const QString& defaultName)
{
    const QString name = Glob().DataFolderName.isEmpty() ? defaultName : Glob().DataFolderName;
    const QString folder = platform::userDataLocation() + QStringLiteral("/Quillon/") + name + QLatin1Char('/')
        + QString::number(PICTORUM_VERSION_MAJOR);
    if (QDir().mkpath(folder))
        return folder;
    return platform::programFolder();
}

bool SetQuillonFolder()
{
    return true;
}

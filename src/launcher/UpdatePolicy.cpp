/*
 * Builds the platform's update policy: on Windows setups are installed, each opened detached with
 * its parameter text as one argument; elsewhere none.
 */
#include "launcher/UpdatePolicy.h"

#ifdef Q_OS_WIN
#include <QProcess>
#endif

UpdatePolicy UpdatePolicy::platformDefault()
{
    UpdatePolicy policy;
#ifdef Q_OS_WIN
    policy.installsSetups = true;
    policy.openSetup = [](const QString& setupFile, const QString& parameters, const QString& workingFolder) {
        return QProcess::startDetached(setupFile, {parameters}, workingFolder);
    };
#endif
    return policy;
}

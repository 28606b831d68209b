#include "platform/OutsidePrograms.h"

#include "platform/Paths.h"

namespace platform {

QString outsideProgramPath(const QString& name)
{
#ifdef Q_OS_WIN
    return programFolder() + QLatin1Char('/') + name + QStringLiteral(".exe");
#else
    return programFolder() + QLatin1Char('/') + name;
#endif
}

bool outsideProgramsShipped()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

} // namespace platform

#include "common/StandardsCatalogue.h"

#include <QFileInfo>

bool LoadModeOrder(const QString& path)
{
    return QFileInfo(path).isFile();
}

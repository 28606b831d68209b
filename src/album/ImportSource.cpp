#include "album/ImportSource.h"

#include "common/FileFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ImportSource {

QString FileIn(const QString& folder, const QString& name)
{
    const QString path = FileInFolder(folder, name);
    if (path.isEmpty())
        return QString();
    const QString native = NativePath(path);
    const QFileInfo file(native);
    if (!file.exists())
        return native; // nothing to follow; the caller finds it missing
    const QString base = QFileInfo(NativePath(folder)).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    if (base.isEmpty() || real.isEmpty() || !real.startsWith(base + QLatin1Char('/')))
        return QString();
    return native;
}

bool IsSafeExtension(const QString& extension)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    return plain.match(extension).hasMatch();
}

QString ExtensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString extension = fileName.mid(dot + 1);
    return IsSafeExtension(extension) ? extension : QString();
}

} // namespace ImportSource

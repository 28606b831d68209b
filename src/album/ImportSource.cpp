/*
 * Checks file names and folders taken from outside data before they are followed. FileIn joins a
 * bare name to its folder and returns the path only when the folder is no link and an existing
 * file resolves inside it. LiesInside compares two paths after resolved canonicalizes the deepest
 * existing part of each and appends the rest.
 */
#include "album/ImportSource.h"

#include "common/FileFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ImportSource {

namespace {

// `path` with every existing part resolved: the canonical path of the deepest existing folder above it followed
// by the rest.
QString resolved(const QString& path)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList rest;
    // Climbs until an existing entry or a dangling link is met, stopping at a root whose parent is
    // itself; for /a/b/c with only /a existing, rest becomes [b, c].
    while (!info.exists() && !info.isSymLink()) {
        rest.prepend(info.fileName());
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    // A dangling link has no canonical path, so its absolute path stands.
    QString base = info.isSymLink() && !info.exists() ? info.absoluteFilePath() : info.canonicalFilePath();
    for (const QString& part : rest)
        base += QLatin1Char('/') + part;
    return base;
}

} // namespace

QString FileIn(const QString& folder, const QString& name)
{
    const QString path = FileInFolder(folder, name);
    if (path.isEmpty() || IsLinkedFolder(folder))
        return QString();
    const QString native = NativePath(path);
    if (!QFileInfo::exists(native))
        return native; // nothing to follow; the caller finds it missing
    return LiesInside(native, NativePath(folder)) ? native : QString();
}

bool IsLinkedFolder(const QString& folder)
{
    QString path = folder;
    // Strips trailing separators but keeps one character, so "dir//" is asked about as "dir" and
    // "/" stays "/".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return !path.isEmpty() && QFileInfo(NativePath(path)).isSymLink();
}

bool IsSafeExtension(const QString& extension)
{
    // Anchored to the whole text: "$" alone would also match before a final line break ("jpg\n").
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,5}")));
    return plain.match(extension).hasMatch();
}

QString ExtensionOf(const QString& fileName)
{
    // The last dot counts: "a.tar.gz" gives "gz".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString extension = fileName.mid(dot + 1);
    return IsSafeExtension(extension) ? extension : QString();
}

bool IsSafeFileName(const QString& name)
{
    return !FileInFolder(QString(), name).isEmpty() && !ExtensionOf(name).isEmpty();
}

bool LiesInside(const QString& path, const QString& folder)
{
    const QString inner = resolved(path);
    QString outer = resolved(folder);
    if (outer.endsWith(QLatin1Char('/')))
        outer.chop(1);
    // The added "/" keeps "/ab" from counting as inside "/a", and the length check keeps the
    // folder itself from counting as inside it.
    return inner.startsWith(outer + QLatin1Char('/')) && inner.size() > outer.size() + 1;
}

} // namespace ImportSource

#include "album/AlbumTrust.h"

#include "album/ImportSource.h"
#include "album/SqlEngine.h"
#include "common/DataFolder.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

bool IsNewerThanProgram(const QString& albumVersion)
{
    if (albumVersion.trimmed().isEmpty())
        return false;
    bool ok = false;
    const int order = CompareVersions(albumVersion.trimmed(), GetAppVersionText(), &ok);
    return ok && order > 0;
}

QString NewerAlbumText(const QString& albumFile, const QString& albumVersion)
{
    return QStringLiteral("アルバムファイル") + albumFile + QStringLiteral("はこのプログラム(バージョン")
        + GetAppVersionText() + QStringLiteral(")より新しいバージョン(") + albumVersion
        + QStringLiteral(")で作成されているため、開けません。");
}

QString UntrustedFilesFolderText(const QString& filesFolder)
{
    QString path = filesFolder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return QString();
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("アルバムのファイルフォルダ") + VisibleName(path)
            + QStringLiteral("がシンボリックリンクのため、開けません。");
    return QStringLiteral("アルバムのファイルフォルダ") + VisibleName(path)
        + QStringLiteral("がフォルダではないため、開けません。");
}

QString UntrustedAlbumText(const QString& albumFile, const QString& filesFolder, const QString& databasePath)
{
    // The files folder first: through a link there every file of the album would be another's (the user's own album
    // of the same name elsewhere, whose photos a save would delete and whose generations every open would add to).
    if (const QString folder = UntrustedFilesFolderText(filesFolder); !folder.isEmpty())
        return folder;
    // The settings file is ours only in a single-byte based encoding: a byte-order mark of UTF-16 or UTF-32, or a
    // NUL among the first bytes, is a file some other program wrote (and that a save would rewrite).
    QFile file(albumFile);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(8192);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || head.left(64).contains('\0'))
        return QStringLiteral("アルバムファイル") + albumFile
            + QStringLiteral("の文字コード(UTF-16)には対応していないため、開けません。");
    // The version of the root element's start tag, read without loading the whole file.
    static const QRegularExpression version(
        QStringLiteral("<OrvaneAlbum\\b[^>]*?\\sVersion\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = version.match(QString::fromUtf8(head));
    const QString albumVersion = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    if (IsNewerThanProgram(albumVersion))
        return NewerAlbumText(albumFile, albumVersion);
    // A database that is a link is followed only while it stays in the files folder.
    const QFileInfo database(databasePath);
    if (database.isSymLink()) {
        const QString target = database.canonicalFilePath();
        if (target.isEmpty() || !ImportSource::LiesInside(target, filesFolder))
            return DatabaseFileRefusalText(databasePath, ELOOP);
    }
    return UntrustedSideFileText(databasePath);
}

QString UntrustedSideFileText(const QString& databasePath)
{
    // A write of the album goes through these files: each is absent, or a regular file that is nothing but itself.
    for (const QString& side : SqlSideFiles(databasePath)) {
        struct stat st{};
        if (::lstat(QFile::encodeName(side).constData(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_nlink == 1))
            continue;
        return QStringLiteral("データベースの作業ファイル") + VisibleName(side)
            + QStringLiteral("がリンクか通常のファイルではないため、開けません。");
    }
    return QString();
}

namespace {

// The symbolic links in the folder `folder` and below it (never followed), as paths relative to `base`.
void collectLinks(const QString& folder, const QDir& base, QStringList& links)
{
    ForEachFolderEntry(folder, [&](const FolderEntry& e) {
        const QString path = folder + QLatin1Char('/') + e.name;
        if (e.kind == FolderEntry::Kind::Link)
            links << base.relativeFilePath(path);
        else if (e.kind == FolderEntry::Kind::Folder)
            collectLinks(path, base, links);
    });
}

} // namespace

QString UntrustedNewAlbumText(const QString& filesFolder, const QString& databasePath)
{
    const QFileInfo files(QDir::cleanPath(QFileInfo(filesFolder).absoluteFilePath()));
    const QDir base(files.absolutePath());
    QStringList links;
    if (files.isSymLink())
        links << files.fileName();
    else if (files.isDir())
        collectLinks(files.absoluteFilePath(), base, links);
    if (!links.isEmpty())
        return QStringLiteral(
                   "アルバムのファイルフォルダの次のものがシンボリックリンクのため、アルバムを作成できません。")
            + VisibleNamesWithRest(links, 20, QStringLiteral("\r\n"));
    return UntrustedSideFileText(databasePath);
}

/*
 * Builds the texts of the album session's questions, refusals and reports, and decides the names
 * and checks that concern an album's files without needing an open album. Each text function joins
 * fixed strings with CRLF line breaks and with paths shown in native form through VisibleName, and
 * long lists are cut through ListWithRest or VisibleNamesWithRest. The link checks look at the
 * sub-folders in kAlbumSubFolders with QFileInfo, and at the entries of "Draft" and "Board"
 * through ListFolderEntries. The name functions derive titles, extensions and files-folder names
 * from plain string operations.
 */
#include "album/AlbumSessionRules.h"

#include "album/PartialCopies.h"

#include "album/Photo.h"
#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "platform/OutsideFile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every message breaks its lines with CR LF, and MissingPhotosText tests for this exact ending
// before it appends the file list.
const QString kCrLf = QStringLiteral("\r\n");

// A photo without a property list gives empty text, so its missing-photo line still appears, with
// blank fields.
QString attributeText(const Photo& photo, const QString& key)
{
    const PropertyListPtr& list = photo.propertyList();
    return list ? list->TextOf(key) : QString();
}

} // namespace

// ---- Texts -----------------------------------------------------------------------------------------------------

QString CloseQuestionText(const QString& albumFileName)
{
    return QStringLiteral("現在編集中の[ ") + albumFileName + QStringLiteral(" ] を閉じてもいいですか？");
}

QString CloseUnsavedQuestionText(const QString& failure)
{
    return QStringLiteral("アルバムを保存できませんでした。") + kCrLf + failure + kCrLf + kCrLf
        + QStringLiteral("前回の保存の後の変更は、まだどこにも保存されていません。「いいえ」でアルバムは開いたままになり、"
                         "ファイルメニューの「名前を付けてｱﾙﾊﾞﾑを保存」で書き込める別の場所に保存できます。")
        + kCrLf + kCrLf + QStringLiteral("保存しないでアルバムを閉じますか？（変更は失われます）");
}

QString KeptInCopyNote(const QString& copyFile)
{
    return QStringLiteral("変更は名前を付けて保存したアルバムに保存されています。") + kCrLf
        + VisibleName(QDir::toNativeSeparators(copyFile));
}

QString BackupFailedText(const QString& file, const QString& reason)
{
    // With no file named, the bare text is returned without a trailing line break; the reason is
    // added after " : " only when it is not empty.
    if (file.isEmpty())
        return kBackupFailedText;
    return kBackupFailedText + kCrLf + VisibleName(QDir::toNativeSeparators(file))
        + (reason.isEmpty() ? QString() : QStringLiteral(" : ") + reason);
}

QString AlbumFileFilter(bool generalAlbum)
{
    return generalAlbum ? QStringLiteral("Orvane一般ｱﾙﾊﾞﾑ (*.qmb)") : QStringLiteral("Orvaneｱﾙﾊﾞﾑ (*.qma)");
}

bool IsAlbumFileOfKind(const QString& path, bool generalAlbum)
{
    // Only the suffix is compared, in any letter case, so "Site.QMB" counts as a general album.
    return path.endsWith(generalAlbum ? QStringLiteral(".qmb") : QStringLiteral(".qma"), Qt::CaseInsensitive);
}

QString AlbumKindRefusalText(bool generalAlbum)
{
    return QStringLiteral("アルバムの種類が異なるため、このファイルは開くことができません。\r\n開くことができるのは ")
        + AlbumFileFilter(generalAlbum) + QStringLiteral(" です。");
}

QString AlbumFolderCheckText(int check)
{
    switch (check) {
    case AlbumFolderCheck::ReadOnlyFolder: return QStringLiteral("指定フォルダが読み取り専用になっています");
    case AlbumFolderCheck::DriveNotReady: return QStringLiteral("指定ドライブの準備が出来ていません");
    case AlbumFolderCheck::ReadOnlyDrive: return QStringLiteral("指定ドライブが読み取り専用になっています");
    case AlbumFolderCheck::NoFreeSpace: return QStringLiteral("指定ドライブの空き容量がありません");
    // Any value other than the four named checks gives "", so the album-folder check has no
    // message for it.
    default: return QString();
    }
}

QString NewAlbumPlaceTakenText(const QString& filesFolder)
{
    const QFileInfo info(filesFolder);
    // exists() follows a link, so a link to nothing reports as absent; isSymLink keeps such a link
    // from passing as a free name.
    if (!info.exists() && !info.isSymLink())
        return QString();
    // Only a real folder with no entries, counting hidden and system ones, is accepted; a link to
    // an empty folder is refused.
    if (info.isDir() && !info.isSymLink()
        && QDir(filesFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return QString();
    return QStringLiteral("アルバムのファイルフォルダ ") + QDir::toNativeSeparators(filesFolder)
        + QStringLiteral(" が既にあるため、新しいアルバムを作成できません。別のアルバム名を設定してください。");
}

QString NewAlbumFailureText(const QString& description, int number)
{
    // The description is separated by a lone CR, not by kCrLf.
    return QStringLiteral("Command_FileNew:\r") + description + QStringLiteral(": ") + QString::number(number);
}

QString MissingPhotoLine(const Photo& photo)
{
    return QStringLiteral("　写真タイトル：") + attributeText(photo, QStringLiteral("写真タイトル")) + QStringLiteral("，")
        + QStringLiteral("　工種：") + attributeText(photo, QStringLiteral("工種")) + QStringLiteral("，")
        + QStringLiteral("　作業内容：") + attributeText(photo, QStringLiteral("作業内容")) + kCrLf;
}

QString MissingPhotosText(int count, const QStringList& lines, bool customerEdition, const QStringList& files)
{
    QString text;
    // Outside the customer edition the count and the lines are ignored, and a fixed two-line
    // notice is used instead.
    if (!customerEdition) {
        text = QStringLiteral("写真ファイルが存在しないデータがあります。") + kCrLf
            + QStringLiteral("納品データチェックを行ってください。");
    } else {
        text = QStringLiteral("写真ファイルが存在しないデータがあります（データ数：") + QString::number(count)
            + QStringLiteral("）") + kCrLf + QStringLiteral("写真ファイルを再登録してください") + kCrLf + kCrLf
            + lines.mid(0, 10).join(QString());
        // Only the first ten lines are shown: for example, a count of 12 shows ten lines followed
        // by the note that the rest are left out.
        if (count > 10)
            text += QStringLiteral("　　.....（11件以上は表示を省略しています）");
    }
    if (files.isEmpty())
        return text;
    // The customer text can end mid-line after that note, so a line break is added before the
    // blank line that separates the file list.
    if (!text.endsWith(kCrLf))
        text += kCrLf;
    // The larger of count and the number of files is passed as the total, so the rest is counted
    // against whichever is bigger: for example, 3 photos with 15 files gives a total of 15.
    return text + kCrLf + QStringLiteral("写真ファイル:")
        + ListWithRest(files, kMissingPhotoFilesShown, kCrLf, qMax<qsizetype>(count, files.size()));
}

QString MissingPhotoFileLine(const QString& photoFile, const QString& storedName)
{
    // An empty photoFile stands for a stored name that leads out of the photo folder, so the
    // stored name is shown instead.
    if (photoFile.isEmpty())
        return VisibleName(storedName) + QStringLiteral(" : 写真フォルダの外を指す名前のため、読みません。");
    const QString path = NativePath(photoFile);
    const QString shown = VisibleName(QDir::toNativeSeparators(path));
    // lstat is used instead of stat, so a link is classified as itself rather than as its target.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return shown + QStringLiteral(" : ファイルがありません。");
    if (S_ISLNK(st.st_mode))
        return shown + QStringLiteral(" : ") + platform::outsideFileRefusalText(platform::OutsideFileRefusal::Link);
    // A regular file that is there but was not found by the open is reported as unreadable.
    if (S_ISREG(st.st_mode))
        return shown + QStringLiteral(" : ")
            + platform::outsideFileRefusalText(platform::OutsideFileRefusal::Unreadable);
    return shown + QStringLiteral(" : ") + platform::outsideFileRefusalText(platform::OutsideFileRefusal::NotRegular)
        + KindOfModeNoted(unsigned(st.st_mode));
}

QString NotAFolderText(const QString& label, const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder; a failed stat (nothing there)
    // and a folder both give "".
    if (::stat(QFile::encodeName(NativePath(path)).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return QString();
    const unsigned mode = unsigned(st.st_mode);
    // A regular file gets a fixed "(file)" note; any other kind is named through KindOfModeNoted.
    return label + QDir::toNativeSeparators(NativePath(path)) + QStringLiteral("はフォルダではないため、アルバムを開けません。")
        + (S_ISREG(mode) ? QStringLiteral("(ファイル)") : KindOfModeNoted(mode));
}

QString UnmadeThumbnailsText(const QStringList& lines)
{
    // At most ten lines are listed, and the rest are counted.
    return QStringLiteral("次の写真ファイルからサムネイルを作成できません。") + ListWithRest(lines, 10, kCrLf);
}

// ---- Symbolic links in an album's files folder ---------------------------------------------------------------------

QStringList LinkedSubFolders(const QString& filesFolder)
{
    QStringList linked;
    const QDir files(NativePath(filesFolder));
    std::shared_ptr<const AlbumFiles> handle;
    // Each sub-folder is checked for being a link, not for existing: a missing sub-folder is left
    // out.
    for (const QString& sub : kAlbumSubFolders) {
        const QString path = NativePath(files.filePath(sub));
        if (!QFileInfo(path).isSymLink())
            continue;
        // The generations are written beneath the files folder's handle, which follows a link that stays inside it
        // to a folder (the backup's own look): such a "BackUp" is the album's.
        if (sub == QLatin1String("BackUp")) {
            // The files folder's handle is opened only once, and only when "BackUp" is a link.
            if (!handle)
                handle = AlbumFiles::ofFolder(NativePath(filesFolder));
            // A descriptor of 0 or more means the link resolves through the handle to a folder; it
            // is closed at once because only the test matters, and with no handle the value is -1.
            if (const int fd = handle ? handle->openFolder(sub) : -1; fd >= 0) {
                ::close(fd);
                continue;
            }
        }
        // Paths are relative to the files folder: for example, "Stamp".
        linked << files.relativeFilePath(path);
    }
    return linked;
}

AlbumLinks FindSymbolicLinks(const QString& filesFolder)
{
    AlbumLinks links;
    links.folders = LinkedSubFolders(filesFolder);
    const QDir files(NativePath(filesFolder));
    // The files of "Photo" and "Stamp" are looked at by the open's sweep (IntakeLeftovers.h).
    for (const QString& sub : {QStringLiteral("Draft"), QStringLiteral("Board")}) {
        const QString path = NativePath(files.filePath(sub));
        const QFileInfo info(path);
        // A linked "Draft" or "Board" is already among the folders, and a non-folder has no
        // entries, so both are skipped here.
        if (info.isSymLink() || !info.isDir())
            continue;
        // Only the entries directly inside the folder are listed, so a link appears as, for
        // example, "Draft/x.jpg".
        for (const FolderEntry& e : ListFolderEntries(path)) {
            if (e.kind == FolderEntry::Kind::Link)
                links.files << files.relativeFilePath(path + QLatin1Char('/') + e.name);
        }
    }
    return links;
}

QString LinkedFoldersText(const QStringList& folders)
{
    return QStringLiteral("アルバムのファイルフォルダの次のフォルダがシンボリックリンクのため、アルバムを開けません。")
        + VisibleNamesWithRest(folders, 20, kCrLf);
}

QString LinkedFilesText(const QStringList& files)
{
    return QStringLiteral("アルバムのファイルフォルダに次のシンボリックリンクがあります。リンク先には書き込みません。")
        + VisibleNamesWithRest(files, 20, kCrLf);
}

QString UnsettledReplacementText(const QString& albumFile, const QString& filesFolder, const QStringList& asides,
                                 bool unfinishedCopy)
{
    const QString folderName = VisibleName(QFileInfo(filesFolder).fileName());
    QString text =
        QStringLiteral("アルバムのファイルフォルダの置き換えが途中で止まっているため、アルバムを開けません。") + kCrLf
        + QStringLiteral("アルバムファイル: ") + VisibleName(QDir::toNativeSeparators(albumFile)) + kCrLf
        + QStringLiteral("ファイルフォルダ: ") + VisibleName(QDir::toNativeSeparators(filesFolder))
        + (unfinishedCopy ? QStringLiteral("（途中で止まったコピー）")
                          : QStringLiteral("（このアルバムのデータベースがありません）"));
    // With no folders set aside, the text ends by asking the user to look inside the folder, and
    // there is no return path to explain.
    if (asides.isEmpty())
        return text + kCrLf + QStringLiteral("フォルダの中を確かめてください。");
    QStringList shown;
    for (const QString& aside : asides)
        shown << QDir::toNativeSeparators(aside);
    // Up to 20 set-aside folders are shown in native form, followed by how renaming or deleting
    // the folder in place brings the set-aside one back.
    return text + kCrLf + QStringLiteral("置き換える前のフォルダ:") + VisibleNamesWithRest(shown, 20, kCrLf) + kCrLf
        + QStringLiteral("ファイルフォルダ ") + folderName + QStringLiteral(" はアルバムファイル ")
        + VisibleName(QFileInfo(albumFile).fileName())
        + QStringLiteral(" のものではありません。中を確かめてください。ファイルフォルダの名前を変えるか削除すると、"
                         "次に開くときに置き換える前のフォルダが ")
        + folderName + QStringLiteral(" に戻ります。");
}

QString FilesFolderSetAsideText(const QString& filesFolder, const QStringList& asides)
{
    return QStringLiteral("このアルバムの写真は次のフォルダにあります。フォルダ名を ")
        + VisibleName(QFileInfo(filesFolder).fileName()) + QStringLiteral(" に戻すと開けます。")
        + VisibleNamesWithRest(asides, 20, kCrLf);
}

QString KeptBesideText(const QString& albumFile, const QString& filesFolder, const QStringList& folders)
{
    QStringList shown;
    for (const QString& folder : folders)
        shown << QDir::toNativeSeparators(folder);
    return QStringLiteral("アルバムファイル ") + VisibleName(QFileInfo(albumFile).fileName())
        + QStringLiteral(" はファイルフォルダ ") + VisibleName(QDir::toNativeSeparators(filesFolder))
        + QStringLiteral(" で開きました。") + kCrLf
        + QStringLiteral("次のフォルダには置き換えの途中を示す印がありますが、このアルバムのファイルフォルダではない"
                         "ため、そのまま残しています。中を確かめてください。")
        + VisibleNamesWithRest(shown, 20, kCrLf);
}

// ---- Names -----------------------------------------------------------------------------------------------------

QString AlbumTitleFromPath(const QString& path)
{
    // Backslashes are turned into slashes first, so a Windows-style path loses its folder on any
    // platform.
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    for (const char* extension : {".qma", ".qmb", ".qmt"}) {
        // indexOf is case-sensitive and matches anywhere in the name, tried in the order .qma,
        // .qmb, .qmt: for example, "a.qmb.qma" gives "a.qmb".
        const qsizetype at = name.indexOf(QLatin1String(extension));
        if (at >= 0)
            return name.left(at);
    }
    return name;
}

QString WithAlbumExtension(const QString& path, const QString& extension)
{
    // The comparison ignores case, so "X.QMA" is kept as it is, with nothing appended.
    if (path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path + extension;
}

bool SaveAsTargetTaken(const QString& path, bool generalAlbum)
{
    // A file that already exists is not a taken target here; the answer is false.
    if (FileExists(path))
        return false;
    // What copies killed there left is undone first, as every copy into that folder does: the files folder a killed
    // save as put in place before its album file is the program's own, no user's album.
    RemoveDeadPartialCopies(QFileInfo(NativePath(path)).absolutePath());
    // The name without its last four characters (the extension with its dot) and the files folder's ending.
    const QString folder = path.left(path.size() - 4) + (generalAlbum ? QStringLiteral("I.Files") : QStringLiteral(".Files"));
    // A link in its place is no files folder of the album: the copy refuses it, naming the link.
    return FolderExists(folder) && !QFileInfo(NativePath(folder)).isSymLink();
}

QString UserTemplateName(const QString& albumFileName)
{
    // Every ".qma" is replaced, case-sensitively: "x.qma" gives "x.qmt", and a name without ".qma"
    // is returned unchanged.
    return QString(albumFileName).replace(QStringLiteral(".qma"), QStringLiteral(".qmt"));
}

QString AlbumNameForTemplate(const QString& templateFileName)
{
    // Everything from the first dot on is dropped: "site.v2.qmt" gives "site.qma".
    return templateFileName.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".qma");
}

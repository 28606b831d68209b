#include "album/AlbumFolderBackup.h"

#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/PartialCopies.h"
#include "album/SplitBackupWriter.h"
#include "common/Addition.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace {

const QString kStopTitle = QStringLiteral("バックアップ処理の中断");
const QString kCancelledText = QStringLiteral("バックアップ処理を中断しました。");

void showCancelled()
{
    MsgBox(kCancelledText, MB::OKOnly | MB::Exclamation, QStringLiteral("バックアップの中断"));
}

// `kept`: the line naming the folders of earlier backups kept beside the new ones.
void showDone(const QString& kept = QString())
{
    MsgBox(QStringLiteral("アルバムのバックアップが終了しました。") + kept, MB::OKOnly | MB::Information,
           QStringLiteral("バックアップ完了"));
}

void showStepFailure(const QString& text)
{
    MsgBox(text, MB::OKOnly | MB::Information, QStringLiteral("確認"));
}

// Asks whether a backup goes on over what an earlier backup left in the folder (its album, replaced whole with all its
// files folder holds); stopped when not, and told so.
bool goOnOverEarlierBackup()
{
    const MsgResult answer = MsgBox(QStringLiteral("指定したフォルダにアルバムが既に存在します。") + QLatin1Char('\r')
                                        + QStringLiteral("バックアップを継続しますか?"),
                                    MB::YesNo | MB::Question, QStringLiteral("バックアップ処理の継続"));
    if (answer == MsgResult::Yes)
        return true;
    MsgBox(QStringLiteral("処理を中断します。"), MB::OKOnly | MB::Information, kStopTitle);
    return false;
}

// The media of an earlier split backup in `target`: each "Media<n>" folder holding an album with its files folder,
// which the backup replaces.
QStringList earlierMedia(const QString& target)
{
    static const QRegularExpression medium(QStringLiteral("^Media[1-9][0-9]*$"));
    const QDir dir(target);
    QStringList media;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        if (medium.match(name).hasMatch() && HoldsAlbumWithItsFiles(dir.absoluteFilePath(name)))
            media << dir.absoluteFilePath(name);
    return media;
}

bool refuseWhenTooLarge(const QString& albumPath, const QString& target)
{
    if (GetAlbumSize(albumPath) < GetDriveFreeSpace(target))
        return false;
    MsgBox(QStringLiteral("アルバムサイズがコピー先の容量を超えています。") + QLatin1Char('\r')
               + QStringLiteral("処理を中断します。"),
           MB::OKOnly | MB::Information, kStopTitle);
    return true;
}

// The message of a failed step of the whole backup.
QString wholeFailureText(CopyStep step)
{
    QString detail;
    switch (step) {
    case CopyStep::PhotoFiles: detail = QStringLiteral("[Photo]フォルダのコピーができませんでした。"); break;
    case CopyStep::StampFiles: detail = QStringLiteral("[Stamp]フォルダのコピーができませんでした。"); break;
    case CopyStep::DraftFiles: detail = QStringLiteral("[Draft]フォルダのコピーができませんでした。"); break;
    case CopyStep::BoardFiles: detail = QStringLiteral("[Board]フォルダのコピーができませんでした。"); break;
    case CopyStep::DatabaseFile: detail = QStringLiteral("[DBファイル]のコピーができませんでした。"); break;
    case CopyStep::AlbumFile: detail = QStringLiteral("[アルバムファイル]のコピーができませんでした。"); break;
    default: detail = CopyStepName(step) + QStringLiteral("ができませんでした。"); break;
    }
    return QStringLiteral("バックアップに失敗しました。(") + detail + QLatin1Char(')');
}

// Runs the split writer on the caller's progress window (or on a state of its own without one) and shows how it
// ended.
BackupEnd runSplit(SplitBackupWriter& writer, ProgressSink* progress)
{
    ProgressState own;
    ProgressState* state = &own;
    if (progress)
        state = &progress->begin();
    state->setOperation(QStringLiteral("アルバム　バックアップ中･･･"));
    writer.setProgress(state);
    // The whole run, its end box included, is one operation for the ways out of the window: the question names it,
    // Yes stops it at its next photo, and the way agreed to follows only once the run has ended.
    RunningWork work(kSplitBackupWorkName);
    work.follow(state);
    SplitBackupResult result;
    {
        const auto close = qScopeGuard([progress] {
            if (progress)
                progress->end();
        });
        result = writer.run();
    }
    switch (result.status) {
    case SplitBackupResult::Status::Done: showDone(result.kept); return BackupEnd::Done;
    case SplitBackupResult::Status::NothingToWrite:
        MsgBox(QStringLiteral("バックアップする写真がありません。"), MB::OKOnly | MB::Information, kStopTitle);
        return BackupEnd::Declined;
    case SplitBackupResult::Status::Cancelled: showCancelled(); return BackupEnd::Cancelled;
    case SplitBackupResult::Status::Failed: showStepFailure(result.failure); return BackupEnd::Failed;
    }
    return BackupEnd::Failed;
}

} // namespace

namespace {

// The album file a whole backup of `album` into `folder` makes.
QString backupAlbumPath(const QString& album, const QString& folder)
{
    return NativePath(Path_No_En(folder)) + QLatin1Char('/') + QFileInfo(NativePath(album)).fileName();
}

} // namespace

ReplacementPlan FolderBackupReplacementOf(const QString& albumPath, const QString& folder)
{
    const QString album = NativePath(albumPath);
    return AlbumReplacementOf(backupAlbumPath(album, Path_No_En(folder)), IsGeneralAlbumFile(album));
}

bool IsAlbumOwnBackupFolder(const QString& albumPath, const QString& folder)
{
    const QString album = NativePath(albumPath);
    const QString sourceFiles = AlbumFilesFolderOf(album);
    const QString targetFiles =
        AlbumFilesFolder(QFileInfo(backupAlbumPath(album, folder)).absoluteFilePath(), IsGeneralAlbumFile(album));
    return IsSameOrInsideFolder(targetFiles, sourceFiles) || IsSameOrInsideFolder(sourceFiles, targetFiles);
}

QString DefaultBackupFolder(const QString& albumPath, const QString& preferred)
{
    if (albumPath.trimmed().isEmpty() || !IsAlbumOwnBackupFolder(albumPath, preferred))
        return preferred;
    return QFileInfo(NativePath(albumPath)).absolutePath() + QStringLiteral("/バックアップ");
}

BackupEnd BackupAlbumToFolder(const BackupSource& source, const QString& folder, CopySink* window)
{
    const QString album = NativePath(source.albumPath);
    const QString target = Path_No_En(folder);
    const QString targetAlbum = backupAlbumPath(album, target);
    const bool general = IsGeneralAlbumFile(album);

    // The album copied onto itself (or into its own files folder) would destroy what it copies.
    if (IsAlbumOwnBackupFolder(album, target)) {
        MsgBox(QStringLiteral("バックアップ先にアルバム自身のフォルダは指定できません。") + QLatin1Char('\r')
                   + QStringLiteral("別のフォルダを指定してください。"),
               MB::OKOnly | MB::Information, kStopTitle);
        return BackupEnd::Declined;
    }
    // The backup's names held from before any question until the copy stands: nothing is written, replaced or removed
    // through a link at them, what dead copies left there is undone, and an album there another program has open (or
    // is replacing) is refused before anything is asked or made.
    Replacement replacement(FolderBackupReplacementOf(album, target));
    if (const Replacement::Start start = replacement.begin(); start != Replacement::Start::Ready) {
        if (start == Replacement::Start::Linked) {
            MsgBox(platform::linkRefusalText(replacement.refused()), MB::OKOnly | MB::Exclamation, kStopTitle);
            return BackupEnd::Declined;
        }
        const CopyOutcome refused = NotBegun(replacement, start);
        showStepFailure(refused.inUse.isEmpty() ? wholeFailureText(refused.step) + CopyRefusalLine(refused.refused)
                                                : CopyFailureText(QString(), refused));
        return BackupEnd::Failed;
    }
    if (FileExists(targetAlbum) && !goOnOverEarlierBackup())
        return BackupEnd::Declined;
    if (refuseWhenTooLarge(album, target))
        return BackupEnd::Declined;

    if (window)
        window->begin(QStringLiteral("アルバム　バックアップ"), QStringLiteral("アルバム　バックアップ中･･･"));
    CopyOutcome outcome;
    {
        const auto close = qScopeGuard([window] {
            if (window)
                window->end();
        });
        // The album backed up is copied by its own kind, which may differ from the open album's.
        AlbumCopyContext context;
        context.generalAlbum = general;
        context.connection = source.openConnection;
        outcome = CopyAlbumFiles(album, targetAlbum, context, window, replacement);
    }
    if (!outcome.ok) {
        showStepFailure(outcome.link.isEmpty() && outcome.inUse.isEmpty()
                            ? wholeFailureText(outcome.step) + CopyRefusalLine(outcome.refused)
                            : CopyFailureText(QString(), outcome));
        return BackupEnd::Failed;
    }
    showDone();
    return BackupEnd::Done;
}

BackupEnd SplitBackupToFolder(const BackupSource& source, const QString& folder, double capacity,
                              ProgressSink* progress)
{
    const QString target = Path_No_En(folder);
    // The place of a split is the folder's whole set of media: held from the first look at it to the end message, so
    // that another program's split into the folder, or a backup into one of its media, is refused meanwhile (and this
    // one is refused while another program writes there). What killed runs left there is undone first.
    Replacement media(MediaSetPlan(target));
    switch (media.begin()) {
    case Replacement::Start::Ready: break;
    case Replacement::Start::Linked:
        MsgBox(platform::linkRefusalText(media.refused()), MB::OKOnly | MB::Exclamation, kStopTitle);
        return BackupEnd::Declined;
    case Replacement::Start::InUse:
        showStepFailure(PlaceInUseText(QDir::toNativeSeparators(target)));
        return BackupEnd::Failed;
    case Replacement::Start::Failed:
        showStepFailure(QStringLiteral("バックアップに失敗しました。(") + QDir::toNativeSeparators(target)
                        + QStringLiteral(")\r") + media.refused());
        return BackupEnd::Failed;
    }
    // An earlier medium there is replaced whole, what its files folder holds of the user's with it: asked first, as the
    // whole backup asks.
    const QStringList earlier = earlierMedia(target);
    // A medium another program is writing into is refused before anything is asked of it (its own writer refuses it
    // too; this only keeps the question from being asked of a place that cannot be had).
    for (const QString& medium : earlier)
        if (PlaceHeldElsewhere(medium, {MediaSetHoldPath(target)}) || ReplacementUnderWay(medium)) {
            showStepFailure(PlaceInUseText(QDir::toNativeSeparators(medium)));
            return BackupEnd::Failed;
        }
    if (!earlier.isEmpty() && !goOnOverEarlierBackup())
        return BackupEnd::Declined;
    if (refuseWhenTooLarge(source.albumPath, target))
        return BackupEnd::Declined;
    SplitBackupWriter writer(source.albumPath, target, MediaTarget::Folders, SplitSizeOf(capacity));
    writer.setConnection(source.openConnection);
    return runSplit(writer, progress);
}

BackupEnd SplitBackupToMedia(const BackupSource& source, const QString& drive, double capacity, ProgressSink* progress)
{
    const QString target = Path_No_En(drive);
    const double splitSize = SplitSizeOf(capacity);
    while (true) {
        if (MsgBox(QStringLiteral("分割バックアップを開始します。") + QLatin1Char('\r')
                       + QStringLiteral("指定したドライブにメディアをセットしてください。"),
                   MB::OKCancel | MB::Information, QStringLiteral("分割バックアップ開始"))
            != MsgResult::Ok) {
            showCancelled();
            return BackupEnd::Cancelled;
        }
        if (splitSize < double(GetDriveFreeSpace(target)))
            break;
        if (MsgBox(QStringLiteral("指定した分割サイズがコピー先の容量を超えています。") + QLatin1Char('\r')
                       + QStringLiteral("メディアを再設定してください。"),
                   MB::OKCancel | MB::Information, kStopTitle)
            != MsgResult::Ok) {
            showCancelled();
            return BackupEnd::Cancelled;
        }
    }
    SplitBackupWriter writer(source.albumPath, target, MediaTarget::Removable, splitSize);
    writer.setConnection(source.openConnection);
    return runSplit(writer, progress);
}

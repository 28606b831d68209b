#include "mainwindow/FolderCommands.h"

#include "album/AlbumStore.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "delivery/DeliveryAddition.h"
#include "mainwindow/FolderTreeModel.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListManager.h"

#include <QStandardItem>

#include <functional>

// ---------------------------------------------------------------------------------------------------------------
// AddFolder

namespace {

qint32 greatestNumberIn(const FolderList& node)
{
    qint32 m = node.FolNumber();
    for (const FolderListPtr& c : node)
        m = std::max(m, greatestNumberIn(*c));
    return m;
}

} // namespace

FolderListPtr AddFolder(FolderList& root, const QString& name, const QString& folderType, FolderList* parent)
{
    const QString type = folderType.isEmpty() ? FolderType::User : folderType;
    const qint32 parentNo = parent ? parent->FolNumber() : -1;
    AlbumStore* store = root.store();
    qint32 number = 0;
    if (store && !root.rowWritesSuspended()) {
        const std::optional<qint32> next = store->NextFolderNo();
        if (!next)
            return nullptr; // said; no number that wraps round
        number = *next;
        FolderRow row;
        row.FolderNo = number;
        row.FolderMei = name;
        row.FolderType = type;
        row.ParentNo = parentNo;
        row.POrder = store->NextFolderPOrder(parentNo);
        if (!store->InsertFolderData(row))
            return nullptr; // the store has shown its message; no node without its row
    } else {
        // A tree without rows: a number no other node of the tree carries.
        number = greatestNumberIn(root) + 1;
    }
    FolderListPtr node = root.Add(parent);
    node->setKey(name);
    node->setFolderType(type);
    node->setFolNumber(number);
    return node;
}

// ---------------------------------------------------------------------------------------------------------------
// New photos in a folder

bool PlaceNewPhoto(const FolderTreeWork& work, const PhotoPtr& photo, FolderList& folder, const QString& folderPath)
{
    AlbumStore* rows = work.photos ? work.photos->store() : nullptr;
    FillTreeLevelAttributes(*photo, folderPath, &folder, work.levels);
    if (rows && !rows->UpdatePhotoFolderData(*photo, folder.FolNumber())) {
        // Its row stayed in the unsorted box: the new photo goes again.
        if (work.photos)
            DiscardNewPhoto(*work.photos, photo, kUnsortedBoxKey);
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return false;
    }
    photo->setFolderKey(folderPath);
    return true;
}

FileTake TakeFileIntoFolder(const FolderTreeWork& work, bool generalAlbum, const QString& path, FolderList& folder,
                            const QString& folderPath, PhotoPtr* photo)
{
    if (!PhotoListManager::AdmitPhotoFile(path, generalAlbum) || !work.intake)
        return FileTake::Skipped; // its message was shown; the other files go on
    // The tree's arrival of a file: the title defaults of a new photo and the tree's level fill of this folder.
    PhotoArrivalSteps steps;
    steps.titleDefaults = [](Photo& p, const QString& editionCode, const QString& fileName) {
        SetNewPhotoTitle(p, editionCode, fileName);
    };
    steps.levelFill = [&](Photo& p, const QString& key) { FillTreeLevelAttributes(p, key, &folder, work.levels); };
    PhotoArrivals arrivals(*work.intake, std::move(steps), work.editionCode);
    switch (arrivals.TakeFile(path, {folderPath, folder.FolNumber()}, photo)) {
    case ArrivalOutcome::Taken:
        return FileTake::Taken;
    case ArrivalOutcome::Failed:
        return FileTake::Failed;
    case ArrivalOutcome::Refused:
    case ArrivalOutcome::NotTaken:
        break;
    }
    return FileTake::Skipped; // the intake has said why
}

// ---------------------------------------------------------------------------------------------------------------
// Delete

namespace {

bool inFolder(const QString& key, const QString& folderPath)
{
    return key == folderPath || key.startsWith(folderPath + QLatin1Char('\\'));
}

} // namespace

PhotoMoveOutcome MoveFolderPhotosToUnsorted(PhotoList& photos, const QString& folderPath, AlbumStore* rows,
                                            ProgressState& progress)
{
    const int total = photos.count(folderPath, true);
    progress.setMaximum(100);
    int moved = 0;
    // A snapshot: the events of a move may reach code that changes the list.
    const QList<PhotoPtr> all = photos.items();
    for (const PhotoPtr& photo : all) {
        if (StopConfirmed(progress))
            return PhotoMoveOutcome::Stopped;
        progress.setOperation(QStringLiteral("写真ファイル削除中") + QStringLiteral("   ") + QString::number(moved)
                              + QLatin1Char('/') + QString::number(total));
        if (inFolder(photo->FolderKey(), folderPath)) {
            // The row first: a photo whose row cannot be written stays where it is, in memory as in the database.
            if (rows && !rows->MovePhotoToUnsorted(*photo))
                return PhotoMoveOutcome::Failed;
            photo->setFolderKey(kUnsortedBoxKey);
            ++moved;
            if (total > 0 && moved <= total)
                progress.setValue(moved * 100 / total);
        }
        progress.keepGoing();
    }
    return PhotoMoveOutcome::Completed;
}

QString DeleteFolderQuestion(const QString& folderName, bool hasPhotos)
{
    QString text = QStringLiteral("フォルダ '") + folderName + QStringLiteral("' を削除してもよろしいですか？");
    if (hasPhotos)
        text += QStringLiteral("\r\n(※フォルダ内の写真は未整理箱へ移動されます)");
    return text;
}

QString DeleteFolderTitle()
{
    return QStringLiteral("フォルダの削除確認");
}

// ---------------------------------------------------------------------------------------------------------------
// Rename

RenameOutcome RenameFolderTo(FolderList& folder, const QString& newName, const RenameContext& context)
{
    RenameOutcome outcome;
    const QString oldName = folder.key();
    const QString oldPath = folder.FullPath();
    const QString parentPath = folder.Parent() ? folder.Parent()->FullPath() : QString();
    const QString newPath = parentPath.isEmpty() ? newName : parentPath + QLatin1Char('\\') + newName;

    AlbumStore* rows = context.root ? context.root->store() : nullptr;

    // 1. The folder's row. When the engine refuses it, nothing has changed yet.
    if (rows) {
        try {
            rows->RenameFolderData(folder.Parent() ? folder.Parent()->FolNumber() : -1, oldName, newName);
        } catch (const AppError& e) {
            outcome.error = e.description();
            return outcome;
        }
    }

    // 2. The photos of the folder and of the folders below it take the new key; they stay where the panes show
    // them.
    if (context.photos)
        context.photos->setFolderRenameActive(true);
    WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]"));
    if (context.photos) {
        const QString prefix = oldPath + QLatin1Char('\\');
        const QList<PhotoPtr> all = context.photos->items();
        for (const PhotoPtr& photo : all) {
            const QString oldKey = photo->FolderKey();
            if (oldKey != oldPath && !oldKey.startsWith(prefix))
                continue;
            const FolderListPtr held = context.root ? context.root->SearchFolder(oldKey) : nullptr;
            const QString newKey = newPath + oldKey.mid(oldPath.size());
            SetTreeLevelProperty(*photo, newKey, &folder, context.levels);
            if (rows && !rows->UpdatePhotoFolderData(*photo, held ? held->FolNumber() : folder.FolNumber()))
                ++outcome.photoRowFailures;
        }
    }

    // The current folder follows the rename.
    if (QString* current = context.currentFolder) {
        if (*current == oldPath || current->startsWith(oldPath + QLatin1Char('\\')))
            *current = newPath + current->mid(oldPath.size());
    }

    // 3. The nodes below the folder.
    WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]ツリービューを走査して、該当フォルダ以下のフォルダのkeyを再設定"));
    if (context.model)
        context.model->rekey(oldPath, newPath);

    // 4. The folder and its node get the new name.
    if (context.photos)
        context.photos->setFolderRenameActive(false);
    WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]フォルダ名と親フォルダ番号からデータを抽出、データを更新する"));
    folder.setKey(newName);
    if (context.model) {
        if (QStandardItem* node = context.model->node(newPath))
            node->setText(newName);
    }
    outcome.renamed = true;
    return outcome;
}

/*
 * Picks the drop effect while entries are dragged over the folder tree and carries out a drop
 * entry by entry. Drop checks the shared busy flags and silences the photo list's events. It then
 * hands each entry to dropFolder, movePhoto, takeMailPhoto or takeFile, stopping at the first
 * Step::Stop or when the progress says so. Photo moves gather in one batch that is committed
 * before any other entry writes rows, and again on the way out. Changed folder keys collect in
 * m_announce and are announced once each at the end.
 */
#include "mainwindow/FolderTreeDrop.h"

#include "album/AlbumStore.h"
#include "album/FolderList.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "mainwindow/FolderCommands.h"
#include "mainwindow/FolderTreeModel.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListManager.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QStandardItem>

namespace {

const QString kLogEntry = QStringLiteral(",[SortPhotoFolderCtl-OLEDragDrop]");
const QString kTitleKey = QStringLiteral("写真タイトル");

bool isCustomerEdition(const QString& code)
{
    return code.startsWith(QLatin1Char('1'));
}

// This covers the folder itself or anything below it: for A\B the key A\B\C matches but A\BC does
// not, because of the added backslash.
bool droppedInFolder(const QString& key, const QString& folderPath)
{
    return key == folderPath || key.startsWith(folderPath + QLatin1Char('\\'));
}

} // namespace

FolderTreeDrop::FolderTreeDrop(FolderTreeDropContext context) : m_c(std::move(context)) {}

FolderTreeDrop::~FolderTreeDrop() = default;

QString FolderTreeDrop::TooLongText(const QString& entry)
{
    return PathTooLongText(entry);
}

QString FolderTreeDrop::SameNameText()
{
    return QStringLiteral("同名のフォルダが存在します。");
}

QString FolderTreeDrop::SubFolderText()
{
    return QStringLiteral("フォルダを移動できません。") + QStringLiteral("\r\n")
        + QStringLiteral("受け側のフォルダは、送り側のフォルダのサブフォルダです。");
}

QString FolderTreeDrop::UnsortedBoxText()
{
    return QStringLiteral("未整理箱にはコピーできません");
}

// ---------------------------------------------------------------------------------------------------------------
// Drag over

DropEffect FolderTreeDrop::DragOverEffect(const QList<DragEntry>& entries, const QStandardItem* node) const
{
    // Entries are read in order until one decides. A folder gives Copy; a master-editor folder, or
    // no node under the pointer, gives None; a mail photo gives Move; a file with a known image
    // extension gives Copy. Any other file or kind leaves the choice to the next entry.
    for (const DragEntry& e : entries) {
        if (e.isFolder())
            return DropEffect::Copy;
        if (e.kind == DragEntryKind::MasterEditorFolder || !node)
            return DropEffect::None;
        switch (e.kind) {
        case DragEntryKind::MailPhoto: return DropEffect::Move;
        case DragEntryKind::Photo: {
            const PhotoPtr photo = m_c.photos ? m_c.photos->Item(e.value) : nullptr;
            // A photo no longer in the album, or one held over the folder it is already in, offers
            // no move.
            if (!photo || photo->FolderKey() == FolderTreeModel::key(node))
                return DropEffect::None;
            return DropEffect::Move;
        }
        case DragEntryKind::File: {
            // Any image type the intake knows, whatever the album's kind: the drop says which it takes.
            const QString ext = GetFileExtension(GetFileName(e.value));
            if (PhotoListManager::IsSupportedExtention(ext) || PhotoListManager::IsSupportedExtentionJPG(ext))
                return DropEffect::Copy;
            break; // the next entry decides
        }
        default: break;
        }
    }
    return DropEffect::None;
}

// ---------------------------------------------------------------------------------------------------------------
// Drop

DropEffect FolderTreeDrop::Drop(const QList<DragEntry>& entries, QStandardItem* target, ProgressState& progress)
{
    bool localPhotoBusy = false;
    bool localDropBusy = false;
    // Without shared flags from the context the local ones stand in, so the busy guard then covers
    // only this call.
    bool& photoBusy = m_c.photoBusy ? *m_c.photoBusy : localPhotoBusy;
    bool& dropBusy = m_c.dropBusy ? *m_c.dropBusy : localDropBusy;
    if (dropBusy || photoBusy || !m_c.root || !m_c.photos || !m_c.model)
        return DropEffect::None;
    dropBusy = true;
    m_effect = DropEffect::None;
    m_announce.clear();
    m_lastFilePath.clear();
    // Nothing is dropped on the management box.
    if (target && target->text().contains(QStringLiteral("管理情報"))) {
        // This return skips the common exit below, so the flag must be cleared here or every later
        // drop would be refused.
        dropBusy = false;
        return DropEffect::None;
    }
    photoBusy = true;
    // The earlier setting is put back after the loop, just before the changed keys are announced.
    const bool eventsWere = m_c.photos->EnableEvent();
    m_c.photos->setEnableEvent(false);
    QElapsedTimer timer;
    timer.start();

    try {
        // A list with an entry too long for the system's paths is refused whole.
        bool tooLong = false;
        for (const DragEntry& e : entries) {
            if (PathExceedsLimit(e.text())) {
                MsgBox(TooLongText(e.text()), MB::OKOnly | MB::Critical, QStringLiteral("確認"));
                tooLong = true;
                break;
            }
        }
        if (!tooLong) {
            WriteDiagnosticLog(kLogEntry + QStringLiteral("ファイル読込:") + QStringLiteral("0"));
            // The image work of the files ahead starts on the intake's threads.
            if (target && m_c.intake) {
                // Only supported files are handed over for preparation; DiscardPrepared drops
                // whatever was prepared but not taken.
                QStringList files;
                for (const DragEntry& e : entries) {
                    if (e.kind == DragEntryKind::File && PhotoListManager::IsSupportedFile(e.value, m_c.generalAlbum))
                        files << e.value;
                }
                if (!files.isEmpty())
                    m_c.intake->PrepareFiles(files);
            }
            // With three entries the maximum is 3 and the value rises to 1, 2, 3 as each entry
            // finishes.
            progress.setMaximum(int(entries.size()));
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const DragEntry& e = entries.at(i);
                progress.step(e.value, int(i));
                Step step = Step::Next;
                // The moves so far are committed before anything else writes rows.
                if (e.kind != DragEntryKind::Photo && m_moves && !m_moves->Commit())
                    step = Step::Stop;
                else if (e.isFolder())
                    step = dropFolder(e, target);
                else if (e.kind == DragEntryKind::MasterEditorFolder || !target)
                    step = Step::Stop;
                else if (e.kind == DragEntryKind::MailPhoto)
                    step = takeMailPhoto(e.value, target);
                else if (e.kind == DragEntryKind::Photo)
                    step = movePhoto(e.value, target);
                else
                    step = takeFile(e.value, target);
                progress.setValue(int(i) + 1);
                if (step == Step::Stop || !progress.keepGoing())
                    break;
            }
        }
    } catch (const AppError& e) {
        // A thrown error ends the loop after its message, but the flags, the events and any
        // pending moves are still dealt with below.
        MsgBox(e.description(), MB::OKOnly | MB::Critical);
    } catch (const std::exception& e) {
        MsgBox(QString::fromLocal8Bit(e.what()), MB::OKOnly | MB::Critical);
    }

    // Every way out passes here.
    if (m_moves)
        m_moves->Commit();
    if (m_c.intake)
        m_c.intake->DiscardPrepared();
    WriteDiagnosticLog(kLogEntry + QStringLiteral("ファイル読込処理時間:") + DiagnosticSeconds(timer.elapsed()));
    // The intake's read path follows the folder of the last file dropped, but only when that
    // folder still exists.
    if (!m_lastFilePath.isEmpty() && m_c.intake) {
        const QString folder = GetParentPath(m_lastFilePath);
        if (FolderExists(folder))
            m_c.intake->setReadPath(folder);
    }
    photoBusy = false;
    m_c.photos->setEnableEvent(eventsWere);
    // The target's own key is announced too, so the folder that received the drop is refreshed
    // even when no entry changed it.
    if (target)
        m_announce << FolderTreeModel::key(target);
    QSet<QString> announced;
    // Empty and repeated keys are skipped. Moving two photos from A to B collects A, A and then B,
    // so A and B are each announced once.
    for (const QString& key : std::as_const(m_announce)) {
        if (key.isEmpty() || announced.contains(key))
            continue;
        announced.insert(key);
        m_c.photos->changeFolderKey(key);
    }
    dropBusy = false;
    return m_effect;
}

FolderTreeDrop::Step FolderTreeDrop::dropFolder(const DragEntry& entry, QStandardItem* target)
{
    FolderList* parent = m_c.root;
    if (target) {
        if (FolderTreeModel::key(target) == FolderTreeModel::kUnsortedKey) {
            MsgBox(UnsortedBoxText(), MB::OKOnly | MB::Exclamation);
            return Step::Stop;
        }
        parent = m_c.model->folderOf(target);
        if (!parent)
            return Step::Stop;
    }
    // The dropped folder keeps the last level of its path: A\B\C arrives as C, and an existing
    // sub-folder named C refuses the drop.
    const QStringList names = entry.value.split(QLatin1Char('\\'));
    const QString name = names.last();
    if (parent->IsExists(name)) {
        MsgBox(SameNameText(), MB::OKOnly | MB::Exclamation);
        return Step::Stop;
    }
    // Only album folders move; other folder kinds are copied in from the CSV or master look-up, so
    // the sub-folder check applies to moves alone.
    const bool move = entry.kind == DragEntryKind::AlbumFolder;
    if (move && target) {
        // The target cut to as many levels as the dragged folder has: the dragged folder itself when the target is
        // that folder or lies below it.
        const QStringList targetNames = FolderTreeModel::key(target).split(QLatin1Char('\\'));
        // Example: dragging A\B onto A\B\C cuts the target to A\B, which equals the dragged path,
        // so the move is refused. Onto A\BX the cut gives A\BX, and the move goes on.
        if (targetNames.mid(0, names.size()) == names) {
            MsgBox(SubFolderText(), MB::OKOnly | MB::Exclamation);
            return Step::Stop;
        }
    }

    FolderListPtr result;
    QString oldPath;
    if (move) {
        const FolderListPtr source = m_c.root->SearchFolder(entry.value);
        if (!source)
            return Step::Stop; // gone since the drag began
        // The old path is taken before MoveTree, because the photos are rekeyed from it and its
        // node is removed afterwards.
        oldPath = source->FullPath();
        try {
            result = parent->MoveTree(source, m_c.root);
        } catch (const AppError& e) {
            MsgBox(e.description(), MB::OKOnly | MB::Critical);
            return Step::Stop;
        }
    } else {
        const auto& lookUp = entry.kind == DragEntryKind::CsvFolder ? m_c.csvFolder : m_c.masterFolder;
        FolderList* source = lookUp ? lookUp(entry.value) : nullptr;
        if (!source)
            return Step::Stop;
        result = parent->CopyTree(*source); // writes the new rows; nullptr after the store's message
    }
    if (!result)
        return Step::Stop;
    // A top-level folder has no parent node.
    if (result->Parent() == m_c.root)
        result->setParent(nullptr);
    // The effect becomes Copy as soon as the tree is in place, even when rewriting the photo rows
    // fails later.
    m_effect = DropEffect::Copy;

    QStandardItem* lastShown = nullptr;
    QStandardItem* node = showFolder(*result, target, move, &lastShown);
    bool rowsWritten = true;
    if (move && node) {
        if (m_c.clickNode)
            m_c.clickNode(node);
        rowsWritten = rekeyMovedPhotos(oldPath, *result);
        if (m_c.clickNode)
            m_c.clickNode(node);
        if (QStandardItem* old = m_c.model->node(oldPath); old && old != node)
            m_c.model->removeNode(old);
    }
    if (lastShown && m_c.expandNode)
        m_c.expandNode(lastShown);
    // A photo row that could not be written stops the drop, after the tree has already been shown.
    return rowsWritten ? Step::Next : Step::Stop;
}

QStandardItem* FolderTreeDrop::showFolder(FolderList& folder, QStandardItem* target, bool moved,
                                          QStandardItem** lastShown)
{
    QStandardItem* node = nullptr;
    // With no target the tree is added at the top. A target whose children are built just now
    // already holds the new node, so it is found by path. Otherwise the tree is added under the
    // target.
    if (!target) {
        node = m_c.model->addFolderTree(nullptr, folder);
        *lastShown = node;
    } else if (m_c.model->expandNode(target)) {
        // The target's children were made just now, the new folder's node with them.
        node = m_c.model->node(folder.FullPath());
        *lastShown = target;
    } else {
        node = m_c.model->addFolderTree(target, folder);
        *lastShown = node;
    }
    if (moved && node)
        m_c.model->expandAllBelow(node);
    return node;
}

bool FolderTreeDrop::rekeyMovedPhotos(const QString& oldPath, FolderList& moved)
{
    // The folder's rows moved with their numbers, so every photo of it and of its sub-folders is in the moved folder
    // now: each takes the new key whatever happens to its row; a row that cannot take the values the new levels give
    // keeps its photo's old values.
    const QString newPath = moved.FullPath();
    // With no store, the keys and level values change in memory only.
    AlbumStore* rows = m_c.photos->store();
    int failures = 0;
    const QList<PhotoPtr> all = m_c.photos->items();
    for (const PhotoPtr& photo : all) {
        const QString key = photo->FolderKey();
        if (!droppedInFolder(key, oldPath))
            continue;
        // Example: moving A\B to C\B turns the key A\B\D into C\B\D, keeping the part after the
        // old path.
        const QString newKey = newPath + key.mid(oldPath.size());
        const QList<QVariant> before = PhotoValues(*photo);
        FillTreeLevelAttributes(*photo, newKey, &moved, m_c.levels);
        if (rows && !rows->UpdatePhotoData(*photo)) {
            RestorePhotoValues(*photo, before);
            ++failures;
        }
        photo->setFolderKey(newKey);
        // Both keys are announced, so the folder the photo left and the folder it is in now are
        // both refreshed.
        m_announce << key << newKey;
    }
    if (failures > 0)
        MsgBox(PhotoRowFailureText(failures), MB::OKOnly | MB::Exclamation);
    return failures == 0;
}

FolderTreeDrop::Step FolderTreeDrop::movePhoto(const QString& photoKey, QStandardItem* target)
{
    const PhotoPtr photo = m_c.photos->Item(photoKey);
    if (!photo)
        return Step::Next; // not a photo of this album (any more)
    FolderList* folder = m_c.model->folderOf(target);
    if (!folder)
        return Step::Stop;
    const QString path = FolderTreeModel::key(target);
    const QString oldKey = photo->FolderKey();
    // The row first (the last place of the folder, the values the folder's levels give); a photo whose row cannot
    // be written stays where it was with its values.
    const QList<QVariant> before = PhotoValues(*photo);
    FillTreeLevelAttributes(*photo, path, folder, m_c.levels);
    // The batch is made on the first photo moved and kept across entries, so consecutive moves
    // share row writes until it is committed.
    if (!m_moves)
        m_moves = std::make_unique<PhotoMoveBatch>(*m_c.photos);
    const qint32 folderNo = folder->FolNumber();
    // When the batch refuses the row, the drop stops before the photo's key changes, so the photo
    // stays in its old folder.
    if (!m_moves->AddToFolderEnd(photo, before, folderNo)) {
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return Step::Stop;
    }
    photo->setFolderKey(path);
    m_announce << oldKey;
    if (m_c.photos->count() > 1)
        m_c.photos->Move(photoKey, m_c.photos->count());
    if (isCustomerEdition(m_c.editionCode) && m_c.editTitle)
        m_c.editTitle(photoKey);
    m_effect = DropEffect::Copy;
    return m_moves->CommitIfDue() ? Step::Next : Step::Stop;
}

bool FolderTreeDrop::placeNewPhoto(const PhotoPtr& photo, QStandardItem* target)
{
    // Without a folder behind the target, the new photo is discarded under the unsorted box key
    // and reported as one failed row.
    FolderList* folder = m_c.model->folderOf(target);
    if (!folder) {
        DiscardNewPhoto(*m_c.photos, photo, kUnsortedBoxKey);
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return false;
    }
    if (!PlaceNewPhoto(m_c, photo, *folder, FolderTreeModel::key(target)))
        return false;
    if (isCustomerEdition(m_c.editionCode) && m_c.editTitle)
        m_c.editTitle(photo->key());
    return true;
}

FolderTreeDrop::Step FolderTreeDrop::takeFile(const QString& path, QStandardItem* target)
{
    // This is set before any check, so even a file that is not taken moves the intake's read path
    // to its folder.
    m_lastFilePath = path;
    FolderList* folder = m_c.model->folderOf(target);
    if (!folder)
        return Step::Stop;
    PhotoPtr photo;
    switch (TakeFileIntoFolder(m_c, m_c.generalAlbum, path, *folder, FolderTreeModel::key(target), &photo)) {
    case FileTake::Skipped: return Step::Next;
    case FileTake::Failed: return Step::Stop;
    case FileTake::Taken: break;
    }
    if (isCustomerEdition(m_c.editionCode) && m_c.editTitle)
        m_c.editTitle(photo->key());
    return Step::Next;
}

FolderTreeDrop::Step FolderTreeDrop::takeMailPhoto(const QString& photoKey, QStandardItem* target)
{
    // Without an intake, or when the mail yields no photo, the entry is passed over rather than
    // stopping the drop.
    if (!m_c.intake)
        return Step::Next;
    const PhotoPtr photo = m_c.intake->AddPhotoFromMail(photoKey, FolderTreeModel::key(target));
    if (!photo)
        return Step::Next;
    if (!placeNewPhoto(photo, target))
        return Step::Stop;
    m_effect = DropEffect::Copy;
    return Step::Next;
}

// The photo list pane's imports and drops: "写真の取込み" into the folder shown, and drops of files from the file
// manager and of photos from the panes onto the grid and the thumbnail view. Each is one photo operation: PhotoBusy,
// the pane's busy mark and the photo list's folder-change events off while it runs, released on every way out; the
// folders it touched are told once at the end and the rows are filled once.
#include "photolist/ListPhotoFolderCtl.h"

#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "photolist/ArrivalLoops.h"
#include "photolist/PhotoListManager.h"
#include "photolist/PhotoThumbnailModel.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QListView>

#include <memory>

namespace {

// Maps the pane's effect onto what the drag source allows, preferring the effect asked for. For
// example, Move with only copying allowed gives Copy, and Copy with only moving allowed gives
// Move; None always gives IgnoreAction.
Qt::DropAction actionOf(PaneDropEffect effect, Qt::DropActions possible)
{
    if (effect == PaneDropEffect::Move && (possible & Qt::MoveAction))
        return Qt::MoveAction;
    if (effect != PaneDropEffect::None && (possible & Qt::CopyAction))
        return Qt::CopyAction;
    if (effect != PaneDropEffect::None && (possible & Qt::MoveAction))
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Targets

std::optional<PhotoTarget> ListPhotoFolderCtl::targetOf(const QString& folderKey) const
{
    // Only the folder shown or one of its direct children can be a target; any other key, or no
    // folder loaded, gives nullopt.
    if (!m_node || !m_currentFolder)
        return std::nullopt;
    if (folderKey == m_node->FullPath)
        return PhotoTarget{folderKey, m_currentFolder->FolNumber()};
    for (const FolderListPtr& child : *m_currentFolder) {
        if (child->FullPath() == folderKey)
            return PhotoTarget{folderKey, child->FolNumber()};
    }
    return std::nullopt;
}

// x and y are in the grid's own coordinates; viewDragEvent maps them from the viewport. Row 0 is
// excluded, so the header row counts as anywhere else.
std::optional<PhotoTarget> ListPhotoFolderCtl::gridTargetAt(int x, int y) const
{
    if (!m_node)
        return std::nullopt;
    int col = -1;
    int row = -1;
    // A sub-folder's row takes the drop into that folder; anywhere else it goes into the folder shown.
    if (ocxSpread->cellAt(QPoint(x, y), &col, &row) && row >= 1 && m_rows->IsFolderRow(row)) {
        const QString name = ocxSpread->text(PhotoListColumns::kTitleCol, row);
        // The child is matched by its shown text, and the first match wins. A folder row with no
        // matching child gives no target, and GridDrop then takes nothing.
        for (const PhotoListNode::Child& child : m_node->Children) {
            if (child.Text == name)
                return targetOf(child.Key);
        }
        return std::nullopt;
    }
    return targetOf(m_node->FullPath);
}

// Empty space leaves the spot as constructed; a hit is classified by the thumbnail model's row and
// carries that row's key.
ThumbnailSpot ListPhotoFolderCtl::spotAt(const QPoint& pos) const
{
    ThumbnailSpot spot;
    const QModelIndex index = ocxListView->indexAt(pos);
    if (!index.isValid())
        return spot;
    spot.kind = m_thumbnails->isPhoto(index.row()) ? ThumbnailSpot::Kind::Photo : ThumbnailSpot::Kind::Folder;
    spot.key = m_thumbnails->key(index.row());
    return spot;
}

// ---------------------------------------------------------------------------------------------------------------
// Drag over

PaneDropEffect ListPhotoFolderCtl::GridDragOver(const QList<DragEntry>& entries, int x, int y) const
{
    if (!m_node || !m_photoList)
        return PaneDropEffect::None;
    const std::optional<PhotoTarget> target = gridTargetAt(x, y);
    // Without a target from the position, the effect is still judged against the folder shown.
    return GridDragOverEffect(entries, target ? target->folderKey : m_node->FullPath, *m_photoList);
}

PaneDropEffect ListPhotoFolderCtl::ListDragOver(const QList<DragEntry>& entries, const QPoint& pos) const
{
    if (!m_node || !m_photoList)
        return PaneDropEffect::None;
    return ThumbnailDragOverEffect(entries, spotAt(pos), m_node->FullPath,
                                   ocxListView->viewMode() == QListView::IconMode, *m_photoList);
}

// Always returns true, so no drag event reaches the view's own handling. Enter accepts any
// non-empty list while the pane is enabled; only Move decides the real action, which Qt then keeps
// for the drop.
bool ListPhotoFolderCtl::viewDragEvent(bool grid, QEvent* event)
{
    QWidget* viewport = grid ? ocxSpread->viewport() : ocxListView->viewport();
    if (event->type() == QEvent::DragLeave)
        return true;
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<DragEntry> entries = DragData::Read(drop->mimeData());
    if (entries.isEmpty() || !m_enabled) {
        drop->ignore();
        return true;
    }
    const QPoint pos = drop->position().toPoint();
    // The grid's hit tests use grid coordinates, while the thumbnail list uses viewport
    // coordinates as given.
    const QPoint gridPos = viewport->mapTo(ocxSpread, pos);
    if (event->type() == QEvent::DragEnter) {
        drop->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::DragMove) {
        const PaneDropEffect effect = grid ? GridDragOver(entries, gridPos.x(), gridPos.y()) : ListDragOver(entries, pos);
        const Qt::DropAction action = actionOf(effect, drop->possibleActions());
        if (action == Qt::IgnoreAction) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(action);
        drop->accept();
        return true;
    }
    // The drop: photos move and files are copied here; the source deletes nothing afterwards, so the drop reports
    // a copy.
    if (grid)
        GridDrop(entries, gridPos.x(), gridPos.y());
    else
        ListDrop(entries, pos);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Import

void ListPhotoFolderCtl::Command_EditPhotoInportFile()
{
    if (!m_node) {
        MsgBox(QStringLiteral("仕分け箱を指定してください"), MB::OKOnly | MB::Exclamation);
        return;
    }
    if (Glob().PhotoBusy || !m_photoListManager || !m_photoList)
        return;
    // Imports always go into the folder shown, never into a sub-folder.
    const std::optional<PhotoTarget> target = targetOf(m_node->FullPath);
    if (!target)
        return;
    const QStringList files = AskImportFiles(*m_photoListManager, generalAlbum());
    if (files.isEmpty())
        return;

    // The fence is built after the hourglass and is held until finishArrivals releases it, so both
    // stay up across the whole run.
    Hourglass hourglass;
    PhotoWorkFence fence(*m_photoList, m_paneBusy);
    PhotoArrivals arrivals(*m_photoListManager, m_arrivalSteps, m_actionMode);
    bool longPath = false;
    {
        // Only files within the path limit and of a supported type are passed as admitted, next to
        // the full list.
        QStringList admitted;
        for (const QString& f : files) {
            if (!PathExceedsLimit(f) && PhotoListManager::IsSupportedFile(f, generalAlbum()))
                admitted << f;
        }
        RunImportFiles(this, *m_photoListManager, files, admitted, [&](const QString& path) {
            const QString name = GetFileName(path);
            WriteDiagnosticLog(QStringLiteral(",[取込ファイル] ") + name);
            WriteDiagnosticLog(QStringLiteral(",[取込ファイル(フルパス)] ") + path);
            // A long path ends the run with Failed, and it also keeps the open dialog's folder
            // unchanged below.
            if (PathExceedsLimit(path)) {
                MsgBox(PathTooLongText(path), MB::OKOnly | MB::Critical, QStringLiteral("確認"));
                longPath = true;
                return ArrivalOutcome::Failed;
            }
            return arrivals.TakeFile(path, *target);
        });
    }
    // The folder shown is told even after a stop at a long path: its photos taken in before the stop are there.
    if (!longPath)
        m_photoListManager->setReadPath(GetParentPath(files.first()));
    finishArrivals(fence, arrivals);
}

void ListPhotoFolderCtl::finishArrivals(PhotoWorkFence& fence, PhotoArrivals& arrivals)
{
    // Moves are committed while the fence still holds the events off. The folders are announced
    // only after release, so the photo list's folder-change events are active again by then.
    arrivals.CommitMoves();
    fence.release();
    QStringList folders = arrivals.touchedFolders();
    // The folder shown is always announced, even when arrivals touched nothing.
    if (m_node)
        folders << m_node->FullPath;
    if (m_photoList)
        AnnounceFolders(*m_photoList, folders);
    RefreshView(false);
}

// Only file entries of a supported type are handed to PrepareFiles, in the order given; photo
// entries are skipped. With none of these, no preparation starts.
void ListPhotoFolderCtl::prepareFiles(const QList<DragEntry>& entries)
{
    QStringList files;
    for (const DragEntry& e : entries) {
        if (e.kind == DragEntryKind::File) {
            const QString path = DroppedFilePath(e.value);
            if (PhotoListManager::IsSupportedFile(path, generalAlbum()))
                files << path;
        }
    }
    if (!files.isEmpty())
        m_photoListManager->PrepareFiles(files);
}

// ---------------------------------------------------------------------------------------------------------------
// Drops

void ListPhotoFolderCtl::GridDrop(const QList<DragEntry>& entries, int x, int y)
{
    if (!m_node || Glob().PhotoBusy || !m_photoListManager || !m_photoList)
        return;
    const std::optional<PhotoTarget> target = gridTargetAt(x, y);
    if (!target)
        return;
    Hourglass hourglass;
    PhotoWorkFence fence(*m_photoList, m_paneBusy);
    PhotoArrivals arrivals(*m_photoListManager, m_arrivalSteps, m_actionMode);
    // A list with an entry too long for the system's paths takes nothing in.
    for (const DragEntry& e : entries) {
        if (PathExceedsLimit(e.text())) {
            MsgBox(PathTooLongText(e.text()), MB::OKOnly | MB::Critical, QStringLiteral("確認"));
            // The fence is released and the folders are announced even though nothing was taken.
            finishArrivals(fence, arrivals);
            return;
        }
    }
    // Preparation and the loop use the same name order, so the files prepared ahead are the ones
    // the loop reaches next.
    const QList<DragEntry> sorted = EntriesInNameOrder(entries);
    prepareFiles(sorted);
    QHash<QString, PhotoPtr> byKey;
    // Files go into the target. Photos already in the target folder give NotTaken, which lets the
    // loop go on.
    RunDropEntries(this, *m_photoListManager, sorted, [&](const DragEntry& e) {
        if (e.kind == DragEntryKind::File)
            return arrivals.TakeFile(DroppedFilePath(e.value), *target);
        const PhotoPtr photo = droppedPhoto(e, byKey);
        if (photo && photo->FolderKey() != target->folderKey)
            return arrivals.MovePhoto(photo, *target);
        return ArrivalOutcome::NotTaken;
    });
    // The open dialog starts next in the folder of the last file met.
    if (!sorted.isEmpty() && sorted.last().kind == DragEntryKind::File) {
        // The entry's path is used only when it is still an existing folder.
        const QString folder = GetParentPath(sorted.last().value);
        if (FolderExists(folder))
            m_photoListManager->setReadPath(folder);
    }
    finishArrivals(fence, arrivals);
}

void ListPhotoFolderCtl::ListDrop(const QList<DragEntry>& entries, const QPoint& pos)
{
    if (!m_node || Glob().PhotoBusy || !m_photoListManager || !m_photoList)
        return;
    const ThumbnailSpot spot = spotAt(pos);
    // The view mode decides what a drop onto a photo means: a reordering in icon mode, a move
    // otherwise.
    const bool iconView = ocxListView->viewMode() == QListView::IconMode;
    std::optional<PhotoTarget> target;
    // A drop onto a photo leaves the target empty. File entries then fall through to droppedPhoto,
    // which gives nullptr for them, so they end as NotTaken and nothing is prepared for them.
    if (spot.kind != ThumbnailSpot::Kind::Photo) {
        target = targetOf(spot.kind == ThumbnailSpot::Kind::Folder ? spot.key : m_node->FullPath);
        if (!target)
            return;
    }
    Hourglass hourglass;
    PhotoWorkFence fence(*m_photoList, m_paneBusy);
    PhotoArrivals arrivals(*m_photoListManager, m_arrivalSteps, m_actionMode);
    const QList<DragEntry> sorted = EntriesInNameOrder(entries);
    if (target)
        prepareFiles(sorted);
    QHash<QString, PhotoPtr> byKey;
    RunDropEntries(this, *m_photoListManager, sorted, [&](const DragEntry& e) {
        if (e.kind == DragEntryKind::File && target) {
            const QString path = DroppedFilePath(e.value);
            const ArrivalOutcome outcome = arrivals.TakeFile(path, *target);
            // Only Refused adds this message; other outcomes pass back as they are.
            if (outcome == ArrivalOutcome::Refused)
                MsgBox(GetFileName(path) + QStringLiteral(" はファイルフォーマットが対応していないため取り込めません"),
                       MB::OKOnly | MB::Exclamation);
            return outcome;
        }
        const PhotoPtr photo = droppedPhoto(e, byKey);
        if (!photo)
            return ArrivalOutcome::NotTaken;
        // A reordering that fails returns Failed, which ends the drop; placing a photo before
        // itself counts as Taken.
        if (!target && iconView)
            return placeBefore(arrivals, photo, spot.key) ? ArrivalOutcome::Taken : ArrivalOutcome::Failed;
        // Outside icon mode, a photo dropped onto a photo is moved into the folder shown.
        if (const std::optional<PhotoTarget> to = target ? target : targetOf(m_node->FullPath)) {
            if (photo->FolderKey() != to->folderKey)
                return arrivals.MovePhoto(photo, *to);
        }
        return ArrivalOutcome::NotTaken;
    });
    finishArrivals(fence, arrivals);
}

PhotoPtr ListPhotoFolderCtl::droppedPhoto(const DragEntry& entry, QHash<QString, PhotoPtr>& byKey) const
{
    if (entry.kind != DragEntryKind::Photo)
        return nullptr;
    // The album's photos by key, made at the first photo of the drop: a drop of many does not search for each.
    if (byKey.isEmpty())
        byKey = photosByKey();
    return byKey.value(entry.value);
}

bool ListPhotoFolderCtl::placeBefore(PhotoArrivals& arrivals, const PhotoPtr& photo, const QString& beforeKey)
{
    // A key with no photo, or the dropped photo itself, needs no change and is reported as
    // success.
    const PhotoPtr before = m_photoList->Item(beforeKey);
    if (!before || before == photo)
        return true;
    // A photo of another folder joins the folder shown first, then takes its place.
    if (photo->FolderKey() != m_node->FullPath) {
        const std::optional<PhotoTarget> here = targetOf(m_node->FullPath);
        if (!here || arrivals.MovePhoto(photo, *here) != ArrivalOutcome::Taken)
            return false;
    }
    // The old index is kept before the in-memory move, so a failed store can put the photo back.
    const int oldPlace = m_photoList->GetIndex(photo.get());
    m_photoList->MoveBefore(photo, before);
    // The folder's photos in the album's order get the list numbers 1..n.
    QList<PhotoPtr> order;
    for (const PhotoPtr& p : *m_photoList) {
        if (p->FolderKey() == m_node->FullPath)
            order << p;
    }
    bool stored = false;
    try {
        // An AppError counts the same as a refused store.
        stored = m_photoList->ReorderPhotos(order);
    } catch (const AppError&) {
        stored = false;
    }
    if (!stored) {
        // The album's order as its rows have it.
        m_photoList->Move(photo->key(), oldPlace);
        // The message names how many rows were to be renumbered.
        MsgBox(PhotoRowFailureText(int(order.size())), MB::OKOnly | MB::Exclamation);
        return false;
    }
    return true;
}

/*
 * Takes files and photos dropped on the photo panes into the album and works out the drop effect
 * shown while dragging. PhotoArrivals runs one drop: TakeFile brings in a new photo with its row
 * and folder place in one transaction, while MovePhoto and MoveToUnsorted go through a
 * PhotoMoveBatch that it makes on first use. The batch commits its moves about once a second and,
 * on a failed commit, puts the photos back in their values, folder keys and places. Every folder
 * that gains or loses a photo is recorded once in m_touched, and each photo taken or moved is
 * counted in m_arrived. PhotoWorkFence and FolderEventsHeld turn off the list's events for a piece
 * of work and set them back afterwards.
 */
#include "photolist/PhotoArrivals.h"

#include "album/AlbumStore.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/ProgressState.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListManager.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// The longest path the panes take, in bytes of the system's code page.
constexpr int kMaxPathBytes = 255;

// Judged by the extension of the entry's file name alone; the file itself is not opened.
bool imageFile(const DragEntry& entry)
{
    return PhotoListManager::IsSupportedExtention(GetFileExtension(EntryFileName(entry)));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Arrivals

QList<QVariant> PhotoValues(const Photo& photo)
{
    // One value per item, in the list's order, which is the order RestorePhotoValues pairs them
    // back by.
    QList<QVariant> values;
    for (const PropertyPtr& p : *photo.propertyList())
        values << p->value();
    return values;
}

void RestorePhotoValues(const Photo& photo, const QList<QVariant>& values)
{
    const QList<PropertyPtr>& items = photo.propertyList()->items();
    // Items and values are paired by index up to the shorter list, so items beyond either length
    // keep their values; only values that differ are set.
    for (qsizetype i = 0; i < items.size() && i < values.size(); ++i) {
        if (items.at(i)->value() != values.at(i))
            items.at(i)->setValue(values.at(i));
    }
}

PhotoArrivals::PhotoArrivals(PhotoListManager& intake, PhotoArrivalSteps steps, QString actionMode)
    : m_intake(intake), m_steps(std::move(steps)), m_actionMode(std::move(actionMode))
{
}

void PhotoArrivals::touch(const QString& folderKey)
{
    // Each non-empty key is kept once, in the order it was first touched.
    if (!folderKey.isEmpty() && !m_touched.contains(folderKey))
        m_touched << folderKey;
}

ArrivalOutcome PhotoArrivals::TakeFile(const QString& path, const PhotoTarget& target, PhotoPtr* taken)
{
    // Refused when there is no list or the intake does not admit the file, NotTaken when no photo
    // could be made from it, Failed after a message when its row, a commit or the batch commit
    // failed, and Taken otherwise.
    PhotoList* photos = m_intake.photoList();
    // The moves so far are committed before a file comes in: the intake's transactions never nest in theirs.
    if (!CommitMoves())
        return ArrivalOutcome::Failed;
    if (!photos || !m_intake.AdmitPhotoFile(path))
        return ArrivalOutcome::Refused;
    // The new row and its place in the folder are written in one transaction: one commit per photo, as for any
    // other intake.
    AlbumStore* rows = photos->store();
    // False without a store or when the transaction cannot begin; the photo's steps then run
    // without one, and nothing is committed or rolled back here.
    const bool together = rows && rows->BeginTrans();
    const PhotoPtr photo = m_intake.AddPhotoFromFile(path);
    if (!photo) {
        if (together)
            rows->Rollback();
        return ArrivalOutcome::NotTaken;
    }
    const QString fileName = GetFileName(path);
    if (m_steps.titleDefaults)
        m_steps.titleDefaults(*photo, m_actionMode, fileName);
    if (m_steps.levelFill)
        m_steps.levelFill(*photo, target.folderKey);
    // The row first: a photo whose row stays in the unsorted box goes again, so the album keeps no stray photo.
    const bool placed = !rows || rows->UpdatePhotoFolderData(*photo, target.folderNo);
    if (!placed)
        DiscardNewPhoto(*photos, photo, kUnsortedBoxKey);
    // Only a photo that was placed needs undoing here; one that was not has already been
    // discarded, and the message below covers it whether the commit succeeded or not.
    if (together && !rows->CommitTrans() && placed) {
        // Nothing of the photo reached the album (the commit undid its row): its list entry and files go too.
        photos->setStore(nullptr);
        photos->Remove(photo);
        photos->setStore(rows);
        // The copied photo file and its thumbnail are deleted by path, since the list entry is
        // already gone.
        DeleteFileForce(photo->PhotoFolder() + photo->PhotoFileName());
        DeleteFileForce(photo->StampFullPath());
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return ArrivalOutcome::Failed;
    }
    if (!placed) {
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return ArrivalOutcome::Failed;
    }
    photo->setFolderKey(target.folderKey);
    touch(target.folderKey);
    ++m_arrived;
    // This photo's transaction is closed: the batch may commit (a failed commit, or a failure to place the photo's
    // files after it, took the photo out again; the message was shown).
    if (!m_intake.CommitBatchIfDue() || !photos->Holds(photo.get()))
        return ArrivalOutcome::Failed;
    if (taken)
        *taken = photo;
    return ArrivalOutcome::Taken;
}

ArrivalOutcome PhotoArrivals::MovePhoto(const PhotoPtr& photo, const PhotoTarget& target)
{
    PhotoList* photos = m_intake.photoList();
    if (!photos || !photo)
        return ArrivalOutcome::NotTaken;
    const QString source = photo->FolderKey();
    // Captured before levelFill changes the photo, so a failed move or rollback restores the
    // values it had before the drop.
    const QList<QVariant> before = PhotoValues(*photo);
    if (m_steps.levelFill)
        m_steps.levelFill(*photo, target.folderKey);
    const qint32 folderNo = target.folderNo;
    if (!moves()->AddToFolderEnd(photo, before, folderNo)) {
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return ArrivalOutcome::Failed;
    }
    photo->setFolderKey(target.folderKey);
    // Last in the album's order (found by the photo itself: a drop of many does not compare keys for each).
    if (photos->count() > 1)
        photos->MoveAfter(photo, photos->IndexItem(photos->count()));
    // Both the folder left and the folder entered are recorded.
    touch(source);
    touch(target.folderKey);
    ++m_arrived;
    return moves()->CommitIfDue() ? ArrivalOutcome::Taken : ArrivalOutcome::Failed;
}

ArrivalOutcome PhotoArrivals::MoveToUnsorted(const PhotoPtr& photo)
{
    PhotoList* photos = m_intake.photoList();
    if (!photos || !photo)
        return ArrivalOutcome::NotTaken;
    const QString source = photo->FolderKey();
    // The lambda is run inside Add, before this call returns, so capturing by reference is enough.
    if (!moves()->Add(photo, PhotoValues(*photo), [&](AlbumStore& rows) { return rows.MovePhotoToUnsorted(*photo); })) {
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return ArrivalOutcome::Failed;
    }
    photo->setFolderKey(kUnsortedBoxKey);
    touch(source);
    touch(kUnsortedBoxKey);
    ++m_arrived;
    return moves()->CommitIfDue() ? ArrivalOutcome::Taken : ArrivalOutcome::Failed;
}

bool PhotoArrivals::CommitMoves()
{
    // True when no move was ever made, as the batch is made only by moves().
    return !m_moves || m_moves->Commit();
}

PhotoMoveBatch* PhotoArrivals::moves()
{
    // Made on first use for the intake's list; callers have already checked that the list exists.
    if (!m_moves)
        m_moves = std::make_unique<PhotoMoveBatch>(*m_intake.photoList());
    return m_moves.get();
}

// ---------------------------------------------------------------------------------------------------------------
// Moves in batches

namespace {

// A second of work per commit, as the intake's batches.
constexpr qint64 kMoveBatchMsecs = 1000;
// The photos a failed batch's message names.
constexpr int kNamedPhotos = 10;

} // namespace

PhotoMoveBatch::PhotoMoveBatch(PhotoList& photos) : m_list(photos)
{
}

PhotoMoveBatch::~PhotoMoveBatch()
{
    // A batch dropped with moves still open commits them; a failure shows its message and puts the
    // photos back.
    Commit();
}

bool PhotoMoveBatch::Add(const PhotoPtr& photo, const QList<QVariant>& before,
                         const std::function<bool(AlbumStore&)>& write)
{
    AlbumStore* rows = m_list.store();
    // Without a store the move touches only the list; nothing is recorded, so nothing is put back
    // later.
    if (!rows)
        return true;
    // A transaction of someone else's takes the row in its own; otherwise the batch's is begun by its first move.
    if (!m_open && rows->TransactionDepth() == 0) {
        m_open = rows->BeginTrans();
        m_clock.start();
    }
    // The row alone in a transaction nested in the batch's: a row that fails leaves nothing of itself behind.
    const bool nested = rows->BeginTrans();
    if (!write(*rows)) {
        if (nested)
            rows->Rollback();
        RestorePhotoValues(*photo, before);
        return false;
    }
    if (nested && !rows->CommitTrans()) {
        rows->Rollback();
        RestorePhotoValues(*photo, before);
        return false;
    }
    // Recorded before MovePhoto reorders the list or sets the new folder key, so the index and
    // folder key kept here are the photo's old ones.
    if (m_open)
        m_moves.append({photo, before, photo->FolderKey(), m_list.GetIndex(photo.get())});
    return true;
}

bool PhotoMoveBatch::AddToFolderEnd(const PhotoPtr& photo, const QList<QVariant>& before, qint32 folderNo)
{
    return Add(photo, before, [&](AlbumStore& rows) { return rows.UpdatePhotoFolderData(*photo, folderNo); });
}

bool PhotoMoveBatch::CommitIfDue()
{
    // With the first move at 0 ms, a move at 400 ms commits nothing and one at 1000 ms commits the
    // batch.
    if (!m_open || m_clock.elapsed() < kMoveBatchMsecs)
        return true;
    return Commit();
}

bool PhotoMoveBatch::Commit()
{
    if (!m_open)
        return true;
    m_open = false;
    AlbumStore* rows = m_list.store();
    if (rows && rows->CommitTrans()) {
        m_moves.clear();
        return true;
    }
    // The store is rolled back first, then the list's moves are undone to match it.
    if (rows)
        rows->Rollback();
    QStringList names;
    for (const Move& m : std::as_const(m_moves)) {
        try {
            // PhotoFileName can throw AppError; the photo's key names it instead.
            names << m.photo->PhotoFileName();
        } catch (const AppError&) {
            names << m.photo->key();
        }
    }
    rollback();
    MsgBox(FailureText(names), MB::OKOnly | MB::Exclamation);
    return false;
}

void PhotoMoveBatch::rollback()
{
    // The photos go back in the reverse order of their moves, so each finds its old place as it was.
    const QList<Move> moved = std::exchange(m_moves, {});
    // Reverse order keeps places right: A at 3 moves to the end, then B (now at 3) does. Undoing B
    // puts it at 3, then A goes to 3 and pushes B to 4, as at the start.
    for (auto m = moved.crbegin(); m != moved.crend(); ++m) {
        // An index of 0 means the photo is no longer in the list.
        if (m_list.GetIndex(m->photo.get()) == 0)
            continue; // no longer in the album
        RestorePhotoValues(*m->photo, m->before);
        if (m->photo->FolderKey() != m->folderKey)
            m->photo->setFolderKey(m->folderKey);
        // A stored place past the current count is skipped, so the photo stays where it is.
        if (m->place >= 1 && m->place <= m_list.count())
            m_list.Move(m->photo->key(), m->place);
    }
}

QString PhotoMoveBatch::FailureText(const QStringList& fileNames)
{
    // The count covers every photo, but only the first kNamedPhotos are named and the rest are
    // counted.
    return PhotoRowFailureText(int(fileNames.size())) + ListWithRest(fileNames, kNamedPhotos, QStringLiteral("\r\n"));
}

void AnnounceFolders(PhotoList& photos, const QStringList& folderKeys)
{
    QSet<QString> told;
    // Empty keys are skipped and repeated ones announced once, in the order they first appear.
    for (const QString& key : folderKeys) {
        if (key.isEmpty() || told.contains(key))
            continue;
        told.insert(key);
        photos.changeFolderKey(key);
    }
}

FolderEventsHeld::FolderEventsHeld(PhotoList& photos) : m_photos(photos), m_were(photos.EnableEvent())
{
    // The previous setting is kept so the destructor restores it, not simply re-enables events,
    // and it does so before announcing the folders collected.
    photos.setEnableEvent(false);
}

FolderEventsHeld::~FolderEventsHeld()
{
    m_photos.setEnableEvent(m_were);
    AnnounceFolders(m_photos, m_folders);
}

void FolderEventsHeld::announce(const QString& folderKey)
{
    if (!m_announced.contains(folderKey)) {
        m_announced.insert(folderKey);
        m_folders << folderKey;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Entries

QString EntryFileName(const DragEntry& entry)
{
    const QString& v = entry.value;
    // Cut at whichever separator comes last, so "C:\a/b.jpg" gives "b.jpg". Only File entries are
    // cut; other kinds are returned whole.
    const qsizetype cut = std::max(v.lastIndexOf(QLatin1Char('\\')), v.lastIndexOf(QLatin1Char('/')));
    return entry.kind == DragEntryKind::File && cut >= 0 ? v.mid(cut + 1) : v;
}

QList<DragEntry> EntriesInNameOrder(QList<DragEntry> entries)
{
    // Compared without case; a stable sort keeps entries with equal names in their dropped order.
    std::stable_sort(entries.begin(), entries.end(), [](const DragEntry& a, const DragEntry& b) {
        return EntryFileName(a).compare(EntryFileName(b), Qt::CaseInsensitive) < 0;
    });
    return entries;
}

bool PassedOverEntry(const DragEntry& entry)
{
    return entry.kind != DragEntryKind::Photo && entry.kind != DragEntryKind::File;
}

QString NameOnDisk(const QString& path)
{
    const QFileInfo info(path);
    // Empty when nothing exists at the path; otherwise the file name as QFileInfo reports it from
    // the file system.
    return info.exists() ? info.fileName() : QString();
}

QString DroppedFilePath(const QString& entry)
{
    return QDir(GetParentPath(entry)).filePath(NameOnDisk(entry));
}

bool PathExceedsLimit(const QString& path)
{
    // Counted in CP932 bytes, where most Japanese characters take two, so a path of 128 such
    // characters is 256 bytes and over the limit.
    return platform::toCp932(path).size() > kMaxPathBytes;
}

QString PathTooLongText(const QString& path)
{
    return path + QStringLiteral("\r\n\r\n") + QStringLiteral("パスが255バイトを超えています。")
        + QStringLiteral("\r\n") + QStringLiteral("フォルダ名・ファイル名を短くするか、フォルダを省略するなど、")
        + QStringLiteral("\r\n") + QStringLiteral("パスを短くしてください。") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("ファイルの登録を中断します。");
}

QString PhotoRowFailureText(int count)
{
    return QStringLiteral("写真データの更新に失敗しました（") + QString::number(count) + QStringLiteral("件）");
}


// ---------------------------------------------------------------------------------------------------------------
// The fence

PhotoWorkFence::PhotoWorkFence(PhotoList& photos, bool& paneBusy) : m_photos(&photos), m_paneBusy(&paneBusy)
{
    // Events are turned off and both busy flags raised until release.
    m_eventsWere = photos.EnableEvent();
    photos.setEnableEvent(false);
    Glob().PhotoBusy = true;
    paneBusy = true;
}

PhotoWorkFence::~PhotoWorkFence()
{
    release();
}

void PhotoWorkFence::restoreEvents()
{
    // Events are set back only once, whether by restoreEvents or by release.
    if (!m_photos || m_eventsRestored)
        return;
    m_photos->setEnableEvent(m_eventsWere);
    m_eventsRestored = true;
}

void PhotoWorkFence::release()
{
    // m_photos is set to null at the end, so a second release (the destructor after an explicit
    // one) does nothing.
    if (!m_photos)
        return;
    restoreEvents();
    *m_paneBusy = false;
    Glob().PhotoBusy = false;
    m_photos = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Drag over

PaneDropEffect GridDragOverEffect(const QList<DragEntry>& entries, const QString& targetFolderKey,
                                  const PhotoList& photos)
{
    // The last decisive entry sets the effect: a file sets Copy and a photo from another folder
    // sets Move. Any non-image file makes the whole drag None, and a photo key not in the list
    // ends the scan, keeping the effect found so far.
    PaneDropEffect effect = PaneDropEffect::None;
    for (const DragEntry& e : entries) {
        if (PassedOverEntry(e))
            continue;
        if (e.kind == DragEntryKind::File) {
            if (!imageFile(e))
                return PaneDropEffect::None;
            effect = PaneDropEffect::Copy;
            continue;
        }
        const PhotoPtr photo = photos.Item(e.value);
        if (!photo)
            break;
        if (photo->FolderKey() != targetFolderKey)
            effect = PaneDropEffect::Move;
    }
    return effect;
}

PaneDropEffect ThumbnailDragOverEffect(const QList<DragEntry>& entries, const ThumbnailSpot& spot,
                                       const QString& currentFolderKey, bool iconView, const PhotoList& photos,
                                       bool* highlight)
{
    using Kind = ThumbnailSpot::Kind;
    PaneDropEffect effect = PaneDropEffect::None;
    bool candidate = false;
    for (const DragEntry& e : entries) {
        // Unlike the grid, a non-image file is skipped rather than refusing the whole drag.
        if (PassedOverEntry(e) || (e.kind == DragEntryKind::File && !imageFile(e)))
            continue;
        if (e.kind == DragEntryKind::File) {
            // A file over a photo changes nothing; only a folder spot asks for highlighting.
            if (spot.kind != Kind::Photo) {
                effect = PaneDropEffect::Copy;
                candidate = spot.kind == Kind::Folder;
            }
            continue;
        }
        const PhotoPtr photo = photos.Item(e.value);
        if (!photo)
            break;
        switch (spot.kind) {
        case Kind::None:
            if (photo->FolderKey() != currentFolderKey)
                effect = PaneDropEffect::Move;
            break;
        case Kind::Photo:
            // In icon view a photo dropped on a photo is a move even within the same folder.
            if (iconView)
                effect = PaneDropEffect::Move;
            break;
        case Kind::Folder:
            if (spot.key != photo->FolderKey()) {
                effect = PaneDropEffect::Move;
                candidate = true;
            }
            break;
        }
    }
    if (highlight)
        *highlight = candidate;
    return effect;
}

PaneDropEffect UnsortedBoxDragOverEffect(const QList<DragEntry>& entries, bool fromBox, const PhotoList& photos)
{
    // Photos dragged out of the box are never dropped back on it; otherwise the first photo or
    // image file that decides gives the effect.
    if (fromBox)
        return PaneDropEffect::None;
    for (const DragEntry& e : entries) {
        if (PassedOverEntry(e))
            continue;
        if (e.kind == DragEntryKind::Photo) {
            const PhotoPtr photo = photos.Item(e.value);
            if (!photo)
                return PaneDropEffect::None;
            if (photo->FolderKey() != kUnsortedBoxKey)
                return PaneDropEffect::Move;
            continue;
        }
        if (imageFile(e))
            return PaneDropEffect::Copy;
    }
    return PaneDropEffect::None;
}

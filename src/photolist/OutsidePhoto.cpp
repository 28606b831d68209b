#include "photolist/OutsidePhoto.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumStore.h"
#include "album/ImportSource.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoListManager.h"
#include "photolist/StagedPhotoFiles.h"
#include "platform/FaultPoints.h"

#include <QFileInfo>

namespace {

bool sourceThere(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The drawing rows of the photo's items that belong to the drawings it comes with. Items naming anything else
// (values taken over from outside data without their files) must not become rows: a row is a drawing of the album,
// and its name would be followed when the drawing is exported or deleted.
QList<DraftRow> takenDrawingRows(const OutsidePhoto& outside)
{
    QStringList taken;
    for (const OutsideDrawing& d : outside.drawings)
        taken << d.draft->DraftFileName();
    QList<DraftRow> rows;
    for (const DraftRow& row : DraftRowsOf(*outside.photo)) {
        if (taken.contains(row.DraftFileName))
            rows << row;
    }
    return rows;
}

} // namespace

QString OutsideDrawingSource(const QString& folder, const QString& name, QString& refusal)
{
    const QString source = ImportSource::ExtensionOf(name).isEmpty() ? QString() : ImportSource::FileIn(folder, name);
    if (source.isEmpty())
        refusal = VisibleName(name) + QStringLiteral("（ファイル名が正しくありません）");
    return source;
}

QString OutsidePhotoSource(const QString& folder, const QString& name, bool generalAlbum, QString& refusal)
{
    const QString source = OutsideDrawingSource(folder, name, refusal);
    if (!source.isEmpty() && !PhotoListManager::IsSupportedFile(name, generalAlbum)) {
        refusal = VisibleName(name) + QStringLiteral("（取り込めないファイル形式です）");
        return QString();
    }
    return source;
}

QString RefusedOutsidePhotosText(const QStringList& entries)
{
    // A file of thousands of photos refused is one readable box: the first ones named, the rest counted.
    return QStringLiteral("次の写真は取り込めませんでした。")
        + ListWithRest(entries, kRefusedPhotosShown, QStringLiteral("\r\n"));
}

PhotoPtr NewOutsidePhoto(PhotoList& photos, const QString& extension)
{
    auto photo = std::make_shared<Photo>();
    photo->setParent(&photos);
    const PropertyListPtr& model = photos.PhotoPropertyList();
    photo->setPropertyList(model ? model->Clone() : std::make_shared<PropertyList>());
    photo->setPhotoFolder(photos.PhotoFolder());
    photo->setStampFolder(photos.StampFolder());
    photo->setKey(photos.GetNewKey());
    photo->setPhotoFileName(photo->key() + QLatin1Char('.') + extension);
    photo->setStampFileName(StampFileNameForKey(photo->key()));
    return photo;
}

DraftPtr NewOutsideDrawing(PhotoList& photos, const QString& extension)
{
    DraftList& drafts = *photos.draftList();
    auto draft = std::make_shared<Draft>();
    draft->setParent(&drafts);
    draft->setDraftFolder(drafts.DraftFolder());
    draft->setKey(drafts.GetNewKey());
    draft->setDraftFileName(draft->key() + QLatin1Char('.') + extension);
    return draft;
}

OutsideFiles FilesOf(const OutsidePhoto& outside)
{
    OutsideFiles files;
    if (sourceThere(outside.sourceFile)) {
        const QString target = NativePath(outside.photo->PhotoFullPath());
        files.copies.append({outside.sourceFile, target});
        files.stampSource = target;
        files.stampTarget = NativePath(outside.photo->StampFullPath());
    }
    for (const OutsideDrawing& d : outside.drawings) {
        if (sourceThere(d.sourceFile))
            files.copies.append({d.sourceFile, NativePath(d.draft->DraftFullPath())});
    }
    return files;
}

StagedOutside StageOutsideFiles(const OutsideFiles& files)
{
    StagedOutside staged;
    staged.files = std::make_unique<StagedPhotoFiles>();
    try {
        QString stampFrom;
        for (const auto& [source, target] : files.copies) {
            const QString written = staged.files->copy(source, target);
            if (target == files.stampSource)
                stampFrom = written;
        }
        if (!stampFrom.isEmpty())
            PhotoListManager::MakeStampFile(stampFrom, staged.files->reserve(files.stampTarget));
    } catch (const AppError& e) {
        staged.error = e.description() + QStringLiteral("\r\n") + e.source();
        staged.files->removeAll();
    }
    return staged;
}

namespace {

// The photo's rows: its own, its place at the end of the folder and its drawings', in one transaction (a savepoint
// inside a batch's). False after a message when they could not be written; none of them stays.
bool writeRows(AlbumStore& store, const OutsidePhoto& outside, const PhotoTarget& target)
{
    if (!store.BeginTrans()) {
        MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
        return false;
    }
    // AddPhotoData and InsertDraftRow show their own box when they fail.
    bool ok = store.AddPhotoData(*outside.photo);
    bool shown = !ok;
    if (ok) {
        ok = store.UpdatePhotoFolderData(*outside.photo, target.folderNo);
        shown = false;
    }
    for (const DraftRow& row : takenDrawingRows(outside)) {
        if (!ok)
            break;
        ok = store.InsertDraftRow(row);
        shown = !ok;
    }
    if (ok)
        ReachFaultPoint("outside.rows");
    if (ok && !store.CommitTrans()) {
        ok = false;
        shown = false;
    }
    if (!ok) {
        store.Rollback();
        if (!shown)
            MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
    }
    return ok;
}

// Once the rows are committed: the staged files take their names and the photo joins the album (its drawings the
// drawing list). When a file cannot take its name, the photo's rows go again and it does not join (false after the
// message).
bool placeAndJoin(PhotoList& photos, const OutsidePhoto& outside, StagedPhotoFiles& files, const PhotoTarget& target,
                  const std::shared_ptr<const PropertyList>& layout)
{
    const PhotoPtr& photo = outside.photo;
    AlbumStore* store = photos.store();
    if (!files.place()) {
        const QString why = files.failureMessage();
        files.removeAll();
        if (store) {
            qint32 photoNo = 0;
            QStringList drawingNames;
            if (store->BeginTrans()) {
                if (store->DeletePhotoData(photo->PhotoFileName(), &photoNo)
                    && store->DeleteDraftFromPhoto(PhotoNumberOf(photo->key()), &drawingNames))
                    store->CommitTrans();
                else
                    store->Rollback();
            }
        }
        MsgBox(QStringLiteral("パス名が無効です。") + QStringLiteral("\r\n") + NativePath(photo->PhotoFullPath())
                   + QStringLiteral("\r\n") + why,
               MB::OKOnly | MB::Exclamation);
        return false;
    }
    files.keep();
    // A photo whose items are the album's, in their order, keeps its values beside the album's shared items as the
    // photos of an opened album do: a few hundred bytes a photo instead of an object for every item.
    if (layout) {
        const PropertyList& list = *photo->propertyList();
        if (!list.IsCompact() && list.count() == layout->count()) {
            QList<QVariant> values;
            values.reserve(list.count());
            const QList<PropertyPtr>& own = list.items();
            const QList<PropertyPtr>& shared = layout->items();
            for (qsizetype i = 0; i < own.size() && own.at(i)->key() == shared.at(i)->key(); ++i)
                values << own.at(i)->value();
            if (values.size() == own.size())
                photo->setPropertyList(PropertyList::WithValues(layout, values));
        }
    }
    for (const OutsideDrawing& d : outside.drawings)
        photos.draftList()->Add(d.draft);
    photos.Add(photo);
    photo->setFolderKey(target.folderKey);
    return true;
}

} // namespace

OutsidePhotoBatch::OutsidePhotoBatch(PhotoList& photos, bool shareItems) : m_photos(photos)
{
    if (const PropertyListPtr& model = photos.PhotoPropertyList(); model && shareItems)
        m_layout = model->Clone();
}

OutsidePhotoBatch::~OutsidePhotoBatch()
{
    if (m_open)
        m_photos.store()->Rollback();
    // The staged files of photos not taken go with them.
}

bool OutsidePhotoBatch::Add(const OutsidePhoto& outside, StagedOutside staged, const PhotoTarget& target)
{
    // 1. The files are under their staged names: the copy and its thumbnail, the drawings.
    if (!staged.error.isEmpty() || !staged.files) {
        MsgBox(staged.error, MB::OKOnly | MB::Exclamation);
        return false;
    }
    // 2. The rows, inside the batch's transaction.
    if (AlbumStore* store = m_photos.store()) {
        if (!m_open) {
            if (!store->BeginTrans()) {
                MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
                return false;
            }
            m_open = true;
        }
        if (!writeRows(*store, outside, target))
            return false;
    }
    m_pending.push_back({outside, std::move(staged.files), target});
    return true;
}

bool OutsidePhotoBatch::Commit(QStringList* joinedFolders)
{
    std::vector<Pending> pending = std::exchange(m_pending, {});
    if (m_open) {
        m_open = false;
        AlbumStore* store = m_photos.store();
        if (!store->CommitTrans()) {
            // Whatever the store still holds of the batch goes too; the staged files go with `pending`. A batch that
            // held no photo (its only one failed) has lost nothing.
            store->Rollback();
            if (pending.empty())
                return true;
            MsgBox(PhotoRowFailureText(int(pending.size())), MB::OKOnly | MB::Exclamation);
            return false;
        }
        ReachFaultPoint("outside.committed");
    }
    // 3. and 4. The files take their names, the photos join the album.
    bool ok = true;
    for (Pending& p : pending) {
        if (placeAndJoin(m_photos, p.outside, *p.files, p.target, m_layout)) {
            if (joinedFolders)
                *joinedFolders << p.target.folderKey;
        } else {
            ok = false;
        }
    }
    return ok;
}

bool TakeOutsidePhoto(PhotoList& photos, const OutsidePhoto& outside, const PhotoTarget& target)
{
    return TakeStagedOutsidePhoto(photos, outside, StageOutsideFiles(FilesOf(outside)), target);
}

bool TakeStagedOutsidePhoto(PhotoList& photos, const OutsidePhoto& outside, StagedOutside staged,
                            const PhotoTarget& target)
{
    OutsidePhotoBatch batch(photos, false);
    return batch.Add(outside, std::move(staged), target) && batch.Commit();
}

ImportStopStep CommitAndConfirmStop(ProgressState& progress, const std::function<bool()>& commit)
{
    if (!progress.stopRequested())
        return ImportStopStep::GoOn;
    if (!commit())
        return ImportStopStep::Failed;
    return StopConfirmed(progress) ? ImportStopStep::Stop : ImportStopStep::GoOn;
}

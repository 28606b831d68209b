#include "photolist/OutsidePhoto.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumStore.h"
#include "album/ImportSource.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FaultPoints.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoListManager.h"
#include "photolist/StagedPhotoFiles.h"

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
    const QString source =
        ImportSource::ExtensionOf(name).isEmpty() ? QString() : ImportSource::FileIn(folder, name);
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
    return QStringLiteral("次の写真は取り込めませんでした。") + ListWithRest(entries, kRefusedPhotosShown, QStringLiteral("\r\n"));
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

bool TakeOutsidePhoto(PhotoList& photos, const OutsidePhoto& outside, const PhotoTarget& target)
{
    return TakeStagedOutsidePhoto(photos, outside, StageOutsideFiles(FilesOf(outside)), target);
}

bool TakeStagedOutsidePhoto(PhotoList& photos, const OutsidePhoto& outside, StagedOutside staged,
                            const PhotoTarget& target)
{
    const PhotoPtr& photo = outside.photo;
    // 1. The files are under their staged names: the copy and its thumbnail, the drawings.
    if (!staged.error.isEmpty() || !staged.files) {
        MsgBox(staged.error, MB::OKOnly | MB::Exclamation);
        return false;
    }
    StagedPhotoFiles& files = *staged.files;

    // 2. The rows in one transaction: the photo's, its place at the end of the folder, its drawings'.
    AlbumStore* store = photos.store();
    if (store) {
        if (!store->BeginTrans()) {
            MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
            return false;
        }
        // AddPhotoData and InsertDraftRow show their own box when they fail.
        bool ok = store->AddPhotoData(*photo);
        bool shown = !ok;
        if (ok) {
            ok = store->UpdatePhotoFolderData(*photo, target.folderNo);
            shown = false;
        }
        for (const DraftRow& row : takenDrawingRows(outside)) {
            if (!ok)
                break;
            ok = store->InsertDraftRow(row);
            shown = !ok;
        }
        if (ok)
            ReachFaultPoint("outside.rows");
        if (ok && !store->CommitTrans()) {
            ok = false;
            shown = false;
        }
        if (!ok) {
            store->Rollback();
            if (!shown)
                MsgBox(PhotoRowFailureText(1), MB::OKOnly | MB::Exclamation);
            return false;
        }
    }

    // 3. The files take their names; when one cannot, the rows go again.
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

    // 4. The photo and its drawings join the album.
    for (const OutsideDrawing& d : outside.drawings)
        photos.draftList()->Add(d.draft);
    photos.Add(photo);
    photo->setFolderKey(target.folderKey);
    return true;
}

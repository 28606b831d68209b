// The photo list pane's commands on the selected photos: the delete, the photo to the clipboard window, photos
// written to the disk, shooting dates from the Exif data, the digest marks, and the photos handed to the image
// editor, the file properties, the print preview and the delivery export.
#include "photolist/ListPhotoFolderCtl.h"

#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/mdl_Spread.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "photolist/ArrivalLoops.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoListCommandRules.h"
#include "photolist/PhotoListManager.h"
#include "photolist/PhotoThumbnailModel.h"
#include "photolist/ThumbnailCache.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>

#include <cerrno>

namespace {

const QString kShootingDateHeader = QStringLiteral("撮影年月日");
const QString kDigestHeader = QStringLiteral("ﾀﾞｲｼﾞｪｽﾄ");
const QString kJapaneseNameKey = QStringLiteral("写真ファイル日本語名");

} // namespace

void ListPhotoFolderCtl::registerPhotoCommands()
{
    setCommandHandler(QStringLiteral("EditDelete"), [this] { Command_EditDelete(true); });
    setCommandHandler(QStringLiteral("EditPhotoExportClipboard"), [this] { Command_EditPhotoExportClipboard(); });
    setCommandHandler(QStringLiteral("EditPhotoExportDisk"), [this] { Command_EditPhotoExportDisk(); });
    setCommandHandler(QStringLiteral("mnuPhotoExifget"), [this] { Command_mnuPhotoExifget(); });
    setCommandHandler(QStringLiteral("ToolPrintDigest"), [this] { Command_AddDigest(); });
    setCommandHandler(QStringLiteral("EditPhotoCopy"), [this] { Command_PhotoCopy(); });
    setCommandHandler(QStringLiteral("EditPhotoCut"), [this] { Command_PhotoCopy(); });
    setCommandHandler(QStringLiteral("EditPhotoPaste"), [this] { Command_PhotoPaste(); });
    setCommandHandler(QStringLiteral("EditPhotoCutIns"), [this] { Command_PhotoCutIns(); });
    setCommandHandler(QStringLiteral("EditCopy"), [this] { Command_EditCopy(); });
    setCommandHandler(QStringLiteral("EditPaste"), [this] { Command_EditPaste(); });
}

void ListPhotoFolderCtl::setServices(PhotoListServices services)
{
    m_services = std::move(services);
    registerServiceCommands();
}

void ListPhotoFolderCtl::registerServiceCommands()
{
    const auto offer = [this](const char* key, bool available, std::function<void()> work) {
        setCommandHandler(QLatin1String(key), available ? std::move(work) : std::function<void()>());
    };
    offer("EditPhotoImage", bool(m_services.editImage), [this] { Command_EditPhotoImage(); });
    offer("mnuProperty", bool(m_services.fileProperty), [this] { Command_mnuProperty(); });
    offer("PopupPrint", bool(m_services.printPhotos), [this] { Command_PopupPrint(); });
    offer("PopupExportXML", bool(m_services.exportSelected), [this] { Command_PopupExportXML(); });
}

QList<int> ListPhotoFolderCtl::selectedPhotoRows() const
{
    QList<int> rows;
    for (const int r : SelectedRowNumbers()) {
        if (m_rows->IsPhotoRow(r))
            rows << r;
    }
    return rows;
}

QList<ListPhotoFolderCtl::SelectedPhoto> ListPhotoFolderCtl::selectedPhotos() const
{
    QList<SelectedPhoto> selected;
    if (!m_photoList)
        return selected;
    // The album's photos by key once: a selection of many does not search the album for each.
    const QHash<QString, PhotoPtr> byKey = photosByKey();
    if (!m_reportView) {
        QList<int> items;
        for (const QModelIndex& i : ocxListView->selectionModel()->selectedIndexes())
            items << i.row();
        std::sort(items.begin(), items.end());
        for (const int r : std::as_const(items)) {
            if (const PhotoPtr p = m_thumbnails->isPhoto(r) ? byKey.value(m_thumbnails->key(r)) : nullptr)
                selected.append({p, m_thumbnails->text(r)});
        }
        return selected;
    }
    for (const int r : selectedPhotoRows()) {
        if (const PhotoPtr p = byKey.value(m_rows->PhotoKey(r)))
            selected.append({p, ocxSpread->text(PhotoListColumns::kTitleCol, r)});
    }
    return selected;
}

// ---------------------------------------------------------------------------------------------------------------
// Delete

void ListPhotoFolderCtl::Command_EditDelete(bool ask)
{
    if (Glob().PhotoBusy || !m_photoList)
        return;
    const QList<SelectedPhoto> selected = selectedPhotos();
    if (selected.isEmpty())
        return;
    QStringList keys;
    for (const SelectedPhoto& s : selected)
        keys << s.photo->key();
    if (ask
        && MsgBox(PhotoDeleteQuestion(int(keys.size()), selected.last().name),
                  MB::YesNo | MB::Question | MB::DefaultButton2, QStringLiteral("削除確認"))
               != MsgResult::Yes)
        return;
    PhotoWorkFence fence(*m_photoList, m_paneBusy);
    emit m_photoList->Update();
    if (ask) {
        RunPhotoDelete(this, *m_photoList, keys);
    } else {
        DeletePhotos(*m_photoList, keys, nullptr);
    }
    fence.restoreEvents();
    if (m_node)
        m_photoList->changeFolderKey(m_node->FullPath);
    fence.release();
    SetSelectionCommands(!m_reportView && ocxListView->selectionModel()->hasSelection());
}

// ---------------------------------------------------------------------------------------------------------------
// Photos out of the album

void ListPhotoFolderCtl::Command_EditPhotoExportClipboard()
{
    const QList<SelectedPhoto> selected = selectedPhotos();
    if (!selected.isEmpty() && m_photoListManager)
        m_photoListManager->ExportPhotoToClipboard(*selected.first().photo);
}

void ListPhotoFolderCtl::Command_EditPhotoExportDisk()
{
    const QList<SelectedPhoto> selected = selectedPhotos();
    if (selected.isEmpty())
        return;
    const auto source = [](const Photo& photo) { return NativePath(photo.PhotoFullPath()); };
    const auto extension = [](const Photo& photo) { return QFileInfo(photo.PhotoFileName()).suffix(); };
    if (selected.size() == 1) {
        const SelectedPhoto& s = selected.first();
        FileDialogRequest request;
        request.title = QStringLiteral("名前を付けて写真の保存");
        request.filter = PhotoSaveFilter(extension(*s.photo));
        request.defaultName = PhotoExportFileName(s.name, extension(*s.photo));
        const QString target = messageSeam().saveFile(request);
        // A cancel, and a copy that fails, end the command without a word; a photo the copy does not take (a link out
        // of the album, what is no regular file) is named with why.
        CopySourceRefusal refused;
        if (target.isEmpty())
            return;
        if (!CopyAlbumFileSilent(source(*s.photo), target, CopyDurability::Durable, &refused)) {
            if (!refused.file.isEmpty())
                MsgBox(QDir::toNativeSeparators(refused.file) + QStringLiteral(" : ") + refused.reason,
                       MB::OKOnly | MB::Exclamation, QStringLiteral("名前を付けて写真の保存"));
            return;
        }
        MsgBox(QStringLiteral("「") + s.name + QStringLiteral("」を保存しました"), MB::OKOnly | MB::Information,
               QStringLiteral("保存終了"));
        return;
    }
    const QString folder = messageSeam().chooseFolder(QStringLiteral("写真を保存するフォルダを選んでください"), QString());
    if (folder.isEmpty())
        return;
    int saved = 0;
    int skipped = 0;
    int unnamed = 0;
    for (const SelectedPhoto& s : selected) {
        const std::optional<QString> target = PhotoExportPath(folder, s.name, extension(*s.photo));
        if (!target) {
            ++unnamed;
        } else if (QFileInfo::exists(*target)) {
            ++skipped;
        } else if (CopyAlbumFileSilent(source(*s.photo), *target)) {
            ++saved;
        } else {
            ++unnamed;
        }
    }
    MsgBox(PhotoExportDoneText(saved, skipped, unnamed), MB::OKOnly | MB::Information, QStringLiteral("保存終了"));
}

// ---------------------------------------------------------------------------------------------------------------
// Shooting dates and digest marks (on the grid's selected rows in either view)

void ListPhotoFolderCtl::Command_mnuPhotoExifget()
{
    if (!m_photoList)
        return;
    CellGrid& grid = *ocxSpread;
    for (const int row : selectedPhotoRows()) {
        const PhotoPtr photo = m_photoList->Item(m_rows->PhotoKey(row));
        if (!photo)
            continue;
        // Read as the album's file: a link leading out of the album, a FIFO or a device at its name is refused,
        // naming it, what it leads to never read. A photo without a file is passed over.
        // Looked for beneath the album's files handle: a folder exchanged since the open changes nothing.
        const QString path = NativePath(photo->PhotoFullPath());
        if (const PictureFile there(path); there.error() == ENOENT)
            continue;
        MetadataReadFailure failure;
        const QString text = ReadExifDateText(path, &failure, ImageFileOf::Album);
        if (!failure.description.isEmpty() && !ShownImageSize(path, ImageFileOf::Album).isValid()) {
            // A photo file that cannot be read (or is refused) ends the command; the dates written before stay. (An
            // image of a kind without Exif data is passed over.)
            MsgBox(QStringLiteral("エラー：") + QString::number(failure.number) + QStringLiteral(" （")
                       + failure.description + QStringLiteral("）[Command_mnuPhotoExifget]"),
                   MB::OKOnly | MB::Exclamation);
            return;
        }
        const QString date = PhotoImaging::ShootingDateFromExif(text);
        const int col = GetColumnByHeader(grid, kShootingDateHeader);
        if (date.isEmpty() || col < 1)
            continue;
        m_suppressChange = true;
        grid.setText(col, row, date);
        m_suppressChange = false;
        // A row that cannot be written is put back and the user told; the command ends there.
        if (!storeCells(row, {col}))
            return;
    }
}

void ListPhotoFolderCtl::Command_AddDigest()
{
    CellGrid& grid = *ocxSpread;
    const QList<int> rows = selectedPhotoRows();
    if (rows.isEmpty())
        return;
    const QString title = grid.text(PhotoListColumns::kTitleCol, rows.last());
    if (MsgBox(DigestQuestion(int(rows.size()), title), MB::YesNo | MB::Question | MB::DefaultButton2,
               QStringLiteral("ダイジェスト版作成設定確認"))
        != MsgResult::Yes)
        return;
    const int col = GetColumnByHeader(grid, kDigestHeader);
    if (col < 1)
        return;
    for (const int row : rows) {
        if (grid.text(col, row) != QLatin1String("0"))
            continue;
        // The tick reaches the attribute and the photo's rows as a click on the box does.
        m_suppressChange = true;
        grid.cells()->setLocked(col, row, false);
        grid.setText(col, row, QStringLiteral("1"));
        m_suppressChange = false;
        if (!storeCells(row, {col}))
            return;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Photos handed to other windows

void ListPhotoFolderCtl::Command_EditPhotoImage()
{
    const QList<SelectedPhoto> selected = selectedPhotos();
    if (selected.isEmpty() || !m_services.editImage || !m_photoList)
        return;
    Photo& photo = *selected.first().photo;
    try {
        if (!FileExists(photo.PhotoFullPath()))
            throw AppError(53, QStringLiteral("ファイルが見つかりません。"), photo.PhotoFullPath());
        // A photo whose file lies outside the album is taken into the album's folders first.
        const QString albumPhoto = FileInFolder(m_photoList->PhotoFolder(), photo.PhotoFileName());
        if (!FileExists(albumPhoto)) {
            const QString albumStamp = FileInFolder(m_photoList->StampFolder(), photo.StampFileName());
            if (!CopyFileSilent(this, NativePath(photo.PhotoFullPath()), NativePath(albumPhoto)))
                throw AppError(75, QStringLiteral("パス名が無効です。"), albumPhoto);
            if (FileExists(photo.StampFullPath()))
                CopyFileSilent(this, NativePath(photo.StampFullPath()), NativePath(albumStamp));
            photo.setPhotoFolder(m_photoList->PhotoFolder());
            photo.setStampFolder(m_photoList->StampFolder());
        }
        if (!m_services.editImage(NativePath(photo.PhotoFullPath()), photoTitle(photo)))
            return;
        PhotoListManager::MakeStampFile(NativePath(photo.PhotoFullPath()), NativePath(photo.StampFullPath()));
        m_pictures->forget(photo.key());
        if (m_node)
            m_photoList->changeFolderKey(m_node->FullPath);
        RefreshView(false);
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("イメージファイル取得エラー（") + e.description() + QStringLiteral("）"),
               MB::OKOnly | MB::Exclamation);
    }
}

void ListPhotoFolderCtl::Command_mnuProperty()
{
    const QList<int> rows = selectedPhotoRows();
    if (rows.isEmpty() || !m_services.fileProperty || !m_photoList)
        return;
    const int row = rows.first();
    const PhotoPtr photo = m_photoList->Item(m_rows->PhotoKey(row));
    if (!photo || !FileExists(photo->PhotoFullPath()))
        return;
    const int nameCol = GetColumnByHeader(*ocxSpread, kJapaneseNameKey);
    m_services.fileProperty(NativePath(photo->PhotoFullPath()), nameCol > 0 ? ocxSpread->text(nameCol, row) : QString(),
                            ocxSpread->text(PhotoListColumns::kTitleCol, row));
}

void ListPhotoFolderCtl::Command_PopupPrint()
{
    QStringList keys;
    for (const SelectedPhoto& s : selectedPhotos())
        keys << s.photo->key();
    if (!keys.isEmpty() && m_services.printPhotos)
        m_services.printPhotos(keys);
}

void ListPhotoFolderCtl::Command_PopupExportXML()
{
    if (!m_photoList || !m_services.exportSelected)
        return;
    const QList<SelectedPhoto> selected = selectedPhotos();
    for (const PhotoPtr& p : *m_photoList)
        p->setIsSelected(false);
    for (const SelectedPhoto& s : selected)
        s.photo->setIsSelected(true);
    m_services.exportSelected();
}

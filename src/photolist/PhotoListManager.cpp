#include "photolist/PhotoListManager.h"

#include "common/AlbumFiles.h"

#include "album/Album.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumListing.h"
#include "album/AlbumStore.h"
#include "album/Draft.h"
#include "album/ImportSource.h"
#include "album/IntakeLeftovers.h"
#include "album/ModelErrors.h"
#include "album/PhotoList.h"
#include "album/RecMail.h"
#include "common/AlbumFiles.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ProgressState.h"
#include "common/ShownImage.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoImaging.h"
#include "photolist/ReferenceDrawing.h"
#include "photolist/StagedPhotoFiles.h"
#include "platform/FaultPoints.h"
#include "platform/ImageScanner.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <thread>

namespace {

const QString kShootingDateKey = QStringLiteral("撮影年月日");
const QString kTitleKey = QStringLiteral("写真タイトル");

// The attribute of a new photo that the intake writes; a template without it makes the intake fail.
PropertyPtr requiredAttribute(const Photo& photo, const QString& key)
{
    const PropertyPtr p = photo.propertyList() ? photo.propertyList()->Item(key) : nullptr;
    if (!p)
        throw InvalidArgumentError(key);
    return p;
}

void setAttribute(const Photo& photo, const QString& key, const QString& value)
{
    requiredAttribute(photo, key)->setValue(value);
}

// A path inside one of the album's folders (which end with a separator and may be stored with "\").
QString albumFile(const QString& folder, const QString& name)
{
    return QDir(NativePath(folder)).filePath(name);
}

// Moves a file to its name; an older file of that name (left behind by an earlier failure) is replaced, a link of
// that name is not (the staged file then goes). Throws the error naming the file when it cannot.
void placeCopy(const QString& staged, const QString& target)
{
    int error = 0;
    // Beneath the album's files handle: a photo or thumbnail folder that leads out of the album takes nothing.
    if (!PlaceAlbumFile(staged, target, CopyDurability::Cached, &error))
        throw FileWriteError(target, error);
}

void showError(const AppError& e)
{
    MsgBox(e.description(), MB::OKOnly | MB::Exclamation);
}

// Flushes the staged photo copies `copies` to the disk in one pass (the thumbnails are not waited for: the open
// makes a missing or damaged one again); false after a message when that fails.
bool flushPhotoCopies(const QStringList& copies)
{
    ReachFaultPoint("intake.flush");
    if (FlushFiles(copies))
        return true;
    showError(AppError(75, QStringLiteral("写真ファイルをディスクに書き込めません。")));
    return false;
}

// A JPEG of 24 bits written whole at `path` (an existing file is replaced only by a complete new one). False with
// `error` (the error number, 0 when the picture was not taken) when it cannot be.
bool writeJpeg(const QImage& image, const QString& path, int* error)
{
    FileWriteFailure failure;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const bool written = WriteAlbumFile(
        path,
        [&rgb](QFile& file) {
            QImageWriter writer(&file, "jpeg");
            writer.setQuality(PhotoImaging::kPhotoJpegQuality);
            return writer.write(rgb);
        },
        &failure, CopyDurability::Durable);
    *error = written ? 0 : failure.error;
    return written;
}

// The vector drawing types the program knows besides SVG, which it cannot read.
bool IsVectorDrawingExt(const QString& extension)
{
    static const QStringList vector = {"dwg", "dxf", "dwf", "plt", "drw", "dgn", "wmf", "emf", "cgm", "eps", "wpg",
                                       "ps", "ai", "pdf"};
    return vector.contains(extension.toLower());
}

const QString kTextScannerTitle = QStringLiteral("TWAINデバイスの設定");
const QString kTextScannerChoice = QStringLiteral("写真の読み取りに使うデバイスを選んでください。");
const QString kTextNoScanner = QStringLiteral("スキャナやカメラが見つかりません。");

} // namespace

PhotoListManager::PhotoListManager(QObject* parent)
    : QObject(parent), m_pool(std::make_unique<QThreadPool>())
{
    const int threads = qMax(1, QThread::idealThreadCount());
    m_pool->setMaxThreadCount(threads);
    m_lookahead = qMax(2, 2 * threads);
    PrepareMetadataReading();
}

PhotoListManager::~PhotoListManager()
{
    DiscardPrepared();
    m_pool->waitForDone();
}

void PhotoListManager::setBinding(const IntakeBinding& binding)
{
    if (binding.photos != m_binding.photos)
        DiscardPrepared();
    m_binding = binding;
}

void PhotoListManager::setPhotoList(PhotoList* list)
{
    if (list != m_binding.photos)
        DiscardPrepared();
    m_binding.photos = list;
}

bool PhotoListManager::albumTakesPhotos() const
{
    return m_binding.photos && m_binding.photos->store();
}

// ---- Types ------------------------------------------------------------------------------------------------------

bool PhotoListManager::IsSupportedExtention(const QString& ExtentionName)
{
    return IsImageExt(ExtentionName);
}

bool PhotoListManager::IsSupportedExtentionJPG(const QString& ExtentionName)
{
    return IsPhotoExt(ExtentionName);
}

bool PhotoListManager::IsSupportedFile(const QString& path, bool generalAlbum)
{
    const QString ext = GetFileExtension(GetFileName(path));
    return generalAlbum ? IsSupportedExtention(ext) : IsSupportedExtentionJPG(ext);
}

bool PhotoListManager::AdmitPhotoFile(const QString& path, bool generalAlbum)
{
    if (IsSupportedFile(path, generalAlbum))
        return true;
    const QString name = GetFileName(path);
    if (generalAlbum)
        MsgBox(name + QStringLiteral(" はファイル形式が対応していないため、取り込めませんでした"), MB::OKOnly | MB::Exclamation);
    else
        MsgBox(QStringLiteral("管理基準で定められているファイル形式は「JPEG」形式の為、取り込めませんでした。")
                   + QStringLiteral("\r\n\r\n･") + name,
               MB::OKOnly | MB::Exclamation);
    return false;
}

QString PhotoListManager::PhotoOpenFilter(bool generalAlbum)
{
    // The types the intake takes (IsSupportedFile), from the same lists.
    QStringList items = PictureFilterItems(generalAlbum);
    if (!generalAlbum)
        items << PictureFilterItems(true);
    return DialogNameFilters(MakeFilterString(items));
}

// ---- Files prepared ahead ---------------------------------------------------------------------------------------

void PhotoListManager::PrepareFiles(const QStringList& paths)
{
    DiscardPrepared();
    if (!m_binding.photos)
        return;
    // The batch's transaction first, so that the transactions callers open around each photo nest in it.
    AlbumStore* store = m_binding.photos->store();
    m_batchTransaction = store && store->BeginTrans();
    m_batchClock.start();
    m_preparedFolder = m_binding.photos->PhotoFolder();
    // Temporary copies of an earlier run that ended without cleaning up (the program was stopped) go first.
    QDir folder(NativePath(m_preparedFolder));
    for (const QString& stale : folder.entryList({QStringLiteral(".intake-*.tmp")}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(stale));
    for (const QString& p : paths)
        m_pending.append({p, {}});
    startPending();
}

void PhotoListManager::startPending()
{
    const QString folder = NativePath(m_preparedFolder);
    int ahead = 0;
    for (Pending& p : m_pending) {
        if (ahead++ >= m_lookahead)
            break;
        if (p.result.valid())
            continue;
        auto task = std::make_shared<std::packaged_task<PreparedPhoto()>>(
            [path = p.path, folder] { return PreparePhotoFile(path, folder, PhotoImaging::kIntakeStampSide); });
        p.result = task->get_future().share();
        m_pool->start([task] { (*task)(); });
    }
}

void PhotoListManager::discard(Pending& pending)
{
    if (!pending.result.valid())
        return;
    PreparedPhoto p = pending.result.get();
    DiscardPreparedPhoto(p);
}

bool PhotoListManager::DiscardPrepared()
{
    for (Pending& p : m_pending)
        discard(p);
    m_pending.clear();
    m_preparedFolder.clear();
    const bool committed = commitBatch();
    return committed;
}

PreparedPhoto PhotoListManager::takePrepared(const QString& path)
{
    if (m_binding.photos && m_binding.photos->PhotoFolder() == m_preparedFolder) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending.at(i).path == path) {
                at = i;
                break;
            }
        }
        if (at >= 0) {
            // Files passed over are not taken in.
            for (qsizetype i = 0; i < at; ++i)
                discard(m_pending[i]);
            m_pending.remove(0, at);
            Pending mine = m_pending.takeFirst();
            startPending();
            if (mine.result.valid())
                return mine.result.get();
        }
    } else if (!m_pending.isEmpty()) {
        DiscardPrepared();
    }
    return PreparePhotoFile(path, NativePath(m_binding.photos->PhotoFolder()), PhotoImaging::kIntakeStampSide);
}

// ---- Ways in ----------------------------------------------------------------------------------------------------

PhotoPtr PhotoListManager::newPhoto() const
{
    // A new photo as PhotoList::Add makes it, kept out of the list until its files and row exist.
    PhotoList* photos = m_binding.photos;
    auto photo = std::make_shared<Photo>();
    photo->setParent(photos);
    const PropertyListPtr& model = photos->PhotoPropertyList();
    photo->setPropertyList(model ? model->Clone() : std::make_shared<PropertyList>());
    photo->setPhotoFolder(photos->PhotoFolder());
    photo->setStampFolder(photos->StampFolder());
    return photo;
}

PhotoPtr PhotoListManager::AddPhotoFromFile(const QString& strPhotoPath)
{
    WriteDiagnosticLog(QStringLiteral(",[AddPhotoFromFile]"));
    if (!albumTakesPhotos()) {
        DiscardPrepared();
        MsgBox(kTextNotOpen, MB::OKOnly | MB::Exclamation);
        return {};
    }
    if (!AdmitPhotoFile(strPhotoPath)) {
        // Drop its prepared copy, if any, without taking it in.
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending.at(i).path == strPhotoPath) {
                discard(m_pending[i]);
                m_pending.removeAt(i);
                startPending();
                break;
            }
        }
        return {};
    }
    PreparedPhoto prepared = takePrepared(strPhotoPath);
    if (!prepared.ok) {
        MsgBox(prepared.refusal, MB::OKOnly | (prepared.refusalTitle.isEmpty() ? MB::Exclamation : MB::Critical),
               prepared.refusalTitle);
        return {};
    }
    PhotoPtr photo = commitFile(prepared);
    if (photo && m_fileIntakeHook)
        m_fileIntakeHook(*photo, strPhotoPath);
    return photo;
}

PhotoPtr PhotoListManager::commitFile(PreparedPhoto& prepared)
{
    PhotoPtr photo = newPhoto();
    StagedFiles staged;
    bool writing = false; // the copy and the thumbnail are being written
    try {
        if (m_binding.editionCode.startsWith(QLatin1Char('1'))) {
            setAttribute(*photo, QStringLiteral("工種"), QString());
            setAttribute(*photo, QStringLiteral("作業内容"), QString());
        }
        photo->setKey(m_binding.photos->GetNewKey());
        photo->setPhotoFileName(photo->key() + QLatin1Char('.') + prepared.extension.toUpper());
        photo->setStampFileName(StampFileNameForKey(photo->key()));
        if (m_getDate && photo->propertyList()->IsExists(kShootingDateKey)) {
            applyShootingDate(*photo, prepared.exifDateText, prepared.sourceModified, true);
            applyBoardDefaults(*photo);
        }

        // The copy takes the staged name of its photo file; the thumbnail is written under its own.
        writing = true;
        const StagedFile copy = stagedFile(photo->PhotoFolder(), photo->PhotoFileName());
        placeCopy(prepared.stagedPhoto, copy.staged);
        prepared.stagedPhoto.clear();
        staged << copy;
        const StagedFile stamp = stagedFile(photo->StampFolder(), photo->StampFileName());
        PhotoImaging::SaveStampFile(prepared.stamp, stamp.staged, stamp.target);
        staged << stamp;
    } catch (const AppError& e) {
        DiscardPreparedPhoto(prepared);
        removeStaged(staged);
        // A write that failed names the photo the user chose first: its copy or thumbnail (named in the reason)
        // could not be written.
        if (writing)
            MsgBox(IntakeWriteFailureText(prepared.sourcePath, e.description()), MB::OKOnly | MB::Exclamation);
        else
            showError(e);
        return {};
    }
    if (!commitRecord(photo, staged))
        return {};
    emit stampMade(photo->key(), prepared.stamp);
    return photo;
}

PhotoListManager::StagedFile PhotoListManager::stagedFile(const QString& folder, const QString& name)
{
    return {albumFile(folder, StagedIntakeName(name)), albumFile(folder, name)};
}

void PhotoListManager::removeStaged(const StagedFiles& files)
{
    for (const StagedFile& f : files) {
        // Beneath the album's files handle; a link at the target was never put there by the intake.
        RemoveAlbumFile(f.staged);
        if (!platform::isLinkPath(f.target))
            RemoveAlbumFile(f.target);
    }
}

PhotoPtr PhotoListManager::commitRecord(const PhotoPtr& photo, const StagedFiles& staged)
{
    ReachFaultPoint("intake.staged");
    // The photo is in the album once its row is committed; the store has shown its message when it is not.
    AlbumStore& store = *m_binding.photos->store();
    // A photo's copy is on the disk before a committed row names it: alone now, in a batch with the batch's photos.
    // (The photo's own file is staged first, its thumbnail after it.)
    if (!m_batchTransaction && !staged.isEmpty() && !flushPhotoCopies({staged.first().staged})) {
        removeStaged(staged);
        return {};
    }
    // Inside the batch's transaction the row goes in a nested one: a row that fails takes only itself back.
    if (!store.AddPhotoData(*photo)) {
        removeStaged(staged);
        return {};
    }
    if (m_batchTransaction) {
        m_held.append({photo, staged});
        m_binding.photos->Add(photo);
        CommitBatchIfDue();
        // A failed commit, or a failure to place its files after one, took the photo out again.
        return m_binding.photos->Holds(photo.get()) ? photo : PhotoPtr();
    }
    ReachFaultPoint("intake.row");
    // Then the files take their names (a kill from here on is finished by the sweep at the next open).
    if (!placeStagedFiles(photo, staged)) {
        qint32 photoNo = 0;
        store.DeletePhotoData(photo->PhotoFileName(), &photoNo);
        return {};
    }
    m_binding.photos->Add(photo);
    return photo;
}

bool PhotoListManager::placeStagedFiles(const PhotoPtr& photo, const StagedFiles& staged)
{
    Q_UNUSED(photo);
    for (qsizetype i = 0; i < staged.size(); ++i) {
        try {
            placeCopy(staged[i].staged, staged[i].target);
        } catch (const AppError& e) {
            removeStaged(staged);
            showError(e);
            return false;
        }
        if (i == 0)
            ReachFaultPoint("intake.photo");
    }
    return true;
}

void PhotoListManager::dropBatchPhoto(const PhotoPtr& photo, const StagedFiles& staged)
{
    PhotoList* photos = m_binding.photos;
    if (photos->Holds(photo.get()))
        photos->HalRemove(photo); // its row, if any, goes in a transaction of its own
    removeStaged(staged);
}

bool PhotoListManager::commitBatch()
{
    if (!m_batchTransaction)
        return true;
    m_batchTransaction = false;
    const QList<HeldPhoto> held = std::exchange(m_held, {});
    PhotoList* photos = m_binding.photos;
    // The batch's photo copies reach the disk in one pass before the rows that name them are committed (the
    // thumbnails are not waited for: the open makes a missing or damaged one again).
    QStringList copies;
    for (const HeldPhoto& h : held) {
        if (!h.staged.isEmpty())
            copies << h.staged.first().staged;
    }
    if (!flushPhotoCopies(copies)) {
        photos->store()->Rollback();
        for (const HeldPhoto& h : held)
            dropBatchPhoto(h.photo, h.staged);
        return false;
    }
    if (!photos->store()->CommitTrans()) {
        // Rolled back: none of these photos is in the album.
        for (const HeldPhoto& h : held)
            dropBatchPhoto(h.photo, h.staged);
        return false;
    }
    ReachFaultPoint("intake.row");
    QStringList placed;
    for (const HeldPhoto& h : held) {
        // A photo that left the list before the commit (its placing failed) took its row along.
        if (!photos->Holds(h.photo.get())) {
            removeStaged(h.staged);
            continue;
        }
        if (placeStagedFiles(h.photo, h.staged))
            placed << h.photo->key();
        else
            dropBatchPhoto(h.photo, {});
    }
    if (!placed.isEmpty())
        emit filesPlaced(placed);
    return true;
}

bool PhotoListManager::filesPending(const QString& photoKey) const
{
    return std::any_of(m_held.cbegin(), m_held.cend(), [&](const HeldPhoto& h) { return h.photo->key() == photoKey; });
}

bool PhotoListManager::CommitBatchIfDue()
{
    if (!m_batchTransaction || !m_binding.photos || m_batchClock.elapsed() < m_batchCommitInterval)
        return true;
    AlbumStore* store = m_binding.photos->store();
    // Only the batch's own transaction may be open: its commit then reaches the disk and nobody else's.
    if (!store || store->TransactionDepth() != 1)
        return true;
    const bool committed = commitBatch();
    m_batchTransaction = store->BeginTrans();
    m_batchClock.start();
    return committed;
}

void PhotoListManager::applyShootingDate(Photo& photo, const QString& exifText, const QDateTime& fileTime,
                                         bool fallBackToFile) const
{
    const PropertyPtr date = photo.propertyList()->Item(kShootingDateKey);
    if (!date)
        return;
    QString value = PhotoImaging::ShootingDateFromExif(exifText);
    if (value.isEmpty()) {
        if (!fallBackToFile)
            return;
        const bool dashed = !albumVersion().isEmpty() && date->length() == 10;
        value = PhotoImaging::ShootingDateFromFileTime(fileTime, dashed);
    }
    date->setValue(value);
}

void PhotoListManager::applyBoardDefaults(Photo& photo) const
{
    const BoardPhotoInfoRecord& b = Glob().BoardPhotoInfo;
    setAttribute(photo, kTitleKey, b.Title.isEmpty() ? photo.key() : b.Title);
    const std::pair<QString, const QString*> texts[] = {
        {QStringLiteral("写真-大分類"), &b.LargeClassification},
        {QStringLiteral("撮影箇所"), &b.ShootingSpot},
        {QStringLiteral("代表写真"), &b.IsRepresentative},
        {QStringLiteral("提出頻度写真"), &b.IsFrequencyOfSubmission},
        {QStringLiteral("請負者説明文"), &b.ContractorRemarks},
    };
    for (const auto& [key, value] : texts) {
        if (!value->isEmpty())
            setAttribute(photo, key, *value);
    }
    if (!b.ClassificationRemarks.isEmpty())
        setAttribute(photo, QStringLiteral("工種区分予備001"), b.ClassificationRemarks.join(QLatin1Char(' ')));
    if (!b.Measurements.isEmpty())
        setAttribute(photo, QStringLiteral("施工管理値"), b.Measurements.join(QLatin1Char(' ')));
}

PhotoPtr PhotoListManager::AddPhotoFromLead(const QImage& image, const QString& exifDateTime)
{
    if (!albumTakesPhotos()) {
        MsgBox(kTextNotOpen, MB::OKOnly | MB::Exclamation);
        return {};
    }
    PhotoPtr photo = newPhoto();
    StagedFiles staged;
    try {
        if (image.isNull())
            throw AppError(481, QStringLiteral("ピクチャが不正です。"), QStringLiteral("AddPhotoFromLead"));
        photo->setKey(m_binding.photos->GetNewKey());
        photo->setPhotoFileName(photo->key() + QStringLiteral(".JPG"));
        photo->setStampFileName(StampFileNameForKey(photo->key()));
        applyShootingDate(*photo, exifDateTime, {}, false);

        stageImage(image, *photo, staged);
    } catch (const AppError& e) {
        removeStaged(staged);
        showError(e);
        return {};
    }
    return commitRecord(photo, staged);
}

PhotoPtr PhotoListManager::AddPhotoFromImageKit()
{
    if (!albumTakesPhotos()) {
        MsgBox(kTextNotOpen, MB::OKOnly | MB::Exclamation);
        return {};
    }
    PhotoPtr photo = newPhoto();
    try {
        photo->setKey(m_binding.photos->GetNewKey());
        photo->setPhotoFileName(photo->key() + QStringLiteral(".JPG"));
        photo->setStampFileName(StampFileNameForKey(photo->key()));
    } catch (const AppError& e) {
        showError(e);
        return {};
    }
    return commitRecord(photo, {});
}

// ---- Received photos ----------------------------------------------------------------------------------------

namespace {

// The items of a drawing group, each followed by the group's three-digit number.
const QStringList kDrawingHeads = {QStringLiteral("参考図ファイル名"), QStringLiteral("記録形式"),
                                   QStringLiteral("参考図ファイル日本語名"), QStringLiteral("参考図タイトル"),
                                   QStringLiteral("参考図-MIME"), QStringLiteral("付加情報予備")};
const QString kDrawingFileHead = QStringLiteral("参考図ファイル名");
// The attributes by which a received photo is the same as one of the target folder.
const QStringList kSameness = {QStringLiteral("写真タイトル"), QStringLiteral("撮影箇所"), QStringLiteral("鉄塔№（自）"),
                               QStringLiteral("工種"), QStringLiteral("作業内容")};

QString valueOf(const Photo& photo, const QString& key)
{
    const PropertyPtr p = photo.propertyList() ? photo.propertyList()->Item(key) : nullptr;
    return p ? p->text() : QString();
}

} // namespace

PhotoPtr PhotoListManager::findSameReceivedPhoto(const Photo& received, const QString& folderKey) const
{
    const PropertyListPtr& items = received.propertyList();
    for (const QString& key : kSameness)
        if (!items || !items->IsExists(key))
            return {};
    for (const PhotoPtr& p : *m_binding.photos) {
        if (p->FolderKey() != folderKey)
            continue;
        bool same = true;
        for (const QString& key : kSameness)
            same = same && valueOf(*p, key) == valueOf(received, key);
        if (same)
            return p;
    }
    return {};
}

PhotoPtr PhotoListManager::AddPhotoFromMail(const QString& strPhotoPath, const QString& strFolderKey)
{
    if (!albumTakesPhotos()) {
        MsgBox(kTextNotOpen, MB::OKOnly | MB::Exclamation);
        return {};
    }
    // No mail is being dragged (an entry left over from another drag), or one no longer listed: nothing to take.
    if (!m_recMail || !m_recMail->Loading())
        return {};
    // Another program of the user may have finished with the mail since it was listed (its folder gone from the
    // store): said once, naming it, and the mail leaves the list; the drag's other photos of it go without a word.
    if (!m_recMail->IsStored()) {
        MsgBox(m_recMail->GoneText(), MB::OKOnly | MB::Exclamation);
        m_recMail->Unlist();
        return {};
    }
    // The mail's photo, made from its listing for this one drop.
    const int receivedIndex = m_recMail->listing() ? m_recMail->PhotoOfKey(strPhotoPath) : -1;
    const PhotoPtr received =
        receivedIndex >= 0 ? std::make_shared<Photo>(m_recMail->listing()->attributes(receivedIndex)) : nullptr;
    if (!received) {
        MsgBox(QStringLiteral("受信した写真が見つかりません。[") + strPhotoPath + QLatin1Char(']'), MB::OKOnly);
        return {};
    }
    // The mail's names are taken only as bare names that resolve inside the mail's folder.
    const QString mailDir = m_recMail->PhotoDir();
    const QString mailPhoto = ImportSource::IsSafeFileName(received->PhotoFileName())
        ? ImportSource::FileIn(mailDir, received->PhotoFileName())
        : QString();
    if (mailDir.isEmpty() || mailPhoto.isEmpty()) {
        MsgBox(QStringLiteral("受信した写真のファイル名が正しくありません。[") + received->PhotoFileName() + QLatin1Char(']'),
               MB::OKOnly | MB::Exclamation);
        return {};
    }
    // A photo comes in only with its file: one the mail's folder lacks (never sent, or taken and removed by another
    // program) is refused, naming the mail, and can no longer be taken.
    if (!QFileInfo(mailPhoto).isFile()) {
        MsgBox(m_recMail->PhotoGoneText(received->PhotoFileName()), MB::OKOnly | MB::Exclamation);
        m_recMail->setExistPhotoFile(received->PhotoFileName(), false);
        return {};
    }
    PhotoList& photos = *m_binding.photos;
    DraftList& drafts = *photos.draftList();

    // 1. A photo of the folder that looks the same is replaced after the question.
    const PhotoPtr old = findSameReceivedPhoto(*received, strFolderKey);
    QStringList oldDrawings;
    if (old) {
        if (MsgBox(valueOf(*received, QStringLiteral("写真ファイル名")) + QStringLiteral(" は既に存在します、上書きしますか？"),
                   MB::YesNo | MB::Question | MB::DefaultButton2, QStringLiteral("上書き確認"))
            != MsgResult::Yes)
            return {};
        for (const PropertyPtr& p : *old->propertyList())
            if (p->key().startsWith(kDrawingFileHead) && !p->text().isEmpty())
                oldDrawings << p->text();
    }

    StagedPhotoFiles files;
    QStringList newDrawingKeys; // drawings added to the album's list for this photo
    const auto dropNewDrawings = [&drafts, &newDrawingKeys] {
        for (const QString& key : std::as_const(newDrawingKeys)) {
            try {
                drafts.Remove(key);
            } catch (const AppError&) {
            }
        }
    };
    PhotoPtr photo = newPhoto();
    try {
        // 2. and 3. Its key, and the values of every attribute the album's photos have too.
        photo->setKey(old ? old->key() : photos.GetNewKey());
        PropertyList& items = *photo->propertyList();
        for (const PropertyPtr& r : *received->propertyList())
            if (const PropertyPtr p = items.Item(r->key()))
                p->setValue(r->value());
        if (m_binding.editionCode == QLatin1String("11"))
            if (const PropertyPtr result = items.Item(QStringLiteral("検査結果")))
                result->setValue(QStringLiteral("○：合格"));

        // 4. The photo file and its thumbnail, staged.
        photo->setPhotoFileName(photo->key() + QLatin1Char('.') + GetFileExtension(received->PhotoFileName()));
        photo->setStampFileName(StampFileNameForKey(photo->key()));
        const QString staged = files.copy(mailPhoto, albumFile(photo->PhotoFolder(), photo->PhotoFileName()));
        MakeStampFile(staged, files.reserve(albumFile(photo->StampFolder(), photo->StampFileName())));

        // 5. The drawing items and the drawings they name.
        for (const PropertyPtr& r : *received->propertyList()) {
            const QString& key = r->key();
            if (key.size() < 4)
                continue;
            const QString head = key.left(key.size() - 3);
            if (!kDrawingHeads.contains(head) || !items.IsExists(head + QStringLiteral("001")))
                continue;
            PropertyPtr item = items.Item(key);
            if (!item) {
                const PropertyPtr before = items.SearchMulti(r);
                if (!before)
                    continue;
                item = items.AddAfter(before, before->Clone());
                item->setKey(key);
                item->setCaption(head + QString::number(key.right(3).toInt()));
            }
            item->setValue(r->value());
            if (head != kDrawingFileHead || r->text().isEmpty())
                continue;
            const QString name = r->text();
            const QString mailFile =
                ImportSource::IsSafeFileName(name) ? ImportSource::FileIn(mailDir, name) : QString();
            if (mailFile.isEmpty()) {
                // Not a file of the mail: no drawing is taken for it.
                item->setValue(QString());
                continue;
            }
            const bool mailHasFile = QFileInfo::exists(mailFile);
            const DraftPtr reused = oldDrawings.contains(name) ? drafts.Item(StripExtension(name)) : nullptr;
            if (reused) {
                oldDrawings.removeAll(name);
                reused->setDraftFolder(drafts.DraftFolder());
                reused->setDraftFileName(name);
                if (mailHasFile)
                    files.copy(mailFile, NativePath(reused->DraftFullPath()));
                continue;
            }
            // A new drawing; a drawing the mail lacks keeps its record without a file.
            const QString drawingKey = drafts.GetNewKey();
            const DraftPtr drawing = drafts.Add();
            drawing->setKey(drawingKey);
            drawing->setDraftFileName(drawing->key() + QLatin1Char('.') + GetFileExtension(name));
            newDrawingKeys << drawing->key();
            item->setValue(drawing->DraftFileName());
            if (mailHasFile)
                files.copy(mailFile, NativePath(drawing->DraftFullPath()));
        }

        // 7. The customer edition's transmission state of a received photo.
        SetTransmitState(*photo);
    } catch (const AppError& e) {
        dropNewDrawings();
        showError(e);
        return {};
    }

    // 8. The rows, all or nothing: the replaced photo's rows go in the same transaction as the new ones are written.
    AlbumStore* store = photos.store();
    bool stored = !store || store->BeginTrans();
    if (stored && store) {
        if (old) {
            qint32 photoNo = 0;
            QStringList oldRowNames;
            stored = store->DeletePhotoData(old->PhotoFileName(), &photoNo) && store->DeleteDigestData(photoNo)
                && store->DeleteDraftFromPhoto(PhotoNumberOf(old->key()), &oldRowNames);
        }
        stored = stored && store->AddPhotoData(*photo);
        for (const DraftRow& row : DraftRowsOf(*photo))
            stored = stored && store->InsertDraftRow(row);
        if (stored)
            stored = store->CommitTrans();
        else
            store->Rollback();
    }
    if (!stored) {
        dropNewDrawings();
        return {};
    }

    // The rows are there: the files take their places, the photo takes the old one's place in the list.
    const bool placed = files.place();
    files.keep();
    if (!placed)
        MsgBox(QStringLiteral("受信した写真のファイルを置き換えられませんでした。[") + photo->PhotoFileName() + QLatin1Char(']')
                   + QStringLiteral("\r\n") + files.failureMessage(),
               MB::OKOnly | MB::Exclamation);
    const int position = old ? photos.GetIndex(old.get()) : 0;
    if (old)
        photos.TakeOut(old);
    photos.Add(photo);
    if (position > 0)
        photos.Move(photo->key(), position);
    // 6. The old photo's drawings the new one did not take over.
    for (const QString& name : std::as_const(oldDrawings)) {
        try {
            drafts.Remove(StripExtension(name));
        } catch (const AppError&) {
        }
    }
    m_recMail->setPhotoSelected(receivedIndex, true);
    return photo;
}

// ---- Scanners and cameras ----------------------------------------------------------------------------------------

void PhotoListManager::setScanner(std::shared_ptr<platform::ImageScanner> scanner)
{
    m_scanner = std::move(scanner);
    setTwainSourceFound(false);
}

void PhotoListManager::setTwainSourceFound(bool found)
{
    m_twainSourceFound = found;
    emit twainSourcesChanged(found);
}

void PhotoListManager::RefreshTwainSources()
{
    if (!m_scanner)
        return;
    // The drivers look for their devices, which may take seconds: on a thread of its own, the answer posted back.
    // The thread keeps the interface alive; an answer that arrives after this object has gone is dropped.
    QPointer<PhotoListManager> self(this);
    std::thread([self, scanner = m_scanner] {
        const bool found = !scanner->devices().isEmpty();
        QMetaObject::invokeMethod(
            qApp, [self, found] {
                if (self)
                    self->setTwainSourceFound(found);
            },
            Qt::QueuedConnection);
    }).detach();
}

void PhotoListManager::SetTwain()
{
    if (m_twainBusy || !m_scanner)
        return;
    m_twainBusy = true;
    const auto done = qScopeGuard([this] { m_twainBusy = false; });
    const QList<platform::ScannerDevice> devices = m_scanner->devices();
    setTwainSourceFound(!devices.isEmpty());
    if (devices.isEmpty()) {
        MsgBox(kTextNoScanner, MB::OKOnly | MB::Exclamation, kTextScannerTitle);
        return;
    }
    ItemChoiceRequest request;
    request.title = kTextScannerTitle;
    request.label = kTextScannerChoice;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        request.items << devices.at(i).label();
        if (devices.at(i).name == m_twainSourceName)
            request.current = int(i);
    }
    const std::optional<int> chosen = messageSeam().chooseItem(request);
    if (chosen && *chosen >= 0 && *chosen < devices.size())
        m_twainSourceName = devices.at(*chosen).name;
}

std::optional<QString> PhotoListManager::twainSource()
{
    const QList<platform::ScannerDevice> devices = m_scanner->devices();
    if (!m_twainSourceName.isEmpty()) {
        const bool there = std::any_of(devices.begin(), devices.end(),
                                       [this](const platform::ScannerDevice& d) { return d.name == m_twainSourceName; });
        if (!there)
            m_twainSourceName.clear();
    }
    if (!m_twainSourceName.isEmpty())
        return m_twainSourceName;
    if (devices.isEmpty()) {
        MsgBox(kTextNoScanner, MB::OKOnly | MB::Exclamation, kTextScannerTitle);
        return std::nullopt;
    }
    ItemChoiceRequest request;
    request.title = kTextScannerTitle;
    request.label = kTextScannerChoice;
    for (const platform::ScannerDevice& d : devices)
        request.items << d.label();
    const std::optional<int> chosen = messageSeam().chooseItem(request);
    if (!chosen || *chosen < 0 || *chosen >= devices.size())
        return std::nullopt;
    m_twainSourceName = devices.at(*chosen).name;
    return m_twainSourceName;
}

std::shared_ptr<PhotoList> PhotoListManager::AddPhotoFromTwain(const QString& folderKey, ProgressState* progress)
{
    if (m_twainBusy || !m_scanner || !albumTakesPhotos())
        return {};
    m_twainBusy = true;
    const auto done = qScopeGuard([this] { m_twainBusy = false; });
    const std::optional<QString> source = twainSource();
    if (!source)
        return {};
    auto acquired = std::make_shared<PhotoList>();
    bool failed = false;
    QString error;
    const bool ok = m_scanner->acquire(
        *source,
        [&](const QImage& page) {
            const PhotoPtr photo = takeTwainPage(page, folderKey);
            if (!photo) {
                failed = true;
                return false;
            }
            acquired->Add(photo);
            if (progress) {
                progress->setValue(int(acquired->count()));
                if (!progress->keepGoing())
                    return false;
            }
            return true;
        },
        &error);
    if (failed)
        return {};
    if (!ok) {
        MsgBox(error, MB::OKOnly | MB::Exclamation, kTextScannerTitle);
        return acquired->count() > 0 ? acquired : nullptr;
    }
    return acquired;
}

PhotoPtr PhotoListManager::takeTwainPage(const QImage& page, const QString& folderKey)
{
    PhotoPtr photo = newPhoto();
    StagedFiles staged;
    try {
        if (page.isNull())
            throw AppError(481, QStringLiteral("ピクチャが不正です。"), QStringLiteral("AddPhotoFromTwain"));
        photo->setKey(m_binding.photos->GetNewKey());
        photo->setPhotoFileName(photo->key() + QStringLiteral(".JPG"));
        photo->setStampFileName(StampFileNameForKey(photo->key()));
        stageImage(page, *photo, staged);
        if (m_getDate) {
            if (const PropertyPtr date = photo->propertyList()->Item(kShootingDateKey)) {
                // The dashes of the Exif form left out; a page has no Exif date, so mostly the file's date.
                const QString written = staged.first().staged;
                QString value = PhotoImaging::ShootingDateFromExif(ReadExifDateText(written));
                value.remove(QLatin1Char('-'));
                if (value.isEmpty())
                    value = PhotoImaging::ShootingDateFromFileTime(QFileInfo(written).lastModified(), false);
                date->setValue(value);
            }
        }
    } catch (const AppError& e) {
        removeStaged(staged);
        showError(e);
        return {};
    }
    if (!commitRecord(photo, staged))
        return {};
    photo->setFolderKey(folderKey);
    return photo;
}

void PhotoListManager::stageImage(const QImage& image, const Photo& photo, StagedFiles& staged)
{
    const StagedFile jpeg = stagedFile(photo.PhotoFolder(), photo.PhotoFileName());
    int error = 0;
    if (!writeJpeg(image, jpeg.staged, &error))
        throw FileWriteError(jpeg.target, error); // the photo's own name, not the hidden one it is written under
    staged << jpeg;
    const StagedFile stamp = stagedFile(photo.StampFolder(), photo.StampFileName());
    PhotoImaging::SaveStampFile(PhotoImaging::MakeStamp(image, PhotoImaging::kIntakeStampSide), stamp.staged,
                                stamp.target);
    staged << stamp;
}

// ---- Clipboard export and reference drawings -------------------------------------------------------------------

bool PhotoListManager::ExportPhotoToClipboard(const Photo& photo)
{
    if (!m_clipboardExportWindow)
        return false;
    const PropertyPtr title = photo.propertyList() ? photo.propertyList()->Item(kTitleKey) : nullptr;
    QString path;
    try {
        path = NativePath(photo.PhotoFullPath());
    } catch (const AppError&) {
        return false;
    }
    return m_clipboardExportWindow(path, title ? title->text() : QString());
}

bool PhotoListManager::ReadVector(const QString& FilePath, bool keepHW, qint32 Height, qint32 Width)
{
    m_working = QImage();
    QString why;
    const QString path = NativePath(FilePath);
    const QString extension = GetFileExtension(GetFileName(path)).toLower();
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("ファイルが見つかりません。");
    } else if (extension == QLatin1String("svg") || extension == QLatin1String("svgz")) {
        m_working = ReadReferenceDrawing(path, keepHW, Height, Width, &why);
    } else if (IsVectorDrawingExt(extension)) {
        why = QStringLiteral("この形式（") + extension.toUpper()
            + QStringLiteral("）の図面は読み込めません。SVG 形式の図面をお使いください。");
    } else {
        m_working = ReadShownImage(path, {}, &why);
    }
    if (m_working.isNull()) {
        MsgBox(QStringLiteral("このファイルは読み込めません。") + QStringLiteral("\r\n") + why, MB::OKOnly,
               QStringLiteral("参考図の取込み"));
        return false;
    }
    return true;
}

void PhotoListManager::GetHW(qint32& Height, qint32& Width) const
{
    Height = m_working.height();
    Width = m_working.width();
}

bool PhotoListManager::SaveVector(const QString& FilePath)
{
    int error = 0;
    return !m_working.isNull() && writeJpeg(m_working, NativePath(FilePath), &error);
}

// ---- Thumbnails -------------------------------------------------------------------------------------------------

void PhotoListManager::MakeStampFile(const QString& PhotoFullPath, const QString& StampFullPath)
{
    MakeStampFile(PhotoFullPath, StampFullPath, PhotoImaging::kRemadeStampSide);
}

void PhotoListManager::MakeStampFile(const QString& PhotoFullPath, const QString& StampFullPath, int side)
{
    // Through the album files' opener: nothing at the photo's name can hold the open (a FIFO), and a link out of
    // the album makes no thumbnail of what it leads to. The file is read whole, once, and judged before it is
    // decoded: a read that fails is told as a read, a damaged photo (or one claiming more than its file holds) makes
    // no thumbnail, nothing decoded of it.
    PictureReader picture = PictureReader::ofAlbum(PhotoFullPath);
    const PhotoImaging::StampRead read = PhotoImaging::ReadStamp(picture, side);
    if (!read.ok) {
        const int number = picture.outcome() == PictureOutcome::NotRead ? 53 : 481;
        throw AppError(number, read.problem, PhotoFullPath);
    }
    ReachFaultPoint("stamp.read");
    PhotoImaging::SaveStampFile(read.stamp, StampFullPath);
}

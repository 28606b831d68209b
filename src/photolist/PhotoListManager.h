#pragma once
// The photo intake service: every photo that enters the open album passes through it. The main window holds one
// instance and hands it to the panes, the folder tree, the photo information window and the joined-photo editors.
// It also keeps the four intake settings that the start-up loads and saves, and remakes thumbnails on request.
//
// A photo taken in is whole or absent: its copy and thumbnail are written under staged names, its database row is
// written and committed, the files are renamed to their names and the photo joins the album's PhotoList last; when
// any step fails everything made for it is removed again and nothing is returned. A kill in between is finished or
// undone by the sweep at the album's next open (album/IntakeLeftovers.h). The intake gives the photo no folder: the
// caller places it (which raises the list's events).
//
// Several files in a row: PrepareFiles starts the image work (tests, copy, thumbnail) of the files ahead on a
// thread pool; AddPhotoFromFile then takes them in one by one on the calling (main) thread in the caller's order,
// so keys, rows and events follow that order. Such a batch writes its rows in one transaction, begun by PrepareFiles
// and committed when the batch ends (DiscardPrepared, also on a new PrepareFiles or photo list) or, in a long batch,
// after each second of work (CommitBatchIfDue); the callers' own transactions around each photo nest in it. Only then
// do the files of its photos take their names. Until that commit the batch's photos are in the list with
// their files still staged; a photo that leaves the list before it (its placing failed) has its staged files
// removed. A failed commit takes the batch's uncommitted photos out of the list again, with their files.
#include "album/IntakeBinding.h"
#include "album/Photo.h"
#include "photolist/IntakePreparation.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class PhotoList;
class ProgressState;
class QThreadPool;
class RecMail;

namespace platform {
class ImageScanner;
}

class PhotoListManager : public QObject {
    Q_OBJECT
public:
    explicit PhotoListManager(QObject* parent = nullptr);
    ~PhotoListManager() override;

    // ---- State -----------------------------------------------------------------------------------------------
    // What photos are taken into (the album session's binding): the open album's photo list, whose store writes
    // each new photo's row; the album's kind and the edition; the album's version. Setting another photo list drops
    // any prepared files of the previous album.
    const IntakeBinding& binding() const { return m_binding; }
    void setBinding(const IntakeBinding& binding);
    // The photo list alone (nullptr while no album is open).
    PhotoList* photoList() const { return m_binding.photos; }
    void setPhotoList(PhotoList* list);
    // The open album's Version ("" for an album of the old format), asked at each intake: it decides the form of a
    // shooting date taken from the file's time.
    void setAlbumVersionSource(std::function<QString()> source) { m_binding.albumVersion = std::move(source); }
    // The received mail whose album AddPhotoFromMail copies from (set while a drag of its photos runs).
    RecMail* recMail() const { return m_recMail; }
    void setRecMail(RecMail* mail) { m_recMail = mail; }

    // The four settings ("Twain"/"Device", "Twain"/"GetDate", "Twain"/"GetBoard", "Path"/"ReadPath").
    // TWAIN source chosen by the user; "" for none.
    QString TwainSourceName() const { return m_twainSourceName; }
    void setTwainSourceName(const QString& name) { m_twainSourceName = name; }
    // Take the shooting date (and the blackboard defaults) when a photo is taken from a file; on until the settings
    // file says otherwise.
    bool GetDate() const { return m_getDate; }
    void setGetDate(bool on) { m_getDate = on; }
    // Search the blackboard image of each new photo (getBoardChanged tells the main window, which mirrors it into
    // the blackboard search; the intake itself does not read it).
    bool GetBoard() const { return m_getBoard; }
    void setGetBoard(bool on)
    {
        m_getBoard = on;
        emit getBoardChanged(on);
    }
    // Runs after every photo taken in from a file (AddPhotoFromFile, whichever command called it), with the photo and
    // the file it was taken from: the main window hands in the blackboard search. None: nothing runs.
    using FileIntakeHook = std::function<void(const Photo& photo, const QString& sourceFile)>;
    void setFileIntakeHook(FileIntakeHook hook) { m_fileIntakeHook = std::move(hook); }
    // Folder from which photos were last taken: the initial folder of the photo open dialogs.
    QString ReadPath() const { return m_readPath; }
    void setReadPath(const QString& path) { m_readPath = path; }

    // ---- Types that may be taken in --------------------------------------------------------------------------
    // The general album's test: the extension (without the dot, any case) is one of the 25 raster types.
    static bool IsSupportedExtention(const QString& ExtentionName);
    // The public-works album's test: jpg or jpeg.
    static bool IsSupportedExtentionJPG(const QString& ExtentionName);
    // The test of an album of that kind for a file path (the general test in a general album, else the JPEG test).
    static bool IsSupportedFile(const QString& path, bool generalAlbum);
    // The admission check every caller runs before AddPhotoFromFile: the test of the album's kind; a file that fails
    // gets the warning box and false. AddPhotoFromFile runs it too, so a caller that skipped it still cannot add a
    // type the album does not take.
    static bool AdmitPhotoFile(const QString& path, bool generalAlbum);
    bool AdmitPhotoFile(const QString& path) const { return AdmitPhotoFile(path, m_binding.generalAlbum); }
    // The filter of the photo open dialogs for an album of that kind (Qt filter syntax).
    static QString PhotoOpenFilter(bool generalAlbum);

    // ---- Ways in ---------------------------------------------------------------------------------------------
    // Starts a batch: the image work of files that will be taken in by AddPhotoFromFile in this order. Files that
    // are passed over or never taken in are dropped with their temporary copies (also by DiscardPrepared, a new
    // PrepareFiles, a new photo list and the destructor).
    void PrepareFiles(const QStringList& paths);
    // Ends the batch: the rows of the photos taken in are committed and their files put in place (false when the
    // commit failed, after the store's message; those photos are gone again), prepared files not taken in dropped.
    bool DiscardPrepared();
    // In a batch: when a second of work (setBatchCommitInterval) has passed since the batch's transaction began, its
    // rows so far are committed, their files put in place, and the batch goes on in a new transaction. Nothing
    // happens while any other transaction is open on the album's connection (a caller's around the photo, or one
    // the batch's is nested in), so a caller's transaction is never committed by it. The intake asks after each
    // photo it writes; callers that wrap each photo in a transaction of their own call it after their commit. False
    // when its commit failed (after the store's message): the photos of the batch since its last commit are gone.
    bool CommitBatchIfDue();
    void setBatchCommitInterval(int milliseconds) { m_batchCommitInterval = milliseconds; }

    // Takes an image file in: a new photo with the next key, the file copied into the photo folder as the key, a
    // point and the extension in upper case, the shooting date and blackboard defaults when GetDate is on, its row
    // in the unsorted box, and the 128-pixel thumbnail (the key followed by ".BMP"). The file must be of a type the
    // album takes, readable, whole, not 32-bit and what its extension says. On any failure: a message, nothing
    // left behind, nullptr.
    PhotoPtr AddPhotoFromFile(const QString& strPhotoPath);
    // Takes a finished image in (the move-and-rotate joined-photo editor): the key followed by ".JPG", written as
    // JPEG; the shooting date from `exifDateTime` (the image's date-and-time comment, "" when it has none) by the
    // same rule as a file; the 128-pixel thumbnail; its row. The caller's image is not changed. nullptr after a
    // message on failure.
    PhotoPtr AddPhotoFromLead(const QImage& image, const QString& exifDateTime = QString());
    // A new photo record only (the point-pair joined-photo editor): key, file names (the key followed by ".JPG"
    // and by ".BMP") and its row; the caller writes the photo at PhotoFullPath and the 88-pixel thumbnail at
    // StampFullPath. nullptr after a message when the row cannot be written.
    PhotoPtr AddPhotoFromImageKit();
    // A photo of the received mail (RecMail; none set: nothing, no message) dropped on a sorting folder: `strPhotoPath` is its key in the mail's
    // listing, `strFolderKey` the folder. It comes in with its attributes and drawings (edition "11": "検査結果"
    // "○：合格"), its file copied from the mail's folder with an 85-pixel thumbnail. A photo of the folder equal in
    // title, place, tower number, work type and work content is replaced after the question "上書き確認": the new
    // one keeps its key and place and reuses its drawings; No takes nothing in. The new rows are written in one
    // transaction with the removal of the replaced photo's, before any file or list changes; on failure nothing
    // changes. The mail's photo is marked selected once taken. Names in the mail must be bare file names with an
    // extension of 1 to 5 letters or digits. A photo whose file the mail's folder lacks is refused naming the mail
    // and loses its flag; a mail whose folder is gone from the store (another program finished with it) is refused
    // once, naming it, and is no longer listed. No folder is given: the caller places the photo. nullptr after a
    // message, or after No.
    PhotoPtr AddPhotoFromMail(const QString& strPhotoPath, const QString& strFolderKey);

    // ---- Scanners and cameras (SANE on this platform, through platform/ImageScanner.h) ---------------------------
    // The interface the sources come from (none: no source, the source choice is off). The program hands in SANE.
    void setScanner(std::shared_ptr<platform::ImageScanner> scanner);
    // Whether a source was found when the sources were last looked for (RefreshTwainSources, SetTwain).
    bool TwainSourceAvailable() const { return m_twainSourceFound; }
    // Looks for the sources in the background (the drivers may take a while); twainSourcesChanged reports the answer
    // on this object's thread. Nothing without an interface.
    void RefreshTwainSources();
    // True while the source choice or an acquisition runs (a second one returns at once).
    bool TwainBusy() const { return m_twainBusy; }
    // SetTwain: the sources there are, offered in a choice (the one of TwainSourceName preselected); the chosen one
    // becomes TwainSourceName, a cancelled choice leaves it. Without a source the user is told so.
    void SetTwain();
    // AddPhotoFromTwain: acquires pages from TwainSourceName (a stored name that is gone is emptied and the choice
    // asked; nothing is acquired when it is cancelled). Every page becomes a new photo: the key followed by ".JPG"
    // written as JPEG, its 128-pixel thumbnail, its row (in the unsorted box; a caller that places the photos
    // elsewhere writes their folder data), the folder key `folderKey` (which raises the list's events) and, with
    // GetDate, the shooting date from the file as YYYYMMDD. `progress` (optional) stops the acquisition after the
    // page it is asked to stop at. The photos of the acquisition; nullptr while another runs or when nothing could
    // be acquired (the failure was shown; pages taken in before stay).
    std::shared_ptr<PhotoList> AddPhotoFromTwain(const QString& folderKey, ProgressState* progress = nullptr);

    // ---- Clipboard export and reference drawings ---------------------------------------------------------------
    // The clipboard export window (the image subsystem's, handed in by the main window): shows the photo file with
    // its title and answers whether it was shown.
    void setClipboardExportWindow(std::function<bool(const QString& photoPath, const QString& title)> window)
    {
        m_clipboardExportWindow = std::move(window);
    }
    bool hasClipboardExportWindow() const { return bool(m_clipboardExportWindow); }
    // ExportPhotoToClipboard: the clipboard export window for the photo (its file and "写真タイトル"); True once the
    // window was shown, whether the user copied or cancelled; False without a message when it could not be shown.
    bool ExportPhotoToClipboard(const Photo& photo);
    // ReadVector: loads a reference drawing into the working image, a vector drawing (SVG) rasterised at the size
    // asked: `keepHW` off both sizes as given; on with a `Width` the height in the drawing's proportion; on with
    // `Width` 0 the drawing's own size. An image file loads at its own size. On failure "このファイルは読み込めません。"
    // with the reason, titled "参考図の取込み", and False (other vector formats are refused there).
    bool ReadVector(const QString& FilePath, bool keepHW, qint32 Height, qint32 Width);
    // GetHW: the pixel height and width of the working image.
    void GetHW(qint32& Height, qint32& Width) const;
    // SaveVector: writes the working image as JPEG (24 bits) at FilePath, replacing a file there only by a complete
    // one; False without a message on failure.
    bool SaveVector(const QString& FilePath);

    // Whether the files of the photo of that key are still staged (a photo of the batch whose rows are not
    // committed yet): its thumbnail and photo files are not at their names, and nothing may be made for them there.
    bool filesPending(const QString& photoKey) const;

signals:
    // A photo taken in from a file has its thumbnail, before the caller places it in a folder (before any pane
    // has a row or an item for it): the panes show it at once, also while its files are still staged.
    void stampMade(const QString& photoKey, const QImage& stamp);
    // The files of these photos of a batch have taken their names (the batch committed its rows).
    void filesPlaced(const QStringList& photoKeys);
    // GetBoard was set.
    void getBoardChanged(bool on);
    // The sources were looked for: whether one was found.
    void twainSourcesChanged(bool found);

public:
    // ---- Thumbnails ------------------------------------------------------------------------------------------
    // Writes the 85-pixel thumbnail of the image file at PhotoFullPath to StampFullPath, replacing that file only
    // by a complete new one. Throws AppError when the photo cannot be loaded or the thumbnail not written; an
    // existing thumbnail is then left as it was. Both paths are native ones, as NativePath gives them (they are not
    // looked up again: a staged thumbnail's name is new, and listing its folder for it would cost a listing a photo).
    static void MakeStampFile(const QString& PhotoFullPath, const QString& StampFullPath);
    // The same with another side (the joined-photo editor's 88 pixels).
    static void MakeStampFile(const QString& PhotoFullPath, const QString& StampFullPath, int side);

private:
    struct Pending {
        QString path;
        std::shared_future<PreparedPhoto> result; // invalid until started
    };

    PreparedPhoto takePrepared(const QString& path);
    void startPending();
    static void discard(Pending& pending);
    // A file of a new photo: where it is written until its row is committed, and its name.
    struct StagedFile {
        QString staged;
        QString target;
    };
    using StagedFiles = QList<StagedFile>;
    static StagedFile stagedFile(const QString& folder, const QString& name);
    static void removeStaged(const StagedFiles& files);
    // Writes the image as the photo's JPEG and its 128-pixel thumbnail, each staged beside its final name; throws
    // AppError when a file cannot be written (those staged before are in `staged`).
    static void stageImage(const QImage& image, const Photo& photo, StagedFiles& staged);

    // The batch's transaction: begun by PrepareFiles, committed by commitBatch.
    bool commitBatch();
    void dropBatchPhoto(const PhotoPtr& photo, const StagedFiles& staged);
    bool placeStagedFiles(const PhotoPtr& photo, const StagedFiles& staged);

    PhotoPtr newPhoto() const;
    PhotoPtr findSameReceivedPhoto(const Photo& received, const QString& folderKey) const;
    PhotoPtr commitFile(PreparedPhoto& prepared);
    // Writes the row of `photo`, then gives its staged files their names; the photo joins the list last.
    PhotoPtr commitRecord(const PhotoPtr& photo, const StagedFiles& staged);
    void applyShootingDate(Photo& photo, const QString& exifText, const QDateTime& fileTime, bool fallBackToFile) const;
    void applyBoardDefaults(Photo& photo) const;
    std::optional<QString> twainSource();
    PhotoPtr takeTwainPage(const QImage& page, const QString& folderKey);
    void setTwainSourceFound(bool found);
    QString albumVersion() const { return m_binding.albumVersion ? m_binding.albumVersion() : QString(); }
    bool albumTakesPhotos() const;

    IntakeBinding m_binding;
    RecMail* m_recMail = nullptr;
    QString m_twainSourceName;
    bool m_getDate = true;
    bool m_getBoard = false;
    QString m_readPath;
    FileIntakeHook m_fileIntakeHook;

    std::shared_ptr<platform::ImageScanner> m_scanner;
    bool m_twainBusy = false;
    bool m_twainSourceFound = false;
    std::function<bool(const QString&, const QString&)> m_clipboardExportWindow;
    QImage m_working; // the working image of the drawing services

    std::unique_ptr<QThreadPool> m_pool;
    QList<Pending> m_pending;
    QString m_preparedFolder;
    int m_lookahead = 8;

    // A photo whose row waits in the batch's transaction, with its staged files.
    struct HeldPhoto {
        PhotoPtr photo;
        StagedFiles staged;
    };
    bool m_batchTransaction = false; // between PrepareFiles and DiscardPrepared: the batch's transaction is open
    QElapsedTimer m_batchClock;      // since the batch's transaction began
    int m_batchCommitInterval = 1000;
    QList<HeldPhoto> m_held;
};

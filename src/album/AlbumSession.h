#pragma once
// The album session: one open album and everything that belongs to it while it is open - the Album (which holds the
// exclusive connection to its database), its settings-file persister and the binding of the photo intake - with the
// lifecycle that makes, opens, saves, copies and closes it. The album's path, the open mode, the album's kind and
// the program's edition are the session's own values; it hands them down to the album, the intake and the copies.
//
// No widget here. The main window runs its commands through a session and shows what happened through the
// session's signals; print, export, check, mail import and the launcher's command-line album use a session of their
// own. Questions, messages and file dialogs go through the message seam; the load of an album reports to a progress
// sink and album copies to a copy sink, both handed in by the owner (nothing is shown without them).
//
// At most one album is open per session, and its database is opened exclusively: a second session, in this process
// or in another, is refused (with the in-use message) while the first holds the album. A make or an open that fails
// leaves no album, no connection and no album values behind, and the open mode -1 (OpenMode::Failed).
#include "album/AlbumBackup.h"
#include "album/AlbumSessionRules.h"
#include "album/IntakeBinding.h"
#include "album/SqlEngine.h"
#include "common/AlbumFiles.h"
#include "common/AppState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Album;
class AlbumPersisterQma;
class AlbumStore;
class CopySink;
class FolderList;
class ProgressSink;

class AlbumSession : public QObject {
    Q_OBJECT
public:
    explicit AlbumSession(QObject* parent = nullptr);
    // An album still open is saved silently and closed (closeAtEnd).
    ~AlbumSession() override;

    // ---- The values the album is made or opened with -------------------------------------------------------------
    // The album file: the open album's, or the one the next new album is made at. Kept after a close; emptied by a
    // failed make or open.
    // The silent save (SavePro) of `album`'s settings file at `albumFilePath`; false after the persister's message,
    // or (with `failure` given) with the file and why put there instead of said.
    static bool SaveSettingsSilently(Album& album, const QString& albumFilePath, QString* failure = nullptr);
    // The refusal of a save whose album's files folder another album took the place of since its open.
    static QString ReplacedFilesFolderText(const QString& filesFolder);
    const QString& albumFilePath() const { return m_albumFilePath; }
    void setAlbumFilePath(const QString& path) { m_albumFilePath = path; }
    // How the album was (or is to be) opened: OpenMode (common/AppState.h).
    int openMode() const { return m_openMode; }
    void setOpenMode(int mode) { m_openMode = mode; }
    // The album's kind: a general album (".qmb") or one of a public-works standard (".qma").
    bool isGeneralAlbum() const { return m_generalAlbum; }
    void setGeneralAlbum(bool general) { m_generalAlbum = general; }
    // The program's edition: "0", "11"/"12" (the customer edition), "2" (the command-line CSV import).
    const QString& editionCode() const { return m_editionCode; }
    void setEditionCode(const QString& code) { m_editionCode = code; }
    bool isCustomerEdition() const { return m_editionCode.startsWith(QLatin1Char('1')); }
    // The album's title for the caption: the file name without folder and album extension.
    const QString& albumTitleName() const { return m_albumTitleName; }
    void setAlbumTitleName(const QString& title) { m_albumTitleName = title; }
    // The folder of the standard's templates (the environment's "TemplateFolder"), ending with "/".
    const QString& templateFolder() const { return m_templateFolder; }
    void setTemplateFolder(const QString& folder) { m_templateFolder = folder; }
    // The album a template was last turned into (TemplateCopyPath); "" before.
    const QString& templateCopyPath() const { return m_templateCopyPath; }
    // The open album's template name (CurrentTemplateName); "" while none is open.
    const QString& currentTemplateName() const { return m_currentTemplateName; }

    // ---- Where long work is shown (not owned; null: nothing shown) ---------------------------------------------
    // The progress of an album's load.
    void setLoadProgress(ProgressSink* sink) { m_loadProgress = sink; }
    // The album copies: save as, copy, user template, template to album.
    void setCopyWindow(CopySink* sink) { m_copyWindow = sink; }
    // Remakes a missing thumbnail at an open (photo file, thumbnail file; throws AppError when it cannot). Without
    // one a missing thumbnail stays missing.
    using StampMaker = std::function<void(const QString& photoFile, const QString& stampFile)>;
    void setStampMaker(StampMaker maker) { m_stampMaker = std::move(maker); }
    // Adds the tree of a master file under the root at an open, for the "Master" folders of an older album file
    // (the folder tree's master reader). Without one such folders are left out.
    using MasterFolderLoader = std::function<void(FolderList& root, const QString& masterName)>;
    void setMasterFolderLoader(MasterFolderLoader loader) { m_masterLoader = std::move(loader); }
    // Lets go of what works on the album once its close is agreed (after Yes to the close question), before anything
    // is saved: the owner closes the album's windows, each of which may ask its own question first. False (a window
    // stayed open) keeps the album open and the close is cancelled. Without one the close goes on.
    using CloseGate = std::function<bool()>;
    void setCloseGate(CloseGate gate) { m_closeGate = std::move(gate); }

    // ---- The open album ----------------------------------------------------------------------------------------
    bool isOpen() const;
    // The album object: never null; closed (not Enabled) while no album is open.
    Album* album() const { return m_album.get(); }
    // The one way to the open album's rows; nullptr while none is open.
    AlbumStore* store() const;
    // The open album's database connection (for readers that need more than the store); null while none is open.
    const DbHandle& database() const;
    // The open album's files folder, opened once at the open without following a link and held until the close:
    // every file of the album is opened beneath it (common/AlbumFiles.h); null while none is open.
    const std::shared_ptr<const AlbumFiles>& files() const { return m_files; }
    // What the photo intake takes photos into; empty while no album is open.
    IntakeBinding intakeBinding() const;

    // ---- Lifecycle ---------------------------------------------------------------------------------------------
    enum class Result {
        Done,      // the command did what it was asked
        Cancelled, // the user declined a question or cancelled a dialog, or a check refused (after its message)
        Failed,    // it failed after its message; a make or open left no album open (open mode -1)
    };

    // "FileNew": closes the open album (with its question) and makes a new album at albumFilePath() from the
    // template `templateName` of the template folder: the files folder with "Photo", "Stamp", "Draft" and "Board",
    // the database with the reserved folder rows, a general album's own template copy, the settings file.
    // Whatever the failed make had made is removed again.
    Result newAlbum(const QString& templateName);
    // "FileOpen": opens an album file; an empty name asks for one (the folder, kind and edition checks then apply).
    // What copies killed in the album's folder left is undone first (RemoveDeadPartialCopies), so that an album a
    // killed copy was replacing opens as it was. With an album open the file is probed first (refused when not of
    // the current format) and its standard applied only after the open album was closed (with its question). Every
    // refusal that needs no more than the album's own files (RefuseAlbumToOpen, then the lock of its database, then
    // the database upgrades tried and undone) is said before that close. The open runs the database upgrades (all or
    // none), loads the album, saves it at once when another program version wrote it, remakes missing thumbnails,
    // tells in one message the damaged folder and photo rows it met and how it shows them, warns of missing photo
    // files, and then makes a generation backup - or, in open mode 2, turns the template into an album
    // (templateToAlbum; a refusal leaves the open mode -1).
    Result openFile(const QString& fileName);
    // "FileClose": nothing open gives Done. Unless the open mode is 9 or the user has `agreed` to close this album
    // already (in the question that stopped a running operation and named the album), the user is asked; No gives
    // Cancelled and changes nothing. Then the close gate runs (a window that stays open gives Cancelled), the album
    // is saved silently (saveForClose: one that cannot be saved stays open, Cancelled), Yes raises closeConfirmed,
    // and the album is closed.
    Result close(bool agreed = false);
    // The silent save and close, without the close question and without the close gate: for the callers that have
    // passed the gate already (the program's end). An album that cannot be saved stays open as at close(): false.
    bool closeSilently();
    // The silent save and close of an owner that cannot keep the album (the session's own end, a window destroyed
    // without its close): a save that fails is said, and the album is closed all the same.
    void closeAtEnd();
    // Whether the album file must not be opened, said first (true when refused); they read at most the head of the
    // settings file and open nothing. RefuseUntrustedAlbum: what is there but is no regular file, or an album the
    // program does not trust (AlbumTrust.h). RefuseIncompleteAlbum: its files folder or database missing, a
    // sub-folder that is a symbolic link, or "Photo", "Stamp" or "Draft" missing. RefuseAlbumFiles: the one, then
    // the other - every look at the files an open makes before it reads the album. "FileOpen" runs it before it
    // closes the open album and the open runs it again, so that a check added to it refuses on both ways.
    static bool RefuseUntrustedAlbum(const QString& albumFile, bool general);
    static bool RefuseIncompleteAlbum(const QString& albumFile, bool general);
    static bool RefuseAlbumFiles(const QString& albumFile, bool general);
    // RefuseAlbumFiles, then the head of the settings file with its template as the reader takes it
    // (AlbumPersisterQma::ReadSettingsHead) with this session's template folder and edition, then its lists as their
    // readers take them (AlbumPersisterQma::RefuseListsBeyondBound): every refusal of the open that needs no more than
    // the album's files, said before "FileOpen" closes the open album.
    bool RefuseAlbumToOpen(const QString& albumFile, bool general) const;
    // Asks whether to go on saving when a photo or thumbnail file is missing; false for Cancel.
    bool checkPhotoFiles();
    // "FileSave": after the photo file check, the full settings file in place; a new album goes to saveAs.
    Result save();
    // The full settings file in place; says so and answers false when it could not be written.
    bool saveInPlace();
    // "FileSaveAs": asks for the file, then (for another name than the album's) runs the close gate - a window
    // that keeps its work gives Cancelled with nothing saved or copied -, copies the album whole under the new name,
    // its settings file the album as it is now, saves the album left behind as a close does (where it cannot be
    // saved, the box says the copy holds it all) and goes on with the copy (the original opened again when the copy
    // will not open). A files folder another album took the place of is refused first, as by "FileSave".
    Result saveAs();
    // "mnuFileSaveAs": a copy of the album under another name, its settings file the album as it is now (also where
    // the album's own folder can no longer be written); the open album stays the open one.
    Result saveCopyAs();
    // "mnuFileTemplate": the album saved as a user template; nothing for a general album.
    Result saveAsTemplate();
    // The template `templatePath` opened as an album is copied to an album file the user chooses
    // (templateCopyPath()). Cancelled when the dialog is cancelled or the copy was declined; Failed when it failed.
    Result templateToAlbum(const QString& templatePath);
    // The silent save of the settings file (SavePro, save type 0), also for windows that change album settings;
    // false when it could not be written.
    bool saveSilently();

signals:
    // An album is open (made or opened): the window shows it.
    void opened();
    // The album's lists are about to be released: whoever shows them lets go now.
    void aboutToClose();
    // No album is open any more (closed, or a make or open failed).
    void closed();
    // A make or an open failed: nothing of it is left (raised after closed(), before the open mode becomes -1).
    void abandoned();
    // The user answered Yes to the close question of the album file (the window records it as a recent album).
    void closeConfirmed(const QString& albumFilePath);
    // Long work begins or ends (the window shows the hourglass meanwhile).
    void busyChanged(bool busy);

private:
    bool createAlbumFiles(const QString& templateName);
    // Opens the album file; `held` is the exclusive connection to its database when the caller took it already.
    bool openAlbumFile(const QString& fileName, DbHandle held = {});
    // Opens and holds the files folder `filesFolder` of the album being opened (m_files); a folder that cannot be held
    // (a link at its name) is refused naming it.
    bool holdFiles(const QString& filesFolder);
    // An open refused by a check before anything was closed: with an album open it stays open (Cancelled);
    // otherwise the session is left as after a failed open (Failed).
    Result refuseOpen();
    // The close gate (setCloseGate); true without one.
    bool passCloseGate();
    // The silent save at a close. Where it fails, the user is asked, naming the file and why, whether to close the
    // album without saving it (No, the default, keeps it open to be saved elsewhere): true when saved or let go.
    bool saveForClose();
    // The silent save: "" when saved, else the file (or the files folder another album took) and why, not yet said.
    QString silentSaveFailure();
    // Closes the open album without saving it: whoever shows its lists lets go, the album and its files are released.
    void release();
    void abandonFailedAlbum();
    void applyKind();
    AlbumPersisterQma& persister();
    // The context of a copy of the open album, and the session's answer for a copy's result.
    AlbumCopyContext copyContext();
    // The context of a copy whose settings file is written from the album as it is now: the full save's text
    // (`fullText`) or the silent save's.
    AlbumCopyContext copyContextAsItIsNow(bool fullText);
    static Result resultOf(qint32 copyResult, qint32 done);
    // The save dialog of a copy's target with `extension` added; "" when cancelled.
    static QString askTarget(const QString& title, const QString& initialFolder, const QString& defaultName,
                             const QString& filter, const QString& extension);

    std::unique_ptr<Album> m_album;
    std::unique_ptr<AlbumPersisterQma> m_persister; // bound to the open album's file
    // Whether the files folder at the open album's name is still the one it holds (m_files): another program may have
    // put another album in its place.
    bool filesFolderStillOwn() const;
    // Says so, naming the folder, when it is not: false then, and nothing is written.
    bool refuseReplacedFilesFolder();
    std::shared_ptr<const AlbumFiles> m_files;      // the open album's files folder, held from its open to its close
    QString m_albumFilePath;
    int m_openMode = OpenMode::NewAlbum;
    bool m_generalAlbum = false;
    QString m_editionCode = QStringLiteral("0");
    QString m_albumTitleName;
    QString m_templateFolder;
    QString m_templateCopyPath;
    QString m_currentTemplateName;
    ProgressSink* m_loadProgress = nullptr;
    CopySink* m_copyWindow = nullptr;
    StampMaker m_stampMaker;
    MasterFolderLoader m_masterLoader;
    CloseGate m_closeGate;
};

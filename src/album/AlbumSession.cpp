#include "album/AlbumSession.h"

#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabaseUpgrade.h"
#include "album/AlbumFiles.h"
#include "album/AlbumLoader.h"
#include "album/AlbumPersisterQma.h"
#include "album/AlbumTemplate.h"
#include "album/AlbumTrust.h"
#include "album/IntakeLeftovers.h"
#include "album/PartialCopies.h"
#include "album/SqlEngine.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/RunningWork.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/LockFile.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <optional>
#include <sys/stat.h>

namespace {

// The folder of a file, ending with "/".
QString folderOf(const QString& file)
{
    if (file.isEmpty())
        return QString();
    return QFileInfo(NativePath(file)).absolutePath() + QLatin1Char('/');
}

bool sameAlbumPath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(NativePath(a)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(NativePath(b)).canonicalFilePath();
}

QString albumExtension(bool general)
{
    return general ? QStringLiteral(".qmb") : QStringLiteral(".qma");
}

// A failure of a step with the description the failure message shows (its number is 0).
struct StepFailure {
    QString description;
};

// Raises busyChanged for the length of a scope.
class BusyScope {
public:
    explicit BusyScope(AlbumSession& session) : m_session(session) { emit m_session.busyChanged(true); }
    ~BusyScope() { emit m_session.busyChanged(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    AlbumSession& m_session;
};

} // namespace

AlbumSession::AlbumSession(QObject* parent)
    : QObject(parent), m_album(std::make_unique<Album>())
{
}

AlbumSession::~AlbumSession()
{
    closeAtEnd();
}

// ---------------------------------------------------------------------------------------------------------------
// The open album

bool AlbumSession::isOpen() const
{
    return m_album->Enabled();
}

AlbumStore* AlbumSession::store() const
{
    return isOpen() ? m_album->store() : nullptr;
}

const DbHandle& AlbumSession::database() const
{
    return m_album->database();
}

IntakeBinding AlbumSession::intakeBinding() const
{
    IntakeBinding binding;
    binding.generalAlbum = m_generalAlbum;
    binding.editionCode = m_editionCode;
    if (!isOpen())
        return binding;
    binding.photos = m_album->photoList().get();
    const Album* album = m_album.get();
    binding.albumVersion = [album] { return album->Version(); };
    return binding;
}

void AlbumSession::applyKind()
{
    m_album->setGeneralAlbum(m_generalAlbum);
    m_album->setEditionCode(m_editionCode);
    m_album->setTemplateFolder(m_templateFolder);
}

bool AlbumSession::saveSilently()
{
    if (!refuseReplacedFilesFolder())
        return false;
    return SaveSettingsSilently(*m_album, m_albumFilePath);
}

bool AlbumSession::filesFolderStillOwn() const
{
    if (!m_files)
        return true;
    struct stat held {};
    struct stat standing {};
    if (::fstat(m_files->descriptor(), &held) != 0)
        return false;
    // What stands at the files folder's name now, never followed through a link.
    if (::lstat(QFile::encodeName(m_files->folder()).constData(), &standing) != 0)
        return false;
    return S_ISDIR(standing.st_mode) && standing.st_dev == held.st_dev && standing.st_ino == held.st_ino;
}

bool AlbumSession::refuseReplacedFilesFolder()
{
    if (filesFolderStillOwn())
        return true;
    // Another album stands at the files folder's name now (or none): the settings file of this one is not written
    // beside it, where it would be taken for that album's.
    MsgBox(ReplacedFilesFolderText(m_files->folder()), MB::OKOnly | MB::Exclamation);
    return false;
}

QString AlbumSession::ReplacedFilesFolderText(const QString& filesFolder)
{
    return QStringLiteral("アルバムのファイルフォルダが開いた後で別のものに置き換えられたため、アルバムファイルを保存しません。")
        + QLatin1Char('\r') + VisibleName(QDir::toNativeSeparators(filesFolder));
}

bool AlbumSession::SaveSettingsSilently(Album& album, const QString& albumFilePath, QString* failure)
{
    AlbumPersisterQma silent;
    silent.setConnectionString(albumFilePath);
    silent.keepFailure(failure);
    try {
        return album.SavePro(silent, 0);
    } catch (const std::exception&) {
        return false;
    }
}

AlbumSession::Result AlbumSession::resultOf(qint32 copyResult, qint32 done)
{
    if (copyResult == done)
        return Result::Done;
    return copyResult == AlbumCopyResult::Declined ? Result::Cancelled : Result::Failed;
}

AlbumCopyContext AlbumSession::copyContext()
{
    AlbumCopyContext context;
    context.generalAlbum = m_generalAlbum;
    context.connection = &m_album->databaseConnection();
    context.templateToAlbum = m_openMode == OpenMode::TemplateAsAlbum;
    return context;
}

AlbumCopyContext AlbumSession::copyContextAsItIsNow(bool fullText)
{
    AlbumCopyContext context = copyContext();
    Album* album = m_album.get();
    const AlbumPersisterQma::Writer writer = fullText ? AlbumPersisterQma::Writer::Full : AlbumPersisterQma::Writer::Pro;
    context.writeAlbumFile = [album, writer](const QString& file, QString* why) {
        return AlbumPersisterQma::WriteSettingsFile(*album, writer, file, why);
    };
    return context;
}

QString AlbumSession::askTarget(const QString& title, const QString& initialFolder, const QString& defaultName,
                                const QString& filter, const QString& extension)
{
    FileDialogRequest request;
    request.title = title;
    request.initialFolder = initialFolder;
    request.defaultName = defaultName;
    request.filter = filter;
    const QString target = messageSeam().saveFile(request).trimmed();
    return target.isEmpty() ? QString() : WithAlbumExtension(target, extension);
}

AlbumPersisterQma& AlbumSession::persister()
{
    if (!m_persister) {
        m_persister = std::make_unique<AlbumPersisterQma>();
        m_persister->setProgressSink(m_loadProgress);
    }
    m_persister->setMasterFolderLoader(m_masterLoader);
    // In place: the album file of the open, whatever an earlier "save as" asked for.
    m_persister->setConnectionString(m_albumFilePath);
    m_persister->setDatabase(m_album->database());
    return *m_persister;
}

// ---------------------------------------------------------------------------------------------------------------
// Close

AlbumSession::Result AlbumSession::close(bool agreed)
{
    if (!isOpen())
        return Result::Done;
    if (m_openMode != OpenMode::Reenter && !agreed) {
        const QString name = QFileInfo(NativePath(m_albumFilePath)).fileName();
        if (MsgBox(CloseQuestionText(name), MB::YesNo | MB::Question, kCloseQuestionTitle) != MsgResult::Yes)
            return Result::Cancelled;
    }
    // Only now do the windows on the album go; one that keeps unsaved work open keeps the album open too.
    if (!passCloseGate())
        return Result::Cancelled;
    // An album that could not be saved stays open, with its changes, unless the user lets them go.
    if (!saveForClose())
        return Result::Cancelled;
    if (m_openMode != OpenMode::Reenter)
        emit closeConfirmed(m_albumFilePath);
    release();
    return Result::Done;
}

bool AlbumSession::passCloseGate()
{
    return !m_closeGate || m_closeGate();
}

bool AlbumSession::closeSilently()
{
    if (!isOpen())
        return true;
    if (!saveForClose())
        return false;
    release();
    return true;
}

void AlbumSession::closeAtEnd()
{
    if (!isOpen())
        return;
    {
        BusyScope busy(*this);
        // The persister says why when it cannot write; the album goes all the same.
        saveSilently();
    }
    release();
}

QString AlbumSession::silentSaveFailure()
{
    // Never beside another album that took the files folder's name since the open.
    if (!filesFolderStillOwn())
        return ReplacedFilesFolderText(m_files->folder());
    QString failure;
    if (SaveSettingsSilently(*m_album, m_albumFilePath, &failure))
        return QString();
    return failure.isEmpty() ? QDir::toNativeSeparators(NativePath(m_albumFilePath)) : failure;
}

bool AlbumSession::saveForClose()
{
    QString failure;
    {
        BusyScope busy(*this);
        // The silent save: the settings file is rewritten whether or not anything changed.
        failure = silentSaveFailure();
    }
    if (failure.isEmpty())
        return true;
    // What the user changed since the last save is only in this album now: it stays open, to be saved elsewhere,
    // unless the user chooses to close it as it is.
    return MsgBox(CloseUnsavedQuestionText(failure), MB::YesNo | MB::Exclamation | MB::DefaultButton2,
                  kCloseUnsavedTitle)
        == MsgResult::Yes;
}

void AlbumSession::release()
{
    if (!isOpen())
        return;
    {
        BusyScope busy(*this);
        m_currentTemplateName.clear();
        // Whoever shows the lists lets go of them before the album releases them.
        emit aboutToClose();
        m_album->CloseAlbum();
    }
    Glob().HasDraftColumns = false;
    m_persister.reset();
    m_files.reset();
    emit closed();
}

void AlbumSession::abandonFailedAlbum()
{
    emit aboutToClose();
    // Nothing of a failed album was taken on: it is closed without a save, and no connection (no lock) stays.
    if (m_album->Enabled())
        m_album->CloseAlbum();
    m_album->closeDatabase();
    m_persister.reset();
    m_files.reset();
    m_albumFilePath.clear();
    m_currentTemplateName.clear();
    m_albumTitleName.clear();
    Glob().HasDraftColumns = false;
    emit closed();
    emit abandoned();
    m_openMode = OpenMode::Failed;
}

// ---------------------------------------------------------------------------------------------------------------
// New album

AlbumSession::Result AlbumSession::newAlbum(const QString& templateName)
{
    if (close() == Result::Cancelled)
        return Result::Cancelled;
    applyKind();
    m_album->setAlbumFolder(folderOf(m_albumFilePath));
    // A failed make has left nothing behind (createAlbumFiles abandons it).
    return createAlbumFiles(templateName) ? Result::Done : Result::Failed;
}

bool AlbumSession::createAlbumFiles(const QString& templateName)
{
    BusyScope busy(*this);
    if (!m_album->CreateAlbum(templateName)) {
        abandonFailedAlbum();
        return false;
    }

    const QString file = m_albumFilePath;
    const bool general = m_generalAlbum;
    const QString filesFolder = AlbumFilesFolder(file, general);
    // A new album is one more replacement of what stands at its names (the same plan as a copy's to that name): the
    // name held until the album is made and open here (another program's replacement of that name refused), what
    // copies killed there left undone first, and the album built beside its place and put there whole, its files folder
    // and album file together - a program killed at any point leaves the name free, and the next run undoes what it
    // left. Nothing is made through a link standing at the names.
    Replacement replacement(AlbumReplacementOf(file, general));
    switch (replacement.begin()) {
    case Replacement::Start::Ready: break;
    case Replacement::Start::Linked:
        MsgBox(platform::linkRefusalText(replacement.refused()), MB::OKOnly | MB::Exclamation);
        abandonFailedAlbum();
        return false;
    case Replacement::Start::InUse:
        MsgBox(PlaceInUseText(NativePath(file)), MB::OKOnly | MB::Critical);
        abandonFailedAlbum();
        return false;
    case Replacement::Start::Failed:
        MsgBox(NewAlbumFailureText(replacement.refused(), 0), MB::OKOnly);
        abandonFailedAlbum();
        return false;
    }
    // Nor in a files folder left there that holds a link (a sub-folder, the database, a file). Refused before anything
    // is made.
    if (const QString untrusted = UntrustedNewAlbumText(filesFolder, AlbumDatabasePath(file, general));
        !untrusted.isEmpty()) {
        MsgBox(untrusted, MB::OKOnly | MB::Exclamation);
        abandonFailedAlbum();
        return false;
    }
    // A files folder belongs to the album file beside it: one standing at the new album's name without it (holding
    // anything) is someone's, never taken for the new album's. An empty one is taken as free.
    if (const QString taken = NewAlbumPlaceTakenText(filesFolder); !taken.isEmpty()) {
        MsgBox(taken, MB::OKOnly | MB::Exclamation);
        abandonFailedAlbum();
        return false;
    }
    auto fail = [&](const QString& description, int number) {
        MsgBox(NewAlbumFailureText(description, number), MB::OKOnly);
        abandonFailedAlbum();
        return false;
    };

    // The new files folder is built beside its place (its marker naming it the new album's), the album file held in it.
    PartialCopyFolder staging(filesFolder);
    try {
        ShowTemplateMessage(m_album->TemplateFolder(), templateName, QStringLiteral("New"));
        if (!staging.ok())
            throw StepFailure{QStringLiteral("アルバムフォルダ") + filesFolder + QStringLiteral("を作成出来ませんでした")};
        const std::pair<const char*, const char*> subFolders[] = {
            {"Photo", "写真フォルダ"}, {"Stamp", "サムネイルフォルダ"}, {"Draft", "参考図フォルダ"}, {"Board", "黒板フォルダ"}};
        for (const auto& [name, label] : subFolders) {
            const QString path = staging.filePath(QLatin1String(name));
            QDir().mkpath(path);
            if (!FolderExists(path))
                throw StepFailure{QString::fromUtf8(label) + filesFolder + QLatin1Char('/') + QLatin1String(name)
                                  + QStringLiteral("を作成出来ませんでした")};
        }
        PhotoList& photos = *m_album->photoList();
        photos.setPhotoFolder(filesFolder + QStringLiteral("/Photo/"));
        photos.setStampFolder(filesFolder + QStringLiteral("/Stamp/"));
        photos.setDraftFolder(filesFolder + QStringLiteral("/Draft/"));

        const QString database = AlbumDatabasePath(file, general);
        const QString built = staging.filePath(QFileInfo(database).fileName());
        if (!CreateAlbumDatabase(built))
            throw StepFailure{QStringLiteral("データベースファイル") + database + QStringLiteral("を作成出来ませんでした")};
        if (general) {
            // A general album keeps its own copy of its template.
            const QString source = NativePath(AlbumTemplate::ResolvePath(m_album->TemplateFolder() + templateName));
            if (!CopyFileSilent(nullptr, source, staging.filePath(templateName)))
                throw StepFailure{QStringLiteral("テンプレートファイル") + source + QStringLiteral("をコピー出来ませんでした")};
            m_album->setTemplateFolder(filesFolder + QLatin1Char('/'));
        }

        // The reserved boxes of the new tree: the management box of the standard's kind, then the unsorted box;
        // written through a connection to the database being built, closed before the folder takes its place.
        if (!ConnectDB(built, m_album->databaseConnection(), file))
            throw StepFailure{QStringLiteral("データベースファイル") + database + QStringLiteral("を開けませんでした")};
        if (!InsertReservedFolderRows(*m_album->database(), *m_album->folderList()))
            throw StepFailure{QStringLiteral("フォルダ情報を登録出来ませんでした")};
        // The album file is written where the folder holds it until both are in place.
        AlbumPersisterQma& writer = persister();
        writer.setConnectionString(staging.heldFilePath(file));
        const bool written = m_album->InitSave(writer);
        writer.setConnectionString(m_albumFilePath);
        if (!written)
            throw StepFailure{QStringLiteral("アルバムファイル") + file + QStringLiteral("を作成出来ませんでした")};
        m_album->closeDatabase();

        switch (replacement.put(staging)) {
        case Placing::Done: break;
        case Placing::InUse: throw StepFailure{PlaceInUseText(NativePath(file))};
        case Placing::NotSynced: {
            // Told as failed: the album it put there (nothing was replaced) goes again.
            const QString why = platform::syncFailureText(platform::lastSyncFailure());
            staging.discard();
            if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink())
                QFile::remove(file);
            throw StepFailure{QStringLiteral("アルバムフォルダ") + filesFolder
                              + QStringLiteral("の書き込みを完了できませんでした。\r\n") + why};
        }
        default: throw StepFailure{QStringLiteral("アルバムフォルダ") + filesFolder + QStringLiteral("を作成出来ませんでした")};
        }
        // In place: the album is held and connected there as an open holds it.
        int filesError = 0;
        m_files = AlbumFiles::hold(filesFolder, &filesError);
        if (!m_files)
            throw StepFailure{AlbumFilesRefusalText(filesFolder, filesError)};
        if (!m_album->connectDatabase(file))
            throw StepFailure{QStringLiteral("データベースファイル") + database + QStringLiteral("を開けませんでした")};

        m_currentTemplateName = m_album->TemplateName();
        emit opened();
    } catch (const StepFailure& f) {
        return fail(f.description, 0);
    } catch (const AppError& e) {
        return fail(e.description(), e.number());
    } catch (const std::exception& e) {
        return fail(QString::fromStdString(e.what()), 0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Open

AlbumSession::Result AlbumSession::openFile(const QString& fileName)
{
    QString file = fileName.trimmed();
    const bool chosen = fileName.isEmpty();
    if (chosen) {
        FileDialogRequest request;
        request.title = QStringLiteral("アルバムを開く");
        request.filter = AlbumFileFilter(m_generalAlbum);
        file = messageSeam().openFiles(request).value(0).trimmed();
        if (file.isEmpty())
            return Result::Cancelled;
        const int check = CheckAlbumFolder(file);
        if (check == AlbumFolderCheck::Error)
            return Result::Cancelled;
        if (const QString text = AlbumFolderCheckText(check); !text.isEmpty()) {
            MsgBox(text, MB::OKOnly | MB::Information);
            return Result::Cancelled;
        }
        // A name typed into the dialog may be of the other kind: it would be looked for with this kind's files
        // folder and refused as broken. What is wrong is said instead.
        if (!IsAlbumFileOfKind(file, m_generalAlbum)) {
            MsgBox(AlbumKindRefusalText(m_generalAlbum), MB::OKOnly | MB::Exclamation);
            return Result::Cancelled;
        }
    }

    // What a copy killed while it replaced the album left beside it is undone first (only folders that carry the
    // mark of a copy whose process is gone): the album it set aside is back in its place, whole, or the copy's own
    // album stands when it was complete.
    RemoveDeadPartialCopies(QFileInfo(NativePath(file)).absolutePath());

    // The chosen album is looked at before the open one is closed: an album that would be refused leaves the open
    // album open, and nothing of it is opened. First what is no album of ours, before its settings are read.
    if (RefuseUntrustedAlbum(file, m_generalAlbum))
        return refuseOpen();

    if (chosen) {
        bool customerFile = false;
        try {
            customerFile = IsCustomerTemplateAlbum(file);
        } catch (const std::exception&) {
        }
        if (isCustomerEdition() && !customerFile) {
            MsgBox(kCustomerOnlyRefusal, MB::OKOnly | MB::Exclamation);
            return Result::Cancelled;
        }
        if (!isCustomerEdition() && customerFile) {
            MsgBox(kCustomerFileRefusal, MB::OKOnly | MB::Exclamation);
            return Result::Cancelled;
        }
    }

    // The new file is probed into a record of its own; the open album's standard stays in force until it has been
    // closed. A file that is not of the current format is refused before anything is closed (the probe has said why
    // when the file cannot be read at all). A file that is not there is left to the checks below, which name it.
    std::optional<AlbumProbe> probe;
    if (isOpen() || QFileInfo::exists(NativePath(file))) {
        probe = CheckAlbumTemplate(file);
        if (probe->format == AlbumFormat::Old)
            MsgBox(kOldFormatRefusal, MB::OKOnly | MB::Exclamation);
        if (probe->format != AlbumFormat::Current)
            return refuseOpen();
    }
    // Then everything the open itself will look at before it reads the album's rows, in the checks the open runs
    // too: what the open would refuse is refused while the open album is still open.
    const bool general = probe && probe->isGeneralAlbum ? *probe->isGeneralAlbum : m_generalAlbum;
    if (RefuseAlbumToOpen(file, general))
        return refuseOpen();
    // The first look at the new album's database takes its lock, before the open album is closed: an album another
    // program holds is refused while the open album stays open. (The open album itself is let go of first.)
    DbHandle held;
    if (isOpen()) {
        const QString database = AlbumDatabasePath(NativePath(file), m_generalAlbum);
        const DbHandle& current = m_album->database();
        if (FileExists(database) && !(current && sameAlbumPath(database, current->path()))
            && !ConnectDB(database, held, NativePath(file)))
            return Result::Cancelled;
        // The upgrades the open runs, tried on that database and undone: one that cannot bring it to the current
        // form is refused while the open album stays open.
        if (held && RefuseAlbumUpgrade(*held, m_templateFolder, NativePath(file)))
            return Result::Cancelled;
    }
    if (close() == Result::Cancelled)
        return Result::Cancelled;
    // Every value the album sets starts from the program's defaults, never from the album open before.
    ApplyAlbumProbe(probe.value_or(AlbumProbe()));
    if (probe && probe->isGeneralAlbum)
        m_generalAlbum = *probe->isGeneralAlbum;
    if (!openAlbumFile(file, std::move(held))) {
        abandonFailedAlbum();
        return Result::Failed;
    }
    return Result::Done;
}

bool AlbumSession::RefuseAlbumFiles(const QString& albumFile, bool general)
{
    return RefuseUntrustedAlbum(albumFile, general) || RefuseIncompleteAlbum(albumFile, general);
}

bool AlbumSession::RefuseAlbumToOpen(const QString& albumFile, bool general) const
{
    if (RefuseAlbumFiles(albumFile, general))
        return true;
    const std::optional<AlbumPersisterQma::SettingsHead> head =
        AlbumPersisterQma::ReadSettingsHead(albumFile, m_templateFolder, general, m_editionCode);
    return !head || AlbumPersisterQma::RefuseListsBeyondBound(albumFile, *head, general);
}

bool AlbumSession::RefuseUntrustedAlbum(const QString& albumFile, bool general)
{
    // Only a regular file is read as an album (a device or a pipe would be read without end).
    if (RefuseNonRegularAlbum(albumFile))
        return true;
    // An album written by another or a newer program is refused before anything is read through it or written.
    const QString file = NativePath(albumFile);
    const QString untrusted =
        UntrustedAlbumText(file, NativePath(AlbumFilesFolder(file, general)), AlbumDatabasePath(file, general));
    if (untrusted.isEmpty())
        return false;
    MsgBox(untrusted, MB::OKOnly | MB::Exclamation, QStringLiteral("アルバムOPENエラー"));
    return true;
}

bool AlbumSession::RefuseIncompleteAlbum(const QString& albumFile, bool general)
{
    const QString file = NativePath(albumFile);
    const auto broken = [](const QString& description) {
        MsgBox(AlbumPersisterQma::BrokenAlbumMessage(0, description), MB::OKOnly | MB::Exclamation);
        return true;
    };
    const QString filesFolder = NativePath(AlbumFilesFolder(file, general));
    const QString database = AlbumDatabasePath(file, general);
    // A program replacing the album has its files folder out of the way or the new one in its place before the new
    // album file: what stands at the names is neither album. It is in use until that program is through.
    if (ReplacementUnderWay(filesFolder)) {
        MsgBox(InUseMessage(file), MB::OKOnly | MB::Critical, QStringLiteral("アルバムOPENエラー"));
        return true;
    }
    if (const QString other = NotAFolderText(QStringLiteral("アルバムフォルダ"), filesFolder); !other.isEmpty()) {
        MsgBox(other, MB::OKOnly | MB::Exclamation, QStringLiteral("アルバムOPENエラー"));
        return true;
    }
    if (!FolderExists(filesFolder)) {
        // A files folder set aside that nothing could put back (set aside unmarked, or another stands in its way):
        // where the album's photos are is said with the refusal.
        QStringList asides;
        for (const QString& aside : SetAsideFoldersOf(filesFolder))
            if (QFileInfo(aside + QLatin1Char('/') + QFileInfo(database).fileName()).isFile())
                asides << QDir::toNativeSeparators(aside);
        // A sound album set aside is no broken one: only where its photos are is said.
        MsgBox(asides.isEmpty() ? AlbumPersisterQma::BrokenAlbumMessage(
                                      0, QStringLiteral("アルバムフォルダ") + filesFolder + QStringLiteral("が存在しません"))
                                : FilesFolderSetAsideText(filesFolder, asides),
               MB::OKOnly | MB::Exclamation);
        return true;
    }
    // A replacement of the files folder killed on the way that the sweep could not settle on proof, where the folder
    // in its place is not the album file's own (a copy never finished, or a folder without the database the album
    // file names): the album file and every folder are named, nothing is opened. Where that folder is the album
    // file's own, the album opens and what stands beside it is named then (KeptBesideText): nothing beside it
    // keeps a sound album from its user, nor is the user told to take its files folder away.
    if (const UnsettledReplacement unsettled = UnsettledReplacementOf(filesFolder);
        unsettled.any() && (unsettled.unfinishedCopy || !FileExists(database))) {
        MsgBox(UnsettledReplacementText(file, filesFolder, unsettled.asides, unsettled.unfinishedCopy),
               MB::OKOnly | MB::Exclamation, QStringLiteral("アルバムOPENエラー"));
        return true;
    }
    if (!FileExists(database)) {
        // Something else than a file at its name (a FIFO, a device, a folder) is named as what it is, never opened.
        if (struct stat st{}; ::stat(QFile::encodeName(database).constData(), &st) == 0) {
            MsgBox(DatabaseFileRefusalText(database, S_ISDIR(st.st_mode) ? EISDIR : ENODEV, unsigned(st.st_mode)),
                   MB::OKOnly | MB::Exclamation, QStringLiteral("アルバムOPENエラー"));
            return true;
        }
        return broken(QStringLiteral("データベースファイル") + database + QStringLiteral("が存在しません"));
    }
    // Nothing is written through a sub-folder that is a link out of the files folder.
    if (const QStringList linked = LinkedSubFolders(filesFolder); !linked.isEmpty()) {
        MsgBox(LinkedFoldersText(linked), MB::OKOnly | MB::Exclamation);
        return true;
    }
    const std::pair<const char*, const char*> subFolders[] = {
        {"Photo", "写真フォルダ"}, {"Stamp", "サムネイルフォルダ"}, {"Draft", "参考図フォルダ"}};
    for (const auto& [name, label] : subFolders) {
        const QString path = NativePath(filesFolder + QLatin1Char('/') + QLatin1String(name));
        if (FolderExists(path))
            continue;
        // A file (or a FIFO, a device) at its name is named as what it is: nothing of the album is damaged.
        if (const QString other = NotAFolderText(QString::fromUtf8(label), path); !other.isEmpty()) {
            MsgBox(other, MB::OKOnly | MB::Exclamation, QStringLiteral("アルバムOPENエラー"));
            return true;
        }
        return broken(QString::fromUtf8(label) + path + QStringLiteral("が存在しません"));
    }
    return false;
}

AlbumSession::Result AlbumSession::refuseOpen()
{
    if (isOpen())
        return Result::Cancelled;
    abandonFailedAlbum();
    return Result::Failed;
}

bool AlbumSession::holdFiles(const QString& filesFolder)
{
    int error = 0;
    m_files = AlbumFiles::hold(filesFolder, &error);
    if (m_files)
        return true;
    MsgBox(AlbumFilesRefusalText(filesFolder, error), MB::OKOnly | MB::Exclamation,
           QStringLiteral("アルバムOPENエラー"));
    return false;
}

bool AlbumSession::openAlbumFile(const QString& fileName, DbHandle held)
{
    BusyScope busy(*this);
    applyKind();
    const QString file = NativePath(fileName);
    const bool general = m_generalAlbum;
    m_album->setAlbumFolder(folderOf(file));
    const QString filesFolder = NativePath(AlbumFilesFolder(file, general));
    auto fail = [](int number, const QString& description) {
        MsgBox(AlbumPersisterQma::BrokenAlbumMessage(number, description), MB::OKOnly | MB::Exclamation);
        return false;
    };

    // The CSV conversion of the command-line import (edition code "2") runs here with the mail and link subsystem.
    const QString database = AlbumDatabasePath(file, general);
    m_albumFilePath = file;
    if (RefuseAlbumFiles(file, general))
        return false;
    // The files folder is opened once, never through a link at its name, and held until the close: every file of
    // the album is opened beneath it.
    if (!holdFiles(filesFolder))
        return false;

    // One lock from the first look at the database to the end of the open (backup, upgrades, load): no other program
    // can take the album in between. ConnectDB says why it refuses (in use, no album database, damaged).
    if (held && !sameAlbumPath(held->path(), database))
        held.reset();
    if (!held && !ConnectDB(database, held, file))
        return false;
    ReachFaultPoint("open.connected");

    // Linked files of the sub-folders are reported once the album is open, and not written through.
    const QStringList linkedFiles = FindSymbolicLinks(filesFolder).files;
    QFile::setPermissions(filesFolder, QFile::permissions(filesFolder) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The generation backup of the album as it is on disk, copied before the upgrades and the load change anything;
    // the disk is waited for meanwhile (AlbumGeneration). Older generations are pruned only once the open has
    // succeeded: failed opens never push out a good generation. Only a generation on the disk may push out an older
    // one.
    std::unique_ptr<AlbumGeneration> generation;
    QString generationName; // once it stands: the newest, whatever the others are named
    const auto generationOnDisk = [&generation, &generationName] {
        CopySourceRefusal failure;
        const bool done = generation->finish(&failure) == BackupResult::Done;
        if (!done)
            MsgBox(BackupFailedText(failure.file, failure.reason), MB::OKOnly | MB::Critical, QStringLiteral("確認"));
        generationName = generation->name();
        generation.reset();
        return done;
    };
    if (m_openMode != OpenMode::TemplateAsAlbum) {
        generation = StartAlbumGeneration(file, QStringLiteral("b00"), &held);
        // A generation that could not even be copied is said at once.
        if (!generation->settling())
            generationOnDisk();
        ReachFaultPoint("open.backup");
    }

    // The photo, thumbnail and drawing folders are read while the album is upgraded and loaded (neither touches them),
    // for the sweep after the load.
    IntakeFolderListings listings(filesFolder + QStringLiteral("/Photo"), filesFolder + QStringLiteral("/Stamp"),
                                  filesFolder + QStringLiteral("/Draft"));

    // All of them or none; a failure is said naming the album. What the clean-up moved is told with what the load
    // meets in the rows.
    DamagedRows damaged;
    if (!UpgradeAlbumDatabase(*held, m_album->TemplateFolder(), file, &damaged))
        return false;
    ReachFaultPoint("open.upgraded");

    try {
        m_persister.reset();
        m_album->databaseConnection() = std::move(held);
        // The album and database code show why an open fails.
        if (!m_album->openAlbum(persister()))
            return false;
        damaged.items += persister().damagedRows().items;
        const AlbumPersisterQma::RepeatedSections repeated = persister().repeatedSections();
        ReachFaultPoint("open.loaded");

        const QString programVersion = GetAppVersionText();
        if (m_album->Version() != programVersion) {
            m_album->setVersion(programVersion);
            if (!m_album->SavePro(persister(), 0))
                throw AppError(75, QStringLiteral("パス/ファイル アクセス エラーです。"), QStringLiteral("SavePro"));
        }

        m_currentTemplateName = m_album->TemplateName();
        m_albumTitleName = AlbumTitleFromPath(file);

        // Attributes the photos carry that the album's photo attribute list lacks join the list, empty.
        PhotoList& photos = *m_album->photoList();
        if (photos.count() > 0) {
            const PhotoPtr first = photos.items().first();
            PropertyList& model = *photos.PhotoPropertyList();
            for (const PropertyPtr& p : *first->propertyList()) {
                if (!p->Visible() || model.IsExists(p->key()))
                    continue;
                const PropertyPtr group = p->MultiValue() ? model.SearchMulti(p) : nullptr;
                if (group)
                    model.AddAfter(group, p->Clone());
                else
                    model.Add(p->Clone());
                model.Item(p->key())->setValue(QString());
            }
        }

        // What a photo intake stopped by a kill left: files of committed rows put in place, staged copies removed,
        // photo files no row claims moved into the holding folder. The sweep also says which photo and thumbnail
        // files are there.
        const IntakeSweep sweep = SweepIntakeLeftovers(photos, &listings);
        // And what a save of the album file killed in the middle left beside it.
        SweepAlbumFileTemporaries(file);

        // Missing thumbnails are made again before the panes fill (a pane shows no photo without its thumbnail);
        // missing photo files (and photos whose stored name would lead out of the photo folder) are counted, the first
        // of them named with what stands at their names (nothing, a folder).
        int missing = 0;
        QStringList lines;
        QStringList missingFiles; // the first of them named, with what stands at their names
        QStringList unmade;
        // What the sweep found of each photo (a name it found is a bare file name of the photo folder).
        const QList<PhotoPtr>& items = photos.items();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const PhotoPtr& photo = items.at(i);
            if (sweep.photoFileThere.value(i)) {
                const bool stampThere = sweep.stampFileThere.value(i);
                if (stampThere || !m_stampMaker)
                    continue;
                const QString photoFile = FileInFolder(photo->PhotoFolder(), photo->PhotoFileName()); // PhotoFullPath
                const QString stampFile = photo->StampFullPath();
                // Made only from a photo file the album's opener opens: nothing at its name holds the open (a FIFO),
                // and no thumbnail shows what a link out of the album leads to.
                if (!stampFile.isEmpty() && !QFileInfo(NativePath(stampFile)).isSymLink()
                    && PictureFile(NativePath(photoFile)).isOpen()) {
                    try {
                        m_stampMaker(NativePath(photoFile), NativePath(stampFile));
                    } catch (const AppError& e) {
                        // A photo that cannot be read (judged damaged before anything of it is decoded, too large
                        // for this machine) keeps no thumbnail; the list shows its placeholder, and the photo is
                        // named with why once the album is open.
                        unmade << VisibleName(QDir::toNativeSeparators(NativePath(photoFile))) + QStringLiteral(" : ")
                                + e.description();
                    }
                }
            } else {
                ++missing;
                if (isCustomerEdition() && lines.size() < 10)
                    lines << MissingPhotoLine(*photo);
                if (missingFiles.size() < kMissingPhotoFilesShown) {
                    const QString photoName = photo->PhotoFileName();
                    missingFiles << MissingPhotoFileLine(FileInFolder(photo->PhotoFolder(), photoName), photoName);
                }
            }
        }

        emit opened();

        // Sections of the settings file it held more than once: the first of each was read, the rest left out.
        if (!repeated.isEmpty())
            MsgBox(AlbumPersisterQma::RepeatedSectionsText(file, repeated), MB::OKOnly | MB::Exclamation);
        // Folders beside the files folder that a replacement killed on the way left, or that only look so, and that
        // no sweep could settle on proof: kept as they are, and named.
        if (const QStringList beside = UnsettledReplacementOf(filesFolder).beside(); !beside.isEmpty())
            MsgBox(KeptBesideText(file, filesFolder, beside), MB::OKOnly | MB::Information);

        // Rows no sound album holds: how they are shown, said once, so that nothing is moved or left out unseen.
        if (!damaged.isEmpty())
            MsgBox(DamagedRowsText(file, damaged), MB::OKOnly | MB::Exclamation);
        if (const QStringList linked = sweep.links + linkedFiles; !linked.isEmpty())
            MsgBox(LinkedFilesText(linked), MB::OKOnly | MB::Exclamation);
        if (missing > 0)
            MsgBox(MissingPhotosText(missing, lines, isCustomerEdition(), missingFiles), MB::OKOnly | MB::Exclamation);
        if (!unmade.isEmpty())
            MsgBox(UnmadeThumbnailsText(unmade), MB::OKOnly | MB::Exclamation);

        const bool backedUp = generation && generationOnDisk();
        if (m_openMode == OpenMode::TemplateAsAlbum) {
            if (templateToAlbum(file) != Result::Done)
                m_openMode = OpenMode::Failed;
        } else if (backedUp) {
            PruneBackupGenerations(file, generationName);
        }
        ReachFaultPoint("open.done");
    } catch (const AppError& e) {
        return fail(e.number(), e.description());
    } catch (const std::exception& e) {
        return fail(0, QString::fromStdString(e.what()));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Save

bool AlbumSession::checkPhotoFiles()
{
    if (!isOpen())
        return true;
    // Asked once, naming the first file that is missing (or no file: a FIFO, a folder).
    for (const PhotoPtr& photo : m_album->photoList()->items()) {
        for (const QString& file : {photo->PhotoFullPath(), photo->StampFullPath()}) {
            if (!FileExists(file))
                return MsgBox(kMissingFilesQuestion + QStringLiteral("\r\n")
                                  + QDir::toNativeSeparators(NativePath(file)),
                              MB::OKCancel | MB::Question)
                    != MsgResult::Cancel;
        }
    }
    return true;
}

AlbumSession::Result AlbumSession::save()
{
    if (!isOpen())
        return Result::Cancelled;
    if (m_album->IsNew())
        return saveAs();
    // A files folder another album took the place of is said first: what is missing there is none of this album's.
    if (!refuseReplacedFilesFolder())
        return Result::Failed;
    if (!checkPhotoFiles())
        return Result::Cancelled;
    return saveInPlace() ? Result::Done : Result::Failed;
}

bool AlbumSession::saveInPlace()
{
    BusyScope busy(*this);
    // The window repaints before the save; a way out (close, open ...) chosen now waits for the save's end.
    RunningWork work(QStringLiteral("アルバムの保存"));
    QCoreApplication::processEvents();
    if (!refuseReplacedFilesFolder())
        return false;
    bool saved = false;
    // A failure the writer has told (naming the file and why) is told once: the save adds no box of its own then.
    const MessageNote told{QString()};
    try {
        saved = m_album->saveAlbum(persister());
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved && told.told() == 0)
        MsgBox(kSaveFailedText, MB::OKOnly | MB::Exclamation);
    return saved;
}

AlbumSession::Result AlbumSession::saveAs()
{
    if (!isOpen())
        return Result::Cancelled;
    // The copy is made of the files at the files folder's name: never of another album that took its place.
    if (!refuseReplacedFilesFolder())
        return Result::Failed;
    if (!checkPhotoFiles())
        return Result::Cancelled;
    const bool general = m_generalAlbum;
    const QString target = askTarget(QStringLiteral("名前を付けてアルバムの保存"), QString(),
                                     isCustomerEdition() ? m_album->HalFilename() : QString(), AlbumFileFilter(general),
                                     albumExtension(general));
    if (target.isEmpty())
        return Result::Cancelled;
    if (SaveAsTargetTaken(target, general)) {
        MsgBox(kSaveAsInUseText, MB::OKOnly | MB::Exclamation);
        return Result::Cancelled;
    }

    // The same name: the album is saved in place and stays the open one.
    if (sameAlbumPath(target, m_albumFilePath))
        return saveInPlace() ? Result::Done : Result::Failed;
    // Otherwise the open album is replaced by its copy: what works on it goes first, before anything is saved or
    // copied, as at a close; a window that keeps its work keeps everything as it was.
    if (!passCloseGate())
        return Result::Cancelled;

    // The whole album under the new name - its settings file the full text of the album as it is now, its files
    // folder and database - and the session goes on with the copy. A copy that was declined or failed leaves the open
    // album as it is. The new name stays held until the copy is open here: no other program replaces it in between.
    std::unique_ptr<platform::LockFile> heldName;
    AlbumCopyContext context = copyContextAsItIsNow(true);
    context.keepHold = &heldName;
    const Result copied = resultOf(CopyAlbumTo(m_albumFilePath, target, context, m_copyWindow),
                                   AlbumCopyResult::Copied);
    if (copied != Result::Done)
        return copied;
    const QString original = m_albumFilePath;
    const int mode = m_openMode;
    // The album left behind is saved as at every close. Where it cannot be (a folder no longer written to), nothing
    // is lost: the copy holds it all, and the box that says why says so.
    {
        const MessageNote note(KeptInCopyNote(target));
        BusyScope busy(*this);
        saveSilently();
    }
    release();
    if (openAlbumFile(target)) {
        m_openMode = mode;
        return Result::Done;
    }
    // The copy would not open: the original is opened again.
    abandonFailedAlbum();
    if (openAlbumFile(original)) {
        m_openMode = mode;
        return Result::Failed;
    }
    abandonFailedAlbum();
    return Result::Failed;
}

AlbumSession::Result AlbumSession::saveCopyAs()
{
    if (!isOpen())
        return Result::Cancelled;
    const bool general = m_generalAlbum;
    const QFileInfo current(NativePath(m_albumFilePath));
    const QString target = askTarget(QStringLiteral("アルバム:名前を付けて保存"), current.absolutePath(), current.fileName(),
                                     general ? QStringLiteral("アルバム (*.qmb)") : QStringLiteral("アルバム (*.qma)"),
                                     albumExtension(general));
    if (target.isEmpty())
        return Result::Cancelled;
    // The files folder, database and settings file of the copy: the settings file as the silent save would write it
    // now, so that the copy holds what the user changed even where the album itself can no longer be saved.
    if (!refuseReplacedFilesFolder())
        return Result::Failed;
    return resultOf(CopyAlbumTo(m_albumFilePath, target, copyContextAsItIsNow(false), m_copyWindow),
                    AlbumCopyResult::Copied);
}

AlbumSession::Result AlbumSession::saveAsTemplate()
{
    if (!isOpen() || m_generalAlbum)
        return Result::Cancelled;
    const QFileInfo current(NativePath(m_albumFilePath));
    const QString target = askTarget(QStringLiteral("アルバム:テンプレートとして保存"), current.absolutePath(),
                                     UserTemplateName(current.fileName()), QStringLiteral("アルバム (*.qmt)"),
                                     QStringLiteral(".qmt"));
    if (target.isEmpty())
        return Result::Cancelled;
    if (!saveSilently())
        return Result::Failed;
    return resultOf(CreateUserTemplate(m_albumFilePath, target, copyContext(), m_copyWindow),
                    AlbumCopyResult::TemplateMade);
}

AlbumSession::Result AlbumSession::templateToAlbum(const QString& templatePath)
{
    const QFileInfo info(NativePath(templatePath));
    const QString target = askTarget(QStringLiteral("アルバム:名前を付けて保存"), info.absolutePath(),
                                     AlbumNameForTemplate(info.fileName()), QStringLiteral("アルバム (*.qma)"),
                                     QStringLiteral(".qma"));
    if (target.isEmpty())
        return Result::Cancelled;
    // Only a finished copy can be opened as the new album.
    const Result copied = resultOf(CopyAlbumTo(m_albumFilePath, target, copyContext(), m_copyWindow),
                                   AlbumCopyResult::Copied);
    if (copied == Result::Done)
        m_templateCopyPath = target;
    return copied;
}

// The album lifecycle of the main window: the start menu's answer carried out (FormRedraw), new, open, save,
// save as, close, the copies of the open album and the template turned into an album.
//
// At most one album is open. Every close saves it silently; the close question is asked unless the open mode is 9.
// An open or a creation that fails leaves no album, no database connection and no album values behind, and the
// open mode -1 makes the start-up and "FileNew" show the start menu again.
#include "mainwindow/AlbumUI.h"

#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseUpgrade.h"
#include "album/AlbumPersisterQma.h"
#include "album/EnvironmentList.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "mainwindow/AlbumLifecycle.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/frm_Menu.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Copy.h"
#include "ui/frm_Progress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <optional>

namespace {


// The folder of a file, ending with "/".
QString folderOf(const QString& file)
{
    if (file.isEmpty())
        return QString();
    return QFileInfo(NativePath(file)).absolutePath() + QLatin1Char('/');
}

bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(NativePath(a)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(NativePath(b)).canonicalFilePath();
}

bool customerEdition()
{
    return Glob().EditionCode.startsWith(QLatin1Char('1'));
}

QString albumFilter(bool general)
{
    return general ? QStringLiteral("Orvane一般ｱﾙﾊﾞﾑ (*.qmb)") : QStringLiteral("Orvaneｱﾙﾊﾞﾑ (*.qma)");
}

QString albumExtension(bool general)
{
    return general ? QStringLiteral(".qmb") : QStringLiteral(".qma");
}

// A failure of a step with the description the failure message shows (its number is 0).
struct StepFailure {
    QString description;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Start menu

bool AlbumUI::ShowStartMenu()
{
    WriteDiagnosticLog(QStringLiteral(",frm_Menu.Show"));
    const StartMenuResult answer = m_startMenuRunner ? m_startMenuRunner(m_commandLine) : frm_Menu::Show(m_commandLine, this);
    if (answer.quit)
        return false;
    // The menu answers instead of the album named on the command line (whose open may have failed).
    Glob().RelationFile.clear();
    setStartMenuAnswer(answer);
    return true;
}

void AlbumUI::setStartMenuAnswer(const StartMenuResult& answer)
{
    m_menuAnswer = answer;
    if (ApplyStartMenuResult(answer)) {
        if (QAction* label = menuItem(QStringLiteral("mnuLabel")))
            label->setVisible(true);
    }
    AlbumFilePath() = answer.albumFilePath;
}

// ---------------------------------------------------------------------------------------------------------------
// FormRedraw and the start-menu loop

void AlbumUI::FormRedraw()
{
    AppState& g = Glob();
    try {
        if (isAlbumOpen())
            closeAlbumNow();
        m_album = std::make_unique<Album>();
        m_album->setTemplateFolder(EnvironmentTemplateFolder());
        m_album->setAlbumFolder(folderOf(AlbumFilePath()));

        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]FormRedraw 開始"));
        SetCaption();
        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]SetCaption OK"));

        m_dispatcher.setActivePane(Pane::TempPhotoFolder);
        m_sortPane->setActionMode(g.EditionCode);
        m_sortPane->setPaneEnabled(false);
        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]仕分け箱の初期化 成功"));
        m_sortPane->setMasterFolder(EnvironmentMasterFolder());
        // The photo list and the unsorted box take the album's photo list once the photo list subsystem is there.
        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]写真一覧の初期化 成功"));
        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]未整理箱の初期化 成功"));
        g.HasDraftColumns = false;
        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]各種 初期化 成功"));

        ApplyEditionForm(EnvironmentValue(EnvironmentName::Edition));
        menuItem(QStringLiteral("mnuFileTwainDate"))->setChecked(m_intake->GetDate());
        menuItem(QStringLiteral("mnuFileCount"))->setChecked(m_sortPane->GetFileCount());
        menuItem(QStringLiteral("mnuFileBoard"))->setChecked(m_intake->GetBoard());
        // The search conditions, the print-job list and the master browser are reset here once their windows are
        // part of the program; the print jobs live in the data folder's "Batch".
        if (!g.DataFolder.isEmpty())
            QDir().mkpath(g.DataFolder + QStringLiteral("/Batch"));

        const RedrawChoice choice = RedrawChoiceFor(g.EditionCode, AlbumFilePath(), FileExists(AlbumFilePath()),
                                                    g.RelationFile, m_menuAnswer);
        switch (choice.action) {
        case RedrawAction::NewAlbum:
            Command_FileNew();
            break;
        case RedrawAction::OpenFile:
            if (customerEdition())
                m_album->setAlbumFolder(folderOf(choice.file));
            Command_FileOpen(choice.file);
            break;
        case RedrawAction::CsvImport:
            // The CSV conversion and the print of the command-line import come with the mail and link subsystem;
            // until then the album named by the control file is opened.
            Command_FileOpen(choice.file);
            break;
        case RedrawAction::OpenTemplate:
            Command_FileOpen(choice.file);
            if (g.AlbumOpenMode == OpenMode::Failed)
                break;
            g.AlbumOpenMode = OpenMode::Reenter;
            Command_FileOpen(g.TemplateCopyPath);
            // The copy did not open: back to the start menu rather than an empty window.
            g.AlbumOpenMode = isAlbumOpen() ? OpenMode::OpenAlbum : OpenMode::Failed;
            break;
        case RedrawAction::Nothing:
            break;
        }
    } catch (const AppError& e) {
        MsgBox(e.description() + QStringLiteral("(エラーコード:") + QString::number(e.number()) + QStringLiteral(")(FormRedraw)"),
               MB::OKOnly);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()) + QStringLiteral("(エラーコード:0)(FormRedraw)"), MB::OKOnly);
    }
}

void AlbumUI::fatalStop()
{
    MsgBox(kSelectionScreenFailedText, MB::OKOnly | MB::Critical, QStringLiteral("Orvane"));
    Command_FileExit();
}

void AlbumUI::Command_FileNewMenu()
{
    AppState& g = Glob();
    for (;;) {
        UnloadToolWindows();
        if (!Command_FileClose())
            return;
        try {
            g.TreeMasterFile.clear();
            g.MasterListFile.clear();
            g.EditionCode = QStringLiteral("0");
            if (m_commandLine.contains(QLatin1String("ZEDEDUZ"), Qt::CaseInsensitive))
                g.EditionCode = QStringLiteral("11");
            else if (m_commandLine.contains(QLatin1String("ZOZUDAZ"), Qt::CaseInsensitive))
                g.EditionCode = QStringLiteral("12");
            g.Environments.reset();
            g.IsGeneralAlbum = false;
            if (!ShowStartMenu()) {
                // "終了": the program ends.
                Command_FileExit();
                return;
            }
            if (!LoadChosenEnvironment()) {
                fatalStop();
                return;
            }
            if (!TemplateFolderExists()) {
                MsgBox(kTemplateFolderMissingText, MB::OKOnly | MB::Exclamation);
                fatalStop();
                return;
            }
            FormRedraw();
            if (g.AlbumOpenMode == OpenMode::Failed) {
                g.AlbumOpenMode = OpenMode::Reenter;
                continue;
            }
            OrvaneMain::PhotoFolAutoMake(*m_sortPane);
            return;
        } catch (const std::exception&) {
            fatalStop();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Panes

void AlbumUI::attachPanes()
{
    PhotoList* photos = m_album->photoList().get();
    // The unsorted box and the photo list take `photos` with the photo list subsystem.
    m_sortPane->setFolderList(m_album->folderList().get());
    m_sortPane->setPhotoList(photos);
    m_sortPane->setPaneEnabled(true);
    m_intake->setPhotoList(photos);
}

void AlbumUI::detachPanes()
{
    m_sortPane->setFolderList(nullptr);
    m_sortPane->setPhotoList(nullptr);
    m_sortPane->setPaneEnabled(false);
    m_intake->setPhotoList(nullptr);
}

bool AlbumUI::isAlbumOpen() const
{
    return m_album && m_album->Enabled();
}

// ---------------------------------------------------------------------------------------------------------------
// Close

bool AlbumUI::Command_FileClose()
{
    if (!isAlbumOpen())
        return true;
    // The photo list commits its pending edit here (DoSpreadChange) once it is part of the program.
    if (Glob().AlbumOpenMode != OpenMode::Reenter) {
        const QString name = QFileInfo(NativePath(AlbumFilePath())).fileName();
        if (MsgBox(CloseQuestionText(name), MB::YesNo | MB::Question, kCloseQuestionTitle) != MsgResult::Yes)
            return false;
        SetUsedFileInfo(AlbumFilePath());
    }
    closeAlbumNow();
    return true;
}

void AlbumUI::closeAlbumNow()
{
    AppState& g = Glob();
    PruneReceivedMails();
    {
        Hourglass hourglass;
        AlbumPersisterQma persister;
        persister.setConnectionString(AlbumFilePath());
        // The silent save: the settings file is rewritten whether or not anything changed (the persister shows its
        // own message when it cannot write).
        try {
            m_album->SavePro(persister, 0);
        } catch (const std::exception&) {
        }
        g.CurrentTemplateName.clear();
        // The panes let go of the lists before the album releases them.
        detachPanes();
        m_album->CloseAlbum();
        ClearRecMailList();
    }
    SetAlbumCommandsEnabled(false);
    g.HasDraftColumns = false;
    m_persister.reset();
}

void AlbumUI::abandonFailedAlbum()
{
    AppState& g = Glob();
    detachPanes();
    // Nothing of a failed album was taken on: it is closed without a save, and no connection (no lock) stays.
    if (m_album && m_album->Enabled())
        m_album->CloseAlbum();
    if (AlbumDatabase())
        CloseAlbumDatabase();
    ClearAlbumXmlData();
    m_persister.reset();
    AlbumFilePath().clear();
    g.CurrentTemplateName.clear();
    g.AlbumTitleName.clear();
    g.HasDraftColumns = false;
    SetAlbumCommandsEnabled(false);
    SetCaption();
    g.AlbumOpenMode = OpenMode::Failed;
}

// ---------------------------------------------------------------------------------------------------------------
// New album

void AlbumUI::Command_FileNew()
{
    UnloadToolWindows();
    if (!Command_FileClose())
        return;
    if (!m_album) {
        m_album = std::make_unique<Album>();
        m_album->setTemplateFolder(EnvironmentTemplateFolder());
        m_album->setAlbumFolder(folderOf(AlbumFilePath()));
    }
    if (!createAlbumFiles())
        abandonFailedAlbum();
}

bool AlbumUI::createAlbumFiles()
{
    AppState& g = Glob();
    // The template item editor chooses a general album's template once the attributes subsystem is there; until
    // then every album starts from the environment's default template.
    const QString templateName = EnvironmentValue(EnvironmentName::DefaultTemplateName);
    Hourglass hourglass;
    if (!m_album->CreateAlbum(templateName))
        return false;

    const QString file = AlbumFilePath();
    const bool general = g.IsGeneralAlbum;
    const QString filesFolder = AlbumFilesFolder(file, general);
    // What this creation made is removed again when it fails; a folder that was there before is left alone.
    const bool folderWasThere = QFileInfo::exists(filesFolder);
    auto fail = [&](const QString& description, int number) {
        MsgBox(NewAlbumFailureText(description, number), MB::OKOnly);
        abandonFailedAlbum();
        if (!folderWasThere)
            QDir(filesFolder).removeRecursively();
        return false;
    };

    try {
        QDir().mkpath(filesFolder);
        ShowTemplateMessage(m_album->TemplateFolder(), templateName, QStringLiteral("New"));
        if (!FolderExists(filesFolder))
            throw StepFailure{QStringLiteral("アルバムフォルダ") + filesFolder + QStringLiteral("を作成出来ませんでした")};
        const std::pair<const char*, const char*> subFolders[] = {
            {"Photo", "写真フォルダ"}, {"Stamp", "サムネイルフォルダ"}, {"Draft", "参考図フォルダ"}, {"Board", "黒板フォルダ"}};
        for (const auto& [name, label] : subFolders) {
            const QString path = filesFolder + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(path);
            if (!FolderExists(path))
                throw StepFailure{QString::fromUtf8(label) + path + QStringLiteral("を作成出来ませんでした")};
        }
        PhotoList& photos = *m_album->photoList();
        photos.setPhotoFolder(filesFolder + QStringLiteral("/Photo/"));
        photos.setStampFolder(filesFolder + QStringLiteral("/Stamp/"));
        photos.setDraftFolder(filesFolder + QStringLiteral("/Draft/"));

        const QString database = AlbumDatabasePath(file, general);
        if (!CreateAlbumDatabase(database))
            throw StepFailure{QStringLiteral("データベースファイル") + database + QStringLiteral("を作成出来ませんでした")};
        if (general) {
            // A general album keeps its own copy of its template.
            const QString source = NativePath(m_album->TemplateFolder() + templateName);
            if (!CopyFileSilent(this, source, filesFolder + QLatin1Char('/') + templateName))
                throw StepFailure{QStringLiteral("テンプレートファイル") + source + QStringLiteral("をコピー出来ませんでした")};
            m_album->setTemplateFolder(filesFolder + QLatin1Char('/'));
        }

        AlbumFilePath() = file;
        if (!ConnectDB(database, AlbumDatabase()))
            throw StepFailure{QStringLiteral("データベースファイル") + database + QStringLiteral("を開けませんでした")};
        // The reserved boxes of the new tree: the management box of the standard's kind, then the unsorted box.
        for (const FolderListPtr& box : *m_album->folderList()) {
            const FieldValuePairs pairs = {
                {QStringLiteral("FolderNo"), QString::number(box->FolNumber())},
                {QStringLiteral("FolderMei"), box->key()},
                {QStringLiteral("FolderType"), box->FolderType()},
                {QStringLiteral("ParentNo"), QStringLiteral("-1")},
                {QStringLiteral("POrder"), QString::number(box->FolNumber())},
            };
            if (!DBInsertData(*AlbumDatabase(), QStringLiteral("FOLDERT"), pairs))
                throw StepFailure{QStringLiteral("フォルダ情報を登録出来ませんでした")};
        }

        m_persister = std::make_unique<AlbumPersisterQma>();
        m_persister->setConnectionString(file);
        m_persister->setProgressSink(loadProgressWindow());
        if (!m_album->InitSave(*m_persister))
            throw StepFailure{QStringLiteral("アルバムファイル") + file + QStringLiteral("を作成出来ませんでした")};

        g.CurrentTemplateName = m_album->TemplateName();
        SetCaption();
        SetAlbumCommandsEnabled(true);
        attachPanes();
        m_sortPane->setMasterName(EnvironmentValue(EnvironmentName::DefaultMasterName));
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

void AlbumUI::Command_FileOpen(const QString& fileName)
{
    AppState& g = Glob();
    UnloadToolWindows();
    g.PhotoClipboard.clear();
    g.PhotoClipboardMode = ClipboardMode::Empty;

    QString file = fileName.trimmed();
    if (fileName.isEmpty()) {
        FileDialogRequest request;
        request.title = QStringLiteral("アルバムを開く");
        request.filter = albumFilter(g.IsGeneralAlbum);
        file = messageSeam().openFiles(request).value(0).trimmed();
        if (file.isEmpty())
            return;
        const int check = CheckAlbumFolder(file);
        if (check == AlbumFolderCheck::Error)
            return;
        if (const QString text = AlbumFolderCheckText(check); !text.isEmpty()) {
            MsgBox(text, MB::OKOnly | MB::Information);
            return;
        }
        bool customerFile = false;
        try {
            customerFile = IsCustomerTemplateAlbum(file);
        } catch (const std::exception&) {
        }
        if (customerEdition() && !customerFile) {
            MsgBox(kCustomerOnlyRefusal, MB::OKOnly | MB::Exclamation);
            return;
        }
        if (!customerEdition() && customerFile) {
            MsgBox(kCustomerFileRefusal, MB::OKOnly | MB::Exclamation);
            return;
        }
    }

    // With an album open the new file is probed into a record of its own; the open album's standard stays in force
    // until it has been closed. A file that is not of the current format is refused before anything is closed.
    std::optional<AlbumProbe> probe;
    if (isAlbumOpen()) {
        probe = CheckAlbumTemplate(file);
        if (probe->format != AlbumFormat::Current) {
            MsgBox(kOldFormatRefusal, MB::OKOnly | MB::Exclamation);
            return;
        }
    }
    if (!Command_FileClose())
        return;
    if (probe)
        ApplyAlbumProbe(*probe);
    if (!openAlbumFile(file))
        abandonFailedAlbum();
}

bool AlbumUI::openAlbumFile(const QString& fileName)
{
    AppState& g = Glob();
    Hourglass hourglass;
    if (!m_album) {
        m_album = std::make_unique<Album>();
        m_album->setTemplateFolder(EnvironmentTemplateFolder());
    }
    const QString file = NativePath(fileName);
    const bool general = g.IsGeneralAlbum;
    m_album->setAlbumFolder(folderOf(file));
    const QString filesFolder = NativePath(AlbumFilesFolder(file, general));
    auto fail = [](int number, const QString& description) {
        MsgBox(AlbumPersisterQma::BrokenAlbumMessage(number, description), MB::OKOnly | MB::Exclamation);
        return false;
    };

    // The CSV conversion of the command-line import (edition code "2") runs here with the mail and link subsystem.
    if (!FolderExists(filesFolder))
        return fail(0, QStringLiteral("アルバムフォルダ") + filesFolder + QStringLiteral("が存在しません"));
    QFile::setPermissions(filesFolder, QFile::permissions(filesFolder) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString database = AlbumDatabasePath(file, general);
    AlbumFilePath() = file;
    if (!FileExists(database))
        return fail(0, QStringLiteral("データベースファイル") + database + QStringLiteral("が存在しません"));

    // The upgrades report their own errors (a database in use included).
    const QString templateFolder = m_album->TemplateFolder();
    if (!ConvForData(templateFolder, file, database) || !ConvData12(templateFolder, file, database) || !DeleteDumpData(database))
        return false;

    const std::pair<const char*, const char*> subFolders[] = {
        {"Photo", "写真フォルダ"}, {"Stamp", "サムネイルフォルダ"}, {"Draft", "参考図フォルダ"}};
    for (const auto& [name, label] : subFolders) {
        const QString path = NativePath(filesFolder + QLatin1Char('/') + QLatin1String(name));
        if (!FolderExists(path))
            return fail(0, QString::fromUtf8(label) + path + QStringLiteral("が存在しません"));
    }

    try {
        m_persister = std::make_unique<AlbumPersisterQma>();
        m_persister->setConnectionString(file);
        m_persister->setProgressSink(loadProgressWindow());
        // The album and database code show why an open fails (a database in use included).
        if (!m_album->openAlbum(*m_persister))
            return false;

        const QString programVersion = GetAppVersionText();
        if (m_album->Version() != programVersion) {
            m_album->setVersion(programVersion);
            if (!m_album->SavePro(*m_persister, 0))
                throw AppError(75, QStringLiteral("パス/ファイル アクセス エラーです。"), QStringLiteral("SavePro"));
        }

        g.CurrentTemplateName = m_album->TemplateName();
        g.AlbumTitleName = AlbumTitleFromPath(file);
        SetCaption();
        SetAlbumCommandsEnabled(true);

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

        attachPanes();

        // Missing thumbnails are made again; missing photo files are counted.
        int missing = 0;
        QStringList lines;
        for (const PhotoPtr& photo : photos.items()) {
            const QString photoFile = NativePath(photo->PhotoFullPath());
            if (FileExists(photoFile)) {
                const QString stampFile = NativePath(photo->StampFullPath());
                if (!FileExists(stampFile)) {
                    try {
                        PhotoListManager::MakeStampFile(photoFile, stampFile);
                    } catch (const AppError&) {
                        // A photo that cannot be read keeps no thumbnail; the list shows its placeholder.
                    }
                }
            } else {
                ++missing;
                if (customerEdition() && lines.size() < 10)
                    lines << MissingPhotoLine(*photo);
            }
        }
        if (missing > 0)
            MsgBox(MissingPhotosText(missing, lines, customerEdition()), MB::OKOnly | MB::Exclamation);

        if (g.AlbumOpenMode == OpenMode::TemplateAsAlbum) {
            if (!SaveTemplateAsAlbum(file))
                g.AlbumOpenMode = OpenMode::Failed;
        } else {
            const qint32 backup = AutoBackupAlbum(file, QStringLiteral("b00"));
            if (backup != BackupResult::Done)
                MsgBox(kBackupFailedText, MB::OKOnly | MB::Critical, QStringLiteral("確認"));
            // The album lost its database connection: it cannot go on.
            if (backup == BackupResult::ReopenFailed)
                return false;
        }
    } catch (const AppError& e) {
        return fail(e.number(), e.description());
    } catch (const std::exception& e) {
        return fail(0, QString::fromStdString(e.what()));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Save

bool AlbumUI::CheckPhotoFilesBeforeSave()
{
    if (!isAlbumOpen())
        return true;
    for (const PhotoPtr& photo : m_album->photoList()->items()) {
        if (!FileExists(photo->PhotoFullPath()) || !FileExists(photo->StampFullPath()))
            return MsgBox(kMissingFilesQuestion, MB::OKCancel | MB::Question) != MsgResult::Cancel;
    }
    return true;
}

void AlbumUI::Command_FileSave()
{
    if (!isAlbumOpen() || !CheckPhotoFilesBeforeSave())
        return;
    if (m_album->IsNew()) {
        Command_FileSaveAs();
        return;
    }
    if (saveAlbumInPlace())
        PruneReceivedMails();
}

bool AlbumUI::saveAlbumInPlace()
{
    Hourglass hourglass;
    QCoreApplication::processEvents();
    if (!m_persister) {
        m_persister = std::make_unique<AlbumPersisterQma>();
        m_persister->setProgressSink(loadProgressWindow());
    }
    // In place: the album file of the open, whatever an earlier "save as" asked for.
    m_persister->setConnectionString(AlbumFilePath());
    bool saved = false;
    try {
        saved = m_album->saveAlbum(*m_persister);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved)
        MsgBox(kSaveFailedText, MB::OKOnly | MB::Exclamation);
    return saved;
}

void AlbumUI::Command_FileSaveAs()
{
    AppState& g = Glob();
    if (!isAlbumOpen() || !CheckPhotoFilesBeforeSave())
        return;
    const bool general = g.IsGeneralAlbum;
    FileDialogRequest request;
    request.title = QStringLiteral("名前を付けてアルバムの保存");
    request.filter = albumFilter(general);
    if (customerEdition())
        request.defaultName = m_album->HalFilename();
    QString target = messageSeam().saveFile(request).trimmed();
    if (target.isEmpty())
        return;
    target = WithAlbumExtension(target, albumExtension(general));
    if (SaveAsTargetTaken(target, general)) {
        MsgBox(kSaveAsInUseText, MB::OKOnly | MB::Exclamation);
        return;
    }

    // First the album as it is, in place.
    if (!saveAlbumInPlace())
        return;
    PruneReceivedMails();
    if (samePath(target, AlbumFilePath()))
        return;

    // Then the whole album (settings file, files folder, database) under the new name; the window goes on with the
    // copy. A copy that was declined or failed leaves the open album as it is.
    frm_Copy copyWindow;
    if (CopyAlbumTo(AlbumFilePath(), target, &copyWindow) != AlbumCopyResult::Copied)
        return;
    const QString original = AlbumFilePath();
    const int mode = g.AlbumOpenMode;
    closeAlbumNow();
    if (openAlbumFile(target)) {
        g.AlbumOpenMode = mode;
        return;
    }
    // The copy would not open: the original is opened again.
    abandonFailedAlbum();
    if (openAlbumFile(original))
        g.AlbumOpenMode = mode;
    else
        abandonFailedAlbum();
}

void AlbumUI::SaveAlbumCopyAs()
{
    if (!isAlbumOpen())
        return;
    const bool general = Glob().IsGeneralAlbum;
    const QFileInfo current(NativePath(AlbumFilePath()));
    FileDialogRequest request;
    request.title = QStringLiteral("アルバム:名前を付けて保存");
    request.initialFolder = current.absolutePath();
    request.defaultName = current.fileName();
    request.filter = general ? QStringLiteral("アルバム (*.qmb)") : QStringLiteral("アルバム (*.qma)");
    QString target = messageSeam().saveFile(request).trimmed();
    if (target.isEmpty())
        return;
    target = WithAlbumExtension(target, albumExtension(general));
    // The copy is made from the files on disk: the settings file first takes the album as it is now.
    AlbumPersisterQma persister;
    persister.setConnectionString(AlbumFilePath());
    if (!m_album->SavePro(persister, 0))
        return;
    frm_Copy copyWindow;
    CopyAlbumTo(AlbumFilePath(), target, &copyWindow);
}

void AlbumUI::SaveAsTemplate()
{
    if (!isAlbumOpen() || Glob().IsGeneralAlbum)
        return;
    const QFileInfo current(NativePath(AlbumFilePath()));
    FileDialogRequest request;
    request.title = QStringLiteral("アルバム:テンプレートとして保存");
    request.initialFolder = current.absolutePath();
    request.defaultName = UserTemplateName(current.fileName());
    request.filter = QStringLiteral("アルバム (*.qmt)");
    QString target = messageSeam().saveFile(request).trimmed();
    if (target.isEmpty())
        return;
    target = WithAlbumExtension(target, QStringLiteral(".qmt"));
    AlbumPersisterQma persister;
    persister.setConnectionString(AlbumFilePath());
    if (!m_album->SavePro(persister, 0))
        return;
    frm_Copy copyWindow;
    CreateUserTemplate(AlbumFilePath(), target, &copyWindow);
}

bool AlbumUI::SaveTemplateAsAlbum(const QString& templatePath)
{
    const QFileInfo info(NativePath(templatePath));
    FileDialogRequest request;
    request.title = QStringLiteral("アルバム:名前を付けて保存");
    request.initialFolder = info.absolutePath();
    request.defaultName = AlbumNameForTemplate(info.fileName());
    request.filter = QStringLiteral("アルバム (*.qma)");
    QString target = messageSeam().saveFile(request).trimmed();
    if (target.isEmpty())
        return false;
    target = WithAlbumExtension(target, QStringLiteral(".qma"));
    // Only a finished copy can be opened as the new album.
    frm_Copy copyWindow;
    if (CopyAlbumTo(AlbumFilePath(), target, &copyWindow) != AlbumCopyResult::Copied)
        return false;
    Glob().TemplateCopyPath = target;
    return true;
}

ProgressSink* AlbumUI::loadProgressWindow()
{
    if (!m_loadProgress) {
        m_loadProgress = std::make_unique<frm_Progress>(this);
        m_loadProgress->Cmd_Cancel->hide(); // a load cannot be interrupted
    }
    return m_loadProgress.get();
}

void AlbumUI::PruneReceivedMails()
{
    // The received-mail list belongs to the mail subsystem: the window holds none yet, so there is nothing to prune.
}

void AlbumUI::ClearRecMailList()
{
    // See PruneReceivedMails.
}

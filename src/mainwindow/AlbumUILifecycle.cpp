// The album lifecycle of the main window: the start menu's answer carried out (FormRedraw) and the commands new,
// open, save, save as, close and the copies of the open album, run through the window's album session. The window
// shows what the session did: the panes take the album's lists while it is open, the caption and the album
// commands follow it, the hourglass shows while the session works.
//
// At most one album is open. Every close saves it silently; the close question is asked unless the open mode is 9.
// An open or a creation that fails leaves no album, no database connection and no album values behind, and the
// open mode -1 makes the start-up and "FileNew" show the start menu again.
#include "mainwindow/AlbumUI.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumPersisterQma.h"
#include "album/AlbumSession.h"
#include "album/AlbumSessionRules.h"
#include "album/EnvironmentList.h"
#include "album/RecMailList.h"
#include "attributes/SearchPhotoMod.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "common/StandardDefinition.h"
#include "exchange/MailStore.h"
#include "exchange/mdl_Zelkor.h"
#include "mainwindow/AlbumLifecycle.h"
#include "mainwindow/MainWindowRules.h"
#include "mainwindow/MasterFiles.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/Batchlist.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/frm_Menu.h"
#include "ui/CopyWindowSink.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace {

// The folder of a file, ending with "/".
QString folderOf(const QString& file)
{
    if (file.isEmpty())
        return QString();
    return QFileInfo(NativePath(file)).absolutePath() + QLatin1Char('/');
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The session

void AlbumUI::connectSession()
{
    m_loadProgress = std::make_unique<frm_Progress>(this);
    m_loadProgress->Cmd_Cancel->hide(); // a load cannot be interrupted
    m_copyWindow = std::make_unique<CopyWindowSink>();
    m_session = std::make_unique<AlbumSession>();
    m_session->setLoadProgress(m_loadProgress.get());
    m_session->setCopyWindow(m_copyWindow.get());
    m_session->setStampMaker([](const QString& photo, const QString& stamp) { PhotoListManager::MakeStampFile(photo, stamp); });
    m_session->setMasterFolderLoader(
        [](FolderList& root, const QString& master) { LoadMasterFolderList(root, master, EnvironmentMasterFolder()); });

    connect(m_session.get(), &AlbumSession::opened, this, [this] {
        SetCaption();
        SetAlbumCommandsEnabled(true);
        attachPanes();
        // The label printing is offered for an album whose standard has its definition.
        menuItem(QStringLiteral("mnuLabel"))->setVisible(bool(KensaModeDoc()));
        refreshCommandAvailability();
        setXmpImportEnabled(true);
    });
    // The windows that work on the album go once its close is agreed, before it is saved; the master editor may
    // ask about its unsaved work then and, kept open, keeps the album open.
    m_session->setCloseGate([this] { return UnloadToolWindows(); });
    connect(m_session.get(), &AlbumSession::aboutToClose, this, [this] {
        // Every way that ends or replaces the album has passed the gate before it began (the close, save as, the
        // window's end); what is left here is the end of the window itself, which takes the windows along.
        UnloadToolWindows();
        PruneReceivedMails();
        // The panes let go of the lists before the album releases them.
        detachPanes();
    });
    connect(m_session.get(), &AlbumSession::closed, this, [this] {
        ClearRecMailList();
        SetAlbumCommandsEnabled(false);
        // The closed album is named no more (the start menu may be up now).
        SetCaptionWithoutAlbum();
        setXmpImportEnabled(false);
    });
    connect(m_session.get(), &AlbumSession::abandoned, this, [this] { SetCaption(); });
    connect(m_session.get(), &AlbumSession::closeConfirmed, this, [](const QString& file) { SetUsedFileInfo(file); });
    connect(m_session.get(), &AlbumSession::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

Album* AlbumUI::album() const
{
    return m_session->album();
}

bool AlbumUI::isAlbumOpen() const
{
    return m_session->isOpen();
}

// ---------------------------------------------------------------------------------------------------------------
// Start menu

bool AlbumUI::ShowStartMenu()
{
    WriteDiagnosticLog(QStringLiteral(",frm_Menu.Show"));
    StartMenuResult answer;
    if (m_startMenuRunner) {
        answer = m_startMenuRunner(m_commandLine);
    } else {
        StartMenuContext context;
        context.commandLine = m_commandLine;
        context.editionCode = m_session->editionCode();
        context.isGeneralAlbum = m_session->isGeneralAlbum();
        context.albumOpenMode = m_session->openMode();
        answer = frm_Menu::Show(context, this);
    }
    if (answer.quit)
        return false;
    // The menu answers instead of the album named on the command line (whose open may have failed).
    m_relationFile.clear();
    setStartMenuAnswer(answer);
    return true;
}

void AlbumUI::setStartMenuAnswer(const StartMenuResult& answer)
{
    m_menuAnswer = answer;
    ApplyStartMenuResult(answer, *m_session);
    m_session->setAlbumFilePath(answer.albumFilePath);
}

// ---------------------------------------------------------------------------------------------------------------
// FormRedraw and the start-menu loop

void AlbumUI::FormRedraw()
{
    AppState& g = Glob();
    AlbumSession& session = *m_session;
    try {
        // The album still open here goes as at every close: its windows first, and one that keeps its work keeps
        // the album.
        if (isAlbumOpen()) {
            if (!UnloadToolWindows() || !closeAlbumNow())
                return;
        }
        session.setTemplateFolder(EnvironmentTemplateFolder());
        session.album()->setAlbumFolder(folderOf(session.albumFilePath()));

        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]FormRedraw 開始"));
        SetCaption();
        WriteDiagnosticLog(QStringLiteral(",[AlbumUI_FormRedraw]SetCaption OK"));

        setActivePane(Pane::TempPhotoFolder);
        m_sortPane->setActionMode(session.editionCode());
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
        // The search conditions and the master browser are reset here once their windows are part of the program.
        prepareBatchList();

        const QString file = session.albumFilePath();
        const RedrawChoice choice = RedrawChoiceFor(session.editionCode(), file, FileExists(file), m_relationFile,
                                                    m_menuAnswer);
        switch (choice.action) {
        case RedrawAction::NewAlbum:
            Command_FileNew();
            break;
        case RedrawAction::OpenFile:
            if (session.isCustomerEdition())
                session.album()->setAlbumFolder(folderOf(choice.file));
            Command_FileOpen(choice.file);
            break;
        case RedrawAction::CsvImport:
            openCsvImport(choice.file);
            break;
        case RedrawAction::OpenTemplate:
            Command_FileOpen(choice.file);
            if (session.openMode() == OpenMode::Failed)
                break;
            session.setOpenMode(OpenMode::Reenter);
            Command_FileOpen(session.templateCopyPath());
            // The copy did not open: back to the start menu rather than an empty window.
            session.setOpenMode(isAlbumOpen() ? OpenMode::OpenAlbum : OpenMode::Failed);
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

void AlbumUI::prepareBatchList()
{
    // A fresh list on the data folder's "Batch" (made when missing), loaded; a missing list file gives an empty
    // list. The batch print window is loaded hidden with it.
    m_batchWindow.reset();
    m_batchList.reset();
    const QString dataFolder = Glob().DataFolder;
    if (dataFolder.isEmpty())
        return;
    const QString folder = dataFolder + QStringLiteral("/Batch/");
    QDir().mkpath(folder);
    m_batchList = std::make_unique<Batchlist>();
    m_batchList->setBatchFolder(folder);
    m_batchList->setBatchFileName(QStringLiteral("BatchList.xml"));
    m_batchList->Load();
    m_batchWindow = std::make_unique<AlbumPrintBatchUI>(this);
    m_batchWindow->setBatchlist(m_batchList.get());
}

bool AlbumUI::deferWhileWorkRuns(WorkStopThen then, std::function<void()> way)
{
    // The print dialog's preview being drawn from the album (the way was chosen in one of its yields) is only a view:
    // it is stopped without a word, and the way follows once the drawing has returned, so that the album and the
    // dialog are not ended under it.
    const auto previewDrawn = [this] { return m_printDialog && m_printDialog->PreviewRendering(); };
    if (!RunningWork::anyRunning() && !previewDrawn())
        return false;
    // A way already agreed to waits for the same end: the later one takes its place, nobody is asked again.
    if (m_afterWork) {
        m_afterWork = std::move(way);
        return true;
    }
    if (!RunningWork::anyRunning()) {
        // Stopped as the dialog stops its own drawing, so that the stop ends with the drawing: a way that then keeps
        // the album leaves a dialog whose next drawing is whole.
        m_printDialog->StopPreviewThen([] {});
        m_closeAgreed = false;
        m_afterWork = std::move(way);
        watchForWorkEnd();
        return true;
    }
    const QString album = isAlbumOpen() ? QFileInfo(NativePath(m_session->albumFilePath())).fileName() : QString();
    const QString title = then == WorkStopThen::CloseAlbum ? kCloseQuestionTitle : QStringLiteral("確認");
    if (MsgBox(WorkStopQuestionText(RunningWork::runningOperation(), then, album), MB::YesNo | MB::Question, title)
        != MsgResult::Yes)
        return true;
    // Every operation the window runs in the middle of stops at its next safe point (one may have ended while the
    // question showed).
    RunningWork::stopAll();
    m_closeAgreed = then == WorkStopThen::CloseAlbum;
    m_afterWork = std::move(way);
    watchForWorkEnd();
    return true;
}

void AlbumUI::watchForWorkEnd()
{
    if (!m_workWatch) {
        m_workWatch = new QTimer(this);
        m_workWatch->setInterval(50);
        connect(m_workWatch, &QTimer::timeout, this, [this] {
            // Still inside an operation (it lets the window work, or shows a box of its own while its photos are
            // being moved), inside a drawing of the preview, or inside the loop of a modal window an operation ran
            // from (closed as the operation ended, its loop not returned yet): its end is not reached yet.
            if (RunningWork::anyRunning() || Glob().PhotoBusy || (m_printDialog && m_printDialog->PreviewRendering())
                || ModalFormsShown())
                return;
            m_workWatch->stop();
            if (const std::function<void()> after = std::exchange(m_afterWork, {}))
                after();
        });
    }
    m_workWatch->start();
}

void AlbumUI::fatalStop()
{
    MsgBox(kSelectionScreenFailedText, MB::OKOnly | MB::Critical, QStringLiteral("Orvane"));
    Command_FileExit();
}

void AlbumUI::Command_FileNewMenu(const QString& closeAgreedFor)
{
    // The way closes the album before anything else: the question that stops the running operation asks for that
    // close too, and it is not asked a second time.
    const QString current = isAlbumOpen() ? m_session->albumFilePath() : QString();
    // Only a close the user agreed to in that question (not a way deferred without one) is not asked again.
    if (deferWhileWorkRuns(current.isEmpty() ? WorkStopThen::GoOn : WorkStopThen::CloseAlbum, [this, current] {
            Command_FileNewMenu(std::exchange(m_closeAgreed, false) ? current : QString());
        }))
        return;
    AppState& g = Glob();
    AlbumSession& session = *m_session;
    bool agreed = !closeAgreedFor.isEmpty() && closeAgreedFor == current;
    for (;;) {
        // The album's windows close with the album, after its question (without an album there is none); a window
        // that keeps its unsaved work keeps the album and shows no start menu.
        if (!Command_FileClose(std::exchange(agreed, false)) || !UnloadToolWindows())
            return;
        try {
            g.TreeMasterFile.clear();
            g.MasterListFile.clear();
            session.setEditionCode(QStringLiteral("0"));
            if (m_commandLine.contains(QLatin1String("ZEDEDUZ"), Qt::CaseInsensitive))
                session.setEditionCode(QStringLiteral("11"));
            else if (m_commandLine.contains(QLatin1String("ZOZUDAZ"), Qt::CaseInsensitive))
                session.setEditionCode(QStringLiteral("12"));
            g.Environments.reset();
            session.setGeneralAlbum(false);
            if (!ShowStartMenu()) {
                // "終了": the program ends.
                Command_FileExit();
                return;
            }
            if (!LoadChosenEnvironment(session)) {
                fatalStop();
                return;
            }
            if (!TemplateFolderExists()) {
                MsgBox(kTemplateFolderMissingText, MB::OKOnly | MB::Exclamation);
                fatalStop();
                return;
            }
            FormRedraw();
            if (session.openMode() == OpenMode::Failed) {
                session.setOpenMode(OpenMode::Reenter);
                continue;
            }
            OrvaneMain::PhotoFolAutoMake(*m_sortPane, session.openMode());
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
    Album& album = *m_session->album();
    PhotoList* photos = album.photoList().get();
    // A new album starts without the conditions of the last search.
    SearchPhotoMod::shared().ClearSearchCondition();
    m_sortPane->setGeneralAlbum(m_session->isGeneralAlbum());
    m_sortPane->setFolderList(album.folderList().get());
    m_sortPane->setPhotoList(photos);
    m_sortPane->setPaneEnabled(true);
    m_intake->setBinding(m_session->intakeBinding());
    m_listPane->setActionMode(m_session->editionCode());
    m_listPane->setPhotoList(photos);
    m_listPane->setPaneEnabled(true);
    m_tempPane->setActionMode(m_session->editionCode());
    m_tempPane->setPhotoList(photos);
    m_tempPane->setPaneEnabled(true);
}

void AlbumUI::detachPanes()
{
    m_tempPane->setPhotoList(nullptr);
    m_tempPane->setPaneEnabled(false);
    m_listPane->setCurrentNode(std::nullopt);
    m_listPane->setPhotoList(nullptr);
    m_listPane->setPaneEnabled(false);
    m_sortPane->setFolderList(nullptr);
    m_sortPane->setPhotoList(nullptr);
    m_sortPane->setPaneEnabled(false);
    m_intake->setBinding({});
}

// ---------------------------------------------------------------------------------------------------------------
// Close

bool AlbumUI::Command_FileClose(bool agreed)
{
    // An edit still open in the photo list reaches the album first.
    m_listPane->DoSpreadChange();
    return m_session->close(agreed) != AlbumSession::Result::Cancelled;
}

bool AlbumUI::closeAlbumNow()
{
    m_listPane->DoSpreadChange();
    return m_session->closeSilently();
}

// ---------------------------------------------------------------------------------------------------------------
// New and open

void AlbumUI::Command_FileNew()
{
    if (deferWhileWorkRuns(WorkStopThen::GoOn, [this] { Command_FileNew(); }))
        return;
    if (!Command_FileClose() || !UnloadToolWindows())
        return;
    // A general album of the normal program takes its template from the template item editor in new-album mode;
    // closing it without a choice keeps the environment's default template.
    QString templateName = EnvironmentValue(EnvironmentName::DefaultTemplateName);
    if (m_session->isGeneralAlbum() && !m_session->editionCode().startsWith(QLatin1Char('1')) &&
        m_windows.newAlbumTemplate) {
        Album candidate;
        candidate.setTemplateFolder(m_session->templateFolder());
        const QString chosen = m_windows.newAlbumTemplate(candidate, this);
        if (!chosen.isEmpty())
            templateName = chosen;
    }
    if (m_session->newAlbum(templateName) == AlbumSession::Result::Done)
        m_sortPane->setMasterName(EnvironmentValue(EnvironmentName::DefaultMasterName));
}

void AlbumUI::Command_FileOpen(const QString& fileName)
{
    if (deferWhileWorkRuns(WorkStopThen::GoOn, [this, fileName] { Command_FileOpen(fileName); }))
        return;
    AppState& g = Glob();
    // With an album open its windows close with it, after its question, inside the open; without one they close
    // now, and one that keeps its unsaved work stops the open.
    if (!isAlbumOpen() && !UnloadToolWindows())
        return;
    g.PhotoClipboard.clear();
    g.PhotoClipboardMode = ClipboardMode::Empty;
    // The copy a template is saved as is no album the user opened: its template spoke when the template opened.
    const bool templateCopy = m_session->openMode() == OpenMode::Reenter;
    if (m_session->openFile(fileName) == AlbumSession::Result::Done && !templateCopy)
        ShowTemplateMessage(album()->TemplateFolder(), album()->TemplateName(), QStringLiteral("Open"));
}

void AlbumUI::openCsvImport(const QString& fileName)
{
    // The conversion builds the album from the control file into a fresh album of the environment's templates; the
    // window's album stays closed until the real open below. It runs once, for the start-up's open: a later "FileOpen"
    // of this run opens what the user chooses.
    const QString file = NativePath(fileName);
    Album fresh;
    fresh.setTemplateFolder(m_session->templateFolder());
    fresh.setAlbumFolder(folderOf(file));
    frm_Progress window(this);
    window.begin(QStringLiteral("写真を取り込み中です"), 100);
    const bool built = mdl_Zelkor::ConvDataZelkorCSVto5(fresh, file, AlbumDatabasePath(file, false), &window.state());
    window.end();
    // A failure has been told as what it was (and, over an album, that the album is unchanged); a stop by the user
    // needs no message.
    if (!built)
        return;
    Command_FileOpen(file);
    if (!isAlbumOpen())
        return;
    const QString& mode = mdl_Zelkor::State().CSVImportMode;
    if (mode == QLatin1String("PREVIEW"))
        DispatchCommand(QStringLiteral("FilePrint"));
    else if (mode == QLatin1String("PRINT"))
        DispatchCommand(QStringLiteral("FilePrintDirect"));
}

// ---------------------------------------------------------------------------------------------------------------
// Save and copies

bool AlbumUI::CheckPhotoFilesBeforeSave()
{
    return m_session->checkPhotoFiles();
}

void AlbumUI::Command_FileSave()
{
    if (m_session->save() == AlbumSession::Result::Done)
        PruneReceivedMails();
}

bool AlbumUI::saveAlbumInPlace()
{
    return m_session->saveInPlace();
}

void AlbumUI::Command_FileSaveAs()
{
    if (deferWhileWorkRuns(WorkStopThen::GoOn, [this] { Command_FileSaveAs(); }))
        return;
    // The window goes on with the copy: the album left behind and the copy enter the recent list as at a close,
    // the copy at the top.
    const QString original = m_session->albumFilePath();
    if (m_session->saveAs() != AlbumSession::Result::Done)
        return;
    PruneReceivedMails();
    SetUsedFileInfo(original);
    SetUsedFileInfo(m_session->albumFilePath());
}

void AlbumUI::SaveAlbumCopyAs()
{
    if (deferWhileWorkRuns(WorkStopThen::GoOn, [this] { SaveAlbumCopyAs(); }))
        return;
    m_session->saveCopyAs();
}

void AlbumUI::SaveAsTemplate()
{
    if (deferWhileWorkRuns(WorkStopThen::GoOn, [this] { SaveAsTemplate(); }))
        return;
    m_session->saveAsTemplate();
}

bool AlbumUI::SaveTemplateAsAlbum(const QString& templatePath)
{
    return m_session->templateToAlbum(templatePath) == AlbumSession::Result::Done;
}

void AlbumUI::PruneReceivedMails()
{
    if (m_recMailList) {
        QString error;
        if (!MailStore::RemoveTakenMailPhotos(*m_recMailList, &error))
            MsgBox(QStringLiteral("受信メール削除処理に失敗しました。\rCommand_ToolReceiveMail") + error,
                   MB::OKOnly | MB::Exclamation);
    }
    ClearRecMailList();
}

void AlbumUI::ClearRecMailList()
{
    if (m_receiveMail)
        m_receiveMail->close();
    m_intake->setRecMail(nullptr);
    m_recMailList.reset();
}

// The main window's entry points into the windows of other parts of the program (album information, export,
// check, print, labels, mail, the index-data editor) and its tool commands.
#include "mainwindow/AlbumUI.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumSession.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "album/RecMailList.h"
#include "attributes/SearchPhotoUI.h"
#include "check/DataCheckEntry.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "common/RunningWork.h"
#include "delivery/AlbumExportXML.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/MediaLabels.h"
#include "exchange/frm_FileProperty.h"
#include "exchange/IndexDataExchange.h"
#include "exchange/MailSendState.h"
#include "exchange/PhotoMail.h"
#include "imaging/ImageEditing.h"
#include "mainwindow/AttributeCsv.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/EntryPointRules.h"
#include "mainwindow/FolderMail.h"
#include "mainwindow/MainWindowRules.h"
#include "mainwindow/PaneRelays.h"
#include "mainwindow/PhotoPropertyOpener.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "mainwindow/TemplateItemGrid.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "platform/OutsidePrograms.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/AlbumPrintDataReader.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/PrintData.h"
#include "printing/PrintSettingRules.h"
#include "printing/mdl_PrintSetting.h"
#include "ui/FormHelpers.h"
#include "ui/PhotoWindow.h"
#include "ui/frm_Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolBar>

namespace {

// An action only while its window is there.
std::function<void()> whenThere(bool there, std::function<void()> action)
{
    // An empty std::function is what leaves a command without an action, so its menu item and
    // toolbar button stay disabled until a window is given.
    return there ? std::move(action) : std::function<void()>();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Commands of other parts' windows

void AlbumUI::setOtherWindows(const OtherWindows& windows)
{
    // The order matters: the actions are rebuilt from the new windows first, then
    // refreshCommandAvailability reads which keys now have one and enables or disables their items
    // and buttons.
    m_windows = windows;
    installWindowCommands();
    refreshCommandAvailability();
}

// Each command gets an action only when its OtherWindows entry is set. Availability follows only
// whether the window is there, so the wrappers that need the album check isAlbumOpen again at the
// moment of the click and do nothing while none is open.
void AlbumUI::installWindowCommands()
{
    const OtherWindows& w = m_windows;
    // Wraps an opener that takes the album and a parent. Without that opener there is no action;
    // with it, the call happens only while an album is open.
    const auto withAlbum = [this](const std::function<void(Album&, QWidget*)>& open) {
        return whenThere(bool(open), [this, open] {
            if (isAlbumOpen())
                open(*album(), this);
        });
    };
    const auto plain = [this](const std::function<void(QWidget*)>& open) {
        return whenThere(bool(open), [this, open] { open(this); });
    };
    // The empty attribute key opens album information with no attribute highlighted.
    m_dispatcher.setAction(QStringLiteral("FilePropEdit"),
                           whenThere(bool(w.albumProperty), [this] { Command_FilePropEdit(QString()); }));
    // Both keys share the list-print window. FilePrintPhoto prints the tree's current folder,
    // FilePrintAlbum the whole album (empty folder, true).
    m_dispatcher.setAction(QStringLiteral("FilePrintPhoto"),
                           whenThere(bool(w.listPrint), [this] { Command_FilePrintPhoto(); }));
    m_dispatcher.setAction(QStringLiteral("FilePrintAlbum"),
                           whenThere(bool(w.listPrint), [this] { Command_FilePrintAlbum(); }));
    m_dispatcher.setAction(QStringLiteral("ToolPrintDigest"), withAlbum(w.digestPrint));
    // Like withAlbum, but the mail windows receive a freshly built MailWindowContext instead of
    // the album itself.
    const auto mail = [this](const std::function<void(const MailWindowContext&)>& open) {
        return whenThere(bool(open), [this, open] {
            if (isAlbumOpen())
                open(mailContext());
        });
    };
    m_dispatcher.setAction(QStringLiteral("ToolReceiveMail"),
                           whenThere(bool(w.receiveMail), [this] { Command_ToolReceiveMail(); }));
    // One action serves both the dispatcher key and the menu item below. The folder-name window is
    // handed a callback that saves the album silently, so it can save when it needs to.
    const auto folderNames = whenThere(bool(w.folderNameSettings), [this] {
        if (isAlbumOpen())
            m_windows.folderNameSettings(*album(), [this] { return m_session->saveSilently(); }, this);
    });
    m_dispatcher.setAction(QStringLiteral("PhotoFolderKeySettei"), folderNames);
    m_dispatcher.setAction(QStringLiteral("JpegXMP_Inport"), plain(w.xmpDrop));
    setMenuAction(QStringLiteral("mnuToolPropertyEdit"),
                  whenThere(bool(w.templateItems), [this] { Command_ToolPropertyEdit(); }));
    // The master editor is opened on the sort pane's master folder, with the hourglass showing
    // while it is open.
    setMenuAction(QStringLiteral("mnuToolFolderEdit"), whenThere(bool(w.masterEditor), [this] {
                      Hourglass wait;
                      m_windows.masterEditor(m_sortPane->MasterFolder(), this);
                  }));
    setMenuAction(QStringLiteral("mnuKijunSettei"), whenThere(bool(w.standardsOrder), [this] {
                      m_windows.standardsOrder(m_session->editionCode(), this);
                  }));
    setMenuAction(QStringLiteral("mnuPhotoFolderKeySettei"), folderNames);
    setMenuAction(QStringLiteral("mnuMisousin"), mail(w.unsentMail));
    // Only while an album is open; the two floating windows are closed before the mail settings
    // window opens.
    setMenuAction(QStringLiteral("mnuToolPropertyMail"), whenThere(bool(w.mailSettings), [this] {
                      if (!isAlbumOpen())
                          return;
                      // The floating photo window and the blackboard-data drop window close first.
                      ClosePhotoWindow();
                      UnloadFormByName(QStringLiteral("frm_XMP"));
                      m_windows.mailSettings(mailContext());
                  }));
    setMenuAction(QStringLiteral("mnuJpegXMP_Inport"), plain(w.xmpDrop));
}

// Everything a mail window needs is built fresh on each call. keepRecMailList lets a mail window
// hand back the received-mail list it built, which recMailList() then returns. draggedMail passes
// a mail dragged from the window to the intake service.
MailWindowContext AlbumUI::mailContext()
{
    MailWindowContext c;
    c.album = album();
    c.editionCode = m_session->editionCode();
    c.dataFolder = Glob().DataFolder;
    c.filesFolder = AlbumFilesFolder(m_session->albumFilePath(), m_session->isGeneralAlbum());
    c.refreshList = [this] { m_relays->treeListPhotoFolderRefreshView(); };
    c.recMailList = m_recMailList;
    c.keepRecMailList = [this](std::shared_ptr<RecMailList> list) { m_recMailList = std::move(list); };
    c.draggedMail = [this](RecMail* mail) { m_intake->setRecMail(mail); };
    c.parent = this;
    return c;
}

// The receive window is made only once while it is open. m_receiveMail is a QPointer, so it
// becomes null when the window is destroyed, and the next call makes a new one. A window that is
// still open is only brought forward, without being moved again.
void AlbumUI::Command_ToolReceiveMail()
{
    if (!isAlbumOpen() || !m_windows.receiveMail)
        return;
    if (!m_receiveMail) {
        m_receiveMail = m_windows.receiveMail(mailContext());
        // The opener may return no window; then nothing is shown.
        if (!m_receiveMail)
            return;
        // Over the photo list, below the toolbar.
        const QPoint list = m_listPane->mapTo(this, QPoint(0, 0));
        const int toolbar = m_toolbar ? m_toolbar->height() : 0;
        MoveForm(m_receiveMail, QPoint(geometry().left() + list.x(), geometry().top() + list.y() + 2 * toolbar));
    }
    BringFormForward(m_receiveMail);
}

void AlbumUI::Command_FilePropEdit(const QString& attributeKey)
{
    if (!isAlbumOpen() || !m_windows.albumProperty)
        return;
    // The caption is rebuilt afterwards because the album information just edited is part of what
    // SetCaption shows.
    m_windows.albumProperty(*album(), attributeKey, this);
    SetCaption();
}

void AlbumUI::Command_ToolPropertyEdit()
{
    if (!isAlbumOpen() || !m_windows.templateItems)
        return;
    // The callback sets this flag only when the editor applies a template during the call; only
    // then is the photo list's header refreshed, because the attribute columns may have changed.
    bool applied = false;
    m_windows.templateItems(
        *album(),
        [this, &applied](const QString& templateName, QAbstractItemModel& albumGrid, QAbstractItemModel& photoGrid) {
            ApplyTemplateItems(*album(), templateName, albumGrid, photoGrid);
            applied = true;
        },
        this);
    if (applied)
        m_listPane->RefreshHeader();
}

void AlbumUI::Command_FilePrintPhoto()
{
    if (isAlbumOpen() && m_windows.listPrint)
        m_windows.listPrint(*album(), m_sortPane->CurrentFolder(), false, this);
}

void AlbumUI::Command_FilePrintAlbum()
{
    if (isAlbumOpen() && m_windows.listPrint)
        m_windows.listPrint(*album(), QString(), true, this);
}

// ---------------------------------------------------------------------------------------------------------------
// Export, check and the tree's services

void AlbumUI::connectTreeServices()
{
    // Hands the folder tree and the photo list the services that reach beyond them: print, check,
    // export, search and mail. Each one runs the window's own command, so the panes never touch
    // the dialogs directly.
    FolderTreeServices services;
    services.printFolder = [this](FolderList& folder, const QString& fullPath) {
        // Only the folder number is captured. The collection runs inside openPrintPreview, which
        // may be after an open dialog's render has stopped.
        const qint32 folderNo = folder.FolNumber();
        openPrintPreview([this, folderNo](PrintData& data) { return collectPrintData(folderNo, data); }, false,
                         fullPath);
    };
    // "Check": the print data of the folder are collected first, as for its print; a failure has been reported.
    services.checkFolder = [this](FolderList& folder, const QString& fullPath) {
        PrintData data;
        if (collectPrintData(folder.FolNumber(), data))
            Command_ToolCheck(fullPath);
    };
    services.exportFolder = [this](const QString& fullPath) { Command_FileXMLExport(false, fullPath); };
    services.editIndexData = [this] { EditIndexData(); };
    // "検索(&F)...": the search window on the folder; F3 and Shift+F3 step through what it found.
    services.searchPhotos = [this](const QString& folder, PhotoList* photos) {
        return ShowSearchPhoto(this, folder, photos, [this](const PhotoPtr& photo, const PropertyPtr& property) {
            SearchActivePhotoProperty(photo, property);
        });
    };
    services.searchStep = [](PhotoList& result, bool next) { return SearchPhotoStep(result, next); };
    services.showFolderOrder = [this] { Command_EditFolderOrder(); };
    m_sortPane->setServices(std::move(services));
    m_sortPane->setCommandHandler(QStringLiteral("ToolPostwick"), [this] { Command_Postwick(); });
    m_listPane->setCommandHandler(QStringLiteral("ToolPostwick"), [this] { Command_SendMail(); });

    // The photo list hands its selected photos to the print preview, the delivery export and the image editor.
    PhotoListServices listServices;
    // Selected photos are collected by their keys (GetAlbumPrintDataKobetu) instead of by folder.
    // The empty folder key tells the dialog the photos were chosen in the photo list.
    listServices.printPhotos = [this](const QStringList& photoKeys) {
        openPrintPreview(
            [this, photoKeys](PrintData& data) {
                const DbHandle& db = m_session->database();
                if (!isAlbumOpen() || !db)
                    return false;
                AlbumPrintDataReader reader(*db);
                return mdl_PrintSetting::GetAlbumPrintDataKobetu(reader, data, photoKeys);
            },
            false, QString());
    };
    listServices.exportSelected = [this] { Command_FileXMLExport(false, QString()); };
    listServices.editImage = [this](const QString& path, const QString& title) {
        return ImageEditing::EditImageFile(path, title, this);
    };
    listServices.fileProperty = [this](const QString& path, const QString& japaneseName, const QString& title) {
        frm_FileProperty::Show(path, japaneseName, title, this);
    };
    m_listPane->setServices(std::move(listServices));
}

void AlbumUI::Command_FileXMLExport(bool allAlbum, const QString& folderKey)
{
    if (!isAlbumOpen())
        return;
    // The export context starts from the current state for this album file; status text goes to
    // the main status bar, and the check it runs is parented to this window.
    AlbumExportContext context = AlbumExportContext::current(m_session->albumFilePath());
    context.status = [this](const QString& text) { WriteSbBar(m_statusBar, text); };
    context.checkParent = this;
    AlbumExportXML dialog(context, this);
    dialog.setTargetFolder(folderKey);
    dialog.setAlbum(album());
    dialog.setIsAllAlbum(allAlbum);
    // Modal, but not while it exports (or checks): the main window's ways out ask to stop it then.
    ShowModal(dialog);
}

void AlbumUI::Command_ToolCheck(const QString& folderKey)
{
    if (!isAlbumOpen())
        return;
    // The check reports to the status bar, jumps to a finding's photo and attribute through
    // ActivePhotoProperty, and opens the index-data editor for an index finding. The row itself is
    // not used.
    CheckHooks hooks;
    hooks.mainStatus = [this](const QString& text) { WriteSbBar(m_statusBar, text); };
    hooks.styleSheetName = [](const QString& templateName) { return GetXslFileName(templateName); };
    hooks.activePhotoProperty = [this](const QString& photoKey, const QString& attributeKey) {
        ActivePhotoProperty(photoKey, attributeKey);
    };
    hooks.editIndexData = [this](const CheckResultRow&) { EditIndexData(); };
    DataCheckEntry::Command_ToolCheck(album(), folderKey, std::move(hooks), this);
}

// ---------------------------------------------------------------------------------------------------------------
// Printing

namespace {
// Builds the print dialog's context from the session's current album file, edition, general-album
// flag and database.
AlbumPrintContext printContext(const AlbumSession& session)
{
    AlbumPrintContext context;
    context.albumFilePath = session.albumFilePath();
    context.isGeneralAlbum = session.isGeneralAlbum();
    context.editionCode = session.editionCode();
    context.database = session.database();
    return context;
}
} // namespace

AlbumPrintSettingUI* AlbumUI::printDialog() const
{
    // Unlike openPrintDialog, this returns a dialog that is hidden but not yet deleted.
    return m_printDialog.data();
}

AlbumPrintSettingUI* AlbumUI::openPrintDialog() const
{
    // A dialog closed a moment ago waits for its deletion: it is no longer open.
    return m_printDialog && m_printDialog->isVisible() ? m_printDialog.data() : nullptr;
}

// Folder number -999 collects the whole album. The answer is false without an open album or
// database, and false after the collection's own message.
bool AlbumUI::collectPrintData(qint32 folderNo, PrintData& data)
{
    const DbHandle& db = m_session->database();
    if (!isAlbumOpen() || !db)
        return false;
    AlbumPrintDataReader reader(*db);
    return mdl_PrintSetting::GetAlbumPrintData(reader, data, folderNo);
}

// The show step either runs at once or is queued by StopPreviewThen until the open dialog's render
// stops. That is why it checks again that an album is open.
void AlbumUI::openPrintPreview(std::function<bool(PrintData&)> collect, bool allAlbum, const QString& folderKey)
{
    // The open dialog's pages are cut from the print data it shares with the window: they are replaced only after
    // its render has stopped, and only by data collected in full (a failed collection leaves the dialog as it was).
    const auto show = [this, collect = std::move(collect), allAlbum, folderKey] {
        if (!isAlbumOpen())
            return;
        PrintData collected;
        if (!collect(collected))
            return;
        *m_printData = std::move(collected);
        Command_FilePrintSetting(allAlbum, folderKey);
    };
    if (AlbumPrintSettingUI* open = openPrintDialog())
        open->StopPreviewThen(show);
    else
        show();
}

void AlbumUI::openAlbumPrintPreview()
{
    openPrintPreview([this](PrintData& data) { return collectPrintData(-999, data); }, true, QString());
}

void AlbumUI::Command_FilePrintSetting(bool allAlbum, const QString& folderKey)
{
    if (!isAlbumOpen())
        return;
    // One print dialog: chosen again, the open one comes forward with everything set in it for the new target.
    if (AlbumPrintSettingUI* shown = openPrintDialog()) {
        shown->ChosenAgain(folderKey, allAlbum);
        BringFormForward(shown);
        return;
    }
    Album& open = *album();
    // Created on the heap with WA_DeleteOnClose. m_printDialog is a QPointer, so it becomes null
    // once the closed dialog is deleted.
    auto* dialog = new AlbumPrintSettingUI(printContext(*m_session), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_printDialog = dialog;
    dialog->setTargetFolder(QString());
    dialog->setIsAllAlbum(true);
    dialog->setVsPrinter(dialog->printer());
    // The attributes offered for printing are chosen by EntryPointRules from the report style and
    // the photo list's attributes.
    dialog->setPhotoPropertyList(
        EntryPointRules::PrintPhotoAttributes(*open.reportStyle(), open.photoList()->PhotoPropertyList()));
    dialog->setReportStyle(open.reportStyle());
    dialog->setTargetFolder(folderKey);
    dialog->setIsAllAlbum(allAlbum);
    dialog->setPrintData(m_printData.get());
    dialog->setAlbum(&open);
    dialog->setBatchlist(batchList());
    dialog->show();
}

void AlbumUI::Command_FilePrintDirect()
{
    // An open print dialog keeps its pages and everything set in it; what its controls hold (a header typed
    // without a further click too) is the layout the album is printed with.
    if (AlbumPrintSettingUI* open = openPrintDialog()) {
        // The dialog pointer is guarded because the dialog may be closed before the render stops.
        // RePreview takes what the controls hold into the layout before the print is made.
        open->StopPreviewThen([this, dialog = QPointer<AlbumPrintSettingUI>(open)] {
            if (dialog)
                dialog->RePreview();
            printAlbumDirect();
        });
        return;
    }
    printAlbumDirect();
}

// Uses print data of its own and a local dialog, so an open print dialog's shared data and pages
// are left as they were.
void AlbumUI::printAlbumDirect()
{
    PrintData data;
    if (!collectPrintData(-999, data))
        return;
    Album& open = *album();
    // The data are cut into pages; nothing is printed when that fails.
    if (!mdl_PrintSetting::CreatePagePhotoData(data, *open.reportStyle(), open.photoList()->PhotoFolder()))
        return;
    AlbumPrintSettingUI dialog(printContext(*m_session), this);
    dialog.setTargetFolder(QString());
    dialog.setIsAllAlbum(true);
    dialog.setPreviewCancel(false);
    dialog.setVsPrinter(dialog.printer());
    dialog.setReportStyle(open.reportStyle());
    dialog.setPrintData(&data);
    dialog.setAlbum(&open);
    dialog.setBatchlist(batchList());
    // The window's first pass (which stores and saves the layout) runs before the print, not in its middle. The
    // window works meanwhile: a way out (close, open ...) chosen now stops the print before it begins.
    RunningWork work(kPrintWorkName);
    QElapsedTimer waited;
    waited.start();
    // Waits at most 5000 ms, handling events in slices of up to 50 ms, for LoadPhase 2. A stop
    // agreed to during the wait ends it early; a timeout goes on to render anyway.
    while (dialog.LoadPhase() != 2 && waited.elapsed() < 5000 && !work.stopAgreed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Renders page 1 only; the print itself lays out the rest.
    if (!work.stopAgreed())
        dialog.SetPreview(0, 1, 1, 1);
    // Checked again after SetPreview, because a stop may also be agreed to while page 1 renders.
    if (work.stopAgreed()) {
        MsgBox(WorkStoppedText(work.operation(), kPrintNotMadeText), MB::OKOnly | MB::Exclamation);
        return;
    }
    dialog.Command_Print();
}

void AlbumUI::Command_FileBatchPrint()
{
    if (!m_batchWindow)
        return;
    // The jobs registered since are listed; those listed before keep what the user ticked and selected.
    m_batchWindow->setBatchlist(batchList());
    BringFormForward(m_batchWindow.get());
}

void AlbumUI::PrintMediaLabels()
{
    if (!isAlbumOpen())
        return;
    // Without a works definition for the configured standard no label can be laid out, and the
    // user is told so.
    const QString works = InstalledWorksDefinition(platform::programFolder(), Glob().KensaWorkStandard);
    if (works.isEmpty()) {
        MsgBox(QStringLiteral("ラベル印刷ができません。"), MB::OKOnly);
        return;
    }
    MediaLabels::ShowPrintLabel(*album(), MediaLabels::LabelDefinitionFileOf(works), this);
}

// ---------------------------------------------------------------------------------------------------------------
// Outside programs

void AlbumUI::EditIndexData()
{
    if (!isAlbumOpen())
        return;
    // An installation without the editor hears so once, at the first click that needs it.
    const QString editor = platform::outsideProgramPath(platform::kGridEditor);
    if (!QFileInfo(editor).isFile()) {
        // std::exchange returns the old flag and sets it, so the missing-editor message appears
        // only at the first click of the run.
        if (!std::exchange(m_gridEditorMissingShown, true))
            MsgBox(OutsideProgramMissingText(editor), MB::OKOnly);
        return;
    }
    IndexDataEditor exchange;
    exchange.dataFolder = Glob().DataFolder;
    exchange.programFolder = platform::programFolder();
    exchange.worksDefinition = Glob().KensaWorkStandard;
    exchange.majorVersion = PICTORUM_VERSION_MAJOR;
    // While the outside editor runs, the main window and the sort pane are disabled. They are
    // enabled again in the reverse order.
    exchange.disableWindows = [this] {
        setEnabled(false);
        m_sortPane->setPaneEnabled(false);
    };
    exchange.enableWindows = [this] {
        m_sortPane->setPaneEnabled(true);
        setEnabled(true);
    };
    ::EditIndexData(*album(), exchange);
}

void AlbumUI::Command_Postwick()
{
    const QString folder = m_sortPane->CurrentFolder();
    // The folder is read before the album check; an empty current folder sends nothing.
    if (!isAlbumOpen() || folder.isEmpty())
        return;
    FolderMailContext context;
    context.photos = album()->photoList().get();
    context.folderKey = folder;
    context.editionCode = m_session->editionCode();
    // The subject is asked for only when the mail needs it: the relay first sets the tree's
    // subject, which is then read back from the sort pane.
    context.subject = [this] {
        m_relays->treeSetSubject();
        return m_sortPane->Subject();
    };
    context.filesFolder = AlbumFilesFolder(m_session->albumFilePath(), m_session->isGeneralAlbum());
    context.store = album()->store();
    context.refreshList = [this] { m_relays->treeListPhotoFolderRefreshView(); };
    context.parent = this;
    ::Command_Postwick(context);
}

void AlbumUI::Command_SendMail()
{
    if (!isAlbumOpen())
        return;
    const bool customer = m_session->isCustomerEdition();
    // The customer edition sends what is marked among every photo shown; the others the selected photos.
    const QStringList keys = customer ? m_listPane->shownPhotoKeys() : m_listPane->selectedPhotoKeys();
    PhotoList& photos = *album()->photoList();
    QList<PhotoPtr> candidates;
    // Keys that no longer name a photo in the list are skipped.
    for (const QString& key : keys)
        if (const PhotoPtr photo = photos.Item(key))
            candidates << photo;
    PhotoMailContext mail;
    mail.photos = &photos;
    mail.editionCode = m_session->editionCode();
    mail.subject = [this] {
        m_relays->listSetSubject();
        return m_listPane->Subject();
    };
    mail.filesFolder = AlbumFilesFolder(m_session->albumFilePath(), m_session->isGeneralAlbum());
    mail.store = album()->store();
    // After sending, the photo list refreshes its view.
    mail.refreshList = [this] { m_listPane->RefreshView(false); };
    mail.parent = this;
    mail.routine = QStringLiteral("Command_SendMail");
    mail.checkPhotoFiles = true;
    SendPhotoMail(mail, candidates, MailSendState::PhotoListTable());
}

void AlbumUI::Command_ToolExplorer()
{
    // The folder of the last import; without one (or when it is the program's own folder, the start-up's default)
    // the user's documents or home folder, as the open dialogs start.
    OpenExplorer(platform::startFolder(NativePath(m_intake->ReadPath())));
}

void AlbumUI::Command_FileExportCsv(bool withFiles)
{
    if (!isAlbumOpen())
        return;
    // The box taken when the export submenu opened.
    const QString target = menuItem(QStringLiteral("mnuFileExportCsv"))->data().toString();
    frm_Progress progress(this);
    AttributeCsv::ExportBox(target, *m_session->album()->photoList(), withFiles, &progress);
}

void AlbumUI::Command_FileInportCsv()
{
    if (!isAlbumOpen())
        return;
    // The box taken when the import submenu opened (never the unsorted box).
    const QString target = menuItem(QStringLiteral("mnuFileInportCsv"))->data().toString();
    // An empty target (no box was taken when the submenu opened) does nothing.
    if (target.isEmpty())
        return;
    const QString csv = AttributeCsvImport::AskImportCsvPath();
    if (csv.isEmpty())
        return;
    m_sortPane->ImportAttributeCsv(csv, target);
}

void AlbumUI::Command_ToolIchiranCSV(FolderListCsv::Mode mode)
{
    if (!isAlbumOpen())
        return;
    const Album& album = *m_session->album();
    FolderListCsv::ExportFolderListCsv(*album.folderList(), *album.photoList(), mode);
}

// The remote-support item is hidden when there is no page. The manual and seminar items stay
// visible and are only disabled when there is no file or address.
void AlbumUI::installHelpItems()
{
    const QString program = platform::programFolder();
    const QString support = EntryPointRules::RemoteSupportPage(program);
    menuItem(QStringLiteral("mnuRemoteSupport"))->setVisible(!support.isEmpty());
    setMenuAction(QStringLiteral("mnuRemoteSupport"),
                  whenThere(!support.isEmpty(), [support] { OpenDocument(support); }));
    const QString manual = EntryPointRules::ManualFile(program);
    setMenuAction(QStringLiteral("mnuMokuji"), whenThere(!manual.isEmpty(), [manual] { OpenDocument(manual); }));
    // The seminar page is a setting, none by default; only an https address is opened, in the system's browser.
    const QUrl seminar = EntryPointRules::WebSeminarAddress(EntryPointRules::WebSeminarSetting());
    setMenuAction(QStringLiteral("mnuWebSeminar"),
                  whenThere(!seminar.isEmpty(), [seminar] { OpenWebAddress(seminar); }));
}

#pragma once
// The main window: menus, toolbar, status bar and the three panes (unsorted box, folder tree, photo list) side
// by side with splitters between them. It holds the one open album and runs every command by its key through
// the dispatcher; edit commands go to the pane that last had the focus, and the panes' changeCommandEnabled keep
// the menu items and toolbar buttons of their keys in step.
//
// Commands whose parts of the program are not there yet are present and disabled: their key has no action in
// the dispatcher (or their menu item none of its own). Giving the key an action enables them.
#include "common/OrvaneIni.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/FolderListCsv.h"
#include "mainwindow/OtherWindows.h"
#include "startmenu/StartMenu.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Album;
class AlbumPrintBatchUI;
class AlbumPrintSettingUI;
class AlbumSession;
class Batchlist;
class CopyWindowSink;
class ListPhotoFolderCtl;
class PhotoListManager;
class PaneRelays;
class Photo;
class Property;
struct PrintData;
class QAction;
class QMenu;
class QSplitter;
class QTimer;
class QStatusBar;
class QToolBar;
class SortPhotoFolderCtl;
class TempPhotoFolderCtl;
class frm_Progress;
struct MenuItemSpec;
struct ToolButtonSpec;
struct TreeImportContext;
enum class MenuPreStep;
enum class WorkStopThen;

class AlbumUI : public QMainWindow {
    Q_OBJECT
public:
    explicit AlbumUI(QWidget* parent = nullptr);
    ~AlbumUI() override;

    // ----- Start-up
    // The toolbar check button "PhotoWindow" (the floating photo window follows the selected photo).
    void setPhotoWindowButton(bool pressed);
    bool photoWindowButton() const;

    // ----- Commands
    // Runs the command of a key: first stores what is typed in an open editor of the photo list and closes the
    // floating photo window and the XMP drop window, then runs the key's action or forwards it to the active pane.
    // Unknown keys do nothing more.
    void DispatchCommand(const QString& key);
    // SetMenuEnabled then SetButtonEnabled. The panes' changeCommandEnabled and the album lifecycle call it.
    void SetCommandEnabled(const QString& key, bool newEnabled);
    // The menu item bound to the key; keys without one change nothing.
    void SetMenuEnabled(const QString& key, bool newEnabled);
    // The toolbar button of the key, or the drop-down entries of that key of the buttons before it.
    void SetButtonEnabled(const QString& key, bool newEnabled);
    // Enables the album commands for an open album (the print keys only with a printer), or disables them.
    void SetAlbumCommandsEnabled(bool albumOpen);
    // Closes the windows that work on the album (AlbumToolWindowNames) when they are open; each may ask its own
    // question first. False when one of them stayed open.
    bool UnloadToolWindows();
    // Closes the windows an import into the open album closes first (ImportToolWindowNames): none of them asks,
    // and the master editor stays with its work, for the import closes nothing of the album.
    void UnloadWindowsBeforeImport();
    // The pane that last had the focus: "TempPhotoFolder", "SortPhotoFolder", "ListPhotoFolder", or empty.
    QString ActivePane() const;
    // Makes a pane the active one (its focus does so); the forwarded commands follow what it carries out.
    void setActivePane(Pane pane);
    // The key table. Other parts of the program give their keys actions here.
    CommandDispatcher& dispatcher() { return m_dispatcher; }
    // Gives a menu item of its own action an action (an empty one disables the item again).
    void setMenuAction(const QString& itemName, std::function<void()> action);
    // Re-reads which commands have an action and enables or disables their items and buttons; a menu is enabled
    // only while one of its entries is.
    void refreshCommandAvailability();

    // ----- Entry points of other windows (AlbumUICommands.cpp). Each hands the open album and the scope (the
    // whole album, or a folder's full path) to the window of another part of the program.
    // The delivery data check of the whole album (empty key) or of one folder, modeless.
    void Command_ToolCheck(const QString& folderKey);
    // Album information entry with the attribute `attributeKey` highlighted ("" none); the caption afterwards.
    void Command_FilePropEdit(const QString& attributeKey);
    // The delivery export dialog for the whole album or the folder `folderKey` (whose photos are selected), modal.
    void Command_FileXMLExport(bool allAlbum, const QString& folderKey);
    // The photo list of the tree's current folder, and the album-information sheet.
    void Command_FilePrintPhoto();
    void Command_FilePrintAlbum();
    // The whole album printed without preview: its print data collected and cut into pages, page 1 rendered, the
    // print run; nothing more after a failed collection or pagination (they said why). An open print dialog stays
    // as it is; what its controls hold is taken into the layout first.
    void Command_FilePrintDirect();
    // The album print dialog with preview, modeless, on the print data collected for the scope just before. An
    // open dialog is chosen again (AlbumPrintSettingUI::ChosenAgain) and comes forward; it must not be rendering
    // then (the print commands collect and call this once its render has stopped).
    void Command_FilePrintSetting(bool allAlbum, const QString& folderKey);
    // The batch print window with the user's print jobs, modeless.
    void Command_FileBatchPrint();
    // The index data in the outside grid editor (the management box, the check's jump to an index finding).
    void EditIndexData();
    // The folder tree's mail of the selected folder ("ToolPostwick").
    void Command_Postwick();
    // The template item editor; its result applied to the album (ApplyTemplateItems).
    void Command_ToolPropertyEdit();
    // The folder of the last import (the home folder before any) in the desktop's file manager.
    void Command_ToolExplorer();
    // The attribute CSV of the box chosen when the export submenu opened, with or without the photo files.
    void Command_FileExportCsv(bool withFiles);
    // The photos of a delivery data set (its PHOTO.XML chosen in a dialog) into the open album.
    void Command_FileInportXml();
    // The photos of a received mail's data (its PHOTO.HTML chosen in a dialog) into a new box of the open album.
    void Command_FileInportMail();
    // The attribute CSV chosen in the open dialog into the box chosen when the import submenu opened.
    void Command_FileInportCsv();
    // The sorting-box list CSV of the open album: all photos, or only those marked for the delivery data.
    void Command_ToolIchiranCSV(FolderListCsv::Mode mode);
    // Media label printing for the album's works standard (without a printer the labels go to a PDF file).
    void PrintMediaLabels();
    // The windows of other parts of the program the commands open (DefaultOtherWindows unless set); the commands
    // follow which are there.
    void setOtherWindows(const OtherWindows& windows);
    // The album print dialog; nullptr when none. Its print data are the window's.
    AlbumPrintSettingUI* printDialog() const;
    PrintData* printData() const { return m_printData.get(); }

    // ----- The product INI file (common/OrvaneIni.h)
    // Applies what the start-up read from `iniPath` to the intake service and the tree; the same file is written
    // back when the window unloads. A window never given the file writes none.
    void applyIniSettings(const OrvaneIniSettings& settings, const QString& iniPath);
    // The five values as the intake service and the tree hold them now.
    OrvaneIniSettings iniSettings() const;

    // ----- The blackboard-data import
    // Shows the drop window of the blackboard-data import (an album must be open); its drops go to the tree's
    // "JpegXMP_InportFile".
    void showXmpWindow();

    // ----- Photo navigation (the check results, the search windows and the tree's search steps)
    // Selects the folder of the photo with that key in the tree, the photo and the attribute in the photo list;
    // a key that is not in the album does nothing.
    void ActivePhotoProperty(const QString& photoKey, const QString& attributeKey);
    // The same for a photo and one of its attributes; nothing for a null photo.
    void SearchActivePhotoProperty(const std::shared_ptr<Photo>& photo, const std::shared_ptr<Property>& property);
    // The relays between the panes; the parts that attach the photo list and the master browser fill in their
    // targets.
    PaneRelays& relays() { return *m_relays; }

    // ----- Form of the window
    // Applies the form of the environment's "Edition" value ("工事", "設計", "一般") to menus and toolbar;
    // other values leave them as they are.
    void ApplyEditionForm(const QString& edition);
    // Rebuilds the caption from the branding title, the version, the album and the standard.
    void SetCaption();
    // The caption while no album is open: the branding title and the version (at start-up and after a close).
    void SetCaptionWithoutAlbum();
    bool unsortedBoxVisible() const;

    // ----- Album lifecycle (AlbumUILifecycle.cpp). The window's album session (album/AlbumSession.h) holds the one
    // open album and carries out new, open, save, save as, close and the copies; the window runs them from its
    // commands and shows what they did: the panes take the album's photo list and folder tree while it is open,
    // the caption and the album commands follow it.
    AlbumSession& session() const { return *m_session; }
    // The open album: the window's Album property through which other parts of the program reach it; closed (not
    // Enabled) while no album is open.
    Album* album() const;
    // The intake service the panes share; its photo list is the open album's.
    PhotoListManager* photoListManager() const { return m_intake.get(); }
    // The program's command line: the customer-edition switches the start menu and "FileNew" read.
    void setCommandLine(const QString& commandLine) { m_commandLine = commandLine; }
    // The album named on the command line ("RELATION"); empty when none, once the start menu answered instead, and
    // at the end of the start-up.
    const QString& relationFile() const { return m_relationFile; }
    void setRelationFile(const QString& file) { m_relationFile = file; }
    // Shows the start menu modally and gives its answer. The default runs frm_Menu; tests hand in their own.
    using StartMenuRunner = std::function<StartMenuResult(const QString& commandLine)>;
    void setStartMenuRunner(StartMenuRunner runner) { m_startMenuRunner = std::move(runner); }
    // Shows the start menu and applies its answer (the chosen standard and the session's values and album file),
    // which FormRedraw then carries out; false when the user chose "終了".
    bool ShowStartMenu();
    // The answer FormRedraw carries out: the start menu's, or one the start-up makes for an album named on the
    // command line (its file in the file-name box, choice "その他のファイルを開く"). Setting it applies it as the
    // start menu's answer is applied.
    const StartMenuResult& startMenuAnswer() const { return m_menuAnswer; }
    void setStartMenuAnswer(const StartMenuResult& answer);
    // Sets the window up for the start menu's answer and opens or creates the album. A failed open or creation
    // leaves the open mode -1.
    void FormRedraw();
    // Closes the album, shows the start menu again and opens or creates what it returns ("FileNew"); again and
    // again while the open fails. "終了" in the menu ends the program. In the middle of a long operation the one
    // question asks to stop it and close the album, and the album is closed without asking again once it has
    // stopped (`closeAgreedFor`: the album file agreed to then, while it is still the open one).
    void Command_FileNewMenu(const QString& closeAgreedFor = QString());
    // Creates a new album at the session's album file: files folder, database, first folder rows, settings file.
    void Command_FileNew();
    // Opens an album file; an empty name asks for one ("FileOpen"). With an album open, the file is probed first and
    // its standard applied only after the open album was closed.
    void Command_FileOpen(const QString& fileName);
    // Writes the settings file in full, in place ("FileSave").
    void Command_FileSave();
    // Saves, copies the whole album to another album file and goes on with the copy ("FileSaveAs").
    void Command_FileSaveAs();
    // Closes the album after the question (none in open mode 9, nor when the user has `agreed` already), saving it
    // silently; true when no album is open any more, false when the user answered No.
    bool Command_FileClose(bool agreed = false);
    // Copies the album under another name ("mnuFileSaveAs"); the open album stays the open one.
    void SaveAlbumCopyAs();
    // Saves the album as a user template ("mnuFileTemplate"); nothing for a general album.
    void SaveAsTemplate();
    // Copies the template opened as an album to an album file the user chooses (the session's templateCopyPath);
    // false when cancelled or when the copy was not made.
    bool SaveTemplateAsAlbum(const QString& templatePath);
    // Asks whether to go on saving when a photo or thumbnail file is missing; false for Cancel.
    bool CheckPhotoFilesBeforeSave();
    // Writes the album settings file in full, in place; says so and answers false when it could not.
    bool saveAlbumInPlace();
    // RemoveTakenMailPhotos after a save and at the close: what has been taken from received mails goes from the
    // mail store; then the receive window closes and the list is dropped (ClearRecMailList).
    void PruneReceivedMails();
    void ClearRecMailList();
    // The received mails while the receive window has listed them (nullptr otherwise).
    std::shared_ptr<RecMailList> recMailList() const { return m_recMailList; }
    // The receive window while it is open.
    QWidget* receiveMailWindow() const { return m_receiveMail; }
    // Whether an album is open.
    bool isAlbumOpen() const;

    // ----- Print jobs
    // The user's print-job list ("BatchList.xml" in the data folder's "Batch"), made and loaded afresh whenever the
    // window prepares itself (FormRedraw); nullptr without a data folder. The print commands hand it to the album
    // print dialog, the batch print command to the batch print window.
    Batchlist* batchList() const { return m_batchList.get(); }
    // The batch print window, loaded hidden with the list.
    AlbumPrintBatchUI* batchPrintWindow() const { return m_batchWindow.get(); }

    // ----- Controls other parts of the program use
    QStatusBar* ocxStatusBar() const { return m_statusBar; }
    QToolBar* ocxToolbarWizard() const { return m_toolbar; }
    TempPhotoFolderCtl* ocxTempPhotoFolder() const { return m_tempPane; }
    SortPhotoFolderCtl* ocxSortPhotoFolder() const { return m_sortPane; }
    ListPhotoFolderCtl* ocxListPhotoFolder() const { return m_listPane; }
    QSplitter* paneSplitter() const { return m_splitter; }
    // A menu item or menu's action by its name ("mnuFileNew"); nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    // A menu by its name ("mnuFileInport"); nullptr for items that are not menus.
    QMenu* menu(const QString& name) const;
    // A toolbar button by its key, or one of its drop-down entries.
    QAction* toolButton(const QString& key) const;
    QAction* toolEntry(const QString& buttonKey, const QString& entryKey) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // An import of outside data: the tool windows closed, the file chosen in the open dialog `title` offering the
    // names `patterns` under `description`, then `import` (chosen path, tree context, progress window) under the
    // hourglass and the photo-busy flag. The panes show the album as the import left it, whatever way it ended.
    void runOutsideImport(const QString& title, const QString& description, const QString& patterns,
                          const std::function<void(const QString&, const TreeImportContext&, frm_Progress&)>& import);
    void buildToolbar();
    void buildPanes();
    void connectPhotoPanes();
    void installCommands();
    void loadWindow();
    void onMenuItem(const MenuItemSpec& spec);
    // What is typed in an open editor of the photo list reaches the album (DoSpreadChange). The menus, buttons and
    // keys take no focus from the editor, so every command of the window and of its panes runs this first.
    void commitTypedWork();
    void closeFloatingWindows(MenuPreStep step);
    void onFocusChanged(QWidget* now);
    void onInportMenuShown();
    void onExportMenuShown();
    bool albumHasPhotos() const;
    // Lifecycle steps (AlbumUILifecycle.cpp).
    // The command-line CSV import's album: built from the control file, opened, then previewed ("FilePrint") or
    // printed ("FilePrintDirect") as the file asks. A failed build leaves no album open.
    void openCsvImport(const QString& fileName);
    void connectSession();
    void attachPanes();
    void detachPanes();
    // The album saved silently and closed without its question (its windows gone already); false when it could not
    // be saved and the user kept it open (AlbumSession::closeSilently).
    bool closeAlbumNow();
    // Closes the open windows of those names, in the order of the names; false when one stayed open (after its own
    // question), and the later ones stay open too.
    bool unloadWindowsNamed(const QStringList& names);
    void fatalStop();
    // A way that ends the album or the program, chosen while a long operation (an output, an intake, an import, a
    // check ...) holds its RunningWork, so that the window works in its middle, where the album must not end under
    // it: false when none runs, and the way goes on now. Otherwise the user is asked whether to stop the operation
    // (WorkStopQuestionText, naming it, with what follows); Yes asks every running operation to stop at its next
    // safe point without asking again and runs `way` once all have ended (none runs and no photo operation runs);
    // true either way. A way chosen again while one waits takes its place without a question. A way chosen while
    // the print dialog draws its preview (in one of the drawing's yields) stops the drawing without a question and
    // follows once it has returned.
    bool deferWhileWorkRuns(WorkStopThen then, std::function<void()> way);
    // Runs the way agreed to (m_afterWork) once no operation runs and the preview is not being drawn.
    void watchForWorkEnd();
    void Command_FileExit();
    void Command_PhotoWindow();
    void Command_TmpVisible();
    // "並べ替え(&S)...": the photo list's selected rows (contiguous) or its whole folder in the sort dialog.
    void Command_EditSort();
    void Command_EditFolderOrder();
    void Command_SelCheck();
    // "ToolPostwick" of the photo list: its photos through the mail sender.
    void Command_SendMail();
    void showUnsortedBox(bool visible);
    void unloadWindow();
    void setXmpImportEnabled(bool albumOpen);
    void prepareBatchList();

    // The enabled state of an item or button: what was last asked for, and only when its command is there.
    void setRequestedEnabled(QAction* action, bool enabled);
    void applyEnabled(QAction* action);
    bool isCommandAvailable(const QAction* action) const;
    // A toolbar button: the state of its face; a drop-down button whose own command is not there only opens its
    // entries, and is enabled while one of them is.
    void applyToolButton(int index);
    // Every menu of the menu bar: enabled only while one of its visible entries is.
    void applyMenusEnabled();
    bool applyMenuEnabled(QMenu* menu);
    // The tree's services that are there: the print, data check and export of a folder, the management box's
    // editor, the folder mail.
    void connectTreeServices();
    // The commands whose windows come from OtherWindows (enabled with them).
    void installWindowCommands();
    // Collects the print data of a folder (-999: the whole album) into `data` for a print or check; false after the
    // message.
    bool collectPrintData(qint32 folderNo, PrintData& data);
    // The print dialog while it is open (shown); nullptr otherwise.
    AlbumPrintSettingUI* openPrintDialog() const;
    // The print preview of the photos `collect` reads (false after its message), for the whole album or the target
    // folder ("" for photos chosen in the photo list): the dialog opens, or the open one is chosen again.
    void openPrintPreview(std::function<bool(PrintData&)> collect, bool allAlbum, const QString& folderKey);
    // "FilePrintSetting": the print preview of the whole album.
    void openAlbumPrintPreview();
    // The direct print itself, on print data of its own.
    void printAlbumDirect();
    // The help items that are there: the remote-support page, the manual, the seminar page.
    void installHelpItems();
    // What the mail windows are handed.
    MailWindowContext mailContext();
    // ToolReceiveMail: the receive window, made when not open, placed over the photo list and shown.
    void Command_ToolReceiveMail();

    CommandDispatcher m_dispatcher;
    std::unique_ptr<PaneRelays> m_relays;
    QHash<QString, std::function<void()>> m_menuActions;
    QHash<QString, QAction*> m_menuItems;
    QHash<QString, QMenu*> m_menus;
    QList<QAction*> m_buttons;
    QList<QList<QAction*>> m_entries;

    QToolBar* m_toolbar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QSplitter* m_splitter = nullptr;
    TempPhotoFolderCtl* m_tempPane = nullptr;
    SortPhotoFolderCtl* m_sortPane = nullptr;
    ListPhotoFolderCtl* m_listPane = nullptr;

    std::unique_ptr<PhotoListManager> m_intake;
    std::unique_ptr<frm_Progress> m_loadProgress;
    std::unique_ptr<CopyWindowSink> m_copyWindow;
    std::unique_ptr<AlbumSession> m_session;
    std::unique_ptr<Batchlist> m_batchList;
    std::unique_ptr<AlbumPrintBatchUI> m_batchWindow; // destroyed before the list it shows
    std::unique_ptr<PrintData> m_printData;           // the print dialog's, replaced only once collected in full
    QPointer<AlbumPrintSettingUI> m_printDialog;       // the open print dialog
    OtherWindows m_windows;
    std::shared_ptr<RecMailList> m_recMailList;
    QPointer<QWidget> m_receiveMail;
    StartMenuRunner m_startMenuRunner;
    StartMenuResult m_menuAnswer;
    QString m_commandLine;
    QString m_relationFile;

    QString m_iniPath;          // the product INI file read at start-up; "" when none was
    int m_unsortedBoxWidth = 0; // pixels, kept while the box is hidden
    bool m_loaded = false;
    bool m_gridEditorMissingShown = false; // "... が存在しません。" of the index-data editor, once per run
    bool m_unloadFromProgram = false;
    std::function<void()> m_afterWork; // the way chosen in the middle of an operation, run once it has ended
    bool m_closeAgreed = false;         // the question that deferred it asked to close the album, and got Yes
    QTimer* m_workWatch = nullptr;     // looks for that end
};

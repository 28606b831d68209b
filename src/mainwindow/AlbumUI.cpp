#include "mainwindow/AlbumUI.h"

#include "album/Album.h"
#include "album/AlbumSession.h"
#include "album/FolderList.h"
#include "attributes/MasterFolderTree.h"
#include "attributes/SortSelect.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/CommandTrace.h"
#include "mainwindow/AlbumImportCommand.h"
#include "mainwindow/fFolOrder.h"
#include "photolist/fSelection.h"
#include "album/AlbumPersisterQma.h"
#include "common/DiagnosticLog.h"
#include "common/DragEntries.h"
#include "common/MessageSeam.h"
#include "common/ReInput.h"
#include "common/Twips.h"
#include "delivery/DeliveryAddition.h"
#include "exchange/BlackboardSearch.h"
#include "exchange/frm_XMP.h"
#include "imaging/ImageEditing.h"
#include "imaging/PhotoJoinDialogs.h"
#include "mainwindow/CommandKeys.h"
#include "mainwindow/MainWindowRules.h"
#include "mainwindow/PaneRelays.h"
#include "mainwindow/PhotoPropertyOpener.h"
#include "mainwindow/SettingsCommands.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "mainwindow/TreeLevelCtl.h"
#include "mainwindow/frm_Backup.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "platform/Paths.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/Batchlist.h"
#include "printing/PrintData.h"
#include "startmenu/RecentFiles.h"
#include "ui/CopyWindowSink.h"
#include "ui/FormHelpers.h"
#include "ui/PhotoWindow.h"
#include "ui/ProgramIcon.h"
#include "ui/Yoryo.h"
#include "ui/frm_Basic.h"
#include "ui/frm_Progress.h"
#include "ui/frm_Revision.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

const char* const kRoute = "pictorumRoute";         // MenuRoute of a menu item
const char* const kKey = "pictorumKey";             // command key of an item, button or entry
const char* const kRequested = "pictorumRequested"; // the enabled state last asked for
const char* const kToolItem = "pictorumToolItem";   // a toolbar button or drop-down entry
const char* const kButton = "pictorumButton";       // the index of the button of a toolbar button or entry
const QString kTable = QStringLiteral("AlbumUI");

QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(PICTORUM_VERSION_MAJOR).arg(PICTORUM_VERSION_MINOR).arg(PICTORUM_VERSION_PATCH);
}

// A standard picture for the toolbar images that have a natural one.
QIcon toolIcon(const QStyle* style, const QString& image)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("FileNew"), QStyle::SP_FileIcon},
        {QStringLiteral("FileOpen"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("FileSave"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("EditPhotoInportFile"), QStyle::SP_ArrowDown},
        {QStringLiteral("FileInportAlbum"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("EditPhotoDelete"), QStyle::SP_TrashIcon},
        {QStringLiteral("FilePropEdit"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("PhotoFolderKeySettei"), QStyle::SP_DirIcon},
        {QStringLiteral("ToolCheck"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("Nohin"), QStyle::SP_DriveCDIcon},
        {QStringLiteral("FilePrint"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("EditSort"), QStyle::SP_FileDialogListView},
        {QStringLiteral("TmpVisible"), QStyle::SP_TitleBarShadeButton},
        {QStringLiteral("OpenExplorer"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("PhotoWindow"), QStyle::SP_DesktopIcon},
    };
    // The program's own pictures for the commands no standard picture says.
    static const QHash<QString, QString> ownPictures = {
        {QStringLiteral("EditPhotoJoinPhoto"), QStringLiteral("ToolJoinPhoto.svg")},
        {QStringLiteral("PhotoInportClipboard"), QStringLiteral("ToolClipboard.svg")},
        {QStringLiteral("EditPhotoCopy"), QStringLiteral("ToolPhotoCopy.svg")},
        {QStringLiteral("EditPhotoPaste"), QStringLiteral("ToolPhotoPaste.svg")},
        {QStringLiteral("JpegXMP"), QStringLiteral("ToolXmp.svg")},
    };
    if (const auto own = ownPictures.constFind(image); own != ownPictures.constEnd())
        return ProgramPicture(*own);
    const auto it = pictures.constFind(image);
    return it == pictures.constEnd() ? QIcon() : style->standardIcon(*it);
}

} // namespace

AlbumUI::AlbumUI(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AlbumUI"));
    setWindowState(Qt::WindowMaximized);
    m_intake = std::make_unique<PhotoListManager>();
    // The blackboard search follows the intake's setting and runs after every photo taken in from a file.
    connect(m_intake.get(), &PhotoListManager::getBoardChanged, this, [](bool on) { setBoardSearchEnabled(on); });
    m_intake->setFileIntakeHook([](const Photo& photo, const QString& sourceFile) {
        B_QueryImage(photo.key(), sourceFile, photo.PhotoFolder());
    });
    m_printData = std::make_unique<PrintData>();
    m_windows = DefaultOtherWindows();
    // The blackboard-data drop window is this program's own: what is dropped on it goes to the tree's import.
    m_windows.xmpDrop = [this](QWidget*) { showXmpWindow(); };
    connectSession();
    buildPanes();
    buildMenus();
    buildToolbar();
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("ocxStatusBar"));
    m_statusBar->setMinimumHeight(twips::toPixels(MainWindowMeasure::StatusBarHeight));
    setStatusBar(m_statusBar);
    installCommands();
    // No album is open yet: its commands wait for one. No scanner source is known before they are looked for.
    SetAlbumCommandsEnabled(false);
    setXmpImportEnabled(false);
    setRequestedEnabled(menuItem(QStringLiteral("mnuFileTwainDevice")), m_intake->TwainSourceAvailable());

    // The tree's photo search steps (the window sees the keys before its controls).
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] {
        commitTypedWork();
        if (m_sortPane->isEnabled())
            m_sortPane->SearchPhotoNext();
    });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, [this] {
        commitTypedWork();
        if (m_sortPane->isEnabled())
            m_sortPane->SearchPhotoPrevious();
    });

    // The active pane is the one that last had the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    resize(1024, 720);
}

AlbumUI::~AlbumUI()
{
    // A window destroyed without its close (a test) still saves and closes its album.
    if (isAlbumOpen()) {
        m_listPane->DoSpreadChange();
        m_session->closeAtEnd();
    }
    // The panes lose the focus and report command states while they are destroyed; the window no longer
    // listens by then.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject* pane : {static_cast<QObject*>(m_tempPane), static_cast<QObject*>(m_sortPane), static_cast<QObject*>(m_listPane)})
        disconnect(pane, nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Building the window

void AlbumUI::buildPanes()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("ocxSpliter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(twips::toPixels(MainWindowMeasure::SplitterWidth));
    m_tempPane = new TempPhotoFolderCtl(m_splitter);
    m_sortPane = new SortPhotoFolderCtl(m_splitter);
    m_listPane = new ListPhotoFolderCtl(m_splitter);
    const int minimum = twips::toPixels(MainWindowMeasure::MinPaneWidth);
    for (QWidget* pane : {static_cast<QWidget*>(m_tempPane), static_cast<QWidget*>(m_sortPane), static_cast<QWidget*>(m_listPane)}) {
        pane->setMinimumWidth(minimum);
        m_splitter->addWidget(pane);
    }
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    m_unsortedBoxWidth = twips::toPixels(MainWindowMeasure::UnsortedBoxWidth);
    m_splitter->setSizes({m_unsortedBoxWidth, twips::toPixels(MainWindowMeasure::TreeWidth), 1000});
    setCentralWidget(m_splitter);

    connect(m_tempPane, &TempPhotoFolderCtl::changeCommandEnabled, this, &AlbumUI::SetCommandEnabled);
    connect(m_sortPane, &SortPhotoFolderCtl::changeCommandEnabled, this, &AlbumUI::SetCommandEnabled);
    connect(m_listPane, &ListPhotoFolderCtl::changeCommandEnabled, this, &AlbumUI::SetCommandEnabled);
    // The panes' buttons take no focus from an editor of the photo list: their commands, as the window's, find
    // what was typed there in the album.
    m_sortPane->setBeforeCommand([this] { commitTypedWork(); });
    m_tempPane->setBeforeCommand([this] { commitTypedWork(); });
    // Each pane says which of its commands it carries out.
    m_dispatcher.setPaneCommand(
        Pane::TempPhotoFolder, [this](const QString& key) { m_tempPane->doCommand(key); },
        [this](const QString& key) { return m_tempPane->isCommandAvailable(key); });
    m_dispatcher.setPaneCommand(
        Pane::SortPhotoFolder, [this](const QString& key) { m_sortPane->doCommand(key); },
        [this](const QString& key) { return m_sortPane->isCommandAvailable(key); });
    m_dispatcher.setPaneCommand(
        Pane::ListPhotoFolder, [this](const QString& key) { m_listPane->doCommand(key); },
        [this](const QString& key) { return m_listPane->isCommandAvailable(key); });

    // What one pane reports reaches the others through the relays.
    m_relays = std::make_unique<PaneRelays>();
    PaneRelayTargets& targets = m_relays->targets();
    targets.treeChangeCurrentFolder = [this](const QString& key) { m_sortPane->changeCurrentFolder(key); };
    targets.treeSetSubject = [this](const QString& subject) { m_sortPane->setSubject(subject); };
    targets.statusText = [this](const QString& text) { WriteSbBar(m_statusBar, text); };
    // The tree's "MasterFolder": the master browser at the photo list's left edge.
    targets.showMasterBrowser = [this] {
        MasterFolderTree* browser = MasterFolderTree::Of(this, m_sortPane->MasterFolder());
        MoveForm(browser, m_listPane->mapToGlobal(QPoint(0, 2 * m_toolbar->height())));
        BringFormForward(browser);
    };
    targets.albumPhotos = [this] { return m_sortPane->photoList(); };
    targets.albumHalFilename = [this] {
        return isAlbumOpen() ? std::pair{album()->HalFilenameCheck(), album()->HalFilename()} : std::pair{false, QString()};
    };
    targets.customerEdition = [this] { return m_session->isCustomerEdition(); };
    // The photo list shows the folder the tree reports and asks the tree for the sub-folder it opens.
    m_listPane->setPhotoListManager(m_intake.get());
    m_listPane->setCommandHandler(QStringLiteral("SelCheck"), [this] { Command_SelCheck(); });
    ConnectPhotoPropertyWindow(m_listPane, [this] { return isAlbumOpen() ? album() : nullptr; }, m_intake.get(), this);
    targets.listSetCurrentFolder = [this](FolderList* folder) { m_listPane->setCurrentFolder(folder); };
    targets.listSetCurrentNode = [this](const QString& key) {
        FolderList* folder = m_listPane->CurrentFolder();
        if (key.isEmpty() || !folder) {
            m_listPane->setCurrentNode(std::nullopt);
            return;
        }
        PhotoListNode node = PhotoListNodeOf(*folder, folder->key());
        node.Key = key;
        m_listPane->setCurrentNode(node);
    };
    targets.listRefreshView = [this](bool isResize) { m_listPane->RefreshView(isResize); };
    targets.listChangeCurrentPhoto = [this](const PhotoPtr& photo) { m_listPane->changeCurrentPhoto(photo); };
    targets.listActivePhotoAttr = [this](const PhotoPtr& photo, const QString& key) {
        m_listPane->ActivePhotoAttr(photo, key);
    };
    targets.listSearchActivePhotoAttr = [this](const PhotoPtr& photo, const PropertyPtr& property) {
        m_listPane->SearchActivePhotoAttr(photo, property);
    };
    targets.listEditPhotoProperty = [this](const PhotoPtr& photo, const QString& key) {
        m_listPane->Command_EditPhotoProperty(photo, key);
    };
    targets.listSetSubject = [this](const QString& subject) { m_listPane->setSubject(subject); };
    // The tree's folder-level fill reads the open album's automatic-sorting settings; its imports use the intake.
    m_sortPane->setLevelSettingsProvider([this] { return TreeLevelSettings::FromAlbum(isAlbumOpen() ? album() : nullptr); });
    m_sortPane->setPhotoListManager(m_intake.get());
    m_sortPane->setCommandHandler(QStringLiteral("JpegXMP_Inport"), [this] { showXmpWindow(); });
    PaneRelays* relays = m_relays.get();
    connect(m_sortPane, &SortPhotoFolderCtl::changeCurrentNode, this,
            [relays](const QString& key, FolderList* folder) { relays->treeChangeCurrentNode(key, folder); });
    connect(m_sortPane, &SortPhotoFolderCtl::SetSubject, this, [relays] { relays->treeSetSubject(); });
    connect(m_sortPane, &SortPhotoFolderCtl::ListPhotoFolderRefreshView, this, [relays] { relays->treeListPhotoFolderRefreshView(); });
    connect(m_sortPane, &SortPhotoFolderCtl::ShowFolderEditTree, this, [relays] { relays->treeShowFolderEditTree(); });
    connect(m_sortPane, &SortPhotoFolderCtl::changeStatusBar, this, [relays](const QString& text) { relays->changeStatusBar(text); });
    connect(m_sortPane, &SortPhotoFolderCtl::searchPhotoFound, this, &AlbumUI::SearchActivePhotoProperty);
    connect(m_sortPane, &SortPhotoFolderCtl::activePhotoProperty, this, &AlbumUI::ActivePhotoProperty);
    connect(m_listPane, &ListPhotoFolderCtl::changeCurrentNode, this,
            [relays](const QString& key) { relays->listChangeCurrentFolder(key); });
    connect(m_listPane, &ListPhotoFolderCtl::changeStatusBar, this,
            [relays](const QString& text) { relays->changeStatusBar(text); });
    connect(m_listPane, &ListPhotoFolderCtl::SetSubject, this, [relays] { relays->listSetSubject(); });
    // Photos dragged from the list travel in the program's drag format (the tree moves them into a folder); no drop
    // deletes anything at the source.
    connect(m_listPane, &ListPhotoFolderCtl::photoDragStarted, this, [this](const QStringList& keys) {
        auto* drag = new QDrag(m_listPane);
        drag->setMimeData(DragData::ForPhotos(keys));
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    });
    // The CSV items of the file menu follow the current folder (and with them whether their menus open).
    connect(m_sortPane, &SortPhotoFolderCtl::changeCurrentNode, this, [this] {
        onInportMenuShown();
        onExportMenuShown();
    });
    connectTreeServices();
    // The folders dragged from the master browser and the CSV folder tree.
    m_sortPane->setMasterBrowserAvailable(true);
    m_sortPane->setDropSourceTrees(
        [this](const QString& path) {
            return MasterFolderTree::Of(this, m_sortPane->MasterFolder())->getFolderList(path);
        },
        [this](const QString& path) { return CSVFolderTree::Of(this)->getFolderList(path); });
    connectPhotoPanes();
}

void AlbumUI::connectPhotoPanes()
{
    // New photos of the panes get the title defaults; those of the photo list also the values of the folder's levels.
    PhotoArrivalSteps boxSteps;
    boxSteps.titleDefaults = &SetNewPhotoTitle;
    PhotoArrivalSteps listSteps = boxSteps;
    listSteps.levelFill = [this](Photo& photo, const QString& folderKey) {
        if (!isAlbumOpen())
            return;
        const FolderListPtr folder = album()->folderList() ? album()->folderList()->SearchFolder(folderKey) : nullptr;
        FillTreeLevelAttributes(photo, folderKey, folder.get(), TreeLevelSettings::FromAlbum(album()));
    };
    m_tempPane->setPhotoListManager(m_intake.get());
    m_tempPane->setArrivalSteps(boxSteps);
    // The joined photo: the choice of two photos, the method and the editor, over the main window.
    m_tempPane->setJoinPhotoRunner([this](PhotoList& boxPhotos) {
        PhotoJoinDialogs windows(this);
        return RunPhotoJoin(boxPhotos, m_intake.get(), windows);
    });
    m_listPane->setArrivalSteps(listSteps);
    // The floating photo window follows the photo list's current row.
    m_listPane->setPhotoWindow({&ShowPhotoWindow, &ClosePhotoWindow});
    // Closing the photo window with its title bar's button switches it off, as its toolbar button does; else the
    // next row would bring it back.
    setPhotoWindowClosedByUser([window = QPointer<AlbumUI>(this)] {
        if (window && window->photoWindowButton()) {
            window->setPhotoWindowButton(false);
            window->Command_PhotoWindow();
        }
    });
    // The unsorted box's drags offer the move only.
    connect(m_tempPane, &TempPhotoFolderCtl::photoDragStarted, this, [this](const QStringList& keys) {
        auto* drag = new QDrag(m_tempPane);
        drag->setMimeData(DragData::ForPhotos(keys));
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    });
    // The clipboard export window of the image subsystem.
    m_intake->setClipboardExportWindow(
        [this](const QString& path, const QString& title) { return ImageEditing::ExportPhotoToClipboard(path, title, this); });
    // The scanner source choice is offered while a source is there.
    connect(m_intake.get(), &PhotoListManager::twainSourcesChanged, this,
            [this](bool found) { setRequestedEnabled(menuItem(QStringLiteral("mnuFileTwainDevice")), found); });
}

void AlbumUI::ActivePhotoProperty(const QString& photoKey, const QString& attributeKey)
{
    m_relays->ActivePhotoProperty(photoKey, attributeKey);
}

void AlbumUI::SearchActivePhotoProperty(const std::shared_ptr<Photo>& photo, const std::shared_ptr<Property>& property)
{
    m_relays->SearchActivePhotoProperty(photo, property);
}

void AlbumUI::buildMenus()
{
    QMenuBar* bar = menuBar();
    for (const MenuItemSpec& spec : MainMenuSpec()) {
        QMenu* parentMenu = spec.parent.isEmpty() ? nullptr : m_menus.value(spec.parent);
        QAction* action = nullptr;
        if (spec.route == MenuRoute::Submenu) {
            QMenu* m = new QMenu(spec.caption, this);
            m->setObjectName(spec.name);
            m_menus.insert(spec.name, m);
            action = m->menuAction();
            if (parentMenu)
                parentMenu->addMenu(m);
            else
                bar->addMenu(m);
        } else {
            action = new QAction(spec.caption, this);
            const MenuItemSpec* s = &spec; // the table lives for the whole run
            if (!spec.shortcut.isEmpty() && spec.hidden) {
                // A hidden item takes no key (Qt disables an action that is not shown, and its shortcut with it):
                // the key is the window's, and does what the item does while its command is there, a cell being
                // edited included.
                auto* key = new QShortcut(spec.shortcut, this);
                connect(key, &QShortcut::activated, this, [this, s, action] {
                    if (action->property(kRequested).toBool() && isCommandAvailable(action))
                        onMenuItem(*s);
                });
            } else if (!spec.shortcut.isEmpty()) {
                action->setShortcut(spec.shortcut);
            }
            action->setCheckable(spec.checkable);
            action->setChecked(spec.checked);
            if (parentMenu)
                parentMenu->addAction(action);
            connect(action, &QAction::triggered, this, [this, s] { onMenuItem(*s); });
        }
        action->setObjectName(spec.name);
        action->setProperty(kRoute, int(spec.route));
        action->setProperty(kKey, spec.key);
        action->setProperty(kRequested, spec.enabled);
        action->setVisible(!spec.hidden);
        m_menuItems.insert(spec.name, action);
        if (spec.separatorAfter != Separator::None && parentMenu) {
            QAction* sep = parentMenu->addSeparator();
            sep->setObjectName(SeparatorName(spec.name));
            sep->setVisible(spec.separatorAfter == Separator::Shown);
            m_menuItems.insert(sep->objectName(), sep);
        }
    }
    connect(m_menus.value(QStringLiteral("mnuFileInport")), &QMenu::aboutToShow, this, &AlbumUI::onInportMenuShown);
    connect(m_menus.value(QStringLiteral("mnuFileExport")), &QMenu::aboutToShow, this, &AlbumUI::onExportMenuShown);
}

void AlbumUI::buildToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("ocxCoolBar"), this);
    m_toolbar->setObjectName(QStringLiteral("ocxToolbarWizard"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMinimumHeight(twips::toPixels(MainWindowMeasure::ToolBandMinHeight));
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    for (const ToolButtonSpec& spec : MainToolbarSpec()) {
        if (spec.separatorBefore)
            m_toolbar->addSeparator();
        auto* button = new QAction(toolIcon(style(), spec.image), spec.caption, this);
        button->setObjectName(spec.key);
        button->setToolTip(spec.tooltip);
        button->setWhatsThis(spec.description);
        button->setCheckable(spec.checkButton);
        button->setProperty(kKey, spec.key);
        button->setProperty(kRequested, true);
        button->setProperty(kToolItem, true);
        button->setProperty(kButton, int(m_buttons.size()));
        const QString key = spec.key;
        connect(button, &QAction::triggered, this, [this, key] { DispatchCommand(key); });
        m_toolbar->addAction(button);
        m_buttons << button;

        QList<QAction*> entries;
        if (!spec.entries.isEmpty()) {
            auto* dropDown = new QMenu(this);
            dropDown->setObjectName(spec.key + QStringLiteral("Menu"));
            for (const ToolEntrySpec& e : spec.entries) {
                QAction* entry = dropDown->addAction(e.caption);
                entry->setObjectName(spec.key + QLatin1Char('/') + e.key);
                entry->setProperty(kKey, e.key);
                entry->setProperty(kRequested, true);
                entry->setProperty(kToolItem, true);
                entry->setProperty(kButton, int(m_buttons.size()) - 1);
                const QString entryKey = e.key;
                connect(entry, &QAction::triggered, this, [this, entryKey] { DispatchCommand(entryKey); });
                entries << entry;
            }
            if (auto* tb = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(button))) {
                tb->setMenu(dropDown);
                tb->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
        m_entries << entries;
    }
}

// The key table: what each command key does. An empty action means the command's part of the program is not
// there yet; its items and buttons stay disabled until it gets one.
void AlbumUI::installCommands()
{
    using Action = CommandDispatcher::Action;
    const std::pair<const char*, Action> table[] = {
        // Album lifecycle.
        {"FileNew", [this] { Command_FileNewMenu(); }},
        {"FileOpen", [this] { Command_FileOpen(QString()); }},
        {"FileSave", [this] { Command_FileSave(); }},
        {"FileSaveAs", [this] { Command_FileSaveAs(); }},
        // Album or works information entry and the template item editor: installWindowCommands.
        {"FileExit", [this] { Command_FileExit(); }},
        // Imports of another album, of delivery data and of mail data.
        {"FileInportAlbum",
         [this] {
             if (isAlbumOpen())
                 ImportOtherAlbum(
                     {m_session->album(), this, [this] { UnloadWindowsBeforeImport(); }, [this] { attachPanes(); }});
         }},
        {"FileInportXml", [this] { Command_FileInportXml(); }},
        // The mail-data import has no menu key; the button's entry calls it as the menu item does.
        {"FileInportMail", [this] { Command_FileInportMail(); }},
        // Delivery export, data check and printing of the whole album.
        {"FileExportXML", [this] { Command_FileXMLExport(true, QString()); }},
        {"FileBatchPrint", [this] { Command_FileBatchPrint(); }},
        {"FilePrintDirect", [this] { Command_FilePrintDirect(); }},
        {"FilePrintSetting", [this] { openAlbumPrintPreview(); }},
        // The image key of the print button is no command; the command-line CSV import's "PREVIEW" dispatches it,
        // and for that run it opens the whole album's print dialog with its preview.
        {"FilePrint",
         [this] {
             if (m_session->editionCode() == QLatin1String("2"))
                 openAlbumPrintPreview();
         }},
        // CSV import and export of photo attributes.
        {"FileInportCsv", [this] { Command_FileInportCsv(); }},
        {"FileExportCsv", [this] { Command_FileExportCsv(false); }},
        {"FileExportCsvPlusJpg", [this] { Command_FileExportCsv(true); }},
        // Photo sorting.
        {"EditSort", [this] { Command_EditSort(); }},
        {"ToolCheck", [this] { Command_ToolCheck(QString()); }},
        {"TmpVisible", [this] { Command_TmpVisible(); }},
        // Tool windows and settings (the windows of other parts: installWindowCommands).
        {"ToolExplorer", [this] { Command_ToolExplorer(); }},
        {"ToolIchiranCSVAll", [this] { Command_ToolIchiranCSV(FolderListCsv::Mode::AllPhotos); }},
        {"ToolIchiranCSVDen", [this] { Command_ToolIchiranCSV(FolderListCsv::Mode::DeliveryOnly); }},
        // The photo-window switch: "PhotoZoom", then the photo list's doCommand("PhotoWindow").
        {"PhotoWindow", [this] { Command_PhotoWindow(); }},
    };
    for (const auto& [key, action] : table)
        m_dispatcher.setAction(QLatin1String(key), action);
    // The edit keys go to the pane that last had the focus.
    m_dispatcher.installForwarding();
    m_dispatcher.setBeforeEachCommand([this](const QString& key) { closeFloatingWindows(DispatchPreStep(key)); });

    // Menu items with an action of their own. Empty: not there yet.
    const std::pair<const char*, std::function<void()>> items[] = {
        {"mnuFileSaveAs", [this] { SaveAlbumCopyAs(); }},
        {"mnuFileTemplate", [this] { SaveAsTemplate(); }},
        {"mnuFileInportMail", [this] { Command_FileInportMail(); }},
        {"mnuFileExportXml", [this] { Command_FileXMLExport(true, QString()); }},
        {"mnuCSVFolder", [this] {
             // The CSV folder list as a tree to drag folders from, beside the photo list.
             CSVFolderTree* csv = CSVFolderTree::Of(this);
             if (!csv->ImportCsvFile())
                 return;
             MoveForm(csv, m_listPane->mapToGlobal(QPoint(0, 2 * m_toolbar->height())));
             BringFormForward(csv);
         }},
        {"mnuFileBackUp", [this] {
             // The backup dialog, modeless; it asks for the open album when it needs it.
             const auto openAlbum = [this] {
                 if (!isAlbumOpen())
                     return BackupSource{};
                 return BackupSource{m_session->albumFilePath(), &m_session->album()->databaseConnection()};
             };
             // One dialog: chosen again, the open one comes forward with what was entered in it.
             for (frm_Backup* open : findChildren<frm_Backup*>(QString(), Qt::FindDirectChildrenOnly)) {
                 if (open->isVisible()) {
                     BringFormForward(open);
                     return;
                 }
             }
             auto* backup = new frm_Backup(openAlbum, this);
             backup->setAttribute(Qt::WA_DeleteOnClose);
             backup->show();
         }},
        {"mnuFileBatchPrint", [this] { Command_FileBatchPrint(); }},
        {"mnuEditSort", [this] { Command_EditSort(); }},
        {"mnuImage", [this] { Command_FileXMLExport(true, QString()); }},
        {"mnuLabel", [this] { PrintMediaLabels(); }},
        {"mnuPhotoAuto", [] { SettingsCommands::ChoosePhotoAuto(); }},
        {"mnuFileTwainDate",
         [this] { m_intake->setGetDate(menuItem(QStringLiteral("mnuFileTwainDate"))->isChecked()); }},
        {"mnuFileTwainDevice", [this] { m_intake->SetTwain(); }},
        {"mnuFileBoard", [this] { m_intake->setGetBoard(menuItem(QStringLiteral("mnuFileBoard"))->isChecked()); }},
        {"mnuAutoCompONOFF_0",
         [this] {
             menuItem(QStringLiteral("mnuAutoCompONOFF_0"))->setChecked(true);
             menuItem(QStringLiteral("mnuAutoCompONOFF_1"))->setChecked(false);
             SettingsCommands::SetAutoComplete(true);
         }},
        {"mnuAutoCompONOFF_1",
         [this] {
             menuItem(QStringLiteral("mnuAutoCompONOFF_0"))->setChecked(false);
             menuItem(QStringLiteral("mnuAutoCompONOFF_1"))->setChecked(true);
             SettingsCommands::SetAutoComplete(false);
         }},
        {"mnuAutoCompClear", [] { SettingsCommands::ClearInputHistory(); }},
        {"mnuSettei", [this] {
             frm_Basic settings(this);
             CenterForm(&settings);
             settings.exec();
         }},
        {"mnuFontSize", [this] { SelectScreenFont(this); }},
        {"mnuFileCount",
         [this] {
             // The check mark has toggled: the tree counts (or not) from its next recount on, which is now.
             m_sortPane->setGetFileCount(menuItem(QStringLiteral("mnuFileCount"))->isChecked());
             m_sortPane->RefreshView();
         }},
        {"mnuUpdate", [] { SettingsCommands::ChooseAutoUpdate(); }},
        {"mnuToolCheck", [this] { Command_ToolCheck(QString()); }},
        {"mnuAbout", [this] { Yoryo(this).exec(); }},
        {"mnuRevision", [this] {
             if (HasRevisionHistory())
                 frm_Revision(this).exec();
         }},
    };
    for (const auto& [name, action] : items) {
        if (action)
            m_menuActions.insert(QLatin1String(name), action);
    }
    installWindowCommands();
    refreshCommandAvailability();
}

// ---------------------------------------------------------------------------------------------------------------
// Loading and closing

void AlbumUI::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        loadWindow();
    }
    QMainWindow::showEvent(event);
}

void AlbumUI::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The splitter lays the panes out; nothing to do while minimised.
    if (!event->size().isEmpty())
        WriteDiagnosticLog(QStringLiteral(",[AlbumUI] Form Resize"));
}

void AlbumUI::loadWindow()
{
    ApplyScreenFont(this);
    // The unsorted box as the user left it; any stored value but "1" shows it and is stored back as "0".
    auto& settings = Glob().SystemSettings;
    const bool visible = !UnsortedBoxHiddenBySetting(settings[Setting::UnsortedBoxHidden]);
    showUnsortedBox(visible);
    settings[Setting::UnsortedBoxHidden] = UnsortedBoxSetting(visible);

    const QString program = platform::programFolder();
    installHelpItems();
    if (!QFileInfo(program + QStringLiteral("/ovshusei16.txt")).isFile())
        menuItem(QStringLiteral("mnuRevision"))->setVisible(false);
    QAction* board = menuItem(QStringLiteral("mnuFileBoard"));
    board->setVisible(true);
    // The blackboard search is offered only while the recogniser is ready.
    setRequestedEnabled(board, BoardClusterLoaded());
    // The scanner sources are looked for in the background; their choice is offered once one is found.
    m_intake->RefreshTwainSources();
}

void AlbumUI::closeEvent(QCloseEvent* event)
{
    if (!m_unloadFromProgram) {
        // In the middle of an intake (or another long operation) the album is not closed under it: the question says
        // so, and its Yes closes the album and ends the program once the operation has stopped.
        const WorkStopThen then = isAlbumOpen() ? WorkStopThen::CloseAlbum : WorkStopThen::EndProgram;
        if (deferWhileWorkRuns(then, [this] {
                m_unloadFromProgram = true;
                close();
            })) {
            event->ignore();
            return;
        }
        // The user closes the window: an open album is closed only after the question (Command_FileClose asks
        // it, then closes the album's windows and saves the album). No album, no question.
        if (isAlbumOpen() && !Command_FileClose()) {
            event->ignore();
            return;
        }
    }
    // A window that keeps its unsaved work open (No to its own question) keeps the program running; so does an album
    // that could not be saved, unless the user let it go ("FileExit" closes the album without the question and still
    // saves it; either way it heads the recent list).
    const QString album = isAlbumOpen() ? m_session->albumFilePath() : QString();
    if (!UnloadToolWindows() || (isAlbumOpen() && !closeAlbumNow())) {
        m_unloadFromProgram = false;
        event->ignore();
        return;
    }
    if (!album.isEmpty())
        SetUsedFileInfo(album);
    m_unloadFromProgram = false;
    unloadWindow();
    event->accept();
}

void AlbumUI::unloadWindow()
{
    SetAlbumCommandsEnabled(false);
    m_listPane->Terminate();
    if (!m_iniPath.isEmpty())
        SaveIniSettings(iniSettings(), m_iniPath);
    // The texts entered in this run are offered again in the next.
    SaveReInput();
    UnloadAllForms(this);
    CloseDiagnosticLog();
}

void AlbumUI::Command_FileExit()
{
    if (deferWhileWorkRuns(WorkStopThen::EndProgram, [this] { Command_FileExit(); }))
        return;
    // The windows go first, each after its own question; one kept open ends the exit here, asking nothing more.
    if (!UnloadToolWindows())
        return;
    m_unloadFromProgram = true;
    close();
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void AlbumUI::Command_EditSort()
{
    PhotoList* photos = isAlbumOpen() ? album()->photoList().get() : nullptr;
    QStringList sortSelection;
    if (!photos || !m_listPane->getSelectedForSort(sortSelection))
        return;
    SortSelect dialog(this);
    dialog.SetPhotoList(photos);
    dialog.setFolderKey(m_listPane->CurrentNode() ? m_listPane->CurrentNode()->FullPath : QString());
    dialog.setSortSelection(sortSelection);
    dialog.exec();
    m_listPane->RefreshView();
    m_listPane->SortCol = 0;
}

void AlbumUI::Command_EditFolderOrder()
{
    if (!isAlbumOpen())
        return;
    FolderList* root = album()->folderList().get();
    fFolOrder window(*root, m_session->store(), this);
    window.exec();
    if (!window.moved())
        return;
    // The tree is read again in its new order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    root->RemoveAll();
    AlbumPersisterQma reader;
    reader.setDatabase(m_session->database());
    reader.openFolderList(XmlNode(), *root);
    m_sortPane->setFolderList(root);
    m_sortPane->Refresh();
    QApplication::restoreOverrideCursor();
}

void AlbumUI::Command_SelCheck()
{
    if (!isAlbumOpen())
        return;
    const bool deliveryShown = !m_session->isGeneralAlbum() && !m_session->isCustomerEdition();
    fSelection window(m_intake->photoList(), m_sortPane->CurrentFolder(), deliveryShown,
                      [this] { m_listPane->RefreshView(false); }, this);
    window.exec();
}

void AlbumUI::DispatchCommand(const QString& key)
{
    commitTypedWork();
    m_dispatcher.dispatch(key);
}

void AlbumUI::commitTypedWork()
{
    m_listPane->DoSpreadChange();
}

void AlbumUI::onMenuItem(const MenuItemSpec& spec)
{
    if (spec.route != MenuRoute::Submenu && spec.route != MenuRoute::None)
        commitTypedWork();
    switch (spec.route) {
    case MenuRoute::Dispatch:
        closeFloatingWindows(spec.preStep);
        DispatchCommand(spec.key);
        break;
    case MenuRoute::Forward:
        closeFloatingWindows(spec.preStep);
        m_dispatcher.forwardToActivePane(spec.key, MenuForwardPanes(spec.key));
        break;
    case MenuRoute::Direct: {
        const auto action = m_menuActions.value(spec.name);
        if (!action)
            break;
        closeFloatingWindows(spec.preStep);
        if (CommandTrace::reached(kTable, spec.name))
            action();
        break;
    }
    case MenuRoute::Submenu:
    case MenuRoute::None:
        break;
    }
}

void AlbumUI::closeFloatingWindows(MenuPreStep step)
{
    if (step == MenuPreStep::Nothing)
        return;
    ClosePhotoWindow();
    if (step == MenuPreStep::CloseBoth)
        UnloadFormByName(QStringLiteral("frm_XMP"));
}

void AlbumUI::SetCommandEnabled(const QString& key, bool newEnabled)
{
    SetMenuEnabled(key, newEnabled);
    SetButtonEnabled(key, newEnabled);
}

void AlbumUI::SetMenuEnabled(const QString& key, bool newEnabled)
{
    const QString name = MenuItemForKey(key);
    if (!name.isEmpty())
        setRequestedEnabled(menuItem(name), newEnabled);
}

void AlbumUI::SetButtonEnabled(const QString& key, bool newEnabled)
{
    for (const ButtonTarget& t : ButtonTargetsForKey(MainToolbarSpec(), key))
        setRequestedEnabled(t.entry < 0 ? m_buttons.value(t.button) : m_entries.value(t.button).value(t.entry), newEnabled);
}

void AlbumUI::SetAlbumCommandsEnabled(bool albumOpen)
{
    for (const auto& [key, enabled] : AlbumCommandStates(albumOpen))
        SetCommandEnabled(key, enabled);
    // The album's print, export and label commands work on the open album as well.
    // So do the windows that open on the album (template items, digest, mail) and the imports into it: without one
    // they have nothing to do.
    for (const char* key : {"FilePrintSetting", "FilePrintDirect", "FileBatchPrint", "ToolPrintDigest", "ToolReceiveMail",
                            "FileInportAlbum", "FileInportXml", "FileInportMail"})
        SetCommandEnabled(QLatin1String(key), albumOpen);
    for (const char* name : {"mnuFilePrintSetting", "mnuFilePrintDirect", "mnuFileExportXml", "mnuImage", "mnuLabel",
                             "mnuFileBatchPrint", "mnuToolIchiranCSVAll", "mnuToolIchiranCSVDen", "mnuToolPropertyEdit",
                             "mnuToolPrintDigest", "mnuMisousin", "mnuToolReceiveMail", "mnuToolPropertyMail"})
        setRequestedEnabled(menuItem(QLatin1String(name)), albumOpen);
    // A general album is not saved as a template: the item follows the kind of the album open now.
    setRequestedEnabled(menuItem(QStringLiteral("mnuFileTemplate")), albumOpen && !m_session->isGeneralAlbum());
}

bool AlbumUI::UnloadToolWindows()
{
    return unloadWindowsNamed(AlbumToolWindowNames());
}

void AlbumUI::UnloadWindowsBeforeImport()
{
    unloadWindowsNamed(ImportToolWindowNames());
}

bool AlbumUI::unloadWindowsNamed(const QStringList& names)
{
    // In the order of the names: a window that keeps its work open stops the closing before the others go.
    QList<std::pair<qsizetype, QPointer<QWidget>>> tools;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (const qsizetype at = names.indexOf(w->objectName()); w != this && at >= 0)
            tools.append({at, w});
    }
    std::stable_sort(tools.begin(), tools.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, w] : std::as_const(tools)) {
        if (!w)
            continue;
        w->close();
        // A window that hides itself on close is gone for the user; one that ignored the close kept its work.
        if (w && w->isVisible())
            return false;
    }
    return true;
}

QString AlbumUI::ActivePane() const
{
    const auto pane = m_dispatcher.activePane();
    return pane ? PaneName(*pane) : QString();
}

void AlbumUI::onFocusChanged(QWidget* now)
{
    if (!now)
        return;
    const std::pair<QWidget*, Pane> panes[] = {
        {m_tempPane, Pane::TempPhotoFolder},
        {m_sortPane, Pane::SortPhotoFolder},
        {m_listPane, Pane::ListPhotoFolder},
    };
    for (const auto& [widget, pane] : panes) {
        if (widget == now || widget->isAncestorOf(now)) {
            setActivePane(pane);
            return;
        }
    }
}

void AlbumUI::setActivePane(Pane pane)
{
    if (m_dispatcher.activePane() == pane)
        return;
    m_dispatcher.setActivePane(pane);
    refreshCommandAvailability();
}

void AlbumUI::setMenuAction(const QString& itemName, std::function<void()> action)
{
    if (action)
        m_menuActions.insert(itemName, std::move(action));
    else
        m_menuActions.remove(itemName);
    if (QAction* a = menuItem(itemName))
        applyEnabled(a);
}

void AlbumUI::refreshCommandAvailability()
{
    for (QAction* a : std::as_const(m_menuItems)) {
        if (!a->isSeparator() && !a->menu())
            a->setEnabled(a->property(kRequested).toBool() && isCommandAvailable(a));
    }
    for (const auto& entries : std::as_const(m_entries)) {
        for (QAction* a : entries)
            a->setEnabled(a->property(kRequested).toBool() && isCommandAvailable(a));
    }
    for (int i = 0; i < m_buttons.size(); ++i)
        applyToolButton(i);
    applyMenusEnabled();
}

bool AlbumUI::isCommandAvailable(const QAction* action) const
{
    const QString key = action->property(kKey).toString();
    if (action->property(kToolItem).toBool())
        return m_dispatcher.isAvailable(key);
    switch (MenuRoute(action->property(kRoute).toInt())) {
    case MenuRoute::Dispatch:
        return m_dispatcher.isAvailable(key);
    case MenuRoute::Direct:
        return m_menuActions.contains(action->objectName());
    case MenuRoute::Forward: return m_dispatcher.canForward(key, MenuForwardPanes(key));
    case MenuRoute::Submenu: return true; // its entries decide (applyMenuEnabled)
    case MenuRoute::None: return false;
    }
    return false;
}

void AlbumUI::setRequestedEnabled(QAction* action, bool enabled)
{
    if (!action)
        return;
    action->setProperty(kRequested, enabled);
    applyEnabled(action);
}

void AlbumUI::applyEnabled(QAction* action)
{
    if (action->isSeparator())
        return;
    if (action->property(kToolItem).toBool()) {
        const int button = action->property(kButton).toInt();
        if (action != m_buttons.value(button))
            action->setEnabled(action->property(kRequested).toBool() && isCommandAvailable(action));
        applyToolButton(button);
        return;
    }
    if (!action->menu())
        action->setEnabled(action->property(kRequested).toBool() && isCommandAvailable(action));
    applyMenusEnabled();
}

void AlbumUI::applyToolButton(int index)
{
    QAction* button = m_buttons.value(index);
    if (!button)
        return;
    const bool faceThere = isCommandAvailable(button);
    const QList<QAction*> entries = m_entries.value(index);
    if (entries.isEmpty() || faceThere) {
        // The face's state is the button's; its entries are reached through it.
        button->setEnabled(faceThere && button->property(kRequested).toBool());
        if (auto* tb = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(button)); tb && !entries.isEmpty())
            tb->setPopupMode(QToolButton::MenuButtonPopup);
        return;
    }
    // The face's own command is not there: a click on it only opens the entries, and only when one can be chosen.
    bool entry = false;
    for (const QAction* e : entries)
        entry = entry || (e->isVisible() && e->isEnabled());
    button->setEnabled(entry);
    if (auto* tb = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(button)))
        tb->setPopupMode(QToolButton::InstantPopup);
}

void AlbumUI::applyMenusEnabled()
{
    for (QAction* top : menuBar()->actions()) {
        if (QMenu* m = top->menu())
            applyMenuEnabled(m);
    }
}

bool AlbumUI::applyMenuEnabled(QMenu* menu)
{
    bool entry = false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const bool enabled = a->menu() ? applyMenuEnabled(a->menu()) : a->isEnabled();
        entry = entry || (a->isVisible() && enabled);
    }
    QAction* self = menu->menuAction();
    self->setEnabled(self->property(kRequested).toBool() && entry);
    return self->isEnabled();
}

// ---------------------------------------------------------------------------------------------------------------
// Menus opened

void AlbumUI::onInportMenuShown()
{
    QAction* csv = menuItem(QStringLiteral("mnuFileInportCsv"));
    setRequestedEnabled(csv, false);
    csv->setData(QVariant());
    if (const auto folder = CsvTargetFolder(m_sortPane->CurrentFolder())) {
        setRequestedEnabled(csv, true);
        csv->setData(*folder);
    }
}

void AlbumUI::onExportMenuShown()
{
    QAction* csv = menuItem(QStringLiteral("mnuFileExportCsv"));
    QAction* csvPlusJpg = menuItem(QStringLiteral("mnuFileExportCsvPlusJpg"));
    setRequestedEnabled(csv, true);
    setRequestedEnabled(csvPlusJpg, true);
    // A box taken at an earlier opening is no target now.
    csv->setData(QVariant());
    csvPlusJpg->setData(QVariant());
    const auto folder = CsvTargetFolder(m_sortPane->CurrentFolder());
    if (albumHasPhotos() && folder) {
        csv->setData(*folder);
        csvPlusJpg->setData(*folder);
    }
}

bool AlbumUI::albumHasPhotos() const
{
    return isAlbumOpen() && album()->photoList() && album()->photoList()->count() > 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Unsorted box

bool AlbumUI::unsortedBoxVisible() const
{
    return !m_tempPane->isHidden();
}

void AlbumUI::showUnsortedBox(bool visible)
{
    QList<int> sizes = m_splitter->sizes();
    const int handle = m_splitter->handleWidth();
    if (visible) {
        if (m_tempPane->isHidden()) {
            m_tempPane->show();
            // The tree keeps its width; the box takes its place again from the photo list.
            sizes[2] = std::max(0, sizes[2] - m_unsortedBoxWidth - handle);
            sizes[0] = m_unsortedBoxWidth;
            m_splitter->setSizes(sizes);
        }
    } else if (!m_tempPane->isHidden()) {
        if (sizes[0] > 0)
            m_unsortedBoxWidth = sizes[0];
        m_tempPane->hide();
        // The tree moves to the left edge with its width; the photo list gets the room.
        sizes[2] += sizes[0] + handle;
        sizes[0] = 0;
        m_splitter->setSizes(sizes);
    }
    toolButton(QStringLiteral("TmpVisible"))->setToolTip(TmpVisibleTooltip(visible));
}

void AlbumUI::Command_PhotoWindow()
{
    // The toolbar button has changed: down the photo window follows the selected photo, up it is closed.
    const bool shown = photoWindowButton();
    Glob().SystemSettings[Setting::PhotoZoom] = shown ? QStringLiteral("1") : QStringLiteral("0");
    if (shown)
        m_listPane->doCommand(QStringLiteral("PhotoWindow"));
    else
        ClosePhotoWindow();
    SettingsCommands::SaveSettings();
}

void AlbumUI::Command_TmpVisible()
{
    const bool visible = !unsortedBoxVisible();
    showUnsortedBox(visible);
    Glob().SystemSettings[Setting::UnsortedBoxHidden] = UnsortedBoxSetting(visible);
    SettingsCommands::SaveSettings();
}

// ---------------------------------------------------------------------------------------------------------------
// Form of the window

void AlbumUI::ApplyEditionForm(const QString& edition)
{
    const auto form = EditionFormFor(edition, m_session->editionCode());
    if (!form)
        return;
    auto item = [this](const char* name) { return menuItem(QLatin1String(name)); };
    item("mnuFilePropEdit")->setText(form->propEditCaption);
    toolButton(QStringLiteral("FilePropEdit"))->setToolTip(form->propEditTooltip);
    item("mnuFileInport")->setVisible(form->inportVisible);
    item("mnuFileInportXml")->setVisible(form->inportXmlVisible);
    item("mnuFileInportCsv")->setVisible(form->inportCsvVisible);
    item("mnuFileExport")->setVisible(form->exportVisible);
    if (form->exportXmlVisible)
        item("mnuFileExportXml")->setVisible(*form->exportXmlVisible);
    for (const char* name : {"mnuFileExportCsv", "mnuFileExportCsvPlusJpg"}) {
        if (form->exportCsvVisible)
            item(name)->setVisible(*form->exportCsvVisible);
        if (form->exportCsvEnabled)
            setRequestedEnabled(item(name), *form->exportCsvEnabled);
    }
    item("mnuMake")->setVisible(form->makeVisible);
    item("mnuToolCheck")->setVisible(form->toolCheckVisible);
    menuItem(SeparatorName(QStringLiteral("mnuToolCheck")))->setVisible(form->toolCheckVisible);
    item("mnuToolPropertyEdit")->setVisible(form->toolPropertyEditVisible);
    item("mnuToolReceiveMail")->setVisible(form->receiveMailVisible);
    item("mnuMisousin")->setVisible(form->receiveMailVisible);
    toolButton(QStringLiteral("ToolCheck"))->setVisible(form->checkExportButtonsVisible);
    toolButton(QStringLiteral("FileExportXML"))->setVisible(form->checkExportButtonsVisible);
    toolEntry(QStringLiteral("FileInportAlbum"), QStringLiteral("FileInportXml"))->setVisible(form->inportXmlEntryVisible);
    // What is shown of a menu decides whether it opens.
    refreshCommandAvailability();
}

void AlbumUI::SetCaptionWithoutAlbum()
{
    setWindowTitle(Glob().OemInfo.TITLE + QStringLiteral(" V") + versionText());
}

void AlbumUI::SetCaption()
{
    const AppState& g = Glob();
    CaptionParts parts;
    parts.title = g.OemInfo.TITLE;
    parts.version = versionText();
    parts.albumOpen = isAlbumOpen();
    parts.editionCode = m_session->editionCode();
    parts.albumOpenMode = m_session->openMode();
    parts.albumTitleName = m_session->albumTitleName();
    parts.standardName = g.KensaName;
    if (parts.albumOpen) {
        const Album* open = album();
        if (const PropertyPtr work = open->propertyList() ? open->propertyList()->Item(QStringLiteral("工事件名org")) : nullptr)
            parts.workNameOrg = work->text();
        parts.templateName = open->TemplateName();
    }
    WriteDiagnosticLog(QStringLiteral(",[SetCaption]") + parts.title + QStringLiteral(" V") + parts.version);
    const QString caption = MainWindowCaption(parts);
    setWindowTitle(caption);
    WriteDiagnosticLog(QStringLiteral(",[SetCaption]") + caption);
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up and controls

void AlbumUI::setPhotoWindowButton(bool pressed)
{
    toolButton(QStringLiteral("PhotoWindow"))->setChecked(pressed);
}

bool AlbumUI::photoWindowButton() const
{
    return toolButton(QStringLiteral("PhotoWindow"))->isChecked();
}

QAction* AlbumUI::menuItem(const QString& name) const
{
    return m_menuItems.value(name);
}

QMenu* AlbumUI::menu(const QString& name) const
{
    return m_menus.value(name);
}

QAction* AlbumUI::toolButton(const QString& key) const
{
    for (QAction* a : m_buttons) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

QAction* AlbumUI::toolEntry(const QString& buttonKey, const QString& entryKey) const
{
    const QString name = buttonKey + QLatin1Char('/') + entryKey;
    for (const auto& entries : m_entries) {
        for (QAction* a : entries) {
            if (a->objectName() == name)
                return a;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The blackboard-data import and the product INI file

void AlbumUI::showXmpWindow()
{
    if (!isAlbumOpen())
        return;
    frm_XMP::Show(
        [this](const QStringList& files) {
            m_sortPane->setXmpImportFiles(files);
            m_sortPane->doCommand(QStringLiteral("JpegXMP_InportFile"));
        },
        this);
}

void AlbumUI::setXmpImportEnabled(bool albumOpen)
{
    SetCommandEnabled(QStringLiteral("JpegXMP_Inport"), albumOpen);
    if (QAction* item = menuItem(QStringLiteral("mnuJpegXMP_Inport")))
        setRequestedEnabled(item, albumOpen);
}

void AlbumUI::applyIniSettings(const OrvaneIniSettings& settings, const QString& iniPath)
{
    m_iniPath = iniPath;
    m_intake->setTwainSourceName(settings.TwainSourceName);
    m_intake->setGetDate(settings.GetDate);
    m_intake->setGetBoard(settings.GetBoard);
    m_intake->setReadPath(settings.ReadPath);
    m_sortPane->setGetFileCount(settings.GetFileCount);
    menuItem(QStringLiteral("mnuFileTwainDate"))->setChecked(settings.GetDate);
    menuItem(QStringLiteral("mnuFileBoard"))->setChecked(settings.GetBoard);
    menuItem(QStringLiteral("mnuFileCount"))->setChecked(settings.GetFileCount);
}

OrvaneIniSettings AlbumUI::iniSettings() const
{
    OrvaneIniSettings s;
    s.TwainSourceName = m_intake->TwainSourceName();
    s.GetDate = m_intake->GetDate();
    s.GetBoard = m_intake->GetBoard();
    s.ReadPath = m_intake->ReadPath();
    s.GetFileCount = m_sortPane->GetFileCount();
    return s;
}

#pragma once
// The folder-tree pane ("仕分け箱"): the album's tree of sorting folders with the unsorted box, the
// management-information box and master roots. It keeps the current folder, runs the folder commands (new,
// rename, delete, order, search, expand, print, check and export of one folder), shows every folder's photo count
// " (n)" in blue beside its name while counts are on, and tells the main window which commands it can carry out
// and which folder became current.
//
// The tree takes part in drag and drop: a folder dragged from it is an "@a," entry of the program's drag format,
// and it takes folders, photos and image files dropped on it (FolderTreeDrag, FolderTreeDrop). It pastes the photo
// clipboard into the current folder and copies folders through the folder clipboard (TreePaste).
//
// The nodes live in a FolderTreeModel shown by a tree view; the rules are in FolderTreeRules, FolderCommands and
// TreeLevelCtl. It imports image files, disk folders and the photos of an electronic blackboard into its folders
// (TreeImports) and writes the estimation program's folder hierarchy as a master (MasterFiles). Commands whose parts
// of the program live elsewhere (folder mail, the blackboard-data drop window) are handed in with
// setCommandHandler; the entry points of other windows (print, check, export, search, folder order, the index-data
// editor) with setServices. Until a command's work is there, its items and buttons stay disabled and it is reported
// impossible.
#include "common/DragEntries.h"
#include "mainwindow/FolderCommands.h"
#include "mainwindow/FolderTreeDrag.h"
#include "mainwindow/FolderTreeDrop.h"
#include "mainwindow/TreeImports.h"
#include "mainwindow/TreeLevelCtl.h"

#include "album/PhotoList.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class AlbumStore;
class Border;
class FlatComboBox;
class FolderList;
class FolderTreeModel;
class FolderTreeView;
class ImageLabel;
class PhotoList;
class PhotoListManager;
class ProgressState;
class QAction;
class QMimeData;
class QLabel;
class QMenu;
class QModelIndex;
class QStandardItem;
class QToolBar;
class XmlNode;

// Entry points of other windows the tree calls. An empty one makes its command do nothing.
struct FolderTreeServices {
    // "PopupPrint": prepare the print data of the folder (GetAlbumPrintData with its number) and, when that
    // succeeds, open the print preview of that folder (Command_FilePrintSetting(False, path)).
    std::function<void(FolderList& folder, const QString& fullPath)> printFolder;
    // "Check": the same preparation, then the data check of that folder (Command_ToolCheck(path)).
    std::function<void(FolderList& folder, const QString& fullPath)> checkFolder;
    // "PopupExportXML": the delivery export of the selected photos (Command_FileXMLExport(False, path)).
    std::function<void(const QString& fullPath)> exportFolder;
    // "EditFolderSearch": shows the search window on the folder (empty: all) and the album's photos; answers the
    // result list the search steps go through.
    std::function<std::shared_ptr<PhotoList>(const QString& searchFolder, PhotoList* photos)> searchPhotos;
    // F3 / Shift+F3: the next (or previous) match in the result list: a photo and its attribute, or nulls.
    std::function<std::pair<PhotoPtr, PropertyPtr>(PhotoList& result, bool next)> searchStep;
    // "EditFolderOrder": the folder order window, modal; it rebuilds the tree through setFolderList and Refresh.
    std::function<void()> showFolderOrder;
    // A click on the management-information box: the grid editor on the index data.
    std::function<void()> editIndexData;
};

class SortPhotoFolderCtl : public QWidget {
    Q_OBJECT
public:
    explicit SortPhotoFolderCtl(QWidget* parent = nullptr);
    ~SortPhotoFolderCtl() override;

    // ---- Properties
    // Whether photo counts are counted and drawn; setting it does not recount (RefreshView does).
    bool GetFileCount() const { return m_getFileCount; }
    void setGetFileCount(bool on) { m_getFileCount = on; }
    // Font of the tree.
    QFont SPFC_TreeVFont() const;
    void setSPFC_TreeVFont(const QFont& font);
    // The edition code ("0", "11", "12"; one beginning with "1" is the customer edition).
    QString ActionMode() const { return m_actionMode; }
    void setActionMode(const QString& code) { m_actionMode = code; }
    // The open album's kind: a general album offers no delivery export of a folder.
    bool GeneralAlbum() const { return m_generalAlbum; }
    void setGeneralAlbum(bool general) { m_generalAlbum = general; }
    // The key of the folder reported current last (CurrentFolderPath); "" before the first and after a delete or a
    // new tree. A rename of it or of a folder above it follows the new name.
    const QString& currentFolderPath() const { return m_currentFolderPath; }
    // While a label edit of a node runs (TreeLabelEditing): set when one may start, cleared by the rename at its end.
    bool labelEditing() const { return m_labelEditing; }
    void setLabelEditing(bool on) { m_labelEditing = on; }
    // While photos are moved anywhere in the program (the shared PhotoBusy): a folder delete, a drop and a paste then
    // do nothing.
    bool PhotoBusy() const;
    void setPhotoBusy(bool busy);
    // While a drop is handled (DropBusy): another drop and a drag start do nothing.
    bool DropBusy() const { return m_dropBusy; }
    // Mail subject of the customer edition, read by the folder mail.
    QString Subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }
    // The folder of a full path; nullptr when absent.
    FolderList* getFolderList(const QString& folderKey) const;
    // Full path of the selected node; empty when none is selected.
    QString CurrentFolder() const;
    // Whether the pane works (an album is open). Setting it sends the states of the pane's commands.
    bool Enabled() const { return m_enabled; }
    void setPaneEnabled(bool enabled);
    // The root of the album's tree: setting it builds the tree (nullptr empties it). Either way the current folder
    // is forgotten, so the first folder clicked afterwards is reported.
    FolderList* folderList() const { return m_root; }
    void setFolderList(FolderList* root);
    // The album's photos: setting it follows their AppendPhoto and RemovePhoto, forgets the last search and
    // recounts.
    PhotoList* photoList() const { return m_photoList; }
    void setPhotoList(PhotoList* photos);
    // Recounts (unless a rename asked only for a repaint) and repaints.
    void RefreshView();
    void Refresh() { RefreshView(); }
    // The folder of the master files; fills the (hidden) master selector.
    QString MasterFolder() const { return m_masterFolder; }
    void setMasterFolder(const QString& folder);
    void ExtractMasterName();
    QString MasterName() const { return m_masterName; }
    void setMasterName(const QString& name);

    // The shared photo intake service, for the imports into a folder. Not owned.
    void setPhotoListManager(PhotoListManager* service);
    PhotoListManager* photoListManager() const { return m_photoListManager; }

    // ---- Commands
    // Runs a command key of the tree (ExecuteCommand); keys it does not know, and keys whose work is not connected,
    // do nothing.
    void doCommand(const QString& key);
    void ExecuteCommand(const QString& key);
    // Whether the tree carries the key out: its own folder commands always, the commands of other parts of the
    // program once their handler or service is connected (the folder mail on a selected folder only). A command the
    // tree does not carry out is reported and shown disabled whatever its state.
    bool isCommandAvailable(const QString& key) const;
    // The print item of the context menu only marks its command; it runs after the menu has closed.
    void runPendingPopupCommand();
    // Selects the node with that key and handles it as a click; nothing when no node has that key.
    void changeCurrentFolder(const QString& key);
    // Step through the hits of the last photo search (F3 and Shift+F3 in the main window).
    void SearchPhotoNext();
    void SearchPhotoPrevious();
    // The start folders of a new album (StartFolderNames), then the unsorted box becomes current.
    void StartFolderNew();

    // ---- Wiring
    // A command of another part of the program run by key ("ToolPostwick", "JpegXMP_Inport" for the context menu's
    // item that opens the blackboard-data drop window). An empty handler removes it.
    void setCommandHandler(const QString& key, std::function<void()> handler);
    void setServices(FolderTreeServices services);
    // Runs before each command of the tree, whatever reached it (its buttons take no focus from the editors of the
    // other panes: the main window stores what is typed there).
    void setBeforeCommand(std::function<void()> before) { m_beforeCommand = std::move(before); }
    // Whether the main window shows the master browser that "MasterFolder" asks for (ShowFolderEditTree).
    void setMasterBrowserAvailable(bool available);
    // The folder-level fill of photos re-keyed by a rename: the album's automatic-sorting settings. By default
    // nothing is bound (the edition code and customer list of the process-wide state still apply).
    void setLevelSettingsProvider(std::function<TreeLevelSettings()> provider) { m_levelSettings = std::move(provider); }
    // The folders that "@@," and "@4," entries name: the master browser's and the CSV folder tree's folder of a path
    // (nullptr when absent). Without them such entries drop nothing.
    void setDropSourceTrees(std::function<FolderList*(const QString&)> masterFolder,
                            std::function<FolderList*(const QString&)> csvFolder);

    // ---- Drag and drop (the tree view converts Qt's events into these)
    // A mouse move over the tree at `pos` (viewport pixels) with `buttons` held: true when a drag of the selected
    // folder starts now.
    bool treeMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    // Starts the drag of the selected folder (its "@a," entry); nothing right after a label edit began.
    void startTreeDrag();
    // The drag marker of the last press ("", "OLEDragGetSet", "OLEDragStartedCopy").
    QString dragMarker() const { return m_dragStart.tag(); }
    // The effect of `entries` dragged over `node` (nullptr: empty space).
    DropEffect DragOverEffect(const QList<DragEntry>& entries, const QStandardItem* node) const;
    // Drops `entries` on `target` (nullptr: empty space), with the progress window for more than one entry; the
    // effect to report to the source.
    DropEffect DropEntries(const QList<DragEntry>& entries, QStandardItem* target);
    // The same for data dropped at `pos` (viewport pixels).
    DropEffect DragOverAt(const QMimeData* data, const QPoint& pos) const;
    DropEffect DropAt(const QMimeData* data, const QPoint& pos);

    // ---- Parts of the tree other code and tests use
    FolderTreeModel* model() const { return m_model; }
    FolderTreeView* treeView() const { return ocxTreeView; }
    QMenu* contextMenu() const { return mnuEdit; }
    // A context-menu item by name ("mnuEditFolderNew"); nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    // A toolbar button by key.
    QAction* toolButton(const QString& key) const;
    // The node of the current folder (the target of a photo paste); nullptr after a click on empty space.
    QStandardItem* CurrentTreeNode() const { return m_currentTreeNode; }
    // The selected node; nullptr when none.
    QStandardItem* selectedNode() const;
    // The results of the last search; nullptr before any.
    PhotoList* SearchResult() const { return m_searchResult.get(); }
    // The master selector's entries.
    QStringList masterNames() const;

    // ---- The pane's reactions, called by the tree view and by tests
    // A click on a node: status text, the management box's grid editor, or the node becomes current.
    void nodeClick(QStandardItem* node);
    // A mouse button went down on the tree at `pos` (viewport coordinates). True when the view must not handle
    // the press itself (the management box).
    bool treeMouseDown(Qt::MouseButton button, const QPoint& pos);
    // Recomputes and sends the command states; `focused`: the tree has the focus with a node selected.
    void SetCommandState(bool focused);
    // The commands "new folder" and "delete", and the end of a label edit (a rename). RenameFolder answers
    // whether the folder has the new name.
    void CreateNewFolder();
    void DeleteFolder();
    // "EditPhotoPaste", "EditFolderCopy" and "EditFolderPaste".
    void Command_PhotoPaste();
    // "EditPhotoInportFile": image files chosen in the open dialog into the selected folder (TreeImports.h).
    void Command_EditPhotoInportFile();
    // "EditFolderInportFile": a disk folder chosen in the folder dialog, with its tree, below the selected folder.
    void Command_EditFolderInportFile();
    // "JpegXMP_InportFile": the files the blackboard-data drop window collected (setXmpImportFiles), sorted into
    // folders by their blackboard data.
    void Command_JpegXMP_InportFile();
    void setXmpImportFiles(const QStringList& files) { m_xmpImportFiles = files; }
    // The attribute CSV `csvPath` into the box `target` (AttributeCsvImport.h), with the progress window.
    void ImportAttributeCsv(const QString& csvPath, const QString& target);
    // Import_FolderNew: makes every level of a folder path exist and leaves its deepest folder selected; true when
    // the whole path exists afterwards. The album database's folder lookup asks it through a callback.
    bool Import_FolderNew(const QString& strFol);
    // What the imports into the tree work on: the tree, its nodes, the album's photos, the intake, the level fill.
    TreeImportContext importContext();
    // "ReadEX": the folder hierarchy of the first estimation program written as a master (MakeMaster), then the
    // master browser is asked for.
    void Command_ReadEX();
    // Writes the master of the estimation program's folder hierarchy into the master folder and refills the master
    // selector; false after its message.
    bool MakeMaster(const XmlNode& makeEle);
    void CopyFolder();
    void PasteFolder();
    bool RenameFolder(QStandardItem* node, const QString& newText);
    // Whether a label edit of the node may start (its folder is a "User" folder); marks the label edit.
    bool beforeLabelEdit(QStandardItem* node);
    // The sinks of the photo list's events: count up or down.
    void objPhotoList_AppendPhoto(const QString& photoKey, const QString& folderKey);
    void objPhotoList_RemovePhoto(const QString& photoKey, const QString& folderKey);

signals:
    // Another folder became current (its node's key and its folder); an empty key and nullptr after a delete.
    void changeCurrentNode(const QString& nodeKey, FolderList* folder);
    // Declared for the panes' common interface; never raised.
    void changeCurrentPhoto(const PhotoPtr& photo);
    // One of the tree's commands became possible or impossible.
    void changeCommandEnabled(const QString& key, bool newEnabled);
    // The master browser is asked for.
    void ShowFolderEditTree();
    // Before and after the folder mail.
    void SetSubject();
    void ListPhotoFolderRefreshView();
    // The status bar's text after a click on a node: its index, ":" and its text.
    void changeStatusBar(const QString& text);
    // A search step found a photo and an attribute (the main window's SearchActivePhotoProperty).
    void searchPhotoFound(const PhotoPtr& photo, const PropertyPtr& property);
    // The customer edition opens the title of a photo a drop placed (the main window's ActivePhotoProperty).
    void activePhotoProperty(const QString& photoKey, const QString& attributeKey);

private:
    friend class FolderTreeView;
    void buildControls();
    void buildContextMenu();
    void SetCommandEnabled(const QString& key, bool enabled);
    void sendStates(const QList<std::pair<QString, bool>>& states);
    // Sends every state again after the commands that are connected changed.
    void resendStates();
    // An item or button: the state last asked for, and only when its command is carried out.
    void applyEnabled(QAction* action);
    void applyImportMenuEnabled();
    bool focusInPane() const;
    void selectNode(QStandardItem* node);
    void startLabelEdit(QStandardItem* node);
    void raiseCurrentNode(QStandardItem* node, FolderList* folder);
    void expandWithHourglass(QStandardItem* node);
    void onCurrentChanged(const QModelIndex& current);
    void searchStep(bool next);
    void popupPrintOrCheck(bool check);
    void popupExportXML();
    void folderOrder();
    void expandAll();
    AlbumStore* rowStore() const;
    TreeLevelSettings levelSettings() const;
    void dropNodesOfRemovedFolders(QStandardItem* node);
    FolderTreeWork work() const;
    FolderTreeDropContext dropContext();
    // The selected node when an import into it may start: nullptr while a photo operation runs, and after the
    // message when its folder takes no imported photos (a management box).
    QStandardItem* importTarget();
    // Runs an import with the hourglass, the photo-busy flag and the progress window, whatever way it ends; the
    // ways out of the window name it `workName` (its command), and a stop they agreed to is said at its end.
    void runImport(const QString& operation, int maximum, const std::function<void(ProgressState&)>& import,
                   const QString& workName);

    Border* ocxBorder = nullptr;
    Border* ocxPanelHeader = nullptr;
    ImageLabel* ocxImageLabel = nullptr;
    QToolBar* ocxToolbar = nullptr;
    Border* ocxTreeViewBorder = nullptr;
    FolderTreeView* ocxTreeView = nullptr;
    QWidget* ocxMasterBorder = nullptr;
    FlatComboBox* ocxMasterCombo = nullptr;
    QMenu* mnuEdit = nullptr;
    QHash<QString, QAction*> m_menuItems;
    QList<QAction*> m_buttons;

    FolderTreeModel* m_model = nullptr;
    FolderList* m_root = nullptr;
    QPointer<PhotoList> m_photoList;
    PhotoListManager* m_photoListManager = nullptr;
    QList<QMetaObject::Connection> m_photoConnections;
    std::shared_ptr<PhotoList> m_searchResult;
    QStandardItem* m_currentTreeNode = nullptr;

    bool m_getFileCount = true;
    bool m_generalAlbum = false;
    bool m_labelEditing = false;
    bool m_dropBusy = false;
    FolderTreeDragStart m_dragStart;
    std::function<FolderList*(const QString&)> m_masterSource;
    std::function<FolderList*(const QString&)> m_csvSource;
    QString m_currentFolderPath;
    bool m_enabled = false;
    bool m_hasFocus = false;
    bool m_isUserFolder = false;
    bool m_hasPhotos = false;
    bool m_skipRecount = false;
    bool m_selecting = false;
    bool m_renaming = false;
    QString m_pendingPopupCommand;
    QString m_actionMode;
    QString m_subject;
    QString m_masterFolder;
    QString m_masterName;

    QStringList m_xmpImportFiles;

    QHash<QString, std::function<void()>> m_handlers;
    std::function<void()> m_beforeCommand;
    FolderTreeServices m_services;
    bool m_masterBrowserAvailable = false;
    QHash<QString, bool> m_requested; // the state last asked for of every key sent
    std::function<TreeLevelSettings()> m_levelSettings;
};

/*
 * The sorting-box pane: a folder tree over the album's FolderList, with a toolbar, an edit menu
 * and a hidden master selector. It turns clicks, keys, drags and commands into folder edits and
 * into signals for the other panes. Every command goes through ExecuteCommand, whose gate
 * isCommandAvailable also decides, with the state last requested per action, whether each button
 * and menu item is enabled. SetCommandEnabled records each request in m_requested, and
 * resendStates replays them when a service, a handler or the intake changes. m_selecting marks
 * selections the code makes itself, so onCurrentChanged does not take them for clicks. Long work
 * sets Glob().PhotoBusy and runs under a progress window and a RunningWork.
 */
#include "mainwindow/SortPhotoFolderCtl.h"

#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/Addition.h"
#include "common/CommandTrace.h"
#include "common/DiagnosticLog.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "common/Twips.h"
#include "exchange/mdl_Eq.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeRules.h"
#include "mainwindow/FolderTreeView.h"
#include "mainwindow/MasterFiles.h"
#include "mainwindow/TreePaste.h"
#include "photolist/ArrivalLoops.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListManager.h"
#include "ui/FormHelpers.h"
#include "ui/PanelWidgets.h"
#include "ui/frm_Progress.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QStandardItem>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

namespace {

// The master selector's first entry, put back each time the list is rebuilt.
const QString kSortNoMaster = QStringLiteral("(マスタなし)");
// The command table that CommandTrace::reached checks before any command runs.
const QString kSortTable = QStringLiteral("SortPhotoFolder");

// Stored on each QAction: kSortRequested holds the state last requested and kRuns the command key,
// so applyEnabled can combine the two for that action.
const char* const kSortRequested = "pictorumRequested"; // the enabled state last asked for
const char* const kRuns = "pictorumRuns";           // the command key an item or button runs

struct ButtonSpec {
    const char* key;
    const char* tooltip;
    QStyle::StandardPixmap picture;
};

// Each button's object name is its command key; toolButton and SetCommandEnabled find buttons by
// that name.
const ButtonSpec kButtons[] = {
    {"MasterFolder", "既存マスタフォルダ画面を表示します", QStyle::SP_DriveNetIcon},
    {"EditFolderNew", "新しいフォルダを作成します", QStyle::SP_FileDialogNewFolder},
    {"EditDelete", "フォルダを削除します", QStyle::SP_TrashIcon},
    {"EditRename", "フォルダ名を変更します", QStyle::SP_FileDialogDetailedView},
    {"EditFolderOrder", "フォルダの並び順を変更します", QStyle::SP_ArrowDown},
    {"EditFolderSearch", "写真を検索します", QStyle::SP_FileDialogContentsView},
    {"ReadEX", "内訳表読込(土木ﾏｽﾀｰ)", QStyle::SP_DialogOpenButton},
};

} // namespace

// The model must exist before buildControls sets it on the tree view; the menu is built after the
// buttons.
SortPhotoFolderCtl::SortPhotoFolderCtl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ocxSortPhotoFolder"));
    m_model = new FolderTreeModel(this);
    buildControls();
    buildContextMenu();
}

SortPhotoFolderCtl::~SortPhotoFolderCtl()
{
    // The tree goes first, while the pane is whole: its last focus and selection changes reach nobody.
    ocxTreeView->detachPane();
    // Disconnecting the selection model and the view stops currentChanged and clicked from
    // reaching a pane that is being destroyed.
    ocxTreeView->selectionModel()->disconnect(this);
    ocxTreeView->disconnect(this);
    // Deleting ocxBorder here removes every control below it before the pane's own members are
    // destroyed, rather than later in the QWidget destructor.
    delete ocxBorder;
    // The photo-list connections are dropped too, so a PhotoList that outlives the pane no longer
    // calls into it.
    for (const auto& c : std::as_const(m_photoConnections))
        disconnect(c);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls

void SortPhotoFolderCtl::buildControls()
{
    ocxBorder = new Border(this);
    ocxBorder->setObjectName(QStringLiteral("ocxBorder"));

    ocxPanelHeader = new Border(ocxBorder);
    ocxPanelHeader->setObjectName(QStringLiteral("ocxPanelHeader"));
    ocxImageLabel = new ImageLabel(ocxPanelHeader);
    ocxImageLabel->setObjectName(QStringLiteral("ocxImageLabel"));
    ocxImageLabel->setCaption(QStringLiteral("仕分け箱"));
    ocxToolbar = new QToolBar(ocxPanelHeader);
    ocxToolbar->setObjectName(QStringLiteral("ocxToolbar"));
    ocxToolbar->setIconSize(QSize(16, 16));
    for (const ButtonSpec& spec : kButtons) {
        const QString key = QLatin1String(spec.key);
        // Buttons show an icon and a tooltip only, with no text.
        QAction* button = ocxToolbar->addAction(style()->standardIcon(spec.picture), QString());
        button->setObjectName(key);
        button->setToolTip(QString::fromUtf8(spec.tooltip));
        // Every button starts with an enabled request. applyEnabled then leaves it disabled until
        // isCommandAvailable agrees for its key.
        button->setProperty(kSortRequested, true);
        button->setProperty(kRuns, key);
        // The key is captured by value, so each button runs its own command through ExecuteCommand
        // and its checks.
        connect(button, &QAction::triggered, this, [this, key] { ExecuteCommand(key); });
        m_buttons << button;
        applyEnabled(button);
    }
    auto* header = new QHBoxLayout(ocxPanelHeader);
    header->setContentsMargins(3, 1, 3, 1);
    header->addWidget(ocxImageLabel);
    header->addStretch();
    header->addWidget(ocxToolbar);

    // The master selector is filled and kept but never shown.
    ocxMasterBorder = new QWidget(ocxBorder);
    ocxMasterBorder->setObjectName(QStringLiteral("ocxMasterBorder"));
    auto* masterLabel = new QLabel(QStringLiteral("マスタ"), ocxMasterBorder);
    ocxMasterCombo = new FlatComboBox(ocxMasterBorder);
    ocxMasterCombo->setObjectName(QStringLiteral("ocxMasterCombo"));
    ocxMasterCombo->list()->setFocusPolicy(Qt::NoFocus);
    auto* master = new QHBoxLayout(ocxMasterBorder);
    master->addWidget(masterLabel);
    master->addWidget(ocxMasterCombo, 1);
    ocxMasterBorder->hide();

    ocxTreeViewBorder = new Border(ocxBorder);
    ocxTreeViewBorder->setObjectName(QStringLiteral("ocxTreeViewBorder"));
    ocxTreeView = new FolderTreeView(this, ocxTreeViewBorder);
    ocxTreeView->setObjectName(QStringLiteral("ocxTreeView"));
    ocxTreeView->setHeaderHidden(true);
    ocxTreeView->header()->setStretchLastSection(true);
    ocxTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts with a click on the already selected node or with the edit key, besides
    // startLabelEdit.
    ocxTreeView->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    ocxTreeView->setUniformRowHeights(true);
    ocxTreeView->setModel(m_model);
    // The delegate hands the committed text to RenameFolder with the edited index's item; an index
    // with no item is ignored.
    ocxTreeView->setItemDelegate(new FolderTreeDelegate(
        [this](const QModelIndex& index, const QString& text) {
            if (QStandardItem* node = m_model->itemFromIndex(index))
                RenameFolder(node, text);
        },
        ocxTreeView));
    auto* treeLayout = new QVBoxLayout(ocxTreeViewBorder);
    treeLayout->setContentsMargins(1, 1, 1, 1);
    treeLayout->addWidget(ocxTreeView);

    // Expanding a node lets the model fill in its children under an hourglass.
    connect(ocxTreeView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (QStandardItem* node = m_model->itemFromIndex(index))
            expandWithHourglass(node);
    });
    connect(ocxTreeView, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (QStandardItem* node = m_model->itemFromIndex(index))
            nodeClick(node);
    });
    // Keyboard moves arrive as currentChanged; onCurrentChanged decides whether they count as
    // clicks.
    connect(ocxTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });

    auto* inner = new QVBoxLayout(ocxBorder);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);
    inner->addWidget(ocxPanelHeader);
    inner->addWidget(ocxMasterBorder);
    inner->addWidget(ocxTreeViewBorder, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ocxBorder);
    // Focus given to the pane passes on to the tree.
    setFocusProxy(ocxTreeView);

    // Until setMasterFolder lists a folder, the selector holds only (マスタなし).
    ocxMasterCombo->Clear();
    ocxMasterCombo->AddItem(kSortNoMaster);
}

void SortPhotoFolderCtl::buildContextMenu()
{
    mnuEdit = new QMenu(QStringLiteral("編集(&E)"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // Each item runs one command key (the print item marks it for after the menu); its state is the one last
    // asked for, and only while the tree carries that command out.
    auto add = [this](QMenu* menu, const char* name, const char* caption, bool enabled, const char* runs,
                      std::function<void()> action = {}) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        const QString key = QLatin1String(runs);
        a->setObjectName(QLatin1String(name));
        a->setProperty(kSortRequested, enabled);
        a->setProperty(kRuns, key);
        // Without an action of its own, an item runs its key through ExecuteCommand. The print
        // item's action only records OpenPreview, which runPendingPopupCommand runs once the menu
        // has closed.
        if (!action)
            action = [this, key] { ExecuteCommand(key); };
        connect(a, &QAction::triggered, this, std::move(action));
        m_menuItems.insert(QLatin1String(name), a);
        applyEnabled(a);
        return a;
    };

    // The sub-menu's action is stored by name like the items, but its enabled state comes from
    // applyImportMenuEnabled, not from applyEnabled.
    QMenu* inport = mnuEdit->addMenu(QStringLiteral("写真の取込み(&I)"));
    inport->setObjectName(QStringLiteral("mnuEditPhotoInport"));
    inport->menuAction()->setProperty(kSortRequested, true);
    m_menuItems.insert(QStringLiteral("mnuEditPhotoInport"), inport->menuAction());
    add(inport, "mnuEditPhotoInportFile", "ファイルから(&F)...", false, "EditPhotoInportFile");
    add(inport, "mnuEditFolderInportFile", "選択フォルダごと取込み(&A)...", false, "EditFolderInportFile");
    add(inport, "mnuJpegXMP_InportFile", "小黒板情報連携機能 取込み", false, "JpegXMP_Inport");
    add(mnuEdit, "mnuEditPhotoPaste", "写真の貼り付け", true, "EditPhotoPaste");
    mnuEdit->addSeparator();
    add(mnuEdit, "mnuExPand", "全て展開", true, "ExPand");
    mnuEdit->addSeparator();
    add(mnuEdit, "mnuEditFolderSearch", "検索(&F)...", true, "EditFolderSearch");
    add(mnuEdit, "mnuEditFolderNew", "フォルダの作成(&F)", false, "EditFolderNew");
    add(mnuEdit, "mnuEditFolderCopy", "コピー", false, "EditFolderCopy");
    add(mnuEdit, "mnuEditFolderPaste", "貼り付け", false, "EditFolderPaste");
    add(mnuEdit, "mnuEditDelete", "削除(&D)", false, "EditDelete");
    add(mnuEdit, "mnuEditRename", "名前の変更(&R)", false, "EditRename");
    mnuEdit->addSeparator();
    add(mnuEdit, "mnuCheck", "チェック(&C)", true, "Check");
    add(mnuEdit, "mnuPopupPrint", "印刷(&P)", true, "PopupPrint",
        [this] { m_pendingPopupCommand = QStringLiteral("OpenPreview"); });
    add(mnuEdit, "mnuPopupExportXml", "電子納品出力(&O)", true, "PopupExportXML");
    applyImportMenuEnabled();
}

void SortPhotoFolderCtl::applyEnabled(QAction* action)
{
    // Both conditions must hold. For example, EditFolderSearch requested as enabled stays disabled
    // while no searchPhotos service is set.
    action->setEnabled(action->property(kSortRequested).toBool() && isCommandAvailable(action->property(kRuns).toString()));
}

void SortPhotoFolderCtl::applyImportMenuEnabled()
{
    // The import sub-menu opens only when one of its entries can be chosen.
    QAction* menu = m_menuItems.value(QStringLiteral("mnuEditPhotoInport"));
    bool entry = false;
    // Hidden entries and separators do not count; one visible, enabled entry is enough.
    for (const QAction* a : menu->menu()->actions())
        entry = entry || (a->isVisible() && !a->isSeparator() && a->isEnabled());
    menu->setEnabled(menu->property(kSortRequested).toBool() && entry);
}

QAction* SortPhotoFolderCtl::menuItem(const QString& name) const
{
    return m_menuItems.value(name);
}

QAction* SortPhotoFolderCtl::toolButton(const QString& key) const
{
    for (QAction* a : m_buttons) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

QFont SortPhotoFolderCtl::SPFC_TreeVFont() const
{
    return ocxTreeView->font();
}

void SortPhotoFolderCtl::setSPFC_TreeVFont(const QFont& font)
{
    ocxTreeView->setFont(font);
}

QStringList SortPhotoFolderCtl::masterNames() const
{
    QStringList names;
    // The entries in list order, beginning with (マスタなし).
    for (int i = 0; i < ocxMasterCombo->ListCount(); ++i)
        names << ocxMasterCombo->list()->itemText(i);
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// Album attachment

FolderList* SortPhotoFolderCtl::getFolderList(const QString& folderKey) const
{
    // A lookup by folder key from the root; null without a root or when SearchFolder finds
    // nothing.
    return m_root ? m_root->SearchFolder(folderKey).get() : nullptr;
}

void SortPhotoFolderCtl::setFolderList(FolderList* root)
{
    // The current node and current path are dropped because both belonged to the old tree.
    m_root = root;
    m_currentTreeNode = nullptr;
    // A new tree (or none): the folder that was current belongs to the tree that is gone.
    m_currentFolderPath.clear();
    // Selections caused by the rebuild are marked as the code's own, so they are not handled as
    // clicks.
    m_selecting = true;
    ocxTreeView->collapseAll();
    m_model->build(root);
    m_selecting = false;
    if (!root)
        return;
    // The master name and the selector text are reset, then taken from the root's top folders
    // whose type is "master" in any letter case. When there are several, the last one wins.
    setMasterName(QString());
    ocxMasterCombo->setText(kSortNoMaster);
    for (const FolderListPtr& folder : *root) {
        if (folder->FolderType().compare(QLatin1String("master"), Qt::CaseInsensitive) == 0) {
            setMasterName(folder->key());
            ocxMasterCombo->setText(folder->key());
        }
    }
}

void SortPhotoFolderCtl::setPhotoList(PhotoList* photos)
{
    // The old connections go first, so events from a previous photo list stop arriving.
    for (const auto& c : std::as_const(m_photoConnections))
        disconnect(c);
    m_photoConnections.clear();
    m_photoList = photos;
    if (photos) {
        m_photoConnections << connect(photos, &PhotoList::AppendPhoto, this, &SortPhotoFolderCtl::objPhotoList_AppendPhoto);
        m_photoConnections << connect(photos, &PhotoList::RemovePhoto, this, &SortPhotoFolderCtl::objPhotoList_RemovePhoto);
    }
    // A search result belongs to the old list, so it is dropped before the counts are rebuilt for
    // the new one.
    m_searchResult.reset();
    RefreshView();
}

void SortPhotoFolderCtl::setPhotoListManager(PhotoListManager* service)
{
    m_photoListManager = service;
    // The imports are there from now on (or no more).
    resendStates();
}

void SortPhotoFolderCtl::setPaneEnabled(bool enabled)
{
    // The pane-wide states are computed from the flags kept at the last SetCommandState. ReadEX is
    // requested separately because its availability depends on m_enabled too.
    m_enabled = enabled;
    ocxImageLabel->setEnabled(enabled);
    ocxMasterCombo->setEnabled(enabled);
    ocxTreeView->setEnabled(enabled);
    TreeCommandInputs in;
    in.enabled = enabled;
    in.focused = m_hasFocus;
    in.userFolder = m_isUserFolder;
    in.hasPhotos = m_hasPhotos;
    in.photoClipboard = !Glob().PhotoClipboard.isEmpty();
    sendStates(TreeEnabledStates(in));
    SetCommandEnabled(QStringLiteral("ReadEX"), enabled);
}

void SortPhotoFolderCtl::setMasterFolder(const QString& folder)
{
    // The selector is refilled from the new folder, and ReadEX is requested again because its
    // availability needs a master folder.
    m_masterFolder = folder;
    ExtractMasterName();
    SetCommandEnabled(QStringLiteral("ReadEX"), m_enabled);
}

void SortPhotoFolderCtl::ExtractMasterName()
{
    ocxMasterCombo->Clear();
    ocxMasterCombo->AddItem(kSortNoMaster);
    if (m_masterFolder.isEmpty())
        return;
    const QDir dir(m_masterFolder);
    // Every regular file in the folder becomes an entry, in no particular order, after (マスタなし).
    for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted))
        ocxMasterCombo->AddItem(name);
}

void SortPhotoFolderCtl::setMasterName(const QString& name)
{
    m_masterName = name;
}

// ---------------------------------------------------------------------------------------------------------------
// Counts

void SortPhotoFolderCtl::RefreshView()
{
    // While m_skipRecount is set (during a rename), the counts stay as they are and the tree is
    // only repainted.
    if (m_skipRecount) {
        ocxTreeView->viewport()->update();
        return;
    }
    // The counts are cleared first, so with no photo list the tree shows none.
    m_model->clearCounts();
    if (!m_photoList)
        return;
    // Photos are counted only while m_getFileCount is set. Each photo adds one to the node of its
    // folder, and a photo whose folder has no node is skipped.
    if (m_getFileCount) {
        Hourglass wait;
        for (const PhotoPtr& photo : m_photoList->items()) {
            if (QStandardItem* node = m_model->FindFolderNode(photo->FolderKey()))
                m_model->AddPhotoCount(node, 1);
        }
    }
    ocxTreeView->viewport()->update();
}

void SortPhotoFolderCtl::objPhotoList_AppendPhoto(const QString&, const QString& folderKey)
{
    // An appended photo is counted only while m_getFileCount is set, and only when its folder has
    // a node.
    if (!m_getFileCount)
        return;
    if (QStandardItem* node = m_model->node(folderKey))
        m_model->AddPhotoCount(node, 1);
}

void SortPhotoFolderCtl::objPhotoList_RemovePhoto(const QString&, const QString& folderKey)
{
    // A folder key without a node leaves the counts as they are.
    if (QStandardItem* node = m_model->node(folderKey))
        m_model->SubtractPhotoCount(node, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Command states

void SortPhotoFolderCtl::SetCommandEnabled(const QString& key, bool enabled)
{
    // The request is remembered per key, so resendStates can replay it when availability changes.
    m_requested.insert(key, enabled);
    // One key may drive several menu items; names with no item in this menu are skipped.
    for (const QString& name : TreeMenuItemsForKey(key)) {
        QAction* item = m_menuItems.value(name);
        if (!item)
            continue;
        // In a general album the export item is hidden instead of disabled, and its requested
        // state is not updated.
        if (key == QLatin1String("PopupExportXML") && m_generalAlbum) {
            item->setVisible(false);
        } else {
            item->setProperty(kSortRequested, enabled);
            applyEnabled(item);
        }
    }
    for (QAction* button : std::as_const(m_buttons)) {
        if (button->objectName() == key) {
            button->setProperty(kSortRequested, enabled);
            applyEnabled(button);
        }
    }
    applyImportMenuEnabled();
    // The import sub-menu is no command of its own: its state is the one asked for.
    const bool possible = key == QLatin1String("EditPhotoInport") ? enabled : enabled && isCommandAvailable(key);
    // The signal carries the effective state. For example, Check requested as enabled without a
    // checkFolder service is sent as false.
    emit changeCommandEnabled(key, possible);
}

void SortPhotoFolderCtl::resendStates()
{
    // Sub-menu actions are left to applyImportMenuEnabled below.
    for (QAction* a : std::as_const(m_menuItems)) {
        if (!a->menu())
            applyEnabled(a);
    }
    for (QAction* button : std::as_const(m_buttons))
        applyEnabled(button);
    applyImportMenuEnabled();
    // A copy is looped over because SetCommandEnabled writes into m_requested during the loop.
    const auto requested = m_requested;
    for (auto it = requested.constBegin(); it != requested.constEnd(); ++it)
        SetCommandEnabled(it.key(), it.value());
}

void SortPhotoFolderCtl::sendStates(const QList<std::pair<QString, bool>>& states)
{
    for (const auto& [key, enabled] : states)
        SetCommandEnabled(key, enabled);
}

bool SortPhotoFolderCtl::focusInPane() const
{
    const QWidget* focus = QApplication::focusWidget();
    // True when the focused widget is the pane itself or any widget inside it.
    return focus && (focus == this || isAncestorOf(focus));
}

void SortPhotoFolderCtl::SetCommandState(bool focused)
{
    // m_hasPhotos is reset on every call. m_isUserFolder keeps its last value when nothing is
    // selected or the node has no folder.
    m_hasPhotos = false;
    bool unsorted = false;
    if (QStandardItem* node = selectedNode()) {
        const QString path = FolderTreeModel::key(node);
        if (FolderList* folder = m_model->folderOf(node))
            m_isUserFolder = folder->FolderType() == FolderType::User;
        // hasPhotos holds when the photo list counts more than zero photos for the node's path.
        m_hasPhotos = m_photoList && m_photoList->count(path, true) > 0;
        // The unsorted box is recognised by its key, kUnsortedKey.
        unsorted = path == FolderTreeModel::kUnsortedKey;
    }
    m_hasFocus = focused;
    TreeCommandInputs in;
    in.enabled = m_enabled;
    in.focused = focused;
    in.userFolder = m_isUserFolder;
    in.hasPhotos = m_hasPhotos;
    in.unsortedBox = unsorted;
    in.focusInPane = focusInPane();
    in.currentNode = m_currentTreeNode != nullptr;
    in.photoClipboard = !Glob().PhotoClipboard.isEmpty();
    in.folderClipboard = !Glob().FolderClipboard.isEmpty();
    // TreeCommandStates turns the inputs into key and state pairs, and each pair goes through
    // SetCommandEnabled.
    sendStates(TreeCommandStates(in));
}

// ---------------------------------------------------------------------------------------------------------------
// Selection and clicks

QStandardItem* SortPhotoFolderCtl::selectedNode() const
{
    const QModelIndexList selected = ocxTreeView->selectionModel()->selectedIndexes();
    // In single selection the first selected index is the node; null when nothing is selected.
    return selected.isEmpty() ? nullptr : m_model->itemFromIndex(selected.first());
}

QString SortPhotoFolderCtl::CurrentFolder() const
{
    return FolderTreeModel::key(selectedNode());
}

void SortPhotoFolderCtl::selectNode(QStandardItem* node)
{
    // The flag brackets the change, so the currentChanged it causes is not taken for a click;
    // callers that want a click call nodeClick themselves.
    m_selecting = true;
    if (node) {
        const QModelIndex index = m_model->indexFromItem(node);
        ocxTreeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        ocxTreeView->scrollTo(index);
    } else {
        ocxTreeView->selectionModel()->clear();
    }
    m_selecting = false;
}

void SortPhotoFolderCtl::onCurrentChanged(const QModelIndex& current)
{
    // The keyboard moves the selection: handled as a click on the new node. A current node that is not selected
    // (the view's own choice when it gets the focus) is no click.
    if (m_selecting || !current.isValid() || !ocxTreeView->selectionModel()->isSelected(current))
        return;
    if (QStandardItem* node = m_model->itemFromIndex(current))
        nodeClick(node);
}

void SortPhotoFolderCtl::expandWithHourglass(QStandardItem* node)
{
    Hourglass wait;
    m_model->expandNode(node);
}

void SortPhotoFolderCtl::raiseCurrentNode(QStandardItem* node, FolderList* folder)
{
    // The folder reported is the current one from now on, so that a click on the folder shown before is reported
    // again.
    m_currentFolderPath = FolderTreeModel::key(node);
    emit changeCurrentNode(FolderTreeModel::key(node), folder);
}

void SortPhotoFolderCtl::nodeClick(QStandardItem* node)
{
    if (!node)
        return;
    // The status text is the node's model index and its caption; for example, index 3 and caption
    // A give "3:A".
    emit changeStatusBar(QString::number(m_model->nodeIndex(node)) + QLatin1Char(':') + node->text());
    // The node at index 1 whose caption contains 管理情報 only opens the index-data editor, when one
    // is set. Here it is not made current and not reported.
    if (m_model->nodeIndex(node) == 1 && node->text().contains(QStringLiteral("管理情報"))) {
        if (m_services.editIndexData)
            m_services.editIndexData();
        return;
    }
    const QString path = FolderTreeModel::key(node);
    // A click also expands the node.
    expandWithHourglass(node);
    // Only a node other than the last reported one is announced; a second click on the same folder
    // just sends the states again.
    if (path != m_currentFolderPath) {
        FolderList* folder = m_model->folderOf(node);
        if (folder)
            m_isUserFolder = folder->FolderType() == FolderType::User;
        // The node is current before the states are sent, so the photo paste is offered on it at once.
        m_currentTreeNode = node;
        SetCommandState(true);
        // A node without a folder still becomes current, but it is not announced.
        if (folder)
            emit changeCurrentNode(path, folder);
    } else {
        SetCommandState(true);
    }
    // The path is recorded even when nothing was announced, so the next click on it only resends
    // the states.
    m_currentFolderPath = path;
}

bool SortPhotoFolderCtl::treeMouseDown(Qt::MouseButton button, const QPoint& pos)
{
    // Returns true when the press was dealt with here.
    QStandardItem* node = m_model->itemFromIndex(ocxTreeView->indexAt(pos));
    bool handled = false;
    // A press on empty space clears the selection and the current node, sends the unfocused states
    // and forgets any drag start.
    if (!node) {
        selectNode(nullptr);
        m_currentTreeNode = nullptr;
        SetCommandState(false);
        m_dragStart.clear();
        handled = true;
    } else if (node->data(FolderTreeModel::ImageRole).toString() == QLatin1String("INDEX")) {
        // The management box opens its editor and hands the selection to the unsorted box; no drag starts there.
        m_dragStart.clear();
        selectNode(node);
        nodeClick(node);
        selectNode(m_model->node(FolderTreeModel::kUnsortedKey));
        node = nullptr;
        handled = true;
    } else {
        // The drag start is kept in twips from the press point, and treeMouseMove measures in the
        // same unit.
        m_dragStart.pressOnNode(node->text(), QPoint(twips::fromPixels(pos.x()), twips::fromPixels(pos.y())));
    }
    // The right button first selects the node under the cursor and treats it as clicked, unless
    // the management-box branch above cleared node. It then shows the menu modally.
    if (button == Qt::RightButton) {
        if (node) {
            selectNode(node);
            nodeClick(node);
        }
        // Cleared before the menu opens, so a mark left from an earlier menu cannot run.
        m_pendingPopupCommand.clear();
        mnuEdit->exec(ocxTreeView->viewport()->mapToGlobal(pos));
        // Runs after exec returns, so the print starts only once the menu has closed.
        runPendingPopupCommand();
        handled = true;
    }
    return handled;
}

void SortPhotoFolderCtl::changeCurrentFolder(const QString& key)
{
    // An unknown key changes nothing. A known one is selected and handled as a click, so it is
    // announced when it differs from the current path.
    QStandardItem* node = m_model->node(key);
    if (!node)
        return;
    selectNode(node);
    nodeClick(node);
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void SortPhotoFolderCtl::setCommandHandler(const QString& key, std::function<void()> handler)
{
    // An empty handler removes the key and makes its command unavailable again; the states are
    // replayed either way.
    if (handler)
        m_handlers.insert(key, std::move(handler));
    else
        m_handlers.remove(key);
    resendStates();
}

void SortPhotoFolderCtl::setServices(FolderTreeServices services)
{
    m_services = std::move(services);
    resendStates();
}

void SortPhotoFolderCtl::setMasterBrowserAvailable(bool available)
{
    m_masterBrowserAvailable = available;
    resendStates();
}

bool SortPhotoFolderCtl::isCommandAvailable(const QString& key) const
{
    // These commands are carried out by the pane itself and are available whatever services are
    // set.
    static const QStringList own = {QStringLiteral("EditFolderNew"),   QStringLiteral("EditDelete"),
                                    QStringLiteral("EditRename"),      QStringLiteral("ExPand"),
                                    QStringLiteral("StartFolderNew"),  QStringLiteral("EditPhotoPaste"),
                                    QStringLiteral("EditFolderCopy"),  QStringLiteral("EditFolderPaste")};
    if (own.contains(key))
        return true;
    if (key == QLatin1String("MasterFolder"))
        return m_masterBrowserAvailable;
    if (key == QLatin1String("EditFolderSearch"))
        return bool(m_services.searchPhotos);
    if (key == QLatin1String("PopupPrint"))
        return bool(m_services.printFolder);
    if (key == QLatin1String("Check"))
        return bool(m_services.checkFolder);
    if (key == QLatin1String("PopupExportXML"))
        return bool(m_services.exportFolder);
    if (key == QLatin1String("EditFolderOrder"))
        return bool(m_services.showFolderOrder);
    // The imports need the intake service and the album's lists; the drop window its opener.
    const bool intake = m_photoListManager && m_photoList && m_root;
    if (key == QLatin1String("EditPhotoInportFile") || key == QLatin1String("EditFolderInportFile")
        || key == QLatin1String("JpegXMP_InportFile"))
        return intake;
    if (key == QLatin1String("JpegXMP_Inport"))
        return intake && m_handlers.contains(key);
    // The estimation link needs its provider and the master folder of an open album.
    if (key == QLatin1String("ReadEX"))
        return m_enabled && !m_masterFolder.isEmpty() && IsEstimationLinkInstalled(EqProgram::First);
    // The folder mail sends the selected folder: without one there is nothing to send.
    if (key == QLatin1String("ToolPostwick"))
        return m_handlers.contains(key) && selectedNode() != nullptr;
    // Any other key is available only when a handler was set for it.
    return m_handlers.contains(key);
}

void SortPhotoFolderCtl::runPendingPopupCommand()
{
    // The mark is taken and cleared in one step, so it runs at most once.
    const QString pending = std::exchange(m_pendingPopupCommand, QString());
    if (pending == QLatin1String("OpenPreview"))
        ExecuteCommand(QStringLiteral("PopupPrint"));
}

void SortPhotoFolderCtl::doCommand(const QString& key)
{
    ExecuteCommand(key);
}

void SortPhotoFolderCtl::ExecuteCommand(const QString& key)
{
    // This and m_beforeCommand run before the checks, so they happen for every key, including one
    // that then turns out unavailable.
    UnloadFormByName(QStringLiteral("frm_XMP"));
    if (m_beforeCommand)
        m_beforeCommand();
    // Unavailable keys, and keys that CommandTrace::reached turns down for this table, end here.
    if (!isCommandAvailable(key) || !CommandTrace::reached(kSortTable, key))
        return;
    if (key == QLatin1String("MasterFolder"))
        emit ShowFolderEditTree();
    else if (key == QLatin1String("EditFolderNew"))
        CreateNewFolder();
    else if (key == QLatin1String("EditDelete"))
        DeleteFolder();
    else if (key == QLatin1String("EditRename"))
        startLabelEdit(selectedNode());
    else if (key == QLatin1String("EditFolderSearch")) {
        // The previous result is dropped first, so the search steps cannot use a stale result when
        // the service is missing.
        m_searchResult.reset();
        if (m_services.searchPhotos)
            m_searchResult = m_services.searchPhotos(CurrentFolder(), m_photoList);
    } else if (key == QLatin1String("PopupPrint"))
        popupPrintOrCheck(false);
    else if (key == QLatin1String("Check"))
        popupPrintOrCheck(true);
    else if (key == QLatin1String("PopupExportXML"))
        popupExportXML();
    else if (key == QLatin1String("EditFolderOrder"))
        folderOrder();
    else if (key == QLatin1String("StartFolderNew"))
        StartFolderNew();
    else if (key == QLatin1String("ExPand"))
        expandAll();
    else if (key == QLatin1String("EditPhotoPaste"))
        Command_PhotoPaste();
    else if (key == QLatin1String("EditFolderCopy"))
        CopyFolder();
    else if (key == QLatin1String("EditFolderPaste"))
        PasteFolder();
    else if (key == QLatin1String("EditPhotoInportFile"))
        Command_EditPhotoInportFile();
    else if (key == QLatin1String("EditFolderInportFile"))
        Command_EditFolderInportFile();
    else if (key == QLatin1String("JpegXMP_InportFile"))
        Command_JpegXMP_InportFile();
    else if (key == QLatin1String("ReadEX"))
        Command_ReadEX();
    else if (const auto handler = m_handlers.value(key))
        handler();
}

void SortPhotoFolderCtl::startLabelEdit(QStandardItem* node)
{
    if (!node)
        return;
    ocxTreeView->edit(m_model->indexFromItem(node));
}

bool SortPhotoFolderCtl::beforeLabelEdit(QStandardItem* node)
{
    // m_labelEditing stays set until RenameFolder ends the edit, and DragOffersData is given it
    // before any drag. Only user folders may be renamed.
    m_labelEditing = true;
    const FolderList* folder = m_model->folderOf(node);
    return folder && folder->FolderType() == FolderType::User;
}

AlbumStore* SortPhotoFolderCtl::rowStore() const
{
    return m_root ? m_root->store() : nullptr;
}

TreeLevelSettings SortPhotoFolderCtl::levelSettings() const
{
    // A levelSettings provider wins; without one the settings are made from m_actionMode alone.
    return m_levelSettings ? m_levelSettings() : TreeLevelSettings::Make(nullptr, false, m_actionMode);
}

void SortPhotoFolderCtl::CreateNewFolder()
{
    if (!m_root)
        return;
    // With a selected node, the new folder goes below it, and only when that node is a user
    // folder. With nothing selected, it goes at the top of the root.
    QStandardItem* selected = selectedNode();
    SetCommandState(selected != nullptr);
    FolderListPtr folder;
    QStandardItem* node = nullptr;
    if (selected) {
        FolderList* parent = m_model->folderOf(selected);
        if (!parent || parent->FolderType() != FolderType::User)
            return;
        const QString parentPath = parent->FullPath();
        // DefaultFolderName is given a test for names already taken beside the new folder, on the
        // path joined with a backslash. For example, parent A\B and candidate C test A\B\C.
        const QString name = DefaultFolderName(
            [&](const QString& c) { return m_root->SearchFolder(parentPath + QLatin1Char('\\') + c) != nullptr; });
        folder = AddFolder(*m_root, name, FolderType::User, parent);
        if (!folder)
            return;
        node = m_model->appendFolderNode(selected, *folder);
    } else {
        const QString name = DefaultFolderName([&](const QString& c) { return m_root->SearchFolder(c) != nullptr; });
        folder = AddFolder(*m_root, name);
        if (!folder)
            return;
        node = m_model->appendFolderNode(nullptr, *folder);
    }
    // The new node is selected, opened for renaming and announced as current at once.
    selectNode(node);
    startLabelEdit(node);
    m_currentTreeNode = node;
    raiseCurrentNode(node, folder.get());
}

void SortPhotoFolderCtl::StartFolderNew()
{
    if (!m_root)
        return;
    // The states are sent for each start name before its existence is checked.
    for (const QString& name : std::as_const(Glob().StartFolderNames)) {
        SetCommandState(selectedNode() != nullptr);
        // A name given twice would give two nodes the same key: the folder is made once.
        if (m_root->SearchFolder(name))
            continue;
        const FolderListPtr folder = AddFolder(*m_root, name);
        if (!folder)
            continue;
        QStandardItem* node = m_model->appendFolderNode(nullptr, *folder);
        selectNode(node);
        m_currentTreeNode = node;
        raiseCurrentNode(node, folder.get());
        ocxTreeView->setFocus();
    }
    // Afterwards the unsorted box is selected and made current. Without one, selectNode(nullptr)
    // clears the selection.
    QStandardItem* unsorted = m_model->node(FolderTreeModel::kUnsortedKey);
    selectNode(unsorted);
    if (unsorted) {
        m_currentTreeNode = unsorted;
        raiseCurrentNode(unsorted, m_model->folderOf(unsorted));
    }
}

void SortPhotoFolderCtl::DeleteFolder()
{
    // Nothing happens while another photo operation runs.
    if (Glob().PhotoBusy)
        return;
    QStandardItem* node = selectedNode();
    SetCommandState(node != nullptr);
    if (!node || !m_root)
        return;
    FolderList* folder = m_model->folderOf(node);
    if (!folder || folder->FolderType() != FolderType::User)
        return;
    const QString path = FolderTreeModel::key(node);
    // hasPhotos chooses the wording of the question and whether the photos must be moved out
    // first.
    const bool hasPhotos = m_photoList && m_photoList->count(path, true) > 0;
    // No is the default button, so Enter does not delete.
    if (MsgBox(DeleteFolderQuestion(node->text(), hasPhotos), MB::Question | MB::YesNo | MB::DefaultButton2,
               DeleteFolderTitle())
        != MsgResult::Yes) {
        // On No, the selector text goes back to the master name.
        ocxMasterCombo->setText(m_masterName);
        return;
    }
    // The photos are moved into the unsorted box before the folder is removed, with PhotoBusy held
    // while they move.
    if (hasPhotos) {
        Glob().PhotoBusy = true;
        PhotoMoveOutcome outcome;
        {
            frm_Progress progress(this);
            progress.begin(QString(), 100);
            // One operation for the ways out of the window, named by its command; stopped by one, it says so.
            RunningWork work(kFolderDeleteWorkName);
            work.follow(&progress.state());
            outcome = MoveFolderPhotosToUnsorted(*m_photoList, path, rowStore(), progress.state());
            progress.close();
            // The stop message appears only when the user agreed to stop and the move really
            // stopped.
            if (work.stopAgreed() && outcome == PhotoMoveOutcome::Stopped)
                MsgBox(WorkStoppedText(kFolderDeleteWorkName, kFolderNotDeletedText), MB::OKOnly | MB::Exclamation);
        }
        Glob().PhotoBusy = false;
        // PhotoBusy is already cleared when this message shows.
        if (outcome == PhotoMoveOutcome::Failed)
            MsgBox(QStringLiteral("写真を未整理箱へ移動できませんでした。フォルダは削除されません。"), MB::Exclamation,
                   DeleteFolderTitle());
        // Stopped or failed: the folder stays with the photos that were not moved.
        if (outcome != PhotoMoveOutcome::Completed)
            return;
    }
    m_selecting = true;
    // The current node is forgotten when it is the deleted node or lies below it. For example,
    // deleting A forgets a current A\B, but not AB.
    if (m_currentTreeNode && (m_currentTreeNode == node || FolderTreeModel::key(m_currentTreeNode).startsWith(path + QLatin1Char('\\'))))
        m_currentTreeNode = nullptr;
    if (!m_root->searchRemove(path)) {
        // A row that could not be deleted (the store said why) keeps its folder, in the tree as in the album; the
        // folders below it whose rows went are gone.
        dropNodesOfRemovedFolders(node);
        m_selecting = false;
        RefreshView();
        return;
    }
    // The node is removed only after its folder has left the album.
    m_model->removeNode(node);
    m_selecting = false;
    ocxTreeView->viewport()->update();
    // The panes are told that no folder is current.
    raiseCurrentNode(nullptr, nullptr);
}

void SortPhotoFolderCtl::dropNodesOfRemovedFolders(QStandardItem* node)
{
    // Children first, from the last: a node is dropped only when its folder has left the tree.
    for (int r = node->rowCount() - 1; r >= 0; --r) {
        QStandardItem* child = node->child(r);
        if (FolderTreeModel::key(child).isEmpty())
            continue; // a placeholder of a node not expanded yet
        dropNodesOfRemovedFolders(child);
        if (!m_model->folderOf(child))
            m_model->removeNode(child);
    }
}

bool SortPhotoFolderCtl::RenameFolder(QStandardItem* node, const QString& newText)
{
    // A message box of the rename lets the editor lose its focus, which commits the same text again.
    if (m_renaming)
        return false;
    m_renaming = true;
    // The guard clears m_renaming on every way out.
    const auto done = qScopeGuard([this] { m_renaming = false; });
    FolderList* folder = m_model->folderOf(node);
    if (!folder || !m_root) {
        m_labelEditing = false;
        return false;
    }
    WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]開始"));
    const QString parentPath = node->parent() ? FolderTreeModel::key(node->parent()) : QString();
    // CheckFolderRename compares the old and new text. It is given a test of whether the new name
    // already exists under the same parent.
    const RenameCheck check = CheckFolderRename(node->text(), newText, [&] {
        return m_root->SearchFolder(RenamedPath(parentPath, newText)) != nullptr;
    });
    if (check == RenameCheck::Unchanged) {
        m_labelEditing = false;
        return false;
    }
    if (check != RenameCheck::Ok) {
        MsgBox(RenameCheckMessage(check), MB::Critical, RenameErrorTitle());
        // Only Exists and Empty end the editing state; the other refusals keep m_labelEditing set
        // while the edit reopens.
        if (check == RenameCheck::Exists || check == RenameCheck::Empty)
            m_labelEditing = false;
        // The edit opens again on the same node.
        QTimer::singleShot(0, this, [this, node] {
            if (m_model->nodes().contains(node))
                startLabelEdit(node);
        });
        return false;
    }

    RenameContext context;
    context.root = m_root;
    context.photos = m_photoList;
    context.model = m_model;
    context.levels = levelSettings();
    // m_currentFolderPath is passed by address, so RenameFolderTo can read or change the current
    // folder's path.
    context.currentFolder = &m_currentFolderPath;
    const RenameOutcome outcome = RenameFolderTo(*folder, newText, context);
    if (!outcome.error.isEmpty())
        MsgBox(outcome.error, MB::Critical, RenameErrorTitle());
    if (outcome.photoRowFailures > 0)
        MsgBox(PhotoRowFailureText(outcome.photoRowFailures), MB::Exclamation, RenameErrorTitle());
    if (outcome.renamed) {
        WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]RefreshView"));
        // After a rename the counts are not recomputed, only repainted, and the photo list is
        // asked to refresh.
        m_skipRecount = true;
        RefreshView();
        m_skipRecount = false;
        emit ListPhotoFolderRefreshView();
    }
    m_labelEditing = false;
    WriteDiagnosticLog(QStringLiteral(",[フォルダ名変更]終了"));
    return outcome.renamed;
}

void SortPhotoFolderCtl::popupPrintOrCheck(bool check)
{
    QStandardItem* node = selectedNode();
    // Nothing runs when the selected node has no folder.
    FolderList* folder = m_model->folderOf(node);
    if (!folder)
        return;
    const auto& service = check ? m_services.checkFolder : m_services.printFolder;
    if (service)
        service(*folder, FolderTreeModel::key(node));
}

void SortPhotoFolderCtl::popupExportXML()
{
    const QString path = CurrentFolder();
    // The path is taken before the checks, but it is used only when there is a photo list and an
    // export service.
    if (!m_photoList || !m_services.exportFolder)
        return;
    // The scope of the export travels as the photos' selection.
    m_photoList->CheckSelectPhoto(path);
    m_services.exportFolder(path);
}

void SortPhotoFolderCtl::folderOrder()
{
    if (!m_services.showFolderOrder)
        return;
    // The current folder is remembered by key and clicked again after the order window. If the key
    // no longer exists, the selection stays as it is.
    const QString remembered = CurrentFolder();
    m_services.showFolderOrder();
    changeCurrentFolder(remembered);
}

void SortPhotoFolderCtl::expandAll()
{
    QStandardItem* node = selectedNode();
    // Expands only below the selected node; without a selection nothing happens.
    if (!node)
        return;
    Hourglass wait;
    // The nodes below master roots are made first, level by level.
    m_model->expandAllBelow(node);
    ocxTreeView->expandRecursively(m_model->indexFromItem(node));
}

void SortPhotoFolderCtl::SearchPhotoNext()
{
    searchStep(true);
}

void SortPhotoFolderCtl::SearchPhotoPrevious()
{
    searchStep(false);
}

void SortPhotoFolderCtl::searchStep(bool next)
{
    // Steps only after a search has made a result and when a step service is set. A step that
    // yields no photo or no property emits nothing.
    if (!m_searchResult || !m_services.searchStep)
        return;
    const auto [photo, property] = m_services.searchStep(*m_searchResult, next);
    if (photo && property)
        emit searchPhotoFound(photo, property);
}

// ---------------------------------------------------------------------------------------------------------------
// Drag and drop

bool SortPhotoFolderCtl::PhotoBusy() const
{
    return Glob().PhotoBusy;
}

void SortPhotoFolderCtl::setPhotoBusy(bool busy)
{
    Glob().PhotoBusy = busy;
}

void SortPhotoFolderCtl::setDropSourceTrees(std::function<FolderList*(const QString&)> masterFolder,
                                            std::function<FolderList*(const QString&)> csvFolder)
{
    m_masterSource = std::move(masterFolder);
    m_csvSource = std::move(csvFolder);
}

bool SortPhotoFolderCtl::treeMouseMove(Qt::MouseButtons buttons, const QPoint& pos)
{
    // The move is measured in twips like the press, and m_dropBusy is handed to the drag-start
    // check.
    return m_dragStart.move(buttons, QPoint(twips::fromPixels(pos.x()), twips::fromPixels(pos.y())), m_dropBusy);
}

void SortPhotoFolderCtl::startTreeDrag()
{
    // DragOffersData decides from m_labelEditing whether a drag may start at all.
    if (!DragOffersData(m_labelEditing))
        return;
    QStandardItem* node = selectedNode();
    // A node with an empty key, such as a placeholder, cannot be dragged.
    if (!node || FolderTreeModel::key(node).isEmpty())
        return;
    auto* drag = new QDrag(ocxTreeView);
    drag->setMimeData(DragData::Make({DragEntry::albumFolder(FolderTreeModel::key(node))}));
    // The drag offers copy and move, with copy as the default.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

FolderTreeWork SortPhotoFolderCtl::work() const
{
    FolderTreeWork w;
    w.root = m_root;
    w.photos = m_photoList;
    w.model = m_model;
    w.intake = m_photoListManager;
    w.levels = levelSettings();
    w.editionCode = m_actionMode;
    return w;
}

FolderTreeDropContext SortPhotoFolderCtl::dropContext()
{
    FolderTreeDropContext c;
    // The shared work fields are copied in through the base class, then the drop-only fields are
    // set.
    static_cast<FolderTreeWork&>(c) = work();
    c.generalAlbum = m_generalAlbum;
    // The drop gets pointers to both busy flags, so it reads and sets the live values.
    c.photoBusy = &Glob().PhotoBusy;
    c.dropBusy = &m_dropBusy;
    c.masterFolder = m_masterSource;
    c.csvFolder = m_csvSource;
    c.clickNode = [this](QStandardItem* node) {
        selectNode(node);
        nodeClick(node);
    };
    c.expandNode = [this](QStandardItem* node) { ocxTreeView->expand(m_model->indexFromItem(node)); };
    // A drop can open the photo's title attribute through activePhotoProperty.
    c.editTitle = [this](const QString& photoKey) { emit activePhotoProperty(photoKey, kPhotoTitleKey); };
    return c;
}

DropEffect SortPhotoFolderCtl::DragOverEffect(const QList<DragEntry>& entries, const QStandardItem* node) const
{
    // The hover test fills in only the photos and the model; the rest of the context keeps its
    // defaults.
    FolderTreeDropContext c;
    c.photos = m_photoList;
    c.model = m_model;
    return FolderTreeDrop(c).DragOverEffect(entries, node);
}

DropEffect SortPhotoFolderCtl::DropEntries(const QList<DragEntry>& entries, QStandardItem* target)
{
    // Nothing is dropped while the pane is disabled.
    if (entries.isEmpty() || !m_enabled)
        return DropEffect::None;
    FolderTreeDrop drop(dropContext());
    // A single entry drops without a progress window, on a local ProgressState. More entries show
    // one with a step per entry; for example, 5 entries give a maximum of 5.
    if (entries.size() <= 1) {
        ProgressState quiet;
        return drop.Drop(entries, target, quiet);
    }
    frm_Progress progress(this);
    progress.begin(QStringLiteral("写真を登録中です"), int(entries.size()));
    const DropEffect effect = drop.Drop(entries, target, progress.state());
    progress.close();
    return effect;
}

DropEffect SortPhotoFolderCtl::DragOverAt(const QMimeData* data, const QPoint& pos) const
{
    return DragOverEffect(DragData::Read(data), m_model->itemFromIndex(ocxTreeView->indexAt(pos)));
}

DropEffect SortPhotoFolderCtl::DropAt(const QMimeData* data, const QPoint& pos)
{
    return DropEntries(DragData::Read(data), m_model->itemFromIndex(ocxTreeView->indexAt(pos)));
}

// ---------------------------------------------------------------------------------------------------------------
// Photo paste and folder copy

void SortPhotoFolderCtl::Command_PhotoPaste()
{
    // The keys are copied from the clipboard.
    const QStringList keys = Glob().PhotoClipboard;
    // The paste needs a current node (a selection alone is not enough), keys on the clipboard, a
    // photo list and no other photo work running.
    if (!m_currentTreeNode || keys.isEmpty() || !m_photoList || Glob().PhotoBusy)
        return;
    Glob().PhotoBusy = true;
    // PhotoBusy goes back to false on every way out.
    const auto done = qScopeGuard([] { Glob().PhotoBusy = false; });
    // A single key pastes without a progress window or a stop message.
    if (keys.size() <= 1) {
        ProgressState quiet;
        PastePhotos(work(), keys, m_currentTreeNode, quiet);
        return;
    }
    frm_Progress progress(this);
    progress.begin(QStringLiteral("写真を貼り付け中です"), int(keys.size()));
    // The whole paste is one operation for the ways out of the window, named by its command; stopped by one, it says
    // what it pasted once its progress window has gone.
    RunningWork running(kPhotoPasteWorkName);
    running.follow(&progress.state());
    const int made = PastePhotos(work(), keys, m_currentTreeNode, progress.state());
    progress.close();
    // The message tells how many of the keys were pasted, for example 3 of 10.
    if (running.stopAgreed())
        MsgBox(WorkStoppedText(kPhotoPasteWorkName, PhotoPasteKeptText(made, int(keys.size()))),
               MB::OKOnly | MB::Exclamation);
}

void SortPhotoFolderCtl::CopyFolder()
{
    QStringList& clipboard = Glob().FolderClipboard;
    // The clipboard is emptied first, so a copy that does not qualify leaves it empty.
    clipboard.clear();
    // The copy goes ahead only while its menu item is enabled.
    if (QAction* item = m_menuItems.value(QStringLiteral("mnuEditFolderCopy")); !item || !item->isEnabled())
        return;
    QStandardItem* node = selectedNode();
    SetCommandState(node != nullptr);
    const FolderList* folder = m_model->folderOf(node);
    // A node is put on the clipboard only when it is a user folder and the pane had focus at its
    // last state update.
    if (m_hasFocus && folder && folder->FolderType() == FolderType::User)
        clipboard << FolderTreeModel::key(node);
    // Paste is requested as enabled only when something was copied and the pane is enabled.
    SetCommandEnabled(QStringLiteral("EditFolderPaste"), clipboard.isEmpty() ? false : m_enabled);
}

void SortPhotoFolderCtl::PasteFolder()
{
    QStandardItem* target = selectedNode();
    SetCommandState(target != nullptr);
    const QStringList paths = Glob().FolderClipboard;
    if (paths.isEmpty() || !m_root || !m_photoList || Glob().PhotoBusy)
        return;
    // With a selected node the paste needs a user folder there; with none it goes ahead with a
    // null target.
    if (target) {
        const FolderList* folder = m_model->folderOf(target);
        if (!folder || folder->FolderType() != FolderType::User)
            return;
    }
    Glob().PhotoBusy = true;
    const auto done = qScopeGuard([] { Glob().PhotoBusy = false; });
    // One question about drawings for the whole paste.
    PhotoCopyRun run;
    frm_Progress progress(this);
    progress.begin(QStringLiteral("フォルダをコピー中です"), 0);
    // The whole paste is one operation for the ways out of the window, named by its command; stopped by one, it says
    // what it kept (the folder it made, holding part of the photos) once its progress window has gone.
    RunningWork running(kFolderPasteWorkName);
    running.follow(&progress.state());
    FolderPasteOutcome last;
    // Each copied path is pasted in turn, and each folder made becomes selected and current. A
    // stop ends the loop, and the remaining paths are not pasted.
    for (const QString& path : paths) {
        last = ::PasteFolder(work(), path, target, run, progress.state());
        if (last.node) {
            selectNode(last.node);
            m_currentTreeNode = last.node;
            raiseCurrentNode(last.node, m_model->folderOf(last.node));
        }
        if (last.stopped)
            break;
    }
    progress.close();
    if (running.stopAgreed()) {
        // The stop message names the last folder made and how many of its photos were copied out
        // of its total.
        const FolderList* made = last.node ? m_model->folderOf(last.node) : nullptr;
        MsgBox(WorkStoppedText(kFolderPasteWorkName,
                               FolderPasteKeptText(made ? made->key() : QString(), last.copied, last.total)),
               MB::OKOnly | MB::Exclamation);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Imports and masters

TreeImportContext SortPhotoFolderCtl::importContext()
{
    TreeImportContext c;
    static_cast<FolderTreeWork&>(c) = work();
    c.generalAlbum = m_generalAlbum;
    // makeCurrent selects a node, makes it the current node and announces it, like a paste does.
    c.makeCurrent = [this](QStandardItem* node) {
        selectNode(node);
        m_currentTreeNode = node;
        raiseCurrentNode(node, m_model->folderOf(node));
    };
    return c;
}

void SortPhotoFolderCtl::runImport(const QString& operation, int maximum,
                                   const std::function<void(ProgressState&)>& import, const QString& workName)
{
    Hourglass wait;
    Glob().PhotoBusy = true;
    // PhotoBusy stays set for the whole import and is cleared on every way out.
    const auto done = qScopeGuard([] { Glob().PhotoBusy = false; });
    frm_Progress progress(this);
    progress.begin(operation, maximum);
    // The whole import, its end boxes included, is one operation for the ways out of the window, named by its
    // command; stopped by one, it says so once its progress window has gone.
    RunningWork work(workName);
    work.follow(&progress.state());
    import(progress.state());
    progress.close();
    // The stop message comes only after the progress window has closed.
    if (work.stopAgreed())
        MsgBox(WorkStoppedText(workName, kRestNotTakenText), MB::OKOnly | MB::Exclamation);
}

QStandardItem* SortPhotoFolderCtl::importTarget()
{
    QStandardItem* node = selectedNode();
    // There is no target while other photo work runs or nothing is selected. A folder that does
    // not take imported photos is refused with a message.
    if (Glob().PhotoBusy || !node)
        return nullptr;
    if (!TakesImportedPhotos(m_model->folderOf(node))) {
        MsgBox(FolderImportRefusedText(), MB::OKOnly | MB::Information, QStringLiteral("確認"));
        return nullptr;
    }
    return node;
}

void SortPhotoFolderCtl::Command_EditPhotoInportFile()
{
    QStandardItem* target = importTarget();
    if (!target)
        return;
    // The types the album takes, whatever the case of their extension.
    QStringList filter = PictureFilterItems(m_generalAlbum);
    // Only in an album that is not general is the all-files filter added.
    if (!m_generalAlbum)
        filter << QStringLiteral("すべてのファイル(*.*)") << QStringLiteral("*.*");
    const QString chosen =
        ShowOpenDialog(m_photoListManager->ReadPath(), QStringLiteral("写真の取込み"), MakeFilterString(filter), 1);
    if (chosen.isEmpty())
        return;
    // The chosen value is tab-separated: first the folder, then the file names.
    QStringList names = chosen.split(QLatin1Char('\t'));
    const QString folder = names.takeFirst();
    WriteDiagnosticLog(QStringLiteral(",[Command_EditPhotoInportFile]対象ファイル:") + chosen);
    for (const QString& name : std::as_const(names))
        WriteDiagnosticLog(QStringLiteral(",[Command_EditPhotoInportFile]直ファイル:") + name);
    // A pending drag start is forgotten before the import begins.
    m_dragStart.clear();
    runImport(
        QString(), 100,
        [&](ProgressState& progress) { ImportPhotoFiles(importContext(), folder, names, target, progress); },
        kPhotoIntakeWorkName);
}

void SortPhotoFolderCtl::Command_EditFolderInportFile()
{
    QStandardItem* selected = importTarget();
    if (!selected)
        return;
    QString path = SelectFolder(window(), QStringLiteral("写真を保存するフォルダを選んでください"));
    if (path.isEmpty())
        return;
    // A trailing slash is added so ImportDiskFolder gets a path that ends in a separator.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (MsgBox(QStringLiteral("［") + QDir::toNativeSeparators(path) + QStringLiteral("］") + QLatin1Char('\r')
                   + QStringLiteral("から下位のフォルダを取込みます。") + QLatin1Char('\r') + QStringLiteral("よろしいですか？"),
               MB::YesNo | MB::Information, QStringLiteral("確認"))
        != MsgResult::Yes)
        return;
    runImport(
        QStringLiteral("フォルダを取り込み中です"), 0,
        [&](ProgressState& progress) { ImportDiskFolder(importContext(), path, selected, progress); },
        kFolderIntakeWorkName);
}

void SortPhotoFolderCtl::Command_JpegXMP_InportFile()
{
    const QStringList files = m_xmpImportFiles;
    // Nothing happens while other photo work runs or when there are no files to import.
    if (Glob().PhotoBusy || files.isEmpty())
        return;
    runImport(
        QStringLiteral("写真を登録中です"), int(files.size()),
        [&](ProgressState& progress) { ImportBoardPhotos(importContext(), files, progress); }, kBoardIntakeWorkName);
}

void SortPhotoFolderCtl::ImportAttributeCsv(const QString& csvPath, const QString& target)
{
    // The CSV import needs an album tree and no other photo work running.
    if (Glob().PhotoBusy || !m_root)
        return;
    runImport(
        QString(), 100,
        [&](ProgressState& progress) { AttributeCsvImport::ImportCsv(importContext(), csvPath, target, progress); },
        AttributeCsvImport::kCsvImportWorkName);
}

bool SortPhotoFolderCtl::Import_FolderNew(const QString& strFol)
{
    if (!m_root)
        return false;
    // The states are sent before the folder path is made, and the result is true when a node comes
    // back.
    SetCommandState(selectedNode() != nullptr);
    return ImportFolderPath(importContext(), strFol) != nullptr;
}

bool SortPhotoFolderCtl::MakeMaster(const XmlNode& makeEle)
{
    // The master is written by the free function; only on success is the selector's list rebuilt.
    const bool written = ::MakeMaster(makeEle, m_masterFolder);
    if (written)
        ExtractMasterName();
    return written;
}

void SortPhotoFolderCtl::Command_ReadEX()
{
    Hourglass wait;
    XmlNode root;
    // Without XML from the estimation link, nothing happens.
    if (!GetLinkXmlData(QStringLiteral("EQ_kaisou"), root))
        return;
    // The master browser is shown even when writing the master failed.
    MakeMaster(root);
    emit ShowFolderEditTree();
}

#include "photolist/TempPhotoFolderCtl.h"

#include "album/AlbumStore.h"
#include "album/PhotoList.h"
#include "attributes/ItemDragStarter.h"
#include "common/AppState.h"
#include "common/CommandTrace.h"
#include "common/DiagnosticLog.h"
#include "common/Errors.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "photolist/ArrivalLoops.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListCommandRules.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderRules.h"
#include "photolist/ThumbnailCache.h"
#include "platform/FaultPoints.h"
#include "platform/Paths.h"
#include "ui/FormHelpers.h"
#include "ui/PanelWidgets.h"
#include "ui/frm_Progress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const char* const kBoxItemKey = "pictorumKey";
const QString kLog = QStringLiteral(",[TempPhotoFolderCtl-Command_EditPhotoInportFile]");
const QString kBoxTitleKey = QStringLiteral("写真タイトル");
const QString kBoxXmpWindow = QStringLiteral("frm_XMP");
// The pictures of the items kept at most (the items drawn lately; a screen of them is far less).
constexpr int kBoxPictureBudgetKb = 16 * 1024;
// The least time between two puttings-in of the items arriving with the box's own work.
constexpr qint64 kArrivedItemsGapMs = 250;

// The context menu in order: item name, caption, key ("" a separator). The import is a sub-menu.
struct BoxMenuEntry {
    const char* name;
    const char* caption;
    const char* key;
};
const BoxMenuEntry kBoxMenu[] = {
    {"mnuEditPhotoInportFile", "ファイルから(&F)...", "EditPhotoInportFile"},
    {"", "", ""},
    {"mnuEditPhotoCopy", "写真のコピー", "EditPhotoCopy"},
    {"mnuEditPhotoPaste", "写真の貼り付け", "EditPhotoPaste"},
    {"", "", ""},
    {"mnuEditPhotoExportClipboard", "クリップボードへ出力(&C)", "EditPhotoExportClipboard"},
    {"mnuEditDelete", "削除(&D)", "EditDelete"},
    {"", "", ""},
    {"mnuEditPhotoJoinPhoto", "つなぎ写真の作成(&J)...", "EditPhotoJoinPhoto"},
};

// The photo's title, read without making its attribute list's properties (an opened album keeps them compact).
QString titleOf(const Photo& photo)
{
    return photo.propertyList() ? photo.propertyList()->TextOf(kBoxTitleKey) : QString();
}

// The text folded as QString::compare without regard to case folds it, one character to one (toCaseFolded may fold
// one into several): folded texts compared with regard to case are in the order of itemBefore.
QString foldedForOrder(const QString& text)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            folded += QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, text.at(i + 1))));
            ++i;
        } else {
            folded += c.toCaseFolded();
        }
    }
    return folded;
}

// The list keeps its items in the order of their texts (without regard to case; equal texts by key).
bool itemBefore(const QString& text, const QString& key, const QListWidgetItem& other)
{
    const int c = text.compare(other.text(), Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return key < other.data(Qt::UserRole).toString();
}

// Draws the box's items with their photos' pictures, asked of the pane as each item is drawn: the items hold an
// empty picture of the list's picture size (their layout needs no more), so that only the pictures of the items
// drawn lately are held.
class BoxItemDelegate : public QStyledItemDelegate {
public:
    BoxItemDelegate(QObject* parent, std::function<QPixmap(const QString&)> picture)
        : QStyledItemDelegate(parent), m_picture(std::move(picture))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        const QPixmap picture = m_picture(index.data(Qt::UserRole).toString());
        if (!picture.isNull())
            shown.icon = QIcon(picture);
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, view);
    }

private:
    std::function<QPixmap(const QString&)> m_picture;
};

} // namespace

TempPhotoFolderCtl::TempPhotoFolderCtl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ocxTempPhotoFolder"));
    ocxPanelHeader = new Border(this);
    ocxPanelHeader->setObjectName(QStringLiteral("ocxPanelHeader"));
    ocxImageLabel = new ImageLabel(ocxPanelHeader);
    ocxImageLabel->setObjectName(QStringLiteral("ocxImageLabel"));
    ocxImageLabel->setCaption(QStringLiteral("未整理箱"));
    ocxToolbar = new QToolBar(ocxPanelHeader);
    ocxToolbar->setObjectName(QStringLiteral("ocxToolbar"));
    ocxToolbar->setIconSize(QSize(16, 16));
    QAction* import = ocxToolbar->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    import->setObjectName(QStringLiteral("EditPhotoInportFile"));
    import->setToolTip(QStringLiteral("写真の取込み"));
    import->setEnabled(false);
    connect(import, &QAction::triggered, this, [this] { runCommand(QStringLiteral("EditPhotoInportFile")); });
    auto* header = new QHBoxLayout(ocxPanelHeader);
    header->setContentsMargins(3, 1, 3, 1);
    header->addWidget(ocxImageLabel);
    header->addStretch();
    header->addWidget(ocxToolbar);

    ocxListView = new QListWidget(this);
    ocxListView->setObjectName(QStringLiteral("ocxListView"));
    ocxListView->setViewMode(QListView::IconMode);
    ocxListView->setMovement(QListView::Static);
    ocxListView->setResizeMode(QListView::Adjust);
    ocxListView->setWordWrap(true);
    ocxListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ocxListView->setIconSize(QSize(64, 64));
    // Every item takes a place of the same size, its title on at most two lines below its picture (as the photo
    // list's thumbnails): the list is laid out without measuring each title.
    ocxListView->setUniformItemSizes(true);
    ocxListView->setGridSize(QSize(64 + 30, 64 + ocxListView->fontMetrics().height() * 2 + 12));
    ocxListView->setToolTip(QStringLiteral("エクスプローラまたは写真一覧からファイルをドロップできます"));
    // The list never starts a drag of its own; the pane starts it from the pointer.
    m_dragStarter = new ItemDragStarter(ocxListView, &ItemDragStarter::anyItem);
    connect(m_dragStarter, &ItemDragStarter::dragStarted, this, [this] { startDrag(); });
    ocxListView->setAcceptDrops(true);
    ocxListView->viewport()->setAcceptDrops(true);
    ocxListView->setDropIndicatorShown(false);
    ocxListView->viewport()->installEventFilter(this);
    ocxListView->installEventFilter(this);
    connect(ocxListView, &QListWidget::itemClicked, this, [this] { setItemEnabled(true); });
    // The items' pictures: loaded when drawn, the ones drawn lately kept.
    QPixmap blank(ocxListView->iconSize());
    blank.fill(Qt::transparent);
    m_blankIcon = QIcon(blank);
    ocxListView->setItemDelegate(
        new BoxItemDelegate(ocxListView, [this](const QString& key) { return itemPicture(key); }));
    m_pictures = new ThumbnailCache(this);
    m_pictures->setBudgetKb(kBoxPictureBudgetKb);
    m_pictures->setNoDataPath(platform::programFolder() + QStringLiteral("/NoData.jpg"));
    connect(m_pictures, &ThumbnailCache::loaded, this,
            [this](ThumbnailCache::Kind, const QString& key) { redrawItem(key); });
    // Many changes of the photo list (an intake, an import) make one refresh of the captions.
    m_captionTimer = new QTimer(this);
    m_captionTimer->setSingleShot(true);
    m_captionTimer->setInterval(100);
    connect(m_captionTimer, &QTimer::timeout, this, [this] { RefreshCaptions(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(ocxPanelHeader);
    layout->addWidget(ocxListView, 1);
    buildMenu();
    setPaneEnabled(false);
}

TempPhotoFolderCtl::~TempPhotoFolderCtl()
{
    qDeleteAll(m_arrivedItems);
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    ocxListView->disconnect(this);
}

void TempPhotoFolderCtl::buildMenu()
{
    mnuEdit = new QMenu(QStringLiteral("編集(&E)"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    for (const BoxMenuEntry& e : kBoxMenu) {
        const QString name = QLatin1String(e.name);
        if (name.isEmpty()) {
            mnuEdit->addSeparator();
            continue;
        }
        QAction* item = nullptr;
        if (name == QLatin1String("mnuEditPhotoInportFile")) {
            QMenu* inport = mnuEdit->addMenu(QStringLiteral("写真の取込み(&I)"));
            inport->setObjectName(QStringLiteral("mnuEditPhotoInport"));
            inport->menuAction()->setObjectName(QStringLiteral("mnuEditPhotoInport"));
            item = inport->addAction(QString::fromUtf8(e.caption));
        } else {
            item = mnuEdit->addAction(QString::fromUtf8(e.caption));
        }
        item->setObjectName(name);
        item->setProperty(kBoxItemKey, QString::fromLatin1(e.key));
        item->setEnabled(false);
        if (name == QLatin1String("mnuEditDelete"))
            item->setShortcut(QKeySequence(Qt::Key_Delete));
        m_menuItems.insert(name, item);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Binding

void TempPhotoFolderCtl::setPhotoList(PhotoList* list)
{
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_photoList = list;
    if (!list)
        m_pictures->stop(); // the album closes: no thumbnail is made in its folder afterwards
    if (list) {
        m_listConnections << connect(list, &PhotoList::AppendPhoto, this, &TempPhotoFolderCtl::objPhotoList_AppendPhoto);
        m_listConnections << connect(list, &PhotoList::RemovePhoto, this, &TempPhotoFolderCtl::objPhotoList_RemovePhoto);
        m_listConnections << connect(list, &PhotoList::FolderKeyChanged, this,
                                     &TempPhotoFolderCtl::objPhotoList_FolderKeyChanged);
        m_listConnections << connect(list, &PhotoList::Update, this, [this] {
            if (!m_captionTimer->isActive())
                m_captionTimer->start();
        });
    }
    RefreshView();
}

void TempPhotoFolderCtl::setPhotoListManager(PhotoListManager* service)
{
    for (const auto& c : std::as_const(m_intakeConnections))
        disconnect(c);
    m_intakeConnections.clear();
    m_handedIn.clear();
    m_photoListManager = service;
    if (service) {
        // A photo of an intake batch joins the box before its files take their names: its item shows the thumbnail
        // the intake made (a photo whose files are already in place is read from its file).
        m_intakeConnections << connect(service, &PhotoListManager::stampMade, this,
                                       [this](const QString& key, const QImage& stamp) {
                                           if (m_photoListManager && m_photoListManager->filesPending(key))
                                               m_handedIn.insert(key, stamp);
                                       });
        // Once they have their names, a box photo still without its item gets one.
        m_intakeConnections << connect(service, &PhotoListManager::filesPlaced, this, [this](const QStringList& keys) {
            for (const QString& key : keys) {
                const PhotoPtr photo = m_photoList ? m_photoList->Item(key) : nullptr;
                if (photo && photo->FolderKey() == kUnsortedBoxKey && !item(key))
                    addItem(*photo);
                m_handedIn.remove(key);
                redrawItem(key); // a picture not at hand while its files were staged is read now
            }
        });
    }
    setPaneEnabled(m_enabled);
}

void TempPhotoFolderCtl::setJoinPhotoRunner(std::function<PhotoPtr(PhotoList&)> runner)
{
    m_joinRunner = std::move(runner);
    setPaneEnabled(m_enabled);
}

void TempPhotoFolderCtl::setPaneEnabled(bool enabled)
{
    m_enabled = enabled;
    ocxImageLabel->setEnabled(enabled);
    ocxToolbar->setEnabled(enabled);
    ocxListView->setEnabled(enabled);
    UnsortedBoxInputs in;
    in.enabled = enabled;
    in.selection = m_selectionMark;
    in.items = ocxListView->count();
    in.clipboard = !Glob().PhotoClipboard.isEmpty();
    reportStates(UnsortedBoxEnabledStates(in));
}

void TempPhotoFolderCtl::setItemEnabled(bool selected)
{
    m_selectionMark = selected;
    UnsortedBoxInputs in;
    in.enabled = m_enabled;
    in.selection = selected;
    in.items = ocxListView->count();
    in.clipboard = !Glob().PhotoClipboard.isEmpty();
    reportStates(UnsortedBoxSelectionStates(in));
    WriteDiagnosticLog(QStringLiteral(",[TempPhotoFolderCtl]setItemEnabled"));
}

bool TempPhotoFolderCtl::isCommandAvailable(const QString& key) const
{
    if (key == QLatin1String("EditPhotoJoinPhoto"))
        return bool(m_joinRunner) && m_photoListManager;
    if (key == QLatin1String("EditPhotoExportClipboard"))
        return m_photoListManager && m_photoListManager->hasClipboardExportWindow();
    if (key == QLatin1String("EditPhotoInportFile") || key == QLatin1String("EditPhotoPaste"))
        return m_photoListManager != nullptr;
    return key == QLatin1String("EditPhotoCopy") || key == QLatin1String("EditDelete");
}

void TempPhotoFolderCtl::SetCommandEnabled(const QString& key, bool state)
{
    // Keys only reported (the digest, the folder command) keep their state for the main window.
    const bool reportedOnly = key == QLatin1String("ToolPrintDigest") || key == QLatin1String("EditFolderNew");
    const bool enabled = state && (reportedOnly || isCommandAvailable(key));
    m_requested.insert(key, state);
    m_reported.insert(key, enabled);
    for (QAction* item : std::as_const(m_menuItems)) {
        if (item->property(kBoxItemKey).toString() == key)
            item->setEnabled(enabled);
    }
    for (QAction* button : ocxToolbar->actions()) {
        if (button->objectName() == key)
            button->setEnabled(enabled);
    }
    emit changeCommandEnabled(key, enabled);
}

void TempPhotoFolderCtl::reportStates(const QList<std::pair<QString, bool>>& states)
{
    for (const auto& [key, state] : states)
        SetCommandEnabled(key, state);
}

bool TempPhotoFolderCtl::hasSelection() const
{
    return !ocxListView->selectedItems().isEmpty();
}

// ---------------------------------------------------------------------------------------------------------------
// The view

QListWidgetItem* TempPhotoFolderCtl::makeItem(const Photo& photo)
{
    if (item(photo.key()))
        return nullptr;
    // A photo whose thumbnail file is neither there nor can be made again from its photo is not shown. Nothing is
    // read here: the picture is read when the item is drawn (a thumbnail the intake made is kept among the pictures
    // drawn lately, not by the item).
    const auto handedIn = m_handedIn.constFind(photo.key());
    if (handedIn != m_handedIn.cend()) {
        if (handedIn->isNull())
            return nullptr;
        m_pictures->put(ThumbnailCache::Kind::Stamp, photo.key(), *handedIn);
    } else {
        try {
            if (!ThumbnailCanBeHad(photo.StampFullPath(), photo.PhotoFullPath()))
                return nullptr;
        } catch (const AppError&) {
            return nullptr;
        }
    }
    auto* entry = new QListWidgetItem(m_blankIcon, titleOf(photo));
    entry->setData(Qt::UserRole, photo.key());
    m_itemOfKey.insert(photo.key(), entry);
    return entry;
}

bool TempPhotoFolderCtl::addItem(const Photo& photo)
{
    QListWidgetItem* entry = makeItem(photo);
    if (!entry)
        return false;
    if (!m_gathering) {
        placeItem(entry);
        return true;
    }
    m_arrivedItems.push_back(entry);
    showArrivedItemsIfDue();
    return true;
}

void TempPhotoFolderCtl::placeItem(QListWidgetItem* entry)
{
    const QString text = entry->text();
    const QString key = entry->data(Qt::UserRole).toString();
    // The first item that comes after the new one: the items are in order, so it is found by halving.
    int low = 0;
    int high = ocxListView->count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (itemBefore(text, key, *ocxListView->item(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    ocxListView->insertItem(low, entry);
}

void TempPhotoFolderCtl::showArrivedItemsIfDue()
{
    if (m_arrivedItems.empty())
        return;
    // Laying the list out takes at most about a ninth of the time, however many items it has.
    const qint64 gapNs = std::max<qint64>(kArrivedItemsGapMs * 1000000LL, 8 * m_arrivedShownNs);
    if (m_sinceArrivedShown.isValid() && m_sinceArrivedShown.nsecsElapsed() < gapNs)
        return;
    showArrivedItems();
}

void TempPhotoFolderCtl::showArrivedItems()
{
    if (m_arrivedItems.empty())
        return;
    QElapsedTimer cost;
    cost.start();
    for (QListWidgetItem* entry : std::exchange(m_arrivedItems, {}))
        placeItem(entry);
    // Laid out once now for all of them (a list not shown is laid out when it is shown).
    if (ocxListView->isVisible())
        ocxListView->doItemsLayout();
    m_arrivedShownNs = cost.nsecsElapsed();
    m_sinceArrivedShown.start();
}

class TempPhotoFolderCtl::ArrivedItemsGathering {
public:
    explicit ArrivedItemsGathering(TempPhotoFolderCtl& box) : m_box(box), m_was(box.m_gathering)
    {
        m_box.m_gathering = true;
    }
    ~ArrivedItemsGathering()
    {
        m_box.m_gathering = m_was;
        if (!m_was)
            m_box.showArrivedItems();
    }
    ArrivedItemsGathering(const ArrivedItemsGathering&) = delete;
    ArrivedItemsGathering& operator=(const ArrivedItemsGathering&) = delete;

private:
    TempPhotoFolderCtl& m_box;
    bool m_was;
};

QPixmap TempPhotoFolderCtl::itemPicture(const QString& photoKey)
{
    if (m_pictures->contains(ThumbnailCache::Kind::Stamp, photoKey))
        return m_pictures->picture(ThumbnailCache::Kind::Stamp, photoKey, {});
    if (const PhotoPtr photo = m_photoList ? m_photoList->Item(photoKey) : nullptr) {
        ThumbnailCache::Source source;
        source.pending = m_photoListManager && m_photoListManager->filesPending(photoKey);
        source.stampPath = photo->StampFullPath();
        try {
            source.photoPath = photo->PhotoFullPath();
        } catch (const AppError&) {
        }
        return m_pictures->picture(ThumbnailCache::Kind::Stamp, photoKey, source);
    }
    return {};
}

void TempPhotoFolderCtl::setPictureBudgetKb(int kb)
{
    m_pictures->setBudgetKb(kb);
}

void TempPhotoFolderCtl::redrawItem(const QString& photoKey)
{
    // The shown items are drawn again (only they are drawn): the place of one item would lay the list out first
    // when items were put in since, and find the item by a walk of the list.
    if (const QListWidgetItem* entry = item(photoKey); entry && entry->listWidget())
        ocxListView->viewport()->update();
}

QListWidgetItem* TempPhotoFolderCtl::item(const QString& photoKey) const
{
    return m_itemOfKey.value(photoKey, nullptr);
}

QStringList TempPhotoFolderCtl::itemKeys() const
{
    QStringList keys;
    for (int i = 0; i < ocxListView->count(); ++i)
        keys << ocxListView->item(i)->data(Qt::UserRole).toString();
    return keys;
}

QStringList TempPhotoFolderCtl::selectedKeys() const
{
    // From the selection, in the list's order (asked of each item, each would be looked for in the list).
    QModelIndexList rows = ocxListView->selectionModel()->selectedIndexes();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList keys;
    for (const QModelIndex& row : std::as_const(rows))
        keys << row.data(Qt::UserRole).toString();
    return keys;
}

void TempPhotoFolderCtl::RefreshView()
{
    try {
        int remembered = 0;
        if (const QModelIndexList rows = ocxListView->selectionModel()->selectedIndexes(); !rows.isEmpty()) {
            remembered = std::min_element(rows.cbegin(), rows.cend(), [](const QModelIndex& a, const QModelIndex& b) {
                             return a.row() < b.row();
                         })->row();
        }
        ocxListView->clear();
        qDeleteAll(std::exchange(m_arrivedItems, {}));
        m_itemOfKey.clear();
        // The pictures are read anew with the items (a thumbnail may have been made again meanwhile).
        m_pictures->clear();
        if (!m_photoList)
            return;
        ReachFaultPoint("box.refresh");
        // The items made for the box's photos and put into the list at once, in their order: put in one at a time,
        // each would be placed among all the others. A folder's names are listed once for all of them where a file
        // is not found by its exact name.
        const NativePathCache listings;
        std::vector<QListWidgetItem*> entries;
        try {
            for (const PhotoPtr& p : *m_photoList) {
                if (p->FolderKey() != kUnsortedBoxKey)
                    continue;
                if (QListWidgetItem* entry = makeItem(*p))
                    entries.push_back(entry);
            }
        } catch (...) {
            m_itemOfKey.clear();
            qDeleteAll(entries);
            throw;
        }
        // Ordered as placeItem orders (itemBefore): by title without regard to case, each title folded once, equal
        // titles by key.
        struct Ordered {
            QString folded;
            QString key;
            QListWidgetItem* entry;
        };
        std::vector<Ordered> order;
        order.reserve(entries.size());
        for (QListWidgetItem* entry : entries)
            order.push_back({foldedForOrder(entry->text()), entry->data(Qt::UserRole).toString(), entry});
        std::sort(order.begin(), order.end(), [](const Ordered& a, const Ordered& b) {
            const int c = a.folded.compare(b.folded);
            return c != 0 ? c < 0 : a.key < b.key;
        });
        for (const Ordered& o : order)
            ocxListView->addItem(o.entry);
        if (ocxListView->count() > 0) {
            // A shorter list than before: its last item.
            QListWidgetItem* current = ocxListView->item(std::min(remembered, ocxListView->count() - 1));
            ocxListView->setCurrentItem(current);
            ocxListView->scrollToItem(current);
        }
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("RefreshView:") + e.description(), MB::OKOnly | MB::Exclamation);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("RefreshView:") + QString::fromLocal8Bit(e.what()), MB::OKOnly | MB::Exclamation);
    }
}

void TempPhotoFolderCtl::RefreshCaptions()
{
    if (!m_photoList || ocxListView->count() == 0)
        return;
    if (m_busy) {
        // The box's own work stores its photos: its items are left as they are until it has ended.
        m_captionTimer->start();
        return;
    }
    // One pass over the album's photos (a lookup per item would pass over them once per item).
    QHash<QString, QString> titles;
    for (const PhotoPtr& p : *m_photoList) {
        if (p->FolderKey() == kUnsortedBoxKey)
            titles.insert(p->key(), titleOf(*p));
    }
    bool inOrder = true;
    for (int i = 0; i < ocxListView->count(); ++i) {
        QListWidgetItem* entry = ocxListView->item(i);
        if (const auto title = titles.constFind(entry->data(Qt::UserRole).toString()); title != titles.cend()) {
            if (entry->text() != *title)
                entry->setText(*title);
        }
        if (i > 0 && inOrder)
            inOrder = !itemBefore(entry->text(), entry->data(Qt::UserRole).toString(), *ocxListView->item(i - 1));
    }
    if (inOrder)
        return;
    // Taken out and put back in their order: the pictures stay, the selection and the current item are put back.
    const QString current =
        ocxListView->currentItem() ? ocxListView->currentItem()->data(Qt::UserRole).toString() : QString();
    const QStringList selected = selectedKeys();
    const QSignalBlocker quiet(ocxListView);
    std::vector<QListWidgetItem*> entries;
    while (ocxListView->count() > 0)
        entries.push_back(ocxListView->takeItem(0));
    std::stable_sort(entries.begin(), entries.end(), [](const QListWidgetItem* a, const QListWidgetItem* b) {
        return itemBefore(a->text(), a->data(Qt::UserRole).toString(), *b);
    });
    for (QListWidgetItem* entry : entries)
        ocxListView->addItem(entry);
    for (QListWidgetItem* entry : entries) {
        const QString key = entry->data(Qt::UserRole).toString();
        if (key == current)
            ocxListView->setCurrentItem(entry, QItemSelectionModel::NoUpdate);
        entry->setSelected(selected.contains(key));
    }
}

void TempPhotoFolderCtl::objPhotoList_AppendPhoto(const QString& photoKey, const QString& folderKey)
{
    if (folderKey != kUnsortedBoxKey || !m_photoList)
        return;
    if (const PhotoPtr photo = m_photoList->Item(photoKey))
        addItem(*photo);
}

void TempPhotoFolderCtl::objPhotoList_RemovePhoto(const QString& photoKey, const QString& folderKey)
{
    if (!m_photoList || !m_photoList->Item(photoKey))
        m_handedIn.remove(photoKey); // it left the album
    if (folderKey != kUnsortedBoxKey)
        return;
    QListWidgetItem* gone = m_itemOfKey.take(photoKey);
    if (gone && !gone->listWidget())
        m_arrivedItems.erase(std::remove(m_arrivedItems.begin(), m_arrivedItems.end(), gone), m_arrivedItems.end());
    delete gone;
    m_pictures->forget(photoKey);
}

void TempPhotoFolderCtl::objPhotoList_FolderKeyChanged(const QString& folderKey)
{
    if (folderKey == kUnsortedBoxKey && m_enabled && !m_busy)
        RefreshView();
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void TempPhotoFolderCtl::doCommand(const QString& key)
{
    UnloadFormByName(kBoxXmpWindow);
    runCommand(key);
}

void TempPhotoFolderCtl::runCommand(const QString& key)
{
    if (m_beforeCommand)
        m_beforeCommand();
    if (!isCommandAvailable(key) || !CommandTrace::reached(QStringLiteral("TempPhotoFolder"), key))
        return;
    try {
        if (key == QLatin1String("EditPhotoInportFile"))
            Command_EditPhotoInportFile();
        else if (key == QLatin1String("EditPhotoCopy"))
            Command_EditPhotoCopy();
        else if (key == QLatin1String("EditPhotoPaste"))
            Command_PhotoPaste();
        else if (key == QLatin1String("EditPhotoExportClipboard"))
            Command_EditPhotoExportClipboard();
        else if (key == QLatin1String("EditDelete"))
            Command_EditDelete();
        else if (key == QLatin1String("EditPhotoJoinPhoto"))
            Command_EditPhotoJoinPhoto();
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Exclamation);
    }
}

void TempPhotoFolderCtl::Command_EditPhotoInportFile()
{
    if (Glob().PhotoBusy || !m_photoListManager || !m_photoList)
        return;
    const bool general = m_photoListManager->binding().generalAlbum;
    const QStringList files = AskImportFiles(*m_photoListManager, general);
    if (files.isEmpty())
        return;

    Hourglass hourglass;
    PhotoWorkFence fence(*m_photoList, m_busy);
    PhotoArrivals arrivals(*m_photoListManager, m_arrivalSteps, m_actionMode);
    const PhotoTarget box{kUnsortedBoxKey, 1};
    const int n = int(files.size());
    WriteDiagnosticLog(kLog + QStringLiteral("ファイル読込:") + QString::number(n));
    QElapsedTimer timer;
    timer.start();
    {
        const ArrivedItemsGathering gathering(*this);
        QStringList admitted;
        for (const QString& f : files) {
            if (PhotoListManager::IsSupportedFile(f, general))
                admitted << f;
        }
        RunImportFiles(this, *m_photoListManager, files, admitted,
                       [&](const QString& path) { return arrivals.TakeFile(path, box); });
    }
    WriteDiagnosticLog(kLog + QStringLiteral("ファイル読込処理時間:")
                       + QString::number(std::round(timer.elapsed() / 10.0) / 100.0, 'f', 4));
    // The other panes are told while this one's busy mark still keeps its own refresh out: its items came one by one.
    fence.restoreEvents();
    AnnounceFolders(*m_photoList, arrivals.touchedFolders() + QStringList{kUnsortedBoxKey});
    fence.release();
    setItemEnabled(hasSelection());
    m_photoListManager->setReadPath(GetParentPath(files.first()));
}

void TempPhotoFolderCtl::Command_EditPhotoCopy()
{
    QStringList& clipboard = Glob().PhotoClipboard;
    clipboard.clear();
    QAction* copy = m_menuItems.value(QStringLiteral("mnuEditPhotoCopy"));
    if (!copy->isEnabled())
        return;
    if (!isHidden() && !ocxListView->isHidden())
        clipboard = selectedKeys();
    SetCommandEnabled(QStringLiteral("EditPhotoPaste"), !clipboard.isEmpty() && m_enabled);
}

void TempPhotoFolderCtl::Command_PhotoPaste()
{
    const QStringList keys = Glob().PhotoClipboard;
    if (!m_menuItems.value(QStringLiteral("mnuEditPhotoPaste"))->isEnabled() || keys.isEmpty() || !m_photoListManager
        || !m_photoList)
        return;
    Hourglass hourglass;
    PhotoCopyRun run;
    QString lastSource;
    const PhotoCopyTarget box{kUnsortedBoxKey, 1, {}};
    const ArrivedItemsGathering gathering(*this);
    for (const QString& key : keys) {
        const PhotoPtr source = m_photoList->Item(key);
        if (!source)
            continue;
        const PhotoCopyOutcome outcome = CopyPhoto(*m_photoListManager, *source, box, m_actionMode, run);
        lastSource = source->PhotoFullPath();
        if (outcome == PhotoCopyOutcome::Failed || outcome == PhotoCopyOutcome::RunEnded)
            break;
    }
    if (!lastSource.isEmpty())
        m_photoListManager->setReadPath(GetParentPath(NativePath(lastSource)));
}

void TempPhotoFolderCtl::Command_EditPhotoExportClipboard()
{
    const QStringList keys = selectedKeys();
    if (keys.isEmpty())
        throw InvalidStateError(QStringLiteral("オブジェクトが選択されていない状態で呼ばれました"),
                                QStringLiteral("Command_EditPhotoExportClipboard"));
    const PhotoPtr photo = m_photoList ? m_photoList->Item(keys.first()) : nullptr;
    if (photo && m_photoListManager)
        m_photoListManager->ExportPhotoToClipboard(*photo);
}

void TempPhotoFolderCtl::Command_EditDelete()
{
    if (Glob().PhotoBusy || !m_photoList)
        return;
    const QStringList keys = selectedKeys();
    const QListWidgetItem* first = keys.isEmpty() ? nullptr : item(keys.first());
    if (MsgBox(UnsortedBoxDeleteQuestion(int(keys.size()), first ? first->text() : QString()),
               MB::YesNo | MB::Question | MB::DefaultButton2, QStringLiteral("削除確認"))
        != MsgResult::Yes)
        return;
    PhotoWorkFence fence(*m_photoList, m_busy);
    emit m_photoList->Update();
    // The photo list's delete: rows committed in batches, a photo that cannot be deleted passed over.
    RunPhotoDelete(this, *m_photoList, keys);
    fence.restoreEvents();
    m_photoList->changeFolderKey(kUnsortedBoxKey);
    fence.release();
    setItemEnabled(hasSelection());
}

void TempPhotoFolderCtl::Command_EditPhotoJoinPhoto()
{
    if (!m_joinRunner || !m_photoList)
        return;
    PhotoList boxPhotos;
    for (const PhotoPtr& p : *m_photoList) {
        if (p->FolderKey() == kUnsortedBoxKey)
            boxPhotos.Add(p);
    }
    try {
        const PhotoPtr joined = m_joinRunner(boxPhotos);
        if (!joined)
            return;
        m_busy = true;
        joined->setFolderKey(kUnsortedBoxKey);
        m_busy = false;
    } catch (const AppError& e) {
        m_busy = false;
        MsgBox(QStringLiteral("画像の表示に失敗しました（") + e.description() + QStringLiteral("）"),
               MB::OKOnly | MB::Exclamation);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drag and drop

bool TempPhotoFolderCtl::startDrag()
{
    const QStringList keys = selectedKeys();
    if (keys.isEmpty())
        return false;
    m_dragging = true;
    emit photoDragStarted(keys);
    m_dragging = false;
    setItemEnabled(hasSelection());
    return true;
}

PaneDropEffect TempPhotoFolderCtl::DragOver(const QList<DragEntry>& entries) const
{
    if (!m_photoList)
        return PaneDropEffect::None;
    return UnsortedBoxDragOverEffect(entries, m_dragging, *m_photoList);
}

void TempPhotoFolderCtl::Drop(const QList<DragEntry>& entries)
{
    if (Glob().PhotoBusy || !m_photoListManager || !m_photoList)
        return;
    Hourglass hourglass;
    PhotoWorkFence fence(*m_photoList, m_busy);
    PhotoArrivals arrivals(*m_photoListManager, m_arrivalSteps, m_actionMode);
    const QList<DragEntry> sorted = EntriesInNameOrder(entries);
    QStringList files;
    for (const DragEntry& e : sorted) {
        if (e.kind == DragEntryKind::File)
            files << DroppedFilePath(e.value);
    }
    if (!files.isEmpty())
        m_photoListManager->PrepareFiles(files);
    std::optional<ArrivedItemsGathering> gathering(std::in_place, *this);
    RunDropEntries(this, *m_photoListManager, sorted, [&](const DragEntry& e) {
        if (e.kind == DragEntryKind::File)
            return arrivals.TakeFile(DroppedFilePath(e.value), {kUnsortedBoxKey, 1});
        const PhotoPtr photo = e.kind == DragEntryKind::Photo ? m_photoList->Item(e.value) : nullptr;
        if (photo && photo->FolderKey() != kUnsortedBoxKey)
            return arrivals.MoveToUnsorted(photo);
        return ArrivalOutcome::NotTaken;
    });
    arrivals.CommitMoves();
    gathering.reset();
    // The folders photos left are told, then the box (which shows itself anew now).
    fence.release();
    AnnounceFolders(*m_photoList, arrivals.touchedFolders() + QStringList{kUnsortedBoxKey});
    setItemEnabled(hasSelection());
}

// ---------------------------------------------------------------------------------------------------------------
// The context menu and the list's events

void TempPhotoFolderCtl::popUpMenu(const QPoint& globalPos)
{
    QAction* chosen = m_menuRunner ? m_menuRunner(*mnuEdit, globalPos) : mnuEdit->exec(globalPos);
    // The menu has closed: the choice runs now.
    if (chosen && chosen->isEnabled() && m_menuItems.values().contains(chosen))
        runCommand(chosen->property(kBoxItemKey).toString());
}

bool TempPhotoFolderCtl::viewDragEvent(QEvent* event)
{
    if (event->type() == QEvent::DragLeave)
        return true;
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<DragEntry> entries = DragData::Read(drop->mimeData());
    if (entries.isEmpty() || !m_enabled) {
        drop->ignore();
        return true;
    }
    if (event->type() == QEvent::DragEnter) {
        drop->acceptProposedAction();
        return true;
    }
    const PaneDropEffect effect = DragOver(entries);
    Qt::DropAction action = Qt::IgnoreAction;
    if (effect == PaneDropEffect::Move && (drop->possibleActions() & Qt::MoveAction))
        action = Qt::MoveAction;
    else if (effect != PaneDropEffect::None)
        action = (drop->possibleActions() & Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction;
    if (action == Qt::IgnoreAction || !(drop->possibleActions() & action)) {
        drop->ignore();
        return true;
    }
    if (event->type() == QEvent::DragMove) {
        drop->setDropAction(action);
        drop->accept();
        return true;
    }
    // Photos move and files are copied here; the source deletes nothing afterwards, so the drop reports a copy.
    Drop(entries);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true;
}

bool TempPhotoFolderCtl::eventFilter(QObject* watched, QEvent* event)
{
    if (ocxListView && watched == ocxListView->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop: return viewDragEvent(event);
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!ocxListView->itemAt(e->position().toPoint())) {
                ocxListView->clearSelection();
                setItemEnabled(false);
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::RightButton) {
                popUpMenu(e->globalPosition().toPoint());
                return true;
            }
            break;
        }
        default: break;
        }
        return false;
    }
    if (ocxListView && watched == ocxListView) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (hasSelection())
                setItemEnabled(true);
            break;
        case QEvent::FocusOut:
            // The context menu takes the focus while it is open; the commands stay for it.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                setItemEnabled(false);
            break;
        case QEvent::KeyRelease:
            // The Delete key deletes whatever the command's state.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
                runCommand(QStringLiteral("EditDelete"));
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

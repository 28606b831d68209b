#pragma once
// The unsorted-box pane: the album's photos not yet sorted into a folder (folder key "未整理箱", folder number 1),
// as thumbnails captioned with their titles and kept in the order of their titles. Photos arrive by the import, by
// drops of files from the file manager and of photos from the photo list, by the photo clipboard's paste and by the
// joined photo; they leave by drags onto the tree or the photo list (the targets move them) and by the delete.
//
// The main window hands it the album's PhotoList, the intake service and the edition, enables it while an album is
// open, forwards its edit commands to it (doCommand) and mirrors its changeCommandEnabled. The commands' states are
// the rules of TempPhotoFolderRules; a command without its work (the joined photo without its windows, the clipboard
// export without its window) is reported off. Imports, drops and deletes are photo operations: PhotoBusy and the
// pane's own busy mark are held, and the photo list's folder-change events are off, until they end whatever way.
#include "album/Photo.h"
#include "photolist/PhotoArrivals.h"

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class Border;
class ImageLabel;
class ItemDragStarter;
class PhotoList;
class PhotoListManager;
class QAction;
class QListWidget;
class QListWidgetItem;
class ThumbnailCache;
class QMenu;
class QTimer;
class QToolBar;

class TempPhotoFolderCtl : public QWidget {
    Q_OBJECT
public:
    explicit TempPhotoFolderCtl(QWidget* parent = nullptr);
    ~TempPhotoFolderCtl() override;

    // ---- Binding (the main window)
    // The edition code, given to the title defaults and the copies of new photos.
    QString ActionMode() const { return m_actionMode; }
    void setActionMode(const QString& code) { m_actionMode = code; }
    // The album's photos: the pane follows their events and shows the box anew. nullptr lets go of them.
    PhotoList* photoList() const { return m_photoList; }
    void setPhotoList(PhotoList* list);
    // The shared intake service. Not owned.
    void setPhotoListManager(PhotoListManager* service);
    // What the pane does to new photos besides the intake (the title defaults).
    void setArrivalSteps(PhotoArrivalSteps steps) { m_arrivalSteps = std::move(steps); }
    // The joined-photo windows: given the box's photos in album order, the choice of two, the method and the
    // editor; the joined photo (its row already in the box), or nullptr when cancelled. An AppError is shown as the
    // failure of the joined photo. Without them the command is off.
    void setJoinPhotoRunner(std::function<PhotoPtr(PhotoList& boxPhotos)> runner);
    // Whether the pane works (an album is open). Setting it reports the states of its commands.
    bool Enabled() const { return m_enabled; }
    void setPaneEnabled(bool enabled);

    // ---- Commands
    // Runs a command key: "EditPhotoInportFile", "EditPhotoCopy", "EditPhotoPaste", "EditPhotoExportClipboard",
    // "EditDelete", "EditPhotoJoinPhoto"; the blackboard XMP window is closed first; other keys do nothing.
    void doCommand(const QString& key);
    // The state last reported for a key.
    bool commandEnabled(const QString& key) const { return m_reported.value(key, false); }
    // Runs before each command of the box, whatever reached it (its button and menu take no focus from the editors
    // of the other panes: the main window stores what is typed there).
    void setBeforeCommand(std::function<void()> before) { m_beforeCommand = std::move(before); }
    // Whether the pane does the work of a key.
    bool isCommandAvailable(const QString& key) const;
    // The import ("写真の取込み"): files chosen in the open dialog go into the box, with a progress window that can
    // be stopped.
    void Command_EditPhotoInportFile();
    // The copy: the photo clipboard holds the selected photos, in the list's order.
    void Command_EditPhotoCopy();
    // The paste: every photo of the photo clipboard copied into the box (the one copy routine of the program).
    void Command_PhotoPaste();
    // The clipboard export of the first selected photo; without a selection an InvalidStateError ("オブジェクトが選択
    // されていない状態で呼ばれました") to the caller.
    void Command_EditPhotoExportClipboard();
    // The delete after the question, with a progress window that can be stopped.
    void Command_EditDelete();
    // The joined photo of two photos of the box.
    void Command_EditPhotoJoinPhoto();
    // setItemEnabled: the states after the selection changed (`selected`: an item is selected).
    void setItemEnabled(bool selected);

    // ---- The view
    // Shows the box anew from the album: the selected place kept (the last item when the list got shorter). A
    // failure is shown and the pane goes on.
    void RefreshView();
    // The items' captions taken anew from their photos' titles and the items put in their order again, pictures,
    // selection and current item kept: what another pane changed of the box's photos (a title typed in the photo
    // list, photos moved there) shows. Run shortly after any change of the photo list, once for many.
    void RefreshCaptions();
    // The keys of the items in the list's order, and of the selected ones.
    QStringList itemKeys() const;
    QStringList selectedKeys() const;
    // The list's item of a photo key; nullptr when there is none.
    QListWidgetItem* item(const QString& photoKey) const;

    // ---- Drag and drop
    // The effect of a drag over the box (none for a drag that started in it).
    PaneDropEffect DragOver(const QList<DragEntry>& entries) const;
    // A drop on the box: photos of other folders come into the box, files are taken in, in the order of their file
    // names.
    void Drop(const QList<DragEntry>& entries);
    // A drag of the selected photos starts (photoDragStarted); when it has ended the commands follow the selection.
    bool startDrag();

    // ---- Parts (the main window and tests)
    QListWidget* listView() const { return ocxListView; }
    QToolBar* toolbar() const { return ocxToolbar; }
    QMenu* contextMenu() const { return mnuEdit; }
    QAction* menuItem(const QString& name) const { return m_menuItems.value(name); }
    // How the menu is shown and what was chosen (modal at the pointer by default; tests choose themselves).
    void setContextMenuRunner(std::function<QAction*(QMenu& menu, const QPoint& globalPos)> runner)
    {
        m_menuRunner = std::move(runner);
    }
    // Shows the menu; the chosen item's command runs after the menu has closed.
    void popUpMenu(const QPoint& globalPos);
    // At most this many kilobytes of the items' pictures are kept (tests make it small).
    void setPictureBudgetKb(int kb);

    // ---- Sinks of the photo list's events
    void objPhotoList_AppendPhoto(const QString& photoKey, const QString& folderKey);
    void objPhotoList_RemovePhoto(const QString& photoKey, const QString& folderKey);
    void objPhotoList_FolderKeyChanged(const QString& folderKey);

signals:
    // A command became possible or impossible.
    void changeCommandEnabled(const QString& key, bool newEnabled);
    // A drag of these photos should run (the main window runs it in the program's drag format, move only).
    void photoDragStarted(const QStringList& photoKeys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void SetCommandEnabled(const QString& key, bool state);
    void reportStates(const QList<std::pair<QString, bool>>& states);
    bool hasSelection() const;
    // The item of a photo of the box, not yet in the list (m_itemOfKey holds it); nullptr when the photo has an item
    // or is not shown.
    QListWidgetItem* makeItem(const Photo& photo);
    bool addItem(const Photo& photo);
    // Puts an item among the list's items in their order (its place found by halving).
    void placeItem(QListWidgetItem* entry);
    // The items made while the box's own import, drop or paste runs are put into the list together, now and then,
    // and the list is laid out once for them: the list lays out all its items again after each item put in, so one
    // at a time would cost every item's caption for each new photo. showArrivedItemsIfDue puts them in when the time
    // since the last time is long beside what that cost; showArrivedItems puts them in now.
    void showArrivedItemsIfDue();
    void showArrivedItems();
    // Gathers the arriving items while it lives and puts the last of them in at its end, whatever way the work ends.
    class ArrivedItemsGathering;
    // The picture an item of the box is drawn with; null until its thumbnail has been loaded (the load is queued).
    QPixmap itemPicture(const QString& photoKey);
    // The item of a photo is drawn again (its picture has come).
    void redrawItem(const QString& photoKey);
    void runCommand(const QString& key);
    bool viewDragEvent(QEvent* event);

    Border* ocxPanelHeader = nullptr;
    ImageLabel* ocxImageLabel = nullptr;
    QToolBar* ocxToolbar = nullptr;
    QListWidget* ocxListView = nullptr;
    // The list's item of each photo key, kept beside the list: a photo's item is found without a walk of the list.
    QHash<QString, QListWidgetItem*> m_itemOfKey;
    // While the box's own work brings photos in (m_gathering), the items made for them and not yet in the list (they
    // are in m_itemOfKey already), in the order they came; when the last were put in and what that cost.
    bool m_gathering = false;
    std::vector<QListWidgetItem*> m_arrivedItems;
    QElapsedTimer m_sinceArrivedShown;
    qint64 m_arrivedShownNs = 0;
    ThumbnailCache* m_pictures = nullptr; // the items' pictures, the ones drawn lately
    QIcon m_blankIcon;                    // what the items hold: an empty picture of the list's picture size
    ItemDragStarter* m_dragStarter = nullptr;
    QTimer* m_captionTimer = nullptr; // RefreshCaptions after changes of the photo list
    QMenu* mnuEdit = nullptr;
    QHash<QString, QAction*> m_menuItems;
    std::function<QAction*(QMenu&, const QPoint&)> m_menuRunner;
    std::function<void()> m_beforeCommand;

    QPointer<PhotoList> m_photoList;
    QList<QMetaObject::Connection> m_listConnections;
    PhotoListManager* m_photoListManager = nullptr;
    QList<QMetaObject::Connection> m_intakeConnections;
    // The thumbnails the intake made for photos whose files are still staged (a batch not yet committed): a new
    // photo's item shows it, as its thumbnail file is not at its name yet.
    QHash<QString, QImage> m_handedIn;
    PhotoArrivalSteps m_arrivalSteps;
    std::function<PhotoPtr(PhotoList&)> m_joinRunner;
    QString m_actionMode = QStringLiteral("0");
    bool m_enabled = false;
    bool m_selectionMark = false;
    bool m_busy = false;     // an import, drop, delete or join stores its photos
    bool m_dragging = false; // a drag from the list runs
    QHash<QString, bool> m_requested;
    QHash<QString, bool> m_reported;
};

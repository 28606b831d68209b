#pragma once
// The photo list pane: the right-hand side of the main window, showing the sub-folders and photos of the folder
// chosen in the tree either as the attribute grid (one row per sub-folder or photo, one column per visible photo
// attribute) or as thumbnails. The main window hands it the album's PhotoList, the intake service, the edition and
// the folder the tree reports; the pane follows the list's AppendPhoto and RemovePhoto, reports which of its
// commands are possible through changeCommandEnabled and asks for another folder when a sub-folder is
// double-clicked. Other windows steer it through GetNextKey, changeCurrentPhoto, ActivePhotoAttr and
// SearchActivePhotoAttr.
//
// The grid is edited in place: every changed cell is stored at once in its photo and in the photo's row of the album
// database (put back when the row cannot be written); the Delete key clears, the fill handle auto-fills, the input
// editor takes long texts; the selected photos move up or down and the folder sorts by a column, its photos numbered
// 1..n in one transaction.
//
// The rules live below the widget: the columns in PhotoListColumns, the rows and cell formats in PhotoListRows (over
// the grid's cells), the thumbnail items in PhotoThumbnailModel with their pictures in ThumbnailCache, the command
// tables, the navigation, the move amount and the splitter in PhotoListRules, auto-fill, pointer modes and moves in
// PhotoListEditRules, the sort in PhotoSortRules. The windows of other parts of the program (the photo information
// window, the floating photo window) and the commands built elsewhere (imports, the clipboard, the photo delete, the
// context menu) are reached through hooks; a command without its work is reported disabled.
#include "attributes/CellGridModel.h"
#include "photolist/CustomerColumns.h"
#include "photolist/DispEnv.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoListColumns.h"
#include "photolist/PhotoListEditRules.h"
#include "photolist/PhotoListRows.h"
#include "photolist/PhotoListRules.h"

#include "album/Photo.h"
#include "album/PhotoList.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Border;
class CellGrid;
class FolderList;
class ImageLabel;
class ItemDragStarter;
class LoneSurrogates;
class PhotoList;
class PhotoListManager;
class PhotoThumbnailModel;
class QAction;
class QActionGroup;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QToolBar;
class Sample;
class ThumbnailCache;
class frm_InputEditor;

// The floating photo window, built elsewhere: shows a photo file with its Japanese file name and title (false when
// it cannot), and closes it.
// What the photo information window reports when it closes.
struct PhotoPropertyOutcome {
    bool canceled = true;       // closed with the close box (or never committed)
    bool dirtyTemplate = false; // the album's photo attribute template changed
};

// The windows of other parts of the program that the photo commands hand their photos to. An empty one leaves its
// command disabled.
struct PhotoListServices {
    // "イメージ編集": the image editor on the photo file with its title, modal; true when the editor saved the image.
    std::function<bool(const QString& photoPath, const QString& title)> editImage;
    // "プロパティ表示": the file-properties window of the photo file, its Japanese file name and its title, modal.
    std::function<void(const QString& photoPath, const QString& japaneseName, const QString& title)> fileProperty;
    // "印刷": the print data of these photos are collected and, when that succeeds, the print preview opens.
    std::function<void(const QStringList& photoKeys)> printPhotos;
    // "電子納品出力": the delivery export of the photos whose IsSelected is set.
    std::function<void()> exportSelected;
};

struct PhotoWindowHooks {
    std::function<bool(const QString& photoPath, const QString& itemText, const QString& title)> show;
    std::function<void()> close;
};

class ListPhotoFolderCtl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont LPFC_SSFont READ LPFC_SSFont WRITE setLPFC_SSFont)
    Q_PROPERTY(QFont LPFC_LstVFont READ LPFC_LstVFont WRITE setLPFC_LstVFont)
    Q_PROPERTY(QFont LPFC_PicBFont READ LPFC_PicBFont WRITE setLPFC_PicBFont)
    Q_PROPERTY(QFont LPFC_SampFont0 READ LPFC_SampFont0 WRITE setLPFC_SampFont0)
    Q_PROPERTY(QFont LPFC_SampFont1 READ LPFC_SampFont1 WRITE setLPFC_SampFont1)
    Q_PROPERTY(QFont LPFC_SampFont2 READ LPFC_SampFont2 WRITE setLPFC_SampFont2)
public:
    explicit ListPhotoFolderCtl(QWidget* parent = nullptr);
    ~ListPhotoFolderCtl() override;

    // ---- Fonts (the screen-font setting sets them by name)
    QFont LPFC_SSFont() const;
    void setLPFC_SSFont(const QFont& font);
    QFont LPFC_LstVFont() const;
    void setLPFC_LstVFont(const QFont& font);
    QFont LPFC_PicBFont() const;
    void setLPFC_PicBFont(const QFont& font);
    QFont LPFC_SampFont0() const;
    void setLPFC_SampFont0(const QFont& font);
    QFont LPFC_SampFont1() const;
    void setLPFC_SampFont1(const QFont& font);
    QFont LPFC_SampFont2() const;
    void setLPFC_SampFont2(const QFont& font);

    // ---- Binding (the main window)
    // The album's photos: binding a list builds the columns from its photo attribute template and loads the saved
    // column widths ("CSprWth.ini"); rows come with the next CurrentNode. nullptr lets go of the list (no rows).
    PhotoList* photoList() const { return m_photoList; }
    void setPhotoList(PhotoList* list);
    // The shared intake service, for the commands that take photos in. Not owned.
    PhotoListManager* photoListManager() const { return m_photoListManager; }
    void setPhotoListManager(PhotoListManager* service);
    // The edition code ("0", "11", "12", "2"); one beginning with "1" is the customer edition.
    QString ActionMode() const { return m_actionMode; }
    void setActionMode(const QString& code) { m_actionMode = code; }
    // The mail subject handed in before mail sending.
    QString Subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }
    // Whether the pane works (an album is open). Setting it reports the states of the pane's commands.
    bool Enabled() const { return m_enabled; }
    void setPaneEnabled(bool enabled);
    // The folder the tree reported (kept for the commands).
    FolderList* CurrentFolder() const { return m_currentFolder; }
    void setCurrentFolder(FolderList* folder) { m_currentFolder = folder; }
    // The folder shown: setting it reports the command states and fills the rows; nothing empties the pane.
    const std::optional<PhotoListNode>& CurrentNode() const { return m_node; }
    void setCurrentNode(const std::optional<PhotoListNode>& node);
    // Rebuilds rows and thumbnail items from the album; `isResize` also fits the attribute columns to their texts.
    void RefreshView(bool isResize = false);
    // Rebuilds the columns after the photo attribute template changed, then the rows.
    void RefreshHeader();
    // The end of the pane (the main window unloads): the column widths are saved ("CSprWth.ini"); a failure is
    // shown. Nothing is saved while no album was ever shown (no columns).
    void Terminate();

    // ---- Commands
    // Runs a command key of the pane: the blackboard XMP window is closed first; keys without their work do nothing.
    void doCommand(const QString& key);
    // The state last reported for a key (false for keys never reported).
    bool commandEnabled(const QString& key) const { return m_reported.value(key, false); }
    // Whether the pane carries the key out: the photo information once its window is connected, the other commands
    // once their work is handed in (setCommandHandler).
    bool isCommandAvailable(const QString& key) const;
    // Gives a command key its work (the commands built elsewhere: imports, moves, the clipboard ...); its state is
    // reported again. An empty handler takes the work away.
    void setCommandHandler(const QString& key, std::function<void()> handler);
    // The photo information window for a photo (none: the selected photo; the grid's first selected row becomes the
    // remembered current row) at an attribute. After a visit that was not cancelled the rows are rebuilt, and the
    // headers first when the template changed. The window is opened through setPhotoPropertyOpener; without it
    // nothing happens.
    void Command_EditPhotoProperty(const PhotoPtr& photo, const QString& attributeKey);
    using PhotoPropertyOpener = std::function<PhotoPropertyOutcome(const PhotoPtr& photo, const QString& attributeKey)>;
    void setPhotoPropertyOpener(PhotoPropertyOpener opener);
    // The floating photo window.
    void setPhotoWindow(PhotoWindowHooks hooks) { m_photoWindow = std::move(hooks); }
    // The customer edition's status text of a photo (shown when a thumbnail is clicked); by default
    // CustomerColumns::GetCustomerStatusText.
    void setCustomerStatusText(std::function<QString(const Photo&)> text) { m_customerStatusText = std::move(text); }
    // The photo window follows the grid's current row (photo-window setting on, grid shown): row 0 closes it, a
    // photo row whose file exists shows that photo.
    void qtPopUp(int col, int row, int newCol, int newRow);

    // ---- Editing in the grid
    // CommitCell: the value of a cell goes into its photo's attribute (the attribute of the first column with the
    // cell's header text) and the photo's row is written at once; an edit of "代表写真" also sets the row's
    // representative flag. A check box stores "する" or "しない", other cells their text; locked cells and picture
    // cells store nothing. A committed single-line text of an edit cell goes to the front of the input history. When
    // the row cannot be written the photo and the cell get the old value back and the user is told. True when stored.
    bool CommitCell(int col, int row);
    // A day that does not exist typed into a date cell: told with the check's text, and the cell shows the photo's
    // value again. False for every other cell and value.
    bool refuseImpossibleDate(int col, int row);
    // DoSpreadChange: an open cell editor is closed, its text committed (a caption being typed under a thumbnail
    // becomes the photo's title), as when the editor loses the focus. Every command of the pane and every rebuild
    // of its rows runs it first, for the buttons and menus take no focus from the editor; the main window runs it
    // before each of its commands and before the album or the window closes. A value the commit refuses is told
    // and the cell shows what the photo holds.
    void DoSpreadChange();
    enum class AutoFillResult { Filled, Refused, Failed };
    // DoAutoFill: the first cell of the selected block is copied into the cells below it in the block's first column
    // (with `countUp`, its trailing digits counted up; AutoFillTexts), each committed. Refused when the block was
    // selected upwards from the active cell.
    AutoFillResult DoAutoFill(bool countUp);
    // ClearSelectedCells (the Delete key outside a cell editor): whole rows selected run the photo delete (the
    // handler of "EditDelete", which asks first); otherwise every cell of the block that takes input is emptied and
    // committed, the hidden file-name column and locked cells left as they are.
    void ClearSelectedCells();
    // OpenInputEditor ("入力エディタ"): the active cell, an edit or static-text cell, in the input editor; any other
    // cell gives "この項目は入力エディタは利用できません。".
    void OpenInputEditor();
    // How the input editor runs (modal by default; tests drive it).
    void setInputEditorRunner(std::function<void(frm_InputEditor&)> runner) { m_inputEditorRunner = std::move(runner); }

    // The grid's pointer: the mode over the cell at (x, y) of the grid (drag of the selected photos, the fill
    // handle of the active cell, or neither); presses and releases start drags and auto-fills.
    GridPointerMode gridPointerMode() const { return m_pointerMode; }
    void gridPointerMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void gridButtonPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void gridButtonReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // A drag from the grid: photoDragStarted with the keys of the selected photo rows (the main window runs the drag
    // in the program's drag format); nothing without one.
    bool gridDragStart();
    // The entries a drag of the grid carries: "@," and the key of each selected photo row, in row order.
    QStringList gridDragEntries() const;

    // ---- Imports and drops
    // What the pane does to new photos besides the intake (the title defaults, the folder's level values).
    void setArrivalSteps(PhotoArrivalSteps steps) { m_arrivalSteps = std::move(steps); }
    // "写真の取込み": files chosen in the open dialog go into the current folder, with a progress window that can
    // be stopped; "仕分け箱を指定してください" without a folder, nothing while another photo operation runs.
    void Command_EditPhotoInportFile();
    // A drag over the grid at (x, y) in the grid's coordinates, and the drop there: files are taken in and photos
    // moved into the folder shown or into the sub-folder of the row under the pointer, in the order of their file
    // names.
    PaneDropEffect GridDragOver(const QList<DragEntry>& entries, int x, int y) const;
    void GridDrop(const QList<DragEntry>& entries, int x, int y);
    // The same over the thumbnail view at `pos` (its viewport's coordinates): onto empty space the folder shown, onto
    // a sub-folder that folder; a photo dropped on a photo of the icon view is placed before it and the folder's
    // photos are numbered again.
    PaneDropEffect ListDragOver(const QList<DragEntry>& entries, const QPoint& pos) const;
    void ListDrop(const QList<DragEntry>& entries, const QPoint& pos);
    // True while an import or a drop of the pane runs.
    bool PaneBusy() const { return m_paneBusy; }

    // ---- Commands on the selected photos (ListPhotoFolderCommands.cpp)
    void setServices(PhotoListServices services);
    // "削除": the selected photos after the question ("削除確認") with a progress window that can be stopped;
    // without `ask` (the cut-insert) neither question nor progress window.
    void Command_EditDelete(bool ask);
    // "クリップボードへ出力": the first selected photo to the intake's clipboard-export window.
    void Command_EditPhotoExportClipboard();
    // "写真をディスクに書き出し": one photo through the save dialog, several into a chosen folder under their names
    // (grid: the titles, thumbnails: the item texts), each with its own file's extension; a name that is there
    // already, or that gives no file name, is skipped and counted.
    void Command_EditPhotoExportDisk();
    // "写真撮影日の取得(Exif)": the Exif shooting date of each selected photo into its "撮影年月日" cell, committed.
    void Command_mnuPhotoExifget();
    // "ダイジェスト版に追加": after the question, the "ﾀﾞｲｼﾞｪｽﾄ" check box of each selected photo row ticked and
    // committed (attribute and row); boxes already ticked stay.
    void Command_AddDigest();
    // "イメージ編集": the image editor on the first selected photo (a file outside the album is copied in first);
    // after a save the thumbnail is made again and the rows rebuilt.
    void Command_EditPhotoImage();
    // "プロパティ表示": the file properties of the first selected photo row.
    void Command_mnuProperty();
    // "印刷": the print preview of the selected photos (nothing when only sub-folders are selected).
    void Command_PopupPrint();
    // "電子納品出力": every photo's IsSelected cleared, then set for the selected photos, and the export opened.
    void Command_PopupExportXML();

    // ---- The photo clipboard (ListPhotoFolderClipboard.cpp)
    // "写真のコピー" / "写真の切り取り": the clipboard holds the keys of the selected photos, in order.
    void Command_PhotoCopy();
    // "写真の貼り付け": each photo of the clipboard copied into the folder shown, at its end.
    void Command_PhotoPaste();
    // "切り取った写真の挿入": the copies placed from the last right-clicked row on, in clipboard order, then the cut
    // photos (the keys of the clipboard) deleted without a question.
    void Command_PhotoCutIns();
    // ---- Attribute values as text
    // "コピー": the block of the selection as text (TAB between cells, CR between rows) and into CopiedCells.
    void Command_EditCopy();
    // "貼り付け": the clipboard's block into the selection (a single cell or line takes the block's size, a larger
    // block repeats it); locked cells and the file-name column are never written; each row is written at once.
    void Command_EditPaste();

    // ---- The context menu "編集(&E)" of both views
    QMenu* contextMenu() const { return mnuEdit; }
    QAction* menuItem(const QString& name) const;
    // How the menu is shown and what was chosen (modal at the pointer by default; tests choose themselves).
    void setContextMenuRunner(std::function<QAction*(QMenu& menu, const QPoint& globalPos)> runner)
    {
        m_menuRunner = std::move(runner);
    }
    // Shows the menu at `globalPos`; the chosen item's command runs after the menu has closed.
    void popUpMenu(const QPoint& globalPos);
    // The grid row of the last right-button press (the insertion row of the cut-insert).
    int LastRightClickRow() const { return m_lastRightClickRow; }
    // The command a menu item left for after the menu ("EditPhotoProperty", "OpenPreview", ...), until it ran.
    const QString& PendingCommand() const { return m_pendingCommand; }

    // ---- Moving and sorting photos
    // The selected rows (SelectedRowNumbers): each row with a selected cell once, in ascending order; the active row
    // alone without a selection.
    QList<int> SelectedRowNumbers() const;
    // "MoveUp", "MoveDown": the move amount is checked ("1～999の整数を入力して下さい", the box restored) and the
    // selected photo rows move by it.
    void Command_MoveUp();
    void Command_MoveDown();
    // SwapSpreadRow: the selected photo rows move by `amount` (PlanRowMove) and the folder's photos are numbered
    // 1..n in their new order, in one transaction; a failed write undoes the move and says so. The selection then
    // covers the moved rows. True when rows moved.
    bool SwapSpreadRow(MoveDirection direction, int amount);
    // PhotoSort: after the question, the folder's photos sorted by the attribute whose caption is the text of the
    // cell (col, row) (the header cell of a column; no attribute: nothing is sorted), then the rows refilled.
    void PhotoSort(int col, int row, bool ascending);
    // The column the context menu's sorts use: that of the last right-button press on the grid, else the active one.
    int sortColumn() const;
    // getSelectedForSort: the file names of the selected rows for the sort dialog, added to `sortSelection`; false
    // (after "連続した行を選択してください。") when the rows do not follow one another.
    bool getSelectedForSort(QStringList& sortSelection);

    // ---- Navigation (other windows)
    // The photo after ("next", any case) or before (any other mode) the photo `CurKey` in the order shown; "" when
    // none.
    QString GetNextKey(const QString& CurKey, const QString& mode) const;
    // Makes the photo the current one: its item selected in the thumbnail view, its title cell active in the grid.
    // A photo that is not shown changes nothing.
    void changeCurrentPhoto(const PhotoPtr& photo);
    // Grid only: the cell of the photo's attribute becomes active and pink until its row is filled again.
    void ActivePhotoAttr(const PhotoPtr& photo, const QString& attributeKey);
    // Grid only: the cell of the photo's attribute becomes active.
    void SearchActivePhotoAttr(const PhotoPtr& photo, const PropertyPtr& property);

    // ---- State
    // The column of the last ascending sort, 0 otherwise.
    int SortCol = 0;
    int RowCount() const { return m_rows->RowCount(); }
    int FileNameCol() const { return m_columns.FileNameCol(); }
    QString ChildKeyPrefix() const { return m_rows->ChildKeyPrefix(); }
    // True while the grid is the view shown.
    bool ReportViewActive() const { return m_reportView; }
    // The remembered current row: 1 when a folder is set; a refresh makes it current (1 when beyond the rows).
    int ListCurrentColumn() const { return m_listCurrentColumn; }
    void setListCurrentColumn(int row) { m_listCurrentColumn = row; }
    // "Photo" or "Folder": the kind of the thumbnail item or grid selection last clicked.
    QString SelectedItemKind() const { return m_selectedItemKind; }
    // What column 1 shows of photos (the pressed view button).
    PictureView pictureView() const;
    const ThumbnailSizes& thumbnailSizes() const { return m_thumbSizes; }

    // ---- Parts (the main window, later commands and tests)
    CellGrid* grid() const { return ocxSpread; }
    QListView* listView() const { return ocxListView; }
    PhotoThumbnailModel* thumbnails() const { return m_thumbnails; }
    ThumbnailCache* pictures() const { return m_pictures; }
    const PhotoListColumns& columns() const { return m_columns; }
    PhotoListRows& rows() { return *m_rows; }
    QToolBar* toolbar() const { return ocxToolbar; }
    QAction* toolButton(const QString& key) const;
    QLineEdit* moveValue() const { return ocxMoveValue; }
    Sample* sample() const { return Sample1; }
    QFrame* splitter() const { return ocxSpliter; }
    // The photo keys of the selected rows (grid) or items (thumbnails), in display order.
    QStringList selectedPhotoKeys() const;
    // The photo keys of every photo row (grid) or item (thumbnails), in display order.
    QStringList shownPhotoKeys() const;

    // ---- The pane's reactions, called by its views and by tests
    // The view buttons.
    void Command_StampView();
    void Command_ReportView();
    void setPictureView(PictureView view);
    // A double click on a grid cell.
    void gridDoubleClicked(int col, int row);
    // The thumbnail view: a button pressed at `pos` (viewport coordinates), released, an item clicked, an item
    // double-clicked, a drag asked for by the pointer, a caption edit ended.
    void listViewMouseDown(Qt::MouseButton button, const QPoint& pos);
    void listViewMouseUp(Qt::MouseButton button);
    void listViewItemClick(const QModelIndex& index);
    void listViewDblClick(const QModelIndex& index);
    bool listViewDragStart(bool modifierHeld);
    void listViewCaptionEdited(const QString& photoKey, const QString& text);
    // The move amount box: entered, then left.
    void moveValueEntered();
    void moveValueLeft();
    // The splitter above the help strip: the bar's top is moved to `wantedTwips` (from the pane's top) within its
    // bounds; its new top in twips.
    int moveSplitterTo(int wantedTwips);
    int splitterTopTwips() const;
    int gridTopTwips() const;
    // SetSelectionCommands: the states after a change of the selection (`photoSelected`: a photo is among it).
    void SetSelectionCommands(bool photoSelected);

    // ---- Sinks of the photo list's events
    void objPhotoList_AppendPhoto(const QString& photoKey, const QString& folderKey);
    void objPhotoList_RemovePhoto(const QString& photoKey, const QString& folderKey);

signals:
    // A command became possible or impossible.
    void changeCommandEnabled(const QString& key, bool newEnabled);
    // A sub-folder was double-clicked: its tree key.
    void changeCurrentNode(const QString& newNodeKey);
    // Customer edition: the status text after a click on a thumbnail (empty when the view lost the focus).
    void changeStatusBar(const QString& newValue);
    // Before mail sending.
    void SetSubject();
    // A drag of the selected photos should start (the drag and its drop are built with the drop commands).
    void photoDragStarted(const QStringList& photoKeys);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildToolbar();
    void layoutPane();
    int viewTop() const;
    void SetCommandEnabled(const QString& key, bool state);
    void reportStates(const PhotoCommandStates& states);
    void applyMoveButtons();
    void ExecuteCommand(const QString& key);
    PhotoCommandInputs commandInputs() const;
    void applyColumnWidths(bool fromStore);
    // Widens the date columns to a whole date of the grid's font.
    void fitDateColumns();
    // After the grid's font changed: the captions and dates whole again.
    void fitColumnsToFont();
    void applyRowLayout();
    void fitColumnsToContents();
    void showColumnHelp(int col);
    void clearHelp();
    void activeCellMoved(int col, int row, int newCol, int newRow);
    void addPhotoItems();
    QPixmap cellPicture(int col, int row);
    QPixmap photoPicture(const QString& photoKey);
    // The pictures of these photos have come (loaded, or handed in by the intake): their items and rows are drawn
    // again.
    void picturesArrived(const QStringList& photoKeys);
    QList<PhotoListEntry> shownEntries() const;
    bool storeTitle(Photo& photo, const QString& text);
    bool writePhotoRow(const Photo& photo);
    void closePhotoWindow();
    void gridEditModeChanged(int col, int row, bool entering);
    void gridKeyDown(QKeyEvent* event);
    bool storeCells(int row, const QList<int>& cols);
    // The customer edition: the formats of every photo row, and the changes that follow a stored cell.
    void applyCustomerFormats();
    void followCustomerChange(int col, int row, const QString& before);
    void showPhotoRow(int row, Photo& photo);
    void moveCommand(MoveDirection direction);
    QHash<QString, PhotoPtr> photosByKey() const;
    // The album's photo a dropped entry names (nullptr for another kind of entry or an unknown key); `byKey` is the
    // drop's look-up, made at its first photo.
    PhotoPtr droppedPhoto(const DragEntry& entry, QHash<QString, PhotoPtr>& byKey) const;
    QString photoTitle(const Photo& photo) const;
    bool customerEdition() const { return m_actionMode.startsWith(QLatin1Char('1')); }
    bool generalAlbum() const;
    // Commands (ListPhotoFolderCommands.cpp, ListPhotoFolderClipboard.cpp).
    struct SelectedPhoto {
        PhotoPtr photo;
        QString name; // grid: the title of the row; thumbnails: the item's text
    };
    QList<SelectedPhoto> selectedPhotos() const;
    QList<int> selectedPhotoRows() const;
    void registerPhotoCommands();
    void registerServiceCommands();
    bool pastePhotos(bool cutInsert);
    bool gridClipboardKey(QKeyEvent* event);
    CellBlock valueBlock() const;
    // Menu and presses (ListPhotoFolderMenu.cpp).
    void buildMenu();
    void SetMenuItemEnabled(const QString& key, bool state);
    void runMenuChoice(QAction* chosen);
    void runPendingCommand();
    void gridPressSettled(Qt::MouseButton button, int col, int row, const QPoint& globalPos);
    // A right press on row `row` (column `col`, 0 its row header) outside the selection selects that row alone
    // first; inside the selection the selection stays.
    void selectRowUnderPointer(int col, int row);
    void selectionKindFromRows();
    // Imports and drops (ListPhotoFolderArrivals.cpp).
    std::optional<PhotoTarget> targetOf(const QString& folderKey) const;
    std::optional<PhotoTarget> gridTargetAt(int x, int y) const;
    ThumbnailSpot spotAt(const QPoint& pos) const;
    void finishArrivals(PhotoWorkFence& fence, PhotoArrivals& arrivals);
    bool placeBefore(PhotoArrivals& arrivals, const PhotoPtr& photo, const QString& beforeKey);
    void prepareFiles(const QList<DragEntry>& entries);
    bool viewDragEvent(bool grid, QEvent* event);

    Border* ocxBorder = nullptr;
    Border* ocxPanelHeader = nullptr;
    ImageLabel* ocxImageLabel = nullptr;
    QToolBar* ocxToolbar = nullptr;
    QLabel* ocxImageLabel2 = nullptr;
    QLineEdit* ocxMoveValue = nullptr;
    Border* ocxListViewBorder = nullptr;
    CellGrid* ocxSpread = nullptr;
    QListView* ocxListView = nullptr;
    QFrame* ocxSpliter = nullptr;
    Sample* Sample1 = nullptr;
    QActionGroup* m_pictureButtons = nullptr;
    QHash<QString, QAction*> m_buttons;
    ItemDragStarter* m_dragStarter = nullptr;

    PhotoListColumns m_columns;
    std::unique_ptr<PhotoListRows> m_rows;
    PhotoThumbnailModel* m_thumbnails = nullptr;
    ThumbnailCache* m_pictures = nullptr;
    ThumbnailSizes m_thumbSizes;

    QPointer<PhotoList> m_photoList;
    QList<QMetaObject::Connection> m_listConnections;
    PhotoListManager* m_photoListManager = nullptr;
    QList<QMetaObject::Connection> m_intakeConnections;
    FolderList* m_currentFolder = nullptr;
    std::optional<PhotoListNode> m_node;
    QString m_actionMode = QStringLiteral("0");
    QString m_subject;
    bool m_enabled = false;
    bool m_reportView = true;
    bool m_selectionHasPhoto = false;
    QString m_selectedItemKind;
    int m_listCurrentColumn = 1;
    Qt::MouseButton m_lastListButton = Qt::NoButton;
    QString m_moveValueOnEntry;
    int m_sampleHeightTwips = 900;
    bool m_columnsBuilt = false;
    // The column widths as the grid showed them once set (clsSprWidth::Widths): a width still so at the end is not
    // the user's, and takes what another program wrote to the widths file meanwhile.
    QHash<QString, QString> m_shownWidths;

    bool m_splitterDragging = false;
    int m_splitterGrab = 0;

    QHash<QString, bool> m_requested; // the state each key was last reported with
    QHash<QString, bool> m_reported;  // and what was reported: that state, when the key has its work
    QHash<QString, std::function<void()>> m_handlers;
    PhotoPropertyOpener m_photoPropertyOpener;
    PhotoWindowHooks m_photoWindow;
    std::function<QString(const Photo&)> m_customerStatusText;
    CustomerColumns m_customer;
    bool m_storeLocked = false; // the customer edition stores a locked cell of its own columns

    // Editing.
    bool m_suppressChange = false; // the pane sets cells itself: no commit
    bool m_committingEdits = false; // DoSpreadChange runs
    // While a paste runs: the values with half of a surrogate pair alone it took, named once at its end.
    LoneSurrogates* m_pastedHalves = nullptr;
    bool m_moveRunning = false;
    GridPointerMode m_pointerMode = GridPointerMode::Normal;
    bool m_autoFillArmed = false;
    int m_lastRightPressCol = 0;
    std::function<void(frm_InputEditor&)> m_inputEditorRunner;

    // Commands of the context menu.
    QMenu* mnuEdit = nullptr;
    QHash<QString, QAction*> m_menuItems; // by item name
    QString m_pendingCommand;
    int m_lastRightClickRow = 0;
    std::function<QAction*(QMenu&, const QPoint&)> m_menuRunner;

    // Commands on the selected photos.
    PhotoListServices m_services;

    // Imports and drops.
    PhotoArrivalSteps m_arrivalSteps;
    bool m_paneBusy = false;
};

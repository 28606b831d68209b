// The photo list pane's context menu "編集(&E)" and the grid's presses that lead to it: which items the pane's
// command states enable, the rules of a press (the selection's kind, the cut offered only from the row headers, the
// clipboard mode, the shooting-date column, the input fields of multi-valued attributes), and the commands chosen,
// which all run once the menu has closed.
#include "photolist/ListPhotoFolderCtl.h"

#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "photolist/PhotoListManager.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTimer>

namespace {

// One entry of the menu: item name, caption, the key reported for it ("" none); an empty name is a separator.
struct MenuEntry {
    const char* name;
    const char* caption;
    const char* key;
    bool hidden;
};

// The menu in order. The import item is a sub-menu of "写真の取込み(&I)".
const MenuEntry kMenu[] = {
    {"mnuEditCopy", "コピー", "EditCopy", false},
    {"mnuEditPaste", "貼り付け", "EditPaste", false},
    {"", "", "", false},
    {"mnuEditAddValue", "入力欄の追加(&L)", "EditAddValue", true},
    {"mnuEditDeleteValue", "入力欄の削除(&U)", "EditDeleteValue", true},
    {"", "", "", true},
    {"mnuEditPhotoInportFile", "ファイルから(&F)...", "EditPhotoInportFile", false},
    {"", "", "", false},
    {"mnuEditPhotoCopy", "写真のコピー", "EditPhotoCopy", false},
    {"mnuEditPhotoCut", "写真の切り取り", "EditPhotoCut", true},
    {"mnuEditPhotoPaste", "写真の貼り付け", "EditPhotoPaste", false},
    {"mnuEditPhotoCutIns", "切り取った写真の挿入", "EditPhotoCutIns", false},
    {"mnuPhotoExifget", "写真撮影日の取得(Exif)", "mnuPhotoExifget", false},
    {"", "", "", false},
    {"mnuInputEditor", "入力エディタ", "", false},
    {"", "", "", false},
    {"mnuSortASC", "並び替え－昇順", "mnuSortASC", false},
    {"mnuSortDESC", "並び替え－降順", "mnuSortDESC", false},
    {"", "", "", false},
    {"mnuEditPhotoExportClipboard", "クリップボードへ出力(&C)...", "EditPhotoExportClipboard", false},
    {"mnuExporttoDisk", "写真をディスクに書き出し(&P)...", "EditPhotoExportDisk", false},
    {"mnuEditDelete", "削除(&D)", "EditDelete", false},
    {"mnuEditPhotoImage", "イメージ編集(&E)...", "EditPhotoImage", false},
    {"mnuEditPhotoProperty", "写真情報入力(&A)...", "EditPhotoProperty", false},
    {"", "", "", false},
    {"mnuPopupPrint", "印刷(&P)...", "PopupPrint", false},
    {"mnuPopupExportXml", "電子納品出力(&O)...", "PopupExportXML", false},
    {"mnuToolPostwick", "メール送信(&S)...", "ToolPostwick", false},
    {"mnuToolAddDigest", "ダイジェスト版に追加", "ToolPrintDigest", false},
    {"", "", "", false},
    {"mnuProperty", "プロパティ表示", "mnuProperty", false},
};

const char* const kItemKey = "pictorumKey";
const QString kMenuShootingDateHeader = QStringLiteral("撮影年月日");

} // namespace

void ListPhotoFolderCtl::buildMenu()
{
    mnuEdit = new QMenu(QStringLiteral("編集(&E)"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    QMenu* inport = nullptr;
    for (const MenuEntry& e : kMenu) {
        const QString name = QLatin1String(e.name);
        QAction* item = nullptr;
        if (name.isEmpty()) {
            item = mnuEdit->addSeparator();
        } else if (name == QLatin1String("mnuEditPhotoInportFile")) {
            inport = mnuEdit->addMenu(QStringLiteral("写真の取込み(&I)"));
            inport->setObjectName(QStringLiteral("mnuEditPhotoInport"));
            inport->menuAction()->setObjectName(QStringLiteral("mnuEditPhotoInport"));
            m_menuItems.insert(inport->objectName(), inport->menuAction());
            item = inport->addAction(QString::fromUtf8(e.caption));
        } else {
            item = mnuEdit->addAction(QString::fromUtf8(e.caption));
        }
        item->setVisible(!e.hidden);
        if (name.isEmpty())
            continue;
        item->setObjectName(name);
        item->setProperty(kItemKey, QString::fromLatin1(e.key));
        // Nothing is possible before the pane reports its states; the input editor follows the view.
        item->setEnabled(name == QLatin1String("mnuInputEditor"));
        m_menuItems.insert(name, item);
    }
}

QAction* ListPhotoFolderCtl::menuItem(const QString& name) const
{
    return m_menuItems.value(name);
}

bool ListPhotoFolderCtl::generalAlbum() const
{
    return m_photoListManager && m_photoListManager->binding().generalAlbum;
}

void ListPhotoFolderCtl::SetMenuItemEnabled(const QString& key, bool state)
{
    for (QAction* item : std::as_const(m_menuItems)) {
        if (item->property(kItemKey).toString() == key)
            item->setEnabled(state);
    }
    // The delivery export is not offered in a general album (and again in the next public-works album).
    if (key == QLatin1String("PopupExportXML"))
        m_menuItems.value(QStringLiteral("mnuPopupExportXml"))->setVisible(!generalAlbum());
}

void ListPhotoFolderCtl::popUpMenu(const QPoint& globalPos)
{
    m_pendingCommand.clear();
    m_menuItems.value(QStringLiteral("mnuInputEditor"))->setEnabled(m_reportView && m_rows->RowCount() > 0);
    QAction* chosen = m_menuRunner ? m_menuRunner(*mnuEdit, globalPos) : mnuEdit->exec(globalPos);
    // The menu has closed: the choice runs now, then what it left for afterwards.
    runMenuChoice(chosen);
    runPendingCommand();
}

void ListPhotoFolderCtl::runMenuChoice(QAction* chosen)
{
    if (!chosen || !chosen->isEnabled() || !m_menuItems.values().contains(chosen))
        return;
    // Every choice (the input editor and the commands left for after the menu too) sees what was typed.
    DoSpreadChange();
    const QString name = chosen->objectName();
    const QString key = chosen->property(kItemKey).toString();
    if (name == QLatin1String("mnuEditPhotoProperty") || name == QLatin1String("mnuEditAddValue")
        || name == QLatin1String("mnuEditDeleteValue")) {
        m_pendingCommand = key;
    } else if (name == QLatin1String("mnuPopupPrint")) {
        m_pendingCommand = QStringLiteral("OpenPreview");
    } else if (name == QLatin1String("mnuInputEditor")) {
        OpenInputEditor();
    } else if (name == QLatin1String("mnuEditPhotoCopy") || name == QLatin1String("mnuEditPhotoCut")) {
        // The copy from the menu chooses what the grid's menu offers next: paste after a copy, the cut-insert
        // after a cut.
        ExecuteCommand(key);
        Glob().PhotoClipboardMode = name == QLatin1String("mnuEditPhotoCopy") ? ClipboardMode::Copied : ClipboardMode::Cut;
    } else {
        ExecuteCommand(key);
    }
}

void ListPhotoFolderCtl::runPendingCommand()
{
    const QString pending = std::exchange(m_pendingCommand, QString());
    if (pending.isEmpty())
        return;
    // Through the pane's own table, as every other command of the menu.
    ExecuteCommand(pending == QLatin1String("OpenPreview") ? QStringLiteral("PopupPrint") : pending);
}

// ---------------------------------------------------------------------------------------------------------------
// Presses

void ListPhotoFolderCtl::gridButtonPressed(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    CellGrid& grid = *ocxSpread;
    int col = -1;
    int row = -1;
    grid.cellAt(QPoint(x, y), &col, &row);
    if (button == Qt::RightButton && row >= 1)
        selectRowUnderPointer(col, row);
    // The cut is offered only for rows picked through their row headers.
    const QItemSelection selection = grid.selectionModel()->selection();
    const bool block = selection.size() > 1
        || (selection.size() == 1 && selection.first().width() * selection.first().height() > 1)
        || (grid.RowMultiSelect() && !selection.isEmpty());
    m_menuItems.value(QStringLiteral("mnuEditPhotoCut"))->setVisible(col < 1 && block);
    SetSelectionCommands(false);
    const QPoint globalPos = grid.mapToGlobal(QPoint(x, y));
    if (button == Qt::LeftButton) {
        // The fill handle taken: the block dragged out is filled on release. A press on the drag pointer starts a
        // drag (the grid reports it).
        m_autoFillArmed = m_pointerMode == GridPointerMode::Fill;
        if (m_pointerMode != GridPointerMode::Normal || row == 0)
            return;
    } else if (button == Qt::RightButton) {
        m_lastRightPressCol = col;
        if (row <= 0)
            return;
    } else {
        return;
    }
    // The grid takes the press into its selection first; the kind and the menu follow it.
    QTimer::singleShot(0, this, [this, button, col, row, globalPos] { gridPressSettled(button, col, row, globalPos); });
}

void ListPhotoFolderCtl::selectRowUnderPointer(int col, int row)
{
    // The menu acts on the row under the pointer, as a file manager's does: a row inside the selection keeps the
    // selection (the menu acts on all of it); a row outside it is selected first, alone, as a left press there
    // selects it: its cell, or from its row header the whole row.
    CellGrid& grid = *ocxSpread;
    if (grid.selectedRowNumbers().contains(row))
        return;
    if (grid.RowMultiSelect())
        grid.setRowMultiSelect(false);
    if (col >= 1) {
        grid.setActiveCell(col, row);
        return;
    }
    grid.setSelBlock({-1, row, -1, row});
    grid.selectionModel()->setCurrentIndex(grid.cells()->cellIndex(std::max(1, grid.ActiveCol()), row),
                                           QItemSelectionModel::NoUpdate);
}

void ListPhotoFolderCtl::selectionKindFromRows()
{
    m_selectedItemKind = kFolderRowKind;
    bool photo = false;
    for (const int r : SelectedRowNumbers()) {
        if (m_rows->IsPhotoRow(r)) {
            m_selectedItemKind = kPhotoRowKind;
            photo = true;
            break;
        }
    }
    SetSelectionCommands(photo);
}

void ListPhotoFolderCtl::gridPressSettled(Qt::MouseButton button, int col, int row, const QPoint& globalPos)
{
    selectionKindFromRows();
    if (button != Qt::RightButton)
        return;
    CellGrid& grid = *ocxSpread;
    reportStates(ClipboardModeCommandStates(Glob().PhotoClipboardMode));
    if (grid.ActiveCol() < 1) {
        SetCommandEnabled(QStringLiteral("EditCopy"), false);
        SetCommandEnabled(QStringLiteral("EditPaste"), false);
    }
    const CellBlock b = grid.SelBlock();
    const bool block = b.col != b.col2 || b.row != b.row2 || b.col == -1 || b.row == -1;
    if (!block && !grid.RowMultiSelect() && col >= 1 && row >= 1)
        grid.setActiveCell(col, row);
    m_lastRightClickRow = row;
    SetCommandEnabled(QStringLiteral("mnuPhotoExifget"),
                      m_enabled && m_selectionHasPhoto && col >= 0 && grid.text(col, 0) == kMenuShootingDateHeader);
    const PhotoListColumn* column = m_columns.column(col);
    const PropertyList* model = m_photoList ? m_photoList->PhotoPropertyList().get() : nullptr;
    const PropertyPtr item = column && model ? model->Item(column->key) : nullptr;
    reportStates(MultiValueCommandStates(item && item->MultiValue(), column ? column->key : QString()));
    popUpMenu(globalPos);
}

void ListPhotoFolderCtl::gridButtonReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    CellGrid& grid = *ocxSpread;
    if (button == Qt::RightButton) {
        int col = -1;
        int row = -1;
        if (!grid.cellAt(QPoint(x, y), &col, &row) || col < 0 || row < 0) {
            // Outside the cells: the menu for the photo information window.
            SetSelectionCommands(false);
            popUpMenu(grid.mapToGlobal(QPoint(x, y)));
        }
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (m_autoFillArmed) {
        m_autoFillArmed = false;
        grid.setRowMultiSelect(false);
        DoAutoFill(modifiers & Qt::ControlModifier);
        m_pointerMode = GridPointerMode::Normal;
        grid.viewport()->unsetCursor();
        return;
    }
    if (modifiers == Qt::NoModifier) {
        if (grid.RowMultiSelect())
            grid.setRowMultiSelect(false);
        return;
    }
    if (modifiers == Qt::ControlModifier && !grid.RowMultiSelect()) {
        // Ctrl+click: whole rows are picked one by one from now on.
        int col = -1;
        int row = -1;
        if (!grid.cellAt(QPoint(x, y), &col, &row) || row < 1)
            return;
        grid.setRowMultiSelect(true);
        grid.selectionModel()->select(grid.cells()->cellIndex(std::max(col, 1), row),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void ListPhotoFolderCtl::listViewMouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    SetCommandEnabled(QStringLiteral("EditAddValue"), false);
    SetCommandEnabled(QStringLiteral("EditDeleteValue"), false);
    popUpMenu(QCursor::pos());
}

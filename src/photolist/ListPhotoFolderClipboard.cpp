// The photo list pane's two clipboards: the program's photo clipboard (copy, cut, paste as new photos of the folder
// shown, the cut-insert at the right-clicked row) and attribute values as text between blocks of the grid and other
// programs, with the grid's clipboard keys.
#include "photolist/ListPhotoFolderCtl.h"

#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/mdl_Spread.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/LoneSurrogates.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListCommandRules.h"
#include "photolist/PhotoListManager.h"
#include "ui/FormHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScopeGuard>

// ---------------------------------------------------------------------------------------------------------------
// The photo clipboard

void ListPhotoFolderCtl::Command_PhotoCopy()
{
    QStringList& clipboard = Glob().PhotoClipboard;
    clipboard.clear();
    if (!commandEnabled(QStringLiteral("EditPhotoCopy")))
        return;
    for (const SelectedPhoto& s : selectedPhotos())
        clipboard << s.photo->key();
    SetCommandEnabled(QStringLiteral("EditPhotoPaste"), !clipboard.isEmpty() && m_enabled);
    SetCommandEnabled(QStringLiteral("EditPhotoCutIns"), !clipboard.isEmpty() && m_enabled);
}

void ListPhotoFolderCtl::Command_PhotoPaste()
{
    pastePhotos(false);
}

void ListPhotoFolderCtl::Command_PhotoCutIns()
{
    // The floating photo window would follow every row the insert moves.
    closePhotoWindow();
    if (pastePhotos(true))
        Glob().PhotoClipboardMode = ClipboardMode::Empty;
}

bool ListPhotoFolderCtl::pastePhotos(bool cutInsert)
{
    const QStringList keys = Glob().PhotoClipboard;
    if (!m_node || keys.isEmpty() || !m_photoList || !m_photoListManager)
        return false;
    const std::optional<PhotoTarget> target = targetOf(m_node->FullPath);
    if (!target)
        return false;
    PhotoCopyTarget copyTarget{target->folderKey, target->folderNo, {}};
    if (m_arrivalSteps.levelFill) {
        copyTarget.fill = [fill = m_arrivalSteps.levelFill, key = target->folderKey](Photo& copy) { fill(copy, key); };
    }
    PhotoCopyRun run;
    // The cut-insert takes the drawings along without asking.
    run.asked = cutInsert;
    run.agreed = cutInsert;
    const int insertRow = m_lastRightClickRow;
    QStringList moved; // the cut photos whose copies stand in their new places
    QString lastSource;
    {
        Hourglass hourglass;
        for (const QString& key : keys) {
            const PhotoPtr source = m_photoList->Item(key);
            if (!source) {
                MsgBox((cutInsert ? QStringLiteral("写真の挿入に失敗しました。 ") : QStringLiteral("写真の貼り付けに失敗しました。 "))
                           + key,
                       MB::OKOnly | MB::Exclamation);
                break;
            }
            PhotoPtr copy;
            const PhotoCopyOutcome outcome =
                CopyPhoto(*m_photoListManager, *source, copyTarget, m_actionMode, run, &copy);
            lastSource = source->PhotoFullPath();
            if (outcome == PhotoCopyOutcome::Failed)
                break;
            if (!copy)
                continue;
            if (cutInsert) {
                // The copy came in as the folder's last row; it moves up to the insertion row and those after it.
                CellGrid& grid = *ocxSpread;
                const int row = m_rows->FindPhotoRow(copy->key());
                const int wanted = insertRow + int(moved.size());
                if (row > wanted && wanted >= 1) {
                    grid.clearSelection();
                    grid.setActiveCell(PhotoListColumns::kTitleCol, row);
                    grid.setSelBlock({PhotoListColumns::kTitleCol, row, PhotoListColumns::kTitleCol, row});
                    SwapSpreadRow(MoveDirection::Up, row - wanted);
                }
                moved << key;
            }
            if (outcome == PhotoCopyOutcome::RunEnded)
                break;
        }
    }
    if (!lastSource.isEmpty())
        m_photoListManager->setReadPath(GetParentPath(NativePath(lastSource)));
    if (cutInsert && !moved.isEmpty()) {
        // The cut photos are found by their keys: whatever happened to the rows since the cut, no other photo goes.
        PhotoWorkFence fence(*m_photoList, m_paneBusy);
        emit m_photoList->Update();
        DeletePhotos(*m_photoList, moved, nullptr);
        fence.restoreEvents();
        m_photoList->changeFolderKey(m_node->FullPath);
        fence.release();
    }
    ocxSpread->viewport()->update();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Attribute values as text

CellBlock ListPhotoFolderCtl::valueBlock() const
{
    CellBlock b = ClipboardBlock(*ocxSpread);
    if (b.col > b.col2)
        std::swap(b.col, b.col2);
    if (b.row > b.row2)
        std::swap(b.row, b.row2);
    return b;
}

void ListPhotoFolderCtl::Command_EditCopy()
{
    CellGrid& grid = *ocxSpread;
    if (grid.EditMode() || m_rows->RowCount() == 0)
        return;
    const CellBlock b = valueBlock();
    const int rows = b.row2 - b.row + 1;
    const int cols = b.col2 - b.col + 1;
    if (rows < 1 || cols < 1)
        return;
    const CopiedCellTable& copied = CopyBlockCells(grid, b);
    QList<QStringList> texts(rows);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            texts[r - 1] << copied.at(r, c).Text;
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(CellBlockText(texts));
}

void ListPhotoFolderCtl::Command_EditPaste()
{
    CellGrid& grid = *ocxSpread;
    if (grid.EditMode() || m_rows->RowCount() == 0 || !m_photoList)
        return;
    CellBlock t = valueBlock();
    grid.setSelBlock(t);
    const QString text = QApplication::clipboard()->text();
    CopiedCellTable& table = CopiedCells();
    if (!table.isEmpty()) {
        // The table serves only while the clipboard still holds its block.
        QString copied;
        for (int r = 1; r <= table.rowCount(); ++r) {
            for (int c = 1; c <= table.columnCount(); ++c)
                copied += table.at(r, c).Text;
        }
        if (CellBlockCompareText(copied) != CellBlockCompareText(text))
            table.clear();
    }
    if (table.isEmpty()) {
        const QList<QStringList> rows = ParseCellBlockText(text);
        if (rows.isEmpty())
            return;
        table.resize(int(rows.size()), int(rows.first().size()));
        for (int r = 1; r <= table.rowCount(); ++r) {
            for (int c = 1; c <= table.columnCount(); ++c)
                table.at(r, c) = {r, c, rows.at(r - 1).at(c - 1)};
        }
    }
    const int height = table.rowCount();
    const int width = table.columnCount();
    // A single column or line takes the block's size; a larger block repeats it.
    if (t.col == t.col2)
        t.col2 = t.col + width - 1;
    if (t.row == t.row2)
        t.row2 = t.row + height - 1;
    t.col2 = std::min(t.col2, grid.MaxCols());
    t.row2 = std::min(t.row2, m_rows->RowCount());
    if (t.col < 1 || t.row < 1)
        return;
    // The values with half of a surrogate pair alone are named once, for the whole paste.
    LoneSurrogates halves;
    m_pastedHalves = &halves;
    const auto named = qScopeGuard([&] {
        m_pastedHalves = nullptr;
        if (!halves.isEmpty())
            MsgBox(halves.text(), MB::OKOnly | MB::Exclamation);
    });
    for (int row = t.row, j = 1; row <= t.row2; ++row, j = j % height + 1) {
        if (!m_rows->IsPhotoRow(row))
            continue;
        QList<int> cols;
        QStringList values;
        for (int col = t.col, i = 1; col <= t.col2; ++col, i = i % width + 1) {
            // Locked cells and the file name, which carries the row's photo, are never written.
            if (col < PhotoListColumns::kTitleCol || col == m_columns.FileNameCol()
                || grid.format(col, row).locked || grid.format(col, row).type == CellType::Picture)
                continue;
            cols << col;
            values << table.at(j, i).Text;
        }
        if (cols.isEmpty())
            continue;
        m_suppressChange = true;
        for (qsizetype k = 0; k < cols.size(); ++k)
            grid.setText(cols[k], row, values[k]);
        m_suppressChange = false;
        // A row that cannot be written shows its old values again and the user is told; the paste ends there.
        if (!storeCells(row, cols))
            return;
    }
}

bool ListPhotoFolderCtl::gridClipboardKey(QKeyEvent* event)
{
    CellGrid& grid = *ocxSpread;
    const bool ctrlOnly = event->modifiers() == Qt::ControlModifier;
    const CellBlock b = grid.SelBlock();
    const bool realColumns = b.col != 0 && b.col != -1;
    switch (event->key()) {
    case Qt::Key_C:
        if (!ctrlOnly)
            return false;
        if (!grid.EditMode())
            Command_EditCopy();
        return true;
    case Qt::Key_V:
        if (!ctrlOnly)
            return false;
        if (realColumns && !grid.EditMode() && grid.ActiveCol() > 1)
            Command_EditPaste();
        return true;
    case Qt::Key_X:
        if (!ctrlOnly)
            return false;
        if (realColumns) {
            const int col = grid.ActiveCol();
            const int row = grid.ActiveRow();
            if (col >= 1 && row >= 1 && grid.format(col, row).locked)
                MsgBox(QStringLiteral("切り取りが出来ない項目です。"), MB::OKOnly);
            else if (!grid.EditMode())
                CopySpreadToClipboard(grid); // a copy: no cell is emptied
        }
        return true;
    case Qt::Key_F2:
        if (grid.ActiveCol() >= 1 && grid.ActiveRow() >= 1 && !grid.EditMode())
            grid.setEditMode(true);
        return true;
    default:
        return false;
    }
}

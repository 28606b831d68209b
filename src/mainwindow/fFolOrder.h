#pragma once
// "フォルダの並び替え": moves a sorting folder among its siblings ("↑", "↓"), each move written at once through
// FolderOrder. The caller rereads the album's tree after the window closed when moved() is true.
#include "mainwindow/FolderOrder.h"

#include <QDialog>

class AlbumStore;
class FolderList;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class fFolOrder : public QDialog {
    Q_OBJECT
public:
    fFolOrder(const FolderList& root, AlbumStore* store, QWidget* parent = nullptr);

    // Whether a move was written since the window opened.
    bool moved() const { return m_moved; }
    // cmdMove_Click: "↑" (0) or "↓" (1) on the selected folder.
    void cmdMove_Click(int direction);
    // Selects the folder of that path (tests and the moves).
    void select(const FolderOrder::Path& path);

    QTreeWidget* tvFolder = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void fill();
    FolderOrder::Path pathOf(QTreeWidgetItem* item) const;

    FolderOrder m_order;
    AlbumStore* m_store = nullptr;
    bool m_moved = false;
};

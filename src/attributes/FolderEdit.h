#pragma once
// The master editor "マスタ編集": the master's folder tree with new, rename and delete, drops of the master browser's
// folders and of its own, and the user masters it saves and deletes. Its rules are FolderEditRules; the window
// mirrors them. It works beside the master browser, which it shows at its right edge and refills after a save or a
// delete.
#include "attributes/FolderEditRules.h"

#include <QWidget>

class FolderNodeTree;
class MasterFolderTree;
class QComboBox;
class QPushButton;
class QToolBar;
class QAction;

class FolderEdit : public QWidget {
    Q_OBJECT
public:
    explicit FolderEdit(MasterFolderTree* browser, QWidget* parent = nullptr);

    void setFolderPath(const QString& folder) { m_rules.setFolderPath(folder); }
    void SetFolderList();
    // Shows the browser at the editor's right edge.
    void Command_MasterFolder();
    bool IsChange() const { return m_rules.IsChange(); }
    FolderEditRules& rules() { return m_rules; }
    FolderNodeTree* tree() const { return m_tree; }
    QComboBox* MasterCombo() const { return m_combo; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh(const QString& select = QString());
    void addNewFolder();
    void renameFolder();
    // The end of a label edit with `text`, and the rename it asks for.
    void labelEdited(const QString& text);
    void finishRename(const QString& path, const QString& text);
    void removeFolder();
    bool drop(const QList<struct DragEntry>& entries, const QString& target, bool copy, bool doDrop);

    FolderEditRules m_rules;
    MasterFolderTree* m_browser = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    FolderNodeTree* m_tree = nullptr;
    QString m_renaming; // the path of the folder whose label edit is open
    bool m_closeConfirmed = false;
};

// "マスタ編集...": the editor on the masters folder, modeless, with the browser beside it. There is one editor: while
// one is open, it is brought forward as it is (with its unsaved work) and given back.
FolderEdit* ShowFolderEdit(QWidget* parent, MasterFolderTree* browser, const QString& masterFolder);
// The open editor of `parent` (of the program when `parent` is null); nullptr when none is open.
FolderEdit* OpenFolderEdit(QWidget* parent);

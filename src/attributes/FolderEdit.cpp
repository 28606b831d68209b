/*
 * Builds the master editor window over FolderEditRules. Each button, toolbar action, tree drop and
 * label edit calls a rule, and refresh() then redraws the name combo, the button states and the
 * tree from the rules. A rename takes three steps: renameFolder opens the label editor and
 * remembers the folder's path, labelEdited takes the edited text once, and finishRename applies it
 * after the editor has closed. Closing asks the rules whether unsaved work may be dropped, unless
 * the close button has already asked. ShowFolderEdit and OpenFolderEdit keep a single visible
 * editor at a time.
 */
#include "attributes/FolderEdit.h"

#include "attributes/FolderNodeTree.h"
#include "attributes/MasterFolderTree.h"
#include "common/DragEntries.h"
#include "ui/FormHelpers.h"
#include "ui/LabelEditDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

FolderEdit::FolderEdit(MasterFolderTree* browser, QWidget* parent) : QWidget(parent, Qt::Window), m_browser(browser)
{
    setObjectName(QStringLiteral("FolderEdit"));
    setWindowTitle(QStringLiteral("マスタ編集"));
    // The window is deleted once closed, which is why OpenFolderEdit counts only visible editors.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("マスタ名"), this));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("MasterCombo"));
    m_combo->setEditable(true);
    m_combo->setToolTip(QStringLiteral("マスタを選択してください"));
    // Typed names never enter the list; the list comes only from the rules' master list, through
    // refresh.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    nameRow->addWidget(m_combo, 1);
    layout->addLayout(nameRow);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ocxToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* master = toolbar->addAction(QStringLiteral("既存マスタ"));
    master->setObjectName(QStringLiteral("MasterFolder"));
    QAction* newFolder = toolbar->addAction(QStringLiteral("フォルダの作成(&C)"));
    newFolder->setObjectName(QStringLiteral("EditFolderNew"));
    QAction* remove = toolbar->addAction(QStringLiteral("フォルダの削除(&D)"));
    remove->setObjectName(QStringLiteral("EditDelete"));
    QAction* rename = toolbar->addAction(QStringLiteral("名前の変更(&R)"));
    rename->setObjectName(QStringLiteral("FolderRename"));
    layout->addWidget(toolbar);

    m_tree = new FolderNodeTree(this);
    m_tree->setObjectName(QStringLiteral("ocxTreeView"));
    m_tree->setToolTip(QStringLiteral("マスタの編集を行います"));
    // Only folders the rules let go may be dragged: not the top folder, and not the one named like
    // the master.
    m_tree->setDragSource(DragEntryKind::MasterEditorFolder, false,
                          [this](const QString& path) { return m_rules.mayDrag(path); });
    m_tree->setDropHandler([this](const QList<DragEntry>& entries, const QString& target, bool copy, bool doDrop) {
        return drop(entries, target, copy, doDrop);
    });
    // Label editing opens only through renameFolder (F2, the toolbar, the menu, or after a new
    // folder), which also records the path in m_renaming.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree, 1);

    auto* buttons = new QHBoxLayout;
    m_new = new QPushButton(QStringLiteral("新規作成"), this);
    m_new->setObjectName(QStringLiteral("CmdClear"));
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    m_delete->setObjectName(QStringLiteral("CmdDelete"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("CmdUpdate"));
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {m_new, m_delete, m_save})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(master, &QAction::triggered, this, &FolderEdit::Command_MasterFolder);
    connect(newFolder, &QAction::triggered, this, &FolderEdit::addNewFolder);
    connect(remove, &QAction::triggered, this, &FolderEdit::removeFolder);
    connect(rename, &QAction::triggered, this, &FolderEdit::renameFolder);
    // The menu reuses the toolbar's actions. Remove and rename are disabled while the menu is open
    // on empty space, and are enabled again once exec returns, so the toolbar is not left
    // disabled.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(newFolder);
        menu.addAction(remove);
        menu.addAction(rename);
        remove->setEnabled(m_tree->itemAt(pos));
        rename->setEnabled(m_tree->itemAt(pos));
        menu.exec(m_tree->viewport()->mapToGlobal(pos));
        remove->setEnabled(true);
        rename->setEnabled(true);
    });
    // The end of a label edit is the rename; the node's text is what the rules make of it.
    auto* labels = new LabelEditDelegate(
        [this](const QModelIndex&, const QString& text) { labelEdited(text); }, m_tree);
    // However the editor ends, the pending path is dropped, so no later label edit is taken for
    // this rename.
    connect(labels, &QAbstractItemDelegate::closeEditor, this, [this] { m_renaming.clear(); });
    m_tree->setItemDelegate(labels);
    // When the user declines to discard unsaved work, the rules stay as they were and nothing is
    // redrawn.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (m_rules.LoadMaster(m_combo->itemText(index)))
            refresh();
    });
    // textEdited fires only for the user's typing and not for setEditText, so refresh() writing
    // the name back does not loop into setNameText.
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_rules.setNameText(text);
        refresh();
    });
    // The rules make a top folder named after the name text; it is selected and its label edit is
    // opened at once.
    connect(m_new, &QPushButton::clicked, this, [this] {
        m_rules.NewMaster();
        refresh(m_rules.topPath());
        renameFolder();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_rules.SaveMaster();
        // Keeps the same folder selected across the redraw.
        refresh(m_tree->selectedPath());
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_rules.DeleteMaster();
        refresh();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_rules.mayClose(true)) {
            m_closeConfirmed = true;
            close();
        }
    });
    // After a save or a delete the browser's master list is filled anew.
    m_rules.setOnMastersChanged([this] {
        if (m_browser)
            m_browser->ReSetMasterList();
    });
    ApplyScreenFont(this);
    // Every item of the toolbar stays in sight: the window is never narrower than the toolbar's items.
    toolbar->setMinimumWidth(toolbar->sizeHint().width());
    resize(420, 520);
    // A fresh editor shows the empty model of the rules.
    refresh();
}

void FolderEdit::SetFolderList()
{
    // Reads the master names again and empties the name field; ShowFolderEdit calls it only for a
    // new editor.
    m_rules.SetFolderList();
    refresh();
}

void FolderEdit::Command_MasterFolder()
{
    if (!m_browser)
        return;
    // Puts the browser's top-left corner one pixel past the editor's right frame edge.
    MoveForm(m_browser, QPoint(frameGeometry().right() + 1, frameGeometry().top()));
    m_browser->show();
    m_browser->raise();
}

void FolderEdit::refresh(const QString& select)
{
    // The combo items are rebuilt only when they differ from the rules' list. clear() would lose
    // the typed text, so that text is put back, and the rules' name text then wins.
    const QStringList list = m_rules.masterList();
    QStringList shown;
    for (int i = 0; i < m_combo->count(); ++i)
        shown << m_combo->itemText(i);
    if (shown != list) {
        const QString text = m_combo->currentText();
        m_combo->clear();
        m_combo->addItems(list);
        m_combo->setEditText(text);
    }
    // Not re-set when it is equal, so the cursor of a typing user is not moved.
    if (m_combo->currentText() != m_rules.nameText())
        m_combo->setEditText(m_rules.nameText());
    m_save->setEnabled(m_rules.saveEnabled());
    m_delete->setEnabled(m_rules.deleteEnabled());
    m_tree->showTop(m_rules.top());
    // An empty `select` keeps whatever selection the tree has after showing the top.
    if (!select.isEmpty())
        m_tree->selectPath(select);
}

void FolderEdit::addNewFolder()
{
    // With nothing selected the rules make a top folder, but only while the tree is empty; an
    // empty result means nothing was made.
    const QString made = m_rules.AddNewFolder(m_tree->selectedPath());
    if (made.isEmpty())
        return;
    refresh(made);
    renameFolder();
}

void FolderEdit::renameFolder()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The editable flag is set only here, so only a folder the rules still hold can be edited, and
    // only through this path.
    if (!item || !m_rules.container().SearchFolder(FolderNodeTree::pathOf(item)))
        return;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_renaming = FolderNodeTree::pathOf(item);
    m_tree->editItem(item);
}

void FolderEdit::labelEdited(const QString& text)
{
    // Only the end of an edit this window opened counts, and only once.
    if (m_renaming.isEmpty())
        return;
    // Clearing the path here makes a second end of the same edit return early above.
    const QString old = std::exchange(m_renaming, QString());
    // Decided once the editor has closed: a box shown while it is open takes its focus, and that would end the
    // edit a second time.
    QTimer::singleShot(0, this, [this, old, text] { finishRename(old, text); });
}

void FolderEdit::finishRename(const QString& path, const QString& text)
{
    const auto renamed = m_rules.RenameFolder(path, text);
    if (!renamed) {
        // Refused (its box has been shown): the old name again, and the edit opened once more.
        refresh(path);
        renameFolder();
        return;
    }
    // `*renamed` is the folder's new path; for a top folder it is just the new name.
    refresh(*renamed);
}

void FolderEdit::removeFolder()
{
    const QString path = m_tree->selectedPath();
    // RemoveFolder asks first; a declined question returns false and nothing is redrawn.
    if (!path.isEmpty() && m_rules.RemoveFolder(path))
        refresh();
}

// The return value tells the tree whether the drop is taken; with doDrop false it only answers
// that, with true it also performs the drop. Entries of other kinds are skipped.
bool FolderEdit::drop(const QList<DragEntry>& entries, const QString& target, bool copy, bool doDrop)
{
    // Only the first entry of the browser or of the editor counts.
    for (const DragEntry& entry : entries) {
        if (entry.kind == DragEntryKind::MasterFolder) {
            // A browser entry carries a value the browser resolves to its own folder; an unknown
            // one refuses the drop.
            const FolderList* source = m_browser ? m_browser->getFolderList(entry.value) : nullptr;
            if (!source || !m_rules.acceptsBrowserFolder(target))
                return false;
            if (doDrop) {
                const QString made = m_rules.dropBrowserFolder(*source, target);
                // When the rules made nothing (a name already taken), the target stays selected.
                refresh(made.isEmpty() ? target : made);
            }
            return true;
        }
        if (entry.kind == DragEntryKind::MasterEditorFolder) {
            if (!m_rules.acceptsEditorFolder(entry.value, target))
                return false;
            if (doDrop) {
                // With copy false the dragged folder is moved: it is copied under the target and
                // then removed.
                const QString made = m_rules.dropEditorFolder(entry.value, target, copy);
                refresh(made.isEmpty() ? target : made);
            }
            return true;
        }
    }
    return false;
}

void FolderEdit::closeEvent(QCloseEvent* event)
{
    // m_closeConfirmed is set only by the close button after its own question; it is read and
    // reset here, so every other close asks again.
    const bool confirmed = std::exchange(m_closeConfirmed, false);
    // A close the program asks for (the album or the program ends) may find the editor behind the main window: it
    // comes forward before it asks about its work, so that the user sees what the question is about.
    if (!confirmed && m_rules.unsaved())
        BringFormForward(this);
    // This question uses the folder-change wording, unlike the close button's.
    if (!confirmed && !m_rules.mayClose(false)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void FolderEdit::keyPressEvent(QKeyEvent* event)
{
    // F2 renames and Delete removes the current folder, as the toolbar does.
    if (event->key() == Qt::Key_F2) {
        renameFolder();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        removeFolder();
        return;
    }
    QWidget::keyPressEvent(event);
}

FolderEdit* OpenFolderEdit(QWidget* parent)
{
    // A closed editor waits for its deletion: it does not count.
    const auto shown = [](QWidget* w) {
        auto* editor = qobject_cast<FolderEdit*>(w);
        return editor && editor->isVisible() ? editor : nullptr;
    };
    // With a parent, only its direct children are searched; otherwise the program's top-level
    // windows are.
    if (parent) {
        for (FolderEdit* editor : parent->findChildren<FolderEdit*>(QString(), Qt::FindDirectChildrenOnly))
            if (shown(editor))
                return editor;
        return nullptr;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (FolderEdit* editor = shown(w))
            return editor;
    return nullptr;
}

FolderEdit* ShowFolderEdit(QWidget* parent, MasterFolderTree* browser, const QString& masterFolder)
{
    // One editor: chosen again, the open one comes forward with its work as it is (its list and name field are
    // not filled anew, which would empty the name its save needs), and the browser beside it.
    if (FolderEdit* open = OpenFolderEdit(parent)) {
        BringFormForward(open);
        open->Command_MasterFolder();
        return open;
    }
    auto* editor = new FolderEdit(browser, parent);
    // The folder is set first because SetFolderList reads the master names from it.
    editor->setFolderPath(masterFolder);
    editor->SetFolderList();
    editor->show();
    // The new editor is shifted 300 pixels left of where it first appeared, before the browser is
    // placed at its right edge.
    MoveForm(editor, QPoint(editor->x() - 300, editor->y()));
    editor->Command_MasterFolder();
    return editor;
}

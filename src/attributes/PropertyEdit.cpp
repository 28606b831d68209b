/*
 * Builds the 項目編集 dialog as a view of PropertyEditRules. Every list click, check-box toggle, name
 * edit, grid edit, paste and button press is handed to the rules and then followed by refresh,
 * which copies the rules' list, selection, name, button visibility and mode back onto the
 * controls. The two CellGrid models belong to the grids and the rules hold them by reference, so a
 * template the rules load fills the grids directly. The m_refreshing flag keeps the signals that
 * refresh itself raises from reaching the rules again. ShowPropertyEdit and ChooseNewAlbumTemplate
 * run the dialog modally and read the choice after exec returns.
 */
#include "attributes/PropertyEdit.h"

#include "attributes/CellGrid.h"
#include "ui/FormHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// CustomizeWindowHint with only the title and close hints gives a title bar whose one button is
// the close box, which ends in reject.
PropertyEdit::PropertyEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PropertyEdit"));
    setWindowTitle(QStringLiteral("項目編集"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* listSide = new QVBoxLayout;
    listSide->addWidget(new QLabel(QStringLiteral("テンプレート一覧"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LstTemplate"));
    listSide->addWidget(m_list);
    top->addLayout(listSide, 3);
    auto* frameSide = new QVBoxLayout;
    m_edit = new QCheckBox(QStringLiteral("テンプレートを編集する"), this);
    m_edit->setObjectName(QStringLiteral("ChkEditTemplate"));
    frameSide->addWidget(m_edit);
    m_frame = new QGroupBox(this);
    auto* frame = new QGridLayout(m_frame);
    frame->addWidget(new QLabel(QStringLiteral("テンプレート名"), m_frame), 0, 0, 1, 4);
    m_name = new QLineEdit(m_frame);
    m_name->setObjectName(QStringLiteral("TxtTemplate"));
    frame->addWidget(m_name, 1, 0, 1, 4);
    m_new = MakeButton(QStringLiteral("新規"), QStringLiteral("CmdNew"), m_frame);
    m_add = MakeButton(QStringLiteral("追加"), QStringLiteral("CmdAdd"), m_frame);
    m_update = MakeButton(QStringLiteral("更新"), QStringLiteral("CmdUpdate"), m_frame);
    m_delete = MakeButton(QStringLiteral("削除"), QStringLiteral("CmdDelete"), m_frame);
    m_clear = MakeButton(QStringLiteral("クリア"), QStringLiteral("CmdClear"), m_frame);
    // CmdNew and CmdAdd share the first cell of the button row; refresh decides the visibility of
    // each from newShown and addShown.
    frame->addWidget(m_new, 2, 0);
    frame->addWidget(m_add, 2, 0);
    frame->addWidget(m_update, 2, 1);
    frame->addWidget(m_delete, 2, 2);
    frame->addWidget(m_clear, 2, 3);
    frameSide->addWidget(m_frame);
    frameSide->addStretch();
    top->addLayout(frameSide, 3);
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    const std::pair<CellGrid**, QString> grids[] = {{&m_albumGrid, QStringLiteral("アルバムの項目")},
                                                    {&m_photoGrid, QStringLiteral("写真の項目")}};
    for (const auto& [grid, caption] : grids) {
        auto* pane = new QWidget(splitter);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        paneLayout->addWidget(new QLabel(caption, pane));
        *grid = new CellGrid(pane);
        (*grid)->setMaxCols(14);
        paneLayout->addWidget(*grid);
        splitter->addWidget(pane);
    }
    // The object names are set after the loop because the loop is what creates both grids.
    m_albumGrid->setObjectName(QStringLiteral("albumSpread"));
    m_photoGrid->setObjectName(QStringLiteral("photoSpread"));
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("テンプレート一覧からクリックで選択してください"), this));
    bottom->addStretch();
    m_read = MakeButton(QStringLiteral("自アルバムに反映"), QStringLiteral("CmdRead"), this);
    m_close = MakeButton(QStringLiteral("閉じる"), QStringLiteral("CmdClose"), this);
    bottom->addWidget(m_read);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    // The rules take both grids' models, so they are made only after both grids exist; the rules'
    // constructor sets 14 columns on each.
    m_rules = std::make_unique<PropertyEditRules>(*m_albumGrid->cells(), *m_photoGrid->cells());
    const QStringList headers = {QStringLiteral("項目名"), QStringLiteral("説明文"), QStringLiteral("キー")};
    // Headers go on model sections 0 to 2, which are the caption, description and key columns that
    // the rules number 1 to 3.
    for (CellGrid* grid : {m_albumGrid, m_photoGrid}) {
        for (int col = 1; col <= 3; ++col)
            grid->cells()->setHeaderData(col - 1, Qt::Horizontal, headers.at(col - 1));
        const bool photo = grid == m_photoGrid;
        // Only the edited row matters to the rules: they mark the items changed and may append an
        // empty row or clear an over-limit photo row, so refresh follows.
        connect(grid->cells(), &CellGridModel::cellEdited, this, [this, photo](int, int row) {
            if (m_refreshing)
                return;
            m_rules->gridChanged(photo, row);
            refresh();
        });
        // Ctrl+C and Ctrl+V copy and paste the selected block; every row a paste wrote passes the row check as a
        // typed row does.
        grid->setCopyKey(true);
        grid->setPasteKey(true);
        // A paste over rows 3 to 5 calls gridChanged for rows 3, 4 and 5; only the call for the
        // grid's last row can add a new empty row.
        connect(grid, &CellGrid::pasted, this, [this, photo](int, int row, int, int row2) {
            if (m_refreshing)
                return;
            for (int r = row; r <= row2; ++r)
                m_rules->gridChanged(photo, r);
            refresh();
        });
    }

    // The setCurrentRow in refresh emits currentRowChanged, and the guard keeps that from choosing
    // the entry again.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_refreshing)
            return;
        m_rules->chooseEntry(row);
        refresh();
    });
    connect(m_edit, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_rules->setEditing(on);
        refresh();
    });
    // textEdited fires only for typing, not for the setText in refresh, so this handler needs no
    // guard; the name decides between Add and Update/Delete and may load the default template.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_rules->setNameText(text);
        refresh();
    });
    connect(m_new, &QPushButton::clicked, this, [this] { run(&PropertyEditRules::cmdNew); });
    connect(m_add, &QPushButton::clicked, this, [this] { run(&PropertyEditRules::cmdAdd); });
    connect(m_update, &QPushButton::clicked, this, [this] { run(&PropertyEditRules::cmdUpdate); });
    connect(m_delete, &QPushButton::clicked, this, [this] { run(&PropertyEditRules::cmdDelete); });
    connect(m_clear, &QPushButton::clicked, this, [this] { run(&PropertyEditRules::cmdClear); });
    // cmdRead is true once a template was chosen; refresh still runs before accept closes the
    // window.
    connect(m_read, &QPushButton::clicked, this, [this] {
        const bool hide = m_rules->cmdRead();
        refresh();
        if (hide)
            accept();
    });
    // Closing here keeps the chosen template; the close box (reject) clears it.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_rules->cmdClose())
            accept();
    });
    ApplyScreenFont(this);
    resize(900, 600);
}

PropertyEdit::~PropertyEdit() = default;

void PropertyEdit::ClearSpreadAll()
{
    m_albumGrid->setMaxRows(0);
    m_photoGrid->setMaxRows(0);
}

// Calls a command of the rules through a member pointer and then refreshes, since any command may
// change the list, the name, the buttons or the grids.
void PropertyEdit::run(void (PropertyEditRules::*command)())
{
    ((*m_rules).*command)();
    refresh();
}

void PropertyEdit::refresh()
{
    m_refreshing = true;
    PropertyEditRules& r = *m_rules;
    // The list is rebuilt only when its count or some entry's text differs from the rules' list;
    // the lambda runs at once and compares entry by entry, so an unchanged list keeps its widget
    // items.
    if (m_list->count() != r.templateList().size() || [&] {
            for (int i = 0; i < m_list->count(); ++i) {
                if (m_list->item(i)->text() != r.templateList().at(i))
                    return true;
            }
            return false;
        }()) {
        m_list->clear();
        m_list->addItems(r.templateList());
    }
    m_list->setCurrentRow(r.selectedEntry());
    m_edit->setChecked(r.editing());
    m_frame->setVisible(r.editing());
    // The text is set only when it differs, so typing in the box does not have its caret reset by
    // the refresh the edit triggers.
    if (m_name->text() != r.nameText())
        m_name->setText(r.nameText());
    m_new->setVisible(r.newShown());
    m_add->setVisible(r.addShown());
    m_update->setVisible(r.updateShown());
    // Delete follows the update flag, so Update and Delete appear together.
    m_delete->setVisible(r.updateShown());
    m_read->setVisible(r.reflectShown());
    // In new-album mode the read button is relabelled and Close is hidden, so only reading or the
    // close box ends the window.
    m_read->setText(r.NewAlbum() ? QStringLiteral("読込み") : QStringLiteral("自アルバムに反映"));
    m_close->setVisible(!r.NewAlbum());
    // Columns 3 to 14 of both grids are hidden again on every refresh.
    for (CellGrid* grid : {m_albumGrid, m_photoGrid}) {
        for (int col = 3; col <= 14; ++col)
            grid->setColHidden(col, true);
    }
    m_refreshing = false;
}

void PropertyEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterForm(this);
    // Each show resets the rules: the list is read again, the grids are cleared and the first
    // entry is chosen; refresh then displays that state.
    m_rules->Activate();
    refresh();
}

void PropertyEdit::reject()
{
    // closeBox asks when items changed; answering No keeps the dialog open.
    if (m_rules->closeBox())
        QDialog::reject();
}

void PropertyEdit::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled first; every other key goes to QDialog.
    if (HandleHelpKey(this, event))
        return;
    QDialog::keyPressEvent(event);
}

TemplateEditorChoice ShowPropertyEdit(QWidget* parent, Album* album, const TemplateItemsApply& apply)
{
    // The window lives on the stack, and the album is set before exec so that Activate on the
    // first show already sees it.
    PropertyEdit window(parent);
    window.setAlbum(album);
    window.exec();
    TemplateEditorChoice choice{window.TemplateFileName(), window.IsChange()};
    // apply reads the grid models while the window still exists; ClearSpreadAll empties both grids
    // only afterwards.
    if (!choice.templateName.isEmpty() && apply)
        apply(choice.templateName, *window.albumSpread()->cells(), *window.photoSpread()->cells());
    window.ClearSpreadAll();
    return choice;
}

QString ChooseNewAlbumTemplate(QWidget* parent, Album* album)
{
    PropertyEdit window(parent);
    window.setAlbum(album);
    // New-album mode has to be set before exec, because Activate reads it when the window is
    // shown.
    window.setNewAlbum(true);
    window.exec();
    return window.TemplateFileName();
}

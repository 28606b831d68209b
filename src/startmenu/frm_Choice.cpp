#include "startmenu/frm_Choice.h"

#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Restores the pointer on every way out of a handler.
struct WaitCursor {
    // Override cursors stack; the destructor pops this one on every return path of the handler.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

frm_Choice::frm_Choice(const XmlNode& modeListRoot, const QStringList& standardList, const QString& commandLine,
                       bool isGeneralAlbum, const QString& editionCode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_root(modeListRoot)
    , m_standardList(standardList)
    , m_commandLine(commandLine)
    , m_isGeneralAlbum(isGeneralAlbum)
    , m_editionCode(editionCode)
{
    setObjectName(QStringLiteral("frm_Choice"));
    setWindowTitle(QStringLiteral("新規作成　適用要領・基準選択"));

    auto* heading = new QLabel(QStringLiteral("作成する電子納品データに適用する要領・基準を選択します。"), this);
    lst_Category = new QListWidget(this);
    lst_Section = new QListWidget(this);
    lst_Item = new QListWidget(this);
    cmd_Set = new QPushButton(QStringLiteral("設　定"), this);
    cmd_Close = new QPushButton(QStringLiteral("閉じる"), this);
    sb_Status = new QStatusBar(this);
    sb_Status->setSizeGripEnabled(false);

    auto* lists = new QHBoxLayout;
    lists->addWidget(lst_Category, 1);
    lists->addWidget(lst_Section, 1);
    // The item list gets twice the stretch of each of the other two lists.
    lists->addWidget(lst_Item, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Set);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    layout->addWidget(sb_Status);

    // setCurrentRow emits currentRowChanged too, so the constructor's selection of row 0 cascades
    // into loading the first category's sections and the first section's items.
    connect(lst_Category, &QListWidget::currentRowChanged, this, [this] { categorySelected(); });
    connect(lst_Section, &QListWidget::currentRowChanged, this, [this] { sectionSelected(); });
    // setItems disables the button again on every refill, so it needs a click on the current
    // list's item; a double click chooses even while it is disabled.
    connect(lst_Item, &QListWidget::itemClicked, this, [this] { cmd_Set->setEnabled(true); });
    connect(lst_Item, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(cmd_Set, &QPushButton::clicked, this, [this] { choose(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] {
        // Cleared before reject, so a closed dialog never reports a choice.
        m_choice.reset();
        reject();
    });

    cmd_Set->setEnabled(false);
    ApplyScreenFont(this);
    // Widths are measured over the whole catalogue before any list is filled, so the lists keep
    // their width when the selection changes.
    sizeListsToCatalogue();
    EnsureMinFormSize(this, 7000, 12000);
    lst_Category->addItems(CatalogueCategories(m_root));
    if (lst_Category->count() > 0)
        lst_Category->setCurrentRow(0);
}

void frm_Choice::sizeListsToCatalogue()
{
    // Each list is wide enough for the longest name it can show, whichever category and section is chosen.
    const QStringList categories = CatalogueCategories(m_root);
    QStringList sections;
    QStringList items;
    // Collects item names both at category level, where the "other" category keeps its items, and
    // at section level.
    const auto addItems = [&items](const QList<CatalogueItem>& found) {
        for (const CatalogueItem& item : found)
            items << item.name;
    };
    for (const QString& category : categories) {
        const CategoryContent content = ListCatalogueCategory(m_root, category);
        addItems(content.items);
        sections << content.sections;
        for (const QString& section : content.sections)
            addItems(ListCatalogueSection(m_root, category, section).items);
    }
    lst_Category->setMinimumWidth(ListWidthForTexts(lst_Category, categories));
    lst_Section->setMinimumWidth(ListWidthForTexts(lst_Section, sections));
    lst_Item->setMinimumWidth(ListWidthForTexts(lst_Item, items));
}

void frm_Choice::categorySelected()
{
    WaitCursor wait;
    // Signals are blocked while clearing, so sectionSelected does not run against a half-reset
    // state.
    lst_Section->blockSignals(true);
    lst_Section->clear();
    lst_Section->blockSignals(false);
    setItems({});
    m_subSections.clear();
    QListWidgetItem* current = lst_Category->currentItem();
    if (!current)
        return;
    const CategoryContent content = ListCatalogueCategory(m_root, current->text());
    // The "other" category has no sections: its items are shown directly and the section list
    // stays empty.
    if (current->text() == kOtherCategory) {
        setItems(content.items);
        return;
    }
    lst_Section->addItems(content.sections);
    // Selecting the first section fires sectionSelected, which fills the items.
    if (lst_Section->count() > 0)
        lst_Section->setCurrentRow(0);
}

void frm_Choice::sectionSelected()
{
    WaitCursor wait;
    setItems({});
    m_subSections.clear();
    QListWidgetItem* category = lst_Category->currentItem();
    QListWidgetItem* section = lst_Section->currentItem();
    if (!category || !section)
        return;
    const SectionContent content = ListCatalogueSection(m_root, category->text(), section->text());
    m_subSections = content.subSections;
    setItems(content.items);
    if (lst_Item->count() > 0)
        lst_Item->setCurrentRow(0);
}

void frm_Choice::setItems(const QList<CatalogueItem>& items)
{
    // Both are cleared and refilled together, keeping row n of the list and m_itemFiles[n] the
    // same item.
    lst_Item->clear();
    m_itemFiles.clear();
    cmd_Set->setEnabled(false);
    for (const CatalogueItem& item : items) {
        lst_Item->addItem(item.name);
        m_itemFiles << item.file;
    }
}

void frm_Choice::choose()
{
    const int row = lst_Item->currentRow();
    // The current row is -1 when nothing is current, and the bounds check also covers rows without
    // a file.
    if (row < 0 || row >= m_itemFiles.size())
        return;
    // Nothing from ChooseStandard, or a cancelled place dialog, leaves the dialog open for another
    // try.
    const auto standard = ChooseStandard(m_itemFiles[row], m_standardList, m_commandLine, m_isGeneralAlbum,
                                         m_editionCode);
    if (!standard)
        return;
    const auto place = SelectNewAlbumPath(standard->isGeneralAlbum, standard->request);
    if (!place)
        return;
    m_choice = std::make_pair(*standard, *place);
    accept();
}

void frm_Choice::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    if (event->key() == Qt::Key_Escape)
        return; // the window closes through "閉じる" only
    QDialog::keyPressEvent(event);
}

std::optional<std::pair<StandardChoice, NewAlbumPathChoice>>
frm_Choice::run(const XmlNode& modeListRoot, const QStringList& standardList, const QString& commandLine,
                bool isGeneralAlbum, const QString& editionCode, QWidget* parent)
{
    // Without a catalogue no window is shown: a critical message and nothing.
    if (!modeListRoot) {
        MsgBox(QStringLiteral("環境ファイルがロードされていません。処理を継続できないため、システムを終了します。"),
               MB::OKOnly | MB::Critical);
        return std::nullopt;
    }
    frm_Choice form(modeListRoot, standardList, commandLine, isGeneralAlbum, editionCode, parent);
    CenterForm(&form);
    // The exec result is not used; choice() alone says whether something was chosen.
    form.exec();
    return form.choice();
}

/*
 * Builds a dialog with one grid row per photo attribute, each with a combo of folder levels; it
 * refuses a level that another row already holds and hands the edited settings to the caller's
 * store. The constructor takes a working copy from FolderKeyRules::WorkingSettings and fills the
 * grid while m_filling is set, so levelChosen ignores those writes. levelChosen runs on each later
 * level edit and empties a level that is already taken. cmd_Set_Click folds the grid texts and the
 * check box back into the working copy through FolderKeyRules::Apply, then passes the copy to
 * m_store.
 */
#include "attributes/PhotoFolderKey.h"

#include "album/Property.h"
#include "album/PropertyList.h"
#include "attributes/CellGrid.h"
#include "attributes/FolderKeyRules.h"
#include "common/MessageSeam.h"
#include "common/Twips.h"
#include "ui/FormHelpers.h"
#include "ui/ProgramIcon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Grid columns are 1-based and row 0 is the header, so attribute i sits on row i + 1.
constexpr int kCaptionCol = 1;
constexpr int kLevelCol = 2;
} // namespace

PhotoFolderKey::PhotoFolderKey(const std::shared_ptr<SetFolder>& current, const PropertyListPtr& photoAttributes,
                               Store store, QWidget* parent)
    : QDialog(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("PhotoFolderKey"));
    setWindowTitle(QStringLiteral("フォルダ名自動入力設定"));
    setWindowIcon(ProgramIcon());
    Label1 = new QLabel(QStringLiteral("写真属性ごとの自動設定する仕分け箱フォルダの階層を指定してください"), this);
    sprList = new CellGrid(this);
    sprList->setObjectName(QStringLiteral("sprList"));
    sprList->setCellTips(true);
    sprList->setCopyKey(true);
    chk_SetFolderMove = new QCheckBox(QStringLiteral("写真ファイル移動時に属性情報を上書きする"), this);
    cmd_Set = new QPushButton(QStringLiteral("設定"), this);
    cmd_Close = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {cmd_Set, cmd_Close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chk_SetFolderMove);
    buttons->addStretch();
    buttons->addWidget(cmd_Set);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(sprList, 1);
    layout->addLayout(buttons);

    // Used when photoAttributes is null, so WorkingSettings gets an empty list instead of a
    // dereferenced null pointer.
    const PropertyList none;
    m_settings = FolderKeyRules::WorkingSettings(current, photoAttributes ? *photoAttributes : none);
    const PropertyListPtr& items = m_settings->PhotoPropertyList();
    const QStringList entries = FolderKeyRules::LevelEntries();
    // m_filling stays true while the grid is filled, so levelChosen returns at once for any
    // cellChanged these writes raise.
    m_filling = true;
    sprList->setMaxCols(2);
    sprList->setText(kCaptionCol, 0, QStringLiteral("属性名"));
    sprList->setText(kLevelCol, 0, QStringLiteral("階層"));
    sprList->setColWidth(kCaptionCol, 30);
    sprList->setColWidth(kLevelCol, 14);
    sprList->setMaxRows(items->count());
    CellGridModel& cells = *sprList->cells();
    for (int i = 0; i < items->count(); ++i) {
        const PropertyPtr& item = items->items()[i];
        const int row = i + 1;
        cells.setText(kCaptionCol, row, item->Caption());
        cells.setLocked(kCaptionCol, row, true);
        cells.setCellType(kLevelCol, row, CellType::ComboBox);
        cells.setComboItems(kLevelCol, row, entries);
        // LevelOf turns the attribute's text into an index into entries; QStringList::value gives
        // an empty string for an index out of range, which leaves the cell blank.
        cells.setText(kLevelCol, row, entries.value(FolderKeyRules::LevelOf(item->text())));
    }
    // Protection is switched on after every caption cell is locked; the level cells are not
    // locked.
    cells.setProtect(true);
    chk_SetFolderMove->setChecked(m_settings->SetFolderMoveEnabled());
    m_filling = false;

    connect(sprList, &CellGrid::cellChanged, this, [this](int col, int row) {
        if (col == kLevelCol)
            levelChosen(row);
    });
    connect(cmd_Set, &QPushButton::clicked, this, &PhotoFolderKey::cmd_Set_Click);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::reject);

    // The size is given in twips and converted to pixels.
    resize(twips::toPixels(6000), twips::toPixels(6500));
    ApplyScreenFont(this);
    CenterForm(this);
}

// Reads the level column from row 1 to MaxRows, so index i of the list belongs to the attribute on
// row i + 1. LevelTaken and Apply both receive the list in this order.
QStringList PhotoFolderKey::levelTexts() const
{
    QStringList texts;
    for (int row = 1; row <= sprList->MaxRows(); ++row)
        texts << sprList->text(kLevelCol, row);
    return texts;
}

void PhotoFolderKey::levelChosen(int row)
{
    // LevelTaken gets the 0-based index of the changed row within levelTexts. Changes made while
    // m_filling is set, including the clearing below, return here.
    if (m_filling || !FolderKeyRules::LevelTaken(levelTexts(), row - 1))
        return;
    // The branded title: the message names this installation's program.
    MsgBox(FolderKeyRules::LevelTakenText(sprList->text(kLevelCol, row)), MB::OKOnly);
    // Clearing the cell is itself a cell change; m_filling keeps that change from running this
    // check again.
    m_filling = true;
    sprList->setText(kLevelCol, row, QString());
    m_filling = false;
}

void PhotoFolderKey::cmd_Set_Click()
{
    // Apply writes the grid's levels and the check box into m_settings before the store runs, so a
    // failed save still leaves them changed in the working copy.
    FolderKeyRules::Apply(*m_settings, levelTexts(), chk_SetFolderMove->isChecked());
    bool saved = false;
    try {
        // A missing store counts as a failed save, and an exception from the store is caught and
        // reported the same way.
        saved = m_store && m_store(m_settings);
    } catch (const std::exception&) {
        saved = false;
    }
    if (saved)
        MsgBox(QStringLiteral("設定しました"), MB::OKOnly | MB::Information, QStringLiteral("設定完了"));
    else
        MsgBox(QStringLiteral("フォルダ名自動設定を保存できませんでした。"), MB::OKOnly | MB::Critical);
}

/*
 * Builds the dialog that lists the standards as grid rows of name, shown flag and a hidden file
 * column, lets the user reorder them and writes them back. The constructor loads the rows with
 * ModeOrder::LoadRows and puts them in the grid through showRows. From then on the grid alone
 * holds the state: rows() reads it back in display order, Change_SprRow rewrites it after
 * ModeOrder::MoveRow, and cmdSettei_Click hands it to ModeOrder::Save and, once written, calls
 * LoadModeOrder on the same file.
 */
#include "startmenu/frm_ModeOrder.h"

#include "attributes/CellGrid.h"
#include "common/Cp932Losses.h"
#include "common/MessageSeam.h"
#include "common/Twips.h"
#include "startmenu/StandardsCatalogue.h"
#include "ui/FormHelpers.h"
#include "ui/ProgramIcon.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Row 0 holds the headings and data rows start at 1; the file column is hidden but carried through
// every move and save, so each row keeps its file.
constexpr int kNameCol = 1;
constexpr int kFlagCol = 2;
constexpr int kFileCol = 3;
} // namespace

frm_ModeOrder::frm_ModeOrder(const QString& statusFile, const QString& envFolder, const QString& editionCode,
                             QWidget* parent)
    : QDialog(parent), m_statusFile(statusFile)
{
    setObjectName(QStringLiteral("frm_ModeOrder"));
    setWindowTitle(QStringLiteral("表示要領・基準設定"));
    setWindowIcon(ProgramIcon());
    Frame1 = new QGroupBox(QStringLiteral("表示・順序"), this);
    spr_ModeOrder = new CellGrid(Frame1);
    spr_ModeOrder->setObjectName(QStringLiteral("spr_ModeOrder"));
    spr_ModeOrder->setCellTips(true);
    spr_ModeOrder->setCopyKey(true);
    cmd_Up = new QPushButton(QStringLiteral("↑"), Frame1);
    cmd_Down = new QPushButton(QStringLiteral("↓"), Frame1);
    cmdSettei = new QPushButton(QStringLiteral("設定"), this);
    cmd_Back = new QPushButton(QStringLiteral("戻　る"), this);
    // With auto-default off, none of these buttons becomes the dialog's default when focused, so
    // Enter does not press one.
    for (QPushButton* b : {cmd_Up, cmd_Down, cmdSettei, cmd_Back})
        b->setAutoDefault(false);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(cmd_Up);
    moves->addWidget(cmd_Down);
    moves->addStretch();
    auto* frame = new QHBoxLayout(Frame1);
    frame->addWidget(spr_ModeOrder, 1);
    frame->addLayout(moves);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSettei);
    buttons->addWidget(cmd_Back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);

    spr_ModeOrder->setMaxCols(3);
    spr_ModeOrder->setText(kNameCol, 0, QStringLiteral("要領・基準"));
    spr_ModeOrder->setText(kFlagCol, 0, QStringLiteral("表示・非表示"));
    spr_ModeOrder->setColWidth(kNameCol, 40);
    spr_ModeOrder->setColWidth(kFlagCol, 10);
    spr_ModeOrder->setColHidden(kFileCol, true);
    // LoadRows fills this with a message when something could not be read; the rows that did load
    // are shown first, then the warning.
    QString unreadable;
    showRows(ModeOrder::LoadRows(statusFile, envFolder, editionCode, &unreadable));
    if (!unreadable.isEmpty())
        MsgBox(unreadable, MB::OKOnly | MB::Exclamation, QStringLiteral("設定確認"));

    connect(cmd_Up, &QPushButton::clicked, this, [this] { Change_SprRow(0); });
    connect(cmd_Down, &QPushButton::clicked, this, [this] { Change_SprRow(1); });
    connect(cmdSettei, &QPushButton::clicked, this, &frm_ModeOrder::cmdSettei_Click);
    connect(cmd_Back, &QPushButton::clicked, this, &QDialog::reject);

    // The size is given in twips and converted; the form is not yet visible, so CenterForm waits
    // for its show, when its size is final.
    resize(twips::toPixels(7000), twips::toPixels(5000));
    ApplyScreenFont(this);
    CenterForm(this);
}

void frm_ModeOrder::showRows(const QList<ModeOrder::Row>& rows)
{
    CellGridModel& cells = *spr_ModeOrder->cells();
    // Grid row i+1 holds list entry i; name and file cells are locked, the flag is a combo of "1"
    // and "0", and protection is turned on once every row is set.
    spr_ModeOrder->setMaxRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 1;
        cells.setRowTexts(row, kNameCol, {rows[i].name, rows[i].flag, rows[i].file});
        cells.setLocked(kNameCol, row, true);
        cells.setCellType(kFlagCol, row, CellType::ComboBox);
        cells.setComboItems(kFlagCol, row, {QStringLiteral("1"), QStringLiteral("0")});
        cells.setLocked(kFileCol, row, true);
    }
    cells.setProtect(true);
}

QList<ModeOrder::Row> frm_ModeOrder::rows() const
{
    QList<ModeOrder::Row> rows;
    // Reads rows 1 to MaxRows, so the list order is the display order that Save writes.
    for (int row = 1; row <= spr_ModeOrder->MaxRows(); ++row)
        rows.append({spr_ModeOrder->text(kNameCol, row), spr_ModeOrder->text(kFlagCol, row),
                     spr_ModeOrder->text(kFileCol, row)});
    return rows;
}

void frm_ModeOrder::Change_SprRow(int direction)
{
    QList<ModeOrder::Row> all = rows();
    // Column 0 is raised to 1 so that the active cell stays in a data column after the move.
    const int col = std::max(spr_ModeOrder->ActiveCol(), 1);
    // The active grid row is 1-based and the list 0-based; a negative result means nothing moved.
    // If MoveRow returns 1, for example, the active cell becomes row 2.
    const int moved = ModeOrder::MoveRow(all, spr_ModeOrder->ActiveRow() - 1, direction);
    if (moved < 0)
        return;
    CellGridModel& cells = *spr_ModeOrder->cells();
    // MoveRow reorders the list, so every row is written back, not only the two that changed
    // places.
    for (int i = 0; i < all.size(); ++i)
        cells.setRowTexts(i + 1, kNameCol, {all[i].name, all[i].flag, all[i].file});
    spr_ModeOrder->setActiveCell(col, moved + 1);
}

void frm_ModeOrder::cmdSettei_Click()
{
    Cp932Losses losses;
    QString why;
    switch (ModeOrder::Save(m_statusFile, rows(), &losses, &why)) {
    case ModeOrder::SaveResult::AllHidden:
        MsgBox(QStringLiteral("全ての項目を非表示には設定できません"), MB::OKOnly | MB::Exclamation,
               QStringLiteral("設定確認"));
        break;
    case ModeOrder::SaveResult::Written:
        // Once written, LoadModeOrder reads the status file again; the message gets the losses
        // appended and an exclamation icon when there are any.
        LoadModeOrder(m_statusFile);
        MsgBox(losses.appendedTo(QStringLiteral("設定しました"), m_statusFile),
               losses.isEmpty() ? MB::OKOnly | MB::Information : MB::OKOnly | MB::Exclamation,
               QStringLiteral("設定完了"));
        break;
    case ModeOrder::SaveResult::Failed:
        // The reason, when there is one, follows on a new line.
        MsgBox(QStringLiteral("Ystatus.ini を書き込めません。") + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
               MB::OKOnly | MB::Critical, QStringLiteral("設定確認"));
        break;
    }
}

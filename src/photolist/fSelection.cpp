/*
 * Builds the bulk-selection dialog and runs its commands. The constructor lays out the current
 * folder, three scope options and six command buttons, and wires each button to cmdSel_Click with
 * its index. A click asks for confirmation using the scope read from the options. It then passes
 * the index, as a BulkSelection::Command, to BulkSelection::Run on the PhotoList, and calls the
 * refresh callback when photos were processed.
 */
#include "photolist/fSelection.h"

#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"
#include "ui/ProgramIcon.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

fSelection::fSelection(PhotoList* photos, const QString& currentFolder, bool deliveryShown,
                       std::function<void()> refresh, QWidget* parent)
    : QDialog(parent), m_photos(photos), m_current(currentFolder), m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("fSelection"));
    setWindowTitle(QStringLiteral("選択ダイアログ"));
    setWindowIcon(ProgramIcon());

    fraFolder = new QGroupBox(QStringLiteral("現在選択されているフォルダ"), this);
    lblFolder = new QLabel(currentFolder, fraFolder);
    (new QVBoxLayout(fraFolder))->addWidget(lblFolder);

    fraScope = new QGroupBox(QStringLiteral("対象写真"), this);
    auto* scopeLayout = new QVBoxLayout(fraScope);
    const char* scopeTexts[3] = {"全写真を対象", "指定したフォルダのみ対象", "指定したフォルダ以下全ての写真が対象"};
    // The options are added in the order 1, 2, 0, so the folder-only option shows first and the
    // whole-album option last. Each keeps the index scope() reads: 0 all, 1 folder, 2 folder and
    // below.
    for (int i : {1, 2, 0}) {
        optOption[i] = new QRadioButton(QString::fromUtf8(scopeTexts[i]), fraScope);
        scopeLayout->addWidget(optOption[i]);
    }
    optOption[1]->setChecked(true);
    // With no folder (blank after trimming), both folder options are disabled, though option 1
    // keeps its check.
    if (currentFolder.trimmed().isEmpty()) {
        optOption[1]->setEnabled(false);
        optOption[2]->setEnabled(false);
    }

    const char* buttonTexts[6] = {"全選択", "全解除", "全選択", "全解除", "電子納品対象のみ選択", "印刷対象のみ選択"};
    fraPrint = new QGroupBox(QStringLiteral("印刷"), this);
    fraDelivery = new QGroupBox(QStringLiteral("電子納品"), this);
    auto* printLayout = new QHBoxLayout(fraPrint);
    auto* deliveryLayout = new QHBoxLayout(fraDelivery);
    for (int i = 0; i < 6; ++i) {
        // Buttons 2 to 4 go in the print box and 0, 1 and 5 in the delivery box. The index, not
        // the box, decides the command.
        const bool print = i >= 2 && i <= 4;
        cmdSel[i] = new QPushButton(QString::fromUtf8(buttonTexts[i]), print ? fraPrint : fraDelivery);
        // The button does not become the default when focused, so Enter does not press a command.
        cmdSel[i]->setAutoDefault(false);
        (print ? printLayout : deliveryLayout)->addWidget(cmdSel[i]);
        connect(cmdSel[i], &QPushButton::clicked, this, [this, i] { cmdSel_Click(i); });
    }
    fraDelivery->setVisible(deliveryShown);
    // Button 4 sits in the print box, so hiding the delivery box leaves it shown; it is hidden on
    // its own.
    cmdSel[4]->setVisible(deliveryShown);

    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraFolder);
    layout->addWidget(fraScope);
    layout->addWidget(fraPrint);
    layout->addWidget(fraDelivery);
    layout->addLayout(bottom);
    ApplyScreenFont(this);
    CenterForm(this);
}

BulkSelection::Scope fSelection::scope() const
{
    if (optOption[0]->isChecked())
        return BulkSelection::Scope::All;
    return optOption[2]->isChecked() ? BulkSelection::Scope::FolderAndBelow : BulkSelection::Scope::Folder;
}

void fSelection::cmdSel_Click(int index)
{
    if (index < 0 || index > 5 || !m_photos)
        return;
    // The button index is taken as the command's value, so the order of the buttons must follow
    // BulkSelection::Command.
    const auto command = static_cast<BulkSelection::Command>(index);
    if (MsgBox(BulkSelection::ConfirmText(command, scope(), m_current), MB::YesNo | MB::Exclamation,
               QStringLiteral("設定変更確認"))
        != MsgResult::Yes)
        return;
    const BulkSelection::Outcome outcome = BulkSelection::Run(*m_photos, command, scope(), m_current);
    // The list is redrawn only when photos were processed. When none matched and nothing failed, a
    // notice says so. A failure shows nothing here.
    if (outcome.processed > 0) {
        if (m_refresh)
            m_refresh();
    } else if (!outcome.failed) {
        MsgBox(QStringLiteral("対象写真がありませんでした"), MB::OKOnly | MB::Information, QStringLiteral("メッセージ"));
    }
}

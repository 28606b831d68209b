/*
 * Edits a ShapeSettings in a modal dialog: shape, border style, width and colour, and fill style
 * and colour, all preset from the current settings. The shape combo carries the shape codes as
 * item data, while the border and fill combos use their index directly as the style number. A Help
 * button shows that a border wider than 1 is drawn solid. ask runs the dialog and returns settings
 * on OK.
 */
#include "imaging/ShapeSettingsDialog.h"

#include "ui/FormHelpers.h"
#include "imaging/DialogButtons.h"
#include "common/MessageSeam.h"
#include "imaging/ColourButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ShapeSettingsDialog::ShapeSettingsDialog(const ShapeSettings& current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShapeSettingsDialog"));
    setWindowTitle(QStringLiteral("詳細設定"));
    cboShape = new QComboBox(this);
    for (const ShapeChoice& choice : ShapeChoices())
        cboShape->addItem(choice.name, choice.code);
    // findData gives -1 for a code not listed, and qMax turns that into the first entry: code 1234
    // selects 直線.
    cboShape->setCurrentIndex(qMax(0, cboShape->findData(current.shapeCode)));
    cboBorderStyle = new QComboBox(this);
    cboBorderStyle->addItems(BorderStyleNames());
    // The index equals the style number because BorderStyleNames lists styles 0 to 5 in order; a
    // stored 9 shows as 5 and -2 as 0.
    cboBorderStyle->setCurrentIndex(qBound(0, current.borderStyle, cboBorderStyle->count() - 1));
    txtBorderWidth = new QSpinBox(this);
    txtBorderWidth->setRange(1, 100);
    txtBorderWidth->setSuffix(QStringLiteral(" ピクセル"));
    // The spin box clamps a preset outside 1 to 100, so 0 shows as 1.
    txtBorderWidth->setValue(current.borderWidth);
    cmdBorderColor = new ColourButton(current.borderColor, this);
    cboFillStyle = new QComboBox(this);
    cboFillStyle->addItems(FillStyleNames());
    // The same index-equals-style rule holds for fill styles 0 to 7.
    cboFillStyle->setCurrentIndex(qBound(0, current.fillStyle, cboFillStyle->count() - 1));
    cmdFillColor = new ColourButton(current.fillColor, this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("シェープ(&S)"), cboShape);
    form->addRow(QStringLiteral("ボーダースタイル(&T)"), cboBorderStyle);
    form->addRow(QStringLiteral("ボーダー幅(&W)"), txtBorderWidth);
    form->addRow(QStringLiteral("ボーダー色(&B)"), cmdBorderColor);
    form->addRow(QStringLiteral("塗りつぶし(&F)"), cboFillStyle);
    form->addRow(QStringLiteral("塗りつぶし色(&C)"), cmdFillColor);
    auto* buttons = OkCancelButtons(this, QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("ヘルプ(&H)"));
    // The Help role emits helpRequested without closing the dialog; showHelp is static, so the
    // lambda captures nothing.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { showHelp(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    ApplyScreenFont(this);
}

void ShapeSettingsDialog::showHelp()
{
    MsgBox(QStringLiteral("ボーダー幅を「１」以外に設定した場合は、ボーダースタイルの設定は無効になります。（実線のみ）"),
           MB::OKOnly | MB::Information, QStringLiteral("ﾒｯｾｰｼﾞ"));
}

ShapeSettings ShapeSettingsDialog::settings() const
{
    ShapeSettings s;
    s.shapeCode = cboShape->currentData().toInt();
    // The combo index maps back to the same style number that set it.
    s.borderStyle = cboBorderStyle->currentIndex();
    s.borderWidth = txtBorderWidth->value();
    s.borderColor = cmdBorderColor->colour();
    s.fillStyle = cboFillStyle->currentIndex();
    s.fillColor = cmdFillColor->colour();
    return s;
}

std::optional<ShapeSettings> ShapeSettingsDialog::ask(const ShapeSettings& current, QWidget* parent)
{
    ShapeSettingsDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

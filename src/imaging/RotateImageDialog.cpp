/*
 * Asks in a modal dialog for a rotation angle in degrees, from -360 to 360 with two decimals,
 * preset to 90 each time it opens. ask creates the dialog, runs it and returns angle() on OK or
 * nothing on cancel. The label states the sign convention and that newly exposed areas become
 * white.
 */
#include "imaging/RotateImageDialog.h"

#include "ui/FormHelpers.h"
#include "imaging/DialogButtons.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

RotateImageDialog::RotateImageDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RotateImageDialog"));
    setWindowTitle(QStringLiteral("回転"));
    txtAngle = new QDoubleSpinBox(this);
    // The range allows a full turn in either direction.
    txtAngle->setRange(-360.0, 360.0);
    txtAngle->setDecimals(2);
    txtAngle->setSuffix(QStringLiteral(" 度"));
    txtAngle->setValue(90.0);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("角度(&A)"), txtAngle);
    auto* buttons = OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("正の角度で時計回り、負の角度で反時計回りに回転します。"
                                                "広がった部分は白になります。"),
                                 this));
    layout->addWidget(buttons);
    ApplyScreenFont(this);
}

double RotateImageDialog::angle() const
{
    // The spin box has already rounded the value to two decimals.
    return txtAngle->value();
}

std::optional<double> RotateImageDialog::ask(QWidget* parent)
{
    RotateImageDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.angle();
}

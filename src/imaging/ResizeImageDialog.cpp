/*
 * Asks for a new image size in a modal dialog: two spin boxes from 1 to kMaximumSide preset to the
 * current size, plus a keep-aspect check box that starts checked. Each change to one box calls
 * follow, which, while the box is checked, recomputes the other side from the current image's
 * height-to-width ratio. ask builds the dialog, runs it and returns chosenSize on OK.
 */
#include "imaging/ResizeImageDialog.h"

#include "common/Rounding.h"
#include "ui/FormHelpers.h"
#include "imaging/DialogButtons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kMaximumSide = 32767;
}

ResizeImageDialog::ResizeImageDialog(const QSize& current, QWidget* parent) : QDialog(parent), m_current(current)
{
    setObjectName(QStringLiteral("ResizeImageDialog"));
    setWindowTitle(QStringLiteral("サイズ変更"));
    txtWidth = new QSpinBox(this);
    txtHeight = new QSpinBox(this);
    for (QSpinBox* box : {txtWidth, txtHeight}) {
        // The range is set before the values, so a current side above 32767 is clamped into it.
        box->setRange(1, kMaximumSide);
        box->setSuffix(QStringLiteral(" ピクセル"));
    }
    txtWidth->setValue(current.width());
    txtHeight->setValue(current.height());
    chkKeepAspect = new QCheckBox(QStringLiteral("縦横比を保持(&A)"), this);
    chkKeepAspect->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("幅(&W)"), txtWidth);
    form->addRow(QStringLiteral("高さ(&H)"), txtHeight);
    form->addRow(chkKeepAspect);
    auto* buttons = OkCancelButtons(this);
    // Connected after presetting, so the initial setValue calls do not make one side recompute the
    // other.
    connect(txtWidth, &QSpinBox::valueChanged, this, [this] { follow(txtWidth); });
    connect(txtHeight, &QSpinBox::valueChanged, this, [this] { follow(txtHeight); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    ApplyScreenFont(this);
}

// With the proportions kept, the other side follows the changed one once.
void ResizeImageDialog::follow(QSpinBox* changed)
{
    // An empty current size would make the ratio divide by zero, so the sides then change
    // independently.
    if (!chkKeepAspect->isChecked() || m_current.isEmpty())
        return;
    // The ratio comes from the original size, not from the boxes, so rounding never accumulates:
    // 640×480 gives 0.75, width 101 gives 75.75, which becomes 76.
    const double ratio = double(m_current.height()) / m_current.width();
    if (changed == txtWidth) {
        // Blocking stops the changed height from calling follow again and rewriting the width.
        const QSignalBlocker block(txtHeight);
        // qBound catches extreme ratios: for a 1×1000 image, width 100 asks for 100000 and gets
        // 32767.
        txtHeight->setValue(qBound(1, RoundHalfEven(txtWidth->value() * ratio), kMaximumSide));
    } else {
        const QSignalBlocker block(txtWidth);
        txtWidth->setValue(qBound(1, RoundHalfEven(txtHeight->value() / ratio), kMaximumSide));
    }
}

QSize ResizeImageDialog::chosenSize() const
{
    return QSize(txtWidth->value(), txtHeight->value());
}

std::optional<QSize> ResizeImageDialog::ask(const QSize& current, QWidget* parent)
{
    ResizeImageDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenSize();
}

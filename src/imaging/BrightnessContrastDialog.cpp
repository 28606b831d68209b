/*
 * Builds a modal dialog with two rows, brightness and contrast, each a slider and a spin box from
 * -100 to 100, above a label showing a preview of the adjusted image. The constructor shrinks the
 * image once. Every change to either row re-runs the adjustment on that reduced copy only. ask()
 * creates the dialog, runs it and returns the spin box values only when it is accepted.
 */
#include "imaging/BrightnessContrastDialog.h"

#include "ui/FormHelpers.h"
#include "imaging/DialogButtons.h"
#include "imaging/ImageOperations.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kPreviewSide = 320;
}

BrightnessContrastDialog::BrightnessContrastDialog(const QImage& image, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BrightnessContrastDialog"));
    setWindowTitle(QStringLiteral("明るさ・コントラスト調整"));
    // Only an image wider or taller than 320 pixels is scaled, keeping its proportions; for
    // example 1280x960 becomes 320x240, so each preview adjusts 76,800 pixels instead of about 1.2
    // million.
    m_reduced = image.width() > kPreviewSide || image.height() > kPreviewSide
        ? image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    picPreview = new QLabel(this);
    picPreview->setAlignment(Qt::AlignCenter);
    picPreview->setMinimumSize(kPreviewSide, kPreviewSide * 3 / 4);

    auto* grid = new QGridLayout;
    // The slider and box are taken by reference so that the calls below fill in the member
    // pointers.
    auto pair = [this, grid](int row, const QString& caption, QSlider*& slider, QSpinBox*& box) {
        slider = new QSlider(Qt::Horizontal, this);
        box = new QSpinBox(this);
        slider->setRange(-100, 100);
        box->setRange(-100, 100);
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        // The two-way connections keep slider and box in step without looping, since setValue
        // emits valueChanged only when the value actually changes.
        connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        // Only the spin box triggers the preview, so a slider move reaches it through the box,
        // once per change.
        connect(box, &QSpinBox::valueChanged, this, [this] { preview(); });
    };
    pair(0, QStringLiteral("明るさ(&B)"), sldBrightness, txtBrightness);
    pair(1, QStringLiteral("コントラスト(&C)"), sldContrast, txtContrast);

    auto* buttons = OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picPreview, 1);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    ApplyScreenFont(this);
    // Draws the first preview with both values at 0.
    preview();
}

void BrightnessContrastDialog::preview()
{
    const BrightnessContrast v = values();
    picPreview->setPixmap(QPixmap::fromImage(
        ImageOperations::AdjustBrightnessContrast(m_reduced, v.brightness, v.contrast)));
}

BrightnessContrast BrightnessContrastDialog::values() const
{
    return {txtBrightness->value(), txtContrast->value()};
}

std::optional<BrightnessContrast> BrightnessContrastDialog::ask(const QImage& image, QWidget* parent)
{
    BrightnessContrastDialog dialog(image, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog is still alive here, so its values can be read after exec returns.
    return dialog.values();
}

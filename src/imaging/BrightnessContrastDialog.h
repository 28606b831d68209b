#pragma once
// "明るさ・コントラスト調整": brightness and contrast from -100 to 100, previewed on a reduced copy of the image.
#include "imaging/EditorDialogs.h"

#include <QDialog>
#include <QImage>

#include <optional>

class QLabel;
class QSlider;
class QSpinBox;

class BrightnessContrastDialog : public QDialog {
    Q_OBJECT
public:
    BrightnessContrastDialog(const QImage& image, QWidget* parent = nullptr);
    BrightnessContrast values() const;
    // Shows the dialog modally: the values on OK, nothing when cancelled.
    static std::optional<BrightnessContrast> ask(const QImage& image, QWidget* parent);

    QSlider* sldBrightness = nullptr;
    QSpinBox* txtBrightness = nullptr;
    QSlider* sldContrast = nullptr;
    QSpinBox* txtContrast = nullptr;
    QLabel* picPreview = nullptr;

private:
    void preview();
    QImage m_reduced;
};

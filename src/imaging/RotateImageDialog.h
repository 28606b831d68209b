#pragma once
// "回転": the angle by which the editor turns its image, in degrees, positive clockwise.
#include <QDialog>

#include <optional>

class QDoubleSpinBox;

class RotateImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit RotateImageDialog(QWidget* parent = nullptr);
    double angle() const;
    // Shows the dialog modally: the angle on OK, nothing when cancelled.
    static std::optional<double> ask(QWidget* parent);

    QDoubleSpinBox* txtAngle = nullptr;
};

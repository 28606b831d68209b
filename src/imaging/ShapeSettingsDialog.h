#pragma once
// "詳細設定": the shape of the settings tool and the border and fill of every figure the editor draws.
#include "imaging/ShapeSettings.h"

#include <QDialog>

#include <optional>

class ColourButton;
class QComboBox;
class QSpinBox;

class ShapeSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ShapeSettingsDialog(const ShapeSettings& current, QWidget* parent = nullptr);
    ShapeSettings settings() const;
    // Shows the dialog modally, preset to `current`: the settings on OK, nothing when cancelled.
    static std::optional<ShapeSettings> ask(const ShapeSettings& current, QWidget* parent);
    // The help of the dialog: a border wider than 1 is drawn solid.
    static void showHelp();

    QComboBox* cboShape = nullptr;
    QComboBox* cboBorderStyle = nullptr;
    QSpinBox* txtBorderWidth = nullptr;
    ColourButton* cmdBorderColor = nullptr;
    QComboBox* cboFillStyle = nullptr;
    ColourButton* cmdFillColor = nullptr;
};

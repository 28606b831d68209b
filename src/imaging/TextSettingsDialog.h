#pragma once
// "文字": the text the editor writes into the marked region, with its font, size, colour, styles and alignment.
#include "imaging/TextSettings.h"

#include <QDialog>

#include <optional>

class ColourButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QPlainTextEdit;
class QSpinBox;

class TextSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TextSettingsDialog(const TextSettings& preset, QWidget* parent = nullptr);
    TextSettings settings() const;
    // Shows the dialog modally, preset to `preset`: the text and its look on OK, nothing when cancelled.
    static std::optional<TextSettings> ask(const TextSettings& preset, QWidget* parent);

    QPlainTextEdit* txtText = nullptr;
    QFontComboBox* cboFont = nullptr;
    QSpinBox* txtSize = nullptr;
    ColourButton* cmdColor = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QCheckBox* chkStrikeOut = nullptr;
    QComboBox* cboAlignment = nullptr;

private:
    QString m_family;
};
